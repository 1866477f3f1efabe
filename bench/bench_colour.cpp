/* Colour QuickDraw against plain loops, each figure a ratio measured in the
 * same run:
 *   - 10^6 Color2Index of random colours on an 8-bit device against a
 *     direct read of the inverse table's cell;
 *   - MakeITable at resolution 5 for 256 colours against a brute-force
 *     nearest search of every cell;
 *   - scaling a 2048 x 2048 32-bit image to 1536 x 1536 against a plain
 *     nearest-neighbour loop;
 *   - dithering a 2048 x 2048 32-bit image to one bit against a plain loop
 *     that thresholds each pixel's lightness.
 * The X back end's image memory is the real back end's. */
#include "toolbox/core/lowmem.h"
#include "toolbox/core/startup.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using lg_bench::compare;
using lg_bench::elapsed_ns;

/* The 6 x 6 x 6 cube and ramps of the 8-bit System table. */
std::vector<RGBColor> system_colours()
{
    const UInt16 steps[6] = {0xFFFF, 0xCCCC, 0x9999, 0x6666, 0x3333, 0};
    std::vector<RGBColor> c;
    // Blue changes fastest and each step list runs from full to zero, so white lands at index 0
    // and a colour's place is 36 * red step + 6 * green step + blue step. Black is left out here,
    // which makes 215 entries.
    for (UInt16 r : steps)
        for (UInt16 g : steps)
            for (UInt16 b : steps)
                if (r || g || b)
                    c.push_back({r, g, b});
    // None of these values is a step of the cube, so the four ramps of red, green, blue and grey
    // add 40 colours without a duplicate.
    const UInt16 ramp[10] = {0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888, 0x7777, 0x5555, 0x4444, 0x2222, 0x1111};
    for (int k = 0; k < 4; ++k)
        for (UInt16 v : ramp)
            c.push_back(k == 0 ? RGBColor{v, 0, 0} : k == 1 ? RGBColor{0, v, 0} : k == 2 ? RGBColor{0, 0, v}
                                                                                     : RGBColor{v, v, v});
    // 215 + 40 entries come before it, so black takes index 255, the last of the 256.
    c.push_back({0, 0, 0});
    return c;
}

/* An 8-bit device with the System's colours, made current. */
GDHandle eight_bit_device()
{
    lg_darudivo_pre_init();
    GDHandle gd = lg_qd_newgdevice(0, -1);
    const std::vector<RGBColor> colours = system_colours();
    // The table takes a seed of its own, since inverse tables are matched to colour tables by
    // seed. ctSize holds the last index, 255, not the count.
    auto t = reinterpret_cast<CTabHandle>(NewHandleClear(static_cast<Size>(lg_qd_ctab_bytes(colours.size()))));
    (**t).ctSeed = lg_qd_getctseed();
    (**t).ctSize = static_cast<SInt16>(colours.size() - 1);
    for (std::size_t i = 0; i < colours.size(); ++i)
        (**t).ctTable[i] = {static_cast<SInt16>(i), colours[i]};
    // The pixel map's former table is disposed of before its handle is overwritten, as nothing
    // here would hold it afterwards. gdResPref asks for an inverse table of 4 bits per component.
    PixMapHandle pm = (**gd).gdPMap;
    DisposeHandle(reinterpret_cast<Handle>((**pm).pmTable));
    (**pm).pmTable = t;
    (**pm).pixelSize = 8;
    (**gd).gdResPref = 4;
    TheGDevice = MainDevice = gd;
    return gd;
}

std::vector<RGBColor> random_colours(std::size_t n)
{
    // The fixed seed gives the same colours on each run, so that runs can be compared.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> d(0, 65535);
    std::vector<RGBColor> v(n);
    for (RGBColor &c : v)
        c = {static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng))};
    return v;
}

void Color2IndexAgainstTheInverseTable(benchmark::State &state)
{
    GDHandle gd = eight_bit_device();
    const std::vector<RGBColor> colours = random_colours(1000000);
    Color2Index(&colours[0]); /* builds the inverse table */
    // Taken after the call above, so that the baseline reads cells already filled and the building
    // is left out of both loops.
    ITabHandle itab = (**gd).gdITable;
    compare(
        state, 3, static_cast<double>(colours.size()), 0,
        [&] {
            // The 4 passed to lg_qd_itable_index must equal the device's gdResPref, or the index
            // would address cells of a table laid out differently.
            unsigned sum = 0;
            for (const RGBColor &c : colours)
                sum += (**itab).iTTable[lg_qd_itable_index(c, 4)];
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            // A million indexes of at most 255 add up to at most 255,000,000, which fits in 32
            // bits.
            SInt32 sum = 0;
            for (const RGBColor &c : colours)
                sum += Color2Index(&c);
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(Color2IndexAgainstTheInverseTable)->Iterations(3)->Unit(benchmark::kMillisecond);

void MakeITableAgainstBruteForce(benchmark::State &state)
{
    GDHandle gd = eight_bit_device();
    CTabHandle t = (**(**gd).gdPMap).pmTable;
    auto itab = reinterpret_cast<ITabHandle>(NewHandle(0));
    // One byte for each cell at 5 bits per component: 32 * 32 * 32 = 32,768.
    std::vector<UInt8> brute(std::size_t{1} << 15);
    compare(
        state, 3, 1, 0,
        [&] {
            const ColorTable &c = **t;
            for (int r = 0; r < 32; ++r)
                for (int g = 0; g < 32; ++g)
                    for (int b = 0; b < 32; ++b) {
                        // The centre of the cell on a 0 to 255 scale: step 0 gives 4 and step 31
                        // gives 252. The table's 16-bit components are shifted down by 8 to the
                        // same scale.
                        const int cr = r * 8 + 4, cg = g * 8 + 4, cb = b * 8 + 4;
                        // The largest distance possible is 3 * 252 * 252 = 190,512, so the first
                        // entry replaces this start value.
                        int best = 1 << 30, at = 0;
                        for (int i = 0; i <= c.ctSize; ++i) {
                            const int dr = cr - (c.ctTable[i].rgb.red >> 8), dg = cg - (c.ctTable[i].rgb.green >> 8),
                                      db = cb - (c.ctTable[i].rgb.blue >> 8);
                            const int d = dr * dr + dg * dg + db * db;
                            // Strictly less, so a tie keeps the lower index. Cell (1, 1, 0) has
                            // its centre at (12, 12, 4), at distance 185 from both the darkest
                            // red, index 224, and the darkest green, index 234; 224 stays.
                            if (d < best) {
                                best = d;
                                at = i;
                            }
                        }
                        brute[static_cast<std::size_t>((r << 10) | (g << 5) | b)] = static_cast<UInt8>(at);
                    }
            benchmark::DoNotOptimize(brute.data());
        },
        [&] {
            MakeITable(t, itab, 5);
            benchmark::DoNotOptimize(*itab);
        });
    // Only the inverse table belongs to this function; the colour table is still the device's.
    DisposeHandle(reinterpret_cast<Handle>(itab));
}
BENCHMARK(MakeITableAgainstBruteForce)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int kSide = 2048;

std::vector<UInt32> gradient_image()
{
    std::vector<UInt32> image(static_cast<std::size_t>(kSide) * kSide);
    // Pixels are 0x00RRGGBB, each component wrapping at 256: x = 300, y = 5 gives 0x002C0531.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image[static_cast<std::size_t>(y) * kSide + x] =
                static_cast<UInt32>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
    return image;
}

void ScalingAgainstAPlainLoop(benchmark::State &state)
{
    eight_bit_device();
    std::vector<UInt32> image = gradient_image();
    constexpr int kNew = 1536;
    std::vector<UInt32> plain(static_cast<std::size_t>(kNew) * kNew);
    compare(
        state, 3, static_cast<double>(kNew) * kNew, 0,
        [&] {
            for (int y = 0; y < kNew; ++y) {
                // Samples at the centre of each target pixel: rows 0, 1, 2, 3, 4 read source rows
                // 0, 2, 3, 4, 6, and row 1535 reads 2047, so the index stays inside the image.
                // Columns follow the same rule.
                const UInt32 *s = image.data() + static_cast<std::size_t>((y * 2 + 1) * kSide / (2 * kNew)) * kSide;
                UInt32 *d = plain.data() + static_cast<std::size_t>(y) * kNew;
                for (int x = 0; x < kNew; ++x)
                    d[x] = s[(x * 2 + 1) * kSide / (2 * kNew)];
            }
            benchmark::DoNotOptimize(plain.data());
        },
        [&] {
            // The call takes the image's description by address, so it is set afresh for each
            // pass. The base it leaves is released below, within the pass, while the source stays
            // with the vector.
            Ptr base = reinterpret_cast<Ptr>(image.data());
            SInt16 rb = kSide * 4, top = 0, left = 0, bottom = kSide, right = kSide;
            lg_qd_scale_image(&base, &rb, &top, &left, &bottom, &right, 32, kNew, kNew);
            benchmark::DoNotOptimize(base);
            lg_shape_imagem_free(base);
        });
}
BENCHMARK(ScalingAgainstAPlainLoop)->Iterations(2)->Unit(benchmark::kMillisecond);

void DitheringAgainstAPlainLoop(benchmark::State &state)
{
    eight_bit_device();
    std::vector<UInt32> image = gradient_image();
    // The high bit of rowBytes marks a PixMap, which is how one passed as a BitMap pointer is told
    // apart; the row itself is 2048 * 4 = 8192 bytes.
    PixMap pm{};
    pm.baseAddr = reinterpret_cast<Ptr>(image.data());
    pm.rowBytes = static_cast<SInt16>(0x8000 | (kSide * 4));
    pm.bounds = {0, 0, kSide, kSide};
    pm.pixelType = 16;
    pm.pixelSize = 32;
    std::vector<UInt8> plain(static_cast<std::size_t>(kSide / 8) * kSide);
    compare(
        state, 3, static_cast<double>(kSide) * kSide, 0,
        [&] {
            // Eight pixels make one byte; kSide is a multiple of 8, so no row ends in a partial
            // byte.
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; x += 8) {
                    UInt8 byte = 0;
                    for (int k = 0; k < 8; ++k) {
                        const UInt32 p = image[static_cast<std::size_t>(y) * kSide + x + k];
                        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                        // Lightness is the mean of the largest and smallest components: 0x002C0531
                        // gives (49 + 5) / 2 = 27, below 128, so its bit is set, and a set bit is
                        // black in QuickDraw. Shifting left puts the leftmost pixel in the top
                        // bit.
                        const int l = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
                        byte = static_cast<UInt8>(byte << 1 | (l < 128));
                    }
                    plain[static_cast<std::size_t>(y) * (kSide / 8) + x / 8] = byte;
                }
            benchmark::DoNotOptimize(plain.data());
        },
        [&] {
            BitMap *out = lg_qd_dither(reinterpret_cast<BitMap *>(&pm), 1);
            benchmark::DoNotOptimize(out);
        });
}
BENCHMARK(DitheringAgainstAPlainLoop)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
