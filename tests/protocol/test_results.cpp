/* The entry of the reception chain passes the first link's result up: 0,
 * -108 (memory full) and -4 (stop reading) as they are, any other code
 * after the line is printed as an error. The chain is the editor's own, its
 * lines read into a document shown in its graph window; a spy on the first
 * link notes the line it takes from the readers and runs the link, and a
 * spy on the copy of a label's text can refuse the memory once
 * (chain_spies.h). */
#include "tests/protocol/chain_spies.h"
#include "tests/protocol/linked_document.h"

#include "editor/model/attribut.h"
#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

class VekoResults : public LinkedDocument {
protected:
    void SetUp() override
    {
        LinkedDocument::SetUp();
        if (HasFatalFailure())
            return;
        TypeObjet *place =
            type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", 0);
        attribute(place, "name", kAtASauvegarder, nullptr);
        ASSERT_NO_FATAL_FAILURE(open_document());
        g_chain.linkLines.clear();
        g_chain.refuseLabelMemory = false;
        (void)take_console();
    }
    void TearDown() override
    {
        g_chain.refuseLabelMemory = false;
        LinkedDocument::TearDown();
    }
};

/* Each result the editor's links give, from a line that gives it. */
TEST_F(VekoResults, TheFirstLinksResultComesBack)
{
    struct Case {
        std::string line;
        bool refuseMemory;
        OSErr result;
        std::string console;
    };
    const Case cases[] = {
        {"CN(5:Place,1)", false, 0, ""},
        {"CT(4:name,1,1:p)", true, -108, ""},
        {"VM(999,0,0)", false, -4, ""},
        {"QX(1)", false, -50, "### QX(1)\n"},
        {"CN(5:Place,-)", false, -50, "### CN:invalid identifier\n### CN(5:Place,-)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        g_chain.linkLines.clear();
        g_chain.refuseLabelMemory = c.refuseMemory;
        EXPECT_EQ(read(c.line), c.result);
        EXPECT_FALSE(g_chain.refuseLabelMemory) << "the label's text was copied";
        EXPECT_EQ(g_chain.linkLines, (std::vector<std::string>{c.line})) << "the link takes the line from the readers";
        EXPECT_EQ(take_console(), c.console);
    }
    EXPECT_NE(object(1), nullptr) << "the node line was read into the document";
    EXPECT_EQ(label(1, "name"), nullptr) << "the label without memory was not made";
}

TEST_F(VekoResults, APastedTraceReachesTheLinksWithoutItsPrefix)
{
    EXPECT_EQ(read("r <- CN(5:Place,7)"), 0);
    EXPECT_EQ(g_chain.linkLines, (std::vector<std::string>{"CN(5:Place,7)"}));
    EXPECT_NE(object(7), nullptr);
}

} // namespace
} // namespace lorvo_test
