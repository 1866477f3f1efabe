/* Styled TextEdit: runs split, compacted and toggled, the style table and
 * its counts, continuous styles, replacing a style everywhere, per-line
 * heights, the null style, and the style scrap in memory. */
#include "tests/ui/textedit_test_support.h"
#include "toolbox/ui/textedit.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

constexpr UInt8 kBold = 1, kItalic = 2;

/* The runs as (start, style index) pairs, the end marker included. */
std::vector<std::pair<int, int>> runs(TEHandle te)
{
    std::vector<std::pair<int, int>> out;
    TEStyleHandle sh = TEGetStyleHandle(te);
    for (int i = 0; i <= (*sh)->nRuns; ++i)
        out.emplace_back((*sh)->runs[i].startChar, (*sh)->runs[i].styleIndex);
    return out;
}

/* The face, size and count of each style table entry. */
struct Entry {
    int face, size, count;
    bool operator==(const Entry &) const = default;
};
std::vector<Entry> table(TEHandle te)
{
    std::vector<Entry> out;
    TEStyleHandle sh = TEGetStyleHandle(te);
    for (int i = 0; i < (*sh)->nStyles; ++i) {
        const STElement &e = (*(*sh)->styleTab)[i];
        out.push_back({e.stFace, e.stSize, e.stCount});
    }
    return out;
}

std::ostream &operator<<(std::ostream &o, const Entry &e)
{
    return o << "{face " << e.face << ", size " << e.size << ", count " << e.count << "}";
}

TextStyle face(UInt8 f)
{
    TextStyle s{};
    s.tsFace = f;
    return s;
}

TextStyle sized(SInt16 size)
{
    TextStyle s{};
    s.tsSize = size;
    return s;
}

class TextEditStyles : public TextEditTest {
protected:
    TEHandle styled(const std::string &s) { return make_with(s, Rect{10, 10, 300, 400}, true); }
};

TEST_F(TextEditStyles, ANewStyledRecordHasOneStyleAndOneRun)
{
    TEHandle te = make(Rect{10, 10, 100, 200}, nullptr, true);
    ASSERT_NE(te, nullptr);
    EXPECT_EQ((*te)->txSize, -1);
    EXPECT_EQ((*te)->lineHeight, -1);
    EXPECT_EQ((*te)->fontAscent, -1);
    TEStyleHandle sh = TEGetStyleHandle(te);
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ((*sh)->nStyles, 1);
    EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {1, -1}}));
    const STElement &e = (*(*sh)->styleTab)[0];
    EXPECT_EQ(e.stFont, 22);
    EXPECT_EQ(e.stSize, 12);
    EXPECT_EQ(e.stHeight, line_h_);
    EXPECT_EQ(e.stAscent, ascent_);
    EXPECT_EQ(e.stColor.red, 0);
    EXPECT_EQ(TEGetHeight(0, 0, te), line_h_);
    TextStyle s{};
    SInt16 h = 0, a = 0;
    TEGetStyle(0, &s, &h, &a, te);
    EXPECT_EQ(s.tsFont, 22);
    EXPECT_EQ(h, line_h_);
    EXPECT_EQ(a, ascent_);
    ASSERT_NE((*sh)->nullStyle, nullptr);
    EXPECT_EQ((*(*(*sh)->nullStyle)->nullScrap)->scrpNStyles, 0);
}

TEST_F(TextEditStyles, SettingAFaceSplitsTheRunAndCounts)
{
    TEHandle te = styled("abcdef");
    TESetSelect(2, 4, te);
    const TextStyle bold = face(kBold);
    TESetStyle(doFace, &bold, 1, te);
    EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {4, 0}, {7, -1}}));
    EXPECT_EQ(table(te), (std::vector<Entry>{{0, 12, 2}, {kBold, 12, 1}}));
    EXPECT_EQ(TENumStyles(0, 6, te), 3);
    EXPECT_EQ(TENumStyles(2, 4, te), 1);
    EXPECT_EQ(TENumStyles(3, 5, te), 2);
    /* Plain again: the runs join and the unused style goes. */
    const TextStyle plain = face(0);
    TESetStyle(doFace, &plain, 1, te);
    EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {7, -1}}));
    EXPECT_EQ(table(te), (std::vector<Entry>{{0, 12, 1}}));
}

TEST_F(TextEditStyles, AStyleOverTheWholeTextLeavesOneRunAndOneEntry)
{
    TEHandle te = styled("abcdef");
    TESetSelect(0, 6, te);
    const TextStyle big = sized(18);
    TESetStyle(doSize, &big, 0, te);
    EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {7, -1}}));
    EXPECT_EQ(table(te), (std::vector<Entry>{{0, 18, 1}}));
    const TextStyle more = sized(2);
    TESetStyle(addSize | doSize, &more, 0, te);
    EXPECT_EQ(table(te), (std::vector<Entry>{{0, 20, 1}})) << "add-size adds, and size alone is not looked at";
}

TEST_F(TextEditStyles, ToggleRemovesAFaceEverySelectedRunHas)
{
    const TextStyle bold = face(kBold);
    {
        TEHandle te = styled("abcdef");
        TESetSelect(0, 6, te);
        TESetStyle(doFace, &bold, 0, te);
        TESetStyle(doFace | doToggle, &bold, 0, te);
        EXPECT_EQ(table(te), (std::vector<Entry>{{0, 12, 1}})) << "all bold: toggled off";
    }
    {
        TEHandle te = styled("abcdef");
        TESetSelect(0, 2, te);
        TESetStyle(doFace, &bold, 0, te);
        TESetSelect(0, 6, te);
        TESetStyle(doFace | doToggle, &bold, 0, te);
        EXPECT_EQ(table(te), (std::vector<Entry>{{kBold, 12, 1}})) << "partly bold: made all bold";
        EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {7, -1}}));
    }
}

TEST_F(TextEditStyles, ContinuousStyleAnswersWhatEveryRunShares)
{
    TEHandle te = styled("abcdef");
    TESetSelect(0, 4, te);
    const TextStyle bold = face(kBold);
    TESetStyle(doFace, &bold, 0, te);
    TESetSelect(2, 6, te);
    const TextStyle italic = face(kItalic);
    TESetStyle(doFace, &italic, 0, te);
    /* 0-2 bold, 2-4 bold italic, 4-6 italic. */
    const struct {
        SInt16 start, end, mode;
        Boolean result;
        SInt16 mode_after;
        UInt8 face;
    } cases[] = {
        {0, 4, doFace, 1, doFace, kBold},
        {2, 6, doFace, 1, doFace, kItalic},
        {0, 6, doFace, 0, 0, 0},
        {0, 6, doFont | doSize, 1, doFont | doSize, 0},
        {3, 3, doFace, 1, doFace, kBold | kItalic},
    };
    for (const auto &c : cases) {
        TESetSelect(c.start, c.end, te);
        SInt16 mode = c.mode;
        TextStyle got{};
        EXPECT_EQ(TEContinuousStyle(&mode, &got, te), c.result) << c.start << "," << c.end;
        EXPECT_EQ(mode, c.mode_after) << c.start << "," << c.end;
        if (c.mode & doFace) {
            EXPECT_EQ(got.tsFace, c.face) << c.start << "," << c.end;
        }
        if (c.mode & doSize) {
            EXPECT_EQ(got.tsSize, 12);
        }
    }
    /* Sizes that differ clear the size bit. */
    TESetSelect(5, 6, te);
    const TextStyle big = sized(18);
    TESetStyle(doSize, &big, 0, te);
    TESetSelect(0, 6, te);
    SInt16 mode = doSize | doFont;
    TextStyle got{};
    EXPECT_FALSE(TEContinuousStyle(&mode, &got, te));
    EXPECT_EQ(mode, doFont);
}

TEST_F(TextEditStyles, ReplaceStyleReachesAllTextInThatStyle)
{
    TEHandle te = styled("abcdefgh");
    TESetSelect(2, 4, te);
    const TextStyle bold = face(kBold);
    TESetStyle(doFace, &bold, 0, te);
    TESetSelect(6, 8, te);
    const TextStyle big = sized(24);
    TESetStyle(doSize, &big, 0, te);
    TESetSelect(0, 1, te);
    const TextStyle from = sized(12), to = sized(14);
    TEReplaceStyle(doSize, &from, &to, 1, te);
    std::vector<Entry> t = table(te);
    for (const Entry &e : t)
        EXPECT_NE(e.size, 12) << "no 12-point text is left";
    EXPECT_EQ(runs(te).size(), 5u);
    TextStyle s{};
    SInt16 h = 0, a = 0;
    TEGetStyle(3, &s, &h, &a, te);
    EXPECT_EQ(s.tsSize, 14);
    EXPECT_EQ(s.tsFace, kBold);
    TEGetStyle(7, &s, &h, &a, te);
    EXPECT_EQ(s.tsSize, 24);
}

TEST_F(TextEditStyles, LinesAreAsHighAsTheirTallestRun)
{
    TEHandle te = styled("ab\rcd\ref");
    TESetSelect(3, 4, te);
    const TextStyle big = sized(24);
    TESetStyle(doSize, &big, 1, te);
    TextStyle s{};
    SInt16 h24 = 0, a24 = 0;
    TEGetStyle(3, &s, &h24, &a24, te);
    ASSERT_GT(h24, line_h_);
    EXPECT_EQ(TEGetHeight(0, 0, te), line_h_);
    EXPECT_EQ(TEGetHeight(1, 1, te), h24);
    EXPECT_EQ(TEGetHeight(2, 0, te), 2 * line_h_ + h24);
    EXPECT_EQ(TEGetPoint(4, te).v, 10 + line_h_ + h24);
    /* A height the application fixed (bit 15) stays. */
    TEStyleHandle sh = TEGetStyleHandle(te);
    (*(*sh)->lhTab)[0].lhHeight = static_cast<SInt16>(0x8000 | 40);
    TECalText(te);
    EXPECT_EQ(TEGetHeight(0, 0, te), 40);
    EXPECT_EQ(TEGetOffset(Point{49, 11}, te), 0);
    EXPECT_EQ(TEGetOffset(Point{51, 11}, te), 3) << "the second line begins 40 pixels down";
}

TEST_F(TextEditStyles, AStyleScrapWithOneEntryCoversTheInsertedText)
{
    TEHandle te = styled("abcd");
    TESetSelect(2, 2, te);
    StScrpHandle scrap =
        reinterpret_cast<StScrpHandle>(NewHandleClear(offsetof(StScrpRec, scrpStyleTab) + sizeof(ScrpSTElement)));
    (*scrap)->scrpNStyles = 1;
    ScrpSTElement &e = (*scrap)->scrpStyleTab[0];
    e = ScrpSTElement{0, -1, -1, 22, kItalic, 0, 18, {0xFFFF, 0, 0}};
    TEStyleInsert("XYZ", 3, scrap, te);
    EXPECT_EQ(text(te), "abXYZcd");
    EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {5, 0}, {8, -1}}));
    TextStyle s{};
    SInt16 h = 0, a = 0;
    TEGetStyle(4, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, kItalic);
    EXPECT_EQ(s.tsSize, 18);
    EXPECT_EQ(s.tsColor.red, 0xFFFF);
    /* The style scrap of a selection across runs describes them from its start. */
    TESetSelect(1, 6, te);
    StScrpHandle got = TEGetStyleScrapHandle(te);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ((*got)->scrpNStyles, 3);
    EXPECT_EQ((*got)->scrpStyleTab[0].scrpStartChar, 0);
    EXPECT_EQ((*got)->scrpStyleTab[1].scrpStartChar, 1);
    EXPECT_EQ((*got)->scrpStyleTab[2].scrpStartChar, 4);
    EXPECT_EQ((*got)->scrpStyleTab[1].scrpSize, 18);
    EXPECT_EQ((*got)->scrpStyleTab[1].scrpMode, 0);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(got)),
              static_cast<Size>(offsetof(StScrpRec, scrpStyleTab) + 3 * sizeof(ScrpSTElement)));

    /* Used on another record, it gives the same runs. */
    TEHandle other = styled("12345");
    TEUseStyleScrap(0, 5, got, 1, other);
    EXPECT_EQ(runs(other), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {4, 0}, {6, -1}}));
    TEGetStyle(2, &s, &h, &a, other);
    EXPECT_EQ(s.tsFace, kItalic);
    EXPECT_EQ(s.tsSize, 18);
    EXPECT_EQ((*other)->selStart, 5) << "the selection is kept";

    TESetSelect(3, 3, te);
    EXPECT_EQ(TEGetStyleScrapHandle(te), nullptr) << "nothing for an empty selection";
    TEHandle plain = make_with("abc", Rect{0, 0, 50, 200});
    TESetSelect(0, 2, plain);
    EXPECT_EQ(TEGetStyleScrapHandle(plain), nullptr) << "nor for an unstyled record";
    DisposeHandle(reinterpret_cast<Handle>(got));
    DisposeHandle(reinterpret_cast<Handle>(scrap));
}

TEST_F(TextEditStyles, DeletingARunKeepsItsStyleForTheNextCharacter)
{
    TEHandle te = styled("abCDef");
    TESetSelect(2, 4, te);
    const TextStyle bold = face(kBold);
    TESetStyle(doFace, &bold, 0, te);
    TEDelete(te);
    EXPECT_EQ(text(te), "abef");
    EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {5, -1}}));
    TEKey('x', te);
    EXPECT_EQ(text(te), "abxef");
    TextStyle s{};
    SInt16 h = 0, a = 0;
    TEGetStyle(2, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, kBold) << "the deleted run's style";
    TEGetStyle(3, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, 0);
    TEKey('y', te);
    TEGetStyle(3, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, kBold) << "typing on joins the run before";
}

TEST_F(TextEditStyles, AStyleSetAtTheCaretWaitsForTheNextText)
{
    TEHandle te = styled("abcd");
    TESetSelect(2, 2, te);
    const TextStyle italic = face(kItalic);
    TESetStyle(doFace, &italic, 0, te);
    EXPECT_EQ(runs(te).size(), 2u) << "no run changes yet";
    TEKey('Q', te);
    TextStyle s{};
    SInt16 h = 0, a = 0;
    TEGetStyle(2, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, kItalic);
    TEGetStyle(1, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, 0);
    TEKey('R', te);
    TEGetStyle(3, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, kItalic) << "the text typed after joins the run";
    /* A new selection forgets the waiting style. */
    TESetSelect(0, 0, te);
    TESetStyle(doFace, &italic, 0, te);
    TESetSelect(4, 4, te);
    TEKey('S', te);
    TEGetStyle(4, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, kItalic) << "joins the italic run before it";
    TESetSelect(0, 0, te);
    TEKey('T', te);
    TEGetStyle(0, &s, &h, &a, te);
    EXPECT_EQ(s.tsFace, 0);
}

TEST_F(TextEditStyles, SetTextGivesTheWholeTextTheFirstStyle)
{
    TEHandle te = styled("abcdef");
    TESetSelect(2, 4, te);
    const TextStyle bold = face(kBold);
    TESetStyle(doFace, &bold, 0, te);
    TESetText("xyz", 3, te);
    EXPECT_EQ(runs(te), (std::vector<std::pair<int, int>>{{0, 0}, {4, -1}}));
    EXPECT_EQ(table(te), (std::vector<Entry>{{0, 12, 1}}));
}

TEST_F(TextEditStyles, UnstyledRecordsAnswerFromTheirOwnStyle)
{
    TEHandle te = make_with("abc", Rect{0, 0, 50, 200});
    TextStyle s{};
    SInt16 h = 0, a = 0;
    TEGetStyle(1, &s, &h, &a, te);
    EXPECT_EQ(s.tsFont, 22);
    EXPECT_EQ(s.tsSize, 12);
    EXPECT_EQ(h, line_h_);
    SInt16 mode = doAll;
    EXPECT_TRUE(TEContinuousStyle(&mode, &s, te));
    EXPECT_EQ(TENumStyles(0, 3, te), 1);
    const TextStyle bold = face(kBold);
    TESetSelect(0, 3, te);
    TESetStyle(doFace, &bold, 1, te);
    EXPECT_EQ((*te)->txFace, 0) << "nothing changes";
    Handle other = NewHandle(4);
    TESetStyleHandle(reinterpret_cast<TEStyleHandle>(other), te);
    EXPECT_EQ(TEGetStyleHandle(te), nullptr) << "stored only in a styled record";
    DisposeHandle(other);
}

/* ---- Edits measure only the lines they touch ---------------------------------------- */

/* The EOL hook is asked about every character the line calculation walks
 * (and about the last character of each line drawn): counting its calls
 * counts what an edit measures. */
long g_eol_calls = 0;
Boolean counting_eol(UInt8 c, TEPtr)
{
    ++g_eol_calls;
    return c == 13;
}

/* Lines and line heights as a whole calculation gives them. */
struct Lines {
    std::vector<int> starts;
    std::vector<std::pair<int, int>> heights;
    bool operator==(const Lines &) const = default;
};
Lines lines_of(TEHandle te)
{
    Lines l;
    for (int i = 0; i <= (*te)->nLines; ++i)
        l.starts.push_back((*te)->lineStarts[i]);
    LHHandle lh = (*TEGetStyleHandle(te))->lhTab;
    for (int i = 0; i <= (*te)->nLines; ++i)
        l.heights.emplace_back((*lh)[i].lhHeight, (*lh)[i].lhAscent);
    return l;
}
std::string describe(const Lines &l)
{
    std::string d = "starts";
    for (int s : l.starts)
        d += " " + std::to_string(s);
    d += "; heights";
    for (const auto &[h, a] : l.heights)
        d += " " + std::to_string(h) + "/" + std::to_string(a);
    return d;
}

/* Lines appended one by one at the end, each in its own colour, as a
 * console appends its messages, to a view that scrolls to show them: the
 * work of an append does not grow with the lines the record holds. */
TEST_F(TextEditStyles, AnAppendMeasuresTheSameWhateverTheTextHolds)
{
    const Rect view{10, 10, 130, 300};
    TEHandle te = make(Rect{10, 10, 130, 300}, &view, true);
    TEAutoView(true, te);
    UniversalProcPtr proc = reinterpret_cast<UniversalProcPtr>(&counting_eol);
    TECustomHook(intEOLHook, &proc, te);
    const RGBColor colours[] = {{0, 0, 0}, {0xFFFF, 0, 0}, {0, 0, 0xFFFF}};
    auto append = [&](int i) {
        const std::string line = "### message number " + std::to_string(i) + " of the console\r";
        TESetSelect(32767, 32767, te);
        TextStyle s{};
        s.tsColor = colours[i % 3];
        TESetStyle(doColor, &s, false, te);
        TEInsert(line.data(), static_cast<SInt32>(line.size()), te);
    };
    /* The calls of ten appends once the view is full, and again once the
     * record holds thirteen times as many lines (near TextEdit's limit). */
    auto ten_appends = [&](int from) {
        g_eol_calls = 0;
        for (int i = from; i < from + 10; ++i)
            append(i);
        return g_eol_calls;
    };
    int i = 0;
    for (; i < 50; ++i)
        append(i);
    const long early = ten_appends(i);
    i += 10;
    for (; i < 790; ++i)
        append(i);
    const long late = ten_appends(i);
    EXPECT_GE((*te)->nLines, 800);
    EXPECT_GT(early, 0);
    /* A whole calculation would walk the 30,000 characters of the text at
     * each append. */
    EXPECT_LE(late, early + early / 4) << "ten appends to 60 lines asked " << early << ", to 800 lines " << late;
    /* And the lines are those a whole calculation finds. */
    const Lines kept = lines_of(te);
    TECalText(te);
    EXPECT_EQ(describe(kept), describe(lines_of(te)));
}

/* Edits anywhere in a styled text of several sizes, which wrap words onto
 * other lines and change the lines' heights: the lines an edit keeps and
 * the ones it measures again are those a whole calculation gives. */
TEST_F(TextEditStyles, LinesAfterEachEditAreThoseOfAWholeCalculation)
{
    const std::string text = "one two three four five six seven eight nine ten\releven twelve thirteen fourteen "
                             "fifteen sixteen\r\rseventeen eighteen nineteen twenty twenty-one twenty-two";
    TEHandle te = make_with(text, Rect{10, 10, 300, static_cast<SInt16>(10 + 14 * char_w_)}, true);
    const TextStyle big = sized(24), middling = sized(18);
    TESetSelect(4, 7, te);
    TESetStyle(doSize, &big, true, te);
    TESetSelect(60, 70, te);
    TESetStyle(doSize, &middling, true, te);
    struct Edit {
        const char *what;
        int start, end;       /* the selection replaced */
        const char *inserted; /* "" for a deletion alone */
    };
    const Edit edits[] = {
        {"a word typed into the first line", 8, 8, "and more words "},
        {"a return typed in the middle", 30, 30, "\r"},
        {"a deletion across two lines", 20, 45, ""},
        {"a long insertion at the end", 32767, 32767, " and a tail long enough to wrap onto lines"},
        {"the big word deleted", 4, 7, ""},
        {"text replacing a whole line", 0, 12, "x"},
        {"a deletion at the start", 0, 3, ""},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        TESetSelect(e.start, e.end, te);
        if (*e.inserted)
            TEDelete(te), TEInsert(e.inserted, static_cast<SInt32>(std::strlen(e.inserted)), te);
        else
            TEDelete(te);
        const Lines after = lines_of(te);
        TECalText(te);
        EXPECT_EQ(describe(after), describe(lines_of(te)));
    }
}


/* ---- Line tops ------------------------------------------------------------------------ */

/* Where every line lies, as the record answers it (the bottom of the line
 * of its first offset, the height of the lines down to it, the offset hit
 * halfway down it), against the sums of the height table as it stands;
 * the first line found wrong, or "" when every line is right. */
std::string tops_against_table(TEHandle te)
{
    const SInt16 dest_top = (*te)->destRect.top;
    const SInt16 left = static_cast<SInt16>((*te)->destRect.left + 2);
    SInt32 top = dest_top;
    for (SInt32 i = 0; i < (*te)->nLines; ++i) {
        const SInt32 h = (*(*TEGetStyleHandle(te))->lhTab)[i].lhHeight & 0x7FFF;
        const SInt16 start = (*te)->lineStarts[i], end = (*te)->lineStarts[i + 1];
        const std::string line = "line " + std::to_string(i) + " (top " + std::to_string(top) + ", height " +
                                 std::to_string(h) + "): ";
        if (TEGetPoint(start, te).v != top + h)
            return line + "TEGetPoint answers a bottom of " + std::to_string(TEGetPoint(start, te).v);
        if (TEGetHeight(i, 0, te) != top + h - dest_top)
            return line + "TEGetHeight from line 0 answers " + std::to_string(TEGetHeight(i, 0, te));
        const SInt16 hit = TEGetOffset(Point{static_cast<SInt16>(top + h / 2), left}, te);
        if (h > 1 && (hit < start || hit >= end))
            return line + "a click halfway down it hits offset " + std::to_string(hit) + ", outside [" +
                   std::to_string(start) + ", " + std::to_string(end) + ")";
        top += h;
    }
    return "";
}

/* A text fed line by line in two sizes, as a console is, then cut at its
 * start, fed again, and its height table written by the application: the
 * tops of the lines follow each change, wherever it lies, and the lines are
 * those a whole calculation gives. */
TEST_F(TextEditStyles, LineTopsFollowAppendsCutsAndWritesOfTheHeightTable)
{
    const Rect view{10, 10, 130, 300};
    TEHandle te = make(Rect{10, 10, 130, 300}, &view, true);
    TEAutoView(true, te);
    int fed = 0;
    auto append = [&](int lines) {
        for (int k = 0; k < lines; ++k, ++fed) {
            const std::string line = "message " + std::to_string(fed) + "\r";
            TESetSelect(32767, 32767, te);
            const TextStyle s = sized(fed % 3 == 0 ? 24 : 12);
            TESetStyle(doSize, &s, false, te);
            TEInsert(line.data(), static_cast<SInt32>(line.size()), te);
        }
    };
    /* whole: the lines are also compared with a whole calculation's,
     * which the application's own heights would not survive. */
    struct Step {
        const char *what;
        std::function<void()> act;
        bool whole;
    };
    const Step steps[] = {
        {"forty lines appended", [&] { append(40); }, true},
        /* The first line cut begins in 24 points and the caret stays at the
         * start: the null style raises the new first line, a 12-point one. */
        {"the first four lines cut",
         [&] {
             TESetSelect(0, (*te)->lineStarts[4], te);
             TEDelete(te);
         },
         false},
        /* Which measures the raised line again. */
        {"a line appended after the cut", [&] { append(1); }, true},
        {"ten more lines appended", [&] { append(10); }, false},
        {"the height of line 5 fixed by the application",
         [&] {
             (*(*TEGetStyleHandle(te))->lhTab)[5].lhHeight = static_cast<SInt16>(0x8000 | 40);
             lg_darudivo_line_heights_changed(te, 5);
         },
         false},
        {"the height of line 0 written by the application",
         [&] {
             (*(*TEGetStyleHandle(te))->lhTab)[0].lhHeight = 30;
             lg_darudivo_line_heights_changed(te, 0);
         },
         false},
        {"a line appended after the writes", [&] { append(1); }, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(tops_against_table(te), "");
        if (step.whole) {
            const Lines kept = lines_of(te);
            TECalText(te);
            EXPECT_EQ(describe(kept), describe(lines_of(te)));
        }
    }
}

} // namespace
} // namespace lorvo_test
