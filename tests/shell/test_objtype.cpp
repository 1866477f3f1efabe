/* The object-type information dialog as the user sees it: the real dialog
 * 1012 of the Dialog Manager over the graph window's formalism, its items
 * read back, the size handle dragged with the X pointer, OK and Cancel
 * through the dialog's procedure as the shell's loop calls it. */
#include "tests/shell/clipboard_support.h"

#include "editor/model/attribut.h"
#include "editor/shell/infowin.h"
#include "editor/shell/routing.h"
#include "editor/shell/rt_interne.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/window.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/OSUtils.h>
#include <mac/TextEdit.h>
#include <mac/Traps.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The console's field is the model suites' fake, whose TextEdit slots
 * complain of any other record: the dialog's own text fields go to the
 * real TextEdit; every other record is a dialog's. */
using SetSelectProc = void (*)(SInt32, SInt32, TEHandle);
using DeleteProc = void (*)(TEHandle);
using InsertProc = void (*)(const void *, SInt32, TEHandle);
SetSelectProc g_setSelect = nullptr;
DeleteProc g_delete = nullptr;
InsertProc g_insert = nullptr;

TEHandle g_console = nullptr;

bool du_dialogue(TEHandle te)
{
    return te && te != g_console;
}

template <typename P>
P reel(UInt16 trap)
{
    return reinterpret_cast<P>(lg_toolbox_base_traptable[trap & 0x3FF]);
}

void tri_setselect(SInt32 a, SInt32 b, TEHandle te)
{
    (du_dialogue(te) ? reel<SetSelectProc>(0xA9D1) : g_setSelect)(a, b, te);
}
void tri_delete(TEHandle te)
{
    (du_dialogue(te) ? reel<DeleteProc>(0xA9D7) : g_delete)(te);
}
void tri_insert(const void *t, SInt32 n, TEHandle te)
{
    (du_dialogue(te) ? reel<InsertProc>(0xA9DE) : g_insert)(t, n, te);
}

/* ModalDialog as a user of the rounding dialog: types 7 into its field
 * (item 6), then presses OK; the calls it answered. */
int g_modal = 0;
void modal_arrondi(ModalFilterUPP, SInt16 *itemHit)
{
    WindowPtr d = FrontWindow();
    if (g_modal++ == 0) {
        SqSetDIText(d, 6, P("7"));
        *itemHit = 6;
    } else {
        *itemHit = 1;
    }
}

class ObjectTypeDialog : public ClipboardModel {
protected:
    void SetUp() override
    {
        ClipboardModel::SetUp();
        g_console = console_field_ ? console_field_->te() : nullptr;
        g_setSelect = reinterpret_cast<SetSelectProc>(NGetTrapAddress(0xA9D1 & 0x3FF, kToolboxTrapType));
        g_delete = reinterpret_cast<DeleteProc>(NGetTrapAddress(0xA9D7 & 0x3FF, kToolboxTrapType));
        g_insert = reinterpret_cast<InsertProc>(NGetTrapAddress(0xA9DE & 0x3FF, kToolboxTrapType));
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&tri_setselect), 0xA9D1 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&tri_delete), 0xA9D7 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&tri_insert), 0xA9DE & 0x3FF, kToolboxTrapType);
        OiInit();
        nom_ = AtCreerAttributT(P("name"), "Name", 4, "c", 1, "p1", 2, 0, 0);
        ASSERT_NE(nom_, nullptr);
        AtSetDefaultPos(nom_, Point{44, 4});
        CfAddAttributT(node_, nom_);
    }
    void TearDown() override
    {
        if (WindowPtr d = OiGetDialog())
            appuyer(d, 2);
        OiTerminate();
        ClipboardModel::TearDown();
    }
    static std::string texte(WindowPtr d, SInt16 item)
    {
        Str255 s;
        SqGetDIText(d, item, s);
        return from_p(s);
    }
    /* The item as the shell's loop hands it to the dialog's procedure. */
    static void appuyer(WindowPtr d, SInt16 item, EventRecord *e = nullptr)
    {
        EventRecord vide{};
        SqDialogEventProc proc = GetDialogEventProcPtr(d);
        ASSERT_NE(proc, nullptr);
        SetPort(d);
        proc(item, e ? e : &vide);
    }
    /* The update events the shell's loop would take, as it takes them. */
    static void mettre_a_jour()
    {
        for (int i = 0; i < 20; ++i) {
            x_pump(10);
            EventRecord e{};
            while (GetNextEvent(updateMask, &e))
                SqDispatchEvent(&e);
        }
    }
    static Point taille(TypeObjet *t)
    {
        Point p;
        CfGetTaille(&p, t);
        return p;
    }
    /* The size handle in the bottom-right corner of the node drawn a third
     * of the way into the preview (item 7), dragged by (dx, dy) with the X
     * pointer while the dialog tracks it. */
    void tirer_poignee(WindowPtr d, int dx, int dy)
    {
        x_pump(200);
        SInt16 kind = 0;
        Handle h = nullptr;
        Rect apercu;
        GetDialogItem(d, 7, &kind, &h, &apercu);
        const int ov = apercu.top + (apercu.bottom - apercu.top) / 3, oh = apercu.left + (apercu.right - apercu.left) / 3;
        const Point avant = taille(node_);
        const int hx = oh + avant.h - 2, hy = ov + avant.v - 2;
        int rx = 0, ry = 0, fx = 0, fy = 0;
        x_root_point(lg_window_gui_window(d), hx, hy, &rx, &ry);
        x_root_point(lg_window_gui_window(d), hx + dx, hy + dy, &fx, &fy);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        x_button(1, true);
        EventRecord e{};
        bool vu = false;
        for (int i = 0; i < 100 && !vu; ++i) {
            x_pump(10);
            vu = GetNextEvent(mDownMask, &e);
        }
        /* The drag goes on while the dialog tracks it. */
        const std::string xdo = "DISPLAY=" + x_display() + " xdotool ";
        x_run("(sleep 0.3; " + xdo + "mousemove " + std::to_string(fx - dx / 2) + " " +
              std::to_string(fy - dy / 2) + "; sleep 0.2; " + xdo + "mousemove " + std::to_string(fx) + " " +
              std::to_string(fy) + "; sleep 0.3; " + xdo + "mouseup 1) >/dev/null 2>&1 &");
        if (vu)
            SqDispatchEvent(&e);
        ASSERT_TRUE(vu);
    }
    AttributT *nom_ = nullptr;
};

TEST_F(ObjectTypeDialog, OpensOnTheTypeWithItsFirstAttributeAndCancelForgets)
{
    OiInfo(node_);
    WindowPtr d = OiGetDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(FrontWindow(), d);
    EXPECT_NE(GetWDHandler(d), nullptr) << "registered with the shell";
    EXPECT_EQ(texte(d, 4), "1");
    EXPECT_EQ(texte(d, 6), "Place");
    EXPECT_EQ(texte(d, 9), "Name");
    EXPECT_EQ(texte(d, 11), "p1");
    mettre_a_jour();
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), testing::TempDir() + "objtype_dialog.png"));
    /* Edits stay in the dialog: Cancel leaves the formalism alone. */
    SqSetDIText(d, 6, P("Renamed"));
    appuyer(d, 6);
    appuyer(d, 2);
    EXPECT_EQ(OiGetDialog(), nullptr);
    Str255 n;
    CfGetNomExterneType(n, node_);
    EXPECT_EQ(from_p(n), "Place");
}

TEST_F(ObjectTypeDialog, OKWritesTheNamesAndValuesIntoTheFormalism)
{
    OiInfo(node_);
    WindowPtr d = OiGetDialog();
    ASSERT_NE(d, nullptr);
    SqSetDIText(d, 6, P("Station"));
    appuyer(d, 6);
    SqSetDIText(d, 9, P("Label"));
    appuyer(d, 9);
    SqSetDIText(d, 11, P("none"));
    appuyer(d, 11);
    appuyer(d, 1);
    EXPECT_EQ(OiGetDialog(), nullptr);
    Str255 s;
    CfGetNomExterneType(s, node_);
    EXPECT_EQ(from_p(s), "Station");
    AtGetNomExterneAttribut(s, nom_);
    EXPECT_EQ(from_p(s), "Label");
    AtGetLibDefaut(s, nom_);
    EXPECT_EQ(from_p(s), "none");
}

TEST_F(ObjectTypeDialog, TheSizeChangesOnlyOnOKAfterTheHandleIsDragged)
{
    Objet n = noeud(1, Point{40, 50});
    OiInfo(node_);
    WindowPtr d = OiGetDialog();
    ASSERT_NE(d, nullptr);
    const Point avant = taille(node_);
    /* The preview's size handle, a black square of 4 in the node's
     * bottom-right corner, as the server shows it where the drag leaves
     * that corner, outside the node as it was. */
    SInt16 kind = 0;
    Handle h = nullptr;
    Rect apercu;
    GetDialogItem(d, 7, &kind, &h, &apercu);
    const int coin_h = apercu.left + (apercu.right - apercu.left) / 3 + avant.h + 20,
              coin_v = apercu.top + (apercu.bottom - apercu.top) / 3 + avant.v + 10;
    auto encre = [&] { return x_non_white_pixels(lg_window_gui_window(d), coin_h - 4, coin_v - 4, 4, 4); };
    ASSERT_NO_FATAL_FAILURE(tirer_poignee(d, 20, 10));
    ASSERT_EQ(OiGetDialog(), d);
    const Point pendant = taille(node_);
    EXPECT_EQ(pendant.h, avant.h) << "not before OK";
    EXPECT_EQ(pendant.v, avant.v);
    mettre_a_jour();
    EXPECT_EQ(encre(), 16) << "the preview followed the drag";
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(d), testing::TempDir() + "objtype_resized.png"));
    appuyer(d, 1);
    const Point apres = taille(node_);
    EXPECT_EQ(apres.h, avant.h + 20);
    EXPECT_EQ(apres.v, avant.v + 10);
    /* The centre kept its place in proportion. */
    Point c;
    CfGetCentre(&c, node_);
    EXPECT_EQ(c.h, 30 * apres.h / avant.h);
    EXPECT_EQ(c.v, 20 * apres.v / avant.v);
    (void)n;
}

/* The arcs of the nodes of a type resized on OK are queued for routing,
 * and the task "Rout" puts their ends on the nodes' new borders. */
TEST_F(ObjectTypeDialog, OKReRoutesTheArcsOfTheResizedType)
{
    Rt1Init();
    Objet a = noeud(1, Point{40, 50}), b = noeud(2, Point{40, 300});
    Objet x = arc(3, a, b);
    auto router = [] {
        for (int i = 0; i < 100 && RtTache(); ++i) {
        }
        return NbElementListe(RtEtat().file1) == 0 && NbElementListe(RtEtat().file2) == 0;
    };
    /* The end of the arc at the object, relative to its top-left corner. */
    auto bout = [x](Objet o) {
        Point p{-1, -1};
        ArPtGetPositionPtc(ArGetObjDepart(x) == o ? ArGetPtcDepart(x) : ArGetPtcArrivee(x), &p);
        return std::to_string(p.v) + "," + std::to_string(p.h);
    };
    Rt1Routage(x);
    ASSERT_TRUE(router());
    /* The arc runs level between the two centres, from the middle of a's
     * right face to the middle of b's left face. */
    const Point avant = taille(node_);
    EXPECT_EQ(bout(a), std::to_string(avant.v / 2) + "," + std::to_string(avant.h));
    EXPECT_EQ(bout(b), std::to_string(avant.v / 2) + ",0");

    OiInfo(node_);
    WindowPtr d = OiGetDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(tirer_poignee(d, 20, 10));
    EXPECT_EQ(NbElementListe(RtEtat().file1), 0) << "nothing is queued before OK";
    appuyer(d, 1);
    const Point apres = taille(node_);
    ASSERT_EQ(apres.h, avant.h + 20);
    ASSERT_EQ(apres.v, avant.v + 10);
    EXPECT_EQ(ListeCopieDe<Objet>(RtEtat().file1), std::vector<Objet>{x}) << "the arc waits for its routing";
    ASSERT_TRUE(router());
    /* The arc keeps its level line: its end at a moves out onto a's grown
     * right face, its end at b stays on b's left face. */
    EXPECT_EQ(bout(a), std::to_string(avant.v / 2) + "," + std::to_string(apres.h));
    EXPECT_EQ(bout(b), std::to_string(avant.v / 2) + ",0");
}

TEST_F(ObjectTypeDialog, ALabelInsideTheNodeForbidsResizingWithAMessage)
{
    AttributT *dedans = AtCreerAttributT(P("tokens"), "tokens", 6, "c", 1, "", 0, 0, 0);
    ASSERT_NE(dedans, nullptr);
    dedans->inObject = 1;
    CfAddAttributT(node_, dedans);
    OiInfo(node_);
    WindowPtr d = OiGetDialog();
    ASSERT_NE(d, nullptr);
    SInt16 kind = 0;
    Handle h = nullptr;
    Rect apercu;
    GetDialogItem(d, 7, &kind, &h, &apercu);
    const Point avant = taille(node_);
    Point p = {static_cast<SInt16>(apercu.top + (apercu.bottom - apercu.top) / 3 + avant.v - 2),
               static_cast<SInt16>(apercu.left + (apercu.right - apercu.left) / 3 + avant.h - 2)};
    SetPort(d);
    LocalToGlobal(&p);
    EventRecord e{};
    e.what = mouseDown;
    e.where = p;
    (void)take_console();
    appuyer(d, 7, &e);
    EXPECT_NE(take_console().find("You cannot resize this type of node because its size depends of its labels."),
              std::string::npos);
    appuyer(d, 1);
    EXPECT_EQ(taille(node_).h, avant.h);
}

TEST_F(ObjectTypeDialog, ABendPointTypeAsksTheDefaultRoundingInstead)
{
    g_modal = 0;
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&modal_arrondi), 0xA991 & 0x3FF, kToolboxTrapType);
    ASSERT_EQ(CfGetCourbure(pi_), 16);
    OiInfo(pi_);
    EXPECT_EQ(OiGetDialog(), nullptr) << "the type dialog does not open";
    EXPECT_EQ(g_modal, 2);
    EXPECT_EQ(CfGetCourbure(pi_), 7);
}

TEST_F(ObjectTypeDialog, AnArcTypeIsRenamedAndShowsNoNode)
{
    OiInfo(arc_);
    WindowPtr d = OiGetDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(texte(d, 6), "Arc");
    EXPECT_EQ(texte(d, 9), "") << "an arc type without attributes has none current";
    SqSetDIText(d, 6, P("Flow"));
    appuyer(d, 6);
    appuyer(d, 1);
    Str255 s;
    CfGetNomExterneType(s, arc_);
    EXPECT_EQ(from_p(s), "Flow");
}

} // namespace
} // namespace lorvo_test
