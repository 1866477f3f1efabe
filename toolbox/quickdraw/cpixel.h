/* One pixel of the current port, as a colour. */
#ifndef LORVO_QUICKDRAW_CPIXEL_H
#define LORVO_QUICKDRAW_CPIXEL_H

#include <mac/Quickdraw.h>

/* The colour of the pixel at local (h, v): of the pixel map's own table
 * for indexed pixels, the components of direct ones; a pixel outside the
 * port's pixels leaves rgb as it was. SetCPixel writes the closest value
 * the pixels can hold. */
void lg_qd_getcpixel(SInt16 h, SInt16 v, RGBColor *rgb);
void lg_qd_setcpixel(SInt16 h, SInt16 v, const RGBColor *rgb);

#endif
