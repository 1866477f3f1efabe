/* The views' passing of objects, the shell's beep and the other neighbours
 * of the page operations, as the test tree stands them in. A fake view
 * starts with its sheet (see FnCreerFenetre in fake_objets.cpp). */
#include "tests/model/fake_objets.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/model/console.h"
#include "editor/shell/sq.h"

using lorvo_test::g_objets;

void FnPasseObjet(Fenetre *vue, Objet objet, SInt16 mode)
{
    FePasseObjet(objet, FnGetFeuille(vue), mode);
}

void SqSysBeep(SInt16 duree)
{
    g_objets.appels.push_back("SqSysBeep " + std::to_string(duree));
}

/* ---- Views, text tool, result session and the clipboard's duplicator ---- */

#include "editor/model/duplique.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"

#include <mac/Memory.h>

void FnViderSelection(Fenetre *vue)
{
    g_objets.appels.push_back("FnViderSelection");
    FeViderSelection(FnGetFeuille(vue));
}

Handle TtCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                    const char *texte)
{
    Objet label = CreerObjetTE(proprietaire, type, position, attribut);
    if (!label)
        return nullptr;
    ObTESetLib(label, texte);
    ObSetSel(label, 0);
    FnPasseObjet(vue, label, kFeInsere);
    g_objets.appels.push_back("TtCreateText " + std::string(texte ? texte : ""));
    return label;
}

void DiPasse(MContext *, Objet objet, SInt16 mode)
{
    g_objets.appels.push_back("DiPasse " + lorvo_test::nom_de(objet) + " " + std::to_string(mode));
}

/* Records the copy asked, and a map entry the command must dispose of. */
void DuDupliqueObjet(Objet objet, MContext *, Fenetre *, Feuille *, Point *decalage, Point *tolerances)
{
    g_objets.appels.push_back("DuDupliqueObjet " + lorvo_test::nom_de(objet) + " " + std::to_string(decalage->v) +
                              "," + std::to_string(decalage->h) + " " + std::to_string(tolerances->v) + "," +
                              std::to_string(tolerances->h));
    Handle paire = NewHandleClear(sizeof(DuPaireIdent));
    reinterpret_cast<DuPaireIdent *>(*paire)->ancien = ObGetIdent(objet);
    AjoutFinListe(DuGetMapIdent(), paire);
}

/* ---- Documents and the paste's identifiers ---- */

#include "editor/model/fichier.h"
#include "editor/shell/clipboard.h"

namespace lorvo_test {
/* Added to every identifier while a paste is pretended; 0 outside one. */
UInt32 g_decalageIdentCollage = 0;
}

Objet FiGetObjet(MContext *contexte, UInt32 ident)
{
    if (!contexte || !contexte->fenetre) {
        TxPutErrorMessage("Fi GetObjet:pFenetre==NULL");
        return nullptr;
    }
    return FeGetObjet(FnGetFeuille(contexte->fenetre), ident);
}

UInt32 DrGetIdent(UInt32 ident, Feuille *)
{
    return ident + lorvo_test::g_decalageIdentCollage;
}

/* ---- The box opener and the destination of command lines ---- */

#include "editor/model/hierarchie.h"

namespace lorvo_test {
Fenetre *g_destination = nullptr;
}

void FnSetDestination(Fenetre *vue)
{
    lorvo_test::g_destination = vue;
}

/* ---- The documents' side of opening a box ---- */

#include "editor/model/fichier.h"
#include "editor/protocol/reception.h"
#include "editor/shell/graphwin.h"

#include <map>
#include <vector>

namespace lorvo_test {
/* The stored pages of the model file: their window lines and their model
 * lines, by page number. A page not there cannot be read. */
std::map<SInt16, std::vector<std::string>> g_fenetresStockees;
std::map<SInt16, std::vector<std::string>> g_pagesStockees;
/* What FiOpenNewFormalism answers. */
SInt16 g_formalismOuvert = 0;

std::string rect_ou_rien(const Rect *r)
{
    if (!r)
        return "null";
    return std::to_string(r->top) + "," + std::to_string(r->left) + "," + std::to_string(r->bottom) + "," +
           std::to_string(r->right);
}

/* Hands the stored lines to the reader; a refusal stops the reading. */
Boolean lire(std::map<SInt16, std::vector<std::string>> &stock, MContext *contexte, FlLigneProc ligne,
             SInt16 page)
{
    auto it = stock.find(page);
    if (it == stock.end())
        return false;
    for (const std::string &l : it->second)
        if (ligne(contexte, l.data(), static_cast<SInt32>(l.size())) != 0)
            return false;
    return true;
}
} // namespace lorvo_test

/* The document's root of a box's page: the real sheet, in the fixture's
 * document, under the context's name. */
Feuille *FiCreerRacine(MContext *contexte, Handle pere, UInt16 echelle, const Rect *interface, Point *position,
                       SInt16 *pas1, SInt16 *pas2, Formalism *formalism)
{
    Str255 nom;
    McGetName(contexte, nom);
    g_objets.appels.push_back("FiCreerRacine " + std::string(reinterpret_cast<char *>(nom + 1), nom[0]) + " " +
                              std::to_string(echelle) + " " + lorvo_test::rect_ou_rien(interface) + " " +
                              std::to_string(position ? position->v : -1) + "," +
                              std::to_string(position ? position->h : -1) + " " + std::to_string(pas1 ? *pas1 : -1) +
                              "," + std::to_string(pas2 ? *pas2 : -1));
    Feuille *courante = FeGetFeuilleCourante();
    Str255 titre = {3, 'D', 'o', 'c'};
    SInt16 g1 = pas1 && *pas1 ? *pas1 : 5, g2 = pas2 && *pas2 ? *pas2 : 5;
    const UInt16 noPage = pere ? NoGetPageNumberTemp(pere) : 1;
    Feuille *feuille = FeCreerRacine(McGetFichier(contexte), titre, nom, formalism, pere,
                                     static_cast<SInt16>(echelle), interface, position, &g1, &g2, noPage);
    FeSetFeuilleCourante(courante);
    return feuille;
}

SInt16 FiOpenNewFormalism(MContext *, Handle, ConstStr255Param nom)
{
    g_objets.appels.push_back("FiOpenNewFormalism " + std::string(reinterpret_cast<const char *>(nom + 1), nom[0]));
    return lorvo_test::g_formalismOuvert;
}

void FiAddHierachicalPage(Fichier *, Feuille *feuille)
{
    g_objets.appels.push_back("FiAddHierachicalPage " + std::to_string(feuille ? feuille->type : -1));
}

Boolean FiLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    g_objets.appels.push_back("FiLectureWiWi " + std::to_string(page));
    return lorvo_test::lire(lorvo_test::g_fenetresStockees, contexte, ligne, page);
}

Boolean FiLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    g_objets.appels.push_back("FiLecturePage " + std::to_string(page));
    return lorvo_test::lire(lorvo_test::g_pagesStockees, contexte, ligne, page);
}

/* The reception chain: records the line, the view it goes to and whether
 * it is the destination; a line "fail" is refused. */
OSErr DaReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    const std::string ligne(texte, static_cast<size_t>(longueur));
    g_objets.appels.push_back("DaReceptionMessage " + ligne +
                              (contexte && contexte->fenetre == lorvo_test::g_destination ? " dest" : " other"));
    return ligne == "fail" ? -50 : 0;
}

void WiSetNextWI(SInt16 echelle, const Rect *rect, Point *position, Point *pas)
{
    g_objets.appels.push_back("WiSetNextWI " + std::to_string(echelle) + " " + lorvo_test::rect_ou_rien(rect) + " " +
                              std::to_string(position->v) + "," + std::to_string(position->h) + " " +
                              std::to_string(pas->v) + "," + std::to_string(pas->h));
}

void WiResetNextWI()
{
    g_objets.appels.push_back("WiResetNextWI");
}

/* ---- The pages' fixture over the stand-ins ---- */

#include "tests/model/page_test_support.h"

namespace lorvo_test {

void PageTest::SetUp()
{
    g_objets = ObjetsFakes{};
    PageFixture<FormalismFixture>::SetUp();
}

Feuille *PageTest::make_sheet(Formalism *formalism, SInt16 grid)
{
    PStr title("Doc");
    SInt16 g1 = grid, g2 = grid;
    Point where = {40, 40};
    Feuille *s = FeCreerRacine(reinterpret_cast<Fichier *>(&document_), title, PStr("Page"), formalism, nullptr,
                               100, nullptr, &where, &g1, &g2, 1);
    if (s)
        sheets_.push_back(s);
    return s;
}

void PageTest::free_sheets()
{
    for (auto it = sheets_.rbegin(); it != sheets_.rend(); ++it)
        FeFree(*it);
    sheets_.clear();
}

} // namespace lorvo_test
