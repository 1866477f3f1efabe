/* The screen device on real X servers: the X application starts on a
 * private display of a given depth and visual, and InitGDevice reads its
 * kind, its colour flag and, at 16 bits, the masks of its visual. The X
 * application starts once per process, so each case runs in a child. */
#include "tests/common/test_support.h"
#include "tests/core/test_memory_support.h"
#include "tests/files/volume_teardown.h"

#include "toolbox/core/config.h"

#include "resources/startup_table.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/entries.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "tests/quickdraw/x_colormap_support.h"

#include <mac/Files.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <unistd.h>

namespace lorvo_test {
namespace {

// Fixture for cases that need a real X display. SetUp prepares volumes and the System resource
// chain in the test process, then a test calls on_display, which looks up the display and has
// child run the check inside EXPECT_EXIT. The check's verdict comes back through the exit code and
// stderr, since nothing the child changes in memory reaches the parent.
class ColourDevice : public MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        setenv("HOME", dir_.path().c_str(), 1);
        // The volume path has to be set before InitFS, which starts the file system from it.
        lg_base_set_values(kLgCatVolumes, kLgVolPath, dir_.path().c_str(), 0);
        ASSERT_EQ(InitFS(), noErr);
        ResLoad = 1;
        CurApRefNum = 0;
        // The table ends at the entry whose kind is 0. Entries of other kinds than the System file
        // are passed over.
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            if (f->kind == kLgMemfileSystem) {
                ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &sys_), noErr);
            }
        }
        // sys_ is still 0 when the table held no System entry, so the loop may pass without
        // opening anything and this line catches it.
        ASSERT_GT(sys_, 0);
        ASSERT_EQ(lg_resource_init_chain(sys_), sys_);
    }
    void TearDown() override
    {
        // Resource files are closed while their volumes are still mounted, and the memory set up
        // by the base class goes last, in the reverse of SetUp.
        lg_resource_close_all();
        unmount_all_volumes();
        MemoryTest::TearDown();
    }

    /* In a child: starts the X application on the fixture's display, makes
     * the screen device of that mode current and runs check, which answers
     * a complaint or "". The child ends 0 when there is none. */
    template <typename F>
    static void child(std::string display, SInt32 mode, F check)
    {
        // An empty string from before means no complaint, so this overload goes straight on to the
        // X application.
        child(display, mode, [] { return std::string(); }, check);
    }

    /* The same, with before run ahead of the X application's start. */
    template <typename B, typename F>
    static void child(std::string display, SInt32 mode, B before, F check)
    {
        // argv needs writable strings, hence the local arrays. display is taken by value so that
        // its buffer can be handed over too and outlives the start.
        char arg0[] = "lorvo";
        char arg1[] = "-display";
        char *argv[] = {arg0, arg1, display.data(), nullptr};
        /* A fatal error with the display open waits for its box to be
         * dismissed: the alarm ends such a child instead. */
        alarm(30);
        // before runs while the X application has no connection yet, so it can arrange the
        // server's state first. A complaint ends the child with 2, which EXPECT_EXIT reports as a
        // failure together with the text.
        if (const std::string c = before(); !c.empty()) {
            std::fprintf(stderr, "%s\n", c.c_str());
            std::_Exit(2);
        }
        gui_app_init(3, argv, 0x4C4F5256 /* 'LORV' */, "lorvo", nullptr);
        RowBits = 640;
        ColLines = 480;
        GDHandle gd = NewGDevice(0, mode);
        TheGDevice = MainDevice = DeviceList = gd;
        // Without a device the check is not called, because it dereferences gd at once.
        const std::string complaint = gd ? check(gd) : std::string("no device");
        std::fprintf(stderr, "%s\n", complaint.empty() ? "device ok" : complaint.c_str());
        // _Exit leaves without running destructors or exit handlers, so the child does not clean
        // up things such as the temporary directory that the parent still uses.
        std::_Exit(complaint.empty() ? 0 : 2);
    }

    template <typename F>
    void on_display(const char *fixture, SInt32 mode, F check)
    {
        // The name is resolved in the parent, so a display that is not there fails as such and not
        // as a child that ended badly.
        const std::string name = display_name(fixture);
        ASSERT_FALSE(name.empty()) << fixture;
        EXPECT_EXIT(child(name, mode, check), ::testing::ExitedWithCode(0), "device ok");
    }

    template <typename B, typename F>
    void on_display(const char *fixture, SInt32 mode, B before, F check)
    {
        const std::string name = display_name(fixture);
        ASSERT_FALSE(name.empty()) << fixture;
        // before wants the display's name while child calls it without arguments, so the lambda
        // binds the name here.
        EXPECT_EXIT(child(name, mode, [&] { return before(name); }, check), ::testing::ExitedWithCode(0),
                    "device ok");
    }

    TempDir dir_;
    SInt16 sys_ = 0;
};

// Answers "" when the type, the pixel size and the lowest bit of gdFlags are as expected,
// otherwise the three values found. The checks test c.empty() before going on, so the first
// complaint is the one reported.
std::string expect_kind(GDHandle gd, SInt16 type, SInt16 size)
{
    const PixMap &p = **(**gd).gdPMap;
    if ((**gd).gdType != type || p.pixelSize != size || !((**gd).gdFlags & 1))
        return "gdType " + std::to_string((**gd).gdType) + ", pixelSize " + std::to_string(p.pixelSize) +
               ", gdFlags " + std::to_string((**gd).gdFlags);
    return "";
}

using Colour8BitDevice = ColourDevice;

TEST_F(Colour8BitDevice, PseudoColorIsAnIndexedDevice)
{
    on_display("X11_DEPTH8", 131, [](GDHandle gd) {
        std::string c = expect_kind(gd, 0, 8);
        // ctSize is the last index and not the count: 255 stands for 256 entries.
        if (c.empty() && (**(**(**gd).gdPMap).pmTable).ctSize != 255)
            c = "not the 8-bit table";
        return c;
    });
}

/* What the X colormap holds at a pixel, to the visual's precision. */
bool x_cell_is(std::uint32_t pixel, const RGBColor &c)
{
    std::uint16_t got[3];
    xcm_query(pixel, got);
    // Keeps the top bits that the visual can hold. With 8 bits the mask is 0xFF00, so 0x1234 and
    // 0x12FF count as the same intensity.
    const unsigned mask = (0xFFFFu << (16 - xcm_bits_per_rgb())) & 0xFFFFu;
    return (got[0] & mask) == (c.red & mask) && (got[1] & mask) == (c.green & mask) &&
           (got[2] & mask) == (c.blue & mask);
}

// Gives the server's full 16-bit values, for comparing a cell with its own earlier state where no
// rounding has to be allowed for.
RGBColor x_cell(std::uint32_t pixel)
{
    std::uint16_t got[3];
    xcm_query(pixel, got);
    return {got[0], got[1], got[2]};
}

TEST_F(Colour8BitDevice, SetEntriesShowsInTheXColormap)
{
    on_display("X11_DEPTH8", 131, [](GDHandle gd) -> std::string {
        // The search below reads the protection bits in the entries, so the table is first brought
        // into line with the X colormap.
        lg_qd_synchronize_color_table(gd);
        CTabHandle t = (**(**gd).gdPMap).pmTable;
        SInt16 q = -1;
        // Finds the first of two neighbouring free entries. The search begins after entry 0 and
        // stops below ctSize, so that i + 1 is still in the table.
        for (SInt16 i = 1; i < (**t).ctSize && q < 0; ++i)
            if (!((**t).ctTable[i].value & kLgEntryProtected) && !((**t).ctTable[i + 1].value & kLgEntryProtected))
                q = i;
        if (q < 0)
            return "no two unprotected entries";
        ColorSpec spec[2] = {{0, {0x1200, 0x3400, 0x5600}}, {0, {0xFE00, 0x8000, 0x0100}}};
        const SInt32 seed = (**t).ctSeed;
        // The count is zero-based: 1 sets the two entries q and q + 1.
        lg_qd_setentries(q, 1, spec);
        if (lg_qd_qderror() != 0)
            return "QDError " + std::to_string(lg_qd_qderror());
        if ((**t).ctSeed == seed)
            return "no new seed";
        // On this device a pixel value is the index of its table entry, so q names the X cell as
        // well.
        if (!x_cell_is(static_cast<std::uint32_t>(q), spec[0].rgb) || !x_cell_is(static_cast<std::uint32_t>(q + 1), spec[1].rgb))
            return "the X colormap does not show the entries";
        /* By index: an index beyond the table refuses the whole request,
         * without an error and without a new seed. */
        ColorSpec byIndex[2] = {{q, {0, 0xFFFF, 0}}, {static_cast<SInt16>((**t).ctSize + 1), {0, 0, 0}}};
        const SInt32 seed2 = (**t).ctSeed;
        // A start of -1 takes the index from the value of each ColorSpec. The first one is valid
        // and green, so a request applied up to the bad index would show at q.
        lg_qd_setentries(-1, 1, byIndex);
        if ((**t).ctSeed != seed2 || lg_qd_qderror() != 0 || !x_cell_is(static_cast<std::uint32_t>(q), spec[0].rgb) ||
            (**t).ctTable[q].rgb.green != 0x3400)
            return "an invalid request by index changed something";
        // With the second index back in the table the same request must go through, which shows
        // that the index alone caused the refusal.
        byIndex[1].value = static_cast<SInt16>(q + 1);
        lg_qd_setentries(-1, 1, byIndex);
        if (!x_cell_is(static_cast<std::uint32_t>(q), byIndex[0].rgb))
            return "a request by index was not shown";
        return "";
    });
}

TEST_F(Colour8BitDevice, EntriesHeldByAnotherClientAreProtected)
{
    // Static, so that both lambdas reach it without a capture. The first fills it and the second
    // reads it, in the same child process.
    static std::uint32_t held[2];
    on_display(
        "X11_DEPTH8", 131,
        [](const std::string &display) {
            const std::uint16_t colours[2][3] = {{0x1000, 0x9000, 0x2000}, {0xA000, 0x3000, 0xC000}};
            // The cells are taken before the X application starts, so it finds them already in
            // use.
            return xcm_hold_cells(display, colours, 2, held);
        },
        [](GDHandle gd) -> std::string {
            lg_qd_synchronize_color_table(gd);
            CTabHandle t = (**(**gd).gdPMap).pmTable;
            for (std::uint32_t p : held) {
                const ColorSpec &e = (**t).ctTable[p];
                if (!(e.value & kLgEntryProtected))
                    return "held pixel " + std::to_string(p) + " is not protected";
                const RGBColor x = x_cell(p);
                // Compared in full and without the precision mask, since the table should have
                // taken over the very values the server reports.
                if (e.rgb.red != x.red || e.rgb.green != x.green || e.rgb.blue != x.blue)
                    return "held pixel " + std::to_string(p) + " has another colour in the table";
            }
            const SInt16 p = static_cast<SInt16>(held[0]);
            const RGBColor before = x_cell(held[0]);
            const SInt32 seed = (**t).ctSeed;
            ColorSpec red[2] = {{0, {0xFFFF, 0, 0}}, {0, {0xFFFF, 0, 0}}};
            /* The range starts on an unprotected neighbour when there is one. */
            const SInt16 start = p > 1 ? static_cast<SInt16>(p - 1) : p;
            const RGBColor start_was = (**t).ctTable[start].rgb;
            lg_qd_setentries(start, static_cast<SInt16>(p - start), red);
            if (lg_qd_qderror() != -154)
                return "QDError " + std::to_string(lg_qd_qderror());
            const RGBColor after = x_cell(held[0]);
            if (after.red != before.red || after.green != before.green || after.blue != before.blue)
                return "the X cell changed";
            // One protected entry refuses the whole range: neither the seed nor the neighbour
            // ahead of it may have changed.
            if ((**t).ctSeed != seed || (**t).ctTable[start].rgb.red != start_was.red)
                return "the table changed";
            // An entry that is protected already answers the same error as an attempt to set it.
            lg_qd_protectentry(p, 1);
            if (lg_qd_qderror() != -154)
                return "protecting twice answered " + std::to_string(lg_qd_qderror());
            return "";
        });
}

using Colour24BitDevice = ColourDevice;

TEST_F(Colour24BitDevice, TrueColorIsADirectDevice)
{
    on_display("X11", 133, [](GDHandle gd) {
        std::string c = expect_kind(gd, 2, 32);
        const RGBColor red = {0xFFFF, 0, 0};
        // Red sits in bits 16 to 23 of the pixel and the top byte stays 0.
        if (c.empty() && Color2Index(&red) != 0xFF0000)
            c = "red is " + std::to_string(Color2Index(&red));
        return c;
    });
}

using Colour16BitDevice = ColourDevice;

TEST_F(Colour16BitDevice, PixelsTakeTheMasksOfTheVisual)
{
    on_display("X11_DEPTH16", 132, [](GDHandle gd) {
        std::string c = expect_kind(gd, 2, 16);
        const RGBColor red = {0xFFFF, 0, 0}, green = {0, 0xFFFF, 0}, blue = {0, 0, 0xFFFF};
        // Full intensity fills one field at a time: five bits from bit 11, six from bit 5 and five
        // from bit 0. Together the three values cover the 16 bits without overlap.
        if (c.empty() && (Color2Index(&red) != 0xF800 || Color2Index(&green) != 0x07E0 || Color2Index(&blue) != 0x001F))
            c = "pixels " + std::to_string(Color2Index(&red)) + " " + std::to_string(Color2Index(&green)) + " " +
                std::to_string(Color2Index(&blue));
        RGBColor back{};
        Index2Color(0x07E0, &back);
        if (c.empty() && (back.green != 0xFFFF || back.red != 0))
            c = "green comes back as " + std::to_string(back.green);
        return c;
    });
}

/* The visual's 5, 6 and 5 bits pack every colour: grey halves each field,
 * one bit of green comes back spread over the whole word, and any colour
 * comes back to the visual's precision. */
TEST_F(Colour16BitDevice, SixteenBitPixelsPackAndUnpackByTheMasks)
{
    on_display("X11_DEPTH16", 132, [](GDHandle gd) {
        std::string c = expect_kind(gd, 2, 16);
        const RGBColor grey = {0x8000, 0x8000, 0x8000};
        // 0x8000 >> 11 is 0x10 and 0x8000 >> 10 is 0x20, so the pixel is 0x8410.
        if (c.empty() && Color2Index(&grey) != ((0x10 << 11) | (0x20 << 5) | 0x10))
            c = "grey is " + std::to_string(Color2Index(&grey));
        RGBColor out{};
        Index2Color(0xF800, &out);
        if (c.empty() && (out.red != 0xFFFF || out.green != 0))
            c = "0xF800 comes back as " + std::to_string(out.red) + " " + std::to_string(out.green);
        Index2Color(0x0400, &out); /* green 100000 */
        // The six bits are repeated until 16 are filled: 100000 100000 1000 is 0x8208.
        if (c.empty() && out.green != 0x8208)
            c = "0x0400 comes back as green " + std::to_string(out.green);
        // A fixed seed gives the same colours on each run, so a failure can be repeated.
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> d(0, 65535);
        for (int i = 0; i < 1000 && c.empty(); ++i) {
            const RGBColor in = {static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng))};
            Index2Color(Color2Index(&in), &out);
            // Compares what a field can carry. Red 0x1234 packs to 2 and comes back as 0x1084, and
            // both give 2 when shifted right by 11.
            if (out.red >> 11 != in.red >> 11 || out.green >> 10 != in.green >> 10 || out.blue >> 11 != in.blue >> 11)
                c = "colour " + std::to_string(in.red) + " " + std::to_string(in.green) + " " +
                    std::to_string(in.blue) + " comes back otherwise";
        }
        return c;
    });
}

} // namespace
} // namespace lorvo_test
