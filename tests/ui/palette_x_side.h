/* What another client of the display sees of a window's pixels and of the
 * colormap cells behind them, in plain types (the Mac headers and Xlib's
 * cannot meet in one file). */
#ifndef LORVO_TESTS_UI_PALETTE_X_SIDE_H
#define LORVO_TESTS_UI_PALETTE_X_SIDE_H

#include <cstdint>
#include <string>

namespace lorvo_test {

/* Opens the second client on the fixture's display; false when it cannot. */
bool px_open(const char *fixture);
/* The pixel value at (x, y) of an X window, read with XGetImage once the
 * application's requests have reached the server. */
std::uint32_t px_pixel(std::uintptr_t window, int x, int y);
/* The colour of a cell of the window's colormap as the server holds it. */
void px_cell(std::uintptr_t window, std::uint32_t pixel, std::uint16_t rgb[3]);
/* How far a cell's component may lie from the one stored into it: the
 * server keeps only the visual's significant bits. */
int px_cell_tolerance();
/* The class of the window's visual: "PseudoColor", "TrueColor" ... */
std::string px_visual_class(std::uintptr_t window);

} // namespace lorvo_test

#endif
