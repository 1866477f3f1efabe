/* A box deleted while its page, and pages opened below that page, are
 * open: the pages go with the box, so that after the document is closed
 * the next new document activates, and its palette answers, without
 * anything left of the closed one. Over the whole editor as the program
 * links it, on the display of the X11 fixture; a page left behind reads
 * freed memory, which the sanitizer of the test build reports. */
#include "tests/integration/integration_support.h"

#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

struct Case {
    const char *name;
    /* Lines sent to the new model before the box is deleted. */
    std::vector<std::string> lines;
};

class DeletedPages : public WholeVolumeTest {};

TEST_F(DeletedPages, ABoxDeletedWithItsPagesOpenLeavesNothingToTheNextDocument)
{
    const std::vector<Case> cases = {
        {"deleted by a line, its page open and a page open below it",
         {"CB(3:Box,1,-2)", "CD(1)", "CB(3:Box,3,-5)", "CD(3)", "CB(3:Box,7,-9)", "CD(0)", "CD(0)"}},
        {"deleted by a line, three pages deep",
         {"CB(3:Box,1,-2)", "CD(1)", "CB(3:Box,3,-3)", "CD(3)", "CB(3:Box,4,-4)", "CD(4)", "CD(0)", "CD(0)",
          "CD(0)"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        {
            MContext c;
            Fichier *f = volume_.new_model(&c);
            ASSERT_NE(f, nullptr) << take_console();
            ASSERT_EQ(send_lines(&c, k.lines), std::vector<OSErr>(k.lines.size(), noErr)) << take_console();
            ASSERT_EQ(McGetFeuille(&c), f->feuille) << "back on the main page";
            ASSERT_GE(NbElementListe(f->pages), 2) << "the pages are open";
            ASSERT_EQ(send_lines(&c, {"SU(1)"}), std::vector<OSErr>{noErr}) << take_console();
            EXPECT_EQ(NbElementListe(f->pages), 0) << "no page outlives the deleted box";
            close_all_documents();
            take_console();
            EXPECT_EQ(FeGetFeuilleCourante(), nullptr) << "no sheet of the closed document is current";
        }
        MContext suivant;
        Fichier *g = volume_.new_model(&suivant);
        ASSERT_NE(g, nullptr) << take_console();
        EXPECT_EQ(FeGetFeuilleCourante(), g->feuille);
        /* The palette of the new document answers. */
        Formalism *formalism = g->feuille->formalism;
        EXPECT_NE(MFGetTypeCourant(formalism), nullptr);
        MFShowHide(formalism, 1);
        EXPECT_NE(MFIsVisible(formalism), 0);
        EXPECT_EQ(send_lines(&suivant, {"CB(3:Box,1,-2)", "CD(1)", "CD(0)"}),
                  (std::vector<OSErr>{noErr, noErr, noErr}))
            << take_console();
        close_all_documents();
        take_console();
    }
}

} // namespace
} // namespace lorvo_test
