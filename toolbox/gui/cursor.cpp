/* GUI cursors: a Mac cursor (16 x 16 image and mask with a hot spot) or a
 * standard kind made into an X cursor. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <X11/cursorfont.h>
#include <Xm/MenuShell.h>

#include <cstdlib>

// Turns a bitmap with a hot spot, or a kind number, into an X cursor held in one record. The image
// and the hot spot may arrive in either order: each setter tries the build, which does nothing
// until a display, an image and a non-negative hot spot are all there. Kinds bypass the bitmap,
// except -1, which supplies its own blank one. Bitmaps are borrowed, not copied, so the caller's
// bytes must stay readable until the build has run.
struct gui_cursor {
    const std::uint8_t *image; /* 32 bytes, Mac bitmap order */
    const std::uint8_t *mask;
    std::int16_t hot[2];       /* x, y; -1 until given */
    std::int32_t kind;         /* standard kind of attribute 3; 0 for a bitmap cursor */
    Cursor x_cursor;
    bool ours;                 /* x_cursor was made here (the menu cursor is Motif's) */
};

namespace {

/* The image and mask of the invisible cursor. */
const std::uint8_t kNoPixels[32] = {};

void forget(gui_cursor *c)
{
    // Motif's menu cursor is shared, so it is only let go of here, never freed.
    if (c->x_cursor && c->ours && gui_globals.display)
        XFreeCursor(gui_globals.display, c->x_cursor);
    c->x_cursor = None;
    c->ours = false;
}

XColor parse(Display *display, const char *name)
{
    XColor colour{};
    if (!XParseColor(display, DefaultColormap(display, DefaultScreen(display)), name, &colour))
        lg_error("build_x_cursor: could not parse color '%s'", name);
    return colour;
}

void build(gui_cursor *c)
{
    Display *display = gui_globals.display;
    if (!display || c->x_cursor || c->hot[0] < 0 || c->hot[1] < 0 || !c->image)
        return;
    char image[32], mask[32];
    for (int i = 0; i < 32; ++i) {
        // Mac bitmaps keep the leftmost pixel in the high bit (0x80), while XCreateBitmapFromData
        // expects it in the low bit (0x01).
        const std::uint8_t bits = gui_icon_mirror(c->image[i]);
        image[i] = static_cast<char>(bits);
        /* Every black pixel of the image is opaque, whatever the mask. */
        mask[i] = static_cast<char>(bits | (c->mask ? gui_icon_mirror(c->mask[i]) : 0));
    }
    const Window root = DefaultRootWindow(display);
    Pixmap image_bits = XCreateBitmapFromData(display, root, image, 16, 16);
    Pixmap mask_bits = XCreateBitmapFromData(display, root, mask, 16, 16);
    XColor black = parse(display, "black");
    XColor white = parse(display, "white");
    c->x_cursor = XCreatePixmapCursor(display, image_bits, mask_bits, &black, &white,
                                      static_cast<unsigned>(c->hot[0]), static_cast<unsigned>(c->hot[1]));
    c->ours = true;
    // The server keeps what the cursor needs, so both pixmaps can go at once.
    XFreePixmap(display, image_bits);
    XFreePixmap(display, mask_bits);
}

void set_kind(gui_cursor *c, std::int32_t kind)
{
    c->kind = kind;
    static const unsigned kFontCursor[] = {XC_xterm, XC_crosshair, XC_plus, XC_watch};
    Display *display = gui_globals.display;
    if (kind == -1) {
        forget(c);
        // Build refuses a negative hot spot, so one is given even though nothing shows.
        c->hot[0] = c->hot[1] = 0;
        c->image = c->mask = kNoPixels;
        build(c);
    } else if (kind == 0) {
        if (!display)
            return;
        forget(c);
        /* Motif makes the menu cursor once per display and keeps it. */
        c->x_cursor = XmGetMenuCursor(display);
        c->ours = false;
    } else if (kind >= 1 && kind <= 4) {
        if (!display)
            return;
        forget(c);
        // Kinds count from 1: kind 4 takes entry 3, XC_watch.
        c->x_cursor = XCreateFontCursor(display, kFontCursor[kind - 1]);
        c->ours = true;
    }
}

} // namespace

gui_cursor *gui_cursor_create()
{
    gui_cursor *c = static_cast<gui_cursor *>(std::calloc(1, sizeof(gui_cursor)));
    if (!c)
        lg_error("%s: out of memory", "gui_cursor_create");
    // Zero is a valid hot spot, so calloc's zeros would not mark it as missing.
    c->hot[0] = c->hot[1] = -1;
    return c;
}

void gui_cursor_set(gui_cursor *c, int attribute, std::intptr_t value, std::intptr_t second)
{
    if (!c)
        return;
    switch (attribute) {
    case 0: {
        const std::int16_t *hot = reinterpret_cast<const std::int16_t *>(value);
        if (!hot)
            return;
        c->hot[0] = hot[0];
        c->hot[1] = hot[1];
        build(c);
        break;
    }
    case 1:
        c->image = reinterpret_cast<const std::uint8_t *>(value);
        c->mask = reinterpret_cast<const std::uint8_t *>(second);
        // The old cursor must go first, as build returns early while one exists. A null mask is
        // allowed: the black pixels alone are then opaque.
        forget(c);
        build(c);
        break;
    case 3:
        set_kind(c, static_cast<std::int32_t>(value));
        break;
    default:
        break;
    }
}

std::intptr_t gui_cursor_get(gui_cursor *c, int attribute)
{
    if (!c)
        return 0;
    switch (attribute) {
    // This points into the record itself, so it is good only until gui_cursor_free.
    case 0: return reinterpret_cast<std::intptr_t>(c->hot);
    case 1: return reinterpret_cast<std::intptr_t>(c->image);
    case 3: return c->kind;
    default: return 0;
    }
}

void gui_cursor_free(gui_cursor *c)
{
    if (!c)
        return;
    // Cleared before the record is freed, so that the global is not left pointing at freed memory.
    if (gui_globals.current_cursor == c)
        gui_globals.current_cursor = nullptr;
    forget(c);
    std::free(c);
}

Cursor gui_cursor_x_cursor(gui_cursor *c)
{
    // None also comes back while a bitmap cursor still waits for its image or hot spot.
    return c ? c->x_cursor : None;
}
