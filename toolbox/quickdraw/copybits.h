/* CopyBits and its relatives: a rectangle of pixels from a bitmap or pixel
 * map to the current port's pixels (a window drawn by X, or memory), with
 * a transfer mode, a mask region, scaling and depth conversion; the
 * bits bottleneck StdBits that chooses the road; QDDone; the write-back
 * of pixels mirrored by X; the software rasteriser of shapes. */
#ifndef LORVO_QUICKDRAW_COPYBITS_H
#define LORVO_QUICKDRAW_COPYBITS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/quickdraw/blit.h"

void lg_qd_copybits(const BitMap *srcBits, const BitMap *dstBits, const Rect *srcRect, const Rect *dstRect,
                    SInt16 mode, RgnHandle maskRgn);
void lg_qd_copymask(const BitMap *srcBits, const BitMap *maskBits, const BitMap *dstBits, const Rect *srcRect,
                    const Rect *maskRect, const Rect *dstRect);
void lg_qd_copydeepmask(const BitMap *srcBits, const BitMap *maskBits, const BitMap *dstBits, const Rect *srcRect,
                        const Rect *maskRect, const Rect *dstRect, SInt16 mode, RgnHandle maskRgn);
void lg_qd_stdbits(const BitMap *srcBits, const Rect *srcRect, const Rect *dstRect, SInt16 mode, RgnHandle maskRgn);
/* The background colour of the GUI window of a port that is a window, for
 * copies when the application asked at start-up that CopyBits use the
 * GUI's colour; false for other ports. The Window Manager fills it when it
 * starts; empty, every copy takes the port's background. */
extern Boolean (*lg_qd_gui_background_hook)(GrafPtr port, RGBColor *rgb);
/* The pixels under rect (in the bits' coordinates) into the handle, sized
 * to rows of the depth's row bytes (1 bit: ((w + 15) >> 4) x 2; 2: ((w +
 * 7) >> 3) x 2; 4: ((w + 3) >> 2) x 2; 8: w rounded up to even; 16: w x
 * 2; 32: w x 4): what the X server shows for a window's bits (at the
 * screen's depth), else the memory pixels (of a mirrored world brought up
 * to date first). paramErr for no bits, handle or rectangle, an empty
 * one, or one past memory pixels' bounds; memFullErr when the handle
 * cannot grow. */
OSErr lg_darudivo_bitmap_to_memory(const BitMap *bits, const Rect *rect, Handle handle);
/* Flushes X output and writes back the port's X-mirrored pixels; true. */
Boolean lg_qd_qddone(GrafPtr port);

/* The pixels of a BitMap, a PixMap (rowBytes top bits 10) or a colour
 * port's pixel map (top bits 11, the BitMap at its portPixMap): base
 * address (the block of an unlocked offscreen pixel handle), row bytes,
 * bounds, depth, colour table, byte order. Pixels at ScrnBase take the
 * current device's depth and table. False for bits that cannot be drawn:
 * nil, purged, empty bounds, rows too short for the width, component
 * sizes that do not fit the pixel size, and (with needBase) no pixels. */
bool lg_qd_bits_pixels(const BitMap *bits, lg_qd_pixels *out, bool needBase = true);
/* lg_qd_flush_bits for pixels already described: brings them up to date
 * from the X pixmap that mirrors them, which then goes. */
void lg_qd_flush_pixels(const lg_qd_pixels &px);

/* The BitMap through which a port's pixels are reached: its portBits, or
 * for a colour port the BitMap view of its portPixMap. */
const BitMap *lg_qd_port_bits(GrafPtr port);

#endif
