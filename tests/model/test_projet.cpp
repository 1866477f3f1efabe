/* Projects and platform sessions against the scripted platform peer on
 * 127.0.0.1, over the whole editor: the session lines leave through the
 * output queue and the transport, the peer's answers come back through the
 * transport and the reception chain, and the entries move through their
 * states. */
#include "tests/model/documents_fixture.h"
#include "tests/protocol/platform_peer.h"

#include "editor/protocol/qu_questions.h"

#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/tcp.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace lorvo_test {
namespace {

/* What the peer received, and what it is to send, shared with its thread. */
struct Echange {
    std::mutex m;
    std::vector<std::string> recus;
    std::deque<std::string> aEnvoyer;
    std::atomic<bool> fin{false};
};

void recevoir(const char *texte, SInt32 longueur)
{
    g_CommandFrom = kFromPlatform;
    DaReceptionMessage(nullptr, texte, longueur);
    g_CommandFrom = kFromUser;
}

void terminaison() {}

/* The formalism's tools ask for their cursors. */
CursHandle pas_de_curseur(SInt16)
{
    return nullptr;
}

class ProjetTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&pas_de_curseur), 0xA9B9 & 0x3FF, kToolboxTrapType);
        CmInit();
        peer_.serve([this](Conn &c) {
            auto t0 = Clock::now();
            while (!echange_.fin && ms_since(t0) < kPeerWaitMs) {
                {
                    std::lock_guard<std::mutex> l(echange_.m);
                    while (!echange_.aEnvoyer.empty()) {
                        c.send_all(frame(echange_.aEnvoyer.front()));
                        echange_.aEnvoyer.pop_front();
                    }
                }
                std::string ligne;
                struct pollfd p = {c.fd, POLLIN, 0};
                if (poll(&p, 1, 2) == 1) {
                    if (!c.read_frame(ligne, 500))
                        return;
                    std::lock_guard<std::mutex> l(echange_.m);
                    echange_.recus.push_back(ligne);
                }
            }
        });
        ASSERT_TRUE(TCPInit(terminaison));
        ASSERT_EQ(TCPOpen(kLoopback, peer_.port()), noErr);
        TCPGoRead(recevoir);
    }
    void TearDown() override
    {
        close_documents();
        /* Lines the test left queued go to this peer, not the next test's. */
        eventually([] {
            CmVideFile();
            TCPBackground();
            return CaFini() && !TCPPlein();
        });
        echange_.fin = true;
        peer_.join();
        if (TCPGetStream() != kTCPNoStream)
            (void)TCPReleaseStream();
        DocumentsTest::TearDown();
    }

    /* Sends what is queued and waits until the peer holds n lines. */
    std::vector<std::string> envoyes(std::size_t n)
    {
        eventually([&] {
            CmVideFile();
            TCPBackground();
            std::lock_guard<std::mutex> l(echange_.m);
            return echange_.recus.size() >= n;
        });
        std::lock_guard<std::mutex> l(echange_.m);
        return echange_.recus;
    }

    /* The peer sends the line; the reader runs until the predicate holds. */
    bool repond(const std::string &ligne, const std::function<bool()> &fait)
    {
        {
            std::lock_guard<std::mutex> l(echange_.m);
            echange_.aEnvoyer.push_back(ligne);
        }
        return eventually([&] {
            TCPBackground();
            return fait();
        });
    }

    /* Sends the line and waits until the reception chain printed the text. */
    bool repond_message(const std::string &ligne, const std::string &texte)
    {
        std::string vu;
        bool ok = repond(ligne, [&] {
            vu += take_console();
            return vu.find(texte) != std::string::npos;
        });
        console_vu_ = vu;
        return ok;
    }

    void connecter(Fichier *f)
    {
        FiActive(f);
        PjDoMenuPlatform(5);
    }

    UInt32 etat(Fichier *f) { return PjGetEtat(FiGetProjet(f), f); }

    /* The platform declares the service "Services" with its one question
     * "Verification"; true once its menu is in the program's bar. */
    bool declare_services()
    {
        for (const char *l : {"DQ()", "CQ(8:Services,3,3)", "AQ(8:Services,12:Verification,1,,2,2,1,)"}) {
            std::lock_guard<std::mutex> g(echange_.m);
            echange_.aEnvoyer.push_back(l);
        }
        return repond("FQ()", [] { return services_menu() != nullptr; });
    }
    static MenuHandle services_menu()
    {
        Arbre racine = QuChercheRacine(PStr255("Services"));
        return racine ? QuGetMenu(QuDe(racine)) : nullptr;
    }

    Peer peer_;
    Echange echange_;
    std::string console_vu_;
};

TEST_F(ProjetTest, EntriesAreBornNotConnectedAndConnectWaitsForTheLogin)
{
    Fichier *a = document("A", 1234);
    EXPECT_EQ(etat(a), kPjNonConnecte);
    EXPECT_FALSE(PjSessionOpened(FiGetProjet(a), a));
    FiActive(a);
    take_messages();
    PjDoMenuPlatform(5);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Pj ConnectCurrent:muIsOpen==false"});
    EXPECT_EQ(etat(a), kPjNonConnecte);
    EXPECT_TRUE(CaFini());
}

TEST_F(ProjetTest, ConnectingASecondModelSuspendsTheFirstBeforeItsOpenLine)
{
    Fichier *a = document("A", 100, "PN");
    Fichier *b = document("Bee", 0xFFFFFFF6u, "Automata");
    PjOC();
    connecter(a);
    EXPECT_EQ(etat(a), kPjOuvertureDemandee);
    EXPECT_EQ(envoyes(1), std::vector<std::string>{"OS(1:A,100,2:PN)"});
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    EXPECT_EQ(PjGetConnectedFichier(), a);
    EXPECT_TRUE(PjSessionOpened(FiGetProjet(a), a));

    connecter(b);
    /* The date goes as a signed 32-bit value. */
    EXPECT_EQ(envoyes(3), (std::vector<std::string>{"OS(1:A,100,2:PN)", "SS()", "OS(3:Bee,-10,8:Automata)"}));
    EXPECT_EQ(etat(a), kPjSuspensionDemandee);
    EXPECT_EQ(etat(b), kPjOuvertureDemandee);

    ASSERT_TRUE(repond("SS()", [&] { return etat(a) == kPjSuspendu; }));
    EXPECT_EQ(PjGetConnectedFichier(), nullptr);
    ASSERT_TRUE(repond("OS(3:Bee)", [&] { return etat(b) == kPjOuvert; }));
    EXPECT_EQ(PjGetConnectedFichier(), b);

    /* Back to A: B suspends, A resumes. */
    connecter(a);
    EXPECT_EQ(envoyes(5)[3], "SS()");
    EXPECT_EQ(envoyes(5)[4], "RS(1:A)");
    ASSERT_TRUE(repond("SS()", [&] { return etat(b) == kPjSuspendu; }));
    ASSERT_TRUE(repond("RS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    EXPECT_TRUE(PjSessionOpenedOrSuspended(FiGetProjet(b), b));
}

TEST_F(ProjetTest, ChecksAndDatesOfTheConnectedAndOfAnotherModel)
{
    Fichier *a = document("A", 7);
    Fichier *b = document("B", 8);
    PjOC();
    connecter(b);
    ASSERT_TRUE(repond("OS(1:B)", [&] { return etat(b) == kPjOuvert; }));
    connecter(a);
    ASSERT_TRUE(repond("SS()", [&] { return etat(b) == kPjSuspendu; }));
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    PjSendQQ(FiGetProjet(a), a);
    PjSendQQ(FiGetProjet(b), b);
    PjChangeDate(FiGetProjet(a), a, 0x80000000u);
    PjChangeDate(FiGetProjet(b), b, 42);
    auto lignes = envoyes(7);
    ASSERT_EQ(lignes.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lignes.begin() + 3, lignes.end()),
              (std::vector<std::string>{"QQ()", "QQ(-2,1:B)", "MS(-2147483648)", "MS(-2,1:B,42)"}));
}

TEST_F(ProjetTest, DisconnectingSendsCloseAndTheAnswerBringsTheEntryBack)
{
    Fichier *a = document("A", 1);
    PjOC();
    connecter(a);
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    ASSERT_TRUE(declare_services()) << take_console();
    const SInt16 id = (**services_menu()).menuID;
    ASSERT_EQ(GetMenuHandle(id), services_menu());
    PjDoMenuPlatform(6);
    EXPECT_EQ(etat(a), kPjFermetureDemandee);
    /* The model's questions are disconnected: their menu leaves the bar. */
    EXPECT_EQ(GetMenuHandle(id), nullptr);
    EXPECT_EQ(envoyes(2)[1], "FS(1)");
    ASSERT_TRUE(repond("FS()", [&] { return etat(a) == kPjNonConnecte; }));
    EXPECT_EQ(PjGetConnectedFichier(), nullptr);

    connecter(a);
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    /* With a question in progress the user is asked whether it carries on;
     * Continue (Return, the default button) answers 2. */
    ASSERT_TRUE(declare_services()) << take_console();
    Arbre racine = QuChercheRacine(PStr255("Services"));
    QuSetUniqueConfQuestEnCours(racine, QuChercheQuestion(racine, PStr255("Verification")));
    ASSERT_NE(PjIsQuestionBeingProcessed(FiGetProjet(a), a), nullptr);
    patched().events.push_back(key_event(13, 0, 0x24));
    PjDoMenuPlatform(6);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_EQ(envoyes(4)[3], "FS(2)");
}

TEST_F(ProjetTest, ClosingAConnectedDocumentKeepsItsEntryUntilThePlatformCloses)
{
    Fichier *a = document("A", 1);
    Projet *projet = FiGetProjet(a);
    PjOC();
    connecter(a);
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    forget(a);
    EXPECT_EQ(FiAskClose(a, nullptr), nullptr);
    EXPECT_EQ(envoyes(2)[1], "FS(1)");
    /* The entry lives on, without its document, in state 7. */
    EXPECT_EQ(PjGetConnectedFichier(), nullptr);
    ASSERT_TRUE(repond_message("FS()", " * Close session"));
    EXPECT_EQ(console_vu_.find("Cc FS:g_CurrentConnectedModel==NULL"), std::string::npos);
    /* A second FS finds no session. */
    ASSERT_TRUE(repond_message("FS()", "Cc FS:g_CurrentConnectedModel==NULL"));
    (void)projet;
}

TEST_F(ProjetTest, AnswersOutOfTurnChangeNothing)
{
    Fichier *a = document("A", 1);
    Fichier *b = document("B", 1);
    PjOC();
    /* An RS while A's open request is out, then an unknown project. */
    connecter(a);
    ASSERT_TRUE(repond_message("RS(1:A)", "Cc OS: could not find session"));
    EXPECT_EQ(etat(a), kPjOuvertureDemandee);
    ASSERT_TRUE(repond_message("OS(7:Nowhere)", "Cc OS: could not find session"));
    /* An OS for a model nobody asked to open. */
    ASSERT_TRUE(repond_message("OS(1:B)", "Cc OS: could not find session"));
    EXPECT_EQ(etat(b), kPjNonConnecte);
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    /* SS twice: the second finds no connected model. */
    ASSERT_TRUE(repond("SS()", [&] { return etat(a) == kPjSuspendu; }));
    ASSERT_TRUE(repond_message("SS()", "no Current Connected Model"));
    EXPECT_EQ(etat(a), kPjSuspendu);
    EXPECT_EQ(etat(b), kPjNonConnecte);
}

TEST_F(ProjetTest, ASessionLineTooLongIsRefusedWholeNamingTheModel)
{
    /* A file's name holds at most 63 characters: the formalism's long name
     * takes the line past 255. */
    const std::string nom(63, 'n');
    Fichier *a = document(nom, 1, std::string(200, 'f'));
    PjOC();
    take_messages();
    connecter(a);
    auto m = take_messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("too long"), std::string::npos);
    EXPECT_NE(m[0].find(nom), std::string::npos);
    EXPECT_EQ(etat(a), kPjNonConnecte);
    EXPECT_TRUE(CaFini());
}

TEST_F(ProjetTest, SaveAsOfAConnectedModelClosesItsSessionOnlyWhenConnected)
{
    Fichier *a = document("A", 1);
    PjOC();
    connecter(a);
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    EXPECT_EQ(PjSaveAsAllowed(FiGetProjet(a), a), 1);
    EXPECT_EQ(etat(a), kPjFermetureDemandee);
    EXPECT_EQ(envoyes(2)[1], "FS(1)");
    ASSERT_TRUE(repond("FS()", [&] { return etat(a) == kPjNonConnecte; }));

    /* Without the connection nothing is sent and nothing waits for an FS. */
    connecter(a);
    ASSERT_TRUE(repond("OS(1:A)", [&] { return etat(a) == kPjOuvert; }));
    EXPECT_EQ(envoyes(3).size(), 3u);
    PjInit();
    EXPECT_EQ(PjSaveAsAllowed(FiGetProjet(a), a), 1);
    EXPECT_EQ(etat(a), kPjNonConnecte);
    EXPECT_TRUE(CaFini());
}

TEST_F(ProjetTest, AnswersAndAlertsShownOnTheConsole)
{
    document("A", 1);
    ASSERT_TRUE(repond_message("AS(4:prog,5:hello)", "hello"));
    EXPECT_NE(console_vu_.find("Selected program prog\nhello\n"), std::string::npos) << console_vu_;
}

} // namespace
} // namespace lorvo_test
