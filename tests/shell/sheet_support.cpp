/*
 * Creates a node or an arc under the sheet's next identifier and inserts it into that sheet, an
 * arc taking its two end points from the centres of its end objects' rectangles.
 */
#include "tests/shell/sheet_support.h"

#include "editor/model/arc.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"

#include <gtest/gtest.h>

namespace lorvo_test {

Objet put_node(Feuille *feuille, TypeObjet *type, SInt16 v, SInt16 h)
{
    Objet n = NoCreerObjet(type, FeGetNextIdent(feuille), Point{v, h});
    EXPECT_NE(n, nullptr);
    if (n)
        FePasseObjet(n, feuille, kFeInsere);
    return n;
}

Point object_centre(Objet o)
{
    Rect r;
    ObGetRect(&r, o);
    // The halves are cut towards zero: edges 10 and 25 give 17.
    return {static_cast<SInt16>((r.top + r.bottom) / 2), static_cast<SInt16>((r.left + r.right) / 2)};
}

Objet put_arc_between_centres(Feuille *feuille, TypeObjet *type, Objet a, Objet b)
{
    const Point ca = object_centre(a), cb = object_centre(b);
    Objet x = ArCreerArc(type, FeGetNextIdent(feuille), a, b, &ca, &cb, 0, 0);
    EXPECT_NE(x, nullptr);
    if (x)
        FePasseObjet(x, feuille, kFeInsere);
    return x;
}

} // namespace lorvo_test
