/* The neighbours of the model as command lines, linked in place of their
 * pending stops. */
#include "tests/protocol/fake_modele.h"
#include "tests/model/label_support.h"
#include "tests/model/fake_objets.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/resultats.h"
#include "editor/shell/clipboard.h"

#include <mac/Memory.h>

#include <cstdlib>
#include <cstring>

namespace lorvo_test {
ModeleFakes g_modele;

// The handles in stockes belong to the fake, so they are disposed before the list is cleared; a
// second call then finds nothing to free twice. The texts in fenetres, interfaces and contenus are
// copies and stay readable afterwards.
void liberer_modele()
{
    for (Handle h : g_modele.stockes)
        DisposeHandle(h);
    g_modele.stockes.clear();
    g_modele.sousPages.clear();
}
} // namespace lorvo_test

using lorvo_test::g_modele;
using lorvo_test::g_objets;

namespace {
void appel(const std::string &s)
{
    // One shared list keeps the calls in order across all the fakes here, so a test can check that
    // one call came before another.
    g_modele.appels.push_back(s);
}
std::string idDe(Objet o)
{
    return std::to_string(ObGetIdent(o));
}
// Takes over the handle: the bytes are copied out for the test to compare, and the handle joins
// stockes until liberer_modele disposes it, so the caller must not free it. Storing the same page
// twice keeps the latest text in the map, while both handles stay listed for release.
void stocke(const char *genre, std::map<SInt16, std::string> &ou, Handle h, SInt16 page)
{
    const Size n = GetHandleSize(h);
    ou[page] = std::string(*h, static_cast<std::size_t>(n));
    g_modele.stockes.push_back(h);
    appel(std::string(genre) + " " + std::to_string(page) + " " + std::to_string(n));
}
} // namespace

UInt8 g_ToFile = 0;
UInt8 g_ToClipboard = 0;
UInt8 g_ReverseApply = 0;

void FnPasseObjet(Fenetre *, Objet objet, SInt16 mode)
{
    // The muet flag silences the record, not the effect: the object is still passed to the current
    // sheet, so a test can build its setting without filling the log.
    if (!g_objets.muet)
        appel("FnPasseObjet " + idDe(objet) + " " + std::to_string(mode));
    FePasseObjet(objet, g_objets.feuilleVue, mode);
}

void FnInverseSelection(Fenetre *, Objet objet)
{
    appel("FnInverseSelection " + idDe(objet));
}

Feuille *FiGetMainPage(Fichier *)
{
    // Without a main page set by the test, the current sheet serves as one, and it then follows
    // the moves made by CcCD.
    return g_modele.principale ? g_modele.principale : g_objets.feuilleVue;
}

void FiResetModifSyntax(Fichier *)
{
    appel("FiResetModifSyntax");
}

Boolean FiLecturePage(MContext *contexte, FiLecteurProc lecteur, SInt16 page)
{
    auto p = g_modele.pages.find(page);
    // An unknown page answers false, whereas a page listed with no lines answers true without
    // calling the reader.
    if (p == g_modele.pages.end())
        return false;
    for (const std::string &l : p->second)
        lecteur(contexte, l.data(), static_cast<SInt32>(l.size()));
    return true;
}

SInt16 FlEcritRessourceWindow(Handle h, SInt16 page)
{
    stocke("FlWindow", g_modele.fenetres, h, page);
    return 1;
}

SInt16 FlEcritRessourceInterface(Handle h, SInt16 page)
{
    stocke("FlInterface", g_modele.interfaces, h, page);
    return 1;
}

SInt16 FlEcritRessourceEnonce(Handle h, SInt16 page)
{
    stocke("FlEnonce", g_modele.contenus, h, page);
    return 1;
}

namespace {
/* A counted text as a Pascal string, cut at 255. */
void pascal_of(Str255 out, const char *texte, SInt32 longueur)
{
    // The count must fit the single leading byte of a Pascal string: a length of -3 gives an empty
    // string and 300 gives 255 characters.
    const SInt32 n = longueur < 0 ? 0 : (longueur > 255 ? 255 : longueur);
    out[0] = static_cast<UInt8>(n);
    std::memcpy(out + 1, texte, static_cast<std::size_t>(n));
}
} // namespace

// Makes a box of the named type in the current sheet, then a sub-sheet beneath it. The type must
// exist in that sheet's list and be of the box class, and the identifier must be free there;
// otherwise the answer is 0 before anything is created.
SInt16 CcCB(MContext *, const char *nomType, SInt32 longueur, SInt32 ident, SInt32 page)
{
    Str255 type;
    pascal_of(type, nomType, longueur);
    Feuille *f = g_objets.feuilleVue;
    TypeObjet *t = CfGetNamedTypeObjet(type, FeGetListeTypeObjet(f));
    if (!t || CfGetClasse(t) != kCfBoite || FeGetObjet(f, ident))
        return 0;
    Objet b = NoCreerObjet(t, ident, Point{0, 0});
    if (!b)
        return 0;
    FeActualiseIdent(f, ident);
    ObSetSel(b, 0);
    FePasseObjet(b, f, kFeInsere);
    Str255 titre = {3, 'D', 'o', 'c'};
    Str255 nom = {4, 'I', 'n', 'n', 'r'};
    Point ou = {40, 40};
    SInt16 g1 = 8, g2 = 8;
    // The sign of the page is dropped, so -12 and 12 both number the sub-sheet 12.
    const UInt16 numero = static_cast<UInt16>(page < 0 ? -page : page);
    Feuille *sous = FeCreerRacine(FeGetFichier(f), titre, nom, FeGetFormalism(f), b, 100, nullptr, &ou, &g1, &g2,
                                  numero);
    if (!sous)
        return 0;
    // The box has to know its sub-sheet, because CcCD enters a box through the sheet the box
    // holds.
    NoSetFeuille(b, sous);
    g_modele.sousPages.push_back(sous);
    return 1;
}

SInt16 CcCP(MContext *, const char *nomType, SInt32 longueur, SInt32 ident)
{
    Str255 type;
    pascal_of(type, nomType, longueur);
    Feuille *f = g_objets.feuilleVue;
    TypeObjet *t = CfGetNamedTypeObjet(type, FeGetListeTypeObjet(f));
    // The same three conditions as for a box, with the port class instead: known type, right
    // class, identifier not yet used in the current sheet.
    if (!t || CfGetClasse(t) != kCfPort || FeGetObjet(f, ident))
        return 0;
    Objet p = NoCreerObjet(t, ident, Point{0, 0});
    if (!p)
        return 0;
    FeActualiseIdent(f, ident);
    ObSetSel(p, 0);
    FePasseObjet(p, f, kFeInsere);
    return 1;
}

// Ties a port to a box, both already in the current sheet. The link is written on both sides, the
// port's box and the end of the box's port list, so ports keep the order in which they were
// attached. The checks come first, so a refusal changes neither object.
SInt16 CcAP(MContext *, SInt32 port, SInt32 boite, SInt32 interne)
{
    Feuille *f = g_objets.feuilleVue;
    Objet p = FeGetObjet(f, port), b = FeGetObjet(f, boite);
    if (!p || !b || !ObPort(p) || !ObOpenable(b))
        return 0;
    NoSetBoite(p, b);
    AjoutFinListe(NoGetListPort(b), p);
    NoSetTempIdentPortInterne(p, interne);
    return 1;
}

// Changes the current sheet, with pile as the way back. From sheet A, entering a box that holds
// sheet B pushes A and makes B current; a call with 0 makes A current again and empties the stack,
// and one more 0 is refused. Since CcCB, CcCP and CcAP work on feuilleVue, this decides where
// later objects go.
SInt16 CcCD(MContext *, SInt32 boite)
{
    if (boite == 0) {
        if (g_modele.pile.empty())
            return 0;
        g_objets.feuilleVue = g_modele.pile.back();
        g_modele.pile.pop_back();
        return 1;
    }
    Objet b = FeGetObjet(g_objets.feuilleVue, boite);
    // A missing object, one that cannot be opened and a box without a sheet all end as null here,
    // so the stack is untouched when the move is refused.
    Feuille *sous = b && ObOpenable(b) ? ObGetFeuille(b) : nullptr;
    if (!sous)
        return 0;
    g_modele.pile.push_back(g_objets.feuilleVue);
    g_objets.feuilleVue = sous;
    return 1;
}

Objet TtCreerText(Fenetre *, AttributT *attribut, Objet objet, const char *texte)
{
    return lorvo_test::make_label(objet, g_modele.typeTexte, attribut, texte);
}

void TtChangerText(Fenetre *, Objet label, const char *texte)
{
    // The record carries the new text, not the label's identifier.
    appel("TtChangerText " + std::string(texte));
    ObTESetLib(label, texte);
}

SInt16 TtTestAttribTPossible(Objet objet)
{
    lorvo_test::mark_taken_attributes(objet);
    return 0;
}

// Point stores v before h while the arguments come as h then v: h = 30 and v = 12 give {12, 30}.
// The label and the two modes play no part.
Boolean ClCalculatePosText(Point *pos, Objet, SInt16, SInt16, SInt16 h, SInt16 v)
{
    *pos = Point{v, h};
    return true;
}

SInt16 CcRC(SInt16 a, SInt16 b, SInt16 c, SInt16 d)
{
    appel("CcRC " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
          std::to_string(d));
    return 1;
}

UInt32 DrGetIdent(UInt32 ident, Feuille *)
{
    // An identifier without an entry comes back unchanged. After DrSetIdent(7, 42), asking for 7
    // gives 42 and asking for 8 gives 8.
    auto i = g_modele.identites.find(ident);
    return i == g_modele.identites.end() ? ident : i->second;
}

void DrSetIdent(UInt32 colle, UInt32 ident)
{
    g_modele.identites[colle] = ident;
}

void DrGetNewPos(SInt32 *h, SInt32 *v)
{
    *h += g_modele.decalagePaste.h;
    *v += g_modele.decalagePaste.v;
}

char *DrMallocTranscodeText(AttributT *, const char *texte, SInt32 longueur)
{
    // Lets a test drive the caller's path for a failed allocation without exhausting memory.
    if (g_modele.manqueMemoire)
        return nullptr;
    return lorvo_test::copy_text(texte, longueur);
}

void DiPasse(MContext *, Objet objet, SInt16 operation)
{
    if (g_objets.muet)
        return;
    appel("DiPasse " + idDe(objet) + " " + std::to_string(operation));
}

Boolean ReSaveVEKO(MContext *, const char *texte, SInt32 longueur)
{
    if (!g_modele.enregistrer)
        return false;
    // The line is copied by its length, so the record outlives the caller's buffer.
    g_modele.enregistrees.emplace_back(texte, static_cast<std::size_t>(longueur));
    return true;
}
