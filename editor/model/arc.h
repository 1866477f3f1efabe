/* Arcs, connection points and arc geometry: what the formalism installs of
 * them in object types. */
#ifndef LORVO_EDITOR_MODEL_ARC_H
#define LORVO_EDITOR_MODEL_ARC_H

#include "editor/model/liste.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

typedef Handle Objet;

/* Border procedure of the text tool's type: where an arc coming from the
 * other point meets a label, as an offset from the label's position. The
 * third argument is not used. */
void ArGetBordureText(Point *decalage, Objet label, Point *propre, Point *autre);

/* The arc's approach rectangle. */
void ArGetRectApproche(Rect *rect, Objet arc);
Liste *ArGetListText(Objet arc);
Liste *ArGetListPosText(Objet arc);
/* The arc of a connection point. */
Objet ArGetArc(Handle ptc);
void ArInit();

#endif
