/* SANE numerics over the host's double precision, and the decimal
 * conversions.
 *
 * Every operation converts its operands to double, computes, and converts
 * the result back, so an extended value carries no more than a double's
 * precision and range through an operation. The conversions between the
 * formats are written out bit by bit: their truncations, the missing
 * subnormals and the all-ones NaN are part of what callers observe. */
#include "toolbox/core/sane.h"

#include "toolbox/core/base.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// One word holds both the rounding direction, read by round_by_environment, and the exception
// flags. It changes only through the calls of the Environment section further down, so arithmetic
// on operands leaves the flags as they were.
environment sane_environment = 0;
std::uintptr_t sane_halt_vector = 0;

constexpr UInt64 kSignificandIntegerBit = 0x8000000000000000ull;
constexpr UInt64 kDoubleFractionMask = (1ull << 52) - 1;
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr int kExtendedMaxExponent = 0x7FFF;
// The most negative 64-bit value is the comp code for NaN, which is why the negative limit below
// starts one higher: a saturated number can then be told from a NaN.
constexpr comp kCompNaN = std::numeric_limits<comp>::min();
constexpr comp kCompPositiveLimit = std::numeric_limits<comp>::max();
constexpr comp kCompNegativeLimit = std::numeric_limits<comp>::min() + 1;
// Two to the 63 is exact as a double while the largest comp is not, so to_comp compares against
// this power with >= before it casts.
constexpr double kTwoTo63 = 9223372036854775808.0;
/* The smallest double that rounds to infinity as a float. */
constexpr double kSingleOverflow = 0x1.ffffffp127;

// The ten bytes are stored most significant first whatever the host's byte order. Bit 15 of the
// result is the sign, the low 15 bits the biased exponent.
UInt16 sign_exponent(const extended80 *x)
{
    return static_cast<UInt16>((x->bytes[0] << 8) | x->bytes[1]);
}

UInt64 significand(const extended80 *x)
{
    UInt64 m = 0;
    for (int i = 2; i < 10; ++i)
        m = (m << 8) | x->bytes[i];
    return m;
}

// The inverse of sign_exponent and significand. The significand is written from the last byte
// backwards, since its lowest byte is peeled off first.
void store_extended(extended80 *x, UInt16 se, UInt64 m)
{
    x->bytes[0] = static_cast<UInt8>(se >> 8);
    x->bytes[1] = static_cast<UInt8>(se);
    for (int i = 9; i >= 2; --i) {
        x->bytes[i] = static_cast<UInt8>(m);
        m >>= 8;
    }
}

/* Truncation toward zero into 32 bits; NaNs and values outside the range
 * give the most negative number, as SANE's invalid conversions do. */
SInt32 truncate_to_int32(double d)
{
    if (std::isnan(d))
        return std::numeric_limits<SInt32>::min();
    double t = std::trunc(d);
    // The range is tested after truncation, so -2147483648.9 still converts, to -2147483648. NaN
    // has to be caught earlier because both comparisons are false for it; infinities are caught
    // here.
    if (t < -2147483648.0 || t > 2147483647.0)
        return std::numeric_limits<SInt32>::min();
    return static_cast<SInt32>(t);
}

float to_single(double d)
{
    // Between the largest float and this threshold a double still rounds to the largest float.
    // From the threshold up the infinity is made explicitly, with the sign of d, instead of
    // leaving an out-of-range value to the cast.
    if (std::isfinite(d) && std::fabs(d) >= kSingleOverflow)
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(std::signbit(d) ? -1 : 1));
    return static_cast<float>(d);
}

// Rounds to an integral double in the direction held in the environment. In the default direction
// 2.5 gives 3 and -2.5 gives -2. NaN and infinities pass through unchanged, so callers must still
// test for them before casting.
double round_by_environment(double x)
{
    switch (sane_environment & kSaneRoundingMask) {
    case UPWARD:
        return std::ceil(x);
    case DOWNWARD:
        return std::floor(x);
    case TOWARDZERO:
        return x > 0 ? std::floor(x) : std::ceil(x);
    default:
        /* Halves go up, not to even. */
        return std::floor(x + 0.5);
    }
}

// Rounds by the environment, then saturates instead of wrapping. The tests come after the
// rounding, and the largest double below two to the 63 fits a comp, so the final cast is always in
// range.
comp to_comp(double d)
{
    if (std::isnan(d))
        return kCompNaN;
    double r = round_by_environment(d);
    if (r >= kTwoTo63)
        return kCompPositiveLimit;
    if (r <= -kTwoTo63)
        return kCompNegativeLimit;
    return static_cast<comp>(r);
}

double read_operand(const void *src, UInt16 format) { return lg_sane_operand_to_double(src, format); }

double read_extended(const extended80 *x) { return lg_sane_x80_to_double(x); }

void write_extended(extended80 *x, double d) { lg_sane_double_to_x80(d, x); }

/* x times ten to the power k without overflowing on the way: the factor is
 * applied in steps that a double can hold. */
double scale10(double x, int k)
{
    while (k > 300 && std::isfinite(x) && x != 0) {
        x *= 1e300;
        k -= 300;
    }
    while (k < -300 && std::isfinite(x) && x != 0) {
        x *= 1e-300;
        k += 300;
    }
    return x * std::pow(10.0, k);
}

// The significand is a counted text with no terminator; characters past SIGDIGLEN are cut off. The
// exponent is not adjusted for them, so a caller with longer text must do that itself, as
// lg_sane_2dec does.
void set_significand(decimal *d, const char *text)
{
    std::size_t n = std::min<std::size_t>(std::strlen(text), SIGDIGLEN);
    d->sig.length = static_cast<UInt8>(n);
    std::memcpy(d->sig.text, text, n);
}

// The exponent of a decimal is stored in 16 bits; saturating keeps an extreme exponent from
// wrapping round to the opposite sign.
SInt16 clamp16(long v)
{
    return static_cast<SInt16>(std::clamp<long>(v, SHRT_MIN, SHRT_MAX));
}

} // namespace

/* ---- Conversions ---------------------------------------------------------- */

double lg_sane_x80_to_double(const extended80 *x)
{
    const UInt16 se = sign_exponent(x);
    const UInt64 m = significand(x);
    const bool negative = (se & 0x8000) != 0;
    const int exponent = se & 0x7FFF;
    // The integer bit is masked off before the test, so an infinity is recognised with that bit
    // set or clear. store_extended is given a zero significand for infinities, and they read back
    // correctly for this reason.
    if (exponent == kExtendedMaxExponent) {
        if ((m & ~kSignificandIntegerBit) == 0)
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return std::numeric_limits<double>::quiet_NaN();
    }
    // A clear integer bit means zero or an unnormalized value; both become a zero that keeps the
    // sign.
    if ((m & kSignificandIntegerBit) == 0)
        return negative ? -0.0 : 0.0;
    // Moves the exponent from one bias to the other: 1.0 has 16383 in the extended form and 1023
    // in the double. Results above 2046 do not fit a finite double, and those at or below 0 would
    // need a subnormal, which is answered as zero.
    const int biased = exponent - (kExtendedBias - kDoubleBias);
    if (biased > 2046)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (biased <= 0)
        return negative ? -0.0 : 0.0;
    // The shift by 11 drops the significand bits that a double cannot hold, truncating instead of
    // rounding. The mask removes the integer bit, which is implicit in a double and would
    // otherwise spill into the exponent field.
    const UInt64 bits = (negative ? 1ull << 63 : 0) | (static_cast<UInt64>(biased) << 52) |
                        ((m >> 11) & kDoubleFractionMask);
    return std::bit_cast<double>(bits);
}

void lg_sane_double_to_x80(double d, extended80 *x)
{
    if (std::isnan(d)) {
        std::memset(x->bytes, 0xFF, sizeof x->bytes);
        return;
    }
    if (d == 0) {
        std::memset(x->bytes, 0, sizeof x->bytes);
        return;
    }
    const UInt64 bits = std::bit_cast<UInt64>(d);
    const UInt16 sign = (bits >> 63) ? 0x8000 : 0;
    if (std::isinf(d)) {
        store_extended(x, static_cast<UInt16>(sign | kExtendedMaxExponent), 0);
        return;
    }
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    UInt64 fraction = bits & kDoubleFractionMask;
    UInt64 m;
    int exponent;
    // For the smallest subnormal the fraction is 1, so top is 0, the significand becomes just the
    // integer bit and the exponent 16383 - 1074 = 15309. The value is stored exactly, but
    // lg_sane_x80_to_double reads it back as zero. The fraction cannot be 0 here, since zero has
    // already returned.
    if (biased == 0) {
        /* A subnormal double: its highest set bit becomes the integer bit. */
        const int top = 63 - std::countl_zero(fraction);
        m = fraction << (63 - top);
        exponent = top - 1074 + kExtendedBias;
    } else {
        // The implicit leading one becomes explicit and the 52 fraction bits go right below it.
        // For 1.0 this gives exponent 16383 (0x3FFF) and a significand with only its top bit set.
        m = kSignificandIntegerBit | (fraction << 11);
        exponent = biased + (kExtendedBias - kDoubleBias);
    }
    store_extended(x, static_cast<UInt16>(sign | exponent), m);
}

// The extended form is read byte by byte in its fixed order; the other formats are copied in the
// host's own byte order, with memcpy so that src needs no alignment.
double lg_sane_operand_to_double(const void *src, UInt16 format)
{
    switch (format) {
    case kSaneExtended:
        return lg_sane_x80_to_double(static_cast<const extended80 *>(src));
    case kSaneDouble: {
        double v;
        std::memcpy(&v, src, sizeof v);
        return v;
    }
    case kSaneSingle: {
        float v;
        std::memcpy(&v, src, sizeof v);
        return v;
    }
    case kSaneInteger: {
        SInt16 v;
        std::memcpy(&v, src, sizeof v);
        return v;
    }
    case kSaneLongint: {
        SInt32 v;
        std::memcpy(&v, src, sizeof v);
        return v;
    }
    case kSaneComp: {
        comp v;
        std::memcpy(&v, src, sizeof v);
        // A comp beyond 53 significant bits is rounded by this cast.
        return v == kCompNaN ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(v);
    }
    // An unknown format reads as NaN, which then carries through the arithmetic to the result.
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

void lg_sane_double_to_operand(double d, void *dst, UInt16 format)
{
    switch (format) {
    case kSaneExtended:
        lg_sane_double_to_x80(d, static_cast<extended80 *>(dst));
        break;
    case kSaneDouble:
        std::memcpy(dst, &d, sizeof d);
        break;
    case kSaneSingle: {
        float v = to_single(d);
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    case kSaneInteger: {
        // Only the low 16 bits of the 32-bit result are kept: 70000.0 stores 4464.
        SInt16 v = static_cast<SInt16>(truncate_to_int32(d));
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    case kSaneLongint: {
        SInt32 v = truncate_to_int32(d);
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    case kSaneComp: {
        comp v = to_comp(d);
        std::memcpy(dst, &v, sizeof v);
        break;
    }
    // An unknown format leaves the destination untouched.
    default:
        break;
    }
}

void lg_sane_x2(const extended80 *src, void *dst, UInt16 format)
{
    // Extended to extended is a byte copy: going through a double would lose the low 11
    // significand bits. memmove allows src and dst to be the same value.
    if (format == kSaneExtended) {
        std::memmove(dst, src, sizeof(extended80));
        return;
    }
    lg_sane_double_to_operand(read_extended(src), dst, format);
}

void lg_sane_2x(const void *src, UInt16 format, extended80 *dst)
{
    if (format == kSaneExtended) {
        std::memmove(dst, src, sizeof(extended80));
        return;
    }
    write_extended(dst, read_operand(src, format));
}

/* ---- Operations ----------------------------------------------------------- */

void lg_sane_add_x(extended80 *dst, const void *src, UInt16 format)
{
    write_extended(dst, read_extended(dst) + read_operand(src, format));
}

void lg_sane_sub_x(extended80 *dst, const void *src, UInt16 format)
{
    write_extended(dst, read_extended(dst) - read_operand(src, format));
}

void lg_sane_mul_x(extended80 *dst, const void *src, UInt16 format)
{
    write_extended(dst, read_extended(dst) * read_operand(src, format));
}

void lg_sane_div_x(extended80 *dst, const void *src, UInt16 format)
{
    write_extended(dst, read_extended(dst) / read_operand(src, format));
}

void lg_sane_rem_x(extended80 *dst, const void *src, UInt16 format, SInt16 *quotient)
{
    const double a = read_extended(dst);
    const double b = read_operand(src, format);
    // fmod gives a remainder with the sign of a and a magnitude below that of b. For a = -7 and b
    // = 2, r is -1 and the quotient (-7 + 1) / 2 = -3. The quotient pointer may be nil; it
    // receives the low 16 bits.
    const double r = std::fmod(a, b);
    if (quotient)
        *quotient = static_cast<SInt16>(truncate_to_int32((a - r) / b));
    write_extended(dst, r);
}

void lg_sane_sqrt_x(extended80 *x)
{
    if (x->bytes[0] & 0x80) {
        write_extended(x, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    write_extended(x, std::sqrt(read_extended(x)));
}

// Follows the rounding direction of the environment, unlike lg_sane_trunc_x, which drops the
// fraction whatever the direction.
void lg_sane_round_x(extended80 *x) { write_extended(x, round_by_environment(read_extended(x))); }

void lg_sane_trunc_x(extended80 *x) { write_extended(x, std::trunc(read_extended(x))); }

void lg_sane_scaleb_x(extended80 *x, SInt16 n) { write_extended(x, std::scalbn(read_extended(x), n)); }

// Gives the binary exponent as a floating value: 3 for 10.0, because 10 lies between 8 and 16.
void lg_sane_logb_x(extended80 *x) { write_extended(x, std::logb(read_extended(x))); }

// This and the next two calls change just the sign bit in the first byte, without a trip through
// double, so all 64 significand bits survive and NaNs and infinities need no special case.
void lg_sane_neg_x(extended80 *x) { x->bytes[0] ^= 0x80; }

void lg_sane_abs_x(extended80 *x) { x->bytes[0] &= 0x7F; }

void lg_sane_copysign(const extended80 *source, extended80 *destination)
{
    destination->bytes[0] = static_cast<UInt8>((destination->bytes[0] & 0x7F) | (source->bytes[0] & 0x80));
}

void lg_sane_nextafter(extended80 *, const extended80 *)
{
    lg_error("NextAfter:  not implemented yet");
}

SInt16 lg_sane_cmp_x(const extended80 *dst, const void *src, UInt16 format)
{
    const double a = read_extended(dst);
    const double b = read_operand(src, format);
    // NaN has to be ruled out first: both comparisons below are false for it, and it would be
    // reported as equal. Extended values that differ only in their low 11 significand bits do
    // compare equal, since the reading drops them.
    if (std::isnan(a) || std::isnan(b))
        return kSaneUnordered;
    if (a > b)
        return kSaneGreater;
    if (a < b)
        return kSaneLess;
    return kSaneEqual;
}

SInt16 lg_sane_cpx_x(const extended80 *dst, const void *src, UInt16 format)
{
    return lg_sane_cmp_x(dst, src, format);
}

SInt16 lg_sane_classify(const void *src, UInt16 format)
{
    const double v = read_operand(src, format);
    SInt16 c = std::isinf(v) ? 3 : v == 0 ? 4 : 5;
    return v < 0 ? static_cast<SInt16>(-c) : c;
}

/* ---- Environment ---------------------------------------------------------- */

environment lg_sane_getenv() { return sane_environment; }

void lg_sane_setenv(environment e) { sane_environment = e; }

UInt16 lg_sane_testxcp(UInt16 mask) { return sane_environment & mask & kSaneExceptionMask; }

// Adds flags and clears none. The mask keeps the call from touching the rounding bits of the same
// word.
void lg_sane_setxcp(UInt16 mask) { sane_environment |= mask & kSaneExceptionMask; }

// Hands out the current environment and starts from a cleared one. The caller keeps the result and
// gives it to lg_sane_procexit, which puts the whole word back.
environment lg_sane_procentry()
{
    environment e = sane_environment;
    sane_environment = 0;
    return e;
}

void lg_sane_procexit(environment saved) { sane_environment = saved; }

std::uintptr_t lg_sane_gethv() { return sane_halt_vector; }

void lg_sane_sethv(std::uintptr_t vector) { sane_halt_vector = vector; }

void lg_sane_infinity(extended80 *x) { write_extended(x, std::numeric_limits<double>::infinity()); }

void lg_sane_nan(extended80 *x)
{
    std::memset(x->bytes, 0xFF, sizeof x->bytes);
    // Clears the sign bit, so this NaN differs in its first byte from the all-ones one that
    // lg_sane_double_to_x80 writes.
    x->bytes[0] = 0x7F;
}

/* ---- Number to decimal ---------------------------------------------------- */

void lg_sane_2dec(const void *src, UInt16 format, const decform *f, decimal *d)
{
    if (!src || !f || !d)
        return;
    double x = read_operand(src, format);
    d->sgn = 0;
    d->exp = 0;
    set_significand(d, "0");
    if (std::isnan(x)) {
        set_significand(d, "N");
        return;
    }
    if (x < 0) {
        d->sgn = 1;
        x = -x;
    }
    /* An infinity has no decimal exponent: it is written as its own
     * significand, never through log10 of it. */
    if (std::isinf(x)) {
        set_significand(d, "I");
        return;
    }
    const bool fixed = f->style == FIXEDDECIMAL;
    // The number of digits before the decimal point: 3 for 123.456, and -1 for 0.05. Zero is given
    // 1, as its logarithm is minus infinity.
    const int e = x == 0 ? 1 : static_cast<int>(std::floor(std::log10(x))) + 1;
    // At least one digit is kept even when the fixed form has none to show: 0.001 with 2 digits
    // gives n = 1, exponent -2 and the significand "0".
    int n = std::clamp(fixed ? e + f->digits : static_cast<int>(f->digits), 1, static_cast<int>(SIGDIGLEN));
    /* A fixed form whose digits do not fit the significand keeps the leading
     * ones: the exponent follows the digits that are kept, so that the value
     * keeps its magnitude. */
    int exponent;
    if (fixed)
        exponent = e + f->digits > SIGDIGLEN ? e - n : -f->digits;
    else
        exponent = e - n;
    double y = std::floor(scale10(x, -exponent) + 0.5);
    if (y >= scale10(1.0, n)) {
        /* Rounding added a digit. */
        if (fixed && n < SIGDIGLEN) {
            // 9.99 with 1 decimal scales to 99.9 and rounds to 100. It keeps all three digits with
            // exponent -1, so the number of decimals stays as asked.
            n += 1;
        } else {
            /* The floating form, and a fixed form already at the most
             * digits a significand holds, keep n digits. */
            exponent += 1;
            // 9.99 in floating form with 2 digits also rounds to 100; dividing by ten leaves "10",
            // and the raised exponent, now 0, keeps the value at 10.
            y = std::floor(y / 10);
        }
    }
    // Room for the 309 digits of the largest finite double.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", y);
    std::size_t count = std::strlen(digits);
    if (count > static_cast<std::size_t>(n)) {
        /* y at the edge of ten to the n, where the double nearest that
         * power lies below it: the digit past the n kept is dropped. */
        exponent += static_cast<int>(count) - n;
        digits[n] = '\0';
    }
    set_significand(d, digits);
    d->exp = clamp16(exponent);
}

/* ---- Decimal to number ---------------------------------------------------- */

void lg_sane_dec2(const decimal *d, void *dst, UInt16 format)
{
    if (!d || !dst)
        return;
    double v;
    const int length = d->sig.length;
    // The length is checked before any character is read, because a longer one would run past the
    // text.
    if (length > SIGDIGLEN || (length >= 1 && d->sig.text[0] == 'N')) {
        v = std::numeric_limits<double>::quiet_NaN();
    } else if (length >= 1 && d->sig.text[0] == 'I') {
        v = std::numeric_limits<double>::infinity();
    } else {
        /* The digits as an integer times ten to the exponent, rounded once
         * by the C library's decimal reader. */
        char text[SIGDIGLEN + 16];
        bool digits_only = true;
        int at = 0;
        for (int i = 0; i < length; ++i) {
            const UInt8 c = d->sig.text[i];
            digits_only = digits_only && c >= '0' && c <= '9';
            text[at++] = static_cast<char>(c);
        }
        if (length == 0)
            text[at++] = '0';
        // The text becomes, for example, "12346e-2", read as 123.46. The 16 spare characters hold
        // the 'e', a sign, five exponent digits and the terminator.
        std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "e%d", d->exp);
        // strtod stops quietly at a character it cannot use, so a significand with anything but
        // digits is turned into NaN here instead of being read in part.
        v = digits_only ? std::strtod(text, nullptr) : std::numeric_limits<double>::quiet_NaN();
    }
    if (d->sgn && !std::isnan(v))
        v = -v;
    lg_sane_double_to_operand(v, dst, format);
}

/* ---- Decimal to text ------------------------------------------------------ */

namespace {

/* A Pascal string under construction; anything past 255 characters marks
 * it as too long instead of being written. */
struct TextOut {
    unsigned char *s;
    int length = 0;
    bool overflow = false;
    void put(char c)
    {
        if (length >= 255) {
            overflow = true;
            return;
        }
        s[1 + length++] = static_cast<unsigned char>(c);
    }
    void put(const char *t)
    {
        while (*t)
            put(*t++);
    }
};

// For short texts only: the length must fit the one length byte.
void set_text(unsigned char *s, const char *t)
{
    std::size_t n = std::strlen(t);
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, t, n);
}

} // namespace

// Lays out the digits of d as they are, without rounding: "12346" with exponent -2 gives "123.46"
// with 2 fixed digits and "123.4" with 1. The result is "?" when the number does not fit.
void lg_sane_dec2str(const decform *f, const decimal *d, unsigned char *s)
{
    if (!f || !d || !s)
        return;
    if (d->sig.length > SIGDIGLEN) {
        set_text(s, "?");
        return;
    }
    const bool negative = d->sgn != 0;
    const bool fixed = f->style == FIXEDDECIMAL;
    const int digits = f->digits;
    /* A significand "0" (or none) counts as one digit with exponent 0. */
    const char *sig = reinterpret_cast<const char *>(d->sig.text);
    int length = d->sig.length;
    int exponent = d->exp;
    if (length == 0 || (length == 1 && sig[0] == '0')) {
        sig = "0";
        length = 1;
        exponent = 0;
    }
    TextOut out{s};
    // Positions outside the significand read as '0', which supplies the zeros after the point as
    // well as trailing ones. For "5" with exponent -2, integer_digits is -1, so two decimals read
    // positions -1 and 0 and give "0.05".
    auto digit_at = [&](long i) { return i >= 0 && i < length ? sig[i] : '0'; };

    if (sig[0] == 'N' || sig[0] == 'I') {
        if (negative)
            out.put('-');
        else if (!fixed)
            out.put(' ');
        out.put(sig[0] == 'N' ? "NAN" : "INF");
        s[0] = static_cast<unsigned char>(out.length);
        return;
    }

    if (fixed) {
        const long integer_digits = static_cast<long>(length) + exponent;
        // Limits the count of digits, sign and point to 80. A very negative exponent can bring the
        // sum down while many decimals are still asked for; the overflow mark of TextOut catches
        // that case.
        if (integer_digits + digits + (negative ? 1 : 0) + (digits >= 1 ? 1 : 0) >= 81) {
            set_text(s, "?");
            return;
        }
        if (negative)
            out.put('-');
        if (integer_digits <= 0)
            out.put('0');
        for (long i = 0; i < integer_digits && !out.overflow; ++i)
            out.put(digit_at(i));
        if (digits >= 1) {
            out.put('.');
            for (long j = 0; j < digits && !out.overflow; ++j)
                out.put(digit_at(integer_digits + j));
        }
    } else {
        if (exponent + 8 >= 81) {
            set_text(s, "?");
            return;
        }
        out.put(negative ? '-' : ' ');
        out.put(sig[0]);
        if (digits > 1) {
            out.put('.');
            for (long i = 1; i < digits && !out.overflow; ++i)
                out.put(digit_at(i));
        }
        out.put('e');
        // The significand is an integer but the text has one digit before the point, so the
        // exponent grows by the other digits: "123" with exponent 0 is shown as 1.23e+2.
        const long shown = static_cast<long>(exponent) + length - 1;
        out.put(shown < 0 ? '-' : '+');
        if (shown != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%ld", shown < 0 ? -shown : shown);
            out.put(text);
        }
    }
    // The string is partly written by now; replacing the length and first character is enough to
    // discard it.
    if (out.overflow) {
        set_text(s, "?");
        return;
    }
    s[0] = static_cast<unsigned char>(out.length);
}

/* ---- Text to decimal ------------------------------------------------------ */

namespace {

/* The scanner over a text of known length (a C string's or a Pascal
 * string's), from a 0-based position; answers the position after what was
 * read. */
long scan_decimal(const char *text, long length, long at, decimal *d, Boolean *validPrefix)
{
    constexpr int kKeptDigits = SIGDIGLEN - 1;
    d->sgn = 0;
    long exponent = 0;
    int kept = 0;
    bool any_digit = false;
    bool point = false;
    char sig[SIGDIGLEN + 1];
    if (at < length && text[at] == '-') {
        d->sgn = 1;
        ++at;
    }
    for (; at < length; ++at) {
        const char c = text[at];
        // A second point is not taken here and fails the digit test below, so it ends the number.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        any_digit = true;
        // Once the significand is full, further digits before the point raise the exponent to keep
        // the magnitude, and those after it are dropped, without rounding.
        if (kept < kKeptDigits) {
            sig[kept++] = c;
            if (point)
                --exponent;
        } else if (!point) {
            ++exponent;
        }
    }
    sig[kept] = '\0';
    set_significand(d, kept ? sig : "0");
    d->exp = clamp16(exponent);
    // False when no digit was met; d then holds "0" with exponent 0, though the position may have
    // moved past a '-' or a point.
    if (validPrefix)
        *validPrefix = any_digit;
    return at;
}

} // namespace

void lg_sane_cstr2dec(const char *s, SInt16 *index, decimal *d, Boolean *validPrefix)
{
    if (!s || !index || !d || *index < 0)
        return;
    /* The index is 16-bit: text beyond its reach is not read. */
    const long length = static_cast<long>(strnlen(s, SHRT_MAX));
    // An index equal to the length is allowed and reads no digits. A bad index or a nil argument
    // returns with d, the index and validPrefix unchanged.
    if (*index > length)
        return;
    *index = static_cast<SInt16>(scan_decimal(s, length, *index, d, validPrefix));
}

// The index counts from 1, so it is shifted down for the scanner and back up afterwards. In the
// 3-character string "-7x", index 1 becomes 3, the place of the 'x'. One past the end is still
// accepted.
void lg_sane_pstr2dec(const unsigned char *s, SInt16 *index, decimal *d, Boolean *validPrefix)
{
    if (!s || !index || !d || *index < 1)
        return;
    const long length = s[0];
    if (*index > length + 1)
        return;
    const long next = scan_decimal(reinterpret_cast<const char *>(s + 1), length, *index - 1, d, validPrefix);
    *index = static_cast<SInt16>(next + 1);
}

/* ---- Number strings ------------------------------------------------------- */

SInt32 lg_sane_numtostringtrap(SInt32 n, unsigned char *s)
{
    if (!s)
        return n;
    char text[16];
    /* Widened first: the most negative number has no positive twin in 32
     * bits. */
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
    set_text(s, text);
    return n;
}

// Characters are not checked: the low four bits of each serve as its digit, so '7' (0x37) gives 7
// and 'A' (0x41) gives 1. An empty string gives 0.
SInt32 lg_sane_stringtonumtrap(const unsigned char *s)
{
    if (!s)
        return 0;
    const int length = s[0];
    int i = 1;
    bool negative = false;
    if (length >= 1 && (s[1] == '-' || s[1] == '+')) {
        negative = s[1] == '-';
        i = 2;
    }
    // Unsigned arithmetic makes an overlong number wrap modulo two to the 32, so "4294967297"
    // gives 1. It also lets "-2147483648" through, whose magnitude does not fit a signed 32-bit
    // value.
    UInt32 v = 0;
    for (; i <= length; ++i)
        v = v * 10u + (s[i] & 0x0Fu);
    if (negative)
        v = 0u - v;
    return static_cast<SInt32>(v);
}
