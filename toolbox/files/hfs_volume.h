/* The HFS volume engine's records: a mounted volume, its B-trees and
 * their nodes, and the catalog and fork calls that the operation table
 * makes. */
#ifndef LORVO_FILES_HFS_VOLUME_H
#define LORVO_FILES_HFS_VOLUME_H

#include "toolbox/files/hfs_internal.h"

#include <vector>

struct hfs_extent {
    UInt16 start;
    UInt16 count;
};

struct hfs_node {
    UInt32 number = 0;
    UInt32 flink = 0;
    UInt32 blink = 0;
    SInt8 kind = 0; /* -1 leaf, 0 index, 1 header, 2 map */
    UInt8 height = 0;
    std::vector<std::vector<UInt8>> recs;
};

struct hfs_path_step {
    UInt32 node;
    UInt32 index;
};

/* A node as read, its records left in place. */
struct hfs_raw_node {
    UInt8 raw[512];
    UInt32 flink, blink;
    SInt8 kind;
    UInt8 height;
    UInt16 count;
    UInt16 start[254];
    UInt16 length[254];
};

typedef int (*hfs_key_compare)(const UInt8 *a, std::size_t alen, const UInt8 *b, std::size_t blen);

struct hfs_tree {
    hfs_volume *v = nullptr;
    UInt32 file_id = 0;
    std::vector<hfs_extent> ext;
    UInt64 file_bytes = 0;
    UInt32 clump = 0;
    hfs_key_compare cmp = nullptr;
    UInt16 depth = 0;
    UInt32 root = 0;
    UInt32 leaf_records = 0;
    UInt32 first_leaf = 0;
    UInt32 last_leaf = 0;
    UInt16 max_key_len = 0;
    UInt32 total_nodes = 0;
    UInt32 free_nodes = 0;

    OSErr open();
    OSErr read_raw(UInt32 number, hfs_raw_node &n) const;
    OSErr read(UInt32 number, hfs_node &n) const;
    OSErr write(const hfs_node &n) const;
    OSErr write_header() const;
    /* The path to where the key is or would be; with `record`, a copy of
     * the record found. */
    OSErr search(const UInt8 *key, std::size_t key_len, std::vector<hfs_path_step> &path, bool *found,
                 std::vector<UInt8> *record = nullptr) const;
    /* The data (behind the key) of the record with that key. */
    OSErr find(const UInt8 *key, std::size_t key_len, std::vector<UInt8> *data) const;
    OSErr insert(const std::vector<UInt8> &rec);
    /* Rewrites a record of the same key and size in place. */
    OSErr replace(const std::vector<UInt8> &rec);
    OSErr remove(const UInt8 *key, std::size_t key_len);
    /* The leaf record `index` places after record 0 of `node` (following
     * the leaf links), and where the one after it is. */
    OSErr leaf_at(UInt32 node, UInt32 index, std::vector<UInt8> &rec, UInt32 *next_node, UInt32 *next_index) const;
    OSErr reserve(UInt32 need);

private:
    OSErr node_sector(UInt32 node, UInt32 *sector) const;
    UInt32 map_capacity() const;
    OSErr set_node_bit(UInt32 number, bool used);
    OSErr alloc_node(UInt32 *number);
    OSErr free_node(UInt32 number);
    std::vector<UInt8> index_record(const std::vector<UInt8> &first, UInt32 child) const;
    OSErr fix_parent_keys(std::vector<hfs_path_step> &path, std::size_t level, const std::vector<UInt8> &first);
    OSErr insert_at(std::vector<hfs_path_step> &path, std::size_t level, std::vector<UInt8> rec);
    OSErr remove_at(std::vector<hfs_path_step> &path, std::size_t level);
};

struct hfs_volume {
    UInt32 address = 0;
    SInt16 drive = 0;
    UInt32 blocks = 0; /* the partition's 512-byte blocks */
    bool writable = false;
    /* Set by the first change since the mount: the medium then says the
     * volume is held here and not put away. Until then nothing of it has
     * been written, and putting it away writes nothing either. */
    bool in_use = false;
    /* The master directory block. */
    UInt32 cr_date = 0, ls_mod = 0, vol_bkup = 0, wr_cnt = 0;
    UInt16 atrb = 0, nm_fls = 0, vbm_st = 0, alloc_ptr = 0, nm_al_blks = 0, al_bl_st = 0, free_bks = 0;
    UInt32 al_blk_siz = 0, clp_siz = 0, nxt_cnid = 0, xt_clp_siz = 0, ct_clp_siz = 0;
    UInt16 v_seq_num = 0, nm_rt_dirs = 0;
    UInt32 fil_cnt = 0, dir_cnt = 0;
    UInt8 name[28] = {};
    UInt8 finder_info[32] = {};
    UInt8 embed[6] = {}; /* the three cache-size words, kept as read */
    std::vector<UInt8> bitmap;
    std::vector<bool> bitmap_dirty; /* per bitmap block */
    hfs_tree ext, cat;
    /* Changes with every catalog change, so that an enumeration in
     * progress knows its place is stale. */
    UInt32 generation = 0;
    UInt32 cursor_dir = 0, cursor_generation = 0, cursor_node = 0, cursor_index = 0;
    SInt16 cursor_item = 0;
};

int hfs_compare_names(const unsigned char *a, std::size_t alen, const unsigned char *b, std::size_t blen);
int hfs_catalog_compare(const UInt8 *a, std::size_t alen, const UInt8 *b, std::size_t blen);
int hfs_extents_compare(const UInt8 *a, std::size_t alen, const UInt8 *b, std::size_t blen);
std::size_t hfs_key_size(const std::vector<UInt8> &rec);

/* The medium block that holds byte `offset` of a fork laid out in those
 * extents; false past them. */
bool hfs_fork_sector(const hfs_volume *v, const std::vector<hfs_extent> &ext, UInt64 offset, UInt32 *sector);
/* Adds `blocks` allocation blocks to the extents, contiguous with the last
 * one where they can be; at most max_extents extents (0: no limit).
 * Nothing changes on failure (-34). */
OSErr hfs_extend_extents(hfs_volume *v, std::vector<hfs_extent> &ext, UInt32 blocks, std::size_t max_extents);
void hfs_tree_extents_changed(hfs_volume *v, hfs_tree *t);

/* ---- Catalog ------------------------------------------------------------- */

enum : UInt8 { kHfsDirRecord = 1, kHfsFileRecord = 2, kHfsDirThread = 3, kHfsFileThread = 4 };
enum : UInt32 { kHfsRootParent = 1, kHfsRootDir = 2, kHfsExtentsFile = 3, kHfsCatalogFile = 4, kHfsFirstUserID = 16 };
enum : std::size_t { kHfsFileRecSize = 102, kHfsDirRecSize = 70, kHfsThreadRecSize = 46 };

/* A catalog item: where it is, what it is called and its record. */
struct hfs_item {
    UInt32 parent = 0;
    Str31 name = {};
    std::vector<UInt8> data;
    bool is_dir() const { return !data.empty() && data[0] == kHfsDirRecord; }
    UInt32 id() const;
};

hfs_volume *hfs_volume_of(SInt16 vrefnum);
UInt32 hfs_now();
/* The item named in a folder; an empty name is the folder itself. */
OSErr hfs_lookup(hfs_volume *v, UInt32 parent, ConstStr255Param name, hfs_item &item);
/* The folder of that ID (its thread, then its record). */
OSErr hfs_lookup_dir(hfs_volume *v, UInt32 id, hfs_item &item);
/* The index-th (from 1) item of a folder. */
OSErr hfs_lookup_index(hfs_volume *v, UInt32 dir, SInt16 index, hfs_item &item);
/* Writes an item's record back (same kind). */
OSErr hfs_store(hfs_volume *v, const hfs_item &item);
OSErr hfs_create(hfs_volume *v, UInt32 parent, ConstStr255Param name, bool folder, UInt32 *id);
OSErr hfs_delete(hfs_volume *v, UInt32 parent, ConstStr255Param name, bool folder);
OSErr hfs_move(hfs_volume *v, UInt32 parent, ConstStr255Param name, UInt32 new_parent, ConstStr255Param new_name);
OSErr hfs_exchange(hfs_volume *v, const hfs_item &a, const hfs_item &b);
/* 0 when the name can be a catalog name: 1 to 31 characters, no ':'. */
OSErr hfs_check_name(ConstStr255Param name);

/* ---- Forks ------------------------------------------------------------------ */

struct hfs_fork {
    UInt32 id = 0;
    UInt8 type = 0; /* 0 data, 0xFF resource */
    UInt32 logical = 0;
    UInt32 physical = 0;
    std::vector<hfs_extent> ext;
};

OSErr hfs_fork_load(hfs_volume *v, const hfs_item &item, bool resource, hfs_fork &fork);
OSErr hfs_fork_read(hfs_volume *v, const hfs_fork &fork, UInt32 offset, void *buffer, UInt32 count);
OSErr hfs_fork_write(hfs_volume *v, const hfs_fork &fork, UInt32 offset, const void *buffer, UInt32 count);
/* Sets the logical end (the physical end follows when it must grow, or
 * when the fork shrinks), writes the item back. What the fork gains is
 * zeroed unless the caller zeroes it (or writes it) itself. */
OSErr hfs_fork_set_eof(hfs_volume *v, hfs_item &item, hfs_fork &fork, UInt32 eof, bool zero_gain = true);
/* Zeroes bytes [from, to) of the fork. */
OSErr hfs_fork_zero(hfs_volume *v, const hfs_fork &fork, UInt32 from, UInt32 to);
/* Adds at least `bytes` of physical space. */
OSErr hfs_fork_allocate(hfs_volume *v, hfs_item &item, hfs_fork &fork, UInt32 bytes);
OSErr hfs_set_dates(hfs_volume *v, hfs_item &item, UInt32 modified);

void hfs_mark_dirty(hfs_volume *v);
/* Whether the volume may be changed now (wPrErr when it is read-only or
 * another program took it meanwhile); the first change of a mount marks
 * the medium first. Every change asks before it writes anything. */
OSErr hfs_may_change(hfs_volume *v);

#endif
