/* QuickDraw's slots for the managers above it, each holding its empty
 * answer until its manager fills it. */
#include "toolbox/quickdraw/qd_hooks.h"

lg_qd_hook_table lg_qd_hooks = {
    .set_screen_scale = [](double) {},
    .global_rect_to_window = [](const Rect *) -> GrafPtr { return nullptr; },
    .drawable_for_window = [](GrafPtr) -> lg_shape_drawable * { return nullptr; },
    .global_rect_to_drawable = [](const Rect *) -> lg_shape_drawable * { return nullptr; },
    .local_to_device = [](GrafPtr, Point, lg_qd_device_rect *) -> SInt16 { return 72; },
    .rrect_default_button = [](GrafPtr, const Rect *) -> Boolean { return false; },
    .port_ctab = [](GrafPtr) -> CTabHandle { return nullptr; },
    .using_native_alerts = [](Boolean *shortcuts) -> Boolean {
        if (shortcuts)
            *shortcuts = false;
        return false;
    },
};
