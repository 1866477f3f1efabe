/* The inverse colour map: for every cell of the colour cube, the nearest
 * entry of a colour table to the cell's centre, after Thomas's efficient
 * inverse colour map. The entries are placed one after the other; each
 * keeps the squared distance of every cell to its best entry so far, and
 * the distances of an entry are built from three per-axis tables.
 *
 * An entry visits only the blue lines and red planes where it can win: the
 * best distance it could reach there (its per-axis minima) is compared
 * with the largest distance stored in the line or plane, which is kept as
 * the lines are improved. Stopping a scan at the first line that improves
 * nothing after one that did is not enough: the cells an entry wins form a
 * convex region, but a thin one can slip between the cell centres of one
 * line and reach those of the next, so the bound is what decides. */
#include "toolbox/quickdraw/colour.h"

#include <algorithm>
#include <vector>

namespace {

/* The scan state: the largest stored distance of each blue line and of
 * each red plane (upper bounds, exact after each improvement). */
struct Bounds {
    std::vector<UInt32> line;
    std::vector<UInt32> plane;
};

} // namespace

void lg_qd_inv_cmap(int colors, const ColorSpec *colormap, int bits, UInt32 *dist_buf, UInt8 *rgbmap)
{
    if (bits < 3 || bits > 5 || !dist_buf || !rgbmap)
        return;
    const int nbits = 8 - bits;
    const int cm = 1 << bits;
    const int x = 1 << nbits;
    const std::size_t cells = std::size_t{1} << (3 * bits);
    std::fill(dist_buf, dist_buf + cells, 0xFFFFFFFFu);
    Bounds bounds;
    bounds.line.assign(static_cast<std::size_t>(cm) * cm, 0xFFFFFFFFu);
    bounds.plane.assign(static_cast<std::size_t>(cm), 0xFFFFFFFFu);
    UInt32 dr[32], dg[32], db[32];
    for (int i = 0; i < colors; ++i) {
        const int r = colormap[i].rgb.red >> 8;
        const int g = colormap[i].rgb.green >> 8;
        const int b = colormap[i].rgb.blue >> 8;
        for (int c = 0; c < cm; ++c) {
            const int centre = c * x + x / 2;
            dr[c] = static_cast<UInt32>((centre - r) * (centre - r));
            dg[c] = static_cast<UInt32>((centre - g) * (centre - g));
            db[c] = static_cast<UInt32>((centre - b) * (centre - b));
        }
        /* The nearest cell centre of each axis is the colour's own cell. */
        const UInt32 min_g = dg[g >> nbits], min_b = db[b >> nbits];
        const auto index = static_cast<UInt8>(i);
        for (int rr = 0; rr < cm; ++rr) {
            if (dr[rr] + min_g + min_b >= bounds.plane[static_cast<std::size_t>(rr)])
                continue;
            bool plane_changed = false;
            for (int gg = 0; gg < cm; ++gg) {
                const std::size_t line = static_cast<std::size_t>(rr) * cm + static_cast<std::size_t>(gg);
                const UInt32 base = dr[rr] + dg[gg];
                if (base + min_b >= bounds.line[line])
                    continue;
                UInt32 *dist = dist_buf + line * static_cast<std::size_t>(cm);
                UInt8 *map = rgbmap + line * static_cast<std::size_t>(cm);
                UInt32 largest = 0;
                for (int bb = 0; bb < cm; ++bb) {
                    const UInt32 d = base + db[bb];
                    if (dist[bb] > d) {
                        dist[bb] = d;
                        map[bb] = index;
                    }
                    largest = std::max(largest, dist[bb]);
                }
                if (largest != bounds.line[line]) {
                    bounds.line[line] = largest;
                    plane_changed = true;
                }
            }
            if (plane_changed) {
                const auto first = bounds.line.begin() + static_cast<std::ptrdiff_t>(rr) * cm;
                bounds.plane[static_cast<std::size_t>(rr)] = *std::max_element(first, first + cm);
            }
        }
    }
}
