/* A graph window over the real shell, sheet and document with a small
 * formalism (node "Place", box "Box", bend point, arc "Arc"), and the
 * helpers that make objects in it and read them back: the fixture of the
 * clipboard's suite and benchmark. */
#ifndef LORVO_TESTS_SHELL_CLIPBOARD_SUPPORT_H
#define LORVO_TESTS_SHELL_CLIPBOARD_SUPPORT_H

#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/tool_choice.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin_internal.h"
#include "toolbox/ui/control.h"

#include <mac/Events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {

// Each test gets a new formalism and an open document on it, while the start-up calls that may run
// just once sit behind function-local statics. Tests place objects with noeud() and arc(), or the
// ready trio with modele(), then compare the sheet's lists before and after a clipboard action.
class ClipboardModel : public ShellTest {
public:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The static's initialiser runs at the first test of the process and is skipped later; the
        // comma expression only serves to give it a value.
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        DrInit();
        /* The objects' and the deletion's start-up, as the program's. */
        static const bool suppression = (ObInit(), SuInit(), true);
        (void)suppression;
        // The formalism comes first because the document is opened on it; the call also fills
        // node_, box_, pi_ and arc_.
        formalism_ = formalisme("Petri", "Petri net");
        // On a fatal failure in the helper this returns from SetUp, so the lines below do not run
        // on a document that failed to open.
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        DrResetPos();
        // Events left by the opening are pumped, then the console text gathered so far is taken
        // and dropped, so that a test does not find it in its own.
        x_pump(150);
        (void)take_console();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the document, then the windows, then the base
        // fixture.
        close_graph_document(fichier_);
        WiTerminate();
        ShellTest::TearDown();
    }
protected:
    Formalism *formalisme(const std::string &interne, const std::string &externe)
    {
        Formalism *f = MFNewFormalism();
        EXPECT_NE(f, nullptr);
        hide_palette(f);
        const P pi(interne), pe(externe);
        std::memcpy(f->nomInterne, pi.bytes, 256);
        std::memcpy(f->nomExterne, pe.bytes, 256);
        // Gives the type one string for both its names, attaches it to the formalism and hands it
        // back, so that creation and assignment fit on one line.
        auto faire = [f](TypeObjet *t, const std::string &nom) {
            EXPECT_NE(t, nullptr);
            CfSetNomType(t, P(nom));
            CfSetNomExterneType(t, P(nom));
            MFAttachToGroup(f, t, 15);
            return t;
        };
        node_ = faire(CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
        // Points are v before h: the node is 40 high and 60 wide, and its centre 20,30 is half of
        // each. The box follows the same rule.
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        box_ = faire(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
        CfSetTaille(box_, Point{100, 200});
        CfSetCentre(box_, Point{50, 100});
        pi_ = faire(CfCreerTypeObjetNC(kCfPI, 5, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "PI");
        CfSetCourbure(pi_, 16);
        arc_ = faire(CfCreerTypeObjetCO(6, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
        return f;
    }
    Objet noeud(UInt32 id, Point pos, TypeObjet *t = nullptr)
    {
        Objet o = NoCreerObjet(t ? t : node_, id, pos);
        EXPECT_NE(o, nullptr);
        FeActualiseIdent(feuille_, id);
        ObSetSel(o, 0);
        FnPasseObjet(vue_, o, 1);
        return o;
    }
    // The centre is an offset from the object's position, so the two are added: position 40,50 and
    // centre 20,30 give 60,80. The casts are needed because the sums are ints and braces refuse to
    // narrow them.
    static Point ancrage(Objet o)
    {
        Point p, c;
        ObGetPos(&p, o);
        ObGetCentre(&c, o);
        return Point{static_cast<SInt16>(p.v + c.v), static_cast<SInt16>(p.h + c.h)};
    }
    // Both ends must exist already, since the arc's end points are computed from their positions
    // and centres.
    Objet arc(UInt32 id, Objet a, Objet b)
    {
        const Point p1 = ancrage(a), p2 = ancrage(b);
        Objet o = ArCreerArc(arc_, id, a, b, &p1, &p2, 0, 0);
        EXPECT_NE(o, nullptr);
        FeActualiseIdent(feuille_, id);
        ObSetSel(o, 0);
        FnPasseObjet(vue_, o, 1);
        return o;
    }
    void selectionner(std::vector<Objet> objets)
    {
        // Emptying first makes the selection just the objects listed, whatever was selected
        // before.
        FnViderSelection(vue_);
        for (Objet o : objets)
            FnSelectObject(vue_, o);
    }
    // These return vectors by value, so a result can be kept as the "before" list of nouveaux()
    // while the sheet changes.
    std::vector<Objet> noeuds() { return ListeCopieDe<Objet>(feuille_->noeuds); }
    std::vector<Objet> arcs() { return ListeCopieDe<Objet>(feuille_->arcs); }
    std::vector<Objet> selection() { return ListeCopieDe<Objet>(feuille_->selection); }
    static std::string pos(Objet o)
    {
        Point p;
        ObGetPos(&p, o);
        return std::to_string(p.v) + "," + std::to_string(p.h);
    }
    /* The objects made since the list before. */
    static std::vector<Objet> nouveaux(const std::vector<Objet> &avant, const std::vector<Objet> &apres)
    {
        // Handles are compared, not contents, and the order of the later list is kept: {a, b} then
        // {a, c, b, d} gives {c, d}.
        std::vector<Objet> v;
        for (Objet o : apres)
            if (std::find(avant.begin(), avant.end(), o) == avant.end())
                v.push_back(o);
        return v;
    }
    // A key press with modifiers alone; the message, the time and the place stay zero.
    EventRecord evenement(std::uint16_t modifiers = 0)
    {
        EventRecord e{};
        e.what = keyDown;
        e.modifiers = modifiers;
        return e;
    }
    /* Two nodes and the arc between them, all selected. */
    void modele()
    {
        a_ = noeud(1, Point{40, 50});
        b_ = noeud(2, Point{140, 250});
        ab_ = arc(3, a_, b_);
        selectionner({a_, b_, ab_});
    }

    Formalism *formalism_ = nullptr;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *pi_ = nullptr, *arc_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
    // Null until the test calls modele().
    Objet a_ = nullptr, b_ = nullptr, ab_ = nullptr;
};

} // namespace lorvo_test

#endif
