/* The baseline of the region benchmark: Xlib's own union of rectangles. */
#include <mac/MacTypes.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <benchmark/benchmark.h>

#include <vector>

void x_union_of_rects(const std::vector<Rect> &rects)
{
    Region x = XCreateRegion();
    for (const Rect &q : rects) {
        XRectangle xr{q.left, q.top, static_cast<unsigned short>(q.right - q.left),
                      static_cast<unsigned short>(q.bottom - q.top)};
        XUnionRectWithRegion(&xr, x, x);
    }
    benchmark::DoNotOptimize(x);
    XDestroyRegion(x);
}
