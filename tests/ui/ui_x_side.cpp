/* The X side of the user-interface suites. */
#include "tests/ui/ui_x_side.h"

#include "tests/common/test_support.h"
#include "tests/gui/gui_test_support.h"
#include "toolbox/gui/window_x.h"

#include <X11/IntrinsicP.h>
#include <Xm/Label.h>
#include <Xm/ScrollBar.h>
#include <Xm/ToggleB.h>


namespace lorvo_test {

bool x_start_app()
{
    return start_gui_app("X11");
}

gui_window *x_make_gui_window(const char *name, int h, int v, int width, int height, bool shown)
{
    gui_window *w = gui_window_create(name, 0, 0, 0);
    gui_window_set(w, 10, 16 | 32 | 64 | 0x8000);
    gui_window_set(w, 9, reinterpret_cast<std::intptr_t>(name));
    const std::int16_t size[2] = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
    gui_window_set(w, 3, reinterpret_cast<std::intptr_t>(size));
    const std::int16_t at[2] = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)};
    gui_window_set(w, 2, reinterpret_cast<std::intptr_t>(at));
    if (shown)
        gui_window_set(w, 0, 1);
    XSync(gui_globals.display, False);
    pump(100);
    return w;
}

XWidgetState x_widget(gui_window *window, const char *name)
{
    XWidgetState s;
    pump(30);
    if (!window || !window->canvas)
        return s;
    const std::string path = std::string("*") + name;
    Widget w = XtNameToWidget(window->canvas, path.c_str());
    if (!w)
        return s;
    s.found = true;
    s.managed = XtIsManaged(w);
    s.sensitive = XtIsSensitive(w);
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    s.x = x;
    s.y = y;
    s.width = width;
    s.height = height;
    s.widget_class = XtClass(w)->core_class.class_name;
    if (XmIsScrollBar(w)) {
        int value = 0, minimum = 0, maximum = 0, slider = 0;
        XtVaGetValues(w, XmNvalue, &value, XmNminimum, &minimum, XmNmaximum, &maximum, XmNsliderSize, &slider,
                      nullptr);
        s.value = value / 1000;
        s.minimum = minimum / 1000;
        s.maximum = (maximum - slider) / 1000;
    }
    if (XmIsToggleButton(w))
        s.set = XmToggleButtonGetState(w);
    if (XmIsLabel(w)) {
        XmString label = nullptr;
        XtVaGetValues(w, XmNlabelString, &label, nullptr);
        char *text = nullptr;
        if (label && XmStringGetLtoR(label, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &text) && text) {
            s.label = text;
            XtFree(text);
        }
        if (label)
            XmStringFree(label);
    }
    return s;
}

void x_root_point(gui_window *window, int x, int y, int *rx, int *ry)
{
    Window child;
    XTranslateCoordinates(gui_globals.display, XtWindow(window->canvas), DefaultRootWindow(gui_globals.display), x,
                          y, rx, ry, &child);
}

void x_pump(int ms)
{
    pump(ms);
}

std::string x_run(const std::string &command)
{
    return run_command(command);
}

std::string x_display()
{
    return DisplayString(gui_globals.display);
}

void x_arm_message_box_reader()
{
    arm_message_box_reader();
}

bool x_screenshot(gui_window *window, const std::string &png)
{
    pump(200);
    const std::string id = std::to_string(XtWindow(window->shell));
    x_run("xwd -silent -display " + x_display() + " -id " + id + " | convert xwd:- " + png + " 2>/dev/null");
    return !x_run("test -s " + png + " && echo yes").empty();
}

} // namespace lorvo_test
