/* The views' sheet access, the deletion's propagation and the shell's beep,
 * as the test tree stands them in for the page operations. A fake view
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

Feuille *FnGetFeuille(Fenetre *vue)
{
    return vue ? *reinterpret_cast<Feuille **>(vue) : nullptr;
}

void FnPasseObjet(Fenetre *vue, Objet objet, SInt16 mode)
{
    FePasseObjet(objet, FnGetFeuille(vue), mode);
}

/* The context's view and sheet, as the command language's accessors read
 * them (the model's suites do not link the command language). */
Fenetre *McGetFenetre(MContext *contexte)
{
    return contexte ? contexte->fenetre : nullptr;
}

Feuille *McGetFeuille(MContext *contexte)
{
    return contexte ? contexte->feuille : nullptr;
}

void SqSysBeep(SInt16 duree)
{
    g_objets.appels.push_back("SqSysBeep " + std::to_string(duree));
}

namespace {

std::intptr_t propage(void *objet, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    return SuPropage(static_cast<Objet>(objet), reinterpret_cast<Liste *>(liste));
}

} // namespace

/* The order of the deletion list: bend points first, then every object
 * after what depends on it. */
std::intptr_t SuPropage(Objet objet, Liste *liste)
{
    if (ChercheElement(liste, objet))
        return 0;
    const std::intptr_t l = reinterpret_cast<std::intptr_t>(liste);
    if (NoFamille(objet) && ObPI(objet)) {
        AjoutListe(liste, objet);
    } else if (NoFamille(objet) && ObTexte(objet)) {
        ObParcoursArc(propage, objet, l);
        AjoutUFinListe(liste, objet);
    } else if (ObIsArc(objet)) {
        ObParcoursText(propage, objet, l);
        ArParcoursPI(objet, propage, l);
        AjoutUFinListe(liste, objet);
    } else {
        ObParcoursText(propage, objet, l);
        ObParcoursArc(propage, objet, l);
        AjoutUFinListe(liste, objet);
    }
    return 0;
}

/* ---- Views, text tool, result session and the clipboard's duplicator ---- */

#include "editor/model/duplique.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"

#include <mac/Memory.h>

namespace lorvo_test {
FnWriteDisableProc g_ecritureInterdite = nullptr;
}

void FnViderSelection(Fenetre *vue)
{
    g_objets.appels.push_back("FnViderSelection");
    FeViderSelection(FnGetFeuille(vue));
}

void FnModifEsthe(Fenetre *)
{
    g_objets.appels.push_back("FnModifEsthe");
}

void FnModifSyntax(Fenetre *)
{
    g_objets.appels.push_back("FnModifSyntax");
}

FnWriteDisableProc FnGetWriteDisable(Fenetre *)
{
    return lorvo_test::g_ecritureInterdite;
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
