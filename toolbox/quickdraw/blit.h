/* Software blits into pixel memory: a source image written into
 * destination pixels with a transfer mode, cut to a list of clip
 * rectangles. The plain boolean modes work on the pixel bits; every other
 * mode goes pixel by pixel through RGB. */
#ifndef LORVO_QUICKDRAW_BLIT_H
#define LORVO_QUICKDRAW_BLIT_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstddef>

#include "toolbox/quickdraw/shape.h"

/* Pixel memory: the top-left pixel of bounds is at base; 32-bit pixels
 * follow byte order `order` (0 for 0x00RRGGBB); indexed pixels mean the
 * entries of ctab by position. */
struct lg_qd_pixels {
    UInt8 *base;
    SInt32 rowBytes;
    Rect bounds;
    SInt16 depth;
    CTabHandle ctab;
    SInt32 order;
};

/* The colours of a blit: foreground and background (applied to the source
 * when colourise is set), the op colour of the arithmetic modes and the
 * highlight colour of mode 50. */
struct lg_qd_blit_colours {
    RGBColor fore;
    RGBColor back;
    RGBColor op;
    RGBColor hilite;
    bool colourise;
};

/* Writes srcRect of src over dstRect of dst (rectangles of the same size,
 * in each image's own coordinates) with the low 7 bits of mode, only
 * inside the clip rectangles (destination coordinates; none given: no
 * cut). Rectangles outside either image are cut to it. Source and
 * destination may share memory. False when memory ran out (QDError -108,
 * nothing drawn). */
bool lg_qd_mem_blit(const lg_qd_pixels &src, const Rect &srcRect, const lg_qd_pixels &dst, const Rect &dstRect,
                    SInt16 mode, const Rect *clips, std::size_t clipCount, const lg_qd_blit_colours &colours);

/* Fills rect (destination coordinates, cut to the image) with one pixel
 * value. */
void lg_qd_mem_fill(const lg_qd_pixels &dst, const Rect &rect, UInt32 value);
/* Fills each box (device coordinates: x1 <= x < x2, y1 <= y < y2, the
 * image's (0, 0) at device (x0, y0)), cut to the image, with one pixel
 * value. */
void lg_qd_mem_fill_boxes(const lg_qd_pixels &dst, const lg_shape_box *boxes, SInt32 count, SInt32 x0, SInt32 y0,
                          UInt32 value);
/* Fills the frame of rect (image coordinates) drawn by a pen pw wide and ph
 * high with one pixel value, in one pass down its rows, when the image has
 * aligned 32-bit pixels, the frame lies in it and has an inside (pw and ph
 * at least 1, less than half its width and height); false, with nothing
 * written, otherwise. The same pixels as its four sides filled as boxes. */
bool lg_qd_mem_fill_frame(const lg_qd_pixels &dst, const Rect &rect, SInt32 pw, SInt32 ph, UInt32 value);

/* The colour of a pixel value in that image, and the value of the
 * closest colour it can hold (for indexed images the nearest entry by the
 * largest component difference, a later entry winning ties). */
RGBColor lg_qd_pixel_rgb(const lg_qd_pixels &img, UInt32 value);
UInt32 lg_qd_rgb_pixel(const lg_qd_pixels &img, const RGBColor &rgb);

#endif
