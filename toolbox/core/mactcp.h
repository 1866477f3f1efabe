/* The MacTCP driver over BSD sockets: one IPv4 stream socket per stream,
 * every control call but a pending asynchronous open performed before it
 * returns. The entry points the editor calls are declared in <mac/MacTCP.h>;
 * this header adds the common dispatcher and what the emulation's own code
 * and tests need. */
#ifndef LORVO_CORE_MACTCP_H
#define LORVO_CORE_MACTCP_H

#include <mac/MacTCP.h>
#include <mac/MacTypes.h>

/* Performs the call named by pb->csCode, synchronously or not, stores the
 * result in pb->ioResult and returns it. An asynchronous active open that
 * goes on after the call returns noErr with ioResult at inProgress; the
 * driver stores the open's result there once it is known. */
OSErr MacTCPPBControl(TCPiopb *pb, Boolean synchronous);

/* The block's ioResult as the driver last stored it: how a caller polls a
 * call that may complete on the driver's helper thread. */
inline OSErr lg_mactcp_result(const TCPiopb *pb)
{
    return __atomic_load_n(&pb->ioResult, __ATOMIC_ACQUIRE);
}

/* Which table an errno is mapped through. */
enum class lg_mactcp_call { create, open, transfer /* send, receive, close */ };

/* The MacTCP result of a failed socket call; 0 when errno is 0. */
OSErr lg_mactcp_map_errno(lg_mactcp_call call, int err);

/* The socket descriptor behind a live stream, or -1 when the value names no
 * stream or its connection has been closed or aborted. For diagnostics. */
int lg_mactcp_stream_descriptor(StreamPtr stream);

#endif
