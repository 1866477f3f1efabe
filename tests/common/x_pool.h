/* The pools of X servers of the tests that type, click or take the focus
 * (tests/CMakeLists.txt): X11_INPUT, X11_MWM and X11_DESK each start several
 * servers, and lorvo_test::display_name answers, for such a fixture, the
 * server of it that this process holds. */
#ifndef LORVO_TESTS_COMMON_X_POOL_H
#define LORVO_TESTS_COMMON_X_POOL_H

#include <string>

namespace lorvo_test {

/* Takes one display of the pool of a fixture for the rest of the process:
 * the first whose lock no other process holds, waiting (bounded by the
 * test's own timeout) while every one is taken, so that no two tests type,
 * click or take the focus on one display at once. Answers the server's
 * folder, empty when the fixture started no pool. The processes this one
 * starts of the test program (death tests) use the same display without
 * waiting. The test program's main takes the pool that LORVO_X_FIXTURE
 * names before any test runs; display_name takes one at the first ask
 * otherwise. */
std::string take_pool_display(const std::string &fixture);

/* Locks the first display of the pool in base-0 ... base-(size-1) (size in
 * base/size) that no process holds, for the rest of this process: answers
 * its number, or -1 at once when every one is held. */
int lock_pool_display(const std::string &base);

} // namespace lorvo_test

#endif
