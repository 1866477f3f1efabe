/* The About and start-up windows under X: the picture by its pixels, the
 * version lines through the text-drawing trap, the OK button and the keys
 * that close the window, the floating start-up window; and the values and
 * the rounding of the change-size windows. */
#include <gtest/gtest.h>

#include "tests/shell/shell_window_support.h"

#include "editor/model/console.h"
#include "editor/shell/about.h"
#include "editor/shell/changesize.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/winref.h"

#include <mac/Controls.h>
#include <mac/OSUtils.h>

#include <algorithm>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

std::vector<std::string> g_textes;
UniversalProcPtr g_drawString = nullptr;

/* DrawString through its slot: the text noted, then drawn. */
void noterTexte(ConstStr255Param s)
{
    g_textes.emplace_back(reinterpret_cast<const char *>(s + 1), s[0]);
    reinterpret_cast<void (*)(ConstStr255Param)>(g_drawString)(s);
}

WindowPtr g_cherchee = nullptr;
std::intptr_t estElle(wExt r)
{
    return (*r)->window == g_cherchee ? 1 : 0;
}

/* Whether the shell's registry still holds the window (read without
 * touching a window that may be gone). */
bool inscrite(WindowPtr w)
{
    g_cherchee = w;
    return SqSParcoursFenetre(estElle) != 0;
}

class AboutWindow : public ShellWindowTest {
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        g_textes.clear();
        g_drawString = NGetTrapAddress(0xA884, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&noterTexte), 0xA884 & 0x3FF, kToolboxTrapType);
    }
    /* The window the About procedure made: the front one. */
    static WindowPtr about()
    {
        return FrontWindow();
    }
};

TEST_F(AboutWindow, ShowsThePictureTheVersionLinesAndItsOKButton)
{
    Apropos(nullptr);
    WindowPtr w = about();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ApAboutFront());
    EXPECT_EQ(dialog_conventions().calls, std::vector<std::string>{"menus off"});
    EXPECT_EQ(g_countBeginDialog, 1);
    Rect port;
    SqGetWindowPortRect(&port, w);
    EXPECT_EQ(port.right - port.left, 457);
    EXPECT_EQ(port.bottom - port.top, 318);
    ControlHandle ok = reinterpret_cast<WindowPeek>(w)->controlList;
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(GetControlReference(ok), 1);
    Str255 titre;
    GetControlTitle(ok, titre);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(titre + 1), titre[0]), "OK");

    run_loop(400);
    const std::vector<std::string> attendus = {"Lorvo 2.8 SB6DR2", "The Lorvo team", "november 25th,2000",
                                               "Zentaro modelling platform", "", "lorvo@zentaro.org",
                                               "GNU gcc 2.8.1"};
    ASSERT_GE(g_textes.size(), attendus.size());
    EXPECT_EQ(std::vector<std::string>(g_textes.end() - static_cast<long>(attendus.size()), g_textes.end()), attendus);

    /* The picture: the node painted black at (30, 40)-(70, 70) of its frame
     * drawn where the picture says, white outside its frame line. */
    const Rect noeud{42, 32, 68, 68};
    const std::vector<std::uint32_t> p = pixels(w, noeud);
    ASSERT_FALSE(p.empty());
    int noirs = 0;
    for (std::uint32_t c : p)
        noirs += c == 0 ? 1 : 0;
    EXPECT_EQ(noirs, static_cast<int>(p.size())) << "the painted node";
    const Rect dehors{2, 2, 8, 8};
    for (std::uint32_t c : pixels(w, dehors))
        EXPECT_EQ(c, 0xFFFFFFu);
    EXPECT_FALSE(screenshot(w, "about_window").empty());

    /* Return closes it: its registration and its dialog level go. */
    key('\r');
    EXPECT_FALSE(ApAboutFront());
    EXPECT_FALSE(inscrite(w));
    EXPECT_EQ(dialog_conventions().calls, (std::vector<std::string>{"menus off", "menus on"}));
    EXPECT_EQ(g_countBeginDialog, 0);
}

TEST_F(AboutWindow, EnterAndEscapeCloseItToo)
{
    for (char c : {'\x03', '\x1B'}) {
        SCOPED_TRACE(static_cast<int>(c));
        Apropos(nullptr);
        WindowPtr w = about();
        ASSERT_TRUE(inscrite(w));
        key('x');
        EXPECT_TRUE(inscrite(w)) << "another key leaves it";
        key(c);
        EXPECT_FALSE(inscrite(w));
    }
}

TEST_F(AboutWindow, PartsOfTheWindow)
{
    Apropos(nullptr);
    WindowPtr w = about();
    struct Cas {
        Point pt;
        SInt16 partie;
    };
    const Cas cas[] = {{{10, 10}, 1},   {{190, 280}, 6}, {{210, 280}, 7}, {{230, 280}, 8}, {{280, 40}, 9},
                       {{310, 290}, 10}, {{310, 10}, 11}, {{280, 340}, 12}, {{150, 300}, 0}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.partie);
        Rect r{};
        EXPECT_EQ(ApGetWindowPart(&r, w, c.pt), c.partie);
    }
    Rect r{};
    EXPECT_EQ(ApGetWindowPart(&r, nullptr, Point{10, 10}), -1);
    ApGetItemRect(&r, 13);
    EXPECT_TRUE(EmptyRect(&r));
    key('\r');
}

TEST_F(AboutWindow, TheStartUpWindowFloatsAndGoesAway)
{
    ApStartingWindowBegin();
    WindowPtr w = FrontWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsFloating(w));
    EXPECT_EQ(reinterpret_cast<WindowPeek>(w)->controlList, nullptr) << "no OK button";
    /* Drawn at once, without an update event. */
    EXPECT_NE(std::find(g_textes.begin(), g_textes.end(), "Lorvo 2.8 SB6DR2"), g_textes.end());
    EXPECT_FALSE(screenshot(w, "startup_window").empty());
    ApStartingWindowEnd();
    EXPECT_FALSE(inscrite(w));
    EXPECT_FALSE(ApAboutFront());
    EXPECT_EQ(dialog_conventions().calls, (std::vector<std::string>{"menus off", "menus on"}));
    EXPECT_EQ(g_countBeginDialog, 0);
}

/* ---- Change-size values ------------------------------------------------------------ */

class ChangeSizeValues : public ShellWindowTest {};

TEST_F(ChangeSizeValues, FieldsAreReadInThirtyTwoBitsAndRefusedOutOfRange)
{
    struct Cas {
        std::string texte;
        bool valide;
        SInt32 valeur;
    };
    const Cas cas[] = {
        {"", true, -1},          {"7", true, 7},          {"13 Pt", true, 13},    {"2", true, 2},
        {"10000", true, 10000},  {"1", false, 0},         {"10001", false, 0},    {"abc", false, 0},
        {"-5", false, 0},        {"65537", false, 0},     {"4294967298", false, 0}, {" Pt", false, 0},
        {std::string(300, '5'), false, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte.substr(0, 20));
        Boolean valide = !c.valide;
        const SInt32 v = CsExtractValue(c.texte.data(), static_cast<SInt32>(c.texte.size()), &valide);
        EXPECT_EQ(valide != 0, c.valide);
        if (c.valide) {
            EXPECT_EQ(v, c.valeur);
        }
    }
}

TEST_F(ChangeSizeValues, EachSideMovesByHalfTheDifferenceRoundedDown)
{
    struct Cas {
        SInt16 avant, voulu, retrait, apres;
    };
    /* 7 on 10 gives 8; 13 gives 14; 8 gives 8; the floor also below zero. */
    const Cas cas[] = {{10, 7, 1, 8}, {10, 13, -2, 14}, {10, 8, 1, 8}, {10, 12, -1, 12}, {10, 10, 0, 10},
                       {2, 10000, -4999, 10000}, {10000, 2, 4999, 2}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.voulu);
        const SInt16 r = CsInsetOf(c.avant, c.voulu);
        EXPECT_EQ(r, c.retrait);
        EXPECT_EQ(c.avant - 2 * r, c.apres);
    }
}

} // namespace
} // namespace lorvo_test
