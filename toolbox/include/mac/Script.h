/* Script Manager and International Utilities: the types that travel through
 * the _ScriptUtil and _Pack6 selector blocks. */
#ifndef LORVO_MAC_SCRIPT_H
#define LORVO_MAC_SCRIPT_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/LowMem.h>

#include <cstdint>

struct EventRecord;

/* Scripts that a call may name instead of a script number. */
enum : ScriptCode {
    smSystemScript = -1,
    smCurrentScript = -2,
    smRoman = 0,
};

/* Dates: seconds since 1904 as a 64-bit count, and the broken-down form. */
typedef SInt64 LongDateTime;
union LongDateRec {
    struct {
        SInt16 era;
        SInt16 year;
        SInt16 month;
        SInt16 day;
        SInt16 hour;
        SInt16 minute;
        SInt16 second;
        SInt16 dayOfWeek;
        SInt16 dayOfYear;
        SInt16 weekOfYear;
        SInt16 pm;
        SInt16 res1;
        SInt16 res2;
        SInt16 res3;
    } ld;
    SInt16 list[14];
};
typedef LongDateRec *LongDatePtr;
/* Short, long or abbreviated date: one byte at the interface. */
typedef SInt8 DateForm;
/* Short, long and abbreviated date forms. */
enum : DateForm { shortDate = 0, longDate = 1, abbrevDate = 2 };
struct DateCacheRecord {
    SInt16 hidden[256];
};
typedef DateCacheRecord *DateCachePtr;
typedef SInt16 StringToDateStatus;
/* StringToDate: the fields are not all there, or they cannot be a date. */
enum : StringToDateStatus {
    fieldOrderNotIntl = 0x0001,
    dateTimeNotFound = -30720,
    dateTimeInvalid = -32768,
};

/* Word and line breaking, tokens, truncation. */
struct BreakTable;
typedef BreakTable *BreakTablePtr;
struct NBreakTable;
typedef NBreakTable *NBreakTablePtr;
typedef SInt8 TokenResults;
enum : TokenResults { tokenOK = 0, tokenOverflow = 1, stringOverflow = 2, badDelim = 3, badEnding = 4, crash = 5 };
/* Token codes of IntlTokenize that this system gives a meaning. */
enum : SInt16 {
    tokenUnknown = 0,
    tokenWhite = 1,
    tokenAlpha = 4,
    tokenNumeric = 5,
    tokenNewLine = 6,
    tokenAltNum = 11,
    tokenRealNum = 12,
    tokenAltReal = 13,
    tokenPeriod = 46,
    tokenEllipsis = 77,
    tokenNil = 127,
};
/* One token: its code, where its text starts and how long it is, and its
 * copy in the string list (nil without doString). */
struct TokenRec {
    SInt16 theToken;
    Ptr position;
    SInt32 length;
    StringPtr stringPosition;
};
typedef TokenRec *TokenRecPtr;
/* tokenLength counts tokens, stringLength bytes; tokenCount and
 * stringCount are where the next token and string go. */
struct TokenBlock {
    Ptr source;
    SInt32 sourceLength;
    Ptr tokenList;
    SInt32 tokenLength;
    SInt32 tokenCount;
    Ptr stringList;
    SInt32 stringLength;
    SInt32 stringCount;
    Boolean doString;
    Boolean doAppend;
    Boolean doAlphanumeric;
    Boolean doNest;
    SInt16 leftDelims[2];
    SInt16 rightDelims[2];
    SInt16 leftComment[4];
    SInt16 rightComment[4];
    SInt16 escapeCode;
    SInt16 decimalCode;
    Handle itlResource;
    SInt32 reserved[8];
};
typedef TokenBlock *TokenBlockPtr;
typedef SInt8 StyledLineBreakCode;
enum : StyledLineBreakCode { smBreakWord = 0, smBreakChar = 1, smBreakOverflow = 2 };
typedef SInt16 TruncCode;
enum : TruncCode { smTruncEnd = 0, smTruncMiddle = 0x4000 };
enum : SInt16 { smNotTruncated = 0, smTruncated = 1, smTruncErr = -1 };
/* Tables of GetIntlResourceTable. */
enum : SInt16 {
    smWordSelectTable = 0,
    smWordWrapTable = 1,
    smNumberPartsTable = 2,
    smUnTokenTable = 3,
    smWhiteSpaceList = 4,
};
/* Transliterate targets (high byte) and the conversions of the case calls,
 * which travel as the trap word of the matching OS call. */
enum : SInt16 { smTransLower = 0x4000, smTransUpper = (SInt16)0x8000 };
enum : UInt16 {
    lgLowerTextWord = 0xA056,
    lgStripTextWord = 0xA256,
    lgUpperTextWord = 0xA456,
    lgStripUpperTextWord = 0xA656,
};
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

/* UprText's handler reads the text as unsigned bytes. */
template <>
struct lg::handler_arg<0xA054, Ptr> {
    using type = unsigned char *;
};

#include <mac/entries/Script.def>

/* CharType and CharByte pass the system script to the routines of
 * CharacterType and CharacterByteType, so that their block has every field
 * the routine reads. */
inline SInt16 CharType(Ptr textBuf, SInt16 textOffset)
{
    return lg_trap_selector_entry<0xA8B5, 0x82060012, SInt16, Ptr, SInt16, ScriptCode>(textBuf, textOffset,
                                                                                        smSystemScript);
}
inline SInt16 CharByte(Ptr textBuf, SInt16 textOffset)
{
    return lg_trap_selector_entry<0xA8B5, 0x82060010, SInt16, Ptr, SInt16, ScriptCode>(textBuf, textOffset,
                                                                                        smSystemScript);
}

/* The four case calls: each asks for its own conversion. */
inline void LowercaseText(Ptr textPtr, SInt16 len, ScriptCode script)
{
    CaseConvertText(textPtr, len, script, lgLowerTextWord);
}
inline void StripDiacritics(Ptr textPtr, SInt16 len, ScriptCode script)
{
    CaseConvertText(textPtr, len, script, lgStripTextWord);
}
inline void UppercaseText(Ptr textPtr, SInt16 len, ScriptCode script)
{
    CaseConvertText(textPtr, len, script, lgUpperTextWord);
}
inline void UppercaseStripDiacritics(Ptr textPtr, SInt16 len, ScriptCode script)
{
    CaseConvertText(textPtr, len, script, lgStripUpperTextWord);
}

/* The system's line direction: TESysJust, -1 right to left, 0 left to
 * right. */
inline SInt16 GetSysDirection()
{
    return LMGetTESysJust();
}
inline void SetSysDirection(SInt16 value)
{
    LMSetTESysJust(value);
}
/* The system font size, 12 when SysFontSiz is 0. */
inline SInt16 GetDefFontSize()
{
    const SInt16 size = LMGetSysFontSize();
    return size != 0 ? size : 12;
}

#endif
