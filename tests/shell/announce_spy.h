/* The lines the editor announces to the platform, as they enter the real
 * output queue: spies take the command layer's two entries' slots in the
 * model's hooks, each line is noted, and the real entry then queues it. */
#ifndef LORVO_TESTS_SHELL_ANNOUNCE_SPY_H
#define LORVO_TESTS_SHELL_ANNOUNCE_SPY_H

#include "editor/model/objet.h"

#include <string>
#include <vector>

namespace lorvo_test {

/* Every line handed to the output queue since the last clear, in order. */
std::vector<std::string> &announced();

/* The lines the platform hears of a new object, as the real emission of a
 * creation gives them (never none: the test fails then). */
std::vector<std::string> creation_lines(Objet objet);

} // namespace lorvo_test

#endif
