/* The table of resource files the program carries in memory, and the
 * reader of compressed resources. */
#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/Memory.h>

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resource_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

/* ---- The list of in-memory files ------------------------------------------ */

namespace {

// Keeps a linked list of resource files held in memory, found by kind and index, and expands
// compressed resources into handles. The expander checks the stored length and header first, then
// sizes the handle, reads the packed bytes into its far end and has a native decompressor write
// from its start. Errors go out through ResErr beside a false result. A last helper builds the
// font cache's name from a display name.
lg_resource_memfile_node *memfiles = nullptr;

void free_list()
{
    while (memfiles) {
        // The link is read before its node is freed. The loop leaves memfiles null, so the list
        // can be freed again or built anew.
        lg_resource_memfile_node *next = memfiles->next;
        DisposePtr(reinterpret_cast<Ptr>(memfiles));
        memfiles = next;
    }
}

} // namespace

void lg_resource_memres_init(const lg_resource_memfile *table)
{
    // The old list goes even when table is null, so a null table simply empties it.
    free_list();
    if (!table)
        return;
    // tail points at the link to fill next, which keeps the table's order without a special case
    // for the first node. Lookups by index depend on that order.
    lg_resource_memfile_node **tail = &memfiles;
    // An entry of kind 0 ends the table; its other fields are not read.
    for (const lg_resource_memfile *e = table; e->kind != 0; ++e) {
        auto *node = reinterpret_cast<lg_resource_memfile_node *>(NewPtrClear(sizeof(lg_resource_memfile_node)));
        // Without memory the entry is skipped, and later ones of its kind move down one index.
        if (!node)
            continue;
        const std::size_t n = std::min<std::size_t>(e->name[0], sizeof node->name - 1);
        node->name[0] = static_cast<unsigned char>(n);
        std::memcpy(node->name + 1, e->name + 1, n);
        node->kind = e->kind;
        // Only the address is kept, so the file's bytes must outlive the list.
        node->address = e->address;
        node->length = e->length;
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
}

Boolean lg_resource_memres_get_memfile(OSType kind, SInt16 index, StringPtr name, const UInt8 **address,
                                        SInt32 *length)
{
    if (index < 1)
        return false;
    SInt16 seen = 0;
    for (const lg_resource_memfile_node *n = memfiles; n; n = n->next) {
        // The index counts from 1 within one kind, as seen rises only when the kind matches. With
        // kinds A, B, A, index 2 of A finds the third node.
        if (n->kind != kind || ++seen != index)
            continue;
        if (name)
            std::memcpy(name, n->name, 1 + std::size_t{n->name[0]});
        if (address)
            *address = n->address;
        if (length)
            *length = n->length;
        return true;
    }
    return false;
}

/* ---- Compressed resources ----------------------------------------------------- */

namespace {

constexpr ResType kTypeDcmp = 0x64636D70; /* 'dcmp' */
constexpr std::uint32_t kCompressedHeader = 18;

/* The 'dcmp' of that ID in the map's own file, loaded; nil when there is
 * none. */
Handle decompressor(Handle map, SInt16 id)
{
    // The lookup works on global state, so the current map, file and load flag are pointed at this
    // one file and then put back. ResLoad is forced on because the caller may have turned loading
    // off, and the code needs the data.
    const Handle saved = lg_resource_current_map;
    const SInt16 saved_cur = CurMap;
    const UInt8 saved_load = ResLoad;
    lg_resource_current_map = map;
    CurMap = static_cast<SInt16>(lg::be16(*map + lg::kResMapRefNum));
    ResLoad = 1;
    Handle h = lg_resource_get1resource(kTypeDcmp, id);
    lg_resource_current_map = saved;
    CurMap = saved_cur;
    ResLoad = saved_load;
    return h;
}

/* A failed load leaves the handle empty, as an unloaded resource is; the
 * lock taken for the read would keep the Memory Manager from emptying it. */
Boolean fail(Handle h, OSErr err)
{
    HUnlock(h);
    EmptyHandle(h);
    ResErr = err;
    return false;
}

} // namespace

Boolean lg_resource_read_compressed(Handle h, const lg_resource_entry_info &entry)
{
    ResErr = noErr;
    if (!h)
        return false;
    if (lg::resfile_check_data_offset(entry.data_offset, entry.data_length) != noErr) {
        ResErr = mapReadErr;
        return false;
    }
    // Computed in 64 bits so that a large offset cannot wrap round to the start of the file.
    const std::uint64_t start = std::uint64_t{lg::kResDataStart} + entry.data_offset;
    UInt8 word[4];
    if (OSErr err = lg_resource_read_at(entry.refNum, start, word, 4)) {
        ResErr = err;
        return false;
    }
    // This word counts the bytes after itself, so the header begins at start + 4 and the packed
    // data at start + 22.
    const std::uint32_t length = lg::be32(word);
    if (lg::resfile_check_extent(entry.data_offset, entry.data_length, length) != noErr) {
        ResErr = mapReadErr;
        return false;
    }
    if (length < kCompressedHeader) {
        /* Too short to hold the header it claims: damaged. */
        ResErr = mapReadErr;
        return false;
    }
    UInt8 header[kCompressedHeader];
    if (OSErr err = lg_resource_read_at(entry.refNum, start + 4, header, kCompressedHeader)) {
        ResErr = err;
        return false;
    }
    const UInt8 version = header[6];
    const UInt8 attributes = header[7];
    // ResErr is still noErr here and h is untouched, which sets this false answer apart from the
    // damaged cases above.
    if (version != 8 || !(attributes & 1))
        return false; /* not the compressed form: read as it is */
    const std::uint32_t expanded = lg::be32(header + 8);
    const UInt8 fraction = header[12];
    const UInt8 expansion = header[13];
    const auto dcmp_id = static_cast<SInt16>(lg::be16(header + 14));
    const std::uint32_t packed = length - kCompressedHeader;
    // The handle gets extra room so that output growing from the front does not overrun packed
    // input not yet read. With 1000 bytes expanded, 20 extra and a length of 618, packed is 600,
    // total 1020, and the source starts at byte 420.
    const std::uint64_t total = std::uint64_t{expanded} + expansion;
    // A total below packed would put the source before the block's start; the upper limit keeps
    // the sizes within a signed Size.
    if (expanded > 0x7FFFFFF || total < packed) {
        ResErr = mapReadErr;
        return false;
    }

    // A locked block cannot move later, so room is made low in the heap before it is allocated.
    if (entry.attrs & resLocked) {
        ReserveMem(static_cast<Size>(total));
        if (MemErr != noErr) {
            ResErr = MemErr;
            return false;
        }
    }
    ReallocateHandle(h, static_cast<Size>(total));
    if (MemErr != noErr) {
        ResErr = MemErr;
        return false;
    }
    // data and source are plain pointers into the block, and the lookup and NewPtr below may move
    // unlocked blocks.
    HLock(h);
    UInt8 *data = reinterpret_cast<UInt8 *>(*h);
    UInt8 *source = data + (total - packed);
    if (OSErr err = lg_resource_read_at(entry.refNum, start + 4 + kCompressedHeader, source, static_cast<SInt32>(packed)))
        return fail(h, err);

    Handle dcmp = decompressor(entry.map, dcmp_id);
    /* Only a decompressor registered as a native procedure can run; bytes
     * of a file are never called. */
    ProcPtr code = dcmp ? lg_darudivo_code_address(dcmp) : nullptr;
    // An address equal to the resource's own data is just the loaded bytes, not a native
    // procedure.
    if (code && reinterpret_cast<const void *>(code) == static_cast<const void *>(*dcmp))
        code = nullptr;
    if (!code) {
        char type[5];
        lg::put_be32(type, entry.type);
        type[4] = 0;
        lg_warning("can't read compressed resource %.4s %d because dcmp %d is missing.", type, entry.id, dcmp_id);
        return fail(h, resNotFound);
    }
    // The header gives the work space in 256ths of total, less one: total 1020 and fraction 63
    // give 1020 * 64 / 256 + 4 = 259 bytes.
    const std::uint64_t work_size = total * (std::uint64_t{fraction} + 1) / 256 + 4;
    Ptr work = NewPtr(static_cast<Size>(work_size));
    if (!work)
        return fail(h, MemErr);
    reinterpret_cast<lg_resource_decompressor>(code)(source, data, reinterpret_cast<UInt8 *>(work),
                                                     static_cast<SInt32>(work_size));
    DisposePtr(work);

    // The result starts at the front, so shrinking cuts off only the extra room.
    SetHandleSize(h, static_cast<Size>(expanded));
    if (!(entry.attrs & resLocked))
        HUnlock(h);
    if (entry.attrs & resPurgeable)
        HPurge(h);
    HSetRBit(h);
    ResErr = noErr;
    return true;
}

/* ---- The font cache's name ---------------------------------------------------- */

void lg_resource_font_cache_name(const char *display, Str63 name)
{
    // At most 6 + 50 characters, which fits both the buffer and a Str63. Colons separate the parts
    // of a Mac path, so "mac:0.0" gives "Cache-mac-0.0".
    char text[64];
    std::snprintf(text, sizeof text, "Cache-%.50s", display ? display : "");
    for (char *p = text; *p; ++p)
        if (*p == ':')
            *p = '-';
    lg_base_strc2p(text, name);
}
