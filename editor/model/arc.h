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

struct Fenetre;
/* The arc's polyline, and its end shapes. */
void ArDessine(Objet arc, SInt16 mode, Fenetre *vue);
void ArDessineFleche(Objet arc, SInt16 mode, Fenetre *vue);

/* Takes a bend point out of its arc and destroys it. */
void ArSupprimePI(Objet pi);
/* Detaches a one-segment arc from its two end objects; 1 on success. */
SInt16 ArExtract(Objet arc);
/* ArExtract, then ArDetruire. */
void ArSupprime(Objet arc);
/* Destroys an arc already extracted. */
void ArDetruire(Objet arc);

#endif
