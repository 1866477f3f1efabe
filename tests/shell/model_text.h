/* The text of a sheet as the model's own writer gives it: the command lines
 * a save or the platform would receive, with or without their positions. */
#ifndef LORVO_TESTS_SHELL_MODEL_TEXT_H
#define LORVO_TESTS_SHELL_MODEL_TEXT_H

#include "editor/protocol/mcontext.h"

#include <string>
#include <vector>

struct Feuille;

namespace lorvo_test {

/* The sheet's lines in the writer's order; a refused line fails the test. */
std::vector<std::string> sheet_text(MContext *contexte, Feuille *feuille, bool positions = true);

} // namespace lorvo_test

#endif
