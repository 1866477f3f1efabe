/* The inverse colour map: for every cell of the colour cube, the nearest
 * entry of a colour table to the cell's centre, in the incremental manner
 * of Thomas's efficient inverse colour map. Each entry visits only the
 * cells it wins against the entries before it: that set is an intersection
 * of half-spaces, hence convex, so along every blue line, every green line
 * of a red plane and every red plane it is one unbroken run. A scan in one
 * direction goes on while it has found nothing yet and stops at the first
 * step that improves nothing after one that did. */
#include "toolbox/quickdraw/colour.h"

namespace {

/* The scan state of the entry being placed. */
struct Scan {
    int colormax = 0;
    UInt32 dr[32] = {};
    UInt32 dg[32] = {};
    UInt32 db[32] = {};
    UInt32 *dist = nullptr;
    UInt8 *map = nullptr;
    UInt8 index = 0;
    int bstart = 0; /* where the next line's scan begins */
    int gstart = 0; /* where the next plane's scan begins */
};

/* One blue line from bstart up and from bstart - 1 down; true when a cell
 * took the entry. */
bool scan_line(Scan &s, int r, int g)
{
    const UInt32 base = s.dr[r] + s.dg[g];
    const std::size_t row = (static_cast<std::size_t>(r) * s.colormax + static_cast<std::size_t>(g)) * s.colormax;
    bool found = false;
    int first = -1;
    for (int dir = 0; dir < 2; ++dir) {
        bool detect = false;
        const int step = dir == 0 ? 1 : -1;
        for (int b = dir == 0 ? s.bstart : s.bstart - 1; b >= 0 && b < s.colormax; b += step) {
            const UInt32 d = base + s.db[b];
            UInt32 &cell = s.dist[row + static_cast<std::size_t>(b)];
            if (cell > d) {
                cell = d;
                s.map[row + static_cast<std::size_t>(b)] = s.index;
                if (!detect && (first < 0 || dir == 1))
                    first = b;
                detect = true;
            } else if (detect) {
                break;
            }
        }
        found = found || detect;
    }
    if (first >= 0)
        s.bstart = first;
    return found;
}

bool scan_plane(Scan &s, int r)
{
    bool found = false;
    const int bstart = s.bstart;
    int first = -1;
    for (int dir = 0; dir < 2; ++dir) {
        bool detect = false;
        const int step = dir == 0 ? 1 : -1;
        s.bstart = bstart;
        for (int g = dir == 0 ? s.gstart : s.gstart - 1; g >= 0 && g < s.colormax; g += step) {
            if (scan_line(s, r, g)) {
                if (!detect && (first < 0 || dir == 1))
                    first = g;
                detect = true;
            } else if (detect) {
                break;
            }
        }
        found = found || detect;
    }
    if (first >= 0)
        s.gstart = first;
    return found;
}

} // namespace

void lg_qd_inv_cmap(int colors, const ColorSpec *colormap, int bits, UInt32 *dist_buf, UInt8 *rgbmap)
{
    if (bits < 3 || bits > 5 || !dist_buf || !rgbmap)
        return;
    Scan s;
    const int nbits = 8 - bits;
    s.colormax = 1 << bits;
    const int x = 1 << nbits;
    const std::size_t cells = std::size_t{1} << (3 * bits);
    for (std::size_t i = 0; i < cells; ++i)
        dist_buf[i] = 0xFFFFFFFFu;
    s.dist = dist_buf;
    s.map = rgbmap;
    for (int i = 0; i < colors; ++i) {
        const int r = colormap[i].rgb.red >> 8;
        const int g = colormap[i].rgb.green >> 8;
        const int b = colormap[i].rgb.blue >> 8;
        for (int c = 0; c < s.colormax; ++c) {
            const int centre = c * x + x / 2;
            s.dr[c] = static_cast<UInt32>((centre - r) * (centre - r));
            s.dg[c] = static_cast<UInt32>((centre - g) * (centre - g));
            s.db[c] = static_cast<UInt32>((centre - b) * (centre - b));
        }
        s.index = static_cast<UInt8>(i);
        s.bstart = b >> nbits;
        s.gstart = g >> nbits;
        const int rc = r >> nbits;
        for (int dir = 0; dir < 2; ++dir) {
            bool detect = false;
            const int step = dir == 0 ? 1 : -1;
            const int bstart = s.bstart, gstart = s.gstart;
            for (int rr = dir == 0 ? rc : rc - 1; rr >= 0 && rr < s.colormax; rr += step) {
                if (scan_plane(s, rr)) {
                    detect = true;
                } else if (detect) {
                    break;
                }
            }
            s.bstart = bstart;
            s.gstart = gstart;
        }
    }
}
