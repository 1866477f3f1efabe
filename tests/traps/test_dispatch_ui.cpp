/* The dispatchers of the user-interface families: _FontDispatch, _Pack0 (the
 * List Manager), _DialogDispatch, _IconDispatch and the Drag Manager's trap.
 * Their rows are counted and sampled against the published tables, their
 * signatures compared with the entry points of the same calls, and every
 * selector without a row stops the program naming the dispatcher. */
#include "tests/traps/dispatch_test_support.h"
#include "tests/traps/trap_test_support.h"

#include <mac/Dialogs.h>
#include <mac/Drag.h>
#include <mac/Events.h>
#include <mac/Fonts.h>
#include <mac/Icons.h>
#include <mac/Lists.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

/* The dispatchers of the user-interface families. */
std::vector<lg::dispatcher_info> ui_dispatchers()
{
    // Callers in this file look dispatchers up by word, so the order here is free, but the number
    // must equal that of the expected table in the first test.
    return lorvo_test::dispatchers_of({0xA854, 0xA9E7, 0xAA68, 0xABC9, 0xABED});
}

/* The selector entry points of the same families, with their signatures. */
using lorvo_test::SelectorEntry;

std::vector<SelectorEntry> ui_selector_entries()
{
    return lorvo_test::selector_entries_of({"Dialogs.def", "Drag.def", "Fonts.def", "Icons.def", "Lists.def"});
}

using Rows = std::map<UInt32, std::string>;

// Skips the placeholder at index 0 and maps selector to handler. On a duplicate the first handler
// stays, the test is marked as failed and the map comes back one entry short. The check is EXPECT
// and not ASSERT because a fatal assertion can only be used in a function returning void.
Rows rows_of(const lg::dispatcher_info &d)
{
    Rows rows;
    for (std::size_t i = 1; i < d.count; ++i) {
        EXPECT_TRUE(rows.emplace(d.rows[i].selector, d.rows[i].handler).second)
            << d.name << " selector " << std::hex << d.rows[i].selector << " twice";
    }
    return rows;
}

class DispatchUITest : public lorvo_test::TrapTablesTest {};

TEST_F(DispatchUITest, EachDispatcherHasTheRowsOfItsTable)
{
    struct {
        UInt16 word;
        const char *name;
        std::size_t rows;
        // A prefix that the handlers of one dispatcher share. For _Pack0 it includes the l, since
        // lg_package_ alone also begins the handlers of _Pack2 and _Pack3.
        const char *prefix;
    } const expected[] = {
        {0xA854, "_FontDispatch", 7, "lg_font_"},  {0xA9E7, "_Pack0", 26, "lg_package_l"},
        {0xAA68, "_DialogDispatch", 4, "lg_dialog_"}, {0xABC9, "_IconDispatch", 24, "lg_icons_"},
        {0xABED, "ABED", 19, "lg_drag_"},
    };
    // The loop below visits just the expected words, so an additional dispatcher in the list would
    // be noticed only by this count.
    ASSERT_EQ(std::size(ui_dispatchers()), std::size(expected));
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        const lg::dispatcher_info *found = lorvo_test::find_dispatcher(e.word);
        // Fatal because the pointer is dereferenced on the next line.
        ASSERT_NE(found, nullptr) << "no dispatcher " << std::hex << e.word;
        const lg::dispatcher_info &d = *found;
        EXPECT_STREQ(d.name, e.name);
        EXPECT_EQ(d.count, e.rows + 1) << "the placeholder and the rows";
        const Rows rows = rows_of(d);
        EXPECT_EQ(rows.size(), e.rows);
        // rfind with position 0 can match nowhere but at the start, so it returns 0 exactly when
        // the handler begins with the prefix: lg_font_isoutline passes for lg_font_, while another
        // family's handler yields npos.
        for (const auto &[selector, handler] : rows)
            EXPECT_EQ(handler.rfind(e.prefix, 0), 0u) << handler;
        /* The slot of the dispatcher's trap word names the same trap. */
        EXPECT_STREQ(lg_toolbox_trap_name[e.word & kLgToolboxSlotMask], e.name);
    }
}

// Samples selector and handler pairs, which the counts and prefixes of the previous test cannot
// tell apart: two handlers of one family swapped between selectors would pass there and fail here.
TEST_F(DispatchUITest, RowsMatchThePublishedTables)
{
    struct Sample {
        UInt16 word;
        UInt32 selector;
        const char *handler;
    };
    const Sample samples[] = {
        {0xA854, 0x0, "lg_font_isoutline"},
        {0xA854, 0x1, "lg_font_setoutlinepreferred"},
        {0xA854, 0x8, "lg_font_outlinemetrics"},
        {0xA854, 0xB, "lg_font_getpreserveglyph"},
        {0xA854, 0xC, "lg_font_flushfonts"},
        {0xA9E7, 0x0, "lg_package_lactivate"},
        {0xA9E7, 0x18, "lg_package_lclick"},
        {0xA9E7, 0x2C, "lg_package_lsetdrawingmode"},
        {0xA9E7, 0x34, "lg_package_lgetcelldatalocation"},
        {0xA9E7, 0x40, "lg_package_llastclick"},
        {0xA9E7, 0x44, "lg_package_lnew"},
        {0xA9E7, 0x64, "lg_package_lupdate"},
        {0xAA68, 0x203, "lg_dialog_getstdfilterproc"},
        {0xAA68, 0x304, "lg_dialog_setdialogdefaultitem"},
        {0xAA68, 0x305, "lg_dialog_setdialogcancelitem"},
        {0xAA68, 0x306, "lg_dialog_setdialogtrackscursor"},
        {0xABC9, 0x207, "lg_icons_newiconsuite"},
        {0xABC9, 0x217, "lg_icons_getsuitelabel"},
        {0xABC9, 0x500, "lg_icons_ploticonid"},
        {0xABC9, 0x60D, "lg_icons_ptiniconid"},
        {0xABC9, 0x61E, "lg_icons_plotsicnhandle"},
        {0xABC9, 0x80A, "lg_icons_foreachicondo"},
        {0xABED, 0x1, "lg_drag_installtrackinghandler"},
        {0xABED, 0x7, "lg_drag_adddragitemflavor"},
        {0xABED, 0xD, "lg_drag_trackdrag"},
        {0xABED, 0x14, "lg_drag_getflavordata"},
        {0xABED, 0x16, "lg_drag_setdragitembounds"},
        {0xABED, 0x1A, "lg_drag_getdragmouse"},
        {0xABED, 0x23, "lg_drag_waitmousemoved"},
    };
    std::map<UInt16, Rows> rows;
    for (const lg::dispatcher_info &d : ui_dispatchers())
        rows[d.word] = rows_of(d);
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.handler);
        // A word without a dispatcher gives an empty map here, so the lookup then fails at the
        // assertion below, which also protects the dereference of the iterator.
        const Rows &r = rows[s.word];
        auto it = r.find(s.selector);
        ASSERT_NE(it, r.end()) << std::hex << s.word << " " << s.selector;
        EXPECT_EQ(it->second, s.handler);
    }
    /* _Pack0 handles 0 to 100 in steps of 4, and only those. */
    std::set<UInt32> pack0;
    for (const auto &[selector, handler] : rows[0xA9E7])
        pack0.insert(selector);
    std::set<UInt32> steps;
    // Both ends count, so this makes 26 selectors, the number of rows expected of _Pack0 above;
    // the last is 100, or 0x64, lg_package_lupdate in the samples.
    for (UInt32 s = 0; s <= 100; s += 4)
        steps.insert(s);
    EXPECT_EQ(pack0, steps);
}

/* A dispatcher row and the entry point of the same call share one block
 * layout: same result, same arguments in the same order. Entry points
 * without a row are exactly the calls the tables say stop. */
TEST_F(DispatchUITest, RowsAndEntryPointsAgreeOnSignatures)
{
    // Kept in a named variable because the map below stores pointers into it; the vector must
    // neither be changed nor go away while the map is in use.
    const std::vector<SelectorEntry> selector_entries = ui_selector_entries();
    std::map<std::pair<UInt16, UInt32>, const SelectorEntry *> entries;
    // Word and selector must identify one entry point in these families. The words are Toolbox
    // words and are compared whole, without the masking that Operating System traps need.
    for (const SelectorEntry &e : selector_entries)
        EXPECT_TRUE(entries.emplace(std::make_pair(e.word, e.selector), &e).second) << e.name << " shares a selector";

    // Begins with the name of each entry point and loses those that a row accounts for, so what is
    // left at the end are the calls without a case.
    std::set<std::string> without_row;
    for (const auto &[key, entry] : entries)
        without_row.insert(entry->name);
    for (const lg::dispatcher_info &d : ui_dispatchers()) {
        for (std::size_t i = 1; i < d.count; ++i) {
            const lg::selector_row &row = d.rows[i];
            SCOPED_TRACE(row.handler);
            auto it = entries.find({d.word, row.selector});
            // Fatal because the iterator is dereferenced next. It also makes the check run both
            // ways: a row needs an entry point, and an entry point needs either a row or a place
            // in stoppers.
            ASSERT_NE(it, entries.end()) << "every handled selector has an entry point";
            EXPECT_STREQ(row.signature, it->second->signature) << it->second->name;
            without_row.erase(it->second->name);
        }
    }
    // Seventeen Drag Manager calls and six icon calls. Giving one of them a row means taking its
    // name out of this set, and a new entry point without a row has to be added to it.
    const std::set<std::string> stoppers = {
        "SetDragItemFlavorData", "SetDragSendProc",  "SetDragInputProc", "SetDragDrawingProc", "GetDragItemBounds",
        "GetDropLocation",       "SetDropLocation",  "SetDragMouse",     "GetDragOrigin",      "GetDragModifiers",
        "ShowDragHilite",        "HideDragHilite",   "DragPreScroll",    "DragPostScroll",     "UpdateDragHilite",
        "ZoomRects",             "ZoomRegion",       "PlotIconHandle",   "PlotCIconHandle",    "PlotIconMethod",
        "PtInIconMethod",        "RectInIconMethod", "IconMethodToRgn",
    };
    EXPECT_EQ(without_row, stoppers);
}

/* ---- Selectors without a case stop the program ------------------------------ */

using DispatchUIDeathTest = DispatchUITest;

using lorvo_test::call_selector;

// Some selectors are called directly and others through the public functions, here with mostly
// null arguments. Both routes must end in a message with the trap word and the dispatcher's name.
TEST_F(DispatchUIDeathTest, UnhandledSelectorsNameTheirDispatcher)
{
    // The choices cover different ways to miss: 2 and 7 are the ends of a gap, 0x68 is a multiple
    // of 4 but past 100, and 0x03 is the low byte of the handled 0x203, which shows that the high
    // byte of a selector counts.
    lorvo_test::expect_each_stops({
        /* _FontDispatch: 2 to 7 have no case, nor has anything above 12. */
        {"font 2", &call_selector<0xA854, 2>, "0xa854 \\(_FontDispatch\\)"},
        {"font 7", &call_selector<0xA854, 7>, "0xa854 \\(_FontDispatch\\)"},
        {"font 13", &call_selector<0xA854, 13>, "0xa854 \\(_FontDispatch\\)"},
        /* _Pack0: not a multiple of 4, or past 100. */
        {"pack0 2", &call_selector<0xA9E7, 2>, "0xa9e7 \\(_Pack0\\)"},
        {"pack0 0x65", &call_selector<0xA9E7, 0x65>, "0xa9e7 \\(_Pack0\\)"},
        {"pack0 0x68", &call_selector<0xA9E7, 0x68>, "0xa9e7 \\(_Pack0\\)"},
        {"dialog 0x307", &call_selector<0xAA68, 0x307>, "0xaa68 \\(_DialogDispatch\\)"},
        {"dialog 0x03", &call_selector<0xAA68, 0x03>, "0xaa68 \\(_DialogDispatch\\)"},
        {"PlotIconHandle", [] { PlotIconHandle(nullptr, kAlignNone, kTransformNone, nullptr); },
         "0xabc9 \\(_IconDispatch\\)"},
        {"PtInIconMethod", [] { PtInIconMethod(Point{1, 1}, nullptr, kAlignNone, nullptr, nullptr); },
         "0xabc9 \\(_IconDispatch\\)"},
        {"IconMethodToRgn", [] { IconMethodToRgn(nullptr, nullptr, kAlignNone, nullptr, nullptr); },
         "0xabc9 \\(_IconDispatch\\)"},
        {"SetDragItemFlavorData", [] { SetDragItemFlavorData(nullptr, 1, 0, nullptr, 0, 0); }, "0xabed \\(ABED\\)"},
        {"GetDragOrigin", [] { GetDragOrigin(nullptr, nullptr); }, "0xabed \\(ABED\\)"},
        {"ZoomRects", [] { ZoomRects(nullptr, nullptr, 8, zoomAccelerate); }, "0xabed \\(ABED\\)"},
        {"ZoomRegion", [] { ZoomRegion(nullptr, Point{0, 0}, 8, zoomDecelerate); }, "0xabed \\(ABED\\)"},
    });
}

} // namespace
