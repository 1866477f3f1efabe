/* Entry points of the folder, alias, FSSpec, device, sound, edition and
 * unimplemented families: each row against the Toolbox's word, selector,
 * fields and result; every call made through a recording handler or
 * dispatcher (arguments at their widths, pointers above 4 GiB, results
 * shaped); the block layouts that the callers rely on; and the calls that
 * stop, each with its trap named. */
#include "tests/traps/dispatch_test_support.h"
#include "tests/traps/trap_test_support.h"

#include <mac/Aliases.h>
#include <mac/Devices.h>
#include <mac/Editions.h>
#include <mac/Files.h>
#include <mac/FixMath.h>
#include <mac/Folders.h>
#include <mac/ImageCompression.h>
#include <mac/PictUtils.h>
#include <mac/Retrace.h>
#include <mac/Sound.h>
#include <mac/StandardFile.h>
#include <mac/Start.h>
#include <mac/Timer.h>
#include <mac/Traps.h>

#include "toolbox/traps/dispatch.h"

#include <gtest/gtest.h>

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
using lorvo_test::flatten;
using lorvo_test::kHighAddress;
using lorvo_test::raw_block;
using lorvo_test::raw_block_dispatcher;
using lorvo_test::recorded;
using lorvo_test::Recorded;
using lorvo_test::recorded_answer;
using lorvo_test::recording_dispatcher;
using lorvo_test::recording_handler;
using lorvo_test::result_kind;
using lorvo_test::slot_of;
using lorvo_test::value_of;

/* ---- What a row's types say --------------------------------------------- */

/* The Toolbox's field letters: L 4 bytes (or an address), W 2 bytes, B one
 * byte, P a Point. */
template <typename T>
constexpr char field_letter()
{
    // Point is tested before the sizes because it fills four bytes and would otherwise come out as
    // 'L'. Pointers are tested before the sizes as well, so an address is 'L' whatever its width
    // on the host.
    if constexpr (std::is_same_v<T, Point>)
        return 'P';
    else if constexpr (std::is_pointer_v<T>)
        return 'L';
    else if constexpr (sizeof(T) == 1)
        return 'B';
    else if constexpr (sizeof(T) == 2)
        return 'W';
    else
        return 'L';
}

/* Bytes on the 68k stack: a byte takes a word there. */
template <typename T>
constexpr int stack_bytes()
{
    // The size comes from the letter and not from sizeof, because an address counts 4 bytes here
    // even where a host pointer has 8. 'W' and 'B' both give 2.
    return field_letter<T>() == 'L' || field_letter<T>() == 'P' ? 4 : 2;
}

// Joins one letter per argument type, in declaration order. SInt16, OSType, Boolean, SInt16 *,
// SInt32 * gives "WLBLL", and an empty type list gives an empty string. It takes no parameters, so
// its address can sit in a table row.
template <typename... A>
std::string fields_of()
{
    // The braces choose the initializer-list constructor, so each char becomes one character of
    // the string.
    return std::string{field_letter<A>()...};
}

// Sums the 68k stack bytes of an argument list at compile time. For the FindFolder fields WLBLL
// that is 2 + 4 + 2 + 4 + 4 = 16.
template <typename... A>
constexpr int stack_size_of()
{
    // The leading 0 gives the fold a value for an empty list, so a call without arguments has size
    // 0.
    return (0 + ... + stack_bytes<A>());
}

/* ---- Calling a row ---------------------------------------------------- */

template <typename T>
T sample(std::size_t i)
{
    // Apart from Boolean, which is 1 everywhere, the value depends on the position, so two swapped
    // arguments of one type show up. Narrow integers are negative to expose a wrong sign
    // extension: at position 2 a 16-bit value is -1002 and a byte is -5. A 32-bit value at
    // position 0 is 0x81010101, with the top bit set.
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(kHighAddress + 0x100 * (i + 1));
    else if constexpr (std::is_same_v<T, Point>)
        return Point{static_cast<SInt16>(-300 - static_cast<int>(i)), static_cast<SInt16>(1200 + i)};
    else if constexpr (std::is_same_v<T, Boolean>)
        return 1;
    else if constexpr (sizeof(T) == 1)
        return static_cast<T>(-3 - static_cast<int>(i));
    else if constexpr (sizeof(T) == 2)
        return static_cast<T>(-1000 - static_cast<int>(i));
    else
        return static_cast<T>(0x80000000u + 0x01010101u * static_cast<UInt32>(i + 1));
}

// Compares a result with the expected one. Point is a plain struct without an operator==, so its
// two halves are compared one by one, and other types use ==.
template <typename T>
bool same_value(const T &a, const T &b)
{
    if constexpr (std::is_same_v<T, Point>)
        return a.v == b.v && a.h == b.h;
    else
        return a == b;
}

/* What a recording dispatcher answers: distinct bytes in every position. */
constexpr std::intptr_t kAnswer = static_cast<std::intptr_t>(0x7F12345678ABFFCEll);

/* The entry point's result for kAnswer, by the shaping rules of the frame:
 * 16-bit results sign-extended from the low half, Booleans the low byte,
 * 32-bit values the low word, addresses whole. */
template <typename R>
R shaped_answer()
{
    // Worked on kAnswer, 0x7F12345678ABFFCE: the low half 0xFFCE reads as -50, the low byte is
    // 0xCE, and the low 32 bits are 0x78ABFFCE. Boolean is tested by type and the 16-bit case by
    // size, so the remaining types take the 32-bit branch.
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(kAnswer);
    else if constexpr (std::is_same_v<R, Boolean>)
        return static_cast<Boolean>(0xCE);
    else if constexpr (sizeof(R) == 2)
        return static_cast<R>(-50);
    else
        return static_cast<R>(static_cast<UInt32>(0x78ABFFCE));
}

/* The dispatcher reads every argument back from the block at the width
 * and place the entry point stored it. */
template <auto Entry, UInt16 Word, UInt32 Selector, typename R, typename... A, std::size_t... I>
void run_selector_row_impl(std::index_sequence<I...>)
{
    // The recorder has to be in the slot before Entry runs. Many rows share one trap word, 0xA823
    // for example, so each run puts in its own recorder, typed with that row's arguments, over the
    // one left by the row before.
    slot_of(Word) = as_proc(&recording_dispatcher<A...>);
    // Starting from an empty record makes the call count below belong to this row alone.
    recorded = Recorded{};
    recorded_answer = kAnswer;
    // The arguments are built once and kept const, so the call and the later comparison use the
    // same values.
    const std::tuple<A...> args{sample<A>(I)...};
    if constexpr (std::is_void_v<R>) {
        Entry(std::get<I>(args)...);
    } else {
        // Only this branch is compiled for a call with a result; a void result could not be stored
        // in a variable, which is why the choice is made with if constexpr.
        const R result = Entry(std::get<I>(args)...);
        EXPECT_TRUE(same_value(result, shaped_answer<R>())) << "result shaped as " << result_kind<R>();
    }
    // Without exactly one recorded call the remaining fields mean nothing, so the assertion leaves
    // this function. The loop that runs the rows still goes on to the next one.
    ASSERT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.trap, Word);
    // The entry point's trap word must also still be in lg_current_trap after the call has
    // returned, not just while the recorder runs.
    EXPECT_EQ(lg_current_trap, Word);
    // The selector travels twice, once beside the block and once as the block's first field, and
    // both copies must agree with the row.
    EXPECT_EQ(recorded.second, Selector);
    EXPECT_EQ(recorded.selector, Selector) << "the block begins with the selector";
    // The comma fold runs from left to right, so the expected list has the order of the arguments.
    // Flattening both sides to integers lets one comparison cover every argument type.
    std::vector<std::intptr_t> given;
    (flatten(given, std::get<I>(args)), ...);
    EXPECT_EQ(recorded.args, given) << "the arguments as the block holds them";
}

// Supplies the index sequence that the worker needs to number the arguments. The result is a plain
// function without parameters, which is what the run field of a row can point to.
template <auto Entry, UInt16 Word, UInt32 Selector, typename R, typename... A>
void run_selector_row()
{
    run_selector_row_impl<Entry, Word, Selector, R, A...>(std::index_sequence_for<A...>{});
}

/* The handler gets the arguments as given and answers sample 7, which the
 * caller gets unchanged. */
template <auto Entry, UInt16 Word, typename R, typename... A, std::size_t... I>
void run_trap_row_impl(std::index_sequence<I...>)
{
    // A plain trap has no parameter block, so the recorder here takes the row's own result and
    // argument types and sees the arguments directly.
    slot_of(Word) = as_proc(&recording_handler<R, A...>);
    recorded = Recorded{};
    // A void call has no sample value, so the answer is set only when there is a result. For a
    // 16-bit result, sample 7 is -1007, and the caller must get back exactly that.
    if constexpr (!std::is_void_v<R>)
        recorded_answer = value_of(sample<R>(7));
    // Positions start at 0, so the answer's position 7 differs from that of the arguments in a
    // call with up to seven of them.
    const std::tuple<A...> args{sample<A>(I)...};
    if constexpr (std::is_void_v<R>) {
        Entry(std::get<I>(args)...);
    } else {
        const R result = Entry(std::get<I>(args)...);
        EXPECT_TRUE(same_value(result, sample<R>(7)));
    }
    // As in the selector rows, a wrong call count ends the check of this row, since the recorded
    // trap and arguments would then belong to no call or to a later one.
    ASSERT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.trap, Word);
    std::vector<std::intptr_t> given;
    (flatten(given, std::get<I>(args)), ...);
    EXPECT_EQ(recorded.args, given);
}

// The counterpart of run_selector_row for plain traps. It takes no selector, because there is no
// block in which one could be checked.
template <auto Entry, UInt16 Word, typename R, typename... A>
void run_trap_row()
{
    run_trap_row_impl<Entry, Word, R, A...>(std::index_sequence_for<A...>{});
}

// One entry point as data. The argument types differ from row to row and cannot be stored in an
// array, so what is needed of them is reduced to a letter, a size and two function pointers
// instantiated for that row.
struct SysRow {
    // Used only to say in a failure message which table the row came from.
    const char *file;
    const char *name;
    unsigned word;
    // Zero for a plain trap, but zero is a real selector too, as in FindFolder, so this field
    // alone does not tell the two apart.
    UInt32 selector;
    // True when the row builds a selector block. This is what separates a plain trap from a call
    // whose selector is 0.
    bool selector_shape;
    char result;
    // A function and not a string, so the text is built only when a test asks for it.
    std::string (*fields)();
    // Bytes on the 68k stack, as counted by stack_size_of, and not the size of the block on the
    // host.
    int stack_size;
    // Performs the call through a recorder and checks it. It overwrites the trap slot of the row,
    // so it belongs in a test that may change the tables.
    void (*run)();
};

// The row macros name LG_ROW_FILE in their bodies, and it is replaced only where a row is
// expanded. Redefining it before each include is therefore enough to label the rows that follow.
#define LG_ROW_FILE "?"
#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY
// One table line becomes one initializer of SysRow, with its trailing comma. The name is used both
// as text and as the function to call. __VA_OPT__ drops the comma before the argument types when a
// call has none, since an empty template argument would not compile.
#define LG_ENTRY(name, word, result, ...)                                                           \
    {LG_ROW_FILE, #name, word, 0, false, result_kind<result>(), &fields_of<__VA_ARGS__>,              \
     stack_size_of<__VA_ARGS__>(), &run_trap_row<name, word, result __VA_OPT__(, ) __VA_ARGS__>},
// The same row with its selector kept and the shape flag set, and with the runner that expects a
// block.
#define LG_SELECTOR_ENTRY(name, word, selector, result, ...)                                        \
    {LG_ROW_FILE, #name, word, selector, true, result_kind<result>(), &fields_of<__VA_ARGS__>,        \
     stack_size_of<__VA_ARGS__>(), &run_selector_row<name, word, selector, result __VA_OPT__(, ) __VA_ARGS__>},
// Parameter-block rows expand to nothing, so they are neither in the array nor counted in the
// census. The tables can still be included whole.
#define LG_PB_ENTRY(...)
// These rows are left out in the same way; the test of the stopping calls looks at _FSDispatch by
// selector number instead.
#define LG_FS_SELECTOR_ENTRY(...)

// The includes expand inside the braces, so a new line in one of these tables becomes a new row
// here and must also get an entry in expected_calls, or the census fails.
const SysRow kSysRows[] = {
#undef LG_ROW_FILE
#define LG_ROW_FILE "Aliases.def"
#include <mac/entries/Aliases.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Devices.def"
#include <mac/entries/Devices.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Editions.def"
#include <mac/entries/Editions.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Files.def"
#include <mac/entries/Files.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "FixMath.def"
#include <mac/entries/FixMath.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Folders.def"
#include <mac/entries/Folders.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "ImageCompression.def"
#include <mac/entries/ImageCompression.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "PictUtils.def"
#include <mac/entries/PictUtils.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Retrace.def"
#include <mac/entries/Retrace.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Sound.def"
#include <mac/entries/Sound.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Start.def"
#include <mac/entries/Start.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Timer.def"
#include <mac/entries/Timer.def>
#undef LG_ROW_FILE
#define LG_ROW_FILE "Traps.def"
#include <mac/entries/Traps.def>
};
#undef LG_ROW_FILE
#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY

/* ---- The calls as the Toolbox lists them --------------------------------
 * word, selector (0 for a plain trap), result (v none, W 16-bit, L 32-bit,
 * B Boolean, ? not stated), the fields after the selector where they are
 * given (nullptr otherwise), and whether the call stops. */
constexpr UInt32 kTrap = 0xFFFFFFFFu; /* a plain trap: no selector block */

// What one call should look like, written independently of the row tables. The tests match it to a
// SysRow by name, so names must be unique.
struct Expect {
    const char *name;
    unsigned word;
    // Holds kTrap for a plain trap, because 0 is a valid selector. Code that compares it with a
    // row or looks it up turns kTrap into 0 first.
    UInt32 selector;
    // '?' means that the result is not compared at all.
    char result;
    // nullptr skips the comparison, whereas "" demands a call without arguments, as for InitFS. A
    // '?' inside the string accepts any letter but still counts as one field.
    const char *fields;
    // True when no handler stands behind the call. It is checked against the slot and dispatcher
    // tables and not against the row.
    bool stops;
};

// Builds the full list anew on each call. The explicit entries come first, then the families that
// share one word are appended from shorter lists that hold only what varies.
std::vector<Expect> expected_calls()
{
    // The values are spelled out here and not read from the row tables, so an accidental change to
    // a word, selector or type in a table appears as a mismatch.
    std::vector<Expect> e = {
        /* Folder and alias calls, _AliasDispatch */
        {"FindFolder", 0xA823, 0x0, 'W', "WLBLL", false},
        {"AliasOne", 0xA823, 0x1, 'W', "WLLL", false},
        {"NewAlias", 0xA823, 0x2, 'W', nullptr, false},
        {"ResolveAlias", 0xA823, 0x3, 'W', nullptr, false},
        {"MatchAlias", 0xA823, 0x5, 'W', nullptr, false},
        {"UpdateAlias", 0xA823, 0x6, 'W', nullptr, false},
        {"GetAliasInfo", 0xA823, 0x7, 'W', "LWL", false},
        {"NewAliasMinimal", 0xA823, 0x8, 'W', nullptr, false},
        {"NewAliasMinimalFromFullPath", 0xA823, 0x9, 'W', nullptr, false},
        {"ResolveAliasFile", 0xA823, 0xC, 'W', "LBLL", false},
        {"FollowFinderAlias", 0xA823, 15, 'W', "LLBLL", true},
        {"ReleaseFolder", 0xA823, 11, 'W', "WL", true},
        /* FSSpec calls, _HighLevelFSDispatch */
        {"FSMakeFSSpec", 0xAA52, 0x1, 'W', "WLLL", false},
        {"FSpOpenDF", 0xAA52, 0x2, 'W', "LBL", false},
        {"FSpOpenRF", 0xAA52, 0x3, 'W', "LBL", false},
        {"FSpCreate", 0xAA52, 0x4, 'W', nullptr, false},
        {"FSpDirCreate", 0xAA52, 0x5, 'W', nullptr, false},
        {"FSpDelete", 0xAA52, 0x6, 'W', nullptr, false},
        {"FSpGetFInfo", 0xAA52, 0x7, 'W', nullptr, false},
        {"FSpSetFInfo", 0xAA52, 0x8, 'W', nullptr, false},
        {"FSpSetFLock", 0xAA52, 0x9, 'W', nullptr, false},
        {"FSpRstFLock", 0xAA52, 0xA, 'W', nullptr, false},
        {"FSpRename", 0xAA52, 0xB, 'W', nullptr, false},
        {"FSpCatMove", 0xAA52, 0xC, 'W', nullptr, false},
        {"FSpExchangeFiles", 0xAA52, 0xF, 'W', nullptr, false},
        /* Other File Manager and Device Manager calls */
        {"InitFS", 0xA06C, kTrap, '?', "", false},
        {"FInitQueue", 0xA016, kTrap, '?', "", false},
        {"AddDriveTrap", 0xA04E, kTrap, '?', "LL", true},
        {"DrvrInstall", 0xA03D, kTrap, 'W', "LW", false},
        {"DriverInstall", 0xA03D, kTrap, 'W', "LW", false},
        {"DriverInstallReserveMem", 0xA43D, kTrap, 'W', "LW", false},
        {"DrvrRemove", 0xA03E, kTrap, 'W', "W", false},
        {"OpenDeskAcc", 0xA9B6, kTrap, 'W', "L", false},
        {"CloseDeskAcc", 0xA9B7, kTrap, 'v', "W", false},
        /* Sound Manager, newer interface */
        {"GetSysBeepVolume", 0xA800, 0x02240018, 'W', "L", true},
        {"SetSysBeepVolume", 0xA800, 0x02280018, 'W', "L", true},
        {"GetDefaultOutputVolume", 0xA800, 0x022C0018, 'W', "L", true},
        {"SetDefaultOutputVolume", 0xA800, 0x02300018, 'W', "L", true},
        {"SoundConverterClose", 0xA800, 0x02540018, 'W', "L", true},
        {"SoundConverterBeginConversion", 0xA800, 0x025C0018, 'W', "L", true},
        {"GetSoundHeaderOffset", 0xA800, 0x04040018, 'W', "LL", true},
        {"GetCompressionName", 0xA800, 0x044C0018, 'W', "LL", true},
        {"UnsignedFixedMulDiv", 0xA800, 0x060C0018, 'L', "LLL", true},
        {"SetSoundPreference", 0xA800, 0x06340018, 'W', "LLL", true},
        {"GetSoundPreference", 0xA800, 0x06380018, 'W', "LLL", true},
        {"SndGetInfo", 0xA800, 0x063C0018, 'W', "LLL", true},
        {"GetSoundOutputInfo", 0xA800, 0x06440018, 'W', "LLL", true},
        {"SetSoundOutputInfo", 0xA800, 0x06480018, 'W', "LLL", true},
        {"SoundConverterOpen", 0xA800, 0x06500018, 'W', "LLL", true},
        {"GetCompressionInfo", 0xA800, 0x07100018, 'W', "WLWWL", true},
        {"SoundConverterEndConversion", 0xA800, 0x08640018, 'W', "LLLL", true},
        {"SoundConverterGetBufferSizes", 0xA800, 0x0A580018, 'W', "LLLLL", true},
        {"SoundConverterConvertBuffer", 0xA800, 0x0C600018, 'W', "LLLLLL", true},
        /* Picture utilities */
        {"DisposePictInfo", 0xA831, 0x0206, 'W', nullptr, true},
        {"RecordPictInfo", 0xA831, 0x0403, 'W', nullptr, true},
        {"RecordPixMapInfo", 0xA831, 0x0404, 'W', nullptr, true},
        {"RetrievePictInfo", 0xA831, 0x0505, 'W', nullptr, true},
        {"NewPictInfo", 0xA831, 0x0602, 'W', nullptr, true},
        {"GetPictInfo", 0xA831, 0x0800, 'W', nullptr, true},
        {"GetPixMapInfo", 0xA831, 0x0801, 'W', nullptr, true},
        /* Virtual memory and debugger services */
        {"HoldMemory", 0xA05C, 0, 'W', nullptr, true},
        {"UnholdMemory", 0xA05C, 1, 'W', nullptr, true},
        {"LockMemory", 0xA05C, 2, 'W', nullptr, true},
        {"UnlockMemory", 0xA05C, 3, 'W', nullptr, true},
        {"LockMemoryContiguous", 0xA05C, 4, 'W', nullptr, true},
        {"DebuggerGetMax", 0xA08D, 0, 'L', nullptr, true},
        {"DebuggerEnter", 0xA08D, 1, '?', nullptr, true},
        {"DebuggerExit", 0xA08D, 2, '?', nullptr, true},
        {"DebuggerPoll", 0xA08D, 3, '?', nullptr, true},
        {"GetPageState", 0xA08D, 4, 'W', nullptr, true},
        {"PageFaultFatal", 0xA08D, 5, 'B', nullptr, true},
        {"DebuggerLockMemory", 0xA08D, 6, 'W', nullptr, true},
        {"DebuggerUnlockMemory", 0xA08D, 7, 'W', nullptr, true},
        {"EnterSupervisorMode", 0xA08D, 8, 'W', nullptr, true},
        {"DeferUserFn", 0xA08F, kTrap, 'W', "LL", true},
        /* Gestalt values and resource menus */
        {"DeleteGestaltValue", 0xABF1, 0x0203, 'W', nullptr, true},
        {"NewGestaltValue", 0xABF1, 0x0401, 'W', nullptr, true},
        {"ReplaceGestaltValue", 0xABF1, 0x0402, 'W', nullptr, true},
        {"SetGestaltValue", 0xABF1, 0x0404, 'W', nullptr, true},
        {"InsertFontResMenu", 0xA825, 0x0400, '?', nullptr, true},
        {"InsertIntlResMenu", 0xA825, 0x0601, '?', nullptr, true},
        /* Direct traps on empty slots */
        {"WriteParamTrap", 0xA038, kTrap, '?', nullptr, true},
        {"ReadLocation", 0xA051, 0x000C00E4, '?', nullptr, true},
        {"WriteLocation", 0xA052, 0x000C00E4, '?', nullptr, true},
        {"SlotVInstall", 0xA06F, kTrap, 'W', "LW", true},
        {"SlotVRemove", 0xA070, kTrap, 'W', "LW", true},
        {"AttachVBL", 0xA071, kTrap, 'W', "W", true},
        {"DoVBLTask", 0xA072, kTrap, 'W', "W", true},
        {"SetDefaultStartup", 0xA07E, kTrap, '?', nullptr, true},
        {"InternalWaitTrap", 0xA07F, kTrap, '?', nullptr, true},
        {"GetVideoDefault", 0xA080, kTrap, '?', nullptr, true},
        {"SetVideoDefault", 0xA081, kTrap, '?', nullptr, true},
        {"SetOSDefault", 0xA083, kTrap, '?', nullptr, true},
        {"GetOSDefault", 0xA084, kTrap, '?', nullptr, true},
        {"FlushCodeCache", 0xA0BD, kTrap, '?', nullptr, true},
        {"Microseconds", 0xA193, kTrap, '?', nullptr, true},
        {"XMungerTrap", 0xA819, kTrap, '?', nullptr, true},
        {"AddReferenceTrap", 0xA9AC, kTrap, '?', nullptr, true},
        {"RmveReferenceTrap", 0xA9AE, kTrap, '?', nullptr, true},
        {"PutIconTrap", 0xA9CA, kTrap, '?', nullptr, true},
        {"LoadSegTrap", 0xA9F0, kTrap, '?', nullptr, true},
        {"ChainTrap", 0xA9F3, kTrap, '?', nullptr, true},
        {"MethodDispatchTrap", 0xA9F8, kTrap, '?', nullptr, true},
        {"DeleteMCEntries", 0xAA60, kTrap, '?', "WW", true},
    };
    /* Edition Manager, _Pack11: every call stops. */
    const std::pair<const char *, UInt32> editions[] = {
        {"UnRegisterSection", 0x0206},       {"IsRegisteredSection", 0x0208},
        {"DeleteEditionContainerFile", 0x0210}, {"GoToPublisherSection", 0x0224},
        {"GetLastEditionContainerUsed", 0x0226}, {"GetEditionOpenerProc", 0x022A},
        {"SetEditionOpenerProc", 0x022C},    {"NewSubscriberDialog", 0x0232},
        {"NewPublisherDialog", 0x0236},      {"SectionOptionsDialog", 0x023A},
        {"CloseEdition", 0x0316},            {"AssociateSection", 0x040C},
        {"OpenEdition", 0x0412},             {"GetEditionInfo", 0x0422},
        {"CreateEditionContainerFile", 0x050E}, {"CallEditionOpenerProc", 0x052E},
        {"CallFormatIOProc", 0x0530},        {"RegisterSection", 0x0604},
        {"EditionHasFormat", 0x0618},        {"GetEditionFormatMark", 0x061E},
        {"SetEditionFormatMark", 0x0620},    {"OpenNewEdition", 0x0814},
        {"ReadEdition", 0x081A},             {"WriteEdition", 0x081C},
        {"NewSection", 0x0A02},              {"GetStandardFormats", 0x0A28},
        {"NewSubscriberExpDialog", 0x0B34},  {"NewPublisherExpDialog", 0x0B38},
        {"SectionOptionsExpDialog", 0x0B3C},
    };
    // Word, result and stop flag are the same for the whole family, so only name and selector
    // vary. The field letters are left open here; the sizes packed in the selectors check the
    // arguments instead.
    for (const auto &[name, selector] : editions)
        e.push_back({name, 0xA82D, selector, 'W', nullptr, true});
    /* Image Compression Manager, trap 0xAAA3: small selectors. */
    const std::pair<const char *, UInt32> icm[] = {
        {"CodecManagerVersion", 0},      {"GetCodecNameList", 1},          {"GetCodecInfo", 3},
        {"GetMaxCompressionSize", 4},    {"GetCompressionTime", 5},        {"CompressImage", 6},
        {"FCompressImage", 7},           {"DecompressImage", 8},           {"FDecompressImage", 9},
        {"CompressSequenceBegin", 10},   {"CompressSequenceFrame", 11},    {"StdPix", 12},
        {"DecompressSequenceBegin", 13}, {"DecompressSequenceFrame", 14},  {"DisposeCodecNameList", 15},
        {"SetDSequenceMatrix", 16},      {"SetDSequenceMatte", 17},        {"SetDSequenceMask", 18},
        {"SetDSequenceTransferMode", 19}, {"SetDSequenceDataProc", 20},    {"GetDSequenceImageBuffer", 21},
        {"GetDSequenceScreenBuffer", 22}, {"SetCSequenceQuality", 23},     {"SetCSequencePrev", 24},
        {"GetCSequencePrevBuffer", 25},  {"CDSequenceBusy", 26},           {"CDSequenceEnd", 27},
        {"GetCompressedImageSize", 28},  {"GetSimilarity", 29},            {"GetImageDescriptionCTable", 30},
        {"SetImageDescriptionCTable", 31}, {"GetImageDescriptionExtension", 32},
        {"AddImageDescriptionExtension", 33}, {"FindCodec", 35},  {"CompressPicture", 36},    {"FCompressPicture", 37},
        {"CompressPictureFile", 38},     {"FCompressPictureFile", 39},     {"GetPictureFileHeader", 40},
        {"DrawPictureFile", 41},         {"MakeThumbnailFromPicture", 42}, {"MakeThumbnailFromPictureFile", 43},
        {"MakeThumbnailFromPixMap", 44}, {"TrimImage", 45},                {"DrawTrimmedPicture", 46},
        {"DrawTrimmedPictureFile", 47},  {"ConvertImage", 48},             {"SetCSequenceFlushProc", 51},
        {"SetDSequenceAccuracy", 52},    {"SetDSequenceSrcRect", 53},      {"SetCSequenceKeyFrameRate", 54},
        {"GetCompressedPixMapInfo", 55}, {"SetCompressedPixMapInfo", 56},  {"TransformRgn", 57},
        {"SFGetFilePreview", 0x41},      {"SFPGetFilePreview", 0x42},      {"StandardGetFilePreview", 0x43},
        {"CustomGetFilePreview", 0x44},
        {"MakeFilePreview", 0x45},       {"AddFilePreview", 0x46},
        /* packed selectors: parameter bytes in the high word */
        {"DecompressSequenceFrameS", 0x00160047}, {"GetCSequenceKeyFrameRate", 0x0008004B},
        {"AlignScreenRect", 0x0008004C},  {"AlignWindow", 0x000E004D},     {"DragAlignedWindow", 0x0014004E},
        {"DragAlignedGrayRgn", 0x001E004F}, {"SetCSequenceDataRateParams", 0x00080050},
        {"SetCSequenceFrameNumber", 0x00080051}, {"NewImageGWorld", 0x000C0052},
        {"GetCSequenceDataRateParams", 0x00080053}, {"GetCSequenceFrameNumber", 0x00080054},
        {"GetBestDeviceRect", 0x00080055}, {"SetSequenceProgressProc", 0x00080056}, {"GDHasScale", 0x000A005A},
        {"GDGetScale", 0x000C005B},       {"GDSetScale", 0x000A005C},      {"DecompressSequenceBeginS", 0x0030005D},
        {"DecompressSequenceFrameWhen", 0x001A005E}, {"CDSequenceFlush", 0x0004005F},
        {"ICMShieldSequenceCursor", 0x00040062}, {"ICMDecompressComplete", 0x000C0063},
        {"SetDSequenceTimeCode", 0x000C0064}, {"CDSequenceEquivalentImageDescription", 0x000C0065},
        {"CDSequenceNewMemory", 0x00180066}, {"CDSequenceDisposeMemory", 0x00080067},
        {"CDSequenceNewDataSource", 0x001C0068}, {"CDSequenceDisposeDataSource", 0x00040069},
        {"CDSequenceSetSourceData", 0x000C006A}, {"CDSequenceChangedSourceData", 0x0004006B},
        {"PtInDSequenceData", 0x0014006C}, {"ImageFieldSequenceBegin", 0x0010006D},
        {"GetGraphicsImporterForFile", 0x0008006E}, {"ImageTranscodeSequenceBegin", 0x0018006F},
        {"ImageTranscodeSequenceEnd", 0x00040070}, {"ImageTranscodeFrame", 0x00140071},
        {"ImageTranscodeDisposeFrameData", 0x00080072}, {"CDSequenceInvalidate", 0x00080073},
        {"GetCSequenceMaxCompressionSize", 0x000C0074}, {"ImageFieldSequenceExtractCombine", 0x00200075},
        {"ImageFieldSequenceEnd", 0x00040076}, {"GetGraphicsImporterForDataRef", 0x000C0077},
        {"SetCSequencePreferredPacketSize", 0x00080078}, {"RemoveImageDescriptionExtension", 0x000C003A},
        {"CountImageDescriptionExtensionType", 0x000C003B}, {"GetNextImageDescriptionExtensionType", 0x0008003C},
    };
    // Only the results that differ from the usual 16-bit one are listed. A new call of this family
    // with another result type needs an entry here.
    const std::map<std::string, char> icm_results = {{"StdPix", 'v'},           {"AlignScreenRect", 'v'},
                                                     {"AlignWindow", 'v'},      {"DragAlignedWindow", 'v'},
                                                     {"ICMDecompressComplete", 'v'}, {"DragAlignedGrayRgn", 'L'},
                                                     {"SFGetFilePreview", 'v'}, {"SFPGetFilePreview", 'v'},
                                                     {"StandardGetFilePreview", 'v'}, {"CustomGetFilePreview", 'v'}};
    /* Three calls of ten arguments; '?' matches any field letter. */
    const std::set<std::string> ten_arguments = {"FCompressPicture", "FCompressPictureFile", "ConvertImage"};
    for (const auto &[name, selector] : icm) {
        // A name that is not found has a 16-bit result. The range test that follows works on the
        // whole selector, so a packed one such as 0x00160047 lies far above 0x44 and counts as
        // stopping.
        auto r = icm_results.find(name);
        /* Only the Open dialogs with a preview have a handler. */
        const bool stops = selector < 0x41 || selector > 0x44;
        // Ten question marks fix the number of arguments but not their types. These calls have
        // small selectors, which carry no parameter size, so this is the check on their argument
        // count.
        e.push_back({name, 0xAAA3, selector, r == icm_results.end() ? 'W' : r->second,
                     ten_arguments.count(name) ? "??????????" : nullptr, stops});
    }
    /* Component calls, trap 0xA82A: selector 0, 32-bit results. */
    for (const char *name :
         {"GraphicsImportDraw", "GraphicsImportGetAliasedDataReference", "GraphicsImportGetBoundsRect",
          "GraphicsImportGetClip", "GraphicsImportGetDataFile", "GraphicsImportGetDataHandle",
          "GraphicsImportGetDataOffsetAndSize", "GraphicsImportGetDataReference",
          "GraphicsImportGetDataReferenceOffsetAndLimit", "GraphicsImportGetGWorld", "GraphicsImportGetGraphicsMode",
          "GraphicsImportGetImageDescription", "GraphicsImportGetMatrix", "GraphicsImportGetNaturalBounds",
          "GraphicsImportGetQuality", "GraphicsImportGetSourceRect", "GraphicsImportReadData",
          "GraphicsImportSaveAsPicture", "GraphicsImportSaveAsQuickTimeImageFile", "GraphicsImportSetBoundsRect",
          "GraphicsImportSetClip", "GraphicsImportSetDataFile", "GraphicsImportSetDataHandle",
          "GraphicsImportSetDataReference", "GraphicsImportSetDataReferenceOffsetAndLimit", "GraphicsImportSetGWorld",
          "GraphicsImportSetGraphicsMode", "GraphicsImportSetMatrix", "GraphicsImportSetQuality",
          "GraphicsImportSetSourceRect", "GraphicsImportValidate", "ImageTranscoderBeginSequence",
          "ImageTranscoderConvert", "ImageTranscoderDisposeData", "ImageTranscoderEndSequence"})
        e.push_back({name, 0xA82A, 0, 'L', nullptr, true});
    /* Fixed-point, wide and matrix arithmetic, trap 0xABC2. */
    const std::tuple<const char *, UInt32, char> fixmath[] = {
        {"CompAdd", 1, 'v'},          {"CompSub", 2, 'v'},          {"CompNeg", 3, 'v'},
        {"CompShift", 4, 'v'},        {"CompMul", 5, 'v'},          {"CompDiv", 6, 'L'},
        {"CompFixMul", 7, 'v'},       {"CompMulDiv", 8, 'v'},       {"CompCompare", 9, 'L'},
        {"FixMulDiv", 10, 'L'},       {"FracSinCos", 11, 'L'},      {"CompMulDivTrunc", 12, 'v'},
        {"UnsignedFixMulDiv", 13, 'L'}, {"FixExp2", 14, 'L'},       {"FixLog2", 15, 'L'},
        {"FixPow", 16, 'L'},          {"GetMatrixType", 20, 'W'},   {"SetIdentityMatrix", 21, 'v'},
        {"RotateMatrix", 22, 'v'},    {"ScaleMatrix", 23, 'v'},     {"SkewMatrix", 24, 'v'},
        {"TranslateMatrix", 25, 'v'}, {"ConcatMatrix", 27, 'v'},    {"InverseMatrix", 28, 'B'},
        {"MapMatrix", 29, 'v'},       {"RectMatrix", 30, 'v'},      {"CopyMatrix", 32, 'v'},
        {"EqualMatrix", 33, 'B'},     {"TransformFixedPoints", 34, 'W'}, {"TransformPoints", 35, 'W'},
        {"TransformFixedRect", 36, 'B'}, {"TransformRect", 37, 'B'},
    };
    // The result letter comes from the list, because this family mixes void, 16-bit, 32-bit and
    // Boolean results; the other properties are common to all its calls.
    for (const auto &[name, selector, result] : fixmath)
        e.push_back({name, 0xABC2, selector, result, nullptr, true});
    return e;
}

// Checks both directions: every row must have an expected call, and every expected call must have
// a row. Either one alone would let an entry be dropped or added on one side unnoticed.
TEST(EntrySystemCensus, EveryRowHasTheWordSelectorFieldsAndResultOfItsCall)
{
    const std::vector<Expect> expected = expected_calls();
    // The map points into the vector, so the vector has to outlive it and must not grow while it
    // is in use.
    std::map<std::string, const Expect *> by_name;
    // emplace reports false when the name is already there. The first entry then stays in the map,
    // and the duplicate is reported.
    for (const Expect &x : expected)
        EXPECT_TRUE(by_name.emplace(x.name, &x).second) << "listed twice: " << x.name;

    std::set<std::string> seen;
    for (const SysRow &r : kSysRows) {
        SCOPED_TRACE(std::string(r.file) + ": " + r.name);
        // Catches a name that is defined twice, whether in one table or in two.
        EXPECT_TRUE(seen.insert(r.name).second) << "two rows";
        auto it = by_name.find(r.name);
        // An assertion and not an expectation, because the next line reads through the iterator,
        // which is not allowed at the end of the map. An unknown row therefore ends the whole
        // test.
        ASSERT_NE(it, by_name.end()) << "a row that no call of the Toolbox list matches";
        const Expect &x = *it->second;
        EXPECT_EQ(r.word, x.word);
        // FindFolder has selector 0 and must still build a block, while InitFS is marked kTrap and
        // must not. Comparing the selector numbers alone would miss a mix-up of the two shapes.
        EXPECT_EQ(r.selector_shape, x.selector != kTrap) << "a selector call builds a block";
        EXPECT_EQ(r.selector, x.selector == kTrap ? 0 : x.selector);
        // Results marked '?' are passed over, so a change of type in such a row is not noticed
        // here.
        if (x.result != '?') {
            EXPECT_EQ(r.result, x.result);
        }
        if (x.fields) {
            const std::string fields = r.fields();
            // The lengths are compared first. That makes each index valid in both strings, and it
            // also rejects a row with an argument too many or too few.
            bool match = fields.size() == std::strlen(x.fields);
            // The loop ends at the first field that differs, because match is part of its
            // condition.
            for (std::size_t i = 0; match && i < fields.size(); ++i)
                match = x.fields[i] == '?' || x.fields[i] == fields[i];
            EXPECT_TRUE(match) << fields << " against " << x.fields;
        }
    }
    // The reverse pass: an expected call that no table defines would otherwise go unnoticed, since
    // the loop above only walks existing rows.
    for (const Expect &x : expected)
        EXPECT_EQ(seen.count(x.name), 1u) << "no row for " << x.name;
    /* 34 folder, alias, FSSpec, file and device calls, 19 sound calls, 29
     * edition calls, 4 Open dialogs with a preview, 219 calls without an
     * implementation. */
    EXPECT_EQ(expected.size(), 305u);
}

/* A packed selector carries the size of the call's parameters on the 68k
 * stack: in words in the high byte (Sound Manager: of the high word), in
 * bytes in the high word for the image-compression calls. The argument types
 * of each row must add up to it. */
TEST(EntrySystemCensus, PackedSelectorsAgreeWithTheArgumentsOfTheirRows)
{
    int checked = 0;
    for (const SysRow &r : kSysRows) {
        SCOPED_TRACE(r.name);
        // -1 marks a row whose selector carries no size. Zero could not serve for that, because it
        // is a possible size for a call without arguments.
        int bytes = -1;
        switch (r.word) {
        case 0xA800:
            // GetCompressionInfo has selector 0x07100018: the top byte 7 is a count of words, so
            // 14 bytes, and its fields WLWWL take 2 + 4 + 2 + 2 + 4 = 14.
            bytes = static_cast<int>(r.selector >> 24) * 2;
            break;
        case 0xA82D:
        case 0xA831:
        case 0xABF1:
        case 0xA825:
            // NewSubscriberExpDialog has selector 0x0B34: 0x0B is 11 words or 22 bytes. Its reply
            // pointer, Point, item number and three further pointers take 4 + 4 + 2 + 12 = 22.
            bytes = static_cast<int>((r.selector >> 8) & 0xFF) * 2;
            break;
        case 0xAAA3:
            // Selectors up to 0xFFFF, such as 6 for CompressImage, have no size in the high word
            // and are left at -1. A packed one like 0x00160047 gives 0x16, so 22 bytes, with no
            // doubling.
            if (r.selector > 0xFFFF)
                bytes = static_cast<int>(r.selector >> 16);
            break;
        }
        // Plain traps and the families without a packed size end here and are not counted.
        if (bytes < 0)
            continue;
        EXPECT_EQ(r.stack_size, bytes);
        ++checked;
    }
    // The count keeps the test from passing with too few rows. The terms are the sound, edition,
    // picture, Gestalt, resource-menu and packed image-compression calls; adding a row to one of
    // these families changes its term.
    EXPECT_EQ(checked, 19 + 29 + 7 + 4 + 2 + 45);
}

// Tests that put their own handler in a slot, or let a call stop, use this fixture. The census
// tests are plain TESTs because they only read the tables.
class EntrySystemTest : public lorvo_test::TrapTablesTest {};

// Runs the check that each row carries. Those checks sit in shared templates, so their own source
// position does not say which call failed.
TEST_F(EntrySystemTest, EveryCallReachesItsSlotWithItsArgumentsAndShapedResult)
{
    for (const SysRow &r : kSysRows) {
        // Names the table and the call for any failure raised inside run.
        SCOPED_TRACE(std::string(r.file) + ": " + r.name);
        r.run();
    }
}

/* Whether a call has a case behind it or stops: the slot's implementation
 * and, where the slot holds a dispatcher, its rows. */
bool reaches_a_handler(unsigned word, UInt32 selector, std::string *why)
{
    // The bit in the trap word decides which of the two tables holds the slot and which mask gives
    // its index, so it has to be tested before either table is read.
    const bool toolbox = (word & kLgTrapToolboxBit) != 0;
    const lg_trap_slot_info &info =
        toolbox ? lg_toolbox_slot_info[word & kLgToolboxSlotMask] : lg_os_slot_info[word & kLgOSSlotMask];
    // An unimplemented slot is decided without looking at the selector. The reason goes to why,
    // for the failure message.
    if (!info.implemented) {
        *why = "empty slot";
        return false;
    }
    // A handler whose name does not begin with this prefix serves the slot directly, so the
    // selector plays no part and the call counts as handled. Renaming a dispatcher away from the
    // prefix would make all its selectors look handled.
    if (std::string(info.handler).rfind("lg_dispatch_", 0) != 0) {
        *why = info.handler;
        return true;
    }
    // For an OS trap the mask clears bits 8 to 11, which do not choose the slot. 0xA260 and 0xA660
    // both become 0xA060 and so find the same dispatcher, while a Toolbox word is looked up as it
    // is.
    const unsigned dispatcher_word = toolbox ? word : (word & 0xF0FF);
    const lg::dispatcher_info *d = lorvo_test::find_dispatcher(static_cast<UInt16>(dispatcher_word));
    // A slot that names a dispatcher without a list of its cases cannot be judged, so this is a
    // test failure in itself and not just an answer of false.
    if (!d) {
        ADD_FAILURE() << "no census of the dispatcher of 0x" << std::hex << word;
        return false;
    }
    // The search begins at row 1, so a selector that stands only in row 0 counts as having no
    // case.
    for (std::size_t i = 1; i < d->count; ++i)
        if (d->rows[i].selector == selector) {
            *why = d->rows[i].handler;
            return true;
        }
    *why = std::string("no case in ") + d->name;
    // Reaching this point means that the slot has a dispatcher but none of its cases takes the
    // selector.
    return false;
}

TEST(EntrySystemCensus, TheCallsThatStopAreExactlyThoseWithoutACase)
{
    // The list gives the expectation and the slot tables give the fact; the entry points
    // themselves are not called here.
    const std::vector<Expect> expected = expected_calls();
    int stopping = 0;
    for (const Expect &x : expected) {
        SCOPED_TRACE(x.name);
        std::string why;
        // Compared in both directions: a call that gains a handler fails here until its stop flag
        // is changed, just as one that loses its handler does.
        EXPECT_EQ(reaches_a_handler(x.word, x.selector == kTrap ? 0 : x.selector, &why), !x.stops) << why;
        stopping += x.stops;
    }
    // The other 35 of the 305 calls are handled: 10 folder and alias calls, 13 FSSpec calls, 8
    // file and device calls and the 4 Open dialogs with a preview.
    EXPECT_EQ(stopping, 270);

    /* The parameter-block calls through _FSDispatch that stop. */
    const std::set<UInt32> fs_stops = {18, 33, 38, 41, 43, 44, 46, 47, 49, 51, 52,
                                       53, 54, 55, 63, 64, 65, 66, 67, 68, 96, 97};
    // The range ends at 0x61, which is 97, the largest selector in the set. Only members of the
    // set are asserted; for the other selectors the loop makes no statement.
    for (UInt32 selector = 0; selector <= 0x61; ++selector) {
        std::string why;
        const bool handled = reaches_a_handler(0xA260, selector, &why);
        if (fs_stops.count(selector)) {
            EXPECT_FALSE(handled) << selector;
        }
    }
    // These selectors must have a case. They are looked up under 0xA660 and not 0xA260, which also
    // shows that the differing flag bits lead to the same dispatcher.
    for (UInt32 selector : {1u, 2u, 5u, 9u, 0x1Au, 0x1Bu, 0x20u, 0x39u}) {
        std::string why;
        EXPECT_TRUE(reaches_a_handler(0xA660, selector, &why)) << selector;
    }
}

/* ---- Layouts the callers rely on ---------------------------------------- */

TEST_F(EntrySystemTest, OpeningAForkPassesItsPermissionByteBetweenThePointers)
{
    // Index 0x252 is the slot of trap 0xAA52. The template argument is the size of the whole
    // block, so the recorder must be given the same argument types as the entry point.
    lg_toolbox_traptable[0x252] =
        as_proc(&raw_block_dispatcher<lg::selector_layout<const FSSpec *, SInt8, SInt16 *>::size>);
    FSSpec spec{};
    SInt16 ref = 0;
    // 0x1FF does not fit a byte and is cut to 0xFF, so it must arrive as the same byte as -1.
    for (int permission : {static_cast<int>(fsRdPerm), static_cast<int>(fsRdWrPerm), 0x1FF, -1}) {
        SCOPED_TRACE(permission);
        FSpOpenDF(&spec, static_cast<SInt8>(permission), &ref);
        const unsigned char *b = raw_block.bytes.data();
        // The offsets are worked out from the pointer size and not taken from the layout type, so
        // the layout itself is under test. With 8-byte pointers the spec is at 8, the permission
        // at 16 and the result pointer at 24.
        const std::size_t pointer = sizeof(void *);
        /* selector, then the spec on its pointer boundary, the byte right
         * behind it, the result pointer on the next pointer boundary. */
        FSSpec *spec_in_block = nullptr;
        // memcpy reads the pointer out of a byte array without assuming anything about the array's
        // alignment.
        std::memcpy(&spec_in_block, b + pointer, sizeof spec_in_block);
        EXPECT_EQ(spec_in_block, &spec);
        // Both sides are cut to SInt8, so the comparison is between the bytes as the callee would
        // read them.
        EXPECT_EQ(static_cast<SInt8>(b[2 * pointer]), static_cast<SInt8>(permission));
        SInt16 *ref_in_block = nullptr;
        std::memcpy(&ref_in_block, b + 3 * pointer, sizeof ref_in_block);
        EXPECT_EQ(ref_in_block, &ref);
    }
}

TEST_F(EntrySystemTest, ResolveAliasFilePassesItsFlagByteAndAlignedResultPointers)
{
    using Layout = lg::selector_layout<FSSpec *, Boolean, Boolean *, Boolean *>;
    // Index 0x023 is the slot of trap 0xA823, which all the folder and alias calls share.
    lg_toolbox_traptable[0x023] = as_proc(&raw_block_dispatcher<Layout::size>);
    FSSpec spec{};
    Boolean folder = 0, aliased = 0;
    // 0x101 keeps only its low byte, 1. The two results are separate variables so that exchanged
    // pointers would be seen.
    ResolveAliasFile(&spec, static_cast<Boolean>(0x101), &folder, &aliased);
    const unsigned char *b = raw_block.bytes.data();
    EXPECT_EQ(Layout::offsets[1], Layout::offsets[0] + sizeof(void *)) << "the byte follows the spec pointer";
    EXPECT_EQ(b[Layout::offsets[1]], 1) << "a Boolean keeps its low 8 bits";
    // The flag takes a single byte, so padding has to follow it before the next pointer. With
    // 8-byte pointers and the first one at 8, the flag is at 16 and the pointers at 24 and 32.
    EXPECT_EQ(Layout::offsets[2] % alignof(Boolean *), 0u);
    EXPECT_EQ(Layout::offsets[3], Layout::offsets[2] + sizeof(Boolean *));
    Boolean *p = nullptr;
    std::memcpy(&p, b + Layout::offsets[2], sizeof p);
    EXPECT_EQ(p, &folder);
    std::memcpy(&p, b + Layout::offsets[3], sizeof p);
    // The pointers are compared as addresses, so each has to be in its own place; neither
    // Boolean's value matters here.
    EXPECT_EQ(p, &aliased);
}

TEST_F(EntrySystemTest, GetAliasInfoPassesHandleIndexAndAnAlignedStringPointer)
{
    using Layout = lg::selector_layout<AliasHandle, AliasInfoType, StringPtr>;
    lg_toolbox_traptable[0x023] = as_proc(&raw_block_dispatcher<Layout::size>);
    Str63 text;
    // 0x1FFFD cut to 16 bits is 0xFFFD, which is -3, the value of asiZoneName. The handle is a
    // made-up address that is only compared and not followed.
    GetAliasInfo(reinterpret_cast<AliasHandle>(kHighAddress), static_cast<AliasInfoType>(0x1FFFD), text);
    const auto *block = reinterpret_cast<const SelectorParamBlock *>(raw_block.bytes.data());
    EXPECT_EQ(block->selector, 7u);
    // selector_arg finds an argument by its position in the type list, so the list must be the
    // same as in Layout or the offsets would no longer fit.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lg::selector_arg<0, AliasHandle, AliasInfoType, StringPtr>(block)), kHighAddress);
    EXPECT_EQ((lg::selector_arg<1, AliasHandle, AliasInfoType, StringPtr>(block)), asiZoneName);
    // The array decays to its address, so this compares pointers; the text itself is left unset
    // and is not read.
    EXPECT_EQ((lg::selector_arg<2, AliasHandle, AliasInfoType, StringPtr>(block)), text);
    EXPECT_EQ(Layout::offsets[2] % alignof(StringPtr), 0u) << "the pointer on its own boundary";
}

TEST_F(EntrySystemTest, NarrowingHappensAtTheEntryPoint)
{
    using FindLayout = lg::selector_layout<SInt16, OSType, Boolean, SInt16 *, SInt32 *>;
    using MakeLayout = lg::selector_layout<SInt16, SInt32, ConstStr255Param, FSSpec *>;
    // Two traps with blocks of different sizes need a recorder each, but both leave their bytes in
    // the same raw_block. Each block is therefore read before the next call is made.
    lg_toolbox_traptable[0x023] = as_proc(&raw_block_dispatcher<FindLayout::size>);
    lg_toolbox_traptable[0x252] = as_proc(&raw_block_dispatcher<MakeLayout::size>);

    SInt16 vref = 0;
    SInt32 dir = 0;
    struct {
        int volume;
        int create;
        SInt16 volume_passed;
        Boolean create_passed;
    } const finds[] = {{0x18000, 0x100, -32768, 0}, {-32768, 1, -32768, 1}, {0x10005, 0x1FF, 5, 0xFF}};
    // The first case turns 0x18000 into 0x8000, which is -32768, and 0x100 into 0, so a flag that
    // was not zero arrives as false. The third gives 5 and 0xFF: a Boolean keeps its byte and is
    // not reduced to 1.
    for (const auto &c : finds) {
        FindFolder(static_cast<SInt16>(c.volume), kPreferencesFolderType, static_cast<Boolean>(c.create), &vref, &dir);
        const auto *b = reinterpret_cast<const SelectorParamBlock *>(raw_block.bytes.data());
        EXPECT_EQ((lg::selector_arg<0, SInt16, OSType, Boolean, SInt16 *, SInt32 *>(b)), c.volume_passed);
        EXPECT_EQ((lg::selector_arg<1, SInt16, OSType, Boolean, SInt16 *, SInt32 *>(b)), kPreferencesFolderType);
        EXPECT_EQ((lg::selector_arg<2, SInt16, OSType, Boolean, SInt16 *, SInt32 *>(b)), c.create_passed);
    }

    FSSpec spec{};
    // The value needs 33 bits. Its low 32 bits are 0xFFFFFFFE, so the directory arrives as -2.
    const std::int64_t far_directory = 0x1FFFFFFFEll;
    // 0x2FFFF keeps 0xFFFF, which reads as -1 in 16 bits.
    FSMakeFSSpec(static_cast<SInt16>(0x2FFFF), static_cast<SInt32>(far_directory), nullptr, &spec);
    const auto *b = reinterpret_cast<const SelectorParamBlock *>(raw_block.bytes.data());
    EXPECT_EQ((lg::selector_arg<0, SInt16, SInt32, ConstStr255Param, FSSpec *>(b)), -1);
    EXPECT_EQ((lg::selector_arg<1, SInt16, SInt32, ConstStr255Param, FSSpec *>(b)), -2);
}

TEST_F(EntrySystemTest, ExpandedEditionDialogsCarryTheirPointByValue)
{
    using Layout = lg::selector_layout<NewSubscriberReply *, Point, SInt16, ExpDlgHookUPP, ExpModalFilterUPP, void *>;
    // Index 0x02D is the slot of trap 0xA82D. The Point has its place in the type list as a value,
    // so four bytes are reserved for it and not the width of a pointer.
    lg_toolbox_traptable[0x02D] = as_proc(&raw_block_dispatcher<Layout::size>);
    Point where{-5, 700};
    NewSubscriberExpDialog(nullptr, where, 128, nullptr, nullptr, nullptr);
    const unsigned char *b = raw_block.bytes.data();
    // Reading the four bytes as two 16-bit halves shows their order in memory, which a comparison
    // through the Point type would hide.
    SInt16 halves[2];
    std::memcpy(halves, b + Layout::offsets[1], sizeof halves);
    EXPECT_EQ(halves[0], -5) << "v first";
    EXPECT_EQ(halves[1], 700) << "then h";
    // The caller's own Point must be unchanged after the call.
    EXPECT_EQ(where.v, -5);
    EXPECT_EQ(where.h, 700);
}

TEST_F(EntrySystemTest, BooleanResultsAreTheLowByteOfTheAnswer)
{
    // 0x100 is the telling case: the whole answer is not zero, but its low byte is, so the result
    // must be false. 0x101 gives 1 by the same rule.
    struct {
        std::intptr_t answer;
        Boolean expected;
    } const cases[] = {{0x100, 0}, {0x101, 1}, {1, 1}, {0, 0}};
    for (const auto &c : cases) {
        // The lambda has to become a plain function pointer and so cannot capture anything. A
        // static variable can be used without a capture, and the line after it sets the value anew
        // for each case.
        static std::intptr_t answer;
        answer = c.answer;
        // Both calls below go through trap 0xABC2, slot 0x3C2, so one handler that ignores the
        // selector answers them both.
        lg_toolbox_traptable[0x3C2] =
            reinterpret_cast<lg_trap_proc>(+[](SelectorParamBlock *, UInt32) -> std::intptr_t { return answer; });
        MatrixRecord m{};
        EXPECT_EQ(EqualMatrix(&m, &m), c.expected) << std::hex << c.answer;
        EXPECT_EQ(InverseMatrix(&m, &m), c.expected);
    }
}

TEST_F(EntrySystemTest, DriverInstallationPassesTheDriverHandleAndTheReferenceNumber)
{
    // One slot is enough for the three cases: 0xA43D differs from 0xA03D only in bits that do not
    // choose the OS slot. The recorded trap word is what tells the calls apart.
    slot_of(0xA03D) = as_proc(&recording_handler<OSErr, Handle, SInt16>);
    const Handle driver = reinterpret_cast<Handle>(kHighAddress);
    struct {
        const char *name;
        OSErr (*call)(Handle, SInt16);
        UInt16 word;
    } const cases[] = {{"DrvrInstall", DrvrInstall, 0xA03D},
                       {"DriverInstall", DriverInstall, 0xA03D},
                       {"DriverInstallReserveMem", DriverInstallReserveMem, 0xA43D}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder stays in place between the cases, so the record is cleared to make the
        // count of one hold for each call.
        recorded = Recorded{};
        c.call(driver, static_cast<SInt16>(0x1FFC0));
        EXPECT_EQ(recorded.calls, 1);
        EXPECT_EQ(recorded.trap, c.word);
        // 0x1FFC0 cut to 16 bits is 0xFFC0, which is -64. The handle lies above 4 GiB and must
        // come through with its high half intact.
        EXPECT_EQ(recorded.args, (std::vector<std::intptr_t>{static_cast<std::intptr_t>(kHighAddress), -64}))
            << "the handle whole, the reference number narrowed";
    }
}

/* ---- Calls that stop --------------------------------------------------- */

/* The report names the trap from the name table: each stopping trap is
 * there under its published name (0xABC2 has none and is reported as
 * "unnamed"). */
TEST(EntrySystemCensus, StoppingTrapsAreReportedUnderTheirNames)
{
    // 0xABC2 is paired with nullptr because it must have no entry in the name table. The names are
    // the exact strings that the stop reports show, so the patterns of the death test below depend
    // on them.
    const std::pair<unsigned, const char *> names[] = {
        {0xA800, "_SoundDispatch"},   {0xA823, "_AliasDispatch"}, {0xA82D, "_Pack11"},
        {0xAAA3, "AAA3"},             {0xA82A, "_ComponentDispatch"}, {0xABC2, nullptr},
        {0xA831, "_Pack15"},          {0xA05C, "_MemoryDispatch"}, {0xA08D, "_DebugUtil"},
        {0xA08F, "_DeferUserFn"},     {0xABF1, "_GestaltValueDispatch"}, {0xA825, "_MenuDispatch"},
        {0xA038, "_WriteParam"},      {0xA051, "_ReadXPRam"},     {0xA052, "_WriteXPRam"},
        {0xA06F, "_SlotVInstall"},    {0xA070, "_SlotVRemove"},   {0xA071, "_AttachVBL"},
        {0xA072, "_DoVBLTask"},       {0xA07E, "_SetDefaultStartup"}, {0xA07F, "_InternalWait"},
        {0xA080, "_GetVideoDefault"}, {0xA081, "_SetVideoDefault"}, {0xA083, "_SetOSDefault"},
        {0xA084, "_GetOSDefault"},    {0xA0BD, "_FlushCodeCache"}, {0xA193, "_Microseconds"},
        {0xA819, "_XMunger"},         {0xA9AC, "_AddReference"},  {0xA9AE, "_RmveReference"},
        {0xA9CA, "_PutIcon"},         {0xA9F0, "_LoadSeg"},       {0xA9F3, "_Chain"},
        {0xA9F8, "_MethodDispatch"},  {0xAA60, "_DeleteMCEntries"}, {0xA04E, "_AddDrive"},
        {0xA260, "_FSDispatch"},
    };
    // Gathers the words of the calls expected to stop. Each one checked is taken out again, so
    // whatever is left at the end has no name in the list above.
    std::set<unsigned> words;
    for (const Expect &x : expected_calls())
        if (x.stops)
            words.insert(x.word);
    for (const auto &[word, name] : names) {
        SCOPED_TRACE(word);
        // OS and Toolbox traps have separate name tables with separate index masks, and the same
        // bit in the word chooses between them.
        const char *table = (word & kLgTrapToolboxBit) ? lg_toolbox_trap_name[word & kLgToolboxSlotMask]
                                                       : lg_os_trap_name[word & kLgOSSlotMask];
        if (name) {
            ASSERT_NE(table, nullptr);
            EXPECT_STREQ(table, name);
        } else {
            EXPECT_EQ(table, nullptr);
        }
        // Erasing a word that is not in the set does nothing. That is the case for 0xA260, since
        // expected_calls holds no _FSDispatch call.
        words.erase(word);
    }
    // A newly added stopping call on another trap word fails here until the word is given a name
    // in the list.
    EXPECT_TRUE(words.empty()) << "a stopping trap without its name checked";
}

using EntrySystemDeathTest = EntrySystemTest;

/* The calls the Toolbox names as ending the program, and one of each other
 * kind of stop: a selector without a case in a dispatcher, an OS trap with a
 * selector word, a plain trap, a package on an empty slot. */
TEST_F(EntrySystemDeathTest, StoppingCallsEndTheProgramNamingTheirTrap)
{
    // No recorder is put in a slot first, so each call meets what the tables already hold. The
    // third item is a pattern, so the parentheses are escaped, and the trap word is in lower-case
    // hex. ReleaseFolder shares 0xA823 with calls that work and stops only because selector 11 has
    // no case.
    lorvo_test::expect_each_stops({
        {"CompressImage", [] { CompressImage(nullptr, nullptr, 0, 0, nullptr, nullptr); }, "0xaaa3 \\(AAA3\\)"},
        {"FixMulDiv", [] { FixMulDiv(1, 2, 3); }, "0xabc2 \\(unnamed\\)"},
        {"GraphicsImportDraw", [] { GraphicsImportDraw(nullptr); }, "0xa82a \\(_ComponentDispatch\\)"},
        {"GetPictInfo", [] { GetPictInfo(nullptr, nullptr, 0, 0, 0, 0); }, "0xa831 \\(_Pack15\\)"},
        {"LockMemory", [] { LockMemory(nullptr, 0); }, "0xa05c \\(_MemoryDispatch\\)"},
        {"Microseconds",
         [] {
             UnsignedWide t{};
             Microseconds(&t);
         },
         "0xa193 \\(_Microseconds\\)"},
        {"GetSysBeepVolume", [] { GetSysBeepVolume(nullptr); }, "0xa800 \\(_SoundDispatch\\)"},
        {"ReleaseFolder", [] { ReleaseFolder(kOnSystemDisk, kFontsFolderType); }, "0xa823 \\(_AliasDispatch\\)"},
        {"UnRegisterSection", [] { UnRegisterSection(nullptr); }, "0xa82d \\(_Pack11\\)"},
        {"ReadLocation", [] { ReadLocation(nullptr); }, "0xa051 \\(_ReadXPRam\\)"},
        {"DeleteMCEntries", [] { DeleteMCEntries(128, 1); }, "0xaa60 \\(_DeleteMCEntries\\)"},
        {"NewGestaltValue", [] { NewGestaltValue(0x74657374, 1); }, "0xabf1 \\(_GestaltValueDispatch\\)"},
    });
}

} // namespace
