/* The two tasks of the main loop that carry the platform link, run by a
 * test in place of the loop: the output queue's and the reader's. */
#ifndef LORVO_TESTS_PROTOCOL_LINK_TASKS_H
#define LORVO_TESTS_PROTOCOL_LINK_TASKS_H

#include "tests/protocol/platform_peer.h"

#include "editor/protocol/commande.h"
#include "editor/protocol/tcp.h"

#include <functional>

namespace lorvo_test {

/* The tasks until done() or timeout_ms of the real clock; whether done()
 * came. */
inline bool run_link_tasks(const std::function<bool()> &done, int timeout_ms = kPeerWaitMs)
{
    const auto t0 = Clock::now();
    while (!done()) {
        if (ms_since(t0) > timeout_ms)
            return false;
        (void)CmVideFile();
        if (TCPGetStream() != kTCPNoStream)
            (void)TCPBackground();
        sleep_ms(1);
    }
    return true;
}

} // namespace lorvo_test

#endif
