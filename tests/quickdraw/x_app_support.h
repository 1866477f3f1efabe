/* The real X application of a QuickDraw suite, without X types: started
 * once per process on a named display, either a private server of the
 * ctest run or an Xvfb of the process's own for the visuals that no shared
 * server has (a grey ramp at 8 bits, 16-bit TrueColor beside the others). */
#ifndef LORVO_TESTS_QUICKDRAW_X_APP_SUPPORT_H
#define LORVO_TESTS_QUICKDRAW_X_APP_SUPPORT_H

#include <string>

namespace lorvo_test {

/* Starts the real X application on the named display, once per process;
 * "" or a complaint (a later call with another display complains). */
std::string start_gui_application(const std::string &name);
/* Whether the X application runs in this process. */
bool gui_application_runs();
/* The depth of the visual the X application draws with (0 before it runs). */
int gui_display_depth();

/* The display of an Xvfb of this process's own, 640 x 480 at that depth,
 * its default visual GrayScale when grey (PseudoColor at 8 bits else),
 * started at the first call for that kind and ended when the process that
 * started it ends (or by end_private_displays); "" when Xvfb did not
 * start. */
std::string private_display(int depth, bool grey = false);
/* Ends the servers this process started: for children that end with
 * _Exit, which runs no destructors. */
void end_private_displays();

} // namespace lorvo_test

#endif
