/* The model file behind a document, as the documents use it. */
#ifndef LORVO_EDITOR_MODEL_MODELFILE_H
#define LORVO_EDITOR_MODEL_MODELFILE_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct File;
struct Fichier;

void FlInit();
/* True while a model or formalism file is being read. */
Boolean FlFileBeingRead();
/* Reads the formalism file of that name into the context's document; 0 on
 * success. The flag is the father box (null for a result document). */
OSErr FlOpenNewFormalism(MContext *contexte, Handle pere, ConstStr255Param nom);
/* The save question: 1 cancel, 2 save, 3 do not save. */
SInt16 FlAskClose(File *file);
/* 1 when saved. */
SInt16 FlEnregistrer(File *file, Fichier *fichier);
SInt16 FlEnregistrerSous(File *file, Fichier *fichier);
Boolean FlIsNewFile(File *file);
void FlGetNom(StringPtr nom, File *file);
UInt32 FlGetDateTime(File *file);
void FlModifSyntax(File *file);
void FlModifEsthe(File *file);
Boolean FlIsModifEsthe(File *file);
void FlResetModifSyntax(File *file);
/* Clears the syntax mark and answers whether it was set. */
Boolean FlTestAndSendDateSyntax(File *file);
void FlInitDate(File *file, UInt32 date);
/* Frees the record and sets the pointer to null. */
void FlFree(File **file);
/* The console's title after the name, or the bare title for null. */
void FlSetHistoricName(ConstStr255Param nom);

#endif
