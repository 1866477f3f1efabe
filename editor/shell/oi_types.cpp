/* The object-type information dialog: for a node, box or arc type, its
 * displayed name, the size and centre of its nodes, and for each attribute
 * its displayed name, default value, default label place, font and size,
 * edited over a preview. The edits live in the dialog until OK writes them
 * into the formalism and lays out again the objects of the type on the
 * current sheet; Cancel forgets them. One such dialog at a time. */
#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/infowin.h"
#include "editor/shell/routing.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/widgets.h"

#include <mac/Dialogs.h>
#include <mac/Fonts.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>
#include <mac/TextUtils.h>
#include <mac/ToolUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Holds the whole state of the dialog in g_oi, which the drawing, mouse and apply functions share.
// OiInfo fills it from the type, with creerAttribut adding the attributes, then installs the
// drawing procedures and registers evenement, fermer and disposer through SqAddDialog. Item hits
// reach evenement, which changes only g_oi and asks for redraws; drawing a name also records the
// frame that later clicks are tested against. On OK, appliquer must run before fermer, because
// fermer empties the attributes and the type that appliquer reads.
constexpr SInt16 kDialogue = 1012, kMenuPolices = 132, kMenuTailles = 133;
constexpr SInt16 kNiveau = 2;
constexpr SInt16 kOK = 1, kAnnuler = 2, kNumero = 4, kImage = 5, kNomType = 6, kApercu = 7, kNom = 9,
                 kValeur = 11, kPopPolice = 12, kTitrePolice = 13, kTitreTaille = 14, kPopTaille = 15;
constexpr ResType kFONT = 0x464F4E54;
constexpr SInt16 kActionForme = 4;
// Side in pixels of the resizing handle, a square inside the bottom right corner of the node.
// Drawing and hit test both compute it from this value and must stay in step.
constexpr SInt16 kPoignee = 4;
constexpr StyleParameter kContour = 8, kSimple = 0; /* outline, plain */

// Working copy of one attribute: the edits stay here until changerAttribut writes them through the
// attribute pointer.
struct OiAttribute {
    AttributT *attribute;
    Str255 name;
    Str255 defaultValue;
    // Offset of the label from g_oi.origine, not a place in the window; dessineNom adds the two.
    Point position;
    SInt16 font, size;
    UInt8 face;
    // Ascent, descent and leading of the label's font added together.
    SInt16 height;
    // Where the name was last drawn, in dialog coordinates. It is all zero until the first
    // drawing, so no click can hit it before then.
    Rect frame;
    // Menu item numbers start at 1; 0 means that the font is not in the menu, or that there is no
    // menu.
    UInt16 fontItem;
    UInt16 sizeItem;
};

// The menus and drawing procedures outlive a dialog; OiInfo sets the type, sizes and attributes
// again at each opening.
struct Etat {
    DialogPtr dialog = nullptr;
    TypeObjet *type = nullptr;
    Str255 nomType = {0};
    // Top left corner of the node in the preview, in dialog coordinates; it is also the zero point
    // of the label positions.
    Point origine = {0, 0};
    Point taille = {0, 0};   /* height, width */
    // Relative to the top left corner of the node, like the size, so it must be rescaled when the
    // node is resized.
    Point centre = {0, 0};
    Rect apercu = {0, 0, 0, 0};
    std::vector<OiAttribute> attributs;
    // Index into attributs, or -1 when no attribute is selected.
    int courant = -1;
    Point appui = {0, 0}, dernier = {0, 0};
    UInt8 isArc = 0;
    // Set when at least one attribute is drawn inside the object; the node then shows no handle or
    // centre mark and refuses resizing.
    UInt8 sizeFromLabels = 0;
    MenuHandle polices = nullptr;
    MenuHandle tailles = nullptr;
    SqUserItemProc dessinImage = nullptr;
    SqUserItemProc dessinApercu = nullptr;
    SqUserItemProc dessinPopUp = nullptr;
};

Etat g_oi;

// The selected attribute, or null when the index is -1 or out of range. The pointer goes into the
// vector, so it must not be kept across a change of attributs.
OiAttribute *courant()
{
    return g_oi.courant >= 0 && g_oi.courant < static_cast<int>(g_oi.attributs.size()) ? &g_oi.attributs[g_oi.courant]
                                                                                          : nullptr;
}

// True for nodes and boxes, the classes that have a size and a centre; false also when no type is
// set, which lets callers skip a null test.
bool estNoeud()
{
    const UInt32 c = g_oi.type ? CfGetClasse(g_oi.type) : 0;
    return c == kCfNoeud || c == kCfBoite;
}

Rect rectNoeud()
{
    return Rect{g_oi.origine.v, g_oi.origine.h, static_cast<SInt16>(g_oi.origine.v + g_oi.taille.v),
                static_cast<SInt16>(g_oi.origine.h + g_oi.taille.h)};
}

// Starts from an empty rectangle and returns it when there is no dialog, so callers need no test
// of their own.
Rect itemRect(SInt16 item)
{
    SInt16 kind = 0;
    Handle h = nullptr;
    Rect r = {0, 0, 0, 0};
    if (g_oi.dialog)
        GetDialogItem(g_oi.dialog, item, &kind, &h, &r);
    return r;
}

// The action is set just for this one drawing and put back to 0 afterwards, so that later calls of
// CfDessine do not inherit it.
void dessineNoeud(const Rect &r)
{
    if (!g_oi.type)
        return;
    ForeColor(blackColor);
    CfSetAction(kActionForme);
    CfDessine(g_oi.type, &r, 0, nullptr);
    CfSetAction(0);
}

/* ---- Pop-ups ------------------------------------------------------------- */

void fairePopUps()
{
    // Built on the first opening and kept for the following ones; OiTerminate takes the menu out
    // again.
    if (!g_oi.polices) {
        g_oi.polices = NewMenu(kMenuPolices, reinterpret_cast<ConstStr255Param>("\0"));
        if (g_oi.polices) {
            AppendResMenu(g_oi.polices, kFONT);
            // The position -1 puts the menu among the submenus and pop-ups of the menu list, so it
            // does not appear in the menu bar.
            InsertMenu(g_oi.polices, -1);
        }
    }
    if (!g_oi.tailles) {
        g_oi.tailles = GetMenu(kMenuTailles);
        if (g_oi.tailles)
            InsertMenu(g_oi.tailles, -1);
    }
}

// The menu holds font names and the attribute a font number, so each name is turned into its
// number until one matches. The first match wins.
UInt16 itemDePolice(SInt16 font)
{
    if (!g_oi.polices)
        return 0;
    const SInt16 n = CountMenuItems(g_oi.polices);
    for (SInt16 i = 1; i <= n; i++) {
        Str255 nom;
        GetMenuItemText(g_oi.polices, i, nom);
        SInt16 numero = 0;
        GetFNum(nom, &numero);
        if (numero == font)
            return static_cast<UInt16>(i);
    }
    return 0;
}

// The size is read from the text of the item: an item "12" gives 12. The caller must make sure
// that the size menu exists.
SInt16 tailleDItem(SInt16 item)
{
    Str255 t;
    GetMenuItemText(g_oi.tailles, item, t);
    SInt32 n = 0;
    StringToNum(t, &n);
    return static_cast<SInt16>(n);
}

// A size that the menu does not offer gives 0, so the attribute keeps its size but no item is
// chosen.
UInt16 itemDeTaille(SInt16 size)
{
    if (!g_oi.tailles)
        return 0;
    const SInt16 n = CountMenuItems(g_oi.tailles);
    for (SInt16 i = 1; i <= n; i++)
        if (tailleDItem(i) == size)
            return static_cast<UInt16>(i);
    return 0;
}

// Draws both pop-ups; the item number decides which menu and which choice are shown. With no
// attribute selected the place is erased, so the former choice does not stay visible. majChamps
// calls it directly as well.
void dessinPopUp(DialogPtr d, SInt16 item)
{
    const Rect r = itemRect(item);
    OiAttribute *a = courant();
    if (!a) {
        EraseRect(&r);
        return;
    }
    MenuHandle m = item == kPopPolice ? g_oi.polices : g_oi.tailles;
    const SInt16 choix = static_cast<SInt16>(item == kPopPolice ? a->fontItem : a->sizeItem);
    (void)d;
    TextFont(0);
    TextSize(12);
    if (m)
        SqGetDrawPopUp(m, choix, &r);
}

/* ---- Drawing -------------------------------------------------------------- */

void dessinImage(DialogPtr d, SInt16 item)
{
    // Comes before the class test, so the OK item is handled for arcs too, although they have no
    // image.
    SqEntoureItem(d, kOK);
    if (!estNoeud())
        return;
    const Rect r = itemRect(item);
    // Two pixels less than the item in each direction; a node that fits within them is drawn at
    // its real size.
    const SInt16 largeur = static_cast<SInt16>(r.right - r.left - 2), hauteur = static_cast<SInt16>(r.bottom - r.top - 2);
    Rect n = {r.top, r.left, static_cast<SInt16>(r.top + g_oi.taille.v), static_cast<SInt16>(r.left + g_oi.taille.h)};
    if (g_oi.taille.h > largeur || g_oi.taille.v > hauteur) {
        /* Scaled into the square of the larger side. */
        const SInt32 cote = std::max<SInt32>(std::max(g_oi.taille.h, g_oi.taille.v), 1);
        // Both sides are divided by the larger one, which keeps the proportions when the item is
        // square. With 30 pixels free each way, a node 200 wide and 100 high becomes 200 * 30 /
        // 200 = 30 wide and 100 * 30 / 200 = 15 high.
        n.right = static_cast<SInt16>(r.left + g_oi.taille.h * largeur / cote);
        n.bottom = static_cast<SInt16>(r.top + g_oi.taille.v * hauteur / cote);
    }
    EraseRect(&r);
    dessineNoeud(n);
}

// Sets up the current port for a label; each use is followed by remetsPolice, since the same port
// also draws the dialog's other items.
void metsEnPolice(const OiAttribute &a)
{
    TextFont(a.font);
    TextSize(a.size);
    TextFace(a.face);
    // The argument is a fixed-point number with 16 fraction bits, so this adds 6 pixels to each
    // space.
    SpaceExtra(6 << 16);
}

void remetsPolice()
{
    TextFont(0);
    TextSize(0);
    TextFace(0);
    SpaceExtra(0);
}

// Draws the name and refreshes its frame, which clicApercu and deplacerLabel use. The font must be
// set before StringWidth, or the width would be measured in another font.
void dessineNom(OiAttribute &a)
{
    metsEnPolice(a);
    a.frame.top = static_cast<SInt16>(g_oi.origine.v + a.position.v);
    a.frame.left = static_cast<SInt16>(g_oi.origine.h + a.position.h);
    a.frame.bottom = static_cast<SInt16>(a.frame.top + a.height);
    a.frame.right = static_cast<SInt16>(a.frame.left + StringWidth(a.name));
    // The bottom of the frame serves as the baseline.
    MoveTo(a.frame.left, a.frame.bottom);
    DrawString(a.name);
    remetsPolice();
}

void dessinApercu(DialogPtr, SInt16)
{
    // The preview is redrawn from nothing: first the node, then its marks, then the names, so that
    // the names lie on top.
    EraseRect(&g_oi.apercu);
    if (estNoeud()) {
        const Rect n = rectNoeud();
        dessineNoeud(n);
        if (!g_oi.sizeFromLabels) {
            PenNormal();
            const Rect poignee = {static_cast<SInt16>(n.bottom - kPoignee), static_cast<SInt16>(n.right - kPoignee),
                                  n.bottom, n.right};
            PaintRect(&poignee);
            // The centre is stored relative to the node; adding the origin gives dialog
            // coordinates for the mark, a square of 4 pixels.
            const SInt16 cv = static_cast<SInt16>(g_oi.origine.v + g_oi.centre.v),
                         ch = static_cast<SInt16>(g_oi.origine.h + g_oi.centre.h);
            const Rect c = {static_cast<SInt16>(cv - 2), static_cast<SInt16>(ch - 2), static_cast<SInt16>(cv + 2),
                            static_cast<SInt16>(ch + 2)};
            PaintRect(&c);
        }
    }
    for (OiAttribute &a : g_oi.attributs)
        dessineNom(a);
    Rect cadre = g_oi.apercu;
    // Moves the border one pixel outside the preview, where erasing the preview does not touch it.
    InsetRect(&cadre, -1, -1);
    PenNormal();
    FrameRect(&cadre);
}

void invaliderApercu()
{
    if (!g_oi.dialog)
        return;
    InvalRect(&g_oi.apercu);
}

/* ---- Attribute fields -------------------------------------------------------- */

void majChamps()
{
    DialogPtr d = g_oi.dialog;
    SqSetDIText(d, kNomType, g_oi.nomType);
    OiAttribute *a = courant();
    if (!a) {
        SqSetDIText(d, kNom, reinterpret_cast<ConstStr255Param>("\0"));
        SqSetDIText(d, kValeur, reinterpret_cast<ConstStr255Param>("\0"));
        // Items 8 to 12 cover the name, the value and the font pop-up with the items between them;
        // the size pop-up is numbered apart and is disabled on its own.
        for (SInt16 i = 8; i <= kPopPolice; i++)
            SqDDisableItem(d, i);
        SqDDisableItem(d, kPopTaille);
        SelectDialogItemText(d, kNomType, 0, 100);
    } else {
        SqDEnableItem(d, kNom);
        SqDEnableItem(d, kValeur);
        SqSetDIText(d, kNom, a->name);
        SqSetDIText(d, kValeur, a->defaultValue);
        if (g_oi.tailles) {
            const SInt16 n = CountMenuItems(g_oi.tailles);
            // Sizes for which the font has a real drawing are outlined in the menu, the others are
            // plain.
            for (SInt16 i = 1; i <= n; i++)
                SetItemStyle(g_oi.tailles, i, RealFont(a->font, tailleDItem(i)) ? kContour : kSimple);
        }
        SqDEnableItem(d, kPopPolice);
        SqDEnableItem(d, kPopTaille);
        SelectDialogItemText(d, kNom, 0, 100);
    }
    dessinPopUp(d, kPopPolice);
    dessinPopUp(d, kPopTaille);
}

/* ---- Mouse ------------------------------------------------------------------- */

void lecture(const char *texte)
{
    Rect bande = {static_cast<SInt16>(g_oi.apercu.top + 1), static_cast<SInt16>(g_oi.apercu.right - 60),
                  static_cast<SInt16>(g_oi.apercu.top + 12), static_cast<SInt16>(g_oi.apercu.right - 1)};
    /* The readout stays inside the preview, which is drawn again after. */
    RgnHandle clip = NewRgn();
    if (clip)
        GetClip(clip);
    ClipRect(&g_oi.apercu);
    PenMode(patCopy);
    EraseRect(&bande);
    TextFont(DiGetSmallFontID());
    TextSize(DiGetSmallFontSize());
    SpaceExtra(6 << 16);
    MoveTo(static_cast<SInt16>(g_oi.apercu.right - 60), static_cast<SInt16>(g_oi.apercu.top + 10));
    Str255 s;
    // A Pascal string keeps its length in the first byte, hence the limit of 255 and the copy
    // starting at s + 1.
    s[0] = static_cast<UInt8>(std::min<std::size_t>(std::strlen(texte), 255));
    std::memcpy(s + 1, texte, s[0]);
    DrawString(s);
    remetsPolice();
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    PenMode(patXor);
}

void lectureDeux(SInt16 a, SInt16 b)
{
    char t[32];
    std::snprintf(t, sizeof t, "%4d %4d", a, b);
    lecture(t);
}

// Drawing the same rectangle twice in this mode restores the pixels beneath. Each outline must
// therefore be drawn an even number of times, with the same coordinates.
void cadreXor(const Rect &r)
{
    PenMode(patXor);
    FrameRect(&r);
}

/* Resizing with the handle: an outline follows the mouse; width and height
 * never go below 2. */
void redimensionner(Point depart)
{
    const Rect ancien = rectNoeud();
    Point taille = g_oi.taille;
    Rect r = ancien;
    cadreXor(r);
    lectureDeux(taille.h, taille.v);
    Point dernier = depart;
    while (StillDown()) {
        Point p;
        GetMouse(&p);
        // Without movement nothing is redrawn, which avoids flicker.
        if (p.h == dernier.h && p.v == dernier.v)
            continue;
        // Measured from the size at the press, not from the last step, so rounding or skipped
        // steps do not add up. A width of 40 with the mouse moved from 100 to 115 gives 55.
        const SInt16 h = static_cast<SInt16>(g_oi.taille.h + (p.h - depart.h));
        const SInt16 v = static_cast<SInt16>(g_oi.taille.v + (p.v - depart.v));
        dernier = p;
        // The outline stays at the last accepted size, and that is the size kept if the button is
        // released here.
        if (h < 2 || v < 2)
            continue;
        cadreXor(r);
        // A Point lists v before h, so the height comes first.
        taille = Point{v, h};
        r.right = static_cast<SInt16>(r.left + h);
        r.bottom = static_cast<SInt16>(r.top + v);
        cadreXor(r);
        lectureDeux(taille.h, taille.v);
    }
    // This last drawing removes the outline before the preview is redrawn.
    cadreXor(r);
    PenNormal();
    /* The centre keeps its place in proportion. */
    if (g_oi.taille.h > 0 && g_oi.taille.v > 0) {
        // Multiplies before dividing, so that the ratio is not lost in whole numbers: a centre at
        // 15 in a width of 30 resized to 40 goes to 15 * 40 / 30 = 20. The old size is needed
        // here, which is why g_oi.taille is replaced only afterwards.
        g_oi.centre.h = static_cast<SInt16>(g_oi.centre.h * taille.h / g_oi.taille.h);
        g_oi.centre.v = static_cast<SInt16>(g_oi.centre.v * taille.v / g_oi.taille.v);
    }
    g_oi.taille = taille;
    invaliderApercu();
    // The small image shows the same size, so it must be redrawn as well.
    Rect image = itemRect(kImage);
    InvalRect(&image);
}

// Drags an outline of the label and changes its position only on release. Until then a.position is
// the starting value, and the readout adds the distance travelled to it.
void deplacerLabel(OiAttribute &a, Point depart)
{
    Rect r = a.frame;
    cadreXor(r);
    lectureDeux(a.position.h, a.position.v);
    Point dernier = depart;
    while (StillDown()) {
        Point p;
        GetMouse(&p);
        if (p.h == dernier.h && p.v == dernier.v)
            continue;
        cadreXor(r);
        // The outline moves by steps from the last point, while the position is computed from the
        // press.
        OffsetRect(&r, static_cast<SInt16>(p.h - dernier.h), static_cast<SInt16>(p.v - dernier.v));
        cadreXor(r);
        dernier = p;
        lectureDeux(static_cast<SInt16>(a.position.h + (dernier.h - depart.h)),
                    static_cast<SInt16>(a.position.v + (dernier.v - depart.v)));
    }
    cadreXor(r);
    PenNormal();
    // A label at 10, pressed at 100 and released at 130, ends at 10 + 30 = 40. A click without
    // movement leaves the position as it was.
    a.position.h = static_cast<SInt16>(a.position.h + (dernier.h - depart.h));
    a.position.v = static_cast<SInt16>(a.position.v + (dernier.v - depart.v));
    invaliderApercu();
}

// Expects a point in dialog coordinates. The handle is tested before the names, so it wins where a
// label covers it, and resizing leaves the selection alone.
void clicApercu(Point p)
{
    if (!g_oi.isArc && estNoeud()) {
        const Rect n = rectNoeud();
        const Rect poignee = {static_cast<SInt16>(n.bottom - kPoignee), static_cast<SInt16>(n.right - kPoignee),
                              n.bottom, n.right};
        if (PtInRect(p, &poignee)) {
            if (g_oi.sizeFromLabels) {
                TxPutErrorMessage("You cannot resize this type of node because its size depends of its labels.");
                SqSysBeep(2);
                return;
            }
            redimensionner(p);
            return;
        }
    }
    // A click beside all the names leaves nothing selected, and majChamps then empties and
    // disables the attribute fields.
    g_oi.courant = -1;
    // Where frames overlap, the first attribute in the list is taken.
    for (std::size_t i = 0; i < g_oi.attributs.size(); i++)
        if (PtInRect(p, &g_oi.attributs[i].frame)) {
            g_oi.courant = static_cast<int>(i);
            break;
        }
    // The fields show the new selection before deplacerLabel starts following the mouse.
    majChamps();
    if (OiAttribute *a = courant())
        deplacerLabel(*a, p);
}

/* ---- Apply ------------------------------------------------------------------- */

std::vector<Objet> objetsDuType(Feuille *feuille)
{
    std::vector<Objet> v;
    if (!feuille)
        return v;
    for (Objet o : ListeCopieDe<Objet>(g_oi.isArc ? feuille->arcs : feuille->noeuds))
        if (ObGetTypeObjet(o) == g_oi.type)
            v.push_back(o);
    return v;
}

// Gathers what a traversal visits into a vector, so that callers work on the objects once the
// traversal has ended. The address of the vector travels through the first integer argument of the
// callback.
std::vector<Objet> collecte(std::intptr_t (*parcours)(ListeProc, Objet, std::intptr_t, std::intptr_t, std::intptr_t,
                                                      std::intptr_t, std::intptr_t, std::intptr_t),
                            Objet objet)
{
    std::vector<Objet> v;
    parcours(
        [](void *o, std::intptr_t vec, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(vec)->push_back(static_cast<Objet>(o));
            return 0;
        },
        objet, reinterpret_cast<std::intptr_t>(&v), 0, 0, 0, 0, 0);
    return v;
}

// Writes one working copy into the formalism. The line height is computed anew from the font and
// size chosen, in the current port, whose text settings are then put back.
void changerAttribut(const OiAttribute &a)
{
    if (!a.attribute) {
        TxPutErrorMessage("OiActionChange:pAttribT==NULL");
        return;
    }
    AtSetNomExterneAttribut(a.attribute, a.name);
    AtSetLibDefaut(a.attribute, a.defaultValue);
    AtSetDefaultPos(a.attribute, a.position);
    GrafPtr port = nullptr;
    GetPort(&port);
    TextFont(a.font);
    TextSize(a.size);
    TextFace(a.face);
    FontInfo fi;
    GetFontInfo(&fi);
    remetsPolice();
    // Ascent 9, descent 3 and leading 1, for instance, give a height of 13.
    AtSetFontInfo(a.attribute, a.font, a.size, a.face, static_cast<SInt16>(fi.ascent + fi.descent + fi.leading));
}

// Works in three steps whose order matters: the objects are passed to the window with kFeAvant,
// the type is changed, then they are laid out and passed with kFeApres. The first pass must
// precede the setters, while the objects still have their old size and labels. Without a window
// the two passes are left out, but the type and the texts are still updated.
void appliquer()
{
    Feuille *feuille = FeGetFeuilleCourante();
    Fenetre *vue = FnGetFenetreCourante();
    const std::vector<Objet> objets = objetsDuType(feuille);
    if (vue)
        for (Objet o : objets) {
            // For an arc type only the labels are passed, here and after the change.
            if (!g_oi.isArc)
                FnPasseObjet(vue, o, kFeAvant);
            for (Objet l : collecte(ObParcoursText, o))
                FnPasseObjet(vue, l, kFeAvant);
        }
    for (const OiAttribute &a : g_oi.attributs)
        changerAttribut(a);
    CfSetNomExterneType(g_oi.type, g_oi.nomType);
    if (!g_oi.isArc && estNoeud()) {
        // The size and centre must be in the type before the arcs are routed and the labels
        // measured below.
        CfSetTaille(g_oi.type, g_oi.taille);
        CfSetCentre(g_oi.type, g_oi.centre);
        if (feuille)
            MFUpdateFormalism(FeGetFormalism(feuille));
        for (Objet o : objets) {
            for (Objet arc : collecte(ObParcoursArc, o))
                Rt1Routage(arc);
            if (vue)
                FnPasseObjet(vue, o, kFeApres);
            for (Objet l : collecte(ObParcoursText, o)) {
                // The text is measured again before it is passed on, since its name, font or size
                // may have changed with the type.
                TtCalculAndSetTailleText(l);
                if (vue)
                    FnPasseObjet(vue, l, kFeApres);
            }
        }
    } else if (g_oi.isArc) {
        for (Objet o : objets)
            for (Objet l : collecte(ObParcoursText, o)) {
                TtCalculAndSetTailleText(l);
                if (vue)
                    FnPasseObjet(vue, l, kFeApres);
            }
    }
}

/* ---- Life of the dialog ---------------------------------------------------- */

void disposer()
{
    if (g_oi.dialog)
        DisposeDialog(g_oi.dialog);
    g_oi.dialog = nullptr;
    SqEndDialog();
}

// Forgets the edits first, then has the window removed. With the type null and the list empty, a
// drawing that comes in between finds nothing to draw.
void fermer(EventModifiers)
{
    g_oi.attributs.clear();
    g_oi.courant = -1;
    g_oi.type = nullptr;
    if (g_oi.dialog)
        SqRmveWind(g_oi.dialog);
}

void lireTexte(SInt16 item, StringPtr dst)
{
    SqGetDIText(g_oi.dialog, item, dst);
}

// Changes the font of the working copy only. A cancelled menu or the same item again changes
// nothing.
void choisirPolice(EventRecord *e, OiAttribute &a)
{
    const SInt16 choix = SqPopUp(e, g_oi.polices, g_oi.dialog, kPopPolice, kTitrePolice, static_cast<SInt16>(a.fontItem));
    if (choix <= 0 || choix == a.fontItem)
        return;
    a.fontItem = static_cast<UInt16>(choix);
    Str255 nom;
    GetMenuItemText(g_oi.polices, choix, nom);
    GetFNum(nom, &a.font);
    // The old frame is erased before dessineNom computes the new one, otherwise parts of a wider
    // name would remain.
    EraseRect(&a.frame);
    dessineNom(a);
    // Needed because the sizes that are outlined in the size menu depend on the font.
    majChamps();
}

void choisirTaille(EventRecord *e, OiAttribute &a)
{
    const SInt16 choix = SqPopUp(e, g_oi.tailles, g_oi.dialog, kPopTaille, kTitreTaille, static_cast<SInt16>(a.sizeItem));
    if (choix <= 0 || choix == a.sizeItem)
        return;
    a.sizeItem = static_cast<UInt16>(choix);
    a.size = tailleDItem(choix);
    EraseRect(&a.frame);
    dessineNom(a);
}

// Receives the number of the item hit. Both OK and Cancel end with fermer; just OK calls appliquer
// before it.
void evenement(SInt16 item, EventRecord *e)
{
    if (!g_oi.dialog)
        return;
    switch (item) {
    case kOK:
        appliquer();
        FnModifEsthe(FnGetFenetreCourante());
        fermer(0);
        break;
    case kAnnuler:
        fermer(0);
        break;
    case kNomType:
        lireTexte(kNomType, g_oi.nomType);
        break;
    case kApercu: {
        // The event gives the mouse in screen coordinates, while the preview and the label frames
        // are in dialog coordinates.
        Point p = e ? e->where : Point{0, 0};
        GlobalToLocal(&p);
        clicApercu(p);
        break;
    }
    case kNom:
        if (OiAttribute *a = courant()) {
            lireTexte(kNom, a->name);
            Rect r = a->frame;
            // The frame still has the width of the name as last drawn. Adding the font size, 12
            // pixels for size 12, makes room for newly typed text.
            r.right = static_cast<SInt16>(r.right + a->size);
            InvalRect(&r);
        }
        break;
    case kValeur:
        if (OiAttribute *a = courant())
            lireTexte(kValeur, a->defaultValue);
        break;
    case kPopPolice:
        if (OiAttribute *a = courant())
            choisirPolice(e, *a);
        break;
    case kPopTaille:
        if (OiAttribute *a = courant())
            choisirTaille(e, *a);
        break;
    default:
        break;
    }
}

// Called by CfParcoursText for the attributes of the type. Null entries and comments are passed
// over, and an attribute drawn inside the object is not listed but marks the node as sized by its
// labels.
std::intptr_t creerAttribut(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                            std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    if (!at || AtIsComment(at))
        return 0;
    if (AtGetInObject(at)) {
        g_oi.sizeFromLabels = 1;
        return 0;
    }
    OiAttribute a{};
    a.attribute = at;
    AtGetNomExterneAttribut(a.name, at);
    AtGetLibDefaut(a.defaultValue, at);
    AtGetDefaultPos(&a.position, at);
    SInt16 font = 0, size = 0, face = 0, hauteur = 0;
    AtGetFontInfo(&font, &size, &face, &hauteur, at);
    a.font = font;
    a.size = size;
    a.face = static_cast<UInt8>(face);
    // The font is set in the current port to measure its height, so OiInfo must have made the
    // dialog the current port before.
    TextFont(font);
    TextSize(size);
    TextFace(static_cast<Style>(face));
    FontInfo fi;
    GetFontInfo(&fi);
    remetsPolice();
    a.height = static_cast<SInt16>(fi.ascent + fi.descent + fi.leading);
    a.fontItem = itemDePolice(font);
    a.sizeItem = itemDeTaille(size);
    // When memory runs out, this attribute is missing from the dialog and a message is written;
    // the exception must not pass through the traversal.
    try {
        g_oi.attributs.push_back(a);
    } catch (...) {
        TxPutErrorMessage("Oi ActionCreer:NewHandle=NULL");
    }
    return 0;
}

} // namespace

void OiInit()
{
    g_oi.dessinImage = dessinImage;
    g_oi.dessinApercu = dessinApercu;
    g_oi.dessinPopUp = dessinPopUp;
}

/* An open dialog goes first, its edits forgotten as with Cancel: its
 * pop-ups hold the menus taken out below. */
void OiTerminate()
{
    if (g_oi.dialog)
        fermer(0);
    // Made by NewMenu, so it is taken out of the menu list and then disposed of. The null pointer
    // makes fairePopUps build it again.
    if (g_oi.polices) {
        DeleteMenu(kMenuPolices);
        DisposeMenu(g_oi.polices);
        g_oi.polices = nullptr;
    }
    // This one came from a resource through GetMenu, so it is only taken out of the list and
    // forgotten, without DisposeMenu.
    if (g_oi.tailles) {
        DeleteMenu(kMenuTailles);
        g_oi.tailles = nullptr;
    }
}

// Opens the dialog for a node, box or arc type. A type of class kCfPI goes to
// PIChangeArrondiDefaut instead, and classes not handled here are ignored.
void OiInfo(TypeObjet *type)
{
    if (!type) {
        TxPutErrorMessage("Oi Info:pTypeObjet==NULL");
        return;
    }
    const UInt32 classe = CfGetClasse(type);
    if (classe == kCfPI) {
        PIChangeArrondiDefaut(type);
        return;
    }
    if (classe != kCfNoeud && classe != kCfBoite && classe != kCfTexte && classe != kCfArc)
        return;
    if (!g_oi.dessinApercu)
        OiInit();
    /* One at a time: the dialog open for another type forgets its edits. */
    if (g_oi.dialog)
        fermer(0);
    g_oi.isArc = classe == kCfArc;
    SqBeginDialog(kNiveau);
    g_oi.dialog = GetNewDialog(kDialogue, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!g_oi.dialog) {
        TxPutErrorMessage("Oi Info:GetNewDialog==NULL");
        // Balances the SqBeginDialog above, since disposer will not run for a dialog that was
        // never made.
        SqEndDialog();
        return;
    }
    // creerAttribut only ever sets this flag, so it must be cleared before the attributes are
    // traversed.
    g_oi.sizeFromLabels = 0;
    SetPort(g_oi.dialog);
    fairePopUps();
    SqSetDProc(g_oi.dialog, kPopPolice, g_oi.dessinPopUp);
    SqSetDProc(g_oi.dialog, kPopTaille, g_oi.dessinPopUp);
    if (classe == kCfTexte) {
        disposer();
        return;
    }
    g_oi.type = type;
    // An arc type keeps these zeros, because it has no size or centre to read.
    g_oi.taille = Point{0, 0};
    g_oi.centre = Point{0, 0};
    if (estNoeud()) {
        CfGetTaille(&g_oi.taille, type);
        CfGetCentre(&g_oi.centre, type);
    }
    g_oi.attributs.clear();
    CfParcoursText(creerAttribut, type);
    // The first attribute is selected at the start, if there is one.
    g_oi.courant = g_oi.attributs.empty() ? -1 : 0;
    g_oi.apercu = itemRect(kApercu);
    // One third down and across leaves room for labels above and to the left of the node. A
    // preview from 30 to 210 puts the origin at 30 + 180 / 3 = 90.
    g_oi.origine = Point{static_cast<SInt16>(g_oi.apercu.top + (g_oi.apercu.bottom - g_oi.apercu.top) / 3),
                         static_cast<SInt16>(g_oi.apercu.left + (g_oi.apercu.right - g_oi.apercu.left) / 3)};
    CfGetNomExterneType(g_oi.nomType, type);
    Str255 numero;
    NumToString(CfGetNoType(type), numero);
    SqSetDIText(g_oi.dialog, kNumero, numero);
    majChamps();
    // Installed once the type, size and origin are known, because these procedures read them from
    // g_oi.
    SqSetDProc(g_oi.dialog, kImage, g_oi.dessinImage);
    SqSetDProc(g_oi.dialog, kApercu, g_oi.dessinApercu);
    ShowWindow(g_oi.dialog);
    SelectWindow(g_oi.dialog);
    SqAddDialog(g_oi.dialog, evenement, fermer, disposer);
    InitCursor();
}

// Null when no dialog is open.
WindowPtr OiGetDialog()
{
    return g_oi.dialog;
}
