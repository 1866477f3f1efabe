/* The editor's Apple menu over the real shell: the accessories listed
 * after the editor's own About item, and one of them opened by choosing
 * it, on the accessories' private display. */
#include <mac/Devices.h>
#include <mac/Events.h>
#include <mac/Menus.h>

#include "editor/shell/shell.h"
#include "resources/startup_table.h"
#include "tests/ui/desk_test_support.h"
#include "tests/ui/desk_x_side.h"
#include "toolbox/core/resources.h"
#include "toolbox/print/device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lorvo_test;
using namespace lorvo_desk;

/* The editor's Apple menu lists the four accessories after its own About
 * item, and choosing one opens it: the About box, closed by a key. */
using DeskAppleMenu = DeskX;

TEST_F(DeskAppleMenu, TheEditorsAppleMenuListsTheAccessoriesAndChoosingOneOpensIt)
{
    static SInt16 programme = 0;
    for (const lg_resource_memfile *f = lorvo_startup_table(); !programme && f->kind; ++f) {
        if (f->kind == kLgMemfileApplication) {
            ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &programme), noErr);
        }
    }
    ASSERT_NE(programme, 0);
    InitMenus();
    SqMenusInit();
    SqApple(1001, nullptr);
    MenuHandle apple = SqGetAppleMenu();
    ASSERT_NE(apple, nullptr);
    std::vector<std::string> items;
    for (SInt16 i = 1; i <= CountMItems(apple); ++i) {
        Str255 text{};
        GetMenuItemText(apple, i, text);
        items.push_back(pstr(text));
    }
    const std::vector<std::string> expected = {"About Lorvo\xC9",   "-",
                                               "About Darudivo...", "Copy Files...",
                                               "File Systems...",   "Keyboard Preferences..."};
    EXPECT_EQ(items, expected);

    std::atomic<bool> shown{false};
    on_pass = [&] {
        if (lg_device_getdctlentry(~6) && (*lg_device_getdctlentry(~6))->dCtlWindow)
            shown = true;
    };
    std::thread user([&] {
        int left = 0, top = 0;
        if (wait_for_front("", &left, &top))
            desk_xdotool("mousemove " + std::to_string(left + 160) + " " + std::to_string(top + 200) +
                         " sleep 0.3 key space");
    });
    EventRecord event{};
    SqDoMenuChoice(1001 << 16 | 3, &event);
    user.join();
    EXPECT_TRUE(shown) << "the About box showed";
    EXPECT_NE(lg_device_getdctlentry(~6), nullptr);
    SqMenusInit();
}

} // namespace
