/* The List Manager: cells and their data, rows and columns, the visible
 * range and the scroll bars (real GUI scroll bars), scrolling, searching,
 * the selection rules of clicks and double clicks, and LDEF 0's drawing
 * (recorded). */
#include "tests/common/test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/list.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Lists.h>
#include <mac/Memory.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

// Each test here builds a real list in a window, works on it through the List Manager calls or
// through a pointer driven by xdotool, and then checks the list record, the cell data, the scroll
// bar controls and the recorded QuickDraw calls. The fixture makes one window when first needed
// and keeps the handles of the lists it made, so that teardown can dispose of them. A test that
// disposes of a list itself must take it off that record. Drags go through file-level variables
// which a click loop reads, so they have to be set again before each LClick that uses the loop.
class ListX : public UiTest {
protected:
    // Lists go before the base class teardown runs, while the fixture's own state is still in
    // place. A list already disposed of by its test must have been passed to forget(), or LDispose
    // would run on it twice.
    void TearDown() override
    {
        for (ListHandle l : lists_)
            LDispose(l);
        lists_.clear();
        // One test turns this setting on. Putting it back here also covers a test that left early
        // through a failed ASSERT.
        lg_base_set_values(kLgCatDisplay, kLgDisplayListScrollbarAlwaysShown, "false", 0);
        UiTest::TearDown();
    }
    /* A list in a visible window: rows x cols cells of 16 x 100 pixels in a
     * view of the given height, with a vertical bar. */
    ListHandle list(SInt16 rows, SInt16 cols, SInt16 viewHeight, bool drawIt = true, Rect bounds = {0, 0, 0, 0})
    {
        // The window is shared by the lists of one test, so a second list lies over the first
        // unless that was disposed of.
        if (!w_)
            w_ = window(400, 300);
        // The width follows the column count, 100 pixels each, with one column as the least. A
        // height of 64 with one column gives the view 10,10,74,110 (top, left, bottom, right),
        // which the expected drawing strings below rely on.
        const Rect view{10, 10, static_cast<SInt16>(10 + viewHeight), static_cast<SInt16>(10 + 100 * std::max<int>(cols, 1))};
        // Bounds with both bottom and right zero stand for "none given", and the rows and columns
        // are then counted from zero. Bounds that are given win over rows and cols, but cols still
        // sets the width of the view.
        if (bounds.bottom == 0 && bounds.right == 0)
            bounds = Rect{0, 0, rows, cols};
        ListHandle l = LNew(&view, &bounds, Point{16, 100}, 0, w_, drawIt, false, false, true);
        // A refused list is not recorded, so teardown never hands nil to LDispose.
        if (l)
            lists_.push_back(l);
        return l;
    }
    /* LNew in the fixture's window (made when needed), disposed at the
     * end; nil when LNew refuses. */
    ListHandle made(const Rect &view, const Rect &bounds, Point cell, bool drawIt, bool horizontal, bool vertical)
    {
        if (!w_)
            w_ = window(400, 300);
        ListHandle l = LNew(&view, &bounds, cell, 0, w_, drawIt, false, horizontal, vertical);
        if (l)
            lists_.push_back(l);
        return l;
    }
    /* A shown list of rows "row 0", "row 1" ... in a view of five rows,
     * its bar's widget on the screen. */
    ListHandle named_rows(SInt16 rows)
    {
        // 80 pixels at 16 a row make the five rows in view.
        ListHandle l = list(rows, 1, 80);
        for (SInt16 v = 0; v < rows; ++v)
            set(l, v, 0, "row " + std::to_string(v));
        x_pump(200);
        return l;
    }
    // This drops only the record of the handle and does not dispose of the list. It is called
    // together with LDispose.
    void forget(ListHandle l) { lists_.erase(std::remove(lists_.begin(), lists_.end(), l), lists_.end()); }

    static void set(ListHandle l, SInt16 v, SInt16 h, const std::string &text)
    {
        // The length is narrowed to 16 bits, so a text must stay within 32,767 bytes.
        LSetCell(text.data(), static_cast<SInt16>(text.size()), Cell{v, h}, l);
    }
    static std::string get(ListHandle l, SInt16 v, SInt16 h)
    {
        char buffer[300];
        // The length goes in as the room in the buffer and comes back as the bytes copied. A cell
        // longer than 300 bytes is therefore cut short, which is why the tests with big cells ask
        // LGetCellDataLocation for the length instead.
        SInt16 len = sizeof buffer;
        LGetCell(buffer, &len, Cell{v, h}, l);
        return std::string(buffer, static_cast<std::size_t>(std::max<SInt16>(len, 0)));
    }
    static std::set<std::pair<int, int>> selection(ListHandle l)
    {
        std::set<std::pair<int, int>> out;
        // The walk starts at the corner of the data bounds and not at 0,0, because a list's bounds
        // may begin elsewhere.
        Cell c{(**l).dataBounds.top, (**l).dataBounds.left};
        while (LGetSelect(true, &c, l)) {
            // LGetSelect(true, ...) moves c to the next selected cell, counting c itself.
            // LNextCell must then step past it, or the same cell would be found for ever. When
            // there is no next cell the walk is over.
            out.insert({c.v, c.h});
            if (!LNextCell(true, true, &c, l))
                break;
        }
        return out;
    }
    /* The local point in the middle of a cell. */
    static Point centre(ListHandle l, SInt16 v, SInt16 h)
    {
        Rect r;
        // The result depends on how far the list is scrolled at the moment of the call. In an
        // unscrolled view, cell {2, 0} has the rectangle 42,10,58,110 and so the middle v 50, h
        // 60.
        LRect(&r, Cell{v, h}, l);
        return Point{static_cast<SInt16>((r.top + r.bottom) / 2), static_cast<SInt16>((r.left + r.right) / 2)};
    }
    /* A click on a cell with xdotool, as the user gives it: the button
     * pressed and released over the cell's middle, the list told of the
     * mouse-down. */
    Boolean click(ListHandle l, SInt16 v, SInt16 h, EventModifiers mods = 0)
    {
        EventRecord down{};
        EXPECT_TRUE(press_at(w_, centre(l, v, h), &down));
        // The button is let go before LClick is called, so the call has a finished click to handle
        // and no drag. The modifiers are passed straight to LClick and no key is pressed for them.
        x_button(1, false);
        return LClick(down.where, mods, l);
    }

    WindowPtr w_ = nullptr;
    std::vector<ListHandle> lists_;
};

/* The user's hand during a click: the click loop moves the pointer with
 * xdotool over the cells of the path, one a step, then releases the
 * button. */
WindowPtr hand_window = nullptr;
// Points are local to hand_window. The cell of the press itself is not in the path. These are
// plain variables because the click loop is a bare function with no argument through which a test
// could hand it data.
std::vector<Point> path;
std::size_t path_at = 0;
bool released = false;
// LClick calls this again and again while it tracks the mouse. Each call does one thing, a move or
// the release, so that LClick gets to see the pointer at each point of the path. The result is
// true even after the release: the click is to end because the button is up, not because the loop
// asked for it.
Boolean walk(Point *)
{
    if (path_at < path.size()) {
        move_pointer(hand_window, path[path_at++]);
    } else if (!released) {
        // The flag keeps the release from being sent twice if the loop is called again before
        // LClick notices that the button is up. The tests also read it to learn that the whole
        // drag was played.
        released = true;
        x_button(1, false);
    }
    return true;
}

TEST_F(ListX, VisibleRowsCountACellAtLeastHalfInView)
{
    // With 16-pixel rows, 72 is four rows and 8 pixels, and the half row counts, which makes 5. 71
    // leaves only 7 pixels over, so it stays at 4. A height of 7 is less than half a row but still
    // shows 1, as a view that is not empty has at least one row.
    for (const auto &[height, rows] : {std::pair<SInt16, SInt16>{72, 5}, {71, 4}, {64, 4}, {8, 1}, {7, 1}}) {
        ListHandle l = list(20, 1, height, false);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ((**l).visible.bottom - (**l).visible.top, rows) << height;
        // The bar counts in pixels of the rows that are out of view: for a height of 72 that is
        // (20 - 5) * 16 = 240.
        EXPECT_EQ(GetControlMaximum((**l).vScroll), (20 - rows) * 16) << height;
    }
}

TEST_F(ListX, ScrollingFarStopsWithTheLastRowsInView)
{
    ListHandle l = list(10, 1, 64);
    ASSERT_NE(l, nullptr);
    // The drawing from making the list is dropped, so that the match below can only come from
    // LScroll.
    drawn().clear();
    LScroll(0, 100, l);
    // Four of the ten rows fit in 64 pixels, so the top row can be 6 at most, however far the
    // scroll asks to go.
    EXPECT_EQ((**l).visible.top, 6);
    EXPECT_EQ((**l).visible.bottom, 10);
    EXPECT_EQ(GetControlValue((**l).vScroll), 96);
    // The pixels move up by six rows of 16, hence the negative distance.
    EXPECT_NE(std::find(drawn().begin(), drawn().end(), "ScrollRect 10,10,74,110 by 0,-96"), drawn().end());
    LScroll(0, 100, l);
    EXPECT_EQ((**l).visible.top, 6) << "nothing further down";
    LScroll(0, -2, l);
    EXPECT_EQ((**l).visible.top, 4);
    EXPECT_EQ(GetControlValue((**l).vScroll), 64);
    LScroll(0, -100, l);
    EXPECT_EQ((**l).visible.top, 0);
}

TEST_F(ListX, ColumnsScrollWithTheHorizontalBar)
{
    /* One row of ten 50-pixel columns in a view 200 wide: four shown. */
    ListHandle l = made(Rect{10, 10, 26, 210}, Rect{0, 0, 1, 10}, Point{16, 50}, true, true, false);
    ASSERT_NE(l, nullptr);
    ControlHandle bar = (**l).hScroll;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ((**l).vScroll, nullptr);
    // The flag is 1 for a list with only a horizontal bar. The autoscroll test below finds 2 for
    // one with only a vertical bar.
    EXPECT_EQ((**l).listFlags, 1);
    // The bar lies directly under the view: it starts at the view's bottom edge, is 16 pixels high
    // and has the view's width.
    EXPECT_EQ((**bar).contrlRect.top, 26);
    EXPECT_EQ((**bar).contrlRect.bottom, 42);
    EXPECT_EQ((**bar).contrlRect.left, 10);
    EXPECT_EQ((**bar).contrlRect.right, 210);
    EXPECT_EQ(gui_control_get((**lg_control_get(bar)).widget, kGcKind), 3) << "a horizontal widget";
    EXPECT_EQ((**l).visible.right - (**l).visible.left, 4);
    EXPECT_EQ(GetControlMaximum(bar), 6 * 50);
    drawn().clear();
    LScroll(100, 0, l);
    // The same limit as for rows: ten columns less the four in view leave 6 as the leftmost, and
    // the bar stands at 6 * 50 = 300.
    EXPECT_EQ((**l).visible.left, 6);
    EXPECT_EQ((**l).visible.right, 10);
    EXPECT_EQ(GetControlValue(bar), 300);
    EXPECT_NE(std::find(drawn().begin(), drawn().end(), "ScrollRect 10,10,26,210 by -300,0"), drawn().end());
    LScroll(-2, 0, l);
    EXPECT_EQ((**l).visible.left, 4);
    EXPECT_EQ(GetControlValue(bar), 200);
    Rect r;
    // With column 4 leftmost, column 5 is the second one in view and starts 50 pixels in from the
    // view's left edge at 10.
    LRect(&r, Cell{0, 5}, l);
    EXPECT_EQ(r.left, 10 + 50);
    EXPECT_EQ(r.right, 10 + 100);
}

TEST_F(ListX, SetCellKeepsEveryOtherCell)
{
    // The three texts make the cell's data grow, shrink and keep its length, since the bytes of
    // the later cells have to move in the first two cases and stay put in the third.
    for (const std::string &replacement : {std::string("a much longer text"), std::string("x"), std::string("bbb")}) {
        ListHandle l = list(4, 1, 64, false);
        set(l, 0, 0, "aa");
        set(l, 1, 0, "bbb");
        set(l, 2, 0, "c");
        set(l, 3, 0, "dddd");
        // One selected cell lies before the changed cell and one after it, to show that moving the
        // data leaves the selection alone.
        LSetSelect(true, Cell{2, 0}, l);
        LSetSelect(true, Cell{0, 0}, l);
        set(l, 1, 0, replacement);
        EXPECT_EQ(get(l, 0, 0), "aa");
        EXPECT_EQ(get(l, 1, 0), replacement);
        EXPECT_EQ(get(l, 2, 0), "c");
        EXPECT_EQ(get(l, 3, 0), "dddd");
        EXPECT_EQ(selection(l), (std::set<std::pair<int, int>>{{0, 0}, {2, 0}})) << replacement;
        SInt16 offset = 0, len = 0;
        LGetCellDataLocation(&offset, &len, Cell{2, 0}, l);
        // Cell data lies end to end in row order, so cell 2 starts after "aa" and the replacement.
        // The 18 bytes of the long text put it at 20, and the whole handle is then 2 + 18 + 1 + 4
        // = 25 bytes.
        EXPECT_EQ(offset, static_cast<SInt16>(2 + replacement.size()));
        EXPECT_EQ(len, 1);
        EXPECT_EQ(GetHandleSize((**l).cells), static_cast<Size>(7 + replacement.size()));
    }
}

TEST_F(ListX, AddToCellAndClearCell)
{
    ListHandle l = list(3, 1, 64, false);
    set(l, 0, 0, "ab");
    set(l, 1, 0, "cd");
    LAddToCell("XYZ", 3, Cell{0, 0}, l);
    EXPECT_EQ(get(l, 0, 0), "abXYZ");
    EXPECT_EQ(get(l, 1, 0), "cd");
    // Adding no bytes changes nothing, whereas LSetCell with length 0, further down, empties the
    // cell.
    LAddToCell("Q", 0, Cell{1, 0}, l);
    EXPECT_EQ(get(l, 1, 0), "cd");
    LClrCell(Cell{0, 0}, l);
    EXPECT_EQ(get(l, 0, 0), "");
    EXPECT_EQ(get(l, 1, 0), "cd");
    set(l, 1, 0, "");
    EXPECT_EQ(get(l, 1, 0), "") << "length 0 clears";
    char small[2];
    SInt16 len = 2;
    set(l, 2, 0, "longer");
    // Only as many bytes as there is room for are copied, and no terminating zero is added, so the
    // string is built with its length.
    LGetCell(small, &len, Cell{2, 0}, l);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(std::string(small, 2), "lo");
}

TEST_F(ListX, BoundsThatDoNotStartAtZeroIndexInsideTheArray)
{
    ListHandle l = list(0, 0, 64, false, Rect{5, 3, 8, 6});
    ASSERT_NE(l, nullptr);
    // Rows 5 to 7 and columns 3 to 5 make nine cells.
    EXPECT_EQ((**l).maxIndex, 9);
    for (SInt16 v = 5; v < 8; ++v)
        for (SInt16 h = 3; h < 6; ++h)
            set(l, v, h, std::to_string(v) + ":" + std::to_string(h));
    for (SInt16 v = 5; v < 8; ++v)
        for (SInt16 h = 3; h < 6; ++h)
            EXPECT_EQ(get(l, v, h), std::to_string(v) + ":" + std::to_string(h));
    SInt16 offset = 0, len = 0;
    LGetCellDataLocation(&offset, &len, Cell{5, 3}, l);
    EXPECT_EQ(offset, 0);
    LGetCellDataLocation(&offset, &len, Cell{7, 5}, l);
    // Cell {7, 5} is two rows of three cells and two more cells in, so eight cells of three bytes
    // stand before it.
    EXPECT_EQ(offset, 8 * 3);
    LGetCellDataLocation(&offset, &len, Cell{0, 0}, l);
    // Cell {0, 0} is a valid cell in most lists but lies outside these bounds, and both results
    // come back as -1.
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(len, -1);
    EXPECT_EQ((**l).visible.top, 5);
    Rect r;
    LRect(&r, Cell{6, 4}, l);
    EXPECT_EQ(r.top, 10 + 16);
    EXPECT_EQ(r.left, 10 + 100);
    LSetSelect(true, Cell{7, 5}, l);
    Cell c{5, 3};
    EXPECT_TRUE(LGetSelect(true, &c, l));
    EXPECT_EQ(c.v, 7);
    EXPECT_EQ(c.h, 5);
    // The new row 6 pushes the old one down to 7. Deleting row 5 then moves everything up again:
    // the blank row becomes 5 and "6:4" is back at 6.
    EXPECT_EQ(LAddRow(1, 6, l), 6);
    EXPECT_EQ(get(l, 7, 4), "6:4");
    LDelRow(1, 5, l);
    EXPECT_EQ(get(l, 5, 3), "");
    EXPECT_EQ(get(l, 6, 4), "6:4");
}

TEST_F(ListX, EmptyViewsAndCellSizesDivideByNothing)
{
    // The view has no height or width and the cells have no width, so working out the visible
    // cells must cope with zero as a divisor. The later LCellSize makes both cell sizes zero as
    // well.
    ListHandle l = made(Rect{10, 10, 10, 10}, Rect{0, 0, 5, 1}, Point{16, 0}, true, false, true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ((**l).visible.bottom - (**l).visible.top, 0);
    LCellSize(Point{0, 0}, l);
    EXPECT_EQ((**l).visible.bottom - (**l).visible.top, 0);
    LScroll(0, 3, l);
    // Giving the list a real view and real cells afterwards must bring it back to life, with 64 /
    // 16 = 4 rows in view.
    LSize(100, 64, l);
    LCellSize(Point{16, 100}, l);
    EXPECT_EQ((**l).visible.bottom - (**l).visible.top, 4);
    // The top row is read and not assumed, since the LScroll made while the view was empty may
    // have moved it.
    const SInt16 top = (**l).visible.top;
    EXPECT_FALSE(click(l, top, 0));
    EXPECT_EQ(selection(l), (std::set<std::pair<int, int>>{{top, 0}})) << "the resized list takes clicks";
}

TEST_F(ListX, NoColumnsMeansViewWideCellsAndNoCells)
{
    ListHandle l = made(Rect{10, 10, 74, 130}, Rect{0, 0, 3, 0}, Point{0, 0}, false, false, true);
    ASSERT_NE(l, nullptr);
    // A cell size of zero asks LNew for its own defaults. With no columns to share the view, the
    // width is that of the whole view, 130 - 10 = 120.
    EXPECT_EQ((**l).cellSize.h, 120);
    EXPECT_EQ((**l).cellSize.v, 16);
    // Three rows of no columns are still no cells, so even {0, 0} has no data and the search for a
    // selection finds nothing.
    EXPECT_EQ((**l).maxIndex, 0);
    SInt16 offset = 0, len = 0;
    LGetCellDataLocation(&offset, &len, Cell{0, 0}, l);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(len, -1);
    Cell c{0, 0};
    EXPECT_FALSE(LGetSelect(true, &c, l));
}

TEST_F(ListX, MoreThan32767CellsAreRefused)
{
    // 200 * 200 is 40,000 cells, more than a signed 16-bit index can count.
    EXPECT_EQ(made(Rect{10, 10, 74, 110}, Rect{0, 0, 200, 200}, Point{16, 100}, false, false, true), nullptr);
    ListHandle l = list(30000, 1, 64, false);
    ASSERT_NE(l, nullptr);
    // 30,000 + 3,000 would pass the limit. The bounds are checked as well as the result, because a
    // refusal must leave the list as it was.
    EXPECT_EQ(LAddRow(3000, 100, l), 0);
    EXPECT_EQ((**l).dataBounds.bottom, 30000);
    EXPECT_EQ(LAddColumn(1, 1, l), 0);
    EXPECT_EQ((**l).dataBounds.right, 1);
    // 30,000 + 2,767 is exactly 32,767, which is still allowed. The limit is the last good value.
    EXPECT_EQ(LAddRow(2767, 30000, l), 30000);
    EXPECT_EQ((**l).maxIndex, 32767);
    // A count of zero adds nothing and gives -1, which differs from the 0 of a refusal for size.
    EXPECT_EQ(LAddRow(0, 0, l), -1);
}

TEST_F(ListX, DataPastTheLimitIsRefused)
{
    ListHandle l = list(3, 1, 64, false);
    const std::string big(20000, 'a');
    set(l, 0, 0, big);
    set(l, 1, 0, big);
    SInt16 offset = 0, len = 0;
    LGetCellDataLocation(&offset, &len, Cell{0, 0}, l);
    EXPECT_EQ(len, 20000);
    EXPECT_EQ(get(l, 1, 0), "") << "the total would pass 32,767 bytes";
    // 20,000 + 13,000 passes 32,767, and the call adds nothing at all instead of as much as would
    // fit. 12,767 bytes fill the cell data to the last allowed byte.
    LAddToCell(big.data(), 13000, Cell{0, 0}, l);
    LGetCellDataLocation(&offset, &len, Cell{0, 0}, l);
    EXPECT_EQ(len, 20000);
    LAddToCell(big.data(), 12767, Cell{0, 0}, l);
    LGetCellDataLocation(&offset, &len, Cell{0, 0}, l);
    EXPECT_EQ(len, 32767) << "up to the limit itself";
}

TEST_F(ListX, LongListsScaleTheirBarsIntoSixteenBits)
{
    ListHandle l = list(3000, 1, 64, false);
    ASSERT_NE(l, nullptr);
    // Counted in pixels the maximum would be (3000 - 4) * 16 = 47,936, too much for a control's
    // signed 16-bit value. The exact scaled figure is left open here and only its range is
    // checked.
    const SInt16 max = GetControlMaximum((**l).vScroll);
    EXPECT_GT(max, 0);
    EXPECT_LE(max, 32767);
    LScroll(0, 2000, l);
    // The top row must be exact although the bar's value is scaled. Working it back from the bar
    // could be off by some rows, and the single row scrolled up at the end would show that.
    EXPECT_EQ((**l).visible.top, 2000);
    LScroll(0, 5000, l);
    EXPECT_EQ((**l).visible.top, 2996);
    EXPECT_EQ(GetControlValue((**l).vScroll), max);
    LScroll(0, -1, l);
    EXPECT_EQ((**l).visible.top, 2995);
}

TEST_F(ListX, RowsAndColumnsInsertedAndDeleted)
{
    ListHandle l = list(3, 2, 64, false);
    // The letters run row by row, so row 0 holds a b, row 1 c d and row 2 e f. The selection sits
    // on f, and following that letter shows where it should be after each change.
    for (SInt16 v = 0; v < 3; ++v)
        for (SInt16 h = 0; h < 2; ++h)
            set(l, v, h, std::string(1, static_cast<char>('a' + v * 2 + h)));
    LSetSelect(true, Cell{2, 1}, l);
    // Two blank rows go in before row 1, which sends c to row 3 and f, with its selection, to row
    // 4.
    EXPECT_EQ(LAddRow(2, 1, l), 1);
    EXPECT_EQ((**l).dataBounds.bottom, 5);
    EXPECT_EQ(get(l, 0, 1), "b");
    EXPECT_EQ(get(l, 1, 0), "");
    EXPECT_EQ(get(l, 3, 0), "c");
    EXPECT_EQ(get(l, 4, 1), "f");
    EXPECT_EQ(selection(l), (std::set<std::pair<int, int>>{{4, 1}}));
    EXPECT_EQ(LAddRow(1, 99, l), 5) << "outside: appended";
    // The new column goes between a and b in each row, so b moves to column 2.
    EXPECT_EQ(LAddColumn(1, 1, l), 1);
    EXPECT_EQ((**l).dataBounds.right, 3);
    EXPECT_EQ(get(l, 0, 0), "a");
    EXPECT_EQ(get(l, 0, 1), "");
    EXPECT_EQ(get(l, 0, 2), "b");
    EXPECT_EQ(get(l, 4, 2), "f");
    EXPECT_EQ(LAddColumn(1, -4, l), 3) << "outside: after the last";
    // This takes out the blank column 1 again. The one appended after the last column stays, which
    // leaves three.
    LDelColumn(1, 1, l);
    EXPECT_EQ(get(l, 3, 1), "d");
    EXPECT_EQ((**l).dataBounds.right, 3);
    // The two blank rows go, so of six rows four remain and f is back in row 2, selected.
    LDelRow(2, 1, l);
    EXPECT_EQ((**l).dataBounds.bottom, 4);
    EXPECT_EQ(get(l, 1, 0), "c");
    EXPECT_EQ(get(l, 2, 1), "f");
    EXPECT_EQ(selection(l), (std::set<std::pair<int, int>>{{2, 1}}));
    /* Past the end: the rows that exist go. */
    LDelRow(10, 2, l);
    EXPECT_EQ((**l).dataBounds.bottom, 2);
    EXPECT_EQ(get(l, 1, 0), "c");
    LDelRow(1, 7, l);
    EXPECT_EQ((**l).dataBounds.bottom, 2) << "a row that does not exist";
    // Only column 2 exists from there on, so one column goes and not five.
    LDelColumn(5, 2, l);
    EXPECT_EQ((**l).dataBounds.right, 2);
    // A count of zero means all rows for a deletion. With no cells left, the data handle is empty
    // and the bar is back at zero.
    LDelRow(0, 1, l);
    EXPECT_EQ((**l).dataBounds.bottom, 0);
    EXPECT_EQ((**l).maxIndex, 0);
    EXPECT_EQ(GetHandleSize((**l).cells), 0);
    EXPECT_EQ(GetControlMaximum((**l).vScroll), 0);
    EXPECT_EQ(GetControlValue((**l).vScroll), 0);
}

// A comparison for LSearch, which takes 0 as a match. The lengths are compared first, so memcmp
// never reads past the shorter text.
SInt16 exact(Ptr a, Ptr b, SInt16 alen, SInt16 blen)
{
    return alen == blen && std::memcmp(a, b, static_cast<std::size_t>(alen)) == 0 ? 0 : 1;
}

TEST_F(ListX, SearchFindsFromTheCellOn)
{
    ListHandle l = list(5, 1, 64, false);
    for (SInt16 v = 0; v < 5; ++v)
        set(l, v, 0, v % 2 ? "Beta" : "alpha");
    Cell c{0, 0};
    EXPECT_TRUE(LSearch("ALPHA", 5, nullptr, &c, l)) << "the default comparison ignores case";
    EXPECT_EQ(c.v, 0);
    // The starting cell is itself searched. From row 1, a "Beta", the next "alpha" is in row 2.
    c = Cell{1, 0};
    EXPECT_TRUE(LSearch("alpha", 5, nullptr, &c, l));
    EXPECT_EQ(c.v, 2);
    c = Cell{2, 0};
    EXPECT_TRUE(LSearch("Beta", 4, &exact, &c, l));
    EXPECT_EQ(c.v, 3);
    c = Cell{0, 0};
    EXPECT_FALSE(LSearch("beta", 4, &exact, &c, l));
    // A search that finds nothing leaves the cell as the caller set it.
    EXPECT_EQ(c.v, 0);
}

TEST_F(ListX, NextCellAndSelectWalkRowByRow)
{
    ListHandle l = list(3, 2, 64, false);
    // The first flag of LNextCell allows a step along the row and the second a step down. With
    // both, the last column leads on to the first one of the next row; with only the first, the
    // end of the row is the end.
    Cell c{0, 1};
    EXPECT_TRUE(LNextCell(true, true, &c, l));
    EXPECT_EQ(c.v, 1);
    EXPECT_EQ(c.h, 0);
    EXPECT_TRUE(LNextCell(true, false, &c, l));
    EXPECT_EQ(c.h, 1);
    EXPECT_FALSE(LNextCell(true, false, &c, l));
    EXPECT_TRUE(LNextCell(false, false, &c, l)) << "neither moves a row down";
    EXPECT_EQ(c.v, 2);
    EXPECT_FALSE(LNextCell(false, true, &c, l));
    EXPECT_EQ(c.v, 2);
    LSetSelect(true, Cell{2, 0}, l);
    c = Cell{0, 0};
    // With false, LGetSelect tests just the cell given. With true, it goes on from there and moves
    // the cell to what it finds.
    EXPECT_FALSE(LGetSelect(false, &c, l));
    EXPECT_TRUE(LGetSelect(true, &c, l));
    EXPECT_EQ(c.v, 2);
    EXPECT_EQ(c.h, 0);
    // The start is one cell past the only selected one, so the search does not turn back or wrap
    // round.
    c = Cell{2, 1};
    EXPECT_FALSE(LGetSelect(true, &c, l));
    EXPECT_EQ(c.h, 1);
}

TEST_F(ListX, SizeMovesTheBarAndRecountsRows)
{
    ListHandle l = list(20, 1, 64);
    ControlHandle bar = (**l).vScroll;
    // LSize takes the width first and then the height. The bar moves to the new right edge at 160,
    // and with eight rows in view its maximum is 12 * 16 = 192.
    LSize(150, 128, l);
    EXPECT_EQ((**l).rView.bottom, 10 + 128);
    EXPECT_EQ((**l).rView.right, 10 + 150);
    EXPECT_EQ((**l).visible.bottom, 8);
    EXPECT_EQ((**bar).contrlRect.left, 160);
    EXPECT_EQ((**bar).contrlRect.bottom - (**bar).contrlRect.top, 128);
    EXPECT_EQ(GetControlMaximum(bar), 12 * 16);
}

TEST_F(ListX, BarsFollowTheAlwaysShownSetting)
{
    ListHandle l = list(3, 1, 64);
    EXPECT_EQ((**(**l).vScroll).contrlVis, 0) << "nothing to scroll: hidden";
    ASSERT_NE((**lg_control_get((**l).vScroll)).widget, nullptr);
    // Both the control record and the GUI widget behind it are checked, since the record could say
    // hidden while the widget stayed on the screen.
    EXPECT_FALSE(gui_control_get((**lg_control_get((**l).vScroll)).widget, kGcManaged)) << "the widget is not shown";
    /* Rows added past the view bring the bar; all rows deleted take it
     * away again. */
    LAddRow(5, 3, l);
    EXPECT_EQ((**(**l).vScroll).contrlVis, 255);
    EXPECT_TRUE(gui_control_get((**lg_control_get((**l).vScroll)).widget, kGcManaged));
    // A count of zero deletes all rows.
    LDelRow(0, 0, l);
    EXPECT_EQ((**(**l).vScroll).contrlVis, 0);
    lg_base_set_values(kLgCatDisplay, kLgDisplayListScrollbarAlwaysShown, "True", 0);
    ListHandle m = list(3, 1, 64);
    EXPECT_EQ((**(**m).vScroll).contrlVis, 255);
    EXPECT_TRUE(gui_control_get((**lg_control_get((**m).vScroll)).widget, kGcManaged));
    LActivate(false, m);
    EXPECT_EQ((**(**m).vScroll).contrlVis, 255) << "kept shown while inactive";
    lg_base_set_values(kLgCatDisplay, kLgDisplayListScrollbarAlwaysShown, "false", 0);
    ListHandle n = list(30, 1, 64);
    EXPECT_EQ((**(**n).vScroll).contrlVis, 255);
    EXPECT_TRUE(gui_control_get((**lg_control_get((**n).vScroll)).widget, kGcManaged));
    // With the setting off, an inactive list hides its bar even though there is plenty to scroll.
    LActivate(false, n);
    EXPECT_EQ((**(**n).vScroll).contrlVis, 0);
    LActivate(true, n);
    EXPECT_EQ((**(**n).vScroll).contrlVis, 255);
    LSetDrawingMode(false, n);
    EXPECT_EQ((**(**n).vScroll).contrlVis, 0) << "drawing off hides the bars";
    LSetDrawingMode(true, n);
    EXPECT_EQ((**(**n).vScroll).contrlVis, 255);
    EXPECT_TRUE(gui_control_get((**lg_control_get((**n).vScroll)).widget, kGcManaged));
    // The control refers back to its list, so code that has only the control in hand can reach the
    // list.
    EXPECT_EQ(GetControlReference((**n).vScroll), reinterpret_cast<SRefCon>(n));
}

TEST_F(ListX, LdefZeroDrawsTextAtItsIndentAndInvertsSelection)
{
    ListHandle l = list(4, 1, 64);
    EXPECT_EQ((**l).indent.v, 12);
    EXPECT_EQ((**l).indent.h, 4);
    drawn().clear();
    set(l, 1, 0, "Node");
    // Cell {1, 0} is 26,10,42,110. The text starts at its left edge plus the indent, 10 + 4 = 14,
    // with the baseline at 26 + 12 = 38. Rectangles are recorded vertical first, text positions
    // horizontal first.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"EraseRect 26,10,42,110", "DrawText 14,38 Node"}));
    drawn().clear();
    LSetSelect(true, Cell{1, 0}, l);
    // Selecting draws the cell afresh and then inverts it. The order matters, as an erase after
    // the inversion would wipe it out.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"EraseRect 26,10,42,110", "DrawText 14,38 Node",
                                                 "InvertRect 26,10,42,110"}));
    drawn().clear();
    LActivate(false, l);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"EraseRect 26,10,42,110", "DrawText 14,38 Node"}))
        << "an inactive list shows its selection unhighlighted";
    drawn().clear();
    // With drawing off the data still changes but nothing is recorded. Row 9 does not exist in
    // this list of four rows, and setting it must not disturb the data of row 2.
    LSetDrawingMode(false, l);
    set(l, 2, 0, "Arc");
    EXPECT_TRUE(drawn().empty());
    set(l, 9, 0, "Outside");
    EXPECT_EQ(get(l, 2, 0), "Arc");
}

/* The selection rules: a table of starting selections, clicks and the
 * selection they leave. */
struct Rule {
    const char *name;
    // Goes into the list's selFlags as it stands; 0 means the default rules.
    SInt8 flags;
    std::vector<std::pair<int, int>> before;
    std::vector<std::pair<int, int>> drag; /* the first cell is the click */
    // Handed to LClick in place of the event's own modifiers, so no key has to be held down.
    EventModifiers mods;
    std::set<std::pair<int, int>> after;
};

TEST_F(ListX, SelectionRules)
{
    constexpr EventModifiers shift = 0x0200, command = 0x0100;
    // A shift-click takes the range from the selection already there to the click. With rows 0 to
    // 3 selected and a click on row 2, the range is rows 0 to 2: by default these end up selected
    // and row 3 is dropped, while under lUseSense the clicked cell was selected, so the range is
    // cleared and only row 3 stays. Under lNoExtend the range starts at the clicked cell, which
    // leaves {1, 0} selected by itself.
    const std::vector<Rule> rules = {
        {"plain click selects the cell alone", 0, {{0, 0}, {1, 1}}, {{2, 0}}, 0, {{2, 0}}},
        {"command-click adds", 0, {{0, 0}}, {{2, 0}}, command, {{0, 0}, {2, 0}}},
        {"command-click on a selected cell removes it", 0, {{0, 0}, {2, 0}}, {{2, 0}}, command, {{0, 0}}},
        {"lOnlyOne keeps one", lOnlyOne, {{0, 0}}, {{2, 0}}, command, {{2, 0}}},
        {"lExtendDrag selects the cells passed", lExtendDrag, {{4, 4}}, {{0, 0}, {1, 0}, {2, 0}}, 0,
         {{0, 0}, {1, 0}, {2, 0}}},
        {"lNoDisjoint clears the others", lNoDisjoint, {{0, 0}}, {{2, 0}}, command, {{2, 0}}},
        {"shift extends a range", 0, {{1, 0}}, {{3, 0}}, shift, {{1, 0}, {2, 0}, {3, 0}}},
        {"shift-drag extends the range", 0, {{1, 0}}, {{3, 0}, {4, 0}}, shift, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"lNoExtend starts a new range at the click", lNoExtend, {{1, 0}}, {{3, 0}, {4, 0}}, shift,
         {{1, 0}, {3, 0}, {4, 0}}},
        {"shift-drag selects a rectangle", 0, {}, {{0, 0}, {1, 1}, {2, 2}}, shift,
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
        {"lNoRect selects the cells passed", lNoRect, {}, {{0, 0}, {1, 1}, {2, 2}}, shift, {{0, 0}, {1, 1}, {2, 2}}},
        {"shift without lUseSense selects", 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{2, 0}}, shift,
         {{0, 0}, {1, 0}, {2, 0}}},
        {"lUseSense takes the opposite of the first cell", lUseSense, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{2, 0}},
         shift, {{3, 0}}},
        {"lNoNilHilite never selects an empty cell", lNoNilHilite, {}, {{4, 3}}, 0, {}},
    };
    for (const Rule &rule : rules) {
        ListHandle l = list(5, 4, 80, true);
        ASSERT_NE(l, nullptr);
        // Only columns 0 to 2 get data. Column 3 stays empty on purpose, for the lNoNilHilite rule
        // that clicks on {4, 3}.
        for (SInt16 v = 0; v < 5; ++v)
            for (SInt16 h = 0; h < 3; ++h)
                set(l, v, h, "c");
        (**l).selFlags = rule.flags;
        for (const auto &[v, h] : rule.before)
            LSetSelect(true, Cell{static_cast<SInt16>(v), static_cast<SInt16>(h)}, l);
        hand_window = w_;
        path.clear();
        // What the previous rule left in the click loop's variables is cleared, or its used-up
        // path and its release would count for this one.
        path_at = 0;
        released = false;
        // The first cell is the press below, so the path begins with the second. A rule with one
        // cell has an empty path, and the loop's first call releases the button.
        for (std::size_t i = 1; i < rule.drag.size(); ++i)
            path.push_back(centre(l, static_cast<SInt16>(rule.drag[i].first), static_cast<SInt16>(rule.drag[i].second)));
        EventRecord down{};
        ASSERT_TRUE(press_at(w_, centre(l, static_cast<SInt16>(rule.drag[0].first), static_cast<SInt16>(rule.drag[0].second)),
                             &down))
            << rule.name;
        (**l).lClikLoop = &walk;
        // This returns only after the loop has released the button. The loop is taken off
        // afterwards, so that it cannot act on a later click.
        LClick(down.where, rule.mods, l);
        (**l).lClikLoop = nullptr;
        EXPECT_TRUE(released && path_at == path.size()) << rule.name << ": the click ended before the drag did";
        EXPECT_EQ(selection(l), rule.after) << rule.name;
        // Each rule starts from a fresh list, and only one list at a time lies in the window.
        // Should an ASSERT above leave the test, the list is still on the record and teardown
        // disposes of it.
        LDispose(l);
        forget(l);
    }
    /* LSetSelect obeys no rule. */
    ListHandle l = list(2, 1, 64, false);
    (**l).selFlags = lNoNilHilite;
    // Cell {1, 0} was never given data, so a click under lNoNilHilite would not select it, but the
    // direct call does.
    LSetSelect(true, Cell{1, 0}, l);
    EXPECT_EQ(selection(l), (std::set<std::pair<int, int>>{{1, 0}}));
}

TEST_F(ListX, DoubleClickIsTheSameCellWithinTheDoubleTime)
{
    ListHandle l = list(5, 1, 80);
    for (SInt16 v = 0; v < 5; ++v)
        set(l, v, 0, "x");
    FlushEvents(everyEvent, 0);
    /* A user's slow double-click setting: each click goes through xdotool
     * and the X server, which a loaded machine can hold up for longer
     * than the third of a second of the default; "too late" is checked
     * against the setting itself. */
    const UInt32 saved = DoubleTime;
    // The time is in ticks of a sixtieth of a second, so this is two seconds.
    DoubleTime = 120;
    EXPECT_FALSE(click(l, 2, 0));
    EXPECT_TRUE(click(l, 2, 0));
    Cell last = LLastClick(l);
    EXPECT_EQ(last.v, 2);
    EXPECT_FALSE(click(l, 3, 0)) << "another cell";
    // Cell 2 was clicked before, but the last click was on cell 3, and only the last one counts.
    EXPECT_FALSE(click(l, 2, 0));
    (**l).clikTime -= DoubleTime + 1;
    // The recorded time of the last click was moved back by one tick more than the limit, which
    // stands in for the wait.
    EXPECT_FALSE(click(l, 2, 0)) << "too late";
    // DoubleTime is a global outside the fixture, so teardown would not restore it.
    DoubleTime = saved;
}

TEST_F(ListX, ScrollArrowClickScrollsTheList)
{
    ListHandle l = named_rows(20);
    ControlHandle bar = (**l).vScroll;
    const Rect br = (**lg_control_get(bar)).widgetRect;
    int rx = 0, ry = 0;
    // Four pixels above the bottom end of the bar's widget is inside its down arrow. xdotool needs
    // the point in coordinates of the whole screen.
    x_root_point(gui_of(w_), (br.left + br.right) / 2, br.bottom - 4, &rx, &ry);
    // Events left from earlier would otherwise be taken for the press that follows.
    FlushEvents(everyEvent, 0);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    x_pump(150);
    EventRecord ev{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &ev));
    Point pt = ev.where;
    SetPort(w_);
    GlobalToLocal(&pt);
    move_pointer(w_, pt);
    // LClick does not return while the button is held, so the release has to come from another
    // process. The shell waits in the background, and x_run returns before LClick starts.
    x_run("(sleep 0.3; DISPLAY=" + x_display() + " xdotool mouseup 1) >/dev/null 2>&1 &");
    EXPECT_FALSE(LClick(pt, 0, l));
    EXPECT_GT((**l).visible.top, 0);
    // The arrow moves the list by whole rows, so the bar's value is an exact multiple of 16.
    EXPECT_EQ(GetControlValue(bar), (**l).visible.top * 16);
    x_pump(100);
    FlushEvents(everyEvent, 0);
}

TEST_F(ListX, DraggingTheThumbWithXdotoolScrollsTheList)
{
    ListHandle l = named_rows(40);
    ControlHandle bar = (**l).vScroll;
    const Rect br = (**lg_control_get(bar)).widgetRect;
    const int x = (br.left + br.right) / 2;
    int rx = 0, ry = 0, tx = 0, ty = 0;
    /* The thumb stands just below the up arrow while the list is at its
     * top; the user drags it half way down the bar. */
    x_root_point(gui_of(w_), x, br.top + 16 + 4, &rx, &ry);
    x_root_point(gui_of(w_), x, (br.top + br.bottom) / 2 + 10, &tx, &ty);
    FlushEvents(everyEvent, 0);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    x_pump(100);
    /* The program hears of the press once the thumb starts moving. */
    x_pointer_to(rx, ry + 6);
    EventRecord ev{};
    const bool down = take_mouse_down(w_, &ev);
    // The button is released before the ASSERT can leave the test, or it would stay down for the
    // tests that follow.
    if (!down)
        x_button(1, false);
    ASSERT_TRUE(down);
    const Point pt = ev.where;
    ControlHandle found = nullptr;
    EXPECT_EQ(FindControl(pt, w_, &found), inThumb);
    EXPECT_EQ(found, bar);
    // The move and the release both happen in the background while LClick is tracking the thumb.
    // The second pause leaves time for the new position to be seen before the button goes up.
    x_run("(sleep 0.3; DISPLAY=" + x_display() + " xdotool mousemove " + std::to_string(tx) + " " +
          std::to_string(ty) + " sleep 0.3 mouseup 1) >/dev/null 2>&1 &");
    drawn().clear();
    EXPECT_FALSE(LClick(pt, 0, l));
    const SInt16 top = (**l).visible.top;
    EXPECT_GT(top, 5) << "the list follows the thumb";
    // With five of the 40 rows in view, 35 is the last possible top row.
    EXPECT_LE(top, 40 - 5);
    /* The bar keeps the value the thumb was dropped at; the list shows
     * the row it falls in. */
    EXPECT_EQ(GetControlValue(bar) / 16, top);
    EXPECT_EQ(x_widget(gui_of(w_), "scrollbar").value, GetControlValue(bar));
    EXPECT_EQ((**l).visible.bottom, top + 5);
    /* The cell area is erased and the rows now in view drawn. */
    EXPECT_NE(std::find(drawn().begin(), drawn().end(), "EraseRect 10,10,90,110"), drawn().end());
    const std::string first = "row " + std::to_string(top);
    // The top row's baseline is at 10 + 12 = 22, so this is the text of the row now at the top,
    // drawn in its new place.
    EXPECT_TRUE(std::any_of(drawn().begin(), drawn().end(),
                            [&](const std::string &d) { return d == "DrawText 14,22 " + first; }));
    x_pump(100);
    FlushEvents(everyEvent, 0);
}

/* A click dragged below the view: with vertical autoscroll (the flag of a
 * list with a vertical bar) the list scrolls a row a step and the cell
 * under the pinned point follows; without it, nothing scrolls. */
TEST_F(ListX, DraggingBelowTheViewAutoscrolls)
{
    for (const SInt8 flags : {SInt8{2}, SInt8{0}}) {
        ListHandle l = list(20, 1, 80);
        for (SInt16 v = 0; v < 20; ++v)
            set(l, v, 0, "r");
        EXPECT_EQ((**l).listFlags, 2);
        (**l).listFlags = flags;
        hand_window = w_;
        // The view ends at 90, so v 140 is below it. The same point is given four times to keep
        // the pointer there for several steps of the loop.
        path.assign(4, Point{140, 60});
        path_at = 0;
        released = false;
        EventRecord down{};
        ASSERT_TRUE(press_at(w_, centre(l, 1, 0), &down)) << int(flags);
        (**l).lClikLoop = &walk;
        LClick(down.where, 0, l);
        (**l).lClikLoop = nullptr;
        EXPECT_TRUE(released) << int(flags);
        const SInt16 top = (**l).visible.top;
        if (flags) {
            // The count is a range because the number of steps LClick makes before it notices the
            // release is not fixed.
            EXPECT_GE(top, 3) << "a row a step while the point is below";
            EXPECT_LE(top, 6);
            EXPECT_EQ(GetControlValue((**l).vScroll), top * 16);
            /* Each step takes the cell under the pinned point, then
             * scrolls: the last one taken was the last row in view then. */
            EXPECT_EQ(selection(l), (std::set<std::pair<int, int>>{{top + 3, 0}}));
        } else {
            EXPECT_EQ(top, 0);
            // The pointer is below the view, but the point is held to the last row in view, which
            // is row 4 while nothing scrolls.
            EXPECT_EQ(selection(l), (std::set<std::pair<int, int>>{{4, 0}}));
        }
        LDispose(l);
        forget(l);
    }
}

TEST_F(ListX, AutoScrollUpdateAndDrawReachTheRightCells)
{
    ListHandle l = list(20, 1, 64);
    for (SInt16 v = 0; v < 20; ++v)
        set(l, v, 0, "n" + std::to_string(v));
    /* LAutoScroll brings the first selected cell to the top. */
    LSetSelect(true, Cell{12, 0}, l);
    LSetSelect(true, Cell{15, 0}, l);
    LAutoScroll(l);
    // Row 12 is the earlier of the two selected rows. Four rows fit, so row 15 is in view as well,
    // at the bottom.
    EXPECT_EQ((**l).visible.top, 12);
    EXPECT_EQ(GetControlValue((**l).vScroll), 12 * 16);
    LAutoScroll(l);
    EXPECT_EQ((**l).visible.top, 12) << "already in view: nothing moves";
    /* LUpdate draws the cells that meet the region, and no other. */
    RgnHandle rgn = NewRgn();
    // With row 12 at the top, row 13 covers 26 to 42 and row 14 covers 42 to 58. The region from
    // 30 to 50 cuts through both, and both are drawn whole.
    Rect part{30, 10, 50, 110}; /* rows 13 and 14 of the view */
    RectRgn(rgn, &part);
    drawn().clear();
    LUpdate(rgn, l);
    DisposeRgn(rgn);
    std::vector<std::string> texts;
    for (const std::string &d : drawn())
        if (d.rfind("DrawText", 0) == 0)
            texts.push_back(d);
    EXPECT_EQ(texts, (std::vector<std::string>{"DrawText 14,38 n13", "DrawText 14,54 n14"}));
    /* LDraw draws one cell, and nothing outside the bounds. */
    drawn().clear();
    LDraw(Cell{15, 0}, l);
    // Row 15 is the fourth in view, from 58 to 74, with its baseline at 58 + 12 = 70. It is
    // selected, so it is inverted last.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"EraseRect 58,10,74,110", "DrawText 14,70 n15",
                                                 "InvertRect 58,10,74,110"}));
    drawn().clear();
    // The list has rows 0 to 19.
    LDraw(Cell{25, 0}, l);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ListX, ListWindowScreenshot)
{
    /* Drawn by QuickDraw into the window, as the user sees it. */
    ListHandle l = list(12, 1, 96);
    for (SInt16 v = 0; v < 12; ++v)
        set(l, v, 0, "Cell " + std::to_string(v));
    LSetSelect(true, Cell{1, 0}, l);
    const XWidgetState bar = x_widget(gui_of(w_), "scrollbar");
    EXPECT_TRUE(bar.found && bar.managed);
    // 96 pixels show six of the twelve rows.
    EXPECT_EQ(bar.maximum, (12 - 6) * 16);
    /* The selected row is highlighted all over; the rows around it are
     * white but for their text. */
    Rect r0, r1, r2;
    LRect(&r0, Cell{0, 0}, l);
    LRect(&r1, Cell{1, 0}, l);
    LRect(&r2, Cell{2, 0}, l);
    const int area = (r1.right - r1.left) * (r1.bottom - r1.top);
    const int ink0 = x_non_white_pixels(gui_of(w_), r0.left, r0.top, r0.right - r0.left, r0.bottom - r0.top);
    const int ink1 = x_non_white_pixels(gui_of(w_), r1.left, r1.top, r1.right - r1.left, r1.bottom - r1.top);
    const int ink2 = x_non_white_pixels(gui_of(w_), r2.left, r2.top, r2.right - r2.left, r2.bottom - r2.top);
    // A cell has 100 * 16 = 1,600 pixels. The inverted one must have more than 1,066 that are not
    // white, the plain ones fewer than 533. The wide gap between the two limits leaves room for
    // differences between fonts.
    EXPECT_GT(ink1, area * 2 / 3);
    EXPECT_GT(ink0, 0) << "the text of row 0";
    EXPECT_LT(ink0, area / 3);
    EXPECT_GT(ink2, 0) << "the text of row 2";
    EXPECT_LT(ink2, area / 3);
    TempDir dir;
    const std::string png = dir.file("list.png");
    ASSERT_TRUE(x_screenshot(gui_of(w_), png));
    // When the variable is set, its value is the place the picture is copied to.
    if (const char *keep = std::getenv("LORVO_KEEP_SCREENSHOTS"))
        x_run(std::string("cp ") + png + " " + keep);
}

} // namespace
} // namespace lorvo_test
