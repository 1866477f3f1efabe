/* The graph windows: the record that ties a window, its two scroll bars and
 * its view together, the list they are found in (by window or by view), the
 * parts of a window, creation and disposal, activation, clicks, the close
 * box and the accessors the views call. */
#include "editor/shell/graphwin_internal.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/hooks.h"
#include "editor/model/texttool.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "editor/shell/winref.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cstdlib>
#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void wiDrawIcons(WindowPtr fenetre);

namespace {

// Head of the chain, newest window first. The list owns its records: they come from calloc in
// WiAddWind and are freed by WiDispose, or by echec when a creation fails.
WiWindowRec *g_liste = nullptr;
// The record last created or activated, or set by WiSetCourant. It owns nothing and may be null:
// hiding or disposing of that window clears it, so it must not outlive its record.
WiWindowRec *g_courant = nullptr;
// Counts the windows opened without a position of their own, to stagger them.
UInt16 g_decalage = 0;

constexpr SInt16 kBarreDefilement = 16;
// Marks the horizontal bar; the vertical one keeps the reference 0 given at its creation.
constexpr SRefCon kReferenceBarreH = 4;

void enlever(WiWindowRec *rec)
{
    // Walks the links rather than the records, so the head needs no special case. The record is
    // unlinked, not freed, and one that is not in the list changes nothing.
    for (WiWindowRec **p = &g_liste; *p; p = &(*p)->suivant) {
        if (*p == rec) {
            *p = rec->suivant;
            return;
        }
    }
}

/* The record of the current port's window, as the shell's procedures that
 * are given no window find it. */
WiWindowRec *parPort()
{
    // The port is compared by address with the listed windows, so a port that belongs to another
    // kind of window gives null. Callers must have the right port set.
    GrafPtr port = nullptr;
    GetPort(&port);
    return WiParFenetre(reinterpret_cast<WindowPtr>(port));
}

// Declared ahead because WiAddWind hands these to the shell and the text tool before their bodies
// appear.
void WiMouse(Point *local, UInt32 when, EventModifiers modifiers);
void WiUpdate(UInt8 resized);
void WiCloseProc(EventModifiers modifiers);
void WiDispose();
void WiActivate(WindowPtr window, Boolean active);
void WiTextUpdate(SInt16 resized);
SInt32 WiTextKey(SInt16 character, SInt16 keyCode, EventRecord *event);

// The rectangle is computed from the window, so rec->window must be set first. The bar starts with
// the range 0..0; WiAddWind calls WiFixeBarres once both bars exist.
ControlHandle nouvelleBarre(WiWindowRec *rec, SInt16 part)
{
    Rect r;
    WiGetRect(&r, rec, part);
    static const unsigned char vide[1] = {0};
    return NewControl(rec->window, &r, vide, true, 0, 0, 0, kBarreDefilement, 0);
}

/* A creation that fails half-way takes back everything it made: the
 * record is found by its view until it is freed, and the view belongs to
 * the caller, which keeps it. */
WindowPtr echec(WiWindowRec *rec, WindowPtr window, bool enregistree)
{
    // Unlinked before anything is disposed of, so that procedures called meanwhile no longer find
    // a half-made record. The record may be null when its own allocation failed, which is why the
    // window is passed separately.
    if (rec) {
        enlever(rec);
        if (g_courant == rec)
            g_courant = nullptr;
        rec->vue = nullptr;
    }
    if (enregistree) {
        /* The shell calls the dispose procedure, which finds no record any
         * more; the window is disposed of here. */
        wExt r = GetWDHandler(window);
        if (r)
            (*r)->dispose = nullptr;
        SqRmveWind(window);
    }
    if (window)
        DisposeWindowReference(window);
    if (rec) {
        std::memset(rec, 0, sizeof *rec);
        std::free(rec);
    }
    return nullptr;
}

} // namespace

/* ---- The list ------------------------------------------------------------- */

WiWindowRec *WiParFenetre(WindowPtr window)
{
    if (!window)
        return nullptr;
    // A search by address, newest first. The pointer is compared but never followed, so asking
    // about a window that is not one of these is allowed.
    for (WiWindowRec *r = g_liste; r; r = r->suivant)
        if (r->window == window)
            return r;
    return nullptr;
}

WiWindowRec *WiParVue(Fenetre *vue)
{
    // Null is refused before the search: a record whose view has been cleared would otherwise
    // match it.
    if (!vue)
        return nullptr;
    for (WiWindowRec *r = g_liste; r; r = r->suivant)
        if (r->vue == vue)
            return r;
    return nullptr;
}

WiWindowRec *WiCourant()
{
    return g_courant;
}

void WiSetCourant(WiWindowRec *rec)
{
    g_courant = rec;
}

Boolean IsGWindow(WindowPtr fenetre)
{
    return WiParFenetre(fenetre) != nullptr;
}

Boolean WiCourExist()
{
    return g_courant != nullptr;
}

void WiInit()
{
    // The list is dropped without freeing its records, so this belongs to start-up, before the
    // first window is made.
    g_liste = nullptr;
    g_courant = nullptr;
    g_decalage = 0;
    WiRegionsInit();
    WiResetNextWI();
    FnInit();
}

void WiTerminate()
{
    WiRegionsFin();
}

/* ---- Parts ---------------------------------------------------------------- */

void WiGetRect(Rect *rect, const WiWindowRec *rec, SInt16 part)
{
    *rect = Rect{0, 0, 0, 0};
    // The rectangle has been emptied already, so a caller that goes on after this error holds one
    // that contains no point.
    if (!rec || !rec->window) {
        TxPutErrorMessage("Wi GetRect:wExt==NULL");
        return;
    }
    // For a window of 300 by 400: contents 0,0,282,382; vertical bar -1,382,283,401; horizontal
    // bar 282,242,301,383. The buttons share the strip left of 242, each 17 wide. Bars and buttons
    // overlap the window's edge by a pixel to hide their outer border.
    const Rect p = rec->window->portRect;
    const SInt16 t = p.top, l = p.left, b = p.bottom, r = p.right;
    auto R = [](int top, int left, int bottom, int right) {
        return Rect{static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(bottom),
                    static_cast<SInt16>(right)};
    };
    switch (part) {
    // Asking for no part is legitimate and gives the empty rectangle silently; an unknown number
    // below is reported.
    case kWiRien:
        return;
    case kWiContenu:
        *rect = R(t, l, b - 18, r - 18);
        return;
    case kWiBarreV:
        *rect = R(t - 1, r - 18, b - 17, r + 1);
        return;
    case kWiBarreH:
        *rect = R(b - 18, l + 242, b + 1, r - 17);
        return;
    case kWiReduire:
        *rect = R(b - 18, l - 1, b + 1, l + 16);
        return;
    case kWiAgrandir:
        *rect = R(b - 18, l + 16, b + 1, l + 33);
        return;
    case kWiLoupe:
        *rect = R(b - 18, l + 33, b + 1, l + 50);
        return;
    case kWiMessage:
        *rect = R(b - 18, l + 50, b + 1, l + 225);
        return;
    case kWiCrayon:
        *rect = R(b - 18, l + 225, b + 1, l + 242);
        return;
    default:
        TxPutErrorMessage("Unknown wiPart Wi GetRect");
        return;
    }
}

SInt16 WiFindPart(const WiWindowRec *rec, Point point)
{
    // The first part that contains the point wins. The two bars share one pixel at their corner,
    // and it goes to the horizontal one because that is listed first.
    static constexpr SInt16 ordre[] = {kWiContenu, kWiBarreH, kWiBarreV, kWiReduire,
                                       kWiAgrandir, kWiLoupe, kWiMessage, kWiCrayon};
    for (SInt16 part : ordre) {
        Rect r;
        WiGetRect(&r, rec, part);
        if (PtInRect(point, &r))
            return part;
    }
    return kWiRien;
}

SInt16 WiGetWindowIndexAndHotRect(Point local)
{
    // The point must be in the front window's local coordinates, whatever the current port. If
    // that window is not a graph window, no part is found and the result is 0.
    const WiWindowRec *rec = WiParFenetre(FrontWindow());
    switch (WiFindPart(rec, local)) {
    // Contents and no part give the same 0, so a caller cannot tell them apart from this result.
    case kWiRien:
    case kWiContenu:
        return 0;
    case kWiBarreV:
        return 22;
    case kWiBarreH:
        return 21;
    case kWiReduire:
        return 18;
    case kWiAgrandir:
        return 19;
    case kWiLoupe:
        return 20;
    case kWiMessage:
        return 51;
    case kWiCrayon:
        return 52;
    default:
        TxPutErrorMessage("Wi GetWindowIndexAndHotRect:Unknown Control part");
        return 0;
    }
}

/* ---- Creation ------------------------------------------------------------- */

WindowPtr WiAddWind(Fenetre *vue, ConstStr255Param titre, const Rect *rect, Point *position, SInt16 echelle,
                    const Rect *)
{
    if (!rect) {
        TxPutErrorMessage("Wi AddWind:pRect==NULL");
        return nullptr;
    }
    // Read from the sheet's formalism before anything is made; it decides between a text window
    // and a drawing window with bars. The view must already have its sheet.
    const bool textuel = MFIsTextual(FeGetFormalism(FnGetFeuille(vue))) != 0;
    Rect bornes = *rect;
    // A top of 0 means that no place was chosen. The windows are then staggered by 8 pixels and
    // start over after eight: the first is moved by 10 across and 42 down, the second by 18 and
    // 50, the ninth by 10 and 42 again.
    if (bornes.top == 0) {
        const SInt16 k = static_cast<SInt16>(static_cast<SInt16>(g_decalage++) % 8);
        OffsetRect(&bornes, static_cast<SInt16>(8 * k + 10), static_cast<SInt16>(8 * k + 42));
    }
    WindowPtr window = nullptr;
    const OSErr err = NewWindowReference(&window, &bornes, titre, false, kSqClassDocument | kSqAttrCloseBox |
                                                                          kSqAttrZoomBox | kSqAttrGrowBox,
                                         reinterpret_cast<WindowPtr>(-1), 0, WiActivate);
    if (err != noErr || !window) {
        AfficheNb("Wi AddWind New WindowReference error = ", err);
        return nullptr;
    }
    // Zeroed memory matters: bars, text and message start empty, and other procedures test those
    // pointers while the window is still being built.
    auto *rec = static_cast<WiWindowRec *>(std::calloc(1, sizeof(WiWindowRec)));
    if (!rec) {
        TxPutErrorMessage("Wi AddWind:MyCALLOC==NULL");
        return echec(nullptr, window, false);
    }
    rec->window = window;
    rec->vue = vue;
    // Without a position the origin stays at 0, 0.
    if (position) {
        rec->origineV = position->v;
        rec->origineH = position->h;
    }
    rec->echelle = echelle;
    // From here on the window can be found by the procedures below, and a failure has to go
    // through echec with the record so that it is unlinked.
    rec->suivant = g_liste;
    g_liste = rec;
    // Height first, then width.
    WiFixeTaille(rec, static_cast<SInt16>(bornes.bottom - bornes.top), static_cast<SInt16>(bornes.right - bornes.left));

    // A textual window takes its scrolling and closing from the text tool and returns early,
    // without bars. It is not registered through SqAddWindow, hence the false given to echec.
    if (textuel) {
        rec->texte = TxNewWindow(window, WiCloseProc, WiDispose);
        if (!rec->texte) {
            TxPutErrorMessage("Wi AddWind:TxNewWindow==NULL");
            return echec(rec, window, false);
        }
        // Replaces the text window's update and key handling, so that the view is redrawn and the
        // model told of changes.
        TxSetUpdate(rec->texte, WiTextUpdate);
        TxSetTKey(rec->texte, WiTextKey);
        g_courant = rec;
        return window;
    }

    // Registered before the bars are made; a failure after this point passes true to echec, which
    // takes the window off the shell's list again.
    SqAddWindow(window, WiMouse, TtKey, WiUpdate, WiCloseProc, WiDispose, TtIdle, true);
    rec->barreH = nouvelleBarre(rec, kWiBarreH);
    if (!rec->barreH) {
        TxPutErrorMessage("Wi AddWind:NewControl scrollBar is NULL");
        return echec(rec, window, true);
    }
    SetControlReference(rec->barreH, kReferenceBarreH);
    rec->barreV = nouvelleBarre(rec, kWiBarreV);
    if (!rec->barreV) {
        TxPutErrorMessage("Wi AddWind:NewControl scrollBar is NULL");
        return echec(rec, window, true);
    }
    // Done last, as it needs both bars to exist.
    WiFixeBarres(rec);
    g_courant = rec;
    return window;
}

void WiClose(WindowPtr fenetre)
{
    if (!WiParFenetre(fenetre)) {
        TxPutErrorMessage("Wi Close:CG==NULL");
        return;
    }
    // The record is not freed here but by WiDispose, which the shell calls while removing the
    // window. The pointer must not be used afterwards.
    SqRmveWind(fenetre);
}

void WiHide(WindowPtr fenetre)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec) {
        TxPutErrorMessage("WiHide:CG==NULL");
        return;
    }
    // The record stays listed, so WiShow can bring the window back, but nothing is current until a
    // window is activated or WiSetCourant is called.
    if (g_courant == rec)
        g_courant = nullptr;
    HideReferencedWindow(fenetre);
}

void WiShow(WindowPtr fenetre)
{
    if (!WiParFenetre(fenetre)) {
        TxPutErrorMessage("WiShow:CG==NULL");
        return;
    }
    ShowReferencedWindow(fenetre);
}

// An unknown window is ignored without a message, unlike in WiShow and WiHide.
void WiSelectWindow(WindowPtr fenetre)
{
    if (WiParFenetre(fenetre))
        SelectReferencedWindow(fenetre);
}

/* ---- The shell's procedures ----------------------------------------------- */

namespace {

void WiActivate(WindowPtr window, Boolean active)
{
    WiWindowRec *rec = WiParFenetre(window);
    // A deactivation for a window whose record is already gone is dropped quietly; an activation
    // without a record is reported.
    if (!rec) {
        if (active)
            TxPutErrorMessage("Wi Activate:CG==NULL");
        return;
    }
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(window);
    // Opens the clip to the whole window, since earlier drawing may have left it on the contents
    // and the grow box and icons lie outside them.
    ClipRect(&window->portRect);
    if (active) {
        // Set before the view is told, so that what FnActive calls already finds this window as
        // current.
        g_courant = rec;
        FnActive(rec->vue);
    } else {
        // The label being edited is closed while its view is still the active one, then the view
        // is deactivated.
        ClDesactivText(rec->vue);
        FnDesactive();
    }
    if (!rec->texte) {
        DrawGrowIcon(window);
        WiDessineIcones(rec);
        // For the Control Manager 255 dims a bar and 0 makes it usable. The bars are tested
        // because an activation can come before they are made.
        const ControlPartCode h = active ? 0 : 255;
        if (rec->barreV)
            HiliteControl(rec->barreV, h);
        if (rec->barreH)
            HiliteControl(rec->barreH, h);
    }
    TtActivate(active);
    // The port is put back on deactivation alone. After an activation this window stays the
    // current port, which is how the procedures using parPort find it.
    if (!active)
        SetPort(avant);
}

void WiCloseProc(EventModifiers modifiers)
{
    // With the option key the click closes all the files and this window's own record is not
    // looked up.
    if (modifiers & optionKey) {
        (void)FiCloseAll();
        return;
    }
    WiWindowRec *rec = parPort();
    if (!rec) {
        TxPutErrorMessage("Wi CloseProc:CG==NULL");
        return;
    }
    (void)FnAskClose(rec->vue);
}

/* A textual view's window is redrawn by its view, then by the label
 * editor, over what the text window drew. The view draws only the objects
 * inside the region being redrawn: without one it would draw none, and
 * every update would leave the window blank. */
void WiTextUpdate(SInt16)
{
    WiWindowRec *rec = parPort();
    if (!rec || !rec->vue)
        return;
    // The region belongs to the window and is merely lent for the redraw; it is set back to null
    // below so that later drawing does not use it.
    WiFixeRegionEnCours(rec->window->visRgn);
    FnUpdate(rec->vue);
    TtUpdate();
    WiFixeRegionEnCours(nullptr);
}

/* A key typed into a textual view changes the model's text, unless only
 * the platform may change this sheet: then the sheet says so and the key
 * is refused. */
SInt32 WiTextKey(SInt16, SInt16, EventRecord *)
{
    WiWindowRec *rec = parPort();
    if (!rec || !rec->vue)
        return 0;
    // The sheet's refusal is a procedure: a non-null one is called, and 0 tells the text tool not
    // to take the key. A window without a view refuses keys too.
    if (FiWriteDisableProc refus = FnGetWriteDisable(rec->vue)) {
        refus(1);
        return 0;
    }
    // Both are marked before the key is accepted with 1, so the change is known by the time the
    // text receives it.
    FnModifSyntax(rec->vue);
    FnModifEsthe(rec->vue);
    return 1;
}

void WiDispose()
{
    WiWindowRec *rec = parPort();
    if (!rec) {
        TxPutErrorMessage("Wi Dispose:CG==NULL");
        return;
    }
    // The order counts. Current pointer and list let go of the record first, so nothing called
    // during disposal can find it; then the view goes, while its window still exists, then the
    // window, and the memory last.
    if (g_courant == rec)
        g_courant = nullptr;
    enlever(rec);
    if (rec->vue)
        FnDispose(rec->vue);
    DisposeWindowReference(rec->window);
    std::memset(rec, 0, sizeof *rec);
    std::free(rec);
}

void WiMouse(Point *local, UInt32, EventModifiers modifiers)
{
    WiWindowRec *rec = parPort();
    if (!rec || !local)
        return;
    const Point point = *local;
    // The bars are tried first and handle their own clicks. A part of 0, as for a dimmed bar,
    // falls through to the search by part.
    ControlHandle barre = nullptr;
    const ControlPartCode partBarre = FindControl(point, rec->window, &barre);
    if (barre && partBarre) {
        WiClicBarre(rec, barre, partBarre, point);
        return;
    }
    Rect contenu;
    WiGetRect(&contenu, rec, kWiContenu);
    // Keeps what the click draws, such as a drag, off the bars and the bottom strip.
    ClipRect(&contenu);
    switch (WiFindPart(rec, point)) {
    case kWiReduire:
        // The scale is a percentage and is halved or doubled in whole numbers: 100 gives 50 or
        // 200, and 25 gives 12.
        WiSetEchelleAndScroll(rec->window, static_cast<SInt16>(rec->echelle / 2));
        break;
    case kWiAgrandir:
        WiSetEchelleAndScroll(rec->window, static_cast<SInt16>(rec->echelle * 2));
        break;
    case kWiLoupe: {
        // The area on view in sheet units: pixels times 100 over the scale, then moved by the
        // origin. A height of 300 at a scale of 50 shows 600 units.
        Rect logique = {0, 0, static_cast<SInt16>(rec->hauteur * 100 / rec->echelle),
                        static_cast<SInt16>(rec->largeur * 100 / rec->echelle)};
        OffsetRect(&logique, rec->origineH, rec->origineV);
        ZoEye(rec->window, rec->vue, &logique, rec->echelle);
        break;
    }
    case kWiContenu:
        // Command, option, shift and caps lock are passed as separate flags, followed by the click
        // count.
        ClMouseDown(rec->vue, point, (modifiers & cmdKey) != 0, (modifiers & optionKey) != 0,
                    (modifiers & shiftKey) != 0, (modifiers & alphaLock) != 0, SqGetNbClic());
        break;
    // Reached by the message area, the pencil and a bar that answered no part.
    default:
        TxPutErrorMessage("No Wi Mouse action");
        break;
    }
}

void WiUpdate(UInt8 resized)
{
    WiWindowRec *rec = parPort();
    if (!rec) {
        TxPutErrorMessage("WiUpdate:CG==NULL");
        return;
    }
    WindowPtr w = rec->window;
    if (resized) {
        // Saved before the bar moves: the strip where it used to be, from the window's left edge
        // to 16 past its right end, must be erased or its old image and icons would remain in the
        // enlarged window.
        Rect ancienne = (**rec->barreH).contrlRect;
        // Each bar is hidden while it is sized and moved, so it is drawn once, in its new place.
        HideControl(rec->barreH);
        Rect bande = {ancienne.top, w->portRect.left, ancienne.bottom, static_cast<SInt16>(ancienne.right + 16)};
        EraseRect(&bande);
        Rect r;
        WiGetRect(&r, rec, kWiBarreH);
        SizeControl(rec->barreH, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top));
        MoveControl(rec->barreH, r.left, r.top);
        ShowControl(rec->barreH);
        HideControl(rec->barreV);
        WiGetRect(&r, rec, kWiBarreV);
        SizeControl(rec->barreV, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top));
        MoveControl(rec->barreV, r.left, r.top);
        ShowControl(rec->barreV);
        // The new size is recorded before the bars are adjusted, as they depend on how much of the
        // sheet is on view.
        WiFixeTaille(rec, static_cast<SInt16>(w->portRect.bottom - w->portRect.top),
                     static_cast<SInt16>(w->portRect.right - w->portRect.left));
        WiFixeBarres(rec);
    }
    WiDessinePartie(rec, w->visRgn, nullptr);
    /* The grow box stands between the two bars, where neither the sheet
     * nor the bars draw: a redraw of the whole window (File > Redraw
     * erases all of it first) would otherwise leave that corner blank
     * until the next activation. The clip the drawing left is kept. */
    const Rect &port = w->portRect;
    // For a window of 300 by 400 this is 285,385,300,400; the corner is redrawn just when the
    // update touches it.
    const Rect coin = {static_cast<SInt16>(port.bottom - 15), static_cast<SInt16>(port.right - 15), port.bottom,
                       port.right};
    if (RectInRgn(&coin, w->visRgn)) {
        // If no region can be had the grow box is still drawn, and the clip then stays open to the
        // whole window.
        RgnHandle clip = NewRgn();
        if (clip)
            GetClip(clip);
        ClipRect(&port);
        DrawGrowIcon(w);
        if (clip) {
            SetClip(clip);
            DisposeRgn(clip);
        }
    }
}

} // namespace

/* ---- Accessors ------------------------------------------------------------- */

WindowPtr WiGetWindowExt(WindowPtr fenetre)
{
    // Gives back the same pointer if it is a graph window and null otherwise, so it serves as a
    // test as well.
    WiWindowRec *rec = WiParFenetre(fenetre);
    return rec ? rec->window : nullptr;
}


void WiSetPort(WindowPtr fenetre)
{
    if (WiParFenetre(fenetre))
        SetPort(fenetre);
}

SInt16 WiGetPixelSize(WindowPtr)
{
    // The depth is that of the main screen, whichever screen the window is on. A missing device or
    // pixel map counts as 1 bit.
    GDHandle gd = GetMainDevice();
    if (!gd || !*gd || !(**gd).gdPMap || !*(**gd).gdPMap)
        return 1;
    return (**(**gd).gdPMap).pixelSize;
}

SInt16 WiGetEchelle(WindowPtr fenetre)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec) {
        TxPutErrorMessage("Wi GetEchelle:CG==NULL");
        // 100 is the scale at which pixels and sheet units are equal, and being non-zero it can be
        // divided by.
        return 100;
    }
    return rec->echelle;
}

SInt16 WiFront(WindowPtr fenetre)
{
    return fenetre && WiParFenetre(fenetre) && SqFrontNonFloatingWindow() == fenetre;
}

SInt16 WiIsTx(WindowPtr fenetre)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    return rec && rec->texte;
}

SInt16 WiGetNLine(WindowPtr fenetre)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    // A graph window without text has no lines, so 0 is a normal answer and not an error.
    return rec && rec->texte ? TxGetNLine(rec->texte) : 0;
}

SInt16 WiGetLigneNb(StringPtr ligne, WindowPtr fenetre, SInt16 numero)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    // When 0 is returned for lack of a text window, ligne has not been written to.
    return rec && rec->texte ? TxGetLigneNb(ligne, rec->texte, numero) : 0;
}

void WiPutText(WindowPtr fenetre, const char *texte, SInt32 longueur)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec || !rec->texte) {
        TxPutErrorMessage("WiPutText:not a text window !");
        return;
    }
    TxPutText(rec->texte, texte, longueur);
}

void WiChangeNom(WindowPtr fenetre, ConstStr255Param titre)
{
    if (!WiParFenetre(fenetre)) {
        TxPutErrorMessage("Wi GetWp CG==NULL");
        return;
    }
    SetWTitle(fenetre, titre);
}

void WiSetBackPattern(WindowPtr fenetre, const Pattern *motif)
{
    if (!WiParFenetre(fenetre) || !motif) {
        TxPutErrorMessage("Wi SetBackPattern:CG==NULL");
        return;
    }
    // BackPat acts on the current port, so the window is made current for the call and the
    // caller's port put back.
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(fenetre);
    BackPat(motif);
    SetPort(avant);
}

void WiSetBackRGBColor(WindowPtr fenetre, const RGBColor *couleur)
{
    if (!WiParFenetre(fenetre) || !couleur) {
        TxPutErrorMessage("Wi SetBackRGBColor:CG==NULL");
        return;
    }
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(fenetre);
    RGBForeColor(couleur);
    SetPort(avant);
}

void WiMAJ(WindowPtr fenetre, const Rect *rect)
{
    if (!WiParFenetre(fenetre) || !rect) {
        TxPutErrorMessage("Wi MAJ:CG==NULL");
        return;
    }
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(fenetre);
    // Adds the rectangle, in the window's local coordinates, to its update region; the drawing
    // comes with the next update event.
    InvalRect(rect);
    SetPort(avant);
}

void WiRedessineTout(WindowPtr fenetre)
{
    WiWindowRec *rec = nullptr;
    // Null stands for the window of the current view, found through the view rather than through
    // g_courant.
    if (fenetre) {
        rec = WiParFenetre(fenetre);
    } else {
        Fenetre *vue = FnGetFenetreCourante();
        if (!vue) {
            TxPutErrorMessage("Wi RedessineTout:pFenetre==NULL");
            return;
        }
        rec = WiParVue(vue);
    }
    if (!rec) {
        TxPutErrorMessage("Wi RedessineTout:CG==NULL");
        return;
    }
    if (!rec->window) {
        TxPutErrorMessage("Wi RedessineTout:wp==NULL");
        return;
    }
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(rec->window);
    // The clip may still be limited to the contents by a click; without this the bars and the
    // strip would not be erased.
    ClipRect(&rec->window->portRect);
    EraseRect(&rec->window->portRect);
    InvalRect(&rec->window->portRect);
    SetPort(avant);
}

static void wiDrawIcons(WindowPtr fenetre)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    // Text windows have no icon strip.
    if (!rec || rec->texte)
        return;
    WiDessineIcones(rec);
}

void WiPutMessage(WindowPtr fenetre, ConstStr255Param texte, SInt16 force)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec || rec->texte)
        return;
    // Compares length byte and characters together: for a text of 3, 4 bytes. An unchanged message
    // is not redrawn unless forced, which avoids flicker; a null text redraws the one in store.
    if (!force && texte && std::memcmp(texte, rec->message, static_cast<std::size_t>(texte[0]) + 1) == 0)
        return;
    if (texte)
        std::memcpy(rec->message, texte, static_cast<std::size_t>(texte[0]) + 1);
    WiDessineMessage(rec);
}

void WiGetRectReel(Rect *rect, WindowPtr fenetre)
{
    if (!rect)
        return;
    // In pixels and from 0, 0, without origin or scale; WiGetRectLogi gives the same area in sheet
    // units.
    WiWindowRec *rec = WiParFenetre(fenetre);
    *rect = rec ? Rect{0, 0, rec->hauteur, rec->largeur} : Rect{0, 0, 0, 0};
}

void WiGetRectLogi(Rect *rect, WindowPtr fenetre)
{
    if (!rect)
        return;
    WiWindowRec *rec = WiParFenetre(fenetre);
    // A scale of 0 is caught here because the lines below divide by it.
    if (!rec || rec->echelle == 0) {
        *rect = Rect{0, 0, 0, 0};
        return;
    }
    rect->top = rec->origineV;
    rect->left = rec->origineH;
    // With an origin of 40, a height of 300 and a scale of 200, the sheet is visible from 40 to 40
    // + 150 = 190.
    rect->bottom = static_cast<SInt16>(rec->origineV + rec->hauteur * 100 / rec->echelle);
    rect->right = static_cast<SInt16>(rec->origineH + rec->largeur * 100 / rec->echelle);
}

void WiZoomRect() {}

namespace {

// The variable exists for its initialiser, which files the procedures in the model's hooks during
// static initialisation, without a call from elsewhere.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.WiDrawIcons = wiDrawIcons;
    WiLignesFillHooks(h);
});

} // namespace
