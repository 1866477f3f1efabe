/* The Memory Manager over the C heap.
 *
 * Three small registries let every call tell a good handle or pointer from a
 * bad one without reading memory that may be freed or foreign:
 *   - the master-pointer blocks (made by MoreMasters, freed only with a
 *     temporary zone), found by the pages they lie on: a handle is good
 *     when it lies on a master-pointer boundary inside one of them and its
 *     master pointer is not on the free list (free ones have a nil zone
 *     word);
 *   - the live pointer blocks, in an open-addressing set keyed by data
 *     address: a pointer is read only once it is found there. Handle blocks
 *     are not in it: a handle is checked through its master pointer, whose
 *     block is never freed while the zone lives, and RecoverHandle looks
 *     for the master pointer in use that holds the address;
 *   - the live zones, so that a zone word or TheZone that names no zone is
 *     refused instead of written through.
 * None of them is walked on the allocation paths: each is one probe. */
#include "toolbox/core/memory.h"

#include "toolbox/core/base.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/slab.h"
#include "toolbox/traps/trap_frame.h"

#include <mac/Gestalt.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <type_traits>

void (*lg_memory_resource_dispose_hook)(Handle h) = nullptr;
THz lg_memory_temp_zone = nullptr;

namespace {

/* Where placed blocks go back. */
void (*placed_give)(void *) = nullptr;

/* ---- Figures -------------------------------------------------------- */

constexpr std::uintptr_t kHeaderSize = sizeof(BlockHeader);
constexpr std::uintptr_t kSysZoneSize = 0x20000;
constexpr std::uintptr_t kApplZoneInitialSize = 6144;
constexpr Size kApplZoneGrowth = 0x800000;
constexpr Size kTempZoneMinimum = 0x100000;
constexpr SInt32 kBigFigure = 0x1000000;
constexpr SInt32 kStackFigure = 0x800000;
constexpr std::size_t kRomBaseSize = 14;

constexpr UInt16 kTrapSysBit = 0x0400;
constexpr UInt16 kTrapClearBit = 0x0200;

bool globals_initialised = false;

constexpr OSType four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<OSType>(static_cast<UInt8>(s[3]));
}

/* The selectors of the memory Gestalt procedure, 'pgsz' included (it
 * answers that it does not know it). */
constexpr OSType kMemorySelectors[] = {four_cc("addr"), four_cc("fpu "), four_cc("lram"), four_cc("lmem"),
                                       four_cc("mmu "), four_cc("prty"), four_cc("ram "), four_cc("vm  "),
                                       four_cc("pgsz")};

/* ---- Blocks --------------------------------------------------------- */

inline BlockHeader *header_of(Ptr data)
{
    return reinterpret_cast<BlockHeader *>(data - kHeaderSize);
}

inline Ptr data_of(BlockHeader *block)
{
    return reinterpret_cast<Ptr>(block) + kHeaderSize;
}

inline UInt8 tag_of(const BlockHeader *block)
{
    return block->tag & kLgBlockTagMask;
}

inline Size logical_size(const BlockHeader *block)
{
    return static_cast<Size>(block->physical - block->correction - kHeaderSize);
}

inline Size clamp_size(Size n)
{
    return n < 0 ? 0 : n;
}

/* The block's size fields for a logical size n (0 <= n <= kLgMaxBlockSize). */
void set_size(BlockHeader *block, Size n)
{
    const std::uint64_t physical = lg_memory_physical_size(n);
    block->physical = static_cast<UInt32>(physical);
    block->correction = static_cast<UInt8>(physical - (static_cast<std::uint64_t>(n) + kHeaderSize));
}

/* The zones' counters are signed 32-bit: they saturate rather than wrap. */
[[gnu::noinline]] void counter_saturate(Zone *zone, std::int64_t delta)
{
    std::int64_t v = static_cast<std::int64_t>(zone->zcbFree) + delta;
    zone->zcbFree = static_cast<SInt32>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

inline void counter_add(Zone *zone, std::int64_t delta)
{
    SInt32 v;
    if (delta < INT32_MIN || delta > INT32_MAX || __builtin_add_overflow(zone->zcbFree, static_cast<SInt32>(delta), &v))
        [[unlikely]] counter_saturate(zone, delta);
    else
        zone->zcbFree = v;
}

Ptr ptr_add(Ptr p, std::int64_t delta)
{
    return reinterpret_cast<Ptr>(reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(delta));
}

inline bool clear_requested(UInt16 trap)
{
    const UInt16 low = trap & 0xFF;
    return (trap & kTrapClearBit) && (low == 0x1E || low == 0x22);
}

/* ---- Registry of live blocks ---------------------------------------- */

/* Open addressing with linear probing; 0 marks an empty slot. Removal
 * shifts the following entries back, so there are no tombstones. The
 * storage lives as long as the process: exit handlers may still dispose of
 * blocks after static destructors would have run. */
struct BlockSet {
    std::uintptr_t *slots;
    std::size_t mask; /* capacity - 1 */
    std::size_t count;
    unsigned shift;   /* 64 - log2(capacity) */
};
BlockSet live = {nullptr, 0, 0, 64};

inline std::size_t hash_slot(std::uintptr_t key)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(key >> 4) * 0x9E3779B97F4A7C15ull) >> live.shift);
}

bool live_contains(std::uintptr_t key)
{
    if (!live.slots)
        return false;
    for (std::size_t i = hash_slot(key);; i = (i + 1) & live.mask) {
        const std::uintptr_t v = live.slots[i];
        if (v == key)
            return true;
        if (v == 0)
            return false;
    }
}

void live_place(std::uintptr_t *slots, std::size_t mask, std::uintptr_t key)
{
    std::size_t i = hash_slot(key);
    while (slots[i] != 0)
        i = (i + 1) & mask;
    slots[i] = key;
}

/* Makes room for one more entry, so that the insertion that follows a
 * successful allocation cannot fail. */
[[gnu::noinline]] bool live_grow()
{
    const std::size_t capacity = live.slots ? live.mask + 1 : 0;
    const std::size_t grown = capacity ? capacity * 2 : 1024;
    auto *slots = static_cast<std::uintptr_t *>(std::calloc(grown, sizeof(std::uintptr_t)));
    if (!slots)
        return false;
    unsigned shift = 64;
    for (std::size_t c = grown; c > 1; c >>= 1)
        --shift;
    std::uintptr_t *old = live.slots;
    live.slots = slots;
    live.mask = grown - 1;
    live.shift = shift;
    for (std::size_t i = 0; i < capacity; ++i)
        if (old[i])
            live_place(slots, live.mask, old[i]);
    std::free(old);
    return true;
}

inline bool live_reserve_one()
{
    return (live.count + 1) * 2 <= live.mask + 1 || live_grow();
}

void live_insert(std::uintptr_t key)
{
    live_place(live.slots, live.mask, key);
    ++live.count;
}

void live_erase(std::uintptr_t key)
{
    if (!live.slots)
        return;
    std::size_t i = hash_slot(key);
    while (live.slots[i] != key) {
        if (live.slots[i] == 0)
            return;
        i = (i + 1) & live.mask;
    }
    /* Shift back every following entry whose home lies at or before the
     * hole, so probes never stop short. */
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & live.mask; live.slots[j] != 0; j = (j + 1) & live.mask) {
        const std::size_t home = hash_slot(live.slots[j]);
        const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            live.slots[hole] = live.slots[j];
            hole = j;
        }
    }
    live.slots[hole] = 0;
    --live.count;
}

/* ---- Kept blocks ---------------------------------------------------- */

/* Small blocks given back are kept, by physical size, for the next handle
 * block of that size, so that a dispose followed by a new handle of the
 * same size costs neither free nor malloc. A kept block is in no registry
 * and tagged free; no master pointer in use leads to it, so no check reads
 * it. Under the address sanitizer its data is poisoned, so a stale access
 * through an old pointer is still caught. */
constexpr std::uint64_t kKeepLargest = 256; /* physical size, header included */
constexpr std::size_t kKeepDepth = 16;

struct KeptBlocks {
    std::size_t count;
    BlockHeader *blocks[kKeepDepth];
};
KeptBlocks kept_blocks[kKeepLargest / 8 + 1];

inline void poison_data(BlockHeader *block, std::uint64_t physical)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_poison_memory_region(data_of(block), physical - kHeaderSize);
#else
    (void)block;
    (void)physical;
#endif
}

inline void unpoison_data(BlockHeader *block, std::uint64_t physical)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(data_of(block), physical - kHeaderSize);
#else
    (void)block;
    (void)physical;
#endif
}

/* A kept block of physical bytes; nil when there is none. */
inline BlockHeader *take_kept(std::uint64_t physical)
{
    if (physical > kKeepLargest)
        return nullptr;
    KeptBlocks &bin = kept_blocks[physical >> 3];
    if (bin.count == 0)
        return nullptr;
    BlockHeader *block = bin.blocks[--bin.count];
    unpoison_data(block, physical);
    return block;
}

/* Small handle blocks come from slabs of their size instead of one malloc
 * each: reading a model makes several for each object, and malloc's cost
 * per block was a tenth of the reading. A slab block is marked as such in
 * its state, and goes back to its slab (found from its address, whatever
 * its size has become). */
lg::Slabs *slabs_of(std::uint64_t physical)
{
    static lg::Slabs *slabs[kKeepLargest / 16 + 1] = {};
    const std::size_t k = static_cast<std::size_t>((physical + 15) >> 4);
    if (!slabs[k])
        slabs[k] = new (std::nothrow) lg::Slabs(k << 4);
    return slabs[k];
}

/* A block of physical bytes from the slabs s, or null (none of them, or
 * none given). Under the address sanitizer the block's bytes past the
 * physical size stay poisoned, as malloc's would. */
inline BlockHeader *slab_block(lg::Slabs *s, std::uint64_t physical)
{
    void *p = s ? s->prendre() : nullptr;
#if defined(__SANITIZE_ADDRESS__)
    if (p)
        __asan_poison_memory_region(static_cast<char *>(p) + physical, s->taille() - physical);
#else
    (void)physical;
#endif
    return static_cast<BlockHeader *>(p);
}

/* A fresh block of physical bytes, from a slab when it is small; *slab says
 * which. */
inline BlockHeader *block_new(std::uint64_t physical, bool *slab)
{
    if (physical <= kKeepLargest) [[likely]] {
        if (BlockHeader *block = slab_block(slabs_of(physical), physical)) {
            *slab = true;
            return block;
        }
    }
    *slab = false;
    return static_cast<BlockHeader *>(std::malloc(physical));
}

/* Blocks of master pointers come from slabs of their size too: every
 * handle's look-up reads its master pointer, at random when a model's arcs
 * reach their ends, and among the slabs they lie in the regions of huge
 * pages the handle blocks lie in, not spread through the C heap. A zone's
 * count of master pointers per block is one of very few: past kSizes of
 * them, blocks come from malloc. */
lg::Slabs *master_slabs_of(std::uint64_t physical)
{
    constexpr std::size_t kSizes = 4;
    static std::uint64_t sizes[kSizes] = {};
    static lg::Slabs *slabs[kSizes] = {};
    for (std::size_t i = 0; i < kSizes; ++i) {
        if (sizes[i] == physical)
            return slabs[i];
        if (!slabs[i]) {
            slabs[i] = new (std::nothrow) lg::Slabs(physical);
            sizes[i] = slabs[i] ? physical : 0;
            return slabs[i];
        }
    }
    return nullptr;
}

/* Gives a block back to where it came from: its slab or malloc. */
inline void block_release(BlockHeader *block)
{
    if (block->state & kLgStateSlab)
        lg::Slabs::rendreBloc(block);
    else
        std::free(block);
}

/* Gives back a block that nothing uses any more, a pointer's leaving the
 * live set: kept when there is room, else freed. The size in its header is
 * at most what was allocated for it (blocks shrink in place). */
inline void block_free(BlockHeader *block)
{
    if (block->state & kLgStatePlaced) [[unlikely]] {
        placed_give(block);
        return;
    }
    if (tag_of(block) != kLgBlockHandle)
        live_erase(reinterpret_cast<std::uintptr_t>(data_of(block)));
    const std::uint64_t physical = block->physical;
    if (physical <= kKeepLargest) {
        KeptBlocks &bin = kept_blocks[physical >> 3];
        if (bin.count < kKeepDepth) [[likely]] {
            block->tag = kLgBlockFree;
            poison_data(block, physical);
            bin.blocks[bin.count++] = block;
            return;
        }
    }
    block_release(block);
}

/* ---- Registry of master-pointer blocks ------------------------------ */

struct MasterBlock {
    std::uintptr_t begin; /* the first master pointer */
    std::uintptr_t end;
    Zone *zone;
};

/* Every master-pointer block, in the order they were made. */
struct MasterRegistry {
    MasterBlock *blocks;
    std::size_t count;
    std::size_t capacity;
};
MasterRegistry masters = {nullptr, 0, 0};

/* The blocks found last, by where in memory they were looked for: one
 * entry per 512 bytes of address, 64 of them. Checks go back and forth
 * between the handles of a few objects made at different times (an arc,
 * its points, the objects at its ends), whose master pointers lie in
 * different blocks; with the last block alone each of them went to the
 * table of pages. An entry holds a whole block, so that an address inside
 * it is known at once whichever entry holds it. */
struct MasterCacheEntry {
    std::uintptr_t begin;
    std::uintptr_t length;
};
constexpr unsigned kMasterCacheShift = 9;
constexpr std::size_t kMasterCacheSize = 64;
MasterCacheEntry master_cache[kMasterCacheSize];

inline MasterCacheEntry &master_cache_entry(std::uintptr_t address)
{
    return master_cache[(address >> kMasterCacheShift) & (kMasterCacheSize - 1)];
}

/* The pages that master-pointer blocks lie on, so that a handle is known
 * for a master pointer or not in one probe however many blocks there are:
 * an entry for each page a block touches (one page may hold parts of
 * several blocks, each with its entry), in an open-addressing table keyed
 * by page number, kept at most half full. Page 0 is never a heap page: a
 * slot holding it is free. */
constexpr unsigned kPageShift = 12;

struct MasterPage {
    std::uintptr_t page;
    std::uintptr_t begin;
    std::uintptr_t end;
};

struct MasterPages {
    MasterPage *slots;
    std::size_t mask;
    std::size_t count;
    unsigned shift; /* 64 - log2(capacity) */
};
MasterPages master_pages = {nullptr, 0, 0, 64};

inline std::size_t page_slot(std::uintptr_t page)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(page) * 0x9E3779B97F4A7C15ull) >> master_pages.shift);
}

void page_place(const MasterPage &entry)
{
    std::size_t i = page_slot(entry.page);
    while (master_pages.slots[i].page)
        i = (i + 1) & master_pages.mask;
    master_pages.slots[i] = entry;
    ++master_pages.count;
}

/* The pages of a block, first to last. */
inline std::uintptr_t first_page(const MasterBlock &block)
{
    return block.begin >> kPageShift;
}
inline std::uintptr_t last_page(const MasterBlock &block)
{
    return (block.end - 1) >> kPageShift;
}

/* A table of capacity slots (a power of two) holding the pages of every
 * block of the registry; false, and the old table kept, when memory runs
 * out. */
bool pages_rebuild(std::size_t capacity)
{
    auto *slots = static_cast<MasterPage *>(std::calloc(capacity, sizeof(MasterPage)));
    if (!slots)
        return false;
    std::free(master_pages.slots);
    master_pages.slots = slots;
    master_pages.mask = capacity - 1;
    master_pages.count = 0;
    master_pages.shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
    for (std::size_t b = 0; b < masters.count; ++b) {
        const MasterBlock &block = masters.blocks[b];
        for (std::uintptr_t page = first_page(block); page <= last_page(block); ++page)
            page_place(MasterPage{page, block.begin, block.end});
    }
    return true;
}

/* Takes the entry of a page of the block at begin out of the table,
 * shifting back every following entry whose home lies at or before the
 * hole, so that probes never stop short. */
void page_erase(std::uintptr_t page, std::uintptr_t begin)
{
    std::size_t i = page_slot(page);
    while (master_pages.slots[i].page != page || master_pages.slots[i].begin != begin) {
        if (!master_pages.slots[i].page)
            return;
        i = (i + 1) & master_pages.mask;
    }
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & master_pages.mask; master_pages.slots[j].page; j = (j + 1) & master_pages.mask) {
        const std::size_t home = page_slot(master_pages.slots[j].page);
        const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            master_pages.slots[hole] = master_pages.slots[j];
            hole = j;
        }
    }
    master_pages.slots[hole] = MasterPage{0, 0, 0};
    --master_pages.count;
}

bool masters_add(std::uintptr_t begin, std::uintptr_t end, Zone *zone)
{
    if (masters.count == masters.capacity) {
        const std::size_t grown = masters.capacity ? masters.capacity * 2 : 16;
        auto *blocks = static_cast<MasterBlock *>(std::realloc(masters.blocks, grown * sizeof(MasterBlock)));
        if (!blocks)
            return false;
        masters.blocks = blocks;
        masters.capacity = grown;
    }
    const MasterBlock block{begin, end, zone};
    const std::size_t pages = last_page(block) - first_page(block) + 1;
    if (!master_pages.slots || (master_pages.count + pages) * 2 > master_pages.mask + 1) {
        std::size_t capacity = master_pages.slots ? (master_pages.mask + 1) * 2 : 64;
        while ((master_pages.count + pages) * 2 > capacity)
            capacity *= 2;
        if (!pages_rebuild(capacity))
            return false;
    }
    masters.blocks[masters.count++] = block;
    for (std::uintptr_t page = first_page(block); page <= last_page(block); ++page)
        page_place(MasterPage{page, begin, end});
    return true;
}

/* Forgets the block at index i of the registry (the last one takes its
 * place). */
void masters_remove(std::size_t i)
{
    const MasterBlock block = masters.blocks[i];
    for (std::uintptr_t page = first_page(block); page <= last_page(block); ++page)
        page_erase(page, block.begin);
    masters.blocks[i] = masters.blocks[--masters.count];
    std::fill(std::begin(master_cache), std::end(master_cache), MasterCacheEntry{0, 0});
}

/* The block holding address, found through the table of pages; it goes
 * into the address's cache entry. False when no block holds it. */
[[gnu::noinline]] bool find_master_block(std::uintptr_t address)
{
    if (!master_pages.slots)
        return false;
    const std::uintptr_t page = address >> kPageShift;
    for (std::size_t i = page_slot(page); master_pages.slots[i].page; i = (i + 1) & master_pages.mask) {
        const MasterPage &entry = master_pages.slots[i];
        if (entry.page == page && address - entry.begin < entry.end - entry.begin) {
            master_cache_entry(address) = MasterCacheEntry{entry.begin, entry.end - entry.begin};
            return true;
        }
    }
    return false;
}

/* True when address is a master pointer of some block (free or not). */
inline bool is_master_slot(std::uintptr_t address)
{
    const MasterCacheEntry &cached = master_cache_entry(address);
    if (address - cached.begin >= cached.length && !find_master_block(address))
        return false;
    return (address - cached.begin) % sizeof(MasterPointer) == 0;
}

/* The master pointer in use whose data is p; nil when none is. Walks every
 * master-pointer block: only RecoverHandle asks, and only master pointers
 * are read. */
MasterPointer *master_pointer_of(Ptr p)
{
    for (std::size_t i = 0; i < masters.count; ++i) {
        auto *mp = reinterpret_cast<MasterPointer *>(masters.blocks[i].begin);
        auto *end = reinterpret_cast<MasterPointer *>(masters.blocks[i].end);
        for (; mp < end; ++mp)
            if (mp->data == p && mp->zone)
                return mp;
    }
    return nullptr;
}

/* ---- Registry of zones ---------------------------------------------- */

struct ZoneRegistry {
    Zone **zones;
    std::size_t count;
    std::size_t capacity;
    Zone *cache;
};
ZoneRegistry zones = {nullptr, 0, 0, nullptr};

[[gnu::noinline]] bool find_zone(const Zone *zone)
{
    if (!zone)
        return false;
    for (std::size_t i = 0; i < zones.count; ++i) {
        if (zones.zones[i] == zone) {
            zones.cache = zones.zones[i];
            return true;
        }
    }
    return false;
}

inline bool zone_live(const Zone *zone)
{
    return (zone && zone == zones.cache) || find_zone(zone);
}

bool zone_register(Zone *zone)
{
    if (zone_live(zone))
        return true;
    if (zones.count == zones.capacity) {
        const std::size_t grown = zones.capacity ? zones.capacity * 2 : 8;
        auto *list = static_cast<Zone **>(std::realloc(zones.zones, grown * sizeof(Zone *)));
        if (!list)
            return false;
        zones.zones = list;
        zones.capacity = grown;
    }
    zones.zones[zones.count++] = zone;
    return true;
}

void zone_forget(Zone *zone)
{
    for (std::size_t i = 0; i < zones.count; ++i) {
        if (zones.zones[i] == zone) {
            zones.zones[i] = zones.zones[--zones.count];
            break;
        }
    }
    if (zones.cache == zone)
        zones.cache = nullptr;
}

/* The zone named by the trap word in progress: SysZone with 0x400, else
 * TheZone; nil when that names no zone. */
Zone *zone_of_call()
{
    Zone *zone = (lg_current_trap & kTrapSysBit) ? SysZone : TheZone;
    return zone_live(zone) ? zone : nullptr;
}

/* The handles handed out by the temporary zone, counted exactly (the zone's
 * 16-bit count could wrap) since the zone goes away when it reaches 0. */
std::size_t temp_handles = 0;

/* ---- Checks --------------------------------------------------------- */

enum class Need {
    EmptyAllowed, /* ReallocateHandle, DisposeHandle, HandleZone */
    Data,         /* a non-empty handle block */
    DataAnyTag,   /* GetHandleSize: non-empty, tag not tested */
};

/* Checks h; on success mp is its master pointer and block its block (nil
 * when empty). Nothing is read through h before it is known to be a master
 * pointer in use. */
inline OSErr check_handle(Handle h, Need need, MasterPointer *&mp, BlockHeader *&block)
{
    if (!h)
        return memAZErr;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(h);
    if (address & 3)
        return memAdrErr;
    if (!is_master_slot(address))
        return memWZErr;
    mp = reinterpret_cast<MasterPointer *>(h);
    if (!mp->zone)
        return memWZErr; /* a disposed handle: its master pointer is free */
    if (!mp->data) {
        block = nullptr;
        return need == Need::EmptyAllowed ? noErr : nilHandleErr;
    }
    if (reinterpret_cast<std::uintptr_t>(mp->data) & 7)
        return memAdrErr;
    block = header_of(mp->data);
    if (need != Need::DataAnyTag && tag_of(block) != kLgBlockHandle)
        return memWZErr;
    return noErr;
}

/* Checks p as the data of a live pointer block. */
OSErr check_pointer(Ptr p, BlockHeader *&block)
{
    if (!p)
        return memAZErr;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    if (address & 7)
        return memAdrErr;
    if (!live_contains(address))
        return memWZErr;
    block = header_of(p);
    switch (tag_of(block)) {
    case kLgBlockPointer:
        return noErr;
    case kLgBlockDamaged:
        return memBCErr;
    default:
        return memWZErr;
    }
}

/* ---- Zone operations ------------------------------------------------ */

void free_staging(Zone *zone)
{
    if (zone->allocPtr) {
        std::free(zone->allocPtr);
        zone->allocPtr = nullptr;
    }
}

/* The zone's free bytes grow to make room for a block of physical bytes
 * when they fall short of it, and so does the application heap's end. */
void grow_free(Zone *zone, std::uint64_t physical)
{
    if (zone->zcbFree < static_cast<std::int64_t>(physical)) {
        counter_add(zone, static_cast<std::int64_t>(physical));
        if (zone == ApplZone) {
            zone->bkLim = ptr_add(zone->bkLim, static_cast<std::int64_t>(physical));
            HeapEnd = ptr_add(HeapEnd, static_cast<std::int64_t>(physical));
        }
    }
}

/* ReserveMem in zone: the staging block of n bytes. Returns the physical
 * size; MemErr is 0, or -108 with the staging slot empty. */
Size reserve(Zone *zone, Size n)
{
    MemErr = noErr;
    if (n > kLgMaxBlockSize) {
        free_staging(zone);
        MemErr = memFullErr;
        return 0;
    }
    const std::uint64_t physical = lg_memory_physical_size(n);
    BlockHeader *staging = reinterpret_cast<BlockHeader *>(zone->allocPtr);
    BlockHeader *block;
    if (staging) {
        if (staging->tag >= kLgBlockPointer)
            lg_error("ReserveMem: freeblock in use");
        block = static_cast<BlockHeader *>(std::realloc(staging, physical));
        if (!block)
            std::free(staging);
    } else {
        block = static_cast<BlockHeader *>(std::malloc(physical));
    }
    if (block) {
        std::memset(block, 0, kHeaderSize);
        block->physical = static_cast<UInt32>(physical);
        zone->allocPtr = reinterpret_cast<Ptr>(block);
    } else {
        zone->allocPtr = nullptr;
        MemErr = memFullErr;
    }
    grow_free(zone, physical);
    return static_cast<Size>(physical);
}

/* Turns a fresh block into a pointer block of logical size n in zone. */
inline void make_pointer_block(Zone *zone, BlockHeader *block, Size n, bool clear)
{
    const std::uint64_t physical = lg_memory_physical_size(n);
    *block = BlockHeader{kLgBlockPointer, 0, 0,
                         static_cast<UInt8>(physical - (static_cast<std::uint64_t>(n) + kHeaderSize)),
                         static_cast<UInt32>(physical), zone};
    counter_add(zone, -static_cast<std::int64_t>(physical));
    if (clear)
        std::memset(data_of(block), 0, physical - kHeaderSize);
}

/* NewPtr in zone. Blocks of the Memory Manager's own (master pointers) are
 * kept out of the live set, so no call accepts them as a pointer. */
Ptr new_pointer(Zone *zone, Size n, bool clear, bool client)
{
    n = clamp_size(n);
    reserve(zone, n);
    BlockHeader *block = reinterpret_cast<BlockHeader *>(zone->allocPtr);
    if (!block)
        return nullptr;
    if (client && !live_reserve_one()) {
        MemErr = memFullErr;
        return nullptr;
    }
    make_pointer_block(zone, block, n, clear);
    zone->allocPtr = nullptr;
    Ptr data = data_of(block);
    if (client)
        live_insert(reinterpret_cast<std::uintptr_t>(data));
    return data;
}

/* MoreMasters in zone: a block of master pointers, chained in address order
 * in front of the free list. */
void more_masters(Zone *zone)
{
    const SInt16 count = zone->moreMast > 0 ? zone->moreMast : kLgDefaultMoreMasters;
    const Size bytes = static_cast<Size>(count) * kLgMasterPointerSize;
    const std::uint64_t physical = lg_memory_physical_size(bytes);
    Ptr data;
    if (BlockHeader *block = slab_block(master_slabs_of(physical), physical)) {
        grow_free(zone, physical);
        make_pointer_block(zone, block, bytes, true);
        block->state = kLgStateSlab;
        data = data_of(block);
    } else {
        data = new_pointer(zone, bytes, true, false);
        if (!data)
            return;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    if (!masters_add(begin, begin + static_cast<std::uintptr_t>(bytes), zone)) {
        BlockHeader *block = header_of(data);
        counter_add(zone, block->physical);
        block_release(block);
        MemErr = memFullErr;
        return;
    }
    auto *mp = reinterpret_cast<MasterPointer *>(data);
    std::memset(mp, 0, static_cast<std::size_t>(bytes));
    for (SInt16 i = 0; i + 1 < count; ++i)
        mp[i].data = reinterpret_cast<Ptr>(&mp[i + 1]);
    mp[count - 1].data = zone->hFstFree;
    zone->hFstFree = reinterpret_cast<Ptr>(&mp[0]);
    MemErr = noErr;
}

Handle new_empty_handle(Zone *zone)
{
    if (!zone->hFstFree) {
        more_masters(zone);
        if (!zone->hFstFree) {
            MemErr = memFullErr;
            return nullptr;
        }
    }
    auto *mp = reinterpret_cast<MasterPointer *>(zone->hFstFree);
    zone->hFstFree = mp->data;
    mp->data = nullptr;
    mp->align = nullptr;
    mp->zone = zone;
    zone->cntHandles = static_cast<SInt16>(zone->cntHandles + 1);
    if (zone == lg_memory_temp_zone)
        ++temp_handles;
    MemErr = noErr;
    return reinterpret_cast<Handle>(mp);
}

/* Frees a live block and credits its zone (a pointer's zone may be gone). */
void release_block(BlockHeader *block, Zone *zone)
{
    if (zone_live(zone))
        counter_add(zone, block->physical);
    block_free(block);
}

/* Purges h's block (EmptyHandle after its checks). */
void empty_handle(Handle h, MasterPointer *mp)
{
    Zone *zone = mp->zone;
    if (zone->purgeProc) {
        auto proc = reinterpret_cast<PurgeProcPtr>(
            lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(zone->purgeProc)));
        proc(h);
        /* A purge procedure that disposed of the handle has left nothing to
         * purge. */
        if (!mp->zone)
            return;
    }
    if (mp->data) {
        BlockHeader *block = header_of(mp->data);
        mp->data = nullptr;
        release_block(block, zone);
    }
}

/* A new block of n bytes (0 <= n <= kLgMaxBlockSize) for the master pointer
 * mp of zone: made as a pointer block, then turned into a handle block. On
 * failure nothing is changed, mp included. */
inline bool attach_block(MasterPointer *mp, Zone *zone, Size n, bool clear)
{
    free_staging(zone);
    const std::uint64_t physical = lg_memory_physical_size(n);
    BlockHeader *block = take_kept(physical);
    bool slab;
    if (block) {
        slab = block->state & kLgStateSlab;
    } else {
        block = block_new(physical, &slab);
        if (!block)
            return false;
    }
    make_pointer_block(zone, block, n, clear);
    block->tag = kLgBlockHandle;
    if (slab)
        block->state = kLgStateSlab;
    block->back = mp;
    mp->data = data_of(block);
    return true;
}

/* ReallocateHandle after its checks: a new block for an empty handle. */
void allocate_handle_block(MasterPointer *mp, Size n, bool clear)
{
    MemErr = attach_block(mp, mp->zone, n, clear) ? noErr : memFullErr;
}

void reallocate_handle(Handle h, Size size, bool clear)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::EmptyAllowed, mp, block);
    MemErr = err;
    if (err || size < 0)
        return;
    if (size > kLgMaxBlockSize) {
        MemErr = memFullErr;
        return;
    }
    if (block) {
        if (block->state & kLgStateLocked) {
            MemErr = memPurErr;
            return;
        }
        empty_handle(h, mp);
    }
    allocate_handle_block(mp, size, clear);
}

/* NewHandle in zone: NewEmptyHandle, then ReallocateHandle. The block is
 * made before the master pointer leaves the free list, so a refusal leaves
 * the list as disposing of the new handle would. */
Handle new_handle(Zone *zone, Size size, bool clear)
{
    if (size > kLgMaxBlockSize) {
        MemErr = memFullErr;
        return nullptr;
    }
    if (!zone->hFstFree) {
        more_masters(zone);
        if (!zone->hFstFree) {
            MemErr = memFullErr;
            return nullptr;
        }
    }
    auto *mp = reinterpret_cast<MasterPointer *>(zone->hFstFree);
    const Ptr next = mp->data;
    if (size < 0) {
        mp->data = nullptr;
    } else if (!attach_block(mp, zone, size, clear)) {
        MemErr = memFullErr;
        return nullptr;
    }
    zone->hFstFree = next;
    mp->align = nullptr;
    mp->zone = zone;
    zone->cntHandles = static_cast<SInt16>(zone->cntHandles + 1);
    if (zone == lg_memory_temp_zone) [[unlikely]]
        ++temp_handles;
    MemErr = noErr;
    return reinterpret_cast<Handle>(mp);
}

/* Resizes block (of zone, which may be nil for a pointer whose zone is gone)
 * to logical size n and leaves the result in the zone's staging slot. */
OSErr resize(Zone *zone, BlockHeader *&block, Size n)
{
    const std::uint64_t physical = lg_memory_physical_size(n);
    if (zone)
        free_staging(zone);
    const UInt32 old_physical = block->physical;
    const bool movable_handle = tag_of(block) == kLgBlockHandle && !(block->state & kLgStateLocked) &&
                                data_of(block) != GZRootPtr;
    BlockHeader *result = block;
    if ((physical > old_physical || movable_handle) && (block->state & (kLgStateSlab | kLgStatePlaced))) {
        /* A slab or placed block moves to one of malloc's, as realloc would
         * move it. */
        result = static_cast<BlockHeader *>(std::malloc(physical));
        if (!result)
            return memFullErr;
        std::memcpy(result, block, std::min<std::uint64_t>(old_physical, physical));
        result->state = static_cast<UInt8>(result->state & ~(kLgStateSlab | kLgStatePlaced));
        if (block->state & kLgStateSlab)
            lg::Slabs::rendreBloc(block);
        else
            placed_give(block);
    } else if (physical > old_physical || movable_handle) {
        result = static_cast<BlockHeader *>(std::realloc(block, physical));
        if (!result)
            return memFullErr;
    }
    set_size(result, n);
    block = result;
    if (zone) {
        counter_add(zone, static_cast<std::int64_t>(old_physical) - static_cast<std::int64_t>(physical));
        zone->allocPtr = reinterpret_cast<Ptr>(result);
    }
    return noErr;
}

void set_handle_size(Handle h, Size size)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::Data, mp, block);
    MemErr = err;
    if (err)
        return;
    const Size n = clamp_size(size);
    if (n > kLgMaxBlockSize) {
        MemErr = memFullErr;
        return;
    }
    if ((block->state & kLgStateLocked) && n > logical_size(block)) {
        MemErr = memPurErr;
        return;
    }
    Zone *zone = mp->zone;
    BlockHeader *resized = block;
    err = resize(zone, resized, n);
    if (!err && resized != block)
        mp->data = data_of(resized);
    zone->allocPtr = nullptr;
    MemErr = err;
}

/* The temporary zone for a request of size bytes, made when there is none.
 * Leaves the zone as TheZone when it makes it; callers restore TheZone. */
Zone *temp_zone_for(Size size)
{
    if (lg_memory_temp_zone)
        return lg_memory_temp_zone;
    const std::int64_t request = size;
    std::int64_t s = std::max<std::int64_t>(request, kTempZoneMinimum);
    const std::uint64_t masters_block =
        lg_memory_physical_size(static_cast<std::int64_t>(kLgTempMoreMasters) * kLgMasterPointerSize);
    while (s >= request) {
        std::uint64_t span = lg_memory_physical_size(s) + 4 + masters_block + 20;
        span = (span + 1023) & ~std::uint64_t{1023};
        void *header = std::calloc(1, sizeof(Zone));
        if (!header) {
            s = s * 3 / 4;
            if (s == 0)
                break;
            continue;
        }
        InitZoneRec params{static_cast<Ptr>(header), ptr_add(static_cast<Ptr>(header), static_cast<std::int64_t>(span)),
                           kLgTempMoreMasters, nullptr};
        lg_memory_initzonetrap(&params);
        Zone *zone = static_cast<Zone *>(header);
        if (!zone_live(zone)) {
            std::free(header);
            return nullptr;
        }
        lg_memory_temp_zone = zone;
        temp_handles = 0;
        return zone;
    }
    return nullptr;
}

/* Forgets the temporary zone once its last handle is gone: its staging
 * block, its master-pointer blocks (all of them free now) and its header. */
void release_temp_zone()
{
    Zone *zone = lg_memory_temp_zone;
    free_staging(zone);
    for (std::size_t i = masters.count; i-- > 0;) {
        if (masters.blocks[i].zone == zone) {
            Ptr first = reinterpret_cast<Ptr>(masters.blocks[i].begin);
            masters_remove(i);
            block_release(header_of(first));
        }
    }
    zone_forget(zone);
    std::free(zone);
    lg_memory_temp_zone = nullptr;
    temp_handles = 0;
}

/* Copies count bytes from src to the end of h's data (PtrAndHand) or to its
 * start (PtrToXHand, at = 0), after resizing h to its new size. A source
 * inside h's own block is copied aside first, since the resize may move or
 * shrink the block under it. */
OSErr copy_into_handle(const void *src, Handle h, std::int64_t new_size, Size at, SInt32 count)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::Data, mp, block);
    if (err) {
        MemErr = err;
        return err;
    }
    if (count > 0 && !src) {
        MemErr = memAZErr;
        return memAZErr;
    }
    if (new_size < 0)
        new_size = 0;
    if (new_size > kLgMaxBlockSize) {
        MemErr = memFullErr;
        return memFullErr;
    }
    void *aside = nullptr;
    if (count > 0) {
        const auto s = reinterpret_cast<std::uintptr_t>(src);
        const auto d = reinterpret_cast<std::uintptr_t>(mp->data);
        if (s < d + block->physical - kHeaderSize && s + static_cast<std::uintptr_t>(count) > d) {
            aside = std::malloc(static_cast<std::size_t>(count));
            if (!aside) {
                MemErr = memFullErr;
                return memFullErr;
            }
            std::memcpy(aside, src, static_cast<std::size_t>(count));
            src = aside;
        }
    }
    set_handle_size(h, static_cast<Size>(new_size));
    err = MemErr;
    if (!err && count > 0)
        std::memcpy(*h + at, src, static_cast<std::size_t>(count));
    std::free(aside);
    return err;
}

/* Runs f with lg_current_trap set to word, then gives the caller's word back. */
template <typename F>
auto with_trap(UInt16 word, F f)
{
    const UInt16 saved = lg_current_trap;
    lg_current_trap = word;
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        lg_current_trap = saved;
    } else {
        auto result = f();
        lg_current_trap = saved;
        return result;
    }
}

/* ---- Start-up ------------------------------------------------------- */

/* The application heap grows and is not handed back to the system while
 * the program runs: a closed model's memory serves the next one. The C
 * heap under it does the same: by default it gave its top back after every
 * large release and served blocks of more than 128 KB (a large model's
 * indexes) from mappings of their own, so that reading a model after
 * closing one faulted in every page afresh, for a third of its time. Blocks
 * up to 32 MB now come from the heap and reuse its pages, and up to 256 MB
 * of free top is kept. */
void keep_heap_pages()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace

void lg_memory_init_globals()
{
    if (globals_initialised)
        return;
    keep_heap_pages();
    OneOne = 0x10001;
    MinusOne = -1;
    Lo3Bytes = 0xFFFFFF;
    CurrentA5 = nullptr;
    MmInOK = 1;
    MinStack = 1024;
    DefltStack = 8192;
    if (!ROMBase) {
        /* ROM version 0x067C at bytes 8 and 9. */
        ROMBase = static_cast<Ptr>(std::calloc(1, kRomBaseSize));
        if (ROMBase) {
            ROMBase[8] = 6;
            ROMBase[9] = static_cast<char>(0x7C);
        }
    }
    HWCfgFlags = 0;
    MMUFlags = 0;
    MMUType = 0;
    MMUTbl = nullptr;
    MMUTblSize = 0;
    MMU32Bit = 1;
    void *header = std::calloc(1, sizeof(Zone));
    if (!header) {
        MemErr = memFullErr;
        return;
    }
    InitZoneRec params{static_cast<Ptr>(header), ptr_add(static_cast<Ptr>(header), kSysZoneSize),
                       kLgDefaultMoreMasters, nullptr};
    lg_memory_initzonetrap(&params);
    Zone *zone = static_cast<Zone *>(header);
    if (!zone_live(zone)) {
        std::free(header);
        MemErr = memFullErr;
        return;
    }
    SysZone = zone;
    HpChk = 0;
    zone->flags = 32;
    globals_initialised = true;
}

bool lg_memory_globals_initialised()
{
    return globals_initialised;
}

OSErr lg_memory_gestalt(OSType selector, std::intptr_t *response)
{
    SInt32 value;
    if (selector == four_cc("addr"))
        value = 7;
    else if (selector == four_cc("lram") || selector == four_cc("ram "))
        value = 0x1800000;
    else if (selector == four_cc("lmem"))
        value = 4096;
    else if (selector == four_cc("fpu ") || selector == four_cc("mmu ") || selector == four_cc("prty") ||
             selector == four_cc("vm  "))
        value = 0;
    else
        return gestaltUnknownErr;
    if (response)
        *response = value;
    return noErr;
}

void lg_memory_init()
{
    if (!globals_initialised)
        lg_memory_init_globals();
    for (OSType selector : kMemorySelectors)
        NewGestalt(selector, &lg_memory_gestalt);
}

/* ---- Allocation ----------------------------------------------------- */

Handle lg_memory_newhandle(Size size)
{
    const UInt16 trap = lg_current_trap;
    Zone *zone = zone_of_call();
    if (!zone) {
        MemErr = memWZErr;
        return nullptr;
    }
    return new_handle(zone, size, clear_requested(trap));
}

Handle lg_memory_newhandle_placed(Size size, void *(*take)(std::size_t), void (*give)(void *))
{
    Zone *zone = zone_live(TheZone) ? TheZone : nullptr;
    if (!zone || !take || !give || size < 0 || size > kLgMaxBlockSize) {
        MemErr = zone ? memFullErr : memWZErr;
        return nullptr;
    }
    const std::uint64_t physical = lg_memory_physical_size(size);
    auto *block = static_cast<BlockHeader *>(take(static_cast<std::size_t>(physical)));
    if (!block) {
        MemErr = memFullErr;
        return nullptr;
    }
    placed_give = give;
    Handle h = new_empty_handle(zone);
    if (!h) {
        give(block);
        return nullptr;
    }
    auto *mp = reinterpret_cast<MasterPointer *>(h);
    make_pointer_block(zone, block, size, false);
    block->tag = kLgBlockHandle;
    block->state = kLgStatePlaced;
    block->back = mp;
    mp->data = data_of(block);
    MemErr = noErr;
    return h;
}

Handle lg_memory_newemptyhandle()
{
    Zone *zone = zone_of_call();
    if (!zone) {
        MemErr = memWZErr;
        return nullptr;
    }
    return new_empty_handle(zone);
}

void lg_memory_reallocatehandle(Handle h, Size size)
{
    reallocate_handle(h, size, clear_requested(lg_current_trap));
}

Ptr lg_memory_newptr(Size size)
{
    const UInt16 trap = lg_current_trap;
    Zone *zone = zone_of_call();
    if (!zone) {
        MemErr = memWZErr;
        return nullptr;
    }
    return new_pointer(zone, size, clear_requested(trap), true);
}

void lg_memory_disposeptr(Ptr p)
{
    BlockHeader *block;
    OSErr err = check_pointer(p, block);
    MemErr = err;
    if (err)
        return;
    if (lg_memory_pointer_disposed_hook)
        lg_memory_pointer_disposed_hook(p);
    release_block(block, static_cast<Zone *>(block->back));
    MemErr = noErr;
}

namespace {

/* A block with the resource bit: reported, and handed to the Resource
 * Manager's hook first, since its resource map still names the handle.
 * False when the hook disposed of the handle itself. */
[[gnu::noinline]] bool detach_resource(Handle h, MasterPointer *mp)
{
    lg_warning("DisposeHandle: Handle 0x%" PRIxPTR " is a resource!", reinterpret_cast<std::uintptr_t>(h));
    if (lg_memory_resource_dispose_hook) {
        lg_memory_resource_dispose_hook(h);
        if (!mp->zone)
            return false;
    }
    return true;
}

} // namespace

void lg_memory_disposehandle(Handle h)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::EmptyAllowed, mp, block);
    if (err) {
        MemErr = err;
        return;
    }
    if (block && (block->state & kLgStateResource)) [[unlikely]] {
        if (!detach_resource(h, mp))
            return;
    }
    Zone *zone = mp->zone;
    Ptr data = mp->data;
    mp->data = zone->hFstFree;
    mp->align = nullptr;
    mp->zone = nullptr;
    zone->hFstFree = reinterpret_cast<Ptr>(mp);
    zone->cntHandles = static_cast<SInt16>(zone->cntHandles - 1);
    if (zone == lg_memory_temp_zone && temp_handles > 0) [[unlikely]]
        --temp_handles;
    if (data) {
        /* The master pointer's zone lives as long as its master pointers. */
        BlockHeader *b = header_of(data);
        counter_add(zone, b->physical);
        block_free(b);
    }
    MemErr = noErr;
}

void lg_memory_emptyhandle(Handle h)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::Data, mp, block);
    MemErr = err;
    if (err)
        return;
    if (block->state & kLgStateLocked) {
        MemErr = memPurErr;
        return;
    }
    empty_handle(h, mp);
    MemErr = noErr;
}

Handle lg_memory_recoverhandle(Ptr p)
{
    if (!p) {
        MemErr = memAZErr;
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    if (address & 7) {
        MemErr = memAdrErr;
        return nullptr;
    }
    if (live_contains(address)) {
        /* A pointer block's data. */
        MemErr = tag_of(header_of(p)) == kLgBlockDamaged ? memBCErr : memWZErr;
        return nullptr;
    }
    /* Handle blocks are found through the master pointers in use: nothing
     * is read at p before one of them is known to lead there. */
    MasterPointer *mp = master_pointer_of(p);
    if (!mp) {
        MemErr = memWZErr;
        return nullptr;
    }
    /* The header must say so, and its back pointer lead to that master
     * pointer; anything else is a damaged header. */
    const BlockHeader *block = header_of(p);
    if (tag_of(block) != kLgBlockHandle || block->back != mp) {
        MemErr = memBCErr;
        return nullptr;
    }
    MemErr = noErr;
    return reinterpret_cast<Handle>(mp);
}

/* ---- Sizes ---------------------------------------------------------- */

void lg_memory_sethandlesize(Handle h, Size size)
{
    set_handle_size(h, size);
}

void lg_memory_setptrsize(Ptr p, Size size)
{
    BlockHeader *block;
    OSErr err = check_pointer(p, block);
    MemErr = err;
    if (err)
        return;
    const Size n = clamp_size(size);
    if (n > logical_size(block)) {
        MemErr = memFullErr;
        return;
    }
    Zone *zone = static_cast<Zone *>(block->back);
    if (!zone_live(zone))
        zone = nullptr;
    BlockHeader *resized = block;
    err = resize(zone, resized, n);
    if (zone) {
        if (!err && zone->allocPtr != reinterpret_cast<Ptr>(block))
            lg_error("SetPtrSize: discarded client block");
        zone->allocPtr = nullptr;
    }
    MemErr = err;
}

Size lg_memory_inlinegethandlesize(Handle h)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::DataAnyTag, mp, block);
    MemErr = err;
    if (err)
        return err;
    return logical_size(block);
}

Size lg_memory_getptrsizetrap(Ptr p)
{
    BlockHeader *block;
    OSErr err = check_pointer(p, block);
    MemErr = err;
    return err ? 0 : logical_size(block);
}

THz lg_memory_handlezone(Handle h)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::EmptyAllowed, mp, block);
    MemErr = err;
    return err ? nullptr : mp->zone;
}

THz lg_memory_ptrzone(Ptr p)
{
    BlockHeader *block;
    OSErr err = check_pointer(p, block);
    MemErr = err;
    return err ? nullptr : static_cast<THz>(block->back);
}

/* ---- Handle state --------------------------------------------------- */

namespace {

/* The block of h, or nil with MemErr set. */
BlockHeader *state_block(Handle h)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(h, Need::Data, mp, block);
    MemErr = err;
    return err ? nullptr : block;
}

void set_state_bits(Handle h, UInt8 bits, bool on)
{
    if (BlockHeader *block = state_block(h))
        block->state = on ? (block->state | bits) : (block->state & ~bits);
}

} // namespace

SignedByte lg_memory_hgetstate(Handle h)
{
    BlockHeader *block = state_block(h);
    return static_cast<SignedByte>(block ? (block->state & kLgStateStoredBits) : MemErr);
}

void lg_memory_hsetstate(Handle h, SignedByte state)
{
    if (BlockHeader *block = state_block(h))
        block->state = static_cast<UInt8>((static_cast<UInt8>(state) & kLgStateStoredBits) |
                                          (block->state & (kLgStateSlab | kLgStatePlaced)));
}

void lg_memory_hlock(Handle h)
{
    set_state_bits(h, kLgStateLocked, true);
}

void lg_memory_hunlock(Handle h)
{
    set_state_bits(h, kLgStateLocked, false);
}

void lg_memory_hpurge(Handle h)
{
    set_state_bits(h, kLgStatePurgeable, true);
}

void lg_memory_hnopurge(Handle h)
{
    set_state_bits(h, kLgStatePurgeable, false);
}

void lg_memory_hsetrbit(Handle h)
{
    set_state_bits(h, kLgStateResource, true);
}

void lg_memory_hclrrbit(Handle h)
{
    set_state_bits(h, kLgStateResource, false);
}

void lg_memory_movehhi(Handle h)
{
    BlockHeader *block = state_block(h);
    if (block && (block->state & kLgStateLocked))
        MemErr = memLockedErr;
}

/* ---- Zones ---------------------------------------------------------- */

void lg_memory_moremasters()
{
    Zone *zone = zone_of_call();
    if (!zone) {
        MemErr = memWZErr;
        return;
    }
    more_masters(zone);
}

void lg_memory_initzonetrap(InitZonePtr params)
{
    if (!params) {
        MemErr = memAZErr;
        return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(params->startPtr);
    const auto limit = reinterpret_cast<std::uintptr_t>(params->limitPtr);
    if (!start || start >= limit) {
        MemErr = memFullErr;
        return;
    }
    if (start % alignof(Zone)) {
        MemErr = memAdrErr;
        return;
    }
    Zone *zone = reinterpret_cast<Zone *>(start);
    /* A zone made again at the same address keeps its master pointers in
     * use; only its staging block would be lost. */
    if (zone_live(zone))
        free_staging(zone);
    else if (!zone_register(zone)) {
        MemErr = memFullErr;
        return;
    }
    std::memset(zone, 0, sizeof(Zone));
    zone->bkLim = reinterpret_cast<Ptr>((limit & ~std::uintptr_t{7}) - 20);
    zone->zcbFree = static_cast<SInt32>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(zone->bkLim) - (start + sizeof(Zone))), INT32_MIN,
        INT32_MAX));
    zone->gzProc = params->pGrowZone;
    zone->moreMast = params->cMoreMasters < 1 ? kLgDefaultMoreMasters : params->cMoreMasters;
    zone->heapType = static_cast<SInt8>(0xFF);
    TheZone = zone;
    more_masters(zone);
}

void lg_memory_initapplzone()
{
    Ptr start = reinterpret_cast<Ptr>(ApplZone);
    InitZoneRec params{start, ptr_add(start, kApplZoneInitialSize), kLgDefaultMoreMasters, &lg_memory_applgzproc};
    lg_memory_initzonetrap(&params);
    if (MemErr == noErr) {
        HeapEnd = params.limitPtr;
        HiHeapMark = params.limitPtr;
    }
}

void lg_memory_setapplbase(Ptr start)
{
    if (!start) {
        MemErr = memFullErr;
        return;
    }
    ApplZone = reinterpret_cast<THz>(start);
    lg_memory_initapplzone();
}

void lg_memory_setappllimit(Ptr limit)
{
    if (reinterpret_cast<std::uintptr_t>(limit) < reinterpret_cast<std::uintptr_t>(HeapEnd)) {
        MemErr = memBCErr;
        return;
    }
    ApplLimit = limit;
    MemErr = noErr;
}

SInt32 lg_memory_applgzproc(Size cbNeeded)
{
    if (cbNeeded < 1 || !zone_live(ApplZone))
        return 0;
    Zone *zone = ApplZone;
    const std::int64_t room = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(ApplLimit)) -
                              static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(zone->bkLim)) - 20;
    std::int64_t grow = (static_cast<std::int64_t>(cbNeeded) + 1023) & ~std::int64_t{1023};
    grow = std::min<std::int64_t>({grow, room, 0x7FFFFC00});
    if (room < 20 || grow < 1)
        return 0;
    zone->bkLim = ptr_add(zone->bkLim, grow);
    HeapEnd = ptr_add(HeapEnd, grow);
    HiHeapMark = ptr_add(HiHeapMark, grow);
    counter_add(zone, grow);
    return static_cast<SInt32>(grow);
}

void lg_memory_maxapplzone()
{
    lg_memory_applgzproc(kApplZoneGrowth);
    MemErr = noErr;
}

void lg_memory_setgrowzone(GrowZoneUPP proc)
{
    if (!zone_live(TheZone)) {
        MemErr = memWZErr;
        return;
    }
    TheZone->gzProc = proc;
    MemErr = noErr;
}

THz lg_memory_getzone()
{
    MemErr = noErr;
    return TheZone;
}

void lg_memory_setzone(THz zone)
{
    TheZone = zone;
    MemErr = noErr;
}

/* ---- Space ---------------------------------------------------------- */

Size lg_memory_compactmem(Size needed)
{
    Zone *zone = zone_of_call();
    if (!zone) {
        MemErr = memWZErr;
        return 0;
    }
    if (zone->zcbFree < needed)
        counter_add(zone, needed);
    MemErr = noErr;
    return zone->zcbFree;
}

Size lg_memory_purgemem(Size needed)
{
    return lg_memory_compactmem(needed);
}

Size lg_memory_reservemem(Size needed)
{
    Zone *zone = zone_of_call();
    if (!zone) {
        MemErr = memWZErr;
        return 0;
    }
    return reserve(zone, needed);
}

Size lg_memory_maxmem(Size *grow)
{
    Zone *zone = zone_of_call();
    if (zone)
        lg_memory_compactmem(kApplZoneGrowth);
    if (grow) {
        std::int64_t g = 0;
        if (zone && zone == ApplZone)
            g = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(ApplLimit)) -
                static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(HeapEnd));
        *grow = static_cast<Size>(std::clamp<std::int64_t>(g, INT32_MIN, INT32_MAX));
    }
    MemErr = zone ? noErr : memWZErr;
    return kBigFigure;
}

SInt32 lg_memory_freemem()
{
    Zone *zone = zone_of_call();
    MemErr = zone ? noErr : memWZErr;
    if (!zone || zone->zcbFree <= 0xFFFFFF)
        return kBigFigure;
    return zone->zcbFree;
}

Size lg_memory_maxblock()
{
    MemErr = noErr;
    return kBigFigure;
}

void lg_memory_purgespace(SInt32 *total, SInt32 *contiguous)
{
    if (total)
        *total = kBigFigure;
    if (contiguous)
        *contiguous = kBigFigure;
    MemErr = noErr;
}

SInt32 lg_memory_stackspace()
{
    return kStackFigure;
}

void lg_memory_blockmove(const void *src, void *dst, Size count)
{
    if (count <= 0)
        return;
    if (!src || !dst) {
        MemErr = memAZErr;
        return;
    }
    std::memmove(dst, src, static_cast<std::size_t>(count));
}

void lg_memory_blockmovedata(const void *src, void *dst, Size count)
{
    with_trap(0xA22E, [&] { lg_memory_blockmove(src, dst, count); });
}

Ptr lg_memory_stripaddress(Ptr address)
{
    if (MMU32Bit)
        return address;
    return reinterpret_cast<Ptr>(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFF);
}

Ptr lg_memory_translate24to32(Ptr address)
{
    return lg_memory_stripaddress(address);
}

/* ---- Copies --------------------------------------------------------- */

OSErr lg_memory_ptrandhand(const void *src, Handle h, SInt32 count)
{
    const Size old = lg_memory_inlinegethandlesize(h);
    if (old < 0)
        return old;
    return copy_into_handle(src, h, static_cast<std::int64_t>(old) + count, old, count);
}

OSErr lg_memory_ptrtoxhand(const void *src, Handle h, SInt32 count)
{
    return copy_into_handle(src, h, count, 0, count);
}

OSErr lg_memory_ptrtohandtrap(void **srcThenHandle, SInt32 count)
{
    if (!srcThenHandle) {
        MemErr = memAZErr;
        return memAZErr;
    }
    const void *src = *srcThenHandle;
    if (count > 0 && !src) {
        *srcThenHandle = nullptr;
        MemErr = memAZErr;
        return memAZErr;
    }
    Zone *zone = zone_live(TheZone) ? TheZone : nullptr;
    Handle h = zone ? new_handle(zone, count, false) : nullptr;
    if (!zone)
        MemErr = memWZErr;
    if (h && count > 0)
        std::memcpy(*h, src, static_cast<std::size_t>(count));
    *srcThenHandle = h;
    return MemErr;
}

OSErr lg_memory_handandhand(Handle a, Handle b)
{
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(a, Need::Data, mp, block);
    if (err) {
        MemErr = err;
        return err;
    }
    const UInt8 saved = block->state;
    block->state |= kLgStateLocked;
    err = lg_memory_ptrandhand(*a, b, logical_size(block));
    /* a is locked meanwhile, so its block is where it was. */
    block->state = saved;
    MemErr = err;
    return err;
}

OSErr lg_memory_handtohand(Handle *h)
{
    if (!h) {
        MemErr = memAZErr;
        return memAZErr;
    }
    MasterPointer *mp;
    BlockHeader *block;
    OSErr err = check_handle(*h, Need::Data, mp, block);
    if (err) {
        MemErr = err;
        *h = nullptr;
        return err;
    }
    Zone *zone = zone_live(TheZone) ? TheZone : nullptr;
    if (!zone) {
        MemErr = memWZErr;
        *h = nullptr;
        return memWZErr;
    }
    const Size size = logical_size(block);
    Handle copy = new_handle(zone, size, false);
    if (copy && size > 0)
        std::memcpy(*copy, mp->data, static_cast<std::size_t>(size));
    *h = copy;
    return MemErr;
}

/* ---- Temporary memory ----------------------------------------------- */

Handle lg_memory_tempnewhandle(Size size, OSErr *err)
{
    THz saved = TheZone;
    Zone *zone = temp_zone_for(size);
    TheZone = saved;
    Handle h = nullptr;
    if (!zone) {
        MemErr = memFullErr;
    } else {
        h = new_handle(zone, size, false);
    }
    if (err)
        *err = MemErr;
    return h;
}

SInt32 lg_memory_tempfreemem()
{
    THz saved = TheZone;
    Zone *zone = temp_zone_for(0);
    TheZone = saved;
    return zone ? zone->zcbFree : 0;
}

Ptr lg_memory_temptopmem()
{
    THz saved = TheZone;
    Zone *zone = temp_zone_for(0);
    TheZone = saved;
    return zone ? zone->bkLim : nullptr;
}

Size lg_memory_tempmaxmem(Size *grow)
{
    THz saved = TheZone;
    Zone *zone = temp_zone_for(0);
    if (!zone) {
        TheZone = saved;
        if (grow)
            *grow = 0;
        return 0;
    }
    TheZone = zone;
    const Size answer = with_trap(0xA11D, [&] { return lg_memory_maxmem(grow); });
    TheZone = saved;
    return answer;
}

void lg_memory_temphlock(Handle h, OSErr *err)
{
    lg_memory_hlock(h);
    if (err)
        *err = MemErr;
}

void lg_memory_temphunlock(Handle h, OSErr *err)
{
    lg_memory_hunlock(h);
    if (err)
        *err = MemErr;
}

void lg_memory_tempdisposehandle(Handle h, OSErr *err)
{
    lg_memory_disposehandle(h);
    if (err)
        *err = MemErr;
    /* The zone stays while it is the current zone, so TheZone never names
     * freed memory. */
    if (lg_memory_temp_zone && temp_handles == 0 && TheZone != lg_memory_temp_zone)
        release_temp_zone();
}

/* ---- Calls for the rest of the emulation ---------------------------- */

Handle lg_memory_newhandleclear(Size size)
{
    return with_trap(0xA322, [&] { return lg_memory_newhandle(size); });
}

Handle lg_memory_newhandlesys(Size size)
{
    return with_trap(0xA522, [&] { return lg_memory_newhandle(size); });
}

Handle lg_memory_newhandlesysclear(Size size)
{
    return with_trap(0xA722, [&] { return lg_memory_newhandle(size); });
}

Handle lg_memory_newemptyhandlesys()
{
    return with_trap(0xA566, [] { return lg_memory_newemptyhandle(); });
}

Ptr lg_memory_newptrclear(Size size)
{
    return with_trap(0xA31E, [&] { return lg_memory_newptr(size); });
}

Ptr lg_memory_newptrsys(Size size)
{
    return with_trap(0xA51E, [&] { return lg_memory_newptr(size); });
}

Ptr lg_memory_newptrsysclear(Size size)
{
    return with_trap(0xA71E, [&] { return lg_memory_newptr(size); });
}

void lg_memory_set_align(Handle h, const void *descriptor)
{
    MasterPointer *mp;
    BlockHeader *block;
    if (check_handle(h, Need::EmptyAllowed, mp, block) == noErr)
        mp->align = descriptor;
}

const void *lg_memory_get_align(Handle h)
{
    MasterPointer *mp;
    BlockHeader *block;
    if (check_handle(h, Need::EmptyAllowed, mp, block) != noErr)
        return nullptr;
    return mp->align;
}

bool lg_memory_set_handle_mark(Handle h, UInt8 mark)
{
    MasterPointer *mp;
    BlockHeader *block;
    if (check_handle(h, Need::Data, mp, block) != noErr)
        return false;
    block->mark = mark;
    return true;
}

UInt8 lg_memory_handle_mark(Handle h)
{
    MasterPointer *mp;
    BlockHeader *block;
    if (check_handle(h, Need::Data, mp, block) != noErr)
        return 0;
    return block->mark;
}

int lg_memory_assert_locked(Handle)
{
    return 1;
}
