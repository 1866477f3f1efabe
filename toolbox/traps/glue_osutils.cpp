/* OS Utilities glue without a trap word of its own: it picks the entry point
 * of the table that the trap type names. */
#include <mac/OSUtils.h>

UniversalProcPtr NGetTrapAddress(UInt16 trapNum, TrapType tTyp)
{
    switch (tTyp) {
    case kOSTrapType:
        return GetOSTrapAddress(trapNum);
    case kToolboxTrapType:
        return GetToolTrapAddress(trapNum);
    }
    return nullptr;
}

void NSetTrapAddress(UniversalProcPtr trapAddr, UInt16 trapNum, TrapType tTyp)
{
    switch (tTyp) {
    case kOSTrapType:
        SetOSTrapAddress(trapAddr, trapNum);
        break;
    case kToolboxTrapType:
        SetToolTrapAddress(trapAddr, trapNum);
        break;
    }
}
