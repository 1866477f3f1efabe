/* Views of a sheet: the creation's rectangle and title, the mapping between
 * sheet coordinates and pixels, the scale and its bounds, the module's view
 * references when a view goes, and where lines being read go. */
#include "tests/model/documents_test_support.h"

#include "editor/model/arc.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/typeobjet.h"
#include "editor/model/attribut.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

class FenetreTest : public DocumentsTest {};

TEST_F(FenetreTest, AFirstViewWithoutRectangleTakesItsSizeFromTheGrowRectangle)
{
    g_docs.grow = {40, 0, 296, 500};
    Str255 t;
    StrPCCpy(t, "Doc");
    Fenetre *vue = FnCreerFenetre(nullptr, t, 3, 0, 250, nullptr, nullptr, nullptr);
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(g_docs.appels.front(), "WiAddWind Doc.3 0 0 246 152 100");
    EXPECT_EQ(std::string(reinterpret_cast<char *>(t + 1), t[0]), "Doc.3");
    EXPECT_EQ(FnGetNoFenetre(vue), 3);
    EXPECT_EQ(FnGetVisible(vue), 1);
    MiseValeur *fond = FnGetMiseValeur(vue);
    ASSERT_NE(fond, nullptr);
    EXPECT_EQ(fond->couleur.red, 0xFFFF);
    EXPECT_EQ(fond->motif.pat[0], 0);

    /* A second view without a rectangle copies the active view's. */
    fake_window(vue)->logi = {10, 20, 110, 220};
    FnActive(vue);
    Fenetre *autre = FnCreerFenetre(nullptr, nullptr, 4, 0, 300, nullptr, nullptr, nullptr);
    EXPECT_EQ(calls_starting("WiAddWind").back(), "WiAddWind .4 10 20 110 220 100");
    /* With a rectangle the scale given holds. */
    Rect r = {0, 0, 50, 60};
    Fenetre *troisieme = FnCreerFenetre(nullptr, nullptr, 5, 0, 300, &r, nullptr, nullptr);
    EXPECT_EQ(calls_starting("WiAddWind").back(), "WiAddWind .5 0 0 50 60 300");
    for (Fenetre *v : {vue, autre, troisieme})
        FnDispose(v);
}

struct CasMapping {
    Rect logi, reel;
    Point sheet, pixels;
};

TEST_F(FenetreTest, SheetPointsAndPixelsMapProportionallyBothWays)
{
    const CasMapping cas[] = {
        {{0, 0, 400, 600}, {0, 0, 200, 300}, {100, 300}, {50, 150}},        /* 50 % */
        {{0, 0, 100, 100}, {0, 0, 400, 400}, {25, 10}, {100, 40}},          /* 400 % */
        {{100, 200, 300, 400}, {0, 0, 200, 200}, {150, 250}, {50, 50}},     /* scrolled */
        {{0, 0, 200, 200}, {0, 0, 200, 200}, {-10, 30}, {-10, 30}},         /* 100 %, off the top */
    };
    Fenetre *vue = new_view();
    for (const CasMapping &c : cas) {
        fake_window(vue)->logi = c.logi;
        fake_window(vue)->reel = c.reel;
        Point p = c.sheet;
        FnMapPointReel(vue, &p);
        EXPECT_EQ(p.v, c.pixels.v);
        EXPECT_EQ(p.h, c.pixels.h);
        FnMapPointLogi(&p, vue);
        EXPECT_EQ(p.v, c.sheet.v);
        EXPECT_EQ(p.h, c.sheet.h);
        Rect r = {c.sheet.v, c.sheet.h, static_cast<SInt16>(c.sheet.v + 20), static_cast<SInt16>(c.sheet.h + 40)};
        FnMapRectReel(&r, vue);
        EXPECT_EQ(r.top, c.pixels.v);
        EXPECT_EQ(r.left, c.pixels.h);
    }
    /* A null view maps through all-zero rectangles and says nothing. */
    Rect nul;
    FnGetRectLogi(&nul, nullptr);
    EXPECT_EQ(rect_text(nul), "0 0 0 0");
    FnDispose(vue);
}

TEST_F(FenetreTest, ScalesOutsideWhatTheWindowAcceptsAreRefusedWithAMessage)
{
    Fenetre *vue = new_view();
    struct {
        SInt16 echelle;
        bool accepte;
    } cas[] = {{0, false}, {2, false}, {3, true}, {100, true}, {3200, true}, {3201, false}, {-5, false}};
    for (auto c : cas) {
        g_docs.appels.clear();
        take_messages();
        const SInt16 avant = FnGetEchelle(vue);
        EXPECT_EQ(FnSetEchelle(vue, c.echelle), c.accepte) << c.echelle;
        if (c.accepte) {
            EXPECT_EQ(FnGetEchelle(vue), c.echelle);
            EXPECT_EQ(calls_starting("WiSetEchelle"), std::vector<std::string>{"WiSetEchelle " +
                                                                               std::to_string(c.echelle)});
            EXPECT_TRUE(take_messages().empty());
        } else {
            EXPECT_EQ(FnGetEchelle(vue), avant);
            EXPECT_TRUE(calls_starting("WiSetEchelle").empty());
            auto m = take_messages();
            ASSERT_EQ(m.size(), 1u) << c.echelle;
            EXPECT_NE(m[0].find("Fn SetEchelle:scale out of 3..3200 refused: " + std::to_string(c.echelle)),
                      std::string::npos)
                << m[0];
        }
    }
    EXPECT_FALSE(FnSetEchelle(nullptr, 100));
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn SetEchelle:pFenetre==NULL"});
    EXPECT_EQ(FnGetEchelle(nullptr), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn GetEchelle:pFenetre==NULL"});
    FnDispose(vue);
}

TEST_F(FenetreTest, DisposingOfAViewClearsEveryReferenceToIt)
{
    Fenetre *vue = new_view();
    Fenetre *autre = new_view();
    FnActive(vue);
    FnSetResultat(vue);
    FnSetDestination(vue);
    EXPECT_EQ(FnGetFenetreDestination(), vue);
    FnDispose(vue);
    EXPECT_EQ(FnGetFenetreCourante(), nullptr);
    EXPECT_EQ(FnGetResultat(), nullptr);
    EXPECT_EQ(FnGetFenetreDestination(), nullptr);

    /* Disposing of another view leaves the references to this one. */
    Fenetre *troisieme = new_view();
    FnSetResultat(troisieme);
    FnActive(autre);
    FnDispose(troisieme);
    EXPECT_EQ(FnGetFenetreCourante(), autre);
    EXPECT_EQ(FnGetResultat(), nullptr);
    FnDispose(autre);
    FnDispose(nullptr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### FnDispose:pFenetre==NULL"});
}

TEST_F(FenetreTest, HidingTheActiveViewLeavesNoActiveView)
{
    Fenetre *vue = new_view();
    FnActive(vue);
    FnHide(vue);
    EXPECT_EQ(FnGetFenetreCourante(), nullptr);
    EXPECT_EQ(FnGetVisible(vue), 0);
    g_docs.appels.clear();
    FnSelectWindow(vue);
    EXPECT_EQ(g_docs.appels, (std::vector<std::string>{"WiShow", "WiSelectWindow"}));
    EXPECT_EQ(FnGetVisible(vue), 1);
    FnDispose(vue);
}

TEST_F(FenetreTest, TheDestinationOfLinesDependsOnWhatIsBeingRead)
{
    Fenetre *active = new_view();
    Fenetre *resultat = new_view();
    Fenetre *destination = new_view();
    FnActive(active);

    /* Nothing read, no result view: the active view. */
    EXPECT_EQ(FnGetFenetreDestination(), active);
    /* The result view when nothing is read. */
    FnSetResultat(resultat);
    EXPECT_EQ(FnGetFenetreDestination(), resultat);
    /* A file read before its first view: the active view, with the message. */
    g_docs.lecture = true;
    take_messages();
    EXPECT_EQ(FnGetFenetreDestination(), active);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn GetFenetreDestination before WI"});
    /* The destination view wins over everything. */
    FnSetDestination(destination);
    EXPECT_EQ(FnGetFenetreDestination(), destination);
    FnSetDestination(nullptr);
    FnSetResultat(nullptr);
    g_docs.lecture = false;
    EXPECT_EQ(FnFinLectureFichier(0), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn FinLectureFichier:gFenetreLectureFichier==NULL"});
    for (Fenetre *v : {active, resultat, destination})
        FnDispose(v);
}

TEST_F(FenetreTest, TextLinesGoToATextWindowElseToTheConsole)
{
    Fenetre *vue = new_view();
    fake_window(vue)->tx = 1;
    MContext c;
    McInitMContext(&c);
    McSetFenetre(&c, vue);
    g_docs.lecture = true;
    FnPasseText(&c, "hello", 5);
    EXPECT_EQ(calls_starting("WiPutText"), (std::vector<std::string>{"WiPutText hello", "WiPutText \n"}));
    fake_window(vue)->tx = 0;
    take_console();
    FnPasseText(&c, "plain", 5);
    EXPECT_EQ(take_console(), "plain\n");
    g_docs.lecture = false;
    FnPasseText(&c, "late", 4);
    EXPECT_NE(take_console().find("Fn PasseText and file is not being read"), std::string::npos);
    FnDispose(vue);
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

CursHandle sans_curseur(SInt16)
{
    return nullptr;
}

/* A document of a formalism of nodes and arcs, whose main sheet has one
 * view at 50 %: sheet (0,0)-(400,600) shown in pixels (0,0)-(200,300). The
 * objects are put into the sheet through the model's one road, which tells
 * the views; the recorded calls start afresh once they are in. */
class FenetreFeuilleTest : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&sans_curseur), 0xA9B9 & 0x3FF, kToolboxTrapType);
        Formalism *f = MFNewFormalism();
        ASSERT_NE(f, nullptr);
        noeud_ = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(noeud_, nullptr);
        CfSetTaille(noeud_, Point{40, 60});
        CfSetCentre(noeud_, Point{20, 30});
        MFAttachToGroup(f, noeud_, 15);
        arc_ = CfCreerTypeObjetCO(6, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0);
        ASSERT_NE(arc_, nullptr);
        MFAttachToGroup(f, arc_, 15);
        TypeObjet *pi = CfCreerTypeObjetNC(kCfPI, 5, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(pi, nullptr);
        CfSetCourbure(pi, 16);
        MFAttachToGroup(f, pi, 15);
        for (void *t : ListeCopie(MFGetListeTypeObjet(f)))
            if (static_cast<TypeObjet *>(t)->classe == kCfTexte)
                texte_ = static_cast<TypeObjet *>(t);
        ASSERT_NE(texte_, nullptr);
        commentaire_ = AtCreerAttributT(PStr255("comment"), "comment", 7, "c", 1, "", 0, 0, kAtCommentaire);
        CfAddAttributT(noeud_, commentaire_);

        File *file = new File;
        file->nom = "Model";
        ASSERT_EQ(FiCreateStructFichier(&fichier_, file, 3), noErr);
        FiAddInOpenFileList(fichier_);
        MContext c;
        McInitMContextFromFichier(&c, fichier_);
        McSetName(&c, PStr255("Page"));
        SInt16 p1 = 1, p2 = 1;
        Point ou = {40, 40};
        feuille_ = FiCreerRacine(&c, nullptr, 100, nullptr, &ou, &p1, &p2, f);
        ASSERT_NE(feuille_, nullptr);
        FiSetLock(fichier_, 0);
        vue_ = static_cast<Fenetre *>(ListePremier(FeGetListeFn(feuille_)));
        ASSERT_NE(vue_, nullptr);
        fake_window(vue_)->logi = {0, 0, 400, 600};
        fake_window(vue_)->reel = {0, 0, 200, 300};
        /* Another view is active unless a test says otherwise. */
        autre_ = new_view();
        FnActive(autre_);
        take_messages();
    }
    void TearDown() override
    {
        FnDispose(autre_);
        g_docs.reponseFermeture = 3;
        FiAskClose(fichier_, nullptr);
        DocumentsTest::TearDown();
    }
    Objet noeud(UInt32 ident, Point pos)
    {
        Objet o = NoCreerObjet(noeud_, ident, pos);
        EXPECT_NE(o, nullptr);
        ObSetSel(o, 0);
        FePasseObjet(o, feuille_, kFeInsere);
        FeActualiseIdent(feuille_, ident);
        g_docs.appels.clear();
        return o;
    }
    Objet arc(Objet de, Objet vers, UInt32 ident)
    {
        Point a, b, ca, cb;
        ObGetPos(&a, de);
        ObGetCentre(&ca, de);
        ObGetPos(&b, vers);
        ObGetCentre(&cb, vers);
        a = {static_cast<SInt16>(a.v + ca.v), static_cast<SInt16>(a.h + ca.h)};
        b = {static_cast<SInt16>(b.v + cb.v), static_cast<SInt16>(b.h + cb.h)};
        Objet o = ArCreerArc(arc_, ident, de, vers, &a, &b, 0, 0);
        EXPECT_NE(o, nullptr);
        ObSetSel(o, 0);
        FePasseObjet(o, feuille_, kFeInsere);
        g_docs.appels.clear();
        return o;
    }

    /* The object's centre, mapped to the view's pixels. */
    Point centre_en_pixels(Objet o)
    {
        Point p, c;
        ObGetPos(&p, o);
        ObGetCentre(&c, o);
        p = {static_cast<SInt16>(p.v + c.v), static_cast<SInt16>(p.h + c.h)};
        FnMapPointReel(vue_, &p);
        return p;
    }

    /* The objects of the sheet's selection. */
    std::vector<Objet> selection()
    {
        std::vector<Objet> v;
        FeParcoursSelect(feuille_, ajoute, reinterpret_cast<std::intptr_t>(&v));
        return v;
    }
    static std::intptr_t ajoute(void *objet, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
    {
        reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(objet));
        return 0;
    }

    TypeObjet *noeud_ = nullptr, *arc_ = nullptr, *texte_ = nullptr;
    AttributT *commentaire_ = nullptr;
    Fichier *fichier_ = nullptr;
    Feuille *feuille_ = nullptr;
    Fenetre *vue_ = nullptr, *autre_ = nullptr;
};

std::intptr_t segment_en_pixels(void *segment, std::intptr_t sortie, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    const Rect *r = static_cast<const Rect *>(segment);
    /* At 50 % a pixel is half a sheet unit. */
    reinterpret_cast<std::vector<std::string> *>(sortie)->push_back(
        "WiMAJ " + rect_text({static_cast<SInt16>(r->top / 2), static_cast<SInt16>(r->left / 2),
                              static_cast<SInt16>(r->bottom / 2), static_cast<SInt16>(r->right / 2)}));
    return 0;
}

TEST_F(FenetreFeuilleTest, AChangeInvalidatesThePartOfTheObjectTheViewShowsInEveryMode)
{
    Objet dedans = noeud(1, {100, 100});
    Objet aCheval = noeud(2, {380, 100});
    Objet dehors = noeud(3, {500, 100});
    Rect r;
    ObGetRect(&r, dedans);
    ASSERT_EQ(rect_text(r), "100 100 140 160");

    struct Cas {
        Objet objet;
        SInt16 mode;
        std::vector<std::string> appels;
    } cas[] = {
        {dedans, kFeInsere, {"WiMAJ 50 50 70 80"}},
        {dedans, 2, {"WiMAJ 50 50 70 80"}},
        {dedans, 3, {"WiMAJ 50 50 70 80"}},
        {dedans, 4, {"WiMAJ 50 50 70 80"}},
        {dedans, 5, {"WiMAJ 50 50 70 80"}},
        /* Only the part inside the sheet rectangle of the view. */
        {aCheval, 2, {"WiMAJ 190 50 200 80"}},
        {aCheval, 4, {"WiMAJ 190 50 200 80"}},
        /* Out of the view: nothing to do. */
        {dehors, kFeInsere, {}},
        {dehors, 3, {}},
    };
    for (const Cas &c : cas) {
        g_docs.appels.clear();
        FnMAJ(vue_, c.objet, c.mode);
        EXPECT_EQ(g_docs.appels, c.appels) << "mode " << c.mode;
    }
    EXPECT_TRUE(take_messages().empty());

    /* Scrolled: the same object lands elsewhere in the window. */
    fake_window(vue_)->logi = {80, 60, 480, 660};
    g_docs.appels.clear();
    FnMAJ(vue_, dedans, 4);
    EXPECT_EQ(g_docs.appels, std::vector<std::string>{"WiMAJ 10 20 30 50"});
}

TEST_F(FenetreFeuilleTest, AnArcInvalidatesEachOfItsSegmentsNotItsWholeBox)
{
    Objet a = noeud(1, {100, 100});
    Objet b = noeud(2, {300, 400});
    Objet l = arc(a, b, 3);
    std::vector<std::string> attendus;
    ArParcoursSegment(l, segment_en_pixels, reinterpret_cast<std::intptr_t>(&attendus));
    ASSERT_FALSE(attendus.empty());
    for (SInt16 mode : {SInt16(kFeInsere), SInt16(2), SInt16(3), SInt16(4)}) {
        g_docs.appels.clear();
        FnMAJ(vue_, l, mode);
        EXPECT_EQ(g_docs.appels, attendus) << "mode " << mode;
    }
}

TEST_F(FenetreFeuilleTest, TheActiveViewSetsItsPortToDrawBeforeInvalidating)
{
    Objet o = noeud(1, {100, 100});
    /* Not shown, so that drawing stops at once without a port of its own. */
    ObSetVis(o, 0);
    FnActive(vue_);
    g_docs.appels.clear();
    FnMAJ(vue_, o, 4);
    EXPECT_EQ(g_docs.appels, (std::vector<std::string>{"WiSetPort", "WiMAJ 50 50 70 80"}));
    /* Modes 6 and 7 draw off any window: no window call at all. */
    for (SInt16 mode : {SInt16(6), SInt16(7)}) {
        g_docs.appels.clear();
        FnMAJ(nullptr, o, mode);
        FnMAJ(vue_, o, mode);
        EXPECT_TRUE(g_docs.appels.empty()) << mode;
    }
    EXPECT_TRUE(take_messages().empty());
    FnMAJ(nullptr, o, 4);
    EXPECT_EQ(take_messages().size(), 1u);
    FnActive(autre_);
}

std::intptr_t ordre_de_dessin(void *objet, std::intptr_t ordre, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<Objet> *>(ordre)->push_back(static_cast<Objet>(objet));
    return 0;
}

TEST_F(FenetreFeuilleTest, TheObjectUnderAPixelIsTheTopmost)
{
    Objet ancien = noeud(1, {100, 100});
    Objet recent = noeud(2, {120, 120});
    Objet seul = noeud(3, {300, 400});
    /* The sheet draws its nodes newest first, so the oldest ends on top. */
    std::vector<Objet> ordre;
    FeScanObjects(feuille_, 127, ordre_de_dessin, reinterpret_cast<std::intptr_t>(&ordre));
    ASSERT_EQ(ordre, (std::vector<Objet>{seul, recent, ancien}));
    struct Cas {
        Point pixel;
        Objet attendu;
    } cas[] = {
        {{65, 65}, ancien},  /* (130,130): both, the one drawn last */
        {{75, 85}, recent},  /* (150,170): only the newer one */
        {{155, 205}, seul},  /* (310,410) */
        {{5, 5}, nullptr},   /* empty sheet */
    };
    for (const Cas &c : cas) {
        Point p = c.pixel;
        EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, nullptr), c.attendu) << p.v << "," << p.h;
    }
    /* An arc is drawn after every node: running over a node it is on top. */
    Objet l = arc(noeud(5, {300, 100}), noeud(6, {300, 520}), 7);
    Point bout = centre_en_pixels(seul);
    EXPECT_EQ(FnGetObjectUnder(vue_, &bout, 127, nullptr), l);
    EXPECT_EQ(FnGetObjectUnder(vue_, &bout, kFeMasqueNoeuds, nullptr), seul);
    /* A mask without nodes finds nothing where no arc runs. */
    Point p = {65, 65};
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, kFeMasqueBoites, nullptr), nullptr);
    /* A hidden object is never under anything. */
    ObSetVis(ancien, 0);
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, nullptr), recent);
    ObSetVis(ancien, 1);
    /* With a list every object under the point goes in, topmost first. */
    Liste *liste = CreerListe();
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, liste), nullptr);
    EXPECT_EQ(ListeCopieDe<Objet>(liste), (std::vector<Objet>{ancien, recent}));
    ViderListe(liste);
    DetruireListe(liste);
    EXPECT_EQ(FnGetObjectUnder(nullptr, &p, 127, nullptr), nullptr);
}

TEST_F(FenetreFeuilleTest, SelectingThroughAViewPutsInOrTakesOutOnlyOnce)
{
    Objet a = noeud(1, {100, 100});
    Objet b = noeud(2, {200, 300});
    FnSelectObject(vue_, a);
    FnSelectObject(vue_, a);
    EXPECT_EQ(selection(), std::vector<Objet>{a});
    EXPECT_EQ(ObGetSel(a), 1);
    FnUnselectObject(vue_, b);
    EXPECT_EQ(ObGetSel(b), 0);
    FnInverseSelection(vue_, b);
    EXPECT_EQ(ObGetSel(b), 1);
    FnUnselectObject(vue_, a);
    FnUnselectObject(vue_, a);
    EXPECT_EQ(selection(), std::vector<Objet>{b});
    EXPECT_EQ(ObGetSel(a), 0);
    FnToutSelectionner(vue_);
    EXPECT_EQ(selection().size(), 2u);
    FnViderSelection(vue_);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(ObGetSel(a) + ObGetSel(b), 0);
    take_messages();

    /* Without a view the view's message comes first, then the sheet's. */
    FnViderSelection(nullptr);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### FnGetFeuille:pFenetre==NULL", "### Fe ViderSelection:pFeuille==NULL"}));
    FnInverseSelection(nullptr, a);
    EXPECT_EQ(ObGetSel(a), 0);
    take_messages();
}

TEST_F(FenetreFeuilleTest, AnObjectPassedThroughAViewJoinsItsSheetAndItsDocumentIsMarked)
{
    Objet o = NoCreerObjet(noeud_, 9, Point{100, 100});
    ObSetSel(o, 0);
    g_docs.appels.clear();
    FnPasseObjet(vue_, o, kFeInsere);
    EXPECT_EQ(g_docs.appels, std::vector<std::string>{"WiMAJ 50 50 70 80"});
    Point p = {60, 60};
    EXPECT_EQ(FnGetObjectUnder(vue_, &p, 127, nullptr), o);

    File *file = FiGetFile(fichier_);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(file->esthe);
    FnModifEsthe(vue_);
    EXPECT_TRUE(file->esthe);
    g_docs.appels.clear();
    FnModifSyntax(vue_);
    EXPECT_TRUE(file->syntaxe);
    EXPECT_EQ(calls_starting("FlModifSyntax").size(), 1u);

    Point taille;
    FnGetTailleFeuille(&taille, vue_);
    EXPECT_EQ(taille.v, 8000);
    EXPECT_EQ(taille.h, 6000);
    EXPECT_EQ(FnHasBorder(vue_), 0);
    g_docs.appels.clear();
    FnDrawIcons(vue_);
    FnDrawIcons(nullptr);
    EXPECT_EQ(g_docs.appels, std::vector<std::string>{"WiDrawIcons"});
    EXPECT_EQ(FnFenetreIsTx(vue_), 0);
    fake_window(vue_)->tx = 1;
    EXPECT_EQ(FnFenetreIsTx(vue_), 1);
    EXPECT_EQ(FnFenetreIsTx(nullptr), 0);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(FenetreFeuilleTest, AClickPlacesANewObjectByItsCentreAndALabelByItsBottomLeftCorner)
{
    /* A click at pixel (60, 70) is the sheet point (120, 140). */
    Objet o = NoCreerObjet(noeud_, 1, Point{60, 70});
    ObSetSel(o, 0);
    FnCentrageObjet(vue_, o);
    Point p;
    ObGetPos(&p, o);
    EXPECT_EQ(p.v, 100);
    EXPECT_EQ(p.h, 110);
    FePasseObjet(o, feuille_, kFeInsere);

    Objet label = CreerObjetTE(o, texte_, Point{0, 0}, commentaire_);
    ASSERT_NE(label, nullptr);
    ObTESetTaille(label, Point{12, 50});
    NoSetPos(label, Point{60, 70});
    FnCadrageBasObjet(vue_, label);
    ObGetPos(&p, label);
    EXPECT_EQ(p.v, 108);
    EXPECT_EQ(p.h, 140);
    ObSetSel(label, 0);
    FePasseObjet(label, feuille_, kFeInsere);
    take_messages();

    FnCentrageObjet(vue_, nullptr);
    FnCadrageBasObjet(nullptr, label);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"###  FnCentrageObjet: hObjet==NULL ! ",
                                                         "###  FnCentrageObjet: pFenetre==NULL ! "}));
    ObGetPos(&p, label);
    EXPECT_EQ(p.v, 108);
}

TEST_F(FenetreFeuilleTest, AnObjectSnapsOntoAnUnselectedBendPointCloseEnough)
{
    Objet a = noeud(1, {100, 100});
    Objet b = noeud(2, {300, 400});
    Objet l = arc(a, b, 3);
    PIAjoutePI(feuille_, l, 250, 200, 0, -1);
    Objet pi = nullptr;
    ArParcoursPI(l, [](void *p, std::intptr_t sortie, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        *reinterpret_cast<Objet *>(sortie) = static_cast<Objet>(p);
        return 1;
    }, reinterpret_cast<std::intptr_t>(&pi));
    ASSERT_NE(pi, nullptr);
    ObSetSel(pi, 0);
    Point q;
    ObGetPos(&q, pi);

    struct Cas {
        SInt16 dv, dh;
        bool colle;
    } cas[] = {{0, 0, true}, {2, 3, true}, {-5, 0, true}, {3, 3, false}, {0, -6, false}, {10, 10, false}};
    for (const Cas &c : cas) {
        Objet o = NoCreerObjet(noeud_, 10, Point{static_cast<SInt16>(q.v + c.dv), static_cast<SInt16>(q.h + c.dh)});
        FnRapprochePIProche(vue_, o);
        Point p;
        ObGetPos(&p, o);
        if (c.colle) {
            EXPECT_EQ(p.v, q.v) << c.dv << "," << c.dh;
            EXPECT_EQ(p.h, q.h) << c.dv << "," << c.dh;
        } else {
            EXPECT_EQ(p.v, q.v + c.dv) << c.dv << "," << c.dh;
            EXPECT_EQ(p.h, q.h + c.dh) << c.dv << "," << c.dh;
        }
        ObSetSel(o, 0);
        FePasseObjet(o, feuille_, kFeInsere);
    }
    /* A selected bend point, or the bend point itself, is no target. */
    ObSetSel(pi, 1);
    Objet o = NoCreerObjet(noeud_, 11, Point{static_cast<SInt16>(q.v + 1), q.h});
    FnRapprochePIProche(vue_, o);
    Point p;
    ObGetPos(&p, o);
    EXPECT_EQ(p.v, q.v + 1);
    ObSetSel(o, 0);
    FePasseObjet(o, feuille_, kFeInsere);
    ObSetSel(pi, 0);
    NoSetPos(pi, Point{static_cast<SInt16>(q.v + 2), q.h});
    FnRapprochePIProche(vue_, pi);
    ObGetPos(&p, pi);
    EXPECT_EQ(p.v, q.v + 2);
}

/* Why the model may not change, as the platform's session would tell it:
 * records its calls. */
std::vector<SInt16> g_refus;
void refuser(SInt16 pourquoi)
{
    g_refus.push_back(pourquoi);
}

TEST_F(FenetreFeuilleTest, TheProjectsWriteDisableProcedureReachesTheViewAndRefusesADeletion)
{
    g_refus.clear();
    SuInit();
    Objet o = noeud(1, Point{100, 100});
    EXPECT_EQ(FnGetWriteDisable(vue_), nullptr);
    EXPECT_EQ(FnGetWriteEnable(vue_), 1);

    /* The whole address comes back: a 64-bit procedure survives the trip. */
    PjSetWriteDisable(FiGetProjet(fichier_), reinterpret_cast<std::uintptr_t>(&refuser));
    /* The icons of the document's one view show the change. */
    EXPECT_EQ(calls_starting("WiDrawIcons").size(), 1u);
    EXPECT_EQ(FiGetWriteDisable(fichier_), reinterpret_cast<std::uintptr_t>(&refuser));
    EXPECT_EQ(FnGetWriteDisable(vue_), &refuser);
    EXPECT_EQ(FnGetWriteEnable(vue_), 0);

    /* Deleting a node changes the model's syntax: refused, and told why. */
    FnSelectObject(vue_, o);
    SuKey(vue_);
    EXPECT_EQ(g_refus, std::vector<SInt16>{1});
    EXPECT_EQ(FeGetObjet(feuille_, 1), o);
    EXPECT_FALSE(FiIsModifEsthe(fichier_));

    /* Lifted through the view, the same deletion goes through. */
    g_docs.appels.clear();
    FnSetWriteDisable(vue_, nullptr);
    EXPECT_EQ(PjGetWriteDisable(FiGetProjet(fichier_)), 0u);
    EXPECT_EQ(FnGetWriteEnable(vue_), 1);
    EXPECT_EQ(calls_starting("WiDrawIcons").size(), 1u);
    FnSelectObject(vue_, o);
    SuKey(vue_);
    EXPECT_EQ(g_refus.size(), 1u);
    EXPECT_EQ(FeGetObjet(feuille_, 1), nullptr);
    EXPECT_TRUE(FiIsModifEsthe(fichier_));
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(FenetreTest, WithoutAViewTheModelMayChangeAndNothingIsSet)
{
    EXPECT_EQ(FnGetWriteDisable(nullptr), nullptr);
    EXPECT_EQ(FnGetWriteEnable(nullptr), 1);
    FnSetWriteDisable(nullptr, &refuser);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### FnGetFeuille:pFenetre==NULL", "### FeSetWriteDisable:pFeuille==NULL"}));
}

} // namespace
} // namespace lorvo_test
