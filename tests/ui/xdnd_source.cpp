/* The XDND source of xdnd_source.h, in plain Xlib. */
#include "tests/ui/xdnd_source.h"

#include "tests/common/test_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>

namespace lorvo_test {

namespace {

// The header keeps the connection as a void pointer so that Xlib's types stay out of it; methods
// that talk to the server come through here to get the real type back.
Display *dpy(void *d)
{
    return static_cast<Display *>(d);
}

// False makes the server create a name it does not know yet, so the order in which source and
// target first use an atom does not matter.
Atom atom(Display *d, const char *name)
{
    return XInternAtom(d, name, False);
}

/* Sends an XDND message from the source's window to the target. */
void send(Display *d, unsigned long from, std::uintptr_t target, const char *type, long l1, long l2, long l3, long l4)
{
    XEvent m{};
    m.xclient.type = ClientMessage;
    m.xclient.window = target;
    m.xclient.message_type = atom(d, type);
    // Format 32 means five longs in data.l, even where a long has 64 bits; the server carries the
    // low 32 of each.
    m.xclient.format = 32;
    // XDND names the source window in the first long; the target sends its answers to that window.
    m.xclient.data.l[0] = static_cast<long>(from);
    m.xclient.data.l[1] = l1;
    m.xclient.data.l[2] = l2;
    m.xclient.data.l[3] = l3;
    m.xclient.data.l[4] = l4;
    // With an empty event mask the event goes to the client that created the target window,
    // whatever events that client selected.
    XSendEvent(d, target, False, NoEventMask, &m);
    // Without the flush the message could sit in Xlib's buffer while the caller pumps the
    // application, which would then have nothing to answer.
    XFlush(d);
}

// Taken from the steady clock, so a change of the wall clock neither shortens nor stretches a
// wait.
long now_ms()
{
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

XdndSource::~XdndSource()
{
    close();
}

bool XdndSource::open(const char *fixture, void (*pump)(int ms))
{
    return open_display(display_name(fixture), pump);
}

// Closes a connection left from an earlier call first, so opening twice leaks nothing. On a failed
// connection display_ stays null and pump_ keeps its old value.
bool XdndSource::open_display(const std::string &name, void (*pump)(int ms))
{
    close();
    Display *d = XOpenDisplay(name.c_str());
    if (!d)
        return false;
    display_ = d;
    pump_ = pump;
    XSetWindowAttributes a{};
    // Keeps a window manager from framing or placing this helper window, which is input-only and
    // lies outside the screen's corner.
    a.override_redirect = True;
    // enter() blocks until a property change on this window is reported; without this mask that
    // wait would never end.
    a.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &a);
    XSync(d, False);
    return window_ != 0;
}

// May be called repeatedly. The null display_ it leaves is also how wait_for() learns that serve()
// closed the connection.
void XdndSource::close()
{
    if (display_)
        XCloseDisplay(dpy(display_));
    display_ = nullptr;
    window_ = 0;
}

// Walks down from the root, one child under the point at a time, and stops at the first window
// with the property. If a window manager's frame lacks it, the search goes on to the client window
// inside.
std::uintptr_t XdndSource::aware_at(int rx, int ry, long *version)
{
    Display *d = dpy(display_);
    const Atom aware = atom(d, "XdndAware");
    Window at = DefaultRootWindow(d);
    for (;;) {
        Window child = None;
        int x = 0, y = 0;
        // The point is translated from the root at each level, so rx and ry stay root coordinates
        // throughout. No child under the point means that nothing deeper can match.
        if (!XTranslateCoordinates(d, DefaultRootWindow(d), at, rx, ry, &x, &y, &child) || child == None)
            return 0;
        at = child;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        const bool found = XGetWindowProperty(d, at, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                                              &data) == Success &&
                           type == XA_ATOM && count == 1;
        // Xlib hands out format 32 properties as an array of long, hence the cast to long and not
        // to a 32-bit type.
        if (found && version)
            *version = *reinterpret_cast<long *>(data);
        if (data)
            XFree(data);
        if (found)
            return at;
    }
}

void XdndSource::offer(const std::vector<std::string> &types, const std::string &list)
{
    types_ = types;
    list_ = list;
}

void XdndSource::enter(std::uintptr_t target)
{
    Display *d = dpy(display_);
    /* A time of the server's for the selection and the drop: the target
     * converts the selection at the drop's time, which must not precede
     * the ownership. */
    XChangeProperty(d, window_, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    // Appending zero bytes leaves the property's content alone but still makes the server report a
    // change, and that report carries the server's time.
    XEvent e{};
    XWindowEvent(d, window_, PropertyChangeMask, &e);
    time_ = e.xproperty.time;
    XSetSelectionOwner(d, atom(d, "XdndSelection"), window_, time_);
    std::vector<Atom> types;
    for (const std::string &t : types_)
        types.push_back(atom(d, t.c_str()));
    // XdndEnter has room for three types. With more, the full list goes in a property, set before
    // the message so that the target finds it there.
    if (types.size() > 3)
        XChangeProperty(d, window_, atom(d, "XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(types.data()), static_cast<int>(types.size()));
    long listed[3] = {};
    for (std::size_t i = 0; i < 3 && i < types.size() && types.size() <= 3; ++i)
        listed[i] = static_cast<long>(types[i]);
    // Protocol version 5 goes in the top byte and bit 0 says that the type list property is in
    // use: 0x05000000 for up to three types, 0x05000001 for more.
    send(d, window_, target, "XdndEnter", (5L << 24) | (types.size() > 3 ? 1 : 0), listed[0], listed[1], listed[2]);
}

XdndSource::Reply XdndSource::position(std::uintptr_t target, int rx, int ry)
{
    Display *d = dpy(display_);
    // The root point is packed with x in the high 16 bits and y in the low 16: (100, 50) gives
    // 0x00640032. The mask keeps the sign bits of a negative y out of x.
    send(d, window_, target, "XdndPosition", 0, (static_cast<long>(rx) << 16) | (ry & 0xFFFF),
         static_cast<long>(time_), static_cast<long>(atom(d, "XdndActionCopy")));
    return wait_for("XdndStatus", 5000, false);
}

void XdndSource::leave(std::uintptr_t target)
{
    // XDND has no answer to a leave, so a short pump gives the application time to handle it.
    send(dpy(display_), window_, target, "XdndLeave", 0, 0, 0, 0);
    pump_(50);
}

XdndSource::Reply XdndSource::drop(std::uintptr_t target, Answer answer, int wait_ms)
{
    Display *d = dpy(display_);
    // Set before the message goes out, since serve() reads the answer and adds to the counters
    // during the wait. The drop carries the time stored by enter(), which must have run first.
    answer_ = answer;
    requests_ = 0;
    requested_type_.clear();
    send(d, window_, target, "XdndDrop", 0, static_cast<long>(time_), 0, 0);
    return wait_for("XdndFinished", wait_ms, true);
}

/* Answers the target's requests for the selection. */
void XdndSource::serve()
{
    Display *d = dpy(display_);
    XEvent e{};
    while (display_ && XCheckTypedEvent(d, SelectionRequest, &e)) {
        const XSelectionRequestEvent &r = e.xselectionrequest;
        // Counted before the kind of answer is looked at, so requests left unanswered show in
        // requests() too.
        ++requests_;
        char *name = XGetAtomName(d, r.target);
        requested_type_ = name ? name : "";
        if (name)
            XFree(name);
        if (answer_ == Answer::Vanish) {
            /* The source goes with the request unanswered, as a program
             * that crashed mid-drop. */
            close();
            return;
        }
        if (answer_ == Answer::Never)
            continue;
        XEvent n{};
        n.xselection.type = SelectionNotify;
        n.xselection.requestor = r.requestor;
        n.xselection.selection = r.selection;
        n.xselection.target = r.target;
        n.xselection.time = r.time;
        // No property means that the conversion was refused; that stands for a target type other
        // than "text/uri-list".
        n.xselection.property = None;
        if (r.target == atom(d, "text/uri-list")) {
            // The bytes must be in the requestor's property before the notify is sent, because the
            // notify tells it to read them.
            XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(list_.data()), static_cast<int>(list_.size()));
            n.xselection.property = r.property;
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &n);
        XFlush(d);
    }
}

XdndSource::Reply XdndSource::wait_for(const char *message, int wait_ms, bool answer_requests)
{
    Reply reply;
    longest_pump_ms_ = 0;
    const long end = now_ms() + wait_ms;
    while (now_ms() < end) {
        const long before = now_ms();
        pump_(10);
        longest_pump_ms_ = std::max(longest_pump_ms_, now_ms() - before);
        // After a vanished source the loop goes on pumping until the time is up, so
        // longest_pump_ms() also covers how the application copes. The reply then stays at -1.
        if (!display_)
            continue;
        Display *d = dpy(display_);
        if (answer_requests)
            serve();
        if (!display_)
            continue;
        XEvent e{};
        while (XCheckTypedWindowEvent(d, window_, ClientMessage, &e)) {
            // Other messages are taken off the queue and dropped, such as a late XdndStatus during
            // the wait for XdndFinished.
            if (e.xclient.message_type != atom(d, message))
                continue;
            if (std::string(message) == "XdndStatus") {
                // Both answers keep the accept flag in bit 0 of the second long, but XdndStatus
                // names the action in the last long and XdndFinished in the third.
                reply.answer = (e.xclient.data.l[1] & 1) ? 1 : 0;
                reply.copy = static_cast<Atom>(e.xclient.data.l[4]) == atom(d, "XdndActionCopy");
            } else {
                reply.answer = (e.xclient.data.l[1] & 1) ? 1 : 0;
                reply.copy = static_cast<Atom>(e.xclient.data.l[2]) == atom(d, "XdndActionCopy");
            }
            return reply;
        }
    }
    return reply;
}

} // namespace lorvo_test
