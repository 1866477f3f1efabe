/* The scripts of modal_script.h. */
#include "tests/ui/modal_script.h"

#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/menus_x_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/script.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <mac/Events.h>
#include <mac/Windows.h>
#include <chrono>
#include <sstream>

namespace lorvo_test {

namespace {

std::deque<ModalStep> steps;
std::vector<std::string> fronts;
int passes = 0;
int steps_taken = 0;
/* When the next step became the next one; zero while there is none. */
std::chrono::steady_clock::time_point step_since;

/* Fails the test when the next step has waited past its limit. */
void check_time_limit()
{
    if (steps.empty()) {
        step_since = {};
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (step_since == std::chrono::steady_clock::time_point{})
        step_since = now;
    const ModalStep &next = steps.front();
    if (now - step_since < std::chrono::milliseconds(next.limit_ms))
        return;
    std::ostringstream message;
    message << "modal step " << steps_taken + 1 << " for the window \"" << next.window << "\" not taken within "
            << next.limit_ms << " ms (" << steps.size() << " steps left); front windows seen:";
    for (const std::string &f : fronts)
        message << " \"" << f << "\"";
    steps.clear();
    step_since = {};
    ADD_FAILURE() << message.str();
    throw ModalStepTimeout(message.str());
}

Boolean script_hook(DialogPtr, EventRecord *event, SInt16 *)
{
    check_time_limit();
    /* The windows behind are the application's to update, as a program
     * does for the dialogs it keeps open. */
    if (event->what == updateEvt) {
        WindowPtr w = reinterpret_cast<WindowPtr>(event->message);
        if (w && w != FrontWindow()) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPort(w);
            BeginUpdate(w);
            if (reinterpret_cast<WindowPeek>(w)->windowKind == dialogKind)
                UpdateDialog(w, w->visRgn);
            EndUpdate(w);
            SetPort(saved);
        }
        return false;
    }
    /* Input given before is handled first: a step waits for a run of
     * null events. */
    if (event->what != nullEvent) {
        passes = 0;
        return false;
    }
    WindowPtr front = FrontWindow();
    const std::string title = window_title(front);
    if (fronts.empty() || fronts.back() != title)
        fronts.push_back(title);
    if (steps.empty() || title != steps.front().window)
        return false;
    /* Input before the window is mapped would go elsewhere or nowhere. */
    if (!x_window_viewable(lg_window_gui_window(front))) {
        passes = 0;
        return false;
    }
    /* A few passes first, so that the window is drawn. */
    if (++passes < 12)
        return false;
    passes = 0;
    ModalStep s = steps.front();
    steps.pop_front();
    ++steps_taken;
    step_since = {};
    s.act(reinterpret_cast<DialogPtr>(front));
    return false;
}

std::string popup_menu, popup_item;
bool popup_pending = false;
std::chrono::steady_clock::time_point popup_seen;

/* Called on every pass of the Menu Manager's tracking. */
void popup_hook()
{
    if (!popup_pending)
        return;
    const std::uintptr_t w = x_popup_item(popup_menu.c_str(), popup_item.c_str());
    int x = 0, y = 0;
    if (!w || !x_widget_centre(w, &x, &y)) {
        popup_seen = {};
        return;
    }
    /* Motif takes the pointer a moment after the pane shows: a click
     * before that would go past the menu. */
    const auto now = std::chrono::steady_clock::now();
    if (popup_seen == std::chrono::steady_clock::time_point{})
        popup_seen = now;
    if (now - popup_seen < std::chrono::milliseconds(400))
        return;
    popup_pending = false;
    popup_seen = {};
    x_click(x, y);
}

} // namespace

std::deque<ModalStep> &modal_steps()
{
    return steps;
}

std::vector<std::string> &modal_fronts()
{
    return fronts;
}

void modal_script_start()
{
    steps.clear();
    fronts.clear();
    passes = 0;
    steps_taken = 0;
    step_since = {};
    lg_dialog_set_default_modal_hook(&script_hook);
}

void modal_script_stop()
{
    lg_dialog_set_default_modal_hook(nullptr);
    if (MenuHook == reinterpret_cast<UniversalProcPtr>(&popup_hook))
        MenuHook = nullptr;
    popup_pending = false;
}

void desk_drivers_once()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    lg_device_init();
    lg_device_init_drivers();
    /* The truncation marker of long paths comes from the script system's
     * tables. */
    lg_script_init();
}

std::string window_title(WindowPtr w)
{
    if (!w)
        return {};
    Str255 t{};
    GetWTitle(w, t);
    return std::string(reinterpret_cast<const char *>(t + 1), t[0]);
}

void choose_from_popup(const std::string &menu, const std::string &item)
{
    popup_menu = menu;
    popup_item = item;
    popup_pending = true;
    MenuHook = reinterpret_cast<UniversalProcPtr>(&popup_hook);
}

bool popup_choice_pending()
{
    return popup_pending;
}

} // namespace lorvo_test
