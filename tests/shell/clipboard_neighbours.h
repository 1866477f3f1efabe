/* What the clipboard's suite saw of the neighbours that are not built yet
 * (clipboard_neighbours.cpp): "TtCreateText <v>,<h> <text>". */
#ifndef LORVO_TESTS_SHELL_CLIPBOARD_NEIGHBOURS_H
#define LORVO_TESTS_SHELL_CLIPBOARD_NEIGHBOURS_H

#include <string>
#include <vector>

namespace lorvo_test {
std::vector<std::string> &clipboard_calls();
}

#endif
