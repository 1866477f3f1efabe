/* Window references: the layer through which the editor makes, shows,
 * hides and drags its windows, and which keeps the floating ones apart. */
#include "editor/shell/winref.h"

#include "editor/shell/shell.h"

#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/LowMem.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <vector>

namespace {

constexpr SInt16 kDialogKind = 2;
// Key 55 in the GetKeys map: 55 >> 3 selects byte 6 and 55 & 7 selects bit 7 of it.
constexpr UInt32 kCommandKeyCode = 55;

WindowPeek peek(WindowPtr w)
{
    return reinterpret_cast<WindowPeek>(w);
}

/* The windows this layer made: only they have its fields behind the
 * record (a dialog's record goes on with the Dialog Manager's). */
std::vector<WindowPtr> &nos_fenetres()
{
    static std::vector<WindowPtr> v;
    return v;
}

// Null for a window absent from the list, such as one the Dialog Manager made, so callers must
// test the result. The cast holds because the window record is the first member of
// SqWindowStorage.
SqWindowStorage *storage(WindowPtr w)
{
    const auto &v = nos_fenetres();
    if (!w || std::find(v.begin(), v.end(), w) == v.end())
        return nullptr;
    return reinterpret_cast<SqWindowStorage *>(w);
}

void appelle(WindowPtr w, Boolean actif)
{
    if (SqWindowStorage *s = storage(w))
        if (WindowActivateHandler h = s->activate)
            h(w, actif);
}

bool commande_enfoncee()
{
    UInt32 touches[4] = {};
    GetKeys(touches);
    // Read as bytes, so that the byte order of the 32-bit words does not matter.
    const auto *octets = reinterpret_cast<const UInt8 *>(touches);
    return (octets[kCommandKeyCode >> 3] >> (kCommandKeyCode & 7)) & 1;
}

} // namespace

SInt16 SqWindowDefinition(UInt32 attributes, Boolean appearance)
{
    const UInt32 classe = attributes & kSqClassMask;
    const bool zoom = attributes & kSqAttrZoomBox;
    const bool grow = attributes & kSqAttrGrowBox;
    const bool modal = attributes & kSqAttrModal;
    // Row order of the tables below: zoom counts 2 and grow counts 1. A classic document with both
    // takes entry 3, definition 8; with neither, entry 0, definition 4. The modal bit is tested
    // first and makes both boxes irrelevant.
    const int index = (zoom ? 2 : 0) + (grow ? 1 : 0);
    if (classe == kSqClassDocument || classe == kSqClassDocument2) {
        if (modal)
            return appearance ? 1043 : 5;
        constexpr SInt16 classic[] = {4, 0, 12, 8};
        constexpr SInt16 theme[] = {1024, 1025, 1030, 1031};
        return appearance ? theme[index] : classic[index];
    }
    if (classe == kSqClassFloating) {
        if (modal)
            return appearance ? 1043 : 5;
        constexpr SInt16 classic[] = {2052, 2048, 2060, 2056};
        constexpr SInt16 theme[] = {1057, 1059, 1069, 1071};
        return appearance ? theme[index] : classic[index];
    }
    if (classe == kSqClassDialog) {
        if (modal)
            return appearance ? 1042 : 1;
        if (attributes & kSqAttrShadow)
            return appearance ? 1041 : 3;
        return appearance ? 1040 : 2;
    }
    // The class bits must match one class exactly: 0x3000, document and floating together, ends
    // here.
    return -1;
}

OSErr NewWindowReference(WindowPtr *out, const Rect *bounds, ConstStr255Param title, Boolean visible,
                         UInt32 attributes, WindowPtr behind, SRefCon refCon, WindowActivateHandler activate)
{
    // Cleared first, so that each failing return below leaves the caller a null window.
    if (out)
        *out = nullptr;
    const UInt32 classe = attributes & kSqClassMask;
    const SInt16 definition = SqWindowDefinition(attributes, SqEnvAppearanceVersion() != 0);
    if (definition < 0)
        return kSqRefUnknownClass;
    WindowPtr devant = reinterpret_cast<WindowPtr>(-1);
    if (classe == kSqClassFloating) {
        // A null behind puts the window at the back, which a floating one may take only while no
        // window is visible; otherwise it must go in front of all or behind another floating
        // window.
        if (!behind) {
            for (WindowPeek p = peek(FrontWindow()); p; p = p->nextWindow)
                if (p->visible)
                    return kSqRefPlacement;
        } else if (behind != devant && peek(behind)->windowKind != kSqFloatingKind) {
            return kSqRefPlacement;
        }
    } else if (classe == kSqClassDialog && behind != devant) {
        return kSqRefPlacement;
    }
    // Cleared memory: the handler starts null and wasVisible starts 0.
    auto *place = reinterpret_cast<SqWindowStorage *>(NewPtrClear(sizeof(SqWindowStorage)));
    if (MemError() != noErr || !place)
        return kSqRefNoMemory;
    const bool fermeture = classe != kSqClassDialog && (attributes & kSqAttrCloseBox);
    // Created hidden whatever the caller asked: the handler is not installed yet, and
    // ShowReferencedWindow below does nothing for a window already visible. Of the definition, the
    // low four bits are passed: 2060 gives 12.
    WindowPtr w = NewCWindow(place, bounds, title, false, static_cast<SInt16>(definition & 15), behind, fermeture,
                             refCon);
    if (!w) {
        // No window took the storage over, so it is released here.
        DisposePtr(reinterpret_cast<Ptr>(place));
        return kSqRefNoMemory;
    }
    if (classe == kSqClassFloating) {
        lg_darudivo_floating_window(w, true);
        // IsFloating reads this kind, so it must be set before the window is shown, or showing it
        // would deactivate the front document.
        peek(w)->windowKind = kSqFloatingKind;
    }
    // Registered before the next line, since storage() answers null for an unlisted window.
    nos_fenetres().push_back(w);
    storage(w)->activate = activate;
    if (visible)
        ShowReferencedWindow(w);
    if (out)
        *out = w;
    return noErr;
}

/* The main loop leaves activate events alone: activation goes through this
 * layer. A document that another one replaces in front is told so, or it
 * stays the one that keys and menus act on (a console that opened a model
 * kept Select All). */
void ShowReferencedWindow(WindowPtr w)
{
    if (!w || peek(w)->visible)
        return;
    // Read before ShowWindow, which may change the answer. A floating window leaves the document
    // active, hence null.
    WindowPtr avant = IsFloating(w) ? nullptr : SqFrontNonFloatingWindow();
    ShowWindow(w);
    if (avant && avant != w && SqFrontNonFloatingWindow() == w)
        appelle(avant, false);
    appelle(w, true);
}

void HideReferencedWindow(WindowPtr w)
{
    if (!w || !peek(w)->visible)
        return;
    // Noted while the window is still visible: once hidden, it can no longer be found as the front
    // one.
    const bool devant = !IsFloating(w) && SqFrontNonFloatingWindow() == w;
    if (!IsFloating(w)) {
        HiliteWindow(w, false);
        appelle(w, false);
    }
    HideWindow(w);
    // Hiding a document that was not in front leaves the active one as it was, so no other window
    // is told anything.
    if (devant)
        if (WindowPtr apres = SqFrontNonFloatingWindow())
            appelle(apres, true);
}

void SelectReferencedWindow(WindowPtr w)
{
    if (!w)
        return;
    WindowPtr avant = SqFrontNonFloatingWindow();
    SelectWindow(w);
    // Selecting a palette, or the document already in front, changes no activation.
    if (IsFloating(w) || avant == w)
        return;
    if (avant)
        appelle(avant, false);
    appelle(w, true);
}

void DisposeWindowReference(WindowPtr w)
{
    if (!w)
        return;
    // Hidden while still listed, so that its handler hears the deactivation and the next document
    // is activated.
    HideReferencedWindow(w);
    auto &v = nos_fenetres();
    // Unlisted before its memory goes: a later window could be given the same address, and
    // storage() would accept a stale pointer.
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
    /* DisposeWindow releases the storage this layer allocated with it. */
    DisposeWindow(w);
}

void DragReferencedWindow(WindowPtr w, Point start, const Rect *limitRect)
{
    if (!w || !limitRect || !WaitMouseUp())
        return;
    Rect limite = *limitRect;
    // Keeps the pointer 4 pixels below the menu bar: with a bar of 20, the top limit is at least
    // 24.
    const SInt16 haut = static_cast<SInt16>(SqEnvGetMenuBarHeight() + 4);
    if (limite.top < haut)
        limite.top = haut;
    GrafPtr sauve = nullptr;
    GetPort(&sauve);
    GrafPtr ecran = nullptr;
    GetWMgrPort(&ecran);
    SetPort(ecran);
    SetClip(GetGrayRgn());
    // With the Command key down the window is dragged in its place, without coming to the front:
    // the outline is clipped by the windows above it and the selection at the end is skipped.
    const bool commande = commande_enfoncee();
    if (commande)
        ClipAbove(peek(w));
    else if (!IsFloating(w))
        ClipAbove(peek(FrontWindow()));
    // DragGrayRgn may alter the region it is given, so the window's own structure region is not
    // lent to it.
    RgnHandle copie = NewRgn();
    CopyRgn(peek(w)->strucRgn, copie);
    const SInt32 d = DragGrayRgn(copie, start, &limite, &limite, 0, nullptr);
    SetPort(sauve);
    // The vertical move is in the high word, the horizontal one in the low word: 0x000AFFFB is 10
    // down and 5 to the left. A low word of 0x8000 means the button was released outside the
    // limits, and nothing moves.
    const SInt16 dv = static_cast<SInt16>(d >> 16);
    const SInt16 dh = static_cast<SInt16>(d & 0xFFFF);
    if (d != 0 && static_cast<UInt16>(dh) != 0x8000) {
        // The content region is in global coordinates, which is what MoveWindow expects for the
        // new corner.
        const Rect contenu = (**peek(w)->contRgn).rgnBBox;
        MoveWindow(w, static_cast<SInt16>(contenu.left + dh), static_cast<SInt16>(contenu.top + dv), false);
    }
    if (!commande)
        SelectWindow(w);
    DisposeRgn(copie);
}

void ActivateFloatersAndFirstDocumentWindow()
{
    WindowPtr w = SqFrontNonFloatingWindow();
    if (!w)
        return;
    HiliteWindow(w, true);
    appelle(w, true);
}

void DeactivateFloatersAndFirstDocumentWindow()
{
    WindowPtr w = SqFrontNonFloatingWindow();
    if (!w || !peek(w)->visible)
        return;
    HiliteWindow(w, false);
    appelle(w, false);
}

/* The GUI layer keeps floating windows in their place: nothing to do on
 * suspend and resume, and the window list needs no repair. */
void SuspendFloatingWindows() {}
void ResumeFloatingWindows() {}
void ValidateWindowList() {}

/* The palettes stand first in the window list, above the documents: the
 * window that keys and menus act on is the first visible one after them. */
WindowPtr SqFrontNonFloatingWindow()
{
    for (WindowPeek p = peek(FrontWindow()); p; p = p->nextWindow)
        if (p->visible && !IsFloating(reinterpret_cast<WindowPtr>(p)))
            return reinterpret_cast<WindowPtr>(p);
    return nullptr;
}

WindowPtr LastFloatingWindow()
{
    return nullptr;
}

WindowPtr LastVisibleFloatingWindow()
{
    return nullptr;
}

// Null answers false, so callers need not test first.
Boolean IsFloating(WindowPtr w)
{
    return w && peek(w)->windowKind == kSqFloatingKind;
}

Point FloatingWindowOrigin()
{
    Point p{0, 0};
    lg_darudivo_floating_bar_origin(&p.h, &p.v);
    return p;
}

Boolean WindowIsModal(WindowPtr w)
{
    if (!w || peek(w)->windowKind != kDialogKind)
        return false;
    if (SqEnvAppearanceVersion() != 0)
        return true;
    // Without Appearance the variant decides: 1, 3 and 5 are also the classic numbers
    // SqWindowDefinition gives for a modal dialog, a shadowed one and a modal document.
    const SInt16 variante = GetWVariant(w);
    return variante == 1 || variante == 3 || variante == 5;
}

void SqParcoursFloating(SqFloatingProc callback, std::intptr_t a, std::intptr_t b, std::intptr_t c)
{
    if (!callback)
        return;
    // Stops at the first window of another kind, relying on palettes standing first in the list;
    // hidden ones are skipped. The next link is read after the callback returns, so the callback
    // must not dispose of its window.
    for (WindowPeek p = peek(FrontWindow()); p && p->windowKind == kSqFloatingKind; p = p->nextWindow)
        if (p->visible)
            callback(reinterpret_cast<WindowPtr>(p), a, b, c);
}

void GetWindowPortRect(WindowPtr w, Rect *rect)
{
    if (w && rect)
        *rect = w->portRect;
}

Boolean GetWindowVisible(WindowPtr w)
{
    return w && peek(w)->visible;
}

// Changes the flag alone: nothing is drawn and no handler is called. ShowReferencedWindow and
// HideReferencedWindow test this same flag, and return at once if it already has their value.
void SetWindowVisible(WindowPtr w, Boolean visible)
{
    if (w)
        peek(w)->visible = visible;
}

Boolean GetWindowHilite(WindowPtr w)
{
    return w && peek(w)->hilited;
}

void SetWindowHilite(WindowPtr w, Boolean hilite)
{
    if (w)
        peek(w)->hilited = hilite;
}

// Rewrites one link only; a null next ends the list at this window, and relinking what followed is
// up to the caller.
void SetNextWindow(WindowPtr w, WindowPtr next)
{
    if (w)
        peek(w)->nextWindow = peek(next);
}

// The record's own handle, not a copy: the caller must not dispose of it.
RgnHandle GetContentRegion(WindowPtr w)
{
    return w ? peek(w)->contRgn : nullptr;
}

RgnHandle GetStructureRegion(WindowPtr w)
{
    return w ? peek(w)->strucRgn : nullptr;
}

Handle GetWindowDefProc(WindowPtr w)
{
    return w ? peek(w)->windowDefProc : nullptr;
}

WindowActivateHandler GetActivateHandlerProc(WindowPtr w)
{
    SqWindowStorage *s = storage(w);
    return s ? s->activate : nullptr;
}

void SetActivateHandlerProc(WindowPtr w, WindowActivateHandler handler)
{
    if (SqWindowStorage *s = storage(w))
        s->activate = handler;
}

Boolean GetWasVisible(WindowPtr w)
{
    SqWindowStorage *s = storage(w);
    return s && s->wasVisible;
}

// Kept for callers: no showing or hiding in this layer reads or updates it. Ignored for a window
// the layer did not make.
void SetWasVisible(WindowPtr w, Boolean visible)
{
    if (SqWindowStorage *s = storage(w))
        s->wasVisible = visible;
}

// The head of the whole list, hidden windows included, where FrontWindow gives the first visible
// one.
WindowPtr GetWindowList()
{
    return WindowList;
}

void SetWindowList(WindowPtr w)
{
    WindowList = w;
}
