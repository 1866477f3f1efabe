/* Apple event descriptors, lists, records, arrays, and events with their
 * attributes and parameters.
 *
 * A list or record handle is a 16-byte header (cached index, cached offset,
 * first-item offset, own type) and the flat list: item count, factored
 * size, the factored header padded to even, then the items. Every walk over
 * items is bounded by the handle, so data that was corrupted after it was
 * made answers errAECorruptData instead of reading past the block. */
#include "toolbox/core/appleevents.h"

#include "toolbox/core/hlevents.h"

#include <mac/Memory.h>
#include <mac/PPCToolbox.h>

#include <cstring>
#include <vector>

namespace {

/* The list header, native words. */
struct ListHeader {
    // In a list or record this word and the next are written as zero; item_at() keeps a running
    // position for events alone.
    UInt32 cacheIndex;
    UInt32 cacheOffset;
    // Must agree with the factored size in the flat list, or open_view() answers errAECorruptData.
    // An unfactored list has 16 + 8 = 24 here, one with 10 factored bytes has 34.
    UInt32 firstOffset;
    OSType ownType;
};
enum : Size { kListHeader = static_cast<Size>(sizeof(ListHeader)) };
static_assert(sizeof(ListHeader) == 16, "the list header is four words");

// An internal descriptor type: meta_of() puts it on an event's own handle so that the item code
// can walk the attributes as it walks parameters.
constexpr OSType kMeta = 0x6D657461;       /* 'meta' */
// Marker and version follow the padded address and come before the first attribute; the terminator
// closes the attributes, and the parameters start right after it.
constexpr OSType kMarker = 0x61657674;     /* 'aevt' */
constexpr UInt32 kVersion = 0x00010001;
constexpr OSType kTerminator = 0x3B3B3B3B; /* ";;;;" */
constexpr OSType kEnum = typeEnumerated;

// Meta and Event are two views of the same handle: the attributes and the parameters of one event.
enum class Kind { Meta, Event, List, Record };

// A negative size from a bad handle becomes 0, so the bounds checks fail instead of counting with
// a negative length.
Size handle_size(Handle h)
{
    const Size n = GetHandleSize(h);
    return n < 0 ? 0 : n;
}

// Called when an allocation gave no handle. The fallback makes sure that such a failure is not
// answered as noErr, even if MemError() reports nothing.
OSErr mem_error(OSErr fallback = memFullErr)
{
    const OSErr e = MemError();
    return e != noErr ? e : fallback;
}

/* Replaces old_len bytes at offset by new_len bytes, on the unlocked
 * handle. */
OSErr splice(Handle h, Size offset, Size old_len, const void *data, Size new_len)
{
    const Size size = handle_size(h);
    if (offset < 0 || old_len < 0 || new_len < 0 || offset + old_len > size)
        return errAECorruptData;
    const SInt8 state = HGetState(h);
    // A locked block may be unable to grow in place, so it is unlocked for the resize; the old
    // state comes back at the end, on failure too.
    HUnlock(h);
    const Size tail = size - offset - old_len;
    OSErr err = noErr;
    // Growing must enlarge the block before the tail moves up, and shrinking must move the tail
    // down before the block is cut. Replacing 4 bytes at 24 by 8 in a 40-byte handle first makes
    // it 44, then moves 12 bytes from 28 to 32.
    if (new_len > old_len) {
        SetHandleSize(h, size + new_len - old_len);
        err = MemError();
        // The handle is dereferenced afresh here because the resize may have moved the block. For
        // the same reason the new data must not lie inside the handle; put_item() passes a buffer
        // of its own.
        if (err == noErr)
            std::memmove(*h + offset + new_len, *h + offset + old_len, static_cast<std::size_t>(tail));
    } else if (new_len < old_len) {
        std::memmove(*h + offset + new_len, *h + offset + old_len, static_cast<std::size_t>(tail));
        SetHandleSize(h, size + new_len - old_len);
        err = MemError();
    }
    if (err == noErr && new_len > 0)
        std::memcpy(*h + offset, data, static_cast<std::size_t>(new_len));
    HSetState(h, state);
    return err;
}

// Sorts a descriptor by its type alone and leaves the checks of the content to open_view(). A
// missing or emptied handle is no container.
bool kind_of(const AEDesc *d, Kind *kind)
{
    if (!d || !d->dataHandle || !*d->dataHandle)
        return false;
    switch (d->descriptorType) {
    case kMeta:
        *kind = Kind::Meta;
        return true;
    case typeAppleEvent:
        *kind = Kind::Event;
        return true;
    case typeAEList:
        *kind = Kind::List;
        return true;
    case typeAERecord:
        *kind = Kind::Record;
        return true;
    default:
        return false;
    }
}

/* The item area of a descriptor, as its layout says. */
struct View {
    Handle h = nullptr;
    Kind kind = Kind::List;
    // Items start with a four-byte keyword: records, parameters and attributes have it, plain
    // lists do not.
    bool keyed = false;
    Size base = 0;   /* first item */
    Size end = 0;    /* end of the item area */
    SInt32 count = 0;
    Size fsize = 0;  /* factored size */
    OSType ftype = 0;
    Size fcommon = 0; /* common data size (factored size 8 and more) */
    Size fdata = 0;   /* offset of the common data bytes */
    Size flen = 0;    /* their count */
    Size head = 0;    /* bytes before the size word, or before the data when the stride is fixed */
    Size stride = 0;  /* 0 = variable */
};

// Must hold before a header field is read; the header fields are then all inside the handle.
bool event_header_fits(Handle h)
{
    return handle_size(h) >= kAEHeaderSize;
}

/* The factoring part of a flat list starting at 'flat' (its count word);
 * false when it is malformed. */
bool read_factoring(Handle h, Size flat, Size end, bool keyed, View *v)
{
    if (flat + 8 > end)
        return false;
    v->count = lg_ae_read<SInt32>(h, flat);
    v->fsize = lg_ae_read<SInt32>(h, flat + 4);
    // The factored size is 0 (nothing shared), 4 (the type is shared), or 8 and more (type, data
    // size and possibly leading bytes are shared). 1 to 3 and 5 to 7 would cut a word in half.
    if (v->count < 0 || v->fsize < 0 || (v->fsize > 0 && v->fsize < 4) || (v->fsize > 4 && v->fsize < 8))
        return false;
    if (flat + 8 + lg_ae_even(v->fsize) > end)
        return false;
    v->base = flat + 8 + lg_ae_even(v->fsize);
    // The head holds what stands before the data or its size word: 4 bytes of keyword if keyed,
    // and 4 of type if the type is not factored. An unfactored record thus has 8, a list with a
    // factored type 0.
    v->head = keyed ? 4 : 0;
    if (v->fsize >= 4)
        v->ftype = lg_ae_read<OSType>(h, flat + 8);
    else
        v->head += 4;
    // The common size counts an item's whole data, shared bytes included. A factored size of 10
    // and a common size of 6 mean 2 shared bytes in the header and 4 bytes stored with each list
    // item.
    if (v->fsize >= 8) {
        v->fcommon = lg_ae_read<SInt32>(h, flat + 12);
        v->fdata = flat + 16;
        v->flen = v->fsize - 8;
        if (v->fcommon < v->flen)
            return false;
        Size stride = v->head + v->fcommon - v->flen;
        // Fixed items are padded to even, so 3 bytes take 4, but one-byte items stay packed side
        // by side.
        if (stride != 1)
            stride = lg_ae_even(stride);
        v->stride = stride;
    }
    return true;
}

/* Opens the item area of a list, record, event or 'meta'. Reading calls the
 * 'blck' handler while a reply is pending. */
OSErr open_view(const AEDesc *d, bool reading, View *v)
{
    Kind kind;
    if (!kind_of(d, &kind))
        return errAENotAEDesc;
    Handle h = d->dataHandle;
    v->h = h;
    v->kind = kind;
    const Size size = handle_size(h);
    if (kind == Kind::List || kind == Kind::Record) {
        v->keyed = kind == Kind::Record;
        if (size < kListHeader)
            return errAECorruptData;
        const Size first = lg_ae_read<UInt32>(h, offsetof(ListHeader, firstOffset));
        // The first-item offset is stored as well as derived; a mismatch means that header and
        // factoring do not belong together.
        if (!read_factoring(h, kListHeader, size, v->keyed, v) || v->base != first)
            return errAECorruptData;
        v->end = size;
        return noErr;
    }
    if (!event_header_fits(h))
        return errAECorruptData;
    if (lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount)) < 0)
        return errAECorruptData;
    // A reply may still be on its way when someone reads it. The block handler gets its chance,
    // and the flag is then read again, as the handler may have changed the event. Writers pass
    // reading as false and do not wait.
    if (reading && lg_ae_read<UInt8>(h, LG_AE_FIELD(replyPending))) {
        lg_ae_call_special(keyBlockFunction, d);
        if (lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount)) < 0)
            return errAECorruptData;
        if (lg_ae_read<UInt8>(h, LG_AE_FIELD(replyPending)))
            return errAEReplyNotArrived;
    }
    v->keyed = true;
    // Parameters and attributes are not factored: keyword and type, 8 bytes, then the size word
    // and the data.
    v->head = 8;
    const Size params = lg_ae_read<UInt32>(h, LG_AE_FIELD(paramOffset));
    if (kind == Kind::Event) {
        v->base = params;
        v->end = handle_size(h);
        v->count = lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount));
    } else {
        // The attributes begin after the header, the padded address and the 8 bytes of marker and
        // version. They end 4 bytes before the parameters, where the terminator stands; with no
        // attributes, base and end are equal.
        const Size marker = kAEHeaderSize + lg_ae_even(lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)));
        v->base = marker + 8;
        v->end = params - 4;
        v->count = static_cast<SInt32>(lg_ae_read<UInt32>(h, LG_AE_FIELD(attrCount)));
    }
    if (v->base < kAEHeaderSize || v->end < v->base || v->end > size || v->count < 0)
        return errAECorruptData;
    return noErr;
}

/* One item, decoded. */
struct Item {
    Size off = 0;
    Size len = 0;
    AEKeyword key = 0;
    DescType type = 0;
    Size data = 0; /* offset of the data (without the common bytes) */
    Size dlen = 0;
};

// Reads the item at an offset and checks each part against the end of the area before it is used.
// The data range leaves out factored leading bytes, which item_bytes() puts back.
OSErr decode(const View &v, Size off, Item *it)
{
    it->off = off;
    if (off < v.base || off + v.head > v.end)
        return errAECorruptData;
    it->key = v.keyed ? lg_ae_read<AEKeyword>(v.h, off) : 0;
    it->type = v.fsize >= 4 ? v.ftype : lg_ae_read<DescType>(v.h, off + (v.keyed ? 4 : 0));
    // With a fixed stride there is no size word; length and data size follow from the factoring.
    if (v.stride) {
        it->data = off + v.head;
        it->dlen = v.fcommon - v.flen;
        it->len = v.stride;
    } else {
        if (off + v.head + 4 > v.end)
            return errAECorruptData;
        const SInt32 n = lg_ae_read<SInt32>(v.h, off + v.head);
        if (n < 0)
            return errAECorruptData;
        it->data = off + v.head + 4;
        it->dlen = n;
        // The step to the next item includes the pad byte, the data length does not: 5 bytes in an
        // unfactored list take 4 + 4 + 6 = 14 and report 5.
        it->len = v.head + 4 + lg_ae_even(n);
    }
    // Written as a subtraction so that a huge stored size is compared with the room left, without
    // adding it to the offset.
    if (it->len > v.end - off)
        return errAECorruptData;
    return noErr;
}

// Clears the two cache words at the start of the handle. After a splice a remembered offset could
// point into the middle of an item, so put_item() and the other writers call this once the bytes
// have moved.
void reset_cache(Handle h)
{
    lg_ae_write<UInt32>(h, 0, 0);
    lg_ae_write<UInt32>(h, 4, 0);
}

/* Item by 1-based index. */
OSErr item_at(const View &v, SInt32 index, Item *it)
{
    if (index < 1 || index > v.count)
        return errAEDescNotFound;
    // Fixed items are found by arithmetic, without a walk: base 34 and stride 4 put item 3 at 42.
    // The product is made in 64 bits so that a large index cannot wrap before the check.
    if (v.stride) {
        const std::int64_t off = v.base + static_cast<std::int64_t>(index - 1) * v.stride;
        if (off + v.stride > v.end)
            return errAECorruptData;
        return decode(v, static_cast<Size>(off), it);
    }
    SInt32 i = 1;
    Size off = v.base;
    // Asking for parameters 1, 2, 3 in turn would walk from the start each time, so an event
    // remembers the last place. It helps forward only: with 3 cached, a request for 5 starts at 3,
    // one for 2 starts at 1.
    if (v.kind == Kind::Event) {
        const SInt32 ci = static_cast<SInt32>(lg_ae_read<UInt32>(v.h, LG_AE_FIELD(cacheIndex)));
        const Size co = lg_ae_read<UInt32>(v.h, LG_AE_FIELD(cacheOffset));
        if (ci >= 1 && ci <= index && co >= v.base && co < v.end) {
            i = ci;
            off = co;
        }
    }
    for (;; ++i) {
        const OSErr err = decode(v, off, it);
        if (err != noErr)
            return err;
        if (i == index)
            break;
        // Items vary in length, so the next offset is known only after the current one is decoded.
        off += it->len;
    }
    if (v.kind == Kind::Event) {
        lg_ae_write<UInt32>(v.h, LG_AE_FIELD(cacheIndex), static_cast<UInt32>(index));
        lg_ae_write<UInt32>(v.h, LG_AE_FIELD(cacheOffset), static_cast<UInt32>(it->off));
    }
    return noErr;
}

/* Item by keyword; *index gets its position. */
OSErr item_by_key(const View &v, AEKeyword key, Item *it, SInt32 *index)
{
    // Walks from the first item, so with a repeated keyword the first one is found.
    // errAEDescNotFound means that the whole area was walked without a match; put_item() relies on
    // it to tell a new keyword from damaged data.
    Size off = v.base;
    for (SInt32 i = 1; i <= v.count; ++i) {
        const OSErr err = decode(v, off, it);
        if (err != noErr)
            return err;
        if (it->key == key) {
            *index = i;
            if (v.kind == Kind::Event) {
                lg_ae_write<UInt32>(v.h, LG_AE_FIELD(cacheIndex), static_cast<UInt32>(i));
                lg_ae_write<UInt32>(v.h, LG_AE_FIELD(cacheOffset), static_cast<UInt32>(off));
            }
            return noErr;
        }
        off += it->len;
    }
    return errAEDescNotFound;
}

/* ---- Read bits of an event's parameters ---------------------------------- */

void dispose_read_bits(Handle h)
{
    // Up to 32 parameters the field is itself the bit map; above that it holds a handle to one.
    // The count decides which, so this must run before the parameter count is changed.
    const SInt32 count = lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount));
    const std::uintptr_t bits = lg_ae_read<std::uintptr_t>(h, LG_AE_FIELD(readBits));
    if (count > 32 && bits)
        DisposeHandle(reinterpret_cast<Handle>(bits));
    lg_ae_write<std::uintptr_t>(h, LG_AE_FIELD(readBits), 0);
}

// Records that a parameter was fetched, for the search for missed keywords. Parameter 10 is bit 9:
// in the field itself, or in byte 1, bit 1 of the handle.
void mark_read(Handle h, SInt32 index)
{
    const SInt32 count = lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount));
    if (index < 1 || index > count)
        return;
    const UInt32 bit = static_cast<UInt32>(index - 1);
    std::uintptr_t bits = lg_ae_read<std::uintptr_t>(h, LG_AE_FIELD(readBits));
    if (count <= 32) {
        lg_ae_write<std::uintptr_t>(h, LG_AE_FIELD(readBits), bits | (std::uintptr_t{1} << bit));
        return;
    }
    // The bit map for more than 32 parameters is made at the first read; 33 parameters need 5
    // bytes. If there is no memory the read goes unrecorded and the fetch still succeeds.
    if (!bits) {
        Handle b = NewHandleClear((count + 7) / 8);
        if (!b)
            return;
        bits = reinterpret_cast<std::uintptr_t>(b);
        lg_ae_write<std::uintptr_t>(h, LG_AE_FIELD(readBits), bits);
    }
    Handle b = reinterpret_cast<Handle>(bits);
    if (static_cast<Size>(bit / 8) < handle_size(b))
        (*b)[bit / 8] = static_cast<char>((*b)[bit / 8] | (1 << (bit % 8)));
}

// The index must lie within 1 and the parameter count. Without a bit map handle on a large event
// nothing was read yet.
bool was_read(Handle h, SInt32 index)
{
    const SInt32 count = lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount));
    const UInt32 bit = static_cast<UInt32>(index - 1);
    const std::uintptr_t bits = lg_ae_read<std::uintptr_t>(h, LG_AE_FIELD(readBits));
    if (count <= 32)
        return (bits >> bit) & 1;
    if (!bits)
        return false;
    Handle b = reinterpret_cast<Handle>(bits);
    return static_cast<Size>(bit / 8) < handle_size(b) && ((*b)[bit / 8] >> (bit % 8)) & 1;
}

/* ---- Whole flat lists ---------------------------------------------------- */

/* A flat list (count word first) that ends exactly at 'size'. */
OSErr check_flat(Handle h, Size flat, Size size, bool keyed)
{
    // Builds a view by hand, because the 16-byte header is not written yet when make_desc() calls
    // this.
    View v;
    v.h = h;
    v.kind = keyed ? Kind::Record : Kind::List;
    v.keyed = keyed;
    if (!read_factoring(h, flat, size, keyed, &v))
        return errAECorruptData;
    v.end = size;
    // Fixed items must fill the area exactly: three items of stride 4 need 12 bytes, neither more
    // nor fewer.
    if (v.stride) {
        if (static_cast<std::int64_t>(v.count) * v.stride != v.end - v.base)
            return errAECorruptData;
        return noErr;
    }
    Size off = v.base;
    for (SInt32 i = 0; i < v.count; ++i) {
        Item it;
        if (decode(v, off, &it) != noErr)
            return errAECorruptData;
        off += it.len;
    }
    // Bytes left over after the last item are as wrong as missing ones.
    return off == v.end ? static_cast<OSErr>(noErr) : static_cast<OSErr>(errAECorruptData);
}

/* A descriptor over data bytes: lists and records get their header. */
OSErr make_desc(DescType type, const void *data, Size size, AEDesc *result)
{
    // The result is a null descriptor until the work has succeeded, so a caller may dispose it
    // after a failure too.
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    if (type == typeNull)
        return noErr;
    // The bytes come without the 16-byte header, as desc_bytes() gives them. They are copied
    // behind room for it and checked first; only then is the factored size read to compute the
    // first-item offset.
    if (type == typeAEList || type == typeAERecord) {
        Handle h = NewHandle(kListHeader + size);
        if (!h)
            return mem_error();
        if (size)
            std::memcpy(*h + kListHeader, data, static_cast<std::size_t>(size));
        const OSErr err = check_flat(h, kListHeader, kListHeader + size, type == typeAERecord);
        if (err != noErr) {
            DisposeHandle(h);
            return err;
        }
        const SInt32 fsize = lg_ae_read<SInt32>(h, kListHeader + 4);
        lg_ae_write<ListHeader>(h, 0, ListHeader{0, 0, static_cast<UInt32>(kListHeader + 8 + lg_ae_even(fsize)), type});
        result->descriptorType = type;
        result->dataHandle = h;
        return noErr;
    }
    // Event bytes include their header, unlike those of a list, so anything shorter than the
    // header cannot be an event.
    if (type == typeAppleEvent && size < kAEHeaderSize)
        return errAENotAppleEvent;
    Handle h = NewHandle(size);
    if (!h)
        return mem_error();
    if (size)
        std::memcpy(*h, data, static_cast<std::size_t>(size));
    if (type == typeAppleEvent) {
        /* The copied header's links and bits mean nothing in this handle. */
        lg_ae_write<Handle>(h, LG_AE_FIELD(nextWaiting), nullptr);
        // Left in place, a bit map handle of the source event would belong to two events, and
        // disposing both would free it twice.
        lg_ae_write<std::uintptr_t>(h, LG_AE_FIELD(readBits), 0);
        lg_ae_write<Handle>(h, LG_AE_FIELD(previousCurrent), nullptr);
        lg_ae_write<UInt8>(h, LG_AE_FIELD(inDispatch), 0);
        // Counts and offsets are worked out again from the items, so the values in the copied
        // header are not relied on.
        const OSErr err = lg_ae_validate(h);
        if (err != noErr) {
            DisposeHandle(h);
            return err;
        }
    }
    result->descriptorType = type;
    result->dataHandle = h;
    return noErr;
}

/* The bytes a descriptor contributes as an item: a list or record without
 * its header. */
OSErr desc_bytes(const AEDesc *d, std::vector<UInt8> *out)
{
    // Copies the bytes out, so later changes to either handle do not touch them. A descriptor
    // without data gives an empty vector and noErr.
    out->clear();
    if (!d)
        return paramErr;
    if (!d->dataHandle || !*d->dataHandle)
        return noErr;
    Size skip = 0;
    const Size n = handle_size(d->dataHandle);
    if (d->descriptorType == typeAEList || d->descriptorType == typeAERecord) {
        if (n < kListHeader)
            return errAECorruptData;
        skip = kListHeader;
    }
    out->assign(reinterpret_cast<UInt8 *>(*d->dataHandle) + skip, reinterpret_cast<UInt8 *>(*d->dataHandle) + n);
    return noErr;
}

/* An item's full data: the common factored bytes, then its own. */
void item_bytes(const View &v, const Item &it, std::vector<UInt8> *out)
{
    out->clear();
    const UInt8 *p = reinterpret_cast<UInt8 *>(*v.h);
    // With 2 shared bytes and 4 of its own, an item comes out as 6 bytes, the size its container
    // declares.
    if (v.stride && v.flen)
        out->insert(out->end(), p + v.fdata, p + v.fdata + v.flen);
    out->insert(out->end(), p + it.data, p + it.data + it.dlen);
}

/* ---- Getting ------------------------------------------------------------- */

/* An item or synthesized value delivered to a pointer caller. */
OSErr deliver_ptr(DescType type, const std::vector<UInt8> &bytes, DescType desired, DescType *typeCode,
                  void *dataPtr, Size maximumSize, Size *actualSize)
{
    // Type and size are cleared at once, so an early return leaves no stale values with the
    // caller.
    if (typeCode)
        *typeCode = typeNull;
    if (actualSize)
        *actualSize = 0;
    std::vector<UInt8> out;
    DescType got = type;
    if (desired != type && desired != typeWildCard) {
        // Without its handle a list or record is no use to a pointer caller, so neither can be
        // asked for by coercion.
        if (desired == typeAEList || desired == typeAERecord)
            return errAEWrongDataType;
        AEDesc src{}, dst{};
        OSErr err = make_desc(type, bytes.data(), static_cast<Size>(bytes.size()), &src);
        if (err == noErr)
            err = lg_ae_aecoercedesc(&src, desired, &dst);
        // Both temporaries are disposed on failure as well; make_desc() leaves a null descriptor
        // then, and disposing that does nothing.
        lg_ae_aedisposedesc(&src);
        if (err == noErr)
            err = desc_bytes(&dst, &out);
        got = dst.descriptorType;
        lg_ae_aedisposedesc(&dst);
        if (err != noErr)
            return err;
    } else {
        out = bytes;
    }
    const Size full = static_cast<Size>(out.size());
    // A short buffer is no error: 10 bytes into a buffer of 4 copies 4 and reports an actual size
    // of 10, which tells the caller that data was cut.
    if (dataPtr && maximumSize > 0 && full > 0)
        std::memcpy(dataPtr, out.data(), static_cast<std::size_t>(full < maximumSize ? full : maximumSize));
    if (typeCode)
        *typeCode = got;
    if (actualSize)
        *actualSize = full;
    return noErr;
}

// As deliver_ptr(), but the caller gets a new descriptor to dispose. A record comes out as a
// record or not at all; with its own type or the wildcard it is rebuilt with a header.
OSErr deliver_desc(DescType type, const std::vector<UInt8> &bytes, DescType desired, AEDesc *result)
{
    AEDesc src{};
    if (desired != type && desired != typeWildCard) {
        if (type == typeAERecord)
            return errAECoercionFail;
        OSErr err = make_desc(type, bytes.data(), static_cast<Size>(bytes.size()), &src);
        if (err == noErr)
            err = lg_ae_aecoercedesc(&src, desired, result);
        lg_ae_aedisposedesc(&src);
        return err;
    }
    return make_desc(type, bytes.data(), static_cast<Size>(bytes.size()), result);
}

/* Looks an item up by index (by_key false) or keyword. */
OSErr find_item(const AEDesc *d, bool by_key, SInt32 index, AEKeyword key, bool mark, View *v, Item *it,
                SInt32 *position = nullptr)
{
    OSErr err = open_view(d, true, v);
    if (err != noErr)
        return err;
    // A lookup by keyword overwrites this with the position found, since the read bits go by
    // position and not by keyword.
    SInt32 at = index;
    err = by_key ? item_by_key(*v, key, it, &at) : item_at(*v, index, it);
    if (err != noErr)
        return err;
    // Only parameters have read bits. The callers that merely ask for a size pass mark as false,
    // so asking does not count as reading.
    if (mark && v->kind == Kind::Event)
        mark_read(v->h, at);
    if (position)
        *position = at;
    return noErr;
}

// Clears the fields without disposing what they held. The getters use it on their result before
// work starts, so the old content must not be something the caller still needs.
void null_desc(AEDesc *d)
{
    if (d) {
        d->descriptorType = typeNull;
        d->dataHandle = nullptr;
    }
}

/* ---- Put, replace and delete -------------------------------------------- */

OSErr put_item(const AEDesc *d, bool by_key, SInt32 index, AEKeyword key, bool remove, DescType type,
               const void *data, Size size)
{
    // One routine for adding, replacing and deleting in all four kinds. It finds the slot, builds
    // the new item in a buffer, swaps the bytes with splice(), then brings counts and offsets in
    // line. Refusals come before the handle is changed.
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    View v;
    OSErr err = open_view(d, false, &v);
    if (err != noErr)
        return err;
    Handle h = v.h;
    if (by_key && v.kind == Kind::List)
        return errAEWrongDataType;

    /* The slot: an existing item to replace (or delete), or an insertion
     * point. */
    Item old;
    bool replace = false;
    // New items go at the end unless the keyword search below decides otherwise.
    Size at = v.end;
    // A known keyword is replaced in its place, an unknown one is added at the end. The direct
    // object is the exception: when new to an event it goes in front of the other parameters.
    if (by_key) {
        SInt32 pos = 0;
        err = item_by_key(v, key, &old, &pos);
        if (err == noErr)
            replace = true;
        else if (err != errAEDescNotFound)
            return err;
        else if (remove)
            return errAEDescNotFound;
        else if (v.kind == Kind::Event && key == keyDirectObject)
            at = v.base;
    } else {
        // Index 0 and count + 1 both append: with 3 items, 1 to 3 replace, 0 and 4 add a fourth, 5
        // is refused.
        if (index < 0 || index > v.count + 1)
            return errAEIllegalIndex;
        if (index >= 1 && index <= v.count) {
            err = item_at(v, index, &old);
            if (err != noErr)
                return err;
            replace = true;
            // Replacing by index keeps the keyword the item had, as the caller of such a put gives
            // none.
            key = old.key;
        } else if (remove) {
            return errAEIllegalIndex;
        } else if (v.keyed) {
            // A new item in a keyed container needs a keyword, and an index cannot supply one.
            return errAEWrongDataType;
        }
    }

    std::vector<UInt8> entry;
    if (!remove) {
        // Shared type, size and leading bytes are stored once for the whole list, so an item that
        // differs in any of them cannot be held.
        if (v.fsize >= 4 && type != v.ftype)
            return errAEBadListItem;
        Size own = size;
        const UInt8 *bytes = static_cast<const UInt8 *>(data);
        if (v.fsize >= 8) {
            if (size != v.fcommon)
                return errAEBadListItem;
            if (v.flen && std::memcmp(bytes, *h + v.fdata, static_cast<std::size_t>(v.flen)) != 0)
                return errAEBadListItem;
            // The shared bytes are checked above and then skipped; only the item's own part is
            // stored.
            bytes += v.flen;
            own = size - v.flen;
        }
        auto word = [&entry](UInt32 w) {
            const UInt8 *p = reinterpret_cast<const UInt8 *>(&w);
            entry.insert(entry.end(), p, p + 4);
        };
        if (v.keyed)
            word(key);
        // The words follow the order decode() expects: keyword, type, size, each left out when the
        // container or the factoring makes it needless.
        if (v.fsize < 4)
            word(type);
        if (v.fsize < 8)
            word(static_cast<UInt32>(own));
        if (own)
            entry.insert(entry.end(), bytes, bytes + own);
        // Pads to the stride or to even. The words before the data make a multiple of 4, so the
        // data's own parity decides: 5 bytes behind type and size give 13, padded to 14.
        const Size want = v.stride ? v.stride : static_cast<Size>(entry.size()) + (own & 1);
        entry.resize(static_cast<std::size_t>(want), 0);
    }

    // The bits go by position and the count tells how they are stored; both may change below. The
    // cost is that all parameters of the event count as unread after a put or delete.
    if (v.kind == Kind::Event)
        dispose_read_bits(h);
    const Size off = replace ? old.off : at;
    const Size old_len = replace ? old.len : 0;
    err = splice(h, off, old_len, entry.data(), static_cast<Size>(entry.size()));
    if (err != noErr)
        return err;
    reset_cache(h);
    const SInt32 delta = remove ? -1 : (replace ? 0 : 1);
    // Negative when the item shrinks or goes: replacing a 14-byte item by one of 12 gives -2.
    const Size grown = static_cast<Size>(entry.size()) - old_len;
    switch (v.kind) {
    case Kind::List:
    case Kind::Record:
        lg_ae_write<SInt32>(h, kListHeader, v.count + delta);
        break;
    case Kind::Event:
        lg_ae_write<SInt32>(h, LG_AE_FIELD(paramCount), v.count + delta);
        break;
    // Attributes lie before the parameters in the same handle, so their offset must move by as
    // many bytes as the attributes grew or shrank.
    case Kind::Meta:
        lg_ae_write<UInt32>(h, LG_AE_FIELD(attrCount), static_cast<UInt32>(v.count + delta));
        lg_ae_write<UInt32>(h, LG_AE_FIELD(paramOffset),
                            static_cast<UInt32>(lg_ae_read<UInt32>(h, LG_AE_FIELD(paramOffset)) + grown));
        break;
    }
    return noErr;
}

// The value stays the caller's: its bytes are copied, and a nested list or record goes in without
// its 16-byte header.
OSErr put_desc(const AEDesc *d, bool by_key, SInt32 index, AEKeyword key, const AEDesc *value)
{
    if (!value)
        return paramErr;
    std::vector<UInt8> bytes;
    const OSErr err = desc_bytes(value, &bytes);
    if (err != noErr)
        return err;
    return put_item(d, by_key, index, key, false, value->descriptorType, bytes.data(),
                    static_cast<Size>(bytes.size()));
}

/* ---- Attributes ---------------------------------------------------------- */

bool event_of(const AppleEvent *e)
{
    // Checked before an attribute is touched, since the attribute code reads header fields
    // directly.
    return e && e->descriptorType == typeAppleEvent && e->dataHandle && *e->dataHandle &&
           event_header_fits(e->dataHandle);
}

// The result borrows the event's handle and must not be disposed.
AEDesc meta_of(const AppleEvent *e)
{
    return AEDesc{kMeta, e->dataHandle};
}

// Maps the attributes that live in fixed four-byte header fields to their offset and type. Reading
// and writing both ask here first, so these keys do not become entries among the attributes.
bool header_attribute(AEKeyword key, std::size_t *offset, DescType *type)
{
    switch (key) {
    case keyEventClassAttr:
        *offset = LG_AE_FIELD(eventClass);
        *type = typeType;
        return true;
    case keyEventIDAttr:
        *offset = LG_AE_FIELD(eventID);
        *type = typeType;
        return true;
    case keyReturnIDAttr:
        *offset = LG_AE_FIELD(returnID);
        *type = typeLongInteger;
        return true;
    case keyRefconAttr:
        *offset = LG_AE_FIELD(refcon);
        *type = typeLongInteger;
        return true;
    default:
        return false;
    }
}

// Gives the value's bytes in native order, as the item data is kept.
template <typename T>
std::vector<UInt8> bytes_of(T v)
{
    const UInt8 *p = reinterpret_cast<const UInt8 *>(&v);
    return std::vector<UInt8>(p, p + sizeof v);
}

// Names are Pascal strings, compared by length and then by content; the length is capped at 32 so
// that a bad length byte cannot run past the name.
bool same_port(const PPCPortRec &a, const PPCPortRec &b)
{
    return a.name[0] == b.name[0] && std::memcmp(a.name + 1, b.name + 1, a.name[0] > 32 ? 32 : a.name[0]) == 0 &&
           std::memcmp(a.u.portTypeStr, b.u.portTypeStr, sizeof a.u.portTypeStr) == 0;
}

// Answers the Apple event source values: 0 unknown, 1 direct call, 2 same process, 3 another local
// process, 4 remote. A process serial number is a direct call only when it is {0,
// kCurrentProcess}; other address types give 0.
SInt16 event_source(Handle h)
{
    const DescType type = lg_ae_read<DescType>(h, LG_AE_FIELD(addressType));
    const UInt32 size = lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize));
    if (type == typeProcessSerialNumber && size >= sizeof(ProcessSerialNumber)) {
        const auto psn = lg_ae_read<ProcessSerialNumber>(h, kAEHeaderSize);
        return psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess ? 1 : 0;
    }
    if (type == typeTargetID && size >= sizeof(TargetID)) {
        const auto target = lg_ae_read<TargetID>(h, kAEHeaderSize);
        // A location of any kind means another machine, so the port name is compared only for
        // local targets.
        if (target.location.locationKindSelector != 0)
            return 4;
        ProcessSerialNumber self{0, kCurrentProcess};
        PPCPortRec own{};
        if (lg_eppc_getportnamefromprocessserialnumber(&own, &self) == noErr && same_port(own, target.name))
            return 2;
        return 3;
    }
    return 0;
}

/* The value of an attribute kept in the header or made on demand; false
 * for an ordinary 'meta' entry. */
OSErr special_attribute(const AppleEvent *e, AEKeyword key, DescType desired, DescType *type,
                        std::vector<UInt8> *bytes, bool *special)
{
    Handle h = e->dataHandle;
    *special = true;
    std::size_t offset;
    if (header_attribute(key, &offset, type)) {
        *bytes = bytes_of(lg_ae_read<UInt32>(h, offset));
        return noErr;
    }
    switch (key) {
    case keyAddressAttr: {
        const UInt32 size = lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize));
        // The address size is part of the data, so it is held against the handle before the bytes
        // are copied.
        if (kAEHeaderSize + static_cast<Size>(size) > handle_size(h))
            return errAECorruptData;
        *type = lg_ae_read<DescType>(h, LG_AE_FIELD(addressType));
        const UInt8 *p = reinterpret_cast<UInt8 *>(*h) + kAEHeaderSize;
        bytes->assign(p, p + size);
        return noErr;
    }
    case keyEventSourceAttr:
        *type = typeShortInteger;
        *bytes = bytes_of(event_source(h));
        return noErr;
    case keyInteractLevelAttr: {
        // These callers want the entry as stored. Leaving the switch marks the key as ordinary,
        // and attribute_value() then looks it up.
        if (desired == kEnum || desired == typeWildCard)
            break;
        AEDesc meta = meta_of(e);
        View v;
        Item it;
        // Without a stored entry of four bytes the level counts as "can interact", which becomes
        // 32 below; never gives 16, and both always levels give 48.
        OSType level = kAECanInteract;
        if (find_item(&meta, true, 0, key, false, &v, &it) == noErr && it.dlen == 4)
            level = lg_ae_read<OSType>(h, static_cast<std::size_t>(it.data));
        SInt16 value = 32;
        if (level == kAENeverInteract)
            value = 16;
        else if (level == kAEAlwaysInteract || level == kAEAlwaysSwitchLayer)
            value = 48;
        *type = typeShortInteger;
        *bytes = bytes_of(value);
        return noErr;
    }
    // Finds the first parameter that was neither fetched nor listed as optional. Handlers ask for
    // this attribute after reading what they know, to learn whether something was overlooked.
    case keyMissedKeywordAttr: {
        View v;
        OSErr err = open_view(e, true, &v);
        if (err != noErr)
            return err;
        std::vector<AEKeyword> optional;
        AEDesc optk{};
        // This goes back through the attribute getter, but with a key that is an ordinary entry,
        // so the nesting ends there. A missing list just leaves no keyword optional.
        if (lg_ae_aegetattributedesc(e, keyOptionalKeywordAttr, typeAEList, &optk) == noErr) {
            SInt32 n = 0;
            lg_ae_aecountitems(&optk, &n);
            for (SInt32 i = 1; i <= n; ++i) {
                AEKeyword k = 0, unused = 0;
                DescType t;
                Size got;
                if (lg_ae_aegetnthptr(&optk, i, typeKeyword, &unused, &t, &k, sizeof k, &got) == noErr)
                    optional.push_back(k);
            }
        }
        lg_ae_aedisposedesc(&optk);
        Size off = v.base;
        for (SInt32 i = 1; i <= v.count; ++i) {
            Item it;
            err = decode(v, off, &it);
            if (err != noErr)
                return err;
            // Stepped before the tests, so that the continue for a parameter already read does not
            // stay on the same item.
            off += it.len;
            if (was_read(h, i))
                continue;
            bool listed = false;
            for (AEKeyword k : optional)
                listed = listed || k == it.key;
            if (!listed) {
                *type = typeKeyword;
                *bytes = bytes_of(it.key);
                return noErr;
            }
        }
        // Here the error is the good answer: no parameter was missed.
        return errAEDescNotFound;
    }
    default:
        break;
    }
    *special = false;
    return noErr;
}

// The common path of the attribute getters: first the values kept in the header or made on demand,
// then the stored entries. The desired type matters only to keys whose value depends on it.
OSErr attribute_value(const AppleEvent *e, AEKeyword key, DescType desired, DescType *type,
                      std::vector<UInt8> *bytes)
{
    if (!event_of(e))
        return errAENotAEDesc;
    bool special = false;
    OSErr err = special_attribute(e, key, desired, type, bytes, &special);
    if (err != noErr || special)
        return err;
    AEDesc meta = meta_of(e);
    View v;
    Item it;
    err = find_item(&meta, true, 0, key, false, &v, &it);
    if (err != noErr)
        return err;
    *type = it.type;
    item_bytes(v, it, bytes);
    return noErr;
}

} // namespace

/* ---- Validation ------------------------------------------------------------- */

OSErr lg_ae_validate(Handle h)
{
    if (!h || !*h || !event_header_fits(h))
        return errAENotAppleEvent;
    const Size size = handle_size(h);
    lg_ae_write<UInt32>(h, LG_AE_FIELD(cacheIndex), 0);
    const UInt32 addr = lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize));
    // Checked before the padded size is added, so that an absurd address size cannot wrap the
    // offset.
    if (addr > static_cast<UInt32>(size))
        return errAENotAppleEvent;
    Size off = kAEHeaderSize + lg_ae_even(static_cast<Size>(addr));
    if (off + 8 > size || lg_ae_read<OSType>(h, static_cast<std::size_t>(off)) != kMarker)
        return errAENotAppleEvent;
    // Any version but the one written here is refused, with the same error whether it is higher or
    // lower.
    if (lg_ae_read<UInt32>(h, static_cast<std::size_t>(off + 4)) != kVersion)
        return errAENewerVersion;
    off += 8;
    UInt32 attrs = 0;
    for (;;) {
        if (off + 4 > size)
            return errAECorruptData;
        // Tested before a full item is demanded, because the terminator is only 4 bytes while an
        // entry needs at least 12: keyword, type and size.
        if (lg_ae_read<OSType>(h, static_cast<std::size_t>(off)) == kTerminator)
            break;
        if (off + 12 > size)
            return errAECorruptData;
        const SInt32 n = lg_ae_read<SInt32>(h, static_cast<std::size_t>(off + 8));
        if (n < 0 || lg_ae_even(n) > size - off - 12)
            return errAECorruptData;
        off += 12 + lg_ae_even(n);
        ++attrs;
    }
    off += 4;
    const Size params = off;
    SInt32 count = 0;
    // Parameters have no terminator; they must run up to the end of the handle, and a partial one
    // at the end is corrupt.
    while (off < size) {
        if (off + 12 > size)
            return errAECorruptData;
        const SInt32 n = lg_ae_read<SInt32>(h, static_cast<std::size_t>(off + 8));
        if (n < 0 || lg_ae_even(n) > size - off - 12)
            return errAECorruptData;
        off += 12 + lg_ae_even(n);
        ++count;
    }
    // The count found may lie on the other side of 32 than the stored one, and then the read bits
    // change form. From 40 to 10 the handle is freed; from 10 to 40 the map is cleared, or it
    // would later be taken for a handle.
    const SInt32 before = lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount));
    const std::uintptr_t bits = lg_ae_read<std::uintptr_t>(h, LG_AE_FIELD(readBits));
    if (before > 32 && bits && count <= 32) {
        DisposeHandle(reinterpret_cast<Handle>(bits));
        lg_ae_write<std::uintptr_t>(h, LG_AE_FIELD(readBits), 0);
    } else if (before <= 32 && count > 32) {
        lg_ae_write<std::uintptr_t>(h, LG_AE_FIELD(readBits), 0);
    }
    // Written only after the whole walk succeeded, so these header values describe items that were
    // seen to fit. Clearing the pending flag lets readers in without a wait.
    lg_ae_write<UInt32>(h, LG_AE_FIELD(paramOffset), static_cast<UInt32>(params));
    lg_ae_write<UInt32>(h, LG_AE_FIELD(attrCount), attrs);
    lg_ae_write<SInt32>(h, LG_AE_FIELD(paramCount), count);
    lg_ae_write<UInt8>(h, LG_AE_FIELD(replyPending), 0);
    return noErr;
}

/* ---- Descriptors ----------------------------------------------------------- */

OSErr lg_ae_aecreatedesc(DescType typeCode, const void *dataPtr, Size dataSize, AEDesc *result)
{
    if (!result)
        return paramErr;
    return make_desc(typeCode, dataPtr, dataSize, result);
}

OSErr lg_ae_aedisposedesc(AEDesc *desc)
{
    if (!desc)
        return noErr;
    Handle h = desc->dataHandle;
    if (!h) {
        desc->descriptorType = typeNull;
        return noErr;
    }
    if (desc->descriptorType == typeAppleEvent && *h && event_header_fits(h)) {
        // An event marked as in dispatch is not freed: the flag is cleared and block and
        // descriptor stay as they are. A later call then disposes it for good.
        if (lg_ae_read<UInt8>(h, LG_AE_FIELD(inDispatch))) {
            lg_ae_write<UInt8>(h, LG_AE_FIELD(inDispatch), 0);
            return noErr;
        }
        // This and the unlinking need the header, so both come before the handle goes. A reply
        // still awaited must leave the waiting list, or the list would keep a dead handle.
        dispose_read_bits(h);
        if (lg_ae_read<UInt8>(h, LG_AE_FIELD(replyPending)))
            lg_ae_unlink_waiting(h);
    }
    DisposeHandle(h);
    desc->descriptorType = typeNull;
    desc->dataHandle = nullptr;
    return noErr;
}

OSErr lg_ae_aeduplicatedesc(const AEDesc *source, AEDesc *result)
{
    if (!source || !result)
        return paramErr;
    // Taken before the result is cleared, in case both pointers name the same descriptor.
    const AEDesc src = *source;
    null_desc(result);
    if (!src.dataHandle)
        return noErr;
    if (!*src.dataHandle)
        return nilHandleErr;
    Handle copy = src.dataHandle;
    // HandToHand() puts the new handle in place of the one passed in, hence the local variable.
    const OSErr err = HandToHand(&copy);
    if (err != noErr)
        return err;
    // State tied to the original does not go with the copy: it is not in dispatch or awaited, is
    // in no waiting list and has nothing read. A shared bit map handle would be freed twice.
    if (src.descriptorType == typeAppleEvent && event_header_fits(copy)) {
        lg_ae_write<UInt8>(copy, LG_AE_FIELD(inDispatch), 0);
        lg_ae_write<std::uintptr_t>(copy, LG_AE_FIELD(readBits), 0);
        lg_ae_write<Handle>(copy, LG_AE_FIELD(nextWaiting), nullptr);
        lg_ae_write<UInt8>(copy, LG_AE_FIELD(replyPending), 0);
    }
    result->descriptorType = src.descriptorType;
    result->dataHandle = copy;
    return noErr;
}

/* ---- Lists ----------------------------------------------------------------- */

OSErr lg_ae_aecreatelist(const void *factoringPtr, Size factoredSize, Boolean isRecord, AEDescList *result)
{
    if (!result)
        return paramErr;
    null_desc(result);
    // Without factoring data its size means nothing, so the list is made unfactored.
    if (!factoringPtr)
        factoredSize = 0;
    // The same sizes that read_factoring() accepts: 0, 4, or 8 and more.
    if (factoredSize < 0 || (factoredSize > 0 && factoredSize < 4) || (factoredSize > 4 && factoredSize < 8))
        return paramErr;
    // The common size is the second word of the factoring data and includes the shared bytes, so
    // it cannot be less than their count: 10 bytes of factoring share 2 and need a common size of
    // at least 2.
    if (factoredSize >= 8) {
        SInt32 common;
        std::memcpy(&common, static_cast<const UInt8 *>(factoringPtr) + 4, sizeof common);
        if (common < factoredSize - 8)
            return paramErr;
    }
    const OSType type = isRecord ? typeAERecord : typeAEList;
    const Size first = kListHeader + 8 + lg_ae_even(factoredSize);
    Handle h = NewHandleClear(first);
    if (!h)
        return mem_error();
    lg_ae_write<ListHeader>(h, 0, ListHeader{0, 0, static_cast<UInt32>(first), type});
    lg_ae_write<SInt32>(h, kListHeader, 0);
    lg_ae_write<SInt32>(h, kListHeader + 4, factoredSize);
    if (factoredSize)
        std::memcpy(*h + kListHeader + 8, factoringPtr, static_cast<std::size_t>(factoredSize));
    result->descriptorType = type;
    result->dataHandle = h;
    return noErr;
}

// Serves events as well as lists and counts their parameters. It opens the view for reading, so a
// reply not yet arrived can block here.
OSErr lg_ae_aecountitems(const AEDescList *list, SInt32 *count)
{
    View v;
    const OSErr err = open_view(list, true, &v);
    if (count)
        *count = err == noErr ? v.count : 0;
    return err;
}

// Index 0 or one past the last item appends, an index in between replaces; put_item() decides.
OSErr lg_ae_aeputptr(const AEDescList *list, SInt32 index, DescType typeCode, const void *dataPtr, Size dataSize)
{
    return put_item(list, false, index, 0, false, typeCode, dataPtr, dataSize);
}

OSErr lg_ae_aeputdesc(const AEDescList *list, SInt32 index, const AEDesc *desc)
{
    return put_desc(list, false, index, 0, desc);
}

// Works on records as well as events, as both are keyed. A keyword already present has its value
// replaced, not added a second time.
OSErr lg_ae_aeputparamptr(const AppleEvent *event, AEKeyword key, DescType typeCode, const void *dataPtr,
                          Size dataSize)
{
    return put_item(event, true, 0, key, false, typeCode, dataPtr, dataSize);
}

OSErr lg_ae_aeputparamdesc(const AppleEvent *event, AEKeyword key, const AEDesc *desc)
{
    return put_desc(event, true, 0, key, desc);
}

// Later items move up, so a caller that deletes several by index should go from the last to the
// first.
OSErr lg_ae_aedeleteitem(const AEDescList *list, SInt32 index)
{
    return put_item(list, false, index, 0, true, 0, nullptr, 0);
}

OSErr lg_ae_aedeleteparam(const AppleEvent *event, AEKeyword key)
{
    return put_item(event, true, 0, key, true, 0, nullptr, 0);
}

OSErr lg_ae_aegetnthptr(const AEDescList *list, SInt32 index, DescType desiredType, AEKeyword *key,
                        DescType *typeCode, void *dataPtr, Size maximumSize, Size *actualSize)
{
    View v;
    Item it;
    // Fetching from an event by index marks the parameter as read, just as fetching by keyword
    // does.
    OSErr err = find_item(list, false, index, 0, true, &v, &it);
    if (err != noErr) {
        if (typeCode)
            *typeCode = typeNull;
        if (actualSize)
            *actualSize = 0;
        return err;
    }
    // A plain list has no keywords; the caller gets 0 then.
    if (key)
        *key = it.key;
    std::vector<UInt8> bytes;
    item_bytes(v, it, &bytes);
    return deliver_ptr(it.type, bytes, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr lg_ae_aegetnthdesc(const AEDescList *list, SInt32 index, DescType desiredType, AEKeyword *key,
                         AEDesc *result)
{
    if (!result)
        return paramErr;
    // The result is cleared before the lookup, so it is a null descriptor after a failed one.
    null_desc(result);
    View v;
    Item it;
    OSErr err = find_item(list, false, index, 0, true, &v, &it);
    if (err != noErr)
        return err;
    if (key)
        *key = it.key;
    std::vector<UInt8> bytes;
    item_bytes(v, it, &bytes);
    return deliver_desc(it.type, bytes, desiredType, result);
}

OSErr lg_ae_aesizeofnthitem(const AEDescList *list, SInt32 index, DescType *typeCode, Size *dataSize)
{
    View v;
    Item it;
    const OSErr err = find_item(list, false, index, 0, false, &v, &it);
    if (typeCode)
        *typeCode = err == noErr ? it.type : typeNull;
    // Reports the size a getter would deliver without coercion: with 4 own bytes and 2 shared ones
    // that is 6, not 4.
    if (dataSize)
        *dataSize = err == noErr ? it.dlen + (v.stride ? v.flen : 0) : 0;
    return err;
}

OSErr lg_ae_aegetparamptr(const AppleEvent *event, AEKeyword key, DescType desiredType, DescType *typeCode,
                          void *dataPtr, Size maximumSize, Size *actualSize)
{
    View v;
    Item it;
    // The mark is set once the parameter is found, so it counts as read even if the coercion below
    // fails.
    OSErr err = find_item(event, true, 0, key, true, &v, &it);
    if (err != noErr) {
        if (typeCode)
            *typeCode = typeNull;
        if (actualSize)
            *actualSize = 0;
        return err;
    }
    std::vector<UInt8> bytes;
    item_bytes(v, it, &bytes);
    return deliver_ptr(it.type, bytes, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr lg_ae_aegetparamdesc(const AppleEvent *event, AEKeyword key, DescType desiredType, AEDesc *result)
{
    if (!result)
        return paramErr;
    null_desc(result);
    View v;
    Item it;
    OSErr err = find_item(event, true, 0, key, true, &v, &it);
    if (err != noErr)
        return err;
    std::vector<UInt8> bytes;
    item_bytes(v, it, &bytes);
    return deliver_desc(it.type, bytes, desiredType, result);
}

OSErr lg_ae_aesizeofparam(const AppleEvent *event, AEKeyword key, DescType *typeCode, Size *dataSize)
{
    View v;
    Item it;
    // Asking for the size leaves the parameter unread, so it can still turn up as a missed
    // keyword.
    const OSErr err = find_item(event, true, 0, key, false, &v, &it);
    if (typeCode)
        *typeCode = err == noErr ? it.type : typeNull;
    if (dataSize)
        *dataSize = err == noErr ? it.dlen + (v.stride ? v.flen : 0) : 0;
    return err;
}

/* ---- Arrays ---------------------------------------------------------------- */

OSErr lg_ae_aegetarray(const AEDescList *list, AEArrayType arrayType, AEArrayDataPointer arrayPtr,
                       Size maximumSize, DescType *itemType, Size *itemSize, SInt32 *itemCount)
{
    View v;
    OSErr err = open_view(list, true, &v);
    if (err != noErr)
        return err;
    if (v.kind != Kind::List && v.kind != Kind::Record)
        return errAEWrongDataType;
    SInt32 got = 0;
    // Count, type and size are filled in before the buffer is checked, so a caller learns the type
    // and size even from a call that ends in paramErr for a null buffer. A size of -1 says that
    // the items share none.
    if (itemCount)
        *itemCount = 0;
    if (itemType)
        *itemType = v.fsize >= 4 ? v.ftype : typeWildCard;
    if (itemSize)
        *itemSize = v.fsize >= 8 ? v.fcommon : -1;
    if (arrayType < 0 || arrayType > kAEKeyDescArray)
        return paramErr;
    UInt8 *out = reinterpret_cast<UInt8 *>(arrayPtr);
    if (!out || maximumSize < 0)
        return paramErr;
    Size element = 0;
    // Bare data has no place for a size per item, so both forms need a list with a common size.
    // Data arrays start each element on an even offset, packed arrays do not: 3-byte items are 4
    // or 3 apart.
    if (arrayType == kAEDataArray || arrayType == kAEPackedArray) {
        if (v.fsize < 8)
            return errAEWrongDataType;
        element = arrayType == kAEDataArray ? lg_ae_even(v.fcommon) : v.fcommon;
        // Keeps a zero size out of the division below.
        if (element < 1)
            return noErr;
        // When the list stores its items just as the array wants them, without keywords, shared
        // bytes or other padding, the whole run is copied at once.
        if (v.flen == 0 && !v.keyed && v.fcommon < 32768 && (v.fcommon % 2 == 0 || arrayType == kAEDataArray) &&
            v.stride == element) {
            // Whole elements only: a buffer of 10 bytes with elements of 4 takes 2. The result is
            // still noErr, and the count tells how many arrived.
            SInt32 n = maximumSize / element;
            if (n > v.count)
                n = v.count;
            if (static_cast<std::int64_t>(n) * element > v.end - v.base)
                return errAECorruptData;
            std::memcpy(out, *v.h + v.base, static_cast<std::size_t>(n) * static_cast<std::size_t>(element));
            if (itemCount)
                *itemCount = n;
            return noErr;
        }
    } else if (arrayType == kAEHandleArray) {
        if (v.fsize < 4)
            return errAEWrongDataType;
        element = sizeof(Handle);
    } else if (arrayType == kAEDescArray) {
        element = sizeof(AEDesc);
    } else {
        element = sizeof(AEKeyDesc);
    }
    /* Item by item; the first failure ends the copy and is answered. */
    for (SInt32 i = 1; i <= v.count && static_cast<std::int64_t>(got + 1) * element <= maximumSize; ++i) {
        UInt8 *slot = out + static_cast<std::size_t>(got) * static_cast<std::size_t>(element);
        if (arrayType == kAEDataArray || arrayType == kAEPackedArray) {
            AEKeyword k;
            DescType t;
            Size n;
            err = lg_ae_aegetnthptr(list, i, typeWildCard, &k, &t, slot, v.fcommon, &n);
        } else {
            AEKeyword k = 0;
            AEDesc d{};
            err = lg_ae_aegetnthdesc(list, i, typeWildCard, &k, &d);
            if (err == noErr) {
                // Handle, descriptor and keyed descriptor arrays receive the new handles
                // themselves; the caller owns and must dispose them, including those delivered
                // before a failure.
                if (arrayType == kAEHandleArray) {
                    std::memcpy(slot, &d.dataHandle, sizeof d.dataHandle);
                } else if (arrayType == kAEDescArray) {
                    std::memcpy(slot, &d, sizeof d);
                } else {
                    AEKeyDesc kd{k, d};
                    std::memcpy(slot, &kd, sizeof kd);
                }
            }
        }
        if (err != noErr)
            break;
        ++got;
        // Updated after each item, so that the count is right when a later item fails.
        if (itemCount)
            *itemCount = got;
    }
    return err;
}

OSErr lg_ae_aeputarray(const AEDescList *list, AEArrayType arrayType, const AEArrayData *arrayPtr,
                       DescType itemType, Size itemSize, SInt32 itemCount)
{
    View v;
    OSErr err = open_view(list, false, &v);
    if (err != noErr)
        return err;
    if (v.kind != Kind::List && v.kind != Kind::Record)
        return errAEWrongDataType;
    // Only keyed descriptors carry the keyword a record needs.
    if (v.keyed && arrayType != kAEKeyDescArray)
        return errAEWrongDataType;
    if (arrayType < 0 || arrayType > kAEKeyDescArray)
        return paramErr;
    if (itemCount < 0 || (itemCount > 0 && !arrayPtr))
        return paramErr;
    const UInt8 *in = reinterpret_cast<const UInt8 *>(arrayPtr);
    Size element = 0;
    if (arrayType == kAEDataArray || arrayType == kAEPackedArray) {
        if (itemSize < 0)
            return paramErr;
        if ((v.fsize >= 4 && itemType != v.ftype) || (v.fsize >= 8 && itemSize != v.fcommon))
            return errAEWrongDataType;
        element = arrayType == kAEDataArray ? lg_ae_even(itemSize) : itemSize;
        // If the array's elements already look like stored items, one splice appends them all.
        // Keywords need no test here, since a record was refused above for these array types.
        if (v.fsize >= 8 && v.flen == 0 && (itemSize % 2 == 0 || arrayType == kAEPackedArray || itemSize == 1) &&
            v.stride == element) {
            const std::int64_t bytes = static_cast<std::int64_t>(itemCount) * element;
            // The grown handle must stay within a signed 32-bit size; the byte count is made in 64
            // bits for this test.
            if (bytes > 0x7FFFFFFF - v.end)
                return memFullErr;
            // Copied first because the caller's array may lie in a block that moves when splice()
            // resizes the list.
            std::vector<UInt8> copy(in, in + bytes);
            err = splice(v.h, v.end, 0, copy.data(), static_cast<Size>(bytes));
            if (err != noErr)
                return err;
            reset_cache(v.h);
            lg_ae_write<SInt32>(v.h, kListHeader, v.count + itemCount);
            return noErr;
        }
    } else if (arrayType == kAEHandleArray) {
        if (v.fsize >= 4 && v.ftype != itemType)
            return errAEWrongDataType;
        element = sizeof(Handle);
    } else if (arrayType == kAEDescArray) {
        element = sizeof(AEDesc);
    } else {
        element = sizeof(AEKeyDesc);
    }
    // One put for each element, appended with index 0. A failure ends the loop at once, and the
    // items put before it stay in the container.
    for (SInt32 i = 0; i < itemCount; ++i) {
        const UInt8 *slot = in + static_cast<std::size_t>(i) * static_cast<std::size_t>(element);
        if (arrayType == kAEDataArray || arrayType == kAEPackedArray) {
            err = lg_ae_aeputptr(list, 0, itemType, slot, itemSize);
        } else if (arrayType == kAEHandleArray) {
            Handle hd;
            std::memcpy(&hd, slot, sizeof hd);
            // The descriptor only borrows the caller's handle; the put copies its bytes, so there
            // is nothing to dispose.
            const AEDesc d{itemType, hd};
            err = lg_ae_aeputdesc(list, 0, &d);
        } else if (arrayType == kAEDescArray) {
            AEDesc d;
            std::memcpy(&d, slot, sizeof d);
            err = lg_ae_aeputdesc(list, 0, &d);
        } else {
            AEKeyDesc kd;
            std::memcpy(&kd, slot, sizeof kd);
            // In a record the keyword decides, so an element may replace an existing item. In a
            // list the keyword is dropped and the content appended.
            err = v.keyed ? lg_ae_aeputparamdesc(list, kd.descKey, &kd.descContent)
                          : lg_ae_aeputdesc(list, 0, &kd.descContent);
        }
        if (err != noErr)
            return err;
    }
    return noErr;
}

/* ---- Attributes ------------------------------------------------------------ */

OSErr lg_ae_aeputattributeptr(const AppleEvent *event, AEKeyword key, DescType typeCode, const void *dataPtr,
                              Size dataSize)
{
    if (!event_of(event))
        return errAENotAEDesc;
    if (dataSize < 0 || (dataSize > 0 && !dataPtr))
        return paramErr;
    Handle h = event->dataHandle;
    std::size_t offset;
    DescType want;
    // Header fields are four bytes wide. A value of another type is coerced first and must then
    // come out at exactly four bytes.
    if (header_attribute(key, &offset, &want)) {
        UInt32 value = 0;
        if (typeCode == want) {
            if (dataSize != 4)
                return errAECoercionFail;
            std::memcpy(&value, dataPtr, 4);
        } else {
            AEDesc d{};
            OSErr err = lg_ae_aecoerceptr(typeCode, dataPtr, dataSize, want, &d);
            if (err == noErr && (!d.dataHandle || handle_size(d.dataHandle) != 4))
                err = errAECoercionFail;
            if (err == noErr)
                std::memcpy(&value, *d.dataHandle, 4);
            lg_ae_aedisposedesc(&d);
            if (err != noErr)
                return err;
        }
        // Goes through the same function as at creation, so what is stored may differ from the
        // value passed in.
        if (key == keyReturnIDAttr)
            value = static_cast<UInt32>(lg_ae_return_id(static_cast<SInt32>(value)));
        lg_ae_write<UInt32>(h, offset, value);
        return noErr;
    }
    if (key == keyAddressAttr) {
        // The address takes a padded length in the handle, while the header keeps the true one;
        // the splice must count with the padded length on both sides.
        const Size old = lg_ae_even(lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)));
        std::vector<UInt8> bytes(static_cast<const UInt8 *>(dataPtr),
                                 static_cast<const UInt8 *>(dataPtr) + dataSize);
        bytes.resize(static_cast<std::size_t>(lg_ae_even(dataSize)), 0);
        if (kAEHeaderSize + old > handle_size(h))
            return errAECorruptData;
        const OSErr err = splice(h, kAEHeaderSize, old, bytes.data(), static_cast<Size>(bytes.size()));
        if (err != noErr)
            return err;
        lg_ae_write<DescType>(h, LG_AE_FIELD(addressType), typeCode);
        lg_ae_write<UInt32>(h, LG_AE_FIELD(addressSize), static_cast<UInt32>(dataSize));
        // Marker, attributes and parameters all shift with the address: going from 8 bytes to 14
        // moves the parameters up by 6. The marker's place needs no update, as it is derived from
        // the address size.
        lg_ae_write<UInt32>(h, LG_AE_FIELD(paramOffset),
                            static_cast<UInt32>(lg_ae_read<UInt32>(h, LG_AE_FIELD(paramOffset)) +
                                                static_cast<Size>(bytes.size()) - old));
        reset_cache(h);
        return noErr;
    }
    const AEDesc meta = meta_of(event);
    return put_item(&meta, true, 0, key, false, typeCode, dataPtr, dataSize);
}

OSErr lg_ae_aeputattributedesc(const AppleEvent *event, AEKeyword key, const AEDesc *desc)
{
    std::vector<UInt8> bytes;
    if (!desc)
        return paramErr;
    const OSErr err = desc_bytes(desc, &bytes);
    if (err != noErr)
        return err;
    return lg_ae_aeputattributeptr(event, key, desc->descriptorType, bytes.data(), static_cast<Size>(bytes.size()));
}

OSErr lg_ae_aegetattributeptr(const AppleEvent *event, AEKeyword key, DescType desiredType, DescType *typeCode,
                              void *dataPtr, Size maximumSize, Size *actualSize)
{
    DescType type = 0;
    std::vector<UInt8> bytes;
    // The desired type goes along because the interaction level is answered differently for it: as
    // the stored entry or as a short.
    const OSErr err = attribute_value(event, key, desiredType, &type, &bytes);
    if (err != noErr) {
        if (typeCode)
            *typeCode = typeNull;
        if (actualSize)
            *actualSize = 0;
        return err;
    }
    return deliver_ptr(type, bytes, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr lg_ae_aegetattributedesc(const AppleEvent *event, AEKeyword key, DescType desiredType, AEDesc *result)
{
    if (!result)
        return paramErr;
    null_desc(result);
    DescType type = 0;
    std::vector<UInt8> bytes;
    const OSErr err = attribute_value(event, key, desiredType, &type, &bytes);
    if (err != noErr)
        return err;
    return deliver_desc(type, bytes, desiredType, result);
}

OSErr lg_ae_aesizeofattribute(const AppleEvent *event, AEKeyword key, DescType *typeCode, Size *dataSize)
{
    DescType type = 0;
    std::vector<UInt8> bytes;
    // With the wildcard the interaction level is measured as the stored entry, so an event without
    // one gives an error here, although a getter that asks for a short would still answer.
    const OSErr err = attribute_value(event, key, typeWildCard, &type, &bytes);
    if (typeCode)
        *typeCode = err == noErr ? type : typeNull;
    if (dataSize)
        *dataSize = err == noErr ? static_cast<Size>(bytes.size()) : 0;
    return err;
}

/* ---- Creating an event ----------------------------------------------------- */

OSErr lg_ae_aecreateappleevent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc *target,
                               AEReturnID returnID, AETransactionID transactionID, AppleEvent *result)
{
    if (!result)
        return paramErr;
    null_desc(result);
    if (!target)
        return paramErr;
    // A target without data is allowed: the event then has address type typeNull and size 0.
    Handle address = target->dataHandle;
    if (address && !*address)
        return nilHandleErr;
    const Size asize = address ? handle_size(address) : 0;
    const Size marker = kAEHeaderSize + lg_ae_even(asize);
    // 12 bytes hold marker, version and terminator; a transaction ID adds one attribute of 16:
    // keyword, type, size and a four-byte value. The block is cleared because validation reads
    // header fields that are not set below.
    Handle h = NewHandleClear(marker + 12 + (transactionID ? 16 : 0));
    if (!h)
        return mem_error();
    lg_ae_write<AEEventClass>(h, LG_AE_FIELD(eventClass), eventClass);
    lg_ae_write<AEEventID>(h, LG_AE_FIELD(eventID), eventID);
    lg_ae_write<SInt32>(h, LG_AE_FIELD(returnID), lg_ae_return_id(returnID));
    lg_ae_write<DescType>(h, LG_AE_FIELD(addressType), address ? target->descriptorType : typeNull);
    lg_ae_write<UInt32>(h, LG_AE_FIELD(addressSize), static_cast<UInt32>(asize));
    if (asize)
        std::memcpy(*h + kAEHeaderSize, *address, static_cast<std::size_t>(asize));
    Size off = marker;
    lg_ae_write<OSType>(h, static_cast<std::size_t>(off), kMarker);
    lg_ae_write<UInt32>(h, static_cast<std::size_t>(off + 4), kVersion);
    off += 8;
    // A transaction ID of 0 is not stored, so asking for that attribute later answers
    // errAEDescNotFound.
    if (transactionID) {
        lg_ae_write<AEKeyword>(h, static_cast<std::size_t>(off), keyTransactionIDAttr);
        lg_ae_write<DescType>(h, static_cast<std::size_t>(off + 4), typeLongInteger);
        lg_ae_write<SInt32>(h, static_cast<std::size_t>(off + 8), 4);
        lg_ae_write<SInt32>(h, static_cast<std::size_t>(off + 12), transactionID);
        off += 16;
    }
    lg_ae_write<OSType>(h, static_cast<std::size_t>(off), kTerminator);
    // Besides checking the new event, this fills in the parameter offset and the counts, which are
    // not set above.
    const OSErr err = lg_ae_validate(h);
    if (err != noErr) {
        DisposeHandle(h);
        return err;
    }
    result->descriptorType = typeAppleEvent;
    result->dataHandle = h;
    return noErr;
}
