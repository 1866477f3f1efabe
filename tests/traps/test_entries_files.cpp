/* File Manager and Device Manager entry points: the parameter-block calls
 * (their trap words, the ioTrap and ioCmdAddr they store before the handler
 * runs, the _FSDispatch block), the call-by-value glue (the block it builds,
 * the outputs it copies back, the free-space product of GetVInfo), and the
 * FSSpec glue that goes on only when its FSSpec could be made. Handlers are
 * recording fakes patched into the slots. */
#include "tests/traps/dispatch_test_support.h"
#include "tests/traps/trap_test_support.h"

#include <mac/Devices.h>
#include <mac/Files.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using lorvo_test::as_proc;
using lorvo_test::EntryRow;
using lorvo_test::EntryShape;
using lorvo_test::pb_answer;
using lorvo_test::pb_seen;
using lorvo_test::PBSeen;
using lorvo_test::record_fs;
using lorvo_test::record_pb;

/* ---- Rows of the two families, as the interface expands them ---------- */

std::vector<EntryRow> file_rows()
{
    // The census tests read the interface through this one list, drawn from the same two .def
    // files that kPBCases expands further down, so the words checked here belong to the entry
    // points called there.
    return lorvo_test::entry_rows_of({"Devices.def", "Files.def"});
}

/* ---- The parameter-block calls as the Toolbox lists them ---------------
 * Forms: S Sync (0xA0nn), A Async (0xA4nn), H the HFS Sync (PBH..., 0xA2nn),
 * h the HFS Async (0xA6nn), I Immed (0xA2nn), P the plain name (0xA0nn). */
struct SlotCall {
    // The name without its PB or PBH prefix and its Sync, Async or Immed suffix; form_name puts
    // these around it.
    const char *call;
    unsigned slot;
    // One expected entry point per letter. Open with "SAIHh" stands for PBOpenSync 0xA000,
    // PBOpenAsync 0xA400, PBOpenImmed 0xA200, PBHOpenSync 0xA200 and PBHOpenAsync 0xA600.
    const char *forms;
};

// AllocContig has no row: it shares slot 0x10 with Allocate but carries bit 0x200 under a plain PB
// name, which no form letter yields, so the census adds its two words by hand.
const SlotCall kSlotCalls[] = {
    {"Open", 0x00, "SAIHh"},     {"Close", 0x01, "SAI"},       {"Read", 0x02, "SAI"},       {"Write", 0x03, "SAI"},
    {"Control", 0x04, "SAI"},    {"Status", 0x05, "SAI"},      {"KillIO", 0x06, "SAI"},     {"GetVInfo", 0x07, "SAHh"},
    {"Create", 0x08, "SAHh"},    {"Delete", 0x09, "SAHh"},     {"OpenRF", 0x0A, "SAHh"},    {"Rename", 0x0B, "SAHh"},
    {"GetFInfo", 0x0C, "SAHh"},  {"SetFInfo", 0x0D, "SAHh"},   {"UnmountVol", 0x0E, "P"},   {"MountVol", 0x0F, "P"},
    {"Allocate", 0x10, "SA"},    {"GetEOF", 0x11, "SA"},       {"SetEOF", 0x12, "SA"},      {"FlushVol", 0x13, "SA"},
    {"GetVol", 0x14, "SAHh"},    {"SetVol", 0x15, "SAHh"},     {"Eject", 0x17, "P"},        {"GetFPos", 0x18, "SA"},
    {"OffLine", 0x35, "P"},      {"SetFLock", 0x41, "SAHh"},   {"RstFLock", 0x42, "SAHh"},  {"SetFVers", 0x43, "SA"},
    {"SetFPos", 0x44, "SA"},     {"FlushFile", 0x45, "SA"},
};

/* _FSDispatch calls: the words of the synchronous and asynchronous forms;
 * the HFS forms are always 0xA260 and 0xA660. */
struct FSCall {
    const char *call;
    unsigned selector;
    const char *forms;
    // Used for the S and P forms. A row with only H and h forms leaves this and async_word at 0,
    // since the census takes fixed words for those two letters.
    unsigned sync_word;
    // Zero where the row has no A form, as for the P rows.
    unsigned async_word;
};

// The selector, not the word, tells these calls apart, since they share one OS slot. A few rows
// use 0xA060 and 0xA460 instead of the HFS words, so the words have to be listed rather than
// computed from the form letter.
const FSCall kFSCalls[] = {
    /* handled by the dispatcher */
    {"OpenWD", 0x01, "SA", 0xA260, 0xA660},
    {"CloseWD", 0x02, "SA", 0xA260, 0xA660},
    {"CatMove", 0x05, "SA", 0xA260, 0xA660},
    {"DirCreate", 0x06, "SA", 0xA260, 0xA660},
    {"GetWDInfo", 0x07, "SA", 0xA260, 0xA660},
    {"GetFCBInfo", 0x08, "SA", 0xA260, 0xA660},
    {"GetCatInfo", 0x09, "SA", 0xA260, 0xA660},
    {"SetCatInfo", 0x0A, "SA", 0xA260, 0xA660},
    {"SetVInfo", 0x0B, "SA", 0xA260, 0xA660},
    {"LockRange", 0x10, "SA", 0xA260, 0xA660},
    {"UnlockRange", 0x11, "SA", 0xA260, 0xA660},
    {"CreateFileIDRef", 0x14, "SA", 0xA260, 0xA660},
    {"DeleteFileIDRef", 0x15, "SA", 0xA260, 0xA660},
    {"ResolveFileIDRef", 0x16, "SA", 0xA260, 0xA660},
    {"ExchangeFiles", 0x17, "SA", 0xA260, 0xA660},
    {"CatSearch", 0x18, "SA", 0xA260, 0xA660},
    {"OpenDF", 0x1A, "SAHh", 0xA060, 0xA460},
    {"MakeFSSpec", 0x1B, "SA", 0xA260, 0xA660},
    {"DTGetPath", 0x20, "P", 0xA260, 0},
    {"DTAddIcon", 0x22, "SA", 0xA260, 0xA660},
    {"DTGetIcon", 0x23, "SA", 0xA260, 0xA660},
    {"DTGetIconInfo", 0x24, "SA", 0xA260, 0xA660},
    {"DTAddAPPL", 0x25, "SA", 0xA260, 0xA660},
    {"DTGetAPPL", 0x27, "SA", 0xA260, 0xA660},
    {"DTSetComment", 0x28, "SA", 0xA260, 0xA660},
    {"DTGetComment", 0x2A, "SA", 0xA260, 0xA660},
    {"DTGetInfo", 0x2D, "SA", 0xA260, 0xA660},
    {"GetVolParms", 0x30, "Hh", 0, 0},
    {"GetDirAccess", 0x32, "Hh", 0, 0},
    {"OpenDeny", 0x38, "Hh", 0, 0},
    {"OpenRFDeny", 0x39, "Hh", 0, 0},
    /* not handled: these stop */
    {"XGetVolInfo", 18, "SA", 0xA060, 0xA460},
    {"DTCloseDown", 33, "P", 0xA260, 0},
    {"DTRemoveAPPL", 38, "SA", 0xA260, 0xA660},
    {"DTRemoveComment", 41, "SA", 0xA260, 0xA660},
    {"DTFlush", 43, "SA", 0xA260, 0xA660},
    {"DTReset", 44, "SA", 0xA260, 0xA660},
    {"DTOpenInform", 46, "P", 0xA060, 0},
    {"DTDelete", 47, "SA", 0xA060, 0xA460},
    {"HGetLogInInfo", 49, "SA", 0xA260, 0xA660},
    {"HSetDirAccess", 51, "SA", 0xA260, 0xA660},
    {"HMapID", 52, "SA", 0xA260, 0xA660},
    {"HMapName", 53, "SA", 0xA260, 0xA660},
    {"HCopyFile", 54, "SA", 0xA260, 0xA660},
    {"HMoveRename", 55, "SA", 0xA260, 0xA660},
    {"GetVolMountInfoSize", 63, "P", 0xA260, 0},
    {"GetVolMountInfo", 64, "P", 0xA260, 0},
    {"VolumeMount", 65, "P", 0xA260, 0},
    {"Share", 66, "SA", 0xA260, 0xA660},
    {"Unshare", 67, "SA", 0xA260, 0xA660},
    {"GetUGEntry", 68, "SA", 0xA260, 0xA660},
    {"GetForeignPrivs", 96, "SA", 0xA260, 0xA660},
    {"SetForeignPrivs", 97, "SA", 0xA260, 0xA660},
};

// The H of an HFS form belongs to the prefix: GetVolParms with 'H' becomes PBHGetVolParmsSync.
// Rows such as HCopyFile carry the H in the call name itself and use 'S', which gives
// PBHCopyFileSync by the other path.
std::string form_name(const char *call, char form)
{
    switch (form) {
    case 'S':
        return std::string("PB") + call + "Sync";
    case 'A':
        return std::string("PB") + call + "Async";
    case 'H':
        return std::string("PBH") + call + "Sync";
    case 'h':
        return std::string("PBH") + call + "Async";
    case 'I':
        return std::string("PB") + call + "Immed";
    default:
        return std::string("PB") + call;
    }
}

// Flag bits that are ORed onto 0xA000 and the slot number. For GetFInfo in its 'h' form that is
// 0xA000 | 0x600 | 0x0C = 0xA60C. 'H' and 'I' give the same bit, so a call that has both forms has
// two names for one word.
unsigned form_bits(char form)
{
    switch (form) {
    case 'A':
        return 0x400;
    case 'H':
    case 'I':
        return 0x200;
    case 'h':
        return 0x600;
    default:
        return 0;
    }
}

TEST(EntryFilesCensus, ParameterBlockCallsHaveTheWordsOfTheirForms)
{
    // Keyed by the full entry point name, with the trap word and the selector as the value. Slot
    // calls have selector 0, which lets both families share one map and one comparison.
    std::map<std::string, std::pair<unsigned, unsigned long>> expected;
    for (const SlotCall &c : kSlotCalls)
        for (const char *f = c.forms; *f; ++f)
            expected[form_name(c.call, *f)] = {0xA000 | form_bits(*f) | c.slot, 0};
    expected["PBAllocContigSync"] = {0xA210, 0};
    expected["PBAllocContigAsync"] = {0xA610, 0};
    for (const FSCall &c : kFSCalls) {
        for (const char *f = c.forms; *f; ++f) {
            // The HFS letters ignore the row's own words. OpenDF shows why this matters: its S and
            // A forms are 0xA060 and 0xA460, while H and h give 0xA260 and 0xA660.
            unsigned word = *f == 'A' ? c.async_word : *f == 'H' ? 0xA260 : *f == 'h' ? 0xA660 : c.sync_word;
            expected[form_name(c.call, *f)] = {word, c.selector};
        }
    }

    std::map<std::string, std::pair<unsigned, unsigned long>> actual;
    for (const EntryRow &r : file_rows()) {
        // The remaining shapes, plain traps and selector traps, are compared in the next test.
        // Together the two tests look at four shapes of row.
        if (r.shape != EntryShape::ParamBlock && r.shape != EntryShape::FSSelector)
            continue;
        // emplace does not replace an entry that is already there, so a name that occurs twice in
        // the .def files fails here instead of vanishing into the map.
        EXPECT_TRUE(actual.emplace(r.name, std::make_pair(r.word, r.selector)).second) << "twice: " << r.name;
        if (r.shape == EntryShape::FSSelector) {
            // The mask 0xF9FF drops the two form bits 0x400 and 0x200, so 0xA060, 0xA260, 0xA460
            // and 0xA660 all reduce to 0xA060.
            EXPECT_EQ(r.word & 0xF9FF, 0xA060u) << r.name << " goes through _FSDispatch";
        }
    }
    // Comparing whole maps works in both directions: a row missing from the interface fails, and
    // so does a new row that the tables above do not list. Whoever adds a parameter-block call
    // must also extend those tables and the count below.
    EXPECT_EQ(actual, expected);
    /* 89 forms on the OS slots, 63 that _FSDispatch handles, 39 that stop. */
    EXPECT_EQ(expected.size(), 191u);
    EXPECT_EQ(actual.at("PBHOpenSync"), actual.at("PBOpenImmed")) << "one word, two names";
}

TEST(EntryFilesCensus, OtherFileAndDeviceCallsHaveTheirWords)
{
    // Several names may share a word here. DrvrInstall and DriverInstall are both 0xA03D, and
    // DriverInstallReserveMem is the same slot with bit 0x400 added. The FSSpec calls all use
    // 0xAA52 and differ only in the selector.
    const std::map<std::string, std::pair<unsigned, unsigned long>> expected = {
        {"InitFS", {0xA06C, 0}},
        {"FInitQueue", {0xA016, 0}},
        {"AddDriveTrap", {0xA04E, 0}},
        {"DrvrInstall", {0xA03D, 0}},
        {"DriverInstall", {0xA03D, 0}},
        {"DriverInstallReserveMem", {0xA43D, 0}},
        {"DrvrRemove", {0xA03E, 0}},
        {"OpenDeskAcc", {0xA9B6, 0}},
        {"CloseDeskAcc", {0xA9B7, 0}},
        {"FSMakeFSSpec", {0xAA52, 0x1}},
        {"FSpOpenDF", {0xAA52, 0x2}},
        {"FSpOpenRF", {0xAA52, 0x3}},
        {"FSpCreate", {0xAA52, 0x4}},
        {"FSpDirCreate", {0xAA52, 0x5}},
        {"FSpDelete", {0xAA52, 0x6}},
        {"FSpGetFInfo", {0xAA52, 0x7}},
        {"FSpSetFInfo", {0xAA52, 0x8}},
        {"FSpSetFLock", {0xAA52, 0x9}},
        {"FSpRstFLock", {0xAA52, 0xA}},
        {"FSpRename", {0xAA52, 0xB}},
        {"FSpCatMove", {0xAA52, 0xC}},
        {"FSpExchangeFiles", {0xAA52, 0xF}},
    };
    std::map<std::string, std::pair<unsigned, unsigned long>> actual;
    for (const EntryRow &r : file_rows())
        if (r.shape == EntryShape::Trap || r.shape == EntryShape::Selector)
            actual[r.name] = {r.word, r.selector};
    EXPECT_EQ(actual, expected);
}

/* ---- Calling every parameter-block entry point ------------------------- */

/* What a recording dispatcher answers: a 16-bit code under high garbage. */
constexpr std::intptr_t kWideAnswer = static_cast<std::intptr_t>(0x7F123456FFCEll);

struct PBRun {
    // What the entry point returned, already narrowed to OSErr.
    OSErr result;
    // The address of storage local to run_pb, which is gone once run_pb has returned. It serves
    // for comparing with the address the handler saw and must not be dereferenced.
    const void *block;
    // True when each byte of the block outside ioTrap and ioCmdAddr still holds 0xA5 after the
    // call.
    bool rest_untouched;
    // The recorder that was patched into the slot, which is the value ioCmdAddr must have held.
    lg_trap_proc slot_proc;
};

/* Calls the entry point with a block full of 0xA5: only ioTrap and
 * ioCmdAddr may change on the way to the handler. */
template <auto Entry, typename PB, bool FS>
PBRun run_pb(UInt16 word)
{
    // FS chooses between the two kinds of handler: a slot call hands over the parameter block
    // directly, while a dispatched call wraps it in a SelectorParamBlock. A recorder of the wrong
    // kind would misread its argument.
    lg_trap_proc recorder = FS ? reinterpret_cast<lg_trap_proc>(&record_fs<PB>)
                               : reinterpret_cast<lg_trap_proc>(&record_pb<PB>);
    // The mask removes the form bits, so the synchronous, asynchronous and HFS words of a call
    // patch the same slot. 0xA60C and 0xA20C both land on 0x0C.
    lg_os_traptable[word & kLgOSSlotMask] = recorder;
    // Raw bytes rather than a PB object, so that padding and union members outside the active one
    // carry the pattern and take part in the comparison too.
    alignas(PB) unsigned char storage[sizeof(PB)];
    std::memset(storage, 0xA5, sizeof storage);
    PB *pb = reinterpret_cast<PB *>(storage);
    PBRun run{};
    // The recorder runs inside this call and notes ioTrap and ioCmdAddr at that moment. The lines
    // below overwrite both fields, so their values have to be judged from pb_seen and not from the
    // block.
    run.result = Entry(pb);
    run.block = pb;
    run.slot_proc = recorder;
    // Puts the fill pattern back into the two fields that are allowed to change. After that a
    // single memcmp over the whole block shows whether anything else was written.
    pb->ioTrap = 0xA5A5;
    std::memset(static_cast<void *>(&pb->ioCmdAddr), 0xA5, sizeof pb->ioCmdAddr);
    unsigned char pattern[sizeof(PB)];
    std::memset(pattern, 0xA5, sizeof pattern);
    run.rest_untouched = std::memcmp(storage, pattern, sizeof storage) == 0;
    return run;
}

/* The same call with a nil block: the handler gets it as it is. */
template <auto Entry, typename PB, bool FS>
OSErr run_pb_nil(UInt16 word)
{
    lg_os_traptable[word & kLgOSSlotMask] = FS ? reinterpret_cast<lg_trap_proc>(&record_fs<PB>)
                                               : reinterpret_cast<lg_trap_proc>(&record_pb<PB>);
    // The entry point has to skip its stores into ioTrap and ioCmdAddr here, as there is no block
    // to store into, and still call the handler.
    return Entry(nullptr);
}

// One row per parameter-block entry point. The entry points take different block types, so each is
// bound as a template argument of run_pb and run_pb_nil, and the table can hold plain function
// pointers of one type.
struct PBCase {
    const char *name;
    UInt16 word;
    UInt32 selector;
    // True for the _FSDispatch calls, whose handler also receives a selector and answers through
    // pb_dispatcher_answer in the recorded call.
    bool fs;
    PBRun (*run)(UInt16 word);
    OSErr (*run_nil)(UInt16 word);
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY
// The .def files also contain plain and selector traps. These two macros expand to nothing, so
// such rows leave no trace in kPBCases.
#define LG_ENTRY(...)
#define LG_SELECTOR_ENTRY(...)
// Slot calls have no selector, hence the 0. The name is used twice: quoted for the trace output,
// and bare as the function that the templates call.
#define LG_PB_ENTRY(name, word, pbtype) \
    {#name, word, 0, false, &run_pb<name, pbtype, false>, &run_pb_nil<name, pbtype, false>},
// The same row shape as above, with the selector kept and the template flag true so that the
// dispatching recorder is installed.
#define LG_FS_SELECTOR_ENTRY(name, word, selector, pbtype) \
    {#name, word, selector, true, &run_pb<name, pbtype, true>, &run_pb_nil<name, pbtype, true>},
// Including the .def files here turns each of their parameter-block rows into an initializer. A
// new row is therefore exercised by the tests below without further code, apart from the expected
// count.
const PBCase kPBCases[] = {
#include <mac/entries/Devices.def>
#include <mac/entries/Files.def>
};
#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY

// Declared ahead of its definition because the fixture's SetUp calls it, while the state it clears
// is defined with the glue tests further down.
void reset_glue_recorder();

// The recorders keep what they saw in globals, so each test starts by clearing them. The base
// class goes first, and the handlers a test needs are patched in afterwards by the test itself.
class EntryFilesTest : public lorvo_test::TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        pb_seen = PBSeen{};
        // The low 16 bits of kWideAnswer are 0xFFCE, which is -50 as an OSErr. The bits above them
        // must be lost on the way back to the caller.
        lorvo_test::pb_dispatcher_answer = kWideAnswer;
        reset_glue_recorder();
    }
};

TEST_F(EntryFilesTest, EveryParameterBlockCallStoresItsWordAndHandlerBeforeTheHandlerRuns)
{
    // Ties the expanded table to the 191 names counted in the census, so that a loop over a
    // shortened table cannot pass unnoticed.
    ASSERT_EQ(std::size(kPBCases), 191u);
    OSErr answer = -100;
    for (const PBCase &c : kPBCases) {
        SCOPED_TRACE(c.name);
        pb_seen = PBSeen{};
        // A different answer for each case, from -101 for the first to -291 for the last, so a
        // result left over from the previous call cannot look right.
        pb_answer = --answer;
        PBRun run = c.run(c.word);
        // An assertion rather than an expectation, because the checks that follow mean nothing if
        // the recorder was not reached.
        ASSERT_EQ(pb_seen.calls, 1);
        EXPECT_EQ(pb_seen.trap, c.word);
        EXPECT_EQ(pb_seen.io_trap, c.word) << "ioTrap is written before the handler runs";
        // ioCmdAddr must hold the handler that is in the slot at the time of the call, which is
        // the recorder patched in a moment before.
        EXPECT_EQ(reinterpret_cast<lg_trap_proc>(pb_seen.io_cmd_addr), run.slot_proc);
        EXPECT_EQ(pb_seen.block, run.block) << "the caller's block itself";
        EXPECT_TRUE(run.rest_untouched) << "nothing but ioTrap and ioCmdAddr changes on the way";
        if (c.fs) {
            // The recorder notes the selector in two places, in the block and as an argument, and
            // both must agree with the row.
            EXPECT_EQ(pb_seen.block_selector, c.selector);
            EXPECT_EQ(pb_seen.selector_argument, c.selector);
            EXPECT_EQ(run.result, -50) << "the dispatcher's answer narrowed to 16 bits";
        } else {
            EXPECT_EQ(run.result, answer);
        }
        // Still the word of this call after it has returned, so the entry point does not put an
        // earlier value back.
        EXPECT_EQ(lg_current_trap, c.word);
    }
}

TEST_F(EntryFilesTest, ANilParameterBlockReachesTheHandlerUntouched)
{
    for (const PBCase &c : kPBCases) {
        SCOPED_TRACE(c.name);
        pb_seen = PBSeen{};
        // A cleared PBSeen could not tell a recorded nil from no recording at all. Starting from a
        // non-nil address makes the nullptr check below prove that the handler really received
        // nil.
        pb_seen.block = &pb_seen; /* anything but nil */
        // paramErr is -50, the same code that kWideAnswer narrows to. One expected result
        // therefore suits the slot calls and the dispatched calls alike.
        pb_answer = paramErr;
        const OSErr result = c.run_nil(c.word);
        ASSERT_EQ(pb_seen.calls, 1);
        EXPECT_EQ(pb_seen.trap, c.word);
        EXPECT_EQ(pb_seen.block, nullptr);
        EXPECT_EQ(result, paramErr);
        if (c.fs) {
            EXPECT_EQ(pb_seen.block_selector, c.selector);
        }
    }
}

TEST_F(EntryFilesTest, OpenDataForkFormsReachOneHandlerToldApartByIoTrap)
{
    // One patch is enough for the four calls, as their words differ only in the form bits and
    // share slot 0x60.
    lg_os_traptable[0x60] = reinterpret_cast<lg_trap_proc>(&record_fs<HParamBlockRec>);
    struct {
        const char *name;
        // The PBOpenDF calls take a ParamBlockRec and the PBHOpenDF calls an HParamBlockRec.
        // Wrapping them behind one signature lets a single loop drive both.
        std::function<OSErr(HParamBlockRec *)> call;
        UInt16 word;
    } const cases[] = {
        {"PBOpenDFSync", [](HParamBlockRec *pb) { return PBOpenDFSync(reinterpret_cast<ParamBlockRec *>(pb)); },
         0xA060},
        {"PBOpenDFAsync", [](HParamBlockRec *pb) { return PBOpenDFAsync(reinterpret_cast<ParamBlockRec *>(pb)); },
         0xA460},
        {"PBHOpenDFSync", [](HParamBlockRec *pb) { return PBHOpenDFSync(pb); }, 0xA260},
        {"PBHOpenDFAsync", [](HParamBlockRec *pb) { return PBHOpenDFAsync(pb); }, 0xA660},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HParamBlockRec pb{};
        pb_seen = PBSeen{};
        c.call(&pb);
        // Checked twice: here as the handler saw it during the call, and on the next line as it
        // remains in the caller's block afterwards.
        EXPECT_EQ(pb_seen.io_trap, c.word);
        EXPECT_EQ(pb.ioTrap, c.word);
        EXPECT_EQ(pb_seen.block_selector, 0x1Au);
        EXPECT_EQ(reinterpret_cast<lg_trap_proc>(pb.ioCmdAddr), lg_os_traptable[0x60]);
    }
}

TEST_F(EntryFilesTest, HfsGetFileInfoAsyncUsesTheSharedSlot)
{
    // Patched once and not touched again, so the count of 2 at the end shows that 0xA60C and
    // 0xA20C both reached this slot.
    lg_os_traptable[0x0C] = reinterpret_cast<lg_trap_proc>(&record_pb<HParamBlockRec>);
    HParamBlockRec pb{};
    PBHGetFInfoAsync(&pb);
    EXPECT_EQ(pb.ioTrap, 0xA60C);
    PBHGetFInfoSync(&pb);
    EXPECT_EQ(pb.ioTrap, 0xA20C);
    EXPECT_EQ(pb_seen.calls, 2);
}

/* ---- Call-by-value glue ------------------------------------------------ */

/* What the glue handed the entry point: a copy of the block at the time of
 * the call. The responder then plays the handler's part. */
struct GlueSeen {
    int calls = 0;
    UInt16 trap = 0;
    UInt32 selector = 0;
    // A byte copy, since the glue's block need not outlive the call and the responder is about to
    // write its outputs into it.
    std::vector<unsigned char> block;
    OSErr answer = noErr; /* what the handler answered */
} glue_seen;
// Plays the handler's part for the current case by writing output fields into the block and
// returning the result code. When it is empty the recorder answers noErr and changes nothing.
std::function<OSErr(void *)> glue_respond;

// Dropping the responder matters as much as clearing the record: a lambda set by a test may refer
// to that test's locals.
void reset_glue_recorder()
{
    glue_seen = GlueSeen{};
    glue_respond = nullptr;
}

// The order is the point. The block is copied before glue_respond runs, so the copy holds just
// what the glue and the entry point put there, without the outputs that the handler adds.
template <typename PB>
OSErr record_glue(PB *pb)
{
    glue_seen.calls++;
    glue_seen.trap = lg_current_trap;
    // The copy covers sizeof(PB) bytes, so the recorder has to be instantiated with the block type
    // that the glue under test really passes.
    const auto *bytes = reinterpret_cast<const unsigned char *>(pb);
    glue_seen.block.assign(bytes, bytes + sizeof(PB));
    glue_seen.answer = noErr;
    // Calling an empty std::function would throw, and the cases for calls without outputs leave
    // the responder null.
    if (glue_respond)
        glue_seen.answer = glue_respond(pb);
    return glue_seen.answer;
}

// For calls through _FSDispatch. The parameter block is argument 0 of the selector block; it is
// unwrapped here and then recorded as for a slot call, with the selector noted besides.
template <typename PB>
std::intptr_t record_glue_fs(SelectorParamBlock *block, UInt32)
{
    glue_seen.selector = block->selector;
    return record_glue<PB>(lg::selector_arg<0, PB *>(block));
}

// Cleared with memset because the blocks are compared byte by byte: the whole extent has to start
// at zero, not just the members of one view of a union.
template <typename PB>
PB zeroed()
{
    PB pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    return pb;
}

/* The block the glue must have built: cleared, the row's fields set, and
 * ioTrap and ioCmdAddr as the entry point stores them. */
template <typename PB>
std::vector<unsigned char> expected_block(PB pb, UInt16 word, lg_trap_proc handler)
{
    // The block is taken by value, so the two fields that the entry point stores can be filled in
    // without touching the caller's copy.
    pb.ioTrap = word;
    pb.ioCmdAddr = reinterpret_cast<Ptr>(handler);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&pb);
    return {bytes, bytes + sizeof(PB)};
}

// Pascal strings: the first byte is the length, 6 for these six letters, and no zero ends them.
// Tests compare the address as well, so the glue has to pass on the caller's pointer.
const unsigned char kName[] = {6, 'R', 'e', 'p', 'o', 'r', 't'};
const unsigned char kOtherName[] = {7, 'S', 'u', 'm', 'm', 'a', 'r', 'y'};
constexpr OSType kCreator = 0x43524538; /* kCreator */
constexpr OSType kTextType = 0x54455854; /* kTextType */
constexpr SInt32 kQOVA = 0x514F5641; /* 'QOVA' */
// The name fields of the blocks are pointers to non-const characters while the test names are
// constant, so the const is cast away for the expected blocks.
StringPtr name_ptr(const unsigned char *s)
{
    return const_cast<StringPtr>(s);
}

// One call-by-value function with all it takes to check it. The members are functions because
// cases share slots and run one after another, so patching and building the expected block must
// wait until the case's turn.
struct GlueCase {
    const char *name;
    UInt16 word;
    UInt32 selector;                                   /* 0 unless through _FSDispatch */
    std::function<lg_trap_proc()> patch;               /* installs the recorder, answers it */
    // Takes the handler as an argument because ioCmdAddr must equal the recorder that patch has
    // just installed.
    std::function<std::vector<unsigned char>(lg_trap_proc)> expected;
    // Null for calls that return nothing but their result code; the recorder then answers noErr.
    std::function<OSErr(void *)> respond;              /* the handler's part */
    std::function<OSErr()> call;                       /* calls the glue, checks outputs */
};

// The slot is captured by value, since the returned function runs long after this one has
// returned. It hands back the recorder so that the expected ioCmdAddr can be filled in.
template <typename PB>
std::function<lg_trap_proc()> patch_slot(unsigned slot)
{
    return [slot] {
        lg_trap_proc p = reinterpret_cast<lg_trap_proc>(&record_glue<PB>);
        lg_os_traptable[slot] = p;
        return p;
    };
}

// The dispatched counterpart of patch_slot. The slot is fixed at 0x60, and the case's selector
// tells the calls apart.
template <typename PB>
std::function<lg_trap_proc()> patch_fs()
{
    return [] {
        lg_trap_proc p = reinterpret_cast<lg_trap_proc>(&record_glue_fs<PB>);
        lg_os_traptable[0x60] = p;
        return p;
    };
}

/* Builds the expected block from a function that sets the row's fields. */
template <typename PB>
std::function<std::vector<unsigned char>(lg_trap_proc)> fields(UInt16 word, std::function<void(PB &)> set)
{
    // Starts from a fresh zeroed block at each use, so a field that the setter leaves out is
    // expected to be zero. This is how the cases catch glue that passes on stray stack contents.
    return [word, set](lg_trap_proc handler) {
        PB pb = zeroed<PB>();
        set(pb);
        return expected_block(pb, word, handler);
    };
}

// The lambdas stored here run after this function has returned. They must not refer to its locals,
// which is why the row's function pointer is copied into each of them and the buffers are static.
std::vector<GlueCase> glue_cases()
{
    std::vector<GlueCase> cases;
    /* Opening by name: the reference number comes back from ioRefNum, even
     * with an error (opWrErr names the file's existing path). */
    struct OpenRow {
        const char *name;
        UInt16 word;
        OSErr (*glue)(ConstStr255Param, SInt16, SInt16 *);
        bool versions;
        UInt32 selector;
    } const opens[] = {{"FSOpen", 0xA000, FSOpen, true, 0},
                       {"OpenRF", 0xA00A, OpenRF, true, 0},
                       {"OpenDF", 0xA060, OpenDF, false, 0x1A}};
    for (const OpenRow &o : opens) {
        // A row with a selector gets the dispatching recorder in slot 0x60. Otherwise the slot is
        // the low byte of the word, 0x0A for 0xA00A.
        cases.push_back({o.name, o.word, o.selector,
                         o.selector ? patch_fs<ParamBlockRec>() : patch_slot<ParamBlockRec>(o.word & 0xFF),
                         fields<ParamBlockRec>(o.word,
                                               [](ParamBlockRec &pb) {
                                                   // Only the name and the volume are set, so the
                                                   // expected ioPermssn is zero: these calls take no
                                                   // permission argument.
                                                   pb.ioParam.ioNamePtr = name_ptr(kName);
                                                   pb.ioParam.ioVRefNum = -32768;
                                               }),
                         [](void *p) {
                             static_cast<ParamBlockRec *>(p)->ioParam.ioRefNum = 1234;
                             return opWrErr;
                         },
                         [glue = o.glue] {
                             SInt16 ref = 0;
                             // The cast keeps the low 16 bits: 0x18000 becomes 0x8000, or -32768,
                             // which is the value the expected block has in ioVRefNum.
                             OSErr err = glue(kName, static_cast<SInt16>(0x18000), &ref);
                             EXPECT_EQ(ref, 1234);
                             return err;
                         }});
    }
    struct HOpenRow {
        const char *name;
        UInt16 word;
        OSErr (*glue)(SInt16, SInt32, ConstStr255Param, SInt8, SInt16 *);
        UInt32 selector;
    } const hopens[] = {{"HOpen", 0xA200, HOpen, 0}, {"HOpenRF", 0xA20A, HOpenRF, 0}, {"HOpenDF", 0xA260, HOpenDF, 0x1A}};
    for (const HOpenRow &o : hopens) {
        cases.push_back({o.name, o.word, o.selector,
                         o.selector ? patch_fs<HParamBlockRec>() : patch_slot<HParamBlockRec>(o.word & 0xFF),
                         fields<HParamBlockRec>(o.word,
                                                [](HParamBlockRec &pb) {
                                                    // The block is a union of views. The name, volume
                                                    // and permission are set through ioParam, while the
                                                    // directory is a field of the fileParam view and
                                                    // lies beyond them in the same block.
                                                    pb.ioParam.ioNamePtr = name_ptr(kName);
                                                    pb.ioParam.ioVRefNum = -2;
                                                    pb.ioParam.ioPermssn = fsRdWrShPerm;
                                                    pb.fileParam.ioDirID = 0x7654321;
                                                }),
                         [](void *p) {
                             static_cast<HParamBlockRec *>(p)->ioParam.ioRefNum = 4;
                             return noErr;
                         },
                         [glue = o.glue] {
                             SInt16 ref = 0;
                             // The volume, directory and name come in a different order from the
                             // plain calls, and the four inputs are all different, so an exchange
                             // between them shows up in the block.
                             OSErr err = glue(-2, 0x7654321, kName, fsRdWrShPerm, &ref);
                             EXPECT_EQ(ref, 4);
                             return err;
                         }});
    }
    cases.push_back({"FSClose", 0xA001, 0, patch_slot<ParamBlockRec>(0x01),
                     fields<ParamBlockRec>(0xA001, [](ParamBlockRec &pb) { pb.ioParam.ioRefNum = 1234; }), nullptr,
                     [] { return FSClose(1234); }});
    struct TransferRow {
        const char *name;
        UInt16 word;
        OSErr (*glue)(SInt16, SInt32 *, void *);
    };
    // Static because the expected block and the call both use its address after glue_cases has
    // returned.
    static unsigned char buffer[64];
    // FSWrite goes through a small lambda because its own type does not match the row's function
    // pointer; a lambda without captures converts to one.
    for (const TransferRow &t :
         {TransferRow{"FSRead", 0xA002, FSRead},
          TransferRow{"FSWrite", 0xA003, [](SInt16 r, SInt32 *c, void *b) { return FSWrite(r, c, b); }}}) {
        cases.push_back({t.name, t.word, 0, patch_slot<ParamBlockRec>(t.word & 0xFF),
                         fields<ParamBlockRec>(t.word,
                                               [](ParamBlockRec &pb) {
                                                   pb.ioParam.ioRefNum = 40;
                                                   pb.ioParam.ioBuffer = reinterpret_cast<Ptr>(buffer);
                                                   pb.ioParam.ioReqCount = 64;
                                               }),
                         [](void *p) {
                             // The handler reports 10 of 64 bytes along with an error. The count
                             // must still come back as 10, since a caller at the end of a file
                             // depends on the partial count.
                             static_cast<ParamBlockRec *>(p)->ioParam.ioActCount = 10;
                             return eofErr;
                         },
                         [glue = t.glue] {
                             SInt32 count = 64;
                             OSErr err = glue(40, &count, buffer);
                             EXPECT_EQ(count, 10);
                             return err;
                         }});
    }
    struct AllocRow {
        const char *name;
        UInt16 word;
        OSErr (*glue)(SInt16, SInt32 *);
    };
    // Both calls share slot 0x10 and differ in the word alone, 0xA010 against 0xA210. The slot is
    // therefore written out, and the word check is what tells them apart.
    for (const AllocRow &a : {AllocRow{"Allocate", 0xA010, Allocate}, AllocRow{"AllocContig", 0xA210, AllocContig}}) {
        cases.push_back({a.name, a.word, 0, patch_slot<ParamBlockRec>(0x10),
                         fields<ParamBlockRec>(a.word,
                                               [](ParamBlockRec &pb) {
                                                   pb.ioParam.ioRefNum = 40;
                                                   pb.ioParam.ioReqCount = 5000;
                                               }),
                         [](void *p) {
                             // As with the transfers, the count is copied back although the call
                             // fails: 5000 bytes were asked for and 4096 are reported with
                             // dskFulErr.
                             static_cast<ParamBlockRec *>(p)->ioParam.ioActCount = 4096;
                             return dskFulErr;
                         },
                         [glue = a.glue] {
                             SInt32 count = 5000;
                             OSErr err = glue(40, &count);
                             EXPECT_EQ(count, 4096);
                             return err;
                         }});
    }
    cases.push_back({"GetEOF", 0xA011, 0, patch_slot<ParamBlockRec>(0x11),
                     fields<ParamBlockRec>(0xA011, [](ParamBlockRec &pb) { pb.ioParam.ioRefNum = 40; }),
                     [](void *p) {
                         // The end of file travels in ioMisc, a pointer-sized field, so the number
                         // has to be widened to intptr_t before it is stored as a pointer. The
                         // glue must turn it back into an SInt32.
                         static_cast<ParamBlockRec *>(p)->ioParam.ioMisc =
                             reinterpret_cast<Ptr>(static_cast<std::intptr_t>(0x7FFFFFF0));
                         return noErr;
                     },
                     [] {
                         SInt32 eof = 0;
                         OSErr err = GetEOF(40, &eof);
                         EXPECT_EQ(eof, 0x7FFFFFF0);
                         return err;
                     }});
    cases.push_back({"SetEOF", 0xA012, 0, patch_slot<ParamBlockRec>(0x12),
                     fields<ParamBlockRec>(0xA012,
                                           [](ParamBlockRec &pb) {
                                               pb.ioParam.ioRefNum = 40;
                                               // A negative length checks the widening. With
                                               // pointers wider than 32 bits, -36 must be
                                               // sign-extended: zero-extension would leave
                                               // different upper bytes in ioMisc and the block
                                               // comparison would fail. The value itself is left
                                               // for the handler to judge.
                                               pb.ioParam.ioMisc = reinterpret_cast<Ptr>(static_cast<std::intptr_t>(-36));
                                           }),
                     nullptr, [] { return SetEOF(40, -36); }});
    cases.push_back({"GetFPos", 0xA018, 0, patch_slot<ParamBlockRec>(0x18),
                     fields<ParamBlockRec>(0xA018, [](ParamBlockRec &pb) { pb.ioParam.ioRefNum = 40; }),
                     [](void *p) {
                         // Unlike GetEOF, the result comes from ioPosOffset.
                         static_cast<ParamBlockRec *>(p)->ioParam.ioPosOffset = 777;
                         return noErr;
                     },
                     [] {
                         SInt32 pos = 0;
                         OSErr err = GetFPos(40, &pos);
                         EXPECT_EQ(pos, 777);
                         return err;
                     }});
    cases.push_back({"SetFPos", 0xA044, 0, patch_slot<ParamBlockRec>(0x44),
                     fields<ParamBlockRec>(0xA044,
                                           [](ParamBlockRec &pb) {
                                               pb.ioParam.ioRefNum = 40;
                                               pb.ioParam.ioPosMode = fsFromLEOF;
                                               // The offset is negative because the mode counts
                                               // from the end of the file; it must reach the block
                                               // with its sign.
                                               pb.ioParam.ioPosOffset = -12;
                                           }),
                     nullptr, [] { return SetFPos(40, fsFromLEOF, -12); }});
    struct NameRow {
        const char *name;
        UInt16 word;
        OSErr (*glue)(ConstStr255Param, SInt16);
    };
    // The low byte of each word is the slot: 0x09, 0x41 and 0x42. In the call, 0xFFFF is cast to
    // SInt16 and so matches the -1 in the expected block.
    for (const NameRow &n : {NameRow{"FSDelete", 0xA009, FSDelete}, NameRow{"SetFLock", 0xA041, SetFLock},
                             NameRow{"RstFLock", 0xA042, RstFLock}}) {
        cases.push_back({n.name, n.word, 0, patch_slot<ParamBlockRec>(n.word & 0xFF),
                         fields<ParamBlockRec>(n.word,
                                               [](ParamBlockRec &pb) {
                                                   pb.ioParam.ioNamePtr = name_ptr(kName);
                                                   pb.ioParam.ioVRefNum = -1;
                                               }),
                         nullptr, [glue = n.glue] { return glue(kName, static_cast<SInt16>(0xFFFF)); }});
    }
    cases.push_back({"Rename", 0xA00B, 0, patch_slot<ParamBlockRec>(0x0B),
                     fields<ParamBlockRec>(0xA00B,
                                           [](ParamBlockRec &pb) {
                                               pb.ioParam.ioNamePtr = name_ptr(kName);
                                               pb.ioParam.ioVRefNum = -1;
                                               // The new name has no field of its own and is passed
                                               // as a pointer in ioMisc, the field that SetEOF uses
                                               // for a number.
                                               pb.ioParam.ioMisc = reinterpret_cast<Ptr>(name_ptr(kOtherName));
                                           }),
                     nullptr, [] { return Rename(kName, -1, kOtherName); }});
    cases.push_back({"HRename", 0xA20B, 0, patch_slot<HParamBlockRec>(0x0B),
                     fields<HParamBlockRec>(0xA20B,
                                            [](HParamBlockRec &pb) {
                                                pb.ioParam.ioNamePtr = name_ptr(kName);
                                                pb.ioParam.ioVRefNum = -1;
                                                pb.ioParam.ioMisc = reinterpret_cast<Ptr>(name_ptr(kOtherName));
                                                // The directory is what sets this apart from Rename.
                                                // It is present only in the HFS block, so the case
                                                // uses HParamBlockRec and the word with bit 0x200.
                                                pb.fileParam.ioDirID = 19;
                                            }),
                     nullptr, [] { return HRename(-1, 19, kName, kOtherName); }});
    struct HNameRow {
        const char *name;
        UInt16 word;
        OSErr (*glue)(SInt16, SInt32, ConstStr255Param);
    };
    for (const HNameRow &n : {HNameRow{"HSetFLock", 0xA241, HSetFLock}, HNameRow{"HRstFLock", 0xA242, HRstFLock}}) {
        cases.push_back({n.name, n.word, 0, patch_slot<HParamBlockRec>(n.word & 0xFF),
                         fields<HParamBlockRec>(n.word,
                                                [](HParamBlockRec &pb) {
                                                    pb.fileParam.ioNamePtr = name_ptr(kName);
                                                    pb.fileParam.ioVRefNum = -1;
                                                    pb.fileParam.ioDirID = 2;
                                                }),
                         nullptr, [glue = n.glue] { return glue(-1, 2, kName); }});
    }
    // The source directory is 20 and the target 30, and the two names differ as well, so glue that
    // mixed up old and new would build a different block.
    cases.push_back({"CatMove", 0xA260, 0x05, patch_fs<CMovePBRec>(),
                     fields<CMovePBRec>(0xA260,
                                        [](CMovePBRec &pb) {
                                            pb.ioNamePtr = name_ptr(kName);
                                            pb.ioVRefNum = -1;
                                            pb.ioNewName = name_ptr(kOtherName);
                                            pb.ioNewDirID = 30;
                                            pb.ioDirID = 20;
                                        }),
                     nullptr, [] { return CatMove(-1, 20, kName, 30, kOtherName); }});
    struct VolRow {
        const char *name;
        UInt16 word;
        OSErr (*glue)(ConstStr63Param, SInt16);
    };
    // These calls pass a nil name along with the volume number. The nil is stored as it is, and it
    // is up to the handler to go by the number.
    for (const VolRow &v : {VolRow{"FlushVol", 0xA013, FlushVol}, VolRow{"SetVol", 0xA015, SetVol},
                            VolRow{"UnmountVol", 0xA00E, UnmountVol}, VolRow{"Eject", 0xA017, Eject}}) {
        cases.push_back({v.name, v.word, 0, patch_slot<ParamBlockRec>(v.word & 0xFF),
                         fields<ParamBlockRec>(v.word,
                                               [](ParamBlockRec &pb) {
                                                   pb.volumeParam.ioNamePtr = nullptr;
                                                   pb.volumeParam.ioVRefNum = -3;
                                               }),
                         nullptr, [glue = v.glue] { return glue(nullptr, -3); }});
    }
    // Shared by the three cases that ask for a volume name. Just its address is checked; it must
    // stay valid until the cases run, hence static.
    static unsigned char volume_name[64];
    cases.push_back({"GetVol", 0xA014, 0, patch_slot<ParamBlockRec>(0x14),
                     fields<ParamBlockRec>(0xA014,
                                           [](ParamBlockRec &pb) {
                                               pb.volumeParam.ioNamePtr = volume_name;
                                           }),
                     [](void *p) {
                         static_cast<ParamBlockRec *>(p)->volumeParam.ioVRefNum = -5;
                         return noErr;
                     },
                     [] {
                         SInt16 v = 0;
                         OSErr err = GetVol(volume_name, &v);
                         EXPECT_EQ(v, -5);
                         return err;
                     }});
    // The same slot as GetVol but a different block type, so the recorder has to be patched again
    // for this case.
    cases.push_back({"HGetVol", 0xA214, 0, patch_slot<WDPBRec>(0x14),
                     fields<WDPBRec>(0xA214, [](WDPBRec &pb) { pb.ioNamePtr = volume_name; }),
                     [](void *p) {
                         auto *pb = static_cast<WDPBRec *>(p);
                         // The volume comes back in ioWDVRefNum. The ioVRefNum field of the same
                         // block stays 0 here, so glue that read the wrong one would return 0
                         // instead of -6.
                         pb->ioWDVRefNum = -6;
                         pb->ioWDDirID = 0x12345;
                         return noErr;
                     },
                     [] {
                         SInt16 v = 0;
                         SInt32 dir = 0;
                         OSErr err = HGetVol(volume_name, &v, &dir);
                         EXPECT_EQ(v, -6);
                         EXPECT_EQ(dir, 0x12345);
                         return err;
                     }});
    cases.push_back({"HSetVol", 0xA215, 0, patch_slot<WDPBRec>(0x15),
                     fields<WDPBRec>(0xA215,
                                     [](WDPBRec &pb) {
                                         pb.ioNamePtr = name_ptr(kName);
                                         pb.ioVRefNum = -6;
                                         pb.ioWDDirID = 99;
                                     }),
                     nullptr, [] { return HSetVol(kName, -6, 99); }});
    cases.push_back({"GetVInfo", 0xA007, 0, patch_slot<ParamBlockRec>(0x07),
                     fields<ParamBlockRec>(0xA007,
                                           [](ParamBlockRec &pb) {
                                               pb.volumeParam.ioNamePtr = volume_name;
                                               pb.volumeParam.ioVRefNum = 3;
                                           }),
                     [](void *p) {
                         auto *pb = static_cast<ParamBlockRec *>(p);
                         // ioVRefNum serves both ways: it goes in as 3 and comes back as -3. The
                         // glue has to read it after the call and not keep its own input.
                         pb->volumeParam.ioVRefNum = -3;
                         pb->volumeParam.ioVAlBlkSiz = 512;
                         pb->volumeParam.ioVFrBlk = 100;
                         return noErr;
                     },
                     [] {
                         SInt16 v = 0;
                         SInt32 free_bytes = 0;
                         OSErr err = GetVInfo(3, volume_name, &v, &free_bytes);
                         EXPECT_EQ(v, -3);
                         // The block size times the free block count, 512 * 100 = 51200. The edge
                         // cases of this product have a test of their own below.
                         EXPECT_EQ(free_bytes, 51200);
                         return err;
                     }});
    // This call has no trap of its own. It asks for file control block information, selector 0x08,
    // with the file's reference number and takes the volume from ioFCBVRefNum.
    cases.push_back({"GetVRefNum", 0xA260, 0x08, patch_fs<FCBPBRec>(),
                     fields<FCBPBRec>(0xA260, [](FCBPBRec &pb) { pb.ioRefNum = 40; }),
                     [](void *p) {
                         static_cast<FCBPBRec *>(p)->ioFCBVRefNum = -7;
                         return noErr;
                     },
                     [] {
                         SInt16 v = 0;
                         OSErr err = GetVRefNum(40, &v);
                         EXPECT_EQ(v, -7);
                         return err;
                     }});
    cases.push_back({"OpenWD", 0xA260, 0x01, patch_fs<WDPBRec>(),
                     fields<WDPBRec>(0xA260,
                                     [](WDPBRec &pb) {
                                         pb.ioVRefNum = -7;
                                         pb.ioWDProcID = kQOVA;
                                         pb.ioWDDirID = 77;
                                     }),
                     [](void *p) {
                         // The new working directory number replaces the input volume -7 in
                         // ioVRefNum.
                         static_cast<WDPBRec *>(p)->ioVRefNum = -32751;
                         return noErr;
                     },
                     [] {
                         SInt16 wd = 0;
                         OSErr err = OpenWD(-7, 77, kQOVA, &wd);
                         EXPECT_EQ(wd, -32751);
                         return err;
                     }});
    cases.push_back({"CloseWD", 0xA260, 0x02, patch_fs<WDPBRec>(),
                     fields<WDPBRec>(0xA260, [](WDPBRec &pb) { pb.ioVRefNum = -32751; }), nullptr,
                     [] { return CloseWD(-32751); }});
    cases.push_back({"GetWDInfo", 0xA260, 0x07, patch_fs<WDPBRec>(),
                     fields<WDPBRec>(0xA260, [](WDPBRec &pb) { pb.ioVRefNum = -32751; }),
                     [](void *p) {
                         auto *pb = static_cast<WDPBRec *>(p);
                         pb->ioWDVRefNum = -2;
                         pb->ioWDDirID = 55;
                         pb->ioWDProcID = kQOVA;
                         // An error together with outputs: all three variables must be filled in
                         // even though the call reports nsvErr.
                         return nsvErr;
                     },
                     [] {
                         SInt16 v = 0;
                         SInt32 dir = 0, proc = 0;
                         OSErr err = GetWDInfo(-32751, &v, &dir, &proc);
                         EXPECT_EQ(v, -2);
                         EXPECT_EQ(dir, 55);
                         EXPECT_EQ(proc, kQOVA);
                         return err;
                     }});
    return cases;
}

TEST_F(EntryFilesTest, GlueBuildsAClearedBlockWithItsFieldsAndCopiesTheOutputsBack)
{
    const std::vector<GlueCase> cases = glue_cases();
    std::set<std::string> names;
    for (const GlueCase &c : cases) {
        SCOPED_TRACE(c.name);
        names.insert(c.name);
        // The record is cleared and the responder set before the patch and the call. For slot
        // calls the selector then stays 0, which is what their rows expect.
        glue_seen = GlueSeen{};
        glue_respond = c.respond;
        lg_trap_proc recorder = c.patch();
        const OSErr result = c.call();
        ASSERT_EQ(glue_seen.calls, 1);
        EXPECT_EQ(glue_seen.trap, c.word);
        EXPECT_EQ(glue_seen.selector, c.selector);
        EXPECT_EQ(glue_seen.block, c.expected(recorder)) << "every field the call does not set is zero";
        // Compared with the answer the recorder noted, so cases without a responder are covered as
        // well: for them it is noErr.
        EXPECT_EQ(result, glue_seen.answer) << "the block's result";
    }
    glue_respond = nullptr;
    // Counted through a set, so a case entered twice cannot make up for a missing one.
    EXPECT_EQ(names.size(), 35u) << "every glue call of the File Manager";
}

// The block size has 32 bits and the block count 16, so the product may need 48 bits. The glue
// must compute it exactly and only then limit it to 0x7FFFFFFF, the largest SInt32.
TEST_F(EntryFilesTest, GetVInfoFreeBytesAreTheExactProductClampedToThe32BitMaximum)
{
    lg_os_traptable[0x07] = reinterpret_cast<lg_trap_proc>(&record_glue<ParamBlockRec>);
    struct {
        UInt32 block_size;
        // Unsigned: 0xFFFF stands for 65535 blocks. With size 0x8000 the product is 0x7FFF8000,
        // just under the limit, whereas a signed reading would give a negative amount.
        UInt16 free_blocks;
        SInt32 free_bytes;
    } const cases[] = {
        {512, 100, 51200},
        {0, 0xFFFF, 0},
        {12345679, 173, 2135802467},          /* single precision would round this */
        {0x7FFFFFC1, 1, 0x7FFFFFC1},          /* and round this up past 2^31 */
        {0x8000, 0xFFFF, 0x7FFF8000},
        {0x10000, 0x8000, 0x7FFFFFFF},        /* exactly 2^31 */
        {0xFFFFFFFF, 0xFFFF, 0x7FFFFFFF},     /* far above */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.free_bytes);
        // Refers to the loop's current row, so it must not be called after the loop; the responder
        // is cleared at the end of the test.
        glue_respond = [&c](void *p) {
            auto *pb = static_cast<ParamBlockRec *>(p);
            pb->volumeParam.ioVAlBlkSiz = c.block_size;
            pb->volumeParam.ioVFrBlk = c.free_blocks;
            return noErr;
        };
        SInt16 v = 0;
        // Starts at -1 so that the row with block size 0, whose expected result is 0, proves that
        // the variable was written.
        SInt32 free_bytes = -1;
        // A nil name is accepted here, unlike a nil result variable, which the glue refuses in the
        // test further down.
        EXPECT_EQ(GetVInfo(1, nullptr, &v, &free_bytes), noErr);
        EXPECT_EQ(free_bytes, c.free_bytes);
    }
    glue_respond = nullptr;
}

TEST_F(EntryFilesTest, ReadingZeroBytesStillCallsTheHandler)
{
    lg_os_traptable[0x02] = reinterpret_cast<lg_trap_proc>(&record_glue<ParamBlockRec>);
    glue_respond = [](void *p) {
        static_cast<ParamBlockRec *>(p)->ioParam.ioActCount = 0;
        return eofErr;
    };
    SInt32 count = 0;
    // Neither the count of zero nor the nil buffer may lead to a shortcut in the glue: the handler
    // decides the result, and its eofErr has to come back.
    EXPECT_EQ(FSRead(4, &count, nullptr), eofErr);
    EXPECT_EQ(glue_seen.calls, 1);
    EXPECT_EQ(count, 0);
    glue_respond = nullptr;
}

TEST_F(EntryFilesTest, GlueRefusesNilVariablesItWouldHaveToReadOrWrite)
{
    // These are the slots that the calls below would reach. With a recorder in each of them, a
    // call that goes ahead despite the nil variable shows up in glue_seen.calls.
    for (unsigned slot : {0x00u, 0x02u, 0x03u, 0x07u, 0x0Au, 0x10u, 0x11u, 0x14u, 0x18u, 0x60u})
        lg_os_traptable[slot] = reinterpret_cast<lg_trap_proc>(&record_glue<ParamBlockRec>);
    unsigned char buffer[4];
    struct {
        const char *name;
        std::function<OSErr()> call;
    } const cases[] = {
        {"FSOpen", [] { return FSOpen(kName, 0, nullptr); }},
        {"OpenRF", [] { return OpenRF(kName, 0, nullptr); }},
        {"OpenDF", [] { return OpenDF(kName, 0, nullptr); }},
        {"HOpen", [] { return HOpen(0, 2, kName, fsRdPerm, nullptr); }},
        {"HOpenRF", [] { return HOpenRF(0, 2, kName, fsRdPerm, nullptr); }},
        {"HOpenDF", [] { return HOpenDF(0, 2, kName, fsRdPerm, nullptr); }},
        {"FSRead", [&] { return FSRead(4, nullptr, buffer); }},
        {"FSWrite", [&] { return FSWrite(4, nullptr, buffer); }},
        {"Allocate", [] { return Allocate(4, nullptr); }},
        {"AllocContig", [] { return AllocContig(4, nullptr); }},
        {"GetEOF", [] { return GetEOF(4, nullptr); }},
        {"GetFPos", [] { return GetFPos(4, nullptr); }},
        {"GetVol", [] { return GetVol(nullptr, nullptr); }},
        {"HGetVol", [] {
             // Here and in the two similar cases below, the earlier variables are valid and only
             // the last is nil, so glue that checked just the first one would fail.
             SInt16 v;
             return HGetVol(nullptr, &v, nullptr);
         }},
        {"GetVInfo", [] {
             SInt16 v;
             return GetVInfo(1, nullptr, &v, nullptr);
         }},
        {"GetVRefNum", [] { return GetVRefNum(4, nullptr); }},
        {"OpenWD", [] { return OpenWD(0, 2, 0, nullptr); }},
        {"GetWDInfo", [] {
             SInt16 v;
             SInt32 d;
             return GetWDInfo(-32751, &v, &d, nullptr);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        glue_seen = GlueSeen{};
        EXPECT_EQ(c.call(), paramErr);
        // The check has to come before the trap. Refusing afterwards would give the same paramErr,
        // but a file might already have been opened or bytes written.
        EXPECT_EQ(glue_seen.calls, 0) << "no call was made";
    }
}

/* ---- FSSpec glue --------------------------------------------------------- */

/* A recording _HighLevelFSDispatch: FSMakeFSSpec answers make_answer and
 * fills the spec; every other call is recorded and answers -1000 - selector. */
struct SpecSeen {
    // In the order of the calls, which lets the tests check that FSMakeFSSpec came first and what,
    // if anything, followed.
    std::vector<UInt32> selectors;
    SInt16 make_vrefnum = 0;
    SInt32 make_dirid = 0;
    ConstStr255Param make_name = nullptr;
    // The spec belongs to the glue, so its contents are checked inside the handler while the call
    // is still running and not by the tests afterwards.
    const FSSpec *spec = nullptr;
    // The arguments after the spec, widened to one integer type so that numbers and pointers can
    // be compared in a single vector.
    std::vector<std::intptr_t> args;
} spec_seen;
// What FSMakeFSSpec reports in the recorder below. Tests set it before each call, since it is not
// part of what SetUp clears.
OSErr make_answer = noErr;

std::intptr_t record_highlevel(SelectorParamBlock *block, UInt32)
{
    spec_seen.selectors.push_back(block->selector);
    switch (block->selector) {
    case 0x1: {
        // The leading number picks an argument, and the types after it repeat the call's whole
        // argument list, so they must be kept in step with the signature of the call.
        spec_seen.make_vrefnum = lg::selector_arg<0, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
        spec_seen.make_dirid = lg::selector_arg<1, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
        spec_seen.make_name = lg::selector_arg<2, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
        FSSpec *spec = lg::selector_arg<3, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
        // The spec is filled in whatever make_answer says. Glue that overlooked an error would
        // therefore go on with a plausible spec, and the recorded selectors would show it.
        spec->vRefNum = -9;
        spec->parID = 321;
        // The length byte plus the characters, 6 + 1 = 7 bytes for kName.
        std::memcpy(spec->name, kName, kName[0] + 1);
        return make_answer;
    }
    case 0x4:
        spec_seen.spec = lg::selector_arg<0, const FSSpec *, OSType, OSType, ScriptCode>(block);
        spec_seen.args = {static_cast<std::intptr_t>(lg::selector_arg<1, const FSSpec *, OSType, OSType, ScriptCode>(block)),
                          static_cast<std::intptr_t>(lg::selector_arg<2, const FSSpec *, OSType, OSType, ScriptCode>(block)),
                          lg::selector_arg<3, const FSSpec *, OSType, OSType, ScriptCode>(block)};
        break;
    case 0x5:
        spec_seen.spec = lg::selector_arg<0, const FSSpec *, ScriptCode, SInt32 *>(block);
        spec_seen.args = {lg::selector_arg<1, const FSSpec *, ScriptCode, SInt32 *>(block),
                          reinterpret_cast<std::intptr_t>(lg::selector_arg<2, const FSSpec *, ScriptCode, SInt32 *>(block))};
        break;
    case 0x6:
        spec_seen.spec = lg::selector_arg<0, const FSSpec *>(block);
        break;
    // The two calls differ in the direction the file information travels, but only the address is
    // recorded, so one argument list serves both.
    case 0x7:
    case 0x8:
        spec_seen.spec = lg::selector_arg<0, const FSSpec *, const FInfo *>(block);
        spec_seen.args = {reinterpret_cast<std::intptr_t>(lg::selector_arg<1, const FSSpec *, const FInfo *>(block))};
        break;
    }
    /* The spec the call gets must be the one FSMakeFSSpec filled. */
    if (spec_seen.spec) {
        EXPECT_EQ(spec_seen.spec->vRefNum, -9);
        EXPECT_EQ(spec_seen.spec->parID, 321);
    }
    // For selector 4 this is 0x10000 - 1004 = 0xFC14, a positive number that becomes -1004 once it
    // is cut to 16 bits. Glue that failed to narrow it would not return the expected code.
    return static_cast<std::intptr_t>(0x10000) - 1000 - block->selector; /* high garbage above the code */
}

TEST_F(EntryFilesTest, FSSpecGlueGoesOnOnlyWhenItsSpecCouldBeMade)
{
    // A Toolbox trap is found by the low ten bits of its word: 0xAA52 & 0x3FF = 0x252.
    lg_toolbox_traptable[0x252] = reinterpret_cast<lg_trap_proc>(&record_highlevel);
    FInfo info{};
    SInt32 created = 0;
    struct {
        const char *name;
        std::function<OSErr()> call;
        UInt32 selector;
        // The directory expected in FSMakeFSSpec: 0 for the calls that take only a name and a
        // volume, 44 for those that take a directory too.
        SInt32 dirid;
    } const calls[] = {
        {"Create", [] { return Create(kName, static_cast<SInt16>(0x1FFF7), kCreator, kTextType); }, 0x4, 0},
        {"HCreate", [] { return HCreate(static_cast<SInt16>(0x1FFF7), 44, kName, kCreator, kTextType); }, 0x4, 44},
        {"DirCreate", [&] { return DirCreate(static_cast<SInt16>(0x1FFF7), 44, kName, &created); }, 0x5, 44},
        {"GetFInfo", [&] { return GetFInfo(kName, static_cast<SInt16>(0x1FFF7), &info); }, 0x7, 0},
        {"HGetFInfo", [&] { return HGetFInfo(static_cast<SInt16>(0x1FFF7), 44, kName, &info); }, 0x7, 44},
        {"SetFInfo", [&] { return SetFInfo(kName, static_cast<SInt16>(0x1FFF7), &info); }, 0x8, 0},
        {"HSetFInfo", [&] { return HSetFInfo(static_cast<SInt16>(0x1FFF7), 44, kName, &info); }, 0x8, 44},
        {"HDelete", [] { return HDelete(static_cast<SInt16>(0x1FFF7), 44, kName); }, 0x6, 44},
    };
    // The first two let the glue go on and the other four make it stop. fnfErr belongs to the
    // first group because the FSSpec is valid even though no file of that name exists yet, which
    // is the normal case for the creating calls.
    const OSErr answers[] = {noErr, fnfErr, nsvErr, dirNFErr, bdNamErr, paramErr};
    for (const auto &c : calls) {
        for (OSErr answer : answers) {
            SCOPED_TRACE(std::string(c.name) + " after FSMakeFSSpec " + std::to_string(answer));
            // Without this reset, the selectors of the previous answer would still be in the list
            // and the sizes checked below would be wrong.
            spec_seen = SpecSeen{};
            make_answer = answer;
            const OSErr result = c.call();
            ASSERT_GE(spec_seen.selectors.size(), 1u);
            EXPECT_EQ(spec_seen.selectors[0], 0x1u) << "the FSSpec is made first";
            EXPECT_EQ(spec_seen.make_vrefnum, -9) << "volume narrowed to 16 bits";
            EXPECT_EQ(spec_seen.make_dirid, c.dirid);
            EXPECT_EQ(spec_seen.make_name, kName);
            if (answer == noErr || answer == fnfErr) {
                ASSERT_EQ(spec_seen.selectors.size(), 2u);
                EXPECT_EQ(spec_seen.selectors[1], c.selector);
                // The second call's own code, -1007 for GetFInfo, for example. This also holds
                // after fnfErr, which must not come through as the result.
                EXPECT_EQ(result, -1000 - static_cast<OSErr>(c.selector)) << "the FSSpec call's result";
            } else {
                // One selector means that the FSSpec call was never made.
                EXPECT_EQ(spec_seen.selectors.size(), 1u) << "nothing is touched";
                EXPECT_EQ(result, answer) << "FSMakeFSSpec's error";
            }
        }
    }
}

TEST_F(EntryFilesTest, FSSpecGluePassesCreatorTypeAndScriptZero)
{
    lg_toolbox_traptable[0x252] = reinterpret_cast<lg_trap_proc>(&record_highlevel);
    make_answer = fnfErr; /* the file does not exist yet */
    spec_seen = SpecSeen{};
    Create(kName, 0, kCreator, kTextType);
    // The creator comes before the type, in the order of Create's own arguments. Create has no
    // script argument, so the glue supplies the 0.
    EXPECT_EQ(spec_seen.args, (std::vector<std::intptr_t>{kCreator, kTextType, 0}));

    SInt32 created = 0;
    spec_seen = SpecSeen{};
    DirCreate(0, 2, kName, &created);
    // The script comes before the result variable here. The pointer must be the caller's own, so
    // that the handler writes the new directory's number straight into it.
    EXPECT_EQ(spec_seen.args, (std::vector<std::intptr_t>{0, reinterpret_cast<std::intptr_t>(&created)}));

    FInfo info{};
    spec_seen = SpecSeen{};
    SetFInfo(kName, 0, &info);
    // The caller's information block is passed on by address.
    EXPECT_EQ(spec_seen.args, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(&info)}));
}

/* ---- Calls that stop ------------------------------------------------------ */

using EntryFilesDeathTest = EntryFilesTest;

// No handler is patched in, so the calls meet whatever the tables hold after SetUp. EXPECT_EXIT
// runs each call in a child process, so its exit with code 1 does not end the test run.
TEST_F(EntryFilesDeathTest, UnhandledFileSystemDispatchCallsStopNamingTheirTrap)
{
    HParamBlockRec hpb{};
    XVolumeParam xpb{};
    DTPBRec dtpb{};
    // The three calls cover the words 0xA260, 0xA460 and 0xA060. The report must give the word
    // that was actually called, form bits included, and not just the slot. The parentheses are
    // escaped because the expected report is a regular expression.
    EXPECT_EXIT(PBHCopyFileSync(&hpb), ::testing::ExitedWithCode(1),
                lorvo_test::unimplemented_trap_report("0xa260 \\(_FSDispatch\\)"));
    EXPECT_EXIT(PBXGetVolInfoAsync(&xpb), ::testing::ExitedWithCode(1),
                lorvo_test::unimplemented_trap_report("0xa460 \\(_FSDispatch\\)"));
    EXPECT_EXIT(PBDTDeleteSync(&dtpb), ::testing::ExitedWithCode(1),
                lorvo_test::unimplemented_trap_report("0xa060 \\(_FSDispatch\\)"));
}

TEST_F(EntryFilesDeathTest, AddDriveLandsOnAnEmptySlot)
{
    // A plain trap rather than a parameter-block call: it stops in the same way, and the report
    // names the trap by its word 0xa04e.
    EXPECT_EXIT(AddDriveTrap(0x00030004, nullptr), ::testing::ExitedWithCode(1),
                lorvo_test::unimplemented_trap_report("0xa04e \\(_AddDrive\\)"));
}

} // namespace
