/* The platform transport against a plain send/recv loop, as a ratio measured
 * in the same run: 100,000 framed lines go out through the send buffer, a
 * peer on 127.0.0.1 echoes the bytes, and the reader task hands each line
 * back; the baseline moves the same bytes over the same kind of connection
 * with send and recv, reading each frame's length and then its body.
 * Each round's ratio is the transport's time over the baseline's (goal:
 * within 2). */
#include "editor/protocol/tcp.h"
#include "toolbox/core/startup.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Each line count in the run is checked against this number: the baseline fails if it reads back
// fewer or more frames.
constexpr int kLines = 100000;
constexpr ip_addr kLoopback = 0x7F000001;

std::vector<std::string> make_lines()
{
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.push_back("OB(" + std::to_string(i) + ",\"" + std::string(static_cast<std::size_t>(8 + i % 80), 'x') +
                        "\")");
    return lines;
}

/* The lines packed as the send buffer packs them: chunks of whole frames of
 * at most 4096 bytes. */
std::vector<std::string> pack(const std::vector<std::string> &lines)
{
    std::vector<std::string> chunks(1);
    for (const auto &l : lines) {
        // The 4 is the length header. A frame that would take the chunk past 4096 bytes opens the
        // next one instead, so no frame is split. No chunk stays empty, since the longest frame is
        // 103 bytes.
        if (chunks.back().size() + l.size() + 4 > 4096)
            chunks.emplace_back();
        auto n = static_cast<std::uint32_t>(l.size());
        // The length goes high byte first: a line of 16 characters is headed by 0, 0, 0, 16.
        const char head[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                              static_cast<char>(n)};
        chunks.back().append(head, 4);
        chunks.back() += l;
    }
    return chunks;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_transport: %s\n", what);
    std::exit(1);
}

int listener(std::uint16_t *port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero, so bind picks a free one and getsockname reads it back for the
    // caller to connect to.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        fail("no listener");
    *port = ntohs(a.sin_port);
    return fd;
}

void send_all(int fd, const char *p, std::size_t n)
{
    while (n > 0) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return, which reaches fail, where SIGPIPE would end the process
        // without a message.
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            fail("send");
        p += k;
        n -= static_cast<std::size_t>(k);
    }
}

void recv_all(int fd, char *p, std::size_t n)
{
    while (n > 0) {
        ssize_t k = recv(fd, p, n, 0);
        // Zero means the other end has closed: with bytes still owed that is a failure too, and
        // looping on it would never end.
        if (k <= 0)
            fail("recv");
        p += k;
        n -= static_cast<std::size_t>(k);
    }
}

/* The peer's side: takes one chunk and sends it back. */
void echo(int peer, std::size_t n)
{
    // n must not exceed this buffer; pack keeps chunks to 4096 bytes. The caller's own thread
    // plays the peer, so a chunk must also fit in the socket buffers, or send would block with
    // nobody reading.
    static char buf[8192];
    recv_all(peer, buf, n);
    send_all(peer, buf, n);
}

double baseline_ns(const std::vector<std::string> &chunks)
{
    std::uint16_t port;
    int lfd = listener(&port);
    int c = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    a.sin_port = htons(port);
    if (connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        fail("connect");
    // Connecting before accepting works on one thread because the listen queue completes the
    // connection.
    int peer = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    long received = 0;
    char body[256];
    // The clock starts with the connection already made, so only the moving of bytes is timed.
    const auto start = Clock::now();
    for (const auto &chunk : chunks) {
        send_all(c, chunk.data(), chunk.size());
        echo(peer, chunk.size());
        std::size_t at = 0;
        while (at < chunk.size()) {
            // Unsigned, so that a length byte above 127 is not sign-extended when the four are
            // joined.
            unsigned char head[4];
            recv_all(c, reinterpret_cast<char *>(head), 4);
            std::uint32_t n = (std::uint32_t(head[0]) << 24) | (std::uint32_t(head[1]) << 16) |
                              (std::uint32_t(head[2]) << 8) | head[3];
            if (n > sizeof body)
                fail("baseline frame");
            recv_all(c, body, n);
            benchmark::DoNotOptimize(body);
            at += 4 + n;
            ++received;
        }
    }
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    if (received != kLines)
        fail("baseline lost lines");
    close(peer);
    close(c);
    close(lfd);
    return ns;
}

long g_received = 0;

void count_line(const char *texte, SInt32 longueur)
{
    benchmark::DoNotOptimize(texte);
    benchmark::DoNotOptimize(longueur);
    ++g_received;
}

double transport_ns(const std::vector<std::string> &lines, const std::vector<std::string> &chunks)
{
    std::uint16_t port;
    int lfd = listener(&port);
    if (!TCPInit(nullptr) || TCPOpen(kLoopback, port) != noErr)
        fail("no link");
    int peer = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    TCPGoRead(count_line);
    // The count outlives a round, so it restarts here to stay comparable with next, which starts
    // at 0 as well.
    g_received = 0;
    std::size_t next = 0;
    const auto start = Clock::now();
    for (const auto &chunk : chunks) {
        TCPClearBuffer();
        std::size_t bytes = 0;
        // Only the chunk's size is used here: adding each line's length plus 4, as pack does, ends
        // the loop on the same line where pack closed the chunk. The echo then waits for exactly
        // that many bytes.
        while (bytes < chunk.size()) {
            Str255 p;
            const std::string &l = lines[next++];
            p[0] = static_cast<unsigned char>(l.size());
            std::memcpy(p + 1, l.data(), l.size());
            if (!TCPAddedToBuffer(p))
                fail("buffer full");
            bytes += l.size() + 4;
        }
        if (TCPSendBuffer() != noErr)
            fail("TCPSendBuffer");
        echo(peer, chunk.size());
        // next runs on over the chunks, so this is the total of lines sent so far, and the next
        // chunk goes out only when all of them are back.
        const long want = static_cast<long>(next);
        // The limit applies to each chunk anew, so a lost line ends the run with a message rather
        // than a hang.
        int passes = 0;
        while (g_received < want) {
            TCPBackground();
            if (++passes > 1000000)
                fail("reader stalled");
        }
    }
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    (void)TCP_Close();
    (void)TCPReleaseStream();
    close(peer);
    close(lfd);
    return ns;
}

void BM_TransportVsSendRecv(benchmark::State &state)
{
    lg_darudivo_pre_init();
    const auto lines = make_lines();
    const auto chunks = pack(lines);
    lg_bench::Rounds rounds;
    // Both sides get the same chunking, made once outside the timed parts.
    for (auto _ : state)
        rounds.run([&] { return baseline_ns(chunks); }, [&] { return transport_ns(lines, chunks); });
    rounds.report(state, kLines, 2);
}

BENCHMARK(BM_TransportVsSendRecv)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
