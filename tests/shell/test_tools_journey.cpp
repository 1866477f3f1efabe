/* A user's short journey with the mouse tools: a model file on disk read
 * through the real model files into a real graph window; two nodes made
 * with the node tools, an arc drawn between them and a label placed on it
 * by drags typed with xdotool, the label typed in; the model saved over its
 * file and read again into a fresh document, whose saved text is the same. */
#include "tests/shell/tools_fixture.h"

#include "tests/common/test_support.h"

#include "editor/model/arc.h"
#include "editor/model/modelfile.h"
#include "editor/model/objette.h"
#include "editor/shell/prefs.h"
#include "editor/shell/tt_interne.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/print/device.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/window.h"

#include <mac/Folders.h>
#include <mac/OSUtils.h>

#include <chrono>
#include <set>
#include <sstream>

namespace lorvo_test {
namespace {

std::vector<std::string> lignes(const std::string &texte)
{
    std::vector<std::string> l;
    std::string ligne;
    std::istringstream in(texte);
    while (std::getline(in, ligne, '\r'))
        if (!ligne.empty())
            l.push_back(ligne);
    return l;
}

/* The real Save dialog, answered as a user answers it: once it is in front
 * and idle, the pointer goes over it, the name is typed over the proposed
 * one with xdotool and Return pressed. ModalDialog is patched in its trap
 * for the time of the dialog: the patch looks before each pass, then the
 * real ModalDialog runs. A dialog still open 20 s after its name was typed
 * fails the test and is cancelled with Escape. */
struct SaveAnswer {
    UniversalProcPtr real = nullptr;
    std::string name;
    int idle = 0;
    bool typed = false;
    bool escaped = false;
    bool shot = false;
    std::chrono::steady_clock::time_point since;
};
SaveAnswer g_save;

/* Each command is xdotool's, run in turn with the pointer over the
 * window. */
void typist(const std::vector<std::string> &commands, WindowPtr over)
{
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(over), 30, 12, &rx, &ry);
    const std::string xdotool = "DISPLAY=" + x_display() + " xdotool ";
    std::string script = xdotool + "mousemove " + std::to_string(rx) + " " + std::to_string(ry) + " sleep 0.2";
    for (const std::string &c : commands)
        script += "; " + xdotool + c;
    x_run(script);
}

void answering_modal(ModalFilterUPP filter, SInt16 *item)
{
    WindowPtr front = FrontWindow();
    const auto now = std::chrono::steady_clock::now();
    if (front && reinterpret_cast<WindowPeek>(front)->visible && g_save.idle >= 3) {
        if (!g_save.typed && now - g_save.since > std::chrono::milliseconds(300)) {
            g_save.typed = true;
            g_save.since = now;
            g_save.shot = x_screenshot(lg_window_gui_window(front), testing::TempDir() + "tools_journey_save.png");
            typist({"type --delay 40 '" + g_save.name + "'", "sleep 0.2", "key Return"}, front);
        } else if (g_save.typed && !g_save.escaped && now - g_save.since > std::chrono::seconds(20)) {
            ADD_FAILURE() << "the Save dialog is still open after its name was typed";
            (void)x_screenshot(lg_window_gui_window(front), testing::TempDir() + "journey_save_stuck.png");
            g_save.escaped = true;
            typist({"key Escape"}, front);
        }
    }
    reinterpret_cast<void (*)(ModalFilterUPP, SInt16 *)>(g_save.real)(filter, item);
    if (*item == 100)
        ++g_save.idle;
}

class ToolsJourney : public MouseTools {
protected:
    void SetUp() override
    {
        MouseTools::SetUp();
        /* A new document takes the default print record: the printer's
         * driver is there, as the program's start-up installs it. */
        lg_device_init();
        lg_device_init_drivers();
        ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vref_, &dir_), noErr);
        /* The formalism file the model names, in the preferences folder. */
        std::string texte;
        for (const std::string &l : lignes_formalisme())
            texte += l + "\r";
        texte += "WI(-1,100,40,10,360,560,0,0,5,5)\r";
        ecrire("petri", kFlTypeFormalisme, texte, dir_);
        PfInit();
        (void)PfOpenPrefFile();
        SInt16 v = 0;
        SInt32 d = 0;
        PfGetPrefDir(&v, &d);
        ASSERT_EQ(v, vref_);
        ASSERT_EQ(d, dir_);
    }
    void TearDown() override
    {
        for (Fichier *f : documents_)
            (void)FiAskClose(f, nullptr);
        PfClosePrefFile();
        MouseTools::TearDown();
    }
    static std::vector<std::string> lignes_formalisme()
    {
        std::vector<std::string> l;
        std::istringstream in(read_file(std::string(LORVO_SOURCE_DIR) + "/tests/protocol/fixtures/formalism_full.veko"));
        std::string ligne;
        while (std::getline(in, ligne))
            if (!ligne.empty())
                l.push_back(ligne);
        return l;
    }
    FSSpec spec(const std::string &nom, SInt32 dir = 0)
    {
        FSSpec s{};
        const OSErr e = FSMakeFSSpec(vref_, dir, P(nom), &s);
        EXPECT_TRUE(e == noErr || e == fnfErr) << e;
        return s;
    }
    void ecrire(const std::string &nom, OSType type, const std::string &octets, SInt32 dir)
    {
        FSSpec s = spec(nom, dir);
        (void)FSpDelete(&s);
        ASSERT_EQ(FSpCreate(&s, kFlCreateur, type, 0), noErr);
        SInt16 ref = 0;
        ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
        SInt32 n = SInt32(octets.size());
        ASSERT_EQ(FSWrite(ref, &n, octets.data()), noErr);
        FSClose(ref);
    }
    std::string lire(const std::string &nom)
    {
        FSSpec s = spec(nom);
        SInt16 ref = 0;
        if (FSpOpenDF(&s, fsRdPerm, &ref) != noErr)
            return "<none>";
        SInt32 n = 0;
        (void)GetEOF(ref, &n);
        std::string out(std::size_t(n), '\0');
        (void)FSRead(ref, &n, out.data());
        FSClose(ref);
        return out;
    }
    /* The file (a model, or the formalism for a new one) read into a fresh
     * document, shown in its graph window. */
    Fichier *ouvrir(FSSpec s)
    {
        MContext c;
        McInitMContext(&c);
        if (FlOpenFile(&c, 0, &s) != noErr)
            return nullptr;
        Fichier *f = McGetFichier(&c);
        if (f) {
            FiAddInOpenFileList(f);
            documents_.push_back(f);
        }
        x_pump(100);
        return f;
    }
    void fermer(Fichier *f)
    {
        documents_.erase(std::remove(documents_.begin(), documents_.end(), f), documents_.end());
        (void)FiAskClose(f, nullptr);
        x_pump(50);
    }
    /* The fixture's tools work in the document's first view. */
    void montrer(Fichier *f)
    {
        Feuille *feuille = FiGetMainPage(f);
        ASSERT_NE(feuille, nullptr);
        vue_ = static_cast<Fenetre *>(ListePremier(FeGetListeFn(feuille)));
        ASSERT_NE(vue_, nullptr);
        feuille_ = feuille;
        /* The formalism's own palette: each press chooses its tool there. */
        Formalism *formalisme = FeGetFormalism(feuille);
        ASSERT_NE(formalisme, nullptr);
        ASSERT_NO_FATAL_FAILURE(hide_palette(formalisme));
        SelectWindow(FnGetWindow(vue_));
        x_pump(100);
    }
    TypeObjet *typeNomme(const std::string &nom)
    {
        for (TypeObjet *t : ListeCopieDe<TypeObjet *>(MFGetListeTypeObjet(FeGetFormalism(feuille_)))) {
            Str255 n;
            CfGetNomType(n, t);
            if (from_p(n) == nom)
                return t;
        }
        ADD_FAILURE() << "no type " << nom;
        return nullptr;
    }
    TypeObjet *typeClasse(SInt16 classe) { return CfGetTypeObjet(MFGetListeTypeObjet(FeGetFormalism(feuille_)), classe); }
    Point px(Point p)
    {
        FnMapPointReel(vue_, &p);
        return p;
    }
    static Point centre(Objet o)
    {
        Rect r;
        ObGetRect(&r, o);
        return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    }

    /* File > Save As of the document, answered in the real Save dialog,
     * which opens in the place's folder: 1 when saved. */
    SInt16 enregistrer_sous(Fichier *f, const FSSpec &place)
    {
        SFSaveDisk = static_cast<SInt16>(-place.vRefNum);
        CurDirStore = place.parID;
        g_save = SaveAnswer{};
        g_save.name = from_p(place.name);
        g_save.since = std::chrono::steady_clock::now();
        g_save.real = NGetTrapAddress(0xA991 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&answering_modal), 0xA991 & 0x3FF, kToolboxTrapType);
        /* The dialog is drawn and typed into through the real events: the
         * suite's scripted WaitNextEvent is set aside while it runs. */
        const UniversalProcPtr attente = NGetTrapAddress(0xA860 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA860 & 0x3FF]), 0xA860 & 0x3FF,
                        kToolboxTrapType);
        const SInt16 r = FlEnregistrerSous(FiGetFile(f), f);
        NSetTrapAddress(attente, 0xA860 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(g_save.real, 0xA991 & 0x3FF, kToolboxTrapType);
        EXPECT_TRUE(g_save.typed) << "the Save dialog never came up";
        EXPECT_TRUE(g_save.shot);
        x_pump(100);
        return r;
    }

    SInt16 vref_ = 0;
    SInt32 dir_ = 0;
    std::vector<Fichier *> documents_;
};

TEST_F(ToolsJourney, AModelReadEditedWithTheToolsSavedAndReadAgainKeepsItsTextAndTheEdits)
{
    /* The model file: a new model of the formalism with one place, saved
     * under a name. */
    Fichier *neuf = ouvrir(spec("petri", dir_));
    ASSERT_NE(neuf, nullptr) << take_console();
    montrer(neuf);
    ASSERT_NE(presser(typeNomme("Place12"), px(Point{80, 80})), nullptr) << take_console();
    FSSpec modele = spec("journey");
    ASSERT_EQ(enregistrer_sous(neuf, modele), 1) << take_console();
    const std::string lu = lire("journey");
    const std::vector<std::string> avant = lignes(lu);
    ASSERT_FALSE(avant.empty());
    fermer(neuf);

    /* Read into a real graph window. */
    Fichier *f = ouvrir(spec("journey"));
    ASSERT_NE(f, nullptr) << take_console();
    montrer(f);
    ASSERT_EQ(noeuds().size(), 1u) << take_console();
    /* The types are the document's own formalism's. */
    TypeObjet *place = typeNomme("Place12");
    TypeObjet *trans = typeNomme("Trans13");
    TypeObjet *arc = typeNomme("Arc");
    TypeObjet *texte = typeClasse(kCfTexte);
    ASSERT_TRUE(place && trans && arc && texte);
    Objet p = presser(place, px(Point{80, 200}));
    ASSERT_NE(p, nullptr) << take_console();
    Objet t = presser(trans, px(Point{200, 200}));
    ASSERT_NE(t, nullptr) << take_console();
    const Point de = px(centre(p)), vers = px(centre(t));
    glisser(arc, de, {Point{SInt16((de.v + vers.v) / 2), SInt16(de.h + 5)}, vers});
    ASSERT_EQ(arcs().size(), 1u) << take_console();
    Objet x = arcs().front();
    EXPECT_EQ(ArGetObjDepart(x), p);
    EXPECT_EQ(ArGetObjArrivee(x), t);
    /* A label on the arc, its place chosen by the rubber line, typed in. */
    const Point milieu = px(centre(x));
    glisser(texte, milieu, {Point{SInt16(milieu.v + 10), SInt16(milieu.h + 30)}, Point{SInt16(milieu.v + 5), SInt16(milieu.h + 60)}});
    ASSERT_NE(TtGetEtat().label, nullptr) << take_console();
    Objet l = TtGetEtat().label;
    EXPECT_EQ(ObTEGetObjet(l), x);
    for (char c : std::string("w42"))
        TtKey(c, 0, std::uintptr_t(static_cast<unsigned char>(c)), TickCount());
    ClDesactivText(vue_);
    EXPECT_STREQ(ObTEGetLib(l), "w42");
    EXPECT_TRUE(photo("tools_journey.png"));

    ASSERT_EQ(FiEnregistrer(f), 1) << take_console();
    const std::vector<std::string> apres = lignes(lire("journey"));
    /* What the file held is still there, and the edits were added. */
    const std::multiset<std::string> tout(apres.begin(), apres.end());
    for (const std::string &ligne : avant)
        EXPECT_EQ(tout.count(ligne), std::multiset<std::string>(avant.begin(), avant.end()).count(ligne)) << ligne;
    EXPECT_GT(apres.size(), avant.size());
    bool label = false;
    for (const std::string &ligne : apres)
        if (ligne.find("w42") != std::string::npos)
            label = true;
    EXPECT_TRUE(label) << lire("journey");
    fermer(f);

    /* Read again into a fresh document: the same model, saved as the same
     * text. */
    Fichier *g = ouvrir(spec("journey"));
    ASSERT_NE(g, nullptr) << take_console();
    montrer(g);
    EXPECT_EQ(noeuds().size(), 3u);
    EXPECT_EQ(arcs().size(), 1u);
    FSSpec copie = spec("journey again");
    ASSERT_EQ(enregistrer_sous(g, copie), 1) << take_console();
    EXPECT_EQ(lignes(lire("journey again")), apres);
}

} // namespace
} // namespace lorvo_test
