/* The Toolbox utilities: PackBits against an independent encoder, bit
 * operations, Fixed and Fract arithmetic against wider references, slopes,
 * Fixed text, and string lists. */
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/core/toolutils.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/ToolUtils.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using lorvo_test::as_proc;
using Bytes = std::vector<unsigned char>;

/* ---- PackBits --------------------------------------------------------- */

/* A reference encoder written apart from the Toolbox's: runs of 2 or more
 * equal bytes become repeats, the rest literals, none longer than 128. */
Bytes reference_pack(const Bytes &in)
{
    Bytes out;
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t run = 1;
        // The bounds test comes first, so in[i + run] is never read past the end. The cap of 128
        // is the longest repeat one flag byte can state.
        while (i + run < in.size() && in[i + run] == in[i] && run < 128)
            ++run;
        if (run >= 2) {
            // As a signed byte this is 1 - run: a run of 2 gives 0xFF (-1) and a run of 128 gives
            // 0x81 (-127). The value 0x80 is never produced.
            out.push_back(static_cast<unsigned char>(257 - run));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        /* A literal: up to the next pair of equal bytes. */
        const std::size_t start = i;
        std::size_t n = 0;
        // The byte at start is taken without a test, since it is known not to begin a pair. The
        // loop then stops in front of the next pair: for {4, 5, 6, 6} it takes 4 and 5, and the
        // outer loop packs the two 6s as a repeat.
        do {
            ++i;
            ++n;
        } while (i < in.size() && n < 128 && !(i + 1 < in.size() && in[i + 1] == in[i]));
        // A literal's flag is its length less one, so 1 to 128 bytes map to 0 to 127.
        out.push_back(static_cast<unsigned char>(n - 1));
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(start),
                   in.begin() + static_cast<std::ptrdiff_t>(start + n));
    }
    return out;
}

// Packs in with the Toolbox call and returns just the bytes written. The length goes through
// SInt16, so in may hold at most 32767 bytes.
Bytes pack(const Bytes &in, std::size_t *read = nullptr)
{
    Bytes src = in;
    // One byte more than the bound is allocated and filled with 0xEE as a guard; it must still be
    // there after the call.
    Bytes dst(lg_util_packbits_bound(in.size()) + 1, 0xEE);
    Ptr s = reinterpret_cast<Ptr>(src.data());
    Ptr d = reinterpret_cast<Ptr>(dst.data());
    // The call moves both pointers past what it used, so their distances from the buffers' starts
    // give the bytes read and written.
    lg_util_packbits(&s, &d, static_cast<SInt16>(in.size()));
    if (read)
        *read = static_cast<std::size_t>(s - reinterpret_cast<Ptr>(src.data()));
    EXPECT_EQ(dst.back(), 0xEE) << "wrote past the bound";
    dst.resize(static_cast<std::size_t>(d - reinterpret_cast<Ptr>(dst.data())));
    return dst;
}

/* Unpacks into a buffer of exactly size bytes (ASan sees any write past
 * it); answers what was written and how much source was read. */
Bytes unpack(const Bytes &packed, std::size_t size, std::size_t *read = nullptr, bool words = false)
{
    Bytes src = packed;
    Bytes dst(size);
    Ptr s = reinterpret_cast<Ptr>(src.data());
    Ptr d = reinterpret_cast<Ptr>(dst.data());
    // size stays a byte count for the word variant too; a size of 5 leaves room for two whole
    // words.
    if (words)
        lg_util_unpackbits16(&s, &d, static_cast<SInt16>(size));
    else
        lg_util_unpackbits(&s, &d, static_cast<SInt16>(size));
    if (read)
        *read = static_cast<std::size_t>(s - reinterpret_cast<Ptr>(src.data()));
    // Shrinking to what was written makes output that is too short fail the comparison with the
    // expected bytes.
    dst.resize(static_cast<std::size_t>(d - reinterpret_cast<Ptr>(dst.data())));
    return dst;
}

Bytes repeat(std::size_t n, unsigned char b)
{
    // The parentheses matter: braces would make a list of two bytes, n and b.
    return Bytes(n, b);
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ToolUtilsPackBits, PacksAsTheToolboxDoes)
{
    // A repeat pays only from three equal bytes on. In the third case 0x01 heads a literal of two
    // bytes, 0xFD (257 - 253 = 4) repeats the 3 four times, and 0x00 heads the single 4. For 130
    // bytes, 0x81 repeats 128 and the two left over are too few for another repeat.
    struct Case {
        const char *what;
        Bytes in;
        Bytes out;
    } const cases[] = {
        {"three equal bytes repeat", {0xAA, 0xAA, 0xAA, 0x01}, {0xFE, 0xAA, 0x00, 0x01}},
        {"two equal bytes stay literal", {0xAA, 0xAA, 0x01}, {0x02, 0xAA, 0xAA, 0x01}},
        {"a repeat inside literals", {1, 2, 3, 3, 3, 3, 4}, {0x01, 0x01, 0x02, 0xFD, 0x03, 0x00, 0x04}},
        {"130 equal bytes: 128 repeated, two literal", repeat(130, 7), {0x81, 0x07, 0x01, 0x07, 0x07}},
        {"one byte", {9}, {0x00, 0x09}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t read = 0;
        EXPECT_EQ(pack(c.in, &read), c.out);
        EXPECT_EQ(read, c.in.size());
    }
    /* A literal run closes at 128 bytes. */
    Bytes ramp(129);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<unsigned char>(i);
    // 129 different bytes need two literals: a flag and 128 bytes, then a flag and 1 byte, 131 in
    // all. The second flag is therefore at index 129 and its byte at 130.
    const Bytes packed = pack(ramp);
    ASSERT_EQ(packed.size(), 131u);
    EXPECT_EQ(packed[0], 0x7F);
    EXPECT_EQ(packed[129], 0x00);
    EXPECT_EQ(packed[130], 128);
}

TEST(ToolUtilsPackBits, NothingForLengthsBelowOne)
{
    unsigned char src[2] = {1, 2};
    unsigned char dst[2] = {0xEE, 0xEE};
    // The length is signed, so zero and negative values must leave both pointers and the
    // destination as they were. -32768 is the one whose negation does not fit an SInt16.
    for (SInt16 n : {SInt16{0}, SInt16{-1}, SInt16{-32768}}) {
        Ptr s = reinterpret_cast<Ptr>(src);
        Ptr d = reinterpret_cast<Ptr>(dst);
        lg_util_packbits(&s, &d, n);
        EXPECT_EQ(s, reinterpret_cast<Ptr>(src));
        EXPECT_EQ(d, reinterpret_cast<Ptr>(dst));
        EXPECT_EQ(dst[0], 0xEE);
    }
}

/* Data of every shape: long and short runs, literals, random bytes. */
std::vector<Bytes> sample_rows()
{
    std::vector<Bytes> rows = {
        {0},
        {1, 1},
        {1, 1, 1},
        repeat(128, 0),
        repeat(129, 0),
        repeat(300, 0xFF),
        cat({repeat(3, 1), {2}, repeat(2, 3), {4, 5}, repeat(200, 6), {7}}),
        cat({{1, 2}, repeat(2, 2), repeat(3, 9), repeat(1, 8)}),
    };
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    std::mt19937 rng(1904);
    for (int i = 0; i < 300; ++i) {
        Bytes row;
        const std::size_t target = rng() % 700 + 1;
        while (row.size() < target) {
            // Every third row draws from all 256 byte values and seldom repeats by chance; the
            // others draw from four values and do so often.
            const unsigned char b = static_cast<unsigned char>(rng() % (i % 3 == 0 ? 256 : 4));
            // About one draw in six inserts a run of 1 to 150 bytes, so some runs pass the
            // 128-byte cap and have to be split.
            const std::size_t n = rng() % 6 == 0 ? rng() % 150 + 1 : 1;
            row.insert(row.end(), n, b);
        }
        // The last run may overshoot the target, so the row is cut back to it.
        row.resize(target);
        rows.push_back(row);
    }
    return rows;
}

TEST(ToolUtilsPackBits, UnpackBitsRestoresTheReferenceEncodersData)
{
    for (const Bytes &row : sample_rows()) {
        SCOPED_TRACE(row.size());
        // The reference packs pairs as repeats, which the Toolbox's encoder leaves literal, so the
        // decoder meets streams that the round trip through pack does not give it.
        const Bytes packed = reference_pack(row);
        std::size_t read = 0;
        EXPECT_EQ(unpack(packed, row.size(), &read), row);
        EXPECT_EQ(read, packed.size());
    }
}

TEST(ToolUtilsPackBits, PackBitsOutputUnpacksToItsInput)
{
    for (const Bytes &row : sample_rows()) {
        SCOPED_TRACE(row.size());
        const Bytes packed = pack(row);
        EXPECT_LE(packed.size(), lg_util_packbits_bound(row.size()));
        /* Every run is well formed and no longer than 128 bytes. */
        std::size_t at = 0;
        while (at < packed.size()) {
            const SInt8 flag = static_cast<SInt8>(packed[at]);
            // -128 is the flag that decoding skips, so it has no place in packed output.
            ASSERT_NE(flag, -128);
            // A literal takes its flag and flag + 1 bytes: flag 2 makes a step of 4. A repeat
            // takes its flag and one byte, whatever its length.
            at += flag >= 0 ? 2 + static_cast<std::size_t>(flag) : 2;
        }
        // Landing exactly on the end shows that the last run promises no more bytes than are
        // there.
        EXPECT_EQ(at, packed.size());
        std::size_t read = 0;
        EXPECT_EQ(unpack(packed, row.size(), &read), row);
        EXPECT_EQ(read, packed.size());
    }
}

TEST(ToolUtilsPackBits, UnpackBitsStopsAtTheDestinationLength)
{
    // A run that does not fit is still read whole. The literal of four cut to three bytes reads 5,
    // its flag and all four bytes, and leaves the next run alone; the repeat of four cut to two
    // reads its 2 bytes. A skipped 0x80 counts as read, and with no room at all nothing is read.
    struct Case {
        const char *what;
        Bytes packed;
        std::size_t size;
        Bytes out;
        std::size_t read;
    } const cases[] = {
        {"flag 0x80 is skipped", {0x80, 0x01, 0x05, 0x06}, 2, {5, 6}, 4},
        {"a repeat cut short", {0xFD, 0x07, 0x00, 0x09}, 2, {7, 7}, 2},
        {"a literal cut short", {0x03, 1, 2, 3, 4, 0xFF, 8}, 3, {1, 2, 3}, 5},
        {"exactly filled", {0xFF, 0x07, 0x00, 0x09}, 3, {7, 7, 9}, 4},
        {"nothing to write", {0x00, 0x01}, 0, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t read = 0;
        EXPECT_EQ(unpack(c.packed, c.size, &read), c.out);
        EXPECT_EQ(read, c.read);
    }
}

TEST(ToolUtilsPackBits, TheWordVariantCountsTwoByteUnits)
{
    // Flags mean the same as for bytes but count pairs: 0xFE repeats the word AB CD three times
    // and 0x01 heads two literal words. With room for 5 bytes only two words are written, and the
    // odd byte stays unused.
    struct Case {
        const char *what;
        Bytes packed;
        std::size_t size;
        Bytes out;
    } const cases[] = {
        {"literal of two words", {0x01, 0x12, 0x34, 0x56, 0x78}, 4, {0x12, 0x34, 0x56, 0x78}},
        {"repeat of three words", {0xFE, 0xAB, 0xCD}, 6, {0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD}},
        {"cut short, whole words only", {0xFE, 0xAB, 0xCD}, 5, {0xAB, 0xCD, 0xAB, 0xCD}},
        {"flag 0x80 skipped", {0x80, 0x00, 0x01, 0x02}, 2, {0x01, 0x02}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unpack(c.packed, c.size, nullptr, true), c.out);
    }
}

/* ---- Bits --------------------------------------------------------------- */

TEST(ToolUtilsBits, BitNumbersCountFromTheMostSignificantBit)
{
    unsigned char bytes[4] = {0x00, 0x80, 0x01, 0x00};
    // The base points one byte into the array so that negative bit numbers still land inside it.
    const unsigned char *base = bytes + 1;
    const struct {
        SInt32 n;
        Boolean set;
    } probes[] = {{0, 1}, {1, 0}, {7, 0}, {8, 0}, {15, 1}, {-1, 0}, {-8, 0}, {16, 0}};
    for (const auto &p : probes)
        EXPECT_EQ(lg_util_bittst(base, p.n), p.set) << p.n;

    unsigned char *b = bytes + 1;
    // Bit 3 has the mask 0x10, which joins the 0x80 already there to make 0x90.
    lg_util_bitset(b, 3);
    EXPECT_EQ(bytes[1], 0x90);
    lg_util_bitset(b, -1); /* the least significant bit of the byte before */
    EXPECT_EQ(bytes[0], 0x01);
    lg_util_bitset(b, -8);
    EXPECT_EQ(bytes[0], 0x81);
    lg_util_bitclr(b, 0);
    EXPECT_EQ(bytes[1], 0x10);
    lg_util_bitclr(b, 15);
    EXPECT_EQ(bytes[2], 0x00);
    lg_util_bitset(b, 23);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(lg_util_bittst(b, -1), 1);
}

TEST(ToolUtilsBits, LongOperations)
{
    EXPECT_EQ(lg_util_bitand(0x0FF0F00F, 0x00FFFF00), 0x00F0F000);
    EXPECT_EQ(lg_util_bitor(0x0F000000, 0x000000F0), 0x0F0000F0);
    EXPECT_EQ(lg_util_bitxor(0x0F0F0F0F, 0x00FF00FF), 0x0FF00FF0);
    EXPECT_EQ(lg_util_bitnot(0), -1);
    // Positive counts shift left, negative ones right with the sign kept, and the count is taken
    // modulo 32. So 32 leaves the value alone, 33 shifts by 1, and -40 shifts right by 8, turning
    // 256 into 1.
    const struct {
        SInt32 value;
        SInt16 count;
        SInt32 result;
    } shifts[] = {
        {1, 4, 16},       {-16, -2, -4},  {1, 32, 1},           {1, 33, 2},
        {5, 0, 5},        {static_cast<SInt32>(0x80000000u), -31, -1},
        {0x40000000, 1, static_cast<SInt32>(0x80000000u)},      {256, -40, 1},
    };
    for (const auto &s : shifts)
        EXPECT_EQ(lg_util_bitshift(s.value, s.count), s.result) << s.value << " by " << s.count;
    EXPECT_EQ(lg_util_hiword(static_cast<SInt32>(0xFFFE0003u)), -2);
    // The low word comes back signed, so 0x8003 is a negative SInt16.
    EXPECT_EQ(lg_util_loword(static_cast<SInt32>(0xFFFE8003u)), static_cast<SInt16>(0x8003));
}

/* ---- Fixed and Fract ---------------------------------------------------- */

constexpr SInt32 kMax = 0x7FFFFFFF;
constexpr SInt32 kMin = static_cast<SInt32>(0x80000000u);

/* a * b / c in 64-bit-mantissa floating point, saturated and rounded half
 * away from zero as the Toolbox specifies. */
SInt32 reference_muldiv(SInt32 a, SInt32 b, SInt32 c)
{
    // Only the two divisions can pass a zero c. Their b is then a positive constant, so the sign
    // of a decides: a negative a gives kMin, and 0 / 0 gives kMax.
    if (c == 0)
        return ((a < 0 && b > 0) || (a > 0 && b < 0)) ? kMin : kMax;
    if (a == 0 || b == 0)
        return 0;
    // The product of two 32-bit values needs at most 63 bits, so a 64-bit mantissa holds it
    // exactly and only the division rounds.
    const long double q = static_cast<long double>(a) * b / c;
    // The limits are tested before the rounding, because a quotient outside them would not fit the
    // cast to SInt32.
    if (q > 2147483647.0L)
        return kMax;
    if (q < -2147483647.0L)
        return kMin;
    return static_cast<SInt32>(std::llroundl(q));
}

TEST(ToolUtilsFixed, MultiplyAndDivideAgainstAWiderReference)
{
    // Zero, the smallest steps, one half and one, and both ends of the range; every value is
    // paired with every other and with itself.
    const SInt32 edges[] = {0, 1, -1, 2, 0x8000, 0x10000, -0x10000, 0x18000, 0x7FFF, 0x12345678, -0x12345678,
                            0x40000000, kMax, kMin, kMin + 1, 3, 7, 0xFFFF, 0x10001};
    std::vector<std::pair<SInt32, SInt32>> pairs;
    for (SInt32 a : edges)
        for (SInt32 b : edges)
            pairs.emplace_back(a, b);
    std::mt19937 rng(2040);
    for (int i = 0; i < 100000; ++i) {
        // Unshifted random values would nearly all be large and mostly saturate. Shifting by 0 to
        // 31 bits spreads the magnitudes, and shifting the signed value keeps its sign.
        const int shift_a = static_cast<int>(rng() % 32);
        const int shift_b = static_cast<int>(rng() % 32);
        pairs.emplace_back(static_cast<SInt32>(rng()) >> shift_a, static_cast<SInt32>(rng()) >> shift_b);
    }
    int failures = 0;
    for (auto [a, b] : pairs) {
        // The four operations are one formula, a * b / c. Fixed puts 1 at 0x10000 and Fract at
        // 0x40000000; a product divides by that unit and a quotient multiplies by it first.
        const struct {
            const char *name;
            SInt32 got;
            SInt32 want;
        } checks[] = {
            {"FixMul", lg_util_fixmul(a, b), reference_muldiv(a, b, 0x10000)},
            {"FixDiv", lg_util_fixdiv(a, b), reference_muldiv(a, 0x10000, b)},
            {"FracMul", lg_util_fracmul(a, b), reference_muldiv(a, b, 0x40000000)},
            {"FracDiv", lg_util_fracdiv(a, b), reference_muldiv(a, 0x40000000, b)},
        };
        for (const auto &c : checks) {
            // Every mismatch is counted, but only the first ten are printed, so that a broken
            // routine does not flood the log.
            if (c.got != c.want && ++failures <= 10)
                ADD_FAILURE() << c.name << "(" << a << ", " << b << ") = " << c.got << ", want " << c.want;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(ToolUtilsFixed, SaturationDivisionByZeroAndRatios)
{
    // Worked values: 1.5 * 2.5 is 3.75, or 0x3C000. 1 * 0x8000 / 0x10000 is exactly one half and
    // rounds to 1, and its negative to -1. 2 / 3 is 43690.67 units and rounds to 43691. -32768 / 1
    // reaches kMin exactly, without saturating.
    const struct {
        const char *what;
        SInt32 got;
        SInt32 want;
    } cases[] = {
        {"FixDiv positive by 0", lg_util_fixdiv(5 << 16, 0), kMax},
        {"FixDiv negative by 0", lg_util_fixdiv(-5 << 16, 0), kMin},
        {"FixDiv 0 by 0", lg_util_fixdiv(0, 0), kMax},
        {"FixMul (0, x)", lg_util_fixmul(0, 0x12345678), 0},
        {"FixMul 1.5 * 2.5", lg_util_fixmul(0x18000, 0x28000), 0x3C000},
        {"FixMul -1.5 * 2.5", lg_util_fixmul(-0x18000, 0x28000), -0x3C000},
        {"FixMul overflow", lg_util_fixmul(0x7FFF0000, 0x20000), kMax},
        {"FixMul underflow", lg_util_fixmul(0x7FFF0000, -0x20000), kMin},
        {"FixMul half rounds away from zero", lg_util_fixmul(1, 0x8000), 1},
        {"FixMul negative half", lg_util_fixmul(-1, 0x8000), -1},
        {"FixDiv 1 / 3", lg_util_fixdiv(0x10000, 0x30000), 21845},
        {"FixRatio 1 / 3", lg_util_fixratio(1, 3), 21845},
        {"FixRatio 2 / 3", lg_util_fixratio(2, 3), 43691},
        {"FixRatio -32768 / 1", lg_util_fixratio(-32768, 1), kMin},
        {"FixRatio 1 / 0", lg_util_fixratio(1, 0), kMax},
        {"FixRatio -1 / 0", lg_util_fixratio(-1, 0), kMin},
        {"FracMul 0.5 * 0.5", lg_util_fracmul(0x20000000, 0x20000000), 0x10000000},
        {"FracDiv 0.5 / 1", lg_util_fracdiv(0x20000000, 0x40000000), 0x20000000},
        {"FracDiv by 0", lg_util_fracdiv(-1, 0), kMin},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ToolUtilsFixed, Conversions)
{
    // The routines round differently. Fix2Long goes down, so -1.5 gives -2; FixRound takes halves
    // away from zero; X2Fix adds 0.5 and truncates. FixRound of kMax stays at 32767 because 32768
    // does not fit 16 bits. A Fract ends just below 2, so Fix2Frac saturates at 2, while -2 is
    // exactly kMin. For a NaN the sign bit picks the end of the range.
    const struct {
        const char *what;
        SInt32 got;
        SInt32 want;
    } cases[] = {
        {"Long2Fix 1", lg_util_long2fix(1), 0x10000},
        {"Long2Fix 32767", lg_util_long2fix(32767), 0x7FFF0000},
        {"Long2Fix 32768", lg_util_long2fix(32768), kMax},
        {"Long2Fix -32767", lg_util_long2fix(-32767), static_cast<SInt32>(0x80010000u)},
        {"Long2Fix -32768", lg_util_long2fix(-32768), kMin},
        {"Fix2Long 1.5", lg_util_fix2long(0x18000), 1},
        {"Fix2Long -1.5", lg_util_fix2long(-0x18000), -2},
        {"Fix2Frac 1", lg_util_fix2frac(0x10000), 0x40000000},
        {"Fix2Frac 0x1FFFF", lg_util_fix2frac(0x1FFFF), 0x7FFFC000},
        {"Fix2Frac 2", lg_util_fix2frac(0x20000), kMax},
        {"Fix2Frac -2", lg_util_fix2frac(-0x20000), kMin},
        {"Fix2Frac below -2", lg_util_fix2frac(-0x20001), kMin},
        {"Frac2Fix 1", lg_util_frac2fix(0x40000000), 0x10000},
        {"Frac2Fix -1", lg_util_frac2fix(-0x40000000), -0x10000},
        {"X2Fix 1.5", lg_util_x2fix(1.5), 0x18000},
        {"X2Fix -1.5", lg_util_x2fix(-1.5), -0x17FFF}, /* + 0.5, truncated towards zero */
        {"X2Fix 32767", lg_util_x2fix(32767.0), 0x7FFF0000},
        {"X2Fix 32767.5", lg_util_x2fix(32767.5), kMax},
        {"X2Fix -32768", lg_util_x2fix(-32768.0), kMin},
        {"X2Fix NaN", lg_util_x2fix(std::nan("")), kMax},
        {"X2Fix -NaN", lg_util_x2fix(-std::nan("")), kMin},
        {"X2Fix infinity", lg_util_x2fix(std::numeric_limits<double>::infinity()), kMax},
        {"X2Frac 0.5", lg_util_x2frac(0.5), 0x20000000},
        {"X2Frac 1", lg_util_x2frac(1.0), 0x40000000},
        {"X2Frac 1.5", lg_util_x2frac(1.5), kMax},
        {"X2Frac -1.5", lg_util_x2frac(-1.5), kMin},
        {"X2Frac -NaN", lg_util_x2frac(-std::nan("")), kMin},
        {"FixRound 1.5", lg_util_fixround(0x18000), 2},
        {"FixRound 1.49998", lg_util_fixround(0x17FFF), 1},
        {"FixRound -1.5", lg_util_fixround(-0x18000), -2},
        {"FixRound -1.49998", lg_util_fixround(-0x17FFF), -1},
        {"FixRound largest", lg_util_fixround(kMax), 32767},
        {"FixRound smallest", lg_util_fixround(kMin), -32768},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(lg_util_fix2x(0x18000), 1.5);
    EXPECT_EQ(lg_util_fix2x(-0x8000), -0.5);
    EXPECT_EQ(lg_util_frac2x(0x40000000), 1.0);
    EXPECT_EQ(lg_util_frac2x(kMin), -2.0);
    /* Fixed values and doubles convert exactly both ways where they can. */
    std::mt19937 rng(7);
    for (int i = 0; i < 10000; ++i) {
        // Gives values from -0x7FFF0000 to 0x7FFEFFFF, that is, below 32767.0 and clear of the
        // region where X2Fix saturates.
        const Fixed f = static_cast<Fixed>(static_cast<std::int64_t>(rng() % 0xFFFE0000u) - 0x7FFF0000);
        // Adding 0.5 and truncating towards zero restores a positive value, but lifts a negative
        // one by a unit: -65536 becomes -65535.5 and then -65535.
        EXPECT_EQ(lg_util_x2fix(lg_util_fix2x(f)), f > 0 ? f : (f == 0 ? 0 : f + 1)) << f;
    }
}

/* The exact integer square root of n. */
std::uint64_t isqrt(std::uint64_t n)
{
    // The floating-point root is only a first guess and may be off; the two loops move it until r
    // * r is at most n and (r + 1) * (r + 1) is above it. The caller's n is below 2^62, so these
    // squares do not overflow.
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

TEST(ToolUtilsFixed, FracSqrtReadsAnUnsignedFract)
{
    // The argument is read without a sign: 0x80000000 means 2.0, not -2.0, and its root 1.41421 is
    // 0x5A827999. The largest input is just under 4 and its root just under 2, so the result
    // always fits a positive Fract.
    const struct {
        UInt32 x;
        Fract want;
    } cases[] = {
        {0, 0}, {0x40000000, 0x40000000}, {0x10000000, 0x20000000}, {0x80000000u, 0x5A827999},
        {0xFFFFFFFFu, 0x7FFFFFFF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lg_util_fracsqrt(static_cast<Fract>(c.x)), c.want) << std::hex << c.x;
    std::mt19937 rng(1);
    for (int i = 0; i < 100000; ++i) {
        const UInt32 x = static_cast<UInt32>(rng());
        // With x in units of 2^-30, the root in the same units is the square root of x * 2^30. The
        // value is widened to 64 bits before the shift, which would otherwise lose its high bits.
        const std::uint64_t want = isqrt(static_cast<std::uint64_t>(x) << 30);
        ASSERT_EQ(static_cast<std::uint64_t>(static_cast<UInt32>(lg_util_fracsqrt(static_cast<Fract>(x)))), want)
            << x;
        /* And the double reference agrees to the last unit. */
        const double d = std::trunc(std::sqrt(x / 1073741824.0) * 1073741824.0);
        // The double may fall on the other side of a whole number before it is truncated, so a
        // difference of one unit is allowed.
        ASSERT_LE(std::fabs(d - static_cast<double>(want)), 1.0) << x;
    }
}

TEST(ToolUtilsFixed, Trigonometry)
{
    const double pi = 3.14159265358979323846;
    // The first argument is x and the second y, the reverse of the C atan2: (-1, 0) gives pi and
    // (0, 1) gives pi / 2. Only their ratio and signs count, so plain integers serve. Results are
    // Fixed radians, truncated: pi / 4 is 51471.
    const struct {
        const char *what;
        SInt32 got;
        SInt32 want;
    } cases[] = {
        {"FracCos 0", lg_util_fraccos(0), 0x40000000},
        {"FracSin 0", lg_util_fracsin(0), 0},
        {"FixATan2 (1, 1)", lg_util_fixatan2(1, 1), static_cast<SInt32>(std::trunc(pi / 4 * 65536))},
        {"FixATan2 (-1, 0)", lg_util_fixatan2(-1, 0), static_cast<SInt32>(std::trunc(pi * 65536))},
        {"FixATan2 (0, 1)", lg_util_fixatan2(0, 1), static_cast<SInt32>(std::trunc(pi / 2 * 65536))},
        {"FixATan2 (0, -5)", lg_util_fixatan2(0, -5), static_cast<SInt32>(std::trunc(-pi / 2 * 65536))},
        {"FixATan2 (0, 0)", lg_util_fixatan2(0, 0), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // Runs from -7 to 7 radians, more than a full turn each way, in steps of about 0.07.
    for (Fixed x = -0x70000; x <= 0x70000; x += 0x1234) {
        // The reference is scaled to Fract units and converted as X2Fix does it, by adding one
        // half and truncating; one unit of difference is allowed.
        const long double s = std::sin(static_cast<long double>(x) / 65536) * 1073741824.0L + 0.5L;
        const long double c = std::cos(static_cast<long double>(x) / 65536) * 1073741824.0L + 0.5L;
        EXPECT_LE(std::fabs(static_cast<long double>(lg_util_fracsin(x)) - std::trunc(s)), 1.0L) << x;
        EXPECT_LE(std::fabs(static_cast<long double>(lg_util_fraccos(x)) - std::trunc(c)), 1.0L) << x;
    }
}

TEST(ToolUtilsFixed, SlopesAndAngles)
{
    // The slope is minus the tangent of the angle, in Fixed: 45 degrees gives -1.0 and 135 gives
    // 1.0. At 90 and 270, where the tangent has no value, it is 0x80000001, the negative of kMax.
    const struct {
        SInt16 angle;
        Fixed slope;
    } cases[] = {
        {0, 0},     {180, 0},    {360, 0},    {90, static_cast<Fixed>(0x80000001u)},
        {270, static_cast<Fixed>(0x80000001u)},  {45, -65536}, {135, 65536}, {-45, 65536},
        {1, -1144}, {179, 1144}, {30, -37837}, {60, -113512}, {89, -3754555},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lg_util_slopefromangle(c.angle), c.slope) << c.angle;
    // Starts at 1 because 0 and 180 share the slope 0, which turns back into 180.
    for (SInt16 a = 1; a < 180; ++a)
        EXPECT_EQ(lg_util_anglefromslope(lg_util_slopefromangle(a)), a) << a;
    EXPECT_EQ(lg_util_anglefromslope(0), 180);
    /* Between two angles' slopes, the nearer angle. */
    EXPECT_EQ(lg_util_anglefromslope(-65536 - 500), 45);
    // The slopes of 45 and 46 degrees are -65536 and about -67864, with the midpoint near -66700.
    // So -66036 still belongs to 45 and -67000 to 46.
    EXPECT_EQ(lg_util_anglefromslope(-67000), 46);
    // Both ends of the range stand for the same nearly flat line, 90 degrees.
    EXPECT_EQ(lg_util_anglefromslope(kMin), 90);
    EXPECT_EQ(lg_util_anglefromslope(kMax), 90);
    // Small positive slopes lie just below 180 degrees, as 179 gives 1144, and small negative ones
    // just above 0, as 1 gives -1144.
    EXPECT_EQ(lg_util_anglefromslope(1), 180);
    EXPECT_EQ(lg_util_anglefromslope(-1), 0);
}

/* ---- Fixed and text ----------------------------------------------------- */

TEST(ToolUtilsFixedText, FormatsWithRoundingAndTrimmedZeros)
{
    // Halves round away from zero: 0.25 with one decimal is "0.3". 0x1999 is 0.09999 and becomes
    // "0.1", yet 0x7FFFFFFF is not carried up to 32768, which a Fixed cannot hold. With 10
    // decimals the digits are simply cut off, and a negative count drops the fraction of 2.5
    // without rounding. 0x80000000 is written as an empty string.
    const struct {
        Fixed x;
        SInt16 decimals;
        const char *text;
    } cases[] = {
        {0x18000, 2, "1.5"},
        {-66, 2, "0"}, /* -0.001 rounds to zero: no sign */
        {-394, 2, "-0.01"},
        {0x10000, 0, "1"},
        {0x18000, 0, "2"},
        {-0x18000, 0, "-2"},
        {static_cast<Fixed>(0x80000000u), 2, ""},
        {0x7FFFFFFF, 4, "32767.9999"},
        {0x8000, 1, "0.5"},
        {0x4000, 1, "0.3"},
        {-0x4000, 1, "-0.3"},
        {0x1999, 4, "0.1"},
        {1, 10, "0.0000152587"},
        {1, 40, "0.0000152587890625"},
        {0x28000, -3, "2"},
        {0, 3, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        char text[kLgFixedTextMax];
        EXPECT_STREQ(lg_util_fixed2cstr(c.x, c.decimals, text, sizeof text), c.text);
        Str255 p;
        lg_util_fixed2str(c.x, c.decimals, p);
        // A Str255 keeps its length in byte 0 and has no terminator, so the text is built from
        // both.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(p) + 1, p[0]), c.text);
    }
    /* A short buffer is never written past. */
    std::vector<char> small(3, 'x');
    // The value is -2.25; "-2" and its terminator fill the three bytes exactly.
    lg_util_fixed2cstr(-0x24000, 2, small.data(), small.size());
    EXPECT_EQ(std::string(small.data()), "-2");
}

TEST(ToolUtilsFixedText, ReadsNumbersWithTheirResultCodes)
{
    // Code 0 is a number read to the end, 1 a number with something after it, even a blank, and -1
    // no digits or a value too large. Past 32767 there are two steps: 40000 is held at 0x7FFF0000
    // with code 0, while 70000 gives kMax and -1. The empty string gives 0x80000000, the value
    // that formats as empty.
    const struct {
        const char *text;
        Fixed value;
        SInt16 code;
    } cases[] = {
        {"1.5", 0x18000, 0},
        {"-2.25", -0x24000, 0},
        {"", static_cast<Fixed>(0x80000000u), 0},
        {"abc", 0, -1},
        {"-", 0, -1},
        {".", 0, -1},
        {"12x", 12 << 16, 1},
        {"5.", 5 << 16, 0},
        {".5", 0x8000, 0},
        {"40000", 0x7FFF0000, 0},
        {"70000", kMax, -1},
        {"-70000", kMin, -1},
        {"0.1", 6554, 0},
        {"0.12345", 8090, 0},
        {"32767.99999", kMax, 0},
        {"1.5 ", 0x18000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A preset that no case expects, so the value check shows that the call stores a result
        // even when it answers -1.
        Fixed value = 12345;
        EXPECT_EQ(lg_util_cstr2fixed(c.text, &value), c.code);
        EXPECT_EQ(value, c.value);
    }
    // The first byte is the Pascal length, 6. Blanks and tabs in front of the number are skipped,
    // and a string of blanks alone reads like an empty one.
    const unsigned char padded[] = {6, ' ', ' ', '\t', '1', '.', '5'};
    Fixed value = 0;
    EXPECT_EQ(lg_util_str2fixed(padded, &value), 0);
    EXPECT_EQ(value, 0x18000);
    const unsigned char blanks[] = {2, ' ', ' '};
    EXPECT_EQ(lg_util_str2fixed(blanks, &value), 0);
    EXPECT_EQ(value, static_cast<Fixed>(0x80000000u));
}

/* ---- String lists ------------------------------------------------------- */

constexpr ResType kStrList = 0x53545223; /* 'STR#' */

Handle fake_resource = nullptr;
ResType resource_type_seen = 0;
SInt16 resource_id_seen = 0;

Handle fake_getresource(ResType type, SInt16 id)
{
    resource_type_seen = type;
    resource_id_seen = id;
    return fake_resource;
}

// The caller owns the handle and must dispose of it. Empty data skip the copy and give a handle of
// size 0.
Handle make_handle(const Bytes &data)
{
    Handle h = NewHandle(static_cast<Size>(data.size()));
    if (h && !data.empty())
        std::memcpy(*h, data.data(), data.size());
    return h;
}

using ToolUtilsStringListTest = lorvo_test::TrapTablesTest;

TEST_F(ToolUtilsStringListTest, GetIndReadsTheIndexthStringOfTheList)
{
    // Slot 0x1A0 is GetResource. lg_util_getind reaches it through the table, so the fake answers
    // and records the type and id asked for.
    NSetTrapAddress(as_proc(&fake_getresource), 0x1A0, kToolboxTrapType);
    /* 'STR#': a big-endian count, then the strings. */
    fake_resource = make_handle({0, 3, 3, 'o', 'n', 'e', 0, 5, 't', 'h', 'r', 'e', 'e'});
    ASSERT_NE(fake_resource, nullptr);
    // Indexes count from 1. Index 2 is a real string of length 0, while 0, 4, -1 and 32767 fall
    // outside the list and also give an empty string.
    const struct {
        SInt16 index;
        const char *text;
    } cases[] = {{1, "one"}, {2, ""}, {3, "three"}, {0, ""}, {4, ""}, {-1, ""}, {32767, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        Str255 s;
        std::memset(s, 0xEE, sizeof s);
        // An old error is planted so that the check below can tell whether the call cleared it.
        ResErr = -192;
        lg_util_getind(kStrList, 128, c.index, s);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(s) + 1, s[0]), c.text);
        // The first byte after the text must keep the 0xEE fill; for an empty string that is s[1].
        EXPECT_EQ(s[s[0] + 1], 0xEE) << "nothing written past the string";
        EXPECT_EQ(resource_type_seen, kStrList);
        EXPECT_EQ(resource_id_seen, 128);
        if (c.index < 1 || c.index > 3) {
            EXPECT_EQ(ResErr, noErr);
        }
    }
    DisposeHandle(fake_resource);

    /* Lists whose data end before their count or a length says. */
    const Bytes short_lists[] = {
        {0, 3, 3, 'o', 'n', 'e'},   /* strings 2 and 3 missing */
        {0, 2, 1, 'a', 9, 'b', 'c'}, /* string 2 claims 9 bytes, has 2 */
        {0},                        /* not even a count */
        {},
    };
    for (const Bytes &data : short_lists) {
        SCOPED_TRACE(data.size());
        fake_resource = make_handle(data);
        ASSERT_NE(fake_resource, nullptr);
        // In the second list, index 2 names the string that is cut short and index 3 lies past the
        // count, so both ways of failing are met.
        for (SInt16 index : {2, 3}) {
            Str255 s;
            // A false length, so a call that left the string untouched would be seen.
            s[0] = 7;
            ResErr = -192;
            lg_util_getind(kStrList, 1, index, s);
            EXPECT_EQ(s[0], 0);
            EXPECT_EQ(ResErr, noErr);
        }
        DisposeHandle(fake_resource);
    }

    /* A missing resource. */
    fake_resource = nullptr;
    Str255 s;
    s[0] = 7;
    ResErr = -192;
    lg_util_getind(kStrList, 999, 1, s);
    EXPECT_EQ(s[0], 0);
    // A resource that is not found is answered by an empty string alone; the planted error is
    // cleared here too.
    EXPECT_EQ(ResErr, noErr);
}

/* ---- The table -------------------------------------------------------------- */

using ToolUtilsSlotTest = lorvo_test::TrapTablesTest;

TEST_F(ToolUtilsSlotTest, TheToolboxTableHoldsTheHandlers)
{
    // Slots are the low bits of the Toolbox trap words, so 0x068 serves FixMul, trap 0xA868. A
    // handler entered under a wrong number would still build, and this comparison is what catches
    // it.
    const struct {
        UInt16 slot;
        UniversalProcPtr handler;
    } slots[] = {
        {0x018, as_proc(&lg_util_fixatan2)},   {0x03F, as_proc(&lg_util_long2fix)},
        {0x040, as_proc(&lg_util_fix2long)},   {0x041, as_proc(&lg_util_fix2frac)},
        {0x042, as_proc(&lg_util_frac2fix)},   {0x043, as_proc(&lg_util_fix2x)},
        {0x044, as_proc(&lg_util_x2fix)},      {0x045, as_proc(&lg_util_frac2x)},
        {0x046, as_proc(&lg_util_x2frac)},     {0x047, as_proc(&lg_util_fraccos)},
        {0x048, as_proc(&lg_util_fracsin)},    {0x049, as_proc(&lg_util_fracsqrt)},
        {0x04A, as_proc(&lg_util_fracmul)},    {0x04B, as_proc(&lg_util_fracdiv)},
        {0x04D, as_proc(&lg_util_fixdiv)},     {0x058, as_proc(&lg_util_bitand)},
        {0x059, as_proc(&lg_util_bitxor)},     {0x05A, as_proc(&lg_util_bitnot)},
        {0x05B, as_proc(&lg_util_bitor)},      {0x05C, as_proc(&lg_util_bitshift)},
        {0x05D, as_proc(&lg_util_bittst)},     {0x05E, as_proc(&lg_util_bitset)},
        {0x05F, as_proc(&lg_util_bitclr)},     {0x068, as_proc(&lg_util_fixmul)},
        {0x069, as_proc(&lg_util_fixratio)},   {0x06C, as_proc(&lg_util_fixround)},
        {0x0BC, as_proc(&lg_util_slopefromangle)}, {0x0C4, as_proc(&lg_util_anglefromslope)},
        {0x0CF, as_proc(&lg_util_packbits)},   {0x0D0, as_proc(&lg_util_unpackbits)},
    };
    for (const auto &s : slots)
        EXPECT_EQ(GetToolTrapAddress(s.slot), s.handler) << std::hex << s.slot;
    /* HiWord and LoWord have no slot of their own. */
    EXPECT_EQ(GetToolTrapAddress(0x6A), as_proc(&lg_osutil_unimplemented));
    EXPECT_EQ(GetToolTrapAddress(0x6B), as_proc(&lg_osutil_unimplemented));
    /* Called through the table as a program that took the address would. */
    auto fixmul = reinterpret_cast<Fixed (*)(Fixed, Fixed)>(GetToolTrapAddress(0x68));
    // 1.5 * 2.0 is 3.0, or 0x30000.
    EXPECT_EQ(fixmul(0x18000, 0x20000), 0x30000);
}

} // namespace
