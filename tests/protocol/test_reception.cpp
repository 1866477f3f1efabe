/* The reception chain: the entry's steps, the links of the formalism
 * definition, the connection and the service list, and their results. The
 * chain and its handlers are the editor's own, reading into a document
 * shown in its graph window and linked to a scripted peer, which reads the
 * lines the chain sends back; spies note which handler each line reaches
 * with what arguments, and run it. */
#include "tests/protocol/chain_fixture.h"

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

using VekoChain = ChainTest;

// One row of a table: a line and everything it leaves behind. The line is a std::string so that it
// can hold a NUL byte. An empty console means that nothing at all was printed, because the text is
// compared whole. Only the first table compares queued.
struct LineCase {
    std::string line;
    OSErr result;
    std::vector<std::string> calls;   /* handlers reached */
    std::vector<std::string> queued;  /* lines the chain sent back */
    std::string console;              /* the whole console text */
};

// Printed when a line does not end with ")". The rows add the line itself and a newline. Reading
// may still go on after it: "EC(5" gets this message and then the separator error for the missing
// ")".
const std::string kLastChar = "### Da ReceptionMessage:Last char is not a ')' ??? ";

// Builds the two-line separator error. The column is the zero-based index of the offending
// character. Both lines start with "### ", so the bar falls under that character: for "EC 5)" the
// column is 2, under the space. When the line ends too early, the column is its length and found
// is empty, as for "EC(5" with column 4.
std::string separator(const std::string &line, std::size_t column, char expected, const std::string &found)
{
    return "### " + line + "\n### " + std::string(column, ' ') + "| Separator problem: Waiting for <" + expected +
           ">, receiving <" + found + ">\n";
}

// The rows share one chain and one document, so their order matters: TL opens the service list and
// FL closes it, which is why the VI rows after them are refused. A row moved or added between them
// can change the results of those that follow.
TEST_F(VekoChain, LinesThroughTheWholeChain)
{
    // This error is for a number beyond 32 bits, such as 123456789012. The line is then refused
    // before its handler is reached. A number that fits in 32 bits but not in 16 gives no error:
    // 70000 arrives as 70000 - 65536 = 4464.
    const std::string tooBig = "### Ca GetNumerique:the integer does not fit in 32 bits\n";
    // In the expected calls, an omitted text is noted as "-" and an omitted number as 0, so the
    // ",,," of the long AU line gives "- 0". Lines of up to three characters are refused without a
    // message, while longer refused lines are echoed after "### ". The row with a NUL needs the s
    // suffix on its literals, or the string would end at the NUL.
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
        /* The service list: FL without services says so; VI once the list
         * is over is refused. */
        {"TL()", 0, {"CcTL"}, {}, ""},
        {"FL()", 0, {"CcFL"}, {}, "### OpenInterlocuteur:the platform offers no service\n"},
        {"VI(3:svc,,1,2)", -50, {"CcVI 3:svc - 1 2"}, {}, "### CcVI:TL! not received\n### VI(3:svc,,1,2)\n"},
        {"VI(3:svc,2:ok,70000,-1)", -50, {"CcVI 3:svc 2:ok 4464 -1"}, {},
         "### CcVI:TL! not received\n### VI(3:svc,2:ok,70000,-1)\n"},
        /* The sessions, with no model connected. */
        {"AS(1:a,2:bc)", 0, {"CcAS 1:a 2:bc"}, {}, "Selected program a\nbc\n"},
        {"FS()", -50, {"CcFS"}, {}, " * Close session\n### Cc FS:g_CurrentConnectedModel==NULL\n### FS()\n"},
        {"SS()", -50, {"CcSS"}, {}, " * Suspend session\n### no Current Connected Model\n### SS()\n"},
        {"KO(1,2:ab,3)", 0, {"CcKO 1 2:ab 3"}, {}, ""},
        {"OS(1:x)", -50, {"CcOS 1:x"}, {}, "* Open Session : x\n### Cc OS: could not find session\n### OS(1:x)\n"},
        {"RS(1:y)", -50, {"CcRS 1:y"}, {}, "* Resume Session : y\n### Cc OS: could not find session\n### RS(1:y)\n"},
        /* The login, out of its turn. */
        {"SC(5:login)", -50, {"CcSC 5:login"}, {}, "### CcSC:Unexpected SC\n### SC(5:login)\n"},
        {"VE(3:1.0)", 0, {"CcVE 3:1.0"}, {}, ""},
        {"OC(1,2)", -50, {"CcOC 1 2"}, {}, "### CcOC:Unexpected OC\n### OC(1,2)\n"},
        /* The formalism's definition, on the document's empty formalism. */
        {"SO(,3:def)", -50, {"CcSO - 3:def"}, {}, "### Cc SO:pTypeObjet not found\n### SO(,3:def)\n"},
        {"DO(3:int,3:ext,2)", 0, {"CcDO F 3:int 3:ext 2"}, {}, ""},
        {"VM(1,2,3)", 0, {"CcVM F 1 2 3"}, {}, ""},
        {"AU(1,2,3)", -50, {"CcAU 1 2 3"}, {}, "# Edge not defined : type nb 1\n### AU(1,2,3)\n"},
        {"AU(3:Arc,4:Node,,,4:Node,1:p,2)", -50, {"CcAU2 3:Arc 4:Node - 0 4:Node 1:p 2"}, {},
         "### Cc AU2:Connector class is not a connector\n### AU(3:Arc,4:Node,,,4:Node,1:p,2)\n"},
        {"EY(-2,1:a,1:b,1:c,1:d,5,6:Geneva,1,2,3,4,5,6,7,8)", -50,
         {"CcEY 1:a 1:b 1:c 1:d 5 6:Geneva 1 2 3 4 5 6 7 8"}, {},
         "### CcEY:pTypeObjet not found\n### EY(-2,1:a,1:b,1:c,1:d,5,6:Geneva,1,2,3,4,5,6,7,8)\n"},
        {"EY(-1,1:a)", -50, {}, {}, "### DaReceptMessage:EY:the first parameter is not -2\n### EY(-1,1:a)\n"},
        {"FA()", 0, {"CcFA"}, {}, ""},
        {"FA(1)", -50, {}, {}, separator("FA(1)", 3, ')', "1") + "### FA(1)\n"},
        /* The handlers that read their own arguments get the line after its
         * "(". */
        {"AT(1,4:name,2)", 0, {"CcAT 1,4:name,2)"}, {}, "### AT: pas d'objet pour l'attribut\n"},
        {"ET(2:ab)", -50, {"CcET 2:ab)"}, {}, separator("ET(2:ab)", 4, ',', ":") + "### ET(2:ab)\n"},
        {"OB(3,1)", -50, {"CcOB 3,1)"}, {},
         separator("OB(3,1)", 6, ':', ")") + "CaGetChaine il n'y a pas de deuxPoints\n### OB(3,1)\n"},
        {"SC(9:x)", -50, {}, {}, "### Ca GetChaine:length 9 does not fit in the line\n### SC(9:x)\n"},
        {"OC(123456789012,1)", -50, {}, {}, tooBig + "### OC(123456789012,1)\n"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        // The spies add to one list across lines, so it is emptied before each row; otherwise a
        // row would also see the handlers of the rows before it.
        g_chain.calls.clear();
        EXPECT_EQ(receive(c.line), c.result);
        EXPECT_EQ(handler_calls(), c.calls);
        EXPECT_EQ(drain(), c.queued);
        EXPECT_EQ(take_console(), c.console);
    }
}

/* A handler that refuses its line (out of its turn, a name the formalism
 * does not have, a version too new) passes it on to the next links, which
 * refuse it too, or stops the reading. */
TEST_F(VekoChain, AFalseHandlerPassesTheLineOnOrStopsTheReading)
{
    // The same VI line appears twice, refused before TL and accepted after it, so these rows must
    // stay in order. The last row returns -4, and unlike the -50 rows its line is not echoed on
    // the console.
    const LineCase cases[] = {
        {"VI(1:s,,0,0)", -50, {"CcVI 1:s - 0 0"}, {}, "### CcVI:TL! not received\n### VI(1:s,,0,0)\n"},
        {"TL()", 0, {"CcTL"}, {}, ""},
        {"VI(1:s,,0,0)", 0, {"CcVI 1:s - 0 0"}, {}, ""},
        {"OC(1,2)", -50, {"CcOC 1 2"}, {}, "### CcOC:Unexpected OC\n### OC(1,2)\n"},
        {"SO(,3:def)", -50, {"CcSO - 3:def"}, {}, "### Cc SO:pTypeObjet not found\n### SO(,3:def)\n"},
        {"VM(9,0,0)", -4, {"CcVM F 9 0 0"}, {}, ""},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        g_chain.calls.clear();
        EXPECT_EQ(receive(c.line), c.result);
        EXPECT_EQ(handler_calls(), c.calls);
        EXPECT_EQ(take_console(), c.console);
    }
    // This list is not cleared between the rows, so the count covers the whole table: exactly one
    // of its lines may raise the alert.
    const std::vector<std::string> &alerts = patched().calls;
    EXPECT_EQ(std::count(alerts.begin(), alerts.end(), "Alert 1024"), 1) << "the version too new is told";
}

// In this mode even "x" succeeds, though a line that short gives -50 otherwise, and EC(5) queues
// no answer. The TO() line that starts the mode is not itself handed to the view. The test then
// leaves the mode by two ways, DaFinLecture and DaInit.
TEST_F(VekoChain, TextOnlyModeHandsEveryLineToTheView)
{
    EXPECT_EQ(receive("TO()"), 0);
    EXPECT_EQ(receive("EC(5)"), 0);
    EXPECT_EQ(receive("x"), 0);
    EXPECT_EQ(g_chain.texts, (std::vector<std::string>{"EC(5)", "x"}));
    EXPECT_TRUE(drain().empty());
    DaTrace();
    const std::string notRead = "### Fn PasseText and file is not being read\n";
    EXPECT_EQ(take_console(), notRead + "EC(5)\n" + notRead + "x\nDaTrace:texteOnly=true\n")
        << "the view shows the lines, and says no file is being read";
    // The end of the reading also ends the mode, so the same EC(5) is interpreted and answered
    // again.
    DaFinLecture();
    EXPECT_EQ(receive("EC(5)"), 0);
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(5)"}));
    DaTrace();
    EXPECT_EQ(take_console(), "DaTrace:texteOnly=false\n");

    // The mode is entered again so that DaInit has something to reset.
    EXPECT_EQ(receive("TO()"), 0);
    // Drops the cursor call noted for TO(), since the next comparison expects the two calls of
    // DaInit and nothing else.
    g_chain.calls.clear();
    DaInit();
    EXPECT_EQ(g_chain.calls, (std::vector<std::string>{"UtInit", "GaInit"}));
    EXPECT_EQ(receive("EC(6)"), 0);
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(6)"}));
}

TEST_F(VekoChain, TheIncomingTraceNamesTheSource)
{
    gTraceVEKO_IN = 1;
    // The value 9 matches none of the named sources and stands for an unknown one, which is traced
    // with "?".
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
    // The pasted prefix is removed before the line is traced. If it were kept, the console would
    // show "f <- f <- ZC(2)".
    EXPECT_EQ(receive("f <- ZC(2)"), 0) << "a pasted trace is traced once, with the current source";
    EXPECT_EQ(take_console(), "f <- ZC(2)\nInstall problem 2\n");
    // A comment line is accepted but leaves no trace, even with the trace switched on.
    EXPECT_EQ(receive("// not traced"), 0);
    EXPECT_EQ(take_console(), "");
}

TEST_F(VekoChain, ALineFromNowhereIsReportedAndStillRead)
{
    // The message shows that this source has the value 0. It is only a warning: the line is still
    // carried out and returns 0.
    g_CommandFrom = kFromUser;
    EXPECT_EQ(receive("ZC(3)"), 0);
    EXPECT_EQ(take_console(), "### Da ReceptionMessage: g_CommandFrom==0\nInstall problem 3\n");
}

TEST_F(VekoChain, AnExternalFileRefusesEveryLine)
{
    DaSetExternalFile(1, 5, 0);
    EXPECT_EQ(receive("EC(5)"), -50);
    EXPECT_TRUE(g_chain.calls.empty()) << "refused before the cursor changes";
    EXPECT_TRUE(drain().empty());
    // With 0 as the second argument the refusal is lifted, and the same line is read again.
    DaSetExternalFile(1, 0, 0);
    EXPECT_EQ(receive("EC(5)"), 0);
    // Only the first call is checked, because the answer to EC adds a second cursor call after it.
    EXPECT_EQ(g_chain.calls.front(), "CuSetCurseurRapide 1");
}

TEST_F(VekoChain, WithoutAContextTheDestinationViewGivesOne)
{
    // No context is passed here, so the one the handler sees must have been filled from the
    // destination view: its window, sheet, file and formalism.
    EXPECT_EQ(receive("KO(1,2:ab,3)"), 0);
    ASSERT_TRUE(g_chain.contextSeen);
    EXPECT_EQ(g_chain.context.fenetre, vue_);
    EXPECT_EQ(g_chain.context.feuille, feuille_);
    EXPECT_EQ(g_chain.context.fichier, fichier_);
    EXPECT_EQ(g_chain.context.formalism, formalism_);

    g_chain.calls.clear();
    EXPECT_EQ(receive("DO(1:i,1:e,0)"), 0);
    EXPECT_EQ(handler_calls().back(), "CcDO F 1:i 1:e 0") << "DO applies to the context's formalism";

    // The context is zeroed except for refcon, which holds the context's own address as a mark to
    // recognise it by. The null fenetre checked below shows that the missing fields are not filled
    // from the view.
    MContext given{};
    given.refcon = &given;
    EXPECT_EQ(receive("KO(1,2:ab,3)", &given), 0);
    EXPECT_EQ(g_chain.context.refcon, &given) << "a given context is used as it is";
    EXPECT_EQ(g_chain.context.fenetre, nullptr);
}

TEST_F(VekoChain, AHandlerMayInterpretLinesOfItsOwn)
{
    // The hook reads a second line while the AT line is still current. The length 5 leaves out the
    // terminating NUL of the array. AT must still get its own arguments afterwards, so the nested
    // reading has to put the outer line back.
    g_chain.beforeAT = [](MContext *c) {
        const char nested[] = "EC(9)";
        EXPECT_EQ(DaReceptionMessage(c, nested, 5), 0);
    };
    EXPECT_EQ(receive("AT(1,2:ab)"), 0);
    EXPECT_EQ(handler_calls().back(), "CcAT 1,2:ab)") << "the outer line is read on after the nested one";
    // The hook is removed once used, so that no later AT line starts a nested reading.
    g_chain.beforeAT = nullptr;
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(9)"}));
    EXPECT_EQ(take_console(), "### AT: pas d'objet pour l'attribut\n") << "the document has no object 1";

    /* The caller's current line is its own again afterwards. */
    ExactLine outer("OUTER(1)");
    // Makes this buffer the current line before the chain is entered, as a caller in the middle of
    // its own line would have it.
    CaSauveCommande(outer.data(), outer.size());
    EXPECT_EQ(receive("EC(1)"), 0);
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    // Compares the address and not the text: the caller must get back its own buffer, not a copy
    // of the line.
    EXPECT_EQ(t, outer.data());
    EXPECT_EQ(n, outer.size());
}

TEST_F(VekoChain, EveryLineTakesTheReceptionCursor)
{
    receive("ZC(1)");
    EXPECT_EQ(g_chain.calls, (std::vector<std::string>{"CuSetCurseurRapide 1"}));
    g_chain.calls.clear();
    receive("EC(1)");
    // A line that sends an answer takes two cursors in turn, 1 for the reading and then 2 for the
    // sending, whereas ZC answers nothing and takes only the first.
    EXPECT_EQ(g_chain.calls, (std::vector<std::string>{"CuSetCurseurRapide 1", "CuSetCurseurRapide 2"}))
        << "the answer is queued under the sending cursor";
}

TEST_F(VekoChain, TheServiceChoiceAnswer)
{
    // The answer goes out as three lines, in the order of the calls. The name is a Pascal string
    // and is sent with its length in front, so "svc" becomes "3:svc".
    CoDI();
    Str255 name;
    StrPCCpy(name, "svc");
    CoCI(name, 2);
    CoFI();
    EXPECT_EQ(drain(), (std::vector<std::string>{"DI()", "CI(3:svc,2)", "FI()"}));
    // The stop code -4 comes back unchanged.
    EXPECT_EQ(DaProcRecepTransSimul(-4), -4);
}

} // namespace
} // namespace lorvo_test
