/* Sheets, arcs and deletion over the whole editor as the program links it,
 * on the X server: the sheet is the main sheet of a new document shown in a
 * real graph window, and its objects are of a small formalism of nodes,
 * boxes, ports, bend points, arcs and labels. The neighbours a sheet calls
 * are heard through the spies of neighbour_spy.cpp, which run the real
 * functions; objects are named there by the names given here. */
#ifndef LORVO_TESTS_MODEL_FEUILLE_FIXTURE_H
#define LORVO_TESTS_MODEL_FEUILLE_FIXTURE_H

#include "tests/model/neighbour_spy.h"
#include "tests/model/page_test_support.h"
#include "tests/shell/graph_document.h"

#include "editor/model/arc.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {

inline std::string str(Point p)
{
    return "(" + std::to_string(p.v) + "," + std::to_string(p.h) + ")";
}

inline std::string str(const Rect &r)
{
    return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + ")";
}

/* An object's name in the spies' notes: the test's name for it, else its
 * identifier. */
inline std::string object_name(Objet o)
{
    auto it = neighbours().names.find(o);
    return it != neighbours().names.end() ? it->second : std::to_string(ObGetIdent(o));
}

class FeuilleViewTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        start_view_modules();
        ObInit();
        FeInit();
        SuInit();
        neighbours() = NeighbourSpy{};
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        node_ = attach(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        box_ = attach(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
        port_ = attach(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
        pi_ = attach(CfCreerTypeObjetNC(kCfPI, 4, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend");
        CfSetTaille(pi_, Point{4, 4});
        CfSetCentre(pi_, Point{2, 2});
        arc_ = attach(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
        text_ = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfTexte);
        ASSERT_NE(text_, nullptr);
        name_ = attribute("name", kAtNomi, nullptr);
        comment_ = attribute("comment", kAtCommentaire, "hello");
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &view_, &sheet_, "Doc",
                                                    "WI(-1,100,62,20,381,581,0,0,8,8)"));
        std::vector<std::string> errors = errors_of(take_messages());
        std::erase(errors, "FnCreerRacine et FlFileBeingRead()==false");
        EXPECT_EQ(errors, std::vector<std::string>{});
        /* The reading over: the document is unlocked and its views follow
         * its changes. */
        FiFinRoutage(fichier_, sheet_);
        neighbours().listening = true;
    }
    void TearDown() override
    {
        neighbours().listening = false;
        if (fichier_)
            close_graph_document(fichier_);
        end_view_modules();
        neighbours() = NeighbourSpy{};
        ShellTest::TearDown();
    }
    std::vector<std::string> take_errors() { return errors_of(take_messages()); }
    TypeObjet *attach(TypeObjet *t, const std::string &name) { return page_type(formalism_, t, name); }
    AttributT *attribute(const std::string &name, UInt16 flags, const char *def)
    {
        return add_attribute(node_, name, flags, def);
    }
    void name(Objet o, const char *n)
    {
        if (n)
            neighbours().names[o] = n;
    }
    /* A node entered into the sheet, unselected. */
    Objet node(Point pos, TypeObjet *t = nullptr, const char *n = nullptr)
    {
        Objet o = NoCreerObjet(t ? t : node_, FeGetNextIdent(sheet_), pos);
        EXPECT_NE(o, nullptr);
        ObSetSel(o, 0);
        name(o, n);
        FePasseObjet(o, sheet_, kFeInsere);
        return o;
    }
    Objet label(Objet owner, AttributT *at, const char *n = nullptr)
    {
        Point pos;
        ObTETakePos(&pos, owner, at);
        Objet l = CreerObjetTE(owner, text_, pos, at);
        EXPECT_NE(l, nullptr);
        ObSetSel(l, 0);
        name(l, n);
        FePasseObjet(l, sheet_, kFeInsere);
        return l;
    }
    static Point centre(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        return {static_cast<SInt16>((r.top + r.bottom) / 2), static_cast<SInt16>((r.left + r.right) / 2)};
    }
    /* An arc from centre to centre, entered into the sheet. */
    Objet arc(Objet from, Objet to, const char *n = nullptr)
    {
        Point p1 = centre(from), p2 = centre(to);
        Objet r = ArCreerArc(arc_, FeGetNextIdent(sheet_), from, to, &p1, &p2, 1, 2);
        EXPECT_NE(r, nullptr);
        ObSetSel(r, 0);
        name(r, n);
        FePasseObjet(r, sheet_, kFeInsere);
        return r;
    }
    /* An arc from the object's centre that ends at that point of another
     * arc's line, not yet in the sheet. */
    Objet arc_onto(Objet from, Objet onto, Point at)
    {
        const Point start = centre(from);
        Objet r = ArCreerArc(arc_, FeGetNextIdent(sheet_), from, onto, &start, &at, 0, 0);
        EXPECT_NE(r, nullptr);
        return r;
    }
    std::vector<Handle> chain(Objet a)
    {
        std::vector<Handle> v;
        for (void *p : list_elements(reinterpret_cast<Arc *>(*a)->chaine))
            v.push_back(static_cast<Handle>(p));
        return v;
    }
    static std::string name_of(Objet o) { return object_name(o); }
    std::vector<std::string> owners(Objet a)
    {
        std::vector<std::string> v;
        for (Handle p : chain(a))
            v.push_back(name_of(ArPtGetObjetApp(p)));
        return v;
    }
    /* Another sheet of the document over the formalism, with its first
     * view, for the test to free. */
    Feuille *make_sheet(Formalism *f, Objet father, SInt16 g1 = 8, SInt16 g2 = 8)
    {
        PStr title("Doc");
        Point where = {40, 40};
        Feuille *s = FeCreerRacine(fichier_, title, PStr("Page"), f, father, 100, nullptr, &where, &g1, &g2, 1);
        EXPECT_NE(s, nullptr);
        return s;
    }
    /* The neighbours' calls heard since the last take, then forgotten. */
    std::vector<std::string> calls() { return take_neighbour_calls(); }
    static std::vector<std::string> named(const std::vector<std::string> &calls, const std::string &prefix)
    {
        std::vector<std::string> v;
        for (const std::string &c : calls)
            if (c.rfind(prefix, 0) == 0)
                v.push_back(c);
        return v;
    }

    Formalism *formalism_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *view_ = nullptr;
    Feuille *sheet_ = nullptr;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *pi_ = nullptr, *arc_ = nullptr,
              *text_ = nullptr;
    AttributT *name_ = nullptr, *comment_ = nullptr;
};

} // namespace lorvo_test

#endif
