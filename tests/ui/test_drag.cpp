/* The Drag Manager: flavors added, read and sized, handlers per window
 * with window 0 as the head, TrackDrag released over no window, and files
 * dropped from the desktop made into a drag of 'hfs ' flavors. */
#include <mac/Drag.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/core/config.h"
#include "toolbox/ui/drag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

// Exercises the drag calls without a display: every window here is either null or a made-up
// address. A fixture hands each test a new drag, and the handlers write what they hear into
// file-level vectors, which the tests clear before driving the code and compare afterwards. Events
// come in two ways: straight through lg_drag_dragndrop_handler, or through TrackDrag with two trap
// slots replaced by scripted functions. Those vectors, the poll counter and the trap slots outlive
// a test, so each test resets or restores what it uses.
constexpr FlavorType kText = 0x54455854;  /* 'TEXT' */
constexpr FlavorType kPict = 0x50494354;  /* 'PICT' */
constexpr FlavorType kHfs = 0x68667320;   /* 'hfs ' */

// Resets the drag state on both sides of each test. Two tests install receiver for window 0 and do
// not remove it, so they count on that reset.
class Drag : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_init();
        lg_drag_init();
        ASSERT_EQ(NewDrag(&drag), noErr);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and drag is then still null.
        if (drag)
            DisposeDrag(drag);
        lg_drag_init();
    }
    DragReference drag = nullptr;
};

TEST_F(Drag, FlavorsAreAddedReadAndSized)
{
    const char hello[] = "hello world";
    // The length 11 leaves out the literal's terminating NUL. No call creates item 7 beforehand:
    // adding its first flavor is what brings the item into being.
    ASSERT_EQ(AddDragItemFlavor(drag, 7, kText, hello, 11, flavorSenderOnly), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 7, kPict, "pp", 2, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 9, kText, "second", 6, 0), noErr);
    // A flavor is identified by item and type together: kText is accepted on both 7 and 9, but not
    // twice on 7.
    EXPECT_EQ(AddDragItemFlavor(drag, 7, kText, "other", 5, 0), -1853) << "a duplicate flavor";
    UInt16 count = 0;
    EXPECT_EQ(CountDragItems(drag, &count), noErr);
    EXPECT_EQ(count, 2);
    ItemReference ref = 0;
    // Indexes start at 1 and follow the order of adding, so index 2 is the item with reference 9;
    // 0 and 3 fall outside the two items.
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &ref), noErr);
    EXPECT_EQ(ref, 9u);
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 3, &ref), -1851);
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 0, &ref), -1851);
    EXPECT_EQ(CountDragItemFlavors(drag, 7, &count), noErr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(CountDragItemFlavors(drag, 8, &count), -1851);
    FlavorType type = 0;
    EXPECT_EQ(GetFlavorType(drag, 7, 2, &type), noErr);
    EXPECT_EQ(type, kPict);
    EXPECT_EQ(GetFlavorType(drag, 7, 3, &type), -1852);
    FlavorFlags flags = 0;
    EXPECT_EQ(GetFlavorFlags(drag, 7, kText, &flags), noErr);
    EXPECT_EQ(flags, flavorSenderOnly);
    Size size = 0;
    EXPECT_EQ(GetFlavorDataSize(drag, 7, kText, &size), noErr);
    EXPECT_EQ(size, 11) << "the first data stayed";

    // One read: asked goes in as the buffer's capacity, and the same variable comes back as the
    // number of bytes copied.
    struct Read {
        Size asked;
        UInt32 offset;
        OSErr err;
        std::string got;
    };
    // With 11 bytes stored, offset 6 leaves 5 to copy. Offset 11 is the end and succeeds with 0
    // bytes, while 12 is an error. In the last row offset plus size would pass the largest signed
    // 32-bit value, so a bounds check made by adding them in that type would overflow.
    const Read reads[] = {
        {100, 0, noErr, "hello world"}, /* a larger buffer: only the data */
        {5, 0, noErr, "hello"},
        {100, 6, noErr, "world"},
        {100, 11, noErr, ""},
        {100, 12, paramErr, ""}, /* beyond the data */
        {4, 0x7FFFFFFF, paramErr, ""},
    };
    for (const Read &r : reads) {
        char buffer[128] = {};
        Size n = r.asked;
        EXPECT_EQ(GetFlavorData(drag, 7, kText, buffer, &n, r.offset), r.err) << r.offset;
        if (r.err == noErr) {
            EXPECT_EQ(n, static_cast<Size>(r.got.size()));
            EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), r.got);
        }
    }
    EXPECT_EQ(GetFlavorData(drag, 7, 0x58585858, nullptr, &size, 0), -1852);
    EXPECT_EQ(GetFlavorData(drag, 0, kText, nullptr, &size, 0), -1851);
    EXPECT_EQ(GetFlavorData(nullptr, 7, kText, nullptr, &size, 0), paramErr);
    // Starts nonzero so that the 0 expected below must have been written by the call.
    DragAttributes attributes = 1;
    EXPECT_EQ(GetDragAttributes(drag, &attributes), noErr);
    EXPECT_EQ(attributes, 0u);
    EXPECT_EQ(GetDragAttributes(nullptr, &attributes), -1850);
    // All arguments are null, yet the answer is the bad-drag code and not paramErr: the drag is
    // judged before the output pointers.
    EXPECT_EQ(GetDragMouse(nullptr, nullptr, nullptr), -1850);
    EXPECT_EQ(GetDragMouse(drag, nullptr, nullptr), paramErr);
    EXPECT_EQ(NewDrag(nullptr), paramErr);
    EXPECT_EQ(DisposeDrag(nullptr), paramErr);
}

struct Call {
    int message; /* 0 for a receive handler */
    void *window;
    std::intptr_t ref;
    bool operator==(const Call &) const = default;
};
std::vector<Call> calls;

OSErr tracker(DragTrackingMessage message, WindowPtr window, void *refCon, DragReference)
{
    calls.push_back({message, window, reinterpret_cast<std::intptr_t>(refCon)});
    return noErr;
}
OSErr tracker2(DragTrackingMessage message, WindowPtr window, void *refCon, DragReference)
{
    // Adding 100 shows which procedure ran: message 3 is logged as 103 here and as 3 by tracker.
    calls.push_back({100 + message, window, reinterpret_cast<std::intptr_t>(refCon)});
    return noErr;
}

struct Received {
    void *window;
    std::vector<std::pair<FlavorType, HFSFlavor>> files;
};
std::vector<Received> received;

// Records the first flavor of each item. The results of the calls are not checked, but type and f
// start zeroed, so an item that could not be read would show up as zeros in the comparison.
OSErr receiver(WindowPtr window, void *, DragReference drag)
{
    Received r{window, {}};
    UInt16 n = 0;
    CountDragItems(drag, &n);
    for (UInt16 i = 1; i <= n; ++i) {
        ItemReference ref = 0;
        GetDragItemReferenceNumber(drag, i, &ref);
        FlavorType type = 0;
        GetFlavorType(drag, ref, 1, &type);
        HFSFlavor f{};
        // Set anew for each item, because GetFlavorData overwrites it with the count it copied.
        Size size = sizeof f;
        GetFlavorData(drag, ref, type, &f, &size, 0);
        r.files.push_back({type, f});
    }
    received.push_back(r);
    return noErr;
}

TEST_F(Drag, HandlersRunPerWindowThenWindowZero)
{
    // Not a real window: the address only serves as a key for matching handlers.
    auto *w1 = reinterpret_cast<WindowPtr>(0x1000);
    calls.clear();
    EXPECT_EQ(InstallTrackingHandler(tracker, w1, reinterpret_cast<void *>(1)), noErr);
    EXPECT_EQ(InstallTrackingHandler(tracker, w1, nullptr), -1855) << "the same procedure twice";
    EXPECT_EQ(InstallTrackingHandler(tracker2, nullptr, reinterpret_cast<void *>(2)), noErr);
    EXPECT_EQ(InstallTrackingHandler(nullptr, w1, nullptr), paramErr);
    lg_drag_dragndrop_handler(0, w1, nullptr, 0);
    lg_drag_dragndrop_handler(1, w1, nullptr, 0);
    lg_drag_dragndrop_handler(2, w1, nullptr, 0);
    // Five messages, each heard by two handlers, make ten entries. The handler installed for
    // window 0 comes second and is given w1, the window concerned, not null.
    const std::vector<Call> expected = {{1, w1, 1}, {101, w1, 2}, {2, w1, 1}, {102, w1, 2}, {3, w1, 1},
                                        {103, w1, 2}, {4, w1, 1}, {104, w1, 2}, {5, w1, 1}, {105, w1, 2}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(RemoveTrackingHandler(tracker2, w1), -1855) << "not installed for that window";
    EXPECT_EQ(RemoveTrackingHandler(tracker, w1), noErr);
    EXPECT_EQ(RemoveTrackingHandler(tracker, w1), -1855);
    EXPECT_EQ(RemoveTrackingHandler(tracker2, nullptr), noErr);
    EXPECT_EQ(RemoveTrackingHandler(tracker2, nullptr), -1855) << "the head stays, empty";
}

/* TrackDrag over a scripted mouse: the button is released over no
 * window. */
int mouse_polls = 0;
Boolean scripted_wait_mouse_up()
{
    // Reports the button as down on polls 1 and 2 and up on poll 3, so one full track leaves the
    // counter at 3.
    return ++mouse_polls < 3;
}
WindowPartCode no_window(Point, WindowPtr *window)
{
    *window = nullptr;
    return 0;
}

TEST_F(Drag, ReleasedOverTheDesktopItIsCancelled)
{
    received.clear();
    ASSERT_EQ(InstallReceiveHandler(receiver, nullptr, nullptr), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kText, "t", 1, 0), noErr);
    const Rect bounds{10, 10, 30, 60};
    EXPECT_EQ(SetDragItemBounds(drag, 1, &bounds), noErr);
    EXPECT_EQ(SetDragItemBounds(drag, 2, &bounds), -1851);
    // The slots are shared by the whole process, so the old procedures are kept and put back at
    // the end. The checks in between are EXPECT, not ASSERT, because an early return would skip
    // the restoring.
    const UniversalProcPtr wait = NGetTrapAddress(0xA977, kToolboxTrapType);
    const UniversalProcPtr find = NGetTrapAddress(0xA92C, kToolboxTrapType);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&scripted_wait_mouse_up), 0xA977, kToolboxTrapType);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&no_window), 0xA92C, kToolboxTrapType);
    mouse_polls = 0;
    EventRecord down{};
    down.what = mouseDown;
    down.where = Point{20, 20};
    EXPECT_EQ(TrackDrag(drag, &down, nullptr), -128);
    EXPECT_EQ(mouse_polls, 3);
    EventRecord up = down;
    up.modifiers = btnState;
    EXPECT_EQ(TrackDrag(drag, &up, nullptr), -128) << "a modifier cancels at once";
    // Still 3 from the first track: the second one returned without polling the mouse.
    EXPECT_EQ(mouse_polls, 3);
    EXPECT_EQ(TrackDrag(drag, nullptr, nullptr), paramErr);
    NSetTrapAddress(wait, 0xA977, kToolboxTrapType);
    NSetTrapAddress(find, 0xA92C, kToolboxTrapType);
    EXPECT_TRUE(received.empty());
}

TEST_F(Drag, DroppedFilesArriveAsHfsFlavorsWithTheirTypes)
{
    /* Two files made by the File Manager on the volume (their Finder
     * information in side files) and a path that is none. */
    const char *volume_path = nullptr;
    lg_base_get_values(kLgCatVolumes, kLgVolPath, &volume_path, 0);
    ASSERT_NE(volume_path, nullptr);
    const std::string volume = volume_path;
    SInt16 vref = 0;
    SInt32 dir = 0;
    ASSERT_EQ(HGetVol(nullptr, &vref, &dir), noErr);
    struct Made {
        const char *name;
        OSType type, creator;
    };
    // Pascal strings, length byte first. The literals are split because a hex escape takes in
    // every hex digit that follows: unsplit, "\x07d" would be read as the single byte 0x7D.
    const Made made[] = {{"\x07" "dropped", 0x54455854, 0x74747874}, {"\x05" "model", 0x4C4F5256, 0x575A4B53}};
    std::vector<std::string> paths;
    for (const Made &m : made) {
        const auto *name = reinterpret_cast<const unsigned char *>(m.name);
        // Nothing deletes these files afterwards, so one from an earlier run may be there and
        // would make HCreate fail. When there is none, the error is ignored.
        HDelete(vref, dir, name);
        // HCreate takes the creator before the type, the reverse of the order in Made.
        ASSERT_EQ(HCreate(vref, dir, name, m.creator, m.type), noErr);
        paths.push_back(volume + "/" + std::string(m.name + 1, static_cast<std::size_t>(m.name[0])));
    }
    // The bad path goes between the two good ones, so the drop must skip it and still deliver the
    // second file, in order.
    paths.insert(paths.begin() + 1, volume + "/no/such/file");
    // Filled only once paths is final: the pointers belong to its strings, and a later insert
    // could move them.
    std::vector<const char *> argv;
    for (const std::string &p : paths)
        argv.push_back(p.c_str());
    received.clear();
    ASSERT_EQ(InstallReceiveHandler(receiver, nullptr, nullptr), noErr);
    lg_drag_dragndrop_handler(3, nullptr, argv.data(), static_cast<SInt32>(argv.size()));
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0].files.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(received[0].files[i].first, kHfs);
        const HFSFlavor &f = received[0].files[i].second;
        EXPECT_EQ(f.fileType, made[i].type);
        EXPECT_EQ(f.fileCreator, made[i].creator);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.fileSpec.name + 1), f.fileSpec.name[0]),
                  std::string(made[i].name + 1));
    }
    EXPECT_EQ(sizeof(HFSFlavor), 84u);
    /* Nothing readable: no receive handler runs. */
    const char *none[] = {"/no/such/path"};
    lg_drag_dragndrop_handler(3, nullptr, none, 1);
    // The vector was not cleared after the first drop, so a count still at 1 means no handler ran.
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
