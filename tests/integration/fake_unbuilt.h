/* The modules not built yet, as the whole-model suites stand them in. */
#ifndef LORVO_TESTS_INTEGRATION_FAKE_UNBUILT_H
#define LORVO_TESTS_INTEGRATION_FAKE_UNBUILT_H

#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <map>
#include <vector>

namespace lorvo_test {

struct UnbuiltFakes {
    /* Every window's logical (and real) rectangle: empty, so that no
     * object is ever drawn (there is no screen) and new objects start at
     * the origin until a position line moves them. */
    Rect logique = {0, 0, 0, 0};
    /* The preferences folder, where formalism files are looked for. */
    SInt16 prefVRefNum = 0;
    SInt32 prefDirID = 0;
    /* The place the save dialog answers, when one is chosen. */
    bool placeChoisie = false;
    FSSpec place{};
    /* The dates of the DA lines read, in order. */
    std::vector<UInt32> dates;
    /* The result session's hook: how many objects each mode saw. */
    std::map<SInt16, int> passes;
};
extern UnbuiltFakes g_unbuilt;

void reset_unbuilt();
/* The windows' records, once every document is closed. */
void forget_windows();

} // namespace lorvo_test

#endif
