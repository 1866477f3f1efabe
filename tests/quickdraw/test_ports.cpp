/* QuickDraw's ports and graphics state through the Toolbox entry points:
 * opening and closing ports, the pen, pattern and text settings, origins
 * and coordinates, polygons, StuffHex, the cursor words, the mask table,
 * and the start-up of the screen. */
#include "tests/quickdraw/port_test_support.h"
#include "tests/gui/message_box_reader.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/gestalt.h"
#include "toolbox/gui/events.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/window.h"

#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include <cstring>

namespace lorvo_test {
namespace {

using Ports = PortTest;

std::vector<GrafPtr> list_of_ports()
{
    return port_list_ports();
}

// The fixture has already opened port_, and no field is set here before it is read, so the values
// are OpenPort's own defaults. A change to a default shows up in this test first.
TEST_F(Ports, OpenPortSetsUpThePortAndPutsItFirst)
{
    const GrafPort &p = port_;
    EXPECT_EQ(thePort, &port_);
    EXPECT_EQ(p.portRect.right, 640);
    EXPECT_EQ(p.portRect.bottom, 480);
    // One bit per pixel: 640 pixels / 8 = 80 bytes in a row.
    EXPECT_EQ(p.portBits.rowBytes, 80);
    EXPECT_EQ(p.pnSize.h, 1);
    EXPECT_EQ(p.pnSize.v, 1);
    EXPECT_EQ(p.pnMode, 8);
    EXPECT_EQ(p.pnPat.pat[3], 0xFF);
    EXPECT_EQ(p.fillPat.pat[0], 0xFF);
    EXPECT_EQ(p.bkPat.pat[0], 0x00);
    EXPECT_EQ(p.txMode, 1);
    EXPECT_EQ(p.fgColor, 33);
    EXPECT_EQ(p.bkColor, 30);
    EXPECT_EQ(p.grafProcs, nullptr);
    // A new port's clip is open to nearly the whole signed 16-bit range, so what limits drawing at
    // first is visRgn, whose right edge is the screen's 640.
    const Rect wide = rgn_box(p.clipRgn);
    EXPECT_EQ(wide.top, -32767);
    EXPECT_EQ(wide.left, -32767);
    EXPECT_EQ(wide.bottom, 32767);
    EXPECT_EQ(wide.right, 32767);
    EXPECT_EQ(rgn_box(p.visRgn).right, 640);

    // The newest port goes to the head of the list. The list holds plain pointers, so this local
    // port has to be closed before it goes out of scope; closing also clears both region handles.
    GrafPort second{};
    OpenPort(&second);
    EXPECT_EQ(list_of_ports(), (std::vector<GrafPtr>{&second, &port_}));
    ClosePort(&second);
    EXPECT_EQ(list_of_ports(), std::vector<GrafPtr>{&port_});
    EXPECT_EQ(second.visRgn, nullptr);
    EXPECT_EQ(second.clipRgn, nullptr);
}

TEST_F(Ports, ClosingAPortNotInTheListChangesNothing)
{
    GrafPort stray{};
    // A made-up handle value that nothing may follow. If ClosePort released regions before looking
    // the port up in the list, the field would change or a region call would be logged.
    stray.visRgn = reinterpret_cast<RgnHandle>(kHighAddress);
    region_calls().clear();
    ClosePort(&stray);
    EXPECT_EQ(stray.visRgn, reinterpret_cast<RgnHandle>(kHighAddress));
    EXPECT_TRUE(region_calls().empty());
    EXPECT_EQ(list_of_ports(), std::vector<GrafPtr>{&port_});
}

TEST_F(Ports, PenAndTextSettings)
{
    PenSize(3, 2);
    PenMode(11);
    Pattern gray_pat{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    PenPat(&gray_pat);
    // The pen ends at h 10 + 5 = 15 and v 20 - 3 = 17; Move is relative to where MoveTo left it.
    MoveTo(10, 20);
    Move(5, -3);
    PenState ps{};
    GetPenState(&ps);
    EXPECT_EQ(ps.pnLoc.h, 15);
    EXPECT_EQ(ps.pnLoc.v, 17);
    EXPECT_EQ(ps.pnSize.h, 3);
    EXPECT_EQ(ps.pnSize.v, 2);
    EXPECT_EQ(ps.pnMode, 11);
    EXPECT_EQ(std::memcmp(&ps.pnPat, &gray_pat, 8), 0);
    // Puts the pen back to its defaults first, so that the size 3 and mode 11 read afterwards can
    // only have come from SetPenState.
    PenNormal();
    SetPenState(&ps);
    EXPECT_EQ(port_.pnSize.h, 3);
    EXPECT_EQ(port_.pnMode, 11);
    Point pen{};
    GetPen(&pen);
    EXPECT_EQ(pen.h, 15);
    // pnVis is a counter and not a flag: two hides take it from 0 to -2, and one show brings it to
    // -1, which is still hidden. Each HidePen needs its own ShowPen.
    HidePen();
    HidePen();
    EXPECT_EQ(port_.pnVis, -2);
    ShowPen();
    EXPECT_EQ(port_.pnVis, -1);
    BackPat(&gray_pat);
    EXPECT_EQ(port_.bkPat.pat[0], 0xAA);

    TextFont(21);
    TextFace(0x103);
    TextMode(0);
    TextSize(18);
    // A 16.16 fixed-point number: 0x00018000 is 1.5.
    SpaceExtra(0x00018000);
    EXPECT_EQ(port_.txFont, 21);
    EXPECT_EQ(port_.txFace, 0x03); /* one byte */
    EXPECT_EQ(port_.txMode, 0);
    EXPECT_EQ(port_.txSize, 18);
    EXPECT_EQ(port_.spExtra, 0x00018000);
    EXPECT_EQ(lg_qd_port_text_font(&port_), 21);
}

TEST_F(Ports, WithoutACurrentPortNothingHappens)
{
    // A byte copy of the whole port, compared at the end. It covers the values of the region
    // handles but not the regions behind them.
    const GrafPort before = port_;
    SetPort(nullptr);
    PenSize(5, 5);
    MoveTo(3, 3);
    TextFont(4);
    HidePen();
    SetOrigin(10, 10);
    ClipRect(&before.portRect);
    FrameRect(&before.portRect);
    // Pascal strings: the first byte is the length, here 2.
    DrawString(reinterpret_cast<ConstStr255Param>("\x02Hi"));
    EXPECT_EQ(StringWidth(reinterpret_cast<ConstStr255Param>("\x02Hi")), 0);
    EXPECT_EQ(std::memcmp(&before, &port_, sizeof before), 0);
    EXPECT_EQ(ink_count(), 0) << "nothing reached the port's pixels";
    // Starts as a real port, so that the null read afterwards proves that GetPort wrote its answer
    // even when there is no current port.
    GrafPtr current = &port_;
    GetPort(&current);
    EXPECT_EQ(current, nullptr);
    /* GetClip without a port empties the region. */
    RgnHandle rgn = NewRgn();
    // The region is made non-empty first; otherwise a GetClip that did nothing would pass too.
    RectRgn(rgn, &before.portRect);
    GetClip(rgn);
    EXPECT_TRUE(EmptyRgn(rgn));
    DisposeRgn(rgn);
}

TEST_F(Ports, SetOriginMovesPortRectBoundsAndVisRgnButNotClipRgn)
{
    region_calls().clear();
    // The origin is already 0, 0, so SetOrigin has nothing to move and must not touch the regions.
    SetOrigin(0, 0);
    EXPECT_TRUE(region_calls().empty());
    EXPECT_EQ(port_.portRect.left, 0);

    // Narrows the clip from wide open to the port's rectangle, so that its left edge is 0. That
    // makes it plain below that the clip stayed behind while visRgn moved to 100.
    ClipRect(&port_.portRect);
    SetOrigin(100, 50);
    EXPECT_EQ(port_.portRect.left, 100);
    EXPECT_EQ(port_.portRect.top, 50);
    // The rectangle is shifted, not resized: 640 + 100 = 740.
    EXPECT_EQ(port_.portRect.right, 740);
    EXPECT_EQ(port_.portBits.bounds.left, 100);
    EXPECT_EQ(port_.portBits.bounds.top, 50);
    EXPECT_EQ(rgn_box(port_.visRgn).left, 100);
    EXPECT_EQ(rgn_box(port_.clipRgn).left, 0);

    // A Point lists v before h, so this is v 10, h 20. Going to global subtracts the origin of the
    // bounds: h 20 - 100 = -80 and v 10 - 50 = -40. The way back adds it again.
    Point pt{10, 20};
    LocalToGlobal(&pt);
    EXPECT_EQ(pt.h, -80);
    EXPECT_EQ(pt.v, -40);
    GlobalToLocal(&pt);
    EXPECT_EQ(pt.h, 20);
    EXPECT_EQ(pt.v, 10);
}

TEST_F(Ports, PortSizeAndMovePortTo)
{
    // PortSize moves the lower right corner of portRect and leaves the bounds of the bit map at
    // 640 x 480, as the numbers after MovePortTo show.
    PortSize(200, 100);
    EXPECT_EQ(port_.portRect.right, 200);
    EXPECT_EQ(port_.portRect.bottom, 100);
    // The port is moved by shifting the bounds the other way: left 0 - 30 = -30, right 640 - 30 =
    // 610, top 0 - 40 = -40 and bottom 480 - 40 = 440.
    MovePortTo(30, 40);
    EXPECT_EQ(port_.portBits.bounds.left, -30);
    EXPECT_EQ(port_.portBits.bounds.top, -40);
    EXPECT_EQ(port_.portBits.bounds.right, 610);
    EXPECT_EQ(port_.portBits.bounds.bottom, 440);
}

TEST_F(Ports, SetClipCopiesUnlessTheRegionsAreEqual)
{
    RgnHandle rgn = NewRgn();
    const Rect r{5, 6, 50, 60};
    RectRgn(rgn, &r);
    region_calls().clear();
    SetClip(rgn);
    // The log names the source's box as top, left, bottom, right. One entry means that SetClip
    // made its copy with a single CopyRgn.
    EXPECT_EQ(region_calls(), std::vector<std::string>{"CopyRgn 5,6,50,60"});
    region_calls().clear();
    // The clip now equals rgn, so the second call returns without copying. Code that counts region
    // calls depends on this.
    SetClip(rgn);
    EXPECT_TRUE(region_calls().empty());
    RgnHandle out = NewRgn();
    GetClip(out);
    EXPECT_EQ(rgn_box(out).right, 60);
    DisposeRgn(rgn);
    DisposeRgn(out);
}

TEST_F(Ports, ScrollRectCopiesAndErasesTheUncoveredStrips)
{
    RgnHandle update = NewRgn();
    const Rect r{10, 10, 110, 210};
    region_calls().clear();
    // A dv of -20 moves the picture up. The whole rectangle is copied from rows 10-110 to rows
    // -10-90, and the mask keeps the copy inside the scrolled rectangle, at rows 10-90. Rows
    // 90-110 are left uncovered.
    ScrollRect(&r, 0, -20, update);
    ASSERT_FALSE(region_calls().empty());
    EXPECT_EQ(region_calls()[2], "CopyBits 10,10,110,210 to -10,10,90,210 mode 0 mask 10,10,90,210");
    /* The strip at the bottom is erased and becomes the update region. */
    EXPECT_EQ(rgn_box(update).top, 90);
    EXPECT_EQ(rgn_box(update).bottom, 110);
    EXPECT_EQ(rgn_box(update).left, 10);

    // No movement uncovers nothing. The update region still holds the strip of the first scroll,
    // so it has to be emptied, not just left alone.
    ScrollRect(&r, 0, 0, update);
    EXPECT_TRUE(EmptyRgn(update));
    DisposeRgn(update);
}

TEST_F(Ports, StuffHexReadsTwoDigitsPerByte)
{
    struct Case {
        const char *hex;
        std::vector<UInt8> bytes;
    };
    // The first byte counts hex digits, not bytes. With 3 digits the last one fills the high half
    // of its byte and the low half is zero: "ABC" gives AB, C0. The literals are split after the
    // length because a hex escape would otherwise swallow the digits that follow it.
    const Case cases[] = {
        {"\x03" "ABC", {0xAB, 0xC0, 0x55}},
        {"\x00", {0x55, 0x55, 0x55}},
        {"\x04" "ff01", {0xFF, 0x01, 0x55}},
        {"\x06" "7fE0a9", {0x7F, 0xE0, 0xA9}},
    };
    for (const Case &c : cases) {
        // The filler 0x55 shows which bytes StuffHex left alone; an empty string must leave all
        // three.
        UInt8 out[3] = {0x55, 0x55, 0x55};
        StuffHex(out, reinterpret_cast<ConstStr255Param>(c.hex));
        EXPECT_EQ(std::vector<UInt8>(out, out + 3), c.bytes) << c.hex + 1;
    }
}

TEST_F(Ports, PolygonsCollectLinesAndTheirBox)
{
    MoveTo(10, 10);
    // Opening a polygon hides the pen, which is why pnVis drops to -1 and the lines leave no ink.
    // ClosePoly balances it, so the two calls must come in pairs.
    PolyHandle poly = OpenPoly();
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(port_.pnVis, -1);
    LineTo(50, 10);
    LineTo(50, 40);
    // From (50, 40) the pen goes to (10, 40). The polygon is not closed back to its start, so the
    // three lines give four points: the starting point and three ends.
    Line(-40, 0);
    ClosePoly();
    EXPECT_EQ(port_.polySave, nullptr);
    EXPECT_EQ(port_.pnVis, 0);
    // The header is 10 bytes, 2 for the size and 8 for the box, and each point takes 4: 10 + 16 =
    // 26.
    EXPECT_EQ((**poly).polySize, 10 + 4 * 4);
    EXPECT_EQ((**poly).polyPoints[0].h, 10);
    EXPECT_EQ((**poly).polyPoints[3].v, 40);
    EXPECT_EQ((**poly).polyBBox.left, 10);
    EXPECT_EQ((**poly).polyBBox.right, 50);
    EXPECT_EQ((**poly).polyBBox.top, 10);
    EXPECT_EQ((**poly).polyBBox.bottom, 40);
    /* Nothing was drawn while the points were collected. */
    EXPECT_EQ(ink_count(), 0);
    KillPoly(poly);

    // With no points there is no box to work out, and it must come out as zeros and not as
    // leftover extremes.
    poly = OpenPoly();
    ClosePoly();
    EXPECT_EQ((**poly).polyBBox.left, 0);
    EXPECT_EQ((**poly).polyBBox.bottom, 0);
    KillPoly(poly);
    ClosePoly(); /* none open: nothing */
    // A ClosePoly without an open polygon must not show the pen, or pnVis would rise to 1 and a
    // later HidePen would no longer hide it.
    EXPECT_EQ(port_.pnVis, 0);
    KillPoly(nullptr);
}

TEST_F(Ports, APolygonRefusesThePointThatWouldOverflowItsSize)
{
    /* polySize is a signed 16-bit count of bytes: (32767 - 10) / 4 points. */
    PolyHandle poly = OpenPoly();
    MoveTo(0, 0);
    // 8,999 lines ask for 9,000 points, more than the 8,189 that fit. The ends run along rows of
    // 500, so neighbouring points differ and the last accepted one can be told apart: i = 8188
    // lies at (188, 16).
    for (int i = 1; i < 9000; ++i)
        LineTo(static_cast<SInt16>(i % 500), static_cast<SInt16>(i / 500));
    ClosePoly();
    // Widened to 32 bits for the comparisons. A polygon of 8,189 points takes 10 + 4 * 8189 =
    // 32,766 bytes, just under the signed limit.
    const SInt32 size = (**poly).polySize;
    EXPECT_GT(size, 32000);
    EXPECT_LE(size, 32767);
    // The handle must be exactly as long as polySize says, with no spare room kept from collecting
    // the points.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(poly)), size);
    /* The pen stopped at the last point the polygon took. */
    const Point last = (**poly).polyPoints[(size - 10) / 4 - 1];
    // The index above turns the size back into a count and takes one off. A refused LineTo must
    // leave the pen where it was, or the pen and the polygon would disagree.
    EXPECT_EQ(port_.pnLoc.h, last.h);
    EXPECT_EQ(port_.pnLoc.v, last.v);
    KillPoly(poly);
}

TEST_F(Ports, CursorWords)
{
    // CrsrState counts hides below zero, and CrsrNew is the flag that the cursor needs attention.
    // Both are cleared by hand so that each step shows what it alone changes.
    CrsrState = 0;
    CrsrNew = 0;
    HideCursor();
    HideCursor();
    EXPECT_EQ(CrsrState, -2);
    EXPECT_EQ(CrsrNew, 1);
    CrsrNew = 0;
    // From -2 to -1 the cursor is still hidden, so CrsrNew stays 0. The next call reaches 0 and
    // raises the flag.
    ShowCursor();
    EXPECT_EQ(CrsrState, -1);
    EXPECT_EQ(CrsrNew, 0);
    ShowCursor();
    EXPECT_EQ(CrsrState, 0);
    EXPECT_EQ(CrsrNew, 1);
    // The counter never ends above 0: ShowCursor pulls even a stray 3 back, so that one HideCursor
    // is enough to hide the cursor again.
    CrsrState = 3;
    ShowCursor();
    EXPECT_EQ(CrsrState, 0);
    CrsrObscure = 0;
    CrsrNew = 0;
    ObscureCursor();
    EXPECT_EQ(CrsrObscure, 1);
    EXPECT_EQ(CrsrNew, 1);
    Cursor c{};
    c.data[0] = 0x1234;
    c.hotSpot = {3, 4};
    // SetCursor copies the whole record, image, mask and hot spot, into TheCrsr, hence the
    // comparison over its full size.
    SetCursor(&c);
    EXPECT_EQ(std::memcmp(TheCrsr, &c, sizeof c), 0);
    // A marked arrow, a counter at -4 and the obscure flag left at 1 give InitCursor something to
    // change in each of the three places checked.
    arrow = Cursor{};
    arrow.data[1] = 0x7777;
    CrsrState = -4;
    InitCursor();
    EXPECT_EQ(CrsrState, 0);
    EXPECT_EQ(CrsrObscure, 0);
    EXPECT_EQ(std::memcmp(TheCrsr, &arrow, sizeof arrow), 0);
}

TEST_F(Ports, MaskTableAndRandom)
{
    const auto *masks = reinterpret_cast<const UInt16 *>(GetMaskTable());
    // The table has three runs of 16 words. Entry n has its n leftmost bits set (15 is 0xFFFE),
    // entry 16 + n has its n leftmost bits clear (17 is 0x7FFF), and entry 32 + n has a single
    // bit, 0x8000 shifted right by n.
    EXPECT_EQ(masks[0], 0x0000);
    EXPECT_EQ(masks[1], 0x8000);
    EXPECT_EQ(masks[15], 0xFFFE);
    EXPECT_EQ(masks[16], 0xFFFF);
    EXPECT_EQ(masks[17], 0x7FFF);
    EXPECT_EQ(masks[31], 0x0001);
    EXPECT_EQ(masks[32], 0x8000);
    EXPECT_EQ(masks[47], 0x0001);
    randSeed = 1000;
    // One step of the generator: 16807 * 1000 = 16,807,000 is stored whole as the new seed, and
    // the result is its low 16 bits, 29,784.
    const SInt16 r = Random();
    EXPECT_EQ(randSeed, 16807 * 1000);
    EXPECT_EQ(r, static_cast<SInt16>((16807 * 1000) & 0xFFFF));
}

TEST_F(Ports, DeviceAndPlaneSettings)
{
    GrafDevice(3);
    ColorBit(2);
    EXPECT_EQ(port_.device, 3);
    EXPECT_EQ(port_.colrBit, 2);
    // Only the description of the bits is stored in the port, and nothing is drawn, so the address
    // need not lead to memory. The bounds are top, left, bottom, right, which makes 32 the right
    // edge.
    BitMap bits{reinterpret_cast<Ptr>(kHighAddress), 4, {0, 0, 16, 32}};
    SetPortBits(&bits);
    EXPECT_EQ(port_.portBits.baseAddr, reinterpret_cast<Ptr>(kHighAddress));
    EXPECT_EQ(port_.portBits.bounds.right, 32);
}

/* ---- Start-up ---------------------------------------------------------------- */

class ScreenStart : public PortTest {
protected:
    void SetUp() override
    {
        // The base fixture opens port_, which the start-up must not find: it is closed and zeroed,
        // so that the port list is empty when InitGraf runs.
        PortTest::SetUp();
        thePort = nullptr;
        ClosePort(&port_);
        port_ = GrafPort{};
        /* The real X application on an 8-bit colour screen of 640 x 480,
         * whose geometry and depth the start-up reads. */
        set_visual(0, 1);
    }
    /* 'CURS' 0 and 4 in a resource file of the test's own, at the top of
     * the chain. */
    void add_cursors()
    {
        Str255 name;
        lg_base_strc2p("Cursors", name);
        CreateResFile(name);
        ref_ = OpenResFile(name);
        // A file that failed to open leaves no positive number in ref_, and TearDown then does not
        // try to close it.
        ASSERT_GT(ref_, 0);
        for (SInt16 id : {0, 4}) {
            Handle h = NewHandleClear(sizeof(Cursor));
            // The first word carries the id, 0x100 or 0x104, so that a test can tell which
            // resource ended up in which cursor.
            reinterpret_cast<Cursor *>(*h)->data[0] = static_cast<SInt16>(0x100 + id);
            // From here the resource file owns the handle; it goes away when TearDown closes the
            // file and must not be disposed of separately.
            AddResource(h, 0x43555253, id, reinterpret_cast<ConstStr255Param>("\0"));
        }
    }
    void TearDown() override
    {
        if (ref_ > 0)
            CloseResFile(ref_);
        PortTest::TearDown();
    }
    SInt16 ref_ = 0;
};

TEST_F(ScreenStart, InitGrafSetsUpTheScreenAndTheGlobals)
{
    add_cursors();
    InitGraf(nullptr);
    ASSERT_NE(MainDevice, nullptr);
    EXPECT_EQ(TheGDevice, MainDevice);
    EXPECT_EQ(DeviceList, MainDevice);
    EXPECT_EQ(RowBits, 640);
    EXPECT_EQ(ColLines, 480);
    EXPECT_EQ(ScrHRes, 72);
    EXPECT_EQ(HiliteMode, 255);
    EXPECT_EQ(HiliteRGB.green, 0xCCCC);
    EXPECT_EQ(randSeed, 1000);
    EXPECT_EQ(gray.pat[0], 0xAA);
    EXPECT_EQ(gray.pat[1], 0x55);
    EXPECT_EQ(dkGray.pat[1], 0x77);
    EXPECT_EQ(ltGray.pat[0], 0x88);
    EXPECT_EQ(QDExist, 1);
    // Cursor 0 became the arrow and cursor 4, the watch, is the one showing when the start-up
    // ends.
    EXPECT_EQ(arrow.data[0], 0x100);
    EXPECT_EQ(reinterpret_cast<const Cursor *>(TheCrsr)->data[0], 0x104);
    // InitGraf opens no port of its own. The caller has to open one before drawing.
    EXPECT_EQ(thePort, nullptr);
    EXPECT_EQ(screenBits.bounds.right, 640);
    ASSERT_NE(QDColors, nullptr);
    /* The standard table holds the traps' procedures. */
    EXPECT_EQ(lg_qd_standard_procs.rectProc, reinterpret_cast<ProcPtr>(lg_toolbox_traptable[0x0A0]));
    EXPECT_EQ(lg_qd_standard_procs.newProc1, nullptr);
    /* An 8-bit screen's table is put in step with the X colormap (here
     * none: pixel 0 reads black, so black comes first). */
    CTabHandle screen_table = (**(**MainDevice).gdPMap).pmTable;
    // ctSize is the number of entries less one, so it is also the index of the last entry, where
    // white is expected. The flags are cast to unsigned before the top bit is tested.
    EXPECT_TRUE(static_cast<UInt16>((**screen_table).ctFlags) & 0x8000);
    EXPECT_EQ(lg_qd_black_index, 0);
    EXPECT_EQ(lg_qd_white_index, (**screen_table).ctSize);
    EXPECT_EQ((**screen_table).ctTable[0].rgb.red, 0);
    EXPECT_EQ((**screen_table).ctTable[(**screen_table).ctSize].rgb.red, 0xFFFF);

    std::intptr_t answer = 0;
    // InitGraf registered both selectors, and Gestalt finds their procedure in its table.
    EXPECT_EQ(Gestalt(0x71642020, &answer), noErr);
    EXPECT_EQ(answer, 560);
    EXPECT_EQ(Gestalt(0x71647277, &answer), noErr);
    EXPECT_EQ(answer, 7);
    ASSERT_EQ(list_of_ports(), std::vector<GrafPtr>{});
    OpenPort(&port_);
    EXPECT_EQ(list_of_ports(), std::vector<GrafPtr>{&port_});
    // The table belongs to the process and outlives this test, so the two entries are taken out by
    // hand.
    for (lg_gestalt_slot &s : lg_gestalt_table)
        if (s.selector == 0x71642020 || s.selector == 0x71647277)
            s = {};
    // All three globals name the same device: it is disposed of once, and then each of them is
    // cleared so that none keeps the dead handle.
    DisposeGDevice(MainDevice);
    TheGDevice = MainDevice = DeviceList = nullptr;
}

TEST_F(ScreenStart, TheSameProcedureAnswersOtherSelectorsWithAnError)
{
    add_cursors();
    InitGraf(nullptr);
    SelectorFunctionUPP qd = nullptr;
    for (const lg_gestalt_slot &s : lg_gestalt_table)
        if (s.selector == 0x71642020)
            qd = s.procedure;
    // The procedure is taken from its table slot and called directly, which lets the test hand it
    // a selector that it was not registered for.
    ASSERT_NE(qd, nullptr);
    std::intptr_t answer = 0;
    EXPECT_EQ(qd(0x41424344, &answer), -5550);
    for (lg_gestalt_slot &s : lg_gestalt_table)
        if (s.selector == 0x71642020 || s.selector == 0x71647277)
            s = {};
    DisposeGDevice(MainDevice);
    TheGDevice = MainDevice = DeviceList = nullptr;
}

TEST_F(ScreenStart, WithoutTheWatchCursorStartUpStops)
{
    /* The System file carries the watch: it is taken out of the chain first. */
    Handle watch = GetResource(0x43555253, 4);
    ASSERT_NE(watch, nullptr);
    RemoveResource(watch);
    ASSERT_EQ(ResError(), noErr);
    // A removed resource no longer belongs to its file, so the test has to free the handle itself.
    DisposeHandle(watch);
    // No other file in the chain may supply a watch, or the start-up would succeed. InitGraf then
    // runs in a child process, because it ends the program, and the reader is armed before it
    // because the box would otherwise wait for an answer.
    ASSERT_EQ(GetResource(0x43555253, 4), nullptr);
    /* The fatal error is shown in the X application's message box, which
     * the reader reports and dismisses. */
    EXPECT_EXIT(
        {
            arm_message_box_reader();
            InitGraf(nullptr);
        },
        ::testing::ExitedWithCode(1), "BOX Fatal Error.InitGraf: could not initialize cursor");
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

TEST_F(Ports, TheDrawableTableFollowsBaseAddresses)
{
    Object *saved = lg_qd_drawable_table;
    // The table is a global, so the test works on a fresh one and puts the saved one back at the
    // end. The two drawables are only addresses to compare.
    lg_qd_drawable_table = lg_ht_new("i", "i", 16);
    auto *first = reinterpret_cast<lg_shape_drawable *>(kHighAddress);
    auto *second = reinterpret_cast<lg_shape_drawable *>(kHighAddress + 64);
    const void *base = reinterpret_cast<const void *>(kHighAddress + 4096);
    lg_qd_new_port_info(base, first);
    EXPECT_EQ(lg_qd_drawable_for_base(base), first);
    // The cache is filled by hand, as if the address had just been looked up. Without being
    // cleared on a replacement it would go on answering with first.
    lg_qd_drawable_cache = {reinterpret_cast<std::uintptr_t>(base), first, lg_qd_drawable_table};
    lg_qd_new_port_info(base, second);
    EXPECT_EQ(lg_qd_drawable_cache.base, 0u) << "the cache forgets a replaced address";
    EXPECT_EQ(lg_qd_drawable_for_base(base), second);
    /* Forgetting the address frees its drawable, which needs a real one: the
     * Memory Manager's drawable-table suite checks that with X pixmaps. */
    lg_qd_new_port_info(base, nullptr);
    EXPECT_EQ(lg_qd_drawable_for_base(base), nullptr);
    lg_ht_free(lg_qd_drawable_table);
    lg_qd_drawable_table = saved;
}

TEST_F(Ports, TheDrawableOfAnAddressIsAskedOfTheCurrentTable)
{
    /* The answer kept for an address holds only for the table that gave
     * it: another table answers for itself, a drawable or none. */
    Object *saved = lg_qd_drawable_table;
    // Both tables are alive at once and only one of them knows the address, so an answer kept
    // without its table would show as a wrong result after either switch.
    Object *one = lg_ht_new("i", "i", 16);
    Object *other = lg_ht_new("i", "i", 16);
    auto *first = reinterpret_cast<lg_shape_drawable *>(kHighAddress);
    const void *base = reinterpret_cast<const void *>(kHighAddress + 4096);
    lg_qd_drawable_table = one;
    lg_qd_new_port_info(base, first);
    EXPECT_EQ(lg_qd_drawable_for_base(base), first);
    lg_qd_drawable_table = other;
    EXPECT_EQ(lg_qd_drawable_for_base(base), nullptr) << "a table without the address has no drawable for it";
    lg_qd_drawable_table = one;
    EXPECT_EQ(lg_qd_drawable_for_base(base), first) << "the first table still has it";
    // Done while table one is the current one, as the call works on whichever table
    // lg_qd_drawable_table names.
    lg_qd_new_port_info(base, nullptr);
    lg_ht_free(one);
    lg_ht_free(other);
    lg_qd_drawable_table = saved;
}

TEST_F(Ports, ScaleForDpiAndTheOffscreenByteOrder)
{
    const Ptr saved_screen = ScrnBase;
    // A port counts as being on the screen when its base address equals ScrnBase, so both are
    // given the same made-up address. Moving the port's address by 8 bytes is enough to take it
    // off the screen.
    ScrnBase = reinterpret_cast<Ptr>(kHighAddress);
    port_.portBits.baseAddr = ScrnBase;
    EXPECT_EQ(lg_darudivo_scale_for_dpi(&port_, 2.0), 1);
    EXPECT_EQ(lg_window_get_scale(reinterpret_cast<WindowPtr>(&port_)), 72) << "a port that is no window keeps 1:1";
    port_.portBits.baseAddr = reinterpret_cast<Ptr>(kHighAddress + 8);
    EXPECT_EQ(lg_darudivo_scale_for_dpi(&port_, 2.0), 0) << "a classic port off the screen";
    ScrnBase = saved_screen;
    CGrafPort c{};
    // The two top bits of portVersion mark a colour port, whose resolution lives in its pixel map.
    c.portVersion = static_cast<SInt16>(0xC000);
    c.portPixMap = NewPixMap();
    (**c.portPixMap).baseAddr = reinterpret_cast<Ptr>(kHighAddress + 16);
    EXPECT_EQ(lg_darudivo_scale_for_dpi(reinterpret_cast<GrafPtr>(&c), 1.5), 1);
    // Resolution is 16.16 fixed point, so the scale 1.5 is stored as 1.5 * 65536 = 0x00018000.
    EXPECT_EQ((**c.portPixMap).hRes, 0x00018000);
    DisposePixMap(c.portPixMap);
    // The setter returns the value it replaces. The last call therefore checks that 3 was in force
    // and puts the earlier setting back at the same time.
    const SInt16 before = lg_darudivo_gworld_byte_order(3);
    EXPECT_EQ(lg_qd_gworld_byte_order_get(), 3);
    EXPECT_EQ(lg_darudivo_gworld_byte_order(before), 3);
}

} // namespace
} // namespace lorvo_test
