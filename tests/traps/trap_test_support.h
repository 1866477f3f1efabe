/* Shared by the trap-frame suites: start-up before every test and the
 * run-time tables put back as they were after it, whatever it patched; the
 * recording handlers through which the suites see what a trap frame or a
 * dispatcher hands on; and the report of the unimplemented-trap handler as
 * the death tests expect it. */
#ifndef LORVO_TESTS_TRAPS_TRAP_TEST_SUPPORT_H
#define LORVO_TESTS_TRAPS_TRAP_TEST_SUPPORT_H

#include "toolbox/core/startup.h"
#include "toolbox/traps/trap_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lorvo_test {

class TrapTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lg_darudivo_pre_init();
        ASSERT_NE(lg_os_traptable, nullptr);
        ASSERT_NE(lg_toolbox_traptable, nullptr);
        std::copy(lg_os_traptable, lg_os_traptable + kLgOSTrapCount, saved_os_.begin());
        std::copy(lg_toolbox_traptable, lg_toolbox_traptable + kLgToolboxTrapCount, saved_toolbox_.begin());
    }
    void TearDown() override
    {
        std::copy(saved_os_.begin(), saved_os_.end(), lg_os_traptable);
        std::copy(saved_toolbox_.begin(), saved_toolbox_.end(), lg_toolbox_traptable);
    }

    std::array<lg_trap_proc, kLgOSTrapCount> saved_os_{};
    std::array<lg_trap_proc, kLgToolboxTrapCount> saved_toolbox_{};
};

/* Any function as an untyped procedure address, the way the tables hold it. */
template <typename F>
inline UniversalProcPtr as_proc(F *f)
{
    return reinterpret_cast<UniversalProcPtr>(f);
}

/* The run-time slot a trap word reaches: the table by the Toolbox bit, the
 * index by that table's mask (modifier bits do not choose a slot). */
inline lg_trap_proc &slot_of(UInt16 word)
{
    return (word & kLgTrapToolboxBit) ? lg_toolbox_traptable[word & kLgToolboxSlotMask]
                                      : lg_os_traptable[word & kLgOSSlotMask];
}

/* ---- Values that show what a call carries -------------------------------- */

/* An address above 4 GiB, never dereferenced: a call that cut addresses to
 * 32 bits would lose its high half. */
inline constexpr std::uintptr_t kHighAddress = 0x00007F1234567890u;

template <typename T>
T far(std::uintptr_t offset = 0)
{
    return reinterpret_cast<T>(kHighAddress + offset);
}

/* Values wider than their parameter, given at run time so that the narrowing
 * is the call's and not the compiler's constant folding. */
inline int wide(int v)
{
    return v;
}

/* An argument as a recording fake notes it: an integer widened by its own
 * type, a pointer as its address, a Point as its two halves, v then h. */
template <typename T>
void flatten(std::vector<std::intptr_t> &out, T v)
{
    if constexpr (std::is_same_v<T, Point>) {
        out.push_back(v.v);
        out.push_back(v.h);
    } else if constexpr (std::is_pointer_v<T>) {
        out.push_back(reinterpret_cast<std::intptr_t>(v));
    } else {
        out.push_back(static_cast<std::intptr_t>(v));
    }
}

template <typename... A, std::size_t... I>
void flatten_block_fields(std::vector<std::intptr_t> &out, [[maybe_unused]] const SelectorParamBlock *block,
                          std::index_sequence<I...>)
{
    (flatten(out, lg::selector_arg<I, A...>(block)), ...);
}

/* Every argument of a selector block laid out for A..., read as a
 * dispatcher reads it and noted in order. */
template <typename... A>
void flatten_block(std::vector<std::intptr_t> &out, const SelectorParamBlock *block)
{
    flatten_block_fields<A...>(out, block, std::index_sequence_for<A...>{});
}

/* A result as one comparable value: an address whole, a Point as v << 16 | h
 * (both halves unsigned), any other value widened by its own type. */
template <typename R>
std::intptr_t value_of(R r)
{
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<std::intptr_t>(r);
    else if constexpr (std::is_same_v<R, Point>)
        return static_cast<std::intptr_t>((static_cast<UInt32>(static_cast<UInt16>(r.v)) << 16) |
                                          static_cast<UInt16>(r.h));
    else
        return static_cast<std::intptr_t>(r);
}

/* What an entry point answers for the given arguments, as value_of gives
 * it; 0 for a procedure. */
template <typename R, typename... A, typename... G>
std::intptr_t value_of_call(R (*entry)(A...), G... given)
{
    if constexpr (std::is_void_v<R>) {
        entry(given...);
        return 0;
    } else {
        return value_of(entry(given...));
    }
}

/* The kind of a result, as the Toolbox's tables write it: v none (the
 * dispatcher answers 0), A an address, B a Boolean, W 16 bits, L 32 bits. */
template <typename R>
constexpr char result_kind()
{
    if constexpr (std::is_void_v<R>)
        return 'v';
    else if constexpr (std::is_pointer_v<R>)
        return 'A';
    else if constexpr (std::is_same_v<R, Boolean>)
        return 'B';
    else if constexpr (sizeof(R) == 2)
        return 'W';
    else
        return 'L';
}

/* Calls an entry point with every argument value-initialized. */
template <typename R, typename... A>
void call_with_defaults(R (*entry)(A...))
{
    entry(A{}...);
}
template <auto Entry>
void call_defaults()
{
    call_with_defaults(Entry);
}

inline std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/* ---- Recording handlers and dispatchers ---------------------------------- */

/* How an entry point reaches its slot: a plain trap, a selector dispatcher
 * given the block and the selector, or one given the block alone. */
enum class Via { Trap, Selector, Block };

/* What the last recording handler or dispatcher saw. */
struct Recorded {
    int calls = 0;
    UInt16 trap = 0;          /* lg_current_trap when it ran */
    UInt32 selector = 0;      /* read from the block */
    UInt32 second = 0;        /* the dispatcher's second argument */
    bool block_only = false;  /* reached through the block-only form */
    std::vector<std::intptr_t> args;
};
inline Recorded recorded;
/* What the next recording handler or dispatcher answers. */
inline std::intptr_t recorded_answer = 0;

template <typename R, typename... A>
R recording_handler(A... args)
{
    recorded.calls++;
    recorded.trap = lg_current_trap;
    recorded.args.clear();
    (flatten(recorded.args, args), ...);
    return lg::trap_result<R>(recorded_answer);
}

template <typename... A>
std::intptr_t recording_dispatcher(SelectorParamBlock *block, UInt32 selector)
{
    recorded.calls++;
    recorded.trap = lg_current_trap;
    recorded.selector = block->selector;
    recorded.second = selector;
    recorded.block_only = false;
    recorded.args.clear();
    flatten_block<A...>(recorded.args, block);
    return recorded_answer;
}

template <typename... A>
std::intptr_t recording_block_dispatcher(SelectorParamBlock *block)
{
    recorded.calls++;
    recorded.trap = lg_current_trap;
    recorded.selector = block->selector;
    recorded.second = 0;
    recorded.block_only = true;
    recorded.args.clear();
    flatten_block<A...>(recorded.args, block);
    return recorded_answer;
}

/* The recorder that fits an entry point's own signature. */
template <typename R, typename... A>
lg_trap_proc handler_of(R (*)(A...))
{
    return as_proc(&recording_handler<R, A...>);
}
template <typename R, typename... A>
lg_trap_proc dispatcher_of(R (*)(A...))
{
    return as_proc(&recording_dispatcher<A...>);
}
template <typename R, typename... A>
lg_trap_proc block_dispatcher_of(R (*)(A...))
{
    return as_proc(&recording_block_dispatcher<A...>);
}

/* The recorder saw one call, made with the word; a selector call's block
 * began with the selector, which a dispatcher given the block and the
 * selector also got as its second argument. */
inline void expect_recorded(Via via, UInt16 word, UInt32 selector)
{
    ASSERT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.trap, word);
    EXPECT_EQ(lg_current_trap, word);
    if (via != Via::Trap) {
        EXPECT_EQ(recorded.selector, selector);
        EXPECT_EQ(recorded.block_only, via == Via::Block);
        if (via == Via::Selector) {
            EXPECT_EQ(recorded.second, selector) << "the selector also travels as the second argument";
        }
    }
}

/* One call through a recorder: the slot of the word gets the recorder, the
 * call is made, and the recorder must have seen the word, the selector, the
 * arguments (flattened), and the caller must get the result. */
struct RecordedCall {
    const char *name;
    lg_trap_proc recorder;
    Via via;
    UInt16 word;
    UInt32 selector;
    std::intptr_t answer; /* what the recorder answers */
    std::function<std::intptr_t()> call;
    std::vector<std::intptr_t> args;
    std::intptr_t result;
};

inline void expect_recorded_call(const RecordedCall &c)
{
    SCOPED_TRACE(c.name);
    slot_of(c.word) = c.recorder;
    recorded = Recorded{};
    recorded_answer = c.answer;
    lg_current_trap = 0;
    const std::intptr_t r = c.call();
    expect_recorded(c.via, c.word, c.selector);
    EXPECT_EQ(recorded.args, c.args);
    EXPECT_EQ(r, c.result);
}

/* ---- Selector blocks as bytes --------------------------------------------- */

/* The first Size bytes of the last block a raw recorder was given, copied
 * while the entry point's block still lives. */
struct RawBlock {
    int calls = 0;
    UInt16 trap = 0;
    UInt32 second = 0; /* the dispatcher's second argument */
    std::vector<unsigned char> bytes;
};
inline RawBlock raw_block;
inline std::intptr_t raw_answer = 0;

template <std::size_t Size>
std::intptr_t raw_block_dispatcher(SelectorParamBlock *block, UInt32 selector)
{
    raw_block.calls++;
    raw_block.trap = lg_current_trap;
    raw_block.second = selector;
    const auto *p = reinterpret_cast<const unsigned char *>(block);
    raw_block.bytes.assign(p, p + Size);
    return raw_answer;
}

/* The block-only form; its second argument is noted as 0xDEADBEEF. */
template <std::size_t Size>
std::intptr_t raw_block_only_dispatcher(SelectorParamBlock *block)
{
    return raw_block_dispatcher<Size>(block, 0xDEADBEEF);
}

template <typename T>
T field_at(const std::vector<unsigned char> &bytes, std::size_t offset)
{
    T v{};
    EXPECT_LE(offset + sizeof(T), bytes.size());
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

/* ---- Parameter blocks ------------------------------------------------------ */

/* What the last parameter-block recorder saw: the block itself and the two
 * fields the entry point fills before the handler runs. */
struct PBSeen {
    int calls = 0;
    UInt16 trap = 0;
    UInt16 io_trap = 0;
    Ptr io_cmd_addr = nullptr;
    const void *block = nullptr;
    UInt32 block_selector = 0;
    UInt32 selector_argument = 0;
};
inline PBSeen pb_seen;
/* What the handler answers, and what the _FSDispatch recorder answers. */
inline OSErr pb_answer = 0;
inline std::intptr_t pb_dispatcher_answer = 0;

template <typename PB>
void note_pb(PB *pb)
{
    pb_seen.calls++;
    pb_seen.trap = lg_current_trap;
    pb_seen.block = pb;
    if (pb) {
        pb_seen.io_trap = pb->ioTrap;
        pb_seen.io_cmd_addr = pb->ioCmdAddr;
    }
}

template <typename PB>
OSErr record_pb(PB *pb)
{
    note_pb(pb);
    return pb_answer;
}

template <typename PB>
std::intptr_t record_fs(SelectorParamBlock *block, UInt32 selector)
{
    note_pb(lg::selector_arg<0, PB *>(block));
    pb_seen.block_selector = block->selector;
    pb_seen.selector_argument = selector;
    return pb_dispatcher_answer;
}

/* ---- Calls that stop -------------------------------------------------------- */

/* The whole report of the unimplemented-trap handler as a death-test
 * pattern; trap is the word and the name as it reports them, for example
 * "0xa823 \\(_AliasDispatch\\)". */
inline std::string unimplemented_trap_report(const std::string &trap)
{
    return "^Fatal Error: DARUDIVO Error: unimplemented trap " + trap + " called\\.\n";
}

/* A selector call of the given word without arguments. */
template <UInt16 Word, UInt32 Selector>
void call_selector()
{
    lg_trap_selector_entry<Word, Selector, OSErr>();
}

struct StopCase {
    const char *name;
    std::function<void()> call;
    std::string trap; /* as unimplemented_trap_report takes it */
};

/* Each call ends the program with status 1 and the report naming its trap. */
inline void expect_each_stops(const std::vector<StopCase> &cases)
{
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), unimplemented_trap_report(c.trap));
    }
}

} // namespace lorvo_test

#endif
