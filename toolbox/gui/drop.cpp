/* Drops from the desktop on GUI windows (window attribute 28).
 *
 * Two protocols bring files: the desktop's icon drags, which Motif delivers
 * to the canvas registered as a drop site for "_SGI_ICON", and XDND, which
 * today's desktops and file managers speak to a top-level window carrying
 * XdndAware: the files come as a "text/uri-list" converted from the
 * XdndSelection. XDND knows top-level windows only: a shell answers for
 * every window whose canvas it holds (its own window's, and those of
 * windows built into widgets of the application's in it), and the drop is
 * for the window under the pointer. Both end in
 * lg_window_dragndrop_handler with the same messages: 0 the drag entered
 * the window, 1 it moves within, 2 it left, 3 it was dropped, with the
 * paths.
 *
 * Nothing here waits: a drop's list is asked of its source and comes back
 * as an event, and a timer of the selection timeout ends a drop whose
 * source never answers, so that a source that hangs or goes mid-drop never
 * holds the event loop. */
#include "toolbox/gui/drop.h"

#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/window_x.h"
#include "toolbox/gui/xmac.h"

#include <X11/Xatom.h>
#include <Xm/DragDrop.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

enum : std::int32_t { kEnter = 0, kWithin = 1, kLeave = 2, kDrop = 3 };

/* The protocol version this target speaks. */
constexpr long kXdndVersion = 5;
/* The oldest source version whose messages carry what is read here (the
 * time stamps of XdndPosition and XdndDrop). */
constexpr long kXdndOldest = 3;
/* The most types read from a source's XdndTypeList. */
constexpr long kMaxTypes = 64;
/* A decoded path longer than this names no file a program opens. */
constexpr std::size_t kMaxPathBytes = 4096;

struct DropAtoms {
    Display *display = nullptr;
    Atom aware, enter, position, status, leave, drop, finished, selection, type_list, action_copy, uri_list,
        sgi_icon, property, incr;
};

const DropAtoms &atoms()
{
    static DropAtoms a;
    Display *d = gui_globals.display;
    if (a.display != d) {
        char *names[] = {const_cast<char *>("XdndAware"),       const_cast<char *>("XdndEnter"),
                         const_cast<char *>("XdndPosition"),    const_cast<char *>("XdndStatus"),
                         const_cast<char *>("XdndLeave"),       const_cast<char *>("XdndDrop"),
                         const_cast<char *>("XdndFinished"),    const_cast<char *>("XdndSelection"),
                         const_cast<char *>("XdndTypeList"),    const_cast<char *>("XdndActionCopy"),
                         const_cast<char *>("text/uri-list"),   const_cast<char *>("_SGI_ICON"),
                         const_cast<char *>("_LORVO_XDND_DROP"), const_cast<char *>("INCR")};
        Atom *to[] = {&a.aware,     &a.enter,     &a.position,    &a.status,   &a.leave,
                      &a.drop,      &a.finished,  &a.selection,   &a.type_list, &a.action_copy,
                      &a.uri_list,  &a.sgi_icon,  &a.property,    &a.incr};
        constexpr int kCount = static_cast<int>(sizeof names / sizeof names[0]);
        Atom got[kCount] = {};
        if (!XInternAtoms(d, names, kCount, False, got))
            for (int i = 0; i < kCount; ++i)
                got[i] = XInternAtom(d, names[i], False);
        for (int i = 0; i < kCount; ++i)
            *to[i] = got[i];
        a.display = d;
    }
    return a;
}

/* The windows that drops may reach, and whether each takes them. A Motif
 * transfer names its site by serial, not by the window's address: a
 * window freed mid-transfer may have its record's memory given to the
 * next window made. */
struct Site {
    gui_window *window;
    bool on;
    bool motif; /* its canvas is a Motif drop site */
    std::uintptr_t serial;
    /* The top-level shell whose XDND messages reach the window: its own,
     * or for a window built into a widget of the application's, the
     * shell that holds that widget (nil once that shell went). */
    Widget top;
};
std::vector<Site> sites;
std::uintptr_t last_serial = 0;

Site *site_by_serial(std::uintptr_t serial)
{
    for (Site &s : sites)
        if (s.serial == serial)
            return &s;
    return nullptr;
}

Site *site_of(gui_window *w)
{
    for (Site &s : sites)
        if (s.window == w)
            return &s;
    return nullptr;
}

bool takes_drops(gui_window *w)
{
    const Site *s = site_of(w);
    return s && s->on && gui_window_known(w);
}

/* The top-level shells that answer XDND, each with the number of windows
 * whose drops come through it. */
struct Target {
    Widget shell;
    int windows;
    bool marked; /* XdndAware is ours on its window */
};
std::vector<Target> targets;

Target *target_of(Widget shell)
{
    for (Target &t : targets)
        if (t.shell == shell)
            return &t;
    return nullptr;
}

Widget shell_of(Widget widget)
{
    while (widget && !XtIsShell(widget))
        widget = XtParent(widget);
    return widget;
}

/* The XDND drag under way: one at a time, as the pointer drags one thing. */
struct XdndDrag {
    Widget shell = nullptr;      /* the target it was offered to */
    gui_window *window = nullptr; /* the window under the pointer that takes it, nil when none */
    Window source = None;
    Window top = None;
    bool offers_files = false;
    bool inside = false;   /* the window was told it entered */
    bool dropping = false; /* the list was asked for */
    Time time = CurrentTime;
    XtIntervalId timer = 0;
    unsigned long waited = 0; /* ms since the list was asked for */
};
XdndDrag drag;

void stop_timer()
{
    if (drag.timer)
        XtRemoveTimeOut(drag.timer);
    drag.timer = 0;
}

void tell_mac(gui_window *w, std::int32_t message, const std::vector<std::string> *paths = nullptr)
{
    if (!w->mac_window)
        return;
    std::vector<const char *> list;
    if (paths)
        for (const std::string &p : *paths)
            list.push_back(p.c_str());
    lg_gui_hooks.window_dragndrop(message, reinterpret_cast<AuxWinRec **>(w->mac_window),
                                reinterpret_cast<std::intptr_t>(list.empty() ? nullptr : list.data()),
                                static_cast<std::intptr_t>(list.size()));
}

void send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    Display *d = gui_globals.display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    /* A source that went meanwhile makes this a BadWindow, which the
     * application's error handler takes. */
    XSendEvent(d, to, False, NoEventMask, &e);
    XFlush(d);
}

void send_status(Window source, Window top, bool accept)
{
    const DropAtoms &a = atoms();
    /* An empty rectangle: every move is to be reported. */
    send(source, a.status, static_cast<long>(top), accept ? 3 : 2, 0, 0,
         accept ? static_cast<long>(a.action_copy) : static_cast<long>(None));
}

void send_finished(Window source, Window top, bool accepted)
{
    const DropAtoms &a = atoms();
    send(source, a.finished, static_cast<long>(top), accepted ? 1 : 0,
         accepted ? static_cast<long>(a.action_copy) : static_cast<long>(None), 0, 0);
}

/* Ends the drag: the window under the pointer hears it left when it had
 * heard it enter. */
void end_drag(bool tell_leave)
{
    stop_timer();
    gui_window *w = drag.window;
    const bool inside = drag.inside;
    drag = XdndDrag{};
    if (tell_leave && inside && w && gui_window_known(w))
        tell_mac(w, kLeave);
}

/* A drag that window took part in ends; a drop it waited for is refused. */
void end_drag_of(gui_window *w, bool tell_leave)
{
    if (!drag.shell || drag.window != w)
        return;
    if (drag.dropping)
        send_finished(drag.source, drag.top, false);
    end_drag(tell_leave);
}

bool offers_files(const XClientMessageEvent &e)
{
    const DropAtoms &a = atoms();
    if (!(e.data.l[1] & 1)) {
        for (int i = 2; i < 5; ++i)
            if (static_cast<Atom>(e.data.l[i]) == a.uri_list)
                return true;
        return false;
    }
    /* More than three types: the list is on the source window. */
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool found = false;
    if (XGetWindowProperty(gui_globals.display, static_cast<Window>(e.data.l[0]), a.type_list, 0, kMaxTypes, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom *types = reinterpret_cast<const Atom *>(data);
        found = std::find(types, types + count, a.uri_list) != types + count;
    }
    if (data)
        XFree(data);
    return found;
}

/* Whether a root point falls within the window's canvas. */
bool over_canvas(gui_window *w, int rx, int ry)
{
    if (!w->canvas || !XtIsRealized(w->canvas))
        return false;
    Display *d = gui_globals.display;
    Window child;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(d, DefaultRootWindow(d), XtWindow(w->canvas), rx, ry, &x, &y, &child))
        return false;
    Dimension width = 0, height = 0;
    XtVaGetValues(w->canvas, XmNwidth, &width, XmNheight, &height, nullptr);
    return x >= 0 && y >= 0 && x < width && y < height;
}

int depth_of(Widget widget)
{
    int depth = 0;
    for (; widget; widget = XtParent(widget))
        ++depth;
    return depth;
}

/* The window that a drop on the shell at a root point is for: of the
 * windows whose drops come through the shell, the innermost whose canvas
 * is under the point (a window built into a widget inside another's
 * canvas is the one the user points at); nil when that one takes no
 * drops, or none is there. */
gui_window *window_at(Widget shell, int rx, int ry)
{
    gui_window *best = nullptr;
    int best_depth = -1;
    for (const Site &s : sites) {
        if (s.top != shell || !gui_window_known(s.window) || !over_canvas(s.window, rx, ry))
            continue;
        const int depth = depth_of(s.window->canvas);
        if (depth > best_depth) {
            best = s.window;
            best_depth = depth;
        }
    }
    return best && takes_drops(best) ? best : nullptr;
}

void timer_fired(XtPointer, XtIntervalId *);

/* How often a drag's source is looked for while it hovers or drops. */
constexpr unsigned long kWatchMs = 250;

void arm_timer()
{
    stop_timer();
    drag.timer = XtAppAddTimeOut(gui_globals.app, kWatchMs, timer_fired, nullptr);
}

/* A source that went ends its drag at once (the window hears it left); a
 * drop whose list has not come within the selection timeout is
 * refused. */
void timer_fired(XtPointer, XtIntervalId *)
{
    drag.timer = 0;
    if (!drag.shell)
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(gui_globals.display, drag.source, &attributes)) {
        end_drag(true);
        return;
    }
    if (drag.dropping) {
        drag.waited += kWatchMs;
        if (drag.waited >= XtAppGetSelectionTimeout(gui_globals.app)) {
            lg_warning("gui_drop: the source of a drop gave no file list in time");
            send_finished(drag.source, drag.top, false);
            end_drag(true);
            return;
        }
    }
    arm_timer();
}

void on_enter(Widget shell, const XClientMessageEvent &e)
{
    if (drag.shell) {
        /* A new drag before the last one ended: that one's source is told
         * its drop, if it had made one, was refused. */
        if (drag.dropping)
            send_finished(drag.source, drag.top, false);
        end_drag(true);
    }
    const long version = (e.data.l[1] >> 24) & 0xFF;
    if (version < kXdndOldest)
        return;
    drag.shell = shell;
    drag.source = static_cast<Window>(e.data.l[0]);
    drag.top = e.window;
    drag.offers_files = offers_files(e);
    arm_timer();
}

void on_position(Widget shell, const XClientMessageEvent &e)
{
    const Window source = static_cast<Window>(e.data.l[0]);
    if (drag.shell != shell || drag.source != source || drag.dropping) {
        /* No enter came first (or this shell takes none of it). */
        send_status(source, e.window, false);
        return;
    }
    const int rx = static_cast<int>((e.data.l[2] >> 16) & 0xFFFF);
    const int ry = static_cast<int>(e.data.l[2] & 0xFFFF);
    drag.time = static_cast<Time>(e.data.l[3]);
    gui_window *w = drag.offers_files ? window_at(shell, rx, ry) : nullptr;
    if (drag.inside && drag.window != w) {
        /* It left the window it was over (for another, or for none). */
        gui_window *left = drag.window;
        drag.inside = false;
        if (gui_window_known(left))
            tell_mac(left, kLeave);
    }
    drag.window = w;
    send_status(source, e.window, w != nullptr);
    if (!w)
        return;
    tell_mac(w, drag.inside ? kWithin : kEnter);
    drag.inside = true;
}

void on_leave(Widget shell, const XClientMessageEvent &e)
{
    if (drag.shell == shell && drag.source == static_cast<Window>(e.data.l[0]) && !drag.dropping)
        end_drag(true);
}

void on_drop(Widget shell, const XClientMessageEvent &e)
{
    const Window source = static_cast<Window>(e.data.l[0]);
    if (drag.shell != shell || drag.source != source || drag.dropping) {
        send_finished(source, e.window, false);
        return;
    }
    if (!drag.window || !takes_drops(drag.window)) {
        send_finished(source, e.window, false);
        end_drag(true);
        return;
    }
    const DropAtoms &a = atoms();
    Display *d = gui_globals.display;
    drag.dropping = true;
    drag.waited = 0;
    drag.time = static_cast<Time>(e.data.l[2]);
    XDeleteProperty(d, drag.top, a.property);
    XConvertSelection(d, a.selection, a.uri_list, a.property, drag.top, drag.time);
    XFlush(d);
    arm_timer();
}

/* The list the source converted: read at most what is taken, then the
 * source is told, then the window gets the paths. */
void on_list(Widget shell, const XSelectionEvent &e)
{
    const DropAtoms &a = atoms();
    if (!drag.dropping || drag.shell != shell || e.requestor != drag.top || e.selection != a.selection)
        return;
    Display *d = gui_globals.display;
    std::vector<std::string> paths;
    bool taken = false;
    if (e.property == None) {
        lg_warning("gui_drop: the source of a drop gave no file list");
    } else {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        const long words = static_cast<long>(kGuiDropMaxBytes / 4 + 1);
        if (XGetWindowProperty(d, drag.top, e.property, 0, words, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success) {
            lg_warning("gui_drop: the file list of a drop cannot be read");
        } else if (type == a.incr || after > 0 || (format == 8 && count > kGuiDropMaxBytes)) {
            /* Sent in pieces or cut short here: more than is taken. */
            lg_warning("gui_drop: the file list of a drop is too large");
            XDeleteProperty(d, drag.top, e.property);
        } else if (format != 8 || !data) {
            lg_warning("gui_drop: the file list of a drop is no text");
        } else {
            int skipped = 0;
            if (!gui_drop_uri_list_paths(reinterpret_cast<const char *>(data), count, &paths, &skipped))
                lg_warning("gui_drop: the file list of a drop is too large");
            else if (skipped)
                lg_warning("gui_drop: %d entries of a dropped list are no files of this machine", skipped);
            taken = !paths.empty();
        }
        if (data)
            XFree(data);
    }
    gui_window *w = drag.window;
    const Window source = drag.source, top = drag.top;
    end_drag(!taken);
    send_finished(source, top, taken);
    if (taken && gui_window_known(w))
        tell_mac(w, kDrop, &paths);
}

void xdnd_handler(Widget shell, XtPointer, XEvent *event, Boolean *)
{
    if (!target_of(shell))
        return;
    if (event->type == SelectionNotify) {
        on_list(shell, event->xselection);
        return;
    }
    if (event->type != ClientMessage || event->xclient.format != 32)
        return;
    const XClientMessageEvent &e = event->xclient;
    const DropAtoms &a = atoms();
    if (e.message_type == a.enter)
        on_enter(shell, e);
    else if (e.message_type == a.position)
        on_position(shell, e);
    else if (e.message_type == a.leave)
        on_leave(shell, e);
    else if (e.message_type == a.drop)
        on_drop(shell, e);
}

/* XdndAware on the shell's window while a window whose drops come
 * through it takes drops. A mark the shell had of another's is left. */
void mark_aware(Widget shell)
{
    Target *t = target_of(shell);
    if (!t || !XtIsRealized(shell))
        return;
    bool any = false;
    for (const Site &s : sites)
        any = any || (s.top == shell && takes_drops(s.window));
    Display *d = gui_globals.display;
    const DropAtoms &a = atoms();
    if (any) {
        const long version = kXdndVersion;
        XChangeProperty(d, XtWindow(shell), a.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&version), 1);
        t->marked = true;
    } else if (t->marked) {
        XDeleteProperty(d, XtWindow(shell), a.aware);
        t->marked = false;
    }
    /* Sources read it before the loop would send it. */
    XFlush(d);
}

/* A shell is realized late (when first shown): its window gets the mark
 * when it first maps. */
void structure_handler(Widget shell, XtPointer, XEvent *event, Boolean *)
{
    if (event->type == MapNotify)
        mark_aware(shell);
}

void target_destroyed(Widget, XtPointer, XtPointer);

/* One more window's drops come through the shell: the first makes the
 * shell answer XDND. */
void hold_target(Widget shell)
{
    if (Target *t = target_of(shell)) {
        ++t->windows;
        return;
    }
    targets.push_back({shell, 1, false});
    XtAddEventHandler(shell, NoEventMask, True, xdnd_handler, nullptr);
    XtAddEventHandler(shell, StructureNotifyMask, False, structure_handler, nullptr);
    XtAddCallback(shell, XmNdestroyCallback, target_destroyed, nullptr);
}

/* The shell is no one's target any more: a drag offered to it ends. */
void drop_target(Widget shell, bool tell_leave)
{
    const auto it = std::find_if(targets.begin(), targets.end(), [shell](const Target &t) { return t.shell == shell; });
    if (it == targets.end())
        return;
    targets.erase(it);
    if (drag.shell == shell) {
        if (drag.dropping)
            send_finished(drag.source, drag.top, false);
        end_drag(tell_leave);
    }
}

/* One window fewer comes through the shell; the last one's going takes
 * the shell's handlers and mark. */
void release_target(Widget shell)
{
    Target *t = target_of(shell);
    if (!t || --t->windows > 0)
        return;
    if (t->marked && XtIsRealized(shell))
        XDeleteProperty(gui_globals.display, XtWindow(shell), atoms().aware);
    XtRemoveEventHandler(shell, NoEventMask, True, xdnd_handler, nullptr);
    XtRemoveEventHandler(shell, StructureNotifyMask, False, structure_handler, nullptr);
    XtRemoveCallback(shell, XmNdestroyCallback, target_destroyed, nullptr);
    drop_target(shell, false);
}

/* The application destroyed a shell that windows built into its widgets
 * took their drops through: they take none through it any more. */
void target_destroyed(Widget shell, XtPointer, XtPointer)
{
    for (Site &s : sites)
        if (s.top == shell)
            s.top = nullptr;
    drop_target(shell, true);
}

/* ---- Shells that a drop's transfer may still name ------------------------------------ */

/* Motif asks the drag's source for the icons, and then tells it how the
 * drop ended, through Xt selection requests made in the name of the drop
 * site's shell. Xt forgets none of them when that shell is destroyed: the
 * answer, or the selection timeout when the source never answers (a
 * desktop may end as soon as it hears the drop ended), later reaches the
 * freed shell. So a window's shell outlives the window until no transfer
 * of a drop on it is under way and the last request made for one has had
 * its selection timeout; meanwhile it is off the screen and reports to no
 * one. */
struct HeldShell {
    Widget shell;
    int transfers;                                /* under way on its canvases */
    std::chrono::steady_clock::time_point quiet; /* no request can be pending after */
    bool released;                                /* its window went: destroyed once quiet */
};
std::vector<HeldShell> held;

/* A request made when the last transfer ended has had its time by then. */
constexpr unsigned long kQuietMarginMs = 1000;

HeldShell *held_of(Widget shell)
{
    for (HeldShell &h : held)
        if (h.shell == shell)
            return &h;
    return nullptr;
}

void held_destroyed(Widget, XtPointer, XtPointer);

void forget_held(Widget shell)
{
    const auto it = std::find_if(held.begin(), held.end(), [shell](const HeldShell &h) { return h.shell == shell; });
    if (it == held.end())
        return;
    XtRemoveCallback(shell, XmNdestroyCallback, held_destroyed, nullptr);
    held.erase(it);
}

/* An ancestor took the shell with it: nothing is left to destroy. */
void held_destroyed(Widget shell, XtPointer, XtPointer)
{
    forget_held(shell);
}

bool quiet(const HeldShell &h)
{
    return h.transfers == 0 && h.quiet <= std::chrono::steady_clock::now();
}

/* Destroys the released shells that are quiet. */
void sweep_held()
{
    std::vector<Widget> done;
    for (const HeldShell &h : held)
        if (h.released && quiet(h))
            done.push_back(h.shell);
    for (Widget shell : done) {
        forget_held(shell);
        XtDestroyWidget(shell);
    }
}

/* The clock that wakes the loop when the first released shell becomes
 * quiet: a timer descriptor the loop watches, not an Xt timer. A
 * transfer's end is heard inside Xt's selection code, where an Xt timer
 * armed can be given the place of one that has run and whose stale id the
 * transfer's end then removes; a descriptor is set by a system call and
 * removed by no one else. */
int quiet_fd = -1;

void quiet_ready(XtPointer, int *fd, XtInputId *);

/* Sets the clock for the first released shell with no transfer under way;
 * stops it when there is none. */
void set_quiet_clock()
{
    if (quiet_fd < 0) {
        quiet_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (quiet_fd < 0) {
            lg_warning("gui_drop: no clock for the windows a drop still holds (%s)", std::strerror(errno));
            return;
        }
        XtAppAddInput(gui_globals.app, quiet_fd, reinterpret_cast<XtPointer>(XtInputReadMask), quiet_ready, nullptr);
    }
    itimerspec when{};
    bool any = false;
    std::chrono::steady_clock::time_point first{};
    for (const HeldShell &h : held)
        if (h.released && h.transfers == 0 && (!any || h.quiet < first)) {
            first = h.quiet;
            any = true;
        }
    if (any) {
        const auto now = std::chrono::steady_clock::now();
        const long long ns =
            first > now ? std::chrono::duration_cast<std::chrono::nanoseconds>(first - now).count() : 1;
        when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    timerfd_settime(quiet_fd, 0, &when, nullptr);
}

void quiet_ready(XtPointer, int *fd, XtInputId *)
{
    std::uint64_t expirations = 0;
    while (read(*fd, &expirations, sizeof expirations) > 0) {
    }
    sweep_held();
    set_quiet_clock();
}

std::chrono::steady_clock::time_point quiet_from_now()
{
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(XtAppGetSelectionTimeout(gui_globals.app) + kQuietMarginMs);
}

void transfer_ended(Widget, XtPointer client, XtPointer)
{
    HeldShell *h = held_of(static_cast<Widget>(client));
    if (!h)
        return;
    --h->transfers;
    h->quiet = std::max(h->quiet, quiet_from_now());
    set_quiet_clock();
}

/* A transfer began for a drop on the canvas: its shell is held until the
 * transfer and its requests are over. */
void watch_transfer(Widget canvas, Widget transfer)
{
    Widget shell = shell_of(canvas);
    if (!transfer || !shell)
        return;
    HeldShell *h = held_of(shell);
    if (!h) {
        held.push_back({shell, 0, {}, false});
        h = &held.back();
        XtAddCallback(shell, XmNdestroyCallback, held_destroyed, nullptr);
    }
    ++h->transfers;
    h->quiet = std::max(h->quiet, quiet_from_now());
    XtAddCallback(transfer, XmNdestroyCallback, transfer_ended, shell);
}

/* ---- The desktop's icon drags (Motif) ---------------------------------------------- */

gui_window *window_of_canvas(Widget canvas)
{
    for (gui_window *w = gui_globals.window_list; w; w = w->next)
        if (w->canvas == canvas)
            return w;
    return nullptr;
}

void motif_drag(Widget canvas, XtPointer, XtPointer call)
{
    auto *cb = static_cast<XmDragProcCallbackStruct *>(call);
    gui_window *w = window_of_canvas(canvas);
    const bool take = w && takes_drops(w) && (cb->operations & XmDROP_COPY);
    cb->dropSiteStatus = take ? XmVALID_DROP_SITE : XmINVALID_DROP_SITE;
    cb->operation = take ? XmDROP_COPY : XmDROP_NOOP;
    if (!take)
        return;
    switch (cb->reason) {
    case XmCR_DROP_SITE_ENTER_MESSAGE: tell_mac(w, kEnter); break;
    case XmCR_DROP_SITE_MOTION_MESSAGE: tell_mac(w, kWithin); break;
    case XmCR_DROP_SITE_LEAVE_MESSAGE: tell_mac(w, kLeave); break;
    default: break;
    }
}

void motif_transfer(Widget transfer, XtPointer closure, Atom *, Atom *type, XtPointer value, unsigned long *length,
                    int *format)
{
    const Site *site = site_by_serial(reinterpret_cast<std::uintptr_t>(closure));
    gui_window *w = site ? site->window : nullptr;
    std::vector<std::string> paths;
    if (!w || !takes_drops(w)) {
        /* The window went, or stopped taking drops, meanwhile. */
    } else if (!value || !type || *type == XT_CONVERT_FAIL || !format || *format != 8 || !length) {
        lg_warning("gui_drop: the desktop gave no icons for a drop");
    } else {
        int skipped = 0;
        if (!gui_drop_icon_paths(static_cast<const char *>(value), *length, &paths, &skipped))
            lg_warning("gui_drop: the icons of a drop are too many");
        else if (skipped)
            lg_warning("gui_drop: %d icons of a drop name no file", skipped);
    }
    if (value)
        XtFree(static_cast<char *>(value));
    if (paths.empty()) {
        XtVaSetValues(transfer, XmNtransferStatus, XmTRANSFER_FAILURE, nullptr);
        return;
    }
    tell_mac(w, kDrop, &paths);
}

void motif_drop(Widget canvas, XtPointer, XtPointer call)
{
    auto *cb = static_cast<XmDropProcCallbackStruct *>(call);
    gui_window *w = window_of_canvas(canvas);
    if (!w || !takes_drops(w) || cb->dropAction != XmDROP || !(cb->operations & XmDROP_COPY)) {
        cb->dropSiteStatus = XmINVALID_DROP_SITE;
        Arg args[2];
        XtSetArg(args[0], XmNtransferStatus, XmTRANSFER_FAILURE);
        XtSetArg(args[1], XmNnumDropTransfers, 0);
        watch_transfer(canvas, XmDropTransferStart(cb->dragContext, args, 2));
        return;
    }
    cb->operation = XmDROP_COPY;
    cb->dropSiteStatus = XmVALID_DROP_SITE;
    static XmDropTransferEntryRec entry;
    entry = {reinterpret_cast<XtPointer>(site_of(w)->serial), atoms().sgi_icon};
    Arg args[3];
    XtSetArg(args[0], XmNdropTransfers, &entry);
    XtSetArg(args[1], XmNnumDropTransfers, 1);
    XtSetArg(args[2], XmNtransferProc, motif_transfer);
    watch_transfer(canvas, XmDropTransferStart(cb->dragContext, args, 3));
}

void motif_site(gui_window *w, Site &s, bool on)
{
    if (!w->canvas || on == s.motif)
        return;
    if (!on) {
        XmDropSiteUnregister(w->canvas);
        s.motif = false;
        return;
    }
    static Atom targets[1];
    targets[0] = atoms().sgi_icon;
    Arg args[5];
    XtSetArg(args[0], XmNimportTargets, targets);
    XtSetArg(args[1], XmNnumImportTargets, 1);
    XtSetArg(args[2], XmNdropSiteOperations, XmDROP_COPY);
    XtSetArg(args[3], XmNdragProc, motif_drag);
    XtSetArg(args[4], XmNdropProc, motif_drop);
    XmDropSiteRegister(w->canvas, args, 5);
    s.motif = true;
}

/* ---- Lists of paths ------------------------------------------------------------------- */

int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool local_host(const std::string &host)
{
    if (host.empty() || host == "localhost")
        return true;
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

/* The decoded path of a file URI of this machine; false for anything else
 * (another scheme or host, a broken escape, a NUL, a relative path, a query
 * or fragment, control bytes). */
bool file_uri_path(const std::string &uri, std::string *path)
{
    if (uri.size() < 5 || strncasecmp(uri.c_str(), "file:", 5) != 0)
        return false;
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        const std::size_t slash = rest.find('/', 2);
        if (slash == std::string::npos || !local_host(rest.substr(2, slash - 2)))
            return false;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(rest[i]);
        if (c < 0x20 || c == 0x7F || c == '?' || c == '#')
            return false;
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        if (i + 2 >= rest.size())
            return false;
        const int high = hex(rest[i + 1]), low = hex(rest[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (out.size() > kMaxPathBytes)
        return false;
    *path = out;
    return true;
}

/* The lines of a list (CR, LF or both end a line), empty ones left out;
 * false when there are more than the paths taken. */
bool lines_of(const char *data, std::size_t length, std::vector<std::string> *lines)
{
    std::string line;
    for (std::size_t i = 0; i <= length; ++i) {
        if (i < length && data[i] != '\r' && data[i] != '\n') {
            line += data[i];
            continue;
        }
        if (!line.empty())
            lines->push_back(line);
        line.clear();
        if (lines->size() > kGuiDropMaxPaths)
            return false;
    }
    return true;
}

} // namespace

bool gui_drop_uri_list_paths(const char *data, std::size_t length, std::vector<std::string> *paths, int *skipped)
{
    paths->clear();
    *skipped = 0;
    if (length > kGuiDropMaxBytes)
        return false;
    /* A list may end in NUL bytes. */
    while (length && data[length - 1] == '\0')
        --length;
    std::vector<std::string> lines;
    if (!lines_of(data, length, &lines))
        return false;
    for (const std::string &line : lines) {
        if (line[0] == '#')
            continue;
        std::string path;
        if (file_uri_path(line, &path))
            paths->push_back(path);
        else
            ++*skipped;
    }
    return true;
}

bool gui_drop_icon_paths(const char *data, std::size_t length, std::vector<std::string> *paths, int *skipped)
{
    paths->clear();
    *skipped = 0;
    if (length > kGuiDropMaxBytes)
        return false;
    std::vector<std::string> entries;
    std::string entry;
    for (std::size_t i = 0; i <= length; ++i) {
        if (i == length || data[i] == '\0' || data[i] == '\n') {
            if (!entry.empty())
                entries.push_back(entry);
            entry.clear();
            if (entries.size() > kGuiDropMaxPaths)
                return false;
        } else {
            entry += data[i];
        }
    }
    for (const std::string &e : entries) {
        std::string path;
        if (e.compare(0, 9, "Category:") == 0) {
            const std::size_t name = e.find(" Name:");
            if (name != std::string::npos) {
                const std::size_t from = name + 6;
                const std::size_t type = e.find(" Type:", from);
                path = e.substr(from, type == std::string::npos ? std::string::npos : type - from);
            }
        } else {
            path = e;
        }
        const bool control = std::any_of(path.begin(), path.end(),
                                         [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (path.empty() || path[0] != '/' || control || path.size() > kMaxPathBytes)
            ++*skipped;
        else
            paths->push_back(path);
    }
    return true;
}

void gui_drop_watch(gui_window *w)
{
    sweep_held();
    if (!w || !w->shell || site_of(w))
        return;
    sites.push_back({w, false, false, ++last_serial, w->shell});
    hold_target(w->shell);
}

void gui_drop_site(gui_window *w, bool on)
{
    if (!w || !gui_globals.display || gui_globals.drops_disabled)
        return;
    if (!site_of(w)) {
        /* A window built into a widget of the application's own: its
         * drops come through the shell that holds the widget, which
         * answers XDND for every such window in it. */
        Widget top = shell_of(w->canvas);
        sites.push_back({w, false, false, ++last_serial, top});
        if (top)
            hold_target(top);
    }
    Site &s = *site_of(w);
    s.on = on;
    motif_site(w, s, on);
    if (s.top)
        mark_aware(s.top);
    if (!on) {
        /* A drag over it now finds it refusing; the window hears it
         * leave. */
        end_drag_of(w, true);
    }
}

void gui_drop_forget(gui_window *w)
{
    end_drag_of(w, false);
    const auto it = std::find_if(sites.begin(), sites.end(), [w](const Site &s) { return s.window == w; });
    if (it == sites.end())
        return;
    if (it->motif && w->canvas)
        XmDropSiteUnregister(w->canvas);
    Widget top = it->top;
    sites.erase(it);
    if (top) {
        mark_aware(top);
        release_target(top);
    }
}

void gui_drop_destroy_shell(gui_window *w)
{
    Widget shell = w ? w->shell : nullptr;
    if (!shell)
        return;
    w->shell = nullptr;
    sweep_held();
    HeldShell *h = held_of(shell);
    if (h && !quiet(*h)) {
        XtPopdown(shell);
        if (XtIsRealized(shell))
            XWithdrawWindow(gui_globals.display, XtWindow(shell), DefaultScreen(gui_globals.display));
        h->released = true;
        set_quiet_clock();
        return;
    }
    if (h)
        forget_held(shell);
    XtDestroyWidget(shell);
}
