/* The International Utilities and the text calls built on the Script
 * Manager: date and time strings in the formats of 'itl0' and 'itl1', date
 * parsing, comparison, tokens, line breaking and truncation. */
#include "toolbox/core/script.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes dates and times as the 'itl0' and 'itl1' resources prescribe, reads numeric dates,
// compares strings, splits text into tokens and finds where to break or cut a line. The calls that
// write a date share one helper, which picks the resource and checks its size so that the
// formatters can index it freely. The tokenizer and the truncation code take offsets from 'itl4'
// and check them against its size before following them. Breaking and truncating measure through
// QuickDraw, and the line breaker changes a script variable that it must put back before
// returning.
constexpr std::size_t kItl0Size = 32;
// Both minimums lie past the last byte the formatters read: byte 27 of itl0 (21 plus 7 bytes) and
// byte 327 of itl1 (312 plus four fields of 4). Raise them if a formatter reads further.
constexpr std::size_t kItl1Size = 330;

/* QuickDraw's text measures, through their slots. */
constexpr auto qd_text_width = &lg_trap_entry<0xA886, SInt16, const void *, SInt16, SInt16>;
constexpr auto qd_pixel_to_char =
    &lg_trap_selector_entry<0xA8B5, 0x8222002E, SInt16, Ptr, SInt32, Fixed, Fixed, Boolean *, Fixed *, JustStyleCode,
                            Point, Point>;

/* Writes text into a Pascal string, clamped to 255 bytes. */
void set_pstring(StringPtr result, const std::string &text)
{
    // The length byte can count no further than 255; the caller's buffer must hold one byte more
    // than the text.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    result[0] = static_cast<unsigned char>(n);
    std::memcpy(result + 1, text.data(), n);
}

/* Up to n bytes of a fixed field, stopping at a zero byte. */
std::string field(const unsigned char *at, std::size_t n)
{
    std::size_t len = 0;
    while (len < n && at[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char *>(at), len);
}

std::string format_number(const char *format, int value)
{
    // Sixteen bytes hold any 32-bit number with its sign and terminating zero.
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

/* A name of itl1: a Pascal string in a 16-byte slot, cut to cut bytes. */
std::string name_at(const unsigned char *slot, std::size_t cut)
{
    // The slot has 15 bytes of text whatever its length byte claims. With cut at 3, "September"
    // becomes "Sep".
    const std::size_t len = std::min<std::size_t>({slot[0], 15, cut});
    return std::string(reinterpret_cast<const char *>(slot + 1), len);
}

std::string short_date(const DateTimeRec &d, const unsigned char *itl0)
{
    // Bits 0x20 and 0x40 ask for a leading zero in day and month, 0x80 for the full year. For 5
    // March 2024, a format of 0x60 with order 0 and "/" gives "03/05/24".
    const unsigned fmt = itl0[8];
    const std::string day = format_number((fmt & 0x20) ? "%02d" : "%d", d.day);
    const std::string month = format_number((fmt & 0x40) ? "%02d" : "%d", d.month);
    const std::string year = (fmt & 0x80) ? format_number("%d", d.year) : format_number("%02d", d.year % 100);
    const std::string sep(1, static_cast<char>(itl0[9]));
    const std::string *order[6][3] = {
        {&month, &day, &year}, {&day, &month, &year}, {&year, &month, &day},
        {&month, &year, &day}, {&day, &year, &month}, {&year, &day, &month},
    };
    /* An order outside the six known ones is read as month-day-year. */
    const unsigned o = itl0[7] < 6 ? itl0[7] : 0;
    return *order[o][0] + sep + *order[o][1] + sep + *order[o][2];
}

std::string long_date(const DateTimeRec &d, const unsigned char *itl1, bool abbreviated)
{
    // Without abbreviation the cut is set beyond the slot's own limit, so it has no effect.
    const std::size_t cut = abbreviated ? itl1[307] : 255;
    // The indices 0 day, 1 weekday, 2 month and 3 year are also the bit numbers of the suppress
    // mask and the values in the order byte, so they must not be rearranged.
    std::string fields[4];
    fields[0] = format_number(itl1[306] ? "%02d" : "%2d", d.day);
    // A weekday or month out of range leaves its field empty rather than indexing outside the
    // names. Seven weekday slots of 16 bytes put the first month at 112.
    if (d.dayOfWeek >= 1 && d.dayOfWeek <= 7)
        fields[1] = name_at(itl1 + 16 * (d.dayOfWeek - 1), cut);
    if (d.month >= 1 && d.month <= 12)
        fields[2] = name_at(itl1 + 112 + 16 * (d.month - 1), cut);
    fields[3] = format_number("%d", d.year);

    const unsigned suppress = itl1[304];
    // 255 drops the weekday alone (bit 1). Any other value is a mask, so 8 drops the year. The
    // separator after a dropped field is still written.
    const unsigned mask = suppress == 255 ? 0x2u : suppress;
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i))
            fields[i].clear();

    int order[4];
    // 0 and 255 are fixed orders, day before month and month before day. Other values hold a field
    // index in each pair of bits, lowest pair first: 225 reads as 1, 0, 2, 3, the same order as 0.
    // Two bits cannot index outside the four fields.
    const unsigned lng = itl1[305];
    if (lng == 0) {
        order[0] = 1, order[1] = 0, order[2] = 2, order[3] = 3;
    } else if (lng == 255) {
        order[0] = 1, order[1] = 2, order[2] = 0, order[3] = 3;
    } else {
        for (int i = 0; i < 4; ++i)
            order[i] = static_cast<int>((lng >> (2 * i)) & 3);
    }
    // One separator leads and one follows each field. With order 255 and the separators "", ", ",
    // " ", ", " and "", the result is "Friday, March 15, 2024".
    std::string out = field(itl1 + 308, 4);
    for (int i = 0; i < 4; ++i)
        out += fields[order[i]] + field(itl1 + 312 + 4 * static_cast<std::size_t>(i), 4);
    return out;
}

std::string time_string(const DateTimeRec &d, bool seconds, const unsigned char *itl0)
{
    const unsigned fmt = itl0[11];
    int hour = d.hour;
    std::string suffix;
    // In this cycle 0:05 shows hour 12 with the morning suffix, 12:05 keeps 12 with the afternoon
    // one, and 13:05 shows hour 1.
    if (itl0[10] == 255) {
        /* 12-hour cycle: 0:xx is 12 in the morning, 12:xx after noon. */
        if (hour >= 12) {
            suffix = field(itl0 + 16, 4);
            if (hour > 12)
                hour -= 12;
        } else {
            suffix = field(itl0 + 12, 4);
            if (hour == 0)
                hour = 12;
        }
    } else {
        // Cut to four bytes, the width of the two 12-hour suffixes.
        suffix = field(itl0 + 21, 7).substr(0, 4);
    }
    const std::string sep(1, static_cast<char>(itl0[20]));
    // Without its zero-padding bit a number is padded with a blank, so both forms take two
    // columns.
    std::string out = format_number((fmt & 0x80) ? "%02d" : "%2d", hour) + sep +
                      format_number((fmt & 0x40) ? "%02d" : "%2d", d.minute);
    if (seconds)
        out += sep + format_number((fmt & 0x20) ? "%02d" : "%2d", d.second);
    return out + suffix;
}

void date_pstring(UInt32 dateTime, DateForm form, StringPtr result, Handle intlHandle)
{
    // A form out of range leaves result as it was; a resource that is absent or too short, below,
    // gives an empty string instead.
    if (!result || form < shortDate || form > abbrevDate)
        return;
    // Short dates are described by resource 0, long and abbreviated ones by resource 1. A handle
    // passed in by the caller is used as it is.
    if (!intlHandle)
        intlHandle = lg_script_getintlresource(form == shortDate ? 0 : 1);
    const lg::ResourceSpan b = lg::resource_bytes(intlHandle);
    DateTimeRec d{};
    lg_osutil_secondstodate(dateTime, &d);
    if (form == shortDate) {
        if (!b.data || b.size < kItl0Size)
            return set_pstring(result, "");
        return set_pstring(result, short_date(d, b.data));
    }
    if (!b.data || b.size < kItl1Size)
        return set_pstring(result, "");
    set_pstring(result, long_date(d, b.data, form == abbrevDate));
}

} // namespace

/* ---- Dates and times ------------------------------------------------------ */

void lg_script_iudatestring(UInt32 dateTime, DateForm longFlag, StringPtr result)
{
    date_pstring(dateTime, longFlag, result, nullptr);
}

void lg_script_iudatepstring(UInt32 dateTime, DateForm longFlag, StringPtr result, Handle intlHandle)
{
    date_pstring(dateTime, longFlag, result, intlHandle);
}

void lg_script_iuldatestring(LongDateTime *dateTime, DateForm longFlag, StringPtr result, Handle intlHandle)
{
    if (!dateTime)
        return;
    // The low 32 bits are formatted as an ordinary count of seconds; the upper word has no effect
    // on the string.
    date_pstring(static_cast<UInt32>(static_cast<UInt64>(*dateTime) & 0xFFFFFFFFu), longFlag, result, intlHandle);
}

void lg_script_iutimestring(UInt32 dateTime, Boolean wantSeconds, StringPtr result)
{
    lg_script_iutimepstring(dateTime, wantSeconds, result, nullptr);
}

void lg_script_iutimepstring(UInt32 dateTime, Boolean wantSeconds, StringPtr result, Handle intlHandle)
{
    if (!result)
        return;
    // Times are described by resource 0 only, so no form has to be chosen as for dates.
    if (!intlHandle)
        intlHandle = lg_script_getintlresource(0);
    const lg::ResourceSpan b = lg::resource_bytes(intlHandle);
    if (!b.data || b.size < kItl0Size)
        return set_pstring(result, "");
    DateTimeRec d{};
    lg_osutil_secondstodate(dateTime, &d);
    set_pstring(result, time_string(d, wantSeconds != 0, b.data));
}

StringToDateStatus lg_script_stringtodate(Ptr textPtr, SInt32 textLen, DateCachePtr, SInt32 *lengthUsed,
                                          LongDateRec *dateTime)
{
    const auto *text = reinterpret_cast<const unsigned char *>(textPtr);
    // Null text or a negative length counts as empty, and is_digit tests the bound itself, so the
    // loops below stop at the end of the text.
    const SInt32 len = text ? std::max<SInt32>(textLen, 0) : 0;
    auto is_digit = [&](SInt32 i) { return i < len && text[i] >= '0' && text[i] <= '9'; };
    SInt32 at = 0;
    SInt32 values[3] = {0, 0, 0};
    SInt32 digits[3] = {0, 0, 0};
    for (int run = 0; run < 3; ++run) {
        if (run > 0) {
            while (at < len && !is_digit(at))
                ++at;
            // The text ran out before the third number, so nothing is reported as used and
            // dateTime stays as it was.
            if (at >= len) {
                if (lengthUsed)
                    *lengthUsed = 0;
                return dateTimeNotFound;
            }
        }
        // Adding stops after six digits, which keeps the value below one million and clear of
        // overflow, yet lets it exceed the 99999 limit below. The remaining digits are still
        // counted and passed over.
        for (; is_digit(at); ++at) {
            /* Past five digits a run is too long for any field. */
            if (digits[run] < 6)
                values[run] = values[run] * 10 + (text[at] - '0');
            ++digits[run];
        }
    }
    // Set before the checks, so an invalid date also reports how far the scan went.
    if (lengthUsed)
        *lengthUsed = at;
    // If both of the first two numbers exceed 12, neither can be the month, as in "25/13/90".
    if ((values[0] > 12 && values[1] > 12) || digits[2] > 4 || values[0] > 99999 || values[1] > 99999)
        return dateTimeInvalid;
    // The first number is the month whenever it can be: "3/5/90" is 5 March 1990, while "25/12/90"
    // is 25 December 1990.
    const bool month_first = values[0] <= 12;
    /* A year written with three or four digits is the year itself; one or
     * two digits count from 1900. */
    const SInt32 year = digits[2] >= 3 ? values[2] : values[2] + 1900;
    // Only year, month and day are written; the record's other fields keep the caller's values.
    if (dateTime) {
        dateTime->ld.year = static_cast<SInt16>(year);
        dateTime->ld.month = static_cast<SInt16>(month_first ? values[0] : values[1]);
        dateTime->ld.day = static_cast<SInt16>(month_first ? values[1] : values[0]);
    }
    return noErr;
}

OSErr lg_script_initdatecache(DateCachePtr)
{
    // There is nothing to prepare, because the date parser here ignores its cache argument.
    return noErr;
}

/* ---- Comparison ------------------------------------------------------------- */

namespace {

UInt32 pack_lengths(SInt16 aLen, SInt16 bLen)
{
    // The first length goes in the high word and the second in the low one: 3 and 5 give
    // 0x00030005. A negative length becomes 0, or its sign bits would spill into the other half.
    return (static_cast<UInt32>(std::max<SInt16>(aLen, 0)) << 16) | static_cast<UInt32>(std::max<SInt16>(bLen, 0));
}

} // namespace

SInt16 lg_script_iumagstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen)
{
    // The trap word is global, so it is set for this one comparison and the caller's value put
    // back.
    const UInt16 caller = lg_current_trap;
    lg_current_trap = 0xA450;
    const SInt16 order = lg_osutil_relstringtrap(static_cast<const unsigned char *>(aPtr),
                                                 static_cast<const unsigned char *>(bPtr), pack_lengths(aLen, bLen));
    lg_current_trap = caller;
    return order;
}

SInt16 lg_script_iumagpstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen, Handle)
{
    // The resource handle is ignored, so the order is the same as without one.
    return lg_script_iumagstring(aPtr, bPtr, aLen, bLen);
}

SInt16 lg_script_iumagidstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen)
{
    // The answer is only 0 for equal or 1 for different, not an order, so unequal lengths settle
    // it without a comparison.
    if (aLen != bLen)
        return 1;
    return lg_script_roman_order(static_cast<const unsigned char *>(aPtr), aLen,
                                 static_cast<const unsigned char *>(bPtr), bLen, true, true, nullptr) != 0
               ? 1
               : 0;
}

SInt16 lg_script_iumagidpstring(const void *aPtr, const void *bPtr, SInt16 aLen, SInt16 bLen, Handle)
{
    return lg_script_iumagidstring(aPtr, bPtr, aLen, bLen);
}

/* ---- Tokens ---------------------------------------------------------------------- */

TokenResults lg_script_intltokenize(TokenBlockPtr tb)
{
    if (!tb || !tb->source || !tb->itlResource)
        return crash;
    // An empty handle means the resource's data is not in memory; it is loaded before its bytes
    // are read.
    if (!*tb->itlResource)
        LoadResource(tb->itlResource);
    const lg::ResourceSpan itl4 = lg::resource_bytes(tb->itlResource);
    // The offset of the character map is the four bytes at 20, so 24 bytes is the least that can
    // be read.
    if (!itl4.data || itl4.size < 24)
        return crash;
    const std::size_t map_at = lg::be32(itl4.data + 20);
    // Testing the offset first keeps the subtraction from wrapping. The map needs 256 entries so
    // that any source byte can index it.
    if (map_at > itl4.size || itl4.size - map_at < 256)
        return crash;
    const unsigned char *map = itl4.data + map_at;
    auto *tokens = reinterpret_cast<TokenRec *>(tb->tokenList);
    // A null list or negative length counts as no room, which ends in an overflow result rather
    // than a write.
    const SInt32 capacity = tokens ? std::max<SInt32>(tb->tokenLength, 0) : 0;
    const SInt32 string_capacity = tb->stringList ? std::max<SInt32>(tb->stringLength, 0) : 0;
    if (!tb->doAppend) {
        tb->tokenCount = 0;
        tb->stringCount = 0;
    }
    // When appending, the counts come from the caller and are used as indices, so they are checked
    // against the lists first.
    if (tb->tokenCount < 0 || tb->tokenCount > capacity || tb->stringCount < 0 || tb->stringCount > string_capacity)
        return crash;

    /* Copies a token's text into the string list as a Pascal string padded
     * to an even length (at most 255 bytes of it). */
    auto copy_string = [&](TokenRec &t) -> bool {
        const auto n = static_cast<std::size_t>(std::min<SInt32>(t.length, 255));
        // Length byte and text are rounded up to an even size: "abc" takes 4 bytes as it is, and
        // "ab" takes 3 plus a zero.
        const std::size_t room = n + 1 + ((n + 1) & 1);
        // Without doString nothing is copied, and the token's stringPosition stays null.
        if (!tb->doString)
            return true;
        if (static_cast<std::size_t>(string_capacity - tb->stringCount) < room)
            return false;
        auto *s = reinterpret_cast<unsigned char *>(tb->stringList + tb->stringCount);
        s[0] = static_cast<unsigned char>(n);
        std::memcpy(s + 1, t.position, n);
        if (room > n + 1)
            s[n + 1] = 0;
        t.stringPosition = s;
        tb->stringCount += static_cast<SInt32>(room);
        return true;
    };

    const auto *src = reinterpret_cast<const unsigned char *>(tb->source);
    const SInt32 len = std::max<SInt32>(tb->sourceLength, 0);
    TokenRec *current = nullptr;
    for (SInt32 i = 0; i < len; ++i) {
        const SInt16 c = map[src[i]];
        if (current) {
            const SInt16 ct = current->theToken;
            // Classes 1, 4, 5 and 11 gather into runs, and class 5 also extends a real number, or
            // a class 4 token when doAlphanumeric is set. A character of another class starts a
            // token of its own unless it is the decimal character handled next.
            bool join = (ct == 1 && c == 1) || (ct == 5 && c == 5) || (ct == 11 && c == 11) || (ct == 12 && c == 5) ||
                        (ct == 4 && c == 4) || (ct == 4 && c == 5 && tb->doAlphanumeric);
            // A decimal character turns a number into a real one and joins it, so "12.5" is a
            // single token when "." has the decimal code. A second one starts a new token, since
            // the current class is then no longer 5 or 11.
            if (c == tb->decimalCode && (ct == 5 || ct == 11)) {
                current->theToken = ct == 5 ? tokenRealNum : tokenAltReal;
                join = true;
            }
            if (join) {
                current->length++;
                continue;
            }
            // A token's string is copied only once the token has ended, because its length may
            // grow until then.
            if (!copy_string(*current))
                return stringOverflow;
        }
        if (tb->tokenCount >= capacity)
            return tokenOverflow;
        current = &tokens[tb->tokenCount++];
        *current = TokenRec{c, tb->source + i, 1, nullptr};
    }
    /* The last token gets its string too. */
    if (current && !copy_string(*current))
        return stringOverflow;
    // The closing tokenNil needs a slot too, so n tokens call for a list of at least n + 1.
    if (tb->tokenCount >= capacity)
        return tokenOverflow;
    tokens[tb->tokenCount++] = TokenRec{tokenNil, tb->source + len, 0, nullptr};
    return tokenOK;
}

/* ---- Line breaking --------------------------------------------------------------- */

namespace {

constexpr Point kUnitScale{1, 1};

/* A blank by the script's character types; without its tables (before the
 * script system has read them, or a script that has none) a space or a tab
 * still separates words. */
bool is_blank(const unsigned char *text, SInt32 at)
{
    const SInt16 type = lg_script_chartype(text, at);
    if (type != 0)
        return (type & 0x0F0F) == 0x0300;
    return text[at] == ' ' || text[at] == '\t';
}

/* The start of the word or run of blanks holding the character at `at`,
 * found by blanks alone, no earlier than `start`. */
SInt32 word_start_by_blanks(const unsigned char *text, SInt32 start, SInt32 at)
{
    // In "ab  cd", offset 5 leads back to 4, the start of "cd", and offset 3 to 2, the start of
    // the blanks.
    const bool blank = is_blank(text, at);
    while (at > start && is_blank(text, at - 1) == blank)
        --at;
    return at;
}

} // namespace

StyledLineBreakCode lg_script_styledlinebreak(Ptr textPtr, SInt32 textLen, SInt32 textStart, SInt32 textEnd, SInt32,
                                              Fixed *textWidth, SInt32 *textOffset)
{
    if (!textPtr || !textWidth || !textOffset)
        return smBreakOverflow;
    // Offsets are passed on as 16-bit values below, hence the limit of 32767. Clamping in this
    // order ensures start <= end <= len.
    const SInt32 len = std::clamp<SInt32>(textLen, 0, 32767);
    const SInt32 start = std::clamp<SInt32>(textStart, 0, len);
    const SInt32 end = std::clamp<SInt32>(textEnd, start, len);

    /* The script's flags lose their low four bits while the line is
     * measured; the change is not counted. */
    const SInt16 script = lg_script_fontscript();
    // Saved to be put back at the end. There must be no return between here and that restore, or
    // the script would keep the altered flags.
    const std::intptr_t flags = lg_script_getscriptvariable(script, 22);
    lg::set_script_variable_quietly(script, 22, flags & ~static_cast<std::intptr_t>(0xF));

    Boolean leading = 0;
    Fixed remaining = 0;
    const SInt16 fit_rel = qd_pixel_to_char(textPtr + start, end - start, 0, *textWidth, &leading, &remaining, 0,
                                            kUnitScale, kUnitScale);
    // The measurement starts at textStart, so its answer is relative and is shifted back into the
    // whole text.
    const SInt32 fit = start + std::clamp<SInt32>(fit_rel, 0, end - start);
    StyledLineBreakCode code = smBreakWord;
    SInt32 brk = end;
    // All the text fits with width to spare or exactly, so there is no break and the caller gets
    // the end of the text.
    if (fit >= end) {
        code = smBreakOverflow;
    } else {
        OffPair offsets[3];
        lg_script_findword(textPtr, static_cast<SInt16>(end), static_cast<SInt16>(fit), leading,
                           reinterpret_cast<BreakTablePtr>(-1), offsets);
        const auto *text = reinterpret_cast<const unsigned char *>(textPtr);
        /* The word search always answers a word that holds the character
         * it was given; nothing means the script has no word-wrap table,
         * and a break inside the first word found would cut every line
         * in the middle of a word. */
        const SInt32 held = leading ? fit : std::max<SInt32>(fit - 1, start);
        const SInt32 word_start = offsets[0].offSecond > held ? offsets[0].offFirst
                                                              : word_start_by_blanks(text, start, held);
        // The word begins the line, so no earlier break exists. A nonzero textOffset on entry
        // allows a break inside the word, at least one character past start so that the line is
        // never empty.
        if (*textOffset != 0 && word_start <= start) {
            brk = std::max<SInt32>(leading ? fit : fit - 1, start + 1);
            code = smBreakChar;
        } else {
            // In "hello world" with the edge inside "world", the break falls at 6. With textOffset
            // 0 and a word that begins the line, it falls at start, an empty line that tells the
            // caller the word did not fit.
            brk = std::max<SInt32>(word_start, start);
        }
        // With TESysJust 0 the blanks after the break stay on this line, so the next one starts
        // with a word. Otherwise the break moves back before them: for "hello world" from 6 to 5.
        if (TESysJust == 0) {
            while (brk < end && is_blank(text, brk))
                ++brk;
        } else {
            while (brk > start && is_blank(text, brk - 1))
                --brk;
        }
    }
    *textOffset = brk;
    *textWidth = remaining;

    lg::set_script_variable_quietly(script, 22, flags);
    return code;
}

/* ---- Truncation ------------------------------------------------------------------ */

namespace {

/* The truncation marker of the 'itl4': the Pascal string at the offset in
 * word 79 of its untoken table. */
bool truncation_marker(std::string &marker)
{
    const lg::ResourceSpan itl4 = lg::resource_bytes(lg_script_getintlresource(4));
    if (!itl4.data || itl4.size < 36)
        return false;
    const std::size_t table = lg::be32(itl4.data + 32);
    // Word 79 occupies bytes 158 and 159, so the table must have 160 bytes.
    if (table > itl4.size || itl4.size - table < 160)
        return false;
    const std::size_t at = table + lg::be16(itl4.data + table + 2 * 79);
    // The marker's length byte and all the text it counts must lie within the resource.
    if (at >= itl4.size || itl4.size - at < 1u + itl4.data[at])
        return false;
    marker.assign(reinterpret_cast<const char *>(itl4.data + at + 1), itl4.data[at]);
    return true;
}

SInt16 fitting_offset(Ptr text, SInt32 len, SInt32 pixels, Boolean *leading)
{
    Fixed remaining = 0;
    // Pixels become Fixed by moving them into the high 16 bits, as an unsigned value because
    // shifting a negative one is not portable.
    const SInt16 at = qd_pixel_to_char(text, len, 0, static_cast<Fixed>(static_cast<UInt32>(pixels) << 16), leading,
                                       &remaining, 0, kUnitScale, kUnitScale);
    return static_cast<SInt16>(std::clamp<SInt32>(at, 0, len));
}

} // namespace

SInt16 lg_script_trunctext(SInt16 width, Ptr textPtr, SInt16 *length, TruncCode truncWhere)
{
    if (!length)
        return smTruncErr;
    const SInt16 len = *length;
    if (!textPtr || len < 0) {
        *length = 0;
        return smTruncErr;
    }
    const SInt16 text_width = qd_text_width(textPtr, 0, len);
    // Text that already fits is returned before the marker is looked up, so it does not need an
    // 'itl4' at all.
    if (text_width <= width)
        return smNotTruncated;
    std::string marker;
    // Without a marker both the text and its length stay as they were, unlike the error cases,
    // which set the length to 0.
    if (!truncation_marker(marker))
        return resNotFound;
    const auto mlen = static_cast<SInt16>(marker.size());
    const SInt16 marker_width = qd_text_width(marker.data(), 0, mlen);
    // The text is edited in place, so the marker must not be longer than the text, nor wider than
    // the space allowed.
    if (len < mlen || width < marker_width || (truncWhere != smTruncEnd && truncWhere != smTruncMiddle)) {
        *length = 0;
        return smTruncErr;
    }
    Boolean leading = 0;
    if (truncWhere == smTruncEnd) {
        // The kept text gets the width left beside the marker. If the edge falls in the trailing
        // half of a character, the offset lies after it, so one is taken off to drop the character
        // that does not fit whole.
        SInt32 keep = fitting_offset(textPtr, len, width - marker_width, &leading);
        if (!leading)
            keep = std::max<SInt32>(keep - 1, 0);
        // Leaves room for the marker within the original length, so the caller's buffer is never
        // overrun.
        keep = std::min<SInt32>(keep, len - mlen);
        std::memcpy(textPtr + keep, marker.data(), static_cast<std::size_t>(mlen));
        *length = static_cast<SInt16>(keep + mlen);
        return smTruncated;
    }
    // Half the width beside the marker goes to the head; the tail gets what the head really
    // leaves.
    SInt32 head = fitting_offset(textPtr, len, (width - marker_width) / 2, &leading);
    if (!leading)
        head = std::max<SInt32>(head - 1, 0);
    head = std::min<SInt32>(head, len - mlen);
    const SInt32 head_width = qd_text_width(textPtr, 0, static_cast<SInt16>(head));
    Boolean tail_leading = 0;
    // This is where the cut ends, in pixels from the start of the text. With width 100, text 160,
    // marker 10 and a head of 42, it is 42 + 60 + 10 = 112, leaving a tail of 48, and 42 + 10 + 48
    // = 100.
    SInt32 tail = fitting_offset(textPtr, len, head_width + (text_width - width) + marker_width, &tail_leading);
    // The edge fell in the leading half of a character, which is then partly cut and has to go as
    // well.
    if (tail_leading)
        ++tail;
    // Starting no earlier than head + mlen, the tail only ever moves left. The bounds stay in
    // order because head was limited to len - mlen.
    tail = std::clamp<SInt32>(tail, head + mlen, len);
    // The two ranges may overlap, hence memmove. With ten letters "abcdefghij", head 3, tail 7 and
    // a marker of one byte, "hij" moves to offset 4 and the new length is 7.
    std::memmove(textPtr + head + mlen, textPtr + tail, static_cast<std::size_t>(len - tail));
    std::memcpy(textPtr + head, marker.data(), static_cast<std::size_t>(mlen));
    *length = static_cast<SInt16>(head + mlen + (len - tail));
    return smTruncated;
}

SInt16 lg_script_truncstring(SInt16 width, StringPtr theString, TruncCode truncWhere)
{
    if (!theString)
        return smTruncErr;
    // The length byte is widened for the call, which edits the text behind it in place, and is
    // then written back. A truncation error comes back as length 0 and so empties the string.
    SInt16 len = theString[0];
    const SInt16 result = lg_script_trunctext(width, reinterpret_cast<Ptr>(theString + 1), &len, truncWhere);
    theString[0] = static_cast<unsigned char>(std::clamp<SInt16>(len, 0, 255));
    return result;
}
