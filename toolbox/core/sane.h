/* SANE numerics of the emulation: the handlers of the decimal-string trap
 * and the internal floating-point calls of the other managers (the Apple
 * Event Manager's numeric coercions, StringToDate).
 *
 * Operands: an extended value is an extended80 (ten big-endian bytes); the
 * other formats are host values (double, float, SInt16, SInt32, comp). An
 * operation's destination is always extended. A format code outside the
 * six of SANE.h reads as a NaN and is never written. */
#ifndef LORVO_CORE_SANE_H
#define LORVO_CORE_SANE_H

#include <mac/MacTypes.h>
#include <mac/SANE.h>

#include <cstdint>

/* ---- Conversions -------------------------------------------------------- */

/* Extended to double: truncated to 52 fraction bits; exponents beyond the
 * double range give infinity, below it zero (no subnormals); a value without
 * its integer bit is zero. */
double lg_sane_x80_to_double(const extended80 *x);
/* Double to extended: zero gives ten zero bytes (a negative zero loses its
 * sign), a NaN ten 0xFF bytes; subnormal doubles are normalised. */
void lg_sane_double_to_x80(double d, extended80 *x);

/* Any operand as a double; a comp NaN gives a NaN. */
double lg_sane_operand_to_double(const void *src, UInt16 format);
/* A double stored in a format: integers truncate toward zero (a NaN or a
 * value out of the 32-bit range gives 0x80000000, and the 16-bit result is
 * the low half of the 32-bit one); comp rounds by the environment and
 * saturates at 0x7FFFFFFFFFFFFFFF and 0x8000000000000001. */
void lg_sane_double_to_operand(double d, void *dst, UInt16 format);

/* Extended to a format (code 0 copies the ten bytes), a format to extended. */
void lg_sane_x2(const extended80 *src, void *dst, UInt16 format);
void lg_sane_2x(const void *src, UInt16 format, extended80 *dst);

/* ---- Operations (destination extended, source of any format) ------------ */

void lg_sane_add_x(extended80 *dst, const void *src, UInt16 format);
void lg_sane_sub_x(extended80 *dst, const void *src, UInt16 format);
void lg_sane_mul_x(extended80 *dst, const void *src, UInt16 format);
void lg_sane_div_x(extended80 *dst, const void *src, UInt16 format);
/* dst := fmod (dst, src), a truncating remainder; *quotient (when not nil)
 * := the truncated (dst - remainder) / src as a 16-bit integer. */
void lg_sane_rem_x(extended80 *dst, const void *src, UInt16 format, SInt16 *quotient);
/* A set sign bit (-0 included) gives a NaN. */
void lg_sane_sqrt_x(extended80 *x);
/* To an integral value by the environment's rounding direction; to nearest
 * takes halves up (2.5 gives 3, -2.5 gives -2). */
void lg_sane_round_x(extended80 *x);
void lg_sane_trunc_x(extended80 *x);
void lg_sane_scaleb_x(extended80 *x, SInt16 n);
void lg_sane_logb_x(extended80 *x);
void lg_sane_neg_x(extended80 *x);
void lg_sane_abs_x(extended80 *x);
/* The destination takes the source's sign bit. */
void lg_sane_copysign(const extended80 *source, extended80 *destination);
[[noreturn]] void lg_sane_nextafter(extended80 *x, const extended80 *y);

/* 0 destination greater, 1 less, 2 equal, 3 unordered. */
enum : SInt16 { kSaneGreater = 0, kSaneLess = 1, kSaneEqual = 2, kSaneUnordered = 3 };
SInt16 lg_sane_cmp_x(const extended80 *dst, const void *src, UInt16 format);
SInt16 lg_sane_cpx_x(const extended80 *dst, const void *src, UInt16 format);

/* Infinities 3, zero 4, every other value (NaNs included) 5; negated for a
 * value below 0. Callers that want a usable non-negative number test for a
 * class above 2. */
SInt16 lg_sane_classify(const void *src, UInt16 format);

/* ---- Environment ---------------------------------------------------------- */

environment lg_sane_getenv();
void lg_sane_setenv(environment e);
/* The flags that are set among mask's bits 0 to 4. */
UInt16 lg_sane_testxcp(UInt16 mask);
/* Sets mask's bits 0 to 4 in the flags; nothing halts. */
void lg_sane_setxcp(UInt16 mask);
/* Answers the environment and clears it. */
environment lg_sane_procentry();
void lg_sane_procexit(environment saved);
/* The halt vector is an address: stored and answered, never called. */
std::uintptr_t lg_sane_gethv();
void lg_sane_sethv(std::uintptr_t vector);
void lg_sane_infinity(extended80 *x);
/* The NaN with every bit but the sign set. */
void lg_sane_nan(extended80 *x);

/* ---- Decimal records ------------------------------------------------------ */

/* Number to decimal. A NaN gives the significand "N", an infinity "I" (with
 * the sign of the value); other values the rounded digits of the form. */
void lg_sane_2dec(const void *src, UInt16 format, const decform *f, decimal *d);
/* Decimal to number: the digits as an integer times ten to the exponent,
 * negated for the sign, stored in the format. "N", a significand longer
 * than SIGDIGLEN or one with a character that is not a digit gives a NaN;
 * "I" an infinity. */
void lg_sane_dec2(const decimal *d, void *dst, UInt16 format);

/* ---- Handlers of _DECSTR68K (0xA9EE) ------------------------------------- */

/* The text of a decimal record into a Str255: "?" when it would not fit
 * (the rules are in sane.cpp). Nil arguments do nothing. */
void lg_sane_dec2str(const decform *f, const decimal *d, unsigned char *s);
/* Scans a number from s at *index (0-based) into d: an optional "-", digits
 * (35 kept), one ".", more digits. *index moves past what was read;
 * *validPrefix (when not nil) tells whether a digit was read. An index
 * outside the text, or a nil s, index or d, does nothing. */
void lg_sane_cstr2dec(const char *s, SInt16 *index, decimal *d, Boolean *validPrefix);
/* The same on a Pascal string, *index 1-based. */
void lg_sane_pstr2dec(const unsigned char *s, SInt16 *index, decimal *d, Boolean *validPrefix);
/* NumToString: writes the text and answers the number. */
SInt32 lg_sane_numtostringtrap(SInt32 n, unsigned char *s);
/* StringToNum; a nil string gives 0. */
SInt32 lg_sane_stringtonumtrap(const unsigned char *s);

#endif
