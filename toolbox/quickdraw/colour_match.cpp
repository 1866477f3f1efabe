/* Colour matching: from an RGB colour to a pixel value of the current
 * device and back, through the device's search procedures, a small cache,
 * its inverse table and, where a cell is shared, a search of the table;
 * table seeds; inverse tables. */
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"

#include <mac/Memory.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Turns RGB colours into pixel values of TheGDevice and back, and builds the inverse tables that
// make the indexed case quick. lg_qd_color2index asks the device's search procedures first, packs
// the pixel itself for direct maps, and otherwise goes through the cache and the inverse table.
// The colour table's ctSeed ties these together: lg_qd_ctabchanged gives it a new number, which
// makes cached answers and inverse table stale, and the next lookup rebuilds the latter through
// lg_qd_makeitable. That call also marks in the colour table which entries share a cell, and the
// lookup reads those marks to decide whether to search the whole table.
SInt16 lg_qd_err = 0;
// lg_qd_getctseed increments before it returns, so the first seed handed out is 1025. The grey
// ramps of lg_qd_getctable use their id, at most 63, as seed and so stay clear of these numbers.
SInt32 TableSeed = 1024;
const RGBColor RGBWhite = {0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor RGBBlack = {0, 0, 0};
// -1 means not known yet; black_white uses this pair only when both are 0 or more.
SInt16 lg_qd_black_index = -1;
SInt16 lg_qd_white_index = -1;
// Five bits for each component until lg_qd_initgdevice finds a 16-bit visual with other masks.
// Packing and unpacking both read this, so a change alters the meaning of 16-bit pixels already
// stored.
lg_qd_pixel_masks lg_qd_direct16_masks = {0x7C00, 0x03E0, 0x001F};

namespace {

bool same(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

/* The three most recent lookups of one (device, inverse table, colour
 * table) triple, most recent first. */
struct CacheSlot {
    RGBColor asked{};
    SInt32 index = 0;
    // The colour the table held at index when the answer was stored. A hit compares it with the
    // table again, which catches an entry that was rewritten without a new seed.
    RGBColor entry{};
    bool valid = false;
};
struct Cache {
    // The key is compared by handle address alone. Whoever frees one of these blocks has to flush
    // the cache, or a new block at the same address would match old answers.
    GDHandle device = nullptr;
    ITabHandle itab = nullptr;
    CTabHandle ctab = nullptr;
    SInt32 seed = 0; /* the table's seed when the answers were found */
    CacheSlot slots[3];

    void empty()
    {
        // Only the slots are dropped; the key stays, so the lookup in progress can store its
        // answer under it.
        for (CacheSlot &s : slots)
            s.valid = false;
    }
};
Cache cache;

/* A component of n bits at the mask's place, from its 16-bit value, and
 * back with its bits repeated down to 16. */
int mask_shift(UInt32 mask)
{
    int s = 0;
    // The test for a zero mask ends the loop, which would otherwise run for ever. For 0x03E0 the
    // result is 5.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int mask_bits(UInt32 mask)
{
    int n = 0;
    // Counts the run of set bits that starts at the lowest one; a gap would end the count. A zero
    // mask gives 0, which both callers treat as a missing component.
    for (mask >>= mask_shift(mask); mask & 1; mask >>= 1)
        ++n;
    return n;
}

UInt32 pack_component(UInt16 v, UInt32 mask)
{
    const int n = mask_bits(mask);
    if (n == 0)
        return 0;
    // Keeps the top n bits. With mask 0x03E0, n is 5, so 0xFFFF becomes 0x1F and then 0x03E0 once
    // shifted. From 16 bits on the value goes in whole, as 16 - n would be a negative shift.
    const UInt32 c = n >= 16 ? v : static_cast<UInt32>(v) >> (16 - n);
    return (c << mask_shift(mask)) & mask;
}

UInt16 unpack_component(UInt32 pixel, UInt32 mask)
{
    const int n = std::min(mask_bits(mask), 16);
    if (n == 0)
        return 0;
    const UInt32 c = (pixel & mask) >> mask_shift(mask);
    UInt32 v = 0;
    // Repeating the bits makes a full component come back as 0xFFFF and not 0xF800. With n = 5 and
    // c = 10101 in binary, four copies give the 20 bits 0xAD6B5, and the shift by 20 - 16 leaves
    // 0xAD6B.
    for (int filled = 0; filled < 16; filled += n)
        v = (v << n) | c;
    /* The last copy may reach past bit 15: keep the top 16 of what was
     * built. */
    const int built = ((16 + n - 1) / n) * n;
    return static_cast<UInt16>(v >> (built - 16));
}

} // namespace

UInt32 lg_qd_direct_pixel(const RGBColor &rgb, SInt16 pixelSize, SInt32 order)
{
    // At 16 bits the masks alone decide the layout and order is ignored.
    if (pixelSize == 16) {
        const lg_qd_pixel_masks &m = lg_qd_direct16_masks;
        return pack_component(rgb.red, m.red) | pack_component(rgb.green, m.green) |
               pack_component(rgb.blue, m.blue);
    }
    const UInt32 r = rgb.red >> 8, g = rgb.green >> 8, b = rgb.blue >> 8;
    // Pure red gives 0x00FF0000 by default, 0x000000FF for order 2, 0xFF000000 for order 3 and
    // 0x0000FF00 for order 4. The switch in lg_qd_direct_rgb undoes exactly these layouts, so the
    // two must change together.
    switch (order) {
    case 2: return b << 16 | g << 8 | r;
    case 3: return r << 24 | g << 16 | b << 8;
    case 4: return b << 24 | g << 16 | r << 8;
    default: return r << 16 | g << 8 | b;
    }
}

RGBColor lg_qd_direct_rgb(UInt32 pixel, SInt16 pixelSize, SInt32 order)
{
    if (pixelSize == 16) {
        const lg_qd_pixel_masks &m = lg_qd_direct16_masks;
        return {unpack_component(pixel, m.red), unpack_component(pixel, m.green), unpack_component(pixel, m.blue)};
    }
    // Multiplying by 257 writes the byte into both halves of the component: 0x80 becomes 0x8080
    // and 0xFF becomes 0xFFFF. Packing the result again gives the same byte.
    auto byte = [pixel](int k) { return static_cast<UInt16>(((pixel >> (8 * k)) & 0xFF) * 257); };
    switch (order) {
    case 2: return {byte(0), byte(1), byte(2)};
    case 3: return {byte(3), byte(2), byte(1)};
    case 4: return {byte(1), byte(2), byte(3)};
    default: return {byte(2), byte(1), byte(0)};
    }
}

namespace {

bool is_direct(SInt16 pixelSize)
{
    return pixelSize == 16 || pixelSize == 24 || pixelSize == 32;
}

/* The black and white indexes of a device: the X colormap's for the main
 * device once known, else by the table's first entry. */
void black_white(GDHandle gd, const ColorTable &t, SInt32 *black, SInt32 *white)
{
    if (gd == MainDevice && lg_qd_black_index >= 0 && lg_qd_white_index >= 0) {
        *black = lg_qd_black_index;
        *white = lg_qd_white_index;
        return;
    }
    // White sits at one end of the table and black at the other. With 256 entries and white first,
    // white is 0 and black is 255; otherwise the two are swapped.
    const bool first_white = t.ctSize >= 0 && same(t.ctTable[0].rgb, RGBWhite);
    *white = first_white ? 0 : t.ctSize;
    *black = first_white ? t.ctSize : 0;
}

bool reserved(const ColorTable &t, SInt32 index)
{
    // An index outside the table counts as not reserved, so an index of the X colormap beyond this
    // table can still be the answer.
    return index >= 0 && index <= t.ctSize && (static_cast<UInt16>(t.ctTable[index].value) & kLgEntryReserved);
}

UInt32 max_distance(const RGBColor &a, const RGBColor &b)
{
    // The largest of the three component differences, not their sum: (0, 0, 0) against (10, 200,
    // 30) gives 200. The components widen to int before the subtraction, so a negative difference
    // is kept for abs.
    return static_cast<UInt32>(std::max({std::abs(a.red - b.red), std::abs(a.green - b.green),
                                         std::abs(a.blue - b.blue)}));
}

/* An inverse table that can be read at its resolution. */
bool itab_usable(ITabHandle itab)
{
    if (!itab || !*itab)
        return false;
    // A new device's inverse table is zeroed, so its resolution of 0 fails here until
    // lg_qd_makeitable has filled it. The size test keeps lookups inside the block, which needs
    // 4096 cells at resolution 4.
    const SInt16 res = (**itab).iTabRes;
    return res >= 3 && res <= 5 &&
           GetHandleSize(reinterpret_cast<Handle>(itab)) >= static_cast<Size>(lg_qd_itab_bytes(res));
}

/* Rebuilds the device's inverse table when its seed is stale. */
void refresh(GDHandle gd, ITabHandle itab, CTabHandle ctab)
{
    // lg_qd_makeitable can return without building anything, for want of memory or because of the
    // resolution, so callers test itab_usable after this.
    if ((**itab).iTabSeed != (**ctab).ctSeed)
        lg_qd_makeitable(ctab, itab, (**gd).gdResPref);
}

} // namespace

SInt16 lg_qd_qderror()
{
    return lg_qd_err;
}

void lg_qd_colour_cache_flush()
{
    // The key goes as well as the slots, so the next lookup starts afresh even if a new block
    // takes a freed one's address.
    cache = Cache{};
}

/* ---- Seeds ----------------------------------------------------------------- */

SInt32 lg_qd_getctseed()
{
    return ++TableSeed;
}

void lg_qd_ctabchanged(CTabHandle ctab)
{
    if (!ctab || !*ctab)
        return;
    (**ctab).ctSeed = lg_qd_getctseed();
}

void lg_qd_pixpatchanged(PixPatHandle ppat)
{
    if (ppat && *ppat)
        (**ppat).patXValid = -1;
}

void lg_qd_portchanged(GrafPtr) {}

void lg_qd_gdevicechanged(GDHandle) {}

/* ---- Colour to index and back --------------------------------------------- */

SInt32 lg_qd_color2index(const RGBColor *rgbp)
{
    if (!rgbp)
        return 0;
    // The search procedures get the address of this copy. If one changes it, the later steps match
    // the changed colour while the caller's stays as it was.
    RGBColor rgb = *rgbp;
    GDHandle gd = TheGDevice;
    if (!gd)
        return same(rgb, RGBWhite) ? 0 : 1;
    for (Handle e = reinterpret_cast<Handle>((**gd).gdSearchProc); e;) {
        // The element is copied out before the call, so the step to the next one does not depend
        // on where the block lies once the procedure returns.
        const SProcRec rec = *reinterpret_cast<SProcPtr>(*e);
        SInt32 position = 0;
        // The first procedure to return true settles the answer, which goes back as it is, without
        // the cache or the colour table.
        if (rec.srchProc && rec.srchProc(&rgb, &position))
            return position;
        e = rec.nxtSrch;
    }
    PixMapHandle pm = (**gd).gdPMap;
    // pmReserved carries the byte order that lg_qd_initgdevice stored in the map.
    if (pm && is_direct((**pm).pixelSize))
        return static_cast<SInt32>(lg_qd_direct_pixel(rgb, (**pm).pixelSize, (**pm).pmReserved));
    CTabHandle ctab = pm ? (**pm).pmTable : nullptr;
    ITabHandle itab = (**gd).gdITable;
    if (!itab || !ctab || !*ctab)
        return same(rgb, RGBWhite) ? 0 : 1;

    /* A new seed empties the cache too: a better entry may have come in
     * while the answered one stayed as it was. */
    if (cache.device == gd && cache.itab == itab && cache.ctab == ctab && cache.seed == (**ctab).ctSeed) {
        for (int k = 0; k < 3; ++k) {
            CacheSlot &slot = cache.slots[k];
            if (!slot.valid || !same(slot.asked, rgb))
                continue;
            const ColorTable &t = **ctab;
            if (slot.index >= 0 && slot.index <= t.ctSize && same(t.ctTable[slot.index].rgb, slot.entry)) {
                // Moves the hit to the front and keeps the order of the rest: a hit on C in A, B,
                // C gives C, A, B. After that slot refers to another answer, which is why the
                // result is read from slots[0].
                if (k > 0)
                    std::rotate(cache.slots, cache.slots + k, cache.slots + k + 1);
                return cache.slots[0].index;
            }
            // One entry that no longer matches puts the other answers in doubt too, so all are
            // dropped and the colour is looked up anew.
            cache.empty();
            break;
        }
    } else {
        cache.device = gd;
        cache.itab = itab;
        cache.ctab = ctab;
        cache.seed = (**ctab).ctSeed;
        cache.empty();
    }

    // Must come before the references below are taken: a rebuild may resize the inverse table,
    // which can move the block.
    refresh(gd, itab, ctab);
    if (!itab_usable(itab))
        return same(rgb, RGBWhite) ? 0 : 1;
    const ITab &it = **itab;
    const ColorTable &t = **ctab;
    SInt32 chosen = it.iTTable[lg_qd_itable_index(rgb, it.iTabRes)];
    // The inverse table may name an entry past the end of a colour table that is now shorter. The
    // fallback answer 0 is not cached.
    if (chosen > t.ctSize) {
        lg_warning("Color2Index: the inverse table names entry %d", static_cast<int>(chosen));
        lg_warning("Color2Index: the colour table has %d entries", t.ctSize + 1);
        return 0;
    }
    // A shared cell names just one of its entries, so the nearest is searched for. If the cell
    // names entry 7 at distance 300 and entry 9 is at 40, 9 is taken. A tie keeps the earlier
    // choice, and distance 0 ends the loop. Tables of two entries are always searched.
    if ((static_cast<UInt16>(t.ctTable[chosen].value) & kLgEntryShared) || t.ctSize == 1) {
        UInt32 best = max_distance(rgb, t.ctTable[chosen].rgb);
        for (SInt32 i = 0; i <= t.ctSize && best != 0; ++i) {
            const UInt32 d = max_distance(rgb, t.ctTable[i].rgb);
            if (d < best) {
                best = d;
                chosen = i;
            }
        }
    }
    SInt32 black = 0, white = 0;
    black_white(gd, t, &black, &white);
    const RGBColor entry = t.ctTable[chosen].rgb;
    SInt32 result = chosen;
    // Black and white are drawn with the device's own indexes even if the table holds them twice:
    // with black at 5 and 255 and the device's black at 255, the answer is 255. A reserved entry
    // is not used in this way.
    if (same(entry, RGBBlack) && !reserved(t, black))
        result = black;
    else if (same(entry, RGBWhite) && !reserved(t, white))
        result = white;

    // The oldest answer falls out of the last slot.
    cache.slots[2] = cache.slots[1];
    cache.slots[1] = cache.slots[0];
    cache.slots[0] = {rgb, result, result >= 0 && result <= t.ctSize ? t.ctTable[result].rgb : entry, true};
    return result;
}

void lg_qd_index2color(SInt32 index, RGBColor *rgb)
{
    if (!rgb)
        return;
    GDHandle gd = TheGDevice;
    // Without a device, a pixel map or a usable table the caller's colour stays untouched, so it
    // should hold a sensible value beforehand.
    PixMapHandle pm = gd ? (**gd).gdPMap : nullptr;
    if (!pm)
        return;
    if (is_direct((**pm).pixelSize)) {
        *rgb = lg_qd_direct_rgb(static_cast<UInt32>(index), (**pm).pixelSize, (**pm).pmReserved);
        return;
    }
    CTabHandle ctab = (**pm).pmTable;
    if (!ctab || !*ctab || (**ctab).ctSize < 0)
        return;
    // An index outside the table reads entry 0.
    const ColorTable &t = **ctab;
    *rgb = t.ctTable[index >= 0 && index <= t.ctSize ? index : 0].rgb;
}

Boolean lg_qd_realcolor(const RGBColor *rgb)
{
    GDHandle gd = TheGDevice;
    if (!rgb || !gd)
        return false;
    CTabHandle ctab = lg_qd_device_ctab(gd);
    ITabHandle itab = (**gd).gdITable;
    if (!ctab || !itab)
        return false;
    refresh(gd, itab, ctab);
    if (!itab_usable(itab))
        return false;
    return (**itab).iTTable[lg_qd_itable_index(*rgb, (**itab).iTabRes)] != 0;
}

void lg_qd_invertcolor(RGBColor *rgb)
{
    GDHandle gd = TheGDevice;
    if (!rgb || !gd)
        return;
    bool done = false;
    for (Handle e = reinterpret_cast<Handle>((**gd).gdCompProc); e && !done;) {
        const CProcRec rec = *reinterpret_cast<CProcPtr>(*e);
        // The procedures are asked in list order until one returns true; if none does, the plain
        // complement below applies.
        done = rec.compProc && rec.compProc(rgb);
        e = rec.nxtComp;
    }
    if (!done) {
        rgb->red = static_cast<UInt16>(65535 - rgb->red);
        rgb->green = static_cast<UInt16>(65535 - rgb->green);
        rgb->blue = static_cast<UInt16>(65535 - rgb->blue);
    }
    // Rounds the result to a colour the device can show. On a black and white table, 0x2000 grey
    // becomes 0xDFFF and then 0xFFFF, as white is the nearer entry.
    lg_qd_index2color(lg_qd_color2index(rgb), rgb);
}

void lg_qd_getsubtable(CTabHandle, SInt16 iTabRes, CTabHandle targetTbl)
{
    if (!targetTbl)
        return;
    auto itab = reinterpret_cast<ITabHandle>(NewHandle(0));
    if (!itab) {
        lg_warning("GetSubTable: out of memory");
        return;
    }
    lg_qd_makeitable(targetTbl, itab, iTabRes);
    DisposeHandle(reinterpret_cast<Handle>(itab));
}

/* ---- Inverse tables ---------------------------------------------------------- */

void lg_qd_makeitable(CTabHandle cTabH, ITabHandle iTabH, SInt16 res)
{
    // Nil handles and a resolution of 0 stand for those of TheGDevice. A resolution outside 3 to 5
    // after that ends the call with lg_qd_err unchanged.
    GDHandle gd = TheGDevice;
    if (!iTabH)
        iTabH = gd ? (**gd).gdITable : nullptr;
    if (!cTabH)
        cTabH = lg_qd_device_ctab(gd);
    if (res == 0)
        res = gd ? (**gd).gdResPref : 0;
    if (res < 3 || res > 5 || !iTabH || !cTabH || !*cTabH)
        return;
    const auto bytes = static_cast<Size>(lg_qd_itab_bytes(res));
    // The size is settled before the seed is written. If the resize fails, the old seed stays and
    // a stale table is tried again at the next lookup.
    if (GetHandleSize(reinterpret_cast<Handle>(iTabH)) != bytes) {
        SetHandleSize(reinterpret_cast<Handle>(iTabH), bytes);
        if (const OSErr err = MemError()) {
            lg_qd_err = err;
            return;
        }
    }
    (**iTabH).iTabSeed = (**cTabH).ctSeed;
    (**iTabH).iTabRes = res;
    lg_qd_err = 0;
    // Three components of res bits each index the cells: resolution 4 gives 4096 cells and a work
    // block of 16384 bytes.
    const std::size_t cells = std::size_t{1} << (3 * res);
    std::memset((**iTabH).iTTable, 0, cells);
    Ptr work = NewPtr(static_cast<Size>(4 * cells));
    if (!work) {
        lg_qd_err = memFullErr;
        return;
    }
    /* A cell holds one byte: only the first 256 entries can be named. */
    const SInt16 n = static_cast<SInt16>(std::min((**cTabH).ctSize + 1, 256));
    lg_qd_inv_cmap(n, (**cTabH).ctTable, res, reinterpret_cast<UInt32 *>(work), (**iTabH).iTTable);
    DisposePtr(work);

    ColorTable &t = **cTabH;
    // Marks of an earlier build go first, since another resolution or changed colours share other
    // cells. The other bits of value, such as the reserved flag, are kept.
    for (SInt16 i = 0; i < n; ++i)
        t.ctTable[i].value = static_cast<SInt16>(static_cast<UInt16>(t.ctTable[i].value) & ~kLgEntryShared);
    for (SInt16 i = 0; i < n; ++i) {
        // If an entry's own cell names another entry, the two share it, and the mark goes on the
        // one named because that is what a lookup finds. When 3 and 8 fall in one cell that names
        // 3, the pass for 8 marks 3.
        const UInt8 k = (**iTabH).iTTable[lg_qd_itable_index(t.ctTable[i].rgb, res)];
        if (k != i && k < n)
            t.ctTable[k].value = static_cast<SInt16>(static_cast<UInt16>(t.ctTable[k].value) | kLgEntryShared);
    }
}
