/* What the scrap and cursor suites need of X, reached through plain types
 * (the Mac side cannot include Xlib): the application started on a
 * fixture's display, other clients run while the application's X loop
 * turns, and the owners of the selections. */
#ifndef LORVO_TESTS_GUI_SCRAP_TEST_SUPPORT_H
#define LORVO_TESTS_GUI_SCRAP_TEST_SUPPORT_H

#include <string>
#include <vector>

namespace lorvo_test {

/* Starts the X application on the fixture's display (once per process). */
bool start_scrap_app(const std::string &fixture);
/* Runs the application's X loop for about ms milliseconds. */
void pump(int ms);

/* Runs a client on the application's display to its end while the X loop
 * turns, with input on its standard input; its standard output, and its
 * exit status in *status. A client still running after 20 seconds is
 * killed (status -1). */
std::string run_client(const std::vector<std::string> &argv, const std::string &input = "", int *status = nullptr);
/* Starts a client that keeps running (xclip -quiet serving a selection)
 * and waits until it owns selection; its process id. */
int start_owner(const std::vector<std::string> &argv, const std::string &input, const std::string &selection);
/* Ends a client started by start_owner. */
void stop_client(int pid);

/* Whether the application's shell owns the selection. */
bool app_owns(const std::string &selection);
/* Whether anyone owns the selection. */
bool owned(const std::string &selection);

/* An owner of the CLIPBOARD on a connection and thread of its own that lists
 * "MAC_WAIT" and answers it busy, every time, until it is stopped. */
void start_busy_owner();
void stop_busy_owner();

} // namespace lorvo_test

#endif
