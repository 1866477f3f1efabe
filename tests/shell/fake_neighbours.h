/* What the stand-ins of the unbuilt modules saw and answer. */
#ifndef LORVO_TESTS_SHELL_FAKE_NEIGHBOURS_H
#define LORVO_TESTS_SHELL_FAKE_NEIGHBOURS_H

#include "editor/model/console.h"

#include <mac/MacTypes.h>
#include <mac/Windows.h>

#include <string>
#include <vector>

namespace lorvo_test {

struct Neighbours {
    std::vector<std::string> calls;
    Boolean plein = false;       /* RmPlein */
    Boolean termine = false;     /* RmIsTerminated */
    SInt16 outil = 0;            /* TtGetResIcon */
};
Neighbours &neighbours();

} // namespace lorvo_test

#endif
