/* The entry points of QuickDraw, TextEdit, the Apple Event Manager, the
 * Printing Manager, offscreen worlds and the packages (Standard File, Disk
 * Initialization, Color Picker): each reaches the slot named after it (or
 * its dispatcher) with its trap word, arguments arrive narrowed as the
 * Toolbox interface says, results come back shaped, calls without a handler
 * stop naming their trap, and the glue works on the low-memory globals and
 * edit records. Handlers and dispatchers are recording fakes patched into
 * the run-time table. */
#include "tests/traps/trap_test_support.h"

#include <mac/AppleEvents.h>
#include <mac/Memory.h>
#include <mac/Packages.h>
#include <mac/Printing.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

#include "toolbox/core/lowmem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using lorvo_test::as_proc;
using lorvo_test::block_dispatcher_of;
using lorvo_test::call_defaults;
using lorvo_test::dispatcher_of;
using lorvo_test::far;
using lorvo_test::handler_of;
using lorvo_test::kHighAddress;
using lorvo_test::recorded;
using lorvo_test::Recorded;
using lorvo_test::value_of;
using lorvo_test::Via;
using lorvo_test::wide;

// The address fakes as the signed integer the recorder compares with: far<T>() shows up among the
// recorded arguments as H and far<T>(8) as H + 8, so the expected lists below can be written as
// plain sums. Distinct offsets in one call make two swapped pointer arguments visible.
const std::intptr_t H = static_cast<std::intptr_t>(kHighAddress);

// Fixture for the patched-table tests. It adds to the base fixture a clean recording for each
// test, since the record and the answer are globals that the fakes share and would otherwise carry
// over from the test before.
class EntryGfxTest : public lorvo_test::TrapTablesTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the two resets after it touch the recorder's globals alone.
        TrapTablesTest::SetUp();
        recorded = Recorded{};
        lorvo_test::recorded_answer = 0;
    }
};

/* ---- The rows of these families ----------------------------------------- */

struct GfxRow {
    // The .def file the row comes from. It is the key into the expected counts and into
    // kDispatcherOfFile, so its spelling must match theirs exactly; a family missing from
    // kDispatcherOfFile makes at() throw.
    const char *file;
    const char *name;
    UInt16 word;
    // Zero for direct calls. A selector call may also have selector 0 (DIBadMount does), so tell
    // the two kinds apart by via, not by this value.
    UInt32 selector;
    Via via;
    // An instance of call_defaults for this one entry point. It hides the differing argument
    // lists, so that one loop can call the whole table.
    void (*call)();
    // The fake to patch into the slot. It is made from the entry point's own name, so two calls
    // behind one dispatcher still carry a recorder each.
    lg_trap_proc recorder;
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
// A direct call: no selector, and the fake stands in for the handler itself. The trailing "..."
// swallows the further columns of the .def row, which this table does not use.
#define LG_ENTRY(name, word, ...) {GFX_FILE, #name, word, 0, Via::Trap, &call_defaults<name>, handler_of(name)},
// A call through a dispatcher: the fake must take the dispatcher's form, not the form of the entry
// point, hence dispatcher_of in place of handler_of.
#define LG_SELECTOR_ENTRY(name, word, selector, ...) \
    {GFX_FILE, #name, word, selector, Via::Selector, &call_defaults<name>, dispatcher_of(name)},
// A selector call whose dispatcher is given the block alone. It differs from the row above in via
// and in the recorder, and the two must be changed together: the checks on the record depend on
// via.
#define LG_SELECTOR_BLOCK_ENTRY(name, word, selector, ...) \
    {GFX_FILE, #name, word, selector, Via::Block, &call_defaults<name>, block_dispatcher_of(name)},

// One row for each entry of the eight .def files. GFX_FILE is expanded where a row is expanded,
// not where the macros were defined, so redefining it around each include stamps the rows with
// their file. A new family needs an include here, an entry in kDispatcherOfFile if it has selector
// calls, and its pair of counts in the first test.
const GfxRow kRows[] = {
#define GFX_FILE "Quickdraw.def"
#include <mac/entries/Quickdraw.def>
#undef GFX_FILE
#define GFX_FILE "TextEdit.def"
#include <mac/entries/TextEdit.def>
#undef GFX_FILE
#define GFX_FILE "AppleEvents.def"
#include <mac/entries/AppleEvents.def>
#undef GFX_FILE
#define GFX_FILE "Printing.def"
#include <mac/entries/Printing.def>
#undef GFX_FILE
#define GFX_FILE "QDOffscreen.def"
#include <mac/entries/QDOffscreen.def>
#undef GFX_FILE
#define GFX_FILE "DiskInit.def"
#include <mac/entries/DiskInit.def>
#undef GFX_FILE
#define GFX_FILE "StandardFile.def"
#include <mac/entries/StandardFile.def>
#undef GFX_FILE
#define GFX_FILE "ColorPicker.def"
#include <mac/entries/ColorPicker.def>
#undef GFX_FILE
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY

/* The slot a direct entry point's name calls for: its own, or the
 * unimplemented trap's name with an underscore (the "...Trap" forms drop
 * that word). CloseCPort shares ClosePort's. */
std::string slot_name_for(const std::string &name)
{
    // Without this case the search would look for a slot called CloseCPort or _CloseCPort. The
    // second belongs to a different trap, 0xaa02, which stops when called, and the test would then
    // patch the wrong slot.
    if (name == "CloseCPort")
        return "ClosePort";
    return name;
}

// Finds the slot whose table name equals one of the spellings of name, or gives -1, which callers
// must check before using it as an index. CalcMask is tried as CalcMask and _CalcMask;
// CloseCPortTrap is tried as those two forms and as _CloseCPort. The slots form the outer loop, so
// if two slots matched, the lower one would win whichever spelling it matched.
int toolbox_slot_named(const std::string &name)
{
    std::vector<std::string> candidates = {name, "_" + name};
    const std::string trap = "Trap";
    // The size test comes first because the subtraction is unsigned and would wrap for names
    // shorter than four letters. It also keeps the bare name "Trap" from yielding a lone
    // underscore.
    if (name.size() > trap.size() && name.compare(name.size() - trap.size(), trap.size(), trap) == 0)
        candidates.push_back("_" + name.substr(0, name.size() - trap.size()));
    for (std::size_t i = 0; i < kLgToolboxTrapCount; ++i) {
        // Slots without a name hold a null pointer, which must be skipped before the comparison
        // with a std::string.
        const char *slot = lg_toolbox_trap_name[i];
        if (!slot)
            continue;
        for (const std::string &c : candidates)
            if (c == slot)
                return static_cast<int>(i);
    }
    return -1;
}

/* The dispatcher each family's selector calls go through. */
const std::map<std::string, std::string> kDispatcherOfFile = {
    {"Quickdraw.def", "_ScriptUtil"},   {"TextEdit.def", "_TEDispatch"}, {"AppleEvents.def", "_Pack8"},
    {"Printing.def", "_PrGlue"},        {"QDOffscreen.def", "_QDExtensions"}, {"DiskInit.def", "_Pack2"},
    {"StandardFile.def", "_Pack3"},     {"ColorPicker.def", "_Pack12"},
};

// Guards the tables against lost, doubled or misfiled rows. Each pair holds direct calls first and
// selector calls second: QuickDraw's 231 is the 221 direct calls plus the 10 traps without a
// handler, and its 12 are the text calls. Adding a row to a .def file means raising the matching
// number here.
TEST_F(EntryGfxTest, EveryFamilyHasTheCallsItsInterfaceLists)
{
    /* Counts as the interface gives them: QuickDraw's 221 direct calls, 12
     * text calls through _ScriptUtil and 10 traps without a handler;
     * TextEdit's 26 direct calls and 16 _TEDispatch calls; 46 handled Apple
     * Event calls and 2 that stop; 25 printing calls; 24 offscreen-world
     * calls; 6 disk-initialization calls and 3 that stop; 8 Standard File
     * calls; 19 Color Picker calls of the later interface. */
    const std::map<std::string, std::pair<int, int>> expected = {
        {"Quickdraw.def", {231, 12}},  {"TextEdit.def", {26, 16}}, {"AppleEvents.def", {0, 48}},
        {"Printing.def", {0, 25}},     {"QDOffscreen.def", {0, 24}}, {"DiskInit.def", {0, 9}},
        {"StandardFile.def", {0, 8}},  {"ColorPicker.def", {0, 27}},
    };
    std::map<std::string, std::pair<int, int>> counted;
    std::set<std::string> names;
    // What the caller hands over to identify a call: the trap word with its selector. Calls behind
    // one dispatcher share the word and must differ in the selector.
    std::set<std::pair<unsigned, unsigned long>> calls;
    for (const GfxRow &row : kRows) {
        auto &c = counted[row.file];
        (row.via == Via::Trap ? c.first : c.second)++;
        // insert() reports through second whether the name was new, so a repeated row fails here
        // under its own name rather than only as a wrong total.
        EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
        const bool fresh = calls.insert({row.word, row.selector}).second;
        // CloseCPort is let through because it uses the word of ClosePort with the same selector,
        // 0. If another pair of rows came to share both values, one of them would reach the
        // other's code.
        EXPECT_TRUE(fresh || std::string(row.name) == "CloseCPort") << row.name << " shares its call";
    }
    // Compares the whole maps, so a family that is counted but not expected fails just as a wrong
    // number does.
    EXPECT_EQ(counted, expected);
}

// Walks the table and proves that name, trap word and slot agree. The slot is looked up by name
// and compared with the slot bits of the word, then the recorder is patched there and the call
// made: a wrong word fails the comparison, and a wrong route leaves the recorder without the call.
TEST_F(EntryGfxTest, EveryEntryPointReachesTheSlotOfItsNameWithItsWord)
{
    for (const GfxRow &row : kRows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.name);
        int slot = -1;
        if (row.via == Via::Trap) {
            slot = toolbox_slot_named(slot_name_for(row.name));
        } else {
            slot = toolbox_slot_named(kDispatcherOfFile.at(row.file));
            // Holds both ways: the printing calls must be Block rows, and no other selector family
            // may be.
            EXPECT_EQ(row.via == Via::Block, std::string(row.file) == "Printing.def");
        }
        // Must be fatal: slot is used as an index below, and -1 would write in front of the table.
        ASSERT_GE(slot, 0) << "no slot carries the name";
        // The top six bits of a Toolbox trap word are fixed, which leaves the range 0xA800 to
        // 0xABFF. DeviceLoop's 0xABCA masked with 0xFC00 gives 0xA800 and passes.
        ASSERT_EQ(row.word & 0xFC00u, 0xA800u) << "a Toolbox trap";
        ASSERT_EQ(row.word & kLgToolboxSlotMask, static_cast<unsigned>(slot));

        // Patched anew for each row, even when several rows share a dispatcher, because each
        // recorder belongs to one entry point's argument list.
        lg_toolbox_traptable[slot] = row.recorder;
        recorded = Recorded{};
        // Cleared before the call so that the word left by the previous row cannot pass for one
        // stored by this row. This matters most where neighbouring rows share a dispatcher and
        // therefore a word.
        lg_current_trap = 0;
        row.call();
        lorvo_test::expect_recorded(row.via, row.word, row.selector);
    }
}

/* ---- Argument and result forms, as the interface tables give them ------- */

/* W a 16-bit word, B a Boolean byte, V the signed-byte verb, P a Point by
 * value, L a 32-bit value or an address; then the result: none, Boolean,
 * 16 (bits), Point, or 32 (a 32-bit value, a handle or a pointer). */
template <typename T>
char form_letter()
{
    // Picks the letter at compile time from the exact type. Whatever has no branch falls through
    // to L regardless of its size, so a new narrow parameter type needs a branch of its own here
    // before its form can be told from a 32-bit one.
    if constexpr (std::is_same_v<T, Point>)
        return 'P';
    else if constexpr (std::is_same_v<T, Boolean>)
        return 'B';
    else if constexpr (std::is_same_v<T, SInt8>)
        return 'V';
    else if constexpr (std::is_same_v<T, SInt16> || std::is_same_v<T, UInt16>)
        return 'W';
    else
        return 'L';
}

// Spells the declared signature as text. The function pointer is unnamed because only its type is
// used; nothing is called. FillArc, with an address, two 16-bit angles and another address, gives
// "LWWL/none". This checks the declarations, while the recorded calls further down check what
// arrives.
template <typename R, typename... A>
std::string form_of(R (*)(A...))
{
    // Expands to one character for each parameter. With no parameters the braces are empty and the
    // string is too, which is why Random reads "/16".
    std::string f = {form_letter<A>()...};
    if constexpr (std::is_void_v<R>)
        return f + "/none";
    else if constexpr (std::is_same_v<R, Boolean>)
        return f + "/Boolean";
    else if constexpr (std::is_same_v<R, SInt16>)
        return f + "/16";
    else if constexpr (std::is_same_v<R, Point>)
        return f + "/Point";
    else
        return f + "/32";
}

// One entry point with the form computed from its declaration, to be compared with the form
// written by hand in the tests.
struct FormRow {
    const char *name;
    std::string form;
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
// The same .def files are read a second time with new macros. Only the name is kept; word,
// selector and the rest go into the "..." unused.
#define LG_ENTRY(name, ...) {#name, form_of(name)},
#define LG_SELECTOR_ENTRY(name, ...) {#name, form_of(name)},
// For the form of a signature the way the block travels makes no difference, so block rows expand
// exactly as selector rows do.
#define LG_SELECTOR_BLOCK_ENTRY LG_SELECTOR_ENTRY

// Holds direct and _ScriptUtil calls together, as the .def file lists them, so the expected groups
// below must cover both.
const FormRow kQuickDrawForms[] = {
#include <mac/entries/Quickdraw.def>
};
// Needs the macros defined above, so it has to stay before the #undef lines that follow.
const FormRow kTextEditForms[] = {
#include <mac/entries/TextEdit.def>
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY

// Turns the groups, written as form to names because that is shorter to read, into name to form
// for the lookup by row. Color2Index under "L/32" becomes the entry Color2Index to "L/32". A name
// put into two groups would silently keep the form that sorts last, since the map is walked in key
// order.
std::map<std::string, std::string> forms_of(const std::map<std::string, std::vector<const char *>> &groups)
{
    std::map<std::string, std::string> out;
    for (const auto &[form, names] : groups)
        for (const char *n : names)
            out[n] = form;
    return out;
}

// Checks each QuickDraw signature against a form written independently of the headers. Calls that
// take one pointer or one 32-bit value and return nothing are not listed by name; they are
// recognised by being absent, and the count at the end keeps that shortcut honest.
TEST_F(EntryGfxTest, QuickDrawEntryPointsHaveTheFormsOfTheirGroup)
{
    const auto expected = forms_of({
        {"/none", {"ClosePicture", "ClosePoly", "HideCursor", "HidePen", "InitCursor", "ObscureCursor", "OpenRgn",
                   "PenNormal", "ShowCursor", "ShowPen", "AllocCursor"}},
        {"/32", {"GetCTSeed", "GetDeviceList", "GetGDevice", "GetMainDevice", "GetMaskTable", "NewPixMap",
                 "NewPixPat", "NewRgn", "OpenPoly"}},
        {"/16", {"QDError", "Random"}},
        {"L/32", {"Color2Index", "GetMaxDevice", "GetNextDevice", "OpenCPicture", "OpenPicture"}},
        {"L/Boolean", {"EmptyRect", "EmptyRgn", "RealColor"}},
        {"L/16", {"StringWidth"}},
        {"LL/none", {"CopyPixMap", "CopyPixPat", "CopyRgn", "DrawPicture", "FillCOval", "FillCPoly", "FillCRect",
                     "FillCRgn", "FillOval", "FillPoly", "FillRect", "FillRgn", "Index2Color", "MakeRGBPat",
                     "RectRgn", "StuffHex"}},
        {"LL/Boolean", {"EqualRect", "EqualRgn", "RectInRgn"}},
        {"LL/16", {"BitMapToRegion"}},
        {"LLL/none", {"DiffRgn", "MapPoly", "MapPt", "MapRect", "MapRgn", "RestoreEntries", "SaveEntries",
                      "ScalePt", "SectRgn", "UnionRect", "UnionRgn", "XorRgn"}},
        {"LLL/Boolean", {"SectRect"}},
        {"LLLL/none", {"DeviceLoop"}},
        {"W/none", {"ColorBit", "GrafDevice", "PenMode", "SetClientID", "DrawChar", "TextFace", "TextFont",
                    "TextMode", "TextSize"}},
        {"W/32", {"GetCCursor", "GetCTable", "GetCursor", "GetPattern", "GetPicture", "GetPixPat"}},
        {"W/16", {"CharWidth"}},
        {"WW/none", {"Line", "LineTo", "Move", "MovePortTo", "MoveTo", "PenSize", "PortSize", "SetOrigin"}},
        {"WW/Boolean", {"GetPixel"}},
        {"WWL/none", {"GetCPixel", "PicComment", "SetCPixel", "SetEntries", "StdComment"}},
        {"WB/none", {"ProtectEntry", "ReserveEntry"}},
        {"WL/32", {"NewGDevice"}},
        {"WLL/none", {"InitGDevice", "MeasureText"}},
        {"WLLLL/16", {"StdTxMeas"}},
        {"WLPP/none", {"StdText"}},
        {"LW/none", {"StdGetPic", "StdPutPic"}},
        {"LW/Boolean", {"TestDeviceAttribute"}},
        {"LWL/none", {"GetSubTable"}},
        {"LWB/none", {"SetDeviceAttribute"}},
        {"LWW/none", {"EraseArc", "EraseRoundRect", "FrameArc", "FrameRoundRect", "InsetRect", "InsetRgn",
                      "InvertArc", "InvertRoundRect", "OffsetPoly", "OffsetRect", "OffsetRgn", "PaintArc",
                      "PaintRoundRect", "SetPt", "DrawText"}},
        {"LWW/16", {"TextWidth"}},
        {"LWWL/none", {"FillArc", "FillCArc", "FillCRoundRect", "FillRoundRect", "ScrollRect"}},
        {"LWWWW/none", {"SetRect", "SetRectRgn"}},
        {"LLW/none", {"MakeITable"}},
        {"LLLWL/none", {"StdBits"}},
        {"LLLLWL/none", {"CopyBits"}},
        {"LLLLLL/none", {"CopyMask"}},
        {"LLLLLLWL/none", {"CopyDeepMask"}},
        {"VL/none", {"StdOval", "StdPoly", "StdRect", "StdRgn"}},
        {"VLWW/none", {"StdArc", "StdRRect"}},
        {"P/none", {"StdLine"}},
        {"PL/none", {"AddPt", "SubPt"}},
        {"PL/Boolean", {"PtInRect", "PtInRgn"}},
        {"PP/32", {"DeltaPoint"}},
        {"PP/Boolean", {"EqualPt"}},
        {"PPL/none", {"Pt2Rect"}},
        {"LP/none", {"ShieldCursor"}},
        {"LPL/none", {"PtToAngle"}},
        /* Through _ScriptUtil. */
        {"LWWWL/16", {"Pixel2Char"}},
        {"LWWWW/16", {"Char2Pixel"}},
        {"LWWWL/none", {"HiliteText"}},
        {"LL/32", {"PortionText", "VisibleLength"}},
        {"LLLLLLWPP/16", {"PixelToChar"}},
        {"LLLLWWPP/16", {"CharToPixel"}},
        {"LLLWPP/none", {"DrawJustified"}},
        {"LLLLWPP/none", {"MeasureJustified"}},
        {"LLWPP/32", {"PortionLine"}},
        /* Traps without a handler, their arguments as listed. */
        {"LLWWWW/none", {"CalcMask"}},
        {"LLLLWWLL/none", {"SeedCFill"}},
        {"LLWWWWWW/none", {"SeedFill"}},
        {"LLLLLLL/none", {"CalcCMask"}},
        {"LLWW/none", {"StdOpcodeProcTrap"}},
    });
    /* DrawJust and MeasureJust share the forms of DrawText and FillArc. */
    std::map<std::string, std::string> want = expected;
    // These two are added by hand to a copy, because expected is constant. Left out, they would
    // fall into the unlisted branch and fail there, since neither has the form "L/none".
    want["DrawJust"] = "LWW/none";
    want["MeasureJust"] = "LWWL/none";
    // Counts the rows that no group names. If a new call with the form "L/none" appears, the form
    // check passes but this total moves, so the addition cannot go unnoticed.
    int one_pointer_procedures = 0;
    for (const FormRow &row : kQuickDrawForms) {
        SCOPED_TRACE(row.name);
        auto it = want.find(row.name);
        if (it != want.end()) {
            EXPECT_EQ(row.form, it->second);
        } else {
            /* Every other call is a one-pointer procedure. */
            EXPECT_EQ(row.form, "L/none");
            // With 231 + 12 = 243 QuickDraw rows in the count test and 75 counted here, the other
            // 168 rows have their form looked up in the groups.
            ++one_pointer_procedures;
        }
    }
    /* The 67 one-pointer procedures and DrawString, GetFontInfo, CharExtra,
     * SpaceExtra; and among the traps without a handler CloseCPortTrap,
     * ScrnBitMapTrap, SetDeskCPat and UpdatePixMapTrap. */
    EXPECT_EQ(one_pointer_procedures, 67 + 4 + 4);
}

// Stricter than the QuickDraw test: here the names are listed in full. A row that is not in the
// table stops the test at once.
TEST_F(EntryGfxTest, TextEditEntryPointsHaveTheFormsOfTheirTable)
{
    const auto expected = forms_of({
        {"L/none", {"TEActivate", "TECalText", "TECopy", "TECut", "TEDeactivate", "TEDelete", "TEDispose",
                    "TEIdle", "TEPaste", "TESelView", "TEStylePaste"}},
        {"/none", {"TEInit"}},
        {"BL/none", {"TEAutoView"}},
        {"PBL/none", {"TEClick"}},
        {"PL/16", {"TEGetOffset"}},
        {"L/32", {"TEGetText", "TEGetStyleHandle", "TEGetStyleScrapHandle"}},
        {"LLL/none", {"TEInsert", "TESetSelect", "TESetText"}},
        {"WL/none", {"TEKey", "TESetAlignment"}},
        {"LL/32", {"TENew", "TEStyleNew"}},
        {"WWL/none", {"TEPinScroll", "TEScroll"}},
        {"LLLW/none", {"TETextBox"}},
        {"LL/none", {"TEUpdate", "TESetStyleHandle"}},
        {"WLBL/none", {"TESetStyle"}},
        {"WLLBL/none", {"TEReplaceStyle"}},
        {"WLLLL/none", {"TEGetStyle"}},
        {"LLLL/none", {"TEStyleInsert"}},
        {"WL/Point", {"TEGetPoint"}},
        {"LLL/32", {"TEGetHeight", "TENumStyles"}},
        {"LLL/Boolean", {"TEContinuousStyle"}},
        {"LLLBL/none", {"TEUseStyleScrap"}},
        {"WLL/none", {"TECustomHook"}},
        {"WWL/16", {"TEFeatureFlag"}},
        {"LL/16", {"TEGetHiliteRgn"}},
    });
    std::set<std::string> seen_names;
    for (const FormRow &row : kTextEditForms) {
        SCOPED_TRACE(row.name);
        auto it = expected.find(row.name);
        ASSERT_NE(it, expected.end());
        EXPECT_EQ(row.form, it->second);
        seen_names.insert(row.name);
    }
    // The other direction: the loop has shown that the rows are all listed, and equal sizes show
    // that each listed name has a row too. A call dropped from the .def file fails here.
    EXPECT_EQ(seen_names.size(), expected.size());
}

/* ---- A broad table of calls with their values --------------------------- */

/* name, recorder, via, word, selector, what the recorder answers, the call,
 * the arguments the recorder must see, what the caller must get. */
using Case = lorvo_test::RecordedCall;

// Runs the rows in order. The shared helper handles each row on its own; this function only feeds
// it, so the tests below differ in their tables alone.
void run_cases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        lorvo_test::expect_recorded_call(c);
}

// Lets a call without a result stand in a table whose calls give back an integer: it runs f and
// answers 0, which is why such rows expect 0 at the end. A plain function such as ClosePicture can
// be passed directly when it has no parameters.
template <typename F>
std::intptr_t none(F f)
{
    f();
    return 0;
}

// Sends values wider than the parameter and answers wider than the result, so that an entry point
// that forgot to narrow shows the extra bits. In SetRect, 0x18000 must arrive as its low half
// 0x8000, which is -32768, and 65536 + 4464 as 4464. Answers work the same way: PtInRect's 0x101
// is Boolean 1, while GetPixel's 0x100 is 0 because its low byte is 0.
TEST_F(EntryGfxTest, QuickDrawCallsNarrowTheirArgumentsAndShapeTheirResults)
{
    // Four different values with mixed signs, so a swapped half or a swapped pair shows in
    // StdText's expected list. The outer lambda there captures both by copy; the inner one may use
    // references because it is called before the outer one returns.
    Point numer{-1, 2}, denom{3, -4};
    const std::vector<Case> cases = {
        /* 16-bit words keep their low half, sign-extended. */
        {"SetRect", handler_of(SetRect), Via::Trap, 0xA8A7, 0, 0,
         [] { return none([] { SetRect(far<Rect *>(), wide(0x18000), wide(65536 + 4464), wide(-1), wide(0x7FFF)); }); },
         {H, -32768, 4464, -1, 32767}, 0},
        {"SetRectRgn", handler_of(SetRectRgn), Via::Trap, 0xA8DE, 0, 0,
         [] { return none([] { SetRectRgn(far<RgnHandle>(8), wide(0x1FFFF), 2, 3, wide(-65536)); }); },
         {H + 8, -1, 2, 3, 0}, 0},
        {"MoveTo", handler_of(MoveTo), Via::Trap, 0xA893, 0, 0,
         [] { return none([] { MoveTo(wide(0x10010), wide(-0x10020)); }); }, {16, -32}, 0},
        {"InsetRect", handler_of(InsetRect), Via::Trap, 0xA8A9, 0, 0,
         [] { return none([] { InsetRect(far<Rect *>(), wide(-3), wide(0x28000)); }); }, {H, -3, -32768}, 0},
        {"FillArc", handler_of(FillArc), Via::Trap, 0xA8C2, 0, 0,
         [] { return none([] { FillArc(far<const Rect *>(), wide(0x1005A), -45, far<const Pattern *>(16)); }); },
         {H, 90, -45, H + 16}, 0},
        /* Booleans travel as their low 8 bits, both ways. */
        {"ProtectEntry", handler_of(ProtectEntry), Via::Trap, 0xAA3D, 0, 0,
         [] { return none([] { ProtectEntry(wide(0x10003), wide(0x101)); }); }, {3, 1}, 0},
        {"SetDeviceAttribute", handler_of(SetDeviceAttribute), Via::Trap, 0xAA2D, 0, 0,
         [] { return none([] { SetDeviceAttribute(far<GDHandle>(), wide(0x10002), wide(0x100)); }); }, {H, 2, 0}, 0},
        {"PtInRect", handler_of(PtInRect), Via::Trap, 0xA8AD, 0, 0x101,
         [] { return value_of(PtInRect(Point{-5, 300}, far<const Rect *>())); }, {-5, 300, H}, 1},
        {"GetPixel", handler_of(GetPixel), Via::Trap, 0xA865, 0, 0x100,
         [] { return value_of(GetPixel(wide(0x10005), -3)); }, {5, -3}, 0},
        {"EqualRect", handler_of(EqualRect), Via::Trap, 0xA8A6, 0, 0xFF01,
         [] { return value_of(EqualRect(far<const Rect *>(), far<const Rect *>(8))); }, {H, H + 8}, 1},
        {"SectRect", handler_of(SectRect), Via::Trap, 0xA8AA, 0, 0x200,
         [] { return value_of(SectRect(far<const Rect *>(), far<const Rect *>(8), far<Rect *>(16))); },
         {H, H + 8, H + 16}, 0},
        {"EmptyRgn", handler_of(EmptyRgn), Via::Trap, 0xA8E2, 0, 1,
         [] { return value_of(EmptyRgn(far<RgnHandle>())); }, {H}, 1},
        {"TestDeviceAttribute", handler_of(TestDeviceAttribute), Via::Trap, 0xAA2C, 0, 0x301,
         [] { return value_of(TestDeviceAttribute(far<GDHandle>(), wide(0x1000F))); }, {H, 15}, 1},
        /* The bottlenecks' verb is a signed byte. */
        {"StdRect", handler_of(StdRect), Via::Trap, 0xA8A0, 0, 0,
         [] { return none([] { StdRect(wide(0x1FE), far<const Rect *>()); }); }, {-2, H}, 0},
        {"StdArc", handler_of(StdArc), Via::Trap, 0xA8BD, 0, 0,
         [] { return none([] { StdArc(wide(0x104), far<const Rect *>(), wide(0x1005A), wide(-0x10000 - 45)); }); },
         {4, H, 90, -45}, 0},
        /* Points by value: both halves, v first. */
        {"StdLine", handler_of(StdLine), Via::Trap, 0xA890, 0, 0,
         [] { return none([] { StdLine(Point{-32768, 32767}); }); }, {-32768, 32767}, 0},
        {"EqualPt", handler_of(EqualPt), Via::Trap, 0xA881, 0, 0x1001,
         [] { return value_of(EqualPt(Point{1, 2}, Point{3, 4})); }, {1, 2, 3, 4}, 1},
        {"Pt2Rect", handler_of(Pt2Rect), Via::Trap, 0xA8AC, 0, 0,
         [] { return none([] { Pt2Rect(Point{1, 2}, Point{-3, -4}, far<Rect *>()); }); }, {1, 2, -3, -4, H}, 0},
        {"ShieldCursor", handler_of(ShieldCursor), Via::Trap, 0xA855, 0, 0,
         [] { return none([] { ShieldCursor(far<const Rect *>(), Point{7, -7}); }); }, {H, 7, -7}, 0},
        {"PtToAngle", handler_of(PtToAngle), Via::Trap, 0xA8C3, 0, 0,
         [] { return none([] { PtToAngle(far<const Rect *>(), Point{-1, 1}, far<SInt16 *>(8)); }); },
         {H, -1, 1, H + 8}, 0},
        {"StdText", handler_of(StdText), Via::Trap, 0xA882, 0, 0,
         [numer, denom] { return none([&] { StdText(wide(0x10004), far<const void *>(), numer, denom); }); },
         {4, H, -1, 2, 3, -4}, 0},
        /* 32-bit values and addresses pass unchanged, results too. */
        {"DeltaPoint", handler_of(DeltaPoint), Via::Trap, 0xA94F, 0, -65536,
         [] { return value_of(DeltaPoint(Point{1, 2}, Point{-1, -2})); }, {1, 2, -1, -2}, -65536},
        {"ForeColor", handler_of(ForeColor), Via::Trap, 0xA862, 0, 0,
         [] { return none([] { ForeColor(0x12345678); }); }, {0x12345678}, 0},
        {"CharExtra", handler_of(CharExtra), Via::Trap, 0xAA23, 0, 0,
         [] { return none([] { CharExtra(0x18000); }); }, {0x18000}, 0},
        {"Index2Color", handler_of(Index2Color), Via::Trap, 0xAA34, 0, 0,
         [] { return none([] { Index2Color(-70000, far<RGBColor *>()); }); }, {-70000, H}, 0},
        {"NewRgn", handler_of(NewRgn), Via::Trap, 0xA8D8, 0, H + 32, [] { return value_of(NewRgn()); }, {}, H + 32},
        {"GetCursor", handler_of(GetCursor), Via::Trap, 0xA9B9, 0, H,
         [] { return value_of(GetCursor(wide(65535 + 129))); }, {128}, H},
        {"Color2Index", handler_of(Color2Index), Via::Trap, 0xAA33, 0, 0x7FFFFFFF,
         [] { return value_of(Color2Index(far<const RGBColor *>())); }, {H}, 0x7FFFFFFF},
        {"NewGDevice", handler_of(NewGDevice), Via::Trap, 0xAA2F, 0, H,
         [] { return value_of(NewGDevice(wide(0x1FFFF), -1)); }, {-1, -1}, H},
        /* 16-bit results keep their low half, sign-extended. */
        {"StringWidth", handler_of(StringWidth), Via::Trap, 0xA88C, 0, 0x18000,
         [] { return value_of(StringWidth(far<ConstStr255Param>())); }, {H}, -32768},
        {"TextWidth", handler_of(TextWidth), Via::Trap, 0xA886, 0, 0x10028,
         [] { return value_of(TextWidth(far<const void *>(), wide(0x10001), 2)); }, {H, 1, 2}, 40},
        {"CharWidth", handler_of(CharWidth), Via::Trap, 0xA88D, 0, 7,
         [] { return value_of(CharWidth(wide(0x10141))); }, {0x141}, 7},
        {"QDError", handler_of(QDError), Via::Trap, 0xAA40, 0, 0xFFFF, [] { return value_of(QDError()); }, {}, -1},
        {"Random", handler_of(Random), Via::Trap, 0xA861, 0, 0x8000, [] { return value_of(Random()); }, {}, -32768},
        {"BitMapToRegion", handler_of(BitMapToRegion), Via::Trap, 0xA8D7, 0, 0x1FF94,
         [] { return value_of(BitMapToRegion(far<RgnHandle>(), far<const BitMap *>(8))); }, {H, H + 8}, -108},
        {"StdTxMeas", handler_of(StdTxMeas), Via::Trap, 0xA8ED, 0, 0x1FFFF,
         [] {
             // The count 0x10002 must arrive as 2, and the answer 0x1FFFF must come back as -1:
             // its low half is 0xFFFF, read as a signed 16-bit number.
             return value_of(StdTxMeas(wide(0x10002), far<const void *>(), far<Point *>(8), far<Point *>(16),
                                       far<FontInfo *>(24)));
         },
         {2, H, H + 8, H + 16, H + 24}, -1},
        /* Long calls: every argument in its place, those past the sixth too. */
        {"CopyBits", handler_of(CopyBits), Via::Trap, 0xA8EC, 0, 0,
         [] {
             return none([] {
                 // Six arguments with the one narrow value, the mode, in fifth place: 0x10008
                 // arrives as 8. The pointers rise in steps of 8, so a shifted argument would show
                 // up as the wrong offset.
                 CopyBits(far<const BitMap *>(), far<const BitMap *>(8), far<const Rect *>(16), far<const Rect *>(24),
                          wide(0x10008), far<RgnHandle>(32));
             });
         },
         {H, H + 8, H + 16, H + 24, 8, H + 32}, 0},
        {"CopyDeepMask", handler_of(CopyDeepMask), Via::Trap, 0xAA51, 0, 0,
         [] {
             return none([] {
                 // The mode is the seventh argument and the region the eighth. 0x20031 keeps its
                 // low half 0x31, which is 49, and the region after it must still be found whole.
                 CopyDeepMask(far<const BitMap *>(), far<const BitMap *>(8), far<const BitMap *>(16),
                              far<const Rect *>(24), far<const Rect *>(32), far<const Rect *>(40), wide(0x20031),
                              far<RgnHandle>(48));
             });
         },
         {H, H + 8, H + 16, H + 24, H + 32, H + 40, 49, H + 48}, 0},
        {"DeviceLoop", handler_of(DeviceLoop), Via::Trap, 0xABCA, 0, 0,
         [] {
             // The flags have the top bit set on purpose. They are unsigned, so the recorder must
             // see 0x80000000 as a positive number; widening them with the sign would give
             // -2147483648 and fail.
             return none([] { DeviceLoop(far<RgnHandle>(), far<DeviceLoopDrawingUPP>(8), H + 16, 0x80000000u); });
         },
         {H, H + 8, H + 16, 0x80000000LL}, 0},
        {"ClosePicture", handler_of(ClosePicture), Via::Trap, 0xA8F4, 0, 0, [] { return none(ClosePicture); }, {}, 0},
    };
    // The table is a local, yet its lambdas may be run here freely: numer and denom, the locals
    // that one of them needs, were captured by value.
    run_cases(cases);
}

// One patch serves both calls, though the recorder is made for ClosePort: the two take a single
// pointer, so the recording has the same shape.
TEST_F(EntryGfxTest, ClosePortAndCloseCPortShareTheirWordAndSlot)
{
    lg_toolbox_traptable[0x7D] = handler_of(ClosePort);
    ClosePort(far<GrafPtr>());
    EXPECT_EQ(recorded.trap, 0xA87D);
    CloseCPort(far<CGrafPtr>(8));
    // The record is not reset between the two calls, so the call count adds up to 2, while args
    // holds the latest call alone.
    EXPECT_EQ(recorded.calls, 2);
    EXPECT_EQ(recorded.trap, 0xA87D);
    // The extra parentheses around the vector are needed with template arguments that contain
    // commas, and around braced lists with several values; the macro would otherwise split them
    // into separate arguments.
    EXPECT_EQ(recorded.args, (std::vector<std::intptr_t>{H + 8}));
}

/* AddPt with one variable as source and destination: the handler works on
 * the entry point's copy of the source, so what it writes through the
 * destination does not change the source it was given. */
Point addpt_src_after_write{};
// Stands in for the real handler with its true signature instead of a recorder, because this test
// needs the memory to change during the call.
void adding_handler(Point src, Point *dst)
{
    dst->v = static_cast<SInt16>(dst->v + src.v);
    dst->h = static_cast<SInt16>(dst->h + src.h);
    // Must come after the two writes. Taken before them, the copy would show the old source even
    // if src and *dst were the same memory, and the test would prove nothing.
    addpt_src_after_write = src;
}

TEST_F(EntryGfxTest, AddPtOnOneVariableHandsTheHandlerTheSourceAsPassed)
{
    lg_toolbox_traptable[0x7E] = as_proc(&adding_handler);
    // Used as source and as destination at once. The sum doubles it to {6, -8}, while the
    // handler's source must still read {3, -4}; shared storage would make it read {6, -8} as well.
    Point p{3, -4};
    AddPt(p, &p);
    EXPECT_EQ(lg_current_trap, 0xA87E);
    EXPECT_EQ(addpt_src_after_write.v, 3);
    EXPECT_EQ(addpt_src_after_write.h, -4);
    EXPECT_EQ(p.v, 6);
    EXPECT_EQ(p.h, -8);
}

// Direct calls and _TEDispatch calls in one table. Offsets and lengths are 32-bit here, so 70000
// and 0x12345 must pass whole, while characters, justification and scroll distances are cut to 16
// bits. TEGetHiliteRgn's answer 0x7FFF0000 - 50 is 0x7FFEFFCE; its low half 0xFFCE is -50.
TEST_F(EntryGfxTest, TextEditCallsNarrowTheirArgumentsAndShapeTheirResults)
{
    const std::vector<Case> cases = {
        {"TEInit", handler_of(TEInit), Via::Trap, 0xA9CC, 0, 0, [] { return none(TEInit); }, {}, 0},
        {"TEClick", handler_of(TEClick), Via::Trap, 0xA9D4, 0, 0,
         [] { return none([] { TEClick(Point{10, -20}, wide(0x100), far<TEHandle>()); }); }, {10, -20, 0, H}, 0},
        {"TEAutoView", handler_of(TEAutoView), Via::Trap, 0xA813, 0, 0,
         [] { return none([] { TEAutoView(wide(0x101), far<TEHandle>()); }); }, {1, H}, 0},
        {"TEGetOffset", handler_of(TEGetOffset), Via::Trap, 0xA83C, 0, 0x10007,
         [] { return value_of(TEGetOffset(Point{-1, 5}, far<TEHandle>())); }, {-1, 5, H}, 7},
        {"TEKey", handler_of(TEKey), Via::Trap, 0xA9DC, 0, 0,
         [] { return none([] { TEKey(wide(0x10041), far<TEHandle>()); }); }, {0x41, H}, 0},
        {"TESetSelect", handler_of(TESetSelect), Via::Trap, 0xA9D1, 0, 0,
         [] { return none([] { TESetSelect(0x12345, -1, far<TEHandle>()); }); }, {0x12345, -1, H}, 0},
        {"TEInsert", handler_of(TEInsert), Via::Trap, 0xA9DE, 0, 0,
         [] { return none([] { TEInsert(far<const void *>(8), 70000, far<TEHandle>()); }); }, {H + 8, 70000, H}, 0},
        {"TETextBox", handler_of(TETextBox), Via::Trap, 0xA9CE, 0, 0,
         [] { return none([] { TETextBox(far<const void *>(), 70000, far<const Rect *>(8), wide(0x1FFFF)); }); },
         {H, 70000, H + 8, -1}, 0},
        {"TEPinScroll", handler_of(TEPinScroll), Via::Trap, 0xA812, 0, 0,
         [] { return none([] { TEPinScroll(wide(0x10001), -2, far<TEHandle>()); }); }, {1, -2, H}, 0},
        {"TEGetText", handler_of(TEGetText), Via::Trap, 0xA9CB, 0, H + 64,
         [] { return value_of(TEGetText(far<TEHandle>())); }, {H}, H + 64},
        {"TEStyleNew", handler_of(TEStyleNew), Via::Trap, 0xA83E, 0, H,
         [] { return value_of(TEStyleNew(far<const Rect *>(8), far<const Rect *>(16))); }, {H + 8, H + 16}, H},
        {"TESelView", handler_of(TESelView), Via::Trap, 0xA811, 0, 0,
         [] { return none([] { TESelView(far<TEHandle>()); }); }, {H}, 0},
        /* _TEDispatch: the selector block, then the point packed v << 16 | h. */
        {"TEGetPoint", dispatcher_of(TEGetPoint), Via::Selector, 0xA83D, 8, 0x00100020,
         [] { return value_of(TEGetPoint(wide(0x10005), far<TEHandle>())); }, {5, H}, 0x00100020},
        {"TEGetPoint negative", dispatcher_of(TEGetPoint), Via::Selector, 0xA83D, 8,
         static_cast<std::intptr_t>(0xFFFEFFFFu),
         [] {
             // The packed answer 0xFFFEFFFF splits into v = 0xFFFE, which is -2, and h = 0xFFFF,
             // which is -1. Both halves negative show that each is sign-extended for itself and
             // that h does not spill into v.
             const Point p = TEGetPoint(0, far<TEHandle>());
             // Folds the point into one number for the table: -2 * 100000 - 1 = -200001. The
             // factor is larger than the span of a 16-bit value, so different points cannot give
             // the same number.
             return static_cast<std::intptr_t>(p.v * 100000 + p.h);
         },
         {0, H}, -2 * 100000 - 1},
        {"TESetStyle", dispatcher_of(TESetStyle), Via::Selector, 0xA83D, 1, 0,
         [] {
             // The Boolean 0x102 arrives as 2, not as 1: the byte is cut to its low 8 bits and not
             // turned into a truth value.
             return none([] { TESetStyle(wide(0x10001), far<const TextStyle *>(), wide(0x102), far<TEHandle>(8)); });
         },
         {1, H, 2, H + 8}, 0},
        {"TEGetHeight", dispatcher_of(TEGetHeight), Via::Selector, 0xA83D, 9, 0x12345678,
         [] { return value_of(TEGetHeight(70000, 1, far<TEHandle>())); }, {70000, 1, H}, 0x12345678},
        {"TEContinuousStyle", dispatcher_of(TEContinuousStyle), Via::Selector, 0xA83D, 10, 0x101,
         [] { return value_of(TEContinuousStyle(far<SInt16 *>(), far<TextStyle *>(8), far<TEHandle>(16))); },
         {H, H + 8, H + 16}, 1},
        {"TEFeatureFlag", dispatcher_of(TEFeatureFlag), Via::Selector, 0xA83D, 14, 0x1FFFF,
         [] { return value_of(TEFeatureFlag(0, wide(0x10001), far<TEHandle>())); }, {0, 1, H}, -1},
        {"TEGetHiliteRgn", dispatcher_of(TEGetHiliteRgn), Via::Selector, 0xA83D, 15, 0x7FFF0000 - 50,
         [] { return value_of(TEGetHiliteRgn(far<RgnHandle>(), far<TEHandle>(8))); }, {H, H + 8}, -50},
        {"TEGetStyleHandle", dispatcher_of(TEGetStyleHandle), Via::Selector, 0xA83D, 4, H + 8,
         [] { return value_of(TEGetStyleHandle(far<TEHandle>())); }, {H}, H + 8},
    };
    run_cases(cases);
}

// Checks that the fields land in the block in order, with 16-bit and 8-bit values between the
// 32-bit and pointer ones. AECountItems is answered with 0x10000 - 1701 = 63835, which read as
// signed 16 bits is -1701, the error the caller must see.
TEST_F(EntryGfxTest, AppleEventCallsBuildTheirBlocksAndAnswerAnOSErr)
{
    const std::vector<Case> cases = {
        {"AECountItems", dispatcher_of(AECountItems), Via::Selector, 0xA816, 0x0407, 0x10000 - 1701,
         [] { return value_of(AECountItems(far<const AEDescList *>(), far<SInt32 *>(8))); }, {H, H + 8}, -1701},
        {"AECreateAppleEvent", dispatcher_of(AECreateAppleEvent), Via::Selector, 0xA816, 0x0B14, 0,
         [] {
             // The return ID sits between a pointer and a 32-bit transaction number. 0x18000 must
             // become -32768 without disturbing 0x12345678 behind it.
             return value_of(AECreateAppleEvent(0x61657674, 0x6F646F63, far<const AEAddressDesc *>(), wide(0x18000),
                                                0x12345678, far<AppleEvent *>(8)));
         },
         {0x61657674, 0x6F646F63, H, -32768, 0x12345678, H + 8}, 0},
        {"AEInstallEventHandler", dispatcher_of(AEInstallEventHandler), Via::Selector, 0xA816, 0x091F, 0,
         [] {
             // The last argument is a Boolean with only bit 8 set, so the handler must see 0. The
             // reference constant before it is as wide as a pointer and arrives as H + 16 in full.
             return value_of(AEInstallEventHandler(0x61657674, 0x71756974, far<AEEventHandlerUPP>(8), H + 16,
                                                   wide(0x100)));
         },
         {0x61657674, 0x71756974, H + 8, H + 16, 0}, 0},
        {"AESend", dispatcher_of(AESend), Via::Selector, 0xA816, 0x0D17, 0x1FFFF,
         [] {
             // The null pointer must be recorded as 0 in its own place, between the timeout of -1
             // and the filter, and not be dropped from the list.
             return value_of(AESend(far<const AppleEvent *>(), far<AppleEvent *>(8), 0x00000003, wide(0x10001), -1,
                                    nullptr, far<AEFilterUPP>(16)));
         },
         {H, H + 8, 3, 1, -1, 0, H + 16}, -1},
        {"AEGetParamPtr", dispatcher_of(AEGetParamPtr), Via::Selector, 0xA816, 0x0E11, 0,
         [] {
             // Seven fields, with the 32-bit size 255 between two pointers. The layout test
             // further down checks where the last of them lies in the block.
             return value_of(AEGetParamPtr(far<const AppleEvent *>(), 0x2D2D2D2D, 0x54455854, far<DescType *>(8),
                                           far<void *>(16), 255, far<Size *>(24)));
         },
         {H, 0x2D2D2D2D, 0x54455854, H + 8, H + 16, 255, H + 24}, 0},
        {"AEGetNthPtr", dispatcher_of(AEGetNthPtr), Via::Selector, 0xA816, 0x100A, 0,
         [] {
             // Eight arguments. The two numbers and the four-character code are 32 bits wide, so
             // nothing here is narrowed.
             return value_of(AEGetNthPtr(far<const AEDescList *>(), 2, 0x66737320, far<AEKeyword *>(8),
                                         far<DescType *>(16), far<void *>(24), 70, far<Size *>(32)));
         },
         {H, 2, 0x66737320, H + 8, H + 16, H + 24, 70, H + 32}, 0},
        {"AESetInteractionAllowed", dispatcher_of(AESetInteractionAllowed), Via::Selector, 0xA816, 0x011E, 0,
         [] { return value_of(AESetInteractionAllowed(wide(0x1FF))); }, {-1}, 0},
        {"AEGetArray", dispatcher_of(AEGetArray), Via::Selector, 0xA816, 0x0D0C, 0,
         [] {
             // The array type is a signed byte, so 0x103 arrives as 3. For the same reason 0x1FF
             // arrives as -1 in the AESetInteractionAllowed row above.
             return value_of(AEGetArray(far<const AEDescList *>(), wide(0x103), far<AEArrayDataPointer>(8), 64,
                                        far<DescType *>(16), far<Size *>(24), far<SInt32 *>(32)));
         },
         {H, 3, H + 8, 64, H + 16, H + 24, H + 32}, 0},
        {"AESetTheCurrentEvent", dispatcher_of(AESetTheCurrentEvent), Via::Selector, 0xA816, 0x022C, 0,
         [] { return value_of(AESetTheCurrentEvent(far<const AppleEvent *>())); }, {H}, 0},
    };
    run_cases(cases);
}

// The recorder here reads the arguments back out of the block, so the rows look like the others
// but use block_dispatcher_of. Calls without arguments still hand over a block, holding the
// selector. PrError shows the result rule: 0x1FFE5 has the low half 0xFFE5, which is -27, and
// PrSetError's 0x1FF80 arrives as -128.
TEST_F(EntryGfxTest, PrintingCallsHandTheDispatcherTheBlockAlone)
{
    const std::vector<Case> cases = {
        {"PrOpen", block_dispatcher_of(PrOpen), Via::Block, 0xA8FD, 0xC8000000, 0, [] { return none(PrOpen); }, {}, 0},
        {"PrError", block_dispatcher_of(PrError), Via::Block, 0xA8FD, 0xBA000000, 0x1FFE5,
         [] { return value_of(PrError()); }, {}, -27},
        {"PrDrvrVers", block_dispatcher_of(PrDrvrVers), Via::Block, 0xA8FD, 0x9A000000, 3,
         [] { return value_of(PrDrvrVers()); }, {}, 3},
        {"PrSetError", block_dispatcher_of(PrSetError), Via::Block, 0xA8FD, 0xC0000200, 0,
         [] { return none([] { PrSetError(wide(0x1FF80)); }); }, {-128}, 0},
        {"PrOpenDoc", block_dispatcher_of(PrOpenDoc), Via::Block, 0xA8FD, 0x04000C00, H + 48,
         [] { return value_of(PrOpenDoc(far<THPrint>(), nullptr, far<Ptr>(8))); }, {H, 0, H + 8}, H + 48},
        {"PrValidate", block_dispatcher_of(PrValidate), Via::Block, 0xA8FD, 0x52040498, 0x101,
         [] { return value_of(PrValidate(far<THPrint>())); }, {H}, 1},
        {"PrJobInit", block_dispatcher_of(PrJobInit), Via::Block, 0xA8FD, 0x44040410, H + 8,
         [] { return value_of(PrJobInit(far<THPrint>())); }, {H}, H + 8},
        {"PrDrvrDCE", block_dispatcher_of(PrDrvrDCE), Via::Block, 0xA8FD, 0x94000000, H,
         [] { return value_of(PrDrvrDCE()); }, {}, H},
        {"PrCtlCall", block_dispatcher_of(PrCtlCall), Via::Block, 0xA8FD, 0xA0000E00, 0,
         [] { return none([] { PrCtlCall(wide(0x10007), H, -1, 3); }); }, {7, H, -1, 3}, 0},
        {"PrPicFile", block_dispatcher_of(PrPicFile), Via::Block, 0xA8FD, 0x60051480, 0,
         [] {
             // Two null pointers in the middle must each keep their field, so that the status
             // pointer is still found as the fifth argument.
             return none([] { PrPicFile(far<THPrint>(), far<TPPrPort>(8), nullptr, nullptr, far<TPPrStatus>(16)); });
         },
         {H, H + 8, 0, 0, H + 16}, 0},
    };
    run_cases(cases);
}

// Covers the three widths of result in this family. NewGWorld's answer 0x1FFFF - 107 = 0x1FF94 is
// cut to 16 bits and gives -108; LockPixels and QDDone keep the low byte, so 0x101 is 1 and 0x100
// is 0; pointers, flags and versions come back whole.
TEST_F(EntryGfxTest, OffscreenWorldCallsPassDepthsFlagsAndAddresses)
{
    const std::vector<Case> cases = {
        {"NewGWorld", dispatcher_of(NewGWorld), Via::Selector, 0xAB1D, 0x00160000, 0x1FFFF - 107,
         [] {
             // The depth 0x10020 arrives as 32. The flags have the top and the lowest bit set and
             // must be seen as a positive number, since they are unsigned.
             return value_of(NewGWorld(far<GWorldPtr *>(), wide(0x10020), far<const Rect *>(8), far<CTabHandle>(16),
                                       nullptr, 0x80000001u));
         },
         {H, 32, H + 8, H + 16, 0, 0x80000001LL}, -108},
        {"UpdateGWorld", dispatcher_of(UpdateGWorld), Via::Selector, 0xAB1D, 0x00160003, 0x80000001LL,
         [] {
             // Unlike NewGWorld, this call returns flags in 32 bits and not an error code, so
             // 0x80000001 must reach the caller uncut and without sign extension.
             return value_of(UpdateGWorld(far<GWorldPtr *>(), wide(-1), far<const Rect *>(8), nullptr, nullptr, 0));
         },
         {H, -1, H + 8, 0, 0, 0}, 0x80000001LL},
        {"NewScreenBuffer", dispatcher_of(NewScreenBuffer), Via::Selector, 0xAB1D, 0x000E0010, 0,
         [] {
             // A Boolean given as 0x101 must be 1 in the block, even though a pointer field
             // follows it and the bytes between them are padding.
             return value_of(NewScreenBuffer(far<const Rect *>(), wide(0x101), far<GDHandle *>(8),
                                             far<PixMapHandle *>(16)));
         },
         {H, 1, H + 8, H + 16}, 0},
        {"LockPixels", dispatcher_of(LockPixels), Via::Selector, 0xAB1D, 0x00040001, 0x101,
         [] { return value_of(LockPixels(far<PixMapHandle>())); }, {H}, 1},
        {"GetPixBaseAddr", dispatcher_of(GetPixBaseAddr), Via::Selector, 0xAB1D, 0x0004000F, H + 4096,
         [] { return value_of(GetPixBaseAddr(far<PixMapHandle>())); }, {H}, H + 4096},
        {"GetGWorldPixMap", dispatcher_of(GetGWorldPixMap), Via::Selector, 0xAB1D, 0x00040017, H + 8,
         [] { return value_of(GetGWorldPixMap(far<GWorldPtr>())); }, {H}, H + 8},
        {"GetPixelsState", dispatcher_of(GetPixelsState), Via::Selector, 0xAB1D, 0x0004000D, 0x80000000LL,
         [] { return value_of(GetPixelsState(far<PixMapHandle>())); }, {H}, 0x80000000LL},
        {"GetGWorld", dispatcher_of(GetGWorld), Via::Selector, 0xAB1D, 0x00080005, 0,
         [] { return none([] { GetGWorld(far<CGrafPtr *>(), far<GDHandle *>(8)); }); }, {H, H + 8}, 0},
        {"SetPixelsState", dispatcher_of(SetPixelsState), Via::Selector, 0xAB1D, 0x0008000E, 0,
         [] { return none([] { SetPixelsState(far<PixMapHandle>(), 0xC0000000u); }); }, {H, 0xC0000000LL}, 0},
        {"OffscreenVersion", dispatcher_of(OffscreenVersion), Via::Selector, 0xAB1D, 0x14, 0x12345678,
         [] { return value_of(OffscreenVersion()); }, {}, 0x12345678},
        {"QDDone", dispatcher_of(QDDone), Via::Selector, 0xAB1D, 0x00040013, 0x100,
         [] { return value_of(QDDone(far<GrafPtr>())); }, {H}, 0},
    };
    run_cases(cases);
}

// A Point counts as two recorded values, v and then h, so the expected lists are longer than the
// argument lists: SFGetFile has seven arguments and eight values. DIFormat's answer 0x1FFD8 has
// the low half 0xFFD8, which is -40.
TEST_F(EntryGfxTest, PackageCallsNarrowCountsAndCopyTheirPoints)
{
    const std::vector<Case> cases = {
        /* A type count of 65537 keeps its low 16 bits: 1. */
        {"StandardGetFile", dispatcher_of(StandardGetFile), Via::Selector, 0xA9EA, 6, 0,
         [] {
             return none([] {
                 StandardGetFile(far<FileFilterUPP>(), wide(65537), far<ConstSFTypeListPtr>(8),
                                 far<StandardFileReply *>(16));
             });
         },
         {H, 1, H + 8, H + 16}, 0},
        {"StandardPutFile", dispatcher_of(StandardPutFile), Via::Selector, 0xA9EA, 5, 0,
         [] {
             return none([] {
                 StandardPutFile(far<ConstStr255Param>(), far<ConstStr255Param>(8), far<StandardFileReply *>(16));
             });
         },
         {H, H + 8, H + 16}, 0},
        {"SFGetFile", dispatcher_of(SFGetFile), Via::Selector, 0xA9EA, 2, 0,
         [] {
             return none([] {
                 // The Point comes first in the block, right behind the selector. The two null
                 // procedures must stay as zeros around the type list.
                 SFGetFile(Point{-1, 2}, far<ConstStr255Param>(), nullptr, wide(0x10003), far<ConstSFTypeListPtr>(8),
                           nullptr, far<SFReply *>(16));
             });
         },
         {-1, 2, H, 0, 3, H + 8, 0, H + 16}, 0},
        {"CustomGetFile", dispatcher_of(CustomGetFile), Via::Selector, 0xA9EA, 8, 0,
         [] {
             return none([] {
                 // Eleven arguments give twelve values because of the Point. The dialog number
                 // 0x10190 keeps 0x190, which is 400, and the five addresses behind the Point must
                 // not be shifted by it.
                 CustomGetFile(nullptr, -1, nullptr, far<StandardFileReply *>(), wide(0x10190), Point{-1, -1},
                               far<DlgHookYDUPP>(8), far<ModalFilterYDUPP>(16), far<ActivationOrderListPtr>(24),
                               far<ActivateYDUPP>(32), far<void *>(40));
             });
         },
         {0, -1, 0, H, 400, -1, -1, H + 8, H + 16, H + 24, H + 32, H + 40}, 0},
        {"DIBadMount", dispatcher_of(DIBadMount), Via::Selector, 0xA9E9, 0, 0x1FFFF,
         [] { return value_of(DIBadMount(Point{50, 60}, 0xDEADBEEFu)); }, {50, 60, 0xDEADBEEFLL}, -1},
        {"DILoad", dispatcher_of(DILoad), Via::Selector, 0xA9E9, 2, 0, [] { return none(DILoad); }, {}, 0},
        {"DIFormat", dispatcher_of(DIFormat), Via::Selector, 0xA9E9, 6, 0x1FFD8,
         [] { return value_of(DIFormat(wide(0x10001))); }, {1}, -40},
        {"DIZero", dispatcher_of(DIZero), Via::Selector, 0xA9E9, 0xA, 0,
         [] { return value_of(DIZero(wide(-2), far<ConstStr255Param>())); }, {-2, H}, 0},
        {"SetPickerOrigin", dispatcher_of(SetPickerOrigin), Via::Selector, 0xA82E, 0x0421, 0,
         [] { return value_of(SetPickerOrigin(far<picker>(), Point{-7, 9})); }, {H, -7, 9}, 0},
        {"ExtractPickerHelpItem", dispatcher_of(ExtractPickerHelpItem), Via::Selector, 0xA82E, 0x0625, 0x1FFFF,
         [] {
             // The help item number 0x10002 is cut to 2 and the negative state passes as -3, both
             // 16 bits wide and next to each other before a pointer.
             return value_of(ExtractPickerHelpItem(far<picker>(), wide(0x10002), -3, far<HMMessageRecord *>(8)));
         },
         {H, 2, -3, H + 8}, -1},
    };
    run_cases(cases);
}

// The older calls cut their widths to 16 bits: Pixel2Char sees 0x10010 as 16 and 0x20030 as 48.
// The newer ones take them as 32-bit values, so PixelToChar must see 0x10000 and -0x8000
// unchanged. Both kinds answer in 16 bits, except PortionLine, whose 0x12345678 comes back whole.
TEST_F(EntryGfxTest, TextCallsThroughScriptUtilCarryTheirPointsInTheBlock)
{
    const std::vector<Case> cases = {
        {"Pixel2Char", dispatcher_of(Pixel2Char), Via::Selector, 0xA8B5, 0x820E0014, 0x10005,
         [] {
             return value_of(Pixel2Char(far<Ptr>(), wide(0x10010), -1, wide(0x20030), far<Boolean *>(8)));
         },
         {H, 16, -1, 48, H + 8}, 5},
        {"PixelToChar", dispatcher_of(PixelToChar), Via::Selector, 0xA8B5, 0x8222002E, 0x1FFFF,
         [] {
             // The run position 0x10002 is the single narrow value and arrives as 2. The two
             // points after it add four values, which makes eleven recorded values for nine
             // arguments.
             return value_of(PixelToChar(far<Ptr>(), 70000, 0x10000, -0x8000, far<Boolean *>(8), far<Fixed *>(16),
                                         wide(0x10002), Point{1, 2}, Point{-3, 4}));
         },
         {H, 70000, 0x10000, -0x8000, H + 8, H + 16, 2, 1, 2, -3, 4}, -1},
        {"CharToPixel", dispatcher_of(CharToPixel), Via::Selector, 0xA8B5, 0x821C0030, 12,
         [] {
             // -0x10001 is -65537; its low half is 0xFFFF, so the handler sees -1. The same
             // argument as 1 would hide a missing cut.
             return value_of(CharToPixel(far<Ptr>(), 5, 0, 3, wide(-0x10001), 1, Point{1, 1}, Point{2, 2}));
         },
         {H, 5, 0, 3, -1, 1, 1, 1, 2, 2}, 12},
        {"PortionLine", dispatcher_of(PortionLine), Via::Selector, 0xA8B5, 0x84120036, 0x12345678,
         [] { return value_of(PortionLine(far<Ptr>(), 9, 0, Point{1, 2}, Point{3, 4})); }, {H, 9, 0, 1, 2, 3, 4},
         0x12345678},
        {"HiliteText", dispatcher_of(HiliteText), Via::Selector, 0xA8B5, 0x800E001C, 0,
         [] { return none([] { HiliteText(far<Ptr>(), 10, 2, 5, far<OffPair *>(8)); }); }, {H, 10, 2, 5, H + 8}, 0},
    };
    run_cases(cases);
}

/* ---- The blocks' layout on this machine -------------------------------- */

template <typename R, typename... A>
constexpr auto layout_of(R (*)(A...))
{
    // Meant for decltype: the function pointer serves to deduce the argument types, and the result
    // type is ignored because it takes no room in the block.
    return lg::selector_layout<A...>{};
}

// Pins the offsets that both sides of a selector call rely on. The numbers assume 8-byte pointers.
// A block starts with the 4-byte selector, and each field then goes to the next multiple of its
// own alignment, so a first pointer lies at 8 and not at 4.
TEST_F(EntryGfxTest, SelectorBlocksFollowNaturalAlignment)
{
    /* NewGWorld: {selector, world pointer, depth, bounds, table, device,
     * flags}: the depth takes two bytes, the pointer after it its own
     * 8-byte boundary. */
    using NewGWorldLayout = decltype(layout_of(NewGWorld));
    EXPECT_EQ(NewGWorldLayout::offsets, (std::array<std::size_t, 6>{8, 16, 24, 32, 40, 48}));
    // The flags lie at 48 and take four bytes, which ends at 52. The size is rounded up to 56
    // because the block contains pointers and is aligned to 8.
    EXPECT_EQ(NewGWorldLayout::size, 56u);
    /* AEGetParamPtr's seventh argument, the actual-size pointer, is the last
     * field of its block. */
    using GetParamLayout = decltype(layout_of(AEGetParamPtr));
    // Checked before the index 6 below has any meaning: the count leaves out the selector.
    EXPECT_EQ(GetParamLayout::count, 7u);
    // Written as a sum and not as a number: a last field that ends exactly at the size shows that
    // nothing, not even padding, follows it.
    EXPECT_EQ(GetParamLayout::offsets[6] + sizeof(Size *), GetParamLayout::size);
    /* DIBadMount: the Point right after the selector, then the message. */
    using BadMountLayout = decltype(layout_of(DIBadMount));
    // A Point is two 16-bit halves and needs no 8-byte boundary, so it can start at 4. It ends at
    // 8, where the 32-bit message fits at once, and the block ends at 12 without padding.
    EXPECT_EQ(BadMountLayout::offsets, (std::array<std::size_t, 2>{4, 8}));
    EXPECT_EQ(BadMountLayout::size, 12u);
    /* PrOpen: the selector alone. */
    EXPECT_EQ(decltype(layout_of(PrOpen))::size, 4u);
    /* TEGetPoint: the offset on 4, the record on 8. */
    EXPECT_EQ(decltype(layout_of(TEGetPoint))::offsets, (std::array<std::size_t, 2>{4, 8}));
}

/* ---- Calls that stop ---------------------------------------------------- */

using lorvo_test::StopCase;

using EntryGfxDeathTest = EntryGfxTest;

// Uses the table as the program sets it up, with no recorder patched in, since the default
// behaviour of these slots is what is tested. The alias gives the tests a suite name ending in
// DeathTest, and GoogleTest runs such suites before the others.
TEST_F(EntryGfxDeathTest, TrapsWithoutAHandlerStopNamingTheirTrap)
{
    // The third column is a regular expression, so the parentheses of the message are escaped. It
    // holds the trap's own name: CloseCPortTrap is reported as _CloseCPort, without the added
    // word.
    const StopCase cases[] = {
        {"AllocCursor", &call_defaults<AllocCursor>, "0xaa1d \\(_AllocCursor\\)"},
        {"CalcCMask", &call_defaults<CalcCMask>, "0xaa4f \\(_CalcCMask\\)"},
        {"CalcMask", &call_defaults<CalcMask>, "0xa838 \\(_CalcMask\\)"},
        {"CloseCPortTrap", &call_defaults<CloseCPortTrap>, "0xaa02 \\(_CloseCPort\\)"},
        {"ScrnBitMapTrap", &call_defaults<ScrnBitMapTrap>, "0xa833 \\(_ScrnBitMap\\)"},
        {"SeedCFill", &call_defaults<SeedCFill>, "0xaa50 \\(_SeedCFill\\)"},
        {"SeedFill", &call_defaults<SeedFill>, "0xa839 \\(_SeedFill\\)"},
        {"SetDeskCPat", &call_defaults<SetDeskCPat>, "0xaa47 \\(_SetDeskCPat\\)"},
        {"StdOpcodeProcTrap", &call_defaults<StdOpcodeProcTrap>, "0xabf8 \\(_StdOpcodeProc\\)"},
        {"UpdatePixMapTrap", &call_defaults<UpdatePixMapTrap>, "0xaa38 \\(_UpdatePixMap\\)"},
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Finds the "...Trap" names as well, because the lookup also tries them without that
        // ending.
        const int slot = toolbox_slot_named(c.name);
        ASSERT_GE(slot, 0);
        // Ties the message to the table: the slot must be marked as not implemented, so a trap
        // that gains a handler fails here and has to leave this list.
        EXPECT_FALSE(lg_toolbox_slot_info[slot].implemented);
    }
    lorvo_test::expect_each_stops({std::begin(cases), std::end(cases)});
}

// Here the trap itself has a dispatcher and only the selector is unknown to it, so the message
// carries the dispatcher's word and name and not the name of the call. SetPickerOrigin and
// ExtractPickerHelpItem also appear in the package test, where a recorder takes the dispatcher's
// place; here the call must reach the real one.
TEST_F(EntryGfxDeathTest, SelectorsTheirDispatcherDoesNotHandleStopNamingTheDispatcher)
{
    lorvo_test::expect_each_stops({
        {"AEManagerInfo", &call_defaults<AEManagerInfo>, "0xa816 \\(_Pack8\\)"},
        {"AEBuildDispatchTable", &call_defaults<AEBuildDispatchTable>, "0xa816 \\(_Pack8\\)"},
        {"DIXFormat", &call_defaults<DIXFormat>, "0xa9e9 \\(_Pack2\\)"},
        {"DIXZero", &call_defaults<DIXZero>, "0xa9e9 \\(_Pack2\\)"},
        {"DIReformat", &call_defaults<DIReformat>, "0xa9e9 \\(_Pack2\\)"},
        {"PickColor", &call_defaults<PickColor>, "0xa82e \\(_Pack12\\)"},
        {"SetPickerOrigin", &call_defaults<SetPickerOrigin>, "0xa82e \\(_Pack12\\)"},
        {"ExtractPickerHelpItem", &call_defaults<ExtractPickerHelpItem>, "0xa82e \\(_Pack12\\)"},
    });
}

/* ---- Glue --------------------------------------------------------------- */

class EntryGfxGlueTest : public EntryGfxTest {
protected:
    // Saves the globals before changing them and gives each test an empty private scrap of its
    // own. If the allocation fails, the fatal check skips the test body, but TearDown still runs
    // and restores what was saved.
    void SetUp() override
    {
        EntryGfxTest::SetUp();
        saved_scrap_ = TEScrpHandle;
        saved_length_ = TEScrpLength;
        saved_res_err_ = ResErr;
        TEScrpHandle = NewHandle(0);
        ASSERT_NE(TEScrpHandle, nullptr);
        TEScrpLength = 0;
    }
    // The test's scrap has to be disposed of before the saved handle is put back, otherwise the
    // saved one would be lost. The null check serves tests that have already disposed of the scrap
    // and cleared the global.
    void TearDown() override
    {
        if (TEScrpHandle)
            DisposeHandle(TEScrpHandle);
        for (Handle h : owned_)
            DisposeHandle(h);
        TEScrpHandle = saved_scrap_;
        TEScrpLength = saved_length_;
        ResErr = saved_res_err_;
        EntryGfxTest::TearDown();
    }
    // Hands a handle over to the fixture, which disposes of it after the test, and passes it
    // through so that it can wrap the allocation. A handle given to it must not be disposed of by
    // the test as well.
    Handle own(Handle h)
    {
        owned_.push_back(h);
        return h;
    }

    // The values found at SetUp, written back at TearDown after the handles are gone. The fixture
    // does not cover other globals; a test that changes those must restore them itself.
    Handle saved_scrap_ = nullptr;
    SInt16 saved_length_ = 0;
    SInt16 saved_res_err_ = 0;
    std::vector<Handle> owned_;
};

// Changes two globals that the fixture does not save, so the test keeps them in locals and writes
// them back at the end. The checks between are EXPECT, which do not leave the function, so the
// restoring lines are reached even when one fails.
TEST_F(EntryGfxGlueTest, ScreenResReadsTheResolutionGlobals)
{
    const SInt16 h = ScrHRes, v = ScrVRes;
    ScrHRes = 72;
    ScrVRes = -5;
    SInt16 got_h = 0, got_v = 0;
    // A value that no call here would store. If it is still there afterwards, the glue did its
    // work without going through the trap table.
    lg_current_trap = 0x1234;
    ScreenRes(&got_h, &got_v);
    EXPECT_EQ(got_h, 72);
    EXPECT_EQ(got_v, -5);
    EXPECT_EQ(lg_current_trap, 0x1234) << "glue stores no trap word";
    // Either result pointer may be null. Nothing is checked afterwards; the call has to return
    // without writing through the null pointer.
    ScreenRes(nullptr, &got_v);
    ScreenRes(&got_h, nullptr);
    ScrHRes = h;
    ScrVRes = v;
}

/* A recording GetResource in the Resource Manager's slot, for the entry
 * under test: it answers the list the test built and records what it was
 * asked. */
Handle pattern_list = nullptr;
ResType asked_type = 0;
SInt16 asked_id = 0;
UInt16 asked_word = 0;
// Keeps the trap word as it stands during the call. That is how the test sees that GetIndPattern
// reached this fake through GetResource's own trap, 0xA9A0, although it is glue itself. The answer
// may be null, which stands for a list that is not there.
Handle fake_getresource(ResType type, SInt16 id)
{
    asked_type = type;
    asked_id = id;
    asked_word = lg_current_trap;
    return pattern_list;
}

/* A 'PAT#' as the resource file holds it: a big-endian count, then the
 * patterns; stored holds how many patterns follow. */
Handle make_pattern_list(UInt16 count, int stored)
{
    // The size follows stored and not count, so a list can promise more patterns than it holds.
    // Count 3 with two stored gives 2 + 2 * 8 = 18 bytes where 26 would be needed.
    Handle h = NewHandle(2 + stored * 8);
    if (!h)
        return nullptr;
    // The block's address is taken once and used to the end; this is sound because nothing below
    // allocates or resizes, so the block cannot move in between.
    unsigned char *p = reinterpret_cast<unsigned char *>(*h);
    // The high byte is stored first whatever the byte order of the machine running the test.
    p[0] = static_cast<unsigned char>(count >> 8);
    p[1] = static_cast<unsigned char>(count & 0xFF);
    // Byte i of pattern n, counted from 1, becomes 0x10 * n + i, so pattern 2 is 0x20 to 0x27. The
    // high digit tells which pattern was copied and the low digit whether it began at the right
    // byte.
    for (int i = 0; i < stored * 8; ++i)
        p[2 + i] = static_cast<unsigned char>(0x10 * (i / 8 + 1) + i % 8);
    return h;
}

// Indexes count from 1, and an index outside the list leaves the caller's pattern as it was. A
// list with less data than its count promises is refused as a whole: with count 3 and two patterns
// stored, even index 1 copies nothing. Count 2 read in the wrong byte order would be 512 and be
// refused, while 0x0200 read that way would be 2 and be accepted, so the two cases check the order
// from both sides.
TEST_F(EntryGfxGlueTest, GetIndPatternCopiesOnlyPatternsTheListReallyHolds)
{
    // Slot 0x1A0 is the one that belongs to the word 0xA9A0, which is checked below.
    lg_toolbox_traptable[0x1A0] = as_proc(&fake_getresource);
    struct {
        const char *name;
        UInt16 count;
        int stored;
        int index;
        int copied; /* pattern number whose bytes arrive, 0 for none */
    } const cases[] = {
        {"first", 3, 3, 1, 1},
        {"last", 3, 3, 3, 3},
        {"zero", 3, 3, 0, 0},
        {"past the count", 3, 3, 4, 0},
        {"negative", 3, 3, -1, 0},
        {"index narrowed to 16 bits", 3, 3, 0x10002, 2},
        {"count read big-endian", 2, 2, 2, 2},
        {"list shorter than its count", 3, 2, 1, 0},
        {"count far beyond the data", 0x0200, 2, 2, 0},
        {"empty list", 0, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case. The fixture keeps all of them until the end, so the fake can
        // hand out the handle without giving up ownership.
        pattern_list = own(make_pattern_list(c.count, c.stored));
        ASSERT_NE(pattern_list, nullptr);
        Pattern pat;
        // 0xEE occurs in no stored pattern, whose bytes run from 0x10 to 0x37, so a byte that was
        // not written can be told from one that was.
        std::memset(pat.pat, 0xEE, sizeof pat.pat);
        // Both numbers are 16 bits wide: 0x10000 + 200 must ask for resource 200, and the index
        // 0x10002 selects pattern 2.
        GetIndPattern(&pat, wide(0x10000 + 200), static_cast<SInt16>(c.index));
        EXPECT_EQ(asked_type, FOUR_CHAR_CODE(0x50415423)) << "'PAT#'";
        EXPECT_EQ(asked_id, 200);
        EXPECT_EQ(asked_word, 0xA9A0);
        for (int i = 0; i < 8; ++i) {
            // copied is the pattern number and gives the same formula as the builder; 0 means that
            // the fill byte must still be in place.
            const int expect = c.copied ? 0x10 * c.copied + i : 0xEE;
            EXPECT_EQ(pat.pat[i], expect) << "byte " << i;
        }
    }
}

// With no list, GetIndPattern must leave the pattern alone and set ResErr to 0. The test stores an
// error there first, because with 0 from the start the clearing could not be seen.
TEST_F(EntryGfxGlueTest, GetIndPatternWithoutTheListClearsResErr)
{
    lg_toolbox_traptable[0x1A0] = as_proc(&fake_getresource);
    pattern_list = nullptr;
    ResErr = -192;
    Pattern pat;
    std::memset(pat.pat, 0x5A, sizeof pat.pat);
    GetIndPattern(&pat, 130, 1);
    EXPECT_EQ(ResErr, 0);
    for (UInt8 b : pat.pat)
        EXPECT_EQ(b, 0x5A);
}

// The setter takes a wider number and the global keeps 16 bits of it: 70000 - 65536 = 4464. From
// 32768 on, the stored value is negative: 40000 - 65536 = -25536, and the getter returns it like
// that, so code that reads the length must expect values below zero.
TEST_F(EntryGfxGlueTest, ScrapLengthIsSixteenBits)
{
    EXPECT_EQ(TEScrapHandle(), TEScrpHandle);
    TESetScrapLength(70000);
    EXPECT_EQ(TEScrpLength, 4464);
    EXPECT_EQ(TEGetScrapLength(), 4464);
    TESetScrapLength(40000);
    EXPECT_EQ(TEGetScrapLength(), -25536) << "sign-extended from 16 bits";
}

// The test compares the addresses of this function and the next one and does not run them, so what
// they answer plays no part.
Boolean some_click_loop(TEPtr)
{
    return 1;
}
Boolean some_word_break(Ptr, SInt16)
{
    return 0;
}

TEST_F(EntryGfxGlueTest, WordBreakAndClickLoopAreStoredInTheRecordWithoutATrap)
{
    // The record is cleared first, so both procedure fields start out empty and a match can come
    // only from the calls below.
    TEHandle te = reinterpret_cast<TEHandle>(own(NewHandleClear(sizeof(TERec))));
    ASSERT_NE(te, nullptr);
    (*te)->selStart = 3;
    lg_current_trap = 0x1234;
    TESetClickLoop(&some_click_loop, te);
    TESetWordBreak(&some_word_break, te);
    EXPECT_EQ(lg_current_trap, 0x1234);
    EXPECT_EQ((*te)->clikLoop, &some_click_loop);
    EXPECT_EQ((*te)->wordBreak, &some_word_break);
    EXPECT_EQ((*te)->selStart, 3) << "nothing else changes";
    // A null record must be accepted and ignored. These two lines check nothing further; the test
    // passes if they return.
    TESetClickLoop(&some_click_loop, nullptr);
    TESetWordBreak(&some_word_break, nullptr);
}

/* A recording GetScrap in the Scrap Manager's slot: it fills the
 * destination with `scrap_text_size` bytes of text and answers that size,
 * or answers `scrap_error` without touching it. */
SInt32 scrap_text_size = 0;
SInt32 scrap_error = 0;
int scrap_gets = 0;
Handle scrap_destination = nullptr;
ResType scrap_type = 0;
// Plays the desk scrap for TEFromScrap and follows its rules: the destination is resized to the
// text, and the answer is the size or a negative error. An error is answered before the handle is
// touched, so whatever changes then is the doing of the code under test.
SInt32 fake_getscrap(Handle destination, ResType type, SInt32 *offset)
{
    scrap_gets++;
    scrap_destination = destination;
    scrap_type = type;
    if (offset)
        *offset = 0;
    if (scrap_error)
        return scrap_error;
    // Resizing may move the block, so the memory is reached through the handle again afterwards
    // and no pointer is kept across this line.
    SetHandleSize(destination, scrap_text_size);
    if (MemError() != noErr)
        return MemError();
    std::memset(*destination, 'x', static_cast<std::size_t>(scrap_text_size));
    return scrap_text_size;
}

// The length global is a signed 16-bit number, so 32767 bytes is the largest text that can be
// taken and 32768 already gives memFullErr. The case of 65541 bytes matters because its low half
// is 5: a length cut before the comparison would look like a short text. After a failure both the
// handle and the length must be empty.
TEST_F(EntryGfxGlueTest, FromScrapTakesWholeTextsAndEmptiesTheScrapOtherwise)
{
    lg_toolbox_traptable[0x1FD] = as_proc(&fake_getscrap);
    struct {
        const char *name;
        SInt32 size;
        SInt32 error;
        OSErr result;
        Size held;
    } const cases[] = {
        {"short text", 5, 0, noErr, 5},
        {"empty text", 0, 0, noErr, 0},
        {"largest text", 32767, 0, noErr, 32767},
        {"no TEXT", 0, -102, -102, 0},
        {"32768 bytes", 32768, 0, memFullErr, 0},
        {"65535 bytes", 65535, 0, memFullErr, 0},
        {"65536 bytes", 65536, 0, memFullErr, 0},
        {"65541 bytes, low half 5", 65541, 0, memFullErr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Three old bytes are put in place before each case, so that a scrap merely left alone
        // does not look like one that was emptied.
        SetHandleSize(TEScrpHandle, 3);
        TEScrpLength = 3;
        scrap_text_size = c.size;
        scrap_error = c.error;
        scrap_gets = 0;
        EXPECT_EQ(TEFromScrap(), c.result);
        EXPECT_EQ(scrap_gets, 1);
        EXPECT_EQ(scrap_destination, TEScrpHandle);
        EXPECT_EQ(scrap_type, FOUR_CHAR_CODE(0x54455854)) << "'TEXT'";
        EXPECT_EQ(GetHandleSize(TEScrpHandle), c.held);
        // Handle size and stored length are checked against the same number: the two must agree
        // after success and after failure.
        EXPECT_EQ(TEScrpLength, c.held);
    }
}

// Without a private scrap there is nowhere to put the text, so the desk scrap must not be asked at
// all. The length still goes from 9 to 0, which keeps it from describing text that does not exist.
TEST_F(EntryGfxGlueTest, FromScrapWithoutAPrivateScrapReportsIt)
{
    lg_toolbox_traptable[0x1FD] = as_proc(&fake_getscrap);
    DisposeHandle(TEScrpHandle);
    // Cleared right after the disposal, both to set up the case and to keep TearDown from
    // disposing of the same handle a second time.
    TEScrpHandle = nullptr;
    TEScrpLength = 9;
    scrap_gets = 0;
    EXPECT_EQ(TEFromScrap(), nilHandleErr);
    EXPECT_EQ(scrap_gets, 0);
    EXPECT_EQ(TEScrpLength, 0);
}

/* Recording ZeroScrap and PutScrap in the Scrap Manager's slots: the order
 * of the calls and what was put. */
std::vector<std::string> scrap_calls;
SInt32 put_length = -1;
ResType put_type = 0;
const void *put_data = nullptr;
std::string put_bytes;
SInt32 put_answer = 0;
SInt32 fake_zeroscrap()
{
    scrap_calls.push_back("ZeroScrap");
    return 0;
}
// Keeps the pointer and also copies the bytes during the call. The copy can be checked later
// without relying on the block staying where it was. A null source is treated as no bytes.
SInt32 fake_putscrap(SInt32 length, ResType type, const void *source)
{
    scrap_calls.push_back("PutScrap");
    put_length = length;
    put_type = type;
    put_data = source;
    put_bytes.assign(static_cast<const char *>(source), source ? static_cast<std::size_t>(length) : 0);
    return put_answer;
}

// ZeroScrap has to come before PutScrap, since clearing afterwards would throw away the text just
// put; the list of names records that order. The length handed over is kept between 0 and the
// handle's size: 300 with five bytes held becomes 5, and -1 becomes 0. An empty scrap still makes
// both calls, so the old desk scrap goes away.
TEST_F(EntryGfxGlueTest, ToScrapClearsTheDeskScrapThenPutsThePrivateScrap)
{
    lg_toolbox_traptable[0x1FC] = as_proc(&fake_zeroscrap);
    lg_toolbox_traptable[0x1FE] = as_proc(&fake_putscrap);
    SetHandleSize(TEScrpHandle, 5);
    std::memcpy(*TEScrpHandle, "hello", 5);
    struct {
        const char *name;
        int length;
        SInt32 answer;
        OSErr result;
        SInt32 put;
    } const cases[] = {
        {"whole scrap", 5, 0, noErr, 5},
        {"empty", 0, 0, noErr, 0},
        {"part", 2, 0, noErr, 2},
        {"longer than the scrap holds", 300, 0, noErr, 5},
        {"negative length", -1, 0, noErr, 0},
        {"result narrowed to 16 bits", 5, 0x1FFFF, -1, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scrap_calls.clear();
        // Set for each case without resizing the handle, which holds "hello" throughout. Only in
        // this way can the length and the real size disagree.
        TEScrpLength = static_cast<SInt16>(c.length);
        put_answer = c.answer;
        // The answer of PutScrap becomes the result after being cut to 16 bits: 0x1FFFF comes back
        // as -1.
        EXPECT_EQ(TEToScrap(), c.result);
        EXPECT_EQ(scrap_calls, (std::vector<std::string>{"ZeroScrap", "PutScrap"}));
        EXPECT_EQ(put_length, c.put);
        EXPECT_EQ(put_type, FOUR_CHAR_CODE(0x54455854));
        // The text is handed over straight from the private scrap's block and not from a copy.
        EXPECT_EQ(put_data, *TEScrpHandle);
        EXPECT_EQ(put_bytes, std::string("hello", static_cast<std::size_t>(c.put)));
    }
}

} // namespace
