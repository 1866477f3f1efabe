/* The MacTCP driver ".IPP" over BSD sockets.
 *
 * Every control call but the asynchronous active open is carried out before
 * MacTCPPBControl returns, and its result is stored in ioResult as well as
 * returned, so a caller that polls ioResult after an "asynchronous" call
 * never reads a stale success.
 *
 * An asynchronous active open that the kernel cannot settle at once leaves
 * ioResult at inProgress and returns: a helper thread waits for the
 * connection (or its timeout) and then stores the result in ioResult, so
 * that the caller's wait loop keeps handling events, and the user's
 * Command-period, while a host takes its time to answer. The helper touches
 * nothing but the socket and that one field; the stream's own state is
 * settled on the main thread the next time the stream is used. Aborting,
 * closing or releasing the stream stops the helper first and completes the
 * pending open with connectionTerminated, so that no thread ever writes
 * into a parameter block its caller has given up. Callers read a pending
 * block's ioResult through lg_mactcp_result.
 *
 * Streams are records of the driver named by values it hands out and never
 * reuses. A call whose stream value the driver did not hand out, or whose
 * stream has been released, is refused before any descriptor is touched: a
 * stale or forged value can never reach standard input, the X connection or
 * a file that happens to hold the same descriptor number, and a descriptor
 * is closed exactly once however close, abort and release are combined.
 *
 * Transfers never leave part of a call's data behind without saying so: a
 * short write is continued, an interrupted call is restarted, and an
 * asynchronous send that the socket cannot take whole returns
 * commandTimeout with its write data structure rewritten to the bytes that
 * did not go, so that the caller sends exactly those later. Writing to a
 * peer that has gone is reported, never raised as SIGPIPE. The end of the
 * stream moves the stream to TCPConnectionCloseWait and is reported as
 * connectionClosing, so that a reader stops instead of reading nothing
 * forever.
 *
 * Each stream keeps its own connection state, so that what one stream's
 * open, close or end does is never reported for another.
 *
 * Called on the main thread only. */
#include "toolbox/core/mactcp.h"

#include <mac/Devices.h>
#include <mac/MacTCP.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

/* The reference number that MacTCPOpenDriver hands out. */
constexpr SInt16 kMacTCPRefNum = 1;

/* An established stream with bytes waiting reports this much unread data,
 * whatever the real count: callers only learn that a receive will find
 * something. */
constexpr UInt16 kUnreadWhenReadable = 10000;

/* Seconds an active open waits when the caller sets no timeout. */
constexpr int kDefaultOpenTimeout = 60;

/* Entries gathered into one sendmsg. */
constexpr std::size_t kGather = 64;

/* Stream values start above every descriptor number, so that a descriptor
 * passed by mistake never names a stream. */
constexpr StreamPtr kFirstStream = static_cast<StreamPtr>(INT_MAX) + 1;

static_assert(sizeof(StreamPtr) == sizeof(void *), "a stream value is pointer-sized");

/* An asynchronous active open under way: the helper thread that waits for
 * the connection, and what it found. */
struct PendingOpen {
    TCPiopb *pb = nullptr;  /* the caller's block: the helper writes its ioResult */
    int cancel_fd = -1;     /* an event counter: readable once the wait must end */
    int saved_flags = 0;    /* the socket's status flags before the open */
    std::thread helper;
    int err = 0;            /* the attempt's errno, 0 connected; valid once done */
    std::atomic<bool> done{false};

    PendingOpen() = default;
    PendingOpen(const PendingOpen &) = delete;
    PendingOpen &operator=(const PendingOpen &) = delete;
    /* Only reached with the helper still running when the program ends with
     * an open under way: the helper is stopped and its block left alone. */
    ~PendingOpen()
    {
        if (helper.joinable()) {
            const std::uint64_t one = 1;
            (void)!write(cancel_fd, &one, sizeof one);
            helper.join();
        }
        if (cancel_fd >= 0)
            close(cancel_fd);
    }
};

struct TcpStream {
    int fd;          /* -1 once the connection has been closed or aborted */
    UInt8 state;     /* TCPConnectionClosed, ...Established or ...CloseWait */
    /* Bytes the socket is known to hold unread: counted by status, used up
     * by receives. Only this driver reads the socket, so they stay there
     * until received, and status need not ask again while some are left. */
    std::size_t known_unread;
    /* Set while an asynchronous active open waits for its connection. */
    std::unique_ptr<PendingOpen> opening = nullptr;
};

std::unordered_map<StreamPtr, TcpStream> &stream_table()
{
    static std::unordered_map<StreamPtr, TcpStream> table;
    return table;
}

StreamPtr g_next_stream = kFirstStream;

OSErr settle_open(TcpStream *s, int err);

/* Takes in the outcome of an asynchronous open whose helper has finished. */
void reap_open(TcpStream *s)
{
    PendingOpen *p = s->opening.get();
    if (!p || !p->done.load(std::memory_order_acquire))
        return;
    p->helper.join();
    const int err = p->err;
    s->opening.reset();
    (void)settle_open(s, err);
}

TcpStream *find_stream(StreamPtr stream)
{
    auto &table = stream_table();
    auto it = table.find(stream);
    if (it == table.end())
        return nullptr;
    reap_open(&it->second);
    return &it->second;
}

/* Whether an asynchronous active open of the stream is still under way. */
bool opening(const TcpStream *s)
{
    return s->opening != nullptr;
}

/* A stream whose connection still holds its socket. */
TcpStream *live_stream(StreamPtr stream)
{
    TcpStream *s = find_stream(stream);
    return s && s->fd >= 0 ? s : nullptr;
}

int new_socket()
{
    /* Close-on-exec: the print spooler's shells must not inherit the
     * connection and keep it open after the editor closes it. */
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

/* Closes a descriptor once. Linux releases the descriptor even when close
 * is interrupted, so an interrupted close is never repeated: the number may
 * already belong to someone else. */
void close_once(int fd)
{
    (void)close(fd);
}

/* Ends the connection at once: the peer sees a reset, not an orderly end. */
void close_abortively(int fd)
{
    struct linger lg;
    lg.l_onoff = 1;
    lg.l_linger = 0;
    (void)setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    close_once(fd);
}

long long now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

/* Waits until fd shows one of events or the deadline (-1: none) passes;
 * signals restart the wait with the time that is left. Answers the
 * revents, 0 on time-out, -1 with errno on failure, and -1 with errno
 * ECANCELED once cancel_fd (when not -1) becomes readable. */
int wait_for(int fd, short events, long long deadline, int cancel_fd = -1)
{
    for (;;) {
        int timeout = -1;
        if (deadline >= 0) {
            long long left = deadline - now_ms();
            if (left < 0)
                left = 0;
            timeout = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
        }
        struct pollfd p[2];
        p[0].fd = fd;
        p[0].events = events;
        p[0].revents = 0;
        p[1].fd = cancel_fd;
        p[1].events = POLLIN;
        p[1].revents = 0;
        int r = poll(p, cancel_fd >= 0 ? 2 : 1, timeout);
        if (r > 0 && p[1].revents != 0) {
            errno = ECANCELED;
            return -1;
        }
        if (r > 0)
            return p[0].revents;
        if (r == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

/* ---- The calls ---------------------------------------------------------- */

OSErr tcp_create(TCPiopb *pb)
{
    int fd = new_socket();
    if (fd < 0) {
        pb->tcpStream = kTCPNoStream;
        return lg_mactcp_map_errno(lg_mactcp_call::create, errno);
    }
    StreamPtr stream = g_next_stream++;
    stream_table().emplace(stream, TcpStream{fd, TCPConnectionClosed, 0});
    pb->tcpStream = stream;
    return noErr;
}

/* Seconds that an active open may take: the command's own timeout, else the
 * ULP timeout when the caller marked it valid, else the default. */
int open_timeout(const TCPOpenPB &open)
{
    if (open.commandTimeoutValue != 0)
        return open.commandTimeoutValue;
    if ((open.validityFlags & timeoutValue) && open.ulpTimeoutValue != 0)
        return open.ulpTimeoutValue;
    return kDefaultOpenTimeout;
}

/* The verdict on a connect under way: 0 once connected, else its errno,
 * ETIMEDOUT at the deadline, ECANCELED when cancel_fd is signalled. */
int connect_verdict(int fd, long long deadline, int cancel_fd)
{
    int ready = wait_for(fd, POLLOUT, deadline, cancel_fd);
    if (ready < 0)
        return errno;
    if (ready == 0)
        return ETIMEDOUT;
    int so_error = 0;
    socklen_t len = sizeof so_error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) < 0)
        so_error = errno;
    return so_error;
}

/* Records what a finished connection attempt gives the stream and answers
 * the open's result. */
OSErr settle_open(TcpStream *s, int err)
{
    if (err == 0) {
        s->state = TCPConnectionEstablished;
        s->known_unread = 0;
        return noErr;
    }
    if (err != EISCONN && err != EALREADY && err != EBADF && s->fd >= 0) {
        /* A failed or abandoned attempt may still be under way in the
         * kernel and the socket's state after it is unspecified: give the
         * stream a fresh socket under the same descriptor number, so that
         * nothing connects behind the caller's back and the stream can be
         * opened again. */
        int fresh = new_socket();
        if (fresh >= 0) {
            if (dup3(fresh, s->fd, O_CLOEXEC) < 0) {
                close_once(s->fd);
                s->fd = -1;
            }
            close_once(fresh);
        } else {
            close_once(s->fd);
            s->fd = -1;
        }
        s->state = TCPConnectionClosed;
    }
    return lg_mactcp_map_errno(lg_mactcp_call::open, err);
}

void wait_for_connection(PendingOpen *p, int fd, long long deadline)
{
    const int err = connect_verdict(fd, deadline, p->cancel_fd);
    (void)fcntl(fd, F_SETFL, p->saved_flags);
    p->err = err;
    TCPiopb *pb = p->pb;
    p->done.store(true, std::memory_order_release);
    /* A cancelled wait leaves the block to the thread that cancelled it. */
    if (err != ECANCELED)
        __atomic_store_n(&pb->ioResult, lg_mactcp_map_errno(lg_mactcp_call::open, err), __ATOMIC_RELEASE);
}

/* Hands the wait for a connection under way to a helper thread; false when
 * no thread can be started, and the caller then waits itself. */
bool start_waiting(TcpStream *s, TCPiopb *pb, int saved_flags, long long deadline)
{
    auto p = std::make_unique<PendingOpen>();
    p->pb = pb;
    p->saved_flags = saved_flags;
    p->cancel_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (p->cancel_fd < 0)
        return false;
    /* The result must be in place before the helper can overwrite it. */
    __atomic_store_n(&pb->ioResult, OSErr(inProgress), __ATOMIC_RELEASE);
    /* The helper is born with every signal blocked, so that signals meant
     * for the program keep reaching the main thread. */
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        p->helper = std::thread(wait_for_connection, p.get(), s->fd, deadline);
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return false;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    s->opening = std::move(p);
    return true;
}

/* Stops the wait of an open under way before its stream is aborted, closed
 * or released; the open then completes with connectionTerminated, unless
 * it had already finished. */
void cancel_open(TcpStream *s)
{
    PendingOpen *p = s->opening.get();
    if (!p)
        return;
    const std::uint64_t one = 1;
    (void)!write(p->cancel_fd, &one, sizeof one);
    p->helper.join();
    const int err = p->err;
    TCPiopb *pb = p->pb;
    s->opening.reset();
    if (err == ECANCELED) {
        s->state = TCPConnectionClosed;
        __atomic_store_n(&pb->ioResult, OSErr(connectionTerminated), __ATOMIC_RELEASE);
    } else {
        (void)settle_open(s, err);
    }
}

/* inProgress when an asynchronous open goes on after the call returns. */
OSErr tcp_active_open(TCPiopb *pb, bool synchronous)
{
    TcpStream *s = live_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
    if (opening(s))
        return duplicateSocket;
    /* A second connect on a connected socket may answer success without
     * doing anything: refuse it here. */
    if (s->state != TCPConnectionClosed)
        return connectionExists;

    struct sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(pb->csParam.open.remotePort);
    addr.sin_addr.s_addr = htonl(pb->csParam.open.remoteHost);

    /* Connect without blocking and wait with a bound, so that a host that
     * never answers costs the open's timeout and not the kernel's minutes. */
    int flags = fcntl(s->fd, F_GETFL);
    if (flags < 0)
        return lg_mactcp_map_errno(lg_mactcp_call::open, errno);
    if (!(flags & O_NONBLOCK) && fcntl(s->fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return lg_mactcp_map_errno(lg_mactcp_call::open, errno);

    int err = 0;
    if (connect(s->fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr) < 0) {
        err = errno;
        if (err == EINPROGRESS || err == EINTR) {
            long long deadline = now_ms() + 1000LL * open_timeout(pb->csParam.open);
            /* On the loopback the answer is usually there already. */
            if (!synchronous && wait_for(s->fd, POLLOUT, now_ms()) == 0 &&
                start_waiting(s, pb, flags, deadline))
                return inProgress;
            err = connect_verdict(s->fd, deadline, -1);
        }
    }
    (void)fcntl(s->fd, F_SETFL, flags);
    return settle_open(s, err);
}

/* Moves the entries from (index, offset) on to the front of the write data
 * structure, so that it describes exactly what is left. */
void keep_unsent(wdsEntry *wds, std::size_t count, std::size_t index, std::size_t offset)
{
    std::size_t out = 0;
    for (std::size_t i = index; i < count; ++i, ++out) {
        wdsEntry e = wds[i];
        if (i == index) {
            e.ptr += offset;
            e.length = static_cast<UInt16>(e.length - offset);
        }
        wds[out] = e;
    }
    wds[out].length = 0;
    wds[out].ptr = nullptr;
}

OSErr tcp_send(TCPiopb *pb, bool synchronous)
{
    TcpStream *s = live_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
    if (opening(s))
        return connectionDoesntExist;
    wdsEntry *wds = pb->csParam.send.wdsPtr;
    if (!wds)
        return invalidWDS;

    /* Check every entry before sending any, so that a bad entry cannot cut
     * the data short. */
    std::size_t count = 0;
    for (; wds[count].length != 0; ++count)
        if (!wds[count].ptr)
            return invalidWDS;

    const int flags = MSG_NOSIGNAL | (synchronous ? 0 : MSG_DONTWAIT);
    std::size_t index = 0;  /* first entry not wholly sent */
    std::size_t offset = 0; /* bytes of it already sent */
    while (index < count) {
        struct iovec iov[kGather];
        std::size_t n = 0;
        for (std::size_t i = index; i < count && n < kGather; ++i, ++n) {
            std::size_t skip = i == index ? offset : 0;
            iov[n].iov_base = wds[i].ptr + skip;
            iov[n].iov_len = wds[i].length - skip;
        }
        struct msghdr msg;
        std::memset(&msg, 0, sizeof msg);
        msg.msg_iov = iov;
        msg.msg_iovlen = n;
        ssize_t sent = sendmsg(s->fd, &msg, flags);
        if (sent < 0) {
            int err = errno;
            if (err == EINTR)
                continue;
            bool progressed = index > 0 || offset > 0;
            if (err == EAGAIN || err == EWOULDBLOCK) {
                /* The socket takes no more now: the rest goes later. */
                if (progressed)
                    keep_unsent(wds, count, index, offset);
                return commandTimeout;
            }
            /* The connection is gone; whatever did not go never will. */
            s->state = TCPConnectionClosed;
            if (progressed)
                keep_unsent(wds, count, index, offset);
            return lg_mactcp_map_errno(lg_mactcp_call::transfer, err);
        }
        std::size_t left = static_cast<std::size_t>(sent);
        while (left > 0) {
            std::size_t rest = wds[index].length - offset;
            if (left < rest) {
                offset += left;
                left = 0;
            } else {
                left -= rest;
                ++index;
                offset = 0;
            }
        }
    }
    return noErr;
}

OSErr tcp_receive(TCPiopb *pb, bool synchronous)
{
    TcpStream *s = live_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
    if (opening(s))
        return connectionDoesntExist;
    TCPReceivePB &rcv = pb->csParam.receive;
    if (!rcv.rcvBuff)
        return invalidBufPtr;
    /* A read of 0 bytes would look like the end of the stream. */
    if (rcv.rcvBuffLen == 0)
        return invalidLength;

    if (synchronous && rcv.commandTimeoutValue != 0) {
        long long deadline = now_ms() + 1000LL * rcv.commandTimeoutValue;
        int ready = wait_for(s->fd, POLLIN, deadline);
        if (ready == 0)
            return commandTimeout;
        if (ready < 0)
            return lg_mactcp_map_errno(lg_mactcp_call::transfer, errno);
    }

    const int flags = synchronous ? 0 : MSG_DONTWAIT;
    for (;;) {
        ssize_t got = recv(s->fd, rcv.rcvBuff, rcv.rcvBuffLen, flags);
        if (got > 0) {
            const auto taken = static_cast<std::size_t>(got);
            s->known_unread = s->known_unread > taken ? s->known_unread - taken : 0;
            rcv.rcvBuffLen = static_cast<UInt16>(got);
            return noErr;
        }
        s->known_unread = 0;
        if (got == 0) {
            s->state = TCPConnectionCloseWait;
            rcv.rcvBuffLen = 0;
            return connectionClosing;
        }
        int err = errno;
        if (err == EINTR)
            continue;
        if (err != EAGAIN && err != EWOULDBLOCK)
            s->state = TCPConnectionClosed;
        return lg_mactcp_map_errno(lg_mactcp_call::transfer, err);
    }
}

OSErr tcp_close(TCPiopb *pb)
{
    TcpStream *s = live_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
    cancel_open(s);
    if (s->fd < 0)
        return noErr;
    int fd = s->fd;
    s->fd = -1;
    s->state = TCPConnectionClosed;
    s->known_unread = 0;
    if (close(fd) < 0 && errno != EINTR)
        return lg_mactcp_map_errno(lg_mactcp_call::transfer, errno);
    return noErr;
}

OSErr tcp_abort(TCPiopb *pb)
{
    TcpStream *s = find_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
    cancel_open(s);
    if (s->fd >= 0)
        close_abortively(s->fd);
    s->fd = -1;
    s->state = TCPConnectionClosed;
    s->known_unread = 0;
    return noErr;
}

OSErr tcp_release(TCPiopb *pb)
{
    TcpStream *s = find_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
    cancel_open(s);
    if (s->fd >= 0)
        close_abortively(s->fd);
    stream_table().erase(pb->tcpStream);
    return noErr;
}

OSErr tcp_status(TCPiopb *pb)
{
    TcpStream *s = find_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
    TCPStatusPB &st = pb->csParam.status;
    st.amtUnreadData = 0;
    if (opening(s)) {
        st.connectionState = TCPConnectionSynSent;
        return noErr;
    }
    if (s->state == TCPConnectionEstablished && s->fd >= 0) {
        /* The reader asks for the status before every receive: bytes
         * counted earlier and not yet received answer it without a system
         * call, else the socket's count of queued bytes does. Only when
         * nothing is queued does the stream's end or error need telling
         * apart from an idle connection. */
        int queued = 0;
        if (s->known_unread == 0 && ioctl(s->fd, FIONREAD, &queued) == 0 && queued > 0)
            s->known_unread = static_cast<std::size_t>(queued);
        if (s->known_unread > 0) {
            st.amtUnreadData = kUnreadWhenReadable;
            st.connectionState = s->state;
            return noErr;
        }
        /* poll, not select: the descriptor may lie above what an fd_set
         * holds. */
        int ready = wait_for(s->fd, POLLIN, 0);
        if (ready > 0) {
            /* Readable means data, the end of the stream or an error; a
             * one-byte peek tells them apart without taking anything. */
            char byte;
            ssize_t r;
            do
                r = recv(s->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            while (r < 0 && errno == EINTR);
            if (r > 0)
                st.amtUnreadData = kUnreadWhenReadable;
            else if (r == 0)
                s->state = TCPConnectionCloseWait;
            else if (errno != EAGAIN && errno != EWOULDBLOCK)
                s->state = TCPConnectionClosed;
        }
    }
    st.connectionState = s->state;
    return noErr;
}

} // namespace

OSErr lg_mactcp_map_errno(lg_mactcp_call call, int err)
{
    if (err == 0)
        return noErr;
    switch (call) {
    case lg_mactcp_call::create:
        switch (err) {
        case EACCES:
        case ENFILE:
        case EMFILE:
        case ENOBUFS:
            return insufficientResources;
        case EPROTONOSUPPORT:
        case EPROTOTYPE:
            return ipBadLapErr;
        default:
            return invalidStreamPtr;
        }
    case lg_mactcp_call::open:
        switch (err) {
        case EADDRINUSE:
            return connectionExists;
        case EALREADY:
            return duplicateSocket;
        case EBADF:
            return invalidStreamPtr;
        default:
            return openFailed;
        }
    case lg_mactcp_call::transfer:
        switch (err) {
        case EINTR:
            return connectionTerminated;
        case EBADF:
            return invalidStreamPtr;
        default:
            return connectionClosing;
        }
    }
    return connectionClosing;
}

int lg_mactcp_stream_descriptor(StreamPtr stream)
{
    TcpStream *s = find_stream(stream);
    return s ? s->fd : -1;
}

OSErr MacTCPPBControl(TCPiopb *pb, Boolean synchronous)
{
    if (!pb)
        return paramErr;
    OSErr result;
    switch (pb->csCode) {
    case TCPCreate:
        result = tcp_create(pb);
        break;
    case TCPActiveOpen:
        result = tcp_active_open(pb, synchronous != 0);
        /* The helper thread owns ioResult from now on. */
        if (result == inProgress)
            return noErr;
        break;
    case TCPSend:
        result = tcp_send(pb, synchronous != 0);
        break;
    case TCPRcv:
        result = tcp_receive(pb, synchronous != 0);
        break;
    case TCPClose:
        result = tcp_close(pb);
        break;
    case TCPAbort:
        result = tcp_abort(pb);
        break;
    case TCPStatus:
        result = tcp_status(pb);
        break;
    case TCPRelease:
        result = tcp_release(pb);
        break;
    default:
        /* Passive open, the no-copy receive calls, extended status and
         * anything else are not provided: say so rather than answer a
         * success that did nothing. */
        result = controlErr;
        break;
    }
    pb->ioResult = result;
    return result;
}

OSErr MacTCPPBControlSync(TCPiopb *pb)
{
    return MacTCPPBControl(pb, true);
}

OSErr MacTCPPBControlAsync(TCPiopb *pb)
{
    return MacTCPPBControl(pb, false);
}

OSErr MacTCPOpenDriver(ConstStr255Param name, SInt16 *refNum)
{
    /* Read the length byte first: a shorter name may end where it says. */
    bool found = name && name[0] == 4 && std::memcmp(name + 1, ".IPP", 4) == 0;
    if (refNum)
        *refNum = found ? kMacTCPRefNum : 0;
    return found ? OSErr(noErr) : OSErr(dInstErr);
}
