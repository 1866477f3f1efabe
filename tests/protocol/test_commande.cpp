/* The argument readers, the composition of outgoing lines and the output
 * queue with its sender task, over the editor's own transport and a
 * scripted peer that reads the lines; spies on the send buffer see each
 * send and can make it fail, or the link full, where a test asks. */
#include "tests/protocol/chain_fixture.h"

#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/debug.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* A line made current, with a cursor into it. */
class VekoReaders : public ChainTest {
protected:
    // CaSauveCommande keeps the pointer it is given, not a copy (CaRestoreCommande hands the same
    // one back), so line_ must own the bytes for as long as the line is current. A new call frees
    // the previous block, and any pointer into it is then dead.
    void current(const std::string &line, std::size_t at = 0)
    {
        line_ = std::make_unique<ExactLine>(line);
        CaSauveCommande(line_->data(), line_->size());
        cursor_ = line_->data() + at;
    }
    // Meaningful only after current(), while cursor_ still points into that line's block.
    std::size_t at() const { return static_cast<std::size_t>(cursor_ - line_->data()); }

    std::unique_ptr<ExactLine> line_;
    const char *cursor_ = nullptr;
};

// One call of CaGetNumerique; value is compared only when ok is true.
struct NumberCase {
    const char *line;
    bool optional;
    bool ok;
    SInt32 value;
    std::size_t at;         /* where the cursor stands afterwards */
    const char *message;    /* the console's text, "" for none */
};

// A number ends on the first character that is not part of it, which is left unread: "12," stops
// at 2, on the comma. A lone sign counts as zero, so "-)" gives 0 with the cursor at 1. An
// optional argument may be empty before ',' or ')', but not at the end of the line. Every refusal
// leaves the cursor at 0.
TEST_F(VekoReaders, IntegersWithTheirSignOptionalEmptyAndOutOf32Bits)
{
    // Both 32-bit limits are tried from each side: 2147483647 and -2147483648 are read, and one
    // step further is refused with a message.
    const NumberCase cases[] = {
        {"12,", false, true, 12, 2, ""},
        {"-7)", false, true, -7, 2, ""},
        {"-)", false, true, 0, 1, ""},
        {")", true, true, 0, 0, ""},
        {",", true, true, 0, 0, ""},
        {")", false, false, 0, 0, ""},
        {"x1", false, false, 0, 0, ""},
        {"2147483647)", false, true, 2147483647, 10, ""},
        {"-2147483648)", false, true, INT32_MIN, 11, ""},
        {"2147483648)", false, false, 0, 0, "### Ca GetNumerique:the integer does not fit in 32 bits\n"},
        {"-2147483649)", false, false, 0, 0, "### Ca GetNumerique:the integer does not fit in 32 bits\n"},
        {"123456789012)", false, false, 0, 0, "### Ca GetNumerique:the integer does not fit in 32 bits\n"},
        {"42", false, true, 42, 2, ""},
        {"", true, false, 0, 0, ""},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.line);
        current(c.line);
        // No case expects 99, so a reader that answers true without storing a value is caught.
        SInt32 v = 99;
        EXPECT_EQ(CaGetNumerique(&cursor_, &v, c.optional), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(at(), c.at);
        EXPECT_EQ(take_console(), c.message);
    }
}

// The line and its text are std::string because some cases hold zero bytes, which would cut a C
// string short.
struct StringCase {
    std::string line;
    bool optional;
    bool ok;
    std::string text;       /* "<null>" for the empty optional */
    std::size_t at;
    std::string message;
};

// The count alone decides where a string ends: in "3:a,b)" the comma is text, and the cursor stops
// at 2 + 3 = 5, on the bracket. Any refusal puts the cursor back at 0, even when the digits of the
// length had been read, as in "4:abc", where only three bytes follow the colon.
TEST_F(VekoReaders, CountedStringsHoldAnyByteAndNeverPassTheLine)
{
    const std::string sep = "Separator problem: Waiting for <:>, receiving <x>";
    const StringCase cases[] = {
        {"3:a,b)", false, true, "a,b", 5, ""},
        {"2:))", false, true, "))", 4, ""},
        {std::string("3:\0\0\0)", 6), false, true, std::string(3, '\0'), 5, ""},
        {"0:)", false, true, "", 2, ""},
        {")", true, true, "<null>", 0, ""},
        {",x", true, true, "<null>", 0, ""},
        {"4:abc", false, false, "", 0, "### Ca GetChaine:length 4 does not fit in the line\n"},
        {"-1:ab)", false, false, "", 0, "### Ca GetChaine:length -1 does not fit in the line\n"},
        {"99999:a)", false, false, "", 0, "### Ca GetChaine:length 99999 does not fit in the line\n"},
        {"abc", false, false, "", 0, "CaGetChaine il n'y a pas de chaine\n"},
        {"3x", false, false, "", 0, "### 3x\n###  | " + sep + "\nCaGetChaine il n'y a pas de deuxPoints\n"},
        {"3", false, false, "", 0,
         "### 3\n###  | Separator problem: Waiting for <:>, receiving <>\nCaGetChaine il n'y a pas de deuxPoints\n"},
    };
    for (const StringCase &c : cases) {
        SCOPED_TRACE(c.line);
        current(c.line);
        // Neither starting value is null or 0, so an omitted optional argument passes only if the
        // reader sets both results itself.
        const char *text = reinterpret_cast<const char *>(1);
        SInt32 length = -5;
        EXPECT_EQ(CaGetChaine(&cursor_, &text, &length, c.optional), c.ok);
        if (c.ok) {
            if (c.text == "<null>") {
                EXPECT_EQ(text, nullptr);
                EXPECT_EQ(length, 0);
            } else {
                EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.text);
            }
        }
        EXPECT_EQ(at(), c.at);
        EXPECT_EQ(take_console(), c.message);
    }
}

TEST_F(VekoReaders, AMissingSeparatorPutsTheBarUnderTheBadColumn)
{
    current("OC(1)");
    // Skips "OC(" to reach column 3. Reading the 1 moves the cursor to 4, on the bracket; with the
    // four characters of "### " in front, the bar belongs in column 8 of the second message.
    cursor_ += 3;
    SInt32 v = 0;
    ASSERT_TRUE(CaGetNumerique(&cursor_, &v));
    EXPECT_FALSE(CaSauteVirgule(&cursor_));
    EXPECT_EQ(at(), 4u) << "a failed separator leaves the cursor";
    const std::vector<std::string> lines = take_messages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "### OC(1)");
    EXPECT_EQ(lines[1], "###     | Separator problem: Waiting for <,>, receiving <)>");
    EXPECT_EQ(lines[1].find('|'), lines[0].find(')')) << "the bar stands under the unexpected character";
}

// Each separator taken moves the cursor by one, from 0 to 3. CaIsFermante only looks, which is why
// CaSauteFermante still finds the same bracket after it.
TEST_F(VekoReaders, SeparatorsTakeOneCharacter)
{
    current("(,)");
    EXPECT_TRUE(CaSauteOuvrante(&cursor_));
    EXPECT_TRUE(CaSauteVirgule(&cursor_));
    EXPECT_TRUE(CaIsFermante(cursor_));
    EXPECT_TRUE(CaSauteFermante(&cursor_));
    EXPECT_EQ(at(), 3u);
    // The cursor is now one past the last byte, where the heap block ends as well. That byte must
    // not be read, and the message shows nothing between its angle brackets.
    EXPECT_FALSE(CaIsFermante(cursor_)) << "the end of the line is not a ')'";
    EXPECT_FALSE(CaSauteFermante(&cursor_));
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### (,)", "###    | Separator problem: Waiting for <)>, receiving <>"}));
}

TEST_F(VekoReaders, PastColumn255OnlyTheMessageIsPrinted)
{
    // Column 280 is beyond the 255 that can be shown, so neither the line nor a bar under it is
    // printed; the separator is still refused.
    current(std::string(300, 'x'), 280);
    EXPECT_FALSE(CaSauteVirgule(&cursor_));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Separator problem: Waiting for <,>, receiving <x>"}));
}

TEST_F(VekoReaders, ACursorOutsideTheCurrentLineIsRefused)
{
    current("AB(1)");
    // A readable number, so only the cursor's place can make CaGetNumerique fail.
    const char other[] = "12)";
    const char *c = other;
    SInt32 v = 0;
    EXPECT_FALSE(CaGetNumerique(&c, &v));
    EXPECT_EQ(c, other);
    EXPECT_EQ(take_console(), "### Ca GetNumerique:the cursor is not in the current line\n");
    const char *t = nullptr;
    SInt32 n = 0;
    EXPECT_FALSE(CaGetChaine(&c, &t, &n));
    EXPECT_EQ(take_console(), "### Ca GetChaine:the cursor is not in the current line\n");
    EXPECT_FALSE(CaIsFermante(other + 2)) << "a ')' outside the current line is not looked at";
}

// The comparison is a prefix test: "E" matches "EC". "EC(" is longer than the line, so it must
// fail without reading a third byte, which would lie outside the block.
TEST_F(VekoReaders, ComparisonStopsAtTheEndOfTheLine)
{
    current("EC");
    EXPECT_TRUE(CaComparaison(cursor_, "EC"));
    EXPECT_TRUE(CaComparaison(cursor_, "E"));
    EXPECT_FALSE(CaComparaison(cursor_, "EC("));
    EXPECT_FALSE(CaComparaison(cursor_, "FC"));
}

TEST_F(VekoReaders, TheCurrentLineIsGivenBackAndPrintedWithItsExactBytes)
{
    // The explicit length keeps the zero byte: a line is a pointer and a count, not a C string.
    // Printed, it makes 4 bytes of prefix, 5 of line and a carriage return, the 10 compared below.
    current(std::string("AB(\0)", 5));
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    EXPECT_EQ(t, line_->data());
    EXPECT_EQ(n, 5);
    CaAfficheLigne();
    EXPECT_EQ(console_field_->raw(), std::string("### AB(\0)\r", 10));
}

TEST_F(VekoReaders, PascalStringsBecomeCStringsInPlaceWhenThereIsRoom)
{
    Str255 s;
    StrPCCpy(s, "abc");
    // Fills the byte after "abc", so that the zero found there afterwards must have been written
    // by CHAINEPTOC.
    s[4] = 'z';
    EXPECT_STREQ(CHAINEPTOC(s), "abc");
    EXPECT_EQ(s[4], 0);

    // With a length of 255 the text takes indexes 1 to 255, the last of the 256 bytes, and no room
    // is left for a terminator. The answer is then an empty string and the buffer stays as it was.
    Str255 full;
    full[0] = 255;
    std::memset(full + 1, 'q', 255);
    EXPECT_STREQ(CHAINEPTOC(full), "");
    EXPECT_EQ(full[0], 255);
    EXPECT_EQ(full[255], 'q') << "nothing is written";
    EXPECT_EQ(take_console(), "### \n");
}

/* ---- Composition --------------------------------------------------------- */

using VekoCompose = ChainTest;

// A line is composed in the shared Pascal string bufferP: StrPCCpy starts it, the CaAjoute
// functions append to it and CaEmettreBufferP queues the result. The string argument carries its
// length, so "a,b)" goes out as "4:a,b)" and its comma and bracket cannot be taken for separators.
TEST_F(VekoCompose, ArgumentsAreAppendedInTheirTextForms)
{
    StrPCCpy(bufferP, "KO(");
    CaAjouteShort(-12);
    StrPCCat(bufferP, ",");
    Str255 s;
    StrPCCpy(s, "a,b)");
    CaAjouteChaineP(s);
    StrPCCat(bufferP, ",");
    CaAjouteLong(INT32_MIN);
    StrPCCat(bufferP, ")");
    EXPECT_TRUE(CaEmettreBufferP());
    EXPECT_EQ(drain(), (std::vector<std::string>{"KO(-12,4:a,b),-2147483648)"}));
    ASSERT_FALSE(g_chain.calls.empty());
    EXPECT_EQ(g_chain.calls.front(), "CuSetCurseurRapide 2");
}

TEST_F(VekoCompose, ALineThatWouldPass255CharactersIsRefusedWhole)
{
    Str255 password;
    password[0] = 240;
    std::memset(password + 1, 'p', 240);
    StrPCCpy(bufferP, "SC(");
    CaAjouteChaineP(password); /* 3 + 4 + 240 = 247 */
    CaAjouteLong(123456789);   /* would make 256 */
    EXPECT_EQ(bufferP[0], 247) << "the append that does not fit is not done";
    EXPECT_EQ(sys_beeps(), 1);
    // The bracket fits, making 248 characters, so the line looks complete. It is refused only
    // because the failed append left a mark; without that mark a line lacking an argument would go
    // out.
    StrPCCat(bufferP, ")");
    EXPECT_FALSE(CaEmettreBufferP());
    EXPECT_EQ(take_console(), "### Ca EmettreBufferP:line longer than 255 characters, not sent\n");
    EXPECT_TRUE(CaFini()) << "nothing malformed is queued";

    /* The mark does not outlive its line. */
    StrPCCpy(bufferP, "FB()");
    EXPECT_TRUE(CaEmettreBufferP());
    EXPECT_EQ(drain(), (std::vector<std::string>{"FB()"}));
}

TEST_F(VekoCompose, ACountedStringThatDoesNotFitIsNotCut)
{
    Str255 name;
    // The prefix, "250:" and the text would make 3 + 4 + 250 = 257 characters. A count written
    // with only part of its text would make the reader take the bytes that follow as text.
    name[0] = 250;
    std::memset(name + 1, 'n', 250);
    StrPCCpy(bufferP, "OS(");
    CaAjouteChaineP(name);
    EXPECT_EQ(bufferP[0], 3) << "neither its length nor part of its text went in";
    StrPCCat(bufferP, ")");
    EXPECT_FALSE(CaEmettreBufferP());
    EXPECT_TRUE(CaFini());
}

TEST_F(VekoCompose, ALineWithoutItsClosingBracketIsRefused)
{
    StrPCCpy(bufferP, "EC(5");
    EXPECT_FALSE(CaEmettreBufferP());
    EXPECT_EQ(take_console(), "### Ca EmettreBufferP:line without its final ')', not sent\n");
    // An empty buffer is refused too, and neither attempt leaves anything in the queue.
    EmptyPStr(bufferP);
    EXPECT_FALSE(CaEmettreBufferP());
    EXPECT_TRUE(CaFini());
}

// 255 is the greatest length accepted and 256 the first refused. A null pointer is refused even
// with a length in range, and its message still shows that length.
TEST_F(VekoCompose, LinesGivenAsTextMustHoldOneTo255Bytes)
{
    const std::string big(256, 'a');
    EXPECT_FALSE(CaEmettre(nullptr, big.data(), 256));
    EXPECT_FALSE(CaEmettre(nullptr, "x", 0));
    EXPECT_FALSE(CaEmettre(nullptr, "x", -1));
    EXPECT_FALSE(CaEmettre(nullptr, nullptr, 3));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Ca Emettre:bad line length 256",
                                                         "### Ca Emettre:bad line length 0",
                                                         "### Ca Emettre:bad line length -1",
                                                         "### Ca Emettre:bad line length 3"}));
    EXPECT_TRUE(CaEmettre(nullptr, big.data(), 255));
    const std::vector<std::string> sent = drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], big.substr(0, 255));
    // The counters take the text alone, without the 4-byte length that precedes it on the link.
    // Read as a signed byte, 255 would count as -1.
    EXPECT_EQ(queued_since_start(), 255u) << "the length byte is unsigned";
    EXPECT_EQ(sent_since_start(), 255u);
}

/* ---- Output queue -------------------------------------------------------- */

using VekoQueue = ChainTest;

TEST_F(VekoQueue, TheTaskIsRegisteredAsVekoAtPriority1)
{
    CmInit();
    ASSERT_FALSE(g_chain.tasks.empty());
    // The last entry is the registration made by the call above, whatever was recorded before it.
    EXPECT_EQ(g_chain.tasks.back(), "VEKO 1");
    EXPECT_EQ(g_chain.task, &CmVideFile);
}

/* The bytes a send carried: each line after its 4-byte length. */
std::size_t bytes_of(const std::vector<std::string> &send)
{
    std::size_t n = 0;
    for (const std::string &l : send)
        n += 4 + l.size();
    return n;
}

TEST_F(VekoQueue, ThreeHundredLinesLeaveInOrderInSendsOfAtMost4096Bytes)
{
    std::vector<std::string> lines;
    UInt32 total = 0;
    for (int i = 0; i < 300; i++) {
        // The number makes each line distinct, so a lost, repeated or misplaced line shows. The
        // padding runs from 0 to 199 characters, so the sends do not all break at the same point.
        std::string l = "XA(" + std::to_string(i) + "," + std::string(static_cast<std::size_t>(i % 200), 'z') + ")";
        lines.push_back(l);
        total += static_cast<UInt32>(l.size());
        ASSERT_TRUE(CaEmettre(nullptr, l.data(), static_cast<SInt32>(l.size())));
    }
    EXPECT_EQ(queued_since_start(), total);
    EXPECT_FALSE(CaFini());
    int passes = 0;
    // An answer of 1 asks for another pass. Three hundred lines need fewer than 300 such passes
    // even at one line a send, so the bound only stops a task that makes no progress.
    while (CmVideFile() == 1)
        ASSERT_LT(++passes, 300);
    EXPECT_TRUE(CaFini());
    // Copied before drain(), which puts a marker line of its own on the link.
    const std::vector<std::vector<std::string>> sends = g_chain.sends;
    EXPECT_GT(sends.size(), 1u) << "the lines do not fit in one send";
    std::vector<std::string> sent;
    for (const auto &envoi : sends) {
        EXPECT_LE(bytes_of(envoi), 4096u);
        sent.insert(sent.end(), envoi.begin(), envoi.end());
    }
    EXPECT_EQ(sent, lines);
    EXPECT_EQ(sent_since_start(), total);
    EXPECT_EQ(drain(), lines) << "the peer read them all, in order";
    /* Each send was as full as the next line allowed. */
    std::size_t at = 0;
    // at counts the lines already sent, so after the addition lines[at] is the first line of the
    // next send. Its text and 4-byte length must not have fitted in send i, or the sender stopped
    // too early. The last send is left out because no line follows it.
    for (std::size_t i = 0; i + 1 < sends.size(); i++) {
        at += sends[i].size();
        EXPECT_GT(bytes_of(sends[i]) + 4 + lines[at].size(), 4096u);
    }
}

TEST_F(VekoQueue, TheWaitReasonShowsWhileTheSenderIsBehind)
{
    // The first line finds the queue empty and raises nothing; the second finds one waiting, hence
    // a single entry.
    CaEmettre(nullptr, "DB()", 4);
    CaEmettre(nullptr, "FB()", 4);
    EXPECT_EQ(g_chain.waits, (std::vector<std::string>{"CuWait 2"})) << "raised when a line already waits";
    g_chain.waits.clear();
    // Both lines fit in one send, 2 x (4 + 4) = 16 bytes, so a single pass empties the queue and
    // ends the wait.
    EXPECT_EQ(CmVideFile(), 0);
    EXPECT_EQ(g_chain.waits, (std::vector<std::string>{"CuEndWait 2"}));
    EXPECT_EQ(CmVideFile(), 0) << "nothing to do";
    EXPECT_EQ(drain(), (std::vector<std::string>{"DB()", "FB()"}));
}

TEST_F(VekoQueue, NothingLeavesWhileASendIsInProgress)
{
    CaEmettre(nullptr, "QQ()", 4);
    g_chain.full = true;
    // Here 0 means that the task has nothing it can do now, not that the queue is empty: CaFini()
    // still answers false.
    EXPECT_EQ(CmVideFile(), 0);
    EXPECT_TRUE(g_chain.sends.empty());
    EXPECT_FALSE(CaFini());
    g_chain.full = false;
    EXPECT_EQ(drain(), (std::vector<std::string>{"QQ()"}));
}

TEST_F(VekoQueue, AFailedSendKeepsTheLinesQueued)
{
    CaEmettre(nullptr, "DI()", 4);
    CaEmettre(nullptr, "FI()", 4);
    g_chain.sendFailure = -23016;
    // This error does not mean that the connection is gone, so the lines stay queued and 1 asks
    // for another pass. Two passes therefore make two refused sends.
    EXPECT_EQ(CmVideFile(), 1);
    EXPECT_EQ(CmVideFile(), 1);
    EXPECT_EQ(g_chain.sendsRefused, 2);
    EXPECT_FALSE(CaFini());
    // Bytes count as sent only once a send succeeds; the two lines of 4 then give 8.
    EXPECT_EQ(sent_since_start(), 0u);
    g_chain.sendFailure = noErr;
    EXPECT_EQ(drain(), (std::vector<std::string>{"DI()", "FI()"})) << "each line leaves once, in order";
    EXPECT_EQ(sent_since_start(), 8u);
}

/* Once the connection is gone nothing can carry the queued lines: they are
 * dropped at the first pass with one message, and the task rests. */
TEST_F(VekoQueue, LinesQueuedForAConnectionThatIsGoneAreDroppedOnce)
{
    struct Case {
        const char *name;
        bool closed; /* the stream closed and released */
        OSErr envoi; /* what each send answers */
        int essais;  /* sends attempted */
    };
    // In the first three cases the stream still exists and the loss is learnt from the one send
    // attempted. In the last the task finds no stream and attempts none, hence 0.
    const Case cases[] = {
        {"stream released under the sender", false, invalidStreamPtr, 1},
        {"connection that does not exist", false, connectionDoesntExist, 1},
        {"connection terminated", false, connectionTerminated, 1},
        {"no stream any more", true, noErr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what the previous one recorded is emptied first.
        g_chain.sendsRefused = 0;
        g_chain.sends.clear();
        take_console();
        CaEmettre(nullptr, "DI()", 4);
        CaEmettre(nullptr, "FI()", 4);
        if (c.closed) {
            ASSERT_EQ(TCP_Close(), noErr);
            ASSERT_EQ(TCPReleaseStream(), noErr);
            ASSERT_EQ(TCPGetStream(), kTCPNoStream);
        }
        g_chain.sendFailure = c.envoi;
        int busy = 0;
        // Many passes, to show that the task rests: a retry would raise sendsRefused, and a loss
        // reported again would repeat the message.
        for (int pass = 0; pass < 1000; pass++)
            busy += CmVideFile();
        EXPECT_EQ(busy, 0);
        EXPECT_TRUE(CaFini());
        EXPECT_EQ(g_chain.sendsRefused, c.essais);
        EXPECT_TRUE(g_chain.sends.empty());
        EXPECT_EQ(take_messages(), std::vector<std::string>{"# Cm VideFile:no connection, lines dropped: 2"});
        /* A new connection starts with an empty queue. */
        g_chain.sendFailure = noErr;
        // Only this case really closed the connection. The others had an error answered in place
        // of the send, and clearing sendFailure is enough for them.
        if (c.closed) {
            ASSERT_NO_FATAL_FAILURE(reconnect_peer());
        }
        CaEmettre(nullptr, "QQ()", 4);
        EXPECT_EQ(drain(), (std::vector<std::string>{"QQ()"}));
    }
}

TEST_F(VekoQueue, TheOutgoingTraceHidesTheLoginPassword)
{
    gTraceVEKO_OUT = 1;
    CaEmettre(nullptr, "EC(5)", 5);
    // The password holds a comma, so a trace that hid only the text up to the next separator would
    // print "word". The peer must still receive the whole line: the hiding belongs to the trace
    // alone, which shows six marks for eleven characters and so does not give the length away.
    const std::string login = "SC(11:secret,word)";
    CaEmettre(nullptr, login.data(), static_cast<SInt32>(login.size()));
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(5)", login}));
    /* The peer's marker line is traced after them. */
    EXPECT_EQ(take_console(), "\xC4 -> EC(5)\n\xC4 -> SC(login,\xA5\xA5\xA5\xA5\xA5\xA5)\n\xC4 -> ZZ()\n");
}

/* Both allocators fail: the line is dropped with its message, the next one
 * queues normally. */
int g_refusals = 0;

// Takes the place of the application heap's allocator: it counts the request and answers a null
// handle.
Handle refuse_new_handle(Size)
{
    g_refusals++;
    return nullptr;
}

// This trap serves several calls, told apart by the selector. Only 0x1D, the request for temporary
// memory, is counted and given memFullErr, and the error pointer may be null. The 0 returned is
// the null handle; other selectors also get 0.
std::intptr_t refuse_os_dispatch(SelectorParamBlock *block, UInt32 selector)
{
    if (selector == 0x1D) {
        g_refusals++;
        if (OSErr *err = lg::selector_arg<1, Size, OSErr *>(block))
            *err = memFullErr;
    }
    return 0;
}

TEST_F(VekoQueue, ALineWithoutMemoryIsDroppedAlone)
{
    g_refusals = 0;
    // References into the trap table, so assigning to them replaces the traps for all the code
    // that runs. They are put back right after the one call under test, because any other request
    // for a handle would fail too.
    lg_trap_proc &new_handle = slot_of(0xA122);
    lg_trap_proc &os_dispatch = slot_of(0xA88F);
    const lg_trap_proc saved_new = new_handle;
    const lg_trap_proc saved_dispatch = os_dispatch;
    new_handle = as_proc(&refuse_new_handle);
    os_dispatch = as_proc(&refuse_os_dispatch);
    EXPECT_FALSE(CaEmettre(nullptr, "EC(1)", 5));
    new_handle = saved_new;
    os_dispatch = saved_dispatch;
    EXPECT_EQ(g_refusals, 2) << "temporary memory first, then the application heap";
    EXPECT_EQ(take_console(), "### Ca Emettre Temp New Handle and New Handle not enought memory\n");
    EXPECT_TRUE(CaFini());
    // A dropped line must not be counted as queued, or the queued and sent totals would never meet
    // again.
    EXPECT_EQ(queued_since_start(), 0u);
    EXPECT_TRUE(CaEmettre(nullptr, "EC(2)", 5));
    EXPECT_EQ(drain(), (std::vector<std::string>{"EC(2)"}));
}

} // namespace
} // namespace lorvo_test
