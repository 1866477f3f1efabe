/* Interactive emission: objects of a real model, read from command lines,
 * are deleted and created as the user would; the lines the platform gets
 * are read back from the output queue as its sender hands them on. */
#include "tests/model/fake_objets.h"
#include "tests/model/formalism_test_support.h"
#include "tests/protocol/fake_modele.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/interactif.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/shell/debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

class Interactive : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        g_objets = ObjetsFakes{};
        g_modele = ModeleFakes{};
        g_ToFile = 0;
        g_ToClipboard = 0;
        g_ReverseApply = 0;
        ObInit();
        SuInit();
        PrInit();
        CmInit();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        place_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", kCfInteractif);
        quiet_ = type(CfCreerTypeObjetNC(kCfNoeud, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Quiet", 0);
        g_modele.typeTexte = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfTexte);
        ASSERT_NE(g_modele.typeTexte, nullptr);
        for (TypeObjet *t : {place_, quiet_}) {
            attribute(t, "name", kAtInteractif | kAtASauvegarder, nullptr);
            attribute(t, "marking", kAtInteractif | kAtASauvegarder, "0");
            attribute(t, "comment", kAtASauvegarder, "none");
        }
        PStr title("Doc");
        Point where = {40, 40};
        SInt16 g1 = 8, g2 = 8;
        sheet_ = FeCreerRacine(reinterpret_cast<Fichier *>(&document_), title, PStr("Page"), formalism_, nullptr, 100,
                               nullptr, &where, &g1, &g2, 1);
        ASSERT_NE(sheet_, nullptr);
        g_objets.feuilleVue = sheet_;
        context_.fenetre = reinterpret_cast<Fenetre *>(&view_);
        context_.formalism = formalism_;
        g_CommandFrom = kFromFile;
        for (const char *l : {"CN(5:Place,1)", "CT(4:name,1,1:p)", "CT(7:marking,1,1:3)", "CT(7:comment,1,2:hi)",
                              "CN(5:Quiet,2)", "CT(4:name,2,1:q)"}) {
            std::vector<char> exact(l, l + std::strlen(l));
            EXPECT_EQ(DaReceptionMessage(&context_, exact.data(), static_cast<SInt32>(exact.size())), noErr) << l;
        }
        g_CommandFrom = kFromUser;
        queued();
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        FeFree(sheet_);
        liberer_modele();
        FormalismFixture::TearDown();
    }
    TypeObjet *type(TypeObjet *t, const std::string &name, UInt16 importance)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, PStr(name));
        CfSetNomExterneType(t, PStr(name));
        CfSetImportance(t, importance);
        MFAttachToGroup(formalism_, t, 0);
        return t;
    }
    AttributT *attribute(TypeObjet *t, const std::string &name, UInt16 flags, const char *def)
    {
        AttributT *at = AtCreerAttributT(PStr(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                         def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
        CfAddAttributT(t, at);
        return at;
    }
    /* The lines queued for the platform since the last call, as the
     * queue's sender traces them when it hands them on. */
    std::vector<std::string> queued()
    {
        take_console();
        gTraceVEKO_OUT = 1;
        while (!CaFini())
            CmVideFile();
        gTraceVEKO_OUT = 0;
        std::vector<std::string> lines;
        const std::string prefix = "\xC4 -> ";
        for (const std::string &m : take_messages())
            if (m.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(m.substr(prefix.size()));
        return lines;
    }
    /* How many of the console's lines since the last take carry the text
     * (an error line has its own mark in front). */
    int mentions(const std::string &text)
    {
        int n = 0;
        for (const std::string &m : take_messages())
            n += m.find(text) != std::string::npos;
        return n;
    }
    Objet object(UInt32 id) { return FeGetObjet(sheet_, id); }
    Objet label(UInt32 id, const char *attribute)
    {
        for (void *p : list_elements(ObGetListText(object(id)))) {
            Objet t = static_cast<Objet>(p);
            Str255 n;
            AtGetNomAttribut(n, ObTEGetAttribT(t));
            if (from_pstr(n) == attribute)
                return t;
        }
        return nullptr;
    }

    Formalism *formalism_ = nullptr;
    Feuille *sheet_ = nullptr;
    TypeObjet *place_ = nullptr, *quiet_ = nullptr;
    long long document_[2] = {};
    long long view_[2] = {};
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
        EXPECT_EQ(queued(), c.lines) << c.id << " " << (c.attribute ? c.attribute : "object");
    }
}

TEST_F(Interactive, ThePlatformsOwnChangesAreNotEchoed)
{
    g_CommandFrom = kFromPlatform;
    ItDelete(label(1, "marking"));
    ItDelete(object(1));
    ItCreate(object(1));
    g_CommandFrom = kFromUser;
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(ItInteractiveMode());
}

TEST_F(Interactive, ANullObjectIsReportedAndSendsNothing)
{
    take_messages();
    ItDelete(nullptr);
    EXPECT_EQ(mentions("ItDelete:hObjet==NULL"), 1);
    ItCreate(nullptr);
    EXPECT_EQ(mentions("ItCreateNode:hObjet==NULL"), 1);
    EXPECT_TRUE(queued().empty());
}

TEST_F(Interactive, CreationSendsTheObjectAndOnlyItsInteractiveLabels)
{
    ItCreate(object(1));
    const std::vector<std::string> lines = queued();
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
    Objet wideLabel = CreerObjetTE(object(1), g_modele.typeTexte, at, wide);
    Objet deepLabel = CreerObjetTE(object(1), g_modele.typeTexte, at, deep);
    ASSERT_NE(wideLabel, nullptr);
    ASSERT_NE(deepLabel, nullptr);
    UInt32 before = 0, sent = 0;
    CaGetStat(&before, &sent);
    take_messages();
    ItDelete(wideLabel);
    ItDelete(deepLabel);
    UInt32 after = 0;
    CaGetStat(&after, &sent);
    EXPECT_EQ(mentions("Ca EmettreBufferP:line longer than 255 characters, not sent"), 2);
    EXPECT_EQ(after - before, std::string("ST(4:deep,1)").size()) << "only the short ST line is queued";
    EXPECT_EQ(queued(), std::vector<std::string>{"ST(4:deep,1)"});
}

}
}
