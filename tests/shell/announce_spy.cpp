#include "tests/shell/announce_spy.h"
#include "tests/common/hook_spy.h"

#include "editor/model/hooks.h"

#include "editor/protocol/interactif.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace lorvo_test {

std::vector<std::string> &announced()
{
    static std::vector<std::string> lignes;
    return lignes;
}

std::vector<std::string> creation_lines(Objet objet)
{
    /* The real emission of a new object, its lines set apart from what the
     * test heard. */
    const std::vector<std::string> entendu = announced();
    announced().clear();
    ItCreate(objet);
    std::vector<std::string> lignes = announced();
    announced() = entendu;
    /* An object the platform hears nothing of could not be told apart
     * from no announcement at all. */
    EXPECT_FALSE(lignes.empty()) << "the platform hears nothing of object " << ObGetIdent(objet);
    return lignes;
}

} // namespace lorvo_test

/* The command layer's entries, spied on in the model's hooks the command
 * language fills. */
namespace {

ModelHooks g_passed_on{};

Boolean spy_CaEmettreBufferP()
{
    lorvo_test::announced().emplace_back(reinterpret_cast<const char *>(bufferP + 1), bufferP[0]);
    return lorvo_test::pass_on(g_passed_on.CaEmettreBufferP);
}

Boolean spy_CaEmettre(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (texte && longueur > 0)
        lorvo_test::announced().emplace_back(texte, static_cast<std::size_t>(longueur));
    return lorvo_test::pass_on(g_passed_on.CaEmettre, contexte, texte, longueur);
}

[[maybe_unused]] const bool g_announce_spies = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gModelHooks.CaEmettreBufferP, spy_CaEmettreBufferP, g_passed_on.CaEmettreBufferP);
    lorvo_test::spy_on(gModelHooks.CaEmettre, spy_CaEmettre, g_passed_on.CaEmettre);
});

} // namespace
