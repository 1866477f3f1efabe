/* A mounted HFS volume: the master directory block, the allocation bitmap
 * (kept in memory, written back at flush), the extents of forks, and the
 * catalog calls built on the B-trees.
 *
 * A change reserves what it needs first (B-tree nodes, allocation blocks),
 * then writes, so that a full volume refuses a change instead of leaving
 * it half made. */
#include "toolbox/files/hfs_volume.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/files/disk_layouts.h"
#include "toolbox/files/files_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

using lg::be32;

using lg_layout::hfs_catalog_key;
using lg_layout::hfs_extents_key;
using lg_layout::hfs_file_record;
using lg_layout::hfs_folder_record;
using lg_layout::hfs_thread_record;

namespace {

// Goes up by one for each mount that gets as far as a partition, and becomes part of that volume's
// address together with the drive and the partition index. Eight bits wide, so it wraps from 255
// to 0.
UInt8 next_sequence = 0;


// Stops at the first zero count, which ends a record with fewer than three extents, so the result
// holds no empty extent. hfs_fork_load builds on this: exactly three extents means the overflow
// tree may hold more.
std::vector<hfs_extent> decode_extents(const lg_layout::hfs_extent_record &r)
{
    std::vector<hfs_extent> out;
    for (const auto &x : r.extents) {
        hfs_extent e{x.start, x.count};
        if (e.count == 0)
            break;
        out.push_back(e);
    }
    return out;
}

// The bytes at p must cover a whole extent record; hfs_fork_load checks the length of what it
// found before it calls this.
std::vector<hfs_extent> decode_extents(const UInt8 *p)
{
    return decode_extents(lg::load<lg_layout::hfs_extent_record>(p));
}

// Builds the group of three that starts at index `from`, padding with {0, 0}, the end mark
// decode_extents looks for. With five extents, from = 0 gives the first three and from = 3 gives
// the last two and one empty slot.
lg_layout::hfs_extent_record extent_record(const std::vector<hfs_extent> &ext, std::size_t from)
{
    lg_layout::hfs_extent_record r;
    for (std::size_t i = 0; i < 3; ++i) {
        const hfs_extent e = from + i < ext.size() ? ext[from + i] : hfs_extent{0, 0};
        r.extents[i].start = e.start;
        r.extents[i].count = e.count;
    }
    return r;
}

void encode_extents(UInt8 *p, const std::vector<hfs_extent> &ext, std::size_t from)
{
    lg::store(p, extent_record(ext, from));
}

// The sum is 32 bits wide because the 16-bit counts of several extents can add up past 65535.
UInt32 extent_blocks(const std::vector<hfs_extent> &ext)
{
    UInt32 n = 0;
    for (const hfs_extent &e : ext)
        n += e.count;
    return n;
}

// The highest bit of a byte stands for the lowest block: block 10 is bit 0x20 of byte 1. There is
// no range check here, so callers keep the block below nm_al_blks.
bool bit(const hfs_volume *v, UInt32 block)
{
    return (v->bitmap[block / 8] & (0x80 >> (block % 8))) != 0;
}

// Keeps the bitmap, its dirty flags and the free count in step. The count moves by the whole range
// without looking at the old bits, so the range must be entirely in the opposite state beforehand;
// marking a used block used again would count it twice.
void set_bits(hfs_volume *v, UInt32 start, UInt32 count, bool used)
{
    for (UInt32 b = start; b < start + count; ++b) {
        if (used)
            v->bitmap[b / 8] = static_cast<UInt8>(v->bitmap[b / 8] | (0x80 >> (b % 8)));
        else
            v->bitmap[b / 8] = static_cast<UInt8>(v->bitmap[b / 8] & ~(0x80 >> (b % 8)));
        // One flag stands for one disk block of the bitmap, so that hfs_flush writes only the
        // parts that changed. With 512-byte blocks a flag covers 4096 allocation blocks, and block
        // 5000 sets flag 1.
        v->bitmap_dirty[b / (kHfsBlockSize * 8)] = true;
    }
    v->free_bks = static_cast<UInt16>(used ? v->free_bks - count : v->free_bks + count);
}

/* Extents must lie inside the allocation area and be marked used. */
bool extents_sane(const hfs_volume *v, const std::vector<hfs_extent> &ext)
{
    // Added in 32 bits, since a 16-bit start plus count could wrap and look as if it lay inside.
    // An extent ending exactly at nm_al_blks is accepted.
    for (const hfs_extent &e : ext)
        if (static_cast<UInt32>(e.start) + e.count > v->nm_al_blks)
            return false;
    return true;
}

// The length byte does not count itself. A name of five characters gives a 12-byte key whose
// length byte is 11. Names are cut at 31 characters, and the key is not padded here; make_record
// does that.
std::vector<UInt8> catalog_key(UInt32 parent, ConstStr255Param name)
{
    // A null name gives a key with an empty name. With a folder's own ID as parent, that is the
    // key of the folder's thread record.
    const std::size_t n = name ? std::min<std::size_t>(name[0], 31) : 0;
    std::vector<UInt8> key(sizeof(hfs_catalog_key) + n, 0);
    hfs_catalog_key head{};
    head.length = static_cast<UInt8>(sizeof(hfs_catalog_key) - 1 + n);
    head.parent = parent;
    head.name_length = static_cast<UInt8>(n);
    lg::store(key.data(), head);
    if (n)
        std::memcpy(key.data() + sizeof head, name + 1, n);
    return key;
}

// Record data starts at an even offset, so an odd key gets a pad byte that its length byte leaves
// out. A name of four characters makes an 11-byte key, and the data begins at byte 12.
std::vector<UInt8> make_record(const std::vector<UInt8> &key, const std::vector<UInt8> &data)
{
    std::vector<UInt8> rec = key;
    if (rec.size() % 2)
        rec.push_back(0);
    rec.insert(rec.end(), data.begin(), data.end());
    return rec;
}

// `start` is the number of the fork's allocation blocks that come before the record's first
// extent. save_fork and hfs_fork_load must count it the same way, or a record will not be found
// again.
std::vector<UInt8> extents_key(UInt32 id, UInt8 type, UInt16 start)
{
    std::vector<UInt8> key(sizeof(hfs_extents_key), 0);
    hfs_extents_key k{};
    k.length = sizeof(hfs_extents_key) - 1;
    k.fork = type;
    k.file = id;
    k.start = start;
    lg::store(key.data(), k);
    return key;
}

// The record has its full fixed size however short the name is, with zeros behind the name. Unlike
// in catalog_key, the name must not be null.
std::vector<UInt8> thread_data(UInt8 type, UInt32 parent, ConstStr255Param name)
{
    static_assert(sizeof(hfs_thread_record) == kHfsThreadRecSize);
    std::vector<UInt8> d(kHfsThreadRecSize, 0);
    hfs_thread_record t{};
    t.type = type;
    t.parent = parent;
    const std::size_t n = std::min<std::size_t>(name[0], 31);
    t.name[0] = static_cast<UInt8>(n);
    std::memcpy(t.name + 1, name + 1, n);
    lg::store(d.data(), t);
    return d;
}

/* Splits a leaf record into an item. */
bool item_from_record(const std::vector<UInt8> &rec, hfs_item &item)
{
    const std::size_t ks = hfs_key_size(rec);
    // Both tests come before the key is loaded and the data split off, so that a record cut short
    // is refused and not read past its end.
    if (rec.size() < sizeof(hfs_catalog_key) || ks > rec.size())
        return false;
    const auto key = lg::load<hfs_catalog_key>(rec.data());
    item.parent = key.parent;
    // Takes the smallest of three limits: the name's own length byte, the 31 characters item.name
    // has room for, and what the key length leaves after its six other bytes. A key length of 11
    // thus allows five characters, whatever the name's length byte says.
    const std::size_t n = std::min<std::size_t>(
        {key.name_length, 31, static_cast<std::size_t>(key.length) >= 6 ? key.length - 6u : 0u});
    item.name[0] = static_cast<UInt8>(n);
    std::memcpy(item.name + 1, rec.data() + sizeof key, n);
    item.data.assign(rec.begin() + static_cast<std::ptrdiff_t>(ks), rec.end());
    return true;
}

// Looks at the type byte and the least size for that type, so that a caller can load the fixed
// layout afterwards. Longer data passes; an unknown type or empty data does not. The fields
// themselves are not examined.
bool record_sane(const std::vector<UInt8> &data)
{
    if (data.empty())
        return false;
    switch (data[0]) {
    case kHfsDirRecord:
        return data.size() >= kHfsDirRecSize;
    case kHfsFileRecord:
        return data.size() >= kHfsFileRecSize;
    case kHfsDirThread:
    case kHfsFileThread:
        return data.size() >= kHfsThreadRecSize;
    default:
        return false;
    }
}

/* The leaf chain runs from the first leaf to the last, each node a leaf
 * linked back to the one before, and visits no node twice: a chain that
 * loops or ends early would make an enumeration go round or stop short,
 * and a change made through it would spread the damage. */
bool leaf_chain_sound(const hfs_tree &t)
{
    // An empty tree has no leaves, so both ends of the chain must be zero.
    if (t.depth == 0)
        return t.first_leaf == 0 && t.last_leaf == 0;
    UInt32 node = t.first_leaf, previous = 0;
    // A sound chain cannot have more leaves than the tree has nodes, so this bound ends the walk
    // when the links go in a circle.
    for (UInt32 steps = 0; steps < t.total_nodes; ++steps) {
        hfs_node n;
        if (node == 0 || t.read(node, n) != noErr || n.kind != -1 || n.blink != previous)
            return false;
        // The chain may end only at the node the tree names as its last leaf; an earlier end means
        // leaves are cut off.
        if (n.flink == 0)
            return node == t.last_leaf;
        previous = node;
        node = n.flink;
    }
    return false;
}

OSErr read_bitmap(hfs_volume *v)
{
    // One bit per allocation block, rounded up to bytes and then to disk blocks. With 512-byte
    // blocks, 5000 allocation blocks need 625 bytes and so 2 disk blocks.
    const UInt32 bytes = (static_cast<UInt32>(v->nm_al_blks) + 7) / 8;
    const UInt32 blocks = (bytes + kHfsBlockSize - 1) / kHfsBlockSize;
    // The bitmap must end before the allocation area begins, or writing it back would overwrite
    // file contents.
    if (static_cast<UInt32>(v->vbm_st) + blocks > v->al_bl_st)
        return ioErr;
    v->bitmap.assign(static_cast<std::size_t>(blocks) * kHfsBlockSize, 0);
    v->bitmap_dirty.assign(blocks, false);
    for (UInt32 i = 0; i < blocks; ++i)
        if (read_block(v->address, v->vbm_st + i, v->bitmap.data() + i * kHfsBlockSize) != 0)
            return ioErr;
    return noErr;
}

// Overwrites only the part of the block that the structure covers. hfs_flush passes a block it has
// just read, so the bytes behind the structure stay as they were. The sizes and extents of both
// trees come from the open trees, not from the values seen at mount.
void encode_mdb(const hfs_volume *v, UInt8 *m)
{
    lg_layout::hfs_mdb b;
    b.signature = kHfsSigMdb;
    b.cr_date = v->cr_date;
    b.ls_mod = v->ls_mod;
    b.atrb = v->atrb;
    b.nm_fls = v->nm_fls;
    b.vbm_st = v->vbm_st;
    b.alloc_ptr = v->alloc_ptr;
    b.nm_al_blks = v->nm_al_blks;
    b.al_blk_siz = v->al_blk_siz;
    b.clp_siz = v->clp_siz;
    b.al_bl_st = v->al_bl_st;
    b.nxt_cnid = v->nxt_cnid;
    b.free_bks = v->free_bks;
    std::memcpy(b.name, v->name, sizeof b.name);
    b.vol_bkup = v->vol_bkup;
    b.v_seq_num = v->v_seq_num;
    b.wr_cnt = v->wr_cnt;
    b.xt_clp_siz = v->xt_clp_siz;
    b.ct_clp_siz = v->ct_clp_siz;
    b.nm_rt_dirs = v->nm_rt_dirs;
    b.fil_cnt = v->fil_cnt;
    b.dir_cnt = v->dir_cnt;
    std::memcpy(b.finder_info, v->finder_info, sizeof b.finder_info);
    std::memcpy(b.embed, v->embed, sizeof b.embed);
    b.xt_fl_size = static_cast<UInt32>(v->ext.file_bytes);
    b.xt_ext_rec = extent_record(v->ext.ext, 0);
    b.ct_fl_size = static_cast<UInt32>(v->cat.file_bytes);
    b.ct_ext_rec = extent_record(v->cat.ext, 0);
    lg::store(m, b);
}

/* The attribute word of a master directory block's bytes. */
UInt16 mdb_atrb(const UInt8 *m)
{
    return lg::load<lg_layout::hfs_mdb>(m).atrb;
}

// Changes one field inside the raw block, so that the held and unmounted bits can be set on the
// medium without encoding the rest from memory.
void set_mdb_atrb(UInt8 *m, UInt16 atrb)
{
    auto b = lg::load<lg_layout::hfs_mdb>(m);
    b.atrb = atrb;
    lg::store(m, b);
}

} // namespace

// Gives 0 for thread records and for data shorter than its type needs. The size is tested before
// the type byte is read, so empty data is fine too.
UInt32 hfs_item::id() const
{
    if (data.size() >= sizeof(hfs_file_record) && data[0] == kHfsFileRecord)
        return lg::load<hfs_file_record>(data.data()).id;
    if (data.size() >= sizeof(hfs_folder_record) && data[0] == kHfsDirRecord)
        return lg::load<hfs_folder_record>(data.data()).id;
    return 0;
}

// The microseconds are dropped, since HFS dates count whole seconds.
UInt32 hfs_now()
{
    std::int64_t seconds, micro;
    lg_base_native_time(&seconds, &micro);
    return ux_unix_to_mac(seconds);
}

UInt32 hfs_volume_address_of(const hfs_volume *v)
{
    return v ? v->address : 0;
}

UInt32 hfs_volume_created(const hfs_volume *v)
{
    return v ? v->cr_date : 0;
}

// Writes nothing to the disk. The new generation makes hfs_lookup_index give up its saved place,
// because a change can move leaf records; the new date reaches the disk at the next flush.
void hfs_mark_dirty(hfs_volume *v)
{
    ++v->generation;
    v->ls_mod = hfs_now();
}

/* ---- Allocation ------------------------------------------------------------ */

bool hfs_fork_sector(const hfs_volume *v, const std::vector<hfs_extent> &ext, UInt64 offset, UInt32 *sector)
{
    const UInt32 per_block = v->al_blk_siz / kHfsBlockSize;
    // Example with 2048-byte allocation blocks and 512-byte disk blocks: offset 5000 is block 2 of
    // the fork, disk block 1 within it. With extents {10, 2} and {30, 4}, block 2 is the first of
    // the second extent, so the sector is al_bl_st + 30 * 4 + 1.
    UInt64 block = offset / v->al_blk_siz;
    const UInt32 within = static_cast<UInt32>((offset % v->al_blk_siz) / kHfsBlockSize);
    for (const hfs_extent &e : ext) {
        if (block < e.count) {
            const UInt64 s = v->al_bl_st + (static_cast<UInt64>(e.start) + block) * per_block + within;
            // A sector past the end of the partition is refused here, before anything tries to
            // read or write it.
            if (s >= v->blocks)
                return false;
            *sector = static_cast<UInt32>(s);
            return true;
        }
        // From here on the number counts from the start of the next extent.
        block -= e.count;
    }
    return false;
}

// Adds `blocks` to what the fork has, either all of them or none. The work is done on copies, so
// on failure `ext` is unchanged and the bits are given back. A max_extents of 0 means no limit.
// The new extents are only in memory; the caller has to store them.
OSErr hfs_extend_extents(hfs_volume *v, std::vector<hfs_extent> &ext, UInt32 blocks, std::size_t max_extents)
{
    if (blocks == 0)
        return noErr;
    if (OSErr err = hfs_may_change(v))
        return err;
    // Refuses early without touching the bitmap. Enough free blocks does not yet promise success,
    // as the extent limit at the end can still refuse.
    if (blocks > v->free_bks)
        return dskFulErr;
    std::vector<hfs_extent> out = ext;
    // The new runs are also kept apart from `out`, because a run merged into the last extent can
    // no longer be told from the old blocks, and an undo must free only the new ones.
    std::vector<hfs_extent> taken;
    UInt32 left = blocks;
    // The block right behind the fork's last extent, so that growth can stay contiguous: after
    // {10, 4} the search starts at block 14. An empty fork starts at the allocation pointer.
    UInt32 hint = out.empty() ? v->alloc_ptr : static_cast<UInt32>(out.back().start) + out.back().count;
    while (left > 0) {
        /* Right behind the fork first, then the first free run from the
         * allocation pointer on, wrapping once. */
        UInt32 start = 0, run = 0;
        auto run_at = [&](UInt32 s) {
            UInt32 n = 0;
            // A run ends at the end of the volume, at the first used block, when enough has been
            // found, or at 0xFFFF blocks, the most a 16-bit count can hold.
            while (s + n < v->nm_al_blks && n < left && n < 0xFFFF && !bit(v, s + n))
                ++n;
            return n;
        };
        if (hint < v->nm_al_blks && (run = run_at(hint)) > 0) {
            start = hint;
        } else {
            // Takes the first free run, not the longest, so a large request on a fragmented volume
            // may come back as many short extents.
            for (UInt32 i = 0; i < v->nm_al_blks && run == 0; ++i) {
                const UInt32 s = (v->alloc_ptr + i) % v->nm_al_blks;
                if (!bit(v, s)) {
                    start = s;
                    run = run_at(s);
                }
            }
        }
        if (run == 0)
            break;
        // Marked at once, so that the next round of the search does not find the same blocks
        // again.
        set_bits(v, start, run, true);
        taken.push_back({static_cast<UInt16>(start), static_cast<UInt16>(run)});
        // A run directly behind the last extent lengthens it instead of using a new slot: {10, 4}
        // and a run of 3 at block 14 become {10, 7}. If the joined count would pass 0xFFFF, a
        // separate extent is started.
        if (!out.empty() && static_cast<UInt32>(out.back().start) + out.back().count == start &&
            static_cast<UInt32>(out.back().count) + run <= 0xFFFF)
            out.back().count = static_cast<UInt16>(out.back().count + run);
        else
            out.push_back({static_cast<UInt16>(start), static_cast<UInt16>(run)});
        left -= run;
        hint = start + run;
    }
    // Either the free blocks ran out or the result has too many pieces. In both cases the runs
    // taken above go back and the free count returns to its old value.
    if (left > 0 || (max_extents && out.size() > max_extents)) {
        for (const hfs_extent &e : taken)
            set_bits(v, e.start, e.count, false);
        return dskFulErr;
    }
    // The next search starts behind these blocks. At the end of the volume it goes back to 0,
    // since hfs_mount refuses an allocation pointer that is not below nm_al_blks.
    v->alloc_ptr = static_cast<UInt16>(hint < v->nm_al_blks ? hint : 0);
    ext = out;
    return noErr;
}

/* Frees what passes `keep` allocation blocks. */
void truncate_extents(hfs_volume *v, std::vector<hfs_extent> &ext, UInt32 keep)
{
    // Example: extents {10, 4} and {30, 6} with keep = 7 become {10, 4} and {30, 3}, and blocks 33
    // to 35 are freed. With keep = 0 everything is freed and the list ends up empty. Only memory
    // changes; the caller stores the new extents.
    std::vector<hfs_extent> out;
    for (const hfs_extent &e : ext) {
        if (keep >= e.count) {
            out.push_back(e);
            keep -= e.count;
            continue;
        }
        if (keep > 0)
            out.push_back({e.start, static_cast<UInt16>(keep)});
        set_bits(v, e.start + keep, e.count - keep, false);
        keep = 0;
    }
    ext = out;
}

// The trees' own extents are kept in the master directory block, which encode_mdb fills from the
// open trees at the next flush, so nothing else has to be stored here.
void hfs_tree_extents_changed(hfs_volume *v, hfs_tree *)
{
    hfs_mark_dirty(v);
}

/* ---- Mounting ------------------------------------------------------------- */

OSErr hfs_mount(SInt16 drive_number, hfs_volume **out)
{
    *out = nullptr;
    // A result of -1 is turned into the Mac error for a disk without a Mac volume; other errors
    // are passed on as they are.
    if (OSErr err = scsi_init(drive_number))
        return err == -1 ? OSErr{noMacDskErr} : err;
    hfs_device *dev = hfs_device_of(drive_number);
    // Mounting a drive that already has a volume gives back the same object, so there is one
    // bitmap and one set of trees for it.
    if (dev->volume) {
        *out = dev->volume;
        return noErr;
    }
    hfs_partition &part = dev->parts[0];
    part.sequence = ++next_sequence;
    auto *v = new (std::nothrow) hfs_volume;
    if (!v)
        return memFullErr;
    v->drive = drive_number;
    v->address = hfs_volume_address(drive_number, part.index, part.sequence);
    v->blocks = part.count;
    v->writable = dev->writable != 0;
    // Undoes a mount begun: drops the cached blocks of this address, deletes the volume and closes
    // the drive. dev->volume is not set until the end, so a failed mount leaves no pointer to the
    // deleted object there.
    auto fail = [&](OSErr err) {
        hfs_cache_forget(v->address);
        delete v;
        scsi_close(drive_number);
        return err;
    };
    if (OSErr err = scsi_canlock(drive_number, v->address))
        return fail(err);
    UInt8 m[kHfsBlockSize];
    if (read_blk(v->address, 2, m, 1) != 0)
        return fail(ioErr);
    const auto mdb = lg::load<lg_layout::hfs_mdb>(m);
    v->cr_date = mdb.cr_date;
    v->ls_mod = mdb.ls_mod;
    v->atrb = mdb.atrb;
    v->nm_fls = mdb.nm_fls;
    v->vbm_st = mdb.vbm_st;
    v->alloc_ptr = mdb.alloc_ptr;
    v->nm_al_blks = mdb.nm_al_blks;
    v->al_blk_siz = mdb.al_blk_siz;
    v->clp_siz = mdb.clp_siz;
    v->al_bl_st = mdb.al_bl_st;
    v->nxt_cnid = mdb.nxt_cnid;
    v->free_bks = mdb.free_bks;
    std::memcpy(v->name, mdb.name, sizeof mdb.name);
    /* A name longer than the field holds says the block is not what it
     * claims: the volume is read as far as it can be, and never written,
     * so that nothing of it is "mended" by guesswork. */
    bool damaged = false;
    if (v->name[0] > 27) {
        v->name[0] = 27;
        damaged = true;
    }
    v->vol_bkup = mdb.vol_bkup;
    v->v_seq_num = mdb.v_seq_num;
    v->wr_cnt = mdb.wr_cnt;
    v->xt_clp_siz = mdb.xt_clp_siz;
    v->ct_clp_siz = mdb.ct_clp_siz;
    v->nm_rt_dirs = mdb.nm_rt_dirs;
    v->fil_cnt = mdb.fil_cnt;
    v->dir_cnt = mdb.dir_cnt;
    std::memcpy(v->finder_info, mdb.finder_info, sizeof mdb.finder_info);
    std::memcpy(v->embed, mdb.embed, sizeof mdb.embed);
    /* The figures must describe an allocation area inside the partition. */
    const UInt32 per_block = v->al_blk_siz / kHfsBlockSize;
    // Blocks 0 and 1 are the boot blocks and block 2 holds these figures, so the bitmap cannot
    // start before block 3. The allocation area must end inside the partition, computed in 64 bits
    // so that the product cannot wrap. The allocation pointer must be a valid block for the search
    // in hfs_extend_extents.
    if (v->al_blk_siz == 0 || v->al_blk_siz % kHfsBlockSize || v->nm_al_blks == 0 || v->vbm_st < 3 ||
        static_cast<UInt64>(v->al_bl_st) + static_cast<UInt64>(v->nm_al_blks) * per_block > v->blocks ||
        v->alloc_ptr >= v->nm_al_blks)
        return fail(badMDBErr);
    if (read_bitmap(v) != noErr)
        return fail(ioErr);
    /* The free count is what the bitmap says. */
    UInt32 free_blocks = 0;
    // Counted afresh, so that the free count and the bitmap agree from the start; set_bits then
    // only adds and subtracts.
    for (UInt32 b = 0; b < v->nm_al_blks; ++b)
        if (!bit(v, b))
            ++free_blocks;
    v->free_bks = static_cast<UInt16>(free_blocks);
    // What the two trees need in order to open, gathered so that one loop can set up both. `t` and
    // `ext` are references into the volume and the block just read.
    struct tree_setup {
        hfs_tree &t;
        UInt32 id;
        UInt32 size;
        const lg_layout::hfs_extent_record &ext;
        UInt32 clump;
        hfs_key_compare cmp;
    } trees[] = {{v->ext, kHfsExtentsFile, mdb.xt_fl_size, mdb.xt_ext_rec, v->xt_clp_siz, hfs_extents_compare},
                 {v->cat, kHfsCatalogFile, mdb.ct_fl_size, mdb.ct_ext_rec, v->ct_clp_siz, hfs_catalog_compare}};
    for (tree_setup &s : trees) {
        s.t.v = v;
        s.t.file_id = s.id;
        s.t.ext = decode_extents(s.ext);
        s.t.file_bytes = s.size;
        // Without a clump size of its own a tree gets four allocation blocks.
        s.t.clump = s.clump ? s.clump : v->al_blk_siz * 4;
        s.t.cmp = s.cmp;
        // Only the three extents in the master directory block are looked at, and they must add up
        // to the file size exactly. A tree that needs more than three extents is therefore
        // refused.
        if (!extents_sane(v, s.t.ext) || static_cast<UInt64>(extent_blocks(s.t.ext)) * v->al_blk_siz != s.size ||
            s.size == 0 || s.t.open() != noErr)
            return fail(badMDBErr);
    }
    /* The root folder must be there. */
    hfs_item root;
    if (hfs_lookup_dir(v, kHfsRootDir, root) != noErr)
        return fail(badMDBErr);
    const char *fault = damaged ? "its name is longer than 27 characters" : nullptr;
    if (!leaf_chain_sound(v->ext))
        fault = "the leaves of its extents tree are not one chain";
    else if (!leaf_chain_sound(v->cat))
        fault = "the leaves of its catalog are not one chain";
    // Damage to the leaf chains or the name still allows reading, so the mount goes on without
    // writing. A volume that could not be written anyway stays as it is and gives no warning.
    if (fault && v->writable) {
        v->writable = false;
        lg_warning("The HFS volume in %s is damaged (%s): it is mounted read-only.", dev->path ? dev->path : "?",
                   fault);
    }
    // The held bit is kept out of the memory copy. hfs_flush takes it from the medium instead, so
    // the alternate block never receives it.
    v->atrb = static_cast<UInt16>(v->atrb & ~kHfsAtrbHeld);
    dev->volume = v;
    *out = v;
    return noErr;
}

// The gate in front of every change: the calls that write to the catalog, the forks or the bitmap
// pass through here first. The first call marks the medium and later ones return at once.
OSErr hfs_may_change(hfs_volume *v)
{
    if (!v->writable)
        return wPrErr;
    if (v->in_use)
        return noErr;
    /* Held here, and not put away, on the medium before any block of the
     * change reaches it. */
    UInt8 m[kHfsBlockSize];
    if (read_blk(v->address, 2, m, 1) != 0)
        return ioErr;
    // This mount has not marked the volume yet, so a held bit found on the medium is taken as
    // someone else's, and the change is refused as on a write-protected disk.
    if (mdb_atrb(m) & kHfsAtrbHeld)
        return wPrErr;
    v->atrb = static_cast<UInt16>(v->atrb & ~kHfsAtrbUnmounted);
    // Changes only the attribute word of the block as read; the other fields in memory wait for
    // hfs_flush.
    set_mdb_atrb(m, static_cast<UInt16>((mdb_atrb(m) | kHfsAtrbHeld) & ~kHfsAtrbUnmounted));
    if (write_block(v->address, 2, m) != 0 || sync_cache() != 0 || scsi_flush(v->address) != 0)
        return ioErr;
    // Set only after the marked block has been written and flushed, so that no change passes the
    // gate on the strength of a mark that did not arrive.
    v->in_use = true;
    return noErr;
}

OSErr hfs_flush(hfs_volume *v)
{
    /* A volume nothing changed since its mount is left as it was found:
     * no write count, no alternate block, no date. */
    if (!v->writable || !v->in_use)
        return noErr;
    // Once writing has begun, an error is remembered but the remaining blocks are still written,
    // so that as much as possible reaches the disk.
    OSErr result = noErr;
    UInt8 m[kHfsBlockSize];
    if (read_block(v->address, 2, m) != 0)
        return ioErr;
    // The block is read back for its held bit, which the memory copy lacks, and for the bytes
    // behind the structure.
    const UInt16 held = mdb_atrb(m) & kHfsAtrbHeld;
    ++v->wr_cnt;
    encode_mdb(v, m);
    set_mdb_atrb(m, static_cast<UInt16>(v->atrb | held));
    if (write_block(v->address, 2, m) != 0)
        result = ioErr;
    /* The alternate copy, in the block before the last. */
    if (v->blocks > 3) {
        // Only a block that already carries the HFS signature is replaced, so that a partition
        // without an alternate copy there does not lose other data.
        UInt8 alt[kHfsBlockSize];
        if (read_block(v->address, v->blocks - 2, alt) == 0 &&
            lg::load<lg_layout::hfs_mdb>(alt).signature == kHfsSigMdb) {
            std::memcpy(alt, m, sizeof(lg_layout::hfs_mdb));
            set_mdb_atrb(alt, v->atrb);
            if (write_block(v->address, v->blocks - 2, alt) != 0)
                result = ioErr;
        }
    }
    for (std::size_t i = 0; i < v->bitmap_dirty.size(); ++i)
        if (v->bitmap_dirty[i]) {
            // A flag is cleared only when its block was written. After a failure it stays set, and
            // the next flush tries that block again.
            if (write_block(v->address, v->vbm_st + static_cast<UInt32>(i), v->bitmap.data() + i * kHfsBlockSize) != 0)
                result = ioErr;
            else
                v->bitmap_dirty[i] = false;
        }
    if (sync_cache() != 0 || scsi_flush(v->address) != 0)
        result = ioErr;
    return result;
}

// On an error the volume stays mounted and its memory is kept, so nothing still to be written is
// lost. On success `v` is deleted and must not be used again.
OSErr hfs_unmount(hfs_volume *v)
{
    OSErr err = noErr;
    // A volume that was never changed skips the writing altogether and is only closed.
    if (v->writable && v->in_use) {
        // Set before the flush, since the flush writes it to both copies of the block; it tells
        // the next mount that the volume was put away properly.
        v->atrb = static_cast<UInt16>(v->atrb | kHfsAtrbUnmounted);
        err = hfs_flush(v);
        if (err == noErr)
            err = scsi_unlockvol(v->drive, v->address);
        if (err != noErr)
            return err;
    }
    hfs_cache_forget(v->address);
    scsi_close(v->drive);
    delete v;
    return noErr;
}

// Drops the volume without writing anything: changes not yet flushed are lost. It does nothing for
// a drive without a device, and pointers to the volume are invalid afterwards.
void hfs_forget_device(SInt16 drive_number)
{
    hfs_device *dev = hfs_device_of(drive_number);
    if (!dev)
        return;
    if (dev->volume) {
        hfs_cache_forget(dev->volume->address);
        delete dev->volume;
    }
    scsi_close(drive_number);
}

void hfs_fill_vcb(hfs_volume *v, VCB *vcb)
{
    vcb->vcbSigWord = kHfsSigMdb;
    vcb->vcbCrDate = v->cr_date;
    vcb->vcbLsMod = v->ls_mod;
    vcb->vcbNmFls = v->nm_fls;
    vcb->vcbVBMSt = static_cast<SInt16>(v->vbm_st);
    vcb->vcbAllocPtr = static_cast<SInt16>(v->alloc_ptr);
    vcb->vcbNmAlBlks = v->nm_al_blks;
    vcb->vcbAlBlkSiz = static_cast<SInt32>(v->al_blk_siz);
    vcb->vcbClpSiz = static_cast<SInt32>(v->clp_siz);
    vcb->vcbAlBlSt = static_cast<SInt16>(v->al_bl_st);
    vcb->vcbNxtCNID = v->nxt_cnid;
    vcb->vcbFreeBks = v->free_bks;
    std::memcpy(vcb->vcbVN, v->name, 28);
    vcb->vcbVolBkUp = v->vol_bkup;
    vcb->vcbVSeqNum = v->v_seq_num;
    vcb->vcbWrCnt = static_cast<SInt32>(v->wr_cnt);
    vcb->vcbXTClpSiz = static_cast<SInt32>(v->xt_clp_siz);
    vcb->vcbCTClpSiz = static_cast<SInt32>(v->ct_clp_siz);
    vcb->vcbNmRtDirs = v->nm_rt_dirs;
    vcb->vcbFilCnt = static_cast<SInt32>(v->fil_cnt);
    vcb->vcbDirCnt = static_cast<SInt32>(v->dir_cnt);
    // finder_info is kept as the raw bytes of the disk, so each of its eight long words is
    // converted from big-endian here; the other fields are already in native order.
    for (int i = 0; i < 8; ++i)
        vcb->vcbFndrInfo[i] = static_cast<SInt32>(be32(v->finder_info + 4 * i));
    vcb->vcbXTAlBlks = static_cast<UInt16>(v->ext.file_bytes / v->al_blk_siz);
    vcb->vcbCTAlBlks = static_cast<UInt16>(v->cat.file_bytes / v->al_blk_siz);
    // Shows a read-only volume to callers as locked by hardware. The other attribute bits already
    // in the block are left alone.
    vcb->vcbAtrb = static_cast<UInt16>((vcb->vcbAtrb & ~kLgVcbHardwareLock) | (v->writable ? 0 : kLgVcbHardwareLock));
}

/* ---- Catalog ------------------------------------------------------------- */

OSErr hfs_check_name(ConstStr255Param name)
{
    if (!name || name[0] == 0 || name[0] > 31)
        return bdNamErr;
    // The colon separates the parts of a Mac path, so a name that contains one could not be
    // reached by path.
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] == ':')
            return bdNamErr;
    return noErr;
}

// Goes in two steps, since a folder's record is filed under its parent and name, not its ID. The
// thread record under the ID gives those two, and they give the key of the folder record. A
// missing thread or folder record comes back as dirNFErr.
OSErr hfs_lookup_dir(hfs_volume *v, UInt32 id, hfs_item &item)
{
    std::vector<UInt8> thread;
    const std::vector<UInt8> key = catalog_key(id, nullptr);
    OSErr err = v->cat.find(key.data(), key.size(), &thread);
    if (err == fnfErr)
        return dirNFErr;
    if (err != noErr)
        return err;
    if (!record_sane(thread) || thread[0] != kHfsDirThread)
        return dirNFErr;
    const auto t = lg::load<hfs_thread_record>(thread.data());
    if (t.name[0] > 31)
        return dirNFErr;
    Str31 name;
    std::memcpy(name, t.name, sizeof t.name);
    const UInt32 parent = t.parent;
    const std::vector<UInt8> dir_key = catalog_key(parent, name);
    std::vector<UInt8> data;
    if (OSErr e = v->cat.find(dir_key.data(), dir_key.size(), &data))
        return e == fnfErr ? OSErr{dirNFErr} : e;
    // The folder record must carry the ID asked for. If it does not, thread and folder disagree,
    // which is reported as ioErr and not as a missing folder.
    if (!record_sane(data) || data[0] != kHfsDirRecord || lg::load<hfs_folder_record>(data.data()).id != id)
        return ioErr;
    item.parent = parent;
    std::memcpy(item.name, name, 32);
    item.data = std::move(data);
    return noErr;
}

// An empty or null name means the folder `parent` itself. Callers that need a named item, such as
// hfs_delete and hfs_move, therefore test the name themselves.
OSErr hfs_lookup(hfs_volume *v, UInt32 parent, ConstStr255Param name, hfs_item &item)
{
    if (!name || name[0] == 0)
        return hfs_lookup_dir(v, parent, item);
    if (name[0] > 31)
        return bdNamErr;
    const std::vector<UInt8> key = catalog_key(parent, name);
    std::vector<hfs_path_step> path;
    bool found;
    std::vector<UInt8> record;
    if (OSErr err = v->cat.search(key.data(), key.size(), path, &found, &record))
        return err;
    if (!found) {
        /* A missing folder is told from a missing item. */
        hfs_item dir;
        // The root's parent has no folder record of its own, so it is left out of this test;
        // otherwise a wrong volume name would be reported as a missing folder.
        if (parent != kHfsRootParent && hfs_lookup_dir(v, parent, dir) == dirNFErr)
            return dirNFErr;
        return fnfErr;
    }
    /* The item as the catalog spells its name. */
    if (!item_from_record(record, item) || !record_sane(item.data) ||
        (item.data[0] != kHfsDirRecord && item.data[0] != kHfsFileRecord))
        return ioErr;
    return noErr;
}

// Finds the index-th file or folder in `dir`, counting from 1 in key order; thread records do not
// count. fnfErr marks the end of the folder, so a caller can count upwards until it comes.
OSErr hfs_lookup_index(hfs_volume *v, UInt32 dir, SInt16 index, hfs_item &item)
{
    if (index < 1)
        return fnfErr;
    hfs_item folder;
    if (OSErr err = hfs_lookup_dir(v, dir, folder))
        return err;
    UInt32 node, at;
    SInt16 skip;
    // The saved place holds only for the same folder, an unchanged volume and an index further on.
    // Without it, listing a folder of n items would walk over about n * n / 2 records.
    if (v->cursor_dir == dir && v->cursor_generation == v->generation && v->cursor_item > 0 &&
        v->cursor_item < index) {
        /* Going on from the last item handed out. */
        node = v->cursor_node;
        at = v->cursor_index;
        // The number of items still to pass over. If item 4 was handed out last and 6 is wanted,
        // skip is 1: item 5 is passed and the next one returned.
        skip = static_cast<SInt16>(index - v->cursor_item - 1);
    } else {
        // The key with an empty name sorts before those of the folder's contents, so the search
        // ends at the folder's thread record or where it would be.
        const std::vector<UInt8> key = catalog_key(dir, nullptr);
        std::vector<hfs_path_step> path;
        bool found;
        if (OSErr err = v->cat.search(key.data(), key.size(), path, &found))
            return err;
        if (path.empty())
            return fnfErr;
        node = path.back().node;
        // If the thread was found, start behind it; if not, the position is already that of the
        // next record.
        at = path.back().index + (found ? 1 : 0);
        skip = static_cast<SInt16>(index - 1);
    }
    for (UInt32 steps = 0;; ++steps) {
        std::vector<UInt8> rec;
        UInt32 next_node, next_index;
        // No walk can need more steps than there are leaf records, so a longer one means the links
        // or counts are wrong.
        if (steps > v->cat.leaf_records + 1)
            return ioErr;
        OSErr err = v->cat.leaf_at(node, at, rec, &next_node, &next_index);
        if (err != noErr)
            return err;
        hfs_item candidate;
        // Records are sorted by parent first, so the first one with another parent ends the
        // folder.
        if (!item_from_record(rec, candidate) || candidate.parent != dir)
            return fnfErr;
        node = next_node;
        at = next_index;
        if (candidate.data.empty() || candidate.data[0] == kHfsDirThread || candidate.data[0] == kHfsFileThread)
            continue;
        if (!record_sane(candidate.data))
            return ioErr;
        if (skip-- > 0)
            continue;
        item = std::move(candidate);
        // Node and index already point behind the item returned, which is why the next call
        // subtracts one more when it works out `skip`.
        v->cursor_dir = dir;
        v->cursor_generation = v->generation;
        v->cursor_node = node;
        v->cursor_index = at;
        v->cursor_item = index;
        return noErr;
    }
}

// Replaces the data of a record that must already exist under the item's parent and name. To
// change either of those, use hfs_move, since they form the key.
OSErr hfs_store(hfs_volume *v, const hfs_item &item)
{
    if (OSErr err = hfs_may_change(v))
        return err;
    const std::vector<UInt8> rec = make_record(catalog_key(item.parent, item.name), item.data);
    OSErr err = v->cat.replace(rec);
    if (err == noErr)
        hfs_mark_dirty(v);
    return err;
}

namespace {

/* Changes a folder's valence and its modification date. */
OSErr adjust_valence(hfs_volume *v, UInt32 dir, int delta)
{
    hfs_item folder;
    if (OSErr err = hfs_lookup_dir(v, dir, folder))
        return err;
    // Works on the copy in `folder`, which hfs_store then writes back. A delta of 0 would change
    // the date alone.
    lg::update<hfs_folder_record>(folder.data.data(), [&](hfs_folder_record &r) {
        r.valence = static_cast<UInt16>(r.valence + delta);
        r.md_dat = hfs_now();
    });
    return hfs_store(v, folder);
}

// Keeps the totals for the whole volume, and besides them the separate counts for items directly
// in the root folder. Only memory changes; the figures reach the disk at the next flush.
void count_item(hfs_volume *v, UInt32 parent, bool folder, int delta)
{
    if (folder) {
        v->dir_cnt = static_cast<UInt32>(static_cast<SInt64>(v->dir_cnt) + delta);
        if (parent == kHfsRootDir)
            v->nm_rt_dirs = static_cast<UInt16>(v->nm_rt_dirs + delta);
    } else {
        v->fil_cnt = static_cast<UInt32>(static_cast<SInt64>(v->fil_cnt) + delta);
        if (parent == kHfsRootDir)
            v->nm_fls = static_cast<UInt16>(v->nm_fls + delta);
    }
}

/* Is `dir` the folder `ancestor` or inside it? */
bool inside(hfs_volume *v, UInt32 dir, UInt32 ancestor)
{
    // Climbs from parent to parent until it passes the root. The limit of 1000 steps ends the
    // climb if damaged threads form a circle.
    for (int steps = 0; steps < 1000 && dir >= kHfsRootDir; ++steps) {
        if (dir == ancestor)
            return true;
        hfs_item folder;
        if (hfs_lookup_dir(v, dir, folder) != noErr)
            return false;
        dir = folder.parent;
    }
    return false;
}

// Removes the overflow extent records of one fork. With `saved` given, each record is copied there
// before its removal, as hfs_exchange needs. The blocks they describe stay marked used; freeing
// them is up to the caller.
OSErr remove_overflow(hfs_volume *v, UInt32 id, UInt8 type, std::vector<std::vector<UInt8>> *saved)
{
    for (;;) {
        // Start 0 sorts before the fork's overflow records, so each round lands on the first one
        // left. The search is repeated every time because a removal can change nodes and
        // positions.
        const std::vector<UInt8> key = extents_key(id, type, 0);
        std::vector<hfs_path_step> path;
        bool found;
        if (OSErr err = v->ext.search(key.data(), key.size(), path, &found))
            return err;
        if (path.empty())
            return noErr;
        std::vector<UInt8> rec;
        UInt32 nn, ni;
        OSErr err = v->ext.leaf_at(path.back().node, path.back().index, rec, &nn, &ni);
        if (err == fnfErr)
            return noErr;
        if (err != noErr)
            return err;
        if (rec.size() < sizeof(hfs_extents_key) + sizeof(lg_layout::hfs_extent_record))
            return noErr;
        const auto held = lg::load<hfs_extents_key>(rec.data());
        // A record of another file or fork means that none of this fork's are left.
        if (held.file != id || held.fork != type)
            return noErr;
        if (saved)
            saved->push_back(rec);
        if (OSErr e = v->ext.remove(rec.data(), sizeof(hfs_extents_key)))
            return e;
    }
}

} // namespace

// Makes an empty item with no blocks allocated. A folder gets two records, the folder itself and
// the thread that leads from its ID back to it; a file gets one. `id` may be null.
OSErr hfs_create(hfs_volume *v, UInt32 parent, ConstStr255Param name, bool folder, UInt32 *id)
{
    if (OSErr err = hfs_check_name(name))
        return err;
    if (OSErr err = hfs_may_change(v))
        return err;
    hfs_item dir, existing;
    if (OSErr err = hfs_lookup_dir(v, parent, dir))
        return err;
    OSErr err = hfs_lookup(v, parent, name, existing);
    if (err == noErr)
        return dupFNErr;
    // Only a plain "not found" lets the creation go on. A missing folder or a read error is passed
    // to the caller.
    if (err != fnfErr)
        return err;
    // The next ID would wrap to 0, and IDs are not used again, so the volume counts as full.
    if (v->nxt_cnid == 0xFFFFFFFF)
        return dskFulErr;
    // Room for two inserts, counting depth + 2 nodes for each: a tree of depth 3 reserves 10
    // nodes.
    if (OSErr e = v->cat.reserve(2 * (static_cast<UInt32>(v->cat.depth) + 2)))
        return e;
    const UInt32 cnid = v->nxt_cnid;
    const UInt32 now = hfs_now();
    static_assert(sizeof(hfs_folder_record) == kHfsDirRecSize && sizeof(hfs_file_record) == kHfsFileRecSize);
    std::vector<UInt8> data(folder ? kHfsDirRecSize : kHfsFileRecSize, 0);
    if (folder) {
        hfs_folder_record r{};
        r.type = kHfsDirRecord;
        r.id = cnid;
        r.cr_dat = now;
        r.md_dat = now;
        lg::store(data.data(), r);
    } else {
        hfs_file_record r{};
        r.type = kHfsFileRecord;
        r.id = cnid;
        r.cr_dat = now;
        r.md_dat = now;
        lg::store(data.data(), r);
    }
    if (OSErr e = v->cat.insert(make_record(catalog_key(parent, name), data)))
        return e;
    if (folder) {
        OSErr e = v->cat.insert(make_record(catalog_key(cnid, nullptr), thread_data(kHfsDirThread, parent, name)));
        if (e != noErr) {
            // Without its thread the folder could not be found by ID, so its record is taken out
            // again. The ID has not been used up yet, as the counter moves only further down.
            const std::vector<UInt8> key = catalog_key(parent, name);
            v->cat.remove(key.data(), key.size());
            return e;
        }
    }
    ++v->nxt_cnid;
    count_item(v, parent, folder, 1);
    hfs_mark_dirty(v);
    if (OSErr e = adjust_valence(v, parent, 1))
        return e;
    if (id)
        *id = cnid;
    return noErr;
}

// `folder` says what the caller expects to delete; the other kind is refused. A folder must be
// empty, which its valence tells without a search through the catalog.
OSErr hfs_delete(hfs_volume *v, UInt32 parent, ConstStr255Param name, bool folder)
{
    if (OSErr err = hfs_may_change(v))
        return err;
    hfs_item item;
    if (OSErr err = hfs_lookup(v, parent, name, item))
        return err;
    if (!name || name[0] == 0)
        return fnfErr;
    if (item.is_dir() != folder)
        return folder ? OSErr{dirNFErr} : OSErr{notAFileErr};
    const UInt32 id = item.id();
    // IDs below kHfsFirstUserID belong to the volume itself, among them the root folder.
    if (id < kHfsFirstUserID && id != 0)
        return permErr;
    if (folder && lg::load<hfs_folder_record>(item.data.data()).valence != 0)
        return fBsyErr;
    if (!folder) {
        /* Both forks' space goes back to the volume. */
        for (bool resource : {false, true}) {
            hfs_fork fork;
            if (OSErr err = hfs_fork_load(v, item, resource, fork))
                return err;
            // hfs_fork_load has already gathered all extents into `fork`, so the overflow records
            // can go before the blocks are freed from that list.
            if (OSErr err = remove_overflow(v, id, fork.type, nullptr))
                return err;
            truncate_extents(v, fork.ext, 0);
        }
    }
    const std::vector<UInt8> key = catalog_key(item.parent, item.name);
    if (OSErr err = v->cat.remove(key.data(), key.size()))
        return err;
    const std::vector<UInt8> thread = catalog_key(id, nullptr);
    // The result is ignored because a file need not have a thread; hfs_create makes none for
    // files.
    v->cat.remove(thread.data(), thread.size());
    count_item(v, item.parent, folder, -1);
    hfs_mark_dirty(v);
    return adjust_valence(v, item.parent, -1);
}

// Renames, moves or does both at once. The item keeps its ID, so a folder's contents, which are
// filed under that ID, need no change.
OSErr hfs_move(hfs_volume *v, UInt32 parent, ConstStr255Param name, UInt32 new_parent, ConstStr255Param new_name)
{
    if (OSErr err = hfs_check_name(new_name))
        return err;
    if (OSErr err = hfs_may_change(v))
        return err;
    hfs_item item, dest_dir, there;
    if (OSErr err = hfs_lookup(v, parent, name, item))
        return err;
    if (!name || name[0] == 0)
        return fnfErr;
    if (OSErr err = hfs_lookup_dir(v, new_parent, dest_dir))
        return err;
    const UInt32 id = item.id();
    if (item.is_dir() && id == kHfsRootDir)
        return badMovErr;
    // A folder moved into itself or into one of its own subfolders would be cut off from the root.
    if (item.is_dir() && inside(v, new_parent, id))
        return badMovErr;
    OSErr err = hfs_lookup(v, new_parent, new_name, there);
    // The new name finds the item itself, which happens when only the case of the letters differs.
    // That is allowed, while another item under the name is a duplicate.
    const bool same_key = err == noErr && there.id() == id;
    if (err == noErr && !same_key)
        return dupFNErr;
    if (err != noErr && err != fnfErr)
        return err;
    if (OSErr e = v->cat.reserve(2 * (static_cast<UInt32>(v->cat.depth) + 2)))
        return e;
    const std::vector<UInt8> old_key = catalog_key(item.parent, item.name);
    if (same_key) {
        /* Another case of the same name: the record stays, its key is
         * written with the new spelling. */
        if (OSErr e = v->cat.remove(old_key.data(), old_key.size()))
            return e;
    } else {
        // The new record goes in before the old one comes out, so that a failed insert leaves the
        // item where it was. The branch above cannot do this, because there both keys count as
        // equal in the tree.
        if (OSErr e = v->cat.insert(make_record(catalog_key(new_parent, new_name), item.data)))
            return e;
        if (OSErr e = v->cat.remove(old_key.data(), old_key.size()))
            return e;
    }
    if (same_key)
        if (OSErr e = v->cat.insert(make_record(catalog_key(new_parent, new_name), item.data)))
            return e;
    /* The thread follows. */
    const std::vector<UInt8> thread_key = catalog_key(id, nullptr);
    std::vector<UInt8> thread;
    // A file may have no thread, and then there is nothing to update. thread[0] is passed on so
    // that the thread keeps its kind, folder or file.
    if (v->cat.find(thread_key.data(), thread_key.size(), &thread) == noErr && record_sane(thread))
        v->cat.replace(make_record(thread_key, thread_data(thread[0], new_parent, new_name)));
    hfs_mark_dirty(v);
    // A rename within one folder changes no counts. Otherwise the volume's totals come out even,
    // and only the root counts and the two valences can change.
    if (new_parent != item.parent) {
        count_item(v, item.parent, item.is_dir(), -1);
        count_item(v, new_parent, item.is_dir(), 1);
        if (OSErr e = adjust_valence(v, item.parent, -1))
            return e;
        if (OSErr e = adjust_valence(v, new_parent, 1))
            return e;
    }
    return noErr;
}

// Swaps the contents of two files while each keeps its name, place and ID. No fork data is copied;
// only the descriptions of where it lies change places.
OSErr hfs_exchange(hfs_volume *v, const hfs_item &a, const hfs_item &b)
{
    if (OSErr err = hfs_may_change(v))
        return err;
    if (a.is_dir() || b.is_dir() || a.data.size() < kHfsFileRecSize || b.data.size() < kHfsFileRecSize)
        return notAFileErr;
    const UInt32 ida = a.id(), idb = b.id();
    if (ida == idb)
        return noErr;
    /* The overflow extents change owner with the data. */
    std::vector<std::vector<UInt8>> saved_a, saved_b;
    // All overflow records of both files come out before any goes back in. If both files had a
    // record for the same fork and start, giving one the other's ID would otherwise produce a key
    // that is already there.
    for (UInt8 type : {UInt8{0}, UInt8{0xFF}}) {
        if (OSErr err = remove_overflow(v, ida, type, &saved_a))
            return err;
        if (OSErr err = remove_overflow(v, idb, type, &saved_b))
            return err;
    }
    if (OSErr err = v->ext.reserve(static_cast<UInt32>(saved_a.size() + saved_b.size()) * (v->ext.depth + 2u)))
        return err;
    for (auto *list : {&saved_a, &saved_b})
        for (auto &rec : *list) {
            // The ID is part of the key, so the record has to be inserted anew under the other
            // file.
            lg::update<hfs_extents_key>(rec.data(), [&](hfs_extents_key &k) { k.file = list == &saved_a ? idb : ida; });
            if (OSErr err = v->ext.insert(rec))
                return err;
        }
    hfs_item na = a, nb = b;
    /* Fork fields: first blocks, lengths and extent records; the
     * modification dates go with the data. */
    const auto ra = lg::load<hfs_file_record>(a.data.data());
    const auto rb = lg::load<hfs_file_record>(b.data.data());
    auto take_forks = [](const hfs_file_record &from, hfs_file_record &to) {
        to.data = from.data;
        to.resource = from.resource;
        to.md_dat = from.md_dat;
        to.data_extents = from.data_extents;
        to.resource_extents = from.resource_extents;
    };
    // Each copy takes the fork fields from ra and rb, loaded before either was changed, so the
    // second one does not get back its own values.
    lg::update<hfs_file_record>(na.data.data(), [&](hfs_file_record &r) { take_forks(rb, r); });
    lg::update<hfs_file_record>(nb.data.data(), [&](hfs_file_record &r) { take_forks(ra, r); });
    if (OSErr err = hfs_store(v, na))
        return err;
    return hfs_store(v, nb);
}

// Changes the date in the caller's item as well as in the catalog, so the item can go on being
// used.
OSErr hfs_set_dates(hfs_volume *v, hfs_item &item, UInt32 modified)
{
    if (item.is_dir())
        lg::update<hfs_folder_record>(item.data.data(), [&](hfs_folder_record &r) { r.md_dat = modified; });
    else
        lg::update<hfs_file_record>(item.data.data(), [&](hfs_file_record &r) { r.md_dat = modified; });
    return hfs_store(v, item);
}

/* ---- Forks ---------------------------------------------------------------- */

namespace {

/* A fork's lengths and first extents in its file record. */
lg_layout::hfs_fork_lengths &lengths_of(hfs_file_record &r, bool resource)
{
    return resource ? r.resource : r.data;
}

lg_layout::hfs_extent_record &extents_of(hfs_file_record &r, bool resource)
{
    return resource ? r.resource_extents : r.data_extents;
}

// Writes the fork's lengths and first three extents into the file record. With overflow_changed it
// also rebuilds the overflow records, removing the old ones and inserting the rest of the extents
// in groups of three.
OSErr save_fork(hfs_volume *v, hfs_item &item, const hfs_fork &fork, bool resource, bool overflow_changed)
{
    lg::update<hfs_file_record>(item.data.data(), [&](hfs_file_record &r) {
        lg_layout::hfs_fork_lengths &l = lengths_of(r, resource);
        l.first_block = fork.ext.empty() ? UInt16{0} : fork.ext[0].start;
        l.logical = fork.logical;
        l.physical = fork.physical;
        extents_of(r, resource) = extent_record(fork.ext, 0);
    });
    if (overflow_changed) {
        if (OSErr err = remove_overflow(v, fork.id, fork.type, nullptr))
            return err;
        UInt32 start = 0;
        // The key of the first overflow record is the number of blocks in the first three extents.
        // With counts 5, 3, 2 and 4 the fourth extent is filed under start 10.
        for (std::size_t i = 0; i < 3 && i < fork.ext.size(); ++i)
            start += fork.ext[i].count;
        for (std::size_t i = 3; i < fork.ext.size(); i += 3) {
            std::vector<UInt8> rec = extents_key(fork.id, fork.type, static_cast<UInt16>(start));
            rec.resize(sizeof(hfs_extents_key) + sizeof(lg_layout::hfs_extent_record), 0);
            encode_extents(rec.data() + sizeof(hfs_extents_key), fork.ext, i);
            if (OSErr err = v->ext.insert(rec))
                return err;
            for (std::size_t k = i; k < i + 3 && k < fork.ext.size(); ++k)
                start += fork.ext[k].count;
        }
    }
    return hfs_store(v, item);
}

} // namespace

// Collects all extents of a fork, from the file record and from the overflow tree, and refuses a
// fork that does not add up. The result is a copy: changes to it reach the catalog through
// save_fork.
OSErr hfs_fork_load(hfs_volume *v, const hfs_item &item, bool resource, hfs_fork &fork)
{
    if (item.data.size() < kHfsFileRecSize || item.data[0] != kHfsFileRecord)
        return notAFileErr;
    auto r = lg::load<hfs_file_record>(item.data.data());
    fork.id = item.id();
    fork.type = resource ? 0xFF : 0;
    fork.logical = lengths_of(r, resource).logical;
    fork.physical = lengths_of(r, resource).physical;
    fork.ext = decode_extents(extents_of(r, resource));
    // The physical length in allocation blocks tells how many the extents must cover, and so when
    // to stop looking for overflow records.
    const UInt32 want = (fork.physical + v->al_blk_siz - 1) / v->al_blk_siz;
    UInt32 have = extent_blocks(fork.ext);
    // Fewer than three extents in the file record means there are no overflow records. Otherwise
    // the blocks found so far give the key of the next: after counts 5, 3 and 2 it is start 10.
    if (fork.ext.size() == 3)
        for (int steps = 0; have < want; ++steps) {
            const std::vector<UInt8> key = extents_key(fork.id, fork.type, static_cast<UInt16>(have));
            std::vector<UInt8> data;
            if (steps > 1000 || have > 0xFFFF || v->ext.find(key.data(), key.size(), &data) != noErr ||
                data.size() < 12)
                return ioErr;
            std::vector<hfs_extent> more = decode_extents(data.data());
            // A record with no extents would leave `have` as it is, and the same record would be
            // looked up again and again.
            if (more.empty())
                return ioErr;
            fork.ext.insert(fork.ext.end(), more.begin(), more.end());
            have = extent_blocks(fork.ext);
        }
    if (have < want || fork.logical > fork.physical || !extents_sane(v, fork.ext))
        return ioErr;
    return noErr;
}

namespace {

// Splits a byte range of a fork at disk block boundaries and calls f(sector, offset within the
// block, length, bytes done before) for each piece. The first error from f ends the walk, with the
// earlier pieces already handled.
template <typename F>
OSErr each_block(hfs_volume *v, const hfs_fork &fork, UInt32 offset, UInt32 count, F f)
{
    // The limit is the physical length, not the logical one, because hfs_fork_zero also works on
    // space behind the end of the file.
    if (static_cast<UInt64>(offset) + count > fork.physical)
        return ioErr;
    UInt32 done = 0;
    while (done < count) {
        const UInt32 at = offset + done;
        UInt32 sector;
        if (!hfs_fork_sector(v, fork.ext, at, &sector))
            return ioErr;
        const UInt32 within = at % kHfsBlockSize;
        // Example with 512-byte blocks, offset 700 and count 600: the first piece is 324 bytes
        // from byte 188 of its block, the second 276 bytes from byte 0 of the next.
        const UInt32 n = std::min(count - done, kHfsBlockSize - within);
        if (OSErr err = f(sector, within, n, done))
            return err;
        done += n;
    }
    return noErr;
}

} // namespace

// Does not stop at the logical end of the file; a caller must cut `count` to it first.
OSErr hfs_fork_read(hfs_volume *v, const hfs_fork &fork, UInt32 offset, void *buffer, UInt32 count)
{
    auto *out = static_cast<UInt8 *>(buffer);
    return each_block(v, fork, offset, count, [&](UInt32 sector, UInt32 within, UInt32 n, UInt32 done) {
        UInt8 block[kHfsBlockSize];
        if (read_block(v->address, sector, block) != 0)
            return OSErr{ioErr};
        std::memcpy(out + done, block + within, n);
        return OSErr{noErr};
    });
}

// Writes only into space the fork already has, and changes neither its lengths nor the catalog. To
// write further, the fork must be made larger first.
OSErr hfs_fork_write(hfs_volume *v, const hfs_fork &fork, UInt32 offset, const void *buffer, UInt32 count)
{
    if (OSErr err = hfs_may_change(v))
        return err;
    const auto *in = static_cast<const UInt8 *>(buffer);
    return each_block(v, fork, offset, count, [&](UInt32 sector, UInt32 within, UInt32 n, UInt32 done) {
        UInt8 block[kHfsBlockSize];
        // A block written only in part is read first, so that the bytes around the new ones
        // survive. A whole block needs no read.
        if (n < kHfsBlockSize && read_block(v->address, sector, block) != 0)
            return OSErr{ioErr};
        std::memcpy(block + within, in + done, n);
        return write_block(v->address, sector, block) == 0 ? OSErr{noErr} : OSErr{ioErr};
    });
}

namespace {

/* Zeroes bytes [from, to) of the fork, so that space it gains never shows
 * what a deleted file left there. */
} // namespace

OSErr hfs_fork_zero(hfs_volume *v, const hfs_fork &fork, UInt32 from, UInt32 to)
{
    // An empty range is no error: hfs_fork_allocate passes one when it was asked for 0 bytes.
    if (to <= from)
        return noErr;
    return each_block(v, fork, from, to - from, [&](UInt32 sector, UInt32 within, UInt32 n, UInt32) {
        UInt8 block[kHfsBlockSize];
        if (n < kHfsBlockSize && read_block(v->address, sector, block) != 0)
            return OSErr{ioErr};
        std::memset(block + within, 0, n);
        return write_block(v->address, sector, block) == 0 ? OSErr{noErr} : OSErr{ioErr};
    });
}

namespace {

// Adds allocation blocks and saves the fork with its new extents. The logical length stays as it
// is, and the new space is not zeroed here; both are up to the callers.
OSErr grow(hfs_volume *v, hfs_item &item, hfs_fork &fork, UInt32 blocks)
{
    const std::size_t old_count = fork.ext.size();
    std::vector<hfs_extent> grown = fork.ext;
    if (OSErr err = hfs_extend_extents(v, grown, blocks, 0))
        return err;
    const bool overflow = grown.size() > 3 || old_count > 3;
    if (overflow) {
        /* Room for the overflow records first. */
        const UInt32 records = static_cast<UInt32>((grown.size() + 2) / 3);
        if (OSErr err = v->ext.reserve(records * (v->ext.depth + 2u))) {
            std::vector<hfs_extent> back = grown;
            // Nothing refers to the new blocks yet, so they are freed again. This goes by block
            // count, since the first new run may have been merged into the fork's last extent.
            // `fork` itself has not been changed.
            truncate_extents(v, back, extent_blocks(fork.ext));
            return err;
        }
    }
    const UInt32 old_physical = fork.physical;
    fork.ext = grown;
    // The physical length is a 32-bit field, so a product beyond it is held at the largest value
    // instead of wrapping to a small one.
    fork.physical = static_cast<UInt32>(std::min<UInt64>(static_cast<UInt64>(extent_blocks(grown)) * v->al_blk_siz,
                                                         0xFFFFFFFFu));
    (void)old_physical;
    return save_fork(v, item, fork, fork.type == 0xFF, overflow && grown.size() != old_count);
}

} // namespace

// Adds space without moving the end of the file. `bytes` is what to add to the present allocation,
// not the new total.
OSErr hfs_fork_allocate(hfs_volume *v, hfs_item &item, hfs_fork &fork, UInt32 bytes)
{
    if (OSErr err = hfs_may_change(v))
        return err;
    // Rounded up to whole allocation blocks: with 2048-byte blocks, 5000 bytes take 3. The sum is
    // made in 64 bits so that a request near 4 GB does not wrap.
    const UInt32 blocks = static_cast<UInt32>((static_cast<UInt64>(bytes) + v->al_blk_siz - 1) / v->al_blk_siz);
    const UInt32 old_physical = fork.physical;
    if (OSErr err = grow(v, item, fork, blocks))
        return err;
    return hfs_fork_zero(v, fork, old_physical, fork.physical);
}

// Sets the logical length, and takes or frees blocks as needed. With zero_gain false the caller
// has to fill the gained bytes itself, since they still hold what was on the disk.
OSErr hfs_fork_set_eof(hfs_volume *v, hfs_item &item, hfs_fork &fork, UInt32 eof, bool zero_gain)
{
    if (OSErr err = hfs_may_change(v))
        return err;
    const UInt32 need = static_cast<UInt32>((static_cast<UInt64>(eof) + v->al_blk_siz - 1) / v->al_blk_siz);
    // Blocks are freed only when the file gets shorter. Space set aside by hfs_fork_allocate
    // therefore survives when the end moves up within it.
    const UInt32 have = extent_blocks(fork.ext);
    const UInt32 old_logical = fork.logical;
    if (need > have) {
        if (OSErr err = grow(v, item, fork, need - have))
            return err;
    } else if (eof < fork.logical && need < have) {
        const std::size_t old_count = fork.ext.size();
        truncate_extents(v, fork.ext, need);
        // With 2048-byte blocks and an eof of 5000, need is 3: a fork of 8 blocks gives back 5 and
        // keeps a physical length of 6144.
        fork.physical = need * v->al_blk_siz;
        if (old_count > 3 && fork.ext.size() != old_count)
            if (OSErr err = remove_overflow(v, fork.id, fork.type, nullptr))
                return err;
        fork.logical = eof;
        return save_fork(v, item, fork, fork.type == 0xFF, fork.ext.size() > 3 && fork.ext.size() != old_count);
    }
    /* What the fork gains reads as zeros. */
    if (eof > old_logical && zero_gain)
        if (OSErr err = hfs_fork_zero(v, fork, old_logical, std::min(eof, fork.physical)))
            return err;
    // The new length is saved last, after the growing and zeroing, so that a failure before this
    // leaves the old end of the file in the catalog.
    fork.logical = eof;
    return save_fork(v, item, fork, fork.type == 0xFF, false);
}
