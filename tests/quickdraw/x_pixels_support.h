/* The X side of the pixel suites, without X types (the X application is
 * x_app_support.h's): pixels of a drawable read back with XGetImage, an X
 * drawing straight into a drawable, and the counts of the X image calls
 * (wrapped at link time in the test executable). */
#ifndef LORVO_TESTS_QUICKDRAW_X_PIXELS_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_X_PIXELS_SUPPORT_H

#include "tests/quickdraw/x_app_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

struct XImageCalls {
    int put_images = 0;
    int shm_put_images = 0;
    int get_images = 0;
    int copy_areas = 0;
};
XImageCalls &x_image_calls();

/* Waits for the server to have done everything asked. */
void x_sync();
/* The pixel values of (x, y, w, h) of a drawable, row by row, read with
 * XGetImage; the read is not counted. */
std::vector<std::uint32_t> x_read_pixels(std::uintptr_t drawable, int x, int y, int w, int h);
/* Fills (x, y, w, h) of the drawable with one pixel value on the server. */
void x_fill(std::uintptr_t drawable, int x, int y, int w, int h, std::uint32_t pixel);

} // namespace lorvo_test

#endif
