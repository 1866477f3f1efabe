/* Spies of the documents' suites on neighbours whose effect is not visible
 * from the documents: each notes its call in g_spied and runs the real
 * function. */
#ifndef LORVO_TESTS_MODEL_DOCUMENTS_SPIES_H
#define LORVO_TESTS_MODEL_DOCUMENTS_SPIES_H

#include <string>
#include <vector>

namespace lorvo_test {

/* "ReDisposeResultFromFichier <all>", "QuResetQuestions", "QuFree",
 * "SqRecalculMenu", "DiUrgentQuit", "FlFree <name>", "WiTransFenetre <to
 * file>". */
extern std::vector<std::string> g_spied;
std::vector<std::string> spied_starting(const std::string &prefix);

} // namespace lorvo_test

#endif
