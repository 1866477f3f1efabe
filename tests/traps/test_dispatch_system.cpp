/* The dispatchers of the file, PPC, sound, resource, alias, process,
 * package, edition, FSSpec and thread traps: their rows against the
 * Toolbox's tables (selector, handler, how the result is shaped), the
 * agreement of each row with the entry points that reach it, and the stop,
 * naming the dispatcher, of every selector without a case. */
#include "tests/traps/dispatch_test_support.h"
#include "tests/traps/trap_test_support.h"

#include <mac/Aliases.h>
#include <mac/DiskInit.h>
#include <mac/Editions.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/ImageCompression.h>
#include <mac/Memory.h>
#include <mac/PPCToolbox.h>
#include <mac/Processes.h>
#include <mac/Sound.h>
#include <mac/StandardFile.h>
#include <mac/Threads.h>

#include "toolbox/traps/dispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

/* The dispatchers of these families, in the order of the Toolbox's tables
 * below. */
std::vector<lg::dispatcher_info> system_dispatchers()
{
    // The order of these words is a contract: the row census pairs the result with toolbox_tables
    // by position, and the selector-set test reads element 0 as _FSDispatch. A word added here
    // needs a table at the same place in toolbox_tables.
    return lorvo_test::dispatchers_of(
        {0xA060, 0xA0DD, 0xA800, 0xA822, 0xA823, 0xA82B, 0xA82D, 0xA88F, 0xA9E9, 0xA9EA, 0xAA52, 0xABF2});
}

using lorvo_test::result_kind;

/* The rows once more, with the kind of their result: v none (the dispatcher
 * answers 0), W a 16-bit code, L a 32-bit value unchanged, A an address
 * unchanged, B a Boolean unchanged. */
struct RowKind {
    // Copied from current_word while the .def files expand, so it is the word of the LG_DISPATCHER
    // line that last preceded the row.
    unsigned word;
    UInt32 selector;
    const char *handler;
    // One of the letters v, W, L, A and B described above. It is derived from the result type
    // written in the .def row, and the census compares it with the letter set down by hand in the
    // table.
    char result;
};

#undef LG_DISPATCHER
#undef LG_BLOCK_DISPATCHER
#undef LG_SELECTOR
#undef LG_DISPATCHER_END
// Carries the trap word from an LG_DISPATCHER line to the LG_SELECTOR lines after it, because a
// selector row does not mention its own dispatcher.
unsigned current_word = 0;
// Stores the word and, through the comma operator, leaves 0 behind, so that the line becomes one
// int element of the array in row_kinds.
#define LG_DISPATCHER(id, word, name, match) (current_word = word, 0),
// Appends to a vector that must be called kinds in the scope where the .def file is included. The
// handler is turned into a string and not referenced, and the result type is reduced to its letter
// at compile time. As above, the expression leaves a 0 for the array.
#define LG_SELECTOR(selector, handler, state, result, ...) \
    (kinds.push_back({current_word, selector, #handler, result_kind<result>()}), 0),
#define LG_DISPATCHER_END
// Gathers the rows by including the twelve .def files inside an array initializer, with the macros
// above turning each dispatcher or selector line into an expression with a side effect. The result
// follows the order of the includes, but the census looks rows up by word and selector, so that
// order does not matter to it.
std::vector<RowKind> row_kinds()
{
    // Must be declared before the array, since the expanded rows push into it by name.
    std::vector<RowKind> kinds;
    // The zeros stored here are of no interest; the array exists to have its elements evaluated. A
    // braced initializer evaluates its elements strictly left to right, which is what lets a
    // selector row rely on the current_word set by the dispatcher line before it. Function
    // arguments would give no such guarantee.
    const int expand[] = {
#include "toolbox/traps/dispatch/a060.def"
#include "toolbox/traps/dispatch/a0dd.def"
#include "toolbox/traps/dispatch/a800.def"
#include "toolbox/traps/dispatch/a822.def"
#include "toolbox/traps/dispatch/a823.def"
#include "toolbox/traps/dispatch/a82b.def"
#include "toolbox/traps/dispatch/a82d.def"
#include "toolbox/traps/dispatch/a88f.def"
#include "toolbox/traps/dispatch/a9e9.def"
#include "toolbox/traps/dispatch/a9ea.def"
#include "toolbox/traps/dispatch/aa52.def"
#include "toolbox/traps/dispatch/abf2.def"
    };
    (void)expand;
    return kinds;
}
#undef LG_DISPATCHER
#undef LG_SELECTOR
#undef LG_DISPATCHER_END

/* ---- The Toolbox's tables ------------------------------------------------ */

struct Handled {
    // The full 32-bit selector. In the _SoundDispatch table 0x10 and 0x00040010 agree in their low
    // half and are still separate rows, so neither half may be dropped.
    UInt32 selector;
    const char *handler;
    char result;
};

// What one dispatcher is expected to hold, written out by hand so that a mistake in a .def file
// cannot also change the expectation.
struct DispatcherTable {
    unsigned word;
    const char *name;
    // Handled selectors without the placeholder that the real tables keep at index 0, hence the +
    // 1 when counts are compared.
    std::vector<Handled> rows;
};

// Lists the tables in the order of system_dispatchers. When a row is added, removed or given
// another result type in a .def file, the table here has to follow, and so do the per-dispatcher
// counts summed at the end of the census.
std::vector<DispatcherTable> toolbox_tables()
{
    return {
        {0xA060,
         "_FSDispatch",
         {{0x1, "lg_file_pbopenwdtrap", 'W'},          {0x2, "lg_file_pbclosewdtrap", 'W'},
          {0x5, "lg_file_pbcatmovetrap", 'W'},         {0x6, "lg_file_pbdircreatetrap", 'W'},
          {0x7, "lg_file_pbgetwdinfotrap", 'W'},       {0x8, "lg_file_pbgetfcbinfotrap", 'W'},
          {0x9, "lg_file_pbgetcatinfotrap", 'W'},      {0xA, "lg_file_pbsetcatinfotrap", 'W'},
          {0xB, "lg_file_pbsetvinfotrap", 'W'},        {0x10, "lg_file_pblockrangetrap", 'W'},
          {0x11, "lg_file_pbunlockrangetrap", 'W'},    {0x14, "lg_file_pbcreatefileidreftrap", 'W'},
          {0x15, "lg_file_pbdeletefileidreftrap", 'W'}, {0x16, "lg_file_pbresolvefileidreftrap", 'W'},
          {0x17, "lg_file_pbexchangefilestrap", 'W'},  {0x18, "lg_file_pbcatsearchtrap", 'W'},
          {0x1A, "lg_file_pbopendftrap", 'W'},         {0x1B, "lg_file_pbmakefsspectrap", 'W'},
          {0x20, "lg_file_pbdtgetpath", 'W'},          {0x22, "lg_file_pbdtaddicontrap", 'W'},
          {0x23, "lg_file_pbdtgeticontrap", 'W'},      {0x24, "lg_file_pbdtgeticoninfotrap", 'W'},
          {0x25, "lg_file_pbdtaddappltrap", 'W'},      {0x27, "lg_file_pbdtgetappltrap", 'W'},
          {0x28, "lg_file_pbdtsetcommenttrap", 'W'},   {0x2A, "lg_file_pbdtgetcommenttrap", 'W'},
          {0x2D, "lg_file_pbdtgetinfotrap", 'W'},      {0x30, "lg_file_pbhgetvolparmstrap", 'W'},
          {0x32, "lg_file_pbhgetdiraccesstrap", 'W'},  {0x38, "lg_file_pbhopendenytrap", 'W'},
          {0x39, "lg_file_pbhopenrfdenytrap", 'W'}}},
        {0xA0DD,
         "_PPC",
         {{0x0, "lg_ppc_ppcinit", 'W'},
          {0x1, "lg_ppc_ppcopentrap", 'W'},
          {0x2, "lg_ppc_ppcstarttrap", 'W'},
          {0x3, "lg_ppc_ppcinformtrap", 'W'},
          {0x4, "lg_ppc_ppcaccepttrap", 'W'},
          {0x5, "lg_ppc_ppcrejecttrap", 'W'},
          {0x6, "lg_ppc_ppcwritetrap", 'W'},
          {0x7, "lg_ppc_ppcreadtrap", 'W'},
          {0x8, "lg_ppc_ppcendtrap", 'W'},
          {0x9, "lg_ppc_ppcclosetrap", 'W'},
          {0xA, "lg_ppc_ipclistportstrap", 'W'}}},
        {0xA800,
         "_SoundDispatch",
         {{0x10, "lg_sound_maceversion", 'L'},
          {0x00040010, "lg_sound_comp3to1", 'v'},
          {0x00080010, "lg_sound_exp1to3", 'v'},
          {0x000C0008, "lg_sound_sndsoundmanagerversion", 'L'},
          {0x000C0010, "lg_sound_comp6to1", 'v'},
          {0x00100010, "lg_sound_exp1to6", 'v'},
          {0x011C0008, "lg_sound_sndsetsysbeepstate", 'W'},
          {0x02040008, "lg_sound_sndpausefileplay", 'W'},
          {0x02180008, "lg_sound_sndgetsysbeepstate", 'v'},
          {0x03080008, "lg_sound_sndstopfileplay", 'W'},
          {0x03140008, "lg_sound_sndmanagerstatus", 'W'},
          {0x04200008, "lg_sound_sndplaydoublebuffer", 'W'},
          {0x05100008, "lg_sound_sndchannelstatus", 'W'},
          {0x0D000008, "lg_sound_sndstartfileplay", 'W'}}},
        {0xA822, "_ResourceDispatch", {{0x1, "lg_resource_readpartialresource", 'v'}}},
        {0xA823,
         "_AliasDispatch",
         {{0x0, "lg_alias_findfolder", 'W'},
          {0x1, "lg_alias_aliasone", 'W'},
          {0x2, "lg_alias_newalias", 'W'},
          {0x3, "lg_alias_resolvealias", 'W'},
          {0x5, "lg_alias_matchalias", 'W'},
          {0x6, "lg_alias_updatealias", 'W'},
          {0x7, "lg_alias_getaliasinfo", 'W'},
          {0x8, "lg_alias_newaliasminimal", 'W'},
          {0x9, "lg_alias_newaliasminimalfromfullpath", 'W'},
          {0xC, "lg_alias_resolvealiasfile", 'W'}}},
        {0xA82B, "_Pack9", {{0xD00, "lg_ppc_ppcbrowser", 'W'}}},
        {0xA82D, "_Pack11", {{0x100, "lg_edition_initeditionpackversion", 'W'}}},
        {0xA88F,
         "_OSDispatch",
         {{0x2, "lg_process_osdispatch0002", 'W'},
          {0x15, "lg_memory_tempmaxmem", 'L'},
          {0x16, "lg_memory_temptopmem", 'A'},
          {0x18, "lg_memory_tempfreemem", 'L'},
          {0x1D, "lg_memory_tempnewhandle", 'A'},
          {0x1E, "lg_memory_temphlock", 'v'},
          {0x1F, "lg_memory_temphunlock", 'v'},
          {0x20, "lg_memory_tempdisposehandle", 'v'},
          {0x33, "lg_eppc_accepthighlevelevent", 'W'},
          {0x34, "lg_eppc_posthighlevelevent", 'W'},
          {0x35, "lg_eppc_getprocessserialnumberfromportname", 'W'},
          {0x37, "lg_process_getcurrentprocess", 'W'},
          {0x38, "lg_process_getnextprocess", 'W'},
          {0x39, "lg_process_getfrontprocesstrap", 'W'},
          {0x3A, "lg_process_getprocessinformation", 'W'},
          {0x3B, "lg_process_setfrontprocess", 'W'},
          {0x3C, "lg_process_wakeupprocess", 'W'},
          {0x3D, "lg_process_sameprocess", 'W'},
          {0x40, "lg_process_osdispatch0040", 'W'},
          {0x41, "lg_process_osdispatch0041", 'W'},
          {0x42, "lg_process_osdispatch0042", 'W'},
          {0x45, "lg_eppc_getspecifichighlevelevent", 'B'},
          {0x46, "lg_eppc_getportnamefromprocessserialnumber", 'W'}}},
        {0xA9E9,
         "_Pack2",
         {{0x0, "lg_package_dibadmount", 'W'},
          {0x2, "lg_package_diload", 'v'},
          {0x4, "lg_package_diunload", 'v'},
          {0x6, "lg_package_diformat", 'W'},
          {0x8, "lg_package_diverify", 'W'},
          {0xA, "lg_package_dizero", 'W'}}},
        {0xA9EA,
         "_Pack3",
         {{0x1, "lg_package_sfputfile", 'v'},
          {0x2, "lg_package_sfgetfile", 'v'},
          {0x3, "lg_package_sfpputfile", 'v'},
          {0x4, "lg_package_sfpgetfile", 'v'},
          {0x5, "lg_package_standardputfile", 'v'},
          {0x6, "lg_package_standardgetfile", 'v'},
          {0x7, "lg_package_customputfile", 'v'},
          {0x8, "lg_package_customgetfile", 'v'}}},
        {0xAA52,
         "_HighLevelFSDispatch",
         {{0x1, "lg_file_fsmakefsspec", 'W'},
          {0x2, "lg_file_fspopendf", 'W'},
          {0x3, "lg_file_fspopenrf", 'W'},
          {0x4, "lg_file_fspcreate", 'W'},
          {0x5, "lg_file_fspdircreate", 'W'},
          {0x6, "lg_file_fspdelete", 'W'},
          {0x7, "lg_file_fspgetfinfo", 'W'},
          {0x8, "lg_file_fspsetfinfo", 'W'},
          {0x9, "lg_file_fspsetflock", 'W'},
          {0xA, "lg_file_fsprstflock", 'W'},
          {0xB, "lg_file_fsprename", 'W'},
          {0xC, "lg_file_fspcatmove", 'W'},
          {0xD, "lg_resource_fspopenresfile", 'W'},
          {0xE, "lg_resource_fspcreateresfile", 'v'},
          {0xF, "lg_file_fspexchangefiles", 'W'}}},
        {0xABF2,
         "_ThreadDispatch",
         {{0xB, "lg_thread_threadbegincritical", 'W'},
          {0xC, "lg_thread_threadendcritical", 'L'},
          {0x205, "lg_thread_yieldtothread", 'L'},
          {0x206, "lg_thread_getcurrentthread", 'L'},
          {0x209, "lg_thread_setthreadscheduler", 'W'},
          {0x20E, "lg_thread_getthreadcurrenttaskref", 'W'},
          {0x402, "lg_thread_getfreethreadcount", 'L'},
          {0x407, "lg_thread_getthreadstate", 'L'},
          {0x410, "lg_thread_setthreadreadygiventaskref", 'W'},
          {0x413, "lg_thread_getdefaultthreadstacksize", 'W'},
          {0x414, "lg_thread_threadcurrentstackspace", 'W'},
          {0x501, "lg_thread_createthreadpool", 'W'},
          {0x504, "lg_thread_disposethread", 'L'},
          {0x508, "lg_thread_setthreadstate", 'W'},
          {0x512, "lg_thread_setthreadstateendcritical", 'W'},
          {0x60D, "lg_thread_setdebuggernotificationprocs", 'W'},
          {0x60F, "lg_thread_getthreadstategiventaskref", 'W'},
          {0x611, "lg_thread_setthreadterminator", 'W'},
          {0x615, "lg_thread_getspecificfreethreadcount", 'L'},
          {0x70A, "lg_thread_setthreadswitcher", 'W'},
          {0xE03, "lg_thread_newthread", 'L'},
          {0x303C, "lg_thread_yieldtoanythread", 'W'}}},
    };
}

// Checks two readings of the rows: the run-time dispatcher_info for selector and handler, and the
// expansion in row_kinds for the shape of the result, which the first comparison does not cover.
TEST(DispatchSystemCensus, EachDispatcherHasExactlyTheRowsOfItsTable)
{
    const std::vector<DispatcherTable> tables = toolbox_tables();
    const std::vector<lg::dispatcher_info> dispatchers = system_dispatchers();
    // Fatal on purpose, because the loop below indexes dispatchers with the positions of tables
    // and would run past the end of a shorter list.
    ASSERT_EQ(std::size(dispatchers), tables.size());
    const std::vector<RowKind> kinds = row_kinds();
    std::size_t total = 0;
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const DispatcherTable &t = tables[k];
        const lg::dispatcher_info &d = dispatchers[k];
        SCOPED_TRACE(t.name);
        EXPECT_EQ(d.word, t.word);
        EXPECT_STREQ(d.name, t.name);
        // Index 0 is the placeholder, so _FSDispatch with 31 handled selectors must report 32 and
        // _Pack9 with one must report 2. A mismatch ends the test here, before the remaining
        // tables are compared.
        ASSERT_EQ(d.count, t.rows.size() + 1) << "one row per handled selector, after the placeholder";
        // Keyed by selector, so the order of rows within a dispatcher is free, and a failure
        // prints both complete maps.
        std::map<UInt32, std::string> expected, actual;
        for (const Handled &h : t.rows)
            expected[h.selector] = h.handler;
        // Starts at 1 to pass over the placeholder. emplace refuses a selector it already holds,
        // which exposes a duplicate that filling the map by assignment would silently overwrite.
        for (std::size_t i = 1; i < d.count; ++i)
            EXPECT_TRUE(actual.emplace(d.rows[i].selector, d.rows[i].handler).second) << "selector twice";
        EXPECT_EQ(actual, expected);
        for (const Handled &h : t.rows) {
            SCOPED_TRACE(h.handler);
            bool found = false;
            // A linear search is enough for so few rows. Both word and selector must match, since
            // small selectors recur: 0x1 is handled by _FSDispatch, _PPC and _Pack3 among others.
            for (const RowKind &r : kinds) {
                if (r.word == t.word && r.selector == h.selector) {
                    EXPECT_EQ(r.result, h.result) << "how the dispatcher shapes the result";
                    found = true;
                }
            }
            // Without this, a row absent from row_kinds would pass unnoticed, because the
            // comparison of letters inside the loop would simply not run.
            EXPECT_TRUE(found);
        }
        total += t.rows.size();
    }
    // The terms stand in table order and add up to 143. As total counts the handwritten rows, this
    // catches a line lost from toolbox_tables even if the same row went missing from the .def
    // file. The u on the first term makes the sum unsigned, to match std::size_t.
    EXPECT_EQ(total, 31u + 11 + 14 + 1 + 10 + 1 + 1 + 23 + 6 + 8 + 15 + 22);
}

// States the selectors of _FSDispatch and _OSDispatch a second time, in decimal and as ranges,
// independently of the hexadecimal tables above.
TEST(DispatchSystemCensus, FileSystemDispatchHandlesTheListedSelectorsAndNoOther)
{
    /* 1, 2, 5 to 11, 16, 17, 20 to 24, 26, 27, 32, 34 to 37, 39, 40, 42,
     * 45, 48, 50, 56 and 57. */
    std::set<UInt32> expected = {1, 2, 16, 17, 26, 27, 32, 39, 40, 42, 45, 48, 50, 56, 57};
    // The ranges include both ends: 5 to 11 adds seven, 20 to 24 five and 34 to 37 four. With the
    // fifteen listed singly that makes the 31 rows of the census.
    for (UInt32 s = 5; s <= 11; ++s)
        expected.insert(s);
    for (UInt32 s = 20; s <= 24; ++s)
        expected.insert(s);
    for (UInt32 s = 34; s <= 37; ++s)
        expected.insert(s);
    const std::vector<lg::dispatcher_info> dispatchers = system_dispatchers();
    ASSERT_FALSE(dispatchers.empty());
    // Relies on 0xA060 being the first word passed in system_dispatchers; the assertion before it
    // guards the access against an empty list.
    const lg::dispatcher_info &d = dispatchers[0];
    std::set<UInt32> actual;
    for (std::size_t i = 1; i < d.count; ++i)
        actual.insert(d.rows[i].selector);
    EXPECT_EQ(actual, expected);

    /* _OSDispatch: 2, 21, 22, 24, 29 to 32, 51 to 53, 55 to 61, 64 to 66,
     * 69 and 70. */
    std::set<UInt32> os_expected = {2, 21, 22, 24, 69, 70};
    // The first element is spelled std::pair so that the type of the list can be deduced; the bare
    // braces after it then convert to that type. The ranges add 4, 3, 7 and 3 selectors to the six
    // above, which gives the 23 rows of _OSDispatch.
    for (auto [a, b] : {std::pair{29u, 32u}, {51u, 53u}, {55u, 61u}, {64u, 66u}})
        for (UInt32 s = a; s <= b; ++s)
            os_expected.insert(s);
    std::set<UInt32> os_actual;
    // Finds the dispatcher by its word and not by position. Were it absent, os_actual would stay
    // empty and the comparison below would fail.
    for (const lg::dispatcher_info &od : dispatchers)
        if (od.word == 0xA88F)
            for (std::size_t i = 1; i < od.count; ++i)
                os_actual.insert(od.rows[i].selector);
    EXPECT_EQ(os_actual, os_expected);
}

/* ---- Rows and the entry points that reach them ------------------------ */

TEST(DispatchSystemCensus, EveryEntryPointPassesWhatItsRowUnpacks)
{
    /* The plain PBOpenDF forms pass a ParamBlockRec where the HFS forms pass
     * an HParamBlockRec; the handler reads the directory only in the HFS
     * form, and every other field it reads sits alike in both. */
    const std::set<std::string> plain_open_df = {"PBOpenDFSync", "PBOpenDFAsync"};
    // Holds addresses of rows and not copies, so the rows themselves must outlive the temporary
    // vector that system_dispatchers returns.
    std::map<std::pair<unsigned, UInt32>, const lg::selector_row *> rows;
    for (const lg::dispatcher_info &d : system_dispatchers())
        for (std::size_t i = 1; i < d.count; ++i)
            rows[{d.word, d.rows[i].selector}] = &d.rows[i];
    // Guards against a loop that passes because it skips everything: entry points without a row
    // are passed over silently, so a row that disappeared would show up only as a total below the
    // expected 118.
    int matched = 0;
    for (const lorvo_test::SelectorEntry &e :
         lorvo_test::selector_entries_of({"Aliases.def", "DiskInit.def", "Editions.def", "Files.def", "Folders.def",
                                          "Memory.def", "Processes.def", "Sound.def", "StandardFile.def"})) {
        if (e.shape == lorvo_test::EntryShape::SelectorBlock)
            continue; /* _PrGlue's form: none of these families */
        SCOPED_TRACE(e.name);
        // An Operating System trap word carries flag bits in bits 8 to 11, and several words reach
        // one dispatcher; masking turns 0xA660 into 0xA060, the word the rows are filed under. A
        // Toolbox word must stay whole, because the same mask would turn 0xA88F into 0xA08F and
        // the lookup would miss.
        const unsigned word = (e.word & kLgTrapToolboxBit) ? e.word : (e.word & 0xF0FF);
        auto it = rows.find({word, e.selector});
        if (it == rows.end())
            continue; /* a call that stops */
        // Counted before the special case below, so the two plain PBOpenDF forms are part of the
        // total.
        ++matched;
        // For these two names the signatures differ by design, so each side is checked against its
        // own spelled-out type. The extra parentheses around signature_name keep the macro from
        // splitting its arguments at the comma between the template arguments.
        if (plain_open_df.count(e.name)) {
            EXPECT_STREQ(e.signature, (lg::signature_name<OSErr, ParamBlockRec *>()));
            EXPECT_STREQ(it->second->signature, (lg::signature_name<OSErr, HParamBlockRec *>()));
            continue;
        }
        EXPECT_STREQ(e.signature, it->second->signature) << "the row unpacks what the entry point packs";
    }
    /* Entry points with a case: 63 file calls through _FSDispatch, 10
     * folder and alias calls, 13 FSSpec calls, 7 temporary-memory and 11
     * process calls, 6 disk-initialization and 8 Standard File calls. */
    EXPECT_EQ(matched, 63 + 10 + 13 + 7 + 11 + 6 + 8);
}

/* ---- Selectors without a case ----------------------------------------- */

class DispatchSystemTest : public lorvo_test::TrapTablesTest {};
using DispatchSystemDeathTest = DispatchSystemTest;

using lorvo_test::call_selector;

// Word and selector are template arguments so that each instantiation is a plain function without
// parameters, whose address fits in the list of calls below.
template <UInt16 Word, UInt32 Selector>
void call_fs_with_selector()
{
    // A real, zeroed block, so that the entry point is handed a valid address and the selector is
    // what is being tested.
    HParamBlockRec pb{};
    lg_trap_fs_selector_entry<Word, Selector, HParamBlockRec>(&pb);
}

// The selectors sit next to handled ones: 58 follows the last of _FSDispatch, 4 and 0x36 fall in
// gaps, and 12 continues the even steps of _Pack2. The test fails if one of these gains a row, and
// another unhandled selector must then be chosen.
TEST_F(DispatchSystemDeathTest, SelectorsWithoutACaseStopNamingTheDispatcher)
{
    // Each entry gives a label, a call and a pattern for the message. The patterns are regular
    // expressions, hence the escaped parentheses. The _FSDispatch pattern expects 0xa660, the word
    // as called, beside the name of the dispatcher filed under 0xA060.
    lorvo_test::expect_each_stops({
        {"_FSDispatch 58", &call_fs_with_selector<0xA660, 58>, "0xa660 \\(_FSDispatch\\)"},
        {"_PPC 11", &call_selector<0xA0DD, 11>, "0xa0dd \\(_PPC\\)"},
        {"_SoundDispatch 0x02240018", &call_selector<0xA800, 0x02240018>, "0xa800 \\(_SoundDispatch\\)"},
        {"_ResourceDispatch 2", &call_selector<0xA822, 2>, "0xa822 \\(_ResourceDispatch\\)"},
        {"_AliasDispatch 4", &call_selector<0xA823, 4>, "0xa823 \\(_AliasDispatch\\)"},
        {"_AliasDispatch 13", &call_selector<0xA823, 13>, "0xa823 \\(_AliasDispatch\\)"},
        {"_Pack9 0x0D01", &call_selector<0xA82B, 0x0D01>, "0xa82b \\(_Pack9\\)"},
        {"_Pack11 0x0206", &call_selector<0xA82D, 0x0206>, "0xa82d \\(_Pack11\\)"},
        {"_OSDispatch 0x36", &call_selector<0xA88F, 0x36>, "0xa88f \\(_OSDispatch\\)"},
        {"LaunchDeskAccessory", [] { LaunchDeskAccessory(nullptr, nullptr); }, "0xa88f \\(_OSDispatch\\)"},
        {"FindCodec", [] { FindCodec(0, nullptr, nullptr, nullptr); }, "0xaaa3 \\(AAA3\\)"},
        {"_OSDispatch 71", &call_selector<0xA88F, 71>, "0xa88f \\(_OSDispatch\\)"},
        {"_Pack2 12", &call_selector<0xA9E9, 12>, "0xa9e9 \\(_Pack2\\)"},
        {"_Pack3 9", &call_selector<0xA9EA, 9>, "0xa9ea \\(_Pack3\\)"},
        {"_HighLevelFSDispatch 16", &call_selector<0xAA52, 16>, "0xaa52 \\(_HighLevelFSDispatch\\)"},
        {"_ThreadDispatch 0x0305", &call_selector<0xABF2, 0x0305>, "0xabf2 \\(_ThreadDispatch\\)"},
    });
}

} // namespace
