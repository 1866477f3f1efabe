/* The platform link's transport: VEKO lines framed on the MacTCP stream
 * (a 4-byte big-endian length, then the line), read by a background task
 * and sent from a 4096-byte buffer.
 *
 * The driver completes every call before it returns, so the wait loop only
 * ever finds a final result; an asynchronous send that the socket cannot
 * take whole leaves its unsent rest with the transport, which sends it on
 * the reader task's later passes while TCPPlein answers true. Frames are
 * never cut on the stream: what has started to go goes whole or the link
 * ends. */
#ifndef LORVO_EDITOR_PROTOCOL_TCP_H
#define LORVO_EDITOR_PROTOCOL_TCP_H

#include <mac/MacTCP.h>
#include <mac/MacTypes.h>

/* Empties the send buffer. */
void TCPClearBuffer();
/* Appends one frame for the line; false, and nothing appended, when it
 * does not fit in what is left of the buffer. */
Boolean TCPAddedToBuffer(ConstStr255Param ligne);
/* Sends the used part of the buffer: noErr once it went out, else the
 * failure's code (the lines it held did not leave). */
OSErr TCPSendBuffer();
/* True while a send is in progress. */
Boolean TCPPlein();

/* The send buffer as the command language's queue reaches it: the
 * transport fills these slots with the three procedures above, and a
 * test's spy may take their place. */
struct TCPSendHooks {
    void (*TCPClearBuffer)();
    Boolean (*TCPAddedToBuffer)(ConstStr255Param ligne);
    OSErr (*TCPSendBuffer)();
};
extern constinit TCPSendHooks gTCPSend;

/* ---- The link ------------------------------------------------------------ */

/* Called once the stream has been released, whatever ended it. */
typedef void (*TCPTerminaisonProc)();
/* Called with each message received, whole: its text and length. */
typedef void (*TCPLectureProc)(const char *texte, SInt32 longueur);

/* Longest message body accepted from the platform: a longer length word
 * ends the link. */
enum : SInt32 { kTCPMessageMax = 255 };

/* Opens the driver when needed, creates the stream and registers the reader
 * task "TCP"; false on failure (the reason printed or kept as the last
 * result). */
Boolean TCPInit(TCPTerminaisonProc terminaison);
/* Active open of the stream to the host and port (timeout 2 seconds in the
 * emulated environment, else 60). */
OSErr TCPOpen(ip_addr hote, tcp_port port);
/* Starts reading: length word first, then the body, each message handed to
 * the callback. */
void TCPGoRead(TCPLectureProc lecture);
/* Sends one frame at once: the length word, then the text. */
void TCPEmettre(const char *texte, SInt32 longueur);
/* Orderly close of the stream when there is one. */
OSErr TCP_Close();
/* Releases the stream and its receive buffer and calls the termination
 * callback; answers the last result. */
OSErr TCPReleaseStream();
/* Aborts a live connection, then releases as TCPReleaseStream does. */
void TCPAbortRelease();
/* The reader task: one pass; 1 when it made progress. */
SInt16 TCPBackground();
/* The last result of the link's calls. */
OSErr TCPLastResult();
/* The link's stream; kTCPNoStream when there is none. */
StreamPtr TCPGetStream();

/* ---- One MacTCP call each ---------------------------------------------------
 * Each answers -21 without a driver reference number, and all but
 * MyTcpRelease the terminate reason, at once, once the stream has been
 * reported terminated. */

enum : OSErr {
    kTCPNoDriver = -21,
    kTCPUserAbort = -29999,
};

OSErr MyTcpCreate(StreamPtr *stream, Ptr tampon, UInt32 taille, TCPNotifyUPP notifier);
OSErr MyTcpOpen(StreamPtr stream, ip_addr hote, tcp_port port, UInt8 delai);
/* Sends the entries in order, leaving out those of length 0. The array holds
 * count entries and room for one more; it is rewritten as the write data
 * structure, and after a result other than noErr it describes exactly the
 * bytes that did not go. */
OSErr MyTcpSend(StreamPtr stream, wdsEntry *entrees, SInt16 count);
/* Receives at most *longueur bytes; *longueur becomes the count read. */
OSErr MyTcpRecv(StreamPtr stream, Ptr tampon, UInt16 *longueur);
OSErr MyTcpClose(StreamPtr stream);
OSErr MyTcpAbort(StreamPtr stream);
/* Status into the caller's block. */
OSErr MyTcpStatus(StreamPtr stream, TCPiopb *pb);
OSErr MyTcpRelease(StreamPtr stream);
/* Stores a non-zero reference number; answers the stored one. */
SInt16 MyTcpRefN(SInt16 refNum);
/* Waits for an asynchronous call while its ioResult says it is pending,
 * keeping the events going; in the abortable mode command-period aborts
 * the stream and answers kTCPUserAbort. */
OSErr MyTcpSpinOn(TCPiopb *pb, Boolean abortable);
/* Prints what an asynchronous call is waiting for. */
void MyTcpTraceWait(const TCPiopb *pb);
/* The stream's notifier: only flags and a copy of the ICMP report. */
void TCPNotifyProc(StreamPtr stream, UInt16 evenement, Ptr donnees, UInt16 raison, ICMPReport *icmp);

/* The terminate reason reported by the notifier; 0 while the stream lives. */
extern UInt16 g_WhyTCPTerminated;
/* Set while an ICMP report waits to be printed. */
extern SInt16 ICMPAvail;
extern ICMPReport ICMPMessage;

#endif
