/* The X side of the user-interface suites: the X application, widgets of
 * a canvas, and what other clients see of the shells. */
#include "tests/ui/ui_x_side.h"

#include "tests/common/test_support.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/gui/window_x.h"
#include "toolbox/gui/xapp.h"

#include <X11/IntrinsicP.h>
#include <Xm/Label.h>
#include <Xm/ScrollBar.h>
#include <Xm/ToggleB.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <unistd.h>
#include <string>

namespace lorvo_test {

bool x_start_app()
{
    return start_gui_app("X11");
}

gui_window *x_make_gui_window(const char *name, int h, int v, int width, int height, bool shown)
{
    gui_window *w = gui_window_create(name, 0, 0, 0);
    gui_window_set(w, kGwKind, 16 | 32 | 64 | 0x8000);
    gui_window_set(w, kGwTitle, reinterpret_cast<std::intptr_t>(name));
    // Size and position are handed over as addresses of pairs of 16-bit numbers, width before
    // height and h before v.
    const std::int16_t size[2] = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
    gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
    const std::int16_t at[2] = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)};
    gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(at));
    // Mapped last, so that the title, size and position are already set when the window is shown.
    if (shown)
        gui_window_set(w, kGwMapped, 1);
    XSync(gui_globals.display, False);
    pump(100);
    return w;
}

XWidgetState x_widget(gui_window *window, const char *name)
{
    XWidgetState s;
    // Lets pending events change the widgets first, so the state read is the settled one.
    pump(30);
    if (!window || !window->canvas)
        return s;
    // The leading "*" lets the name match at any depth below the canvas, not just among its direct
    // children.
    const std::string path = std::string("*") + name;
    Widget w = XtNameToWidget(window->canvas, path.c_str());
    if (!w)
        return s;
    s.found = true;
    s.managed = XtIsManaged(w);
    // True only if the widget's ancestors are sensitive too.
    s.sensitive = XtIsSensitive(w);
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    s.x = x;
    s.y = y;
    s.width = width;
    s.height = height;
    s.widget_class = XtClass(w)->core_class.class_name;
    // This is None until the widget is realized.
    s.window = XtWindow(w);
    if (XmIsScrollBar(w)) {
        int value = 0, minimum = 0, maximum = 0, slider = 0;
        XtVaGetValues(w, XmNvalue, &value, XmNminimum, &minimum, XmNmaximum, &maximum, XmNsliderSize, &slider,
                      nullptr);
        // The scroll bar's numbers are read as thousandths. The slider's length is taken off the
        // maximum, since Motif keeps value + slider within it: maximum 110000 with slider 10000
        // gives 100, the highest value that can be reached.
        s.value = value / 1000;
        s.minimum = minimum / 1000;
        s.maximum = (maximum - slider) / 1000;
    }
    if (XmIsToggleButton(w))
        s.set = XmToggleButtonGetState(w);
    // Motif's toggle button is a subclass of the label, so a toggle passes both tests and gets its
    // label as well as its state.
    if (XmIsLabel(w)) {
        XmString label = nullptr;
        XtVaGetValues(w, XmNlabelString, &label, nullptr);
        char *text = nullptr;
        // Both the compound string from XtVaGetValues and the text extracted from it are copies
        // owned by this function, hence the two frees.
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
    // The canvas must be realized, as the translation starts from its X window.
    Window child;
    XTranslateCoordinates(gui_globals.display, XtWindow(window->canvas), DefaultRootWindow(gui_globals.display), x,
                          y, rx, ry, &child);
}

void x_pump(int ms)
{
    pump(ms);
}

void x_refresh_pointer()
{
    // Called for its effect on the stored pointer state; the result is not used.
    gui_get_pointer();
}

namespace {

bool pointer_at(int rx, int ry)
{
    Display *d = gui_globals.display;
    Window root = None, child = None;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Fails as well when the pointer is on another screen, so that case counts as not there.
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) && x == rx && y == ry;
}

} // namespace

bool x_pointer_to(int rx, int ry)
{
    // With the pointer already in place nothing is sent, so no motion event follows either.
    if (pointer_at(rx, ry))
        return true;
    // Standard error is joined to the output, so x_run's result would include xdotool's messages.
    x_run("DISPLAY=" + x_display() + " xdotool mousemove " + std::to_string(rx) + " " + std::to_string(ry) +
          " 2>&1");
    /* xdotool has sent the motion when it ends; the server may still be
     * working through it on a loaded machine. */
    for (int i = 0; i < 500; ++i) {
        if (pointer_at(rx, ry))
            return true;
        // 500 waits of 10 ms make about 5 seconds before the move is given up as failed.
        usleep(10000);
    }
    return false;
}

void x_button(int button, bool down)
{
    // Pressing and releasing are separate runs of xdotool, so the button stays down between two
    // calls and a test can drag in the meantime.
    x_run("DISPLAY=" + x_display() + " xdotool " + (down ? "mousedown " : "mouseup ") + std::to_string(button) +
          " 2>&1");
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

void x_disarm_message_box_reader()
{
    disarm_message_box_reader();
}

int x_non_white_pixels(gui_window *window, int x, int y, int width, int height)
{
    // Gives outstanding redraws time to reach the window before its pixels are read.
    pump(100);
    Display *d = gui_globals.display;
    // The rectangle must lie within the window and on the screen, or the server answers with an
    // error instead of an image.
    XImage *image = XGetImage(d, XtWindow(window->canvas), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    Visual *visual = DefaultVisual(d, DefaultScreen(d));
    int coloured = 0;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            XColor c{};
            c.pixel = XGetPixel(image, col, row);
            if (visual->c_class == TrueColor) {
                // Each channel is scaled in place from its mask to 0..65535, without shifting it
                // down. With the red mask 0xFF0000, a pixel with red 0x80 gives 128 * 65535 / 255
                // = 32896, and full red gives 65535.
                c.red = static_cast<unsigned short>((c.pixel & visual->red_mask) ? (c.pixel & visual->red_mask) * 65535 / visual->red_mask : 0);
                c.green = static_cast<unsigned short>((c.pixel & visual->green_mask) ? (c.pixel & visual->green_mask) * 65535 / visual->green_mask : 0);
                c.blue = static_cast<unsigned short>((c.pixel & visual->blue_mask) ? (c.pixel & visual->blue_mask) * 65535 / visual->blue_mask : 0);
            } else {
                // Other visuals need the server to look the pixel up in the colormap, one round
                // trip for each pixel.
                XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
            }
            // White means all three channels at their full value; the faintest tint already
            // counts.
            if (c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF)
                ++coloured;
        }
    XDestroyImage(image);
    return coloured;
}

bool x_screenshot(gui_window *window, const std::string &png)
{
    pump(200);
    const std::string id = std::to_string(XtWindow(window->shell));
    x_run("xwd -silent -display " + x_display() + " -id " + id + " | convert xwd:- " + png + " 2>/dev/null");
    // Success is judged by a file that exists and is not empty, because the pipeline's own status
    // is not looked at.
    return !x_run("test -s " + png + " && echo yes").empty();
}


bool ui_start_x(const char *fixture, const std::vector<std::string> &extra)
{
    configure_for_start_up();
    return start_gui_app(fixture, extra);
}

XGeometry ui_x_geometry(std::uintptr_t window)
{
    XGeometry g;
    Display *d = gui_get_display();
    // Makes the server work through the requests already sent, so the geometry includes them.
    XSync(d, False);
    XWindowAttributes a;
    if (!window || !XGetWindowAttributes(d, static_cast<Window>(window), &a))
        return g;
    Window child = None;
    // The attributes give a position relative to the parent, which under a window manager is a
    // frame; the window's origin is therefore translated to the root.
    XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
    g.exists = true;
    // Viewable asks more than mapped: every ancestor must be mapped too.
    g.viewable = a.map_state == IsViewable;
    return g;
}

std::uintptr_t ui_shell_of(std::uintptr_t window)
{
    Display *d = gui_get_display();
    Window w = static_cast<Window>(window), root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    /* Up to the first ancestor that carries WM_NAME: the shell. */
    while (w) {
        char *name = nullptr;
        // The window itself is tried first, so passing a shell returns that same shell.
        if (XFetchName(d, w, &name) && name) {
            XFree(name);
            return w;
        }
        if (!XQueryTree(d, w, &root, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        // The top was reached without finding a name: 0 tells the caller there is no shell.
        if (parent == root)
            return 0;
        w = parent;
    }
    return 0;
}

std::string ui_wm_name(std::uintptr_t shell)
{
    char *name = nullptr;
    std::string s;
    if (XFetchName(gui_get_display(), static_cast<Window>(shell), &name) && name) {
        s = name;
        XFree(name);
    }
    return s;
}

bool ui_is_transient(std::uintptr_t shell)
{
    Window for_window = None;
    // Only the presence of the hint counts; which window it names is not reported.
    return XGetTransientForHint(gui_get_display(), static_cast<Window>(shell), &for_window) != 0;
}

namespace {

/* The child of the root window that holds w (its frame under a window
 * manager). */
Window root_child(Display *d, Window w)
{
    Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    // Climbs until the parent is the root. For root > frame > shell > canvas, starting at the
    // canvas, it returns the frame; without a window manager it returns the shell.
    while (XQueryTree(d, w, &root, &parent, &children, &n)) {
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return w;
        w = parent;
    }
    return None;
}

} // namespace

std::uintptr_t ui_frame_of(std::uintptr_t window)
{
    Display *d = gui_get_display();
    XSync(d, False);
    // The sync above lets reparenting requests already sent take effect before the climb.
    return root_child(d, static_cast<Window>(window));
}

std::vector<std::uintptr_t> ui_stacking(const std::vector<std::uintptr_t> &windows)
{
    Display *d = gui_get_display();
    XSync(d, False);
    std::vector<Window> frames;
    // Stacking order exists only among siblings, so each window is stood for by its ancestor
    // directly under the root.
    for (std::uintptr_t w : windows)
        frames.push_back(root_child(d, static_cast<Window>(w)));
    Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    std::vector<std::uintptr_t> order;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return order;
    // XQueryTree lists children from bottom to top, so the walk backwards gives the topmost first:
    // for {A, B} with B's frame above A's the result is {B, A}. A window whose frame is not among
    // the children is left out.
    for (unsigned i = n; i-- > 0;)
        for (std::size_t k = 0; k < frames.size(); ++k)
            if (frames[k] == children[i])
                order.push_back(windows[k]);
    if (children)
        XFree(children);
    return order;
}

void ui_send_delete(std::uintptr_t shell)
{
    Display *d = gui_get_display();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(shell);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 makes the receiver read the data as longs: the protocol's atom first, then the
    // time.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is how a window manager asks a program to close.
    XSendEvent(d, static_cast<Window>(shell), False, NoEventMask, &e);
    XSync(d, False);
}

bool ui_xdotool_move(std::uintptr_t shell, int x, int y)
{
    const std::string cmd = "DISPLAY='" + std::string(DisplayString(gui_get_display())) + "' xdotool windowmove " +
                            std::to_string(shell) + " " + std::to_string(x) + " " + std::to_string(y) +
                            " >/dev/null 2>&1";
    // True only if the shell ran and xdotool exited with 0. It does not wait for the window
    // manager to carry out the move.
    return std::system(cmd.c_str()) == 0;
}

bool ui_xdotool_size(std::uintptr_t shell, int width, int height)
{
    const std::string cmd = "DISPLAY='" + std::string(DisplayString(gui_get_display())) + "' xdotool windowsize " +
                            std::to_string(shell) + " " + std::to_string(width) + " " + std::to_string(height) +
                            " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

namespace {

/* The other client's connection, kept while its windows live. */
Display *cover_display()
{
    // Opened at the first call and kept for the process. A failed opening is kept as well, and
    // callers then take their null path. Windows made on this connection vanish if it is closed,
    // so it stays open.
    static Display *d = XOpenDisplay(DisplayString(gui_get_display()));
    return d;
}

} // namespace

std::uintptr_t ui_cover(int x, int y, int width, int height)
{
    Display *d = cover_display();
    if (!d)
        return 0;
    XSetWindowAttributes a{};
    // Override-redirect keeps the window manager from framing or placing the cover, so it lands
    // exactly at x, y.
    a.override_redirect = True;
    a.background_pixel = BlackPixel(d, DefaultScreen(d));
    const Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, w);
    // On return the server has mapped the cover, so exposures caused by later changes already take
    // it into account.
    XSync(d, False);
    return w;
}

void ui_uncover(std::uintptr_t cover)
{
    if (Display *d = cover_display()) {
        // Destroyed over the connection that made it; the areas it hid are then exposed to the
        // program.
        XDestroyWindow(d, static_cast<Window>(cover));
        XSync(d, False);
    }
}

XGeometry ui_popup_at(int rx, int ry)
{
    XGeometry found;
    Display *d = cover_display();
    if (!d)
        return found;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return found;
    // From the top of the stack down, so where pop-ups overlap the one the user sees is found.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes a{};
        // Menus and similar pop-ups bypass the window manager, which the override-redirect flag
        // shows; framed windows are skipped.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || !a.override_redirect)
            continue;
        // Right and bottom edges are exclusive: x 100 with width 50 covers 100 to 149. The
        // position needs no translation, as the parent is the root.
        if (rx < a.x || ry < a.y || rx >= a.x + a.width || ry >= a.y + a.height)
            continue;
        found = XGeometry{a.x, a.y, a.width, a.height, true};
        break;
    }
    if (children)
        XFree(children);
    return found;
}

std::string ui_wm_class_name(std::uintptr_t shell)
{
    XClassHint hint{};
    XSync(gui_get_display(), False);
    if (!XGetClassHint(gui_get_display(), static_cast<Window>(shell), &hint))
        return "";
    std::string name = hint.res_name ? hint.res_name : "";
    // Xlib allocates both strings of the hint, so the class is freed too although only the name is
    // returned.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

std::pair<int, int> ui_min_size(std::uintptr_t shell)
{
    XSizeHints hints{};
    long supplied = 0;
    XSync(gui_get_display(), False);
    // The flag must be tested as well as the call: hints can exist without a minimum size, and
    // {-1, -1} covers both cases.
    if (!XGetWMNormalHints(gui_get_display(), static_cast<Window>(shell), &hints, &supplied) ||
        !(hints.flags & PMinSize))
        return {-1, -1};
    return {hints.min_width, hints.min_height};
}

int ui_root_dark_pixels(int x, int y, int width, int height)
{
    Display *d = cover_display();
    if (!d)
        return -1;
    // Read from the root, so the image takes in whatever windows are shown in that area, not one
    // window's content.
    XImage *image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int dark = 0;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            XColor c{};
            c.pixel = XGetPixel(image, col, row);
            XQueryColor(d, DefaultColormapOfScreen(DefaultScreenOfDisplay(d)), &c);
            // All three channels must be below a quarter of full brightness, so pure red is not
            // dark while a dark grey is.
            if (c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000)
                ++dark;
        }
    XDestroyImage(image);
    return dark;
}

bool ui_screenshot(const std::string &png)
{
    const std::string cmd = "xwd -root -display '" + std::string(DisplayString(gui_get_display())) +
                            "' 2>/dev/null | convert xwd:- '" + png + "' 2>/dev/null";
    // The shell reports the status of the last command in the pipe, so the result is that of
    // convert.
    return std::system(cmd.c_str()) == 0;
}

void ui_raise(std::uintptr_t shell)
{
    XRaiseWindow(gui_get_display(), static_cast<Window>(shell));
    XSync(gui_get_display(), False);
}

namespace {

// A single pending action for the process: arming a second press replaces the first.
void (*press_action)() = nullptr;

void run_press_action(Widget widget, XtPointer, XEvent *event, Boolean *)
{
    if (event->type != ButtonPress || !press_action)
        return;
    // The action is copied and the handler taken off before the call, so the action runs once and
    // may itself arm the next press.
    void (*action)() = press_action;
    press_action = nullptr;
    // Xt removes a handler only if procedure and client data match those given when it was added.
    XtRemoveEventHandler(widget, ButtonPressMask, False, run_press_action, nullptr);
    action();
}

} // namespace

bool ui_on_next_press(gui_window *window, const char *widget, void (*action)())
{
    // Without a leading "*" a plain name finds only a direct child of the canvas; nil stands for
    // the canvas itself.
    Widget target = widget ? XtNameToWidget(window->canvas, widget) : window->canvas;
    if (!target)
        return false;
    press_action = action;
    XtAddEventHandler(target, ButtonPressMask, False, run_press_action, nullptr);
    return true;
}

unsigned long ui_next_request()
{
    // The serial number of the next request, read without a round trip. The difference between two
    // readings is the number of requests sent in between.
    return NextRequest(gui_globals.display);
}

int ui_queued_exposures(std::uintptr_t window)
{
    Display *d = gui_globals.display;
    // Brings the events the server has already generated into the local queue, where they can be
    // counted.
    XSync(d, False);
    struct Count {
        Window window;
        int exposures;
    } count{static_cast<Window>(window), 0};
    XEvent event;
    XCheckIfEvent(
        d, &event,
        [](Display *, XEvent *e, XPointer arg) -> Bool {
            auto *c = reinterpret_cast<Count *>(arg);
            if (e->type == Expose && e->xexpose.window == c->window)
                ++c->exposures;
            // Never accepting an event makes XCheckIfEvent go through the whole queue and remove
            // nothing, so the program still gets its exposures.
            return False;
        },
        reinterpret_cast<XPointer>(&count));
    return count.exposures;
}

int ui_selection_timeout_ms()
{
    return static_cast<int>(XtAppGetSelectionTimeout(gui_globals.app));
}

} // namespace lorvo_test
