/* The consistency check: master directory block, both B-trees (header,
 * node map, node kinds and heights, key order, index keys, leaf links),
 * catalog threads and folder valences, the volume's counts, and every
 * extent against the allocation bitmap. */
#include "tests/files/hfs_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace lorvo_test {
namespace {

std::uint16_t u16(const unsigned char *p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t u32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A run in allocation blocks, numbered from 0 at the first one of the volume, not in 512-byte
// blocks.
struct Extent {
    std::uint32_t start, count;
};

using Record = std::vector<unsigned char>;

// A link of 0 means there is no neighbour. The kind is -1 for a leaf, 0 for an index node, 1 for
// the header and 2 for a map node. Records are copied out whole, key first.
struct Node {
    std::uint32_t flink = 0, blink = 0;
    int kind = 0, height = 0;
    std::vector<Record> recs;
};

// All three values are always passed as unsigned long, so a format may use at most three %lu and
// no other conversion; unused values are ignored. Text beyond 255 characters is cut.
std::string text(const char *format, unsigned long a = 0, unsigned long b = 0, unsigned long c = 0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

/* Case-blind order of ASCII names, as hfsutils keeps them: small letters
 * weigh as capitals, and the grave accent sorts right after 'A'. */
int name_order(const std::string &a, const std::string &b)
{
    auto weight = [](unsigned char c) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        // Doubling the codes leaves a free odd number between neighbours: 'A' weighs 130, the
        // grave accent 131 and 'B' 132.
        return c == '`' ? 2 * 'A' + 1 : 2 * c;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = weight(static_cast<unsigned char>(a[i])), y = weight(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is the beginning of the other, the shorter sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Meant for one run per object: the fault list, bitmap and claimed blocks only grow and are never
// cleared. Faults that make the rest unreadable end the run early; others are noted and the check
// goes on, so one image can yield many messages.
class Checker {
public:
    Checker(const std::string &image, std::uint32_t first) : first_(first)
    {
        // A file that cannot be opened leaves no bytes, and run then reports that the master
        // directory block is missing.
        std::ifstream in(image, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> faults;
    std::map<std::uint32_t, std::vector<Record>> children; /* catalog leaf records by parent */

    bool run()
    {
        const unsigned char *m = block(2);
        if (!m) {
            faults.push_back("no master directory block");
            return false;
        }
        if (u16(m) != 0x4244) {
            faults.push_back("bad signature");
            return false;
        }
        nm_al_blks_ = u16(m + 18);
        al_blk_siz_ = u32(m + 20);
        al_bl_st_ = u16(m + 28);
        vbm_st_ = u16(m + 14);
        // tree_node divides this size by 512 to turn allocation blocks into image blocks, so it
        // must be a whole, non-zero multiple.
        if (al_blk_siz_ == 0 || al_blk_siz_ % 512) {
            faults.push_back("bad allocation block size");
            return false;
        }
        // bitmap
        for (std::uint32_t b = 0; b < nm_al_blks_; ++b) {
            // One 512-byte block holds 4096 bits, highest bit first. Allocation block 5003 is in
            // the second bitmap block, byte 907 / 8 = 113, mask 0x80 >> 3 = 0x10.
            const unsigned char *p = block(vbm_st_ + b / 4096);
            if (!p) {
                faults.push_back("bitmap past the image");
                return false;
            }
            bitmap_.push_back((p[(b % 4096) / 8] & (0x80 >> (b % 8))) != 0);
        }
        std::uint32_t free_bits = static_cast<std::uint32_t>(std::count(bitmap_.begin(), bitmap_.end(), false));
        if (free_bits != u16(m + 34))
            faults.push_back(text("free blocks %lu but the bitmap has %lu free", u16(m + 34), free_bits));
        // trees
        std::vector<Extent> xt = extents(m + 134), ct = extents(m + 150);
        // Both trees claim their blocks just as file forks do later, so the closing comparison
        // with the bitmap accounts for them too.
        claim(xt, "extents file");
        claim(ct, "catalog file");
        // The master directory block gives one length for each tree file, so it is passed as both
        // the logical and the physical length.
        check_length(xt, u32(m + 130), u32(m + 130), "extents file");
        check_length(ct, u32(m + 146), u32(m + 146), "catalog file");
        std::vector<Record> xrecs, crecs;
        walk_tree(xt, "extents", true, xrecs);
        walk_tree(ct, "catalog", false, crecs);
        // Keyed by file ID and fork, then by the fork's block index at which the record starts.
        // The inner map is sorted, so a fork's records are later met in file order whatever order
        // they were read in.
        std::map<std::pair<std::uint32_t, int>, std::map<std::uint32_t, std::vector<Extent>>> overflow;
        for (const Record &r : xrecs) {
            // Eight bytes of key and three extents of four bytes make 20.
            if (r.size() < 20) {
                faults.push_back("short extents record");
                continue;
            }
            overflow[{u32(&r[2]), r[1]}][u16(&r[6])] = extents(&r[8]);
        }
        // catalog
        std::uint32_t files = 0, dirs = 0, root_files = 0, root_dirs = 0, max_id = 0;
        std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> dir_ids; /* id -> parent, name */
        std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> threads;
        std::set<std::uint32_t> ids;
        std::map<std::uint32_t, std::uint32_t> valence_seen, valence_said;
        for (const Record &r : crecs) {
            // The key takes its length byte plus that many bytes, padded to an even size: a length
            // of 7 gives 8, and a length of 10 gives 12. The data starts there.
            const std::size_t ks = (static_cast<std::size_t>(r[0]) + 2) & ~std::size_t{1};
            const std::uint32_t parent = u32(&r[2]);
            const std::string name(reinterpret_cast<const char *>(&r[7]), r[6]);
            if (ks >= r.size()) {
                faults.push_back("catalog record without data");
                continue;
            }
            const unsigned char *d = &r[ks];
            const std::size_t dn = r.size() - ks;
            children[parent].push_back(r);
            switch (d[0]) {
            case 1: {
                if (dn < 70) {
                    faults.push_back("short folder record");
                    break;
                }
                const std::uint32_t id = u32(d + 6);
                // Files and folders draw on one set of IDs, so a file with a folder's number is a
                // fault as well.
                if (!ids.insert(id).second)
                    faults.push_back(text("catalog ID %lu used twice", id));
                max_id = std::max(max_id, id);
                dir_ids[id] = {parent, name};
                valence_said[id] = u16(d + 4);
                // The root folder counts neither in the volume's folder total nor as a child of
                // its parent.
                if (id != 2) {
                    ++dirs;
                    ++valence_seen[parent];
                    if (parent == 2)
                        ++root_dirs;
                }
                break;
            }
            case 2: {
                if (dn < 102) {
                    faults.push_back("short file record");
                    break;
                }
                const std::uint32_t id = u32(d + 20);
                if (!ids.insert(id).second)
                    faults.push_back(text("catalog ID %lu used twice", id));
                max_id = std::max(max_id, id);
                ++files;
                ++valence_seen[parent];
                if (parent == 2)
                    ++root_files;
                for (int fork = 0; fork < 2; ++fork) {
                    const unsigned char *f = d + (fork ? 34 : 24);
                    std::vector<Extent> e = extents(d + (fork ? 86 : 74));
                    std::uint32_t have = 0;
                    for (const Extent &x : e)
                        have += x.count;
                    auto &more = overflow[{id, fork ? 0xFF : 0}];
                    for (auto &[start, list] : more) {
                        // Each overflow record must start where the blocks so far end. If the
                        // three extents in the catalog hold 4, 2 and 1 blocks, the first overflow
                        // record has to start at 7, and one of 5 blocks puts the next at 12.
                        if (start != have)
                            faults.push_back(text("file %lu: overflow extents at %lu, expected %lu", id, start, have));
                        for (const Extent &x : list)
                            have += x.count;
                        e.insert(e.end(), list.begin(), list.end());
                    }
                    // Emptying the list marks it as used. Whatever is still filled after the
                    // catalog pass belongs to no file found there.
                    more.clear();
                    claim(e, "file fork");
                    check_length(e, u32(f + 2), u32(f + 6), "file fork");
                    // An empty fork has 0 as its first block.
                    if (u16(f) != (e.empty() ? 0 : e[0].start))
                        faults.push_back(text("file %lu: first block field wrong", id));
                }
                break;
            }
            case 3:
            case 4:
                // A thread is filed under the item's own ID with an empty name, so the parent
                // field of the key is that ID here; the real parent and name are in the data.
                if (dn < 46 || !name.empty()) {
                    faults.push_back("bad thread record");
                    break;
                }
                threads[parent] = {u32(d + 10), std::string(reinterpret_cast<const char *>(d + 15), d[14])};
                break;
            default:
                faults.push_back(text("catalog record of kind %lu", d[0]));
            }
        }
        for (auto &[key, list] : overflow)
            if (!list.empty())
                faults.push_back(text("overflow extents of file %lu which is not in the catalog", key.first));
        for (auto &[id, where] : dir_ids) {
            auto t = threads.find(id);
            if (t == threads.end())
                faults.push_back(text("folder %lu has no thread", id));
            else if (t->second.first != where.first || t->second.second != where.second)
                faults.push_back(text("folder %lu: thread does not name it", id));
            // Looking up a folder with no children creates a 0, which is the valence an empty
            // folder should state.
            if (valence_said[id] != valence_seen[id])
                faults.push_back(text("folder %lu: valence %lu, holds %lu", id, valence_said[id], valence_seen[id]));
        }
        // Only this direction is checked for files: a file without a thread passes, while a thread
        // needs an item with its ID.
        for (auto &[id, where] : threads)
            if (!ids.count(id))
                faults.push_back(text("thread of missing item %lu", id));
        if (!dir_ids.count(2))
            faults.push_back("no root folder");
        if (files != u32(m + 84) || dirs != u32(m + 88))
            faults.push_back(text("volume counts %lu files / %lu folders, catalog holds them otherwise", u32(m + 84),
                                  u32(m + 88)));
        if (root_files != u16(m + 12) || root_dirs != u16(m + 82))
            faults.push_back("root counts differ from the catalog");
        if (max_id >= u32(m + 30))
            faults.push_back(text("next catalog ID %lu not above %lu", u32(m + 30), max_id));
        // Compared both ways: bitmap 1 with extents 0 is a block marked used that nothing holds,
        // and bitmap 0 with extents 1 is a held block marked free.
        for (std::uint32_t b = 0; b < nm_al_blks_; ++b)
            if (bitmap_[b] != (claimed_.count(b) != 0))
                faults.push_back(text("allocation block %lu: bitmap %lu, extents %lu", b, bitmap_[b],
                                      claimed_.count(b)));
        return faults.empty();
    }

private:
    std::vector<char> bytes_;
    std::uint32_t first_;
    // The first two describe allocation blocks, their number and their size in bytes. The last two
    // are positions in 512-byte blocks, counted from the start of the volume.
    std::uint32_t nm_al_blks_ = 0, al_blk_siz_ = 0, al_bl_st_ = 0, vbm_st_ = 0;
    std::vector<bool> bitmap_;
    std::set<std::uint32_t> claimed_;

    // Numbers count from the volume's first block, which first_ places in the image. A block only
    // partly inside the image gives null, so a caller with a pointer may read all 512 bytes.
    const unsigned char *block(std::uint64_t n) const
    {
        const std::uint64_t at = (first_ + n) * 512;
        if (at + 512 > bytes_.size())
            return nullptr;
        return reinterpret_cast<const unsigned char *>(bytes_.data() + at);
    }

    std::vector<Extent> extents(const unsigned char *p)
    {
        std::vector<Extent> out;
        // Descriptors with a count of zero are skipped, so an unused fork gives an empty list.
        for (int i = 0; i < 3; ++i)
            if (u16(p + 4 * i + 2))
                out.push_back({u16(p + 4 * i), u16(p + 4 * i + 2)});
        return out;
    }

    void claim(const std::vector<Extent> &e, const char *what)
    {
        for (const Extent &x : e)
            for (std::uint32_t b = x.start; b < x.start + x.count; ++b) {
                // Blocks past the volume are reported but not entered, which keeps the claimed set
                // within the bitmap's range.
                if (b >= nm_al_blks_)
                    faults.push_back(std::string(what) + text(": block %lu past the volume", b));
                else if (!claimed_.insert(b).second)
                    faults.push_back(std::string(what) + text(": block %lu used twice", b));
            }
    }

    void check_length(const std::vector<Extent> &e, std::uint32_t logical, std::uint32_t physical, const char *what)
    {
        std::uint64_t blocks = 0;
        for (const Extent &x : e)
            blocks += x.count;
        // The sum is 64 bits wide so that the product cannot wrap around and match by accident.
        // Three blocks of 1024 bytes require exactly 3072.
        if (blocks * al_blk_siz_ != physical)
            faults.push_back(std::string(what) + text(": physical length %lu, extents %lu blocks", physical, blocks));
        if (logical > physical)
            faults.push_back(std::string(what) + ": logical length past the physical one");
    }

    const unsigned char *tree_node(const std::vector<Extent> &e, std::uint32_t n)
    {
        // Nodes are 512 bytes and may lie in any extent. With 1024-byte allocation blocks and
        // extents of 2 blocks at 10 and 4 at 30, node 5 is at byte 2560: 2048 are passed in the
        // first extent, leaving 512, which is image block 30 * 2 + 1 after al_bl_st_.
        std::uint64_t offset = static_cast<std::uint64_t>(n) * 512;
        for (const Extent &x : e) {
            const std::uint64_t len = static_cast<std::uint64_t>(x.count) * al_blk_siz_;
            if (offset < len)
                return block(al_bl_st_ + static_cast<std::uint64_t>(x.start) * (al_blk_siz_ / 512) + offset / 512);
            offset -= len;
        }
        return nullptr;
    }

    bool parse(const unsigned char *p, Node &node)
    {
        node.flink = u32(p);
        node.blink = u32(p + 4);
        // Read as signed so that the leaf kind, stored as 0xFF, becomes -1.
        node.kind = static_cast<signed char>(p[8]);
        node.height = p[9];
        const int count = u16(p + 10);
        node.recs.clear();
        for (int i = 0; i < count; ++i) {
            // Record offsets are stored backwards from the node's end, with one more than there
            // are records to close the last. Records start after the 14-byte descriptor, may not
            // be empty and must end before the table. A count of 249 or more puts that limit at 12
            // or lower, so record 0 already fails and no offset is read from before the node.
            const int a = u16(p + 510 - 2 * i), b = u16(p + 508 - 2 * i);
            if (a < 14 || b <= a || b > 510 - 2 * count)
                return false;
            node.recs.emplace_back(p + a, p + b);
        }
        return true;
    }

    int compare(const Record &a, const Record &b, bool extents_tree)
    {
        // Extents keys sort by file ID, then fork, then starting block, so the data fork (0) comes
        // before the resource fork (0xFF).
        if (extents_tree) {
            const std::uint32_t ia = u32(&a[2]), ib = u32(&b[2]);
            if (ia != ib)
                return ia < ib ? -1 : 1;
            if (a[1] != b[1])
                return a[1] < b[1] ? -1 : 1;
            return u16(&a[6]) == u16(&b[6]) ? 0 : (u16(&a[6]) < u16(&b[6]) ? -1 : 1);
        }
        const std::uint32_t pa = u32(&a[2]), pb = u32(&b[2]);
        if (pa != pb)
            return pa < pb ? -1 : 1;
        const std::string na(reinterpret_cast<const char *>(&a[7]), a[6]), nb(reinterpret_cast<const char *>(&b[7]), b[6]);
        /* Names beyond ASCII are not ordered here: any order passes. */
        auto ascii = [](const std::string &n) {
            return std::all_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        };
        // Differing names give -1 whichever way round they are passed. That satisfies the order
        // tests, which object only to 0 or more, but makes this unfit as a sorting function.
        if (!ascii(na) || !ascii(nb))
            return na == nb ? 0 : -1;
        return name_order(na, nb);
    }

    /* The same key, byte for byte (an index key padded to its full length
     * is the same as the leaf key it copies). */
    static bool same_key(const Record &a, const Record &b, bool extents_tree)
    {
        // Byte 0, the key length, is left out; the seven bytes after it are fork, file ID and
        // starting block.
        if (extents_tree)
            return a.size() >= 8 && b.size() >= 8 && std::equal(a.begin() + 1, a.begin() + 8, b.begin() + 1);
        // The comparison runs from the parent ID to the end of the name. The key length is left
        // out because an index key states 37 where the leaf key states its shorter real length.
        return a.size() >= 7 && b.size() >= 7 && a[6] == b[6] && a.size() >= 7u + a[6] && b.size() >= 7u + b[6] &&
               std::equal(a.begin() + 2, a.begin() + 7 + a[6], b.begin() + 2);
    }

    // Reads the header, gathers the node map, descends from the root, follows the leaf links, and
    // last compares the nodes met with the map. Leaf records are appended in tree order for the
    // caller, even when faults were found on the way.
    void walk_tree(const std::vector<Extent> &e, const std::string &what, bool extents_tree, std::vector<Record> &leaf)
    {
        Node header;
        const unsigned char *h = tree_node(e, 0);
        if (!h || !parse(h, header) || header.kind != 1 || header.recs.size() < 3) {
            faults.push_back(what + ": bad header node");
            return;
        }
        const unsigned char *r = header.recs[0].data();
        const std::uint32_t depth = u16(r), root = u32(r + 2), leaf_records = u32(r + 6), first = u32(r + 10),
                            last = u32(r + 14), total = u32(r + 22), free_nodes = u32(r + 26);
        if (u16(r + 18) != 512)
            faults.push_back(what + ": node size");
        // Node 0 is the header and always in use. Map nodes and the nodes reached from the root
        // join the set, which must in the end equal the marked bits.
        std::set<std::uint32_t> used{0};
        // map nodes
        std::vector<bool> map;
        for (unsigned char byte : header.recs[2])
            for (int i = 0; i < 8; ++i)
                map.push_back(byte & (0x80 >> i));
        for (std::uint32_t n = header.flink, steps = 0; n; ++steps) {
            Node mnode;
            const unsigned char *p = tree_node(e, n);
            // The step limit ends a chain of map nodes that loops back on itself.
            if (steps > total || !p || !parse(p, mnode) || mnode.kind != 2 || mnode.recs.empty()) {
                faults.push_back(what + ": bad map node");
                break;
            }
            used.insert(n);
            for (unsigned char byte : mnode.recs[0])
                for (int i = 0; i < 8; ++i)
                    map.push_back(byte & (0x80 >> i));
            n = mnode.flink;
        }
        std::vector<std::uint32_t> leaves_in_order;
        // A std::function is needed because the lambda calls itself. The key is the index record
        // that led here, or null for the root, which has none.
        std::function<void(std::uint32_t, int, const Record *)> visit = [&](std::uint32_t n, int height,
                                                                             const Record *key) {
            Node node;
            const unsigned char *p = tree_node(e, n);
            if (n >= total || !p || !parse(p, node)) {
                faults.push_back(what + text(": node %lu unreadable", n));
                return;
            }
            // Stopping at a node already in the set keeps a child shared by two parents, or a
            // pointer back up the tree, from being walked again.
            if (!used.insert(n).second) {
                faults.push_back(what + text(": node %lu reached twice", n));
                return;
            }
            // The expected height drops by one at each level, so every leaf must lie at the same
            // depth; only height 1 may hold leaves.
            if (node.height != height || node.kind != (height == 1 ? -1 : 0) || node.recs.empty()) {
                faults.push_back(what + text(": node %lu kind %lu height %lu", n, node.kind & 0xFF, node.height));
                return;
            }
            for (std::size_t i = 1; i < node.recs.size(); ++i)
                if (compare(node.recs[i - 1], node.recs[i], extents_tree) >= 0)
                    faults.push_back(what + text(": node %lu keys out of order", n));
            if (key && !same_key(*key, node.recs[0], extents_tree))
                faults.push_back(what + text(": index key of node %lu is not its first key", n));
            if (height == 1) {
                leaves_in_order.push_back(n);
                for (const Record &rec : node.recs)
                    leaf.push_back(rec);
                return;
            }
            for (const Record &rec : node.recs) {
                // The child's node number follows the padded key: a catalog key of length 37 puts
                // it at byte 38, an extents key of length 7 at byte 8.
                const std::size_t ks = (static_cast<std::size_t>(rec[0]) + 2) & ~std::size_t{1};
                if (rec.size() < ks + 4) {
                    faults.push_back(what + ": short index record");
                    continue;
                }
                if (rec[0] != (extents_tree ? 7 : 37))
                    faults.push_back(what + ": index key not at full length");
                visit(u32(&rec[ks]), height - 1, &rec);
            }
        };
        if (depth > 0)
            visit(root, static_cast<int>(depth), nullptr);
        else if (root != 0 || first != 0 || last != 0 || leaf_records != 0)
            faults.push_back(what + ": empty tree with nodes");
        if (leaf.size() != leaf_records)
            faults.push_back(what + text(": %lu leaf records, header says %lu", leaf.size(), leaf_records));
        // leaf chain
        std::vector<std::uint32_t> chain;
        std::uint32_t prev = 0;
        for (std::uint32_t n = depth ? first : 0; n; ) {
            Node node;
            const unsigned char *p = tree_node(e, n);
            // The length limit ends a chain that loops; a node number outside the file's extents
            // gives null.
            if (chain.size() > total || !p || !parse(p, node)) {
                faults.push_back(what + ": leaf chain broken");
                break;
            }
            if (node.blink != prev)
                faults.push_back(what + text(": leaf %lu back link", n));
            chain.push_back(n);
            prev = n;
            n = node.flink;
        }
        // The links must visit the same leaves as the descent, in the same order, so a leaf left
        // out of the chain or linked in the wrong place shows up here.
        if (chain != leaves_in_order)
            faults.push_back(what + ": leaf chain is not the tree's leaves in order");
        if (depth && prev != last)
            faults.push_back(what + ": last leaf");
        // The check inside each node cannot see across its edges; this one also compares the last
        // key of a leaf with the first of the next.
        for (std::size_t i = 1; i < leaf.size(); ++i)
            if (compare(leaf[i - 1], leaf[i], extents_tree) >= 0)
                faults.push_back(what + ": leaf records out of order");
        for (std::uint32_t n = 0; n < total; ++n) {
            // A node beyond the end of the map counts as unmarked, so it is a fault if the tree
            // uses it.
            const bool marked = n < map.size() && map[n];
            if (marked != (used.count(n) != 0))
                faults.push_back(what + text(": node %lu map bit %lu, in use %lu", n, marked, used.count(n)));
        }
        if (free_nodes != total - used.size())
            faults.push_back(what + text(": %lu free nodes, %lu in use of %lu", free_nodes, used.size(), total));
    }
};

} // namespace

std::vector<std::string> hfs_check_image(const std::string &image, std::uint32_t first_block)
{
    Checker c(image, first_block);
    // The result of run can be dropped, since an early end also leaves a fault in the list.
    c.run();
    return c.faults;
}

std::vector<std::string> hfs_check_list(const std::string &image, std::uint32_t folder, std::uint32_t first_block)
{
    Checker c(image, first_block);
    c.run();
    std::vector<std::string> out;
    // The records are in leaf order. A folder's own thread is filed under the same ID as its
    // children, so only kinds 1 and 2, folders and files, are named. An unknown folder gives an
    // empty list, and faults are not reported here.
    for (const Record &r : c.children[folder]) {
        const std::size_t ks = (static_cast<std::size_t>(r[0]) + 2) & ~std::size_t{1};
        if (ks < r.size() && (r[ks] == 1 || r[ks] == 2))
            out.emplace_back(reinterpret_cast<const char *>(&r[7]), r[6]);
    }
    return out;
}

} // namespace lorvo_test
