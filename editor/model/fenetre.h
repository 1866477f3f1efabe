/* Views of a sheet: what the graph objects ask of the view they are drawn in. */
#ifndef LORVO_EDITOR_MODEL_FENETRE_H
#define LORVO_EDITOR_MODEL_FENETRE_H

#include "editor/model/typeobjet.h"

#include <mac/MacTypes.h>

struct Fenetre;

/* Makes the view's window the current port. */
void FnSetPort(Fenetre *vue);
/* The view's highlighting parameters. */
MiseValeur *FnGetMiseValeur(Fenetre *vue);
/* The depth of the view's window in bits per pixel. */
SInt16 FnGetPixelSize(Fenetre *vue);

#endif
