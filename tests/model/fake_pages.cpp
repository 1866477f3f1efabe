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

/* Opens the box as the opener does without reading: a new empty sub-page of
 * the box's sheet's formalism, or only the call recorded when it has one. */
SInt16 HiOpenObject(Objet boite, UInt8 lecture)
{
    g_objets.appels.push_back("HiOpenObject " + lorvo_test::nom_de(boite) + " " + std::to_string(lecture));
    if (NoGetFeuille(boite))
        return 0;
    Feuille *feuille = ObGetFeuilleIn(boite);
    Str255 titre = {3, 'D', 'o', 'c'};
    Str255 nom = {6, 'I', 'n', 's', 'i', 'd', 'e'};
    Point ou = {40, 40};
    SInt16 g1 = 8, g2 = 8;
    Rect interface = {0, 0, 400, 800};
    Feuille *sousPage = FeCreerRacine(FeGetFichier(feuille), titre, nom, FeGetFormalism(feuille), boite, 100,
                                      &interface, &ou, &g1, &g2, NoGetPageNumberTemp(boite));
    if (sousPage) {
        NoSetFeuille(boite, sousPage);
        FeSetFeuilleCourante(feuille);
    }
    return 0;
}
