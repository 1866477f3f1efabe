/* The trap tables: the constant base tables and name tables, expanded from
 * the slot list, and the run-time copies that entry points read and
 * SetTrapAddress patches. */
#include "toolbox/traps/trap_frame.h"

#include "toolbox/core/host.h"
#include "toolbox/traps/trap_handlers.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

/* What a row puts in the base table: its handler once BUILT, the
 * unimplemented-trap handler otherwise. A handler keeps its own signature;
 * the table holds it as an untyped procedure address and every entry point
 * casts it back to the call's signature. */
#define LG_SLOT_PROC_BUILT(handler) reinterpret_cast<lg_trap_proc>(&handler)
#define LG_SLOT_PROC_PENDING(handler) &lg_osutil_unimplemented
#define LG_SLOT_PROC_NONE(handler) &lg_osutil_unimplemented

#define LG_SLOT_HANDLER_TEXT_BUILT(handler) #handler
#define LG_SLOT_HANDLER_TEXT_PENDING(handler) #handler
#define LG_SLOT_HANDLER_TEXT_NONE(handler) nullptr

#define LG_SLOT_IMPLEMENTED_BUILT true
#define LG_SLOT_IMPLEMENTED_PENDING true
#define LG_SLOT_IMPLEMENTED_NONE false

#define LG_SLOT_BUILT_BUILT true
#define LG_SLOT_BUILT_PENDING false
#define LG_SLOT_BUILT_NONE false

#define LG_SLOT_INFO(index, name, handler, state) \
    {index, name, LG_SLOT_HANDLER_TEXT_##state(handler), LG_SLOT_IMPLEMENTED_##state, LG_SLOT_BUILT_##state},

const lg_trap_proc lg_os_base_traptable[kLgOSTrapCount] = {
#define LG_OS_SLOT(index, name, handler, state) LG_SLOT_PROC_##state(handler),
#define LG_TB_SLOT(index, name, handler, state)
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

const lg_trap_proc lg_toolbox_base_traptable[kLgToolboxTrapCount] = {
#define LG_OS_SLOT(index, name, handler, state)
#define LG_TB_SLOT(index, name, handler, state) LG_SLOT_PROC_##state(handler),
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

const char *const lg_os_trap_name[kLgOSTrapCount] = {
#define LG_OS_SLOT(index, name, handler, state) name,
#define LG_TB_SLOT(index, name, handler, state)
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

const char *const lg_toolbox_trap_name[kLgToolboxTrapCount] = {
#define LG_OS_SLOT(index, name, handler, state)
#define LG_TB_SLOT(index, name, handler, state) name,
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

const lg_trap_slot_info lg_os_slot_info[kLgOSTrapCount] = {
#define LG_OS_SLOT(index, name, handler, state) LG_SLOT_INFO(index, name, handler, state)
#define LG_TB_SLOT(index, name, handler, state)
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

const lg_trap_slot_info lg_toolbox_slot_info[kLgToolboxTrapCount] = {
#define LG_OS_SLOT(index, name, handler, state)
#define LG_TB_SLOT(index, name, handler, state) LG_SLOT_INFO(index, name, handler, state)
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

namespace {

/* The rows must cover every slot once, in index order: an array shorter
 * than its table would leave null slots behind, and a row out of place would
 * give a trap another trap's handler. */
constexpr UInt16 os_row_index[] = {
#define LG_OS_SLOT(index, name, handler, state) index,
#define LG_TB_SLOT(index, name, handler, state)
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

constexpr UInt16 toolbox_row_index[] = {
#define LG_OS_SLOT(index, name, handler, state)
#define LG_TB_SLOT(index, name, handler, state) index,
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT
};

template <std::size_t N>
constexpr bool rows_in_index_order(const UInt16 (&rows)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i] != i)
            return false;
    return true;
}

static_assert(std::size(os_row_index) == kLgOSTrapCount, "one row per OS slot");
static_assert(std::size(toolbox_row_index) == kLgToolboxTrapCount, "one row per Toolbox slot");
static_assert(rows_in_index_order(os_row_index), "OS rows in slot order");
static_assert(rows_in_index_order(toolbox_row_index), "Toolbox rows in slot order");

} // namespace

#undef LG_SLOT_PROC_BUILT
#undef LG_SLOT_PROC_PENDING
#undef LG_SLOT_PROC_NONE
#undef LG_SLOT_HANDLER_TEXT_BUILT
#undef LG_SLOT_HANDLER_TEXT_PENDING
#undef LG_SLOT_HANDLER_TEXT_NONE
#undef LG_SLOT_IMPLEMENTED_BUILT
#undef LG_SLOT_IMPLEMENTED_PENDING
#undef LG_SLOT_IMPLEMENTED_NONE
#undef LG_SLOT_BUILT_BUILT
#undef LG_SLOT_BUILT_PENDING
#undef LG_SLOT_BUILT_NONE
#undef LG_SLOT_INFO

namespace {

const char *trap_name(UInt16 word)
{
    return (word & kLgTrapToolboxBit) ? lg_toolbox_trap_name[word & kLgToolboxSlotMask]
                                      : lg_os_trap_name[word & kLgOSSlotMask];
}

} // namespace

void lg_traps_init_tables()
{
    /* Patches made after the first call are kept for the life of the
     * program, so a second start-up call must not copy again. */
    static bool done = false;
    if (done)
        return;
    done = true;
    std::copy(std::begin(lg_os_base_traptable), std::end(lg_os_base_traptable), OSTrapTable);
    std::copy(std::begin(lg_toolbox_base_traptable), std::end(lg_toolbox_base_traptable), ToolboxTable);
    lg_os_traptable = OSTrapTable;
    lg_toolbox_traptable = ToolboxTable;
    lg_trap_name_hook = trap_name;
}
