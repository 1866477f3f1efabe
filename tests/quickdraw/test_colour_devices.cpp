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

#include <mac/Files.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace lorvo_test {
namespace {

class ColourDevice : public MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        setenv("HOME", dir_.path().c_str(), 1);
        lg_base_set_values(kLgCatVolumes, kLgVolPath, dir_.path().c_str(), 0);
        ASSERT_EQ(InitFS(), noErr);
        ResLoad = 1;
        CurApRefNum = 0;
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            if (f->kind == kLgMemfileSystem) {
                ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &sys_), noErr);
            }
        }
        ASSERT_GT(sys_, 0);
        ASSERT_EQ(lg_resource_init_chain(sys_), sys_);
    }
    void TearDown() override
    {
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
        char arg0[] = "lorvo";
        char arg1[] = "-display";
        char *argv[] = {arg0, arg1, display.data(), nullptr};
        /* A fatal error with the display open waits for its box to be
         * dismissed: the alarm ends such a child instead. */
        alarm(30);
        gui_app_init(3, argv, 0x4C4F5256 /* 'LORV' */, "lorvo", nullptr);
        RowBits = 640;
        ColLines = 480;
        GDHandle gd = NewGDevice(0, mode);
        TheGDevice = MainDevice = DeviceList = gd;
        const std::string complaint = gd ? check(gd) : std::string("no device");
        std::fprintf(stderr, "%s\n", complaint.empty() ? "device ok" : complaint.c_str());
        std::_Exit(complaint.empty() ? 0 : 2);
    }

    template <typename F>
    void on_display(const char *fixture, SInt32 mode, F check)
    {
        const std::string name = display_name(fixture);
        ASSERT_FALSE(name.empty()) << fixture;
        EXPECT_EXIT(child(name, mode, check), ::testing::ExitedWithCode(0), "device ok");
    }

    TempDir dir_;
    SInt16 sys_ = 0;
};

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
        if (c.empty() && (**(**(**gd).gdPMap).pmTable).ctSize != 255)
            c = "not the 8-bit table";
        return c;
    });
}

using Colour24BitDevice = ColourDevice;

TEST_F(Colour24BitDevice, TrueColorIsADirectDevice)
{
    on_display("X11", 133, [](GDHandle gd) {
        std::string c = expect_kind(gd, 2, 32);
        const RGBColor red = {0xFFFF, 0, 0};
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

} // namespace
} // namespace lorvo_test
