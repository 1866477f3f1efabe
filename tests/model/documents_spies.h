/* Spies of the documents' suites on neighbours whose effect is not visible
 * from the documents: each notes its call in g_spied and runs the real
 * function. */
#ifndef LORVO_TESTS_MODEL_DOCUMENTS_SPIES_H
#define LORVO_TESTS_MODEL_DOCUMENTS_SPIES_H

#include "editor/protocol/mcontext.h"

#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {

/* "ReDisposeResultFromFichier <all>", "QuResetQuestions", "QuFree",
 * "SqRecalculMenu", "DiUrgentQuit", "FlFree <name>", "WiTransFenetre <to
 * file>". */
extern std::vector<std::string> g_spied;
/* Called with the context of every window line ("WI(...)") the chain
 * hands to the graph windows, before and after the real link takes it (false, then
 * true), when set. */
extern std::function<void(MContext *, bool)> g_window_line;
std::vector<std::string> spied_starting(const std::string &prefix);

} // namespace lorvo_test

#endif
