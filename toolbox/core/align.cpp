/*
 * Converts records between big-endian Mac layout and native layout, guided by descriptors: word
 * arrays that list a code for each field. The xdr_mac filters move single values and small structs
 * through an XDR stream, while the interpreter walks a descriptor and advances a Mac offset and a
 * native offset side by side. lg_align_convert runs one walk, either to measure sizes or to
 * convert one way. The handle and file functions measure first to size their buffers, then
 * convert; a descriptor attached to a handle marks its contents as native.
 */
#include "toolbox/core/align.h"

#include <mac/Files.h>
#include <mac/Memory.h>

#include "toolbox/core/bigendian.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/xdr_mac.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

/* ---- Primitive filters ---------------------------------------------------- */

namespace {

// Bytes pass unchanged in both directions, since order only matters for wider values. A zero
// length succeeds without touching the stream, and XDR_FREE succeeds because these filters
// allocate nothing.
bool_t move_bytes(XDR *xdrs, void *bytes, u_int n)
{
    switch (xdrs->x_op) {
    case XDR_DECODE:
        return n == 0 || XDR_GETBYTES(xdrs, static_cast<char *>(bytes), n);
    case XDR_ENCODE:
        return n == 0 || XDR_PUTBYTES(xdrs, static_cast<const char *>(bytes), n);
    case XDR_FREE:
        return TRUE;
    }
    return FALSE;
}

/* Moves `width` big-endian Mac bytes to or from the native integer *value,
 * sign- or zero-extending by T when reading and keeping the low bytes when
 * writing. */
template <typename T>
bool_t move_integer(XDR *xdrs, T *value, u_int width)
{
    // Eight bytes is the widest value handled; the filters below pass widths of 2, 4 or 8, and a
    // larger width would overrun this array.
    unsigned char bytes[8];
    if (xdrs->x_op == XDR_ENCODE) {
        auto v = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(*value));
        // Fills from the last byte back to the first, so the most significant byte kept comes
        // first in the stream. With width 2, the value 70000 (0x11170) goes out as 11 70 and reads
        // back as 4464, because higher bits are dropped without an error.
        for (u_int i = width; i-- > 0;) {
            bytes[i] = static_cast<unsigned char>(v & 0xFF);
            v >>= 8;
        }
        return XDR_PUTBYTES(xdrs, reinterpret_cast<const char *>(bytes), width);
    }
    if (xdrs->x_op != XDR_DECODE)
        return TRUE;
    if (!XDR_GETBYTES(xdrs, reinterpret_cast<char *>(bytes), width))
        return FALSE;
    std::uint64_t v = 0;
    for (u_int i = 0; i < width; ++i)
        v = (v << 8) | bytes[i];
    if constexpr (std::is_signed_v<T>) {
        // Moves the field's top bit up to bit 63, then shifts back arithmetically so the sign
        // fills the upper bits. With width 2 the shift is 48, and the bytes FF FE turn from 0xFFFE
        // into -2.
        const unsigned shift = 64 - 8 * width;
        *value = static_cast<T>(static_cast<std::int64_t>(v << shift) >> shift);
    } else {
        *value = static_cast<T>(v);
    }
    return TRUE;
}

} // namespace

bool_t xdr_mac_char(XDR *xdrs, char *value)
{
    return move_bytes(xdrs, value, 1);
}

bool_t xdr_mac_unsigned_char(XDR *xdrs, unsigned char *value)
{
    return move_bytes(xdrs, value, 1);
}

bool_t xdr_mac_short(XDR *xdrs, SInt16 *value)
{
    return move_integer(xdrs, value, 2);
}

bool_t xdr_mac_unsigned_short(XDR *xdrs, UInt16 *value)
{
    return move_integer(xdrs, value, 2);
}

// Two bytes in the stream but 32 bits natively, so a value outside the signed 16-bit range does
// not survive encoding.
bool_t xdr_mac_int(XDR *xdrs, SInt32 *value)
{
    return move_integer(xdrs, value, 2);
}

// Zero-extends on decoding: the bytes FF FE that xdr_mac_int reads as -2 give 65534 here.
bool_t xdr_mac_unsigned_int(XDR *xdrs, UInt32 *value)
{
    return move_integer(xdrs, value, 2);
}

bool_t xdr_mac_long(XDR *xdrs, SInt32 *value)
{
    return move_integer(xdrs, value, 4);
}

bool_t xdr_mac_unsigned_long(XDR *xdrs, UInt32 *value)
{
    return move_integer(xdrs, value, 4);
}

bool_t xdr_mac_Fixed(XDR *xdrs, Fixed *value)
{
    return move_integer(xdrs, value, 4);
}

// An address has no meaning in the other layout, so only its four-byte slot is kept. Encoding
// writes four zero bytes whatever *value holds, and decoding consumes four bytes and stores null.
bool_t xdr_mac_ptr(XDR *xdrs, void **value)
{
    UInt32 word = 0;
    if (!move_integer(xdrs, &word, 4))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        *value = nullptr;
    return TRUE;
}

bool_t xdr_mac_double(XDR *xdrs, double *value)
{
    // The double travels as its 64-bit pattern, so the integer code does the byte ordering. memcpy
    // copies the pattern without converting the number or breaking the aliasing rules.
    std::uint64_t bits = 0;
    if (xdrs->x_op == XDR_ENCODE)
        std::memcpy(&bits, value, sizeof bits);
    if (!move_integer(xdrs, &bits, 8))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        std::memcpy(value, &bits, sizeof bits);
    return TRUE;
}

bool_t xdr_mac_bytes(XDR *xdrs, void *value, u_int n)
{
    return move_bytes(xdrs, value, n);
}

// Encoding writes n zero bytes; decoding reads n bytes and throws them away. Work is done in
// chunks of at most 64, so 150 bytes go as 64, 64 and 22.
bool_t xdr_mac_skip(XDR *xdrs, u_int n)
{
    char scratch[64] = {};
    while (n > 0) {
        const u_int chunk = std::min<u_int>(n, sizeof scratch);
        if (!move_bytes(xdrs, scratch, chunk))
            return FALSE;
        std::memset(scratch, 0, sizeof scratch);
        n -= chunk;
    }
    return TRUE;
}

bool_t xdr_mac_Point(XDR *xdrs, Point *value)
{
    return xdr_mac_short(xdrs, &value->v) && xdr_mac_short(xdrs, &value->h);
}

// The && chain stops at the first field that fails, so a failed decode can leave the earlier
// fields already overwritten. The other struct filters behave the same way.
bool_t xdr_mac_Rect(XDR *xdrs, Rect *value)
{
    return xdr_mac_short(xdrs, &value->top) && xdr_mac_short(xdrs, &value->left) &&
           xdr_mac_short(xdrs, &value->bottom) && xdr_mac_short(xdrs, &value->right);
}

bool_t xdr_mac_RGBColor(XDR *xdrs, RGBColor *value)
{
    return xdr_mac_unsigned_short(xdrs, &value->red) && xdr_mac_unsigned_short(xdrs, &value->green) &&
           xdr_mac_unsigned_short(xdrs, &value->blue);
}

bool_t xdr_mac_HSLColor(XDR *xdrs, HSLColor *value)
{
    return xdr_mac_unsigned_short(xdrs, &value->hue) && xdr_mac_unsigned_short(xdrs, &value->saturation) &&
           xdr_mac_unsigned_short(xdrs, &value->lightness);
}

bool_t xdr_mac_ColorSpec(XDR *xdrs, ColorSpec *value)
{
    return xdr_mac_short(xdrs, &value->value) && xdr_mac_RGBColor(xdrs, &value->rgb);
}

bool_t xdr_mac_ColorInfo(XDR *xdrs, ColorInfo *value)
{
    // xdr_vector applies the filter to a fixed number of elements and puts no count in the stream.
    // The whole record therefore takes 6 + 2 + 2 + 6 = 16 stream bytes.
    return xdr_mac_RGBColor(xdrs, &value->ciRGB) && xdr_mac_short(xdrs, &value->ciUsage) &&
           xdr_mac_short(xdrs, &value->ciTolerance) &&
           xdr_vector(xdrs, reinterpret_cast<char *>(value->ciDataFields), 3, sizeof(SInt16),
                      xdr_mac_proc(xdr_mac_short));
}

bool_t xdr_mac_Bits16(XDR *xdrs, Bits16 *value)
{
    return xdr_vector(xdrs, reinterpret_cast<char *>(*value), 16, sizeof(SInt16), xdr_mac_proc(xdr_mac_short));
}

// Moves all 256 bytes, the length byte and 255 characters, however short the string is. The
// caller's buffer must have that full size.
bool_t xdr_mac_Str255(XDR *xdrs, unsigned char *value)
{
    return move_bytes(xdrs, value, 256);
}

bool_t xdr_mac_BitMap(XDR *xdrs, BitMap *value)
{
    // A local stands in for baseAddr, so encoding leaves the caller's pointer alone. After
    // decoding baseAddr is null, and the caller has to attach the pixels itself.
    void *base = nullptr;
    if (!xdr_mac_ptr(xdrs, &base))
        return FALSE;
    if (xdrs->x_op == XDR_DECODE)
        value->baseAddr = nullptr;
    return xdr_mac_short(xdrs, &value->rowBytes) && xdr_mac_Rect(xdrs, &value->bounds);
}

/* ---- The interpreter -------------------------------------------------------- */

namespace {

/* Nested descriptors deeper than this are taken for a loop. */
constexpr int kMaxDepth = 32;
/* An array longer than this is taken for a malformed descriptor. */
constexpr lg_align_word kMaxCount = 0x1000000;

// Running offsets within one record during a walk, which become its total sizes once finish has
// rounded them. Both start at zero for each record, nested ones included.
struct Sizes {
    std::size_t mac = 0;
    std::size_t native = 0;
    std::size_t align = 1; /* the largest native alignment met */
    bool bits = false;     /* holds a byte run */
};

// Rounds n up to a multiple of a, which must not be zero: 5 with alignment 4 gives 8 / 4 * 4 = 8,
// and 8 stays 8.
std::size_t align_up(std::size_t n, std::size_t a)
{
    return (n + a - 1) / a * a;
}

// Size of one field in the Mac stream, its native size, and the native alignment it needs.
struct Scalar {
    std::size_t mac;
    std::size_t native;
    std::size_t align;
};

// Looks up the layout of a single-value code. Codes without a row return false, which is how
// unknown codes and unsupported array elements get rejected. A code added here needs a matching
// case in Interpreter::value, or it will measure but fail to convert.
bool scalar_of(lg_align_word code, Scalar &s)
{
    switch (code) {
    case kLgAlignDouble:
        s = {8, sizeof(double), alignof(double)};
        return true;
    case kLgAlignShort:
    case kLgAlignUShort:
        s = {2, 2, 2};
        return true;
    case kLgAlignInt:
    case kLgAlignUInt:
    case kLgAlignUInt2:
    case kLgAlignBitWord:
        // Two Mac bytes widen to four native ones, one reason the two sizes of a record differ.
        s = {2, 4, 4};
        return true;
    case kLgAlignLong:
    case kLgAlignULong:
    case kLgAlignULong2:
        s = {4, 4, 4};
        return true;
    case kLgAlignChar:
    case kLgAlignUChar:
    case kLgAlignUChar2:
        s = {1, 1, 1};
        return true;
    case kLgAlignPointer:
        s = {4, sizeof(void *), alignof(void *)};
        return true;
    case kLgAlignBitByte:
        s = {1, 4, 4};
        return true;
    default:
        return false;
    }
}

// Measuring and converting share this one walk, so both compute offsets by the same rules. When
// measuring, the stream and native pointers are null and must not be used; every access to them
// sits behind a measuring() check.
class Interpreter {
public:
    Interpreter(lg_align_mode mode, XDR *xdrs, unsigned char *native) : mode_(mode), xdrs_(xdrs), native_(native) {}

    /* Walks one record whose native image starts at native_base and whose
     * Mac image starts at the current stream position, mac_base bytes from
     * the outermost record's start (for the parity of pad bytes). */
    bool record(const lg_align_word *d, std::size_t native_base, std::size_t mac_base, int depth, Sizes &out)
    {
        if (!d || depth > kMaxDepth)
            return false;
        Sizes s;
        while (*d != kLgAlignEnd) {
            const lg_align_word code = *d++;
            switch (code) {
            case kLgAlignStruct: {
                const auto *nested = reinterpret_cast<const lg_align_word *>(*d);
                // An end code where the nested descriptor's address belongs means the list stops
                // short, so the walk fails before following it.
                if (*d == kLgAlignEnd)
                    return false;
                ++d;
                if (!nested_record(nested, native_base, mac_base, depth, s))
                    return false;
                break;
            }
            case kLgAlignArray:
                if (!array(d, native_base, mac_base, depth, s))
                    return false;
                break;
            case kLgAlignGap: {
                const lg_align_word n = *d;
                // A gap exists only in the native record: the native offset moves on, nothing is
                // read from or written to the stream, and decoding leaves those native bytes as
                // they were.
                if (n <= 0 || n > kMaxCount)
                    return false;
                ++d;
                s.native += static_cast<std::size_t>(n);
                break;
            }
            case kLgAlignBits: {
                const lg_align_word b = *d;
                if (b <= 0 || b > 8 * kMaxCount)
                    return false;
                ++d;
                // Rounds bits up to whole bytes: 10 bits give 17 / 8 = 2 bytes. A run of two or
                // more bytes starts and ends on an even Mac offset, so 20 bits take 3 bytes plus
                // one pad byte in the stream but only 3 natively. A single byte is not padded
                // here.
                const std::size_t bytes = (static_cast<std::size_t>(b) + 7) / 8;
                if (bytes >= 2 && !pad_to_even(mac_base, s))
                    return false;
                if (!move(native_base + s.native, bytes))
                    return false;
                s.mac += bytes;
                s.native += bytes;
                s.bits = true;
                if (bytes >= 2 && (mac_base + s.mac) % 2 && !pad_to_even(mac_base, s))
                    return false;
                break;
            }
            default: {
                Scalar sc;
                if (!scalar_of(code, sc))
                    return false;
                if (!scalar(code, sc, native_base, mac_base, s))
                    return false;
                break;
            }
            }
        }
        finish(mac_base, s);
        // Written only once the walk has reached its end, so an earlier failure leaves the
        // caller's sizes untouched.
        out = s;
        return ok_;
    }

private:
    lg_align_mode mode_;
    XDR *xdrs_;
    unsigned char *native_;
    // Cleared when the closing pad byte in finish fails, since finish itself returns nothing;
    // record hands it back as its result.
    bool ok_ = true;

    bool measuring() const { return mode_ == kLgAlignMeasure; }

    /* One Mac pad byte when the record's Mac offset is odd. */
    bool pad_to_even(std::size_t mac_base, Sizes &s)
    {
        // Parity is judged from the outermost record's start, hence the sum of both offsets.
        if ((mac_base + s.mac) % 2 == 0)
            return true;
        if (!measuring() && !xdr_mac_skip(xdrs_, 1))
            return false;
        ++s.mac;
        return true;
    }

    void finish(std::size_t mac_base, Sizes &s)
    {
        // Rounds the Mac size to even, but leaves an empty record at 0. A long followed by a char
        // takes 5 Mac bytes and becomes 6, while its native size goes from 5 to 8.
        if ((mac_base + s.mac) % 2 && s.mac > 0)
            ok_ = ok_ && pad_to_even(mac_base, s);
        // A byte run raises the record's alignment to at least 4. This must come before the native
        // size is rounded, which uses that alignment.
        if (s.bits)
            s.align = std::max<std::size_t>(s.align, 4);
        s.native = align_up(s.native, s.align);
    }

    bool move(std::size_t native_at, std::size_t bytes)
    {
        if (measuring())
            return true;
        return xdr_mac_bytes(xdrs_, native_ + native_at, static_cast<u_int>(bytes));
    }

    // Both offsets must be aligned before the value moves and advanced after it. For a char
    // followed by a double, the double sits at Mac offset 2 and, where doubles align to 8, at
    // native offset 8; the sizes come to 10 and 16. Native bytes skipped by alignment are not
    // written.
    bool scalar(lg_align_word code, const Scalar &sc, std::size_t native_base, std::size_t mac_base, Sizes &s)
    {
        if (sc.mac >= 2 && !pad_to_even(mac_base, s))
            return false;
        s.native = align_up(s.native, sc.align);
        s.align = std::max(s.align, sc.align);
        if (!measuring() && !value(code, native_ + native_base + s.native))
            return false;
        s.mac += sc.mac;
        s.native += sc.native;
        return true;
    }

    /* Moves one scalar between the stream and the native bytes at p (which
     * need not be aligned: values go through a local). */
    bool value(lg_align_word code, unsigned char *p)
    {
        // Encoding loads the local from p before the filter runs, and decoding stores it only
        // after the filter succeeds, so a failed read leaves p unchanged. The type of local sets
        // how many native bytes are copied and must match the native size in scalar_of.
        auto through = [&](auto local, auto filter) {
            if (xdrs_->x_op == XDR_ENCODE)
                std::memcpy(&local, p, sizeof local);
            if (!filter(xdrs_, &local))
                return false;
            if (xdrs_->x_op == XDR_DECODE)
                std::memcpy(p, &local, sizeof local);
            return true;
        };
        switch (code) {
        case kLgAlignDouble:
            return through(double{}, xdr_mac_double);
        case kLgAlignShort:
            return through(SInt16{}, xdr_mac_short);
        case kLgAlignUShort:
            return through(UInt16{}, xdr_mac_unsigned_short);
        case kLgAlignInt:
            return through(SInt32{}, xdr_mac_int);
        case kLgAlignUInt:
        case kLgAlignUInt2:
        case kLgAlignBitWord:
            return through(UInt32{}, xdr_mac_unsigned_int);
        case kLgAlignLong:
            return through(SInt32{}, xdr_mac_long);
        case kLgAlignULong:
        case kLgAlignULong2:
            return through(UInt32{}, xdr_mac_unsigned_long);
        case kLgAlignChar:
        case kLgAlignUChar:
        case kLgAlignUChar2:
            return xdr_mac_bytes(xdrs_, p, 1);
        case kLgAlignPointer:
            return through(static_cast<void *>(nullptr), xdr_mac_ptr);
        case kLgAlignBitByte: {
            /* One Mac byte; natively a 32-bit integer of which only the low
             * byte goes back. */
            UInt32 local = 0;
            unsigned char byte = 0;
            if (xdrs_->x_op == XDR_ENCODE) {
                std::memcpy(&local, p, sizeof local);
                byte = static_cast<unsigned char>(local & 0xFF);
            }
            if (!xdr_mac_unsigned_char(xdrs_, &byte))
                return false;
            if (xdrs_->x_op == XDR_DECODE) {
                local = byte;
                std::memcpy(p, &local, sizeof local);
            }
            return true;
        }
        default:
            return false;
        }
    }

    bool nested_record(const lg_align_word *nested, std::size_t native_base, std::size_t mac_base, int depth,
                       Sizes &s)
    {
        /* Its alignment and sizes first, so that it is placed as the native
         * compiler places a member of that record type. */
        Interpreter measure(kLgAlignMeasure, nullptr, nullptr);
        Sizes m;
        // Passing depth + 1 lets the nesting limit stop a descriptor that contains itself.
        // Measuring from offset 0 gives the right size because finish leaves a record at 0 or an
        // even Mac size, and a non-empty one is placed at an even offset below.
        if (!measure.record(nested, 0, 0, depth + 1, m))
            return false;
        if (m.mac >= 2 && !pad_to_even(mac_base, s))
            return false;
        // The start is rounded to the nested record's largest alignment, so offsets computed
        // inside it relative to its start stay aligned in the outer record too. A nested alignment
        // of 8 after one char puts the record at native offset 8.
        s.native = align_up(s.native, m.align);
        s.align = std::max(s.align, m.align);
        if (!measuring()) {
            Sizes done;
            if (!record(nested, native_base + s.native, mac_base + s.mac, depth + 1, done))
                return false;
        }
        s.mac += m.mac;
        s.native += m.native;
        return true;
    }

    // Reads the array code's operands: a further array code for a second dimension, the element
    // code, a descriptor address for struct elements, then one count per dimension. d is taken by
    // reference so that record resumes at the code after the last count.
    bool array(const lg_align_word *&d, std::size_t native_base, std::size_t mac_base, int depth, Sizes &s)
    {
        int dimensions = 1;
        while (*d == kLgAlignArray) {
            ++dimensions;
            ++d;
        }
        if (dimensions > 2)
            return false;
        const lg_align_word element = *d++;
        const lg_align_word *nested = nullptr;
        if (element == kLgAlignStruct) {
            nested = reinterpret_cast<const lg_align_word *>(*d);
            if (!nested)
                return false;
            ++d;
        }
        lg_align_word count = 1;
        for (int i = 0; i < dimensions; ++i) {
            const lg_align_word n = *d;
            if (n < 0 || n > kMaxCount)
                return false;
            ++d;
            count *= n;
            // Checked after each factor, so the total is bounded as well as each dimension: 5000
            // by 5000 is refused, because 25,000,000 exceeds 16,777,216.
            if (count > kMaxCount)
                return false;
        }
        if (nested) {
            // Each element goes through nested_record, which applies the Mac padding and native
            // alignment between elements.
            for (lg_align_word i = 0; i < count; ++i)
                if (!nested_record(nested, native_base, mac_base, depth, s))
                    return false;
            return true;
        }
        Scalar sc;
        if (!scalar_of(element, sc))
            return false;
        // An empty array adds no bytes, no padding and no alignment to the record.
        if (count == 0)
            return true;
        // Byte runs get no even padding, so an odd count leaves the next field to pad for itself
        // if it is two or more Mac bytes wide.
        if (sc.mac == 1 && sc.native == 1) {
            /* A run of bytes moves at once. */
            s.align = std::max(s.align, sc.align);
            if (!move(native_base + s.native, static_cast<std::size_t>(count)))
                return false;
            s.mac += static_cast<std::size_t>(count);
            s.native += static_cast<std::size_t>(count);
            return true;
        }
        if (measuring()) {
            /* Elements after the first need no pad: their Mac sizes keep the
             * parity. */
            if (!scalar(element, sc, native_base, mac_base, s))
                return false;
            // Native elements need no fill either, as each scalar's size is a multiple of its
            // alignment. Ten Ints measure 2 + 2 * 9 = 20 Mac bytes and 4 + 4 * 9 = 40 native
            // bytes, the same as the element loop would give.
            s.mac += sc.mac * static_cast<std::size_t>(count - 1);
            s.native += sc.native * static_cast<std::size_t>(count - 1);
            return true;
        }
        for (lg_align_word i = 0; i < count; ++i)
            if (!scalar(element, sc, native_base, mac_base, s))
                return false;
        return true;
    }
};

} // namespace

// Measuring ignores mac, mac_size and native. For a conversion, native must have room for the size
// that measuring reports, since no native length is passed in. The size outputs are optional and
// set only on success, but a conversion that fails midway may already have written part of its
// target.
bool lg_align_convert(lg_align_mode mode, const lg_align_word *descriptor, void *mac, std::size_t mac_size,
                      void *native, std::size_t *native_size_out, std::size_t *mac_size_out)
{
    Sizes s;
    bool ok;
    if (mode == kLgAlignMeasure) {
        Interpreter walk(mode, nullptr, nullptr);
        ok = walk.record(descriptor, 0, 0, 0, s);
    } else {
        // A null mac is accepted only with size 0, which suits a record with no Mac bytes. The
        // upper limit keeps the cast to u_int below from cutting the size short.
        if (!native || (!mac && mac_size > 0) || mac_size > 0xFFFFFFFFu)
            return false;
        XDR xdrs;
        // The memory stream is bounded by mac_size, so a record that needs more Mac bytes makes a
        // filter fail and the walk return false.
        xdrmem_create(&xdrs, static_cast<char *>(mac), static_cast<u_int>(mac_size),
                      mode == kLgAlignToNative ? XDR_DECODE : XDR_ENCODE);
        Interpreter walk(mode, &xdrs, static_cast<unsigned char *>(native));
        ok = walk.record(descriptor, 0, 0, 0, s);
        xdr_destroy(&xdrs);
    }
    if (!ok)
        return false;
    if (native_size_out)
        *native_size_out = s.native;
    if (mac_size_out)
        *mac_size_out = s.mac;
    return true;
}

// Returns 0 for a descriptor that cannot be walked or a size beyond SInt32, but also for an empty
// record, so 0 alone does not tell these apart.
SInt32 lg_align_sizeof(const lg_align_word *descriptor)
{
    std::size_t mac = 0;
    if (!lg_align_convert(kLgAlignMeasure, descriptor, nullptr, 0, nullptr, nullptr, &mac) || mac > 0x7FFFFFFF)
        return 0;
    return static_cast<SInt32>(mac);
}

SInt32 lg_align_native_sizeof(const lg_align_word *descriptor)
{
    std::size_t native = 0;
    if (!lg_align_convert(kLgAlignMeasure, descriptor, nullptr, 0, nullptr, &native, nullptr) || native > 0x7FFFFFFF)
        return 0;
    return static_cast<SInt32>(native);
}

namespace {

// Caps both sizes at 134,217,727, so the casts to SInt32 in the file functions cannot overflow.
bool measure(const lg_align_word *descriptor, std::size_t &mac, std::size_t &native)
{
    return lg_align_convert(kLgAlignMeasure, descriptor, nullptr, 0, nullptr, &native, &mac) &&
           mac <= 0x7FFFFFF && native <= 0x7FFFFFF;
}

/* Grows h to at least n bytes, the new bytes zero. */
OSErr grow_zeroed(Handle h, std::size_t n)
{
    const Size size = GetHandleSize(h);
    if (static_cast<std::size_t>(size) >= n)
        return noErr;
    SetHandleSize(h, static_cast<Size>(n));
    if (MemErr != noErr)
        return MemErr;
    // *h is read again here because resizing can move the block. The old size marks where the new
    // bytes begin.
    std::memset(*h + size, 0, n - static_cast<std::size_t>(size));
    return noErr;
}

/* Converts h's record in the given direction and keeps the bytes behind it. */
OSErr convert_in_place(Handle h, const lg_align_word *descriptor, bool to_native)
{
    std::size_t mac = 0, native = 0;
    if (!measure(descriptor, mac, native))
        return paramErr;
    const std::size_t from = to_native ? mac : native;
    const std::size_t to = to_native ? native : mac;
    // A handle shorter than its record is first extended with zeros, so the missing fields convert
    // as zero and the subtraction for extra cannot go below zero.
    if (OSErr err = grow_zeroed(h, from))
        return err;
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(h));
    const std::size_t extra = size - from;
    // With a 10-byte Mac record, a 16-byte native one and a 14-byte handle, extra is 4 and the
    // unpacked handle becomes 20 bytes. The result is built outside the handle, so a failed
    // conversion does not overwrite the original record.
    std::vector<unsigned char> out(to + extra, 0);
    std::vector<unsigned char> in(reinterpret_cast<unsigned char *>(*h), reinterpret_cast<unsigned char *>(*h) + from);
    bool ok = to_native ? lg_align_convert(kLgAlignToNative, descriptor, in.data(), mac, out.data(), nullptr, nullptr)
                        : lg_align_convert(kLgAlignToMac, descriptor, out.data(), mac, in.data(), nullptr, nullptr);
    if (!ok)
        return paramErr;
    // The trailing bytes must be saved before the resize, which would cut them off when the handle
    // shrinks.
    std::memcpy(out.data() + to, *h + from, extra);
    SetHandleSize(h, static_cast<Size>(to + extra));
    if (MemErr != noErr)
        return MemErr;
    // Dereferences h afresh, since SetHandleSize may have moved the block.
    std::memcpy(*h, out.data(), out.size());
    return noErr;
}

} // namespace

OSErr lg_align_unpack(Handle h, const lg_align_word *descriptor)
{
    if (!h || !*h)
        return nilHandleErr;
    // A handle that already carries a descriptor counts as native, so a second unpack does nothing
    // instead of converting twice. The descriptor given here is not compared with the attached
    // one.
    if (lg_memory_get_align(h))
        return noErr;
    if (OSErr err = convert_in_place(h, descriptor, true))
        return err;
    // Attached only after the conversion succeeds, because lg_align_mac_bytes relies on it to know
    // the layout.
    lg_memory_set_align(h, descriptor);
    return noErr;
}

// Converts whatever the handle holds without looking at its attached descriptor, so the caller
// must pass a handle in native form. Clearing the descriptor afterwards allows it to be unpacked
// again.
OSErr lg_align_pack(Handle h, const lg_align_word *descriptor)
{
    if (!h || !*h)
        return nilHandleErr;
    if (OSErr err = convert_in_place(h, descriptor, false))
        return err;
    lg_memory_set_align(h, nullptr);
    return noErr;
}

// Produces the Mac form of a handle without changing the handle. A null out returns just the size
// needed, so callers can ask first and allocate after. The result is 0 for a null or purged handle
// and -1 for a buffer that is too small or a failed conversion.
SInt32 lg_align_mac_bytes(Handle h, void *out, SInt32 out_size)
{
    if (!h || !*h)
        return 0;
    const Size size = GetHandleSize(h);
    const auto *descriptor = static_cast<const lg_align_word *>(lg_memory_get_align(h));
    // Without a descriptor the contents are taken to be in Mac form and copied as they are.
    if (!descriptor) {
        if (out) {
            if (size > out_size)
                return -1;
            std::memcpy(out, *h, static_cast<std::size_t>(size));
        }
        return size;
    }
    std::size_t mac = 0, native = 0;
    if (!measure(descriptor, mac, native) || static_cast<std::size_t>(size) < native)
        return -1;
    // Bytes behind the record count in full: a 20-byte handle with a 16-byte native record and a
    // 10-byte Mac record gives 10 + 4 = 14.
    const std::size_t extra = static_cast<std::size_t>(size) - native;
    const std::size_t total = mac + extra;
    if (total > 0x7FFFFFFF)
        return -1;
    if (!out)
        return static_cast<SInt32>(total);
    if (total > static_cast<std::size_t>(out_size))
        return -1;
    std::vector<unsigned char> native_copy(reinterpret_cast<unsigned char *>(*h),
                                           reinterpret_cast<unsigned char *>(*h) + native);
    if (!lg_align_convert(kLgAlignToMac, descriptor, out, mac, native_copy.data(), nullptr, nullptr))
        return -1;
    std::memcpy(static_cast<unsigned char *>(out) + mac, *h + native, extra);
    return static_cast<SInt32>(total);
}

// Reads the whole Mac record into a temporary first, so a read error or a short read leaves buffer
// untouched. buffer must hold the descriptor's native size.
OSErr lg_align_fsread(SInt16 refNum, void *buffer, const lg_align_word *descriptor)
{
    std::size_t mac = 0, native = 0;
    if (!buffer || !measure(descriptor, mac, native))
        return paramErr;
    std::vector<unsigned char> bytes(mac);
    SInt32 count = static_cast<SInt32>(mac);
    OSErr err = FSRead(refNum, &count, bytes.data());
    if (err != noErr)
        return err;
    if (static_cast<std::size_t>(count) != mac)
        return eofErr;
    if (!lg_align_convert(kLgAlignToNative, descriptor, bytes.data(), mac, buffer, nullptr, nullptr))
        return paramErr;
    return noErr;
}

OSErr lg_align_fswrite(SInt16 refNum, const void *buffer, const lg_align_word *descriptor)
{
    std::size_t mac = 0, native = 0;
    if (!buffer || !measure(descriptor, mac, native))
        return paramErr;
    std::vector<unsigned char> bytes(mac);
    // lg_align_convert takes a non-const native pointer for both directions, so the const buffer
    // is copied first. The conversion is finished before FSWrite, and a bad descriptor therefore
    // writes nothing to the file.
    std::vector<unsigned char> source(static_cast<const unsigned char *>(buffer),
                                      static_cast<const unsigned char *>(buffer) + native);
    if (!lg_align_convert(kLgAlignToMac, descriptor, bytes.data(), mac, source.data(), nullptr, nullptr))
        return paramErr;
    SInt32 count = static_cast<SInt32>(mac);
    return FSWrite(refNum, &count, bytes.data());
}

/* ---- Descriptors ------------------------------------------------------------ */

const lg_align_word lg_align_STRUCT_ZONE[] = {12, 12, 12, 7, 12, 2, 2, 2, 2, 2, 2, 2, 2, 7, 12, 12, 12, 2, 0};
const lg_align_word lg_align_STRUCT_APPFILE[] = {2, 8, 2, 17, 10, 256, 0};
const lg_align_word lg_align_STRUCT_POINT[] = {2, 2, 0};
// Also nested in the print descriptors below, so a change here alters their sizes as well.
const lg_align_word lg_align_STRUCT_RECT[] = {2, 2, 2, 2, 0};
const lg_align_word lg_align_STRUCT_RGBCOLOR[] = {3, 3, 3, 0};

namespace {

// Stores a descriptor's address as a word, to follow kLgAlignStruct; the interpreter casts it
// back. Such a cast is not a constant expression, so tables using it may be filled during
// start-up, and static initialisers in other source files should not depend on them.
lg_align_word nested(const lg_align_word *descriptor)
{
    return reinterpret_cast<lg_align_word>(descriptor);
}

/* iDev, iVRes, iHRes, rPage. */
const lg_align_word print_info[] = {2, 2, 2, kLgAlignStruct, nested(lg_align_STRUCT_RECT), 0};
/* wDev, iPageV, iPageH, bPort, feed. */
const lg_align_word print_style[] = {3, 2, 2, 9, 9, 0};
/* iRowBytes, iBandV, iBandH, iDevBytes, iBands; bPatScale, bUlThick,
 * bUlOffset, bUlShadow, scan, bXInfoX. */
const lg_align_word print_xinfo[] = {2, 2, 2, 2, 2, 9, 9, 9, 9, 9, 9, 0};
/* iFstPage, iLstPage, iCopies, bJDocLoop, fFromUsr, pIdleProc, pFileName,
 * iFileVol, bFileVers, bJobX. */
const lg_align_word print_job[] = {2, 2, 2, 9, 10, 12, 12, 2, 9, 9, 0};
/* jobFlags, setupFlags, printExtension, pageSizeIndex, stlWDev,
 * stlSetupFlags, and the twelve words nobody uses yet. */
const lg_align_word print_private[] = {3, 3, 12, 2, 3, 3, kLgAlignArray, 2, 12, 0};

} // namespace

// Each kLgAlignStruct is followed by the address of its descriptor, and the entries must stay in
// Mac field order, since the walk derives offsets from that order alone. print_info can appear
// twice because the walk only reads descriptors.
const lg_align_word lg_align_STRUCT_TPRINT[] = {2,
                                                kLgAlignStruct, nested(print_info),
                                                kLgAlignStruct, nested(lg_align_STRUCT_RECT),
                                                kLgAlignStruct, nested(print_style),
                                                kLgAlignStruct, nested(print_info),
                                                kLgAlignStruct, nested(print_xinfo),
                                                kLgAlignStruct, nested(print_job),
                                                kLgAlignStruct, nested(print_private),
                                                0};
