/* The private network namespace: a fixed port taken outside is free inside,
 * and the loopback inside carries a connection. Run in a child process so
 * that the test runner itself keeps the machine's network. */
#include "tests/common/netns.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {
namespace {

int listen_on(uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(s, 1) != 0) {
        close(s);
        return -1;
    }
    return s;
}

uint16_t port_of(int s)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
    return ntohs(a.sin_port);
}

/* In the child: 0 when the port held outside could be taken inside and a
 * connection over the private loopback was accepted; else the failed step. */
int inside(uint16_t taken)
{
    std::string why;
    if (!enter_private_network(&why))
        return 10;
    const int l = listen_on(taken);
    if (l < 0)
        return 11;
    const int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(taken);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (c < 0 || connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return 12;
    const int accepted = accept(l, nullptr, nullptr);
    if (accepted < 0)
        return 13;
    const char byte = 'x';
    char got = 0;
    if (write(c, &byte, 1) != 1 || read(accepted, &got, 1) != 1 || got != byte)
        return 14;
    return 0;
}

TEST(PrivateNetwork, APortHeldOutsideIsFreeInsideAndTheLoopbackWorks)
{
    if (geteuid() != 0)
        LORVO_SKIP_OR_FAIL("a private network namespace needs root");
    const int outside = listen_on(0);
    ASSERT_GE(outside, 0);
    const uint16_t taken = port_of(outside);
    ASSERT_LT(listen_on(taken), 0) << "the port is held outside";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(inside(taken));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 unshare, 11 bind, 12 connect, 13 accept, 14 transfer";
    close(outside);
}

}
}
