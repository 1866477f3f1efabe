/* The neighbours of the formalism modules as the test tree stands them in:
 * linked in place of the pending stops of the shell, the command language
 * and the later model modules. Each records what it was asked. */
#ifndef LORVO_TESTS_MODEL_FAKE_FORMALISM_H
#define LORVO_TESTS_MODEL_FAKE_FORMALISM_H

#include "editor/model/attribut.h"
#include "editor/model/esthetic.h"
#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <mac/Quickdraw.h>

#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

struct FormalismFakes {
    std::vector<std::string> alertes;          /* SqAlert texts */
    SInt16 memoire = 1;                        /* SqIsMemoryAvailable's answer */
    bool paletteEchoue = false;                /* MPNewPalette answers null */
    std::vector<std::string> appelsPalette;    /* "MPAttachToGroup 3", "MPDetach", ... */
    std::vector<std::pair<AttributT *, WaitStyle *>> transcodes; /* DrAddTranscodeStyle */
    int reorganises = 0;                       /* RT2ReOrganise calls */
    int mpInits = 0;
    SInt16 wpResultat = 1;                     /* MPCcWP's answer */
};
extern FormalismFakes g_fakes;

/* The measuring port the text tool would own. */
GrafPtr measuring_port();

} // namespace lorvo_test

#endif
