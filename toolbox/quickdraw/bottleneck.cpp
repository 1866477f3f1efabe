/* The bottleneck procedures: the table of standard procedures, the verb
 * entry points that dispatch through a port's own table or the standard
 * one, and the standard shape, line and comment bottlenecks. Each standard
 * bottleneck records into an open picture, skips empty shapes and hidden
 * pens, adds frames to an open region, and hands the shape to the X back
 * end or to the software rasteriser; each ends by spending the highlight
 * request (bit 7 of HiliteMode). */
#include "toolbox/quickdraw/ports.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/qd_hooks.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/traps/trap_frame.h"

#include <mac/Memory.h>
#include <mac/QDOffscreen.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Zero-filled until lg_qd_fill_standard_procs runs. Code here reads it two ways: as a CQDProcs
// record when it is copied out, and as a flat array of ProcPtr when a slot is looked up.
CQDProcs lg_qd_standard_procs = {};

namespace {

using RectProc = void (*)(GrafVerb, const Rect *);
using RRectProc = void (*)(GrafVerb, const Rect *, SInt16, SInt16);
using ArcProc = void (*)(GrafVerb, const Rect *, SInt16, SInt16);
using PolyProc = void (*)(GrafVerb, PolyHandle);
using RgnProc = void (*)(GrafVerb, RgnHandle);
using LineProc = void (*)(Point);
using CommentProc = void (*)(SInt16, SInt16, Handle);

// The values are positions in the procedure table seen as an array of pointers, so their order
// must follow the fields of QDProcs and the list in lg_qd_fill_standard_procs.
enum Slot { kText = 0, kLine, kRect, kRRect, kOval, kArc, kPoly, kRgn, kBits, kComment, kTxMeas, kGetPic, kPutPic };

/* The slot of the current port's table, or of the standard one, resolved
 * to a native procedure; nil when there is none. */
template <typename P>
P bottleneck(Slot slot)
{
    const ProcPtr *table = reinterpret_cast<const ProcPtr *>(&lg_qd_standard_procs);
    // A port's own table replaces the standard one as a whole. A slot it leaves nil is not looked
    // up again in the standard table.
    if (thePort && thePort->grafProcs)
        table = reinterpret_cast<const ProcPtr *>(thePort->grafProcs);
    return reinterpret_cast<P>(lg_base_check_mac_proc_ptr(table[slot]));
}

} // namespace

// The slot must be one of the Slot values: it indexes the table directly, with no range test.
ProcPtr lg_qd_bottleneck_proc(int slot)
{
    return reinterpret_cast<ProcPtr>(bottleneck<ProcPtr>(static_cast<Slot>(slot)));
}

namespace {

void spend_hilite()
{
    // A set bit 7 means no highlight request is pending; a program clears it to ask for one. The
    // OR leaves the other seven bits alone and does no harm when the bit is already set.
    HiliteMode = static_cast<UInt8>(HiliteMode | 0x80);
}

// Both sides of the pen must be at least 1; a pen 5 wide and 0 high draws nothing. Only frames and
// lines ask this, since the other verbs do not use the pen size.
bool pen_at_least_one()
{
    return thePort->pnSize.h >= 1 && thePort->pnSize.v > 0;
}

// Packs the arguments end to end, in the order given and without padding, as the data of one
// picture opcode: a Rect and two SInt16 make 8 + 2 + 2 = 12 bytes. A handle argument contributes
// the handle value itself, not what it refers to. The caller must have checked that picSave is
// set.
template <typename... A>
void record(UInt16 opcode, const A &...args)
{
    std::vector<unsigned char> bytes;
    (
        [&] {
            const auto *p = reinterpret_cast<const unsigned char *>(&args);
            bytes.insert(bytes.end(), p, p + sizeof args);
        }(),
        ...);
    lg_qd_pic_record(thePort->picSave, opcode, bytes.data(), bytes.size());
}

// Needs all three bits of the mask, so a colour port with only the top two set does not count.
// Reading a classic port this way is harmless: the same bytes are its bitmap's rowBytes, whose top
// two bits are clear.
bool offscreen_port()
{
    return thePort && (static_cast<UInt16>(reinterpret_cast<CGrafPtr>(thePort)->portVersion) & 0xC001) == 0xC001;
}

/* Locks an offscreen world's pixels for the time of a drawing call and
 * restores their state after. Pixels already locked (a window's update
 * locks them once for all its shapes) are left as they are: locking them
 * again and restoring the same state would change nothing. */
struct PixelsHeld {
    // Stays nil when there is nothing to restore: no offscreen port, no pixel map, or pixels that
    // were already locked.
    Handle pixels = nullptr;
    SInt8 state = 0;
    PixelsHeld()
    {
        if (!offscreen_port())
            return;
        PixMapHandle pm = reinterpret_cast<CGrafPtr>(thePort)->portPixMap;
        if (!pm)
            return;
        const SInt8 now = HGetState(reinterpret_cast<Handle>(pm));
        // Bit 7 of a handle's state is its lock bit. Because of this test a nested PixelsHeld does
        // nothing, and the outermost one alone undoes the lock.
        if (static_cast<UInt8>(now) & 0x80)
            return;
        pixels = reinterpret_cast<Handle>(pm);
        state = now;
        HLock(pixels);
    }
    // Runs on every way out of the enclosing block, so the early returns of the drawing code need
    // no unlocking of their own.
    ~PixelsHeld()
    {
        if (pixels)
            HSetState(pixels, state);
    }
    // A copy would restore the handle's state twice, the first time while the other object still
    // counts on the lock.
    PixelsHeld(const PixelsHeld &) = delete;
    PixelsHeld &operator=(const PixelsHeld &) = delete;
};

/* The rule every standard shape bottleneck follows, from its picture
 * recording to its drawing; make builds the shape, plain is the rectangle
 * when the shape is one. */
template <typename Make, typename... A>
void standard_shape(GrafVerb verb, UInt16 base, bool empty, const Rect *plain, Make make, const A &...args)
{
    if (!thePort)
        return;
    // A pen level of -1 still records, because opening a picture hides the pen once. So 0 records
    // and draws, -1 only records, and -2 does neither. The test comes before the one for
    // emptiness, so an empty shape is recorded too.
    if (thePort->pnVis >= -1 && thePort->picSave)
        record(static_cast<UInt16>(base + verb), args...);
    if (empty)
        return;
    const bool visible = thePort->pnVis >= 0 && (verb != kLgFrame || pen_at_least_one());
    // With a hidden or empty pen, a frame goes on only when a region is open, since the region
    // needs the outline even if no pixel changes.
    if (!visible && !(verb == kLgFrame && thePort->rgnSave))
        return;
    if (plain && !(verb == kLgFrame && thePort->rgnSave)) {
        /* A rectangle that no region records goes into pixel memory that
         * X does not mirror straight from its sides, without a shape. */
        PixelsHeld held;
        /* The pixels' description comes with the ink when it was kept:
         * nothing runs between the two that could change the pixels. */
        const lg_qd_pixels *pixels = nullptr;
        lg_shape_ink *ink = lg_qd_state_from_port(verb, &pixels);
        // The direct fill needs an ink without an X drawable and a port that has pixel memory:
        // either its description came with the ink, or its base is not the screen's. When
        // lg_qd_tile_rect declines, the same ink is used again below with a real shape.
        if (ink && !lg_shape_ink_has_drawable(ink) && (pixels || lg_qd_port_base(thePort) != ScrnBase) &&
            lg_qd_tile_rect(ink, *plain, pixels))
            return;
        // lg_qd_draw_shape takes the shape over and copes with a nil ink, so neither needs
        // handling here.
        if (lg_shape *shape = make())
            lg_qd_draw_shape(shape, ink, verb);
        return;
    }
    lg_shape *shape = make();
    if (!shape)
        return;
    // Declared before the ink is made and alive to the end of the function, so the pixels stay
    // locked while the ink is built and used.
    PixelsHeld held;
    lg_qd_draw_shape(shape, lg_qd_state_from_port(verb), verb);
}

bool empty_rgn(RgnHandle rgn)
{
    return EmptyRgn(rgn) != 0;
}

/* The polygon's points, as many as its handle holds. */
std::size_t poly_points(PolyHandle poly)
{
    // The first 10 bytes are the header: polySize (2) and the bounding Rect (8); 4-byte points
    // follow. The smaller of the two counts wins, so a handle of 22 bytes (3 points) with a
    // polySize of 18 (2 points) gives 2. A handle with just the header, or less, gives 0.
    const Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
    const std::size_t held = size > 10 ? static_cast<std::size_t>(size - 10) / sizeof(Point) : 0;
    const std::size_t declared = (**poly).polySize > 10 ? static_cast<std::size_t>((**poly).polySize - 10) / 4 : 0;
    return std::min(held, declared);
}

Point poly_point(PolyHandle poly, std::size_t i)
{
    Point p;
    // Point i starts at byte 10 + 4i, so point 2 is at byte 18. The index must be below
    // poly_points, which is not tested here.
    std::memcpy(&p, reinterpret_cast<const char *>(*poly) + 10 + i * sizeof(Point), sizeof p);
    return p;
}

/* The largest size a polygon's signed 16-bit polySize can hold. */
constexpr Size kPolySizeLimit = 32767;

/* Appends points to the polygon being recorded; false when its size field
 * would overflow or memory ran out (the polygon is then unchanged). */
bool poly_append(Handle rec, const Point *points, std::size_t n)
{
    const Size size = GetHandleSize(rec);
    const Size grown = size + static_cast<Size>(n * sizeof(Point));
    // The limit allows 8189 points: 10 + 8189 * 4 = 32766, and one more would need 32770. Testing
    // before the handle grows keeps a refused polygon as it was.
    if (grown > kPolySizeLimit)
        return false;
    if (PtrAndHand(points, rec, static_cast<Size>(n * sizeof(Point))) != noErr)
        return false;
    // Growing the handle may move its block, so the record is reached through *rec again. The size
    // field changes only once the points are in place.
    reinterpret_cast<Polygon *>(*rec)->polySize = static_cast<SInt16>(grown);
    return true;
}

} // namespace

/* ---- The tables ---------------------------------------------------------------- */

void lg_qd_fill_standard_procs()
{
    // Trap table indexes in the order of Slot: the third, 0x0A0, fills kRect. Moving an entry here
    // without moving it in Slot sends one shape's calls to another's procedure.
    static constexpr UInt16 slots[] = {0x082, 0x090, 0x0A0, 0x0AF, 0x0B6, 0x0BD, 0x0C5,
                                       0x0D1, 0x0EB, 0x0F1, 0x0ED, 0x0EE, 0x0F0};
    // Clears the whole record first, so the colour fields beyond the listed slots stay nil.
    lg_qd_standard_procs = {};
    auto *table = reinterpret_cast<ProcPtr *>(&lg_qd_standard_procs);
    // The entries are copied, so the trap table must be filled before this runs, and a later
    // change to it does not reach the standard procedures.
    for (std::size_t i = 0; i < std::size(slots); ++i)
        table[i] = reinterpret_cast<ProcPtr>(lg_toolbox_traptable[slots[i]]);
}

void lg_qd_setstdprocs(QDProcs *procs)
{
    // The classic record is the leading part of the colour one. Copying only its own size keeps
    // the write within the caller's record.
    if (procs)
        std::memcpy(procs, &lg_qd_standard_procs, sizeof *procs);
}

void lg_qd_setstdcprocs(CQDProcs *procs)
{
    if (procs)
        *procs = lg_qd_standard_procs;
}

/* ---- Verb entry points -------------------------------------------------------- */

#define LG_QD_SHAPE_VERBS(shape, slot, Proc, params, args)                             \
    void lg_qd_frame##shape params { verb_call<Proc>(slot, kLgFrame, args); }          \
    void lg_qd_paint##shape params { verb_call<Proc>(slot, kLgPaint, args); }          \
    void lg_qd_erase##shape params { verb_call<Proc>(slot, kLgErase, args); }          \
    void lg_qd_invert##shape params { verb_call<Proc>(slot, kLgInvert, args); }

namespace {

// Shared last step of the shape calls: finds the procedure for the slot and passes it the verb,
// then the shape's arguments. P must match the slot's real signature, as the table holds untyped
// pointers. With no port or a nil procedure nothing happens.
template <typename P, typename... A>
void verb_call(Slot slot, GrafVerb verb, A... args)
{
    if (!thePort)
        return;
    if (P proc = bottleneck<P>(slot))
        proc(verb, args...);
}

template <typename P, typename H, typename... A>
void handle_verb_call(Slot slot, GrafVerb verb, H h, A... args)
{
    // A nil handle stops here, so a program's own region procedure is not called with one.
    if (!h)
        return;
    verb_call<P>(slot, verb, h, args...);
}

} // namespace

// Carries a list with commas through LG_QD_SHAPE_VERBS as one macro argument; a bare r, w, h would
// count as three.
#define LG_ARGS(...) __VA_ARGS__
// Each use defines four functions, for frame, paint, erase and invert. Fill is written out
// separately below because it must set a pattern first.
LG_QD_SHAPE_VERBS(rect, kRect, RectProc, (const Rect *r), LG_ARGS(r))
LG_QD_SHAPE_VERBS(roundrect, kRRect, RRectProc, (const Rect *r, SInt16 w, SInt16 h), LG_ARGS(r, w, h))
LG_QD_SHAPE_VERBS(oval, kOval, RectProc, (const Rect *r), LG_ARGS(r))
LG_QD_SHAPE_VERBS(arc, kArc, ArcProc, (const Rect *r, SInt16 start, SInt16 angle), LG_ARGS(r, start, angle))
LG_QD_SHAPE_VERBS(poly, kPoly, PolyProc, (PolyHandle poly), LG_ARGS(poly))
#undef LG_QD_SHAPE_VERBS

void lg_qd_framergn(RgnHandle rgn)
{
    handle_verb_call<RgnProc>(kRgn, kLgFrame, rgn);
}
void lg_qd_paintrgn(RgnHandle rgn)
{
    handle_verb_call<RgnProc>(kRgn, kLgPaint, rgn);
}
void lg_qd_erasergn(RgnHandle rgn)
{
    handle_verb_call<RgnProc>(kRgn, kLgErase, rgn);
}
void lg_qd_invertrgn(RgnHandle rgn)
{
    handle_verb_call<RgnProc>(kRgn, kLgInvert, rgn);
}

namespace {

template <typename P, typename... A>
void fill_call(Slot slot, const Pattern *pat, A... args)
{
    if (!thePort)
        return;
    // The pattern goes into the port before the call, because the bottleneck receives only the
    // verb and the shape and has to find the pattern there.
    lg_qd_fillpat(pat);
    verb_call<P>(slot, kLgFill, args...);
}

template <typename P, typename... A>
void fillc_call(Slot slot, PixPatHandle pp, A... args)
{
    if (!thePort)
        return;
    // As in fill_call, the pixel pattern must be in the port before the fill verb is sent.
    lg_qd_fillpixpat(pp);
    verb_call<P>(slot, kLgFill, args...);
}

} // namespace

void lg_qd_fillrect(const Rect *r, const Pattern *pat)
{
    fill_call<RectProc>(kRect, pat, r);
}
void lg_qd_fillroundrect(const Rect *r, SInt16 w, SInt16 h, const Pattern *pat)
{
    fill_call<RRectProc>(kRRect, pat, r, w, h);
}
void lg_qd_filloval(const Rect *r, const Pattern *pat)
{
    fill_call<RectProc>(kOval, pat, r);
}
void lg_qd_fillarc(const Rect *r, SInt16 start, SInt16 angle, const Pattern *pat)
{
    fill_call<ArcProc>(kArc, pat, r, start, angle);
}
void lg_qd_fillpoly(PolyHandle poly, const Pattern *pat)
{
    fill_call<PolyProc>(kPoly, pat, poly);
}
void lg_qd_fillrgn(RgnHandle rgn, const Pattern *pat)
{
    // Tested before fill_call, so a nil region leaves the port's fill pattern unchanged as well as
    // drawing nothing.
    if (rgn)
        fill_call<RgnProc>(kRgn, pat, rgn);
}
void lg_qd_fillcrect(const Rect *r, PixPatHandle pp)
{
    fillc_call<RectProc>(kRect, pp, r);
}
void lg_qd_fillcroundrect(const Rect *r, SInt16 w, SInt16 h, PixPatHandle pp)
{
    fillc_call<RRectProc>(kRRect, pp, r, w, h);
}
void lg_qd_fillcoval(const Rect *r, PixPatHandle pp)
{
    fillc_call<RectProc>(kOval, pp, r);
}
void lg_qd_fillcarc(const Rect *r, SInt16 start, SInt16 angle, PixPatHandle pp)
{
    fillc_call<ArcProc>(kArc, pp, r, start, angle);
}
void lg_qd_fillcpoly(PolyHandle poly, PixPatHandle pp)
{
    fillc_call<PolyProc>(kPoly, pp, poly);
}
void lg_qd_fillcrgn(RgnHandle rgn, PixPatHandle pp)
{
    if (rgn)
        fillc_call<RgnProc>(kRgn, pp, rgn);
}

void lg_qd_line(SInt16 dh, SInt16 dv)
{
    if (!thePort)
        return;
    // Turns the offset into an end point: from h 10, a dh of -15 gives -5. The sum is cut back to
    // 16 bits. Going through lg_qd_lineto lets a port's own line procedure see relative lines too.
    lg_qd_lineto(static_cast<SInt16>(thePort->pnLoc.h + dh), static_cast<SInt16>(thePort->pnLoc.v + dv));
}

void lg_qd_lineto(SInt16 h, SInt16 v)
{
    if (!thePort)
        return;
    // Point holds v first, hence the swapped order. The pen is not moved here; that is left to the
    // line procedure, as lg_qd_stdline does at its end.
    if (LineProc proc = bottleneck<LineProc>(kLine))
        proc(Point{v, h});
}

void lg_qd_piccomment(SInt16 kind, SInt16 dataSize, Handle dataHandle)
{
    if (!thePort)
        return;
    if (CommentProc proc = bottleneck<CommentProc>(kComment))
        proc(kind, dataSize, dataHandle);
}

/* ---- The standard bottlenecks ------------------------------------------------------ */

void lg_qd_draw_shape(lg_shape *shape, lg_shape_ink *ink, GrafVerb verb)
{
    // This function owns the shape from here on and frees it on every path; callers must not use
    // it afterwards. The region takes its copy of the outline first, so a frame reaches it even
    // when the pen is hidden or the ink is nil.
    if (verb == kLgFrame && thePort->rgnSave)
        lg_qd_rgn_append_shape(thePort->rgnSave, shape);
    if (thePort->pnVis < 0 || !ink || (verb == kLgFrame && !pen_at_least_one())) {
        lg_shape_free(shape);
        return;
    }
    if (lg_shape_ink_has_drawable(ink)) {
        lg_shape_draw(ink, shape);
        // Error 2 is the one result that sends the shape on to the software rasteriser below.
        // After any other value, success or failure, the work ends here.
        if (lg_shape_error != 2) {
            lg_shape_free(shape);
            return;
        }
    } else if (lg_qd_port_base(thePort) == ScrnBase) {
        // A port at the screen's base with no drawable is left undrawn instead of being passed to
        // the code that writes pixel memory.
        lg_shape_free(shape);
        return;
    }
    lg_qd_tile_bits(ink, shape);
    lg_shape_free(shape);
}

void lg_qd_stdrect(GrafVerb verb, const Rect *r)
{
    if (thePort && r) {
        /* The rectangle is copied first: making the ink may move memory. */
        const Rect rect = *r;
        standard_shape(verb, 0x30, lg_qd_emptyrect(&rect), &rect, [&] { return lg_shape_rect(&rect); }, rect);
    }
    // Spent after the drawing, so the request still stands while the ink is made, and spent even
    // when r is nil.
    spend_hilite();
}

void lg_qd_stdoval(GrafVerb verb, const Rect *r)
{
    // The nil plain argument keeps ovals off the shapeless rectangle path.
    if (thePort && r)
        standard_shape(verb, 0x50, lg_qd_emptyrect(r), nullptr, [&] { return lg_shape_oval(r); }, *r);
    spend_hilite();
}

void lg_qd_stdrgn(GrafVerb verb, RgnHandle rgn)
{
    // The picture gets the region's handle value as its data, not the region's contents.
    if (thePort && rgn)
        standard_shape(verb, 0x80, empty_rgn(rgn), nullptr, [&] { return lg_qd_rgn_shape(rgn, 1); }, rgn);
    spend_hilite();
}

void lg_qd_stdrrect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight)
{
    if (thePort && r) {
        /* A round rectangle drawn around a push button that the GUI shows
         * as a widget would draw over it: the window decides. */
        Rect global = *r;
        const Rect bounds = lg_qd_port_bounds(thePort);
        // Subtracting the bounds' top-left turns local into global coordinates: with bounds.left
        // at -100, a left edge of 10 becomes 110.
        lg_qd_offsetrect(&global, static_cast<SInt16>(-bounds.left), static_cast<SInt16>(-bounds.top));
        // The button test is made only if a window is found at that place; both must hold for the
        // drawing to be dropped.
        const bool hidden_by_widget = lg_qd_hooks.global_rect_to_window(&global) != nullptr &&
                                      lg_qd_hooks.rrect_default_button(thePort, r);
        // Corner ovals are limited to the rectangle: width 50 in a rectangle 20 wide becomes 20.
        // The picture, the region and the drawing all get the limited values.
        const auto w = static_cast<SInt16>(std::min<int>(ovalWidth, r->right - r->left));
        const auto h = static_cast<SInt16>(std::min<int>(ovalHeight, r->bottom - r->top));
        if (hidden_by_widget) {
            /* Only the region being recorded still sees a frame. */
            if (thePort->pnVis >= -1 && thePort->picSave)
                record(static_cast<UInt16>(0x40 + verb), *r, w, h);
            if (verb == kLgFrame && thePort->rgnSave && !lg_qd_emptyrect(r)) {
                if (lg_shape *shape = lg_shape_rrect(r, w, h)) {
                    // Appending leaves the shape with the caller, unlike lg_qd_draw_shape, so it
                    // is freed here.
                    lg_qd_rgn_append_shape(thePort->rgnSave, shape);
                    lg_shape_free(shape);
                }
            }
        } else {
            standard_shape(verb, 0x40, lg_qd_emptyrect(r), nullptr, [&] { return lg_shape_rrect(r, w, h); }, *r, w, h);
        }
    }
    spend_hilite();
}

void lg_qd_stdarc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle)
{
    if (thePort && r) {
        // Comes before the test for emptiness, as in standard_shape, so an empty arc is still
        // recorded while pnVis is -1 or higher.
        if (thePort->pnVis >= -1 && thePort->picSave)
            record(static_cast<UInt16>(0x60 + verb), *r, startAngle, arcAngle);
        if (!lg_qd_emptyrect(r) && thePort->pnVis >= 0 && (verb != kLgFrame || pen_at_least_one())) {
            PixelsHeld held;
            if (!lg_qd_is_colour_port(thePort))
                lg_qd_drawable(&thePort->portBits, 1, 0);
            lg_shape_ink *ink = lg_qd_state_from_port(verb);
            if (lg_shape *shape = lg_shape_arc(r, startAngle, arcAngle)) {
                // An ink with a drawable goes to X, one without goes to the software rasteriser,
                // and a nil ink draws nothing. The shape is freed in all three cases.
                if (ink && lg_shape_ink_has_drawable(ink))
                    lg_shape_draw(ink, shape);
                else if (ink)
                    lg_qd_tile_bits(ink, shape);
                lg_shape_free(shape);
            }
            QDDone(thePort);
        }
    }
    spend_hilite();
}

void lg_qd_stdpoly(GrafVerb verb, PolyHandle poly)
{
    if (!thePort || !poly || !*poly)
        return;
    const std::size_t n = poly_points(poly);
    if (n == 0)
        return;
    Handle ph = reinterpret_cast<Handle>(poly);
    const SInt8 state = HGetState(ph);
    HLock(ph);
    // The rest of the function works on this copy, so it does not depend on where the polygon's
    // block lies.
    std::vector<Point> points(n);
    for (std::size_t i = 0; i < n; ++i)
        points[i] = poly_point(poly, i);

    // While a polygon is open, a framed one is added to it and is neither drawn nor recorded in a
    // picture or region.
    if (thePort->polySave && verb == kLgFrame) {
        Handle rec = thePort->polySave;
        bool ok = true;
        // A size of 10 or less means no points yet, so the starting point goes in first. Otherwise
        // the first point is left out: framing 4 points adds 4 to a new polygon (1, then 3) but 3
        // to one already begun.
        if (GetHandleSize(rec) <= 10)
            ok = poly_append(rec, &points[0], 1);
        if (ok && n > 1)
            ok = poly_append(rec, &points[1], n - 1);
        // The pen moves only when the points were stored, so it stays in step with the polygon
        // being recorded.
        if (ok)
            thePort->pnLoc = points[n - 1];
        HSetState(ph, state);
        spend_hilite();
        return;
    }

    const bool visible = thePort->pnVis >= 0 && (verb != kLgFrame || pen_at_least_one());
    {
        PixelsHeld held;
        if (visible || (verb == kLgFrame && thePort->rgnSave)) {
            if (verb == kLgFrame && thePort->rgnSave) {
                if (lg_shape *outline = lg_shape_poly(points.data(), static_cast<SInt32>(n))) {
                    lg_qd_rgn_append_shape(thePort->rgnSave, outline);
                    lg_shape_free(outline);
                }
            }
            // A hidden pen gets here only for the open region, and the nil ink then skips the
            // three drawing branches.
            lg_shape_ink *ink = visible ? lg_qd_state_from_port(verb) : nullptr;
            if (ink && lg_shape_ink_has_drawable(ink)) {
                if (lg_shape *shape = lg_shape_poly(points.data(), static_cast<SInt32>(n))) {
                    lg_shape_draw(ink, shape);
                    lg_shape_free(shape);
                }
            } else if (ink && verb == kLgFrame) {
                // In software a frame is drawn edge by edge, as polygons of two points. The modulo
                // closes the outline: 3 points give the edges 0-1, 1-2 and 2-0.
                for (std::size_t i = 0; i < n; ++i) {
                    const Point edge[2] = {points[i], points[(i + 1) % n]};
                    if (lg_shape *shape = lg_shape_poly(edge, 2)) {
                        lg_qd_tile_bits(ink, shape);
                        lg_shape_free(shape);
                    }
                }
            } else if (ink) {
                // The other verbs need the interior, so the polygon goes in as one shape.
                if (lg_shape *shape = lg_shape_poly(points.data(), static_cast<SInt32>(n))) {
                    lg_qd_tile_bits(ink, shape);
                    lg_shape_free(shape);
                }
            }
        }
    }
    // The pen ends on the last point even when nothing was drawn.
    thePort->pnLoc = points[n - 1];
    if (thePort->pnVis >= -1 && thePort->picSave)
        record(static_cast<UInt16>(0x70 + verb), poly);
    HSetState(ph, state);
    spend_hilite();
}

void lg_qd_stdline(Point newPt)
{
    if (!thePort)
        return;
    // Only a colour port has this field. 0x8000 is one half as a 16-bit fraction, so a new line
    // starts from a pen with no leftover fraction from text.
    if (CGrafPtr c = lg_qd_is_colour_port(thePort) ? reinterpret_cast<CGrafPtr>(thePort) : nullptr)
        c->pnLocHFrac = static_cast<SInt16>(0x8000);
    if (Handle rec = thePort->polySave) {
        bool ok = true;
        // The first line of a polygon also stores where the pen stood. Two lines from a fresh
        // header take the handle from 10 bytes to 18 (start and end), then to 22 (end only).
        if (GetHandleSize(rec) <= 10)
            ok = poly_append(rec, &thePort->pnLoc, 1);
        if (ok)
            ok = poly_append(rec, &newPt, 1);
        if (ok)
            thePort->pnLoc = newPt;
        // A line that goes into a polygon ends here: it is not drawn, nor recorded in a picture or
        // region.
        spend_hilite();
        return;
    }
    // Records both ends, so it must come before pnLoc is moved below.
    if (thePort->pnVis >= -1 && thePort->picSave)
        record(0x20, thePort->pnLoc, newPt);
    const bool visible = thePort->pnVis >= 0 && pen_at_least_one();
    if (thePort->rgnSave || visible) {
        const Point ends[2] = {thePort->pnLoc, newPt};
        if (lg_shape *shape = lg_shape_poly(ends, 2)) {
            PixelsHeld held;
            // With a hidden or empty pen the ink is nil, and lg_qd_draw_shape then only adds the
            // line to the open region and frees the shape.
            lg_qd_draw_shape(shape, visible ? lg_qd_state_from_port(kLgFrame) : nullptr, kLgFrame);
        }
    }
    // Moved last, since the recording and the shape above both start from the old position, and
    // moved whether or not the line was visible.
    thePort->pnLoc = newPt;
    spend_hilite();
}

void lg_qd_stdcomment(SInt16 kind, SInt16 dataSize, Handle dataHandle)
{
    // The pen level is not tested, so a comment is recorded however deeply the pen is hidden. The
    // data handle goes in by value.
    if (thePort && thePort->picSave)
        record(0xA0, kind, dataSize, dataHandle);
}

void lg_qd_show()
{
    lg_error("lg_qd_show not implemented");
}
