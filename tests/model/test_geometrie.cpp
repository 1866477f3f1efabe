/* Plane geometry: the foot of a perpendicular and the closeness to a line,
 * circle borders, arrow heads and points along a segment, and relative
 * positions, over the whole editor. */
#include "tests/model/model_test_support.h"

#include "editor/model/geometrie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lorvo_test {
namespace {

std::string str(Point p)
{
    return "(" + std::to_string(p.v) + "," + std::to_string(p.h) + ")";
}

/* ---- Plane geometry ------------------------------------------------------------- */

/* The relative position reads QuickDraw's angles through its entry point. */
class GeometrieTest : public ModelTest {};

TEST_F(GeometrieTest, FootOfThePerpendicularAndClosenessToALine)
{
    struct Case {
        Point p1, p2, p, foot;
    } cases[] = {
        {{0, 0}, {100, 100}, {10, 50}, {30, 30}},
        {{0, 5}, {100, 5}, {40, 70}, {40, 5}},   /* vertical line */
        {{7, 0}, {7, 100}, {40, 70}, {7, 70}},   /* horizontal line */
        {{0, 0}, {-100, 100}, {0, 10}, {-4, 5}}, /* -5 + 0.5 truncated toward zero */
    };
    for (const Case &c : cases) {
        Point out;
        OpGetPointDroite(&out, &c.p1, &c.p2, &c.p);
        EXPECT_EQ(str(out), str(c.foot)) << str(c.p);
    }
    /* Strictly less than the tolerance. */
    const Point a = {0, 0}, b = {100, 100};
    Point near = {52, 50}, far = {53, 49}; /* distances 1.41 and 2.83 */
    EXPECT_EQ(OpDistanceCorrect(&a, &b, &near, 2), 1);
    EXPECT_EQ(OpDistanceCorrect(&a, &b, &far, 2), 0);
    EXPECT_EQ(OpDistanceCorrect(&a, &b, &far, 3), 1);
    const Point v1 = {0, 10}, v2 = {50, 10};
    Point two = {20, 12}, three = {20, 13};
    EXPECT_EQ(OpDistanceCorrect(&v1, &v2, &two, 3), 1);
    EXPECT_EQ(OpDistanceCorrect(&v1, &v2, &three, 3), 0);
}

TEST_F(GeometrieTest, CircleBordersArrowHeadsAndPointsAlongASegment)
{
    const Rect r = {0, 0, 20, 40}; /* height 20, width 40: radius 20 */
    struct Circle {
        Point toward, border;
    } circles[] = {
        {{-50, 20}, {0, 20}},  /* straight above: the top edge */
        {{90, 20}, {20, 20}},  /* straight below: the bottom edge */
        {{10, 90}, {10, 40}},  /* on the centre row, to the right */
        {{10, -9}, {10, 0}},   /* to the left */
        {{30, 40}, {24, 34}},  /* diagonal: k = 1, q = 1.414 */
    };
    for (const Circle &c : circles) {
        Point out;
        OpGetBordureCercle(&out, &r, &c.toward);
        EXPECT_EQ(str(out), str(c.border)) << str(c.toward);
    }

    struct Arrow {
        Point p1, p2;
        SInt16 length, width;
        Point out1, out2;
    } arrows[] = {
        {{10, 0}, {10, 100}, 10, 6, {7, 90}, {13, 90}},
        {{10, 100}, {10, 0}, 10, 6, {7, 10}, {13, 10}},
        {{0, 5}, {50, 5}, 10, 6, {40, 2}, {40, 8}},
        {{0, 0}, {30, 40}, 5, 10, {31, 33}, {23, 39}},
    };
    for (const Arrow &a : arrows) {
        Point o1, o2;
        OpGetFleche(&o1, &o2, &a.p1, &a.p2, a.length, a.width);
        EXPECT_EQ(str(o1) + str(o2), str(a.out1) + str(a.out2)) << str(a.p1) << str(a.p2);
    }

    struct Back {
        Point p1, p2;
        SInt16 d;
        Point out;
    } backs[] = {
        {{0, 0}, {30, 40}, 5, {27, 36}},
        {{5, 5}, {5, 5}, 4, {9, 5}}, /* p1 = p2 */
        {{5, 0}, {5, 100}, 4, {5, 96}},
        {{100, 3}, {0, 3}, 4, {4, 3}},
    };
    for (const Back &b : backs) {
        Point out;
        OpGetDistH(&out, &b.p1, &b.p2, b.d);
        EXPECT_EQ(str(out), str(b.out)) << str(b.p1) << str(b.p2);
    }
}

TEST_F(GeometrieTest, RelativePositionsAndBack)
{
    struct Case {
        Point p1, p2, p;
        UInt32 where;
        UInt16 position;
        SInt16 distance;
    } cases[] = {
        {{0, 0}, {0, 100}, {0, 0}, kOpSur, 0, 0},      /* on p1 */
        {{0, 0}, {0, 100}, {10, 50}, kOpSur, 512, 10}, /* right-hand side going right */
        {{0, 0}, {0, 100}, {-10, 50}, kOpSur, 512, -10},
        {{0, 100}, {0, 0}, {10, 50}, kOpSur, 512, -10},
        {{0, 0}, {0, 100}, {0, 130}, kOpApres, 30, 0}, /* 30 beyond p2 */
        {{0, 0}, {0, 100}, {3, -20}, kOpAvant, 20, 3}, /* 20 before p1 */
        {{0, 0}, {100, 0}, {50, 10}, kOpSur, 512, -10},
        {{0, 0}, {100, 100}, {10, 50}, kOpSur, 307, -28},
        {{0, 0}, {100, 100}, {50, 10}, kOpSur, 307, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.p1) + str(c.p2) + str(c.p));
        UInt32 where = 0;
        UInt16 position = 9;
        SInt16 distance = 9;
        OpGetRelative(&where, &position, &distance, &c.p1, &c.p2, &c.p);
        EXPECT_EQ(where, c.where);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(distance, c.distance);
        if (where != kOpSur)
            continue;
        Point back;
        OpGetFromRelatif(&back, &c.p1, &c.p2, where, static_cast<SInt16>(position), distance);
        EXPECT_LE(std::abs(back.v - c.p.v), 1) << str(back);
        EXPECT_LE(std::abs(back.h - c.p.h), 1) << str(back);
    }
    const Point p1 = {0, 0}, p2 = {0, 100};
    Point out = {5, 5};
    OpGetFromRelatif(&out, &p1, &p2, kOpSur, 512, 0);
    EXPECT_EQ(str(out), "(0,50)");
    OpGetFromRelatif(&out, &p1, &p2, kOpApres, 512, 0);
    EXPECT_EQ(str(out), "(0,0)");
}

} // namespace
} // namespace lorvo_test
