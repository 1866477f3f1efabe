/* Showing colours a device cannot show: error diffusion of a deep pixel
 * map to one bit, and RGB patterns made by an ordered dither over a cube of
 * five levels per component. Also the conversions between Mac rectangles
 * and colours and the X back end's {x, y, width, height} rectangles and
 * 0-1 colours. */
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/pixel_access.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"

#include <mac/Memory.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

/* ---- Rectangles and colours of the X back end ------------------------------- */

void lg_qd_mac_to_ps_rect(const Rect *r, lg_ps_rect *out)
{
    *out = {r->left, r->top, static_cast<SInt16>(r->right - r->left), static_cast<SInt16>(r->bottom - r->top)};
}

// Right and bottom come from adding the size to the origin: x 10, y 20, width 30, height 40 gives
// left 10, top 20, right 40, bottom 60.
void lg_qd_ps_to_mac_rect(const lg_ps_rect *r, Rect *out)
{
    *out = {r->y, r->x, static_cast<SInt16>(r->y + r->height), static_cast<SInt16>(r->x + r->width)};
}

// Dividing by 65535 rather than 65536 makes a full component come out as exactly 1.0.
void lg_qd_mac_to_ps_rgb(const RGBColor *rgb, float out[3])
{
    out[0] = rgb->red / 65535.0f;
    out[1] = rgb->green / 65535.0f;
    out[2] = rgb->blue / 65535.0f;
}

// Components are truncated, not rounded: 0.5 gives 32767. Nothing clamps them, so the input must
// already lie within 0-1.
void lg_qd_ps_to_mac_rgb(const float f[3], RGBColor *rgb)
{
    *rgb = {static_cast<UInt16>(static_cast<int>(f[0] * 65535)), static_cast<UInt16>(static_cast<int>(f[1] * 65535)),
            static_cast<UInt16>(static_cast<int>(f[2] * 65535))};
}

/* ---- Error diffusion to one bit ------------------------------------------------ */

namespace {

/* The work pixel map, its pixels and its table, reused by every call. */
PixMapHandle work_map = nullptr;
// These blocks back the map that lg_qd_dither hands out, so a result holds only until the next
// call that dithers.
Handle work_pixels = nullptr;
CTabHandle work_table = nullptr;

// The handle is unlocked first because a locked block cannot move to grow. Success may have moved
// the block, so pointers taken from the handle earlier are stale, and the handle is left unlocked.
bool resize(Handle h, Size size)
{
    HUnlock(h);
    SetHandleSize(h, size);
    return MemError() == noErr;
}

/* A new or resized work pixel map for a one-bit image of the source's
 * bounds; nil when memory ran out. */
PixMap *work_pixmap(const PixMap &src)
{
    const std::int32_t width = src.bounds.right - src.bounds.left;
    const std::int32_t height = src.bounds.bottom - src.bounds.top;
    // One-bit rows are padded to whole 16-bit words: a width of 17 needs two words, so 4 bytes.
    const std::int32_t row = ((width + 15) >> 4) * 2;
    const Size bytes = static_cast<Size>(row) * height;
    if (!work_map)
        work_map = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    // Each block is tried only once the one before it exists. Those obtained stay in the statics,
    // so a call after a failure asks only for what is still lacking.
    if (work_map && !work_pixels)
        work_pixels = NewHandle(0);
    if (work_pixels && !work_table)
        work_table = reinterpret_cast<CTabHandle>(NewHandle(0));
    if (!work_map || !work_pixels || !work_table)
        return nullptr;
    // Both resizes come before any handle is dereferenced below, since either may move memory.
    if (!resize(work_pixels, bytes) || !resize(reinterpret_cast<Handle>(work_table), lg_qd_ctab_bytes(2)))
        return nullptr;
    // The map keeps a raw pointer to these pixels, so they stay locked after the return, until the
    // next call's resize unlocks them.
    HLock(work_pixels);
    // Alternating black and white pixels are what the caller sees if the diffusion cannot get its
    // error rows.
    std::memset(*work_pixels, 0xAA, static_cast<std::size_t>(bytes));
    ColorTable &t = **work_table;
    t.ctSeed = 0;
    t.ctFlags = 0;
    t.ctSize = 1;
    // Index 0 is white and 1 is black; the diffusion loop relies on this when it writes 1 for a
    // dark pixel. ctSize is the last index, not the count.
    t.ctTable[0] = {0, RGBWhite};
    t.ctTable[1] = {1, RGBBlack};
    HLock(reinterpret_cast<Handle>(work_map));
    PixMap &m = **work_map;
    m.baseAddr = *work_pixels;
    m.rowBytes = static_cast<SInt16>(row | 0x8000);
    m.bounds = src.bounds;
    m.pmVersion = src.pmVersion;
    m.packType = src.packType;
    m.packSize = src.packSize;
    m.hRes = src.hRes;
    m.vRes = src.vRes;
    m.planeBytes = src.planeBytes;
    m.pixelType = 0;
    m.pixelSize = 1;
    m.cmpCount = 1;
    m.cmpSize = 1;
    m.pmTable = work_table;
    m.pmReserved = 0;
    return &m;
}

/* The colour of a source pixel. */
RGBColor source_colour(const PixMap &src, UInt32 p)
{
    switch (src.pixelSize) {
    case 16: {
        // Copies the top bits into the low ones so that five bits span the full range: 31 becomes
        // 255 and then 65535, 16 becomes 132 and then 33924.
        auto expand = [](UInt32 c) { return static_cast<UInt16>(((c << 3) | (c >> 2)) * 257); };
        return {expand((p >> 10) & 31), expand((p >> 5) & 31), expand(p & 31)};
    }
    case 32:
        return lg_qd_direct_rgb(p, 32, src.pmReserved);
    default: {
        CTabHandle t = src.pmTable;
        if (!t || !*t || (**t).ctSize < 0)
            return RGBBlack;
        // The pixel selects an entry by position, not by its value field; an index past the table
        // falls back to entry 0.
        return (**t).ctTable[p <= static_cast<UInt32>((**t).ctSize) ? p : 0].rgb;
    }
    }
}

} // namespace

// Returns the argument itself when there is nothing to dither, nil when the work map cannot be
// had, and otherwise the shared work map, which the caller must not dispose of.
BitMap *lg_qd_dither(BitMap *bits, SInt16 newDepth)
{
    if (!bits)
        return bits;
    const UInt16 kind = static_cast<UInt16>(bits->rowBytes) & 0xC000;
    const PixMap *src = nullptr;
    if (kind == 0x8000) {
        src = reinterpret_cast<const PixMap *>(bits);
    } else if (kind == 0xC000) {
        auto pm = reinterpret_cast<PixMapHandle>(bits->baseAddr);
        if (!pm || !*pm)
            return bits;
        src = *pm;
    } else {
        return bits;
    }
    if (newDepth != 1 || src->pixelSize <= 1 || !src->baseAddr)
        return bits;
    // Copied by value because work_pixmap allocates, which can move the block src points into.
    const PixMap source = *src;
    PixMap *out = work_pixmap(source);
    if (!out)
        return nullptr;
    const std::int32_t width = source.bounds.right - source.bounds.left;
    const std::int32_t height = source.bounds.bottom - source.bounds.top;
    if (width <= 0 || height <= 0)
        return reinterpret_cast<BitMap *>(out);
    // Two rows of carried error swap roles by the parity of y: one holds what the previous line
    // pushed down, the other collects for the next line and so must be cleared first.
    std::vector<SInt32> rows[2];
    try {
        rows[0].assign(static_cast<std::size_t>(width) + 1, 0);
        rows[1].assign(static_cast<std::size_t>(width) + 1, 0);
    } catch (const std::bad_alloc &) {
        lg_qd_err = memFullErr;
        return reinterpret_cast<BitMap *>(out);
    }
    const std::int32_t src_row = source.rowBytes & 0x3FFF;
    const std::int32_t out_row = out->rowBytes & 0x3FFF;
    for (std::int32_t y = 0; y < height; ++y) {
        std::vector<SInt32> &cur = rows[y & 1];
        std::vector<SInt32> &next = rows[(y + 1) & 1];
        std::fill(next.begin(), next.end(), 0);
        const auto *s = reinterpret_cast<const UInt8 *>(source.baseAddr) + static_cast<std::size_t>(y) * src_row;
        auto *d = reinterpret_cast<UInt8 *>(out->baseAddr) + static_cast<std::size_t>(y) * out_row;
        for (std::int32_t x = 0; x < width; ++x) {
            const RGBColor c = source_colour(source, lg::get_pixel(s, x, source.pixelSize));
            // Lightness is the midpoint of the largest and smallest components, so pure red counts
            // as 32767. The sum is made in int and cannot overflow 16 bits.
            const SInt32 intensity = (std::max({c.red, c.green, c.blue}) + std::min({c.red, c.green, c.blue})) / 2;
            const SInt32 value = std::clamp<SInt32>(intensity + cur[static_cast<std::size_t>(x)], 0, 65535);
            cur[static_cast<std::size_t>(x)] = 0;
            SInt32 err;
            // The error is the brightness wanted less the brightness drawn: 20000 turns black and
            // carries 20000, 40000 turns white and carries -25535.
            if (value < 32768) {
                lg::put_pixel(d, x, 1, 1);
                err = value;
            } else {
                lg::put_pixel(d, x, 1, 0);
                err = value - 65535;
            }
            const SInt32 right = err * 5 / 16, below_left = err * 7 / 16, below = err * 3 / 16;
            // The last share, nominally 1/16, is taken as the remainder so that truncation loses
            // nothing: an error of 100 splits into 31, 43, 18 and 8.
            const SInt32 below_right = err - right - below_left - below;
            // Shares that would fall beyond the left or right edge are dropped.
            if (x + 1 < width) {
                cur[static_cast<std::size_t>(x) + 1] += right;
                next[static_cast<std::size_t>(x) + 1] += below_right;
            }
            if (x > 0)
                next[static_cast<std::size_t>(x) - 1] += below_left;
            next[static_cast<std::size_t>(x)] += below;
        }
    }
    return reinterpret_cast<BitMap *>(out);
}

/* ---- RGB patterns ------------------------------------------------------------ */

namespace {

constexpr int kLevels = 5;
// A permutation of 0-15, used both for the fine 4 x 4 threshold pattern and for the small offsets
// between its 16 repeats.
constexpr int kBase[4][4] = {{0, 14, 3, 13}, {11, 5, 8, 6}, {12, 2, 15, 1}, {7, 9, 4, 10}};

// For an 8-bit component, divN is the cube level at or below it and modN the remainder; magic
// holds the threshold that decides between that level and the next. rgbmap gives the 8-bit colour
// of each cube index.
struct DitherTables {
    UInt8 rgbmap[kLevels * kLevels * kLevels][3];
    int divN[256];
    int modN[256];
    int magic[16][16];
};

const DitherTables &dither_tables()
{
    static const DitherTables tables = [] {
        DitherTables t{};
        const double gamma = 1.0;
        int g[256];
        for (int i = 0; i < 256; ++i)
            g[i] = static_cast<int>(255.0 * std::pow(i / 255.0, 1.0 / gamma) + 0.5);
        // The step is 63.75, which puts the five levels at 0, 64, 128, 191 and 255.
        const double n = 255.0 / (kLevels - 1);
        for (int i = 0; i < kLevels * kLevels * kLevels; ++i) {
            t.rgbmap[i][0] = static_cast<UInt8>(g[static_cast<int>(0.5 + (i % kLevels) * n)]);
            t.rgbmap[i][1] = static_cast<UInt8>(g[static_cast<int>(0.5 + ((i / kLevels) % kLevels) * n)]);
            t.rgbmap[i][2] = static_cast<UInt8>(g[static_cast<int>(0.5 + ((i / (kLevels * kLevels)) % kLevels) * n)]);
        }
        for (int i = 0; i < 256; ++i) {
            // For example, 100 gives level 1 and remainder 37.
            t.divN[i] = static_cast<int>(i / n);
            t.modN[i] = i - static_cast<int>(n * t.divN[i]);
        }
        // 255 is already at level 4; a remainder above a threshold would push it to level 5,
        // outside the cube.
        t.modN[255] = 0;
        /* The Part's rounding needs base[k][l] / 16 in floating point. */
        const double f = (n - 1) / 16.0;
        // i and j choose the main threshold, k and l add less than one step of it, so the 4 x 4
        // tiles differ slightly. Thresholds run from 0 to 63.
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 4; ++l)
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        t.magic[4 * k + i][4 * l + j] =
                            static_cast<int>(0.5 + kBase[i][j] * f + kBase[k][l] / 16.0 * f);
        return t;
    }();
    return tables;
}

// The largest difference in a single component decides, and 4096 still passes. The 16-bit
// components promote to int, so the differences keep their sign for abs.
bool near_enough(const RGBColor &a, const RGBColor &b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)}) < 4097;
}

} // namespace

// Chooses between a type 2 pattern, which carries just the colour in its table, and a type 1
// pattern of 16 x 16 dithered pixels. Either way patXValid ends as -1, so that an earlier
// expansion of the pattern is not reused.
void lg_qd_makergbpat(PixPatHandle ppat, const RGBColor *rgbp)
{
    if (!ppat || !*ppat || !rgbp || !(**ppat).patMap || !*(**ppat).patMap)
        return;
    // Copied first, since the allocations below could move a block rgbp points into.
    const RGBColor rgb = *rgbp;
    const DitherTables &t = dither_tables();
    PixMapHandle map = (**ppat).patMap;
    (**map).baseAddr = nullptr;
    if (!(**map).pmTable) {
        (**map).pmTable = reinterpret_cast<CTabHandle>(NewHandle(0));
        if (!(**map).pmTable) {
            lg_warning("MakeRGBPat: out of memory");
            return;
        }
    }
    auto table = reinterpret_cast<Handle>((**map).pmTable);

    GDHandle gd = TheGDevice;
    // Without a device or its pixel map the depth counts as 1, which leaves the single-colour road
    // to greys.
    const SInt16 device_depth = gd && (**gd).gdPMap ? (**(**gd).gdPMap).pixelSize : 1;
    if (device_depth > 8 || (rgb.red == rgb.green && rgb.green == rgb.blue)) {
        RGBColor c = rgb;
        // The trip through an index and back yields the colour the device would really show for
        // the request.
        lg_qd_index2color(lg_qd_color2index(&rgb), &c);
        if (near_enough(rgb, c)) {
            (**ppat).patType = 2;
            if (!resize(table, lg_qd_ctab_bytes(5))) {
                lg_warning("MakeRGBPat: the colour table could not be resized (%d)", MemError());
                return;
            }
            std::memset(*table, 0, lg_qd_ctab_bytes(5));
            ColorTable &ct = **(**map).pmTable;
            ct.ctSize = 4;
            // Entry 4 keeps the colour exactly as requested, not the device's match.
            ct.ctTable[4] = {4, rgb};
            (**ppat).patXValid = -1;
            return;
        }
    }

    (**ppat).patType = 1;
    if (!resize(table, lg_qd_ctab_bytes(256))) {
        lg_warning("MakeRGBPat: the colour table could not be resized (%d)", MemError());
        return;
    }
    Handle data = (**ppat).patData;
    if (!data || !resize(data, 256)) {
        lg_warning("MakeRGBPat: the pattern could not be resized (%d)", MemError());
        return;
    }
    std::memset(*table, 0, lg_qd_ctab_bytes(256));
    // The table, map and pixel pointers are taken only after the last resize, because these
    // handles are not locked.
    ColorTable &ct = **(**map).pmTable;
    ct.ctSize = 255;
    // A value of 0xFFFF marks an entry no pixel has used yet; the loop below fills entries as they
    // first appear.
    for (int i = 0; i < 255; ++i)
        ct.ctTable[i].value = static_cast<SInt16>(0xFFFF);
    PixMap &m = **map;
    m.rowBytes = static_cast<SInt16>(16 | 0x8000);
    m.bounds = {0, 0, 16, 16};
    m.pixelType = 0;
    m.pixelSize = 8;
    m.cmpCount = 1;
    m.cmpSize = 8;
    const int r = rgb.red >> 8, g = rgb.green >> 8, b = rgb.blue >> 8;
    auto *pixels = reinterpret_cast<UInt8 *>(*data);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int level = t.magic[x][y];
            // A component of 100 gets level 2 where the threshold is below 37 and level 1
            // elsewhere, so the tile averages out near 100. A remainder of 0 never exceeds a
            // threshold, so exact levels stay flat.
            auto d = [&](int v) { return t.divN[v] + (t.modN[v] > level ? 1 : 0); };
            // Red counts ones, green fives and blue twenty-fives; the highest index is 4 + 20 +
            // 100 = 124, well inside the table.
            const int index = d(r) + kLevels * d(g) + kLevels * kLevels * d(b);
            pixels[y * 16 + x] = static_cast<UInt8>(index);
            ColorSpec &e = ct.ctTable[index];
            if (static_cast<UInt16>(e.value) == 0xFFFF) {
                e.value = 0;
                e.rgb = {static_cast<UInt16>(t.rgbmap[index][0] * 256), static_cast<UInt16>(t.rgbmap[index][1] * 256),
                         static_cast<UInt16>(t.rgbmap[index][2] * 256)};
            }
        }
    }
    (**ppat).patXValid = -1;
}
