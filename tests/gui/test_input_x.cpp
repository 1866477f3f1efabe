/* Keys from the X server to the Mac event queue: the X application started
 * on the private display, a window of its connection holding the focus,
 * xdotool typing through XTest, and the X event loop translating what
 * arrives through the keyboard driver. These tests inject input and change
 * the server's keyboard state, so they hold the display's lock. */
#include "tests/gui/input_test_support.h"

#include "toolbox/gui/gui.h"

#include <mac/DeskBus.h>

#include "tests/gui/xlib_beside_mac.h"

#include <chrono>
#include <thread>

namespace lorvo_test {
namespace {

class InputXTest : public InputTest {
protected:
    void SetUp() override
    {
        name_ = display_name("X11");
        ASSERT_FALSE(name_.empty());
        static bool started = false;
        if (!started) {
            static char arg0[] = "lorvo", arg1[] = "-display";
            static std::string display = name_;
            static char *argv[] = {arg0, arg1, display.data(), nullptr};
            ASSERT_NE(gui_app_init(3, argv, 0x4C52564F, "lorvo", nullptr), 0);
            started = true;
        }
        dpy_ = gui_get_display();
        ASSERT_NE(dpy_, nullptr);
        InputTest::SetUp();
        /* A window of the application's connection with the focus: what
         * xdotool types arrives there. */
        window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(dpy_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapRaised(dpy_, window_);
        XEvent e;
        do
            XWindowEvent(dpy_, window_, StructureNotifyMask, &e);
        while (e.type != MapNotify);
        XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
        XSync(dpy_, False);
        pump(50);
        take_events();
    }
    void TearDown() override
    {
        if (dpy_ && window_) {
            XDestroyWindow(dpy_, window_);
            XSync(dpy_, False);
            pump(20);
        }
        InputTest::TearDown();
    }
    /* Lets the X event loop handle what arrived, for a while. */
    void pump(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            gui_dispatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void xdotool(const std::string &args)
    {
        int status = -1;
        run_command("DISPLAY=" + name_ + " xdotool " + args, &status);
        ASSERT_EQ(status, 0) << args;
        XSync(dpy_, False);
    }
    /* The key-downs that typing produced. */
    std::vector<std::uintptr_t> typed(const std::string &keys, std::size_t expected)
    {
        xdotool("key --delay 20 " + keys);
        std::vector<std::uintptr_t> got;
        for (int i = 0; i < 100 && got.size() < expected; ++i) {
            pump(20);
            for (std::uintptr_t m : take_messages(keyDown))
                got.push_back(m);
        }
        pump(50);
        for (std::uintptr_t m : take_messages(keyDown))
            got.push_back(m);
        return got;
    }

    std::string name_;
    Display *dpy_ = nullptr;
    Window window_ = 0;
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
        {"alt+e e", {0x00020E8Eu}},
        {"alt+e x", {0x000207ABu, 0x00020778u}},
        {"alt+u shift+a", {0x00020080u}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typed(c.keys, c.messages.size()), c.messages) << c.keys;
}

TEST_F(InputXTest, KeyUpsFollowTheirKeysAndTheKeyMapEmpties)
{
    xdotool("key a");
    std::vector<QueuedEvent> events;
    for (int i = 0; i < 100 && events.size() < 2; ++i) {
        pump(20);
        for (const QueuedEvent &e : take_events())
            events.push_back(e);
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, keyDown);
    EXPECT_EQ(events[1].what, keyUp);
    EXPECT_EQ(events[1].message, 0x00020061u);
    for (UInt8 byte : KeyMapLM)
        EXPECT_EQ(byte, 0);
}

TEST_F(InputXTest, Register2OfTheKeyboardSwitchesLed3)
{
    Display *other = XOpenDisplay(name_.c_str());
    ASSERT_NE(other, nullptr);
    auto led3 = [&] {
        XSync(dpy_, False);
        XKeyboardState s{};
        XGetKeyboardControl(other, &s);
        return (s.led_mask & 4) != 0;
    };
    auto op = reinterpret_cast<OSErr (*)(ADBOpBlock *, SInt16)>(slot_of(0xA07C));
    UInt8 listen[3] = {2, 0xFF, 0xFE}; /* bit 0 low: lit */
    ADBOpBlock block{reinterpret_cast<Ptr>(listen), nullptr, nullptr};
    ASSERT_EQ(op(&block, 0x2A), noErr);
    EXPECT_TRUE(led3());
    UInt8 talk[3] = {2, 0, 0};
    block.dataBuffPtr = reinterpret_cast<Ptr>(talk);
    ASSERT_EQ(op(&block, 0x2E), noErr);
    EXPECT_EQ(talk[2] & 1, 0) << "active low: LED 3 lit";
    listen[2] = 0xFF;
    block.dataBuffPtr = reinterpret_cast<Ptr>(listen);
    ASSERT_EQ(op(&block, 0x2A), noErr);
    EXPECT_FALSE(led3());
    block.dataBuffPtr = reinterpret_cast<Ptr>(talk);
    ASSERT_EQ(op(&block, 0x2E), noErr);
    EXPECT_EQ(talk[2] & 1, 1);
    UInt8 short_buffer[3] = {1, 0xAA, 0xAA};
    block.dataBuffPtr = reinterpret_cast<Ptr>(short_buffer);
    EXPECT_EQ(op(&block, 0x2A), paramErr);
    EXPECT_FALSE(led3());
    XCloseDisplay(other);
}

/* The server's keyboard changes: MappingNotify reaches the event loop,
 * which reloads the keyboard; the layout takes the new characters in Mac
 * Roman, and a character Mac Roman lacks gives none. */
TEST_F(InputXTest, ARemappedKeyboardIsReloadedWithMacRomanCharacters)
{
    Display *other = XOpenDisplay(name_.c_str());
    ASSERT_NE(other, nullptr);
    const KeyCode q = XKeysymToKeycode(other, XK_q), w = XKeysymToKeycode(other, XK_w);
    int per = 0;
    KeySym *q_was = XGetKeyboardMapping(other, q, 1, &per);
    KeySym *w_was = XGetKeyboardMapping(other, w, 1, &per);
    std::vector<KeySym> q_new(q_was, q_was + per), w_new(w_was, w_was + per);
    q_new[1] = XK_adiaeresis;
    w_new[1] = XK_onesuperior;
    XChangeKeyboardMapping(other, q, per, q_new.data(), 1);
    XChangeKeyboardMapping(other, w, per, w_new.data(), 1);
    XSync(other, False);
    pump(300);
    const UInt8 *kchr = static_cast<const UInt8 *>(lg_adb_get_kchrcache());
    ASSERT_NE(kchr, nullptr);
    const UInt8 shifted_q = kchr[260 + 128 + 0x0C], shifted_w = kchr[260 + 128 + 0x0D], plain_q = kchr[260 + 0x0C];

    XChangeKeyboardMapping(other, q, per, q_was, 1);
    XChangeKeyboardMapping(other, w, per, w_was, 1);
    XSync(other, False);
    XFree(q_was);
    XFree(w_was);
    pump(300);
    XCloseDisplay(other);

    EXPECT_EQ(plain_q, 'q');
    EXPECT_EQ(shifted_q, 0x8A) << "ISO 8859-1 0xE4 is Mac Roman 0x8A";
    EXPECT_EQ(shifted_w, 0) << "no Mac Roman character";
    kchr = static_cast<const UInt8 *>(lg_adb_get_kchrcache());
    EXPECT_EQ(kchr[260 + 128 + 0x0C], 'Q') << "restored";
}

} // namespace
} // namespace lorvo_test
