/* The scrap over the X selections CLIPBOARD and PRIMARY. Copying in the
 * application takes the CLIPBOARD; reading the scrap after another client
 * took it imports that client's data by its targets. Another application
 * built on this layer is recognised by "MAC_SCRAP" (the whole scrap in one
 * piece) and "MAC_WAIT" (the scrap is still being prepared). Text crosses
 * as ISO 8859-1 with line feeds on the X side and as Mac Roman with
 * carriage returns on the Mac side. */
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/charset.h"
#include "toolbox/gui/xmac.h"

#include <X11/Xatom.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kText = 0x54455854; /* 'TEXT' */

/* How long an owner that answers "MAC_WAIT" is asked again before the
 * import gives up on it, one second apart. */
constexpr int kBusyAsks = 5;
/* The selection timeout of every request but "MAC_WAIT". */
constexpr unsigned long kRequestTimeout = 3000;

struct Atoms {
    Atom mac_scrap, mac_wait, rtf, eps, aicb, bpa, pict, tiff, length, clipboard, targets, utf8, caret, integer;
};

struct Selection {
    bool made = false;
    Atoms a{};
    unsigned long configured_timeout = 0;
    bool clipboard_owned = false;
    bool ready = false;
    bool importing = false;
    bool mac_scrap_received = false;
    bool owner_busy = false;
    bool request_done = false;
    bool awake_running = false;
    int stored = 0;          /* values stored into the scrap by requests */
    Atom fetching = None;
    std::vector<Atom> owner_targets;
    bool targets_known = false;
    XtIntervalId timer = 0;
    /* The primary text as another client's PRIMARY gave it: pending for
     * the next import while gui_globals still holds this very copy (text
     * that the application offers itself is never pasted back). */
    const char *received_text = nullptr;
};

Selection sel;

/* The scrap types that travel under a target of their own, without
 * conversion. */
struct Mapping {
    Atom Atoms::*target;
    std::uint32_t type;
};
const Mapping kMappings[] = {
    {&Atoms::rtf, 0x52544620},  /* 'RTF ' */
    {&Atoms::tiff, 0x54494646}, /* 'TIFF' */
    {&Atoms::eps, 0x45505346},  /* 'EPSF' */
    {&Atoms::aicb, 0x41494342}, /* 'AICB' */
    {&Atoms::bpa, 0x38427061},  /* '8Bpa' */
    {&Atoms::pict, 0x50494354}, /* 'PICT' */
};

Atom intern(const char *name)
{
    return XInternAtom(gui_globals.display, name, False);
}

const Atoms &atoms()
{
    if (!sel.made) {
        sel.made = true;
        Atoms &a = sel.a;
        a.mac_scrap = intern("MAC_SCRAP");
        a.mac_wait = intern("MAC_WAIT");
        a.rtf = intern("RTF ");
        a.eps = intern("_ADOBE_EPS");
        a.aicb = intern("AICB");
        a.bpa = intern("8Bpa");
        a.pict = intern("PICT");
        a.tiff = intern("TIFF");
        a.length = intern("LENGTH");
        a.clipboard = intern("CLIPBOARD");
        a.targets = intern("TARGETS");
        a.utf8 = intern("UTF8_STRING");
        a.integer = XA_INTEGER;
        sel.configured_timeout = XtAppGetSelectionTimeout(gui_globals.app);
    }
    /* The caret selection follows the window manager, which start-up finds. */
    sel.a.caret = (gui_globals.flags & kGuiFlagMotifWm) ? XA_PRIMARY : intern("_SUN_SELN_CARET");
    return sel.a;
}

bool focus_lock()
{
    return gui_globals.flags & kGuiFlagFocusLock;
}

Boolean convert(Widget, Atom *selection, Atom *target, Atom *type, XtPointer *value, unsigned long *length,
                int *format);
void lose(Widget, Atom *selection);

/* The latest server time the application has seen. */
Time now()
{
    const Time last = XtLastTimestampProcessed(gui_globals.display);
    const Time pointer = gui_globals.pointer_time;
    const Time latest = last > pointer ? last : pointer;
    return latest ? latest : CurrentTime;
}

/* The server's time at once: an empty append to a property of the
 * application shell, whose PropertyNotify carries it. */
Bool is_time_notify(Display *, XEvent *event, XPointer arg)
{
    return event->type == PropertyNotify && event->xproperty.window == *reinterpret_cast<Window *>(arg);
}

Time server_time()
{
    Display *d = gui_globals.display;
    Window w = XtWindow(gui_globals.app_shell);
    XWindowAttributes a;
    if (!w || !XGetWindowAttributes(d, w, &a))
        return CurrentTime;
    XSelectInput(d, w, a.your_event_mask | PropertyChangeMask);
    const Atom stamp = XInternAtom(d, "_LORVO_TIMESTAMP", False);
    XChangeProperty(d, w, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    /* The search takes the first such notice: a parked one counts. */
    gui_event_unpark();
    XEvent event;
    XIfEvent(d, &event, is_time_notify, reinterpret_cast<XPointer>(&w));
    XSelectInput(d, w, a.your_event_mask);
    return event.xproperty.time;
}

/* Takes a selection; another client's later claim makes an old time fail,
 * so a refusal is tried again at the server's present time. */
bool own(Atom selection)
{
    Widget shell = gui_globals.app_shell;
    if (XtOwnSelection(shell, selection, now(), convert, lose, nullptr))
        return true;
    return XtOwnSelection(shell, selection, server_time(), convert, lose, nullptr);
}

/* ---- Text across the boundary ------------------------------------------- */

/* Mac Roman with returns to ISO 8859-1 with line feeds, byte for byte into
 * out (as long as the text); a character that ISO 8859-1 lacks becomes
 * '?'. Text is mostly plain ASCII without returns: eight such bytes at a
 * time go across as they are, and the rest through a table of every byte.
 * A scrap of 10 MB served through the CLIPBOARD spent more in this loop,
 * byte by byte, than another client takes to copy the whole scrap. */
void to_x_text(const char *data, std::size_t length, char *out)
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            if (c == '\r') {
                t[c] = '\n';
            } else if (c < 0x80) {
                t[c] = static_cast<char>(c);
            } else {
                const std::uint16_t code = gui_mac_roman_upper[c - 0x80];
                t[c] = static_cast<char>(code <= 0xFF ? code : '?');
            }
        }
        return t;
    }();
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        /* A byte with its high bit set, or a return (a zero byte once
         * every byte is XORed with one). */
        const std::uint64_t returns = word ^ (kOnes * '\r');
        if (((word | ((returns - kOnes) & ~returns)) & kHigh) == 0) {
            std::memcpy(out + i, &word, 8);
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k)
            out[k] = table[static_cast<unsigned char>(data[k])];
    }
    for (; i < length; ++i)
        out[i] = table[static_cast<unsigned char>(data[i])];
}

/* The Mac Roman byte of a code point, '?' when Mac Roman lacks it. */
unsigned char mac_roman_of(std::uint32_t code)
{
    if (code < 0x80)
        return static_cast<unsigned char>(code);
    if (code <= 0xFF) {
        const unsigned char mac = gui_latin1_to_mac_roman(static_cast<unsigned char>(code));
        if (mac)
            return mac;
    }
    for (int i = 0; i < 128; ++i)
        if (gui_mac_roman_upper[i] == code)
            return static_cast<unsigned char>(0x80 + i);
    return '?';
}

/* ISO 8859-1 (or UTF-8) with line feeds to Mac Roman with returns. A
 * malformed UTF-8 sequence becomes '?' byte by byte. */
std::string to_mac_text(const unsigned char *data, std::size_t length, bool utf8)
{
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length;) {
        std::uint32_t code = data[i];
        std::size_t used = 1;
        if (utf8 && code >= 0x80) {
            const std::size_t more = code >= 0xF8 ? 0 : code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
            bool whole = more > 0 && i + more < length;
            std::uint32_t value = code & (0x3Fu >> more);
            for (std::size_t k = 1; whole && k <= more; ++k) {
                if ((data[i + k] & 0xC0) != 0x80)
                    whole = false;
                else
                    value = (value << 6) | (data[i + k] & 0x3Fu);
            }
            if (whole) {
                code = value;
                used = more + 1;
            } else {
                code = '?';
            }
        }
        out.push_back(code == '\n' ? '\r' : static_cast<char>(mac_roman_of(code)));
        i += used;
    }
    return out;
}

/* ---- Serving the selections ------------------------------------------------ */

Boolean convert(Widget, Atom *selection, Atom *target, Atom *type, XtPointer *value, unsigned long *length,
                int *format)
{
    GuiGlobals &g = gui_globals;
    const Atoms &a = atoms();
    if (*target == a.targets) {
        const Atom list[] = {a.targets, XA_STRING, a.length, a.rtf, a.eps, a.aicb,
                             a.bpa,     a.pict,    a.tiff,   a.mac_scrap, a.mac_wait};
        long *items = reinterpret_cast<long *>(XtMalloc(sizeof(long) * std::size(list)));
        for (std::size_t i = 0; i < std::size(list); ++i)
            items[i] = static_cast<long>(list[i]);
        *type = XA_ATOM;
        *value = reinterpret_cast<XtPointer>(items);
        *length = std::size(list);
        *format = 32;
        return True;
    }
    if (*target == a.mac_wait) {
        long *item = reinterpret_cast<long *>(XtMalloc(sizeof(long)));
        *item = sel.ready ? 0 : static_cast<long>(a.mac_wait);
        *type = XA_ATOM;
        *value = reinterpret_cast<XtPointer>(item);
        *length = 1;
        *format = 32;
        return True;
    }
    bool whole = false, text = false;
    std::uint32_t scrap_type = 0;
    if (*target == XA_STRING || *target == a.length) {
        scrap_type = kText;
        text = true;
    } else if (*target == a.mac_scrap) {
        whole = true;
    } else {
        for (const Mapping &m : kMappings)
            if (*target == a.*m.target)
                scrap_type = m.type;
        if (!scrap_type)
            return False;
    }
    const void *data = nullptr;
    std::int32_t size = 0;
    lg_scrap_gui_get_data(whole ? nullptr : &scrap_type, &data, &size);
    /* What is served, converted straight into the reply: the text keeps
     * its length across, so its LENGTH needs no conversion. */
    const char *source = nullptr;
    std::size_t served = 0;
    if (text) {
        if (data && !focus_lock()) {
            /* The copied text is the primary selection's text too. */
            XtFree(g.selection_text);
            g.selection_text = XtMalloc(static_cast<Cardinal>(size) + 1);
            std::memcpy(g.selection_text, data, static_cast<std::size_t>(size));
            g.selection_text[size] = '\0';
        }
        if ((!data || focus_lock()) && g.selection_text) {
            source = g.selection_text;
            served = std::strlen(g.selection_text);
        } else if (data) {
            source = static_cast<const char *>(data);
            served = static_cast<std::size_t>(size);
        }
    } else if (data) {
        source = static_cast<const char *>(data);
        served = static_cast<std::size_t>(size);
    }
    if (!source) {
        if (!sel.ready && (g.flags & kGuiFlagOwnsScrap) && *selection == a.caret) {
            XtDisownSelection(g.app_shell, a.caret, now());
            g.flags &= ~kGuiFlagOwnsScrap;
        }
        return False;
    }
    if (*target == a.length) {
        long *item = reinterpret_cast<long *>(XtMalloc(sizeof(long)));
        *item = static_cast<long>(served);
        *type = XA_INTEGER;
        *value = reinterpret_cast<XtPointer>(item);
        *length = 1;
        *format = 32;
        return True;
    }
    char *bytes = XtMalloc(static_cast<Cardinal>(served ? served : 1));
    if (text)
        to_x_text(source, served, bytes);
    else
        std::memcpy(bytes, source, served);
    *type = *target;
    *value = bytes;
    *length = served;
    *format = 8;
    return True;
}

void lose(Widget, Atom *selection)
{
    GuiGlobals &g = gui_globals;
    const Atoms &a = atoms();
    if (*selection == a.clipboard) {
        /* ZeroScrap's own attempt to take the CLIPBOARD finds it owned. */
        lg_scrap_gui_scrap_changed();
        sel.clipboard_owned = false;
    } else if (*selection == a.caret) {
        g.flags &= ~kGuiFlagOwnsScrap;
        /* While the application still owns the CLIPBOARD the scrap is its
         * own and stays: emptying it would lose what the user copied. */
        if (!sel.clipboard_owned)
            lg_scrap_gui_scrap_changed();
        if (focus_lock())
            lg_gui_hooks.take_down_primary_selection();
    }
}

/* ---- Requests ---------------------------------------------------------------- */

void request_timed_out(XtPointer, XtIntervalId *)
{
    sel.timer = 0;
    sel.request_done = true;
}

void receive(Widget, XtPointer client, Atom *, Atom *type, XtPointer value, unsigned long *length, int *format)
{
    GuiGlobals &g = gui_globals;
    const Atoms &a = atoms();
    const bool into_scrap = client != nullptr;
    const Atom wanted = sel.fetching;
    const bool atom_answer = (wanted == a.mac_wait || wanted == a.targets) && *type == XA_ATOM;
    const bool text_answer = wanted == XA_STRING && *type == a.utf8;
    if (!value || (*type != wanted && !atom_answer && !text_answer)) {
        if (value)
            XtFree(static_cast<char *>(value));
        /* A refusal or a timeout of Xt ends the request too. */
        if (*type == XT_CONVERT_FAIL || !value || *type == None)
            sel.request_done = true;
        return;
    }
    sel.request_done = true;
    if (sel.timer) {
        XtRemoveTimeOut(sel.timer);
        sel.timer = 0;
    }
    const unsigned long count = *length;
    if (*type == XA_ATOM && *format == 32) {
        const long *items = static_cast<const long *>(value);
        if (wanted == a.mac_wait) {
            sel.owner_busy = count >= 1 && static_cast<Atom>(items[0]) == a.mac_wait;
        } else if (count > 0) {
            sel.owner_targets.assign(items, items + count);
            sel.targets_known = true;
        }
        XtFree(static_cast<char *>(value));
        return;
    }
    if (*format != 8) {
        XtFree(static_cast<char *>(value));
        return;
    }
    const unsigned char *bytes = static_cast<const unsigned char *>(value);
    if (wanted == XA_STRING) {
        if (count == 0) {
            XtFree(static_cast<char *>(value));
            return;
        }
        const std::string text = to_mac_text(bytes, count, *type == a.utf8);
        if (into_scrap) {
            const std::uint32_t t = kText;
            if (lg_scrap_gui_set_data(&t, text.data(), static_cast<std::int32_t>(text.size())) == 0)
                sel.stored++;
            lg_scrap_update_scrap_info();
        } else {
            XtFree(g.selection_text);
            g.selection_text = XtMalloc(static_cast<Cardinal>(text.size()) + 1);
            std::memcpy(g.selection_text, text.data(), text.size());
            g.selection_text[text.size()] = '\0';
            sel.received_text = g.selection_text;
        }
        XtFree(static_cast<char *>(value));
        return;
    }
    if (into_scrap && count <= 0x7FFFFFFFu) {
        if (wanted == a.mac_scrap) {
            if (lg_scrap_gui_set_data(nullptr, bytes, static_cast<std::int32_t>(count)) == 0) {
                sel.mac_scrap_received = true;
                sel.stored++;
            }
        } else {
            for (const Mapping &m : kMappings)
                if (wanted == a.*m.target &&
                    lg_scrap_gui_set_data(&m.type, bytes, static_cast<std::int32_t>(count)) == 0)
                    sel.stored++;
        }
        lg_scrap_update_scrap_info();
    }
    XtFree(static_cast<char *>(value));
}

bool listed(Atom target)
{
    for (Atom t : sel.owner_targets)
        if (t == target)
            return true;
    return false;
}

/* Waits for the answer: only the selection traffic and Xt timers are
 * handled meanwhile (the property events carry an incremental transfer). */
void wait_for_answer()
{
    GuiGlobals &g = gui_globals;
    Display *d = g.display;
    while (!sel.request_done) {
        /* The property notices among the traffic may have been parked. */
        gui_event_unpark();
        XEvent event;
        bool any = false;
        for (int type : {SelectionNotify, PropertyNotify, SelectionRequest, SelectionClear}) {
            while (!sel.request_done && XCheckTypedEvent(d, type, &event)) {
                XtDispatchEvent(&event);
                any = true;
            }
        }
        if (sel.request_done)
            break;
        if (XtAppPending(g.app) & XtIMTimer) {
            XtAppProcessEvent(g.app, XtIMTimer);
            continue;
        }
        if (!any) {
            XFlush(d);
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 5);
        }
    }
}

/* Fetches target of selection (asked for as wire when given: UTF8_STRING
 * for STRING) into the scrap or, for PRIMARY, as the primary text. */
void request(Atom selection, Atom target, Time time, bool into_scrap, Atom wire = None)
{
    GuiGlobals &g = gui_globals;
    const Atoms &a = atoms();
    if (!wire)
        wire = target;
    if (selection == a.clipboard && wire != a.targets && !listed(wire))
        return;
    const Window owner = XGetSelectionOwner(g.display, selection);
    if (owner == None || owner == XtWindow(g.app_shell))
        return;
    const unsigned long timeout = target == a.mac_wait ? sel.configured_timeout : kRequestTimeout;
    XtAppSetSelectionTimeout(g.app, timeout);
    sel.fetching = target;
    sel.request_done = false;
    XtGetSelectionValue(g.app_shell, selection, wire, receive, into_scrap ? reinterpret_cast<XtPointer>(1) : nullptr,
                        time);
    sel.timer = XtAppAddTimeOut(g.app, timeout, request_timed_out, nullptr);
    wait_for_answer();
    if (sel.timer) {
        XtRemoveTimeOut(sel.timer);
        sel.timer = 0;
    }
    XtAppSetSelectionTimeout(g.app, sel.configured_timeout);
}

/* The watch shown while another client's scrap comes in. */
gui_cursor *busy_cursor()
{
    static gui_cursor *busy = nullptr;
    if (!busy) {
        busy = gui_cursor_create();
        gui_cursor_set(busy, 3, 4);
    }
    return busy;
}

} // namespace

void gui_scrap_own()
{
    GuiGlobals &g = gui_globals;
    if (!g.display || !g.app_shell)
        return;
    if (!sel.clipboard_owned)
        sel.clipboard_owned = own(atoms().clipboard);
    sel.ready = false;
}

void gui_scrap_ready()
{
    sel.ready = true;
}

int gui_scrap_import()
{
    GuiGlobals &g = gui_globals;
    if (!g.display || !g.app_shell || sel.importing)
        return 0;
    const bool pending = g.selection_text && g.selection_text == sel.received_text;
    if (sel.clipboard_owned && !pending)
        return 0;
    const Atoms &a = atoms();
    sel.importing = true;
    sel.stored = 0;
    sel.mac_scrap_received = false;
    const Time time = now();
    request(a.clipboard, a.targets, time, false);
    gui_cursor *previous = g.current_cursor;
    gui_app_set(8, reinterpret_cast<std::intptr_t>(busy_cursor()));
    gui_flush(1);
    for (int asked = 0;; ++asked) {
        sel.owner_busy = false;
        request(a.clipboard, a.mac_wait, time, false);
        if (!sel.owner_busy)
            break;
        if (asked + 1 >= kBusyAsks) {
            lg_warning("the clipboard's owner stayed busy: its scrap is not read");
            break;
        }
        ::sleep(1);
    }
    if (!sel.owner_busy) {
        request(a.clipboard, a.mac_scrap, time, true);
        if (!sel.mac_scrap_received) {
            if (!focus_lock() && pending) {
                const std::uint32_t t = kText;
                if (lg_scrap_gui_set_data(&t, g.selection_text, static_cast<std::int32_t>(std::strlen(g.selection_text))) == 0)
                    sel.stored++;
                XtFree(g.selection_text);
                g.selection_text = nullptr;
                sel.received_text = nullptr;
            } else {
                request(a.clipboard, XA_STRING, time, true);
                /* Most clients offer UTF8_STRING; it arrives as 'TEXT' too. */
                if (!sel.stored)
                    request(a.clipboard, XA_STRING, time, true, a.utf8);
            }
            for (const Mapping &m : kMappings)
                if (listed(a.*m.target))
                    request(a.clipboard, a.*m.target, time, true);
        }
    }
    gui_app_set(8, reinterpret_cast<std::intptr_t>(previous));
    gui_scrap_own();
    sel.importing = false;
    return sel.stored > 0;
}

void gui_scrap_awake()
{
    GuiGlobals &g = gui_globals;
    if (!g.display || !g.app_shell || sel.awake_running)
        return;
    sel.awake_running = true;
    const Atoms &a = atoms();
    const Time time = now();
    if (!sel.clipboard_owned) {
        lg_scrap_update_scrap_info();
        sel.owner_targets.clear();
        sel.targets_known = false;
        request(a.clipboard, a.targets, time, false);
    }
    request(XA_PRIMARY, XA_STRING, time, false);
    if (!focus_lock()) {
        if (own(a.caret))
            g.flags |= kGuiFlagOwnsScrap;
        else
            g.flags &= ~kGuiFlagOwnsScrap;
    } else {
        g.flags |= kGuiFlagOwnsScrap;
    }
    sel.awake_running = false;
}

char *gui_scrap_synchronous_get(Atom target, Time time, int)
{
    if (!gui_globals.display || !gui_globals.app_shell)
        return gui_globals.selection_text;
    request(XA_PRIMARY, target, time, false);
    return gui_globals.selection_text;
}
