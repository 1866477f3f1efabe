/* The reception chain: the entry's steps, the links of the formalism
 * definition, the connection and the service list, and their results. */
#include "tests/protocol/protocol_test_support.h"

#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"
#include "editor/shell/debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using namespace std::string_literals;

class VekoChain : public VekoFixture {
protected:
    /* The handlers' calls without the cursor's. */
    std::vector<std::string> handler_calls() const
    {
        std::vector<std::string> calls;
        for (const std::string &c : g_protocol.appels)
            if (c.rfind("Cu", 0) != 0)
                calls.push_back(c);
        return calls;
    }
};

struct LineCase {
    std::string line;
    OSErr result;
    std::vector<std::string> calls;   /* handlers reached */
    std::vector<std::string> queued;  /* lines the chain sent back */
    std::string console;              /* the whole console text */
};

const std::string kLastChar = "### Da ReceptionMessage:Last char is not a ')' ??? ";

std::string separator(const std::string &line, std::size_t column, char expected, const std::string &found)
{
    return "### " + line + "\n### " + std::string(column, ' ') + "| Separator problem: Waiting for <" + expected +
           ">, receiving <" + found + ">\n";
}

TEST_F(VekoChain, LinesThroughTheWholeChain)
{
    const std::string tooBig = "### Ca GetNumerique:the integer does not fit in 32 bits\n";
    const LineCase cases[] = {
        {"// a comment", 0, {}, {}, ""},
        {"-- another one", 0, {}, {}, ""},
        {"", -50, {}, {}, ""},
        {"E", -50, {}, {}, ""},
        {"EC", -50, {}, {}, ""},
        {"EC(", -50, {}, {}, ""},
        {"EC(5)", 0, {}, {"EC(5)"}, ""},
        {"  <- EC(5)", 0, {}, {"EC(5)"}, ""},
        {"f <- EC(7)", 0, {}, {"EC(7)"}, ""},
        {"f <-", -50, {}, {}, kLastChar + "f <-\n### f <-\n"},
        {"EC(70000)", 0, {}, {"EC(4464)"}, ""},
        {"EC(-3)", 0, {}, {"EC(-3)"}, ""},
        {"XX(1)", -50, {}, {}, "### XX(1)\n"},
        {"EC 5)", -50, {}, {}, separator("EC 5)", 2, '(', " ") + "### EC 5)\n"},
        {"EC(5", -50, {}, {}, kLastChar + "EC(5\n" + separator("EC(5", 4, ')', "") + "### EC(5\n"},
        {"EC(5,6)", -50, {}, {}, separator("EC(5,6)", 4, ')', ",") + "### EC(5,6)\n"},
        {"EC(\0)"s, -50, {}, {}, "### EC(\0)\n"s},
        {"TD()", 0, {}, {}, ""},
        {"TD(3:a,))", 0, {}, {}, ""},
        {"ZC(12)", 0, {}, {}, "Install problem 12\n"},
        {"TL()", 0, {"CcTL"}, {}, ""},
        {"FL()", 0, {"CcFL"}, {}, ""},
        {"VI(3:svc,,1,2)", 0, {"CcVI 3:svc - 1 2"}, {}, ""},
        {"VI(3:svc,2:ok,70000,-1)", 0, {"CcVI 3:svc 2:ok 4464 -1"}, {}, ""},
        {"AS(1:a,2:bc)", 0, {"CcAS 1:a 2:bc"}, {}, ""},
        {"FS()", 0, {"CcFS"}, {}, ""},
        {"SS()", 0, {"CcSS"}, {}, ""},
        {"KO(1,2:ab,3)", 0, {"CcKO 1 2:ab 3"}, {}, ""},
        {"OS(1:x)", 0, {"CcOS 1:x"}, {}, ""},
        {"RS(1:y)", 0, {"CcRS 1:y"}, {}, ""},
        {"SC(5:login)", 0, {"CcSC 5:login"}, {}, ""},
        {"VE(3:1.0)", 0, {"CcVE 3:1.0"}, {}, ""},
        {"OC(1,2)", 0, {"CcOC 1 2"}, {}, ""},
        {"SO(,3:def)", 0, {"CcSO - 3:def"}, {}, ""},
        {"DO(3:int,3:ext,2)", 0, {"CcDO - 3:int 3:ext 2"}, {}, ""},
        {"VM(1,2,3)", 0, {"CcVM - 1 2 3"}, {}, ""},
        {"AU(1,2,3)", 0, {"CcAU 1 2 3"}, {}, ""},
        {"AU(3:Arc,4:Node,,,4:Node,1:p,2)", 0, {"CcAU2 3:Arc 4:Node - 0 4:Node 1:p 2"}, {}, ""},
        {"EY(-2,1:a,1:b,1:c,1:d,5,6:Geneva,1,2,3,4,5,6,7,8)", 0,
         {"CcEY 1:a 1:b 1:c 1:d 5 6:Geneva 1 2 3 4 5 6 7 8"}, {}, ""},
        {"EY(-1,1:a)", -50, {}, {}, "### DaReceptMessage:EY:the first parameter is not -2\n### EY(-1,1:a)\n"},
        {"FA()", 0, {"CcFA"}, {}, ""},
        {"FA(1)", -50, {}, {}, separator("FA(1)", 3, ')', "1") + "### FA(1)\n"},
        {"AT(1,4:name,2)", 0, {"CcAT 1 4:name 2"}, {}, ""},
        {"ET(2:ab)", 0, {"CcET 2:ab"}, {}, ""},
        {"OB(3,1)", 0, {"CcOB 3 1"}, {}, ""},
        {"SC(9:x)", -50, {}, {}, "### Ca GetChaine:length 9 does not fit in the line\n### SC(9:x)\n"},
        {"OC(123456789012,1)", -50, {}, {}, tooBig + "### OC(123456789012,1)\n"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        g_protocol.appels.clear();
        EXPECT_EQ(receive(c.line), c.result);
        EXPECT_EQ(handler_calls(), c.calls);
        EXPECT_EQ(drain(), c.queued);
        EXPECT_EQ(take_console(), c.console);
    }
}

TEST_F(VekoChain, AFalseHandlerPassesTheLineOnOrStopsTheReading)
{
    g_protocol.reponse = 0;
    const LineCase cases[] = {
        {"AS(1:a,2:bc)", -50, {"CcAS 1:a 2:bc"}, {}, "### AS(1:a,2:bc)\n"},
        {"FA()", -50, {"CcFA"}, {}, "### FA()\n"},
        {"VM(9,0,0)", -4, {"CcVM - 9 0 0"}, {}, ""},
        {"TL()", -50, {"CcTL"}, {}, "### TL()\n"},
        {"VI(1:s,,0,0)", -50, {"CcVI 1:s - 0 0"}, {}, "### VI(1:s,,0,0)\n"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        g_protocol.appels.clear();
        EXPECT_EQ(receive(c.line), c.result);
        EXPECT_EQ(handler_calls(), c.calls);
        EXPECT_EQ(take_console(), c.console);
    }
}

TEST_F(VekoChain, TextOnlyModeHandsEveryLineToTheView)
{
    EXPECT_EQ(receive("TO()"), 0);
    EXPECT_EQ(receive("EC(5)"), 0);
    EXPECT_EQ(receive("x"), 0);
    EXPECT_EQ(g_protocol.textes, (std::vector<std::string>{"EC(5)", "x"}));
    EXPECT_TRUE(drain().empty());
    DaTrace();
    EXPECT_EQ(take_console(), "DaTrace:texteOnly=true\n");
    DaFinLecture();
    EXPECT_EQ(receive("EC(5)"), 0);
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(5)"}));
    DaTrace();
    EXPECT_EQ(take_console(), "DaTrace:texteOnly=false\n");

    EXPECT_EQ(receive("TO()"), 0);
    g_protocol.appels.clear();
    DaInit();
    EXPECT_EQ(g_protocol.appels, (std::vector<std::string>{"UtInit", "GaInit"}));
    EXPECT_EQ(receive("EC(6)"), 0);
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(6)"}));
}

TEST_F(VekoChain, TheIncomingTraceNamesTheSource)
{
    gTraceVEKO_IN = 1;
    const std::pair<SInt16, const char *> sources[] = {
        {kFromPlatform, "  <- "}, {kFromFile, "f <- "}, {kFromPaste, "p <- "},
        {kFromResults, "r <- "},  {kFromDebug, "h <- "}, {9, "? <- "},
    };
    for (const auto &[from, prefix] : sources) {
        SCOPED_TRACE(prefix);
        g_CommandFrom = from;
        EXPECT_EQ(receive("ZC(1)"), 0);
        EXPECT_EQ(take_console(), std::string(prefix) + "ZC(1)\nInstall problem 1\n");
    }
    g_CommandFrom = kFromFile;
    EXPECT_EQ(receive("f <- ZC(2)"), 0) << "a pasted trace is traced once, with the current source";
    EXPECT_EQ(take_console(), "f <- ZC(2)\nInstall problem 2\n");
    EXPECT_EQ(receive("// not traced"), 0);
    EXPECT_EQ(take_console(), "");
}

TEST_F(VekoChain, ALineFromNowhereIsReportedAndStillRead)
{
    g_CommandFrom = kFromUser;
    EXPECT_EQ(receive("ZC(3)"), 0);
    EXPECT_EQ(take_console(), "### Da ReceptionMessage: g_CommandFrom==0\nInstall problem 3\n");
}

TEST_F(VekoChain, AnExternalFileRefusesEveryLine)
{
    DaSetExternalFile(1, 5, 0);
    EXPECT_EQ(receive("EC(5)"), -50);
    EXPECT_TRUE(g_protocol.appels.empty()) << "refused before the cursor changes";
    EXPECT_TRUE(drain().empty());
    DaSetExternalFile(1, 0, 0);
    EXPECT_EQ(receive("EC(5)"), 0);
    EXPECT_EQ(g_protocol.appels.front(), "CuSetCurseurRapide 1");
}

TEST_F(VekoChain, WithoutAContextTheDestinationViewGivesOne)
{
    Feuille sheet = sheet_of(reinterpret_cast<Fichier *>(0x7F0000001000), reinterpret_cast<Formalism *>(0x7F0000002000));
    Fenetre view{&sheet};
    g_protocol.destination = &view;
    EXPECT_EQ(receive("FS()"), 0);
    ASSERT_TRUE(g_protocol.contexteVu);
    EXPECT_EQ(g_protocol.dernierContexte.fenetre, &view);
    EXPECT_EQ(g_protocol.dernierContexte.feuille, &sheet);
    EXPECT_EQ(g_protocol.dernierContexte.fichier, sheet.fichier);
    EXPECT_EQ(g_protocol.dernierContexte.formalism, sheet.formalism);

    g_protocol.appels.clear();
    EXPECT_EQ(receive("DO(1:i,1:e,0)"), 0);
    EXPECT_EQ(g_protocol.appels.back(), "CcDO F 1:i 1:e 0") << "DO applies to the context's formalism";

    MContext given{};
    given.refcon = &given;
    EXPECT_EQ(receive("SS()", &given), 0);
    EXPECT_EQ(g_protocol.dernierContexte.refcon, &given) << "a given context is used as it is";
    EXPECT_EQ(g_protocol.dernierContexte.fenetre, nullptr);
}

TEST_F(VekoChain, AHandlerMayInterpretLinesOfItsOwn)
{
    g_protocol.avantAT = [](MContext *c) {
        const char nested[] = "EC(9)";
        EXPECT_EQ(DaReceptionMessage(c, nested, 5), 0);
    };
    EXPECT_EQ(receive("AT(1,2:ab)"), 0);
    EXPECT_EQ(g_protocol.appels.back(), "CcAT 1 2:ab") << "the outer line is read on after the nested one";
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(9)"}));
    EXPECT_EQ(take_console(), "");

    /* The caller's current line is its own again afterwards. */
    ExactLine outer("OUTER(1)");
    CaSauveCommande(outer.data(), outer.size());
    EXPECT_EQ(receive("EC(1)"), 0);
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    EXPECT_EQ(t, outer.data());
    EXPECT_EQ(n, outer.size());
}

TEST_F(VekoChain, EveryLineTakesTheReceptionCursor)
{
    receive("ZC(1)");
    EXPECT_EQ(g_protocol.appels, (std::vector<std::string>{"CuSetCurseurRapide 1"}));
    g_protocol.appels.clear();
    receive("EC(1)");
    EXPECT_EQ(g_protocol.appels, (std::vector<std::string>{"CuSetCurseurRapide 1", "CuSetCurseurRapide 2"}))
        << "the answer is queued under the sending cursor";
}

TEST_F(VekoChain, TheServiceChoiceAnswer)
{
    CoDI();
    Str255 name;
    StrPCCpy(name, "svc");
    CoCI(name, 2);
    CoFI();
    EXPECT_EQ(drain(), (std::vector<std::string>{"DI()", "CI(3:svc,2)", "FI()"}));
    EXPECT_EQ(DaProcRecepTransSimul(-4), -4);
}

} // namespace
} // namespace lorvo_test
