/* The X side of the dialog tests, without X types: the native alert boxes
 * as the window system shows them. */
#ifndef LORVO_TESTS_UI_DIALOGS_X_SIDE_H
#define LORVO_TESTS_UI_DIALOGS_X_SIDE_H

#include <cstdint>
#include <functional>
#include <string>

namespace lorvo_test {

/* The message box of the native alert at depth (1 the outermost), or 0. */
std::uintptr_t x_alert_box(int depth);
/* Its n-th button (from 1), or 0. */
std::uintptr_t x_alert_button(int depth, int n);
/* The label of a push button. */
std::string x_button_label(std::uintptr_t button);
/* Whether the button is the box's default one. */
bool x_alert_is_default(int depth, std::uintptr_t button);
/* The box's message text, and its Motif dialog type (XmDIALOG_*). */
std::string x_alert_message(int depth);
int x_alert_type(int depth);
/* Asks the box's shell to close as a window manager does: a
 * WM_DELETE_WINDOW client message sent with XSendEvent. */
void x_alert_close_by_wm(int depth);
/* Whether the box's shell is viewable. */
bool x_alert_viewable(int depth);
/* The box's shell in root coordinates, and the screen's width. */
void x_alert_extent(int depth, int *x, int *width, int *screen_width);

/* ---- Dialog windows (a Mac window's GUI window, as gui_window *) ---- */

/* The root position of a point of the window's canvas. */
void x_canvas_root_point(void *gui_window, int x, int y, int *rx, int *ry);
/* How many pixels of the canvas's rectangle (canvas coordinates) are dark
 * (each of red, green and blue below half), as the server has them. */
int x_dark_pixels(void *gui_window, int left, int top, int right, int bottom);
/* What a widget of the canvas found by name shows: whether it exists and
 * is managed, and its place. */
struct XCanvasWidget {
    bool found = false, managed = false;
    int x = 0, y = 0, width = 0, height = 0;
};
XCanvasWidget x_canvas_widget(void *gui_window, const char *name);
/* The size of the canvas. */
void x_canvas_size(void *gui_window, int *width, int *height);
/* Writes a PNG of the window's shell (xwd | convert); whether it did. */
bool x_window_png(void *gui_window, const std::string &png);
/* The X window of the window's shell, 0 before it is realized. */
std::uintptr_t x_shell_window(void *gui_window);
/* Whether the window's shell is viewable on the server. */
bool x_window_viewable(void *gui_window);
/* Whether it is viewable and every exposure of its canvas that the server
 * had sent has been taken from the queue (handled, or taken by the loop to
 * handle): what the window must be before it is clicked or typed into. */
bool x_window_drawn(void *gui_window);

/* ---- Waits on the application's loop ---------------------------------- */

/* Handles what the server sends the application (one round trip, then
 * gui_dispatch) until done() holds, ms milliseconds at most; whether it
 * held. */
bool x_until(const std::function<bool()> &done, int ms = 10000);
/* One round trip, then every event the server had sent handled: what a
 * change or a disposal asked of the server is done and its answers taken. */
void x_handle_sent();

} // namespace lorvo_test

#endif
