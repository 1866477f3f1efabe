/* SANE numerics: the extended format and its conversions, the operations,
 * the environment, decimal records and their texts, and the number strings
 * through the _DECSTR68K entry points. */
#include "toolbox/core/sane.h"

#include "toolbox/core/startup.h"

#include <mac/SANE.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::array<UInt8, 10>;

// The byte-for-byte comparisons below take the host's long double as their reference. With a
// 53-bit or 113-bit significand the reference bytes would mean something else, so the build stops
// here instead of letting the tests fail oddly.
static_assert(std::numeric_limits<long double>::digits == 64, "the host's long double is the 80-bit format");

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Comparing raw bytes shows what a comparison of doubles hides: the sign of a zero, the payload
// and sign of a NaN, and the state of the integer bit.
Bytes bytes_of(const extended80 &x)
{
    Bytes b;
    std::memcpy(b.data(), x.bytes, 10);
    return b;
}

// Takes the ten bytes as given, in big-endian order, with no normalising, so patterns that no
// conversion produces can be built too.
extended80 make_extended(const Bytes &b)
{
    extended80 x;
    std::memcpy(x.bytes, b.data(), 10);
    return x;
}

// The top bit of sign_exponent is the sign and the other fifteen are the exponent, biased by
// 0x3FFF. The significand carries its integer bit explicitly as bit 63. So 0x3FFF with
// 0x8000000000000000 gives 3F FF 80 00 00 00 00 00 00 00, which is 1.0.
extended80 make_extended(UInt16 sign_exponent, UInt64 significand)
{
    extended80 x;
    x.bytes[0] = static_cast<UInt8>(sign_exponent >> 8);
    x.bytes[1] = static_cast<UInt8>(sign_exponent);
    // Fills from the last byte backwards, taking the lowest eight bits on each pass, so the most
    // significant byte ends up in bytes[2]. The parameter is a copy, so shifting it away is
    // harmless to the caller.
    for (int i = 9; i >= 2; --i, significand >>= 8)
        x.bytes[i] = static_cast<UInt8>(significand);
    return x;
}

/* The x86 80-bit long double, whose memory is little-endian, reversed to
 * the Mac's big-endian byte order. */
Bytes x86_big_endian(long double v)
{
    // The host pads a long double beyond its ten bytes of value, so the buffer has the full size
    // of the type. The loop below reads just raw[0] to raw[9] and leaves the padding out, since
    // its contents are unspecified.
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &v, sizeof v);
    Bytes b;
    for (int i = 0; i < 10; ++i)
        b[static_cast<std::size_t>(i)] = raw[9 - i];
    return b;
}

// Most operation tests prepare their operands with this conversion, so a change in
// lg_sane_double_to_x80 shows up far beyond the conversion tests.
extended80 to_x(double d)
{
    extended80 x;
    lg_sane_double_to_x80(d, &x);
    return x;
}

// The way back drops significand bits that a double can't hold, so tests read results through it
// where the expected value is exact in a double. As -0.0 == 0.0, the sign of a zero has to be
// checked separately.
double from_x(const extended80 &x) { return lg_sane_x80_to_double(&x); }

// Byte 0 holds the length, so whatever lies in the buffer after the counted characters stays out
// of the result.
std::string pstring(const unsigned char *s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

// The significand is counted text with no terminator, so the length has to be passed along with
// the pointer.
std::string significand_text(const decimal &d)
{
    return std::string(reinterpret_cast<const char *>(d.sig.text), d.sig.length);
}

// The length byte records the whole size of sig while at most SIGDIGLEN characters are copied. A
// string of 40 digits therefore gives a record that claims 40, which the tests use as an invalid
// significand. Zeroing the record first gives the bytes not filled here a known value.
decimal make_decimal(int sgn, int exp, const std::string &sig)
{
    decimal d{};
    d.sgn = static_cast<SInt8>(sgn);
    d.exp = static_cast<SInt16>(exp);
    d.sig.length = static_cast<UInt8>(sig.size());
    std::memcpy(d.sig.text, sig.data(), std::min<std::size_t>(sig.size(), SIGDIGLEN));
    return d;
}

/* Every test starts from the default environment and leaves it so. */
class SaneTest : public ::testing::Test {
protected:
    // The rounding direction and the exception flags share one environment word, so setting it to
    // 0 resets both. Tests that check rounding set their own direction afterwards.
    void SetUp() override
    {
        lg_darudivo_pre_init();
        lg_sane_setenv(0);
    }
    // Google Test also runs this after a failed assertion, so a direction such as UPWARD left by
    // one test can't change the roundings of the next.
    void TearDown() override { lg_sane_setenv(0); }
};

/* ---- Extended and double ------------------------------------------------ */

TEST_F(SaneTest, NormalDoublesGiveTheBytesOfTheHostExtendedInMacOrder)
{
    // The list mixes short fractions (2.5, 0.75), values that need the full 53 bits (-0.1,
    // 3.141592653589793) and both ends of the normal exponent range, where a wrong change of bias
    // would show.
    const double values[] = {1.0,     -1.0,    2.5,        -0.1,         3.141592653589793, 1e300, -1e-300,
                             DBL_MAX, DBL_MIN, -DBL_MAX,   123456789.0, 0.75,              65536.0};
    for (double v : values) {
        SCOPED_TRACE(v);
        // Passing v widens it to long double, which is exact, so the host's bytes are a true
        // reference and not a second rounding.
        EXPECT_EQ(bytes_of(to_x(v)), x86_big_endian(v));
        EXPECT_EQ(from_x(to_x(v)), v) << "a normal double comes back unchanged";
    }
}

// The extended exponent reaches far below that of a double, so a double's subnormal can be stored
// there as a normal number by shifting its leading bit up to the integer position and lowering the
// exponent.
TEST_F(SaneTest, SubnormalDoublesAreNormalisedButDoNotComeBack)
{
    const double values[] = {5e-324, -1e-310, DBL_MIN / 3};
    for (double v : values) {
        SCOPED_TRACE(v);
        extended80 x = to_x(v);
        EXPECT_EQ(bytes_of(x), x86_big_endian(v));
        EXPECT_EQ(x.bytes[2] & 0x80, 0x80) << "the integer bit is set";
        /* No subnormals on the way back: the value is below the double's
         * normal range and converts to zero of its sign. */
        EXPECT_EQ(from_x(x), 0.0);
        // The comparison above accepts either zero, so the sign is checked by itself: -1e-310 has
        // to come back as -0.0.
        EXPECT_EQ(std::signbit(from_x(x)), std::signbit(v));
    }
}

TEST_F(SaneTest, SpecialDoublesHaveTheirOwnBytes)
{
    const Bytes zero{};
    EXPECT_EQ(bytes_of(to_x(0.0)), zero);
    EXPECT_EQ(bytes_of(to_x(-0.0)), zero) << "a negative zero loses its sign";
    // The infinity is written with its integer bit clear, while the x86 format sets it. That is
    // why the expected bytes are spelled out here and not taken from x86_big_endian.
    EXPECT_EQ(bytes_of(to_x(kInf)), (Bytes{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytes_of(to_x(-kInf)), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes ones;
    ones.fill(0xFF);
    // A NaN of either sign becomes ten bytes of 0xFF, so neither its payload nor its sign survives
    // the conversion from double.
    EXPECT_EQ(bytes_of(to_x(kNaN)), ones);
    EXPECT_EQ(bytes_of(to_x(-kNaN)), ones);
}

TEST_F(SaneTest, ExtendedToDoubleTruncatesAndKnowsNoSubnormals)
{
    struct Case {
        const char *what;
        extended80 x;
        double expected;
    };
    /* 1 + 3/4 of the last double fraction bit: rounding would go up,
     * truncation keeps the lower double. */
    const UInt64 one = 0x8000000000000000ull;
    // An extended significand has 11 bits more than a double's, so the low bits up to 0x7FF are
    // cut off. 0x600 is three quarters of the 0x800 that makes up one last place. Exponents are
    // given as 0x3FFF plus the power of two: +1023 is the largest a double can hold, +1024 becomes
    // infinity, -1022 is DBL_MIN and -1023 becomes zero.
    const Case cases[] = {
        {"extra low bits are dropped", make_extended(0x3FFF, one | 0x600), 1.0},
        {"just below 2, truncated", make_extended(0x3FFF, ~0ull), std::nextafter(2.0, 0.0)},
        {"negative, truncated toward zero", make_extended(0xBFFF, one | 0x7FF), -1.0},
        {"exponent above the double range", make_extended(0x3FFF + 1024, one), kInf},
        {"largest double exponent", make_extended(0x3FFF + 1023, one), std::ldexp(1.0, 1023)},
        {"negative above the range", make_extended(0xBFFF + 2000, one), -kInf},
        {"smallest normal double", make_extended(0x3FFF - 1022, one), DBL_MIN},
        {"below the normal range is zero", make_extended(0x3FFF - 1023, one), 0.0},
        {"far below is zero", make_extended(0x0001, one), 0.0},
        {"no integer bit is zero", make_extended(0x3FFF, 0x4000000000000000ull), 0.0},
        {"infinity with only the integer bit", make_extended(0x7FFF, one), kInf},
        {"negative infinity without the integer bit", make_extended(0xFFFF, 0), -kInf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double d = from_x(c.x);
        EXPECT_EQ(d, c.expected);
        // EXPECT_EQ can't tell the two zeros apart, so the sign bit is compared as well.
        EXPECT_EQ(std::signbit(d), std::signbit(c.expected));
    }
    EXPECT_TRUE(std::signbit(from_x(make_extended(0x8000, 0)))) << "negative zero keeps its sign";
    // With the exponent at its maximum the integer bit is ignored and the remaining 63 bits
    // decide: all clear is an infinity, as in the table, and a set bit among them is a NaN. Here
    // that is bit 0, in the next line bit 62.
    EXPECT_TRUE(std::isnan(from_x(make_extended(0x7FFF, one | 1))));
    EXPECT_TRUE(std::isnan(from_x(make_extended(0xFFFF, 0x4000000000000000ull))));
    Bytes ones;
    ones.fill(0xFF);
    EXPECT_TRUE(std::isnan(from_x(make_extended(ones))));
}

/* ---- Operand formats ------------------------------------------------------ */

TEST_F(SaneTest, IntegerConversionsTruncateAndInvalidOnesGiveTheMostNegative)
{
    struct Case {
        double value;
        SInt32 longint;
        SInt16 integer;
    };
    // The 16-bit result is the low half of the 32-bit one and does not saturate. 70000 is 0x11170,
    // whose low half 0x1170 is 4464; 2147483647 is 0x7FFFFFFF, whose low half reads as -1. Values
    // that don't fit 32 bits give 0x80000000, so their low half is 0.
    const Case cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {70000.7, 70000, 4464}, /* the low half of 70000 */
        {-70000.0, -70000, -4464},
        {2147483647.9, 2147483647, -1},
        {-2147483648.0, std::numeric_limits<SInt32>::min(), 0},
        {2147483648.0, std::numeric_limits<SInt32>::min(), 0},
        {kNaN, std::numeric_limits<SInt32>::min(), 0},
        {-kInf, std::numeric_limits<SInt32>::min(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Both variables start at 1, a value no case expects, so a conversion that writes nothing
        // is noticed.
        SInt32 l = 1;
        SInt16 i = 1;
        lg_sane_double_to_operand(c.value, &l, kSaneLongint);
        lg_sane_double_to_operand(c.value, &i, kSaneInteger);
        EXPECT_EQ(l, c.longint);
        EXPECT_EQ(i, c.integer);
    }
}

TEST_F(SaneTest, CompRoundsByTheEnvironmentAndSaturatesAwayFromItsNaN)
{
    struct Case {
        environment rounding;
        double value;
        comp expected;
    };
    const comp max = std::numeric_limits<comp>::max();
    // The most negative comp stands for the NaN, so the numeric range is symmetric and ends at
    // this value plus one.
    const comp nan = std::numeric_limits<comp>::min();
    // To nearest sends a tie upward, as floor(x + 0.5) does: 2.5 gives floor(3.0) = 3 and -2.5
    // gives floor(-2.0) = -2. That is neither ties-to-even nor away from zero. The last case is
    // exactly -2^63, which would fit the integer type but is the NaN's pattern, so it moves to the
    // value next to it.
    const Case cases[] = {
        {TONEAREST, 2.5, 3},        {TONEAREST, -2.5, -2},   {UPWARD, 2.1, 3},      {DOWNWARD, -2.1, -3},
        {TOWARDZERO, -2.9, -2},     {TOWARDZERO, 2.9, 2},    {TONEAREST, 1e19, max}, {TONEAREST, -1e19, nan + 1},
        {TONEAREST, -kInf, nan + 1}, {TONEAREST, kInf, max}, {TONEAREST, kNaN, nan},
        {TONEAREST, -9223372036854775808.0, nan + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " direction " << c.rounding);
        lg_sane_setenv(c.rounding);
        comp v = 0;
        lg_sane_double_to_operand(c.value, &v, kSaneComp);
        EXPECT_EQ(v, c.expected);
    }
    EXPECT_TRUE(std::isnan(lg_sane_operand_to_double(&nan, kSaneComp)));
    // This integer needs fewer than 53 bits, so the double holds it exactly and equality can be
    // asked for.
    const comp big = -123456789012345LL;
    EXPECT_EQ(lg_sane_operand_to_double(&big, kSaneComp), -123456789012345.0);
}

TEST_F(SaneTest, EveryFormatReadsAndWritesItsHostValue)
{
    // These values are exact both in their own format and in a double, so any difference comes
    // from reading the wrong type or width.
    const double d = -2.75;
    const float f = 0.5f;
    const SInt16 i = -300;
    const SInt32 l = 100000;
    const comp c = 1LL << 40;
    const extended80 x = to_x(6.25);
    EXPECT_EQ(lg_sane_operand_to_double(&d, kSaneDouble), -2.75);
    EXPECT_EQ(lg_sane_operand_to_double(&f, kSaneSingle), 0.5);
    EXPECT_EQ(lg_sane_operand_to_double(&i, kSaneInteger), -300.0);
    EXPECT_EQ(lg_sane_operand_to_double(&l, kSaneLongint), 100000.0);
    EXPECT_EQ(lg_sane_operand_to_double(&c, kSaneComp), 1099511627776.0);
    EXPECT_EQ(lg_sane_operand_to_double(&x, kSaneExtended), 6.25);
    EXPECT_TRUE(std::isnan(lg_sane_operand_to_double(&d, 0x1800))) << "an unknown format reads as a NaN";

    float big = 0;
    // A value beyond the single range has to become an infinity of its sign. FLT_MAX below is the
    // boundary and still has to come through finite.
    lg_sane_double_to_operand(1e300, &big, kSaneSingle);
    EXPECT_EQ(big, std::numeric_limits<float>::infinity());
    lg_sane_double_to_operand(-1e39, &big, kSaneSingle);
    EXPECT_EQ(big, -std::numeric_limits<float>::infinity());
    lg_sane_double_to_operand(FLT_MAX, &big, kSaneSingle);
    EXPECT_EQ(big, FLT_MAX);

    double untouched = 9.0;
    lg_sane_double_to_operand(1.0, &untouched, 0x1800);
    EXPECT_EQ(untouched, 9.0) << "an unknown format is never written";

    /* Code 0 copies the ten bytes as they are, NaN payloads included. */
    extended80 odd = make_extended(0x7FFF, 0x123);
    extended80 copy{};
    // lg_sane_x2 goes from extended to the format named by the code, lg_sane_2x from that format
    // to extended. With the extended code, a detour through a double would lose the pattern of
    // this NaN, hence the comparison of bytes.
    lg_sane_x2(&odd, &copy, kSaneExtended);
    EXPECT_EQ(bytes_of(copy), bytes_of(odd));
    lg_sane_2x(&odd, kSaneExtended, &copy);
    EXPECT_EQ(bytes_of(copy), bytes_of(odd));
    SInt32 out = 0;
    lg_sane_x2(&x, &out, kSaneLongint);
    // 6.25 is truncated on its way to a longint, as in the direct conversion from double.
    EXPECT_EQ(out, 6);
    lg_sane_2x(&l, kSaneLongint, &copy);
    EXPECT_EQ(from_x(copy), 100000.0);
}

/* ---- Operations ----------------------------------------------------------- */

TEST_F(SaneTest, ArithmeticTakesSourcesOfEveryFormat)
{
    // The operations replace x with their result, so each step works on the outcome of the one
    // before, and reordering the calls changes the expected values.
    extended80 x = to_x(10.0);
    const SInt16 two = 2;
    const double half = 0.5;
    const float three = 3.0f;
    const comp four = 4;
    lg_sane_add_x(&x, &two, kSaneInteger); /* 12 */
    EXPECT_EQ(from_x(x), 12.0);
    lg_sane_mul_x(&x, &half, kSaneDouble); /* 6 */
    EXPECT_EQ(from_x(x), 6.0);
    lg_sane_sub_x(&x, &three, kSaneSingle); /* 3 */
    EXPECT_EQ(from_x(x), 3.0);
    lg_sane_div_x(&x, &four, kSaneComp); /* 0.75 */
    EXPECT_EQ(from_x(x), 0.75);
    const extended80 y = to_x(0.25);
    lg_sane_sub_x(&x, &y, kSaneExtended);
    EXPECT_EQ(from_x(x), 0.5);

    const double zero = 0;
    // Dividing 0.5 by zero gives an infinity and no stop. The next multiplication needs that
    // infinity, because infinity times zero has no numeric result.
    lg_sane_div_x(&x, &zero, kSaneDouble);
    EXPECT_EQ(bytes_of(x), bytes_of(to_x(kInf)));
    lg_sane_mul_x(&x, &zero, kSaneDouble);
    Bytes ones;
    ones.fill(0xFF);
    EXPECT_EQ(bytes_of(x), ones) << "infinity times zero is the all-ones NaN";
}

TEST_F(SaneTest, RemainderTruncatesAndAnswersTheQuotient)
{
    struct Case {
        double a, b, remainder;
        SInt16 quotient;
    };
    // The quotient is cut toward zero and the remainder takes the sign of the dividend. For -7.5
    // and 2 the quotient -3.75 becomes -3, and -7.5 - (-3 x 2) = -1.5. The IEEE remainder would
    // round 3.75 to 4 and answer -0.5 for the first case. A zero divisor gives a NaN with quotient
    // 0.
    const Case cases[] = {{7.5, 2, 1.5, 3}, {-7.5, 2, -1.5, -3}, {7, -2, 1, -3}, {1, 0, kNaN, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " rem " << c.b);
        extended80 x = to_x(c.a);
        // Starting from 99 proves that the quotient is written in the NaN case too.
        SInt16 q = 99;
        lg_sane_rem_x(&x, &c.b, kSaneDouble, &q);
        // A NaN is unequal even to itself, so this case can't go through EXPECT_EQ.
        if (std::isnan(c.remainder)) {
            EXPECT_TRUE(std::isnan(from_x(x)));
        } else {
            EXPECT_EQ(from_x(x), c.remainder);
        }
        EXPECT_EQ(q, c.quotient);
    }
    extended80 x = to_x(9);
    const double b = 4;
    lg_sane_rem_x(&x, &b, kSaneDouble, nullptr);
    EXPECT_EQ(from_x(x), 1.0) << "the quotient is optional";
}

TEST_F(SaneTest, RoundingFollowsTheEnvironment)
{
    struct Case {
        environment rounding;
        double value, rounded;
    };
    // The ties match those of the comp conversion: 2.5 goes to 3 and -2.5 to -2. The cases with
    // negative values tell the directions apart: -1.9 goes to -1 upward and toward zero, and -1.1
    // goes to -2 downward.
    const Case cases[] = {
        {TONEAREST, 2.5, 3},    {TONEAREST, -2.5, -2},  {TONEAREST, 1.4, 1},   {TONEAREST, -1.6, -2},
        {UPWARD, 1.1, 2},       {UPWARD, -1.9, -1},     {DOWNWARD, 1.9, 1},    {DOWNWARD, -1.1, -2},
        {TOWARDZERO, 1.9, 1},   {TOWARDZERO, -1.9, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " direction " << c.rounding);
        lg_sane_setenv(c.rounding);
        extended80 x = to_x(c.value);
        lg_sane_round_x(&x);
        EXPECT_EQ(from_x(x), c.rounded);
    }
    lg_sane_setenv(UPWARD);
    extended80 x = to_x(-2.7);
    lg_sane_trunc_x(&x);
    EXPECT_EQ(from_x(x), -2.0) << "trunc ignores the environment";
}

TEST_F(SaneTest, SignOperationsWorkOnTheSignBitAlone)
{
    extended80 x = to_x(1.5);
    lg_sane_neg_x(&x);
    EXPECT_EQ(from_x(x), -1.5);
    lg_sane_abs_x(&x);
    EXPECT_EQ(from_x(x), 1.5);
    extended80 zero = to_x(0.0);
    lg_sane_neg_x(&zero);
    // Looks at the byte because a negative zero compares equal to a positive one.
    EXPECT_EQ(zero.bytes[0], 0x80) << "negating zero gives a negative zero";
    extended80 nan = to_x(kNaN);
    lg_sane_abs_x(&nan);
    // The converted NaN starts as ten bytes of 0xFF, so clearing the sign bit alone leaves 0x7F in
    // front and the value stays a NaN.
    EXPECT_EQ(nan.bytes[0], 0x7F);

    const extended80 negative = to_x(-3.0);
    extended80 target = to_x(2.0);
    // The first argument supplies the sign and the second is changed in place, keeping its
    // magnitude.
    lg_sane_copysign(&negative, &target);
    EXPECT_EQ(from_x(target), -2.0);
    const extended80 positive = to_x(7.0);
    lg_sane_copysign(&positive, &target);
    EXPECT_EQ(from_x(target), 2.0);
}

TEST_F(SaneTest, SquareRootScaleAndExponent)
{
    extended80 x = to_x(2.25);
    lg_sane_sqrt_x(&x);
    EXPECT_EQ(from_x(x), 1.5);
    extended80 negative_zero = make_extended(0x8000, 0);
    // This differs from IEEE 754, where the square root of -0 is -0. Replacing the routine with a
    // plain sqrt would change this result.
    lg_sane_sqrt_x(&negative_zero);
    EXPECT_TRUE(std::isnan(from_x(negative_zero))) << "a set sign bit gives a NaN, even on zero";
    extended80 negative = to_x(-4.0);
    lg_sane_sqrt_x(&negative);
    EXPECT_TRUE(std::isnan(from_x(negative)));

    x = to_x(3.0);
    // Scaling multiplies by a power of two: 3 x 2^4 = 48, then 48 x 2^-6 = 0.75. The later count
    // of 32767 goes far past the double range and ends at infinity.
    lg_sane_scaleb_x(&x, 4);
    EXPECT_EQ(from_x(x), 48.0);
    lg_sane_scaleb_x(&x, -6);
    EXPECT_EQ(from_x(x), 0.75);
    x = to_x(1e300);
    lg_sane_scaleb_x(&x, 32767);
    EXPECT_EQ(from_x(x), kInf);

    x = to_x(48.0);
    // The answer is the binary exponent as a number: 48 is 1.5 x 2^5, so 5. Zero has no exponent
    // and answers negative infinity.
    lg_sane_logb_x(&x);
    EXPECT_EQ(from_x(x), 5.0);
    x = to_x(0.0);
    lg_sane_logb_x(&x);
    EXPECT_EQ(from_x(x), -kInf);
}

TEST_F(SaneTest, ComparisonsAnswerTheirFourOutcomes)
{
    struct Case {
        double a, b;
        SInt16 expected;
    };
    // Unordered is an outcome of its own, given when either side is a NaN. Code that tests for
    // "not less" must not take it for greater or equal.
    const Case cases[] = {{2, 1, kSaneGreater}, {1, 2, kSaneLess},         {1, 1, kSaneEqual},
                          {0, -0.0, kSaneEqual}, {kNaN, 1, kSaneUnordered}, {1, kNaN, kSaneUnordered},
                          {kInf, 1e308, kSaneGreater}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        const extended80 x = to_x(c.a);
        EXPECT_EQ(lg_sane_cmp_x(&x, &c.b, kSaneDouble), c.expected);
        EXPECT_EQ(lg_sane_cpx_x(&x, &c.b, kSaneDouble), c.expected);
    }
}

TEST_F(SaneTest, ClassesAreNegatedBelowZero)
{
    struct Case {
        double value;
        SInt16 expected;
    };
    // The class is negated when the value compares below zero. A negative zero does not, so it
    // stays 4. NaNs and subnormals have no class of their own here and answer 5 like normal
    // numbers.
    const Case cases[] = {{-1.0, -5}, {kInf, 3}, {-kInf, -3}, {0.0, 4}, {-0.0, 4}, {kNaN, 5}, {5e-324, 5}, {1e300, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(lg_sane_classify(&c.value, kSaneDouble), c.expected);
    }
    const comp nan = std::numeric_limits<comp>::min();
    // The most negative comp is read as a NaN first, and a NaN is not below zero, so the class is
    // 5 and not -5.
    EXPECT_EQ(lg_sane_classify(&nan, kSaneComp), 5);
    const SInt16 minus = -7;
    EXPECT_EQ(lg_sane_classify(&minus, kSaneInteger), -5);
}

TEST_F(SaneTest, EnvironmentFlagsAndHaltVector)
{
    lg_sane_setenv(DOWNWARD);
    EXPECT_EQ(lg_sane_getenv(), DOWNWARD);
    // 0x0105 masked to the five flag bits is 0x05. The flags join the word beside the rounding
    // direction, which has to survive, as the next line checks.
    lg_sane_setxcp(0x0105); /* only bits 0 to 4 count */
    EXPECT_EQ(lg_sane_getenv(), DOWNWARD | 0x05);
    EXPECT_EQ(lg_sane_testxcp(0x0004), 0x0004);
    EXPECT_EQ(lg_sane_testxcp(0x0002), 0);
    // The answer is the mask combined with the raised flags, so even a full mask brings back no
    // rounding bits.
    EXPECT_EQ(lg_sane_testxcp(0xFFFF), 0x05);

    // Entry hands back the current word and sets the environment to 0, and exit takes the saved
    // word. The two belong in pairs around a calculation, or the caller's direction and flags are
    // lost.
    const environment saved = lg_sane_procentry();
    EXPECT_EQ(saved, DOWNWARD | 0x05);
    EXPECT_EQ(lg_sane_getenv(), 0);
    lg_sane_procexit(saved);
    EXPECT_EQ(lg_sane_getenv(), saved);

    // TearDown resets the environment but not the halt vector, so the old value is kept and put
    // back below. The address of the local is just a distinct number to store.
    const std::uintptr_t before = lg_sane_gethv();
    int anything = 0;
    lg_sane_sethv(reinterpret_cast<std::uintptr_t>(&anything));
    EXPECT_EQ(lg_sane_gethv(), reinterpret_cast<std::uintptr_t>(&anything));
    lg_sane_sethv(before);

    extended80 x;
    lg_sane_infinity(&x);
    EXPECT_EQ(bytes_of(x), (Bytes{0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    lg_sane_nan(&x);
    // This NaN has its sign bit clear and so starts with 0x7F, unlike the ten bytes of 0xFF that a
    // converted double NaN gives.
    EXPECT_EQ(bytes_of(x), (Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(std::isnan(from_x(x)));
}

using SaneDeathTest = SaneTest;

TEST_F(SaneDeathTest, NextAfterStops)
{
    extended80 a = to_x(1.0), b = to_x(2.0);
    // The call runs in a child process, so its exit with code 1 does not end the test run. The
    // pattern is matched against what the child writes to stderr, and its anchors allow no other
    // output.
    EXPECT_EXIT(lg_sane_nextafter(&a, &b), ::testing::ExitedWithCode(1),
                "^Fatal Error: NextAfter:  not implemented yet\n$");
}

/* ---- Number to decimal ---------------------------------------------------- */

TEST_F(SaneTest, NumbersBecomeDecimalRecords)
{
    struct Case {
        double value;
        SInt8 style;
        SInt16 digits;
        int sgn, exp;
        const char *sig;
    };
    // The value is sig x 10^exp. Floating style counts significant digits, so -45 with three is
    // 450 x 10^-1. Fixed style counts digits after the point and the exponent is minus that count:
    // 123.456 with two is 12346 x 10^-2, and a count of -5 rounds 1234.56789 to 1235 x 10^5. Zero
    // in floating style keeps the exponent 1 - digits, here -4.
    const Case cases[] = {
        {1.0, FLOATDECIMAL, 1, 0, 0, "1"},
        {1.5, FLOATDECIMAL, 2, 0, -1, "15"},
        {-45, FLOATDECIMAL, 3, 1, -1, "450"},
        {123.456, FIXEDDECIMAL, 2, 0, -2, "12346"},
        {123.456, FLOATDECIMAL, 4, 0, -1, "1235"},
        {9.99, FLOATDECIMAL, 2, 0, 0, "10"},   /* rounding added a digit: exponent raised */
        {9.99, FIXEDDECIMAL, 1, 0, -1, "100"}, /* fixed: one more digit */
        {0.001, FIXEDDECIMAL, 2, 0, -2, "0"},
        {0.006, FIXEDDECIMAL, 2, 0, -2, "1"},
        {123456789, FIXEDDECIMAL, -5, 0, 5, "1235"},
        {0.0, FLOATDECIMAL, 5, 0, -4, "0"},
        {2.5e-5, FLOATDECIMAL, 2, 0, -6, "25"},
        {1.0, FLOATDECIMAL, 0, 0, 0, "1"}, /* at least one digit */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " style " << int(c.style) << " digits " << c.digits);
        decform f{c.style, 0, c.digits};
        decimal d{};
        lg_sane_2dec(&c.value, kSaneDouble, &f, &d);
        EXPECT_EQ(d.sgn, c.sgn);
        EXPECT_EQ(d.exp, c.exp);
        EXPECT_EQ(significand_text(d), c.sig);
    }
}

TEST_F(SaneTest, InfinitiesAndNaNsConvertToTheirOwnSignificands)
{
    struct Case {
        double value;
        SInt8 style;
        int sgn;
        const char *sig;
    };
    const Case cases[] = {{kInf, FLOATDECIMAL, 0, "I"}, {-kInf, FIXEDDECIMAL, 1, "I"}, {kNaN, FLOATDECIMAL, 0, "N"},
                          {kNaN, FIXEDDECIMAL, 0, "N"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        decform f{c.style, 0, 10};
        // The record starts with a sign, an exponent and digits that no case expects, so fields
        // left over from an earlier conversion would show. A NaN has to clear the sign too.
        decimal d = make_decimal(1, 77, "999");
        lg_sane_2dec(&c.value, kSaneDouble, &f, &d);
        EXPECT_EQ(d.sgn, c.sgn);
        EXPECT_EQ(d.exp, 0);
        EXPECT_EQ(significand_text(d), c.sig);
    }
    /* From the other formats too: an extended infinity, a comp NaN. */
    const extended80 inf = make_extended(0x7FFF, 0x8000000000000000ull);
    const comp nan = std::numeric_limits<comp>::min();
    decform f{FLOATDECIMAL, 0, 5};
    decimal d{};
    lg_sane_2dec(&inf, kSaneExtended, &f, &d);
    EXPECT_EQ(significand_text(d), "I");
    lg_sane_2dec(&nan, kSaneComp, &f, &d);
    EXPECT_EQ(significand_text(d), "N");
}

TEST_F(SaneTest, DecimalRecordsKeepTheMagnitudeOfExtremeValues)
{
    struct Case {
        double value;
        SInt8 style;
        SInt16 digits;
        std::size_t length;
    };
    // A significand holds at most 36 digits, and the exponent has to carry whatever is cut.
    // 1.5e300 has 301 digits before the point, so keeping 36 leaves an exponent of 265, although
    // fixed style with two digits asked for -2.
    const Case cases[] = {
        {1.5e300, FIXEDDECIMAL, 2, 36},   /* more digits than a significand holds */
        {-1.7e308, FIXEDDECIMAL, 0, 36},  /* near the top of the range */
        {DBL_MAX, FLOATDECIMAL, 17, 17},
        {1e-310, FLOATDECIMAL, 5, 5},     /* subnormal: scaled without overflow */
        {5e-324, FLOATDECIMAL, 3, 3},
        {0.3, FLOATDECIMAL, 80, 36},      /* digit count limited */
        {2.0, FIXEDDECIMAL, 30000, 36},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " style " << int(c.style) << " digits " << c.digits);
        decform f{c.style, 0, c.digits};
        decimal d{};
        lg_sane_2dec(&c.value, kSaneDouble, &f, &d);
        EXPECT_EQ(d.sig.length, c.length);
        EXPECT_NE(d.sig.text[0], '0') << "no leading zero";
        double back = 0;
        lg_sane_dec2(&d, &back, kSaneDouble);
        // The quotient makes this a relative check that fits values from 5e-324 to DBL_MAX. One
        // percent forgives the rounding to a few digits, while an exponent that is off by one is
        // wrong by a factor of ten.
        EXPECT_NEAR(back / c.value, 1.0, 1e-2) << significand_text(d) << "e" << d.exp;
    }
}

/* ---- Decimal to number ---------------------------------------------------- */

TEST_F(SaneTest, DecimalRecordsBecomeNumbers)
{
    struct Case {
        decimal d;
        double expected;
    };
    std::string forty_digits(40, '1');
    // An empty significand counts as zero, while a character that is no digit, even a leading
    // space, makes the whole record a NaN. Exponents at both ends of 16 bits have to end in an
    // infinity or zero. The last case has 36 digits: about 1.23e35 x 10^-20 gives 1.23e15.
    const Case cases[] = {
        {make_decimal(0, -1, "15"), 1.5},
        {make_decimal(1, 3, "12"), -12000},
        {make_decimal(0, 0, "0"), 0},
        {make_decimal(0, 0, ""), 0},
        {make_decimal(0, 400, "1"), kInf},
        {make_decimal(1, 32767, "9"), -kInf},
        {make_decimal(0, -32768, "9"), 0},
        {make_decimal(0, 0, "I"), kInf},
        {make_decimal(1, 0, "I"), -kInf},
        {make_decimal(0, 0, "N"), kNaN},
        {make_decimal(0, 0, "1a"), kNaN},
        {make_decimal(0, 0, " 1"), kNaN},
        {make_decimal(0, 0, forty_digits), kNaN}, /* longer than a significand */
        {make_decimal(0, -20, "123456789012345678901234567890123456"), 1.2345678901234568e15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(significand_text(c.d) + " e" + std::to_string(c.d.exp));
        double v = 7;
        lg_sane_dec2(&c.d, &v, kSaneDouble);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(v));
        } else {
            EXPECT_EQ(v, c.expected);
        }
    }
    decimal d = make_decimal(1, -1, "75");
    SInt32 l = 0;
    // -7.5 becomes -7 because the longint target truncates; the extended target below keeps the
    // half.
    lg_sane_dec2(&d, &l, kSaneLongint);
    EXPECT_EQ(l, -7);
    extended80 x{};
    lg_sane_dec2(&d, &x, kSaneExtended);
    EXPECT_EQ(from_x(x), -7.5);
}

/* ---- Decimal to text ------------------------------------------------------ */

struct TextCase {
    SInt8 style;
    // Has the meaning it has in a decform: significant digits in floating style, digits after the
    // point in fixed style.
    SInt16 digits;
    decimal d;
    const char *text;
};

// Runs the layout step alone on hand-made records, so a failure here points to lg_sane_dec2str and
// not to the conversion from a number.
void expect_texts(const std::vector<TextCase> &cases)
{
    for (const TextCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.style ? "fixed " : "floating ") << c.digits << ": "
                                        << significand_text(c.d) << " e" << c.d.exp);
        decform f{c.style, 0, c.digits};
        Str255 s;
        // The fill makes a length byte that is too large visible, because the extra characters
        // then read as 0xEE.
        std::memset(s, 0xEE, sizeof s);
        lg_sane_dec2str(&f, &c.d, s);
        EXPECT_EQ(pstring(s), c.text);
    }
}

TEST_F(SaneTest, FloatingTexts)
{
    // One digit stands before the point, so the printed exponent is exp plus the digit count less
    // one: 123 with exponent 10 gives 1.23e+12. An exponent of zero prints as "e+" with no digit.
    // Missing digits are filled with zeros and surplus ones are cut, so 25 becomes 2. A value that
    // is not negative gets a leading space.
    expect_texts({
        {FLOATDECIMAL, 1, make_decimal(0, 0, "1"), " 1e+"},
        {FLOATDECIMAL, 2, make_decimal(0, -1, "15"), " 1.5e+"},
        {FLOATDECIMAL, 2, make_decimal(1, -1, "15"), "-1.5e+"},
        {FLOATDECIMAL, 4, make_decimal(0, -1, "15"), " 1.500e+"},
        {FLOATDECIMAL, 2, make_decimal(0, -5, "15"), " 1.5e-4"},
        {FLOATDECIMAL, 3, make_decimal(0, 10, "123"), " 1.23e+12"},
        {FLOATDECIMAL, 1, make_decimal(0, 72, "1"), " 1e+72"},
        {FLOATDECIMAL, 1, make_decimal(0, -1234, "1"), " 1e-1234"},
        {FLOATDECIMAL, 1, make_decimal(0, -12345, "1"), " 1e-12345"},
        {FLOATDECIMAL, 1, make_decimal(0, -2, "25"), " 2e-1"},
        {FLOATDECIMAL, 3, make_decimal(0, 5, "0"), " 0.00e+"}, /* "0": exponent 0 */
        {FLOATDECIMAL, 1, make_decimal(0, 73, "1"), "?"},      /* exponent + 8 reaches 81 */
        {FLOATDECIMAL, 5, make_decimal(0, 0, "N"), " NAN"},
        {FLOATDECIMAL, 5, make_decimal(1, 0, "I"), "-INF"},
        {FLOATDECIMAL, 300, make_decimal(0, 0, "1"), "?"}, /* would not fit a Str255 */
    });
}

TEST_F(SaneTest, FixedTexts)
{
    // Eighty characters is the longest text accepted in fixed style. The string is a named
    // variable because the table keeps a pointer into it, which has to stay valid until
    // expect_texts returns.
    std::string eighty = "1." + std::string(78, '0');
    // Fixed texts have no leading space for positive values, unlike floating ones. Digits beyond
    // the count are cut: 5 x 10^-3 with one digit reads 0.0. A zero ignores its exponent, and with
    // a count of zero or less there is no point, so 35 x 10^2 is 3500.
    expect_texts({
        {FIXEDDECIMAL, 2, make_decimal(0, -2, "12346"), "123.46"},
        {FIXEDDECIMAL, 2, make_decimal(1, -2, "12346"), "-123.46"},
        {FIXEDDECIMAL, 0, make_decimal(0, 3, "15"), "15000"},
        {FIXEDDECIMAL, 4, make_decimal(0, -3, "5"), "0.0050"},
        {FIXEDDECIMAL, 1, make_decimal(0, -3, "5"), "0.0"},
        {FIXEDDECIMAL, 2, make_decimal(0, 99, "0"), "0.00"},
        {FIXEDDECIMAL, 0, make_decimal(0, 0, "7"), "7"},
        {FIXEDDECIMAL, -2, make_decimal(0, 2, "35"), "3500"},
        {FIXEDDECIMAL, 3, make_decimal(0, 0, "N"), "NAN"},
        {FIXEDDECIMAL, 3, make_decimal(1, 0, "I"), "-INF"},
        {FIXEDDECIMAL, 78, make_decimal(0, 0, "1"), eighty.c_str()},
        {FIXEDDECIMAL, 79, make_decimal(0, 0, "1"), "?"},              /* reaches 81 */
        {FIXEDDECIMAL, 78, make_decimal(1, 0, "1"), "?"},              /* the sign counts */
        {FIXEDDECIMAL, -1000, make_decimal(0, 1000, "1"), "?"},        /* would not fit a Str255 */
        {FIXEDDECIMAL, 2, make_decimal(0, 0, std::string(40, '1')), "?"}, /* not a significand */
    });
}

TEST_F(SaneTest, NumbersRoundTripThroughTheirTexts)
{
    struct Case {
        double value;
        SInt8 style;
        SInt16 digits;
        const char *text;
    };
    // Rounding happens while the record is made, and the text step just lays the digits out.
    // 0.000126 with two digits becomes 13 x 10^-5 and then 1.3e-4. The pair has to be given the
    // same decform, or the text step pads or cuts digits.
    const Case cases[] = {
        {3.14159, FIXEDDECIMAL, 2, "3.14"},       {-0.5, FIXEDDECIMAL, 3, "-0.500"},
        {1234.5, FLOATDECIMAL, 3, " 1.23e+3"},    {0.000126, FLOATDECIMAL, 2, " 1.3e-4"},
        {kInf, FLOATDECIMAL, 4, " INF"},          {-kInf, FIXEDDECIMAL, 4, "-INF"},
        {kNaN, FIXEDDECIMAL, 4, "NAN"},           {0.0, FIXEDDECIMAL, 2, "0.00"},
        {2147483647.0, FIXEDDECIMAL, 0, "2147483647"}, {-2147483648.0, FIXEDDECIMAL, 0, "-2147483648"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        decform f{c.style, 0, c.digits};
        decimal d{};
        lg_sane_2dec(&c.value, kSaneDouble, &f, &d);
        Str255 s;
        lg_sane_dec2str(&f, &d, s);
        EXPECT_EQ(pstring(s), c.text);
    }
}

/* ---- Text to decimal ------------------------------------------------------ */

TEST_F(SaneTest, TextsScanIntoDecimalRecords)
{
    struct Case {
        const char *text;
        // Counted from 0; end is the position just after the last character that was taken.
        SInt16 start, end;
        bool valid;
        int sgn, exp;
        const char *sig;
    };
    // Leading zeros stay in the significand, and the exponent counts the digits after the point:
    // "-0.50" gives 050 with exponent -2. When no digit is found the record becomes zero and is
    // marked invalid, but a minus sign that was read is still consumed and recorded, as the "-"
    // case shows.
    const Case cases[] = {
        {"12.5x", 0, 4, true, 0, -1, "125"},
        {"-0.50", 0, 5, true, 1, -2, "050"}, /* leading zeros kept */
        {"+5", 0, 0, false, 0, 0, "0"},      /* no "+" */
        {"1.2.3", 0, 3, true, 0, -1, "12"},  /* a second point ends it */
        {"abc", 0, 0, false, 0, 0, "0"},
        {"-", 0, 1, false, 1, 0, "0"},
        {"xx42", 2, 4, true, 0, 0, "42"},
        {"7", 1, 1, false, 0, 0, "0"}, /* at the end: nothing read */
        {".5", 0, 2, true, 0, -1, "5"},
        {"1e5", 0, 1, true, 0, 0, "1"}, /* no exponent part */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SInt16 index = c.start;
        decimal d = make_decimal(1, 99, "9");
        // 2 is neither answer, so the flag shows whether the scanner wrote it.
        Boolean valid = 2;
        lg_sane_cstr2dec(c.text, &index, &d, &valid);
        EXPECT_EQ(index, c.end);
        EXPECT_EQ(valid, c.valid ? 1 : 0);
        EXPECT_EQ(d.sgn, c.sgn);
        EXPECT_EQ(d.exp, c.exp);
        EXPECT_EQ(significand_text(d), c.sig);

        /* The Pascal form reads the same, 1-based. */
        Str255 p;
        p[0] = static_cast<unsigned char>(std::strlen(c.text));
        std::memcpy(p + 1, c.text, p[0]);
        // Position 0 of a Pascal string is its length byte, so start and end both move up by one.
        SInt16 pindex = static_cast<SInt16>(c.start + 1);
        decimal pd{};
        Boolean pvalid = 2;
        lg_sane_pstr2dec(p, &pindex, &pd, &pvalid);
        EXPECT_EQ(pindex, c.end + 1);
        EXPECT_EQ(pvalid, valid);
        EXPECT_EQ(significand_text(pd), significand_text(d));
        EXPECT_EQ(pd.exp, d.exp);
    }
}

TEST_F(SaneTest, OverlongDigitStringsKeepThirtyFiveDigits)
{
    const std::string integer(40, '7');
    // The scanner moves the index forward, so it has to be set back to 0 before each new text.
    SInt16 index = 0;
    decimal d{};
    Boolean valid = 0;
    lg_sane_cstr2dec(integer.c_str(), &index, &d, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(index, 40);
    EXPECT_EQ(significand_text(d), std::string(35, '7'));
    EXPECT_EQ(d.exp, 5) << "skipped digits before the point raise the exponent";

    const std::string fraction = "0." + std::string(40, '3');
    index = 0;
    lg_sane_cstr2dec(fraction.c_str(), &index, &d, &valid);
    EXPECT_EQ(index, 42);
    // The zero before the point takes one of the 35 places, which leaves 34 threes and therefore
    // an exponent of -34. The index still moves past all 42 characters.
    EXPECT_EQ(significand_text(d), "0" + std::string(34, '3'));
    EXPECT_EQ(d.exp, -34) << "skipped digits after the point change nothing";

    /* Longer than the 16-bit index reaches: reading stops where it ends,
     * and neither the index nor the exponent wraps. */
    const std::string huge(40000, '9');
    index = 0;
    lg_sane_cstr2dec(huge.c_str(), &index, &d, &valid);
    EXPECT_EQ(index, 32767);
    // Reading stops after 32767 digits; 35 are kept and each skipped one raises the exponent,
    // giving 32732, which still fits 16 bits.
    EXPECT_EQ(d.exp, 32767 - 35);
    EXPECT_EQ(d.sig.length, 35);
}

TEST_F(SaneTest, ScannerRefusesBadArgumentsWithoutChangingAnything)
{
    const decimal before = make_decimal(1, 42, "31");
    struct Case {
        const char *what;
        const char *text;
        SInt16 index;
        bool with_index;
        bool with_record;
    };
    // The text "12" has length 2, and an index equal to the length is still accepted (see "7" with
    // start 1 above), so 3 is the first one refused.
    const Case cases[] = {
        {"index beyond the text", "12", 3, true, true},
        {"negative index", "12", -1, true, true},
        {"nil text", nullptr, 0, true, true},
        {"nil index", "12", 0, false, true},
        {"nil record", "12", 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        decimal d = before;
        SInt16 index = c.index;
        Boolean valid = 2;
        lg_sane_cstr2dec(c.text, c.with_index ? &index : nullptr, c.with_record ? &d : nullptr, &valid);
        EXPECT_EQ(index, c.index);
        // A refused call does not even report "invalid": the flag keeps its old value, so callers
        // have to set it before the call.
        EXPECT_EQ(valid, 2);
        EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
    }
    /* The Pascal form: index 0 and an index past the end do nothing. */
    const unsigned char p[] = {2, '1', '2'};
    // For a string of two characters, position 3 is just past the end and still counts as valid,
    // so 4 is the first one refused.
    for (SInt16 start : {SInt16(0), SInt16(4)}) {
        decimal d = before;
        SInt16 index = start;
        lg_sane_pstr2dec(p, &index, &d, nullptr);
        EXPECT_EQ(index, start);
        EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
    }
    /* The flag is optional. */
    decimal d{};
    SInt16 index = 0;
    lg_sane_cstr2dec("8", &index, &d, nullptr);
    EXPECT_EQ(significand_text(d), "8");
}

/* ---- Through the entry points --------------------------------------------- */

TEST_F(SaneTest, NumToStringGivesTheTextsOfTheExtremes)
{
    struct Case {
        SInt32 n;
        const char *text;
    };
    // The minimum is the hard case, since its magnitude does not fit a signed 32-bit number and it
    // can't simply be negated.
    const Case cases[] = {{0, "0"},
                          {-45, "-45"},
                          {7, "7"},
                          {1000000, "1000000"},
                          {std::numeric_limits<SInt32>::max(), "2147483647"},
                          {std::numeric_limits<SInt32>::min(), "-2147483648"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Str255 s;
        std::memset(s, 0xEE, sizeof s);
        NumToString(c.n, s);
        EXPECT_EQ(pstring(s), c.text);
        // The trap number shows that the call went through the trap dispatcher and did not reach
        // the conversion directly.
        EXPECT_EQ(lg_current_trap, 0xA9EE);
        // The trap form also hands the number back as its result, and it rewrites the text that
        // StringToNum reads next.
        EXPECT_EQ(NumToStringTrap(c.n, s), c.n);
        SInt32 back = 1;
        StringToNum(s, &back);
        EXPECT_EQ(back, c.n);
    }
}

TEST_F(SaneTest, StringToNumTakesAnySignAndWrapsIn32Bits)
{
    struct Case {
        const char *text;
        SInt32 n;
    };
    // Each character does n = n x 10 + (c & 15) with no check for digits. In "1a2" the letter is
    // 0x61 and adds 1, so n runs 1, 11, 112. A sign counts as such just in first place. Overflow
    // wraps: 4294967297 is 2^32 + 1 and gives 1.
    const Case cases[] = {
        {"1a2", 112}, /* a character adds its low four bits */
        {"-45", -45},
        {"+7", 7},
        {"", 0},
        {"-", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<SInt32>::min()},
        {"2147483648", std::numeric_limits<SInt32>::min()},
        {"4294967296", 0},
        {"4294967297", 1},
        {"12-3", 1333}, /* a later "-" (0x2D) is the digit 13: 12 x 10 + 13, then 3 */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Str255 s;
        s[0] = static_cast<unsigned char>(std::strlen(c.text));
        std::memcpy(s + 1, c.text, s[0]);
        SInt32 n = 99;
        StringToNum(s, &n);
        EXPECT_EQ(n, c.n);
    }
    Str255 longest;
    longest[0] = 255;
    std::memset(longest + 1, '9', 255);
    SInt32 n = 0;
    StringToNum(longest, &n);
    /* 10^255 - 1 modulo 2^32. */
    UInt32 expected = 0;
    // Unsigned arithmetic wraps by definition in C++, so this repeats the 32-bit result without
    // the undefined overflow of a signed type.
    for (int i = 0; i < 255; ++i)
        expected = expected * 10u + 9u;
    EXPECT_EQ(n, static_cast<SInt32>(expected));
    // A nil destination has to be accepted, and a nil string below has to read as 0.
    StringToNum(longest, nullptr);
    EXPECT_EQ(StringToNumTrap(nullptr), 0);
}

TEST_F(SaneTest, DecimalCallsThroughTheTrap)
{
    const unsigned char text[] = {6, ' ', '-', '3', '.', '2', '5'};
    // Position 1 is the space, which the scanner does not skip by itself, so the scan starts at
    // the minus sign. It ends at 7, one past the six characters.
    SInt16 index = 2;
    decimal d{};
    Boolean valid = 0;
    PStr2Dec(text, &index, &d, &valid);
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(valid);
    EXPECT_EQ(d.sgn, 1);
    EXPECT_EQ(significand_text(d), "325");
    EXPECT_EQ(d.exp, -2);

    // The record holds 325 x 10^-2. With one digit after the point the final 5 is cut, where
    // rounding half away from zero would have given -3.3.
    decform f{FIXEDDECIMAL, 0, 1};
    Str255 s;
    Dec2Str(&f, &d, s);
    EXPECT_EQ(pstring(s), "-3.2") << "the text keeps the digits asked for, without rounding";

    index = 0;
    CStr2Dec("42.", &index, &d, &valid);
    // A closing point is consumed, so the index is 3, but with no digits after it the exponent
    // stays 0.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(significand_text(d), "42");
    EXPECT_EQ(lg_current_trap, 0xA9EE);

    index = 1;
    cstr2dec("x9", &index, &d, &valid);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(significand_text(d), "9");
}

TEST_F(SaneDeathTest, SelectorsBeyondFourStop)
{
    // The entry is put in a variable because the preprocessor would take the commas between the
    // template arguments for separators of the macro's own arguments.
    auto unknown = &lg_trap_selector_entry<0xA9EE, 5, SInt32>;
    // The parentheses and the final full stop are escaped because the text is a regular
    // expression. There is no closing anchor, so the child may print more after this line.
    EXPECT_EXIT(unknown(), ::testing::ExitedWithCode(1),
                "^Fatal Error: DARUDIVO Error: unimplemented trap 0xa9ee \\(_DECSTR68K\\) called\\.\n");
}

} // namespace
