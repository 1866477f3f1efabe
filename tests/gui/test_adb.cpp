/* The ADB Manager and the keyboard and mouse drivers over the real Event
 * Manager queue, the real Resource and File Managers, and the System file
 * compiled into the program. No display: the server's map is empty and the
 * tests map the native keys they press themselves. */
#include "tests/gui/input_test_support.h"

#include "toolbox/core/base.h"

#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Script.h>

#include <cstring>

namespace lorvo_test {
namespace {

// Feeds native keys and button changes to the ADB drivers and checks the posted events, the
// low-memory state, the device table and the keyboard file. AdbTest maps a few native keys before
// each test; press and release send them, and take_events or take_messages drains the queue, so a
// check sees only what came since the last drain. Tests that expect characters install the System
// layout first. KeyboardFileTest adds a reader for the resources that a save leaves on disk. The
// helper four packs a type code with its first letter highest, so "KCHR" becomes 0x4B434852.
constexpr OSType four(const char (&s)[5])
{
    return static_cast<OSType>(s[0]) << 24 | static_cast<OSType>(s[1]) << 16 | static_cast<OSType>(s[2]) << 8 |
           static_cast<OSType>(s[3]);
}

/* Native keys of these tests and the Mac keys they are mapped to. */
enum : UInt8 {
    // All offsets lie below 128, the size of the map. kUnmapped is absent from the map SetUp
    // installs, so it has no Mac key until a test gives it one.
    kA = 10, kE = 11, kX = 12, kSpace = 13, kU = 14, kN = 15, kShift = 20, kOption = 21, kCaps = 30,
    kReturn = 40, kUnmapped = 50,
};

class AdbTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // Caps lock is entered as 0xB9, which is Mac key 0x39 with bit 7 set. The caps lock test
        // relies on this entry, and the saved KMAP must hold the same byte.
        const std::pair<UInt8, UInt8> map[] = {{kA, 0x00}, {kE, 0x0E}, {kX, 0x07}, {kSpace, 0x31},
                                               {kU, 0x20}, {kN, 0x2D}, {kShift, 0x38}, {kOption, 0x3A},
                                               {kCaps, 0x39 | 0x80}, {kReturn, 0x24}};
        for (auto [native, mac] : map)
            lg_adb_remap_keyboard(native, mac);
    }
    /* The System file's U.S. layout as shipped, installed as the Script
     * Manager does. */
    void use_system_layout()
    {
        Handle kchr = GetResource(four("KCHR"), 0);
        ASSERT_NE(kchr, nullptr);
        lg_adb_set_kchr(reinterpret_cast<void **>(kchr));
    }
    // The low word is the native key and the second argument is 0 for down, 1 for up. The high
    // word is 0x0061 for every key, so a wrong use of it would show as an 'a' where another
    // character is expected.
    static void press(UInt8 key) { lg_adb_key(0x00610000u | key, 0); }
    static void release(UInt8 key) { lg_adb_key(0x00610000u | key, 1); }
    static void type(UInt8 key)
    {
        press(key);
        release(key);
    }
    // Reads the low-memory key map directly, lowest bit first: option, 0x3A (58), is byte 7, bit
    // 2.
    static bool mac_key_down(UInt8 mac) { return (KeyMapLM[mac >> 3] >> (mac & 7)) & 1; }
};

/* ---- The device table ---------------------------------------------------- */

TEST_F(AdbTest, TheTableHoldsTheKeyboardAndTheMouseThroughTheTraps)
{
    // The routines are fetched from the trap table and called through it, so the test also proves
    // that each slot holds the right routine.
    auto count = reinterpret_cast<SInt16 (*)()>(slot_of(0xA077));
    auto indexed = reinterpret_cast<ADBAddress (*)(ADBDataBlock *, SInt16)>(slot_of(0xA078));
    auto info = reinterpret_cast<OSErr (*)(ADBDataBlock *, ADBAddress)>(slot_of(0xA079));
    auto set = reinterpret_cast<OSErr (*)(const ADBSetInfoBlock *, ADBAddress)>(slot_of(0xA07A));
    EXPECT_EQ(count(), 2);
    ADBDataBlock b{};
    // Indexes count from 1 and the result is the device's address: entry 1 is the keyboard at
    // address 2, entry 2 the mouse at address 3.
    EXPECT_EQ(indexed(&b, 1), 2);
    EXPECT_EQ(b.devType, 2);
    EXPECT_EQ(b.origADBAddr, 2);
    EXPECT_EQ(b.dbServiceRtPtr, &lg_adb_kbddriver);
    EXPECT_NE(b.dbDataAreaAddr, nullptr);
    EXPECT_EQ(indexed(&b, 2), 3);
    EXPECT_EQ(b.devType, 1);
    EXPECT_EQ(b.dbDataAreaAddr, nullptr);
    EXPECT_EQ(indexed(&b, 3), 0) << "an empty entry";
    // Valid indexes run from 1 to 16. An empty entry within them answers 0, and an index outside
    // them answers -1.
    for (SInt16 bad : {0, 17, -1})
        EXPECT_EQ(indexed(&b, bad), -1) << bad;
    EXPECT_EQ(info(&b, 3), 3);
    EXPECT_EQ(b.devType, 1);
    EXPECT_LT(info(&b, 5), 0);
    EXPECT_LT(info(&b, 0), 0) << "address 0 marks the empty entries";
    EXPECT_EQ(KbdLast, 2);
    EXPECT_EQ(KbdType, 2);

    static int calls;
    calls = 0;
    // Only a lambda without captures converts to the plain routine pointer the block holds, so its
    // counter has to be static.
    ADBSetInfoBlock replace{[](Ptr, ADBCompletionUPP, Ptr, SInt32) { ++calls; }, reinterpret_cast<Ptr>(&calls)};
    EXPECT_EQ(set(&replace, 3), noErr);
    EXPECT_LT(set(&replace, 9), 0);
    ASSERT_EQ(info(&b, 3), 3);
    EXPECT_EQ(b.dbServiceRtPtr, replace.siService);
    EXPECT_EQ(b.dbDataAreaAddr, reinterpret_cast<Ptr>(&calls));
    reinterpret_cast<void (*)()>(slot_of(0xA07B))(); /* ADBReInit changes nothing */
    EXPECT_EQ(count(), 2);
}

TEST_F(AdbTest, TalkRegister3AnswersTheDeviceTypeAndRefusesAShortBuffer)
{
    struct Case {
        SInt16 command;
        UInt8 length;
        OSErr result;
        UInt8 b1, b2;
    };
    // The command byte holds the address in its high four bits, then two bits of command and two
    // of register: 0x2F is address 2, Talk (binary 11), register 3 (binary 11).
    const Case cases[] = {
        {0x2F, 2, noErr, 0x6F, 2},     /* keyboard */
        {0x3F, 3, noErr, 0x6F, 1},     /* mouse */
        {0x2F, 1, paramErr, 0xAA, 0xAA}, /* a 1-byte buffer */
        {0x2F, 0, paramErr, 0xAA, 0xAA},
    };
    for (const Case &c : cases) {
        // The first byte is the buffer's length and the register's bytes follow it. The 0xAA fill
        // shows which bytes were written: a refused call must leave all three, and a length of 3
        // must still get only two.
        UInt8 buffer[4] = {c.length, 0xAA, 0xAA, 0xAA};
        ADBOpBlock block{reinterpret_cast<Ptr>(buffer), nullptr, nullptr};
        EXPECT_EQ(lg_adb_adboptrap(&block, c.command), c.result) << c.command;
        EXPECT_EQ(buffer[1], c.b1);
        EXPECT_EQ(buffer[2], c.b2);
        EXPECT_EQ(buffer[3], 0xAA) << "nothing past the register";
    }
    UInt8 buffer[3] = {2, 0, 0};
    ADBOpBlock block{reinterpret_cast<Ptr>(buffer), nullptr, nullptr};
    EXPECT_LT(lg_adb_adboptrap(&block, 0x5F), 0) << "no device at address 5";
}

TEST_F(AdbTest, ADBOpCallsTheCompletionRoutineWithItsBlock)
{
    struct Seen {
        Ptr buffer, routine, data;
        SInt32 command;
        int calls;
    };
    // Static because the completion routine is a lambda without captures and has no other way to
    // reach it.
    static Seen seen;
    seen = {};
    ADBCompletionUPP done = [](Ptr buffer, Ptr routine, Ptr data, SInt32 command) {
        // The braces build a whole new Seen before it is assigned, so seen.calls is still the old
        // count when 1 is added to it.
        seen = {buffer, routine, data, command, seen.calls + 1};
    };
    UInt8 buffer[3] = {2, 0, 0};
    int data = 0;
    ADBOpBlock block{reinterpret_cast<Ptr>(buffer), done, reinterpret_cast<Ptr>(&data)};
    auto op = reinterpret_cast<OSErr (*)(ADBOpBlock *, SInt16)>(slot_of(0xA07C));
    ASSERT_EQ(op(&block, 0x3F), noErr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.buffer, reinterpret_cast<Ptr>(buffer));
    EXPECT_EQ(seen.routine, reinterpret_cast<Ptr>(done));
    EXPECT_EQ(seen.data, reinterpret_cast<Ptr>(&data));
    EXPECT_EQ(seen.command, 0x3F);
}

/* ---- The keyboard driver --------------------------------------------------- */

TEST_F(AdbTest, AKeyPostsItsCharacterWithTheKeyboardAddressAndMacKey)
{
    use_system_layout();
    const UInt32 before = Ticks;
    press(kA);
    const UInt32 after = Ticks;
    EXPECT_TRUE(mac_key_down(0x00));
    // The event message is cut in two: 0x00020061 has keyboard address 2 in its high word, then
    // Mac key 0x00 and the character 0x61. KeyLast keeps the low word and HiKeyLast the high one.
    EXPECT_EQ(KeyLast, 0x0061);
    EXPECT_EQ(HiKeyLast, 0x0002);
    /* The tick may turn while the key travels through the server. */
    EXPECT_GE(KeyTime, before) << "the tick of the posting";
    EXPECT_LE(KeyTime, after) << "the tick of the posting";
    EXPECT_EQ(KeyRepTime, KeyTime);
    release(kA);
    EXPECT_FALSE(mac_key_down(0x00));
    const std::vector<QueuedEvent> events = take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, keyDown);
    EXPECT_EQ(events[0].message, 0x00020061u);
    EXPECT_EQ(events[1].what, keyUp);
    EXPECT_EQ(events[1].message, 0x00020061u);

    press(kShift);
    type(kA);
    release(kShift);
    EXPECT_EQ(take_messages(keyDown), std::vector<std::uintptr_t>{0x00020041u}) << "shift posts nothing itself";
    type(kReturn);
    // Address 2, Mac key 0x24 and the carriage return, 0x0D.
    EXPECT_EQ(take_messages(keyDown), std::vector<std::uintptr_t>{0x0002240Du});
}

TEST_F(AdbTest, CapsLockGoesDownOnOnePressAndUpOnTheNext)
{
    use_system_layout();
    press(kCaps);
    release(kCaps);
    EXPECT_TRUE(mac_key_down(0x39)) << "the release is ignored";
    type(kA);
    // While the lock is on, the layout gives 'A' (0x41). After the second press the same key gives
    // 'a' (0x61) again.
    EXPECT_EQ(take_messages(keyDown), std::vector<std::uintptr_t>{0x00020041u});
    press(kCaps);
    EXPECT_FALSE(mac_key_down(0x39)) << "the second press lets it up";
    release(kCaps);
    type(kA);
    EXPECT_EQ(take_messages(keyDown), std::vector<std::uintptr_t>{0x00020061u});
}

TEST_F(AdbTest, AKeyWithoutAMacKeyOrBeyondTheMapPostsNothing)
{
    use_system_layout();
    // The whole map, 16 bytes for 128 keys, is compared, so a change to any key's bit is caught
    // and not just one to the key that was expected.
    UInt8 before[16];
    std::memcpy(before, KeyMapLM, sizeof before);
    type(kUnmapped);
    EXPECT_EQ(std::memcmp(before, KeyMapLM, sizeof before), 0) << "key 0x7F is not toggled";
    /* Offsets of 128 and more: their low byte would read as a release. */
    lg_adb_remap_keyboard(kA, 0x00);
    // These are offsets 138 and 266. Cut down to seven bits both would become 10, which is kA, so
    // a driver that masked the offset instead of checking its range would post an 'a'.
    lg_adb_key(0x00610000u | 0x80 | kA, 0);
    lg_adb_key(0x00610000u | 0x100 | kA, 0);
    EXPECT_EQ(std::memcmp(before, KeyMapLM, sizeof before), 0);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(AdbTest, NativeKeyMessagesCarryTheNativeKeyAndFlushQueuedKeys)
{
    use_system_layout();
    // Leaves a key-down in the queue for the change of mode to flush.
    press(kA);
    lg_darudivo_native_key_messages(1);
    EXPECT_TRUE(take_events().empty()) << "the change flushes queued key events";
    // A marker value: it survives only if the native path leaves KeyLast alone.
    KeyLast = 0x4242;
    // Makes 0xFF0D0028, the X keysym of Return above native key 40. In this mode the message must
    // reach the queue unchanged, with no Mac key or character in it.
    const std::uintptr_t native = std::uintptr_t{0xFF0D} << 16 | kReturn;
    lg_adb_key(native, 0);
    lg_adb_key(native, 1);
    const std::vector<QueuedEvent> events = take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, keyDown);
    EXPECT_EQ(events[0].message, native);
    EXPECT_EQ(events[1].what, keyUp);
    EXPECT_EQ(KeyLast, 0x4242) << "untouched";
    lg_darudivo_native_key_messages(0);
    type(kA);
    EXPECT_EQ(take_messages(keyDown), std::vector<std::uintptr_t>{0x00020061u});
}

TEST_F(AdbTest, DeadKeysComposeThroughTheSystemLayout)
{
    use_system_layout();
    struct Step {
        bool option, shift;
        UInt8 key;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<std::uintptr_t> messages;
    };
    // A dead key by itself posts nothing, so each list holds only what the later keys produce. For
    // "option-e e" that is address 2, Mac key 0x0E and 0x8E, the e with an acute accent in Mac
    // Roman.
    const Case cases[] = {
        {"option-e e", {{true, false, kE}, {false, false, kE}}, {0x00020E8Eu}},
        {"option-e E", {{true, false, kE}, {false, true, kE}}, {0x00020E83u}},
        {"option-u a", {{true, false, kU}, {false, false, kA}}, {0x0002008Au}},
        {"option-u A", {{true, false, kU}, {false, true, kA}}, {0x00020080u}},
        {"option-n n", {{true, false, kN}, {false, false, kN}}, {0x00022D96u}},
        {"option-e space", {{true, false, kE}, {false, false, kSpace}}, {0x000231ABu}},
        /* No completion: the accent, then the key's own character, as two
         * events with the second key's Mac key. */
        {"option-e x", {{true, false, kE}, {false, false, kX}}, {0x000207ABu, 0x00020778u}},
        /* A dead key after a dead key: the first accent, the second waits. */
        {"option-e option-u u", {{true, false, kE}, {true, false, kU}, {false, false, kU}},
         {0x000220ABu, 0x0002209Fu}},
    };
    for (const Case &c : cases) {
        // A modifier goes down before its key and comes up after it, so the option of a dead key
        // is no longer held when the next key completes the accent.
        for (const Step &s : c.steps) {
            if (s.option)
                press(kOption);
            if (s.shift)
                press(kShift);
            type(s.key);
            if (s.shift)
                release(kShift);
            if (s.option)
                release(kOption);
        }
        // Each case ends with a key that completes or cancels the pending accent, so no dead key
        // is carried into the next case.
        EXPECT_EQ(take_messages(keyDown), c.messages) << c.what;
    }
}

TEST_F(AdbTest, EveryEventPassesThroughThePostEventSlot)
{
    use_system_layout();
    // Static so that the recorder, which must convert to a plain function pointer, can reach it.
    // It is cleared because a static outlives a single run of the test.
    static std::vector<std::pair<SInt16, std::uintptr_t>> seen;
    seen.clear();
    auto recorder = [](SInt16 what, std::uintptr_t message, EvQElPtr *) -> OSErr {
        seen.emplace_back(what, message);
        return noErr;
    };
    // The unary plus turns the lambda into a function pointer for the slot. The recorder takes the
    // place of the posting, so these events are found in seen and not in the queue.
    slot_of(0xA02F) = as_proc(+recorder);
    type(kA);
    lg_adb_mousedriver(0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(SInt16{keyDown}, std::uintptr_t{0x00020061}));
    EXPECT_EQ(seen[1].first, keyUp);
    EXPECT_EQ(seen[2].first, mouseDown);

    /* A slot that resolves to nil: the state changes, nothing is posted. */
    slot_of(0xA02F) = nullptr;
    press(kA);
    EXPECT_TRUE(mac_key_down(0x00));
    lg_adb_mousedriver(1);
    EXPECT_EQ(MBState, 0x80);
    // Still the three from before: neither the key nor the button reached the recorder after the
    // slot was emptied.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AdbTest, ALayoutIndexPastItsTablesPostsNothing)
{
    /* Modifier index 0 points at table 9 of a layout of one table. */
    std::vector<UInt8> bad(2 + 256 + 2 + 128 + 2, 0);
    // The layout has a 2-byte version, 256 modifier bytes, a 2-byte table count at offset 258 and
    // its one table of 128 characters from offset 260. Table 9 would begin at 260 + 9 * 128 =
    // 1412, far past the 390 bytes of the handle, so the driver has to check the index against the
    // count.
    bad[2] = 9;
    bad[259] = 1;
    // The character of Mac key 0 in the one real table: an 'a' in the queue would mean the bad
    // index was replaced by table 0.
    bad[260] = 'a';
    Handle h = NewHandle(static_cast<Size>(bad.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, bad.data(), bad.size());
    lg_adb_set_kchr(reinterpret_cast<void **>(h));
    type(kA);
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(mac_key_down(0x00) == false);
}

/* ---- The mouse ----------------------------------------------------------------- */

TEST_F(AdbTest, TheMouseDriverPostsOnlyChanges)
{
    // Cleared so that the lower bound checked below can be met only by a fresh write.
    MBTicks = 0;
    const UInt32 before = Ticks;
    lg_adb_mousedriver(0);
    EXPECT_EQ(MBState, 0);
    EXPECT_GE(MBTicks, before) << "the tick of the posting";
    EXPECT_LE(MBTicks, Ticks) << "the tick of the posting";
    // The same state again posts nothing: the calls 0, 0, 1, 0xFF give one mouseDown and one
    // mouseUp, and 0xFF counts as up just as 1 does.
    lg_adb_mousedriver(0);
    lg_adb_mousedriver(1);
    lg_adb_mousedriver(0xFF);
    const std::vector<QueuedEvent> events = take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, mouseDown);
    EXPECT_EQ(events[1].what, mouseUp);
    EXPECT_EQ(MBState, 0x80);
}

TEST_F(AdbTest, ASynthesizedClickIsTaggedWithItsWindowPartPointAndExtra)
{
    // An invented address: the test only compares it and does not follow it.
    WindowPtr w = reinterpret_cast<WindowPtr>(0x5000);
    // A Mac Point has its vertical coordinate first, so this is v 40 and h 30.
    const Point p{40, 30};
    lg_adb_mouse_click(w, 4, &p, 0x1234);
    std::vector<QueuedEvent> events = take_events();
    ASSERT_EQ(events.size(), 2u);
    for (const QueuedEvent &e : events) {
        EXPECT_EQ(e.window, w);
        EXPECT_EQ(e.tag, 4);
        EXPECT_EQ(e.where.v, 40);
        EXPECT_EQ(e.where.h, 30);
        EXPECT_EQ(e.extra, 0x1234u);
    }
    EXPECT_EQ(events[0].what, mouseDown);
    EXPECT_EQ(events[1].what, mouseUp);

    /* With the button already down, only the up is posted and tagged. */
    lg_adb_mousedriver(0);
    lg_adb_mouse_click(w, 6, nullptr, 0);
    events = take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, mouseDown);
    EXPECT_EQ(events[0].tag, 6) << "the tag of the missing down lands on the last queued event";
    EXPECT_EQ(events[1].what, mouseUp);
    EXPECT_EQ(events[1].tag, 6);
    EXPECT_EQ(events[1].window, w);
}

TEST_F(AdbTest, MenuBarActionsPostTheirTransitionsAndRecordTheValue)
{
    struct Case {
        bool button_down, chosen;
        std::vector<UInt16> whats;
    };
    const Case cases[] = {
        {false, true, {mouseDown, mouseUp}}, /* a choice with the button up */
        /* A choice while the title's press is still down (Motif took its
         * release): that press ends, and the choice has a press of its
         * own for the MenuSelect that answers it. */
        {true, true, {mouseUp, mouseDown, mouseUp}},
        {false, false, {mouseDown}},         /* a pull-down of no menu */
        {true, false, {mouseUp, mouseDown}},
    };
    for (const Case &c : cases) {
        // Puts the button into the state the case starts from. The drain after it removes the
        // event this may post, along with the effect of a case that ended with the button down.
        lg_adb_mousedriver(c.button_down ? 0 : 1);
        take_events();
        // Takes any choice still recorded, so that the check at the end sees only this case's
        // value.
        MenuSelect(Point{0, 0});
        // 0x00800003 is menu 128 (0x0080) in the high word and item 3 in the low one. Without a
        // choice the value is 0.
        lg_adb_menumouse(c.chosen ? 0x00800003 : 0, c.chosen);
        std::vector<UInt16> whats;
        for (const QueuedEvent &e : take_events()) {
            whats.push_back(e.what);
            EXPECT_EQ(e.tag, 1) << "menu bar";
            EXPECT_EQ(e.window, nullptr);
        }
        EXPECT_EQ(whats, c.whats) << c.button_down << c.chosen;
        /* The Menu Manager has the choice for MenuSelect, once. */
        EXPECT_EQ(MenuSelect(Point{0, 0}), c.chosen ? 0x00800003 : 0) << c.button_down << c.chosen;
        EXPECT_EQ(MenuSelect(Point{0, 0}), 0);
    }
}

/* ---- The map and its names ----------------------------------------------------------- */

TEST_F(AdbTest, ClearingAndRemappingKeysChangesWhatTheyPost)
{
    use_system_layout();
    lg_adb_remap_keyboard(kX, 0x00);
    lg_adb_clear_key(0x00); /* both keys mapped to 'a' become Mac key 0 ... */
    // The clearing took the mapping from kX too, so it needs a new one. Mac key 0x0B then gives
    // 'b' (0x62), which shows in the message as 0x0B62.
    lg_adb_remap_keyboard(kX, 0x0B);
    type(kX);
    EXPECT_EQ(take_messages(keyDown), std::vector<std::uintptr_t>{0x00020B62u});
    lg_adb_remap_keyboard(200, 0x0B); /* beyond the map: ignored */
    Str255 name;
    // The result is the key code asked for, and the name comes back as a Pascal string with its
    // length in byte 0. SetUp maps nothing to control, 0x3B, so no native key can be named.
    EXPECT_EQ(lg_adb_modifier_name(0x3B, name), 0x3B);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "?-") << "no key maps to control";
    EXPECT_STREQ(lg_adb_native_key_name(0x3B), "");
}

TEST_F(AdbTest, TheKeyboardIsNamedFromTheConfiguration)
{
    Str255 name;
    lg_adb_keyboard_name(name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Default Keyboard");
}

/* ---- The keyboard file ------------------------------------------------------------------ */

class KeyboardFileTest : public AdbTest {
protected:
    FSSpec configured() { return preference("Default Keyboard"); }
    std::vector<UInt8> resource(const FSSpec &s, const char (&type)[5], SInt16 id)
    {
        // Opening the file makes it the current one, and Get1Resource looks in that file alone. A
        // KCHR of the System file therefore cannot pass for one that was missing from the keyboard
        // file.
        const SInt16 ref = FSpOpenResFile(&s, fsRdPerm);
        EXPECT_GT(ref, 0);
        std::vector<UInt8> out;
        // The bytes are copied out before CloseResFile, which releases the resource's handle. A
        // missing resource gives an empty vector.
        if (Handle h = Get1Resource(four(type), id))
            out.assign(reinterpret_cast<UInt8 *>(*h), reinterpret_cast<UInt8 *>(*h) + GetHandleSize(h));
        CloseResFile(ref);
        return out;
    }
};

TEST_F(KeyboardFileTest, TheFileRoundTripsWithAMovedKey)
{
    lg_adb_remap_keyboard(kUnmapped, 0x0B); /* the user moves 'b' onto a key of its own */
    // With nullptr the save goes to the configured keyboard's file, the one that configured()
    // names.
    ASSERT_EQ(lg_adb_save_keyboard(nullptr), noErr);
    const FSSpec file = configured();
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&file, &info), noErr);
    EXPECT_EQ(info.fdType, four("Lkbd"));
    EXPECT_EQ(info.fdCreator, four("VIRU"));
    const std::vector<UInt8> user = resource(file, "KMAP", 0);
    ASSERT_EQ(user.size(), 128u);
    EXPECT_EQ(user[kUnmapped], 0x0B);
    EXPECT_EQ(user[kCaps], 0x39 | 0x80);
    // KMAP 0 is the user's map and KMAP 1 the server's, both with one byte for each of the 128
    // keys.
    EXPECT_EQ(resource(file, "KMAP", 1).size(), 128u);
    EXPECT_EQ(resource(file, "KCHR", 0).size(), kGuiKchrSize);
    const std::vector<UInt8> str = resource(file, "STR ", 0);
    // A "STR " resource holds a Pascal string: 0x10 is the length, 16, of "Default Keyboard".
    EXPECT_EQ(std::string(str.begin(), str.end()), std::string("\x10") + "Default Keyboard");

    // Changes the live map after the save, so the 0x0B that posts 'b' can only have come from the
    // file.
    lg_adb_remap_keyboard(kUnmapped, 0x05);
    ASSERT_EQ(lg_adb_load_keyboard(nullptr), noErr);
    // Installed after the load, so the character checked depends on the loaded map and not on the
    // KCHR in the file.
    use_system_layout();
    type(kUnmapped);
    EXPECT_EQ(take_messages(keyDown), std::vector<std::uintptr_t>{0x00020B62u}) << "the saved map is back";
}

TEST_F(KeyboardFileTest, AFailedSaveKeepsTheOldFile)
{
    lg_adb_remap_keyboard(kUnmapped, 0x0B);
    ASSERT_EQ(lg_adb_save_keyboard(nullptr), noErr);
    const FSSpec file = configured();
    const std::vector<UInt8> before = resource(file, "KMAP", 0);
    /* The new file's place is taken by a folder that cannot be removed. */
    const FSSpec blocker = preference("~Default Keyboard");
    SInt32 id = 0;
    ASSERT_EQ(FSpDirCreate(&blocker, smSystemScript, &id), noErr);
    // A folder with a file in it cannot be deleted, so the save cannot clear the place it needs.
    const FSSpec inside = preference(":~Default Keyboard:inside");
    ASSERT_EQ(FSpCreate(&inside, four("ttxt"), four("TEXT"), smSystemScript), noErr);
    // Makes the live map differ from the saved one, so a save that did overwrite the file would be
    // seen in KMAP 0.
    lg_adb_remap_keyboard(kUnmapped, 0x05);
    EXPECT_NE(lg_adb_save_keyboard(nullptr), noErr);
    EXPECT_EQ(resource(file, "KMAP", 0), before) << "the old map is kept";
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&inside, &info), noErr) << "nothing of the folder was removed";
}

TEST_F(KeyboardFileTest, AFileWithoutTheServersMapGainsItAndAShortMapIsIgnored)
{
    const FSSpec file = configured();
    FSpCreateResFile(&file, four("VIRU"), four("Lkbd"), smSystemScript);
    ASSERT_EQ(ResError(), noErr);
    SInt16 ref = FSpOpenResFile(&file, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    // Written by hand with KMAP 0 alone, so the KMAP 1 found after the load must have been added
    // by it.
    std::vector<UInt8> user(128, 0);
    user[kUnmapped] = 0x0B;
    // AddResource hands this handle to the resource file, and CloseResFile writes it out and
    // releases it, so the test must not dispose of it.
    Handle h = NewHandle(128);
    std::memcpy(*h, user.data(), 128);
    AddResource(h, four("KMAP"), 0, reinterpret_cast<ConstStr255Param>("\0"));
    CloseResFile(ref);
    ASSERT_EQ(lg_adb_load_keyboard(nullptr), noErr);
    EXPECT_EQ(resource(file, "KMAP", 1).size(), 128u) << "the server's map is added";
    Str255 name;
    lg_adb_keyboard_name(name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Default Keyboard");

    /* A map shorter than 128 bytes is no map: the server's is used. */
    ref = FSpOpenResFile(&file, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle kmap = Get1Resource(four("KMAP"), 0);
    ASSERT_NE(kmap, nullptr);
    SetHandleSize(kmap, 10);
    // Without this mark CloseResFile would not write the shortened map, and the file would keep
    // its 128 bytes.
    ChangedResource(kmap);
    CloseResFile(ref);
    // A live mapping that the load must replace: an event at the end would mean that it, or the
    // first byte values of the old file, had stayed in use.
    lg_adb_remap_keyboard(kUnmapped, 0x05);
    ASSERT_EQ(lg_adb_load_keyboard(nullptr), noErr);
    use_system_layout();
    type(kUnmapped);
    EXPECT_TRUE(take_events().empty()) << "the server's map has no such key";
}

} // namespace
} // namespace lorvo_test
