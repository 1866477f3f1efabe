/* The Palette Manager calls the Window Manager makes: palettes read from
 * 'pltt' resources, attached to windows, and brought into the device's
 * colour table when their window comes to the front. On a device with a
 * fixed or direct colour table there is nothing to bring in. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/entries.h"

#include <mac/Palettes.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

enum : SInt16 { pmCourteous = 0, pmTolerant = 2, pmAnimated = 4, pmExplicit = 8 };

struct Attached {
    PaletteHandle palette;
    SInt16 updates;
};
std::map<WindowPtr, Attached> palettes;

/* The squared-free distance the Palette Manager uses: the largest of the
 * three component differences. */
UInt16 distance(const RGBColor &a, const RGBColor &b)
{
    const int dr = std::abs(static_cast<int>(a.red) - b.red);
    const int dg = std::abs(static_cast<int>(a.green) - b.green);
    const int db = std::abs(static_cast<int>(a.blue) - b.blue);
    return static_cast<UInt16>(std::max(dr, std::max(dg, db)));
}

} // namespace

void lg_palette_initpalettes()
{
    palettes.clear();
}

PaletteHandle lg_palette_getnewpalette(SInt16 paletteID)
{
    Handle h = nullptr;
    if (!lg_resource_struct("pltt", paletteID, &h))
        return nullptr;
    return reinterpret_cast<PaletteHandle>(h);
}

void lg_palette_nsetpalette(WindowPtr window, PaletteHandle palette, SInt16 updates)
{
    if (!window)
        return;
    if (!palette) {
        palettes.erase(window);
        return;
    }
    palettes[window] = Attached{palette, updates};
}

void lg_palette_forget_window(WindowPtr window)
{
    palettes.erase(window);
}

void lg_palette_activatepalette(WindowPtr window)
{
    auto it = palettes.find(window);
    if (it == palettes.end() || window != FrontWindow())
        return;
    PaletteHandle p = it->second.palette;
    GDHandle device = lg_qd_getgdevice();
    if (!p || !*p || !device || !*device || (**device).gdType != 0)
        return;
    PixMapHandle pm = (**device).gdPMap;
    if (!pm || !*pm || !(**pm).pmTable || !*(**pm).pmTable)
        return;
    CTabHandle table = (**pm).pmTable;
    /* Tolerant and explicit colours the device lacks take the entries from
     * the top of the table down, leaving white and black alone. */
    SInt16 next = static_cast<SInt16>((**table).ctSize - 1);
    for (SInt16 i = 0; i < (**p).pmEntries && next > 0; ++i) {
        const ColorInfo info = (**p).pmInfo[i];
        if (!(info.ciUsage & (pmTolerant | pmExplicit | pmAnimated)))
            continue;
        if (info.ciUsage & pmExplicit) {
            if (i > 0 && i < (**table).ctSize) {
                ColorSpec spec{i, info.ciRGB};
                lg_qd_setentries(i, 0, &spec);
            }
            continue;
        }
        RGBColor found{};
        lg_qd_index2color(lg_qd_color2index(&info.ciRGB), &found);
        if (!(info.ciUsage & pmAnimated) && distance(found, info.ciRGB) <= static_cast<UInt16>(info.ciTolerance))
            continue;
        ColorSpec spec{next, info.ciRGB};
        lg_qd_setentries(next, 0, &spec);
        --next;
    }
}
