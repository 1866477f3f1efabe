/* The trap dispatch frame: every Toolbox and OS entry point records its trap
 * word in lg_current_trap and calls the handler found in the patchable
 * run-time table, loading the table pointer and the slot at every call so
 * that a patch takes effect at once.
 *
 * Entry points are instances of the shapes below; the interface headers bind
 * each Toolbox name to one of them (see the rows of entries/<Family>.def). */
#ifndef LORVO_TRAPS_TRAP_FRAME_H
#define LORVO_TRAPS_TRAP_FRAME_H

#include <mac/MacTypes.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

typedef void (*lg_trap_proc)();

enum : std::size_t { kLgOSTrapCount = 256, kLgToolboxTrapCount = 1024 };
enum : UInt16 {
    kLgTrapToolboxBit = 0x0800,
    kLgOSSlotMask = 0x00FF,
    kLgToolboxSlotMask = 0x03FF,
};

extern UInt16 lg_current_trap;

extern const lg_trap_proc lg_os_base_traptable[kLgOSTrapCount];
extern const lg_trap_proc lg_toolbox_base_traptable[kLgToolboxTrapCount];
extern lg_trap_proc OSTrapTable[kLgOSTrapCount];
extern lg_trap_proc ToolboxTable[kLgToolboxTrapCount];
extern lg_trap_proc *lg_os_traptable;
extern lg_trap_proc *lg_toolbox_traptable;

extern const char *const lg_os_trap_name[kLgOSTrapCount];
extern const char *const lg_toolbox_trap_name[kLgToolboxTrapCount];

/* One row of the slot list: what the table holds and what the census checks. */
struct lg_trap_slot_info {
    UInt16 index;
    const char *name;    /* nil for an unnamed slot */
    const char *handler; /* the handler's symbol as text; nil without implementation */
    bool implemented;    /* the slot has a handler of its own */
    bool built;          /* that handler exists; false while its manager is pending */
};
extern const lg_trap_slot_info lg_os_slot_info[kLgOSTrapCount];
extern const lg_trap_slot_info lg_toolbox_slot_info[kLgToolboxTrapCount];

/* Copies the base tables into the run-time tables once per process. */
void lg_traps_init_tables();

/* The handler of every slot without implementation: reports the trap in
 * lg_current_trap and ends the program. */
[[noreturn]] void lg_osutil_unimplemented();

/* ---- Result shaping ------------------------------------------------- */

namespace lg {

/* A small record other than Point that a selector call answers by value
 * travels packed in the dispatcher's answer; the header that declares the
 * record specializes this with pack (record to answer) and unpack. */
template <typename R>
struct packed_result {
    static constexpr bool packed = false;
};

/* A dispatcher answers an address-sized value; the entry point shapes it. */
template <typename R>
inline R trap_result(std::intptr_t v)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<R>(v);
    else if constexpr (std::is_same_v<R, Point>) {
        Point p;
        p.v = static_cast<SInt16>(static_cast<UInt32>(v) >> 16);
        p.h = static_cast<SInt16>(v & 0xFFFF);
        return p;
    } else if constexpr (packed_result<R>::packed)
        return packed_result<R>::unpack(v);
    else
        return static_cast<R>(v);
}

inline lg_trap_proc trap_slot(UInt16 word)
{
    return (word & kLgTrapToolboxBit) ? lg_toolbox_traptable[word & kLgToolboxSlotMask]
                                      : lg_os_traptable[word & kLgOSSlotMask];
}

/* ---- Selector parameter blocks -------------------------------------- */

/* The block a selector entry point builds on its stack: the 32-bit selector,
 * then the call's arguments in declaration order, each at its own width and
 * natural alignment, as a flat record would lay them out. Entry points and
 * dispatchers share the layout through these offsets. */
template <typename... A>
struct selector_layout {
    static constexpr std::size_t count = sizeof...(A);
    static constexpr std::array<std::size_t, sizeof...(A)> offsets = [] {
        std::array<std::size_t, sizeof...(A)> o{};
        std::size_t at = sizeof(UInt32);
        std::size_t i = 0;
        ((at = (at + alignof(A) - 1) / alignof(A) * alignof(A), o[i++] = at, at += sizeof(A)), ...);
        return o;
    }();
    static constexpr std::size_t align = std::max({alignof(UInt32), alignof(A)...});
    static constexpr std::size_t size = [] {
        std::size_t at = sizeof(UInt32);
        ((at = (at + alignof(A) - 1) / alignof(A) * alignof(A), at += sizeof(A)), ...);
        return (at + align - 1) / align * align;
    }();
};

} // namespace lg

/* The head of every selector block; the arguments follow it. */
struct SelectorParamBlock {
    UInt32 selector;
};

namespace lg {

template <typename... A>
struct selector_block {
    using layout = selector_layout<A...>;
    alignas(layout::align) unsigned char bytes[layout::size];

    explicit selector_block(UInt32 selector, A... args)
    {
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, &selector, sizeof selector);
        std::size_t i = 0;
        ((std::memcpy(bytes + layout::offsets[i++], &args, sizeof(A))), ...);
    }
    SelectorParamBlock *header() { return reinterpret_cast<SelectorParamBlock *>(bytes); }
};

/* Reads argument I of a block laid out for A... (the dispatcher's side). */
template <std::size_t I, typename... A>
inline auto selector_arg(const SelectorParamBlock *block)
{
    using T = std::tuple_element_t<I, std::tuple<A...>>;
    T v;
    std::memcpy(&v, reinterpret_cast<const unsigned char *>(block) + selector_layout<A...>::offsets[I], sizeof(T));
    return v;
}

typedef std::intptr_t (*selector_dispatcher)(SelectorParamBlock *block, UInt32 selector);

} // namespace lg

/* ---- The four shapes of entry points -------------------------------- */

namespace lg {

/* The type the handler of the trap takes for an argument that its entry
 * point is given as T: T itself, except where the handler takes a pointer
 * of another type than the interface gives (two entry points sharing a
 * word and a handler with pointers of different records, or bytes read as
 * unsigned); the interface header that declares the entry point
 * specializes this for its word. The handler is called through a pointer
 * of its own type: a call through another is undefined. */
template <UInt16 Word, typename T>
struct handler_arg {
    using type = T;
};

template <UInt16 Word, typename T>
inline typename handler_arg<Word, T>::type to_handler_arg(T v)
{
    using H = typename handler_arg<Word, T>::type;
    if constexpr (std::is_same_v<H, T>)
        return v;
    else {
        static_assert(std::is_pointer_v<H> && std::is_pointer_v<T>, "only record pointers are passed as another");
        return reinterpret_cast<H>(v);
    }
}

} // namespace lg

/* Shape 1, Toolbox trap; shape 3 without a parameter block, register-based
 * OS trap. Argument narrowing (16-bit words sign-extended, Booleans and
 * bytes to 8 bits) is done by the parameter types themselves. */
template <UInt16 Word, typename R, typename... A>
R lg_trap_entry(A... args)
{
    lg_current_trap = Word;
    auto proc = reinterpret_cast<R (*)(typename lg::handler_arg<Word, A>::type...)>(lg::trap_slot(Word));
    return proc(lg::to_handler_arg<Word, A>(args)...);
}

/* Shape 2, selector trap: the dispatcher receives the block and the
 * selector; it reads the selector from the block. */
template <UInt16 Word, UInt32 Selector, typename R, typename... A>
R lg_trap_selector_entry(A... args)
{
    lg_current_trap = Word;
    auto dispatcher = reinterpret_cast<lg::selector_dispatcher>(lg::trap_slot(Word));
    lg::selector_block<A...> block(Selector, args...);
    return lg::trap_result<R>(dispatcher(block.header(), Selector));
}

/* The _PrGlue form of shape 2: the dispatcher gets the block alone. */
template <UInt16 Word, UInt32 Selector, typename R, typename... A>
R lg_trap_selector_block_entry(A... args)
{
    lg_current_trap = Word;
    auto dispatcher = reinterpret_cast<std::intptr_t (*)(SelectorParamBlock *)>(lg::trap_slot(Word));
    lg::selector_block<A...> block(Selector, args...);
    return lg::trap_result<R>(dispatcher(block.header()));
}

/* Shape 3 with a parameter block: ioTrap and ioCmdAddr are filled before the
 * handler runs. */
template <UInt16 Word, typename PB>
OSErr lg_trap_pb_entry(PB *pb)
{
    lg_current_trap = Word;
    lg_trap_proc handler = lg::trap_slot(Word);
    /* A nil block goes to the handler as it is, which answers paramErr. */
    if (pb) {
        pb->ioTrap = static_cast<decltype(pb->ioTrap)>(Word);
        pb->ioCmdAddr = reinterpret_cast<decltype(pb->ioCmdAddr)>(handler);
    }
    return reinterpret_cast<OSErr (*)(PB *)>(handler)(pb);
}

/* Shape 3 through _FSDispatch: the dispatcher gets {selector, block}. */
template <UInt16 Word, UInt32 Selector, typename PB>
OSErr lg_trap_fs_selector_entry(PB *pb)
{
    lg_current_trap = Word;
    lg_trap_proc handler = lg::trap_slot(Word);
    if (pb) {
        pb->ioTrap = static_cast<decltype(pb->ioTrap)>(Word);
        pb->ioCmdAddr = reinterpret_cast<decltype(pb->ioCmdAddr)>(handler);
    }
    lg::selector_block<PB *> block(Selector, pb);
    return static_cast<OSErr>(reinterpret_cast<lg::selector_dispatcher>(handler)(block.header(), Selector));
}

/* Entry rows of the interface headers expand through these. */
#define LG_ENTRY(name, word, result, ...) \
    inline constexpr auto name = &lg_trap_entry<word, result __VA_OPT__(, ) __VA_ARGS__>;
#define LG_SELECTOR_ENTRY(name, word, selector, result, ...) \
    inline constexpr auto name = &lg_trap_selector_entry<word, selector, result __VA_OPT__(, ) __VA_ARGS__>;
#define LG_SELECTOR_BLOCK_ENTRY(name, word, selector, result, ...) \
    inline constexpr auto name = &lg_trap_selector_block_entry<word, selector, result __VA_OPT__(, ) __VA_ARGS__>;
#define LG_PB_ENTRY(name, word, pbtype) inline constexpr auto name = &lg_trap_pb_entry<word, pbtype>;
#define LG_FS_SELECTOR_ENTRY(name, word, selector, pbtype) \
    inline constexpr auto name = &lg_trap_fs_selector_entry<word, selector, pbtype>;

#endif
