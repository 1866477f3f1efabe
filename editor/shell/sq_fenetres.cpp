/* The registry of the editor's windows and dialogs, with the procedures
 * each registered, and the window operations the modules call instead of
 * the Window Manager. */
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/sq_records.h"
#include "editor/shell/winref.h"

#include "editor/model/console.h"
#include "editor/model/liste.h"

#include <mac/Appearance.h>
#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

// Keeps a list of relocatable records, each pairing a window with the procedures that serve it.
// SqWindowsInit creates the list, SqAddWindow and SqAddDialog fill it through one common function,
// and SqRmveWind takes a record out and frees it. GetWDHandler leads from a window to its record;
// the update, close and activate operations take that record and set the port to its window before
// they call its procedure. Growing and zooming mark the record as resized, and the next update
// hands that mark to the update procedure, then clears it.
constexpr SInt16 kDialogKind = 2;
// Compared with a strict "greater than", so root controls are made from version 0x100 up.
constexpr SInt16 kApparence = 0x0FF;
// CreateRootControl answers this when the window already has a root control, which counts as
// success here.
constexpr OSErr kErrRacineExiste = -30587;
/* The attribute bits of a graphics device: a screen, and an active one. */
constexpr SInt16 kEcranAttribut = 13;
constexpr SInt16 kEcranActif = 15;

/* A zoomable window's data: its user and standard states. */
struct EtatsZoom {
    // The order of the two fields matters: SqDoZoom lays this structure over the block at
    // dataHandle and writes only the second rectangle.
    Rect utilisateur;
    Rect standard;
};

// Nil until SqWindowsInit runs; GetWDHandler and SqSParcoursFenetre test for that and answer nil
// or 0.
Liste *g_fenetres = nullptr;

WindowPeek peek(WindowPtr w)
{
    return reinterpret_cast<WindowPeek>(w);
}

// One step of the list walk behind GetWDHandler: a match answers the record itself, which is never
// 0, and anything else answers 0 so that the search goes on.
std::intptr_t cherche(void *donnee, std::intptr_t fenetre, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    wExt r = static_cast<wExt>(donnee);
    return (*r)->window == reinterpret_cast<WindowPtr>(fenetre) ? reinterpret_cast<std::intptr_t>(r) : 0;
}

// The callback travels through the walk as an integer argument and is cast back here, so it must
// really be a SqFenetreProc.
std::intptr_t appelle(void *donnee, std::intptr_t proc, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return reinterpret_cast<SqFenetreProc>(proc)(static_cast<wExt>(donnee));
}

/* The dialog's updater: its items within what the update left visible. */
void metAJourDialogue(UInt8)
{
    // Relies on SqDoUpdate, which has set the port to the dialog and called BeginUpdate; that call
    // narrows visRgn to the part that needs redrawing.
    GrafPtr port = nullptr;
    GetPort(&port);
    UpdateDialog(port, port->visRgn);
}

// A failure here is only reported: the window is registered all the same, without a root control.
void avant_enregistrement(WindowPtr w)
{
    if (SqEnvAppearanceVersion() > kApparence) {
        ControlHandle racine = nullptr;
        const OSErr err = CreateRootControl(w, &racine);
        if (err != noErr && err != kErrRacineExiste)
            AfficheNb("Sq AddWindow:Create RootControl err = ", err);
    }
}

// Shared by windows and dialogs. Answers nil when the record cannot be allocated, and then the
// list and the current port are left as they were. There is no test for a window already
// registered, so a second call adds a second record.
wExt nouvel_enregistrement(WindowPtr w, SqMouseProc mouse, SqKeyProc key, SqUpdateProc update, SqCloseProc close,
                           SqDisposeProc dispose, SqIdleProc idle, Boolean frontOnly)
{
    avant_enregistrement(w);
    wExt r = reinterpret_cast<wExt>(NewHandleClear(sizeof(wExtRec)));
    if (!r || !*r) {
        TxPutErrorMessage(" Sq AddWindow:NewHandle==NULL");
        return nullptr;
    }
    wExtRec &e = **r;
    e.window = w;
    e.dispose = dispose;
    e.mouse = mouse;
    e.key = key;
    e.update = update;
    // The caller does not pass this procedure; it is looked up from the window.
    e.activate = GetActivateHandlerProc(w);
    e.close = close;
    e.idle = idle;
    e.dialogEvent = nullptr;
    e.spare = 0;
    SqEnvGetGrowRect(&e.grow);
    // The first update must not announce a change of size, so the mark starts at 0 and only
    // SqDoGrow and SqDoZoom set it.
    e.resized = 0;
    e.frontOnly = frontOnly ? 1 : 0;
    e.updateOnSize = 1;
    AjoutListe(g_fenetres, r);
    SetPort(w);
    return r;
}

} // namespace

Liste *SqGetFenetres()
{
    return g_fenetres;
}

// May be called again: the old list is destroyed first, and the windows registered in it are no
// longer found.
void SqWindowsInit()
{
    if (g_fenetres)
        DetruireListe(g_fenetres);
    g_fenetres = CreerListe();
}

void SqAddWindow(WindowPtr window, SqMouseProc mouse, SqKeyProc key, SqUpdateProc update, SqCloseProc close,
                 SqDisposeProc dispose, SqIdleProc idle, Boolean frontOnly)
{
    (void)nouvel_enregistrement(window, mouse, key, update, close, dispose, idle, frontOnly);
}

// A dialog gets no mouse, key or idle procedure, and its updating is always done by
// metAJourDialogue. The event procedure is stored afterwards, only if the record could be made.
void SqAddDialog(DialogPtr dialog, SqDialogEventProc eventProc, SqCloseProc close, SqDisposeProc dispose)
{
    if (wExt r = nouvel_enregistrement(dialog, nullptr, nullptr, &metAJourDialogue, close, dispose, nullptr, false))
        (*r)->dialogEvent = eventProc;
}

// Removes the registration only; disposing of the window itself is left to its dispose procedure
// or to the caller.
void SqRmveWind(WindowPtr window)
{
    wExt r = GetWDHandler(window);
    if (!r) {
        TxPutErrorMessage("SqRmveWind:wExt==NULL");
        return;
    }
    // The dispose procedure runs while the record is still in the list, so it can still look it
    // up. It must not call SqRmveWind for the same window, which would find the record and run the
    // procedure again.
    if ((*r)->dispose) {
        SetPort(window);
        (*r)->dispose();
    }
    // Out of the list before the handle is freed, so that no walk meets a dead record.
    EnleveElement(g_fenetres, r);
    DisposeHandle(reinterpret_cast<Handle>(r));
}

void SqSetGrow(WindowPtr window, const Rect *limits)
{
    wExt r = GetWDHandler(window);
    if (r && limits)
        (*r)->grow = *limits;
}

// Replaces both settings together: a caller that changes only the procedure must pass the
// frontOnly value it wants to keep.
void SqSetIdle(WindowPtr window, SqIdleProc idle, Boolean frontOnly)
{
    if (wExt r = GetWDHandler(window)) {
        (*r)->idle = idle;
        (*r)->frontOnly = frontOnly ? 1 : 0;
    }
}

void SqSetFUpdate(WindowPtr window, Boolean flag)
{
    if (wExt r = GetWDHandler(window))
        (*r)->updateOnSize = flag ? 1 : 0;
}

void SqSSetEventProc(wExt record, SqDialogEventProc proc)
{
    if (record && *record)
        (*record)->dialogEvent = proc;
}

// Answers nil for a nil window, for a registry not yet created and for a window nobody registered,
// so callers must test the result.
wExt GetWDHandler(WindowPtr window)
{
    if (!window || !g_fenetres)
        return nullptr;
    return reinterpret_cast<wExt>(ParcoursListe(g_fenetres, &cherche, reinterpret_cast<std::intptr_t>(window)));
}

// Hides the records of modal windows; GetDialogEventProcPtr is the counterpart that answers for
// modal ones only.
wExt GetWHandler(WindowPtr window)
{
    if (WindowIsModal(window))
        return nullptr;
    return GetWDHandler(window);
}

SqDialogEventProc GetDialogEventProcPtr(WindowPtr window)
{
    wExt r = GetWDHandler(window);
    if (!r || !WindowIsModal(window))
        return nullptr;
    return (*r)->dialogEvent;
}

Boolean SqSIsFront(wExt record)
{
    return record && *record && (*record)->window == SqFrontNonFloatingWindow();
}

Boolean SqSFrontOnly(wExt record)
{
    return record && *record && (*record)->frontOnly;
}

void SqSSetPort(wExt record)
{
    if (record && *record)
        SetPort((*record)->window);
}

SqKeyProc SqSGetKey(wExt record)
{
    return record && *record ? (*record)->key : nullptr;
}

SqMouseProc SqSGetMouse(wExt record)
{
    return record && *record ? (*record)->mouse : nullptr;
}

SqIdleProc SqSGetIdle(wExt record)
{
    return record && *record ? (*record)->idle : nullptr;
}

// Answers what the walk gives back, or 0 when there is no callback or no registry.
std::intptr_t SqSParcoursFenetre(SqFenetreProc callback)
{
    if (!callback || !g_fenetres)
        return 0;
    return ParcoursListe(g_fenetres, &appelle, reinterpret_cast<std::intptr_t>(callback));
}

/* ---- Window operations ---------------------------------------------------- */

void SqShowWindow(WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("SqShowWindow:windowToShow==NULL");
        return;
    }
    ShowReferencedWindow(w);
}

void SqHideWindow(WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("SqHideWindow:windowToHide==NULL");
        return;
    }
    HideReferencedWindow(w);
}

// Only hides: the window and its record both survive, and SqShowWindow can bring it back.
void SqCloseWindow(WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("SqCloseWindow:wExt==NULL");
        return;
    }
    HideReferencedWindow(w);
}

void SqSelectWindow(WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("SqSelectWindow:windowToSelect==NULL");
        return;
    }
    SelectReferencedWindow(w);
}

void SqDisposeWindow(WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("SqDisposeWindow:wExt==NULL");
        return;
    }
    DisposeWindowReference(w);
}

void SqMoveWindow(WindowPtr w, SInt16 h, SInt16 v)
{
    if (!w) {
        TxPutErrorMessage("Sq MoveWindow:wExt==NULL");
        return;
    }
    // The last argument keeps the window at its place in the front-to-back order.
    MoveWindow(w, h, v, false);
}

void SqDragWindow(WindowPtr w, const EventRecord *event)
{
    if (!w) {
        TxPutErrorMessage("Sq DragWindow:wExt==NULL");
        return;
    }
    Rect limite{};
    SqEnvGetDragRect(&limite);
    DragReferencedWindow(w, event ? event->where : Point{}, &limite);
}

void SqGetWindowPortRect(Rect *rect, WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("Sq GetWindowPortRect:wExt==NULL");
        return;
    }
    if (rect)
        *rect = w->portRect;
}

void SqDisposeDialog(DialogPtr d)
{
    if (!d) {
        TxPutErrorMessage("SqDisposeDialog:dlog==NULL");
        return;
    }
    // DisposeDialog frees dialog data that an ordinary window does not have, so the kind is
    // checked first.
    if (peek(d)->windowKind != kDialogKind) {
        TxPutErrorMessage("SqDisposeDialog:dlog is not a dialogKind");
        return;
    }
    DisposeDialog(d);
}

WindowPtr SqFrontWindow()
{
    return SqFrontNonFloatingWindow();
}

// Top and left are global coordinates, while bottom and right receive the height and width less
// 16. A content of 300 by 400 whose corner is at (50, 20) gives top 50, left 20, bottom 284, right
// 384.
void SqGetWindowBoundsRect(Rect *out, WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("Sq GetWindowBoundsRect:wExt==NULL");
        return;
    }
    if (!out) {
        TxPutErrorMessage("Sq GetWindowBoundsRect:pBoundsRect==NULL");
        return;
    }
    PortSauve sauve;
    SetPort(w);
    Point coin{w->portRect.top, w->portRect.left};
    LocalToGlobal(&coin);
    out->top = coin.v;
    out->left = coin.h;
    out->bottom = static_cast<SInt16>(w->portRect.bottom - w->portRect.top - 16);
    out->right = static_cast<SInt16>(w->portRect.right - w->portRect.left - 16);
}

Rect SqGetWindowGlobalRect(WindowPtr w)
{
    if (!w) {
        TxPutErrorMessage("Sq GetWindowGlobalRect:wExt==NULL");
        return Rect{0, 0, 0, 0};
    }
    PortSauve sauve;
    SetPort(w);
    // LocalToGlobal works on the current port, hence the SetPort above; PortSauve puts the
    // caller's port back on return.
    Point hautGauche{w->portRect.top, w->portRect.left}, basDroite{w->portRect.bottom, w->portRect.right};
    LocalToGlobal(&hautGauche);
    LocalToGlobal(&basDroite);
    return Rect{hautGauche.v, hautGauche.h, basDroite.v, basDroite.h};
}

/* The steps of the fitting keep their order, with one more cut after the
 * moves: a rectangle moved up from below the screen is then cut to fit,
 * so that the window always ends wholly on the screen. */
Rect SqFitWithinBounds(std::int64_t top, std::int64_t left, std::int64_t bottom, std::int64_t right)
{
    // Takes 64-bit values so that the sums below cannot overflow a 16-bit coordinate. Without a
    // main screen port the rectangle is only clamped to the SInt16 range.
    if (GrafPtr ecran = SqEnvGetMainScreenPort()) {
        const Rect s = ecran->portRect;
        const std::int64_t minTop = s.top + 21 + SqEnvGetMenuBarHeight();
        const std::int64_t minLeft = s.left + 3;
        const std::int64_t maxBottom = s.bottom - 3;
        const std::int64_t maxRight = s.right - 3;
        // Sizes are cut before any move, so a rectangle moved to the top or left limit also fits
        // at the other end.
        if (bottom - top > maxBottom - minTop)
            bottom = top + (maxBottom - minTop);
        if (right - left > maxRight - minLeft)
            right = left + (maxRight - minLeft);
        auto deplace = [&](std::int64_t dv, std::int64_t dh) {
            top += dv;
            bottom += dv;
            left += dh;
            right += dh;
        };
        // With a 480 by 640 screen at (0, 0) and a menu bar of 20, the limits are 41, 3, 477 and
        // 637. A rectangle from top 500 to bottom 600 moves up by 43, to 457 and 557, and its
        // bottom is then cut to 477.
        if (top >= maxBottom)
            deplace(maxBottom - 20 - top, 0);
        if (left >= maxRight)
            deplace(0, maxRight - 20 - left);
        if (top < minTop)
            deplace(minTop - top, 0);
        if (left < minLeft)
            deplace(0, minLeft - left);
        bottom = std::min(bottom, maxBottom);
        right = std::min(right, maxRight);
    }
    auto coordonnee = [](std::int64_t x) {
        return static_cast<SInt16>(std::clamp<std::int64_t>(x, INT16_MIN, INT16_MAX));
    };
    return Rect{coordonnee(top), coordonnee(left), coordonnee(bottom), coordonnee(right)};
}

void SqResizeWithinBoundsRect(Rect *r)
{
    if (r && SqEnvGetMainScreenPort())
        *r = SqFitWithinBounds(r->top, r->left, r->bottom, r->right);
}

void SqDoGrow(wExt record, WindowPtr window, Point where)
{
    if (!window)
        return;
    // A window without a record falls back on the environment's general limits.
    Rect limites{};
    if (record && *record)
        limites = (*record)->grow;
    else
        SqEnvGetGrowRect(&limites);
    // GrowWindow answers 0 when the size did not change; otherwise the height is in the high word
    // and the width in the low word.
    const SInt32 taille = GrowWindow(window, where, &limites);
    if (!taille)
        return;
    const Boolean maj = record && *record ? (*record)->updateOnSize : false;
    SizeWindow(window, static_cast<SInt16>(taille & 0xFFFF), static_cast<SInt16>(taille >> 16), maj);
    SetPort(window);
    InvalRect(&window->portRect);
    if (record && *record)
        (*record)->resized = 1;
}

void SqDoZoom(wExt record, WindowPtr window, SInt16 part)
{
    if (!window)
        return;
    PortSauve sauve;
    SetPort(window);
    // Clip and content are reset to the old size before the zoom, so that nothing of the former
    // drawing stays behind.
    ClipRect(&window->portRect);
    EraseRect(&window->portRect);
    if (part == inZoomOut && SqEnvHasColor()) {
        // The content rectangle is shifted to global coordinates to be compared with the screens'
        // rectangles.
        Rect global = window->portRect;
        Point coin{global.top, global.left};
        LocalToGlobal(&coin);
        OffsetRect(&global, static_cast<SInt16>(coin.h - global.left), static_cast<SInt16>(coin.v - global.top));
        GDHandle meilleur = nullptr;
        // Starting at -1 lets an active screen with no overlap win over none at all, so a window
        // lying off every screen still gets a device.
        long plusGrande = -1;
        for (GDHandle g = GetDeviceList(); g; g = GetNextDevice(g)) {
            if (!TestDeviceAttribute(g, kEcranAttribut) || !TestDeviceAttribute(g, kEcranActif))
                continue;
            Rect commun{};
            long aire = 0;
            if (SectRect(&global, &(**g).gdRect, &commun))
                aire = static_cast<long>(commun.bottom - commun.top) * (commun.right - commun.left);
            if (aire > plusGrande) {
                plusGrande = aire;
                meilleur = g;
            }
        }
        WindowPeek p = peek(window);
        if (meilleur && p->dataHandle && *p->dataHandle && p->strucRgn && *p->strucRgn) {
            // The height of the title bar, from the top of the structure region to the content.
            // With the content at 60 and the structure at 40 it is 19; on the main screen a menu
            // bar of 20 makes 39, and the zoomed top lands at 42.
            SInt16 titre = static_cast<SInt16>(global.top - ((**p->strucRgn).rgnBBox.top + 1));
            if (meilleur == GetMainDevice())
                titre = static_cast<SInt16>(titre + SqEnvGetMenuBarHeight());
            Rect standard = (**meilleur).gdRect;
            standard.left = static_cast<SInt16>(standard.left + 3);
            standard.top = static_cast<SInt16>(standard.top + titre + 3);
            standard.right = static_cast<SInt16>(standard.right - 3);
            standard.bottom = static_cast<SInt16>(standard.bottom - 3);
            reinterpret_cast<EtatsZoom *>(*p->dataHandle)->standard = standard;
        }
    }
    // ZoomWindow reads the standard state when zooming out, so it must have been written by now.
    ZoomWindow(window, part, false);
    ValidateWindowList();
    InvalRect(&window->portRect);
    if (record && *record)
        (*record)->resized = 1;
}

void SqDoClose(wExt record, const EventRecord *event)
{
    if (!record || !*record)
        return;
    SetPort((*record)->window);
    /* The close procedure may remove the record: nothing of it is read
     * after the call. */
    if (SqCloseProc fermer = (*record)->close)
        fermer(event ? event->modifiers : 0);
    // The window may be gone by now, so the port moves to one that does not depend on it.
    SetPort(SqEnvGetMainScreenPort());
}

void SqDoUpdate(wExt record)
{
    if (!record || !*record)
        return;
    PortSauve sauve;
    WindowPtr w = (*record)->window;
    SetPort(w);
    // BeginUpdate and EndUpdate run even without an update procedure; otherwise the update region
    // would stay and the update event would come back.
    BeginUpdate(w);
    if (SqUpdateProc maj = (*record)->update) {
        // The procedure learns whether the size changed since its last call, and the mark is
        // cleared once it has run.
        maj((*record)->resized);
        (*record)->resized = 0;
    }
    EndUpdate(w);
}

void SqDoActivate(wExt record, Boolean active)
{
    if (!record || !*record || !(*record)->activate)
        return;
    PortSauve sauve;
    SetPort((*record)->window);
    (*record)->activate((*record)->window, active);
}

// The window must not be nil. When several controls carry the same reference, the first in the
// window's list is answered.
ControlHandle SqControleDeReference(WindowPtr fenetre, SRefCon reference)
{
    for (ControlHandle c = reinterpret_cast<WindowPeek>(fenetre)->controlList; c; c = (*c)->nextControl)
        if (GetControlReference(c) == reference)
            return c;
    return nullptr;
}

void SqErreurNombre(const char *texte, SInt32 n)
{
    char ligne[128];
    // Text beyond 127 characters is cut, never written past the buffer.
    std::snprintf(ligne, sizeof ligne, "%s%d", texte, static_cast<int>(n));
    TxPutErrorMessage(ligne);
}
