/* The editor's own modules started for the suites that link the real
 * shell, and what its alerts showed. */
#ifndef LORVO_TESTS_MODEL_EDITOR_MODULES_H
#define LORVO_TESTS_MODEL_EDITOR_MODULES_H

#include <string>
#include <vector>

namespace lorvo_test {

/* The first parameter text of every alert the shell put up since the last
 * call; then cleared. */
std::vector<std::string> take_alerts();

} // namespace lorvo_test

#endif
