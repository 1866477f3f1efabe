/* Documents over the stand-ins of the model file: result documents and
 * their failure. */
#include "tests/model/documents_test_support.h"

#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/hierarchie.h"
#include "editor/model/noeud.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/tcp.h"
#include "tests/protocol/platform_peer.h"
#include "editor/shell/debug.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

CursHandle pas_de_curseur(SInt16)
{
    return nullptr;
}

void sans_fin() {}

/* The lines a test queued go to a peer that reads them all, so that none
 * reaches another test. */
void vider_file()
{
    if (CaFini())
        return;
    Peer peer;
    std::atomic<bool> fin{false};
    peer.serve([&](Conn &c) {
        while (!fin && c.next_read(50) != 0) {
        }
    });
    ASSERT_TRUE(TCPInit(sans_fin));
    ASSERT_EQ(TCPOpen(kLoopback, peer.port()), noErr);
    EXPECT_TRUE(eventually([] {
        CmVideFile();
        TCPBackground();
        return CaFini() && !TCPPlein();
    }));
    fin = true;
    peer.join();
    (void)TCPReleaseStream();
}

class FichierTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        CmInit();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&pas_de_curseur), 0xA9B9 & 0x3FF, kToolboxTrapType);
        gTraceVEKO_IN = 1;
    }
    void TearDown() override
    {
        gTraceVEKO_IN = 0;
        g_docs.reponseFermeture = 3;
        for (Fichier *f : ouverts_)
            FiAskClose(f, nullptr);
        vider_file();
        DocumentsTest::TearDown();
    }
    /* A context on the document named for a page "Sub", and a box type
     * of the main page's formalism. */
    TypeObjet *box_type(MContext *c, Fichier *f)
    {
        McInitMContextFromFichier(c, f);
        Str255 nom;
        StrPCCpy(nom, "Sub");
        McSetName(c, nom);
        TypeObjet *type = CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        MFAttachToGroup(FeGetFormalism(FiGetMainPage(f)), type, 0);
        return type;
    }
    Fichier *document(const std::string &nom)
    {
        File *file = new File;
        file->nom = nom;
        Fichier *f = nullptr;
        EXPECT_EQ(FiCreateStructFichier(&f, file, 3), noErr);
        FiAddInOpenFileList(f);
        MContext c;
        McInitMContextFromFichier(&c, f);
        Str255 page;
        StrPCCpy(page, "Page");
        McSetName(&c, page);
        SInt16 p1 = 8, p2 = 8;
        Point ou = {40, 40};
        EXPECT_NE(FiCreerRacine(&c, nullptr, 100, nullptr, &ou, &p1, &p2, MFNewFormalism()), nullptr);
        FiSetLock(f, 0);
        ouverts_.push_back(f);
        return f;
    }
    void ferme(Fichier *f)
    {
        std::erase(ouverts_, f);
        EXPECT_EQ(FiAskClose(f, nullptr), nullptr);
    }
    /* The lines the reception chain was handed, as its trace shows them. */
    std::vector<std::string> injectees()
    {
        std::vector<std::string> v;
        for (const std::string &m : take_messages())
            if (m.rfind("  <- ", 0) == 0)
                v.push_back(m.substr(5));
        return v;
    }
    std::vector<Fichier *> ouverts_;
};


TEST_F(FichierTest, AFailedResultDocumentLeavesNoEntryInTheProject)
{
    Fichier *f = document("Doc");
    Projet *projet = FiGetProjet(f);
    MContext c;
    McInitMContextFromFichier(&c, f);
    g_docs.ouvertureFormalism = -43;
    EXPECT_EQ(FiOpenNewFormalism(&c, nullptr, PStr255("Result")), 0);
    EXPECT_EQ(McGetFichier(&c), f);
    EXPECT_FALSE(FiEnCreation());
    EXPECT_EQ(FiGetLock(f), 0);
    /* Only the model's own entry is left: a second result is the second entry. */
    g_docs.ouvertureFormalism = 0;
    EXPECT_EQ(FiOpenNewFormalism(&c, nullptr, PStr255("Result")), 1);
    Fichier *resultat = McGetFichier(&c);
    ASSERT_NE(resultat, f);
    EXPECT_EQ(FiGetProjet(resultat), projet);
    EXPECT_EQ(PjGetEtat(projet, resultat), kPjNonConnecte);
    EXPECT_EQ(resultat->resultat, 1);
    EXPECT_EQ(FiGetLock(resultat), 1);
    EXPECT_TRUE(FiEnCreation());
    ouverts_.push_back(resultat);

    /* A failure for a box's sub-page leaves the document open and unlocked. */
    McInitMContextFromFichier(&c, f);
    g_docs.ouvertureFormalism = -43;
    Handle boite = NewHandle(8);
    EXPECT_EQ(FiOpenNewFormalism(&c, boite, PStr255("Sub")), 0);
    EXPECT_EQ(FiGetLock(f), 0);
    EXPECT_TRUE(FiIsThereOneFileOpen());
    DisposeHandle(boite);
}


} // namespace
} // namespace lorvo_test
