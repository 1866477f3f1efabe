/* The dialog widgets over the real TextEdit, Control and List Managers
 * under X: the key codes, the one-line and insert-at-end fields, the cap
 * and a paste beyond it, the scroll bars, the list's moves and type-ahead,
 * and the push buttons. */
#include <gtest/gtest.h>

#include "tests/shell/shell_window_support.h"

#include "editor/model/console.h"
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/winref.h"

#include <mac/Events.h>
#include <mac/LowMem.h>
#include <mac/Memory.h>
#include <mac/Scrap.h>

#include <string>

namespace lorvo_test {
namespace {

// Runs the dialog field, list and button code on a real window, one per test. Keys go straight to
// DiTEKeyDown or DiListKeyDown instead of through an event loop, and a test then checks the
// returned code, the text or selected row, and the beeps. WidgetWindow owns the window and the
// optional field and list; WidgetList adds a list of three names on top of it. Text is usually
// planted directly in the TextEdit record, so a test that reads the scroll bars has to adjust them
// first.
constexpr OSType kText = 0x54455854;

class WidgetWindow : public ShellWindowTest {
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before a window is made.
        if (HasFatalFailure())
            return;
        const Rect r{80, 80, 380, 480};
        static const unsigned char titre[] = "\x07Widgets";
        // The title is a Pascal string whose first byte is its length, 7. The -1 window pointer
        // asks for a place in front of the other windows.
        ASSERT_EQ(NewWindowReference(&window_, &r, titre, true, kSqClassDocument, reinterpret_cast<WindowPtr>(-1), 0,
                                     nullptr),
                  noErr);
        SetPort(window_);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, hence the null tests. The field and the list go
        // before the window they were created in.
        if (field_)
            DiTEDispose(&field_);
        if (list_)
            DiListDispose(&list_);
        if (window_)
            DisposeWindowReference(window_);
        ShellWindowTest::TearDown();
    }
    // The new field is kept in field_ for TearDown to dispose of. Call this once per test: a
    // second call would overwrite the only pointer to the first field.
    DiTE make_field(bool styled, SInt16 bars, const Rect &frame = Rect{20, 20, 60, 220})
    {
        DiTEParam p;
        DiTEInitParam(&p);
        p.multiStyled = styled ? 1 : 0;
        p.nbScrollBars = bars;
        field_ = DiTENew(window_, &frame, &p);
        return field_;
    }
    // Writes through TextEdit itself, bypassing the field's key handling, so no key code or
    // refusal comes into play. The selection is left empty at caret.
    void set_text(const std::string &s, SInt16 caret)
    {
        TEHandle te = DiTEGetTE(field_);
        TESetText(s.data(), static_cast<SInt32>(s.size()), te);
        TESetSelect(caret, caret, te);
    }
    SInt16 type(char c, EventModifiers m = 0)
    {
        // The cast keeps a character above 127 from being sign-extended to a negative code where
        // char is signed.
        return DiTEKeyDown(field_, static_cast<unsigned char>(c), m);
    }
    WindowPtr window_ = nullptr;
    DiTE field_ = nullptr;
    DiList list_ = nullptr;
};

TEST_F(WidgetWindow, CommonKeyCodes)
{
    ASSERT_NE(make_field(false, 0), nullptr);
    struct Cas {
        char c;
        EventModifiers m;
        SInt16 code;
    };
    // Each row is key, modifiers, expected code. Tab gives 4, 5 with Shift and 9 with Option;
    // Enter (3) gives 6, or 10 with Control; Escape gives 7, Help (5) gives 2 and a plain letter
    // 1.
    const Cas cas[] = {{9, 0, 4},          {9, shiftKey, 5}, {9, optionKey, 9}, {3, 0, 6},
                       {3, controlKey, 10}, {27, 0, 7},       {5, 0, 2},         {'a', 0, 1}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(type(c.c, c.m), c.code);
    }
    EXPECT_EQ(beeps(), 1) << "Help beeps";
    EXPECT_EQ(last_beep_length(), 2);
    // Of the eight keys only the letter reached the text.
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "a");
    // With no field the code is 3, which none of the keys above returns.
    EXPECT_EQ(DiTEKeyDown(nullptr, 'a', 0), 3);
}

TEST_F(WidgetWindow, ReturnBeepsInAOneLineFieldAndIsTypedInAMultiLineOne)
{
    ASSERT_NE(make_field(false, 0), nullptr);
    set_text("ab", 2);
    DiTESetOneLine(field_, true);
    // The refused Return still answers 1, like a typed letter; only the beep of length 1 and the
    // unchanged text tell them apart. In the multi-line case below it answers 8.
    EXPECT_EQ(type('\r'), 1);
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "ab");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(last_beep_length(), 1);
    DiTESetOneLine(field_, false);
    EXPECT_EQ(type('\r'), 8);
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "ab\r");
}

TEST_F(WidgetWindow, AFullFieldBeepsAndTakesNothing)
{
    ASSERT_NE(make_field(false, 1), nullptr);
    // With 31999 characters and an empty selection, one more is refused. Further down, replacing
    // one selected character keeps the length at 31999, so the key is accepted.
    set_text(std::string(31999, 'f'), 31999);
    EXPECT_EQ(type('x'), 1);
    EXPECT_EQ((*DiTEGetTE(field_))->teLength, 31999);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(last_beep_length(), 2);
    /* A selection replaced leaves room. */
    TESetSelect(0, 1, DiTEGetTE(field_));
    EXPECT_EQ(type('x'), 1);
    EXPECT_EQ((*DiTEGetTE(field_))->teLength, 31999);
    EXPECT_EQ(te_text(DiTEGetTE(field_)).substr(0, 2), "xf");
}

TEST_F(WidgetWindow, InsertAtEndTypesAtTheEndInDarkGrey)
{
    ASSERT_NE(make_field(true, 0), nullptr);
    // The caret is put after "a" on purpose: typing in place would give "aZbc", while the expected
    // text is "abcZ".
    set_text("abc", 1);
    DiTESetInsertAtEnd(field_, true);
    EXPECT_EQ(type('Z'), 1);
    TEHandle te = DiTEGetTE(field_);
    EXPECT_EQ(te_text(te), "abcZ");
    TextStyle s{};
    SInt16 hauteur = 0, ascent = 0;
    // Offset 3 is the added Z, the fourth character.
    TEGetStyle(3, &s, &hauteur, &ascent, te);
    EXPECT_EQ(s.tsColor.red, 0x4000);
    EXPECT_EQ(s.tsColor.green, 0x4000);
    EXPECT_EQ(s.tsColor.blue, 0x4000);
    /* Backspace is not moved to the end. */
    TESetSelect(1, 1, te);
    EXPECT_EQ(type(8), 1);
    EXPECT_EQ(te_text(te), "bcZ");
}

TEST_F(WidgetWindow, ForwardDeleteAndReadOnlyFields)
{
    ASSERT_NE(make_field(false, 0), nullptr);
    set_text("abc", 0);
    EXPECT_EQ(type(127), 1);
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "bc");
    // From here typing, Backspace and forward delete each beep and change nothing, yet still
    // answer 1. The count of 3 also shows that the earlier forward delete was silent.
    DiTESetModifEnable(field_, false);
    EXPECT_EQ(type('q'), 1);
    EXPECT_EQ(type(8), 1);
    EXPECT_EQ(type(127), 1);
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "bc");
    EXPECT_EQ(beeps(), 3);
    EXPECT_EQ(last_beep_length(), 2);
}

TEST_F(WidgetWindow, TheUsersPunctuationIsTypedAsItIs)
{
    ASSERT_NE(make_field(false, 0), nullptr);
    set_text("", 0);
    for (char c : std::string("\"&/?"))
        type(c);
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "\"&/?");
}

TEST_F(WidgetWindow, APasteBeyondTheCapIsRefusedAndASmallOneTaken)
{
    ASSERT_NE(make_field(true, 2), nullptr);
    set_text("keep", 4);
    // DiTEDiDoMenuEdit takes no field argument and works on the active one, so activation must
    // come first.
    DiTEActivate(field_, true);
    ASSERT_EQ(DiTEGetActive(), field_);
    // A paste of 40000 characters is refused whole: none of it is inserted to fill the remaining
    // room.
    const std::string grand(40000, 'p');
    ZeroScrap();
    ASSERT_EQ(PutScrap(static_cast<SInt32>(grand.size()), kText, grand.data()), noErr);
    EXPECT_TRUE(DiTEDiDoMenuEdit(5));
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "keep");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(last_beep_length(), 2);
    // PutScrap adds to what the scrap already holds, so it is emptied before the short text is put
    // there.
    ZeroScrap();
    ASSERT_EQ(PutScrap(3, kText, "ing"), noErr);
    EXPECT_TRUE(DiTEDiDoMenuEdit(5));
    EXPECT_EQ(te_text(DiTEGetTE(field_)), "keeping");
    EXPECT_TRUE(DiTEDiDoMenuEdit(8));
    EXPECT_EQ((*DiTEGetTE(field_))->selEnd, 7);
    EXPECT_FALSE(DiTEDiDoMenuEdit(1)) << "not an Edit item of the field";
    DiTEActivate(field_, false);
    EXPECT_EQ(DiTEGetActive(), nullptr);
    EXPECT_FALSE(DiTEDiDoMenuEdit(5)) << "no active field";
}

TEST_F(WidgetWindow, ScrollBarsFollowTheTextAndTheFieldIsDrawn)
{
    ASSERT_NE(make_field(true, 2, Rect{20, 20, 180, 300}), nullptr);
    ASSERT_NE(field_->vScroll, nullptr);
    ASSERT_NE(field_->hScroll, nullptr);
    EXPECT_EQ(GetControlMaximum(field_->vScroll), 0);
    std::string lignes;
    for (int i = 0; i < 60; ++i)
        lignes += "line " + std::to_string(i) + "\r";
    set_text(lignes, 0);
    DiTEActivate(field_, true);
    // The text was set behind the field's back, so the bars keep their old range until this call.
    DiTEAdjustTEScrollBars(field_, false);
    EXPECT_GT(GetControlMaximum(field_->vScroll), 0);
    EXPECT_EQ(GetControlValue(field_->vScroll), 0);
    // The visible width is (300 - 22) - (20 + 3) = 255, which makes the maximum 1000 - 255 = 745.
    EXPECT_EQ(GetControlMaximum(field_->hScroll), 1000 - ((300 - 22) - (20 + 3)));
    /* The bars sit on the frame's right and bottom edges, 19 wide. */
    const Rect v = (*field_->vScroll)->contrlRect;
    EXPECT_EQ(v.right, 300);
    EXPECT_EQ(v.right - v.left, 19);
    const Rect h = (*field_->hScroll)->contrlRect;
    EXPECT_EQ(h.bottom, 180);
    EXPECT_EQ(h.bottom - h.top, 19);
    /* End takes the caret to the end and scrolls there. */
    EXPECT_EQ(type(4), 1);
    DiTEAdjustTEScrollBars(field_, false);
    EXPECT_GT(GetControlValue(field_->vScroll), 0);
    DiTEUpdate(field_);
    DiTEDrawBorder(field_, true);
    EXPECT_FALSE(screenshot(window_, "widget_field").empty());
    DiTEActivate(field_, false);
}

/* ---- Lists ------------------------------------------------------------------- */

class WidgetList : public WidgetWindow {
protected:
    void SetUp() override
    {
        WidgetWindow::SetUp();
        if (HasFatalFailure())
            return;
        const Rect r{20, 20, 120, 200};
        list_ = DiListNew(window_, &r, true);
        ASSERT_NE(list_, nullptr);
        Cell c{0, 0};
        // The length byte is a separate literal because a hex escape takes every hex digit that
        // follows: "\x05Alpha" would read the A as part of the number.
        for (const char *nom : {"\x05" "Alpha", "\x04" "Beta", "\x05" "Gamma"})
            DiListAddName(reinterpret_cast<const unsigned char *>(nom), list_, &c);
        // The cell comes back moved on from row 0 to row 3 after three additions.
        EXPECT_EQ(c.v, 3);
    }
    SInt16 press(char c, UInt32 when)
    {
        // The caller supplies the time, so type-ahead pauses are tested without waiting.
        return DiListKeyDown(list_, static_cast<unsigned char>(c), 0, 0, when);
    }
    // Gives the first selected row counted from 1, or 0 for none; List Manager cells count from 0.
    SInt16 selected()
    {
        Cell c{0, 0};
        return LGetSelect(true, &c, DiListGetListHandle(list_)) ? static_cast<SInt16>(c.v + 1) : 0;
    }
};

TEST_F(WidgetList, TypeAheadBeSelectsBetaAndAPauseStartsAgain)
{
    const UInt32 seuil = 2u * static_cast<UInt16>(LMGetKeyThresh());
    ASSERT_GT(seuil, 0u);
    const UInt32 t = 1000;
    EXPECT_EQ(press('b', t), 1);
    // A gap of exactly the threshold still continues the prefix, making "be".
    EXPECT_EQ(press('e', t + seuil), 1);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(DiListGetlastSelectedItem(list_), 2);
    /* After a pause "e" is a prefix of its own: the first row sorting at or
     * after it. */
    EXPECT_EQ(press('e', t + 3 * seuil + 1), 1);
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(press('a', t + 6 * seuil), 1);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(press('z', t + 9 * seuil), 1);
    EXPECT_EQ(selected(), 3) << "no match: the last row";
}

TEST_F(WidgetList, MovesByKey)
{
    // Each step starts from the selection the previous one left, so their order matters. Down on
    // the last row and Up on the first stay put; Return, Tab and Escape give their codes and keep
    // row 3.
    struct Pas {
        char c;
        SInt16 code;
        SInt16 choisi;
    };
    /* From no selection Up selects the last item. */
    const Pas pas[] = {{30, 1, 3}, {31, 1, 3}, {30, 1, 2}, {1, 1, 1}, {30, 1, 1},
                       {4, 1, 3},  {13, 8, 3}, {9, 4, 3},  {27, 7, 3}};
    EXPECT_EQ(selected(), 0);
    for (const Pas &p : pas) {
        SCOPED_TRACE(static_cast<int>(p.c));
        EXPECT_EQ(press(p.c, 0), p.code);
        EXPECT_EQ(selected(), p.choisi);
    }
}

TEST_F(WidgetList, SelectingNoRowOrABadRowIsRefused)
{
    DiListSelectItem(list_, 2);
    EXPECT_EQ(selected(), 2);
    // Rows run from 1 to 3 here, so these values fall just outside both ends. Neither the List
    // Manager's selection nor the remembered row may change.
    for (SInt16 mauvais : {SInt16(0), SInt16(-1), SInt16(4)}) {
        SCOPED_TRACE(mauvais);
        DiListSelectItem(list_, mauvais);
        EXPECT_EQ(selected(), 2);
        EXPECT_EQ(DiListGetlastSelectedItem(list_), 2);
    }
    DiListSelectItem(nullptr, 1);
    EXPECT_EQ(DiListKeyDown(nullptr, 'a', 0, 0, 0), 3);
}

TEST_F(WidgetList, IsDrawnWithItsBorder)
{
    DiListSelectItem(list_, 2);
    DiListActivate(list_, true);
    DiListReDraw(list_);
    DiListDrawBorder(list_, true, true);
    const Rect r = (*DiListGetListHandle(list_))->rView;
    // The cells stop 18 pixels inside the frame's right edge, at 182.
    EXPECT_EQ(r.right, 200 - 18);
    EXPECT_FALSE(screenshot(window_, "widget_list").empty());
}

/* ---- Buttons ------------------------------------------------------------------ */

TEST_F(WidgetWindow, ButtonsAreFoundByTheirReference)
{
    const Rect a{200, 20, 220, 90};
    const Rect b{200, 120, 220, 190};
    ControlHandle annuler = DiButtonNew(window_, &a, reinterpret_cast<const unsigned char *>("\x06" "Cancel"), false);
    ControlHandle ok = DiButtonNew(window_, &b, reinterpret_cast<const unsigned char *>("\x02" "OK"), true);
    ASSERT_NE(annuler, nullptr);
    ASSERT_NE(ok, nullptr);
    // The buttons get their references only after creation; the simulated click below finds OK by
    // its number 1.
    SetControlReference(annuler, 2);
    SetControlReference(ok, 1);
    Str255 titre;
    GetControlTitle(ok, titre);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(titre + 1), titre[0]), "OK");
    EXPECT_EQ(GetControlMaximum(ok), 1);
    DiButtonClickSimul(window_, 1);
    EXPECT_EQ((*ok)->contrlHilite, 0) << "the flash ends";
    DiButtonDrawBorder(ok, true, true);
    EXPECT_FALSE(screenshot(window_, "widget_buttons").empty());
    /* A click outside any button answers 0. */
    EXPECT_EQ(DiButtonClick(window_, Point{150, 300}, 0, 0), 0);
}

} // namespace
} // namespace lorvo_test
