/*
 * Detaches the process into a fresh network namespace, then raises its loopback interface by
 * reading the flags and writing them back with the up bits added.
 */
#include "tests/common/netns.h"

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lorvo_test {

bool enter_private_network(std::string *why)
{
    auto fail = [why](const char *step) {
        if (why)
            *why = std::string(step) + ": " + std::strerror(errno);
        return false;
    };
    if (unshare(CLONE_NEWNET) != 0)
        return fail("unshare(CLONE_NEWNET)");
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return fail("socket");
    struct ifreq ifr {};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    if (ok) {
        ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    }
    // close may overwrite errno, and fail builds its message from it, so the ioctl's error is kept
    // across the call.
    const int saved = errno;
    close(s);
    errno = saved;
    return ok ? true : fail("bringing up lo");
}

}
