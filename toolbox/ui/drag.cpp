/* The Drag Manager: drags of typed data (items of flavors) between the
 * program's windows, with tracking and receive handlers per window, and the
 * files dropped on a window from the desktop, given to the same handlers as
 * a drag of 'hfs ' flavors. */
#include <mac/Files.h>

#include "toolbox/ui/drag.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/gui.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// The answer of lg_drag_trackdrag when the button comes up over no window, and at once when the
// starting event has a modifier bit set.
constexpr OSErr kUserCancelled = -128;
constexpr OSErr kBadDragRef = -1850;
constexpr OSErr kBadDragItem = -1851;
constexpr OSErr kBadDragFlavor = -1852;
constexpr OSErr kDuplicateFlavor = -1853;
constexpr OSErr kDuplicateHandler = -1855;
constexpr OSType kHfsFlavor = 0x68667320; /* 'hfs ' */

// One typed piece of data in an item's list. The flavor owns its data handle, which
// lg_drag_disposedrag frees with it. A type occurs once per item, so a lookup by type has one
// possible answer.
struct Flavor {
    FlavorType type;
    FlavorFlags flags;
    Handle data;
    Flavor *next;
};

// Items are found by reference, and adding a flavor under a known reference extends that item.
// This keeps references unique within a drag.
struct DragItem {
    Flavor *first;
    ItemReference reference;
    DragItem *next;
    Rect bounds; /* SetDragItemBounds: the outline TrackDrag draws */
    bool has_bounds;
};

} // namespace

// What a DragReference points to. It owns its items and, through them, the flavors and their data,
// so one dispose call releases the whole tree.
struct OpaqueDragRef {
    DragItem *first;
    DragAttributes attributes;
};

namespace {

// The procedure is kept untyped so that tracking and receive handlers can share the list code.
// call_tracking and call_receive cast it back, so each list must hold just its own kind.
struct Handler {
    ProcPtr proc;
    Handler *next;
    void *refCon;
};

// Except for the two heads, an entry exists only while it has at least one handler: install links
// a handler right after making the entry, and remove drops the entry with its last one.
struct WindowEntry {
    WindowPtr window;
    Handler *first;
    WindowEntry *next;
};

/* The two lists; each head is the permanent entry of window 0. */
WindowEntry tracking_head{};
WindowEntry receive_head{};

/* The entries of each list by window: every window opened installs its
 * handlers, and a search along the list for each made opening hundreds
 * of windows grow with their square. */
using EntryIndex = std::unordered_map<WindowPtr, WindowEntry *>;
// These hold each list's entries except the head, which has no window. install, remove and clear
// must change list and index together, or a lookup would return a disposed entry.
EntryIndex tracking_index, receive_index;

// The choice is made by the address of head, so callers must pass the list head itself and not a
// copy; a copy of tracking_head would select the receive index.
EntryIndex &index_of(const WindowEntry &head)
{
    return &head == &tracking_head ? tracking_index : receive_index;
}

// The block comes zeroed from the Memory Manager and no constructor runs. T must therefore be a
// plain type for which all zero is a valid start, such as an empty list or has_bounds false. Gives
// null when there is no memory.
template <typename T>
T *new_block()
{
    return reinterpret_cast<T *>(NewPtrClear(sizeof(T)));
}

// Window 0 always has an entry, the head, even with no handlers in it. For other windows null
// means that nothing is installed.
WindowEntry *entry_of(WindowEntry &head, WindowPtr window)
{
    if (!window)
        return &head;
    const EntryIndex &index = index_of(head);
    const auto found = index.find(window);
    return found != index.end() ? found->second : nullptr;
}

// The duplicate test comes before any allocation, so a refused call leaves the list as it was. The
// same procedure may still be installed for several windows, or for a window and window 0.
OSErr install(WindowEntry &head, ProcPtr proc, WindowPtr window, void *refCon)
{
    if (!proc)
        return paramErr;
    WindowEntry *entry = entry_of(head, window);
    if (entry)
        for (Handler *h = entry->first; h; h = h->next)
            if (h->proc == proc)
                return kDuplicateHandler;
    auto *handler = new_block<Handler>();
    if (!handler)
        return MemErr;
    handler->proc = proc;
    handler->refCon = refCon;
    // The first handler of a window brings its entry with it. The entry goes in straight after the
    // head; its place does not matter, because windows are looked up through the index.
    if (!entry) {
        entry = new_block<WindowEntry>();
        if (!entry) {
            DisposePtr(reinterpret_cast<Ptr>(handler));
            return MemErr;
        }
        entry->window = window;
        entry->next = head.next;
        head.next = entry;
        index_of(head)[window] = entry;
    }
    // Appending at the end makes handlers run in the order they were installed.
    Handler **link = &entry->first;
    while (*link)
        link = &(*link)->next;
    *link = handler;
    return noErr;
}

OSErr remove(WindowEntry &head, ProcPtr proc, WindowPtr window)
{
    WindowEntry *entry = entry_of(head, window);
    if (!entry)
        return kDuplicateHandler;
    // Walking the links instead of the handlers lets the first handler be unhooked in the same way
    // as a later one.
    for (Handler **link = &entry->first; *link; link = &(*link)->next) {
        if ((*link)->proc != proc)
            continue;
        Handler *gone = *link;
        *link = gone->next;
        DisposePtr(reinterpret_cast<Ptr>(gone));
        // An emptied window entry must go, since lg_drag_removereceivehandler takes the mere
        // presence of a tracking entry to mean that the window still tracks. The head is static
        // storage and stays. The index is cleared first, while entry->window can still be read.
        if (!entry->first && entry != &head) {
            index_of(head).erase(entry->window);
            for (WindowEntry **e = &head.next; *e; e = &(*e)->next) {
                if (*e == entry) {
                    *e = entry->next;
                    break;
                }
            }
            DisposePtr(reinterpret_cast<Ptr>(entry));
        }
        return noErr;
    }
    return kDuplicateHandler;
}

// Frees every handler and every entry but the head itself, which is static and is reset to zero.
// Each successor is read before its block is disposed.
void clear(WindowEntry &head)
{
    for (Handler *h = head.first; h;) {
        Handler *next = h->next;
        DisposePtr(reinterpret_cast<Ptr>(h));
        h = next;
    }
    for (WindowEntry *e = head.next; e;) {
        WindowEntry *next = e->next;
        for (Handler *h = e->first; h;) {
            Handler *hn = h->next;
            DisposePtr(reinterpret_cast<Ptr>(h));
            h = hn;
        }
        DisposePtr(reinterpret_cast<Ptr>(e));
        e = next;
    }
    head = WindowEntry{};
    // Without this the index would still point to the entries just disposed.
    index_of(head).clear();
}

/* The tracking handlers of a window, then those of window 0. */
void call_tracking(DragTrackingMessage message, WindowPtr window, DragReference drag)
{
    auto run = [&](WindowEntry *e) {
        for (Handler *h = e ? e->first : nullptr; h;) {
            // The successor is read before the call, so a handler may remove itself while it runs.
            // Its result is not looked at, and the handlers after it still run.
            Handler *next = h->next;
            reinterpret_cast<DragTrackingHandlerUPP>(h->proc)(message, window, h->refCon, drag);
            h = next;
        }
    };
    if (window)
        run(entry_of(tracking_head, window));
    // These handlers receive the actual window, not 0, so one global handler can tell windows
    // apart. With window 0 they run once, as the branch above is skipped.
    run(&tracking_head);
}

// Works like call_tracking on the receive list: the window's own handlers first, then the global
// ones, whatever each returns.
void call_receive(WindowPtr window, DragReference drag)
{
    auto run = [&](WindowEntry *e) {
        for (Handler *h = e ? e->first : nullptr; h;) {
            Handler *next = h->next;
            reinterpret_cast<DragReceiveHandlerUPP>(h->proc)(window, h->refCon, drag);
            h = next;
        }
    };
    if (window)
        run(entry_of(receive_head, window));
    run(&receive_head);
}

// The drag is read without a test, so callers check it for null first.
DragItem *find_item(DragReference drag, ItemReference reference)
{
    for (DragItem *i = drag->first; i; i = i->next)
        if (i->reference == reference)
            return i;
    return nullptr;
}

/* Flavor lookup of selectors 17 to 20: by index from 1, or by type. */
OSErr find_flavor(DragReference drag, ItemReference reference, UInt16 index, FlavorType type, bool by_index,
                  Flavor **out)
{
    if (!drag)
        return paramErr;
    // Reference 0 names no item, and index 0 lies before the first flavor; both give the item
    // error. In a lookup by type the index is ignored.
    if ((by_index && index == 0) || reference == 0)
        return kBadDragItem;
    DragItem *item = find_item(drag, reference);
    if (!item)
        return kBadDragItem;
    UInt16 n = 0;
    for (Flavor *f = item->first; f; f = f->next) {
        // With flavors A and B, index 1 gives A, 2 gives B, and 3 runs off the list into
        // kBadDragFlavor. On failure *out is left untouched.
        if (by_index ? ++n == index : f->type == type) {
            *out = f;
            return noErr;
        }
    }
    return kBadDragFlavor;
}

// GetMouse answers in the coordinates of the current port, so the point is converted through that
// same port. With no port set it is returned unconverted.
Point global_mouse()
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    Point p{};
    GetMouse(&p);
    if (saved)
        LocalToGlobal(&p);
    return p;
}

// One procedure serves both selectors that lg_drag_init registers. Only the answer for 'drag'
// depends on the running GUI, and it is asked anew at each call.
OSErr gestalt_proc(OSType selector, std::intptr_t *response)
{
    if (!response)
        return paramErr;
    if (selector == 0x64726167) { /* 'drag' */
        *response = gui_app_get(kGaSgiServer) ? 1 : 0;
        return noErr;
    }
    if (selector == 0x74656174) { /* 'teat' */
        *response = 0;
        return noErr;
    }
    return -5550;
}

} // namespace

/* ---- Handlers -------------------------------------------------------------------- */

OSErr lg_drag_installtrackinghandler(DragTrackingHandlerUPP proc, WindowPtr window, void *refCon)
{
    return install(tracking_head, reinterpret_cast<ProcPtr>(proc), window, refCon);
}

OSErr lg_drag_installreceivehandler(DragReceiveHandlerUPP proc, WindowPtr window, void *refCon)
{
    if (!proc)
        return paramErr;
    if (window)
        lg_window_drag_support(window, true);
    return install(receive_head, reinterpret_cast<ProcPtr>(proc), window, refCon);
}

OSErr lg_drag_removetrackinghandler(DragTrackingHandlerUPP proc, WindowPtr window)
{
    return remove(tracking_head, reinterpret_cast<ProcPtr>(proc), window);
}

OSErr lg_drag_removereceivehandler(DragReceiveHandlerUPP proc, WindowPtr window)
{
    const OSErr err = remove(receive_head, reinterpret_cast<ProcPtr>(proc), window);
    if (err == noErr && window && !entry_of(tracking_head, window))
        lg_window_drag_support(window, false);
    return err;
}

/* ---- Drags, items and flavors ------------------------------------------------------ */

OSErr lg_drag_newdrag(DragReference *drag)
{
    if (!drag)
        return paramErr;
    auto *d = new_block<OpaqueDragRef>();
    if (!d)
        return MemErr;
    *drag = d;
    return noErr;
}

OSErr lg_drag_disposedrag(DragReference drag)
{
    if (!drag)
        return paramErr;
    // Works from the leaves up: data handle, flavor, item, then the drag. Each next pointer is
    // read before the block holding it is freed.
    for (DragItem *i = drag->first; i;) {
        DragItem *next = i->next;
        for (Flavor *f = i->first; f;) {
            Flavor *fn = f->next;
            DisposeHandle(f->data);
            DisposePtr(reinterpret_cast<Ptr>(f));
            f = fn;
        }
        DisposePtr(reinterpret_cast<Ptr>(i));
        i = next;
    }
    DisposePtr(reinterpret_cast<Ptr>(drag));
    return noErr;
}

// The data is copied into a handle of the drag's own, so the caller's buffer may go once this
// returns. Size 0 is accepted with a null pointer and makes a flavor with empty data.
OSErr lg_drag_adddragitemflavor(DragReference drag, ItemReference item, FlavorType type, const void *data, Size size,
                                FlavorFlags flags)
{
    if (!drag || size < 0 || (size > 0 && !data))
        return paramErr;
    Handle copy = NewHandle(size);
    if (!copy)
        return MemErr;
    if (size)
        std::memcpy(*copy, data, static_cast<std::size_t>(size));
    DragItem *it = find_item(drag, item);
    if (!it) {
        it = new_block<DragItem>();
        if (!it) {
            // MemErr is saved first because DisposeHandle sets it again, which would hide the
            // failed allocation.
            const OSErr err = MemErr;
            DisposeHandle(copy);
            return err;
        }
        it->reference = item;
        DragItem **link = &drag->first;
        while (*link)
            link = &(*link)->next;
        *link = it;
    }
    // The loop does two jobs: it looks for the type, and when that is absent it leaves link at the
    // empty end of the list, where the new flavor is hooked in below.
    Flavor **link = &it->first;
    for (; *link; link = &(*link)->next) {
        if ((*link)->type == type) {
            DisposeHandle(copy);
            return kDuplicateFlavor;
        }
    }
    auto *f = new_block<Flavor>();
    if (!f) {
        const OSErr err = MemErr;
        DisposeHandle(copy);
        return err;
    }
    f->type = type;
    f->flags = flags;
    f->data = copy;
    *link = f;
    return noErr;
}

OSErr lg_drag_countdragitems(DragReference drag, UInt16 *count)
{
    if (!drag || !count)
        return paramErr;
    UInt16 n = 0;
    for (DragItem *i = drag->first; i; i = i->next)
        ++n;
    *count = n;
    return noErr;
}

// Indexes count from 1 in the order the items were added. Index 0 or one past the last item gives
// kBadDragItem.
OSErr lg_drag_getdragitemreferencenumber(DragReference drag, UInt16 index, ItemReference *item)
{
    if (!drag || !item)
        return paramErr;
    UInt16 n = 0;
    for (DragItem *i = drag->first; i; i = i->next)
        if (++n == index) {
            *item = i->reference;
            return noErr;
        }
    return kBadDragItem;
}

OSErr lg_drag_countdragitemflavors(DragReference drag, ItemReference item, UInt16 *count)
{
    if (!drag || !count)
        return paramErr;
    DragItem *it = item ? find_item(drag, item) : nullptr;
    if (!it)
        return kBadDragItem;
    UInt16 n = 0;
    for (Flavor *f = it->first; f; f = f->next)
        ++n;
    *count = n;
    return noErr;
}

namespace {

/* A field of a flavor found by index or by type, into *out when given. */
template <typename T, typename Read>
OSErr flavor_field(DragReference drag, ItemReference item, UInt16 index, FlavorType type, bool by_index, T *out,
                   Read read)
{
    Flavor *f = nullptr;
    if (OSErr err = find_flavor(drag, item, index, type, by_index, &f))
        return err;
    // A null out is allowed, which turns the call into a test of whether the flavor exists.
    if (out)
        *out = read(*f);
    return noErr;
}

} // namespace

OSErr lg_drag_getflavortype(DragReference drag, ItemReference item, UInt16 index, FlavorType *type)
{
    return flavor_field(drag, item, index, 0, true, type, [](const Flavor &f) { return f.type; });
}

OSErr lg_drag_getflavorflags(DragReference drag, ItemReference item, FlavorType type, FlavorFlags *flags)
{
    return flavor_field(drag, item, 0, type, false, flags, [](const Flavor &f) { return f.flags; });
}

OSErr lg_drag_getflavordatasize(DragReference drag, ItemReference item, FlavorType type, Size *size)
{
    Flavor *f = nullptr;
    if (OSErr err = find_flavor(drag, item, 0, type, false, &f))
        return err;
    const Size s = GetHandleSize(f->data);
    // MemErr here reports on the GetHandleSize call just made, so no other Memory Manager call may
    // come between the two.
    if (MemErr != noErr)
        return MemErr;
    if (size)
        *size = s;
    return noErr;
}

// On entry *size is the room in the buffer, on success the number of bytes copied. With 10 bytes
// of data, *size 8 and offset 6, min(8, 10 - 6) gives 4. An offset equal to the data's length
// succeeds with 0.
OSErr lg_drag_getflavordata(DragReference drag, ItemReference item, FlavorType type, void *buffer, Size *size,
                            UInt32 offset)
{
    Flavor *f = nullptr;
    if (OSErr err = find_flavor(drag, item, 0, type, false, &f))
        return err;
    if (!size || *size < 0 || (*size > 0 && !buffer))
        return paramErr;
    const Size data = GetHandleSize(f->data);
    /* An offset beyond the data leaves nothing to copy. */
    if (static_cast<Size>(offset) > data || offset > 0x7FFFFFFFu)
        return paramErr;
    const Size count = std::min<Size>(*size, data - static_cast<Size>(offset));
    if (count > 0)
        std::memcpy(buffer, *f->data + offset, static_cast<std::size_t>(count));
    *size = count;
    return noErr;
}

OSErr lg_drag_setdragitembounds(DragReference drag, ItemReference item, const Rect *bounds)
{
    if (!drag || !bounds)
        return paramErr;
    DragItem *it = find_item(drag, item);
    if (!it)
        return kBadDragItem;
    it->bounds = *bounds;
    // The flag is what tells a rectangle that was set from the zeroed one of a new item, so
    // lg_drag_trackdrag can leave the latter out of the outline.
    it->has_bounds = true;
    return noErr;
}

OSErr lg_drag_getdragattributes(DragReference drag, DragAttributes *attributes)
{
    if (!drag)
        return kBadDragRef;
    if (attributes)
        *attributes = drag->attributes;
    return noErr;
}

OSErr lg_drag_getdragmouse(DragReference drag, Point *mouse, Point *pinned)
{
    if (!drag)
        return kBadDragRef;
    if (!mouse && !pinned)
        return paramErr;
    const Point p = global_mouse();
    if (mouse)
        *mouse = p;
    // No pinning is applied: both results are the same global point. Either pointer may be null,
    // but not both.
    if (pinned)
        *pinned = p;
    return noErr;
}

// The start point must be in global coordinates, as that is what it is compared with. A change of
// one pixel in either direction ends the wait with true; releasing the button without moving gives
// false.
Boolean lg_drag_waitmousemoved(Point start)
{
    while (WaitMouseUp()) {
        const Point p = global_mouse();
        if (p.h != start.h || p.v != start.v)
            return true;
    }
    return false;
}

/* ---- Tracking --------------------------------------------------------------------------- */

OSErr lg_drag_trackdrag(DragReference drag, const EventRecord *event, RgnHandle region)
{
    if (!drag || !event)
        return paramErr;
    if (event->modifiers)
        return kUserCancelled;
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    /* The outline: the region given, else the items' bounds. */
    RgnHandle shape = NewRgn();
    if (region) {
        CopyRgn(region, shape);
    } else {
        // The outline is the union of the bounds that were set. Items without bounds add nothing,
        // so the shape may stay empty and the drag still runs.
        for (DragItem *i = drag->first; i; i = i->next) {
            if (!i->has_bounds)
                continue;
            RgnHandle r = NewRgn();
            RectRgn(r, &i->bounds);
            UnionRgn(shape, r, shape);
            DisposeRgn(r);
        }
    }
    const Rect box = (*shape)->rgnBBox;
    // The distance from the outline's top left corner to the mouse at the start. It is kept for
    // the whole drag, so that the outline hangs from the same spot under the mouse in every
    // window.
    const Point grab{static_cast<SInt16>(event->where.v - box.top), static_cast<SInt16>(event->where.h - box.left)};
    Pattern gray;
    // Rows 0xAA and 0x55 have opposite bits, which gives a one-pixel checkerboard.
    for (int i = 0; i < 8; ++i)
        gray.pat[i] = (i % 2) ? 0x55 : 0xAA;
    RgnHandle outline = NewRgn();
    bool drawn = false;
    WindowPtr current = nullptr;
    PenState saved_pen{};
    Point last{};
    // The pen is in patXor mode, so framing the same region again restores the pixels. The port
    // must be the one it was drawn in, and the drawn flag keeps a second erase from making the
    // outline reappear.
    auto erase = [&]() {
        if (drawn)
            FrameRgn(outline);
        drawn = false;
    };
    // Ends the stay in the current window: the outline goes before the handlers hear of it, and
    // the pen state saved on entry is put back. The messages mirror those of entry in reverse
    // order. Does nothing when no window is current.
    auto leave = [&]() {
        if (!current)
            return;
        SetPort(current);
        erase();
        call_tracking(dragTrackingLeaveWindow, current, drag);
        call_tracking(dragTrackingLeaveHandler, current, drag);
        SetPenState(&saved_pen);
        current = nullptr;
    };
    Point mouse = event->where;
    while (WaitMouseUp()) {
        // Handlers and the drawing below change the port, so each round starts again from the
        // caller's.
        SetPort(saved_port);
        mouse = global_mouse();
        WindowPtr under = nullptr;
        const SInt16 part = FindWindow(mouse, &under);
        // Over no window the drag goes on; the next window reached is entered afresh.
        if (!under) {
            leave();
            continue;
        }
        if (under == current) {
            // Handlers hear about movement in the content area only, and not while the mouse
            // rests.
            if (part == inContent && (mouse.h != last.h || mouse.v != last.v)) {
                call_tracking(dragTrackingInWindow, current, drag);
                SetPort(current);
                erase();
                Point local = mouse;
                GlobalToLocal(&local);
                Point at = last;
                GlobalToLocal(&at);
                // Both points are converted through the same port, so their difference is the
                // plain mouse movement. last must be the position of the previous drawing, or the
                // outline would drift from the mouse.
                OffsetRgn(outline, static_cast<SInt16>(local.h - at.h), static_cast<SInt16>(local.v - at.v));
                FrameRgn(outline);
                drawn = true;
                last = mouse;
            }
            continue;
        }
        // The window just left is finished completely before the new one becomes current, because
        // the outline, the saved pen and the port all belong to one window at a time.
        leave();
        current = under;
        call_tracking(dragTrackingEnterHandler, current, drag);
        call_tracking(dragTrackingEnterWindow, current, drag);
        SetPort(current);
        // Taken before the pen is changed for the outline; leave and the drop both restore from
        // it.
        GetPenState(&saved_pen);
        PenNormal();
        PenPat(&gray);
        PenMode(patXor);
        /* The outline keeps the grab offset to the mouse, in the window's
         * own coordinates; it shows from the next movement. */
        CopyRgn(shape, outline);
        Point local = mouse;
        GlobalToLocal(&local);
        // Example: box.left 100 and a grab offset of 20, with the mouse at local 80. The shift is
        // 80 - 20 - 100 = -40, which puts the left edge at 60, again 20 from the mouse. The
        // vertical works alike.
        OffsetRgn(outline, static_cast<SInt16>(local.h - grab.h - box.left),
                  static_cast<SInt16>(local.v - grab.v - box.top));
        FrameRgn(outline);
        drawn = true;
        last = mouse;
    }
    OSErr result = kUserCancelled;
    // The button is up. The outline and pen are restored before the receive handlers run, so they
    // find the window as it was before the drawing. noErr means that the button came up over a
    // window, not that a handler accepted the data.
    if (current) {
        SetPort(current);
        erase();
        SetPenState(&saved_pen);
        call_receive(current, drag);
        result = noErr;
    }
    SetPort(saved_port);
    DisposeRgn(outline);
    DisposeRgn(shape);
    return result;
}

/* ---- Start-up and desktop drops ---------------------------------------------------------- */

void lg_drag_init()
{
    // Both lists are emptied before the selectors are registered, so no handler from before this
    // call remains.
    clear(tracking_head);
    clear(receive_head);
    NewGestalt(0x64726167, gestalt_proc); /* 'drag' */
    NewGestalt(0x74656174, gestalt_proc); /* 'teat' */
}

// For enter, within and leave the handlers get a null drag, since a drag is built only once files
// are dropped. Handlers that ask for items at that stage get an error from the calls above.
void lg_drag_dragndrop_handler(SInt16 message, WindowPtr window, const char *const *paths, SInt32 count)
{
    switch (message) {
    case 0:
        call_tracking(dragTrackingEnterHandler, window, nullptr);
        call_tracking(dragTrackingEnterWindow, window, nullptr);
        return;
    case 1: call_tracking(dragTrackingInWindow, window, nullptr); return;
    case 2:
        call_tracking(dragTrackingLeaveWindow, window, nullptr);
        call_tracking(dragTrackingLeaveHandler, window, nullptr);
        return;
    case 3: break;
    default: return;
    }
    DragReference drag = nullptr;
    if (NewDrag(&drag) != noErr)
        return;
    ItemReference reference = static_cast<ItemReference>(TickCount());
    // The reference advances for skipped paths too, so it follows the path's position. A null
    // paths array is treated as no files.
    for (SInt32 i = 0; paths && i < count; ++i, ++reference) {
        /* The references start at the tick count, which is 0 in the
         * program's first tick; 0 names no item, and an item under it
         * could never be read. */
        if (reference == 0)
            reference = 1;
        const char *path = paths[i];
        HFSFlavor flavor{};
        // A path that cannot be turned into a specification is logged and skipped; the other files
        // of the drop still arrive.
        if (!path || lg_darudivo_native_to_fsspec(path, &flavor.fileSpec) != noErr) {
            lg_warning("lg_drag_dragndrop_handler: %s has no file specification", path ? path : "(nil)");
            continue;
        }
        CInfoPBRec pb{};
        Str63 name;
        std::memcpy(name, flavor.fileSpec.name, sizeof name);
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = flavor.fileSpec.vRefNum;
        pb.hFileInfo.ioDirID = flavor.fileSpec.parID;
        // Index 0 makes the call look the object up by name within the given volume and directory,
        // for files and folders alike.
        pb.hFileInfo.ioFDirIndex = 0;
        if (PBGetCatInfoSync(&pb) != noErr) {
            lg_warning("lg_drag_dragndrop_handler: %s cannot be read", path);
            continue;
        }
        const bool directory = (pb.hFileInfo.ioFlAttrib & 0x10) != 0;
        // Parent directory 1 marks the root of a volume. It is tested ahead of the folder type
        // because a root is a directory as well, and should be reported as 'disk'.
        if (directory || flavor.fileSpec.parID == 1) {
            flavor.fileType = flavor.fileSpec.parID == 1 ? 0x6469736B /* 'disk' */ : 0x666F6C64; /* 'fold' */
            flavor.fileCreator = 0x554E4958; /* 'UNIX' */
            // The parameter block is a union, so a directory's Finder flags have to be read
            // through its directory form.
            flavor.fdFlags = directory ? pb.dirInfo.ioDrUsrWds.frFlags : pb.hFileInfo.ioFlFndrInfo.fdFlags;
        } else {
            flavor.fileType = pb.hFileInfo.ioFlFndrInfo.fdType;
            flavor.fileCreator = pb.hFileInfo.ioFlFndrInfo.fdCreator;
            flavor.fdFlags = pb.hFileInfo.ioFlFndrInfo.fdFlags;
        }
        // If one item cannot be added, the whole drop is given up: the drag is disposed and no
        // receive handler is called.
        if (AddDragItemFlavor(drag, reference, kHfsFlavor, &flavor, sizeof flavor, 0) != noErr) {
            lg_warning("lg_drag_dragndrop_handler: the drop of %s failed", path);
            DisposeDrag(drag);
            return;
        }
    }
    UInt16 items = 0;
    CountDragItems(drag, &items);
    // When every path was skipped the handlers are not called at all.
    if (items)
        call_receive(window, drag);
    // The drag ends as soon as the handlers return, so a handler has to copy what it needs and not
    // keep the reference.
    DisposeDrag(drag);
}
