/* The one-column list of the editor's windows, with keyboard moves and
 * type-ahead, over the List Manager. */
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"

#include "editor/model/console.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/LowMem.h>
#include <mac/Memory.h>
#include <mac/TextUtils.h>
#include <mac/Script.h>

#include <cstring>

namespace {

// Wraps a List Manager list in a record that also remembers the last selected row. Callers count
// rows from 1 with 0 for none, while List Manager cells count from 0, so conversions happen at
// each boundary. Keys and direct requests end in DiListSelectItem, which leaves one row selected
// and scrolls to it; clicks go through LClick and then update the same field. Type-ahead state is
// shared by all lists and tied to one of them by its address.
constexpr SInt16 kLargeurBarre = 19;
constexpr SInt16 kRetraitDroit = 18;

enum : SInt16 {
    kCleHome = 1,
    kCleEnd = 4,
    kClePageUp = 11,
    kClePageDown = 12,
    kCleReturn = 13,
    kCleHaut = 30,
    kCleBas = 31,
};

/* Type-ahead: the list it belongs to, the tick of its last key, the prefix. */
struct Frappe {
    // Compared by address; null when no typing is in progress.
    DiList liste = nullptr;
    UInt32 quand = 0;
    // A Pascal string: byte 0 holds the length.
    Str255 prefixe = {0};
};
Frappe g_frappe;

SInt16 nbLignes(DiList l)
{
    // Rows start at 0 and the bottom bound is exclusive, so it equals the row count.
    return (*l->list)->dataBounds.bottom;
}

SInt16 lignesVisibles(DiList l)
{
    const Rect v = (*l->list)->visible;
    return static_cast<SInt16>(v.bottom - v.top);
}

/* The first selected row, 1-based; 0 when none. */
SInt16 premiereSelection(DiList l)
{
    Cell c{0, 0};
    if (LGetSelect(true, &c, l->list))
        return static_cast<SInt16>(c.v + 1);
    return 0;
}

void texteDeLigne(DiList l, SInt16 ligne, Str255 texte)
{
    SInt16 longueur = 255;
    Cell c{ligne, 0};
    // The length goes in as the room available and comes back as the bytes copied. Starting at
    // byte 1 leaves byte 0 for the Pascal length.
    LGetCell(texte + 1, &longueur, c, l->list);
    texte[0] = static_cast<UInt8>(longueur < 0 ? 0 : (longueur > 255 ? 255 : longueur));
}

/* The row chosen by the prefix: the first whose first characters equal it
 * ignoring case and diacriticals, or sort equal to or after it; the last
 * row when none does. Rows without text are skipped. */
SInt16 ligneDuPrefixe(DiList l, ConstStr255Param prefixe)
{
    const SInt16 n = nbLignes(l);
    for (SInt16 i = 0; i < n; ++i) {
        Str255 texte;
        texteDeLigne(l, i, texte);
        if (texte[0] == 0)
            continue;
        /* Both tests look at the row's first characters, as many as the
         * prefix has: "be" finds "Beta". */
        const SInt16 debut = texte[0] < prefixe[0] ? texte[0] : prefixe[0];
        if (IUMagIDPString(texte + 1, prefixe + 1, debut, prefixe[0], nullptr) == 0)
            return static_cast<SInt16>(i + 1);
        // A result of 1 means the row sorts after the prefix. With rows "Alpha" and "Delta", "be"
        // passes over the first and stops at the second, so 2 is returned. This gives a sensible
        // neighbour only when the rows are sorted.
        const SInt16 ordre = IUMagPString(texte + 1, prefixe + 1, debut, prefixe[0], nullptr);
        if (ordre == 0 || ordre == 1)
            return static_cast<SInt16>(i + 1);
    }
    return n;
}

void defilerDe(DiList l, SInt16 lignes)
{
    if (lignes)
        LScroll(0, lignes, l->list);
}

} // namespace

DiList DiListNew(WindowPtr window, const Rect *frame, Boolean singleSelection)
{
    if (!window || !frame) {
        TxPutErrorMessage("Di ListNew:pWindow==NULL");
        return nullptr;
    }
    // Cleared memory makes lastSelected 0, meaning no selection.
    DiList l = reinterpret_cast<DiList>(NewPtrClear(sizeof(DiListRec)));
    if (!l) {
        TxPutErrorMessage("Di ListNew:MyCALLOC==NULL");
        return nullptr;
    }
    l->window = window;
    l->frame = *frame;
    l->singleSelection = singleSelection ? 1 : 0;
    // The vertical bar lies to the right of the view, so its room is taken off: a frame ending at
    // 200 gives a view ending at 182.
    Rect vue = *frame;
    vue.right = static_cast<SInt16>(vue.right - kRetraitDroit);
    // No rows and one column; rows come later through DiListAddName.
    const Rect donnees{0, 0, 0, 1};
    // A zero cell size lets LNew work it out from the window's font, so port, font and size must
    // be set before the call.
    const Point taille{0, 0};
    GrafPtr port;
    GetPort(&port);
    SetPort(window);
    TextFont(DiGetListFontID());
    TextSize(DiGetListFontSize());
    l->list = LNew(&vue, &donnees, taille, 0, window, true, false, false, true);
    SetPort(port);
    if (!l->list) {
        TxPutErrorMessage("Di ListNew:LNew==NULL");
        DisposePtr(reinterpret_cast<Ptr>(l));
        return nullptr;
    }
    ControlHandle barre = (*l->list)->vScroll;
    if (barre) {
        const Rect r = (*barre)->contrlRect;
        // Replaces the width the List Manager gave the bar and keeps its height.
        SizeControl(barre, kLargeurBarre, static_cast<SInt16>(r.bottom - r.top));
    }
    (*l->list)->selFlags = singleSelection ? lOnlyOne : 0;
    return l;
}

void DiListDispose(DiList *liste)
{
    if (!liste || !*liste) {
        TxPutErrorMessage("Di ListDispose:pDiList==NULL");
        return;
    }
    // A list created later could receive the same address and inherit the old prefix.
    if (g_frappe.liste == *liste)
        g_frappe.liste = nullptr;
    if ((*liste)->list)
        LDispose((*liste)->list);
    DisposePtr(reinterpret_cast<Ptr>(*liste));
    *liste = nullptr;
}

void DiListSelectItem(DiList l, SInt16 item)
{
    if (!l || !l->list) {
        TxPutErrorMessage("Di ListSelectItem:pDiList==NULL");
        return;
    }
    /* Rows count from 1: nothing below names one. */
    if (item < 1) {
        TxPutErrorMessage("Di ListSelectItem: item < 1");
        return;
    }
    // Also rejects any item while the list is empty.
    if (item > nbLignes(l)) {
        TxPutErrorMessage("Di ListSelectItem: item > dataBounds.bottom");
        return;
    }
    Cell c{0, 0};
    // LGetSelect searches from c onwards, so LNextCell must step past each cell found or the
    // target row would be found again forever. The target, cell row 2 for item 3, is not
    // deselected.
    while (LGetSelect(true, &c, l->list)) {
        if (c.v != item - 1)
            LSetSelect(false, c, l->list);
        if (!LNextCell(true, true, &c, l->list))
            break;
    }
    LSetSelect(true, Cell{static_cast<SInt16>(item - 1), 0}, l->list);
    // Goes by the first selected cell, so the other rows must have been deselected already.
    LAutoScroll(l->list);
    l->lastSelected = item;
}

SInt16 DiListKeyDown(DiList l, SInt16 character, EventModifiers modifiers, std::uintptr_t, UInt32 when)
{
    if (!l || !l->list) {
        TxPutErrorMessage("Di ListKeyDown:pDiList==NULL");
        return kDiKeyNoWidget;
    }
    // Help, Tab, Enter and Escape return here with their own codes; kDiKeyHandled means the
    // character is still to be treated.
    const SInt16 code = DiCommonKeyDown(character, modifiers);
    if (code != kDiKeyHandled)
        return code;
    const SInt16 n = nbLignes(l);
    const SInt16 c = static_cast<SInt16>(character & 0xFF);
    const SInt16 courant = premiereSelection(l);
    switch (c) {
    case kCleReturn:
        return kDiKeyReturn;
    case kCleHome:
        if (n > 0)
            DiListSelectItem(l, 1);
        return kDiKeyHandled;
    case kCleEnd:
        if (n > 0)
            DiListSelectItem(l, n);
        return kDiKeyHandled;
    case kClePageUp:
    case kClePageDown: {
        const SInt16 page = lignesVisibles(l);
        defilerDe(l, c == kClePageUp ? page : static_cast<SInt16>(-page));
        // Read after the scroll: the selection moves to the row now at the top of the view.
        const SInt16 premiere = static_cast<SInt16>((*l->list)->visible.top + 1);
        if (premiere >= 1 && premiere <= n)
            DiListSelectItem(l, premiere);
        return kDiKeyHandled;
    }
    case kCleHaut:
        // With no selection, Up starts at the last row and Down at the first. At either end the
        // selection stays put.
        if (n > 0)
            DiListSelectItem(l, courant == 0 ? n : (courant > 1 ? static_cast<SInt16>(courant - 1) : 1));
        return kDiKeyHandled;
    case kCleBas:
        if (n > 0)
            DiListSelectItem(l, courant == 0 ? 1 : (courant < n ? static_cast<SInt16>(courant + 1) : n));
        return kDiKeyHandled;
    default:
        break;
    }
    // Twice the system's key threshold, in ticks: a threshold of 24 allows 48 ticks, or 0.8
    // second, between keys.
    const UInt32 seuil = 2u * static_cast<UInt16>(LMGetKeyThresh());
    // The unsigned difference stays right when the tick counter wraps. A pause, another list or a
    // full prefix starts a new prefix.
    if (g_frappe.liste == l && when - g_frappe.quand <= seuil && g_frappe.prefixe[0] < 255) {
        // The length byte grows first and then serves as the index: after "b", typing "e" makes
        // the length 2 and stores it in byte 2.
        g_frappe.prefixe[++g_frappe.prefixe[0]] = static_cast<UInt8>(c);
    } else {
        g_frappe.liste = l;
        g_frappe.prefixe[0] = 1;
        g_frappe.prefixe[1] = static_cast<UInt8>(c);
    }
    g_frappe.quand = when;
    // An empty list keeps the prefix but has no row to select.
    if (n > 0)
        DiListSelectItem(l, ligneDuPrefixe(l, g_frappe.prefixe));
    return kDiKeyHandled;
}

SInt16 DiListClick(DiList l, Point where, UInt32, EventModifiers modifiers)
{
    if (!l || !l->list) {
        TxPutErrorMessage("Di ListClick:pDiList==NULL");
        return 2;
    }
    ControlHandle barre = nullptr;
    // The point is in the window's local coordinates.
    FindControl(where, l->window, &barre);
    if (barre && barre == (*l->list)->vScroll) {
        /* The List Manager's own click tracks its bar: scrolling keeps the
         * selection. */
        LClick(where, modifiers, l->list);
        return 1;
    }
    const Boolean double_clic = LClick(where, modifiers, l->list);
    const SInt16 premiere = premiereSelection(l);
    // Scrolls when the first selected row has changed, so clicking the same row again does not
    // move the list.
    if (premiere != l->lastSelected) {
        l->lastSelected = premiere;
        if (premiere)
            LAutoScroll(l->list);
    }
    // 3 reports a double click and 1 any other click; 2 above means there was no list.
    return double_clic ? 3 : 1;
}

void DiListAddName(ConstStr255Param name, DiList l, Cell *cell)
{
    if (!l || !l->list || !name || !cell) {
        TxPutErrorMessage("Di ListAddName:pDiList==NULL");
        return;
    }
    // Inserting at the row count appends: with 5 rows the new cell is row 5, and the caller
    // receives 6 in cell->v. cell->h is not written. Names are neither sorted nor checked for
    // duplicates.
    const SInt16 ligne = LAddRow(1, nbLignes(l), l->list);
    Cell c{ligne, 0};
    LSetCell(name + 1, name[0], c, l->list);
    cell->v = static_cast<SInt16>(ligne + 1);
}

void DiListResize(DiList l, const Rect *frame)
{
    if (!l || !l->list || !frame) {
        TxPutErrorMessage("Di ListResize:pDiList==NULL");
        return;
    }
    l->frame = *frame;
    (*l->list)->rView.top = frame->top;
    (*l->list)->rView.left = frame->left;
    // LSize takes a width and height measured from the view's top left corner, which is why that
    // corner is moved first. A frame from 10 to 210 gives a width of 182.
    LSize(static_cast<SInt16>(frame->right - kRetraitDroit - frame->left), static_cast<SInt16>(frame->bottom - frame->top),
          l->list);
    ControlHandle barre = (*l->list)->vScroll;
    if (barre) {
        // The bar is widened again, as in DiListNew, because LSize lays it out afresh.
        const Rect r = (*barre)->contrlRect;
        SizeControl(barre, kLargeurBarre, static_cast<SInt16>(r.bottom - r.top));
    }
}

void DiListActivate(DiList l, Boolean on)
{
    if (!l || !l->list) {
        TxPutErrorMessage("Di ListActivate:pDiList==NULL");
        return;
    }
    LActivate(on, l->list);
}

void DiListDrawBorder(DiList l, Boolean active, Boolean focused)
{
    if (!l) {
        TxPutErrorMessage("Di ListDrawBorder:pDiList==NULL");
        return;
    }
    Rect r = l->frame;
    InsetRect(&r, -3, -3);
    // The focused list gets two nested frames, 3 and 2 pixels outside its rectangle; otherwise
    // there is one, at 3 pixels.
    if (active && focused) {
        lg_darudivo_frame_gui_color(&r, true);
        InsetRect(&r, 1, 1);
    }
    lg_darudivo_frame_gui_color(&r, false);
}

void DiListReDraw(DiList l)
{
    if (!l || !l->list) {
        TxPutErrorMessage("Di ListReDraw:pDiList==NULL");
        return;
    }
    RgnHandle rgn = NewRgn();
    // The whole frame is used, so the strip holding the scroll bar is covered too.
    RectRgn(rgn, &l->frame);
    LUpdate(rgn, l->list);
    DisposeRgn(rgn);
}

ListHandle DiListGetListHandle(DiList l)
{
    return l ? l->list : nullptr;
}

SInt16 DiListGetlastSelectedItem(DiList l)
{
    return l ? l->lastSelected : 0;
}
