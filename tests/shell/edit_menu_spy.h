/* The Edit menu's items the text tool hands on to the platform's dialogs
 * first, in order ("DiDoMenuEdit <item>"): a spy takes the dialogs' entry's
 * slot in the model's hooks, each call is noted, and the real entry then
 * runs. */
#ifndef LORVO_TESTS_SHELL_EDIT_MENU_SPY_H
#define LORVO_TESTS_SHELL_EDIT_MENU_SPY_H

#include <string>
#include <vector>

namespace lorvo_test {
std::vector<std::string> &texttool_calls();
}

#endif
