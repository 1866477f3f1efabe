/* Sheets: one page of a model, owning its graph objects sorted by class,
 * its selection and its views, and handing out the identifiers of new
 * objects. Every creation, change and removal of an object goes through
 * FePasseObjet, which keeps the lists right and tells the views. */
#ifndef LORVO_EDITOR_MODEL_FEUILLE_H
#define LORVO_EDITOR_MODEL_FEUILLE_H

#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <vector>

typedef Handle Objet;
struct Fenetre;
struct Fichier;

struct Feuille {
    Liste *vues;                /* the first is the sheet's first view */
    Fenetre *derniereVue;       /* last selected view */
    Objet pere;                 /* the box this sheet is the inside of */
    Fichier *fichier;
    Str255 nom;
    Liste *boites;              /* these four are indexed by identifier */
    Liste *noeuds;
    Liste *ports;
    Liste *arcs;
    Liste *pis;
    Liste *textes;
    Liste *selection;
    UInt16 compteurVues;
    UInt16 noPage;
    UInt16 type;                /* 2: opened from a box, 1: platform results */
    UInt32 dernierIdent;
    Formalism *formalism;
    Liste *vuesNommees;
    UInt8 grille;               /* grid shown */
    SInt16 pas1;
    SInt16 pas2;
    Rect rectInterface;
};

/* Object classes of the scans' masks. */
enum : UInt16 {
    kFeMasqueBoites = 2,
    kFeMasqueNoeuds = 4,
    kFeMasquePorts = 8,
    kFeMasqueArcs = 16,
    kFeMasquePIs = 32,
    kFeMasqueTextes = 64,
};

/* The passing modes of FePasseObjet. */
enum : SInt16 {
    kFeInsere = 1,
    kFeAvant = 2,               /* before a change */
    kFeEnleve = 3,
    kFeApres = 4,               /* after a change */
};

/* A new sheet and its first view; the title buffer holds the document's
 * name and gets "." and the sheet's name. Negative grid steps come back
 * positive: the second hides the grid, the first sets the first view's
 * flag. */
Feuille *FeCreerRacine(Fichier *fichier, StringPtr titre, ConstStr255Param nom, Formalism *formalism, Objet pere,
                       SInt16 echelle, const Rect *interface, Point *position, SInt16 *pas1, SInt16 *pas2,
                       UInt16 noPage);
/* Closes the views and frees the sheet with its objects. */
void FeFree(Feuille *feuille);
/* The same for a main sheet whose formalism another sheet has taken. */
void FeFreeSansFormalisme(Feuille *feuille);
void FeInit();
Feuille *FeGetFeuilleCourante();
/* 1 when there is a current sheet. */
SInt16 FeExiste();
void FeSetFeuilleCourante(Feuille *feuille);

void FePasseObjet(Objet objet, Feuille *feuille, SInt16 mode);
struct ObLu;
/* A new object that the caller has just made, live, of the type, class and
 * identifier in lu, enters the sheet unselected: FePasseObjet's insertion,
 * without the object being checked or read again (a model's reading makes
 * a few hundred thousand). */
void FeEntreObjet(Objet objet, Feuille *feuille, const ObLu &lu);

std::intptr_t FeParcoursNoeud(ListeProc proc, Feuille *feuille, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                              std::intptr_t a3 = 0, std::intptr_t a4 = 0);
std::intptr_t FeParcoursBoite(ListeProc proc, Feuille *feuille, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                              std::intptr_t a3 = 0, std::intptr_t a4 = 0);
/* Over the ports that lie on no box: proc(port, a). */
std::intptr_t FeParcoursPortsInternes(ListeProc proc, Feuille *feuille, std::intptr_t a = 0);
std::intptr_t FeParcoursNonArc(ListeProc proc, Feuille *feuille, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                               std::intptr_t a3 = 0, std::intptr_t a4 = 0);
std::intptr_t FeParcoursArc(ListeProc proc, Feuille *feuille, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                            std::intptr_t a3 = 0, std::intptr_t a4 = 0);
std::intptr_t FeParcoursSelect(Feuille *feuille, ListeProc proc, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                               std::intptr_t a3 = 0, std::intptr_t a4 = 0);
std::intptr_t FeScanObjects(Feuille *feuille, UInt16 masque, ListeProc proc, std::intptr_t a1 = 0,
                            std::intptr_t a2 = 0, std::intptr_t a3 = 0, std::intptr_t a4 = 0);
std::intptr_t FeReverseScanObjects(Feuille *feuille, UInt16 masque, ListeProc proc, std::intptr_t a1 = 0,
                                   std::intptr_t a2 = 0, std::intptr_t a3 = 0, std::intptr_t a4 = 0);

/* A node, arc, port or box by identifier. */
Objet FeGetObjet(Feuille *feuille, UInt32 ident);
/* The same, with where its block lay when it entered the sheet in *bloc
 * (FindInListHashBloc): to be asked of the caches, never read. */
Objet FeGetObjetBloc(Feuille *feuille, UInt32 ident, const void **bloc);
/* Asks the caches for where FeGetObjet will look for a node or an arc of
 * that identifier; reads nothing and changes nothing. */
void FePrefetchObjet(Feuille *feuille, UInt32 ident);
Objet FeGetObjetEnonce(Feuille *feuille);
/* A new identifier: the last one plus 1, never the 99999 of no identifier. */
UInt32 FeGetNextIdent(Feuille *feuille);
void FeActualiseIdent(Feuille *feuille, UInt32 ident);
/* Whether an identifier read from a line may name a new object: 1 and above
 * as a signed 32-bit value, and not 99999, which says "no identifier". */
Boolean FeIdentValide(SInt32 ident);

SInt16 FeInverseSelection(Objet objet, Feuille *feuille);
void FeViderSelection(Feuille *feuille);
SInt16 FeUnSeulSelect(Feuille *feuille);
SInt16 FePasDeSelection(Feuille *feuille);

/* The view becomes the last selected one, and the sheet the current one. */
void FeActive(Feuille *feuille, Fenetre *vue);
/* Another view of the sheet. */
void FeNouvelleFenetre(Feuille *feuille);
void FeEnleveFenetre(Feuille *feuille, Fenetre *vue);
/* Closing a view: 1 when it was closed; a sheet's first view hides a
 * sub-page or asks its document to close, and answers 0. */
SInt16 FeAskClose(Feuille *feuille, Fenetre *vue);
void FeSelectLastWindow(Feuille *feuille);
void FeRedessineTout(Feuille *feuille);
void FeDrawIcons(Feuille *feuille);
/* Retitles every view: the document's name, ".", the sheet's name. */
void FeChangeNom(Feuille *feuille);
SInt16 FeGetNLine(Feuille *feuille);
SInt16 FeGetLigneNb(StringPtr ligne, Feuille *feuille, SInt16 numero);
/* The document's name, ".", the sheet's name. */
void FeGetNomComplet(StringPtr nom, Feuille *feuille);
void FeSetNomFeuille(Feuille *feuille, ConstStr255Param nom);
/* Every object told again to every view as inserted. */
void FeRedraw(Feuille *feuille);
void FeToutSelectionner(Feuille *feuille, Fenetre *vue);
/* Selects the objects not yet selected, in their order, drawing them once
 * together where the view draws off screen. */
void FeSelectionnerObjets(Feuille *feuille, Fenetre *vue, const std::vector<Objet> &objets);
/* Flips the selection of every object that meets the rectangle, given in
 * the view's pixels. */
void FeInverseSelectionRealRect(Feuille *feuille, Fenetre *vue, const Rect *rect);
SInt16 FeGetRealNumberOfPages(Feuille *feuille);
void FeGetFormalismIntName(StringPtr nom, Feuille *feuille);
void FeGetFormalismExtName(StringPtr nom, Feuille *feuille);
void FeDetachTypeObjet(Feuille *feuille, TypeObjet *type);
SInt16 FeHasBorder(Feuille *feuille);

Liste *FeGetListeFn(Feuille *feuille);
Fenetre *FeGetLastSelectedFenetre(Feuille *feuille);
/* The sheet's first visible view, null when none. */
Fenetre *FeGetFnVisible(Feuille *feuille);
/* 1 when a view of the sheet is in front. */
SInt16 FeFront(Feuille *feuille);
Fichier *FeGetFichier(Feuille *feuille);
void FeSetFichier(Feuille *feuille, Fichier *fichier);
SInt16 FeGetLock(Feuille *feuille);
Formalism *FeGetFormalism(Feuille *feuille);
Liste *FeGetListeTypeObjet(Feuille *feuille);
Objet FeGetObjetPere(Feuille *feuille);
UInt16 FeGetNoPage(Feuille *feuille);
void FeSetType(Feuille *feuille, UInt16 type);
SInt16 FeIsHierarchical(Feuille *feuille);
void FeGetRectInterface(Rect *rect, Feuille *feuille);
void FeGetGridValues(SInt16 *pas1, SInt16 *pas2, Feuille *feuille);
SInt16 FeGetGrid(Feuille *feuille);
void FeGridOnOff(Feuille *feuille);
void FeGetName(StringPtr nom, Feuille *feuille);
struct MContext;
typedef void (*McWriterProc)(MContext *contexte, const char *texte, SInt32 longueur);
/* Writes the lines of the sheet's first view (its window) through the writer. */
void FeTransFirstWindow(MContext *contexte, McWriterProc ecrivain, Feuille *feuille);

/* Of the sheet's document: the paper size as (height, width), 1 unless
 * there is none; the sheet size as (vertical, horizontal extent). */
SInt16 FeGetTaillePapier(Point *taille, Feuille *feuille);
void FeGetTailleFeuille(Point *taille, Feuille *feuille);
/* The document's write-disable procedure: null while the model may change. */
std::uintptr_t FeGetWriteDisable(Feuille *feuille);
void FeSetWriteDisable(Feuille *feuille, std::uintptr_t valeur);

/* The sheet's named views: a new one made of the selection, selecting one
 * by name, and its shown and modified flags. */
void FeVuCreate(Feuille *feuille);
void FeVuItem(Feuille *feuille, ConstStr255Param nom);
SInt16 FeVuIsEnable(Feuille *feuille, ConstStr255Param nom);
SInt16 FeVuIsModified(Feuille *feuille, ConstStr255Param nom);

/* The sheet and its formalism become the context's. */
void FeFillMContext(MContext *contexte, Feuille *feuille);
/* Writers of command lines: the sheet's formalism, and the palette's place
 * with the sheet's last selected view. The context holds the sheet and its
 * formalism for the call only. */
OSErr FeTransFormalism(MContext *contexte, McWriterProc ecrivain, Feuille *feuille);
void FeTransFirstWindow(MContext *contexte, McWriterProc ecrivain, Feuille *feuille);
/* The formalism's names, and its styles, of the context's sheet. */
OSErr FeTransFormalismNames(MContext *contexte, McWriterProc ecrivain);
OSErr FeTransFormalismStyles(MContext *contexte, McWriterProc ecrivain);

#endif
