/* The Palette Manager over the screen device's colour table (which the X
 * colormap mirrors cell for cell on an indexed visual) and the Window
 * Manager's windows.
 *
 * A palette is a handle: the entry count, seven private words, then one
 * ColorInfo per entry. Of the private words this manager keeps the update
 * flags in the first; of each entry's, the device cell an animated entry
 * holds in the first and whether it holds one in the second.
 *
 * There is one screen: its device is the main device. A device with a
 * direct or fixed table has no cells to give, so there activation changes
 * nothing, animated entries hold no cell and take their colours by the
 * nearest match, as courteous ones do. */
#include "toolbox/ui/palette.h"

#include "toolbox/ui/window.h"
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/entries.h"
#include "toolbox/quickdraw/ports.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr SInt16 kHoldsCell = 1;
constexpr UInt16 kKeep = 0xFFFF;

/* The palette of each window that has one. */
std::map<WindowPtr, PaletteHandle> attached;
/* The application's palette ('pltt' 0), for windows without their own. */
PaletteHandle default_palette = nullptr;
/* The cells of the screen device that animated entries hold, and whose. */
std::map<SInt16, PaletteHandle> held;
/* The screen's colours before the first change a palette made. */
std::vector<ColorSpec> original;

/* What PmForeColor and PmBackColor last gave a port: the entry, and the
 * colour and pixel it became, so that SaveFore can tell whether the port's
 * colour is still that entry's. */
struct FromEntry {
    SInt16 entry = 0;
    RGBColor rgb{};
    SInt32 pixel = 0;
};
std::map<GrafPtr, FromEntry> fore_entries, back_entries;

Size palette_bytes(SInt16 entries)
{
    return static_cast<Size>(offsetof(Palette, pmInfo) +
                             static_cast<std::size_t>(std::max<SInt16>(entries, 1)) * sizeof(ColorInfo));
}

bool usable(PaletteHandle p)
{
    return p && *p && (**p).pmEntries >= 0;
}

ColorInfo *entry_of(PaletteHandle p, SInt16 i)
{
    if (!usable(p) || i < 0 || i >= (**p).pmEntries)
        return nullptr;
    return &(**p).pmInfo[i];
}

bool holds_cell(const ColorInfo &c)
{
    return c.ciDataFields[1] == kHoldsCell;
}

/* The largest of the three component differences. */
UInt16 distance(const RGBColor &a, const RGBColor &b)
{
    const int dr = std::abs(static_cast<int>(a.red) - b.red);
    const int dg = std::abs(static_cast<int>(a.green) - b.green);
    const int db = std::abs(static_cast<int>(a.blue) - b.blue);
    return static_cast<UInt16>(std::max({dr, dg, db}));
}

bool same(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

/* The screen device when its table is one the Palette Manager may change. */
GDHandle indexed_screen()
{
    GDHandle gd = MainDevice;
    if (!gd || !*gd || (**gd).gdType != 0)
        return nullptr;
    CTabHandle t = lg_qd_device_ctab(gd);
    return t && *t ? gd : nullptr;
}

/* Runs fn with the device current (SetEntries and the reservations act on
 * the current device). */
template <typename F>
void on_device(GDHandle gd, F fn)
{
    GDHandle saved = TheGDevice;
    TheGDevice = gd;
    fn(lg_qd_device_ctab(gd));
    TheGDevice = saved;
}

UInt16 flags_of(CTabHandle t, SInt16 cell)
{
    return static_cast<UInt16>((**t).ctTable[cell].value);
}

void set_cell(SInt16 cell, const RGBColor &rgb)
{
    ColorSpec spec{cell, rgb};
    lg_qd_setentries(cell, 0, &spec);
}

void remember_original(CTabHandle t)
{
    if (!original.empty())
        return;
    original.assign((**t).ctTable, (**t).ctTable + (**t).ctSize + 1);
}

/* The cell an animated entry holds goes back to the device. */
void release(ColorInfo &c)
{
    if (!holds_cell(c))
        return;
    const SInt16 cell = c.ciDataFields[0];
    c.ciDataFields[0] = 0;
    c.ciDataFields[1] = 0;
    held.erase(cell);
    if (GDHandle gd = indexed_screen()) {
        on_device(gd, [&](CTabHandle t) {
            if (cell < 0 || cell > (**t).ctSize)
                return;
            lg_qd_reserveentry(cell, false);
            lg_qd_ctabchanged(t);
        });
    }
}

void release_from(PaletteHandle p, SInt16 first)
{
    if (!usable(p))
        return;
    for (SInt16 i = std::max<SInt16>(first, 0); i < (**p).pmEntries; ++i)
        release((**p).pmInfo[i]);
}

/* Sets the number of entries; new ones are zero (black, courteous). */
bool resize(PaletteHandle p, SInt16 size)
{
    if (!usable(p) || size < 0)
        return false;
    const SInt16 old = (**p).pmEntries;
    release_from(p, size);
    lg_memory_sethandlesize(reinterpret_cast<Handle>(p), palette_bytes(size));
    if (MemErr != 0)
        return false;
    for (SInt16 i = old; i < size; ++i)
        (**p).pmInfo[i] = ColorInfo{};
    (**p).pmEntries = size;
    return true;
}

PaletteHandle window_palette(WindowPtr w)
{
    auto it = attached.find(w);
    if (it != attached.end())
        return it->second;
    /* The default palette is the application's for its windows; it is
     * not the palette of a port that is no window. */
    return w && lg_window_gui_window(w) ? default_palette : nullptr;
}

GrafPtr current_port()
{
    GrafPtr port = nullptr;
    lg_qd_getport(&port);
    return port;
}

/* The free cell nearest the top of the table that nothing holds, is not
 * protected, is neither white nor black and was not given in this
 * activation; -1 when none. */
SInt16 free_cell(CTabHandle t, const std::set<SInt16> &given)
{
    for (SInt16 cell = static_cast<SInt16>((**t).ctSize); cell >= 0; --cell) {
        if (flags_of(t, cell) & (kLgEntryReserved | kLgEntryProtected))
            continue;
        if (cell == lg_qd_white_index || cell == lg_qd_black_index)
            continue;
        if (!given.count(cell))
            return cell;
    }
    return -1;
}

/* A change of the device's colours: the windows whose palettes ask for it
 * get their content to redraw, the front one with the foreground flag, the
 * others with the background flag. */
void post_updates(WindowPtr front)
{
    GrafPtr saved = current_port();
    for (WindowPeek w = reinterpret_cast<WindowPeek>(WindowList); w; w = w->nextWindow) {
        WindowPtr window = reinterpret_cast<WindowPtr>(w);
        PaletteHandle p = window_palette(window);
        if (!w->visible || !usable(p))
            continue;
        const UInt16 updates = static_cast<UInt16>((**p).pmDataFields[0]);
        if (!(updates & (window == front ? 0x4000 : 0x2000)))
            continue;
        lg_qd_setport(window);
        lg_window_invalrect(&window->portRect);
    }
    lg_qd_setport(saved);
}

/* The device index of an entry on the screen as it is now. */
SInt32 index_of(const ColorInfo &c, SInt16 entry)
{
    GDHandle gd = indexed_screen();
    if (gd && (c.ciUsage & pmAnimated) && holds_cell(c))
        return c.ciDataFields[0];
    if (gd && (c.ciUsage & pmExplicit)) {
        const SInt32 size = (**lg_qd_device_ctab(gd)).ctSize + 1;
        return entry % size;
    }
    return lg_qd_color2index(&c.ciRGB);
}

/* PmForeColor and PmBackColor. */
void port_colour_from(SInt16 entry, bool fore)
{
    GrafPtr port = current_port();
    if (!lg_qd_is_colour_port(port))
        return;
    ColorInfo *c = entry_of(window_palette(port), entry);
    if (!c)
        return;
    auto *cport = reinterpret_cast<CGrafPtr>(port);
    const bool by_index = indexed_screen() && (c->ciUsage & (pmAnimated | pmExplicit)) &&
                          (!(c->ciUsage & pmAnimated) || holds_cell(*c));
    if (by_index) {
        const SInt32 index = index_of(*c, entry);
        RGBColor rgb{};
        lg_qd_index2color(index, &rgb);
        (fore ? cport->rgbFgColor : cport->rgbBkColor) = (c->ciUsage & pmAnimated) ? c->ciRGB : rgb;
        (fore ? cport->fgColor : cport->bkColor) = index;
    } else if (fore) {
        lg_qd_rgbforecolor(&c->ciRGB);
    } else {
        lg_qd_rgbbackcolor(&c->ciRGB);
    }
    (fore ? fore_entries : back_entries)[port] =
        FromEntry{entry, fore ? cport->rgbFgColor : cport->rgbBkColor, fore ? cport->fgColor : cport->bkColor};
}

/* Gives the animated entries their colours: on the screen at once when
 * they hold a cell. */
void animate(WindowPtr window, SInt16 first, const std::vector<RGBColor> &colours)
{
    PaletteHandle p = window_palette(window);
    std::vector<ColorSpec> cells;
    for (std::size_t k = 0; k < colours.size(); ++k) {
        ColorInfo *c = entry_of(p, static_cast<SInt16>(first + static_cast<SInt16>(k)));
        if (!c)
            break;
        if (!(c->ciUsage & pmAnimated))
            continue;
        c->ciRGB = colours[k];
        if (holds_cell(*c))
            cells.push_back(ColorSpec{c->ciDataFields[0], colours[k]});
    }
    GDHandle gd = indexed_screen();
    if (!gd || cells.empty())
        return;
    on_device(gd, [&](CTabHandle t) {
        remember_original(t);
        lg_qd_setentries(-1, static_cast<SInt16>(cells.size() - 1), cells.data());
    });
}

/* The grey between two colours that the device shows. */
Boolean get_gray(GDHandle gd, const RGBColor *background, RGBColor *foreground)
{
    if (!background || !foreground)
        return false;
    if (!gd)
        gd = TheGDevice;
    if (!gd || !*gd)
        return false;
    const RGBColor mean{static_cast<UInt16>((background->red + foreground->red) / 2),
                        static_cast<UInt16>((background->green + foreground->green) / 2),
                        static_cast<UInt16>((background->blue + foreground->blue) / 2)};
    RGBColor got{}, back{}, fore{};
    GDHandle saved = TheGDevice;
    TheGDevice = gd;
    lg_qd_index2color(lg_qd_color2index(&mean), &got);
    lg_qd_index2color(lg_qd_color2index(background), &back);
    lg_qd_index2color(lg_qd_color2index(foreground), &fore);
    TheGDevice = saved;
    if (same(got, back) || same(got, fore))
        return false;
    *foreground = got;
    return true;
}

void restore_colour(const ColorInfo *c, bool fore)
{
    if (!c)
        return;
    if (c->ciUsage == 1)
        port_colour_from(c->ciTolerance, fore);
    else if (fore)
        lg_qd_rgbforecolor(&c->ciRGB);
    else
        lg_qd_rgbbackcolor(&c->ciRGB);
}

} // namespace

/* ---- The Window Manager's calls ------------------------------------------- */

void lg_palette_initpalettes()
{
    attached.clear();
    fore_entries.clear();
    back_entries.clear();
    default_palette = lg_palette_getnewpalette(0);
    ResErr = 0;
}

PaletteHandle lg_palette_getnewpalette(SInt16 paletteID)
{
    Handle h = nullptr;
    if (!lg_resource_struct("pltt", paletteID, &h))
        return nullptr;
    PaletteHandle p = reinterpret_cast<PaletteHandle>(h);
    /* What the resource holds in the private fields is not ours. */
    std::fill(std::begin((**p).pmDataFields), std::end((**p).pmDataFields), SInt16{0});
    for (SInt16 i = 0; i < (**p).pmEntries; ++i)
        std::fill(std::begin((**p).pmInfo[i].ciDataFields), std::end((**p).pmInfo[i].ciDataFields), SInt16{0});
    return p;
}

void lg_palette_nsetpalette(WindowPtr window, PaletteHandle palette, SInt16 updates)
{
    if (!window)
        return;
    if (!palette) {
        attached.erase(window);
        return;
    }
    attached[window] = palette;
    /* The Boolean form (SetPalette's): true is every update, false none. */
    UInt16 flags = static_cast<UInt16>(updates);
    if (!(flags & pmNoUpdates))
        flags = flags ? pmAllUpdates : pmNoUpdates;
    (**palette).pmDataFields[0] = static_cast<SInt16>(flags);
}

void lg_palette_forget_window(WindowPtr window)
{
    auto it = attached.find(window);
    fore_entries.erase(window);
    back_entries.erase(window);
    if (it == attached.end())
        return;
    PaletteHandle p = it->second;
    attached.erase(it);
    for (const auto &a : attached)
        if (a.second == p)
            return;
    /* No window shows the palette any more: its cells go back. */
    if (p != default_palette)
        release_from(p, 0);
}

void lg_palette_activatepalette(WindowPtr window)
{
    if (!window || window != FrontWindow())
        return;
    PaletteHandle p = window_palette(window);
    GDHandle gd = indexed_screen();
    if (!usable(p) || !gd)
        return;
    bool changed = false;
    on_device(gd, [&](CTabHandle t) {
        remember_original(t);
        const SInt16 size = static_cast<SInt16>((**t).ctSize + 1);
        std::set<SInt16> given;
        auto take = [&](SInt16 cell, const RGBColor &rgb) {
            if (!same((**t).ctTable[cell].rgb, rgb)) {
                set_cell(cell, rgb);
                changed = true;
            }
            given.insert(cell);
        };
        /* Animated entries first: each holds a cell of its own, the same
         * one again when it still has it, entry mod size when explicit. */
        for (SInt16 i = 0; i < (**p).pmEntries; ++i) {
            ColorInfo &c = (**p).pmInfo[i];
            if (!(c.ciUsage & pmAnimated))
                continue;
            if (holds_cell(c)) {
                take(c.ciDataFields[0], c.ciRGB);
                continue;
            }
            const SInt16 cell = (c.ciUsage & pmExplicit) ? static_cast<SInt16>(i % size) : free_cell(t, given);
            if (cell < 0 || cell == lg_qd_white_index || cell == lg_qd_black_index ||
                (flags_of(t, cell) & (kLgEntryReserved | kLgEntryProtected)))
                continue;
            lg_qd_reserveentry(cell, true);
            held[cell] = p;
            c.ciDataFields[0] = cell;
            c.ciDataFields[1] = kHoldsCell;
            take(cell, c.ciRGB);
        }
        /* Explicit tolerant entries set the cell of their own index;
         * tolerant ones take a free cell when no colour of the device is
         * near enough. */
        for (SInt16 i = 0; i < (**p).pmEntries; ++i) {
            const ColorInfo c = (**p).pmInfo[i];
            if ((c.ciUsage & pmAnimated) || !(c.ciUsage & pmTolerant))
                continue;
            const UInt16 tolerance = static_cast<UInt16>(c.ciTolerance);
            if (c.ciUsage & pmExplicit) {
                const SInt16 cell = static_cast<SInt16>(i % size);
                if (cell == lg_qd_white_index || cell == lg_qd_black_index ||
                    (flags_of(t, cell) & (kLgEntryReserved | kLgEntryProtected)))
                    continue;
                if (distance((**t).ctTable[cell].rgb, c.ciRGB) > tolerance)
                    take(cell, c.ciRGB);
                else
                    given.insert(cell);
                continue;
            }
            RGBColor found{};
            const SInt32 near = lg_qd_color2index(&c.ciRGB);
            lg_qd_index2color(near, &found);
            if (distance(found, c.ciRGB) <= tolerance) {
                given.insert(static_cast<SInt16>(near));
                continue;
            }
            const SInt16 cell = free_cell(t, given);
            if (cell >= 0)
                take(cell, c.ciRGB);
        }
    });
    if (changed)
        post_updates(window);
}

/* ---- Toolbox traps -------------------------------------------------------- */

PaletteHandle lg_palette_newpalette(SInt16 entries, CTabHandle srcColors, SInt16 srcUsage, SInt16 srcTolerance)
{
    if (entries < 0)
        return nullptr;
    Handle h = lg_memory_newhandleclear(palette_bytes(entries));
    if (!h)
        return nullptr;
    PaletteHandle p = reinterpret_cast<PaletteHandle>(h);
    (**p).pmEntries = entries;
    (**p).pmDataFields[0] = static_cast<SInt16>(pmNoUpdates);
    const SInt16 colours = srcColors && *srcColors ? static_cast<SInt16>((**srcColors).ctSize + 1) : 0;
    for (SInt16 i = 0; i < entries; ++i) {
        ColorInfo &c = (**p).pmInfo[i];
        if (i < colours)
            c.ciRGB = (**srcColors).ctTable[i].rgb;
        c.ciUsage = srcUsage;
        c.ciTolerance = srcTolerance;
    }
    return p;
}

void lg_palette_disposepalette(PaletteHandle srcPalette)
{
    if (!srcPalette)
        return;
    for (auto it = attached.begin(); it != attached.end();)
        it = it->second == srcPalette ? attached.erase(it) : std::next(it);
    if (srcPalette == default_palette)
        default_palette = nullptr;
    release_from(srcPalette, 0);
    lg_memory_disposehandle(reinterpret_cast<Handle>(srcPalette));
}

PaletteHandle lg_palette_getpalette(WindowPtr srcWindow)
{
    if (srcWindow == reinterpret_cast<WindowPtr>(-1))
        return default_palette;
    auto it = attached.find(srcWindow);
    return it == attached.end() ? nullptr : it->second;
}

void lg_palette_pmforecolor(SInt16 dstEntry)
{
    port_colour_from(dstEntry, true);
}

void lg_palette_pmbackcolor(SInt16 dstEntry)
{
    port_colour_from(dstEntry, false);
}

void lg_palette_animateentry(WindowPtr dstWindow, SInt16 dstEntry, const RGBColor *srcRGB)
{
    if (!srcRGB)
        return;
    animate(dstWindow, dstEntry, {*srcRGB});
}

void lg_palette_animatepalette(WindowPtr dstWindow, CTabHandle srcCTab, SInt16 srcIndex, SInt16 dstEntry,
                               SInt16 dstLength)
{
    if (!srcCTab || !*srcCTab || srcIndex < 0 || dstEntry < 0 || dstLength <= 0)
        return;
    std::vector<RGBColor> colours;
    for (SInt32 k = 0; k < dstLength && srcIndex + k <= (**srcCTab).ctSize; ++k)
        colours.push_back((**srcCTab).ctTable[srcIndex + k].rgb);
    animate(dstWindow, dstEntry, colours);
}

void lg_palette_getentrycolor(PaletteHandle srcPalette, SInt16 srcEntry, RGBColor *dstRGB)
{
    if (const ColorInfo *c = entry_of(srcPalette, srcEntry); c && dstRGB)
        *dstRGB = c->ciRGB;
}

void lg_palette_setentrycolor(PaletteHandle dstPalette, SInt16 dstEntry, const RGBColor *srcRGB)
{
    if (ColorInfo *c = entry_of(dstPalette, dstEntry); c && srcRGB)
        c->ciRGB = *srcRGB;
}

void lg_palette_getentryusage(PaletteHandle srcPalette, SInt16 srcEntry, SInt16 *dstUsage, SInt16 *dstTolerance)
{
    const ColorInfo *c = entry_of(srcPalette, srcEntry);
    if (!c)
        return;
    if (dstUsage)
        *dstUsage = c->ciUsage;
    if (dstTolerance)
        *dstTolerance = c->ciTolerance;
}

void lg_palette_setentryusage(PaletteHandle dstPalette, SInt16 dstEntry, SInt16 srcUsage, SInt16 srcTolerance)
{
    ColorInfo *c = entry_of(dstPalette, dstEntry);
    if (!c)
        return;
    if (static_cast<UInt16>(srcUsage) != kKeep) {
        /* An entry no longer animated gives its cell back. */
        if (!(srcUsage & pmAnimated))
            release(*c);
        c->ciUsage = srcUsage;
    }
    if (static_cast<UInt16>(srcTolerance) != kKeep)
        c->ciTolerance = srcTolerance;
}

void lg_palette_ctab2palette(CTabHandle srcCTab, PaletteHandle dstPalette, SInt16 srcUsage, SInt16 srcTolerance)
{
    if (!srcCTab || !*srcCTab || (**srcCTab).ctSize < -1)
        return;
    const SInt16 n = static_cast<SInt16>((**srcCTab).ctSize + 1);
    release_from(dstPalette, 0);
    if (!resize(dstPalette, n))
        return;
    for (SInt16 i = 0; i < n; ++i)
        (**dstPalette).pmInfo[i] = ColorInfo{(**srcCTab).ctTable[i].rgb, srcUsage, srcTolerance, {0, 0, 0}};
}

void lg_palette_palette2ctab(PaletteHandle srcPalette, CTabHandle dstCTab)
{
    if (!usable(srcPalette) || !dstCTab)
        return;
    const SInt16 n = (**srcPalette).pmEntries;
    lg_memory_sethandlesize(reinterpret_cast<Handle>(dstCTab),
                            static_cast<Size>(lg_qd_ctab_bytes(static_cast<std::size_t>(std::max<SInt16>(n, 1)))));
    if (MemErr != 0)
        return;
    (**dstCTab).ctFlags = 0;
    (**dstCTab).ctSize = static_cast<SInt16>(n - 1);
    for (SInt16 i = 0; i < n; ++i)
        (**dstCTab).ctTable[i] = ColorSpec{i, (**srcPalette).pmInfo[i].ciRGB};
    lg_qd_ctabchanged(dstCTab);
}

void lg_palette_copypalette(PaletteHandle srcPalette, PaletteHandle dstPalette, SInt16 srcEntry, SInt16 dstEntry,
                            SInt16 dstLength)
{
    if (!usable(srcPalette) || !usable(dstPalette) || srcEntry < 0 || dstEntry < 0 || dstLength <= 0)
        return;
    const SInt32 length = std::min<SInt32>(dstLength, (**srcPalette).pmEntries - srcEntry);
    if (length <= 0)
        return;
    if (dstEntry + length > (**dstPalette).pmEntries && !resize(dstPalette, static_cast<SInt16>(dstEntry + length)))
        return;
    /* Copied inside one palette, the ranges may overlap. */
    std::vector<ColorInfo> from((**srcPalette).pmInfo + srcEntry, (**srcPalette).pmInfo + srcEntry + length);
    for (SInt32 k = 0; k < length; ++k) {
        ColorInfo &d = (**dstPalette).pmInfo[dstEntry + k];
        release(d);
        d = ColorInfo{from[static_cast<std::size_t>(k)].ciRGB, from[static_cast<std::size_t>(k)].ciUsage,
                      from[static_cast<std::size_t>(k)].ciTolerance, {0, 0, 0}};
    }
}

/* ---- _PaletteDispatch ----------------------------------------------------- */

SInt32 lg_palette_entry2index(SInt16 entry)
{
    const ColorInfo *c = entry_of(window_palette(current_port()), entry);
    return c ? index_of(*c, entry) : 0;
}

void lg_palette_restoredeviceclut(GDHandle gd)
{
    if (gd && gd != MainDevice)
        return;
    GDHandle screen = indexed_screen();
    for (auto &a : attached)
        release_from(a.second, 0);
    release_from(default_palette, 0);
    /* A palette no window shows any more may still hold cells. */
    while (!held.empty()) {
        PaletteHandle p = held.begin()->second;
        const std::size_t before = held.size();
        release_from(p, 0);
        if (held.size() == before)
            held.erase(held.begin());
    }
    if (!screen || original.empty())
        return;
    on_device(screen, [&](CTabHandle t) {
        std::vector<ColorSpec> back;
        for (SInt16 i = 0; i <= (**t).ctSize && i < static_cast<SInt16>(original.size()); ++i)
            if (!(flags_of(t, i) & kLgEntryProtected) && !same((**t).ctTable[i].rgb, original[i].rgb))
                back.push_back(ColorSpec{i, original[i].rgb});
        if (!back.empty())
            lg_qd_setentries(-1, static_cast<SInt16>(back.size() - 1), back.data());
    });
    original.clear();
}

void lg_palette_resizepalette(PaletteHandle p, SInt16 size)
{
    resize(p, size);
}

SInt16 lg_palette_pmgrversion()
{
    return 0x0202;
}

void lg_palette_savefore(ColorInfo *c)
{
    GrafPtr port = current_port();
    if (!c || !lg_qd_is_colour_port(port))
        return;
    const CGrafPtr cport = reinterpret_cast<CGrafPtr>(port);
    *c = ColorInfo{cport->rgbFgColor, 0, 0, {0, 0, 0}};
    auto it = fore_entries.find(port);
    if (it != fore_entries.end() && same(it->second.rgb, cport->rgbFgColor) && it->second.pixel == cport->fgColor) {
        c->ciUsage = 1;
        c->ciTolerance = it->second.entry;
    }
}

void lg_palette_restorefore(const ColorInfo *c)
{
    restore_colour(c, true);
}

void lg_palette_restoreback(const ColorInfo *c)
{
    restore_colour(c, false);
}

SInt16 lg_palette_getpaletteupdates(PaletteHandle p)
{
    return usable(p) ? (**p).pmDataFields[0] : 0;
}

void lg_palette_setpaletteupdates(PaletteHandle p, SInt16 updates)
{
    if (usable(p))
        (**p).pmDataFields[0] = updates;
}

void lg_palette_setdepth(GDHandle, SInt16, SInt16, SInt16)
{
}

SInt16 lg_palette_hasdepth(GDHandle gd, SInt16 depth, SInt16 whichFlags, SInt16 flags)
{
    if (!gd || !*gd || !(**gd).gdPMap || !*(**gd).gdPMap)
        return 0;
    if ((**(**gd).gdPMap).pixelSize != depth)
        return 0;
    if (((**gd).gdFlags ^ flags) & whichFlags & 1)
        return 0;
    const SInt32 mode = (**gd).gdMode;
    return static_cast<SInt16>(mode > 0 ? mode : 0);
}

Boolean lg_palette_getgray(GDHandle gd, const RGBColor *background, RGBColor *foreground)
{
    return get_gray(gd, background, foreground);
}

Boolean lg_palette_getgraytrap(GDHandle gd, const RGBColor *background, RGBColor *foreground)
{
    return get_gray(gd, background, foreground);
}
