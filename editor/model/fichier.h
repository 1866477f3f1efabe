/* Documents: what the sheets ask of the document they belong to. */
#ifndef LORVO_EDITOR_MODEL_FICHIER_H
#define LORVO_EDITOR_MODEL_FICHIER_H

#include "editor/model/liste.h"

#include <mac/MacTypes.h>

struct Fichier;
struct Feuille;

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
/* Every loaded sheet of the document, the main page first: proc(sheet, a1, a2). */
std::intptr_t FiParcoursHierachicalPage(Fichier *fichier, ListeProc proc, std::intptr_t a1 = 0, std::intptr_t a2 = 0);

#endif
