/* The MacTCP driver against a real peer: a scripted TCP server on 127.0.0.1
 * (an ephemeral port) in a thread of the test, speaking the platform's
 * framing (a 4-byte big-endian length, then one line). Every wait of the
 * peer and of the tests is bounded in time and count.
 *
 * Each test checks that it leaves as many descriptors open as it found. */
#include "tests/common/test_support.h"
#include "tests/protocol/platform_peer.h"

#include "toolbox/core/mactcp.h"

#include <mac/MacTCP.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lorvo_test;

namespace {

/* ---- The driver's side ----------------------------------------------------- */

/* Polls a pending call's ioResult as the editor's wait loop does, for at
 * most timeout_ms; answers what it holds then. */
OSErr await_result(const TCPiopb &pb, int timeout_ms = 70000)
{
    auto t0 = Clock::now();
    while (lg_mactcp_result(&pb) == inProgress && ms_since(t0) < timeout_ms)
        sleep_ms(1);
    return lg_mactcp_result(&pb);
}

/* Every call goes through here: ioResult starts at inProgress and must hold
 * the call's result afterwards, whatever the call and its outcome. An
 * asynchronous open that goes on is waited for. */
OSErr call(TCPiopb &pb, bool sync)
{
    pb.ioResult = inProgress;
    OSErr r = sync ? MacTCPPBControlSync(&pb) : MacTCPPBControlAsync(&pb);
    if (!sync && r == noErr && lg_mactcp_result(&pb) == inProgress) {
        EXPECT_EQ(pb.csCode, TCPActiveOpen) << "only an open goes on after its call";
        r = await_result(pb);
    }
    EXPECT_EQ(lg_mactcp_result(&pb), r) << "csCode " << pb.csCode;
    return r;
}

TCPiopb block(SInt16 cs_code, StreamPtr stream)
{
    TCPiopb pb;
    std::memset(&pb, 0, sizeof pb);
    pb.ioCRefNum = 1;
    pb.csCode = cs_code;
    pb.tcpStream = stream;
    return pb;
}

OSErr simple_call(SInt16 cs_code, StreamPtr stream, bool sync = true)
{
    TCPiopb pb = block(cs_code, stream);
    return call(pb, sync);
}

StreamPtr create_stream()
{
    static char rcv_area[16384];
    TCPiopb pb = block(TCPCreate, kTCPNoStream);
    pb.csParam.create.rcvBuff = rcv_area;
    pb.csParam.create.rcvBuffLen = sizeof rcv_area;
    EXPECT_EQ(call(pb, true), noErr);
    return pb.tcpStream;
}

OSErr open_stream(StreamPtr s, tcp_port port, UInt8 command_timeout = 5, bool sync = false)
{
    TCPiopb pb = block(TCPActiveOpen, s);
    pb.csParam.open.commandTimeoutValue = command_timeout;
    pb.csParam.open.ulpTimeoutValue = command_timeout;
    pb.csParam.open.ulpTimeoutAction = TCPULPTimeoutAbort;
    pb.csParam.open.validityFlags = timeoutValue | timeoutAction;
    pb.csParam.open.remoteHost = kLoopback;
    pb.csParam.open.remotePort = port;
    return call(pb, sync);
}

OSErr send_wds(StreamPtr s, wdsEntry *wds, bool sync)
{
    TCPiopb pb = block(TCPSend, s);
    pb.csParam.send.wdsPtr = wds;
    return call(pb, sync);
}

/* Sends one frame as the editor does: the length word, then the text. */
OSErr send_frame(StreamPtr s, const std::string &line, bool sync = false)
{
    std::string head = frame(line).substr(0, 4);
    std::string body = line;
    wdsEntry wds[3] = {{4, head.data()}, {static_cast<UInt16>(body.size()), body.data()}, {0, nullptr}};
    if (body.empty())
        wds[1] = {0, nullptr};
    return send_wds(s, wds, sync);
}

struct Status {
    OSErr err;
    UInt8 state;
    UInt16 unread;
};

Status status(StreamPtr s)
{
    TCPiopb pb = block(TCPStatus, s);
    pb.csParam.status.connectionState = 0xEE;
    pb.csParam.status.amtUnreadData = 0xEEEE;
    OSErr r = call(pb, true);
    return {r, pb.csParam.status.connectionState, pb.csParam.status.amtUnreadData};
}

struct Received {
    OSErr err;
    UInt16 length;
};

Received receive(StreamPtr s, char *buf, UInt16 capacity, bool sync, UInt8 timeout = 0)
{
    TCPiopb pb = block(TCPRcv, s);
    pb.csParam.receive.commandTimeoutValue = timeout;
    pb.csParam.receive.rcvBuff = buf;
    pb.csParam.receive.rcvBuffLen = capacity;
    OSErr r = call(pb, sync);
    return {r, pb.csParam.receive.rcvBuffLen};
}

/* Reads count bytes as the editor's reader does: ask the status, and only
 * when bytes are waiting receive what is still missing. Stops at the time
 * limit, at a failure or when the stream leaves the established state. */
struct ReadOutcome {
    std::string bytes;
    int receives = 0;
    OSErr last = noErr;
    UInt8 state = TCPConnectionEstablished;
};

ReadOutcome read_like_reader(StreamPtr s, std::size_t count, int timeout_ms = kPeerWaitMs)
{
    ReadOutcome out;
    auto t0 = Clock::now();
    char buf[65535];
    while (out.bytes.size() < count && ms_since(t0) < timeout_ms) {
        Status st = status(s);
        out.state = st.state;
        if (st.err != noErr || st.state != TCPConnectionEstablished) {
            out.last = st.err;
            break;
        }
        if (st.unread == 0) {
            sleep_ms(1);
            continue;
        }
        EXPECT_EQ(st.unread, 10000);
        std::size_t want = std::min(count - out.bytes.size(), sizeof buf);
        Received r = receive(s, buf, static_cast<UInt16>(want), false);
        ++out.receives;
        out.last = r.err;
        if (r.err != noErr)
            break;
        out.bytes.append(buf, r.length);
    }
    return out;
}

/* Each test leaves the descriptors as it found them. */
class MacTCPFixture : public ::testing::Test {
protected:
    void SetUp() override { baseline_ = count_descriptors(); }
    void TearDown() override { EXPECT_EQ(count_descriptors(), baseline_) << "descriptors leaked"; }

    int baseline_ = 0;
};

using MacTCPStreams = MacTCPFixture;
using MacTCPOpen = MacTCPFixture;
using MacTCPSend = MacTCPFixture;
using MacTCPReceive = MacTCPFixture;
using MacTCPStatus = MacTCPFixture;
using MacTCPClose = MacTCPFixture;
using MacTCPSignals = MacTCPFixture;

/* ---- The driver name and the errno tables ----------------------------------- */

TEST(MacTCPDriver, OnlyIppOpens)
{
    static const unsigned char ipp[] = "\x04.IPP";
    static const unsigned char lower[] = "\x04.ipp";
    static const unsigned char shorter[] = "\x03.IP";
    static const unsigned char longer[] = "\x05.IPPX";
    static const unsigned char empty[] = "\x00";
    static const unsigned char other[] = "\x04.ATP";
    struct Case {
        const unsigned char *name;
        OSErr result;
        SInt16 refnum;
    };
    const Case cases[] = {
        {ipp, noErr, 1}, {lower, -26, 0}, {shorter, -26, 0},
        {longer, -26, 0}, {empty, -26, 0}, {other, -26, 0}, {nullptr, -26, 0},
    };
    for (const Case &c : cases) {
        SInt16 refnum = 77;
        EXPECT_EQ(MacTCPOpenDriver(c.name, &refnum), c.result);
        EXPECT_EQ(refnum, c.refnum);
    }
    EXPECT_EQ(MacTCPOpenDriver(ipp, nullptr), noErr);
}

TEST(MacTCPDriver, ErrnoMapsThroughTheTableOfEachCall)
{
    using C = lg_mactcp_call;
    struct Case {
        C call;
        int err;
        OSErr result;
    };
    const Case cases[] = {
        {C::create, 0, noErr},
        {C::create, EACCES, -23009},
        {C::create, ENFILE, -23009},
        {C::create, EMFILE, -23009},
        {C::create, ENOBUFS, -23009},
        {C::create, EPROTONOSUPPORT, -23000},
        {C::create, EPROTOTYPE, -23000},
        {C::create, EINVAL, -23010},
        {C::create, ENOMEM, -23010},
        {C::open, 0, noErr},
        {C::open, EADDRINUSE, -23007},
        {C::open, EALREADY, -23017},
        {C::open, EBADF, -23010},
        {C::open, EAFNOSUPPORT, -23015},
        {C::open, EADDRNOTAVAIL, -23015},
        {C::open, ECONNREFUSED, -23015},
        {C::open, ETIMEDOUT, -23015},
        {C::open, ENETUNREACH, -23015},
        {C::transfer, 0, noErr},
        {C::transfer, EINTR, -23012},
        {C::transfer, EBADF, -23010},
        {C::transfer, EAGAIN, -23005},
        {C::transfer, EPIPE, -23005},
        {C::transfer, ECONNRESET, -23005},
        {C::transfer, EIO, -23005},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lg_mactcp_map_errno(c.call, c.err), c.result)
            << "call " << static_cast<int>(c.call) << " errno " << c.err;
}

/* ---- Streams ------------------------------------------------------------------ */

TEST_F(MacTCPStreams, CreateGivesDistinctValuesNoDescriptorCanHave)
{
    StreamPtr a = create_stream();
    StreamPtr b = create_stream();
    EXPECT_NE(a, kTCPNoStream);
    EXPECT_NE(b, kTCPNoStream);
    EXPECT_NE(a, b);
    for (StreamPtr s : {a, b}) {
        EXPECT_GT(s, static_cast<StreamPtr>(INT32_MAX));
        EXPECT_GE(lg_mactcp_stream_descriptor(s), 0);
        /* Before any open the status touches nothing and reports closed. */
        Status st = status(s);
        EXPECT_EQ(st.err, noErr);
        EXPECT_EQ(st.state, TCPConnectionClosed);
        EXPECT_EQ(st.unread, 0);
    }
    EXPECT_EQ(count_descriptors(), baseline_ + 2);
    EXPECT_EQ(simple_call(TCPRelease, a), noErr);
    EXPECT_EQ(simple_call(TCPRelease, b), noErr);
    /* A released stream is gone and its value is not handed out again. */
    EXPECT_EQ(simple_call(TCPRelease, a), invalidStreamPtr);
    StreamPtr c = create_stream();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(simple_call(TCPRelease, c), noErr);
}

TEST_F(MacTCPStreams, CreateWithoutDescriptorsLeftFailsWithNoStream)
{
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    /* The lowest free descriptor becomes the limit: nothing is left. */
    int lowest = fcntl(0, F_DUPFD, 0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    struct rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    TCPiopb pb = block(TCPCreate, 12345);
    pb.ioResult = inProgress;
    OSErr r = MacTCPPBControlSync(&pb);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(r, insufficientResources);
    EXPECT_EQ(pb.ioResult, insufficientResources);
    EXPECT_EQ(pb.tcpStream, kTCPNoStream);
}

/* A value that names no stream of the driver reaches no descriptor: not
 * standard input or output, not a file that holds the number, not a
 * released stream. */
TEST_F(MacTCPStreams, ValuesThatNameNoStreamAreRefusedForEveryCall)
{
    lorvo_test::TempDir dir;
    std::string path = dir.file("victim");
    int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    StreamPtr released = create_stream();
    ASSERT_EQ(simple_call(TCPRelease, released), noErr);

    const StreamPtr values[] = {kTCPNoStream, 1, static_cast<StreamPtr>(file), released,
                                released + 1, ~StreamPtr(0)};
    char payload[] = "garbage";
    char buf[16];
    for (StreamPtr v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(open_stream(v, 9, 1), invalidStreamPtr);
        wdsEntry wds[] = {{7, payload}, {0, nullptr}};
        EXPECT_EQ(send_wds(v, wds, true), invalidStreamPtr);
        EXPECT_EQ(send_wds(v, wds, false), invalidStreamPtr);
        EXPECT_EQ(receive(v, buf, sizeof buf, false).err, invalidStreamPtr);
        EXPECT_EQ(status(v).err, invalidStreamPtr);
        EXPECT_EQ(simple_call(TCPClose, v), invalidStreamPtr);
        EXPECT_EQ(simple_call(TCPAbort, v), invalidStreamPtr);
        EXPECT_EQ(simple_call(TCPRelease, v), invalidStreamPtr);
    }
    EXPECT_TRUE(descriptor_open(file));
    EXPECT_TRUE(descriptor_open(0));
    EXPECT_TRUE(descriptor_open(1));
    close(file);
    EXPECT_EQ(lorvo_test::read_file(path), "");
}

TEST_F(MacTCPStreams, CallsOutsideTheDriverAnswerControlErr)
{
    StreamPtr s = create_stream();
    for (SInt16 code : {SInt16(TCPPassiveOpen), SInt16(33), SInt16(TCPNoCopyRcv), SInt16(TCPRcvBfrReturn),
                        SInt16(TCPExtendedStat), SInt16(0), SInt16(29), SInt16(43), SInt16(-1)}) {
        for (bool sync : {true, false}) {
            TCPiopb pb = block(code, s);
            EXPECT_EQ(call(pb, sync), -17) << "csCode " << code;
        }
    }
    /* The stream is untouched by them. */
    EXPECT_EQ(status(s).state, TCPConnectionClosed);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
    EXPECT_EQ(MacTCPPBControl(nullptr, true), paramErr);
}

/* ---- Active open ------------------------------------------------------------ */

TEST_F(MacTCPOpen, ConnectsToThePeerAndCarriesAFrameExactly)
{
    Peer peer;
    std::string got;
    bool whole = false;
    peer.serve([&](Conn &c) { whole = c.read_frame(got); });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port(), 5, false), noErr);
    Status st = status(s);
    EXPECT_EQ(st.err, noErr);
    EXPECT_EQ(st.state, TCPConnectionEstablished);
    EXPECT_EQ(st.unread, 0);
    /* A second open is refused and leaves the connection as it was. */
    EXPECT_EQ(open_stream(s, peer.port(), 5, true), connectionExists);
    EXPECT_EQ(status(s).state, TCPConnectionEstablished);
    const std::string line = "SC(5:alice,6:secret)";
    EXPECT_EQ(send_frame(s, line), noErr);
    peer.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(got, line);
    EXPECT_EQ(simple_call(TCPClose, s), noErr);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

TEST_F(MacTCPOpen, RefusedPortFailsAtOnceAndTheStreamOpensLater)
{
    tcp_port dead_port;
    {
        Peer closed_peer;
        dead_port = closed_peer.port();
    }
    StreamPtr s = create_stream();
    for (bool sync : {true, false}) {
        auto t0 = Clock::now();
        EXPECT_EQ(open_stream(s, dead_port, 5, sync), openFailed);
        EXPECT_LT(ms_since(t0), 1000);
        Status st = status(s);
        EXPECT_EQ(st.state, TCPConnectionClosed);
        EXPECT_EQ(st.unread, 0);
    }
    Peer peer;
    std::string got;
    peer.serve([&](Conn &c) { c.read_frame(got); });
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    EXPECT_EQ(status(s).state, TCPConnectionEstablished);
    EXPECT_EQ(send_frame(s, "OC(1,2)"), noErr);
    peer.join();
    EXPECT_EQ(got, "OC(1,2)");
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* A listener whose queue is full drops new connection requests unanswered:
 * the open must end at its own timeout, from either timeout field. */
TEST_F(MacTCPOpen, UnansweredConnectEndsAtItsTimeout)
{
    FullListener silent;
    ASSERT_TRUE(silent.full());

    struct Case {
        UInt8 command_timeout;
        UInt8 ulp_timeout;
        UInt8 validity;
        bool sync;
    };
    const Case cases[] = {{1, 0, 0, false}, {0, 1, timeoutValue, false}, {1, 0, 0, true}};
    StreamPtr s = create_stream();
    for (const Case &c : cases) {
        TCPiopb pb = block(TCPActiveOpen, s);
        pb.csParam.open.commandTimeoutValue = c.command_timeout;
        pb.csParam.open.ulpTimeoutValue = c.ulp_timeout;
        pb.csParam.open.validityFlags = c.validity;
        pb.csParam.open.remoteHost = kLoopback;
        pb.csParam.open.remotePort = silent.port();
        auto t0 = Clock::now();
        EXPECT_EQ(call(pb, c.sync), openFailed);
        long long took = ms_since(t0);
        EXPECT_GE(took, 900);
        EXPECT_LT(took, 3000);
        EXPECT_EQ(status(s).state, TCPConnectionClosed);
    }
    /* The abandoned attempt left nothing behind: the stream opens anew. */
    Peer peer;
    bool accepted = false;
    peer.serve([&](Conn &) { accepted = true; });
    EXPECT_EQ(open_stream(s, peer.port()), noErr);
    peer.join();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

TCPiopb unanswered_open(StreamPtr s, tcp_port port, UInt8 timeout)
{
    TCPiopb pb = block(TCPActiveOpen, s);
    pb.csParam.open.commandTimeoutValue = timeout;
    pb.csParam.open.ulpTimeoutValue = timeout;
    pb.csParam.open.validityFlags = timeoutValue | timeoutAction;
    pb.csParam.open.remoteHost = kLoopback;
    pb.csParam.open.remotePort = port;
    return pb;
}

/* The asynchronous open returns at once while its host keeps silent, and
 * the stream refuses what needs a connection until the open ends. */
TEST_F(MacTCPOpen, AnAsynchronousOpenReturnsAtOnceAndCompletesInItsBlockLater)
{
    FullListener silent;
    ASSERT_TRUE(silent.full());
    StreamPtr s = create_stream();
    TCPiopb pb = unanswered_open(s, silent.port(), 1);
    pb.ioResult = noErr;
    auto t0 = Clock::now();
    ASSERT_EQ(MacTCPPBControlAsync(&pb), noErr);
    EXPECT_LT(ms_since(t0), 500);
    EXPECT_EQ(lg_mactcp_result(&pb), inProgress);

    Status st = status(s);
    EXPECT_EQ(st.err, noErr);
    EXPECT_EQ(st.state, TCPConnectionSynSent);
    EXPECT_EQ(st.unread, 0);
    char buf[8];
    EXPECT_EQ(receive(s, buf, sizeof buf, false).err, connectionDoesntExist);
    EXPECT_EQ(send_frame(s, "OC(1,2)"), connectionDoesntExist);
    EXPECT_EQ(open_stream(s, silent.port(), 1, false), duplicateSocket);
    EXPECT_EQ(lg_mactcp_result(&pb), inProgress) << "the refused calls leave the open alone";

    EXPECT_EQ(await_result(pb, 5000), openFailed);
    EXPECT_GE(ms_since(t0), 900);
    EXPECT_EQ(status(s).state, TCPConnectionClosed);

    /* The stream opens again, to a host that answers. */
    Peer peer;
    std::string got;
    peer.serve([&](Conn &c) { c.read_frame(got); });
    ASSERT_EQ(open_stream(s, peer.port(), 5, false), noErr);
    EXPECT_EQ(status(s).state, TCPConnectionEstablished);
    EXPECT_EQ(send_frame(s, "SC(1:a,5:bbbbb)"), noErr);
    peer.join();
    EXPECT_EQ(got, "SC(1:a,5:bbbbb)");
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* Abort, close or release while the open waits: the open completes with
 * connectionTerminated in its own block at once, long before its timeout,
 * and no descriptor or thread is left behind (the fixture counts them). */
TEST_F(MacTCPOpen, EndingTheStreamDuringAnOpenCompletesItWithConnectionTerminated)
{
    FullListener silent;
    ASSERT_TRUE(silent.full());
    struct Case {
        SInt16 ending;
        UInt8 state_after; /* 0xFF: the stream is gone */
    };
    const Case cases[] = {{TCPAbort, TCPConnectionClosed}, {TCPClose, TCPConnectionClosed}, {TCPRelease, 0xFF}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ending);
        StreamPtr s = create_stream();
        TCPiopb pb = unanswered_open(s, silent.port(), 30);
        ASSERT_EQ(MacTCPPBControlAsync(&pb), noErr);
        ASSERT_EQ(lg_mactcp_result(&pb), inProgress);
        sleep_ms(100);
        auto t0 = Clock::now();
        EXPECT_EQ(simple_call(c.ending, s), noErr);
        EXPECT_EQ(lg_mactcp_result(&pb), connectionTerminated) << "completed before the call returned";
        EXPECT_LT(ms_since(t0), 1000);
        if (c.state_after == 0xFF) {
            EXPECT_EQ(status(s).err, invalidStreamPtr);
        } else {
            EXPECT_EQ(status(s).state, c.state_after);
            EXPECT_EQ(simple_call(TCPRelease, s), noErr);
        }
    }
}

/* ---- Send ---------------------------------------------------------------------- */

TEST_F(MacTCPSend, EntriesGoInOrderAndBadStructuresSendNothing)
{
    Peer peer;
    std::string got;
    peer.serve([&](Conn &c) { got = c.read_exactly(11, 2000); });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);

    char a[] = "abc", b[] = "de", c[] = "fgh";
    /* Refused as a whole before anything goes. */
    wdsEntry nil_ptr[] = {{3, a}, {4, nullptr}, {3, c}, {0, nullptr}};
    EXPECT_EQ(send_wds(s, nil_ptr, false), invalidWDS);
    EXPECT_EQ(send_wds(s, nullptr, false), invalidWDS);
    wdsEntry empty[] = {{0, a}, {3, c}, {0, nullptr}};
    EXPECT_EQ(send_wds(s, empty, true), noErr);
    EXPECT_EQ(send_wds(s, empty, false), noErr);
    /* A successful send leaves the structure as it was. */
    wdsEntry three[] = {{3, a}, {2, b}, {3, c}, {0, nullptr}};
    EXPECT_EQ(send_wds(s, three, false), noErr);
    EXPECT_EQ(three[0].ptr, a);
    EXPECT_EQ(three[1].length, 2);
    wdsEntry sync_one[] = {{3, c}, {0, nullptr}};
    EXPECT_EQ(send_wds(s, sync_one, true), noErr);
    peer.join();
    EXPECT_EQ(got, "abcdefghfgh");
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* Many frames in one call, gathered beyond what one system call takes. */
TEST_F(MacTCPSend, ThousandsOfFramesArriveInOrder)
{
    constexpr int kFrames = 3000;
    std::vector<std::string> lines, heads;
    for (int i = 0; i < kFrames; ++i) {
        lines.push_back("TX(" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x') + ")");
        heads.push_back(frame(lines.back()).substr(0, 4));
    }
    Peer peer;
    int good = 0;
    peer.serve([&](Conn &c) {
        std::string line;
        for (int i = 0; i < kFrames && c.read_frame(line); ++i)
            if (line == lines[static_cast<std::size_t>(i)])
                ++good;
    });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    std::vector<wdsEntry> wds;
    for (int i = 0; i < kFrames; ++i) {
        auto k = static_cast<std::size_t>(i);
        wds.push_back({4, heads[k].data()});
        wds.push_back({static_cast<UInt16>(lines[k].size()), lines[k].data()});
    }
    wds.push_back({0, nullptr});
    EXPECT_EQ(send_wds(s, wds.data(), true), noErr);
    peer.join();
    EXPECT_EQ(good, kFrames);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* A peer that stops reading: asynchronous sends return at once, report
 * commandTimeout with the structure rewritten to what did not go, and
 * resending that structure once the peer reads again completes every frame,
 * none cut or repeated. Frames are produced until the socket is full,
 * whatever the size of this machine's socket buffers. */
TEST_F(MacTCPSend, StalledPeerKeepsTheRestForLaterAndEveryFrameParses)
{
    constexpr std::size_t kChunk = 256 * 1024;
    constexpr std::size_t kMostBytes = 64 * 1024 * 1024;

    std::atomic<bool> resume{false};
    std::vector<std::string> received;
    Peer peer(4, 4096);
    peer.serve([&](Conn &c) {
        eventually([&] { return resume.load(); }, 60000);
        std::string line;
        while (c.read_frame(line))
            received.push_back(line);
    });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);

    auto left_in = [](const wdsEntry *w) {
        std::size_t n = 0;
        for (; w->length != 0; ++w)
            n += w->length;
        return n;
    };

    std::vector<std::string> lines;
    std::deque<std::string> chunks; /* the bytes stay where the entries point */
    std::size_t total = 0;
    int timeouts = 0, partial = 0, idle = 0, chunks_after_resume = 0;
    long long slowest = 0;
    bool failed = false;
    auto t0 = Clock::now();
    while (!failed && chunks_after_resume < 4 && total < kMostBytes && ms_since(t0) < 60000) {
        std::string &wire = chunks.emplace_back();
        while (wire.size() < kChunk) {
            int i = static_cast<int>(lines.size());
            std::string line = "LN(" + std::to_string(i) + ",";
            line += std::string(static_cast<std::size_t>(1 + (i * 7919) % 3000), static_cast<char>('a' + i % 26));
            line += ")";
            wire += frame(line);
            lines.push_back(std::move(line));
        }
        total += wire.size();
        if (resume)
            ++chunks_after_resume;
        /* Entries of at most 60000 bytes cut frames anywhere: the driver
         * does not know frames. */
        std::vector<wdsEntry> wds;
        for (std::size_t off = 0; off < wire.size(); off += 60000)
            wds.push_back({static_cast<UInt16>(std::min<std::size_t>(60000, wire.size() - off)), wire.data() + off});
        wds.push_back({0, nullptr});

        OSErr r = commandTimeout;
        while (r == commandTimeout && ms_since(t0) < 60000) {
            std::size_t before = left_in(wds.data());
            auto c0 = Clock::now();
            r = send_wds(s, wds.data(), false);
            slowest = std::max(slowest, ms_since(c0));
            if (r != commandTimeout)
                break;
            ++timeouts;
            std::size_t after = left_in(wds.data());
            EXPECT_LE(after, before);
            if (after < before && after > 0)
                ++partial;
            /* Once the socket has stayed full for a while, the peer reads. */
            idle = after == before ? idle + 1 : 0;
            if (idle > 50)
                resume = true;
            if (resume)
                sleep_ms(1);
        }
        EXPECT_EQ(r, noErr);
        failed = r != noErr;
    }
    resume = true;
    EXPECT_TRUE(chunks_after_resume > 0) << "the socket never filled";
    EXPECT_GT(timeouts, 50);
    EXPECT_GT(partial, 0);
    EXPECT_LT(slowest, 500) << "an asynchronous send blocked";
    EXPECT_EQ(simple_call(TCPClose, s), noErr);
    peer.join();
    EXPECT_EQ(received.size(), lines.size());
    EXPECT_TRUE(received == lines);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* Writing to a peer that has gone is reported, not raised as SIGPIPE (which
 * would end this test program). */
TEST_F(MacTCPSend, PeerThatHasGoneIsReportedWithoutSignal)
{
    struct sigaction dfl, saved;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, &saved);

    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "sync" : "async");
        Peer peer;
        peer.serve([&](Conn &c) { c.close_now(); });
        StreamPtr s = create_stream();
        ASSERT_EQ(open_stream(s, peer.port()), noErr);
        peer.join();
        OSErr r = noErr;
        for (int i = 0; i < 200 && (r == noErr || r == commandTimeout); ++i) {
            r = send_frame(s, "FC()", sync);
            sleep_ms(1);
        }
        EXPECT_EQ(r, connectionClosing);
        Status st = status(s);
        EXPECT_EQ(st.err, noErr);
        EXPECT_NE(st.state, TCPConnectionEstablished);
        EXPECT_EQ(st.unread, 0);
        EXPECT_EQ(simple_call(TCPRelease, s), noErr);
    }
    sigaction(SIGPIPE, &saved, nullptr);
}

/* ---- Receive -------------------------------------------------------------- */

TEST_F(MacTCPReceive, MessageInOneByteSegmentsIsAssembledWhole)
{
    const std::string line = "DI(3,7:Options,2:OK)";
    const std::string wire = frame(line);
    Peer peer;
    peer.serve([&](Conn &c) {
        c.send_bytewise(wire, 3);
        c.next_read(2000);
    });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    ReadOutcome head = read_like_reader(s, 4);
    ASSERT_EQ(head.bytes.size(), 4u);
    ASSERT_EQ(head.bytes, wire.substr(0, 4));
    ReadOutcome body = read_like_reader(s, line.size());
    EXPECT_EQ(body.bytes, line);
    EXPECT_EQ(body.last, noErr);
    /* It did come in pieces, and no byte was read twice. */
    EXPECT_GT(head.receives + body.receives, 2);
    EXPECT_EQ(simple_call(TCPClose, s), noErr);
    peer.join();
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* The peer ends the stream after a whole frame, in the middle of the
 * length, in the middle of the body, or after a zero-length frame: every
 * byte sent is read, then the end is reported and stays reported. */
TEST_F(MacTCPReceive, EndOfStreamIsReportedAfterTheLastByte)
{
    const std::string full = frame("QQ()");
    struct Case {
        const char *name;
        std::string sent;
    };
    const Case cases[] = {
        {"whole frame", full},
        {"cut in the length", full.substr(0, 2)},
        {"cut in the body", full.substr(0, 6)},
        {"zero-length frame", frame("")},
        {"nothing", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer;
        peer.serve([&](Conn &conn) { conn.send_all(c.sent); });
        StreamPtr s = create_stream();
        ASSERT_EQ(open_stream(s, peer.port()), noErr);
        peer.join();
        ReadOutcome got = read_like_reader(s, full.size() + 1);
        EXPECT_EQ(got.bytes, c.sent);
        EXPECT_EQ(got.state, TCPConnectionCloseWait);
        EXPECT_EQ(got.last, noErr);
        for (int again = 0; again < 2; ++again) {
            char buf[8];
            Received r = receive(s, buf, sizeof buf, again == 0);
            EXPECT_EQ(r.err, connectionClosing);
            EXPECT_EQ(r.length, 0);
            Status st = status(s);
            EXPECT_EQ(st.state, TCPConnectionCloseWait);
            EXPECT_EQ(st.unread, 0);
        }
        EXPECT_EQ(simple_call(TCPClose, s), noErr);
        EXPECT_EQ(simple_call(TCPRelease, s), noErr);
    }
}

/* A receive that finds the end itself, without a status first, reports it
 * the same way. */
TEST_F(MacTCPReceive, ReceiveMeetingTheEndMovesTheStreamToCloseWait)
{
    Peer peer;
    peer.serve([&](Conn &c) { c.send_all("xy"); });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    peer.join();
    char buf[16];
    Received r = receive(s, buf, sizeof buf, true, 5);
    std::string got(buf, r.err == noErr ? r.length : 0);
    if (got.size() < 2) {
        r = receive(s, buf, sizeof buf, true, 5);
        got.append(buf, r.err == noErr ? r.length : 0);
    }
    EXPECT_EQ(got, "xy");
    r = receive(s, buf, sizeof buf, true, 5);
    EXPECT_EQ(r.err, connectionClosing);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(status(s).state, TCPConnectionCloseWait);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

TEST_F(MacTCPReceive, NothingWaitingAndBadBuffers)
{
    Peer peer;
    std::atomic<bool> done{false};
    peer.serve([&](Conn &) { eventually([&] { return done.load(); }); });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    char buf[32];
    std::memset(buf, '?', sizeof buf);

    /* Asynchronous with nothing there: the table's answer, the connection
     * still established, the length and the buffer untouched. */
    Received r = receive(s, buf, sizeof buf, false);
    EXPECT_EQ(r.err, connectionClosing);
    EXPECT_EQ(r.length, sizeof buf);
    EXPECT_EQ(buf[0], '?');
    EXPECT_EQ(status(s).state, TCPConnectionEstablished);

    /* Synchronous with a command timeout: it ends at the timeout. */
    auto t0 = Clock::now();
    r = receive(s, buf, sizeof buf, true, 1);
    EXPECT_EQ(r.err, commandTimeout);
    EXPECT_EQ(r.length, sizeof buf);
    EXPECT_GE(ms_since(t0), 900);
    EXPECT_LT(ms_since(t0), 3000);

    /* A zero capacity would read like the end of the stream. */
    for (bool sync : {true, false}) {
        r = receive(s, buf, 0, sync);
        EXPECT_EQ(r.err, invalidLength);
        r = receive(s, nullptr, 8, sync);
        EXPECT_EQ(r.err, invalidBufPtr);
    }
    EXPECT_EQ(status(s).state, TCPConnectionEstablished);
    done = true;
    peer.join();
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

TEST_F(MacTCPReceive, PartialReadsTakeWhatIsThere)
{
    Peer peer;
    std::atomic<bool> done{false};
    peer.serve([&](Conn &c) {
        c.send_all("0123456789");
        eventually([&] { return done.load(); });
    });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    ASSERT_TRUE(eventually([&] { return status(s).unread == 10000; }));
    char buf[100];
    std::string got;
    Received r = receive(s, buf, 4, false);
    ASSERT_EQ(r.err, noErr);
    EXPECT_EQ(r.length, 4);
    got.append(buf, r.length);
    r = receive(s, buf, sizeof buf, true);
    ASSERT_EQ(r.err, noErr);
    got.append(buf, r.length);
    EXPECT_EQ(got, "0123456789");
    Status st = status(s);
    EXPECT_EQ(st.state, TCPConnectionEstablished);
    EXPECT_EQ(st.unread, 0);
    done = true;
    peer.join();
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* ---- Status ------------------------------------------------------------------ */

TEST_F(MacTCPStatus, WaitingBytesShowAsTenThousandWhateverTheirCount)
{
    Peer peer;
    std::atomic<int> step{0};
    peer.serve([&](Conn &c) {
        eventually([&] { return step.load() == 1; });
        c.send_all("z");
        eventually([&] { return step.load() == 2; });
        c.send_all(std::string(70000, 'w'));
        eventually([&] { return step.load() == 3; });
    });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    Status st = status(s);
    EXPECT_EQ(st.err, noErr);
    EXPECT_EQ(st.state, TCPConnectionEstablished);
    EXPECT_EQ(st.unread, 0);
    step = 1;
    ASSERT_TRUE(eventually([&] { return status(s).unread != 0; }));
    EXPECT_EQ(status(s).unread, 10000);
    char buf[1];
    EXPECT_EQ(receive(s, buf, 1, false).err, noErr);
    EXPECT_EQ(status(s).unread, 0);
    step = 2;
    ASSERT_TRUE(eventually([&] { return status(s).unread != 0; }));
    EXPECT_EQ(status(s).unread, 10000);
    step = 3;
    peer.join();
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* Bytes seen waiting stay reported until receives have taken them all,
 * whether a receive takes fewer than were seen or more (some arrived after
 * the status); then an idle stream reports nothing and an ended one its
 * end. */
TEST_F(MacTCPStatus, WaitingBytesAreReportedUntilReceivedThenTheEnd)
{
    Peer peer;
    std::atomic<int> step{0};
    peer.serve([&](Conn &c) {
        c.send_all("0123456789");
        eventually([&] { return step.load() == 1; });
        c.send_all("abcde");
        eventually([&] { return step.load() == 2; });
        c.send_all("xy");
    });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    ASSERT_TRUE(eventually([&] { return status(s).unread != 0; }));
    char buf[100];
    std::string got;
    for (UInt16 want : {4, 3, 3}) {
        Status st = status(s);
        EXPECT_EQ(st.state, TCPConnectionEstablished);
        EXPECT_EQ(st.unread, 10000) << "after " << got;
        Received r = receive(s, buf, want, false);
        ASSERT_EQ(r.err, noErr);
        EXPECT_EQ(r.length, want);
        got.append(buf, r.length);
    }
    EXPECT_EQ(got, "0123456789");
    Status st = status(s);
    EXPECT_EQ(st.state, TCPConnectionEstablished);
    EXPECT_EQ(st.unread, 0);

    /* Seen, then more arrives before the receive that takes it all. */
    step = 1;
    ASSERT_TRUE(eventually([&] { return status(s).unread != 0; }));
    step = 2;
    peer.join();
    got.clear();
    ASSERT_TRUE(eventually([&] {
        Received r = receive(s, buf, sizeof buf, false);
        if (r.err == noErr)
            got.append(buf, r.length);
        return got.size() >= 7;
    }));
    EXPECT_EQ(got, "abcdexy");
    st = status(s);
    EXPECT_EQ(st.state, TCPConnectionCloseWait);
    EXPECT_EQ(st.unread, 0);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

/* One stream's open, end and close are not reported for another. */
TEST_F(MacTCPStatus, EachStreamReportsItsOwnState)
{
    Peer first, second;
    std::atomic<bool> done{false};
    std::atomic<bool> end_first{false};
    /* The first peer ends its stream only when told, so that a is seen
     * established first however the threads are scheduled. */
    first.serve([&](Conn &) { eventually([&] { return end_first.load(); }); });
    second.serve([&](Conn &c) {
        eventually([&] { return done.load(); });
        c.send_all("B");
        eventually([&] { return done.load() && false; }, 2000);
    });
    StreamPtr a = create_stream();
    StreamPtr b = create_stream();
    ASSERT_EQ(open_stream(a, first.port()), noErr);
    EXPECT_EQ(status(a).state, TCPConnectionEstablished);
    EXPECT_EQ(status(b).state, TCPConnectionClosed);
    ASSERT_EQ(open_stream(b, second.port()), noErr);
    /* The first peer ends its stream: only a sees it. */
    end_first = true;
    first.join();
    EXPECT_TRUE(eventually([&] { return status(a).state == TCPConnectionCloseWait; }));
    EXPECT_EQ(status(b).state, TCPConnectionEstablished);
    EXPECT_EQ(simple_call(TCPClose, a), noErr);
    EXPECT_EQ(status(a).state, TCPConnectionClosed);
    done = true;
    ReadOutcome got = read_like_reader(b, 1);
    EXPECT_EQ(got.bytes, "B");
    EXPECT_EQ(status(b).state, TCPConnectionEstablished);
    second.join();
    EXPECT_EQ(simple_call(TCPRelease, a), noErr);
    EXPECT_EQ(simple_call(TCPRelease, b), noErr);
}

/* The stream's descriptor lies above what an fd_set can hold. */
TEST_F(MacTCPStatus, DescriptorAboveTheSelectLimitIsPolledSafely)
{
    constexpr int kHigh = 1100;
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < rlim_t(kHigh + 64))
        LORVO_SKIP_OR_FAIL("the descriptor limit is too low for this test");
    struct rlimit raised = saved;
    if (raised.rlim_cur != RLIM_INFINITY && raised.rlim_cur < rlim_t(kHigh + 64))
        raised.rlim_cur = kHigh + 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);

    std::vector<int> fillers;
    for (int i = 0; i < kHigh + 10; ++i) {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        fillers.push_back(fd);
        if (fd >= kHigh)
            break;
    }
    Peer peer;
    std::atomic<bool> done{false};
    peer.serve([&](Conn &c) {
        c.send_all("!");
        eventually([&] { return done.load(); });
    });
    StreamPtr s = create_stream();
    EXPECT_GT(lg_mactcp_stream_descriptor(s), 1024);
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    EXPECT_TRUE(eventually([&] { return status(s).unread == 10000; }));
    char buf[4];
    Received r = receive(s, buf, sizeof buf, false);
    EXPECT_EQ(r.err, noErr);
    EXPECT_EQ(r.length, 1);
    EXPECT_EQ(status(s).unread, 0);
    done = true;
    peer.join();
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
    for (int fd : fillers)
        close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

/* ---- Close, abort and release -------------------------------------------------- */

/* However close, abort and release follow one another, the socket is closed
 * once: a file that takes over its descriptor number survives the calls
 * that come after, and the peer sees an orderly end after close and a reset
 * after abort or a release of a live connection. */
TEST_F(MacTCPClose, TheSocketIsClosedExactlyOnce)
{
    struct Step {
        SInt16 code;
        OSErr result;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        int peer_sees; /* 0: the end of the stream; -ECONNRESET: a reset */
        UInt8 state_after_first;
    };
    const std::vector<Case> cases = {
        {"close, release", {{TCPClose, noErr}, {TCPRelease, noErr}}, 0, TCPConnectionClosed},
        {"close, close, abort, release",
         {{TCPClose, noErr}, {TCPClose, invalidStreamPtr}, {TCPAbort, noErr}, {TCPRelease, noErr}},
         0,
         TCPConnectionClosed},
        {"abort, close, abort, release",
         {{TCPAbort, noErr}, {TCPClose, invalidStreamPtr}, {TCPAbort, noErr}, {TCPRelease, noErr}},
         -ECONNRESET,
         TCPConnectionClosed},
        {"release", {{TCPRelease, noErr}}, -ECONNRESET, 0xFF},
    };
    lorvo_test::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer;
        int peer_saw = 1;
        peer.serve([&](Conn &conn) { peer_saw = conn.next_read(); });
        StreamPtr s = create_stream();
        ASSERT_EQ(open_stream(s, peer.port()), noErr);
        ASSERT_TRUE(eventually([&] { return peer.accepted(); }));
        int fd = lg_mactcp_stream_descriptor(s);
        ASSERT_GE(fd, 0);

        EXPECT_EQ(simple_call(c.steps[0].code, s), c.steps[0].result);
        EXPECT_FALSE(descriptor_open(fd));
        EXPECT_EQ(lg_mactcp_stream_descriptor(s), -1);
        if (c.state_after_first != 0xFF) {
            Status st = status(s);
            EXPECT_EQ(st.err, noErr);
            EXPECT_EQ(st.state, c.state_after_first);
            EXPECT_EQ(st.unread, 0);
            /* Transfers on the closed connection are refused. */
            char buf[4] = "abc";
            wdsEntry wds[] = {{3, buf}, {0, nullptr}};
            EXPECT_EQ(send_wds(s, wds, false), invalidStreamPtr);
            EXPECT_EQ(receive(s, buf, sizeof buf, false).err, invalidStreamPtr);
            EXPECT_EQ(open_stream(s, peer.port()), invalidStreamPtr);
        }
        /* A file now takes the freed number. The peer's thread may hold it
         * for a moment (the sanitizers' runtime opens and closes a pipe of
         * its own to check addresses): files that get another number are
         * kept open until the freed one comes, then closed. A number that
         * stays taken is a descriptor that was never freed. */
        std::string path = dir.file("taker");
        int taker = -1;
        std::vector<int> others;
        for (int attempt = 0; attempt < 200 && taker != fd; ++attempt) {
            taker = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (taker != fd) {
                others.push_back(taker);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        for (int other : others)
            close(other);
        ASSERT_EQ(taker, fd);
        for (std::size_t i = 1; i < c.steps.size(); ++i)
            EXPECT_EQ(simple_call(c.steps[i].code, s), c.steps[i].result) << "step " << i;
        EXPECT_TRUE(descriptor_open(taker));
        EXPECT_EQ(write(taker, "kept", 4), 4);
        close(taker);
        EXPECT_EQ(lorvo_test::read_file(path), "kept");
        /* Released: the stream is gone. */
        EXPECT_EQ(status(s).err, invalidStreamPtr);
        EXPECT_EQ(simple_call(TCPRelease, s), invalidStreamPtr);
        peer.join();
        EXPECT_EQ(peer_saw, c.peer_sees);
    }
}

/* ---- Interrupted system calls -------------------------------------------------- */

volatile std::sig_atomic_t g_alarms = 0;

void on_alarm(int)
{
    g_alarms = g_alarms + 1;
}

/* A timer interrupts the test's thread every millisecond, without
 * SA_RESTART, so blocking socket calls fail with EINTR: every call is
 * restarted with what is left, and nothing is reported as a failure. */
class MacTCPSignalsTimer {
public:
    MacTCPSignalsTimer()
    {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = on_alarm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(SIGALRM, &sa, &saved_);
        struct itimerval it = {{0, 1000}, {0, 1000}};
        setitimer(ITIMER_REAL, &it, nullptr);
    }
    ~MacTCPSignalsTimer()
    {
        struct itimerval off = {{0, 0}, {0, 0}};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &saved_, nullptr);
    }

private:
    struct sigaction saved_;
};

TEST_F(MacTCPSignals, InterruptedCallsAreRestarted)
{
    constexpr std::size_t kBig = 4 * 1024 * 1024;
    std::string big(kBig, '\0');
    for (std::size_t i = 0; i < kBig; ++i)
        big[i] = static_cast<char>((i * 131) >> 3);
    const std::string line = "RE(42)";

    Peer peer(4, 8192);
    std::string got_big;
    peer.serve([&](Conn &c) {
        sleep_ms(300);
        c.send_all(frame(line));
        /* Read slowly at first, so that the sender blocks many times. */
        for (int i = 0; i < 20; ++i) {
            got_big += c.read_exactly(4096, 2000);
            sleep_ms(5);
        }
        got_big += c.read_exactly(kBig - got_big.size(), 20000);
    });
    StreamPtr s = create_stream();
    ASSERT_EQ(open_stream(s, peer.port()), noErr);
    MacTCPSignalsTimer timer;

    /* A blocking receive waits through the signals for the peer's frame. */
    g_alarms = 0;
    char buf[64];
    std::string got;
    for (int i = 0; i < 10 && got.size() < 4 + line.size(); ++i) {
        Received r = receive(s, buf, static_cast<UInt16>(4 + line.size() - got.size()), true);
        ASSERT_EQ(r.err, noErr);
        got.append(buf, r.length);
    }
    EXPECT_EQ(got, frame(line));
    EXPECT_GT(g_alarms, 50) << "the receive was not interrupted";

    /* A blocking send of more than the socket holds, through the signals. */
    g_alarms = 0;
    std::vector<wdsEntry> wds;
    for (std::size_t off = 0; off < kBig; off += 65000)
        wds.push_back({static_cast<UInt16>(std::min<std::size_t>(65000, kBig - off)), big.data() + off});
    wds.push_back({0, nullptr});
    EXPECT_EQ(send_wds(s, wds.data(), true), noErr);
    EXPECT_GT(g_alarms, 10) << "the send was not interrupted";
    peer.join();
    EXPECT_EQ(got_big.size(), kBig);
    EXPECT_TRUE(got_big == big);

    /* A connect left waiting still ends at its own timeout, not earlier. */
    FullListener silent;
    ASSERT_TRUE(silent.full());
    StreamPtr t = create_stream();
    g_alarms = 0;
    auto t0 = Clock::now();
    EXPECT_EQ(open_stream(t, silent.port(), 1), openFailed);
    EXPECT_GE(ms_since(t0), 900);
    EXPECT_GT(g_alarms, 50) << "the open was not interrupted";
    EXPECT_EQ(simple_call(TCPRelease, t), noErr);
    EXPECT_EQ(simple_call(TCPRelease, s), noErr);
}

} // namespace
