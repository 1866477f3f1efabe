/* The B-trees of an HFS volume (catalog and extents overflow): 512-byte
 * nodes in a file whose extents the master directory block holds, a header
 * node with the node map, index nodes whose keys are the first keys of
 * their children (at the tree's full key length), and doubly linked leaves.
 *
 * Every node read from the medium is checked before use: a bad offset, a
 * record past its node, a node of the wrong kind or height, or a walk that
 * does not end answers an I/O error and nothing is written. */
#include "toolbox/files/hfs_volume.h"

#include "toolbox/core/bigendian.h"

#include <algorithm>
#include <cstring>

using lg::be16;
using lg::be32;
using lg::put_be16;
using lg::put_be32;

namespace {

// One node is exactly one 512-byte block, so a node moves with a single read_block or write_block
// call; open() refuses a tree whose header gives any other node size.
constexpr UInt32 kNodeSize = 512;
/* A map node's one record, as other HFS implementations lay it out. */
constexpr std::size_t kMapNodeBytes = 492;

// Counts the 14-byte descriptor, the record bytes and a 2-byte offset per record plus one for the
// free space. Three records of 100 bytes take 14 + 8 + 300 = 322 bytes. insert_at() splits by this
// figure and write() refuses a node above kNodeSize.
std::size_t node_bytes(const hfs_node &n)
{
    std::size_t total = 14 + 2 * (n.recs.size() + 1);
    for (const auto &r : n.recs)
        total += r.size();
    return total;
}

/* The size of a record's key, padded to a word. */
std::size_t key_size(const std::vector<UInt8> &rec)
{
    // The first byte counts the key bytes after itself, so the key takes that value plus one,
    // rounded up to even: lengths 6 and 7 both give 8. The record's data starts at this offset. An
    // empty record gives 0.
    return rec.empty() ? 0 : (static_cast<std::size_t>(rec[0]) + 2) & ~std::size_t{1};
}

} // namespace

/* ---- Keys ------------------------------------------------------------------ */

/* The weight of each byte of a catalog name, in the order other HFS
 * implementations keep catalog names: letters of either case weigh the
 * same, accented letters follow their letter (the accented capitals added
 * to Mac Roman later sort apart, after every letter), the grave accent
 * follows 'A', and a space weighs as a non-breaking space. */
constexpr unsigned char kNameOrder[256] = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,
     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
     32,  33,  34,  39,  40,  41,  42,  43,  46,  47,  48,  49,  50,  51,  52,  53,
     54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,
     70,  71,  81,  82,  84,  85,  90,  91,  92,  93,  98,  99, 100, 101, 102, 104,
    113, 114, 115, 116, 118, 119, 124, 125, 126, 127, 129, 130, 131, 132, 133, 134,
     77,  71,  81,  82,  84,  85,  90,  91,  92,  93,  98,  99, 100, 101, 102, 104,
    113, 114, 115, 116, 118, 119, 124, 125, 126, 127, 129, 135, 136, 137, 138, 139,
     73,  75,  83,  86, 103, 105, 120,  78,  72,  79,  73,  74,  75,  83,  86,  87,
     88,  89,  94,  95,  96,  97, 103, 109, 110, 111, 105, 106, 121, 122, 123, 120,
    140, 141, 142, 143, 144, 145, 146, 117, 147, 148, 149, 150, 151, 152,  76, 107,
    153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,  80, 112, 164,  76, 107,
    165, 166, 167, 168, 169, 170, 171,  37,  38, 172,  32,  72,  74, 106, 108, 108,
    173, 174,  35,  36,  44,  45, 175, 176, 128, 177, 178, 179, 180, 181, 182, 183,
    184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199,
    200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215,
};

// Compares by weight, so 0 means equal in sort order, not the same bytes: names differing only in
// letter case match. When one name is a prefix of the other, the shorter sorts first.
int hfs_compare_names(const unsigned char *a, std::size_t alen, const unsigned char *b, std::size_t blen)
{
    const std::size_t n = std::min(alen, blen);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = kNameOrder[a[i]], cb = kNameOrder[b[i]];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return alen == blen ? 0 : (alen < blen ? -1 : 1);
}

/* Catalog keys: length, reserved, parent ID, Pascal name. */
int hfs_catalog_compare(const UInt8 *a, std::size_t alen, const UInt8 *b, std::size_t blen)
{
    // Takes a key apart without reading past len, which includes the length byte. The name length
    // is cut to the bytes really there and to 31; a key too short for a field yields parent 0 or
    // an empty name, and the name pointer is then not followed.
    auto parts = [](const UInt8 *k, std::size_t len, UInt32 *parent, const UInt8 **name, std::size_t *nlen) {
        *parent = len >= 6 ? be32(k + 2) : 0;
        std::size_t n = len >= 7 ? k[6] : 0;
        const std::size_t room = len >= 7 ? len - 7 : 0;
        n = std::min<std::size_t>({n, room, 31});
        *name = k + 7;
        *nlen = n;
    };
    UInt32 pa, pb;
    const UInt8 *na, *nb;
    std::size_t la, lb;
    parts(a, alen, &pa, &na, &la);
    parts(b, blen, &pb, &nb, &lb);
    // The parent ID decides before the name, which keeps the entries of one folder next to each
    // other in the leaves.
    if (pa != pb)
        return pa < pb ? -1 : 1;
    return hfs_compare_names(na, la, nb, lb);
}

/* Extents keys: length, fork type, file ID, first allocation block. */
int hfs_extents_compare(const UInt8 *a, std::size_t alen, const UInt8 *b, std::size_t blen)
{
    // Both keys must reach byte 7 before the fields are read; shorter ones are ordered by length
    // alone.
    if (alen < 8 || blen < 8)
        return alen < blen ? -1 : (alen > blen ? 1 : 0);
    // The file ID ranks above the fork type although it is stored after it, so the records of one
    // file are neighbours, grouped by fork and then by starting block.
    const UInt32 ia = be32(a + 2), ib = be32(b + 2);
    if (ia != ib)
        return ia < ib ? -1 : 1;
    if (a[1] != b[1])
        return a[1] < b[1] ? -1 : 1;
    const UInt16 sa = be16(a + 6), sb = be16(b + 6);
    return sa == sb ? 0 : (sa < sb ? -1 : 1);
}

/* ---- Nodes ------------------------------------------------------------------ */

OSErr hfs_tree::node_sector(UInt32 node, UInt32 *sector) const
{
    // Node numbers come from links on the medium, so this bound stops a bad link before it turns
    // into a file position.
    if (node >= total_nodes)
        return ioErr;
    return hfs_fork_sector(v, ext, static_cast<UInt64>(node) * kNodeSize, sector) ? noErr : ioErr;
}

// Reads a node in place, leaving its records in the raw block and noting only where they start and
// how long they are. search() uses this form to avoid copying records at every level; read()
// builds the editable form from it.
OSErr hfs_tree::read_raw(UInt32 number, hfs_raw_node &n) const
{
    UInt32 sector;
    if (node_sector(number, &sector) != noErr)
        return ioErr;
    if (read_block(v->address, sector, n.raw) != 0)
        return ioErr;
    const UInt8 *raw = n.raw;
    n.flink = be32(raw);
    n.blink = be32(raw + 4);
    n.kind = static_cast<SInt8>(raw[8]);
    n.height = raw[9];
    n.count = be16(raw + 10);
    // The limit is (512 - 14) / 2 - 1 = 248 records, at which the offset table would reach down to
    // the descriptor. It keeps the table reads below inside the block, and the start and length
    // arrays from being indexed by an unchecked count.
    if (n.kind < -1 || n.kind > 2 || n.count > (kNodeSize - 14) / 2 - 1)
        return ioErr;
    UInt16 start = be16(raw + kNodeSize - 2);
    if (start != 14)
        return ioErr;
    // The offset table grows down from the end of the node. With 3 records it holds 4 offsets and
    // begins at 512 - 8 = 504, which no record may pass.
    const std::size_t table = kNodeSize - 2 * (static_cast<std::size_t>(n.count) + 1);
    const bool keyed = n.kind == -1 || n.kind == 0;
    for (UInt16 i = 0; i < n.count; ++i) {
        // The end of record i is the start of record i + 1, or of the free space for the last one.
        // Offsets must rise strictly, so an empty record is refused as well.
        const UInt16 end = be16(raw + kNodeSize - 2 * (i + 2));
        if (end <= start || end > table)
            return ioErr;
        /* Every keyed record holds its whole key. */
        if (keyed && (raw[start] == 0 || ((static_cast<std::size_t>(raw[start]) + 2) & ~std::size_t{1}) > static_cast<std::size_t>(end - start)))
            return ioErr;
        n.start[i] = start;
        n.length[i] = static_cast<UInt16>(end - start);
        start = end;
    }
    return noErr;
}

// Copies the records into vectors of their own, so callers can insert, erase or resize them and
// hand the node back to write(). Changes to n reach the tree only through that call.
OSErr hfs_tree::read(UInt32 number, hfs_node &n) const
{
    hfs_raw_node raw;
    if (OSErr err = read_raw(number, raw))
        return err;
    n.number = number;
    n.flink = raw.flink;
    n.blink = raw.blink;
    n.kind = raw.kind;
    n.height = raw.height;
    n.recs.clear();
    n.recs.reserve(raw.count);
    for (UInt16 i = 0; i < raw.count; ++i)
        n.recs.emplace_back(raw.raw + raw.start[i], raw.raw + raw.start[i] + raw.length[i]);
    return noErr;
}

// Lays the records out afresh, back to back from byte 14, and rebuilds the offset table, so gaps
// left by edits vanish. The block goes into the cache and reaches the medium when that is written
// back. A node that is too large or a volume that may not change answers ioErr before anything is
// stored.
OSErr hfs_tree::write(const hfs_node &n) const
{
    if (node_bytes(n) > kNodeSize || hfs_may_change(v) != noErr)
        return ioErr;
    UInt32 sector;
    if (node_sector(n.number, &sector) != noErr)
        return ioErr;
    unsigned char raw[kNodeSize];
    std::memset(raw, 0, sizeof raw);
    put_be32(raw, n.flink);
    put_be32(raw + 4, n.blink);
    raw[8] = static_cast<UInt8>(n.kind);
    raw[9] = n.height;
    put_be16(raw + 10, static_cast<UInt16>(n.recs.size()));
    std::size_t at = 14;
    for (std::size_t i = 0; i < n.recs.size(); ++i) {
        put_be16(raw + kNodeSize - 2 * (i + 1), static_cast<UInt16>(at));
        std::memcpy(raw + at, n.recs[i].data(), n.recs[i].size());
        at += n.recs[i].size();
    }
    // The last offset marks the start of the free space; read_raw() needs it to find the end of
    // the last record.
    put_be16(raw + kNodeSize - 2 * (n.recs.size() + 1), static_cast<UInt16>(at));
    return write_block(v->address, sector, raw) == 0 ? noErr : ioErr;
}

/* ---- Header --------------------------------------------------------------- */

OSErr hfs_tree::open()
{
    hfs_node h;
    // node_sector() refuses numbers from total_nodes up, so a count of 1 lets node 0 through, and
    // only that, until the header has supplied the real count.
    total_nodes = 1;
    if (read(0, h) != noErr || h.kind != 1 || h.recs.size() < 3 || h.recs[0].size() < 106)
        return ioErr;
    const UInt8 *r = h.recs[0].data();
    depth = be16(r);
    root = be32(r + 2);
    leaf_records = be32(r + 6);
    first_leaf = be32(r + 10);
    last_leaf = be32(r + 14);
    const UInt16 node_size = be16(r + 18);
    max_key_len = be16(r + 20);
    total_nodes = be32(r + 22);
    free_nodes = be32(r + 26);
    const UInt64 file_nodes = file_bytes / kNodeSize;
    // These limits carry the other methods: depth and root must be zero together because an empty
    // tree is recognised by depth 0, the depth limit bounds the descent in search(), and the key
    // length has to fit the single length byte. At least one node must be in use, since the header
    // occupies node 0.
    if (node_size != kNodeSize || total_nodes == 0 || total_nodes > file_nodes || free_nodes >= total_nodes ||
        depth > 8 || (depth == 0) != (root == 0) || root >= total_nodes || first_leaf >= total_nodes ||
        last_leaf >= total_nodes || max_key_len == 0 || max_key_len > 255)
        return ioErr;
    return noErr;
}

// Reads the header node again instead of keeping a copy, because set_node_bit() changes the map
// record in that same node; writing an older copy would undo allocations. Only the fields this
// class changes are replaced.
OSErr hfs_tree::write_header() const
{
    hfs_node h;
    if (OSErr err = read(0, h))
        return err;
    if (h.recs.empty() || h.recs[0].size() < 30)
        return ioErr;
    UInt8 *r = h.recs[0].data();
    put_be16(r, depth);
    put_be32(r + 2, root);
    put_be32(r + 6, leaf_records);
    put_be32(r + 10, first_leaf);
    put_be32(r + 14, last_leaf);
    put_be32(r + 22, total_nodes);
    put_be32(r + 26, free_nodes);
    return write(h);
}

/* Visits the map records in order: the header's, then each map node's,
 * until f answers true. Loops and bad map nodes end the walk with an
 * error. */
template <typename F>
OSErr hfs_tree_each_map(const hfs_tree &t, F f)
{
    hfs_node n;
    if (OSErr err = t.read(0, n))
        return err;
    if (n.recs.size() < 3)
        return ioErr;
    // The number of the first node the current map record covers; bit i of the record stands for
    // node base + i.
    UInt32 base = 0;
    for (UInt32 steps = 0;; ++steps) {
        std::vector<UInt8> &map = n.kind == 1 ? n.recs[2] : n.recs[0];
        // f receives references into n, so it may change the map and write the node itself. Its
        // true answer means only that the walk should stop, not that the work succeeded.
        if (f(n, map, base))
            return noErr;
        base += static_cast<UInt32>(map.size() * 8);
        // Running out of map records is reported as fnfErr, which lets callers tell a completed
        // walk from a damaged chain.
        if (n.flink == 0)
            return fnfErr;
        // The step count is bounded by the number of nodes, so links that form a circle end in an
        // error.
        if (steps > t.total_nodes || t.read(n.flink, n) != noErr || n.kind != 2 || n.recs.empty())
            return ioErr;
    }
}

// The callback answers false throughout, so the walk runs to the end of the chain. A map node
// added by reserve() contributes 492 * 8 = 3936 nodes.
UInt32 hfs_tree::map_capacity() const
{
    UInt32 bits = 0;
    hfs_tree_each_map(*this, [&](hfs_node &, std::vector<UInt8> &map, UInt32) {
        bits += static_cast<UInt32>(map.size() * 8);
        return false;
    });
    return bits;
}

// Sets or clears one map bit and leaves free_nodes to the caller. The highest bit of a byte is the
// lowest node: with base 0, node 10 is byte 1, mask 0x80 >> 2 = 0x20.
OSErr hfs_tree::set_node_bit(UInt32 number, bool used)
{
    bool done = false;
    OSErr err = hfs_tree_each_map(*this, [&](hfs_node &n, std::vector<UInt8> &map, UInt32 base) {
        if (number < base || number >= base + map.size() * 8)
            return false;
        const UInt32 i = number - base;
        if (used)
            map[i / 8] = static_cast<UInt8>(map[i / 8] | (0x80 >> (i % 8)));
        else
            map[i / 8] = static_cast<UInt8>(map[i / 8] & ~(0x80 >> (i % 8)));
        // The walk ends with noErr even if this write fails, so the result is kept apart in done.
        done = write(n) == noErr;
        return true;
    });
    return err == noErr && done ? noErr : ioErr;
}

// Takes the lowest free node: one walk finds it, a second in set_node_bit() marks it. Only the map
// reaches the cache here; the lowered free_nodes is stored when the caller runs write_header().
OSErr hfs_tree::alloc_node(UInt32 *number)
{
    UInt32 found = 0;
    OSErr err = hfs_tree_each_map(*this, [&](hfs_node &, std::vector<UInt8> &map, UInt32 base) {
        for (std::size_t byte = 0; byte < map.size(); ++byte) {
            if (map[byte] == 0xFF)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                const UInt32 i = base + static_cast<UInt32>(byte * 8 + bit);
                // The map may have more bits than the file has nodes. Clear bits beyond
                // total_nodes are not free nodes, so the search stops with found still 0.
                if (i >= total_nodes)
                    return true;
                if (!(map[byte] & (0x80 >> bit))) {
                    found = i;
                    return true;
                }
            }
        }
        return false;
    });
    // Node 0 is the header, so found == 0 can stand for no free node. The walk's fnfErr, meaning
    // the whole map was seen, also becomes dskFulErr, which reserve() relies on.
    if ((err != noErr && err != fnfErr) || found == 0)
        return err == ioErr ? OSErr{ioErr} : OSErr{dskFulErr};
    if (OSErr e = set_node_bit(found, true))
        return e;
    --free_nodes;
    *number = found;
    return noErr;
}

// Only the map bit and the count change; the node's old contents stay. Links to it must be removed
// first, as remove_at() does.
OSErr hfs_tree::free_node(UInt32 number)
{
    if (OSErr err = set_node_bit(number, false))
        return err;
    ++free_nodes;
    return noErr;
}

/* Grows the tree's file so that at least `need` nodes are free, adding map
 * nodes when the map no longer covers every node. */
OSErr hfs_tree::reserve(UInt32 need)
{
    if (free_nodes >= need)
        return noErr;
    const UInt32 block = v->al_blk_siz;
    // The subtraction cannot wrap, because the test above has returned when free_nodes >= need.
    // With need 4 and 1 free, at least (4 - 1 + 2) * 512 = 2560 bytes are asked for, or the clump
    // size if larger, then rounded up to allocation blocks.
    UInt32 want_bytes = std::max<UInt32>(clump, (need - free_nodes + 2) * kNodeSize);
    UInt32 blocks = (want_bytes + block - 1) / block;
    // The extension works on a copy, so a failure leaves ext as it was.
    std::vector<hfs_extent> grown = ext;
    if (OSErr err = hfs_extend_extents(v, grown, blocks, 3))
        return err;
    const UInt32 old_total = total_nodes;
    ext = grown;
    file_bytes += static_cast<UInt64>(blocks) * block;
    total_nodes = static_cast<UInt32>(file_bytes / kNodeSize);
    // The new nodes count as free at once, though some may have no map bit yet; the loop below
    // extends the map until it covers them.
    free_nodes += total_nodes - old_total;
    hfs_tree_extents_changed(v, this);
    /* Map nodes for nodes no map record covers. */
    for (UInt32 capacity = map_capacity(); capacity < total_nodes; capacity = map_capacity()) {
        /* The new map node takes the first node it covers itself when no
         * covered node is free. */
        UInt32 number = 0;
        const OSErr taken = alloc_node(&number);
        if (taken != noErr && taken != dskFulErr)
            return taken;
        hfs_node map;
        map.kind = 2;
        map.height = 0;
        map.recs.emplace_back(kMapNodeBytes, 0);
        if (taken != noErr) {
            // Node number capacity is the first one beyond the map and exists, as the loop
            // condition shows. It is bit 0 of its own record, hence 0x80, and free_nodes is
            // lowered here because alloc_node() did not do it.
            number = capacity;
            map.recs[0][0] = 0x80;
            --free_nodes;
        }
        map.number = number;
        // The new map node is written before anything links to it, so a failure here leaves the
        // existing chain unchanged.
        if (OSErr err = write(map))
            return err;
        /* Linked behind the last map record's node, read as it is now. */
        UInt32 last_number = 0;
        hfs_tree_each_map(*this, [&](hfs_node &n, std::vector<UInt8> &, UInt32) {
            last_number = n.number;
            return false;
        });
        // alloc_node() may have just set a bit in this very node; a copy read before that call
        // would erase the bit when written back.
        hfs_node last;
        if (OSErr err = read(last_number, last))
            return err;
        last.flink = number;
        if (OSErr err = write(last))
            return err;
    }
    return write_header();
}

/* ---- Search ---------------------------------------------------------------- */

OSErr hfs_tree::search(const UInt8 *key, std::size_t key_len, std::vector<hfs_path_step> &path, bool *found,
                       std::vector<UInt8> *record) const
{
    path.clear();
    *found = false;
    // An empty tree is a normal result: noErr, not found and an empty path. insert() handles that
    // case before it uses the path.
    if (depth == 0)
        return noErr;
    UInt32 number = root;
    hfs_raw_node n;
    /* Compares record i of the node with the key looked for. */
    auto order = [&](std::size_t i) {
        // The key passed on is its length byte plus the bytes it counts, without padding, and is
        // cut to the record.
        const UInt8 *r = n.raw + n.start[i];
        return cmp(r, std::min<std::size_t>(n.length[i], static_cast<std::size_t>(r[0]) + 1), key, key_len);
    };
    // Each step must land on a node exactly one level lower, with leaves at level 1. A child link
    // pointing sideways or back up therefore fails instead of looping.
    for (UInt16 level = depth; level >= 1; --level) {
        if (read_raw(number, n) != noErr || n.height != level || n.count == 0 || (level == 1) != (n.kind == -1) ||
            (level > 1 && n.kind != 0))
            return ioErr;
        /* The last record whose key is not above the key looked for. */
        std::size_t lo = 0, hi = n.count;
        // Leaves lo at the first record above the key. With keys 10, 20, 30 and 20 sought, mid 1
        // gives lo = 2, then mid 2 gives hi = 2; the record before lo matches. Seeking 25 also
        // ends at 2, the place to insert it.
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (order(mid) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (level == 1) {
            /* lo: the place of the first record above the key. */
            std::size_t at = lo;
            if (at > 0 && order(at - 1) == 0) {
                --at;
                *found = true;
                if (record)
                    record->assign(n.raw + n.start[at], n.raw + n.start[at] + n.length[at]);
            }
            // The last step holds the matching record's index, or the insertion place when nothing
            // matched, which may equal the record count.
            path.push_back({number, static_cast<UInt32>(at)});
            return noErr;
        }
        // A key below every record still goes down the first child. An insertion there becomes the
        // first record of its leaf, and fix_parent_keys() then lowers the keys above.
        const std::size_t child = lo == 0 ? 0 : lo - 1;
        const UInt8 *r = n.raw + n.start[child];
        // An index record is a padded key followed by the 4-byte number of the child node.
        const std::size_t ks = (static_cast<std::size_t>(r[0]) + 2) & ~std::size_t{1};
        if (n.length[child] < ks + 4)
            return ioErr;
        path.push_back({number, static_cast<UInt32>(child)});
        number = be32(r + ks);
        if (number == 0 || number >= total_nodes)
            return ioErr;
    }
    return ioErr;
}

// Hands back only the bytes after the padded key. A null data makes it a test for existence, and a
// missing key answers fnfErr.
OSErr hfs_tree::find(const UInt8 *key, std::size_t key_len, std::vector<UInt8> *data) const
{
    std::vector<hfs_path_step> path;
    bool found;
    std::vector<UInt8> r;
    if (OSErr err = search(key, key_len, path, &found, &r))
        return err;
    if (!found)
        return fnfErr;
    if (data)
        data->assign(r.begin() + static_cast<std::ptrdiff_t>(key_size(r)), r.end());
    return noErr;
}

/* ---- Changes ----------------------------------------------------------------- */

std::vector<UInt8> hfs_tree::index_record(const std::vector<UInt8> &first, UInt32 child) const
{
    // The key is zero-filled to the tree's full length and its length byte set to match, so index
    // records have one size: with max_key_len 37, 38 key bytes plus 4 for the child make 42. A
    // catalog name carries its own length, so the filling does not affect comparisons. first must
    // not be empty.
    std::vector<UInt8> rec(static_cast<std::size_t>(max_key_len) + 1, 0);
    const std::size_t n = std::min<std::size_t>(rec.size(), static_cast<std::size_t>(first[0]) + 1);
    std::memcpy(rec.data(), first.data(), n);
    rec[0] = static_cast<UInt8>(max_key_len);
    rec.resize((rec.size() + 1) & ~std::size_t{1}, 0);
    rec.resize(rec.size() + 4);
    put_be32(rec.data() + rec.size() - 4, child);
    return rec;
}

/* After the first record of the node at path[level] changed, the keys
 * that lead to it change with it. */
OSErr hfs_tree::fix_parent_keys(std::vector<hfs_path_step> &path, std::size_t level, const std::vector<UInt8> &first)
{
    // Climbs only while the node is its parent's first child, since only then does the parent's
    // own first key change too. The path is read but not modified.
    while (level > 0 && path[level].index == 0) {
        hfs_node parent;
        if (OSErr err = read(path[level - 1].node, parent))
            return err;
        if (path[level - 1].index >= parent.recs.size())
            return ioErr;
        parent.recs[path[level - 1].index] = index_record(first, path[level].node);
        if (OSErr err = write(parent))
            return err;
        --level;
    }
    return noErr;
}

// Inserts rec at path[level].index and, if the node overflows, splits it and calls itself one
// level up with the new node's index record. The caller must have reserved enough nodes, and must
// write the header afterwards, since root, depth, last_leaf and free_nodes change in memory.
OSErr hfs_tree::insert_at(std::vector<hfs_path_step> &path, std::size_t level, std::vector<UInt8> rec)
{
    hfs_node n;
    if (OSErr err = read(path[level].node, n))
        return err;
    const std::size_t at = path[level].index;
    if (at > n.recs.size())
        return ioErr;
    n.recs.insert(n.recs.begin() + static_cast<std::ptrdiff_t>(at), std::move(rec));
    if (node_bytes(n) <= kNodeSize) {
        if (OSErr err = write(n))
            return err;
        return at == 0 ? fix_parent_keys(path, level, n.recs[0]) : OSErr{noErr};
    }
    /* Split: the right half goes to a new node after this one. */
    UInt32 right_number;
    if (OSErr err = alloc_node(&right_number))
        return err;
    // Splits by bytes, not by record count, counting 2 for each offset. Four records of 130 bytes
    // total 528, so records are taken while the sum is at most 264, which puts two on each side.
    // The last record stays on the right, and a large first record still stays on the left.
    std::size_t total = 0, half = 0, split = 0;
    for (const auto &r : n.recs)
        total += r.size() + 2;
    while (split < n.recs.size() - 1 && half + n.recs[split].size() + 2 <= total / 2) {
        half += n.recs[split].size() + 2;
        ++split;
    }
    if (split == 0)
        split = 1;
    hfs_node right;
    right.number = right_number;
    right.kind = n.kind;
    right.height = n.height;
    right.recs.assign(n.recs.begin() + static_cast<std::ptrdiff_t>(split), n.recs.end());
    n.recs.resize(split);
    // The left half keeps its node number, so the parent's existing entry remains valid; only the
    // right half needs a new one.
    right.flink = n.flink;
    right.blink = n.number;
    n.flink = right_number;
    if (right.flink) {
        hfs_node next;
        if (OSErr err = read(right.flink, next))
            return err;
        next.blink = right_number;
        if (OSErr err = write(next))
            return err;
    } else if (n.kind == -1) {
        last_leaf = right_number;
    }
    if (OSErr err = write(n))
        return err;
    if (OSErr err = write(right))
        return err;
    // At least one record stays on the left, so a record inserted at 0 is still the first of n and
    // the keys above must follow it.
    if (at == 0)
        if (OSErr err = fix_parent_keys(path, level, n.recs[0]))
            return err;
    std::vector<UInt8> up = index_record(right.recs[0], right_number);
    // The root itself was split: a new root one level higher takes both halves as its children.
    if (level == 0) {
        UInt32 new_root;
        if (OSErr err = alloc_node(&new_root))
            return err;
        hfs_node r;
        r.number = new_root;
        r.kind = 0;
        r.height = static_cast<UInt8>(n.height + 1);
        r.recs.push_back(index_record(n.recs[0], n.number));
        r.recs.push_back(std::move(up));
        root = new_root;
        ++depth;
        return write(r);
    }
    // The right half's entry belongs directly after that of the left half. The recursive call
    // reads the parent again and so sees any key just corrected in it.
    path[level - 1].index += 1;
    return insert_at(path, level - 1, std::move(up));
}

OSErr hfs_tree::insert(const std::vector<UInt8> &rec)
{
    if (rec.empty() || key_size(rec) > rec.size())
        return paramErr;
    // Space is secured before any node is modified. A split at every level plus a new root takes
    // depth + 1 nodes, so the insertion should not run out halfway through.
    if (OSErr err = reserve(static_cast<UInt32>(depth) + 2))
        return err;
    std::vector<hfs_path_step> path;
    bool found;
    if (OSErr err = search(rec.data(), static_cast<std::size_t>(rec[0]) + 1, path, &found))
        return err;
    if (found)
        return dupFNErr;
    // The first record makes a lone leaf that is root, first and last leaf at once, with height 1
    // to match what search() expects.
    if (depth == 0) {
        UInt32 number;
        if (OSErr err = alloc_node(&number))
            return err;
        hfs_node leaf;
        leaf.number = number;
        leaf.kind = -1;
        leaf.height = 1;
        leaf.recs.push_back(rec);
        root = first_leaf = last_leaf = number;
        depth = 1;
        leaf_records = 1;
        if (OSErr err = write(leaf))
            return err;
        return write_header();
    }
    OSErr err = insert_at(path, path.size() - 1, rec);
    if (err == noErr)
        ++leaf_records;
    // The header is written even after a failure, because splits may already have moved the root
    // or used nodes. The earlier error is the one returned.
    OSErr h = write_header();
    return err != noErr ? err : h;
}

// Swaps a record for one of the same length, so no node can overflow and the header stays valid.
// The key only has to compare equal: a name in different letter case replaces the stored one,
// while index keys above still sort the same. rec must not be empty.
OSErr hfs_tree::replace(const std::vector<UInt8> &rec)
{
    std::vector<hfs_path_step> path;
    bool found;
    if (OSErr err = search(rec.data(), static_cast<std::size_t>(rec[0]) + 1, path, &found))
        return err;
    if (!found)
        return fnfErr;
    hfs_node n;
    if (OSErr err = read(path.back().node, n))
        return err;
    if (n.recs[path.back().index].size() != rec.size())
        return ioErr;
    n.recs[path.back().index] = rec;
    return write(n);
}

// Removes the record at path[level].index. Sparse nodes are not merged with neighbours; a node
// leaves the tree only once it is empty, and its entry in the parent is then removed by the same
// method.
OSErr hfs_tree::remove_at(std::vector<hfs_path_step> &path, std::size_t level)
{
    hfs_node n;
    if (OSErr err = read(path[level].node, n))
        return err;
    const std::size_t at = path[level].index;
    if (at >= n.recs.size())
        return ioErr;
    n.recs.erase(n.recs.begin() + static_cast<std::ptrdiff_t>(at));
    if (!n.recs.empty()) {
        if (OSErr err = write(n))
            return err;
        if (at == 0)
            if (OSErr err = fix_parent_keys(path, level, n.recs[0]))
                return err;
        /* A root index node left with one child gives way to it. */
        if (level == 0 && n.kind == 0 && n.recs.size() == 1) {
            // Lowering depth along with the root keeps the child's height equal to the level at
            // which search() will expect it.
            const std::vector<UInt8> &r = n.recs[0];
            root = be32(r.data() + key_size(r));
            --depth;
            return free_node(n.number);
        }
        return noErr;
    }
    /* An empty node leaves the tree, and the chain of its level. */
    const bool leaf = n.kind == -1;
    if (n.blink) {
        hfs_node prev;
        if (OSErr err = read(n.blink, prev))
            return err;
        prev.flink = n.flink;
        if (OSErr err = write(prev))
            return err;
    } else if (leaf) {
        first_leaf = n.flink;
    }
    if (n.flink) {
        hfs_node next;
        if (OSErr err = read(n.flink, next))
            return err;
        next.blink = n.blink;
        if (OSErr err = write(next))
            return err;
    } else if (leaf) {
        last_leaf = n.blink;
    }
    if (OSErr err = free_node(n.number))
        return err;
    // The root has lost its last record, so the tree is empty. Root and depth go to zero together,
    // as open() requires.
    if (level == 0) {
        root = 0;
        depth = 0;
        first_leaf = last_leaf = 0;
        return noErr;
    }
    // path[level - 1].index is the parent's entry for the node just freed.
    return remove_at(path, level - 1);
}

OSErr hfs_tree::remove(const UInt8 *key, std::size_t key_len)
{
    std::vector<hfs_path_step> path;
    bool found;
    if (OSErr err = search(key, key_len, path, &found))
        return err;
    if (!found)
        return fnfErr;
    OSErr err = remove_at(path, path.size() - 1);
    if (err == noErr)
        --leaf_records;
    // Written on failure too, since nodes may already have been freed or the root changed.
    OSErr h = write_header();
    return err != noErr ? err : h;
}

// Reads leaf records in key order by position. Starting from first_leaf and 0, passing the
// returned pair back in gives the following record, until fnfErr marks the end; an empty tree
// answers that at once. A position holds only while the tree is unchanged, as insertions and
// removals shift records.
OSErr hfs_tree::leaf_at(UInt32 node, UInt32 index, std::vector<UInt8> &rec, UInt32 *next_node, UInt32 *next_index) const
{
    for (UInt32 steps = 0; node != 0; ++steps) {
        hfs_node n;
        if (steps > total_nodes || read(node, n) != noErr || n.kind != -1)
            return ioErr;
        if (index < n.recs.size()) {
            rec = n.recs[index];
            *next_node = node;
            *next_index = index + 1;
            return noErr;
        }
        // An index beyond this leaf carries over: index 5 in a leaf of 3 records becomes index 2
        // of the next. A returned index one past the last record is resolved here as well.
        index -= static_cast<UInt32>(n.recs.size());
        node = n.flink;
    }
    return fnfErr;
}

std::size_t hfs_key_size(const std::vector<UInt8> &rec)
{
    return key_size(rec);
}
