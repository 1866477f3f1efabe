/* The project link's commands, as the command language hands them over:
 * each answers 1 when it handled the command, else 0. A counted string is
 * its text (not terminated) and its length. */
#ifndef LORVO_EDITOR_MODEL_PROJET_H
#define LORVO_EDITOR_MODEL_PROJET_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

SInt16 CcAS(MContext *contexte, const char *texte1, SInt32 longueur1, const char *texte2, SInt32 longueur2);
SInt16 CcFS(MContext *contexte);
SInt16 CcKO(MContext *contexte, SInt32 valeur1, const char *texte, SInt32 longueur, SInt32 valeur2);
SInt16 CcOS(MContext *contexte, const char *texte, SInt32 longueur);
SInt16 CcRS(MContext *contexte, const char *texte, SInt32 longueur);
SInt16 CcSS(MContext *contexte);

#endif
