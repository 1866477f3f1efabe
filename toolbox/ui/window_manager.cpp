/* The Window Manager: the window list, creation and disposal, activation,
 * geometry, updates, FindWindow and the standard WDEF. The GUI window that
 * shows each Mac window does the real stacking, moving and framing; this
 * side keeps the records, regions and order that applications see. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pictures.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"
#include "toolbox/ui/control.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Menus.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstring>
#include <unordered_map>

// Keeps two linked structures in step: the WindowList of records, and the AuxWinHead list whose
// entries tie a record to its GUI window. Creation links both, opens the port and then goes
// through the ordinary move, size, restack and show calls; closing takes it all apart again.
// Changes of geometry or visibility pass through call_wdef, which draws or calculates regions, and
// recompute_vis, which refreshes visible regions. FindWindow and the update calls read the state
// left by these. InitWindows has to run first, since it makes the ports, the default auxiliary
// record and the native WDEF.
CGrafPtr WMgrCPort = nullptr;
UniversalProcPtr CurDragAction = nullptr;

namespace lg_wm {

Handle native_wdef = nullptr;

namespace {

WindowPeek tail = nullptr;     /* the last window of WindowList */
/* The options of the window being made, for its wNew (nil otherwise). */
LgNextWindowOptions *creating_options = nullptr;
// Made by the first InvalRect and kept for the later ones.
RgnHandle inval_scratch = nullptr;
// Made from the device rectangle at the first recompute_vis and then kept.
RgnHandle main_device_rgn = nullptr;
bool update_open = false;      /* a BeginUpdate waits for its EndUpdate */

// A nil or purged region counts as an empty rectangle, which meets nothing in rects_meet.
Rect bbox(RgnHandle rgn)
{
    return rgn && *rgn ? (**rgn).rgnBBox : Rect{0, 0, 0, 0};
}

bool rects_meet(const Rect &a, const Rect &b)
{
    Rect r;
    return lg_qd_sectrect(&a, &b, &r);
}

// What to add to a local point to make it global. The port's bounds hold the screen in local
// coordinates, so the offset is their corner negated: a window whose content starts at h 50, v 80
// has bounds starting at -50, -80 and gives h 50, v 80. Going from global to local takes the same
// offset with both signs turned.
Point port_offset(WindowPtr w)
{
    const Rect b = lg_qd_port_bounds(w);
    return Point{static_cast<SInt16>(-b.top), static_cast<SInt16>(-b.left)};
}

/* Calls a DragHook procedure when one is set. */
void call_drag_hook()
{
    if (DragHook) {
        if (ProcPtr p = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(DragHook)))
            reinterpret_cast<void (*)()>(p)();
    }
}

// The front window that w competes with for activation. A floating window is measured against the
// whole list, any other against the non-floating windows, so a palette in front does not hide a
// change among the documents.
WindowPtr old_front_for(WindowPtr w)
{
    gui_window *gw = gui(w);
    if (gw && gui_window_get(gw, kGwFloating) == 1)
        return FrontWindow();
    return lg_darudivo_front_non_floating_window();
}

// Compares addresses and does not read through w, so it can be asked about a pointer that may not
// be a window of ours.
bool window_in_list(WindowPtr w)
{
    for (WindowPeek p = peek(WindowList); p; p = p->nextWindow)
        if (ptr(p) == w)
            return true;
    return false;
}

// Takes w out of the list and moves tail back when w was the last; a record not in the list is
// left alone. The link in w is cleared, so a caller that needs the next window has to read it
// before this call.
void unlink(WindowPeek w)
{
    WindowPeek prev = nullptr;
    for (WindowPeek p = peek(WindowList); p; prev = p, p = p->nextWindow) {
        if (p != w)
            continue;
        if (prev)
            prev->nextWindow = p->nextWindow;
        else
            WindowList = ptr(p->nextWindow);
        if (tail == p)
            tail = prev;
        p->nextWindow = nullptr;
        return;
    }
}

/* The window that lies directly before w in the list, nil when w is first. */
WindowPeek before(WindowPeek w)
{
    WindowPeek prev = nullptr;
    // For a record that is not in the list the walk reaches the end and gives the last window, not
    // nil.
    for (WindowPeek p = peek(WindowList); p && p != w; p = p->nextWindow)
        prev = p;
    return prev;
}

bool iconified(WindowPtr w)
{
    gui_window *gw = gui(w);
    return gw && gui_window_get(gw, kGwIconify) != 0;
}

} // namespace

namespace {

/* Each window's auxiliary record, the first of AuxWinHead's list that it
 * owns, kept as the list changes here: the records are looked up on every
 * call, and a walk of the list costs each call the number of windows open.
 * A list whose head changed elsewhere is indexed again. */
struct AuxIndex {
    std::unordered_map<WindowPtr, AuxWinHandle> first;
    AuxWinHandle head = nullptr; /* AuxWinHead when it last agreed */
    bool made = false;
};
AuxIndex aux_index;

// The list is walked from the head and emplace does not replace an entry, so of several records
// with one owner the one nearest the head stays, as a plain search would find it. The default
// record has no owner and is left out.
void index_aux_list()
{
    aux_index.first.clear();
    for (AuxWinHandle a = AuxWinHead; a && *a; a = (**a).awNext)
        if ((**a).awOwner)
            aux_index.first.emplace((**a).awOwner, a);
    aux_index.head = AuxWinHead;
    aux_index.made = true;
}

// The head alone is compared. Code that changes the list further down, where the head stays the
// same, has to correct the index itself or clear made, or aux would go on giving the old record.
bool aux_index_agrees()
{
    return aux_index.made && aux_index.head == AuxWinHead;
}

/* The record a has been pushed at the head of the list. */
void aux_index_pushed(AuxWinHandle a, AuxWinHandle old_head)
{
    // An index that did not match the list before the push is left stale: its head differs from
    // the new one, so the next aux call builds it again.
    if (!aux_index.made || aux_index.head != old_head)
        return;
    // Assignment, not emplace: the new record stands before any older one of the same owner and
    // must replace it.
    aux_index.first[(**a).awOwner] = a;
    aux_index.head = a;
}

/* The record a of window w has left the list. */
void aux_index_removed(WindowPtr w, AuxWinHandle a, bool agreed)
{
    // Whether the index agreed has to be found out before the record is unlinked. Afterwards the
    // head may have changed through the removal itself, and a good index could not be told from a
    // stale one.
    if (!agreed)
        return;
    const auto at = aux_index.first.find(w);
    if (at != aux_index.first.end() && at->second == a) {
        aux_index.first.erase(at);
        // Another record of the same window may stand further down the list; it now becomes the
        // first and takes the place in the index.
        for (AuxWinHandle p = AuxWinHead; p && *p; p = (**p).awNext)
            if ((**p).awOwner == w) {
                aux_index.first.emplace(w, p);
                break;
            }
    }
    // The removed record may have been the head, so the new head is noted; without this the next
    // lookup would index the whole list again.
    aux_index.head = AuxWinHead;
}

} // namespace

AuxWinHandle aux(WindowPtr w)
{
    if (!w)
        return nullptr;
    // This test is what lets the rest of the code change AuxWinHead freely: a new head is noticed
    // here, at the next lookup.
    if (!aux_index_agrees())
        index_aux_list();
    const auto at = aux_index.first.find(w);
    return at == aux_index.first.end() ? nullptr : at->second;
}

gui_window *gui(WindowPtr w)
{
    AuxWinHandle a = aux(w);
    return a ? (**a).awGuiWindow : nullptr;
}

WindowPtr window_of_known(const void *gui_thing)
{
    /* Only a GUI window of one of our records is read: the GUI may name
     * other records (its menu shell) where a window could be. */
    if (!gui_thing)
        return nullptr;
    for (AuxWinHandle a = AuxWinHead; a && *a; a = (**a).awNext)
        if ((**a).awOwner && (**a).awGuiWindow == gui_thing)
            return (**a).awOwner;
    return nullptr;
}

WindowPtr window_of(gui_window *gw)
{
    if (!gw)
        return nullptr;
    // The way back from GUI window to Mac window is the kGwAux attribute, which make_window fills
    // in after wNew. The magic number must match before the owner is taken from the record.
    AuxWinHandle a = reinterpret_cast<AuxWinHandle>(gui_window_get(gw, kGwAux));
    if (!a || !*a || (**a).awMagic != kLgAuxWinMagic)
        return nullptr;
    return (**a).awOwner;
}

bool is_colour(WindowPtr w)
{
    // In a colour port the word at this place is portVersion, whose two top bits are set. A plain
    // port has its rowBytes there, with those bits clear.
    return (static_cast<UInt16>(w->portBits.rowBytes) & 0xC000) == 0xC000;
}

Rect global_port_rect(WindowPtr w)
{
    // A portRect of {0, 0, 200, 300} with an offset of v 80, h 50 gives {80, 50, 280, 350}, in the
    // order top, left, bottom, right.
    Rect r = w->portRect;
    const Point o = port_offset(w);
    lg_qd_offsetrect(&r, o.h, o.v);
    return r;
}

Rect device_rect()
{
    return Rect{lg_window_device.y, lg_window_device.x, static_cast<SInt16>(lg_window_device.y + lg_window_device.height),
                static_cast<SInt16>(lg_window_device.x + lg_window_device.width)};
}

// Runs the window's definition procedure with the Window Manager port current, and puts the
// caller's port back afterwards. A window without a procedure, or one whose code address cannot be
// found, answers 0, which for wHit reads as no hit.
SInt32 call_wdef(WindowPtr w, SInt16 message, SInt32 param, RgnHandle clip)
{
    WindowPeek wp = peek(w);
    if (!wp->windowDefProc)
        return 0;
    const SInt16 variant = lg_window_getwvariant(w);
    GrafPtr saved = nullptr;
    lg_qd_getport(&saved);
    lg_qd_setport(WMgrPort);
    // Drawing is held to the part of the structure that can be seen: first the structure region,
    // then the caller's clip if there is one, and then clipabove takes away the windows in front.
    // The order matters, since clipabove cuts down the clip it finds.
    if (message == wDraw && WMgrPort) {
        if (wp->strucRgn)
            lg_qd_copyrgn(wp->strucRgn, WMgrPort->clipRgn);
        if (clip)
            lg_qd_sectrgn(WMgrPort->clipRgn, clip, WMgrPort->clipRgn);
        lg_window_clipabove(wp);
        // The colour port gets the same clip, and PaintOne relies on it when it erases through
        // WMgrCPort straight after this call.
        if (WMgrCPort)
            lg_qd_copyrgn(WMgrPort->clipRgn, WMgrCPort->clipRgn);
    }
    SInt32 result = 0;
    Handle def = wp->windowDefProc;
    if (ProcPtr p = lg_darudivo_code_address(def)) {
        // The code handle is locked while its code runs, as a block that moved would take the
        // running procedure with it. The former state is put back instead of a plain unlock, so a
        // handle that was locked before stays locked.
        const SignedByte state = lg_memory_hgetstate(def);
        lg_memory_hlock(def);
        if (ProcPtr q = lg_base_check_mac_proc_ptr(p))
            result = reinterpret_cast<SInt32 (*)(SInt16, WindowPtr, SInt16, SInt32)>(q)(variant, w, message, param);
        lg_memory_hsetstate(def, state);
    }
    lg_qd_setport(saved);
    return result;
}

// Moves the highlight from one window to another and notes both in CurActivate and CurDeactive.
// The old window is unhighlighted before the new one is highlighted. Either may be nil, as when
// the first window appears or the last one goes.
void change_active(WindowPtr old_front, WindowPtr new_front)
{
    if (new_front == old_front) {
        // With the same window on both sides there is work left only if it is not highlighted yet,
        // for example when it has just become visible at the front.
        if (!new_front || peek(new_front)->hilited)
            return;
        CurActivate = new_front;
        lg_window_hilitewindow(new_front, true);
        return;
    }
    CurActivate = new_front;
    CurDeactive = old_front;
    if (old_front)
        lg_window_hilitewindow(old_front, false);
    if (new_front) {
        lg_window_hilitewindow(new_front, true);
        /* A window's activation brings its palette's colours in. */
        lg_palette_activatepalette(new_front);
    }
}

void recompute_vis(WindowPtr w)
{
    if (!main_device_rgn) {
        main_device_rgn = lg_qd_newrgn();
        if (!main_device_rgn)
            return;
        const Rect d = device_rect();
        lg_qd_rectrgn(main_device_rgn, &d);
    }
    RgnHandle rgn = lg_qd_newrgn();
    if (!rgn)
        return;
    // With a stacking list from the GUI every window in it is calculated afresh, since one change
    // can uncover parts of others. Otherwise w alone is done, from its content region and the
    // device, with no other window taken away.
    if (gui_app_get(kGaVisRgnList)) {
        auto **list = reinterpret_cast<gui_window **>(gui_app_get(kGaStacking));
        if (list) {
            /* The Mac windows of the stacking list, front first. */
            WindowPtr seen[256];
            int count = 0;
            // The list ends with a nil entry. The walk also ends once 256 visible windows are held
            // in seen, and the windows behind those keep the visible region they had.
            for (gui_window **g = list; *g && count < 256; ++g) {
                WindowPtr mw = window_of(*g);
                if (!mw || iconified(mw))
                    continue;
                WindowPeek p = peek(mw);
                // The content region and the structure regions in seen are all global, so they are
                // subtracted as they stand. The result becomes local just before it is stored in
                // visRgn, which is in the port's own coordinates.
                lg_qd_copyrgn(p->contRgn, rgn);
                for (int i = 0; i < count; ++i)
                    lg_qd_diffrgn(rgn, peek(seen[i])->strucRgn, rgn);
                lg_qd_sectrgn(rgn, main_device_rgn, rgn);
                const Point o = port_offset(mw);
                lg_qd_offsetrgn(rgn, static_cast<SInt16>(-o.h), static_cast<SInt16>(-o.v));
                lg_qd_copyrgn(rgn, mw->visRgn);
                // A hidden window takes nothing away from the windows behind it, so it is not
                // added.
                if (p->visible)
                    seen[count++] = mw;
            }
        }
    } else if (w && aux(w)) {
        lg_qd_sectrgn(peek(w)->contRgn, main_device_rgn, rgn);
        const Point o = port_offset(w);
        lg_qd_offsetrgn(rgn, static_cast<SInt16>(-o.h), static_cast<SInt16>(-o.v));
        lg_qd_copyrgn(rgn, w->visRgn);
    }
    lg_qd_disposergn(rgn);
}

} // namespace lg_wm

using namespace lg_wm;

/* ---- Calls of the other managers --------------------------------------------- */

AuxWinHandle lg_window_aux(WindowPtr window)
{
    return aux(window);
}

void lg_window_change_active(WindowPtr deactivate, WindowPtr activate)
{
    change_active(deactivate, activate);
}

/* ---- Creation and disposal ------------------------------------------------------ */

namespace {

char *c_title(ConstStr255Param title, char *buffer)
{
    // The buffer needs 256 bytes, for up to 255 characters and the closing zero. A nil title gives
    // an empty string.
    buffer[0] = 0;
    if (title)
        lg_base_strp2c(title, buffer);
    return buffer;
}

// The common path of the four creation calls. The window is built hidden: the move, size and
// restack steps then find visible at 0 and leave out activation and drawing, and ShowWindow does
// these once at the end. The caller may supply the record's storage, which is cleared here;
// without it the record is allocated, and nil comes back when that fails.
WindowPtr make_window(void *storage, const Rect *boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                      WindowPtr behind, Boolean goAwayFlag, SRefCon refCon, bool colour, PaletteHandle palette)
{
    if (!boundsRect)
        return nullptr;
    /* 1. The kind flags; the one-shot options may replace them. */
    LgNextWindowOptions *options = take_next_window();
    // A procID carries the WDEF's resource number times 16 plus a variant from 0 to 15, so 16
    // means WDEF 1, variant 0, and 8 means WDEF 0, variant 8. The work is done on a copy because
    // kind_flags_for may change it, while the auxiliary record keeps the procID as given.
    SInt16 defProc = procID;
    UInt32 kind = kind_flags_for(&defProc);
    if (options && (options->flags & kLgNextKind))
        kind = options->kindFlags;

    /* 2. The record, first in the list. */
    WindowPeek w = static_cast<WindowPeek>(storage);
    if (!w) {
        w = reinterpret_cast<WindowPeek>(lg_memory_newptrclear(sizeof(WindowRecord)));
        if (!w) {
            // take_next_window handed the options over, so this early way out has to free them as
            // the normal path does.
            free_next_window(options);
            return nullptr;
        }
    } else {
        std::memset(w, 0, sizeof(WindowRecord));
    }
    WindowPtr wp = ptr(w);
    // The new record goes in at the head for now, and SendBehind moves it to its real place later.
    // It has to be in the list by then, because SendBehind ignores a window it cannot find there.
    w->nextWindow = peek(WindowList);
    WindowList = wp;
    if (!w->nextWindow)
        tail = w;

    /* 3. The auxiliary record. */
    AuxWinHandle a = reinterpret_cast<AuxWinHandle>(lg_memory_newhandleclear(sizeof(AuxWinRec)));
    if (!a)
        lg_error("NewWindow: no memory for the auxiliary window record");
    (**a).awFlags = procID & 15;
    (**a).awOwner = wp;
    (**a).awNext = AuxWinHead;
    // Called after awOwner is set, since that is the key in the index, and before AuxWinHead
    // changes, since the old head is what the index is checked against.
    aux_index_pushed(a, AuxWinHead);
    AuxWinHead = a;
    (**a).awMagic = kLgAuxWinMagic;
    (**a).awProcID = procID;
    (**a).awScale = 72;
    (**a).awKindFlags = kind;

    /* 4. The GUI window. */
    char buffer[256];
    const char *gui_title = (options && (options->flags & kLgNextTitle) && options->title)
                                ? options->title
                                : c_title(title, buffer);
    char *background = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayWindowBackground, &background, 0);
    // For the transient and floating settings a one-shot option comes first, and the kind flag
    // decides when no option is given.
    const int transient = (options && (options->flags & kLgNextTransient)) ? options->transient
                                                                           : ((kind & kKindTransient) ? 1 : 0);
    const int floating = (options && (options->flags & kLgNextFloating)) ? options->floating
                                                                         : ((kind & kKindFloats) ? 1 : 0);
    const int app_setting = (options && (options->flags & kLgNextAppSetting))
                                ? options->appSetting
                                : lg_darudivo_app_info.windowAppSetting;
    gui_window *gw = gui_window_create(gui_title, transient, floating, app_setting);
    (**a).awGuiWindow = gw;
    if (options && (options->flags & kLgNextIconify))
        gui_window_set(gw, kGwIconify, 1, options->iconify);

    /* 5. The record's fields. */
    w->windowKind = userKind;
    w->goAwayFlag = goAwayFlag;
    w->strucRgn = lg_qd_newrgn();
    w->contRgn = lg_qd_newrgn();
    w->updateRgn = lg_qd_newrgn();
    // The whole-number part of the procID picks the resource: 16 / 16 loads WDEF 1 and 8 / 16
    // loads WDEF 0. A nil handle is allowed, as call_wdef then answers 0.
    w->windowDefProc = lg_resource_getresource(kWDEF, static_cast<SInt16>(defProc / 16));
    // One cleared byte is an empty Pascal string, so the title can be read before SetWTitle has
    // run.
    w->titleHandle = reinterpret_cast<StringHandle>(lg_memory_newhandleclear(1));
    w->refCon = refCon;

    /* 6. Position and size to the GUI window; the drawable. */
    {
        SInt16 p[2];
        // The position is converted without a window, because boundsRect is already global and the
        // new window has no port yet.
        lg_window_global_to_device(nullptr, Point{boundsRect->top, boundsRect->left}, &p[0], &p[1]);
        gui_window_set(gw, kGwPosition, reinterpret_cast<std::intptr_t>(p));
        SInt16 s[2] = {static_cast<SInt16>(boundsRect->right - boundsRect->left),
                       static_cast<SInt16>(boundsRect->bottom - boundsRect->top)};
        gui_window_set(gw, kGwSize, reinterpret_cast<std::intptr_t>(s));
        (**a).awDrawable = lg_shape_init_drawable(gw, static_cast<SInt16>(gui_window_get(gw, kGwVisual)));
    }

    /* 7. The port, wNew, the kind flags and the back pointer. */
    if (colour)
        lg_qd_opencport(reinterpret_cast<CGrafPtr>(wp));
    else
        lg_qd_openport(wp);
    // The window is not on the screen yet, so nothing may be drawn through its port.
    lg_qd_setemptyrgn(wp->visRgn);
    /* wNew reads whether the options chose the kind flags. */
    creating_options = options;
    call_wdef(wp, wNew, 0);
    creating_options = nullptr;
    // The kind flags are sent after wNew because wNew may clear the close bit in them.
    gui_window_set(gw, kGwKind, static_cast<std::intptr_t>((**a).awKindFlags));
    gui_window_set(gw, kGwAux, reinterpret_cast<std::intptr_t>(a));

    /* 8. Title and geometry. */
    lg_window_setwtitle(wp, title);
    lg_window_movewindow(wp, boundsRect->left, boundsRect->top, false);
    lg_window_sizewindow(wp, static_cast<SInt16>(boundsRect->right - boundsRect->left),
                         static_cast<SInt16>(boundsRect->bottom - boundsRect->top), false);

    /* 9. The place in the list. */
    if (lg_control_in_track())
        behind = reinterpret_cast<WindowPtr>(-1);
    // While a control is being tracked the behind argument has been replaced by -1, so the new
    // window goes to the front whatever the caller asked.
    SendBehind(wp, behind);

    /* 10. The options go; the window's own colour table. */
    bool background_from_gui = false;
    if (options && (options->flags & kLgNextBackground))
        background_from_gui = options->backgroundFromGui != 0;
    else
        background_from_gui = background && std::strcmp(background, "Native") == 0;
    // The options are freed here, and the title, iconify and background values taken from them
    // have all been used by now.
    free_next_window(options);
    // The standard table is shared by all windows, so each window gets a copy of its own. That
    // copy is held in awOwnCTable and goes when the window is closed.
    if (CTabHandle standard = window_ctab_resource(0)) {
        if (CTabHandle own = gui_ctab(wp, standard, background_from_gui)) {
            (**a).awOwnCTable = own;
            (**a).awCTable = own;
            lg_window_setwincolor(wp, reinterpret_cast<WCTabHandle>(own));
        }
    }

    /* 11. Floating, shown, palette. */
    gui_window_set(gw, kGwFloating, floating);
    // Shown last, when place, size, title and colours are settled, so the first drawing already
    // has them.
    if (visible)
        lg_window_showwindow(wp);
    lg_palette_nsetpalette(wp, palette, -32768);
    return wp;
}

} // namespace

WindowPtr lg_window_newwindow(void *storage, const Rect *boundsRect, ConstStr255Param title, Boolean visible,
                              SInt16 procID, WindowPtr behind, Boolean goAwayFlag, SRefCon refCon)
{
    return make_window(storage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, false, nullptr);
}

WindowPtr lg_window_newcwindow(void *storage, const Rect *boundsRect, ConstStr255Param title, Boolean visible,
                               SInt16 procID, WindowPtr behind, Boolean goAwayFlag, SRefCon refCon)
{
    return make_window(storage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon, true, nullptr);
}

WindowPtr lg_window_getnewwindow(SInt16 windowID, void *storage, WindowPtr behind)
{
    WindowTemplate t{};
    if (!lg_resource_struct("WIND", windowID, &t))
        return nullptr;
    return make_window(storage, &t.boundsRect, t.title, t.visible, t.procID, behind, t.goAwayFlag, t.refCon, false,
                       nullptr);
}

// Makes the window hidden even if the template says visible, so that a colour table of its own can
// be set before anything is drawn. The template's visible flag is acted on at the end.
WindowPtr lg_window_getnewcwindow(SInt16 windowID, void *storage, WindowPtr behind)
{
    WindowTemplate t{};
    if (!lg_resource_struct("WIND", windowID, &t))
        return nullptr;
    // The palette is looked up under the window's own resource number.
    PaletteHandle palette = lg_palette_getnewpalette(windowID);
    WindowPtr w = make_window(storage, &t.boundsRect, t.title, false, t.procID, behind, t.goAwayFlag, t.refCon, true,
                              palette);
    if (!w)
        return nullptr;
    if (CTabHandle wctb = window_ctab_resource(windowID)) {
        lg_window_setwincolor(w, reinterpret_cast<WCTabHandle>(wctb));
        AuxWinHandle a = aux(w);
        // SetWinColor may have copied the table into the window's own one; the handle read here
        // then has no other holder and is freed. If the window took the handle itself as awCTable,
        // it has to stay.
        if (!a || (**a).awCTable != wctb)
            lg_memory_disposehandle(reinterpret_cast<Handle>(wctb));
    }
    // A window resource need not come with a palette or a colour table, so a failed search for one
    // is not left behind as an error.
    ResErr = 0;
    if (t.visible)
        lg_window_showwindow(w);
    return w;
}

// Takes the window down but leaves the record's own memory, which may be the caller's storage;
// DisposeWindow frees that as well. The steps run from use to release: the window is hidden and
// its WDEF called while port, lists and GUI window are still whole.
void lg_window_closewindow(WindowPtr window)
{
    if (!window)
        return;
    WindowPeek w = peek(window);
    AuxWinHandle a = aux(window);
    // A port without an auxiliary record was not made by make_window, so closing the port is all
    // there is to do.
    if (!a) {
        lg_qd_closeport(window);
        return;
    }
    lg_window_hidewindow(window);
    // The current port must not be left pointing at a port about to be closed. The next window is
    // read here, before unlink clears the link.
    if (thePort == window)
        lg_qd_setport(ptr(w->nextWindow));
    // Has to come before the auxiliary record goes, since the variant passed to the WDEF is read
    // from it.
    call_wdef(window, wDispose, 0);
    lg_event_remove_window(window);
    gui_window *gw = (**a).awGuiWindow;
    // A modal window that is closed must not stay registered as the modal one, or the GUI would
    // keep the address of a window that has been freed.
    if (gw && reinterpret_cast<gui_window *>(gui_app_get(kGaModalWindow)) == gw)
        gui_app_set(kGaModalWindow, 0);
    KillControls(window);
    if (w->windowPic) {
        lg_qd_killpicture(w->windowPic);
        w->windowPic = nullptr;
    }
    if (!window_in_list(window))
        lg_error("Attempt to close a window not in the window list");
    unlink(w);
    /* The auxiliary record. */
    const bool indexed = aux_index_agrees();
    AuxWinHandle prev = nullptr;
    for (AuxWinHandle p = AuxWinHead; p && *p; prev = p, p = (**p).awNext) {
        if (p != a)
            continue;
        if (prev)
            (**prev).awNext = (**p).awNext;
        else
            AuxWinHead = (**p).awNext;
        break;
    }
    // The index is told whether it agreed before the loop above unlinked the record.
    aux_index_removed(window, a, indexed);
    lg_palette_forget_window(window);
    // The GUI window is freed while the auxiliary record still exists, because its kGwAux
    // attribute points there. The drawable and the colour table are released through the record,
    // so the record itself goes last.
    gui_window_free(gw);
    if ((**a).awDrawable)
        lg_shape_drawable_free((**a).awDrawable);
    if ((**a).awOwnCTable)
        lg_memory_disposehandle(reinterpret_cast<Handle>((**a).awOwnCTable));
    lg_memory_disposehandle(reinterpret_cast<Handle>(a));
    // The handles are set to nil as they go, since the record outlives this call when the caller
    // owns its storage.
    for (RgnHandle *r : {&w->strucRgn, &w->contRgn, &w->updateRgn}) {
        if (*r)
            lg_qd_disposergn(*r);
        *r = nullptr;
    }
    if (w->titleHandle)
        lg_memory_disposehandle(reinterpret_cast<Handle>(w->titleHandle));
    w->titleHandle = nullptr;
    // The native WDEF has already freed its zoom data at wDispose and set the field to nil. This
    // catches data that another WDEF left in place.
    if (w->dataHandle)
        lg_memory_disposehandle(w->dataHandle);
    w->dataHandle = nullptr;
    // An activate or deactivate still noted for this window is dropped, so that it does not name a
    // closed window.
    if (CurActivate == window)
        CurActivate = nullptr;
    if (CurDeactive == window)
        CurDeactive = nullptr;
    lg_qd_closeport(window);
}

void lg_window_disposewindow(WindowPtr window)
{
    if (!window)
        return;
    // The record is released after CloseWindow, which still reads and clears its fields. Only a
    // record that was allocated as a pointer block may come here; for storage of the caller's own,
    // CloseWindow is the call.
    CloseWindow(window);
    lg_memory_disposeptr(reinterpret_cast<Ptr>(window));
}

/* ---- The window list and activation ------------------------------------------- */

WindowPtr lg_window_frontwindow()
{
    // Hidden windows and the GhostWindow are passed over. The GhostWindow can so lie in front of
    // all others without counting as the front window.
    for (WindowPeek p = peek(WindowList); p; p = p->nextWindow)
        if (p->visible && ptr(p) != GhostWindow)
            return ptr(p);
    return nullptr;
}

void lg_window_hilitewindow(WindowPtr window, Boolean on)
{
    if (!window)
        return;
    WindowPeek w = peek(window);
    // Any nonzero value becomes 1, so that the comparison with the stored state holds and a window
    // already in that state is not drawn again.
    const Boolean state = on ? 1 : 0;
    if (w->hilited == state)
        return;
    w->hilited = state;
    call_wdef(window, wDraw, 0);
}

void lg_window_selectwindow(WindowPtr window)
{
    if (!window)
        return;
    // The old front window has to be read before the restack, after which FrontWindow would
    // already give the new one.
    WindowPtr old_front = FrontWindow();
    BringToFront(window);
    change_active(old_front, window);
}

void lg_window_bringtofront(WindowPtr window)
{
    lg_window_sendbehind(window, reinterpret_cast<WindowPtr>(-1));
}

void lg_window_sendbehind(WindowPtr window, WindowPtr behind)
{
    // A window outside the list is refused, since unlink and the insertion below would otherwise
    // add it.
    if (!window || !window_in_list(window))
        return;
    WindowPeek w = peek(window);
    gui_window *gw = gui(window);
    const bool floats = gw && gui_window_get(gw, kGwFloating) == 1;
    // Read before the window leaves the list, so that a change of front can be seen afterwards.
    WindowPtr old_front = old_front_for(window);
    unlink(w);
    // The window goes to the head for -1, for nil when no other window is left, and for a behind
    // that is not in the list. As the window has just been unlinked, naming it as its own behind
    // also ends here.
    if (behind == reinterpret_cast<WindowPtr>(-1) || (!behind && !WindowList) ||
        (behind && behind != reinterpret_cast<WindowPtr>(-1) && !window_in_list(behind))) {
        w->nextWindow = peek(WindowList);
        WindowList = window;
        if (!w->nextWindow)
            tail = w;
    } else if (!behind) {
        // Nil means behind everything. The list cannot be empty here, as that case was taken
        // above, so tail is set.
        tail->nextWindow = w;
        w->nextWindow = nullptr;
        tail = w;
    } else {
        WindowPeek b = peek(behind);
        w->nextWindow = b->nextWindow;
        b->nextWindow = w;
        if (tail == b)
            tail = w;
    }
    /* The GUI windows follow: w behind the window before it. The next one
     * followed that window and follows w now without a restack of its own:
     * one more per window opened moved a window on the screen for nothing,
     * among all the others. Only when the window before w has no GUI
     * window does w go to the GUI list's head, and the next one is put
     * behind it. */
    if (gw) {
        WindowPeek prev = before(w);
        gui_window *prev_gui = prev ? gui(ptr(prev)) : nullptr;
        gui_window_set(gw, kGwRestack, reinterpret_cast<std::intptr_t>(prev_gui));
        if (w->nextWindow && prev && !prev_gui) {
            if (gui_window *next = gui(ptr(w->nextWindow)))
                gui_window_set(next, kGwRestack, reinterpret_cast<std::intptr_t>(gw));
        }
    }
    WindowPtr new_front = old_front_for(window);
    // With no change of front there is nothing to activate, but a visible window still brings in
    // its palette. When the front did change, a floating window leaves the activation as it is.
    if (new_front == old_front) {
        if (w->visible)
            lg_palette_activatepalette(window);
    } else if (!floats) {
        change_active(old_front, new_front);
    }
    /* A window not shown covers and uncovers nothing where it goes: its
     * empty structure clobbers no other window's visible region. Walking
     * them all anyway went through every window open for each one made,
     * as each is put in the list before it is shown. */
    if (WMgrPort && w->visible) {
        RgnHandle r = lg_qd_newrgn();
        if (r) {
            // The whole port rectangle is given as the changed area, so every window behind the
            // new front whose structure meets it is looked at again.
            lg_qd_rectrgn(r, &WMgrPort->portRect);
            CalcVisBehind(peek(new_front), r);
            lg_qd_disposergn(r);
        }
    }
    recompute_vis(window);
}

void lg_window_showwindow(WindowPtr window)
{
    if (!window || peek(window)->visible)
        return;
    // Showing a window does not restack it. The front is compared before and after, so the window
    // becomes active if it now lies before all visible ones, and otherwise the front one stays as
    // it is.
    WindowPtr old_front = FrontWindow();
    ShowHide(window, true);
    change_active(old_front, FrontWindow());
}

void lg_window_hidewindow(WindowPtr window)
{
    if (!window || !peek(window)->visible)
        return;
    WindowPtr old_front = FrontWindow();
    ShowHide(window, false);
    // When the front window goes, the next visible one is brought forward and activated. Hiding a
    // window further back changes no activation.
    if (window == old_front) {
        WindowPtr new_front = FrontWindow();
        if (new_front)
            BringToFront(new_front);
        change_active(window, new_front);
    }
}

// Changes visibility and nothing else: the activation is left to ShowWindow and HideWindow. A call
// for the state the window already has does nothing.
void lg_window_showhide(WindowPtr window, Boolean show)
{
    if (!window)
        return;
    WindowPeek w = peek(window);
    gui_window *gw = gui(window);
    if (show && !w->visible) {
        w->visible = 1;
        // Both position (1) and size (2) go to the GUI window before the draw call, as wDraw of
        // the native WDEF is what maps the window. It so appears in the right place at once. The
        // flag is set first because that WDEF ignores hidden windows.
        lg_window_push_geometry(window, 3);
        call_wdef(window, wDraw, 0);
        recompute_vis(window);
        lg_palette_activatepalette(window);
    } else if (!show && w->visible) {
        if (KeyLast) {
            EventRecord e;
            WaitNextEvent(0, &e, 6, nullptr);
        }
        w->visible = 0;
        // Hiding is done directly on the GUI window, as the WDEF has no message for it.
        gui_window_set(gw, kGwMapped, 0);
        recompute_vis(window);
        // The old regions are saved before they are emptied. DrawNew finds the window hidden and
        // so just releases the saved copies.
        lg_window_saveold(w);
        lg_qd_setemptyrgn(w->updateRgn);
        lg_qd_setemptyrgn(w->contRgn);
        lg_qd_setemptyrgn(w->strucRgn);
        lg_qd_setemptyrgn(window->visRgn);
        lg_window_drawnew(w, false);
        lg_palette_activatepalette(window);
    }
}

/* ---- Geometry --------------------------------------------------------------------- */

void lg_window_movewindow(WindowPtr window, SInt16 h, SInt16 v, Boolean front)
{
    if (!window)
        return;
    WindowPeek w = peek(window);
    // Selecting comes before the move, and a hidden window is not brought forward.
    if (front && w->visible)
        SelectWindow(window);
    AuxWinHandle a = aux(window);
    // The application has now answered a move the user made, even if the window turns out to be in
    // place already, so the mark goes before the early return.
    if (a)
        (**a).awPending &= static_cast<UInt16>(~kLgAwMovePending);
    const Rect g = global_port_rect(window);
    if (g.left == h && g.top == v)
        return;
    const SInt16 dh = static_cast<SInt16>(h - g.left), dv = static_cast<SInt16>(v - g.top);
    Rect b = lg_qd_port_bounds(window);
    const SInt16 width = static_cast<SInt16>(b.right - b.left), height = static_cast<SInt16>(b.bottom - b.top);
    // The port moves through its bounds, while portRect keeps its local coordinates. For a
    // portRect starting at 0 and a new h of 120 the left bound becomes -120, and port_offset then
    // gives 120 again.
    b.left = static_cast<SInt16>(window->portRect.left - h);
    b.top = static_cast<SInt16>(window->portRect.top - v);
    b.right = static_cast<SInt16>(b.left + width);
    b.bottom = static_cast<SInt16>(b.top + height);
    if (is_colour(window)) {
        CGrafPtr c = reinterpret_cast<CGrafPtr>(window);
        // A colour port keeps its bounds in the pixel map, a plain one in portBits; the wrong one
        // would overwrite other fields.
        if (c->portPixMap && *c->portPixMap)
            (**c->portPixMap).bounds = b;
    } else {
        window->portBits.bounds = b;
    }
    // The update region is global, so what still waits to be drawn has to travel with the window.
    lg_qd_offsetrgn(w->updateRgn, dh, dv);
    if (w->visible)
        lg_window_push_geometry(window, 1);
    else
        call_wdef(window, wCalcRgns, 0);
}

void lg_window_sizewindow(WindowPtr window, SInt16 width, SInt16 height, Boolean update)
{
    if (!window)
        return;
    WindowPeek w = peek(window);
    AuxWinHandle a = aux(window);
    const Rect old = window->portRect;
    const bool size_changed = width != old.right - old.left || height != old.bottom - old.top;
    const Rect g = global_port_rect(window);
    // The recorded origin may differ from where the port now lies. Then the position is sent along
    // even when the size stays the same.
    const bool pos_changed = a && ((**a).awOrigin.h != g.left || (**a).awOrigin.v != g.top);
    if (a)
        (**a).awPending &= static_cast<UInt16>(~kLgAwSizePending);
    if (!size_changed && !pos_changed)
        return;
    window->portRect.right = static_cast<SInt16>(old.left + width);
    window->portRect.bottom = static_cast<SInt16>(old.top + height);
    // A hidden window gets its regions calculated and no update area; ShowHide sends its geometry
    // when it is shown.
    if (!w->visible) {
        call_wdef(window, wCalcRgns, 0);
        return;
    }
    lg_window_push_geometry(window, static_cast<UInt16>((pos_changed ? 1 : 0) | (size_changed ? 2 : 0)));
    if (update) {
        GrafPtr saved = nullptr;
        lg_qd_getport(&saved);
        lg_qd_setport(window);
        const Rect now = window->portRect;
        // Just the strips that are new are invalidated. Growing from 200 by 100 to 250 by 130 adds
        // the strip from 200 to 250 over the full new height and the strip from 100 to 130 over
        // the full new width. They overlap in the corner, which a union allows. Shrinking adds
        // nothing.
        if (now.right > old.right) {
            Rect r{now.top, old.right, now.bottom, now.right};
            lg_window_invalrect(&r);
        }
        if (now.bottom > old.bottom) {
            Rect r{old.bottom, now.left, now.bottom, now.right};
            lg_window_invalrect(&r);
        }
        lg_qd_setport(saved);
    }
}

// Swaps between the two rectangles in the window's zoom data. Zooming out first stores the present
// rectangle, so that zooming in can return to it. A window without zoom data, or any other part
// code, is left as it is.
void lg_window_zoomwindow(WindowPtr window, WindowPartCode part, Boolean front)
{
    if (!window || !aux(window))
        return;
    WindowPeek w = peek(window);
    if (!w->dataHandle || !*w->dataHandle)
        return;
    WStateData *z = reinterpret_cast<WStateData *>(*w->dataHandle);
    Rect target;
    if (part == inZoomOut) {
        z->userState = global_port_rect(window);
        target = z->stdState;
    } else if (part == inZoomIn) {
        target = z->userState;
    } else {
        return;
    }
    // The target is a copy, so it stays good if the data handle's block moves during these calls.
    lg_window_movewindow(window, target.left, target.top, front);
    lg_window_sizewindow(window, static_cast<SInt16>(target.right - target.left),
                         static_cast<SInt16>(target.bottom - target.top), true);
}

void lg_window_dragwindow(WindowPtr window, Point, const Rect *)
{
    if (!window)
        return;
    // The window manager does the dragging on the screen. This waits for the button to come up and
    // then takes over the place the GUI window has reached, which new_rect recorded in awGuiRect.
    while (WaitMouseUp())
        call_drag_hook();
    AuxWinHandle a = aux(window);
    if (!a)
        return;
    const Point g = lg_window_device_to_global(nullptr, (**a).awGuiRect.left, (**a).awGuiRect.top);
    // The Command key has key code 55, which is byte 6, bit 7 of the key map. Held down, it moves
    // the window without bringing it to the front.
    const bool command = (KeyMapLM[6] & 0x80) != 0;
    lg_window_movewindow(window, g.h, g.v, !command);
}

// The user sizes the window through the window manager; this hands it the limits and reports the
// size reached. The result has the height in the high half and the width in the low half, and 0
// means no change. The window itself is not resized: the application does that with SizeWindow.
SInt32 lg_window_growwindow(WindowPtr window, Point, const Rect *sizeRect)
{
    if (!window || !sizeRect)
        return 0;
    AuxWinHandle a = aux(window);
    gui_window *gw = gui(window);
    SInt16 min[2] = {sizeRect->left, sizeRect->top};
    SInt16 max[2] = {sizeRect->right, sizeRect->bottom};
    // Equal limits are pulled apart by one: 300 to 300 becomes 299 to 300. A minimum of 0 is left
    // alone.
    for (int i = 0; i < 2; ++i)
        if (min[i] != 0 && min[i] == max[i])
            --min[i];
    gui_window_set(gw, kGwMinSize, reinterpret_cast<std::intptr_t>(min));
    gui_window_set(gw, kGwMaxSize, reinterpret_cast<std::intptr_t>(max));
    // From now on the GUI knows the limits, so CheckUpdate need not make up another grow click to
    // bring the application here.
    if (a)
        (**a).awPending |= kLgAwGrowKnown;
    const Rect g = global_port_rect(window);
    while (StillDown()) {
        call_wdef(window, wGrow, static_cast<SInt32>(reinterpret_cast<std::intptr_t>(&g)));
        if (!WaitMouseUp())
            break;
    }
    const auto *size = reinterpret_cast<const SInt16 *>(gui_window_get(gw, kGwSize));
    if (!size)
        return 0;
    const SInt16 s = a ? (**a).awScale : 72;
    // The GUI size is in scaled pixels and awScale is in units where 72 is full size: at 144, a
    // GUI width of 400 is 400 * 72 / 144 = 200. A scale of 0 counts as 72.
    const SInt16 width = static_cast<SInt16>(size[0] * 72 / (s ? s : 72));
    const SInt16 height = static_cast<SInt16>(size[1] * 72 / (s ? s : 72));
    if (width == window->portRect.right - window->portRect.left &&
        height == window->portRect.bottom - window->portRect.top)
        return 0;
    return pack(height, width);
}

// The right and bottom edges lie outside the rectangle, so a point at or past them is put one
// short: with right at 100, an h of 100 or 250 becomes 99. The result has v in the high half, and
// a nil rectangle leaves the point as it was.
SInt32 lg_window_pinrect(const Rect *r, Point pt)
{
    if (!r)
        return pack(pt.v, pt.h);
    if (pt.h < r->left)
        pt.h = r->left;
    else if (pt.h >= r->right)
        pt.h = static_cast<SInt16>(r->right - 1);
    if (pt.v < r->top)
        pt.v = r->top;
    else if (pt.v >= r->bottom)
        pt.v = static_cast<SInt16>(r->bottom - 1);
    return pack(pt.v, pt.h);
}

// Drags an outline of the region's bounding box, not its exact shape. All points are global. The
// outline is shown while the mouse is in slopRect and is held within limitRect when there is one.
// The pen state is put back at the end.
SInt32 lg_window_draggrayrgn(RgnHandle rgn, Point start, const Rect *limitRect, const Rect *slopRect, SInt16 axis,
                             DragGrayRgnUPP actionProc)
{
    static const Pattern grey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    PenState saved;
    lg_qd_getpenstate(&saved);
    lg_qd_penpat(&grey);
    // In this mode drawing the same frame twice restores what was there. So each frame has to be
    // drawn once to show and once to remove, and shown and shown_at keep track of that.
    lg_qd_penmode(patXor);
    const Rect box = bbox(rgn);
    bool shown = false;
    Point last = start, shown_at = start;
    Point mouse = start;
    auto frame_at = [&](Point at) {
        Rect r = box;
        lg_qd_offsetrect(&r, static_cast<SInt16>(at.h - start.h), static_cast<SInt16>(at.v - start.v));
        FrameRect(&r);
    };
    while (WaitMouseUp()) {
        if (actionProc) {
            if (ProcPtr p = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(actionProc)))
                reinterpret_cast<void (*)()>(p)();
        }
        call_drag_hook();
        if (slopRect && lg_qd_ptinrect(mouse, slopRect)) {
            const SInt32 packed = limitRect ? lg_window_pinrect(limitRect, mouse) : pack(mouse.v, mouse.h);
            const Point pinned{static_cast<SInt16>(packed >> 16), static_cast<SInt16>(packed & 0xFFFF)};
            // An unmoved outline is not drawn again, as it would flicker or vanish.
            if (!shown || pinned.h != shown_at.h || pinned.v != shown_at.v) {
                if (shown)
                    frame_at(shown_at);
                frame_at(pinned);
                shown = true;
                shown_at = pinned;
            }
            last = pinned;
        } else if (shown) {
            frame_at(shown_at);
            shown = false;
        }
        GetMouse(&mouse);
        // GetMouse answers in the coordinates of the current port, so the point is made global to
        // match start and the two rectangles.
        if (thePort)
            lg_qd_localtoglobal(&mouse);
        // Axis 1 holds v and allows movement across, 2 holds h and allows movement up and down.
        if (axis == 1)
            mouse.v = start.v;
        else if (axis == 2)
            mouse.h = start.h;
    }
    SInt32 result;
    if (!shown) {
        // Both halves are -32768, which tells a release outside slopRect from a drag that ended
        // where it began and gives 0.
        result = static_cast<SInt32>(0x80008000u);
    } else {
        frame_at(shown_at);
        // The distance moved, v in the high half: 10 up and 25 to the right gives 0xFFF60019.
        result = pack(last.v - start.v, last.h - start.h);
    }
    lg_qd_setpenstate(&saved);
    return result;
}

Boolean lg_window_trackbox(WindowPtr window, Point, WindowPartCode part)
{
    if (!window)
        return false;
    // The part code as parameter asks the WDEF to turn the box's highlight over, and the second
    // call turns it back. The native WDEF ignores draws with a parameter, as the frame is not its
    // own.
    call_wdef(window, wDraw, part);
    while (WaitMouseUp())
        call_drag_hook();
    call_wdef(window, wDraw, part);
    WindowPtr tagged = nullptr;
    UInt16 tag = 0;
    Point where{0, 0};
    std::uintptr_t extra = 0;
    lg_event_current_window(&tagged, &tag, &where, &extra);
    // The answer comes from the tag of the current event, not from where the mouse is: the box
    // counts as clicked if the event was made for this window and this part.
    return tagged == window && tag == static_cast<UInt16>(part);
}

Boolean lg_window_trackgoaway(WindowPtr window, Point pt)
{
    return lg_window_trackbox(window, pt, inGoAway);
}

/* ---- FindWindow ---------------------------------------------------------------------- */

namespace {

SInt32 hit_test(WindowPtr w, Point pt)
{
    WindowPeek p = peek(w);
    if (!p->visible)
        return wNoHit;
    const SInt32 param = pack(pt.v, pt.h);
    // The native WDEF is asked first for every window, since it knows the event's tag and what
    // lies on top. A different WDEF gets to name the part only when the native one has a hit.
    const SInt32 native = wdef0(lg_window_getwvariant(w), w, wHit, param);
    if (native == wNoHit)
        return wNoHit;
    if (p->windowDefProc == native_wdef)
        return native;
    return call_wdef(w, wHit, param);
}

WindowPartCode part_of(SInt32 hit)
{
    switch (hit) {
    case wInContent: return inContent;
    case wInDrag: return inDrag;
    case wInGrow: return inGrow;
    case wInGoAway: return inGoAway;
    case wInZoomIn: return inZoomIn;
    case wInZoomOut: return inZoomOut;
    default: return inDesk;
    }
}

} // namespace

// Goes through three sources: a menu bar or system window the event was tagged with, then the
// windows front to back. When nothing is hit the answer is inDesk with a nil window.
WindowPartCode lg_window_findwindow(Point pt, WindowPtr *window)
{
    WindowPtr dummy = nullptr;
    if (!window)
        window = &dummy;
    *window = nullptr;
    WindowPtr tagged = nullptr;
    UInt16 tag = 0;
    Point where{0, 0};
    std::uintptr_t extra = 0;
    lg_event_current_window(&tagged, &tag, &where, &extra);
    if (!tagged) {
        gui_window *bar_window = nullptr;
        if (gui_app_get(kGaPointerWindow, reinterpret_cast<std::intptr_t>(&bar_window)) > 0 && bar_window) {
            *window = window_of_known(bar_window);
            return inMenuBar;
        }
    }
    // The tag belongs to the point of the event, so it counts here only when that same point is
    // asked about. The window stays nil.
    if (where.h == pt.h && where.v == pt.v && (tag == inMenuBar || tag == inSysWindow))
        return static_cast<WindowPartCode>(tag);
    SInt32 hit = wNoHit;
    WindowPtr found = nullptr;
    // While a restack is under way the Window Manager's own list gives the order; otherwise the
    // GUI's stacking list does. Both run front first, so the first hit is the topmost window.
    if (gui_app_get(kGaRestacking)) {
        for (WindowPeek p = peek(WindowList); p && hit == wNoHit; p = p->nextWindow) {
            hit = hit_test(ptr(p), pt);
            if (hit != wNoHit)
                found = ptr(p);
        }
    } else if (auto **list = reinterpret_cast<gui_window **>(gui_app_get(kGaStacking))) {
        for (gui_window **g = list; *g && hit == wNoHit; ++g) {
            WindowPtr mw = window_of(*g);
            if (!mw || gui_window_get(*g, kGwIconify))
                continue;
            hit = hit_test(mw, pt);
            if (hit != wNoHit)
                found = mw;
        }
    }
    const WindowPartCode part = part_of(hit);
    *window = part == inDesk ? nullptr : found;
    return part;
}

/* ---- Updates ------------------------------------------------------------------------------ */

void lg_window_invalrgn(RgnHandle rgn)
{
    WindowPtr w = thePort;
    // Hidden windows collect no update area; showing one has its content drawn anyway.
    if (!rgn || !w || !aux(w) || !peek(w)->visible)
        return;
    RgnHandle copy = lg_qd_newrgn();
    if (!copy)
        return;
    // The caller's region is local and must not be changed, while updateRgn is global. So a copy
    // is shifted and added.
    lg_qd_copyrgn(rgn, copy);
    const Point o = port_offset(w);
    lg_qd_offsetrgn(copy, o.h, o.v);
    lg_qd_unionrgn(peek(w)->updateRgn, copy, peek(w)->updateRgn);
    lg_qd_disposergn(copy);
}

void lg_window_invalrect(const Rect *r)
{
    if (!r)
        return;
    if (!inval_scratch && !(inval_scratch = lg_qd_newrgn()))
        return;
    // One scratch region can serve all calls, because InvalRgn makes its own copy.
    lg_qd_rectrgn(inval_scratch, r);
    lg_window_invalrgn(inval_scratch);
}

void lg_window_validrgn(RgnHandle rgn)
{
    WindowPtr w = thePort;
    if (!rgn || !w || !aux(w))
        return;
    RgnHandle u = peek(w)->updateRgn;
    const Point o = port_offset(w);
    // Here the update region is made local for the subtraction and then global again, which leaves
    // the caller's region untouched and needs no copy.
    lg_qd_offsetrgn(u, static_cast<SInt16>(-o.h), static_cast<SInt16>(-o.v));
    lg_qd_diffrgn(u, rgn, u);
    lg_qd_offsetrgn(u, o.h, o.v);
}

void lg_window_validrect(const Rect *r)
{
    if (!r)
        return;
    RgnHandle t = lg_qd_newrgn();
    if (!t)
        return;
    lg_qd_rectrgn(t, r);
    lg_window_validrgn(t);
    lg_qd_disposergn(t);
}

void lg_window_beginupdate(WindowPtr window)
{
    if (!window || !SaveVisRgn)
        return;
    /* There is one SaveVisRgn: a nested bracket would lose the saved
     * visible region, so it is refused. */
    if (update_open) {
        lg_warning("BeginUpdate: an update is already in progress");
        return;
    }
    update_open = true;
    WindowPeek w = peek(window);
    const Point o = port_offset(window);
    // SaveVisRgn keeps the visible region in global coordinates, where it can be met with
    // updateRgn. What they share becomes the visible region, made local again, so drawing until
    // EndUpdate reaches just the parts that need it.
    lg_qd_copyrgn(window->visRgn, SaveVisRgn);
    lg_qd_offsetrgn(SaveVisRgn, o.h, o.v);
    lg_qd_sectrgn(SaveVisRgn, w->updateRgn, window->visRgn);
    lg_qd_offsetrgn(window->visRgn, static_cast<SInt16>(-o.h), static_cast<SInt16>(-o.v));
    // Emptied now and not at EndUpdate, so that an area invalidated during the drawing is kept for
    // the next update.
    lg_qd_setemptyrgn(w->updateRgn);
}

void lg_window_endupdate(WindowPtr window)
{
    if (!window || !SaveVisRgn || !update_open)
        return;
    update_open = false;
    const Point o = port_offset(window);
    // The saved region is global, so it is copied back and then shifted to local coordinates. The
    // window has to be the one given to BeginUpdate, and it must not have moved in between.
    lg_qd_copyrgn(SaveVisRgn, window->visRgn);
    lg_qd_offsetrgn(window->visRgn, static_cast<SInt16>(-o.h), static_cast<SInt16>(-o.v));
    QDDone(window);
}

// Looks front to back for a visible window that needs drawing and fills in an update event for the
// first one. On the way it settles sizes still pending and draws windows that have a picture. With
// a nil event it does this work for all windows and returns false.
Boolean lg_window_checkupdate(EventRecord *event)
{
    for (WindowPeek p = peek(WindowList); p; p = p->nextWindow) {
        if (!p->visible)
            continue;
        WindowPtr w = ptr(p);
        AuxWinHandle a = aux(w);
        if (a) {
            // The mask keeps the position bit 1 and the size bit 2, which are what push_geometry
            // takes.
            if ((**a).awPending & kLgAwSizePending)
                lg_window_push_geometry(w, static_cast<UInt16>((**a).awPending & 3));
            // A growable window whose limits are not known yet gets a made-up click in its grow
            // corner. The application answers with GrowWindow, which passes the limits to the GUI
            // and sets the mark that ends this.
            if (((**a).awKindFlags & kKindGrow) && !((**a).awPending & kLgAwGrowKnown)) {
                lg_event_flush_synthesized(w, inGrow);
                const Rect g = global_port_rect(w);
                const Point corner{g.bottom, g.right};
                lg_adb_mouse_click(w, inGrow, &corner, 0);
            }
        }
        if (lg_qd_emptyrgn(p->updateRgn))
            continue;
        // A window with a picture is redrawn here inside its own update bracket, so the
        // application gets no event for it and the search goes on.
        if (p->windowPic) {
            GrafPtr saved = nullptr;
            lg_qd_getport(&saved);
            lg_qd_setport(w);
            lg_window_beginupdate(w);
            lg_qd_drawpicture(p->windowPic, &w->portRect);
            lg_window_endupdate(w);
            lg_qd_setport(saved);
            continue;
        }
        if (event) {
            event->what = updateEvt;
            event->message = reinterpret_cast<std::uintptr_t>(w);
            return true;
        }
    }
    return false;
}

void lg_window_paintone(WindowPeek window, RgnHandle clobbered)
{
    if (!window || !window->visible || !clobbered || lg_qd_emptyrgn(clobbered))
        return;
    WindowPtr w = ptr(window);
    GrafPtr saved = nullptr;
    lg_qd_getport(&saved);
    GDHandle saved_device = lg_qd_getgdevice();
    lg_qd_setgdevice(lg_qd_getmaindevice());
    // The frame is drawn first. This call also sets the clip of the colour port that the erasing
    // below depends on.
    call_wdef(w, wDraw, 0, clobbered);
    if (PaintWhite || SaveUpdate) {
        RgnHandle r = lg_qd_newrgn();
        if (r) {
            lg_qd_sectrgn(window->contRgn, clobbered, r);
            if (PaintWhite && WMgrCPort) {
                lg_qd_setport(reinterpret_cast<GrafPtr>(WMgrCPort));
                RGBColor before;
                lg_qd_getbackcolor(&before);
                // White stands in when there is no usable table; otherwise entry 0 is the content
                // colour. The port's former background is put back, as the port is shared by all
                // windows.
                RGBColor content{0xFFFF, 0xFFFF, 0xFFFF};
                AuxWinHandle a = aux(w);
                if (a && (**a).awCTable && *(**a).awCTable && (**(**a).awCTable).ctSize >= 0)
                    content = (**(**a).awCTable).ctTable[0].rgb;
                lg_qd_rgbbackcolor(&content);
                EraseRgn(r);
                lg_qd_rgbbackcolor(&before);
            }
            // Both regions are global, so the uncovered part of the content can be added directly.
            if (SaveUpdate)
                lg_qd_unionrgn(window->updateRgn, r, window->updateRgn);
            lg_qd_disposergn(r);
        }
    }
    lg_qd_setgdevice(saved_device);
    lg_qd_setport(saved);
}

void lg_window_paintbehind(WindowPeek, RgnHandle)
{
    /* The GUI layer sends every exposed window its own expose. */
}

void lg_window_calcvis(WindowPeek window)
{
    if (!window)
        return;
    WindowPtr w = ptr(window);
    // The visible region is set to the whole port rectangle, with no other window taken away, and
    // is empty for a hidden or iconified window or an empty port.
    Rect r{0, 0, 0, 0};
    if (window->visible && !iconified(w) && !lg_qd_emptyrect(&w->portRect))
        r = w->portRect;
    /* Already that rectangle, as every window behind a restacked one
     * mostly is: a document with hundreds of pages open has each of them
     * recalculated at every page opened. */
    RgnHandle vis = w->visRgn;
    if (vis && *vis && (**vis).rgnSize == kLgRectRegionSize && std::memcmp(&(**vis).rgnBBox, &r, sizeof r) == 0)
        return;
    lg_qd_rectrgn(vis, &r);
}

void lg_window_calcvisbehind(WindowPeek start, RgnHandle clobbered)
{
    if (!start)
        return;
    // The start window is recalculated in any case, those behind it only when their structure's
    // bounding box meets that of the changed area.
    lg_window_calcvis(start);
    const Rect area = bbox(clobbered);
    for (WindowPeek p = start->nextWindow; p; p = p->nextWindow)
        if (rects_meet(bbox(p->strucRgn), area))
            lg_window_calcvis(p);
}

void lg_window_clipabove(WindowPeek window)
{
    if (!window || !WMgrPort)
        return;
    RgnHandle clip = WMgrPort->clipRgn;
    // GrayRgn is the device below the menu bar, so windows do not draw over the bar.
    if (GrayRgn)
        lg_qd_sectrgn(clip, GrayRgn, clip);
    for (WindowPeek p = peek(WindowList); p && p != window; p = p->nextWindow) {
        if (!p->strucRgn)
            continue;
        /* Once a window in front covers the rest, nothing is left to take
         * away: a difference would only make the empty clip empty again,
         * once for each of the windows further in front, which a document
         * with many pages open has by the hundred. */
        if (lg_qd_emptyrgn(clip)) {
            lg_qd_setemptyrgn(clip);
            break;
        }
        lg_qd_diffrgn(clip, p->strucRgn, clip);
    }
}

void lg_window_saveold(WindowPeek window)
{
    if (!window)
        return;
    // Copies left from an earlier call are released first, so SaveOld may be called again without
    // a DrawNew between.
    for (RgnHandle *r : {&OldStructure, &OldContent}) {
        if (*r)
            lg_qd_disposergn(*r);
        *r = lg_qd_newrgn();
    }
    if (OldStructure)
        lg_qd_copyrgn(window->strucRgn, OldStructure);
    if (OldContent)
        lg_qd_copyrgn(window->contRgn, OldContent);
}

void lg_window_drawnew(WindowPeek window, Boolean)
{
    if (window && OldStructure && OldContent && window->visible) {
        RgnHandle a = lg_qd_newrgn(), b = lg_qd_newrgn();
        if (a && b) {
            // The exclusive or keeps what belongs to just one of the two states, the parts covered
            // or uncovered by the change. Where old and new agree, nothing needs to be looked at
            // again.
            lg_qd_xorrgn(OldStructure, window->strucRgn, a);
            lg_qd_xorrgn(OldContent, window->contRgn, b);
            lg_qd_unionrgn(a, b, a);
            CalcVisBehind(window, a);
        }
        if (a)
            lg_qd_disposergn(a);
        if (b)
            lg_qd_disposergn(b);
    }
    // The saved regions go in every case, even when the window is hidden, so each SaveOld is used
    // once.
    for (RgnHandle *r : {&OldStructure, &OldContent}) {
        if (*r)
            lg_qd_disposergn(*r);
        *r = nullptr;
    }
}

void lg_window_drawgrowicon(WindowPtr window)
{
    if (window)
        call_wdef(window, wDrawGIcon, 0);
}

/* ---- Accessors ------------------------------------------------------------------------------ */

void lg_window_setwtitle(WindowPtr window, ConstStr255Param title)
{
    if (!window)
        return;
    static const unsigned char empty[1] = {0};
    // A nil title is treated as an empty one, and the calls below can read the length byte.
    if (!title)
        title = empty;
    char text[256];
    lg_base_strp2c(title, text);
    gui_window_set(gui(window), kGwTitle, reinterpret_cast<std::intptr_t>(text));
    WindowPeek w = peek(window);
    if (w->titleHandle)
        lg_memory_disposehandle(reinterpret_cast<Handle>(w->titleHandle));
    // A Pascal string is its length byte and the characters, so a title of 5 letters takes 6
    // bytes.
    w->titleHandle = reinterpret_cast<StringHandle>(lg_memory_newhandle(title[0] + 1));
    if (w->titleHandle)
        std::memcpy(*w->titleHandle, title, title[0] + 1u);
    GrafPtr saved = nullptr;
    lg_qd_getport(&saved);
    // The width depends on the font of the current port, so the window's own port is set while
    // measuring.
    lg_qd_setport(window);
    w->titleWidth = lg_qd_stringwidth(title);
    lg_qd_setport(saved);
}

void lg_window_getwtitle(WindowPtr window, StringPtr title)
{
    if (!title)
        return;
    // Set first, so that a nil window or one without a title gives an empty string. The caller's
    // buffer must have room for the length byte and up to 255 characters.
    title[0] = 0;
    if (window && peek(window)->titleHandle && *peek(window)->titleHandle) {
        const unsigned char *t = *peek(window)->titleHandle;
        std::memcpy(title, t, t[0] + 1u);
    }
}

void lg_window_setwrefcon(WindowPtr window, SRefCon refCon)
{
    if (window)
        peek(window)->refCon = refCon;
}

SRefCon lg_window_getwrefcon(WindowPtr window)
{
    return window ? peek(window)->refCon : 0;
}

void lg_window_setwindowpic(WindowPtr window, PicHandle pic)
{
    if (window)
        peek(window)->windowPic = pic;
}

PicHandle lg_window_getwindowpic(WindowPtr window)
{
    return window ? peek(window)->windowPic : nullptr;
}

SInt16 lg_window_getwvariant(WindowPtr window)
{
    AuxWinHandle a = aux(window);
    return a ? static_cast<SInt16>((**a).awFlags & 15) : 0;
}

// The result tells whether the window has a record of its own. Without one the handle still gets a
// record: the last in the list, which is the default one made by InitWindows.
Boolean lg_window_getauxwin(WindowPtr window, AuxWinHandle *awHndl)
{
    AuxWinHandle a = aux(window);
    if (awHndl) {
        if (a) {
            *awHndl = a;
        } else {
            /* The default record ends the list. */
            AuxWinHandle last = AuxWinHead;
            while (last && *last && (**last).awNext)
                last = (**last).awNext;
            *awHndl = last;
        }
    }
    return a != nullptr;
}

void lg_window_setwincolor(WindowPtr window, WCTabHandle newColorTable)
{
    CTabHandle table = reinterpret_cast<CTabHandle>(newColorTable);
    AuxWinHandle a = aux(window);
    if (!a || !table || !*table || (**table).ctSize < 0)
        return;
    // A window that uses its own copy gets a new copy made from the given table, and the old one
    // is freed. The given table stays the caller's, which is why GetNewCWindow compares awCTable
    // afterwards.
    if ((**a).awOwnCTable && (**a).awCTable == (**a).awOwnCTable && table != (**a).awOwnCTable) {
        CTabHandle old = (**a).awOwnCTable;
        // The flag value 0xFFFF marks a table whose background came from the GUI, and the new copy
        // carries that on.
        const bool keep_gui_background = static_cast<UInt16>((**old).ctFlags) == 0xFFFF;
        CTabHandle copy = gui_ctab(window, table, keep_gui_background);
        if (copy) {
            (**a).awOwnCTable = copy;
            lg_memory_disposehandle(reinterpret_cast<Handle>(old));
            table = copy;
        }
    }
    (**a).awCTable = table;
    // A table with the GUI's background must not set that background again. For any other, entry 0
    // becomes the background of the GUI window and, in a colour port, of the port too.
    if (static_cast<UInt16>((**table).ctFlags) != 0xFFFF) {
        const RGBColor content = (**table).ctTable[0].rgb;
        gui_window_set((**a).awGuiWindow, kGwBackground, lg_qd_color2index(&content));
        if (is_colour(window)) {
            GrafPtr saved = nullptr;
            lg_qd_getport(&saved);
            lg_qd_setport(window);
            lg_qd_rgbbackcolor(&content);
            lg_qd_setport(saved);
        }
    }
}

void lg_window_getwmgrport(GrafPtr *port)
{
    if (port)
        *port = WMgrPort;
}

void lg_window_getcwmgrport(CGrafPtr *port)
{
    if (port)
        *port = WMgrCPort;
}

/* ---- The standard WDEF ------------------------------------------------------------------------ */

namespace lg_wm {

// Answers the WDEF messages by way of the GUI window, which has the real frame: drawing means
// mapping and highlighting it, and the regions are worked out from its frame offsets. The variant
// is not used.
SInt32 wdef0(SInt16, WindowPtr w, SInt16 message, SInt32 param)
{
    WindowPeek p = peek(w);
    AuxWinHandle a = aux(w);
    gui_window *gw = a ? (**a).awGuiWindow : nullptr;
    switch (message) {
    case wDraw: {
        // A parameter other than 0 is TrackBox's highlight of a box, which is left to the window
        // manager.
        if (param != 0 || !p->visible)
            return 0;
        const Rect bounds = lg_qd_port_bounds(w);
        // Both rectangles are local, so this asks whether any of the window lies within the port's
        // bounds.
        if (rects_meet(w->portRect, bounds)) {
            /* Mapping a shown window again would wait for an expose that
             * never comes. */
            if (gui_window_get(gw, kGwMapped) == 0)
                gui_window_set(gw, kGwMapped, 1);
            gui_window_set(gw, kGwHighlight, p->hilited);
        }
        return 0;
    }
    case wHit: {
        if (!p->visible)
            return wNoHit;
        const Point pt{static_cast<SInt16>(static_cast<UInt32>(param) >> 16), static_cast<SInt16>(param & 0xFFFF)};
        WindowPtr tagged = nullptr;
        UInt16 tag = 0;
        Point where{0, 0};
        std::uintptr_t extra = 0;
        lg_event_current_window(&tagged, &tag, &where, &extra);
        // An event made for one window cannot hit another, whatever the regions say.
        if (tagged && tagged != w)
            return wNoHit;
        const bool same_point = where.h == pt.h && where.v == pt.v;
        SInt32 part = 0;
        if (tagged && same_point) {
            part = tag;
        } else {
            // Without a tag for this point the regions decide: inside the content is inContent,
            // the rest of the structure counts as the drag area.
            if (!lg_qd_ptinrgn(pt, p->strucRgn))
                return wNoHit;
            part = lg_qd_ptinrgn(pt, p->contRgn) ? inContent : inDrag;
            // For the point of the event itself the GUI knows which window is under the pointer.
            // If that one comes later in our list, the list's order is not the screen's, and this
            // window gives way to it.
            if (!gui_app_get(kGaRestacking) && same_point) {
                Point under;
                WindowPtr top = pointer_window(&under);
                if (top && top != w) {
                    for (WindowPeek q = p->nextWindow; q; q = q->nextWindow)
                        if (ptr(q) == top)
                            return wNoHit;
                }
            }
        }
        switch (part) {
        case inContent: return wInContent;
        case inDrag: return wInDrag;
        case inGrow:
            /* A size the user gave through the window manager is a grow
             * done, active window or not: taken as a click in an inactive
             * window's content, it would never reach GrowWindow, and the
             * next update would put the old size back. */
            if (p->hilited || (a && ((**a).awPending & kLgAwSizePending)))
                return wInGrow;
            return (a && ((**a).awPending & kLgAwGrowKnown)) ? wInContent : wInGrow;
        case inGoAway:
        case inZoomIn:
        // The FindWindow codes for these three parts run 6, 7, 8 and the WDEF's hits 4, 5, 6, so
        // taking 2 off converts them. In an inactive window such a click counts as a drag.
        case inZoomOut: return p->hilited ? part - 2 : wInDrag;
        default: return wNoHit;
        }
    }
    case wCalcRgns: {
        const Rect c = global_port_rect(w);
        lg_qd_rectrgn(p->contRgn, &c);
        // The horizontal offset is used for the left, right and bottom borders, the vertical one
        // for the title side. Content {100, 50, 300, 350} with offsets 4 and 20 gives a structure
        // of {80, 46, 304, 354}.
        const SInt16 frame = static_cast<SInt16>(gui_window_get(gw, kGwContentOffsetH));
        const SInt16 title = static_cast<SInt16>(gui_window_get(gw, kGwContentOffsetV));
        const Rect s{static_cast<SInt16>(c.top - title), static_cast<SInt16>(c.left - frame),
                     static_cast<SInt16>(c.bottom + frame), static_cast<SInt16>(c.right + frame)};
        lg_qd_rectrgn(p->strucRgn, &s);
        return 0;
    }
    case wNew: {
        if (!a)
            return 0;
        // A window made without a close box loses the close bit, unless the one-shot options chose
        // the kind flags themselves; those stand as given.
        if (!p->goAwayFlag && !(creating_options && (creating_options->flags & kLgNextKind)))
            (**a).awKindFlags &= ~static_cast<UInt32>(kKindClose);
        if ((**a).awKindFlags & kKindZoom) {
            Handle h = lg_memory_newhandleclear(sizeof(WStateData));
            if (h) {
                WStateData *z = reinterpret_cast<WStateData *>(*h);
                z->userState = global_port_rect(w);
                // The standard state is the desktop less 3 pixels on each side: on an 800 by 600
                // device with a 20-pixel menu bar it is {23, 3, 597, 797}.
                Rect std = bbox(GrayRgn);
                lg_qd_insetrect(&std, 3, 3);
                z->stdState = std;
                p->dataHandle = h;
                // A window that can zoom is marked in spareFlag, and its zoom data stays in
                // dataHandle until wDispose.
                p->spareFlag = 1;
            }
        }
        return 0;
    }
    case wDispose:
        if (p->dataHandle)
            lg_memory_disposehandle(p->dataHandle);
        p->dataHandle = nullptr;
        return 0;
    case wGrow:
        return 0;
    case wDrawGIcon: {
        if (!p->hilited)
            return 0;
        GrafPtr saved = nullptr;
        lg_qd_getport(&saved);
        lg_qd_setport(w);
        PenState pen;
        lg_qd_getpenstate(&pen);
        lg_qd_pennormal();
        const Rect r = w->portRect;
        // The icon is a 15-pixel box in the bottom right corner of the content.
        Rect box{static_cast<SInt16>(r.bottom - 15), static_cast<SInt16>(r.right - 15), r.bottom, r.right};
        lg_qd_penpat(&white);
        PaintRect(&box);
        lg_qd_penpat(&black);
        // The frame reaches one pixel past the port rectangle on the right and at the bottom, so
        // of its four lines the top and left ones fall inside the window.
        Rect frame{box.top, box.left, static_cast<SInt16>(box.bottom + 1), static_cast<SInt16>(box.right + 1)};
        FrameRect(&frame);
        lg_qd_setpenstate(&pen);
        lg_qd_setport(saved);
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace lg_wm

namespace {

SInt32 wdef0_entry(SInt16 variant, WindowPtr w, SInt16 message, SInt32 param)
{
    return wdef0(variant, w, message, param);
}

bool windows_ready = false;

} // namespace

/* ---- InitWindows -------------------------------------------------------------------------------- */

void lg_window_initwindows()
{
    // A second call must not make new ports or empty the lists, as the windows already open would
    // be lost.
    if (windows_ready)
        return;
    windows_ready = true;
    SaveVisRgn = lg_qd_newrgn();
    unsigned char name[32];
    lg_base_strc2p("Standard window", name);
    native_wdef = lg_darudivo_code_resource(kWDEF, 0, name, reinterpret_cast<ProcPtr>(&wdef0_entry));
    InitMenus();
    lg_palette_initpalettes();
    lg_qd_gui_background_hook = &lg_window_port_gui_background;
    WMgrPort = reinterpret_cast<GrafPtr>(lg_memory_newptrclear(sizeof(GrafPort)));
    lg_qd_openport(WMgrPort);
    WMgrCPort = reinterpret_cast<CGrafPtr>(lg_memory_newptrclear(sizeof(CGrafPort)));
    lg_qd_opencport(WMgrCPort);
    WindowList = nullptr;
    tail = nullptr;
    GrayRgn = lg_qd_newrgn();
    Rect gray = device_rect();
    // GrayRgn is the desktop without the menu bar, which ClipAbove and the zoom rectangle of new
    // windows use.
    gray.top = static_cast<SInt16>(gray.top + MBarHeight);
    lg_qd_rectrgn(GrayRgn, &gray);
    PaintWhite = 1;
    SaveUpdate = 1;
    // The default record has no owner and is put in the list before any window. As new records are
    // added at the head, it stays last, where GetAuxWin looks for it.
    AuxWinHandle def = reinterpret_cast<AuxWinHandle>(lg_memory_newhandleclear(sizeof(AuxWinRec)));
    if (!def)
        lg_error("InitWindows: no memory for the default auxiliary window record");
    (**def).awCTable = window_ctab_resource(0);
    AuxWinHead = def;
    // The list has been started anew, so the index must be built again at the next lookup.
    aux_index.made = false;
    CurDragAction = nullptr;
    DragHook = nullptr;
    GhostWindow = nullptr;
    CurActivate = nullptr;
    CurDeactive = nullptr;
    InitDialogs(nullptr);
    register_default_kinds();
}
