/* The platform link's transport: VEKO lines framed on the MacTCP stream
 * (a 4-byte big-endian length, then the line), read by a background task
 * and sent from a 4096-byte buffer. */
#ifndef LORVO_EDITOR_PROTOCOL_TCP_H
#define LORVO_EDITOR_PROTOCOL_TCP_H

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

#endif
