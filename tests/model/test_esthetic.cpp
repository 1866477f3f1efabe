/* Text styles: style lists, "EY" lines, style-coded text and its styled
 * TextEdit form (at 100 % and 200 %), pasted styles. */
#include "tests/model/formalism_test_support.h"

#include "editor/model/esthetic.h"
#include "editor/model/liste.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// Exercises text styles from the style list to the screen record and back. Each test starts with a
// list holding only the default style, id 0; further styles are added to it, and strings mark a
// change of style with a short inline code naming an id. Those strings are stripped, inserted into
// a fake styled TextEdit record at a zoom, read back from it, or renumbered during a paste.
// Results are checked through the list, the record's runs and the logs of toolbox calls, errors
// and messages. Expected errors have to be taken inside the test that causes them, since the logs
// are shared and a later check would find them.
const std::string kCode = "\xBD";

// Builds a complete style code: the marker byte, the letter l, the id in decimal and a closing
// blank. The blank belongs to the code, not to the text, so "ab" + code(0) + "cd" reads as "abcd"
// once the code is removed.
std::string code(int id)
{
    return kCode + "l" + std::to_string(id) + " ";
}

// Gives each test a fresh style list with its default style already in place, and owns both the
// list and the styles in it. Styles that a test or the tested code adds to styles_ need no freeing
// by the test; those put into other lists do.
class EstheticTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        // Makes a known port current before the first style is measured, so that a test can tell
        // whether measuring put the caller's port back.
        SetPort(&caller_port_);
        styles_ = CreerListe();
        ASSERT_NE(StInitEsthetic(styles_, 20, 10, 0, 12, 10), nullptr);
    }
    void TearDown() override
    {
        // Takes the first style again on each turn instead of walking the list, because the list
        // changes under the loop. Each style is unlinked before it is freed, so the list never
        // holds a pointer to freed memory.
        while (void *s = ListePremier(styles_)) {
            EnleveElement(styles_, s);
            std::free(s);
        }
        DetruireListe(styles_);
        FormalismFixture::TearDown();
    }
    // Finds a style by its id and gives null when no style has it. The pointer still belongs to
    // the list, so callers must not free it.
    EstheticStyle *style(UInt16 id)
    {
        for (EstheticStyle *s : elements<EstheticStyle>(styles_))
            if (s->stID == id)
                return s;
        return nullptr;
    }
    // Gives the ids in list order, not sorted, so a test can also see where a new style was put.
    std::vector<UInt16> ids()
    {
        std::vector<UInt16> r;
        for (EstheticStyle *s : elements<EstheticStyle>(styles_))
            r.push_back(s->stID);
        return r;
    }
    /* Adds the style of an EY line outside a paste. */
    void ey(UInt16 id, SInt16 font, SInt16 size, SInt16 face, SInt16 lh, UInt16 r, UInt16 b, UInt16 g)
    {
        // Null comes back both when the style is added and when its id is refused as already
        // taken. This check therefore only shows that no paste record was made; whether the style
        // was added shows in the list and the error log.
        EXPECT_EQ(StFillEstheticStyle(styles_, id, font, size, face, lh, r, b, g), nullptr);
    }
    Liste *styles_ = nullptr;
    GrafPort caller_port_{};
};

/* ---- Style lists ----------------------------------------------------------- */

TEST_F(EstheticTest, DefaultStyleIsIdZeroMeasuredInTheMeasuringPort)
{
    EstheticStyle *d = style(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->font, 20);
    EXPECT_EQ(d->size, 10);
    EXPECT_EQ(d->face, 0);
    EXPECT_EQ(d->lineHeight, 12);
    // The ascent is not among the arguments given to StInitEsthetic; it comes from the one font
    // measure logged below.
    EXPECT_EQ(d->ascent, 8);
    EXPECT_TRUE(same_color(d->color, {0, 0, 0}));
    /* Measured in the text tool's port; the caller's port is back. */
    EXPECT_EQ(g_toolbox, std::vector<std::string>{"GetFontInfo"});
    EXPECT_EQ(current_port(), &caller_port_);

    /* A list that already has its default refuses another. */
    EXPECT_EQ(StInitEsthetic(styles_, 3, 12, 0, 14, 5), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"St FillEsthetic:ListePremier!=NULL"});
    EXPECT_EQ(NbElementListe(styles_), 1);
}

TEST_F(EstheticTest, SetDefaultTakesLineHeightFromTheFontAndColourFromTheTable)
{
    struct Case {
        SInt16 index;
        RGBColor color;
        const char *message;
    } cases[] = {
        {0, {0, 0, 0}, nullptr},           /* 0 stands for 10 */
        {5, {65535, 0, 0}, nullptr},
        {7, {62167, 2134, 34028}, nullptr},
        {11, {65535, 65535, 65535}, nullptr},
        {12, {0, 0, 0}, "St SetDefault:unknown colour index 12"},
        {-1, {0, 0, 0}, "St SetDefault:unknown colour index -1"},
    };
    // The cases run one after another on the same default style, so each starts with the colour
    // the last one left. Index 12 follows the white of index 11: finding black there shows that an
    // unknown index sets black and does not just leave the colour alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EstheticStyle *d = StSetDefault(styles_, 3, 12, 1, 99, c.index);
        // The existing record is changed in place and returned, so pointers to the default style
        // stay good.
        ASSERT_EQ(d, style(0));
        EXPECT_EQ(d->font, 3);
        EXPECT_EQ(d->size, 12);
        EXPECT_EQ(d->face, 1);
        EXPECT_EQ(d->lineHeight, 9 + 3 + 2); /* the 99 is not used */
        EXPECT_EQ(d->ascent, 9);
        EXPECT_TRUE(same_color(d->color, c.color));
        std::vector<std::string> expected;
        if (c.message)
            expected.push_back(c.message);
        EXPECT_EQ(take_errors(), expected);
    }
}

TEST_F(EstheticTest, ChangeDefaultKeepsTheColour)
{
    // Index 5 gives red, so that a default reset to black by the next call would be noticed.
    StSetDefault(styles_, 3, 12, 0, 0, 5);
    StChangeDefault(styles_, 4, 20, 2, 30);
    EstheticStyle *d = style(0);
    EXPECT_EQ(d->font, 4);
    EXPECT_EQ(d->size, 20);
    EXPECT_EQ(d->face, 2);
    // Here the line height passed in is stored as it is, unlike in StSetDefault, which works it
    // out from the font. The ascent is still measured anew: 15 for size 20.
    EXPECT_EQ(d->lineHeight, 30);
    EXPECT_EQ(d->ascent, 15);
    EXPECT_TRUE(same_color(d->color, {65535, 0, 0}));
}

TEST_F(EstheticTest, GetDefaultFallsBackOnTheSmallSystemFont)
{
    // The starting values are all -1, which no expected result equals, so an out-parameter left
    // unwritten would fail the checks.
    SInt16 font = -1, size = -1, face = -1, lh = -1;
    StGetDefault(&font, &size, &face, &lh, styles_);
    EXPECT_EQ(font, 20);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(face, 0);
    EXPECT_EQ(lh, 12);
    StGetDefault(nullptr, &size, nullptr, nullptr, styles_); /* any out-parameter may be null */
    EXPECT_EQ(size, 10);

    /* The dialogs' small font: Monaco (4 among this fixture's fonts), 9
     * points. */
    StGetDefault(&font, &size, &face, &lh, nullptr);
    EXPECT_EQ(font, 4);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(face, 0);
    EXPECT_EQ(lh, 12);
    Liste *vide = CreerListe();
    // A list without any style falls back on the same font as a null list, but under its own error
    // message.
    StGetDefault(&font, nullptr, nullptr, nullptr, vide);
    EXPECT_EQ(font, 4);
    DetruireListe(vide);
    EXPECT_EQ(take_errors(),
              (std::vector<std::string>{"St GetDefault:listeStyles==NULL", "St GetDefault:ListePremier==NULL"}));
}

TEST_F(EstheticTest, FillEstheticStyleTakesItsColourAsRedBlueGreen)
{
    ey(3, 20, 12, 1, 14, 1, 2, 3);
    EstheticStyle *s = style(3);
    ASSERT_NE(s, nullptr);
    // RGBColor holds red, green, blue, while the call takes red, blue, green. The arguments 1, 2,
    // 3 thus end up as red 1, green 3 and blue 2.
    EXPECT_TRUE(same_color(s->color, {1, 3, 2}));
    EXPECT_EQ(s->font, 20);
    EXPECT_EQ(s->size, 12);
    EXPECT_EQ(s->face, 1);
    EXPECT_EQ(s->lineHeight, 14);
    EXPECT_EQ(s->ascent, 9);

    /* The same id again is refused; the first stays. */
    ey(3, 21, 9, 0, 11, 7, 7, 7);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"St FillEstheticStyle: style ID 3 already exists."});
    EXPECT_EQ(style(3)->font, 20);
    /* Id 0 is the default style's. */
    ey(0, 21, 9, 0, 11, 7, 7, 7);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"St FillEstheticStyle: style ID 0 already exists."});
    /* The shell always has memory for a style: a new id is made. */
    ey(4, 21, 9, 0, 11, 7, 7, 7);
    ASSERT_NE(style(4), nullptr);
    EXPECT_EQ(style(4)->font, 21);
    // The three are ids 0, 3 and 4; the two refused calls added nothing.
    EXPECT_EQ(NbElementListe(styles_), 3);
}

TEST_F(EstheticTest, TransEYWritesOneLinePerStyleButTheDefault)
{
    ey(3, 20, 12, 1, 14, 1, 2, 3);
    ey(5, 99, 9, 2, 11, 65535, 0, 40000); /* font 99 has no name */
    // Strings are written as their length, a colon and their bytes, so "name" becomes 4:name.
    // After the style's id come the font by name, then size, face, line height and the colour in
    // red, blue, green order, the same order StFillEstheticStyle takes.
    EXPECT_EQ(StTransEY(styles_, PStr("name"), PStr("Place"), writer, &context_), noErr);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"EY(-2,4:name,5:Place,0:,0:,3,5:Times,12,1,14,1,2,3)",
                                                      "EY(-2,4:name,5:Place,0:,0:,5,0:,9,2,11,65535,0,40000)"}));
    // A font without a name does not stop the export: its line goes out with the empty string 0:
    // in the name's place, the result stays noErr, and only this error tells of it.
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At LocalTransEY: unknown font number"});
}

TEST_F(EstheticTest, TransEYRefusesALineThatWouldPass255Bytes)
{
    ey(3, 20, 12, 1, 14, 1, 2, 3);
    // The name alone would fit in 255 bytes, but the whole line would not: 230 bytes of name and
    // 49 of everything around it make 279.
    std::string longName(230, 'a');
    EXPECT_EQ(StTransEY(styles_, PStr(longName), PStr("Place"), writer, &context_), paramErr);
    EXPECT_TRUE(take_lines().empty());
    EXPECT_EQ(take_errors(), std::vector<std::string>{"St TransEY:line too long, style 3 of attribute " +
                                                      cut(longName) + " of type Place not written"});
    /* The default style alone writes nothing, however long the names. */
    Liste *seul = CreerListe();
    ASSERT_NE(StInitEsthetic(seul, 20, 10, 0, 12, 10), nullptr);
    EXPECT_EQ(StTransEY(seul, PStr(longName), PStr(longName), writer, &context_), noErr);
    EXPECT_TRUE(take_lines().empty());
    // This list is not the fixture's, so its single style has to be freed here; emptying and
    // destroying the list deals only with the list itself.
    std::free(ListePremier(seul));
    ViderListe(seul);
    DetruireListe(seul);
}

/* ---- Style-coded text ------------------------------------------------------ */

TEST_F(EstheticTest, CopyWithoutStyleRemovesEveryCode)
{
    // A code runs from its marker byte through the next blank, whatever lies between, or to the
    // end of the text if no blank follows. In the case with "lzz yy" the removal therefore stops
    // after "lzz " and leaves "xyy".
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "plain text"},
        {code(3) + "abc", "abc"},
        {"ab" + code(0) + "cd" + code(12) + "ef", "abcdef"},
        {"ab" + kCode + "l", "ab"},            /* a trailing code without a number */
        {"ab" + kCode, "ab"},                  /* the byte alone at the end */
        {"ab" + kCode + "l7", "ab"},           /* no blank after the number */
        {"x" + kCode + "lzz yy", "xyy"},       /* no number: up to the blank */
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        // Removing codes can only shorten the text, so the input's length plus the final zero is
        // enough room. The # filling makes bytes that were never written stand out in a failure.
        std::vector<char> dst(c.in.size() + 1, '#');
        StCopyWithoutStyle(dst.data(), c.in.c_str());
        EXPECT_EQ(std::string(dst.data()), c.out);
        // Only the marker byte counts here: text with a cut-off code, such as "ab" and the lone
        // byte, is reported as styled although it names no style.
        EXPECT_EQ(StHasStyle(c.in.c_str()), c.in.find(kCode) != std::string::npos ? 1 : 0);
    }
    EXPECT_EQ(StHasStyle(nullptr), 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"St HasStyle:pLib==NULL"});
}

// Adds a fake styled TextEdit record to the style list, with helpers that turn a stored style and
// a zoom into the look a run should have. Expected values are computed from the list, so a test
// names only style ids and start positions.
class EstheticTEStyleTest : public EstheticTest {
protected:
    using Style = FakeStyledTE::Style;
    // Stored measures are for 100 %. Each is multiplied by the zoom before the division by 100, in
    // whole numbers: size 9 at 200 gives 18. The id has to be in the list, since the style found
    // is read without a check.
    Style expect_style(UInt16 id, SInt16 zoom)
    {
        EstheticStyle *s = style(id);
        return {static_cast<SInt16>(s->font),         s->face,
                static_cast<SInt16>(s->size * zoom / 100), s->color,
                static_cast<SInt16>(s->lineHeight * zoom / 100), static_cast<SInt16>(s->ascent * zoom / 100)};
    }
    /* What a TextEdit style carries; heights are TextEdit's own measure. */
    static void expect_look(const Style &got, const Style &want)
    {
        EXPECT_EQ(got.font, want.font);
        EXPECT_EQ(got.face, want.face);
        EXPECT_EQ(got.size, want.size);
        EXPECT_TRUE(same_color(got.color, want.color));
    }
    // Each pair is a run's start, counted in the plain text without its codes, and its style id. A
    // wrong number of runs ends only this helper, so the calling test carries on with its next
    // checks.
    void expect_runs(const std::vector<std::pair<SInt32, UInt16>> &runs, SInt16 zoom)
    {
        std::vector<FakeStyledTE::Run> got = te_->runs();
        ASSERT_EQ(got.size(), runs.size());
        for (std::size_t i = 0; i < runs.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].start, runs[i].first);
            expect_look(got[i].style, expect_style(runs[i].second, zoom));
        }
    }
    /* Made once the fixture has set up the Memory Manager, and gone before
     * it is torn down. */
    void SetUp() override
    {
        EstheticTest::SetUp();
        te_ = std::make_unique<FakeStyledTE>();
    }
    void TearDown() override
    {
        te_.reset();
        EstheticTest::TearDown();
    }
    std::unique_ptr<FakeStyledTE> te_;
};

TEST_F(EstheticTEStyleTest, InsertGivesEachRunItsStyleAtTheZoom)
{
    ey(3, 21, 12, 1, 14, 1, 2, 3);
    ey(4, 22, 9, 2, 11, 4, 5, 6);
    // Entries and runs can differ. Text before the first code gets an entry of its own in the
    // default style, so "ab" + code(0) + "cd" makes two entries; both have the same style and so
    // read back as one run. Text that opens with a code has no such leading entry.
    struct Case {
        std::string text;
        SInt16 zoom;
        std::string plain;
        std::vector<std::pair<SInt32, UInt16>> runs; /* start, style */
        SInt16 entries;                              /* entries of the inserted scrap */
    } cases[] = {
        {code(3) + "abc", 100, "abc", {{0, 3}}, 1},
        {"ab" + code(0) + "cd", 100, "abcd", {{0, 0}}, 2},        /* default then default */
        {"ab" + code(3) + "cd" + code(4) + "e", 100, "abcde", {{0, 0}, {2, 3}, {4, 4}}, 3},
        {code(3) + "abc", 200, "abc", {{0, 3}}, 1},
        {"ab" + code(4) + "cd", 200, "abcd", {{0, 0}, {2, 4}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The record is emptied for each case because insertion takes another path when text is
        // already there, one that goes through TESetText instead of a single TEStyleInsert.
        te_->set("", {});
        g_toolbox.clear();
        StInsert(styles_, te_->te(), c.zoom, c.text.c_str(), 1);
        EXPECT_EQ(te_->text(), c.plain);
        expect_runs(c.runs, c.zoom);
        EXPECT_EQ(g_toolbox, (std::vector<std::string>{"TEStyleInsert " + std::to_string(c.entries), "TECalText"}));
        EXPECT_TRUE(take_errors().empty());
    }
    /* At 200 % a stored size of 10 goes in as 20. */
    te_->set("", {});
    StInsert(styles_, te_->te(), 200, (code(0) + "x").c_str(), 1);
    EXPECT_EQ(te_->runs().at(0).style.size, 20);
}

TEST_F(EstheticTEStyleTest, InsertWithoutTheInsertFlagSetsTheText)
{
    ey(3, 21, 12, 1, 14, 1, 2, 3);
    g_toolbox.clear();
    // With the last argument 0 the plain text is set first and the scrap is then laid over
    // characters 0 to 2, the whole of "ab".
    StInsert(styles_, te_->te(), 100, ("a" + code(3) + "b").c_str(), 0);
    EXPECT_EQ(te_->text(), "ab");
    expect_runs({{0, 0}, {1, 3}}, 100);
    EXPECT_EQ(g_toolbox, (std::vector<std::string>{"TESetText ab", "TEUseStyleScrap 0 2", "TECalText"}));
}

TEST_F(EstheticTEStyleTest, InsertAfterTextKeepsTheStylesAlreadyThere)
{
    ey(3, 21, 12, 1, 14, 1, 2, 3);
    ey(4, 22, 9, 2, 11, 4, 5, 6);
    StInsert(styles_, te_->te(), 100, (code(4) + "old").c_str(), 1);
    g_toolbox.clear();
    // The styles already in the record are fetched before TESetText replaces the text with old and
    // new joined. They are then put back over 0 to 3 and the new ones laid over 3 to 6; fetched
    // any later, they would no longer describe "old" alone.
    StInsert(styles_, te_->te(), 100, (code(3) + "new").c_str(), 1);
    EXPECT_EQ(te_->text(), "oldnew");
    expect_runs({{0, 4}, {3, 3}}, 100);
    EXPECT_EQ(g_toolbox, (std::vector<std::string>{"TESetSelect 0 32767", "TEGetStyleScrapHandle", "TESetText oldnew",
                                                   "TEUseStyleScrap 0 3", "TEUseStyleScrap 3 6", "TECalText"}));
}

TEST_F(EstheticTEStyleTest, AnUnknownStyleIdTakesTheDefaultStyle)
{
    ey(3, 21, 12, 1, 14, 1, 2, 3);
    StInsert(styles_, te_->te(), 100, ("a" + code(9) + "b" + code(3) + "c").c_str(), 1);
    EXPECT_EQ(te_->text(), "abc");
    // The "b" under the unknown id 9 looks like the "a" before it, so both share the run at 0 and
    // the next run starts at 2 with "c".
    expect_runs({{0, 0}, {2, 3}}, 100);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"St PutStyleInScrpStyleTab:could not find style 9."});
}

TEST_F(EstheticTEStyleTest, ATrailingCodeWithoutNumberEndsTheText)
{
    ey(3, 21, 12, 1, 14, 1, 2, 3);
    StInsert(styles_, te_->te(), 100, (code(3) + "ab" + kCode + "l").c_str(), 1);
    EXPECT_EQ(te_->text(), "ab");
    // The cut-off code disappears from the text without opening a run of its own or falling back
    // on the default style, and it is not reported as an error.
    expect_runs({{0, 3}}, 100);
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(EstheticTEStyleTest, TwoThousandCodesFitInOneScrap)
{
    ey(3, 21, 12, 1, 14, 1, 2, 3);
    // The text opens in the default style and then alternates between styles 0 and 3, one x each.
    // One entry for "start" and one for each of the 2000 codes make 2001.
    std::string text = "start";
    for (int i = 0; i < 2000; i++)
        text += code(i % 2 ? 3 : 0) + "x";
    g_toolbox.clear();
    StInsert(styles_, te_->te(), 100, text.c_str(), 1);
    EXPECT_EQ(te_->text(), "start" + std::string(2000, 'x'));
    EXPECT_EQ(g_toolbox.at(0), "TEStyleInsert 2001");
    std::vector<FakeStyledTE::Run> runs = te_->runs();
    ASSERT_EQ(runs.size(), 2000u); /* "start" and the first x share the default style */
    // The last x has index 1999, which is odd, so it carries style 3 and starts after the 5
    // letters of "start" and 1999 earlier x.
    EXPECT_EQ(runs.back().start, 5 + 1999);
    expect_look(runs.back().style, expect_style(3, 100));
}

TEST_F(EstheticTEStyleTest, PlainTextTakesTheDefaultStyleOverTheWholeRecord)
{
    StSetDefault(styles_, 3, 12, 1, 0, 5);
    g_toolbox.clear();
    // Text without codes builds no scrap. The default style is set on a selection of the whole
    // record, and the selection then moves to the end before the text goes in through TEInsert,
    // even though the insert flag is 0.
    StInsert(styles_, te_->te(), 200, "plain", 0);
    EXPECT_EQ(te_->text(), "plain");
    std::vector<FakeStyledTE::Run> runs = te_->runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].style.font, 3);
    EXPECT_EQ(runs[0].style.face, 1);
    EXPECT_EQ(runs[0].style.size, 24);
    EXPECT_TRUE(same_color(runs[0].style.color, {65535, 0, 0}));
    EXPECT_EQ(g_toolbox, (std::vector<std::string>{"TESetSelect 0 32767", "TESetStyle 2", "TESetStyle 15",
                                                   "TESetSelect 32767 32767", "TEInsert plain", "TECalText"}));
}

TEST_F(EstheticTEStyleTest, AnEmptyTextSetsTheNullStyleHeights)
{
    StSetDefault(styles_, 3, 12, 0, 0, 10); /* line height 14, ascent 9 */
    // No character is there to carry the style, so its measures are written into the style table,
    // the line heights and the null scrap, which TextEdit uses for the next typed text. At 200 %
    // the line height 14 becomes 28, the ascent 9 becomes 18 and the size 12 becomes 24.
    StInsert(styles_, te_->te(), 200, "", 1);
    EXPECT_EQ(te_->text(), "");
    EXPECT_EQ(te_->style_table().stHeight, 28);
    EXPECT_EQ(te_->style_table().stAscent, 18);
    EXPECT_EQ(te_->line_heights().lhHeight, 28);
    EXPECT_EQ(te_->line_heights().lhAscent, 18);
    ASSERT_EQ((*te_->null_scrap())->scrpNStyles, 1);
    EXPECT_EQ((*te_->null_scrap())->scrpStyleTab[0].scrpHeight, 28);
    EXPECT_EQ((*te_->null_scrap())->scrpStyleTab[0].scrpAscent, 18);
    EXPECT_EQ((*te_->null_scrap())->scrpStyleTab[0].scrpSize, 24);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{
                                   "## St CopyNullScrap default height was 16",
                                   "##                        but you want 28",
                                   "## St CopyNullScrap default ascent was 12",
                                   "##                        but you want 18",
                               }));
    /* Once they agree nothing is traced. */
    StInsert(styles_, te_->te(), 200, nullptr, 1);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(EstheticTEStyleTest, AnalysingGivesTheStyleCodedTextBackAtEveryZoom)
{
    ey(3, 21, 12, 1, 14, 1, 2, 3);
    ey(4, 22, 9, 2, 11, 4, 5, 6);
    // A run in the default style at the start comes back without a code, as "plain" and the third
    // text show. Returning to the default later does need code(0), as before the "f".
    const std::string texts[] = {
        "plain",
        code(3) + "abc",
        "ab" + code(3) + "cd" + code(4) + "e" + code(0) + "f",
    };
    for (SInt16 zoom : {100, 200}) {
        for (const std::string &t : texts) {
            SCOPED_TRACE(t + " at " + std::to_string(zoom));
            te_->set("", {});
            StInsert(styles_, te_->te(), zoom, t.c_str(), 1);
            char *back = StGetAnalysedTEStyles(styles_, te_->te(), zoom);
            ASSERT_NE(back, nullptr);
            // The measures read from the record are brought back to 100 % before they are compared
            // with the list. At 200 % style 4 shows size 18, which has to be recognised as the
            // stored 9.
            EXPECT_EQ(std::string(back), t);
            std::free(back);
        }
    }
    EXPECT_EQ(NbElementListe(styles_), 3); /* nothing added */
}

TEST_F(EstheticTEStyleTest, AnalysingAddsAStyleUnderAFreeId)
{
    ey(1, 21, 12, 1, 14, 1, 2, 3);
    ey(3, 22, 9, 2, 11, 4, 5, 6); /* ids 0, 1, 3: the list's length would be 3, taken */
    // The values are font, face, size, colour, line height and ascent as seen at 200 %. The style
    // has to be stored halved: size 9, line height 11, ascent 7.
    Style fresh = {4, 2, 18, {9, 9, 9}, 22, 14};
    te_->set("xy", fresh);
    // A partial selection and an active record are set up on purpose, as reading the styles needs
    // everything selected and the test must see both states put back.
    te_->set_selection(1, 2);
    te_->set_active(true);
    g_toolbox.clear();
    char *back = StGetAnalysedTEStyles(styles_, te_->te(), 200);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), code(2) + "xy");
    std::free(back);
    EstheticStyle *s = style(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->font, 4);
    EXPECT_EQ(s->size, 9);
    EXPECT_EQ(s->lineHeight, 11);
    EXPECT_EQ(s->ascent, 7);
    // The new style takes the gap at 2 but is added at the end of the list, so list order and id
    // order are not the same.
    EXPECT_EQ(ids(), (std::vector<UInt16>{0, 1, 3, 2}));
    /* The selection and the active state are as they were. */
    EXPECT_EQ((*te_->te())->selStart, 1);
    EXPECT_EQ((*te_->te())->selEnd, 2);
    EXPECT_TRUE(te_->active());
    EXPECT_EQ(g_toolbox, (std::vector<std::string>{"TEDeactivate", "TESetSelect 0 32767", "TEGetStyleScrapHandle",
                                                   "TESetSelect 1 2", "TEActivate"}));
}

TEST_F(EstheticTEStyleTest, AnalysingARecordWithoutTextOrStyles)
{
    te_->set("", {});
    char *back = StGetAnalysedTEStyles(styles_, te_->te(), 100);
    // A record without text still gives an allocated empty string, which the caller frees. Null is
    // kept for a missing list or record.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), "");
    std::free(back);
    EXPECT_EQ(StGetAnalysedTEStyles(nullptr, te_->te(), 100), nullptr);
    EXPECT_EQ(StGetAnalysedTEStyles(styles_, nullptr, 100), nullptr);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"St GetAnalysedTEStyles:listeStyles==NULL",
                                                       "St GetAnalysedTEStyles:hTE==NULL"}));
}

/* ---- Pasted styles --------------------------------------------------------- */

TEST_F(EstheticTest, PastedStylesAreRenumberedToTheModelsOwn)
{
    ey(1, 21, 12, 1, 14, 1, 2, 3);
    ey(2, 22, 9, 2, 11, 4, 5, 6);
    // From here on StFillEstheticStyle compares the look of a style with those in the list and no
    // longer adds it. The model's own styles 1 and 2 therefore have to be made before this switch.
    g_CommandFrom = kFromPaste;
    /* Equal to style 1 under the same id: nothing to do. */
    EXPECT_EQ(StFillEstheticStyle(styles_, 1, 21, 12, 1, 14, 1, 2, 3), nullptr);
    /* Equal to style 2 under id 7: substitute 2. */
    WaitStyle *a = StFillEstheticStyle(styles_, 7, 22, 9, 2, 11, 4, 5, 6);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pasteID, 7);
    EXPECT_EQ(a->substitute, 2);
    EXPECT_EQ(a->style, nullptr);
    /* Matching nothing: a record waiting for its id. */
    WaitStyle *b = StFillEstheticStyle(styles_, 1, 4, 30, 0, 36, 9, 9, 9);
    ASSERT_NE(b, nullptr);
    // A substitute of -1 means that no id has been settled yet. Until then the record holds the
    // new style itself, outside the model's list, whose count stays at 3.
    EXPECT_EQ(b->substitute, -1);
    ASSERT_NE(b->style, nullptr);
    EXPECT_EQ(b->style->stID, kStNotAttributedID);
    EXPECT_EQ(NbElementListe(styles_), 3);

    Liste *attentes = CreerListe();
    AjoutFinListe(attentes, a);
    AjoutFinListe(attentes, b);
    std::string pasted = "x" + code(7) + "y" + code(1) + "z" + code(5) + "w";
    // An id in pasted text is looked up among the waiting records first. The model has a style 1
    // of its own, yet the pasted 1 is the other document's and must not be taken for it. This call
    // also gives the waiting style its id and adds it to the list.
    char *t = StMallocTranscodeText(styles_, attentes, pasted.c_str());
    ASSERT_NE(t, nullptr);
    /* 7 becomes 2; 1 takes the smallest free id, 3; 5 is nobody's. */
    EXPECT_EQ(std::string(t), "x" + code(2) + "y" + code(3) + "z" + code(5) + "w");
    std::free(t);
    EXPECT_EQ(ids(), (std::vector<UInt16>{0, 1, 2, 3}));
    EXPECT_EQ(style(3)->size, 30);
    EXPECT_EQ(b->substitute, 3);
    // The style now belongs to the list, and the record lets go of it so that it has a single
    // owner.
    EXPECT_EQ(b->style, nullptr);

    ParcoursListe(attentes, StDeleteWaitStyle);
    EXPECT_EQ(NbElementListe(attentes), 0);
    DetruireListe(attentes);
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(EstheticTest, TranscodingOnlyWhilePastingAndOnlyStyledText)
{
    // The text is styled, so it is refused only because no paste is under way. The plain text
    // below is refused for the opposite reason; both give null and an error.
    EXPECT_EQ(StMallocTranscodeText(styles_, nullptr, (code(1) + "a").c_str()), nullptr);
    g_CommandFrom = kFromPaste;
    EXPECT_EQ(StMallocTranscodeText(styles_, nullptr, "plain"), nullptr);
    EXPECT_EQ(take_errors(), (std::vector<std::string>{"St MallocTranscodeText:g_CommandFrom!=FROM_Paste",
                                                       "St MallocTranscodeText:no style"}));
    /* A trailing code without a number reads as the default style. */
    char *t = StMallocTranscodeText(styles_, nullptr, ("a" + kCode + "l").c_str());
    ASSERT_NE(t, nullptr);
    // The cut-off code is completed to a full code for style 0, number and blank included, where
    // StCopyWithoutStyle would drop it.
    EXPECT_EQ(std::string(t), "a" + code(0));
    std::free(t);
}

} // namespace
} // namespace lorvo_test
