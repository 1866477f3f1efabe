/* The mouse tools of the graph windows: what a press in a sheet does with
 * the palette's current object type. The class of that type picks the tool;
 * the node, box and port tools live here, the others in their own files. */
#include "editor/shell/tools.h"
#include "editor/shell/cl_interne.h"

#include "editor/model/aligne.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/hierarchie.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/interactif.h"
#include "editor/protocol/resultats.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"

#include <mac/Appearance.h>
#include <mac/Events.h>
#include <mac/Menus.h>

namespace {

EtatOutils g_etat;

/* The classes of object types, as the tools read them. */
enum : UInt32 {
    kClasseNoeud = 1,
    kClasseArc = 2,
    kClasseSelecteur = 3,
    kClasseTexte = 5,
    kClassePI = 6,
    kClasseBoite = 7,
    kClassePort = 8,
};

constexpr UInt16 kImportanceSyntaxe = 2;
constexpr UInt16 kMasqueBoite = 2;

/* Moves one coordinate so that coordinate + centre falls on the step. */
SInt16 cale(SInt16 position, SInt16 centre, SInt16 pas)
{
    if (pas <= 0)
        pas = 1;
    const SInt32 c = SInt32(position) + centre;
    return SInt16(position + (c / pas) * pas - c);
}

/* Node, box and port tool: a new object of the current type centred on the
 * click, snapped to the grid. */
Objet creer_noeud()
{
    EtatOutils &e = g_etat;
    Feuille *feuille = FnGetFeuille(e.vue);
    if (!feuille || !e.type)
        return nullptr;
    /* A window wider or taller than its sheet shows room beyond the
     * sheet's edge: nothing is made there. */
    Point surFeuille = e.clic;
    FnMapPointLogi(&surFeuille, e.vue);
    Point etendue;
    FnGetTailleFeuille(&etendue, e.vue);
    if (surFeuille.v < 0 || surFeuille.h < 0 || surFeuille.v >= etendue.v || surFeuille.h >= etendue.h) {
        SqSysBeep(2);
        return nullptr;
    }
    Objet objet = NoCreerObjet(e.type, ObGetNextIdent(feuille, e.type), e.clic);
    if (!objet)
        return nullptr;
    FnCentrageObjet(e.vue, objet);
    UInt8 cale_grille = 1;
    if (CfGetClasse(e.type) == kClassePort) {
        Objet boite = FnGetObjectUnder(e.vue, &e.clic, kMasqueBoite, nullptr);
        /* The model places the port against the box's rectangle, in sheet
         * units: the click is given in those too. */
        Point ou = surFeuille;
        if (!HiCreationPort(e.vue, objet, boite, &ou, &cale_grille)) {
            ObDetruireObjet(objet);
            return nullptr;
        }
    }
    if (cale_grille) {
        SInt16 pasV = 1, pasH = 1;
        if (FeGetGrid(feuille))
            FeGetGridValues(&pasV, &pasH, feuille);
        Point pos, centre;
        NoGetPos(&pos, objet);
        ObGetCentre(&centre, objet);
        pos.h = cale(pos.h, centre.h, pasH);
        pos.v = cale(pos.v, centre.v, pasV);
        NoSetPos(objet, pos);
    }
    if ((CfGetImportance(e.type) & kImportanceSyntaxe) && ClRefuseEcriture(e.vue)) {
        ObDetruireObjet(objet);
        return nullptr;
    }
    if (!e.majuscule) {
        FnViderSelection(e.vue);
        Str255 nom;
        ObGetNomExterneType(nom, objet);
        FnPutMessage(e.vue, nom);
    }
    FnPasseObjet(e.vue, objet, 1);
    ClSon();
    ClSuiteImportance(objet);
    return objet;
}

} // namespace

EtatOutils &ClEtat()
{
    return g_etat;
}

Boolean ClRefuseEcriture(Fenetre *vue)
{
    FiWriteDisableProc refus = FnGetWriteDisable(vue);
    if (!refus)
        return false;
    refus(1);
    return true;
}

void ClSon()
{
    /* 'dnew': what the theme sounds when something new appears. */
    if (SqEnvAppearanceVersion() > 0x10F)
        (void)PlayThemeSound(0x646E6577);
}

void ClSuiteImportance(Objet objet)
{
    EtatOutils &e = g_etat;
    const UInt16 importance = CfGetImportance(ObGetTypeObjet(objet));
    if (!importance)
        return;
    DrResetPos();
    if (importance & kImportanceSyntaxe)
        FnModifSyntax(e.vue);
    FnModifEsthe(e.vue);
    ItCreate(objet);
}

void ClInit()
{
    EtatOutils &e = g_etat;
    for (RgnHandle &r : e.regions)
        r = NewRgn();
    for (Liste *&l : e.listes)
        l = CreerListe();
    SuInit();
    TtInit();
    ObInit();
    Rt1Init();
    AlInit();
    static const unsigned char vide[] = {0};
    e.popup = NewMenu(kClMenuLabels, vide);
}

void ClTerminate()
{
    EtatOutils &e = g_etat;
    for (RgnHandle &r : e.regions) {
        if (r)
            DisposeRgn(r);
        r = nullptr;
    }
    for (Liste *&l : e.listes) {
        if (l)
            DetruireListe(l);
        l = nullptr;
    }
}

void ClMouseDown(Fenetre *vue, Point point, Boolean commande, Boolean option, Boolean majuscule,
                 Boolean verrouillage, SInt16 clics)
{
    EtatOutils &e = g_etat;
    e.ticks = TickCount();
    e.vue = vue;
    /* A whole model unit at the view's scale. */
    FnMapPointLogi(&point, vue);
    FnMapPointReel(vue, &point);
    e.clic = point;
    e.commande = commande;
    e.option = option;
    e.majuscule = majuscule;
    e.verrouillage = verrouillage;
    e.doubleClic = clics > 1;
    Feuille *feuille = FnGetFeuille(vue);
    e.type = feuille ? MFGetTypeCourant(FeGetFormalism(feuille)) : nullptr;
    const UInt32 classe = e.type ? CfGetClasse(e.type) : 0;
    if (TtEditionEnCours() && classe != kClasseTexte)
        ClDesactivText(vue);
    switch (classe) {
    case kClasseNoeud:
    case kClasseBoite:
    case kClassePort:
        creer_noeud();
        break;
    case kClasseArc:
        ClCreerArc();
        break;
    case kClasseSelecteur:
        ClSelection();
        break;
    case kClasseTexte:
        if (ClCreerText())
            DrResetPos();
        break;
    case kClassePI:
        if (ClCreerPI()) {
            DrResetPos();
            FnModifEsthe(vue);
        }
        break;
    default:
        TxPutErrorMessage("ClMouseDown:classe inconnue");
        break;
    }
}
