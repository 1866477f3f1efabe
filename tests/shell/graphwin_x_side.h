/* The X side of the graph window suite, in plain types (Xlib's header and
 * the Toolbox's cannot meet in one file): the pixels of a window as the X
 * server holds them. */
#ifndef LORVO_TESTS_SHELL_GRAPHWIN_X_SIDE_H
#define LORVO_TESTS_SHELL_GRAPHWIN_X_SIDE_H

#include <cstdint>
#include <vector>

namespace lorvo_test {

/* The pixels of a rectangle of an X window (or pixmap), row by row, after
 * the server has done everything asked of it. */
std::vector<std::uint32_t> gw_pixels(std::uintptr_t xid, int x, int y, int w, int h);
/* The black and white pixels of the default screen. */
std::uint32_t gw_black();
std::uint32_t gw_white();
/* Where the top-level window holding the X window `over` (its frame, when
 * a window manager gave it one, and its border) lies in the coordinates
 * of the window `in`; false when the server does not know them. */
bool gw_covered_rect(std::uintptr_t over, std::uintptr_t in, int *x, int *y, int *w, int *h);

} // namespace lorvo_test

#endif
