/* The link with the platform as the rest of the editor sees it: opening,
 * logging in and ending the connection. */
#ifndef LORVO_EDITOR_PROTOCOL_CONNECTION_H
#define LORVO_EDITOR_PROTOCOL_CONNECTION_H

/* Ends an open connection: orderly close and release of a TCP stream, then
 * the connection is marked terminated, of no kind and not open. */
void RmClose();

#endif
