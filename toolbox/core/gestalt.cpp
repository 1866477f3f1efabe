/* Gestalt: a fixed table of selectors, each answered by the procedure of the
 * manager that registered it. */
#include "toolbox/core/gestalt.h"

#include "toolbox/core/base.h"
#include "toolbox/traps/trap_frame.h"

#include <cstdio>

// Answers selector queries from a fixed array that fills from the front, so a selector of 0 marks
// a free slot and also ends every search. The trap handler picks its action by the current trap
// word: a registration stores a procedure as given, a replacement swaps it, and a query resolves
// it to a callable pointer just before the call. Being static storage, the table starts zeroed and
// hence empty, with no setup call.
lg_gestalt_slot lg_gestalt_table[kLgGestaltSlots];

namespace {

/* The slot holding selector, or nil. Slots fill in order, so the search
 * ends at the first free one. */
lg_gestalt_slot *find_selector(OSType selector)
{
    for (lg_gestalt_slot &slot : lg_gestalt_table) {
        if (slot.selector == 0)
            return nullptr;
        if (slot.selector == selector)
            return &slot;
    }
    return nullptr;
}

/* The procedure as it may be called: a registered 68k jump stub resolves to
 * its native procedure. */
SelectorFunctionUPP callable(SelectorFunctionUPP procedure)
{
    return reinterpret_cast<SelectorFunctionUPP>(
        lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(procedure)));
}

OSErr new_gestalt(OSType selector, SelectorFunctionUPP procedure)
{
    if (selector == 0 || !procedure)
        return paramErr;
    for (lg_gestalt_slot &slot : lg_gestalt_table) {
        if (slot.selector == selector)
            return gestaltDupSelectorErr;
        // Slots are never freed, so no duplicate can lie beyond the first free one; reaching it
        // settles both questions, and the new selector goes in right after the last used slot.
        if (slot.selector == 0) {
            slot.selector = selector;
            slot.procedure = procedure;
            return noErr;
        }
    }
    return memFullErr;
}

} // namespace

OSErr lg_gestalt_gestalttrap(OSType selector, std::intptr_t *argument)
{
    const UInt16 trap = lg_current_trap;
    switch (trap) {
    case kGestaltTrapQuery: {
        lg_gestalt_slot *slot = selector ? find_selector(selector) : nullptr;
        if (!slot)
            return gestaltUndefSelectorErr;
        if (!argument)
            return paramErr;
        return callable(slot->procedure)(selector, argument);
    }
    case kGestaltTrapNew: {
        if (!argument)
            return paramErr;
        return new_gestalt(selector, *reinterpret_cast<SelectorFunctionUPP *>(argument));
    }
    case kGestaltTrapReplace: {
        if (!argument)
            return paramErr;
        auto *procedure = reinterpret_cast<SelectorFunctionUPP *>(argument);
        lg_gestalt_slot *slot = selector ? find_selector(selector) : nullptr;
        if (!slot)
            return gestaltUndefSelectorErr;
        if (!*procedure)
            return paramErr;
        // The old pointer goes back as it was stored, not resolved through callable, so the caller
        // can register the same value again later.
        SelectorFunctionUPP old = slot->procedure;
        slot->procedure = *procedure;
        *procedure = old;
        return noErr;
    }
    default:
        lg_osutil_unimplemented();
    }
}

void lg_debug_gestalt()
{
    for (const lg_gestalt_slot &slot : lg_gestalt_table) {
        if (slot.selector == 0)
            break;
        // Shifting takes the high byte first whatever the host's byte order: 0x464F4E44 prints as
        // FOND. The array has no terminator, which is why both formats stop at four characters.
        const char name[4] = {static_cast<char>(slot.selector >> 24), static_cast<char>(slot.selector >> 16),
                              static_cast<char>(slot.selector >> 8), static_cast<char>(slot.selector)};
        std::intptr_t response = 0;
        OSErr err = callable(slot.procedure)(slot.selector, &response);
        if (err == noErr)
            std::fprintf(stderr, "%.4s 0x%08x\n", name, static_cast<unsigned>(response));
        else
            std::fprintf(stderr, "%.4s err=%d\n", name, err);
    }
}
