/* QuickDraw's rectangle and point arithmetic and Random, called through
 * their entry points (so through the Toolbox table), with the handlers'
 * signatures checked against the entry rows. */
#include "tests/traps/trap_test_support.h"

#include "toolbox/quickdraw/qd_geometry.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using lorvo_test::as_proc;

/* Each handler has exactly the signature of its entry row: the entry point
 * calls the slot through that type. */
template <auto Entry, auto Handler>
constexpr bool same_signature = std::is_same_v<std::remove_cv_t<decltype(Entry)>, decltype(Handler)>;

// A handler whose type differs from its entry point stops the build here, before any call could go
// through a slot with the wrong arguments.
static_assert(same_signature<SetPt, &lg_qd_setpt>);
static_assert(same_signature<EqualPt, &lg_qd_equalpt>);
static_assert(same_signature<AddPt, &lg_qd_addpt>);
static_assert(same_signature<SubPt, &lg_qd_subpt>);
static_assert(same_signature<DeltaPoint, &lg_qd_deltapoint>);
static_assert(same_signature<SetRect, &lg_qd_setrect>);
static_assert(same_signature<EmptyRect, &lg_qd_emptyrect>);
static_assert(same_signature<EqualRect, &lg_qd_equalrect>);
static_assert(same_signature<OffsetRect, &lg_qd_offsetrect>);
static_assert(same_signature<InsetRect, &lg_qd_insetrect>);
static_assert(same_signature<SectRect, &lg_qd_sectrect>);
static_assert(same_signature<UnionRect, &lg_qd_unionrect>);
static_assert(same_signature<Pt2Rect, &lg_qd_pt2rect>);
static_assert(same_signature<PtInRect, &lg_qd_ptinrect>);
static_assert(same_signature<PtToAngle, &lg_qd_pttoangle>);
static_assert(same_signature<ScalePt, &lg_qd_scalept>);
static_assert(same_signature<MapPt, &lg_qd_mappt>);
static_assert(same_signature<MapRect, &lg_qd_maprect>);
static_assert(same_signature<MapPoly, &lg_qd_mappoly>);
static_assert(same_signature<OffsetPoly, &lg_qd_offsetpoly>);
static_assert(same_signature<Random, &lg_qd_random>);

using QdGeometryTest = lorvo_test::TrapTablesTest;

// Takes the vertical coordinate first, as Point stores it. SetPt takes the horizontal one first,
// so the same numbers appear swapped between the two.
Point pt(int v, int h)
{
    return Point{static_cast<SInt16>(v), static_cast<SInt16>(h)};
}

// The order is top, left, bottom, right, as in the structure; SetRect wants left, top, right,
// bottom.
Rect rect(int top, int left, int bottom, int right)
{
    return Rect{static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(bottom),
                static_cast<SInt16>(right)};
}

// Comparing text spares the tests an equality operator for the structures and makes a failure show
// all four coordinates.
std::string text(const Rect &r)
{
    return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right) + ")";
}

std::string text(const Point &p)
{
    return "(" + std::to_string(p.v) + "," + std::to_string(p.h) + ")";
}

TEST_F(QdGeometryTest, TheToolboxTableHoldsTheHandlers)
{
    // A slot is the trap number without its 0xA800 base: SetPt sits in 0x080 and reports trap
    // 0xA880 below. The table lists the same handlers as the signature checks above.
    const struct {
        UInt16 slot;
        UniversalProcPtr handler;
    } slots[] = {
        {0x061, as_proc(&lg_qd_random)},    {0x07E, as_proc(&lg_qd_addpt)},    {0x07F, as_proc(&lg_qd_subpt)},
        {0x080, as_proc(&lg_qd_setpt)},     {0x081, as_proc(&lg_qd_equalpt)},  {0x0A6, as_proc(&lg_qd_equalrect)},
        {0x0A7, as_proc(&lg_qd_setrect)},   {0x0A8, as_proc(&lg_qd_offsetrect)}, {0x0A9, as_proc(&lg_qd_insetrect)},
        {0x0AA, as_proc(&lg_qd_sectrect)},  {0x0AB, as_proc(&lg_qd_unionrect)}, {0x0AC, as_proc(&lg_qd_pt2rect)},
        {0x0AD, as_proc(&lg_qd_ptinrect)},  {0x0AE, as_proc(&lg_qd_emptyrect)}, {0x0C3, as_proc(&lg_qd_pttoangle)},
        {0x0CE, as_proc(&lg_qd_offsetpoly)}, {0x0F8, as_proc(&lg_qd_scalept)},  {0x0F9, as_proc(&lg_qd_mappt)},
        {0x0FA, as_proc(&lg_qd_maprect)},   {0x0FC, as_proc(&lg_qd_mappoly)},  {0x14F, as_proc(&lg_qd_deltapoint)},
    };
    for (const auto &s : slots)
        EXPECT_EQ(GetToolTrapAddress(s.slot), s.handler) << std::hex << s.slot;
}

TEST_F(QdGeometryTest, PointsSetCompareAddAndSubtract)
{
    Point p{};
    SetPt(&p, 7, -3);
    EXPECT_EQ(text(p), "(-3,7)");
    // Holds the number of the trap called last, so it has to be read before the next entry point
    // is used.
    EXPECT_EQ(lg_current_trap, 0xA880);
    EXPECT_EQ(EqualPt(p, pt(-3, 7)), 1);
    EXPECT_EQ(EqualPt(p, pt(7, -3)), 0);

    // The two subtractions run in opposite directions: SubPt gives b - a, DeltaPoint a - b. For
    // (1,2) and (3,5) the first is (2,3), the second (-2,-3), packed with the vertical part in the
    // high word: 0xFFFE and 0xFFFD.
    const struct {
        Point a;
        Point b;
        const char *sum;
        const char *difference;
        SInt32 delta;
    } cases[] = {
        {pt(1, 2), pt(3, 5), "(4,7)", "(2,3)", static_cast<SInt32>(0xFFFEFFFDu)},
        {pt(-10, 10), pt(10, -10), "(0,0)", "(20,-20)", static_cast<SInt32>(0xFFEC0014u)},
        /* Sums past the 16-bit range are pinned, not wrapped. */
        {pt(32767, -32768), pt(1, -1), "(32767,-32768)", "(-32766,32767)", static_cast<SInt32>(0x7FFE8001u)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(text(c.a) + " " + text(c.b));
        // Both operations write their result over the second point, so each starts from its own
        // copy of b.
        Point sum = c.b;
        AddPt(c.a, &sum);
        EXPECT_EQ(text(sum), c.sum);
        Point difference = c.b;
        SubPt(c.a, &difference);
        EXPECT_EQ(text(difference), c.difference);
        EXPECT_EQ(DeltaPoint(c.a, c.b), c.delta);
    }
    /* The source travels by value: the same variable as both ends. */
    Point same = pt(2, 3);
    AddPt(same, &same);
    EXPECT_EQ(text(same), "(4,6)");
}

TEST_F(QdGeometryTest, PtInRectIncludesTopAndLeftOnly)
{
    // The bottom and right edges lie outside: rows 10 to 29 and columns 20 to 39 belong to the
    // rectangle.
    const Rect r = rect(10, 20, 30, 40);
    const struct {
        Point p;
        Boolean in;
    } cases[] = {
        {pt(10, 20), 1}, {pt(29, 39), 1}, {pt(20, 30), 1}, {pt(30, 20), 0}, {pt(10, 40), 0},
        {pt(9, 20), 0},  {pt(10, 19), 0}, {pt(30, 40), 0}, {pt(-10, -20), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PtInRect(c.p, &r), c.in) << text(c.p);
    // With top equal to bottom no row qualifies, not even the one on the top edge.
    const Rect empty = rect(10, 20, 10, 40);
    EXPECT_EQ(PtInRect(pt(10, 20), &empty), 0);
    EXPECT_EQ(lg_current_trap, 0xA8AD);
}

TEST_F(QdGeometryTest, RectangleArithmetic)
{
    Rect r{};
    SetRect(&r, 1, 2, 3, 4);
    EXPECT_EQ(text(r), "(2,1,4,3)");
    // Empty means bottom not below top, or right not beyond left. That covers inverted rectangles
    // such as (5,5,1,9); negative coordinates alone do not make one empty.
    const struct {
        Rect r;
        Boolean empty;
    } empties[] = {{rect(0, 0, 1, 1), 0}, {rect(0, 0, 0, 1), 1}, {rect(0, 0, 1, 0), 1}, {rect(5, 5, 1, 9), 1},
                   {rect(-5, -5, -4, -4), 0}};
    for (const auto &e : empties)
        EXPECT_EQ(EmptyRect(&e.r), e.empty) << text(e.r);
    Rect a = rect(1, 2, 3, 4);
    Rect b = rect(1, 2, 3, 4);
    EXPECT_EQ(EqualRect(&a, &b), 1);
    b.right = 5;
    EXPECT_EQ(EqualRect(&a, &b), 0);

    // dh moves left and right, dv top and bottom. With dh 2 and dv 3, insetting (0,0,10,10) gives
    // (3,2,7,8). Each edge is pinned by itself, so offsetting 32760 and 32767 by 10 puts both at
    // 32767 and the height is lost. Negative insets enlarge the rectangle.
    const struct {
        Rect r;
        int dh;
        int dv;
        const char *offset;
        const char *inset;
    } moves[] = {
        {rect(0, 0, 10, 10), 2, 3, "(3,2,13,12)", "(3,2,7,8)"},
        {rect(0, 0, 10, 10), 5, 0, "(0,5,10,15)", "(0,0,0,0)"}, /* inset to nothing: all zeros */
        {rect(0, 0, 10, 10), -2, -2, "(-2,-2,8,8)", "(-2,-2,12,12)"},
        {rect(32760, 0, 32767, 10), 0, 10, "(32767,0,32767,10)", "(0,0,0,0)"},
        {rect(-32768, -32768, 32767, 32767), -1, -1, "(-32768,-32768,32766,32766)", "(-32768,-32768,32767,32767)"},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(text(m.r));
        // Offset and inset both work in place, so each gets a fresh copy of the row's rectangle.
        Rect o = m.r;
        OffsetRect(&o, static_cast<SInt16>(m.dh), static_cast<SInt16>(m.dv));
        EXPECT_EQ(text(o), m.offset);
        Rect i = m.r;
        InsetRect(&i, static_cast<SInt16>(m.dh), static_cast<SInt16>(m.dv));
        EXPECT_EQ(text(i), m.inset);
    }
}

TEST_F(QdGeometryTest, IntersectionUnionAndCorners)
{
    // The union takes the smaller top and left and the larger bottom and right, even from an empty
    // rectangle: (20,20,20,20) still stretches the result to 20. Rectangles that share only an
    // edge do not meet.
    const struct {
        Rect a;
        Rect b;
        Boolean meets;
        const char *section;
        const char *union_;
    } cases[] = {
        {rect(0, 0, 10, 10), rect(5, 5, 15, 15), 1, "(5,5,10,10)", "(0,0,15,15)"},
        {rect(0, 0, 10, 10), rect(10, 0, 20, 10), 0, "(0,0,0,0)", "(0,0,20,10)"}, /* touching only */
        {rect(0, 0, 10, 10), rect(2, 2, 4, 4), 1, "(2,2,4,4)", "(0,0,10,10)"},
        {rect(0, 0, 10, 10), rect(20, 20, 20, 20), 0, "(0,0,0,0)", "(0,0,20,20)"}, /* no emptiness test */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(text(c.a) + text(c.b));
        // Starts with nonzero values, so the zeros expected for rectangles that do not meet must
        // really have been written.
        Rect s{9, 9, 9, 9};
        EXPECT_EQ(SectRect(&c.a, &c.b, &s), c.meets);
        EXPECT_EQ(text(s), c.section);
        Rect u{};
        UnionRect(&c.a, &c.b, &u);
        EXPECT_EQ(text(u), c.union_);
        /* The destination may be a source. */
        Rect in_place = c.a;
        SectRect(&in_place, &c.b, &in_place);
        EXPECT_EQ(text(in_place), c.section);
    }
    Rect r{};
    // The corners may come in any order: the smaller of 10 and 2 becomes the top, the smaller of
    // -5 and 7 the left.
    Pt2Rect(pt(10, -5), pt(2, 7), &r);
    EXPECT_EQ(text(r), "(2,-5,10,7)");
}

TEST_F(QdGeometryTest, MappingRoundsHalfAwayFromZero)
{
    const Rect three = rect(0, 0, 3, 3);
    const Rect two = rect(0, 0, 2, 2);
    // Every coordinate is multiplied by 2/3 and rounded. Points outside the source rectangle scale
    // in the same way: (6,9) becomes (4,6), and -2/3 rounds to -1.
    const struct {
        Point in;
        const char *out;
    } cases[] = {
        {pt(0, 0), "(0,0)"}, {pt(1, 1), "(1,1)"}, /* 2/3 rounds to 1 */
        {pt(2, 2), "(1,1)"},                       /* 4/3 to 1 */
        {pt(3, 3), "(2,2)"}, {pt(-1, -2), "(-1,-1)"}, {pt(6, 9), "(4,6)"},
    };
    for (const auto &c : cases) {
        Point p = c.in;
        MapPt(&p, &three, &two);
        EXPECT_EQ(text(p), c.out) << text(c.in);
    }
    // Different origins and scales on each axis: 15 is 5 below the source's top, times 10 gives
    // 50, plus 100 is 150. Horizontally 2 times 20 is 40, plus -100 is -60.
    const Rect src = rect(10, 10, 20, 20);
    const Rect dst = rect(100, -100, 200, 100);
    Point p = pt(15, 12);
    MapPt(&p, &src, &dst);
    EXPECT_EQ(text(p), "(150,-60)");
    /* Results past the 16-bit range are pinned. */
    const Rect tiny = rect(0, 0, 1, 1);
    const Rect huge = rect(0, 0, 30000, 30000);
    p = pt(5, -5);
    MapPt(&p, &tiny, &huge);
    // The products are 150000 and -150000.
    EXPECT_EQ(text(p), "(32767,-32768)");

    Rect r = rect(10, 10, 20, 20);
    MapRect(&r, &src, &dst);
    EXPECT_EQ(text(r), "(100,-100,200,100)");
    // The edges are mapped like points: bottom 1 becomes 2/3 and right 2 becomes 4/3, and both
    // round to 1.
    r = rect(0, 0, 1, 2);
    MapRect(&r, &three, &two);
    EXPECT_EQ(text(r), "(0,0,1,1)");

    /* Empty rectangles give zeros and never divide by zero. */
    const Rect empties[] = {rect(0, 0, 0, 0), rect(0, 0, 10, 0), rect(5, 5, 1, 1)};
    for (const Rect &e : empties) {
        SCOPED_TRACE(text(e));
        p = pt(4, 4);
        MapPt(&p, &e, &two);
        EXPECT_EQ(text(p), "(0,0)");
        p = pt(4, 4);
        MapPt(&p, &two, &e);
        EXPECT_EQ(text(p), "(0,0)");
        r = rect(1, 1, 2, 2);
        MapRect(&r, &e, &two);
        EXPECT_EQ(text(r), "(0,0,0,0)");
        r = rect(1, 1, 2, 2);
        MapRect(&r, &two, &e);
        EXPECT_EQ(text(r), "(0,0,0,0)");
    }
}

TEST_F(QdGeometryTest, ScalePtKeepsPositiveDistances)
{
    // Each axis is scaled by itself, with half the source size added before dividing. For 1 from
    // size 10 to size 1 that is (1 + 5) / 10, which is 0 and is raised to 1. Zero and negative
    // distances give 0, as does an axis whose source size is zero or inverted, while the other
    // axis still scales: 4 * 20 / 10 = 8.
    const struct {
        Point in;
        Rect src;
        Rect dst;
        const char *out;
    } cases[] = {
        {pt(1, 1), rect(0, 0, 10, 10), rect(0, 0, 1, 1), "(1,1)"}, /* never 0 */
        {pt(10, 20), rect(0, 0, 10, 10), rect(0, 0, 20, 20), "(20,40)"},
        {pt(0, -5), rect(0, 0, 10, 10), rect(0, 0, 20, 20), "(0,0)"},
        {pt(15, 15), rect(0, 0, 10, 10), rect(0, 0, 1, 1), "(2,2)"},  /* (15 + 5) / 10 */
        {pt(4, 4), rect(0, 0, 0, 10), rect(0, 0, 20, 20), "(0,8)"},   /* no source height */
        {pt(4, 4), rect(5, 5, 0, 0), rect(0, 0, 20, 20), "(0,0)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(text(c.in) + text(c.src) + text(c.dst));
        Point p = c.in;
        ScalePt(&p, &c.src, &c.dst);
        EXPECT_EQ(text(p), c.out);
    }
}

TEST_F(QdGeometryTest, PtToAngleScalesTheCornersTo45Degrees)
{
    // Angles run clockwise from 0 at the top, measured from the centre. Along a side they grow
    // evenly, not by arctangent: in the wide rectangle (25,200) lies halfway between the corner at
    // 45 and the middle of the side at 90, so 67.5 is cut to 67. Likewise (0,150) gives 22. In an
    // empty rectangle the offset from its centre is used unscaled.
    const Rect square = rect(0, 0, 100, 100);
    const Rect wide = rect(0, 0, 100, 200);
    const Rect empty = rect(0, 0, 0, 0);
    const struct {
        const char *what;
        Rect r;
        Point p;
        SInt16 angle;
    } cases[] = {
        {"upper right diagonal", square, pt(10, 90), 45},
        {"straight below", square, pt(90, 50), 180},
        {"straight above", square, pt(10, 50), 0},
        {"right", square, pt(50, 99), 90},
        {"left", square, pt(50, 0), 270},
        {"lower right diagonal", square, pt(90, 90), 135},
        {"lower left diagonal", square, pt(90, 10), 225},
        {"upper left diagonal", square, pt(10, 10), 315},
        {"the centre", square, pt(50, 50), 0},
        {"a corner of a wide rectangle", wide, pt(0, 200), 45},
        {"a quarter down its right side", wide, pt(25, 200), 67},
        {"three quarters along its top", wide, pt(0, 150), 22},
        {"beyond its lower left corner", wide, pt(150, -100), 225},
        {"empty: the plain angle", empty, pt(-1, 1), 45},
        {"empty, lower left", empty, pt(1, -1), 225},
        {"empty, below", empty, pt(5, 0), 180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // No angle is negative, so a call that wrote nothing would be noticed.
        SInt16 angle = -1;
        PtToAngle(&c.r, c.p, &angle);
        EXPECT_EQ(angle, c.angle);
    }
    EXPECT_EQ(lg_current_trap, 0xA8C3);
}

/* A polygon as QuickDraw keeps it: polySize, the bounding box, the points. */
PolyHandle make_polygon(const Rect &box, const std::vector<Point> &points, SInt16 poly_size, Size handle_size)
{
    // The block starts zeroed, so points that are not filled in read as (0,0).
    Handle h = NewHandleClear(handle_size);
    if (!h)
        return nullptr;
    // Two bytes of size and eight of box put the first point at offset 10. The stored size is
    // independent of the handle's real size, so a test can make the two disagree; the handle needs
    // at least 10 bytes.
    std::memcpy(*h, &poly_size, 2);
    std::memcpy(*h + 2, &box, sizeof box);
    // Stops at the last point that fits completely: a handle of 18 bytes takes two, since 10 + 4 *
    // 2 = 18.
    for (std::size_t i = 0; i < points.size() && 10 + 4 * (i + 1) <= static_cast<std::size_t>(handle_size); ++i)
        std::memcpy(*h + 10 + 4 * i, &points[i], sizeof(Point));
    return reinterpret_cast<PolyHandle>(h);
}

// The caller gives the number of points and polySize is ignored, so a test can also look at points
// that should not have been touched.
std::string poly_text(PolyHandle poly, std::size_t count)
{
    Rect box;
    std::memcpy(&box, reinterpret_cast<char *>(*poly) + 2, sizeof box);
    std::string out = text(box);
    for (std::size_t i = 0; i < count; ++i) {
        Point p;
        std::memcpy(&p, reinterpret_cast<char *>(*poly) + 10 + 4 * i, sizeof p);
        out += " " + text(p);
    }
    return out;
}

TEST_F(QdGeometryTest, PolygonsMapAndMoveEveryPointTheyHold)
{
    const std::vector<Point> points = {pt(0, 0), pt(5, 10), pt(10, 5)};
    // Three points: 10 + 3 * 4 = 22 bytes, both as recorded and as allocated.
    PolyHandle poly = make_polygon(rect(0, 0, 10, 10), points, 22, 22);
    ASSERT_NE(poly, nullptr);
    const Rect src = rect(0, 0, 10, 10);
    const Rect dst = rect(0, 0, 20, 40);
    MapPoly(poly, &src, &dst);
    // Vertical values double and horizontal ones grow fourfold, so (5,10) becomes (10,40). The
    // bounding box is mapped along with the points.
    EXPECT_EQ(poly_text(poly, 3), "(0,0,20,40) (0,0) (10,40) (20,20)");
    OffsetPoly(poly, 3, -2);
    // The arguments are dh then dv: 3 is added to each horizontal value and 2 taken from each
    // vertical one, box included.
    EXPECT_EQ(poly_text(poly, 3), "(-2,3,18,43) (-2,3) (8,43) (18,23)");
    EXPECT_EQ(lg_current_trap, 0xA8CE);
    /* An empty rectangle changes nothing. */
    const Rect empty = rect(0, 0, 0, 0);
    MapPoly(poly, &empty, &dst);
    MapPoly(poly, &src, &empty);
    EXPECT_EQ(poly_text(poly, 3), "(-2,3,18,43) (-2,3) (8,43) (18,23)");
    DisposeHandle(reinterpret_cast<Handle>(poly));

    /* A polySize larger than its handle: only the points the handle holds
     * are touched (ASan watches the end of the block). */
    poly = make_polygon(rect(0, 0, 10, 10), points, 10 + 4 * 1000, 18);
    // The size field claims 1000 points, while the 18 bytes hold two.
    ASSERT_NE(poly, nullptr);
    OffsetPoly(poly, 1, 1);
    EXPECT_EQ(poly_text(poly, 2), "(1,1,11,11) (1,1) (6,11)");
    MapPoly(poly, &src, &dst);
    EXPECT_EQ(poly_text(poly, 2), "(2,4,22,44) (2,4) (12,44)");
    DisposeHandle(reinterpret_cast<Handle>(poly));

    /* A polySize below 10 holds no point. */
    poly = make_polygon(rect(0, 0, 10, 10), points, 4, 22);
    ASSERT_NE(poly, nullptr);
    OffsetPoly(poly, 1, 1);
    // The box still moves, but the first point stays at (0,0) although the handle has room for it.
    EXPECT_EQ(poly_text(poly, 1), "(1,1,11,11) (0,0)");
    DisposeHandle(reinterpret_cast<Handle>(poly));

    /* Nothing for nil. */
    MapPoly(nullptr, &src, &dst);
    // There is no result to compare; returning without a crash is the check.
    OffsetPoly(nullptr, 1, 1);
}

TEST_F(QdGeometryTest, RandomIsParkAndMillerFromTheSeed)
{
    // 1000 * 16807 is 16807000, still below the modulus, so the seed is the plain product. The
    // result is its low 16 bits taken as signed, here 29784.
    randSeed = 1000;
    EXPECT_EQ(Random(), static_cast<SInt16>(16807000 & 0xFFFF));
    EXPECT_EQ(randSeed, 16807000);
    EXPECT_EQ(lg_current_trap, 0xA861);
    /* Schrage's method gives the product modulo 2^31 - 1 without overflow. */
    std::int64_t reference = 16807000;
    // The reference goes on from the seed the first call left. It is computed in 64 bits, where
    // the product of a 31-bit seed and 16807 fits easily. Each seed depends on the one before, so
    // the loop stops at the first difference.
    for (int i = 0; i < 10000; ++i) {
        reference = reference * 16807 % 0x7FFFFFFF;
        const SInt16 r = Random();
        ASSERT_EQ(randSeed, reference) << i;
        ASSERT_EQ(r, static_cast<SInt16>(reference & 0xFFFF)) << i;
    }
    /* A seed of 0 would stick at 0: the generator moves it on. */
    randSeed = 0;
    Random();
    // This is 0 plus the modulus, which counts as the same value but is not zero.
    EXPECT_EQ(randSeed, 0x7FFFFFFF);
    randSeed = -5;
    Random();
    // A negative start must also lead back to a positive seed; its exact value is left open here.
    EXPECT_GT(randSeed, 0);
}

} // namespace
