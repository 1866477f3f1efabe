/* The X side of the tests that draw through the X back end, without X
 * types (the Toolbox's QuickDraw header and Xlib's cannot meet in one
 * file): the private display made the GUI layer's, and the questions the
 * tests ask the X server. */
#ifndef LORVO_TESTS_COMMON_X_DISPLAY_SUPPORT_H
#define LORVO_TESTS_COMMON_X_DISPLAY_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* Opens the fixture's display (once per process) and makes it the GUI
 * layer's display; false when it cannot be opened. x_display_close takes it
 * away from the GUI layer again. */
bool x_display_open(const std::string &fixture = "X11");
void x_display_close();
int x_display_depth();
/* Whether the X server still has the pixmap (or window). */
bool x_drawable_alive(std::uintptr_t xid);
/* The pixels of a rectangle of a drawable, row by row. */
std::vector<std::uint32_t> x_pixels(std::uintptr_t xid, int x, int y, int w, int h);
/* Fills a whole drawable with one pixel. */
void x_fill(std::uintptr_t xid, int w, int h, std::uint32_t pixel);

/* The reference drawings, with plain Xlib on a pixmap of that size filled
 * with `back`, drawn in `fore`; lines one pixel wide. */
enum class XRef { fill_rect, fill_arc, line };
std::vector<std::uint32_t> x_reference(XRef what, int w, int h, std::uint32_t back, std::uint32_t fore,
                                       const std::vector<int> &args);

/* The same reference with each (x, y, width, height) of rects filled. */
std::vector<std::uint32_t> x_reference_rects(int w, int h, std::uint32_t back, std::uint32_t fore,
                                             const std::vector<std::vector<int>> &rects);
/* Pixels of a drawable w wide as rows of '.' (back), '#' (fore), 'h'
 * (hilite) and '?' (anything else), for comparisons that show where they
 * differ. */
std::string x_picture(const std::vector<std::uint32_t> &p, int w, std::uint32_t back, std::uint32_t fore,
                      std::uint32_t hilite);
/* The pixels after the highlight of the box (left, top, right, bottom; the
 * right and bottom excluded): back and hilite exchanged inside, the rest
 * as it was. */
std::vector<std::uint32_t> x_hilited(std::vector<std::uint32_t> p, int w, const std::vector<int> &box,
                                     std::uint32_t back, std::uint32_t hilite);

/* The values of a drawable's graphics context that the tests check. */
struct XGcState {
    int function;
    unsigned long foreground;
    unsigned long background;
    int fill_style;
    int line_width;
    int ts_x_origin;
    int ts_y_origin;
};
XGcState x_gc_state(std::uintptr_t gc);
/* The 8 rows of the context's 8 x 8 stipple, most significant bit left;
 * empty without one. */
std::vector<std::uint8_t> x_gc_stipple(std::uintptr_t gc);

/* Writes a PNG of a drawable for a person to look at (ImageMagick's
 * convert): true when it was written. */
bool x_screenshot(std::uintptr_t xid, int w, int h, const std::string &png);

} // namespace lorvo_test

#endif
