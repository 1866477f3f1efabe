/* The dispatchers of _Pack8, _TEDispatch, _ScriptUtil, _PrGlue, _Pack6,
 * _Pack12, _PaletteDispatch, image compression and _QDExtensions: their rows
 * as the tables give them, the agreement of each row with the entry point of
 * the same call, and the generated code run over the rows with recording
 * handlers in the managers' places, the dispatch being what is tested: each
 * selector reaches its handler with its arguments, results come back packed
 * as the rows say, and every other selector stops naming the dispatcher. */
#include "tests/traps/dispatch_test_support.h"
#include "tests/traps/trap_test_support.h"

#include <mac/AppleEvents.h>
#include <mac/Packages.h>
#include <mac/Palettes.h>
#include <mac/Printing.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Script.h>
#include <mac/TextEdit.h>

#include "toolbox/core/osutil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using lorvo_test::as_proc;
using lorvo_test::call_defaults;
using lorvo_test::far;
using lorvo_test::kHighAddress;
using lorvo_test::wide;

// The address that far<T>() yields, as the integer a handler records; far<T>(8) is expected as H +
// 8.
const std::intptr_t H = static_cast<std::intptr_t>(kHighAddress);

/* ---- Recording handlers in the managers' places ------------------------- */

struct Shadow {
    int calls = 0;
    std::string reached; /* the handler the row names */
    std::vector<std::intptr_t> args;
};
// The last dispatch as the recorder saw it. The generated case writes reached and shadow_handler
// writes calls and args, so a test resets the whole record before a call whose count it checks.
Shadow shadow;
// The raw value that a recording handler turns into its result type. Tests set bits above the
// result's width here to show that they do not come back: 0x1FFE5 must return from PrError as -27.
std::intptr_t shadow_answer = 0;
// Used in place of shadow_answer for handlers that return a ScriptRunStatus, so that a test can
// set the two fields separately.
ScriptRunStatus shadow_run{};

template <typename R>
R shadow_result()
{
    // The choice is made at compile time, so lg::trap_result is not instantiated for
    // ScriptRunStatus.
    if constexpr (std::is_same_v<R, ScriptRunStatus>)
        return shadow_run;
    else
        return lg::trap_result<R>(shadow_answer);
}

// One instance exists for each distinct row signature, so the parameter types are exactly the
// row's. The fold flattens the arguments from left to right, and a Point adds two entries, v
// before h. The function cannot know which row called it, which is why the case macro records the
// name.
template <typename R, typename... A>
R shadow_handler(A... args)
{
    shadow.calls++;
    shadow.args.clear();
    (lorvo_test::flatten(shadow.args, args), ...);
    return shadow_result<R>();
}

} // namespace

/* The generated dispatchers over these rows, each row calling a recording
 * handler in place of its manager's and naming the handler it stands for.
 * They are the code of the real dispatchers (same unpacking, same result
 * shaping, same fatal default) under other names. */
#define LG_DISPATCH_MODE LG_DISPATCH_CODE
#include "toolbox/traps/dispatch.h"
#undef LG_DISPATCHER
#undef LG_BLOCK_DISPATCHER
#undef LG_SELECTOR_CALL_BUILT
#undef LG_SELECTOR_CALL_PENDING
// Opens the function and its switch but closes neither; what follows the rows has to do that. The
// match argument is pasted into the name of the function that turns block->selector into the
// switch key, so each dispatcher chooses its own comparison. The second parameter stays unnamed
// because nothing reads it, so direct calls may pass any value there.
#define LG_DISPATCHER(id, word, name, match)                                         \
    std::intptr_t shadow_dispatch_##id(SelectorParamBlock *block, UInt32 /* unread */) \
    {                                                                                \
        switch (lg::selector_match_##match(block->selector)) {
// The form for a dispatcher that receives the block alone. Its function has one parameter, so it
// is called as shadow_dispatch_a8fd(open.header()).
#define LG_BLOCK_DISPATCHER(id, word, name, match)             \
    std::intptr_t shadow_dispatch_##id(SelectorParamBlock *block) \
    {                                                          \
        switch (lg::selector_match_##match(block->selector)) {
// The handler is only turned into a string, so no real manager function is called. The name is
// stored before the call, and the return keeps one case from running into the next. __VA_OPT__
// drops the comma for rows without arguments.
#define LG_SELECTOR_CALL_PENDING(handler, result, ...) \
    shadow.reached = #handler;                         \
    return lg::dispatch_call<result __VA_OPT__(, ) __VA_ARGS__>(   \
        block, &shadow_handler<result __VA_OPT__(, ) __VA_ARGS__>);
// Built and pending rows record alike, so the tests over the shadows cover every row, whether or
// not its manager's handler is ready.
#define LG_SELECTOR_CALL_BUILT(handler, result, ...) \
    LG_SELECTOR_CALL_PENDING(handler, result __VA_OPT__(, ) __VA_ARGS__)
namespace {
#include "toolbox/traps/dispatch/a816.def"
#include "toolbox/traps/dispatch/a82e.def"
#include "toolbox/traps/dispatch/a83d.def"
#include "toolbox/traps/dispatch/a8b5.def"
#include "toolbox/traps/dispatch/a8fd.def"
#include "toolbox/traps/dispatch/a9ed.def"
#include "toolbox/traps/dispatch/aaa2.def"
#include "toolbox/traps/dispatch/aaa3.def"
#include "toolbox/traps/dispatch/ab1d.def"
} // namespace
#undef LG_DISPATCH_MODE

namespace {

/* The dispatchers whose rows are this file's subject; the entry points of
 * Disk Initialization and Standard File are also checked against _Pack2
 * and _Pack3. */
const std::set<UInt16> kOwnWords = {0xA816, 0xA82E, 0xA83D, 0xA8B5, 0xA8FD, 0xA9ED, 0xAAA2, 0xAAA3, 0xAB1D};

using lorvo_test::find_dispatcher;

// The key a dispatcher's switch compares. For _ScriptUtil that is the low half, so 0x82060010
// becomes 0x0010; elsewhere 0x00040001 stays whole.
UInt32 matched(UInt16 word, UInt32 selector)
{
    return word == 0xA8B5 ? (selector & 0xFFFF) : selector;
}

// Looks up the row by the same key the dispatcher would use, so callers may pass a full selector
// such as 0x820C0026. Null means either no dispatcher for the word or no row for the selector; a
// test that must tell them apart calls find_dispatcher first.
const lg::selector_row *row_for(UInt16 word, UInt32 selector)
{
    const lg::dispatcher_info *d = find_dispatcher(word);
    if (!d)
        return nullptr;
    // Index 0 holds the placeholder. Starting there could match its selector by accident.
    for (std::size_t i = 1; i < d->count; ++i)
        if (d->rows[i].selector == matched(word, selector))
            return &d->rows[i];
    return nullptr;
}

// Resets the shared recording globals before each test, so that no answer or record carries over.
// The shadows are not installed here, because some tests need the table as the base fixture leaves
// it.
class DispatchGfxTest : public lorvo_test::TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        shadow = Shadow{};
        shadow_answer = 0;
        shadow_run = ScriptRunStatus{};
    }
    // Puts the shadow dispatchers in the slots of the nine trap words, so that entry points reach
    // the recorders. Tests that call a shadow_dispatch function directly do not need it.
    void use_shadows()
    {
        // Each index is the trap word less 0xA800: 0xA9ED gives 0x1ED and 0xAB1D gives 0x31D. A
        // new shadow needs its slot here as well as its rows include above.
        lg_toolbox_traptable[0x016] = as_proc(&shadow_dispatch_a816);
        lg_toolbox_traptable[0x02E] = as_proc(&shadow_dispatch_a82e);
        lg_toolbox_traptable[0x03D] = as_proc(&shadow_dispatch_a83d);
        lg_toolbox_traptable[0x0B5] = as_proc(&shadow_dispatch_a8b5);
        lg_toolbox_traptable[0x0FD] = as_proc(&shadow_dispatch_a8fd);
        lg_toolbox_traptable[0x1ED] = as_proc(&shadow_dispatch_a9ed);
        lg_toolbox_traptable[0x2A2] = as_proc(&shadow_dispatch_aaa2);
        lg_toolbox_traptable[0x2A3] = as_proc(&shadow_dispatch_aaa3);
        lg_toolbox_traptable[0x31D] = as_proc(&shadow_dispatch_ab1d);
    }
};

/* ---- The rows as the tables give them ----------------------------------- */

TEST_F(DispatchGfxTest, EachDispatcherHasTheRowsOfItsTable)
{
    // rows counts the table's own rows without the placeholder. sample need not be complete: the
    // count catches a missing or extra row, and the samples tie chosen selectors to their
    // handlers.
    struct Expect {
        UInt16 word;
        const char *name;
        std::size_t rows;
        std::vector<std::pair<UInt32, const char *>> sample;
    };
    const Expect expected[] = {
        {0xA816, "_Pack8", 46,
         {{0x011E, "lg_ae_aesetinteractionallowed"}, {0x0204, "lg_ae_aedisposedesc"},
          {0x0407, "lg_ae_aecountitems"}, {0x091F, "lg_ae_aeinstalleventhandler"},
          {0x0B14, "lg_ae_aecreateappleevent"}, {0x0D17, "lg_ae_aesend"}, {0x0E11, "lg_ae_aegetparamptr"},
          {0x100A, "lg_ae_aegetnthptr"}}},
        {0xA83D, "_TEDispatch", 16,
         {{0x0, "lg_text_testylepaste"}, {0x8, "lg_text_tegetpoint"}, {0xC, "lg_text_tecustomhook"},
          {0xE, "lg_text_tefeatureflag"}, {0xF, "lg_text_tegethilitergn"}}},
        {0xA8B5, "_ScriptUtil", 34,
         {{0x0000, "lg_script_fontscript"}, {0x000C, "lg_script_getscriptvariable"},
          {0x0010, "lg_script_characterbytetype"}, {0x0014, "lg_qd_pixel2char"},
          {0x0026, "lg_script_findscriptrun"}, {0x002E, "lg_qd_pixeltochar"}, {0x0036, "lg_qd_portionline"},
          {0xFFB6, "lg_script_uppercasestripdiacritics"}, {0xFFFE, "lg_script_styledlinebreak"}}},
        {0xA8FD, "_PrGlue", 25,
         {{0x04000C00, "lg_print_propendoc"}, {0x60051480, "lg_print_prpicfile"}, {0xBA000000, "lg_print_prerror"},
          {0xC8000000, "lg_print_propen"}, {0xD0000000, "lg_print_prclose"}}},
        {0xA9ED, "_Pack6", 14,
         {{0x00, "lg_script_iudatestring"}, {0x04, "lg_osutil_ismetric"}, {0x1A, "lg_script_iumagpstring"},
          {0x1C, "lg_script_iumagidpstring"}, {0x24, "lg_script_getintlresourcetable"}}},
        {0xA82E, "_Pack12", 9,
         {{0x1, "lg_colorpicker_fix2smallfract"}, {0x5, "lg_colorpicker_hsl2rgb"},
          {0x9, "lg_colorpicker_getcolor"}}},
        {0xAAA2, "_PaletteDispatch", 13,
         {{0x0, "lg_palette_entry2index"}, {0x15, "lg_palette_pmgrversion"}, {0xA13, "lg_palette_setdepth"},
          {0x1219, "lg_palette_getgraytrap"}}},
        {0xAAA3, "AAA3", 4,
         {{0x41, "lg_imagecompression_sfgetfilepreview"}, {0x43, "lg_imagecompression_standardgetfilepreview"},
          {0x44, "lg_imagecompression_customgetfilepreview"}}},
        {0xAB1D, "_QDExtensions", 24,
         {{0x14, "lg_qd_offscreenversion"}, {0x00040001, "lg_qd_lockpixels"}, {0x00080005, "lg_qd_getgworld"},
          {0x00160000, "lg_qd_newgworld"}, {0x00160003, "lg_qd_updategworld"}}},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.name);
        const lg::dispatcher_info *d = find_dispatcher(e.word);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name, e.name);
        EXPECT_EQ(d->count, e.rows + 1) << "placeholder and the table's rows";
        for (const auto &[selector, handler] : e.sample) {
            const lg::selector_row *row = row_for(e.word, selector);
            ASSERT_NE(row, nullptr) << std::hex << selector;
            EXPECT_STREQ(row->handler, handler);
        }
        /* The trap-name table names the slot after the dispatcher. */
        EXPECT_STREQ(lg_toolbox_trap_name[e.word & kLgToolboxSlotMask], e.name);
    }
}

TEST_F(DispatchGfxTest, RowsAreDistinctAndNameHandlersOfKnownManagers)
{
    const std::set<std::string> managers = {"ae",     "text",    "script",     "qd",
                                            "print",  "osutil",  "colorpicker", "palette",
                                            "imagecompression"};
    for (const lg::dispatcher_info &d : lorvo_test::all_dispatchers()) {
        if (!kOwnWords.count(d.word))
            continue;
        SCOPED_TRACE(d.name);
        std::set<UInt32> selectors;
        std::set<std::string> handlers;
        for (std::size_t i = 1; i < d.count; ++i) {
            const lg::selector_row &row = d.rows[i];
            // Uniqueness is checked on the matched key. Two _ScriptUtil rows that differed only
            // above bit 15 would be the same case, although their full selectors differ.
            EXPECT_TRUE(selectors.insert(matched(d.word, row.selector)).second) << std::hex << row.selector;
            // The set is created anew for each dispatcher, so a handler may appear in two
            // dispatchers but not twice in one.
            EXPECT_TRUE(handlers.insert(row.handler).second) << row.handler;
            const std::string h = row.handler;
            // Searching backwards from position 0 can only match at the start, so this tests the
            // prefix.
            ASSERT_EQ(h.rfind("lg_", 0), 0u) << h;
            // The search starts behind the prefix. For lg_ae_aesend the next underscore is at
            // index 5, and the two characters from index 3 give the manager name ae.
            const std::size_t cut = h.find('_', 3);
            ASSERT_NE(cut, std::string::npos) << h;
            EXPECT_EQ(managers.count(h.substr(3, cut - 3)), 1u) << h;
            for (char c : h)
                EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << h;
        }
    }
}

TEST_F(DispatchGfxTest, SelectorsWithoutACaseHaveNoRow)
{
    // Several of these lie close to handled selectors, such as 0xC8000001 beside 0xC8000000. The
    // _ScriptUtil values are given as low halves. row_for also answers null for an unknown word,
    // but EachDispatcherHasTheRowsOfItsTable asserts that all nine words have a dispatcher.
    const std::map<UInt16, std::vector<UInt32>> absent = {
        {0xA816, {0x0441, 0x092E}},
        {0xA83D, {0x10, 0x11, 0xFF}},
        {0xA8B5,
         {0x000E, 0x0038, 0x003A, 0x003C, 0x003E, 0xFFD0, 0xFFE4, 0xFFE6, 0xFFE8, 0xFFEA, 0xFFEC, 0xFFEE, 0xFFF0,
          0xFFF2, 0xFFF4, 0xFFFC}},
        {0xA8FD, {0x00000000, 0xC8000001, 0x12345678}},
        {0xA9ED, {0x16, 0x1E, 0x20, 0x22, 0x12, 0x26}},
        {0xA82E, {0x0, 0xA, 0x0213, 0x0217, 0x0421, 0x0625}},
        {0xAAA2, {0x1, 0x040E, 0x0C18}},
        {0xAAA3, {0x00, 0x01, 0x06, 0x08, 0x40, 0x45, 0x46, 0x00160047}},
        {0xAB1D, {0x00040005, 0x00080001, 0x0, 0x00040003}},
    };
    for (const auto &[word, selectors] : absent) {
        for (UInt32 selector : selectors) {
            EXPECT_EQ(row_for(word, selector), nullptr) << std::hex << word << " " << selector;
        }
    }
}

/* ---- Agreement with the entry points ------------------------------------ */

TEST_F(DispatchGfxTest, EveryHandledEntryPointAgreesWithItsRow)
{
    /* The calls whose selector has no case, by the tables. */
    const std::set<std::string> stoppers = {
        "AEManagerInfo",        "AEBuildDispatchTable", "DIXFormat",          "DIXZero",
        "DIReformat",           "PickColor",            "DisposeColorPicker", "DoPickerDraw",
        "SetPickerVisibility",  "AddPickerToDialog",    "CreateColorDialog",  "CreatePickerDialog",
        "GetPickerVisibility",  "SetPickerPrompt",      "DoPickerEvent",      "DoPickerEdit",
        "GetPickerOrigin",      "SetPickerOrigin",      "GetPickerProfile",   "SetPickerProfile",
        "GetPickerEditMenuState", "GetPickerColor",     "SetPickerColor",     "ExtractPickerHelpItem",
    };
    /* Rows whose handler takes other than its entry point passes, as the
     * tables say: PrPicFile's handler reads nothing, AESetTheCurrentEvent's
     * is a procedure. */
    const std::map<std::string, std::string> differs = {
        {"PrPicFile", lg::signature_name<void>()},
        {"AESetTheCurrentEvent", lg::signature_name<void, const AppleEvent *>()},
    };
    // Counts the entry points compared with a row, leaving out stoppers and skipped families. The
    // floor at the end, 123, keeps the test from passing when the loop finds little or nothing to
    // compare.
    int checked = 0;
    for (const lorvo_test::SelectorEntry &e :
         lorvo_test::selector_entries_of({"AppleEvents.def", "ColorPicker.def", "DiskInit.def", "Printing.def",
                                          "QDOffscreen.def", "Quickdraw.def", "StandardFile.def", "TextEdit.def"})) {
        SCOPED_TRACE(e.name);
        const lg::dispatcher_info *d = find_dispatcher(e.word);
        ASSERT_NE(d, nullptr) << std::hex << e.word;
        const bool own = kOwnWords.count(e.word) != 0;
        // A count of 1 means only the placeholder is there. The exemption is for words outside
        // kOwnWords; a dispatcher that is this file's subject must have its rows.
        if (!own && d->count == 1)
            continue; /* another family's dispatcher without rows yet */
        const lg::selector_row *row = row_for(e.word, e.selector);
        // A stopper is checked in the opposite sense: a row appearing for it fails the test, so a
        // call that gains a handler must also leave this list.
        if (stoppers.count(e.name)) {
            EXPECT_EQ(row, nullptr) << "stops by its table";
            continue;
        }
        ASSERT_NE(row, nullptr) << "no row for selector " << std::hex << e.selector;
        auto special = differs.find(e.name);
        // Signatures are compared as text. For the two names in differs the row must match the
        // signature given there, so the exception is itself checked and not merely skipped.
        EXPECT_STREQ(row->signature, special == differs.end() ? e.signature : special->second.c_str());
        ++checked;
    }
    /* The handled calls of Apple events (46), TextEdit (16), printing (25),
     * offscreen worlds (24) and QuickDraw text (12). */
    EXPECT_GE(checked, 46 + 16 + 25 + 24 + 12);
}

/* ---- The generated code over the rows ----------------------------------- */

using lorvo_test::lower;

// Entry points have many different types. Each is wrapped in a function without parameters, so
// that one array can hold them all and one loop can call them.
struct EntryCall {
    const char *name;
    UInt16 word;
    void (*call)();
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
// Entries without a selector do not go through a dispatcher, so they expand to nothing and leave
// no element in the array.
#define LG_ENTRY(...)
// Each selector entry becomes one initializer, with its trailing comma: the name as text, the trap
// word and the wrapper that makes the call. The remaining fields of the entry are ignored.
#define LG_SELECTOR_ENTRY(name, word, ...) {#name, word, &call_defaults<name>},
#define LG_SELECTOR_BLOCK_ENTRY LG_SELECTOR_ENTRY

const EntryCall kOwnEntryCalls[] = {
#include <mac/entries/AppleEvents.def>
#include <mac/entries/Printing.def>
#include <mac/entries/QDOffscreen.def>
#include <mac/entries/Quickdraw.def>
#include <mac/entries/TextEdit.def>
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY

TEST_F(DispatchGfxTest, EveryHandledEntryPointReachesTheHandlerOfItsName)
{
    use_shadows();
    // The manager part of the expected handler name, by trap word. _ScriptUtil is qd here because
    // the entries listed above for that word are the QuickDraw text calls. A word missing from the
    // map makes at() throw, so a further .def file may need a line here.
    const std::map<UInt16, std::string> manager = {
        {0xA816, "ae"}, {0xA83D, "text"}, {0xA8B5, "qd"}, {0xA8FD, "print"}, {0xAB1D, "qd"}};
    // These two have no case, so calling them would end the test process. They must be skipped
    // before the call.
    const std::set<std::string> stoppers = {"AEManagerInfo", "AEBuildDispatchTable"};
    int reached = 0;
    for (const EntryCall &e : kOwnEntryCalls) {
        if (stoppers.count(e.name))
            continue;
        SCOPED_TRACE(e.name);
        shadow = Shadow{};
        e.call();
        EXPECT_EQ(shadow.calls, 1);
        // The handler name follows from the entry point's: AESend under 0xA816 must reach
        // lg_ae_aesend.
        EXPECT_EQ(shadow.reached, "lg_" + manager.at(e.word) + "_" + lower(e.name));
        ++reached;
    }
    // The sum is 123 and must match exactly, so adding or removing a handled entry in the included
    // lists means changing this line.
    EXPECT_EQ(reached, 46 + 25 + 24 + 12 + 16);
}

TEST_F(DispatchGfxTest, ArgumentsArriveFromTheBlockAtTheirWidths)
{
    use_shadows();
    // wide() supplies a value with bits above the parameter's width, and those must not arrive:
    // 0x10020 is recorded as 32 in a 16-bit field and 0x100 as 0 in a Boolean. Neighbouring far
    // pointers differ by 8, so swapped or shifted fields show up.
    struct {
        const char *name;
        std::function<void()> call;
        const char *handler;
        std::vector<std::intptr_t> args;
    } const cases[] = {
        {"NewGWorld",
         [] { NewGWorld(far<GWorldPtr *>(), wide(0x10020), far<const Rect *>(8), nullptr, far<GDHandle>(16), 7u); },
         "lg_qd_newgworld", {H, 32, H + 8, 0, H + 16, 7}},
        {"AESend",
         [] {
             // 0x10001 passes through a 16-bit field and arrives as 1. The null pointers arrive as
             // 0 and still take their places in the list.
             AESend(far<const AppleEvent *>(), nullptr, 0x41, wide(0x10001), 3600, far<AEIdleUPP>(8), nullptr);
         },
         "lg_ae_aesend", {H, 0, 0x41, 1, 3600, H + 8, 0}},
        {"AEInstallCoercionHandler",
         [] { AEInstallCoercionHandler(0x54455854, 0x6C6F6E67, far<AECoercionHandlerUPP>(), H + 8, 1, wide(0x100)); },
         "lg_ae_aeinstallcoercionhandler", {0x54455854, 0x6C6F6E67, H, H + 8, 1, 0}},
        {"PrCtlCall", [] { PrCtlCall(wide(0x10007), H, -1, 0x7FFFFFFF); }, "lg_print_prctlcall",
         {7, H, -1, 0x7FFFFFFF}},
        {"TEReplaceStyle",
         [] {
             // 0x1000F arrives as 15 in 16 bits, and 0x201 as 1 in the 8 bits of a Boolean.
             TEReplaceStyle(wide(0x1000F), far<const TextStyle *>(), far<const TextStyle *>(8), wide(0x201),
                            far<TEHandle>(16));
         },
         "lg_text_tereplacestyle", {15, H, H + 8, 1, H + 16}},
        {"MeasureJustified",
         [] { MeasureJustified(far<Ptr>(), 70000, -1, far<Ptr>(8), wide(0x10003), Point{1, -2}, Point{-3, 4}); },
         "lg_qd_measurejustified", {H, 70000, -1, H + 8, 3, 1, -2, -3, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shadow = Shadow{};
        c.call();
        EXPECT_EQ(shadow.calls, 1);
        EXPECT_EQ(shadow.reached, c.handler);
        // The whole list is compared, so order and number count too. MeasureJustified passes seven
        // arguments but records nine values, since each of its two Points gives v and h.
        EXPECT_EQ(shadow.args, c.args);
    }
}

TEST_F(DispatchGfxTest, SmallFractionsAreUnsigned)
{
    // All sixteen bits are set. Read as a signed value the argument would arrive as -1; it must be
    // 65535.
    lg::selector_block<SmallFract> block(2, 0xFFFF);
    // This answer needs 17 bits, so a result cut to the width of the argument would come back as
    // 0.
    shadow_answer = 0x10000;
    EXPECT_EQ(shadow_dispatch_a82e(block.header(), 0), 0x10000);
    EXPECT_EQ(shadow.reached, "lg_colorpicker_smallfract2fix");
    EXPECT_EQ(shadow.args, (std::vector<std::intptr_t>{65535}));
}

TEST_F(DispatchGfxTest, GetColorCopiesItsPointFromTheBlock)
{
    // The Point comes first in the block and is recorded as -100 and 200. The three pointers after
    // it show that the fields behind it are still read from the right places.
    lg::selector_block<Point, ConstStr255Param, const RGBColor *, RGBColor *> block(
        9, Point{-100, 200}, far<ConstStr255Param>(), far<const RGBColor *>(8), far<RGBColor *>(16));
    // Bit 9 lies outside a Boolean, so only the low byte, 1, may come back.
    shadow_answer = 0x201;
    EXPECT_EQ(shadow_dispatch_a82e(block.header(), 0), 1) << "the Boolean in 8 bits";
    EXPECT_EQ(shadow.reached, "lg_colorpicker_getcolor");
    EXPECT_EQ(shadow.args, (std::vector<std::intptr_t>{-100, 200, H, H + 8, H + 16}));
}

TEST_F(DispatchGfxTest, TEGetPointPacksTheVerticalHalfAboveTheHorizontal)
{
    use_shadows();
    // The horizontal half must be masked before it is joined: for {1, -32768} a sign-extended h
    // would overwrite the vertical 1 and give 0xFFFF8000 where 0x00018000 is wanted. The packed
    // values are written as unsigned 32-bit numbers, so nothing is expected above bit 31 in a
    // wider intptr_t.
    struct {
        SInt16 v, h;
        std::intptr_t packed;
    } const cases[] = {
        {16, 32, 0x00100020},
        {-2, -1, static_cast<std::intptr_t>(0xFFFEFFFFu)},
        {1, -32768, 0x00018000},
        {-32768, 5, static_cast<std::intptr_t>(0x80000005u)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packed);
        shadow_answer = c.packed; /* the handler's Point, as trap_result builds it */
        lg::selector_block<SInt16, TEHandle> block(8, 3, far<TEHandle>());
        // The direct call shows the packed number itself, and the entry point below shows it
        // unpacked into v and h. Checking both keeps two matching mistakes from cancelling out.
        EXPECT_EQ(shadow_dispatch_a83d(block.header(), 8), c.packed);
        const Point p = TEGetPoint(3, far<TEHandle>());
        EXPECT_EQ(p.v, c.v);
        EXPECT_EQ(p.h, c.h);
        EXPECT_EQ(shadow.reached, "lg_text_tegetpoint");
    }
}

TEST_F(DispatchGfxTest, FindScriptRunPacksTheScriptSignExtendedAndTheVariantMasked)
{
    use_shadows();
    /* The entry point of FindScriptRun, as its family will bind it. */
    constexpr auto FindScriptRunShaped = &lg_trap_selector_entry<0xA8B5, 0x820C0026, ScriptRunStatus, Ptr, SInt32,
                                                                 SInt32 *>;
    // The script is widened with its sign to 16 bits and the variant is held to 8. So {-2, -1}
    // gives 0xFFFE above 0x00FF, and {-128, 1} gives 0xFF80 above 0x0001.
    struct {
        SInt8 script, variant;
        std::intptr_t packed;
    } const cases[] = {
        {0, 0, 0},
        {5, 0x7F, 0x0005007F},
        {-2, -1, static_cast<std::intptr_t>(0xFFFE00FFu)},
        {-128, 1, static_cast<std::intptr_t>(0xFF800001u)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packed);
        shadow_run = ScriptRunStatus{c.script, c.variant};
        // The full selector 0x820C0026 is used, and only its low half, 0x0026, picks the case.
        lg::selector_block<Ptr, SInt32, SInt32 *> block(0x820C0026, far<Ptr>(), 9, far<SInt32 *>(8));
        EXPECT_EQ(shadow_dispatch_a8b5(block.header(), 0), c.packed);
        const ScriptRunStatus got = FindScriptRunShaped(far<Ptr>(), 9, far<SInt32 *>(8));
        EXPECT_EQ(got.script, c.script);
        EXPECT_EQ(got.runVariant, c.variant);
        EXPECT_EQ(shadow.reached, "lg_script_findscriptrun");
        EXPECT_EQ(shadow.args, (std::vector<std::intptr_t>{H, 9, H + 8}));
    }
}

TEST_F(DispatchGfxTest, ScriptUtilMatchesTheRoutineInTheLowHalfOnly)
{
    // The first two pairs differ only in the high half, 0x8206 against 0xC206, and must still
    // reach the same handler.
    struct {
        UInt32 selector;
        const char *handler;
    } const cases[] = {
        {0x82060010, "lg_script_characterbytetype"}, /* CharByte */
        {0xC2060010, "lg_script_characterbytetype"}, /* CharacterByteType */
        {0x82060012, "lg_script_charactertype"},     /* CharType */
        {0xC2060012, "lg_script_charactertype"},     /* CharacterType */
        {0x8404000C, "lg_script_getscriptvariable"}, /* GetScript, GetScriptVariable */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handler);
        shadow = Shadow{};
        lg::selector_block<Ptr, SInt16, ScriptCode> block(c.selector, far<Ptr>(), 4, -1);
        shadow_dispatch_a8b5(block.header(), 0);
        EXPECT_EQ(shadow.calls, 1);
        EXPECT_EQ(shadow.reached, c.handler);
    }
    /* The four case calls share one routine; each passes its conversion
     * (the trap word of its OS case call) after the script. */
    lg::selector_block<Ptr, SInt16, ScriptCode, UInt16> lower_block(0x800AFFB6, far<Ptr>(), 3, 0, 0xA056);
    shadow_dispatch_a8b5(lower_block.header(), 0);
    EXPECT_EQ(shadow.reached, "lg_script_uppercasestripdiacritics");
    // The conversion word has its top bit set. It must arrive as the positive 0xA056, since the
    // row takes it as unsigned.
    EXPECT_EQ(shadow.args, (std::vector<std::intptr_t>{H, 3, 0, 0xA056}));
}

TEST_F(DispatchGfxTest, PrGlueReadsTheSelectorFromTheBlockAlone)
{
    use_shadows();
    // The low sixteen bits, 0xFFE5, are -27 as a signed 16-bit number; the bit above them must be
    // dropped. The value stays set for the procedure call below, which must answer 0 all the same.
    shadow_answer = 0x1FFE5;
    EXPECT_EQ(PrError(), -27);
    EXPECT_EQ(shadow.reached, "lg_print_prerror");
    // A block with no argument fields: the selector inside it is all the dispatcher has to go on,
    // as this dispatcher takes no second parameter.
    lg::selector_block<> open(0xC8000000);
    EXPECT_EQ(shadow_dispatch_a8fd(open.header()), 0) << "a procedure answers 0";
    EXPECT_EQ(shadow.reached, "lg_print_propen");
    /* PrPicFile's handler reads none of the fields its entry point stored. */
    PrPicFile(far<THPrint>(), far<TPPrPort>(8), nullptr, nullptr, nullptr);
    EXPECT_EQ(shadow.reached, "lg_print_prpicfile");
    EXPECT_TRUE(shadow.args.empty());
}

TEST_F(DispatchGfxTest, PaletteAndImageCompressionRowsUnpackTheirBlocks)
{
    lg::selector_block<GDHandle, SInt16, SInt16, SInt16> depth(0x0A14, far<GDHandle>(), 32, 1, -1);
    // Bit 16 lies outside the 16-bit result, so 0x10002 must come back as 2.
    shadow_answer = 0x10002;
    EXPECT_EQ(shadow_dispatch_aaa2(depth.header(), 0), 2) << "HasDepth answers 16 bits";
    EXPECT_EQ(shadow.reached, "lg_palette_hasdepth");
    EXPECT_EQ(shadow.args, (std::vector<std::intptr_t>{H, 32, 1, -1}));

    lg::selector_block<FileFilterUPP, SInt16, ConstSFTypeListPtr, StandardFileReply *> preview(
        0x43, nullptr, -1, far<ConstSFTypeListPtr>(), far<StandardFileReply *>(8));
    // A nonzero answer that must not leak out: the row's result is void, so the dispatcher returns
    // 0 whatever the recorder was told to answer.
    shadow_answer = 99;
    EXPECT_EQ(shadow_dispatch_aaa3(preview.header(), 0), 0) << "a procedure answers 0";
    EXPECT_EQ(shadow.reached, "lg_imagecompression_standardgetfilepreview");
    EXPECT_EQ(shadow.args, (std::vector<std::intptr_t>{0, -1, H, H + 8}));
}

/* ---- Selectors without a case stop -------------------------------------- */

using DispatchGfxDeathTest = DispatchGfxTest;

using lorvo_test::call_selector;

// _PrGlue's dispatcher takes the block alone, so its unknown selector goes through the block entry
// and not through call_selector. Having no parameters lets its address stand in kStops.
template <UInt32 Selector>
void call_prglue()
{
    lg_trap_selector_block_entry<0xA8FD, Selector, void>();
}

// Each case has a label, a call that must not return, and the trap text expected in the report.
// That text is a pattern, hence the escaped parentheses. Both _ScriptUtil selectors carry a high
// half, but it is the low halves, 0xFFD0 and 0x000E, that have no row.
const std::vector<lorvo_test::StopCase> kStops = {
    {"AEManagerInfo", &call_selector<0xA816, 0x0441>, "0xa816 \\(_Pack8\\)"},
    {"TEDispatch 16", &call_selector<0xA83D, 16>, "0xa83d \\(_TEDispatch\\)"},
    {"IsCmdChar", &call_selector<0xA8B5, 0x8206FFD0>, "0xa8b5 \\(_ScriptUtil\\)"},
    {"SetScriptVariable", &call_selector<0xA8B5, 0x8208000E>, "0xa8b5 \\(_ScriptUtil\\)"},
    {"PrGlue unknown", &call_prglue<0x12345678>, "0xa8fd \\(_PrGlue\\)"},
    {"IULTimeString", &call_selector<0xA9ED, 0x16>, "0xa9ed \\(_Pack6\\)"},
    {"PickColor", &call_selector<0xA82E, 0x0213>, "0xa82e \\(_Pack12\\)"},
    {"SaveBack", &call_selector<0xAAA2, 0x040E>, "0xaaa2 \\(_PaletteDispatch\\)"},
    {"MakeFilePreview", &call_selector<0xAAA3, 0x45>, "0xaaa3 \\(AAA3\\)"},
    {"QDExtensions 0x00040005", &call_selector<0xAB1D, 0x00040005>, "0xab1d \\(_QDExtensions\\)"},
};

TEST_F(DispatchGfxDeathTest, SelectorsWithoutACaseStopNamingTheDispatcher)
{
    // With the shadows installed, the stop comes from the default that the generated code places
    // after the rows.
    use_shadows();
    lorvo_test::expect_each_stops(kStops);
}

TEST_F(DispatchGfxDeathTest, TheBuiltDispatchersStopForThemToo)
{
    // Without use_shadows the slots keep what the base fixture put there, so the same list runs
    // against the installed dispatchers. None of its selectors has a case, so no manager's handler
    // is entered.
    lorvo_test::expect_each_stops(kStops);
}

} // namespace
