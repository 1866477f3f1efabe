/* The platform transport against a scripted peer on 127.0.0.1, over a link
 * opened as a user opens it (the host's port from the resources, the login
 * dialog answered by keys typed on the display, the login line sent): framing
 * both ways, messages in segments, the ends of the link (a zero length, a
 * bad length, a cut frame, the peer closing, a refused connection, a peer
 * that never answers), a peer that stops reading while megabytes are queued,
 * and the wait loop and notifier.
 *
 * Once logged in, the test takes the link's reader, so that every message
 * the transport hands on is seen as it came. The shell's loop is played by
 * the tests: they run the reader task and the output queue's task a bounded
 * number of times. Spies note the link's end, the event polls and the wait
 * cursor, and run the real functions. Every test leaves as many descriptors
 * open as it found. */
#include "tests/common/hook_spy.h"
#include "tests/protocol/platform_peer.h"
#include "tests/protocol/test_connexion_support.h"
#include "tests/shell/shell_test_support.h"

#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/sq_internal.h"
#include "toolbox/core/mactcp.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace lorvo_test;

namespace {

/* What the spies saw: "RmClose", "WNE 0 1", "SqMiniLoop", "CuWait 1",
 * "CuEndWait 1" in order, and the ticks of the event polls; and what a test
 * has the event poll do before the real one runs. */
struct LinkSpies {
    std::vector<std::string> calls;
    std::vector<UInt32> poll_ticks;
    std::function<void()> before_mini_loop;

    int count(const std::string &call) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};
LinkSpies g_spies;

} // namespace

/* The link's end, the event polls and the wait loop, spied on in the
 * model's hooks the shell and the link fill. */
namespace {

ModelHooks g_link_passed_on{};

void spy_RmClose()
{
    g_spies.calls.push_back("RmClose");
    lorvo_test::pass_on(g_link_passed_on.RmClose);
}

Boolean spy_WNE(SInt16 masque, EventRecord *e, UInt32 sommeil)
{
    g_spies.calls.push_back("WNE " + std::to_string(masque) + " " + std::to_string(sommeil));
    g_spies.poll_ticks.push_back(TickCount());
    return lorvo_test::pass_on(g_link_passed_on.WNE, masque, e, sommeil);
}

Boolean spy_SqMiniLoop()
{
    g_spies.calls.push_back("SqMiniLoop");
    if (g_spies.before_mini_loop)
        g_spies.before_mini_loop();
    return lorvo_test::pass_on(g_link_passed_on.SqMiniLoop);
}

[[maybe_unused]] const bool g_link_spies = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gModelHooks.RmClose, spy_RmClose, g_link_passed_on.RmClose);
    lorvo_test::spy_on(gModelHooks.WNE, spy_WNE, g_link_passed_on.WNE);
    lorvo_test::spy_on(gModelHooks.SqMiniLoop, spy_SqMiniLoop, g_link_passed_on.SqMiniLoop);
});

} // namespace

namespace {

ModelHooks g_passed_on{};

void spy_CuWait(SInt16 raison)
{
    g_spies.calls.push_back("CuWait " + std::to_string(raison));
    lorvo_test::pass_on(g_passed_on.CuWait, raison);
}

void spy_CuEndWait(SInt16 raison)
{
    g_spies.calls.push_back("CuEndWait " + std::to_string(raison));
    lorvo_test::pass_on(g_passed_on.CuEndWait, raison);
}

[[maybe_unused]] const bool g_hook_spies = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gModelHooks.CuWait, spy_CuWait, g_passed_on.CuWait);
    lorvo_test::spy_on(gModelHooks.CuEndWait, spy_CuEndWait, g_passed_on.CuEndWait);
});

} // namespace

namespace {

std::vector<std::string> g_received;
int g_terminations = 0;

void record_message(const char *texte, SInt32 longueur)
{
    g_received.emplace_back(texte, static_cast<std::size_t>(longueur));
}

void record_termination()
{
    ++g_terminations;
}

std::string be32(std::uint32_t n)
{
    std::string s(4, '\0');
    s[0] = static_cast<char>(n >> 24);
    s[1] = static_cast<char>(n >> 16);
    s[2] = static_cast<char>(n >> 8);
    s[3] = static_cast<char>(n);
    return s;
}

/* The Command-period a user types, in the event queue. */
void post_command_period()
{
    EvQElPtr key = nullptr;
    ASSERT_EQ(PPostEvent(keyDown, static_cast<std::uintptr_t>((47 << 8) | '.'), &key), noErr);
    ASSERT_NE(key, nullptr);
    key->evtQModifiers = cmdKey;
}

/* The login line the peer read before its script. */
std::mutex g_login_lock;
std::string g_login;

/* The peer's script after the editor's login line, which it reads first. */
std::function<void(Conn &)> after_login(std::function<void(Conn &)> script)
{
    return [script](Conn &c) {
        std::string l;
        if (!c.read_frame(l, 30000))
            return;
        {
            std::lock_guard<std::mutex> g(g_login_lock);
            g_login = l;
        }
        script(c);
    };
}

class TransportTest : public LinkXTest {
protected:
    void SetUp() override
    {
        LinkXTest::SetUp();
        if (HasFatalFailure())
            return;
        /* The shell's task list as start-up makes it. */
        SqTachesInit();
        RmInit();
        UtReset();
        CmInit();
        const unsigned char alice[] = "\005alice";
        std::memcpy(g_nomUtilisateur, alice, sizeof alice);
        reset_seen();
        baseline_ = count_descriptors();
    }
    void TearDown() override
    {
        RmClose();
        if (TCPGetStream() != kTCPNoStream)
            (void)TCPReleaseStream();
        for (int i = 0; i < 1000 && CmVideFile() != 0; ++i) {
        }
        join_typist();
        platform_gone();
        g_spies.before_mini_loop = nullptr;
        EXPECT_EQ(count_descriptors(), baseline_) << "descriptors leaked";
        LinkXTest::TearDown();
    }

    void reset_seen()
    {
        g_spies.calls.clear();
        g_spies.poll_ticks.clear();
        g_spies.before_mini_loop = nullptr;
        g_received.clear();
        g_terminations = 0;
        std::lock_guard<std::mutex> g(g_login_lock);
        g_login.clear();
    }

    /* The link opened to the peer as the user opens it: the Platform's
     * host, the login dialog answered, the login line sent; then the
     * test's reader takes what comes. The peer's script must begin with
     * after_login. */
    void connect(const Peer &peer)
    {
        platform_gone();
        platform_at(peer.port());
        type_into("Login$", 40, 30, {"type:secret", "key:Return"});
        ASSERT_TRUE(RmOpen(kLoopback, false));
        join_typist();
        TCPGoRead(record_message);
        ASSERT_TRUE(eventually([] {
            (void)CmVideFile();
            std::lock_guard<std::mutex> g(g_login_lock);
            return !g_login.empty();
        }, 20000)) << "the peer never read the login line";
        {
            std::lock_guard<std::mutex> g(g_login_lock);
            ASSERT_EQ(g_login, "SC(5:alice,6:secret)");
        }
        EXPECT_FALSE(RmIsTerminated());
        g_spies.calls.clear();
        take_console();
    }

    /* The events the display has for the program handled, so that the
     * next poll of the wait loop finds what the test types. */
    void settle_events()
    {
        auto script = std::move(g_spies.before_mini_loop);
        g_spies.before_mini_loop = nullptr;
        for (int i = 0; i < 50; ++i)
            (void)SqMiniLoop();
        g_spies.before_mini_loop = std::move(script);
        g_spies.calls.clear();
    }

    /* Keeps the kernel from holding megabytes for a peer that does not
     * read, whatever this machine's defaults. */
    void shrink_send_buffer()
    {
        int fd = lg_mactcp_stream_descriptor(TCPGetStream());
        int size = 16384;
        ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size), 0);
    }

    /* Runs the reader until done() or the bounds; answers the passes run. */
    int pump(const std::function<bool()> &done, int max_passes = 200000, int timeout_ms = kPeerWaitMs)
    {
        auto t0 = Clock::now();
        int passes = 0;
        while (!done() && passes < max_passes && ms_since(t0) < timeout_ms) {
            ++passes;
            if (TCPBackground() == 0)
                sleep_ms(1);
        }
        return passes;
    }

    /* The link has ended: the connection's close came once, the stream is
     * released, the link says it is over, and further reader passes do
     * nothing. */
    void expect_link_ended()
    {
        EXPECT_EQ(g_spies.count("RmClose"), 1);
        EXPECT_EQ(TCPGetStream(), kTCPNoStream);
        EXPECT_TRUE(RmIsTerminated());
        EXPECT_FALSE(RmConnexionEffectuee());
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(TCPBackground(), 0);
        EXPECT_EQ(g_spies.count("RmClose"), 1);
    }

    int baseline_ = 0;
};

TEST_F(TransportTest, ReaderTaskIsRegisteredOnceAndEarlierStreamsLetGo)
{
    ASSERT_TRUE(TCPInit(record_termination));
    int first = lg_mactcp_stream_descriptor(TCPGetStream());
    ASSERT_GE(first, 0);
    ASSERT_TRUE(TCPInit(record_termination));
    EXPECT_EQ(count_descriptors(), baseline_ + 1);
    EXPECT_EQ(TCPReleaseStream(), noErr);
    std::vector<SqBackground> reader;
    for (SqBackground t : ListeCopieDe<SqBackground>(SqGetTaches()))
        if ((*t)->proc == &TCPBackground)
            reader.push_back(t);
    ASSERT_EQ(reader.size(), 1u);
    EXPECT_EQ(from_p((*reader[0])->name), "TCP");
    EXPECT_EQ((*reader[0])->counter, 1);
}

/* ---- Framing --------------------------------------------------------------- */

TEST_F(TransportTest, LinesGoFramedExactlyBothWays)
{
    std::vector<std::string> got;
    Peer peer;
    peer.serve(after_login([&](Conn &c) {
        std::string line;
        while (c.read_frame(line)) {
            got.push_back(line);
            if (line == "FC()")
                break;
        }
        c.send_all(frame("OC(1,2)") + frame(std::string(255, 'z')) + frame("VE()"));
        c.next_read();
    }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));

    TCPClearBuffer();
    const unsigned char sc[] = "\x0DSC(login,pw1)";
    const unsigned char empty[] = "\x00";
    ASSERT_TRUE(TCPAddedToBuffer(sc));
    ASSERT_TRUE(TCPAddedToBuffer(empty));
    EXPECT_EQ(TCPSendBuffer(), noErr);
    EXPECT_FALSE(TCPPlein());
    TCPEmettre("FC()", 4);

    pump([] { return g_received.size() >= 3; });
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0], "OC(1,2)");
    EXPECT_EQ(g_received[1], std::string(255, 'z'));
    EXPECT_EQ(g_received[2], "VE()");
    EXPECT_EQ(take_console(), "");

    RmClose();
    peer.join();
    EXPECT_EQ(got, (std::vector<std::string>{"SC(login,pw1)", "", "FC()"}));
    EXPECT_TRUE(RmIsTerminated());
    EXPECT_EQ(TCPGetStream(), kTCPNoStream);
}

TEST_F(TransportTest, BufferTakesFramesUpTo4096Bytes)
{
    struct Case {
        std::vector<int> lengths; /* lines offered in turn */
        std::vector<bool> taken;
    };
    /* 16 frames of 255 + 4 bytes fill 4144 > 4096: the 16th is refused; a
     * frame that ends exactly at 4096 fits. */
    std::vector<int> sixteen(16, 255);
    std::vector<bool> fifteen(15, true);
    fifteen.push_back(false);
    const std::vector<Case> cases = {
        {sixteen, fifteen},
        {{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 207, 0},
         {true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, false}},
        {{0, 0, 255}, {true, true, true}},
    };
    for (const Case &c : cases) {
        TCPClearBuffer();
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            Str255 p;
            p[0] = static_cast<unsigned char>(c.lengths[i]);
            std::memset(p + 1, 'a', static_cast<std::size_t>(c.lengths[i]));
            EXPECT_EQ(TCPAddedToBuffer(p) != 0, c.taken[i]) << "line " << i;
        }
    }
    TCPClearBuffer();
}

TEST_F(TransportTest, MessageInOneByteSegmentsIsHandedOnOnceWhole)
{
    const std::vector<std::string> lines = {"DE()", std::string(200, 'q'), "FE()"};
    std::string wire;
    for (const auto &l : lines)
        wire += frame(l);
    std::atomic<bool> sent{false};
    Peer peer;
    peer.serve(after_login([&](Conn &c) {
        c.send_bytewise(wire, 0);
        sent = true;
        c.next_read();
    }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    /* A message is only handed on once it is whole. */
    pump([&] {
        for (std::size_t i = 0; i < g_received.size(); ++i)
            EXPECT_EQ(g_received[i], lines[i]);
        return g_received.size() >= lines.size() && sent;
    });
    EXPECT_EQ(g_received, lines);
    /* No more passes deliver anything twice: the reader runs until a pass
     * finds nothing to do, by when what it still held was handed on. */
    bool idle = false;
    for (int i = 0; i < 1000 && !idle; ++i)
        idle = TCPBackground() == 0;
    EXPECT_TRUE(idle) << "the reader with nothing left to do";
    EXPECT_EQ(g_received, lines);
    EXPECT_EQ(take_console(), "");
    RmClose();
    peer.join();
}

/* ---- Ends of the link ------------------------------------------------------ */

TEST_F(TransportTest, ZeroLengthEndsTheLink)
{
    Peer peer;
    peer.serve(after_login([&](Conn &c) {
        c.send_all(frame("OC(1,2)") + be32(0) + frame("XX()"));
        c.next_read();
    }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    pump([] { return g_spies.count("RmClose") > 0; });
    EXPECT_EQ(g_received, (std::vector<std::string>{"OC(1,2)"}));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"Zero byte length to read... it's the end"}));
    expect_link_ended();
    peer.join();
}

/* A length longer than the receive area, garbage taken for a length, or a
 * frame cut by the peer closing: a message, the link closed, nothing handed
 * on past the last whole message, nothing written out of bounds. */
TEST_F(TransportTest, BadInputEndsTheLinkWithAMessage)
{
    struct Case {
        const char *name;
        std::string wire;
        std::vector<std::string> handed_on;
        std::string message;
    };
    const std::string closed = "# TCPBackground: connection closed by the platform";
    const std::vector<Case> cases = {
        {"length 0xFFFFFFFF", frame("A()") + be32(0xFFFFFFFFu) + std::string(300, 'x'), {"A()"},
         "# TCPBackground: message of 4294967295 bytes refused, link closed"},
        {"length 300", be32(300) + std::string(300, 'x'), {},
         "# TCPBackground: message of 300 bytes refused, link closed"},
        {"length 256", be32(256) + std::string(256, 'x'), {},
         "# TCPBackground: message of 256 bytes refused, link closed"},
        {"garbage", "garbage bytes here", {},
         "# TCPBackground: message of 1734439522 bytes refused, link closed"},
        {"body cut", frame("A()") + be32(10) + "abc", {"A()"}, closed},
        {"length cut", frame("A()") + std::string(2, '\0'), {"A()"}, closed},
        {"close at once", "", {}, closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_seen();
        take_console();
        {
            Peer peer;
            peer.serve(after_login([&](Conn &conn) {
                conn.send_all(c.wire);
                conn.close_now();
            }));
            ASSERT_NO_FATAL_FAILURE(connect(peer));
            pump([] { return g_spies.count("RmClose") > 0; });
            EXPECT_EQ(g_received, c.handed_on);
            EXPECT_EQ(take_messages(), (std::vector<std::string>{c.message}));
            expect_link_ended();
        }
        platform_gone();
        EXPECT_EQ(count_descriptors(), baseline_);
    }
}

TEST_F(TransportTest, RefusedConnectionReportsAndLeaksNothing)
{
    tcp_port port;
    {
        Peer closed_peer; /* its port, closed again */
        port = closed_peer.port();
    }
    ASSERT_TRUE(TCPInit(record_termination));
    EXPECT_EQ(TCPOpen(kLoopback, port), openFailed);
    EXPECT_EQ(TCPLastResult(), openFailed);
    EXPECT_EQ(TCPReleaseStream(), openFailed);
    EXPECT_EQ(TCPGetStream(), kTCPNoStream);
    EXPECT_EQ(g_terminations, 1);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(TCPBackground(), 0);
    EXPECT_EQ(take_console(), "");
}

/* A peer that accepts and never answers: reader passes return at once,
 * and the user's abort releases everything. */
TEST_F(TransportTest, SilentPeerNeverBlocksAndAbortReleases)
{
    int peer_saw = 1;
    Peer peer;
    peer.serve(after_login([&](Conn &c) { peer_saw = c.next_read(); }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    int idle = 0;
    for (int i = 0; i < 200; ++i)
        idle += TCPBackground() == 0;
    EXPECT_EQ(idle, 200);
    EXPECT_TRUE(g_received.empty());

    const UInt32 before = TickCount();
    RmAbort();
    const UInt32 after = TickCount();
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{
                  "TCPAbortRelease:pb.csParam.status.connectionState!=TCPConnectionClosed -> abort"}));
    /* Events kept going, one tick at a time, for 60 ticks. */
    ASSERT_GE(g_spies.count("WNE 0 1"), 1);
    EXPECT_EQ(g_spies.count("WNE 0 1"), static_cast<int>(g_spies.calls.size()));
    EXPECT_GE(after - before, 60u);
    EXPECT_LT(g_spies.poll_ticks.back() - g_spies.poll_ticks.front(), 60u);
    EXPECT_EQ(TCPGetStream(), kTCPNoStream);
    EXPECT_TRUE(RmIsTerminated());
    peer.join();
    EXPECT_EQ(peer_saw, -ECONNRESET);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(TCPBackground(), 0);
}

TEST_F(TransportTest, PeerClosingIsNoticedAndTheSocketClosedOnce)
{
    Peer peer;
    peer.serve(after_login([&](Conn &c) { c.send_all(frame("OC(1,2)")); }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    int fd = lg_mactcp_stream_descriptor(TCPGetStream());
    ASSERT_GE(fd, 0);
    pump([] { return g_spies.count("RmClose") > 0; });
    EXPECT_EQ(g_received, (std::vector<std::string>{"OC(1,2)"}));
    EXPECT_FALSE(descriptor_open(fd));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# TCPBackground: connection closed by the platform"}));
    expect_link_ended();
    /* The link's own close and release, called again, touch nothing. */
    const int before = count_descriptors();
    RmClose();
    EXPECT_EQ(TCP_Close(), noErr);
    (void)TCPReleaseStream();
    EXPECT_EQ(count_descriptors(), before);
    EXPECT_EQ(take_console(), "");
    peer.join();
}

/* After the link ended, sends go nowhere and say so: in particular never to
 * descriptor 0, whatever it holds. */
TEST_F(TransportTest, SendsAfterTheEndReachNoDescriptor)
{
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK), 0);
    int saved_stdin = dup(0);
    ASSERT_GE(saved_stdin, 0);
    ASSERT_EQ(dup2(pipe_fds[1], 0), 0);

    Peer peer;
    peer.serve(after_login([&](Conn &) {}));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    pump([] { return g_spies.count("RmClose") > 0; });
    take_console();

    TCPEmettre("FC()", 4);
    TCPClearBuffer();
    const unsigned char line[] = "\x04""FC()";
    ASSERT_TRUE(TCPAddedToBuffer(line));
    EXPECT_EQ(TCPSendBuffer(), invalidStreamPtr);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# TCPEmettre:MyTcpSend = -23010",
                                                        "# TCPSendBuffer:MyTcpSend = -23010"}));
    char buf[16];
    EXPECT_EQ(read(pipe_fds[0], buf, sizeof buf), -1);
    EXPECT_EQ(errno, EAGAIN);

    dup2(saved_stdin, 0);
    close(saved_stdin);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    peer.join();
}

/* ---- A peer that stops reading -------------------------------------------- */

/* Megabytes of lines queued on the output queue while the peer does not
 * read: no pass of the queue's task or the reader's blocks, the unsent rest
 * waits with the link full, and once the peer reads again every frame
 * arrives whole, in order, once. */
TEST_F(TransportTest, StalledPeerNeverBlocksAndEveryFrameArrives)
{
    constexpr std::size_t kQueued = 2 * 1024 * 1024;
    std::atomic<bool> resume{false};
    std::vector<std::string> got;
    Peer peer(4, 4096);
    peer.serve(after_login([&](Conn &c) {
        eventually([&] { return resume.load(); }, 20000);
        std::string line;
        while (c.read_frame(line))
            got.push_back(line);
    }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    shrink_send_buffer();

    std::vector<std::string> lines;
    std::size_t bytes = 0;
    for (int i = 0; bytes < kQueued; ++i) {
        std::string l = "LN(" + std::to_string(i) + ",";
        l += std::string(static_cast<std::size_t>(1 + (i * 7919) % 240), static_cast<char>('a' + i % 26));
        l += ")";
        bytes += l.size() + 4;
        lines.push_back(l);
        ASSERT_TRUE(CaEmettre(nullptr, l.data(), static_cast<SInt32>(l.size())));
    }

    long long slowest = 0;
    int idle = 0, busy_passes = 0;
    bool stalled_seen = false;
    int retry_lines_at_stall = -1;
    auto t0 = Clock::now();
    while ((!CaFini() || TCPPlein()) && ms_since(t0) < 30000) {
        auto p0 = Clock::now();
        bool worked = CmVideFile() != 0;
        worked = TCPBackground() != 0 || worked;
        slowest = std::max(slowest, ms_since(p0));
        if (RmPlein()) {
            ++busy_passes;
            if (!stalled_seen) {
                stalled_seen = true;
                auto msgs = take_messages();
                retry_lines_at_stall = static_cast<int>(
                    std::count(msgs.begin(), msgs.end(), "TCP SendBuffer command timeout retrying"));
            }
        }
        if (stalled_seen)
            take_console();
        idle = worked ? 0 : idle + 1;
        if (idle > 50)
            resume = true;
        if (resume && !worked)
            sleep_ms(1);
    }
    EXPECT_TRUE(CaFini());
    EXPECT_FALSE(TCPPlein());
    EXPECT_TRUE(stalled_seen) << "the socket never filled";
    EXPECT_EQ(retry_lines_at_stall, 5);
    EXPECT_GT(busy_passes, 50);
    EXPECT_LT(slowest, 1000) << "a pass blocked";
    /* While a rest waits, nothing else may start. */
    EXPECT_EQ(sys_beeps(), 0);

    RmClose();
    peer.join();
    EXPECT_EQ(got.size(), lines.size());
    EXPECT_TRUE(got == lines);
}

TEST_F(TransportTest, SendWhileARestWaitsBeepsAndSendsNothing)
{
    std::atomic<bool> resume{false};
    std::vector<std::string> got;
    Peer peer(4, 4096);
    peer.serve(after_login([&](Conn &c) {
        eventually([&] { return resume.load(); }, 20000);
        std::string line;
        while (c.read_frame(line))
            got.push_back(line);
    }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    shrink_send_buffer();
    std::vector<std::string> lines;
    for (int i = 0; i < 20000 && !RmPlein(); ++i) {
        lines.push_back("L" + std::to_string(i) + std::string(200, 'r'));
        ASSERT_TRUE(CaEmettre(nullptr, lines.back().data(), static_cast<SInt32>(lines.back().size())));
        (void)CmVideFile();
    }
    ASSERT_TRUE(RmPlein());
    take_console();
    forget_beeps();
    TCPEmettre("NO()", 4);
    TCPClearBuffer();
    const unsigned char no[] = "\x04NO()";
    ASSERT_TRUE(TCPAddedToBuffer(no));
    EXPECT_EQ(TCPSendBuffer(), inProgress);
    EXPECT_EQ(take_console(), "") << "a full buffer is the caller's to report";
    EXPECT_EQ(sys_beeps(), 2);
    EXPECT_EQ(last_beep_duration(), 2);
    resume = true;
    auto t0 = Clock::now();
    while ((!CaFini() || TCPPlein()) && ms_since(t0) < 20000) {
        if (CmVideFile() == 0 && TCPBackground() == 0)
            sleep_ms(1);
    }
    EXPECT_FALSE(TCPPlein());
    EXPECT_TRUE(CaFini());
    RmClose();
    peer.join();
    EXPECT_TRUE(got == lines);
}

/* ---- Wrappers, wait loop and notifier ------------------------------------- */

bool wrappers_refuse_without_driver()
{
    StreamPtr s = 1;
    UInt16 n = 4;
    char buf[4];
    TCPiopb pb;
    wdsEntry wds[2] = {{4, buf}, {0, nullptr}};
    return MyTcpCreate(&s, buf, 4, nullptr) == kTCPNoDriver && s == kTCPNoStream &&
           MyTcpOpen(1, 1, 1, 1) == kTCPNoDriver && MyTcpSend(1, wds, 1) == kTCPNoDriver &&
           MyTcpRecv(1, buf, &n) == kTCPNoDriver && MyTcpClose(1) == kTCPNoDriver &&
           MyTcpAbort(1) == kTCPNoDriver && MyTcpStatus(1, &pb) == kTCPNoDriver &&
           MyTcpRelease(1) == kTCPNoDriver && MyTcpRefN(0) == 0;
}

TEST_F(TransportTest, WrappersWithoutDriverAnswerMinus21)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    /* A fresh process: the driver has never been opened there. */
    EXPECT_EXIT(std::exit(wrappers_refuse_without_driver() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(TransportTest, TerminationReportedByTheNotifierReleasesTheLink)
{
    struct Case {
        UInt16 reason;
        const char *message;
    };
    const std::vector<Case> cases = {
        {TCPRemoteAbort, "# TCPTerminated:TCPRemoteAbort"},
        {TCPULPClose, "# TCPTerminated:TCPULPClose"},
        {TCPServiceError, "# TCPTerminated:TCPServiceError"},
        {42, "# g_WhyTCPTerminated ? =42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        reset_seen();
        Peer peer;
        peer.serve(after_login([&](Conn &conn) { conn.next_read(); }));
        ASSERT_NO_FATAL_FAILURE(connect(peer));
        StreamPtr s = TCPGetStream();
        ASSERT_NE(s, kTCPNoStream);
        /* Another stream's events are not the link's. */
        TCPNotifyProc(s + 1, TCPTerminate, nullptr, c.reason, nullptr);
        EXPECT_EQ(g_WhyTCPTerminated, 0);
        TCPNotifyProc(s, TCPTerminate, nullptr, c.reason, nullptr);
        UInt16 n = 4;
        char buf[4];
        EXPECT_EQ(MyTcpRecv(s, buf, &n), static_cast<OSErr>(c.reason));
        EXPECT_EQ(TCPBackground(), 0);
        EXPECT_EQ(take_messages(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(TCPGetStream(), kTCPNoStream);
        EXPECT_TRUE(RmIsTerminated());
        peer.join();
        platform_gone();
        EXPECT_EQ(count_descriptors(), baseline_ + 1); /* the peer's listener */
    }
}

TEST_F(TransportTest, NotifierEventsArePrintedOnceAndClosingStopsReading)
{
    Peer peer;
    peer.serve(after_login([&](Conn &c) { c.next_read(); }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    StreamPtr s = TCPGetStream();
    ICMPReport report{};
    report.streamPtr = s;
    report.reportType = portUnreach;
    TCPNotifyProc(s, TCPICMPReceived, nullptr, 0, &report);
    TCPNotifyProc(s, TCPULPTimeout, nullptr, 0, nullptr);
    TCPNotifyProc(s, TCPDataArrival, nullptr, 0, nullptr);
    TCPBackground();
    TCPBackground();
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# vTCPOtherCode=2", "# TCPICMPReceived:portUnreach"}));
    report.reportType = 12;
    TCPNotifyProc(s, TCPICMPReceived, nullptr, 0, &report);
    TCPBackground();
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# ICMPMessage.reportType ? =12"}));

    /* Closing: the read in progress is dropped until a new TCPGoRead. */
    TCPNotifyProc(s, TCPClosing, nullptr, 0, nullptr);
    EXPECT_EQ(TCPBackground(), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(TCPBackground(), 0);
    TCPGoRead(record_message);
    EXPECT_EQ(TCPBackground(), 0); /* sets up the length word; nothing waits */
    EXPECT_EQ(take_console(), "");
    RmClose();
    peer.join();
}

TEST_F(TransportTest, WaitLoopTracesAndAborts)
{
    Peer peer;
    peer.serve(after_login([&](Conn &c) { c.next_read(); }));
    ASSERT_NO_FATAL_FAILURE(connect(peer));
    StreamPtr s = TCPGetStream();
    int fd = lg_mactcp_stream_descriptor(s);
    /* The console takes the traces out of sight: shown, its window's own
     * events (its redrawing after each trace) take polls that the keys
     * posted here are meant for. */
    HideWindow((*console_window_)->fenetre);

    /* A send still pending past 120 ticks: traced at each event poll, the
     * user's Command-period noted but not abortable; done after the third
     * poll. */
    TCPiopb pb;
    std::memset(&pb, 0, sizeof pb);
    pb.csCode = TCPSend;
    pb.tcpStream = s;
    pb.ioResult = inProgress;
    int polls = 0;
    g_spies.before_mini_loop = [&] {
        if (++polls == 3)
            pb.ioResult = noErr;
        post_command_period();
    };
    settle_events();
    const UInt32 start = TickCount();
    EXPECT_EQ(MyTcpSpinOn(&pb, false), noErr);
    EXPECT_GE(TickCount() - start, 120u);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{
                                   "# TCPSend inProgress Waiting ...", "  ICMPAvail=0", "Tcp SpinOn: cmd-.",
                                   "# TCPSend inProgress Waiting ...", "  ICMPAvail=0", "Tcp SpinOn: cmd-.",
                                   "# TCPSend inProgress Waiting ...", "  ICMPAvail=0", "Tcp SpinOn: cmd-."}));

    /* An open in progress waits silently with the wait cursor; an ICMP
     * report is traced once; the Command-period typed at the fourth poll
     * aborts the stream. */
    g_spies.calls.clear();
    pb.csCode = TCPActiveOpen;
    pb.ioResult = inProgress;
    polls = 0;
    ICMPReport report{};
    report.reportType = portUnreach;
    g_spies.before_mini_loop = [&] {
        ++polls;
        if (polls == 2)
            TCPNotifyProc(s, TCPICMPReceived, nullptr, 0, &report);
        if (polls == 4)
            post_command_period();
    };
    settle_events();
    EXPECT_EQ(MyTcpSpinOn(&pb, true), kTCPUserAbort);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# TCPActiveOpen inProgress Waiting ...",
                                                        "# ICMP:portUnreach", "Tcp SpinOn: cmd-.",
                                                        "Tcp SpinOn: Abort"}));
    EXPECT_EQ(g_spies.count("CuWait 1"), 3);
    EXPECT_EQ(g_spies.count("CuEndWait 1"), 1);
    EXPECT_EQ(g_spies.calls.back(), "CuEndWait 1");
    EXPECT_FALSE(descriptor_open(fd)); /* aborted */

    RmClose();
    peer.join();
}

} // namespace
