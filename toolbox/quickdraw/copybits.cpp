/* The CopyBits pipeline. CopyBits makes a port over the destination
 * current and calls its bits bottleneck; the standard one, StdBits, picks
 * the road for each call: the X server copies window to window, memory
 * pixels go to a window as an X image, or the software blitter writes
 * memory pixels (a window's area read back first when X cannot do the
 * mode). Pixels that X mirrors are written back before software touches
 * their memory, so that a later write-back never undoes a software write. */
#include "toolbox/quickdraw/copybits.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_hooks.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/regions.h"

#include <mac/Memory.h>
#include <mac/QDOffscreen.h>

#include <algorithm>
#include <cstring>
#include <vector>

Boolean (*lg_qd_gui_background_hook)(GrafPtr port, RGBColor *rgb) = nullptr;

namespace {

bool empty(const Rect &r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

bool sect(const Rect &a, const Rect &b, Rect *out)
{
    out->top = std::max(a.top, b.top);
    out->left = std::max(a.left, b.left);
    out->bottom = std::min(a.bottom, b.bottom);
    out->right = std::min(a.right, b.right);
    return !empty(*out);
}

bool same_rgb(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool starts_with_white(CTabHandle t)
{
    return !t || !*t || (**t).ctSize < 0 || same_rgb((**t).ctTable[0].rgb, RGBWhite);
}

/* The pixel map behind bits, or nil for a classic BitMap. */
const PixMap *pixmap_of(const BitMap *bits)
{
    const UInt16 flags = static_cast<UInt16>(bits->rowBytes) & 0xC000;
    if (flags == 0xC000) {
        auto h = reinterpret_cast<PixMapHandle>(bits->baseAddr);
        return h ? *h : nullptr;
    }
    if (flags == 0x8000)
        return reinterpret_cast<const PixMap *>(bits);
    return nullptr;
}

/* The pixel handle of an unlocked offscreen pixel map. */
Handle pixel_handle(const BitMap *bits)
{
    const PixMap *pm = pixmap_of(bits);
    if (pm && pm->pmVersion == 2)
        return reinterpret_cast<Handle>(pm->baseAddr);
    return nullptr;
}

/* Keeps an offscreen world's pixel block from being purged for the time
 * of a call, and gives it back its state after. */
class PixelHold {
public:
    explicit PixelHold(const BitMap *bits)
    {
        if (!bits)
            return;
        h_ = pixel_handle(bits);
        if (h_ && *h_) {
            state_ = HGetState(h_);
            HLock(h_);
        } else {
            h_ = nullptr;
        }
    }
    ~PixelHold()
    {
        if (h_)
            HSetState(h_, state_);
    }
    PixelHold(const PixelHold &) = delete;
    PixelHold &operator=(const PixelHold &) = delete;

private:
    Handle h_ = nullptr;
    SInt8 state_ = 0;
};

/* An image on its way through the pipeline: its top-left pixel at base
 * (whole bytes), owned when new memory was made for it. */
struct Image {
    UInt8 *base = nullptr;
    SInt32 rowBytes = 0;
    SInt16 width = 0, height = 0;
    SInt16 depth = 0;
    CTabHandle ctab = nullptr;
    SInt32 order = 0;
    enum Owner { kNone, kImageMemory, kReadBack } owner = kNone;

    Image() = default;
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;
    ~Image() { release(); }

    void release()
    {
        if (owner == kImageMemory)
            lg_shape_imagem_free(base);
        else if (owner == kReadBack)
            lg_shape_free_bits_from_drawable(base);
        owner = kNone;
        base = nullptr;
    }
    /* Takes new memory in place of what it held. */
    void replace(UInt8 *b, SInt32 rb, SInt16 w, SInt16 h, Owner o)
    {
        if (b == base)
            return;
        release();
        base = b;
        rowBytes = rb;
        width = w;
        height = h;
        owner = o;
    }
    lg_qd_pixels pixels() const
    {
        return {base, rowBytes, Rect{0, 0, height, width}, depth, ctab, order};
    }
};

/* The sub-image r of px as an Image: a view when its first pixel starts a
 * byte, else a copy. False when memory ran out. */
bool view_of(const lg_qd_pixels &px, const Rect &r, Image *out)
{
    out->depth = px.depth;
    out->ctab = px.ctab;
    out->order = px.order;
    const SInt16 w = static_cast<SInt16>(r.right - r.left), h = static_cast<SInt16>(r.bottom - r.top);
    const SInt32 bit = (r.left - px.bounds.left) * px.depth;
    if ((bit & 7) == 0) {
        out->replace(px.base + static_cast<std::ptrdiff_t>(r.top - px.bounds.top) * px.rowBytes + (bit >> 3),
                     px.rowBytes, w, h, Image::kNone);
        return true;
    }
    const SInt32 rb = lg::row_bytes_for(w, px.depth);
    auto *mem = static_cast<UInt8 *>(lg_shape_imagem_alloc(static_cast<std::size_t>(rb) * h));
    if (!mem) {
        lg_qd_err = memFullErr;
        return false;
    }
    for (SInt16 y = 0; y < h; ++y) {
        const UInt8 *from = px.base + static_cast<std::ptrdiff_t>(r.top - px.bounds.top + y) * px.rowBytes;
        UInt8 *to = mem + static_cast<std::ptrdiff_t>(y) * rb;
        for (SInt16 x = 0; x < w; ++x)
            lg::put_pixel(to, x, px.depth, lg::get_pixel(from, r.left - px.bounds.left + x, px.depth));
    }
    out->replace(mem, rb, w, h, Image::kImageMemory);
    return true;
}

/* The port whose pixels bits are: a colour port's pixel map view, or the
 * portBits of a port in the port list. */
GrafPtr port_of_bits(const BitMap *bits)
{
    if ((static_cast<UInt16>(bits->rowBytes) & 0xC000) == 0xC000)
        return reinterpret_cast<GrafPtr>(const_cast<char *>(reinterpret_cast<const char *>(bits)) - offsetof(CGrafPort, portPixMap));
    if (thePort && bits == &thePort->portBits)
        return thePort;
    Handle list = lg_qd_port_list();
    if (!list || !*list)
        return nullptr;
    SInt16 count = 0;
    std::memcpy(&count, *list, sizeof count);
    const std::size_t at = alignof(GrafPtr) > sizeof count ? alignof(GrafPtr) : sizeof count;
    for (SInt16 i = 0; i < count; ++i) {
        GrafPtr p = nullptr;
        std::memcpy(&p, *list + at + static_cast<std::size_t>(i) * sizeof(GrafPtr), sizeof p);
        if (p && !lg_qd_is_colour_port(p) && &p->portBits == bits)
            return p;
    }
    return nullptr;
}

/* Where a port's local rectangle lies on its X drawable. */
struct DeviceArea {
    lg_shape_drawable *drawable = nullptr;
    lg_shape_xrect rect{};
};

SInt16 to_device(SInt32 v, SInt32 num, SInt32 den, SInt32 off)
{
    return static_cast<SInt16>(v * num / (den ? den : 1) + off);
}

Rect device_rect(const lg_shape_ink &ink, const Rect &r)
{
    return {to_device(r.top, ink.vNum, ink.vDen, ink.vOff), to_device(r.left, ink.hNum, ink.hDen, ink.hOff),
            to_device(r.bottom, ink.vNum, ink.vDen, ink.vOff), to_device(r.right, ink.hNum, ink.hDen, ink.hOff)};
}

lg_shape_xrect xrect(const Rect &r)
{
    return {r.left, r.top, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top)};
}

/* The drawable and device area of a rectangle local to a port drawn on the
 * screen, from the port's drawing state. */
bool port_area(GrafPtr port, const Rect &local, DeviceArea *out)
{
    GrafPtr saved = thePort;
    thePort = port;
    const lg_shape_ink *ink = lg_qd_state_from_port(kLgPaint);
    thePort = saved;
    if (!ink || !ink->drawable)
        return false;
    out->drawable = ink->drawable;
    out->rect = xrect(device_rect(*ink, local));
    return out->rect.width > 0 && out->rect.height > 0;
}

/* The screen pixels under a source rectangle: of the port whose bits
 * they are, else of the window under the global rectangle. */
bool screen_source_area(const BitMap *bits, const Rect &r, DeviceArea *out)
{
    if (GrafPtr port = port_of_bits(bits))
        return port_area(port, r, out);
    const Rect bounds = bits->bounds;
    Rect global = r;
    OffsetRect(&global, static_cast<SInt16>(-bounds.left), static_cast<SInt16>(-bounds.top));
    GrafPtr window = lg_qd_hooks.global_rect_to_window(&global);
    if (!window)
        return false;
    const Rect wb = lg_qd_port_bounds(window);
    Rect local = global;
    OffsetRect(&local, wb.left, wb.top);
    return port_area(window, local, out);
}

/* The X pixels of a device area read back as an image of the screen's
 * depth and table. */
bool read_back(const DeviceArea &area, Image *out)
{
    std::int32_t rb = 0;
    void *data = lg_shape_get_bits_from_drawable(lg_shape_drawable_xid(area.drawable), area.rect.x, area.rect.y,
                                                 area.rect.width, area.rect.height, &rb);
    if (!data) {
        lg_warning("get_pixmap_from_window: no pixels read back");
        return false;
    }
    const SInt16 xdepth = lg_shape_drawable_depth(area.drawable);
    GDHandle gd = TheGDevice ? TheGDevice : MainDevice;
    out->replace(static_cast<UInt8 *>(data), rb, area.rect.width, area.rect.height, Image::kReadBack);
    out->depth = xdepth > 16 ? 32 : xdepth;
    out->ctab = lg_qd_device_ctab(gd);
    out->order = lg_darudivo_pixel_byte_order();
    return true;
}

/* copy <-> notCopy and so on, for the boolean modes and their pattern
 * forms. */
SInt16 lg_qd_invert_mode(SInt16 mode)
{
    const SInt16 m = mode & 0x7F;
    return m < 16 ? static_cast<SInt16>(mode ^ 4) : mode;
}

/* The port's colours for the software blits. */
lg_qd_blit_colours port_colours(GrafPtr port)
{
    lg_qd_blit_colours c{};
    if (lg_qd_is_colour_port(port)) {
        auto *cp = reinterpret_cast<CGrafPtr>(port);
        c.fore = cp->rgbFgColor;
        c.back = cp->rgbBkColor;
        c.op = RGBWhite;
        c.hilite = HiliteRGB;
        if (cp->grafVars && *cp->grafVars &&
            GetHandleSize(cp->grafVars) >= static_cast<Size>(offsetof(GrafVars, pmFgColor))) {
            const auto *v = reinterpret_cast<const GrafVars *>(*cp->grafVars);
            c.op = v->rgbOpColor;
            c.hilite = v->rgbHiliteColor;
        }
    } else {
        c.fore = lg_qd_classic_rgb(port->fgColor);
        c.back = lg_qd_classic_rgb(port->bkColor);
        c.op = RGBWhite;
        c.hilite = HiliteRGB;
    }
    c.colourise = !same_rgb(c.fore, RGBBlack) || !same_rgb(c.back, RGBWhite);
    return c;
}

/* The background a copy takes: the GUI's colour of the port's window when
 * the application asked for it at start-up; false to keep the port's. */
bool gui_background(GrafPtr port, RGBColor *rgb)
{
    return lg_darudivo_app_info.copyBitsGuiColor && lg_qd_gui_background_hook && lg_qd_gui_background_hook(port, rgb);
}

/* The ink's background pixel for the length of one copy. */
class InkBackground {
public:
    InkBackground(lg_shape_ink *ink, bool change, UInt32 pixel) : ink_(change ? ink : nullptr)
    {
        if (ink_) {
            saved_ = ink_->back;
            ink_->back = pixel;
        }
    }
    ~InkBackground()
    {
        if (ink_)
            ink_->back = saved_;
    }
    InkBackground(const InkBackground &) = delete;
    InkBackground &operator=(const InkBackground &) = delete;

private:
    lg_shape_ink *ink_;
    UInt32 saved_ = 0;
};

/* The port's clip for the call as rectangles of its pixel coordinates:
 * clipRgn, visRgn and r. */
std::vector<Rect> clip_rects(GrafPtr port, const Rect &r)
{
    std::vector<Rect> out;
    RgnHandle area = NewRgn();
    if (!area)
        return out;
    RectRgn(area, &r);
    if (port->clipRgn)
        SectRgn(area, port->clipRgn, area);
    if (port->visRgn)
        SectRgn(area, port->visRgn, area);
    if (!EmptyRgn(area)) {
        if (lg_shape *s = lg_qd_rgn_shape(area, 1)) {
            SInt32 n = 0;
            const lg_shape_box *boxes = nullptr;
            lg_shape_rgn_to_rectangles(s, &n, &boxes);
            for (SInt32 i = 0; i < n; ++i)
                out.push_back({boxes[i].y1, boxes[i].x1, boxes[i].y2, boxes[i].x2});
            lg_shape_free(s);
        }
    }
    DisposeRgn(area);
    return out;
}

/* Brings the source image to the destination's byte order and depth and
 * to the size wanted. False ends the call (QDError says why). */
bool prepare(Image &img, SInt16 dstDepth, SInt32 dstOrder, CTabHandle dstCtab, SInt16 w, SInt16 h)
{
    if (img.depth >= 24 && dstDepth == img.depth && img.order != dstOrder && img.order <= 4) {
        Ptr b = reinterpret_cast<Ptr>(img.base);
        SInt16 rb = static_cast<SInt16>(img.rowBytes);
        Rect r{0, 0, img.height, img.width};
        lg_qd_convert_byte_order(&b, &rb, &r, img.depth, static_cast<SInt16>(img.order), dstDepth,
                                 static_cast<SInt16>(dstOrder), 1);
        if (reinterpret_cast<UInt8 *>(b) == img.base)
            return lg_qd_err == 0;
        img.replace(reinterpret_cast<UInt8 *>(b), rb, img.width, img.height, Image::kImageMemory);
        img.order = dstOrder;
    }
    if (img.depth != 1) {
        Ptr b = reinterpret_cast<Ptr>(img.base);
        SInt16 rb = static_cast<SInt16>(img.rowBytes);
        Rect r{0, 0, img.height, img.width};
        SInt16 depth = img.depth;
        CTabHandle ctab = img.ctab;
        const Rect dst{0, 0, h, w};
        if (!lg_qd_convert_depth(&b, &rb, &r, &depth, &ctab, static_cast<SInt16>(img.order), &dst, dstDepth,
                                 dstCtab)) {
            lg_warning("CopyBits: depth conversion failed, QDErr %d", lg_qd_err);
            return false;
        }
        if (reinterpret_cast<UInt8 *>(b) != img.base) {
            img.replace(reinterpret_cast<UInt8 *>(b), rb, img.width, img.height, Image::kImageMemory);
            img.depth = depth;
            img.ctab = ctab;
            img.order = dstOrder;
        }
    }
    if (img.width != w || img.height != h) {
        Ptr b = reinterpret_cast<Ptr>(img.base);
        SInt16 rb = static_cast<SInt16>(img.rowBytes);
        SInt16 top = 0, left = 0, bottom = img.height, right = img.width;
        lg_qd_scale_image(&b, &rb, &top, &left, &bottom, &right, img.depth, w, h);
        if (reinterpret_cast<UInt8 *>(b) == img.base)
            return false;
        img.replace(reinterpret_cast<UInt8 *>(b), rb, w, h, Image::kImageMemory);
    }
    return true;
}

/* Blits the prepared image over dr of the destination pixels, cut to the
 * rectangles. */
void blit_into(const Image &img, const lg_qd_pixels &dst, const Rect &dr, SInt16 mode, const std::vector<Rect> &clips,
               const lg_qd_blit_colours &colours)
{
    const lg_qd_pixels src = img.pixels();
    if (clips.empty())
        return;
    lg_qd_mem_blit(src, src.bounds, dst, dr, mode, clips.data(), clips.size(), colours);
}

/* A copy to a window: the image goes as an X image; when X cannot do the
 * mode, the software blit writes into a temporary image of the window's
 * area (read back unless the mode covers it whole) that then goes in
 * srcCopy. */
void to_screen(lg_shape_ink &ink, Image &img, const Rect &dev, SInt16 mode, const lg_qd_blit_colours &colours)
{
    const lg_shape_xrect dst = xrect(dev);
    const SInt16 saved_mode = ink.mode;
    ink.mode = mode;
    const Rect whole{0, 0, img.height, img.width};
    if (lg_shape_copy_bits_to_drawable(&ink, img.base, img.rowBytes, img.depth, img.width, img.height, &whole, &dst,
                                       colours.colourise && img.depth > 1 ? 1 : 0)) {
        ink.mode = saved_mode;
        return;
    }
    const SInt16 m = mode & 0x7F;
    const bool covers = m == 0 || m == 4 || m == 8 || m == 12 || m == 64;
    Image area;
    const SInt16 xdepth = lg_shape_drawable_depth(ink.drawable);
    GDHandle gd = TheGDevice ? TheGDevice : MainDevice;
    if (covers) {
        const SInt16 depth = xdepth > 16 ? 32 : xdepth;
        const SInt32 rb = lg::row_bytes_for(dst.width, depth);
        auto *mem = static_cast<UInt8 *>(lg_shape_imagem_alloc(static_cast<std::size_t>(rb) * dst.height));
        if (!mem) {
            lg_warning("get_new_pixmap: memory error %d", memFullErr);
            lg_qd_err = memFullErr;
            ink.mode = saved_mode;
            return;
        }
        area.replace(mem, rb, dst.width, dst.height, Image::kImageMemory);
        area.depth = depth;
        area.ctab = lg_qd_device_ctab(gd);
        area.order = lg_darudivo_pixel_byte_order();
    } else if (!read_back(DeviceArea{ink.drawable, dst}, &area)) {
        ink.mode = saved_mode;
        return;
    }
    const lg_qd_pixels target = area.pixels();
    const std::vector<Rect> all{target.bounds};
    blit_into(img, target, target.bounds, m == 64 ? 0 : mode, all, colours);
    ink.mode = 0;
    lg_shape_copy_bits_to_drawable(&ink, area.base, area.rowBytes, area.depth, area.width, area.height,
                                   &target.bounds, &dst, 0);
    ink.mode = saved_mode;
}

void draw_bits(GrafPtr port, const BitMap *srcBits, const Rect &srcRect, const Rect &dstRect, SInt16 mode)
{
    const BitMap *dstBits = lg_qd_port_bits(port);
    PixelHold hold_src(srcBits), hold_dst(dstBits);
    lg_qd_flush_bits(srcBits);
    lg_qd_flush_bits(dstBits);
    lg_qd_pixels s, d;
    if (!lg_qd_bits_pixels(srcBits, &s) || !lg_qd_bits_pixels(dstBits, &d))
        return;

    /* The source rectangle cut to the source, the destination shrinking in
     * proportion. */
    Rect sr;
    if (empty(dstRect) || empty(srcRect) || !sect(srcRect, s.bounds, &sr))
        return;
    const SInt32 sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    const SInt32 dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    Rect dr{static_cast<SInt16>(dstRect.top + (sr.top - srcRect.top) * dh / sh),
            static_cast<SInt16>(dstRect.left + (sr.left - srcRect.left) * dw / sw),
            static_cast<SInt16>(dstRect.top + (sr.bottom - srcRect.top) * dh / sh),
            static_cast<SInt16>(dstRect.left + (sr.right - srcRect.left) * dw / sw)};
    if (empty(dr))
        return;

    const bool src_screen = reinterpret_cast<Ptr>(s.base) == ScrnBase;
    const bool dst_screen = reinterpret_cast<Ptr>(d.base) == ScrnBase;
    lg_qd_blit_colours colours = port_colours(port);
    RGBColor gui{};
    const bool gui_back = gui_background(port, &gui);
    if (gui_back) {
        colours.back = gui;
        colours.colourise = !same_rgb(colours.fore, RGBBlack) || !same_rgb(gui, RGBWhite);
    }
    if (s.depth == 1 && !starts_with_white(s.ctab))
        mode = lg_qd_invert_mode(mode);

    lg_shape_ink *ink = nullptr;
    Rect dev{};
    if (dst_screen) {
        ink = lg_qd_state_from_port(kLgPaint);
        if (!ink || !ink->drawable)
            return;
    }
    InkBackground back_for_copy(ink, gui_back, gui_back ? static_cast<UInt32>(lg_qd_color2index(&gui)) : 0);
    if (dst_screen) {
        dev = device_rect(*ink, dr);
        if (empty(dev))
            return;
    }

    Image img;
    if (src_screen) {
        DeviceArea from;
        if (!screen_source_area(srcBits, sr, &from))
            return;
        if (dst_screen && from.rect.width == dev.right - dev.left && from.rect.height == dev.bottom - dev.top) {
            /* The drawing state of the destination again: reading the
             * source's may have replaced it. */
            ink = lg_qd_state_from_port(kLgPaint);
            if (!ink || !ink->drawable)
                return;
            const SInt16 saved_mode = ink->mode;
            ink->mode = mode;
            const int done = lg_shape_copy_drawable_to_drawable(ink, from.drawable, &from.rect, &dev, 0);
            ink->mode = saved_mode;
            if (done)
                return;
        }
        if (!read_back(from, &img))
            return;
        if (dst_screen) {
            ink = lg_qd_state_from_port(kLgPaint);
            if (!ink || !ink->drawable)
                return;
        }
    } else if (!view_of(s, sr, &img)) {
        lg_warning("CopyBits: memory error %d", memFullErr);
        return;
    }

    if (dst_screen) {
        GDHandle gd = TheGDevice ? TheGDevice : MainDevice;
        const SInt16 xdepth = lg_shape_drawable_depth(ink->drawable);
        const SInt16 depth = xdepth > 16 ? 32 : xdepth;
        if (!prepare(img, depth, lg_darudivo_pixel_byte_order(), lg_qd_device_ctab(gd),
                     static_cast<SInt16>(dev.right - dev.left), static_cast<SInt16>(dev.bottom - dev.top)))
            return;
        to_screen(*ink, img, dev, mode, colours);
        return;
    }
    if (!prepare(img, d.depth, d.order, d.ctab, static_cast<SInt16>(dr.right - dr.left),
                 static_cast<SInt16>(dr.bottom - dr.top)))
        return;
    blit_into(img, d, dr, mode, clip_rects(port, dr), colours);
}

/* Records a bits call into the port's open picture; an old-style port
 * takes deep sources reduced to one bit. */
void record_bits(GrafPtr port, const BitMap *srcBits, const Rect &srcRect, const Rect &dstRect, SInt16 mode,
                 RgnHandle maskRgn)
{
    const BitMap *bits = srcBits;
    if (!lg_qd_is_colour_port(port))
        if (const PixMap *pm = pixmap_of(srcBits); pm && pm->pixelSize > 1)
            bits = lg_qd_dither(const_cast<BitMap *>(srcBits), 1);
    std::vector<unsigned char> args;
    auto put = [&](const auto &v) {
        const auto *p = reinterpret_cast<const unsigned char *>(&v);
        args.insert(args.end(), p, p + sizeof v);
    };
    put(bits);
    put(srcRect);
    put(dstRect);
    put(mode);
    put(maskRgn);
    lg_qd_pic_record(port->picSave, 0x90, args.data(), args.size());
}

/* A port over the destination bits for the time of a copy: the bits'
 * own port, or a temporary one. */
class PortOver {
public:
    explicit PortOver(const BitMap *dst)
    {
        saved_ = thePort;
        if (GrafPtr own = port_of_bits(dst)) {
            thePort = own;
            return;
        }
        const Rect bounds = dst->bounds;
        if (static_cast<UInt16>(dst->rowBytes) & 0x8000) {
            OpenCPort(&cport_);
            if (!cport_.portPixMap || !*cport_.portPixMap) {
                thePort = saved_;
                failed_ = true;
                return;
            }
            **cport_.portPixMap = *reinterpret_cast<const PixMap *>(dst);
            temp_ = reinterpret_cast<GrafPtr>(&cport_);
        } else {
            OpenPort(&port_);
            port_.portBits = *dst;
            temp_ = &port_;
        }
        temp_->portRect = bounds;
        RectRgn(temp_->visRgn, &bounds);
        thePort = temp_;
    }
    ~PortOver()
    {
        if (temp_) {
            Handle vars = temp_ == reinterpret_cast<GrafPtr>(&cport_) ? cport_.grafVars : nullptr;
            ClosePort(temp_);
            if (vars)
                DisposeHandle(vars);
        }
        thePort = saved_;
    }
    bool failed() const { return failed_; }
    PortOver(const PortOver &) = delete;
    PortOver &operator=(const PortOver &) = delete;

private:
    GrafPtr saved_ = nullptr;
    GrafPtr temp_ = nullptr;
    GrafPort port_{};
    CGrafPort cport_{};
    bool failed_ = false;
};

using BitsProc = void (*)(const BitMap *, const Rect *, const Rect *, SInt16, RgnHandle);

RgnHandle mask_region = nullptr;

} // namespace

const BitMap *lg_qd_port_bits(GrafPtr port)
{
    if (!port)
        return nullptr;
    if (lg_qd_is_colour_port(port))
        return reinterpret_cast<const BitMap *>(&reinterpret_cast<CGrafPtr>(port)->portPixMap);
    return &port->portBits;
}

bool lg_qd_bits_pixels(const BitMap *bits, lg_qd_pixels *out, bool needBase)
{
    if (!bits || !out)
        return false;
    lg_qd_pixels px{};
    const UInt16 flags = static_cast<UInt16>(bits->rowBytes) & 0xC000;
    if (flags == 0x4000)
        return false;
    const PixMap *pm = pixmap_of(bits);
    if (flags && !pm)
        return false;
    bool main_pixmap = false;
    if (pm) {
        if (pm->packType > 4 || (pm->pixelType != 0 && pm->pixelType != 16))
            return false;
        px.base = reinterpret_cast<UInt8 *>(pm->baseAddr);
        if (pm->pmVersion == 2) {
            auto h = reinterpret_cast<Handle>(pm->baseAddr);
            px.base = reinterpret_cast<UInt8 *>(h ? *h : nullptr);
        }
        px.rowBytes = pm->rowBytes & 0x3FFF;
        px.bounds = pm->bounds;
        px.depth = pm->pixelSize;
        px.ctab = pm->pmTable;
        px.order = pm->pmReserved;
        switch (pm->cmpCount) {
        case 0: break;
        case 1:
            if (pm->cmpSize != pm->pixelSize || (pm->pixelSize != 1 && pm->pixelSize != 2 && pm->pixelSize != 4 &&
                                                 pm->pixelSize != 8))
                return false;
            break;
        case 3:
        case 4:
            if (!((pm->cmpSize == 5 && pm->pixelSize == 16) || (pm->cmpSize == 8 && pm->pixelSize == 32)))
                return false;
            break;
        default: return false;
        }
        if (pm->pixelSize != 1 && pm->pixelSize != 2 && pm->pixelSize != 4 && pm->pixelSize != 8 &&
            pm->pixelSize != 16 && pm->pixelSize != 32)
            return false;
        main_pixmap = MainDevice && *MainDevice && (**MainDevice).gdPMap && *(**MainDevice).gdPMap == pm;
    } else {
        px.base = reinterpret_cast<UInt8 *>(bits->baseAddr);
        px.rowBytes = bits->rowBytes & 0x3FFF;
        px.bounds = bits->bounds;
        px.depth = 1;
    }
    if (empty(px.bounds) || (needBase && !px.base))
        return false;
    if (reinterpret_cast<Ptr>(px.base) == ScrnBase) {
        if (!main_pixmap) {
            GDHandle gd = TheGDevice ? TheGDevice : MainDevice;
            if (gd && *gd && (**gd).gdPMap && *(**gd).gdPMap) {
                px.depth = (**(**gd).gdPMap).pixelSize;
                px.ctab = (**(**gd).gdPMap).pmTable;
            }
            px.order = lg_darudivo_pixel_byte_order();
        }
        *out = px;
        return true;
    }
    /* Rows too short for the bounds would be read and written past. */
    if (static_cast<SInt32>(px.rowBytes) * 8 < (px.bounds.right - px.bounds.left) * px.depth)
        return false;
    *out = px;
    return true;
}

void lg_qd_flush_bits(const BitMap *bits)
{
    lg_qd_pixels px;
    if (lg_qd_bits_pixels(bits, &px))
        lg_qd_flush_pixels(px);
}

void lg_qd_flush_pixels(const lg_qd_pixels &px)
{
    if (reinterpret_cast<Ptr>(px.base) == ScrnBase)
        return;
    lg_shape_drawable *d = lg_qd_drawable_for_base(px.base);
    if (!d)
        return;
    lg_shape_read_drawable(d, px.base, px.rowBytes, px.depth, static_cast<SInt16>(px.bounds.right - px.bounds.left),
                           static_cast<SInt16>(px.bounds.bottom - px.bounds.top));
    lg_qd_remove_baseaddr(px.base);
}

void lg_qd_stdbits(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect, SInt16 mode, RgnHandle maskRgn)
{
    GrafPtr port = thePort;
    if (!port)
        return;
    lg_qd_err = 0;
    if (srcBits && srcRect && dstRect && port->pnVis >= 0) {
        /* The mask joins the clip for the call. */
        RgnHandle saved_clip = nullptr;
        if (maskRgn && port->clipRgn) {
            saved_clip = NewRgn();
            if (saved_clip) {
                CopyRgn(port->clipRgn, saved_clip);
                SectRgn(port->clipRgn, maskRgn, port->clipRgn);
            }
        }
        draw_bits(port, srcBits, *srcRect, *dstRect, mode);
        if (saved_clip) {
            CopyRgn(saved_clip, port->clipRgn);
            DisposeRgn(saved_clip);
        }
    }
    if (srcBits && srcRect && dstRect && port->picSave && port->pnVis >= -1)
        record_bits(port, srcBits, *srcRect, *dstRect, mode, maskRgn);
}

void lg_qd_copybits(const BitMap *srcBits, const BitMap *dstBits, const Rect *srcRect, const Rect *dstRect,
                    SInt16 mode, RgnHandle maskRgn)
{
    if (!srcBits || !dstBits || !srcRect || !dstRect)
        return;
    PortOver over(dstBits);
    if (over.failed())
        return;
    if (auto proc = reinterpret_cast<BitsProc>(lg_qd_bottleneck_proc(8)))
        proc(srcBits, srcRect, dstRect, mode, maskRgn);
}

void lg_qd_copymask(const BitMap *srcBits, const BitMap *maskBits, const BitMap *dstBits, const Rect *srcRect,
                    const Rect *maskRect, const Rect *dstRect)
{
    if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect)
        return;
    PixelHold hold(maskBits);
    if (!mask_region)
        mask_region = NewRgn();
    if (!mask_region)
        return;
    if (BitMapToRegion(mask_region, maskBits) != noErr)
        return;
    const SInt16 dh = static_cast<SInt16>(dstBits->bounds.left - maskBits->bounds.left);
    const SInt16 dv = static_cast<SInt16>(dstBits->bounds.top - maskBits->bounds.top);
    OffsetRgn(mask_region, dh, dv);
    Rect from = *maskRect;
    OffsetRect(&from, dh, dv);
    MapRgn(mask_region, &from, dstRect);
    CopyBits(srcBits, dstBits, srcRect, dstRect, 0, mask_region);
}

void lg_qd_copydeepmask(const BitMap *srcBits, const BitMap *maskBits, const BitMap *dstBits, const Rect *srcRect,
                        const Rect *maskRect, const Rect *dstRect, SInt16 mode, RgnHandle maskRgn)
{
    if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect)
        return;
    /* The pixels of the mask that are not white let the source through:
     * they become a one-bit mask, then a region under the destination. */
    lg_qd_pixels m;
    if (!lg_qd_bits_pixels(maskBits, &m) || reinterpret_cast<Ptr>(m.base) == ScrnBase)
        return;
    PixelHold hold(maskBits);
    lg_qd_flush_bits(maskBits);
    const SInt16 w = static_cast<SInt16>(m.bounds.right - m.bounds.left);
    const SInt16 h = static_cast<SInt16>(m.bounds.bottom - m.bounds.top);
    const SInt32 rb = lg::row_bytes_for(w, 1);
    std::vector<UInt8> one(static_cast<std::size_t>(rb) * h, 0);
    for (SInt16 y = 0; y < h; ++y) {
        const UInt8 *row = m.base + static_cast<std::ptrdiff_t>(y) * m.rowBytes;
        for (SInt16 x = 0; x < w; ++x)
            if (!same_rgb(lg_qd_pixel_rgb(m, lg::get_pixel(row, x, m.depth)), RGBWhite))
                lg::put_pixel(one.data() + static_cast<std::ptrdiff_t>(y) * rb, x, 1, 1);
    }
    BitMap mono{reinterpret_cast<Ptr>(one.data()), static_cast<SInt16>(rb), m.bounds};
    RgnHandle rgn = NewRgn();
    if (!rgn) {
        lg_warning("combine_with_mask: QDErr %d.\n", memFullErr);
        return;
    }
    if (BitMapToRegion(rgn, &mono) == noErr) {
        MapRgn(rgn, maskRect, dstRect);
        if (maskRgn)
            SectRgn(rgn, maskRgn, rgn);
        CopyBits(srcBits, dstBits, srcRect, dstRect, mode, rgn);
    }
    DisposeRgn(rgn);
}

Boolean lg_qd_qddone(GrafPtr port)
{
    gui_flush(1);
    if (port)
        lg_qd_flush_bits(lg_qd_port_bits(port));
    return 1;
}

/* ---- Pixels into a handle ---------------------------------------------------------- */

namespace {

/* The row bytes of w pixels of a depth in a handle the application reads. */
SInt32 memory_row_bytes(SInt16 depth, SInt32 w)
{
    switch (depth) {
    case 1: return ((w + 15) >> 4) * 2;
    case 2: return ((w + 7) >> 3) * 2;
    case 4: return ((w + 3) >> 2) * 2;
    case 8: return (w + 1) & ~1;
    case 16: return w * 2;
    default: return w * 4;
    }
}

/* Sizes the handle for the image and copies its rows in. */
OSErr rows_into(Handle handle, const lg_qd_pixels &src, const Rect &r)
{
    const SInt32 w = r.right - r.left, h = r.bottom - r.top;
    const SInt32 rb = memory_row_bytes(src.depth, w);
    SetHandleSize(handle, static_cast<Size>(rb) * h);
    if (MemError() != noErr)
        return memFullErr;
    std::memset(*handle, 0, static_cast<std::size_t>(rb) * h);
    const lg_qd_pixels dst{reinterpret_cast<UInt8 *>(*handle), rb, Rect{0, 0, static_cast<SInt16>(h),
                                                                        static_cast<SInt16>(w)},
                           src.depth, src.ctab, src.order};
    const lg_qd_blit_colours plain{RGBBlack, RGBWhite, RGBWhite, HiliteRGB, false};
    if (!lg_qd_mem_blit(src, r, dst, dst.bounds, srcCopy, nullptr, 0, plain))
        return memFullErr;
    return noErr;
}

} // namespace

OSErr lg_darudivo_bitmap_to_memory(const BitMap *bits, const Rect *rect, Handle handle)
{
    if (!bits || !rect || !handle || empty(*rect))
        return paramErr;
    /* A mirrored world's pixels are brought back from its X pixmap. */
    lg_qd_flush_bits(bits);
    lg_qd_pixels px;
    if (!lg_qd_bits_pixels(bits, &px, false))
        return paramErr;
    if (reinterpret_cast<Ptr>(px.base) != ScrnBase) {
        Rect r;
        if (!sect(*rect, px.bounds, &r) || r.top != rect->top || r.left != rect->left || r.bottom != rect->bottom ||
            r.right != rect->right)
            return paramErr;
        PixelHold hold(bits);
        if (!lg_qd_bits_pixels(bits, &px))
            return paramErr;
        return rows_into(handle, px, r);
    }
    /* A window: what the X server shows there. */
    DeviceArea area;
    Image img;
    if (!screen_source_area(bits, *rect, &area) || !read_back(area, &img))
        return paramErr;
    const lg_qd_pixels shown = img.pixels();
    return rows_into(handle, shown, shown.bounds);
}

