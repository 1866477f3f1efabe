/* The text tool: labels created with their text, measured in a port of
 * their own, laid out in the nine cells of their owner and drawn in a view
 * at its zoom. */
#include "editor/model/hooks.h"
#include "editor/model/texttool.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "editor/shell/routing.h"
#include "editor/shell/tt_interne.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

#include <algorithm>
#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static Handle ttCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                           const char *texte);

namespace {

// The one state all functions here share. The measuring port and its record are made in TtInit and
// released in TtEnd; TtGetEtat hands out this same object by reference, so a change made through
// it is seen here at once.
TtEtat g_tt;

constexpr SInt16 kItalique = 2;
constexpr SInt16 kGauche = 0;  /* TETextBox's left alignment */

constexpr Pattern kGris = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

/* The zones of NoCalculTailleDesTextes, in the order of their in-object
 * values from the top-left cell to the bottom-right one. */
constexpr SInt16 kValeurs[9] = {256, 128, 64, 32, 16, 8, 4, 2, 1};

// Turns an in-object value into a cell index, 0 to 8 row by row: 256 gives 0, 16 gives 4, 1 gives
// 8. Zero or a sum such as 3 gives -1, which TtCellule reports as false.
int zone(SInt16 inObject)
{
    for (int i = 0; i < 9; i++)
        if (kValeurs[i] == inObject)
            return i;
    return -1;
}

/* The width and height of a plain text as it is drawn with the font: the
 * widest line with one space more (two in italic), and one line height per
 * line, the line after a final return counted. */
Point mesurerLignes(SInt16 font, SInt16 size, SInt16 face, SInt16 hauteurLigne, const char *texte)
{
    // A Point lists v before h, so this is one line of height and no width, the answer given when
    // there is no measuring port.
    Point taille = {hauteurLigne, 0};
    if (!g_tt.port) {
        TxPutErrorMessage("Tt Mesure:g_localGrafPort==NULL");
        return taille;
    }
    // TextFont, TextSize and TextFace change the current port. Working in the private port leaves
    // the caller's font settings alone, and the caller's port must be put back before returning.
    GrafPtr ancien = nullptr;
    GetPort(&ancien);
    SetPort(g_tt.port);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    SInt32 large = 0;
    SInt32 lignes = 1;
    const char *debut = texte ? texte : "";
    // Each turn measures one line up to its return. "AB\rC" gives two turns and two lines; "AB\r"
    // also gives two, the second empty; a null or empty text still counts as one line.
    for (;;) {
        const char *fin = std::strchr(debut, '\r');
        const std::size_t n = fin ? static_cast<std::size_t>(fin - debut) : std::strlen(debut);
        /* A line is measured as a Pascal string. */
        Str255 ligne;
        // The length byte of a Pascal string holds at most 255, so a longer line is measured by
        // its first 255 characters.
        ligne[0] = static_cast<UInt8>(std::min<std::size_t>(n, 255));
        std::memcpy(ligne + 1, debut, ligne[0]);
        large = std::max<SInt32>(large, StringWidth(ligne));
        if (!fin)
            break;
        lignes++;
        debut = fin + 1;
    }
    // CharWidth reads the font of the current port, so these additions must come before SetPort
    // restores the old one.
    large += CharWidth(' ');
    if (face & kItalique)
        large += CharWidth(' ');
    SetPort(ancien);
    // Both sums are kept in 32 bits and capped before they are narrowed, so a very long text gets
    // 32767 and not a negative size.
    taille.v = static_cast<SInt16>(std::min<SInt32>(lignes * hauteurLigne, 32767));
    taille.h = static_cast<SInt16>(std::min<SInt32>(large, 32767));
    return taille;
}

/* Empties a record without drawing. */
void vider(TEHandle te)
{
    TESetText("", 0, te);
}

// Gives the label's size at zoom 100. Styled text is laid out in the shared measuring record;
// plain text, or any text while that record does not exist, is measured with the attribute's
// single font.
Point mesurerLabel(Objet label)
{
    const char *texte = ObTEGetLib(label);
    AttributT *at = ObTEGetAttribT(label);
    if (texte && StHasStyle(texte) && g_tt.mesure) {
        // The record is shared with TtDessine, so it is emptied before use and again afterwards,
        // leaving no text behind for the next user.
        vider(g_tt.mesure);
        StInsert(AtGetListeStyles(at), g_tt.mesure, 100, texte, 0);
        Point t = StCalculTailleTE(g_tt.mesure, 100);
        vider(g_tt.mesure);
        return t;
    }
    SInt16 font = 0, size = 0, face = 0, ligne = 0;
    AtGetFontInfo(&font, &size, &face, &ligne, at);
    return mesurerLignes(font, size, face, ligne, texte);
}

/* ---- Placing in-object labels ----------------------------------------------- */

struct Placement {
    Fenetre *vue;
    Rect proprietaire;
    // The label whose before and after passes are left to the caller; null when every moved label
    // makes its own.
    Objet exception;
    // Points to the caller's local grid, so a Placement must not outlive the call that built it.
    const TailleDesTextes *grille;
};

// Moves one label to its place in its owner's cell. It has the signature of a list procedure so
// that ObParcoursText can run it over all labels, but TtPositionneTextInside also calls it
// directly for a single one.
std::intptr_t positionneUnText(void *donnee, std::intptr_t placement, std::intptr_t, std::intptr_t, std::intptr_t,
                               std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet label = static_cast<Objet>(donnee);
    const Placement &p = *reinterpret_cast<const Placement *>(placement);
    AttributT *at = ObTEGetAttribT(label);
    // An in-object value of 0 means the label stands in no cell, and its position is left alone.
    if (!at || !AtGetInObject(at))
        return 0;
    Rect cellule;
    if (!TtCellule(&cellule, *p.grille, AtGetInObject(at))) {
        TxPutErrorMessage("In PositionneUnText:unknown InObject");
        return 0;
    }
    Point defaut;
    AtGetDefaultPos(&defaut, at);
    // The start is the cell's top left corner plus the default offset, which is already the final
    // place for left justification.
    Point pos = {static_cast<SInt16>(p.proprietaire.top + cellule.top + defaut.v),
                 static_cast<SInt16>(p.proprietaire.left + cellule.left + defaut.h)};
    Point taille;
    ObTEGetTaille(&taille, label);
    const SInt32 w = taille.h - 2;
    const SInt32 W = cellule.right - cellule.left;
    switch (AtGetDefaultJust(at)) {
    case kJustGauche:
        break;
    case kJustCentre:
        // The default offset added above is taken out again, so centring depends on the cell
        // alone. With W 100 and w 40 the label starts 30 from the cell's left edge.
        pos.h = static_cast<SInt16>(pos.h + (W - w) / 2 - defaut.h);
        break;
    case kJustDroite:
        // The offset is subtracted twice: once to cancel the one in pos, once to leave it as a
        // margin on the right. With W 100, w 40 and an offset of 5 the label starts at 55 and ends
        // at 95.
        pos.h = static_cast<SInt16>(pos.h + W - w - 2 * defaut.h);
        break;
    default:
        TxPutErrorMessage("In PositionneUnText:unknown defaultJust");
        return 0;
    }
    Point avant;
    NoGetPos(&avant, label);
    // An unmoved label needs no new pass unless it has a border: its lines follow the cell, whose
    // edges may have changed while the label stayed put.
    if (avant.v == pos.v && avant.h == pos.h && AtGetBordure(at) == 0)
        return 0;
    if (label != p.exception)
        TtPasse(p.vue, label, kFeAvant);
    NoSetPos(label, pos);
    if (label != p.exception)
        TtPasse(p.vue, label, kFeApres);
    return 0;
}

// Adapts Rt1Routage to the list procedure signature for ObParcoursArc.
std::intptr_t router(void *arc, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                     std::intptr_t, std::intptr_t, std::intptr_t)
{
    Rt1Routage(static_cast<Objet>(arc));
    return 0;
}

/* ---- Free attribute types ----------------------------------------------------- */

std::intptr_t nonPris(void *at, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    AtSetDejaPris(static_cast<AttributT *>(at), 0);
    return 0;
}

// Marks the attribute of an existing label as used. It only makes sense after nonPris has cleared
// the marks of the whole type, as TtParcoursText does.
std::intptr_t pris(void *label, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                   std::intptr_t, std::intptr_t, std::intptr_t)
{
    if (AttributT *at = ObTEGetAttribT(static_cast<Objet>(label)))
        AtSetDejaPris(at, 1);
    return 0;
}

// Returns the attribute itself, as an integer, when a new label may use it, and 0 when it is
// taken, not modifiable or a comment. TtGetAttribTPossible casts the result back.
std::intptr_t libre(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    if (AtGetDejaPris(at) || AtGetNoModif(at) || AtIsComment(at))
        return 0;
    return reinterpret_cast<std::intptr_t>(at);
}

// The common part of the three creation functions. The order matters: the size is computed from
// the text, the place in the cell from the size, and the insertion pass comes last, when the label
// is complete. Returns null if an argument is unusable or the object cannot be made.
Objet creer(Fenetre *vue, Objet proprietaire, Point pos, TypeObjet *type, AttributT *at, const char *texte)
{
    if (!ObIsLive(proprietaire) || !type || !at || !texte)
        return nullptr;
    Objet label = CreerObjetTE(proprietaire, type, pos, at);
    if (!label)
        return nullptr;
    ObSetSel(label, 0);
    ObTESetLib(label, texte);
    TtCalculAndSetTailleText(label);
    if (AtGetInObject(at))
        TtPositionneTextInside(vue, label, proprietaire);
    TtPasse(vue, label, kFeInsere);
    return label;
}

// Null when there is no sheet or no formalism; creer refuses a null type, so callers need not test
// it.
TypeObjet *typeTexte(Feuille *feuille)
{
    Formalism *fo = feuille ? FeGetFormalism(feuille) : nullptr;
    return fo ? CfGetTypeObjet(MFGetListeTypeObjet(fo), kCfTexte) : nullptr;
}

} // namespace

TtEtat &TtGetEtat()
{
    return g_tt;
}

// Scales by a percentage, truncating toward zero: 12 at 150 gives 18, 7 at 50 gives 3. The result
// is held within 16 bits.
SInt16 TtZoome(SInt32 v, SInt16 zoom)
{
    return static_cast<SInt16>(std::clamp<SInt32>(v * zoom / 100, -32768, 32767));
}

// Without a view the pass goes through the object's sheet instead; an object that is in no sheet
// either gets none.
void TtPasse(Fenetre *vue, Objet objet, SInt16 mode)
{
    if (vue) {
        FnPasseObjet(vue, objet, mode);
        return;
    }
    if (Feuille *f = ObGetFeuilleIn(objet))
        FePasseObjet(objet, f, mode);
}

// Gives a cell relative to the owner's top left corner, in the Rect order top, left, bottom,
// right. On an unknown value it returns false and leaves the rectangle unset.
bool TtCellule(Rect *c, const TailleDesTextes &g, SInt16 inObject)
{
    const Point *s = g.sorties;
    // Row limits are common to all columns, but each row has its own column limits: entries 1 and
    // 2 for the top row, 3 and 4 for the middle, 5 and 6 for the bottom. M serves as both left and
    // top margin.
    const SInt16 M = s[0].h, Y1 = s[1].v, Y2 = s[3].v, Z = s[5].v, R = s[7].h;
    switch (zone(inObject)) {
    case 0: *c = {M, M, Y1, s[1].h}; return true;
    case 1: *c = {M, s[1].h, Y1, s[2].h}; return true;
    case 2: *c = {M, s[2].h, Y1, R}; return true;
    case 3: *c = {Y1, M, Y2, s[3].h}; return true;
    case 4: *c = {Y1, s[3].h, Y2, s[4].h}; return true;
    case 5: *c = {Y1, s[4].h, Y2, R}; return true;
    case 6: *c = {Y2, M, Z, s[5].h}; return true;
    case 7: *c = {Y2, s[5].h, Z, s[6].h}; return true;
    case 8: *c = {Y2, s[6].h, Z, R}; return true;
    default: return false;
    }
}

// Measures a styled record laid out at the given zoom and converts back to zoom 100: a height of
// 30 at zoom 200 gives 15. A null record or a zoom of zero or less gives an empty size.
Point StCalculTailleTE(TEHandle te, SInt16 zoom)
{
    Point taille = {0, 0};
    if (!te || zoom <= 0)
        return taille;
    const SInt16 n = (*te)->teLength;
    if (n > 0) {
        const SInt16 lignes = (*te)->nLines;
        SInt32 haut = TEGetHeight(lignes, 0, te);
        Handle h = (*te)->hText;
        // TextEdit does not count the empty line after a final return among nLines, so its height
        // is added separately.
        const bool retourFinal = (*h)[n - 1] == '\r';
        if (retourFinal)
            haut += TEGetHeight(lignes, lignes, te);
        SInt32 large = 0;
        const SInt16 gauche = (*te)->destRect.left;
        for (SInt16 i = 0; i < lignes; i++) {
            // The start of the next line is the end of this one. Stepping back over the return
            // keeps TEGetPoint on the line being measured; past it, the point would lie at the
            // start of the next line.
            SInt16 fin = (*te)->lineStarts[i + 1];
            if (fin > 0 && fin <= n && (*(*te)->hText)[fin - 1] == '\r')
                fin--;
            const Point p = TEGetPoint(fin, te);
            large = std::max<SInt32>(large, p.h - gauche);
        }
        large += 4;
        taille.v = static_cast<SInt16>(std::min<SInt32>(haut * 100 / zoom, 32767));
        taille.h = static_cast<SInt16>(std::min<SInt32>(large * 100 / zoom, 32767));
        return taille;
    }
    // TextEdit marks a styled record with a txSize of -1. An empty text has no line to measure, so
    // its size comes from the style the record keeps for an empty selection.
    if ((*te)->txSize != -1) {
        TxPutErrorMessage("St CalculTailleTE:not a style record");
        return taille;
    }
    TEStyleHandle st = TEGetStyleHandle(te);
    if (!st || (*st)->nStyles < 1) {
        TxPutErrorMessage("St CalculTailleTE:nStyles < 1");
        return taille;
    }
    NullSTHandle nul = (*st)->nullStyle;
    StScrpHandle scrap = nul ? (*nul)->nullScrap : nullptr;
    if (!scrap || (*scrap)->scrpNStyles != 1) {
        TxPutErrorMessage("St CalculTailleTE:scrpNStyles != 1");
        return taille;
    }
    const ScrpSTElement e = (*scrap)->scrpStyleTab[0];
    // An empty text measures as one line of that style's height, one space wide, or two in italic.
    return mesurerLignes(e.scrpFont, e.scrpSize, e.scrpFace, e.scrpHeight, "");
}

/* ---- Start-up ----------------------------------------------------------------- */

void TtInit()
{
    // Editing state is reset on each call, but the records and the port are made only if absent,
    // so a second call does not allocate them again.
    TtSetEditionEnCours(0);
    g_tt.label = nullptr;
    g_tt.vue = nullptr;
    g_tt.frappe[0] = 0;
    g_tt.derniereFrappe = 0;
    const Rect vide = {0, 0, 0, 0};
    if (!g_tt.edition) {
        g_tt.edition = TEStyleNew(&vide, &vide);
        if (g_tt.edition) {
            if (SqEnvTEFeatureFlag())
                TEFeatureFlag(teFAutoScroll, teBitSet, g_tt.edition);
            else
                TEAutoView(true, g_tt.edition);
        }
    }
    if (!g_tt.port) {
        // OpenPort makes the new port current, so the previous one is saved here and restored
        // below.
        GrafPtr ancien = nullptr;
        GetPort(&ancien);
        g_tt.port = reinterpret_cast<GrafPort *>(NewPtrClear(sizeof(GrafPort)));
        if (g_tt.port) {
            OpenPort(g_tt.port);
            // The great width keeps TextEdit from wrapping lines while measuring. The record is
            // created while the private port is current because TEStyleNew attaches it to the
            // current port.
            const Rect grand = {0, 0, 100, 32767};
            g_tt.mesure = TEStyleNew(&grand, &grand);
        }
        SetPort(ancien);
    }
}

void TtEnd()
{
    // The record goes before the port it is attached to. Both pointers are cleared so that TtInit
    // can build them again.
    if (g_tt.mesure) {
        TEDispose(g_tt.mesure);
        g_tt.mesure = nullptr;
    }
    if (g_tt.port) {
        ClosePort(g_tt.port);
        DisposePtr(reinterpret_cast<Ptr>(g_tt.port));
        g_tt.port = nullptr;
    }
}

// Null before TtInit has succeeded and after TtEnd.
GrafPtr TtGetLocalGrafPort()
{
    return g_tt.port;
}

void TtUpdate()
{
}

/* ---- Sizes and places ---------------------------------------------------------- */

void TtCalculAndSetTailleText(Handle label)
{
    if (!ObVerifie(label, 0, "Tt CalculAndSetTailleText") || !ObTexte(label))
        return;
    // Placing and drawing read this stored size and do not measure again, so this must be called
    // after every change of text.
    ObTESetTaille(label, mesurerLabel(label));
}

namespace {

/* Only nodes, boxes and ports have a grid of cells for their labels. */
bool aDesCellules(Objet proprietaire)
{
    const UInt32 classe = ObGetClasse(proprietaire);
    return classe == kCfNoeud || classe == kCfBoite || classe == kCfPort;
}

} // namespace

// Fits the owner to the grid its labels need, then places the labels. If the owner's size does not
// change only the given label is placed; otherwise all labels are placed again and the arcs
// rerouted.
void TtPositionneTextInside(Fenetre *vue, Handle label, Handle proprietaire)
{
    // Objects coming from a file or a paste keep the positions and sizes they arrive with.
    if (g_CommandFrom == kFromFile || g_CommandFrom == kFromPaste)
        return;
    if (!aDesCellules(proprietaire))
        return;
    TailleDesTextes grille;
    NoCalculTailleDesTextes(&grille, proprietaire);
    Rect r;
    ObGetRect(&r, proprietaire);
    const Point taille = grille.sorties[8];
    Placement p = {vue, r, nullptr, &grille};
    // The last grid entry is the full size of the owner. Here exception stays null, so the label
    // makes its own passes if it moves.
    if (r.right - r.left == taille.h && r.bottom - r.top == taille.v) {
        if (label)
            positionneUnText(label, reinterpret_cast<std::intptr_t>(&p), 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    // This pass must precede the change of rectangle, while the owner still has its old extent;
    // the matching one follows once labels and arcs are settled.
    TtPasse(vue, proprietaire, kFeAvant);
    r.bottom = static_cast<SInt16>(r.top + taille.v);
    r.right = static_cast<SInt16>(r.left + taille.h);
    ObSetRect(proprietaire, &r);
    // The rectangle is read back so that labels are placed from what the owner actually holds.
    ObGetRect(&p.proprietaire, proprietaire);
    p.exception = label;
    ObParcoursText(positionneUnText, proprietaire, reinterpret_cast<std::intptr_t>(&p));
    ObParcoursArc(router, proprietaire);
    TtPasse(vue, proprietaire, kFeApres);
}

// With no label given, an owner that already has the right size is left entirely as it is.
void TtPositionneTextInside(Handle proprietaire)
{
    TtPositionneTextInside(nullptr, nullptr, proprietaire);
}

// Answers 1 for a label outside the cells of a node when it is no larger than the node in either
// direction and covers the node's centre.
SInt16 TtIsCentered(Objet label)
{
    if (!ObVerifie(label, 0, "Tt IsCentered") || !ObTexte(label))
        return 0;
    AttributT *at = ObTEGetAttribT(label);
    Objet proprietaire = ObTEGetObjet(label);
    if (!at || AtGetInObject(at) || ObGetClasse(proprietaire) != kCfNoeud)
        return 0;
    Rect rl, ro;
    ObGetRect(&rl, label);
    ObGetRect(&ro, proprietaire);
    if (rl.right - rl.left > ro.right - ro.left || rl.bottom - rl.top > ro.bottom - ro.top)
        return 0;
    Point centre;
    ObGetCentre(&centre, proprietaire);
    // The centre is relative to the node: a node at top 50, left 100 with centre v 20, h 30 gives
    // the point 70, 130. PtInRect excludes the label's right and bottom edges.
    const Point c = {static_cast<SInt16>(ro.top + centre.v), static_cast<SInt16>(ro.left + centre.h)};
    return PtInRect(c, &rl) ? 1 : 0;
}

/* ---- Creation ---------------------------------------------------------------- */

static Handle ttCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                           const char *texte)
{
    // Takes position and type as given, and unlike the other two creation functions does not touch
    // the label's routing mark.
    Objet label = creer(vue, proprietaire, position, type, attribut, texte);
    if (label)
        ClModifText(vue, label);
    return label;
}

Objet TtCreerText(Fenetre *vue, AttributT *attribut, Objet proprietaire, const char *texte)
{
    if (!vue || !ObIsLive(proprietaire))
        return nullptr;
    Point pos;
    const SInt16 parDefaut = ObTETakePos(&pos, proprietaire, attribut);
    Objet label = creer(vue, proprietaire, pos, typeTexte(FnGetFeuille(vue)), attribut, texte);
    if (!label)
        return nullptr;
    ClModifText(vue, label);
    /* A position kept for the label, or its cell, is where it stays. */
    if (!parDefaut)
        ObTESetToBeRouted(label, 0);
    return label;
}

Objet TtCreerLibText(Objet proprietaire, AttributT *attribut, const char *texte)
{
    Feuille *feuille = ObGetFeuilleIn(proprietaire);
    if (!feuille)
        return nullptr;
    Liste *vues = FeGetListeFn(feuille);
    // The sheet's first view is used for the passes; with no view open it stays null and TtPasse
    // falls back on the sheet.
    Fenetre *vue = vues ? static_cast<Fenetre *>(ListePremier(vues)) : nullptr;
    Point pos;
    const SInt16 parDefaut = ObTETakePos(&pos, proprietaire, attribut);
    // A kept position on an arc is worked out along the arc from the attribute's default offsets.
    // If that fails, the position from ObTETakePos stands.
    if (!parDefaut && ObIsArc(proprietaire)) {
        Point defaut;
        AtGetDefaultPos(&defaut, attribut);
        Point p;
        if (ClCalculatePosText(&p, proprietaire, 0, 2, defaut.h, defaut.v))
            pos = p;
    }
    Objet label = creer(vue, proprietaire, pos, typeTexte(feuille), attribut, texte);
    if (!label)
        return nullptr;
    ClModifText(vue, label);
    ObTESetToBeRouted(label, 0);
    return label;
}

void TtChangerText(Fenetre *vue, Objet label, const char *texte)
{
    if (!ObVerifie(label, 0, "Tt ChangerText") || !ObTexte(label) || !texte)
        return;
    // The first pass needs the old text and size, the last one the new, so text, size and cell are
    // all changed between the two. An empty text is accepted, a null one refused above.
    TtPasse(vue, label, kFeAvant);
    ObTESetLib(label, texte);
    TtCalculAndSetTailleText(label);
    AttributT *at = ObTEGetAttribT(label);
    if (at && AtGetInObject(at))
        TtPositionneTextInside(vue, label, ObTEGetObjet(label));
    TtPasse(vue, label, kFeApres);
    ClModifText(vue, label);
}

/* ---- Attribute types free for a label ------------------------------------------ */

std::intptr_t TtParcoursText(Objet proprietaire, ListeProc proc, std::intptr_t a1, std::intptr_t a2,
                             std::intptr_t a3, std::intptr_t a4, std::intptr_t a5)
{
    if (!proprietaire) {
        TxPutErrorMessage("Tt ParcoursText:hObjet==NULL");
        return 0;
    }
    TypeObjet *type = ObGetTypeObjet(proprietaire);
    // The marks live in the attributes of the type, not in the owner, so they are cleared, set
    // again from this owner's labels, and then read by proc. They describe only the owner walked
    // last.
    CfParcoursText(nonPris, type);
    ObParcoursText(pris, proprietaire);
    return CfParcoursText(proc, type, a1, a2, a3, a4, a5);
}

SInt16 TtTestAttribTPossible(Objet proprietaire)
{
    if (!proprietaire) {
        TxPutErrorMessage("Tt TestAttribTPossible:hObjet==NULL");
        return 0;
    }
    return TtParcoursText(proprietaire, libre) ? 1 : 0;
}

AttributT *TtGetAttribTPossible(Objet proprietaire)
{
    if (!proprietaire) {
        TxPutErrorMessage("Tt GetAttribTPossible:hObjet==NULL");
        return nullptr;
    }
    return reinterpret_cast<AttributT *>(TtParcoursText(proprietaire, libre));
}

/* ---- Drawing ------------------------------------------------------------------ */

namespace {

void dessinerEnEdition(const Rect *rect, SInt16 action)
{
    TEHandle te = g_tt.edition;
    // The edited text is drawn in the rectangle kept by the editing state, not in the one passed
    // in.
    Rect r = g_tt.rect;
    (void)rect;
    GrafPtr port = nullptr;
    GetPort(&port);
    // The record's own port is kept and put back at the end, since the change of port is for this
    // drawing only. When printing, or for actions 6 and 7, it is not changed at all.
    const GrafPtr sien = (*te)->inPort;
    /* Drawn into the port being drawn, the view's offscreen one included. */
    const bool ailleurs = g_OffScreenAvailable && !WiInPrinting() && action != 6 && action != 7;
    if (ailleurs)
        (*te)->inPort = port;
    CfChangePour(CfGetMiseValeur(ObGetTypeObjet(g_tt.label), 1), CfGetMiseValeur(ObGetTypeObjet(g_tt.label), 1));
    TEUpdate(&r, te);
    InsetRect(&r, -1, -1);
    FrameRect(&r);
    (*te)->inPort = sien;
}

/* The border lines of a label that stands in no cell: one placed beside
 * its node rather than inside it, or an arc's, placed along its arc (an
 * arc has no cells). They go along the label's own rectangle, on its inner
 * edges, so that what erases or redraws the label takes its lines with it. */
void borduresDuLabel(UInt32 b, const Rect &r)
{
    // The QuickDraw pen hangs below and to the right of its coordinates, so a one pixel line must
    // stand at right - 1 and bottom - 1 to remain inside the rectangle.
    const SInt16 droite = static_cast<SInt16>(r.right - 1), bas = static_cast<SInt16>(r.bottom - 1);
    auto ligne = [](SInt16 h1, SInt16 v1, SInt16 h2, SInt16 v2) {
        MoveTo(h1, v1);
        LineTo(h2, v2);
    };
    // Each side has four bits, any of which turns its line on: top from bit 16, right from 12,
    // bottom from 8, left from 4. A value of 0x10100 draws top and bottom.
    if ((b >> 16) & 0xF)
        ligne(r.left, r.top, droite, r.top);
    if ((b >> 12) & 0xF)
        ligne(droite, r.top, droite, bas);
    if ((b >> 8) & 0xF)
        ligne(r.left, bas, droite, bas);
    if ((b >> 4) & 0xF)
        ligne(r.left, r.top, r.left, bas);
}

// Draws the lines along the cell for a label standing in one, and along the label's own rectangle
// otherwise.
void bordures(Objet label, AttributT *at, SInt16 action, Fenetre *vue, const Rect &r)
{
    const UInt32 b = AtGetBordure(at);
    Objet proprietaire = ObTEGetObjet(label);
    if (AtGetInObject(at) == 0 || !aDesCellules(proprietaire)) {
        borduresDuLabel(b, r);
        return;
    }
    TailleDesTextes grille;
    NoCalculTailleDesTextes(&grille, proprietaire);
    Rect c;
    if (!TtCellule(&c, grille, AtGetInObject(at))) {
        TxPutErrorMessage("TtDessine:unknown InObject");
        return;
    }
    Point o;
    ObGetPos(&o, proprietaire);
    // Top and bottom lines run across the whole grid, from the left margin to the right limit,
    // while side lines follow only the cell.
    const SInt16 M = grille.sorties[0].h, R = grille.sorties[7].h;
    // The arguments are v before h here, the reverse of the helper in borduresDuLabel. Points are
    // built in document coordinates and mapped to the view except for action 6.
    auto ligne = [&](SInt16 v1, SInt16 h1, SInt16 v2, SInt16 h2) {
        Point a = {static_cast<SInt16>(o.v + v1), static_cast<SInt16>(o.h + h1)};
        Point z = {static_cast<SInt16>(o.v + v2), static_cast<SInt16>(o.h + h2)};
        if (action != 6) {
            FnMapPointReel(vue, &a);
            FnMapPointReel(vue, &z);
        }
        MoveTo(a.h, a.v);
        LineTo(z.h, z.v);
    };
    if ((b >> 16) & 0xF)
        ligne(c.top, M, c.top, R);
    if ((b >> 12) & 0xF)
        ligne(c.top, c.right, c.bottom, c.right);
    if ((b >> 8) & 0xF)
        ligne(c.bottom, M, c.bottom, R);
    if ((b >> 4) & 0xF)
        ligne(c.top, c.left, c.bottom, c.left);
}

} // namespace

void TtDessine(Handle label, const Rect *rect, UInt8 selection, SInt16 action, Fenetre *vue)
{
    if (!ObVerifie(label, 0, "Tt Dessine") || !ObTexte(label) || !rect)
        return;
    if (TtEditionEnCours() && label == g_tt.label && g_tt.edition) {
        dessinerEnEdition(rect, action);
        return;
    }
    // Action 6 draws at full size without asking the view for its scale.
    const SInt16 zoom = action == 6 ? 100 : FnGetEchelle(vue);
    Point taille;
    ObTEGetTaille(&taille, label);
    // The rectangle is rebuilt from the stored size and anchored at the bottom left of rect: with
    // bottom 200 and height 30 at zoom 50, the top is 185.
    const Rect r = {static_cast<SInt16>(rect->bottom - TtZoome(taille.v, zoom)), rect->left, rect->bottom,
                    static_cast<SInt16>(rect->left + TtZoome(taille.h, zoom))};
    AttributT *at = ObTEGetAttribT(label);
    switch (action) {
    case 2:
    case 3:
    case 8:
    case 10:
        EraseRect(&r);
        break;
    case 5:
        FrameRect(rect);
        break;
    default: {
        const char *texte = ObTEGetLib(label);
        if (StHasStyle(texte)) {
            if (!g_tt.mesure)
                break;
            // The measuring record is borrowed to draw in the current port. Its port and both
            // rectangles are saved and restored, because mesurerLabel relies on the wide rectangle
            // set in TtInit.
            GrafPtr port = nullptr;
            GetPort(&port);
            TEHandle te = g_tt.mesure;
            const GrafPtr sien = (*te)->inPort;
            const Rect dest = (*te)->destRect, vision = (*te)->viewRect;
            (*te)->inPort = port;
            (*te)->destRect = {r.top, r.left, static_cast<SInt16>(r.bottom + 100), 32767};
            (*te)->viewRect = r;
            vider(te);
            // The text is laid out at the view's zoom; the last argument is 1 here and 0 when
            // mesurerLabel only measures.
            StInsert(AtGetListeStyles(at), te, zoom, texte, 1);
            vider(te);
            (*te)->inPort = sien;
            (*te)->destRect = dest;
            (*te)->viewRect = vision;
        } else {
            SInt16 font = 0, size = 0, face = 0, ligne = 0;
            AtGetFontInfo(&font, &size, &face, &ligne, at);
            // A font size of five or less is shown as a grey block in place of the text.
            if (size > 5) {
                TextFont(font);
                TextFace(face);
                TextSize(TtZoome(size, zoom));
                TETextBox(texte, static_cast<SInt32>(std::strlen(texte)), &r, kGauche);
            } else {
                FillRect(&r, &kGris);
            }
        }
    }
    }
    // The selection frame, one pixel outside the label, takes the place of the border lines; the
    // two are not drawn together.
    if (selection && ObGetSel(label)) {
        Rect cadre = r;
        InsetRect(&cadre, -1, -1);
        FrameRect(&cadre);
    } else if (at && AtGetBordure(at)) {
        bordures(label, at, action, vue, r);
    }
}

namespace {

// The constant exists for its initialiser, which enters ttCreateText in the model's hooks during
// static initialisation, with no call needed from elsewhere.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.TtCreateText = ttCreateText;
});

} // namespace
