/* The directory cache of Unix volumes: a catalog for directories that have
 * none. Every item seen gets an entry with its Mac catalog record, names and
 * place in the tree under a file ID handed out at first sight; entries are
 * refreshed from the Unix file system at most once a second, and a
 * directory is listed again when its change stamp moves. */
#include "toolbox/files/files_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/files/disk_layouts.h"

#include <mac/OSUtils.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The state of one volume. Each cached item is reachable in two ways, by ID through the entries
// table and by name through its parent's children array, so code that adds or frees an entry has
// to keep both in step. A slot counts as in use once entries is non-null, which is what cache_of
// tests.
struct volume_cache {
    Object *entries; /* file ID -> ux_cache_entry */
    Object *streams; /* file ID -> ux_stream_pair */
    char *root_path; /* owned: the root entry points at it */
};

/* Indexed by the negated vRefNum: one slot per drive number. */
volume_cache volumes[kLgMaxDrives + 1];

// The process's groups, read once by ux_cache_init. map_permissions consults them for items that
// the effective user does not own.
std::vector<gid_t> group_list;

constexpr UInt32 kRefreshTicks = 60;
constexpr UInt32 kEntryBuckets = 8191;
constexpr UInt32 kStreamBuckets = 61;
// Where numbering starts when the volume's counter is below 3. IDs 1 and 2 are the root's parent
// and the root, so they cannot be handed out.
constexpr UInt32 kFirstFileID = 16;
constexpr std::size_t kSlotGrowth = 256;

// Turns a vRefNum into its slot: -3 gives volumes[3]. Zero, positive and too large numbers give
// null, and so does a slot whose volume has not been added.
volume_cache *cache_of(SInt16 vrefnum)
{
    // Widened to int before the negation, since -(-32768) does not fit in an SInt16.
    int index = -static_cast<int>(vrefnum);
    if (index < 1 || index > kLgMaxDrives)
        return nullptr;
    volume_cache *vc = &volumes[index];
    return vc->entries ? vc : nullptr;
}

ux_cache_entry *lookup(volume_cache *vc, UInt32 id)
{
    return static_cast<ux_cache_entry *>(lg_ht_value_for_key(vc->entries, id));
}

// Returns a zeroed entry, or null when memory is short. The zero stamp makes the first refresh
// look at the disk, and the entry counts as a file until refresh finds a directory. It is in no
// table and has no parent yet, so until it is inserted the caller frees it directly.
ux_cache_entry *new_entry()
{
    auto *e = static_cast<ux_cache_entry *>(std::calloc(1, sizeof(ux_cache_entry)));
    if (e) {
        // Both pointers lead into the entry itself, so an entry must stay at its address and
        // cannot be copied as a block. The root is the exception for the Unix name:
        // ux_cache_add_volume points it at root_path.
        e->cpb.hFileInfo.ioNamePtr = e->mac_name;
        e->unix_name_ptr = e->unix_name;
    }
    return e;
}

/* The next catalog ID of the volume, skipping IDs still in use after the
 * counter has wrapped. 0 without a VCB. */
UInt32 next_file_id(volume_cache *vc, SInt16 vrefnum)
{
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    if (!vcb)
        return 0;
    // The counter in the VCB moves on at each try, so an ID found in use is not tried again at
    // once. From 0xFFFFFFFF it goes to 3: that call returns 0xFFFFFFFF if it is free, and the next
    // one tries 3. Only a counter of 0, 1 or 2 is lifted to 16.
    for (;;) {
        UInt32 id = vcb->vcbNxtCNID;
        if (id < 3)
            id = kFirstFileID;
        vcb->vcbNxtCNID = id == 0xFFFFFFFF ? 3 : id + 1;
        if (!lookup(vc, id))
            return id;
    }
}

SInt16 rel_string(ConstStr255Param a, ConstStr255Param b)
{
    return RelString(a, b, false, true);
}

/* Name order: RelString of the Mac names (case-insensitive, marks count),
 * then the Unix names, so that names equal to the Mac are still in a fixed
 * order. */
int compare_names(const unsigned char *mac_a, const char *unix_a, const unsigned char *mac_b, const char *unix_b)
{
    SInt16 r = rel_string(mac_a, mac_b);
    if (r != 0)
        return r;
    return std::strcmp(unix_a, unix_b);
}

bool entry_less(const ux_cache_entry *a, const ux_cache_entry *b)
{
    // An entry never sorts before itself, which std::sort requires of its comparison.
    if (a == b || ux_entry_id(a) == ux_entry_id(b))
        return false;
    return compare_names(a->mac_name, a->unix_name, b->mac_name, b->unix_name) < 0;
}

void sort_children(ux_cache_entry *dir)
{
    if (dir->children)
        std::sort(dir->children, dir->children + dir->child_count, entry_less);
}

// Keeps the count in two places: child_count is the real one, and the catalog record has a 16-bit
// copy that stops at 65535. The record is a union of a file and a directory form, so the copy is
// written only for directories; in a file's record it would overwrite other fields.
void set_child_count(ux_cache_entry *dir, UInt32 count)
{
    dir->child_count = count;
    if (ux_is_dir(dir))
        dir->cpb.dirInfo.ioDrNmFls = static_cast<UInt16>(std::min<UInt32>(count, 0xFFFF));
}

// Makes room for at least wanted pointers without changing child_count. Growing at least doubles
// the array: with a capacity of 10, asking for 11 gives 20, while an empty directory asking for 5
// gets 5.
bool grow_children(ux_cache_entry *dir, UInt32 wanted)
{
    if (wanted <= dir->child_capacity)
        return true;
    UInt32 capacity = std::max<UInt32>(wanted, dir->child_capacity * 2);
    auto **grown = static_cast<ux_cache_entry **>(std::realloc(dir->children, capacity * sizeof(ux_cache_entry *)));
    // A failed realloc leaves the old block in place, so the directory still has its children and
    // its old capacity.
    if (!grown)
        return false;
    dir->children = grown;
    dir->child_capacity = capacity;
    return true;
}

// Frees only the array of pointers. The entries it named must already have been freed or be held
// elsewhere.
void free_children_array(ux_cache_entry *dir)
{
    std::free(dir->children);
    dir->children = nullptr;
    dir->child_capacity = 0;
    set_child_count(dir, 0);
}

/* Drops what the pair's streams read ahead, keeping the room for it and
 * where it was, so that a fork read in order goes on reading ahead. */
void forget_read_ahead(ux_stream_pair *pair)
{
    pair->rsrc_ahead.stream = nullptr;
    pair->data_ahead.stream = nullptr;
}

void free_read_ahead(ux_read_ahead &ahead)
{
    std::free(ahead.bytes);
    // The reset drops the freed pointer, so a pair whose fork was closed earlier can still go
    // through free_pair without a double free.
    ahead = ux_read_ahead{};
}

/* Closes a pair's streams and frees it. */
void free_pair(ux_stream_pair *pair)
{
    // The shadow and new-file records are ended while the FILE is still open, because both calls
    // take the stream itself. The table is left alone here: callers remove the pair's key first,
    // or free the whole table afterwards.
    for (FILE *s : {pair->rsrc, pair->data})
        if (s) {
            ux_shadow_end(s, nullptr);
            ux_new_file_end(s);
            std::fclose(s);
        }
    free_read_ahead(pair->rsrc_ahead);
    free_read_ahead(pair->data_ahead);
    std::free(pair);
}

void drop_streams(volume_cache *vc, UInt32 id)
{
    auto *pair = static_cast<ux_stream_pair *>(lg_ht_value_for_key(vc->streams, id));
    if (!pair)
        return;
    lg_ht_remove_key(vc->streams, id);
    free_pair(pair);
}

/* Frees an entry and everything below it. The entry has already left its
 * parent's array; its descendants leave the entry table with it, so that no
 * entry is left pointing at a freed parent. */
void free_subtree(volume_cache *vc, ux_cache_entry *e)
{
    // Works from the bottom up. The children do not unlink themselves from this array, since the
    // array goes as soon as they are freed.
    for (UInt32 i = 0; i < e->child_count; ++i)
        free_subtree(vc, e->children[i]);
    std::free(e->children);
    UInt32 id = ux_entry_id(e);
    // The key is removed only if the table holds this very entry under the ID, so another entry
    // registered under the same ID would stay.
    if (lookup(vc, id) == e)
        lg_ht_remove_key(vc->entries, id);
    /* A fork of a vanished item that is still open keeps its stream until
     * it is closed. */
    auto *pair = static_cast<ux_stream_pair *>(lg_ht_value_for_key(vc->streams, id));
    // A pair with no fork open is of no more use and goes with the entry. ux_cache_remove_entry
    // differs here: it drops the pair whatever the counts are.
    if (pair && pair->rsrc_count <= 0 && pair->data_count <= 0)
        drop_streams(vc, id);
    std::free(e);
}

/* Takes a child out of its parent's array; false when it is not there. */
bool unlink_child(ux_cache_entry *dir, ux_cache_entry *child)
{
    for (UInt32 i = 0; i < dir->child_count; ++i)
        if (dir->children[i] == child) {
            // Closes the gap and keeps the order, on which the binary search in find_child relies.
            // Taking child 1 out of 5 moves the three pointers at 2 to 4 down to 1 to 3.
            std::memmove(dir->children + i, dir->children + i + 1,
                         (dir->child_count - i - 1) * sizeof(ux_cache_entry *));
            set_child_count(dir, dir->child_count - 1);
            // The last child takes the array with it, so an emptied directory has a null children
            // pointer and a capacity of 0. ux_cache_move_entry has to allow for this.
            if (dir->child_count == 0)
                free_children_array(dir);
            return true;
        }
    return false;
}

// Binary search for the first child whose Mac name is not less than the given one. Looking for "c"
// among "a", "b", "d": "b" is less, so lo becomes 2; "d" is not, so hi becomes 2; "d" differs from
// "c" and the result is null. If several names are equal to the Mac, the one with the lowest Unix
// name is returned. The array must be in compare_names order.
ux_cache_entry *find_child(ux_cache_entry *dir, ConstStr255Param name)
{
    if (!dir->children || !name)
        return nullptr;
    UInt32 lo = 0, hi = dir->child_count;
    while (lo < hi) {
        UInt32 mid = lo + (hi - lo) / 2;
        if (rel_string(dir->children[mid]->mac_name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < dir->child_count && rel_string(dir->children[lo]->mac_name, name) == 0)
        return dir->children[lo];
    return nullptr;
}

bool in_group_list(gid_t gid)
{
    return std::find(group_list.begin(), group_list.end(), gid) != group_list.end();
}

// Turns Unix mode bits into Mac access flags for the process's effective user. Only the first
// class that fits counts, as in Unix itself: an owner facing mode 0077 gets no rights, whatever
// the group or others may do. For directories the result goes into ioACUser, for files into the
// Finder flags, and for both into the locked attribute.
void map_permissions(ux_cache_entry *e, const struct stat &st)
{
    const bool owner = st.st_uid == geteuid();
    unsigned bits;
    if (owner)
        bits = (st.st_mode >> 6) & 7;
    else if (in_group_list(st.st_gid))
        bits = (st.st_mode >> 3) & 7;
    else
        bits = st.st_mode & 7;
    const bool can_read = bits & 4, can_write = bits & 2, can_search = bits & 1;
    SInt8 &attrib = e->cpb.hFileInfo.ioFlAttrib;
    if (ux_is_dir(e)) {
        // The bits record what is denied, not what is granted. A directory of mode 0750 seen by a
        // group member has bits 5: read and search are allowed, write is not, which gives 0x04,
        // and 0x80 is added for not being the owner, so 0x84.
        SInt8 access = 0;
        if (!can_read)
            access |= 0x02;
        if (!can_search)
            access |= 0x01;
        if (!can_write)
            access |= 0x04;
        if (!owner)
            access = static_cast<SInt8>(access | 0x80);
        e->cpb.dirInfo.ioACUser = access;
    } else {
        UInt16 flags = ux_fdflags(e);
        // An unreadable file is hidden. When it becomes readable the flag is taken off again,
        // except for names that begin with a dot, which stay hidden.
        if (!can_read)
            flags |= kIsInvisible;
        else if (e->unix_name_ptr[0] != '.')
            flags &= static_cast<UInt16>(~kIsInvisible);
        ux_set_fdflags(e, flags);
    }
    if (can_write)
        attrib = static_cast<SInt8>(attrib & ~kUxAttrLocked);
    else
        attrib = static_cast<SInt8>(attrib | kUxAttrLocked);
}

void relist(volume_cache *vc, ux_cache_entry *dir, const char *path);

/* Refreshes an entry from the Unix file system (and lists a directory
 * again when asked and needed). 1 when the item exists. */
int refresh(volume_cache *vc, ux_cache_entry *e, bool with_children)
{
    const UInt32 now = ux_ticks();
    // A zero stamp means not checked or made invalid, and gets past the time limit. The unsigned
    // subtraction survives a wrap of the tick counter: now 5 and last_check 0xFFFFFFF0 give 21.
    if (e->stamp != 0 && now - e->last_check < kRefreshTicks)
        return 1;
    e->last_check = now;

    char path[kLgPathMax];
    if (!ux_cache_entry_path(e, path))
        return 0;
    struct stat st;
    int found = 0;
    bool dangling = false;
    if (::lstat(path, &st) == 0) {
        // A link is shown as what it points at, so its target's kind, mode and times are used. A
        // link whose target cannot be reached keeps its own data and still counts as found; below
        // it gets the alias flag.
        if (S_ISLNK(st.st_mode)) {
            struct stat target;
            if (::stat(path, &target) == 0)
                st = target;
            else
                dangling = true;
        }
        // Tested after the link was followed, so a link to a device or a socket does not count as
        // an item.
        found = (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) ? 1 : 0;
    }

    SInt64 stamp = 0;
    const bool was_dir = ux_is_dir(e);
    if (found) {
        const bool is_dir = S_ISDIR(st.st_mode);
        bool changed = false;
        // A newly listed directory also comes through here, because relist creates every entry as
        // a file and only the first stat shows what it is.
        if (is_dir != was_dir) {
            /* The item was replaced by one of the other kind. */
            if (!is_dir && e->children) {
                for (UInt32 i = 0; i < e->child_count; ++i)
                    free_subtree(vc, e->children[i]);
                free_children_array(e);
            }
            // Must come before map_permissions and the reading of Finder information, since it
            // clears most of the catalog record and decides which form of it they fill in.
            ux_entry_set_kind(e, is_dir);
            changed = true;
        }
        // For a directory the later of the two times is taken, so that a change of its contents or
        // of its attributes moves the stamp.
        stamp = ux_stat_ctime_ns(&st);
        if (is_dir)
            stamp = std::max(stamp, ux_stat_mtime_ns(&st));
        // Zero is kept for "must be checked", so a real time of zero becomes 1.
        if (stamp == 0)
            stamp = 1;
        // A file system that reports a change time of 0 offers nothing to compare, so there the
        // information is read again at each check.
        if (changed || stamp != e->stamp || st.st_ctime == 0) {
            map_permissions(e, st);
            if (dangling)
                ux_set_fdflags(e, ux_fdflags(e) | kIsAlias);
            UInt32 layout = e->layout;
            int present = 1;
            ux_sel_get_info(path, &present, &st, e, e->comment, &layout, e->stamp);
            // Stored before relist runs, because relist passes the directory's layout on when it
            // clears the information of vanished children.
            e->layout = layout;
            if (is_dir && with_children)
                relist(vc, e, path);
        }
        // With no modification time, the seconds of the stamp stand in for it. The date is set at
        // each check that finds the item, even if the stamp has not moved.
        SInt64 mtime = st.st_mtime != 0 ? static_cast<SInt64>(st.st_mtime) : stamp / 1000000000;
        ux_mddat(e) = ux_unix_to_mac(mtime);
    } else if (!was_dir) {
        UInt32 layout = e->layout;
        // With nothing at the item's own path, ux_sel_get_info gets found by address and can still
        // report the item as present. Its stamp stays 0 in that case, so the next refresh asks
        // again without waiting.
        ux_sel_get_info(path, &found, nullptr, e, e->comment, &layout, e->stamp);
        e->layout = layout;
    }

    // A directory checked without being listed is left at 0. Otherwise the next call that wants
    // the children would see an unchanged stamp and leave out the listing.
    e->stamp = (found && ux_is_dir(e) && !with_children) ? 0 : stamp;
    if (found && !ux_is_dir(e)) {
        // A file whose information names no layout takes the volume's default, so that later
        // writes and side paths have one to go by.
        if (e->layout == kUxLayoutNone) {
            UInt32 layout = ux_sel_default_type(ux_entry_vrefnum(e));
            ux_sel_set_fs_type(e, layout);
            e->layout = layout;
        }
        // Set after map_permissions, which clears the locked bit of any writable file. AppleSingle
        // files are shown as locked whatever their mode.
        if (e->layout == kUxLayoutAppleSingle)
            e->cpb.hFileInfo.ioFlAttrib = static_cast<SInt8>(e->cpb.hFileInfo.ioFlAttrib | kUxAttrLocked);
    }
    return found;
}

/* ---- Listing a directory --------------------------------------------------- */

struct listed {
    char unix_name[96];
    Str63 mac_name;
    UInt8 header_listed;
};

// The same order as entry_less, except for its ID check. The merge in relist walks the old
// children and the new listing side by side and depends on this.
bool listed_less(const listed &a, const listed &b)
{
    return compare_names(a.mac_name, a.unix_name, b.mac_name, b.unix_name) < 0;
}

void clear_children(volume_cache *vc, ux_cache_entry *dir)
{
    for (UInt32 i = 0; i < dir->child_count; ++i)
        free_subtree(vc, dir->children[i]);
    free_children_array(dir);
}

// Brings a directory's children in line with the disk in three stages: read and filter the names,
// sort them, then merge them with the cached children so that items still present keep their
// entries and IDs. If the directory cannot be opened, the volume has no VCB or memory runs out,
// the directory ends up with no children.
void relist(volume_cache *vc, ux_cache_entry *dir, const char *path)
{
    std::vector<ux_dir_slot> slots;
    UInt8 hints = kUxHintValid;
    // At most two passes are made. The second happens only if the first saw an exchange record,
    // and it ends the loop even if a record is still there.
    for (int pass = 0;; ++pass) {
        DIR *d = ::opendir(path);
        if (!d) {
            clear_children(vc, dir);
            return;
        }
        slots.clear();
        hints = kUxHintValid;
        bool records = false;
        while (struct dirent *de = ::readdir(d)) {
            const char *name = de->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            records = records || ux_is_exchange_record(name);
            /* A FIFO, socket or device is no item of the volume: listed,
             * it would be a hole that ends an indexed listing early. */
            unsigned char type = de->d_type;
            struct stat st;
            // Some file systems leave d_type unknown, so the item is looked at without following a
            // link. Directories and links end up as DT_REG here too, since only the special kinds
            // matter below. If the stat fails, the type stays unknown and the name is kept.
            if (type == DT_UNKNOWN && ::fstatat(::dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISFIFO(st.st_mode) ? DT_FIFO : S_ISSOCK(st.st_mode) ? DT_SOCK
                                                    : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? DT_CHR : DT_REG;
            if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK)
                continue;
            // Notes which side stores the directory holds. This happens before the filters, so the
            // hints are right even if these names are later left out of the listing.
            if (std::strcmp(name, ".rsrc") == 0)
                hints |= kUxHintRsrc;
            else if (std::strcmp(name, ".HSancillary") == 0)
                hints |= kUxHintAncillary;
            else if (std::strcmp(name, ".HSResource") == 0)
                hints |= kUxHintHSResource;
            // A name that does not fit the fixed buffer of a slot is left out, not cut: a
            // shortened name would lead to another file or to none.
            std::size_t n = std::strlen(name);
            if (n > kUxUnixNameMax)
                continue;
            if (slots.size() == slots.capacity())
                slots.reserve(slots.size() + kSlotGrowth);
            ux_dir_slot slot{};
            std::memcpy(slot.unix_name, name, n + 1);
            slots.push_back(slot);
        }
        ::closedir(d);
        /* An exchange that a crash cut short is finished first, so that the
         * listing sees whole files; a record that cannot be finished is
         * listed as any other file. */
        if (!records || pass > 0)
            break;
        ux_recover_exchanges(path);
    }
    dir->side_hints = hints;

    // Sees the whole directory at once and can strike a slot out by emptying its name; the loop
    // below skips those.
    ux_sel_prelim_filter_dirlist(slots.data(), slots.size());

    std::vector<listed> listing;
    listing.reserve(slots.size());
    for (ux_dir_slot &slot : slots) {
        if (slot.unix_name[0] == '\0')
            continue;
        listed item{};
        std::memcpy(item.unix_name, slot.unix_name, sizeof item.unix_name);
        // Gets the copy of the Unix name and may change it as well as fill in the Mac name. The
        // comparison with the slot a few lines down relies on the slot still holding the name as
        // it was read.
        if (!ux_sel_filter_filename(path, item.unix_name, item.mac_name))
            continue;
        if (item.mac_name[0] == 0 || item.mac_name[0] > kUxMacNameMax)
            continue;
        // The colon separates the parts of a Mac path, so a name that contains one could not be
        // addressed.
        if (std::memchr(item.mac_name + 1, ':', item.mac_name[0]))
            continue;
        /* A header listed under its file's name stands for the file. */
        item.header_listed = slot.header_listed || std::strcmp(item.unix_name, slot.unix_name) != 0;
        listing.push_back(item);
    }
    std::sort(listing.begin(), listing.end(), listed_less);
    // The catalog record's item count has 16 bits. The cut comes after the sort, so it is the
    // names last in order that drop out.
    if (listing.size() > 0xFFFF)
        listing.resize(0xFFFF);

    const SInt16 vrefnum = ux_entry_vrefnum(dir);
    if (!lg_foreign_vcb_for_vrefnum(vrefnum)) {
        clear_children(vc, dir);
        return;
    }

    /* Merge the listing with the children, both in name order. */
    std::vector<ux_cache_entry *> merged;
    // Each step that adds to merged also uses up a listing item, so this reservation is enough for
    // the whole loop.
    merged.reserve(listing.size());
    UInt32 i = 0;
    std::size_t j = 0;
    bool out_of_memory = false;
    while (i < dir->child_count || j < listing.size()) {
        // The sign tells where an item exists: below 0 only in the cache, above 0 only on disk, 0
        // in both. With children A, C and a listing of B, C, the entry A is freed, B is created
        // and C is kept, so merged becomes B, C.
        int c;
        if (i >= dir->child_count)
            c = 1;
        else if (j >= listing.size())
            c = -1;
        else {
            ux_cache_entry *child = dir->children[i];
            c = compare_names(child->mac_name, child->unix_name, listing[j].mac_name, listing[j].unix_name);
            // The same Unix name means the same item even if its Mac name now comes out
            // differently, so it keeps its entry and its ID.
            if (c != 0 && std::strcmp(child->unix_name, listing[j].unix_name) == 0)
                c = 0;
        }
        if (c == 0) {
            dir->children[i]->header_listed = listing[j].header_listed;
            merged.push_back(dir->children[i]);
            ++i;
            ++j;
        } else if (c < 0) {
            // From here until the end of the merge dir->children may hold pointers to freed
            // entries, so it is read only from position i on.
            ux_cache_entry *gone = dir->children[i++];
            char gone_path[kLgPathMax];
            // Has to run before the entry is freed: the path is built from its names and parents,
            // and the call takes the entry itself.
            if (ux_cache_entry_path(gone, gone_path))
                ux_sel_clear_info(gone_path, gone, dir->layout);
            free_subtree(vc, gone);
        } else {
            const listed &item = listing[j++];
            // The loop runs on after memory has failed, so that each old child is either freed as
            // gone or collected in merged, from where the cleanup below frees it.
            if (out_of_memory)
                continue;
            ux_cache_entry *e = new_entry();
            UInt32 id = e ? next_file_id(vc, vrefnum) : 0;
            if (!e || id == 0) {
                std::free(e);
                out_of_memory = true;
                continue;
            }
            std::memcpy(e->unix_name, item.unix_name, sizeof e->unix_name);
            std::memcpy(e->mac_name, item.mac_name, sizeof e->mac_name);
            // Needed before anything asks for the entry's path, which is built by following parent
            // up to the root.
            e->parent = dir;
            e->header_listed = item.header_listed;
            HFileInfo &f = e->cpb.hFileInfo;
            f.ioVRefNum = vrefnum;
            f.ioDirID = static_cast<SInt32>(id);
            f.ioFlParID = static_cast<SInt32>(ux_entry_id(dir));
            f.ioFlFndrInfo.fdType = kUxTypeText;
            f.ioFlFndrInfo.fdCreator = kUxCreatorUnix;
            f.ioFlFndrInfo.fdFlags = item.unix_name[0] == '.' ? kIsInvisible : 0;
            if (!lg_ht_insert_key_value(vc->entries, id, e)) {
                std::free(e);
                out_of_memory = true;
                continue;
            }
            merged.push_back(e);
        }
    }
    if (out_of_memory) {
        /* A listing that cannot be held whole is not held at all. */
        for (ux_cache_entry *e : merged)
            free_subtree(vc, e);
        free_children_array(dir);
        return;
    }
    if (merged.empty()) {
        free_children_array(dir);
        return;
    }
    // Nothing was written to dir yet, so on failure the collected entries, old and new, are still
    // held by merged and can be freed from there.
    if (!grow_children(dir, static_cast<UInt32>(merged.size()))) {
        for (ux_cache_entry *e : merged)
            free_subtree(vc, e);
        free_children_array(dir);
        return;
    }
    std::copy(merged.begin(), merged.end(), dir->children);
    set_child_count(dir, static_cast<UInt32>(merged.size()));
}

// Finds the streams of a file ID. With create set, a missing pair is made with zero counts and
// null streams, and the table then holds it until maybe_drop_pair or drop_streams takes it out.
// Null means there is none or memory ran out.
ux_stream_pair *stream_pair(volume_cache *vc, UInt32 id, bool create)
{
    auto *pair = static_cast<ux_stream_pair *>(lg_ht_value_for_key(vc->streams, id));
    if (!pair && create) {
        pair = static_cast<ux_stream_pair *>(std::calloc(1, sizeof(ux_stream_pair)));
        if (pair && !lg_ht_insert_key_value(vc->streams, id, pair)) {
            std::free(pair);
            pair = nullptr;
        }
    }
    return pair;
}

void maybe_drop_pair(volume_cache *vc, UInt32 id, ux_stream_pair *pair)
{
    // The pair serves both forks, so it may go only when neither has a stream or a user. Calls
    // come after a failed open, where the pair may be new, and after each close.
    if (pair->rsrc_count <= 0 && pair->data_count <= 0 && !pair->rsrc && !pair->data) {
        lg_ht_remove_key(vc->streams, id);
        free_pair(pair);
    }
}

/* The parent of a spec: the directory whose ID is its parID; parID 1 names
 * the root. */
ux_cache_entry *parent_of(volume_cache *vc, const FSSpec *spec)
{
    // For parent ID 1 the result is null. ux_cache_get_info_with_name deals with that ID before it
    // calls here; the other callers answer with nsvErr.
    if (spec->parID == fsRtParID)
        return nullptr;
    return lookup(vc, static_cast<UInt32>(spec->parID));
}

} // namespace

/* ---- Entry kinds and Finder information ------------------------------------ */

void ux_entry_set_kind(ux_cache_entry *e, bool directory)
{
    // Read before the clearing below, since the two forms of the record keep these IDs in
    // different fields.
    const UInt32 id = ux_entry_id(e);
    const UInt32 parent = ux_parent_id(e);
    const SInt16 vrefnum = ux_entry_vrefnum(e);
    const SInt8 locked = static_cast<SInt8>(e->cpb.hFileInfo.ioFlAttrib & kUxAttrLocked);
    unsigned char *base = reinterpret_cast<unsigned char *>(&e->cpb);
    const std::size_t from = offsetof(HFileInfo, ioFlAttrib);
    // Clears from the attribute byte to the end of the larger record type. ioNamePtr lies before
    // that and goes on pointing at mac_name.
    std::memset(base + from, 0, sizeof(CInfoPBRec) - from);
    e->cpb.hFileInfo.ioFlAttrib = static_cast<SInt8>(locked | (directory ? kUxAttrDirectory : 0));
    e->cpb.hFileInfo.ioVRefNum = vrefnum;
    if (directory) {
        e->cpb.dirInfo.ioDrDirID = static_cast<SInt32>(id);
        e->cpb.dirInfo.ioDrParID = static_cast<SInt32>(parent);
        e->cpb.dirInfo.ioDrNmFls = static_cast<UInt16>(std::min<UInt32>(e->child_count, 0xFFFF));
    } else {
        e->cpb.hFileInfo.ioDirID = static_cast<SInt32>(id);
        e->cpb.hFileInfo.ioFlParID = static_cast<SInt32>(parent);
        e->cpb.hFileInfo.ioFlFndrInfo.fdType = kUxTypeText;
        e->cpb.hFileInfo.ioFlFndrInfo.fdCreator = kUxCreatorUnix;
    }
    if (e->unix_name_ptr && e->unix_name_ptr[0] == '.')
        ux_set_fdflags(e, kIsInvisible);
}

// Packs the Finder information into the 32 bytes used on disk. The basic and extended parts have
// their own offsets for files and folders, and the encoders write the fields one by one instead of
// copying the structures.
void ux_finder_encode(const ux_cache_entry *e, unsigned char out[32])
{
    using namespace lg_layout;
    if (ux_is_dir(e)) {
        encode_dinfo(out + offsetof(ad_finder_folder, info), e->cpb.dirInfo.ioDrUsrWds);
        encode_dxinfo(out + offsetof(ad_finder_folder, extended), e->cpb.dirInfo.ioDrFndrInfo);
    } else {
        encode_finfo(out + offsetof(ad_finder_file, info), e->cpb.hFileInfo.ioFlFndrInfo);
        encode_fxinfo(out + offsetof(ad_finder_file, extended), e->cpb.hFileInfo.ioFlXFndrInfo);
    }
}

void ux_finder_decode(ux_cache_entry *e, const unsigned char *in, std::size_t n)
{
    using namespace lg_layout;
    /* A short entry keeps what the entry has beyond it. */
    unsigned char full[sizeof(ad_finder_file)];
    ux_finder_encode(e, full);
    // The entry's present values fill the buffer first, so a 16-byte input replaces only the first
    // half and the second is decoded back to what it was. Input beyond 32 bytes is ignored.
    std::memcpy(full, in, std::min<std::size_t>(n, sizeof full));
    if (ux_is_dir(e)) {
        decode_dinfo(full + offsetof(ad_finder_folder, info), e->cpb.dirInfo.ioDrUsrWds);
        decode_dxinfo(full + offsetof(ad_finder_folder, extended), e->cpb.dirInfo.ioDrFndrInfo);
    } else {
        decode_finfo(full + offsetof(ad_finder_file, info), e->cpb.hFileInfo.ioFlFndrInfo);
        decode_fxinfo(full + offsetof(ad_finder_file, extended), e->cpb.hFileInfo.ioFlXFndrInfo);
    }
}

/* ---- Paths ------------------------------------------------------------------ */

bool ux_cache_entry_path(const ux_cache_entry *entry, char *path)
{
    const ux_cache_entry *chain[256];
    int depth = 0;
    for (const ux_cache_entry *e = entry; e; e = e->parent) {
        if (depth == 256)
            return false;
        chain[depth++] = e;
    }
    // The last link of the chain is the root, whose Unix name is the whole native path of the
    // volume.
    const char *root = chain[depth - 1]->unix_name_ptr;
    std::size_t len = std::strlen(root);
    if (len >= kLgPathMax)
        return false;
    std::memcpy(path, root, len + 1);
    for (int i = depth - 2; i >= 0; --i) {
        const char *name = chain[i]->unix_name_ptr;
        std::size_t n = std::strlen(name);
        // A root that already ends in a slash gets no second one: "/" with "a" gives "/a", while
        // "/vol" with "a" gives "/vol/a".
        bool slash = len == 0 || path[len - 1] != '/';
        // The comparison is >= to leave a byte for the terminating zero, which the memcpy below
        // copies along with the name.
        if (len + (slash ? 1 : 0) + n >= kLgPathMax)
            return false;
        if (slash)
            path[len++] = '/';
        std::memcpy(path + len, name, n + 1);
        len += n;
    }
    return true;
}

bool ux_cache_side_path(const ux_cache_entry *entry, char *path)
{
    if (!ux_cache_entry_path(entry, path))
        return false;
    // An item without a layout of its own yet is treated as having the volume's default, the one a
    // later write would give it.
    UInt32 layout = entry->layout != kUxLayoutNone ? entry->layout : ux_sel_default_type(ux_entry_vrefnum(entry));
    return ux_sel_data_to_resource_path(path, layout);
}

/* ---- Interfaces ------------------------------------------------------------ */

OSErr ux_cache_init()
{
    // Readies the layout code and reads the group list. Running it again replaces the list and
    // does not add to it.
    ux_sel_init();
    group_list.clear();
    // The first call only asks for the number of groups and the second fetches them. The list is
    // then cut to what the second call returned, or emptied if that call failed.
    int n = ::getgroups(0, nullptr);
    if (n > 0) {
        group_list.resize(static_cast<std::size_t>(n));
        n = ::getgroups(n, group_list.data());
        group_list.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    // Without any supplementary groups the real group ID is used, so that the group bits can still
    // apply.
    if (group_list.empty())
        group_list.push_back(::getgid());
    return noErr;
}

// Sets up a volume with its root entry alone; the children are read at the first refresh that asks
// for them. A volume already present under the number is cleared first, which frees its entries
// and closes its streams.
OSErr ux_cache_add_volume(VCB *image, const char *native_path)
{
    if (!image || !native_path)
        return paramErr;
    int index = -static_cast<int>(image->vcbVRefNum);
    if (index < 1 || index > kLgMaxDrives)
        return nsvErr;
    struct stat st;
    if (::stat(native_path, &st) != 0)
        return fnfErr;
    volume_cache *vc = &volumes[index];
    if (vc->entries)
        ux_cache_clear_cache(image->vcbVRefNum);
    vc->entries = lg_ht_new("i", "@", kEntryBuckets);
    vc->streams = lg_ht_new("i", "@", kStreamBuckets);
    vc->root_path = lg_base_strcdup(native_path);
    ux_cache_entry *root = new_entry();
    if (!vc->entries || !vc->streams || !vc->root_path || !root) {
        // The root is not in the table yet, so ux_cache_clear_cache would miss it. That function
        // copes with a slot of which only some parts were allocated.
        std::free(root);
        ux_cache_clear_cache(image->vcbVRefNum);
        return memFullErr;
    }
    root->unix_name_ptr = vc->root_path;
    std::memcpy(root->mac_name, image->vcbVN, sizeof image->vcbVN);
    // A volume name has at most 27 characters, so a larger length byte is cut to that.
    if (root->mac_name[0] > 27)
        root->mac_name[0] = 27;
    root->cpb.hFileInfo.ioVRefNum = image->vcbVRefNum;
    ux_entry_set_kind(root, true);
    // Set after ux_entry_set_kind, which rewrites both fields from the IDs the entry had before,
    // and a new entry has none.
    root->cpb.dirInfo.ioDrDirID = fsRtDirID;
    root->cpb.dirInfo.ioDrParID = fsRtParID;
    lg_ht_insert_key_value(vc->entries, fsRtDirID, root);
    return noErr;
}

ux_cache_entry *ux_cache_lookup(SInt16 vrefnum, UInt32 file_id)
{
    volume_cache *vc = cache_of(vrefnum);
    return vc ? lookup(vc, file_id) : nullptr;
}

UInt32 ux_cache_entry_count(SInt16 vrefnum)
{
    volume_cache *vc = cache_of(vrefnum);
    return vc ? lg_ht_count(vc->entries) : 0;
}

// Finds an item by parent ID and Mac name. The parent is refreshed with its children first, so a
// new file is found and a vanished one is gone; then the child itself is refreshed. The entry
// still belongs to the cache and may be freed by a later refresh, so callers should not hold on to
// it.
OSErr ux_cache_get_info_with_name(const FSSpec *spec, ux_cache_entry **entry)
{
    if (entry)
        *entry = nullptr;
    if (!spec)
        return paramErr;
    volume_cache *vc = cache_of(spec->vRefNum);
    if (!vc)
        return nsvErr;
    if (spec->parID == fsRtParID) {
        /* Below the root's parent there is only the volume itself. */
        ux_cache_entry *root = lookup(vc, fsRtDirID);
        if (!root || !refresh(vc, root, false))
            return fnfErr;
        if (entry)
            *entry = root;
        return noErr;
    }
    ux_cache_entry *dir = parent_of(vc, spec);
    if (!dir)
        return nsvErr;
    if (!refresh(vc, dir, true) || !ux_is_dir(dir) || dir->child_count == 0)
        return fnfErr;
    ux_cache_entry *child = find_child(dir, spec->name);
    if (!child || !refresh(vc, child, false))
        return fnfErr;
    if (entry)
        *entry = child;
    return noErr;
}

OSErr ux_cache_get_info_with_index(const FSSpec *spec, SInt16 index, ux_cache_entry **entry)
{
    if (entry)
        *entry = nullptr;
    if (!spec)
        return paramErr;
    volume_cache *vc = cache_of(spec->vRefNum);
    if (!vc)
        return nsvErr;
    ux_cache_entry *dir = parent_of(vc, spec);
    if (!dir)
        return nsvErr;
    if (!refresh(vc, dir, true) || !ux_is_dir(dir))
        return fnfErr;
    // Indexes start at 1 and follow name order: index 1 is children[0]. The end of a directory is
    // reported as fnfErr, and so is any index below 1.
    if (index < 1 || static_cast<UInt32>(index) > dir->child_count)
        return fnfErr;
    ux_cache_entry *child = dir->children[index - 1];
    if (!refresh(vc, child, false))
        return fnfErr;
    if (entry)
        *entry = child;
    return noErr;
}

OSErr ux_cache_get_info_with_fileid(SInt16 vrefnum, UInt32 file_id, ux_cache_entry **entry)
{
    if (entry)
        *entry = nullptr;
    volume_cache *vc = cache_of(vrefnum);
    if (!vc)
        return nsvErr;
    ux_cache_entry *e = lookup(vc, file_id);
    // Refreshed with its children, so that the item count in a directory's record is current when
    // the caller reads it.
    if (!e || !refresh(vc, e, true))
        return fnfErr;
    if (entry)
        *entry = e;
    return noErr;
}

// Gives the Unix path of a spec, or of its side file when resource is set. It works from what is
// cached and refreshes nothing. An empty name means the directory itself.
OSErr ux_cache_native_name(const FSSpec *spec, char *path, int resource)
{
    if (!spec || !path)
        return paramErr;
    volume_cache *vc = cache_of(spec->vRefNum);
    if (!vc)
        return nsvErr;
    ux_cache_entry *dir = parent_of(vc, spec);
    if (!dir)
        return nsvErr;
    ux_cache_entry *item = spec->name[0] == 0 ? dir : find_child(dir, spec->name);
    OSErr err = noErr;
    if (item) {
        if (!ux_cache_entry_path(item, path))
            return bdNamErr;
    } else {
        char unix_name[kLgPathMax];
        // An item not in the cache still gets the path it would have, together with fnfErr, so
        // path is usable after that result.
        if (OSErr map_err = ux_sel_mac_to_unix_name(spec->name, unix_name, spec->vRefNum, 0))
            return map_err;
        char dir_path[kLgPathMax];
        if (!ux_cache_entry_path(dir, dir_path) || !lg_base_path_join(path, kLgPathMax, dir_path, unix_name))
            return bdNamErr;
        err = fnfErr;
    }
    if (resource) {
        UInt32 layout = item && item->layout != kUxLayoutNone ? item->layout : ux_sel_default_type(spec->vRefNum);
        if (!ux_sel_data_to_resource_path(path, layout))
            return bdNamErr;
        struct stat st;
        // Here too the path has been filled in although the result is fnfErr: it is where the side
        // file would be.
        if (::stat(path, &st) != 0)
            return fnfErr;
    }
    return err;
}

// Makes the next refresh of an entry go to the disk whatever the time limit says. With a directory
// and a name it also clears the stored information for that name, which needs no entry of its own.
OSErr ux_cache_invalidate_file(SInt16 vrefnum, UInt32 file_id, ConstStr255Param name)
{
    volume_cache *vc = cache_of(vrefnum);
    if (!vc)
        return nsvErr;
    ux_cache_entry *e = lookup(vc, file_id);
    if (!e)
        return nsvErr;
    e->stamp = 0;
    if (name && name[0] != 0 && ux_is_dir(e)) {
        char dir_path[kLgPathMax], unix_name[kLgPathMax], path[kLgPathMax];
        if (ux_cache_entry_path(e, dir_path) && ux_sel_mac_to_unix_name(name, unix_name, vrefnum, 0) == noErr &&
            lg_base_path_join(path, sizeof path, dir_path, unix_name)) {
            // ux_sel_clear_info wants an entry, so a temporary one is made with the names, parent
            // and volume it needs. It is in neither the table nor the children array and is freed
            // right after the call.
            ux_cache_entry *probe = new_entry();
            if (probe) {
                std::memcpy(probe->mac_name, name, std::min<std::size_t>(name[0], 63) + 1);
                probe->mac_name[0] = static_cast<unsigned char>(std::min<int>(name[0], 63));
                std::memcpy(probe->unix_name, unix_name, std::strlen(unix_name) + 1);
                probe->parent = e;
                probe->cpb.hFileInfo.ioVRefNum = vrefnum;
                probe->cpb.hFileInfo.ioFlParID = static_cast<SInt32>(file_id);
                ux_sel_clear_info(path, probe, kUxLayoutNone);
                std::free(probe);
            }
        }
    }
    return noErr;
}

// Moves or renames an entry in the cache and writes its information out at the new path. It keeps
// its file ID, and since its children point to it by address, their paths follow without being
// touched.
OSErr ux_cache_move_entry(const FSSpec *source, const FSSpec *destination)
{
    if (!source || !destination)
        return paramErr;
    volume_cache *vc = cache_of(source->vRefNum);
    if (!vc)
        return nsvErr;
    ux_cache_entry *from_dir = parent_of(vc, source);
    ux_cache_entry *to_dir = parent_of(vc, destination);
    if (!from_dir || !to_dir || !ux_is_dir(to_dir))
        return nsvErr;
    ux_cache_entry *e = find_child(from_dir, source->name);
    if (!e)
        return fnfErr;
    char unix_name[kLgPathMax];
    if (OSErr err = ux_sel_mac_to_unix_name(destination->name, unix_name, source->vRefNum, e->layout))
        return err;
    // Room is made before anything changes, so that running out of memory here leaves both
    // directories as they were. It is not needed when the new name already finds this same entry,
    // as in a change of case only.
    if (e != find_child(to_dir, destination->name) && !grow_children(to_dir, to_dir->child_count + 1))
        return memFullErr;

    char old_path[kLgPathMax];
    // Comes before the names and parent are changed, while the entry still gives the old path.
    if (ux_cache_entry_path(e, old_path))
        ux_sel_clear_info(old_path, e, e->layout);

    unlink_child(from_dir, e);
    // Mostly the room made above is still there and this returns at once. If the entry was the
    // only child of the same directory, however, unlink_child has just freed the array and it must
    // be allocated again.
    if (!grow_children(to_dir, to_dir->child_count + 1))
        return memFullErr;
    to_dir->children[to_dir->child_count] = e;
    set_child_count(to_dir, to_dir->child_count + 1);
    e->parent = to_dir;
    std::memcpy(e->mac_name, destination->name, static_cast<std::size_t>(destination->name[0]) + 1);
    std::memcpy(e->unix_name, unix_name, std::strlen(unix_name) + 1);
    if (ux_is_dir(e))
        e->cpb.dirInfo.ioDrParID = static_cast<SInt32>(ux_entry_id(to_dir));
    else
        e->cpb.hFileInfo.ioFlParID = static_cast<SInt32>(ux_entry_id(to_dir));
    // The entry was added at the end, so the order is restored once its new names are in place;
    // find_child would miss it otherwise.
    sort_children(to_dir);
    e->stamp = 0;

    char new_path[kLgPathMax];
    if (!ux_cache_entry_path(e, new_path))
        return bdNamErr;
    UInt32 layout = e->layout != kUxLayoutNone ? e->layout : ux_sel_default_type(source->vRefNum);
    return ux_sel_set_info(new_path, e, e->comment, layout);
}

// Removes an entry, its stored information and its streams. A directory with cached children is
// refused with fBsyErr, so nothing is left pointing at a freed parent.
OSErr ux_cache_remove_entry(SInt16 vrefnum, UInt32 file_id)
{
    volume_cache *vc = cache_of(vrefnum);
    if (!vc)
        return nsvErr;
    ux_cache_entry *e = lookup(vc, file_id);
    if (!e)
        return nsvErr;
    if (ux_is_dir(e) && e->child_count > 0)
        return fBsyErr;
    if (e->parent && !unlink_child(e->parent, e))
        return fnfErr;
    char path[kLgPathMax];
    // Still works after the unlinking, because unlink_child changes only the parent's array and
    // not the entry's own parent pointer.
    if (ux_cache_entry_path(e, path))
        ux_sel_clear_info(path, e, e->layout);
    free_children_array(e);
    lg_ht_remove_key(vc->entries, file_id);
    drop_streams(vc, file_id);
    std::free(e);
    return noErr;
}

namespace {

/* The entry whose information is about to be written, and its path; it
 * takes the volume's default layout when it has none yet. */
OSErr entry_to_write(SInt16 vrefnum, UInt32 file_id, ux_cache_entry **out, char *path)
{
    ux_cache_entry *e = ux_cache_lookup(vrefnum, file_id);
    if (!e)
        return fnfErr;
    if (e->layout == kUxLayoutNone) {
        e->layout = ux_sel_default_type(vrefnum);
        ux_sel_set_fs_type(e, e->layout);
    }
    if (!ux_cache_entry_path(e, path))
        return bdNamErr;
    *out = e;
    return noErr;
}

} // namespace

OSErr ux_cache_write_cpb(SInt16 vrefnum, UInt32 file_id)
{
    ux_cache_entry *e = nullptr;
    char path[kLgPathMax];
    if (OSErr err = entry_to_write(vrefnum, file_id, &e, path))
        return err;
    return ux_sel_set_info(path, e, e->comment, e->layout);
}

OSErr ux_cache_write_real_name_entry(SInt16 vrefnum, UInt32 file_id, ConstStr255Param name)
{
    ux_cache_entry *e = nullptr;
    char path[kLgPathMax];
    if (OSErr err = entry_to_write(vrefnum, file_id, &e, path))
        return err;
    return ux_sel_set_real_name(path, e, e->layout, name);
}

FILE *ux_cache_find_stream(SInt16 vrefnum, UInt32 file_id, int resource)
{
    volume_cache *vc = cache_of(vrefnum);
    if (!vc)
        return nullptr;
    ux_stream_pair *pair = stream_pair(vc, file_id, false);
    if (!pair)
        return nullptr;
    // The caller gets the bare stream and may write or seek through it, so bytes read ahead can no
    // longer be relied on. ux_cache_read_stream hands out the read-ahead buffer along with the
    // stream and so keeps it.
    forget_read_ahead(pair);
    ux_cache_entry *e = lookup(vc, file_id);
    // Both forks of an AppleSingle file lie in one file, so they share the resource side of the
    // pair: one stream and one count.
    if (e && e->layout == kUxLayoutAppleSingle)
        resource = 1;
    return resource ? pair->rsrc : pair->data;
}

// *ahead is set only when the ID has a pair, and even then the returned stream is null if that
// fork is not open.
FILE *ux_cache_read_stream(SInt16 vrefnum, UInt32 file_id, int resource, ux_read_ahead **ahead)
{
    volume_cache *vc = cache_of(vrefnum);
    ux_stream_pair *pair = vc ? stream_pair(vc, file_id, false) : nullptr;
    if (!pair)
        return nullptr;
    ux_cache_entry *e = lookup(vc, file_id);
    if (e && e->layout == kUxLayoutAppleSingle)
        resource = 1;
    *ahead = resource ? &pair->rsrc_ahead : &pair->data_ahead;
    return resource ? pair->rsrc : pair->data;
}

namespace {

/* The Unix path of a fork's stream (an AppleSingle file's forks are both
 * in its side file); false when it has none. */
bool stream_path(volume_cache *vc, UInt32 file_id, int &resource, char *path)
{
    ux_cache_entry *e = vc ? lookup(vc, file_id) : nullptr;
    if (!e)
        return false;
    if (e->layout == kUxLayoutAppleSingle)
        resource = 1;
    return resource ? ux_cache_side_path(e, path) : ux_cache_entry_path(e, path);
}

} // namespace

// Opens a fork or adds a user to one already open; callers of the same fork share one FILE and its
// position. Each success needs one ux_cache_close_stream. The function owns fd from the start,
// whether it succeeds or not.
FILE *ux_cache_open_stream(SInt16 vrefnum, UInt32 file_id, int resource, int writable, int fd,
                           const char *fd_path)
{
    // Closes the descriptor on every way out, unless a stream has taken it over and fd was set to
    // -1.
    struct Given {
        int fd;
        ~Given()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } given{fd};
    volume_cache *vc = cache_of(vrefnum);
    char path[kLgPathMax];
    if (!stream_path(vc, file_id, resource, path))
        return nullptr;
    /* The given descriptor as a stream of the file at path, in mode. */
    auto open_file = [&](const char *mode) {
        // The descriptor serves only if it was opened for exactly this path. For a side file, for
        // example, the paths differ and the file is opened by name.
        if (given.fd >= 0 && fd_path && std::strcmp(fd_path, path) == 0) {
            if (FILE *f = ::fdopen(given.fd, mode)) {
                given.fd = -1;
                return f;
            }
        }
        return ux_fopen_regular(path, mode);
    };
    ux_stream_pair *pair = stream_pair(vc, file_id, true);
    if (!pair)
        return nullptr;
    forget_read_ahead(pair);
    FILE *&stream = resource ? pair->rsrc : pair->data;
    SInt16 &count = resource ? pair->rsrc_count : pair->data_count;
    UInt8 &can_write = resource ? pair->rsrc_writable : pair->data_writable;
    if (stream) {
        if (writable && !can_write) {
            /* A reader holds the stream: it is opened again for writing, so
             * that a later writer is not refused because a reader came
             * first. Every fork finds its stream through the pair. */
            FILE *upgraded = open_file("r+");
            // The readers' stream has not been touched yet, so a refused upgrade leaves them as
            // they were.
            if (!upgraded)
                return nullptr;
            // The old stream is flushed and its new-file record passed on before it is closed,
            // since both steps need it open. The count stays and is raised below for the new user.
            std::fflush(stream);
            ux_new_file_moved(stream, upgraded);
            std::fclose(stream);
            stream = upgraded;
            can_write = 1;
        }
        ++count;
        return stream;
    }
    FILE *f = nullptr;
    if (writable) {
        f = open_file("r+");
        can_write = f ? 1 : 0;
    }
    // A request to write falls back to reading when the file cannot be opened for writing. The
    // caller gets a stream all the same, and can_write stays 0 to record it.
    if (!f)
        f = open_file("r");
    if (!f) {
        maybe_drop_pair(vc, file_id, pair);
        return nullptr;
    }
    stream = f;
    count = 1;
    return f;
}

// Replaces a fork's stream with a fresh one on the file now at its path, keeping the count and the
// write mode. A FILE pointer fetched earlier is closed by this, so callers must use the one
// returned.
FILE *ux_cache_reopen_stream(SInt16 vrefnum, UInt32 file_id, int resource)
{
    volume_cache *vc = cache_of(vrefnum);
    char path[kLgPathMax];
    ux_stream_pair *pair = vc ? stream_pair(vc, file_id, false) : nullptr;
    if (!pair || !stream_path(vc, file_id, resource, path))
        return nullptr;
    forget_read_ahead(pair);
    FILE *&stream = resource ? pair->rsrc : pair->data;
    const bool can_write = (resource ? pair->rsrc_writable : pair->data_writable) != 0;
    if (!stream)
        return nullptr;
    // Comes before the open, since it is given the path that is about to be opened again.
    ux_shadow_end(stream, path);
    FILE *again = ux_fopen_regular(path, can_write ? "r+" : "r");
    if (!again)
        return nullptr;
    std::fflush(stream);
    ux_new_file_moved(stream, again);
    std::fclose(stream);
    stream = again;
    return again;
}

// Gives up one use of a fork. With two users the first close brings the count to 1 and only
// flushes; the second brings it to 0 and closes the file. An error is remembered and not returned
// at once, so the cleanup is completed in any case.
OSErr ux_cache_close_stream(SInt16 vrefnum, UInt32 file_id, int resource)
{
    volume_cache *vc = cache_of(vrefnum);
    if (!vc)
        return nsvErr;
    ux_cache_entry *e = lookup(vc, file_id);
    if (e && e->layout == kUxLayoutAppleSingle)
        resource = 1;
    ux_stream_pair *pair = stream_pair(vc, file_id, false);
    if (!pair)
        return fnOpnErr;
    forget_read_ahead(pair);
    FILE *&stream = resource ? pair->rsrc : pair->data;
    SInt16 &count = resource ? pair->rsrc_count : pair->data_count;
    UInt8 &can_write = resource ? pair->rsrc_writable : pair->data_writable;
    if (!stream)
        return fnOpnErr;
    OSErr err = noErr;
    if (--count > 0) {
        if (std::fflush(stream) != 0)
            err = ioErr;
    } else {
        /* What the fork's last path wrote takes its place before it goes. */
        char at[kLgPathMax];
        // A copy, because stream_path takes the fork by reference and may change it.
        int fork = resource;
        if (ux_shadowed(stream) && ux_shadow_end(stream, stream_path(vc, file_id, fork, at) ? at : nullptr) != noErr)
            err = ioErr;
        if (ux_new_file_end(stream) != noErr)
            err = ioErr;
        if (std::fclose(stream) != 0)
            err = ioErr;
        // Saved before can_write is cleared below, as the removal of an empty header depends on
        // it.
        const bool was_writable = can_write != 0;
        free_read_ahead(resource ? pair->rsrc_ahead : pair->data_ahead);
        stream = nullptr;
        count = 0;
        can_write = 0;
        /* A header that this layer wrote and that holds nothing a plain Unix
         * file lacks goes. One only read, or one that cannot be parsed, is
         * never removed: it may be another program's. */
        if (resource && was_writable && e && e->layout == kUxLayoutAppleDouble && !ux_is_dir(e) &&
            !ad_header_needed(e)) {
            char side[kLgPathMax];
            if (ux_cache_side_path(e, side) && ad_header_is_empty(side))
                ::unlink(side);
        }
    }
    maybe_drop_pair(vc, file_id, pair);
    return err;
}

// Locks or unlocks a file by changing its Unix write bits and then stores its information.
// AppleSingle files are refused with extFSErr.
OSErr ux_cache_lock_file(const FSSpec *spec, UInt8 lock)
{
    ux_cache_entry *e = nullptr;
    if (ux_cache_get_info_with_name(spec, &e) != noErr)
        return fnfErr;
    if (e->layout == kUxLayoutAppleSingle)
        return extFSErr;
    char path[kLgPathMax];
    if (!ux_cache_entry_path(e, path))
        return bdNamErr;
    struct stat st;
    // An item can be known from its stored information alone, with nothing at its own path. An
    // empty file is created then, so that there is a mode to change.
    if (::stat(path, &st) != 0) {
        int fd = ::open(path, O_WRONLY | O_CREAT, 0666);
        if (fd < 0)
            return ioErr;
        ::close(fd);
        if (::stat(path, &st) != 0)
            return ioErr;
    }
    mode_t mode = st.st_mode & 07777;
    if (lock) {
        // Locking takes the write bit from everyone: 0644 becomes 0444.
        mode &= static_cast<mode_t>(~0222);
    } else {
        /* Write bits come back as far as the umask lets new files have
         * them. */
        mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022, 0444 becomes 0644 again. The owner's write bit is added in any
        // case, so that even a umask of 0222 leaves an unlocked file writable. Reading the umask
        // means setting it, so it is 0 for a moment for the whole process.
        mode |= static_cast<mode_t>(0222 & ~mask) | 0200;
    }
    if (::chmod(path, mode) != 0)
        return ioErr;
    SInt8 &attrib = e->cpb.hFileInfo.ioFlAttrib;
    attrib = static_cast<SInt8>(lock ? (attrib | kUxAttrLocked) : (attrib & ~kUxAttrLocked));
    // Makes the next refresh read the mode from the disk, even within the time limit.
    e->stamp = 0;
    return ux_cache_write_cpb(spec->vRefNum, ux_entry_id(e));
}

// Reads or sets an item's comment, a Pascal string: the length byte and then that many characters.
// When reading, the buffer should have room for 256 bytes, the most such a string can take.
OSErr ux_cache_file_comment(const FSSpec *spec, StringPtr buffer, UInt8 set)
{
    ux_cache_entry *e = nullptr;
    if (ux_cache_get_info_with_name(spec, &e) != noErr)
        return fnfErr;
    if (!buffer)
        return paramErr;
    if (set) {
        std::memcpy(e->comment, buffer, static_cast<std::size_t>(buffer[0]) + 1);
        return ux_cache_write_cpb(spec->vRefNum, ux_entry_id(e));
    }
    std::memcpy(buffer, e->comment, static_cast<std::size_t>(e->comment[0]) + 1);
    return noErr;
}

OSErr ux_cache_get_flags(SInt16 vrefnum, UInt32 file_id, UInt8 *flags)
{
    ux_cache_entry *e = ux_cache_lookup(vrefnum, file_id);
    if (!e)
        return nsvErr;
    if (flags)
        *flags = e->flags;
    return noErr;
}

OSErr ux_cache_set_flags(SInt16 vrefnum, UInt32 file_id, UInt8 flags)
{
    ux_cache_entry *e = ux_cache_lookup(vrefnum, file_id);
    if (!e)
        return nsvErr;
    // Changes the cached entry only. Nothing is written to disk here, so the flags are gone once
    // the entry is freed.
    e->flags = flags;
    return noErr;
}

// Frees everything a volume holds and leaves its slot empty. It finds the slot itself, because
// cache_of would report one without an entries table as missing, and ux_cache_add_volume calls
// this for half-built slots as well.
OSErr ux_cache_clear_cache(SInt16 vrefnum)
{
    int index = -static_cast<int>(vrefnum);
    if (index < 1 || index > kLgMaxDrives)
        return nsvErr;
    volume_cache *vc = &volumes[index];
    if (vc->entries) {
        lg_ht_state state = lg_ht_init_state(vc->entries);
        lg_ht_key key;
        lg_ht_value value;
        // The entries are collected first and freed after the walk, so that nothing is freed while
        // the table is being read. Each one is in the table, so freeing them singly reaches whole
        // trees, and free_subtree, which alters the table, is not needed.
        std::vector<ux_cache_entry *> all;
        while (lg_ht_next_state_key_value(vc->entries, &state, &key, &value))
            all.push_back(static_cast<ux_cache_entry *>(value));
        for (ux_cache_entry *e : all) {
            std::free(e->children);
            std::free(e);
        }
        lg_ht_free(vc->entries);
    }
    if (vc->streams) {
        lg_ht_state state = lg_ht_init_state(vc->streams);
        lg_ht_key key;
        lg_ht_value value;
        while (lg_ht_next_state_key_value(vc->streams, &state, &key, &value)) {
            // The keys stay in place during the walk, since the table itself is freed right after
            // it.
            free_pair(static_cast<ux_stream_pair *>(value));
        }
        lg_ht_free(vc->streams);
    }
    // Freed after the entries, because the root's name points at this string.
    std::free(vc->root_path);
    *vc = volume_cache{};
    return noErr;
}
