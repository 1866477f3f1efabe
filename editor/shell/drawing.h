/* The shell's drawing of arcs and selections: what the model asks of it. */
#ifndef LORVO_EDITOR_SHELL_DRAWING_H
#define LORVO_EDITOR_SHELL_DRAWING_H

#include "editor/model/typeobjet.h"

#include <mac/MacTypes.h>

typedef Handle Objet;
struct Fenetre;

/* The arc drawing state, at start-up. */
void DrInit();
/* Draws the polyline of an arc through its points. */
void DrDessineSegments(Objet arc, SInt16 mode, Fenetre *vue);

/* The drawing parameters of objects being dragged. */
MiseValeur *DrGetMiseEnValeur();

/* Set from the debug menu: objects are drawn offscreen, in the port that
 * the offscreen drawing set, rather than in their view's port. */
extern UInt8 g_OffScreenAvailable;

#endif
