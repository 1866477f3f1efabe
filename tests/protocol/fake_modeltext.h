/* The neighbours of the model-text modules that no other fake of the tree
 * stands in: the chain's other handlers (they refuse, recording their
 * keyword), the connection, the shell's cursor and loop, the documents'
 * sheets. */
#ifndef LORVO_TESTS_PROTOCOL_FAKE_MODELTEXT_H
#define LORVO_TESTS_PROTOCOL_FAKE_MODELTEXT_H

#include "editor/model/feuille.h"

#include <mac/MacTypes.h>

#include <string>
#include <vector>

namespace lorvo_test {

struct ModelTextFakes {
    std::vector<std::string> appels;   /* "CcOC", "RmClose", ... */
    std::vector<Feuille *> feuilles;   /* FiParcoursHierachicalPage walks these */
};
extern ModelTextFakes g_modeltext;

} // namespace lorvo_test

#endif
