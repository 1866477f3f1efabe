/* QuickDraw drawing into real windows of the Window Manager, on the real X
 * application: text and shapes land in the window's X drawable where the
 * port's origin puts them, the window's colour table gives a classic port's
 * colours and the content colour that takes the place of white, and a
 * drawing scale handed over for the screen becomes the window's. What was
 * drawn is read back from the drawable with XGetImage. */
#include <gtest/gtest.h>

#include "tests/common/test_support.h"
#include "tests/common/x_display_support.h"
#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/window.h"

#include <mac/Quickdraw.h>
#include <mac/QDOffscreen.h>
#include <mac/Windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// Rect lists top, left, bottom, right, so rectangles in these tests give kH before kW.
constexpr int kW = 200, kH = 80;

// Fixture for drawing into real windows. A test calls make() first: it sets window_ and xid_, on
// which pixels() and count() rely, and leaves the window as the current port, which the QuickDraw
// calls draw into.
class WindowDrawing : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11"));
        mac_init();
        start_windows();
        mac_flush_events();
        ASSERT_TRUE(x_display_open("X11"));
    }
    void TearDown() override
    {
        // The current port is dropped before its window goes, so no disposed window stays current;
        // the X connection is closed only after the events that follow have been pumped.
        SetPort(nullptr);
        for (WindowPtr w : made_)
            DisposeWindow(w);
        made_.clear();
        x_pump(50);
        x_display_close();
        TrapTablesTest::TearDown();
    }
    /* A shown window of kW x kH, colour or classic, current, its content
     * painted white; its drawable's X id. */
    std::uintptr_t make(bool colour)
    {
        const Rect r{100, 100, 100 + kH, 100 + kW};
        // A Pascal string: the length byte 7, then seven letters. The literal is split because D
        // is a hex digit and would otherwise be read as part of the \x07 escape.
        const unsigned char title[] = "\x07" "Drawing";
        // A behind pointer of -1 puts the new window in front of all others.
        window_ = colour ? reinterpret_cast<WindowPtr>(NewCWindow(nullptr, &r, title, true, documentProc,
                                                                  reinterpret_cast<WindowPtr>(-1), false, 0))
                         : NewWindow(nullptr, &r, title, true, documentProc, reinterpret_cast<WindowPtr>(-1), false,
                                     0);
        // An ASSERT cannot be used in a function that returns a value, so failures are recorded
        // with EXPECT and reported as 0, which callers check with ASSERT_NE.
        EXPECT_NE(window_, nullptr) << "no window";
        if (!window_)
            return 0;
        // Recorded before the later checks, so TearDown disposes of the window even when no
        // drawable is found.
        made_.push_back(window_);
        x_pump(200);
        SetPort(window_);
        // The empty update pair clears the window's update region, so no pending update is left
        // over from showing it.
        BeginUpdate(window_);
        EndUpdate(window_);
        lg_shape_drawable *d = lg_window_drawable_for_window(window_);
        EXPECT_NE(d, nullptr) << "no drawable";
        if (!d)
            return 0;
        xid_ = lg_shape_drawable_xid(d);
        /* The drawable is the canvas of the window's GUI window. */
        EXPECT_EQ(xid_, static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(window_), kGwDrawable)));
        return xid_;
    }
    // Reads the rectangle in the drawable's coordinates, which the port's origin does not shift.
    // QDDone and the pump come first so that finished drawing has reached the drawable before it
    // is read.
    std::vector<std::uint32_t> pixels(int x, int y, int w, int h)
    {
        QDDone(window_);
        x_pump(20);
        return x_pixels(xid_, x, y, w, h);
    }
    /* How many pixels of (x0, y0) to (x1, y1), ends excluded, are p. */
    int count(int x0, int y0, int x1, int y1, std::uint32_t p)
    {
        const std::vector<std::uint32_t> got = pixels(x0, y0, x1 - x0, y1 - y0);
        int n = 0;
        for (std::uint32_t v : got)
            n += (v & 0xFFFFFFu) == p ? 1 : 0;
        return n;
    }

    std::vector<WindowPtr> made_;
    WindowPtr window_ = nullptr;
    std::uintptr_t xid_ = 0;
};

// Checks ink inside the string's box and none to the left, to the right or above it.
TEST_F(WindowDrawing, AStringIsDrawnInTheWindowWhereThePenWas)
{
    ASSERT_NE(make(true), 0u);
    const Rect all{0, 0, kH, kW};
    EraseRect(&all);
    EXPECT_EQ(count(0, 0, kW, kH, 0xFFFFFF), kW * kH) << "the content erased white";
    TextFont(21);
    TextSize(18);
    const ConstStr255Param s = reinterpret_cast<ConstStr255Param>("\x08Lorvo WW");
    const SInt16 width = StringWidth(s);
    FontInfo info{};
    GetFontInfo(&info);
    MoveTo(40, 35);
    DrawString(s);
    EXPECT_EQ(window_->pnLoc.h, 40 + width);
    // The pen's v is the baseline, so the box runs from 35 minus the ascent to 35 plus the
    // descent.
    EXPECT_GT(count(40, 35 - info.ascent, 40 + width, 35 + info.descent, 0), 30);
    EXPECT_EQ(count(0, 0, 40, kH, 0), 0);
    // Two columns of slack let the last glyph reach slightly past its advance width.
    EXPECT_EQ(count(40 + width + 2, 0, kW, kH, 0), 0);
    EXPECT_EQ(count(0, 0, kW, 35 - info.ascent, 0), 0);
    TempDir dir;
    // Setting the variable keeps the picture at that path; otherwise it goes into the temporary
    // directory.
    const char *keep = std::getenv("LORVO_WINDOW_SCREENSHOT");
    EXPECT_TRUE(x_screenshot(xid_, kW, kH, keep ? keep : dir.file("window.png")));
}

/* Text of a server font drawn in an offscreen world (which has no X
 * drawable of its own) and copied to the window lands as the same string
 * drawn on the window does, pixel for pixel. */
TEST_F(WindowDrawing, AStringDrawnOffscreenAndCopiedMatchesTheOneDrawnOnTheWindow)
{
    ASSERT_NE(make(true), 0u);
    const Rect all{0, 0, kH, kW};
    const ConstStr255Param s = reinterpret_cast<ConstStr255Param>("\x08Lorvo WW");
    // Draws into whichever port is current and sets colours, font and pen itself, so both runs
    // start from the same state.
    auto draw = [&] {
        ForeColor(blackColor);
        BackColor(whiteColor);
        EraseRect(&all);
        TextFont(21);
        TextSize(18);
        MoveTo(40, 35);
        DrawString(s);
    };
    auto masked = [](std::vector<std::uint32_t> v) {
        for (std::uint32_t &p : v)
            p &= 0xFFFFFFu;
        return v;
    };
    draw();
    const SInt16 width = StringWidth(s);
    const std::vector<std::uint32_t> direct = masked(pixels(0, 0, kW, kH));
    ASSERT_GT(count(40, 0, 40 + width, kH, 0), 30) << "the string drawn on the window";
    // The window is blanked so that the later match can only come from the copied pixels.
    EraseRect(&all);
    ASSERT_EQ(count(0, 0, kW, kH, 0xFFFFFF), kW * kH);

    CGrafPtr before = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&before, &device);
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &all, nullptr, nullptr, 0), noErr);
    ASSERT_NE(world, nullptr);
    SetGWorld(world, nullptr);
    ASSERT_TRUE(LockPixels(GetGWorldPixMap(world)));
    draw();
    EXPECT_EQ(reinterpret_cast<GrafPtr>(world)->pnLoc.h, 40 + width) << "the pen moved by the string's width";
    SetGWorld(before, device);
    // CopyBits colours its result with the current port's fore and back colours; black on white
    // leaves the source pixels unchanged.
    ForeColor(blackColor);
    BackColor(whiteColor);
    CopyBits(&reinterpret_cast<GrafPtr>(world)->portBits, &window_->portBits, &all, &all, srcCopy, nullptr);
    UnlockPixels(GetGWorldPixMap(world));
    DisposeGWorld(world);
    EXPECT_GT(count(40, 0, 40 + width, kH, 0), 30) << "the string copied from the offscreen world";
    EXPECT_EQ(masked(pixels(0, 0, kW, kH)), direct);
}

TEST_F(WindowDrawing, ThePortsOriginPlacesTextShapesAndPatterns)
{
    ASSERT_NE(make(true), 0u);
    const Rect all{0, 0, kH, kW};
    EraseRect(&all);
    /* Local (0, 0) now lies at (100, -10) of the drawable for text, and at
     * (5, 7) for the shapes. */
    SetOrigin(-100, 10);
    TextFont(21);
    TextSize(18);
    // With origin (-100, 10) the pen lands at x = 0 + 100 and y = 40 - 10 = 30, hence the search
    // box that starts at 100 and ends 5 below the baseline.
    MoveTo(0, 40);
    DrawChar('M');
    const SInt16 w = CharWidth('M');
    EXPECT_GT(count(100, 0, 100 + w, 30 + 5, 0), 5);
    EXPECT_EQ(count(0, 0, 100, kH, 0), 0);

    // The origin returns to zero before erasing, because under the old one the rectangle would
    // cover only part of the window.
    SetOrigin(0, 0);
    EraseRect(&all);
    SetOrigin(-5, -7);
    // Four high and six wide: moved by (5, 7), it covers x 5 to 10 and y 7 to 10.
    const Rect r{0, 0, 4, 6};
    PaintRect(&r);
    const std::vector<std::uint32_t> p = pixels(0, 0, 40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 11 && y >= 7 && y < 11;
            ASSERT_EQ(p[static_cast<std::size_t>(y * 40 + x)] & 0xFFFFFFu, inside ? 0u : 0xFFFFFFu) << x << "," << y;
        }
    // The stipple origin is the negated port origin, so patterns move with local coordinates.
    const XGcState g = x_gc_state(lg_shape_drawable_gc(lg_window_drawable_for_window(window_)));
    EXPECT_EQ(g.ts_x_origin, 5);
    EXPECT_EQ(g.ts_y_origin, 7);
}

TEST_F(WindowDrawing, AWindowsContentColourTakesThePlaceOfWhite)
{
    ASSERT_NE(make(true), 0u);
    AuxWinHandle aux = nullptr;
    ASSERT_TRUE(GetAuxWin(window_, &aux));
    CTabHandle table = (**aux).awCTable;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(lg_window_port_ctab(window_), table);
    const RGBColor content{0xCCCC, 0xCCCC, 0xFFFF};
    const SInt16 saved_flags = (**table).ctFlags;
    const RGBColor saved_content = (**table).ctTable[0].rgb;
    (**table).ctTable[0].rgb = content;
    (**table).ctFlags = static_cast<SInt16>(0xFFFF);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    lg_shape_ink *ink = lg_qd_state_from_port(kLgErase);
    ASSERT_NE(ink, nullptr);
    // White was asked for, yet the ink carries the index of the content colour.
    EXPECT_EQ(ink->back, static_cast<UInt32>(Color2Index(&content)));
    const Rect r{0, 0, 10, 20};
    EraseRect(&r);
    // Each 16-bit component shows as its high byte, so 0xCCCC becomes 0xCC; 20 by 10 pixels make
    // 200.
    EXPECT_EQ(count(0, 0, 20, 10, 0xCCCCFF), 200) << "the content colour on the screen";
    /* A table that is not a window's content table leaves white. */
    (**table).ctFlags = 0;
    // Going through black makes the next request for white a real change of back colour, now with
    // the flags at 0.
    BackColor(blackColor);
    lg_qd_state_from_port(kLgErase);
    RGBBackColor(&white);
    EXPECT_EQ(lg_qd_state_from_port(kLgErase)->back, static_cast<UInt32>(Color2Index(&white)));
    EraseRect(&r);
    EXPECT_EQ(count(0, 0, 20, 10, 0xFFFFFF), 200);
    (**table).ctFlags = saved_flags;
    (**table).ctTable[0].rgb = saved_content;
}

TEST_F(WindowDrawing, AClassicWindowsColoursComeFromItsTable)
{
    ASSERT_NE(make(false), 0u);
    AuxWinHandle aux = nullptr;
    ASSERT_TRUE(GetAuxWin(window_, &aux));
    CTabHandle own = (**aux).awCTable;
    // ColorTable already includes one ColorSpec, so seven more give the eight entries that ctSize
    // 7, the last index, announces.
    CTabHandle table = reinterpret_cast<CTabHandle>(NewHandleClear(sizeof(ColorTable) + 7 * sizeof(ColorSpec)));
    ASSERT_NE(table, nullptr);
    (**table).ctSize = 7;
    (**table).ctFlags = static_cast<SInt16>(0xFFFF);
    for (SInt16 i = 0; i < 8; ++i) {
        // Entry i holds i + 1 in all three components, so a colour read back tells which entry it
        // came from.
        const UInt16 v = static_cast<UInt16>(i + 1);
        (**table).ctTable[i] = ColorSpec{i, RGBColor{v, v, v}};
    }
    (**aux).awCTable = table;
    ASSERT_EQ(lg_window_port_ctab(window_), table);
    window_->fgColor = 8;
    RGBColor got{};
    GetForeColor(&got);
    // Classic foreground 8 reads entry 5, whose components are 6.
    EXPECT_EQ(got.red, 6);
    const RGBColor seven = {7, 7, 7}, one = {1, 1, 1};
    RGBForeColor(&seven);
    // The reverse way: components of 7 match entry 6, which is classic colour 10, and components
    // of 1 match entry 0, colour 9.
    EXPECT_EQ(window_->fgColor, 10);
    RGBForeColor(&one);
    EXPECT_EQ(window_->fgColor, 9);
    (**aux).awCTable = own;
    // The window's own table is back in the record before this one is freed, so TearDown does not
    // meet a disposed handle.
    DisposeHandle(reinterpret_cast<Handle>(table));
}

// A new window starts at scale 72; handing over 144 returns 1 and changes the window's scale,
// which is then set back.
TEST_F(WindowDrawing, AScaleForTheScreenBecomesTheCurrentWindows)
{
    ASSERT_NE(make(true), 0u);
    EXPECT_EQ(lg_window_get_scale(window_), 72);
    EXPECT_EQ(lg_darudivo_scale_for_dpi(window_, 144.0), 1);
    EXPECT_EQ(lg_window_get_scale(window_), 144);
    lg_window_set_scale(window_, 72);
}

} // namespace
} // namespace lorvo_test
