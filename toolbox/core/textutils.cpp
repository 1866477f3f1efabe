/* The text utilities: byte search and replace in handles (Munger, which the
 * Apple Event Manager also splices with, and ReplaceText) and the 'STR '
 * string calls. */
#include "toolbox/core/script.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include "toolbox/core/lowmem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr ResType kStringType = 0x53545220; /* 'STR ' */

// The template arguments are the trap number, the result type and then the argument types.
constexpr auto rm_get_resource = &lg_trap_entry<0xA9A0, Handle, ResType, SInt16>;
constexpr auto rm_res_error = &lg_trap_entry<0xA9AF, SInt16>;

/* Finds pattern in h from offset on: its offset, or -1. */
SInt32 search(Handle h, SInt32 offset, SInt32 size, const unsigned char *pattern, SInt32 len)
{
    const auto *base = reinterpret_cast<const unsigned char *>(*h);
    // A pattern longer than the rest never enters the loop. With size 10 and len 3 the last place
    // tried is 7.
    for (SInt32 at = offset; at + len <= size; ++at)
        if (std::memcmp(base + at, pattern, static_cast<std::size_t>(len)) == 0)
            return at;
    return -1;
}

/* Replaces len bytes at at with the replacement; the offset after it, or -1
 * (nothing changed) when the handle cannot take the new size. */
SInt32 splice(Handle h, SInt32 at, SInt32 len, const std::vector<unsigned char> &replacement, OSErr *err)
{
    // The caller must ensure that at + len does not exceed the size, or tail would be negative.
    const Size size = GetHandleSize(h);
    const auto rlen = static_cast<Size>(replacement.size());
    const Size tail = size - at - len;
    *err = noErr;
    // Growing comes before the move, to make room for the tail, and shrinking after it, since
    // cutting first would lose the tail's end. With size 10, at 2, len 3 and five new bytes, the
    // handle grows to 12 and the tail moves from 5 to 7.
    if (rlen > len) {
        SetHandleSize(h, size + rlen - len);
        if ((*err = MemError()) != noErr)
            return -1;
    }
    // The two ranges may overlap, hence memmove. *h is read afresh because resizing can move the
    // block.
    std::memmove(*h + at + rlen, *h + at + len, static_cast<std::size_t>(tail));
    if (rlen)
        std::memcpy(*h + at, replacement.data(), static_cast<std::size_t>(rlen));
    if (rlen < len) {
        SetHandleSize(h, size + rlen - len);
        if ((*err = MemError()) != noErr)
            return -1;
    }
    return at + static_cast<SInt32>(rlen);
}

// The pointers choose the operation. A nil ptr1 takes the len1 bytes at offset without a search,
// and a nil ptr2 only reports the place found. With both given, the first match is replaced; a
// len1 of 0 inserts at offset.
SInt32 munge(Handle h, SInt32 offset, const void *ptr1, SInt32 len1, const void *ptr2, SInt32 len2, OSErr *err)
{
    *err = noErr;
    if (!h || !*h || offset < 0)
        return -1;
    const auto size = static_cast<SInt32>(GetHandleSize(h));
    // An offset at the very end is allowed only without a pattern, which lets a caller append.
    if (offset > size || (ptr1 && offset == size))
        return -1;
    // A negative or too large length means all the rest: size 10, offset 4 and len1 -1 give 6.
    if (len1 < 0 || len1 > size - offset)
        len1 = size - offset;
    SInt32 at = offset;
    if (ptr1 && len1 >= 1) {
        at = search(h, offset, size, static_cast<const unsigned char *>(ptr1), len1);
        if (at < 0)
            return -1;
    }
    if (!ptr2)
        return at;
    /* The replacement may lie inside the handle, which may move. */
    const auto *r = static_cast<const unsigned char *>(ptr2);
    // A negative len2 counts as 0, so the bytes are deleted.
    const std::vector<unsigned char> replacement(r, r + std::max<SInt32>(len2, 0));
    return splice(h, at, len1, replacement, err);
}

} // namespace

SInt32 lg_script_munger(Handle h, SInt32 offset, const void *ptr1, SInt32 len1, const void *ptr2, SInt32 len2)
{
    // The error code is dropped here: a caller sees -1 both for no match and for a failed resize.
    OSErr err = noErr;
    return munge(h, offset, ptr1, len1, ptr2, len2, &err);
}

SInt16 lg_script_replacetext(Handle baseText, Handle substitutionText, StringPtr key)
{
    if (!baseText || !*baseText || !substitutionText || !*substitutionText)
        return nilHandleErr;
    // An empty pattern would match at every position, and the loop below would never end.
    if (!key || key[0] == 0)
        return 0;
    const auto *s = reinterpret_cast<const unsigned char *>(*substitutionText);
    // A copy, because resizing baseText can move memory, and both handles may be the same.
    const std::vector<unsigned char> substitution(s, s + GetHandleSize(substitutionText));
    const std::vector<unsigned char> pattern(key + 1, key + 1 + key[0]);
    SInt32 count = 0;
    SInt32 at = 0;
    for (;;) {
        const auto size = static_cast<SInt32>(GetHandleSize(baseText));
        const SInt32 found = search(baseText, at, size, pattern.data(), static_cast<SInt32>(pattern.size()));
        if (found < 0)
            break;
        OSErr err = noErr;
        // The search resumes after the inserted text, so a replacement holding the key is not
        // replaced again: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
        at = splice(baseText, found, static_cast<SInt32>(pattern.size()), substitution, &err);
        // Replacements made in earlier rounds stay in the text.
        if (err != noErr)
            return err;
        ++count;
    }
    // Capped to fit the 16-bit result, where a larger count could turn negative and look like an
    // error.
    return static_cast<SInt16>(std::min<SInt32>(count, 32767));
}

StringHandle lg_script_newstring(ConstStr255Param theString)
{
    // A nil string makes a handle with just a zero length byte.
    const std::size_t n = theString ? theString[0] : 0;
    Handle h = NewHandle(static_cast<Size>(n + 1));
    if (!h)
        return nullptr;
    (*h)[0] = static_cast<char>(n);
    if (n)
        std::memcpy(*h + 1, theString + 1, n);
    return reinterpret_cast<StringHandle>(h);
}

void lg_script_setstring(StringHandle theString, ConstStr255Param strNew)
{
    static const unsigned char kEmpty[1] = {0};
    if (!theString)
        return;
    if (!strNew)
        strNew = kEmpty;
    // Replaces the handle's whole contents and fits its size to the length byte plus text, so the
    // caller's handle stays the same.
    PtrToXHand(strNew, reinterpret_cast<Handle>(theString), strNew[0] + 1);
}

StringHandle lg_script_getstring(SInt16 stringID)
{
    Handle h = rm_get_resource(kStringType, stringID);
    if (rm_res_error() != noErr) {
        // The error is cleared, so a caller learns of the failure only from the nil answer, not
        // from ResErr.
        ResErr = noErr;
        return nullptr;
    }
    return reinterpret_cast<StringHandle>(h);
}
