/* Interactive emission: objects of a real document shown in a graph window,
 * read from command lines, are deleted and created as the user would; the
 * lines the platform gets are those a scripted peer on 127.0.0.1 reads from
 * the real connection. */
#include "tests/protocol/linked_document.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/interactif.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

class Interactive : public LinkedDocument {
protected:
    void SetUp() override
    {
        LinkedDocument::SetUp();
        if (HasFatalFailure())
            return;
        place_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", kCfInteractif);
        quiet_ = type(CfCreerTypeObjetNC(kCfNoeud, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Quiet", 0);
        texte_ = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfTexte);
        ASSERT_NE(texte_, nullptr);
        for (TypeObjet *t : {place_, quiet_}) {
            attribute(t, "name", kAtInteractif | kAtASauvegarder, nullptr);
            attribute(t, "marking", kAtInteractif | kAtASauvegarder, "0");
            attribute(t, "comment", kAtASauvegarder, "none");
        }
        ASSERT_NO_FATAL_FAILURE(open_document());
        for (const char *l : {"CN(5:Place,1)", "CT(4:name,1,1:p)", "CT(7:marking,1,1:3)", "CT(7:comment,1,2:hi)",
                              "CN(5:Quiet,2)", "CT(4:name,2,1:q)"})
            ASSERT_EQ(read(l), noErr) << l << "\n" << take_console();
        g_CommandFrom = kFromUser;
        ASSERT_NE(object(1), nullptr);
        ASSERT_NE(object(2), nullptr);
        ASSERT_NO_FATAL_FAILURE(connect_peer());
    }

    TypeObjet *place_ = nullptr, *quiet_ = nullptr, *texte_ = nullptr;
};

TEST_F(Interactive, DeletionsSendWhatTheTypeAndTheAttributeAsk)
{
    struct Case {
        UInt32 id;
        const char *attribute; /* null: the object itself */
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {1, "name", {"ST(4:name,1)"}},
        {1, "marking", {"ST(7:marking,1)", "CT(7:marking,1,1:0)"}},
        {1, "comment", {}},
        {2, "name", {"ST(4:name,2)"}},
        {2, nullptr, {}},
        {1, nullptr, {"SU(1)"}},
    };
    for (const Case &c : cases) {
        Objet o = c.attribute ? label(c.id, c.attribute) : object(c.id);
        ASSERT_NE(o, nullptr) << c.id << " " << (c.attribute ? c.attribute : "object");
        ItDelete(o);
        EXPECT_EQ(sent(), c.lines) << c.id << " " << (c.attribute ? c.attribute : "object");
    }
}

/* The user deletes a node of a type the platform does not follow: the
 * model's own deletion takes its label with it, and only the label of the
 * interactive attribute is told. */
TEST_F(Interactive, TheModelsDeletionOfANodeTellsItsInteractiveLabel)
{
    Objet quiet = object(2);
    SuSupprime(&quiet, vue_);
    EXPECT_EQ(quiet, nullptr);
    EXPECT_EQ(object(2), nullptr) << "the node is gone from the sheet";
    EXPECT_EQ(sent(), std::vector<std::string>{"ST(4:name,2)"});
}

TEST_F(Interactive, ThePlatformsOwnChangesAreNotEchoed)
{
    g_CommandFrom = kFromPlatform;
    ItDelete(label(1, "marking"));
    ItDelete(object(1));
    ItCreate(object(1));
    g_CommandFrom = kFromUser;
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(ItInteractiveMode());
}

TEST_F(Interactive, ANullObjectIsReportedAndSendsNothing)
{
    take_messages();
    ItDelete(nullptr);
    EXPECT_EQ(mentions("ItDelete:hObjet==NULL"), 1);
    ItCreate(nullptr);
    EXPECT_EQ(mentions("ItCreateNode:hObjet==NULL"), 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Interactive, CreationSendsTheObjectAndOnlyItsInteractiveLabels)
{
    ItCreate(object(1));
    const std::vector<std::string> lines = sent();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "CN(5:Place,1)");
    for (const std::string &l : lines)
        EXPECT_EQ(l.find("comment"), std::string::npos) << l;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CT(7:marking,1,1:3)"), lines.end());
    EXPECT_FALSE(ItInteractiveMode()) << "the mode is set only while the lines are written";
}

/* An attribute name or default of 255 characters makes an ST or CT line
 * longer than a line may be: it is refused whole and nothing is queued. */
TEST_F(Interactive, OverLongDeletionLinesAreRefusedAndNothingIsQueued)
{
    const std::string longName(255, 'n');
    const std::string longDefault(250, 'd');
    AttributT *wide = attribute(place_, longName, kAtInteractif, nullptr);
    AttributT *deep = attribute(place_, "deep", kAtInteractif, longDefault.c_str());
    const Point at = {10, 10};
    Objet wideLabel = CreerObjetTE(object(1), texte_, at, wide);
    Objet deepLabel = CreerObjetTE(object(1), texte_, at, deep);
    ASSERT_NE(wideLabel, nullptr);
    ASSERT_NE(deepLabel, nullptr);
    UInt32 before = 0, out = 0;
    CaGetStat(&before, &out);
    take_messages();
    ItDelete(wideLabel);
    ItDelete(deepLabel);
    UInt32 after = 0;
    CaGetStat(&after, &out);
    EXPECT_EQ(mentions("Ca EmettreBufferP:line longer than 255 characters, not sent"), 2);
    EXPECT_EQ(after - before, std::string("ST(4:deep,1)").size()) << "only the short ST line is queued";
    EXPECT_EQ(sent(), std::vector<std::string>{"ST(4:deep,1)"});
}

} // namespace
} // namespace lorvo_test
