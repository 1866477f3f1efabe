/* The X side of the check of the editor's menu bar and cursor, without X
 * types: the Motif menu bar's titles and the items of their panes as the
 * user sees them, the label Motif shows for a Mac text, and the cursor
 * image that the X server shows (XFixes). */
#ifndef LORVO_TESTS_SHELL_MENUBAR_X_SIDE_H
#define LORVO_TESTS_SHELL_MENUBAR_X_SIDE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* An item of a pane: a separator, or a button with its label, its
 * accelerator text and whether it opens a submenu. */
struct XMenuEntry {
    bool separator = false;
    bool cascade = false;
    std::string label;
    std::string accelerator;
};

/* The cascade buttons of the menu bar, left to right. */
std::vector<std::uintptr_t> x_bar_cascades();
/* The label a widget shows, and its name. */
std::string x_widget_label(std::uintptr_t widget);
std::string x_widget_name(std::uintptr_t widget);
/* The items of the pane that a cascade button opens, in order. */
std::vector<XMenuEntry> x_pane_entries(std::uintptr_t cascade);
/* The widget of the index-th item (0 first) of a cascade's pane, or 0. */
std::uintptr_t x_pane_widget(std::uintptr_t cascade, std::size_t index);
/* The label Motif shows for a Mac Roman text. */
std::string x_label_of(const std::string &mac_text);

/* The cursor the server shows now: ARGB pixels, row by row. */
struct XCursorSeen {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> pixels;
};
bool x_cursor_seen(XCursorSeen *out);

/* The cascade of the menu bar that keyboard traversal has reached, or 0. */
std::uintptr_t x_bar_traversed();
/* A round trip to the server: every event it had sent by then stands in
 * the program's Xlib queue. */
void x_round_trip();
/* Nothing stands in the program's Xlib queue. */
bool x_queue_empty();

/* The top-level of a window of the GUI layer is mapped and viewable: a
 * click sent before would fall on what lies under it. */
bool x_gui_window_viewable(void *gui_window);
/* Keys typed now reach the window: the server's input focus is on its
 * top-level (or a window inside it), or follows the pointer and the
 * pointer stands inside it. */
bool x_gui_window_has_keyboard(void *gui_window);

} // namespace lorvo_test

#endif
