/* Sheets: what the command language asks of them. */
#ifndef LORVO_EDITOR_MODEL_FEUILLE_H
#define LORVO_EDITOR_MODEL_FEUILLE_H

#include "editor/protocol/mcontext.h"

/* The sheet's document. */
Fichier *FeGetFichier(Feuille *feuille);
/* The sheet's formalism, or null when it has none. */
Formalism *FeGetFormalism(Feuille *feuille);

#endif
