/* Colour tables, pixel maps, pixel patterns and graphics devices. */
#include "tests/quickdraw/colour_test_support.h"
#include "tests/gui/message_box_reader.h"

#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include "tests/traps/trap_test_support.h"
#include "toolbox/core/resources.h"

#include <cstring>

namespace lorvo_test {
namespace {

using ColourRecords = ColourTest;

// Reds of entries 0 to ctSize, the last one included because ctSize is an index and not a count.
// Green and blue are checked against red on the way, so comparing the returned list is enough to
// compare whole greys.
std::vector<UInt16> reds(CTabHandle t)
{
    std::vector<UInt16> v;
    for (int i = 0; i <= (**t).ctSize; ++i) {
        EXPECT_EQ((**t).ctTable[i].rgb.red, (**t).ctTable[i].rgb.green);
        EXPECT_EQ((**t).ctTable[i].rgb.red, (**t).ctTable[i].rgb.blue);
        v.push_back((**t).ctTable[i].rgb.red);
    }
    return v;
}

TEST_F(ColourRecords, GreyRampsStepByTheEntryCountAndEndInBlack)
{
    struct Case {
        SInt16 id;
        std::vector<UInt16> greys;
    };
    // The step is 65535 divided by the number of entries, truncated, and the last entry is set to
    // 0. Table 34 has 4 entries and a step of 16383: 65535, 49152, 32769, and then 0 where one
    // more step would give 16386. With 16 entries the step is 4095.
    const Case cases[] = {
        {32, {0}},
        {33, {65535, 0}},
        {34, {65535, 49152, 32769, 0}},
        {36, {65535, 61440, 57345, 53250, 49155, 45060, 40965, 36870, 32775, 28680, 24585, 20490, 16395, 12300, 8205, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        CTabHandle t = GetCTable(c.id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ((**t).ctSeed, c.id);
        EXPECT_EQ((**t).ctFlags, 0);
        EXPECT_EQ(reds(t), c.greys);
        DisposeCTable(t);
    }
    CTabHandle t = GetCTable(40);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((**t).ctSize, 255);
    // 256 entries give a step of 65535 / 256 = 255.
    EXPECT_EQ((**t).ctTable[1].rgb.red, 65535 - 255);
    DisposeCTable(t);
}

TEST_F(ColourRecords, TheSystemTablesRunFromWhiteToBlack)
{
    for (SInt16 id : {1, 2, 4, 8}) {
        SCOPED_TRACE(id);
        CTabHandle t = GetCTable(id);
        ASSERT_NE(t, nullptr);
        // The seed of a system table is its ID, which is also its depth: ID 4 has seed 4 and 16
        // entries, so ctSize is 15.
        EXPECT_EQ((**t).ctSeed, id);
        EXPECT_EQ((**t).ctSize, (1 << id) - 1);
        const ColorTable &c = **t;
        EXPECT_EQ(c.ctTable[0].rgb.red, 0xFFFF);
        EXPECT_EQ(c.ctTable[0].rgb.blue, 0xFFFF);
        EXPECT_EQ(c.ctTable[c.ctSize].rgb.red, 0);
        EXPECT_EQ(c.ctTable[c.ctSize].rgb.green, 0);
        EXPECT_EQ(c.ctTable[c.ctSize].rgb.blue, 0);
        for (int i = 0; i <= c.ctSize; ++i)
            EXPECT_EQ(c.ctTable[i].value, i);
        DisposeCTable(t);
    }
    /* The 8-bit table: the colour cube, then the ramps. */
    CTabHandle t = GetCTable(8);
    ASSERT_NE(t, nullptr);
    const ColorTable &c = **t;
    // Blue runs fastest through the cube's six levels, so index 1 is white with blue one level
    // down. Index 214 is 5*36 + 5*6 + 4, the last colour before black. Black itself is not at 215,
    // where the red ramp begins, but at 255. Ramps have ten entries, so green starts at 225 and
    // the last grey is 254.
    EXPECT_EQ(c.ctTable[1].rgb.blue, 0xCCCC);
    EXPECT_EQ(c.ctTable[214].rgb.blue, 0x3333);
    EXPECT_EQ(c.ctTable[215].rgb.red, 0xEEEE);
    EXPECT_EQ(c.ctTable[225].rgb.green, 0xEEEE);
    EXPECT_EQ(c.ctTable[254].rgb.red, 0x1111);
    DisposeCTable(t);
}

TEST_F(ColourRecords, TheClassicColoursComeInTheirOrder)
{
    CTabHandle t = GetCTable(127);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ((**t).ctSize, 7);
    const ColorTable &c = **t;
    // Packs the top bit of red, green and blue into 4, 2 and 1, so that weak traces in a component
    // do not matter. Yellow, strong in red and green, gives 6.
    auto on = [](const RGBColor &rgb) {
        return (rgb.red & 0x8000 ? 4 : 0) | (rgb.green & 0x8000 ? 2 : 0) | (rgb.blue & 0x8000 ? 1 : 0);
    };
    /* black, yellow, magenta, red, cyan, green, blue, white by their
     * strong components. */
    const int want[8] = {0, 6, 5, 4, 3, 2, 1, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(on(c.ctTable[i].rgb), want[i]) << i;
    DisposeCTable(t);
}

TEST_F(ColourRecords, TableIDsOfTheSecondRangeAreReadWithoutBitSix)
{
    // 72 is 64 + 8, so dropping bit 6 leaves the 8-bit system table. Its seed is 8, not the number
    // asked for.
    CTabHandle t = GetCTable(72);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((**t).ctSize, 255);
    EXPECT_EQ((**t).ctSeed, 8);
    DisposeCTable(t);
}

TEST_F(ColourRecords, AMissingTableIsNil)
{
    // An ID with no table behind it gives nil, and the disposal of nil below must be harmless, so
    // callers can pass on a result unchecked.
    EXPECT_EQ(GetCTable(200), nullptr);
    EXPECT_EQ(GetCTable(3), nullptr);
    DisposeCTable(nullptr);
}

TEST_F(ColourRecords, MissingPatternsAndPicturesAreNilWithResErrCleared)
{
    // A missing resource is reported by nil alone. ResError is back at noErr, so code that asks it
    // instead of testing the result would take the miss for a success.
    EXPECT_EQ(GetPattern(9999), nullptr);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(GetPicture(9999), nullptr);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(GetPixPat(9999), nullptr);
    EXPECT_EQ(GetCCursor(9999), nullptr);
}

TEST_F(ColourRecords, AnIndexedScreenDeviceTakesItsTableAndGeometry)
{
    set_visual(0, 1);
    GDHandle gd = make_device(131);
    ASSERT_NE(gd, nullptr);
    const GDevice &d = **gd;
    EXPECT_EQ(d.gdType, 0);
    EXPECT_EQ(d.gdResPref, 4);
    // The low bit of the flags tells a colour device; the grey one in the next test but one has
    // 0xE000 instead.
    EXPECT_EQ(d.gdFlags, 0xE001);
    EXPECT_EQ(d.gdMode, 131);
    const PixMap &p = **d.gdPMap;
    EXPECT_EQ(p.pixelSize, 8);
    EXPECT_EQ(p.pixelType, 0);
    EXPECT_EQ(p.cmpCount, 1);
    EXPECT_EQ(p.cmpSize, 8);
    EXPECT_EQ(p.pmVersion, 4);
    // 640 pixels of one byte each, with the top bit that marks a pixel map.
    EXPECT_EQ(p.rowBytes, static_cast<SInt16>(640 | 0x8000));
    // Fixed-point 72.0, that is 72 in the upper 16 bits.
    EXPECT_EQ(p.hRes, 0x480000);
    EXPECT_EQ(p.baseAddr, lg_qd_screen_base());
    EXPECT_EQ(p.bounds.bottom, 480);
    EXPECT_EQ(p.bounds.right, 640);
    EXPECT_EQ(d.gdRect.right, 640);
    ASSERT_NE(p.pmTable, nullptr);
    EXPECT_EQ((**p.pmTable).ctSize, 255);
    // The top bit of ctFlags marks a device's table, in which entries go by position. Their value
    // fields are therefore 0, unlike those of the tables GetCTable returns.
    EXPECT_EQ(static_cast<UInt16>((**p.pmTable).ctFlags) & 0x8000, 0x8000);
    for (int i = 0; i <= 255; ++i)
        ASSERT_EQ((**p.pmTable).ctTable[i].value, 0);
    // A single screen device is main device, current device and the whole list at once.
    EXPECT_EQ(GetMainDevice(), gd);
    EXPECT_EQ(GetGDevice(), gd);
    EXPECT_EQ(GetDeviceList(), gd);
    EXPECT_EQ(GetNextDevice(gd), nullptr);
}

TEST_F(ColourRecords, DeviceKindAndTableFollowTheVisualAndMode)
{
    struct Case {
        // Modes 128 to 133 stand for depths of 1, 2, 4, 8, 16 and 32 bits, so 131 is 1 << 3 = 8.
        // An indexed device has ctSize (1 << size) - 1; a direct one has a table of one entry,
        // ctSize 0. Mode 128 gives type 1, while 999 is one bit deep too but keeps type 0.
        std::intptr_t kind, colour;
        SInt32 mode;
        SInt16 type, size, ctSize, resPref;
        UInt16 flags;
    };
    /* The visuals of the X servers at hand: a colour and a grey table at
     * 8 bits, direct colour at 24; a mode that is not a depth is one bit. */
    const Case cases[] = {
        {0, 1, 131, 0, 8, 255, 4, 0xE001}, {0, 1, 130, 0, 4, 15, 4, 0xE001}, {0, 0, 129, 0, 2, 3, 4, 0xE000},
        {0, 1, 128, 1, 1, 1, 4, 0xE001},   {2, 1, 133, 2, 32, 0, 0, 0xE001}, {2, 1, 132, 2, 16, 0, 0, 0xE001},
        {0, 1, 999, 0, 1, 1, 4, 0xE001},   {2, 1, 128, 1, 1, 1, 4, 0xE001},
    };
    /* The X application starts once per process: each case in a child. */
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        in_child([&] {
            set_visual(c.kind, c.colour);
            GDHandle gd = make_device(c.mode);
            ASSERT_NE(gd, nullptr);
            EXPECT_EQ((**gd).gdType, c.type);
            EXPECT_EQ((**gd).gdResPref, c.resPref);
            EXPECT_EQ((**gd).gdFlags, c.flags);
            const PixMap &p = **(**gd).gdPMap;
            EXPECT_EQ(p.pixelSize, c.size);
            EXPECT_EQ((**p.pmTable).ctSize, c.ctSize);
            // For direct pixels the table's seed equals the colour bits of a pixel: 3 * 5 = 15 at
            // 16 bits and 3 * 8 = 24 at 32.
            if (c.type == 2) {
                EXPECT_EQ(p.pixelType, 16);
                EXPECT_EQ(p.cmpCount, 3);
                EXPECT_EQ(p.cmpSize, c.size == 16 ? 5 : 8);
                EXPECT_EQ((**p.pmTable).ctSeed, c.size == 16 ? 15 : 24);
            }
        });
    }
}

TEST_F(ColourRecords, AGreyDeviceTakesTheGreyRamp)
{
    // Without colour, mode 130 asks for 4 bits and gets the ramp 32 + 4 = 36, whose second entry
    // is 65535 - 4095 = 61440.
    set_visual(0, 0);
    GDHandle gd = make_device(130);
    CTabHandle t = (**(**gd).gdPMap).pmTable;
    EXPECT_EQ((**t).ctSeed, 36);
    EXPECT_EQ((**t).ctTable[1].rgb.red, 61440);
}

TEST_F(ColourRecords, AnOffscreenDeviceHasAnEmptyProtectedTableWithANewSeed)
{
    // Read before the device is made, since making it advances the counter. The new table must
    // have drawn exactly one seed, before + 1.
    const SInt32 before = TableSeed;
    GDHandle gd = make_device(-1, false);
    ASSERT_NE(gd, nullptr);
    EXPECT_EQ((**gd).gdMode, -1);
    CTabHandle t = (**(**gd).gdPMap).pmTable;
    EXPECT_EQ(static_cast<UInt16>((**t).ctFlags), 0x8000);
    EXPECT_EQ((**t).ctSize, 0);
    EXPECT_EQ((**t).ctSeed, before + 1);
    // The inverse table is allocated at the size of the bare record, with no lookup data behind
    // it.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>((**gd).gdITable)), static_cast<Size>(sizeof(ITab)));
}

TEST_F(ColourRecords, AFailedAllocationLeavesMemFullAndNothing)
{
    // Moves the failure through the first four allocations one by one, because each stage has
    // different handles to give back. The error is cleared per pass so that an old one cannot
    // satisfy the check, and failing is switched off before the next pass.
    for (int after = 0; after < 4; ++after) {
        SCOPED_TRACE(after);
        lg_qd_err = 0;
        fail_handles_after(after);
        EXPECT_EQ(NewGDevice(0, -1), nullptr);
        EXPECT_EQ(QDError(), memFullErr);
        stop_failing_handles();
    }
    // One handle succeeds and the second fails, so NewPixMap has to back out with its work half
    // done.
    fail_handles_after(1);
    lg_qd_err = 0;
    EXPECT_EQ(NewPixMap(), nullptr);
    EXPECT_EQ(QDError(), memFullErr);
    stop_failing_handles();
}

TEST_F(ColourRecords, WithoutATableTheDeviceCannotStart)
{
    /* On the X application of a colour screen, whose fatal error is shown
     * in its message box: the reader reports the box and dismisses it. */
    EXPECT_EXIT(
        {
            set_visual(0, 1);
            arm_message_box_reader();
            lg_resource_close_all();
            NewGDevice(0, 131);
        },
        ::testing::ExitedWithCode(1), "BOX Fatal Error.InitGDevice: can't find color table");
}

TEST_F(ColourRecords, NewPixMapCopiesTheCurrentDevicesMapWithAFreshTable)
{
    GDHandle gd = make_device(131);
    PixMapHandle pm = NewPixMap();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ((**pm).pixelSize, 8);
    EXPECT_EQ((**pm).bounds.right, 640);
    ASSERT_NE((**pm).pmTable, nullptr);
    // A table shared with the device would have two owners, and disposing of the new map could
    // then take away the screen's colours.
    EXPECT_NE((**pm).pmTable, (**(**gd).gdPMap).pmTable);
    EXPECT_EQ((**(**pm).pmTable).ctSize, 0);
    EXPECT_EQ((**(**pm).pmTable).ctSeed, 0);
    DisposePixMap(pm);
}

TEST_F(ColourRecords, CopyPixMapKeepsItsOwnTableWithTheSourcesEntriesAndANewSeed)
{
    make_device(131);
    PixMapHandle src = NewPixMap();
    PixMapHandle dst = NewPixMap();
    CTabHandle own = (**dst).pmTable;
    CTabHandle four = GetCTable(4);
    // The map's first table is released before the 16-colour one replaces it. From then on the map
    // owns four, which is why the test does not dispose of it separately.
    DisposeCTable((**src).pmTable);
    (**src).pmTable = four;
    (**src).pixelSize = 4;
    const SInt32 before = TableSeed;
    // The destination keeps its table handle and gets the entries copied into it. The new seed
    // keeps the copy from being taken for the source's table by code that compares seeds.
    CopyPixMap(src, dst);
    EXPECT_EQ((**dst).pmTable, own);
    EXPECT_EQ((**dst).pixelSize, 4);
    EXPECT_EQ((**own).ctSize, 15);
    EXPECT_EQ((**own).ctTable[3].rgb.red, (**four).ctTable[3].rgb.red);
    EXPECT_EQ((**own).ctSeed, before + 1);
    DisposePixMap(src);
    DisposePixMap(dst);
}

TEST_F(ColourRecords, NewPixPatIsAGreyFullColourPattern)
{
    make_device(131);
    PixPatHandle pp = NewPixPat();
    ASSERT_NE(pp, nullptr);
    EXPECT_EQ((**pp).patType, 1);
    EXPECT_EQ((**pp).patXValid, 0);
    // 0xAA and 0x55 alternate their bits in opposite phase, a checkerboard with half the pixels
    // set. Both the old-style pattern and the pixel data start with it.
    const UInt8 grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    EXPECT_EQ(std::memcmp((**pp).pat1Data.pat, grey, 8), 0);
    EXPECT_EQ(std::memcmp(*(**pp).patData, grey, 8), 0);
    EXPECT_EQ(GetHandleSize((**pp).patXData), 0);
    EXPECT_EQ(GetHandleSize((**pp).patXMap), 0);
    EXPECT_NE((**pp).patMap, nullptr);

    PixPatHandle copy = NewPixPat();
    (**pp).pat1Data.pat[0] = 0x12;
    // The source is changed in three places, with its data grown from 8 to 12 bytes, so the copy
    // must resize its own handle instead of assuming the default length.
    SetHandleSize((**pp).patData, 12);
    (**pp).patXValid = -1;
    CopyPixPat(pp, copy);
    EXPECT_EQ((**copy).pat1Data.pat[0], 0x12);
    EXPECT_EQ(GetHandleSize((**copy).patData), 12);
    EXPECT_EQ((**copy).patXValid, -1);
    DisposePixPat(pp);
    DisposePixPat(copy);
}

TEST_F(ColourRecords, NewPixPatWithoutMemoryIsNilAndLeavesNothing)
{
    make_device(131);
    // Fails the allocations of NewPixPat one after another, six in all. The device is made
    // beforehand, so its own handles do not use up the count.
    for (int after = 0; after < 6; ++after) {
        SCOPED_TRACE(after);
        fail_handles_after(after);
        EXPECT_EQ(NewPixPat(), nullptr);
        stop_failing_handles();
    }
}

// The trap slot takes a plain function that cannot carry any state, so the recorded cursor and the
// number of calls live out here. The count must be reset before use.
Cursor set_cursor;
int set_cursor_calls = 0;
void record_setcursor(const Cursor *c)
{
    set_cursor = *c;
    ++set_cursor_calls;
}

TEST_F(ColourRecords, AColourCursorIsShownByItsOneBitImage)
{
    make_device(131);
    // A cleared handle leaves all the other rows of image and mask at zero. Row 3 gets different
    // bits in the two, so that mixing them up would show.
    auto h = reinterpret_cast<CCrsrHandle>(NewHandleClear(sizeof(CCrsr)));
    (**h).crsr1Data[3] = 0x0FF0;
    (**h).crsrMask[3] = 0x1FF8;
    (**h).crsrHotSpot = {5, 6};
    (**h).crsrMap = NewPixMap();
    (**h).crsrData = NewHandle(32);
    (**h).crsrXData = NewHandle(0);
    (**h).crsrXHandle = NewHandle(4);
    set_cursor_calls = 0;
    // Puts the recorder into the trap table in place of SetCursor. SetCCursor has to go through
    // that slot for the call to be counted.
    slot_of(0xA851) = reinterpret_cast<lg_trap_proc>(&record_setcursor);
    SetCCursor(h);
    EXPECT_EQ(set_cursor_calls, 1);
    EXPECT_EQ(set_cursor.data[3], 0x0FF0);
    EXPECT_EQ(set_cursor.mask[3], 0x1FF8);
    EXPECT_EQ(set_cursor.hotSpot.v, 5);
    EXPECT_EQ(set_cursor.hotSpot.h, 6);
    DisposeCCursor(h);
    DisposeCCursor(nullptr);
}

TEST_F(ColourRecords, DisposingAPortsPenPatternLeavesTheSlotNil)
{
    make_device(131);
    /* Both ports opened for real, so that the port list holds them; the
     * classic one is opened in a colour port's storage so that its bytes
     * where a colour port keeps its pen pattern can hold the handle. */
    CGrafPort port{}, classic{};
    OpenCPort(&port);
    OpenPort(reinterpret_cast<GrafPtr>(&classic));
    // The newest port comes first in the list. Both must be in it, as disposing of a pattern finds
    // the slots to clear by way of the open ports.
    ASSERT_EQ(port_list_ports(), (std::vector<GrafPtr>{reinterpret_cast<GrafPtr>(&classic), reinterpret_cast<GrafPtr>(&port)}));
    // The patterns OpenCPort made are about to be displaced from their slots, so they are kept
    // here and disposed of by hand at the end.
    PixPatHandle made_pen = port.pnPixPat, made_fill = port.fillPixPat;
    // One pattern sits in two slots of the same port, and a single disposal must clear both.
    PixPatHandle pp = NewPixPat();
    port.pnPixPat = pp;
    port.fillPixPat = pp;
    classic.pnPixPat = pp; /* not a colour port: left alone */
    DisposePixPat(pp);
    EXPECT_EQ(port.pnPixPat, nullptr);
    EXPECT_EQ(port.fillPixPat, nullptr);
    EXPECT_EQ(classic.pnPixPat, pp);
    // The handle left in the classic port is stale by now, so it is wiped before the port is
    // closed.
    classic.pnPixPat = nullptr;
    ClosePort(reinterpret_cast<GrafPtr>(&classic));
    DisposePixPat(made_pen);
    DisposePixPat(made_fill);
    CloseCPort(&port);
    EXPECT_TRUE(port_list_ports().empty());
}

TEST_F(ColourRecords, DisposingAPortsPixelMapLeavesTheSlotNil)
{
    make_device(131);
    CGrafPort port{};
    OpenCPort(&port);
    ASSERT_NE(port.portPixMap, nullptr);
    // The handle is passed by value, so the port's own field can become nil just because the open
    // port is found and updated. CloseCPort then has to manage without a pixel map and still take
    // the port off the list.
    DisposePixMap(port.portPixMap);
    EXPECT_EQ(port.portPixMap, nullptr);
    CloseCPort(&port);
    EXPECT_TRUE(port_list_ports().empty());
}

TEST_F(ColourRecords, GetMaxDeviceTakesTheDeepestActiveDeviceThatMeetsTheRectangle)
{
    /* On direct colour: the 8-bit device is one of direct pixels too. */
    set_visual(2, 1);
    // Devices made with false are not in the device list, so the list is put together by hand
    // below and taken apart at the end.
    GDHandle eight = make_device(131);
    GDHandle deep = make_device(133, false);
    GDHandle inactive = make_device(133, false);
    (**eight).gdNextGD = deep;
    (**deep).gdNextGD = inactive;
    (**deep).gdRect = {0, 640, 480, 1280};
    // Attribute 15 is the top bit of gdFlags, which 0xE001 has set. With it cleared, a device as
    // deep as any other must be passed over.
    SetDeviceAttribute(inactive, 15, false);
    EXPECT_FALSE(TestDeviceAttribute(inactive, 15));
    EXPECT_TRUE(TestDeviceAttribute(deep, 15));
    const Rect left = {10, 10, 20, 20}, both = {10, 600, 20, 700}, right = {10, 700, 20, 710},
               nowhere = {2000, 2000, 2010, 2010};
    // The first rectangle ends before column 640 and meets the 8-bit device. The second runs from
    // 600 to 700 across both, and the deeper device wins; the third starts at 700 and meets the
    // deep one alone. The last lies outside them, and the answer is nil.
    EXPECT_EQ(GetMaxDevice(&left), eight);
    EXPECT_EQ(GetMaxDevice(&both), deep);
    EXPECT_EQ(GetMaxDevice(&right), deep);
    EXPECT_EQ(GetMaxDevice(&nowhere), nullptr);
    (**eight).gdNextGD = nullptr;
    (**deep).gdNextGD = nullptr;
}

// What the drawing procedure was last called with, and how often. It is filled through a global
// because the callback is a plain function, and its data argument is itself under test.
struct LoopCall {
    SInt16 depth = 0;
    SInt16 flags = 0;
    GDHandle device = nullptr;
    SRefCon data = 0;
    int calls = 0;
};
LoopCall loop_call;

void record_loop(SInt16 depth, SInt16 flags, GDHandle device, SRefCon data)
{
    loop_call.depth = depth;
    loop_call.flags = flags;
    loop_call.device = device;
    loop_call.data = data;
    ++loop_call.calls;
}

TEST_F(ColourRecords, DeviceLoopCallsOnceWithTheCurrentDevice)
{
    GDHandle gd = make_device(131);
    loop_call = {};
    // Even with a nil region the procedure must run, exactly once, and receive the caller's data
    // unchanged.
    DeviceLoop(nullptr, &record_loop, static_cast<SRefCon>(kHighAddress), 0);
    EXPECT_EQ(loop_call.calls, 1);
    EXPECT_EQ(loop_call.depth, 8);
    // As a signed 16-bit number 0xE001 is negative, so it is cast before the comparison.
    EXPECT_EQ(static_cast<UInt16>(loop_call.flags), 0xE001);
    EXPECT_EQ(loop_call.device, gd);
    EXPECT_EQ(loop_call.data, static_cast<SRefCon>(kHighAddress));
}

// The order in which the search procedures ran: 1 for search_a, 2 for search_b. search_a writes a
// position but returns false, so its 77 must not count as an answer. search_b accepts a red of
// 0x1234 with position 42 and declines the rest.
std::vector<int> search_calls;
Boolean search_a(RGBColor *, SInt32 *position)
{
    search_calls.push_back(1);
    *position = 77;
    return false;
}
Boolean search_b(RGBColor *rgb, SInt32 *position)
{
    search_calls.push_back(2);
    *position = 42;
    return rgb->red == 0x1234;
}

TEST_F(ColourRecords, SearchProceduresRunNewestFirstAndAreUnlinked)
{
    make_device(131);
    AddSearch(&search_a);
    AddSearch(&search_b);
    search_calls.clear();
    RGBColor probe = {0x1234, 0, 0};
    // search_b was added last and is asked first. It accepts, which ends the search, so search_a
    // leaves no entry.
    EXPECT_EQ(Color2Index(&probe), 42);
    EXPECT_EQ(search_calls, std::vector<int>{2});
    probe.red = 0;
    search_calls.clear();
    // With red 0 both decline, and the log shows them in the reverse of the order they were added.
    Color2Index(&probe);
    EXPECT_EQ(search_calls, (std::vector<int>{2, 1}));
    DelSearch(&search_b);
    DelSearch(&search_b); /* not there: nothing */
    search_calls.clear();
    probe.red = 0x1234;
    // search_a is now asked alone and declines, so the index comes from the device's own matching.
    EXPECT_NE(Color2Index(&probe), 42);
    EXPECT_EQ(search_calls, std::vector<int>{1});
    DelSearch(&search_a);
    EXPECT_EQ((**TheGDevice).gdSearchProc, nullptr);
}

TEST_F(ColourRecords, AFailedSearchAllocationEmptiesTheList)
{
    make_device(131);
    AddSearch(&search_a);
    // The next handle allocation fails, and with it the adding of search_b. The list is then nil,
    // so search_a is gone too: after a failed AddSearch, earlier procedures can no longer be
    // counted on.
    fail_handles_after(0);
    AddSearch(&search_b);
    stop_failing_handles();
    EXPECT_EQ((**TheGDevice).gdSearchProc, nullptr);
}

} // namespace
} // namespace lorvo_test
