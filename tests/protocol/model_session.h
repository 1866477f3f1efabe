/* The model's session of a document opened as the user and the platform
 * open it: the document made current and connected from the Platform menu,
 * then the platform's answer naming it, which makes its project's question
 * list the current one. */
#ifndef LORVO_TESTS_PROTOCOL_MODEL_SESSION_H
#define LORVO_TESTS_PROTOCOL_MODEL_SESSION_H

#include "tests/shell/shell_test_support.h"

#include "editor/model/fichier.h"
#include "editor/model/projet.h"

#include <mac/MacTypes.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lorvo_test {

/* The platform's line goes through platform_says, which feeds it as the
 * platform's (call it under ASSERT_NO_FATAL_FAILURE). */
inline void open_model_session(Fichier *fichier, const std::function<OSErr(const std::string &)> &platform_says)
{
    PjOC();
    FiActive(fichier);
    (void)PjDoMenuPlatform(5);
    Str255 nom;
    FiGetNom(nom, fichier);
    const std::string n = from_p(nom);
    const std::string os = "OS(" + std::to_string(n.size()) + ":" + n + ")";
    ASSERT_EQ(platform_says(os), noErr) << os;
    ASSERT_EQ(PjGetConnectedFichier(), fichier);
}

} // namespace lorvo_test

#endif
