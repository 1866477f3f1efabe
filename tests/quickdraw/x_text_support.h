/* The test's own view of the private X server, for the text suite: plain
 * C++ types only, as the suite also includes the Mac interfaces (the X
 * headers and the Mac ones cannot meet in one file). */
#ifndef LORVO_TESTS_QUICKDRAW_X_TEXT_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_X_TEXT_SUPPORT_H

#include <cstdint>
#include <string>

namespace lorvo_test {

/* Starts the real X application on the display (the X font back end draws
 * and measures on its connection, which the test shares); false when it
 * cannot. */
bool xtext_open(const std::string &display_name);
void xtext_close();

/* A pixmap of the screen's depth, filled with black or white. */
std::uintptr_t xtext_pixmap(int width, int height, bool black);
void xtext_free_pixmap(std::uintptr_t pixmap);
/* Fills a drawable of that size with black or white. */
void xtext_fill(std::uintptr_t drawable, int width, int height, bool black);
int xtext_depth();
std::uint32_t xtext_black();
std::uint32_t xtext_white();
/* The pixel at (x, y) of a drawable, after every request is done. */
std::uint32_t xtext_pixel(std::uintptr_t drawable, int x, int y);
/* How many pixels of the rectangle (x0, y0) to (x1, y1), ends excluded,
 * are of that pixel value. */
int xtext_count(std::uintptr_t drawable, int x0, int y0, int x1, int y1, std::uint32_t pixel);

/* The number of the next request on the connection the X back end shares
 * with the test: how many requests were sent between two readings. */
unsigned long xtext_next_request();

/* What Xlib says of a font by its name: the width of Latin-1 text, its
 * ascent and descent. */
int xtext_width(const std::string &font, const std::string &text);
void xtext_extents(const std::string &font, int *ascent, int *descent);

/* Whether the X server of that display loads the font of that name, asked
 * on a connection of the test's own. */
bool xtext_font_loads(const std::string &display_name, const std::string &font);

} // namespace lorvo_test

#endif
