/* The X event loop: X events pass the registered filters, are translated
 * into key and button input for the ADB drivers, pointer state and window
 * notices, and then go to the Motif widgets through Xt unless the
 * translation consumed them. Also the bounded wait that WaitNextEvent
 * sleeps in, the wake-up that posting sends, and output flushing. Main
 * thread only; runs only inside Toolbox calls. */
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <X11/XKBlib.h>
#include <Xm/CascadeB.h>
#include <Xm/DrawingA.h>
#include <Xm/MenuShell.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct FilterNode {
    int type; /* -1 matches every type */
    GuiEventFilter filter;
    FilterNode *next;
};
FilterNode *event_filters = nullptr;

struct NativeChild {
    NativeChild *next;
    Widget widget;
    gui_window *window;
};
NativeChild *native_children = nullptr;

} // namespace

bool gui_event_dispatch_possible()
{
    return (gui_globals.flags & kGuiFlagDispatchAllowed) && !gui_loop.in_progress && gui_loop.enabled &&
           gui_globals.display;
}

namespace {

std::uintptr_t native_key_value(unsigned keycode)
{
    const KeySym sym = XkbKeycodeToKeysym(gui_globals.display, static_cast<KeyCode>(keycode), 0, 0);
    return (static_cast<std::uintptr_t>(sym) << 16) | ((keycode - gui_globals.min_keycode) & 0xFFFF);
}

bool key_down(unsigned keycode)
{
    return (gui_globals.key_vector[keycode >> 3] >> (keycode & 7)) & 1;
}

void set_key(unsigned keycode, bool down)
{
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (keycode & 7));
    if (down)
        gui_globals.key_vector[keycode >> 3] |= bit;
    else
        gui_globals.key_vector[keycode >> 3] &= static_cast<std::uint8_t>(~bit);
}

bool is_caps_lock(unsigned keycode)
{
    return gui_globals.caps_lock_key && (gui_globals.caps_lock_key & 0xFFFF) == ((keycode - gui_globals.min_keycode) & 0xFFFF);
}

/* The key's change as the Mac side must see it, and the last pressed key. */
void post_key(unsigned keycode, bool released)
{
    const std::uintptr_t value = native_key_value(keycode);
    lg_adb_key(value, released ? 1 : 0);
    set_key(keycode, !released);
    if (!released) {
        if (!gui_loop.last_key)
            gui_loop.last_key = value;
    } else if (gui_loop.last_key == value) {
        gui_loop.last_key = 0;
        gui_globals.flags &= ~kGuiFlagPointerPolling;
    }
}

/* The GUI window whose X window of the given part is w (nil with no
 * windows). */
gui_window *window_by(Window w, GuiWindowPart part)
{
    for (gui_window *g = gui_globals.window_list; g; g = gui_window_next(g))
        if (gui_window_x_window(g, part) == w)
            return g;
    return nullptr;
}

/* The GUI window whose shell holds the X window of a widget, nil when
 * none (the menu bar's shell, a pop-up pane). */
gui_window *window_of_widget_window(Window w)
{
    Widget widget = XtWindowToWidget(gui_globals.display, w);
    while (widget && !XtIsShell(widget))
        widget = XtParent(widget);
    return widget && XtIsRealized(widget) ? window_by(XtWindow(widget), GuiWindowPart::Shell) : nullptr;
}

/* A press on the bar itself (its titles). A press in a pane that the bar
 * posted is Motif's alone: as a press in the bar it would have the program
 * adjust and rebuild its menus, and the pane's items with them, under the
 * button, so that the release chooses nothing. */
bool in_menu_bar(Widget w)
{
    for (; w; w = XtParent(w)) {
        if (XmIsMenuShell(w))
            return false;
        if (std::strcmp(XtName(w), "menuBar") == 0)
            return XtIsSensitive(w);
    }
    return false;
}

/* The pulled-down menu: the cascade button's pane record, whose second
 * word is the gui_menu. */
std::intptr_t pulled_menu(Widget w)
{
    for (; w; w = XtParent(w)) {
        if (XmIsCascadeButton(w)) {
            XtPointer user = nullptr;
            XtVaGetValues(w, XmNuserData, &user, nullptr);
            if (user)
                return reinterpret_cast<std::intptr_t>(static_cast<void **>(user)[1]);
            return 0;
        }
    }
    return 0;
}

/* Answers whether the press went to the program as a press in the bar. */
bool route_button(XEvent *event, gui_window *target, Widget native)
{
    GuiGlobals &g = gui_globals;
    const XButtonEvent &b = event->xbutton;
    lg_event_set_mouse_button_number(static_cast<std::int8_t>(b.button));
    if (event->type == ButtonPress) {
        Widget w = XtWindowToWidget(g.display, b.window);
        if (w && in_menu_bar(w)) {
            bool told = false;
            g.flags &= ~kGuiFlagDispatchAllowed;
            if (g.ignore_next_menubar_press) {
                g.ignore_next_menubar_press = false;
            } else {
                lg_adb_menumouse(pulled_menu(w), 0);
                told = true;
            }
            g.flags |= kGuiFlagDispatchAllowed;
            return told;
        }
    }
    if (target) {
        if (event->type == ButtonPress)
            gui_loop.press_told = true;
        const std::uint32_t flags = event->type == ButtonRelease ? (1u << 16) | b.state : b.state;
        lg_gui_hooks.window_mouse(target, flags, static_cast<std::int16_t>(b.x_root), static_cast<std::int16_t>(b.y_root),
                        reinterpret_cast<std::intptr_t>(native));
    }
    return false;
}

/* How long a held menu-bar event waits for the program's MenuSelect at
 * most, in ticks: a program that never calls it (busy, or in a loop of its
 * own) still gets its menus, as they stand. */
constexpr std::uint32_t kMenuEventHoldTicks = 60;

/* The program is to adjust its menus before Motif sees the event that
 * posts them: Motif would post a pane at once with the states of the last
 * adjusting (a title still disabled opens nothing, an item still disabled
 * cannot be chosen). The event waits until the program's MenuSelect. */
void hold_menu_event(const XEvent *event, std::intptr_t menu)
{
    gui_loop.menu_event = *event;
    gui_loop.menu_event_held = true;
    gui_loop.menu_event_since = lg_event_tickcount();
    gui_loop.menu_event_menu = menu;
}

/* The bar's title of the menu now, or none. */
Widget cascade_of(std::intptr_t menu)
{
    Widget bar = gui_menubar_widget(false);
    if (!menu || !bar)
        return nullptr;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(bar, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    for (Cardinal i = 0; i < count; ++i)
        /* A title taken off the bar is unmanaged first, and its record
         * freed: only the managed ones are read. */
        if (XmIsCascadeButton(children[i]) && XtIsManaged(children[i]) && pulled_menu(children[i]) == menu)
            return children[i];
    return nullptr;
}

/* An adjusting that renames a title has the bar built again while the
 * press waits: the title it was on is gone, and Motif would drop it. It
 * goes to the menu's new title instead, where the pointer is when the
 * title is still under it, else at the title's middle. */
void retarget_held_press(XEvent *event)
{
    XButtonEvent &b = event->xbutton;
    Widget button = cascade_of(gui_loop.menu_event_menu);
    if (!button || !XtIsRealized(button) || XtWindow(button) == b.window)
        return;
    Display *d = gui_globals.display;
    Window child = None;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(d, b.root, XtWindow(button), b.x_root, b.y_root, &x, &y, &child))
        return;
    Dimension w = 0, h = 0;
    XtVaGetValues(button, XmNwidth, &w, XmNheight, &h, nullptr);
    const int width = w, height = h;
    if (x < 0 || y < 0 || x >= width || y >= height) {
        x = width / 2;
        y = height / 2;
        int rx = 0, ry = 0;
        if (!XTranslateCoordinates(d, XtWindow(button), b.root, x, y, &rx, &ry, &child))
            return;
        b.x_root = rx;
        b.y_root = ry;
    }
    gui_loop.moved_from = b.window;
    gui_loop.moved_to = XtWindow(button);
    b.window = XtWindow(button);
    b.subwindow = None;
    b.x = x;
    b.y = y;
}

/* The pointer events of a press moved to a new title that X reports on the
 * old one (the button is still down over it): on the new title too. */
void follow_moved_press(XEvent *event)
{
    if (gui_loop.moved_from == None || event->xany.window != gui_loop.moved_from)
        return;
    int *x = nullptr, *y = nullptr, rx = 0, ry = 0;
    Window root = None;
    if (event->type == ButtonRelease || event->type == ButtonPress) {
        x = &event->xbutton.x;
        y = &event->xbutton.y;
        rx = event->xbutton.x_root;
        ry = event->xbutton.y_root;
        root = event->xbutton.root;
    } else if (event->type == MotionNotify) {
        x = &event->xmotion.x;
        y = &event->xmotion.y;
        rx = event->xmotion.x_root;
        ry = event->xmotion.y_root;
        root = event->xmotion.root;
    } else {
        return;
    }
    Window child = None;
    if (XTranslateCoordinates(gui_globals.display, root, gui_loop.moved_to, rx, ry, x, y, &child))
        event->xany.window = gui_loop.moved_to;
    if (event->type == ButtonRelease)
        gui_loop.moved_from = gui_loop.moved_to = None;
}

/* Whether a key event is one of the forms of an accelerator in Xt's event
 * syntax: modifier names, <Key> or <KeyUp>, the key's name; forms apart
 * with commas ("Shift <KeyUp>Menu, <KeyUp>F10"). */
bool accelerator_matches(const XKeyEvent &k, const std::string &spec)
{
    std::size_t start = 0;
    while (start < spec.size()) {
        std::size_t end = spec.find(',', start);
        if (end == std::string::npos)
            end = spec.size();
        const std::string form = spec.substr(start, end - start);
        start = end + 1;
        const std::size_t open = form.find('<'), close = form.find('>');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        const std::string modifiers = form.substr(0, open), type = form.substr(open + 1, close - open - 1);
        std::string name = form.substr(close + 1);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        const bool on_release = type == "KeyUp" || type == "KeyRelease";
        if ((k.type == KeyRelease) != on_release)
            continue;
        unsigned want = 0;
        if (modifiers.find("Shift") != std::string::npos)
            want |= ShiftMask;
        if (modifiers.find("Ctrl") != std::string::npos)
            want |= ControlMask;
        if (modifiers.find("Alt") != std::string::npos || modifiers.find("Meta") != std::string::npos ||
            modifiers.find("Mod1") != std::string::npos)
            want |= Mod1Mask;
        if ((k.state & (ShiftMask | ControlMask | Mod1Mask)) != want)
            continue;
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym != NoSymbol && XkbKeycodeToKeysym(k.display, static_cast<KeyCode>(k.keycode), 0, 0) == sym)
            return true;
    }
    return false;
}

/* Whether a key event is the menu bar's accelerator (F10 by Motif's
 * default) typed in the bar's window, which takes the bar into keyboard
 * traversal: the application's bar in the menu shell, or the target
 * window's own bar in that window. */
bool takes_menu_bar(const XKeyEvent &k)
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell || !g.menu_shell->menu_bar)
        return false;
    Widget w = XtWindowToWidget(g.display, k.window);
    while (w && !XtIsShell(w))
        w = XtParent(w);
    if (!w)
        return false;
    Widget bar = nullptr;
    if (w == g.menu_shell->shell) {
        bar = g.menu_shell->menu_bar;
    } else if (gui_window *target = gui_menubar_target(); target && w == gui_window_shell(target)) {
        bar = gui_menubar_widget(false);
        if (bar == g.menu_shell->menu_bar || !XtIsManaged(bar))
            return false;
    }
    if (!bar || !XtIsSensitive(bar))
        return false;
    char *spec = nullptr;
    XtVaGetValues(bar, XmNmenuAccelerator, &spec, nullptr);
    return spec && accelerator_matches(k, spec);
}

} // namespace

/* ---- Filters and native children -------------------------------------------- */

int lg_darudivo_register_event_filter(int type, GuiEventFilter filter)
{
    auto *node = static_cast<FilterNode *>(std::malloc(sizeof(FilterNode)));
    if (!node)
        return 0;
    node->type = type;
    node->filter = filter;
    node->next = event_filters;
    event_filters = node;
    return 1;
}

int lg_darudivo_remove_event_filter(int type, GuiEventFilter filter)
{
    for (FilterNode **p = &event_filters; *p; p = &(*p)->next) {
        if ((*p)->type == type && (*p)->filter == filter) {
            FilterNode *gone = *p;
            *p = gone->next;
            std::free(gone);
            return 1;
        }
    }
    return 0;
}

namespace {

void native_child_destroyed(Widget widget, XtPointer, XtPointer)
{
    lg_darudivo_remove_mac_events_for_native_child(widget);
}

} // namespace

int lg_darudivo_add_mac_events_for_native_child(Widget widget)
{
    if (!widget)
        return 0;
    gui_window *window = nullptr;
    for (Widget w = XtParent(widget); w; w = XtParent(w)) {
        if (XtIsShell(w))
            return 0;
        if (XmIsDrawingArea(w) && XtIsRealized(w)) {
            window = window_by(XtWindow(w), GuiWindowPart::Canvas);
            if (window)
                break;
        }
    }
    if (!window)
        return 0;
    auto *node = reinterpret_cast<NativeChild *>(XtMalloc(sizeof(NativeChild)));
    node->next = native_children;
    node->widget = widget;
    node->window = window;
    native_children = node;
    XtAddCallback(widget, XmNdestroyCallback, native_child_destroyed, nullptr);
    return 1;
}

int lg_darudivo_remove_mac_events_for_native_child(Widget widget)
{
    for (NativeChild **p = &native_children; *p; p = &(*p)->next) {
        if ((*p)->widget == widget) {
            NativeChild *gone = *p;
            *p = gone->next;
            XtRemoveCallback(widget, XmNdestroyCallback, native_child_destroyed, nullptr);
            XtFree(reinterpret_cast<char *>(gone));
            return 1;
        }
    }
    return 0;
}

/* ---- The translator --------------------------------------------------------------- */

void gui_event_recalc_state(gui_window *, Widget native, unsigned mask, int x, int y)
{
    GuiGlobals &g = gui_globals;
    if (!(g.flags & kGuiFlagTrackingSuspended) && native) {
        /* Positions inside a native child count from its shell. */
        for (Widget w = native; w && !XtIsShell(w); w = XtParent(w)) {
            Position wx = 0, wy = 0;
            XtVaGetValues(w, XmNx, &wx, XmNy, &wy, nullptr);
            x += wx;
            y += wy;
        }
    }
    if ((mask & LockMask) != (g.modifier_mask & LockMask) && g.caps_lock_key)
        lg_adb_key(g.caps_lock_key, (mask & LockMask) ? 0 : 1);
    g.root_x = static_cast<std::int16_t>(x);
    g.root_y = static_cast<std::int16_t>(y);
    g.modifier_mask = mask;
}

namespace {

void note_time(Time time)
{
    if (time && static_cast<std::uint32_t>(time) > gui_globals.pointer_time)
        gui_globals.pointer_time = static_cast<std::uint32_t>(time);
}

/* X auto-repeat: a release followed in the queue by a press of the same
 * key at the same time. */
bool is_auto_repeat(const XKeyEvent &release)
{
    if (!XPending(gui_globals.display))
        return false;
    XEvent next;
    XPeekEvent(gui_globals.display, &next);
    if (next.type != KeyPress || next.xkey.keycode != release.keycode || next.xkey.time != release.time)
        return false;
    XNextEvent(gui_globals.display, &next);
    return true;
}

} // namespace

void gui_menu_event_release()
{
    if (!gui_loop.menu_event_held)
        return;
    gui_loop.menu_event_held = false;
    XEvent event = gui_loop.menu_event;
    if (event.type == ButtonPress)
        retarget_held_press(&event);
    const bool was = gui_loop.in_progress;
    gui_loop.in_progress = true;
    XtDispatchEvent(&event);
    gui_loop.in_progress = was;
}

bool gui_menu_event_held()
{
    if (gui_loop.menu_event_held && lg_event_tickcount() - gui_loop.menu_event_since >= kMenuEventHoldTicks)
        gui_menu_event_release();
    return gui_loop.menu_event_held;
}

int gui_event_translate(XEvent *event)
{
    GuiGlobals &g = gui_globals;
    int dispatch = 1;
    /* Events come to Motif in their order: a held one goes first. */
    gui_menu_event_release();
    follow_moved_press(event);

    bool keep = true;
    for (FilterNode *node = event_filters; node; node = node->next)
        if ((node->type == -1 || node->type == event->type) && !node->filter(event))
            keep = false;
    if (!keep) {
        if (event->type == ButtonPress)
            gui_loop.native_button_held = true;
        else if (event->type == ButtonRelease)
            gui_loop.native_button_held = false;
        return 1;
    }

    /* The target: a registered native child's window, else the GUI window
     * whose canvas is the event window. */
    gui_window *target = nullptr;
    Widget native = nullptr;
    const Window ev_window = event->xany.window;
    for (NativeChild *n = native_children; n; n = n->next) {
        if (XtIsRealized(n->widget) && XtWindow(n->widget) == ev_window) {
            target = n->window;
            native = n->widget;
            dispatch = 0;
            break;
        }
    }
    if (!target)
        target = window_by(ev_window, GuiWindowPart::Canvas);

    const bool pointer_event = event->type == ButtonPress || event->type == ButtonRelease ||
                               event->type == MotionNotify;
    if (event->type == ButtonPress || event->type == ButtonRelease) {
        gui_loop.press_window =
            event->type == ButtonPress ? (target ? target : window_of_widget_window(ev_window)) : nullptr;
        gui_loop.press_told = false;
    }
    if (pointer_event && (gui_loop.native_button_held || (!target && !native))) {
        /* Input of a native widget, or a press that began in one: Motif's. */
        if (event->type == ButtonPress)
            gui_loop.native_button_held = true;
        else if (event->type == ButtonRelease)
            gui_loop.native_button_held = false;
        if (event->type == ButtonPress) {
            Widget w = XtWindowToWidget(g.display, ev_window);
            if (w && in_menu_bar(w)) {
                gui_loop.native_button_held = false;
                gui_event_recalc_state(nullptr, nullptr, event->xbutton.state, event->xbutton.x_root,
                                       event->xbutton.y_root);
                if (route_button(event, nullptr, nullptr) && dispatch) {
                    note_time(event->xbutton.time);
                    hold_menu_event(event, pulled_menu(w));
                    return 0;
                }
            }
        }
        note_time(event->xbutton.time);
        return dispatch;
    }

    switch (event->type) {
    case KeyPress:
    case KeyRelease: {
        XKeyEvent &k = event->xkey;
        /* X's own repeat: the Event Manager makes the Mac auto-keys. With
         * detectable auto-repeat (start-up asks for it) a repeat is a
         * press of a key already down; without it, a release followed by
         * a press at the same time. */
        if (event->type == KeyPress && key_down(k.keycode) && !is_caps_lock(k.keycode))
            return 0;
        if (event->type == KeyRelease && is_auto_repeat(k))
            return 0;
        if (target && !(g.flags & kGuiFlagFocusLock))
            gui_window_focus_callback(gui_window_shell(target), nullptr, nullptr);
        const int x = target ? k.x : k.x_root;
        const int y = target ? k.y : k.y_root;
        if (is_caps_lock(k.keycode)) {
            gui_get_pointer();
        } else {
            gui_event_recalc_state(target, native, k.state, x, y);
            post_key(k.keycode, event->type == KeyRelease);
        }
        note_time(k.time);
        if (dispatch && takes_menu_bar(k)) {
            lg_adb_menukey();
            hold_menu_event(event, 0);
            return 0;
        }
        break;
    }
    case ButtonPress:
    case ButtonRelease:
        gui_event_recalc_state(target, native, event->xbutton.state, event->xbutton.x_root, event->xbutton.y_root);
        route_button(event, target, native);
        note_time(event->xbutton.time);
        break;
    case MotionNotify: {
        XMotionEvent m = event->xmotion;
        while (XPending(g.display)) {
            XEvent next;
            XPeekEvent(g.display, &next);
            if (next.type != MotionNotify || next.xmotion.window != m.window)
                break;
            XNextEvent(g.display, &next);
            m = next.xmotion;
        }
        gui_event_recalc_state(target, native, m.state, m.x_root, m.y_root);
        note_time(m.time);
        break;
    }
    case EnterNotify:
    case LeaveNotify: {
        XCrossingEvent &c = event->xcrossing;
        gui_event_recalc_state(target, native, c.state, target ? c.x : c.x_root, target ? c.y : c.y_root);
        note_time(c.time);
        break;
    }
    case KeymapNotify: {
        const char *keys = event->xkeymap.key_vector;
        for (unsigned code = 8; code < 256; ++code) {
            const bool now = (static_cast<unsigned char>(keys[code >> 3]) >> (code & 7)) & 1;
            if (now == key_down(code) || is_caps_lock(code))
                continue;
            if (code < g.min_keycode || code > g.max_keycode ||
                XkbKeycodeToKeysym(g.display, static_cast<KeyCode>(code), 0, 0) == NoSymbol) {
                set_key(code, now);
                continue;
            }
            post_key(code, !now);
        }
        std::memcpy(g.key_vector, keys, sizeof g.key_vector);
        break;
    }
    case Expose:
        if (gui_loop.expose_wait && event->xexpose.window == gui_loop.awaited)
            gui_loop.expose_wait = false;
        break;
    case ConfigureNotify:
        /* A frame's restack is the window manager raising a window of ours
         * by itself, as on a click: the floaters must come back on top. */
        if (window_by(event->xconfigure.window, GuiWindowPart::Shell) ||
            window_by(event->xconfigure.window, GuiWindowPart::Frame)) {
            gui_window_update_floaters();
            lg_gui_hooks.window_calcvisrgn(nullptr);
        }
        break;
    case PropertyNotify:
        note_time(event->xproperty.time);
        break;
    case SelectionClear:
        note_time(event->xselectionclear.time);
        break;
    case MappingNotify:
        if (event->xmapping.request == MappingModifier || event->xmapping.request == MappingKeyboard) {
            XSync(g.display, False);
            XRefreshKeyboardMapping(&event->xmapping);
            XtDispatchEvent(event);
            XEvent more;
            while (XCheckTypedEvent(g.display, MappingNotify, &more)) {
                XRefreshKeyboardMapping(&more.xmapping);
                XtDispatchEvent(&more);
            }
            g.flags &= ~kGuiFlagKeyboardMapBuilt;
            /* Reloaded only when the keys mean something else now: the
             * reload puts back the keyboard file and drops what the user
             * changed in Keyboard Preferences and has not applied yet. */
            if (gui_kmap_rebuild())
                lg_adb_gui_remapped_keyboard();
            g.caps_lock_key = gui_kmap_caps_lock_key();
            g.flags |= kGuiFlagKeyboardMapBuilt;
            return 0;
        }
        break;
    default:
        if (event->type > MappingNotify)
            gui_tablet_set_pressure(event);
        break;
    }
    return dispatch;
}

void lg_darudivo_dispatch_event(XEvent *event)
{
    gui_menu_event_release();
    switch (event->type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case ClientMessage: {
        bool keep = true;
        for (FilterNode *node = event_filters; node; node = node->next)
            if ((node->type == -1 || node->type == event->type) && !node->filter(event))
                keep = false;
        (void)keep;
        XtDispatchEvent(event);
        break;
    }
    case UnmapNotify:
    case MapNotify:
        if (window_by(event->xany.window, GuiWindowPart::Shell))
            gui_iconify_windows(event->type == UnmapNotify ? 1 : 0);
        XtDispatchEvent(event);
        break;
    default:
        if (gui_event_translate(event))
            XtDispatchEvent(event);
        break;
    }
}

/* ---- The loop ------------------------------------------------------------------- */

void gui_event_handle_one(XEvent *event)
{
    const bool was = gui_loop.in_progress;
    gui_loop.in_progress = true;
    if (gui_event_translate(event))
        XtDispatchEvent(event);
    gui_loop.in_progress = was;
}

void gui_flush(int forced)
{
    Display *d = gui_globals.display;
    if (!d)
        return;
    if (!forced && gui_loop.flush_countdown > 0) {
        if (gui_output_empty(d))
            gui_loop.flush_countdown = 100;
        gui_loop.flush_countdown--;
        return;
    }
    XFlush(d);
    if (gui_output_empty(d))
        gui_loop.flush_countdown = 100;
    gui_loop.flush_countdown--;
}

namespace {

/* Every event taken out of Xlib's queue since the last unparking, in the
 * order the server sent them: the parked notices, and copies of the events
 * put back because they must stay where every search finds them. The
 * copies tell where the parked ones stood among those, so that unparking
 * gives Xt and the Event Manager everything in its first order. */
struct Held {
    XEvent event;
    unsigned long order;
    bool parked;
};
using Ledger = std::list<Held>;
Ledger ledger;
/* The entries of the events put back, in order: what Xlib's queue holds
 * of them, ahead of everything read since. */
std::vector<Ledger::iterator> kept;
std::size_t parked_count = 0;
unsigned long next_order = 0;
/* Each window's parked structure notices, in order (the expose wait and
 * a change of the window's geometry look for them). */
std::unordered_map<Window, std::vector<Ledger::iterator>> parked_structure;

/* The notices of a change to a window's structure that parking takes. */
bool structure_change(int type)
{
    switch (type) {
    case UnmapNotify:
    case MapNotify:
    case ReparentNotify:
    case ConfigureNotify:
    case GravityNotify:
    case CirculateNotify:
        return true;
    default:
        return false;
    }
}

/* What parking takes: the notices, and the crossing events (with the key
 * map that follows an entry) that a window shown under the pointer brings;
 * no search made while windows open looks for any of them. */
bool parkable(const XEvent &e)
{
    switch (e.type) {
    case PropertyNotify:
    case EnterNotify:
    case LeaveNotify:
    case KeymapNotify:
        return true;
    default:
        return structure_change(e.type);
    }
}

bool same_event(const XEvent &a, const XEvent &b)
{
    return std::memcmp(&a, &b, sizeof(XEvent)) == 0;
}

/* Takes every event out of Xlib's queue, without reading the connection,
 * and finds each in the ledger: the first ones are what is left of the
 * events put back (searches may have taken some out), the rest came since
 * and go at the ledger's end. Answers their entries, in order. */
std::vector<Ledger::iterator> take_queue(Display *d)
{
    std::vector<XEvent> taken;
    taken.reserve(static_cast<std::size_t>(QLength(d)));
    while (QLength(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        taken.push_back(event);
    }
    std::vector<Ledger::iterator> queue;
    queue.reserve(taken.size());
    std::size_t next_kept = 0, i = 0;
    for (; i < taken.size(); ++i) {
        std::size_t j = next_kept;
        while (j < kept.size() && !same_event(kept[j]->event, taken[i]))
            ++j;
        if (j == kept.size())
            break;
        /* Those skipped were taken out of the queue by a search. */
        for (; next_kept < j; ++next_kept)
            ledger.erase(kept[next_kept]);
        queue.push_back(kept[next_kept++]);
    }
    for (; next_kept < kept.size(); ++next_kept)
        ledger.erase(kept[next_kept]);
    kept.clear();
    for (; i < taken.size(); ++i)
        queue.push_back(ledger.insert(ledger.end(), Held{taken[i], next_order++, false}));
    return queue;
}

/* Gives Xlib's queue back the events of the entries, in order, and keeps
 * them as the ones put back. */
void put_back(Display *d, const std::vector<Ledger::iterator> &entries)
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        XPutBackEvent(d, &(*it)->event);
    kept = entries;
}

void forget_ledger()
{
    ledger.clear();
    kept.clear();
    parked_structure.clear();
    parked_count = 0;
}

/* Whether the expose wait's search (exposures and structure notices of
 * its window) takes the event. */
bool awaited_takes(const XEvent &e, Window window)
{
    return e.xany.window == window &&
           (e.type == Expose || e.type == DestroyNotify || structure_change(e.type));
}

/* Takes out the window's parked structure notice that a search of the
 * whole queue would find first, when it comes before every such event
 * still in Xlib's queue; false otherwise. Right after parking, the events
 * put back are all Xlib's queue holds of the ledger. */
bool unpark_first_of(Window window, XEvent *event)
{
    const auto notices = parked_structure.find(window);
    if (notices == parked_structure.end())
        return false;
    const Ledger::iterator first = notices->second.front();
    for (const Ledger::iterator &k : kept)
        if (awaited_takes(k->event, window)) {
            if (k->order < first->order)
                return false;
            break;
        }
    *event = first->event;
    ledger.erase(first);
    notices->second.erase(notices->second.begin());
    if (notices->second.empty())
        parked_structure.erase(notices);
    if (--parked_count == 0)
        forget_ledger();
    return true;
}

} // namespace

void gui_event_park()
{
    Display *d = gui_globals.display;
    if (!d || (QLength(d) == 0 && kept.empty()))
        return;
    /* Every parkable event, wherever it stands; the others go back in
     * their order. Nothing is read from the connection here. */
    const std::vector<Ledger::iterator> queue = take_queue(d);
    std::vector<Ledger::iterator> stay;
    stay.reserve(queue.size());
    for (const Ledger::iterator &it : queue) {
        const XEvent &e = it->event;
        if (!parkable(e) || (gui_loop.awaited != None && e.xany.window == gui_loop.awaited)) {
            stay.push_back(it);
            continue;
        }
        it->parked = true;
        ++parked_count;
        if (structure_change(e.type))
            parked_structure[e.xany.window].push_back(it);
    }
    put_back(d, stay);
    /* With nothing parked, Xlib's queue is the whole story. */
    if (parked_count == 0)
        forget_ledger();
}

void gui_event_unpark_for(Window window)
{
    const auto notices = parked_structure.find(window);
    Display *d = gui_globals.display;
    if (notices == parked_structure.end() || !d)
        return;
    /* Back among what Xlib's queue holds, each where the server put it. */
    std::vector<Ledger::iterator> queue = take_queue(d);
    const std::size_t held = queue.size();
    for (const Ledger::iterator &it : notices->second) {
        it->parked = false;
        queue.push_back(it);
    }
    std::inplace_merge(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(held), queue.end(),
                       [](const Ledger::iterator &a, const Ledger::iterator &b) { return a->order < b->order; });
    parked_count -= notices->second.size();
    parked_structure.erase(notices);
    put_back(d, queue);
    if (parked_count == 0)
        forget_ledger();
}

void gui_event_unpark()
{
    if (parked_count == 0)
        return;
    Display *d = gui_globals.display;
    if (!d) {
        forget_ledger();
        return;
    }
    take_queue(d);
    std::vector<Ledger::iterator> all;
    all.reserve(ledger.size());
    for (auto it = ledger.begin(); it != ledger.end(); ++it)
        all.push_back(it);
    put_back(d, all);
    forget_ledger();
}

void gui_event_wait_for_window_expose(Widget widget)
{
    GuiGlobals &g = gui_globals;
    if (!widget || !XtIsRealized(widget) || !g.display)
        return;
    /* Showing the window again from the handling of the very expose being
     * waited for (a repaint that maps it, not yet marked shown) would wait
     * for a second expose that never comes: the outer wait has it. */
    if (gui_loop.awaited == XtWindow(widget))
        return;
    gui_loop.expose_wait = true;
    gui_loop.awaited = XtWindow(widget);
    /* The expose may never come (a window that stays unmapped or fully
     * covered): the wait gives up after a bounded number of polls. */
    for (int polls = 0; gui_loop.expose_wait && polls < kGuiExposeWaitPolls; ++polls) {
        XEvent event;
        /* The window's own notices may stand parked among the events
         * of Xlib's queue: the first of all comes first. */
        gui_event_park();
        if (unpark_first_of(gui_loop.awaited, &event) ||
            XCheckWindowEvent(g.display, gui_loop.awaited, ExposureMask | StructureNotifyMask, &event)) {
            gui_event_handle_one(&event);
            continue;
        }
        XSync(g.display, False);
        gui_event_park();
        if (!XCheckWindowEvent(g.display, gui_loop.awaited, ExposureMask | StructureNotifyMask, &event)) {
            usleep(1000);
            continue;
        }
        gui_event_handle_one(&event);
    }
    gui_loop.expose_wait = false;
    gui_loop.awaited = None;
}

void gui_get_pointer()
{
    GuiGlobals &g = gui_globals;
    if (!g.display)
        return;
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(g.display, g.root, &root, &child, &rx, &ry, &wx, &wy, &mask))
        gui_event_recalc_state(nullptr, nullptr, mask, rx, ry);
}

int gui_event_non_caps_lock_key_down()
{
    GuiGlobals &g = gui_globals;
    for (unsigned code = 8; code < 256; ++code) {
        if (!key_down(code) || is_caps_lock(code))
            continue;
        if (g.display && XkbKeycodeToKeysym(g.display, static_cast<KeyCode>(code), 0, 0) == NoSymbol)
            continue;
        return 1;
    }
    return 0;
}
