/*
 * Writes each drawing call that reaches the port's recorders as a line of text in one list,
 * bottleneck_calls(), which lives as long as the program and is emptied by SetUp. SetUp also
 * routes two region traps through recorders that add to region_calls() and then do the real work.
 * The drawing recorders paint nothing, and they take effect only after record_bottlenecks, which
 * needs the port SetUp has opened.
 */
#include "tests/quickdraw/picture_test_support.h"

#include "tests/traps/trap_test_support.h"

#include "toolbox/quickdraw/regions.h"

#include <mac/Memory.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace lorvo_test {

std::vector<std::string> &bottleneck_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace {

void log(const char *format, ...) __attribute__((format(printf, 1, 2)));
void log(const char *format, ...)
{
    // A line is cut at 159 characters; the recorders whose output has no fixed bound (polygon,
    // comment, bits) build a string instead.
    char b[160];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(b, sizeof b, format, ap);
    va_end(ap);
    bottleneck_calls().push_back(b);
}

void rec_rect(GrafVerb verb, const Rect *r)
{
    log("rect %d %d,%d,%d,%d", verb, r->top, r->left, r->bottom, r->right);
}
void rec_oval(GrafVerb verb, const Rect *r)
{
    log("oval %d %d,%d,%d,%d", verb, r->top, r->left, r->bottom, r->right);
}
void rec_rrect(GrafVerb verb, const Rect *r, SInt16 w, SInt16 h)
{
    log("rrect %d %d,%d,%d,%d %d,%d", verb, r->top, r->left, r->bottom, r->right, w, h);
}
void rec_arc(GrafVerb verb, const Rect *r, SInt16 start, SInt16 angle)
{
    log("arc %d %d,%d,%d,%d %d,%d", verb, r->top, r->left, r->bottom, r->right, start, angle);
}
void rec_poly(GrafVerb verb, PolyHandle poly)
{
    std::string s = "poly " + std::to_string(verb);
    // polySize counts its own 2 bytes, the 8 of the bounding box and 4 for each point: a closed
    // triangle of 4 points has size 26, and (26 - 10) / 4 = 4.
    const int n = ((**poly).polySize - 10) / 4;
    for (int i = 0; i < n; ++i)
        s += " " + std::to_string((**poly).polyPoints[i].h) + "," + std::to_string((**poly).polyPoints[i].v);
    bottleneck_calls().push_back(s);
}
void rec_rgn(GrafVerb verb, RgnHandle rgn)
{
    const Rect r = rgn_box(rgn);
    log("rgn %d %d,%d,%d,%d", verb, r.top, r.left, r.bottom, r.right);
}
void rec_line(Point to)
{
    log("line %d,%d to %d,%d pen %d,%d", thePort->pnLoc.h, thePort->pnLoc.v, to.h, to.v, thePort->pnSize.h,
        thePort->pnSize.v);
    // The pen has to move here, as nothing else draws the line: the next line or text call logs
    // its start from pnLoc.
    thePort->pnLoc = to;
}
void rec_text(SInt16 count, const void *text, Point numer, Point denom)
{
    // The text carries no ending zero, so count bounds what is read. Of the scale only the
    // horizontal parts are logged.
    log("text %.*s at %d,%d scale %d/%d", count, static_cast<const char *>(text), thePort->pnLoc.h,
        thePort->pnLoc.v, numer.h, denom.h);
}
void rec_comment(SInt16 kind, SInt16 size, Handle data)
{
    std::string s = "comment " + std::to_string(kind) + " " + std::to_string(size);
    if (data)
        s += " " + std::string(*data, static_cast<std::size_t>(size));
    bottleneck_calls().push_back(s);
}

void rec_bits(const BitMap *bits, const Rect *src, const Rect *dst, SInt16 mode, RgnHandle mask)
{
    // The flag bits of rowBytes are masked off to leave the length of a row in bytes.
    const std::size_t rb = static_cast<UInt16>(bits->rowBytes) & 0x3FFF;
    const std::size_t rows = static_cast<std::size_t>(bits->bounds.bottom - bits->bounds.top);
    std::string s;
    char b[160];
    // A PixMap begins with the same fields as a BitMap, and the high bit of rowBytes tells them
    // apart; only when it is set may pixelSize be read.
    std::snprintf(b, sizeof b, "bits %s%d rows %zu of %zu from %d,%d,%d,%d to %d,%d,%d,%d mode %d%s",
                  (bits->rowBytes & 0x8000) ? "pixmap depth " : "bitmap ",
                  (bits->rowBytes & 0x8000) ? reinterpret_cast<const PixMap *>(bits)->pixelSize : 1, rows, rb,
                  src->top, src->left, src->bottom, src->right, dst->top, dst->left, dst->bottom, dst->right, mode,
                  mask ? " masked" : "");
    s = b;
    // Whole rows are dumped, padding included: 3 rows of 2 bytes give 6 hex pairs.
    for (std::size_t i = 0; i < rows * rb; ++i) {
        std::snprintf(b, sizeof b, " %02X", static_cast<UInt8>(bits->baseAddr[i]));
        s += b;
    }
    bottleneck_calls().push_back(s);
}

/* The region calls playback makes, recorded on their way to the real
 * region handlers. */
void sect_rgn(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    region_calls().push_back("SectRgn");
    lg_qd_sectrgn(a, b, dst);
}

void map_rgn(RgnHandle rgn, const Rect *from, const Rect *to)
{
    region_calls().push_back("MapRgn");
    lg_qd_maprgn(rgn, from, to);
}

template <typename F>
lg_trap_proc as_slot(F *f)
{
    return reinterpret_cast<lg_trap_proc>(f);
}

} // namespace

void PictureTest::SetUp()
{
    PortTest::SetUp();
    // PortTest::SetUp has filled the other region slots by now; these two add to them and share
    // its list.
    slot_of(0xA8E4) = as_slot(&sect_rgn);
    slot_of(0xA8FB) = as_slot(&map_rgn);
    bottleneck_calls().clear();
}

void PictureTest::TearDown()
{
    // The port lets go of procs_ before PortTest::TearDown closes it.
    port_.grafProcs = nullptr;
    PortTest::TearDown();
}

void PictureTest::record_bottlenecks()
{
    // Fills the whole record first, so the entries not replaced below still hold callable standard
    // procedures.
    SetStdProcs(&procs_);
    procs_.rectProc = reinterpret_cast<ProcPtr>(&rec_rect);
    procs_.ovalProc = reinterpret_cast<ProcPtr>(&rec_oval);
    procs_.rRectProc = reinterpret_cast<ProcPtr>(&rec_rrect);
    procs_.arcProc = reinterpret_cast<ProcPtr>(&rec_arc);
    procs_.polyProc = reinterpret_cast<ProcPtr>(&rec_poly);
    procs_.rgnProc = reinterpret_cast<ProcPtr>(&rec_rgn);
    procs_.lineProc = reinterpret_cast<ProcPtr>(&rec_line);
    procs_.textProc = reinterpret_cast<ProcPtr>(&rec_text);
    procs_.commentProc = reinterpret_cast<ProcPtr>(&rec_comment);
    procs_.bitsProc = reinterpret_cast<ProcPtr>(&rec_bits);
    port_.grafProcs = &procs_;
}

} // namespace lorvo_test
