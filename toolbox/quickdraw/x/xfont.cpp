/* The X font back end: the X server fonts that draw the Mac font families,
 * chosen by the configuration's pattern of server fonts, measured per Mac
 * Roman character, and the drawing of text with them.
 *
 * A family maps to an X family by its name; the families of the System
 * that the X bitmap fonts lack get substitutes (Chicago: Helvetica bold,
 * Geneva: Helvetica, New York: Times, Monaco: Courier). Of the fonts that
 * the server lists for the family, weight and slant, a bitmap font of the
 * size or near it is taken before a font the server scales (see nearest);
 * a family the server does not have falls back to Helvetica, then to any
 * font it has. */

#include "toolbox/quickdraw/x/xfont.h"

#include "toolbox/gui/xapp.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Substitute {
    const char *mac;
    const char *x_family;
    bool bold;
};
constexpr Substitute kSubstitutes[] = {
    {"chicago", "helvetica", true}, {"geneva", "helvetica", false}, {"new york", "times", false},
    {"monaco", "courier", false},   {"times", "times", false},      {"helvetica", "helvetica", false},
    {"courier", "courier", false},
};

struct OpenFont {
    Display *display;
    XFontStruct *font;
    std::string name;
    lg_shape_font_metrics metrics;
};

/* Every font opened, for the life of the process (the keys handed out
 * point at these records). */
std::vector<std::unique_ptr<OpenFont>> &open_fonts()
{
    static std::vector<std::unique_ptr<OpenFont>> fonts;
    return fonts;
}

Display *display()
{
    return gui_globals.display;
}

/* Mac Roman's ellipsis. */
constexpr unsigned char kEllipsis = 0xC9;

/* Mac Roman to ISO 8859-1, by the GUI layer's own conversion; 0 where
 * Latin-1 has no such character. */
const std::array<std::uint8_t, 256> &latin1()
{
    static std::array<std::uint8_t, 256> table{};
    static bool made = false;
    if (!made) {
        for (int c = 0x20; c < 256; ++c) {
            const char in[2] = {static_cast<char>(c), 0};
            const char *out = gui_string_remap(in, 0, 0, 0, 0);
            table[static_cast<std::size_t>(c)] = out && out[0] && !out[1] ? static_cast<std::uint8_t>(out[0]) : 0;
        }
        made = true;
    }
    return table;
}

/* The fields of an XLFD name, without the leading empty one; fewer than
 * 14 when it is no XLFD name. */
std::vector<std::string> xlfd_fields(const std::string &name)
{
    std::vector<std::string> fields;
    if (name.empty() || name[0] != '-')
        return fields;
    std::size_t at = 1;
    while (true) {
        const std::size_t dash = name.find('-', at);
        fields.push_back(name.substr(at, dash == std::string::npos ? std::string::npos : dash - at));
        if (dash == std::string::npos)
            break;
        at = dash + 1;
    }
    return fields;
}

std::string join(const std::vector<std::string> &fields)
{
    std::string out;
    for (const std::string &f : fields)
        out += "-" + f;
    return out;
}

/* The configured pattern with the family, weight and slant given, any
 * size, Latin-1 encoded. */
std::string pattern(const std::string &family, const char *weight, const char *slant)
{
    const char *configured = lg_shape_server_fonts_pattern();
    std::vector<std::string> f = xlfd_fields(configured ? configured : "");
    if (f.size() != 14)
        f.assign(14, "*");
    f[1] = family;
    f[2] = weight;
    f[3] = slant;
    f[4] = "normal";
    f[6] = "*";
    f[7] = "*";
    f[12] = "iso8859";
    f[13] = "1";
    return join(f);
}

/* Whether a bitmap font of another size may serve a size: one pixel off.
 * Text a pixel smaller or larger than asked keeps its layout (QuickDraw
 * measures with the font it draws with), where a font the server scales
 * to the size draws small text badly, the thin stems of l and i lost at 9
 * pixels. Further off, the outline font at the size itself is better: at
 * the sizes that no bitmap font comes within a pixel of (but the tiniest)
 * it draws well, and a text measured at one scale keeps its proportions
 * at another. */
bool near_enough(int pixels, int size)
{
    return std::abs(pixels - size) <= 1;
}

/* The font of the listed ones that draws size pixels best; "" when the
 * pattern lists none. A bitmap font of that size comes first, then the
 * bitmap font nearest in size when it is near enough (of two as near, the
 * larger: a Mac font of 9 points is as tall and as wide as the X bitmap
 * fonts of 10 pixels, Geneva's lines 12 pixels apart, Monaco's characters
 * 6 pixels wide), then an outline font (a name with every size and resolution
 * 0) and then a bitmap font the server scales (size 0 at a resolution),
 * both asked at the size itself; the nearest bitmap font of any size is
 * the last resort. A name whose average width is 0 is one the server
 * makes of a scalable font at some size of its own: it is taken as
 * that scalable font. */
std::string nearest(Display *dpy, const std::string &pat, int size)
{
    int count = 0;
    char **names = XListFonts(dpy, pat.c_str(), 2000, &count);
    std::string bitmap, outline, scaled;
    int bitmap_size = 0;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> f = xlfd_fields(names[i]);
        if (f.size() != 14)
            continue;
        const int pixels = std::atoi(f[6].c_str());
        if (pixels > 0 && f[11] != "0") {
            const int distance = std::abs(pixels - size), best = std::abs(bitmap_size - size);
            if (bitmap.empty() || distance < best || (distance == best && pixels > bitmap_size)) {
                bitmap = names[i];
                bitmap_size = pixels;
            }
            continue;
        }
        const bool is_outline = f[8] == "0" && f[9] == "0";
        std::string &kind = is_outline ? outline : scaled;
        if (!kind.empty())
            continue;
        f[6] = std::to_string(size);
        f[7] = "*";
        f[10] = "*";
        kind = join(f);
    }
    if (names)
        XFreeFontNames(names);
    if (!bitmap.empty() && near_enough(bitmap_size, size))
        return bitmap;
    if (!outline.empty())
        return outline;
    if (!scaled.empty())
        return scaled;
    return bitmap;
}

lg_shape_font_metrics measure(Display *dpy, XFontStruct *font, int asked)
{
    lg_shape_font_metrics m{};
    const std::array<std::uint8_t, 256> &map = latin1();
    for (int c = 0; c < 256; ++c) {
        const unsigned x = map[static_cast<std::size_t>(c)];
        if (x == 0 || x < font->min_char_or_byte2 || x > font->max_char_or_byte2)
            continue;
        std::int16_t w = font->max_bounds.width;
        if (font->per_char) {
            const XCharStruct &cs = font->per_char[x - font->min_char_or_byte2];
            if (cs.width == 0 && cs.ascent == 0 && cs.descent == 0)
                continue;
            w = cs.width;
        }
        m.widths[c] = w;
    }
    /* Latin-1 has no ellipsis: it is drawn as three periods, and is as wide. */
    if (map[kEllipsis] == 0)
        m.widths[kEllipsis] = static_cast<std::int16_t>(3 * m.widths[static_cast<unsigned char>('.')]);
    m.ascent = static_cast<std::int16_t>(font->ascent);
    m.descent = static_cast<std::int16_t>(font->descent);
    m.widMax = font->max_bounds.width;
    m.leading = 0;
    m.size = static_cast<std::int16_t>(asked);
    /* The pixel size field of the font's own name. */
    unsigned long atom = 0;
    if (XGetFontProperty(font, XA_FONT, &atom)) {
        if (char *full = XGetAtomName(dpy, atom)) {
            const std::vector<std::string> f = xlfd_fields(full);
            if (f.size() == 14 && std::atoi(f[6].c_str()) > 0)
                m.size = static_cast<std::int16_t>(std::atoi(f[6].c_str()));
            XFree(full);
        }
    }
    return m;
}

GC text_gc(Display *dpy, Drawable d)
{
    static Display *gc_display = nullptr;
    static GC gc = nullptr;
    if (gc_display != dpy) {
        gc = XCreateGC(dpy, d, 0, nullptr);
        gc_display = dpy;
    }
    return gc;
}

/* Mac Roman characters as the server font's ISO 8859-1 ones; the ellipsis
 * is three periods, and any other character it has none for a space. */
std::vector<char> server_bytes(const unsigned char *text, int count)
{
    const std::array<std::uint8_t, 256> &map = latin1();
    std::vector<char> bytes;
    bytes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::uint8_t c = map[text[i]];
        if (c == 0 && text[i] == kEllipsis)
            bytes.insert(bytes.end(), 3, '.');
        else
            bytes.push_back(static_cast<char>(c ? c : ' '));
    }
    return bytes;
}

} // namespace

std::uintptr_t lg_shape_font_open(const unsigned char *family, std::int16_t size, std::uint8_t face)
{
    Display *dpy = display();
    if (!dpy)
        return 0;
    if (size <= 0)
        size = 12;
    std::string name;
    if (family)
        for (int i = 0; i < family[0]; ++i)
            name += static_cast<char>(std::tolower(family[1 + i]));
    std::string x_family = name;
    bool bold = (face & 0x01) != 0;
    for (const Substitute &s : kSubstitutes)
        if (name == s.mac) {
            x_family = s.x_family;
            bold = bold || s.bold;
        }
    for (std::size_t i = 0; i < x_family.size(); ++i)
        if (x_family[i] == '-' || x_family[i] == '*' || x_family[i] == '?')
            x_family[i] = ' ';
    const bool italic = (face & 0x02) != 0;
    const char *weight = bold ? "bold" : "medium";

    /* From the exact request to anything the server has. */
    std::string chosen;
    const std::string families[] = {x_family, "helvetica", "*"};
    for (const std::string &fam : families) {
        if (fam.empty())
            continue;
        static const std::vector<const char *> upright{"r", "*"}, slanted{"i", "o", "*"};
        for (const char *slant : italic ? slanted : upright) {
            chosen = nearest(dpy, pattern(fam, weight, slant), size);
            if (chosen.empty())
                chosen = nearest(dpy, pattern(fam, "*", slant), size);
            if (!chosen.empty())
                break;
        }
        if (!chosen.empty())
            break;
    }
    if (chosen.empty())
        chosen = "fixed";
    for (const auto &f : open_fonts())
        if (f->display == dpy && f->name == chosen)
            return reinterpret_cast<std::uintptr_t>(f.get());
    XFontStruct *font = XLoadQueryFont(dpy, chosen.c_str());
    if (!font && chosen != "fixed") {
        chosen = "fixed";
        font = XLoadQueryFont(dpy, chosen.c_str());
    }
    if (!font)
        return 0;
    lg_shape_font_metrics metrics = measure(dpy, font, size);
    /* The size the server lists the font at, when its name says. */
    const std::vector<std::string> fields = xlfd_fields(chosen);
    if (fields.size() == 14 && std::atoi(fields[6].c_str()) > 0)
        metrics.size = static_cast<std::int16_t>(std::atoi(fields[6].c_str()));
    auto rec = std::make_unique<OpenFont>(OpenFont{dpy, font, chosen, metrics});
    const auto key = reinterpret_cast<std::uintptr_t>(rec.get());
    open_fonts().push_back(std::move(rec));
    return key;
}

void lg_shape_font_get_metrics(std::uintptr_t font, lg_shape_font_metrics *out)
{
    if (!out)
        return;
    *out = font ? reinterpret_cast<const OpenFont *>(font)->metrics : lg_shape_font_metrics{};
}

const char *lg_shape_font_name(std::uintptr_t font)
{
    return font ? reinterpret_cast<const OpenFont *>(font)->name.c_str() : "";
}

void lg_shape_text_draw(std::uintptr_t font, std::uintptr_t drawable, int x, int y, const unsigned char *text,
                        int count, std::uint32_t foreground, std::uint32_t background, std::int16_t mode)
{
    if (!font || !drawable || !text || count <= 0)
        return;
    const auto *f = reinterpret_cast<const OpenFont *>(font);
    Display *dpy = f->display;
    const std::vector<char> bytes = server_bytes(text, count);
    GC gc = text_gc(dpy, static_cast<Drawable>(drawable));
    XSetFont(dpy, gc, f->font->fid);
    XSetForeground(dpy, gc, foreground);
    XSetBackground(dpy, gc, background);
    if (mode == 0)
        XDrawImageString(dpy, static_cast<Drawable>(drawable), gc, x, y, bytes.data(), static_cast<int>(bytes.size()));
    else
        XDrawString(dpy, static_cast<Drawable>(drawable), gc, x, y, bytes.data(), static_cast<int>(bytes.size()));
    XFlush(dpy);
}

bool lg_shape_text_raster(std::uintptr_t font, const unsigned char *text, int count, lg_shape_text_image *out)
{
    if (!font || !text || count <= 0 || !out)
        return false;
    const auto *f = reinterpret_cast<const OpenFont *>(font);
    Display *dpy = f->display;
    if (!dpy)
        return false;
    const std::vector<char> bytes = server_bytes(text, count);
    int direction = 0, ascent = 0, descent = 0;
    XCharStruct overall{};
    XTextExtents(f->font, bytes.data(), static_cast<int>(bytes.size()), &direction, &ascent, &descent, &overall);
    const int left = std::min(0, static_cast<int>(overall.lbearing));
    const int right = std::max(static_cast<int>(overall.width), static_cast<int>(overall.rbearing));
    const int top = std::max(f->font->ascent, static_cast<int>(overall.ascent));
    const int bottom = std::max(f->font->descent, static_cast<int>(overall.descent));
    const int width = right - left, height = top + bottom;
    if (width <= 0 || height <= 0)
        return false;
    /* A pixmap of depth 1 of its own: the text's GC serves the screen's depth. */
    const Pixmap p = XCreatePixmap(dpy, DefaultRootWindow(dpy), static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 1);
    GC gc = XCreateGC(dpy, p, 0, nullptr);
    XSetForeground(dpy, gc, 0);
    XFillRectangle(dpy, p, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSetForeground(dpy, gc, 1);
    XSetFont(dpy, gc, f->font->fid);
    XDrawString(dpy, p, gc, -left, top, bytes.data(), static_cast<int>(bytes.size()));
    XImage *image = XGetImage(dpy, p, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ZPixmap);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, p);
    if (!image)
        return false;
    out->width = width;
    out->height = height;
    out->ascent = top;
    out->left = left;
    out->row_bytes = (width + 15) / 16 * 2;
    out->bits.assign(static_cast<std::size_t>(out->row_bytes) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (XGetPixel(image, x, y) & 1)
                out->bits[static_cast<std::size_t>(y * out->row_bytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    XDestroyImage(image);
    return true;
}
