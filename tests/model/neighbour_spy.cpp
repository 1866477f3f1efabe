/*
 * Stands between the model and the functions it calls through gModelHooks, so a test can see which
 * calls were made, in what order and with which arguments. At start install_spies puts a spy in
 * each slot it names and keeps the replaced function in g_passed_on. A call then reaches the spy,
 * which writes a note or saves a pointer, and goes on to the kept function with the same
 * arguments. Notes and saved pointers live in the single object behind neighbours(). A test sets
 * listening, and sheet_calls for the wider set, before the action it watches, then collects the
 * notes with take_neighbour_calls.
 */
#include "tests/model/neighbour_spy.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hooks.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"
#include "tests/common/hook_spy.h"

namespace lorvo_test {

// The state is a function-local static, built on the first call, so it is ready however early that
// call comes. It is one object for the whole process: flags, names, hook and saved pointers carry
// over from test to test until something sets them again.
NeighbourSpy &neighbours()
{
    static NeighbourSpy spy;
    return spy;
}

// Swapping with an empty vector hands over the notes and leaves the shared list empty in one step.
// Only the notes are cleared; listening, names and the saved pointers stay as they were.
std::vector<std::string> take_neighbour_calls()
{
    std::vector<std::string> r;
    r.swap(neighbours().calls);
    return r;
}

namespace {

// Looks up with find, so asking for an unnamed object adds no empty entry to the map. The fallback
// reads the object itself, which must therefore still exist: an unnamed object with identifier 42
// gives "42".
std::string name_of(Objet objet)
{
    auto it = neighbours().names.find(objet);
    if (it != neighbours().names.end())
        return it->second;
    return std::to_string(ObGetIdent(objet));
}

// The spies build their text before this function tests listening, so the arguments are read on
// each call, even when nothing is recorded.
void note(const std::string &call)
{
    if (!neighbours().listening)
        return;
    neighbours().calls.push_back(call);
    // The hook gets the caller's string and not the stored copy, so a hook that empties the notes
    // does not pull its own argument away.
    if (neighbours().hook)
        neighbours().hook(call);
}

// Reads a Pascal string: the first byte is the length and the characters follow, with no closing
// zero needed. The bytes 3, 'D', 'o', 'c' give "Doc". A null pointer gives the same empty text as
// a string of length 0.
std::string text_of(ConstStr255Param texte)
{
    return texte ? std::string(reinterpret_cast<const char *>(texte) + 1, texte[0]) : std::string();
}

// Needs sheet_calls here and listening inside note, so setting only one of them records nothing.
// Spies that call note directly depend on listening alone.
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

namespace {
// Writes the sides in the order top, left, bottom, right, so a rectangle from 0,0 to 100,200 gives
// "0,0,100,200". Null gets a word of its own, which keeps it apart from an empty rectangle,
// "0,0,0,0".
std::string rect_or_null(const Rect *r)
{
    if (!r)
        return "null";
    return std::to_string(r->top) + "," + std::to_string(r->left) + "," + std::to_string(r->bottom) + "," +
           std::to_string(r->right);
}
} // namespace

/* The neighbours reached through the model's hooks. */
namespace {

// The functions that stood in the hooks before the spies, one member for each slot taken over.
// install_spies has to fill it before a spy runs, because each spy finds its onward call here.
ModelHooks g_passed_on{};

// Notes first and passes on second, as the spies below do. If the kept function reaches another
// spied hook, that note lands after this one, so the list reads from the outer call to the inner.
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

// The name is taken before the kept function runs, since the object may no longer be readable
// afterwards. The other deletion spies below rely on the same order.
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

// Only the object goes into the note. The list is passed on but not saved in views, which is left
// to the named-view spies below.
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

// Notes the value given and not the one returned: a call with 7 reads "PIDialogueArrondi 7"
// whatever the kept function answers.
SInt16 spy_PIDialogueArrondi(SInt16 valeur)
{
    note_sheet("PIDialogueArrondi " + std::to_string(valeur));
    return lorvo_test::pass_on(g_passed_on.PIDialogueArrondi, valeur);
}

void spy_VuCreate(Liste *vues)
{
    // The comma operator saves the list first and then yields the text, so views is already up to
    // date when a hook sees the note. The saving does not depend on listening or sheet_calls; only
    // the note does. The three spies that follow work the same way.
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

// Goes through note, so it is recorded without sheet_calls. With an unnamed object 42 and mode 1
// the note is "DiPasse 42 1"; the context is not part of it.
void spy_DiPasse(MContext *contexte, Objet objet, SInt16 mode)
{
    note("DiPasse " + name_of(objet) + " " + std::to_string(mode));
    lorvo_test::pass_on(g_passed_on.DiPasse, contexte, objet, mode);
}

Handle spy_TtCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                        const char *texte)
{
    // The text here is a plain C string, not a Pascal one, so text_of does not apply. The test for
    // null is needed because a std::string cannot be built from a null pointer.
    note("TtCreateText " + std::string(texte ? texte : ""));
    return lorvo_test::pass_on(g_passed_on.TtCreateText, vue, proprietaire, position, type, attribut, texte);
}

void spy_FnMAJ(Fenetre *vue, Objet objet, SInt16 mode)
{
    note("FnMAJ " + name_of(objet) + " " + std::to_string(mode));
    lorvo_test::pass_on(g_passed_on.FnMAJ, vue, objet, mode);
}

void spy_FnObInverseSel(Fenetre *vue, Objet objet)
{
    note("FnObInverseSel " + name_of(objet));
    lorvo_test::pass_on(g_passed_on.FnObInverseSel, vue, objet);
}

void spy_FnViderSelection(Fenetre *vue)
{
    note("FnViderSelection");
    lorvo_test::pass_on(g_passed_on.FnViderSelection, vue);
}

void spy_FnModifEsthe(Fenetre *vue)
{
    note("FnModifEsthe");
    lorvo_test::pass_on(g_passed_on.FnModifEsthe, vue);
}

void spy_FnModifSyntax(Fenetre *vue)
{
    note("FnModifSyntax");
    lorvo_test::pass_on(g_passed_on.FnModifSyntax, vue);
}

void spy_DuDupliqueObjet(Objet objet, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage,
                         Point *tolerances)
{
    // Both points are read without a test for null, listening or not, so callers must supply them.
    // Reading them before the kept function runs records what was passed in. For object 42, a
    // shift of 10,20 and tolerances of 2,3 the note is "DuDupliqueObjet 42 10,20 2,3".
    note("DuDupliqueObjet " + name_of(objet) + " " + std::to_string(decalage->v) + "," +
         std::to_string(decalage->h) + " " + std::to_string(tolerances->v) + "," + std::to_string(tolerances->h));
    lorvo_test::pass_on(g_passed_on.DuDupliqueObjet, objet, contexte, vue, feuille, decalage, tolerances);
}

void spy_FnPutMessage(Fenetre *vue, ConstStr255Param texte)
{
    note_sheet("FnPutMessage " + text_of(texte));
    lorvo_test::pass_on(g_passed_on.FnPutMessage, vue, texte);
}

// The rectangle is left out of the note, so calls with different rectangles give the same text.
void spy_FnDrawObjectsInLogicalRect(Fenetre *vue, const Rect *rect)
{
    note_sheet("FnDrawObjectsInLogicalRect");
    lorvo_test::pass_on(g_passed_on.FnDrawObjectsInLogicalRect, vue, rect);
}

// The view's number tells apart the redraws of several views. It is asked of the view on each
// call, even with nothing listening.
void spy_FnDrawVisibleObjects(Fenetre *vue)
{
    note_sheet("FnDrawVisibleObjects " + std::to_string(FnGetNoFenetre(vue)));
    lorvo_test::pass_on(g_passed_on.FnDrawVisibleObjects, vue);
}

void spy_FiActive(Fichier *fichier)
{
    note_sheet("FiActive");
    lorvo_test::pass_on(g_passed_on.FiActive, fichier);
}

void spy_FiInit()
{
    note_sheet("FiInit");
    lorvo_test::pass_on(g_passed_on.FiInit);
}

void spy_FnClose(Fenetre *vue)
{
    note_sheet("FnClose");
    lorvo_test::pass_on(g_passed_on.FnClose, vue);
}

SInt16 spy_FnGetRealNumberOfPages(Fenetre *vue, const Rect *rect)
{
    // The sides are parted by spaces here, unlike the commas of rect_or_null, so expected texts
    // must follow that form. The rectangle must not be null, as it is read directly.
    note_sheet("FnGetRealNumberOfPages " + std::to_string(rect->top) + " " + std::to_string(rect->left) + " " + std::to_string(rect->bottom) + " " + std::to_string(rect->right));
    return lorvo_test::pass_on(g_passed_on.FnGetRealNumberOfPages, vue, rect);
}

void spy_FnDrawIcons(Fenetre *vue)
{
    note_sheet("FnDrawIcons");
    lorvo_test::pass_on(g_passed_on.FnDrawIcons, vue);
}

void spy_FnRedessineTout(Fenetre *vue)
{
    note_sheet("FnRedessineTout");
    lorvo_test::pass_on(g_passed_on.FnRedessineTout, vue);
}

void spy_FnTransFenetre(MContext *contexte, McWriterProc ecrivain, Fenetre *vue)
{
    // Tests both flags itself because it stores more than a note. The context is copied by value
    // before the kept function runs, and before the note, so a hook called for this note already
    // finds both fields set. With either flag off the earlier view and context remain.
    if (lorvo_test::neighbours().sheet_calls && lorvo_test::neighbours().listening) {
        lorvo_test::neighbours().view = vue;
        lorvo_test::neighbours().context = *contexte;
    }
    note_sheet("FnTransFenetre");
    lorvo_test::pass_on(g_passed_on.FnTransFenetre, contexte, ecrivain, vue);
}

Fenetre *spy_FnCreerFenetre(Feuille *feuille, StringPtr titre, SInt16 numero, UInt8 drapeau, SInt16 echelle,
                            const Rect *rect, Point *position, const Rect *zoom)
{
    // The flag is a one-byte integer, but to_string prints it as a number and not as a character:
    // number 1, flag 2 and scale 100 give "FnCreerFenetre 1 2 100". Title, rectangles and position
    // are not noted.
    note_sheet("FnCreerFenetre " + std::to_string(numero) + " " + std::to_string(drapeau) + " " +
               std::to_string(echelle));
    return lorvo_test::pass_on(g_passed_on.FnCreerFenetre, feuille, titre, numero, drapeau, echelle, rect, position,
                               zoom);
}

// Leaves no note, only the document, and does so whether or not a test listens.
SInt16 spy_FiGetTaillePapier(Point *taille, Fichier *fichier)
{
    lorvo_test::neighbours().document = fichier;
    return lorvo_test::pass_on(g_passed_on.FiGetTaillePapier, taille, fichier);
}

// Writes the same field as the paper size spy, so the field tells which document was asked last
// but not which of the two sizes was wanted.
void spy_FiGetTailleFeuille(Point *taille, Fichier *fichier)
{
    lorvo_test::neighbours().document = fichier;
    lorvo_test::pass_on(g_passed_on.FiGetTailleFeuille, taille, fichier);
}

Feuille *spy_FiCreerRacine(MContext *contexte, Handle pere, UInt16 echelle, const Rect *interface, Point *position,
                           SInt16 *pas1, SInt16 *pas2, Formalism *formalism)
{
    // Each pointer may be null: the interface then reads "null" and a missing number -1, which
    // looks the same as a real -1. Scale 100, no interface, position 40,40 and steps of 8 give
    // "FiCreerRacine 100 null 40,40 8,8". The steps are read through their pointers before the
    // kept function can change them.
    note_sheet("FiCreerRacine " + std::to_string(echelle) + " " + rect_or_null(interface) + " " +
               std::to_string(position ? position->v : -1) + "," + std::to_string(position ? position->h : -1) +
               " " + std::to_string(pas1 ? *pas1 : -1) + "," + std::to_string(pas2 ? *pas2 : -1));
    return lorvo_test::pass_on(g_passed_on.FiCreerRacine, contexte, pere, echelle, interface, position, pas1, pas2,
                               formalism);
}

void spy_FiAddHierachicalPage(Fichier *fichier, Feuille *feuille)
{
    // A null page is noted as type -1 and still passed on.
    note_sheet("FiAddHierachicalPage " + std::to_string(feuille ? feuille->type : -1));
    lorvo_test::pass_on(g_passed_on.FiAddHierachicalPage, fichier, feuille);
}

void spy_WiSetNextWI(SInt16 echelle, const Rect *rect, Point *position, Point *pas)
{
    // Only the rectangle may be null here; the position and the steps are read directly. Scale
    // 100, no rectangle, position 40,40 and steps 8,8 give "WiSetNextWI 100 null 40,40 8,8".
    note_sheet("WiSetNextWI " + std::to_string(echelle) + " " + rect_or_null(rect) + " " +
               std::to_string(position->v) + "," + std::to_string(position->h) + " " + std::to_string(pas->v) + "," +
               std::to_string(pas->h));
    lorvo_test::pass_on(g_passed_on.WiSetNextWI, echelle, rect, position, pas);
}

void spy_WiResetNextWI()
{
    note_sheet("WiResetNextWI");
    lorvo_test::pass_on(g_passed_on.WiResetNextWI);
}

SInt16 spy_FiOpenNewFormalism(MContext *contexte, Handle pere, ConstStr255Param nom)
{
    note_sheet("FiOpenNewFormalism " + text_of(nom));
    return lorvo_test::pass_on(g_passed_on.FiOpenNewFormalism, contexte, pere, nom);
}

// The line procedure is passed on but not noted, and the kept function's answer goes back
// unchanged, so the caller's reading goes on as it would without the spy.
Boolean spy_FiLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    note_sheet("FiLectureWiWi " + std::to_string(page));
    return lorvo_test::pass_on(g_passed_on.FiLectureWiWi, contexte, ligne, page);
}

Boolean spy_FiLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    note_sheet("FiLecturePage " + std::to_string(page));
    return lorvo_test::pass_on(g_passed_on.FiLecturePage, contexte, ligne, page);
}

// Saves the view on each call, listening or not, and writes no note, so the list of calls does not
// show a change of destination.
void spy_FnSetDestination(Fenetre *vue)
{
    lorvo_test::neighbours().destination = vue;
    lorvo_test::pass_on(g_passed_on.FnSetDestination, vue);
}

// Each line must name the same hook three times: the slot, its spy and the place for the replaced
// function. Several spies share a signature, Rt1Routage and Rt2Routage for one, so the compiler
// may not notice a crossed pair. A hook without a line here is called directly and leaves no
// trace.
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
    lorvo_test::spy_on(gModelHooks.FnMAJ, spy_FnMAJ, g_passed_on.FnMAJ);
    lorvo_test::spy_on(gModelHooks.FnObInverseSel, spy_FnObInverseSel, g_passed_on.FnObInverseSel);
    lorvo_test::spy_on(gModelHooks.FnViderSelection, spy_FnViderSelection, g_passed_on.FnViderSelection);
    lorvo_test::spy_on(gModelHooks.FnModifEsthe, spy_FnModifEsthe, g_passed_on.FnModifEsthe);
    lorvo_test::spy_on(gModelHooks.FnModifSyntax, spy_FnModifSyntax, g_passed_on.FnModifSyntax);
    lorvo_test::spy_on(gModelHooks.DuDupliqueObjet, spy_DuDupliqueObjet, g_passed_on.DuDupliqueObjet);
    lorvo_test::spy_on(gModelHooks.FnPutMessage, spy_FnPutMessage, g_passed_on.FnPutMessage);
    lorvo_test::spy_on(gModelHooks.FnDrawObjectsInLogicalRect, spy_FnDrawObjectsInLogicalRect,
                       g_passed_on.FnDrawObjectsInLogicalRect);
    lorvo_test::spy_on(gModelHooks.FnDrawVisibleObjects, spy_FnDrawVisibleObjects, g_passed_on.FnDrawVisibleObjects);
    lorvo_test::spy_on(gModelHooks.FiActive, spy_FiActive, g_passed_on.FiActive);
    lorvo_test::spy_on(gModelHooks.FiInit, spy_FiInit, g_passed_on.FiInit);
    lorvo_test::spy_on(gModelHooks.FnClose, spy_FnClose, g_passed_on.FnClose);
    lorvo_test::spy_on(gModelHooks.FnGetRealNumberOfPages, spy_FnGetRealNumberOfPages,
                       g_passed_on.FnGetRealNumberOfPages);
    lorvo_test::spy_on(gModelHooks.FnDrawIcons, spy_FnDrawIcons, g_passed_on.FnDrawIcons);
    lorvo_test::spy_on(gModelHooks.FnRedessineTout, spy_FnRedessineTout, g_passed_on.FnRedessineTout);
    lorvo_test::spy_on(gModelHooks.FnTransFenetre, spy_FnTransFenetre, g_passed_on.FnTransFenetre);
    lorvo_test::spy_on(gModelHooks.FnCreerFenetre, spy_FnCreerFenetre, g_passed_on.FnCreerFenetre);
    lorvo_test::spy_on(gModelHooks.FiGetTaillePapier, spy_FiGetTaillePapier, g_passed_on.FiGetTaillePapier);
    lorvo_test::spy_on(gModelHooks.FiGetTailleFeuille, spy_FiGetTailleFeuille, g_passed_on.FiGetTailleFeuille);
    lorvo_test::spy_on(gModelHooks.FiCreerRacine, spy_FiCreerRacine, g_passed_on.FiCreerRacine);
    lorvo_test::spy_on(gModelHooks.FiAddHierachicalPage, spy_FiAddHierachicalPage, g_passed_on.FiAddHierachicalPage);
    lorvo_test::spy_on(gModelHooks.WiSetNextWI, spy_WiSetNextWI, g_passed_on.WiSetNextWI);
    lorvo_test::spy_on(gModelHooks.WiResetNextWI, spy_WiResetNextWI, g_passed_on.WiResetNextWI);
    lorvo_test::spy_on(gModelHooks.FiOpenNewFormalism, spy_FiOpenNewFormalism, g_passed_on.FiOpenNewFormalism);
    lorvo_test::spy_on(gModelHooks.FiLectureWiWi, spy_FiLectureWiWi, g_passed_on.FiLectureWiWi);
    lorvo_test::spy_on(gModelHooks.FiLecturePage, spy_FiLecturePage, g_passed_on.FiLecturePage);
    lorvo_test::spy_on(gModelHooks.FnSetDestination, spy_FnSetDestination, g_passed_on.FnSetDestination);
}

// Exists for its initialiser, which hands install_spies over during static initialisation, so no
// test has to install the spies itself. Nothing reads the value, hence the attribute.
[[maybe_unused]] const bool g_spies_installed = lorvo_test::install_when_tests_start(install_spies);

} // namespace
