/* The X side of the pixel suites, without X types (the X application is
 * x_app_support.h's): pixels of a drawable read back with XGetImage, an X
 * drawing straight into a drawable, and the counts of the X image calls
 * (wrapped at link time in the test executable). */
#ifndef LORVO_TESTS_QUICKDRAW_X_PIXELS_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_X_PIXELS_SUPPORT_H

#include "tests/quickdraw/x_app_support.h"

#include <cstdint>
#include <string>
#include <thread>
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

/* The server held by another client (a server grab) from construction
 * until ms milliseconds later: it processes no request of the program's
 * meanwhile, so what the program does then comes before the server's
 * work on what it sent. wait() returns once the server is free again. */
class XServerHeld {
public:
    explicit XServerHeld(int ms);
    ~XServerHeld();
    XServerHeld(const XServerHeld &) = delete;
    XServerHeld &operator=(const XServerHeld &) = delete;
    bool holding() const { return other_ != nullptr; }
    void wait();

private:
    void *other_ = nullptr;
    std::thread releaser_;
};

} // namespace lorvo_test

#endif
