/* Arcs, connection points and arc geometry: what the formalism installs of
 * them in object types. */
#ifndef LORVO_EDITOR_MODEL_ARC_H
#define LORVO_EDITOR_MODEL_ARC_H

#include <mac/MacTypes.h>

typedef Handle Objet;

/* Border procedure of the text tool's type: where an arc coming from the
 * other point meets a label, as an offset from the label's position. The
 * third argument is not used. */
void ArGetBordureText(Point *decalage, Objet label, Point *propre, Point *autre);

#endif
