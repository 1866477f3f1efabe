/* Spies on the neighbours the graph objects, sheets and pages call: each
 * notes its call, as its name and arguments, and then runs the real
 * function (the spies take the places of the real functions in the slots
 * of the model's hooks, or the suite links them through the linker's
 * wrapping). Notes are
 * taken only while a test listens. An object is named by the test's names,
 * else by its identifier. */
#ifndef LORVO_TESTS_MODEL_NEIGHBOUR_SPY_H
#define LORVO_TESTS_MODEL_NEIGHBOUR_SPY_H

#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/protocol/mcontext.h"

#include <functional>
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
     * "TtCreateText <text>"; and, only while sheet_calls is set, what
     * a sheet and deletion tell the rest of the editor: "ItDelete
     * <object>", "IfDeleteObject <object>", "CsDeleteObject <object>",
     * "DiEnleveEquilibre <object>", "VuEnleveVue <object>",
     * "ReEnleveResultat <object>", "SqEnvAppearanceVersion",
     * "FnPutMessage <text>", "CuWait <reason>", "CuEndWait <reason>",
     * "FnDrawObjectsInLogicalRect", "VuActive", "VuDesactive",
     * "FiActive", "FiInit", "FnClose", "PIDialogueArrondi <value>",
     * "FnGetRealNumberOfPages <top> <left> <bottom> <right>", "VuCreate",
     * "VuItem <name>", "VuIsEnable <name>", "VuIsModified <name>",
     * "FnDrawIcons", "FnRedessineTout", "FnTransFenetre", "FnCreerFenetre
     * <number> <flag> <scale>", "FiCreerRacine <scale> <interface>
     * <position v,h> <steps>", "FiAddHierachicalPage <page type>",
     * "WiSetNextWI <scale> <rect> <position v,h> <steps v,h>",
     * "WiResetNextWI", "FiOpenNewFormalism <name>", "FiLectureWiWi <page>",
     * "FiLecturePage <page>". */
    std::vector<std::string> calls;
    std::map<Objet, std::string> names;
    bool sheet_calls = false;
    /* The list of named views the last of the named views' calls was
     * given. */
    Liste *views = nullptr;
    /* The view FnTransFenetre was given, and its context as it stood. */
    Fenetre *view = nullptr;
    MContext context{};
    /* The view FnSetDestination was last given, whoever called it. */
    Fenetre *destination = nullptr;
    /* The document the paper or sheet size was last asked of. */
    Fichier *document = nullptr;
    /* Called with each call noted, after it is noted and before the real
     * function runs. */
    std::function<void(const std::string &)> hook;
};
NeighbourSpy &neighbours();

/* The calls noted since the last take; then cleared. */
std::vector<std::string> take_neighbour_calls();

} // namespace lorvo_test

#endif
