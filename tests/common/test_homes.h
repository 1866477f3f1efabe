/* The homes that test programs make for themselves under /tmp, and those
 * that test programs killed outright (by a timeout, a crash of the run) left
 * there. */
#ifndef LORVO_TESTS_COMMON_TEST_HOMES_H
#define LORVO_TESTS_COMMON_TEST_HOMES_H

#include <string>

namespace lorvo_test {

/* Marks home as this process's own test home: the mark names the process
 * by its number and start time, which tell it from a later process given
 * the same number. */
void mark_test_home(const std::string &home);

/* Removes each folder lorvo-home-* of folder that a test home's mark names
 * as the home of a process that has gone. A folder without the mark is
 * never touched, whatever its name; nor is one with a file system still
 * mounted in it, and removal never crosses into another file system. */
void remove_homes_left_behind(const std::string &folder);

} // namespace lorvo_test

#endif
