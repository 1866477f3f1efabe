/* Picture recording and playback. The recorder writes through the port's
 * putPic bottleneck (StdPutPic appends to the handle in picSave), so that a
 * port may spool a picture elsewhere; playback walks the opcodes of a
 * version-1 or version-2 picture, keeps the drawing state they set, and
 * calls the current port's bottlenecks with coordinates mapped from the
 * picture's frame to the destination rectangle. */
#include "toolbox/quickdraw/pictures.h"

#include "toolbox/core/align.h"
#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/regions.h"
#include "toolbox/quickdraw/shape.h"

#include <mac/Memory.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Recording and playback are mirror images here, so a change to the layout written by one half
// must be matched in the other. While a port has a picture open, lg_qd_pic_record turns a drawing
// call into bytes in an Out: first the state opcodes that differ from what the picture's Recorder
// remembers, then the drawing opcode, handed on by put. Playback builds a Player over the bytes,
// and step consumes one opcode at a time until the end opcode or bad data. The halves share
// thePort, the recorders() list and the playing pointer. Recording needs open before record, and
// close or kill to drop the Recorder.
constexpr UInt16 kOpEnd = 0x00FF;
/* picSize and picFrame in the native layout; the opcodes after them stay
 * the byte stream the format defines. */
const lg_align_word kPictLayout[] = {kLgAlignShort, kLgAlignShort, kLgAlignShort,
                                     kLgAlignShort, kLgAlignShort, kLgAlignEnd};
// The values are the indexes handed to lg_qd_bottleneck_proc, counted from kText at 0 to kPutPic
// at 12, so inserting or reordering names would fetch the wrong procedure.
enum Slot { kText = 0, kLine = 1, kRect, kRRect, kOval, kArc, kPoly, kRgn, kBits, kComment, kTxMeas, kGetPic, kPutPic };

using TextProc = void (*)(SInt16, const void *, Point, Point);
using LineProc = void (*)(Point);
using RectProc = void (*)(GrafVerb, const Rect *);
using RRectProc = void (*)(GrafVerb, const Rect *, SInt16, SInt16);
using ArcProc = void (*)(GrafVerb, const Rect *, SInt16, SInt16);
using PolyProc = void (*)(GrafVerb, PolyHandle);
using RgnProc = void (*)(GrafVerb, RgnHandle);
using CommentProc = void (*)(SInt16, SInt16, Handle);
using GetPicProc = void (*)(void *, SInt16);
using PutPicProc = void (*)(const void *, SInt16);

// The cast is unchecked: the caller must pair the slot with the matching procedure type. The
// callers in this file test the result for null before calling it.
template <typename P>
P proc(Slot slot)
{
    return reinterpret_cast<P>(lg_qd_bottleneck_proc(slot));
}

const Pattern kBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kWhite = {{0, 0, 0, 0, 0, 0, 0, 0}};

bool colour_port(GrafPtr port)
{
    return lg_qd_is_colour_port(port);
}

/* The port's 8-byte patterns, from the classic fields or the one-bit data
 * of a colour port's pixel patterns (white when there is none). */
Pattern pattern_of(GrafPtr port, Pattern GrafPort::*classic, PixPatHandle CGrafPort::*colour)
{
    if (!colour_port(port))
        return port->*classic;
    // On a colour port the pattern sits behind a handle, so both the handle and the block it
    // points to are tested before pat1Data is read.
    PixPatHandle pp = reinterpret_cast<CGrafPtr>(port)->*colour;
    return pp && *pp ? (**pp).pat1Data : kWhite;
}

/* ---- Writing ----------------------------------------------------------------------- */

/* The bytes of one opcode and its data, big-endian, word-aligned. */
struct Out {
    std::vector<UInt8> b;
    void u8(UInt8 v) { b.push_back(v); }
    void u16(UInt16 v)
    {
        // High byte first whatever the host's order: 0x02FF goes out as 02 then FF. The wider
        // writers are built on this one, so the byte order is decided here alone.
        u8(static_cast<UInt8>(v >> 8));
        u8(static_cast<UInt8>(v));
    }
    void u32(UInt32 v)
    {
        u16(static_cast<UInt16>(v >> 16));
        u16(static_cast<UInt16>(v));
    }
    void s16(SInt16 v) { u16(static_cast<UInt16>(v)); }
    void point(Point p)
    {
        s16(p.v);
        s16(p.h);
    }
    void rect(const Rect &r)
    {
        s16(r.top);
        s16(r.left);
        s16(r.bottom);
        s16(r.right);
    }
    void pattern(const Pattern &p) { b.insert(b.end(), p.pat, p.pat + 8); }
    void bytes(const void *p, std::size_t n)
    {
        const auto *c = static_cast<const UInt8 *>(p);
        b.insert(b.end(), c, c + n);
    }
    void op(UInt16 opcode) { u16(opcode); }
    void align()
    {
        // Evenness is measured from the start of this buffer, not of the picture. It holds for the
        // picture because the 10-byte header is even and the buffers passed to put have even
        // lengths.
        if (b.size() & 1)
            u8(0);
    }
};

void put_empty_region(Out &o)
{
    // Ten is the size word itself (2) plus the box (8), the smallest region record; sized() on the
    // reading side refuses less.
    o.u16(10);
    o.rect(Rect{0, 0, 0, 0});
}

/* A region's bytes as the picture holds them: its size, box and scan-line
 * words, big-endian. A region kept in the native form is written as the
 * scan-line data of its area (its handle holds a pointer, which has no
 * place in a picture); other handles give no more than they hold. */
void put_region(Out &o, RgnHandle rgn)
{
    const Size held = rgn && *rgn ? GetHandleSize(reinterpret_cast<Handle>(rgn)) : 0;
    // Less than a size word and a box cannot be a region. An empty one is written instead, since
    // the opcode already promises a region and the reader would otherwise take the following bytes
    // for it.
    if (held < 10) {
        put_empty_region(o);
        return;
    }
    if (lg_shape *shape = lg_qd_rgn_shape(rgn, false)) {
        std::vector<SInt16> words;
        Rect box{};
        if (lg_shape_to_apple_region(shape, &words, &box) != noErr) {
            lg_qd_err = memFullErr;
            put_empty_region(o);
            return;
        }
        // The size goes out in 16 bits, so 32762 words (65534 bytes) still fit and 32763 (65536)
        // do not. The empty region written on failure keeps the stream readable, while lg_qd_err
        // reports the loss.
        if (10 + 2 * words.size() > 0xFFFF) {
            lg_qd_err = rgnTooBigErr;
            put_empty_region(o);
            return;
        }
        o.u16(static_cast<UInt16>(10 + 2 * words.size()));
        o.rect(box);
        for (const SInt16 w : words)
            o.s16(w);
        return;
    }
    const auto *base = reinterpret_cast<const UInt8 *>(*rgn);
    UInt16 size;
    Rect box;
    std::memcpy(&size, base, 2);
    std::memcpy(&box, base + 2, sizeof box);
    // The smaller of the size the region states and the size its handle has, rounded down to whole
    // words: a stated 29 in a 40-byte handle gives 28.
    std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(held)) & ~std::size_t{1};
    // The stated size may be below ten even though the handle holds enough, and the box is written
    // regardless, so the count is raised to cover it.
    n = std::max<std::size_t>(n, 10);
    o.u16(static_cast<UInt16>(n));
    o.rect(box);
    for (std::size_t at = 10; at < n; at += 2) {
        SInt16 w;
        std::memcpy(&w, base + at, 2);
        // The words lie in native order in memory; writing them through s16 puts them in the
        // picture's order.
        o.s16(w);
    }
}

std::size_t poly_points(PolyHandle poly)
{
    if (!poly || !*poly)
        return 0;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
    const std::size_t held = size > 10 ? static_cast<std::size_t>(size - 10) / sizeof(Point) : 0;
    const SInt16 declared_size = (**poly).polySize;
    const std::size_t declared = declared_size > 10 ? static_cast<std::size_t>(declared_size - 10) / 4 : 0;
    // The count is the smaller of what the handle has room for and what polySize states. A
    // polySize of 30 states (30 - 10) / 4 = 5 points, but a handle of 18 bytes gives 2. A missing
    // handle counts as no points.
    return std::min(held, declared);
}

void put_polygon(Out &o, PolyHandle poly)
{
    // The polygon's size must stay a positive 16-bit number: at most (32767 - 10) / 4 = 8189
    // points, which makes 32766 bytes.
    const std::size_t n = std::min<std::size_t>(poly_points(poly), (32767 - 10) / 4);
    o.u16(static_cast<UInt16>(10 + 4 * n));
    o.rect(n ? (**poly).polyBBox : Rect{0, 0, 0, 0});
    for (std::size_t i = 0; i < n; ++i)
        o.point((**poly).polyPoints[i]);
}

/* A bits call: the source rows under srcRect as they lie in memory
 * (unpacked), a pixel map's fields and an indexed one's colour table, the
 * rectangles, the mode and the mask. Answers false, writing nothing, when
 * there is nothing to copy. */
bool put_bits(Out &o, const void *bits, const Rect &srcRect, const Rect &dstRect, SInt16 mode, RgnHandle mask)
{
    const auto *bm = static_cast<const BitMap *>(bits);
    if (!bm || !bm->baseAddr)
        return false;
    // The top bit of rowBytes is what tells a PixMap from a BitMap. The fields beyond the BitMap
    // part may be read only after this test, which is why pm stays null for a bitmap.
    const bool pix = (bm->rowBytes & 0x8000) != 0;
    const PixMap *pm = pix ? static_cast<const PixMap *>(bits) : nullptr;
    const bool direct = pm && pm->pixelSize > 8;
    // The upper two bits of rowBytes are flags, so the length of a row is the lower fourteen.
    const std::size_t rb = static_cast<UInt16>(bm->rowBytes) & 0x3FFF;
    // Only the rows that srcRect and the image have in common are recorded. The columns are kept
    // whole, because rows are copied by their full rowBytes.
    const SInt16 top = std::max(srcRect.top, bm->bounds.top);
    const SInt16 bottom = std::min(srcRect.bottom, bm->bounds.bottom);
    if (bottom <= top || rb == 0)
        return false;
    // The low bit says that a mask region follows the mode: 0x90 or 0x91 for bitmaps and indexed
    // maps, 0x9A or 0x9B for direct ones. draw_bits tests the same bit.
    o.op(static_cast<UInt16>((direct ? 0x9A : 0x90) | (mask ? 1 : 0)));
    // Direct opcodes carry a base address field ahead of rowBytes, which draw_bits steps over. The
    // field must be present, or the fields after it would be read four bytes off.
    if (direct)
        o.u32(0x000000FF);
    o.u16(static_cast<UInt16>(rb | (pix ? 0x8000 : 0)));
    // The bounds are narrowed to the rows actually written, as the reader works out the number of
    // rows from them. srcRect can go out unchanged because it is in the same coordinates.
    o.rect(Rect{top, bm->bounds.left, bottom, bm->bounds.right});
    if (pm) {
        o.u16(0);                        /* pmVersion */
        o.u16(direct ? 1 : 0);           /* packType: rows as they are */
        o.u32(0);                        /* packSize */
        o.u32(static_cast<UInt32>(pm->hRes));
        o.u32(static_cast<UInt32>(pm->vRes));
        o.u16(direct ? 16 : 0);          /* pixelType */
        o.s16(pm->pixelSize);
        o.s16(pm->cmpCount);
        o.s16(pm->cmpSize);
        o.u32(0), o.u32(0), o.u32(0);    /* planeBytes, pmTable, pmReserved */
        if (!direct) {
            CTabHandle t = pm->pmTable;
            const Size held = t && *t ? GetHandleSize(reinterpret_cast<Handle>(t)) : 0;
            std::size_t n = 0;
            if (held >= static_cast<Size>(offsetof(ColorTable, ctTable))) {
                const std::size_t room = (static_cast<std::size_t>(held) - offsetof(ColorTable, ctTable)) / sizeof(ColorSpec);
                // The entry count is limited by the handle's room, by ctSize + 1 and by 256. A
                // ctSize below -1 is treated as -1 and gives none.
                n = std::min<std::size_t>({room, static_cast<std::size_t>(std::max<SInt16>((**t).ctSize, -1) + 1), 256});
            }
            o.u32(n ? static_cast<UInt32>((**t).ctSeed) : 0);
            o.s16(n ? (**t).ctFlags : 0);
            // The count goes out less one, so an empty table is written as -1, which
            // read_bits_header accepts as no entries.
            o.s16(static_cast<SInt16>(n) - 1);
            for (std::size_t i = 0; i < n; ++i) {
                const ColorSpec &c = (**t).ctTable[i];
                o.s16(c.value);
                o.u16(c.rgb.red), o.u16(c.rgb.green), o.u16(c.rgb.blue);
            }
        }
    }
    o.rect(srcRect);
    o.rect(dstRect);
    o.s16(mode);
    if (mask)
        put_region(o, mask);
    const auto *base = reinterpret_cast<const UInt8 *>(bm->baseAddr);
    // Rows are found from the image's own top, not the trimmed one: with bounds.top 10 and top 14,
    // the first row copied starts at 4 * rb.
    for (SInt16 r = top; r < bottom; ++r)
        o.bytes(base + static_cast<std::size_t>(r - bm->bounds.top) * rb, rb);
    return true;
}

/* What the picture being recorded last said of the drawing state. */
struct Recorder {
    // Identifies the record: recorder_of looks up by this handle. The handle belongs to whoever
    // opened the picture, and the record must go when the picture is closed or killed.
    Handle pic = nullptr;
    GrafPtr port = nullptr;
    // No clip is assumed at the start, so the first recorded call writes the clip whatever it is.
    bool clip_known = false;
    std::vector<UInt8> clip;
    // The pen, text, fill and oval values here are those that playback starts with (see play and
    // Player). A default changed on one side only would make the recorder leave out an opcode the
    // player needs.
    Point pnSize{1, 1};
    SInt16 pnMode = patCopy;
    Pattern pnPat = kBlack;
    Pattern bkPat = kWhite;
    Pattern fillPat = kBlack;
    Point ovSize{0, 0};
    SInt32 fgColor = blackColor, bkColor = whiteColor;
    SInt16 txFont = 0, txMode = srcOr, txSize = 0;
    UInt8 txFace = 0;
    Fixed spExtra = 0;
    RGBColor rgbFg{0, 0, 0}, rgbBk{0xFFFF, 0xFFFF, 0xFFFF};
};

// One record per picture being recorded, in a vector: adding or erasing moves the elements, so a
// pointer from recorder_of must not be kept across begin_picture, close or kill.
std::vector<Recorder> &recorders()
{
    static std::vector<Recorder> list;
    return list;
}

Recorder *recorder_of(Handle pic)
{
    for (Recorder &r : recorders())
        if (r.pic == pic)
            return &r;
    return nullptr;
}

/* Hands the bytes to the port's putPic bottleneck, in pieces its 16-bit
 * count can hold. */
void put(const Out &o)
{
    PutPicProc putter = proc<PutPicProc>(kPutPic);
    if (!putter)
        return;
    std::size_t at = 0;
    while (at < o.b.size()) {
        // 0x7FFE is the largest even count a signed 16-bit number holds, so pieces keep the word
        // alignment. 70000 bytes go out as 32766, 32766 and 4468.
        const std::size_t n = std::min<std::size_t>(o.b.size() - at, 0x7FFE);
        putter(o.b.data() + at, static_cast<SInt16>(n));
        at += n;
    }
}

bool same_pattern(const Pattern &a, const Pattern &b)
{
    return std::memcmp(a.pat, b.pat, 8) == 0;
}

bool same_rgb(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void record_text_state(Recorder &rec, Out &o)
{
    const GrafPtr port = thePort;
    if (port->txFont != rec.txFont) {
        o.op(0x0003);
        o.s16(port->txFont);
        rec.txFont = port->txFont;
    }
    if (port->txFace != rec.txFace) {
        o.op(0x0004);
        // The style is a single byte; the padding brings the next opcode back to a word boundary,
        // where version 2 expects it.
        o.u8(port->txFace);
        o.align();
        rec.txFace = port->txFace;
    }
    if (port->txMode != rec.txMode) {
        o.op(0x0005);
        o.s16(port->txMode);
        rec.txMode = port->txMode;
    }
    if (port->txSize != rec.txSize) {
        o.op(0x000D);
        o.s16(port->txSize);
        rec.txSize = port->txSize;
    }
    if (port->spExtra != rec.spExtra) {
        o.op(0x0006);
        o.u32(static_cast<UInt32>(port->spExtra));
        rec.spExtra = port->spExtra;
    }
}

/* The opcodes that bring the picture's drawing state up to the port's. */
void record_state(Recorder &rec, Out &o, UInt16 opcode)
{
    GrafPtr port = thePort;
    Out clip;
    // The clip is compared as the bytes it would be written as, so a region altered in place is
    // noticed even though the port's handle is the same.
    put_region(clip, port->clipRgn);
    if (!rec.clip_known || clip.b != rec.clip) {
        o.op(0x0001);
        o.bytes(clip.b.data(), clip.b.size());
        // Writing an opcode and remembering its value go together throughout this function;
        // without the second half the same opcode would be written again before the next call.
        rec.clip = clip.b;
        rec.clip_known = true;
    }
    if (port->pnSize.h != rec.pnSize.h || port->pnSize.v != rec.pnSize.v) {
        o.op(0x0007);
        o.point(port->pnSize);
        rec.pnSize = port->pnSize;
    }
    if (port->pnMode != rec.pnMode) {
        o.op(0x0008);
        o.s16(port->pnMode);
        rec.pnMode = port->pnMode;
    }
    const Pattern pn = pattern_of(port, &GrafPort::pnPat, &CGrafPort::pnPixPat);
    if (!same_pattern(pn, rec.pnPat)) {
        o.op(0x0009);
        o.pattern(pn);
        rec.pnPat = pn;
    }
    const Pattern bk = pattern_of(port, &GrafPort::bkPat, &CGrafPort::bkPixPat);
    if (!same_pattern(bk, rec.bkPat)) {
        o.op(0x0002);
        o.pattern(bk);
        rec.bkPat = bk;
    }
    // The fill pattern matters to shape opcodes with verb 4 alone, such as 0x34 or 0x84. For
    // others a changed fill pattern is left unrecorded until a fill needs it.
    const bool fill = opcode >= 0x30 && opcode < 0x90 && (opcode & 0x0F) == 4;
    const Pattern fp = pattern_of(port, &GrafPort::fillPat, &CGrafPort::fillPixPat);
    if (fill && !same_pattern(fp, rec.fillPat)) {
        o.op(0x000A);
        o.pattern(fp);
        rec.fillPat = fp;
    }
    // Font, style, mode, size and spacing are brought up to date just before text, so changing
    // them without drawing text adds nothing to the picture.
    if (opcode == 0x28)
        record_text_state(rec, o);
    // A colour port is recorded with the RGB opcodes, a classic one with the old colour numbers;
    // each kind keeps its own remembered values.
    if (colour_port(port)) {
        const CGrafPort *cp = reinterpret_cast<const CGrafPort *>(port);
        if (!same_rgb(cp->rgbFgColor, rec.rgbFg)) {
            o.op(0x001A);
            o.u16(cp->rgbFgColor.red), o.u16(cp->rgbFgColor.green), o.u16(cp->rgbFgColor.blue);
            rec.rgbFg = cp->rgbFgColor;
        }
        if (!same_rgb(cp->rgbBkColor, rec.rgbBk)) {
            o.op(0x001B);
            o.u16(cp->rgbBkColor.red), o.u16(cp->rgbBkColor.green), o.u16(cp->rgbBkColor.blue);
            rec.rgbBk = cp->rgbBkColor;
        }
    } else {
        if (port->fgColor != rec.fgColor) {
            o.op(0x000E);
            o.u32(static_cast<UInt32>(port->fgColor));
            rec.fgColor = port->fgColor;
        }
        if (port->bkColor != rec.bkColor) {
            o.op(0x000F);
            o.u32(static_cast<UInt32>(port->bkColor));
            rec.bkColor = port->bkColor;
        }
    }
}

// Reads a value at a byte offset of the packed argument block. It copies, because an offset such
// as that of the mask handle need not suit the type's alignment, and gives a zero value when the
// block is too short.
template <typename T>
T arg(const void *args, std::size_t size, std::size_t at)
{
    T v{};
    if (at + sizeof v <= size)
        std::memcpy(&v, static_cast<const UInt8 *>(args) + at, sizeof v);
    return v;
}

void begin_picture(const Rect &frame, const OpenCPicParams *params)
{
    lg_qd_err = 0;
    if (!thePort)
        return;
    Handle pic = NewHandle(sizeof(Picture));
    if (!pic) {
        lg_qd_err = memFullErr;
        return;
    }
    // The size here covers the header alone; lg_qd_closepicture puts in the final one once the
    // length is known.
    Picture header{10, frame};
    std::memcpy(*pic, &header, sizeof header);
    /* Native from the start: written as a resource or to the scrap, the
     * header goes out big-endian. */
    lg_memory_set_align(pic, kPictLayout);
    // Set before the first put, since the standard bottleneck appends to picSave and drops the
    // bytes when it is null.
    thePort->picSave = pic;
    Recorder rec;
    rec.pic = pic;
    rec.port = thePort;
    recorders().push_back(rec);

    Out o;
    // The version opcode and its version word, then the header opcode 0x0C00. read_version looks
    // for exactly this sequence, and for 24 bytes of header data whichever branch below writes
    // them.
    o.op(0x0011);
    o.u16(0x02FF);
    o.op(0x0C00);
    if (params) {
        // The word 0xFFFE marks the extended header. Its source rectangle follows 2 + 2 + 4 + 4 =
        // 12 bytes of data, the offset at which read_version looks for it.
        o.u16(0xFFFE);
        o.u16(0);
        o.u32(static_cast<UInt32>(params->hRes));
        o.u32(static_cast<UInt32>(params->vRes));
        o.rect(params->srcRect);
        o.u32(0);
    } else {
        // The plain header begins with a word other than 0xFFFE, so the reader keeps the picture's
        // own frame.
        o.u32(0xFFFFFFFF);
        // The frame's edges as 16.16 fixed-point numbers: an edge of 100 goes out as 0x00640000.
        o.u32(static_cast<UInt32>(SInt32{frame.left} << 16));
        o.u32(static_cast<UInt32>(SInt32{frame.top} << 16));
        o.u32(static_cast<UInt32>(SInt32{frame.right} << 16));
        o.u32(static_cast<UInt32>(SInt32{frame.bottom} << 16));
        o.u32(0);
    }
    put(o);
    /* The calls are recorded, not drawn (the bottlenecks record while the
     * pen is hidden no further than -1). */
    lg_qd_hidepen();
}

/* ---- Reading ------------------------------------------------------------------------- */

struct Player;
// The innermost picture being played, from which lg_qd_stdgetpic takes bytes. It points at a local
// variable of play, so it must be put back before play returns.
Player *playing = nullptr;

/* One picture being played: the bytes, the mapping from the picture's
 * coordinates to the destination, and the state its opcodes set. */
struct Player {
    const UInt8 *data;
    std::size_t size;
    std::size_t pos = 0;
    bool v2 = false;
    // Once set it stays set: later reads give zeros and do not move pos, so an opcode can read its
    // fields in a row and test once before drawing.
    bool bad = false;
    Rect src{}, dst{};
    // The origin shift the picture has asked for, subtracted from a coordinate before it is
    // scaled.
    SInt32 oh = 0, ov = 0;
    Point ovSize{0, 0};
    Pattern fillPat = kBlack;
    // Pen, text position and the last shapes are kept in the picture's coordinates, unmapped.
    // Relative moves then add up before rounding, and a repeated shape follows an origin changed
    // since.
    Point pen{0, 0};
    Point text{0, 0};
    Rect lastRect{}, lastRRect{}, lastOval{}, lastArc{};
    SInt16 lastStart = 0, lastAngle = 0;
    std::vector<UInt8> lastPoly, lastRgn;
    bool clipped = false;
    RgnHandle savedClip = nullptr;

    Player(const UInt8 *bytes, std::size_t n) : data(bytes), size(n) {}

    bool need(std::size_t n)
    {
        // pos never passes size, so the subtraction cannot wrap. Testing pos + n > size instead
        // could overflow for the 32-bit lengths some opcodes carry.
        if (bad || n > size - pos) {
            bad = true;
            return false;
        }
        return true;
    }
    UInt8 u8() { return need(1) ? data[pos++] : 0; }
    UInt16 u16()
    {
        if (!need(2))
            return 0;
        const UInt16 v = lg::be16(data + pos);
        pos += 2;
        return v;
    }
    SInt16 s16() { return static_cast<SInt16>(u16()); }
    UInt32 u32()
    {
        if (!need(4))
            return 0;
        const UInt32 v = lg::be32(data + pos);
        pos += 4;
        return v;
    }
    void skip(std::size_t n)
    {
        if (need(n))
            pos += n;
    }
    Point point()
    {
        Point p;
        p.v = s16();
        p.h = s16();
        return p;
    }
    Rect rect()
    {
        Rect r;
        r.top = s16();
        r.left = s16();
        r.bottom = s16();
        r.right = s16();
        return r;
    }
    Pattern pattern()
    {
        Pattern p{};
        for (UInt8 &b : p.pat)
            b = u8();
        return p;
    }
    /* A sized record (region, polygon) whose first word counts itself and
     * its bounding box at least. */
    std::vector<UInt8> sized()
    {
        const std::size_t at = pos;
        const UInt16 n = u16();
        // The count includes its own two bytes, already read, so n - 2 must remain. A count below
        // ten has no room for the box and would upset the users that subtract 10 from the length.
        if (bad || n < 10 || !need(n - 2u)) {
            bad = true;
            return {};
        }
        // The copy starts at the count word, so offsets into it are those of the record itself:
        // the box at 2, the rest from 10.
        pos = at + n;
        return std::vector<UInt8>(data + at, data + at + n);
    }

    static SInt16 clamp(SInt64 v)
    {
        return static_cast<SInt16>(std::clamp<SInt64>(v, -32768, 32767));
    }
    SInt16 h(SInt16 x) const
    {
        // The division relies on play having refused an empty source frame. With a source of 0 to
        // 100 and a destination of 20 to 70, x = 30 gives 20 + 30 * 50 / 100 = 35. The product is
        // taken in 64 bits and the result held to the 16-bit range.
        const SInt64 sw = src.right - src.left, dw = dst.right - dst.left;
        return clamp(dst.left + (SInt64{x} - oh - src.left) * dw / sw);
    }
    SInt16 v(SInt16 y) const
    {
        const SInt64 sh = src.bottom - src.top, dh = dst.bottom - dst.top;
        return clamp(dst.top + (SInt64{y} - ov - src.top) * dh / sh);
    }
    /* A size (pen, oval) as ScalePt scales it: never below one where the
     * picture had one, so that a picture drawn smaller keeps its lines. */
    Point scaled_size(Point pt) const
    {
        lg_qd_scalept(&pt, &src, &dst);
        return pt;
    }
    Point map(Point p) const { return Point{v(p.v), h(p.h)}; }
    Rect map(const Rect &r) const { return Rect{v(r.top), h(r.left), v(r.bottom), h(r.right)}; }
};

/* A bitmap or pixel map record as a picture holds it (without its base
 * address), with an indexed pixel map's colour table. */
struct BitsHeader {
    UInt16 rowBytes = 0;
    PixMap pm{};
    std::vector<ColorSpec> colours;
    SInt32 ctSeed = 0;
    SInt16 ctFlags = 0;
};

BitsHeader read_bits_header(Player &p, bool direct)
{
    BitsHeader h;
    h.rowBytes = p.u16();
    h.pm.rowBytes = static_cast<SInt16>(h.rowBytes);
    h.pm.bounds = p.rect();
    // A plain bitmap has no depth field; taking it as one bit deep lets read_pixels treat both
    // kinds alike.
    h.pm.pixelSize = 1;
    if (h.rowBytes & 0x8000) {
        h.pm.pmVersion = p.s16();
        h.pm.packType = p.s16();
        h.pm.packSize = static_cast<SInt32>(p.u32());
        h.pm.hRes = static_cast<Fixed>(p.u32());
        h.pm.vRes = static_cast<Fixed>(p.u32());
        h.pm.pixelType = p.s16();
        h.pm.pixelSize = p.s16();
        h.pm.cmpCount = p.s16();
        h.pm.cmpSize = p.s16();
        p.skip(4 + 4 + 4); /* planeBytes, pmTable, pmReserved */
        if (!direct) {
            h.ctSeed = static_cast<SInt32>(p.u32());
            h.ctFlags = p.s16();
            const SInt16 ctSize = p.s16();
            // ctSize is the count less one, so -1 is an empty table and 255 a full one of 256.
            // Other values mean the position in the data can no longer be relied on, and the
            // picture is given up.
            if (ctSize < -1 || ctSize > 255) {
                p.bad = true;
                return h;
            }
            // The bad test stops the loop at the end of the data instead of filling the table with
            // zero entries.
            for (SInt16 i = 0; i <= ctSize && !p.bad; ++i) {
                ColorSpec c;
                c.value = p.s16();
                c.rgb.red = p.u16();
                c.rgb.green = p.u16();
                c.rgb.blue = p.u16();
                h.colours.push_back(c);
            }
        }
    }
    return h;
}

/* The most pixel memory a picture may ask for; larger images are skipped. */
constexpr std::size_t kMostPixels = std::size_t{64} << 20;

/* One row of PackBits data into out (rb bytes); false when the data does
 * not make exactly a row. */
bool unpack_row(const UInt8 *in, std::size_t n, UInt8 *out, std::size_t rb)
{
    std::size_t i = 0, o = 0;
    while (i < n) {
        const UInt8 flag = in[i++];
        if (flag < 128) {
            // A flag below 128 is followed by flag + 1 literal bytes: 02 takes the next three as
            // they are. The run must fit both the input left and the row left.
            const std::size_t run = std::size_t{flag} + 1;
            if (run > n - i || run > rb - o)
                return false;
            std::memcpy(out + o, in + i, run);
            i += run;
            o += run;
        } else if (flag > 128) {
            // A flag above 128 repeats the next byte 257 - flag times: FE 07 gives 07 07 07. The
            // flag 128 falls through both branches and does nothing.
            const std::size_t run = 257 - std::size_t{flag};
            if (i >= n || run > rb - o)
                return false;
            std::memset(out + o, in[i++], run);
            o += run;
        }
    }
    // A row that comes out short is refused as well, not just one that is too long.
    return o == rb;
}

/* The pixel data after a bits record: rows as they are when they are
 * short or unpacked, else each with a byte or word count and PackBits.
 * Into pixels when it is given and the packing is one this reads;
 * answers whether pixels holds the image. */
bool read_pixels(Player &p, const BitsHeader &h, bool packed, std::vector<UInt8> *pixels)
{
    const Rect &bounds = h.pm.bounds;
    const SInt32 rows = SInt32{bounds.bottom} - bounds.top;
    const SInt32 width = SInt32{bounds.right} - bounds.left;
    const std::size_t rb = h.rowBytes & 0x3FFF;
    if (rows < 0 || width < 0) {
        p.bad = true;
        return false;
    }
    const auto nrows = static_cast<std::size_t>(rows);
    // Rows shorter than eight bytes carry no counts even under a packed opcode, and packType 1
    // says unpacked outright. A wrong choice here would take pixels for counts and lose the place
    // in the stream.
    const bool raw = !packed || rb < 8 || h.pm.packType == 1;
    // Whether the image is kept is decided apart from how it is laid out. One that is not readable
    // is still walked to its end, so the opcodes after it can be played.
    const bool readable = pixels && (h.pm.pixelSize <= 8 || raw) && nrows * rb <= kMostPixels;
    if (readable)
        pixels->assign(nrows * rb, 0);
    if (raw) {
        /* An image of no rows has no pixel memory to copy into. */
        if (p.need(nrows * rb) && readable && nrows * rb != 0)
            std::memcpy(pixels->data(), p.data + p.pos, nrows * rb);
        p.skip(nrows * rb);
        return readable && !p.bad;
    }
    if (h.pm.packType == 2 && h.pm.pixelSize == 32) {
        // Packing type 2 stores three bytes for a 32-bit pixel and has no row counts, so its
        // length follows from the width and not from rowBytes.
        p.skip(nrows * static_cast<std::size_t>(width) * 3);
        return false;
    }
    bool whole = readable;
    for (std::size_t r = 0; r < nrows && !p.bad; ++r) {
        // Rows above 250 bytes have a word count, shorter ones a byte: rb = 250 reads one byte, rb
        // = 251 two.
        const std::size_t n = rb > 250 ? p.u16() : p.u8();
        if (!p.need(n))
            break;
        // A row that does not unpack spoils the image but not the picture: the later rows are
        // still passed by their counts, and the playback goes on behind them.
        if (whole && !unpack_row(p.data + p.pos, n, pixels->data() + r * rb, rb))
            whole = false;
        p.pos += n;
    }
    return whole && !p.bad;
}

RgnHandle make_rgn(const Player &p, const std::vector<UInt8> &bytes);

/* A bits opcode: the image is handed to the port's bits bottleneck with
 * its destination mapped; images this does not read are skipped. */
void draw_bits(Player &p, UInt16 op)
{
    const bool direct = op == 0x9A || op == 0x9B;
    if (direct)
        p.skip(4); /* base address */
    BitsHeader h = read_bits_header(p, direct);
    const Rect srcRect = p.rect();
    const Rect dstRect = p.rect();
    const SInt16 mode = p.s16();
    std::vector<UInt8> mask;
    // The mask lies between the mode and the pixels, so it must be taken out here even when the
    // image turns out to be one that is skipped.
    if (op & 1)
        mask = p.sized();
    std::vector<UInt8> pixels;
    if (!read_pixels(p, h, op >= 0x98, &pixels) || p.bad)
        return;
    /* The bottleneck's own type: the pixel map travels as a BitMap, as
     * CopyBits hands it (its row-bytes flag tells them apart). */
    using BitsProc = void (*)(const BitMap *, const Rect *, const Rect *, SInt16, RgnHandle);
    BitsProc f = proc<BitsProc>(kBits);
    if (!f)
        return;
    // The pixels live in a local vector, so the bottleneck may use this address during the call
    // only.
    h.pm.baseAddr = reinterpret_cast<Ptr>(pixels.data());
    CTabHandle table = nullptr;
    if (h.rowBytes & 0x8000) {
        if (!direct) {
            // Room for at least one entry is kept even for an empty table. The handle starts
            // cleared and is disposed of at the end, after the bottleneck has returned.
            const std::size_t n = h.colours.size();
            table = reinterpret_cast<CTabHandle>(
                NewHandleClear(static_cast<Size>(offsetof(ColorTable, ctTable) + std::max<std::size_t>(n, 1) * sizeof(ColorSpec))));
            if (!table)
                return;
            (**table).ctSeed = h.ctSeed;
            (**table).ctFlags = h.ctFlags;
            (**table).ctSize = static_cast<SInt16>(n - 1);
            for (std::size_t i = 0; i < n; ++i)
                (**table).ctTable[i] = h.colours[i];
            h.pm.pmTable = table;
        }
    }
    RgnHandle maskRgn = mask.size() >= 10 ? make_rgn(p, mask) : nullptr;
    // Only the destination is mapped; srcRect is in the image's own coordinates, and the
    // bottleneck does the scaling between the two.
    const Rect dst = p.map(dstRect);
    f(reinterpret_cast<const BitMap *>(&h.pm), &srcRect, &dst, mode, maskRgn);
    if (maskRgn)
        DisposeRgn(maskRgn);
    if (table)
        DisposeHandle(reinterpret_cast<Handle>(table));
}

/* A pixel pattern (background, pen or fill): its one-bit form, which the
 * format gives every pixel pattern for ports that cannot draw the rest,
 * becomes the pattern; its pixels or colour are passed over. */
void pixpat(Player &p, UInt16 op)
{
    const UInt16 type = p.u16();
    const Pattern pat = p.pattern();
    // Type 1 has a pixel map and its pixels, read with no buffer so that they are merely passed
    // over. Type 2 has one RGB colour, three words.
    if (type == 1) {
        const BitsHeader h = read_bits_header(p, false);
        read_pixels(p, h, true, nullptr);
    } else if (type == 2) {
        p.skip(6);
    }
    if (p.bad)
        return;
    // Background and pen patterns go to the port at once; a fill pattern waits in the player until
    // draw_shape fills something.
    if (op == 0x12)
        lg_qd_backpat(&pat);
    else if (op == 0x13)
        lg_qd_penpat(&pat);
    else
        p.fillPat = pat;
}

/* Skips the data of an opcode that is not drawn, by the length the format
 * gives it; false for an opcode that has none (version 1 only). */
bool skip_other(Player &p, UInt16 op)
{
    // The tests run from the highest range down, so each bound need only be a lower one; changing
    // their order would give opcodes the wrong length. From 0x8100 a 32-bit length comes first,
    // and one beyond the data marks the picture bad through skip.
    if (op >= 0x8100) {
        p.skip(p.u32());
        return true;
    }
    if (op >= 0x8000)
        return true;
    if (op >= 0x0100) {
        // The high byte counts words of data: 0x0200 has 4 bytes and 0x0C00 has 24.
        p.skip(static_cast<std::size_t>(op >> 8) * 2);
        return true;
    }
    if (op >= 0xD0) {
        p.skip(p.u32());
        return true;
    }
    if (op >= 0xB0)
        return true;
    // In these ranges a word gives the length of the data that follows it.
    if ((op >= 0xA2) || (op >= 0x92 && op <= 0x97) || (op >= 0x9C && op <= 0x9F) || (op >= 0x24 && op <= 0x27) ||
        (op >= 0x2C && op <= 0x2F)) {
        p.skip(p.u16());
        return true;
    }
    static const struct {
        UInt16 first, last, size;
    } fixed[] = {{0x00, 0x00, 0}, {0x10, 0x10, 8}, {0x11, 0x11, 1}, {0x15, 0x16, 2}, {0x17, 0x19, 0},
                 {0x1C, 0x1C, 0}, {0x1D, 0x1D, 6}, {0x1E, 0x1E, 0}, {0x1F, 0x1F, 6}, {0x35, 0x37, 8},
                 {0x3D, 0x3F, 0}, {0x45, 0x47, 8}, {0x4D, 0x4F, 0}, {0x55, 0x57, 8}, {0x5D, 0x5F, 0},
                 {0x65, 0x67, 12}, {0x6D, 0x6F, 4}, {0x7D, 0x7F, 0}, {0x8D, 0x8F, 0}};
    for (const auto &f : fixed)
        if (op >= f.first && op <= f.last) {
            // The version opcode has one byte of data in version 1 and a word in version 2, so one
            // more is skipped before the table's single byte.
            if (op == 0x11 && p.v2)
                p.skip(1);
            p.skip(f.size);
            return true;
        }
    // Polygons and regions with verbs 5 to 7 carry their own size; the other shapes with those
    // verbs are in the table above.
    if ((op >= 0x75 && op <= 0x77) || (op >= 0x85 && op <= 0x87)) {
        p.sized();
        return true;
    }
    return false;
}

/* ---- Playing ------------------------------------------------------------------------- */

PolyHandle make_poly(const Player &p, const std::vector<UInt8> &bytes)
{
    // Needs at least ten bytes, which draw_shape checks; fewer would make the subtraction wrap.
    // The caller owns the handle returned and must dispose of it.
    const std::size_t n = (bytes.size() - 10) / 4;
    Handle h = NewHandle(static_cast<Size>(offsetof(Polygon, polyPoints) + std::max<std::size_t>(n, 1) * sizeof(Point)));
    if (!h)
        return nullptr;
    PolyHandle poly = reinterpret_cast<PolyHandle>(h);
    (**poly).polySize = static_cast<SInt16>(10 + 4 * n);
    Rect box;
    box.left = static_cast<SInt16>(lg::be16(&bytes[4]));
    box.top = static_cast<SInt16>(lg::be16(&bytes[2]));
    box.bottom = static_cast<SInt16>(lg::be16(&bytes[6]));
    box.right = static_cast<SInt16>(lg::be16(&bytes[8]));
    (**poly).polyBBox = p.map(box);
    for (std::size_t i = 0; i < n; ++i) {
        // A point is stored vertical first, which is also the order of Point's fields: the first
        // point's v is at 10 and its h at 12.
        Point pt{static_cast<SInt16>(lg::be16(&bytes[10 + 4 * i])), static_cast<SInt16>(lg::be16(&bytes[12 + 4 * i]))};
        (**poly).polyPoints[i] = p.map(pt);
    }
    return poly;
}

// True when the two rectangles have the same width and height. They may still lie in different
// places, so the caller has an offset left to apply.
bool identity(const Player &p)
{
    return p.src.right - p.src.left == p.dst.right - p.dst.left &&
           p.src.bottom - p.src.top == p.dst.bottom - p.dst.top;
}

/* A region handle from its picture bytes, mapped to the destination. */
RgnHandle make_rgn(const Player &p, const std::vector<UInt8> &bytes)
{
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!h)
        return nullptr;
    UInt8 *d = reinterpret_cast<UInt8 *>(*h);
    // The record is turned into native words whole, size and box included, so that the region
    // calls below can work on it.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const UInt16 w = lg::be16(&bytes[at]);
        std::memcpy(d + at, &w, 2);
    }
    RgnHandle rgn = reinterpret_cast<RgnHandle>(h);
    Rect box;
    std::memcpy(&box, d + 2, sizeof box);
    // Ten bytes are a plain rectangle with no scan-line data, so mapping the box is enough.
    if (bytes.size() == 10) {
        box = p.map(box);
        std::memcpy(d + 2, &box, sizeof box);
    } else if (identity(p)) {
        // Without scaling the mapping is a shift, and where zero lands is its amount: a source
        // left of 10 and a destination left of 30 move the region by 20.
        if (p.h(0) != 0 || p.v(0) != 0)
            OffsetRgn(rgn, p.h(0), p.v(0));
    } else {
        // The source frame moved by the origin shift, so that MapRgn gives region points the same
        // mapping as h() and v() give other coordinates.
        const Rect from{static_cast<SInt16>(p.src.top + p.ov), static_cast<SInt16>(p.src.left + p.oh),
                        static_cast<SInt16>(p.src.bottom + p.ov), static_cast<SInt16>(p.src.right + p.oh)};
        MapRgn(rgn, &from, &p.dst);
    }
    return rgn;
}

void draw_shape(Player &p, UInt16 op)
{
    // The opcode splits into shape (high nibble), "same as last time" (bit 3) and verb (low three
    // bits): 0x5C is an oval, 0x50, repeated, with verb 4.
    const UInt16 kind = op & 0xF0;
    const bool same = (op & 0x08) != 0;
    const auto verb = static_cast<GrafVerb>(op & 0x07);
    if (verb == kLgFill) {
        const Pattern fill = p.fillPat;
        // The port receives the picture's fill pattern only now, just before the bottleneck that
        // may use it; restore puts the port's own back after playback.
        lg_qd_fillpat(&fill);
    }
    switch (kind) {
    case 0x30:
    case 0x40:
    case 0x50: {
        Rect &last = kind == 0x30 ? p.lastRect : kind == 0x40 ? p.lastRRect : p.lastOval;
        // A repeated shape has no rectangle in the data; reading one here would swallow the
        // opcodes that follow.
        if (!same)
            last = p.rect();
        if (p.bad)
            return;
        const Rect r = p.map(last);
        if (kind == 0x30) {
            if (RectProc f = proc<RectProc>(kRect))
                f(verb, &r);
        } else if (kind == 0x50) {
            if (RectProc f = proc<RectProc>(kOval))
                f(verb, &r);
        } else if (RRectProc f = proc<RRectProc>(kRRect)) {
            const Point ov = p.scaled_size(p.ovSize);
            f(verb, &r, ov.h, ov.v);
        }
        return;
    }
    case 0x60: {
        if (!same)
            p.lastArc = p.rect();
        // A repeated arc leaves out its rectangle but still has both angles, so they are read in
        // either case. They are passed on unscaled.
        p.lastStart = p.s16();
        p.lastAngle = p.s16();
        if (p.bad)
            return;
        const Rect r = p.map(p.lastArc);
        if (ArcProc f = proc<ArcProc>(kArc))
            f(verb, &r, p.lastStart, p.lastAngle);
        return;
    }
    case 0x70: {
        if (!same)
            p.lastPoly = p.sized();
        if (p.bad || p.lastPoly.size() < 10)
            return;
        if (PolyHandle poly = make_poly(p, p.lastPoly)) {
            if (PolyProc f = proc<PolyProc>(kPoly))
                f(verb, poly);
            // The mapped polygon is made for this call alone. The bytes stay in lastPoly, so a
            // repeat builds it anew under the mapping then in force.
            DisposeHandle(reinterpret_cast<Handle>(poly));
        }
        return;
    }
    default: {
        if (!same)
            p.lastRgn = p.sized();
        if (p.bad || p.lastRgn.size() < 10)
            return;
        if (RgnHandle rgn = make_rgn(p, p.lastRgn)) {
            if (RgnProc f = proc<RgnProc>(kRgn))
                f(verb, rgn);
            DisposeRgn(rgn);
        }
        return;
    }
    }
}

void draw_line(Player &p, Point from, Point to)
{
    if (p.bad)
        return;
    const Point a = p.map(from), b = p.map(to);
    lg_qd_moveto(a.h, a.v);
    if (LineProc f = proc<LineProc>(kLine))
        f(b);
    // The unmapped end point is kept, so the next relative line starts from the picture's position
    // and not from one already rounded by the scaling.
    p.pen = to;
}

void draw_text(Player &p)
{
    const UInt8 count = p.u8();
    if (!p.need(count))
        return;
    const UInt8 *text = p.data + p.pos;
    p.pos += count;
    const Point at = p.map(p.text);
    lg_qd_moveto(at.h, at.v);
    // The ratio of destination to source size goes to the text bottleneck as numerator and
    // denominator, vertical part first. Halving a picture 100 high passes 50 over 100.
    const Point numer{static_cast<SInt16>(p.dst.bottom - p.dst.top), static_cast<SInt16>(p.dst.right - p.dst.left)};
    const Point denom{static_cast<SInt16>(p.src.bottom - p.src.top), static_cast<SInt16>(p.src.right - p.src.left)};
    if (TextProc f = proc<TextProc>(kText))
        f(count, text, numer, denom);
}

void set_clip(Player &p)
{
    const std::vector<UInt8> bytes = p.sized();
    if (p.bad || bytes.size() < 10)
        return;
    // The port's clip is saved once, at the first clip opcode; saving again at a later one would
    // keep the picture's clip and give that back to the port.
    if (!p.clipped) {
        p.savedClip = NewRgn();
        if (!p.savedClip)
            return;
        GetClip(p.savedClip);
        p.clipped = true;
    }
    if (RgnHandle rgn = make_rgn(p, bytes)) {
        // The new clip is cut to the saved one and not to the previous clip of the picture, so a
        // later opcode may widen the clip again but not beyond what the port had.
        SectRgn(rgn, p.savedClip, rgn);
        SetClip(rgn);
        DisposeRgn(rgn);
    }
}

void comment(Player &p, bool with_data)
{
    const SInt16 kind = p.s16();
    SInt16 size = 0;
    Handle data = nullptr;
    if (with_data) {
        size = p.s16();
        if (size < 0 || !p.need(static_cast<std::size_t>(size))) {
            p.bad = true;
            return;
        }
        data = NewHandle(size);
        if (!data) {
            lg_qd_err = memFullErr;
            p.bad = true;
            return;
        }
        std::memcpy(*data, p.data + p.pos, static_cast<std::size_t>(size));
        p.pos += static_cast<std::size_t>(size);
    }
    if (!p.bad)
        if (CommentProc f = proc<CommentProc>(kComment))
            f(kind, size, data);
    // The data handle belongs to this function and goes after the call; a comment procedure that
    // wants to keep the data must copy it.
    if (data)
        DisposeHandle(data);
}

/* One opcode; false at the end of the picture or on bad data. */
bool step(Player &p)
{
    // Opcodes are words in version 2 and single bytes in version 1, so read_version must have set
    // v2 before the first step.
    const UInt16 op = p.v2 ? p.u16() : p.u8();
    if (p.bad)
        return false;
    if (op == kOpEnd)
        return false;
    if (!p.v2 && op > 0xA1) {
        /* Version 1 has no lengths for what it does not define. */
        p.bad = true;
        return false;
    }
    switch (op) {
    case 0x01:
        set_clip(p);
        break;
    case 0x02: {
        const Pattern pat = p.pattern();
        lg_qd_backpat(&pat);
        break;
    }
    case 0x03:
        lg_qd_textfont(p.s16());
        break;
    case 0x04:
        lg_qd_textface(p.u8());
        break;
    case 0x05:
        lg_qd_textmode(p.s16());
        break;
    case 0x06:
        lg_qd_spaceextra(static_cast<Fixed>(p.u32()));
        break;
    case 0x07: {
        const Point size = p.scaled_size(p.point());
        lg_qd_pensize(size.h, size.v);
        break;
    }
    case 0x08:
        lg_qd_penmode(p.s16());
        break;
    case 0x09: {
        const Pattern pat = p.pattern();
        lg_qd_penpat(&pat);
        break;
    }
    case 0x0A:
        p.fillPat = p.pattern();
        break;
    case 0x0B:
        p.ovSize = p.point();
        break;
    case 0x0C:
        // The horizontal part comes first here, unlike in a point. The shifts add up: after an
        // origin change of 10, oh is -10 and h(5) is mapped as 15.
        p.oh -= p.s16();
        p.ov -= p.s16();
        break;
    case 0x0D:
        lg_qd_textsize(p.s16());
        break;
    case 0x0E:
        lg_qd_forecolor(static_cast<SInt32>(p.u32()));
        break;
    case 0x0F:
        lg_qd_backcolor(static_cast<SInt32>(p.u32()));
        break;
    case 0x12:
    case 0x13:
    case 0x14:
        pixpat(p, op);
        break;
    case 0x1A:
    case 0x1B: {
        RGBColor c;
        c.red = p.u16();
        c.green = p.u16();
        c.blue = p.u16();
        // Reads past the end give zero, so without the test a cut-off picture would set black.
        if (!p.bad)
            (op == 0x1A ? lg_qd_rgbforecolor : lg_qd_rgbbackcolor)(&c);
        break;
    }
    case 0x20: {
        const Point from = p.point();
        const Point to = p.point();
        draw_line(p, from, to);
        break;
    }
    case 0x21:
        draw_line(p, p.pen, p.point());
        break;
    case 0x22: {
        const Point from = p.point();
        // The deltas are signed bytes, horizontal first: FB moves by -5.
        const auto dh = static_cast<SInt8>(p.u8());
        const auto dv = static_cast<SInt8>(p.u8());
        draw_line(p, from, Point{static_cast<SInt16>(from.v + dv), static_cast<SInt16>(from.h + dh)});
        break;
    }
    case 0x23: {
        const auto dh = static_cast<SInt8>(p.u8());
        const auto dv = static_cast<SInt8>(p.u8());
        draw_line(p, p.pen, Point{static_cast<SInt16>(p.pen.v + dv), static_cast<SInt16>(p.pen.h + dh)});
        break;
    }
    case 0x28:
        p.text = p.point();
        draw_text(p);
        break;
    case 0x29:
        // The text offsets are unsigned bytes, counted from the start of the last text and not
        // from its end, so they lead right and down only.
        p.text.h = static_cast<SInt16>(p.text.h + p.u8());
        draw_text(p);
        break;
    case 0x2A:
        p.text.v = static_cast<SInt16>(p.text.v + p.u8());
        draw_text(p);
        break;
    case 0x2B:
        p.text.h = static_cast<SInt16>(p.text.h + p.u8());
        p.text.v = static_cast<SInt16>(p.text.v + p.u8());
        draw_text(p);
        break;
    case 0x90:
    case 0x91:
    case 0x98:
    case 0x99:
    case 0x9A:
    case 0x9B:
        draw_bits(p, op);
        break;
    case 0xA0:
        comment(p, false);
        break;
    case 0xA1:
        comment(p, true);
        break;
    default:
        // Verbs 0 to 4 are drawn; 5 to 7 have the same opcodes around them but go to skip_other,
        // so 0x34 is drawn and 0x35 passes over its 8 bytes.
        if (op >= 0x30 && op < 0x90 && (op & 0x07) <= 4) {
            draw_shape(p, op);
            break;
        }
        // An opcode of unknown length ends the playback, since the start of the next one cannot be
        // found.
        if (!skip_other(p, op))
            p.bad = true;
        break;
    }
    // Version 2 opcodes start on even offsets, so an odd amount of data is followed by a pad byte.
    // Version 1 has no padding.
    if (p.v2 && (p.pos & 1))
        p.skip(1);
    return !p.bad;
}

/* The port's drawing state that playback changes, kept to be put back. */
struct SavedState {
    PenState pen{};
    SInt16 txFont, txMode, txSize;
    UInt8 txFace;
    Fixed spExtra;
    SInt32 fgColor, bkColor;
    RGBColor rgbFg{}, rgbBk{};
    Pattern bkPat{}, fillPat{};
    PixPatHandle pn = nullptr, bk = nullptr, fill = nullptr;

    explicit SavedState(GrafPtr port)
        : txFont(port->txFont), txMode(port->txMode), txSize(port->txSize), txFace(port->txFace),
          spExtra(port->spExtra), fgColor(port->fgColor), bkColor(port->bkColor),
          bkPat(pattern_of(port, &GrafPort::bkPat, &CGrafPort::bkPixPat)),
          fillPat(pattern_of(port, &GrafPort::fillPat, &CGrafPort::fillPixPat))
    {
        // Must run before play sets its plain pen. The pen's pattern travels in this state, which
        // is why it has no field of its own beside bkPat and fillPat.
        lg_qd_getpenstate(&pen);
        if (colour_port(port)) {
            CGrafPtr cp = reinterpret_cast<CGrafPtr>(port);
            rgbFg = cp->rgbFgColor;
            rgbBk = cp->rgbBkColor;
            // The handles are remembered, not copied. They tell restore whether playback has put
            // another pattern in the port's place.
            pn = cp->pnPixPat;
            bk = cp->bkPixPat;
            fill = cp->fillPixPat;
        }
    }

    static void put_back(PixPatHandle &slot, PixPatHandle saved)
    {
        // The same handle means there is nothing to dispose of; going on would free the port's own
        // pattern and then store it again.
        if (slot == saved)
            return;
        /* A pattern playback made for itself goes with it. */
        if (slot)
            lg_qd_disposepixpat(slot);
        slot = saved;
    }

    void restore(GrafPtr port)
    {
        lg_qd_setpenstate(&pen);
        port->txFont = txFont;
        port->txFace = txFace;
        port->txMode = txMode;
        port->txSize = txSize;
        port->spExtra = spExtra;
        // On a colour port the colours go back through the calls that set them and the patterns by
        // handle; a classic port has plain fields that can be assigned.
        if (colour_port(port)) {
            CGrafPtr cp = reinterpret_cast<CGrafPtr>(port);
            lg_qd_rgbforecolor(&rgbFg);
            lg_qd_rgbbackcolor(&rgbBk);
            put_back(cp->pnPixPat, pn);
            put_back(cp->bkPixPat, bk);
            put_back(cp->fillPixPat, fill);
            /* Patterns the port made from 8 bytes were changed in place. */
            if (bk && (**bk).patType == 0)
                lg_qd_backpat(&bkPat);
            if (fill && (**fill).patType == 0)
                lg_qd_fillpat(&fillPat);
        } else {
            port->fgColor = fgColor;
            port->bkColor = bkColor;
            port->bkPat = bkPat;
            port->fillPat = fillPat;
        }
    }
};

/* The header: the version opcode, and in a version-2 picture the header
 * opcode whose extended form gives the frame at the picture's resolution. */
bool read_version(Player &p)
{
    // Version 1 is the two bytes 11 01, version 2 the words 0011 02FF. The sizes are tested before
    // the peeks because these do not go through need().
    if (p.size - p.pos >= 2 && p.data[p.pos] == 0x11 && p.data[p.pos + 1] == 0x01) {
        p.pos += 2;
        return true;
    }
    if (p.size - p.pos >= 4 && lg::be16(p.data + p.pos) == 0x0011 && lg::be16(p.data + p.pos + 2) == 0x02FF) {
        p.pos += 4;
        p.v2 = true;
        if (p.size - p.pos >= 2 + 24 && lg::be16(p.data + p.pos) == 0x0C00) {
            if (lg::be16(p.data + p.pos + 2) == 0xFFFE) {
                // A copy of the player reads the rectangle, leaving the real position where it is.
                Player at = p;
                at.pos = p.pos + 2 + 12;
                // This rectangle replaces the picture's frame because the drawing was recorded in
                // its coordinates. A picture 200 wide at 144 dots per inch has a frame 100 wide;
                // drawn into 100, it must be halved, not kept at its size.
                const Rect src = at.rect();
                if (src.right > src.left && src.bottom > src.top)
                    p.src = src;
            }
            p.pos += 2 + 24;
        }
        return true;
    }
    return false;
}

void play(const UInt8 *bytes, std::size_t size, const Rect &dstRect)
{
    Player p(bytes, size);
    Picture header;
    // Needs size to be at least that of a Picture, which both callers check. The header is read in
    // native order; the picSize in it is not used, as the true length is passed in.
    std::memcpy(&header, bytes, sizeof header);
    p.pos = sizeof header;
    p.src = header.picFrame;
    p.dst = dstRect;
    // An empty frame is refused here because the mapping divides by its width and height. Nothing
    // of the port has been changed yet, so there is nothing to put back.
    if (p.src.right <= p.src.left || p.src.bottom <= p.src.top || !read_version(p)) {
        lg_qd_err = paramErr;
        return;
    }
    GrafPtr port = thePort;
    SavedState saved(port);
    PenState normal = saved.pen;
    normal.pnLoc = Point{0, 0};
    // The starting pen is the one-by-one pen of the picture scaled to the destination, just as a
    // pen size opcode would be.
    normal.pnSize = p.scaled_size(Point{1, 1});
    normal.pnMode = patCopy;
    normal.pnPat = kBlack;
    lg_qd_setpenstate(&normal);
    port->txFont = 0;
    port->txFace = 0;
    port->txMode = srcOr;
    port->txSize = 0;
    port->spExtra = 0;

    // A bottleneck may play another picture while this one runs; the outer player is kept and
    // comes back when the inner one ends.
    Player *outer = playing;
    playing = &p;
    while (step(p)) {
    }
    playing = outer;
    // What was drawn before the bad data stays on the port; the error is reported and the port's
    // state is still restored below.
    if (p.bad)
        lg_qd_err = paramErr;
    if (p.clipped) {
        SetClip(p.savedClip);
        DisposeRgn(p.savedClip);
    }
    saved.restore(port);
}

} // namespace

/* ---- Entry points ---------------------------------------------------------------------- */

PicHandle lg_qd_openpicture(const Rect *picFrame)
{
    if (!thePort || !picFrame)
        return nullptr;
    // A port records one picture at a time; opening a second is an error and leaves the first
    // going.
    if (thePort->picSave) {
        lg_qd_err = paramErr;
        return nullptr;
    }
    begin_picture(*picFrame, nullptr);
    // picSave was null before, so a failed allocation in begin_picture gives null here.
    return reinterpret_cast<PicHandle>(thePort->picSave);
}

PicHandle lg_qd_opencpicture(const OpenCPicParams *params)
{
    if (!thePort || !params)
        return nullptr;
    if (thePort->picSave) {
        lg_qd_err = paramErr;
        return nullptr;
    }
    /* The frame is the source rectangle at 72 dots per inch. */
    const Fixed h = params->hRes > 0 ? params->hRes : 72 << 16, v = params->vRes > 0 ? params->vRes : 72 << 16;
    const Rect &s = params->srcRect;
    // Converts an edge to 72 dots per inch: 200 at 144 (0x00900000) becomes 200 * 72 / 144 = 100.
    // A resolution of zero or less was replaced by 72 above, which also keeps the division valid.
    auto at72 = [](SInt16 x, Fixed res) { return static_cast<SInt16>(SInt64{x} * (72 << 16) / res); };
    const Rect frame{at72(s.top, v), at72(s.left, h), at72(s.bottom, v), at72(s.right, h)};
    begin_picture(frame, params);
    return reinterpret_cast<PicHandle>(thePort->picSave);
}

void lg_qd_closepicture()
{
    if (!thePort || !thePort->picSave)
        return;
    Handle pic = thePort->picSave;
    Out o;
    o.op(kOpEnd);
    // The end opcode goes through the bottleneck too, so picSave must still be set and the pen
    // still hidden at this point.
    put(o);
    const Size size = GetHandleSize(pic);
    if (size >= static_cast<Size>(sizeof(Picture))) {
        // The field holds the low 16 bits only: a picture of 70000 bytes stores 4464. The handle's
        // size remains the true length, and playback uses that.
        const SInt16 low = static_cast<SInt16>(static_cast<UInt16>(size));
        std::memcpy(*pic, &low, sizeof low);
    }
    auto &list = recorders();
    list.erase(std::remove_if(list.begin(), list.end(), [pic](const Recorder &r) { return r.pic == pic; }), list.end());
    thePort->picSave = nullptr;
    // Balances the lg_qd_hidepen of begin_picture. The finished handle stays with the caller.
    lg_qd_showpen();
}

void lg_qd_killpicture(PicHandle pic)
{
    if (!pic)
        return;
    Handle h = reinterpret_cast<Handle>(pic);
    /* A picture killed while it records: its port stops recording into
     * memory that is gone, and gets its pen back. */
    auto &list = recorders();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->pic == h) {
            if (it->port && it->port->picSave == h) {
                it->port->picSave = nullptr;
                // Done on the recording port itself, which need not be the current one.
                it->port->pnVis = static_cast<SInt16>(it->port->pnVis + 1);
            }
            // Erasing invalidates the iterator, so the loop has to stop right after it.
            list.erase(it);
            break;
        }
    DisposeHandle(h);
}

void lg_qd_drawpicture(PicHandle pic, const Rect *dstRect)
{
    if (!thePort || !pic || !dstRect)
        return;
    Handle h = reinterpret_cast<Handle>(pic);
    const Size size = GetHandleSize(h);
    if (!*pic || size < static_cast<Size>(sizeof(Picture))) {
        lg_qd_err = paramErr;
        return;
    }
    lg_qd_err = 0;
    const SInt8 state = HGetState(h);
    // play works with a bare pointer into the block while bottlenecks may allocate, so the handle
    // is locked for the duration and then given back the state it had.
    HLock(h);
    play(reinterpret_cast<const UInt8 *>(*h), static_cast<std::size_t>(size), *dstRect);
    HSetState(h, state);
}

void lg_qd_play_picture_bytes(const void *bytes, std::size_t size, const Rect *dstRect)
{
    if (!thePort || !bytes || !dstRect)
        return;
    if (size < sizeof(Picture)) {
        lg_qd_err = paramErr;
        return;
    }
    lg_qd_err = 0;
    play(static_cast<const UInt8 *>(bytes), size, *dstRect);
}

void lg_qd_stdgetpic(void *dataPtr, SInt16 byteCount)
{
    if (!dataPtr || byteCount <= 0)
        return;
    auto *out = static_cast<UInt8 *>(dataPtr);
    const auto n = static_cast<std::size_t>(byteCount);
    std::size_t got = 0;
    if (playing && !playing->bad) {
        // Takes the bytes from the innermost picture and moves its position, so step goes on
        // behind them. A request beyond the end gets what is left, and the picture is marked bad.
        got = std::min(n, playing->size - playing->pos);
        std::memcpy(out, playing->data + playing->pos, got);
        playing->pos += got;
        if (got < n)
            playing->bad = true;
    }
    // The rest of the buffer is zeroed, so the caller sees no leftover memory; with no picture
    // playing that is the whole of it.
    std::memset(out + got, 0, n - got);
}

void lg_qd_stdputpic(const void *dataPtr, SInt16 byteCount)
{
    if (!thePort || !thePort->picSave || !dataPtr || byteCount <= 0)
        return;
    // Appending may move the block, which is why the recording code keeps the handle and takes no
    // pointer into it across a put.
    if (PtrAndHand(dataPtr, thePort->picSave, byteCount) != noErr)
        lg_qd_err = memFullErr;
}

void lg_qd_pic_record(Handle picSave, UInt16 opcode, const void *args, std::size_t size)
{
    if (!thePort || !picSave)
        return;
    Recorder *rec = recorder_of(picSave);
    if (!rec)
        return;
    Out o;
    // The state goes into the same buffer ahead of the drawing opcode, so it is in force when the
    // opcode is played.
    record_state(*rec, o, opcode);
    const UInt16 kind = opcode & 0xF0;
    if (opcode == 0x20) {
        o.op(0x20);
        o.point(arg<Point>(args, size, 0));
        o.point(arg<Point>(args, size, sizeof(Point)));
    } else if (kind == 0x40) {
        // The arguments have the oval's width before its height, while a Point starts with the
        // vertical part, hence the crossed offsets.
        const Point ov{arg<SInt16>(args, size, sizeof(Rect) + 2), arg<SInt16>(args, size, sizeof(Rect))};
        // The oval size has an opcode of its own that stays in force, so it is written only when
        // it differs from the last one.
        if (ov.h != rec->ovSize.h || ov.v != rec->ovSize.v) {
            o.op(0x000B);
            o.point(ov);
            rec->ovSize = ov;
        }
        o.op(opcode);
        o.rect(arg<Rect>(args, size, 0));
    } else if (kind == 0x30 || kind == 0x50) {
        o.op(opcode);
        o.rect(arg<Rect>(args, size, 0));
    } else if (kind == 0x60) {
        o.op(opcode);
        o.rect(arg<Rect>(args, size, 0));
        o.s16(arg<SInt16>(args, size, sizeof(Rect)));
        o.s16(arg<SInt16>(args, size, sizeof(Rect) + 2));
    } else if (kind == 0x70) {
        o.op(opcode);
        put_polygon(o, arg<PolyHandle>(args, size, 0));
    } else if (kind == 0x80) {
        o.op(opcode);
        put_region(o, arg<RgnHandle>(args, size, 0));
    } else if (kind == 0x90) {
        const Rect srcRect = arg<Rect>(args, size, sizeof(void *));
        const Rect dstRect = arg<Rect>(args, size, sizeof(void *) + sizeof(Rect));
        const SInt16 mode = arg<SInt16>(args, size, sizeof(void *) + 2 * sizeof(Rect));
        // The block is packed: image pointer, two rectangles, mode, mask. With 8-byte pointers the
        // mask lies at 8 + 16 + 2 = 26.
        const RgnHandle mask = arg<RgnHandle>(args, size, sizeof(void *) + 2 * sizeof(Rect) + 2);
        if (!put_bits(o, arg<const void *>(args, size, 0), srcRect, dstRect, mode, mask))
            return;
    } else if (opcode == 0x28) {
        /* The text at the pen, in runs of the 255 bytes an opcode holds;
         * each run after the first where the one before it ends. */
        const auto *text = static_cast<const UInt8 *>(args);
        Point at = thePort->pnLoc;
        // For text the argument block is the characters themselves and size their number: 600
        // bytes become runs of 255, 255 and 90.
        for (std::size_t done = 0; done < size;) {
            const std::size_t n = std::min<std::size_t>(size - done, 255);
            o.op(0x28);
            o.point(at);
            o.u8(static_cast<UInt8>(n));
            o.bytes(text + done, n);
            o.align();
            // The width is measured with the port's current text settings, the same ones
            // record_state has just written. Only the horizontal position moves.
            at.h = static_cast<SInt16>(at.h + lg_qd_textwidth(text, static_cast<SInt16>(done), static_cast<SInt16>(n)));
            done += n;
        }
    } else if (opcode == 0xA0) {
        const SInt16 commentKind = arg<SInt16>(args, size, 0);
        const SInt16 dataSize = arg<SInt16>(args, size, 2);
        const Handle data = arg<Handle>(args, size, 4);
        // The length is held to what the handle contains. Without data the short form 0xA0 is
        // written, which has no size field, even if the caller gave a size.
        const std::size_t n = data && *data && dataSize > 0
                                  ? std::min<std::size_t>(static_cast<std::size_t>(dataSize),
                                                          static_cast<std::size_t>(GetHandleSize(data)))
                                  : 0;
        o.op(n ? 0xA1 : 0xA0);
        o.s16(commentKind);
        if (n) {
            o.s16(static_cast<SInt16>(n));
            o.bytes(*data, n);
        }
    } else {
        return;
    }
    // Evens out odd amounts of comment or pixel data, matching the pad byte that step skips.
    o.align();
    put(o);
}

void lg_qd_pictures_init()
{
    // Picture resources get the same layout that begin_picture gives its handles: five header
    // words converted, the opcodes left as bytes. It has to be registered before such a resource
    // is loaded for playback, as play reads the header in native order.
    lg_darudivo_align_resource(0x50494354 /* 'PICT' */, kPictLayout);
}
