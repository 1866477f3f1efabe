/* Script Manager and International Utilities: the types that travel through
 * the _ScriptUtil and _Pack6 selector blocks. */
#ifndef LORVO_MAC_SCRIPT_H
#define LORVO_MAC_SCRIPT_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <cstdint>

/* Dates: seconds since 1904 as a 64-bit count, and the broken-down form. */
typedef SInt64 LongDateTime;
union LongDateRec;
typedef LongDateRec *LongDatePtr;
/* Short, long or abbreviated date: one byte at the interface. */
typedef SInt8 DateForm;
struct DateCacheRecord;
typedef DateCacheRecord *DateCachePtr;
typedef SInt16 StringToDateStatus;

/* Word and line breaking, tokens, truncation. */
struct BreakTable;
typedef BreakTable *BreakTablePtr;
struct NBreakTable;
typedef NBreakTable *NBreakTablePtr;
struct TokenBlock;
typedef TokenBlock *TokenBlockPtr;
typedef SInt8 TokenResults;
typedef SInt8 StyledLineBreakCode;
typedef SInt16 TruncCode;
typedef char CharByteTable[256];

/* The script and run variant of the run FindScriptRun found. */
struct ScriptRunStatus {
    SInt8 script;
    SInt8 runVariant;
};

/* FindScriptRun answers its record by value: the dispatcher packs the script
 * code, sign-extended, into the high 16 bits of its answer and the run
 * variant into the low 8 bits, which the entry point unpacks. The variant is
 * masked, so a negative variant cannot spill into the script's half. */
template <>
struct lg::packed_result<ScriptRunStatus> {
    static constexpr bool packed = true;
    static std::intptr_t pack(ScriptRunStatus s)
    {
        const UInt32 high = static_cast<UInt16>(static_cast<SInt16>(s.script));
        return static_cast<std::intptr_t>((high << 16) | static_cast<UInt8>(s.runVariant));
    }
    static ScriptRunStatus unpack(std::intptr_t v)
    {
        const UInt32 word = static_cast<UInt32>(v);
        return ScriptRunStatus{static_cast<SInt8>((word >> 16) & 0xFF), static_cast<SInt8>(word & 0xFF)};
    }
};

#endif
