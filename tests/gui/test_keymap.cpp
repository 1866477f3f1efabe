/* The X keyboard map and the tablet against the private X server: the map
 * and the 'KCHR' built from the server's own mappings as Xlib reports them,
 * key names, and the tablet that Xvfb does not have. */
#include "tests/gui/input_test_support.h"

#include <mac/Memory.h>
#include <mac/Script.h>

#include "tests/gui/xlib_beside_mac.h"
#include "toolbox/gui/charset.h"

#include <algorithm>

#include <cstring>
#include <map>
#include <set>

namespace lorvo_test {
namespace {

// Checks the keyboard map, the 'KCHR' and the typed characters against what Xlib reports for the
// same server, through a connection of the fixture's own. map_ is indexed by keycode minus
// lowest_, not by keycode, and the tests read just its first 128 entries, so a loop over keycodes
// has to test that offset before it indexes. The fixture does not free map_ or kchr_, which
// gui_default_kmap hands out.
class KeymapTest : public InputTest {
protected:
    void SetUp() override
    {
        // display() hands dpy_ to the base class, so the connection is opened before the base
        // set-up runs; asked earlier, it would return null. If the open fails, the assertion below
        // stops the set-up before Xlib is given a null display, and gtest skips the test body.
        const std::string name = display_name("X11");
        dpy_ = name.empty() ? nullptr : XOpenDisplay(name.c_str());
        InputTest::SetUp();
        ASSERT_NE(dpy_, nullptr);
        XDisplayKeycodes(dpy_, &lowest_, &highest_);
        gui_default_kmap(&map_, nullptr, &kchr_, nullptr);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base class finishes while display() still returns an open
        // connection. gtest runs this even after a failed SetUp, hence the check for null.
        InputTest::TearDown();
        if (dpy_)
            XCloseDisplay(dpy_);
    }
    struct _XDisplay *display() override { return dpy_; }

    /* The keysyms of a keycode, as XGetKeyboardMapping reports them. */
    std::vector<KeySym> keysyms(int keycode)
    {
        int per = 0;
        // Xlib allocates the list and the caller frees it, so the keysyms are copied out first.
        // per is the server's column count for a keycode; unused columns hold NoSymbol, so a key
        // without keysyms usually gives a list of NoSymbol and not an empty one.
        KeySym *syms = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(keycode), 1, &per);
        std::vector<KeySym> out(syms, syms + per);
        XFree(syms);
        return out;
    }
    // For keysyms that the server has: XKeysymToKeycode gives 0 for a missing one, and the offset
    // would then be negative and no index into map_.
    int offset_of(KeySym ks) { return XKeysymToKeycode(dpy_, ks) - lowest_; }
    /* The native key value of a keycode: column 0's keysym and the offset. */
    std::uintptr_t native(int keycode)
    {
        const std::vector<KeySym> k = keysyms(keycode);
        // The keysym goes above bit 16 and the offset below. With a lowest keycode of 8, XK_a
        // (0x61) on keycode 38 gives 0x61 << 16 | 30, which is 0x0061001E.
        return static_cast<std::uintptr_t>(k.empty() ? 0 : k[0]) << 16 | static_cast<unsigned>(keycode - lowest_);
    }
    // The character tables start at byte 260, after the version word, 256 bytes of table numbers
    // by modifier state and the word that counts the tables. Table 1 at Mac key 0x0C is byte 260 +
    // 128 + 12 = 400.
    UInt8 table(int t, int mac) const { return kchr_[260 + t * 128 + mac]; }
    std::set<int> modifier_keycodes()
    {
        std::set<int> out;
        XModifierKeymap *m = XGetModifierMapping(dpy_);
        // The first three rows of an X modifier map are Shift, Lock and Control; Mod1 to Mod5
        // follow and are left out. A row has max_keypermod slots, and a keycode of 0 marks an
        // unused one.
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < m->max_keypermod; ++i)
                if (KeyCode kc = m->modifiermap[row * m->max_keypermod + i])
                    out.insert(kc);
        XFreeModifiermap(m);
        return out;
    }

    Display *dpy_ = nullptr;
    int lowest_ = 0, highest_ = 0;
    std::uint8_t *map_ = nullptr;
    std::uint8_t *kchr_ = nullptr;
};

/* Keysyms of the standard keyboard and their Mac keys. */
const std::map<KeySym, int> kKnown = {
    {XK_a, 0x00}, {XK_s, 0x01}, {XK_z, 0x06}, {XK_q, 0x0C}, {XK_e, 0x0E}, {XK_1, 0x12}, {XK_5, 0x17},
    {XK_equal, 0x18}, {XK_minus, 0x1B}, {XK_bracketright, 0x1E}, {XK_Return, 0x24}, {XK_apostrophe, 0x27},
    {XK_backslash, 0x2A}, {XK_slash, 0x2C}, {XK_Tab, 0x30}, {XK_space, 0x31}, {XK_grave, 0x32},
    {XK_BackSpace, 0x33}, {XK_Escape, 0x35}, {XK_Alt_L, 0x3A}, {XK_F1, 0x7A}, {XK_F2, 0x78}, {XK_F5, 0x60},
    {XK_F12, 0x6F}, {XK_Home, 0x73}, {XK_Prior, 0x74}, {XK_Delete, 0x75}, {XK_End, 0x77}, {XK_Next, 0x79},
    {XK_Left, 0x7B}, {XK_Right, 0x7C}, {XK_Down, 0x7D}, {XK_Up, 0x7E}, {XK_Insert, 0x72},
};

TEST_F(KeymapTest, ModifierRowsGiveShiftLockAndControl)
{
    XModifierKeymap *m = XGetModifierMapping(dpy_);
    // In the order of the X rows: Shift, Lock, Control. Both shift keys stand in row 0, so left
    // and right are expected to give the same 0x38.
    const int mac[3] = {0x38, 0x39, 0x3B};
    int seen = 0;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < m->max_keypermod; ++i)
            if (KeyCode kc = m->modifiermap[row * m->max_keypermod + i]; kc && kc - lowest_ < 128) {
                EXPECT_EQ(map_[kc - lowest_], mac[row]) << "keycode " << int(kc);
                ++seen;
            }
    XFreeModifiermap(m);
    // Keeps the loop from passing without having compared anything.
    EXPECT_GE(seen, 3);
    const int caps = XKeysymToKeycode(dpy_, XK_Caps_Lock);
    ASSERT_NE(caps, 0);
    // The same form as native() builds: were Caps Lock keycode 66 and the lowest 8, the value
    // would be 0xFFE5 << 16 | 58, or 0xFFE5003A.
    EXPECT_EQ(gui_kmap_caps_lock_key(), std::uintptr_t{XK_Caps_Lock} << 16 | static_cast<unsigned>(caps - lowest_));
    EXPECT_EQ(gui_kmap_lowest_keycode(), static_cast<unsigned>(lowest_));
}

TEST_F(KeymapTest, KeypadKeysGetTheKeypadsMacKeys)
{
    const std::pair<KeySym, int> keypad[] = {
        {XK_KP_0, 0x52}, {XK_KP_1, 0x53}, {XK_KP_2, 0x54}, {XK_KP_3, 0x55}, {XK_KP_4, 0x56},
        {XK_KP_5, 0x57}, {XK_KP_6, 0x58}, {XK_KP_7, 0x59}, {XK_KP_8, 0x5B}, {XK_KP_9, 0x5C},
        {XK_KP_Decimal, 0x41}, {XK_KP_Add, 0x45}, {XK_KP_Subtract, 0x4E}, {XK_KP_Multiply, 0x43},
        {XK_KP_Divide, 0x4B}, {XK_KP_Enter, 0x4C}, {XK_KP_Equal, 0x51},
    };
    int present = 0;
    for (auto [ks, mac] : keypad) {
        const int kc = XKeysymToKeycode(dpy_, ks);
        // A server may lack a keypad keysym. The table has 17, and the count below lets one be
        // absent. The Mac codes are listed singly because they are not consecutive: 7 is 0x59 but
        // 8 is 0x5B.
        if (kc == 0 || kc - lowest_ >= 128)
            continue;
        ++present;
        EXPECT_EQ(map_[kc - lowest_], mac) << XKeysymToString(ks);
    }
    EXPECT_GE(present, 16) << "the keypad of the server";
    EXPECT_EQ(map_[offset_of(XK_KP_0)], 0x52);
    EXPECT_EQ(map_[offset_of(XK_Return)], 0x24);
}

TEST_F(KeymapTest, EveryKeycodeIsMappedByTheKeysymsXlibReports)
{
    const std::set<int> modifiers = modifier_keycodes();
    int checked = 0;
    for (int kc = lowest_; kc <= highest_ && kc - lowest_ < 128; ++kc) {
        const int offset = kc - lowest_;
        const std::vector<KeySym> syms = keysyms(kc);
        const bool none = std::all_of(syms.begin(), syms.end(), [](KeySym k) { return k == NoSymbol; });
        if (none) {
            EXPECT_EQ(map_[offset], kGuiKmapNone) << "keycode " << kc << " has no keysym";
            continue;
        }
        // These keys have tests of their own: the modifiers are checked by their row, the keypad
        // by its digits, which stand in the second column beside keysyms such as KP_Insert.
        if (modifiers.count(kc) || (syms.size() > 1 && syms[1] >= XK_KP_Space && syms[1] <= XK_KP_9))
            continue;
        // The first of the two columns with a known keysym decides, and the break counts a keycode
        // once even if both are known.
        for (std::size_t column = 0; column < std::min<std::size_t>(2, syms.size()); ++column) {
            auto it = kKnown.find(syms[column]);
            if (it == kKnown.end())
                continue;
            EXPECT_EQ(map_[offset], it->second) << "keycode " << kc << " " << XKeysymToString(syms[column]);
            ++checked;
            break;
        }
    }
    // kKnown holds 34 keysyms, so at least 32 keycodes must have matched; without this a server
    // with an odd keyboard would pass unchecked.
    EXPECT_GE(checked, static_cast<int>(kKnown.size()) - 2);
    /* Keys of no standard Mac key stay unmapped without enableExtraKeys. */
    const int menu = XKeysymToKeycode(dpy_, XK_Super_R);
    if (menu && menu - lowest_ < 128) {
        EXPECT_EQ(map_[menu - lowest_], kGuiKmapNone);
    }
}

TEST_F(KeymapTest, TheLayoutGivesTheCharactersOfTheServer)
{
    const std::pair<int, std::pair<int, int>> keys[] = {
        {0x00, {'a', 'A'}}, {0x12, {'1', '!'}}, {0x18, {'=', '+'}}, {0x2A, {'\\', '|'}}, {0x32, {'`', '~'}},
        {0x24, {0x0D, 0x0D}}, {0x30, {0x09, 0x09}},
    };
    for (auto [mac, chars] : keys) {
        EXPECT_EQ(table(0, mac), chars.first) << mac;
        EXPECT_EQ(table(1, mac), chars.second) << mac;
    }
    // The words of a 'KCHR' are big-endian, so they are put together from bytes. The dead key
    // count follows the eight tables, at byte 260 + 8 * 128 = 1284.
    EXPECT_EQ(kchr_[0] << 8 | kchr_[1], 2) << "version";
    EXPECT_EQ(kchr_[258] << 8 | kchr_[259], 8) << "tables";
    EXPECT_EQ(kchr_[260 + 8 * 128] << 8 | kchr_[261 + 8 * 128], 5) << "dead keys";
    EXPECT_EQ(table(3, 0x0E), 0) << "option-e is a dead key";
}

TEST_F(KeymapTest, KeysTypedThroughTheServersMapPostTheirCharacters)
{
    const int a = XKeysymToKeycode(dpy_, XK_a), e = XKeysymToKeycode(dpy_, XK_e), x = XKeysymToKeycode(dpy_, XK_x);
    const int shift = XKeysymToKeycode(dpy_, XK_Shift_L);
    int option = 0;
    // Looks the key up in the map itself, so the test holds whichever keysym carries the Mac
    // option key.
    for (int kc = lowest_; kc - lowest_ < 128 && kc <= highest_; ++kc)
        if (map_[kc - lowest_] == 0x3A) {
            option = kc;
            break;
        }
    ASSERT_NE(option, 0) << "a key of the server is the Mac option key";
    auto type = [&](int kc) {
        // 0 presses the key and 1 releases it; a modifier is held by leaving out the 1 until the
        // other key is typed.
        lg_adb_key(native(kc), 0);
        lg_adb_key(native(kc), 1);
    };
    type(a);
    lg_adb_key(native(shift), 0);
    type(a);
    lg_adb_key(native(shift), 1);
    lg_adb_key(native(XKeysymToKeycode(dpy_, XK_Return)), 0);
    lg_adb_key(native(XKeysymToKeycode(dpy_, XK_KP_0)), 0);
    // The low byte of a message is the character and the next one the Mac key: 0x0002240D is key
    // 0x24 with a carriage return, 0x00025230 key 0x52 with '0'.
    EXPECT_EQ(take_messages(keyDown), (std::vector<std::uintptr_t>{0x00020061u, 0x00020041u, 0x0002240Du, 0x00025230u}));
    lg_adb_key(native(option), 0);
    type(e);
    lg_adb_key(native(option), 1);
    type(e);
    lg_adb_key(native(option), 0);
    type(e);
    lg_adb_key(native(option), 1);
    type(x);
    // Four presses of letters give three messages. Option-e posts nothing by itself; the e after
    // it composes to 0x8E. An x does not compose, so the waiting accent 0xAB comes out first and
    // then 'x', both with the x key's code 0x07.
    EXPECT_EQ(take_messages(keyDown), (std::vector<std::uintptr_t>{0x00020E8Eu, 0x000207ABu, 0x00020778u}));
}

TEST_F(KeymapTest, KeysAreNamedByTheirKeysyms)
{
    const int shift_l = XKeysymToKeycode(dpy_, XK_Shift_L), control_l = XKeysymToKeycode(dpy_, XK_Control_L);
    EXPECT_STREQ(gui_key_name(native(shift_l)), "Shift_L");
    EXPECT_STREQ(gui_key_name(native(control_l)), "Ctrl_L") << "Control becomes Ctrl";
    int bare = 0;
    for (int kc = lowest_; kc <= highest_ && !bare; ++kc)
        if (keysyms(kc).empty() || keysyms(kc)[0] == NoSymbol)
            bare = kc;
    if (bare) {
        // A value with no keysym in its upper half is named by its keycode, not its offset: with a
        // lowest keycode of 8, offset 0 reads "Key 8".
        EXPECT_EQ(std::string(gui_key_name(static_cast<std::uintptr_t>(bare - lowest_))), "Key " + std::to_string(bare));
    }
    Str255 name;
    EXPECT_EQ(lg_adb_modifier_name(0x38, name), 0x38);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Shift-");
    lg_adb_modifier_name(0x3B, name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Ctrl-");
    const std::string shifts = lg_adb_native_key_name(0x38);
    EXPECT_NE(shifts.find("Shift_L"), std::string::npos) << shifts;
    EXPECT_NE(shifts.find("Shift_R"), std::string::npos) << shifts;
    EXPECT_NE(shifts.find(", "), std::string::npos);
    lg_darudivo_native_key_name(0x24, name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Return");
}

/* The server renumbered two keys since the keyboard file was written: the
 * user's mapping of each old keycode moves to the keycode that now carries
 * that key, and the file is written again with the server's new map. */
TEST_F(KeymapTest, LoadingAfterTheServerMovedKeysMovesTheUsersMapping)
{
    const int a = offset_of(XK_a), s = offset_of(XK_s);
    ASSERT_EQ(map_[a], 0x00);
    ASSERT_EQ(map_[s], 0x01);
    std::vector<UInt8> old_server(map_, map_ + 128), user(map_, map_ + 128);
    // In the old map offset a carried 's' (0x01) and offset s carried 'a' (0x00). Loading should
    // therefore move the user's 0x05 from a to s, and the 0x01 the user has at s to a. Pressing s
    // then gives 'g' (0x0567) and pressing a gives 's' (0x0173).
    std::swap(old_server[a], old_server[s]);
    user[a] = 0x05; /* the user's 'g' on the key that was 's' */
    const FSSpec file = preference("Default Keyboard");
    FSpCreateResFile(&file, 0x56495255, 0x4C6B6264, smSystemScript);
    ASSERT_EQ(ResError(), noErr);
    const SInt16 ref = FSpOpenResFile(&file, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    // Resource 0 is the user's map and resource 1 the server's map at the time of writing;
    // comparing the latter with the current map shows which keys moved.
    for (auto [id, bytes] : {std::make_pair(SInt16{0}, &user), std::make_pair(SInt16{1}, &old_server)}) {
        Handle h = NewHandle(128);
        std::memcpy(*h, bytes->data(), 128);
        // The handle belongs to the resource file from here on and goes when the file is closed,
        // so it is not disposed of.
        AddResource(h, 0x4B4D4150, id, reinterpret_cast<ConstStr255Param>("\0"));
    }
    // Closing writes the resources out, which has to happen before the load below reads the file.
    CloseResFile(ref);

    ASSERT_EQ(lg_adb_load_keyboard(nullptr), noErr);
    lg_adb_key(native(s + lowest_), 0);
    lg_adb_key(native(a + lowest_), 0);
    EXPECT_EQ(take_messages(keyDown), (std::vector<std::uintptr_t>{0x00020567u, 0x00020173u}));

    const SInt16 again = FSpOpenResFile(&file, fsRdPerm);
    ASSERT_GT(again, 0);
    // Get1Resource searches just the current resource file, which the open above has made this
    // one. Its handles are valid until CloseResFile, so the comparisons come first.
    Handle written = Get1Resource(0x4B4D4150, 1);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::memcmp(*written, map_, 128), 0) << "the file holds the server's new map";
    Handle users = Get1Resource(0x4B4D4150, 0);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(static_cast<UInt8>((*users)[s]), 0x05);
    CloseResFile(again);
}

TEST_F(KeymapTest, XvfbHasNoTabletSoThePressureReadsNone)
{
    gui_tablet_open();
    // Values other than 0 or -1 show that a call without a tablet leaves its output alone.
    SInt32 lo = 7, hi = 7;
    EXPECT_EQ(lg_darudivo_get_pressure_info(&lo, &hi), 0);
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(lg_darudivo_get_pressure(), -1);
    gui_tablet_select_events(DefaultRootWindow(dpy_)); /* nothing to select */
    gui_tablet_close();
}

TEST(Charset, Latin1CharactersBecomeMacRomanOrNothing)
{
    const std::pair<unsigned char, unsigned char> cases[] = {
        {'a', 'a'}, {0xE4, 0x8A}, {0xC4, 0x80}, {0xE9, 0x8E}, {0xC9, 0x83}, {0xF1, 0x96}, {0xDF, 0xA7},
        {0xA0, 0xCA}, {0xFF, 0xD8}, {0xB4, 0xAB},
        /* no Mac Roman counterpart */
        {0xB9, 0}, {0xB2, 0}, {0xB3, 0}, {0xBC, 0}, {0xD7, 0}, {0xD0, 0}, {0xFE, 0}, {0xA6, 0}, {0xAD, 0},
    };
    for (auto [latin1, mac] : cases)
        EXPECT_EQ(gui_latin1_to_mac_roman(latin1), mac) << int(latin1);
    int round_trips = 0;
    // The opposite direction: a Mac Roman byte whose character lies in Latin-1 must come back as
    // itself. Bytes for other characters, such as the bullet, are passed over.
    for (int mac = 0x80; mac <= 0xFF; ++mac) {
        const std::uint16_t u = gui_mac_roman_upper[mac - 0x80];
        if (u >= 0x80 && u <= 0xFF) {
            EXPECT_EQ(gui_latin1_to_mac_roman(static_cast<unsigned char>(u)), mac) << mac;
            ++round_trips;
        }
    }
    /* Of the 96 printable Latin-1 characters, Mac Roman lacks 15: the broken
     * bar, the soft hyphen, the superscripts, the fractions, the sign of
     * multiplication, eth, thorn and y acute in both cases. */
    EXPECT_EQ(round_trips, 96 - 15);
}

TEST(TabletChoice, TheTabletIsFoundByItsTypeOrAWacomName)
{
    XAxisInfo axes[3]{};
    const int ranges[3][2] = {{0, 1000}, {0, 800}, {16, 1023}};
    for (int i = 0; i < 3; ++i) {
        axes[i].min_value = ranges[i][0];
        axes[i].max_value = ranges[i][1];
        axes[i].resolution = 1;
    }
    XValuatorInfo valuators{};
    valuators.c_class = ValuatorClass;
    valuators.length = sizeof valuators;
    valuators.num_axes = 3;
    valuators.axes = axes;
    // Shares the axes array with valuators but announces two axes, so the third, which holds the
    // pressure range, is out of reach.
    XValuatorInfo two = valuators;
    two.num_axes = 2;
    XDeviceInfo devices[4]{};
    char core[] = "Virtual core pointer", pen[] = "Wacom Intuos Pro Pen stylus", other[] = "Some tablet";
    devices[0].name = core;
    devices[1].name = other;
    devices[1].type = 77;
    devices[1].num_classes = 1;
    devices[1].inputclassinfo = reinterpret_cast<XAnyClassInfo *>(&two);
    devices[2].name = pen;
    devices[2].num_classes = 1;
    devices[2].inputclassinfo = reinterpret_cast<XAnyClassInfo *>(&valuators);
    int lo = -1, hi = -1;
    // With None for the type atom the name must decide: devices[0] has type 0, which equals None,
    // and still may not be chosen.
    EXPECT_EQ(gui_tablet_choose(devices, 3, None, &lo, &hi), 2) << "by its name";
    EXPECT_EQ(lo, 16);
    EXPECT_EQ(hi, 1023);
    lo = hi = -1;
    EXPECT_EQ(gui_tablet_choose(devices, 3, 77, &lo, &hi), 1) << "by the TABLET type";
    EXPECT_EQ(lo, -1) << "two axes give no pressure range";
    EXPECT_EQ(gui_tablet_choose(devices, 1, 77, &lo, &hi), -1);
    EXPECT_EQ(gui_tablet_choose(nullptr, 0, None, &lo, &hi), -1);
}

TEST(TabletChoice, PressureComesFromTheThirdValuatorWhilePressed)
{
    XDevice device{};
    // gui_tablet is global, so it is put back at the end. The checks between are EXPECT and not
    // ASSERT, which would return before that. 90, 91 and 92 are the event types for press, release
    // and motion here.
    const GuiTablet saved = gui_tablet;
    gui_tablet = GuiTablet{&device, {0, 0, 0}, 90, 91, 92, 0, 1023, -1, false};
    XEvent event{};
    // press and motion are views of the same event storage: a field set through one stays for the
    // next call until it is overwritten.
    auto &press = reinterpret_cast<XDeviceButtonEvent &>(event);
    press.type = 90;
    press.button = 1;
    press.first_axis = 0;
    press.axes_count = 3;
    press.axis_data[2] = 512;
    gui_tablet_set_pressure(&event);
    EXPECT_EQ(lg_darudivo_get_pressure(), 512);
    SInt32 lo = 0, hi = 0;
    EXPECT_EQ(lg_darudivo_get_pressure_info(&lo, &hi), 1);
    EXPECT_EQ(hi, 1023);

    auto &motion = reinterpret_cast<XDeviceMotionEvent &>(event);
    motion.type = 92;
    // axis_data starts at first_axis, so the third valuator is at index 2 - first_axis: index 2 in
    // the press above, index 0 here.
    motion.first_axis = 2;
    motion.axes_count = 1;
    motion.axis_data[0] = 700;
    gui_tablet_set_pressure(&event);
    EXPECT_EQ(lg_darudivo_get_pressure(), 512) << "motion counts only while the pen is down";
    gui_tablet_set_pen_down(true);
    gui_tablet_set_pressure(&event);
    EXPECT_EQ(lg_darudivo_get_pressure(), 700);
    motion.first_axis = 3; /* valuators that do not cover the third axis */
    motion.axis_data[0] = 5;
    gui_tablet_set_pressure(&event);
    EXPECT_EQ(lg_darudivo_get_pressure(), 700);

    press.type = 91;
    press.button = 2;
    gui_tablet_set_pressure(&event);
    EXPECT_EQ(lg_darudivo_get_pressure(), 700) << "only button 1 lifts the pen";
    press.button = 1;
    gui_tablet_set_pressure(&event);
    EXPECT_EQ(lg_darudivo_get_pressure(), -1);
    gui_tablet = saved;
}

} // namespace
} // namespace lorvo_test
