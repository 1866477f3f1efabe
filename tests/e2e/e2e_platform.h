/* The platform's side of the journeys: the shipped platform address,
 * listened on inside the test's private network namespace. */
#ifndef LORVO_TESTS_E2E_E2E_PLATFORM_H
#define LORVO_TESTS_E2E_E2E_PLATFORM_H

#include "tests/protocol/platform_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lorvo_test {

/* A listening socket on the shipped platform address; -1 when it cannot
 * be had. */
inline int listen_on_platform_port()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(7001);
    a.sin_addr.s_addr = htonl(kLoopback);
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(s, 2) != 0) {
        close(s);
        return -1;
    }
    return s;
}

} // namespace lorvo_test

#endif
