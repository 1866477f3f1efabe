/* Objects put into a sheet by the graph-window suites: nodes at a place,
 * arcs between the centres of two objects. */
#ifndef LORVO_TESTS_SHELL_SHEET_SUPPORT_H
#define LORVO_TESTS_SHELL_SHEET_SUPPORT_H

#include "editor/model/feuille.h"
#include "editor/model/typeobjet.h"

namespace lorvo_test {

/* A node of that type at (v, h) put into the sheet; an arc of that type
 * from the centre of one object to the centre of another, put into the
 * sheet too; the centre of an object's rectangle. */
Objet put_node(Feuille *feuille, TypeObjet *type, SInt16 v, SInt16 h);
Objet put_arc_between_centres(Feuille *feuille, TypeObjet *type, Objet a, Objet b);
Point object_centre(Objet o);

} // namespace lorvo_test

#endif
