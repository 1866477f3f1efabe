/* The neighbours of the graph objects, arcs and sheets, linked in place of
 * the pending stops. */
#include "tests/model/fake_objets.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"
#include "editor/shell/cursor.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "tests/model/formalism_test_support.h"

#include <gtest/gtest.h>

namespace lorvo_test {

// The neighbours' answers and the log of their calls live in this record, so a test sets fields,
// runs the model code and compares appels in order. Most fakes only log; a few also change the
// model, such as the text measure and the selection flip, because later code reads the result.
// Calls about an object pass through appel, which names it and runs the test's hook.
ObjetsFakes g_objets;
// Kept outside g_objets, so assigning a fresh ObjetsFakes does not empty it; a test that reads it
// clears it itself.
std::vector<std::pair<Point, Point>> g_bouts;

// An object listed in noms is found by its address alone; any other has its identifier read, so it
// must still be valid.
std::string nom_de(Objet objet)
{
    auto it = g_objets.noms.find(objet);
    if (it != g_objets.noms.end())
        return it->second;
    return std::to_string(ObGetIdent(objet));
}

namespace {

void appel(const std::string &nom, Objet objet)
{
    // The name is turned into text now, so the entry stays readable after the object is gone.
    g_objets.appels.push_back(nom + " " + nom_de(objet));
    if (g_objets.crochet)
        g_objets.crochet(g_objets.appels.back());
}

void bout(const char *nom, Point *segment, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    // Both ends are copied, so later changes to the segment do not alter the record. The hook is
    // not run for these.
    g_bouts.push_back({segment[0], segment[1]});
    g_objets.appels.push_back(std::string(nom) + " " + std::to_string(aLaFin) + " " + std::to_string(longueur) +
                              " " + std::to_string(largeur) + " " + std::to_string(retrait));
}

/* Views are addresses here: the fakes never look inside. */
long long g_vues[64];

} // namespace

void bout1(TypeObjet *, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    bout("Bout1", segment, aLaFin, longueur, largeur, retrait);
}

void bout2(TypeObjet *, Point *segment, Objet, UInt8 aLaFin, SInt16 longueur, SInt16 largeur, SInt16 retrait)
{
    bout("Bout2", segment, aLaFin, longueur, largeur, retrait);
}

} // namespace lorvo_test

using lorvo_test::appel;
using lorvo_test::g_objets;

SInt16 SqIsEmergencyMemory()
{
    return g_objets.urgence;
}

void TtCalculAndSetTailleText(Handle label)
{
    g_objets.mesures++;
    // Stores a fixed size in the label, by default 14 high and 40 wide, so layouts built on it do
    // not depend on fonts.
    ObTESetTaille(label, g_objets.tailleTexte);
}

void TtDessine(Handle, const Rect *, UInt8 selection, SInt16 action, Fenetre *)
{
    g_objets.appels.push_back("TtDessine " + std::to_string(selection) + " " + std::to_string(action));
}

UInt8 g_OffScreenAvailable = 0;

SInt16 WiInPrinting()
{
    return g_objets.impression;
}

MiseValeur *DrGetMiseEnValeur()
{
    return g_objets.miseDrag;
}

void DrInit()
{
}

void DrDessineSegments(Objet, SInt16 mode, Fenetre *)
{
    g_objets.appels.push_back("DrDessineSegments " + std::to_string(mode));
}

void FnSetPort(Fenetre *)
{
    g_objets.appels.push_back("FnSetPort");
}

MiseValeur *FnGetMiseValeur(Fenetre *)
{
    return g_objets.miseVue;
}

SInt16 FnGetPixelSize(Fenetre *)
{
    return g_objets.profondeur;
}

void FnMapPointReel(Fenetre *, Point *point)
{
    // Shifts the point in place: with an offset of v 10, h 20, the point 5,5 becomes 15,25.
    point->v = static_cast<SInt16>(point->v + g_objets.decalageVue.v);
    point->h = static_cast<SInt16>(point->h + g_objets.decalageVue.h);
}

SInt16 FnGetEchelle(Fenetre *)
{
    g_objets.appels.push_back("FnGetEchelle");
    return g_objets.echelle;
}

Fenetre *FnCreerFenetre(Feuille *feuille, StringPtr, SInt16 numero, UInt8 drapeau, SInt16 echelle, const Rect *, Point *,
                        const Rect *)
{
    // Logged before creerVue is looked at, so a refused creation is visible as well.
    g_objets.appels.push_back("FnCreerFenetre " + std::to_string(numero) + " " + std::to_string(drapeau) + " " +
                              std::to_string(echelle));
    if (!g_objets.creerVue)
        return nullptr;
    /* A view starts with its sheet, as the real record does. */
    long long *vue = &lorvo_test::g_vues[g_objets.vuesCreees++ % 64];
    *reinterpret_cast<Feuille **>(vue) = feuille;
    // The 64 slots are used in a ring: the 65th view gets the address of the first and replaces
    // its sheet. FnClose gives no slot back, so a test can tell at most 64 views apart.
    return reinterpret_cast<Fenetre *>(vue);
}

void FnClose(Fenetre *)
{
    g_objets.appels.push_back("FnClose");
}

void FnMAJ(Fenetre *, Objet objet, SInt16 mode)
{
    // Tested before the name is built, so a muted run pays for neither the lookup nor the strings.
    if (g_objets.muet)
        return;
    g_objets.appels.push_back("FnMAJ " + lorvo_test::nom_de(objet) + " " + std::to_string(mode));
}

void FnObInverseSel(Fenetre *, Objet objet)
{
    // Logged first, so the hook still sees the old selection; the flag is then really flipped,
    // since model code reads it back through ObGetSel.
    appel("FnObInverseSel", objet);
    ObSetSel(objet, ObGetSel(objet) ? 0 : 1);
}

void FnPutMessage(Fenetre *, ConstStr255Param texte)
{
    g_objets.appels.push_back("FnPutMessage " + lorvo_test::from_pstr(texte));
}

SInt16 FnFront(Fenetre *)
{
    return 0;
}

SInt16 FnGetVisible(Fenetre *)
{
    return 0;
}

void FnDrawObjectsInLogicalRect(Fenetre *, const Rect *)
{
    g_objets.appels.push_back("FnDrawObjectsInLogicalRect");
}

SInt16 FiGetLock(Fichier *)
{
    return g_objets.verrou;
}

void Rt1Routage(Objet arc)
{
    // Nothing is routed: the arc keeps the points it had.
    appel("Rt1Routage", arc);
}

void Rt2Routage(Objet objet)
{
    appel("Rt2Routage", objet);
}

void RtEnleveRoutage(Objet objet)
{
    // This and the other removal calls need an object that can still be read, unless noms lists
    // it. The hook runs at each one, which lets a test look at the model halfway through a
    // deletion.
    appel("RtEnleveRoutage", objet);
}

void DiEnleveEquilibre(Objet objet)
{
    appel("DiEnleveEquilibre", objet);
}

void VuEnleveVue(Liste *, Objet objet)
{
    appel("VuEnleveVue", objet);
}
void VuDisposeVues(Liste *) {}

void ReEnleveResultat(Fichier *, Objet objet)
{
    appel("ReEnleveResultat", objet);
}

/* Weak: a suite that links the real emission gets the real one. */
__attribute__((weak)) void ItDelete(Objet objet)
{
    appel("ItDelete", objet);
}

void IfDeleteObject(Objet objet)
{
    appel("IfDeleteObject", objet);
}

void CsDeleteObject(Objet objet)
{
    appel("CsDeleteObject", objet);
}

/* The sheet a test names, else the one a fake view starts with. */
Feuille *FnGetFeuille(Fenetre *vue)
{
    // Overrides the sheet of every view, even a null one.
    if (g_objets.feuilleVue)
        return g_objets.feuilleVue;
    // Reads the sheet pointer that FnCreerFenetre put at the start of the slot, so a view made by
    // a test must begin with one too.
    return vue ? *reinterpret_cast<Feuille **>(vue) : nullptr;
}

FiWriteDisableProc FnGetWriteDisable(Fenetre *)
{
    return g_objets.refus;
}

void FnModifEsthe(Fenetre *)
{
    g_objets.appels.push_back("FnModifEsthe");
}

void FnModifSyntax(Fenetre *)
{
    g_objets.appels.push_back("FnModifSyntax");
}

void TtPositionneTextInside(Handle objet)
{
    appel("TtPositionneTextInside", objet);
}

SInt16 ReSessionInteractive()
{
    return g_objets.interactif;
}

void FnSelectWindow(Fenetre *)
{
    g_objets.appels.push_back("FnSelectWindow");
}

void FnDrawVisibleObjects(Fenetre *)
{
    g_objets.appels.push_back("FnDrawVisibleObjects");
}

SInt16 FnGetRealNumberOfPages(Fenetre *, const Rect *rect)
{
    // The rectangle is logged as top, left, bottom, right and must not be null; the page count
    // does not depend on it.
    g_objets.appels.push_back("FnGetRealNumberOfPages " + std::to_string(rect->top) + " " +
                              std::to_string(rect->left) + " " + std::to_string(rect->bottom) + " " +
                              std::to_string(rect->right));
    return 2;
}

void FiGetNom(StringPtr nom, Fichier *)
{
    StrPCCpy(nom, "Doc");
}

Boolean FiEnCreation()
{
    return g_objets.enCreation;
}

void FiActive(Fichier *)
{
    g_objets.appels.push_back("FiActive");
}

void VuActive(Liste *)
{
    g_objets.appels.push_back("VuActive");
}

void VuDesactive(Liste *)
{
    g_objets.appels.push_back("VuDesactive");
}

void FnGetRectLogi(Rect *rect, Fenetre *)
{
    *rect = g_objets.rectLogi;
}

void FnGetRectReel(Rect *rect, Fenetre *)
{
    *rect = g_objets.rectReel;
}

SInt16 PIDialogueArrondi(SInt16 valeur)
{
    g_objets.appels.push_back("PIDialogueArrondi " + std::to_string(valeur));
    return g_objets.arrondiDialogue;
}

UInt16 FnGetNoFenetre(Fenetre *vue)
{
    // Uses find so that asking about an unlisted view adds no entry to numeros.
    auto it = g_objets.numeros.find(vue);
    return it != g_objets.numeros.end() ? it->second : 1;
}

void FnHide(Fenetre *)
{
    g_objets.appels.push_back("FnHide");
}

void FnRedessineTout(Fenetre *)
{
    g_objets.appels.push_back("FnRedessineTout");
}

void FnDrawIcons(Fenetre *)
{
    g_objets.appels.push_back("FnDrawIcons");
}

void FnChangeNom(Fenetre *, ConstStr255Param nom)
{
    g_objets.appels.push_back("FnChangeNom " + lorvo_test::from_pstr(nom));
}

SInt16 FnGetNLine(Fenetre *)
{
    return 3;
}

SInt16 FnGetLigneNb(StringPtr ligne, Fenetre *, SInt16 numero)
{
    if (numero > 3)
        return 0;
    StrPCCpy(ligne, ("line " + std::to_string(numero)).c_str());
    return 1;
}

Fichier *FiAskClose(Fichier *, Feuille *)
{
    g_objets.appels.push_back("FiAskClose");
    return nullptr;
}

SInt16 SqEnvAppearanceVersion()
{
    g_objets.appels.push_back("SqEnvAppearanceVersion");
    return 0x0110;
}

void CuWait(SInt16 raison)
{
    // There is no object to name here, so the entry and the hook are handled without appel.
    // Sharing the log shows which object calls fall between the wait and its end.
    g_objets.appels.push_back("CuWait " + std::to_string(raison));
    if (g_objets.crochet)
        g_objets.crochet(g_objets.appels.back());
}

void CuEndWait(SInt16 raison)
{
    g_objets.appels.push_back("CuEndWait " + std::to_string(raison));
    if (g_objets.crochet)
        g_objets.crochet(g_objets.appels.back());
}

void FiInit()
{
    g_objets.appels.push_back("FiInit");
}

SInt16 FiGetTaillePapier(Point *taille, Fichier *fichier)
{
    // Noted even when null, so a test can check which document was asked for.
    g_objets.fichierDemande = fichier;
    *taille = fichier ? g_objets.papier : Point{0, 0};
    // One nonzero dimension is enough: 0,600 answers 1. A null document, or the default papier,
    // answers 0.
    return taille->v != 0 || taille->h != 0 ? 1 : 0;
}

void FiGetTailleFeuille(Point *taille, Fichier *fichier)
{
    g_objets.fichierDemande = fichier;
    *taille = fichier ? g_objets.tailleFeuille : Point{0, 0};
}

std::uintptr_t FiGetWriteDisable(Fichier *fichier)
{
    g_objets.fichierDemande = fichier;
    return g_objets.refusFichier;
}

void FiSetWriteDisable(Fichier *fichier, std::uintptr_t valeur)
{
    g_objets.appels.push_back("FiSetWriteDisable");
    g_objets.fichierDemande = fichier;
    // FiGetWriteDisable reads this back; one value serves all documents, and only fichierDemande
    // tells which was meant.
    g_objets.refusFichier = valeur;
}

void VuCreate(Liste *vues)
{
    g_objets.vuesDemandees = vues;
    g_objets.appels.push_back("VuCreate");
}

void VuItem(Liste *vues, ConstStr255Param nom)
{
    g_objets.vuesDemandees = vues;
    g_objets.appels.push_back("VuItem " + lorvo_test::from_pstr(nom));
}

SInt16 VuIsEnable(Liste *vues, ConstStr255Param nom)
{
    g_objets.vuesDemandees = vues;
    g_objets.appels.push_back("VuIsEnable " + lorvo_test::from_pstr(nom));
    // The same answer for whatever name is asked; the name itself is found in the log.
    return g_objets.vueMontree;
}

SInt16 VuIsModified(Liste *vues, ConstStr255Param nom)
{
    g_objets.vuesDemandees = vues;
    g_objets.appels.push_back("VuIsModified " + lorvo_test::from_pstr(nom));
    return g_objets.vueModifiee;
}

void FnTransFenetre(MContext *contexte, McWriterProc ecrivain, Fenetre *vue)
{
    g_objets.appels.push_back("FnTransFenetre");
    g_objets.vueTransmise = vue;
    // Copied by value before the writer runs, so the test sees the context as it was on entry,
    // whatever the writer or caller changes later.
    g_objets.contexteTransmis = *contexte;
    const char ligne[] = "WI(1)";
    // Five is the length of the line without its terminating null.
    ecrivain(contexte, ligne, 5);
}
