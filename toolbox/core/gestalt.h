/* Gestalt: the registry of selectors and the handler of OS slot 0xAD. */
#ifndef LORVO_CORE_GESTALT_H
#define LORVO_CORE_GESTALT_H

#include <mac/Gestalt.h>
#include <mac/MacTypes.h>

enum : int { kLgGestaltSlots = 100 };

/* One registered selector. Slots are taken in order and never freed; a
 * selector of 0 marks a free slot. */
struct lg_gestalt_slot {
    OSType selector;
    SelectorFunctionUPP procedure;
};

extern lg_gestalt_slot lg_gestalt_table[kLgGestaltSlots];

/* The handler of GestaltTrap, NewGestalt and ReplaceGestalt, by the trap
 * word in lg_current_trap:
 *   0xA1AD  argument is the response word: the selector's procedure is
 *           called with (selector, argument); -5551 without one;
 *   0xA3AD  argument holds the procedure to register: -5552 for a selector
 *           registered already, -108 when the table is full;
 *   0xA5AD  argument holds the new procedure and receives the old one;
 *           -5551 for a selector never registered.
 * Selector 0 (the free-slot mark) is never registered (-50 for NewGestalt,
 * -5551 otherwise); a nil argument or a nil procedure to register gives -50.
 * Any other trap word stops with the unimplemented-trap report. */
OSErr lg_gestalt_gestalttrap(OSType selector, std::intptr_t *argument);

/* For every registered selector in slot order: its answer on the standard
 * error stream, "%.4s 0x%08x\n" or "%.4s err=%d\n". */
void lg_debug_gestalt();

#endif
