/* Interactive emission: objects of a real document shown in a graph window,
 * read from command lines, are deleted and created as the user would; the
 * lines the platform gets are those a scripted peer on 127.0.0.1 reads from
 * the real connection. */
#include "tests/protocol/platform_peer.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/tool_choice.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/interactif.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/graphwin.h"
#include "toolbox/ui/control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* Every line the peer read, in order, until the test lets it go. */
struct Received {
    std::mutex lock;
    std::vector<std::string> lines;
    std::atomic<bool> end{false};
};

void no_end() {}

/* The line the test queues after the others to know that the peer has
 * read every line before it: the link keeps its order. */
const std::string kMarker = "ZZ()";

class Interactive : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        ObInit();
        WiInit();
        SuInit();
        PrInit();
        CmInit();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_NO_FATAL_FAILURE(hide_palette(formalism_));
        place_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", kCfInteractif);
        quiet_ = type(CfCreerTypeObjetNC(kCfNoeud, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Quiet", 0);
        texte_ = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfTexte);
        ASSERT_NE(texte_, nullptr);
        for (TypeObjet *t : {place_, quiet_}) {
            attribute(t, "name", kAtInteractif | kAtASauvegarder, nullptr);
            attribute(t, "marking", kAtInteractif | kAtASauvegarder, "0");
            attribute(t, "comment", kAtASauvegarder, "none");
        }
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        FiFinRoutage(fichier_, feuille_);
        for (const char *l : {"CN(5:Place,1)", "CT(4:name,1,1:p)", "CT(7:marking,1,1:3)", "CT(7:comment,1,2:hi)",
                              "CN(5:Quiet,2)", "CT(4:name,2,1:q)"})
            ASSERT_EQ(read(l), noErr) << l << "\n" << take_console();
        g_CommandFrom = kFromUser;
        ASSERT_NE(object(1), nullptr);
        ASSERT_NE(object(2), nullptr);

        /* The platform's end of the link. */
        peer_.serve([this](Conn &c) {
            while (!received_.end) {
                std::string l;
                if (!c.read_frame(l, 50))
                    continue;
                std::lock_guard<std::mutex> g(received_.lock);
                received_.lines.push_back(l);
            }
        });
        ASSERT_TRUE(TCPInit(no_end));
        ASSERT_EQ(TCPOpen(kLoopback, peer_.port()), noErr);
        ASSERT_TRUE(eventually([this] { return peer_.accepted(); }));
        (void)sent();
        (void)take_console();
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        received_.end = true;
        peer_.join();
        if (TCPGetStream() != kTCPNoStream) {
            (void)TCP_Close();
            (void)TCPReleaseStream();
        }
        close_graph_document(fichier_);
        WiTerminate();
        ShellTest::TearDown();
    }
    OSErr read(const std::string &line)
    {
        std::vector<char> exact(line.begin(), line.end());
        g_CommandFrom = kFromFile;
        return DaReceptionMessage(&contexte_, exact.data(), static_cast<SInt32>(exact.size()));
    }
    TypeObjet *type(TypeObjet *t, const std::string &name, UInt16 importance)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, P(name));
        CfSetNomExterneType(t, P(name));
        CfSetImportance(t, importance);
        CfSetTaille(t, Point{40, 60});
        CfSetCentre(t, Point{20, 30});
        t->procDessin = EsGetProcDessin(3);
        MFAttachToGroup(formalism_, t, ToolChoice::kGroupe);
        return t;
    }
    AttributT *attribute(TypeObjet *t, const std::string &name, UInt16 flags, const char *def)
    {
        AttributT *at = AtCreerAttributT(P(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                         def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
        EXPECT_NE(at, nullptr);
        CfAddAttributT(t, at);
        return at;
    }
    /* The lines the peer has read since the last call: the queue is sent
     * with a marker after it, and the peer's lines up to the marker are
     * taken. */
    std::vector<std::string> sent()
    {
        CaEmettre(nullptr, kMarker.data(), static_cast<SInt32>(kMarker.size()));
        std::vector<std::string> lines;
        const bool seen = eventually([&] {
            if (TCPGetStream() != kTCPNoStream)
                (void)TCPBackground();
            (void)CmVideFile();
            std::lock_guard<std::mutex> g(received_.lock);
            auto m = std::find(received_.lines.begin(), received_.lines.end(), kMarker);
            if (m == received_.lines.end())
                return false;
            lines.assign(received_.lines.begin(), m);
            received_.lines.erase(received_.lines.begin(), m + 1);
            return true;
        });
        EXPECT_TRUE(seen) << "the peer never read the marker\n" << take_console();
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
    Objet object(UInt32 id) { return FeGetObjet(feuille_, id); }
    Objet label(UInt32 id, const char *attribute)
    {
        for (Objet t : ListeCopieDe<Objet>(ObGetListText(object(id)))) {
            Str255 n;
            AtGetNomAttribut(n, ObTEGetAttribT(t));
            if (from_p(n) == attribute)
                return t;
        }
        return nullptr;
    }

    Formalism *formalism_ = nullptr;
    TypeObjet *place_ = nullptr, *quiet_ = nullptr, *texte_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
    Peer peer_;
    Received received_;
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
