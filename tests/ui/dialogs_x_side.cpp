/* The X side of the dialog tests. */
#include "tests/ui/dialogs_x_side.h"

#include "tests/gui/gui_test_support.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/gui/window_x.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace lorvo_test {

namespace {

// Looks up the native alerts' widgets by name under the application shell, and reads dialog
// windows through an untyped gui_window pointer. Each alert function starts from box_of, which
// searches afresh on every call, so no widget is remembered between calls. Widgets and windows
// leave as plain integers, 0 meaning none. Functions that look at the server's picture sync first,
// so that drawing already requested is included. The waits at the end alternate a round trip and a
// dispatch with a caller's test until it holds or time runs out.
Widget box_of(int depth)
{
    char name[48];
    std::snprintf(name, sizeof name, "*nativeAlert%d", depth);
    return gui_globals.app_shell ? XtNameToWidget(gui_globals.app_shell, name) : nullptr;
}

std::string unparse(XmString s)
{
    if (!s)
        return "";
    char *c = static_cast<char *>(
        XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    // XmStringUnparse hands over memory of its own, so the text is copied before the free; XtFree
    // accepts null.
    std::string out = c ? c : "";
    XtFree(c);
    return out;
}

} // namespace

std::uintptr_t x_alert_box(int depth)
{
    return reinterpret_cast<std::uintptr_t>(box_of(depth));
}

std::uintptr_t x_alert_button(int depth, int n)
{
    Widget box = box_of(depth);
    if (!box)
        return 0;
    char name[32];
    // The name has no leading asterisk, so only a direct child of the box matches: n = 2 looks for
    // "button2".
    std::snprintf(name, sizeof name, "button%d", n);
    return reinterpret_cast<std::uintptr_t>(XtNameToWidget(box, name));
}

std::string x_button_label(std::uintptr_t button)
{
    XmString label = nullptr;
    // Motif returns a copy of a compound string resource, which the caller must free once it has
    // been unparsed.
    XtVaGetValues(reinterpret_cast<Widget>(button), XmNlabelString, &label, nullptr);
    std::string out = unparse(label);
    XmStringFree(label);
    return out;
}

// Compares widget identity, not labels. The alert must exist, since the box goes to XtVaGetValues
// without a check.
bool x_alert_is_default(int depth, std::uintptr_t button)
{
    Widget def = nullptr;
    XtVaGetValues(box_of(depth), XmNdefaultButton, &def, nullptr);
    return def == reinterpret_cast<Widget>(button);
}

std::string x_alert_message(int depth)
{
    XmString text = nullptr;
    XtVaGetValues(box_of(depth), XmNmessageString, &text, nullptr);
    /* The lines of the message, joined by newlines. */
    std::string out;
    XmStringContext context = nullptr;
    if (text && XmStringInitContext(&context, text)) {
        char *segment = nullptr;
        XmStringCharSet charset = nullptr;
        XmStringDirection direction{};
        Boolean separator = False;
        // Each pass yields one run of text and whether a line break follows it: "Disk full" with a
        // separator, then "Try again", gives two lines with no trailing newline.
        while (XmStringGetNextSegment(context, &segment, &charset, &direction, &separator)) {
            out += segment ? segment : "";
            if (separator)
                out += '\n';
            // The segment and its charset are allocated anew on every pass and belong to the
            // caller.
            XtFree(segment);
            XtFree(charset);
        }
        XmStringFreeContext(context);
    }
    XmStringFree(text);
    return out;
}

int x_alert_type(int depth)
{
    unsigned char type = 0;
    XtVaGetValues(box_of(depth), XmNdialogType, &type, nullptr);
    return type;
}

void x_alert_close_by_wm(int depth)
{
    // The box is a child of its dialog shell, and the shell is the window that a window manager
    // addresses.
    Widget shell = XtParent(box_of(depth));
    Display *d = XtDisplay(shell);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = XtWindow(shell);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, so it comes back through the application's own queue and takes effect only when that
    // is dispatched.
    XSendEvent(d, XtWindow(shell), False, NoEventMask, &e);
    XFlush(d);
}

bool x_alert_viewable(int depth)
{
    Widget box = box_of(depth);
    return box && XtIsRealized(box) && gui_window_isviewable(XtParent(box));
}

// All three results stay 0 when there is no box or its shell is not realized, so a zero width
// tells the caller that nothing was measured.
void x_alert_extent(int depth, int *x, int *width, int *screen_width)
{
    *x = *width = *screen_width = 0;
    Widget box = box_of(depth);
    if (!box || !XtIsRealized(XtParent(box)))
        return;
    Display *d = XtDisplay(box);
    XSync(d, False);
    XWindowAttributes a{};
    XGetWindowAttributes(d, XtWindow(XtParent(box)), &a);
    Window child = None;
    int y = 0;
    // Translates the shell's own corner (0, 0), which gives its place on the root even if a window
    // manager has put it inside a frame. The y result is required by the call but dropped.
    XTranslateCoordinates(d, XtWindow(XtParent(box)), DefaultRootWindow(d), 0, 0, x, &y, &child);
    *width = a.width;
    *screen_width = WidthOfScreen(a.screen);
}

void x_canvas_root_point(void *gui_window_ptr, int x, int y, int *rx, int *ry)
{
    auto *w = static_cast<gui_window *>(gui_window_ptr);
    Window child = None;
    XTranslateCoordinates(gui_globals.display, XtWindow(w->canvas), DefaultRootWindow(gui_globals.display), x, y,
                          rx, ry, &child);
}

int x_dark_pixels(void *gui_window_ptr, int left, int top, int right, int bottom)
{
    auto *w = static_cast<gui_window *>(gui_window_ptr);
    Display *d = gui_globals.display;
    XSync(d, False);
    // The image has its own origin: for left 10 and right 30 it is 20 wide, and the loops below
    // run x from 0 to 19.
    XImage *image = XGetImage(d, XtWindow(w->canvas), left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    XWindowAttributes a{};
    XGetWindowAttributes(d, XtWindow(w->canvas), &a);
    int dark = 0;
    for (int y = 0; y < bottom - top; ++y) {
        for (int x = 0; x < right - left; ++x) {
            XColor c{};
            c.pixel = XGetPixel(image, x, y);
            // Pixel values are indexes or packed bits that depend on the visual, so the server
            // turns each into red, green and blue through the canvas's colormap. This is a round
            // trip per pixel, so large rectangles are slow.
            XQueryColor(d, a.colormap, &c);
            // X colour components run to 0xFFFF, so 0x8000 is the half-way mark; pure red, at
            // 0xFFFF in one component, is not dark.
            if (c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000)
                ++dark;
        }
    }
    XDestroyImage(image);
    return dark;
}

XCanvasWidget x_canvas_widget(void *gui_window_ptr, const char *name)
{
    auto *w = static_cast<gui_window *>(gui_window_ptr);
    XCanvasWidget out;
    const std::string path = std::string("*") + name;
    // The asterisk lets the name match at any depth below the canvas. A miss returns the struct
    // with its defaults, found being false.
    Widget widget = XtNameToWidget(w->canvas, path.c_str());
    if (!widget)
        return out;
    out.found = true;
    out.managed = XtIsManaged(widget);
    // Xt stores each value in the resource's own size, so these must be Position and Dimension
    // variables and are widened to int afterwards.
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XtVaGetValues(widget, XmNx, &x, XmNy, &y, XmNwidth, &width, XmNheight, &height, nullptr);
    out.x = x;
    out.y = y;
    out.width = width;
    out.height = height;
    return out;
}

void x_canvas_size(void *gui_window_ptr, int *width, int *height)
{
    auto *w = static_cast<gui_window *>(gui_window_ptr);
    Dimension cw = 0, ch = 0;
    XtVaGetValues(w->canvas, XmNwidth, &cw, XmNheight, &ch, nullptr);
    *width = cw;
    *height = ch;
}

bool x_window_png(void *gui_window_ptr, const std::string &png)
{
    auto *w = static_cast<gui_window *>(gui_window_ptr);
    XSync(gui_globals.display, False);
    const std::string command = "xwd -silent -display '" + std::string(DisplayString(gui_globals.display)) +
                                "' -id " + std::to_string(XtWindow(w->shell)) + " | convert xwd:- '" + png +
                                "' 2>/dev/null";
    // The status of a pipeline is that of its last command, so this reports whether convert
    // succeeded.
    return std::system(command.c_str()) == 0;
}

std::uintptr_t x_shell_window(void *gui_window_ptr)
{
    auto *w = static_cast<gui_window *>(gui_window_ptr);
    return w && w->shell && XtIsRealized(w->shell) ? XtWindow(w->shell) : 0;
}

bool x_window_viewable(void *gui_window_ptr)
{
    const std::uintptr_t shell = x_shell_window(gui_window_ptr);
    if (!shell)
        return false;
    XWindowAttributes a{};
    // IsViewable requires every ancestor to be mapped too, so a mapped shell inside an unmapped
    // frame does not count.
    return XGetWindowAttributes(gui_globals.display, shell, &a) && a.map_state == IsViewable;
}

bool x_window_drawn(void *gui_window_ptr)
{
    auto *w = static_cast<gui_window *>(gui_window_ptr);
    // The order matters: the viewable test rejects a null window or an unrealized shell before the
    // canvas is touched.
    return x_window_viewable(gui_window_ptr) && w->canvas && XtIsRealized(w->canvas) &&
           ui_queued_exposures(XtWindow(w->canvas)) == 0;
}

void x_handle_sent()
{
    XSync(gui_globals.display, False);
    gui_dispatch();
}

// The condition is tested after each dispatch and before the clock, so it is tried at least once
// even with ms at 0. A slow dispatch or condition can make the wait overrun.
bool x_until(const std::function<bool()> &done, int ms)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        x_handle_sent();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // The short sleep keeps the loop from spinning while other processes and the server get on
        // with their work.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace lorvo_test
