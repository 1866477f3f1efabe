/* Documents: what the sheets ask of the document they belong to. */
#ifndef LORVO_EDITOR_MODEL_FICHIER_H
#define LORVO_EDITOR_MODEL_FICHIER_H

#include <mac/MacTypes.h>

struct Fichier;

/* Non-zero while the document is being read: its views are not told. */
SInt16 FiGetLock(Fichier *fichier);

typedef Handle Objet;
struct MContext;
/* The object of that identifier in the context's sheet; the context needs
 * a view. */
Objet FiGetObjet(MContext *contexte, UInt32 ident);

#endif
