/* Basic Toolbox types on a 64-bit host.
 *
 * Integer types are fixed-width; everything that holds an address is
 * pointer-sized. Records declared in the interface headers are native
 * records: Mac byte order and packing exist only at the boundaries (resource
 * data, files, the wire), where the big-endian helpers of toolbox/core
 * convert field by field. */
#ifndef LORVO_MAC_MACTYPES_H
#define LORVO_MAC_MACTYPES_H

#include <cstddef>
#include <cstdint>

typedef std::uint8_t UInt8;
typedef std::int8_t SInt8;
typedef std::uint16_t UInt16;
typedef std::int16_t SInt16;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;
typedef std::uint64_t UInt64;
typedef std::int64_t SInt64;

typedef UInt8 Boolean;
typedef SInt8 SignedByte;
typedef UInt8 Byte;
typedef char *Ptr;
typedef Ptr *Handle;
typedef SInt32 Size;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef SInt32 Fixed;
typedef SInt32 Fract;
typedef UInt32 UnsignedFixed;
typedef SInt16 ShortFixed;
typedef SInt16 ScriptCode;
typedef SInt16 LangCode;
typedef SInt16 RegionCode;
typedef SInt16 CharParameter;
typedef SInt16 Style16;
typedef std::intptr_t SRefCon;
typedef std::uintptr_t URefCon;
typedef std::intptr_t RefCon;
typedef void (*ProcPtr)();
typedef ProcPtr UniversalProcPtr;
typedef Handle *HandlePtr;

typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str32[33];
typedef unsigned char Str31[32];
typedef unsigned char Str27[28];
typedef unsigned char Str15[16];
typedef unsigned char *StringPtr;
typedef StringPtr *StringHandle;
typedef const unsigned char *ConstStringPtr;
typedef const unsigned char *ConstStr255Param;
typedef const unsigned char *ConstStr63Param;
typedef const unsigned char *ConstStr31Param;
typedef const unsigned char *ConstStr27Param;
typedef const unsigned char *ConstStr15Param;

/* 64-bit integers as the Toolbox spells them: the high half signed (wide)
 * or not (UnsignedWide), the low half unsigned. */
struct wide {
    SInt32 hi;
    UInt32 lo;
};
typedef wide *WidePtr;
struct UnsignedWide {
    UInt32 hi;
    UInt32 lo;
};
typedef UnsignedWide *UnsignedWidePtr;

struct Point {
    SInt16 v;
    SInt16 h;
};
typedef Point *PointPtr;

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};
typedef Rect *RectPtr;

enum : OSErr {
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    memPurErr = -112,
    memAdrErr = -110,
    memAZErr = -113,
    memPCErr = -114,
    memBCErr = -115,
    memSCErr = -116,
    memLockedErr = -117,
    fnfErr = -43,
    ioErr = -36,
    bdNamErr = -37,
    unimpErr = -4,
};

#define FOUR_CHAR_CODE(x) ((OSType)(x))

#endif
