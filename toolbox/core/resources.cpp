#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/config.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resource_map.h"
#include "toolbox/core/startup.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

Handle lg_resource_current_map = nullptr;
Handle lg_resource_font_cache_map = nullptr;
Str31 SysResName{};

namespace {

using lg::be16;
using lg::be32;
using lg::put_be16;
using lg::put_be32;

/* ---- The native side of each map -------------------------------------- */

/* The references of a map by type and ID: open addressing over a power-of-two
 * table at most half full, so that a lookup is a multiply, a shift and a
 * probe or two (GetResource runs it once per map of the chain). */
class RefIndex {
public:
    void clear()
    {
        slots_.clear();
        mask_ = 0;
        shift_ = 64;
        count_ = 0;
    }

    /* Makes room for count keys; the table is empty afterwards. */
    void reserve(std::size_t count)
    {
        std::size_t capacity = 8;
        int bits = 3;
        while (capacity < 2 * count) {
            capacity *= 2;
            ++bits;
        }
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        shift_ = 64 - bits;
        count_ = 0;
    }

    /* Room for one more key without growing. */
    bool has_room() const { return (count_ + 1) * 2 <= slots_.size(); }

    /* The first value given for a key stays, as a walk of the map would find
     * the first reference of a type and ID. */
    void insert(std::uint64_t key, std::uint32_t value)
    {
        for (std::size_t i = home(key);; i = (i + 1) & mask_) {
            Slot &slot = slots_[i];
            if (slot.key == key)
                return;
            if (slot.key == kEmpty) {
                slot = {key, value};
                ++count_;
                return;
            }
        }
    }

    const std::uint32_t *find(std::uint64_t key) const
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = home(key);; i = (i + 1) & mask_) {
            const Slot &slot = slots_[i];
            if (slot.key == key)
                return &slot.value;
            if (slot.key == kEmpty)
                return nullptr;
        }
    }

private:
    /* Keys are 48 bits (type and ID): all ones is never one. */
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    struct Slot {
        std::uint64_t key = kEmpty;
        std::uint32_t value = 0;
    };

    std::size_t home(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 64;
};

/* The length word of a resource's data on disk as this session last read
 * or wrote it, at the data offset it was read or written at: it holds for
 * the reference while the reference keeps that offset. */
struct KnownSize {
    std::uint32_t offset = lg::kResNoData;
    std::uint32_t length = 0;
};

/* What the file layout cannot hold: the handles of the references (one per
 * reference entry, in entry order), the sizes on disk known of them (in the
 * same order), the next map of the chain, and an index of the references by
 * type and ID. */
struct MapSide {
    Handle map = nullptr;
    Handle next = nullptr;
    std::vector<Handle> handles;
    std::vector<KnownSize> known;
    /* The data area is known to hold every resource end to end, with no
     * hole and no overlap: set by a compaction, kept while resources only
     * come at its end, lost as soon as one leaves a hole. */
    bool packed = false;
    /* While packed: the data offset of the resource placed last at the end
     * of the data area, whose room reaches the data area's end. */
    std::uint32_t last_placed = lg::kResNoData;
    /* (type << 16 | id) -> (type index << 16 | index among the type's
     * references); the first reference of a type and ID wins, as a walk of
     * the map would find it. A reference added at the end of its type's
     * list (or a new type at the end of the type list) moves no other
     * reference within its type, so the index follows an addition without
     * touching its other entries. */
    RefIndex index;
    bool index_valid = false;
    unsigned unindexed_lookups = 0; /* since the index was last valid */
};

std::vector<std::unique_ptr<MapSide>> maps;           /* every map the Resource Manager knows */
std::unordered_map<Handle, MapSide *> handle_owner;   /* resource handle -> its map */
MapSide *last_side = nullptr;                          /* the last map looked up */

MapSide *side_of(Handle map)
{
    if (!map)
        return nullptr;
    if (last_side && last_side->map == map)
        return last_side;
    for (const auto &s : maps)
        if (s->map == map)
            return last_side = s.get();
    return nullptr;
}

UInt8 *bytes_of(const MapSide &s)
{
    return reinterpret_cast<UInt8 *>(*s.map);
}

std::size_t size_of(const MapSide &s)
{
    return static_cast<std::size_t>(GetHandleSize(s.map));
}

SInt16 refnum_of(const MapSide &s)
{
    return static_cast<SInt16>(be16(bytes_of(s) + lg::kResMapRefNum));
}

UInt16 attrs_of(const MapSide &s)
{
    return be16(bytes_of(s) + lg::kResMapAttrs);
}

void set_attrs(MapSide &s, UInt16 attrs)
{
    put_be16(bytes_of(s) + lg::kResMapAttrs, attrs);
}

bool has_file(const MapSide &s)
{
    return !(attrs_of(s) & lg::kResMapCodeResources);
}

bool writable(const MapSide &s)
{
    return has_file(s) && !(attrs_of(s) & lg::kResMapReadOnly);
}

lg::ResFileHeader header_of(const MapSide &s)
{
    return lg::resfile_header(bytes_of(s));
}

void put_header(MapSide &s, const lg::ResFileHeader &h)
{
    lg::resfile_put_header(bytes_of(s), h);
}

std::size_t ref_count(const MapSide &s)
{
    const UInt8 *m = bytes_of(s);
    return (lg::resmap_name_list(m) - lg::resmap_refs_start(m)) / lg::kResRefEntrySize;
}

std::uint64_t key_of(ResType type, SInt16 id)
{
    return (static_cast<std::uint64_t>(type) << 16) | static_cast<UInt16>(id);
}

/* ---- Positions of references ------------------------------------------- */

struct RefLoc {
    MapSide *side = nullptr;
    std::size_t type_pos = 0;
    std::size_t ref_pos = 0;
    std::size_t index = 0; /* among all references of the map */
};

RefLoc loc_at(MapSide &s, int type_index, std::size_t ref_index)
{
    RefLoc l;
    l.side = &s;
    l.type_pos = lg::resmap_type_pos(type_index);
    l.index = ref_index;
    l.ref_pos = lg::resmap_refs_start(bytes_of(s)) + lg::kResRefEntrySize * ref_index;
    return l;
}

/* The index of the references by type and ID, rebuilt after a change. */
void build_index(MapSide &s)
{
    const UInt8 *m = bytes_of(s);
    const int types = lg::resmap_type_count(m);
    std::size_t refs = 0;
    for (int t = 0; t < types; ++t)
        refs += static_cast<std::size_t>(lg::resmap_type_refs(m, lg::resmap_type_pos(t)));
    s.index.reserve(refs);
    for (int t = 0; t < types; ++t) {
        const std::size_t tp = lg::resmap_type_pos(t);
        const ResType type = lg::resmap_type_at(m, tp);
        const std::size_t first = lg::resmap_type_first_ref(m, tp);
        const int count = lg::resmap_type_refs(m, tp);
        for (int r = 0; r < count; ++r) {
            const std::size_t pos = first + lg::kResRefEntrySize * static_cast<std::size_t>(r);
            s.index.insert(key_of(type, lg::resmap_ref_id(m, pos)),
                           (static_cast<std::uint32_t>(t) << 16) | static_cast<std::uint32_t>(r));
        }
    }
    s.index_valid = true;
}

/* The first reference of a type and ID, found by walking the map's lists
 * (type index << 16 | reference index); false when there is none. */
bool scan_entry(MapSide &s, ResType type, SInt16 id, std::uint32_t &entry)
{
    const UInt8 *m = bytes_of(s);
    const std::size_t start = lg::resmap_refs_start(m);
    const int types = lg::resmap_type_count(m);
    for (int t = 0; t < types; ++t) {
        const std::size_t tp = lg::resmap_type_pos(t);
        if (lg::resmap_type_at(m, tp) != type)
            continue;
        const std::size_t first = lg::resmap_type_first_ref(m, tp);
        const int count = lg::resmap_type_refs(m, tp);
        for (int r = 0; r < count; ++r) {
            const std::size_t pos = first + lg::kResRefEntrySize * static_cast<std::size_t>(r);
            if (lg::resmap_ref_id(m, pos) == id) {
                entry = (static_cast<std::uint32_t>(t) << 16) |
                        static_cast<std::uint32_t>((pos - start) / lg::kResRefEntrySize);
                return true;
            }
        }
    }
    return false;
}

/* Lookups of a map answered by walking it before its index is built: a map
 * opened to read one or two resources and closed again (as a model file's
 * pages are read) is walked once or twice rather than indexed whole. */
constexpr unsigned kLookupsBeforeIndex = 4;

/* The first reference of a type and ID (type index << 16 | reference
 * index); false when there is none. */
inline bool index_entry(MapSide &s, ResType type, SInt16 id, std::uint32_t &entry)
{
    if (!s.index_valid) {
        if (++s.unindexed_lookups <= kLookupsBeforeIndex)
            return scan_entry(s, type, id, entry);
        build_index(s);
    }
    const std::uint32_t *found = s.index.find(key_of(type, id));
    if (!found)
        return false;
    const UInt8 *m = bytes_of(s);
    const std::size_t first = lg::resmap_type_first_ref(m, lg::resmap_type_pos(static_cast<int>(*found >> 16)));
    const std::size_t ref_index = (first - lg::resmap_refs_start(m)) / lg::kResRefEntrySize + (*found & 0xFFFF);
    entry = (*found & 0xFFFF0000u) | static_cast<std::uint32_t>(ref_index);
    return true;
}

bool find_ref(MapSide &s, ResType type, SInt16 id, RefLoc &out)
{
    std::uint32_t found = 0;
    if (!index_entry(s, type, id, found))
        return false;
    out = loc_at(s, static_cast<int>(found >> 16), found & 0xFFFF);
    return true;
}

/* The type entry of a type, or -1. */
int find_type(const MapSide &s, ResType type)
{
    const UInt8 *m = bytes_of(s);
    const int types = lg::resmap_type_count(m);
    for (int t = 0; t < types; ++t)
        if (lg::resmap_type_at(m, lg::resmap_type_pos(t)) == type)
            return t;
    return -1;
}

/* The type entry that holds the reference at ref_pos. */
int type_of_ref(const MapSide &s, std::size_t ref_pos)
{
    const UInt8 *m = bytes_of(s);
    const int types = lg::resmap_type_count(m);
    for (int t = 0; t < types; ++t) {
        const std::size_t tp = lg::resmap_type_pos(t);
        const std::size_t first = lg::resmap_type_first_ref(m, tp);
        const std::size_t end = first + lg::kResRefEntrySize * static_cast<std::size_t>(lg::resmap_type_refs(m, tp));
        if (ref_pos >= first && ref_pos < end)
            return t;
    }
    return -1;
}

/* ---- The handle cache -------------------------------------------------- */

struct CacheEntry {
    Handle h = nullptr;
    Handle map = nullptr;
    std::size_t type_pos = 0;
    std::size_t ref_pos = 0;
};

constexpr int kCacheSize = 20;
CacheEntry cache[kCacheSize];
int cache_turn = 0;

void cache_clear(Handle map)
{
    for (CacheEntry &e : cache)
        if (!map || e.map == map)
            e = CacheEntry{};
}

void cache_forget(Handle h)
{
    for (CacheEntry &e : cache)
        if (e.h == h)
            e = CacheEntry{};
}

/* Notes where a handle's reference lies: in a free entry, else in turn. */
void cache_put(const CacheEntry &entry)
{
    CacheEntry *slot = nullptr;
    for (CacheEntry &e : cache)
        if (!e.h) {
            slot = &e;
            break;
        }
    if (!slot) {
        slot = &cache[cache_turn];
        cache_turn = (cache_turn + 1) % kCacheSize;
    }
    *slot = entry;
}

/* Where a resource handle's reference lies: the cache first, then the map
 * that owns the handle. False when h is no resource. */
bool locate(Handle h, RefLoc &out)
{
    if (!h)
        return false;
    for (const CacheEntry &e : cache) {
        if (e.h != h)
            continue;
        MapSide *s = side_of(e.map);
        if (!s)
            break;
        const std::size_t start = lg::resmap_refs_start(bytes_of(*s));
        const std::size_t index = (e.ref_pos - start) / lg::kResRefEntrySize;
        if (e.ref_pos >= start && index < s->handles.size() && s->handles[index] == h) {
            out.side = s;
            out.type_pos = e.type_pos;
            out.ref_pos = e.ref_pos;
            out.index = index;
            return true;
        }
        break;
    }
    auto owner = handle_owner.find(h);
    if (owner == handle_owner.end())
        return false;
    MapSide &s = *owner->second;
    auto at = std::find(s.handles.begin(), s.handles.end(), h);
    if (at == s.handles.end())
        return false;
    const std::size_t index = static_cast<std::size_t>(at - s.handles.begin());
    const std::size_t ref_pos = lg::resmap_refs_start(bytes_of(s)) + lg::kResRefEntrySize * index;
    const int t = type_of_ref(s, ref_pos);
    if (t < 0)
        return false;
    out = loc_at(s, t, index);
    cache_put({h, s.map, out.type_pos, out.ref_pos});
    return true;
}

/* The map's layout changed: positions in the cache and the index are stale. */
void layout_changed(MapSide &s)
{
    cache_clear(s.map);
    s.index_valid = false;
    s.unindexed_lookups = 0;
}

/* ---- Registered code-resource types and layout descriptors ------------- */

std::vector<OSType> code_types; /* sorted */
std::vector<std::pair<ResType, const lg_align_word *>> descriptors;

const lg_align_word *descriptor_for(ResType type)
{
    for (const auto &[t, d] : descriptors)
        if (t == type)
            return d;
    return nullptr;
}

/* ---- Small helpers --------------------------------------------------------- */

MapSide *side_for_refnum(SInt16 refNum);

/* CurMap in low memory and the map the searches start from are one state:
 * a program (or another manager) that stores CurMap directly makes that
 * file current for the Resource Manager too. */
MapSide *current_side()
{
    MapSide *s = side_of(lg_resource_current_map);
    if ((s ? refnum_of(*s) : 0) != CurMap) {
        if (MapSide *t = side_for_refnum(CurMap)) {
            lg_resource_current_map = t->map;
            return t;
        }
    }
    return s;
}

void make_current(MapSide *s)
{
    lg_resource_current_map = s ? s->map : nullptr;
    CurMap = s ? refnum_of(*s) : 0;
}

UInt8 ref_attrs(const RefLoc &l)
{
    return lg::resmap_ref_attrs(bytes_of(*l.side), l.ref_pos);
}

void set_ref_attrs(const RefLoc &l, UInt8 attrs)
{
    bytes_of(*l.side)[l.ref_pos + 4] = attrs;
}

ResType ref_type(const RefLoc &l)
{
    return lg::resmap_type_at(bytes_of(*l.side), l.type_pos);
}

SInt16 ref_id(const RefLoc &l)
{
    return lg::resmap_ref_id(bytes_of(*l.side), l.ref_pos);
}

std::uint32_t ref_data_offset(const RefLoc &l)
{
    return lg::resmap_ref_data_offset(bytes_of(*l.side), l.ref_pos);
}

void set_ref_data_offset(const RefLoc &l, std::uint32_t offset)
{
    lg::resmap_set_ref_data_offset(bytes_of(*l.side), l.ref_pos, offset);
}

/* The name of a reference, or nil. */
const UInt8 *ref_name(const RefLoc &l)
{
    const UInt8 *m = bytes_of(*l.side);
    const std::uint16_t offset = lg::resmap_ref_name_offset(m, l.ref_pos);
    if (offset == lg::kResNoName)
        return nullptr;
    return m + lg::resmap_name_list(m) + offset;
}

OSErr write_at(SInt16 refNum, std::uint64_t position, const void *buffer, SInt32 count)
{
    if (position > 0x7FFFFFFF)
        return mapReadErr;
    OSErr err = SetFPos(refNum, fsFromStart, static_cast<SInt32>(position));
    if (err != noErr)
        return err;
    SInt32 done = count;
    err = FSWrite(refNum, &done, buffer);
    if (err == noErr && done != count)
        err = ioErr;
    return err;
}

/* The length word of a resource on disk, checked against the data area;
 * the fork is left right after it. */
OSErr disk_size(const RefLoc &l, SInt32 &size)
{
    const MapSide &s = *l.side;
    if (!has_file(s))
        return resNotFound;
    const lg::ResFileHeader h = header_of(s);
    const std::uint32_t offset = ref_data_offset(l);
    if (OSErr err = lg::resfile_check_data_offset(offset, h.data_length))
        return err;
    UInt8 word[4];
    if (OSErr err = lg_resource_read_at(refnum_of(s), std::uint64_t{lg::kResDataStart} + offset, word, 4))
        return err;
    const std::uint32_t length = be32(word);
    if (OSErr err = lg::resfile_check_extent(offset, h.data_length, length))
        return err;
    l.side->known[l.index] = KnownSize{offset, length};
    size = static_cast<SInt32>(length);
    return noErr;
}

/* The length word of a resource on disk without reading it when this
 * session read or wrote it at the reference's present offset, so that a
 * map of many resources is updated without reading each one's size back;
 * checked against the data area all the same. */
OSErr known_disk_size(const RefLoc &l, SInt32 &size)
{
    const KnownSize known = l.side->known[l.index];
    const std::uint32_t offset = ref_data_offset(l);
    if (known.offset != offset || offset == lg::kResNoData)
        return disk_size(l, size);
    const lg::ResFileHeader h = header_of(*l.side);
    if (OSErr err = lg::resfile_check_data_offset(offset, h.data_length))
        return err;
    if (OSErr err = lg::resfile_check_extent(offset, h.data_length, known.length))
        return err;
    size = static_cast<SInt32>(known.length);
    return noErr;
}

/* The Mac size of a loaded handle: its data packed when they are native. */
SInt32 loaded_size(Handle h)
{
    const SInt32 size = lg_align_mac_bytes(h, nullptr, 0);
    return size < 0 ? GetHandleSize(h) : size;
}

/* The size of a resource as the Part's GetResourceSizeOnDisk counts it. */
OSErr size_on_disk(const RefLoc &l, SInt32 &size)
{
    Handle h = l.side->handles[l.index];
    if (h && *h) {
        size = loaded_size(h);
        return noErr;
    }
    if (ref_data_offset(l) == lg::kResNoData && h) {
        /* Added empty and not written yet: nothing to keep. */
        size = 0;
        return noErr;
    }
    return known_disk_size(l, size);
}

/* ---- Loading ------------------------------------------------------------- */

void register_handle(MapSide &s, std::size_t index, Handle h)
{
    s.handles[index] = h;
    handle_owner[h] = &s;
}

void forget_handle(MapSide &s, std::size_t index)
{
    Handle h = s.handles[index];
    if (!h)
        return;
    handle_owner.erase(h);
    cache_forget(h);
    s.handles[index] = nullptr;
}

OSErr load(const RefLoc &l)
{
    Handle h = l.side->handles[l.index];
    if (!h)
        return resNotFound;
    if (*h)
        return noErr;
    const UInt8 attrs = ref_attrs(l);
    if (attrs & lg::kResCompressed) {
        const lg::ResFileHeader hd = header_of(*l.side);
        lg_resource_entry_info info{refnum_of(*l.side), l.side->map, ref_type(l), ref_id(l), attrs,
                                    ref_data_offset(l), hd.data_length};
        ResErr = noErr;
        if (lg_resource_read_compressed(h, info))
            return noErr;
        if (ResErr != noErr)
            return ResErr;
    }
    SInt32 size = 0;
    if (OSErr err = disk_size(l, size))
        return err;
    if (attrs & lg::kResLocked) {
        ReserveMem(size);
        ResErr = MemErr;
    }
    ReallocateHandle(h, size);
    if (MemErr != noErr)
        return MemErr;
    const SignedByte state = HGetState(h);
    HLock(h);
    SInt32 count = size;
    OSErr err = size > 0 ? FSRead(refnum_of(*l.side), &count, *h) : OSErr{noErr};
    if (err == noErr && count != size)
        err = ioErr;
    HSetState(h, state);
    if (err != noErr) {
        /* Half-read data must not pass for the resource. */
        EmptyHandle(h);
        return err;
    }
    if (const lg_align_word *d = descriptor_for(ref_type(l))) {
        if (OSErr e = lg_align_unpack(h, d)) {
            EmptyHandle(h);
            return e;
        }
    }
    if (attrs & lg::kResLocked)
        HLock(h);
    if (attrs & lg::kResPurgeable)
        HPurge(h);
    HSetRBit(h);
    return noErr;
}

/* Whether a search reads the data of the resources it finds. */
inline bool load_wanted()
{
    return RomMapInsert ? TmpResLoad != 0 : ResLoad != 0;
}

/* The handle of a reference: made empty when the entry has none, then
 * loaded when the one-shot flags or ResLoad say so. Nil (ResErr set) when
 * it cannot be made or its data cannot be read. */
Handle entry_handle(const RefLoc &l, bool allow_load = true)
{
    MapSide &s = *l.side;
    Handle h = s.handles[l.index];
    if (!h) {
        h = (ref_attrs(l) & lg::kResSysHeap) ? NewEmptyHandleSys() : NewEmptyHandle();
        if (!h) {
            ResErr = MemErr;
            return nullptr;
        }
        register_handle(s, l.index, h);
    }
    if (!*h && allow_load) {
        if (load_wanted()) {
            if (OSErr err = load(l)) {
                ResErr = err;
                return nullptr;
            }
        }
    }
    ResErr = noErr;
    return h;
}

/* ---- The chain and the code-resource splice ----------------------------- */

void end_search()
{
    TmpResLoad = 0;
    RomMapInsert = 0;
}

bool is_code_type(ResType type)
{
    return std::binary_search(code_types.begin(), code_types.end(), type);
}

constexpr ResType kTypeFOND = 0x464F4E44;
constexpr ResType kTypeXfnt = 0x78666E74;
constexpr ResType kTypeUxpt = 0x75787074;
constexpr ResType kTypeCODE = 0x434F4445;
constexpr ResType kTypeFKEY = 0x464B4559;

struct Splice {
    bool active = false;
    MapSide *app = nullptr;
    Handle app_next = nullptr;
    Handle top = nullptr;
    Handle current = nullptr;
    SInt16 cur_map = 0;
    bool restore_current = false;
};

/* Whether a search (of a type, when typed) goes through the code-resource
 * map: asked for by RomMapInsert, or a type that lives there. */
inline bool rom_map_wanted(bool typed, ResType type)
{
    return RomMapInsert != 0 ||
           (typed && (type == kTypeFOND || type == kTypeXfnt || type == kTypeUxpt || type == kTypeCODE ||
                      type == kTypeFKEY || (!code_types.empty() && is_code_type(type))));
}

Splice insert_rom_map(bool typed, ResType type)
{
    Splice sp;
    if (!rom_map_wanted(typed, type))
        return sp;
    MapSide *rom = side_of(ROMMapHndl);
    if (!rom)
        return sp;
    sp.active = true;
    if (CurApRefNum != 0) {
        MapSide *app = nullptr;
        for (MapSide *s = side_of(TopMapHndl); s; s = side_of(s->next))
            if (refnum_of(*s) == CurApRefNum) {
                app = s;
                break;
            }
        if (!app)
            lg_error("CurApRefNum is garbage");
        sp.app = app;
        sp.app_next = app->next;
        app->next = rom->map;
        /* A search from the System map (a desk accessory makes it current
         * for its dialogs) would pass below the spliced map and miss the
         * built-in definitions its windows, controls and lists need: it
         * starts at the code-resource map, which leads on to the System
         * map. */
        if (lg_resource_current_map && lg_resource_current_map == SysMapHndl) {
            sp.restore_current = true;
            sp.current = lg_resource_current_map;
            sp.cur_map = CurMap;
            make_current(rom);
        }
    } else {
        sp.top = TopMapHndl;
        sp.current = lg_resource_current_map;
        sp.cur_map = CurMap;
        TopMapHndl = rom->map;
        make_current(rom);
    }
    return sp;
}

void remove_rom_map(const Splice &sp)
{
    if (!sp.active)
        return;
    if (sp.app) {
        sp.app->next = sp.app_next;
        if (sp.restore_current) {
            lg_resource_current_map = sp.current;
            CurMap = sp.cur_map;
        }
    } else {
        TopMapHndl = sp.top;
        lg_resource_current_map = sp.current;
        CurMap = sp.cur_map;
    }
}

void set_hook();

MapSide *add_side(Handle map, std::size_t refs)
{
    auto s = std::make_unique<MapSide>();
    s->map = map;
    s->handles.assign(refs, nullptr);
    s->known.assign(refs, KnownSize{});
    MapSide *raw = s.get();
    maps.push_back(std::move(s));
    set_hook();
    return raw;
}

void remove_side(MapSide *s)
{
    if (last_side == s)
        last_side = nullptr;
    maps.erase(std::remove_if(maps.begin(), maps.end(), [&](const auto &p) { return p.get() == s; }), maps.end());
}

MapSide *find_in_chain(SInt16 refNum)
{
    for (MapSide *s = side_of(TopMapHndl); s; s = side_of(s->next))
        if (refnum_of(*s) == refNum)
            return s;
    return nullptr;
}

MapSide *side_for_refnum(SInt16 refNum)
{
    if (refNum == 0)
        return side_of(SysMapHndl);
    if (refNum == 1)
        return side_of(ROMMapHndl);
    if (MapSide *s = find_in_chain(refNum))
        return s;
    if (MapSide *s = side_of(lg_resource_font_cache_map))
        if (refnum_of(*s) == refNum)
            return s;
    return nullptr;
}

/* ---- Editing a map in place --------------------------------------------- */

void put_map_length(MapSide &s)
{
    put_be32(bytes_of(s) + lg::kResMapMapLength, static_cast<std::uint32_t>(size_of(s)));
}

/* Adds delta to the reference-list offset of every type entry whose list
 * starts at or after pos (a position in the map), except skip. */
void shift_lists(MapSide &s, std::size_t pos, int delta, int skip)
{
    UInt8 *m = bytes_of(s);
    const int types = lg::resmap_type_count(m);
    for (int t = 0; t < types; ++t) {
        if (t == skip)
            continue;
        const std::size_t tp = lg::resmap_type_pos(t);
        if (lg::resmap_type_first_ref(m, tp) >= pos)
            put_be16(m + tp + 6, static_cast<UInt16>(be16(m + tp + 6) + delta));
    }
}

void shift_name_list(MapSide &s, int delta)
{
    UInt8 *m = bytes_of(s);
    put_be16(m + lg::kResMapNameListOffset, static_cast<UInt16>(be16(m + lg::kResMapNameListOffset) + delta));
}

/* ---- Writing -------------------------------------------------------------- */

/* Writes a changed resource's length word and Mac bytes at its place. */
OSErr write_data(const RefLoc &l)
{
    MapSide &s = *l.side;
    Handle h = s.handles[l.index];
    std::vector<UInt8> data;
    if (h && *h) {
        const SInt32 size = lg_align_mac_bytes(h, nullptr, 0);
        if (size < 0)
            return paramErr;
        data.resize(static_cast<std::size_t>(size));
        if (lg_align_mac_bytes(h, data.data(), size) != size)
            return paramErr;
    }
    const lg::ResFileHeader hd = header_of(s);
    const std::uint32_t offset = ref_data_offset(l);
    if (lg::resfile_check_extent(offset, hd.data_length, static_cast<std::uint32_t>(data.size())) != noErr)
        return mapReadErr;
    UInt8 word[4];
    put_be32(word, static_cast<std::uint32_t>(data.size()));
    const std::uint64_t at = std::uint64_t{lg::kResDataStart} + offset;
    if (OSErr err = write_at(refnum_of(s), at, word, 4))
        return err;
    if (!data.empty()) {
        const SignedByte state = HGetState(h);
        HLock(h);
        OSErr err = write_at(refnum_of(s), at + 4, data.data(), static_cast<SInt32>(data.size()));
        HSetState(h, state);
        if (err != noErr)
            return err;
    }
    s.known[l.index] = KnownSize{offset, static_cast<std::uint32_t>(data.size())};
    set_ref_attrs(l, ref_attrs(l) & static_cast<UInt8>(~lg::kResChanged));
    return noErr;
}

OSErr compact(MapSide &s);

/* New space for a resource at the end of the data area, reserved on the
 * disk; the map moves up. */
OSErr place_at_end(const RefLoc &l, SInt32 size)
{
    MapSide &s = *l.side;
    lg::ResFileHeader h = header_of(s);
    const std::uint64_t grow = std::uint64_t(size) + 4;
    if (std::uint64_t{h.data_length} + grow > lg::kResMaxDataOffset)
        return dskFulErr;
    if (OSErr err = SetEOF(refnum_of(s), static_cast<SInt32>(std::uint64_t{h.map_offset} + h.map_length + grow)))
        return err;
    /* A resource that had data leaves a hole behind. */
    if (ref_data_offset(l) != lg::kResNoData)
        s.packed = false;
    set_ref_data_offset(l, h.data_length);
    s.last_placed = h.data_length;
    h.data_length += static_cast<std::uint32_t>(grow);
    h.map_offset += static_cast<std::uint32_t>(grow);
    put_header(s, h);
    set_attrs(s, attrs_of(s) | lg::kResMapChanged | lg::kResMapCompact);
    return noErr;
}

/* A changed resource that has no place yet (the disk was full when it was
 * added or grew) gets one now, so that nothing points at data never
 * written. */
OSErr place_unplaced(MapSide &s)
{
    const std::size_t start = lg::resmap_refs_start(bytes_of(s));
    for (std::size_t i = 0; i < ref_count(s); ++i) {
        const std::size_t pos = start + lg::kResRefEntrySize * i;
        Handle hd = s.handles[i];
        if (!(lg::resmap_ref_attrs(bytes_of(s), pos) & lg::kResChanged) || !hd || !*hd ||
            lg::resmap_ref_data_offset(bytes_of(s), pos) != lg::kResNoData)
            continue;
        const int t = type_of_ref(s, pos);
        if (t < 0)
            return mapReadErr;
        SInt32 size = loaded_size(hd);
        if (OSErr err = place_at_end(loc_at(s, t, i), size))
            return err;
    }
    return noErr;
}

/* The end of the fork once every changed resource and the map are
 * written: the space up to it is reserved before any byte is, so that a
 * full disk leaves the fork as it was. */
OSErr reserve_for_update(MapSide &s)
{
    const UInt8 *m = bytes_of(s);
    const std::size_t start = lg::resmap_refs_start(m);
    const lg::ResFileHeader h = header_of(s);
    std::uint64_t end = 0;
    if (attrs_of(s) & lg::kResMapChanged)
        end = std::uint64_t{h.map_offset} + size_of(s);
    for (std::size_t i = 0; i < ref_count(s); ++i) {
        const std::size_t pos = start + lg::kResRefEntrySize * i;
        Handle hd = s.handles[i];
        if (!(lg::resmap_ref_attrs(m, pos) & lg::kResChanged) || !hd || !*hd)
            continue;
        const std::uint32_t offset = lg::resmap_ref_data_offset(m, pos);
        const SInt32 size = lg_align_mac_bytes(hd, nullptr, 0);
        if (offset == lg::kResNoData || size < 0)
            continue;
        end = std::max<std::uint64_t>(end, std::uint64_t{lg::kResDataStart} + offset + 4 + static_cast<std::uint32_t>(size));
    }
    SInt32 eof = 0;
    if (OSErr err = GetEOF(refnum_of(s), &eof))
        return err;
    if (end <= static_cast<std::uint64_t>(eof))
        return noErr;
    if (end > 0x7FFFFFFF)
        return dskFulErr;
    return SetEOF(refnum_of(s), static_cast<SInt32>(end));
}

OSErr update(MapSide &s)
{
    if (!writable(s))
        return mapReadErr;
    if (OSErr err = place_unplaced(s))
        return err;
    if (attrs_of(s) & lg::kResMapCompact) {
        if (OSErr err = compact(s))
            return err;
    }
    if (OSErr err = reserve_for_update(s))
        return err;
    const UInt8 *m = bytes_of(s);
    const std::size_t start = lg::resmap_refs_start(m);
    const std::size_t refs = ref_count(s);
    for (std::size_t i = 0; i < refs; ++i) {
        const std::size_t pos = start + lg::kResRefEntrySize * i;
        if (!(lg::resmap_ref_attrs(bytes_of(s), pos) & lg::kResChanged) || !s.handles[i])
            continue;
        const int t = type_of_ref(s, pos);
        if (t < 0)
            return mapReadErr;
        if (OSErr err = write_data(loc_at(s, t, i)))
            return err;
    }
    if (attrs_of(s) & lg::kResMapChanged) {
        if (OSErr err = lg_resource_check_map(s.map))
            return err;
        set_attrs(s, attrs_of(s) & static_cast<UInt16>(~lg::kResMapChanged));
        /* The run-time fields go out as zero: the next map and the
         * reference number mean nothing outside this session, and the
         * handle slots are zero already. */
        std::vector<UInt8> copy(bytes_of(s), bytes_of(s) + size_of(s));
        std::memset(copy.data() + lg::kResMapNext, 0, 6);
        const lg::ResFileHeader h = header_of(s);
        const SInt16 refNum = refnum_of(s);
        if (OSErr err = write_at(refNum, h.map_offset, copy.data(), static_cast<SInt32>(copy.size())))
            return err;
        if (OSErr err = write_at(refNum, 0, copy.data(), lg::kResHeaderSize))
            return err;
        if (OSErr err = SetEOF(refNum, static_cast<SInt32>(std::uint64_t{h.map_offset} + h.map_length)))
            return err;
    }
    return noErr;
}

/* Packs the data area (see UpdateResFile). Everything is planned and checked
 * first; a damaged map (data that overlap, sizes that do not fit) answers
 * mapReadErr and changes nothing. */
OSErr compact(MapSide &s)
{
    if (s.packed) {
        /* Nothing to move: only resources added at the end since the last
         * compaction. */
        set_attrs(s, static_cast<UInt16>((attrs_of(s) | lg::kResMapChanged) & ~lg::kResMapCompact));
        return noErr;
    }
    const std::size_t refs = ref_count(s);
    /* Every reference gets a handle, empty when not loaded. */
    for (std::size_t i = 0; i < refs; ++i) {
        if (s.handles[i])
            continue;
        const std::size_t pos = lg::resmap_refs_start(bytes_of(s)) + lg::kResRefEntrySize * i;
        const int t = type_of_ref(s, pos);
        if (t < 0)
            return mapReadErr;
        if (!entry_handle(loc_at(s, t, i), false))
            return ResErr;
    }

    struct Item {
        std::size_t index;
        int type;
        std::uint32_t offset;
        std::uint32_t size;
        bool changed;
        bool empty_it = false;
        std::uint32_t new_offset = 0;
        bool moves = false;
    };
    std::vector<Item> items;
    items.reserve(refs);
    const std::size_t start = lg::resmap_refs_start(bytes_of(s));
    lg::ResFileHeader h = header_of(s);
    std::uint64_t data_length = h.data_length;
    for (std::size_t i = 0; i < refs; ++i) {
        const std::size_t pos = start + lg::kResRefEntrySize * i;
        const int t = type_of_ref(s, pos);
        const RefLoc l = loc_at(s, t, i);
        Handle hd = s.handles[i];
        const bool loaded = *hd != nullptr;
        const bool changed = loaded && (ref_attrs(l) & lg::kResChanged);
        SInt32 size = 0;
        if (OSErr err = size_on_disk(l, size))
            return err;
        Item it{i, t, ref_data_offset(l), static_cast<std::uint32_t>(size), changed};
        if (it.offset == lg::kResNoData || it.offset >= data_length) {
            if (!changed)
                return mapReadErr;
            it.offset = static_cast<std::uint32_t>(data_length);
            data_length += std::uint64_t{it.size} + 4;
        }
        items.push_back(it);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.offset < b.offset; });

    /* First pass: whatever does not fit before the next resource moves to
     * the end (changed) or falls back to its size on disk (unchanged). */
    for (std::size_t i = 0; i < items.size();) {
        Item &it = items[i];
        const std::uint64_t room = (i + 1 < items.size() ? items[i + 1].offset : data_length) - it.offset;
        if (std::uint64_t{it.size} + 4 <= room) {
            ++i;
            continue;
        }
        if (it.changed) {
            it.offset = static_cast<std::uint32_t>(data_length);
            data_length += std::uint64_t{it.size} + 4;
            Item moved = it;
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            items.push_back(moved);
            if (data_length > lg::kResMaxDataOffset)
                return mapReadErr;
            continue;
        }
        Handle hd = s.handles[it.index];
        if (!*hd)
            return mapReadErr; /* its data on disk overlap the next resource's */
        SInt32 size = 0;
        if (OSErr err = known_disk_size(loc_at(s, it.type, it.index), size))
            return err;
        if (std::uint64_t(size) + 4 > room)
            return mapReadErr;
        it.size = static_cast<std::uint32_t>(size);
        it.empty_it = true;
        ++i;
    }

    /* Second pass: the data area packed from its start. */
    std::uint64_t running = 0;
    for (Item &it : items) {
        if (it.offset < running)
            return mapReadErr; /* overlapping data entries */
        it.new_offset = static_cast<std::uint32_t>(running);
        it.moves = it.offset > running;
        running += std::uint64_t{it.size} + 4;
    }

    /* Commit: purge what falls back to disk, read what moves, then the new
     * offsets. Reads happen here, before anything is written. */
    for (const Item &it : items)
        if (it.empty_it)
            EmptyHandle(s.handles[it.index]);
    for (const Item &it : items) {
        if (!it.moves || *s.handles[it.index])
            continue;
        if (OSErr err = load(loc_at(s, it.type, it.index)))
            return err;
    }
    for (const Item &it : items) {
        const RefLoc l = loc_at(s, it.type, it.index);
        set_ref_data_offset(l, it.new_offset);
        if (it.moves)
            set_ref_attrs(l, ref_attrs(l) | lg::kResChanged);
    }
    h = header_of(s);
    h.data_length = static_cast<std::uint32_t>(running);
    h.map_offset = static_cast<std::uint32_t>(lg::kResDataStart + running);
    put_header(s, h);
    set_attrs(s, static_cast<UInt16>((attrs_of(s) | lg::kResMapChanged) & ~lg::kResMapCompact));
    s.packed = true;
    s.last_placed = lg::kResNoData;
    return noErr;
}

/* ---- Closing ---------------------------------------------------------------- */

void close_map(MapSide *s)
{
    const SInt16 refNum = refnum_of(*s);
    /* A failed update is the close's answer: the fork keeps its former
     * contents, and the caller must hear that the changes are lost. */
    const OSErr updated = writable(*s) ? update(*s) : OSErr{noErr};
    for (std::size_t i = 0; i < s->handles.size(); ++i) {
        Handle h = s->handles[i];
        if (!h)
            continue;
        forget_handle(*s, i);
        if (*h)
            HClrRBit(h);
        DisposeHandle(h);
    }
    cache_clear(s->map);
    if (TopMapHndl == s->map) {
        TopMapHndl = s->next;
    } else {
        for (MapSide *p = side_of(TopMapHndl); p; p = side_of(p->next))
            if (p->next == s->map) {
                p->next = s->next;
                break;
            }
    }
    if (lg_resource_font_cache_map == s->map) {
        lg_resource_font_cache_map = nullptr;
        if (MapSide *rom = side_of(ROMMapHndl))
            rom->next = s->next;
    }
    if (lg_resource_current_map == s->map)
        make_current(side_of(TopMapHndl));
    Handle map = s->map;
    const bool file = has_file(*s);
    remove_side(s);
    DisposeHandle(map);
    const OSErr closed = file ? FSClose(refNum) : OSErr{noErr};
    ResErr = updated != noErr ? updated : closed;
}

/* ---- The DisposeHandle hook ------------------------------------------------- */

void dispose_hook(Handle h)
{
    auto owner = handle_owner.find(h);
    if (owner == handle_owner.end())
        return;
    MapSide &s = *owner->second;
    auto at = std::find(s.handles.begin(), s.handles.end(), h);
    if (at == s.handles.end()) {
        handle_owner.erase(owner);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(at - s.handles.begin());
    forget_handle(s, index);
    if (!has_file(s) && *h) {
        /* A code resource stays registered: its entry keeps a copy. */
        Handle copy = h;
        if (HandToHand(&copy) == noErr && copy != h)
            register_handle(s, index, copy);
    }
}

void set_hook()
{
    lg_memory_resource_dispose_hook = &dispose_hook;
}

/* ---- Searches --------------------------------------------------------------- */

Handle get1_in(MapSide &s, ResType type, SInt16 id)
{
    std::uint32_t found = 0;
    if (!index_entry(s, type, id, found)) {
        ResErr = resNotFound;
        return nullptr;
    }
    /* Most lookups find a handle that is there already and need not be
     * read: answer it without the general path. */
    const std::size_t index = found & 0xFFFF;
    Handle h = s.handles[index];
    if (h && (*h || !load_wanted())) {
        ResErr = noErr;
        return h;
    }
    return entry_handle(loc_at(s, static_cast<int>(found >> 16), index));
}

bool names_equal(const UInt8 *a, const UInt8 *b)
{
    const UInt32 lengths = (static_cast<UInt32>(a[0]) << 16) | b[0];
    return RelStringTrap(a + 1, b + 1, lengths) == 0;
}

Handle get1_named_in(MapSide &s, ResType type, ConstStr255Param name)
{
    const int t = find_type(s, type);
    if (t >= 0 && name) {
        const UInt8 *m = bytes_of(s);
        const std::size_t tp = lg::resmap_type_pos(t);
        const std::size_t first = lg::resmap_type_first_ref(m, tp);
        const std::size_t start = lg::resmap_refs_start(m);
        const int count = lg::resmap_type_refs(m, tp);
        for (int r = 0; r < count; ++r) {
            const std::size_t pos = first + lg::kResRefEntrySize * static_cast<std::size_t>(r);
            const RefLoc l = loc_at(s, t, (pos - start) / lg::kResRefEntrySize);
            const UInt8 *n = ref_name(l);
            if (n && names_equal(n, name))
                return entry_handle(l);
        }
    }
    ResErr = resNotFound;
    return nullptr;
}

/* The first map from the current one down in which the lookup finds the
 * resource (or fails to give it). */
template <typename Find>
Handle first_in_chain(Find find)
{
    Handle h = nullptr;
    ResErr = resNotFound;
    for (MapSide *s = current_side(); s; s = side_of(s->next)) {
        h = find(*s);
        if (h || ResErr != resNotFound)
            break;
    }
    return h;
}

Handle search_chain(ResType type, SInt16 id)
{
    return first_in_chain([type, id](MapSide &s) { return get1_in(s, type, id); });
}

/* A lookup in the current map alone. */
template <typename Find>
Handle in_current_map(Find find)
{
    MapSide *s = current_side();
    Handle h = nullptr;
    if (s)
        h = find(*s);
    else
        ResErr = resNotFound;
    end_search();
    return h;
}

/* How many resources of the type one map has. */
int refs_of_type(MapSide &s, ResType type)
{
    const int t = find_type(s, type);
    return t >= 0 ? lg::resmap_type_refs(bytes_of(s), lg::resmap_type_pos(t)) : 0;
}

Handle get_resource(ResType type, SInt16 id)
{
    /* The common case, no splice to make and undo, is GetResource's hot path. */
    if (!rom_map_wanted(true, type)) {
        Handle h = search_chain(type, id);
        end_search();
        return h;
    }
    const Splice sp = insert_rom_map(true, type);
    Handle h = search_chain(type, id);
    end_search();
    remove_rom_map(sp);
    return h;
}

/* Whether an ID of the type is in use in the current map (and, unless one
 * map only, the maps below it); loads nothing. */
bool id_used(ResType type, SInt16 id, bool one)
{
    for (MapSide *s = current_side(); s; s = side_of(s->next)) {
        RefLoc l;
        if (find_ref(*s, type, id, l))
            return true;
        if (one)
            break;
    }
    return false;
}

SInt16 unique_id(ResType type, bool one)
{
    const UInt8 saved = ResLoad;
    ResLoad = 0;
    SInt16 found = 0;
    /* Random IDs as the Toolbox draws them; a chain where they keep
     * meeting used IDs is searched in order instead of forever. */
    for (int tries = 0; tries < 1000 && !found; ++tries) {
        const SInt16 id = static_cast<SInt16>(Random() & 0x7FFF);
        if (id > 127 && !id_used(type, id, one))
            found = id;
    }
    for (SInt32 id = 128; id <= 0x7FFF && !found; ++id)
        if (!id_used(type, static_cast<SInt16>(id), one))
            found = static_cast<SInt16>(id);
    ResLoad = saved;
    ResErr = found ? OSErr{noErr} : OSErr{addResFailed};
    return found;
}

} // namespace

/* ---- Reading a map ---------------------------------------------------------- */

namespace {

/* The maps last read from files, as the reading left them once checked
 * (but for the reference number and the open's own attributes), with the
 * stamp of the fork they came from: a model's pages each open its resource
 * file again, and reading and checking the whole map each time made
 * opening every page grow with the square of the pages. A map is served
 * again only for a fork whose stamp is trusted and the same (the same
 * Unix file, size, times, place and length): a file changed by anyone
 * since is read again. */
struct KnownMap {
    LgForkStamp stamp;
    UInt8 header[lg::kResHeaderSize] = {};
    std::vector<UInt8> bytes;
    bool preload = false; /* some reference is to be loaded at the opening */
};
constexpr std::size_t kKnownMaps = 4;
std::vector<KnownMap> known_maps;

const KnownMap *known_map(const LgForkStamp &stamp, const UInt8 *header)
{
    for (const KnownMap &k : known_maps)
        if (k.stamp == stamp && std::memcmp(k.header, header, lg::kResHeaderSize) == 0)
            return &k;
    return nullptr;
}

/* Keeps the checked map m, whose attributes word the file held as attrs;
 * it takes the place of any map kept of the same file. */
void remember_map(const LgForkStamp &stamp, const UInt8 *header, const UInt8 *m, std::size_t length, UInt16 attrs,
                  bool preload)
{
    known_maps.erase(std::remove_if(known_maps.begin(), known_maps.end(),
                                    [&](const KnownMap &k) {
                                        return k.stamp.device == stamp.device && k.stamp.inode == stamp.inode &&
                                               k.stamp.base == stamp.base;
                                    }),
                     known_maps.end());
    if (known_maps.size() >= kKnownMaps)
        known_maps.erase(known_maps.begin());
    KnownMap k;
    k.stamp = stamp;
    std::memcpy(k.header, header, lg::kResHeaderSize);
    k.bytes.assign(m, m + length);
    put_be16(k.bytes.data() + lg::kResMapAttrs, attrs);
    k.preload = preload;
    known_maps.push_back(std::move(k));
}

} // namespace

SInt16 lg_resource_read_resource_map(SInt16 refNum)
{
    /* Taken before any byte is read: a change made meanwhile shows in the
     * next stamp. */
    LgForkStamp stamp;
    const bool stamped = lg_files().fork_stamp(refNum, &stamp) == noErr;
    UInt8 header[lg::kResHeaderSize];
    OSErr err = lg_resource_read_at(refNum, 0, header, lg::kResHeaderSize);
    SInt32 eof = 0;
    if (err == noErr)
        err = GetEOF(refNum, &eof);
    if (err != noErr) {
        FSClose(refNum);
        ResErr = err;
        return -1;
    }
    const lg::ResFileHeader h = lg::resfile_header(header);
    if (lg::resfile_check_header(h, static_cast<std::uint64_t>(eof < 0 ? 0 : eof)) != noErr) {
        FSClose(refNum);
        ResErr = mapReadErr;
        return -1;
    }
    Handle map = NewHandle(static_cast<Size>(h.map_length));
    if (!map) {
        FSClose(refNum);
        ResErr = memFullErr;
        return -1;
    }
    HLock(map);
    UInt8 *m = reinterpret_cast<UInt8 *>(*map);
    const KnownMap *known = stamped ? known_map(stamp, header) : nullptr;
    if (known) {
        std::memcpy(m, known->bytes.data(), h.map_length);
    } else {
        err = lg_resource_read_at(refNum, h.map_offset, *map, static_cast<SInt32>(h.map_length));
        if (err != noErr) {
            DisposeHandle(map);
            FSClose(refNum);
            ResErr = err;
            return -1;
        }
        lg::resfile_put_header(m, h);
        std::memset(m + lg::kResMapNext, 0, 4);
    }
    const bool preload = known && known->preload;
    const UInt16 file_attrs = be16(m + lg::kResMapAttrs);
    put_be16(m + lg::kResMapRefNum, static_cast<UInt16>(refNum));
    /* Run-time marks found in a file mean nothing here. */
    UInt16 attrs =
        file_attrs & static_cast<UInt16>(~(lg::kResMapCodeResources | lg::kResMapChanged | lg::kResMapCompact));
    FCBPBRec fcb;
    std::memset(&fcb, 0, sizeof fcb);
    fcb.ioRefNum = refNum;
    fcb.ioFCBIndx = 0;
    if (PBGetFCBInfoSync(&fcb) != noErr || !(fcb.ioFCBFlags & 0x100))
        attrs |= lg::kResMapReadOnly;
    put_be16(m + lg::kResMapAttrs, attrs);
    if (!known && lg::resmap_check(m, h.map_length) != noErr) {
        DisposeHandle(map);
        FSClose(refNum);
        ResErr = mapReadErr;
        return -1;
    }
    const std::size_t start = lg::resmap_refs_start(m);
    const std::size_t refs = (lg::resmap_name_list(m) - start) / lg::kResRefEntrySize;
    if (!known) {
        /* The handle slots of the file are not ours to read. */
        bool any_preload = false;
        for (std::size_t i = 0; i < refs; ++i) {
            std::memset(m + start + lg::kResRefEntrySize * i + 8, 0, 4);
            any_preload = any_preload || (lg::resmap_ref_attrs(m, start + lg::kResRefEntrySize * i) & lg::kResPreload);
        }
        if (stamped)
            remember_map(stamp, header, m, h.map_length, file_attrs, any_preload);
    }

    MapSide *s = add_side(map, refs);
    /* An empty fork (a file just made) is packed as it is: what it
     * receives goes end to end without a compaction. */
    s->packed = refs == 0 && h.data_length == 0;
    s->next = TopMapHndl;
    TopMapHndl = map;
    HUnlock(map);
    make_current(s);
    /* A map served again has no reference to preload when its reading
     * found none. */
    if (ResLoad && (!known || preload)) {
        for (std::size_t i = 0; i < refs; ++i) {
            const std::size_t pos = start + lg::kResRefEntrySize * i;
            if (!(lg::resmap_ref_attrs(bytes_of(*s), pos) & lg::kResPreload))
                continue;
            const int t = type_of_ref(*s, pos);
            if (t >= 0)
                (void)entry_handle(loc_at(*s, t, i));
        }
    }
    ResErr = noErr;
    return refNum;
}

OSErr lg_resource_check_map(Handle map)
{
    MapSide *s = side_of(map);
    if (!s || !*map)
        return mapReadErr;
    if (s->next && !side_of(s->next))
        return mapReadErr;
    return lg::resmap_check(bytes_of(*s), size_of(*s));
}

Handle lg_resource_map_for_refnum(SInt16 refNum)
{
    MapSide *s = side_for_refnum(refNum);
    return s ? s->map : nullptr;
}

Handle lg_resource_next_map(Handle map)
{
    MapSide *s = side_of(map);
    return s ? s->next : nullptr;
}

void lg_resource_set_next_map(Handle map, Handle next)
{
    if (MapSide *s = side_of(map))
        s->next = next;
}

/* ---- Start-up ---------------------------------------------------------------- */

namespace {

/* The folder named "." and the application's name in the home directory
 * becomes the boot drive: a working directory on it, blessed on its volume. */
void set_boot_drive_to_home()
{
    const char *home = std::getenv("HOME");
    if (!home)
        home = "";
    FSSpec spec;
    std::memset(&spec, 0, sizeof spec);
    OSErr err = lg_files().native_to_fsspec(home, &spec);
    if (err != noErr)
        lg_error("Unable to mount %s as BootDrive, err=%d\n", home, err);
    CInfoPBRec info;
    std::memset(&info, 0, sizeof info);
    info.dirInfo.ioNamePtr = spec.name;
    info.dirInfo.ioVRefNum = spec.vRefNum;
    info.dirInfo.ioDrDirID = spec.parID;
    err = PBGetCatInfoSync(&info);
    if (err == noErr && !(info.dirInfo.ioFlAttrib & 0x10))
        err = dirNFErr;
    if (err != noErr)
        lg_error("Unable to mount %s as BootDrive, err=%d\n", home, err);
    const SInt32 home_dir = info.dirInfo.ioDrDirID;

    /* "." and the application's name. */
    Str255 folder;
    folder[0] = 1;
    folder[1] = '.';
    /* The name start-up was given: the application's own name (CurApName)
     * is only known once it is launched, after this. */
    Str255 app_name;
    const unsigned char *app = lg_base_strc2p(lg_darudivo_app_name(), app_name);
    const int n = std::min<int>(app[0], 254);
    std::memcpy(folder + 2, app + 1, static_cast<std::size_t>(n));
    folder[0] = static_cast<unsigned char>(n + 1);
    char folder_c[256];
    lg_base_strp2c(folder, folder_c);

    FSSpec boot;
    err = FSMakeFSSpec(spec.vRefNum, home_dir, folder, &boot);
    SInt32 boot_dir = 0;
    if (err == fnfErr) {
        err = FSpDirCreate(&boot, 0, &boot_dir);
    } else if (err == noErr) {
        std::memset(&info, 0, sizeof info);
        info.dirInfo.ioNamePtr = boot.name;
        info.dirInfo.ioVRefNum = boot.vRefNum;
        info.dirInfo.ioDrDirID = boot.parID;
        err = PBGetCatInfoSync(&info);
        if (err == noErr && !(info.dirInfo.ioFlAttrib & 0x10))
            err = dupFNErr;
        boot_dir = info.dirInfo.ioDrDirID;
    }
    if (err != noErr)
        lg_error("Unable to find %s as BootDrive, err=%d\n", folder_c, err);

    WDPBRec wd;
    std::memset(&wd, 0, sizeof wd);
    wd.ioVRefNum = spec.vRefNum;
    wd.ioWDDirID = boot_dir;
    wd.ioWDProcID = 0x514F5641; /* 'QOVA' */
    err = PBOpenWDSync(&wd);
    if (err != noErr)
        lg_error("Unable to open blessed folder. err=%d", err);
    BootDrive = wd.ioVRefNum;

    /* The blessed folder of the volume: the first word of its Finder
     * information. */
    HParamBlockRec vol;
    std::memset(&vol, 0, sizeof vol);
    vol.volumeParam.ioVRefNum = spec.vRefNum;
    if (PBHGetVInfoSync(&vol) == noErr) {
        vol.volumeParam.ioVFndrInfo[0] = boot_dir;
        (void)PBSetVInfoSync(&vol);
    }
}

/* The System file named by volumes.system_file, looked for on every mounted
 * volume in queue order. Answers its reference number. */
SInt16 open_system_file_on_volumes()
{
    char *path = nullptr;
    lg_base_get_values(kLgCatVolumes, kLgVolSystemFile, &path, 0);
    const char *text = path ? path : "";
    Str255 name;
    lg_base_strc2p(text, name);
    FSSpec spec;
    bool found = false;
    for (SInt16 index = 1; !found; ++index) {
        HParamBlockRec vol;
        std::memset(&vol, 0, sizeof vol);
        vol.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&vol) != noErr)
            break;
        found = FSMakeFSSpec(vol.volumeParam.ioVRefNum, 0, name, &spec) == noErr;
    }
    if (!found)
        lg_error("Unable to find system file\n'%.*s'.", static_cast<int>(name[0]), name + 1);

    WDPBRec wd;
    std::memset(&wd, 0, sizeof wd);
    wd.ioVRefNum = spec.vRefNum;
    wd.ioWDDirID = spec.parID;
    wd.ioWDProcID = 0x514F5641; /* 'QOVA' */
    OSErr err = PBOpenWDSync(&wd);
    if (err != noErr)
        lg_error("Unable to open blessed folder containing system file\n'%.*s'.\nerr=%d",
                 static_cast<int>(name[0]), name + 1, err);
    HParamBlockRec vol;
    std::memset(&vol, 0, sizeof vol);
    vol.volumeParam.ioVRefNum = spec.vRefNum;
    if (PBHGetVInfoSync(&vol) == noErr) {
        vol.volumeParam.ioVFndrInfo[0] = spec.parID;
        (void)PBSetVInfoSync(&vol);
    }
    BootDrive = wd.ioVRefNum;
    err = SetVol(nullptr, wd.ioVRefNum);
    if (err != noErr)
        lg_error("Unable to set blessed folder on volume\n'%.*s'.\nerr=%d", static_cast<int>(name[0]), name + 1,
                 err);
    const std::size_t n = std::min<std::size_t>(spec.name[0], sizeof SysResName - 1);
    std::memcpy(SysResName + 1, spec.name + 1, n);
    SysResName[0] = static_cast<unsigned char>(n);
    return lg_resource_fspopenresfile(&spec, fsRdPerm);
}

/* The 30-byte code-resource map: no types, reference number 1, attributes
 * 0x8000. */
Handle make_rom_map()
{
    Handle map = NewHandleClear(lg::kResEmptyMapSize);
    if (!map)
        return nullptr;
    UInt8 *m = reinterpret_cast<UInt8 *>(*map);
    lg::resfile_put_header(m, {lg::kResDataStart, lg::kResDataStart, 0, lg::kResEmptyMapSize});
    put_be16(m + lg::kResMapRefNum, 1);
    put_be16(m + lg::kResMapAttrs, lg::kResMapCodeResources);
    put_be16(m + lg::kResMapTypeListOffset, lg::kResTypeListOffset);
    put_be16(m + lg::kResMapNameListOffset, lg::kResEmptyMapSize);
    put_be16(m + lg::kResMapTypeCount, 0xFFFF);
    return map;
}

} // namespace

SInt16 lg_resource_initresources()
{
    ResErrProc = nullptr;
    RomMapInsert = 0;
    ResLoad = 1;
    TopMapHndl = nullptr;
    CurApRefNum = 0;
    code_types.clear();
    set_hook();

    Str255 name;
    const UInt8 *image = nullptr;
    SInt32 length = 0;
    SInt16 sys = -1;
    if (lg_resource_memres_get_memfile(kLgMemfileSystem, 1, name, &image, &length)) {
        set_boot_drive_to_home();
        SInt16 refNum = 0;
        OSErr err = lg_files().open_in_memory_file(name, image, length, true, &refNum);
        if (err != noErr)
            lg_error("InitResources: Could not open System resource file:error code %d", err);
        sys = refNum;
    } else {
        sys = open_system_file_on_volumes();
        if (sys == -1)
            lg_error("InitResources: Could not open System resource file:error code %d", ResErr);
    }
    return lg_resource_init_chain(sys);
}

SInt16 lg_resource_init_chain(SInt16 sysRefNum)
{
    SysMap = sysRefNum;
    MapSide *s = find_in_chain(sysRefNum);
    if (!s)
        lg_error("InitResources: Could not open System resource file:error code %d", ResErr);
    SysMapHndl = s->map;
    TopMapHndl = s->map;
    s->next = nullptr;

    Handle rom = make_rom_map();
    if (!rom)
        lg_error("InitResources: out of memory");
    MapSide *r = add_side(rom, 0);
    r->next = lg_resource_font_cache_map ? lg_resource_font_cache_map : SysMapHndl;
    ROMMapHndl = rom;
    make_current(s);
    ResErr = noErr;
    return SysMap;
}

void lg_resource_close_all()
{
    while (TopMapHndl) {
        MapSide *top = side_of(TopMapHndl);
        if (!top)
            break;
        close_map(top);
    }
    for (Handle special : {lg_resource_font_cache_map, ROMMapHndl})
        if (MapSide *s = side_of(special))
            close_map(s);
    ROMMapHndl = nullptr;
    SysMapHndl = nullptr;
    TopMapHndl = nullptr;
    lg_resource_font_cache_map = nullptr;
    lg_resource_current_map = nullptr;
    CurMap = 0;
    SysMap = 0;
    code_types.clear();
    descriptors.clear();
    cache_clear(nullptr);
}

void lg_resource_rsrczoneinit() {}

/* ---- Opening and creating ---------------------------------------------------- */

SInt16 lg_resource_fspopenresfile(const FSSpec *spec, SInt8 permission)
{
    if (!spec) {
        ResErr = paramErr;
        return -1;
    }
    FSSpec use = *spec;
    FInfo info;
    if (FSpGetFInfo(&use, &info) != noErr) {
        FSSpec again;
        OSErr err = FSMakeFSSpec(BootDrive, 0, spec->name, &again);
        if (err != noErr) {
            ResErr = err;
            return -1;
        }
        use = again;
    }
    SInt16 refNum = 0;
    OSErr err = FSpOpenRF(&use, permission, &refNum);
    if (err == opWrErr && find_in_chain(refNum)) {
        ResErr = noErr;
        return refNum;
    }
    if (err != noErr) {
        ResErr = err;
        return -1;
    }
    return lg_resource_read_resource_map(refNum);
}

SInt16 lg_resource_hopenresfile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission)
{
    FSSpec spec;
    std::memset(&spec, 0, sizeof spec);
    OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
    if (err != noErr) {
        ResErr = err;
        return -1;
    }
    return lg_resource_fspopenresfile(&spec, permission);
}

SInt16 lg_resource_openrfperm(ConstStr255Param fileName, SInt16 vRefNum, SInt8 permission)
{
    return lg_resource_hopenresfile(vRefNum, 0, fileName, permission);
}

SInt16 lg_resource_openresfile(ConstStr255Param fileName)
{
    return lg_resource_hopenresfile(0, 0, fileName, fsCurPerm);
}

void lg_resource_fspcreateresfile(const FSSpec *spec, OSType creator, OSType fileType, ScriptCode scriptTag)
{
    if (!spec) {
        ResErr = paramErr;
        return;
    }
    SInt16 refNum = 0;
    OSErr err = FSpOpenRF(spec, fsRdWrPerm, &refNum);
    if (err == noErr) {
        SInt32 eof = 0;
        err = GetEOF(refNum, &eof);
        if (err == noErr && eof > 0) {
            FSClose(refNum);
            ResErr = dupFNErr;
            return;
        }
        if (err != noErr) {
            FSClose(refNum);
            ResErr = err;
            return;
        }
        /* A file with a data fork only: it becomes a file of this type. */
        FInfo info;
        if (FSpGetFInfo(spec, &info) == noErr) {
            info.fdType = fileType;
            info.fdCreator = creator;
            (void)FSpSetFInfo(spec, &info);
        }
    } else if (err == fnfErr) {
        err = FSpCreate(spec, creator, fileType, scriptTag);
        if (err == noErr)
            err = FSpOpenRF(spec, fsCurPerm, &refNum);
        if (err != noErr) {
            ResErr = err;
            return;
        }
    } else {
        ResErr = err;
        return;
    }
    const std::vector<UInt8> empty = lg::resfile_empty_fork();
    err = write_at(refNum, 0, empty.data(), static_cast<SInt32>(empty.size()));
    if (err == noErr)
        err = SetEOF(refNum, static_cast<SInt32>(empty.size()));
    const OSErr closed = FSClose(refNum);
    ResErr = err != noErr ? err : closed;
}

void lg_resource_hcreateresfile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName)
{
    FSSpec spec;
    std::memset(&spec, 0, sizeof spec);
    OSErr err = FSMakeFSSpec(vRefNum, dirID, fileName, &spec);
    if (err != noErr && err != fnfErr) {
        ResErr = err;
        return;
    }
    lg_resource_fspcreateresfile(&spec, 0, 0, 0);
}

void lg_resource_createresfile(ConstStr255Param fileName)
{
    lg_resource_hcreateresfile(0, 0, fileName);
}

/* ---- The chain ------------------------------------------------------------------ */

void lg_resource_closeresfile(SInt16 refNum)
{
    MapSide *sys = side_of(SysMapHndl);
    if (refNum == 0 || (sys && refnum_of(*sys) == refNum)) {
        /* Everything above the System file; the System file stays open for
         * the rest of the process. */
        OSErr last = noErr;
        while (TopMapHndl && TopMapHndl != SysMapHndl) {
            MapSide *top = side_of(TopMapHndl);
            if (!top)
                break;
            close_map(top);
            if (ResErr != noErr)
                last = ResErr;
        }
        ResErr = last;
        return;
    }
    MapSide *s = find_in_chain(refNum);
    if (!s && lg_resource_font_cache_map) {
        MapSide *fc = side_of(lg_resource_font_cache_map);
        if (fc && refnum_of(*fc) == refNum)
            s = fc;
    }
    if (!s) {
        ResErr = resFNotFound;
        return;
    }
    close_map(s);
}

void lg_resource_updateresfile(SInt16 refNum)
{
    MapSide *s = side_for_refnum(refNum);
    if (!s) {
        ResErr = resFNotFound;
        return;
    }
    ResErr = update(*s);
    /* An update is whole on the disk when it answers: the fork's data, map
     * and header take their place together at the flush. */
    if (ResErr == noErr && has_file(*s)) {
        ParamBlockRec pb{};
        pb.ioParam.ioRefNum = refnum_of(*s);
        ResErr = PBFlushFileSync(&pb);
    }
}

void lg_resource_useresfile(SInt16 refNum)
{
    MapSide *s = refNum == 0   ? side_of(SysMapHndl)
                 : refNum == 1 ? side_of(ROMMapHndl)
                               : find_in_chain(refNum);
    if (!s) {
        ResErr = resFNotFound;
        return;
    }
    make_current(s);
    ResErr = noErr;
}

SInt16 lg_resource_curresfile()
{
    ResErr = noErr;
    return CurMap;
}

SInt16 lg_resource_homeresfile(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return -1;
    }
    ResErr = noErr;
    return refnum_of(*l.side);
}

SInt16 lg_resource_getresfileattrs(SInt16 refNum)
{
    MapSide *s = side_for_refnum(refNum);
    if (!s) {
        ResErr = resFNotFound;
        return 0;
    }
    ResErr = noErr;
    return static_cast<SInt16>(attrs_of(*s));
}

void lg_resource_setresfileattrs(SInt16 refNum, SInt16 attrs)
{
    MapSide *s = side_for_refnum(refNum);
    if (!s) {
        ResErr = resFNotFound;
        return;
    }
    /* The mark of the code-resource map is the Resource Manager's own. */
    const UInt16 keep = attrs_of(*s) & lg::kResMapCodeResources;
    set_attrs(*s, static_cast<UInt16>((static_cast<UInt16>(attrs) & ~lg::kResMapCodeResources) | keep));
    ResErr = noErr;
}

SInt16 lg_resource_reserror()
{
    return ResErr;
}

void lg_resource_setresload(Boolean load)
{
    ResLoad = load;
    ResErr = noErr;
}

namespace {
PurgeUPP saved_purge = nullptr;
bool purge_installed = false;
} // namespace

void lg_resource_setrespurge(Boolean install)
{
    THz zone = TheZone;
    if (install) {
        if (!purge_installed && zone) {
            saved_purge = zone->purgeProc;
            zone->purgeProc = &lg_resource_purgeproc;
            purge_installed = true;
        }
    } else if (purge_installed) {
        if (zone)
            zone->purgeProc = saved_purge;
        saved_purge = nullptr;
        purge_installed = false;
    }
    ResErr = noErr;
}

void lg_resource_purgeproc(Handle h)
{
    RefLoc l;
    if (!locate(h, l))
        return;
    if (saved_purge) {
        auto proc = reinterpret_cast<PurgeUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(saved_purge)));
        proc(h);
    }
    lg_resource_writeresource(h);
}

/* ---- Finding resources ---------------------------------------------------------- */

Handle lg_resource_get1resource(ResType theType, SInt16 theID)
{
    return in_current_map([theType, theID](MapSide &s) { return get1_in(s, theType, theID); });
}

Handle lg_resource_getresource(ResType theType, SInt16 theID)
{
    return get_resource(theType, theID);
}

Handle lg_resource_get_code_resource(ResType theType, SInt16 theID)
{
    if (MapSide *rom = side_of(ROMMapHndl)) {
        Handle h = get1_in(*rom, theType, theID);
        if (h) {
            end_search();
            return h;
        }
    }
    return get_resource(theType, theID);
}

Handle lg_resource_rgetresource(ResType theType, SInt16 theID)
{
    Handle h = get_resource(theType, theID);
    if (h)
        return h;
    if (MapSide *rom = side_of(ROMMapHndl)) {
        h = get1_in(*rom, theType, theID);
        end_search();
    }
    return h;
}

Handle lg_resource_get1namedresource(ResType theType, ConstStr255Param name)
{
    return in_current_map([theType, name](MapSide &s) { return get1_named_in(s, theType, name); });
}

Handle lg_resource_getnamedresource(ResType theType, ConstStr255Param name)
{
    const Splice sp = insert_rom_map(true, theType);
    Handle h = first_in_chain([theType, name](MapSide &s) { return get1_named_in(s, theType, name); });
    end_search();
    remove_rom_map(sp);
    return h;
}

namespace {

/* The index-th (from 1) resource of the type in one map, or nil when the
 * map has fewer; *count receives how many it has. */
Handle ind_in(MapSide &s, ResType type, SInt16 index, int *count)
{
    const int t = find_type(s, type);
    *count = 0;
    if (t < 0)
        return nullptr;
    const UInt8 *m = bytes_of(s);
    const std::size_t tp = lg::resmap_type_pos(t);
    *count = lg::resmap_type_refs(m, tp);
    if (index < 1 || index > *count)
        return nullptr;
    const std::size_t pos = lg::resmap_type_first_ref(m, tp) + lg::kResRefEntrySize * static_cast<std::size_t>(index - 1);
    return entry_handle(loc_at(s, t, (pos - lg::resmap_refs_start(m)) / lg::kResRefEntrySize));
}

} // namespace

Handle lg_resource_get1indresource(ResType theType, SInt16 index)
{
    MapSide *s = current_side();
    Handle h = nullptr;
    int count = 0;
    if (s)
        h = ind_in(*s, theType, index, &count);
    if (!h && (!s || index < 1 || index > count))
        ResErr = resNotFound;
    end_search();
    return h;
}

Handle lg_resource_getindresource(ResType theType, SInt16 index)
{
    const Splice sp = insert_rom_map(true, theType);
    Handle h = nullptr;
    ResErr = resNotFound;
    int left = index;
    if (left >= 1) {
        for (MapSide *s = side_of(TopMapHndl); s; s = side_of(s->next)) {
            int count = 0;
            h = ind_in(*s, theType, static_cast<SInt16>(left), &count);
            if (left <= count)
                break;
            left -= count;
        }
        if (!h && ResErr == noErr)
            ResErr = resNotFound;
    }
    end_search();
    remove_rom_map(sp);
    return h;
}

SInt16 lg_resource_count1resources(ResType theType)
{
    MapSide *s = current_side();
    const int n = s ? refs_of_type(*s, theType) : 0;
    end_search();
    ResErr = noErr;
    return static_cast<SInt16>(n);
}

SInt16 lg_resource_countresources(ResType theType)
{
    const Splice sp = insert_rom_map(true, theType);
    int n = 0;
    for (MapSide *s = side_of(TopMapHndl); s; s = side_of(s->next))
        n += refs_of_type(*s, theType);
    end_search();
    remove_rom_map(sp);
    ResErr = noErr;
    return static_cast<SInt16>(n);
}

SInt16 lg_resource_count1types()
{
    MapSide *s = current_side();
    const int n = s ? lg::resmap_type_count(bytes_of(*s)) : 0;
    end_search();
    ResErr = noErr;
    return static_cast<SInt16>(n);
}

SInt16 lg_resource_counttypes()
{
    const Splice sp = insert_rom_map(false, 0);
    int n = 0;
    for (MapSide *s = side_of(TopMapHndl); s; s = side_of(s->next))
        n += lg::resmap_type_count(bytes_of(*s));
    end_search();
    remove_rom_map(sp);
    ResErr = noErr;
    return static_cast<SInt16>(n);
}

void lg_resource_get1indtype(ResType *theType, SInt16 index)
{
    MapSide *s = current_side();
    ResType type = 0;
    ResErr = resNotFound;
    if (s && index >= 1 && index <= lg::resmap_type_count(bytes_of(*s))) {
        type = lg::resmap_type_at(bytes_of(*s), lg::resmap_type_pos(index - 1));
        ResErr = noErr;
    }
    if (theType)
        *theType = type;
    end_search();
}

void lg_resource_getindtype(ResType *theType, SInt16 index)
{
    const Splice sp = insert_rom_map(false, 0);
    ResType type = 0;
    ResErr = resNotFound;
    int left = index;
    if (left >= 1) {
        for (MapSide *s = side_of(TopMapHndl); s; s = side_of(s->next)) {
            const int count = lg::resmap_type_count(bytes_of(*s));
            if (left <= count) {
                type = lg::resmap_type_at(bytes_of(*s), lg::resmap_type_pos(left - 1));
                ResErr = noErr;
                break;
            }
            left -= count;
        }
    }
    if (theType)
        *theType = type;
    end_search();
    remove_rom_map(sp);
}

SInt16 lg_resource_uniqueid(ResType theType)
{
    return unique_id(theType, false);
}

SInt16 lg_resource_unique1id(ResType theType)
{
    return unique_id(theType, true);
}

/* ---- Resource data and information ------------------------------------------------ */

void lg_resource_loadresource(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    end_search();
    ResErr = load(l);
}

void lg_resource_detachresource(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    if (ref_attrs(l) & lg::kResChanged) {
        ResErr = resAttrErr;
        return;
    }
    MapSide &s = *l.side;
    forget_handle(s, l.index);
    if (!has_file(s) && *theResource) {
        Handle copy = theResource;
        if (HandToHand(&copy) == noErr && copy != theResource) {
            register_handle(s, l.index, copy);
            HSetRBit(copy);
        }
    }
    if (*theResource)
        HClrRBit(theResource);
    ResErr = noErr;
}

void lg_resource_releaseresource(Handle theResource)
{
    if (!theResource)
        return;
    if (lg_resource_released_hook)
        lg_resource_released_hook(theResource);
    lg_resource_detachresource(theResource);
    if (ResErr != noErr)
        return;
    DisposeHandle(theResource);
    ResErr = MemErr;
}

void lg_resource_getresinfo(Handle theResource, SInt16 *theID, ResType *theType, StringPtr name)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    if (theID)
        *theID = ref_id(l);
    if (theType)
        *theType = ref_type(l);
    if (name) {
        const UInt8 *n = ref_name(l);
        if (n)
            std::memcpy(name, n, 1 + std::size_t{n[0]});
        else
            name[0] = 0;
    }
    ResErr = noErr;
}

void lg_resource_setresinfo(Handle theResource, SInt16 theID, ConstStr255Param name)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    if (ref_attrs(l) & lg::kResProtected) {
        ResErr = resAttrErr;
        return;
    }
    MapSide &s = *l.side;
    if (name) {
        UInt8 *m = bytes_of(s);
        const std::uint16_t old = lg::resmap_ref_name_offset(m, l.ref_pos);
        const std::size_t list = lg::resmap_name_list(m);
        if (old != lg::kResNoName && name[0] <= m[list + old]) {
            std::memcpy(m + list + old, name, 1 + std::size_t{name[0]});
        } else {
            const std::size_t size = size_of(s);
            const std::size_t offset = size - list;
            if (offset >= lg::kResNoName) {
                ResErr = addResFailed;
                return;
            }
            SetHandleSize(s.map, static_cast<Size>(size + 1 + name[0]));
            if (MemErr != noErr) {
                ResErr = MemErr;
                return;
            }
            m = bytes_of(s);
            std::memcpy(m + size, name, 1 + std::size_t{name[0]});
            put_be16(m + l.ref_pos + 2, static_cast<UInt16>(offset));
            put_map_length(s);
        }
    }
    put_be16(bytes_of(s) + l.ref_pos, static_cast<UInt16>(theID));
    set_attrs(s, attrs_of(s) | lg::kResMapChanged);
    layout_changed(s);
    ResErr = noErr;
}

SInt16 lg_resource_getresattrs(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return 0;
    }
    ResErr = noErr;
    return ref_attrs(l);
}

void lg_resource_setresattrs(Handle theResource, SInt16 attrs)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    set_ref_attrs(l, static_cast<UInt8>(attrs));
    ResErr = noErr;
}

void lg_resource_changedresource(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    if (ref_attrs(l) & lg::kResProtected) {
        ResErr = resAttrErr;
        return;
    }
    MapSide &s = *l.side;
    OSErr err = noErr;
    if (writable(s)) {
        SInt32 size = 0;
        err = size_on_disk(l, size);
        if (err == noErr && size > lg_resource_getmaxresourcesize(theResource))
            err = place_at_end(l, size);
    }
    set_ref_attrs(l, ref_attrs(l) | lg::kResChanged);
    ResErr = err;
}

void lg_resource_addresource(Handle theData, ResType theType, SInt16 theID, ConstStr255Param name)
{
    MapSide *sp = current_side();
    if (!theData || !sp || handle_owner.count(theData)) {
        ResErr = addResFailed;
        return;
    }
    MapSide &s = *sp;
    const std::size_t old_size = size_of(s);
    UInt8 *m = bytes_of(s);
    const int types = lg::resmap_type_count(m);
    int t = find_type(s, theType);
    const bool new_type = t < 0;
    if ((new_type && types >= lg::kResMaxTypes) || ref_count(s) >= static_cast<std::size_t>(lg::kResMaxRefs)) {
        ResErr = addResFailed;
        return;
    }
    const std::size_t name_list = lg::resmap_name_list(m);
    const std::size_t names_size = old_size - name_list;
    const std::size_t new_name_list = name_list + lg::kResRefEntrySize + (new_type ? lg::kResTypeEntrySize : 0);
    if (new_name_list > lg::kResMaxListOffset || (name && names_size >= lg::kResNoName)) {
        ResErr = addResFailed;
        return;
    }
    const std::size_t growth = (new_name_list - name_list) + (name ? 1 + std::size_t{name[0]} : 0);
    SetHandleSize(s.map, static_cast<Size>(old_size + growth));
    if (MemErr != noErr) {
        ResErr = addResFailed;
        return;
    }
    m = bytes_of(s);
    std::size_t end = old_size;
    if (new_type) {
        const std::size_t at = lg::resmap_type_pos(types);
        std::memmove(m + at + lg::kResTypeEntrySize, m + at, end - at);
        end += lg::kResTypeEntrySize;
        shift_lists(s, 0, static_cast<int>(lg::kResTypeEntrySize), -1);
        shift_name_list(s, static_cast<int>(lg::kResTypeEntrySize));
        put_be32(m + at, theType);
        put_be16(m + at + 4, 0xFFFF);
        put_be16(m + at + 6, static_cast<UInt16>(lg::resmap_name_list(m) - lg::kResTypeListOffset));
        put_be16(m + lg::kResMapTypeCount, static_cast<UInt16>(types));
        t = types;
    }
    const std::size_t tp = lg::resmap_type_pos(t);
    const std::size_t at = lg::resmap_type_first_ref(m, tp) +
                           lg::kResRefEntrySize * static_cast<std::size_t>(lg::resmap_type_refs(m, tp));
    std::memmove(m + at + lg::kResRefEntrySize, m + at, end - at);
    end += lg::kResRefEntrySize;
    shift_lists(s, at, static_cast<int>(lg::kResRefEntrySize), t);
    shift_name_list(s, static_cast<int>(lg::kResRefEntrySize));
    put_be16(m + tp + 4, static_cast<UInt16>(lg::resmap_type_refs(m, tp)));
    std::memset(m + at, 0, lg::kResRefEntrySize);
    put_be16(m + at, static_cast<UInt16>(theID));
    put_be16(m + at + 2, name ? static_cast<UInt16>(names_size) : lg::kResNoName);
    lg::resmap_set_ref_data_offset(m, at, lg::kResNoData);
    if (name) {
        std::memcpy(m + end, name, 1 + std::size_t{name[0]});
        end += 1 + std::size_t{name[0]};
    }
    put_map_length(s);

    const std::size_t index = (at - lg::resmap_refs_start(m)) / lg::kResRefEntrySize;
    s.handles.insert(s.handles.begin() + static_cast<std::ptrdiff_t>(index), nullptr);
    s.known.insert(s.known.begin() + static_cast<std::ptrdiff_t>(index), KnownSize{});
    register_handle(s, index, theData);
    if (s.index_valid && s.index.has_room()) {
        /* The index follows the new entry rather than being built again
         * for every resource added. */
        cache_clear(s.map);
        s.index.insert(key_of(theType, theID),
                       (static_cast<std::uint32_t>(t) << 16) | static_cast<std::uint32_t>(lg::resmap_type_refs(m, tp) - 1));
    } else if (s.index_valid) {
        layout_changed(s);
    } else {
        /* The lookups made since the index was last valid still count: a
         * map that receives resource after resource, each looked up, is
         * indexed after a few of them rather than walked for every one. */
        cache_clear(s.map);
    }
    /* The new resource's place, for the calls that follow on it. */
    cache_put({theData, s.map, tp, at});
    if (*theData)
        HSetRBit(theData);
    ResErr = noErr;
    if (has_file(s)) {
        set_attrs(s, attrs_of(s) | lg::kResMapChanged);
        lg_resource_changedresource(theData);
    }
}

void lg_resource_removeresource(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l) || l.side != current_side() || (ref_attrs(l) & lg::kResProtected)) {
        ResErr = rmvResFailed;
        return;
    }
    MapSide &s = *l.side;
    UInt8 *m = bytes_of(s);
    std::size_t end = size_of(s);
    const std::uint16_t name = lg::resmap_ref_name_offset(m, l.ref_pos);
    const int t = static_cast<int>((l.type_pos - lg::kResMapTypes) / lg::kResTypeEntrySize);

    std::memmove(m + l.ref_pos, m + l.ref_pos + lg::kResRefEntrySize, end - l.ref_pos - lg::kResRefEntrySize);
    end -= lg::kResRefEntrySize;
    shift_lists(s, l.ref_pos + 1, -static_cast<int>(lg::kResRefEntrySize), t);
    shift_name_list(s, -static_cast<int>(lg::kResRefEntrySize));
    const int left = lg::resmap_type_refs(m, l.type_pos) - 1;
    put_be16(m + l.type_pos + 4, static_cast<UInt16>(left - 1));
    if (left == 0) {
        const int types = lg::resmap_type_count(m);
        std::memmove(m + l.type_pos, m + l.type_pos + lg::kResTypeEntrySize,
                     end - l.type_pos - lg::kResTypeEntrySize);
        end -= lg::kResTypeEntrySize;
        put_be16(m + lg::kResMapTypeCount, static_cast<UInt16>(types - 2));
        shift_lists(s, 0, -static_cast<int>(lg::kResTypeEntrySize), -1);
        shift_name_list(s, -static_cast<int>(lg::kResTypeEntrySize));
    }
    s.handles.erase(s.handles.begin() + static_cast<std::ptrdiff_t>(l.index));
    s.known.erase(s.known.begin() + static_cast<std::ptrdiff_t>(l.index));
    s.packed = false;
    handle_owner.erase(theResource);
    cache_forget(theResource);

    if (name != lg::kResNoName) {
        const std::size_t list = lg::resmap_name_list(m);
        const std::size_t refs_start = lg::resmap_refs_start(m);
        bool shared = false;
        for (std::size_t pos = refs_start; pos < list; pos += lg::kResRefEntrySize)
            if (lg::resmap_ref_name_offset(m, pos) == name)
                shared = true;
        if (!shared) {
            const std::size_t length = 1 + std::size_t{m[list + name]};
            std::memmove(m + list + name, m + list + name + length, end - list - name - length);
            end -= length;
            for (std::size_t pos = refs_start; pos < list; pos += lg::kResRefEntrySize) {
                const std::uint16_t other = lg::resmap_ref_name_offset(m, pos);
                if (other != lg::kResNoName && other > name)
                    put_be16(m + pos + 2, static_cast<UInt16>(other - length));
            }
        }
    }
    SetHandleSize(s.map, static_cast<Size>(end));
    put_map_length(s);
    set_attrs(s, attrs_of(s) | lg::kResMapChanged | lg::kResMapCompact);
    layout_changed(s);
    ResErr = noErr;
}

void lg_resource_writeresource(Handle theResource)
{
    if (!theResource) {
        ResErr = noErr;
        return;
    }
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    if (!(ref_attrs(l) & lg::kResChanged)) {
        ResErr = noErr;
        return;
    }
    lg_resource_changedresource(theResource);
    if (ResErr != noErr)
        return;
    if (!writable(*l.side)) {
        ResErr = mapReadErr;
        return;
    }
    /* ChangedResource may have moved the reference's data: read it again. */
    locate(theResource, l);
    ResErr = write_data(l);
}

SInt32 lg_resource_getresourcesizeondisk(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return -1;
    }
    SInt32 size = 0;
    ResErr = size_on_disk(l, size);
    return ResErr == noErr ? size : -1;
}

SInt32 lg_resource_getmaxresourcesize(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return 0;
    }
    ResErr = noErr;
    const MapSide &s = *l.side;
    const std::uint32_t data_length = header_of(s).data_length;
    const std::uint32_t offset = ref_data_offset(l);
    if (offset >= data_length)
        return -1;
    /* The last of a packed data area: no walk of the map for each resource
     * that a new file receives. */
    if (s.packed && offset == s.last_placed)
        return static_cast<SInt32>(data_length - offset) - 4;
    std::uint32_t next = data_length;
    const UInt8 *m = bytes_of(s);
    const std::size_t list = lg::resmap_name_list(m);
    for (std::size_t pos = lg::resmap_refs_start(m); pos < list; pos += lg::kResRefEntrySize) {
        const std::uint32_t other = lg::resmap_ref_data_offset(m, pos);
        if (other > offset && other < next)
            next = other;
    }
    return static_cast<SInt32>(next - offset) - 4;
}

SInt32 lg_resource_rsrcmapentry(Handle theResource)
{
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return 0;
    }
    ResErr = noErr;
    return static_cast<SInt32>(l.ref_pos);
}

void lg_resource_readpartialresource(Handle theResource, SInt32 offset, void *buffer, SInt32 count)
{
    if (!buffer) {
        ResErr = paramErr;
        return;
    }
    RefLoc l;
    if (!locate(theResource, l)) {
        ResErr = resNotFound;
        return;
    }
    if (count <= 0) {
        ResErr = noErr;
        return;
    }
    SInt32 size = 0;
    if (disk_size(l, size) != noErr || offset < 0 || offset > size) {
        ResErr = inputOutOfBounds;
        return;
    }
    count = std::min(count, size - offset);
    const std::uint64_t at = std::uint64_t{lg::kResDataStart} + ref_data_offset(l) + 4 + static_cast<std::uint64_t>(offset);
    if (count > 0 && lg_resource_read_at(refnum_of(*l.side), at, buffer, count) != noErr) {
        ResErr = inputOutOfBounds;
        return;
    }
    ResErr = *theResource ? OSErr{resourceInMemory} : OSErr{noErr};
}

/* ---- Extensions ---------------------------------------------------------------------- */

Handle lg_darudivo_code_resource(ResType theType, SInt16 theID, ConstStr255Param name, ProcPtr procedure)
{
    MapSide *rom = side_of(ROMMapHndl);
    if (!rom)
        return nullptr;
    MapSide *saved = current_side();
    const UInt16 saved_trap = lg_current_trap;
    lg_current_trap = 0;
    RefLoc l;
    Handle h = find_ref(*rom, theType, theID, l) ? rom->handles[l.index] : nullptr;
    if (!procedure) {
        if (h) {
            make_current(rom);
            lg_resource_removeresource(h);
            if (*h)
                HClrRBit(h);
            DisposeHandle(h);
        }
        make_current(saved);
        lg_current_trap = saved_trap;
        return nullptr;
    }
    if (!h) {
        h = NewHandle(6);
        if (!h) {
            make_current(saved);
            lg_current_trap = saved_trap;
            ResErr = MemErr;
            return nullptr;
        }
        make_current(rom);
        lg_resource_addresource(h, theType, theID, name);
        make_current(saved);
        if (ResErr != noErr) {
            DisposeHandle(h);
            lg_current_trap = saved_trap;
            return nullptr;
        }
    } else if (GetHandleSize(h) < 6) {
        SetHandleSize(h, 6);
    }
    lg_base_make_proc_stub(reinterpret_cast<unsigned char *>(*h), procedure);
    if (!is_code_type(theType)) {
        if (code_types.size() >= static_cast<std::size_t>(lg::kResMaxTypes - 1))
            lg_error("lg_darudivo_code_resource: typelist overflow!");
        code_types.insert(std::upper_bound(code_types.begin(), code_types.end(), theType), theType);
    }
    make_current(saved);
    lg_current_trap = saved_trap;
    ResErr = noErr;
    return h;
}

ProcPtr lg_darudivo_code_address(Handle h)
{
    if (!h || !*h)
        return nullptr;
    return lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(*h));
}

void lg_darudivo_align_resource(ResType theType, const lg_align_word *descriptor)
{
    for (auto it = descriptors.begin(); it != descriptors.end(); ++it)
        if (it->first == theType) {
            if (descriptor)
                it->second = descriptor;
            else
                descriptors.erase(it);
            return;
        }
    if (descriptor)
        descriptors.emplace_back(theType, descriptor);
}

int lg_resource_cache_count(Handle map)
{
    int n = 0;
    for (const CacheEntry &e : cache)
        if (e.h && (!map || e.map == map))
            ++n;
    return n;
}

/* ---- Debug dumps ---------------------------------------------------------------------- */

void lg_debug_resource_map(Handle map)
{
    MapSide *s = side_of(map);
    if (!s)
        return;
    const UInt8 *m = bytes_of(*s);
    const lg::ResFileHeader h = header_of(*s);
    std::fprintf(stderr, "map %08" PRIxPTR ":\n", reinterpret_cast<std::uintptr_t>(map));
    std::fprintf(stderr, "\tdata offset: %" PRId32 "\n", static_cast<SInt32>(h.data_offset));
    std::fprintf(stderr, "\tdata length: %" PRId32 "\n", static_cast<SInt32>(h.data_length));
    std::fprintf(stderr, "\tmap offset: %" PRId32 "\n", static_cast<SInt32>(h.map_offset));
    std::fprintf(stderr, "\tmap length: %" PRId32 "\n", static_cast<SInt32>(h.map_length));
    std::fprintf(stderr, "\tnext map:   0x%" PRIxPTR "\n", reinterpret_cast<std::uintptr_t>(s->next));
    std::fprintf(stderr, "\tref num:      %d\n", refnum_of(*s));
    std::fprintf(stderr, "\tfile attrs: 0x%x\n", attrs_of(*s));
    std::fprintf(stderr, "\ttype offset:  %d\n", be16(m + lg::kResMapTypeListOffset));
    std::fprintf(stderr, "\tname offset:  %d\n", be16(m + lg::kResMapNameListOffset));
    const int types = lg::resmap_type_count(m);
    std::fprintf(stderr, "\t# types: %d\n", types);
    std::fprintf(stderr, "\ttype count offset           id  attrs offset   handle     name\n");
    const std::size_t start = lg::resmap_refs_start(m);
    for (int t = 0; t < types; ++t) {
        const std::size_t tp = lg::resmap_type_pos(t);
        char type[5];
        put_be32(type, lg::resmap_type_at(m, tp));
        type[4] = 0;
        std::fprintf(stderr, "\t%.4s %5d %6d\n", type, lg::resmap_type_refs(m, tp), be16(m + tp + 6));
        const std::size_t first = lg::resmap_type_first_ref(m, tp);
        for (int r = 0; r < lg::resmap_type_refs(m, tp); ++r) {
            const std::size_t pos = first + lg::kResRefEntrySize * static_cast<std::size_t>(r);
            const RefLoc l = loc_at(*s, t, (pos - start) / lg::kResRefEntrySize);
            std::fprintf(stderr, "\t                         %6d  0x%02x 0x%06" PRIx32 " 0x%08" PRIxPTR " ",
                         ref_id(l), ref_attrs(l), ref_data_offset(l),
                         reinterpret_cast<std::uintptr_t>(s->handles[l.index]));
            if (const UInt8 *n = ref_name(l))
                std::fprintf(stderr, "%.*s", static_cast<int>(n[0]), reinterpret_cast<const char *>(n + 1));
            std::fprintf(stderr, "\n");
        }
    }
}

void lg_debug_find_resource(const void *address)
{
    const auto *a = static_cast<const char *>(address);
    for (MapSide *s = current_side(); s; s = side_of(s->next)) {
        for (std::size_t i = 0; i < s->handles.size(); ++i) {
            Handle h = s->handles[i];
            if (!h || !*h)
                continue;
            const std::size_t pos = lg::resmap_refs_start(bytes_of(*s)) + lg::kResRefEntrySize * i;
            const int t = type_of_ref(*s, pos);
            if (t < 0)
                continue;
            const RefLoc l = loc_at(*s, t, i);
            char type[5];
            put_be32(type, ref_type(l));
            type[4] = 0;
            if (*h == a) {
                std::fprintf(stderr, "%.4s %d\n", type, ref_id(l));
                return;
            }
            if (a > *h && a < *h + GetHandleSize(h)) {
                std::fprintf(stderr, "%.4s %d handle 0x%" PRIxPTR " - map 0x%" PRIxPTR "\n", type, ref_id(l),
                             reinterpret_cast<std::uintptr_t>(h), reinterpret_cast<std::uintptr_t>(s->map));
                return;
            }
        }
    }
    std::fprintf(stderr, "not found\n");
}

OSErr lg_resource_read_at(SInt16 refNum, std::uint64_t position, void *buffer, SInt32 count)
{
    if (position > 0x7FFFFFFF)
        return mapReadErr;
    OSErr err = SetFPos(refNum, fsFromStart, static_cast<SInt32>(position));
    if (err != noErr)
        return err;
    SInt32 done = count;
    err = FSRead(refNum, &done, buffer);
    if (err == noErr && done != count)
        err = eofErr;
    return err;
}
