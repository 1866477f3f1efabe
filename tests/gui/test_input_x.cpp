/* Keys from the X server to the Mac event queue with the display locked:
 * xdotool types through XTest on the application's focused widget, the X
 * event loop translates, the keyboard driver composes through the layout
 * built from the server; the keyboard's LED register and a remapped
 * keyboard, read back from the server. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/common/test_support.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/input_mac_side.h"
#include "tests/gui/mac_side.h"
#include "toolbox/gui/keymap.h"

#include <X11/keysym.h>

#include <vector>

namespace {

using namespace lorvo_test;

class InputXTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configure_for_start_up();
        ASSERT_TRUE(start_gui_app());
        own = own_display();
        ASSERT_NE(own, nullptr);
        XSetInputFocus(own, XtWindow(focus_widget()), RevertToParent, CurrentTime);
        XSync(own, False);
        pump(50);
        mac_flush_events();
    }
    void TearDown() override
    {
        XSetInputFocus(own, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(own, False);
    }
    /* The key-down messages that typing keys with xdotool gives. */
    std::vector<std::uintptr_t> typed(const std::string &keys, std::size_t expected)
    {
        int status = -1;
        run_command("DISPLAY=" + display_name("X11") + " xdotool key --delay 20 " + keys, &status);
        EXPECT_EQ(status, 0) << keys;
        std::vector<std::uintptr_t> got;
        for (int i = 0; i < 60; ++i) {
            pump(20);
            for (const MacEvent &e : mac_take_events())
                if (e.what == kMacKeyDown)
                    got.push_back(e.message);
            if (got.size() >= expected && i >= 5)
                break;
        }
        return got;
    }
    bool led3()
    {
        XSync(gui_get_display(), False);
        XKeyboardState s{};
        XGetKeyboardControl(own, &s);
        return (s.led_mask & 4) != 0;
    }

    Display *own = nullptr;
};

TEST_F(InputXTest, TypedKeysReachTheQueueAsMacKeyEvents)
{
    struct Case {
        const char *keys;
        std::vector<std::uintptr_t> messages;
    };
    const Case cases[] = {
        {"a", {0x00020061u}},
        {"shift+a", {0x00020041u}},
        {"Return", {0x0002240Du}},
        /* The keypad's 0 key: without Num Lock its first column is
         * KP_Insert (xdotool would press Num Lock to reach KP_0). */
        {"KP_Insert", {0x00025230u}},
        /* Alt is the key the map binds to the Mac option key. */
        {"alt+e e", {0x00020E8Eu}},
        {"alt+e x", {0x000207ABu, 0x00020778u}},
        {"alt+u shift+a", {0x00020080u}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typed(c.keys, c.messages.size()), c.messages) << c.keys;
}

TEST_F(InputXTest, Register2OfTheKeyboardSwitchesLed3)
{
    unsigned char listen[3] = {2, 0xFF, 0xFE}; /* bit 0 low: lit */
    ASSERT_EQ(adb_op(listen, 0x2A), 0);
    EXPECT_TRUE(led3());
    unsigned char talk[3] = {2, 0, 0};
    ASSERT_EQ(adb_op(talk, 0x2E), 0);
    EXPECT_EQ(talk[2] & 1, 0) << "active low: LED 3 lit";
    listen[2] = 0xFF;
    ASSERT_EQ(adb_op(listen, 0x2A), 0);
    EXPECT_FALSE(led3());
    ASSERT_EQ(adb_op(talk, 0x2E), 0);
    EXPECT_EQ(talk[2] & 1, 1);
    unsigned char short_buffer[3] = {1, 0xAA, 0xFE};
    EXPECT_EQ(adb_op(short_buffer, 0x2A), -50);
    EXPECT_FALSE(led3());
}

/* The server's keyboard changes: MappingNotify reaches the event loop,
 * which reloads the keyboard; the layout takes the new characters in Mac
 * Roman, and a character Mac Roman lacks gives none. */
TEST_F(InputXTest, ARemappedKeyboardIsReloadedWithMacRomanCharacters)
{
    const KeyCode q = XKeysymToKeycode(own, XK_q), w = XKeysymToKeycode(own, XK_w);
    int per = 0;
    KeySym *q_was = XGetKeyboardMapping(own, q, 1, &per);
    KeySym *w_was = XGetKeyboardMapping(own, w, 1, &per);
    std::vector<KeySym> q_new(q_was, q_was + per), w_new(w_was, w_was + per);
    q_new[1] = XK_adiaeresis;
    w_new[1] = XK_onesuperior;
    XChangeKeyboardMapping(own, q, per, q_new.data(), 1);
    XChangeKeyboardMapping(own, w, per, w_new.data(), 1);
    XSync(own, False);
    pump(300);
    const int shifted = 260 + 128;
    const int plain_q = layout_byte(260 + 0x0C), shifted_q = layout_byte(shifted + 0x0C),
              shifted_w = layout_byte(shifted + 0x0D);

    XChangeKeyboardMapping(own, q, per, q_was, 1);
    XChangeKeyboardMapping(own, w, per, w_was, 1);
    XSync(own, False);
    XFree(q_was);
    XFree(w_was);
    pump(300);

    EXPECT_EQ(plain_q, 'q');
    EXPECT_EQ(shifted_q, 0x8A) << "ISO 8859-1 0xE4 is Mac Roman 0x8A";
    EXPECT_EQ(shifted_w, 0) << "no Mac Roman character";
    EXPECT_EQ(layout_byte(shifted + 0x0C), 'Q') << "restored";
}

/* A server tells every client of a new mapping whenever keys come from
 * another keyboard than the last one (a second keyboard, XTEST's), though
 * no key changed: the keyboard is reloaded only when one did, so that
 * what the user changed in Keyboard Preferences and has not applied yet
 * stays. */
TEST_F(InputXTest, AMappingNoticeThatChangesNoKeyKeepsTheUsersUnappliedMap)
{
    constexpr unsigned kCommand = 0x37;
    const std::string server = native_key_names(kCommand);
    const KeyCode f9 = XKeysymToKeycode(own, XK_F9), q = XKeysymToKeycode(own, XK_q);
    ASSERT_NE(f9, 0);
    ASSERT_NE(q, 0);
    remap_native_key(f9 - gui_kmap_lowest_keycode(), kCommand);
    ASSERT_NE(native_key_names(kCommand).find("F9"), std::string::npos);

    int per = 0;
    KeySym *f9_syms = XGetKeyboardMapping(own, f9, 1, &per);
    XChangeKeyboardMapping(own, f9, per, f9_syms, 1);
    XFree(f9_syms);
    XSync(own, False);
    /* The notice is in the loop's queue once its own round trip is done;
     * one pass takes it. */
    pump(0);
    EXPECT_NE(native_key_names(kCommand).find("F9"), std::string::npos) << "the unapplied map was reloaded";

    /* A key that changes reloads it. */
    KeySym *q_was = XGetKeyboardMapping(own, q, 1, &per);
    std::vector<KeySym> q_new(q_was, q_was + per);
    q_new[1] = XK_adiaeresis;
    XChangeKeyboardMapping(own, q, per, q_new.data(), 1);
    XSync(own, False);
    pump(0);
    const std::string after_change = native_key_names(kCommand);
    XChangeKeyboardMapping(own, q, per, q_was, 1);
    XSync(own, False);
    XFree(q_was);
    pump(0);
    EXPECT_EQ(after_change, server) << "a changed key reloads the keyboard";
}

} // namespace
