#include "tests/model/neighbour_spy.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hooks.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"
#include "tests/common/hook_spy.h"

namespace lorvo_test {

NeighbourSpy &neighbours()
{
    static NeighbourSpy spy;
    return spy;
}

std::vector<std::string> take_neighbour_calls()
{
    std::vector<std::string> r;
    r.swap(neighbours().calls);
    return r;
}

namespace {

std::string name_of(Objet objet)
{
    auto it = neighbours().names.find(objet);
    if (it != neighbours().names.end())
        return it->second;
    return std::to_string(ObGetIdent(objet));
}

void note(const std::string &call)
{
    if (!neighbours().listening)
        return;
    neighbours().calls.push_back(call);
    if (neighbours().hook)
        neighbours().hook(call);
}

std::string text_of(ConstStr255Param texte)
{
    return texte ? std::string(reinterpret_cast<const char *>(texte) + 1, texte[0]) : std::string();
}

void note_sheet(const std::string &call)
{
    if (neighbours().sheet_calls)
        note(call);
}

} // namespace
} // namespace lorvo_test

using lorvo_test::name_of;
using lorvo_test::note;
using lorvo_test::note_sheet;
using lorvo_test::text_of;

/* The neighbours reached through the model's hooks. */
namespace {

ModelHooks g_passed_on{};

void spy_Rt1Routage(Objet arc)
{
    note("Rt1Routage " + name_of(arc));
    lorvo_test::pass_on(g_passed_on.Rt1Routage, arc);
}

void spy_Rt2Routage(Objet objet)
{
    note("Rt2Routage " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.Rt2Routage, objet);
}

void spy_RtEnleveRoutage(Objet objet)
{
    note("RtEnleveRoutage " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.RtEnleveRoutage, objet);
}

void spy_CuWait(SInt16 raison)
{
    note_sheet("CuWait " + std::to_string(raison));
    lorvo_test::pass_on(g_passed_on.CuWait, raison);
}

void spy_CuEndWait(SInt16 raison)
{
    note_sheet("CuEndWait " + std::to_string(raison));
    lorvo_test::pass_on(g_passed_on.CuEndWait, raison);
}

void spy_ItDelete(Objet objet)
{
    note_sheet("ItDelete " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.ItDelete, objet);
}

void spy_IfDeleteObject(Objet objet)
{
    note_sheet("IfDeleteObject " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.IfDeleteObject, objet);
}

void spy_CsDeleteObject(Objet objet)
{
    note_sheet("CsDeleteObject " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.CsDeleteObject, objet);
}

void spy_DiEnleveEquilibre(Objet objet)
{
    note_sheet("DiEnleveEquilibre " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.DiEnleveEquilibre, objet);
}

void spy_VuEnleveVue(Liste *vues, Objet objet)
{
    note_sheet("VuEnleveVue " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.VuEnleveVue, vues, objet);
}

void spy_ReEnleveResultat(Fichier *fichier, Objet objet)
{
    note_sheet("ReEnleveResultat " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.ReEnleveResultat, fichier, objet);
}

SInt16 spy_SqEnvAppearanceVersion()
{
    note_sheet("SqEnvAppearanceVersion");
    return lorvo_test::pass_on(g_passed_on.SqEnvAppearanceVersion);
}

void spy_VuActive(Liste *vues)
{
    note_sheet("VuActive");
    lorvo_test::pass_on(g_passed_on.VuActive, vues);
}

void spy_VuDesactive(Liste *vues)
{
    note_sheet("VuDesactive");
    lorvo_test::pass_on(g_passed_on.VuDesactive, vues);
}

SInt16 spy_PIDialogueArrondi(SInt16 valeur)
{
    note_sheet("PIDialogueArrondi " + std::to_string(valeur));
    return lorvo_test::pass_on(g_passed_on.PIDialogueArrondi, valeur);
}

void spy_VuCreate(Liste *vues)
{
    note_sheet((lorvo_test::neighbours().views = vues, std::string("VuCreate")));
    lorvo_test::pass_on(g_passed_on.VuCreate, vues);
}

void spy_VuItem(Liste *vues, ConstStr255Param nom)
{
    note_sheet((lorvo_test::neighbours().views = vues, "VuItem " + text_of(nom)));
    lorvo_test::pass_on(g_passed_on.VuItem, vues, nom);
}

SInt16 spy_VuIsEnable(Liste *vues, ConstStr255Param nom)
{
    note_sheet((lorvo_test::neighbours().views = vues, "VuIsEnable " + text_of(nom)));
    return lorvo_test::pass_on(g_passed_on.VuIsEnable, vues, nom);
}

SInt16 spy_VuIsModified(Liste *vues, ConstStr255Param nom)
{
    note_sheet((lorvo_test::neighbours().views = vues, "VuIsModified " + text_of(nom)));
    return lorvo_test::pass_on(g_passed_on.VuIsModified, vues, nom);
}

void spy_DiPasse(MContext *contexte, Objet objet, SInt16 mode)
{
    note("DiPasse " + name_of(objet) + " " + std::to_string(mode));
    lorvo_test::pass_on(g_passed_on.DiPasse, contexte, objet, mode);
}

Handle spy_TtCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                        const char *texte)
{
    note("TtCreateText " + std::string(texte ? texte : ""));
    return lorvo_test::pass_on(g_passed_on.TtCreateText, vue, proprietaire, position, type, attribut,
                               texte);
}

void install_spies()
{
    lorvo_test::spy_on(gModelHooks.Rt1Routage, spy_Rt1Routage, g_passed_on.Rt1Routage);
    lorvo_test::spy_on(gModelHooks.Rt2Routage, spy_Rt2Routage, g_passed_on.Rt2Routage);
    lorvo_test::spy_on(gModelHooks.RtEnleveRoutage, spy_RtEnleveRoutage, g_passed_on.RtEnleveRoutage);
    lorvo_test::spy_on(gModelHooks.CuWait, spy_CuWait, g_passed_on.CuWait);
    lorvo_test::spy_on(gModelHooks.CuEndWait, spy_CuEndWait, g_passed_on.CuEndWait);
    lorvo_test::spy_on(gModelHooks.ItDelete, spy_ItDelete, g_passed_on.ItDelete);
    lorvo_test::spy_on(gModelHooks.IfDeleteObject, spy_IfDeleteObject, g_passed_on.IfDeleteObject);
    lorvo_test::spy_on(gModelHooks.CsDeleteObject, spy_CsDeleteObject, g_passed_on.CsDeleteObject);
    lorvo_test::spy_on(gModelHooks.DiEnleveEquilibre, spy_DiEnleveEquilibre, g_passed_on.DiEnleveEquilibre);
    lorvo_test::spy_on(gModelHooks.VuEnleveVue, spy_VuEnleveVue, g_passed_on.VuEnleveVue);
    lorvo_test::spy_on(gModelHooks.ReEnleveResultat, spy_ReEnleveResultat, g_passed_on.ReEnleveResultat);
    lorvo_test::spy_on(gModelHooks.SqEnvAppearanceVersion, spy_SqEnvAppearanceVersion,
                       g_passed_on.SqEnvAppearanceVersion);
    lorvo_test::spy_on(gModelHooks.VuActive, spy_VuActive, g_passed_on.VuActive);
    lorvo_test::spy_on(gModelHooks.VuDesactive, spy_VuDesactive, g_passed_on.VuDesactive);
    lorvo_test::spy_on(gModelHooks.PIDialogueArrondi, spy_PIDialogueArrondi, g_passed_on.PIDialogueArrondi);
    lorvo_test::spy_on(gModelHooks.VuCreate, spy_VuCreate, g_passed_on.VuCreate);
    lorvo_test::spy_on(gModelHooks.VuItem, spy_VuItem, g_passed_on.VuItem);
    lorvo_test::spy_on(gModelHooks.VuIsEnable, spy_VuIsEnable, g_passed_on.VuIsEnable);
    lorvo_test::spy_on(gModelHooks.VuIsModified, spy_VuIsModified, g_passed_on.VuIsModified);
    lorvo_test::spy_on(gModelHooks.DiPasse, spy_DiPasse, g_passed_on.DiPasse);
    lorvo_test::spy_on(gModelHooks.TtCreateText, spy_TtCreateText, g_passed_on.TtCreateText);
}

[[maybe_unused]] const bool g_spies_installed = lorvo_test::install_when_tests_start(install_spies);

} // namespace

extern "C" {
void __real__Z5FnMAJP7FenetrePPcs(Fenetre *vue, Objet objet, SInt16 mode);
void __real__Z14FnObInverseSelP7FenetrePPc(Fenetre *vue, Objet objet);

void __wrap__Z5FnMAJP7FenetrePPcs(Fenetre *vue, Objet objet, SInt16 mode)
{
    note("FnMAJ " + name_of(objet) + " " + std::to_string(mode));
    __real__Z5FnMAJP7FenetrePPcs(vue, objet, mode);
}

void __wrap__Z14FnObInverseSelP7FenetrePPc(Fenetre *vue, Objet objet)
{
    note("FnObInverseSel " + name_of(objet));
    __real__Z14FnObInverseSelP7FenetrePPc(vue, objet);
}

void __real__Z16FnViderSelectionP7Fenetre(Fenetre *vue);
void __real__Z12FnModifEstheP7Fenetre(Fenetre *vue);
void __real__Z13FnModifSyntaxP7Fenetre(Fenetre *vue);
void __real__Z15DuDupliqueObjetPPcP8MContextP7FenetreP7FeuilleP5PointS8_(Objet objet, MContext *contexte,
                                                                        Fenetre *vue, Feuille *feuille,
                                                                        Point *decalage, Point *tolerances);

void __wrap__Z16FnViderSelectionP7Fenetre(Fenetre *vue)
{
    note("FnViderSelection");
    __real__Z16FnViderSelectionP7Fenetre(vue);
}

void __wrap__Z12FnModifEstheP7Fenetre(Fenetre *vue)
{
    note("FnModifEsthe");
    __real__Z12FnModifEstheP7Fenetre(vue);
}

void __wrap__Z13FnModifSyntaxP7Fenetre(Fenetre *vue)
{
    note("FnModifSyntax");
    __real__Z13FnModifSyntaxP7Fenetre(vue);
}

void __wrap__Z15DuDupliqueObjetPPcP8MContextP7FenetreP7FeuilleP5PointS8_(Objet objet, MContext *contexte,
                                                                        Fenetre *vue, Feuille *feuille,
                                                                        Point *decalage, Point *tolerances)
{
    note("DuDupliqueObjet " + name_of(objet) + " " + std::to_string(decalage->v) + "," +
         std::to_string(decalage->h) + " " + std::to_string(tolerances->v) + "," + std::to_string(tolerances->h));
    __real__Z15DuDupliqueObjetPPcP8MContextP7FenetreP7FeuilleP5PointS8_(objet, contexte, vue, feuille, decalage,
                                                                        tolerances);
}


}

extern "C" {
void __real__Z12FnPutMessageP7FenetrePKh(Fenetre *vue, ConstStr255Param texte);








void __wrap__Z12FnPutMessageP7FenetrePKh(Fenetre *vue, ConstStr255Param texte)
{
    note_sheet("FnPutMessage " + text_of(texte));
    __real__Z12FnPutMessageP7FenetrePKh(vue, texte);
}
}

/* The sheets' other neighbours, heard only while sheet_calls is set. */
extern "C" {
void __real__Z26FnDrawObjectsInLogicalRectP7FenetrePK4Rect(Fenetre *vue, const Rect *rect);
void __real__Z20FnDrawVisibleObjectsP7Fenetre(Fenetre *vue);
void __real__Z8FiActiveP7Fichier(Fichier *fichier);
void __real__Z6FiInitv();
void __real__Z7FnCloseP7Fenetre(Fenetre *vue);
SInt16 __real__Z22FnGetRealNumberOfPagesP7FenetrePK4Rect(Fenetre *vue, const Rect *rect);
void __real__Z11FnDrawIconsP7Fenetre(Fenetre *vue);
void __real__Z15FnRedessineToutP7Fenetre(Fenetre *vue);

void __wrap__Z26FnDrawObjectsInLogicalRectP7FenetrePK4Rect(Fenetre *vue, const Rect *rect)
{
    note_sheet("FnDrawObjectsInLogicalRect");
    __real__Z26FnDrawObjectsInLogicalRectP7FenetrePK4Rect(vue, rect);
}

void __wrap__Z20FnDrawVisibleObjectsP7Fenetre(Fenetre *vue)
{
    note_sheet("FnDrawVisibleObjects " + std::to_string(FnGetNoFenetre(vue)));
    __real__Z20FnDrawVisibleObjectsP7Fenetre(vue);
}



void __wrap__Z8FiActiveP7Fichier(Fichier *fichier)
{
    note_sheet("FiActive");
    __real__Z8FiActiveP7Fichier(fichier);
}

void __wrap__Z6FiInitv()
{
    note_sheet("FiInit");
    __real__Z6FiInitv();
}

void __wrap__Z7FnCloseP7Fenetre(Fenetre *vue)
{
    note_sheet("FnClose");
    __real__Z7FnCloseP7Fenetre(vue);
}


SInt16 __wrap__Z22FnGetRealNumberOfPagesP7FenetrePK4Rect(Fenetre *vue, const Rect *rect)
{
    note_sheet("FnGetRealNumberOfPages " + std::to_string(rect->top) + " " + std::to_string(rect->left) + " " + std::to_string(rect->bottom) + " " + std::to_string(rect->right));
    return __real__Z22FnGetRealNumberOfPagesP7FenetrePK4Rect(vue, rect);
}





void __wrap__Z11FnDrawIconsP7Fenetre(Fenetre *vue)
{
    note_sheet("FnDrawIcons");
    __real__Z11FnDrawIconsP7Fenetre(vue);
}

void __wrap__Z15FnRedessineToutP7Fenetre(Fenetre *vue)
{
    note_sheet("FnRedessineTout");
    __real__Z15FnRedessineToutP7Fenetre(vue);
}
}

extern "C" {
void __real__Z14FnTransFenetreP8MContextPFvS0_PKciEP7Fenetre(MContext *contexte, McWriterProc ecrivain,
                                                            Fenetre *vue);

void __wrap__Z14FnTransFenetreP8MContextPFvS0_PKciEP7Fenetre(MContext *contexte, McWriterProc ecrivain,
                                                            Fenetre *vue)
{
    if (lorvo_test::neighbours().sheet_calls && lorvo_test::neighbours().listening) {
        lorvo_test::neighbours().view = vue;
        lorvo_test::neighbours().context = *contexte;
    }
    note_sheet("FnTransFenetre");
    __real__Z14FnTransFenetreP8MContextPFvS0_PKciEP7Fenetre(contexte, ecrivain, vue);
}
}

extern "C" {
Fenetre *__real__Z14FnCreerFenetreP7FeuillePhshsPK4RectP5PointS4_(Feuille *feuille, StringPtr titre, SInt16 numero,
                                                                 UInt8 drapeau, SInt16 echelle, const Rect *rect,
                                                                 Point *position, const Rect *zoom);
SInt16 __real__Z17FiGetTaillePapierP5PointP7Fichier(Point *taille, Fichier *fichier);
void __real__Z18FiGetTailleFeuilleP5PointP7Fichier(Point *taille, Fichier *fichier);

Fenetre *__wrap__Z14FnCreerFenetreP7FeuillePhshsPK4RectP5PointS4_(Feuille *feuille, StringPtr titre, SInt16 numero,
                                                                 UInt8 drapeau, SInt16 echelle, const Rect *rect,
                                                                 Point *position, const Rect *zoom)
{
    note_sheet("FnCreerFenetre " + std::to_string(numero) + " " + std::to_string(drapeau) + " " +
               std::to_string(echelle));
    return __real__Z14FnCreerFenetreP7FeuillePhshsPK4RectP5PointS4_(feuille, titre, numero, drapeau, echelle, rect,
                                                                    position, zoom);
}

SInt16 __wrap__Z17FiGetTaillePapierP5PointP7Fichier(Point *taille, Fichier *fichier)
{
    lorvo_test::neighbours().document = fichier;
    return __real__Z17FiGetTaillePapierP5PointP7Fichier(taille, fichier);
}

void __wrap__Z18FiGetTailleFeuilleP5PointP7Fichier(Point *taille, Fichier *fichier)
{
    lorvo_test::neighbours().document = fichier;
    __real__Z18FiGetTailleFeuilleP5PointP7Fichier(taille, fichier);
}
}

/* The box opener's neighbours: the documents' side of a page and the next
 * window's geometry. */
namespace {
std::string rect_or_null(const Rect *r)
{
    if (!r)
        return "null";
    return std::to_string(r->top) + "," + std::to_string(r->left) + "," + std::to_string(r->bottom) + "," +
           std::to_string(r->right);
}
} // namespace

extern "C" {
Feuille *__real__Z13FiCreerRacineP8MContextPPctPK4RectP5PointPsS8_P9Formalism(MContext *contexte, Handle pere,
                                                                              UInt16 echelle, const Rect *interface,
                                                                              Point *position, SInt16 *pas1,
                                                                              SInt16 *pas2, Formalism *formalism);
void __real__Z20FiAddHierachicalPageP7FichierP7Feuille(Fichier *fichier, Feuille *feuille);
void __real__Z11WiSetNextWIsPK4RectP5PointS3_(SInt16 echelle, const Rect *rect, Point *position, Point *pas);
void __real__Z13WiResetNextWIv();
SInt16 __real__Z18FiOpenNewFormalismP8MContextPPcPKh(MContext *contexte, Handle pere, ConstStr255Param nom);
Boolean __real__Z13FiLectureWiWiP8MContextPFsS0_PKciEs(MContext *contexte, FlLigneProc ligne, SInt16 page);
Boolean __real__Z13FiLecturePageP8MContextPFsS0_PKciEs(MContext *contexte, FlLigneProc ligne, SInt16 page);

Feuille *__wrap__Z13FiCreerRacineP8MContextPPctPK4RectP5PointPsS8_P9Formalism(MContext *contexte, Handle pere,
                                                                              UInt16 echelle, const Rect *interface,
                                                                              Point *position, SInt16 *pas1,
                                                                              SInt16 *pas2, Formalism *formalism)
{
    note_sheet("FiCreerRacine " + std::to_string(echelle) + " " + rect_or_null(interface) + " " +
               std::to_string(position ? position->v : -1) + "," + std::to_string(position ? position->h : -1) +
               " " + std::to_string(pas1 ? *pas1 : -1) + "," + std::to_string(pas2 ? *pas2 : -1));
    return __real__Z13FiCreerRacineP8MContextPPctPK4RectP5PointPsS8_P9Formalism(contexte, pere, echelle, interface,
                                                                                position, pas1, pas2, formalism);
}

void __wrap__Z20FiAddHierachicalPageP7FichierP7Feuille(Fichier *fichier, Feuille *feuille)
{
    note_sheet("FiAddHierachicalPage " + std::to_string(feuille ? feuille->type : -1));
    __real__Z20FiAddHierachicalPageP7FichierP7Feuille(fichier, feuille);
}

void __wrap__Z11WiSetNextWIsPK4RectP5PointS3_(SInt16 echelle, const Rect *rect, Point *position, Point *pas)
{
    note_sheet("WiSetNextWI " + std::to_string(echelle) + " " + rect_or_null(rect) + " " +
               std::to_string(position->v) + "," + std::to_string(position->h) + " " + std::to_string(pas->v) + "," +
               std::to_string(pas->h));
    __real__Z11WiSetNextWIsPK4RectP5PointS3_(echelle, rect, position, pas);
}

void __wrap__Z13WiResetNextWIv()
{
    note_sheet("WiResetNextWI");
    __real__Z13WiResetNextWIv();
}

SInt16 __wrap__Z18FiOpenNewFormalismP8MContextPPcPKh(MContext *contexte, Handle pere, ConstStr255Param nom)
{
    note_sheet("FiOpenNewFormalism " + text_of(nom));
    return __real__Z18FiOpenNewFormalismP8MContextPPcPKh(contexte, pere, nom);
}

Boolean __wrap__Z13FiLectureWiWiP8MContextPFsS0_PKciEs(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    note_sheet("FiLectureWiWi " + std::to_string(page));
    return __real__Z13FiLectureWiWiP8MContextPFsS0_PKciEs(contexte, ligne, page);
}

Boolean __wrap__Z13FiLecturePageP8MContextPFsS0_PKciEs(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    note_sheet("FiLecturePage " + std::to_string(page));
    return __real__Z13FiLecturePageP8MContextPFsS0_PKciEs(contexte, ligne, page);
}
}

extern "C" {
void __real__Z16FnSetDestinationP7Fenetre(Fenetre *vue);

void __wrap__Z16FnSetDestinationP7Fenetre(Fenetre *vue)
{
    lorvo_test::neighbours().destination = vue;
    __real__Z16FnSetDestinationP7Fenetre(vue);
}
}
