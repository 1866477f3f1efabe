/* What the text tool asked of its neighbours that are not built yet, in
 * order: "DiDoMenuEdit <item>". */
#ifndef LORVO_TESTS_SHELL_TEXTTOOL_NEIGHBOURS_H
#define LORVO_TESTS_SHELL_TEXTTOOL_NEIGHBOURS_H

#include <string>
#include <vector>

namespace lorvo_test {
std::vector<std::string> &texttool_calls();
}

#endif
