/* The graph objects' fixture: the object types of a small formalism (a
 * node, a box, a port, a bend point and labels) with two attributes, over
 * the formalism suites' fixture. */
#ifndef LORVO_TESTS_MODEL_OBJET_TEST_SUPPORT_H
#define LORVO_TESTS_MODEL_OBJET_TEST_SUPPORT_H

#include "tests/model/formalism_test_support.h"

#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {

/* The types and helpers over a base fixture: the formalism suites' one
 * without a display, or the shell's one on the X server for what needs a
 * view. */
template <typename Base>
class ObjetTypes : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        ObInit();
        node_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        box_ = type(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
        port_ = type(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
        pi_ = type(CfCreerTypeObjetNC(kCfPI, 4, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "PI");
        CfSetCourbure(pi_, 16);
        text_ = type(CfCreateTextObject(), "Text");
        name_ = attribute("name", kAtNomi, nullptr);
        comment_ = attribute("comment", kAtCommentaire, "hello");
    }
    void TearDown() override
    {
        for (TypeObjet *t : types_)
            CfDelTypeObjetAndAttributes(t);
        types_.clear();
        Base::TearDown();
    }
    TypeObjet *type(TypeObjet *t, const std::string &name)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomExterneType(t, PStr(name));
        types_.push_back(t);
        return t;
    }
    AttributT *attribute(const std::string &name, UInt16 flags, const char *def)
    {
        AttributT *at = AtCreerAttributT(PStr(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                         def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
        CfAddAttributT(node_, at);
        return at;
    }
    Objet node(TypeObjet *t, UInt32 ident = 42, Point pos = {10, 20})
    {
        Objet o = NoCreerObjet(t, ident, pos);
        EXPECT_NE(o, nullptr);
        return o;
    }
    Objet label(Objet owner, AttributT *at, Point pos = {0, 0})
    {
        Objet o = CreerObjetTE(owner, text_, pos, at);
        EXPECT_NE(o, nullptr);
        return o;
    }
    /* A node's labels go first, then the node. */
    void destroy_node(Objet n)
    {
        for (void *l : list_elements(NoGetListText(n)))
            ObDetruireTE(static_cast<Objet>(l));
        ObDetruireNC(n);
    }
    std::vector<TypeObjet *> types_;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *pi_ = nullptr, *text_ = nullptr;
    AttributT *name_ = nullptr, *comment_ = nullptr;
};

class ObjetTest : public ObjetTypes<FormalismFixture> {
protected:
    /* A main sheet with one view, over a formalism of its own. */
    Feuille *new_sheet(Objet father = nullptr)
    {
        PStr title("Doc");
        SInt16 g1 = 8, g2 = 8;
        Point where = {40, 40};
        Feuille *f = FeCreerRacine(reinterpret_cast<Fichier *>(&document_), title, PStr("Page"),
                                   father ? nullptr : MFNewFormalism(), father, 100, nullptr, &where, &g1, &g2, 1);
        EXPECT_NE(f, nullptr);
        return f;
    }
    long long document_[2] = {};
};

} // namespace lorvo_test

#endif
