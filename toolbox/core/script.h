/* The Script Manager and the International Utilities: the Script Manager
 * variables, one record per installed script, the cache of international
 * resources, character classes and case conversion through the 'itl2'
 * tables, word finding, date and time strings, date parsing, tokens, line
 * breaking and truncation, and the text utilities (Munger, ReplaceText and
 * the 'STR ' string calls).
 *
 * The handlers are reached through the _ScriptUtil and _Pack6 dispatchers and
 * their own trap slots. Several read the trap word in lg_current_trap on
 * entry (the case conversions); every handler that calls another Toolbox
 * call reads it before. International resources are read through the
 * Resource Manager's entry points, so a test can answer them from its own
 * handles.
 *
 * Resource data ('itl0', 'itl1', 'itl2', 'itl4', 'itlb', 'itlc' and the break
 * tables) is big-endian and is read field by field; a resource too short
 * for a field it must hold is treated as missing. */
#ifndef LORVO_CORE_SCRIPT_H
#define LORVO_CORE_SCRIPT_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Script.h>

#include <cstdint>

/* ---- Start-up -------------------------------------------------------- */

/* Sets the Script Manager variables from 'itlc' 0, makes one script record
 * per 'itlb' resource, empties the international resource cache and sets
 * TESysJust and MBarHeight. A missing 'itlc' leaves its fields 0. */
void lg_script_init();

/* ---- Script Manager variables and scripts ---------------------------- */

/* Global variables: even selectors 0..40. Variable 38 holds the keyboard
 * layout's address, so every variable is address-sized. Above 40: get 0,
 * set -1; every set adds 1 to variable 2. */
std::intptr_t lg_script_getscriptmanagervariable(SInt16 selector);
OSErr lg_script_setscriptmanagervariable(SInt16 selector, std::intptr_t value);
/* Script variables: even selectors 0..92 of a script (-1 the system script,
 * -2 the font script). Variables 42 and 44 answer the addresses of the
 * Pascal strings "System" and the 'itlb' resource's name. Unknown script or
 * selector: get 0, set -1; a set adds 1 to the script's variable 2. */
std::intptr_t lg_script_getscriptvariable(SInt16 script, SInt16 selector);
OSErr lg_script_setscript(SInt16 script, SInt16 selector, std::intptr_t value);

SInt16 lg_script_fontscript();
SInt16 lg_script_intlscript();
SInt16 lg_script_fonttoscript(SInt16 fontNumber);
void lg_script_keyscript(SInt16 code);

/* ---- International resources ----------------------------------------- */

/* 'itl0' (0) and 'itl1' (1) loaded anew, 'itl2' (2) and 'itl4' (4) cached
 * per script, of the current IntlScript; nil for any other number. */
Handle lg_script_getintlresource(SInt16 theID);
void lg_script_setintlresource(SInt16 refNum, SInt16 theID, Handle intlHandle);
void lg_script_clearintlresourcecache();
void lg_script_getintlresourcetable(ScriptCode script, SInt16 tableCode, Handle *itlHandle, SInt32 *offset,
                                    SInt32 *length);

/* ---- Characters, case, words ------------------------------------------ */

/* CharacterType and CharType (the system script). */
SInt16 lg_script_charactertype(Ptr textBuf, SInt16 textOffset, ScriptCode script);
/* Single-byte scripts only: 0. */
SInt16 lg_script_characterbytetype(Ptr textBuf, SInt16 textOffset, ScriptCode script);
/* The character type from the 'itl2' type table (class bits in 0x0700, the
 * type in the low nibble, 0x4000 for upper case); 0 without an 'itl2'. */
SInt16 lg_script_chartype(const unsigned char *text, SInt32 offset);

/* LowerText, StripText, UpperText and StripUpperText by the trap word
 * (0xA056, 0xA256, 0xA456, 0xA656; any other word lower-cases): each byte
 * moves by the delta of its class. -192 without an 'itl2'. */
OSErr lg_script_lowertexttrap(Ptr textPtr, SInt16 len);
/* LowercaseText, StripDiacritics, UppercaseText, UppercaseStripDiacritics:
 * conversion is the trap word of the conversion each entry point asks for;
 * the caller's trap word is given back. */
void lg_script_uppercasestripdiacritics(Ptr textPtr, SInt16 len, ScriptCode script, UInt16 conversion);
OSErr lg_script_transliterate(Handle srcHandle, Handle dstHandle, SInt16 target, SInt32 srcMask);

void lg_script_findword(Ptr textPtr, SInt16 textLength, SInt16 offset, Boolean leadingEdge, BreakTablePtr breaks,
                        OffPair *offsets);
void lg_script_nfindword(Ptr textPtr, SInt16 textLength, SInt16 offset, Boolean leadingEdge, NBreakTablePtr breaks,
                         OffPair *offsets);
Boolean lg_script_parsetable(char *table);
ScriptRunStatus lg_script_findscriptrun(Ptr textPtr, SInt32 textLen, SInt32 *lenUsed);

/* ---- Line breaking and truncation ------------------------------------ */

StyledLineBreakCode lg_script_styledlinebreak(Ptr textPtr, SInt32 textLen, SInt32 textStart, SInt32 textEnd,
                                              SInt32 flags, Fixed *textWidth, SInt32 *textOffset);
SInt16 lg_script_trunctext(SInt16 width, Ptr textPtr, SInt16 *length, TruncCode truncWhere);
SInt16 lg_script_truncstring(SInt16 width, StringPtr theString, TruncCode truncWhere);

/* ---- Dates and times --------------------------------------------------- */

void lg_script_iudatestring(UInt32 dateTime, DateForm longFlag, StringPtr result);
void lg_script_iudatepstring(UInt32 dateTime, DateForm longFlag, StringPtr result, Handle intlHandle);
void lg_script_iuldatestring(LongDateTime *dateTime, DateForm longFlag, StringPtr result, Handle intlHandle);
void lg_script_iutimestring(UInt32 dateTime, Boolean wantSeconds, StringPtr result);
void lg_script_iutimepstring(UInt32 dateTime, Boolean wantSeconds, StringPtr result, Handle intlHandle);
StringToDateStatus lg_script_stringtodate(Ptr textPtr, SInt32 textLen, DateCachePtr theCache, SInt32 *lengthUsed,
                                          LongDateRec *dateTime);
OSErr lg_script_initdatecache(DateCachePtr theCache);

/* ---- Comparison -------------------------------------------------------- */

SInt16 lg_script_iumagstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen);
SInt16 lg_script_iumagpstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen, Handle itl2);
SInt16 lg_script_iumagidstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen);
SInt16 lg_script_iumagidpstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen, Handle itl2);

/* ---- Tokens ------------------------------------------------------------ */

TokenResults lg_script_intltokenize(TokenBlockPtr tokenParam);

/* ---- Text utilities ----------------------------------------------------- */

SInt32 lg_script_munger(Handle h, SInt32 offset, const void *ptr1, SInt32 len1, const void *ptr2, SInt32 len2);
SInt16 lg_script_replacetext(Handle baseText, Handle substitutionText, StringPtr key);
StringHandle lg_script_newstring(ConstStr255Param theString);
void lg_script_setstring(StringHandle theString, ConstStr255Param strNew);
StringHandle lg_script_getstring(SInt16 stringID);

/* ---- Shared between the Script Manager's files ------------------------- */

namespace lg {

/* The 'itl2' header words this system reads (16-bit table offsets from the
 * resource's start, and the lengths of the two break tables). */
enum : int {
    kItl2TypeTable = 6,
    kItl2ClassTable = 7,
    kItl2UpperDeltas = 8,
    kItl2LowerDeltas = 9,
    kItl2UpperStripDeltas = 10,
    kItl2WordSelectTable = 11,
    kItl2WordWrapTable = 12,
    kItl2StripDeltas = 13,
    kItl2WordSelectLength = 27,
    kItl2WordWrapLength = 28,
};

/* A table inside a resource handle, checked against the handle's size. */
struct ResourceSpan {
    const unsigned char *data = nullptr;
    std::size_t size = 0;
};

/* The bytes of handle h, nil when it is nil or purged. */
ResourceSpan resource_bytes(Handle h);
/* The table whose 16-bit offset sits at header word `word` of the 'itl2',
 * when at least `need` bytes of it lie inside the resource. */
ResourceSpan itl2_table(Handle itl2, int word, std::size_t need);

/* Sets a script variable without counting the change (a call that changes a
 * variable for its own duration). false for an unknown script or
 * selector. */
bool set_script_variable_quietly(SInt16 script, SInt16 selector, std::intptr_t value);

} // namespace lg

#endif
