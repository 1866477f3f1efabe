/* A private network namespace for a test that must use a fixed port (a
 * program started as a process reads its port from its own resources): the
 * test and everything it starts afterwards get a loopback of their own, so
 * that 127.0.0.1:7001 is theirs alone. Needs CAP_SYS_ADMIN (CI runs as
 * root). */
#ifndef LORVO_TESTS_COMMON_NETNS_H
#define LORVO_TESTS_COMMON_NETNS_H

#include <string>

namespace lorvo_test {

/* Moves the calling process into a new network namespace and brings its
 * loopback up. Call it before any other thread is started. False, with the
 * reason in *why, when it could not. */
bool enter_private_network(std::string *why);

}

#endif
