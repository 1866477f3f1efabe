/* The X side of x_side.h. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/core/x_side.h"

#include "tests/common/test_support.h"
#include "toolbox/gui/xapp.h"

#include <X11/Shell.h>
#include <X11/XKBlib.h>
#include <Xm/DrawingA.h>

#include <chrono>
#include <string>
#include <vector>

namespace lorvo_test {

namespace {

/* Runs the application's X loop until done() holds or two seconds pass. */
template <typename Done>
bool loop_until(Done done)
{
    // The condition is tested before the clock, so one that already holds succeeds without running
    // the loop. Each round syncs first, so that the server's answers to earlier requests have
    // arrived when gui_block(1) waits for about a sixtieth of a second.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        XSync(gui_globals.display, False);
        gui_block(1);
    }
    return true;
}

bool viewable(Widget w)
{
    // XtIsRealized comes first because an unrealized widget has no window to ask about. IsViewable
    // also needs every ancestor mapped, so popping the shell down is enough to make its child not
    // viewable.
    XWindowAttributes attrs{};
    return XtIsRealized(w) && XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attrs) &&
           attrs.map_state == IsViewable;
}

} // namespace

bool start_x_application(const char *program)
{
    // The initializer runs on the first call only: a later call's program name is not used, and a
    // failed start stays failed for the rest of the process.
    static const bool started = [&] {
        const std::string display = display_name();
        if (display.empty())
            return false;
        // Static, so that the strings and the pointers to them outlive this call. The pointers are
        // taken once the vector is complete, since growing it would move the strings.
        static std::vector<std::string> args = {program, "-display", display};
        static std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return gui_app_init(static_cast<int>(args.size()), argv.data(), 0x4C52564F /* 'LRVO' */, "lorvo",
                            nullptr) != 0;
    }();
    return started && gui_globals.display != nullptr;
}

namespace {

/* A small shell in the screen's far corner, away from the windows the
 * input suites click; mapped only while a test holds the focus. */
Widget focus_area()
{
    static Widget area = nullptr;
    GuiGlobals &g = gui_globals;
    if (!area) {
        Widget shell = XtVaCreatePopupShell("focusShell", topLevelShellWidgetClass, g.app_shell, XmNvisual, g.visual,
                                            XmNdepth, g.depth, XmNcolormap, g.colormap, XmNwidth, 40, XmNheight, 30,
                                            XmNx, 1200, XmNy, 960, nullptr);
        area = XtVaCreateManagedWidget("focusArea", xmDrawingAreaWidgetClass, shell, XmNwidth, 40, XmNheight, 30,
                                       nullptr);
    }
    return area;
}

} // namespace

bool take_x_focus()
{
    GuiGlobals &g = gui_globals;
    Widget area = focus_area();
    XtPopup(XtParent(area), XtGrabNone);
    // The X server refuses the focus to a window that is not viewable, so the mapping has to be
    // complete before XSetInputFocus.
    if (!loop_until([area] { return viewable(area); }))
        return false;
    XSetInputFocus(g.display, XtWindow(area), RevertToPointerRoot, CurrentTime);
    XSync(g.display, False);
    gui_app_check_wm_focus();
    return gui_app_get(kGaFocusWidget) != 0;
}

bool drop_x_focus()
{
    GuiGlobals &g = gui_globals;
    Widget area = focus_area();
    // The focus is moved before the shell goes down, so it does not depend on what the server does
    // when a focused window is unmapped.
    XSetInputFocus(g.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XtPopdown(XtParent(area));
    loop_until([area] { return !viewable(area); });
    gui_app_check_wm_focus();
    return gui_app_get(kGaFocusWidget) == 0;
}

bool take_menubar_press_ignored()
{
    const bool ignored = gui_globals.ignore_next_menubar_press;
    gui_globals.ignore_next_menubar_press = false;
    return ignored;
}

namespace {

Display *own_display()
{
    // A second connection, opened at the first use and kept, makes the server treat these requests
    // as another client's.
    static Display *own = XOpenDisplay(display_name().c_str());
    return own;
}

} // namespace

void warp_pointer(int root_x, int root_y)
{
    Display *own = own_display();
    ASSERT_NE(own, nullptr);
    XWarpPointer(own, None, DefaultRootWindow(own), 0, 0, 0, 0, root_x, root_y);
    XSync(own, False);
    gui_get_pointer();
}

void nudge_application()
{
    Display *own = own_display();
    ASSERT_NE(own, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = XtWindow(gui_globals.app_shell);
    e.xclient.message_type = XInternAtom(own, "LORVO_TEST_NUDGE", False);
    e.xclient.format = 32;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client selected.
    XSendEvent(own, e.xclient.window, False, NoEventMask, &e);
    XSync(own, False);
}

bool x_input_waiting()
{
    XSync(gui_globals.display, False);
    gui_event_unpark();
    // Only X events count here; a timer that is due leaves the answer false.
    return (XtAppPending(gui_globals.app) & XtIMXEvent) != 0;
}

std::string application_title()
{
    if (!gui_globals.menu_shell)
        return "";
    char *title = nullptr;
    // The string belongs to the shell widget, so it is copied and not freed.
    XtVaGetValues(gui_globals.menu_shell->shell, XmNtitle, &title, nullptr);
    return title ? title : "";
}

int bells_rung()
{
    Display *own = own_display();
    static const int xkb_event = [own] {
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        if (!own || !XkbQueryExtension(own, &opcode, &event, &error, &major, &minor) ||
            !XkbSelectEvents(own, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask))
            return -1;
        XSync(own, False);
        return event;
    }();
    if (xkb_event < 0)
        return -1;
    // The application's connection is synced first, so that the server has handled its bell
    // requests before the second sync collects their notices.
    if (gui_globals.display)
        XSync(gui_globals.display, False);
    XSync(own, False);
    int rung = 0;
    // The queue is emptied whatever the events are, which makes the next call count from here. The
    // result is -1 when the keyboard extension cannot be used.
    while (XPending(own)) {
        XEvent e;
        XNextEvent(own, &e);
        if (e.type == xkb_event && reinterpret_cast<XkbAnyEvent &>(e).xkb_type == XkbBellNotify)
            ++rung;
    }
    return rung;
}

} // namespace lorvo_test
