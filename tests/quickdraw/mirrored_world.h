/* An offscreen world whose pixels an X pixmap mirrors, as QuickDraw keeps a
 * mirror of the offscreen pixels X draws in: the drawing state finds the
 * pixmap through the table of mirrored base addresses, and text and shapes
 * go to X. What was drawn is read back from the pixmap. */
#ifndef LORVO_TESTS_QUICKDRAW_MIRRORED_WORLD_H
#define LORVO_TESTS_QUICKDRAW_MIRRORED_WORLD_H

#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>

#include <cstdint>
#include <vector>

struct lg_shape_drawable;

namespace lorvo_test {

class MirroredWorld {
public:
    MirroredWorld() = default;
    MirroredWorld(const MirroredWorld &) = delete;
    MirroredWorld &operator=(const MirroredWorld &) = delete;
    ~MirroredWorld() { dispose(); }

    /* Makes a world of that size and depth (table nil: the depth's
     * default) with its mirror, and makes it the current port in the text
     * style of the port current before; false when it cannot. */
    bool make(SInt16 width, SInt16 height, SInt16 depth, CTabHandle table = nullptr);
    /* The mirror and the world go; the port and device current before
     * come back. */
    void dispose();

    GWorldPtr world() const { return world_; }
    GrafPtr port() const { return reinterpret_cast<GrafPtr>(world_); }
    /* The mirror, nil once QuickDraw has dropped it (a software write into
     * the world's memory writes it back and drops it). */
    lg_shape_drawable *drawable() const;
    /* The X pixmap of the mirror as made. */
    std::uintptr_t xid() const { return xid_; }
    /* The pixel values of (x, y, w, h) of the world's memory, row by row
     * (at 32 bits without the alpha byte), and every pixel of it set to
     * one value: for when the mirror is gone and memory holds the pixels. */
    std::vector<std::uint32_t> memory_pixels(int x, int y, int w, int h) const;
    void fill_memory(std::uint32_t pixel);
    /* Why make failed: NewGWorld's error, or 1 when X gave no pixmap. */
    int error() const { return error_; }

private:
    GWorldPtr world_ = nullptr;
    std::uintptr_t xid_ = 0;
    int error_ = 0;
    CGrafPtr saved_port_ = nullptr;
    GDHandle saved_device_ = nullptr;
};

} // namespace lorvo_test

#endif
