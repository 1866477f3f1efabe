/* The primitive filters of record conversion over the Sun RPC XDR memory
 * streams: each moves one big-endian value of its Mac width between the
 * packed stream and the native field at the given address, reading when the
 * stream decodes, writing when it encodes, doing nothing when it frees. No
 * XDR padding is added: the stream holds the Mac bytes exactly. The stream
 * bounds every move, so a record that runs past the Mac bytes fails rather
 * than reading or writing beyond them. */
#ifndef LORVO_CORE_XDR_MAC_H
#define LORVO_CORE_XDR_MAC_H

#include <mac/ColorPicker.h>
#include <mac/MacTypes.h>
#include <mac/Palettes.h>
#include <mac/Quickdraw.h>

#include <rpc/types.h>
#include <rpc/xdr.h>

#include <cstddef>

/* One Mac byte. */
bool_t xdr_mac_char(XDR *xdrs, char *value);
bool_t xdr_mac_unsigned_char(XDR *xdrs, unsigned char *value);
/* Two Mac bytes: into a 16-bit field, or (int) a 32-bit one, sign- or
 * zero-extended. */
bool_t xdr_mac_short(XDR *xdrs, SInt16 *value);
bool_t xdr_mac_unsigned_short(XDR *xdrs, UInt16 *value);
bool_t xdr_mac_int(XDR *xdrs, SInt32 *value);
bool_t xdr_mac_unsigned_int(XDR *xdrs, UInt32 *value);
/* Four Mac bytes. */
bool_t xdr_mac_long(XDR *xdrs, SInt32 *value);
bool_t xdr_mac_unsigned_long(XDR *xdrs, UInt32 *value);
bool_t xdr_mac_Fixed(XDR *xdrs, Fixed *value);
/* Four Mac bytes against a native pointer: an address is never written into
 * Mac data (0 goes out) and 32 bits of Mac data never become one (nil comes
 * in). */
bool_t xdr_mac_ptr(XDR *xdrs, void **value);
/* Eight Mac bytes, an IEEE double. */
bool_t xdr_mac_double(XDR *xdrs, double *value);
/* n bytes as they are. */
bool_t xdr_mac_bytes(XDR *xdrs, void *value, u_int n);
/* n Mac bytes with no native field: skipped when reading, zeros when
 * writing. */
bool_t xdr_mac_skip(XDR *xdrs, u_int n);

bool_t xdr_mac_Point(XDR *xdrs, Point *value);
bool_t xdr_mac_Rect(XDR *xdrs, Rect *value);
bool_t xdr_mac_RGBColor(XDR *xdrs, RGBColor *value);
bool_t xdr_mac_HSLColor(XDR *xdrs, HSLColor *value);
bool_t xdr_mac_ColorSpec(XDR *xdrs, ColorSpec *value);
bool_t xdr_mac_ColorInfo(XDR *xdrs, ColorInfo *value);
bool_t xdr_mac_Bits16(XDR *xdrs, Bits16 *value);
/* 256 bytes: the length byte and 255 characters. */
bool_t xdr_mac_Str255(XDR *xdrs, unsigned char *value);
/* The base address is skipped (the native field gets nil); row bytes and
 * bounds follow. */
bool_t xdr_mac_BitMap(XDR *xdrs, BitMap *value);

/* The filters as the XDR library calls them (xdr_vector, xdr_array). */
template <typename T>
inline xdrproc_t xdr_mac_proc(bool_t (*filter)(XDR *, T *))
{
    return reinterpret_cast<xdrproc_t>(filter);
}

/* The Mac bytes left in a memory stream. */
inline u_int xdr_mac_left(XDR *xdrs)
{
    return xdrs->x_handy;
}

#endif
