/* The program's console as a user reads it: its whole text selected and
 * copied, then taken from the X clipboard. */
#ifndef LORVO_TESTS_E2E_E2E_CONSOLE_H
#define LORVO_TESTS_E2E_E2E_CONSOLE_H

#include "tests/e2e/e2e_harness.h"

#include <string>
#include <vector>

namespace lorvo_test {

/* The console's text: a click in it brings it to the front, Select All and
 * Copy put it on the X CLIPBOARD, where a marker put first tells the copy
 * from what was there before. "" (with a failure recorded) when no copy
 * came. */
std::string console_text(E2eSession &s, const TopWindow &console);

/* The lines of a text that begin with "###" (the console's error lines). */
std::vector<std::string> error_lines(const std::string &text);

} // namespace lorvo_test

#endif
