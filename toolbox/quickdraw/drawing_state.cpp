/* From a port to X: the flat drawing state (the ink) that the X back end
 * and the software rasteriser draw with, derived from the current port
 * before each bottleneck draws; the validation of the pixels a BitMap or
 * PixMap describes; the X form of full-colour pixel patterns; the X
 * mirrors of pixels in memory.
 *
 * The ink is one record rebuilt on each call. What is costly to derive
 * (the pixel values of white and black for the port's pixels, the highlight
 * pixel, the clip as an X-region shape) is kept from one call to the next
 * and derived again only when what it comes from changed. */
#include "toolbox/quickdraw/blit.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/qd_hooks.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"

#include <mac/Memory.h>

#include <cstring>
#include <type_traits>

namespace {

/* The transfer mode of the highlight. */
constexpr SInt16 kHiliteMode = 50;

lg_shape_ink ink{};

/* What the builder keeps between calls. */
struct Builder {
    bool built = false;       /* the ink was built before */
    bool have_base = false;   /* base and what follows describe the last port's pixels */
    Ptr base = nullptr;
    GDHandle device = nullptr; /* the current device they were taken with */
    SInt16 depth = 1;
    CTabHandle ctab = nullptr;
    UInt32 white = 0, black = 1;
    /* The highlight pixel and what it was converted from. */
    RGBColor hilite_rgb{};
    SInt16 hilite_depth = 0;
    SInt32 hilite_seed = 0;
    /* The window's content colour in place of white: the port and
     * background pixel of the last call, and the pixel looked up. */
    GrafPtr content_port = nullptr;
    UInt32 content_back = 0, content_pixel = 0;
    /* The device clip the clip shape was made from, and the new one. */
    RgnHandle prev_clip = nullptr;
    RgnHandle work = nullptr;
    /* The drawable the last ink drew on. */
    lg_shape_drawable *drawable = nullptr;
} b;

bool empty(const Rect &r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

Rect rgn_bbox(RgnHandle rgn)
{
    return rgn && *rgn ? (**rgn).rgnBBox : Rect{0, 0, 0, 0};
}

void dispose_prev_clip()
{
    if (b.prev_clip)
        lg_qd_disposergn(b.prev_clip);
    b.prev_clip = nullptr;
}

/* The number of entries of a colour table (ctSize + 1), 0 for none. */
SInt32 ctab_entries(CTabHandle ctab)
{
    return ctab && *ctab ? (**ctab).ctSize + 1 : 0;
}

/* Grows an indexed depth's short colour table to the depth's size, the new
 * entries black (zero); false when memory ran out. */
bool grow_ctab(CTabHandle ctab, SInt16 depth)
{
    if (!ctab || !*ctab)
        return true;
    const SInt32 want = SInt32{1} << depth;
    const SInt32 have = ctab_entries(ctab);
    if (have >= want)
        return true;
    auto h = reinterpret_cast<Handle>(ctab);
    SetHandleSize(h, static_cast<Size>(lg_qd_ctab_bytes(static_cast<std::size_t>(want))));
    if (MemError() != noErr)
        return false;
    std::memset(&(**ctab).ctTable[have], 0, static_cast<std::size_t>(want - have) * sizeof(ColorSpec));
    for (SInt32 i = have; i < want; ++i)
        (**ctab).ctTable[i].value = static_cast<SInt16>(i);
    (**ctab).ctSize = static_cast<SInt16>(want - 1);
    return true;
}

} // namespace

/* ---- Validation of pixels ------------------------------------------------------ */

Boolean lg_qd_valid_pixmap(const BitMap *bits, Ptr *baseOut, SInt16 *rowBytesOut, Rect *boundsOut, SInt16 *depthOut,
                           CTabHandle *ctabOut, SInt16 *orderOut)
{
    /* The same pixels CopyBits accepts, with or without memory behind them
     * (a pattern's pixel map is described before its pixels are found). */
    lg_qd_pixels px{};
    if (!lg_qd_bits_pixels(bits, &px, false))
        return 0;
    if ((px.depth == 2 || px.depth == 4 || px.depth == 8) && !grow_ctab(px.ctab, px.depth))
        return 0;
    SInt16 order = static_cast<SInt16>(px.order);
    if ((px.depth == 24 || px.depth == 32) && order == 0)
        order = 1;
    if (baseOut)
        *baseOut = reinterpret_cast<Ptr>(px.base);
    if (rowBytesOut)
        *rowBytesOut = static_cast<SInt16>(px.rowBytes);
    if (boundsOut)
        *boundsOut = px.bounds;
    if (depthOut)
        *depthOut = px.depth;
    if (ctabOut)
        *ctabOut = px.ctab;
    if (orderOut)
        *orderOut = order;
    return 1;
}

/* ---- Pixel patterns --------------------------------------------------------------- */

namespace {

/* The X pixel pattern of a full-colour pattern: made from its pixels
 * converted to the current device, kept in patXData (a handle of one
 * pointer-sized value) until the pattern changes; 0 when none can be
 * made. */
std::uintptr_t x_pattern(PixPatHandle pp)
{
    constexpr Size kHeld = sizeof(std::uintptr_t);
    if (!(**pp).patXData) {
        Handle h = NewHandle(0);
        if (!h)
            lg_error("lg_qd_get_pixel_pattern: memory error %d", static_cast<int>(MemError()));
        (**pp).patXData = h;
    }
    Handle xdata = (**pp).patXData;
    std::uintptr_t held = 0;
    const Size size = GetHandleSize(xdata);
    if (size == kHeld)
        std::memcpy(&held, *xdata, sizeof held);
    if (size == kHeld && (**pp).patXValid != -1)
        return held;
    if (held) {
        lg_shape_pixpat_free(held);
        std::memset(*xdata, 0, sizeof held);
    }
    if (size != kHeld) {
        SetHandleSize(xdata, kHeld);
        if (MemError() != noErr)
            return 0;
        std::memset(*xdata, 0, sizeof held);
    }
    /* The pattern's pixel map describes the pixels of patData. */
    PixMapHandle map = (**pp).patMap;
    Handle data = (**pp).patData;
    GDHandle gd = TheGDevice;
    if (!map || !*map || !data || !*data || !gd || !*gd || !(**gd).gdPMap || !*(**gd).gdPMap)
        return 0;
    const Ptr saved = (**map).baseAddr;
    (**map).baseAddr = nullptr;
    SInt16 row = 0, depth = 0, order = 0;
    Rect bounds{};
    CTabHandle ctab = nullptr;
    const bool valid = lg_qd_valid_pixmap(reinterpret_cast<const BitMap *>(*map), nullptr, &row, &bounds, &depth,
                                          &ctab, &order) != 0;
    (**map).baseAddr = saved;
    const SInt32 height = bounds.bottom - bounds.top;
    if (!valid || row <= 0 || GetHandleSize(data) < static_cast<Size>(row) * height)
        return 0;
    const SInt8 state = HGetState(data);
    HLock(data);
    Ptr pixels = *data;
    const PixMap &dev = **(**gd).gdPMap;
    const SInt16 dev_depth = dev.pixelSize;
    if (lg_qd_convert_depth(&pixels, &row, &bounds, &depth, &ctab, order, &bounds, dev_depth, dev.pmTable)) {
        held = lg_shape_pixpat_create(pixels, row, static_cast<SInt16>(bounds.right - bounds.left),
                                      static_cast<SInt16>(bounds.bottom - bounds.top), depth);
        if (pixels != *data)
            lg_shape_imagem_free(pixels);
    }
    HSetState(data, state);
    std::memcpy(*xdata, &held, sizeof held);
    (**pp).patXValid = 0;
    return held;
}

} // namespace

void lg_qd_get_pixel_pattern(PixPatHandle pp, UInt8 pattern[8], std::uintptr_t *xPattern, GrafVerb verb, int which,
                             UInt32 *pixel)
{
    *xPattern = 0;
    if (!pp || !*pp)
        return;
    SInt16 type = (**pp).patType;
    if (type != 0 && type != 1 && type != 2) {
        lg_warning("lg_qd_get_pixel_pattern: pattern type %d drawn as an old pattern", static_cast<int>(type));
        type = 0;
    }
    if (type == 2) {
        /* An RGB pattern: solid in its colour where the verb uses it. */
        std::memset(pattern, which == 1 ? 0x00 : 0xFF, 8);
        const bool used = (which == 0 && (verb == kLgFrame || verb == kLgPaint)) ||
                          (which == 1 && verb == kLgErase) || (which == 2 && verb == kLgFill);
        PixMapHandle map = (**pp).patMap;
        CTabHandle ctab = map && *map ? (**map).pmTable : nullptr;
        if (used && pixel && ctab && *ctab && (**ctab).ctSize >= 4) {
            const RGBColor rgb = (**ctab).ctTable[4].rgb;
            *pixel = static_cast<UInt32>(lg_qd_color2index(&rgb));
        }
        return;
    }
    std::memcpy(pattern, (**pp).pat1Data.pat, 8);
    if (type == 1)
        *xPattern = x_pattern(pp);
}

/* ---- The ink ------------------------------------------------------------------------- */

namespace {

/* Step 2: the pixels of a new port or base address. */
bool take_pixels(GrafPtr port, Ptr base)
{
    SInt16 depth = 1;
    CTabHandle ctab = nullptr;
    if (!lg_qd_valid_pixmap(&port->portBits, nullptr, nullptr, nullptr, &depth, &ctab, nullptr))
        return false;
    b.base = base;
    b.device = TheGDevice;
    b.have_base = true;
    b.depth = depth;
    b.ctab = ctab;
    if (depth <= 8) {
        const SInt32 last = ctab_entries(ctab) - 1;
        if (ctab && *ctab && last >= 0 && (**ctab).ctTable[0].rgb.red != 0xFFFF) {
            b.white = static_cast<UInt32>(last);
            b.black = 0;
        } else {
            b.white = 0;
            b.black = ctab && *ctab && last >= 0 ? static_cast<UInt32>(last) : 1;
        }
    } else if (depth == 16) {
        b.white = 0xFFFF;
        b.black = 0;
    } else {
        b.white = 0xFFFFFF;
        b.black = 0;
    }
    dispose_prev_clip();
    return true;
}

/* A classic colour (30 white, 33 black ...) as a pixel of the port's pixels. */
UInt32 classic_pixel(SInt32 colour)
{
    if (b.ctab) {
        const RGBColor rgb = lg_qd_classic_rgb(colour);
        return static_cast<UInt32>(lg_qd_color2index(&rgb));
    }
    return colour == whiteColor ? b.white : b.black;
}

RGBColor port_hilite_rgb(GrafPtr port)
{
    if (lg_qd_is_colour_port(port)) {
        Handle vars = reinterpret_cast<CGrafPtr>(port)->grafVars;
        if (vars && *vars && GetHandleSize(vars) >= static_cast<Size>(sizeof(GrafVars)))
            return reinterpret_cast<GrafVars *>(*vars)->rgbHiliteColor;
    }
    return HiliteRGB;
}

bool same_rgb(const RGBColor &a, const RGBColor &c)
{
    return a.red == c.red && a.green == c.green && a.blue == c.blue;
}

bool same_xform()
{
    const SInt32 now[6] = {ink.hNum, ink.hDen, ink.vNum, ink.vDen, ink.hOff, ink.vOff};
    return std::memcmp(now, ink.clipXform, sizeof now) == 0;
}

/* Whether the clip is the one the held clip shape was made from. Two
 * rectangular regions, the clip of nearly every shape drawn, are the same
 * area when their boxes are, or when both are empty. */
bool same_clip(RgnHandle held, RgnHandle now)
{
    if (*held && *now && (**held).rgnSize == kLgRectRegionSize && (**now).rgnSize == kLgRectRegionSize) {
        const Rect &a = (**held).rgnBBox, &c = (**now).rgnBBox;
        if (a.top == c.top && a.left == c.left && a.bottom == c.bottom && a.right == c.right)
            return true;
        return empty(a) && empty(c);
    }
    return lg_qd_equalrgn(held, now) != 0;
}

/* Step 9: the drawable of the port's pixels, and for the screen the
 * window they belong to. */
lg_shape_drawable *find_drawable(GrafPtr port, Ptr base, const Rect &bounds, GrafPtr *window)
{
    *window = nullptr;
    if (base == ScrnBase) {
        if (lg_shape_drawable *d = lg_qd_hooks.drawable_for_window(port)) {
            *window = port;
            return d;
        }
        /* A port that spans windows: the window under its clip. */
        Rect global = rgn_bbox(b.work);
        global.left = static_cast<SInt16>(global.left - bounds.left);
        global.right = static_cast<SInt16>(global.right - bounds.left);
        global.top = static_cast<SInt16>(global.top - bounds.top);
        global.bottom = static_cast<SInt16>(global.bottom - bounds.top);
        lg_shape_drawable *d = lg_qd_hooks.global_rect_to_drawable(&global);
        *window = lg_qd_hooks.global_rect_to_window(&global);
        return d;
    }
    return lg_qd_drawable_for_base(base);
}

/* Everything else the ink of a port that draws in memory is made from
 * (the port, its pixels' address and the current device are the last
 * ink's, which is asked before), as plain values compared in one go: the
 * description of its pixels (so that the description is kept too), the
 * device's colours, the pen, the colours and patterns, the highlight, the
 * clip and visible rectangles, and what the drawable table answered for
 * the pixels. A port whose ink depends on more (the screen, whose ink
 * follows its window; regions other than rectangles; pixel and RGB
 * patterns; a device that searches colours with its own procedures) has
 * none, and its ink is made anew at every call. */
struct Inputs {
    RgnHandle clip, vis;
    PixPatHandle pixpats[3];
    Object *table;
    std::uintptr_t cached_base;
    lg_shape_drawable *cached_drawable;
    /* The rest of what the description of the port's pixels is read from
     * (base and bounds are above): the pixel map's fields and where a
     * relocatable pixel handle points. */
    Ptr pixels_master;
    CTabHandle pm_table;
    SInt32 pm_reserved;
    SInt32 fg, bk;
    SInt32 pixels_seed, device_seed, device_order, itab_seed;
    Rect bounds, clip_box, vis_box;
    Point pen_size;
    SInt16 mode, device_depth, itab_res;
    SInt16 row_bytes, pm_version, pack_type, pixel_type, pixel_size, cmp_count, cmp_size;
    RGBColor hilite;
    UInt8 verb, hilite_bit, colour, pixels_kind, unused[10];
    UInt8 patterns[3][8];
};
/* Compared byte for byte: no padding may hide between the fields. */
static_assert(std::has_unique_object_representations_v<Inputs>);

/* The ink last made from inputs, and those inputs; with them the
 * description of the port's pixels that lg_qd_bits_pixels gave, when the
 * inputs hold everything it read. */
struct Kept {
    bool valid = false;
    Inputs inputs{};
    lg_shape_ink ink{};
    bool have_pixels = false;
    lg_qd_pixels pixels{};
} kept;

/* How the port's pixels are described to lg_qd_bits_pixels. */
enum PixelsKind : UInt8 { kPixelsOther = 0, kPixelsMap = 1, kPixelsBits = 2 };

/* The fields of the port's pixel map (or bit map) that its description is
 * read from. Only a colour port's pixel map handle and an old port's plain
 * bit map are described from these alone; any other kind is kPixelsOther
 * and its description is not kept. */
void pixels_inputs(GrafPtr port, bool colour, Inputs *in)
{
    in->pixels_master = nullptr;
    in->pm_table = nullptr;
    in->pm_reserved = 0;
    in->row_bytes = in->pm_version = in->pack_type = in->pixel_type = 0;
    in->pixel_size = in->cmp_count = in->cmp_size = 0;
    in->pixels_kind = kPixelsOther;
    if (colour) {
        PixMapHandle h = reinterpret_cast<CGrafPtr>(port)->portPixMap;
        if (!h || !*h)
            return;
        const PixMap &pm = **h;
        in->row_bytes = pm.rowBytes;
        in->pm_version = pm.pmVersion;
        in->pack_type = pm.packType;
        in->pixel_type = pm.pixelType;
        in->pixel_size = pm.pixelSize;
        in->cmp_count = pm.cmpCount;
        in->cmp_size = pm.cmpSize;
        in->pm_table = pm.pmTable;
        in->pm_reserved = pm.pmReserved;
        if (pm.pmVersion == 2) {
            auto pixels = reinterpret_cast<Handle>(pm.baseAddr);
            in->pixels_master = pixels ? *pixels : nullptr;
        }
        in->pixels_kind = kPixelsMap;
        return;
    }
    in->row_bytes = port->portBits.rowBytes;
    if ((static_cast<UInt16>(in->row_bytes) & 0xC000) == 0)
        in->pixels_kind = kPixelsBits;
}

SInt32 ctab_seed(CTabHandle ctab)
{
    return ctab && *ctab ? (**ctab).ctSeed : 0;
}

/* A rectangular region's box (empty for none), or false for any other. */
bool rect_region(RgnHandle rgn, Rect *box)
{
    if (!rgn) {
        *box = Rect{0, 0, 0, 0};
        return true;
    }
    if (!*rgn || (**rgn).rgnSize != kLgRectRegionSize)
        return false;
    *box = (**rgn).rgnBBox;
    return true;
}

/* The inputs of a port that draws in memory, every field set; false when
 * its ink depends on more than they hold. */
bool inputs_of(GrafPtr port, const Rect &bounds, GrafVerb verb, Inputs *in)
{
    GDHandle gd = TheGDevice;
    if (gd && (!*gd || (**gd).gdSearchProc))
        return false;
    if (!rect_region(port->clipRgn, &in->clip_box) || !rect_region(port->visRgn, &in->vis_box))
        return false;
    const bool colour = lg_qd_is_colour_port(port);
    if (colour) {
        auto *c = reinterpret_cast<CGrafPtr>(port);
        const PixPatHandle pats[3] = {c->pnPixPat, c->bkPixPat, c->fillPixPat};
        for (int i = 0; i < 3; ++i) {
            PixPatHandle pp = pats[i];
            in->pixpats[i] = pp;
            if (!pp) {
                std::memset(in->patterns[i], 0, 8);
                continue;
            }
            if (!*pp || (**pp).patType != 0)
                return false;
            std::memcpy(in->patterns[i], (**pp).pat1Data.pat, 8);
        }
    } else {
        in->pixpats[0] = in->pixpats[1] = in->pixpats[2] = nullptr;
        std::memcpy(in->patterns[0], port->pnPat.pat, 8);
        std::memcpy(in->patterns[1], port->bkPat.pat, 8);
        std::memcpy(in->patterns[2], port->fillPat.pat, 8);
    }
    in->clip = port->clipRgn;
    in->vis = port->visRgn;
    in->table = lg_qd_drawable_table;
    in->cached_base = lg_qd_drawable_cache.base;
    in->cached_drawable = lg_qd_drawable_cache.drawable;
    in->fg = port->fgColor;
    in->bk = port->bkColor;
    in->pixels_seed = ctab_seed(b.ctab);
    in->device_seed = in->device_order = in->itab_seed = 0;
    in->device_depth = in->itab_res = 0;
    if (gd && (**gd).gdPMap && *(**gd).gdPMap) {
        const PixMap &dev = **(**gd).gdPMap;
        in->device_seed = ctab_seed(dev.pmTable);
        in->device_depth = dev.pixelSize;
        in->device_order = dev.pmReserved;
    }
    if (gd && (**gd).gdITable && *(**gd).gdITable) {
        in->itab_seed = (**(**gd).gdITable).iTabSeed;
        in->itab_res = (**(**gd).gdITable).iTabRes;
    }
    in->bounds = bounds;
    in->pen_size = port->pnSize;
    in->mode = port->pnMode;
    in->hilite = colour ? port_hilite_rgb(port) : HiliteRGB;
    in->verb = static_cast<UInt8>(verb);
    in->hilite_bit = static_cast<UInt8>(HiliteMode & 0x80);
    in->colour = colour ? 1 : 0;
    pixels_inputs(port, colour, in);
    std::memset(in->unused, 0, sizeof in->unused);
    return true;
}

/* The description of the port's pixels, kept with the inputs when they
 * hold all it was read from. Pixels at the screen's address are described
 * from the current device: theirs is not kept, nor used once the screen's
 * address has become theirs. */
void keep_pixels(GrafPtr port, Inputs *in)
{
    pixels_inputs(port, in->colour != 0, in);
    kept.have_pixels = in->pixels_kind != kPixelsOther &&
                       lg_qd_bits_pixels(lg_qd_port_bits(port), &kept.pixels) &&
                       reinterpret_cast<Ptr>(kept.pixels.base) != ScrnBase;
}

} // namespace

lg_shape_ink *lg_qd_state_from_port(GrafVerb verb, const lg_qd_pixels **pixels)
{
    if (pixels)
        *pixels = nullptr;
    GrafPtr port = thePort;
    if (!port || (reinterpret_cast<std::uintptr_t>(port) & 1) || !port->visRgn)
        return nullptr;
    Rect bounds;
    Ptr base;
    lg_qd_port_pixels(port, &bounds, &base);
    if (empty(bounds))
        return nullptr;
    const bool screen = base == ScrnBase;
    /* Drawing writes the pixels: not while the server may still read what
     * was sent of them in place. */
    if (!screen)
        lg_darudivo_shm_await_read(base);

    /* The same inputs as the last ink was made from make the same ink,
     * whatever its users changed in it since; its clip shape stays where
     * it went (the drawable holds it, or the ink still does). */
    Inputs in;
    const bool keyed = !screen && b.have_base && port == ink.port && base == b.base && TheGDevice == b.device &&
                       inputs_of(port, bounds, verb, &in);
    if (keyed && kept.valid && std::memcmp(&in, &kept.inputs, sizeof in) == 0 &&
        (ink.clipShape || (ink.drawable && lg_shape_drawable_has_clip(ink.drawable)))) {
        lg_shape *clip = ink.clipShape;
        ink = kept.ink;
        ink.clipShape = clip;
        if (pixels && kept.have_pixels && reinterpret_cast<Ptr>(kept.pixels.base) != ScrnBase)
            *pixels = &kept.pixels;
        return &ink;
    }
    kept.valid = false;

    if (port != ink.port || !b.have_base || base != b.base || TheGDevice != b.device) {
        if (!take_pixels(port, base)) {
            b.have_base = false;
            return nullptr;
        }
    }
    ink.verb = verb;
    ink.mode = port->pnMode;
    ink.penSize = port->pnSize;
    if (b.depth > 1 && !(HiliteMode & 0x80) && (ink.mode == 2 || ink.mode == 10 || verb == kLgInvert))
        ink.mode = kHiliteMode;

    /* Background and foreground pixels, and the patterns. */
    const bool colour = lg_qd_is_colour_port(port);
    UInt32 back = colour ? static_cast<UInt32>(port->bkColor) : classic_pixel(port->bkColor);
    const bool back_changed = port != b.content_port || back != b.content_back;
    b.content_port = port;
    b.content_back = back;
    if (screen && b.depth > 1 && back == b.white) {
        if (back_changed) {
            b.content_pixel = back;
            CTabHandle wctab = lg_qd_hooks.port_ctab(port);
            if (wctab && *wctab && static_cast<UInt16>((**wctab).ctFlags) == 0xFFFF) {
                const RGBColor content = (**wctab).ctTable[0].rgb;
                b.content_pixel = static_cast<UInt32>(lg_qd_color2index(&content));
            }
        }
        back = b.content_pixel;
    }
    ink.back = back;
    ink.backPixPat = ink.fillPixPat = ink.penPixPat = 0;
    RGBColor hilite_rgb;
    if (!colour) {
        ink.fore = classic_pixel(port->fgColor);
        std::memcpy(ink.backPat, port->bkPat.pat, 8);
        std::memcpy(ink.fillPat, port->fillPat.pat, 8);
        std::memcpy(ink.penPat, port->pnPat.pat, 8);
        hilite_rgb = HiliteRGB;
    } else {
        auto *c = reinterpret_cast<CGrafPtr>(port);
        hilite_rgb = port_hilite_rgb(port);
        ink.fore = static_cast<UInt32>(port->fgColor);
        /* Without a pattern the pen and fill are black, the background white. */
        std::memset(ink.penPat, 0xFF, 8);
        std::memset(ink.backPat, 0x00, 8);
        std::memset(ink.fillPat, 0xFF, 8);
        lg_qd_get_pixel_pattern(c->pnPixPat, ink.penPat, &ink.penPixPat, verb, 0, &ink.fore);
        lg_qd_get_pixel_pattern(c->bkPixPat, ink.backPat, &ink.backPixPat, verb, 1, &ink.back);
        lg_qd_get_pixel_pattern(c->fillPixPat, ink.fillPat, &ink.fillPixPat, verb, 2, &ink.fore);
    }

    /* The highlight pixel, converted again only when what it depends on
     * changed. */
    const SInt32 seed = b.ctab && *b.ctab ? (**b.ctab).ctSeed : 0;
    const bool keep_hilite = b.built &&
                             (ink.mode != kHiliteMode || (same_rgb(hilite_rgb, b.hilite_rgb) && b.depth == b.hilite_depth)) &&
                             (!b.ctab || seed == b.hilite_seed);
    if (!keep_hilite) {
        ink.hilite = static_cast<UInt32>(lg_qd_color2index(&hilite_rgb));
        b.hilite_rgb = hilite_rgb;
        b.hilite_depth = b.depth;
        b.hilite_seed = seed;
    }
    ink.hiliteRGB[0] = hilite_rgb.red;
    ink.hiliteRGB[1] = hilite_rgb.green;
    ink.hiliteRGB[2] = hilite_rgb.blue;

    /* The device clip, in the port's coordinates. */
    if (!b.work && !(b.work = lg_qd_newrgn()))
        return nullptr;
    if (screen) {
        if (port->clipRgn)
            lg_qd_sectrgn(port->clipRgn, port->visRgn, b.work);
        else
            lg_qd_copyrgn(port->visRgn, b.work);
    } else {
        /* Rectangular clip and visible regions, as an offscreen world's
         * usually are, meet as rectangles: the region is rewritten only
         * when the rectangle changes, rather than resized three times for
         * every shape drawn. */
        Rect r = bounds;
        bool rects = true;
        for (RgnHandle g : {port->clipRgn, port->visRgn}) {
            if (!g)
                continue;
            if (!*g || (**g).rgnSize != kLgRectRegionSize) {
                rects = false;
                break;
            }
            const Rect before = r;
            (void)lg_qd_sectrect(&before, &(**g).rgnBBox, &r);
        }
        if (rects) {
            if (lg_qd_emptyrect(&r))
                r = Rect{0, 0, 0, 0};
            const Rect held = (**b.work).rgnBBox;
            if ((**b.work).rgnSize != kLgRectRegionSize || held.top != r.top || held.left != r.left ||
                held.bottom != r.bottom || held.right != r.right)
                lg_qd_rectrgn(b.work, &r);
        } else {
            lg_qd_rectrgn(b.work, &bounds);
            if (port->clipRgn)
                lg_qd_sectrgn(b.work, port->clipRgn, b.work);
            lg_qd_sectrgn(b.work, port->visRgn, b.work);
        }
    }

    GrafPtr window = nullptr;
    ink.drawable = find_drawable(port, base, bounds, &window);

    /* The transform from the port's coordinates to the device's. */
    lg_qd_device_rect device{0, 0, static_cast<SInt16>(bounds.right - bounds.left),
                             static_cast<SInt16>(bounds.bottom - bounds.top)};
    if (screen) {
        device.x = bounds.left;
        device.y = bounds.top;
        lg_qd_hooks.local_to_device(window ? window : port, Point{bounds.top, bounds.left}, &device);
    }
    ink.hNum = device.width;
    ink.hDen = bounds.right - bounds.left;
    ink.vNum = device.height;
    ink.vDen = bounds.bottom - bounds.top;
    if (ink.hNum <= 0 || ink.vNum <= 0) {
        ink.port = port;
        return nullptr;
    }
    ink.hOff = device.x - bounds.left * ink.hNum / ink.hDen;
    ink.vOff = device.y - bounds.top * ink.vNum / ink.vDen;

    if (lg_qd_emptyrgn(b.work)) {
        ink.port = port;
        return nullptr;
    }

    /* The clip shape: kept while the clip and the transform stay and the
     * drawable still holds it (or the ink has not handed it over yet). */
    const bool held = ink.clipShape || (ink.drawable && ink.drawable == b.drawable &&
                                        lg_shape_drawable_has_clip(ink.drawable));
    if (!(b.built && b.prev_clip && held && same_xform() && same_clip(b.prev_clip, b.work))) {
        if (!b.prev_clip && !(b.prev_clip = lg_qd_newrgn()))
            return nullptr;
        lg_qd_copyrgn(b.work, b.prev_clip);
        if (ink.clipShape)
            lg_shape_free(ink.clipShape);
        ink.clipBox = rgn_bbox(b.prev_clip);
        ink.clipRgn = b.prev_clip;
        /* A record of its own rather than one of the pool's ten: the
         * clip outlives the drawing call, and the drawable keeps it. */
        lg_shape *clip = lg_qd_rgn_shape(b.prev_clip, 1);
        ink.clipShape = clip ? lg_shape_copy(clip) : nullptr;
        if (clip)
            lg_shape_free(clip);
        const SInt32 now[8] = {ink.hNum, ink.hDen, ink.vNum, ink.vDen, ink.hOff, ink.vOff, 0, 0};
        std::memcpy(ink.clipXform, now, sizeof now);
    }
    b.drawable = ink.drawable;
    b.built = true;
    ink.port = port;
    if (keyed) {
        /* What the drawable table answered is part of the inputs. */
        in.cached_base = lg_qd_drawable_cache.base;
        in.cached_drawable = lg_qd_drawable_cache.drawable;
        in.table = lg_qd_drawable_table;
        keep_pixels(port, &in);
        kept.inputs = in;
        kept.ink = ink;
        kept.valid = true;
        if (pixels && kept.have_pixels)
            *pixels = &kept.pixels;
    }
    return &ink;
}

/* ---- X mirrors of pixels in memory ------------------------------------------------ */

lg_shape_drawable *lg_qd_drawable(const BitMap *bits, Boolean create, SInt32 skipCopy)
{
    Ptr base = nullptr;
    SInt16 row = 0, depth = 0;
    Rect bounds{};
    if (!lg_qd_valid_pixmap(bits, &base, &row, &bounds, &depth, nullptr, nullptr)) {
        lg_warning("lg_qd_drawable: the pixels cannot be mirrored");
        return nullptr;
    }
    if (!create || base == screenBits.baseAddr || base == ScrnBase)
        return nullptr;
    /* A mirror made before still mirrors these pixels: another one would be
     * lost when it took its place in the table. */
    if (lg_shape_drawable *existing = lg_qd_drawable_for_base(base))
        return existing;
    const auto width = static_cast<SInt16>(bounds.right - bounds.left);
    const auto height = static_cast<SInt16>(bounds.bottom - bounds.top);
    lg_shape_drawable *d = lg_shape_pixmap_drawable(width, height, depth);
    if (!d)
        return nullptr; /* the server cannot give it: drawing goes without */
    lg_qd_new_port_info(base, d);
    if (!skipCopy && base) {
        /* The pixels as they are, copied in plain: black 1, white 0. */
        lg_shape_ink copy{};
        copy.drawable = d;
        copy.verb = kLgPaint;
        copy.mode = srcCopy;
        copy.fore = 1;
        copy.back = 0;
        std::memset(copy.penPat, 0xFF, 8);
        std::memset(copy.fillPat, 0xFF, 8);
        copy.penSize = Point{1, 1};
        copy.hNum = copy.hDen = copy.vNum = copy.vDen = 1;
        if (lg_shape_push_ink(&copy) == 0)
            lg_shape_drawable_put_pixels(d, base, row, depth, width, height);
    }
    return d;
}

void lg_darudivo_pixmap_changed(const BitMap *bits)
{
    Ptr base = nullptr;
    if (lg_qd_valid_pixmap(bits, &base, nullptr, nullptr, nullptr, nullptr, nullptr))
        lg_qd_remove_baseaddr(base);
}

/* ---- What StdText needs --------------------------------------------------------------- */

Boolean lg_qd_text_target(GrafPtr port, std::uintptr_t *drawable, SInt32 *dx, SInt32 *dy, std::uint32_t *foreground,
                          std::uint32_t *background)
{
    if (!port || port != thePort)
        return 0;
    lg_shape_ink *k = lg_qd_state_from_port(kLgPaint);
    if (!k || !k->drawable)
        return 0;
    *drawable = lg_shape_drawable_xid(k->drawable);
    *dx = k->hOff;
    *dy = k->vOff;
    *foreground = k->fore;
    *background = k->back;
    return 1;
}
