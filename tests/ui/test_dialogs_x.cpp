/* Native alert boxes on the shared display: the Motif message box with the
 * alert's buttons, message and kind, a click on a button answered by
 * gui_alert_result, closing it through the window manager, more buttons
 * than a box holds, and boxes that nest. */
#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/menus_x_side.h"
#include "toolbox/gui/gui.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lorvo_test;

/* XmDIALOG_* of Xm/Xm.h. */
enum { kXmError = 1, kXmInformation = 2, kXmMessage = 3, kXmWarning = 5 };

/* Waits up to ms milliseconds for the newest box's answer. */
std::intptr_t wait_result(int ms)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (std::intptr_t r = gui_alert_result())
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return gui_alert_result();
}

/* Whether the box at depth came up on the server (10 s at most); the
 * exposures its mapping made are then handled, so that it is drawn before
 * it is read or clicked. */
bool shown(int depth)
{
    if (!x_until([depth] { return x_alert_viewable(depth); }))
        return false;
    x_handle_sent();
    return true;
}

void click_button(int depth, int n)
{
    int x = 0, y = 0;
    ASSERT_TRUE(x_widget_centre(x_alert_button(depth, n), &x, &y)) << "button " << n;
    x_click(x, y);
}

class NativeAlertX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x_menus_start());
        mac_init();
    }
};

TEST_F(NativeAlertX, AClickOnAButtonAnswersItsPlace)
{
    const GuiAlertButton buttons[] = {{"Save", 1}, {"Don\xD5t Save", 3}, {"Cancel", 2}};
    struct Case {
        int kind, x_type;
    };
    const Case kinds[] = {{4, kXmError}, {2, kXmInformation}, {3, kXmWarning}, {0, kXmMessage}};
    for (const Case &k : kinds) {
        SCOPED_TRACE(k.kind);
        ASSERT_NE(gui_alert_create(k.kind, "The disk is full.\rSave anyway?", 0, 3, 3, buttons, 2), 0);
        ASSERT_TRUE(shown(1)) << "waited for the alert box 1 viewable";
        EXPECT_EQ(x_alert_type(1), k.x_type);
        EXPECT_EQ(x_alert_message(1), "The disk is full.\nSave anyway?");
        EXPECT_EQ(x_button_label(x_alert_button(1, 1)), "Save");
        EXPECT_EQ(x_button_label(x_alert_button(1, 2)), "Don't Save") << "the Mac quote becomes Latin-1";
        EXPECT_TRUE(x_alert_is_default(1, x_alert_button(1, 2))) << "item 3 is the default";
        EXPECT_EQ(x_alert_button(1, 4), 0u);
        EXPECT_EQ(gui_alert_result(), 0) << "still open";
        if (k.kind == 4) {
            ASSERT_TRUE(x_screen_png(1024, 768, std::string(LORVO_BINARY_DIR) + "/tests/ui/native_alert.png"));
        }
        click_button(1, 3);
        EXPECT_EQ(wait_result(3000), 3);
        gui_alert_dispose();
        EXPECT_EQ(x_alert_box(1), 0u) << "the box is gone";
    }
}

/* A message far wider than the screen: the box stands wholly on it, its
 * text broken at blanks (no word cut), its own line breaks kept. */
TEST_F(NativeAlertX, ALongMessageWrapsWithinTheScreen)
{
    std::string sentence;
    for (int i = 0; i < 40; ++i)
        sentence += "word" + std::to_string(i) + " ";
    sentence += "end.";
    const std::string message = "Title\r" + sentence;
    const GuiAlertButton buttons[] = {{"OK", 1}};
    ASSERT_NE(gui_alert_create(2, message.c_str(), 0, 1, 1, buttons, 0), 0);
    ASSERT_TRUE(shown(1)) << "waited for the alert box 1 viewable";
    int x = 0, width = 0, screen = 0;
    x_alert_extent(1, &x, &width, &screen);
    EXPECT_GT(screen, 0);
    EXPECT_GE(x, 0) << "the box's left edge is off the screen";
    EXPECT_LE(x + width, screen) << "a box " << width << " pixels wide";
    const std::string shown = x_alert_message(1);
    EXPECT_EQ(shown.rfind("Title\n", 0), 0u) << shown;
    EXPECT_GT(std::count(shown.begin(), shown.end(), '\n'), 1) << "the sentence in one line: " << shown;
    /* Only blanks became line breaks: the words are all there, whole. */
    std::string joined = shown.substr(6);
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, sentence) << shown;
    click_button(1, 1);
    EXPECT_EQ(wait_result(3000), 1);
    gui_alert_dispose();
}

TEST_F(NativeAlertX, ClosingTheBoxAnswersTheCancelItemElseTheDefault)
{
    const GuiAlertButton buttons[] = {{"OK", 1}, {"Cancel", 2}, {"Help", 5}};
    struct Case {
        const char *what;
        int close_item;
        std::intptr_t expected;
    };
    const Case cases[] = {
        {"the cancel item", 2, 2},
        {"no cancel item: the default (item 5)", 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(gui_alert_create(0, "Close me", 0, 5, 3, buttons, c.close_item), 0);
        ASSERT_TRUE(shown(1)) << "waited for the alert box 1 viewable";
        x_alert_close_by_wm(1);
        EXPECT_EQ(wait_result(3000), c.expected);
        gui_alert_dispose();
    }
}

TEST_F(NativeAlertX, TwentyOneButtonsShowTwenty)
{
    std::vector<std::string> titles;
    std::vector<GuiAlertButton> buttons;
    for (int i = 1; i <= 21; ++i)
        titles.push_back("B" + std::to_string(i));
    for (int i = 1; i <= 21; ++i)
        buttons.push_back(GuiAlertButton{titles[static_cast<std::size_t>(i - 1)].c_str(), static_cast<std::int16_t>(i)});
    ASSERT_NE(gui_alert_create(0, "Many", 1, 1, 21, buttons.data(), 0), 0);
    ASSERT_TRUE(shown(1)) << "waited for the alert box 1 viewable";
    EXPECT_NE(x_alert_button(1, 20), 0u);
    EXPECT_EQ(x_button_label(x_alert_button(1, 20)), "B20");
    EXPECT_EQ(x_alert_button(1, 21), 0u);
    click_button(1, 20);
    EXPECT_EQ(wait_result(3000), 20);
    gui_alert_dispose();
}

TEST_F(NativeAlertX, NestedBoxesKeepTheirOwnAnswers)
{
    const GuiAlertButton outer[] = {{"Outer A", 1}, {"Outer B", 2}};
    const GuiAlertButton inner[] = {{"Inner", 1}};
    ASSERT_NE(gui_alert_create(2, "outer", 0, 1, 2, outer, 0), 0);
    ASSERT_TRUE(shown(1)) << "waited for the alert box 1 viewable";
    ASSERT_NE(gui_alert_create(3, "inner", 0, 1, 1, inner, 0), 0);
    ASSERT_TRUE(shown(2)) << "waited for the alert box 2 viewable";
    EXPECT_EQ(x_alert_message(2), "inner");
    click_button(2, 1);
    EXPECT_EQ(wait_result(3000), 1);
    gui_alert_dispose();
    EXPECT_EQ(x_alert_box(2), 0u);
    EXPECT_EQ(gui_alert_result(), 0) << "the outer box is still open";
    click_button(1, 2);
    EXPECT_EQ(wait_result(3000), 2);
    gui_alert_dispose();
    EXPECT_EQ(gui_alert_result(), 0) << "no box";
    gui_alert_dispose(); /* nothing to take down */
}

TEST_F(NativeAlertX, NoButtonsShowNoBox)
{
    EXPECT_EQ(gui_alert_create(0, "none", 0, 1, 0, nullptr, 0), 0);
    EXPECT_EQ(x_alert_box(1), 0u);
}

} // namespace
