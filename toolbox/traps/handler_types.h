/* The type of each slot's handler, and whether an entry row's signature
 * calls it through that type: a direct entry point calls its slot through a
 * pointer of the type its row gives (with the arguments an interface header
 * passes as another record, lg::handler_arg), and a call through a pointer
 * of another function type is undefined. handler_types.cpp holds every
 * row to it when the library is compiled. */
#ifndef LORVO_TRAPS_HANDLER_TYPES_H
#define LORVO_TRAPS_HANDLER_TYPES_H

#include "toolbox/traps/trap_handlers.h"

#include <type_traits>

namespace lg {

/* The handler's type of each implemented slot, void for the others. */
template <unsigned Index>
struct os_handler {
    using type = void;
};
template <unsigned Index>
struct toolbox_handler {
    using type = void;
};
#define LG_HANDLER_TYPE_BUILT(table, index, handler) \
    template <>                                      \
    struct table<index> {                            \
        using type = decltype(&handler);             \
    };
#define LG_HANDLER_TYPE_PENDING(table, index, handler)
#define LG_HANDLER_TYPE_NONE(table, index, handler)
#define LG_OS_SLOT(index, name, handler, state) LG_HANDLER_TYPE_##state(os_handler, index, handler)
#define LG_TB_SLOT(index, name, handler, state) LG_HANDLER_TYPE_##state(toolbox_handler, index, handler)
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
#undef LG_HANDLER_TYPE_BUILT
#undef LG_HANDLER_TYPE_PENDING
#undef LG_HANDLER_TYPE_NONE

/* The handler of the slot a trap word names (void for none). */
template <UInt16 Word>
using slot_handler = std::conditional_t<(Word & kLgTrapToolboxBit) != 0,
                                        typename toolbox_handler<Word & kLgToolboxSlotMask>::type,
                                        typename os_handler<Word & kLgOSSlotMask>::type>;

/* Whether the slot of Word has a handler. */
template <UInt16 Word>
inline constexpr bool slot_has_handler = !std::is_void_v<slot_handler<Word>>;

/* Whether the entry point of that word and signature calls its slot through
 * the handler's own type; a slot without handler agrees with any row. */
template <UInt16 Word, typename R, typename... A>
constexpr bool entry_matches_handler()
{
    if constexpr (!slot_has_handler<Word>)
        return true;
    else
        return std::is_same_v<slot_handler<Word>, R (*)(typename handler_arg<Word, A>::type...)>;
}

} // namespace lg

#endif
