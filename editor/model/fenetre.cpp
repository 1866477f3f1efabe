/* Views of a sheet: creation and teardown, the module's view references,
 * the coordinate mapping, how a change is shown, hit-testing and where the
 * command lines being read go. */
#include "editor/model/fenetre.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hooks.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objette.h"
#include "editor/model/objet.h"
#include "editor/model/pstring.h"
#include "editor/model/texttool.h"
#include "editor/protocol/questions.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/menus.h"
#include "editor/shell/tools.h"
#include "editor/shell/prefs.h"
#include "editor/shell/sq.h"

#include <mac/Quickdraw.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void fnMAJ(Fenetre *vue, Objet objet, SInt16 mode);
static void fnObInverseSel(Fenetre *vue, Objet objet);
static void fnViderSelection(Fenetre *vue);
static void fnModifEsthe(Fenetre *vue);
static void fnModifSyntax(Fenetre *vue);
static void fnPutMessage(Fenetre *vue, ConstStr255Param texte);
static void fnDrawObjectsInLogicalRect(Fenetre *vue, const Rect *rect);
static void fnDrawVisibleObjects(Fenetre *vue);
static void fnClose(Fenetre *vue);
static SInt16 fnGetRealNumberOfPages(Fenetre *vue, const Rect *rect);
static void fnDrawIcons(Fenetre *vue);
static void fnRedessineTout(Fenetre *vue);
static void fnTransFenetre(MContext *contexte, McWriterProc ecrivain, Fenetre *vue);
static Fenetre *fnCreerFenetre(Feuille *feuille, StringPtr titre, SInt16 numero, UInt8 drapeau, SInt16 echelle,
                               const Rect *rect, Point *position, const Rect *rectZoom);
static void fnSetDestination(Fenetre *vue);

struct Fenetre {
    Feuille *feuille;
    WindowPtr window;
    MiseValeur *fond;
    UInt8 ouvert;
    UInt16 numero;
    UInt8 drapeau;
};

namespace {

Fenetre *g_active = nullptr;
Fenetre *g_resultat = nullptr;
Fenetre *g_lecture = nullptr;
Fenetre *g_derniereLecture = nullptr;
Fenetre *g_destination = nullptr;

constexpr Pattern kMotifBlanc = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

/* Logical to pixels, in place. */
void versPixels(Rect *r, Fenetre *vue)
{
    Rect logi, reel;
    FnGetRectLogi(&logi, vue);
    FnGetRectReel(&reel, vue);
    MapRect(r, &logi, &reel);
}

/* Draws at once in the active view, invalidates in any other. A text
 * window is not drawn as a graph, which would paint a graph's frame and
 * icons over its lines: its own update draws its text and its objects. */
void dessinerOuInvalider(Fenetre *vue, const Rect *pixels)
{
    if (vue == g_active && !WiIsTx(vue->window))
        WiDrawPartOfGraph(vue->window, 0, pixels);
    else
        WiMAJ(vue->window, pixels);
}

std::intptr_t invaliderSelection(void *objet, std::intptr_t vue, std::intptr_t, std::intptr_t, std::intptr_t,
                                 std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Rect r;
    ObGetRectSelected(&r, static_cast<Objet>(objet));
    Fenetre *v = reinterpret_cast<Fenetre *>(vue);
    versPixels(&r, v);
    WiMAJ(v->window, &r);
    return 0;
}

/* How far a node's form draws beside its rectangle, in the node's own
 * widths and heights and in pixels. Ports and boxes of forms 3 and 4 and
 * the bend points draw their own plain frames; the other classes draw the
 * form of their number. Forms 13 and 14 draw a double arrow as long as the
 * node is wide, forms 15 to 19 stems above and below it, forms 35 to 40
 * arrows half as long as the node from its sides; an icon and the glyph
 * of form 32 take their own size; an unknown form may draw anywhere near
 * it. The other forms draw inside their rectangle. */
struct PorteeForme {
    bool largeur, hauteur;
    std::int32_t pixels;
};

/* Beyond its pen, a selection frame or a rounding reaches a pixel or two
 * past an object's rectangle. */
constexpr std::int32_t kDebordCadre = 2;
/* The arrows that some node forms draw beside the node: stems of 12
 * pixels with heads 8 long and 7 wide. */
constexpr std::int32_t kDebordFleches = 20;
/* An icon or a glyph is laid out at its own size, which may pass a small
 * node's rectangle. */
constexpr std::int32_t kDebordIcone = 32;

PorteeForme porteeForme(UInt32 classe, UInt32 forme)
{
    if (classe == kCfPI || ((classe == kCfPort || classe == kCfBoite) && (forme == 3 || forme == 4)))
        return {false, false, 0};
    if (forme == 13 || forme == 14)
        return {true, false, kDebordFleches};
    if (forme >= 15 && forme <= 19)
        return {false, false, kDebordFleches};
    if (forme >= 35 && forme <= 40)
        return {true, true, kDebordFleches};
    if (forme >= 2 && forme <= 34 && forme != 32)
        return {false, false, 0};
    return {true, true, kDebordIcone};
}

/* The reach of the objects of one type past their rectangles: a fixed
 * part in the sheet's units and in pixels, and whether the object's own
 * width or height adds to it. */
struct Portee {
    TypeObjet *type = nullptr;
    UInt32 classe = 0;
    bool largeur = false, hauteur = false;
    std::int32_t unitesH = 0, unitesV = 0;
    std::int32_t pixelsH = 0, pixelsV = 0;
};

struct ContexteDessin {
    Fenetre *vue;
    UInt8 selection;
    UInt8 logo;
    /* The view's rectangles, read once for the whole scan: drawing an
     * object moves neither. */
    Rect logi;
    Rect reel;
    std::int32_t lu, lp, hu, hp; /* their widths and heights */
    /* Rectangles of the same size, as at full scale: an object maps by
     * this offset alone, as MapRect maps it, without a call for each. */
    bool decale;
    std::int32_t dh, dv;
    /* The area being drawn, in the sheet's units, widened by what the
     * mapping rounds away: one zone, or one for each strip of a scroll,
     * which may lie at the two ends of the window; without any every
     * object is mapped. */
    bool zoneConnue;
    struct Zone {
        std::int32_t haut, gauche, bas, droite;
    } zones[8];
    int nZones;
    /* The last type's reach, kept for the objects of the same type that
     * follow it in the scan. */
    bool porteeLue;
    Portee portee;
};

/* Pixels to the sheet's units along one axis, rounded up, and back. */
std::int32_t enUnites(std::int32_t pixels, std::int32_t unites, std::int32_t largeur)
{
    return largeur > 0 ? (pixels * unites + largeur - 1) / largeur + 1 : 0;
}

std::int32_t enPixels(std::int32_t unites, std::int32_t largeur, std::int32_t u)
{
    return u > 0 ? (unites * largeur + u - 1) / u + 1 : 0;
}

/* The area the port can draw on (its clip and visible region's boxes) in
 * the sheet's units; false when no port or no area is known. */
bool zoneDuPort(ContexteDessin *c)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || !port->clipRgn || !*port->clipRgn || !port->visRgn || !*port->visRgn)
        return false;
    if (c->lu <= 0 || c->lp <= 0 || c->hu <= 0 || c->hp <= 0)
        return false;
    Rect boite;
    if (!SectRect(&(**port->clipRgn).rgnBBox, &(**port->visRgn).rgnBBox, &boite))
        boite = {0, 0, 0, 0};
    /* The inverse of the view's mapping, one pixel's worth of units wider
     * on every side than the rounding of either direction can move. */
    const std::int32_t margeH = enUnites(1, c->lu, c->lp), margeV = enUnites(1, c->hu, c->hp);
    auto versUnitesH = [&](std::int32_t x) { return c->logi.left + (x - c->reel.left) * c->lu / c->lp; };
    auto versUnitesV = [&](std::int32_t y) { return c->logi.top + (y - c->reel.top) * c->hu / c->hp; };
    auto ajoute = [&](const Rect &r) {
        c->zones[c->nZones++] = {versUnitesV(r.top) - margeV, versUnitesH(r.left) - margeH,
                                 versUnitesV(r.bottom) + margeV, versUnitesH(r.right) + margeH};
    };
    /* The strips of a scroll each within the box: the objects between
     * them are told apart before they are mapped. */
    const Rect *bandes = nullptr;
    const int n = WiRectanglesEnCours(&bandes);
    c->nZones = 0;
    if (n > 0 && bandes && n <= static_cast<int>(sizeof c->zones / sizeof c->zones[0])) {
        for (int i = 0; i < n; ++i) {
            Rect r;
            if (SectRect(&bandes[i], &boite, &r))
                ajoute(r);
        }
        if (c->nZones > 0)
            return true;
    }
    ajoute(boite);
    return true;
}

/* Whether an object's rectangle, widened by its reach in the sheet's
 * units, meets one of the zones being drawn. */
bool dansUneZone(const ContexteDessin *c, const Rect &r, std::int32_t h, std::int32_t v)
{
    for (int i = 0; i < c->nZones; ++i) {
        const ContexteDessin::Zone &z = c->zones[i];
        if (!(r.right + h < z.gauche || r.left - h > z.droite || r.bottom + v < z.haut || r.top - v > z.bas))
            return true;
    }
    return false;
}

/* The reach of a type's objects: the widest pen of its two looks on every
 * object; beside a node, what its form draws there and a box's shadow
 * (offset by 5 units at any scale); beside an arc, the longest of its
 * ends' heads; beside a label, its own size for the rounding of its
 * zoomed box. */
void lirePortee(TypeObjet *type, ContexteDessin *c)
{
    Portee &p = c->portee;
    p = Portee{};
    p.type = type;
    c->porteeLue = true;
    std::int32_t stylo = 0, unites = 0;
    PorteeForme forme{true, true, kDebordIcone};
    if (type) {
        p.classe = CfGetClasse(type);
        for (UInt8 etat : {UInt8{0}, UInt8{1}})
            if (const MiseValeur *mv = CfGetMiseValeur(type, etat))
                stylo = std::max<std::int32_t>(stylo, mv->epaisseur);
        if (p.classe == kCfArc) {
            SInt16 t1 = 0, p1 = 0, l1 = 0, w1 = 0, r1 = 0, t2 = 0, p2 = 0, l2 = 0, w2 = 0, r2 = 0;
            CfGetInfoCO(type, &t1, &p1, &l1, &w1, &r1, &t2, &p2, &l2, &w2, &r2);
            unites = std::max(std::abs(l1) + std::abs(w1) + std::abs(r1), std::abs(l2) + std::abs(w2) + std::abs(r2));
            forme = {false, false, 0};
        } else if (p.classe == kCfTexte) {
            forme = {true, true, 0};
        } else {
            forme = porteeForme(p.classe, CfGetForme(type));
            if (CfAOmbre(type))
                unites = 6;
        }
    }
    p.largeur = forme.largeur;
    p.hauteur = forme.hauteur;
    const std::int32_t pixels = stylo + kDebordCadre + forme.pixels;
    p.unitesH = unites + enUnites(pixels, c->lu, c->lp);
    p.unitesV = unites + enUnites(pixels, c->hu, c->hp);
    p.pixelsH = pixels + enPixels(unites, c->lp, c->lu);
    p.pixelsV = pixels + enPixels(unites, c->hp, c->hu);
}

std::intptr_t dessinerSiVisible(void *objet, std::intptr_t contexte, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet o = static_cast<Objet>(objet);
    auto *c = reinterpret_cast<ContexteDessin *>(contexte);
    if (!c->logo && ObEnonce(o))
        return 0;
    /* The object's life is checked once for its type, its rectangle and
     * its drawing. */
    TypeObjet *type = nullptr;
    Rect r;
    const bool vivant = ObDessineLit(o, &type, &r);
    if (!c->porteeLue || type != c->portee.type)
        lirePortee(type, c);
    const Portee &p = c->portee;
    /* A label with borders draws along its owner's rows, and the label
     * being edited in the editor's box: neither is passed over. */
    bool partout = false;
    if (p.classe == kCfTexte) {
        AttributT *at = ObTEGetAttribT(o);
        partout = TtEditionEnCours() || (at && AtGetBordure(at));
    }
    const std::int32_t largeur = p.largeur ? r.right - r.left : 0;
    const std::int32_t hauteur = p.hauteur ? r.bottom - r.top : 0;
    if (c->zoneConnue && !partout) {
        /* Told apart in the sheet's units, before any mapping. */
        if (!dansUneZone(c, r, largeur + p.unitesH, hauteur + p.unitesV))
            return 0;
    }
    if (c->decale) {
        auto pin = [](std::int32_t x) { return static_cast<SInt16>(std::clamp<std::int32_t>(x, -32768, 32767)); };
        r = {pin(r.top + c->dv), pin(r.left + c->dh), pin(r.bottom + c->dv), pin(r.right + c->dh)};
    } else {
        MapRect(&r, &c->logi, &c->reel);
    }
    Rect borne = {-32767, -32767, 32767, 32767};
    if (!partout) {
        const std::int32_t h = (p.largeur ? r.right - r.left : 0) + p.pixelsH;
        const std::int32_t v = (p.hauteur ? r.bottom - r.top : 0) + p.pixelsV;
        auto borner = [](std::int32_t x) { return static_cast<SInt16>(std::clamp<std::int32_t>(x, -32767, 32767)); };
        borne = {borner(r.top - v), borner(r.left - h), borner(r.bottom + v), borner(r.right + h)};
    }
    if (WiAppartient(&borne)) {
        if (vivant)
            ObDessineVivant(o, &r, c->selection, kFeApres, c->vue);
        else
            ObDessine(o, &r, c->selection, kFeApres, c->vue);
    }
    return 0;
}

std::intptr_t objetSous(void *objet, std::intptr_t sonde, std::intptr_t liste, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return ActionObjetSous(static_cast<Objet>(objet), reinterpret_cast<const Point *>(sonde),
                           reinterpret_cast<Liste *>(liste));
}

} // namespace

/* ---- Creation, activation and teardown ---------------------------------- */

void FnInit()
{
    g_active = nullptr;
    g_resultat = nullptr;
    g_lecture = nullptr;
    g_derniereLecture = nullptr;
    g_destination = nullptr;
    FeInit();
}

static Fenetre *fnCreerFenetre(Feuille *feuille, StringPtr titre, SInt16 numero, UInt8 drapeau, SInt16 echelle,
                               const Rect *rect, Point *position, const Rect *rectZoom)
{
    if (!SqIsMemoryAvailable())
        return nullptr;
    Fenetre *vue = static_cast<Fenetre *>(FmCalloc(1, sizeof(Fenetre)));
    if (!vue) {
        TxPutErrorMessage("Fn CreerFenetre:MyCALLOC==NULL");
        return nullptr;
    }
    Rect r;
    if (rect) {
        r = *rect;
    } else {
        echelle = 100;
        if (g_active) {
            FnGetRectLogi(&r, g_active);
        } else {
            Rect grow;
            SqEnvGetGrowRect(&grow);
            const SInt32 h = grow.bottom - 50;
            r = {0, 0, static_cast<SInt16>(h), static_cast<SInt16>(h * 152 / 246)};
        }
    }
    Str255 chiffres;
    NumToString(numero, chiffres);
    Str255 nom;
    nom[0] = 0;
    if (titre)
        StrPCpy(nom, titre);
    StrPCCat(nom, ".");
    StrPCat(nom, chiffres);
    if (titre)
        StrPCpy(titre, nom);

    vue->feuille = feuille;
    vue->numero = static_cast<UInt16>(numero);
    vue->drapeau = drapeau;
    vue->window = WiAddWind(vue, nom, &r, position, echelle, rectZoom);
    vue->ouvert = 1;

    vue->fond = CfCreerMiseValeur();
    if (vue->fond) {
        CfSetPattern(vue->fond, &kMotifBlanc);
        CfSetRGBForeColor(vue->fond, &kWhite);
        WiSetBackPattern(vue->window, &vue->fond->motif);
        WiSetBackRGBColor(vue->window, &vue->fond->couleur);
    }
    WiShow(vue->window);
    return vue;
}

Feuille *FnCreerRacine(MContext *contexte, SInt16 echelle, const Rect *rect, Point *position, Point *pas)
{
    if (!FlFileBeingRead())
        TxPutErrorMessage("FnCreerRacine et FlFileBeingRead()==false");
    if (g_lecture)
        TxPutErrorMessage("deuxie`me FnCreerRacine");
    SInt16 pas1 = pas ? pas->v : 0, pas2 = pas ? pas->h : 0;
    Feuille *feuille = FiCreerRacine(contexte, nullptr, static_cast<UInt16>(echelle), rect, position, &pas1, &pas2,
                                     McGetFormalism(contexte));
    if (!feuille)
        return nullptr;
    Fenetre *vue = static_cast<Fenetre *>(ListePremier(FeGetListeFn(feuille)));
    McSetFeuille(contexte, feuille);
    McSetFenetre(contexte, vue);
    if (vue) {
        FnActive(vue);
        QuSetFenetreDomaine(vue);
    }
    g_lecture = vue;
    g_derniereLecture = vue;
    return feuille;
}

UInt8 FnFinLectureFichier(UInt8 drapeau)
{
    if (!g_lecture && !drapeau)
        TxPutErrorMessage("Fn FinLectureFichier:gFenetreLectureFichier==NULL");
    g_lecture = nullptr;
    return drapeau;
}

void FnActive(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnActive pFenetre==NULL !");
        return;
    }
    g_active = vue;
    if (!vue->feuille)
        return;
    /* The sheet becomes current with its formalism and named views. */
    FeActive(vue->feuille, vue);
    FeParcoursSelect(vue->feuille, invaliderSelection, reinterpret_cast<std::intptr_t>(vue));
}

void FnDesactive()
{
    if (g_active && g_active->feuille)
        FeParcoursSelect(g_active->feuille, invaliderSelection, reinterpret_cast<std::intptr_t>(g_active));
}

void FnSelectWindow(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnActivate:pFenetre==NULL");
        return;
    }
    if (!vue->ouvert) {
        vue->ouvert = 1;
        WiShow(vue->window);
    }
    WiSelectWindow(vue->window);
}

void FnHide(Fenetre *vue)
{
    if (!vue)
        return;
    if (g_active == vue)
        g_active = nullptr;
    vue->ouvert = 0;
    WiHide(vue->window);
}

static void fnClose(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnClose:pFenetre==NULL");
        return;
    }
    WiClose(vue->window);
}

void FnDispose(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnDispose:pFenetre==NULL");
        return;
    }
    /* Every reference the module keeps goes, not only the active one: a
     * later result or line read must never reach a freed view. */
    for (Fenetre **ref : {&g_active, &g_resultat, &g_lecture, &g_derniereLecture, &g_destination})
        if (*ref == vue)
            *ref = nullptr;
    QuOublieFenetre(vue);
    if (vue->feuille) {
        Liste *vues = FeGetListeFn(vue->feuille);
        if (vues)
            EnleveElementSiExiste(vues, vue);
        if (vue->feuille->derniereVue == vue)
            vue->feuille->derniereVue = vues ? static_cast<Fenetre *>(ListePremier(vues)) : nullptr;
    }
    std::free(vue->fond);
    std::memset(vue, 0, sizeof *vue);
    std::free(vue);
}

void FnChangeNom(Fenetre *vue, ConstStr255Param nom)
{
    if (!vue) {
        TxPutErrorMessage("FnChangeNom:pFenetre==NULL !");
        return;
    }
    Str255 titre, chiffres;
    StrPCpy(titre, nom);
    StrPCCat(titre, ".");
    NumToString(vue->numero, chiffres);
    StrPCat(titre, chiffres);
    WiChangeNom(vue->window, titre);
}

/* ---- Module state ------------------------------------------------------- */

Fenetre *FnGetFenetreCourante()
{
    return g_active;
}

void FnSetResultat(Fenetre *vue)
{
    g_resultat = vue;
}

Fenetre *FnGetResultat()
{
    return g_resultat;
}

static void fnSetDestination(Fenetre *vue)
{
    g_destination = vue;
}

Fenetre *FnGetFenetreLecture()
{
    return g_lecture;
}

Fenetre *FnGetLastFenetreLecture()
{
    return g_derniereLecture;
}

/* ---- Coordinates and scale ---------------------------------------------- */

void FnGetRectLogi(Rect *rect, Fenetre *vue)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    if (vue)
        WiGetRectLogi(rect, vue->window);
}

void FnGetRectReel(Rect *rect, Fenetre *vue)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    if (vue)
        WiGetRectReel(rect, vue->window);
}

void FnMapPointLogi(Point *point, Fenetre *vue)
{
    if (!point)
        return;
    Rect logi, reel;
    FnGetRectLogi(&logi, vue);
    FnGetRectReel(&reel, vue);
    MapPt(point, &reel, &logi);
}

void FnMapPointReel(Fenetre *vue, Point *point)
{
    if (!point)
        return;
    Rect logi, reel;
    FnGetRectLogi(&logi, vue);
    FnGetRectReel(&reel, vue);
    MapPt(point, &logi, &reel);
}

void FnMapRectReel(Rect *rect, Fenetre *vue)
{
    if (rect)
        versPixels(rect, vue);
}

SInt16 FnGetEchelle(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("Fn GetEchelle:pFenetre==NULL");
        return 0;
    }
    return WiGetEchelle(vue->window);
}

Boolean FnSetEchelle(Fenetre *vue, SInt16 echelle)
{
    if (!vue) {
        TxPutErrorMessage("Fn SetEchelle:pFenetre==NULL");
        return false;
    }
    /* The window divides by the scale: only what it accepts gets there. */
    if (echelle < kFnEchelleMin || echelle > kFnEchelleMax) {
        AfficheNb("Fn SetEchelle:scale out of 3..3200 refused: ", echelle);
        return false;
    }
    WiSetEchelle(vue->window, echelle);
    return true;
}

/* ---- Forwarders ---------------------------------------------------------- */

void FnSetPort(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnSetPort:pFenetre==NULL");
        return;
    }
    WiSetPort(vue->window);
}

MiseValeur *FnGetMiseValeur(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetMiseValeur:pFenetre==NULL !");
        return nullptr;
    }
    return vue->fond;
}

SInt16 FnGetPixelSize(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetPixelSize:pFenetre==NULL");
        return 0;
    }
    return WiGetPixelSize(vue->window);
}

UInt16 FnGetNoFenetre(Fenetre *vue)
{
    return vue ? vue->numero : 0;
}

WindowPtr FnGetWindow(Fenetre *vue)
{
    return vue ? vue->window : nullptr;
}

Feuille *FnGetFeuille(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return nullptr;
    }
    return vue->feuille;
}

static void fnPutMessage(Fenetre *vue, ConstStr255Param texte)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return;
    }
    WiPutMessage(vue->window, texte, 0);
}

SInt16 FnFront(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return 0;
    }
    return WiFront(vue->window);
}

SInt16 FnGetVisible(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetVisible:pFenetre==NULL");
        return 0;
    }
    return vue->ouvert;
}

/* ---- Drawing and hit-testing --------------------------------------------- */

namespace {

std::intptr_t invaliderSegmentArc(void *segment, std::intptr_t vue, std::intptr_t, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Rect r = *static_cast<Rect *>(segment);
    Fenetre *v = reinterpret_cast<Fenetre *>(vue);
    versPixels(&r, v);
    WiMAJ(v->window, &r);
    return 0;
}

} // namespace

static void fnMAJ(Fenetre *vue, Objet objet, SInt16 mode)
{
    if (mode == 6 || mode == 7) {
        if (ObEnonce(objet) && !PfGetCopyLogo())
            return;
        Rect r;
        ObGetRect(&r, objet);
        ObDessine(objet, &r, 0, mode, nullptr);
        return;
    }
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return;
    }
    Rect rect, logi, inter;
    ObGetRect(&rect, objet);
    FnGetRectLogi(&logi, vue);
    if (!SectRect(&rect, &logi, &inter))
        return;
    if (vue == g_active) {
        Rect pixels = rect;
        versPixels(&pixels, vue);
        WiSetPort(vue->window);
        ObDessine(objet, &pixels, 1, mode, vue);
    }
    if (ObIsArc(objet)) {
        ArParcoursSegment(objet, invaliderSegmentArc, reinterpret_cast<std::intptr_t>(vue));
    } else {
        versPixels(&inter, vue);
        WiMAJ(vue->window, &inter);
    }
}

void FnUpdate(Fenetre *vue)
{
    if (!vue || FeGetLock(vue->feuille))
        return;
    ContexteDessin c{};
    c.vue = vue;
    c.selection = static_cast<UInt8>(vue == g_active ? 1 : 0);
    c.logo = 1;
    FnGetRectLogi(&c.logi, vue);
    FnGetRectReel(&c.reel, vue);
    c.lu = c.logi.right - c.logi.left;
    c.lp = c.reel.right - c.reel.left;
    c.hu = c.logi.bottom - c.logi.top;
    c.hp = c.reel.bottom - c.reel.top;
    c.decale = c.lu > 0 && c.hu > 0 && c.lu == c.lp && c.hu == c.hp;
    c.dh = c.reel.left - c.logi.left;
    c.dv = c.reel.top - c.logi.top;
    c.zoneConnue = zoneDuPort(&c);
    const std::intptr_t a = reinterpret_cast<std::intptr_t>(&c);
    if (!WiInPrinting()) {
        const bool suite = ObOuvreSuite();
        FeScanObjects(vue->feuille, 127, dessinerSiVisible, a);
        if (suite)
            ObFermeSuite();
        return;
    }
    /* On paper the bend points are not drawn. */
    c.logo = PfGetPrintLogo() ? 1 : 0;
    PriCommentLineWidth();
    FeScanObjects(vue->feuille, kFeMasqueBoites | kFeMasqueNoeuds | kFeMasquePorts, dessinerSiVisible, a);
    PriCommentLineWidth();
    FeScanObjects(vue->feuille, kFeMasqueArcs | kFeMasqueTextes, dessinerSiVisible, a);
}

void FnInverseImmediat(Fenetre *vue, Objet objet)
{
    if (!vue || !ObIsLive(objet))
        return;
    Rect r;
    ObGetRect(&r, objet);
    versPixels(&r, vue);
    const bool devant = WiFront(vue->window) != 0;
    if (ObGetSel(objet)) {
        if (devant)
            ObDessine(objet, &r, 1, kFeAvant, vue);
        ObSetSel(objet, 0);
        if (ObPI(objet))
            WiMAJ(vue->window, &r);
    } else {
        ObSetSel(objet, 1);
    }
    if (devant)
        ObDessine(objet, &r, 1, kFeApres, vue);
    WiMAJ(vue->window, &r);
}

static void fnObInverseSel(Fenetre *vue, Objet objet)
{
    if (!vue || !ObIsLive(objet))
        return;
    Rect r;
    ObGetRect(&r, objet);
    versPixels(&r, vue);
    const bool devant = WiFront(vue->window) != 0;
    if (ObGetSel(objet) && devant)
        ObDessine(objet, &r, 1, kFeAvant, vue);
    ObSetSel(objet, ObGetSel(objet) ? 0 : 1);
    if (devant)
        ObDessine(objet, &r, 1, kFeApres, vue);
    WiMAJ(vue->window, &r);
}

void FnInvalObjectsInLogicalRect(Fenetre *vue, const Rect *rect)
{
    if (!vue || !rect)
        return;
    Rect r = *rect;
    versPixels(&r, vue);
    WiMAJ(vue->window, &r);
}

static void fnDrawObjectsInLogicalRect(Fenetre *vue, const Rect *rect)
{
    if (!vue || !rect)
        return;
    Rect r = *rect;
    versPixels(&r, vue);
    dessinerOuInvalider(vue, &r);
}

static void fnDrawVisibleObjects(Fenetre *vue)
{
    if (!vue)
        return;
    Rect r;
    FnGetRectReel(&r, vue);
    dessinerOuInvalider(vue, &r);
}

Objet FnGetObjectUnder(Fenetre *vue, const Point *point, UInt16 masque, Liste *liste)
{
    if (!vue || !point)
        return nullptr;
    Point sonde = *point;
    FnMapPointLogi(&sonde, vue);
    return reinterpret_cast<Objet>(FeReverseScanObjects(vue->feuille, masque, objetSous,
                                                        reinterpret_cast<std::intptr_t>(&sonde),
                                                        reinterpret_cast<std::intptr_t>(liste)));
}

/* ---- Lines read ---------------------------------------------------------- */

void FnPasseText(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (!FlFileBeingRead())
        TxPutErrorMessage("Fn PasseText and file is not being read");
    if (!texte || longueur < 0)
        return;
    Fenetre *vue = McGetFenetre(contexte);
    if (vue && WiIsTx(vue->window)) {
        WiPutText(vue->window, texte, longueur);
        WiPutText(vue->window, "\n", 1);
        return;
    }
    TxDisplayText(texte, longueur);
    TxDisplayText("\n", 1);
}

Fenetre *FnGetFenetreDestination()
{
    if (g_destination)
        return g_destination;
    const bool lecture = FlFileBeingRead();
    if (lecture && g_lecture)
        return g_lecture;
    if (!lecture && !g_lecture && g_resultat)
        return g_resultat;
    if (g_lecture && !lecture)
        TxPutErrorMessage("Fn GetFenetreDestination gFenetreLectureFichier and not FileBeingRead");
    else if (lecture && !g_lecture)
        TxPutErrorMessage("Fn GetFenetreDestination before WI");
    return g_active;
}

/* ---- Forwarders to the sheet ---------------------------------------------- */

namespace {

/* The view's sheet; a missing view is reported and the sheet's own
 * operation then reports the missing sheet. */
Feuille *feuilleDe(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return nullptr;
    }
    return vue->feuille;
}

} // namespace

void FnPasseObjet(Fenetre *vue, Objet objet, SInt16 mode)
{
    FePasseObjet(objet, feuilleDe(vue), mode);
}

static void fnViderSelection(Fenetre *vue)
{
    FeViderSelection(feuilleDe(vue));
}

void FnToutSelectionner(Fenetre *vue)
{
    FeToutSelectionner(feuilleDe(vue), vue);
}

void FnInverseSelection(Fenetre *vue, Objet objet)
{
    FeInverseSelection(objet, feuilleDe(vue));
}

void FnSelectObject(Fenetre *vue, Objet objet)
{
    if (ObIsLive(objet) && !ObGetSel(objet))
        FeInverseSelection(objet, feuilleDe(vue));
}

void FnUnselectObject(Fenetre *vue, Objet objet)
{
    if (ObIsLive(objet) && ObGetSel(objet))
        FeInverseSelection(objet, feuilleDe(vue));
}

SInt16 FnHasBorder(Fenetre *vue)
{
    return FeHasBorder(feuilleDe(vue));
}

void FnGetTailleFeuille(Point *taille, Fenetre *vue)
{
    FeGetTailleFeuille(taille, feuilleDe(vue));
}

void FnGetRectInterface(Rect *rect, Fenetre *vue)
{
    FeGetRectInterface(rect, feuilleDe(vue));
}

static void fnModifSyntax(Fenetre *vue)
{
    FiModifSyntax(FeGetFichier(feuilleDe(vue)));
}

static void fnModifEsthe(Fenetre *vue)
{
    FiModifEsthe(FeGetFichier(feuilleDe(vue)));
}

/* The procedure travels through the sheet, the document and the project
 * as a pointer-sized value. A missing view may change nothing. */
FiWriteDisableProc FnGetWriteDisable(Fenetre *vue)
{
    if (!vue)
        return nullptr;
    return reinterpret_cast<FiWriteDisableProc>(FeGetWriteDisable(vue->feuille));
}

SInt16 FnGetWriteEnable(Fenetre *vue)
{
    return FnGetWriteDisable(vue) == nullptr;
}

void FnSetWriteDisable(Fenetre *vue, FiWriteDisableProc refus)
{
    FeSetWriteDisable(feuilleDe(vue), reinterpret_cast<std::uintptr_t>(refus));
}

/* ---- Forwarders to the window ---------------------------------------------- */

WindowPtr FnGetWindowExt(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return nullptr;
    }
    return WiGetWindowExt(vue->window);
}

SInt16 FnGetTaillePapier(Point *taille, Fenetre *vue)
{
    return FeGetTaillePapier(taille, feuilleDe(vue));
}

static SInt16 fnGetRealNumberOfPages(Fenetre *vue, const Rect *rect)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return 0;
    }
    return WiGetRealNumberOfPages(vue->window, rect);
}

static void fnRedessineTout(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return;
    }
    WiRedessineTout(vue->window);
}

SInt16 FnGetNLine(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return 0;
    }
    return WiGetNLine(vue->window);
}

SInt16 FnGetLigneNb(StringPtr ligne, Fenetre *vue, SInt16 numero)
{
    if (!vue) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return 0;
    }
    return WiGetLigneNb(ligne, vue->window, numero);
}

static void fnTransFenetre(MContext *contexte, McWriterProc ecrivain, Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("FnTransFenetre:pFenetre==NULL");
        return;
    }
    McSetFenetre(contexte, vue);
    WiTransFenetre(contexte, ecrivain, vue->window);
    McSetFenetre(contexte, nullptr);
}

Boolean FnTestAndDoScroll(Fenetre *vue, Point *souris, SInt16 mot)
{
    if (!vue || !souris) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return false;
    }
    return WiTestAndDoScroll(vue->window, *souris, mot);
}

Boolean FnTestToDoScroll(Fenetre *vue, Point *souris)
{
    if (!vue || !souris) {
        TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
        return false;
    }
    return WiTestToDoScroll(vue->window, *souris);
}

SInt16 FnAskClose(Fenetre *vue)
{
    if (!vue) {
        vue = g_active;
        if (!vue) {
            TxPutErrorMessage("FnGetFeuille:pFenetre==NULL");
            return 0;
        }
        ClDesactivText(vue);
    }
    return FeAskClose(vue->feuille, vue);
}

void FnChangeEchelle(Fenetre *vue)
{
    if (!vue) {
        TxPutErrorMessage("Fn ChangeEchelle:pFenetre==NULL");
        return;
    }
    UInt16 echelle = static_cast<UInt16>(WiGetEchelle(vue->window));
    if (StGetEchelle(&echelle))
        WiSetEchelleAndScroll(vue->window, static_cast<SInt16>(echelle));
}

Boolean CcDA(UInt32 date)
{
    Fichier *fichier = FiGetFichierCourant();
    if (!fichier) {
        TxPutErrorMessage("CcDA:pFichier==NULL");
        return false;
    }
    FiInitDate(fichier, date);
    return true;
}

SInt16 FnFenetreIsTx(Fenetre *vue)
{
    return vue ? WiIsTx(vue->window) : 0;
}

static void fnDrawIcons(Fenetre *vue)
{
    if (vue)
        WiDrawIcons(vue->window);
}

/* ---- Placing objects -------------------------------------------------------- */

namespace {

/* The object's position, a pixel point, in sheet coordinates; false with
 * the message when the object or the view is missing. */
bool positionLogique(Point *pos, Fenetre *vue, Objet objet)
{
    if (!objet) {
        TxPutErrorMessage(" FnCentrageObjet: hObjet==NULL ! ");
        return false;
    }
    if (!vue) {
        TxPutErrorMessage(" FnCentrageObjet: pFenetre==NULL ! ");
        return false;
    }
    ObGetPos(pos, objet);
    FnMapPointLogi(pos, vue);
    return true;
}

struct Rapprochement {
    Objet objet;
    Point pos;
};

std::intptr_t piProche(void *pi, std::intptr_t r, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t)
{
    auto *rp = reinterpret_cast<Rapprochement *>(r);
    Objet p = static_cast<Objet>(pi);
    if (p == rp->objet || ObGetSel(p))
        return 0;
    Point q;
    ObGetPos(&q, p);
    if (std::abs(q.h - rp->pos.h) + std::abs(q.v - rp->pos.v) >= 6)
        return 0;
    NoSetPos(rp->objet, q);
    return 1;
}

std::intptr_t piProcheSurArc(void *arc, std::intptr_t r, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return ArParcoursPI(static_cast<Objet>(arc), piProche, r);
}

} // namespace

void FnCentrageObjet(Fenetre *vue, Objet objet)
{
    Point pos, centre;
    if (!positionLogique(&pos, vue, objet))
        return;
    ObGetCentre(&centre, objet);
    NoSetPos(objet, Point{static_cast<SInt16>(pos.v - centre.v), static_cast<SInt16>(pos.h - centre.h)});
}

void FnCadrageBasObjet(Fenetre *vue, Objet label)
{
    Point pos, taille;
    if (!positionLogique(&pos, vue, label))
        return;
    ObTEGetTaille(&taille, label);
    NoSetPos(label, Point{static_cast<SInt16>(pos.v - taille.v), pos.h});
}

void FnRapprochePIProche(Fenetre *vue, Objet objet)
{
    Feuille *feuille = feuilleDe(vue);
    if (!feuille || !ObIsLive(objet))
        return;
    Rapprochement r = {objet, {0, 0}};
    ObGetPos(&r.pos, objet);
    FeParcoursArc(piProcheSurArc, feuille, reinterpret_cast<std::intptr_t>(&r));
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.FnMAJ = fnMAJ;
    h.FnObInverseSel = fnObInverseSel;
    h.FnViderSelection = fnViderSelection;
    h.FnModifEsthe = fnModifEsthe;
    h.FnModifSyntax = fnModifSyntax;
    h.FnPutMessage = fnPutMessage;
    h.FnDrawObjectsInLogicalRect = fnDrawObjectsInLogicalRect;
    h.FnDrawVisibleObjects = fnDrawVisibleObjects;
    h.FnClose = fnClose;
    h.FnGetRealNumberOfPages = fnGetRealNumberOfPages;
    h.FnDrawIcons = fnDrawIcons;
    h.FnRedessineTout = fnRedessineTout;
    h.FnTransFenetre = fnTransFenetre;
    h.FnCreerFenetre = fnCreerFenetre;
    h.FnSetDestination = fnSetDestination;
});

} // namespace
