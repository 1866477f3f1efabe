/* Documents: what the sheets ask of the document they belong to. */
#ifndef LORVO_EDITOR_MODEL_FICHIER_H
#define LORVO_EDITOR_MODEL_FICHIER_H

#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct Fichier;
struct Feuille;
typedef Handle Objet;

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
/* Store a page's window, interface and content texts in the model file
 * being written; the file's resources own the handles from then on. */
void FlEcritRessourceWindow(Handle texte, SInt16 page);
void FlEcritRessourceInterface(Handle texte, SInt16 page);
void FlEcritRessourceEnonce(Handle texte, SInt16 page);

/* The page hierarchy's commands: each answers 1 when done, else 0. */
SInt16 CcCB(MContext *contexte, ConstStr255Param type, UInt32 ident, SInt16 page);
SInt16 CcCP(MContext *contexte, ConstStr255Param type, UInt32 ident);
SInt16 CcAP(MContext *contexte, UInt32 port, UInt32 boite, UInt32 portInterne);
/* Enters the box's sub-page, or with 0 returns to the parent page. */
SInt16 CcCD(MContext *contexte, UInt32 boite);

#endif
