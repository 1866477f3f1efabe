/* Views of a sheet: the creation's rectangle and title, the mapping between
 * sheet coordinates and pixels, the scale and its bounds, the module's view
 * references when a view goes, and where lines being read go. */
#include "tests/model/documents_test_support.h"

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

class FenetreTest : public DocumentsTest {};

TEST_F(FenetreTest, AFirstViewWithoutRectangleTakesItsSizeFromTheGrowRectangle)
{
    g_docs.grow = {40, 0, 296, 500};
    Str255 t;
    StrPCCpy(t, "Doc");
    Fenetre *vue = FnCreerFenetre(nullptr, t, 3, 0, 250, nullptr, nullptr, nullptr);
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(g_docs.appels.front(), "WiAddWind Doc.3 0 0 246 152 100");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(t + 1), t[0]), "Doc.3");
    EXPECT_EQ(FnGetNoFenetre(vue), 3);
    EXPECT_EQ(FnGetVisible(vue), 1);
    MiseValeur *fond = FnGetMiseValeur(vue);
    ASSERT_NE(fond, nullptr);
    EXPECT_EQ(fond->couleur.red, 0xFFFF);
    EXPECT_EQ(fond->motif.pat[0], 0);

    /* A second view without a rectangle copies the active view's. */
    fake_window(vue)->logi = {10, 20, 110, 220};
    FnActive(vue);
    Fenetre *autre = FnCreerFenetre(nullptr, nullptr, 4, 0, 300, nullptr, nullptr, nullptr);
    EXPECT_EQ(calls_starting("WiAddWind").back(), "WiAddWind .4 10 20 110 220 100");
    /* With a rectangle the scale given holds. */
    Rect r = {0, 0, 50, 60};
    Fenetre *troisieme = FnCreerFenetre(nullptr, nullptr, 5, 0, 300, &r, nullptr, nullptr);
    EXPECT_EQ(calls_starting("WiAddWind").back(), "WiAddWind .5 0 0 50 60 300");
    for (Fenetre *v : {vue, autre, troisieme})
        FnDispose(v);
}

struct CasMapping {
    Rect logi, reel;
    Point sheet, pixels;
};

TEST_F(FenetreTest, SheetPointsAndPixelsMapProportionallyBothWays)
{
    const CasMapping cas[] = {
        {{0, 0, 400, 600}, {0, 0, 200, 300}, {100, 300}, {50, 150}},        /* 50 % */
        {{0, 0, 100, 100}, {0, 0, 400, 400}, {25, 10}, {100, 40}},          /* 400 % */
        {{100, 200, 300, 400}, {0, 0, 200, 200}, {150, 250}, {50, 50}},     /* scrolled */
        {{0, 0, 200, 200}, {0, 0, 200, 200}, {-10, 30}, {-10, 30}},         /* 100 %, off the top */
    };
    Fenetre *vue = new_view();
    for (const CasMapping &c : cas) {
        fake_window(vue)->logi = c.logi;
        fake_window(vue)->reel = c.reel;
        Point p = c.sheet;
        FnMapPointReel(vue, &p);
        EXPECT_EQ(p.v, c.pixels.v);
        EXPECT_EQ(p.h, c.pixels.h);
        FnMapPointLogi(&p, vue);
        EXPECT_EQ(p.v, c.sheet.v);
        EXPECT_EQ(p.h, c.sheet.h);
        Rect r = {c.sheet.v, c.sheet.h, static_cast<SInt16>(c.sheet.v + 20), static_cast<SInt16>(c.sheet.h + 40)};
        FnMapRectReel(&r, vue);
        EXPECT_EQ(r.top, c.pixels.v);
        EXPECT_EQ(r.left, c.pixels.h);
    }
    /* A null view maps through all-zero rectangles and says nothing. */
    Rect nul;
    FnGetRectLogi(&nul, nullptr);
    EXPECT_EQ(rect_text(nul), "0 0 0 0");
    FnDispose(vue);
}

TEST_F(FenetreTest, ScalesOutsideWhatTheWindowAcceptsAreRefusedWithAMessage)
{
    Fenetre *vue = new_view();
    struct {
        SInt16 echelle;
        bool accepte;
    } cas[] = {{0, false}, {2, false}, {3, true}, {100, true}, {3200, true}, {3201, false}, {-5, false}};
    for (auto c : cas) {
        g_docs.appels.clear();
        take_messages();
        const SInt16 avant = FnGetEchelle(vue);
        EXPECT_EQ(FnSetEchelle(vue, c.echelle), c.accepte) << c.echelle;
        if (c.accepte) {
            EXPECT_EQ(FnGetEchelle(vue), c.echelle);
            EXPECT_EQ(calls_starting("WiSetEchelle"), std::vector<std::string>{"WiSetEchelle " +
                                                                               std::to_string(c.echelle)});
            EXPECT_TRUE(take_messages().empty());
        } else {
            EXPECT_EQ(FnGetEchelle(vue), avant);
            EXPECT_TRUE(calls_starting("WiSetEchelle").empty());
            auto m = take_messages();
            ASSERT_EQ(m.size(), 1u) << c.echelle;
            EXPECT_NE(m[0].find("Fn SetEchelle:scale out of 3..3200 refused: " + std::to_string(c.echelle)),
                      std::string::npos)
                << m[0];
        }
    }
    EXPECT_FALSE(FnSetEchelle(nullptr, 100));
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn SetEchelle:pFenetre==NULL"});
    EXPECT_EQ(FnGetEchelle(nullptr), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn GetEchelle:pFenetre==NULL"});
    FnDispose(vue);
}

TEST_F(FenetreTest, DisposingOfAViewClearsEveryReferenceToIt)
{
    Fenetre *vue = new_view();
    Fenetre *autre = new_view();
    FnActive(vue);
    FnSetResultat(vue);
    FnSetDestination(vue);
    EXPECT_EQ(FnGetFenetreDestination(), vue);
    FnDispose(vue);
    EXPECT_EQ(FnGetFenetreCourante(), nullptr);
    EXPECT_EQ(FnGetResultat(), nullptr);
    EXPECT_EQ(FnGetFenetreDestination(), nullptr);

    /* Disposing of another view leaves the references to this one. */
    Fenetre *troisieme = new_view();
    FnSetResultat(troisieme);
    FnActive(autre);
    FnDispose(troisieme);
    EXPECT_EQ(FnGetFenetreCourante(), autre);
    EXPECT_EQ(FnGetResultat(), nullptr);
    FnDispose(autre);
    FnDispose(nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### FnDispose:pFenetre==NULL"});
}

TEST_F(FenetreTest, HidingTheActiveViewLeavesNoActiveView)
{
    Fenetre *vue = new_view();
    FnActive(vue);
    FnHide(vue);
    EXPECT_EQ(FnGetFenetreCourante(), nullptr);
    EXPECT_EQ(FnGetVisible(vue), 0);
    g_docs.appels.clear();
    FnSelectWindow(vue);
    EXPECT_EQ(g_docs.appels, (std::vector<std::string>{"WiShow", "WiSelectWindow"}));
    EXPECT_EQ(FnGetVisible(vue), 1);
    FnDispose(vue);
}

TEST_F(FenetreTest, TheDestinationOfLinesDependsOnWhatIsBeingRead)
{
    Fenetre *active = new_view();
    Fenetre *resultat = new_view();
    Fenetre *destination = new_view();
    FnActive(active);

    /* Nothing read, no result view: the active view. */
    EXPECT_EQ(FnGetFenetreDestination(), active);
    /* The result view when nothing is read. */
    FnSetResultat(resultat);
    EXPECT_EQ(FnGetFenetreDestination(), resultat);
    /* A file read before its first view: the active view, with the message. */
    g_docs.lecture = true;
    take_messages();
    EXPECT_EQ(FnGetFenetreDestination(), active);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn GetFenetreDestination before WI"});
    /* The destination view wins over everything. */
    FnSetDestination(destination);
    EXPECT_EQ(FnGetFenetreDestination(), destination);
    FnSetDestination(nullptr);
    FnSetResultat(nullptr);
    g_docs.lecture = false;
    EXPECT_EQ(FnFinLectureFichier(0), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn FinLectureFichier:gFenetreLectureFichier==NULL"});
    for (Fenetre *v : {active, resultat, destination})
        FnDispose(v);
}

TEST_F(FenetreTest, TextLinesGoToATextWindowElseToTheConsole)
{
    Fenetre *vue = new_view();
    fake_window(vue)->tx = 1;
    MContext c;
    McInitMContext(&c);
    McSetFenetre(&c, vue);
    g_docs.lecture = true;
    FnPasseText(&c, "hello", 5);
    EXPECT_EQ(calls_starting("WiPutText"), (std::vector<std::string>{"WiPutText hello", "WiPutText \n"}));
    fake_window(vue)->tx = 0;
    take_console();
    FnPasseText(&c, "plain", 5);
    EXPECT_EQ(take_console(), "plain\n");
    g_docs.lecture = false;
    FnPasseText(&c, "late", 4);
    EXPECT_NE(take_console().find("Fn PasseText and file is not being read"), std::string::npos);
    FnDispose(vue);
}

} // namespace
} // namespace lorvo_test
