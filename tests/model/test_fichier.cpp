/* Documents over the whole editor: creation with the main sheet and
 * sub-pages, the check cycle injected into the reception chain, closing
 * with and without the real save question, and the model file's writers. */
#include "tests/model/documents_fixture.h"
#include "tests/model/documents_spies.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/stockage.h"
#include "editor/shell/prefs.h"
#include "editor/shell/graphwin.h"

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
#include <mac/Resources.h>
#include <mac/Script.h>

#include <cstring>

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
        if (HasFatalFailure())
            return;
        g_spied.clear();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&pas_de_curseur), 0xA9B9 & 0x3FF, kToolboxTrapType);
        gTraceVEKO_IN = 1;
    }
    void TearDown() override
    {
        gTraceVEKO_IN = 0;
        close_documents();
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
    /* Documents of these suites start at page 3. */
    Fichier *document(const std::string &nom, SInt16 echelle = 100, const Rect *rect = nullptr)
    {
        return DocumentsTest::document(nom, 0, "PN", echelle, rect, 3);
    }
    void ferme(Fichier *f)
    {
        forget(f);
        EXPECT_EQ(FiAskClose(f, nullptr), nullptr);
    }
    /* The answer typed into the close question: Return saves, Escape
     * cancels. */
    void answer_close_with(char key)
    {
        patched().events.push_back(key_event(key, 0, key == 13 ? 0x24 : 0x35));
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
};

const std::vector<std::string> kVerification = {"DQ()", "CQ(8:Services,3,3)",
                                                "AQ(8:Services,12:Verification,1,,2,2,1,)", "FQ()",
                                                "VQ(8:Services)"};

TEST_F(FichierTest, ADocumentIsBornLockedWithItsMainSheetAndAProjectEntry)
{
    File *file = new_file("Model");
    Fichier *f = nullptr;
    ASSERT_EQ(FiCreateStructFichier(&f, file, 3), noErr);
    EXPECT_EQ(FiGetLock(f), 1);
    EXPECT_EQ(FiGetCheck(f), kFiJamaisVerifie);
    EXPECT_EQ(FiGetTypeFR(f), 1u);
    EXPECT_EQ(FiGetFichierCourant(), f);
    EXPECT_TRUE(FiEnCreation());
    EXPECT_FALSE(FiIsThereOneFileOpen());
    EXPECT_EQ(PjGetEtat(FiGetProjet(f), f), kPjNonConnecte);
    Point taille;
    FiGetTailleFeuille(&taille, f);
    EXPECT_EQ(taille.h, 6000);
    EXPECT_EQ(taille.v, 8000);
    FiAddInOpenFileList(f);
    documents_.push_back(f);
    EXPECT_TRUE(FiDejaOuvert(PStr255("Model")));
    EXPECT_FALSE(FiDejaOuvert(PStr255("Other")));
    /* The first activation during the creation only ends it. */
    FiActive(f);
    EXPECT_FALSE(FiEnCreation());
}

TEST_F(FichierTest, SubPagesTakeTheFathersPageNumberOrTheNextOne)
{
    Fichier *f = document("Doc");
    MContext c;
    TypeObjet *type = box_type(&c, f);
    Objet boite = NoCreerObjet(type, 5, Point{10, 10});
    ASSERT_NE(boite, nullptr);
    FePasseObjet(boite, FiGetMainPage(f), kFeInsere);

    struct {
        UInt16 temporaire;
        UInt16 page;
        UInt16 derniere;
    } cas[] = {{7, 7, 3}, {0, 4, 4}, {0, 5, 5}};
    for (auto k : cas) {
        NoSetPageNumberTemp(boite, k.temporaire);
        SInt16 p1 = 0, p2 = 8;
        take_messages();
        Feuille *page = FiCreerRacine(&c, boite, 100, nullptr, nullptr, &p1, &p2, FeGetFormalism(FiGetMainPage(f)));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(FeGetNoPage(page), k.page);
        EXPECT_EQ(f->dernierePage, k.derniere);
        EXPECT_EQ(NoGetPageNumberTemp(boite), 0);
        /* A null grid step is reported and both become 5. */
        EXPECT_EQ(p1, 5);
        EXPECT_EQ(p2, 5);
        EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fi CreerRacine and null grid"});
        EXPECT_NE(FiGetMainPage(f), page);
        FeFree(page);
    }
}

/* A new sub-page passes over a number that a box of the document holds
 * without its page being loaded, and past the highest number there is no
 * page to give. */
TEST_F(FichierTest, ANewSubPageTakesNoNumberHeldByAnotherBox)
{
    Fichier *f = document("Doc");
    MContext c;
    TypeObjet *type = box_type(&c, f);
    Objet tenue = NoCreerObjet(type, 5, Point{10, 10});
    Objet nouvelle = NoCreerObjet(type, 6, Point{10, 100});
    ASSERT_NE(tenue, nullptr);
    ASSERT_NE(nouvelle, nullptr);
    FePasseObjet(tenue, FiGetMainPage(f), kFeInsere);
    FePasseObjet(nouvelle, FiGetMainPage(f), kFeInsere);
    NoSetPageNumberTemp(tenue, static_cast<UInt16>(-(f->dernierePage + 1)));
    const UInt16 prise = static_cast<UInt16>(f->dernierePage + 1);

    SInt16 p1 = 8, p2 = 8;
    Feuille *page = FiCreerRacine(&c, nouvelle, 100, nullptr, nullptr, &p1, &p2, FeGetFormalism(FiGetMainPage(f)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FeGetNoPage(page), prise + 1);
    EXPECT_EQ(f->dernierePage, prise + 1);
    FeFree(page);

    f->dernierePage = kHiPageMax;
    take_messages();
    EXPECT_EQ(FiCreerRacine(&c, nouvelle, 100, nullptr, nullptr, &p1, &p2, FeGetFormalism(FiGetMainPage(f))),
              nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fi CreerRacine:no page number left"});
    EXPECT_EQ(f->dernierePage, kHiPageMax);
}

TEST_F(FichierTest, TheCheckRequestGoesOutOnceUntilAnswered)
{
    Fichier *f = document("Doc");
    PfSetFrameWork(1);
    FiSendQQ(f);
    EXPECT_EQ(FiGetCheck(f), WAIT_CHECK);
    EXPECT_FALSE(CaFini());
    take_messages();
    FiSendQQ(f);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fi SendQQ:checkStep == WAIT_CHECK"});
    PfSetFrameWork(3);
    FiSetCheck(f, 0);
    FiSendQQ(f);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fi SendQQ:unknown platform"});
}

TEST_F(FichierTest, TheLocalCheckInjectsItsLinesInOrder)
{
    Fichier *f = document("Doc");
    take_messages();
    FiValidateCheck(f);
    EXPECT_EQ(injectees(), kVerification);
    EXPECT_EQ(FiGetCheck(f), kFiCheckFait);
}

TEST_F(FichierTest, ASyntaxChangeOfTheOlderFrameworkVerifiesLocallyInStatesOneAndTwo)
{
    Fichier *f = document("Doc");
    Projet *projet = FiGetProjet(f);
    /* The session is open: the platform answered an open request. */
    PjOC();
    FiActive(f);
    PjDoMenuPlatform(5);
    ASSERT_EQ(CcOS(nullptr, "Doc", 3), 1);
    ASSERT_TRUE(PjSessionOpenedOrSuspended(projet, f));
    PfSetFrameWork(1);

    struct {
        SInt16 avant;
        bool verifie;
        bool sq;
    } cas[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, false, false}, {4, false, false}};
    for (auto k : cas) {
        FiSetCheck(f, k.avant);
        take_messages();
        g_spied.clear();
        FiModifSyntax(f);
        std::vector<std::string> attendu;
        if (k.sq)
            attendu.push_back("SQ(8:Services)");
        if (k.verifie)
            attendu.insert(attendu.end(), kVerification.begin(), kVerification.end());
        EXPECT_EQ(injectees(), attendu) << k.avant;
        EXPECT_EQ(FiGetCheck(f), k.verifie ? SInt16{kFiCheckFait} : k.avant);
        EXPECT_EQ(spied_starting("ReDisposeResultFromFichier"), std::vector<std::string>{"ReDisposeResultFromFichier 1"});
        EXPECT_EQ(spied_starting("QuResetQuestions").size(), 1u);
        EXPECT_EQ(f->file->modifSyntax, 1);
    }
}

TEST_F(FichierTest, ASyntaxChangeOfTheNewerFrameworkAsksThePlatformOnlyAfterTheLastCheck)
{
    Fichier *f = document("Doc");
    PjOC();
    FiActive(f);
    PjDoMenuPlatform(5);
    ASSERT_EQ(CcOS(nullptr, "Doc", 3), 1);
    PfSetFrameWork(2);
    vider_file();

    FiSetCheck(f, WAIT_CHECK);
    FiSetZentaroMenuTempDisable(f, 0);
    g_spied.clear();
    FiModifSyntax(f);
    EXPECT_EQ(FiGetCheck(f), WAIT_CHECK);
    EXPECT_TRUE(injectees().empty());
    EXPECT_TRUE(spied_starting("SqRecalculMenu").empty());

    FiSetCheck(f, kFiCheckFait);
    FiModifSyntax(f);
    EXPECT_EQ(FiGetCheck(f), WAIT_CHECK);
    EXPECT_EQ(FiGetZentaroMenuTempDisable(f), 1);
    EXPECT_EQ(spied_starting("SqRecalculMenu").size(), 1u);
    EXPECT_FALSE(CaFini());
}

TEST_F(FichierTest, NoSessionNoCheck)
{
    Fichier *f = document("Doc");
    FiSetCheck(f, WAIT_CHECK);
    take_messages();
    FiModifSyntax(f);
    EXPECT_TRUE(injectees().empty());
    EXPECT_EQ(FiGetCheck(f), WAIT_CHECK);
    EXPECT_EQ(FiGetZentaroMenuTempDisable(f), 1);
}

TEST_F(FichierTest, ClosingAsksOnlyWhenTheLookChangedAndCancelKeepsTheDocument)
{
    Fichier *f = document("Doc");
    WindowPtr fenetre = FnGetWindow(static_cast<Fenetre *>(ListePremier(FeGetListeFn(FiGetMainPage(f)))));
    f->file->modifSyntax = 1;
    ferme(f);
    /* No question: no event was waited for, and the window is gone. */
    EXPECT_TRUE(patched().sleeps.empty());
    EXPECT_FALSE(IsGWindow(fenetre));
    EXPECT_EQ(spied_starting("FlFree"), std::vector<std::string>{"FlFree Doc"});
    /* The last document closed: the console's bare title. */
    Str255 titre;
    GetWTitle(window(), titre);
    EXPECT_EQ(from_p(titre), "historic");

    Fichier *g = document("Two");
    g->file->modifEsthe = 1;
    answer_close_with(27);
    EXPECT_EQ(FiAskClose(g, nullptr), g);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_TRUE(FiIsThereOneFileOpen());

    /* Save, but the save fails (the file's folder is gone): the document
     * stays. */
    (void)FSMakeFSSpec(0, 987654, g->file->name, &g->file->spec);
    answer_close_with(13);
    EXPECT_EQ(FiAskClose(g, nullptr), g);
    EXPECT_TRUE(patched().events.empty());
    EXPECT_TRUE(FiIsThereOneFileOpen());
    /* Saved where it can be: the file is on disk and the document goes. */
    FSSpec ici{};
    (void)FSMakeFSSpec(0, 0, g->file->name, &ici);
    g->file->spec = ici;
    g_spied.clear();
    answer_close_with(13);
    forget(g);
    EXPECT_EQ(FiAskClose(g, nullptr), nullptr) << take_console();
    EXPECT_TRUE(patched().events.empty());
    EXPECT_EQ(spied_starting("FlFree"), std::vector<std::string>{"FlFree Two"});
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&ici, &info), noErr);
    EXPECT_EQ(info.fdCreator, static_cast<OSType>(kFlCreateur));
    EXPECT_FALSE(FiIsThereOneFileOpen());
}

TEST_F(FichierTest, CloseAllStopsAtTheFirstCancel)
{
    Fichier *a = document("A");
    Fichier *b = document("B");
    document("C");
    b->file->modifEsthe = 1;
    answer_close_with(27);
    EXPECT_TRUE(FiCloseAll());
    forget(a);
    EXPECT_EQ(spied_starting("DiUrgentQuit").size(), 1u);
    EXPECT_FALSE(FiDejaOuvert(PStr255("A")));
    EXPECT_TRUE(FiDejaOuvert(PStr255("B")));
    EXPECT_TRUE(FiDejaOuvert(PStr255("C")));
    b->file->modifEsthe = 0;
    EXPECT_FALSE(FiCloseAll());
    documents_.clear();
    EXPECT_FALSE(FiIsThereOneFileOpen());
}

TEST_F(FichierTest, NullDocumentsAreReportedWithNeutralAnswers)
{
    take_messages();
    EXPECT_EQ(FiGetLock(nullptr), 0);
    EXPECT_EQ(FiGetTypeFR(nullptr), 1u);
    EXPECT_EQ(FiGetZentaroMenuTempDisable(nullptr), 1);
    FiSendQQ(nullptr);
    FiModifSyntax(nullptr);
    EXPECT_EQ(FiAskClose(nullptr, nullptr), nullptr);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### Fi GetLock:pFichier==NULL", "### Fi GetTypeFR:pFichier==NULL",
                                        "### Fi GetZentaroMenuTempDisable:pFichier==NULL",
                                        "### Fi SendQQ:pFichier==NULL", "### Fi ModifSyntax:pFichier==NULL",
                                        "### Fi Close:pFichier==NULL"}));
}


TEST_F(FichierTest, TheEndOfRoutingUnlocksAndRedrawsTheSheet)
{
    const Rect r = {60, 60, 60 + 218, 60 + 318};
    Fichier *f = document("Doc", 50, &r);
    Feuille *page = FiGetMainPage(f);
    TypeObjet *type = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
    ASSERT_NE(type, nullptr);
    CfSetTaille(type, Point{40, 60});
    MFAttachToGroup(FeGetFormalism(page), type, 15);
    Fenetre *vue = static_cast<Fenetre *>(ListePremier(FeGetListeFn(page)));
    ASSERT_NE(vue, nullptr);
    Rect logi;
    FnGetRectLogi(&logi, vue);
    ASSERT_EQ(rect_text(logi), "0 0 400 600");

    /* Read while locked: the view hears nothing until the routing ends. */
    FiSetLock(f, 1);
    Objet o = NoCreerObjet(type, 7, Point{100, 100});
    ObSetSel(o, 0);
    validate(vue);
    FePasseObjet(o, page, kFeInsere);
    EXPECT_EQ(invalid_box(vue), "");
    FiFinRoutage(f, page);
    EXPECT_EQ(FiGetLock(f), 0);
    EXPECT_EQ(invalid_box(vue), "50 50 70 80");

    /* The object by its identifier needs a view in the context. */
    MContext c;
    McInitMContextFromFichier(&c, f);
    McSetFeuille(&c, page);
    take_messages();
    EXPECT_EQ(FiGetObjet(&c, 7), nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fi GetObjet:pFenetre==NULL"});
    McSetFenetre(&c, vue);
    EXPECT_EQ(FiGetObjet(&c, 7), o);
    EXPECT_EQ(FiGetObjet(&c, 8), nullptr);

    /* Without a sheet the document is unlocked all the same. */
    FiSetLock(f, 1);
    take_messages();
    FiFinRoutage(f, nullptr);
    EXPECT_EQ(FiGetLock(f), 0);
    FiFinRoutage(nullptr, page);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### Fi FinRoutage:pFeuille==NULL", "### Fi FinRoutage:pFichier==NULL"}));

    /* The last window of the main sheet comes to the front. */
    Fichier *devant = document("Front");
    ASSERT_NE(FrontWindow(), FnGetWindow(vue));
    (void)devant;
    FiSelectLastWindow(f);
    EXPECT_EQ(FrontWindow(), FnGetWindow(vue));
    FiSelectLastWindow(nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### FiSelectLastWindow:pFichier==NULL"});
}

TEST_F(FichierTest, TheFormalismNameIsTheMainSheets)
{
    Fichier *f = document("Doc");
    Formalism *formalism = FeGetFormalism(FiGetMainPage(f));
    StrPCCpy(formalism->nomExterne, "Petri nets");
    Str255 nom;
    FiGetFormalismExtName(nom, f);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(nom + 1), nom[0]), "Petri nets");
    take_messages();
    FiGetFormalismExtName(nom, nullptr);
    EXPECT_EQ(nom[0], 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fi GetFormalismExtName:pFichier==NULL"});
}

TEST_F(FichierTest, ADocumentThatNeverOpenedIsFreedWithItsFile)
{
    Fichier *f = document("Doc");
    File *file = new_file("Broken");
    Fichier *rate = nullptr;
    ASSERT_EQ(FiCreateStructFichier(&rate, file, 3), noErr);
    EXPECT_EQ(FiGetFichierCourant(), rate);
    EXPECT_TRUE(FiEnCreation());
    g_spied.clear();
    FiFreeStructFichier(rate);
    /* Its project entry goes with its questions, and its file. */
    EXPECT_EQ(g_spied, (std::vector<std::string>{"QuFree", "FlFree Broken"}));
    EXPECT_EQ(FiGetFichierCourant(), nullptr);
    EXPECT_FALSE(FiEnCreation());
    /* The open documents are untouched. */
    EXPECT_TRUE(FiIsThereOneFileOpen());
    EXPECT_EQ(PjGetEtat(FiGetProjet(f), f), kPjNonConnecte);
    FiFreeStructFichier(nullptr);
}

/* A formalism file in the preferences folder, as the user's installation
 * holds them, the preferences opened over that folder. */
class FichierResultatTest : public FichierTest {
protected:
    void SetUp() override
    {
        FichierTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(install_formalism("Result"));
    }
};

TEST_F(FichierResultatTest, AFailedResultDocumentLeavesNoEntryInTheProject)
{
    Fichier *f = document("Doc");
    Projet *projet = FiGetProjet(f);
    MContext c;
    McInitMContextFromFichier(&c, f);
    /* No such formalism in the folder: the user is told, nothing opens. */
    patched().params.clear();
    EXPECT_EQ(FiOpenNewFormalism(&c, nullptr, PStr255("Missing")), 0);
    ASSERT_EQ(patched().params.size(), 1u);
    EXPECT_NE(patched().params[0].find("Missing"), std::string::npos) << patched().params[0];
    EXPECT_EQ(McGetFichier(&c), f);
    EXPECT_FALSE(FiEnCreation());
    EXPECT_EQ(FiGetLock(f), 0);
    /* Only the model's own entry is left: a second result is the second
     * entry, read whole from the formalism file. */
    EXPECT_EQ(FiOpenNewFormalism(&c, nullptr, PStr255("Result")), 1) << take_console();
    Fichier *resultat = McGetFichier(&c);
    ASSERT_NE(resultat, f);
    documents_.push_back(resultat);
    EXPECT_EQ(FiGetProjet(resultat), projet);
    EXPECT_EQ(PjGetEtat(projet, resultat), kPjNonConnecte);
    EXPECT_EQ(resultat->resultat, 1);
    /* The file was read to its end: the document is unlocked, its creation
     * over, and its main sheet shown in a graph window. */
    EXPECT_EQ(FiGetLock(resultat), 0);
    EXPECT_FALSE(FiEnCreation());
    ASSERT_NE(FiGetMainPage(resultat), nullptr);
    Fenetre *vue = static_cast<Fenetre *>(ListePremier(FeGetListeFn(FiGetMainPage(resultat))));
    ASSERT_NE(vue, nullptr);
    EXPECT_TRUE(IsGWindow(FnGetWindow(vue)));
    Str255 nom;
    FiGetFormalismExtName(nom, resultat);
    EXPECT_EQ(from_p(nom), "Petri nets");

    /* A failure for a box's sub-page leaves the document open and unlocked. */
    McInitMContextFromFichier(&c, f);
    Handle boite = NewHandle(8);
    EXPECT_EQ(FiOpenNewFormalism(&c, boite, PStr255("Sub")), 0);
    EXPECT_EQ(FiGetLock(f), 0);
    EXPECT_TRUE(FiIsThereOneFileOpen());
    DisposeHandle(boite);
}

/* The lines a stored page hands on, each after the name of the file it
 * came from as the context held it. */
std::vector<std::string> g_lues;
OSErr garde_ligne(MContext *contexte, const char *texte, SInt32 longueur)
{
    Str255 nom{};
    if (File *file = McGetFile(contexte))
        FlGetNom(nom, file);
    g_lues.push_back(from_p(nom) + " " + std::string(texte, static_cast<std::size_t>(longueur)));
    return noErr;
}

/* The file of the record on disk with a stored page: each resource of that
 * type and page number holds its CR-ended lines. */
void stocke(File *file, const std::vector<std::pair<ResType, std::pair<SInt16, std::string>>> &pages)
{
    FSpCreateResFile(&file->spec, kFlCreateur, kFlTypeModele, smSystemScript);
    ASSERT_EQ(ResError(), noErr);
    const SInt16 courant = CurResFile();
    const SInt16 ref = FSpOpenResFile(&file->spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    for (const auto &[type, page] : pages) {
        const std::string &texte = page.second;
        Handle h = NewHandle(static_cast<Size>(texte.size()));
        std::memcpy(*h, texte.data(), texte.size());
        const unsigned char sansNom[1] = {0};
        AddResource(h, type, static_cast<SInt16>(128 + page.first), sansNom);
        ASSERT_EQ(ResError(), noErr);
    }
    CloseResFile(ref);
    UseResFile(courant);
}

TEST_F(FichierTest, StoredPagesAreReadWithTheDocumentsFile)
{
    const ResType intr = 0x496E7472, enon = 0x456E6F6E, wiwi = 0x57697769;
    Fichier *f = document("Doc");
    ASSERT_NO_FATAL_FAILURE(stocke(f->file, {{intr, {4, "NO(1)"}}, {enon, {4, "AR(2)\r"}},
                                             {wiwi, {5, "NO(1)\rAR(2)"}}, {wiwi, {2, "WI(2)"}}}));
    MContext c;
    McInitMContextFromFichier(&c, f);
    McSetFile(&c, nullptr);
    g_lues.clear();
    EXPECT_TRUE(FiLecturePage(&c, garde_ligne, 4));
    EXPECT_TRUE(FiLectureWiWi(&c, garde_ligne, 5));
    EXPECT_EQ(g_lues, (std::vector<std::string>{"Doc NO(1)", "Doc AR(2)", "Doc NO(1)", "Doc AR(2)"}));

    /* A file already in the context stays for a page, not for its window. */
    File *autre = new_file("Other");
    ASSERT_NO_FATAL_FAILURE(stocke(autre, {{intr, {2, "NO(7)"}}, {enon, {2, "AR(8)"}}}));
    McSetFile(&c, autre);
    g_lues.clear();
    EXPECT_TRUE(FiLecturePage(&c, garde_ligne, 2));
    McSetFile(&c, autre);
    EXPECT_TRUE(FiLectureWiWi(&c, garde_ligne, 2));
    EXPECT_EQ(g_lues, (std::vector<std::string>{"Other NO(7)", "Other AR(8)", "Doc WI(2)"}));

    /* A line refused makes the page unread. */
    McSetFile(&c, nullptr);
    EXPECT_FALSE(FiLecturePage(&c, [](MContext *, const char *, SInt32) -> OSErr { return memFullErr; }, 4));

    take_messages();
    g_lues.clear();
    EXPECT_FALSE(FiLecturePage(nullptr, garde_ligne, 1));
    EXPECT_FALSE(FiLectureWiWi(nullptr, garde_ligne, 1));
    MContext vide;
    McInitMContext(&vide);
    EXPECT_FALSE(FiLecturePage(&vide, garde_ligne, 1));
    EXPECT_FALSE(FiLectureWiWi(&vide, garde_ligne, 1));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Fi LecturePage:pMContext==NULL",
                                                         "### Fi LectureWiWi:pMContext==NULL",
                                                         "### Fi LecturePage:pFichier from MContext==NULL",
                                                         "### Fi LectureWiWi:pFichier from MContext==NULL"}));
    EXPECT_TRUE(g_lues.empty());
    std::free(autre);
}

/* What the writers were handed, each line with the destination flag that
 * held while it was written. */
struct Ecrit {
    std::string ligne;
    UInt8 versFichier;
    bool operator==(const Ecrit &) const = default;
};
std::vector<Ecrit> g_ecrit;

void ecrivain(MContext *, const char *texte, SInt32 longueur)
{
    g_ecrit.push_back({std::string(texte, static_cast<std::size_t>(longueur)), g_ToFile});
}

std::vector<std::string> lignes()
{
    std::vector<std::string> v;
    for (const Ecrit &e : g_ecrit)
        v.push_back(e.ligne);
    return v;
}

/* The document's main sheet with a node that is saved (ident 1) and one
 * whose type is never written to files (ident 2). */
class FichierEcritureTest : public FichierTest {
protected:
    void SetUp() override
    {
        FichierTest::SetUp();
        if (HasFatalFailure())
            return;
        fichier_ = document("Model");
        feuille_ = FiGetMainPage(fichier_);
        Formalism *f = FeGetFormalism(feuille_);
        TypeObjet *garde = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        TypeObjet *volatil = CfCreerTypeObjetNC(kCfNoeud, 2, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(garde, nullptr);
        ASSERT_NE(volatil, nullptr);
        CfSetImportance(volatil, kCfSyntaxique | kCfNonSauve);
        MFAttachToGroup(f, garde, 15);
        MFAttachToGroup(f, volatil, 15);
        const TypeObjet *types[] = {garde, volatil};
        for (UInt32 ident = 1; ident <= 2; ++ident) {
            Objet o = NoCreerObjet(const_cast<TypeObjet *>(types[ident - 1]), ident,
                                   Point{static_cast<SInt16>(50 * ident), 50});
            ASSERT_NE(o, nullptr);
            FePasseObjet(o, feuille_, kFeInsere);
            FeActualiseIdent(feuille_, ident);
        }
        g_ecrit.clear();
        g_spied.clear();
        take_messages();
    }
    void TearDown() override
    {
        g_ToFile = 0;
        FichierTest::TearDown();
    }
    Fichier *fichier_ = nullptr;
    Feuille *feuille_ = nullptr;
};

TEST_F(FichierEcritureTest, TheObjectsGoToAModelFileWithoutThoseNeverSaved)
{
    MContext ailleurs;
    McInitMContext(&ailleurs);
    ASSERT_EQ(PrTransObjets(&ailleurs, ecrivain, feuille_, false), noErr);
    const std::vector<std::string> tous = lignes();
    g_ecrit.clear();

    MContext c;
    McInitMContext(&c);
    EXPECT_EQ(FiTransObjets(&c, ecrivain, fichier_, 0), noErr);
    EXPECT_EQ(McGetFichier(&c), fichier_);
    EXPECT_EQ(McGetFeuille(&c), feuille_);
    EXPECT_EQ(g_ToFile, 0);
    ASSERT_FALSE(g_ecrit.empty());
    for (const Ecrit &e : g_ecrit)
        EXPECT_EQ(e.versFichier, 1) << e.ligne;
    /* The same lines less those of the node never saved. */
    std::vector<std::string> attendues;
    for (const std::string &l : tous)
        if (l.find(",2,") == std::string::npos && l.find(",2)") == std::string::npos)
            attendues.push_back(l);
    EXPECT_NE(attendues, tous);
    EXPECT_EQ(lignes(), attendues);
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(FichierEcritureTest, TheFormalismAndTheMainWindowAreWrittenForAModelFile)
{
    MContext ailleurs;
    McInitMContext(&ailleurs);
    ASSERT_EQ(FeTransFormalism(&ailleurs, ecrivain, feuille_), noErr);
    std::vector<Ecrit> attendues = g_ecrit;
    ASSERT_FALSE(attendues.empty());
    for (Ecrit &e : attendues)
        e.versFichier = 1;
    g_ecrit.clear();

    MContext c;
    McInitMContext(&c);
    g_ToFile = 0;
    EXPECT_EQ(FiTransFormalism(&c, ecrivain, fichier_), noErr);
    EXPECT_EQ(g_ecrit, attendues);
    EXPECT_EQ(g_ToFile, 0);

    g_ecrit.clear();
    FiTransWindow(&c, ecrivain, fichier_);
    EXPECT_EQ(g_ToFile, 0);
    /* The view's own line comes from its window, which saw a file too. */
    EXPECT_EQ(spied_starting("WiTransFenetre"), std::vector<std::string>{"WiTransFenetre 1"});
    ASSERT_FALSE(g_ecrit.empty());
    EXPECT_EQ(g_ecrit.back().ligne.rfind("WI(", 0), 0u) << g_ecrit.back().ligne;
    EXPECT_EQ(g_ecrit.back().versFichier, 1);
    for (const Ecrit &e : g_ecrit)
        EXPECT_EQ(e.versFichier, 1) << e.ligne;
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(FichierEcritureTest, TheWritersRestoreTheDestinationTheyFound)
{
    /* A clipboard or file write in progress keeps its destination. */
    g_ToFile = 1;
    MContext c;
    McInitMContext(&c);
    EXPECT_EQ(FiTransObjets(&c, ecrivain, fichier_, 1), noErr);
    EXPECT_EQ(FiTransFormalism(&c, ecrivain, fichier_), noErr);
    FiTransWindow(&c, ecrivain, fichier_);
    EXPECT_EQ(g_ToFile, 1);
}

TEST_F(FichierTest, TheWritersWithoutADocumentWriteNothing)
{
    MContext c;
    McInitMContext(&c);
    g_ecrit.clear();
    EXPECT_EQ(FiTransFormalism(&c, ecrivain, nullptr), paramErr);
    FiTransWindow(&c, ecrivain, nullptr);
    EXPECT_EQ(FiTransObjets(&c, ecrivain, nullptr, 1), paramErr);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### FiTransMainFormalism:pFichier==NULL",
                                                         "### FiTransMainWindow:pFichier==NULL",
                                                         "### Fi GetMainPage:pFichier==NULL"}));
    EXPECT_TRUE(g_ecrit.empty());
    EXPECT_EQ(McGetFichier(&c), nullptr);
    EXPECT_EQ(g_ToFile, 0);
}

} // namespace
} // namespace lorvo_test
