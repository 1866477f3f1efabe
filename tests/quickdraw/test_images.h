/* Small images of the pixel suites, the same wherever they are drawn. */
#ifndef LORVO_TESTS_QUICKDRAW_TEST_IMAGES_H
#define LORVO_TESTS_QUICKDRAW_TEST_IMAGES_H

#include <mac/Quickdraw.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

namespace lorvo_test {

/* A 16 x 8 one-bit image: a vertical bar in columns 4-7. */
struct OneBit {
    std::vector<UInt8> rows = std::vector<UInt8>(16, 0);
    BitMap bm{};
    OneBit()
    {
        for (int y = 0; y < 8; ++y)
            rows[static_cast<std::size_t>(y * 2)] = 0x0F;
        bm = {reinterpret_cast<Ptr>(rows.data()), 2, {0, 0, 8, 16}};
    }
};

/* Where drawing calls land, from their own coordinates: x' = dx + k x. */
struct Place {
    SInt16 k = 1, dx = 0, dy = 0;
    SInt16 h(SInt16 x) const { return static_cast<SInt16>(dx + k * x); }
    SInt16 v(SInt16 y) const { return static_cast<SInt16>(dy + k * y); }
    Rect r(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) const
    {
        return Rect{v(top), h(left), v(bottom), h(right)};
    }
    SInt16 n(SInt16 size) const { return static_cast<SInt16>(k * size); }
};

/* Whether the centre of pixel (h, v) lies in the ellipse that r bounds:
 * the pixels of QuickDraw's oval. */
inline bool in_oval(const Rect &r, int h, int v)
{
    const double a = (r.right - r.left) / 2.0, b = (r.bottom - r.top) / 2.0;
    if (h < r.left || h >= r.right || v < r.top || v >= r.bottom)
        return false;
    const double x = (h + 0.5 - r.left - a) / a, y = (v + 0.5 - r.top - b) / b;
    return x * x + y * y <= 1.0;
}

/* The points of a line from a to b: one for each step along the longer
 * axis, the other coordinate the exact one rounded to the nearest, halves
 * down or right, counted from the left end (from the upper one when the
 * line is steep). A pen draws its rectangle at each. */
inline std::vector<Point> line_path(Point a, Point b)
{
    const bool shallow = std::abs(b.h - a.h) >= std::abs(b.v - a.v);
    if (shallow ? b.h < a.h : b.v < a.v)
        std::swap(a, b);
    const int major = shallow ? b.h - a.h : b.v - a.v, minor = shallow ? b.v - a.v : b.h - a.h;
    std::vector<Point> out;
    for (int i = 0; i <= major; ++i) {
        const int off = major ? static_cast<int>(std::floor(static_cast<double>(i) * minor / major + 0.5)) : 0;
        out.push_back(shallow ? Point{static_cast<SInt16>(a.v + off), static_cast<SInt16>(a.h + i)}
                              : Point{static_cast<SInt16>(a.v + i), static_cast<SInt16>(a.h + off)});
    }
    return out;
}

} // namespace lorvo_test

#endif
