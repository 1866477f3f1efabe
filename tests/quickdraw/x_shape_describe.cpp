/*
 * Names a shape by testing its record in a fixed order, points, angles, region, then oval sizes,
 * and falls back to a rectangle; the order decides for a record that fits more than one test.
 */
#include "tests/quickdraw/x_shape_describe.h"

#include "toolbox/quickdraw/x/shape_x.h"

#include <cstdio>

namespace lorvo_test {

std::string describe_shape(lg_shape *s)
{
    lg_shape_check(s);
    char box[64];
    std::snprintf(box, sizeof box, "%d,%d,%d,%d", s->rect.top, s->rect.left, s->rect.bottom, s->rect.right);
    if (s->npoints) {
        std::string out = "poly";
        for (SInt32 i = 0; i < s->npoints; ++i)
            out += " " + std::to_string(s->points[2 * i]) + ":" + std::to_string(s->points[2 * i + 1]);
        return out;
    }
    if (s->startAngle || s->arcAngle)
        return std::string("arc ") + box + " " + std::to_string(s->startAngle) + "," + std::to_string(s->arcAngle);
    if (s->region && !s->ovalWidth)
        return std::string("region ") + box;
    if (s->ovalWidth && s->ovalHeight) {
        // In the box 0,0,20,30 an oval width of 30 and height of 20 fill it and give "oval"; 8 and
        // 8 give "rrect 0,0,20,30 8,8".
        if (s->ovalWidth == s->rect.right - s->rect.left && s->ovalHeight == s->rect.bottom - s->rect.top)
            return std::string("oval ") + box;
        return std::string("rrect ") + box + " " + std::to_string(s->ovalWidth) + "," + std::to_string(s->ovalHeight);
    }
    return std::string("rect ") + box;
}

int live_pool_shapes()
{
    return static_cast<int>(lg_shape_live_pool_records());
}

} // namespace lorvo_test
