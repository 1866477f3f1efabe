/*
 * Gathers the lines the model's writer passes to a callback; with no caller's pointer among its
 * arguments, they travel through a static list.
 */
#include "tests/shell/model_text.h"

#include "editor/protocol/modele.h"

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

std::vector<std::string> &collected()
{
    static std::vector<std::string> lignes;
    return lignes;
}

void collect(MContext *, const char *texte, SInt32 longueur)
{
    collected().emplace_back(texte, static_cast<std::size_t>(longueur));
}

} // namespace

std::vector<std::string> sheet_text(MContext *contexte, Feuille *feuille, bool positions)
{
    // Drops leftovers; the swap below empties the list again.
    collected().clear();
    EXPECT_EQ(PrTransObjets(contexte, collect, feuille, positions), noErr);
    std::vector<std::string> lignes;
    lignes.swap(collected());
    return lignes;
}

} // namespace lorvo_test
