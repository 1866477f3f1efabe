/* Documents: what the sheets ask of the document they belong to. */
#ifndef LORVO_EDITOR_MODEL_FICHIER_H
#define LORVO_EDITOR_MODEL_FICHIER_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

#include <cstdint>

struct Fichier;
struct Feuille;
struct File;

/* Non-zero while the document is being read: its views are not told. */
SInt16 FiGetLock(Fichier *fichier);

/* What the model files ask of the documents. */
/* A new document over the file, not yet in the open list: 0, or -108. */
OSErr FiCreateStructFichier(Fichier **fichier, File *file, SInt16 dernierePage);
/* Frees a document that never entered the open list, its File with it. */
void FiFreeStructFichier(Fichier *fichier);
void FiAddInOpenFileList(Fichier *fichier);
/* Asks every open document to close; true when one was cancelled. */
Boolean FiCloseAll();
/* The walk of the open documents: the callback gets each one's File and
 * document and the two arguments; a non-zero answer stops the walk and is
 * its result. */
typedef std::intptr_t (*FiFileProc)(File *file, Fichier *fichier, std::intptr_t a1, std::intptr_t a2);
std::intptr_t FiParcoursFile(FiFileProc proc, std::intptr_t a1, std::intptr_t a2);
void FiSetFile(Fichier *fichier, File *file);
void FiSelectLastWindow(Fichier *fichier);
Feuille *FiGetMainPage(Fichier *fichier);
void FiGetFormalismExtName(StringPtr nom, Fichier *fichier);
/* Reading is over: the lock is cleared and the sheet redrawn. */
void FiFinRoutage(Fichier *fichier, Feuille *feuille);
/* The writers of a document: its formalism, its main window, its objects
 * (the sub-pages go to the page writers of the model file). */
void FiTransFormalism(MContext *contexte, McWriterProc ecrivain, Fichier *fichier);
void FiTransWindow(MContext *contexte, McWriterProc ecrivain, Fichier *fichier);
void FiTransObjets(MContext *contexte, McWriterProc ecrivain, Fichier *fichier, SInt16 drapeau);

#endif
