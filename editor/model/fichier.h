/* Documents: one open model with its main sheet, the sub-pages opened from
 * its boxes, the model file behind it, the project that ties it to a
 * platform session and the state of the platform's syntax check. */
#ifndef LORVO_EDITOR_MODEL_FICHIER_H
#define LORVO_EDITOR_MODEL_FICHIER_H

#include "editor/model/liste.h"
#include "editor/model/modelfile.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstdint>

struct Fichier;
struct Feuille;
#include <cstdint>
struct File;
typedef Handle Objet;

struct Feuille;
struct File;
struct Projet;
struct Formalism;

/* The check states. */
enum : SInt16 {
    kFiJamaisVerifie = 0,
    WAIT_CHECK = 1,
    kFiCheckAnnonce = 2,
    kFiCheckRefuse = 3,
    kFiCheckFait = 4,
};

struct Fichier {
    Feuille *feuille;           /* the main sheet */
    Liste *pages;               /* sub-pages opened from boxes */
    UInt16 largeur;
    UInt16 hauteur;
    UInt16 dernierePage;        /* the highest page number of the model */
    File *file;
    Projet *projet;
    SInt16 check;
    Liste *inter;               /* the services the platform offered for it */
    UInt32 typeFR;
    UInt8 verrou;               /* while set, changes reach no view */
    UInt8 resultat;             /* set in a result document */
    UInt8 resultat2;
    UInt8 menuDisable;          /* platform menu disabled for a while */
};

typedef std::intptr_t (*FiFileProc)(File *file, Fichier *fichier, std::intptr_t a1, std::intptr_t a2,
                                    std::intptr_t a3, std::intptr_t a4);

void FiInit();
OSErr FiCreateStructFichier(Fichier **fichier, File *file, UInt16 dernierePage);
void FiAddInOpenFileList(Fichier *fichier);
Feuille *FiCreerRacine(MContext *contexte, Handle pere, UInt16 echelle, const Rect *interface, Point *position,
                       SInt16 *pas1, SInt16 *pas2, Formalism *formalism);
SInt16 FiOpenNewFormalism(MContext *contexte, Handle pere, ConstStr255Param nom);
/* 0 when closed, the document when the user cancelled. */
Fichier *FiAskClose(Fichier *fichier, Feuille *feuille);
/* True when a close was cancelled. */
Boolean FiCloseAll();
SInt16 FiEnregistrer(Fichier *fichier);
SInt16 FiEnregistrerSous(Fichier *fichier);

/* The check cycle. */
void FiSendQQ(Fichier *fichier);
void FiValidateCheck(Fichier *fichier);
void FiModifSyntax(Fichier *fichier);
void FiTestAndSendDateSyntax(Fichier *fichier);
void FiResetModifSyntax(Fichier *fichier);
void FiModifEsthe(Fichier *fichier);
Boolean FiIsModifEsthe(Fichier *fichier);
void FiInitDate(Fichier *fichier, UInt32 date);
void FiCloseQuestionOrSession(MContext *contexte, SInt16 drapeau);

/* Walks. */
std::intptr_t FiParcoursFile(FiFileProc proc, std::intptr_t a1 = 0, std::intptr_t a2 = 0, std::intptr_t a3 = 0,
                             std::intptr_t a4 = 0);
std::intptr_t FiParcoursHierachicalPage(Fichier *fichier, ListeProc proc, std::intptr_t a1 = 0,
                                        std::intptr_t a2 = 0, std::intptr_t a3 = 0, std::intptr_t a4 = 0);
/* Every sheet of the document, deepest sub-pages first, the main sheet last. */
std::intptr_t FiParcoursFeuillesOuvertes(ListeProc proc, Fichier *fichier);
Boolean FiDejaOuvert(ConstStr255Param nom);
Fichier *FiGetFichierFromConfArbreQues(Handle arbre);

/* Small operations. */
Feuille *FiGetMainPage(Fichier *fichier);
void FiAddHierachicalPage(Fichier *fichier, Feuille *feuille);
Boolean FiIsMain(Fichier *fichier, Feuille *feuille);
void FiGetTailleFeuille(Point *taille, Fichier *fichier);
void FiSetFile(Fichier *fichier, File *file);
File *FiGetFile(Fichier *fichier);
Projet *FiGetProjet(Fichier *fichier);
void FiSetProjet(Fichier *fichier, Projet *projet);
SInt16 FiGetCheck(Fichier *fichier);
void FiSetCheck(Fichier *fichier, SInt16 etat);
UInt32 FiGetTypeFR(Fichier *fichier);
void FiSetTypeFR(Fichier *fichier, UInt32 type);
/* Non-zero while the document is being read: its views are not told. */
SInt16 FiGetLock(Fichier *fichier);
/* The document's name; empty for none. */
void FiGetNom(StringPtr nom, Fichier *fichier);
/* The document becomes the active one. */
void FiActive(Fichier *fichier);
/* Asks to close the document: null when it was closed, the document when
 * the user cancelled. */
Fichier *FiAskClose(Fichier *fichier, Feuille *feuille);
void FiSetLock(Fichier *fichier, UInt8 verrou);
/* The project's write-disable procedure, as a pointer-sized value: zero
 * while the model may change. */
std::uintptr_t FiGetWriteDisable(Fichier *fichier);
void FiSetWriteDisable(Fichier *fichier, std::uintptr_t valeur);
SInt16 FiGetZentaroMenuTempDisable(Fichier *fichier);
void FiSetZentaroMenuTempDisable(Fichier *fichier, UInt8 valeur);
void FiGetNom(StringPtr nom, Fichier *fichier);
UInt32 FiGetDateTime(Fichier *fichier);
void FiSetHistoricName(Fichier *fichier);
void FiDrawIcons(Fichier *fichier);
void FiActive(Fichier *fichier);
Fichier *FiGetFichierCourant();
Boolean FiEnCreation();
Boolean FiIsThereOneFileOpen();
void FiFinRoutage(Fichier *fichier, Feuille *feuille);
/* The paper size of the document's print record as (height, width); 1
 * unless both are 0. */
SInt16 FiGetTaillePapier(Point *taille, Fichier *fichier);
/* The document's sheet size as (vertical extent, horizontal extent). */
void FiGetTailleFeuille(Point *taille, Fichier *fichier);

typedef Handle Objet;
struct MContext;
/* The object of that identifier in the context's sheet; the context needs
 * a view. */
Objet FiGetObjet(MContext *contexte, UInt32 ident);

/* What the model files ask of the documents. */
/* Frees a document that never entered the open list, its File with it. */
void FiFreeStructFichier(Fichier *fichier);
/* Frees every page of the document, the boxes' pages deepest first and the
 * main page last (which takes its formalism with it, unless that is the one
 * to keep); the document is left without pages. */
void FiFreePages(Fichier *fichier, Formalism *garde = nullptr);
void FiSelectLastWindow(Fichier *fichier);
void FiGetFormalismExtName(StringPtr nom, Fichier *fichier);
/* A stored sub-page read line by line into the callback, with the
 * document's File in the context (FiLecturePage keeps one already there).
 * False when the page could not be read. */
Boolean FiLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page);
Boolean FiLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page);
/* The writers of a document to a model file: its formalism, its main
 * window, its objects (the sub-pages go to the page writers of the model
 * file; with the flag the objects' positions are written). The formalism
 * and the objects answer an error when a line was refused, so that the
 * save fails rather than losing it. */
OSErr FiTransFormalism(MContext *contexte, McWriterProc ecrivain, Fichier *fichier);
void FiTransWindow(MContext *contexte, McWriterProc ecrivain, Fichier *fichier);
OSErr FiTransObjets(MContext *contexte, McWriterProc ecrivain, Fichier *fichier, SInt16 drapeau);

/* The sheet of the document's first page. */
Feuille *FiGetMainPage(Fichier *fichier);
/* Clears the document's mark of a model changed since the platform saw it. */
void FiResetModifSyntax(Fichier *fichier);
/* Reads one page's lines from the model file and hands each to the reader;
 * false when the page could not be read. */
typedef OSErr (*FiLecteurProc)(MContext *contexte, const char *texte, SInt32 longueur);
Boolean FiLecturePage(MContext *contexte, FiLecteurProc lecteur, SInt16 page);
/* The writers' destination: a model file, the clipboard. */
extern UInt8 g_ToFile;
extern UInt8 g_ToClipboard;

/* Page Setup and Print of a document. */
void FiFormatImpression(Fichier *fichier);
void FiImprimer(Fichier *fichier);

#endif
