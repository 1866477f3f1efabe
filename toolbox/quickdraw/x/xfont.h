/* The X font back end as QuickDraw's Font Manager and StdText reach it,
 * declared with plain C++ types only, so that both the X files (which
 * cannot include the Mac interface headers: both sides define Boolean,
 * Cursor, Region and Object) and the Mac side include it. An X font is an
 * opaque key. */
#ifndef LORVO_QUICKDRAW_X_XFONT_H
#define LORVO_QUICKDRAW_X_XFONT_H

#include <cstdint>
#include <vector>

/* The metrics of an X font in pixels, per Mac Roman character code. */
struct lg_shape_font_metrics {
    std::int16_t widths[256];
    std::int16_t ascent;
    std::int16_t descent;
    std::int16_t widMax;
    std::int16_t leading;
    /* The font's own size in pixels, which may differ from the size asked. */
    std::int16_t size;
};

/* The X server font nearest to the family (a Pascal string, its name), the
 * size in pixels (0: 12) and the face (bold and italic choose the weight
 * and slant): an opaque key held for the life of the display; 0 without a
 * display. */
std::uintptr_t lg_shape_font_open(const unsigned char *family, std::int16_t size, std::uint8_t face);
void lg_shape_font_get_metrics(std::uintptr_t font, lg_shape_font_metrics *out);
/* The XLFD name of the font, as a C string; "" for 0. */
const char *lg_shape_font_name(std::uintptr_t font);
/* Draws count Mac Roman characters with the font on an X drawable (a window
 * or pixmap id) with the baseline's left end at (x, y) in its pixels, in the
 * pixel values given; mode 0 (srcCopy) fills the background behind them. */
void lg_shape_text_draw(std::uintptr_t font, std::uintptr_t drawable, int x, int y, const unsigned char *text,
                        int count, std::uint32_t foreground, std::uint32_t background, std::int16_t mode);
/* The characters drawn with the font into a bitmap of their own, for the
 * ports that have no X drawable (offscreen worlds and other bit maps in
 * memory), which then copy it in as a glyph of a bitmap font is copied:
 * one bit per pixel, set where the glyphs ink, rows of row_bytes bytes
 * from the top, the leftmost pixel in the most significant bit. The
 * baseline lies ascent rows below the top; column 0 lies left columns
 * right of the pen (negative when a glyph reaches left of it). False, and
 * nothing made, without a display or for no characters. */
struct lg_shape_text_image {
    int width = 0;
    int height = 0;
    int ascent = 0;
    int left = 0;
    int row_bytes = 0;
    std::vector<std::uint8_t> bits;
};
bool lg_shape_text_raster(std::uintptr_t font, const unsigned char *text, int count, lg_shape_text_image *out);
/* The pattern of the server fonts to choose from (display.server_fonts):
 * read by the Mac side, which owns the configuration. */
const char *lg_shape_server_fonts_pattern();

#endif
