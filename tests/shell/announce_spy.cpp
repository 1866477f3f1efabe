#include "tests/shell/announce_spy.h"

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

extern "C" {
Boolean __real__Z16CaEmettreBufferPv();
Boolean __real__Z9CaEmettreP8MContextPKci(MContext *contexte, const char *texte, SInt32 longueur);

Boolean __wrap__Z16CaEmettreBufferPv()
{
    lorvo_test::announced().emplace_back(reinterpret_cast<const char *>(bufferP + 1), bufferP[0]);
    return __real__Z16CaEmettreBufferPv();
}

Boolean __wrap__Z9CaEmettreP8MContextPKci(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (texte && longueur > 0)
        lorvo_test::announced().emplace_back(texte, static_cast<std::size_t>(longueur));
    return __real__Z9CaEmettreP8MContextPKci(contexte, texte, longueur);
}
}
