/* TextEdit on a port of QuickDraw's own, measured and drawn with the X
 * server's Courier: line breaking, offsets and points, heights, drawing,
 * the highlight and the caret, keys, scrolling, alignment, hooks and the
 * 16-bit limits. The port's bottlenecks note the rectangles and regions
 * on their way to the standard ones; text and what goes with it is read
 * back from a window's X pixmap. */
#include "tests/ui/textedit_test_support.h"

#include "tests/quickdraw/x_text_support.h"
#include "tests/gui/message_box_reader.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/ui/text.h"
#include "toolbox/ui/textedit.h"

#include <mac/Events.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using Starts = std::vector<int>;

/* A destination whose wrapping width holds exactly n characters. */
Rect columns(const TextEditTest &, SInt16 w, int n, SInt16 top = 10, SInt16 left = 20, SInt16 height = 200)
{
    // The one pixel added to the width is the gap TextEdit keeps between a destination's left edge
    // and its text. With characters 7 wide, n = 8 and left = 20, right is 77: the text begins at
    // 21 and exactly 56 pixels remain.
    return Rect{top, left, static_cast<SInt16>(top + height), static_cast<SInt16>(left + 1 + n * w)};
}

// Writes a region's bounding box in the same form as rect_text, so the two compare as strings. The
// box says nothing of the shape inside it; where the shape matters the tests use EqualRgn.
std::string box_text(RgnHandle rgn)
{
    const Rect b = rgn_box(rgn);
    return TextEditTest::rect_text(b.top, b.left, b.bottom, b.right);
}

TEST_F(TextEditTest, GestaltAnswersFour)
{
    std::intptr_t answer = 0;
    EXPECT_EQ(Gestalt(0x74652020, &answer), noErr);
    EXPECT_EQ(answer, 4);
    /* The procedure knows no other selector. */
    SelectorFunctionUPP proc = nullptr;
    // The value 1 stands in only long enough to get the real procedure out of the table. It is not
    // callable, so nothing may ask Gestalt for this selector until the next call has put the
    // procedure back.
    ASSERT_EQ(ReplaceGestalt(0x74652020, reinterpret_cast<SelectorFunctionUPP>(1), &proc), noErr);
    ASSERT_NE(proc, nullptr);
    SelectorFunctionUPP back = nullptr;
    ASSERT_EQ(ReplaceGestalt(0x74652020, proc, &back), noErr);
    // Calling the procedure directly goes round Gestalt's table, so this shows its own answer to a
    // selector it was not installed for.
    EXPECT_EQ(proc(0x74657874, &answer), -5550);
    EXPECT_EQ(proc(0x74652020, &answer), noErr);
    EXPECT_NE(TEScrpHandle, nullptr);
    EXPECT_EQ(TEScrpLength, 0);
    // Thirty ticks are about half a second, a tick being about a sixtieth of a second. The blink
    // test adds this same value to the clock.
    EXPECT_EQ(CaretTime, 30u);
}

TEST_F(TextEditTest, ANewRecordTakesThePortsTextStyle)
{
    // Face and mode are set before the record is made, because it takes its text style from the
    // port at that moment. The font metrics are read after the face is set, so they are those of
    // the style the record will copy.
    TextFace(1);
    TextMode(srcOr);
    FontInfo info{};
    GetFontInfo(&info);
    const Rect dest{10, 20, 110, 220}, view{0, 0, 50, 100};
    TEHandle te = make(dest, &view);
    ASSERT_NE(te, nullptr);
    const TEPtr p = *te;
    EXPECT_EQ(p->lineHeight, info.ascent + info.descent + info.leading);
    EXPECT_EQ(p->fontAscent, info.ascent);
    EXPECT_EQ(p->txFont, 22);
    EXPECT_EQ(p->txFace, 1);
    EXPECT_EQ(p->txSize, 12);
    EXPECT_EQ(p->txMode, srcOr);
    EXPECT_EQ(p->crOnly, 1);
    // Empty text has no lines at all, yet lineStarts still holds one entry, the end of the text,
    // which is 0 here.
    EXPECT_EQ(p->nLines, 0);
    EXPECT_EQ(p->lineStarts[0], 0);
    EXPECT_EQ(p->teLength, 0);
    EXPECT_EQ(p->inPort, &port_);
    EXPECT_EQ(p->active, 0);
    EXPECT_EQ(p->destRect.right, 220);
    EXPECT_EQ(p->viewRect.bottom, 50);
    EXPECT_EQ(TEGetStyleHandle(te), nullptr);
    // The port goes back to the plain face once the record has been checked.
    TextFace(0);
}

TEST_F(TextEditTest, LinesBreakAtWordsReturnsAndLongWords)
{
    // The expected starts give the first offset of each line and then the length of the text.
    // "hello world again" in 8 columns gives 0, 6, 12, 17: a blank stays with the word before it,
    // and 17 is the end. A word longer than the line is cut at the column, so twelve letters in 5
    // columns give 0, 5, 10, 12. A negative cr_only breaks at returns alone, whatever the width.
    const struct {
        const char *text;
        int columns;
        SInt16 cr_only;
        Starts starts;
    } cases[] = {
        {"hello world again", 8, 1, {0, 6, 12, 17}},
        {"hello world again", 40, 1, {0, 17}},
        {"ab\rcd", 20, 1, {0, 3, 5}},
        {"ab\r", 20, 1, {0, 3}},
        {"\r\r", 20, 1, {0, 1, 2}},
        {"abcdefghijkl", 5, 1, {0, 5, 10, 12}},
        {"", 5, 1, {0}},
        {"hello world again and again", 8, -1, {0, 27}},
        {"one two\rthree", 4, -1, {0, 8, 13}},
    };
    for (const auto &c : cases) {
        TEHandle te = make(columns(*this, char_w_, c.columns));
        (*te)->crOnly = c.cr_only;
        // crOnly has to be set before this call, since setting the text also calculates its lines.
        TESetText(c.text, static_cast<SInt32>(std::strlen(c.text)), te);
        EXPECT_EQ(starts(te), c.starts) << c.text << " in " << c.columns;
        EXPECT_EQ((*te)->teLength, static_cast<SInt16>(std::strlen(c.text)));
        EXPECT_EQ((*te)->selStart, (*te)->teLength) << "the selection is the end of the text";
        EXPECT_EQ((*te)->selEnd, (*te)->teLength);
        dispose(te);
    }
}

TEST_F(TextEditTest, ANegativeWidthDoesNotWrap)
{
    // The right edge, 40, lies left of the left edge, 50. All 16 characters must stay on one line,
    // rather than being broken one to a line or looping for want of room.
    TEHandle te = make(Rect{10, 50, 100, 40});
    TESetText("a few words here", 16, te);
    EXPECT_EQ(starts(te), (Starts{0, 16}));
}

TEST_F(TextEditTest, PointsAndOffsetsAgree)
{
    const Rect dest = columns(*this, char_w_, 30);
    TEHandle te = make_with("abcdef\rghij", dest);
    const SInt16 left = dest.left + 1;
    for (int i = 0; i <= 6; ++i) {
        const Point pt = TEGetPoint(static_cast<SInt16>(i), te);
        EXPECT_EQ(pt.h, left + i * char_w_) << i;
        EXPECT_EQ(pt.v, dest.top + line_h_) << i;
    }
    for (int i = 0; i < 6; ++i) {
        const SInt16 x = static_cast<SInt16>(left + i * char_w_);
        // A point goes to the nearer edge of the character it falls in: one pixel inside the left
        // edge gives i, one pixel short of the right edge gives i + 1.
        EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + 2), static_cast<SInt16>(x + 1)}, te), i);
        EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + 2), static_cast<SInt16>(x + char_w_ - 1)}, te), i + 1);
    }
    /* Line 1 starts at 7. */
    EXPECT_EQ(TEGetPoint(8, te).h, left + char_w_);
    EXPECT_EQ(TEGetPoint(8, te).v, dest.top + 2 * line_h_);
    EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + line_h_ + 1), static_cast<SInt16>(left + 1)}, te), 7);
    /* Right of a line ended by a return: before the return. */
    EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + 2), static_cast<SInt16>(dest.right - 2)}, te), 6);
    /* Left of the text: the line's start. */
    EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + line_h_ + 1), 0}, te), 7);
    /* Above the destination and below the last line. */
    EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top - 1), 200}, te), 0);
    // The text is 11 long: six letters, the return and four letters. A point below the last line
    // gives that end whatever its h.
    EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + 10 * line_h_), 30}, te), 11);
    /* Offsets past the text are the end. */
    EXPECT_EQ(TEGetPoint(500, te).h, TEGetPoint(11, te).h);
}

TEST_F(TextEditTest, AFinalReturnHasAnEmptyLineForTheCaret)
{
    const Rect dest = columns(*this, char_w_, 30);
    TEHandle te = make_with("ab\r", dest);
    // The line after a final return is not counted in nLines, though the caret can stand on it.
    // Code that walks nLines has to treat that place separately.
    EXPECT_EQ((*te)->nLines, 1);
    const Point pt = TEGetPoint(3, te);
    EXPECT_EQ(pt.v, dest.top + 2 * line_h_);
    EXPECT_EQ(pt.h, dest.left + 1);
    EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + line_h_ + 2), 40}, te), 3);
    /* The caret is drawn on that line. */
    TEActivate(te);
    // The caret takes the pixel just left of the point TEGetPoint gives: the point is at left + 1
    // and the caret spans left to left + 1.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"invert " + rect_text(dest.top + line_h_, dest.left,
                                                                        dest.top + 2 * line_h_, dest.left + 1)}));
}

TEST_F(TextEditTest, HeightsOfLinesAreClamped)
{
    TEHandle te = make_with("a\rb\rc", columns(*this, char_w_, 10));
    ASSERT_EQ((*te)->nLines, 3);
    // Lines count from 0 and both ends are included, so 2 and 0 give three lines. Numbers out of
    // range are pulled in, 10 and -5 becoming 2 and 0, and an end before the start still gives the
    // height of one line.
    const struct {
        SInt32 end, start, height;
    } cases[] = {{2, 0, 3}, {0, 0, 1}, {1, 1, 1}, {10, -5, 3}, {0, 2, 1}, {2, 1, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(TEGetHeight(c.end, c.start, te), c.height * line_h_) << c.end << "," << c.start;
}

TEST_F(TextEditTest, TheHighlightOfThreeLinesIsThreeRectangles)
{
    const Rect dest = columns(*this, char_w_, 6);
    TEHandle te = make_with("abcde fghij klmno", dest);
    ASSERT_EQ(starts(te), (Starts{0, 6, 12, 17}));
    TEActivate(te);
    // Reading the log also empties it, so this drops the caret drawn on activation and the next
    // reading holds only what TESetSelect draws.
    drawn();
    TESetSelect(2, 14, te);
    const int l = dest.left, r = dest.right, t = dest.top, h = line_h_;
    // Offset 14 is two characters into the line starting at 12, so it has the same h as offset 2
    // on the first line. Lines highlighted from their start begin at l, taking in the margin
    // pixel; a range starting inside a line begins at the character's edge.
    const int x2 = l + 1 + 2 * char_w_, x14 = l + 1 + 2 * char_w_;
    const std::vector<std::string> three = {"invert " + rect_text(t, x2, t + h, r),
                                            "invert " + rect_text(t + h, l, t + 2 * h, r),
                                            "invert " + rect_text(t + 2 * h, l, t + 3 * h, x14)};
    // Before the selection the caret stood at the end of the text, offset 17, five characters into
    // the third line. It has to be inverted away first, or its pixel column would be left behind
    // on the screen.
    std::vector<std::string> expected = {"invert " + rect_text(t + 2 * h, l + 5 * char_w_, t + 3 * h,
                                                               l + 1 + 5 * char_w_)};
    expected.insert(expected.end(), three.begin(), three.end());
    EXPECT_EQ(drawn(), expected) << "the caret goes, then the range is inverted";

    /* The region of the highlight is those three rectangles. */
    RgnHandle got = NewRgn();
    ASSERT_EQ(TEGetHiliteRgn(got, te), noErr);
    RgnHandle want = NewRgn();
    RgnHandle piece = NewRgn();
    // The expected region is built up piece by piece because the first and last lines are only
    // partly highlighted. A check of the bounding box alone would pass for one solid rectangle as
    // well.
    for (const Rect &rc : {Rect{static_cast<SInt16>(t), static_cast<SInt16>(x2), static_cast<SInt16>(t + h),
                                static_cast<SInt16>(r)},
                           Rect{static_cast<SInt16>(t + h), static_cast<SInt16>(l), static_cast<SInt16>(t + 2 * h),
                                static_cast<SInt16>(r)},
                           Rect{static_cast<SInt16>(t + 2 * h), static_cast<SInt16>(l), static_cast<SInt16>(t + 3 * h),
                                static_cast<SInt16>(x14)}}) {
        RectRgn(piece, &rc);
        UnionRgn(want, piece, want);
    }
    EXPECT_TRUE(EqualRgn(got, want));
    EXPECT_EQ(box_text(got), rect_text(t, l, t + 3 * h, r));

    /* Clipped to the view. */
    (*te)->viewRect = Rect{static_cast<SInt16>(t + h + 2), 0, 400, 400};
    // The view now starts two pixels into the second line, so the first rectangle drops out
    // altogether and the second loses its top two rows.
    ASSERT_EQ(TEGetHiliteRgn(got, te), noErr);
    EXPECT_EQ(box_text(got), rect_text(t + h + 2, l, t + 3 * h, r));
    /* An empty selection has an empty region. */
    TESetSelect(3, 3, te);
    ASSERT_EQ(TEGetHiliteRgn(got, te), noErr);
    EXPECT_TRUE(EmptyRgn(got));
    // A null region is refused with an error instead of being written to.
    EXPECT_EQ(TEGetHiliteRgn(nullptr, te), paramErr);
    DisposeRgn(piece);
    DisposeRgn(want);
    DisposeRgn(got);
}

TEST_F(TextEditTest, ExtendingASelectionInvertsOnlyWhatChanged)
{
    const Rect dest = columns(*this, char_w_, 30);
    TEHandle te = make_with("abcdefghij", dest);
    TEActivate(te);
    TESetSelect(2, 5, te);
    drawn();
    // The start stays at 2 and the end moves from 5 to 8, so only characters 5 to 8 may be
    // inverted. Inverting 2 to 5 again would take their highlight away.
    TESetSelect(2, 8, te);
    const int x = dest.left + 1;
    EXPECT_EQ(drawn(), (std::vector<std::string>{"invert " + rect_text(dest.top, x + 5 * char_w_, dest.top + line_h_,
                                                                        x + 8 * char_w_)}));
    /* The port's pixels hold the whole range inverted, and nothing else. */
    const Rect range{dest.top, static_cast<SInt16>(x + 2 * char_w_), static_cast<SInt16>(dest.top + line_h_),
                     static_cast<SInt16>(x + 8 * char_w_)};
    EXPECT_EQ(ink_count(range), 6 * char_w_ * line_h_);
    // The range is 8 - 2 = 6 characters wide. The same count over the whole port as over the range
    // shows that no pixel outside it was touched.
    EXPECT_EQ(ink_count(), 6 * char_w_ * line_h_);
    TESetSelect(2, 8, te);
    EXPECT_TRUE(drawn().empty()) << "the same selection draws nothing";
    TEDeactivate(te);
    // Deactivation inverts the full range, 2 to 8, since a second inversion is what takes a
    // highlight off. Calling it again on the inactive record must draw nothing, or the highlight
    // would come back.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"invert " + rect_text(dest.top, x + 2 * char_w_, dest.top + line_h_,
                                                                        x + 8 * char_w_)}));
    EXPECT_EQ((*te)->active, 0);
    TEDeactivate(te);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(TextEditTest, TheCaretBlinksAtTheCaretTime)
{
    const Rect dest = columns(*this, char_w_, 30);
    TEHandle te = make_with("abc", dest);
    // The insertion point is set while the record is inactive, which draws nothing. That is why
    // the log after activation holds one caret and no erasure of an older one.
    TESetSelect(1, 1, te);
    TEActivate(te);
    const std::string caret = "invert " + rect_text(dest.top, dest.left + char_w_, dest.top + line_h_,
                                                    dest.left + 1 + char_w_);
    EXPECT_EQ(drawn(), (std::vector<std::string>{caret}));
    /* The caret is a line of the port's pixels, one wide. */
    const Rect caret_rect{dest.top, static_cast<SInt16>(dest.left + char_w_), static_cast<SInt16>(dest.top + line_h_),
                          static_cast<SInt16>(dest.left + 1 + char_w_)};
    EXPECT_EQ(ink_count(caret_rect), line_h_);
    EXPECT_EQ(ink_count(), line_h_);
    EXPECT_EQ((*te)->caretState, 1);
    // caretTime is the tick at which the next blink is due, not the tick of the last one. Idling
    // before then leaves the caret alone.
    EXPECT_GE((*te)->caretTime, TickCount());
    TEIdle(te);
    EXPECT_TRUE(drawn().empty()) << "not yet";
    EXPECT_EQ((*te)->caretState, 1);
    (*te)->caretTime = 0;
    /* The next blink is due a caret time after the blink itself: read the
     * clock on both sides, since a loaded machine can let ticks pass. */
    const UInt32 before_blink = TickCount();
    // With caretTime set to 0 the blink is long overdue, so one call is enough and the test need
    // not wait for the clock.
    TEIdle(te);
    const UInt32 after_blink = TickCount();
    EXPECT_EQ((*te)->caretState, 0);
    EXPECT_EQ(drawn(), (std::vector<std::string>{caret}));
    EXPECT_EQ(ink_count(), 0) << "the caret blinked off";
    EXPECT_GE((*te)->caretTime, before_blink + CaretTime);
    EXPECT_LE((*te)->caretTime, after_blink + CaretTime);
    (*te)->caretTime = 0;
    // Showing the caret is the same inversion as hiding it. The log entry is therefore identical
    // both times, and caretState is what tells them apart.
    TEIdle(te);
    EXPECT_EQ((*te)->caretState, 1);
    EXPECT_EQ(drawn(), (std::vector<std::string>{caret}));
    /* An inactive record does not blink. */
    TEDeactivate(te);
    // Deactivation takes the visible caret away; that entry is dropped here so the check below
    // sees only what TEIdle does.
    drawn();
    (*te)->caretTime = 0;
    TEIdle(te);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(TextEditTest, KeysEditAndMoveTheCaret)
{
    // The keys 28 to 31 are the arrows left, right, up and down. Left and right first collapse a
    // range and then still step: from 1 to 3, left ends at 0 and right at 4. Up from 5, one
    // character into the second line, gives 1, and up on the first line goes to 0. Two backspaces
    // at 4 remove the return and then the "c". Tab, escape and 127 go in as text.
    const struct {
        SInt16 start, end;
        std::vector<int> keys;
        std::string text;
        SInt16 sel_start, sel_end;
    } cases[] = {
        {0, 0, {8}, "abc\rdef", 0, 0},
        {2, 2, {8}, "ac\rdef", 1, 1},
        {1, 3, {8}, "a\rdef", 1, 1},
        {0, 0, {28}, "abc\rdef", 0, 0},
        {2, 2, {28}, "abc\rdef", 1, 1},
        {1, 3, {28}, "abc\rdef", 0, 0},
        {7, 7, {29}, "abc\rdef", 7, 7},
        {1, 3, {29}, "abc\rdef", 4, 4},
        {5, 5, {30}, "abc\rdef", 1, 1},
        {1, 1, {31}, "abc\rdef", 5, 5},
        {1, 1, {30}, "abc\rdef", 0, 0},
        {1, 3, {'x'}, "ax\rdef", 2, 2},
        {7, 7, {9, 27, 127}, std::string("abc\rdef\t\x1B\x7F"), 10, 10},
        {0, 0, {'q', 'r'}, "qrabc\rdef", 2, 2},
        {4, 4, {8, 8}, "abdef", 2, 2},
    };
    // A new record for each case keeps one case's edits and caret out of the next.
    for (const auto &c : cases) {
        TEHandle te = make_with("abc\rdef", columns(*this, char_w_, 20));
        TESetSelect(c.start, c.end, te);
        for (int k : c.keys)
            TEKey(static_cast<CharParameter>(k), te);
        EXPECT_EQ(text(te), c.text) << c.start << "," << c.end << " key " << c.keys[0];
        EXPECT_EQ((*te)->teLength, static_cast<SInt16>(c.text.size()));
        EXPECT_EQ((*te)->selStart, c.sel_start) << c.start << "," << c.end << " key " << c.keys[0];
        EXPECT_EQ((*te)->selEnd, c.sel_end) << c.start << "," << c.end << " key " << c.keys[0];
        dispose(te);
    }
}

TEST_F(TextEditTest, TypedLinesMatchTheLinesOfTheWholeText)
{
    /* Lines calculated as the text is typed, deleted and pasted agree with
     * the lines of the same text calculated whole. */
    const Rect dest = columns(*this, char_w_, 8);
    TEHandle typed = make(dest);
    const std::string keys = "ab cd\ref gh ij klmnopqrstu v\r\rw";
    for (char c : keys)
        TEKey(static_cast<CharParameter>(static_cast<UInt8>(c)), typed);
    TEHandle whole = make_with(text(typed), dest);
    EXPECT_EQ(text(typed), keys);
    EXPECT_EQ(starts(typed), starts(whole));
    // The edits build on each other, so their offsets refer to the text the edit before has left.
    // The length goes from 31 to 35, 29, 45, 16 and 18, which keeps the fourth range, 0 to 30,
    // inside the text.
    const struct {
        SInt16 start, end;
        const char *insert;
    } edits[] = {{0, 0, "xyz "}, {3, 9, ""}, {10, 10, "long words here\r"}, {0, 30, "q"}, {1, 1, "\r\r"}};
    for (const auto &e : edits) {
        TESetSelect(e.start, e.end, typed);
        // Where start and end are equal this deletes nothing, so one loop serves pure insertions,
        // pure deletions and replacements.
        TEDelete(typed);
        TEInsert(e.insert, static_cast<SInt32>(std::strlen(e.insert)), typed);
        TESetText(text(typed).data(), (*typed)->teLength, whole);
        EXPECT_EQ(starts(typed), starts(whole)) << text(typed);
    }
}

TEST_F(TextEditTest, TypingWrapsAndRedrawsTheChangedLines)
{
    const Rect dest = columns(*this, char_w_, 8);
    TEHandle te = make_with("hello wor", dest);
    EXPECT_EQ(starts(te), (Starts{0, 6, 9}));
    TESetSelect(0, 0, te);
    drawn();
    TEKey('X', te);
    EXPECT_EQ(text(te), "Xhello wor");
    // Both later entries move up by one with the inserted character, which is no change of the
    // breaks: "Xhello " still fits in 8 columns.
    EXPECT_EQ(starts(te), (Starts{0, 7, 10}));
    std::vector<std::string> d = drawn();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front(), "erase " + rect_text(dest.top, dest.left, dest.top + line_h_, dest.right))
        << "no line break moved: only the line of the change";
    TEKey('X', te);
    TEKey('X', te);
    // After three X's the first word is exactly 8 letters and still fills the line. The log of
    // those two keys is dropped, so the next reading belongs to the fourth X, which pushes the "o"
    // onto the second line.
    drawn();
    TEKey('X', te);
    EXPECT_EQ(starts(te), (Starts{0, 8, 13})) << "the word no longer fits and breaks";
    d = drawn();
    ASSERT_FALSE(d.empty());
    /* The redraw erases from the line before the first changed one through
     * the last changed one. */
    EXPECT_EQ(d.front(), "erase " + rect_text(dest.top, dest.left, dest.top + 2 * line_h_, dest.right));
}

TEST_F(TextEditTest, UpdateDrawsTheVisibleTextInItsLines)
{
    // The pixmap starts as solid ink, which the checks below rely on: paper shows where something
    // was erased, and ink left whole shows what was never touched.
    const std::uintptr_t pixmap = draw_in_x_pixmap(320, 120);
    ASSERT_NE(pixmap, 0u);
    const std::uint32_t ink = xtext_black(), paper = xtext_white();
    const Rect dest{10, 10, 110, 300};
    TEHandle te = make_with("Lorvo   \rgraphs", dest);
    const int top2 = 10 + line_h_, bottom2 = 10 + 2 * line_h_;
    const Rect second{static_cast<SInt16>(top2), 0, static_cast<SInt16>(bottom2), 320};
    TEUpdate(&second, te);
    EXPECT_EQ(xtext_count(pixmap, 0, 0, 320, top2, ink), 320 * top2) << "only the second line";
    EXPECT_EQ(xtext_count(pixmap, 300, 0, 320, 120, ink), 20 * 120) << "nothing right of the view";
    /* The line is erased through the view's width, then its text drawn. */
    const int text2 = 11 + 6 * char_w_;
    EXPECT_EQ(xtext_count(pixmap, text2 + 1, top2, 300, bottom2, paper), (300 - text2 - 1) * line_h_);
    // Glyph shapes depend on the server's font, so a low bound is used instead of an exact count.
    // Ink and paper are both counted, because a solid band of either would mean that no text was
    // drawn.
    EXPECT_GT(xtext_count(pixmap, 11, top2, text2, bottom2, ink), 20);
    EXPECT_GT(xtext_count(pixmap, 11, top2, text2, bottom2, paper), 20);
    const Rect all{0, 0, 120, 320};
    TEUpdate(&all, te);
    // Only the five letters of "Lorvo" are counted; its three trailing blanks belong to the part
    // that must be pure paper.
    const int text1 = 11 + 5 * char_w_;
    EXPECT_GT(xtext_count(pixmap, 11, 10, text1, top2, ink), 20);
    EXPECT_EQ(xtext_count(pixmap, text1 + 1, 10, 300, top2, paper), (300 - text1 - 1) * line_h_)
        << "the trailing blanks draw no ink";
    EXPECT_EQ(xtext_count(pixmap, 10, bottom2, 300, 110, paper), 290 * (110 - bottom2)) << "the view erased";
    /* Nothing outside the view. */
    const int inked = xtext_count(pixmap, 0, 0, 320, 120, ink);
    const Rect outside{200, 0, 220, 10};
    TEUpdate(&outside, te);
    EXPECT_EQ(xtext_count(pixmap, 0, 0, 320, 120, ink), inked);
}

/* An update draws within the port's own clip as well as the view: a caller
 * that clips the port (text going in undrawn behind an empty clip, its view
 * drawn later as a whole) is not drawn over. The port clipped to the second
 * line, an update of everything draws that line alone. */
TEST_F(TextEditTest, UpdateDrawsOnlyWithinThePortsClip)
{
    const std::uintptr_t pixmap = draw_in_x_pixmap(320, 120);
    ASSERT_NE(pixmap, 0u);
    const std::uint32_t ink = xtext_black(), paper = xtext_white();
    const Rect dest{10, 10, 110, 300};
    TEHandle te = make_with("Lorvo\rgraphs", dest);
    const Rect all{0, 0, 120, 320};
    /* Drawn once, then inked over: what an update draws or erases from
     * here on shows. */
    TEUpdate(&all, te);
    xtext_fill(pixmap, 320, 120, true);
    ASSERT_EQ(xtext_count(pixmap, 0, 0, 320, 120, ink), 320 * 120);
    RgnHandle saved = NewRgn();
    // The port's clip is copied into a region of the test's own, since ClipRect replaces it. The
    // copy is put back and disposed of at the end.
    GetClip(saved);
    const int top2 = 10 + line_h_, bottom2 = 10 + 2 * line_h_;
    const Rect second{static_cast<SInt16>(top2), 0, static_cast<SInt16>(bottom2), 320};
    ClipRect(&second);
    TEUpdate(&all, te);
    EXPECT_EQ(xtext_count(pixmap, 0, 0, 320, top2, ink), 320 * top2) << "above the clip";
    EXPECT_EQ(xtext_count(pixmap, 0, bottom2, 320, 120, ink), 320 * (120 - bottom2)) << "below the clip";
    // Ink alone would prove nothing here, because the band was inked over beforehand. Paper shows
    // that the line was erased, and the remaining ink that its text was then drawn.
    EXPECT_GT(xtext_count(pixmap, 11, top2, 300, bottom2, ink), 20) << "the second line, inside the clip";
    EXPECT_GT(xtext_count(pixmap, 11, top2, 300, bottom2, paper), 20) << "the second line, inside the clip";
    SetClip(saved);
    DisposeRgn(saved);
}

TEST_F(TextEditTest, TextBoxDrawsOnceAndKeepsNothing)
{
    const std::uintptr_t pixmap = draw_in_x_pixmap(200, 60);
    ASSERT_NE(pixmap, 0u);
    const std::uint32_t ink = xtext_black(), paper = xtext_white();
    const Rect box{5, 5, 50, 195};
    const char *s = "boxed";
    TETextBox(s, 5, &box, teFlushRight);
    // Flush right text ends at the box's right edge, 195, so five characters begin five widths to
    // its left.
    const int text_left = 195 - 5 * char_w_;
    EXPECT_GT(xtext_count(pixmap, text_left - 1, 5, 195, 5 + line_h_, ink), 20) << "flush right";
    // The area runs from 5 to text_left - 2, which is text_left - 7 wide, and from 5 to 50, which
    // is 45 high.
    EXPECT_EQ(xtext_count(pixmap, 5, 5, text_left - 2, 50, paper), (text_left - 7) * 45) << "the box erased";
    EXPECT_EQ(xtext_count(pixmap, 0, 0, 200, 5, ink), 200 * 5) << "nothing outside the box";
    EXPECT_EQ(xtext_count(pixmap, 195, 0, 200, 60, ink), 5 * 60);
    const int inked = xtext_count(pixmap, 0, 0, 200, 60, ink);
    xtext_fill(pixmap, 200, 60, true);
    // The low bits still say 5, the length that worked above. Drawing anything would mean that bit
    // 15 had been masked off instead of making the length invalid.
    TETextBox(s, 0x8005, &box, 0);
    EXPECT_EQ(xtext_count(pixmap, 0, 0, 200, 60, ink), 200 * 60) << "a length with bit 15 draws nothing";
    // Makes sure that the first call did leave paper, without which the solid count above could
    // not tell drawing from no drawing.
    EXPECT_LT(inked, 200 * 60);
}

TEST_F(TextEditTest, AlignmentOffsetsTheLines)
{
    const Rect dest = columns(*this, char_w_, 10);
    TEHandle te = make_with("abcd\rab", dest);
    EXPECT_EQ(TEGetPoint(0, te).h, dest.left + 1);
    TESetAlignment(teCenter, te);
    // Half of the unused width goes before the text: "abcd" leaves 6 of 10 columns and starts 3
    // in, "ab" leaves 8 and starts 4 in.
    EXPECT_EQ(TEGetPoint(0, te).h, dest.left + 1 + (10 - 4) * char_w_ / 2);
    EXPECT_EQ(TEGetPoint(5, te).h, dest.left + 1 + (10 - 2) * char_w_ / 2);
    TESetAlignment(teFlushRight, te);
    EXPECT_EQ(TEGetPoint(0, te).h, dest.left + 1 + 6 * char_w_);
    EXPECT_EQ(TEGetPoint(7, te).h, dest.left + 1 + 10 * char_w_);
    // Flush right, "ab" fills columns 8 and 9. A point one pixel into column 8 has to give offset
    // 5, so hit testing must use the same line offset as drawing.
    EXPECT_EQ(TEGetOffset(Point{static_cast<SInt16>(dest.top + line_h_ + 1),
                                static_cast<SInt16>(dest.left + 1 + 8 * char_w_ + 1)},
                          te),
              5);
    TESetAlignment(teFlushDefault, te);
    EXPECT_EQ(TEGetPoint(5, te).h, dest.left + 1);
    EXPECT_EQ(static_cast<TEHookRec *>(static_cast<void *>(*(*te)->hooks))->words[11], 0)
        << "left-justified text drops the offsets";
}

TEST_F(TextEditTest, ScrollingMovesTheDestinationWithinItsBounds)
{
    const Rect dest = columns(*this, char_w_, 10, 0, 0, 30);
    // The view is two lines high for five lines of text and as wide as the destination. That
    // leaves three lines of vertical travel and none sideways.
    const Rect view{0, 0, static_cast<SInt16>(2 * line_h_), dest.right};
    TEHandle te = make(dest, &view);
    TESetText("1\r2\r3\r4\r5", 9, te);
    ASSERT_EQ((*te)->nLines, 5);
    TEScroll(0, 0, te);
    EXPECT_EQ((*te)->destRect.top, 0);
    TEPinScroll(0, 10, te);
    EXPECT_EQ((*te)->destRect.top, 0) << "the text never moves below the view's top";
    TEPinScroll(0, -1000, te);
    EXPECT_EQ((*te)->destRect.top, -3 * line_h_) << "the last line's bottom stays at the view's bottom";
    // A positive distance moves the text down, from three lines above the view's top to two.
    TEPinScroll(0, static_cast<SInt16>(line_h_), te);
    EXPECT_EQ((*te)->destRect.top, -2 * line_h_);
    // TEScroll does not pin: it moves the text 5 to the right, which leaves a gap at the view's
    // left edge. TEPinScroll then stops at 0 on the way back.
    TEScroll(5, 0, te);
    EXPECT_EQ((*te)->destRect.left, 5);
    TEPinScroll(-100, 0, te);
    EXPECT_EQ((*te)->destRect.left, 0) << "no further left than the view's right allows";

    /* With auto-scroll the caret's line comes into view. */
    TEAutoView(1, te);
    EXPECT_EQ(TEFeatureFlag(teFAutoScroll, teBitTest, te), 1);
    TESetSelect(0, 0, te);
    EXPECT_EQ((*te)->destRect.top, 0);
    // Offset 9 is on the fifth line. Its bottom meets the view's bottom when the destination is
    // three lines up, the same limit as for pinned scrolling.
    TESetSelect(9, 9, te);
    EXPECT_EQ((*te)->destRect.top, -3 * line_h_);
    TEAutoView(0, te);
    EXPECT_EQ(TEFeatureFlag(teFAutoScroll, teBitTest, te), 0);
}

TEST_F(TextEditTest, FeatureFlagsAnswerTheirOldState)
{
    TEHandle te = make(Rect{0, 0, 50, 50});
    // Each step gives the action, the old state it answers and the state it leaves. The unknown
    // action 7 counts as a test: it answers 1 and changes nothing.
    const struct {
        SInt16 action, answer, after;
    } steps[] = {{teBitTest, 0, 0}, {teBitSet, 0, 1}, {teBitSet, 1, 1}, {7, 1, 1}, {teBitClear, 1, 0}, {teBitClear, 0, 0}};
    for (const auto &s : steps) {
        EXPECT_EQ(TEFeatureFlag(teFAutoScroll, s.action, te), s.answer) << s.action;
        EXPECT_EQ(TEFeatureFlag(teFAutoScroll, teBitTest, te), s.after) << s.action;
    }
}

/* An end-of-line hook that also ends lines at semicolons. */
Boolean semicolon_ends(UInt8 c, TEPtr)
{
    // The hook replaces the standard test instead of adding to it, so it must accept the return
    // itself or returns would stop ending lines.
    return c == ';' || c == 13;
}
// The hook is a plain function with no place for state of its own, so the count is kept outside it
// and the test sets it back to 0 before use.
int width_calls = 0;
SInt16 counting_width(Ptr text, SInt16 offset, SInt16 length)
{
    ++width_calls;
    return TextWidth(text, offset, length);
}

TEST_F(TextEditTest, CustomHooksAreExchanged)
{
    TEHandle te = make(columns(*this, char_w_, 30));
    UniversalProcPtr proc = reinterpret_cast<UniversalProcPtr>(&semicolon_ends);
    // The call swaps: it installs the procedure found in the variable and leaves the old one in
    // its place. The same call with the old one therefore restores it.
    TECustomHook(intEOLHook, &proc, te);
    EXPECT_NE(proc, nullptr) << "the old hook comes back";
    TESetText("ab;cd;e", 7, te);
    EXPECT_EQ(starts(te), (Starts{0, 3, 6, 7}));
    UniversalProcPtr back = proc;
    TECustomHook(intEOLHook, &back, te);
    EXPECT_EQ(back, reinterpret_cast<UniversalProcPtr>(&semicolon_ends));
    // The lines of text already in the record are calculated again under the restored hook, and
    // the semicolons stop breaking them.
    TECalText(te);
    EXPECT_EQ(starts(te), (Starts{0, 7}));

    /* A line broken inside a word has no width left: centring measures its
     * visible part with the text-width hook. */
    width_calls = 0;
    UniversalProcPtr w = reinterpret_cast<UniversalProcPtr>(&counting_width);
    TECustomHook(intTextWidthHook, &w, te);
    (*te)->destRect = columns(*this, char_w_, 5);
    TESetText("abcdefghijkl", 12, te);
    EXPECT_EQ(width_calls, 0);
    TESetAlignment(teCenter, te);
    EXPECT_GT(width_calls, 0);
    // Offset 10 starts the last line, "kl". Two of five columns are used, so half of the remaining
    // three goes before it.
    EXPECT_EQ(TEGetPoint(10, te).h, (*te)->destRect.left + 1 + 3 * char_w_ / 2);
}

TEST_F(TextEditTest, TheLimitOfTheLengthsIsKept)
{
    TEHandle te = make(columns(*this, char_w_, 80));
    const std::string big(40000, 'x');
    TESetText(big.data(), static_cast<SInt32>(big.size()), te);
    // The length is a signed 16-bit field, which bounds the text at 32,767. Setting text cuts it
    // at the limit, while an insertion that would pass the limit is refused whole.
    EXPECT_EQ((*te)->teLength, 32767) << "the first 32,767 bytes are kept";
    EXPECT_EQ(GetHandleSize(TEGetText(te)), 32767);
    EXPECT_EQ((*te)->lineStarts[(*te)->nLines], 32767);
    TESetSelect(0, 0, te);
    TEInsert("ab", 2, te);
    EXPECT_EQ((*te)->teLength, 32767) << "an insertion past the limit inserts nothing";
    TEKey('y', te);
    EXPECT_EQ((*te)->teLength, 32767);
    EXPECT_EQ(text(te).substr(0, 2), "xx");
    TESetSelect(0, 10, te);
    // The selected ten characters go before the new one is counted: 32,767 - 10 + 1 = 32,758.
    TEKey('y', te);
    EXPECT_EQ((*te)->teLength, 32758) << "typing over a selection fits";

    const std::string most(32760, 'z');
    TESetText(most.data(), static_cast<SInt32>(most.size()), te);
    // 32,760 + 7 reaches the limit exactly and is accepted; the one byte after it is not.
    TEInsert("1234567", 7, te);
    EXPECT_EQ((*te)->teLength, 32767);
    TEInsert("8", 1, te);
    EXPECT_EQ((*te)->teLength, 32767);
}

TEST_F(TextEditTest, BadArgumentsChangeNothing)
{
    TEHandle te = make_with("abcdef", columns(*this, char_w_, 20));
    TEInsert("zz", -2, te);
    TEInsert(nullptr, 2, te);
    TESetText("q", -1, te);
    EXPECT_EQ(text(te), "abcdef");
    TESetSelect(-10, 99999, te);
    EXPECT_EQ((*te)->selStart, 0);
    EXPECT_EQ((*te)->selEnd, 6);
    // Ends given in the wrong order are swapped, so selStart is never the larger of the two here.
    TESetSelect(5, 2, te);
    EXPECT_EQ((*te)->selStart, 2);
    EXPECT_EQ((*te)->selEnd, 5);
    (*te)->selStart = 3;
    (*te)->selEnd = 3000;
    // The fields were written directly, past the checks in TESetSelect. The end, 3000, is brought
    // back to 6, so the key replaces "def".
    TEKey('!', te);
    EXPECT_EQ(text(te), "abc!") << "a selection past the end is clamped first";
    TEDelete(nullptr);
    TEKey('a', nullptr);
    EXPECT_EQ(TEGetOffset(Point{0, 0}, nullptr), 0);
}

TEST_F(TextEditTest, TextFromTheRecordsOwnTextIsCopiedBeforeItMoves)
{
    TEHandle te = make_with("abcdef", columns(*this, char_w_, 40));
    const std::string big(5000, 'b');
    TESetSelect(6, 6, te);
    // The source points into the record's own relocatable block. Making room for three bytes can
    // move that block or shift its contents, so "bcd" has to be copied out first.
    TEInsert(*TEGetText(te) + 1, 3, te);
    EXPECT_EQ(text(te), "abcdefbcd");
    TESetText(*TEGetText(te) + 2, 4, te);
    EXPECT_EQ(text(te), "cdef");
    TESetText(big.data(), 5000, te);
    TESetSelect(0, 0, te);
    // Inserting the whole text before itself doubles the block, from 5,000 to 10,000 bytes, so the
    // source range overlaps the space being opened.
    TEInsert(*TEGetText(te), 5000, te);
    EXPECT_EQ((*te)->teLength, 10000);
}

TEST_F(TextEditTest, DeleteClosesTheText)
{
    const Rect dest = columns(*this, char_w_, 6);
    TEHandle te = make_with("abcde fghij klmno", dest);
    TESetSelect(3, 9, te);
    TEDelete(te);
    EXPECT_EQ(text(te), "abcij klmno");
    EXPECT_EQ((*te)->selStart, 3);
    EXPECT_EQ((*te)->selEnd, 3);
    // Removing "de fgh" joins "abc" to "ij". The first line becomes "abcij ", six columns, and
    // three lines become two.
    EXPECT_EQ(starts(te), (Starts{0, 6, 11}));
    TEDelete(te);
    EXPECT_EQ(text(te), "abcij klmno") << "an empty selection deletes nothing";
}

TEST_F(TextEditTest, APrimaryTakenElsewhereCollapsesTheSelection)
{
    TEHandle te = make_with("abcdefgh", columns(*this, char_w_, 20));
    TEActivate(te);
    TESetSelect(2, 5, te);
    // Stands for another X client taking the primary selection: an active record must then give up
    // its highlighted range.
    lg_text_take_down_primary_selection();
    EXPECT_EQ((*te)->selStart, 2) << "after TESetSelect the caret stays at the selection's start";
    EXPECT_EQ((*te)->selEnd, 2);
    /* A click's anchor is where it collapses to. */
    TESetSelect(1, 6, te);
    (*te)->clickLoc = 6;
    // The anchor was set to 6 by hand, as a click there would leave it, so the range now collapses
    // to its end instead of its start.
    lg_text_take_down_primary_selection();
    EXPECT_EQ((*te)->selStart, 6);
    /* An inactive owner keeps its selection; a disposed one is forgotten. */
    TESetSelect(1, 6, te);
    TEDeactivate(te);
    lg_text_take_down_primary_selection();
    EXPECT_EQ((*te)->selEnd, 6);
    TEActivate(te);
    // The record is disposed of while it is the active owner. The call after it has no check: it
    // passes if the record that is gone is not touched.
    dispose(te);
    lg_text_take_down_primary_selection();
}

TEST_F(TextEditTest, ACaretErasedWithItsWindowIsDrawnAgain)
{
    const Rect dest = columns(*this, char_w_, 20);
    TEHandle te = make_with("abc", dest);
    TEActivate(te);
    drawn();
    // Tells the record that the caret's pixels went with the window's contents, without any
    // drawing. Were it still thought visible, deactivation would invert clean pixels and leave a
    // stray caret.
    lg_darudivo_caret_erased(te);
    TEDeactivate(te);
    EXPECT_TRUE(drawn().empty()) << "nothing on the screen to take away";
    TEActivate(te);
    EXPECT_EQ(drawn().size(), 1u);
}

using TextEditDeathTest = TextEditTest;

TEST_F(TextEditDeathTest, ABadHookSelectorIsFatal)
{
    // In this style the child process starts the test program afresh and runs this test from its
    // beginning, instead of going on from a fork of the running one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TEHandle te = make(Rect{0, 0, 50, 50});
    for (TEIntHook bad : {4, 5, 8}) {
        UniversalProcPtr p = nullptr;
        // The fatal error ends the process, so the call runs in a child. The pattern is matched
        // against the child's error output, where the dot between title and message stands for any
        // one character.
        EXPECT_EXIT(
            {
                /* Shown in the X application's message box, which the
                 * reader reports and dismisses. */
                arm_message_box_reader();
                TECustomHook(bad, &p, te);
            },
            ::testing::ExitedWithCode(1), "BOX Fatal Error.TECustomHook: bad selector " + std::to_string(bad));
    }
}

/* A scroll moves the pixels and erases and draws only the band it
 * uncovered: a console that appends a line draws that line, not all it
 * shows. */
TEST_F(TextEditTest, AScrollErasesOnlyTheBandItUncovers)
{
    const Rect view{10, 10, static_cast<SInt16>(10 + 5 * line_h_), 300};
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "line number " + std::to_string(i) + "\r";
    TEHandle te = make_with(text, view);
    // The scrolls add up: one line up, two more, then three back down to the start. The uncovered
    // band is thus at the view's bottom twice and at its top once.
    for (const int dv : {-line_h_, -2 * line_h_, 3 * line_h_}) {
        SCOPED_TRACE("scrolled by " + std::to_string(dv));
        (void)drawn();
        TEScroll(0, static_cast<SInt16>(dv), te);
        int erased = 0;
        for (const std::string &d : drawn())
            if (d.rfind("erase rect ", 0) == 0) {
                // The numbers follow the prefix "erase rect ", which is 11 characters long.
                int top = 0, left = 0, bottom = 0, right = 0;
                ASSERT_EQ(std::sscanf(d.c_str() + 11, "%d,%d,%d,%d", &top, &left, &bottom, &right), 4) << d;
                EXPECT_LE(bottom - top, std::abs(dv)) << "erased more than the band uncovered: " << d;
                ++erased;
            }
        // Without this the test would pass if nothing was erased at all, since the height check
        // runs only for entries that were found.
        EXPECT_GT(erased, 0) << "the band uncovered is erased";
    }
}

/* The highlight, taken off before a scroll moves the pixels and put back
 * after, ends as a whole update of the view draws it. */
TEST_F(TextEditTest, AScrollKeepsTheHighlightAsAWholeUpdateDrawsIt)
{
    const std::uintptr_t pixmap = draw_in_x_pixmap(320, 200);
    ASSERT_NE(pixmap, 0u);
    // The view's bottom must lie inside the pixmap's 200 rows, or the row counts would read past
    // what was drawn. This guards against a taller font.
    ASSERT_LT(10 + 5 * line_h_, 200);
    const Rect view{10, 10, static_cast<SInt16>(10 + 5 * line_h_), 300};
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "line number " + std::to_string(i) + "\r";
    TEHandle te = make_with(text, view);
    TEActivate(te);
    const Rect all{0, 0, 200, 320};
    TEUpdate(&all, te);
    /* Rows of ink: the highlight inverts, so a highlight drawn twice or
     * not at all changes them. */
    auto rows = [&] { return black_per_row(view.left, view.top, view.right - view.left, view.bottom - view.top); };
    // Each of the first ten lines is 14 characters long with its return. So 2 to 8 lies in the
    // first line, which the scroll takes out of the view; 24 to 60 runs from the second line into
    // the fifth; and 30 is a bare caret in the third.
    const std::vector<int> cases[] = {{2, 8}, {24, 60}, {30, 30}};
    for (const std::vector<int> &sel : cases) {
        SCOPED_TRACE("selection " + std::to_string(sel[0]) + "," + std::to_string(sel[1]));
        TESetSelect(sel[0], sel[1], te);
        TEScroll(0, static_cast<SInt16>(-line_h_), te);
        // The rows are counted before the update, which redraws the view and would hide anything
        // the scroll got wrong.
        const std::vector<int> scrolled = rows();
        TEUpdate(&all, te);
        EXPECT_EQ(scrolled, rows()) << "the view after the scroll differs from the view drawn whole";
        // Scrolling back and updating gives the next case the same starting position and a view
        // drawn whole.
        TEScroll(0, line_h_, te);
        TEUpdate(&all, te);
    }
}

} // namespace
} // namespace lorvo_test
