/* What the mouse tools asked of their neighbours that are not built yet
 * (tools_neighbours.cpp), in order: "ItCreate <ident>",
 * "ClCreerArc", ... */
#ifndef LORVO_TESTS_SHELL_TOOLS_NEIGHBOURS_H
#define LORVO_TESTS_SHELL_TOOLS_NEIGHBOURS_H

#include <string>
#include <vector>

namespace lorvo_test {
std::vector<std::string> &tools_calls();
}

#endif
