/* Gestalt: questions about the environment, answered by selector through
 * procedures that the managers register. One handler (OS slot 0xAD) serves
 * the query, the registration and the replacement, told apart by the trap
 * word in lg_current_trap. */
#ifndef LORVO_MAC_GESTALT_H
#define LORVO_MAC_GESTALT_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* A Gestalt procedure: answers the selector's value in *response. */
typedef OSErr (*SelectorFunctionProcPtr)(OSType selector, std::intptr_t *response);
typedef SelectorFunctionProcPtr SelectorFunctionUPP;

enum : OSErr {
    gestaltUnknownErr = -5550,       /* the procedure does not know the selector */
    gestaltUndefSelectorErr = -5551, /* no procedure registered for the selector */
    gestaltDupSelectorErr = -5552,   /* the selector is registered already */
};

enum : UInt16 { kGestaltTrapQuery = 0xA1AD, kGestaltTrapNew = 0xA3AD, kGestaltTrapReplace = 0xA5AD };

#include <mac/entries/Gestalt.def>

/* Registers gestaltFunction for selector. The handler receives the address
 * of a copy of the procedure pointer in its response argument. */
inline OSErr NewGestalt(OSType selector, SelectorFunctionUPP gestaltFunction)
{
    SelectorFunctionUPP copy = gestaltFunction;
    return lg_trap_entry<kGestaltTrapNew, OSErr, OSType, std::intptr_t *>(selector, reinterpret_cast<std::intptr_t *>(&copy));
}

/* Replaces the procedure of selector by gestaltFunction; the old one is
 * answered in *oldGestaltFunction (which must not be nil). */
inline OSErr ReplaceGestalt(OSType selector, SelectorFunctionUPP gestaltFunction,
                            SelectorFunctionUPP *oldGestaltFunction)
{
    if (!oldGestaltFunction)
        return paramErr;
    *oldGestaltFunction = gestaltFunction;
    return lg_trap_entry<kGestaltTrapReplace, OSErr, OSType, std::intptr_t *>(
        selector, reinterpret_cast<std::intptr_t *>(oldGestaltFunction));
}

#endif
