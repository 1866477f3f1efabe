/*
 * Builds a small formalism and fills sheets with its objects for tests of pages. make_page_types
 * comes first, since the adding functions take their types and attributes from its result; nodes
 * must exist before the arcs that join them, and an owner must be on a sheet before its label.
 * Each adding function creates the object, sets its selection and then inserts it in the sheet.
 * The remaining functions read back positions and list contents.
 */
#include "tests/model/page_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/formalism.h"
#include "editor/model/noeud.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lorvo_test {

PageTypes make_page_types()
{
    PageTypes r;
    Formalism *f = MFNewFormalism();
    EXPECT_NE(f, nullptr);
    // Gives a type its looks and both names, then attaches it to the formalism, so each type made
    // below is complete except for its sizes and links.
    auto make = [&](TypeObjet *t, const std::string &name) {
        EXPECT_NE(t, nullptr);
        /* Every type of a formalism has its two looks, which the views draw
         * its objects with. */
        CfCreerCaract(t, Point{0, 0}, Point{0, 0}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        CfSetNomType(t, PStr(name));
        CfSetNomExterneType(t, PStr(name));
        MFAttachToGroup(f, t, 15);
        return t;
    };
    r.node = make(CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
    // Points are given as v, h, so the node is 40 high and 60 wide, and its centre 20,30 is half
    // of each. The box and ports keep the same rule.
    CfSetTaille(r.node, Point{40, 60});
    CfSetCentre(r.node, Point{20, 30});
    r.box = make(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
    CfSetTaille(r.box, Point{100, 200});
    CfSetCentre(r.box, Point{50, 100});
    CfSetNomClasse(r.box, PStr("Box"));
    r.port = make(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
    CfSetTaille(r.port, Point{10, 10});
    CfSetCentre(r.port, Point{5, 5});
    // The links go by name: this text has to match the box's class name, and "IPort" the name of
    // the inner port type made next.
    CfSetTypeBoite(r.port, PStr("Box"));
    CfSetNomPortInterne(r.port, PStr("IPort"));
    r.iport = make(CfCreerTypeObjetNC(kCfPort, 4, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "IPort");
    CfSetTaille(r.iport, Point{10, 10});
    CfSetCentre(r.iport, Point{5, 5});
    r.pi = make(CfCreerTypeObjetNC(kCfPI, 5, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "PI");
    CfSetCourbure(r.pi, 16);
    r.arc = make(CfCreerTypeObjetCO(6, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
    // The text type is not made here but found among the formalism's own types. With several of
    // that class the last would be kept.
    for (void *t : page_objects(MFGetListeTypeObjet(f)))
        if (static_cast<TypeObjet *>(t)->classe == kCfTexte)
            r.text = static_cast<TypeObjet *>(t);
    EXPECT_NE(r.text, nullptr);
    // The number after the name is its length, 7 for "comment" and 4 for "name" below, and must
    // change with it.
    r.comment = AtCreerAttributT(PStr("comment"), "comment", 7, "c", 1, "", 0, 0, kAtCommentaire);
    CfAddAttributT(r.node, r.comment);
    r.name = AtCreerAttributT(PStr("name"), "name", 4, "c", 1, "", 0, 0, kAtNomi);
    CfAddAttributT(r.box, r.name);
    r.formalism = f;
    return r;
}

Objet page_add(TypeObjet *type, UInt32 ident, Point p, bool selected, Feuille *sheet)
{
    Objet o = NoCreerObjet(type, ident, p);
    EXPECT_NE(o, nullptr);
    ObSetSel(o, selected ? 1 : 0);
    FePasseObjet(o, sheet, kFeInsere);
    // Tells the sheet of the identifier just used; page_add_arc leaves this step out.
    FeActualiseIdent(sheet, ident);
    return o;
}

Objet page_add_arc(TypeObjet *type, Objet from, Objet to, UInt32 ident, Feuille *sheet)
{
    // The arc's end points are the centres of its two objects as they stand now.
    Point a = page_centre(from), b = page_centre(to);
    Objet arc = ArCreerArc(type, ident, from, to, &a, &b, 0, 0);
    EXPECT_NE(arc, nullptr);
    ObSetSel(arc, 0);
    FePasseObjet(arc, sheet, kFeInsere);
    return arc;
}

Objet page_add_label(TypeObjet *type, AttributT *attribute, Objet owner, Point p)
{
    Objet l = CreerObjetTE(owner, type, p, attribute);
    EXPECT_NE(l, nullptr);
    ObSetSel(l, 0);
    // The sheet is taken from the owner, so the label lands beside it.
    FePasseObjet(l, ObGetFeuilleIn(owner), kFeInsere);
    return l;
}

// Adds the centre, an offset within the object, to the position: 10,20 with centre 20,30 gives
// 30,50. The casts are needed because the sums are int and braces refuse narrowing.
Point page_centre(Objet objet)
{
    Point p, c;
    ObGetPos(&p, objet);
    ObGetCentre(&c, objet);
    return Point{static_cast<SInt16>(p.v + c.v), static_cast<SInt16>(p.h + c.h)};
}

Point page_pos(Objet objet)
{
    Point p;
    ObGetPos(&p, objet);
    return p;
}

std::vector<Objet> page_objects(Liste *liste)
{
    std::vector<Objet> r;
    if (!liste)
        return r;
    // The list is a ring through its head cell, which holds no element: coming back to it ends the
    // walk, at once if the list is empty. Cells marked supprime are skipped.
    for (ListeCellule *c = liste->tete.next; c != &liste->tete; c = c->next)
        if (!c->supprime)
            r.push_back(static_cast<Objet>(c->donnee));
    return r;
}

} // namespace lorvo_test
