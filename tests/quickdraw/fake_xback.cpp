/* The recording stand-ins of fake_xback.h, linked in place of the pending
 * stops of the port-to-X bridge, the drawing, the pixels, the pictures and
 * the Window Manager. Shapes and regions are the real ones. */
#include "tests/quickdraw/fake_xback.h"

#include "tests/quickdraw/x_shape_describe.h"

#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/ink.h"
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

/* The ink the stand-in of lg_qd_state_from_port answers: the real record,
 * its drawable an address that is never drawn on (the drawing itself is a
 * stand-in here), or nil for pixels only. */
lg_shape_ink ink_with = [] {
    lg_shape_ink k{};
    static int marker;
    k.drawable = reinterpret_cast<lg_shape_drawable *>(&marker);
    return k;
}();
lg_shape_ink ink_without{};

void lg_shape_draw(lg_shape_ink *, lg_shape *shape)
{
    fake_xback().calls.push_back("draw " + lorvo_test::describe_shape(shape));
    lg_shape_error = fake_xback().draw_error;
}

Boolean lg_shape_ink_has_drawable(const lg_shape_ink *ink)
{
    return ink->drawable ? 1 : 0;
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

void lg_qd_tile_bits(lg_shape_ink *, lg_shape *shape)
{
    fake_xback().calls.push_back("tile " + lorvo_test::describe_shape(shape));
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
