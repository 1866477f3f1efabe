/* The Window Manager's stand-ins of fake_xback.h, linked in place of its
 * pending stops: the drawable of a window, where a window lies on the
 * device, the colour table of a window, and what the round-rectangle
 * bottleneck and the scale ask of it. */
#include "tests/quickdraw/fake_xback.h"

#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/window.h"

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

CTabHandle lg_window_port_ctab(GrafPtr)
{
    return fake_xback().window_ctab;
}

lg_shape_drawable *lg_window_drawable_for_window(GrafPtr)
{
    return fake_xback().window_drawable;
}

lg_shape_drawable *lg_window_global_rect_to_drawable(const Rect *)
{
    return nullptr;
}

void lg_window_local_to_device(GrafPtr, const Rect *local, Rect *device)
{
    const lorvo_test::FakeXBack &f = fake_xback();
    *device = {static_cast<SInt16>(local->top + f.device_dy), static_cast<SInt16>(local->left + f.device_dx),
               static_cast<SInt16>(local->bottom + f.device_dy), static_cast<SInt16>(local->right + f.device_dx)};
}

GrafPtr lg_window_global_rect_to_window(const Rect *)
{
    return nullptr;
}

Boolean lg_window_rrect_default_button(GrafPtr, const Rect *)
{
    return 0;
}

void lg_window_set_scale(double scale)
{
    char b[32];
    std::snprintf(b, sizeof b, "window scale %.2f", scale);
    fake_xback().calls.push_back(b);
}
