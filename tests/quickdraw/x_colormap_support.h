/* The test's own view of the application colormap on the private X server,
 * in plain C++ types (the X headers and the Mac ones cannot meet in one
 * file). */
#ifndef LORVO_TESTS_QUICKDRAW_X_COLORMAP_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_X_COLORMAP_SUPPORT_H

#include <cstdint>
#include <string>

namespace lorvo_test {

/* Another client on that display takes a read-only cell of the default
 * colormap for each colour (16-bit components) and keeps its connection
 * open; the cells' pixels are returned, empty on failure. */
std::string xcm_hold_cells(const std::string &display, const std::uint16_t (*rgb)[3], int count,
                           std::uint32_t *pixels);

/* The 16-bit components of a pixel of the application's colormap, and the
 * significant bits of the visual's components. */
void xcm_query(std::uint32_t pixel, std::uint16_t rgb[3]);
int xcm_bits_per_rgb();

} // namespace lorvo_test

#endif
