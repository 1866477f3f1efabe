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

void PageTest::SetUp()
{
    FormalismFixture::SetUp();
    g_objets = ObjetsFakes{};
    ObInit();
    FeInit();
    sheet_ = new_sheet();
    EXPECT_TRUE(take_errors().empty());
}

void PageTest::TearDown()
{
    for (auto it = sheets_.rbegin(); it != sheets_.rend(); ++it)
        FeFree(*it);
    FeSetFeuilleCourante(nullptr);
    FormalismFixture::TearDown();
}

Feuille *PageTest::new_sheet(SInt16 grid)
{
    Formalism *f = MFNewFormalism();
    EXPECT_NE(f, nullptr);
    auto make = [&](TypeObjet *t, const std::string &name) {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, PStr(name));
        CfSetNomExterneType(t, PStr(name));
        MFAttachToGroup(f, t, 15);
        return t;
    };
    node_ = make(CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
    CfSetTaille(node_, Point{40, 60});
    CfSetCentre(node_, Point{20, 30});
    box_ = make(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
    CfSetTaille(box_, Point{100, 200});
    CfSetCentre(box_, Point{50, 100});
    CfSetNomClasse(box_, PStr("Box"));
    port_ = make(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
    CfSetTaille(port_, Point{10, 10});
    CfSetCentre(port_, Point{5, 5});
    CfSetTypeBoite(port_, PStr("Box"));
    CfSetNomPortInterne(port_, PStr("IPort"));
    iport_ = make(CfCreerTypeObjetNC(kCfPort, 4, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "IPort");
    CfSetTaille(iport_, Point{10, 10});
    CfSetCentre(iport_, Point{5, 5});
    pi_ = make(CfCreerTypeObjetNC(kCfPI, 5, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "PI");
    CfSetCourbure(pi_, 16);
    arc_ = make(CfCreerTypeObjetCO(6, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
    for (void *t : objects(MFGetListeTypeObjet(f)))
        if (static_cast<TypeObjet *>(t)->classe == kCfTexte)
            text_ = static_cast<TypeObjet *>(t);
    EXPECT_NE(text_, nullptr);
    comment_ = AtCreerAttributT(PStr("comment"), "comment", 7, "c", 1, "", 0, 0, kAtCommentaire);
    CfAddAttributT(node_, comment_);
    name_ = AtCreerAttributT(PStr("name"), "name", 4, "c", 1, "", 0, 0, kAtNomi);
    CfAddAttributT(box_, name_);
    formalism_ = f;

    PStr title("Doc");
    SInt16 g1 = grid, g2 = grid;
    Point where = {40, 40};
    Feuille *s = FeCreerRacine(reinterpret_cast<Fichier *>(&document_), title, PStr("Page"), f, nullptr, 100,
                               nullptr, &where, &g1, &g2, 1);
    EXPECT_NE(s, nullptr);
    sheets_.push_back(s);
    FeSetFeuilleCourante(s);
    return s;
}

Objet PageTest::add(TypeObjet *type, UInt32 ident, Point p, bool selected, Feuille *sheet)
{
    Objet o = NoCreerObjet(type, ident, p);
    EXPECT_NE(o, nullptr);
    ObSetSel(o, selected ? 1 : 0);
    FePasseObjet(o, sheet ? sheet : sheet_, kFeInsere);
    FeActualiseIdent(sheet ? sheet : sheet_, ident);
    return o;
}

Objet PageTest::add_arc(Objet from, Objet to, UInt32 ident, Feuille *sheet)
{
    Point a = centre(from), b = centre(to);
    Objet arc = ArCreerArc(arc_, ident, from, to, &a, &b, 0, 0);
    EXPECT_NE(arc, nullptr);
    ObSetSel(arc, 0);
    FePasseObjet(arc, sheet ? sheet : sheet_, kFeInsere);
    return arc;
}

Objet PageTest::add_label(Objet owner, Point p)
{
    Objet l = CreerObjetTE(owner, text_, p, comment_);
    EXPECT_NE(l, nullptr);
    ObSetSel(l, 0);
    FePasseObjet(l, ObGetFeuilleIn(owner), kFeInsere);
    return l;
}

Point PageTest::centre(Objet objet)
{
    Point p, c;
    ObGetPos(&p, objet);
    ObGetCentre(&c, objet);
    return Point{static_cast<SInt16>(p.v + c.v), static_cast<SInt16>(p.h + c.h)};
}

Point PageTest::pos(Objet objet)
{
    Point p;
    ObGetPos(&p, objet);
    return p;
}

std::vector<Objet> PageTest::objects(Liste *liste)
{
    std::vector<Objet> r;
    if (!liste)
        return r;
    for (ListeCellule *c = liste->tete.next; c != &liste->tete; c = c->next)
        if (!c->supprime)
            r.push_back(static_cast<Objet>(c->donnee));
    return r;
}

} // namespace lorvo_test
