#include "tests/protocol/platform_dialogs_support.h"

#include "tests/protocol/fake_questions.h"
#include "tests/protocol/platform_peer.h"
#include "tests/ui/ui_x_side.h"

#include "editor/protocol/commande.h"
#include "editor/protocol/dialogues.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/services.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/dite.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace lorvo_test {

namespace {

void sans_fin() {}

} // namespace

void PlatformSessionTest::SetUp()
{
    ShellWindowTest::SetUp();
    if (HasFatalFailure())
        return;
    TxInit();
    console_ = TxGetConsole();
    ASSERT_NE(console_, nullptr);
    CmInit();
    MDInit();
    CrInit();
    PfSetFrameWork(1);
    question_calls() = QuestionCalls{};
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
    if (document_)
        FiFreeStructFichier(document_);
    if (console_)
        TxDisposeWindow(console_);
    ShellWindowTest::TearDown();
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
    if (CaFini())
        return lignes;
    Peer peer;
    std::mutex m;
    std::atomic<bool> fin{false};
    peer.serve([&](Conn &c) {
        std::string l;
        while (!fin) {
            if (!c.read_frame(l, 50))
                continue;
            std::lock_guard<std::mutex> g(m);
            lignes.push_back(l);
        }
    });
    EXPECT_TRUE(TCPInit(sans_fin));
    EXPECT_EQ(TCPOpen(kLoopback, peer.port()), noErr);
    EXPECT_TRUE(eventually([] {
        CmVideFile();
        TCPBackground();
        return CaFini() && !TCPPlein();
    }));
    /* What was sent has arrived once the peer reads nothing more. */
    std::size_t avant = static_cast<std::size_t>(-1);
    for (int i = 0; i < 40; ++i) {
        sleep_ms(25);
        std::lock_guard<std::mutex> g(m);
        if (lignes.size() == avant)
            break;
        avant = lignes.size();
    }
    fin = true;
    peer.join();
    (void)TCPReleaseStream();
    std::lock_guard<std::mutex> g(m);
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
    std::atomic<bool> fini{false};
    std::thread t([&] {
        (void)x_run("DISPLAY='" + x_display() + "' " LORVO_XDOTOOL " " + arguments + " 2>&1");
        fini = true;
    });
    for (int i = 0; i < 500 && !fini; ++i)
        run_loop(20);
    t.join();
    run_loop(200);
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
