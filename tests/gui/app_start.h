/* The X application's start for suites on either side of the X headers:
 * this header includes none of them. */
#ifndef LORVO_TESTS_GUI_APP_START_H
#define LORVO_TESTS_GUI_APP_START_H

#include <string>
#include <vector>

namespace lorvo_test {

/* Starts the X application (once per process; later calls only check that
 * it runs) on the fixture's display, named "lorvo" with the test creator,
 * with extra command-line arguments after "-display :N". Answers whether it
 * runs. */
bool start_gui_app(const std::string &fixture = "X11", const std::vector<std::string> &extra = {});

} // namespace lorvo_test

#endif
