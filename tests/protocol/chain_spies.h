/* Spies on the handlers the reception chain reaches, on the reception
 * cursor, on the text-only reader and on the starts of the login and of
 * the esthetics: each notes its call and its arguments, then runs the
 * editor's own function and answers what it answers. Linked with the
 * options of LORVO_CHAIN_SPIES (tests/protocol/CMakeLists.txt). */
#ifndef LORVO_TESTS_PROTOCOL_CHAIN_SPIES_H
#define LORVO_TESTS_PROTOCOL_CHAIN_SPIES_H

#include "editor/protocol/mcontext.h"

#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {

struct ChainSpies {
    /* Handler calls, as "CcAS 1:a 2:bc" (counted strings with their length,
     * an empty optional one as "-"; "CcDO F ..." when a formalism is given,
     * "CcDO - ..." without); "UtInit", "GaInit"; cursor calls as
     * "CuSetCurseurRapide 2". */
    std::vector<std::string> calls;
    /* The lines handed to the view in text-only mode. */
    std::vector<std::string> texts;
    /* The context the last handler of a context was given. */
    MContext context{};
    bool contextSeen = false;
    /* Run by the spy of AT before the handler reads its arguments: a
     * handler that reads lines of its own. */
    std::function<void(MContext *)> beforeAT;
};
extern ChainSpies g_chain;

} // namespace lorvo_test

#endif
