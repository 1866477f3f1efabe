/* The connection to the platform as a user makes it, against a scripted
 * peer on 127.0.0.1: the host chosen, the login dialog answered by keys
 * typed on the display, the handshake's lines as the peer reads them, the
 * end of the session; and the ways it fails (a refused connection, the
 * user's Command-period while the open waits, lines out of turn, a bad
 * frame length, a password too long for the login line). The shell's loop
 * is played by the tests: they run the output queue's task and the
 * reader's, a bounded number of times. */
#include "tests/protocol/platform_peer.h"
#include "tests/protocol/test_connexion_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/traps/trap_test_support.h"

#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/prefs.h"
#include "editor/shell/sq.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace lorvo_test;

namespace {

/* The lines the peer read, in order, and whether it then saw the end of
 * the stream. */
struct Heard {
    std::mutex m;
    std::vector<std::string> lines;
    std::atomic<bool> ended{false};
    void add(const std::string &l)
    {
        std::lock_guard<std::mutex> g(m);
        lines.push_back(l);
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> g(m);
        return lines;
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return lines.size();
    }
};

/* The alerts shown: their IDs; the real alert then runs. */
std::vector<SInt16> g_alerts;
SInt16 recording_stopalert(SInt16 id, ModalFilterUPP filter)
{
    g_alerts.push_back(id);
    using F = SInt16 (*)(SInt16, ModalFilterUPP);
    return reinterpret_cast<F>(lg_toolbox_base_traptable[0xA986 & 0x3FF])(id, filter);
}

class Connection : public LinkXTest {
protected:
    void SetUp() override
    {
        LinkXTest::SetUp();
        RmInit();
        UtReset();
        CmInit();
        g_alerts.clear();
        const unsigned char alice[] = "\005alice";
        std::memcpy(g_nomUtilisateur, alice, sizeof alice);
        baseline_ = count_descriptors();
    }
    void TearDown() override
    {
        RmClose();
        while (CmVideFile() != 0 && pump_passes_++ < 1000) {
        }
        join_typist();
        platform_gone();
        EXPECT_EQ(count_descriptors(), baseline_) << "descriptors leaked";
        LinkXTest::TearDown();
    }

    /* The loop's two tasks until done() or about five seconds. */
    bool pump(const std::function<bool()> &done, int timeout_ms = kPeerWaitMs)
    {
        const auto t0 = Clock::now();
        while (!done()) {
            if (ms_since(t0) > timeout_ms)
                return false;
            (void)CmVideFile();
            if (TCPGetStream() != kTCPNoStream)
                (void)TCPBackground();
            sleep_ms(1);
        }
        return true;
    }

    /* The login dialog answered with the password and Return. */
    void type_password(const std::string &password, const std::string &picture = "")
    {
        type_into("Login$", 40, 30, {"type:" + password, "key:Return"}, picture);
    }

    bool console_has(const std::string &text)
    {
        console_ += take_console();
        return console_.find(text) != std::string::npos;
    }

    int baseline_ = 0;
    int pump_passes_ = 0;
    std::string console_;
};

TEST_F(Connection, TheLoginSendsSCThenOCAndQuittingSendsFCOnlyWhileConnected)
{
    Peer peer;
    ASSERT_NE(peer.port(), 0);
    platform_at(peer.port());
    Heard heard;
    std::atomic<int> stage{0};
    peer.serve([&](Conn &c) {
        std::string l;
        if (!c.read_frame(l, 30000))
            return;
        heard.add(l);
        c.send_all(frame("SC(8:platform)"));
        if (!c.read_frame(l))
            return;
        heard.add(l);
        c.send_all(frame("OC(3,7)"));
        stage = 1;
        if (!c.read_frame(l))
            return;
        heard.add(l);
        heard.ended = c.next_read() == 0;
    });
    type_password("secret", picture_path("login.png"));
    ASSERT_TRUE(RmOpen(kLoopback, false));
    join_typist();
    EXPECT_TRUE(RmConnexionEffectuee());
    ASSERT_TRUE(pump([&] { return UtConnecte() != 0; }));
    EXPECT_EQ(heard.all(), (std::vector<std::string>{"SC(5:alice,6:secret)", "OC(16:Lorvo 11/25/2000,3:2.9,5:alice,0)"}));
    EXPECT_TRUE(console_has("contacting Zentaro at 127.0.0.1"));
    EXPECT_TRUE(console_has("The user has been identified by platform."));
    EXPECT_TRUE(console_has("The communication is opened with the platform 3.7."));

    UtFin();
    ASSERT_TRUE(pump([&] { return heard.count() == 3; }));
    EXPECT_EQ(heard.all().back(), "FC()");
    RmClose();
    peer.join();
    EXPECT_TRUE(heard.ended) << "the peer sees the end of the stream";
    EXPECT_TRUE(RmIsTerminated());
    EXPECT_FALSE(UtConnecte());
    /* No longer connected: quitting sends nothing. */
    UtFin();
    EXPECT_EQ(CmVideFile(), 0);
}

TEST_F(Connection, TheOptionKeyFlipsThePlatformKindAndItsProtocolVersion)
{
    Peer peer;
    platform_at(peer.port());
    Heard heard;
    peer.serve([&](Conn &c) {
        std::string l;
        if (!c.read_frame(l, 30000))
            return;
        heard.add(l);
        c.send_all(frame("SC(1:p)"));
        if (c.read_frame(l))
            heard.add(l);
    });
    type_password("secret");
    ASSERT_TRUE(RmOpen(kLoopback, true));
    join_typist();
    EXPECT_EQ(PfGetFrameWork(), 1);
    ASSERT_TRUE(pump([&] { return heard.count() == 2; }));
    EXPECT_EQ(heard.all()[1], "OC(16:Lorvo 11/25/2000,3:2.4,5:alice,0)");
    EXPECT_TRUE(console_has("contacting Zentaro classic at 127.0.0.1"));
}

TEST_F(Connection, ARefusedConnectionPrintsItsMessageAndShowsTheServerAlert)
{
    tcp_port free_port = 0;
    {
        Peer closed;
        free_port = closed.port();
    }
    platform_at(free_port);
    NSetTrapAddress(as_proc(&recording_stopalert), 0xA986 & 0x3FF, kToolboxTrapType);
    keys_later(2500, {"Return"}, picture_path("server_alert.png"));
    EXPECT_FALSE(RmOpen(kLoopback, false));
    join_typist();
    EXPECT_TRUE(console_has("TCP open failed"));
    EXPECT_EQ(g_alerts, (std::vector<SInt16>{1018}));
    EXPECT_FALSE(RmConnexionEffectuee());
    EXPECT_TRUE(RmIsTerminated());
    EXPECT_EQ(TCPGetStream(), kTCPNoStream) << "the stream is released";
    /* The text the alert shows, from its item list. */
    Handle ditl = GetResource(0x4449544C, 1018); /* 'DITL' */
    ASSERT_NE(ditl, nullptr);
    const std::string items(reinterpret_cast<const char *>(*ditl), static_cast<std::size_t>(GetHandleSize(ditl)));
    EXPECT_NE(items.find("TCP server \xD4lorvo_proxy\xD5 is not on line, contact your system administrator."),
              std::string::npos);
}

TEST_F(Connection, LinesOutOfTurnAreRefusedAndAnswerNothing)
{
    Peer peer;
    platform_at(peer.port());
    Heard heard;
    std::atomic<bool> done{false};
    peer.serve([&](Conn &c) {
        std::string l;
        if (!c.read_frame(l, 30000))
            return;
        heard.add(l);
        /* An OC before the editor sent its own, then SC twice. */
        c.send_all(frame("OC(1,1)"));
        c.send_all(frame("SC(1:p)"));
        if (c.read_frame(l))
            heard.add(l);
        c.send_all(frame("SC(1:q)"));
        if (c.read_frame(l, 1500))
            heard.add(l);
        done = true;
    });
    type_password("secret");
    ASSERT_TRUE(RmOpen(kLoopback, false));
    join_typist();
    ASSERT_TRUE(pump([&] { return done.load(); }, 10000));
    peer.join();
    EXPECT_EQ(heard.all(),
              (std::vector<std::string>{"SC(5:alice,6:secret)", "OC(16:Lorvo 11/25/2000,3:2.9,5:alice,0)"}));
    EXPECT_TRUE(console_has("CcOC:Unexpected OC"));
    EXPECT_TRUE(console_has("CcSC:Unexpected SC"));
    EXPECT_FALSE(UtConnecte());
}

TEST_F(Connection, AFrameLengthOfAllOnesEndsTheLinkCleanly)
{
    Peer peer;
    platform_at(peer.port());
    Heard heard;
    peer.serve([&](Conn &c) {
        std::string l;
        if (!c.read_frame(l, 30000))
            return;
        heard.add(l);
        c.send_all(std::string(4, '\xFF') + "SC(1:p)");
        /* The end of the stream, or a reset for the bytes left unread. */
        const int r = c.next_read();
        heard.ended = r == 0 || r == -ECONNRESET;
    });
    type_password("secret");
    ASSERT_TRUE(RmOpen(kLoopback, false));
    join_typist();
    ASSERT_TRUE(pump([] { return RmIsTerminated() != 0; }));
    peer.join();
    EXPECT_TRUE(heard.ended) << "the editor closed its end";
    EXPECT_EQ(heard.all(), (std::vector<std::string>{"SC(5:alice,6:secret)"})) << "nothing answered";
    EXPECT_FALSE(RmConnexionEffectuee());
    EXPECT_FALSE(UtConnecte());
}

TEST_F(Connection, APasswordTooLongForTheLoginLineClosesTheLinkAndSendsNothing)
{
    Peer peer;
    platform_at(peer.port());
    Heard heard;
    peer.serve([&](Conn &c) {
        const int r = c.next_read(40000);
        if (r > 0)
            heard.add("bytes");
        heard.ended = r == 0;
    });
    /* 300 characters: the field takes at most 255 of them. */
    const std::string password(300, 'p');
    type_password(password);
    EXPECT_FALSE(RmOpen(kLoopback, false));
    join_typist();
    peer.join();
    EXPECT_TRUE(heard.all().empty()) << "no login line goes out";
    EXPECT_TRUE(heard.ended) << "the editor closed its end";
    EXPECT_TRUE(console_has("Ca EmettreBufferP:line longer than 255 characters, not sent"));
    /* The real field never holds more than a Pascal string. */
    EXPECT_LE(dialog_look().last_item7.size(), 255u);
    EXPECT_GT(dialog_look().last_item7.size(), 200u);
    EXPECT_TRUE(RmIsTerminated());
    EXPECT_FALSE(RmConnexionEffectuee());
    EXPECT_EQ(TCPGetStream(), kTCPNoStream);
}

} // namespace
