/* The bottleneck procedures: a port's own table sees every verb with its
 * arguments (through registered stubs, as Mac code installs them), and the
 * standard bottlenecks follow their order of picture recording, empty
 * shapes, hidden pens, region recording and drawing, each spending the
 * highlight request. */
#include "tests/quickdraw/port_test_support.h"
#include "tests/quickdraw/test_images.h"
#include "tests/quickdraw/x_shape_describe.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/regions.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace lorvo_test {
namespace {

std::vector<std::string> recorded;

std::string r_text(const Rect *r)
{
    char b[64];
    std::snprintf(b, sizeof b, "%d,%d,%d,%d", r->top, r->left, r->bottom, r->right);
    return b;
}

void rec_rect(GrafVerb v, const Rect *r)
{
    recorded.push_back("rect " + std::to_string(v) + " " + r_text(r));
}
void rec_rrect(GrafVerb v, const Rect *r, SInt16 w, SInt16 h)
{
    recorded.push_back("rrect " + std::to_string(v) + " " + r_text(r) + " " + std::to_string(w) + "," +
                       std::to_string(h));
}
void rec_oval(GrafVerb v, const Rect *r)
{
    recorded.push_back("oval " + std::to_string(v) + " " + r_text(r));
}
void rec_arc(GrafVerb v, const Rect *r, SInt16 s, SInt16 a)
{
    recorded.push_back("arc " + std::to_string(v) + " " + r_text(r) + " " + std::to_string(s) + "," +
                       std::to_string(a));
}
void rec_poly(GrafVerb v, PolyHandle p)
{
    recorded.push_back("poly " + std::to_string(v) + " " + std::to_string((**p).polySize));
}
void rec_rgn(GrafVerb v, RgnHandle rgn)
{
    const Rect box = rgn_box(rgn);
    recorded.push_back("rgn " + std::to_string(v) + " " + r_text(&box));
}
void rec_line(Point p)
{
    recorded.push_back("line " + std::to_string(p.h) + "," + std::to_string(p.v));
}
void rec_comment(SInt16 kind, SInt16 size, Handle h)
{
    recorded.push_back("comment " + std::to_string(kind) + " " + std::to_string(size) + " " +
                       (h ? "data" : "nil"));
}
void rec_text(SInt16 count, const void *text, Point numer, Point denom)
{
    recorded.push_back("text " + std::string(static_cast<const char *>(text), static_cast<std::size_t>(count)) + " " +
                       std::to_string(numer.h) + "/" + std::to_string(denom.h));
}
SInt16 rec_txmeas(SInt16 count, const void *, Point *, Point *, FontInfo *)
{
    recorded.push_back("measure " + std::to_string(count));
    return static_cast<SInt16>(count * 7);
}

/* A procedure as Mac code stores it: the address of a 6-byte jump stub to
 * its registered index. */
struct Stub {
    unsigned char code[6];
};

class Bottlenecks : public PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        recorded.clear();
        /* The port's pixels are memory without an X mirror (bits_): the
         * real bridge hands every drawing to the software rasteriser. */
    }
    template <typename F>
    ProcPtr stub(F *f)
    {
        stubs_.push_back(std::make_unique<Stub>());
        lg_base_make_proc_stub(stubs_.back()->code, reinterpret_cast<ProcPtr>(f));
        return reinterpret_cast<ProcPtr>(stubs_.back()->code);
    }
    void install_recording_procs()
    {
        SetStdProcs(&procs_);
        procs_.rectProc = stub(&rec_rect);
        procs_.rRectProc = stub(&rec_rrect);
        procs_.ovalProc = stub(&rec_oval);
        procs_.arcProc = stub(&rec_arc);
        procs_.polyProc = stub(&rec_poly);
        procs_.rgnProc = stub(&rec_rgn);
        procs_.lineProc = stub(&rec_line);
        procs_.commentProc = stub(&rec_comment);
        procs_.textProc = stub(&rec_text);
        procs_.txMeasProc = stub(&rec_txmeas);
        port_.grafProcs = &procs_;
    }
    QDProcs procs_{};
    std::vector<std::unique_ptr<Stub>> stubs_;
};

TEST_F(Bottlenecks, ARecordingTableSeesEveryVerbWithItsArguments)
{
    install_recording_procs();
    const Rect r{1, 2, 30, 40};
    Pattern pat{{1, 2, 3, 4, 5, 6, 7, 8}};
    FrameRect(&r);
    PaintRect(&r);
    EraseRect(&r);
    InvertRect(&r);
    FillRect(&r, &pat);
    FrameRoundRect(&r, 8, 6);
    FillRoundRect(&r, 8, 6, &pat);
    PaintOval(&r);
    InvertArc(&r, 45, 90);
    FillArc(&r, 10, 20, &pat);
    PolyHandle poly = reinterpret_cast<PolyHandle>(NewHandleClear(18));
    (**poly).polySize = 18;
    ErasePoly(poly);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    FrameRgn(rgn);
    FillRgn(rgn, &pat);
    MoveTo(5, 5);
    Line(10, 20);
    LineTo(7, 8);
    PicComment(100, 4, nullptr);
    DrawChar('A');
    DrawString(reinterpret_cast<ConstStr255Param>("\x02Hi"));
    DrawText("xyz", 1, 2);
    EXPECT_EQ(TextWidth("abcd", 0, 3), 21);
    EXPECT_EQ(StringWidth(reinterpret_cast<ConstStr255Param>("\x02Hi")), 14);
    EXPECT_EQ(CharWidth('A'), 7);
    EXPECT_EQ(TextWidth("abcd", 0, 0), 0);
    EXPECT_EQ(recorded, (std::vector<std::string>{
                            "rect 0 1,2,30,40", "rect 1 1,2,30,40", "rect 2 1,2,30,40", "rect 3 1,2,30,40",
                            "rect 4 1,2,30,40", "rrect 0 1,2,30,40 8,6", "rrect 4 1,2,30,40 8,6",
                            "oval 1 1,2,30,40", "arc 3 1,2,30,40 45,90", "arc 4 1,2,30,40 10,20", "poly 2 18",
                            "rgn 0 1,2,30,40", "rgn 4 1,2,30,40", "line 15,25", "line 7,8", "comment 100 4 nil",
                            "text A 1/1", "text Hi 1/1", "text yz 1/1", "measure 3", "measure 2", "measure 1"}));
    /* The fills set the port's fill pattern first. */
    EXPECT_EQ(std::memcmp(&port_.fillPat, &pat, 8), 0);
    /* Nothing reached the standard bottlenecks: no pixel was painted. */
    EXPECT_EQ(ink_count(), 0);
    /* Nil handles end the region calls before the table. */
    recorded.clear();
    FrameRgn(nullptr);
    FillRgn(nullptr, &pat);
    EXPECT_TRUE(recorded.empty());
    DisposeRgn(rgn);
    DisposeHandle(reinterpret_cast<Handle>(poly));
}

TEST_F(Bottlenecks, ASlotThatResolvesToNilDoesNothing)
{
    install_recording_procs();
    procs_.rectProc = nullptr;
    const Rect r{0, 0, 10, 10};
    PaintRect(&r);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(ink_count(), 0);
}

TEST_F(Bottlenecks, SetStdCProcsCopiesAllTwentySlots)
{
    CQDProcs c{};
    std::memset(&c, 0x5A, sizeof c);
    SetStdCProcs(&c);
    EXPECT_EQ(c.textProc, lg_qd_standard_procs.textProc);
    EXPECT_EQ(c.putPicProc, lg_qd_standard_procs.putPicProc);
    EXPECT_EQ(c.newProc6, nullptr);
    QDProcs q{};
    SetStdProcs(&q);
    EXPECT_EQ(q.txMeasProc, reinterpret_cast<ProcPtr>(lg_toolbox_traptable[0x0ED]));
}

TEST_F(Bottlenecks, AVisiblePenDrawsTheShapeWithTheVerbsInk)
{
    const Rect r{10, 20, 30, 40};
    PaintOval(&r);
    /* QuickDraw's oval: every pixel whose centre lies in the ellipse that
     * the rectangle bounds, so that it touches all four sides. */
    EXPECT_EQ(ink_differs(r, [&](int h, int v) { return in_oval(r, h, v); }), "");
    EXPECT_TRUE(ink(20, 19) && ink(39, 20) && ink(29, 10) && ink(30, 29)) << "each side is touched";
    EXPECT_FALSE(ink(20, 10) || ink(39, 10) || ink(20, 29) || ink(39, 29)) << "the corners stay white";
    const Rect box = ink_box();
    EXPECT_TRUE(EqualRect(&box, &r)) << box.top << "," << box.left << "," << box.bottom << "," << box.right;
    EXPECT_EQ(lorvo_test::live_pool_shapes(), 0);
    EXPECT_EQ(HiliteMode & 0x80, 0x80);
}

TEST_F(Bottlenecks, OvalsOfEverySizeAreSymmetricAndFillTheirRectangle)
{
    const Rect sizes[] = {{0, 0, 1, 1},   {0, 0, 2, 2},   {0, 0, 3, 3},   {0, 0, 4, 4},  {0, 0, 5, 9},
                          {0, 0, 1, 30},  {0, 0, 17, 8},  {0, 0, 21, 21}, {0, 0, 7, 40}, {0, 0, 64, 100}};
    for (Rect r : sizes) {
        OffsetRect(&r, 3, 5);
        clear_ink();
        PaintOval(&r);
        const std::string where = r_text(&r);
        EXPECT_EQ(ink_differs(r, [&](int h, int v) { return in_oval(r, h, v); }), "") << where;
        const Rect box = ink_box();
        EXPECT_TRUE(EqualRect(&box, &r)) << where << ": the oval reaches every side";
        const int w = r.right - r.left, ht = r.bottom - r.top;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                const int mh = r.left + (w - 1 - (h - r.left)), mv = r.top + (ht - 1 - (v - r.top));
                ASSERT_EQ(ink(h, v), ink(mh, v)) << where << " mirrored left to right at " << h << "," << v;
                ASSERT_EQ(ink(h, v), ink(h, mv)) << where << " mirrored top to bottom at " << h << "," << v;
            }
    }
}

TEST_F(Bottlenecks, AFramedOvalIsTheOvalLessTheOvalInsideThePen)
{
    struct Case {
        Rect r;
        SInt16 pw, ph;
    };
    const Case cases[] = {{{10, 20, 30, 40}, 1, 1}, {{4, 6, 40, 70}, 2, 3}, {{0, 0, 9, 9}, 1, 1}, {{0, 0, 6, 8}, 4, 4}};
    for (const Case &c : cases) {
        clear_ink();
        PenSize(c.pw, c.ph);
        FrameOval(&c.r);
        PenNormal();
        const Rect inner{static_cast<SInt16>(c.r.top + c.ph), static_cast<SInt16>(c.r.left + c.pw),
                         static_cast<SInt16>(c.r.bottom - c.ph), static_cast<SInt16>(c.r.right - c.pw)};
        const bool hollow = inner.left < inner.right && inner.top < inner.bottom;
        EXPECT_EQ(ink_differs(c.r,
                              [&](int h, int v) { return in_oval(c.r, h, v) && !(hollow && in_oval(inner, h, v)); }),
                  "")
            << r_text(&c.r) << " pen " << c.pw << "x" << c.ph;
    }
    /* A one-pixel frame of a 20 x 20 oval is a closed ring: each row
     * inside has ink at both ends and none in the middle. */
    clear_ink();
    const Rect r{10, 20, 30, 40};
    FrameOval(&r);
    for (int v = 10; v < 30; ++v) {
        int first = -1, last = -1;
        for (int h = 20; h < 40; ++h)
            if (ink(h, v)) {
                first = first < 0 ? h : first;
                last = h;
            }
        EXPECT_EQ(first - 20, 39 - last) << "row " << v;
        EXPECT_FALSE(ink(30, v) && v > 10 && v < 29) << "row " << v;
    }
}

TEST_F(Bottlenecks, ArcsInMemoryAreTheirWedgeOfTheOval)
{
    /* Without a drawable, arcs go to the software rasteriser too: the
     * oval's pixels whose centres lie between the angles, 0 at 12 o'clock
     * and clockwise. */
    const Rect r{10, 20, 30, 40};
    const double cx = 30, cy = 20;
    const Rect inner{11, 21, 29, 39};
    struct Case {
        const char *what;
        bool frame;
        SInt16 start, arc;
        bool (*wedge)(double x, double y); /* from the centre, y down */
    };
    const Case cases[] = {
        {"top right quarter", false, 0, 90, [](double x, double y) { return x > 0 && y < 0; }},
        {"bottom half", false, 90, 180, [](double, double y) { return y > 0; }},
        {"the same, counter-clockwise", false, 270, -180, [](double, double y) { return y > 0; }},
        {"three quarters", false, 180, 270, [](double x, double y) { return !(x > 0 && y > 0); }},
        {"all of it", false, 33, 400, [](double, double) { return true; }},
        {"framed, top left", true, 270, 90, [](double x, double y) { return x < 0 && y < 0; }},
    };
    for (const Case &c : cases) {
        clear_ink();
        if (c.frame)
            FrameArc(&r, c.start, c.arc);
        else
            PaintArc(&r, c.start, c.arc);
        EXPECT_EQ(ink_differs(r,
                              [&](int h, int v) {
                                  const bool area = in_oval(r, h, v) && !(c.frame && in_oval(inner, h, v));
                                  return area && c.wedge(h + 0.5 - cx, v + 0.5 - cy);
                              }),
                  "")
            << c.what;
    }
    /* An arc of 45 degrees from 45: the wedge right of the top right
     * diagonal, away from its edges. */
    clear_ink();
    PaintArc(&r, 45, 45);
    EXPECT_TRUE(ink(37, 17) && ink(36, 19)) << "inside the wedge";
    EXPECT_FALSE(ink(33, 12) || ink(36, 22) || ink(24, 17)) << "outside it";
    EXPECT_EQ(lorvo_test::live_pool_shapes(), 0);
}

TEST_F(Bottlenecks, PixelsWithoutAMirrorGoToTheSoftwareRasteriser)
{
    const Rect r{0, 0, 8, 8};
    /* Each verb's ink in the port's own bits: invert flips, paint sets. */
    InvertRect(&r);
    EXPECT_EQ(ink_count(r), 64);
    EXPECT_EQ(ink_count(), 64);
    InvertRect(&r);
    EXPECT_EQ(ink_count(), 0);
    PaintRect(&r);
    PaintRect(&r);
    EXPECT_EQ(ink_count(r), 64);
    EXPECT_EQ(ink_count(), 64);
    EraseRect(&r);
    EXPECT_EQ(ink_count(), 0);
    /* On the screen without a window there is nothing to draw in. */
    const Ptr saved = ScrnBase;
    ScrnBase = port_.portBits.baseAddr;
    PaintRect(&r);
    ScrnBase = saved;
    EXPECT_EQ(ink_count(), 0);
    EXPECT_EQ(lorvo_test::live_pool_shapes(), 0);
}

TEST_F(Bottlenecks, HiddenPenAndEmptyShapeRules)
{
    const Rect r{0, 0, 10, 10};
    const Rect empty{5, 5, 5, 9};
    PicHandle pic = OpenPicture(&r);
    ASSERT_NE(pic, nullptr);
    struct Case {
        SInt16 pnVis;
        const Rect *shape;
        bool recorded;
        bool drawn;
    };
    const Case cases[] = {
        {0, &r, true, true},
        {-1, &r, true, false},
        {-2, &r, false, false},
        {0, &empty, true, false},
    };
    for (const Case &c : cases) {
        clear_ink();
        HiliteMode = 0;
        port_.pnVis = c.pnVis;
        const Size before = GetHandleSize(reinterpret_cast<Handle>(pic));
        PaintRect(c.shape);
        const Size after = GetHandleSize(reinterpret_cast<Handle>(pic));
        EXPECT_EQ(ink_count(), c.drawn ? 100 : 0) << c.pnVis;
        EXPECT_EQ(ink_count(r), c.drawn ? 100 : 0) << c.pnVis;
        EXPECT_EQ(after > before, c.recorded) << c.pnVis;
        if (c.recorded) {
            const auto *end = reinterpret_cast<const UInt8 *>(*pic) + after;
            EXPECT_EQ(end[-10] << 8 | end[-9], 0x31) << "PaintRect's opcode with its rectangle";
        }
        EXPECT_EQ(HiliteMode, 0x80) << "every bottleneck spends the highlight request";
    }
    port_.pnVis = -1;
    ClosePicture();
    KillPicture(pic);
}

TEST_F(Bottlenecks, AFrameWithoutAPenOnlyAddsToAnOpenRegion)
{
    /* A region made by QuickDraw itself, not through the slots these
     * suites record. */
    RgnHandle region = lg_qd_newrgn();
    port_.rgnSave = reinterpret_cast<Handle>(region);
    PenSize(0, 1);
    const Rect r{0, 0, 10, 10};
    FrameRect(&r);
    EXPECT_EQ(ink_count(), 0) << "nothing is drawn";
    EXPECT_TRUE(EqualRect(&(**region).rgnBBox, &r));
    EXPECT_TRUE(lg_qd_ptinrgn(Point{5, 5}, region));
    EXPECT_EQ(lorvo_test::live_pool_shapes(), 0);

    /* With a hidden pen too: the region still takes the frame (the same
     * rectangle again: the outlines cancel). */
    PenSize(1, 1);
    HidePen();
    FrameRect(&r);
    EXPECT_EQ(ink_count(), 0) << "nothing is drawn";
    EXPECT_FALSE(lg_qd_ptinrgn(Point{5, 5}, region));
    ShowPen();

    /* Arcs never go into a region. */
    FrameArc(&r, 0, 90);
    EXPECT_FALSE(lg_qd_ptinrgn(Point{5, 5}, region));
    port_.rgnSave = nullptr;
    lg_qd_disposergn(region);

    /* Without a region to record, a pen of 0 by 1 does nothing at all. */
    clear_ink();
    PenSize(0, 1);
    FrameRect(&r);
    EXPECT_EQ(ink_count(), 0);
}

TEST_F(Bottlenecks, RoundRectangleCornersAreLimitedToTheRectangle)
{
    const Rect r{0, 0, 10, 20};
    PicHandle pic = OpenPicture(&r);
    ShowPen();
    PaintRoundRect(&r, 50, 4);
    HidePen();
    ClosePicture();
    /* The pixels are those of the corners 20 wide and 4 high. */
    const std::vector<UInt8> limited = bits_;
    const Rect box = ink_box();
    EXPECT_TRUE(EqualRect(&box, &r));
    EXPECT_FALSE(ink(0, 0));
    EXPECT_TRUE(ink(10, 0));
    EXPECT_TRUE(ink(0, 5));
    clear_ink();
    PaintRoundRect(&r, 20, 4);
    EXPECT_TRUE(bits_ == limited);
    /* The oval size went into the picture as limited: 20 wide, 4 high. */
    const auto *b = reinterpret_cast<const UInt8 *>(*pic);
    const std::vector<UInt8> bytes(b, b + GetHandleSize(reinterpret_cast<Handle>(pic)));
    const UInt8 ovSize[] = {0x00, 0x0B, 0x00, 0x04, 0x00, 0x14, 0x00, 0x41};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(ovSize), std::end(ovSize)), bytes.end());
    KillPicture(pic);
}

TEST_F(Bottlenecks, LinesDrawAsTwoPointPolygonsAndMoveThePen)
{
    MoveTo(1, 2);
    HiliteMode = 0;
    LineTo(11, 12);
    /* The pen's pixel at every point of the diagonal, both ends in, and
     * nothing else. */
    for (int i = 0; i <= 10; ++i)
        EXPECT_TRUE(ink(1 + i, 2 + i)) << i;
    EXPECT_EQ(ink_count(), 11);
    EXPECT_EQ(port_.pnLoc.h, 11);
    EXPECT_EQ(HiliteMode, 0x80);
    clear_ink();
    MoveTo(0, 0);
    LineTo(10, 10);
    EXPECT_EQ(ink_count(), 11) << "a one-pixel line from (0, 0) to (10, 10)";
}

TEST_F(Bottlenecks, ALineIsThePenAtEveryPointOfItsPathWhicheverWayItIsDrawn)
{
    /* Ends around (40, 40) in every direction, steep and shallow, with
     * pens of several sizes. */
    const Point ends[] = {{40, 70}, {55, 70}, {70, 70}, {70, 55}, {70, 40}, {70, 25}, {70, 10}, {55, 10},
                          {40, 10}, {25, 10}, {10, 10}, {10, 25}, {10, 40}, {10, 55}, {10, 70}, {25, 70},
                          {47, 73}, {33, 7},  {41, 60}, {40, 40}};
    const Point pens[] = {{1, 1}, {3, 2}, {1, 4}};
    for (const Point pen : pens)
        for (const Point end : ends)
            for (const bool reversed : {false, true}) {
                const Point a{40, 40};
                const Point from = reversed ? end : a, to = reversed ? a : end;
                clear_ink();
                PenSize(pen.h, pen.v);
                MoveTo(from.h, from.v);
                LineTo(to.h, to.v);
                PenNormal();
                std::vector<bool> swept(100 * 100, false);
                for (const Point p : line_path(a, end))
                    for (int v = p.v; v < p.v + pen.v; ++v)
                        for (int h = p.h; h < p.h + pen.h; ++h)
                            swept[static_cast<std::size_t>(v * 100 + h)] = true;
                EXPECT_EQ(ink_differs(Rect{0, 0, 100, 100},
                                      [&](int h, int v) { return swept[static_cast<std::size_t>(v * 100 + h)]; }),
                          "")
                    << "to " << end.h << "," << end.v << (reversed ? " reversed" : "") << ", pen " << pen.h << "x"
                    << pen.v;
            }
}

TEST_F(Bottlenecks, PolygonsFrameAndFill)
{
    PolyHandle poly = reinterpret_cast<PolyHandle>(NewHandleClear(22));
    (**poly).polySize = 22;
    (**poly).polyPoints[0] = {0, 0};
    Point *pts = (**poly).polyPoints;
    pts[1] = {0, 10};
    pts[2] = {10, 10};
    /* Without a drawable a frame is rastered edge by edge. */
    FramePoly(poly);
    /* Its three edges, eleven pixels each, sharing the three corners: the
     * top row, the right column and the diagonal; nothing else. */
    EXPECT_EQ(ink_differs(Rect{0, 0, 20, 20}, [](int h, int v) {
                  return h <= 10 && v <= 10 && (v == 0 || h == 10 || h == v);
              }), "");
    EXPECT_EQ(ink_count(), 30);
    EXPECT_EQ(port_.pnLoc.h, 10);
    EXPECT_EQ(port_.pnLoc.v, 10);
    clear_ink();
    PaintPoly(poly);
    /* The triangle above the diagonal is filled, below it nothing. */
    EXPECT_TRUE(ink(8, 2));
    EXPECT_TRUE(ink(5, 1));
    EXPECT_FALSE(ink(2, 8));
    EXPECT_FALSE(ink(1, 5));
    EXPECT_EQ(ink_count(Rect{11, 0, 480, 640}) + ink_count(Rect{0, 11, 11, 640}), 0);
    EXPECT_EQ(lorvo_test::live_pool_shapes(), 0);
    /* An empty polygon and a nil one do nothing. */
    clear_ink();
    (**poly).polySize = 10;
    PaintPoly(poly);
    PaintPoly(nullptr);
    EXPECT_EQ(ink_count(), 0);
    DisposeHandle(reinterpret_cast<Handle>(poly));
}

TEST_F(Bottlenecks, CommentsOnlyRecord)
{
    PicComment(130, 0, nullptr);
    EXPECT_EQ(ink_count(), 0);
    const Rect r{0, 0, 10, 10};
    PicHandle pic = OpenPicture(&r);
    const Size before = GetHandleSize(reinterpret_cast<Handle>(pic));
    PicComment(130, 0, nullptr);
    EXPECT_EQ(ink_count(), 0) << "nothing is drawn";
    const Size after = GetHandleSize(reinterpret_cast<Handle>(pic));
    ASSERT_GE(after, before + 4);
    const auto *end = reinterpret_cast<const UInt8 *>(*pic) + after;
    EXPECT_EQ(end[-4] << 8 | end[-3], 0xA0) << "a short comment";
    EXPECT_EQ(end[-2] << 8 | end[-1], 130);
    ClosePicture();
    KillPicture(pic);
}

} // namespace
} // namespace lorvo_test
