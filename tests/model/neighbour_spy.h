/* Spies on the neighbours the graph objects, sheets and pages call: each
 * notes its call, as its name and arguments, and then runs the real
 * function (the suite links them through the linker's wrapping). Notes are
 * taken only while a test listens. An object is named by the test's names,
 * else by its identifier. */
#ifndef LORVO_TESTS_MODEL_NEIGHBOUR_SPY_H
#define LORVO_TESTS_MODEL_NEIGHBOUR_SPY_H

#include "editor/model/objet.h"

#include <map>
#include <string>
#include <vector>

namespace lorvo_test {

struct NeighbourSpy {
    bool listening = false;
    /* "FnMAJ <object> <mode>", "Rt1Routage <object>", "Rt2Routage <object>",
     * "RtEnleveRoutage <object>", "FnObInverseSel <object>",
     * "FnViderSelection", "FnModifEsthe", "FnModifSyntax", "DuDupliqueObjet
     * <object> <shift v,h> <tolerances v,h>", "DiPasse <object> <mode>",
     * "TtCreateText <text>". */
    std::vector<std::string> calls;
    std::map<Objet, std::string> names;
};
NeighbourSpy &neighbours();

/* The calls noted since the last take; then cleared. */
std::vector<std::string> take_neighbour_calls();

} // namespace lorvo_test

#endif
