/* Pascal-string and counted-text utilities. */
#include "editor/model/pstring.h"

#include "editor/model/console.h"

#include <mac/OSUtils.h>

#include <cstring>

namespace {

// The largest count that the single length byte can hold; with that byte, a full string takes 256
// bytes.
constexpr std::size_t kPMax = 255;

/* The beep of a refused concatenation. */
void refuser()
{
    SysBeep(2);
}

// Appends all n bytes or none: with 250 characters held, 5 more are accepted (255) and 6 are
// refused. Callers check for null first.
void concatener(StringPtr dst, const void *src, std::size_t n)
{
    std::size_t have = dst[0];
    if (have + n > kPMax) {
        refuser();
        return;
    }
    std::memmove(dst + 1 + have, src, n);
    dst[0] = static_cast<unsigned char>(have + n);
}

} // namespace

void EmptyPStr(StringPtr s)
{
    if (!s) {
        TxPutErrorMessage("EmptyPStr:pStr==NULL");
        return;
    }
    s[0] = 0;
}

SInt16 StrPLen(ConstStr255Param s)
{
    if (!s) {
        TxPutErrorMessage("StrPLen:pStr==NULL");
        return 0;
    }
    return s[0];
}

void StrPCpy(StringPtr dst, ConstStr255Param src)
{
    if (!dst || !src) {
        TxPutErrorMessage(!dst ? "StrPCpy:pDst==NULL" : "StrPCpy:pSrc==NULL");
        return;
    }
    // The added 1 carries the length byte along with the characters; bytes of dst beyond them keep
    // their old values.
    std::memmove(dst, src, static_cast<std::size_t>(src[0]) + 1);
}

void StrPCCpy(StringPtr dst, const char *src)
{
    if (!dst || !src) {
        TxPutErrorMessage(!dst ? "StrPCCpy:pDst==NULL" : "StrPCCpy:pSrc==NULL");
        return;
    }
    // The bounded measure reads at most 255 bytes of src, however long it is.
    std::size_t n = strnlen(src, kPMax);
    std::memmove(dst + 1, src, n);
    dst[0] = static_cast<unsigned char>(n);
}

void StrPCat(StringPtr dst, ConstStr255Param src)
{
    if (!dst || !src) {
        TxPutErrorMessage(!dst ? "StrPCat:pDst==NULL" : "StrPCat:pSrc==NULL");
        return;
    }
    concatener(dst, src + 1, src[0]);
}

// The measure stops at 256, one past the limit, so an overlong text is still refused, even when
// dst is empty, rather than cut.
void StrPCCat(StringPtr dst, const char *src)
{
    if (!dst || !src) {
        TxPutErrorMessage(!dst ? "StrPCCat:pDst==NULL" : "StrPCCat:pSrc==NULL");
        return;
    }
    /* No need to measure past what could fit. */
    concatener(dst, src, strnlen(src, kPMax + 1));
}

SInt16 StrPCmp(ConstStr255Param a, ConstStr255Param b)
{
    if (!a || !b) {
        TxPutErrorMessage(!a ? "StrPCmp:pStr1==NULL" : "StrPCmp:pStr2==NULL");
        return 0;
    }
    // Lengths are compared first, so memcmp stays within the characters both strings hold; two
    // empty strings are equal.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0 ? 1 : 0;
}

void TextTCpy(void *dst, SInt16 length, const void *src)
{
    if (!dst || !src) {
        TxPutErrorMessage(!dst ? "TextTCpy:pDst==NULL" : "TextTCpy:pSrc==NULL");
        return;
    }
    // Tested while still signed: a negative length cast to size_t would become a huge count.
    if (length > 0)
        std::memmove(dst, src, static_cast<std::size_t>(length));
}

void TextPCpy(StringPtr dst, SInt16 length, const void *src)
{
    if (!dst || !src) {
        TxPutErrorMessage(!dst ? "TextPCpy:pDst==NULL" : "TextPCpy:pSrc==NULL");
        return;
    }
    std::size_t n = length < 0 ? 0 : static_cast<std::size_t>(length);
    if (n > kPMax)
        n = kPMax;
    // The characters move before the length byte is written, so a src that starts at dst itself is
    // read intact.
    std::memmove(dst + 1, src, n);
    dst[0] = static_cast<unsigned char>(n);
}

char *CBinHexa(const UInt32 *value, char *buf)
{
    if (!buf) {
        TxPutErrorMessage("CBinHexa:pBuffer==NULL");
        return nullptr;
    }
    if (!value) {
        TxPutErrorMessage("CBinHexa:pValue==NULL");
        buf[0] = '\0';
        return buf;
    }
    static constexpr char kChiffres[] = "0123456789ABCDEF";
    UInt32 v = *value;
    // Fills from the right, lowest four bits first, so leading zeros stay: 0x1A2B gives
    // "00001A2B".
    for (int i = 7; i >= 0; i--) {
        buf[i] = kChiffres[v & 0xF];
        v >>= 4;
    }
    buf[8] = '\0';
    return buf;
}
