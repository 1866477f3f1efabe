/* The page numbers of a model's boxes over the whole editor: which numbers a
 * document holds already (its main page, the pages of its open boxes and the
 * numbers of boxes not opened yet), refused twice, freed by a deletion, and
 * the number a box opened without one is given; after deletions, pages
 * inside pages, a closed document and a model read back from its file. */
#include "tests/integration/integration_support.h"

#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/noeud.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The numbers up to `jusqua` the document of the sheet holds, asked from
 * that sheet, as "1 3 5". */
std::string taken(Feuille *feuille, SInt32 jusqua = 12)
{
    std::string out;
    for (SInt32 n = -1; n <= jusqua; n++)
        if (HiPagePrise(feuille, n))
            out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

struct Case {
    const char *name;
    std::vector<std::string> lines;
    /* Each line's result: 0 taken, anything else refused. */
    std::vector<int> refused;
    std::string taken;
    /* Asked from the sheet the lines end on too (a sub-page). */
    std::string takenFromLast;
};

class PageNumbers : public WholeVolumeTest {
protected:
    /* A new model with the lines sent in, each taken. */
    Fichier *model_with(MContext *contexte, const std::vector<std::string> &lignes)
    {
        Fichier *fichier = volume_.new_model(contexte);
        EXPECT_NE(fichier, nullptr) << take_console();
        if (fichier) {
            EXPECT_EQ(send_lines(contexte, lignes), std::vector<OSErr>(lignes.size(), noErr)) << take_console();
        }
        return fichier;
    }
};

TEST_F(PageNumbers, TheNumbersADocumentHoldsFollowItsBoxesAndPages)
{
    const std::vector<Case> cases = {
        {"a new model holds its main page only", {}, {}, "1", "1"},
        {"boxes not opened hold their numbers, gaps stay free",
         {"CB(3:Box,1,-3)", "CB(3:Box,2,-5)", "CB(3:Box,3,7)"}, {0, 0, 0}, "1 3 5 7", "1 3 5 7"},
        {"a number held is refused to a second box, and a box without one holds none",
         {"CB(3:Box,1,-4)", "CB(3:Box,2,-4)", "CB(3:Box,3,4)", "CB(3:Box,5,0)", "CB(3:Box,6,-1)"},
         {0, 1, 1, 0, 1}, "1 4", "1 4"},
        {"a deleted box frees its number for the next",
         {"CB(3:Box,1,-2)", "CB(3:Box,2,-3)", "SU(1)", "CB(3:Box,4,-2)", "SU(2)"}, {0, 0, 0, 0, 0}, "1 2", "1 2"},
        {"a page left and its box deleted frees the numbers of all it held",
         {"CB(3:Box,1,-2)", "CD(1)", "CB(3:Box,3,-5)", "CD(3)", "CB(3:Box,7,-9)", "CD(0)", "CD(0)", "SU(1)",
          "CB(3:Box,4,-5)", "CB(3:Box,8,-9)"},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1 5 9", "1 5 9"},
        {"pages inside pages, asked from the main page and from the deepest",
         {"CB(3:Box,1,-2)", "CD(1)", "CB(3:Box,5,-4)", "CB(3:Box,9,-8)", "CD(5)", "CB(3:Box,6,-7)",
          "CB(3:Box,10,-2)", "CB(3:Box,11,-8)"},
         {0, 0, 0, 0, 0, 0, 1, 1}, "1 2 4 7 8", "1 2 4 7 8"},
        {"a box opened without a number takes the next after the highest given",
         {"CB(3:Box,1,-3)", "CB(3:Box,2,0)", "CD(2)", "CB(3:Box,4,0)", "CD(4)"}, {0, 0, 0, 0, 0}, "1 3 4 5",
         "1 3 4 5"},
        {"a page's box keeps its page's number, not the one it was given",
         {"CB(3:Box,1,-6)", "CD(1)", "CD(0)", "CB(3:Box,2,-6)", "CB(3:Box,3,-2)"}, {0, 0, 0, 1, 0}, "1 2 6",
         "1 2 6"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        MContext c;
        Fichier *f = volume_.new_model(&c);
        ASSERT_NE(f, nullptr) << take_console();
        const std::vector<OSErr> r = send_lines(&c, k.lines);
        ASSERT_EQ(r.size(), k.refused.size());
        for (std::size_t i = 0; i < r.size(); i++)
            EXPECT_EQ(r[i] != noErr, k.refused[i] != 0) << k.lines[i] << " gave " << r[i];
        EXPECT_EQ(taken(f->feuille), k.taken);
        EXPECT_EQ(taken(McGetFeuille(&c)), k.takenFromLast);
        /* Back on the main page before the close, as a user leaves it. */
        while (McGetFeuille(&c) != f->feuille && send_lines(&c, {"CD(0)"}) == std::vector<OSErr>{noErr}) {
        }
        close_all_documents();
        take_console();
    }
}

/* A closed document leaves nothing held: a new one, whose main page may
 * come where the former's was, starts again from its main page; and two
 * documents open at once hold their numbers apart. */
TEST_F(PageNumbers, DocumentsHoldTheirNumbersApartAndAClosedOneNone)
{
    MContext a;
    Fichier *fa = model_with(&a, {"CB(3:Box,1,-2)", "CB(3:Box,2,-3)"});
    ASSERT_NE(fa, nullptr);
    EXPECT_EQ(taken(fa->feuille), "1 2 3");
    MContext b;
    Fichier *fb = model_with(&b, {});
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(taken(fb->feuille), "1");
    EXPECT_EQ(send_lines(&b, {"CB(3:Box,1,-3)", "CB(3:Box,2,-4)"}), std::vector<OSErr>(2, noErr));
    EXPECT_EQ(taken(fb->feuille), "1 3 4");
    EXPECT_EQ(taken(fa->feuille), "1 2 3");
    close_all_documents();
    for (int round = 0; round < 3; round++) {
        MContext c;
        Fichier *f = model_with(&c, {});
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(taken(f->feuille), "1") << "round " << round;
        EXPECT_EQ(send_lines(&c, {"CB(3:Box,1,-" + std::to_string(round + 2) + ")"}), std::vector<OSErr>{noErr});
        EXPECT_EQ(taken(f->feuille), "1 " + std::to_string(round + 2));
        close_all_documents();
    }
    take_console();
}

/* A model saved and read back holds the numbers of its main page's boxes
 * and of the pages its file stores, and a
 * box opened in it afterwards is numbered past them. */
TEST_F(PageNumbers, AModelReadBackHoldsTheNumbersItWasSavedWith)
{
    MContext c;
    Fichier *f = model_with(&c, {"CB(3:Box,1,-4)", "CD(1)", "CB(3:Box,2,-6)", "CD(2)", "CD(0)", "CD(0)",
                                 "CB(3:Box,3,-9)", "CB(3:Box,5,0)"});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(taken(f->feuille), "1 4 6 9");
    FiModifSyntax(f);
    ASSERT_TRUE(volume_.save_as(f, "numbers"));
    close_all_documents();
    MContext r;
    Fichier *again = volume_.open_model(&r, "numbers");
    ASSERT_NE(again, nullptr) << take_console();
    /* The box inside the page not read yet holds its number through the
     * page the file stores. */
    EXPECT_EQ(taken(again->feuille), "1 4 6 9");
    const std::vector<OSErr> lus = send_lines(&r, {"CB(3:Box,8,-9)", "CB(3:Box,7,-4)", "CD(5)"});
    ASSERT_EQ(lus.size(), 3u);
    EXPECT_NE(lus[0], noErr);
    EXPECT_NE(lus[1], noErr);
    EXPECT_EQ(lus[2], noErr) << take_console();
    Feuille *page = McGetFeuille(&r);
    ASSERT_NE(page, again->feuille);
    EXPECT_EQ(FeGetNoPage(page), 10);
    EXPECT_EQ(taken(again->feuille), "1 4 6 9 10");
    close_all_documents();
    take_console();
}

/* The sheet of page `numero` among the opened pages under the sheet. */
Feuille *pageNumero(Feuille *feuille, SInt32 numero)
{
    std::vector<Feuille *> aVoir{feuille};
    for (std::size_t i = 0; i < aVoir.size(); i++) {
        if (FeGetNoPage(aVoir[i]) == numero)
            return aVoir[i];
        for (ListeCellule *c = aVoir[i]->boites->tete.next; c != &aVoir[i]->boites->tete; c = c->next)
            if (Feuille *sous = c->supprime ? nullptr : NoGetFeuille(static_cast<Objet>(c->donnee)))
                if (sous != aVoir[i])
                    aVoir.push_back(sous);
    }
    return nullptr;
}

/* The document saved under the name as changed, every document closed, and
 * the file opened again into the context, as a user's next session finds
 * it; null when one of those failed. */
Fichier *saved_and_reopened(WholeVolume &volume, Fichier *fichier, MContext *contexte, const std::string &nom)
{
    FiModifSyntax(fichier);
    const bool saved = volume.save_as(fichier, nom);
    EXPECT_TRUE(saved);
    close_all_documents();
    return saved ? volume.open_model(contexte, nom) : nullptr;
}

/* A model reopened without reading its inner pages: a box made on its main
 * page under the number of a page inside a page not read yet is refused,
 * and however the lines go on, the inner page read back afterwards holds
 * what it was saved with, not the new box's page. */
TEST_F(PageNumbers, ANewBoxCannotTakeTheNumberOfAPageNotReadYet)
{
    MContext c;
    Fichier *f = model_with(&c, {"CB(3:Box,1,-4)", "CD(1)", "CB(3:Box,2,-6)", "CD(2)", "CB(3:Box,4,0)",
                                 "CB(3:Box,5,0)"});
    ASSERT_NE(f, nullptr);
    const std::vector<std::string> interieur = describe(McGetFeuille(&c));
    ASSERT_EQ(interieur.size(), 2u);
    EXPECT_EQ(send_lines(&c, {"CD(0)", "CD(0)"}), std::vector<OSErr>(2, noErr));
    MContext r;
    Fichier *again = saved_and_reopened(volume_, f, &r, "inner");
    ASSERT_NE(again, nullptr) << take_console();
    take_console();
    EXPECT_TRUE(HiPagePrise(again->feuille, 6));
    /* The peer's lines go on whether the box was taken or not. */
    const std::vector<OSErr> lus =
        send_lines(&r, {"CB(3:Box,7,-6)", "CD(7)", "CB(3:Box,8,0)", "CB(3:Box,9,0)", "CB(3:Box,10,0)", "CD(0)"});
    ASSERT_EQ(lus.size(), 6u);
    EXPECT_NE(lus[0], noErr);
    take_console();
    while (McGetFeuille(&r) != again->feuille && send_lines(&r, {"CD(0)"}) == std::vector<OSErr>{noErr}) {
    }
    MContext l;
    Fichier *lu = saved_and_reopened(volume_, again, &l, "inner");
    ASSERT_NE(lu, nullptr) << take_console();
    open_boxes(lu->feuille);
    EXPECT_EQ(describe(pageNumero(lu->feuille, 6)), interieur) << take_console();
    close_all_documents();
    take_console();
}

} // namespace
} // namespace lorvo_test
