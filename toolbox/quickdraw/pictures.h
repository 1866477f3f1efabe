/* Pictures: recording the drawing calls of a port into a picture, and
 * playing a picture back through the current port's bottlenecks.
 *
 * A recorded picture is a version-2 picture: its native header (picSize,
 * picFrame), the version opcode, the header opcode, the opcodes of the
 * calls with their data big-endian and word-aligned, and the end opcode.
 * Playback reads version-1 and version-2 pictures; opcodes it does not draw
 * are skipped by the length the format gives them. Every read is bounded
 * by the handle's size: a truncated or corrupted picture stops playback
 * with QDError set, after drawing what could be read. */
#ifndef LORVO_QUICKDRAW_PICTURES_H
#define LORVO_QUICKDRAW_PICTURES_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstddef>

/* ---- Trap handlers --------------------------------------------------------- */

/* Nil, with QDError -50, when the port records a picture already. */
PicHandle lg_qd_openpicture(const Rect *picFrame);
PicHandle lg_qd_opencpicture(const OpenCPicParams *params);
void lg_qd_closepicture();
void lg_qd_killpicture(PicHandle pic);
void lg_qd_drawpicture(PicHandle pic, const Rect *dstRect);
/* The picture bottlenecks: the next bytes of the picture being played
 * (zeros past its end), and bytes appended to the picture being recorded. */
void lg_qd_stdgetpic(void *dataPtr, SInt16 byteCount);
void lg_qd_stdputpic(const void *dataPtr, SInt16 byteCount);

/* ---- For the rest of QuickDraw ----------------------------------------------- */

/* The recorder the bottlenecks call: the opcode and the call's arguments
 * as the bottleneck holds them in memory (a Rect; a Rect and two 16-bit
 * values; two Points for a line; a PolyHandle or RgnHandle; a comment's
 * kind, size and data handle; for a bits call (0x90) the source BitMap
 * or PixMap pointer, the source and destination Rects, the 16-bit mode
 * and the mask RgnHandle, one after the other without padding; for text
 * (0x28) the characters). The port's drawing state that the opcode
 * depends on is recorded first when it changed. */
void lg_qd_pic_record(Handle picSave, UInt16 opcode, const void *args, std::size_t size);

/* The 'PICT' layout: the native header over the big-endian stream. */
void lg_qd_pictures_init();

/* Plays size bytes of picture data (header included, in the native
 * layout) into the current port; the fuzz target's way in. */
void lg_qd_play_picture_bytes(const void *bytes, std::size_t size, const Rect *dstRect);

#endif
