/* The mouse tools' suites: a real graph window over a formalism of a node
 * and a box type, its sheet on a grid of 10, presses handed to the tools as
 * the graph window hands them, drags typed on the X server by xdotool while
 * a tool follows the mouse, and the refusals heard (the beeps are the real
 * SysBeep's, read from the OS utilities' count). */
#ifndef LORVO_TESTS_SHELL_TOOLS_FIXTURE_H
#define LORVO_TESTS_SHELL_TOOLS_FIXTURE_H

#include "tests/shell/shell_test_support.h"
#include "tests/shell/tool_choice.h"
#include "tests/shell/announce_spy.h"

#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/cl_interne.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/drawing.h"
#include "editor/shell/forms.h"
#include "editor/protocol/definition.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/shell.h"
#include "editor/shell/tools.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Menus.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {

/* The write-disable procedure's calls. */
std::vector<SInt16> &tools_refusals();

/* The modifier keys of a press. */
struct Touches {
    bool commande = false;
    bool option = false;
    bool majuscule = false;
};

class MouseTools : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        static const bool outils = (CmInit(), ClInit(), DrInit(), FoInstalle(), true);
        (void)outils;
        announced().clear();
        tools_refusals().clear();
        forget_beeps();
        /* No paste position nor label edit left by an earlier test. */
        DrResetPos();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_NO_FATAL_FAILURE(hide_palette(formalism_));
        node_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", {40, 60}, {20, 30});
        box_ = type(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box", {100, 200}, {50, 100});
        /* Places matter to the syntax and the platform hears of them. */
        CfSetImportance(node_, 2 | kCfInteractif);
        CfSetImportance(box_, 0);
        ASSERT_EQ(FiCreateStructFichier(&fichier_, nullptr, 1), noErr);
        FiAddInOpenFileList(fichier_);
        McInitMContextFromFichier(&contexte_, fichier_);
        McSetFormalism(&contexte_, formalism_);
        McSetName(&contexte_, P("Main"));
        (void)FnFinLectureFichier(1);
        McSetFeuille(&contexte_, nullptr);
        /* Read: the document is open to changes, and drawn. */
        FiSetLock(fichier_, 0);
        const std::string wi = "WI(-1,100,62,20,381,581,0,0,5,5)";
        CaSauveCommande(wi.data(), static_cast<SInt32>(wi.size()));
        ASSERT_EQ(WiReceptionMessage(&contexte_, wi.data(), static_cast<SInt32>(wi.size())), noErr);
        vue_ = McGetFenetre(&contexte_);
        ASSERT_NE(vue_, nullptr);
        feuille_ = FnGetFeuille(vue_);
        ASSERT_NE(feuille_, nullptr);
        feuille_->grille = 1;
        feuille_->pas1 = 10;
        feuille_->pas2 = 10;
        ASSERT_TRUE(x_until([this] { return x_window_drawn(lg_window_gui_window(FnGetWindow(vue_))); }))
            << "waited for the document's window viewable with its exposures taken";
        (void)take_console();
    }
    void TearDown() override
    {
        (void)TtSetObjetTE(nullptr, Point{0, 0}, 0);
        DrResetPos();
        (void)FnFinLectureFichier(1);
        if (fichier_)
            (void)FiAskClose(fichier_, nullptr);
        x_pump(50);
        WiTerminate();
        ShellTest::TearDown();
    }
    TypeObjet *type(TypeObjet *t, const std::string &nom, Point taille, Point centre)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, P(nom));
        CfSetNomExterneType(t, P(nom));
        CfSetTaille(t, taille);
        CfSetCentre(t, centre);
        MFAttachToGroup(formalism_, t, 15);
        /* Drawn as a rectangle, in black, one pixel wide, as a formalism's
         * styles would have it. */
        if (CfGetClasse(t) != kCfArc)
            t->procDessin = EsGetProcDessin(3);
        static const Pattern noir = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
        for (UInt8 sel : {0, 1}) {
            CfSetPattern(CfGetMiseValeur(t, sel), &noir);
            CfSetEpaisseur(CfGetMiseValeur(t, sel), 1);
        }
        return t;
    }
    /* The press with the tool; the node it made, if any. */
    Objet presser(TypeObjet *outil, Point p, bool majuscule = false)
    {
        const std::vector<Objet> avant = noeuds();
        const ToolChoice choix(FeGetFormalism(feuille_), outil);
        SetPort(FnGetWindow(vue_));
        ClMouseDown(vue_, p, false, false, majuscule, false, 1);
        return nouveau(avant);
    }
    std::vector<Objet> noeuds() { return ListeCopieDe<Objet>(feuille_->noeuds); }
    Objet nouveau(const std::vector<Objet> &avant) { return nouveau(avant, noeuds()); }
    /* The first object of apres that avant does not hold. */
    static Objet nouveau(const std::vector<Objet> &avant, const std::vector<Objet> &apres)
    {
        for (Objet o : apres)
            if (std::find(avant.begin(), avant.end(), o) == avant.end())
                return o;
        return nullptr;
    }
    static std::string pos(Objet o)
    {
        Point p;
        NoGetPos(&p, o);
        return std::to_string(p.v) + "," + std::to_string(p.h);
    }

    /* The offset the clipboard gives a pasted position now: after the
     * pasted drawing's frame r when one is given (the frame is read first,
     * as a paste reads it), else as it stands. */
    static Point decalage_collage(const Rect *r = nullptr)
    {
        const SInt16 avant = g_CommandFrom;
        g_CommandFrom = kFromPaste;
        if (r)
            (void)CcRC(r->top, r->left, r->bottom, r->right);
        SInt32 h = 0, v = 0;
        DrGetNewPos(&h, &v);
        g_CommandFrom = avant;
        return Point{SInt16(v), SInt16(h)};
    }
    /* Presses at the window point p with the tool, then, while the tool
     * follows the mouse, xdotool moves it through the points and releases
     * the button. */
    void glisser(TypeObjet *outil, Point p, const std::vector<Point> &chemin, Touches touches = {});
    /* A click typed on the X server at the window point p with the tool,
     * its press fetched from the event queue and dispatched by the shell
     * as the event loop does; the press's point in the window, or
     * {-1, -1} when no press came. */
    Point cliquer_au_serveur(TypeObjet *outil, Point p);
    /* A press with the button already up. */
    void cliquer(TypeObjet *outil, Point p, Touches touches = {}, SInt16 clics = 1);
    /* A node of the type centred on the model point (no grid involved). */
    Objet noeud_en(TypeObjet *t, Point centre);
    std::vector<Objet> arcs() { return ListeCopieDe<Objet>(feuille_->arcs); }
    /* Draws what the view shows, as its update would, then writes a PNG of
     * the window under the test's temporary directory. */
    bool photo(const std::string &nom);
    /* The object's rectangle as "top,left,bottom,right". */
    static std::string rect(Objet o);

    Formalism *formalism_ = nullptr;
    TypeObjet *node_ = nullptr;
    TypeObjet *box_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
};

void refuser(SInt16 raison);

/* GetMouse heard through its slot for as long as the watch lives: the real
 * GetMouse runs, then the watcher with the number of the call (1 first),
 * as the tools read the mouse while they follow it. */
class GetMouseWatch {
public:
    explicit GetMouseWatch(std::function<void(int)> watcher);
    ~GetMouseWatch();
    GetMouseWatch(const GetMouseWatch &) = delete;
    GetMouseWatch &operator=(const GetMouseWatch &) = delete;
};

} // namespace lorvo_test

#endif
