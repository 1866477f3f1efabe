/* The MacTCP driver ".IPP" over BSD sockets.
 *
 * Every control call is carried out before MacTCPPBControl returns, and its
 * result is stored in ioResult as well as returned, so a caller that polls
 * ioResult after an "asynchronous" call never reads a stale success.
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
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

struct TcpStream {
    int fd;          /* -1 once the connection has been closed or aborted */
    UInt8 state;     /* TCPConnectionClosed, ...Established or ...CloseWait */
    /* Bytes the socket is known to hold unread: counted by status, used up
     * by receives. Only this driver reads the socket, so they stay there
     * until received, and status need not ask again while some are left. */
    std::size_t known_unread;
};

std::unordered_map<StreamPtr, TcpStream> &stream_table()
{
    static std::unordered_map<StreamPtr, TcpStream> table;
    return table;
}

StreamPtr g_next_stream = kFirstStream;

TcpStream *find_stream(StreamPtr stream)
{
    auto &table = stream_table();
    auto it = table.find(stream);
    return it == table.end() ? nullptr : &it->second;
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
 * revents, 0 on time-out, -1 with errno on failure. */
int wait_for(int fd, short events, long long deadline)
{
    for (;;) {
        int timeout = -1;
        if (deadline >= 0) {
            long long left = deadline - now_ms();
            if (left < 0)
                left = 0;
            timeout = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
        }
        struct pollfd p;
        p.fd = fd;
        p.events = events;
        p.revents = 0;
        int r = poll(&p, 1, timeout);
        if (r > 0)
            return p.revents;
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

OSErr tcp_active_open(TCPiopb *pb)
{
    TcpStream *s = live_stream(pb->tcpStream);
    if (!s)
        return invalidStreamPtr;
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
            int ready = wait_for(s->fd, POLLOUT, deadline);
            if (ready < 0) {
                err = errno;
            } else if (ready == 0) {
                err = ETIMEDOUT;
            } else {
                int so_error = 0;
                socklen_t len = sizeof so_error;
                if (getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &so_error, &len) < 0)
                    so_error = errno;
                err = so_error;
            }
        }
    }
    (void)fcntl(s->fd, F_SETFL, flags);

    if (err == 0) {
        s->state = TCPConnectionEstablished;
        s->known_unread = 0;
        return noErr;
    }
    if (err != EISCONN && err != EALREADY && err != EBADF) {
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
        result = tcp_active_open(pb);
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
