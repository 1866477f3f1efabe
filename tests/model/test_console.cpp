/* The console of messages: texts and colours of the message functions, the
 * 32000-character cap and its autoflush, line ends, long messages, the text
 * window records and the lines and selection of a text window, read back
 * from the real TextEdit record of the console's field. */
#include "tests/model/model_test_support.h"

#include "editor/model/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using lorvo_test::ModelTest;
using lorvo_test::TextField;
using lorvo_test::same_color;

constexpr RGBColor kBlack = {0, 0, 0};
// The components of an RGBColor have 16 bits: 26214 is 0x6666, 40 percent of 65535.
constexpr RGBColor kWarning = {0, 26214, 26214};
constexpr RGBColor kRed = {65535, 0, 0};
constexpr RGBColor kBlue = {0, 0, 65535};

class ConsoleTest : public ModelTest {
protected:
    /* A text that does not count its characters in CR lines. */
    static std::string filler(std::size_t n)
    {
        // A return at every 64th place makes lines of 63 letters, and the letters go round every
        // 26. Index 63 is a return and index 64 is m, so lines start with different letters and
        // text cut at a wrong place does not match.
        std::string s;
        for (std::size_t i = 0; i < n; i++)
            s.push_back(i % 64 == 63 ? '\r' : static_cast<char>('a' + i % 26));
        return s;
    }
};

TEST_F(ConsoleTest, AnErrorPrintsBehindHashesInRedAndTheNextLinePrintsInBlack)
{
    TxPutErrorMessage("Fe GetFichier:pFeuille==NULL");
    AfficheC("next");
    // A run is a stretch of text in one style. The two runs show that the error's colour covers
    // its line end and stops there.
    const std::vector<TextField::Run> runs = console_field_->runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "### Fe GetFichier:pFeuille==NULL\r");
    EXPECT_TRUE(same_color(runs[0].color, kRed));
    EXPECT_EQ(runs[1].text, "next\r");
    EXPECT_TRUE(same_color(runs[1].color, kBlack));
    // take_console gives line ends as \n, while runs() and raw() show the \r that the field holds.
    EXPECT_EQ(take_console(), "### Fe GetFichier:pFeuille==NULL\nnext\n");
}

TEST_F(ConsoleTest, EveryMessageFunctionPrintsItsTextInItsColour)
{
    // The first byte is the length, 5. The escape ends there because H is not a hex digit.
    static const unsigned char pascal[] = "\x05Hello";
    const Rect r = {1, -2, 300, 32767};
    struct Case {
        const char *name;
        std::function<void()> print;
        std::string text;
        RGBColor color;
    };
    // A Point lists v before h, so Point{-5, 12} prints x as 12 and y as -5; numbers of points and
    // rectangles are padded to six places. The smallest long integer is written as a subtraction
    // because 2147483648 does not fit in an int. TxDisplayText adds no line end, and a level that
    // is not known prints in black.
    const Case cases[] = {
        {"error", [] { TxPutErrorMessage("e"); }, "### e\n", kRed},
        {"warning", [] { TxPutWarningMessage("w"); }, "w\n", kWarning},
        {"service", [] { TxPutServiceMessage("s"); }, "s\n", kBlue},
        {"AfficheC", [] { AfficheC("c"); }, "c\n", kBlack},
        {"AfficheP", [] { AfficheP(pascal); }, "Hello\n", kBlack},
        {"AfficheNb", [] { AfficheNb("n = ", -2147483647 - 1); }, "n = -2147483648\n", kBlack},
        {"AffichePt", [] { AffichePt("pt", Point{-5, 12}); }, "pt x=    12, y=    -5\n", kBlack},
        {"AfficheRect", [&] { AfficheRect("rect", &r); }, "rect t:     1 l:    -2 b:   300 r: 32767\n", kBlack},
        {"TxDisplayText", [] { TxDisplayText("raw", 3); }, "raw", kBlack},
        {"at the current level", [] { TxSetNiveau(kTxNiveauService); AfficheC("c"); }, "c\n", kBlue},
        {"an unknown level", [] { TxSetNiveau(7); AfficheNb("", 1); }, "1\n", kBlack},
        {"a null text", [] { AfficheC(nullptr); }, "\n", kBlack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two of the cases change the level themselves, so each one starts from the normal level
        // again.
        TxSetNiveau(kTxNiveauNormal);
        c.print();
        const std::vector<TextField::Run> runs = console_field_->runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(same_color(runs[0].color, c.color));
        // Taking the text also empties the console, which is why the next case can expect a single
        // run.
        EXPECT_EQ(take_console(), c.text);
    }
    /* The levelled messages go back to the normal level. */
    TxPutWarningMessage("w");
    EXPECT_EQ(TxGetNiveau(), kTxNiveauNormal);
}

TEST_F(ConsoleTest, LineFeedsGoInAsReturnsAndTheCallersTextIsLeftAsItWas)
{
    // An array and not a literal, so that a change made to the caller's text would show in the
    // comparison below.
    char text[] = "one\ntwo\n\nthree";
    // The terminating zero is left out of the length.
    TxDisplayText(text, static_cast<SInt32>(sizeof text - 1));
    EXPECT_EQ(console_field_->raw(), "one\rtwo\r\rthree");
    EXPECT_STREQ(text, "one\ntwo\n\nthree");
    /* Inserted at the end of the text, whatever the selection was. */
    console_field_->set_selection(0, 2);
    TxDisplayText("!", 1);
    EXPECT_EQ(console_field_->raw(), "one\rtwo\r\rthree!");
    // The text is now 15 characters long, so the caret stands right behind the new one and the old
    // selection is gone.
    EXPECT_EQ(console_field_->sel_start(), 15);
    EXPECT_EQ(console_field_->sel_end(), 15);
}

TEST_F(ConsoleTest, ThePortAndTheCurrentTextWindowAreRestored)
{
    auto other_field = std::make_unique<TextField>();
    /* A text window's insertion reads its port's clip and its window's
     * update region, and empties the clip while the text goes in undrawn. */
    TextStruct other = TxNewTextStruct(other_field->window(), other_field->dite());
    // A new text window record becomes the current one at once.
    ASSERT_EQ(TxGetCurrent(), other);
    GrafPort caller_storage{};
    GrafPtr caller_port = &caller_storage;
    // OpenPort fills in the port and makes it the current one, so the ClipRect below sets this
    // port's clip.
    OpenPort(caller_port);
    const Rect caller_clip = {3, 4, 50, 60};
    ClipRect(&caller_clip);
    auto clip_of = [](WindowPtr w) { return (**w->clipRgn).rgnBBox; };
    // Both window clips are noted before anything is printed, as the values to be given back.
    const Rect console_clip = clip_of(window());
    const Rect other_clip = clip_of(other_field->window());

    // The second round starts from whatever the first left behind, so a clip that was not restored
    // would show up there as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "drawn at once" : "owed to the next update");
        AfficheC("to the console");
        TxPutText(other, "to the other", 12);
        EXPECT_EQ(lorvo_test::current_port(), caller_port);
        for (const auto &[w, clip] : {std::pair{window(), console_clip}, std::pair{other_field->window(), other_clip}}) {
            const Rect now = clip_of(w);
            EXPECT_TRUE(now.top == clip.top && now.left == clip.left && now.bottom == clip.bottom &&
                        now.right == clip.right)
                << "a window's clip given back";
        }
        // Without a clip region the rectangle is all zeros, and the check fails instead of
        // following a null handle.
        const Rect now = caller_storage.clipRgn ? (**caller_storage.clipRgn).rgnBBox : Rect{};
        EXPECT_TRUE(now.top == 3 && now.left == 4 && now.bottom == 50 && now.right == 60) << "the caller's clip";
    }
    EXPECT_EQ(console_field_->raw(), "to the console\rto the console\r");
    EXPECT_EQ(other_field->raw(), "to the otherto the other");
    EXPECT_EQ(TxGetCurrent(), other);
    TxDisposeTextStruct(other);
    // Disposing of the current record leaves none current; the console does not take its place.
    EXPECT_EQ(TxGetCurrent(), nullptr);
    // The caller's port lives on this test's stack, so the saved port is made current before it is
    // closed and goes away.
    SetPort(saved_port_);
    ClosePort(caller_port);
}

TEST_F(ConsoleTest, WithoutAConsoleMessagesAreDiscarded)
{
    // The field still exists and only the link to it is cut, so its empty text at the end proves
    // that nothing went there by another way.
    TxSetConsole(nullptr);
    TxPutErrorMessage("lost");
    AfficheC("lost");
    AfficheNb("lost", 1);
    TxPutText(nullptr, "lost", 4);
    EXPECT_EQ(console_field_->raw(), "");
}

TEST_F(ConsoleTest, AFullConsoleDropsItsOldestTextSaysSoThenPrints)
{
    // The notice has 23 characters, and they count against the cap of 32000 like any other text.
    const std::string notice = "\r(autoflush occurred)\r\r";
    struct Case {
        const char *name;
        std::size_t present, added;
        std::size_t dropped;  /* 0: no autoflush */
        std::size_t text_cut; /* characters of the new text left out */
    };
    // A sum of 32001 drops 5000 characters; exactly 32000 drops none. For 12000 into 31000 only
    // 32000 - 23 - 12000 = 19977 old characters can stay, so 11023 go. For 40000 into 100 all the
    // old text goes, and the new text keeps its last 31977 characters, losing 8023.
    const Case cases[] = {
        {"10 into 31991", 31991, 10, 5000, 0},
        {"10 into 31990: exactly full", 31990, 10, 0, 0},
        {"2000 into 31000", 31000, 2000, 5000, 0},
        {"12000 into 31000: more than 5000 go", 31000, 12000, 11023, 0},
        {"40000 into 100: the text keeps its end", 100, 40000, 100, 8023},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old = filler(c.present);
        std::string added(c.added, 'x');
        // Digits at every 97th place mark positions in the new text, so that keeping its start
        // instead of its end would be noticed.
        for (std::size_t i = 0; i < c.added; i += 97)
            added[i] = static_cast<char>('0' + i % 10);
        console_field_->set_text(old);
        /* The caret anywhere but at the end: the new text goes at the end
         * all the same. */
        console_field_->set_selection(0, 3);
        // A level other than normal, so that the new text can be told from the black text already
        // there.
        TxSetNiveau(kTxNiveauWarning);
        TxDisplayText(added.data(), static_cast<SInt32>(added.size()));
        const std::string kept = added.substr(c.text_cut);
        const std::string before = c.dropped == 0 ? old : old.substr(c.dropped) + notice;
        EXPECT_EQ(console_field_->raw(), before + kept);
        /* The old text keeps its colour; what came, the notice included,
         * is in the level's. */
        const std::vector<TextField::Run> runs = console_field_->runs();
        const std::string kept_old = c.dropped == 0 ? old : old.substr(c.dropped);
        // In the last case no old text is left, and the notice and the new text make up a single
        // run.
        const bool split = !kept_old.empty();
        ASSERT_EQ(runs.size(), split ? 2u : 1u);
        if (split) {
            EXPECT_EQ(runs[0].text, kept_old);
            EXPECT_TRUE(same_color(runs[0].color, kBlack));
        }
        EXPECT_EQ(runs.back().text, (c.dropped == 0 ? "" : notice) + kept);
        EXPECT_TRUE(same_color(runs.back().color, kWarning));
        const std::size_t end = console_field_->raw().size();
        EXPECT_EQ(static_cast<std::size_t>(console_field_->sel_start()), end);
        EXPECT_EQ(static_cast<std::size_t>(console_field_->sel_end()), end);
        EXPECT_LE(end, 32000u);
        TxSetNiveau(kTxNiveauNormal);
        take_console();
    }
}

TEST_F(ConsoleTest, AnotherFullTextWindowSaysOnTheConsoleThatItFlushed)
{
    auto other_field = std::make_unique<TextField>();
    TextStruct other = TxNewTextStruct(other_field->window(), other_field->dite());
    // 31995 and 6 make 32001, one over the cap. The window loses its first 5000 characters and
    // ends with 27001; the notice goes to the console and not into the window's own text.
    other_field->set_text(filler(31995));
    TxSetNiveau(kTxNiveauWarning);
    TxPutText(other, "abcdef", 6);
    EXPECT_EQ(other_field->raw(), filler(31995).substr(5000) + "abcdef");
    EXPECT_EQ(console_field_->raw(), "\r(autoflush occurred)\r\r");
    const std::vector<TextField::Run> runs = console_field_->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(same_color(runs[0].color, kWarning));
    TxDisposeTextStruct(other);
}

TEST_F(ConsoleTest, LongMessagesAreCutAtTheLineBufferAndKeepTheirLineEnd)
{
    const std::string x400(400, 'x');
    const std::string x255(255, 'x');
    struct Case {
        const char *name;
        std::function<void()> print;
        std::string text;
        int beeps;
    };
    // Errors, warnings, numbers and points are cut so that the whole line, prefix and return
    // included, has 255 characters: 4 + 250 + 1 for an error. The number or point behind a long
    // text is lost. A service message keeps 255 characters and its return besides. AfficheC beeps
    // when the return does not fit, and at 400 characters it drops the text itself.
    const Case cases[] = {
        {"error", [&] { TxPutErrorMessage(x400.c_str()); }, "### " + std::string(250, 'x') + "\n", 0},
        {"warning", [&] { TxPutWarningMessage(x400.c_str()); }, std::string(254, 'x') + "\n", 0},
        {"a number", [&] { AfficheNb(x400.c_str(), 5); }, std::string(254, 'x') + "\n", 0},
        {"a point", [&] { AffichePt(x400.c_str(), Point{1, 2}); }, std::string(254, 'x') + "\n", 0},
        {"service, 400", [&] { TxPutServiceMessage(x400.c_str()); }, x255 + "\n", 0},
        {"service, 300", [&] { TxPutServiceMessage(std::string(300, 'x').c_str()); }, x255 + "\n", 0},
        {"AfficheC, 255: no room for the line end", [&] { AfficheC(x255.c_str()); }, x255, 1},
        {"AfficheC, 254", [&] { AfficheC(std::string(254, 'x').c_str()); }, std::string(254, 'x') + "\n", 0},
        {"AfficheC, 400: only the line end", [&] { AfficheC(x400.c_str()); }, "\n", 1},
        {"AfficheP, 255", [&] {
             Str255 p;
             p[0] = 255;
             // A Str255 has 256 bytes: the length at 0 and the text at 1 to 255, so p + 256 is the
             // end of the array.
             std::fill(p + 1, p + 256, 'x');
             AfficheP(p);
         },
         x255, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Beeps are counted from here, so each case sees only its own.
        lorvo_test::forget_beeps();
        c.print();
        EXPECT_EQ(take_console(), c.text);
        EXPECT_EQ(lorvo_test::sys_beeps(), c.beeps);
    }
}

TEST_F(ConsoleTest, LineCountsAndNumberedLines)
{
    struct Case {
        std::string text;
        SInt16 lines;
        std::vector<std::string> numbered; /* lines 1.. */
    };
    // The count is the number of returns plus one: an empty text has one empty line, and a return
    // at the end opens another.
    const Case cases[] = {
        {"", 1, {""}},
        {"a", 1, {"a"}},
        {"a\r", 2, {"a", ""}},
        {"first\rsecond", 2, {"first", "second"}},
        {"first\r\rthird\r", 4, {"first", "", "third", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        console_field_->set_text(c.text);
        EXPECT_EQ(TxGetNLine(console_), c.lines);
        for (std::size_t i = 0; i < c.numbered.size(); i++) {
            Str255 line;
            // A length that cannot be right for these texts, so that an empty line has to be
            // written as 0 and not merely left alone.
            line[0] = 99;
            EXPECT_EQ(TxGetLigneNb(line, console_, static_cast<SInt16>(i + 1)), 1);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(line + 1), line[0]), c.numbered[i]);
        }
        Str255 beyond;
        // Lines are numbered from 1. Both 0 and the number after the last line are refused.
        EXPECT_EQ(TxGetLigneNb(beyond, console_, static_cast<SInt16>(c.lines + 1)), 0);
        EXPECT_EQ(TxGetLigneNb(beyond, console_, 0), 0);
    }
    console_field_->set_text(std::string(300, 'y') + "\rz");
    Str255 line;
    EXPECT_EQ(TxGetLigneNb(line, console_, 1), 1);
    // The line has 300 characters and is cut to the 255 that a Str255 can hold.
    EXPECT_EQ(line[0], 255);
    EXPECT_EQ(TxGetNLine(nullptr), 0);
    take_console();
}

TEST_F(ConsoleTest, TxInsertTEKeepsTheCapAndRefusesANullRecord)
{
    struct Case {
        std::size_t present, added;
        OSErr result;
    };
    // Unlike TxDisplayText, this call never makes room: 31991 + 10 is one over 32000, and the
    // whole insertion is refused with the text unchanged. 31990 + 10 and 0 + 32000 just fit.
    const Case cases[] = {{31991, 10, memFullErr}, {31990, 10, noErr}, {0, 32000, noErr}, {0, 32001, memFullErr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.present) + " + " + std::to_string(c.added));
        console_field_->set_text(filler(c.present));
        const std::string added(c.added, 'k');
        EXPECT_EQ(TxInsertTE(console_field_->te(), added.data(), static_cast<SInt32>(c.added)), c.result);
        EXPECT_EQ(console_field_->raw().size(), c.result == noErr ? c.present + c.added : c.present);
    }
    EXPECT_EQ(TxInsertTE(nullptr, "a", 1), paramErr);
    take_console();
}

TEST_F(ConsoleTest, TheSelectionIsCopiedIntoABoundedBuffer)
{
    console_field_->set_text("alpha\rbeta gamma\r\rdelta");
    // beta gamma takes up offsets 6 to 15; the end of a selection is the offset behind its last
    // character.
    console_field_->set_selection(6, 16);
    EXPECT_EQ(TxSelectIsThere(), 10);
    // The buffer has exactly the four bytes announced and no room for a terminating zero: the copy
    // is plain bytes, and the result is their count.
    std::unique_ptr<char[]> small(new char[4]);
    EXPECT_EQ(TxCopySelect(small.get(), 4), 4);
    EXPECT_EQ(std::string(small.get(), 4), "beta");
    char whole[32];
    EXPECT_EQ(TxCopySelect(whole, sizeof whole), 10);
    EXPECT_EQ(std::string(whole, 10), "beta gamma");
    EXPECT_EQ(TxCopySelect(whole, 0), 0);

    struct Case {
        SInt16 caret;
        SInt16 result;
        std::string line;
    };
    // The offset of a return still belongs to the line it ends, so 5 is in alpha and 6 in the next
    // line. Offset 17 is the empty line, which gives 0, and 23 is the end of the text.
    const Case cases[] = {
        {0, 1, "alpha"}, {5, 1, "alpha"}, {6, 1, "beta gamma"}, {12, 1, "beta gamma"}, {17, 0, ""}, {18, 1, "delta"},
        {23, 1, "delta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caret);
        console_field_->set_selection(c.caret, c.caret);
        std::unique_ptr<char[]> buf(new char[c.line.size() + 1]);
        // Starts at a value no line can have, so the call must set the length even when it returns
        // 0 for an empty line.
        SInt32 length = -1;
        EXPECT_EQ(TxGetLigneCourante(buf.get(), static_cast<SInt32>(c.line.size() + 1), &length), c.result);
        EXPECT_EQ(std::string(buf.get(), static_cast<std::size_t>(length)), c.line);
    }
    /* A line longer than the buffer is cut at its size. */
    console_field_->set_selection(8, 8);
    std::unique_ptr<char[]> three(new char[3]);
    SInt32 length = 0;
    EXPECT_EQ(TxGetLigneCourante(three.get(), 3, &length), 1);
    EXPECT_EQ(std::string(three.get(), 3), "bet");
    console_field_->set_text("");
    EXPECT_EQ(TxGetLigneCourante(three.get(), 3, &length), 0);
    EXPECT_EQ(length, 0);
}

TEST_F(ConsoleTest, TheLinesOfTheSelectionComeOneByOne)
{
    console_field_->set_text("alpha\rbeta gamma\r\rdelta");
    // The selection starts at the first t of beta and ends behind del, so the first and last lines
    // come only in part.
    console_field_->set_selection(8, 21);
    // The caller keeps position and end between calls; both start at 0, and the calls move
    // position on until it reaches end at 21.
    SInt32 position = 0, end = 0, length = 0;
    std::vector<std::string> lines;
    std::unique_ptr<char[]> buf(new char[6]);
    // The limit of 10 lines ends the loop if the position ever stops moving. What does not fit in
    // the buffer is skipped: after ta gam comes the empty line, not ma.
    while (TxGetLigneSelect(&position, &end, buf.get(), 6, &length) && lines.size() < 10)
        lines.push_back(std::string(buf.get(), static_cast<std::size_t>(length)));
    /* "ta gamma" is longer than the buffer: its first 6 bytes. */
    EXPECT_EQ(lines, (std::vector<std::string>{"ta gam", "", "del"}));
    EXPECT_EQ(position, 21);
    EXPECT_EQ(end, 21);
    take_console();
}

// The three hooks do nothing. The test only compares their addresses with what the record holds.
SInt32 key_hook(SInt16, SInt16, EventRecord *)
{
    return 0;
}
void activate_hook(SInt16, SInt32) {}
void update_hook(SInt16) {}

TEST_F(ConsoleTest, TextWindowRecordsHoldTheirHooksAndAreFoundByWindow)
{
    EXPECT_EQ((*console_)->drapeauTouche, 1);
    EXPECT_EQ((*console_)->crochetTouche, nullptr);
    // A null record is accepted here: the hook turns up in the console's record, and so does the
    // update hook below.
    TxSetTKey(nullptr, key_hook);
    TxSetActivate(console_, activate_hook);
    TxSetUpdate(nullptr, update_hook);
    EXPECT_EQ((*console_)->crochetTouche, key_hook);
    EXPECT_EQ((*console_)->crochetActivation, activate_hook);
    EXPECT_EQ((*console_)->crochetMiseAJour, update_hook);
    EXPECT_EQ(TxIsIt(window()), 1);
    // Zeroed memory whose address belongs to no text window record, so the search by window has to
    // come back with 0.
    long long elsewhere[4] = {};
    EXPECT_EQ(TxIsIt(reinterpret_cast<WindowPtr>(elsewhere)), 0);
    EXPECT_EQ(TxIsIt(nullptr), 0);

    // A null argument is reported as an error message on the console, where take_messages reads it
    // back with its hashes.
    TxDisposeTextStruct(nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Tx DisposeTextStruct:hTextStruct==NULL"});
    AfficheRect("r", nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### AfficheRect:pRect==NULL"});
}

TEST_F(ConsoleTest, AFieldWithoutATextEditRecordTakesNothing)
{
    // Zeroed, the field has no TextEdit record at all.
    DiTERec empty_field{};
    TextStruct ts = TxNewTextStruct(window(), &empty_field);
    TxPutText(ts, "abc", 3);
    // As the console, this record also receives the error message below, which has nowhere to go
    // and must not end up in the fixture's field.
    TxSetConsole(ts);
    TxPutErrorMessage("nowhere");
    EXPECT_EQ(TxSelectIsThere(), 0);
    EXPECT_EQ(TxGetNLine(ts), 0);
    EXPECT_EQ(console_field_->raw(), "");
    TxDisposeTextStruct(ts);
    // Disposing of the record that serves as the console also clears the console, so that later
    // messages do not reach a released record.
    EXPECT_EQ(TxGetConsole(), nullptr);
}

} // namespace
