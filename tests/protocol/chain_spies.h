/* Spies on the handlers the reception chain reaches, on the reception
 * cursor, on the text-only reader and on the starts of the login and of
 * the esthetics: each notes its call and its arguments, then runs the
 * editor's own function and answers what it answers. Linked with the
 * options of LORVO_CHAIN_SPIES (tests/protocol/CMakeLists.txt). The spies
 * of the send buffer may instead answer a failure the test asks for. */
#ifndef LORVO_TESTS_PROTOCOL_CHAIN_SPIES_H
#define LORVO_TESTS_PROTOCOL_CHAIN_SPIES_H

#include "editor/protocol/mcontext.h"
#include "editor/shell/sq.h"

#include <mac/MacTypes.h>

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

    /* The output queue's side: the waits it raises and ends ("CuWait 2",
     * "CuEndWait 2"), the tasks registered ("VEKO 1") and the last one. */
    std::vector<std::string> waits;
    std::vector<std::string> tasks;
    SqTacheProc task = nullptr;
    /* The lines put in the send buffer since it was last cleared, and the
     * lines of each send that went out. */
    std::vector<std::string> filling;
    std::vector<std::vector<std::string>> sends;
    /* Failures the test asks for: every send answers this code without
     * going out (counted in sendsRefused), and the link says it is full. */
    OSErr sendFailure = noErr;
    int sendsRefused = 0;
    bool full = false;
    /* The lines the first link took from the readers' current line; a
     * label's text refused its memory once when asked. */
    std::vector<std::string> linkLines;
    bool refuseLabelMemory = false;
    /* The palette groups types were attached to: "MPAttachToGroup 2". */
    std::vector<std::string> palette;
};
extern ChainSpies g_chain;

} // namespace lorvo_test

#endif
