/* The X side of the user-interface suites, in plain types: the test files
 * that include the Mac headers cannot include Xlib's (both define Boolean,
 * Cursor and Region). */
#ifndef LORVO_TESTS_UI_UI_X_SIDE_H
#define LORVO_TESTS_UI_UI_X_SIDE_H

#include <cstdint>
#include <string>

struct gui_window;

namespace lorvo_test {

/* Starts the X application on the shared display (once per process). */
bool x_start_app();
/* A shown (or hidden) GUI window of the application at (h, v). */
gui_window *x_make_gui_window(const char *name, int h, int v, int width, int height, bool shown);
/* What a widget of the window's canvas found by name shows. */
struct XWidgetState {
    bool found = false;
    bool managed = false;
    bool sensitive = false;
    int x = 0, y = 0, width = 0, height = 0;
    int value = 0, minimum = 0, maximum = 0; /* scroll bars: Mac values */
    bool set = false;                         /* toggle buttons */
    std::string label;
    std::string widget_class;
};
XWidgetState x_widget(gui_window *window, const char *name);
/* The canvas's X window and the root position of a canvas point. */
void x_root_point(gui_window *window, int x, int y, int *rx, int *ry);
/* Runs the application's X loop for about ms milliseconds. */
void x_pump(int ms);
/* Runs a shell command; its standard output. */
std::string x_run(const std::string &command);
/* The application's display name. */
std::string x_display();
/* Reads the "Fatal Error" box when it shows, onto the standard error as
 * "BOX title|message\n", and dismisses it. */
void x_arm_message_box_reader();
/* Writes a PNG of the GUI window's shell (xwd | convert). */
bool x_screenshot(gui_window *window, const std::string &png);

} // namespace lorvo_test

#endif
