/* Documents: what the sheets ask of the document they belong to. */
#ifndef LORVO_EDITOR_MODEL_FICHIER_H
#define LORVO_EDITOR_MODEL_FICHIER_H

#include <mac/MacTypes.h>

struct Fichier;
struct Feuille;

/* The open-document list and the module's state; then the modules of
 * model files, printing and projects. */
void FiInit();

/* Non-zero while the document is being read: its views are not told. */
SInt16 FiGetLock(Fichier *fichier);
/* The document's name; empty for none. */
void FiGetNom(StringPtr nom, Fichier *fichier);
/* Non-zero while a document or sub-page is being created. */
SInt16 FiEnCreation();
/* The document becomes the active one. */
void FiActive(Fichier *fichier);
/* Asks to close the document: null when it was closed, the document when
 * the user cancelled. */
Fichier *FiAskClose(Fichier *fichier, Feuille *feuille);
/* The paper size of the document's print record as (height, width); 1
 * unless both are 0. */
SInt16 FiGetTaillePapier(Point *taille, Fichier *fichier);
/* The document's sheet size as (vertical extent, horizontal extent). */
void FiGetTailleFeuille(Point *taille, Fichier *fichier);
/* The write-disable procedure of the document's project: null while the
 * model may change. */
typedef void (*FiWriteDisableProc)(SInt16 refuse);
FiWriteDisableProc FiGetWriteDisable(Fichier *fichier);
void FiSetWriteDisable(Fichier *fichier, FiWriteDisableProc refus);

#endif
