/* Shared by the Control and List Manager suites: the emulation started on
 * the fixture's display with the Window Manager, real windows, the pointer
 * moved by xdotool, and the drawing calls recorded on their way through
 * their traps. */
#ifndef LORVO_TESTS_UI_UI_TEST_SUPPORT_H
#define LORVO_TESTS_UI_UI_TEST_SUPPORT_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Events.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct gui_window;

namespace lorvo_test {

/* One drawing call, as text: "EraseRect 10,20,30,40", "LineTo 5,6",
 * "DrawString OK", "DrawText abc", "InvalRgn", "FrameGui 1,2,3,4 sunken". */
std::vector<std::string> &drawn();

/* A document window of the Window Manager whose content is at (h, v) on
 * the screen; its port's local coordinates are the canvas's. */
WindowPtr make_window(const char *name, int h, int v, int width, int height, bool visible = true);
void dispose_window(WindowPtr w);
gui_window *gui_of(WindowPtr w);

/* Moves the X pointer to a point local to the window. */
void move_pointer(WindowPtr w, Point local);
/* Plays the program's part in a growable window's start: takes the click
 * the window synthesizes in its grow box and answers it with GrowWindow.
 * False if no such click came. */
bool answer_grow_click(WindowPtr w);
/* Presses the mouse button over a point local to the window with xdotool
 * and takes the mouse-down it gives, its point made local; the button
 * stays down. False if no mouse-down came. */
bool press_at(WindowPtr w, Point local, EventRecord *down);
/* Waits about a second for the next mouse-down and makes its point local
 * to the window. False if none came. */
bool take_mouse_down(WindowPtr w, EventRecord *down);

/* QuickDraw, the Window Manager and the Control Manager's definitions, once
 * the X application runs (once per process). */
void start_ui();
/* The drawing calls and InvalRgn recorded in their trap slots on their way
 * to the real handlers. */
void install_drawing_spies();
/* The real handlers alone back in their slots. */
void remove_drawing_spies();

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /* Puts the real handlers alone back into the slots SetUp spied on. */
    std::vector<WindowPtr> windows_;
    WindowPtr window(int width = 300, int height = 200, bool visible = true);
};

} // namespace lorvo_test

#endif
