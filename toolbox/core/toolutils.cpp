/* Toolbox utilities: packing, bits, Fixed and Fract arithmetic, angle and
 * slope, Fixed text, string lists. */
#include "toolbox/core/toolutils.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/traps/trap_frame.h"

#include <mac/Memory.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

/* ---- Packing -------------------------------------------------------- */

/* A run of PackBits output being built: where its flag byte is, and the
 * flag (0..127 literal of flag + 1 bytes, -1..-127 repeat of 1 - flag). */
struct PackRun {
    unsigned char *flag_at = nullptr;
    int flag = 0;

    bool open() const { return flag_at != nullptr; }
    void store() const { *flag_at = static_cast<unsigned char>(static_cast<SInt8>(flag)); }
};

/* Copies n units of size bytes from src into dst, bounded by the room left;
 * answers the bytes written. */
std::size_t copy_units(unsigned char *dst, std::size_t room, const unsigned char *src, std::size_t bytes)
{
    std::size_t n = std::min(room, bytes);
    std::memmove(dst, src, n);
    return n;
}

/* Unpacks runs of unit-byte elements; dst_bytes bounds what is written. */
void unpack_units(Ptr *srcPtr, Ptr *dstPtr, SInt16 dstBytes, std::size_t unit)
{
    if (!srcPtr || !dstPtr || !*srcPtr || !*dstPtr || dstBytes < 1)
        return;
    auto *src = reinterpret_cast<const unsigned char *>(*srcPtr);
    auto *dst = reinterpret_cast<unsigned char *>(*dstPtr);
    /* Only whole units are written: an odd byte left over stays as it is. */
    const std::size_t limit = static_cast<std::size_t>(dstBytes) / unit * unit;
    std::size_t written = 0;
    while (written < limit) {
        const unsigned char flag = *src++;
        if (flag == 0x80)
            continue;
        const std::size_t room = limit - written;
        if (flag < 0x80) {
            const std::size_t bytes = (static_cast<std::size_t>(flag) + 1) * unit;
            std::size_t n = copy_units(dst + written, room, src, bytes);
            if (n < bytes)
                lg_warning("UnpackBits: literal run of %zu bytes cut to %zu", bytes, n);
            written += n;
            src += bytes;
        } else {
            const std::size_t count = 257 - static_cast<std::size_t>(flag);
            for (std::size_t i = 0; i < count; ++i) {
                if (limit - written < unit) {
                    lg_warning("UnpackBits: repeat run of %zu units cut to %zu", count, i);
                    break;
                }
                std::memcpy(dst + written, src, unit);
                written += unit;
            }
            src += unit;
        }
    }
    *srcPtr = reinterpret_cast<Ptr>(const_cast<unsigned char *>(src));
    *dstPtr = reinterpret_cast<Ptr>(dst + written);
}

/* ---- Slopes --------------------------------------------------------- */

/* The slope of each whole angle from 0 to 90 degrees, as a magnitude:
 * round(tan(a) * 65536), and 0x7FFFFFFF for 90 (a vertical line). */
const std::array<SInt32, 91> &slope_table()
{
    static const std::array<SInt32, 91> table = [] {
        std::array<SInt32, 91> t{};
        for (int a = 0; a < 90; ++a)
            t[a] = static_cast<SInt32>(std::lround(std::tan(a * M_PI / 180.0) * 65536.0));
        t[90] = kLgFixedMax;
        return t;
    }();
    return table;
}

/* ---- Fixed text ----------------------------------------------------- */

constexpr SInt32 kRoundingAmount[] = {65536, 6553, 655, 66, 6};

/* Appends c to out while room remains for the terminating zero. */
struct TextOut {
    char *out;
    std::size_t size;
    std::size_t len = 0;

    void put(char c)
    {
        if (len + 1 < size)
            out[len++] = c;
    }
    void finish()
    {
        if (size)
            out[std::min(len, size - 1)] = '\0';
    }
};

/* The text of x without sign into digits (at least kLgFixedTextMax bytes);
 * answers its length. */
std::size_t fixed_digits(std::uint32_t magnitude, SInt16 decimals, char *digits)
{
    const std::uint32_t amount =
        decimals >= 0 && decimals <= 4 ? static_cast<std::uint32_t>(kRoundingAmount[decimals]) : 0;
    std::uint64_t rounded = static_cast<std::uint64_t>(magnitude) + (amount + 1) / 2;
    if (rounded > static_cast<std::uint64_t>(kLgFixedMax))
        rounded = kLgFixedMax;
    const std::uint32_t integer = static_cast<std::uint32_t>(rounded >> 16);
    std::uint32_t fraction = static_cast<std::uint32_t>(rounded & 0xFFFF);

    std::size_t len = 0;
    char reversed[8];
    std::size_t r = 0;
    std::uint32_t i = integer;
    do {
        reversed[r++] = static_cast<char>('0' + i % 10);
        i /= 10;
    } while (i);
    while (r)
        digits[len++] = reversed[--r];

    if (fraction >= amount && decimals > 0) {
        const std::size_t point = len;
        digits[len++] = '.';
        /* A 16-bit fraction has at most sixteen decimal digits. */
        const int wanted = std::min<int>(decimals, 16);
        for (int d = 0; d < wanted && fraction; ++d) {
            fraction *= 10;
            digits[len++] = static_cast<char>('0' + (fraction >> 16));
            fraction &= 0xFFFF;
        }
        while (len > point + 1 && digits[len - 1] == '0')
            --len;
        if (len == point + 1)
            len = point;
    }
    digits[len] = '\0';
    return len;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

/* ---- Packing -------------------------------------------------------- */

void lg_util_packbits(Ptr *srcPtr, Ptr *dstPtr, SInt16 srcBytes)
{
    if (srcBytes < 1 || !srcPtr || !dstPtr || !*srcPtr || !*dstPtr)
        return;
    const auto *src = reinterpret_cast<const unsigned char *>(*srcPtr);
    auto *dst = reinterpret_cast<unsigned char *>(*dstPtr);
    const int n = srcBytes;
    PackRun run;
    for (int i = 0; i < n; ++i) {
        const unsigned char byte = src[i];
        if (!run.open() || run.flag == 127 || run.flag == -127) {
            /* A new literal run of this byte. */
            run.flag_at = dst;
            run.flag = 0;
            *dst++ = 0;
            *dst++ = byte;
        } else if (byte == src[i - 1] && i + 1 < n && byte == src[i + 1]) {
            if (run.flag > 0) {
                /* The literal's last byte and this one start a repeat of 2:
                 * the last literal's place becomes the repeat's flag. */
                run.flag -= 1;
                run.store();
                run.flag_at = dst - 1;
                run.flag = -1;
                *dst++ = byte;
            } else {
                /* A one-byte literal becomes a repeat of 2, a repeat grows. */
                run.flag -= 1;
            }
        } else if (run.flag < 0) {
            /* This byte is the repeat's last; the run is closed. */
            run.flag -= 1;
            run.store();
            run.flag_at = nullptr;
            continue;
        } else {
            run.flag += 1;
            *dst++ = byte;
        }
        run.store();
    }
    *srcPtr = reinterpret_cast<Ptr>(const_cast<unsigned char *>(src + n));
    *dstPtr = reinterpret_cast<Ptr>(dst);
}

void lg_util_unpackbits(Ptr *srcPtr, Ptr *dstPtr, SInt16 dstBytes)
{
    unpack_units(srcPtr, dstPtr, dstBytes, 1);
}

void lg_util_unpackbits16(Ptr *srcPtr, Ptr *dstPtr, SInt16 dstBytes)
{
    unpack_units(srcPtr, dstPtr, dstBytes, 2);
}

/* ---- Bits ----------------------------------------------------------- */

namespace {

/* Byte and mask of bit n: floor division, so that negative numbers address
 * the bytes before the pointer instead of shifting by a negative count. */
struct BitPlace {
    std::ptrdiff_t byte;
    unsigned char mask;
};

BitPlace bit_place(SInt32 n)
{
    const std::int64_t v = n;
    const std::int64_t byte = v >= 0 ? v / 8 : -((-v + 7) / 8);
    const int bit = static_cast<int>(v - byte * 8);
    return {static_cast<std::ptrdiff_t>(byte), static_cast<unsigned char>(0x80u >> bit)};
}

} // namespace

Boolean lg_util_bittst(const void *bytePtr, SInt32 bitNum)
{
    const BitPlace p = bit_place(bitNum);
    return (static_cast<const unsigned char *>(bytePtr)[p.byte] & p.mask) ? 1 : 0;
}

void lg_util_bitset(void *bytePtr, SInt32 bitNum)
{
    const BitPlace p = bit_place(bitNum);
    static_cast<unsigned char *>(bytePtr)[p.byte] |= p.mask;
}

void lg_util_bitclr(void *bytePtr, SInt32 bitNum)
{
    const BitPlace p = bit_place(bitNum);
    static_cast<unsigned char *>(bytePtr)[p.byte] &= static_cast<unsigned char>(~p.mask);
}

SInt32 lg_util_bitand(SInt32 value1, SInt32 value2)
{
    return value1 & value2;
}

SInt32 lg_util_bitor(SInt32 value1, SInt32 value2)
{
    return value1 | value2;
}

SInt32 lg_util_bitxor(SInt32 value1, SInt32 value2)
{
    return value1 ^ value2;
}

SInt32 lg_util_bitnot(SInt32 value)
{
    return ~value;
}

SInt32 lg_util_bitshift(SInt32 value, SInt16 count)
{
    if (count > 0)
        return static_cast<SInt32>(static_cast<UInt32>(value) << (count % 32));
    const int right = (-static_cast<int>(count)) % 32;
    return value >> right;
}

SInt16 lg_util_hiword(SInt32 x)
{
    return static_cast<SInt16>(static_cast<UInt32>(x) >> 16);
}

SInt16 lg_util_loword(SInt32 x)
{
    return static_cast<SInt16>(x & 0xFFFF);
}

/* ---- Fixed and Fract ------------------------------------------------ */

SInt32 lg_util_fixed_muldiv(SInt32 a, SInt32 b, SInt32 c)
{
    if (c == 0) {
        const bool opposite = (a < 0 && b > 0) || (a > 0 && b < 0);
        return opposite ? kLgFixedMin : kLgFixedMax;
    }
    if (a == 0 || b == 0)
        return 0;
    /* The product needs 63 bits and twice it 64: a 128-bit quotient keeps
     * the result exact where double precision would round. */
    __int128 num = static_cast<__int128>(a) * b;
    __int128 den = c;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const __int128 limit = static_cast<__int128>(kLgFixedMax) * den;
    if (num > limit)
        return kLgFixedMax;
    if (num < -limit)
        return kLgFixedMin;
    const bool negative = num < 0;
    const __int128 magnitude = negative ? -num : num;
    const __int128 q = (2 * magnitude + den) / (2 * den);
    return static_cast<SInt32>(negative ? -q : q);
}

Fixed lg_util_fixmul(Fixed a, Fixed b)
{
    return lg_util_fixed_muldiv(a, b, 0x10000);
}

Fixed lg_util_fixdiv(Fixed dividend, Fixed divisor)
{
    return lg_util_fixed_muldiv(dividend, 0x10000, divisor);
}

Fixed lg_util_fixratio(SInt16 numer, SInt16 denom)
{
    return lg_util_fixed_muldiv(numer, 0x10000, denom);
}

Fract lg_util_fracmul(Fract x, Fract y)
{
    return lg_util_fixed_muldiv(x, y, 0x40000000);
}

Fract lg_util_fracdiv(Fract x, Fract y)
{
    return lg_util_fixed_muldiv(x, 0x40000000, y);
}

Fixed lg_util_long2fix(SInt32 x)
{
    if (x > 32767)
        return kLgFixedMax;
    if (x < -32767)
        return kLgFixedMin;
    return static_cast<Fixed>(static_cast<UInt32>(x) << 16);
}

SInt32 lg_util_fix2long(Fixed x)
{
    return x >> 16;
}

Fract lg_util_fix2frac(Fixed x)
{
    if (x > 0x1FFFF)
        return kLgFixedMax;
    if (x < -0x20000)
        return kLgFixedMin;
    return static_cast<Fract>(static_cast<UInt32>(x) << 14);
}

Fixed lg_util_frac2fix(Fract x)
{
    return x >> 14;
}

double lg_util_fix2x(Fixed x)
{
    return x / 65536.0;
}

double lg_util_frac2x(Fract x)
{
    return x / 1073741824.0;
}

Fixed lg_util_x2fix(double x)
{
    if (std::isnan(x))
        return std::signbit(x) ? kLgFixedMin : kLgFixedMax;
    if (x > 32767.0)
        return kLgFixedMax;
    if (x < -32767.0)
        return kLgFixedMin;
    return static_cast<Fixed>(std::trunc(x * 65536.0 + 0.5));
}

Fract lg_util_x2frac(double x)
{
    if (std::isnan(x))
        return std::signbit(x) ? kLgFixedMin : kLgFixedMax;
    if (x > 1.0)
        return kLgFixedMax;
    if (x < -1.0)
        return kLgFixedMin;
    return static_cast<Fract>(std::trunc(x * 1073741824.0 + 0.5));
}

SInt16 lg_util_fixround(Fixed x)
{
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(x));
    std::int64_t r = (magnitude + 0x8000) >> 16;
    if (x < 0)
        r = -r;
    /* 0x7FFF8000 and above round to 32768, which has no 16-bit form. */
    return static_cast<SInt16>(std::clamp<std::int64_t>(r, -32768, 32767));
}

namespace {

/* value * scale + 0.5 truncated towards zero, NaN and out-of-range
 * results saturated by their sign. */
SInt32 scaled_trunc(double value, double scale)
{
    const double v = value * scale + 0.5;
    if (std::isnan(v))
        return std::signbit(v) ? kLgFixedMin : kLgFixedMax;
    if (v >= 2147483647.0)
        return kLgFixedMax;
    if (v <= -2147483648.0)
        return kLgFixedMin;
    return static_cast<SInt32>(std::trunc(v));
}

} // namespace

Fract lg_util_fracsin(Fixed x)
{
    return scaled_trunc(std::sin(x / 65536.0), 1073741824.0);
}

Fract lg_util_fraccos(Fixed x)
{
    return scaled_trunc(std::cos(x / 65536.0), 1073741824.0);
}

Fract lg_util_fracsqrt(Fract x)
{
    /* sqrt(x / 2^30) * 2^30 = sqrt(x * 2^30): the integer square root of a
     * 62-bit number is exact where double precision could be a unit off.
     * The largest input gives 0x7FFFFFFF, so the result fits. */
    const std::uint64_t n = static_cast<std::uint64_t>(static_cast<UInt32>(x)) << 30;
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return static_cast<Fract>(r);
}

Fixed lg_util_fixatan2(SInt32 x, SInt32 y)
{
    if (x == 0 && y == 0)
        return 0;
    return static_cast<Fixed>(std::trunc(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 65536.0));
}

Fixed lg_util_slopefromangle(SInt16 angle)
{
    int a = angle % 180;
    if (a < 0)
        a += 180;
    if (a == 0)
        return 0;
    if (a == 90)
        return static_cast<Fixed>(0x80000001u);
    const auto &table = slope_table();
    return a < 90 ? -table[a] : table[180 - a];
}

SInt16 lg_util_anglefromslope(Fixed slope)
{
    if (slope == 0)
        return 180;
    const auto &table = slope_table();
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(slope));
    /* The first angle whose slope is not below the magnitude, then the
     * nearer of it and the angle before. */
    auto it = std::lower_bound(table.begin(), table.end(), magnitude,
                               [](SInt32 entry, std::int64_t m) { return entry < m; });
    int a = it == table.end() ? 90 : static_cast<int>(it - table.begin());
    if (a > 0 && magnitude - table[a - 1] < static_cast<std::int64_t>(table[a]) - magnitude)
        a -= 1;
    return static_cast<SInt16>(slope < 0 ? a : 180 - a);
}

wide *lg_util_widemultiply(SInt32 a, SInt32 b, wide *result)
{
    if (!result)
        return result;
    /* Both factors signed: a negative first factor must not be read as a
     * large unsigned one. */
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::uint64_t bits = static_cast<std::uint64_t>(product);
    result->hi = static_cast<SInt32>(bits >> 32);
    result->lo = static_cast<UInt32>(bits & 0xFFFFFFFFu);
    return result;
}

/* ---- Fixed and text ------------------------------------------------- */

char *lg_util_fixed2cstr(Fixed x, SInt16 decimals, char *out, std::size_t size)
{
    if (!out || size == 0)
        return out;
    TextOut text{out, size};
    if (x != kLgFixedMin) {
        char digits[kLgFixedTextMax];
        const std::uint32_t magnitude = static_cast<std::uint32_t>(std::llabs(static_cast<std::int64_t>(x)));
        const std::size_t len = fixed_digits(magnitude, decimals, digits);
        /* A negative value that rounds to zero is written without sign. */
        if (x < 0 && std::strcmp(digits, "0") != 0)
            text.put('-');
        for (std::size_t i = 0; i < len; ++i)
            text.put(digits[i]);
    }
    text.finish();
    return out;
}

unsigned char *lg_util_fixed2str(Fixed x, SInt16 decimals, unsigned char *out)
{
    if (!out)
        return out;
    char text[kLgFixedTextMax];
    lg_util_fixed2cstr(x, decimals, text, sizeof text);
    lg_base_strc2p(text, out);
    return out;
}

SInt16 lg_util_cstr2fixed(const char *text, Fixed *value)
{
    Fixed result = 0;
    SInt16 code = 0;
    if (!text || !*text) {
        if (value)
            *value = kLgFixedMin;
        return 0;
    }
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    bool digit_read = false;
    std::int64_t integer = 0;
    bool integer_overflow = false;
    while (is_digit(*p)) {
        digit_read = true;
        if (integer <= 65535)
            integer = integer * 10 + (*p - '0');
        if (integer > 65535)
            integer_overflow = true;
        ++p;
    }
    std::int64_t fraction = 0;
    if (*p == '.') {
        ++p;
        const char *first = p;
        while (is_digit(*p))
            ++p;
        const std::size_t count = static_cast<std::size_t>(p - first);
        if (count)
            digit_read = true;
        if (count > 0 && count <= 4) {
            SInt16 numer = 0;
            SInt16 denom = 1;
            for (const char *q = first; q < p; ++q) {
                numer = static_cast<SInt16>(numer * 10 + (*q - '0'));
                denom = static_cast<SInt16>(denom * 10);
            }
            fraction = lg_util_fixratio(numer, denom);
        } else if (count > 4) {
            double f = 0.0;
            double scale = 0.1;
            for (const char *q = first; q < p; ++q, scale /= 10.0)
                f += (*q - '0') * scale;
            fraction = std::llround(f * 65536.0);
        }
    }
    if (!digit_read) {
        code = -1;
    } else if (integer_overflow) {
        result = negative ? kLgFixedMin : kLgFixedMax;
        code = -1;
    } else {
        if (integer > 32767)
            integer = 32767;
        std::int64_t v = (integer << 16) + fraction;
        if (negative)
            v = -v;
        result = static_cast<Fixed>(std::clamp<std::int64_t>(v, kLgFixedMin, kLgFixedMax));
        code = *p ? 1 : 0;
    }
    if (value)
        *value = result;
    return code;
}

SInt16 lg_util_str2fixed(ConstStr255Param text, Fixed *value)
{
    char c[256];
    if (!text) {
        c[0] = '\0';
        return lg_util_cstr2fixed(c, value);
    }
    std::size_t start = 1;
    while (start <= text[0] && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    std::size_t n = start <= text[0] ? text[0] + 1 - start : 0;
    std::memcpy(c, text + start, n);
    c[n] = '\0';
    return lg_util_cstr2fixed(c, value);
}

/* ---- String lists --------------------------------------------------- */

/* GetResource (0xA9A0): the Resource Manager's call through its slot, so
 * that the Resource Manager, or a patch of its slot, answers. */
static constexpr auto get_resource = &lg_trap_entry<0xA9A0, Handle, ResType, SInt16>;

void lg_util_getind(ResType type, SInt16 id, SInt16 index, StringPtr result)
{
    if (!result)
        return;
    result[0] = 0;
    Handle h = get_resource(type, id);
    if (!h || !*h || index < 1) {
        ResErr = noErr;
        return;
    }
    const Size size = lg_memory_inlinegethandlesize(h);
    const auto *data = reinterpret_cast<const unsigned char *>(*h);
    if (size < 2) {
        ResErr = noErr;
        return;
    }
    /* The list as the resource holds it: a big-endian count, then the
     * strings one after another. Every length is checked against the
     * handle's size before a byte past it could be read. */
    const int count = static_cast<SInt16>((data[0] << 8) | data[1]);
    if (index > count) {
        ResErr = noErr;
        return;
    }
    std::size_t at = 2;
    for (int i = 1; i < index; ++i) {
        if (at >= static_cast<std::size_t>(size)) {
            ResErr = noErr;
            return;
        }
        at += 1 + data[at];
    }
    if (at >= static_cast<std::size_t>(size) || at + 1 + data[at] > static_cast<std::size_t>(size)) {
        ResErr = noErr;
        return;
    }
    std::memcpy(result, data + at, 1 + static_cast<std::size_t>(data[at]));
}
