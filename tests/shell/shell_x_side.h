/* The X side of the shell's window suites, in plain types (the Mac headers
 * and Xlib's cannot meet in one file). */
#ifndef LORVO_TESTS_SHELL_SHELL_X_SIDE_H
#define LORVO_TESTS_SHELL_SHELL_X_SIDE_H

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* The pixels of (x, y, w, h) of an X drawable as 0xRRGGBB, read with
 * XGetImage after the application's requests are done. */
std::vector<std::uint32_t> sx_rgb_pixels(std::uintptr_t xid, int x, int y, int w, int h);
/* Writes a PNG of the drawable (xwd piped to convert). */
bool sx_screenshot(std::uintptr_t xid, const std::string &png);

} // namespace lorvo_test

#endif
