/* The X side of the check of the editor's menu bar and cursor. */
#include "tests/shell/menubar_x_side.h"

#include "tests/gui/gui_test_support.h"
#include "toolbox/gui/gui.h"
#include "toolbox/gui/window_x.h"

#include <X11/extensions/Xfixes.h>
#include <Xm/CascadeB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>

namespace lorvo_test {

namespace {

// The list belongs to the parent widget, so it is copied and not freed. Unmanaged children are
// left out, so positions count only the items laid out.
std::vector<Widget> children_of(Widget parent)
{
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(parent, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    std::vector<Widget> out;
    for (Cardinal i = 0; i < n; ++i)
        if (XtIsManaged(children[i]))
            out.push_back(children[i]);
    return out;
}

std::string unparse(XmString s)
{
    if (!s)
        return "";
    // The unparsed text is allocated for the caller; it is copied into the string, then released
    // with XtFree, which accepts null.
    char *c = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                  XmOUTPUT_ALL));
    std::string out = c ? c : "";
    XtFree(c);
    return out;
}

// Motif hands out a copy of a label's compound string, which has to be freed here once its text is
// taken.
std::string text_resource(Widget w, const char *resource)
{
    XmString s = nullptr;
    XtVaGetValues(w, resource, &s, nullptr);
    std::string out = unparse(s);
    if (s)
        XmStringFree(s);
    return out;
}

} // namespace

std::vector<std::uintptr_t> x_bar_cascades()
{
    std::vector<std::uintptr_t> out;
    if (!gui_globals.menu_shell)
        return out;
    for (Widget w : children_of(gui_globals.menu_shell->menu_bar))
        if (XmIsCascadeButton(w))
            out.push_back(reinterpret_cast<std::uintptr_t>(w));
    return out;
}

std::uintptr_t x_bar_traversed()
{
    if (!gui_globals.menu_shell)
        return 0;
    Widget w = XmGetFocusWidget(gui_globals.menu_shell->menu_bar);
    // The focus widget counts only as a direct child of the bar; anything else, null included,
    // gives 0.
    return w && XtParent(w) == gui_globals.menu_shell->menu_bar ? reinterpret_cast<std::uintptr_t>(w) : 0;
}

void x_round_trip()
{
    XSync(gui_globals.display, False);
}

bool x_queue_empty()
{
    // QueuedAlready neither flushes nor reads the connection, so events still on their way go
    // unseen unless x_round_trip was called first.
    return XEventsQueued(gui_globals.display, QueuedAlready) == 0;
}

std::string x_widget_label(std::uintptr_t widget)
{
    return text_resource(reinterpret_cast<Widget>(widget), XmNlabelString);
}

std::string x_widget_name(std::uintptr_t widget)
{
    return XtName(reinterpret_cast<Widget>(widget));
}

std::vector<XMenuEntry> x_pane_entries(std::uintptr_t cascade)
{
    std::vector<XMenuEntry> out;
    Widget pane = nullptr;
    XtVaGetValues(reinterpret_cast<Widget>(cascade), XmNsubMenuId, &pane, nullptr);
    if (!pane)
        return out;
    for (Widget w : children_of(pane)) {
        XMenuEntry e;
        // A separator has no label to ask for, so its entry keeps empty strings.
        if (XmIsSeparator(w)) {
            e.separator = true;
        } else {
            e.cascade = XmIsCascadeButton(w);
            e.label = text_resource(w, XmNlabelString);
            e.accelerator = text_resource(w, XmNacceleratorText);
        }
        out.push_back(e);
    }
    return out;
}

std::uintptr_t x_pane_widget(std::uintptr_t cascade, std::size_t index)
{
    Widget pane = nullptr;
    XtVaGetValues(reinterpret_cast<Widget>(cascade), XmNsubMenuId, &pane, nullptr);
    if (!pane)
        return 0;
    const std::vector<Widget> items = children_of(pane);
    // Separators take an index too, as in x_pane_entries: with Open, a separator and Quit, Quit is
    // 2. An index past the end gives 0.
    return index < items.size() ? reinterpret_cast<std::uintptr_t>(items[index]) : 0;
}

std::string x_label_of(const std::string &mac_text)
{
    const char *remapped = gui_string_remap(mac_text.c_str(), 0, 0, 0, 0);
    return remapped ? remapped : "";
}

bool x_cursor_seen(XCursorSeen *out)
{
    Display *d = gui_globals.display;
    if (!d)
        return false;
    XSync(d, False);
    XFixesCursorImage *image = XFixesGetCursorImage(d);
    if (!image)
        return false;
    out->width = image->width;
    out->height = image->height;
    out->xhot = image->xhot;
    out->yhot = image->yhot;
    out->pixels.clear();
    // XFixes stores each 32-bit ARGB pixel in an unsigned long, which may be 64 bits wide; the
    // mask keeps the low 32. A 16 by 16 cursor gives 256 entries.
    for (int i = 0; i < image->width * image->height; ++i)
        out->pixels.push_back(static_cast<std::uint32_t>(image->pixels[i] & 0xFFFFFFFFul));
    XFree(image);
    return true;
}

bool x_gui_window_viewable(void *gui_window_ptr)
{
    const auto *w = static_cast<gui_window *>(gui_window_ptr);
    // An unrealized shell has no X window yet, so XtWindow would give nothing to ask the server
    // about.
    if (!w || !w->shell || !XtIsRealized(w->shell))
        return false;
    XWindowAttributes a{};
    // IsViewable also requires every ancestor to be mapped, so a window mapped inside an unmapped
    // frame does not pass.
    return XGetWindowAttributes(gui_globals.display, XtWindow(w->shell), &a) && a.map_state == IsViewable;
}

bool x_gui_window_has_keyboard(void *gui_window_ptr)
{
    const auto *w = static_cast<gui_window *>(gui_window_ptr);
    if (!x_gui_window_viewable(gui_window_ptr))
        return false;
    Display *d = gui_globals.display;
    const Window top = XtWindow(w->shell);
    /* The window or one inside it, walked up to the root. */
    auto inside = [&](Window at) {
        // None and PointerRoot are special focus values, not windows, and querying them would
        // raise an X error. Starting from the root itself also ends here, as its parent is None.
        while (at != None && at != PointerRoot) {
            if (at == top)
                return true;
            Window root = None, parent = None, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(d, at, &root, &parent, &children, &n))
                return false;
            if (children)
                XFree(children);
            if (parent == root)
                return false;
            at = parent;
        }
        return false;
    };
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // With a fixed focus the pointer does not matter; a focus of None yields false. Under
    // PointerRoot, keys go to the window beneath the pointer, so that one is looked up instead.
    if (focus != PointerRoot)
        return inside(focus);
    Window root = None, child = None;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned mask = 0;
    Window at = DefaultRootWindow(d);
    /* The deepest window under the pointer. */
    while (XQueryPointer(d, at, &root, &child, &rx, &ry, &x, &y, &mask) && child != None)
        at = child;
    // Over bare background the descent stops at the root, and the answer is false.
    return inside(at);
}

} // namespace lorvo_test
