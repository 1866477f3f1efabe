/* Selector dispatchers, generated from rows.
 *
 * Each multi-call trap's slot holds a dispatcher that reads the selector from
 * the block its entry point built, unpacks the call's arguments at the widths
 * the entry point stored them, calls the call's handler and shapes the
 * result. The dispatchers are not written by hand: a file of rows per trap
 * word (toolbox/traps/dispatch/<word>.def) says everything, and this header
 * turns the rows into code, into census lists, or into signatures for the
 * cross-check with the entry points.
 *
 * A row file:
 *
 *   LG_DISPATCHER(a823, 0xA823, "_AliasDispatch", WHOLE)
 *   LG_SELECTOR(0x0, lg_file_findfolder, PENDING, OSErr, SInt16, OSType, Boolean, SInt16 *, SInt32 *)
 *   ...
 *   LG_DISPATCHER_END
 *
 * LG_DISPATCHER (id, trap word, trap name, selector match):
 *   WHOLE  the whole 32-bit selector is compared with each row;
 *   LOW16  only its low 16 bits (the script utilities pass flags above them).
 * LG_BLOCK_DISPATCHER: the same for a dispatcher that receives the block
 *   alone (_PrGlue).
 * LG_SELECTOR (selector, handler, state, result type, argument types...):
 *   state BUILT calls the handler, whose signature must be exactly
 *   result(arguments...) (the compiler checks it); PENDING means the
 *   selector has no handler, and the call stops with the unimplemented-trap
 *   report, as does every selector without a row.
 *
 * The user of the rows defines LG_DISPATCH_MODE, includes this header, then
 * the row files (toolbox/traps/dispatch/all.def includes every one):
 *   LG_DISPATCH_CODE      the dispatcher functions;
 *   LG_DISPATCH_CENSUS    an array of lg::selector_row per dispatcher;
 *   LG_DISPATCH_LIST      after a CENSUS expansion: one lg::dispatcher_info
 *                         initializer per dispatcher.
 */
#define LG_DISPATCH_CODE 1
#define LG_DISPATCH_CENSUS 2
#define LG_DISPATCH_LIST 3

#ifndef LORVO_TRAPS_DISPATCH_H
#define LORVO_TRAPS_DISPATCH_H

#include "toolbox/traps/trap_frame.h"

#include <cstdint>
#include <iterator>
#include <typeinfo>
#include <utility>

namespace lg {

/* What a dispatcher answers for a handler's result: 16-bit and smaller
 * integers sign- or zero-extended by their own type, 32-bit values and
 * pointers unchanged, a Point packed as v << 16 | h, another small record
 * as its packed_result says, a procedure 0. */
template <typename R>
inline std::intptr_t dispatch_result(R r)
{
    if constexpr (std::is_pointer_v<R>)
        return reinterpret_cast<std::intptr_t>(r);
    else if constexpr (std::is_same_v<R, Point>)
        return static_cast<std::intptr_t>((static_cast<UInt32>(static_cast<UInt16>(r.v)) << 16) |
                                          static_cast<UInt16>(r.h));
    else if constexpr (packed_result<R>::packed)
        return packed_result<R>::pack(r);
    else
        return static_cast<std::intptr_t>(r);
}

template <typename R, typename... A, std::size_t... I>
inline std::intptr_t dispatch_call_impl(const SelectorParamBlock *block, R (*handler)(A...),
                                        std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>) {
        handler(selector_arg<I, A...>(block)...);
        return 0;
    } else {
        return dispatch_result<R>(handler(selector_arg<I, A...>(block)...));
    }
}

/* Unpacks the block laid out for A..., calls the handler, shapes its result. */
template <typename R, typename... A>
inline std::intptr_t dispatch_call(const SelectorParamBlock *block, R (*handler)(A...))
{
    return dispatch_call_impl<R, A...>(block, handler, std::index_sequence_for<A...>{});
}

inline UInt32 selector_match_WHOLE(UInt32 selector) { return selector; }
inline UInt32 selector_match_LOW16(UInt32 selector) { return selector & 0xFFFF; }

/* One handled selector, for the census. */
struct selector_row {
    UInt32 selector;
    const char *handler;
    bool built;
    const char *signature; /* typeid name of result(arguments...) */
};

struct dispatcher_info {
    UInt16 word;
    const char *name;
    const selector_row *rows; /* the first row is a placeholder */
    std::size_t count;        /* including the placeholder */
};

template <typename R, typename... A>
inline const char *signature_name()
{
    return typeid(R (*)(A...)).name();
}

} // namespace lg

#endif

/* ---- Row expansion (outside the guard: a user may expand several times) */

#undef LG_DISPATCHER
#undef LG_BLOCK_DISPATCHER
#undef LG_SELECTOR
#undef LG_DISPATCHER_END

#if defined(LG_DISPATCH_MODE) && LG_DISPATCH_MODE == LG_DISPATCH_CODE

#define LG_DISPATCHER(id, word, name, match)                                        \
    std::intptr_t lg_dispatch_##id(SelectorParamBlock *block, UInt32 /* unread */) \
    {                                                                               \
        switch (lg::selector_match_##match(block->selector)) {
#define LG_BLOCK_DISPATCHER(id, word, name, match)           \
    std::intptr_t lg_dispatch_##id(SelectorParamBlock *block) \
    {                                                         \
        switch (lg::selector_match_##match(block->selector)) {
#define LG_SELECTOR(selector, handler, state, result, ...) \
    case selector:                                         \
        LG_SELECTOR_CALL_##state(handler, result __VA_OPT__(, ) __VA_ARGS__)
#define LG_SELECTOR_CALL_BUILT(handler, result, ...) \
    return lg::dispatch_call<result __VA_OPT__(, ) __VA_ARGS__>(block, &handler);
#define LG_SELECTOR_CALL_PENDING(handler, result, ...) break;
#define LG_DISPATCHER_END      \
    default:                   \
        break;                 \
        }                      \
        lg_osutil_unimplemented(); \
        }

#elif defined(LG_DISPATCH_MODE) && LG_DISPATCH_MODE == LG_DISPATCH_CENSUS

#define LG_DISPATCHER(id, word, name, match)                     \
    inline constexpr UInt16 lg_census_word_##id = word;           \
    inline constexpr const char *lg_census_name_##id = name;      \
    inline const lg::selector_row lg_census_rows_##id[] = {{0xFFFFFFFFu, nullptr, false, nullptr},
#define LG_BLOCK_DISPATCHER(id, word, name, match) LG_DISPATCHER(id, word, name, match)
#define LG_SELECTOR(selector, handler, state, result, ...) \
    {selector, #handler, LG_SELECTOR_BUILT_##state, lg::signature_name<result __VA_OPT__(, ) __VA_ARGS__>()},
#define LG_SELECTOR_BUILT_BUILT true
#define LG_SELECTOR_BUILT_PENDING false
#define LG_DISPATCHER_END \
    }                     \
    ;

#elif defined(LG_DISPATCH_MODE) && LG_DISPATCH_MODE == LG_DISPATCH_LIST

#define LG_DISPATCHER(id, word, name, match) \
    {lg_census_word_##id, lg_census_name_##id, lg_census_rows_##id, std::size(lg_census_rows_##id)},
#define LG_BLOCK_DISPATCHER(id, word, name, match) LG_DISPATCHER(id, word, name, match)
#define LG_SELECTOR(selector, handler, state, result, ...)
#define LG_DISPATCHER_END

#endif
