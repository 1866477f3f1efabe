/* GUI windows: every Mac window has a twin here, a Motif top-level shell
 * holding the form "windowManager" and the drawing area "windowCanvas".
 * The Window Manager drives it through gui_window_set and gui_window_get;
 * what the server and the window manager do to it goes back to the
 * Window Manager through the GUI layer's hooks (gui_hooks.h). */
#include "toolbox/gui/window_x.h"

#include "toolbox/gui/drop.h"
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/xmac.h"

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/MwmUtil.h>
#include <Xm/Protocols.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

static bool restack_keeps_floaters(gui_window *w, gui_window *behind);
static Window lowest_floater(gui_window *w);
static Window lowest_floater_over(gui_window *w);
static void joined_under_floaters(gui_window *w);
static void restacked_in_place(Window w, unsigned long from);
static void restacked_until(unsigned long to);
static bool floaters_known_in_place();
static Window root_child_of(Display *d, Window w);
static void popped_up(gui_window *w, unsigned long from, unsigned long to);
static void window_changed(gui_window *w);

namespace {

/* The window that is highlighted (the Mac front window), nil when none. */
gui_window *highlighted = nullptr;
/* The pending delivery of a focus change. */
XtIntervalId focus_timer = 0;
gui_window *focus_pending = nullptr;

bool motif_wm()
{
    return gui_globals.flags & kGuiFlagMotifWm;
}

/* The text shown for each Mac Roman byte from 0x80 in a title, without a
 * Motif window manager (whose titles show ISO 8859-1). */
const char *const kTitleText[128] = {
    "A:", "Ao", "C", "E", "N", "O", "U", "a", "a", "a", "a:", "a", "ao", "c", "e", "e",         /* 80 */
    "e", "e", "i", "i", "i", "i", "n", "o", "o", "o", "o", "o", "u", "u", "u", "u",            /* 90 */
    "?", "o", "c", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "AE", "?",           /* A0 */
    "?", "+-", "?", ">=", "?", "?", "?", "?", "?", "?", "?", "?", "?", "o", "ae", "o/",        /* B0 */
    "?", "!", "?", "?", "f", "~", "^", "<<", ">>", "...", "?", "A", "A", "O", "OE", "oe",      /* C0 */
    "-", "--", "``", "''", "`", "'", "?", "o", "y:", "Y:", "/", "?", "<", ">", "?", "?",       /* D0 */
    "?", "?", ",", "?", "?", "a", "e", "a", "e", "e", "i", "i", "i", "i", "o", "o",            /* E0 */
    "?", "o", "u", "u", "u", "i", "^", "~", "?", "?", "?", "o", "c", "?", "?", "?",            /* F0 */
};

std::string title_text(const char *mac)
{
    if (!mac || !*mac)
        return " ";
    if (motif_wm()) {
        const char *latin = gui_string_remap(mac, 0, 0, 0, 0);
        return latin && *latin ? latin : " ";
    }
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(mac); *p; ++p)
        out += *p < 0x80 ? std::string(1, static_cast<char>(*p)) : std::string(kTitleText[*p - 0x80]);
    return out;
}

Window shell_window(gui_window *w)
{
    return w->shell ? XtWindow(w->shell) : None;
}

/* The window the window manager stacks: its frame, else the shell. */
Window top_window(gui_window *w)
{
    return w->frame ? w->frame : shell_window(w);
}

/* Counts the changes to the floaters' lists that the last answer of "in
 * place" does not hold: a window that comes in, goes from or moves in the
 * windows wanted on top, or comes in or goes from the others unforeseen.
 * An answer taken at the same count still holds without walking every
 * window again: each page of a model opened asked twice, and each walk
 * went through every page open. */
unsigned long lists_version = 0;

void lists_changed()
{
    ++lists_version;
}

/* The window's state; a change of the lists when it floats the window or
 * not, or shows, hides or iconifies it unforeseen. */
void set_state(gui_window *w, std::uint32_t state)
{
    const std::uint32_t changed = w->state ^ state;
    w->state = state;
    if (changed & (3u << kGuiWinFloatShift))
        lists_changed();
    else if (changed & kGuiWinShownMask)
        window_changed(w);
}

/* Realizes the shell, which a window shown must be to stand in the lists. */
void realize_shell(gui_window *w)
{
    if (XtIsRealized(w->shell))
        return;
    XtRealizeWidget(w->shell);
    window_changed(w);
}

void unlink_window(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    if (w->prev)
        w->prev->next = w->next;
    else if (g.window_list == w)
        g.window_list = w->next;
    if (w->next)
        w->next->prev = w->prev;
    w->next = w->prev = nullptr;
}

void link_after(gui_window *w, gui_window *behind)
{
    GuiGlobals &g = gui_globals;
    if (!behind) {
        w->next = g.window_list;
        w->prev = nullptr;
        if (g.window_list)
            g.window_list->prev = w;
        g.window_list = w;
        return;
    }
    w->prev = behind;
    w->next = behind->next;
    if (behind->next)
        behind->next->prev = w;
    behind->next = w;
}

gui_window *record_of(Widget widget)
{
    for (Widget w = widget; w; w = XtParent(w))
        for (gui_window *r = gui_globals.window_list; r; r = r->next)
            if (r->shell == w || r->canvas == w)
                return r;
    return nullptr;
}

void delete_window(Widget, XtPointer client, XtPointer)
{
    gui_window *w = static_cast<gui_window *>(client);
    if (gui_window_known(w))
        lg_gui_hooks.window_dismiss(w);
}

void measure_frame(gui_window *w)
{
    Display *d = gui_globals.display;
    if (!w->frame || !w->shell || !XtIsRealized(w->shell))
        return;
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(d, w->frame, &root, &x, &y, &width, &height, &border, &depth))
        return;
    w->frame_geometry[0] = x;
    w->frame_geometry[1] = y;
    w->frame_geometry[2] = static_cast<std::int32_t>(width);
    w->frame_geometry[3] = static_cast<std::int32_t>(height);
    int cx = 0, cy = 0;
    Window child;
    XTranslateCoordinates(d, w->drawable ? w->drawable : shell_window(w), root, 0, 0, &cx, &cy, &child);
    w->content_offset[0] = cy - y;
    w->content_offset[1] = cx - x;
}

void deliver_focus(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    if (!w) {
        if (focus_timer)
            XtRemoveTimeOut(focus_timer);
        focus_timer = 0;
        return;
    }
    if (!gui_window_known(w))
        return;
    gui_window_update_floaters();
    const bool owned_before = g.flags & kGuiFlagOwnsScrap;
    if (!owned_before) {
        gui_scrap_awake();
        if (!(g.flags & kGuiFlagOwnsScrap))
            return;
    }
    if (g.flags & kGuiFlagPointerPolling)
        return;
    if (w == highlighted && owned_before)
        return;
    lg_gui_hooks.window_new_focus(w);
}

void focus_timer_fired(XtPointer, XtIntervalId *)
{
    focus_timer = 0;
    gui_window *w = focus_pending;
    focus_pending = nullptr;
    /* Dropped when the focus moved on meanwhile. */
    if (w && gui_window_known(w) && gui_globals.focus_widget == w->shell)
        deliver_focus(w);
}

bool has_own_bar(const gui_window *w)
{
    return w->bar && w->bar->menu_bar;
}

/* How many shown windows carry a menu bar of their own. */
int shown_with_own_bar()
{
    int count = 0;
    for (const gui_window *o = gui_globals.window_list; o; o = o->next)
        count += gui_window_shown(o) && has_own_bar(o);
    return count;
}

void structure_handler(Widget, XtPointer client, XEvent *event, Boolean *)
{
    GuiGlobals &g = gui_globals;
    gui_window *w = static_cast<gui_window *>(client);
    if (!gui_window_known(w))
        return;
    switch (event->type) {
    case FocusIn:
        gui_scrap_awake();
        gui_app_check_wm_focus();
        /* The window manager gave this shell the focus (a click on its
         * frame, a key of its own): the program learns it as it learns a
         * click, so that its window list follows what the user sees. The
         * pointer's passing and the grabs of menus are not the user's
         * choice of a window. */
        if (event->xfocus.detail != NotifyPointer && event->xfocus.mode == NotifyNormal)
            gui_window_focus_callback(w->shell, nullptr, nullptr);
        break;
    case FocusOut:
        gui_app_check_wm_focus();
        break;
    case Expose:
    case GraphicsExpose: {
        const XExposeEvent &e = event->xexpose;
        if (event->type == Expose && (w->state & kGuiWinExposeWhole)) {
            /* Mapped on top, the window had the whole canvas exposed, and
             * the program takes one rectangle to update with its every
             * change faster than the canvas less the floaters' corners:
             * the parts under the floaters are drawn and clipped away, as
             * they were. */
            w->state &= ~kGuiWinExposeWhole;
            Dimension width = 0, height = 0;
            XtVaGetValues(w->canvas, XmNwidth, &width, XmNheight, &height, nullptr);
            lg_gui_hooks.window_update(w, 0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
            break;
        }
        lg_gui_hooks.window_update(w, static_cast<std::int16_t>(e.x), static_cast<std::int16_t>(e.y),
                             static_cast<std::int16_t>(e.width), static_cast<std::int16_t>(e.height));
        break;
    }
    case UnmapNotify:
        if (g.res.iconify_documents && gui_window_shown(w) && gui_window_floating(w) != 1 &&
            (w->kind_flags & kGuiKindDocument)) {
            gui_window *other = nullptr;
            for (gui_window *o = g.window_list; o && !other; o = o->next)
                if (o != w && gui_window_shown(o) && gui_window_floating(o) == 0 && o->shell &&
                    gui_window_isviewable(o->shell))
                    other = o;
            set_state(w, (w->state & ~kGuiWinShownMask) | kGuiWinIconified);
            lg_gui_hooks.window_iconified_state(w, 1);
            if (other && !(w->state & kGuiWinFullScreen)) {
                gui_window_update_floaters();
                gui_window_focus_callback(other->shell, nullptr, nullptr);
            } else if (!other) {
                gui_window_update_floaters();
            }
            /* The last shown window with a bar of its own took the
             * menus with it: the application goes with them. */
            if (has_own_bar(w) && shown_with_own_bar() == 0 && !(g.flags & kGuiFlagMenuBarFloats))
                gui_iconify_windows(1);
        }
        break;
    case MapNotify: {
        const bool was_iconified = (w->state & kGuiWinShownMask) == kGuiWinIconified;
        set_state(w, (w->state & ~kGuiWinShownMask) | kGuiWinShown);
        if (w->shell)
            XtVaSetValues(w->shell, XmNinitialState, NormalState, nullptr);
        /* A window of the iconified application comes back: all of it
         * does. */
        if (g.flags & kGuiFlagMenuBarFloats)
            gui_iconify_windows(0);
        gui_window_update_floaters();
        gui_window_focus_callback(w->shell, nullptr, nullptr);
        if (was_iconified)
            lg_gui_hooks.window_iconified_state(w, 0);
        break;
    }
    case ReparentNotify: {
        Display *d = g.display;
        Window at = shell_window(w);
        for (;;) {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(d, at, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            if (parent == root || parent == None)
                break;
            at = parent;
        }
        if (const Window frame = at != shell_window(w) ? at : None; frame != w->frame) {
            w->frame = frame;
            lists_changed();
        }
        if (w->frame)
            XSelectInput(d, w->frame, StructureNotifyMask);
        measure_frame(w);
        /* The window manager's frame puts the shell elsewhere than it asked
         * to be, and no ConfigureNotify need tell: without this, every
         * mouse point in the window is off by the frame's border and title. */
        Window child;
        int x = 0, y = 0;
        if (XTranslateCoordinates(d, shell_window(w), DefaultRootWindow(d), 0, 0, &x, &y, &child) &&
            (x != w->position[0] || y != w->position[1])) {
            w->position[0] = static_cast<std::int16_t>(x);
            w->position[1] = static_cast<std::int16_t>(y);
            if (gui_window_shown(w))
                lg_gui_hooks.window_new_rect(w);
        }
        break;
    }
    case ConfigureNotify: {
        const XConfigureEvent &c = event->xconfigure;
        if (c.window != shell_window(w))
            break;
        int x = c.x, y = c.y;
        if (!c.send_event) {
            Window child;
            XTranslateCoordinates(g.display, shell_window(w), DefaultRootWindow(g.display), 0, 0, &x, &y, &child);
        }
        w->position[0] = static_cast<std::int16_t>(x);
        w->position[1] = static_cast<std::int16_t>(y);
        w->size[0] = static_cast<std::int16_t>(c.width);
        w->size[1] = static_cast<std::int16_t>(c.height);
        gui_window_bar_measure(w, c.width);
        measure_frame(w);
        if (gui_window_shown(w))
            lg_gui_hooks.window_new_rect(w);
        break;
    }
    default:
        break;
    }
}

/* The atoms every window names (its close request, its OPEN LOOK hints),
 * interned once for the connection (it is opened once and kept): asked of
 * Xlib window after window, most went to the server again, as its small
 * cache of atoms holds few, and each is a round trip to a server that
 * holds every page opened. */
struct WindowAtoms {
    Display *display = nullptr;
    Atom wm_protocols = None, wm_delete_window = None;
    Atom win_attr = None, wt_cmd = None, header = None, resize = None, close = None, add = None, del = None;
};

const WindowAtoms &window_atoms(Display *d)
{
    static WindowAtoms atoms;
    if (atoms.display != d) {
        char *names[] = {const_cast<char *>("WM_PROTOCOLS"),     const_cast<char *>("WM_DELETE_WINDOW"),
                         const_cast<char *>("_OL_WIN_ATTR"),     const_cast<char *>("_OL_WT_CMD"),
                         const_cast<char *>("_OL_DECOR_HEADER"), const_cast<char *>("_OL_DECOR_RESIZE"),
                         const_cast<char *>("_OL_DECOR_CLOSE"),  const_cast<char *>("_OL_DECOR_ADD"),
                         const_cast<char *>("_OL_DECOR_DEL")};
        Atom *to[] = {&atoms.wm_protocols, &atoms.wm_delete_window, &atoms.win_attr, &atoms.wt_cmd, &atoms.header,
                      &atoms.resize,       &atoms.close,            &atoms.add,      &atoms.del};
        constexpr int kCount = static_cast<int>(sizeof names / sizeof names[0]);
        Atom got[kCount] = {};
        /* One round trip for all of them. */
        if (!XInternAtoms(d, names, kCount, False, got))
            for (int i = 0; i < kCount; ++i)
                got[i] = XInternAtom(d, names[i], False);
        for (int i = 0; i < kCount; ++i)
            *to[i] = got[i];
        atoms.display = d;
    }
    return atoms;
}

/* The OPEN LOOK decorations of the kind flags, for window managers that
 * read them instead of the Motif hints. */
void set_open_look_decorations(gui_window *w)
{
    Display *d = gui_globals.display;
    realize_shell(w);
    const Window shell = XtWindow(w->shell);
    const WindowAtoms &atoms = window_atoms(d);
    const Atom attr = atoms.win_attr;
    const long attributes[3] = {static_cast<long>(atoms.wt_cmd), 0, 0};
    XChangeProperty(d, shell, attr, attr, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(attributes), 3);
    const struct {
        std::uint32_t bit;
        Atom atom;
    } kDecorations[] = {{kGuiKindTitle, atoms.header}, {kGuiKindGrow, atoms.resize}, {kGuiKindClose, atoms.close}};
    long added[3], removed[3];
    int n_added = 0, n_removed = 0;
    for (const auto &k : kDecorations) {
        const long a = static_cast<long>(k.atom);
        if (w->kind_flags & k.bit)
            added[n_added++] = a;
        else
            removed[n_removed++] = a;
    }
    XChangeProperty(d, shell, atoms.add, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(added),
                    n_added);
    XChangeProperty(d, shell, atoms.del, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(removed), n_removed);
}

/* The Motif decorations and functions of the kind flags. */
void set_decorations(gui_window *w)
{
    if (!w->shell)
        return;
    if (!motif_wm())
        set_open_look_decorations(w);
    long decor = MWM_DECOR_BORDER, funcs = 0;
    if (w->kind_flags & kGuiKindTitle) {
        decor |= MWM_DECOR_TITLE | MWM_DECOR_MENU;
        funcs |= MWM_FUNC_MOVE | MWM_FUNC_CLOSE;
    }
    if (w->kind_flags & kGuiKindGrow) {
        decor |= MWM_DECOR_RESIZEH;
        funcs |= MWM_FUNC_RESIZE;
    }
    if (w->kind_flags & kGuiKindZoom) {
        decor |= MWM_DECOR_MAXIMIZE;
        funcs |= MWM_FUNC_MAXIMIZE;
    }
    if (w->kind_flags & kGuiKindDocument) {
        decor |= MWM_DECOR_MINIMIZE;
        funcs |= MWM_FUNC_MINIMIZE;
    }
    XtVaSetValues(w->shell, XmNmwmDecorations, decor, XmNmwmFunctions, funcs, nullptr);
}

void select_input(gui_window *w)
{
    Display *d = gui_globals.display;
    if (!w->drawable)
        return;
    /* The drawable is the canvas's window, whose events are those Xt
     * selects for the canvas's handlers and translations: known here, not
     * asked of the server. */
    const long selected = static_cast<long>(XtBuildEventMask(w->canvas));
    XSelectInput(d, w->drawable,
                 selected | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
                     PointerMotionMask | EnterWindowMask | LeaveWindowMask | ExposureMask);
}

/* Pops the shell up as XtPopup does (marked popped up, its popup
 * callbacks told, mapped), but right under the window given instead of
 * raised over every window: mapped on top, a document covered the
 * floaters, which were raised back over it, and each of the two made the
 * server recompute what every window under it shows, hundreds of pages
 * opened. Put there while still unmapped, it costs the server nothing,
 * and the one mapping leaves the floaters as they stood. Answers false,
 * having sent nothing, for a shell already popped up. */
bool pop_up_under(gui_window *w, Window under)
{
    GuiGlobals &g = gui_globals;
    ShellWidget shell = reinterpret_cast<ShellWidget>(w->shell);
    if (shell->shell.popped_up)
        return false;
    restacked_in_place(XtWindow(w->shell), NextRequest(g.display));
    XWindowChanges changes{};
    changes.sibling = under;
    changes.stack_mode = Below;
    XConfigureWindow(g.display, XtWindow(w->shell), CWSibling | CWStackMode, &changes);
    XtGrabKind grab = XtGrabNone;
    XtCallCallbacks(w->shell, XtNpopupCallback, &grab);
    shell->shell.popped_up = True;
    shell->shell.grab_kind = XtGrabNone;
    shell->shell.spring_loaded = False;
    if (shell->shell.create_popup_child_proc)
        shell->shell.create_popup_child_proc(w->shell);
    XMapWindow(g.display, XtWindow(w->shell));
    w->state |= kGuiWinExposeWhole;
    return true;
}

void set_position(gui_window *w, const std::int16_t *point);

/* The bottom and the horizontal extent of the menu bar as it stands on
 * the screen, the window manager's frame included; false when it is not
 * shown. */
bool menu_bar_extent(int *bottom, int *left, int *right)
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell || !g.menu_shell->shell || !XtIsRealized(g.menu_shell->shell))
        return false;
    const Window bar = XtWindow(g.menu_shell->shell);
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(g.display, bar, &attrs) || attrs.map_state != IsViewable)
        return false;
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(g.display, root_child_of(g.display, bar), &root, &x, &y, &width, &height, &border, &depth))
        return false;
    *bottom = y + static_cast<int>(height + 2 * border);
    *left = x;
    *right = x + static_cast<int>(width + 2 * border);
    return true;
}

/* A window shown for the first time where its frame would stand over the
 * menu bar goes down below it: the bar is how the user reaches every
 * command, and a window the window manager raises over it would hide it.
 * Its title bar is as high as those of the windows already framed. */
void place_below_menu_bar(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    if (w->state & kGuiWinHeld)
        return;
    int bottom = 0, left = 0, right = 0;
    if (!menu_bar_extent(&bottom, &left, &right))
        return;
    int title = w->frame ? w->content_offset[0] : 0;
    for (gui_window *o = g.window_list; o && !title; o = o->next)
        title = gui_window_frame_offset(o);
    Position x = 0, y = 0;
    XtVaGetValues(w->shell, XmNx, &x, XmNy, &y, nullptr);
    if (x >= right || x + w->size[0] <= left || y - title >= bottom)
        return;
    const std::int16_t point[2] = {w->position[0], static_cast<std::int16_t>(bottom + title + w->menubar_height)};
    set_position(w, point);
}

void show(gui_window *w, bool on)
{
    GuiGlobals &g = gui_globals;
    if (!w->shell)
        return;
    if (on) {
        realize_shell(w);
        const Window drawable = XtWindow(w->canvas);
        if (drawable != w->drawable) {
            w->drawable = drawable;
            /* The Window Manager made the window's QuickDraw drawable
             * before the canvas had an X window: without this, whatever
             * the window draws goes nowhere. */
            lg_gui_hooks.window_update_drawable(w);
        }
        /* Shown again from the handling of the very expose its showing
         * waits for (a repaint that maps it, not yet marked shown): the
         * outer showing maps it, sets its cursor and input and puts the
         * floaters back on top once the wait is over, and doing it here as
         * well asked the server twice for each window opened. The rest of
         * the repaint sees it shown, as before. */
        if (gui_loop.awaited != None && gui_loop.awaited == XtWindow(w->canvas)) {
            set_state(w, (w->state & ~kGuiWinShownMask) | kGuiWinShown);
            lg_gui_hooks.window_new_rect(w);
            return;
        }
        if (!(w->state & kGuiWinPlaced)) {
            w->state |= kGuiWinPlaced;
            place_below_menu_bar(w);
        }
        XtManageChild(w->bar->form);
        const unsigned long from = NextRequest(g.display);
        const Window under = lowest_floater_over(w);
        if (under != None && pop_up_under(w, under)) {
            restacked_until(NextRequest(g.display));
            joined_under_floaters(w);
        } else {
            XtPopup(w->shell, XtGrabNone);
            XMapWindow(g.display, XtWindow(w->shell));
            popped_up(w, from, NextRequest(g.display));
        }
        gui_event_wait_for_window_expose(w->canvas);
        if (g.current_cursor && gui_cursor_x_cursor(g.current_cursor))
            XDefineCursor(g.display, w->drawable, gui_cursor_x_cursor(g.current_cursor));
        gui_window_bar_shown(w);
        select_input(w);
        set_state(w, (w->state & ~kGuiWinShownMask) | kGuiWinShown);
        /* The frame may have come while the window was not yet shown. */
        lg_gui_hooks.window_new_rect(w);
        gui_window_update_floaters();
        gui_destroy_splash();
    } else {
        XtPopdown(w->shell);
        if (XtIsRealized(w->shell))
            XWithdrawWindow(g.display, XtWindow(w->shell), DefaultScreen(g.display));
        gui_window_stacking_changed();
        if (g.focus_widget == w->shell)
            g.focus_widget = nullptr;
        if (g.pointer_window == w)
            g.pointer_window = nullptr;
        set_state(w, w->state & ~(kGuiWinShownMask | kGuiWinExposeWhole));
    }
}

/* Changing a realized shell's geometry, Xt takes its configuration
 * notices out of Xlib's queue up to the one that answers the change: a
 * parked older notice would reach the window after it, and give it back
 * its former geometry. Those of other windows stay parked: the search
 * passes them by, and giving them all back would have the next parking
 * take them all again, page after page. Xt asks for a new geometry only
 * when one of the two values differs from the shell's own (a window
 * hidden and shown again at its place, as a palette is on each page,
 * asks for none): then no search comes, and the notices stay parked, or
 * each such call would give back every notice the window gathered. */
void notices_back_before_geometry(gui_window *w, bool asks)
{
    if (asks && XtIsRealized(w->shell))
        gui_event_unpark_for(XtWindow(w->shell));
}

/* Whether the two values differ from the shell's own: x and y as
 * Positions, width and height as Dimensions. */
template <typename T>
bool shell_differs(gui_window *w, const char *first, T a, const char *second, T b)
{
    T x{}, y{};
    XtVaGetValues(w->shell, first, &x, second, &y, nullptr);
    return x != a || y != b;
}

void set_position(gui_window *w, const std::int16_t *point)
{
    GuiGlobals &g = gui_globals;
    if (!point)
        return;
    if (gui_window_shown(w) && point[0] == w->position[0] && point[1] == w->position[1])
        return;
    w->position[0] = point[0];
    w->position[1] = static_cast<std::int16_t>(point[1] - w->menubar_height);
    if (w->state & kGuiWinHeld)
        return;
    int h = w->position[0], v = w->position[1];
    if (!motif_wm() && g.server_vendor == kGuiVendorSun) {
        const int release = VendorRelease(g.display);
        const bool title = w->kind_flags & kGuiKindTitle;
        if (release <= 3000) {
            h -= 5;
            v -= title ? 26 : 5;
        } else if (w->frame) {
            h -= w->content_offset[1];
            v -= w->content_offset[0];
        } else {
            h -= 5;
            v -= title ? 25 : 5;
        }
    }
    if (!w->shell)
        return;
    const Position x = static_cast<Position>(h), y = static_cast<Position>(v);
    notices_back_before_geometry(w, shell_differs(w, XmNx, x, XmNy, y));
    XtVaSetValues(w->shell, XmNx, x, XmNy, y, nullptr);
    if (XtIsRealized(w->shell))
        XMoveWindow(g.display, XtWindow(w->shell), h, v);
}

void set_size(gui_window *w, const std::int16_t *point)
{
    if (!point)
        return;
    std::int16_t width = point[0] > 0 ? point[0] : 1;
    /* The window's own menu bar may take more rows at the new width. */
    gui_window_bar_measure(w, width);
    std::int16_t height = static_cast<std::int16_t>(point[1] + w->menubar_height);
    if (height <= 0)
        height = 1;
    if (gui_window_shown(w) && width == w->size[0] && height == w->size[1])
        return;
    w->size[0] = width;
    w->size[1] = height;
    if ((w->state & kGuiWinFullScreen) && (w->kind_flags & kGuiKindGrow)) {
        w->min_size[0] = w->max_size[0] = width;
        w->min_size[1] = w->max_size[1] = height;
    }
    if (!w->shell)
        return;
    const Dimension across = static_cast<Dimension>(width), down = static_cast<Dimension>(height);
    notices_back_before_geometry(w, shell_differs(w, XmNwidth, across, XmNheight, down));
    XtVaSetValues(w->shell, XmNwidth, across, XmNheight, down, nullptr);
    realize_shell(w);
    lg_gui_hooks.window_new_rect(w);
}

void set_stacking(gui_window *w, gui_window *behind)
{
    GuiGlobals &g = gui_globals;
    if (behind == w || (behind && !gui_window_known(behind)))
        return;
    unlink_window(w);
    link_after(w, behind);
    /* The floaters are wanted on top in the order of the list. */
    if (gui_window_floating(w) != 0)
        lists_changed();
    /* A window not shown stands nowhere that counts: behind one, a window
     * goes behind the nearest shown window before it. Put behind the
     * window wherever it was, it came over the floaters when that window
     * had been raised, and they were raised again. */
    gui_window *after = behind;
    while (after && !gui_window_shown(after))
        after = after->prev;
    /* A window brought to the front of the others, under floaters found in
     * place, goes right under them: raised above them, it had them raised
     * again over it, a restack of each, and asked the server for every
     * window on the screen once more to learn what it already knew. */
    const bool front = !after || gui_window_floating(after) != 0 || after == g.modal_window;
    const Window under = gui_window_shown(w) && front ? lowest_floater(w) : None;
    if (front && under == None)
        after = behind;
    const bool keeps = under != None || restack_keeps_floaters(w, after);
    if (w->shell && XtIsRealized(w->shell)) {
        /* Told before the request: its notice may be read while Xlib
         * waits for the request's answer. */
        if (keeps)
            restacked_in_place(XtWindow(w->shell), NextRequest(g.display));
        if (under == None && (!after || !after->shell || !XtIsRealized(after->shell))) {
            XRaiseWindow(g.display, XtWindow(w->shell));
        } else {
            XWindowChanges changes{};
            changes.sibling = under != None ? under : top_window(after);
            changes.stack_mode = Below;
            XReconfigureWMWindow(g.display, XtWindow(w->shell), DefaultScreen(g.display), CWSibling | CWStackMode,
                                 &changes);
        }
        if (keeps)
            restacked_until(NextRequest(g.display));
        else
            gui_window_stacking_changed();
    }
    const unsigned long floaters_from = NextRequest(g.display);
    /* A window not shown, restacked while the floaters are known in place,
     * changes nothing they stand over: asking again went through every
     * window of ours for each page of a model opened. */
    if (!keeps || gui_window_shown(w) || !floaters_known_in_place())
        gui_window_update_floaters();
    /* The update looks for exposures through the whole queue. */
    gui_event_park();
    /* A window not shown uncovers nothing where it goes, and floaters left
     * in place nothing either: there is no exposure to wait for, only those
     * already come to handle, as the update does after its round trip. The
     * round trip, for each page of a model opened, is what it saves. */
    if (!gui_window_shown(w) && NextRequest(g.display) == floaters_from) {
        XEvent e;
        while (XCheckMaskEvent(g.display, ExposureMask, &e))
            XtDispatchEvent(&e);
        return;
    }
    XmUpdateDisplay(g.app_shell);
}

void set_background(gui_window *w, std::intptr_t pixel)
{
    XtVaSetValues(w->canvas, XmNbackground, static_cast<Pixel>(pixel), nullptr);
    w->state |= kGuiWinBackground;
    for (GuiControlNode *n = w->controls; n; n = n->next)
        if (n->control->widget)
            gui_control_match_window_colors(n->control->widget, w->canvas);
}

void set_highlight(gui_window *w, bool on)
{
    GuiGlobals &g = gui_globals;
    if (!on) {
        if (highlighted == w)
            highlighted = nullptr;
        return;
    }
    if (!g.modal_window && highlighted && highlighted != w)
        gui_control_window_controls_sensitive(highlighted, 0);
    highlighted = w;
    if (!g.modal_window || g.modal_window == w)
        gui_control_window_controls_sensitive(w, 1);
}

/* The desktop icon: a 32 x 32 Mac bitmap shown in an icon window of the
 * shell, made once. */
void set_icon(gui_window *w, const std::uint8_t *data)
{
    GuiGlobals &g = gui_globals;
    if (!data || !w->shell)
        return;
    Display *d = g.display;
    char bits[128];
    for (int i = 0; i < 128; ++i)
        bits[i] = static_cast<char>(gui_icon_mirror(data[i]));
    const int screen = DefaultScreen(d);
    const Pixmap icon = XCreatePixmapFromBitmapData(d, g.root, bits, 32, 32, BlackPixel(d, screen),
                                                    WhitePixel(d, screen), DefaultDepth(d, screen));
    if (!icon)
        return;
    if (w->icon)
        XFreePixmap(d, w->icon);
    w->icon = icon;
    if (!w->icon_window) {
        w->icon_window = XCreateSimpleWindow(d, g.root, 0, 0, 32, 32, 0, BlackPixel(d, screen), WhitePixel(d, screen));
        XtVaSetValues(w->shell, XmNiconWindow, w->icon_window, nullptr);
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = icon;
    XChangeWindowAttributes(d, w->icon_window, CWBackPixmap, &attributes);
    XClearWindow(d, w->icon_window);
}

void iconify(gui_window *w, bool on)
{
    GuiGlobals &g = gui_globals;
    if (!w->shell)
        return;
    if (on) {
        XtVaSetValues(w->shell, XmNinitialState, IconicState, nullptr);
        if (XtIsRealized(w->shell))
            XIconifyWindow(g.display, XtWindow(w->shell), DefaultScreen(g.display));
        gui_window_stacking_changed();
        gui_dispatch();
    } else {
        XtVaSetValues(w->shell, XmNinitialState, NormalState, nullptr);
        XtPopup(w->shell, XtGrabNone);
        XMapWindow(g.display, XtWindow(w->shell));
        gui_window_stacking_changed();
    }
}

/* A point result, in the buffer the next call overwrites. */
std::int16_t point_result[2];
std::intptr_t point(int a, int b)
{
    point_result[0] = static_cast<std::int16_t>(a);
    point_result[1] = static_cast<std::int16_t>(b);
    return reinterpret_cast<std::intptr_t>(point_result);
}

/* The colours of pixels already asked in a colormap whose cells no one
 * can change (its visual's are read-only): every window asks the same few
 * (its foreground, background and shadows), and each question is a round
 * trip. Writable colormaps are asked every time. */
struct KnownColour {
    Colormap colormap;
    XColor colour;
};
std::vector<KnownColour> known_colours;

void query_colour(XColor &c)
{
    GuiGlobals &g = gui_globals;
    /* The colormap's visual: the screen's own for its default colormap. */
    const int screen = DefaultScreen(g.display);
    const Visual *visual = g.colormap == DefaultColormap(g.display, screen) ? DefaultVisual(g.display, screen) : g.visual;
    const int cls = visual ? visual->c_class : PseudoColor;
    const bool read_only = cls == TrueColor || cls == StaticColor || cls == StaticGray;
    if (read_only)
        for (const KnownColour &k : known_colours)
            if (k.colormap == g.colormap && k.colour.pixel == c.pixel) {
                c = k.colour;
                return;
            }
    XQueryColor(g.display, g.colormap, &c);
    /* A few are asked again and again; keep those, not every pixel. */
    if (read_only && known_colours.size() < 64)
        known_colours.push_back({g.colormap, c});
}

float colour_result[3];
std::intptr_t colour(gui_window *w, const char *resource)
{
    Pixel pixel = 0;
    XtVaGetValues(w->canvas, resource, &pixel, nullptr);
    XColor c{};
    c.pixel = pixel;
    query_colour(c);
    colour_result[0] = static_cast<float>(c.red) / 65535.0f;
    colour_result[1] = static_cast<float>(c.green) / 65535.0f;
    colour_result[2] = static_cast<float>(c.blue) / 65535.0f;
    return reinterpret_cast<std::intptr_t>(colour_result);
}

} // namespace

bool gui_window_known(gui_window *window)
{
    for (gui_window *w = gui_globals.window_list; w; w = w->next)
        if (w == window)
            return true;
    return false;
}

gui_window *gui_window_create(const char *name, int transient, int dialog, int icon)
{
    GuiGlobals &g = gui_globals;
    gui_window *w = static_cast<gui_window *>(std::calloc(1, sizeof(gui_window)));
    GuiWindowBar *bar = static_cast<GuiWindowBar *>(std::calloc(1, sizeof(GuiWindowBar)));
    if (!w || !bar)
        lg_error("%s: out of memory", "gui_window_create");
    w->bar = bar;
    w->kind_flags = 32;
    if (transient & 0xFF)
        w->state |= kGuiWinTransient;
    if (!g.display) {
        link_after(w, nullptr);
        return w;
    }
    Widget parent = gui_window_take_next_parent();
    if (Widget canvas = gui_window_take_next_popup_canvas()) {
        gui_window_embed(w, canvas, structure_handler);
        link_after(w, nullptr);
        return w;
    }
    const char *shell_name = name && *name ? gui_string_remap(name, 1, 1, 0, 1) : "windowShell";
    if (!shell_name || !*shell_name)
        shell_name = "windowShell";
    Visual *visual = g.visual;
    if (g.menu_shell)
        XtVaGetValues(g.menu_shell->shell, XmNvisual, &visual, nullptr);
    WidgetClass cls = ((transient | dialog) & 0xFF) ? transientShellWidgetClass : topLevelShellWidgetClass;
    w->shell = XtVaCreatePopupShell(shell_name, cls, parent ? parent : g.app_shell, XmNmappedWhenManaged, False, XmNdepth, g.depth,
                                    XmNcolormap, g.colormap, XmNvisual, visual ? visual : g.visual,
                                    XmNdeleteResponse, XmDO_NOTHING, XmNkeyboardFocusPolicy, XmEXPLICIT, nullptr);
    if ((icon & 0xFF) && g.icon_bitmap)
        XtVaSetValues(w->shell, XmNiconPixmap, g.icon_bitmap, nullptr);
    const WindowAtoms &atoms = window_atoms(g.display);
    XmAddProtocolCallback(w->shell, atoms.wm_protocols, atoms.wm_delete_window, delete_window, w);
    /* The keyboard focus is the shell: keys typed with the pointer outside
     * the canvas come to the shell's own window, and X reports there only
     * what the window selects. Without the releases every key would stay
     * down for the translator (its next presses taken for X's repeat, the
     * Event Manager repeating it); the key map after a focus change
     * mends a release that went to another window meanwhile. */
    XtAddEventHandler(w->shell,
                      StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask | KeymapStateMask, False,
                      structure_handler, w);
    bar->form = XtVaCreateManagedWidget("windowManager", xmFormWidgetClass, w->shell, nullptr);
    w->canvas = XtVaCreateManagedWidget("windowCanvas", xmDrawingAreaWidgetClass, bar->form, XmNmarginWidth, 0,
                                        XmNmarginHeight, 0, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                        XmATTACH_FORM, XmNuserData, w, XmNwidth, 100, XmNheight, 100, nullptr);
    XtAddEventHandler(w->canvas, ExposureMask, False, structure_handler, w);
    link_after(w, nullptr);
    gui_drop_watch(w);
    w->max_size[0] = DisplayWidth(g.display, DefaultScreen(g.display));
    w->max_size[1] = DisplayHeight(g.display, DefaultScreen(g.display));
    set_decorations(w);
    return w;
}

void gui_window_dispose(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    if (!w)
        return;
    gui_window_bar_forget(w);
    gui_drop_forget(w);
    while (GuiControlNode *n = w->controls) {
        gui_control *c = n->control;
        lg_gui_hooks.control_destroyed(c);
        if (w->controls == n) /* the Control Manager may have freed it */
            gui_control_free(c);
    }
    /* The press held in the window ends with it: X gives up the grab of
     * a window that goes, and the release may come to another client's
     * window, which the program never hears of. */
    const bool press_here = gui_loop.press_window == w;
    if (g.pointer_window == w || (press_here && gui_loop.press_told))
        lg_gui_hooks.window_mouse(w, 1u << 16, g.root_x, g.root_y, 0);
    if (g.pointer_window == w)
        g.pointer_window = nullptr;
    if (press_here) {
        gui_loop.press_window = nullptr;
        gui_loop.press_told = false;
        gui_loop.native_button_held = false;
    }
    if (highlighted == w)
        highlighted = nullptr;
    if (focus_pending == w)
        focus_pending = nullptr;
    if (g.modal_window == w)
        g.modal_window = nullptr;
    if (g.focus_widget && w->shell && (g.focus_widget == w->shell))
        g.focus_widget = nullptr;
    if (w->shell) {
        /* The shell may outlive the record a while (a drop's transfer
         * still names it): what it reports must reach no window, least of
         * all a new one that is given this record's memory. */
        XtRemoveEventHandler(w->shell,
                             StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask | KeymapStateMask,
                             False, structure_handler, w);
        XtRemoveEventHandler(w->canvas, ExposureMask, False, structure_handler, w);
        const WindowAtoms &atoms = window_atoms(g.display);
        XmRemoveProtocolCallback(w->shell, atoms.wm_protocols, atoms.wm_delete_window, delete_window, w);
        gui_drop_destroy_shell(w);
        gui_window_stacking_changed();
    } else if (w->canvas) {
        gui_window_unembed(w, structure_handler);
    }
    if (w->icon_window)
        XDestroyWindow(g.display, w->icon_window);
    if (w->icon)
        XFreePixmap(g.display, w->icon);
    std::free(w->bar);
    std::free(w);
}

void gui_window_free(gui_window *w)
{
    if (!w || !gui_window_known(w))
        return;
    lists_changed();
    unlink_window(w);
    gui_window_dispose(w);
}

void gui_window_set(gui_window *w, unsigned attribute, std::intptr_t value, std::intptr_t)
{
    GuiGlobals &g = gui_globals;
    /* Without a display only what the record itself holds is kept. */
    const bool record_only = attribute == 8 || attribute == 19 || attribute == 21 || attribute == 25;
    if (!w || (!g.display && !record_only))
        return;
    const std::int16_t *pt = reinterpret_cast<const std::int16_t *>(value);
    switch (attribute) {
    case 0: show(w, value != 0); break;
    case 1: set_highlight(w, value != 0); break;
    case 2: set_position(w, pt); break;
    case 3: set_size(w, pt); break;
    case 4:
        if (pt && (w->kind_flags & kGuiKindGrow) && w->shell) {
            w->min_size[0] = pt[0];
            w->min_size[1] = pt[1] + w->menubar_height;
            XtVaSetValues(w->shell, XmNminWidth, w->min_size[0], XmNminHeight, w->min_size[1], nullptr);
            w->state |= kGuiWinMinGiven;
        }
        break;
    case 5:
        if (pt && (w->kind_flags & kGuiKindGrow) && w->shell) {
            const int sw = DisplayWidth(g.display, DefaultScreen(g.display));
            const int sh = DisplayHeight(g.display, DefaultScreen(g.display));
            if (pt[0] >= sw)
                w->max_size[0] = pt[0];
            if (pt[1] + w->menubar_height >= sh)
                w->max_size[1] = pt[1] + w->menubar_height;
            XtVaSetValues(w->shell, XmNmaxWidth, w->max_size[0], XmNmaxHeight, w->max_size[1], nullptr);
            w->state |= kGuiWinMaxGiven;
        }
        break;
    case 8: w->mac_window = static_cast<std::uintptr_t>(value); break;
    case 9:
        if (w->shell) {
            const std::string t = title_text(reinterpret_cast<const char *>(value));
            XtVaSetValues(w->shell, XmNtitle, t.c_str(), XmNiconName, t.c_str(), nullptr);
        }
        break;
    case 10:
        if (static_cast<std::uint32_t>(value) != w->kind_flags) {
            w->kind_flags = static_cast<std::uint32_t>(value);
            set_decorations(w);
        }
        break;
    case 11: set_stacking(w, reinterpret_cast<gui_window *>(value)); break;
    case 13: set_background(w, value); break;
    case 17: gui_window_bar_set_shown(w, value != 0); break;
    case 19:
        if (value)
            w->state |= kGuiWinHeld;
        else
            w->state &= ~kGuiWinHeld;
        break;
    case 21:
        set_state(w, (w->state & ~(3u << kGuiWinFloatShift)) |
                         (static_cast<std::uint32_t>(value & 3) << kGuiWinFloatShift));
        break;
    case 22: set_icon(w, reinterpret_cast<const std::uint8_t *>(value)); break;
    case 24: iconify(w, value != 0); break;
    case 25:
        if (value > 0)
            w->state |= kGuiWinFullScreen;
        else
            w->state &= ~kGuiWinFullScreen;
        break;
    case 28: gui_drop_site(w, value != 0); break;
    default: break;
    }
}

std::intptr_t gui_window_get(gui_window *w, unsigned attribute)
{
    GuiGlobals &g = gui_globals;
    if (!w)
        return 0;
    switch (attribute) {
    case 0: return (w->state >> 30) & 3;
    case 2: return point(w->position[0], w->position[1] + w->menubar_height);
    case 3: return point(w->size[0], w->size[1] - w->menubar_height);
    case 4:
    case 5: {
        if (!w->shell)
            return point(0, 0);
        int width = 0, height = 0;
        XtVaGetValues(w->shell, attribute == 4 ? XmNminWidth : XmNmaxWidth, &width,
                      attribute == 4 ? XmNminHeight : XmNmaxHeight, &height, nullptr);
        return point(width, height);
    }
    case 6: return static_cast<std::intptr_t>(w->drawable);
    case 7: return static_cast<std::intptr_t>(g.depth);
    case 8: return static_cast<std::intptr_t>(w->mac_window);
    case 9: {
        if (!w->shell)
            return 0;
        char *title = nullptr;
        XtVaGetValues(w->shell, XmNtitle, &title, nullptr);
        return reinterpret_cast<std::intptr_t>(title);
    }
    case 12: return w->canvas ? colour(w, XmNforeground) : 0;
    case 13: return w->canvas ? colour(w, XmNbackground) : 0;
    case 14: return w->canvas ? colour(w, XmNtopShadowColor) : 0;
    case 15: return w->canvas ? colour(w, XmNbottomShadowColor) : 0;
    case 16: return reinterpret_cast<std::intptr_t>(w->canvas);
    case 18: return w->bar && w->bar->menu_bar ? 1 : 0;
    case 20: return w->frame_offset[1];
    case 21: return gui_window_floating(w);
    case 24: {
        const unsigned s = (w->state >> 30) & 3;
        return s != 1 && s != 0 ? 1 : 0;
    }
    case 26: return w->content_offset[1];
    case 27: return w->content_offset[0];
    default: return 0;
    }
}

std::uintptr_t gui_drawable_from_window(gui_window *w)
{
    return w ? w->drawable : 0;
}

bool gui_window_isviewable(Widget widget)
{
    if (!widget || !XtIsRealized(widget))
        return false;
    XWindowAttributes a;
    return XGetWindowAttributes(XtDisplay(widget), XtWindow(widget), &a) && a.map_state == IsViewable;
}

void gui_window_focus_callback(Widget widget, XtPointer, XtPointer)
{
    GuiGlobals &g = gui_globals;
    gui_window *w = record_of(widget);
    if (!w)
        return;
    if (gui_window_floating(w) == 1 && motif_wm() && highlighted && highlighted != w)
        w = highlighted;
    bool in_canvas = false;
    for (Widget p = widget; p; p = XtParent(p))
        if (p == w->canvas)
            in_canvas = true;
    if (in_canvas && !highlighted)
        gui_window_set(w, 1, 1);
    g.focus_widget = w->shell;
    if (g.activate_delay) {
        if (focus_timer)
            XtRemoveTimeOut(focus_timer);
        focus_pending = w;
        focus_timer = XtAppAddTimeOut(g.app, g.activate_delay, focus_timer_fired, nullptr);
        return;
    }
    deliver_focus(w);
}

/* The box that must stand above every window of ours: the message box,
 * else the innermost native alert. */
static Widget box_above_all(GuiGlobals &g)
{
    Widget box = g.message_shell ? g.message_shell : gui_alert_top_shell();
    return box && XtIsRealized(box) ? box : nullptr;
}

/* The child of the root that holds a shell: the window manager's frame
 * when it has one. */
static Window root_child_of(Display *d, Window w)
{
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return w;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return w;
        w = parent;
    }
}

/* The modal window while it runs, shown and realized: it is put above the
 * floaters. Under a palette the user could not see the question the
 * program waits on; a dialog floats itself, and still stands above the
 * floaters that came after it or were chosen since. */
static gui_window *modal_above_floaters(GuiGlobals &g)
{
    gui_window *m = g.modal_window;
    if (!m || !gui_window_known(m) || !gui_window_shown(m) || !m->shell || !XtIsRealized(m->shell))
        return nullptr;
    return m;
}

/* The floaters' last answer of "in place", with what it was asked of: the
 * windows wanted on top and the others, and the serial it holds from.
 * Each question otherwise asks the server for every window on the screen,
 * and a page opened asks several: with hundreds of pages open, the
 * answers alone grew with the square of the pages. Every change of the
 * stacking forgets it: our own requests (gui_window_stacking_changed),
 * and every notice of a change to one of those windows that the server
 * sent since, whoever made the change, but for the notices of our own
 * restacks whose outcome the answer already holds (the floaters raised in
 * order, a window put under them or under a window below them). It is
 * kept only while those windows are our shells themselves: a window
 * manager's frames around them are restacked without a word to us. */
struct FloatersSeen {
    bool in_place = false;
    unsigned long serial = 0;
    /* The others, sorted by number: in any order on the screen, as a
     * restack among them changes nothing. */
    std::vector<Window> wanted, others;
    /* The windows of the notices read since, looked at by the next
     * question (Xlib reads them under its lock). */
    std::vector<Window> changed;
    /* Our restacks that the answer holds, by the serials of their
     * requests (from, up to but not including to), oldest first: a notice
     * carries the serial of the request that made it, and the notices come
     * in the order of the serials. */
    struct Own {
        unsigned long from, to;
        Window window;
    };
    std::deque<Own> own;
    /* A window of ours known to stand over the floaters: they are out of
     * place, with no need to ask. */
    bool covered = false;
    /* What the lists were made of when the answer was last found to hold:
     * the count of their changes and the modal window. */
    unsigned long version = 0;
    gui_window *modal = nullptr;
};
static FloatersSeen floaters_seen;

static void stacking_notice_read(unsigned long serial, Window window)
{
    FloatersSeen &f = floaters_seen;
    /* Older notices tell of changes the answer already saw. */
    if (!f.in_place || serial < f.serial)
        return;
    while (!f.own.empty() && f.own.front().to <= serial)
        f.own.pop_front();
    for (const FloatersSeen::Own &o : f.own) {
        if (o.from > serial)
            break;
        if (o.window == window)
            return;
    }
    f.changed.push_back(window);
}

/* The answer holds for the lists as they stand now. */
static void lists_seen(GuiGlobals &g)
{
    floaters_seen.version = lists_version;
    floaters_seen.modal = g.modal_window;
}

/* Whether the lists are made of what they were when the answer was last
 * found to hold: then they are the same, unless a box stands above all,
 * whose showing is the server's to tell. */
static bool lists_unchanged(GuiGlobals &g)
{
    return floaters_seen.version == lists_version && floaters_seen.modal == g.modal_window && !box_above_all(g);
}

/* A window of ours shown, hidden or realized: the answer holds it as one of
 * the others when it was foreseen (a document put under the floaters while
 * still unmapped, joined_under_floaters), or when it stands in none of the
 * lists before and after. Anything else, and the floaters and the modal
 * window, is a change of the lists. */
static void window_changed(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    if (!floaters_seen.in_place)
        return;
    if (gui_window_floating(w) != 0 || w == g.modal_window) {
        lists_changed();
        return;
    }
    const bool realized = w->shell && XtIsRealized(w->shell);
    const std::vector<Window> &others = floaters_seen.others;
    const bool held = realized && std::binary_search(others.begin(), others.end(), top_window(w));
    if (held != (realized && gui_window_shown(w)))
        lists_changed();
}

/* Whether a notice read since the query tells of a change to a shell of
 * ours that the answer looks at (those windows are all shells): the
 * changes of their inner windows, of our windows not shown, and of other
 * clients' windows, leave the answer as it was. */
static bool shell_changed(Display *d)
{
    bool changed = false;
    for (Window w : floaters_seen.changed) {
        Widget widget = XtWindowToWidget(d, w);
        const std::vector<Window> &wanted = floaters_seen.wanted, &others = floaters_seen.others;
        changed = changed || !widget ||
                  (XtIsShell(widget) && (std::binary_search(others.begin(), others.end(), w) ||
                                         std::find(wanted.begin(), wanted.end(), w) != wanted.end()));
    }
    floaters_seen.changed.clear();
    return changed;
}

void gui_window_watch_stacking()
{
    floaters_seen.in_place = false;
    floaters_seen.covered = false;
    if (gui_globals.display)
        gui_watch_stacking_notices(gui_globals.display, stacking_notice_read);
}

void gui_window_stacking_changed()
{
    floaters_seen.in_place = false;
}

/* Our own request put a window of ours that is no floater over every
 * window: the floaters are out of place, known without asking. */
static void floaters_covered()
{
    floaters_seen.in_place = false;
    floaters_seen.covered = true;
}

/* Whether the message box, the running modal window and the floaters
 * already stand above every other window of ours, in that order and the
 * floaters in the order of the window list. Raising them anyway would
 * restack them, and each restack comes back as a ConfigureNotify that asks
 * for the floaters again: with two floaters that never ends. Windows of
 * other clients are not ours to order. */
static bool restack_keeps_floaters(gui_window *w, gui_window *behind)
{
    GuiGlobals &g = gui_globals;
    auto other = [&g](gui_window *o) {
        return o != g.modal_window && gui_window_floating(o) == 0 && o->shell && XtIsRealized(o->shell) &&
               top_window(o) == XtWindow(o->shell);
    };
    /* A window not shown stands nowhere the floaters' answer looks; right
     * under a window that stands under the floaters, a window that is no
     * floater leaves them in place. */
    return floaters_seen.in_place &&
           (!gui_window_shown(w) || (behind && gui_window_shown(behind) && other(behind) && other(w)));
}

/* The windows wanted on top, topmost first: the message box, the modal
 * window, the floaters in the order of the window list. Answers whether
 * every one of them is a shell of ours, told of its changes. */
static bool wanted_list(GuiGlobals &g, std::vector<Window> &wanted)
{
    bool shells = true;
    if (Widget box = box_above_all(g); box && gui_window_isviewable(box)) {
        wanted.push_back(root_child_of(g.display, XtWindow(box)));
        shells = false;
    }
    gui_window *modal = modal_above_floaters(g);
    auto add = [&shells, &wanted](gui_window *w) {
        wanted.push_back(top_window(w));
        shells = shells && wanted.back() == XtWindow(w->shell);
    };
    if (modal)
        add(modal);
    for (gui_window *w = g.window_list; w; w = w->next)
        if (w != modal && gui_window_floating(w) != 0 && gui_window_shown(w) && w->shell && XtIsRealized(w->shell))
            add(w);
    return shells;
}

/* The other shown windows of ours, sorted by number. Answers whether every
 * one of them is a shell of ours, told of its changes. Only needed with
 * windows wanted on top: a page opened among no floaters sorts nothing. */
static bool others_list(GuiGlobals &g, std::vector<Window> &others)
{
    bool shells = true;
    gui_window *modal = modal_above_floaters(g);
    for (gui_window *w = g.window_list; w; w = w->next) {
        if (w == modal || gui_window_floating(w) != 0 || !gui_window_shown(w) || !w->shell ||
            !XtIsRealized(w->shell))
            continue;
        others.push_back(top_window(w));
        shells = shells && others.back() == XtWindow(w->shell);
    }
    std::sort(others.begin(), others.end());
    return shells;
}

/* Keeps the answer "in place" for the lists, from the serial given. */
static void remember_in_place(std::vector<Window> &&wanted, std::vector<Window> &&others, unsigned long serial)
{
    floaters_seen.wanted = std::move(wanted);
    floaters_seen.others = std::move(others);
    floaters_seen.serial = serial;
    floaters_seen.own.clear();
    floaters_seen.changed.clear();
    floaters_seen.covered = false;
    floaters_seen.in_place = true;
    lists_seen(gui_globals);
}

static bool floaters_in_place(GuiGlobals &g, std::vector<Window> &wanted, std::vector<Window> &others,
                              bool &shells);

static bool floaters_in_place(GuiGlobals &g)
{
    std::vector<Window> wanted, others;
    bool shells = false;
    return floaters_in_place(g, wanted, others, shells);
}

/* The lowest of the windows wanted on top when they stand in place and a
 * document of ours, shown, is to come to the front of the others: it goes
 * right under that window. None otherwise. */
static Window lowest_floater(gui_window *w)
{
    return gui_window_shown(w) ? lowest_floater_over(w) : None;
}

/* The same for a document about to be shown, which goes there as well. */
static Window lowest_floater_over(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    if (w == g.modal_window || gui_window_floating(w) != 0 || !w->shell || !XtIsRealized(w->shell) ||
        top_window(w) != XtWindow(w->shell) || !floaters_in_place(g) || !floaters_seen.in_place ||
        floaters_seen.wanted.empty())
        return None;
    return floaters_seen.wanted.back();
}

/* A document just mapped under the floaters known in place: it is one of
 * the others that the answer holds, which stays true. */
static void joined_under_floaters(gui_window *w)
{
    if (!floaters_seen.in_place)
        return;
    std::vector<Window> &others = floaters_seen.others;
    const Window shell = XtWindow(w->shell);
    const auto at = std::lower_bound(others.begin(), others.end(), shell);
    if (at == others.end() || *at != shell)
        others.insert(at, shell);
}

/* A restack of ours that leaves the floaters in place: its notice tells
 * nothing new. */
static void restacked_in_place(Window w, unsigned long from)
{
    if (floaters_seen.in_place)
        floaters_seen.own.push_back({from, ~0ul, w});
}

/* Whether the last answer, still holding, has the floaters in place. */
static bool floaters_known_in_place()
{
    return floaters_seen.in_place;
}

/* The requests of that restack end before the serial given. */
static void restacked_until(unsigned long to)
{
    if (floaters_seen.in_place && !floaters_seen.own.empty() && floaters_seen.own.back().to == ~0ul)
        floaters_seen.own.back().to = to;
}

/* The shell popped up by the requests from..to, raised over every
 * window: over the floaters when it is none of them; alone on top of all
 * when it is the only floater, and no other window is wanted on top. */
static void popped_up(gui_window *w, unsigned long from, unsigned long to)
{
    GuiGlobals &g = gui_globals;
    const bool floater = gui_window_floating(w) != 0 || w == g.modal_window;
    if (w->frame) {
        gui_window_stacking_changed();
        return;
    }
    if (!floater) {
        floaters_covered();
        return;
    }
    std::vector<Window> wanted, others;
    if (!gui_window_shown(w) && wanted_list(g, wanted) && wanted.empty() && others_list(g, others)) {
        wanted.push_back(XtWindow(w->shell));
        remember_in_place(std::move(wanted), std::move(others), from);
        floaters_seen.own.push_back({from, to, XtWindow(w->shell)});
        return;
    }
    gui_window_stacking_changed();
}

/* Answering no, leaves in wanted and others the lists of the windows as
 * they stand (wanted_list, others_list) and in shells their answer, for the raises
 * that put them in place. */
static bool floaters_in_place(GuiGlobals &g, std::vector<Window> &wanted, std::vector<Window> &others,
                              bool &shells)
{
    /* Nothing the lists are made of changed since the answer held, and no
     * notice has come of a change to one of their windows. */
    if (floaters_seen.in_place && !floaters_seen.covered && lists_unchanged(g)) {
        XEventsQueued(g.display, QueuedAfterReading);
        if (!shell_changed(g.display))
            return true;
        floaters_seen.in_place = false;
    }
    shells = wanted_list(g, wanted);
    if (wanted.empty()) {
        /* Nothing to hold on top: no answer to keep either. */
        floaters_seen.in_place = false;
        return true;
    }
    shells = others_list(g, others) && shells;
    if (floaters_seen.covered)
        return false;
    /* The notices the server has sent meanwhile, read without waiting. */
    XEventsQueued(g.display, QueuedAfterReading);
    if (floaters_seen.in_place && !shell_changed(g.display) && wanted == floaters_seen.wanted &&
        others == floaters_seen.others) {
        lists_seen(g);
        return true;
    }
    floaters_seen.in_place = false;
    floaters_seen.changed.clear();
    const unsigned long serial = NextRequest(g.display);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(g.display, DefaultRootWindow(g.display), &root, &parent, &children, &count))
        return false;
    std::size_t next = 0;
    bool in_place = true;
    for (unsigned i = count; i-- > 0 && in_place && next < wanted.size();) {
        const Window c = children[i];
        if (c == wanted[next])
            ++next;
        else if (std::find(wanted.begin(), wanted.end(), c) != wanted.end() ||
                 std::binary_search(others.begin(), others.end(), c))
            in_place = false;
    }
    if (children)
        XFree(children);
    in_place = in_place && next == wanted.size();
    if (in_place && shells)
        remember_in_place(std::move(wanted), std::move(others), serial);
    return in_place;
}

void gui_window_update_floaters()
{
    GuiGlobals &g = gui_globals;
    /* What the raises below make in place, from the question itself: asked
     * first, as a question of the server's reads the notices of the raises
     * meanwhile, and asked once, as each walk goes through every window of
     * ours, page after page of a model opened. */
    std::vector<Window> wanted, others;
    bool shells = false;
    if (!g.display || floaters_in_place(g, wanted, others, shells))
        return;
    /* Back to front, so that the frontmost floater ends on top. */
    std::vector<FloatersSeen::Own> raised;
    auto raise = [&g, &raised](Window w) {
        const unsigned long from = NextRequest(g.display);
        XRaiseWindow(g.display, w);
        raised.push_back({from, NextRequest(g.display), w});
    };
    gui_window *last = g.window_list;
    while (last && last->next)
        last = last->next;
    for (gui_window *w = last; w; w = w->prev)
        if (gui_window_floating(w) != 0 && gui_window_shown(w) && w->shell && XtIsRealized(w->shell))
            raise(top_window(w));
    if (gui_window *modal = modal_above_floaters(g))
        raise(top_window(modal));
    if (Widget box = box_above_all(g))
        raise(XtWindow(box));
    /* Raised in that order, our shells stand as wanted: asking the server
     * again, for every window on the screen, would only tell the same. */
    if (!raised.empty() && shells) {
        remember_in_place(std::move(wanted), std::move(others), raised.front().from);
        floaters_seen.own.assign(raised.begin(), raised.end());
    } else {
        floaters_seen.covered = false;
        gui_window_stacking_changed();
    }
}

void gui_iconify_windows(int on)
{
    GuiGlobals &g = gui_globals;
    for (gui_window *w = g.window_list; w; w = w->next) {
        if (!w->shell || !XtIsRealized(w->shell))
            continue;
        if (on && gui_window_shown(w)) {
            XIconifyWindow(g.display, XtWindow(w->shell), DefaultScreen(g.display));
        } else if (!on && (w->state & kGuiWinShownMask) == kGuiWinIconified) {
            XMapWindow(g.display, XtWindow(w->shell));
        }
    }
    gui_window_stacking_changed();
    if (on)
        g.flags |= kGuiFlagMenuBarFloats;
    else
        g.flags &= ~kGuiFlagMenuBarFloats;
}

gui_window *gui_window_next(gui_window *w)
{
    return w ? w->next : nullptr;
}

Window gui_window_x_window(gui_window *w, GuiWindowPart part)
{
    if (!w)
        return None;
    switch (part) {
    case GuiWindowPart::Shell: return shell_window(w);
    case GuiWindowPart::Canvas: return w->canvas && XtIsRealized(w->canvas) ? XtWindow(w->canvas) : None;
    case GuiWindowPart::Frame: return w->frame;
    case GuiWindowPart::Drawable: return w->drawable;
    case GuiWindowPart::MenuBar:
        return w->bar && w->bar->menu_bar && XtIsRealized(w->bar->menu_bar) ? XtWindow(w->bar->menu_bar) : None;
    }
    return None;
}

Widget gui_window_shell(gui_window *w)
{
    return w ? w->shell : nullptr;
}

void gui_window_mark_modal(gui_window *w, bool modal)
{
    if (!w)
        return;
    if (modal)
        w->state |= kGuiWinTransient;
    else
        w->state &= ~kGuiWinTransient;
    if (w->shell)
        XtVaSetValues(w->shell, XmNmwmInputMode,
                      modal ? MWM_INPUT_FULL_APPLICATION_MODAL : MWM_INPUT_MODELESS, nullptr);
    /* The window that runs modal now stands above the floaters. */
    if (modal)
        gui_window_update_floaters();
}

int gui_window_frame_offset(gui_window *w)
{
    if (!w || !gui_window_shown(w) || !w->frame)
        return 0;
    return w->content_offset[0];
}
