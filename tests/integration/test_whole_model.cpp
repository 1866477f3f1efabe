/* The model core linked whole: a document made from its formalism file,
 * built from command lines through the real chain, saved and reopened
 * through the real model files on a real Unix volume, its pages opened by
 * the real hierarchy, asked for by DF and read back. */
#include "tests/integration/fake_unbuilt.h"
#include "tests/integration/integration_support.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"

#include "tests/core/resource_fork_reader.h"
#include "tests/files/appledouble_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* A two-level model: a box with its page, an outer port and its internal
 * port, three nodes, arcs with bend points and text ends, labels moved
 * from their place, a three-line comment. The box's page arrives inline,
 * between CD(3) and CD(0), as the platform sends it. */
const std::vector<std::string> kTwoLevel = {
    "CN(7:Place12,1)",
    "CM(4:name,1,1,-12,3:one)",
    "CM(4:name,1,2,2,3:two)",
    "CM(4:name,1,3,3,5:three)",
    "CT(6:tokens,1,1:3)",
    "PO(1,100,50)",
    "PT(1,6:tokens,7,-9)",
    "CN(7:Trans13,2)",
    "CT(5:guard,2,2:t1)",
    "PO(2,300,60)",
    "CB(3:Box,3,-2)",
    "CT(5:title,3,3:sub)",
    "PO(-1,3,10,200,120,260)",
    "CP(4:Port,4)",
    "AP(4,3,11)",
    "PO(4,65,200)",
    "CA(3:Arc,5,1,2)",
    "CT(6:weight,5,1:2)",
    "PI(-1,5,150,70,-1)",
    "PI(-1,5,200,90,4)",
    "CA(3:Arc,-2,6,2,,,1,4:name,2)",
    "CD(3)",
    "CP(4:Port,11)",
    "CN(7:Place12,12)",
    "CT(4:name,12,5:inner)",
    "PO(12,40,40)",
    "CA(3:Arc,13,11,12)",
    "CD(0)",
};

template <typename F>
std::intptr_t each_object(void *d, std::intptr_t f, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t)
{
    (*reinterpret_cast<F *>(f))(static_cast<Objet>(d));
    return 0;
}

class WholeModel : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        reset_unbuilt();
        ASSERT_TRUE(volume_.start(full_formalism()));
        take_console();
    }
    void TearDown() override
    {
        volume_.stop();
        reset_unbuilt();
        FormalismFixture::TearDown();
    }
    /* A new model with the two-level lines sent in. */
    Fichier *two_level(MContext *contexte)
    {
        Fichier *fichier = volume_.new_model(contexte);
        EXPECT_NE(fichier, nullptr) << take_console();
        if (!fichier)
            return nullptr;
        const std::vector<OSErr> r = send_lines(contexte, kTwoLevel);
        EXPECT_EQ(r, std::vector<OSErr>(kTwoLevel.size(), noErr)) << take_console();
        return fichier;
    }

    WholeVolume volume_;
};

/* The file as bytes: the data fork and each resource of the side file. */
struct Stored {
    std::string data;
    std::map<std::pair<std::string, int>, std::string> resources;
};

Stored stored(const WholeVolume &v, const std::string &name)
{
    Stored s;
    s.data = read_file(v.path(name));
    const std::string side = read_file(v.path("%" + name));
    const AdHeader h = parse_ad(side);
    EXPECT_TRUE(h.ok) << name;
    if (const AdEntry *e = h.find(2)) {
        const std::vector<UInt8> fork(side.begin() + e->offset, side.begin() + e->offset + e->length);
        for (const Read &r : independent_read(fork))
            s.resources[{r.type, r.id}] = r.data;
    }
    return s;
}

/* Opens every box of the sheet, reading its stored page. */
void open_boxes(Feuille *feuille)
{
    std::vector<Objet> boites;
    auto collect = [&boites](Objet o) { boites.push_back(o); };
    FeScanObjects(feuille, kFeMasqueBoites, each_object<decltype(collect)>, reinterpret_cast<std::intptr_t>(&collect));
    for (Objet b : boites) {
        HiOpenObject(b, 1);
        if (ObGetFeuille(b))
            open_boxes(ObGetFeuille(b));
    }
}

/* A box opened without a stored window gets the default grid. */
const std::vector<std::string> kOpenedBoxMessages = {"Fi CreerRacine and null grid"};

TEST_F(WholeModel, ATwoLevelModelSavedReopenedAndSavedAgainIsTheSameObjectByObjectAndByteByByte)
{
    MContext c1;
    Fichier *m1 = two_level(&c1);
    ASSERT_NE(m1, nullptr);
    const std::vector<std::string> built = describe(FiGetMainPage(m1));
    EXPECT_EQ(take_errors(), kOpenedBoxMessages);
    ASSERT_EQ(built.size(), 9u) << "three nodes, a box, two ports, three arcs";
    for (const char *expected :
         {"#1 class 1 Place12 at 100,50 rect 100,50,140,80 text name=\"one|two|three\"",
          "#4 class 8 Port at 65,200 rect 65,200,73,208 ports 11 on 3",
          "#5 class 2 Arc at", "from 1:0 to 2:0 bend 150,70~16 bend 200,90~4", "3/#11 class 8 Port",
          "#6 class 2 Arc at", "from 2:0 to 1.name:2", "3/#13 class 2 Arc", "from 11:0 to 12:0"})
        EXPECT_TRUE(std::any_of(built.begin(), built.end(),
                                [&](const std::string &l) { return l.find(expected) != std::string::npos; }))
            << expected;
    /* A change by the user gives the model its date. */
    FiModifSyntax(m1);
    ASSERT_TRUE(volume_.save_as(m1, "model")) << take_console();
    const UInt32 date = FlGetDateTime(FiGetFile(m1));
    close_all_documents();
    EXPECT_EQ(take_errors(), std::vector<std::string>{});

    /* Loaded from its file form, saved, reopened and saved again. */
    std::vector<Stored> saves;
    for (int round = 0; round < 2; round++) {
        g_unbuilt.dates.clear();
        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        ASSERT_NE(m, nullptr) << take_console();
        EXPECT_EQ(g_unbuilt.dates, std::vector<UInt32>{date}) << "the date reads back";
        open_boxes(FiGetMainPage(m));
        EXPECT_EQ(describe(FiGetMainPage(m)), built) << "round " << round;
        ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        saves.push_back(stored(volume_, "model"));
        close_all_documents();
        for (const std::string &e : take_errors())
            EXPECT_EQ(e, "CcET: unknown defaultJust") << "attribute types without their own esthetics";
    }
    EXPECT_EQ(saves[1].data, saves[0].data);
    EXPECT_EQ(saves[1].resources, saves[0].resources);
    EXPECT_EQ(saves[0].resources.count({"Enon", 130}), 1u) << "the box's page is stored under its own number";
    EXPECT_EQ(saves[0].resources.count({"Intr", 130}), 1u);
    EXPECT_EQ(saves[0].resources.count({"Wiwi", 130}), 1u);
}

/* SO takes an attribute type, or a whole type, out of the formalism: the
 * texts and objects of it go first, through the real deletion. */
TEST_F(WholeModel, SODeletesTheTextsAndObjectsOfWhatItRemovesThroughTheRealDeletion)
{
    MContext c;
    Fichier *f = volume_.new_model(&c);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(send_lines(&c, {"CN(7:Place12,1)", "CT(4:name,1,1:a)", "CT(6:tokens,1,1:5)", "CN(7:Place12,2)",
                              "CT(4:name,2,1:b)", "CN(7:Trans13,3)", "CA(3:Arc,4,1,3)"}),
              std::vector<OSErr>(7, noErr))
        << take_console();
    ASSERT_EQ(send_lines(&c, {"SO(4:name,7:Place12)"}), std::vector<OSErr>{noErr}) << take_console();
    std::vector<std::string> d = describe(FiGetMainPage(f));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].find("name="), std::string::npos) << d[0];
    EXPECT_NE(d[0].find("tokens=\"5\""), std::string::npos) << d[0];
    EXPECT_EQ(d[1].find("name="), std::string::npos) << d[1];
    /* The model writes without the attribute type (ASan sees any text left
     * pointing at it). */
    EXPECT_EQ(send_lines(&c, {"DF()"}), std::vector<OSErr>{noErr});

    ASSERT_EQ(send_lines(&c, {"SO(,7:Place12)"}), std::vector<OSErr>{noErr}) << take_console();
    d = describe(FiGetMainPage(f));
    ASSERT_EQ(d.size(), 1u) << "the places go, and the arc that hung on one";
    EXPECT_NE(d[0].find("#3 class 1 Trans13"), std::string::npos);
    EXPECT_EQ(send_lines(&c, {"CN(7:Place12,5)"}), std::vector<OSErr>{-50}) << "the type is gone";
    EXPECT_EQ(send_lines(&c, {"DF()"}), std::vector<OSErr>{noErr});
    take_errors();
}

} // namespace
} // namespace lorvo_test
