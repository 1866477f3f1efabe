/* Sheets: what the graph objects ask of the sheet that holds them. */
#ifndef LORVO_EDITOR_MODEL_FEUILLE_H
#define LORVO_EDITOR_MODEL_FEUILLE_H

#include <mac/MacTypes.h>

struct Feuille;
struct Fenetre;

/* A new identifier: the last one plus 1. */
UInt32 FeGetNextIdent(Feuille *feuille);
/* The sheet's first visible view, null when none. */
Fenetre *FeGetFnVisible(Feuille *feuille);
/* 1 when a view of the sheet is in front. */
SInt16 FeFront(Feuille *feuille);

#endif
