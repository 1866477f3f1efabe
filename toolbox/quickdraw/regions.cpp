/* QuickDraw regions: the three forms of a region handle and the
 * conversions between them, the set operations and tests with their
 * rectangle fast paths, offsets, mappings and insets, recording and
 * BitMapToRegion. The areas themselves are computed by the X back end's
 * shapes (shape.h), over X regions. */
#include "toolbox/quickdraw/regions.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Memory.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Answered by lg_qd_bitmaptoregion for a nil region handle and for a bitmap whose pixels are the
// screen's.
constexpr OSErr kRgnBadBitmapErr = -155;
// A region whose box equals this one counts as unbounded, and lg_qd_maprgn leaves it as it is
// instead of scaling it.
constexpr Rect kWideOpen{-32767, -32767, 32767, 32767};

Size handle_size(RgnHandle rgn)
{
    return GetHandleSize(reinterpret_cast<Handle>(rgn));
}

// Tells the native form by its size word, by a block large enough for the struct, and only then by
// the magic, so that a short block is not read past its end. The pointer leads into the
// relocatable block: fetch it again after any call that resizes the handle.
lg_qd_native_region *native_of(RgnHandle rgn)
{
    if (!rgn || !*rgn || (**rgn).rgnSize != kLgNativeRegionSize ||
        handle_size(rgn) < static_cast<Size>(sizeof(lg_qd_native_region)))
        return nullptr;
    auto *n = reinterpret_cast<lg_qd_native_region *>(*rgn);
    return n->magic == kLgNativeRegionMagic ? n : nullptr;
}

// Dereferences the handle unchecked, so callers rule out nil first.
bool is_rect(RgnHandle rgn)
{
    return (**rgn).rgnSize == kLgRectRegionSize;
}

/* The shape of a region's area for a computation: the native shape, or a
 * rectangle shape of the box that the caller frees (temp set). */
lg_shape *area_of(RgnHandle rgn, bool *temp)
{
    // This may turn scan-line data into the native form, or empty the region when the data is
    // malformed, so the box below must be read after it.
    lg_shape *s = lg_qd_rgn_native_shape(rgn);
    *temp = !s;
    if (!s)
        s = lg_shape_rect(&(**rgn).rgnBBox);
    return s;
}

/* A rectangle shape with its X region, so that it compares with regions. */
lg_shape *region_area_of(RgnHandle rgn, bool *temp)
{
    lg_shape *s = area_of(rgn, temp);
    if (s)
        lg_shape_to_native_region(s, nullptr);
    return s;
}

// A shape borrowed from a region (temp false) stays with that region; nil is accepted because
// making the shape may have failed.
void release(lg_shape *s, bool temp)
{
    if (s && temp)
        lg_shape_free(s);
}

/* Computes op over the two areas into dst; out of memory leaves dst as it
 * was and sets QDError. */
void through_shapes(RgnHandle a, RgnHandle b, RgnHandle dst, lg_shape *(*op)(lg_shape *, lg_shape *))
{
    bool ta = false, tb = false;
    lg_shape *sa = area_of(a, &ta);
    lg_shape *sb = area_of(b, &tb);
    // The result is a new shape, complete before dst is touched, so dst may be the same handle as
    // a or b: its old shape is freed only by the install below.
    lg_shape *r = sa && sb ? op(sa, sb) : nullptr;
    release(sa, ta);
    release(sb, tb);
    if (!r) {
        lg_qd_err = memFullErr;
        return;
    }
    lg_qd_rgn_install_shape(dst, r);
}

/* Scan-line words of the handle (bounded by the handle's own size). */
std::size_t word_count(RgnHandle rgn)
{
    // Taking the smaller of the recorded and the real size keeps a wrong rgnSize from leading
    // reads past the block.
    const Size size = std::min<Size>((**rgn).rgnSize, handle_size(rgn));
    return size > kLgRectRegionSize ? static_cast<std::size_t>(size - kLgRectRegionSize) / 2 : 0;
}

// The words follow the size and the box. Like the result of native_of, the pointer is stale once
// the block moves.
SInt16 *words_of(RgnHandle rgn)
{
    return reinterpret_cast<SInt16 *>(*reinterpret_cast<Handle>(rgn) + kLgRectRegionSize);
}

/* Replaces the handle's content with scan-line words over box, or the
 * rectangle form when there are none. */
OSErr store_words(RgnHandle rgn, const std::vector<SInt16> &words, const Rect &box)
{
    // rgnSize is an unsigned 16-bit field, so data above 65535 bytes cannot be recorded and is
    // refused before the handle changes. A native shape in the handle is overwritten here without
    // being freed: the caller frees it or keeps hold of it.
    const std::size_t bytes = kLgRectRegionSize + 2 * words.size();
    if (bytes > 0xFFFF)
        return rgnTooBigErr;
    SetHandleSize(reinterpret_cast<Handle>(rgn), static_cast<Size>(bytes));
    if (const OSErr err = MemError())
        return err;
    (**rgn).rgnSize = static_cast<UInt16>(bytes);
    (**rgn).rgnBBox = words.empty() && lg_qd_emptyrect(&box) ? Rect{0, 0, 0, 0} : box;
    // words_of is called after the resize because the block may have moved.
    if (!words.empty())
        std::memcpy(words_of(rgn), words.data(), 2 * words.size());
    return noErr;
}

/* The region of the set bits of a one-bit image over bounds, as scan-line
 * data: each row is compared with the row above, so that every column where
 * the area starts or stops becomes an inversion point. */
OSErr bits_to_region(RgnHandle rgn, const UInt8 *base, SInt32 rowBytes, const Rect &bounds)
{
    // Frees a native shape that store_words would otherwise overwrite, and leaves the right answer
    // for empty bounds or an image without set bits.
    lg_qd_setemptyrgn(rgn);
    const SInt32 width = bounds.right - bounds.left;
    const SInt32 height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0)
        return noErr;
    std::vector<UInt8> row(static_cast<std::size_t>(rowBytes));
    std::vector<SInt16> words;
    Rect box{32767, 32767, -32768, -32768};
    bool any = false;
    // Runs one row past the image: the last row is compared there with nothing, which yields the
    // line that closes the area at the bottom.
    for (SInt32 y = 0; y <= height; ++y) {
        const UInt8 *cur = y < height ? base + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes) : nullptr;
        const UInt8 *above =
            y > 0 ? base + static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(rowBytes) : nullptr;
        // A set bit in the exclusive or marks a column whose state differs from the row above.
        for (SInt32 i = 0; i < rowBytes; ++i)
            row[static_cast<std::size_t>(i)] =
                static_cast<UInt8>((cur ? cur[i] : 0) ^ (above ? above[i] : 0));
        const std::size_t line = words.size();
        int previous = 0;
        // Pixels run from the high bit of each byte. With bounds.left 10, a row of 01100000 gives
        // the points 11 and 13: the run starts at x = 1 and has stopped at x = 3. Padding bits
        // beyond the width are not looked at.
        for (SInt32 x = 0; x < width; ++x) {
            const int bit = row[static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7)) & 1;
            if (bit != previous) {
                words.push_back(static_cast<SInt16>(bounds.left + x));
                previous = bit;
            }
        }
        // A run that reaches the right edge is closed there, so that the points of a line come in
        // pairs.
        if (previous)
            words.push_back(static_cast<SInt16>(bounds.left + width));
        // The row equals the one above, and scan-line data holds a line only where something
        // changes.
        if (words.size() == line)
            continue;
        // Taken before y goes in front of the points and the end mark behind them, while the ends
        // of the line are still its leftmost and rightmost points.
        const SInt16 first = words[line], last = words.back();
        words.insert(words.begin() + static_cast<std::ptrdiff_t>(line), static_cast<SInt16>(bounds.top + y));
        words.push_back(0x7FFF);
        if (!any)
            box.top = static_cast<SInt16>(bounds.top + y);
        // Each changed line overwrites the bottom, so the last one, where the area closes,
        // remains.
        box.bottom = static_cast<SInt16>(bounds.top + y);
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last);
        any = true;
    }
    if (!any)
        return noErr;
    // A second end mark, standing where the next y would be, ends the whole region.
    words.push_back(0x7FFF);
    /* One rectangle: y, 2 points, end; y, 2 points, end; end. */
    if (words.size() == 9)
        words.clear();
    const OSErr err = store_words(rgn, words, box);
    // A failed store may leave the handle resized or incomplete, so it is made a valid empty
    // region.
    if (err)
        lg_qd_setemptyrgn(rgn);
    return err;
}

/* Redraws a native region through a one-bit image of its old box scaled to
 * newBox: the way a region shrinks without losing its thin parts. */
void redraw_through_image(RgnHandle rgn, lg_shape *shape, const Rect &oldBox, const Rect &newBox)
{
    const SInt32 width = oldBox.right - oldBox.left, height = oldBox.bottom - oldBox.top;
    const SInt16 newWidth = static_cast<SInt16>(newBox.right - newBox.left);
    const SInt16 newHeight = static_cast<SInt16>(newBox.bottom - newBox.top);
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) {
        lg_qd_setemptyrgn(rgn);
        return;
    }
    // Rows are padded to whole 32-bit units: a width of 33 gives 2 units, or 8 bytes.
    const SInt32 rowBytes = ((width + 31) / 32) * 4;
    // The image must start cleared, because the loops below only set bits.
    Ptr image = NewPtrClear(static_cast<Size>(rowBytes) * height);
    if (!image) {
        lg_qd_err = MemError();
        return;
    }
    SInt32 count = 0;
    const lg_shape_box *boxes = nullptr;
    lg_shape_rgn_to_rectangles(shape, &count, &boxes);
    auto *bits = reinterpret_cast<UInt8 *>(image);
    for (SInt32 i = 0; i < count; ++i) {
        // The boxes are clipped to the old box so that no bit is written outside the image.
        const SInt32 x1 = std::max<SInt32>(boxes[i].x1 - oldBox.left, 0);
        const SInt32 x2 = std::min<SInt32>(boxes[i].x2 - oldBox.left, width);
        const SInt32 y1 = std::max<SInt32>(boxes[i].y1 - oldBox.top, 0);
        const SInt32 y2 = std::min<SInt32>(boxes[i].y2 - oldBox.top, height);
        for (SInt32 y = y1; y < y2; ++y)
            for (SInt32 x = x1; x < x2; ++x)
                bits[y * rowBytes + (x >> 3)] |= static_cast<UInt8>(0x80 >> (x & 7));
    }
    // The scaler works through these variables: on success it may put another image and its row
    // size in place of the ones passed in.
    Ptr scaled = image;
    SInt16 scaledRow = static_cast<SInt16>(rowBytes), top = 0, left = 0;
    SInt16 bottom = static_cast<SInt16>(height), right = static_cast<SInt16>(width);
    lg_qd_scale_image(&scaled, &scaledRow, &top, &left, &bottom, &right, 1, newWidth, newHeight);
    // An unchanged pointer is right only when the size did not have to change.
    if (scaled == image && (width != newWidth || height != newHeight)) {
        DisposePtr(image);
        return; /* the scaler could not allocate: QDError is set */
    }
    const Rect bounds{newBox.top, newBox.left, static_cast<SInt16>(newBox.top + newHeight),
                      static_cast<SInt16>(newBox.left + newWidth)};
    // This empties rgn first and so frees its native shape: neither shape nor boxes may be used
    // from here on.
    const OSErr err = bits_to_region(rgn, reinterpret_cast<const UInt8 *>(scaled), scaledRow, bounds);
    if (err)
        lg_qd_err = err;
    // The two images come from different allocators, so each has its own way of being freed.
    if (scaled != image)
        lg_shape_imagem_free(scaled);
    DisposePtr(image);
}

/* A mapping of a native region as a scale and offset, when it shrinks it
 * by less than 2 pixels both ways. */
bool small_shrink(const Rect &box, const lg_shape_xform &t)
{
    // Integer arithmetic makes the limit: a width of 100 mapped by 99/100 loses 1, and 1 / 2 is 0,
    // so it passes; by 98/100 it loses 2 and fails. Growth gives a negative loss and passes too.
    // Zero denominators are refused before the divisions.
    const SInt32 w = box.right - box.left, h = box.bottom - box.top;
    return t.hDen && t.vDen && (w - w * t.hNum / t.hDen) / 2 < 1 && (h - h * t.vNum / t.vDen) / 2 < 1;
}

} // namespace

/* ---- Forms -------------------------------------------------------------------- */

lg_shape *lg_qd_rgn_native_shape(RgnHandle rgn)
{
    // Nil here means that the box alone describes the area, or that there is no region. A shape
    // that is answered still belongs to the region.
    if (!rgn || !*rgn || is_rect(rgn))
        return nullptr;
    if (lg_qd_native_region *n = native_of(rgn))
        return n->shape;
    // Stays the error when rgnSize is below even the rectangle form and nothing can be parsed.
    OSErr err = paramErr;
    lg_shape *s = nullptr;
    if ((**rgn).rgnSize > kLgRectRegionSize) {
        // The parser reads through a pointer into the block, which must not move meanwhile. The
        // saved state is put back, rather than the handle unlocked, so that a caller's own lock
        // survives.
        const SignedByte state = HGetState(reinterpret_cast<Handle>(rgn));
        HLock(reinterpret_cast<Handle>(rgn));
        s = lg_shape_from_apple_region(words_of(rgn), word_count(rgn), &err);
        HSetState(reinterpret_cast<Handle>(rgn), state);
    }
    if (!s) {
        lg_qd_err = err;
        lg_qd_setemptyrgn(rgn);
        return nullptr;
    }
    lg_qd_rgn_install_shape(rgn, s);
    // Installing frees s when the handle cannot grow or the area is empty, so s may be answered
    // only if the region really became native.
    return native_of(rgn) ? s : nullptr;
}

lg_shape *lg_qd_rgn_shape(RgnHandle rgn, Boolean copy)
{
    // Without copy nothing is converted: the answer is borrowed from a native region, and
    // scan-line data gives nil just as a rectangle does.
    if (!copy) {
        lg_qd_native_region *n = native_of(rgn);
        return n ? n->shape : nullptr;
    }
    lg_shape *s = lg_qd_rgn_native_shape(rgn);
    return s ? lg_shape_copy(s) : lg_shape_rect(&(**rgn).rgnBBox);
}

// Takes ownership of shape in every case: it is kept in the handle, or freed when the handle
// cannot be resized or the area is empty.
void lg_qd_rgn_install_shape(RgnHandle rgn, lg_shape *shape)
{
    if (lg_qd_native_region *n = native_of(rgn)) {
        // lg_qd_maprgn and lg_qd_insetrgn install a region's own shape again after transforming
        // it, to refresh the box; freeing it then would leave the handle with a dead pointer.
        if (n->shape != shape)
            lg_shape_free(n->shape);
    } else {
        SetHandleSize(reinterpret_cast<Handle>(rgn), sizeof(lg_qd_native_region));
        if (MemError()) {
            lg_qd_err = MemError();
            lg_shape_free(shape);
            return;
        }
    }
    // Fetched anew, since the resize may have moved the block.
    auto *n = reinterpret_cast<lg_qd_native_region *>(*rgn);
    n->rgnSize = kLgNativeRegionSize;
    n->zero = 0;
    n->magic = kLgNativeRegionMagic;
    n->shape = shape;
    lg_shape_bbox(shape, &n->rgnBBox);
    // The fields above must be complete by now: lg_qd_setemptyrgn finds the shape through them and
    // frees it while going back to the rectangle form.
    if (lg_qd_emptyrect(&n->rgnBBox))
        lg_qd_setemptyrgn(rgn);
}

void lg_qd_rgn_append_shape(Handle h, lg_shape *shape)
{
    auto rgn = reinterpret_cast<RgnHandle>(h);
    if (!rgn || !*rgn || !shape)
        return;
    lg_shape *acc = lg_qd_rgn_native_shape(rgn);
    if (!acc) {
        /* The outline starts from the box (empty at first); while it only
         * collects points it must stay native, so it is not installed by
         * lg_qd_rgn_install_shape, which would make an empty area a
         * rectangle again. */
        const Rect &b = (**rgn).rgnBBox;
        const lg_shape_box box{b.left, b.right, b.top, b.bottom};
        // A count of 0 makes an empty shape, since an empty box is no part of the outline.
        acc = lg_shape_from_boxes(&box, lg_qd_emptyrect(&b) ? 0 : 1);
        if (!acc)
            return;
        SetHandleSize(reinterpret_cast<Handle>(rgn), sizeof(lg_qd_native_region));
        if (MemError()) {
            lg_shape_free(acc);
            return;
        }
        auto *n = reinterpret_cast<lg_qd_native_region *>(*rgn);
        n->rgnSize = kLgNativeRegionSize;
        n->zero = 0;
        n->magic = kLgNativeRegionMagic;
        n->shape = acc;
    }
    lg_shape *before = acc;
    // Appending may hand back a different shape through acc, in which case the handle must be
    // given the new pointer.
    lg_shape_append_shape(&acc, shape);
    auto *n = reinterpret_cast<lg_qd_native_region *>(*rgn);
    if (acc != before)
        n->shape = acc;
    lg_shape_bbox(acc, &n->rgnBBox);
}

// Turns the native form into standard scan-line data, or into the rectangle form when there are no
// words. Other forms, and nil, are left alone and answer noErr.
OSErr lg_flush_region(RgnHandle rgn)
{
    lg_qd_native_region *n = native_of(rgn);
    if (!n)
        return noErr;
    // Kept aside because store_words writes over the field that holds it; it is freed only once
    // the new content is in place.
    lg_shape *shape = n->shape;
    std::vector<SInt16> words;
    Rect box{};
    if (lg_shape_to_apple_region(shape, &words, &box) != noErr)
        return memFullErr;
    const OSErr err = store_words(rgn, words, box);
    if (err) {
        /* The handle may have been resized: put the native form back. */
        SetHandleSize(reinterpret_cast<Handle>(rgn), sizeof(lg_qd_native_region));
        auto *back = reinterpret_cast<lg_qd_native_region *>(*rgn);
        back->rgnSize = kLgNativeRegionSize;
        back->magic = kLgNativeRegionMagic;
        back->shape = shape;
        return err;
    }
    lg_shape_free(shape);
    return noErr;
}

/* ---- Making and disposing -------------------------------------------------------- */

RgnHandle lg_qd_newrgn()
{
    auto rgn = reinterpret_cast<RgnHandle>(NewHandle(kLgRectRegionSize));
    if (!rgn)
        return nullptr;
    (**rgn).rgnSize = kLgRectRegionSize;
    (**rgn).rgnBBox = Rect{0, 0, 0, 0};
    return rgn;
}

void lg_qd_disposergn(RgnHandle rgn)
{
    if (!rgn)
        return;
    // The shape lives outside the handle's block, so disposing of the handle alone would leak it.
    if (lg_qd_native_region *n = native_of(rgn))
        lg_shape_free(n->shape);
    DisposeHandle(reinterpret_cast<Handle>(rgn));
}

void lg_qd_rectrgn(RgnHandle rgn, const Rect *r)
{
    if (!rgn)
        return;
    lg_qd_native_region *n = native_of(rgn);
    lg_shape *old = n ? n->shape : nullptr;
    // The old shape is freed only after this succeeds, so a failure leaves a native region whole.
    // r is read after the resize, which is why the callers here pass a local rectangle and not a
    // pointer into the handle.
    SetHandleSize(reinterpret_cast<Handle>(rgn), kLgRectRegionSize);
    if (MemError())
        return;
    if (old)
        lg_shape_free(old);
    (**rgn).rgnSize = kLgRectRegionSize;
    (**rgn).rgnBBox = lg_qd_emptyrect(r) ? Rect{0, 0, 0, 0} : *r;
}

void lg_qd_setrectrgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    const Rect r{top, left, bottom, right};
    lg_qd_rectrgn(rgn, &r);
}

void lg_qd_setemptyrgn(RgnHandle rgn)
{
    const Rect r{0, 0, 0, 0};
    lg_qd_rectrgn(rgn, &r);
}

void lg_qd_copyrgn(RgnHandle src, RgnHandle dst)
{
    if (!src || !dst || src == dst)
        return;
    // The old shape is noted before its pointer is overwritten and freed only after the resize
    // succeeds, so that dst keeps its area when memory is short.
    lg_qd_native_region *old = native_of(dst);
    lg_shape *old_shape = old ? old->shape : nullptr;
    const Size size = handle_size(src);
    SetHandleSize(reinterpret_cast<Handle>(dst), size);
    if (MemError()) {
        lg_qd_err = MemError();
        return;
    }
    if (old_shape)
        lg_shape_free(old_shape);
    // For a native source this also copies the shape pointer, which for a moment both handles
    // share; the copy below gives dst a shape of its own.
    std::memcpy(*dst, *src, static_cast<std::size_t>(size));
    if (lg_qd_native_region *n = native_of(dst)) {
        n->shape = lg_shape_copy(n->shape);
        if (!n->shape) {
            /* The copy has no shape of its own: it must not share src's. */
            (**dst).rgnSize = kLgRectRegionSize;
            lg_qd_err = memFullErr;
            lg_qd_setemptyrgn(dst);
        }
    }
}

void lg_qd_openrgn()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port)
        return;
    Handle *save = &port->rgnSave;
    // A recording still open on this port is dropped.
    if (*save)
        lg_qd_disposergn(reinterpret_cast<RgnHandle>(*save));
    *save = reinterpret_cast<Handle>(lg_qd_newrgn());
    // Framed shapes are collected while the pen is hidden; the ShowPen in lg_qd_closergn is the
    // counterpart.
    HidePen();
}

void lg_qd_closergn(RgnHandle dst)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    Handle *save = port ? &port->rgnSave : nullptr;
    // With no recording open the destination becomes empty and the pen is left alone.
    if (!save || !*save) {
        lg_qd_setemptyrgn(dst);
        return;
    }
    auto rgn = reinterpret_cast<RgnHandle>(*save);
    *save = nullptr;
    // The outline is copied into the caller's handle, which stays the same handle, and the
    // recording's own handle is then disposed of.
    lg_qd_copyrgn(rgn, dst);
    lg_qd_disposergn(rgn);
    ShowPen();
}

/* ---- Set operations --------------------------------------------------------------- */

/* A nil destination: nothing; a nil operand: an empty destination. True
 * when the operation goes on. */
static bool operands(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    if (dst && (!a || !b))
        lg_qd_setemptyrgn(dst);
    return dst && a && b;
}

void lg_qd_sectrgn(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    if (!operands(a, b, dst))
        return;
    Rect box;
    // Areas whose boxes do not meet cannot meet either, so no shapes are needed.
    if (!lg_qd_sectrect(&(**a).rgnBBox, &(**b).rgnBBox, &box)) {
        lg_qd_setemptyrgn(dst);
        return;
    }
    if (is_rect(a) && is_rect(b)) {
        lg_qd_rectrgn(dst, &box);
        return;
    }
    through_shapes(a, b, dst, lg_shape_sect);
}

void lg_qd_unionrgn(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    if (!operands(a, b, dst))
        return;
    if (lg_qd_emptyrgn(a)) {
        lg_qd_copyrgn(b, dst);
        return;
    }
    if (lg_qd_emptyrgn(b)) {
        lg_qd_copyrgn(a, dst);
        return;
    }
    // Two rectangles join into a plain rectangle for certain when one encloses the other, that is,
    // when the enclosing rectangle equals one of them: 0 to 10 both ways with 2 to 5 both ways
    // gives the first. Other pairs go through shapes.
    if (is_rect(a) && is_rect(b)) {
        Rect u;
        lg_qd_unionrect(&(**a).rgnBBox, &(**b).rgnBBox, &u);
        if (lg_qd_equalrect(&u, &(**a).rgnBBox)) {
            lg_qd_copyrgn(a, dst);
            return;
        }
        if (lg_qd_equalrect(&u, &(**b).rgnBBox)) {
            lg_qd_copyrgn(b, dst);
            return;
        }
    }
    through_shapes(a, b, dst, lg_shape_union);
}

void lg_qd_diffrgn(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    if (!dst)
        return;
    // A nil b empties dst as well; it does not count as an empty region to subtract.
    if (!a || !b || lg_qd_emptyrgn(a) || lg_qd_equalrgn(a, b)) {
        lg_qd_setemptyrgn(dst);
        return;
    }
    Rect box;
    // b does not reach a's box and takes nothing away.
    if (!lg_qd_sectrect(&(**a).rgnBBox, &(**b).rgnBBox, &box)) {
        lg_qd_copyrgn(a, dst);
        return;
    }
    through_shapes(a, b, dst, lg_shape_diff);
}

void lg_qd_xorrgn(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    if (!operands(a, b, dst))
        return;
    through_shapes(a, b, dst, lg_shape_xor);
}

/* ---- Tests ----------------------------------------------------------------------- */

Boolean lg_qd_emptyrgn(RgnHandle rgn)
{
    // The box alone decides, which relies on the code that stores an area giving an empty one an
    // empty box.
    return !rgn || !*rgn || lg_qd_emptyrect(&(**rgn).rgnBBox);
}

Boolean lg_qd_equalrgn(RgnHandle a, RgnHandle b)
{
    if (!a || !b)
        return 0;
    if (lg_qd_equalrgn_quick(a, b))
        return 1;
    // The bytes differ here, so two rectangles can still be equal only as empty ones, wherever
    // their boxes lie.
    if (is_rect(a) && is_rect(b))
        return lg_qd_emptyrect(&(**a).rgnBBox) && lg_qd_emptyrect(&(**b).rgnBBox);
    // Native handles hold shape pointers, so equal areas usually differ in their bytes and must be
    // compared as X regions.
    bool ta = false, tb = false;
    lg_shape *sa = region_area_of(a, &ta);
    lg_shape *sb = region_area_of(b, &tb);
    const Boolean equal = sa && sb && lg_shape_equal(sa, sb);
    release(sa, ta);
    release(sb, tb);
    return equal;
}

Boolean lg_qd_ptinrgn(Point pt, RgnHandle rgn)
{
    if (!rgn || !lg_qd_ptinrect(pt, &(**rgn).rgnBBox))
        return 0;
    if (is_rect(rgn))
        return 1;
    lg_shape *s = lg_qd_rgn_native_shape(rgn);
    // Without a shape the box is tested again, since the conversion may have emptied the region.
    return s ? lg_shape_point_in_region(s, pt) : lg_qd_ptinrect(pt, &(**rgn).rgnBBox);
}

// Answers whether the rectangle and the area overlap anywhere, not whether the area contains the
// rectangle.
Boolean lg_qd_rectinrgn(const Rect *r, RgnHandle rgn)
{
    Rect box;
    if (!rgn || !lg_qd_sectrect(r, &(**rgn).rgnBBox, &box))
        return 0;
    if (is_rect(rgn))
        return 1;
    lg_shape *s = lg_qd_rgn_native_shape(rgn);
    // The conversion left no shape; the box, possibly emptied by it, decides.
    if (!s)
        return !lg_qd_emptyrgn(rgn);
    lg_shape *rs = lg_shape_rect(r);
    if (!rs)
        return 0;
    // Only the shapes made here are freed: s belongs to the region.
    lg_shape *both = lg_shape_sect(rs, s);
    lg_shape_free(rs);
    if (!both)
        return 0;
    Rect in;
    lg_shape_bbox(both, &in);
    lg_shape_free(both);
    return !lg_qd_emptyrect(&in);
}

/* ---- Moving, mapping, insetting ----------------------------------------------------- */

void lg_qd_offsetrgn(RgnHandle rgn, SInt16 dh, SInt16 dv)
{
    if (!rgn || (dh == 0 && dv == 0))
        return;
    lg_qd_offsetrect(&(**rgn).rgnBBox, dh, dv);
    if (lg_qd_native_region *n = native_of(rgn)) {
        // A scale of 1/1 both ways, so the shape is only moved.
        const lg_shape_xform t{1, 1, 1, 1, dh, dv};
        lg_shape_transform(n->shape, &t);
        return;
    }
    if (is_rect(rgn))
        return;
    /* Scan-line data moves in place: every y by dv, every point by dh. */
    SInt16 *w = words_of(rgn);
    const std::size_t count = word_count(rgn);
    bool at_y = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (w[i] == 0x7FFF) {
            if (at_y)
                break;
            at_y = true;
            continue;
        }
        w[i] = static_cast<SInt16>(w[i] + (at_y ? dv : dh));
        at_y = false;
    }
}

void lg_qd_maprgn(RgnHandle rgn, const Rect *srcRect, const Rect *dstRect)
{
    if (!rgn || lg_qd_equalrect(srcRect, dstRect) || lg_qd_equalrect(&(**rgn).rgnBBox, &kWideOpen))
        return;
    if (lg_qd_emptyrect(srcRect) || lg_qd_emptyrect(dstRect)) {
        lg_qd_setemptyrgn(rgn);
        return;
    }
    // Comes before the box is read, because converting malformed data empties the region.
    lg_shape *s = lg_qd_rgn_native_shape(rgn);
    const Rect old = (**rgn).rgnBBox;
    Rect box = old;
    lg_qd_maprect(&box, srcRect, dstRect);
    // A rectangle needs only its box mapped.
    if (!s) {
        lg_qd_rectrgn(rgn, &box);
        return;
    }
    const SInt32 sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
    const SInt32 dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
    // The offset makes up for scaling about 0. Mapping 10..30 to 100..140 scales by 40/20, and the
    // offset is 100 - 10 * 40 / 20 = 80: 10 goes to 20 + 80 = 100, and 30 to 60 + 80 = 140.
    const lg_shape_xform t{static_cast<SInt16>(dw), static_cast<SInt16>(sw), static_cast<SInt16>(dh),
                           static_cast<SInt16>(sh),
                           static_cast<SInt16>(dstRect->left - srcRect->left * dw / sw),
                           static_cast<SInt16>(dstRect->top - srcRect->top * dh / sh)};
    if (small_shrink(old, t)) {
        lg_shape_transform(s, &t);
        (**rgn).rgnBBox = box;
        // The same shape is installed again so that the box is taken from the transformed area.
        lg_qd_rgn_install_shape(rgn, s);
        return;
    }
    redraw_through_image(rgn, s, old, box);
}

void lg_qd_insetrgn(RgnHandle rgn, SInt16 dh, SInt16 dv)
{
    if (!rgn || (dh == 0 && dv == 0))
        return;
    const Rect old = (**rgn).rgnBBox;
    // Half sizes, rounded up: a width of 9 gives 5.
    const SInt32 hw = (old.right - old.left + 1) / 2, hh = (old.bottom - old.top + 1) / 2;
    Rect box = old;
    lg_qd_insetrect(&box, dh, dv);
    // Besides an empty box, this catches an inset equal to the half size, which would make the
    // scale below 0.
    if (hw == 0 || hh == 0 || lg_qd_emptyrect(&box) || hw - dh == 0 || hh - dv == 0) {
        lg_qd_setemptyrgn(rgn);
        return;
    }
    if (is_rect(rgn)) {
        (**rgn).rgnBBox = box;
        return;
    }
    lg_shape *s = lg_qd_rgn_native_shape(rgn);
    if (!s) { /* the data was malformed: the region is empty now */
        return;
    }
    // An inset is a scaling about the centre. For 0..20 and dh 2, hw and ch are 10 and hNum is 8,
    // so the offset is 10 - 10 * 8 / 10 = 2: 0 goes to 2 and 20 to 18.
    const SInt32 ch = (old.left + old.right + 1) / 2, cv = (old.top + old.bottom + 1) / 2;
    const SInt32 hNum = hw - dh, vNum = hh - dv;
    const lg_shape_xform t{static_cast<SInt16>(hNum), static_cast<SInt16>(hw), static_cast<SInt16>(vNum),
                           static_cast<SInt16>(hh), static_cast<SInt16>(ch - ch * hNum / hw),
                           static_cast<SInt16>(cv - cv * vNum / hh)};
    // An outset transforms the shape directly; an inset in either direction is redrawn through the
    // image to keep thin parts.
    if (dh <= 0 && dv <= 0) {
        lg_shape_transform(s, &t);
        lg_qd_rgn_install_shape(rgn, s);
        return;
    }
    redraw_through_image(rgn, s, old, box);
}

/* ---- BitMapToRegion ------------------------------------------------------------------ */

OSErr lg_qd_bitmaptoregion(RgnHandle rgn, const BitMap *bitmap)
{
    // The newest pixels may be in the X pixmap alone, and the scan below reads memory, so they are
    // brought back first.
    if (bitmap)
        lg_qd_flush_bits(bitmap);
    if (!rgn)
        return kRgnBadBitmapErr;
    if (!bitmap || !bitmap->baseAddr)
        return pixmapTooDeepErr;
    // The high bit of rowBytes marks a PixMap; a plain BitMap has no pixelSize field to read.
    if (bitmap->rowBytes & static_cast<SInt16>(0x8000)) {
        const auto *pm = reinterpret_cast<const PixMap *>(bitmap);
        if (pm->pixelSize > 1)
            return pixmapTooDeepErr;
    }
    if (bitmap->baseAddr == ScrnBase)
        return kRgnBadBitmapErr;
    // The top two bits are flags and no part of the row size.
    const SInt32 rowBytes = bitmap->rowBytes & 0x3FFF;
    const SInt32 width = bitmap->bounds.right - bitmap->bounds.left;
    // A row must hold its whole width, or the scan would read beyond it: 2 bytes hold 16 pixels,
    // so a width of 17 is refused. Empty bounds pass and give an empty region.
    if (!lg_qd_emptyrect(&bitmap->bounds) && rowBytes * 8 < width)
        return pixmapTooDeepErr;
    return bits_to_region(rgn, reinterpret_cast<const UInt8 *>(bitmap->baseAddr), rowBytes, bitmap->bounds);
}
