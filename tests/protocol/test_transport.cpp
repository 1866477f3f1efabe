/* The platform transport against a scripted peer on 127.0.0.1: framing both
 * ways, messages in segments, the ends of the link (a zero length, a bad
 * length, a cut frame, the peer closing, a refused connection, a peer that
 * never answers), a peer that stops reading while megabytes are queued, and
 * the wait loop and notifier.
 *
 * The shell's loop is played by the tests: they call the reader task and a
 * sender that does what the output queue's task does, a bounded number of
 * times. Every test leaves as many descriptors open as it found. */
#include "tests/model/model_test_support.h"
#include "tests/protocol/fake_link.h"
#include "tests/protocol/platform_peer.h"

#include "editor/protocol/tcp.h"
#include "toolbox/core/mactcp.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using namespace lorvo_test;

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

/* What the output queue's task does on one pass: nothing while a send is in
 * progress; else pack lines from the front into the send buffer and send
 * it, keeping the lines when the send fails. */
struct Sender {
    std::deque<std::string> queue;

    bool pass()
    {
        if (queue.empty() || TCPPlein())
            return false;
        TCPClearBuffer();
        std::vector<std::string> taken;
        while (!queue.empty()) {
            Str255 p;
            p[0] = static_cast<unsigned char>(queue.front().size());
            std::memcpy(p + 1, queue.front().data(), queue.front().size());
            if (!TCPAddedToBuffer(p))
                break;
            taken.push_back(std::move(queue.front()));
            queue.pop_front();
        }
        if (TCPSendBuffer() != noErr)
            queue.insert(queue.begin(), taken.begin(), taken.end());
        return true;
    }
};

class TransportTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        g_link.reset();
        patch_fake_clock();
        g_received.clear();
        g_terminations = 0;
        baseline_ = count_descriptors();
    }
    void TearDown() override
    {
        if (TCPGetStream() != kTCPNoStream)
            (void)TCPReleaseStream();
        EXPECT_EQ(count_descriptors(), baseline_) << "descriptors leaked";
        ModelTest::TearDown();
    }

    /* A stream opened to the peer and reading. */
    void connect(const Peer &peer)
    {
        ASSERT_TRUE(TCPInit(record_termination));
        ASSERT_EQ(TCPOpen(kLoopback, peer.port()), noErr);
        TCPGoRead(record_message);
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

    /* The link has ended: RmClose was called once, the stream released,
     * and further reader passes do nothing. */
    void expect_link_ended()
    {
        EXPECT_EQ(g_link.count("RmClose"), 1);
        EXPECT_EQ(TCPGetStream(), kTCPNoStream);
        EXPECT_EQ(g_terminations, 1);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(TCPBackground(), 0);
        EXPECT_EQ(g_link.count("RmClose"), 1);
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
    ASSERT_EQ(g_registered.size(), 1u);
    EXPECT_EQ(g_registered[0].name, "TCP");
    EXPECT_EQ(g_registered[0].priority, 1);
    EXPECT_EQ(g_registered[0].task, &TCPBackground);
}

/* ---- Framing --------------------------------------------------------------- */

TEST_F(TransportTest, LinesGoFramedExactlyBothWays)
{
    std::vector<std::string> got;
    Peer peer;
    peer.serve([&](Conn &c) {
        std::string line;
        while (c.read_frame(line)) {
            got.push_back(line);
            if (line == "FC()")
                break;
        }
        c.send_all(frame("OC(1,2)") + frame(std::string(255, 'z')) + frame("VE()"));
        c.next_read();
    });
    connect(peer);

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

    EXPECT_EQ(TCP_Close(), noErr);
    EXPECT_EQ(TCPReleaseStream(), noErr);
    peer.join();
    EXPECT_EQ(got, (std::vector<std::string>{"SC(login,pw1)", "", "FC()"}));
    EXPECT_EQ(g_terminations, 1);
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
    peer.serve([&](Conn &c) {
        c.send_bytewise(wire, 0);
        sent = true;
        c.next_read();
    });
    connect(peer);
    /* A message is only handed on once it is whole. */
    pump([&] {
        for (std::size_t i = 0; i < g_received.size(); ++i)
            EXPECT_EQ(g_received[i], lines[i]);
        return g_received.size() >= lines.size() && sent;
    });
    EXPECT_EQ(g_received, lines);
    /* No more passes deliver anything twice. */
    pump([] { return false; }, 50);
    EXPECT_EQ(g_received, lines);
    EXPECT_EQ(take_console(), "");
    (void)TCP_Close();
    (void)TCPReleaseStream();
    peer.join();
}

/* ---- Ends of the link ------------------------------------------------------ */

TEST_F(TransportTest, ZeroLengthEndsTheLink)
{
    Peer peer;
    peer.serve([&](Conn &c) {
        c.send_all(frame("OC(1,2)") + be32(0) + frame("XX()"));
        c.next_read();
    });
    connect(peer);
    pump([] { return g_link.count("RmClose") > 0; });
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
        g_link.reset();
        patch_fake_clock();
        g_received.clear();
        g_terminations = 0;
        take_console();
        {
            Peer peer;
            peer.serve([&](Conn &conn) {
                conn.send_all(c.wire);
                conn.close_now();
            });
            connect(peer);
            pump([] { return g_link.count("RmClose") > 0; });
            EXPECT_EQ(g_received, c.handed_on);
            EXPECT_EQ(take_messages(), (std::vector<std::string>{c.message}));
            expect_link_ended();
        }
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
 * and the abort releases everything. */
TEST_F(TransportTest, SilentPeerNeverBlocksAndAbortReleases)
{
    std::atomic<bool> done{false};
    int peer_saw = 1;
    Peer peer;
    peer.serve([&](Conn &c) { peer_saw = c.next_read(); });
    connect(peer);
    int idle = 0;
    for (int i = 0; i < 200; ++i)
        idle += TCPBackground() == 0;
    EXPECT_EQ(idle, 200);
    EXPECT_TRUE(g_received.empty());

    TCPAbortRelease();
    done = true;
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{
                  "TCPAbortRelease:pb.csParam.status.connectionState!=TCPConnectionClosed -> abort"}));
    /* Events kept going for 60 ticks. */
    EXPECT_GE(g_link.count("WNE 0 1"), 5);
    EXPECT_LE(g_link.count("WNE 0 1"), 7);
    EXPECT_EQ(TCPGetStream(), kTCPNoStream);
    EXPECT_EQ(g_terminations, 1);
    peer.join();
    EXPECT_EQ(peer_saw, -ECONNRESET);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(TCPBackground(), 0);
}

TEST_F(TransportTest, PeerClosingIsNoticedAndTheSocketClosedOnce)
{
    Peer peer;
    peer.serve([&](Conn &c) { c.send_all(frame("OC(1,2)")); });
    connect(peer);
    int fd = lg_mactcp_stream_descriptor(TCPGetStream());
    ASSERT_GE(fd, 0);
    pump([] { return g_link.count("RmClose") > 0; });
    EXPECT_EQ(g_received, (std::vector<std::string>{"OC(1,2)"}));
    EXPECT_FALSE(descriptor_open(fd));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# TCPBackground: connection closed by the platform"}));
    expect_link_ended();
    /* The link's own close and release, called again, touch nothing. */
    EXPECT_EQ(TCP_Close(), noErr);
    (void)TCPReleaseStream();
    EXPECT_EQ(g_terminations, 2);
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
    peer.serve([&](Conn &) {});
    connect(peer);
    pump([] { return g_link.count("RmClose") > 0; });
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

/* Megabytes of lines queued while the peer does not read: no pass blocks,
 * the unsent rest waits with TCPPlein set, and once the peer reads again
 * every frame arrives whole, in order, once. */
TEST_F(TransportTest, StalledPeerNeverBlocksAndEveryFrameArrives)
{
    constexpr std::size_t kQueued = 2 * 1024 * 1024;
    std::atomic<bool> resume{false};
    std::vector<std::string> got;
    Peer peer(4, 4096);
    peer.serve([&](Conn &c) {
        eventually([&] { return resume.load(); }, 20000);
        std::string line;
        while (c.read_frame(line))
            got.push_back(line);
    });
    connect(peer);
    shrink_send_buffer();

    Sender sender;
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    for (int i = 0; bytes < kQueued; ++i) {
        std::string l = "LN(" + std::to_string(i) + ",";
        l += std::string(static_cast<std::size_t>(1 + (i * 7919) % 240), static_cast<char>('a' + i % 26));
        l += ")";
        bytes += l.size() + 4;
        lines.push_back(l);
        sender.queue.push_back(l);
    }

    long long slowest = 0;
    int idle = 0, busy_passes = 0;
    bool stalled_seen = false;
    int retry_lines_at_stall = -1;
    auto t0 = Clock::now();
    while ((!sender.queue.empty() || TCPPlein()) && ms_since(t0) < 30000) {
        auto p0 = Clock::now();
        bool worked = sender.pass();
        worked = TCPBackground() != 0 || worked;
        slowest = std::max(slowest, ms_since(p0));
        if (TCPPlein()) {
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
    EXPECT_TRUE(sender.queue.empty());
    EXPECT_FALSE(TCPPlein());
    EXPECT_TRUE(stalled_seen) << "the socket never filled";
    EXPECT_EQ(retry_lines_at_stall, 5);
    EXPECT_GT(busy_passes, 50);
    EXPECT_LT(slowest, 1000) << "a pass blocked";
    /* While a rest waits, nothing else may start. */
    EXPECT_EQ(g_beeps, 0);

    EXPECT_EQ(TCP_Close(), noErr);
    EXPECT_EQ(TCPReleaseStream(), noErr);
    peer.join();
    EXPECT_EQ(got.size(), lines.size());
    EXPECT_TRUE(got == lines);
}

TEST_F(TransportTest, SendWhileARestWaitsBeepsAndSendsNothing)
{
    std::atomic<bool> resume{false};
    std::vector<std::string> got;
    Peer peer(4, 4096);
    peer.serve([&](Conn &c) {
        eventually([&] { return resume.load(); }, 20000);
        std::string line;
        while (c.read_frame(line))
            got.push_back(line);
    });
    connect(peer);
    shrink_send_buffer();
    Sender sender;
    std::vector<std::string> lines;
    for (int i = 0; i < 20000 && !TCPPlein(); ++i) {
        lines.push_back("L" + std::to_string(i) + std::string(200, 'r'));
        sender.queue.push_back(lines.back());
        sender.pass();
    }
    ASSERT_TRUE(TCPPlein());
    take_console();
    g_calls.clear();
    TCPEmettre("NO()", 4);
    TCPClearBuffer();
    const unsigned char no[] = "\x04NO()";
    ASSERT_TRUE(TCPAddedToBuffer(no));
    EXPECT_EQ(TCPSendBuffer(), inProgress);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"SysBeep 2", "SysBeep 2"}));
    resume = true;
    pump([] { return !TCPPlein(); }, 200000, 20000);
    EXPECT_FALSE(TCPPlein());
    EXPECT_EQ(TCP_Close(), noErr);
    (void)TCPReleaseStream();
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
        g_terminations = 0;
        Peer peer;
        peer.serve([&](Conn &conn) { conn.next_read(); });
        connect(peer);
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
        EXPECT_EQ(g_terminations, 1);
        peer.join();
        EXPECT_EQ(count_descriptors(), baseline_ + 1); /* the peer's listener */
    }
}

TEST_F(TransportTest, NotifierEventsArePrintedOnceAndClosingStopsReading)
{
    Peer peer;
    peer.serve([&](Conn &c) { c.next_read(); });
    connect(peer);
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
    (void)TCP_Close();
    (void)TCPReleaseStream();
    peer.join();
}

TEST_F(TransportTest, WaitLoopTracesAndAborts)
{
    Peer peer;
    peer.serve([&](Conn &c) { c.next_read(); });
    connect(peer);
    StreamPtr s = TCPGetStream();
    int fd = lg_mactcp_stream_descriptor(s);

    /* A send still pending past 120 ticks: traced, not abortable; done
     * after the third event poll. */
    TCPiopb pb;
    std::memset(&pb, 0, sizeof pb);
    pb.csCode = TCPSend;
    pb.tcpStream = s;
    pb.ioResult = inProgress;
    int polls = 0;
    g_link.mini_loop = [&] {
        if (++polls == 3)
            pb.ioResult = noErr;
        return Boolean(true);
    };
    EXPECT_EQ(MyTcpSpinOn(&pb, false), noErr);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{
                                   "# TCPSend inProgress Waiting ...", "  ICMPAvail=0", "Tcp SpinOn: cmd-.",
                                   "# TCPSend inProgress Waiting ...", "  ICMPAvail=0", "Tcp SpinOn: cmd-.",
                                   "# TCPSend inProgress Waiting ...", "  ICMPAvail=0", "Tcp SpinOn: cmd-."}));

    /* An open in progress waits silently with the wait cursor; an ICMP
     * report is traced once; command-period aborts the stream. */
    g_link.calls.clear();
    pb.csCode = TCPActiveOpen;
    pb.ioResult = inProgress;
    polls = 0;
    ICMPReport report{};
    report.reportType = portUnreach;
    g_link.mini_loop = [&] {
        ++polls;
        if (polls == 2)
            TCPNotifyProc(s, TCPICMPReceived, nullptr, 0, &report);
        return Boolean(polls == 4);
    };
    EXPECT_EQ(MyTcpSpinOn(&pb, true), kTCPUserAbort);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# TCPActiveOpen inProgress Waiting ...",
                                                        "# ICMP:portUnreach", "Tcp SpinOn: cmd-.",
                                                        "Tcp SpinOn: Abort"}));
    EXPECT_EQ(g_link.count("CuWait 1"), 3);
    EXPECT_EQ(g_link.count("CuEndWait 1"), 1);
    EXPECT_EQ(g_link.calls.back(), "CuEndWait 1");
    EXPECT_FALSE(descriptor_open(fd)); /* aborted */

    (void)TCPReleaseStream();
    peer.join();
}

} // namespace
