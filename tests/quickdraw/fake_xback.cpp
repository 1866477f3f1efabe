/* The recording stand-ins of fake_xback.h, linked in place of the pending
 * stops of the X back end, the pixels, the pictures and the Window
 * Manager. */
#include "tests/quickdraw/fake_xback.h"

#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <cstdio>
#include <string>

namespace lorvo_test {

FakeXBack &fake_xback()
{
    static FakeXBack state;
    return state;
}

} // namespace lorvo_test

using lorvo_test::fake_xback;

/* A fake shape is its description. */
struct lg_shape {
    std::string what;
};
struct lg_shape_ink {
    bool drawable;
};

namespace {

lg_shape_ink ink_with{true}, ink_without{false};

std::string rect_text(const Rect *r)
{
    char b[64];
    std::snprintf(b, sizeof b, "%d,%d,%d,%d", r->top, r->left, r->bottom, r->right);
    return b;
}

lg_shape *make(const std::string &what)
{
    fake_xback().calls.push_back("make " + what);
    ++fake_xback().live_shapes;
    return new lg_shape{what};
}

} // namespace

lg_shape *lg_shape_rect(const Rect *r)
{
    return make("rect " + rect_text(r));
}

lg_shape *lg_shape_oval(const Rect *r)
{
    return make("oval " + rect_text(r));
}

lg_shape *lg_shape_rrect(const Rect *r, SInt16 w, SInt16 h)
{
    return make("rrect " + rect_text(r) + " " + std::to_string(w) + "," + std::to_string(h));
}

lg_shape *lg_shape_arc(const Rect *r, SInt16 start, SInt16 angle)
{
    return make("arc " + rect_text(r) + " " + std::to_string(start) + "," + std::to_string(angle));
}

lg_shape *lg_shape_poly(const Point *points, SInt32 count)
{
    std::string s = "poly";
    for (SInt32 i = 0; i < count; ++i)
        s += " " + std::to_string(points[i].h) + ":" + std::to_string(points[i].v);
    return make(s);
}

void lg_shape_free(lg_shape *shape)
{
    --fake_xback().live_shapes;
    delete shape;
}

void lg_shape_draw(lg_shape_ink *, lg_shape *shape)
{
    fake_xback().calls.push_back("draw " + shape->what);
    lg_shape_error = fake_xback().draw_error;
}

Boolean lg_shape_ink_has_drawable(const lg_shape_ink *ink)
{
    return ink->drawable ? 1 : 0;
}

SInt16 lg_shape_preferred_pixel_byte_order()
{
    return 1;
}

lg_shape_ink *lg_qd_state_from_port(GrafVerb verb)
{
    fake_xback().calls.push_back("ink " + std::to_string(verb));
    switch (fake_xback().ink) {
    case lorvo_test::FakeXBack::Ink::drawable: return &ink_with;
    case lorvo_test::FakeXBack::Ink::pixels: return &ink_without;
    default: return nullptr;
    }
}

lg_shape_drawable *lg_qd_drawable(const BitMap *, Boolean, SInt32)
{
    fake_xback().calls.push_back("mirror");
    return nullptr;
}

lg_shape *lg_qd_rgn_shape(RgnHandle, Boolean)
{
    return make("rgn");
}

void lg_qd_rgn_append_shape(Handle, lg_shape *shape)
{
    fake_xback().calls.push_back("region " + shape->what);
}

void lg_qd_tile_bits(lg_shape_ink *, lg_shape *shape)
{
    fake_xback().calls.push_back("tile " + shape->what);
}

void lg_qd_synchronize_color_table(GDHandle)
{
    fake_xback().calls.push_back("synchronize");
}

void lg_qd_pic_record(Handle, UInt16 opcode, const void *, std::size_t size)
{
    char b[48];
    std::snprintf(b, sizeof b, "picture 0x%02X %zu", opcode, size);
    fake_xback().calls.push_back(b);
}

GrafPtr lg_window_global_rect_to_window(const Rect *)
{
    return nullptr;
}

Boolean lg_window_rrect_default_button(GrafPtr, const Rect *)
{
    return 0;
}

Boolean lg_qd_text_target(GrafPtr, std::uintptr_t *drawable, SInt32 *dx, SInt32 *dy, std::uint32_t *fg,
                          std::uint32_t *bg)
{
    const lorvo_test::FakeXBack &f = fake_xback();
    if (!f.text_drawable)
        return 0;
    *drawable = f.text_drawable;
    *dx = f.text_dx;
    *dy = f.text_dy;
    *fg = f.text_foreground;
    *bg = f.text_background;
    return 1;
}

void lg_window_set_scale(double scale)
{
    char b[32];
    std::snprintf(b, sizeof b, "window scale %.2f", scale);
    fake_xback().calls.push_back(b);
}
