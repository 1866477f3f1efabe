/* The text tool's editing in place: one label at a time in a styled edit
 * record over the view, its keys, the Edit menu, the caret, the cursor over
 * it, and the end of the edit that writes the text back into the model. */
#include "editor/model/texttool.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/modele.h"
#include "editor/shell/cursor.h"
#include "editor/shell/sq.h"
#include "editor/shell/tools.h"
#include "editor/shell/tt_interne.h"
#include "editor/shell/widgets.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Scrap.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Edits one label at a time in a single shared text record, and sends keys elsewhere when no label
// is being edited. TtSetObjetTE starts an edit, passes on a click inside it, or ends it when given
// nil. During the edit, TtKey and TtDoMenuEdit change the record, check that the result can be
// saved, then resize the label and its frame. The model receives the text only at the end, when
// finir compares it with the label's own. The state in TtGetEtat and the editing flag are set and
// cleared together.
enum : SInt16 {
    kCurseurTexte = 356,
    kCurseurTexteItalique = 358,
    kItalique = 2,
    kEnter = 3,
    kBackspace = 8,
    kTab = 9,
    kReturn = 13,
    kFlecheGauche = 28,
    kFlecheDroite = 29,
    kFlecheBas = 31,
    kDelete = 127,
    kMasqueNoeudsEtArcs = 30,
    kCapaciteTexte = 32000,
    kMarge = 1024,
};
constexpr ResType kTypeTEXT = 0x54455854; /* 'TEXT' */

// Falls back on 100 without a view or with a scale that is not positive, so that no size is
// computed from a zero or negative zoom.
SInt16 zoomDe(Fenetre *vue)
{
    const SInt16 z = vue ? FnGetEchelle(vue) : 100;
    return z > 0 ? z : 100;
}

/* The label's area in the window at the zoom. */
Rect rectFenetre(Objet label, Fenetre *vue, SInt16 elargir)
{
    // The position is mapped to the window, while the size is only scaled: a label 12 high and 80
    // wide at 50 % covers 6 by 40 pixels.
    Point p;
    ObGetPos(&p, label);
    if (vue)
        FnMapPointReel(vue, &p);
    Point t;
    ObTEGetTaille(&t, label);
    const SInt16 z = zoomDe(vue);
    return {p.v, p.h, static_cast<SInt16>(p.v + TtZoome(t.v, z)), static_cast<SInt16>(p.h + TtZoome(t.h + elargir, z))};
}

void cadrer(const Rect &r)
{
    // The frame lies one pixel outside the edit rectangle, which is why the erasures in this file
    // also reach one pixel further.
    Rect c = r;
    InsetRect(&c, -1, -1);
    FrameRect(&c);
}

/* The record's rectangles for the edit rectangle: seen 40 pixels wider,
 * laid out without wrapping. */
void poserRectangles(TEHandle te, const Rect &r)
{
    (*te)->viewRect = {r.top, r.left, r.bottom, static_cast<SInt16>(r.right + 40)};
    (*te)->destRect = {r.top, r.left, static_cast<SInt16>(r.bottom + 100), 32767};
}

void stylo(Objet label)
{
    MiseValeur *mv = CfGetMiseValeur(ObGetTypeObjet(label), 1);
    CfChangePour(mv, mv);
}

/* After every change of the text: the label takes the record's size, and
 * the edit rectangle follows it. */
void retailler()
{
    TtEtat &g = TtGetEtat();
    if (!g.label || !g.edition)
        return;
    const SInt16 z = zoomDe(g.vue);
    Point t = StCalculTailleTE(g.edition, z);
    // The 10 units leave room after the text while it is edited; finir stores the measured size
    // without them. A text of 12 by 60 at 200 % gives a label of 12 by 70 and a rectangle of 24 by
    // 140 pixels.
    t.h = static_cast<SInt16>(t.h + 10);
    ObTESetTaille(g.label, t);
    const SInt16 haut = TtZoome(t.v, z), large = TtZoome(t.h, z);
    const Rect ancien = g.rect;
    // The same size in pixels needs no new layout or frame; the label's own size has already been
    // stored.
    if (ancien.bottom - ancien.top == haut && ancien.right - ancien.left == large)
        return;
    g.rect.bottom = static_cast<SInt16>(g.rect.top + haut);
    g.rect.right = static_cast<SInt16>(g.rect.left + large);
    poserRectangles(g.edition, g.rect);
    // The lines must be computed again for the new rectangles before the text is redrawn.
    TECalText(g.edition);
    Rect efface = g.rect;
    InsetRect(&efface, -1, -1);
    EraseRect(&efface);
    TEUpdate(&g.rect, g.edition);
    /* The strips the smaller label uncovered, its old frame with them. */
    if (ancien.bottom > g.rect.bottom) {
        // With an old bottom of 60 and a new one of 48, the strip runs from 48 to 61, the last row
        // being the old frame. It is erased at once, and invalidated so that the view redraws what
        // lay beneath.
        const Rect bas = {g.rect.bottom, static_cast<SInt16>(ancien.left - 1), static_cast<SInt16>(ancien.bottom + 1),
                          static_cast<SInt16>(std::max(ancien.right, g.rect.right) + 1)};
        EraseRect(&bas);
        InvalRect(&bas);
    }
    if (ancien.right > g.rect.right) {
        const Rect droite = {static_cast<SInt16>(ancien.top - 1), g.rect.right, static_cast<SInt16>(ancien.bottom + 1),
                             static_cast<SInt16>(ancien.right + 1)};
        EraseRect(&droite);
        InvalRect(&droite);
    }
    stylo(g.label);
    // Drawn last, because the strips above begin exactly where the new frame's edges lie.
    cadrer(g.rect);
}

void commencer(Objet label, Point point, UInt8 etendre)
{
    TtEtat &g = TtGetEtat();
    // Another label's edit must be ended first: both would use the same record, and its text would
    // be lost.
    if (TtEditionEnCours() && g.label && g.label != label)
        ClDesactivText(g.vue);
    Fenetre *vue = FnGetFenetreCourante();
    if (!vue || !g.edition)
        return;
    FnSetPort(vue);
    TtSetEditionEnCours(1);
    g.label = label;
    g.vue = vue;
    stylo(label);
    // Asked before the label is widened below, while it still has its stored size; finir uses the
    // answer to centre the new text.
    g.centre = TtIsCentered(label) != 0;
    Point t;
    ObTEGetTaille(&t, label);
    t.h = static_cast<SInt16>(t.h + 10);
    ObTESetTaille(label, t);
    g.rect = rectFenetre(label, vue, 0);
    GrafPtr port = nullptr;
    GetPort(&port);
    (*g.edition)->inPort = port;
    // The rectangles are set and the record emptied before the styled text goes in, so that it is
    // laid out for this label and nothing remains of the previous one.
    poserRectangles(g.edition, g.rect);
    TESetText("", 0, g.edition);
    EraseRect(&g.rect);
    cadrer(g.rect);
    StInsert(AtGetListeStyles(ObTEGetAttribT(label)), g.edition, zoomDe(vue), ObTEGetLib(label), 1);
    // A new edit starts with the whole text selected, so typing replaces it. The click's position
    // counts only from the next click on, in TtSetObjetTE.
    if ((*g.edition)->teLength > 0)
        TESetSelect(0, (*g.edition)->teLength, g.edition);
    TEActivate(g.edition);
    TEUpdate(&g.rect, g.edition);
    (void)point;
    (void)etendre;
}

// Needs an edit in progress with its label set. Answers the label when its text changed and it
// still exists, nil when nothing changed or the emptied label was deleted.
Objet finir()
{
    TtEtat &g = TtGetEtat();
    Objet label = g.label;
    Fenetre *vue = g.vue;
    TEHandle te = g.edition;
    const SInt16 z = zoomDe(vue);
    if (vue)
        FnSetPort(vue);
    /* What the erasing needs is taken while the label lives: an emptied
     * label is deleted below. */
    Point pos;
    ObGetPos(&pos, label);
    Point ancienne;
    ObTEGetTaille(&ancienne, label);
    bool change = false;
    bool supprime = false;
    Point taille = ancienne;
    if ((*te)->teLength > 0) {
        AttributT *at = ObTEGetAttribT(label);
        char *texte = StGetAnalysedTEStyles(AtGetListeStyles(at), te, z);
        // An unchanged text leaves the model alone: no notification is sent and the platform is
        // not told.
        if (texte && std::strcmp(texte, ObTEGetLib(label)) != 0) {
            // The sheet is notified before and after the change, so the two calls must enclose
            // everything that alters the label's text, size or place.
            TtPasse(vue, label, kFeAvant);
            ObTESetLib(label, texte);
            TtCalculAndSetTailleText(label);
            if (AtGetInObject(at))
                TtPositionneTextInside(vue, label, ObTEGetObjet(label));
            TtPasse(vue, label, kFeApres);
            ClModifText(vue, label);
            change = true;
        }
        // The analysed text belongs to this function, whether or not it was stored.
        std::free(texte);
        taille = StCalculTailleTE(te, z);
        ObTESetTaille(label, taille);
    } else {
        // A label left without text is deleted, so from here on the code uses only the position
        // and size copied above.
        SuSupprime(&label, vue);
        supprime = true;
    }
    Point p = pos;
    if (vue)
        FnMapPointReel(vue, &p);
    // The larger of the old and new sizes is taken in each direction, so that a text that shrank
    // leaves no trace.
    const SInt16 large = std::max(ancienne.h, taille.h);
    Rect efface = {p.v, p.h, static_cast<SInt16>(p.v + TtZoome(std::max(ancienne.v, taille.v), z)),
                   static_cast<SInt16>(p.h + TtZoome(large + 2, z))};
    /* The edit rectangle may have grown past the label's old size. */
    UnionRect(&efface, &g.rect, &efface);
    InsetRect(&efface, -1, -1);
    EraseRect(&efface);
    InvalRect(&efface);
    // Only a label that was centred before the edit is centred again; one placed by hand keeps its
    // position.
    if (change && g.centre && !supprime && ObIsLive(label)) {
        Objet proprietaire = ObTEGetObjet(label);
        Rect ro;
        ObGetRect(&ro, proprietaire);
        Point centre;
        ObGetCentre(&centre, proprietaire);
        Point t;
        ObTEGetTaille(&t, label);
        // For an owner at (100, 200) whose centre is (20, 30) and a label 12 high and 42 wide, the
        // label goes to top 114 and left 210.
        const Point np = {static_cast<SInt16>(ro.top + centre.v - t.v / 2),
                          static_cast<SInt16>(ro.left + centre.h - (t.h - 2) / 2)};
        TtPasse(vue, label, kFeAvant);
        NoSetPos(label, np);
        TtPasse(vue, label, kFeApres);
    }
    // The record itself is kept for the next edit: it is deactivated and emptied, not disposed of.
    TEDeactivate(te);
    TESetText("", 0, te);
    g.label = nullptr;
    g.vue = nullptr;
    TtSetEditionEnCours(0);
    return change && !supprime ? label : nullptr;
}

/* ---- Type-ahead ---------------------------------------------------------------- */

std::intptr_t correspond(void *donnee, std::intptr_t frappe, std::intptr_t feuille, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet objet = static_cast<Objet>(donnee);
    const UInt8 *tape = reinterpret_cast<const UInt8 *>(frappe);
    Feuille *f = reinterpret_cast<Feuille *>(feuille);
    Str255 nom;
    ObGetNom(nom, objet);
    // The name must begin with the typed characters, upper and lower case being distinct.
    if (nom[0] < tape[0] || std::memcmp(nom + 1, tape + 1, tape[0]) != 0)
        return 0;
    // A complete match is selected alone, and its non-zero answer ends the scan. After "ab" is
    // typed, "abc" and "abd" are selected together until an object named exactly "ab" is met.
    if (nom[0] == tape[0]) {
        FeViderSelection(f);
        FeInverseSelection(objet, f);
        return reinterpret_cast<std::intptr_t>(objet);
    }
    // The call toggles the selection, so an object already selected must be left out.
    if (!ObGetSel(objet))
        FeInverseSelection(objet, f);
    return 0;
}

// Collects the keys typed in quick succession into a word, and selects the nodes and arcs whose
// names begin with it.
void frappeAuVol(SInt16 c, UInt32 quand, Fenetre *vue)
{
    TtEtat &g = TtGetEtat();
    Feuille *f = vue ? FnGetFeuille(vue) : nullptr;
    if (!f)
        return;
    // A pause longer than the double-click time starts a new word. The unsigned subtraction stays
    // right when the tick counter wraps round.
    if (quand - g.derniereFrappe > GetDblTime())
        g.frappe[0] = 0;
    // A word of 255 characters is full; further keys are dropped but still restart the search.
    if (g.frappe[0] < 255)
        g.frappe[++g.frappe[0]] = static_cast<UInt8>(c);
    FeViderSelection(f);
    // The beep here signals a complete match, not a refusal.
    if (FeScanObjects(f, kMasqueNoeudsEtArcs, correspond, reinterpret_cast<std::intptr_t>(g.frappe),
                      reinterpret_cast<std::intptr_t>(f)))
        SqSysBeep(1);
    g.derniereFrappe = quand;
}

/* Whether the record's text, as the end of the edit would give it to the
 * label, is one that a save can write: a model file's line holds 255
 * characters, and the program never takes what it cannot save. */
bool ecrivable()
{
    TtEtat &g = TtGetEtat();
    AttributT *at = ObTEGetAttribT(g.label);
    char *texte = StGetAnalysedTEStyles(AtGetListeStyles(at), g.edition, zoomDe(g.vue));
    const bool ok = !texte || PrTexteEcrivable(at, ObGetIdent(ObTEGetObjet(g.label)), texte);
    std::free(texte);
    return ok;
}

/* The record's text, styles and selection before an edit, put back when
 * the edit would give the label a text no save could write: the user's
 * key or paste is refused with a beep, as a field refuses what passes its
 * limit, rather than the text being cut behind the user's back. */
class Avant {
public:
    // Must be built before the edit it guards, since it records the state to return to.
    explicit Avant(TEHandle te) : te_(te)
    {
        debut_ = (*te)->selStart;
        fin_ = (*te)->selEnd;
        longueur_ = (*te)->teLength;
        texte_ = (*te)->hText;
        // HandToHand replaces the handle with a copy; the record keeps its own, and the destructor
        // frees only the copy.
        if (HandToHand(&texte_) != noErr)
            texte_ = nullptr;
        // The styles are read from the selection, so the whole text is selected for a moment. The
        // record is deactivated meanwhile, so that this does not show on the screen.
        const bool actif = (*te)->active != 0;
        if (actif)
            TEDeactivate(te);
        TESetSelect(0, longueur_, te);
        styles_ = TEGetStyleScrapHandle(te);
        TESetSelect(debut_, fin_, te);
        if (actif)
            TEActivate(te);
        // Remembers whether the text could already be saved before the edit, which garder needs to
        // decide on a shortening.
        ecrivable_ = ecrivable();
    }
    ~Avant()
    {
        if (texte_)
            DisposeHandle(texte_);
        if (styles_)
            DisposeHandle(reinterpret_cast<Handle>(styles_));
    }
    Avant(const Avant &) = delete;
    Avant &operator=(const Avant &) = delete;

    /* After the edit: true when it stands. A text that could not be saved
     * already may still be shortened. */
    bool garder()
    {
        // A text too long from the start may go from 300 characters to 299, but not to 301, so
        // that the user can bring it back within the limit.
        if (ecrivable() || (!ecrivable_ && (*te_)->teLength < longueur_))
            return true;
        if (texte_) {
            TESetSelect(0, (*te_)->teLength, te_);
            TEDelete(te_);
            // TextEdit receives a pointer into the copy and may move memory while inserting, so
            // the block is locked for the call.
            HLock(texte_);
            TEStyleInsert(*texte_, longueur_, styles_, te_);
            HUnlock(texte_);
            TESetSelect(debut_, fin_, te_);
        }
        SqSysBeep(1);
        return false;
    }

private:
    TEHandle te_;
    Handle texte_ = nullptr;
    StScrpHandle styles_ = nullptr;
    SInt16 debut_ = 0, fin_ = 0;
    SInt32 longueur_ = 0;
    bool ecrivable_ = true;
};

/* Whether the block of the record's text can grow by that much. */
bool peutGrandir(TEHandle te, SInt32 plus)
{
    // Tries the growth for real, then returns the block to its former size, so the text is
    // unchanged either way.
    Handle texte = (*te)->hText;
    const Size taille = GetHandleSize(texte);
    SetHandleSize(texte, taille + plus);
    if (MemError() != noErr)
        return false;
    SetHandleSize(texte, taille);
    return true;
}

} // namespace

Objet TtSetObjetTE(Objet label, Point point, UInt8 etendre)
{
    TtEtat &g = TtGetEtat();
    if (label) {
        // A refused label leaves the edit in progress as it was.
        if (!ObVerifie(label, 0, "Tt SetObjetTE") || !ObTexte(label))
            return nullptr;
        if (TtEditionEnCours() && label == g.label) {
            // TEClick takes local coordinates, so the view's port must be current.
            if (g.vue)
                FnSetPort(g.vue);
            TEClick(point, etendre, g.edition);
        } else {
            commencer(label, point, etendre);
        }
        return nullptr;
    }
    if (!TtEditionEnCours() || !g.label)
        return nullptr;
    // The only path that can answer a label; starting an edit or clicking in it answers nil.
    return finir();
}

void TtKey(SInt16 caractere, UInt16 modifiers, std::uintptr_t, UInt32 quand)
{
    if (!BaTestKey(caractere))
        return;
    TtEtat &g = TtGetEtat();
    const SInt16 c = static_cast<SInt16>(caractere & 0xFF);
    if (TtEditionEnCours() && g.label) {
        // Enter ends the edit, while Return is a character of the text, refused in labels limited
        // to one line.
        if (c == kEnter) {
            ClDesactivText(g.vue);
            return;
        }
        if (c == kReturn && AtOnlyOneLine(ObTEGetAttribT(g.label))) {
            SqSysBeep(1);
            return;
        }
        if (g.vue)
            FnSetPort(g.vue);
        /* The user's characters go in as typed, as in the dialog fields;
         * the arrows only move the caret. */
        if (c >= kFlecheGauche && c <= kFlecheBas) {
            // The arrows change no text, so no copy is taken and nothing needs checking.
            TEKey(c, g.edition);
            retailler();
            return;
        }
        // Every other key may change the text. It is checked and, if need be, put back before
        // retailler, so that the label is measured on the text that stands.
        Avant avant(g.edition);
        if (c == kDelete) {
            TEKey(kFlecheDroite, g.edition);
            TEKey(kBackspace, g.edition);
        } else {
            TEKey(c, g.edition);
        }
        (void)avant.garder();
        retailler();
        return;
    }
    // Without an edit, the keys act on the current view: Enter and option-Tab on its formalism,
    // the two deletion keys on the selection, the arrows on position, and the rest on the search
    // by name.
    Fenetre *vue = FnGetFenetreCourante();
    Feuille *f = vue ? FnGetFeuille(vue) : nullptr;
    Formalism *fo = f ? FeGetFormalism(f) : nullptr;
    switch (c) {
    case kEnter:
        MFEnter(fo);
        return;
    case kBackspace:
    case kDelete:
        SuKey(vue);
        return;
    case kTab:
        if (modifiers & optionKey)
            MFShowHide(fo, MFIsVisible(fo) ? 0 : 1);
        return;
    default:
        break;
    }
    if (c >= kFlecheGauche && c <= kFlecheBas) {
        ClMove(c, vue, (modifiers & cmdKey) != 0, (modifiers & optionKey) != 0, (modifiers & shiftKey) != 0,
               (modifiers & alphaLock) != 0);
        return;
    }
    frappeAuVol(c, quand, vue);
}

Boolean TtDoMenuEdit(SInt16 item)
{
    // The dialogs come first; a label receives the command only when they did not take it.
    if (DiDoMenuEdit(item))
        return true;
    TtEtat &g = TtGetEtat();
    if (!TtEditionEnCours() || !g.label || !g.edition)
        return false;
    TEHandle te = g.edition;
    if (g.vue)
        FnSetPort(g.vue);
    const SInt32 selection = (*te)->selEnd - (*te)->selStart;
    /* Cut and Clear join the lines around what they take, Paste adds. */
    std::optional<Avant> avant;
    // The copy is made only for the commands that change the text, and is freed on every return.
    if (item == 3 || item == 5 || item == 6)
        avant.emplace(te);
    switch (item) {
    case 3: {
        SInt32 total = 0, contigu = 0;
        PurgeSpace(&total, &contigu);
        // Cutting needs a contiguous free block 1024 bytes larger than the selection: 500
        // characters ask for 1524.
        if (ZeroScrap() != noErr || selection + kMarge > contigu) {
            SqSysBeep(1);
            return true;
        }
        TECut(te);
        break;
    }
    case 4:
        if (ZeroScrap() == noErr)
            TECopy(te);
        return true;
    case 5: {
        SInt32 decalage = 0;
        // With a nil handle, GetScrap only answers the length of the text, or a negative value
        // when there is none.
        const SInt32 scrap = GetScrap(nullptr, kTypeTEXT, &decalage);
        // The replaced selection is deducted: 31900 characters with 100 selected and 300 to paste
        // make 32100, over the limit of 32000, so the paste is refused with a beep.
        if (scrap < 0 || (*te)->teLength - selection + scrap > kCapaciteTexte || !peutGrandir(te, scrap + kMarge)) {
            SqSysBeep(1);
            return true;
        }
        TEStylePaste(te);
        break;
    }
    case 6:
        TEDelete(te);
        break;
    case 8:
        TESetSelect(0, (*te)->teLength, te);
        // Select All changes no text, so it skips the check and the resizing below.
        return true;
    default:
        // False tells the caller that the command was not handled here.
        return false;
    }
    if (avant)
        (void)avant->garder();
    retailler();
    return true;
}

void TtActivate(Boolean actif)
{
    TtEtat &g = TtGetEtat();
    if (!TtEditionEnCours() || !g.edition)
        return;
    if (actif) {
        TEActivate(g.edition);
        AfficheC("TEActivate");
    } else {
        TEDeactivate(g.edition);
        AfficheC("TEDeactivate");
    }
}

void TtIdle()
{
    TtEtat &g = TtGetEtat();
    // TEIdle makes the caret blink, so this must be called often while an edit is in progress.
    if (TtEditionEnCours() && g.edition)
        TEIdle(g.edition);
}

SInt16 TtGetResIcon(Point *local)
{
    Fenetre *vue = FnGetFenetreCourante();
    Feuille *f = vue ? FnGetFeuille(vue) : nullptr;
    Formalism *fo = f ? FeGetFormalism(f) : nullptr;
    if (!fo)
        return 0;
    TtEtat &g = TtGetEtat();
    if (TtEditionEnCours() && g.label && local) {
        TypeObjet *outil = MFGetTypeCourant(fo);
        if (outil && CfGetClasse(outil) == kCfTexte) {
            // The point is converted from window to sheet coordinates, in which the label's
            // rectangle is given.
            Point p = *local;
            FnMapPointLogi(&p, vue);
            Rect r;
            ObGetRect(&r, g.label);
            if (PtInRect(p, &r)) {
                SInt16 face = 0;
                AtGetFontInfo(nullptr, nullptr, &face, nullptr, ObTEGetAttribT(g.label));
                // The slanted cursor follows the italic bit of the label's style.
                return (face & kItalique) ? kCurseurTexteItalique : kCurseurTexte;
            }
        }
    }
    // Outside the edited label, or with a tool that is not a text tool, the formalism gives the
    // cursor.
    return MFGetResIcon(fo);
}
