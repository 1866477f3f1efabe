/* The application's own widgets that windows are placed in, and what the
 * server shows of them, in plain types (the Mac headers and Xlib's cannot
 * meet in one file). */
#ifndef LORVO_TESTS_UI_WINDOW_PARENT_X_SIDE_H
#define LORVO_TESTS_UI_WINDOW_PARENT_X_SIDE_H

#include <cstdint>
#include <vector>

struct gui_window;

namespace lorvo_test {

/* A top-level shell of the application at (x, y) holding a drawing area
 * of the size given, realized and mapped; false when it never showed. */
struct HostWidgets {
    void *shell = nullptr;
    void *area = nullptr;
};
bool wp_make_host(int x, int y, int width, int height, HostWidgets *out);
void wp_destroy_host(const HostWidgets &host);
/* A drawing area of the size given at (x, y) inside a host's widget,
 * once the server shows it; nil when it never showed. */
void *wp_add_area(void *parent, int x, int y, int width, int height);
/* Whether the widget is a Motif drop site. */
bool wp_drop_site(void *widget);
/* The widget's X window, and the parent widget of a GUI window's shell
 * (nil without a shell). */
std::uintptr_t wp_window_of(void *widget);
void *wp_shell_parent(gui_window *window);
/* The decorations word of the _MOTIF_WM_HINTS of a GUI window's shell as
 * the server holds it; -1 when the shell carries none. */
long wp_decorations(gui_window *window);
/* The desktop icon of a GUI window as Mac bitmap bytes (32 rows of 4,
 * a black pixel a set bit), read from the server; empty when it has none. */
std::vector<unsigned char> wp_icon_bits(gui_window *window);
/* Has the server send the window an exposure of (x, y, w, h). */
void wp_expose(std::uintptr_t window, int x, int y, int width, int height);

} // namespace lorvo_test

#endif
