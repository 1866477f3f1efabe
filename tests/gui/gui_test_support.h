/* Shared by the GUI suites: the X application started once per process on
 * a fixture's display, a display connection of the test's own (another
 * client), pumping the X loop, and the reader of the "Fatal Error" box that
 * the death tests use. */
#ifndef LORVO_TESTS_GUI_GUI_TEST_SUPPORT_H
#define LORVO_TESTS_GUI_GUI_TEST_SUPPORT_H

#include "tests/gui/app_start.h"
#include "tests/gui/message_box_reader.h"
#include "toolbox/gui/xapp.h"

#include <string>
#include <vector>

namespace lorvo_test {

/* The creator the suites start the application with ('WZKS'). */
constexpr std::uint32_t kTestCreator = 0x575A4B53u;

/* A connection of the test's own to the fixture's display, opened once and
 * kept for the process. */
Display *own_display(const std::string &fixture = "X11");
/* Runs the application's X loop for about ms milliseconds. */
void pump(int ms);

/* A program widget that can take the keyboard focus: a mapped top-level
 * shell of the application holding a 200 x 150 drawing area, created once
 * at (x, y) and raised above the other windows at every call. */
Widget focus_widget(int x = 100, int y = 100);

} // namespace lorvo_test

#endif
