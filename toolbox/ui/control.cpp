/* The Control Manager: control records chained from their window, the
 * auxiliary records that tie each standard control to its GUI widget, and
 * the calls that keep the record and the widget in step, find and track
 * controls. The definition procedures themselves are in control_defs.cpp. */
#include "toolbox/ui/control.h"
#include "toolbox/ui/control_private.h"
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstring>

// Creates, draws, finds, tracks and disposes of controls, leaving drawing and hit testing to each
// control's definition procedure. Messages to it go through lg_control_call_cdef, which sets up
// the owner's port. An attached control sits in two lists: its window's controlList, and the
// auxiliary list from AuxCtlHead, whose record holds its variant and widget. Calls that change a
// value or title update the record first and then send a draw message. lg_control_trackcontrol
// fills the shared tracking state, which highlighting and the action step read while the mouse is
// followed.
AuxCtlHandle AuxCtlHead = nullptr;

namespace {

// One tracking at a time: a non-null control means it is under way. part follows the mouse, and
// same starts as 1 and can be cleared from outside to void a press.
struct TrackingState {
    ControlHandle control = nullptr;
    ControlActionUPP action = nullptr;
    SInt16 part = 0;
    UInt8 same = 0;
};
TrackingState tracking;

constexpr ResType kCDEF = 0x43444546; /* 'CDEF' */
constexpr ResType kCctb = 0x63637462; /* 'cctb' */
constexpr SInt32 kNoDrag = static_cast<SInt32>(0x80008000u);

// Passed as the action, -1 means the control's own contrlAction; found there in turn, it means
// that the definition does the tracking through autoTrack.
const ControlActionUPP kOwnTracking = reinterpret_cast<ControlActionUPP>(-1);

/* The default record once made: it stays at the list's end for good (only
 * the records of controls leave the list), and finding it again walked
 * every record of every control, twice for each window with two scroll
 * bars opened among hundreds. */
AuxCtlHandle known_default = nullptr;

/* The default record ends the list: no owner, the colour table 'cctb' 0. */
AuxCtlHandle default_record()
{
    if (known_default && AuxCtlHead)
        return known_default;
    for (AuxCtlHandle a = AuxCtlHead; a; a = (**a).acNext)
        if (!(**a).acOwner)
            return known_default = a;
    // The default record stops short of the widget fields. Code that walks the list must therefore
    // check acOwner before it touches widget.
    AuxCtlHandle d = reinterpret_cast<AuxCtlHandle>(NewHandleClear(offsetof(AuxCtlRec, widget)));
    if (!d)
        return nullptr;
    Handle table = GetResource(kCctb, 0);
    (**d).acCTable = reinterpret_cast<CCTabHandle>(table);
    /* Appended at the end: records made later are pushed in front of it. */
    AuxCtlHandle *tail = &AuxCtlHead;
    while (*tail)
        tail = &(***tail).acNext;
    *tail = d;
    known_default = d;
    return d;
}

WindowPeek peek(GrafPtr w)
{
    return reinterpret_cast<WindowPeek>(w);
}

bool owner_visible(ControlHandle c)
{
    const GrafPtr w = (**c).contrlOwner;
    return w && peek(w)->visible;
}

/* The action step's trampoline for DragGrayRgn, which calls without
 * arguments. */
void drag_action_step()
{
    if (tracking.control)
        lg_control_action_step(tracking.control, tracking.part);
}

/* The region of the whole control or of its indicator, through the CDEF. */
void control_region(ControlHandle c, RgnHandle rgn, bool indicator)
{
    // With 32-bit addresses there is a message for each region. Otherwise one message serves both,
    // and the top bit of the region handle, free in a 24-bit address, marks the indicator.
    if (MMU32Bit)
        lg_control_call_cdef(c, indicator ? calcThumbRgn : calcCntlRgn, reinterpret_cast<std::intptr_t>(rgn));
    else
        lg_control_call_cdef(c, calcCRgns, reinterpret_cast<std::intptr_t>(rgn) | (indicator ? kLgTopBit : 0));
}

void unlink_control(ControlHandle c)
{
    const GrafPtr w = (**c).contrlOwner;
    if (!w)
        return;
    for (ControlHandle *p = &peek(w)->controlList; *p; p = &(***p).nextControl)
        if (*p == c) {
            *p = (**c).nextControl;
            break;
        }
}

/* Fills a new record the way NewControl and GetNewControl share. */
ControlHandle make_record(WindowPtr w, const Rect &bounds, ConstStr255Param title, bool visible, SInt16 value,
                          SInt16 min, SInt16 max, SRefCon refCon)
{
    ControlHandle c = reinterpret_cast<ControlHandle>(NewHandleClear(sizeof(ControlRecord)));
    if (!c)
        return nullptr;
    ControlPtr p = *c;
    p->contrlOwner = w;
    p->contrlRect = bounds;
    // The extra byte is the length byte. Without a title the cleared record already holds an empty
    // one.
    if (title)
        std::memcpy(p->contrlTitle, title, title[0] + 1u);
    p->contrlVis = visible ? 255 : 0;
    p->contrlHilite = 0;
    p->contrlValue = value;
    p->contrlMin = min;
    p->contrlMax = max;
    p->contrlAction = nullptr;
    p->contrlRfCon = refCon;
    return c;
}

/* Attaches the CDEF of procID: its auxiliary record, the owner's list and
 * initCntl. Without the code resource the control stays unattached. */
void attach(ControlHandle c, SInt16 procID)
{
    // procID holds the resource id in its upper bits and the variant in the low four: 17 is CDEF
    // 1, variant 1.
    Handle def = lg_resource_get_code_resource(kCDEF, static_cast<SInt16>(procID / 16));
    if (!def)
        return;
    // Fetched first so that the default record exists before this one is pushed in front of it,
    // and stays last.
    AuxCtlHandle d = default_record();
    AuxCtlHandle a = reinterpret_cast<AuxCtlHandle>(NewHandleClear(sizeof(AuxCtlRec)));
    if (!a)
        return;
    (**a).acOwner = c;
    (**a).acCTable = d ? (**d).acCTable : nullptr;
    (**a).acReserved = static_cast<UInt32>(procID & 15) << 24;
    (**a).acNext = AuxCtlHead;
    AuxCtlHead = a;
    (**c).contrlDefProc = def;
    WindowPeek w = peek((**c).contrlOwner);
    (**c).nextControl = w->controlList;
    // New controls go to the front, so the list search in lg_control_findcontrol meets the newest
    // first.
    w->controlList = c;
    // Last, because lg_control_call_cdef looks up the variant in the auxiliary record and the code
    // in contrlDefProc.
    lg_control_call_cdef(c, initCntl, 0);
}

/* Erases the rectangle in the owner's port. */
void erase_in_owner(ControlHandle c)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort((**c).contrlOwner);
    Rect r = (**c).contrlRect;
    EraseRect(&r);
    SetPort(saved);
}

void clamp_value(ControlHandle c)
{
    ControlPtr p = *c;
    // The maximum is applied second and wins if the limits are crossed: with minimum 10 and
    // maximum 0, a value of 5 becomes 10 and then 0.
    if (p->contrlValue < p->contrlMin)
        p->contrlValue = p->contrlMin;
    if (p->contrlValue > p->contrlMax)
        p->contrlValue = p->contrlMax;
}

} // namespace

/* ---- Calling the definition procedure ------------------------------------ */

std::intptr_t lg_control_call_cdef(ControlHandle c, SInt16 message, std::intptr_t param)
{
    // The definition draws in the owner's port and may change its text settings. The current port
    // and those settings are noted here and put back after the call; without an owner the port
    // stays as it is.
    const GrafPtr owner = (**c).contrlOwner;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    const SInt16 font = owner ? owner->txFont : 0;
    const UInt8 face = owner ? owner->txFace : 0;
    const SInt16 size = owner ? owner->txSize : 0;
    if (owner)
        SetPort(owner);
    Handle def = (**c).contrlDefProc;
    if (!def)
        lg_error("ControlHandle 0x%8x has no gui or defproc",
                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(c)));
    // The code may have been purged, so it is reloaded, then locked so that it cannot move while
    // it runs; the old state comes back afterwards.
    const SInt8 state = HGetState(def);
    LoadResource(def);
    HLock(def);
    std::intptr_t result = 0;
    const ControlDefProcPtr proc = reinterpret_cast<ControlDefProcPtr>(lg_darudivo_code_address(def));
    if (proc)
        result = proc(lg_control_variant(c), c, message, param);
    HSetState(def, state);
    if (owner) {
        // TextFont and its like act on the current port, so this comes before the saved port is
        // set again.
        if (owner->txFont != font)
            TextFont(font);
        if (owner->txFace != face)
            TextFace(face);
        if (owner->txSize != size)
            TextSize(size);
    }
    SetPort(saved);
    return result;
}

SInt16 lg_control_variant(ControlHandle c)
{
    AuxCtlHandle a = c ? lg_control_get(c) : nullptr;
    return a ? static_cast<SInt16>((**a).acReserved >> 24) : 0;
}

// v goes in the high word and h in the low one: v 10 and h -2 make 0x000AFFFE, which
// lg_control_unpack_point turns back into 10 and -2.
std::intptr_t lg_control_pack_point(Point pt)
{
    /* h keeps its own 16 bits: a negative h must not spill into v. */
    return static_cast<std::intptr_t>(static_cast<SInt32>(pt.v) * 65536) | static_cast<UInt16>(pt.h);
}

Point lg_control_unpack_point(std::intptr_t param)
{
    Point pt;
    pt.v = static_cast<SInt16>(static_cast<UInt32>(param) >> 16);
    pt.h = static_cast<SInt16>(param & 0xFFFF);
    return pt;
}

void lg_control_action_step(ControlHandle c, SInt16 part)
{
    // Parts above 127 are indicators, redrawn at each step so that they follow the drag.
    if (part > 127)
        lg_control_call_cdef(c, drawCntl, part);
    if (tracking.action == kOwnTracking) {
        const WindowRef active = CurActivate;
        lg_control_call_cdef(c, autoTrack, part);
        CurActivate = active;
    } else if (tracking.action) {
        const ProcPtr p = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(tracking.action));
        if (!p)
            return;
        // An ordinary part's action takes the control and the part, which can be 0 once the mouse
        // has left the control; an indicator's action takes no arguments, so the two need
        // different casts.
        if (part < 128)
            reinterpret_cast<ControlActionUPP>(p)(c, part);
        else
            reinterpret_cast<void (*)()>(p)();
    }
}

/* ---- Auxiliary records ---------------------------------------------------- */

AuxCtlHandle lg_control_get(ControlHandle c)
{
    // Null asks for the default record. A control without a record of its own gets null here,
    // unlike in lg_control_getauxiliarycontrolrecord, which hands out the default and returns
    // false.
    if (!c)
        return default_record();
    for (AuxCtlHandle a = AuxCtlHead; a; a = (**a).acNext)
        if ((**a).acOwner == c)
            return a;
    return nullptr;
}

Boolean lg_control_getauxiliarycontrolrecord(ControlHandle c, AuxCtlHandle *aux)
{
    AuxCtlHandle a = c ? lg_control_get(c) : nullptr;
    if (aux)
        *aux = a ? a : default_record();
    return a != nullptr;
}

SInt16 lg_control_getcontrolvariant(ControlHandle c)
{
    if (!c || !lg_control_get(c)) {
        lg_warning("GetControlVariant: no auxiliary record");
        return 0;
    }
    return lg_control_variant(c);
}

void lg_control_setcontrolcolor(ControlHandle c, CCTabHandle)
{
    if (!c || !lg_control_get(c)) {
        lg_warning("SetControlColor: no auxiliary record");
        return;
    }
    lg_control_draw1control(c);
}

OSErr lg_darudivo_control_default_ring(ControlHandle c, Boolean on)
{
    AuxCtlHandle a = c ? lg_control_get(c) : nullptr;
    if (!a)
        return paramErr;
    // Brought to 0 or 1 so that the comparison holds for any true value; a redraw follows just on
    // a change.
    const UInt8 flag = on ? 1 : 0;
    if ((**a).defaultRing != flag) {
        (**a).defaultRing = flag;
        lg_control_draw1control(c);
    }
    return noErr;
}

// Cuts the tie when a widget goes away before its control, so lg_control_disposecontrol does not
// free it a second time. The owner test comes first because the default record has no widget
// field.
void lg_control_gui_control_destroyed(gui_control *widget)
{
    if (!widget)
        return;
    for (AuxCtlHandle a = AuxCtlHead; a; a = (**a).acNext)
        if ((**a).acOwner && (**a).widget == widget) {
            (**a).widget = nullptr;
            (**a).widgetWindow = nullptr;
            SetRect(&(**a).widgetRect, 0, 0, 0, 0);
        }
}

/* ---- Tracking state -------------------------------------------------------- */

Boolean lg_control_in_track()
{
    return tracking.control != nullptr;
}

void lg_control_get_tracking_states(ControlHandle *control, ControlActionUPP *action, SInt16 *part, UInt8 *same)
{
    if (control)
        *control = tracking.control;
    if (action)
        *action = tracking.action;
    if (part)
        *part = tracking.part;
    if (same)
        *same = tracking.same;
}

void lg_control_set_tracking_states(ControlHandle control, ControlActionUPP action, SInt16 part, UInt8 same)
{
    tracking.control = control;
    tracking.action = action;
    tracking.part = part;
    tracking.same = same;
}

// Clearing this during a press on an ordinary part makes lg_control_trackcontrol return 0 even if
// the mouse is released on that part.
void lg_control_set_track_partcode_same(UInt8 flag)
{
    tracking.same = flag;
}

/* ---- Creation and removal -------------------------------------------------- */

ControlHandle lg_control_newcontrol(WindowPtr w, const Rect *bounds, ConstStr255Param title, Boolean visible,
                                    SInt16 value, SInt16 min, SInt16 max, SInt16 procID, SRefCon refCon)
{
    if (!w || !bounds)
        return nullptr;
    ControlHandle c = make_record(w, *bounds, title, visible != 0, value, min, max, refCon);
    if (!c)
        return nullptr;
    attach(c, procID);
    if ((**c).contrlVis)
        lg_control_draw1control(c);
    return c;
}

ControlHandle lg_control_getnewcontrol(SInt16 id, WindowPtr w)
{
    if (!w)
        return nullptr;
    /* The resource is in the Mac layout: its converter reads it field by
     * field into the native template. */
    ControlTemplate t;
    std::memset(&t, 0, sizeof t);
    if (!lg_resource_struct("CNTL", id, &t))
        return nullptr;
    ControlHandle c = make_record(w, t.controlRect, t.controlTitle, t.controlVisible != 0, t.controlValue,
                                  t.controlMinimum, t.controlMaximum, t.controlReference);
    if (!c)
        return nullptr;
    attach(c, t.controlDefProcID);
    // The colour table is optional, so a failed lookup must not remain in ResErr for the program
    // to find.
    if (Handle table = GetResource(kCctb, id)) {
        lg_control_setcontrolcolor(c, reinterpret_cast<CCTabHandle>(table));
        ResErr = noErr;
    } else {
        ResErr = noErr;
    }
    if ((**c).contrlVis && peek(w)->visible)
        lg_control_draw1control(c);
    return c;
}

void lg_control_disposecontrol(ControlHandle c)
{
    if (!c)
        return;
    // Sent first, while the auxiliary record, the owner and the definition can still be found.
    lg_control_call_cdef(c, dispCntl, 0);
    AuxCtlHandle a = lg_control_get(c);
    if (!a) {
        lg_warning("DisposeControl: no auxiliary record");
    } else {
        for (AuxCtlHandle *p = &AuxCtlHead; *p; p = &(***p).acNext)
            if (*p == a) {
                *p = (**a).acNext;
                break;
            }
        if ((**a).widget)
            gui_control_free((**a).widget);
        DisposeHandle(reinterpret_cast<Handle>(a));
    }
    unlink_control(c);
    // Without this, the action step would go on using a disposed handle.
    if (tracking.control == c)
        tracking = TrackingState{};
    (**c).nextControl = nullptr;
    (**c).contrlOwner = nullptr;
    DisposeHandle(reinterpret_cast<Handle>(c));
}

void lg_control_killcontrols(WindowPtr w)
{
    if (!w)
        return;
    // Disposal takes the control out of the list, so the head moves on each time and no link of a
    // disposed record is read.
    while (ControlHandle c = peek(w)->controlList)
        lg_control_disposecontrol(c);
    peek(w)->controlList = nullptr;
}

/* ---- Drawing and visibility ------------------------------------------------ */

void lg_control_draw1control(ControlHandle c)
{
    if (c && (**c).contrlVis && owner_visible(c))
        lg_control_call_cdef(c, drawCntl, 0);
}

void lg_control_drawcontrols(WindowPtr w)
{
    if (!w || !lg_window_gui_window(w))
        return;
    for (ControlHandle c = peek(w)->controlList; c; c = (**c).nextControl)
        lg_control_draw1control(c);
}

void lg_control_updatecontrols(WindowPtr w, RgnHandle rgn)
{
    if (!w || !rgn)
        return;
    for (ControlHandle c = peek(w)->controlList; c; c = (**c).nextControl) {
        Rect r = (**c).contrlRect;
        if (RectInRgn(&r, rgn))
            lg_control_draw1control(c);
    }
}

void lg_control_hidecontrol(ControlHandle c)
{
    if (!c)
        return;
    // The widget is unmanaged even if the record is hidden already, so the two cannot drift apart.
    if (AuxCtlHandle a = lg_control_get(c); a && (**a).widget)
        gui_control_set((**a).widget, kGcManaged, 0);
    if (!(**c).contrlVis)
        return;
    (**c).contrlVis = 0;
    if (!owner_visible(c))
        return;
    erase_in_owner(c);
    RgnHandle rgn = NewRgn();
    control_region(c, rgn, false);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort((**c).contrlOwner);
    // Besides being erased, the region goes into the window's update area, so that what lay
    // beneath the control is redrawn.
    InvalRgn(rgn);
    SetPort(saved);
    DisposeRgn(rgn);
}

void lg_control_showcontrol(ControlHandle c)
{
    if (!c || (**c).contrlVis)
        return;
    (**c).contrlVis = 255;
    lg_control_draw1control(c);
}

namespace {

void place(ControlHandle c, const Rect &to)
{
    const Rect from = (**c).contrlRect;
    if (from.top == to.top && from.left == to.left && from.bottom == to.bottom && from.right == to.right)
        return;
    // Hiding erases and invalidates the old place and clears contrlVis; the saved value is put
    // back with the new rectangle, so a hidden control moves without being drawn.
    const UInt8 vis = (**c).contrlVis;
    lg_control_hidecontrol(c);
    (**c).contrlRect = to;
    (**c).contrlVis = vis;
    lg_control_draw1control(c);
}

} // namespace

void lg_control_movecontrol(ControlHandle c, SInt16 h, SInt16 v)
{
    if (!c)
        return;
    Rect r = (**c).contrlRect;
    OffsetRect(&r, static_cast<SInt16>(h - r.left), static_cast<SInt16>(v - r.top));
    place(c, r);
}

void lg_control_sizecontrol(ControlHandle c, SInt16 width, SInt16 height)
{
    if (!c)
        return;
    Rect r = (**c).contrlRect;
    r.right = static_cast<SInt16>(r.left + width);
    r.bottom = static_cast<SInt16>(r.top + height);
    place(c, r);
}

void lg_control_dragcontrol(ControlHandle c, Point start, const Rect *limit, const Rect *slop, SInt16 axis)
{
    if (!c)
        return;
    if (lg_control_call_cdef(c, dragCntl, 0))
        return;
    RgnHandle rgn = NewRgn();
    control_region(c, rgn, false);
    const SInt32 offset = DragGrayRgn(rgn, start, limit, slop, axis, nullptr);
    DisposeRgn(rgn);
    if (offset == 0 || offset == kNoDrag)
        return;
    // The casts to 16 bits keep the signs: 0x0005FFFD is 3 to the left and 5 down.
    const SInt16 dh = static_cast<SInt16>(offset & 0xFFFF), dv = static_cast<SInt16>(offset >> 16);
    const Rect r = (**c).contrlRect;
    lg_control_movecontrol(c, static_cast<SInt16>(r.left + dh), static_cast<SInt16>(r.top + dv));
}

/* ---- Fields ----------------------------------------------------------------- */

SRefCon lg_control_getcontrolreference(ControlHandle c)
{
    return c ? (**c).contrlRfCon : 0;
}

void lg_control_setcontrolreference(ControlHandle c, SRefCon data)
{
    if (c)
        (**c).contrlRfCon = data;
}

ControlActionUPP lg_control_getcontrolaction(ControlHandle c)
{
    return c ? (**c).contrlAction : nullptr;
}

void lg_control_setcontrolaction(ControlHandle c, ControlActionUPP action)
{
    if (c)
        (**c).contrlAction = action;
}

void lg_control_getcontroltitle(ControlHandle c, StringPtr title)
{
    if (!title)
        return;
    title[0] = 0;
    if (c)
        std::memcpy(title, (**c).contrlTitle, (**c).contrlTitle[0] + 1u);
}

void lg_control_setcontroltitle(ControlHandle c, ConstStr255Param title)
{
    if (!c)
        return;
    if (title)
        std::memcpy((**c).contrlTitle, title, title[0] + 1u);
    else
        (**c).contrlTitle[0] = 0;
    AuxCtlHandle a = lg_control_get(c);
    // Without a widget, a shorter new title would leave the end of the old one visible, so the
    // place is wiped first.
    if ((**c).contrlVis && !(a && (**a).widget) && owner_visible(c))
        erase_in_owner(c);
    lg_control_draw1control(c);
}

SInt16 lg_control_getcontrolvalue(ControlHandle c)
{
    return c ? (**c).contrlValue : 0;
}

SInt16 lg_control_getcontrolminimum(ControlHandle c)
{
    return c ? (**c).contrlMin : 0;
}

SInt16 lg_control_getcontrolmaximum(ControlHandle c)
{
    return c ? (**c).contrlMax : 0;
}

void lg_control_setcontrolvalue(ControlHandle c, SInt16 value)
{
    if (!c)
        return;
    (**c).contrlValue = value;
    clamp_value(c);
    // Goes straight to the definition, past the visibility test of lg_control_draw1control, so a
    // hidden control is told of the change as well. 129 is the part code of the indicator.
    lg_control_call_cdef(c, drawCntl, 129);
}

void lg_control_setcontrolminimum(ControlHandle c, SInt16 value)
{
    if (!c)
        return;
    (**c).contrlMin = value;
    if ((**c).contrlValue < value)
        (**c).contrlValue = value;
    lg_control_call_cdef(c, drawCntl, 129);
}

void lg_control_setcontrolmaximum(ControlHandle c, SInt16 value)
{
    if (!c)
        return;
    (**c).contrlMax = value;
    if ((**c).contrlValue > value)
        (**c).contrlValue = value;
    lg_control_call_cdef(c, drawCntl, 129);
}

void lg_control_hilitecontrol(ControlHandle c, SInt16 state)
{
    if (!c)
        return;
    const UInt8 hilite = static_cast<UInt8>(state);
    // During tracking the message is sent even for an unchanged state, and it carries the part
    // being tracked instead of 255.
    if (!tracking.control && (**c).contrlHilite == hilite)
        return;
    (**c).contrlHilite = hilite;
    lg_control_call_cdef(c, drawCntl, tracking.control ? tracking.part : 255);
}

/* ---- Finding and tracking ----------------------------------------------------- */

SInt16 lg_control_testcontrol(ControlHandle c, Point pt)
{
    if (!c)
        return 0;
    return static_cast<SInt16>(lg_control_call_cdef(c, testCntl, lg_control_pack_point(pt)));
}

SInt16 lg_control_findcontrol(Point pt, WindowPtr w, ControlHandle *which)
{
    ControlHandle found = nullptr;
    if (w) {
        WindowPtr tagged = nullptr;
        Point where{};
        std::uintptr_t extra = 0;
        lg_event_current_window(&tagged, nullptr, &where, &extra);
        // The current event may name the widget that was hit. That is used just when the event
        // belongs to w and its point, made local to w, equals pt; otherwise the list is searched.
        if (tagged == w && extra) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPort(w);
            GlobalToLocal(&where);
            SetPort(saved);
            if (where.h == pt.h && where.v == pt.v) {
                // The value is compared as a handle with the records in the list before anything
                // is read through it.
                AuxCtlHandle a = reinterpret_cast<AuxCtlHandle>(
                    gui_control_get(reinterpret_cast<gui_control *>(extra), kGcMacControl));
                /* Only a record of ours that belongs to a control of w. */
                for (AuxCtlHandle b = AuxCtlHead; a && b; b = (**b).acNext)
                    if (b == a && (**a).acOwner && (**(**a).acOwner).contrlOwner == w) {
                        found = (**a).acOwner;
                        break;
                    }
            }
        }
        for (ControlHandle c = peek(w)->controlList; !found && c; c = (**c).nextControl) {
            Rect r = (**c).contrlRect;
            // Hidden controls and those with highlight 255, the inactive state, are passed over.
            if ((**c).contrlVis && (**c).contrlHilite < 255 && PtInRect(pt, &r))
                found = c;
        }
    }
    if (which)
        *which = found;
    // A control can be reported through which although the result is 0, when the point is in its
    // rectangle but on no part.
    return found ? lg_control_testcontrol(found, pt) : 0;
}

SInt16 lg_control_trackcontrol(ControlHandle c, Point start, ControlActionUPP action)
{
    if (!c || !(**c).contrlVis)
        return 0;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort((**c).contrlOwner);
    tracking.control = c;
    tracking.action = action == kOwnTracking ? (**c).contrlAction : action;
    tracking.part = lg_control_testcontrol(c, start);
    tracking.same = 1;
    const SInt16 part = tracking.part;
    SInt16 result = 0;
    EventRecord ev{};
    // The press may be over already: with the button up and no release waiting in the queue there
    // is nothing to follow, and the part hit counts at once.
    if (!Button() && !EventAvail(mUpMask, &ev)) {
        result = part;
    } else if (part <= 127) {
        lg_control_hilitecontrol(c, part);
        do {
            Point m{};
            GetMouse(&m);
            const SInt16 now = lg_control_testcontrol(c, m);
            if (now != tracking.part) {
                tracking.part = now;
                lg_control_hilitecontrol(c, now);
            }
            lg_control_action_step(c, tracking.part);
            UInt32 final_ticks = 0;
            // Four ticks between steps set the pace at which the action repeats.
            Delay(4, &final_ticks);
            SystemTask();
        } while (WaitMouseUp());
        lg_control_hilitecontrol(c, 0);
        // The press counts if the mouse was released on the part it started on; leaving it and
        // coming back is allowed.
        result = (tracking.part == part && tracking.same) ? part : 0;
    } else {
        IndicatorDragConstraint con{};
        // The definition reads the starting point from limitRect and replaces it with the limits,
        // slop and axis of the drag.
        con.limitRect.top = start.v;
        con.limitRect.left = start.h;
        lg_control_call_cdef(c, thumbCntl, reinterpret_cast<std::intptr_t>(&con));
        const SInt16 before = (**c).contrlValue;
        if (const std::intptr_t dragged = lg_control_call_cdef(c, dragCntl, 1)) {
            result = (**c).contrlValue != before ? static_cast<SInt16>(dragged) : 0;
        } else if (AuxCtlHandle a = lg_control_get(c); a && (**a).widget) {
            // The widget moves its own indicator, so the loop just runs the action until the
            // release.
            while (WaitMouseUp()) {
                lg_control_action_step(c, part);
                SystemTask();
            }
            const SInt16 now = static_cast<SInt16>(gui_control_get((**a).widget, kGcValue));
            if (now != (**c).contrlValue) {
                /* The offset along the bar in values; CDEF 1 reads the
                 * widget instead. */
                const SInt32 delta = now - (**c).contrlValue;
                const bool horizontal = gui_control_get((**a).widget, kGcKind) == 3;
                // posCntl takes the distance like a DragGrayRgn result, h low and v high: from 10
                // to 7 gives 0x0000FFFD when horizontal and 0xFFFD0000 when vertical.
                const SInt32 offset = horizontal ? (delta & 0xFFFF) : static_cast<SInt32>(static_cast<UInt32>(delta) << 16);
                lg_control_call_cdef(c, posCntl, offset);
                result = part;
            }
            lg_control_call_cdef(c, drawCntl, part);
        } else {
            RgnHandle rgn = NewRgn();
            control_region(c, rgn, true);
            const SInt32 offset = DragGrayRgn(rgn, start, &con.limitRect, &con.slopRect, con.axis,
                                              reinterpret_cast<DragGrayRgnUPP>(&drag_action_step));
            DisposeRgn(rgn);
            // Neither a drag that ended where it began nor one released out of bounds moves the
            // indicator.
            if (offset != 0 && offset != kNoDrag) {
                lg_control_call_cdef(c, posCntl, offset);
                result = part;
            }
        }
    }
    SetPort(saved);
    // Cleared last, which makes lg_control_in_track false; action and same keep their values until
    // they are next set.
    tracking.control = nullptr;
    tracking.part = 0;
    return result;
}
