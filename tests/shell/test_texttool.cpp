/* The text tool in a real graph window over the real TextEdit, QuickDraw
 * and Font Manager: labels created and measured in the tool's own port,
 * in-object labels laid out in their owner's cells (the owner grown to its
 * grid), the attribute types still free for a label, labels edited in
 * place with keys typed on the X server, emptied labels deleted, the keys
 * outside an edit, the Edit menu, the cursor, and the drawing of labels. */
#include "tests/shell/shell_test_support.h"
#include "tests/shell/edit_menu_spy.h"
#include "tests/shell/tool_choice.h"
#include "tests/shell/announce_spy.h"

#include "tests/shell/graphwin_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/attribut.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/shell.h"
#include "editor/shell/tt_interne.h"
#include "editor/shell/tools.h"
#include "toolbox/gui/gui.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>
#include <mac/Scrap.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {

namespace {

std::string texte(Objet label)
{
    const char *t = ObTEGetLib(label);
    return t ? t : "(null)";
}

/* The platform told of the changed labels: the lines the mouse tools'
 * report of a changed label queued for it, in order. */
std::vector<std::string> annonces()
{
    return announced();
}

std::vector<std::string> annonce(Objet label)
{
    return creation_lines(label);
}

Point taille(Objet label)
{
    Point t;
    ObTEGetTaille(&t, label);
    return t;
}

class TextTool : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        static const bool outils = (CmInit(), ClInit(), true);
        (void)outils;
        announced().clear();
        texttool_calls().clear();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        ASSERT_NO_FATAL_FAILURE(hide_palette(formalism_));
        node_ = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(node_, nullptr);
        CfSetNomType(node_, P("Place"));
        CfSetNomExterneType(node_, P("Place"));
        CfSetTaille(node_, Point{40, 106});
        CfSetCentre(node_, Point{20, 53});
        MFAttachToGroup(formalism_, node_, 15);
        texte_ = CfCreateTextObject();
        ASSERT_NE(texte_, nullptr);
        MFAttachToGroup(formalism_, texte_, 15);
        libre_ = attribut("label", kAtInteractif, 0, 1);
        nom_ = attribut("name", kAtNomi, 16, 2);
        ligne_ = attribut("line", kAtUneLigne | kAtInteractif, 0, 1);
        commentaire_ = attribut("comment", kAtCommentaire, 0, 1);
        fixe_ = attribut("fixed", kAtNonModifiable, 0, 1);
        ASSERT_EQ(FiCreateStructFichier(&fichier_, nullptr, 1), noErr);
        FiAddInOpenFileList(fichier_);
        McInitMContextFromFichier(&contexte_, fichier_);
        McSetFormalism(&contexte_, formalism_);
        McSetName(&contexte_, P("Main"));
        (void)FnFinLectureFichier(1);
        McSetFeuille(&contexte_, nullptr);
        const std::string wi = "WI(-1,100,62,20,381,581,0,0,5,5)";
        CaSauveCommande(wi.data(), static_cast<SInt32>(wi.size()));
        ASSERT_EQ(WiReceptionMessage(&contexte_, wi.data(), static_cast<SInt32>(wi.size())), noErr);
        vue_ = McGetFenetre(&contexte_);
        ASSERT_NE(vue_, nullptr);
        feuille_ = FnGetFeuille(vue_);
        ASSERT_NE(feuille_, nullptr);
        x_pump(150);
        (void)take_console();
    }
    void TearDown() override
    {
        (void)TtSetObjetTE(nullptr, Point{0, 0}, 0);
        (void)FnFinLectureFichier(1);
        if (fichier_)
            (void)FiAskClose(fichier_, nullptr);
        x_pump(50);
        WiTerminate();
        ShellTest::TearDown();
    }
    AttributT *attribut(const std::string &nom, UInt16 flags, SInt16 inObject, SInt16 justification)
    {
        AttributT *at = AtCreerAttributT(P(nom), nom.data(), static_cast<SInt32>(nom.size()), "c", 1, "", 0, 0,
                                         static_cast<UInt16>(flags | kAtAffichable));
        EXPECT_NE(at, nullptr);
        const SInt16 reglages[6] = {0, 0, 0, 0, 0, 0};
        AtFillEsthetic(at, "Geneva", 6, 12, 0, 15, justification, reglages, 0, 0, inObject, 0, 60, 0, 0, 0, 0);
        CfAddAttributT(node_, at);
        return at;
    }
    Objet noeud(Point pos)
    {
        Objet n = NoCreerObjet(node_, FeGetNextIdent(feuille_), pos);
        EXPECT_NE(n, nullptr);
        FePasseObjet(n, feuille_, kFeInsere);
        return n;
    }
    /* The width of a line in the measuring port, as the tool measures it. */
    static SInt16 largeur(const std::string &ligne, SInt16 face = 0)
    {
        GrafPtr ancien = nullptr;
        GetPort(&ancien);
        SetPort(TtGetLocalGrafPort());
        TextFont(3);
        TextSize(12);
        TextFace(face);
        Str255 p;
        p[0] = static_cast<UInt8>(ligne.size());
        std::memcpy(p + 1, ligne.data(), ligne.size());
        const SInt16 w = static_cast<SInt16>(StringWidth(p) + CharWidth(' ') * ((face & 2) ? 2 : 1));
        SetPort(ancien);
        return w;
    }
    /* Keys typed on the X server with the pointer over the window, and
     * every key event that reaches the queue dispatched by the shell. */
    void taper(const std::string &touches)
    {
        WindowPtr w = FnGetWindow(vue_);
        SelectWindow(w);
        x_pump(50);
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(w), 300, 250, &rx, &ry);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        const std::string commande =
            "DISPLAY='" + x_display() + "' " + LORVO_XDOTOOL + " key --delay 40 " + touches + " 2>&1";
        const std::string sortie = x_run(commande);
        EXPECT_TRUE(sortie.empty()) << sortie;
        EventRecord e{};
        for (int calme = 0; calme < 30;) {
            x_pump(10);
            if (GetNextEvent(keyDownMask | autoKeyMask, &e)) {
                SqDispatchEvent(&e);
                calme = 0;
            } else {
                calme++;
            }
        }
    }
    std::vector<Objet> labels(Objet n) { return ListeCopieDe<Objet>(ObGetListText(n)); }

    Formalism *formalism_ = nullptr;
    TypeObjet *node_ = nullptr;
    TypeObjet *texte_ = nullptr;
    AttributT *libre_ = nullptr, *nom_ = nullptr, *ligne_ = nullptr, *commentaire_ = nullptr, *fixe_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
};

TEST_F(TextTool, StartUpOpensTheMeasuringPortInWhichStylesAreMeasured)
{
    GrafPtr port = TtGetLocalGrafPort();
    ASSERT_NE(port, nullptr);
    /* A style's ascent is taken in that port: the same as the port gives. */
    Liste *styles = AtGetListeStyles(libre_);
    ASSERT_NE(styles, nullptr);
    const EstheticStyle *s = static_cast<const EstheticStyle *>(ListePremier(styles));
    ASSERT_NE(s, nullptr);
    GrafPtr ancien = nullptr;
    GetPort(&ancien);
    SetPort(port);
    TextFont(3);
    TextSize(12);
    TextFace(0);
    FontInfo info{};
    GetFontInfo(&info);
    SetPort(ancien);
    EXPECT_GT(info.ascent, 0);
    EXPECT_EQ(s->ascent, info.ascent);
}

TEST_F(TextTool, APlainLabelIsItsWidestLineAndASpaceByOneLinePerLine)
{
    Objet n = noeud(Point{100, 100});
    struct Cas {
        std::string texte;
        SInt16 lignes;
        std::string large;
    };
    SInt16 lh = 0;
    AtGetFontInfo(nullptr, nullptr, nullptr, &lh, libre_);
    ASSERT_GT(lh, 0);
    for (const Cas &c : {Cas{"ab", 1, "ab"}, Cas{"ab\rlonger line", 2, "longer line"},
                         Cas{"ab\r", 2, "ab"}, Cas{"", 1, ""}, Cas{std::string(300, 'm'), 1, std::string(255, 'm')}}) {
        Objet l = TtCreerText(vue_, libre_, n, c.texte.c_str());
        ASSERT_NE(l, nullptr) << c.texte;
        EXPECT_EQ(taille(l).v, lh * c.lignes) << c.texte;
        EXPECT_EQ(taille(l).h, largeur(c.large)) << c.texte;
        EXPECT_EQ(ObGetSel(l), 0);
        SuSupprime(&l, vue_);
    }
    /* Italic takes one space more. */
    AtSetFontInfo(libre_, 3, 12, 2, 15);
    Objet l = TtCreerText(vue_, libre_, n, "ab");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(taille(l).h, largeur("ab", 2));
    EXPECT_GT(largeur("ab", 2), largeur("ab", 0));
}

TEST_F(TextTool, ACreatedLabelEntersTheSheetAndIsReportedWithItsPosition)
{
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, libre_, n, "hello");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(labels(n), std::vector<Objet>{l});
    EXPECT_EQ(ListeCopieDe<Objet>(feuille_->textes), std::vector<Objet>{l});
    EXPECT_EQ(annonces(), annonce(l));
    /* At the attribute's default offset from its owner: left to routing. */
    Point p;
    NoGetPos(&p, l);
    EXPECT_EQ(p.v, 100 + 60);
    EXPECT_EQ(p.h, 100);
    EXPECT_EQ(ObTEGetToBeRouted(l), 1);
    /* Changed: resized, reported again. */
    announced().clear();
    const SInt16 avant = taille(l).h;
    TtChangerText(vue_, l, "hello, world");
    EXPECT_EQ(texte(l), "hello, world");
    EXPECT_GT(taille(l).h, avant);
    EXPECT_EQ(annonces(), annonce(l));
    /* Without a view or an owner nothing is made. */
    EXPECT_EQ(TtCreerText(nullptr, libre_, n, "x"), nullptr);
    EXPECT_EQ(TtCreerText(vue_, libre_, nullptr, "x"), nullptr);
}

TEST_F(TextTool, AnInObjectLabelIsCentredInItsCellAndTheOwnerGrowsToItsGrid)
{
    /* The owner's middle cell is 100 wide: a label stored 42 wide and
     * centred sits 30 right of the cell's left edge. */
    Objet n = noeud(Point{200, 100});
    Objet l = TtCreerText(vue_, nom_, n, "P1");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ObTEGetToBeRouted(l), 0);
    ObTESetTaille(l, Point{14, 42});
    TtPositionneTextInside(vue_, l, n);
    TailleDesTextes g;
    NoCalculTailleDesTextes(&g, n);
    const SInt16 gauche = g.sorties[3].h, droite = g.sorties[4].h;
    ASSERT_EQ(droite - gauche, 100);
    Rect r;
    ObGetRect(&r, n);
    Point p;
    NoGetPos(&p, l);
    EXPECT_EQ(p.h, r.left + gauche + 30);
    EXPECT_EQ(p.v, r.top + g.sorties[1].v + 60); /* the attribute's default offset */
    EXPECT_EQ(r.right - r.left, 106);

    /* A long name does not fit: the owner grows to its grid and the name
     * is centred in the wider cell. */
    TtChangerText(vue_, l, "A much longer name than the place is wide");
    NoCalculTailleDesTextes(&g, n);
    ObGetRect(&r, n);
    EXPECT_EQ(r.right - r.left, g.sorties[8].h);
    EXPECT_EQ(r.bottom - r.top, g.sorties[8].v);
    EXPECT_GT(r.right - r.left, 106);
    EXPECT_EQ(r.left, 100);
    NoGetPos(&p, l);
    const SInt16 W = static_cast<SInt16>(g.sorties[4].h - g.sorties[3].h);
    EXPECT_EQ(p.h, r.left + g.sorties[3].h + (W - (taille(l).h - 2)) / 2);
    EXPECT_TRUE(take_console().empty());
}

TEST_F(TextTool, OnlyModifiableNonCommentAttributesNotYetUsedAreFree)
{
    Objet n = noeud(Point{100, 100});
    EXPECT_EQ(TtGetAttribTPossible(n), libre_);
    EXPECT_EQ(TtTestAttribTPossible(n), 1);
    ASSERT_NE(TtCreerText(vue_, libre_, n, "a"), nullptr);
    EXPECT_EQ(TtGetAttribTPossible(n), nom_);
    ASSERT_NE(TtCreerText(vue_, nom_, n, "b"), nullptr);
    EXPECT_EQ(TtGetAttribTPossible(n), ligne_);
    ASSERT_NE(TtCreerText(vue_, ligne_, n, "c"), nullptr);
    /* The comment and the fixed attribute are never free. */
    EXPECT_EQ(TtGetAttribTPossible(n), nullptr);
    EXPECT_EQ(TtTestAttribTPossible(n), 0);
    EXPECT_EQ(AtGetDejaPris(libre_), 1);
    EXPECT_EQ(AtGetDejaPris(commentaire_), 0);
    (void)take_console();
    EXPECT_EQ(TtTestAttribTPossible(nullptr), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Tt TestAttribTPossible:hObjet==NULL"});
}

TEST_F(TextTool, TypingOnTheServerEditsTheLabelInPlaceAndEndingWritesItBack)
{
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, libre_, n, "Hi");
    ASSERT_NE(l, nullptr);
    announced().clear();
    const Point avant = taille(l);
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    EXPECT_EQ(TtEditionEnCours(), 1);
    /* The whole text is selected: typing replaces it; the user's
     * punctuation goes in as typed. */
    taper("W o r l d quotedbl ampersand slash question");
    EXPECT_GT(taille(l).h, avant.h);
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(FnGetWindow(vue_)), testing::TempDir() + "texttool_edit.png"));
    EXPECT_EQ(texte(l), "Hi"); /* the model changes when the edit ends */
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), l);
    EXPECT_EQ(TtEditionEnCours(), 0);
    EXPECT_EQ(texte(l), "World\"&/?");
    EXPECT_EQ(annonces(), annonce(l));
    /* The size is the text's again, without the room for typing. */
    SInt16 lh = 0;
    AtGetFontInfo(nullptr, nullptr, nullptr, &lh, libre_);
    EXPECT_EQ(taille(l).v, lh);
    EXPECT_NEAR(taille(l).h, largeur("World\"&/?"), 3);

    /* An edit that changes nothing answers null and reports nothing. */
    announced().clear();
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), nullptr);
    EXPECT_TRUE(annonces().empty());
    EXPECT_EQ(texte(l), "World\"&/?");
}

TEST_F(TextTool, ATypedEditReachesThePlatformAsItsExactCtOrCmLines)
{
    /* The lines the platform hears, as written here by hand: a one-line
     * text is one CT line with its counted text, the user's punctuation
     * as typed; a text of several lines is one CM line per line, numbered
     * from 1, each with the line code the platform reads; then the
     * label's place. */
    Objet n = noeud(Point{100, 100});
    const std::string owner = std::to_string(ObGetIdent(n));
    Objet l = TtCreerText(vue_, libre_, n, "Hi");
    ASSERT_NE(l, nullptr);
    FnSetPort(vue_);
    announced().clear();
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    taper("W o r l d quotedbl ampersand slash question");
    EXPECT_TRUE(announced().empty()) << "nothing is sent while the edit goes on";
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), l);
    /* The label's place follows: its attribute's looks go to the platform. */
    const std::string place = "PT(" + owner + ",5:label,100,160)";
    EXPECT_EQ(annonces(), (std::vector<std::string>{"CT(5:label," + owner + ",9:World\"&/?)", place}));

    /* A second line typed after the text. */
    announced().clear();
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    taper("Right Return n e x t");
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), l);
    EXPECT_EQ(texte(l), "World\"&/?\rnext");
    /* The first line's code is minus the whole text's length (9 + 1 + 4),
     * the last line's 3: the platform sizes the text once, at its end. */
    EXPECT_EQ(annonces(), (std::vector<std::string>{"CM(5:label," + owner + ",1,-14,9:World\"&/?)",
                                                    "CM(5:label," + owner + ",2,3,4:next)", place}));
    /* Back to one line: a CT line again. */
    announced().clear();
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    taper("Right BackSpace BackSpace BackSpace BackSpace BackSpace");
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), l);
    EXPECT_EQ(annonces(), (std::vector<std::string>{"CT(5:label," + owner + ",9:World\"&/?)", place}));
}

/* A model file's line holds 255 characters, and the program never takes
 * what it cannot save: a key that would make the label's text longer than
 * its line can hold is refused with a beep, as a field refuses what passes
 * its limit, and what was typed before it stays; the text then reaches
 * the platform and the model's writers whole. A paste past the limit is
 * refused the same way. */
TEST_F(TextTool, KeysPastTheLongestTextALineHoldsBeepAndTheLabelIsWrittenWhole)
{
    /* An attribute that a save keeps. */
    AttributT *note = attribut("note", kAtInteractif | kAtASauvegarder, 0, 1);
    Objet n = noeud(Point{100, 100});
    const UInt32 owner = ObGetIdent(n);
    std::string longest = "w";
    while (PrTexteEcrivable(note, owner, (longest + "w").c_str()))
        longest += "w";
    ASSERT_GT(longest.size(), 200u);
    ASSERT_LT(longest.size(), 255u);
    const std::string start(longest.size() - 3, 'w');
    Objet l = TtCreerText(vue_, note, n, start.c_str());
    ASSERT_NE(l, nullptr);
    FnSetPort(vue_);
    (void)take_console();
    announced().clear();
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    const int beeps = sys_beeps();
    EXPECT_TRUE(TtDoMenuEdit(4)); /* the whole text, selected as the edit starts */
    taper("Right a b c d e");
    EXPECT_EQ(sys_beeps(), beeps + 2) << "the two keys past the limit";
    /* A paste past the limit: refused whole, nothing of it cut in. */
    EXPECT_TRUE(TtDoMenuEdit(5));
    EXPECT_EQ(sys_beeps(), beeps + 3) << "the paste past the limit";
    /* Shorter again, the user types on. */
    taper("BackSpace BackSpace f");
    EXPECT_EQ(sys_beeps(), beeps + 3);
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), l);
    const std::string typed = start + "af";
    EXPECT_EQ(texte(l), typed) << "what was typed within the limit stays";
    EXPECT_TRUE(ObIsLive(l));
    EXPECT_EQ(take_console().find("line longer than 255"), std::string::npos);
    /* The platform hears it whole. */
    const std::string ct = "CT(4:note," + std::to_string(owner) + "," + std::to_string(typed.size()) + ":" + typed + ")";
    EXPECT_LE(ct.size(), 255u);
    const std::vector<std::string> heard = annonces();
    EXPECT_NE(std::find(heard.begin(), heard.end(), ct), heard.end());
    /* A save's writers write it: every line of the model is written. */
    std::vector<std::string> lignes;
    static std::vector<std::string> *collecte = nullptr;
    collecte = &lignes;
    McWriterProc ecrivain = [](MContext *, const char *t, SInt32 lg) {
        collecte->emplace_back(t, static_cast<std::size_t>(lg));
    };
    EXPECT_EQ(FiTransObjets(&contexte_, ecrivain, fichier_, 1), noErr) << take_console();
    collecte = nullptr;
    std::string tout;
    for (const std::string &ligne : lignes)
        tout += ligne + "\n";
    EXPECT_NE(tout.find("," + std::to_string(typed.size()) + ":" + typed + ")\n"), std::string::npos) << tout;
    for (const std::string &ligne : lignes)
        EXPECT_LE(ligne.size(), 255u) << ligne;
    EXPECT_EQ(take_console().find("refused"), std::string::npos);
}

TEST_F(TextTool, EmptyingALabelDeletesItAndItsAreaIsErased)
{
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, libre_, n, "gone soon");
    ASSERT_NE(l, nullptr);
    announced().clear();
    WindowPtr w = FnGetWindow(vue_);
    SelectWindow(w);
    x_pump(100);
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    taper("BackSpace");
    /* The edit ends on a label that is deleted: nothing of it is read
     * after it went. */
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), nullptr);
    EXPECT_FALSE(ObIsLive(l));
    EXPECT_TRUE(labels(n).empty());
    EXPECT_EQ(NbElementListe(feuille_->textes), 0);
    /* Nothing is announced as made: the platform forgets the owner's value
     * of the attribute and takes its default, the empty text, back. */
    const std::string owner = std::to_string(ObGetIdent(n));
    EXPECT_EQ(annonces(), (std::vector<std::string>{"ST(5:label," + owner + ")", "CT(5:label," + owner + ",0:)"}));
    /* Once the window is updated the area shows no text. */
    x_pump(100);
    EventRecord e{};
    for (int i = 0; i < 20; i++) {
        x_pump(10);
        if (GetNextEvent(updateMask, &e))
            SqDispatchEvent(&e);
    }
    Point p = {160, 100};
    FnMapPointReel(vue_, &p);
    EXPECT_EQ(x_non_white_pixels(lg_window_gui_window(w), p.h, p.v, 60, 14), 0);
}

TEST_F(TextTool, ReturnInAOneLineAttributeBeepsAndEnterEndsTheEdit)
{
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, ligne_, n, "one");
    ASSERT_NE(l, nullptr);
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    taper("Right Return");
    EXPECT_EQ(sys_beeps(), 1);
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), nullptr);
    EXPECT_EQ(texte(l), "one");
    /* In a free attribute Return makes a second line. */
    Objet m = TtCreerText(vue_, libre_, n, "two");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(TtSetObjetTE(m, Point{170, 110}, 0), nullptr);
    taper("Right Return x");
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), m);
    EXPECT_EQ(texte(m), "two\rx");
    EXPECT_EQ(taille(m).v, 2 * taille(l).v);
    /* Enter asks the mouse tools to end the edit: the changed label is
     * kept and deselected. */
    ASSERT_EQ(TtSetObjetTE(m, Point{170, 110}, 0), nullptr);
    ASSERT_EQ(TtGetEtat().label, m);
    FnSelectObject(vue_, m);
    taper("y");
    TtKey(3, 0, 0, TickCount());
    EXPECT_EQ(TtGetEtat().label, nullptr);
    EXPECT_EQ(ObGetSel(m), 0);
    EXPECT_NE(texte(m).find('y'), std::string::npos) << texte(m);
}

TEST_F(TextTool, KeysOutsideAnEditMoveDeleteAndSelectByTypedName)
{
    Objet a = noeud(Point{100, 100});
    Objet b = noeud(Point{200, 100});
    Objet c = noeud(Point{300, 100});
    ASSERT_NE(TtCreerText(vue_, nom_, a, "Pa"), nullptr);
    ASSERT_NE(TtCreerText(vue_, nom_, b, "Pb"), nullptr);
    ASSERT_NE(TtCreerText(vue_, nom_, c, "Q"), nullptr);
    auto selection = [&] { return ListeCopieDe<Objet>(feuille_->selection); };
    auto sel = [](std::vector<Objet> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    UInt32 t = 1000;
    /* A prefix selects every object whose name begins so, quietly. */
    TtKey('P', 0, 0, t);
    EXPECT_EQ(sel(selection()), sel({a, b}));
    EXPECT_EQ(sys_beeps(), 0);
    /* Within the double-click time the typed text grows: a whole name
     * selects that object alone and the scan that found it beeps. */
    TtKey('b', 0, 0, t += 5);
    EXPECT_EQ(selection(), std::vector<Objet>{b});
    EXPECT_EQ(sys_beeps(), 1);
    /* After a pause the typed text starts again. */
    TtKey('Q', 0, 0, t += 100);
    EXPECT_EQ(selection(), std::vector<Objet>{c});
    TtKey('z', 0, 0, t += 100);
    EXPECT_TRUE(selection().empty());

    /* The arrows go to the mouse tools: the selected node moves by them,
     * and command-down opens it if it can (a plain node cannot: a beep). */
    FnSelectObject(vue_, c);
    Point p0, p1, p2;
    NoGetPos(&p0, c);
    TtKey(28, 0, 0, t);
    NoGetPos(&p1, c);
    EXPECT_LT(p1.h, p0.h);
    EXPECT_EQ(p1.v, p0.v);
    TtKey(31, 0, 0, t);
    NoGetPos(&p2, c);
    EXPECT_GT(p2.v, p1.v);
    EXPECT_EQ(p2.h, p1.h);
    const auto bips = sys_beeps();
    TtKey(31, cmdKey, 0, t);
    EXPECT_EQ(sys_beeps(), bips + 1);
    NoGetPos(&p1, c);
    EXPECT_EQ(p1.v, p2.v) << "command-down does not move";
    FnViderSelection(vue_);
    /* Plain Tab does nothing. */
    TtKey(9, 0, 0, t);
    EXPECT_TRUE(selection().empty());
    /* Backspace deletes the selection. */
    FnSelectObject(vue_, c);
    TtKey(8, 0, 0, t);
    EXPECT_FALSE(ObIsLive(c));
    EXPECT_TRUE(ObIsLive(a));
    EXPECT_EQ(NbElementListe(feuille_->noeuds), 2);
}

TEST_F(TextTool, TheCursorOverTheEditedLabelFollowsItsFace)
{
    ASSERT_TRUE(MPChoisirOutil(formalism_->palette, texte_));
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, libre_, n, "cursor");
    ASSERT_NE(l, nullptr);
    const SInt16 palette = CfGetNoCurseur(texte_);
    Point dedans = {165, 110}, dehors = {20, 400};
    FnMapPointReel(vue_, &dedans);
    FnMapPointReel(vue_, &dehors);
    EXPECT_EQ(TtGetResIcon(&dedans), palette);
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(l, dedans, 0), nullptr);
    EXPECT_EQ(TtGetResIcon(&dedans), 356);
    EXPECT_EQ(TtGetResIcon(&dehors), palette);
    AtSetFontInfo(libre_, 3, 12, 2, 15);
    EXPECT_EQ(TtGetResIcon(&dedans), 358);
    /* Another tool in the palette: its own cursor. */
    ASSERT_TRUE(MPChoisirOutil(formalism_->palette, node_));
    EXPECT_EQ(TtGetResIcon(&dedans), CfGetNoCurseur(node_));
    /* The cursors exist among the program's resources. */
    for (SInt16 id : {356, 358})
        EXPECT_NE(GetCursor(id), nullptr) << id;
}

TEST_F(TextTool, TheEditMenuCutsCopiesPastesAndSelectsInTheEditedLabel)
{
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, libre_, n, "abc");
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(TtDoMenuEdit(3)); /* no edit */
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    texttool_calls().clear();
    EXPECT_TRUE(TtDoMenuEdit(4));
    EXPECT_TRUE(TtDoMenuEdit(3));
    const Point vide = taille(l);
    EXPECT_TRUE(TtDoMenuEdit(5));
    EXPECT_TRUE(TtDoMenuEdit(5));
    EXPECT_GT(taille(l).h, vide.h);
    EXPECT_FALSE(TtDoMenuEdit(7));
    EXPECT_EQ(texttool_calls(), (std::vector<std::string>{"DiDoMenuEdit 4", "DiDoMenuEdit 3", "DiDoMenuEdit 5",
                                                          "DiDoMenuEdit 5", "DiDoMenuEdit 7"}));
    EXPECT_TRUE(TtDoMenuEdit(8));
    EXPECT_TRUE(TtDoMenuEdit(6));
    EXPECT_TRUE(TtDoMenuEdit(5));
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), nullptr); /* "abc" again: unchanged */
    EXPECT_EQ(texte(l), "abc");
    ASSERT_EQ(TtSetObjetTE(l, Point{170, 110}, 0), nullptr);
    EXPECT_TRUE(TtDoMenuEdit(4));
    EXPECT_TRUE(TtDoMenuEdit(5));
    EXPECT_TRUE(TtDoMenuEdit(5));
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), l);
    EXPECT_EQ(texte(l), "abcabc");
    EXPECT_EQ(sys_beeps(), 0);
}

std::string code(int id)
{
    return "\xBDl" + std::to_string(id) + " ";
}

TEST_F(TextTool, StyledTextGoesThroughRealTextEditAtOneAndTwoHundredPercent)
{
    Liste *styles = AtGetListeStyles(libre_);
    (void)StFillEstheticStyle(styles, 3, 3, 18, 1, 22, 65535, 0, 0);
    (void)StFillEstheticStyle(styles, 4, 3, 9, 2, 11, 0, 0, 65535);
    const SInt32 avant = NbElementListe(styles);
    /* A text without codes is given the default style's: the label editor
     * puts it in so. Analysed, the leading default code is not written. */
    const std::string textes[] = {code(0) + "plain", code(3) + "abc",
                                  "ab" + code(3) + "cd" + code(4) + "e" + code(0) + "f"};
    WindowPtr w = FnGetWindow(vue_);
    SetPort(w);
    const Rect r = {10, 10, 200, 400};
    TEHandle te = TEStyleNew(&r, &r);
    ASSERT_NE(te, nullptr);
    for (SInt16 zoom : {100, 200}) {
        for (const std::string &t : textes) {
            SCOPED_TRACE(t + " at " + std::to_string(zoom));
            TESetText("", 0, te);
            StInsert(styles, te, zoom, t.c_str(), 0);
            char *retour = StGetAnalysedTEStyles(styles, te, zoom);
            ASSERT_NE(retour, nullptr);
            EXPECT_EQ(std::string(retour), t.rfind(code(0), 0) == 0 ? t.substr(code(0).size()) : t);
            std::free(retour);
        }
    }
    TEDispose(te);
    EXPECT_EQ(NbElementListe(styles), avant);
    EXPECT_TRUE(take_console().empty());

    /* A styled label is measured at 100 % in the measuring port: the
     * larger style makes it taller than a plain one. */
    Objet n = noeud(Point{100, 100});
    Objet plain = TtCreerText(vue_, libre_, n, "abcd");
    ASSERT_NE(plain, nullptr);
    Objet style = TtCreerText(vue_, libre_, n, ("ab" + code(0) + "cd").c_str());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(taille(style).v, taille(plain).v);
    SuSupprime(&style, vue_);
    Objet grand = TtCreerText(vue_, libre_, n, ("ab" + code(3) + "cd").c_str());
    ASSERT_NE(grand, nullptr);
    EXPECT_GT(taille(grand).v, taille(plain).v);
    EXPECT_GT(taille(grand).h, taille(plain).h);

    /* Edited at 200 %, it comes back with its codes and its size at 100 %. */
    ASSERT_TRUE(FnSetEchelle(vue_, 200));
    const Point cent = taille(grand);
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(grand, Point{0, 0}, 0), nullptr);
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), nullptr);
    EXPECT_EQ(texte(grand), "ab" + code(3) + "cd");
    EXPECT_NEAR(taille(grand).v, cent.v, 2);
    EXPECT_NEAR(taille(grand).h, cent.h, 6);
}

TEST_F(TextTool, PlainTextTakesTheDefaultStyleInAnEmptyRecordButAMovedCaretDropsIt)
{
    Liste *styles = AtGetListeStyles(libre_);
    auto *defaut = static_cast<EstheticStyle *>(ListePremier(styles));
    ASSERT_NE(defaut, nullptr);
    defaut->size = 18;
    defaut->face = 1; /* bold */
    SetPort(FnGetWindow(vue_));
    const Rect r = {10, 10, 200, 400};
    TEHandle te = TEStyleNew(&r, &r);
    ASSERT_NE(te, nullptr);
    for (SInt16 zoom : {100, 200}) {
        for (UInt8 inserer : {UInt8(0), UInt8(1)}) {
            SCOPED_TRACE(std::to_string(zoom) + (inserer ? " inserted" : " set"));
            TESetText("", 0, te);
            StInsert(styles, te, zoom, "plain", inserer);
            ASSERT_EQ((*te)->teLength, 5);
            for (SInt32 at : {0, 4}) {
                TextStyle st{};
                SInt16 hauteur = 0, ascent = 0;
                TEGetStyle(SInt16(at), &st, &hauteur, &ascent, te);
                EXPECT_EQ(st.tsSize, defaut->size * zoom / 100) << at;
                EXPECT_EQ(st.tsFace, defaut->face) << at;
                EXPECT_EQ(st.tsFont, SInt16(defaut->font)) << at;
            }
        }
    }
    /* The style waiting at the caret goes when the caret moves before the
     * text arrives. */
    TESetText("ab", 2, te);
    TESetSelect(2, 2, te);
    TextStyle grand{};
    grand.tsSize = 30;
    TESetStyle(doSize, &grand, false, te);
    TESetSelect(1, 1, te);
    TEInsert("x", 1, te);
    TextStyle st{};
    SInt16 hauteur = 0, ascent = 0;
    TEGetStyle(1, &st, &hauteur, &ascent, te);
    EXPECT_NE(st.tsSize, 30);
    TEDispose(te);
}

TEST_F(TextTool, LabelsAreDrawnAsTextAsGreyOrFramedByTheirLook)
{
    Objet n = noeud(Point{100, 100});
    Objet texte_plein = TtCreerText(vue_, libre_, n, "MMMM");
    ASSERT_NE(texte_plein, nullptr);
    AttributT *petit = attribut("tiny", 0, 0, 1);
    AtSetFontInfo(petit, 3, 5, 0, 6);
    Objet gris = TtCreerText(vue_, petit, n, "MMMMMMMMMMMMMMMMMMMM");
    ASSERT_NE(gris, nullptr);
    WindowPtr w = FnGetWindow(vue_);
    SelectWindow(w);
    x_pump(100);
    gui_window *gw = lg_window_gui_window(w);
    auto dessiner = [&](Objet l, Point pos, UInt8 sel, SInt16 action) {
        SetPort(w);
        Rect r;
        Point t = taille(l);
        r = {pos.v, pos.h, static_cast<SInt16>(pos.v + t.v), static_cast<SInt16>(pos.h + t.h)};
        EraseRect(&r);
        TtDessine(l, &r, sel, action, vue_);
        x_pump(30);
        return r;
    };
    const Rect rt = dessiner(texte_plein, Point{50, 50}, 0, 1);
    const int aire = (rt.bottom - rt.top) * (rt.right - rt.left);
    const int encre = x_non_white_pixels(gw, rt.left, rt.top, rt.right - rt.left, rt.bottom - rt.top);
    EXPECT_GT(encre, 0);
    EXPECT_LT(encre, aire * 2 / 5);
    /* Below size 6 a grey rectangle stands for the text. */
    const Rect rg = dessiner(gris, Point{100, 50}, 0, 1);
    const int aireG = (rg.bottom - rg.top) * (rg.right - rg.left);
    const int gristre = x_non_white_pixels(gw, rg.left, rg.top, rg.right - rg.left, rg.bottom - rg.top);
    EXPECT_GT(gristre, aireG * 2 / 5);
    EXPECT_LT(gristre, aireG * 3 / 5);
    /* Erasing actions leave nothing; a selected label is framed. */
    const Rect re = dessiner(texte_plein, Point{150, 50}, 0, 2);
    EXPECT_EQ(x_non_white_pixels(gw, re.left, re.top, re.right - re.left, re.bottom - re.top), 0);
    ObSetSel(texte_plein, 1);
    const Rect rs = dessiner(texte_plein, Point{200, 50}, 1, 1);
    EXPECT_EQ(x_non_white_pixels(gw, rs.left - 1, rs.top - 1, rs.right - rs.left + 2, 1), rs.right - rs.left + 2);
    EXPECT_TRUE(x_screenshot(gw, testing::TempDir() + "texttool_draw.png"));
}

TEST_F(TextTool, ALabelCentredOnItsNodeIsCentredAgainAfterItsEdit)
{
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, libre_, n, "ab");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(TtIsCentered(l), 0); /* below the node */
    /* Over the node's centre (120, 153). */
    const Point t0 = taille(l);
    NoSetPos(l, Point{static_cast<SInt16>(120 - t0.v / 2), static_cast<SInt16>(153 - t0.h / 2)});
    EXPECT_EQ(TtIsCentered(l), 1);
    /* An in-object label is laid out by its cell instead. */
    EXPECT_EQ(TtIsCentered(TtCreerText(vue_, nom_, noeud(Point{300, 300}), "in")), 0);
    FnSetPort(vue_);
    ASSERT_EQ(TtSetObjetTE(l, Point{0, 0}, 0), nullptr);
    (void)take_console();
    TtActivate(false);
    TtActivate(true);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"TEDeactivate", "TEActivate"}));
    taper("a b c d e f g h");
    EXPECT_EQ(TtSetObjetTE(nullptr, Point{0, 0}, 0), l);
    EXPECT_EQ(texte(l), "abcdefgh");
    const Point t = taille(l);
    Point p;
    NoGetPos(&p, l);
    EXPECT_EQ(p.h, 153 - (t.h - 2) / 2);
    EXPECT_EQ(p.v, 120 - t.v / 2);
    /* Outside an edit activation says nothing. */
    TtActivate(false);
    EXPECT_TRUE(take_messages().empty());
}

TEST_F(TextTool, ALabelMadeForItsOwnerAloneGoesToTheSheetsViewAndIsNotRouted)
{
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerLibText(n, libre_, "lib");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ObTEGetToBeRouted(l), 0);
    EXPECT_EQ(labels(n), std::vector<Objet>{l});
    EXPECT_EQ(ListeCopieDe<Objet>(feuille_->textes), std::vector<Objet>{l});
    EXPECT_EQ(annonces(), annonce(l));
    Point p;
    NoGetPos(&p, l);
    EXPECT_EQ(p.v, 160);
    EXPECT_EQ(p.h, 100);
    /* A label made at a given place: there, reported, left to routing. */
    announced().clear();
    Objet m = TtCreateText(vue_, n, Point{7, 9}, texte_, ligne_, "here");
    ASSERT_NE(m, nullptr);
    NoGetPos(&p, m);
    EXPECT_EQ(p.v, 7);
    EXPECT_EQ(p.h, 9);
    EXPECT_EQ(texte(m), "here");
    EXPECT_EQ(ObTEGetToBeRouted(m), 1);
    EXPECT_EQ(annonces(), annonce(m));
    EXPECT_EQ(TtCreateText(vue_, n, Point{7, 9}, texte_, ligne_, nullptr), nullptr);
}

TEST_F(TextTool, ABorderedInObjectLabelDrawsTheLinesOfItsCell)
{
    AttributT *cadre = attribut("framed", 0, 16, 2);
    const SInt16 reglages[6] = {0, 0, 0, 0, 0, 0};
    /* The top line (bits 16 to 19) and the right one (bits 12 to 15). */
    AtFillEsthetic(cadre, "Geneva", 6, 12, 0, 15, 2, reglages, 0, 0, 16, 0, 0, 0, 0x11000, 0, 0);
    Objet n = noeud(Point{100, 100});
    Objet l = TtCreerText(vue_, cadre, n, "mid");
    ASSERT_NE(l, nullptr);
    WindowPtr w = FnGetWindow(vue_);
    SelectWindow(w);
    x_pump(100);
    SetPort(w);
    Rect tout = {0, 0, 300, 500};
    EraseRect(&tout);
    Rect r;
    ObGetRect(&r, l);
    FnMapRectReel(&r, vue_);
    TtDessine(l, &r, 0, 1, vue_);
    x_pump(30);
    TailleDesTextes g;
    NoCalculTailleDesTextes(&g, n);
    Point haut = {static_cast<SInt16>(100 + g.sorties[1].v), static_cast<SInt16>(100 + g.sorties[0].h)};
    FnMapPointReel(vue_, &haut);
    const int longueur = g.sorties[7].h - g.sorties[0].h;
    gui_window *gw = lg_window_gui_window(w);
    EXPECT_EQ(x_non_white_pixels(gw, haut.h, haut.v, longueur, 1), longueur);
    Point droite = {static_cast<SInt16>(100 + g.sorties[1].v), static_cast<SInt16>(100 + g.sorties[4].h)};
    FnMapPointReel(vue_, &droite);
    const int hauteur = g.sorties[3].v - g.sorties[1].v;
    EXPECT_EQ(x_non_white_pixels(gw, droite.h, droite.v, 1, hauteur), hauteur);
    /* No bottom line. */
    EXPECT_EQ(x_non_white_pixels(gw, haut.h, haut.v + hauteur + 1, longueur, 1), 0);
    EXPECT_TRUE(x_screenshot(gw, testing::TempDir() + "texttool_border.png"));
}

} // namespace
} // namespace lorvo_test
