/* Offscreen graphics worlds over the real ports, colour records and
 * Memory Manager (the region calls recorded on their way to the real
 * ones, as in the port suites): alignment
 * to the device, bad input, pixel locking and purging, the current world,
 * and drawing into a world's pixels. */
#include "tests/quickdraw/port_test_support.h"

#include "toolbox/quickdraw/blit.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/cpixel.h"
#include "toolbox/quickdraw/gworld.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/quickdraw.h"

#include "tests/traps/trap_test_support.h"

namespace lorvo_test {
namespace {

// The fixture turns the port suite's environment into one where worlds can be made, copied and
// read back. Its two helpers work as a pair: one fills a world with values computed from the
// coordinates, the other reads single pixels, so a test can work out what any moved or scaled
// pixel must hold.
class GWorld : public PortTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the steps after it overwrite trap slots that still
        // hold the recorders it left there.
        PortTest::SetUp();
        RowBits = 640;
        ColLines = 480;
        /* The real CopyBits and QDDone, not the port suites' recorders. */
        slot_of(0xA8EC) = lg_toolbox_base_traptable[0x0EC];
        // The index into the base table is the low 10 bits of the trap word: 0xAB1D & 0x3FF is
        // 0x31D, just as 0xA8EC gives 0x0EC above.
        slot_of(0xAB1D) = lg_toolbox_base_traptable[0x31D];
        lg_qd_fill_standard_procs();
    }

    /* An 8-bit world whose pixel at (x, y) is (x + 10 * y) mod 256. */
    GWorldPtr numbered_world(SInt16 w, SInt16 h)
    {
        GWorldPtr world = nullptr;
        // A Rect is ordered top, left, bottom, right, so the height comes before the width.
        const Rect bounds = {0, 0, h, w};
        // EXPECT is used because ASSERT returns without a value, which a helper that returns the
        // world cannot do.
        EXPECT_EQ(lg_qd_newgworld(&world, 8, &bounds, nullptr, nullptr, 0), 0);
        PixMapHandle pm = lg_qd_getgworldpixmap(world);
        auto *base = reinterpret_cast<UInt8 *>(lg_qd_getpixbaseaddr(pm));
        // Rows are stepped by the masked rowBytes and not by the width, since a row may be padded.
        // The mask keeps the 14 bits of the length and drops the flag bits above them. In a 10 by
        // 6 world the pixel at (3, 2) becomes 3 + 20 = 23.
        for (SInt16 y = 0; y < h; ++y)
            for (SInt16 x = 0; x < w; ++x)
                base[y * ((**pm).rowBytes & 0x3FFF) + x] = static_cast<UInt8>((x + 10 * y) & 0xFF);
        return world;
    }
    // The pixmap and base address are looked up again on each call, so the helper still reads the
    // right memory after an update has replaced the world's pixels. It does no range check: the
    // coordinates must lie inside the world, and the pixels must not be purged.
    static UInt8 pixel(GWorldPtr world, SInt16 x, SInt16 y)
    {
        PixMapHandle pm = lg_qd_getgworldpixmap(world);
        return reinterpret_cast<UInt8 *>(lg_qd_getpixbaseaddr(pm))[y * ((**pm).rowBytes & 0x3FFF) + x];
    }
};

TEST_F(GWorld, DepthZeroKeepsEachPixelsBitPositionOnTheDevice)
{
    // The world below is asked for with depth 0, so its pixel size of 1 has to come from this
    // device.
    GDHandle gd = make_device(128); /* 1 bit */
    // The device must start at 0 for the arithmetic below: only then is the left edge of 3 also
    // the bit position within the device's row.
    ASSERT_EQ((**gd).gdRect.left, 0);
    GWorldPtr w = nullptr;
    // Top 10, left 3, bottom 30, right 43: 40 pixels wide and 20 high. The port is moved to the
    // origin, while the pixmap starts 3 pixels earlier, so that local x = 0 lands on bit 3, as x =
    // 3 does on the device.
    const Rect bounds = {10, 3, 30, 43};
    ASSERT_EQ(lg_qd_newgworld(&w, 0, &bounds, nullptr, nullptr, 0), 0);
    ASSERT_NE(w, nullptr);
    PixMapHandle pm = lg_qd_getgworldpixmap(w);
    EXPECT_EQ(w->portRect.left, 0);
    EXPECT_EQ(w->portRect.right, 40);
    EXPECT_EQ(w->portRect.bottom, 20);
    EXPECT_EQ((**pm).bounds.left, -3) << "3 pixels further left than the port";
    EXPECT_EQ((**pm).pixelSize, 1);
    /* The row bytes cover the moved bounds: 43 pixels. */
    EXPECT_EQ((**pm).rowBytes & 0x3FFF, 8);
    // The cast compares the plain 16-bit pattern, so the set top bit cannot turn the value
    // negative.
    EXPECT_EQ(static_cast<UInt16>(w->portVersion), 0xC001);
    // While the pixels are unlocked, baseAddr holds a handle and not a pointer, which is why its
    // size can be asked for: 8 bytes for each of 20 rows.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>((**pm).baseAddr)), 8 * 20);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, BadInputIsRefusedWithItsErrorAndNothingMade)
{
    make_device(131);
    struct Case {
        SInt16 depth;
        Rect bounds;
        GWorldFlags flags;
        QDErr want;
    };
    // For the row limit, 5000 pixels of 4 bytes need 20000 bytes, while 14 bits reach only 16383.
    const Case cases[] = {
        {8, {0, 0, 0, 10}, 0, -50},      /* empty */
        {8, {5, 5, 4, 10}, 0, -50},      /* upside down */
        {3, {0, 0, 10, 10}, 0, -157},    /* no such depth */
        {33, {0, 0, 10, 10}, 0, -157},   /* too deep */
        {32, {0, 0, 10, 5000}, 0, -50},  /* rowBytes beyond 14 bits */
        {8, {0, 0, 10, 10}, 2, -50},     /* a shared device not given */
    };
    for (const Case &c : cases) {
        // A made-up pointer that is never dereferenced. Finding it unchanged afterwards shows that
        // a refused call does not write its result, not even a null.
        GWorldPtr w = reinterpret_cast<GWorldPtr>(0x1234);
        EXPECT_EQ(lg_qd_newgworld(&w, c.depth, &c.bounds, nullptr, nullptr, c.flags), c.want) << c.depth;
        // The error must be left for a later query as well as returned, so both are held to the
        // same value.
        EXPECT_EQ(lg_qd_qderror(), c.want);
        EXPECT_EQ(w, reinterpret_cast<GWorldPtr>(0x1234));
    }
    /* The widest world at 32 bits that the field holds is made. */
    GWorldPtr w = nullptr;
    // 4095 * 4 is 16380, which fits in 14 bits; one pixel more would need 16384 and overflow the
    // field.
    const Rect widest = {0, 0, 2, 4095};
    ASSERT_EQ(lg_qd_newgworld(&w, 32, &widest, nullptr, nullptr, 0), 0);
    EXPECT_EQ((**lg_qd_getgworldpixmap(w)).rowBytes & 0x3FFF, 4095 * 4);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, PurgedPixelsCannotBeLocked)
{
    make_device(131);
    GWorldPtr w = nullptr;
    const Rect bounds = {0, 0, 16, 16};
    // Flag 1 asks for purgeable pixels, which the 0x40 bit of the pixel state then reports.
    ASSERT_EQ(lg_qd_newgworld(&w, 8, &bounds, nullptr, nullptr, 1), 0);
    PixMapHandle pm = lg_qd_getgworldpixmap(w);
    EXPECT_EQ(lg_qd_getpixelsstate(pm) & 0x40, 0x40u) << "purgeable";
    ASSERT_TRUE(lg_qd_lockpixels(pm));
    // Locking replaces the handle in baseAddr with the pointer it leads to, and pmVersion tells
    // the two forms apart: 1 for a pointer here, 2 for a handle after unlocking.
    EXPECT_EQ((**pm).pmVersion, 1);
    // The handle has to be recovered from the pointer while the pixels are locked. It is kept to
    // show that unlocking puts the same handle back, and to empty the block later.
    Handle pixels = RecoverHandle((**pm).baseAddr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ((**pm).baseAddr, *pixels);
    EXPECT_EQ(lg_qd_getpixelsstate(pm) & 0x80, 0x80u);
    EXPECT_EQ(lg_qd_getpixbaseaddr(pm), *pixels);
    lg_qd_unlockpixels(pm);
    EXPECT_EQ((**pm).pmVersion, 2);
    EXPECT_EQ(reinterpret_cast<Handle>((**pm).baseAddr), pixels);
    /* The Memory Manager purges the block. */
    EmptyHandle(pixels);
    // A failed lock must leave the pixmap in its handle form. Were pmVersion switched to 1 here,
    // baseAddr would be taken for a pointer to pixels that are gone.
    EXPECT_FALSE(lg_qd_lockpixels(pm));
    EXPECT_EQ((**pm).pmVersion, 2);
    EXPECT_EQ(lg_qd_getpixbaseaddr(pm), nullptr);
    /* SetPixelsState: purge bit first, then the lock bit. */
    lg_qd_setpixelsstate(pm, 0);
    // The state can be changed even though the block is empty; clearing the purge bit does not
    // bring the pixels back.
    EXPECT_EQ(lg_qd_getpixelsstate(pm) & 0x40, 0u);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, TheCurrentWorldAndItsDevice)
{
    GDHandle main = make_device(131);
    GWorldPtr w = nullptr;
    const Rect bounds = {0, 0, 8, 8};
    ASSERT_EQ(lg_qd_newgworld(&w, 8, &bounds, nullptr, nullptr, 0), 0);
    GDHandle own = lg_qd_getgworlddevice(w);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, main);
    // The device and the world share one pixmap handle, so a change made through either is seen by
    // both.
    EXPECT_EQ((**own).gdPMap, lg_qd_getgworldpixmap(w));
    EXPECT_EQ((**own).gdMode, -1);
    EXPECT_EQ((**own).gdResPref, 4);
    EXPECT_EQ(TheGDevice, main) << "making a world leaves the current device";
    // The device passed in is ignored for a world: main is given, yet the world's own device
    // becomes current.
    lg_qd_setgworld(w, main);
    EXPECT_EQ(TheGDevice, own);
    CGrafPtr port = nullptr;
    GDHandle gdh = nullptr;
    lg_qd_getgworld(&port, &gdh);
    EXPECT_EQ(port, w);
    EXPECT_EQ(gdh, own);
    /* Disposing the world whose device is current leaves the main one. */
    lg_qd_disposegworld(w);
    EXPECT_EQ(TheGDevice, main);
    /* Ports that are not worlds answer the current device and no pixmap. */
    EXPECT_EQ(lg_qd_getgworlddevice(reinterpret_cast<GWorldPtr>(&port_)), main);
    EXPECT_EQ(lg_qd_getgworldpixmap(reinterpret_cast<GWorldPtr>(&port_)), nullptr);
    EXPECT_EQ(lg_qd_offscreenversion(), 0x130);
}

TEST_F(GWorld, DirectWorldsAndASharedDevice)
{
    GDHandle main = make_device(131);
    GWorldPtr w = nullptr;
    const Rect bounds = {0, 0, 4, 4};
    ASSERT_EQ(lg_qd_newgworld(&w, 32, &bounds, nullptr, nullptr, 0), 0);
    PixMapHandle pm = lg_qd_getgworldpixmap(w);
    EXPECT_EQ((**pm).pixelType, 16);
    EXPECT_EQ((**pm).cmpCount, 3);
    EXPECT_EQ((**pm).cmpSize, 8);
    EXPECT_EQ((**(**pm).pmTable).ctSeed, 24);
    EXPECT_EQ((**lg_qd_getgworlddevice(w)).gdType, 2);
    EXPECT_FALSE(lg_qd_pixmap32bit(pm));
    lg_qd_disposegworld(w);

    /* Flag 2: the caller's device, its depth and its table. */
    ASSERT_EQ(lg_qd_newgworld(&w, 1, &bounds, nullptr, main, 2), 0);
    pm = lg_qd_getgworldpixmap(w);
    EXPECT_EQ((**pm).pixelSize, 8);
    EXPECT_EQ((**pm).pmTable, (**(**main).gdPMap).pmTable);
    EXPECT_EQ(lg_qd_getgworlddevice(w), main);
    lg_qd_disposegworld(w);
    // The world only borrows the device and its table, so disposing it must free neither.
    EXPECT_NE((**(**main).gdPMap).pmTable, nullptr) << "the shared table outlives the world";
}

/* A direct world's pixels change byte order in place, and the world keeps
 * the order it now has; what is not a direct map is refused. */
TEST_F(GWorld, ChangeByteOrderConvertsADirectWorldInPlace)
{
    make_device(131);
    GWorldPtr w = nullptr;
    const Rect bounds = {0, 0, 2, 3};
    ASSERT_EQ(lg_qd_newgworld(&w, 32, &bounds, nullptr, nullptr, 0), 0);
    PixMapHandle pm = lg_qd_getgworldpixmap(w);
    // Locking turns baseAddr into a real pointer. The one taken below stays good through all the
    // conversions, because they rewrite the pixels where they are.
    ASSERT_TRUE(lg_qd_lockpixels(pm));
    // The world is first put into order 1, whatever order it was made with, so that the values
    // written below have a known meaning.
    ASSERT_EQ(lg_darudivo_change_byte_order(pm, 1), 0);
    auto *pixels = reinterpret_cast<UInt32 *>((**pm).baseAddr);
    // The row length is divided by 4 because the pointer steps in 32-bit pixels. With it, row + 2
    // is the last pixel of the 3 by 2 world, which shows that the conversion reaches the final row
    // and column.
    const SInt32 row = ((**pm).rowBytes & 0x3FFF) / 4;
    pixels[0] = 0x00112233;
    pixels[row + 2] = 0x00A0B0C0;
    ASSERT_EQ(lg_darudivo_change_byte_order(pm, 4), 0);
    EXPECT_EQ((**pm).pmReserved, 4);
    EXPECT_EQ(pixels[0], 0x33221100u) << "order 1 to 4 reverses the bytes";
    EXPECT_EQ(pixels[row + 2], 0xC0B0A000u);
    ASSERT_EQ(lg_darudivo_change_byte_order(pm, 2), 0);
    // Order 2 is not a plain reversal: the zero byte stays on top and only the three colour bytes
    // swap, 0x00112233 becoming 0x00332211. Coming from order 4, the conversion has to take the
    // present order into account.
    EXPECT_EQ(pixels[0], 0x00332211u);
    ASSERT_EQ(lg_darudivo_change_byte_order(pm, 1), 0);
    EXPECT_EQ(pixels[0], 0x00112233u) << "and back";
    EXPECT_EQ(pixels[row + 2], 0x00A0B0C0u);
    /* Refused, nothing changed. */
    EXPECT_EQ(lg_darudivo_change_byte_order(pm, 0), -50);
    EXPECT_EQ(lg_darudivo_change_byte_order(pm, 5), -50);
    EXPECT_EQ(lg_darudivo_change_byte_order(nullptr, 2), -50);
    EXPECT_EQ((**pm).pmReserved, 1);
    EXPECT_EQ(pixels[0], 0x00112233u);
    lg_qd_unlockpixels(pm);
    lg_qd_disposegworld(w);
    ASSERT_EQ(lg_qd_newgworld(&w, 8, &bounds, nullptr, nullptr, 0), 0);
    pm = lg_qd_getgworldpixmap(w);
    // The field is remembered and not compared with a fixed number, since the test only needs to
    // know that a refusal leaves it alone.
    const SInt16 before = (**pm).pmReserved;
    EXPECT_EQ(lg_darudivo_change_byte_order(pm, 2), -50) << "an indexed world";
    EXPECT_EQ((**pm).pmReserved, before);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, DrawingIntoAWorldsPixels)
{
    make_device(131);
    GWorldPtr w = nullptr;
    const Rect bounds = {0, 0, 6, 10};
    ASSERT_EQ(lg_qd_newgworld(&w, 8, &bounds, nullptr, nullptr, 0), 0);
    PixMapHandle pm = lg_qd_getgworldpixmap(w);
    ASSERT_TRUE(lg_qd_lockpixels(pm));
    // The description takes a raw address, so it may be used only while the pixels stay locked.
    // The row length is masked here because the fill and the reads below step by it directly.
    const lg_qd_pixels px = {reinterpret_cast<UInt8 *>((**pm).baseAddr), (**pm).rowBytes & 0x3FFF, (**pm).bounds,
                             8, (**pm).pmTable, 0};
    // The whole world is cleared first, so the check below does not depend on what new pixels
    // contain.
    lg_qd_mem_fill(px, {0, 0, 6, 10}, 0);
    // The right and bottom edges are outside the rectangle: columns 3 to 6 of rows 2 and 3 are
    // filled, 8 pixels in all.
    lg_qd_mem_fill(px, {2, 3, 4, 7}, 255);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(lg::get_pixel(px.base + y * px.rowBytes, x, 8), (y >= 2 && y < 4 && x >= 3 && x < 7) ? 255u : 0u);
    lg_qd_unlockpixels(pm);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, SetCPixelAndGetCPixelInAWorldOfEachKind)
{
    GDHandle main = make_device(131);
    const Rect bounds = {0, 0, 5, 9};
    for (SInt16 depth : {1, 8, 16, 32}) {
        GWorldPtr w = nullptr;
        ASSERT_EQ(lg_qd_newgworld(&w, depth, &bounds, nullptr, nullptr, 0), 0) << depth;
        // The colour pixel calls take no port and work on the current one, so the world must be
        // made current. No device needs to be given, as a world brings its own.
        lg_qd_setgworld(w, nullptr);
        /* Colours every depth holds exactly. */
        const RGBColor colours[] = {RGBBlack, RGBWhite, {0xFFFF, 0, 0}, {0, 0, 0xFFFF}};
        for (const RGBColor &c : colours) {
            // One bit holds only black and white. Both have equal red and blue, while the two real
            // colours do not, so this test skips just those.
            if (depth == 1 && c.red != c.blue)
                continue;
            lg_qd_setcpixel(4, 2, &c);
            // The starting value matches none of the colours, so a read that writes nothing cannot
            // pass.
            RGBColor got = {1, 2, 3};
            lg_qd_getcpixel(4, 2, &got);
            EXPECT_EQ(got.red, c.red) << depth;
            EXPECT_EQ(got.green, c.green) << depth;
            EXPECT_EQ(got.blue, c.blue) << depth;
        }
        /* A neighbour is untouched; outside the pixels nothing is read. */
        lg_qd_setcpixel(0, 0, &RGBWhite);
        lg_qd_setcpixel(1, 0, &RGBBlack);
        RGBColor got{};
        lg_qd_getcpixel(0, 0, &got);
        EXPECT_EQ(got.red, 0xFFFF) << depth;
        got = {1, 2, 3};
        // The world is 9 wide, so x = 9 is the first column outside it. The value set beforehand
        // must survive the call.
        lg_qd_getcpixel(9, 0, &got);
        lg_qd_setcpixel(-1, 0, &RGBBlack);
        EXPECT_EQ(got.red, 1) << depth;
        // The fixture's port and the main device are made current again before the world goes, so
        // that no later drawing uses a disposed port.
        lg_qd_setgworld(reinterpret_cast<CGrafPtr>(&port_), main);
        lg_qd_disposegworld(w);
    }
}

/* A scroll in a colour port erases the band it uncovers in the port's
 * background and leaves the port's colours as they were: a background
 * turned black by a scroll blacks out every later erase too. */
TEST_F(GWorld, ScrollRectErasesInTheBackgroundAndKeepsThePortsColours)
{
    GDHandle main = make_device(131);
    const Rect bounds = {0, 0, 10, 12};
    const RGBColor paper = {0xFFFF, 0xFFFF, 0xCCCC};
    const RGBColor ink = {0xFFFF, 0, 0};
    auto same = [](const RGBColor &a, const RGBColor &b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    auto text = [](const RGBColor &c) {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    };
    for (SInt16 depth : {8, 32}) {
        SCOPED_TRACE(depth);
        GWorldPtr w = nullptr;
        ASSERT_EQ(lg_qd_newgworld(&w, depth, &bounds, nullptr, nullptr, 0), 0);
        lg_qd_setgworld(w, nullptr);
        // The 8-bit world uses white, and the direct one a pale yellow, which covers a background
        // that is neither black nor white.
        const RGBColor wanted_paper = depth == 8 ? RGBWhite : paper;
        RGBBackColor(&wanted_paper);
        RGBForeColor(&ink);
        // The pixel values are saved along with the RGB colours because the port keeps both, and a
        // scroll that restored only one would leave them disagreeing.
        const SInt32 fg_pixel = w->fgColor, bk_pixel = w->bkColor;
        EraseRect(&w->portRect);
        // The mark is put in the last row, after the erase has given every other pixel the
        // background colour.
        lg_qd_setcpixel(5, 9, &RGBBlack);
        RgnHandle uncovered = NewRgn();
        // A vertical distance of -3 moves the contents up: row 9 goes to row 6, and rows 7 to 9
        // are uncovered. The region belongs to the test, which disposes it below.
        ScrollRect(&w->portRect, 0, -3, uncovered);
        RGBColor got{};
        GetBackColor(&got);
        EXPECT_TRUE(same(got, wanted_paper)) << "the background after the scroll: " << text(got);
        EXPECT_EQ(w->bkColor, bk_pixel);
        GetForeColor(&got);
        EXPECT_TRUE(same(got, ink)) << "the foreground after the scroll: " << text(got);
        EXPECT_EQ(w->fgColor, fg_pixel);
        /* The black pixel moved up with the rest; the band below is the
         * background's. */
        lg_qd_getcpixel(5, 6, &got);
        EXPECT_TRUE(same(got, RGBBlack)) << text(got);
        for (SInt16 y = 7; y < 10; ++y)
            for (SInt16 x = 0; x < 12; ++x) {
                lg_qd_getcpixel(x, y, &got);
                EXPECT_TRUE(same(got, wanted_paper)) << "at " << x << "," << y << ": " << text(got);
            }
        /* And an erase after it still erases in the background. */
        EraseRect(&w->portRect);
        // This pixel was black a moment ago, so reading the background here proves that the second
        // erase really painted.
        lg_qd_getcpixel(5, 6, &got);
        EXPECT_TRUE(same(got, wanted_paper)) << "erased after the scroll: " << text(got);
        DisposeRgn(uncovered);
        lg_qd_setgworld(reinterpret_cast<CGrafPtr>(&port_), main);
        lg_qd_disposegworld(w);
    }
}

TEST_F(GWorld, UpdateGWorldWithNothingChangedLeavesTheWorldAlone)
{
    make_device(131);
    GWorldPtr w = numbered_world(10, 6);
    // The update takes the address of w and could store another world there, so the old pointer is
    // kept for comparison.
    const GWorldPtr before = w;
    const Rect bounds = {0, 0, 6, 10};
    // The result is a set of flags for what changed, so 0 means that nothing had to be redone.
    EXPECT_EQ(lg_qd_updategworld(&w, 8, &bounds, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(w, before);
    EXPECT_EQ(pixel(w, 3, 2), 23);
    EXPECT_EQ(lg_qd_qderror(), 0);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, UpdateGWorldRefusesBadFlagsAndDepths)
{
    make_device(131);
    GWorldPtr w = numbered_world(4, 4);
    const GWorldPtr before = w;
    const Rect bounds = {0, 0, 4, 4}, none = {0, 0, 0, 4};
    struct Case {
        SInt16 depth;
        Rect bounds;
        GWorldFlags flags;
        // The update returns flags or a negative error in the same word. The wanted value is
        // signed, and the result is cast to match, so that -50 compares as -50.
        SInt32 want;
    };
    // Flag 1, which is accepted when a world is made, is refused in an update.
    const Case cases[] = {
        {8, bounds, 0x40000000, -50}, /* dither alone */
        {8, bounds, 0x30000000, -50}, /* clip and stretch */
        {8, bounds, 1, -50},
        {3, bounds, 0, -157},
        {40, bounds, 0, -157},
        {8, none, 0, -50},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(static_cast<SInt32>(lg_qd_updategworld(&w, c.depth, &c.bounds, nullptr, nullptr, c.flags)), c.want)
            << c.depth << " " << c.flags;
        EXPECT_EQ(lg_qd_qderror(), c.want);
        EXPECT_EQ(w, before);
    }
    // After all the refusals the contents are still the numbered ones: 3 + 10 * 3 = 33.
    EXPECT_EQ(pixel(w, 3, 3), 33);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, UpdateGWorldStretchesOrClipsTheContents)
{
    make_device(131);
    GWorldPtr w = numbered_world(10, 6);
    const Rect twice = {0, 0, 12, 20};
    // Both sides double, from 10 by 6 to 20 by 12, so each old pixel covers a 2 by 2 block. The
    // new pixel (7, 5) comes from the old (3, 2) and holds 23.
    const GWorldFlags got = lg_qd_updategworld(&w, 8, &twice, nullptr, nullptr, 0x20000000);
    EXPECT_EQ(got & 0x20000000u, 0x20000000u) << "stretched";
    EXPECT_EQ(got & 0x100000u, 0x100000u) << "new pixels";
    EXPECT_EQ(got & 0x80000u, 0x80000u) << "new row bytes";
    EXPECT_EQ(w->portRect.right, 20);
    EXPECT_EQ(w->portRect.bottom, 12);
    ASSERT_TRUE(lg_qd_lockpixels(lg_qd_getgworldpixmap(w)));
    for (SInt16 y = 0; y < 12; ++y)
        for (SInt16 x = 0; x < 20; ++x)
            ASSERT_EQ(pixel(w, x, y), (x / 2 + 10 * (y / 2)) & 0xFF) << x << "," << y;
    lg_qd_unlockpixels(lg_qd_getgworldpixmap(w));

    /* Clipped: the top-left corner stays where it was. */
    const Rect smaller = {0, 0, 4, 6};
    // The start is now the stretched 20 by 12 world, so the same halving formula applies: (5, 3)
    // still holds 2 + 10 = 12. Had the contents been shrunk to fit, the pixels would come from all
    // over the old world.
    EXPECT_EQ(lg_qd_updategworld(&w, 8, &smaller, nullptr, nullptr, 0x10000000) & 0x10000000u, 0x10000000u);
    for (SInt16 y = 0; y < 4; ++y)
        for (SInt16 x = 0; x < 6; ++x)
            ASSERT_EQ(pixel(w, x, y), (x / 2 + 10 * (y / 2)) & 0xFF) << x << "," << y;
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, UpdateGWorldToANewDepthConvertsTheColours)
{
    make_device(131);
    const Rect bounds = {0, 0, 2, 2};
    GWorldPtr w = nullptr;
    ASSERT_EQ(lg_qd_newgworld(&w, 32, &bounds, nullptr, nullptr, 0), 0);
    lg_qd_setgworld(w, nullptr);
    const RGBColor red{0xFFFF, 0, 0};
    lg_qd_setcpixel(1, 1, &red);
    lg_qd_setcpixel(0, 0, &RGBWhite);
    // The world stops being the current port before the update, which may put a different pointer
    // in w; it is made current again from the new w afterwards.
    lg_qd_setgworld(reinterpret_cast<CGrafPtr>(&port_), nullptr);
    const GWorldFlags got = lg_qd_updategworld(&w, 8, &bounds, nullptr, nullptr, 0x20000000);
    EXPECT_EQ(got & 0x20000u, 0x20000u) << "new depth";
    EXPECT_EQ(got & 0x10000u, 0x10000u) << "another table";
    EXPECT_EQ((**lg_qd_getgworldpixmap(w)).pixelSize, 8);
    lg_qd_setgworld(w, nullptr);
    RGBColor c{};
    lg_qd_getcpixel(1, 1, &c);
    // Red and white come back exactly because the 8-bit table holds both, so the conversion has
    // matched colours and not copied raw pixel values.
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0);
    lg_qd_getcpixel(0, 0, &c);
    EXPECT_EQ(c.green, 0xFFFF);
    lg_qd_setgworld(reinterpret_cast<CGrafPtr>(&port_), nullptr);
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, UpdateGWorldBringsPurgedPixelsBack)
{
    make_device(131);
    GWorldPtr w = nullptr;
    const Rect bounds = {0, 0, 8, 8};
    ASSERT_EQ(lg_qd_newgworld(&w, 8, &bounds, nullptr, nullptr, 1), 0);
    const GWorldPtr before = w;
    PixMapHandle pm = lg_qd_getgworldpixmap(w);
    // With the pixels unlocked, baseAddr is still a handle, so it can be emptied directly to stand
    // in for a purge.
    EmptyHandle(reinterpret_cast<Handle>((**pm).baseAddr));
    EXPECT_FALSE(lg_qd_lockpixels(pm));
    // The size and depth are as before, so the new-pixels flag must be the only one set. It tells
    // the caller that the old drawing is gone and has to be made again.
    EXPECT_EQ(lg_qd_updategworld(&w, 8, &bounds, nullptr, nullptr, 0), 0x100000u);
    EXPECT_EQ(w, before) << "only the pixels were made again";
    // The pixmap handle fetched before the update is used again on purpose: it must remain valid
    // and now lead to the new block.
    EXPECT_TRUE(lg_qd_lockpixels(pm));
    // The update was given no flags, so the purgeable state has to be carried over from the old
    // pixels.
    EXPECT_EQ(lg_qd_getpixelsstate(pm) & 0x40, 0x40u) << "still purgeable";
    lg_qd_disposegworld(w);
}

TEST_F(GWorld, ScreenBuffersTakeTheDevicesDepthAndAlignment)
{
    GDHandle main = make_device(128); /* 1 bit */
    // 40 pixels wide and 20 high, starting at x = 5. The pixmap therefore begins at -5, and each
    // row spans 45 bits, which take 6 bytes and are padded to 8.
    const Rect r = {10, 5, 30, 45};
    GDHandle gdh = nullptr;
    PixMapHandle pm = nullptr;
    ASSERT_EQ(lg_qd_newscreenbuffer(&r, 0, &gdh, &pm), 0);
    // The caller gets the existing device and not a new one, so there is only the pixmap to
    // dispose.
    EXPECT_EQ(gdh, main);
    EXPECT_EQ((**pm).pixelSize, 1);
    EXPECT_EQ((**pm).bounds.left, -5);
    EXPECT_EQ((**pm).bounds.right, 40);
    EXPECT_EQ((**pm).rowBytes & 0x3FFF, 8) << "45 pixels from the word's first";
    EXPECT_EQ((**pm).pmTable, (**(**main).gdPMap).pmTable) << "the device's own table";
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>((**pm).baseAddr)), 8 * 20);
    lg_qd_disposescreenbuffer(pm);
    // Since the buffer used the device's own table, disposing the buffer must leave that table in
    // place.
    EXPECT_NE((**(**main).gdPMap).pmTable, nullptr);

    ASSERT_EQ(lg_qd_newtempscreenbuffer(&r, 1, &gdh, &pm), 0);
    EXPECT_EQ(lg_qd_getpixelsstate(pm) & 0x40, 0x40u);
    lg_qd_disposescreenbuffer(pm);
    const Rect none = {0, 0, 0, 0};
    EXPECT_EQ(lg_qd_newscreenbuffer(&none, 0, &gdh, &pm), -50);
    EXPECT_TRUE(lg_qd_qddone(nullptr));
}

} // namespace
} // namespace lorvo_test
