/* A scripted platform peer for the link's tests: a TCP server on 127.0.0.1
 * (an ephemeral port) in a thread of the test, speaking the framing (a 4-byte
 * big-endian length, then one line). Its script can be slow, stop reading,
 * close or send anything. Every wait is bounded in time and count. */
#ifndef LORVO_TESTS_PROTOCOL_PLATFORM_PEER_H
#define LORVO_TESTS_PROTOCOL_PLATFORM_PEER_H

#include <mac/MacTCP.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace lorvo_test {

constexpr ip_addr kLoopback = 0x7F000001;
constexpr int kPeerWaitMs = 5000;

using Clock = std::chrono::steady_clock;

inline long long ms_since(Clock::time_point t0)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

inline void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

/* Waits up to timeout_ms for pred, checking every millisecond. */
inline bool eventually(const std::function<bool()> &pred, int timeout_ms = kPeerWaitMs)
{
    auto t0 = Clock::now();
    while (!pred()) {
        if (ms_since(t0) > timeout_ms)
            return false;
        sleep_ms(1);
    }
    return true;
}

inline int count_descriptors()
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            ++n;
    closedir(d);
    return n - 1; /* the directory's own descriptor */
}

inline bool descriptor_open(int fd)
{
    return fcntl(fd, F_GETFD) >= 0;
}

inline std::string frame(const std::string &line)
{
    std::string f(4, '\0');
    auto n = static_cast<std::uint32_t>(line.size());
    f[0] = static_cast<char>(n >> 24);
    f[1] = static_cast<char>(n >> 16);
    f[2] = static_cast<char>(n >> 8);
    f[3] = static_cast<char>(n);
    return f + line;
}

/* ---- The peer's side ------------------------------------------------------ */

/* One accepted connection, as the peer's script sees it. */
struct Conn {
    int fd;

    bool send_all(const std::string &bytes)
    {
        std::size_t done = 0;
        auto t0 = Clock::now();
        while (done < bytes.size()) {
            if (ms_since(t0) > kPeerWaitMs)
                return false;
            ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    /* Sends one byte per segment, pausing between them. */
    bool send_bytewise(const std::string &bytes, int pause_ms)
    {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (char c : bytes) {
            if (!send_all(std::string(1, c)))
                return false;
            sleep_ms(pause_ms);
        }
        return true;
    }

    /* Reads exactly n bytes; fewer when the stream ends, fails or the time
     * runs out. */
    std::string read_exactly(std::size_t n, int timeout_ms = kPeerWaitMs)
    {
        std::string out;
        auto t0 = Clock::now();
        char buf[65536];
        while (out.size() < n) {
            long long left = timeout_ms - ms_since(t0);
            if (left <= 0)
                break;
            struct pollfd p = {fd, POLLIN, 0};
            int r = poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            std::size_t want = std::min(sizeof buf, n - out.size());
            ssize_t got = recv(fd, buf, want, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }

    /* Reads one frame; false when it is not there whole in time. */
    bool read_frame(std::string &line, int timeout_ms = kPeerWaitMs)
    {
        std::string head = read_exactly(4, timeout_ms);
        if (head.size() != 4)
            return false;
        std::uint32_t n = (std::uint32_t(std::uint8_t(head[0])) << 24) |
                          (std::uint32_t(std::uint8_t(head[1])) << 16) |
                          (std::uint32_t(std::uint8_t(head[2])) << 8) | std::uint8_t(head[3]);
        line = read_exactly(n, timeout_ms);
        return line.size() == n;
    }

    /* What the next read says: >0 bytes, 0 for the end of the stream, or
     * -errno; -ETIMEDOUT when nothing comes. */
    int next_read(int timeout_ms = kPeerWaitMs)
    {
        struct pollfd p = {fd, POLLIN, 0};
        int r;
        do
            r = poll(&p, 1, timeout_ms);
        while (r < 0 && errno == EINTR);
        if (r <= 0)
            return -ETIMEDOUT;
        char buf[256];
        ssize_t got = recv(fd, buf, sizeof buf, 0);
        return got < 0 ? -errno : static_cast<int>(got);
    }

    void close_now()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

/* A listening socket on 127.0.0.1 and a thread that accepts one connection
 * and runs a script on it. The thread blocks every signal, so that signals
 * meant for the code under test reach the test's own thread. */
class Peer {
public:
    explicit Peer(int backlog = 4, int rcvbuf = 0)
    {
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (rcvbuf > 0)
            setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        struct sockaddr_in a;
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        socklen_t len = sizeof a;
        if (bind(listen_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            listen(listen_fd_, backlog) == 0 &&
            getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~Peer()
    {
        join();
        if (listen_fd_ >= 0)
            close(listen_fd_);
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    tcp_port port() const { return port_; }
    int listen_fd() const { return listen_fd_; }

    void serve(std::function<void(Conn &)> script)
    {
        thread_ = std::thread([this, script] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
            struct pollfd p = {listen_fd_, POLLIN, 0};
            if (poll(&p, 1, kPeerWaitMs) != 1)
                return;
            Conn c{accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC)};
            if (c.fd < 0)
                return;
            accepted_ = true;
            script(c);
            c.close_now();
        });
    }

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    bool accepted() const { return accepted_; }

private:
    int listen_fd_ = -1;
    tcp_port port_ = 0;
    std::thread thread_;
    std::atomic<bool> accepted_{false};
};

/* A listener whose accept queue is full: the kernel leaves further
 * connection requests unanswered, as a host that never replies would. */
class FullListener {
public:
    FullListener() : peer_(0)
    {
        filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in a;
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        a.sin_port = htons(peer_.port());
        int r = connect(filler_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        if (r < 0 && errno == EINTR) {
            /* The attempt goes on; wait for it. */
            struct pollfd p = {filler_, POLLOUT, 0};
            while ((r = poll(&p, 1, kPeerWaitMs)) < 0 && errno == EINTR) {
            }
            int err = -1;
            socklen_t len = sizeof err;
            r = r == 1 && getsockopt(filler_, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0 ? 0 : -1;
        }
        full_ = r == 0;
    }
    ~FullListener() { close(filler_); }
    FullListener(const FullListener &) = delete;
    FullListener &operator=(const FullListener &) = delete;

    bool full() const { return full_; }
    tcp_port port() const { return peer_.port(); }

private:
    Peer peer_;
    int filler_ = -1;
    bool full_ = false;
};

} // namespace lorvo_test

#endif
