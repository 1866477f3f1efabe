/* The shared helpers of gui_test_support.h. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/gui/gui_test_support.h"

#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"

#include <X11/Shell.h>
#include <Xm/DrawingA.h>
#include <Xm/MessageB.h>


#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace lorvo_test {

namespace {

bool app_started = false;
std::vector<std::string> app_args;
std::vector<char *> app_argv;

} // namespace

bool start_gui_app(const std::string &fixture, const std::vector<std::string> &extra)
{
    if (app_started)
        return gui_globals.display != nullptr;
    const std::string name = display_name(fixture);
    if (name.empty())
        return false;
    mac_init();
    app_args = {"lorvo", "-display", name};
    app_args.insert(app_args.end(), extra.begin(), extra.end());
    for (std::string &a : app_args)
        app_argv.push_back(a.data());
    app_argv.push_back(nullptr);
    /* The suites share one display: started under the focus lock, the
     * application's start-up takes no selection from the other suites'
     * applications (whose waits a SelectionClear would end); the lock is
     * released once it runs. */
    configure_focus_lock(true);
    gui_app_init(static_cast<int>(app_args.size()), app_argv.data(), kTestCreator, "lorvo", nullptr);
    configure_focus_lock(false);
    lg_darudivo_focus_lock(0);
    mac_init_input();
    app_started = true;
    return gui_globals.display != nullptr;
}

void *hide_app_display()
{
    void *display = gui_globals.display;
    gui_globals.display = nullptr;
    return display;
}

void restore_app_display(void *display)
{
    if (display)
        gui_globals.display = static_cast<Display *>(display);
}

Display *own_display(const std::string &fixture)
{
    static std::map<std::string, Display *> opened;
    auto it = opened.find(fixture);
    if (it != opened.end())
        return it->second;
    const std::string name = display_name(fixture);
    Display *d = name.empty() ? nullptr : XOpenDisplay(name.c_str());
    opened[fixture] = d;
    return d;
}

void pump(int ms)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        XSync(gui_globals.display, False);
        gui_event_unpark();
        while (const XtInputMask mask = XtAppPending(gui_globals.app)) {
            /* XtAppNextEvent would wait for an X event after running a
             * timer: timers and alternate input are processed alone. */
            if (!(mask & XtIMXEvent)) {
                XtAppProcessEvent(gui_globals.app, mask);
                continue;
            }
            XEvent event;
            XtAppNextEvent(gui_globals.app, &event);
            if (gui_event_translate(&event))
                XtDispatchEvent(&event);
            gui_event_unpark();
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= ms)
            break;
        usleep(5000);
    }
}

Widget focus_widget(int x, int y)
{
    static Widget area = nullptr;
    if (area) {
        XRaiseWindow(gui_globals.display, XtWindow(XtParent(area)));
        XSync(gui_globals.display, False);
        return area;
    }
    Widget shell = XtVaCreatePopupShell("testShell", topLevelShellWidgetClass, gui_globals.app_shell, XmNvisual,
                                        gui_globals.visual, XmNdepth, gui_globals.depth, XmNcolormap,
                                        gui_globals.colormap, XmNwidth, 200, XmNheight, 150, XmNx, x, XmNy, y,
                                        nullptr);
    area = XtVaCreateManagedWidget("testArea", xmDrawingAreaWidgetClass, shell, XmNwidth, 200, XmNheight, 150,
                                   nullptr);
    XtPopup(shell, XtGrabNone);
    XSync(gui_globals.display, False);
    pump(100);
    return area;
}

} // namespace lorvo_test
