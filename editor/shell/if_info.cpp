/* The object information window. Its edits live in the elements' texts
 * until the window is applied, so that a window closed without applying
 * leaves the model exactly as it was: the value field is saved into its
 * element whenever the list's selection leaves that attribute, and only
 * applying turns the texts into label creations, changes and deletions.
 *
 * Every window's record is found through the current port (the shell calls
 * the handlers with the window as the port), or through its window for the
 * activate handler, which the window-reference layer calls. */
#include "editor/shell/if_info.h"
#include "editor/shell/sq_records.h"

#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"

#include <mac/Controls.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void ifDeleteObject(Objet objet);

namespace {

// Entries of string list 2, read with GetIndString. The value and note entries are models into
// which SqRemplaceNom puts a name, while the others are used as they stand.
constexpr SInt16 kListeMots = 2;
constexpr SInt16 kMotValeur = 4;
constexpr SInt16 kMotAttribut = 5;
constexpr SInt16 kMotNote = 6;
constexpr SInt16 kMotCancel = 14;
constexpr SInt16 kMotOK = 15;
constexpr SInt16 kMotVoirNote = 16;
constexpr SInt16 kListeAlertes = 5;
constexpr SInt16 kTropDeFenetres = 4;
constexpr UInt32 kGenreInfo = kSqClassDocument | kSqAttrCloseBox | kSqAttrZoomBox | kSqAttrGrowBox;
// Smallest window size, handed to SqSetGrow. At 244 high with the note shown, IfGetRect still
// leaves the list rows 23 to 102, and at 260 wide the Cancel button starts at 78.
constexpr SInt16 kLargeurMin = 260;
constexpr SInt16 kHauteurMin = 244;
constexpr Style kItalique = 2; /* QuickDraw's italic face bit */
// References put on the buttons when they are made. SqControleDeReference finds a button by them,
// and IfMouse switches on them to tell which button was clicked.
constexpr SRefCon kRefOK = 1;
constexpr SRefCon kRefCancel = 2;
constexpr SRefCon kRefTriangle = 3;

// Null until IfInit has run, so IfInfo and IfNewInfo call IfInit first when they find it so. A
// record must be in this list for the handlers to find it.
Liste *g_fenetres = nullptr;
InfoWind *g_actif = nullptr;
// Top, left, bottom, right in global coordinates: 378 wide by 363 high. IfDispose overwrites it
// with the place of the last window closed, so the next first window opens there.
Rect g_defaut = {137, 44, 500, 422};
// Note state of the latest toggle in any window; a new window starts with it.
UInt8 g_derniereDivulgation = 0;

// Returns a snapshot, so a loop may close windows, and thereby take records out of the list, while
// it runs.
std::vector<InfoWind *> fenetres()
{
    return ListeCopieDe<InfoWind *>(g_fenetres);
}

InfoWind *deLaFenetre(WindowPtr w)
{
    return SqRecordDeFenetre<InfoWind>(g_fenetres, w);
}

InfoWind *duPort()
{
    return SqRecordDuPort<InfoWind>(g_fenetres);
}

// Gives the elements as a copied vector of the same pointers, empty for a null window or a window
// without a list. The elements still belong to the window.
std::vector<InfoAttrElem *> elements(InfoWind *i)
{
    std::vector<InfoAttrElem *> v;
    if (i && i->attributes)
        for (void *p : ListeCopie(i->attributes))
            v.push_back(static_cast<InfoAttrElem *>(p));
    return v;
}

// Finds the element shown on a zero-based list row. The comment attribute has the cell (-1, -1)
// and no row, so the test on h keeps it out. Returns null when no element has that row.
InfoAttrElem *deLaLigne(InfoWind *i, SInt16 ligne)
{
    for (InfoAttrElem *e : elements(i))
        if (e->cell.h >= 0 && e->cell.v == ligne)
            return e;
    return nullptr;
}

// Narrows the 32-bit sums used in layout to QuickDraw's 16-bit coordinates in one place.
Rect rectTLBR(SInt32 t, SInt32 l, SInt32 b, SInt32 r)
{
    return Rect{static_cast<SInt16>(t), static_cast<SInt16>(l), static_cast<SInt16>(b), static_cast<SInt16>(r)};
}

char *dupliquer(const char *texte)
{
    if (!texte)
        return nullptr;
    const std::size_t n = std::strlen(texte);
    char *c = static_cast<char *>(std::malloc(n + 1));
    if (c)
        std::memcpy(c, texte, n + 1);
    return c;
}

// Turns a Pascal string, whose first byte is its length, into a C string the caller frees. The
// bytes 3, a, b, c give a block of 4 holding "abc" and its terminator.
char *dupliquerP(ConstStr255Param p)
{
    char *c = static_cast<char *>(std::malloc(static_cast<std::size_t>(p[0]) + 1));
    if (c) {
        std::memcpy(c, p + 1, p[0]);
        c[p[0]] = '\0';
    }
    return c;
}

bool vide(const char *texte)
{
    return !texte || !*texte;
}

// Null counts as the empty string, so an attribute that never had a text and a field left empty
// compare as equal and raise no edit.
bool memes(const char *a, const char *b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Deletes by selecting the whole text first. TEDelete leaves the TextEdit scrap alone, whereas
// TECut would replace what the user had copied.
void viderChamp(DiTE f)
{
    TEHandle te = DiTEGetTE(f);
    if (!te)
        return;
    TESetSelect(0, (*te)->teLength, te);
    TEDelete(te);
}

/* The plain text of a field as a new C string. */
char *texteDuChamp(DiTE f)
{
    TEHandle te = DiTEGetTE(f);
    if (!te)
        return nullptr;
    const SInt32 n = (*te)->teLength;
    char *c = static_cast<char *>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (!c)
        return nullptr;
    // TextEdit's text has no terminator, hence the copy by length. The handle is dereferenced
    // after the allocation, because its block is relocatable and a pointer taken earlier could go
    // stale.
    Handle h = (*te)->hText;
    std::memcpy(c, *h, static_cast<std::size_t>(n));
    c[n] = '\0';
    return c;
}

// Returns null when the focus is on the list. Callers use that to tell a text field from the list,
// so a new focus value needs its case here.
DiTE champ(InfoWind *i, SInt32 focus)
{
    return focus == kIfFocusValue ? i->DiTEValue : focus == kIfFocusNote ? i->DiTENote : nullptr;
}

// Sets the current port's font, so callers pair police(true) with police(false) to leave the port
// in the 12 point system font. It also clears the face, so an italic must be set after it.
void police(bool petite)
{
    TextFont(petite ? DiGetSmallFontID() : 0);
    TextSize(petite ? DiGetSmallFontSize() : 12);
    TextFace(0);
}

/* ---- Drawing ------------------------------------------------------------------ */

void dessinerCadres(InfoWind *i)
{
    // Borders depend on both the active window and the focus: a field is framed as focused only
    // while its window is g_actif. Callers therefore update g_actif and focus before calling this.
    const bool actif = g_actif == i;
    if (i->list)
        DiListDrawBorder(i->list, actif, actif && i->focus == kIfFocusList);
    const Rect v = IfGetRect(i, 3);
    DiDrawSeparator(1, static_cast<SInt16>(v.left - 9), static_cast<SInt16>(v.top - 20),
                    static_cast<SInt16>(v.left - 9), v.bottom);
    if (i->DiTEValue)
        DiTEDrawBorder(i->DiTEValue, actif && i->focus == kIfFocusValue);
    if (i->noteShown) {
        if (i->DiTENote)
            DiTEDrawBorder(i->DiTENote, actif && i->focus == kIfFocusNote);
        const Rect n = IfGetRect(i, 4);
        const Rect t = IfGetRect(i, 8);
        DiDrawSeparator(1, n.left, static_cast<SInt16>(t.top - 4), n.right, static_cast<SInt16>(t.top - 4));
    }
    if (ControlHandle ok = SqControleDeReference(i->window, kRefOK))
        DiButtonDrawBorder(ok, actif, true);
    DrawControls(i->window);
}

void dessinerLibelleValeur(InfoWind *i)
{
    Str255 texte;
    IfGetValueLabel(i, texte);
    // An attribute that may not be modified has its label in italics, matching the field, which
    // IfSelectListItem makes read-only by the same test.
    const bool italique = i->current && AtGetNoModif(i->current->attribute) != 0;
    const Rect v = IfGetRect(i, 3);
    // The band is erased first because names differ in length. With the value field's top at 23 it
    // covers rows 3 to 19, reaches the right edge of the window, and the text's baseline is at 16.
    const Rect bande = rectTLBR(v.top - 20, v.left, v.top - 4, v.right + 18);
    EraseRect(&bande);
    police(true);
    TextFace(italique ? kItalique : 0);
    MoveTo(v.left, static_cast<SInt16>(v.top - 3 - 4));
    DrawString(texte);
    police(false);
}

void dessinerTriangle(InfoWind *i)
{
    const Rect r = IfGetRect(i, 7);
    EraseRect(&r);
    // QuickDraw records the lines between OpenPoly and ClosePoly without drawing them, and
    // PaintPoly then fills the shape. It points down while the note is shown and right while it is
    // hidden.
    PolyHandle p = OpenPoly();
    if (i->noteShown) {
        MoveTo(r.left, static_cast<SInt16>(r.top + 3));
        LineTo(r.right, static_cast<SInt16>(r.top + 3));
        LineTo(static_cast<SInt16>((r.left + r.right) / 2), static_cast<SInt16>(r.bottom - 2));
        LineTo(r.left, static_cast<SInt16>(r.top + 3));
    } else {
        MoveTo(static_cast<SInt16>(r.left + 3), r.top);
        LineTo(static_cast<SInt16>(r.right - 2), static_cast<SInt16>((r.top + r.bottom) / 2));
        LineTo(static_cast<SInt16>(r.left + 3), r.bottom);
        LineTo(static_cast<SInt16>(r.left + 3), r.top);
    }
    ClosePoly();
    if (p) {
        PaintPoly(p);
        KillPoly(p);
    }
}

void dessinerDivulgation(InfoWind *i)
{
    Str255 texte;
    IfGetDisclosureText(i, texte);
    const Rect r = IfGetRect(i, 8);
    EraseRect(&r);
    police(true);
    MoveTo(r.left, static_cast<SInt16>(r.bottom - 3));
    DrawString(texte);
    police(false);
    // The triangle lies in rectangle 7, beside the text's rectangle 8, and erases its own
    // background, so the two can be drawn one after the other.
    dessinerTriangle(i);
    if (i->noteShown && i->DiTENote)
        DiTEUpdate(i->DiTENote);
}

void redessiner(InfoWind *i)
{
    Str255 attribut;
    GetIndString(attribut, kListeMots, kMotAttribut);
    const Rect l = IfGetRect(i, 2);
    police(true);
    // The list's title is drawn straight into the port, 8 pixels above the list: with the list's
    // top at 23 its baseline is 15.
    MoveTo(l.left, static_cast<SInt16>(l.top - 8));
    DrawString(attribut);
    police(false);
    if (i->list)
        DiListReDraw(i->list);
    dessinerLibelleValeur(i);
    if (i->DiTEValue)
        DiTEUpdate(i->DiTEValue);
    dessinerDivulgation(i);
    // Frames, controls and the grow box come after the contents, so that the updates of the list
    // and fields don't paint over them.
    dessinerCadres(i);
    CnDrawGrowBox();
}

/* Fits the widgets to the window's size and redraws it. */
void placer(InfoWind *i)
{
    // Each widget is tested for null, since this can run on a record whose widgets are not all
    // there. The rectangles come from IfGetRect, which depends on noteShown, so that flag must be
    // settled before the call.
    if (i->list) {
        const Rect r = IfGetRect(i, 2);
        DiListResize(i->list, &r);
    }
    if (i->DiTEValue) {
        const Rect r = IfGetRect(i, 3);
        DiTEResize(i->DiTEValue, &r);
        DiTEAdjustTEScrollBars(i->DiTEValue, true);
    }
    if (i->DiTENote) {
        const Rect r = IfGetRect(i, 4);
        DiTEResize(i->DiTENote, &r);
        DiTEAdjustTEScrollBars(i->DiTENote, true);
    }
    const std::pair<SRefCon, SInt16> boutons[] = {{kRefOK, 5}, {kRefCancel, 6}, {kRefTriangle, 7}};
    for (const auto &[ref, partie] : boutons) {
        ControlHandle c = SqControleDeReference(i->window, ref);
        if (!c)
            continue;
        const Rect r = IfGetRect(i, partie);
        MoveControl(c, r.left, r.top);
        SizeControl(c, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top));
    }
    redessiner(i);
}

/* ---- Focus -------------------------------------------------------------------- */

void changerFocus(InfoWind *i, SInt32 f)
{
    // Nothing happens when the focus stays put, so a second click in the same field doesn't
    // deactivate and reactivate it.
    if (i->focus == f)
        return;
    if (DiTE ancien = champ(i, i->focus))
        DiTEActivate(ancien, false);
    // The new focus is stored before dessinerCadres runs, as the frames are chosen from it.
    i->focus = f;
    if (f == kIfFocusList) {
        if (i->list)
            DiListActivate(i->list, true);
    } else if (DiTE nouveau = champ(i, f)) {
        DiTEActivate(nouveau, true);
    }
    dessinerCadres(i);
}

// Cycles list, value, note and back to the list, or the reverse for arriere. The value is skipped
// when no attribute is selected and the note when it is hidden: with neither available, the focus
// stays on the list.
void tab(InfoWind *i, bool arriere)
{
    const bool note = i->noteShown && i->DiTENote;
    const bool valeur = i->current != nullptr;
    SInt32 f = i->focus;
    if (!arriere) {
        if (i->focus == kIfFocusValue)
            f = note ? kIfFocusNote : kIfFocusList;
        else if (i->focus == kIfFocusNote)
            f = kIfFocusList;
        else
            f = valeur ? kIfFocusValue : note ? kIfFocusNote : kIfFocusList;
    } else {
        if (i->focus == kIfFocusValue)
            f = kIfFocusList;
        else if (i->focus == kIfFocusNote)
            f = valeur ? kIfFocusValue : kIfFocusList;
        else
            f = note ? kIfFocusNote : valeur ? kIfFocusValue : kIfFocusList;
    }
    changerFocus(i, f);
}

/* ---- Attributes ------------------------------------------------------------------ */

struct Remplissage {
    InfoWind *info;
    // The cell given by address to DiListAddName for the next name. It starts at row 0.
    Cell cell;
    bool echec;
};

// Callback for ObParcoursText: answers the label itself when it carries the wanted attribute and 0
// otherwise. initAttribut takes the walk's result as the label found, or none.
std::intptr_t labelDe(void *label, std::intptr_t attribut, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet l = static_cast<Objet>(label);
    return ObTEGetAttribT(l) == reinterpret_cast<AttributT *>(attribut) ? reinterpret_cast<std::intptr_t>(l) : 0;
}

// Callback for CfParcoursText, run for an attribute of the object's type. It adds the name to the
// list, except for a comment attribute, finds the label the object already has, and appends an
// element holding a private copy of the text.
std::intptr_t initAttribut(void *donnee, std::intptr_t vRemplissage, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    auto *r = reinterpret_cast<Remplissage *>(vRemplissage);
    InfoWind *i = r->info;
    const bool commentaire = AtIsComment(at) != 0;
    Point cell{-1, -1};
    if (!commentaire) {
        Str255 nom;
        AtGetNomExterneAttribut(nom, at);
        // The row is copied before the add, because DiListAddName gets the running cell by
        // address. This copy is what deLaLigne later matches against the selection.
        cell = Point{r->cell.v, 0};
        DiListAddName(nom, i->list, &r->cell);
    }
    Objet label = nullptr;
    if (AtGetDejaPris(at)) {
        label = reinterpret_cast<Objet>(ObParcoursText(labelDe, i->object, reinterpret_cast<std::intptr_t>(at)));
        if (!label) {
            TxPutErrorMessage("If InitAttribute:hObjetTE==NULL");
            return 0;
        }
    }
    // calloc leaves modified at 0 and text and label null, which is the state of an attribute with
    // no label and no default.
    auto *e = static_cast<InfoAttrElem *>(std::calloc(1, sizeof(InfoAttrElem)));
    if (!e) {
        TxPutErrorMessage("If InitAttribute:MyCALLOC==NULL");
        r->echec = true;
        return 0;
    }
    e->cell = cell;
    e->attribute = at;
    e->label = label;
    if (label) {
        // The text comes from the label if there is one, else from the attribute's default. A
        // default is shown without setting modified, so applying an untouched window creates no
        // label from it.
        e->text = dupliquer(ObTEGetLib(label));
    } else if (AtGetValeurDefaut(at)) {
        Str255 defaut;
        AtGetLibDefaut(defaut, at);
        e->text = dupliquerP(defaut);
    }
    AjoutFinListe(i->attributes, e);
    // The first comment attribute met becomes the one edited in the note field. The pointer is
    // borrowed from the attribute list.
    if (commentaire && !i->note)
        i->note = e;
    return 0;
}

// Frees the texts and elements before the list that holds them. The window's note and current
// pointers refer to these elements and dangle afterwards, so this belongs to the disposal of the
// record.
void libererElements(InfoWind *i)
{
    for (InfoAttrElem *e : elements(i)) {
        std::free(e->text);
        std::free(e);
    }
    if (i->attributes) {
        ViderListe(i->attributes);
        DetruireListe(i->attributes);
        i->attributes = nullptr;
    }
}

/* The value field's text saved into the element (with its style codes). */
void sauverValeur(InfoWind *i, InfoAttrElem *e)
{
    // The result is a new string: it is either freed here or handed over to the element, which
    // then owns it. The field must still show e, as nothing here checks that.
    char *texte = StGetAnalysedTEStyles(AtGetListeStyles(e->attribute), DiTEGetTE(i->DiTEValue), 100);
    /* The field read back as it was shown is no edit: the fonts of the
     * screen may measure a style otherwise than the one it was written
     * in, and an untouched value must stay byte for byte. */
    if (i->valueShown && memes(texte, i->valueShown)) {
        std::free(texte);
    } else {
        // The flag is set and not cleared here, so it survives later visits to the row. Text typed
        // and then typed back is sorted out in changerAttribut by comparing with the label.
        if (!e->text || !memes(texte, e->text))
            e->modified = 1;
        std::free(e->text);
        e->text = texte;
    }
    std::free(i->valueShown);
    i->valueShown = nullptr;
    // Leaves the field empty, since IfSelectListItem inserts the next element's text without
    // clearing first. Without this the two values would run together.
    viderChamp(i->DiTEValue);
}

/* One element's edit turned into the model's change. */
void changerAttribut(InfoWind *i, InfoAttrElem *e, Fenetre *vue)
{
    // Four outcomes for a modified element: no label and a text creates one, no label and no text
    // does nothing, a label with another text is changed, and a label whose text was emptied is
    // deleted unless its attribute forbids it.
    if (!e->modified)
        return;
    if (!e->label) {
        if (vide(e->text))
            return;
        (void)TtCreerText(vue, e->attribute, i->object, e->text);
    } else if (!vide(e->text)) {
        // An edit undone by hand, say "12" to "13" and back to "12" with a change of row in
        // between, is still flagged modified. This comparison keeps it from touching the model.
        if (memes(e->text, ObTEGetLib(e->label)))
            return;
        TtChangerText(vue, e->label, e->text);
    } else if (AtGetNoDelete(e->attribute)) {
        /* The deletion's own refusal, which a deletion asked here would
         * not make: the label stays. */
        TxPutResErrorMessage(kSuStrListe, kSuStrAttribut);
        SqSysBeep(2);
        return;
    } else {
        // SuSupprime takes an address, so it gets a local copy. The element's own pointer is
        // cleared afterwards, as it no longer names a label.
        Objet label = e->label;
        SuSupprime(&label, vue);
        e->label = nullptr;
    }
    // Reached when a label was really created, changed or deleted: the other paths return earlier
    // and so don't mark the view as modified.
    FnModifSyntax(vue);
    FnModifEsthe(vue);
}

void fermerFeuille(Feuille *feuille)
{
    // Works on the snapshot from fenetres(), because IfCloseOk takes each closed record out of the
    // list and frees it.
    for (InfoWind *i : fenetres())
        if (ObGetFeuilleIn(i->object) == feuille)
            IfCloseOk(i);
}

/* ---- Handlers ------------------------------------------------------------------------ */

void IfMouse(Point *pt, UInt32 quand, EventModifiers modifiers);
void IfKey(SInt16 caractere, EventModifiers modifiers, std::uintptr_t message, UInt32 quand);
void IfUpdate(UInt8 redimensionne);
void IfClose(EventModifiers modifiers);
void IfDispose();
void IfIdle();
void IfActivate(WindowPtr w, Boolean actif);

// Tests the areas in turn: list, value, note, triangle, then the buttons. The rectangles come from
// IfGetRect, so the hit areas are those placer laid out. IfCloseInfo and IfCloseOk free the
// record, so nothing may use i after them.
void IfMouse(Point *pt, UInt32 quand, EventModifiers modifiers)
{
    InfoWind *i = duPort();
    if (!i || !pt) {
        TxPutErrorMessage("If Mouse:pInfoWind==NULL");
        return;
    }
    const Rect liste = IfGetRect(i, 2);
    const Rect valeur = IfGetRect(i, 3);
    const Rect note = IfGetRect(i, 4);
    if (PtInRect(*pt, &liste) && i->list) {
        changerFocus(i, kIfFocusList);
        // The selection is read before and after the click, as IfSelectListItem needs both to save
        // the old value and load the new one. If the click leaves it unchanged, the field and its
        // edit stay as they are.
        const SInt16 avant = DiListGetlastSelectedItem(i->list);
        (void)DiListClick(i->list, *pt, quand, modifiers);
        IfSelectListItem(i, avant, DiListGetlastSelectedItem(i->list));
        return;
    }
    if (PtInRect(*pt, &valeur)) {
        // Without a selected attribute the value field has no element to save into, so the click
        // is refused before it can take the focus.
        if (!i->current) {
            SqSysBeep(2);
            return;
        }
        if (!i->DiTEValue) {
            TxPutErrorMessage("If Mouse pDiTEValue==NULL");
            return;
        }
        changerFocus(i, kIfFocusValue);
        (void)DiTEClick(i->DiTEValue, *pt, quand, modifiers);
        return;
    }
    if (i->noteShown && PtInRect(*pt, &note)) {
        if (!i->DiTENote) {
            TxPutErrorMessage("If Mouse pDiTENote==NULL");
            return;
        }
        changerFocus(i, kIfFocusNote);
        (void)DiTEClick(i->DiTENote, *pt, quand, modifiers);
        return;
    }
    const Rect triangle = IfGetRect(i, 7);
    if (PtInRect(*pt, &triangle)) {
        if (DiTRClick(&triangle))
            IfToggleNote(i);
        return;
    }
    switch (DiButtonClick(i->window, *pt, quand, modifiers)) {
    case kRefCancel:
        IfCloseInfo(i);
        break;
    case kRefOK:
        IfCloseOk(i);
        break;
    case kRefTriangle:
        IfToggleNote(i);
        break;
    default:
        break;
    }
}

void IfKey(SInt16 caractere, EventModifiers modifiers, std::uintptr_t message, UInt32 quand)
{
    InfoWind *i = duPort();
    if (!i) {
        TxPutErrorMessage("If Key:pInfoWind==NULL");
        return;
    }
    // Other bits of the modifiers, such as the mouse button's, are masked out because the
    // combination is compared for equality below.
    const EventModifiers mods = modifiers & (cmdKey | shiftKey | alphaLock | optionKey | controlKey);
    // With Command and Option held, a key pressed in the value field goes to the list. The user
    // can so move to another attribute while the focus stays on the value.
    const bool versListe =
        i->focus == kIfFocusList || (i->focus == kIfFocusValue && mods == (cmdKey | optionKey));
    SInt16 code = kDiKeyNoWidget;
    if (versListe && i->list) {
        const SInt16 avant = DiListGetlastSelectedItem(i->list);
        code = DiListKeyDown(i->list, caractere, modifiers, message, quand);
        IfSelectListItem(i, avant, DiListGetlastSelectedItem(i->list));
    } else if (DiTE f = champ(i, i->focus)) {
        code = DiTEKeyDown(f, caractere, modifiers);
    }
    // The widget has already handled the key, and its code says what remains for the window. Enter
    // and Escape free the record, so their cases end with the close.
    switch (code) {
    case kDiKeyEnter:
        DiButtonClickSimul(i->window, kRefOK);
        IfCloseOk(i);
        break;
    case kDiKeyEscape:
        DiButtonClickSimul(i->window, kRefCancel);
        IfCloseInfo(i);
        break;
    case kDiKeyTab:
        tab(i, false);
        break;
    case kDiKeyReturn:
        // Return in the list moves on as Tab does. In a text field it has no further effect here.
        if (versListe)
            tab(i, false);
        break;
    case kDiKeyShiftTab:
        tab(i, true);
        break;
    default:
        break;
    }
}

// The clip is opened to the whole port before drawing. The background is erased only after a
// resize, when old positions of the widgets would show; placer then refits and redraws in either
// case.
void IfUpdate(UInt8 redimensionne)
{
    InfoWind *i = duPort();
    if (!i) {
        TxPutErrorMessage("IfUpdate:pInfoWind==NULL");
        return;
    }
    Rect r;
    SqGetWindowPortRect(&r, i->window);
    ClipRect(&r);
    if (redimensionne)
        EraseRect(&r);
    placer(i);
}

void IfClose(EventModifiers modifiers)
{
    InfoWind *i = duPort();
    if (!i) {
        TxPutErrorMessage("If Close:pInfoWind==NULL");
        return;
    }
    // With Option held, the windows of objects on the same sheet are applied and closed too, this
    // one among them.
    if (modifiers & optionKey)
        fermerFeuille(ObGetFeuilleIn(i->object));
    else
        IfCloseOk(i);
}

// Frees the record and what it owns. The window's rectangle must be read before SqDisposeWindow,
// and the record goes last because the steps above still read it.
void IfDispose()
{
    InfoWind *i = duPort();
    if (!i) {
        TxPutErrorMessage("If Dispose:pInfoWind==NULL");
        return;
    }
    // Taken out of the list first, so that the count on the next line tells whether this was the
    // last window.
    EnleveElementSiExiste(g_fenetres, i);
    if (NbElementListe(g_fenetres) == 0)
        g_defaut = SqGetWindowGlobalRect(i->window);
    libererElements(i);
    std::free(i->valueShown);
    if (i->list)
        DiListDispose(&i->list);
    if (i->DiTEValue)
        DiTEDispose(&i->DiTEValue);
    if (i->DiTENote)
        DiTEDispose(&i->DiTENote);
    if (g_actif == i)
        g_actif = nullptr;
    SqDisposeWindow(i->window);
    std::free(i);
}

void IfIdle()
{
    InfoWind *i = duPort();
    if (!i) {
        TxPutErrorMessage("IfIdle:pInfoWind==NULL");
        return;
    }
    if (DiTE f = champ(i, i->focus))
        DiTEIdle(f);
}

void IfActivate(WindowPtr w, Boolean actif)
{
    InfoWind *i = deLaFenetre(w);
    if (!i) {
        TxPutErrorMessage("If Activate:pInfoWind==NULL");
        return;
    }
    // The port is put back only on deactivation. On activation the window is left as the current
    // port.
    GrafPtr port;
    GetPort(&port);
    SetPort(w);
    if (i->list)
        DiListActivate(i->list, actif && i->focus == kIfFocusList);
    if (DiTE f = champ(i, i->focus))
        DiTEActivate(f, actif);
    // A deactivation clears g_actif only if it still names this window. If window B is activated
    // before A's deactivation arrives, B stays the active one.
    g_actif = actif ? i : (g_actif == i ? nullptr : g_actif);
    dessinerCadres(i);
    if (!actif)
        SetPort(port);
}

/* A window whose making failed half-way leaves nothing behind: it is taken
 * out of the shell's registry (which disposes of it and of its record),
 * so that it neither stays invisible nor counts among the open windows. */
Objet abandonner(InfoWind *i, const char *message)
{
    TxPutErrorMessage(message);
    SqRmveWind(i->window);
    return nullptr;
}

// Adapts IfNewInfo to the nine-argument callback of FeParcoursSelect.
std::intptr_t nouvelleInfo(void *objet, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return reinterpret_cast<std::intptr_t>(IfNewInfo(static_cast<Objet>(objet)));
}

} // namespace

/* ---- Entry points ---------------------------------------------------------------------- */

void IfInit()
{
    // The list is made once, so a repeated call keeps the open windows but resets the default
    // rectangle.
    if (!g_fenetres)
        g_fenetres = CreerListe();
    g_defaut = Rect{137, 44, 500, 422};
    SqResizeWithinBoundsRect(&g_defaut);
}

Liste *IfGetListe()
{
    return g_fenetres;
}

// An object has at most one window, since IfNewInfo looks here first and brings an existing one
// forward.
InfoWind *IfGetInfo(Objet objet)
{
    for (InfoWind *i : fenetres())
        if (i->object == objet)
            return i;
    return nullptr;
}

InfoWind *IfGetActive()
{
    return g_actif;
}

/* The names are cut so that the whole stays a Str255. */
void IfGetValueLabel(InfoWind *i, StringPtr texte)
{
    texte[0] = 0;
    if (!i || !i->current)
        return;
    Str255 modele, nom;
    GetIndString(modele, kListeMots, kMotValeur);
    AtGetNomExterneAttribut(nom, i->current->attribute);
    SqRemplaceNom(texte, modele, nom);
}

void IfGetDisclosureText(InfoWind *i, StringPtr texte)
{
    texte[0] = 0;
    if (!i)
        return;
    if (i->noteShown) {
        Str255 modele, nom;
        GetIndString(modele, kListeMots, kMotNote);
        ObGetNom(nom, i->object);
        SqRemplaceNom(texte, modele, nom);
    } else {
        GetIndString(texte, kListeMots, kMotVoirNote);
    }
}

UInt8 IfGetLastDisclosure()
{
    return g_derniereDivulgation;
}

// The whole layout, derived from the port's size and noteShown; drawing, placing and hit testing
// use it, so they agree. For a port 363 high and 378 wide with the note hidden, the list is rows
// 23 to 298 and the value 23 to 302; with the note shown they end at 221 and 225. An unknown part
// gives an empty rectangle.
Rect IfGetRect(InfoWind *i, SInt16 partie)
{
    Rect p{0, 0, 0, 0};
    if (i && i->window)
        SqGetWindowPortRect(&p, i->window);
    const SInt32 t = p.top, l = p.left, b = p.bottom, r = p.right;
    const bool n = i && i->noteShown;
    // Bottom of the note field. When hidden it is put 75 below the window's edge: in a port 363
    // high the note spans rows 383 to 438, out of sight and out of reach of the mouse.
    const SInt32 B = n ? b - 55 : b + 75;
    const SInt32 D = n ? b - 140 : b - 69;
    switch (partie) {
    case 2: return rectTLBR(t + 23, l + 18, n ? b - 142 : b - 65, l + 109);
    case 3: return rectTLBR(t + 23, l + 127, n ? b - 138 : b - 61, r - 18);
    case 4: return rectTLBR(B - 55, l + 18, B, r - 18);
    case 5: return rectTLBR(b - 38, r - 91, b - 18, r - 18);
    case 6: return rectTLBR(b - 38, r - 182, b - 18, r - 109);
    case 7: return rectTLBR(D + 13, 3, D + 25, 15);
    case 8: return rectTLBR(D + 13, l + 18, D + 25, r - 18);
    // The zone that changes when the note is toggled, independent of noteShown. In a port 363 high
    // it is rows 195 to 321, which takes in the lower ends of the list and value in either state
    // and stops above the buttons at 325.
    case 9: return rectTLBR(b - 168, l, b - 42, r);
    default: return Rect{0, 0, 0, 0};
    }
}

void IfInfo(Feuille *feuille)
{
    if (!feuille)
        return;
    if (!g_fenetres)
        IfInit();
    (void)FeParcoursSelect(feuille, nouvelleInfo);
}

// Opens the window of an object. It returns null for a dead object, a text, an existing window, a
// failure or a window opened, and the object itself when ObPI holds or the window limit is
// reached. A return of null is thus no sign of failure.
Objet IfNewInfo(Objet objet)
{
    if (!ObIsLive(objet))
        return nullptr;
    if (ObTexte(objet))
        return nullptr;
    if (ObPI(objet)) {
        PIChangeArrondi(objet);
        return objet;
    }
    if (!g_fenetres)
        IfInit();
    if (InfoWind *deja = IfGetInfo(objet)) {
        SqSelectWindow(deja->window);
        return nullptr;
    }
    if (NbElementListe(g_fenetres) >= kIfMaxWindows) {
        SqResAlert(kListeAlertes, kTropDeFenetres, 0);
        return objet;
    }
    auto *i = static_cast<InfoWind *>(std::calloc(1, sizeof(InfoWind)));
    if (!i || !(i->attributes = CreerListe())) {
        std::free(i);
        TxPutErrorMessage("If NewInfo:MyCALLOC==NULL");
        return nullptr;
    }
    i->object = objet;
    i->noteShown = g_derniereDivulgation;
    Str255 titre;
    ObGetNom(titre, objet);
    Rect r = g_defaut;
    // Further windows cascade from the first record of the list: {137, 44, 500, 422} gives {145,
    // 52, 508, 430}.
    if (InfoWind *premier = static_cast<InfoWind *>(ListePremier(g_fenetres))) {
        r = SqGetWindowGlobalRect(premier->window);
        OffsetRect(&r, 8, 8);
    }
    WindowPtr w = nullptr;
    // Created invisible, so the user doesn't see it being filled; SqShowWindow comes once the
    // fields are ready.
    const OSErr err = NewWindowReference(&w, &r, titre, false, kGenreInfo, reinterpret_cast<WindowPtr>(-1), 0,
                                         IfActivate);
    if (err != noErr || !w) {
        SqErreurNombre("If NewInfo:New WindowReference err = ", err);
        // No window exists yet to be disposed of, so the record is freed by hand. After
        // SqAddWindow and AjoutListe, failures go through abandonner instead.
        DetruireListe(i->attributes);
        std::free(i);
        return nullptr;
    }
    i->window = w;
    SqAddWindow(w, IfMouse, IfKey, IfUpdate, IfClose, IfDispose, IfIdle, true);
    Rect grandir;
    SqEnvGetGrowRect(&grandir);
    // The limits are carried in a Rect: top and left hold the least height and width, bottom and
    // right the greatest.
    const Rect limites{kHauteurMin, kLargeurMin, static_cast<SInt16>(grandir.bottom - grandir.top),
                       static_cast<SInt16>(grandir.right - grandir.left)};
    SqSetGrow(w, &limites);
    AjoutListe(g_fenetres, i);

    GrafPtr port;
    GetPort(&port);
    SetPort(w);
    const Rect rl = IfGetRect(i, 2);
    i->list = DiListNew(w, &rl, true);
    if (!i->list) {
        SetPort(port);
        return abandonner(i, "If NewInfo:Di ListNew==NULL");
    }
    i->focus = kIfFocusList;
    DiTEParam param;
    DiTEInitParam(&param);
    // The value field takes styled text, which the style analysis in sauverValeur reads back. The
    // parameters are initialised again before the note field, so that it stays plain.
    param.multiStyled = 1;
    param.nbScrollBars = 2;
    const Rect rv = IfGetRect(i, 3);
    i->DiTEValue = DiTENew(w, &rv, &param);
    DiTEInitParam(&param);
    param.nbScrollBars = 1;
    const Rect rn = IfGetRect(i, 4);
    i->DiTENote = DiTENew(w, &rn, &param);
    if (!i->DiTEValue || !i->DiTENote) {
        SetPort(port);
        return abandonner(i, "If NewInfo:Di TENew Attribute==NULL");
    }
    Str255 mot;
    GetIndString(mot, kListeMots, kMotCancel);
    const Rect rc = IfGetRect(i, 6);
    ControlHandle annuler = DiButtonNew(w, &rc, mot, false);
    GetIndString(mot, kListeMots, kMotOK);
    const Rect ro = IfGetRect(i, 5);
    // OK is made after Cancel on purpose: the Control Manager puts a new control at the head of
    // the window's list, and IfGetWindowPart expects OK first and Cancel next.
    ControlHandle ok = annuler ? DiButtonNew(w, &ro, mot, true) : nullptr;
    if (!annuler || !ok) {
        SetPort(port);
        return abandonner(i, "If NewInfo:NewControl ControlPushButton Cancel is NULL");
    }
    SetControlReference(annuler, kRefCancel);
    SetControlReference(ok, kRefOK);

    ListHandle lh = DiListGetListHandle(i->list);
    // Drawing is off while names are added, so that the list isn't redrawn for each one.
    if (lh)
        LSetDrawingMode(false, lh);
    TtTestAttribTPossible(objet);
    Remplissage remplissage{i, Cell{0, 0}, false};
    (void)CfParcoursText(initAttribut, ObGetTypeObjet(objet), reinterpret_cast<std::intptr_t>(&remplissage));
    if (lh)
        LSetDrawingMode(true, lh);
    if (NbElementListe(i->attributes) > 1) {
        // Selecting the row in the list doesn't load its value here, hence the second call. Its 0
        // says that no row was selected before, so nothing is saved.
        DiListSelectItem(i->list, 1);
        IfSelectListItem(i, 0, 1);
    }
    if (i->note) {
        if (TEHandle te = DiTEGetTE(i->DiTENote)) {
            if (i->note->text)
                TEInsert(i->note->text, static_cast<SInt32>(std::strlen(i->note->text)), te);
            // The whole note is selected, so typing replaces it.
            TESetSelect(0, (*te)->teLength, te);
            TESelView(te);
        }
    } else {
        // The type has no comment attribute, so a note typed here would have no element to go to.
        DiTESetModifEnable(i->DiTENote, false);
    }
    DiTEAdjustTEScrollBars(i->DiTEValue, false);
    DiTEAdjustTEScrollBars(i->DiTENote, false);
    SqShowWindow(w);
    SqSelectWindow(w);
    SetPort(w);
    redessiner(i);
    SetPort(port);
    return nullptr;
}

// Moves the value field from one attribute to another. Selections count from 1 and 0 means none,
// so selection 3 is row 2. Going to 0 saves the current value without loading another, which is
// how IfCloseOk collects the last edit.
void IfSelectListItem(InfoWind *i, SInt16 dernier, SInt16 nouveau)
{
    if (!i || dernier == nouveau)
        return;
    // Restores the port on each of the early returns below.
    PortSauve garde;
    SetPort(i->window);
    if (dernier == 0 || nouveau == 0)
        DrawControls(i->window);
    if (dernier != 0) {
        InfoAttrElem *e = deLaLigne(i, static_cast<SInt16>(dernier - 1));
        if (!e) {
            TxPutErrorMessage("If SelectListItem:lastSelected not found");
            return;
        }
        sauverValeur(i, e);
    }
    if (nouveau == 0) {
        i->current = nullptr;
        dessinerLibelleValeur(i);
        return;
    }
    InfoAttrElem *e = deLaLigne(i, static_cast<SInt16>(nouveau - 1));
    if (!e) {
        TxPutErrorMessage("If SelectListItem:newSelected not found");
        i->current = nullptr;
        dessinerLibelleValeur(i);
        return;
    }
    TEHandle te = DiTEGetTE(i->DiTEValue);
    if (e->text)
        StInsert(AtGetListeStyles(e->attribute), te, 100, e->text, 1);
    if (te && (*te)->teLength > 0)
        TESetSelect(0, (*te)->teLength, te);
    if (te)
        TESelView(te);
    std::free(i->valueShown);
    // Taken after the insertion and with the same analysis as in sauverValeur, so that an
    // untouched field reads back equal to it. It must be renewed whenever the field is filled by
    // code.
    i->valueShown = StGetAnalysedTEStyles(AtGetListeStyles(e->attribute), te, 100);
    DiTEAdjustTEScrollBars(i->DiTEValue, false);
    DiTEUpdate(i->DiTEValue);
    i->current = e;
    // These settings belong to the attribute, not the field, and so are set again at each
    // selection.
    DiTESetOneLine(i->DiTEValue, AtOnlyOneLine(e->attribute) != 0);
    DiTESetModifEnable(i->DiTEValue, AtGetNoModif(e->attribute) == 0);
    dessinerLibelleValeur(i);
    DiTEDrawBorder(i->DiTEValue, g_actif == i && i->focus == kIfFocusValue);
}

void IfToggleNote(InfoWind *i)
{
    if (!i)
        return;
    i->noteShown = !i->noteShown;
    g_derniereDivulgation = i->noteShown;
    // A hidden field must not keep the focus, or keys would go on changing a note the user can't
    // see.
    if (!i->noteShown && i->focus == kIfFocusNote)
        changerFocus(i, kIfFocusList);
    GrafPtr port;
    GetPort(&port);
    SetPort(i->window);
    const Rect bas = IfGetRect(i, 9);
    // The clip is opened to the whole port again before placer, which redraws areas outside this
    // band as well.
    ClipRect(&bas);
    EraseRect(&bas);
    Rect tout;
    SqGetWindowPortRect(&tout, i->window);
    ClipRect(&tout);
    placer(i);
    SetPort(port);
}

// Applies the window, then closes it. The value field is saved first and the note next, so that
// the elements hold the latest texts when changerAttribut goes through them. The record is freed
// on return.
void IfCloseOk(InfoWind *i)
{
    if (!i) {
        TxPutErrorMessage("If CloseOk:pInfoWind==NULL");
        return;
    }
    GrafPtr avant;
    GetPort(&avant);
    WindowPtr w = i->window;
    SetPort(w);
    if (i->list)
        IfSelectListItem(i, DiListGetlastSelectedItem(i->list), 0);
    if (i->note) {
        char *texte = texteDuChamp(i->DiTENote);
        if (!memes(texte, i->note->text))
            i->note->modified = 1;
        std::free(i->note->text);
        i->note->text = texte;
        viderChamp(i->DiTENote);
    }
    /* An object that left its sheet meanwhile has taken its window with it
     * (IfDeleteObject); one that is not live any more gets nothing. */
    if (ObIsLive(i->object)) {
        Fenetre *vue = FeGetLastSelectedFenetre(ObGetFeuilleIn(i->object));
        // Deleting a label can come back through ifDeleteObject, which maps the label to this
        // window's object. Without the flag it would close the window and free the elements while
        // the loop is still using them.
        i->closing = 1;
        for (InfoAttrElem *e : elements(i))
            changerAttribut(i, e, vue);
        i->closing = 0;
    }
    IfCloseInfo(i);
    // The window is gone by now, so w is only compared, not used: a port that was this window must
    // not be set again.
    if (avant != reinterpret_cast<GrafPtr>(w))
        SetPort(avant);
}

// Closes without applying, as Cancel does: the texts go with the record. SqRmveWind disposes of
// that record, so w is kept in a local and i must not be used afterwards.
void IfCloseInfo(InfoWind *i)
{
    if (!i) {
        TxPutErrorMessage("If CloseInfo:pInfoWind==NULL");
        return;
    }
    WindowPtr w = i->window;
    GrafPtr port;
    GetPort(&port);
    SetPort(w);
    if (DiTE f = champ(i, i->focus))
        DiTEActivate(f, false);
    if (i->list)
        DiListActivate(i->list, false);
    // Cleared before dessinerCadres, so the frames are drawn in their inactive form.
    if (g_actif == i)
        g_actif = nullptr;
    dessinerCadres(i);
    SqCloseWindow(w);
    SqRmveWind(w);
    if (port != reinterpret_cast<GrafPtr>(w))
        SetPort(port);
}

Boolean IfInfoFront()
{
    return g_actif != nullptr;
}

// Tells which part of the active window lies under pt, with its rectangle if asked for. The answer
// is 1 for another window, for a point in no part, or when the expected buttons aren't found.
SInt16 IfGetWindowPart(Rect *rect, WindowPtr w, Point pt)
{
    if (!g_actif || g_actif->window != w)
        return 1;
    for (SInt16 partie : {2, 3, 4, 7, 8}) {
        const Rect r = IfGetRect(g_actif, partie);
        if (PtInRect(pt, &r)) {
            if (rect)
                *rect = r;
            return partie;
        }
    }
    ControlHandle premier = reinterpret_cast<WindowPeek>(w)->controlList;
    // The buttons are recognised by their order in the control list, which follows from the order
    // IfNewInfo creates them in. A control made after OK would come before it and fail this test.
    if (!premier || GetControlReference(premier) != kRefOK) {
        TxPutErrorMessage("If GetWindowPart:IfInControlOK");
        return 1;
    }
    ControlHandle suivant = (*premier)->nextControl;
    if (!suivant || GetControlReference(suivant) != kRefCancel) {
        TxPutErrorMessage("If GetWindowPart:IfInControlCancel");
        return 1;
    }
    for (SInt16 partie : {5, 6}) {
        const Rect r = IfGetRect(g_actif, partie);
        if (PtInRect(pt, &r)) {
            if (rect)
                *rect = r;
            return partie;
        }
    }
    return 1;
}

// Returns false when no information window is active, so the caller can tell that nothing was
// closed.
Boolean IfDoClose(Boolean tous)
{
    if (!g_actif)
        return false;
    /* The Close command applies the edits, as the close box does: a
     * window closed by either keeps what the user typed. */
    if (tous)
        fermerFeuille(ObGetFeuilleIn(g_actif->object));
    else
        IfCloseOk(g_actif);
    return true;
}

void IfClosePage(Feuille *feuille)
{
    fermerFeuille(feuille);
}

static void ifDeleteObject(Objet objet)
{
    // A label has no window of its own, so its deletion is taken to the object it belongs to. An
    // object already dead isn't asked what it is and is looked up as it stands.
    if (ObIsLive(objet) && ObTexte(objet))
        objet = ObTEGetObjet(objet);
    InfoWind *i = IfGetInfo(objet);
    // Closes without applying, so pending edits are dropped.
    if (i && !i->closing)
        IfCloseInfo(i);
}

namespace {

// Runs during static initialisation, for its effect on the hooks alone; the variable itself is not
// read.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.IfDeleteObject = ifDeleteObject;
});

} // namespace
