/* Toolbox utilities: run-length packing of bitmap rows, bit operations,
 * Fixed (16.16) and Fract (2.30) arithmetic with saturation, conversions,
 * angle and slope, string-list look-up, and the cache that turns Mac
 * cursors into GUI cursors.
 *
 * The handlers lg_util_<call> sit in the Toolbox trap table; no entry point
 * of the program calls them, so they are reached through the table (an
 * address from GetTrapAddress) or directly from inside the emulation. */
#ifndef LORVO_CORE_TOOLUTILS_H
#define LORVO_CORE_TOOLUTILS_H

#include <mac/MacTypes.h>
#include <mac/ToolUtils.h>

#include <cstddef>

/* ---- Packing -------------------------------------------------------- */

/* Packs srcBytes bytes from *srcPtr into runs at *dstPtr and advances both
 * pointers past what was read and written; a length below 1 does nothing.
 * The destination must hold srcBytes + (srcBytes + 126) / 127 bytes. */
void lg_util_packbits(Ptr *srcPtr, Ptr *dstPtr, SInt16 srcBytes);
/* Unpacks runs from *srcPtr until dstBytes bytes are written; never writes
 * more. A run that the destination length cuts short is consumed whole from
 * the source. Both pointers advance past what was read and written. */
void lg_util_unpackbits(Ptr *srcPtr, Ptr *dstPtr, SInt16 dstBytes);
/* The variant of pixel maps whose runs count 2-byte units. dstBytes is in
 * bytes; only whole units are written. */
void lg_util_unpackbits16(Ptr *srcPtr, Ptr *dstPtr, SInt16 dstBytes);

/* Worst-case size of PackBits output for n input bytes. */
constexpr std::size_t lg_util_packbits_bound(std::size_t n)
{
    return n + (n + 126) / 127;
}

/* ---- Bits ----------------------------------------------------------- */

/* Bit n of the bit string at bytePtr, counted from the most significant bit
 * of the first byte. A negative n addresses the bytes before bytePtr (bit
 * -1 is the least significant bit of the byte before). */
Boolean lg_util_bittst(const void *bytePtr, SInt32 bitNum);
void lg_util_bitset(void *bytePtr, SInt32 bitNum);
void lg_util_bitclr(void *bytePtr, SInt32 bitNum);
SInt32 lg_util_bitand(SInt32 value1, SInt32 value2);
SInt32 lg_util_bitor(SInt32 value1, SInt32 value2);
SInt32 lg_util_bitxor(SInt32 value1, SInt32 value2);
SInt32 lg_util_bitnot(SInt32 value);
/* count above 0 shifts left, otherwise right (arithmetically) by -count;
 * counts are taken modulo 32. */
SInt32 lg_util_bitshift(SInt32 value, SInt16 count);
SInt16 lg_util_hiword(SInt32 x);
SInt16 lg_util_loword(SInt32 x);

/* ---- Fixed and Fract ------------------------------------------------ */

enum : SInt32 { kLgFixedMax = 0x7FFFFFFF, kLgFixedMin = static_cast<SInt32>(0x80000000u) };

/* a * b / c computed exactly and rounded half away from zero; a quotient
 * above 0x7FFFFFFF gives 0x7FFFFFFF, below -0x7FFFFFFF gives 0x80000000.
 * c == 0 gives 0x80000000 when a and b have opposite signs, else
 * 0x7FFFFFFF. */
SInt32 lg_util_fixed_muldiv(SInt32 a, SInt32 b, SInt32 c);
Fixed lg_util_fixmul(Fixed a, Fixed b);
Fixed lg_util_fixdiv(Fixed dividend, Fixed divisor);
Fixed lg_util_fixratio(SInt16 numer, SInt16 denom);
Fract lg_util_fracmul(Fract x, Fract y);
Fract lg_util_fracdiv(Fract x, Fract y);
Fixed lg_util_long2fix(SInt32 x);
SInt32 lg_util_fix2long(Fixed x);
Fract lg_util_fix2frac(Fixed x);
Fixed lg_util_frac2fix(Fract x);
double lg_util_fix2x(Fixed x);
/* A NaN saturates by its sign. */
Fixed lg_util_x2fix(double x);
double lg_util_frac2x(Fract x);
/* A NaN saturates by its sign. */
Fract lg_util_x2frac(double x);
/* Rounded to the nearest integer, pinned to the 16-bit range. */
SInt16 lg_util_fixround(Fixed x);
Fract lg_util_fracsin(Fixed x);
Fract lg_util_fraccos(Fixed x);
/* x is read as an unsigned Fract (0 to 4). */
Fract lg_util_fracsqrt(Fract x);
Fixed lg_util_fixatan2(SInt32 x, SInt32 y);
Fixed lg_util_slopefromangle(SInt16 angle);
SInt16 lg_util_anglefromslope(Fixed slope);
/* The signed 64-bit product of a and b in result; answers result (nil:
 * nothing written). */
wide *lg_util_widemultiply(SInt32 a, SInt32 b, wide *result);

/* ---- Fixed and text ------------------------------------------------- */

/* Enough for any Fixed with any number of decimals: sign, five integer
 * digits, a point, at most sixteen fraction digits (a 16-bit fraction has
 * no more), the terminating zero. */
enum : std::size_t { kLgFixedTextMax = 24 };
/* The text of x with up to decimals fraction digits, trailing zeros
 * dropped; 0x80000000 gives an empty text. out holds size bytes; a text that
 * does not fit is cut. */
char *lg_util_fixed2cstr(Fixed x, SInt16 decimals, char *out, std::size_t size);
unsigned char *lg_util_fixed2str(Fixed x, SInt16 decimals, unsigned char *out);
/* Reads [-]digits[.digits]: answers 0, or -1 when no digit was read (or the
 * integer part exceeds 65535, the value then saturated by its sign), or 1
 * when characters remain after the number. The empty text gives 0x80000000
 * and 0. */
SInt16 lg_util_cstr2fixed(const char *text, Fixed *value);
/* The same after skipping leading blanks of a Pascal string. */
SInt16 lg_util_str2fixed(ConstStr255Param text, Fixed *value);

/* ---- String lists --------------------------------------------------- */

/* The index-th (1-based) Pascal string of the resource of that type and ID,
 * made of a 16-bit count and the strings. A missing resource, an index
 * outside 1..count, or resource data shorter than its count says gives an
 * empty string and clears ResErr. */
void lg_util_getind(ResType type, SInt16 id, SInt16 index, StringPtr result);

/* ---- Cursors -------------------------------------------------------- */

/* A Mac cursor is 68 bytes as its 'CURS' resource holds them: the image
 * and the mask (16 rows of 16 bits each, most significant bit leftmost) and
 * the hot spot (vertical, horizontal; 16-bit big-endian). */
struct Cursor;
enum : Size { kLgCursorBytes = 68 };
/* Start-up: empties the cache and makes the GUI cursors of the standard
 * cursors 0, 1, 3 and 2 (arrow, I-beam, plus, cross), each cached under
 * the 68 bytes of its 'CURS' resource (a missing resource is skipped). */
void lg_util_cursor_init();
/* Makes the cursor the application's GUI cursor, through a cache of GUI
 * cursors keyed by the 68 bytes of the Mac cursor: an equal cursor reuses
 * its GUI cursor. Nil is the hidden cursor (the GUI's invisible one). */
void lg_util_set_gui_cursor(const Cursor *cursor);
/* Frees every cached GUI cursor and empties the cache (shut-down). */
void lg_util_cursor_free();
/* How many GUI cursors the cache holds. */
std::size_t lg_util_cursor_count();

#endif
