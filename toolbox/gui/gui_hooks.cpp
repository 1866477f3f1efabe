/* The GUI layer's slots for the managers above it, each holding its empty
 * answer until its manager fills it. */
#include "toolbox/gui/gui_hooks.h"

#include "toolbox/core/gui_attributes.h"
#include "toolbox/gui/gui.h"

#include <mac/MacTypes.h>

namespace {

/* The pointer's place on the screen, as the GUI knows it. */
GrafPort *no_window_under_mouse(Point *point)
{
    // A nil point is allowed: the caller then learns just that there is no window.
    if (point) {
        // The stored pair runs across first, down second, while a Point holds v before h, hence
        // the swap: a pair of 300, 40 becomes v 40, h 300. With no pair stored, both coordinates
        // come out 0.
        const auto *p = reinterpret_cast<const SInt16 *>(gui_app_get(kGaPointer));
        *point = Point{p ? p[1] : SInt16{0}, p ? p[0] : SInt16{0}};
    }
    return nullptr;
}

} // namespace

// Lambdas without captures turn into plain function pointers, so a manager can later assign its
// own function to a slot. The entries must keep the order of the struct's members, and a slot
// added to the struct without an entry here would start nil instead of holding an empty answer.
lg_gui_hook_table lg_gui_hooks = {
    .window_mouse = [](void *, std::uint32_t, std::int16_t, std::int16_t, std::intptr_t) {},
    .window_calcvisrgn = [](gui_window *) {},
    .window_update_drawable = [](gui_window *) {},
    .window_new_focus = [](gui_window *) {},
    .window_dismiss = [](gui_window *) {},
    .window_new_rect = [](gui_window *) {},
    .window_update = [](gui_window *, std::int16_t, std::int16_t, std::int16_t, std::int16_t) {},
    .window_iconified_state = [](gui_window *, int) {},
    .window_dragndrop = [](std::int32_t, AuxWinRec **, std::intptr_t, std::intptr_t) {},
    .window_under_mouse = no_window_under_mouse,
    .front_window = []() -> GrafPort * { return nullptr; },
    .window_variant = [](GrafPort *) -> std::int16_t { return 0; },
    .change_active = [](GrafPort *, GrafPort *) {},
    .check_update = [](EventRecord *) -> unsigned char { return 0; },
    .tracker_flush = [](std::uintptr_t) {},
    .control_destroyed = [](gui_control *) {},
    .take_down_primary_selection = [] {},
    .menu_post_quit = [] {},
    .menu_change_menu = [](gui_menu *) -> char ** { return nullptr; },
    .menu_generate = [](gui_menu *) {},
    .draw_menu_bar = [] {},
    .menu_record_choice = [](std::int32_t) {},
    .menu_record_menu = [](std::intptr_t) {},
};
