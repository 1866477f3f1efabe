/* The connection to the platform as a user makes it, against a scripted
 * peer on 127.0.0.1: the host chosen, the login dialog answered by keys
 * typed on the display, the handshake's lines as the peer reads them, the
 * end of the session; and the ways it fails (a refused connection, the
 * user's Command-period while the open waits, lines out of turn, a bad
 * frame length, a password too long for the login line). The shell's loop
 * is played by the tests: they run the output queue's task and the
 * reader's, a bounded number of times. */
#include "tests/protocol/link_tasks.h"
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
#include <cstdint>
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

/* The peer's half of a login: the editor's SC heard, the platform's SC
 * answered, the editor's OC heard. False when a line does not come. */
bool peer_login(Conn &c, Heard &heard)
{
    std::string l;
    if (!c.read_frame(l, 30000))
        return false;
    heard.add(l);
    c.send_all(frame("SC(8:platform)"));
    if (!c.read_frame(l))
        return false;
    heard.add(l);
    return true;
}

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
        return run_link_tasks(done, timeout_ms);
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
        if (!peer_login(c, heard))
            return;
        c.send_all(frame("OC(3,7)"));
        stage = 1;
        std::string l;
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
    (void)take_console();
    const int blank = console_ink();
    NSetTrapAddress(as_proc(&recording_stopalert), 0xA986 & 0x3FF, kToolboxTrapType);
    keys_later(2500, {"Return"}, picture_path("server_alert.png"));
    EXPECT_FALSE(RmOpen(kLoopback, false));
    join_typist();
    /* The user reads it in the console window. */
    EXPECT_GT(console_ink(), blank + 50) << "the console window shows the message";
    EXPECT_TRUE(console_picture("refused_console.png"));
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

/* A host that never answers (a listener whose queue is full): the open
 * waits in the driver while the wait loop handles events, and the
 * Command-period the user typed ends it long before the open's own minute,
 * with the stream, its buffer and its descriptor released; the next
 * connection then opens as usual. */
TEST_F(Connection, CommandPeriodWhileTheOpenWaitsCancelsItAndReleasesEverything)
{
    FullListener silent;
    ASSERT_TRUE(silent.full());
    platform_at(silent.port());
    EvQElPtr key = nullptr;
    ASSERT_EQ(PPostEvent(keyDown, static_cast<std::uintptr_t>((47 << 8) | '.'), &key), noErr);
    ASSERT_NE(key, nullptr);
    key->evtQModifiers = cmdKey;
    const int before = count_descriptors();
    const auto t0 = Clock::now();
    EXPECT_FALSE(RmOpen(kLoopback, false));
    const long long took = ms_since(t0);
    EXPECT_GE(took, 1500) << "the wait loop polls events only after its first two seconds";
    EXPECT_LT(took, 15000) << "ended by the key, not by the open's 60-second timeout";
    EXPECT_TRUE(console_has("Tcp SpinOn: cmd-."));
    EXPECT_TRUE(console_has("Tcp SpinOn: Abort"));
    EXPECT_TRUE(console_has("TCP open: user cancelled"));
    EXPECT_FALSE(console_has("TCP open failed"));
    EXPECT_EQ(TCPGetStream(), kTCPNoStream) << "the stream is released";
    EXPECT_TRUE(RmIsTerminated());
    EXPECT_FALSE(RmConnexionEffectuee());
    EXPECT_EQ(count_descriptors(), before) << "no socket of the cancelled open is left";

    Peer peer;
    platform_gone();
    platform_at(peer.port());
    Heard heard;
    peer.serve([&](Conn &c) {
        std::string l;
        if (c.read_frame(l, 30000))
            heard.add(l);
    });
    type_password("secret");
    ASSERT_TRUE(RmOpen(kLoopback, false));
    join_typist();
    ASSERT_TRUE(pump([&] { return heard.count() == 1; }));
    EXPECT_EQ(heard.all(), (std::vector<std::string>{"SC(5:alice,6:secret)"}));
}

/* A hostile platform after the login: each case plays what the peer does
 * in place of its OC, and the editor says what it makes of it, ends the
 * link where the frame cannot be trusted, keeps it where it can, and never
 * answers with anything but well-formed lines. */
struct HostileCase {
    const char *name;
    std::function<void(Conn &)> act;
    const char *says;  /* a line the console shows */
    bool link_stays;   /* and, if so, the OC that follows is understood */
};

std::string length_word(std::uint32_t n)
{
    return frame(std::string(n, '\0')).substr(0, 4);
}

TEST_F(Connection, AHostilePeerNeverBreaksTheEditorAndEndsTheLinkWhenItMust)
{
    const HostileCase cases[] = {
        {"byte by byte", [](Conn &c) { c.send_bytewise(frame("OC(3,7)"), 3); },
         "The communication is opened with the platform 3.7.", true},
        {"closes in the middle of a line", [](Conn &c) { c.send_all(frame("OC(3,7)").substr(0, 7)); },
         "# TCPBackground: connection closed by the platform", false},
        {"a length longer than the line, then the end",
         [](Conn &c) {
             c.send_all(length_word(200) + "OC(3,7)");
             sleep_ms(300);
         },
         "# TCPBackground: connection closed by the platform", false},
        /* The rest of the line is then taken for the next length word. */
        {"a length shorter than the line", [](Conn &c) { c.send_all(length_word(3) + "OC(3,7)"); },
         "# TCPBackground: message of 858535721 bytes refused, link closed", false},
        {"a zero length", [](Conn &c) { c.send_all(length_word(0)); }, "Zero byte length to read... it's the end",
         false},
        {"a line of 70000 bytes", [](Conn &c) { c.send_all(frame(std::string(70000, 'X'))); },
         "# TCPBackground: message of 70000 bytes refused, link closed", false},
        {"garbage in a well-made frame",
         [](Conn &c) {
             c.send_all(frame(std::string("\x01\xFFgarbage((\x7F\0)", 14)));
             c.send_all(frame("OC(3,7)"));
         },
         "The communication is opened with the platform 3.7.", true},
    };
    for (const HostileCase &k : cases) {
        SCOPED_TRACE(k.name);
        Peer peer;
        platform_gone();
        platform_at(peer.port());
        Heard heard;
        peer.serve([&](Conn &c) {
            if (!peer_login(c, heard))
                return;
            k.act(c);
            /* Whatever else comes must be whole frames. */
            std::string l;
            while (c.read_frame(l, 1000))
                heard.add(l);
        });
        const int before = count_descriptors();
        type_password("secret");
        ASSERT_TRUE(RmOpen(kLoopback, false));
        join_typist();
        if (k.link_stays) {
            ASSERT_TRUE(pump([] { return UtConnecte() != 0; }));
            EXPECT_TRUE(RmConnexionEffectuee());
        } else {
            ASSERT_TRUE(pump([] { return RmIsTerminated() != 0; }));
            EXPECT_FALSE(UtConnecte());
            EXPECT_FALSE(RmConnexionEffectuee());
            EXPECT_EQ(TCPGetStream(), kTCPNoStream) << "the stream is released";
        }
        EXPECT_TRUE(console_has(k.says)) << console_;
        RmClose();
        peer.join();
        EXPECT_EQ(heard.all(),
                  (std::vector<std::string>{"SC(5:alice,6:secret)", "OC(16:Lorvo 11/25/2000,3:2.9,5:alice,0)"}));
        EXPECT_EQ(count_descriptors(), before) << "the link leaves no descriptor behind";
        UtReset();
        console_.clear();
    }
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
