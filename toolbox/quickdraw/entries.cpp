/* Colour table entries of the current device, and the main device's table
 * mirrored into the X colormap: entry i of the table is X pixel i. */
#include "toolbox/quickdraw/entries.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {


/* The current device's table when the device is indexed, else nil. */
CTabHandle indexed_table()
{
    GDHandle gd = TheGDevice;
    // Several tests guard this: no device, an empty device handle, a nonzero gdType, and below
    // them a missing or empty table. Callers can therefore dereference a non-nil result twice
    // without testing it again.
    if (!gd || !*gd || (**gd).gdType != 0)
        return nullptr;
    CTabHandle t = lg_qd_device_ctab(gd);
    return (t && *t) ? t : nullptr;
}

UInt16 flags_of(const ColorSpec &c)
{
    return static_cast<UInt16>(c.value);
}

/* The entries queued for the X colormap by one call. */
struct Pushed {
    // The two vectors run in step: pixels[k] goes with the three floats starting at rgb[3 * k].
    // Entries must be queued through add, or the pairing that send_if_main relies on is lost.
    std::vector<std::uint32_t> pixels;
    std::vector<float> rgb;

    void add(SInt32 index, const RGBColor &c)
    {
        pixels.push_back(static_cast<std::uint32_t>(index));
        rgb.push_back(c.red / 65535.0f);
        rgb.push_back(c.green / 65535.0f);
        rgb.push_back(c.blue / 65535.0f);
    }
    void send_if_main(GDHandle gd) const
    {
        // Tables of other devices do not drive the X colormap, so their changes stay in memory. An
        // empty queue is dropped as well, before data() is asked for its pointers.
        if (gd != MainDevice || pixels.empty())
            return;
        gui_pixel_set(static_cast<int>(pixels.size()), pixels.data(),
                      reinterpret_cast<const float(*)[3]>(rgb.data()));
    }
};

bool same(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Measures each entry by its largest component difference and keeps the smallest, passing over
// entries that carry a flag in skip. With differences 300, 200 and 200 the result is index 2,
// because an equal distance replaces the earlier find. An exact match ends the search at once, so
// among identical exact colours the first one wins.
SInt32 closest(const RGBColor *rgb, CTabHandle ctab, UInt16 skip)
{
    if (!rgb || !ctab || !*ctab || (**ctab).ctSize < 0)
        return -1;
    const ColorTable &t = **ctab;
    SInt32 best = -1;
    // 65535 is the largest difference two components can have, and the test below accepts
    // equality. Any entry that is not skipped therefore qualifies, and -1 means that there was
    // none.
    SInt32 best_d = 65535;
    for (SInt32 i = 0; i <= t.ctSize; ++i) {
        if (flags_of(t.ctTable[i]) & skip)
            continue;
        const RGBColor &e = t.ctTable[i].rgb;
        const SInt32 d = std::max({std::abs(e.red - rgb->red), std::abs(e.green - rgb->green),
                                   std::abs(e.blue - rgb->blue)});
        if (d <= best_d) {
            best_d = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

/* Sets or clears one flag of an entry of the current device's table;
 * setting one already set is a protection error. */
bool change_flag(SInt16 index, bool set, UInt16 flag)
{
    CTabHandle t = indexed_table();
    // Flags may also be changed on a device that is not indexed, as long as it has a table. The
    // colour writes in lg_qd_setentries have no such second try.
    if (!t) {
        GDHandle gd = TheGDevice;
        t = gd && *gd ? lg_qd_device_ctab(gd) : nullptr;
    }
    // A missing table or a bad index returns false and leaves lg_qd_err as it was; a repeated set,
    // below, reports cProtectErr. Clearing a flag that is not set counts as success.
    if (!t || !*t || index < 0 || index > (**t).ctSize)
        return false;
    ColorSpec &e = (**t).ctTable[index];
    if (set && (flags_of(e) & flag)) {
        lg_qd_err = cProtectErr;
        return false;
    }
    e.value = static_cast<SInt16>(set ? (flags_of(e) | flag) : (flags_of(e) & ~flag));
    lg_qd_err = 0;
    return true;
}

} // namespace

void lg_qd_setentries(SInt16 start, SInt16 count, CSpecArray aTable)
{
    GDHandle gd = TheGDevice;
    CTabHandle t = indexed_table();
    if (!t || !aTable || count < 0)
        return;
    const SInt32 size = (**t).ctSize;
    /* The whole request is checked before anything is written, so that a
     * refused one changes nothing. */
    std::vector<SInt32> targets;
    // A run of entries is cut at the end of the table. With start 250, count 10 and size 255, the
    // targets are 250 to 255 and the first six records of aTable are used. The sum is computed as
    // an int, so it cannot wrap at 16 bits.
    if (start >= 0) {
        for (SInt32 i = start; i <= std::min<SInt32>(start + count, size); ++i)
            targets.push_back(i);
    } else {
        // In list mode each record names its own entry, and one index out of range refuses the
        // whole list. Nothing has been written yet, and lg_qd_err is not touched.
        for (SInt32 i = 0; i <= count; ++i) {
            const SInt32 index = aTable[i].value;
            if (index < 0 || index > size)
                return;
            targets.push_back(index);
        }
    }
    // A second pass over the complete target list, so a protected entry at the end of the request
    // still stops the entries before it from changing.
    for (SInt32 index : targets)
        if (flags_of((**t).ctTable[index]) & kLgEntryProtected) {
            lg_qd_err = cProtectErr;
            return;
        }
    Pushed pushed;
    const SInt16 id = static_cast<SInt16>((**gd).gdID & 0xFF);
    for (std::size_t k = 0; k < targets.size(); ++k) {
        ColorSpec &e = (**t).ctTable[targets[k]];
        e.rgb = aTable[k].rgb;
        // The reserved flag survives a colour change, and the rest of the word becomes the low
        // byte of the device's gdID. The protected flag needs no care, since protected targets
        // were refused above.
        e.value = static_cast<SInt16>((flags_of(e) & kLgEntryReserved) | static_cast<UInt16>(id));
        pushed.add(targets[k], e.rgb);
    }
    // All the new colours go to X in one call, after the table itself is complete.
    pushed.send_if_main(gd);
    lg_qd_ctabchanged(t);
    lg_qd_err = 0;
}

void lg_qd_saveentries(CTabHandle srcTable, CTabHandle resultTable, ReqListRec *selection)
{
    // A nil source stands for the current device's indexed table. If there is none, the next test
    // returns before lg_qd_err is reset.
    if (!srcTable)
        srcTable = indexed_table();
    if (!srcTable || !*srcTable || !resultTable || !*resultTable || !selection)
        return;
    lg_qd_err = 0;
    for (SInt32 k = 0; k < selection->reqLSize; ++k) {
        const SInt16 e = selection->reqLData[k];
        if (e < 0 || e > (**srcTable).ctSize || e > (**resultTable).ctSize) {
            // The error replaces the index in the caller's list, which shows which requests
            // failed, and the remaining ones are still served. The list must be filled again
            // before it is reused, since the failed indexes are gone.
            selection->reqLData[k] = cRangeErr;
            lg_qd_err = cRangeErr;
            continue;
        }
        (**resultTable).ctTable[e] = (**srcTable).ctTable[e];
    }
}

void lg_qd_restoreentries(CTabHandle srcTable, CTabHandle dstTable, ReqListRec *selection)
{
    if (!srcTable || !*srcTable || !selection)
        return;
    GDHandle gd = TheGDevice;
    CTabHandle device = indexed_table();
    // A nil destination and the device's own table, passed explicitly, are treated alike: both
    // queue their changes for X.
    const bool to_device = !dstTable || dstTable == device;
    if (to_device)
        dstTable = device;
    if (!dstTable || !*dstTable)
        return;
    lg_qd_err = 0;
    Pushed pushed;
    for (SInt32 k = 0; k < selection->reqLSize; ++k) {
        const SInt16 e = selection->reqLData[k];
        if (e < 0 || e > (**srcTable).ctSize || e > (**dstTable).ctSize) {
            selection->reqLData[k] = cRangeErr;
            lg_qd_err = cRangeErr;
            continue;
        }
        ColorSpec &d = (**dstTable).ctTable[e];
        const ColorSpec &s = (**srcTable).ctTable[e];
        // A device entry that already shows the wanted colour is passed over, so it keeps its own
        // value word and costs no X update. In a table of the caller's own the entry is copied
        // whole, flags included.
        if (to_device && same(d.rgb, s.rgb))
            continue;
        d = s;
        if (to_device)
            pushed.add(e, s.rgb);
    }
    if (to_device && lg_qd_err != cRangeErr)
        pushed.send_if_main(gd);
}

void lg_qd_protectentry(SInt16 index, Boolean protect)
{
    // A true result also proves that TheGDevice and its table exist, so the device can be passed
    // on here without another test.
    if (change_flag(index, protect, kLgEntryProtected)) {
        if (CTabHandle t = lg_qd_device_ctab(TheGDevice))
            lg_qd_ctabchanged(t);
    }
}

void lg_qd_reserveentry(SInt16 index, Boolean reserve)
{
    // change_flag runs first in the condition, so clearing a reservation does take effect; it just
    // does not report a table change.
    if (change_flag(index, reserve, kLgEntryReserved) && reserve) {
        if (CTabHandle t = lg_qd_device_ctab(TheGDevice))
            lg_qd_ctabchanged(t);
    }
}

SInt32 lg_qd_unreserved_index4color(const RGBColor *rgb, CTabHandle ctab)
{
    return closest(rgb, ctab, kLgEntryReserved);
}

SInt32 lg_qd_unreserved_unprotected_index4color(const RGBColor *rgb, CTabHandle ctab)
{
    return closest(rgb, ctab, kLgEntryReserved | kLgEntryProtected);
}

void lg_qd_synchronize_color_table(GDHandle gd)
{
    CTabHandle t = gd && *gd ? lg_qd_device_ctab(gd) : nullptr;
    if (!t || !*t)
        lg_error("lg_qd_synchronize_color_table: no clut");
    const SInt32 n = (**t).ctSize + 1;
    /* The probe answers one element per X pixel of the visual's depth,
     * which may be more than the table holds. */
    constexpr std::size_t kProbe = 4096;
    std::vector<std::int32_t> owned(kProbe, 0);
    std::vector<float> reds(kProbe), greens(kProbe), blues(kProbe);
    gui_cmap_query(owned.data(), reds.data(), greens.data(), blues.data());
    auto cell = [&](SInt32 p) {
        // Clamps to the range 0 to 1 and rounds to the nearest 16-bit value: 0.5 becomes 32768 and
        // 1.0 becomes 65535. This reverses the division by 65535 in Pushed::add.
        auto c16 = [](float f) { return static_cast<UInt16>(std::clamp(f, 0.0f, 1.0f) * 65535.0f + 0.5f); };
        return RGBColor{c16(reds[static_cast<std::size_t>(p)]), c16(greens[static_cast<std::size_t>(p)]),
                        c16(blues[static_cast<std::size_t>(p)])};
    };
    const SInt32 last = n - 1;

    // The flag calls and lg_qd_setentries below work on TheGDevice, so gd has to be current until
    // the end, where the caller's device is put back.
    GDHandle saved = TheGDevice;
    TheGDevice = gd;
    (**t).ctFlags = static_cast<SInt16>(static_cast<UInt16>((**t).ctFlags) | 0x8000);
    // Old flags must go first: change_flag refuses to set a flag twice, and a leftover reservation
    // would hide an entry from the closest-colour search.
    for (SInt32 i = 0; i < n; ++i)
        (**t).ctTable[i].value = 0;
    SInt32 black = 0, white = last;
    // The red component of X pixel 0 decides which end is black. In a table of 256 entries, red 0
    // gives black 0 and white 255 and exchanges the two end entries; red 65535 gives white 0 and
    // black 255 and leaves the table in place.
    if (cell(0).red == 0) {
        std::swap((**t).ctTable[0], (**t).ctTable[last]);
    } else if (cell(0).red == 65535) {
        white = 0;
        black = last;
    }
    if (last > 0) {
        lg_qd_black_index = static_cast<SInt16>(black);
        lg_qd_white_index = static_cast<SInt16>(white);
    }
    // Both ends are reserved before the matching loop, so its search cannot choose black or white
    // and move them inward.
    lg_qd_reserveentry(static_cast<SInt16>(white), 1);
    lg_qd_reserveentry(static_cast<SInt16>(black), 1);
    if (owned[0] == 1)
        lg_qd_protectentry(0, 1);
    for (SInt32 i = 1; i < last; ++i) {
        if (owned[static_cast<std::size_t>(i)] != 1)
            continue;
        const RGBColor rgb = cell(i);
        // The table entry nearest to the X colour moves to this pixel's position, and the
        // displaced entry takes its place. If pixel 5 is nearest to entry 40, entries 5 and 40
        // change places and entry 5 then takes the X colour exactly. Reserving it afterwards keeps
        // later rounds from moving it again.
        const SInt32 j = lg_qd_unreserved_index4color(&rgb, t);
        if (j < 0)
            continue;
        std::swap((**t).ctTable[i], (**t).ctTable[j]);
        (**t).ctTable[i].rgb = rgb;
        lg_qd_protectentry(static_cast<SInt16>(i), 1);
        lg_qd_reserveentry(static_cast<SInt16>(i), 1);
    }
    std::vector<ColorSpec> spec;
    for (SInt32 i = 0; i < n; ++i) {
        ColorSpec &e = (**t).ctTable[i];
        // The reservations only steered the matching and are dropped here. Protected entries stay
        // out of the list, because a single one would make lg_qd_setentries refuse all of it.
        e.value = static_cast<SInt16>(flags_of(e) & kLgEntryProtected);
        if (!(flags_of(e) & kLgEntryProtected))
            spec.push_back({static_cast<SInt16>(i), e.rgb});
    }
    // The negative start selects list mode, where each record's value is the index stored above.
    // The count is one less than the number of records: 253 records are passed as 252.
    if (!spec.empty())
        lg_qd_setentries(-1, static_cast<SInt16>(spec.size() - 1), spec.data());
    TheGDevice = saved;
}
