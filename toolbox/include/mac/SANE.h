/* SANE numerics and the decimal conversion package: the 80-bit extended
 * format, the operand formats, the floating-point environment, decimal
 * records and their text forms.
 *
 * The arithmetic of the emulation is the host's double precision: an
 * extended value is converted to double, operated on and converted back.
 * The operations themselves are internal calls of the emulation (their
 * packages have no trap of their own here); the decimal-string calls are
 * entry points of the _DECSTR68K trap (0xA9EE). */
#ifndef LORVO_MAC_SANE_H
#define LORVO_MAC_SANE_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* An extended value as the Mac stores it: ten bytes, big-endian whatever the
 * host: the sign and the 15-bit exponent (bias 16383) in the first 16-bit
 * word, then the 64-bit significand with its explicit integer bit. */
struct extended80 {
    UInt8 bytes[10];
};
static_assert(sizeof(extended80) == 10, "an extended value is ten bytes");

/* A 64-bit two's complement integer; 0x8000000000000000 is its NaN. */
typedef SInt64 comp;

/* Operand formats, as the operation codes carry them. */
enum : UInt16 {
    kSaneExtended = 0x0000,
    kSaneDouble = 0x0800,
    kSaneSingle = 0x1000,
    kSaneInteger = 0x2000, /* 16-bit */
    kSaneLongint = 0x2800, /* 32-bit */
    kSaneComp = 0x3000,
};

/* The floating-point environment: one 16-bit word. */
typedef UInt16 environment;
enum : UInt16 {
    TONEAREST = 0x0000,
    UPWARD = 0x2000,
    DOWNWARD = 0x4000,
    TOWARDZERO = 0x6000,
    kSaneRoundingMask = 0x6000,
    kSaneExceptionMask = 0x001F, /* the exception flags, bits 0 to 4 */
};

/* Decimal records. */
enum : SInt16 {
    SIGDIGLEN = 36,    /* digits a decimal significand holds */
    DECSTROUTLEN = 80, /* the longest text Dec2Str makes in practice */
};
enum : SInt8 { FLOATDECIMAL = 0, FIXEDDECIMAL = 1 };

/* sgn 1 is negative; the significand is a Pascal string of decimal digits,
 * or "N" for a NaN and "I" for an infinity. */
struct decimal {
    SInt8 sgn;
    SInt8 unused;
    SInt16 exp;
    struct {
        UInt8 length;
        UInt8 text[SIGDIGLEN];
        UInt8 unused;
    } sig;
};

/* style FLOATDECIMAL: digits is the number of significant digits;
 * FIXEDDECIMAL: the number of digits after the point. */
struct decform {
    SInt8 style;
    SInt8 unused;
    SInt16 digits;
};

#include <mac/entries/SANE.def>

void lg_sane_cstr2dec(const char *s, SInt16 *index, decimal *d, Boolean *validPrefix);

/* The C-string scanner, called directly (no trap). */
inline void cstr2dec(const char *s, SInt16 *index, decimal *d, Boolean *validPrefix)
{
    lg_sane_cstr2dec(s, index, d, validPrefix);
}

#endif
