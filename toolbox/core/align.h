/* Layout descriptors: conversion of records between the packed big-endian
 * Mac layout (68k alignment: every field of two or more bytes at an even
 * offset, a record's size rounded up to even) and the host's native layout
 * (every field at a multiple of its own alignment, a record's size rounded
 * up to its largest alignment).
 *
 * A descriptor is an array of words ended by a 0 word; each element is a
 * type code, some followed by operands:
 *
 *   1 double (8/8)            2 short (2/2)          3 unsigned short (2/2)
 *   4 a 16-bit value held in a 4-byte native int (2/4); 5, 6 unsigned
 *   7 long (4/4)              8, 15 unsigned long (4/4)
 *   9 char (1/1)              10, 11 unsigned char (1/1)
 *   12 pointer: 4 bytes on the Mac side, a native pointer (8 here) natively
 *   13 one Mac byte held as a 32-bit native int; 14 one Mac word held so
 *   16, d   a nested record of descriptor d (the word holds its address)
 *   17 [17] c [d] n [m]  an array of one or two dimensions of element c
 *   19, n   n bytes skipped on the native side only (a union's other arm)
 *   20, b   a run of b bits, rounded up to whole bytes, copied as they are
 *
 * (Mac size / native size.) Elements are pointer-sized words so that a
 * nested descriptor's address fits its operand on this host.
 *
 * The conversion runs over an XDR memory stream over the Mac bytes: decoding
 * when they are the source, encoding when they are the destination, with
 * the primitive filters of the record converters (xdr_mac_*), which move
 * one big-endian value of their width and add no XDR padding. The stream
 * bounds every access: a record that does not fit the Mac bytes fails
 * instead of reading or writing past them. */
#ifndef LORVO_CORE_ALIGN_H
#define LORVO_CORE_ALIGN_H

#include <mac/MacTypes.h>

#include <cstddef>
#include <cstdint>

typedef std::intptr_t lg_align_word;

enum : lg_align_word {
    kLgAlignEnd = 0,
    kLgAlignDouble = 1,
    kLgAlignShort = 2,
    kLgAlignUShort = 3,
    kLgAlignInt = 4,
    kLgAlignUInt = 5,
    kLgAlignUInt2 = 6,
    kLgAlignLong = 7,
    kLgAlignULong = 8,
    kLgAlignChar = 9,
    kLgAlignUChar = 10,
    kLgAlignUChar2 = 11,
    kLgAlignPointer = 12,
    kLgAlignBitByte = 13,
    kLgAlignBitWord = 14,
    kLgAlignULong2 = 15,
    kLgAlignStruct = 16,
    kLgAlignArray = 17,
    kLgAlignGap = 19,
    kLgAlignBits = 20,
};

/* Directions of the interpreter. */
enum lg_align_mode : int {
    kLgAlignToMac = 0,    /* native source, Mac destination */
    kLgAlignToNative = 1, /* Mac source, native destination */
    kLgAlignMeasure = 2,  /* sizes only */
};

/* Converts one record. mac and mac_size are the Mac bytes (the source or
 * the destination, by mode); native is the native record (at least its
 * native size; nil when measuring). Answers true and both sizes, or false
 * when the descriptor is malformed (an unknown code, an array of three or
 * more dimensions, a nested descriptor of nil) or the record does not fit
 * mac_size. Pointers come over as 0 in both directions: an address never
 * enters Mac data, and 32 bits from Mac data never become one. */
bool lg_align_convert(lg_align_mode mode, const lg_align_word *descriptor, void *mac, std::size_t mac_size,
                      void *native, std::size_t *native_size_out, std::size_t *mac_size_out);

/* The Mac size of a record (0 for a malformed descriptor). */
SInt32 lg_align_sizeof(const lg_align_word *descriptor);
/* Its native size (0 for a malformed descriptor). */
SInt32 lg_align_native_sizeof(const lg_align_word *descriptor);

/* Mac to native in place. Nothing when the handle's master pointer already
 * carries a descriptor (its data are native already). Otherwise records
 * the descriptor there and converts; bytes beyond the Mac record follow the
 * native record unchanged. noErr, or the Memory Manager's code (nothing
 * changed), or paramErr for a malformed descriptor. */
OSErr lg_align_unpack(Handle h, const lg_align_word *descriptor);
/* Native to Mac in place, then clears the master pointer's descriptor. */
OSErr lg_align_pack(Handle h, const lg_align_word *descriptor);

/* The Mac bytes of a handle's data without touching the handle: its data
 * packed when its master pointer carries a descriptor, else a plain copy.
 * Answers the byte count written into out (at most out_size), or -1 when
 * the packed record does not fit or the data cannot be packed. With a nil
 * out, answers only the size the Mac bytes take. */
SInt32 lg_align_mac_bytes(Handle h, void *out, SInt32 out_size);

/* Reads the Mac size of the record with FSRead and converts it into buffer;
 * converts buffer and writes it with FSWrite. The File Manager's code. */
OSErr lg_align_fsread(SInt16 refNum, void *buffer, const lg_align_word *descriptor);
OSErr lg_align_fswrite(SInt16 refNum, const void *buffer, const lg_align_word *descriptor);

/* Copies a zero-terminated list of codes into array (a descriptor built at
 * run time). */
template <typename... Codes>
void lg_align_set_align(lg_align_word *array, Codes... codes)
{
    const lg_align_word list[] = {static_cast<lg_align_word>(codes)...};
    std::size_t i = 0;
    for (lg_align_word c : list) {
        array[i++] = c;
        if (c == kLgAlignEnd)
            return;
    }
    array[i] = kLgAlignEnd;
}

/* ---- Descriptors of the program ------------------------------------------ */

/* The Mac zone header: 54 bytes packed. */
extern const lg_align_word lg_align_STRUCT_ZONE[];
/* An application-parameter entry: volume, file type, version, name. */
extern const lg_align_word lg_align_STRUCT_APPFILE[];
/* QuickDraw's geometry. */
extern const lg_align_word lg_align_STRUCT_POINT[];
extern const lg_align_word lg_align_STRUCT_RECT[];
extern const lg_align_word lg_align_STRUCT_RGBCOLOR[];
/* The print record, 120 bytes packed: iPrVersion, prInfo, rPaper, prStl,
 * prInfoPT, prXInfo, prJob and the Print Manager's private words. Its two
 * procedure and file-name pointers and the extension pointer come over as
 * 0. The layout of the 'PREC' resources. */
extern const lg_align_word lg_align_STRUCT_TPRINT[];

#endif
