/* The shell's services and the connection's close as the transport's tests
 * need them, linked in place of the pending stops: each call is recorded,
 * the clock is a counter that every read advances, and the event poll's
 * answers are scripted. */
#ifndef LORVO_TESTS_PROTOCOL_FAKE_LINK_H
#define LORVO_TESTS_PROTOCOL_FAKE_LINK_H

#include "editor/shell/sq.h"

#include <mac/MacTypes.h>

#include <functional>
#include <string>
#include <vector>

namespace lorvo_test {

struct FakeLink {
    /* "SqAddBackground2 TCP 1", "RmClose", "CuWait 1", "CuEndWait 1",
     * "SqMiniLoop", "WNE 0 1" ... in order. */
    std::vector<std::string> calls;
    SqTacheProc tache = nullptr;
    Boolean emulated = true;
    /* Called by SqMiniLoop; its answer is the user's abort. */
    std::function<Boolean()> mini_loop = [] { return Boolean(false); };
    /* RmClose closes and releases the stream as the connection does. */
    bool close_releases = true;
    UInt32 ticks = 1000;

    void reset();
    int count(const std::string &call) const;
};

extern FakeLink g_link;

/* Every task registered in this process (never reset: the transport
 * registers its reader once for the program). */
struct Registration {
    std::string name;
    SInt16 priority;
    SqTacheProc task;
};
extern std::vector<Registration> g_registered;

/* Patches TickCount with the fake clock (one tick per read). */
void patch_fake_clock();

} // namespace lorvo_test

#endif
