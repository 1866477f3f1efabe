#include "tests/protocol/platform_dialogs_support.h"

#include "tests/protocol/platform_peer.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/projet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/dialogues.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/services.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/dite.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/winref.h"
#include "toolbox/ui/window.h"

#include <mac/LowMem.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace lorvo_test {

namespace {

void sans_fin() {}

} // namespace

void PlatformSessionTest::SetUp()
{
    ShellWindowTest::SetUp();
    if (HasFatalFailure())
        return;
    /* These tests run longer than the fatal box's reader waits, and reach
     * no fatal path. */
    x_disarm_message_box_reader();
    TxInit();
    console_ = TxGetConsole();
    ASSERT_NE(console_, nullptr);
    CmInit();
    MDInit();
    CrInit();
    PfSetFrameWork(1);
    /* The user's slow loop must not turn a key into a repeat. */
    LMSetKeyThresh(0x7FFF);
    /* The link to a peer that reads every line, open for the whole test,
     * so that the "VEKO" task of the loop sends what is queued. */
    session_ = std::make_unique<Session>();
    Session *s = session_.get();
    session_->peer.serve([s](Conn &c) {
        std::string l;
        while (!s->fin) {
            if (!c.read_frame(l, 50))
                continue;
            std::lock_guard<std::mutex> g(s->verrou);
            s->lignes.push_back(l);
        }
    });
    ASSERT_TRUE(TCPInit(sans_fin));
    ASSERT_EQ(TCPOpen(kLoopback, session_->peer.port()), noErr);
    ASSERT_EQ(FiCreateStructFichier(&document_, nullptr, 0), noErr);
    ASSERT_EQ(FiGetFichierCourant(), document_);
    (void)console();
}

void PlatformSessionTest::TearDown()
{
    DiDeleteDialogs();
    /* A services dialog left open goes with the shell's record of it. */
    for (WindowPtr w = FrontWindow(); w; w = FrontWindow()) {
        if (reinterpret_cast<WindowPeek>(w)->windowKind != 2 /* a dialog */ || !GetWDHandler(w))
            break;
        SqRmveWind(w);
    }
    (void)envoyees();
    if (session_) {
        session_->fin = true;
        session_->peer.join();
        (void)TCPReleaseStream();
        session_.reset();
    }
    if (document_)
        FiFreeStructFichier(document_);
    if (console_)
        TxDisposeWindow(console_);
    ShellWindowTest::TearDown();
}

void PlatformSessionTest::connecter_modele()
{
    FiAddInOpenFileList(document_);
    PjOC();
    FiActive(document_);
    PjDoMenuPlatform(5);
    const std::vector<std::string> l = envoyees();
    ASSERT_FALSE(l.empty());
    const std::string os = l.back();
    ASSERT_EQ(os.substr(0, 3), "OS(") << os;
    ASSERT_EQ(recoit("OS(" + os.substr(3, os.find(',') - 3) + ")"), noErr) << console();
    ASSERT_EQ(PjGetConnectedFichier(), document_);
    (void)console();
}

OSErr PlatformSessionTest::recoit(const std::string &ligne)
{
    MContext c;
    McInitMContext(&c);
    const SInt16 avant = g_CommandFrom;
    g_CommandFrom = kFromPlatform;
    const OSErr r = DaReceptionMessage(&c, ligne.data(), static_cast<SInt32>(ligne.size()));
    g_CommandFrom = avant;
    return r;
}

void PlatformSessionTest::recoit_tout(const std::vector<std::string> &lignes)
{
    for (const std::string &l : lignes)
        ASSERT_EQ(recoit(l), noErr) << l << "\n" << console();
}

std::vector<std::string> PlatformSessionTest::envoyees()
{
    std::vector<std::string> lignes;
    if (!session_)
        return lignes;
    EXPECT_TRUE(eventually([] {
        CmVideFile();
        TCPBackground();
        return CaFini() && !TCPPlein();
    }));
    /* What was sent has arrived once the peer reads nothing more. */
    std::size_t avant = static_cast<std::size_t>(-1);
    for (int i = 0; i < 40; ++i) {
        sleep_ms(25);
        std::lock_guard<std::mutex> g(session_->verrou);
        if (session_->lignes.size() == avant)
            break;
        avant = session_->lignes.size();
    }
    std::lock_guard<std::mutex> g(session_->verrou);
    lignes.swap(session_->lignes);
    return lignes;
}

std::string PlatformSessionTest::console()
{
    TEHandle te = DiTEGetTE((*console_)->champ);
    std::string t = te_text(te);
    if (te) {
        TESetSelect(0, (*te)->teLength, te);
        TEDelete(te);
    }
    return t;
}

std::string PlatformSessionTest::fenetre_x(const std::string &titre)
{
    x_pump(50);
    std::string id = x_run("DISPLAY='" + x_display() + "' " LORVO_XDOTOOL " search --onlyvisible --name '^" + titre +
                           "$' 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}

void PlatformSessionTest::xdotool(const std::string &arguments)
{
    /* The input waits in the server's queue while xdotool runs; the loop
     * then takes it in order. */
    const std::string sortie = x_run("DISPLAY='" + x_display() + "' " LORVO_XDOTOOL " " + arguments + " 2>&1");
    if (!sortie.empty())
        std::fprintf(stderr, "xdotool %s: %s\n", arguments.c_str(), sortie.c_str());
    run_loop(400);
}

void PlatformSessionTest::taper(WindowPtr w, const std::string &touches)
{
    ASSERT_NE(w, nullptr);
    /* In front, as the user's click on its title would bring it, then a
     * click on a bare corner of it, as the user gives it the keyboard. */
    SelectReferencedWindow(w);
    run_loop(100);
    cliquer_x(w, 6, 6);
    xdotool("windowfocus --sync " + std::to_string(ui_shell_of(drawable(w))) + " sleep 0.2 " + touches);
}

void PlatformSessionTest::cliquer_x(WindowPtr w, int h, int v, int fois)
{
    ASSERT_NE(w, nullptr);
    run_loop(100);
    int rx = 0, ry = 0;
    x_root_point(lg_window_gui_window(w), h, v, &rx, &ry);
    xdotool("mousemove --sync " + std::to_string(rx) + " " + std::to_string(ry) + " click --repeat " +
            std::to_string(fois) + " --delay 80 1");
}

bool PlatformSessionTest::jusqua(const std::function<bool()> &predicat, int ms)
{
    for (int t = 0; t < ms; t += 20) {
        if (predicat())
            return true;
        run_loop(20);
    }
    return predicat();
}

} // namespace lorvo_test
