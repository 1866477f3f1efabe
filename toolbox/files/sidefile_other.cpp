/* The side-file layouts of other vendors' file servers: ETHERSHARE and
 * PARTNER keep a file's resource fork behind a 512-byte prefix in the
 * subdirectory ".rsrc"; K-ASHARE keeps it whole in ".HSResource" and the
 * Finder information of every item of a directory in one file of 300-byte
 * records, ".HSancillary". Dates in these files are Unix times except where
 * said. */
#include "toolbox/files/files_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/config.h"

#include <mac/OSUtils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool irishare_support = false;

/* dir/sub/base of a data path. */
bool side_in_subdir(char *path, const char *sub)
{
    char dir[kLgPathMax];
    if (!ux_dirname(path, dir))
        return false;
    char base[kLgPathMax];
    // The base name is copied out first because the last join writes into path itself. With sub
    // ".rsrc", "/vol/docs/a" becomes "/vol/docs/.rsrc/a". The caller's buffer must hold kLgPathMax
    // bytes, as that is the size given to the join.
    std::strcpy(base, ux_basename(path));
    char sub_path[kLgPathMax];
    return lg_base_path_join(sub_path, sizeof sub_path, dir, sub) &&
           lg_base_path_join(path, kLgPathMax, sub_path, base);
}

// A null entry counts as the root too. The K-ASHARE functions that test this do nothing for the
// root, since the record of an item lies in the directory above it.
bool is_root(const ux_cache_entry *e)
{
    return !e || !e->parent;
}

// Zero means "no date" on both sides and is passed through, so an unset date does not turn into
// the Unix epoch on the Mac scale.
UInt32 unix_date_to_mac(UInt32 d)
{
    return d == 0 ? 0 : d + static_cast<UInt32>(lg_base_mac_time_offset());
}

// The inverse of unix_date_to_mac, with zero again kept as "no date". The subtraction is unsigned,
// so a Mac date earlier than the Unix epoch wraps around modulo 2^32 instead of going negative.
UInt32 mac_date_to_unix(UInt32 d)
{
    return d == 0 ? 0 : d - static_cast<UInt32>(lg_base_mac_time_offset());
}

/* Takes the Finder information of a side file, keeping the item's own
 * on-desk and invisible flags. */
void take_finder(ux_cache_entry *e, const unsigned char *finder)
{
    // The two flags are read before ux_finder_decode works on the entry and are then OR-ed back. A
    // flag the item already had therefore stays set, while one that only the side file has is
    // still taken over.
    UInt16 kept = ux_fdflags(e) & (kIsOnDesk | kIsInvisible);
    ux_finder_decode(e, finder, 32);
    ux_set_fdflags(e, ux_fdflags(e) | kept);
}

// Sets the logical and physical length of the resource fork to what is left of a side file of size
// bytes after its prefix. A 1512-byte file with a 512-byte prefix gives 1000; one of 512 bytes or
// fewer gives 0.
void take_resource_lengths(ux_cache_entry *e, off_t size, off_t prefix)
{
    if (ux_is_dir(e))
        return;
    // The Mac length fields are signed 32-bit, so a larger fork is reported as 0x7FFFFFFF rather
    // than as a negative number.
    SInt32 n = size > prefix ? static_cast<SInt32>(std::min<off_t>(size - prefix, 0x7FFFFFFF)) : 0;
    e->cpb.hFileInfo.ioFlRLgLen = n;
    e->cpb.hFileInfo.ioFlRPyLen = n;
}

/* A Pascal string read from a field of n bytes: its length never passes
 * the field. */
void take_pascal(StringPtr out, const unsigned char *field, std::size_t n)
{
    // The length byte comes from disk and may claim more than the field holds. For a 200-byte
    // field a stored 255 is cut to 199, which also bounds the copy; out needs room for n bytes.
    std::size_t len = std::min<std::size_t>(field[0], n - 1);
    out[0] = static_cast<unsigned char>(len);
    std::memcpy(out + 1, field + 1, len);
}

void put_pascal(unsigned char *field, std::size_t n, ConstStr255Param s)
{
    // Clearing the whole field first leaves no remains of a longer earlier string behind the new
    // one. A null s is written as an empty string, and a string longer than n - 1 is cut.
    std::memset(field, 0, n);
    std::size_t len = s ? std::min<std::size_t>(s[0], n - 1) : 0;
    field[0] = static_cast<unsigned char>(len);
    if (len)
        std::memcpy(field + 1, s + 1, len);
}

/* A C string of at most n - 1 characters in a field of n bytes. */
void put_cstring(unsigned char *field, std::size_t n, const unsigned char *text, std::size_t len)
{
    // The cleared field supplies the terminating zero, since at most n - 1 bytes are copied over
    // it.
    std::memset(field, 0, n);
    std::memcpy(field, text, std::min(len, n - 1));
}

/* Rewrites the side file of a prefix layout (".rsrc/name": a 512-byte
 * prefix, then the fork), made when missing: edit changes its bytes, which
 * are written only when one changed, as a new file put in its place unless
 * its fork is open. A file under that name that is not such a side file
 * (too short, or the other layout's magic) is someone else's: -36 and
 * nothing changed. */
template <typename Edit>
OSErr rewrite_prefix(const char *path, ux_cache_entry *e, bool helios, Edit edit)
{
    if (ux_mddat(e) != 0)
        ux_set_times(path, ux_mddat(e));
    char side[kLgPathMax];
    std::strcpy(side, path);
    if (!side_in_subdir(side, ".rsrc") || !ux_side_make_directory(side))
        return ioErr;
    // When the resource fork is already open, its bytes are read through that stream, and
    // ux_store_image gets the same stream so that it can write to the open file instead of
    // replacing it.
    FILE *open_fork = ux_cache_find_stream(ux_entry_vrefnum(e), ux_entry_id(e), 1);
    const int present = ux_regular_file(side);
    std::vector<unsigned char> old;
    if (present < 0 || (open_fork ? !ux_read_whole(open_fork, old) : present == 1 && !ux_read_whole(side, old)))
        return ioErr;
    // The first four bytes tell the two layouts apart, as both use the same ".rsrc/name" path. An
    // empty file passes this test and is treated below like a missing one.
    if (!old.empty() && (old.size() < kSidePrefixSize || (lg::be32(old.data()) == kHeliosMagic) != helios))
        return ioErr;
    // The image is the whole file, fork included, so the bytes after the prefix go back as they
    // were read. The unedited copy stays in old for the comparison.
    std::vector<unsigned char> image = old;
    if (image.empty()) {
        image.assign(kSidePrefixSize, 0);
        if (helios) {
            lg::put_be32(image.data(), kHeliosMagic);
            lg::put_be16(image.data() + 8, 0x0102);
        }
    }
    // edit may rely on at least kSidePrefixSize bytes: either the size test above passed or a
    // zeroed prefix was just made.
    edit(image.data());
    const OSErr err = ux_store_image(side, open_fork, old, image);
    // The side file gets the item's modification date only after a real change, because writing it
    // has just moved its time. A date of 0 means none is known, and the time is then left alone.
    if (err == noErr && image != old && ux_mddat(e) != 0)
        ux_set_times(side, ux_mddat(e));
    return err;
}

/* ---- ETHERSHARE and PARTNER prefix files ------------------------------ */

enum class prefix_kind { helios, partner };

// Returns the layout number when the side file exists and is of the wanted kind, else 0, with the
// two results left unset. Content means fork bytes behind the prefix: a file of 512 bytes has
// none, one of 513 has some.
int prefix_validate(const char *path, int *has_content, SInt64 *mtime, prefix_kind kind)
{
    char side[kLgPathMax];
    std::strcpy(side, path);
    if (!side_in_subdir(side, ".rsrc"))
        return 0;
    int fd = ux_open_regular(side, O_RDONLY);
    if (fd < 0)
        return 0;
    unsigned char b[4];
    struct stat st;
    bool ok = ::read(fd, b, 4) == 4 && ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok)
        return 0;
    // Only ETHERSHARE has a magic number, so a side file without it counts as PARTNER.
    bool helios = lg::be32(b) == kHeliosMagic;
    if (helios != (kind == prefix_kind::helios))
        return 0;
    *has_content = st.st_size > static_cast<off_t>(kSidePrefixSize) ? 1 : 0;
    *mtime = ux_stat_mtime_ns(&st);
    return kind == prefix_kind::helios ? static_cast<int>(kUxLayoutEtherShare) : static_cast<int>(kUxLayoutPartner);
}

/* ---- K-ASHARE records ------------------------------------------------------ */

constexpr std::size_t kKaNameField = 46;
// The fields of a record follow one another: Finder information at 8, creation date at 40, backup
// date at 44, version at 48, attributes at 52 and 53, comment at 54, name at 254. The last two
// fill it exactly: 54 + 200 = 254 and 254 + 46 = 300.
constexpr std::size_t kKaCommentField = 200;

bool ancillary_path(const char *path, char *out)
{
    char dir[kLgPathMax];
    return ux_dirname(path, dir) && lg_base_path_join(out, kLgPathMax, dir, ".HSancillary");
}

/* The record name's Pascal form. */
void record_name(const unsigned char *rec, Str63 out)
{
    // The name is stored as a C string. The scan ends at its zero byte or after 45 characters, so
    // a field with no terminator is still read within its bounds. A free record gives an empty
    // name.
    std::size_t n = 0;
    while (n < kKaNameField - 1 && rec[254 + n] != 0)
        ++n;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, rec + 254, n);
}

/* A stored name matches the wanted one, also when it is the wanted name cut
 * to the field. */
bool name_matches(ConstStr255Param stored, ConstStr255Param wanted)
{
    // RelString is asked to ignore case but to respect accents, so "Readme" matches "README".
    if (RelString(stored, wanted, false, true) == 0)
        return true;
    // A stored name of exactly 45 characters may be a cut one. A wanted name of 50 characters is
    // then compared by its first 45 only, so two long names that agree that far share a match.
    if (stored[0] == kKaNameField - 1 && wanted[0] > stored[0]) {
        Str255 cut;
        std::memcpy(cut, wanted, static_cast<std::size_t>(stored[0]) + 1);
        cut[0] = stored[0];
        return RelString(stored, cut, false, true) == 0;
    }
    return false;
}

/* The place of the record of name: found, or the first free record, or the
 * end. false when the file holds a record of an unknown version. */
bool find_record(FILE *f, ConstStr255Param name, long *offset, bool *found, unsigned char *record)
{
    *found = false;
    unsigned char rec[kKaRecordSize];
    long pos = 0;
    for (;; pos += static_cast<long>(kKaRecordSize)) {
        // The scan stops at the first place where a full record cannot be read. pos stays a
        // multiple of the record size, so a partial record at the end is overwritten by the next
        // one added.
        if (!ux_pread(f, pos, rec, sizeof rec))
            break;
        Str63 stored;
        record_name(rec, stored);
        UInt32 version = lg::be32(rec + 48);
        // A record with an empty name is free and its version is not looked at. The test comes
        // before the name comparison, so a used record of another version ends the search even
        // when it belongs to a different item. offset is then unset.
        if (version != kKaRecordVersion && stored[0] != 0) {
            char cname[64];
            lg_base_strp2c(stored, cname);
            lg_warning("XI: read_ai: wrong version: %d, (%d required) for %s", static_cast<int>(version),
                       static_cast<int>(kKaRecordVersion), cname);
            return false;
        }
        if (stored[0] != 0 && name_matches(stored, name)) {
            *offset = pos;
            *found = true;
            if (record)
                std::memcpy(record, rec, sizeof rec);
            return true;
        }
    }
    const long end = pos;
    // Second pass, reached only when the name is absent: a freed record is used again before the
    // file grows. With three records of which the second is free, offset is 300; with none free it
    // is 900.
    for (pos = 0; pos < end; pos += static_cast<long>(kKaRecordSize)) {
        if (!ux_pread(f, pos, rec, sizeof rec))
            break;
        if (rec[254] == 0) {
            *offset = pos;
            return true;
        }
    }
    *offset = end;
    return true;
}

bool write_record(FILE *f, long offset, const unsigned char *rec)
{
    if (std::fseek(f, offset, SEEK_SET) != 0) {
        lg_warning("XI backup_ai: %d encountered while seeking %d unit(s)", errno, 1);
        return false;
    }
    // The flush makes a failed write show up here, not later in fclose, whose result the callers
    // do not check.
    if (std::fwrite(rec, 1, kKaRecordSize, f) != kKaRecordSize || std::fflush(f) != 0) {
        lg_warning("XI: write_ai: bad write");
        return false;
    }
    return true;
}

UInt32 ka_date_from(UInt32 d)
{
    // These dates count from another starting point than the entry's, kAd2000Offset apart, and
    // have their own mark for "unknown", which is exchanged with the entry's 0 in both directions.
    return d == kAdUnknownDate ? 0 : d + kAd2000Offset;
}

UInt32 ka_date_to(UInt32 d)
{
    return d == 0 ? kAdUnknownDate : d - kAd2000Offset;
}

} // namespace

// Makes the directory that is to hold side_path, not side_path itself. If something already has
// that name, the result is true only when it is a directory.
bool ux_side_make_directory(const char *side_path)
{
    char dir[kLgPathMax];
    if (!ux_dirname(side_path, dir))
        return false;
    struct stat st;
    if (::stat(dir, &st) == 0)
        return S_ISDIR(st.st_mode);
    char parent[kLgPathMax];
    mode_t mode;
    if (ux_dirname(dir, parent) && ::stat(parent, &st) == 0) {
        // The new directory takes the permissions of the one that holds the data files, so whoever
        // can use those can use the side files as well.
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, hence the second call that puts it back. A
        // umask of 022 gives mode 0755.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0777 & ~mask;
    }
    // EEXIST is accepted because another process may have made the directory since the stat above.
    // The chmod that follows is needed because mkdir applies the umask to the mode it is given.
    if (::mkdir(dir, mode) != 0 && errno != EEXIST)
        return false;
    ::chmod(dir, mode);
    return true;
}

/* ---- ETHERSHARE ------------------------------------------------------------- */

int helios_read_vcb(const char *native_path, VCB *image)
{
    char path[kLgPathMax];
    if (!lg_base_path_join(path, sizeof path, native_path, ".rsrc/::volrsrc"))
        return 0;
    int fd = ux_open_regular(path, O_RDONLY);
    if (fd < 0)
        return 0;
    unsigned char b[28];
    // A file too short for the date leaves the creation date in image as it was, and the volume
    // still counts as having this layout: the result depends only on whether the file opens.
    if (::read(fd, b, sizeof b) == static_cast<ssize_t>(sizeof b))
        image->vcbCrDate = unix_date_to_mac(lg::be32(b + 24));
    ::close(fd);
    struct stat st;
    if (::stat(native_path, &st) == 0)
        image->vcbLsMod = ux_unix_to_mac(st.st_mtime);
    return 1;
}

// Returns 0 for the names the file server keeps for itself, so that they are not listed, and 1 for
// others. The comparison is exact, including case.
int helios_filter_filename(const char *, char *name, int *)
{
    return std::strcmp(name, ".rsrc") != 0 && std::strcmp(name, ".Desktop") != 0 &&
           std::strcmp(name, ".DeskServer") != 0;
}

int helios_validate(const char *path, ux_cache_entry *, int *has_content, SInt64 *mtime)
{
    return prefix_validate(path, has_content, mtime, prefix_kind::helios);
}

bool helios_data_to_resource_path(char *path)
{
    return side_in_subdir(path, ".rsrc");
}

void helios_get_info(const char *, ux_cache_entry *e, StringPtr comment)
{
    const SInt16 vrefnum = ux_entry_vrefnum(e);
    const UInt32 id = ux_entry_id(e);
    FILE *f = ux_cache_open_stream(vrefnum, id, 1, 0);
    if (!f)
        return;
    unsigned char prefix[64];
    struct stat st;
    // Nothing is taken from the file unless the first 64 bytes can be read. They hold the creation
    // date at 24, the backup date at 28 and the Finder information from 32 to 63.
    if (ux_pread(f, 0, prefix, sizeof prefix) && ::fstat(fileno(f), &st) == 0) {
        take_finder(e, prefix + 32);
        ux_crdat(e) = unix_date_to_mac(lg::be32(prefix + 24));
        ux_bkdat(e) = unix_date_to_mac(lg::be32(prefix + 28));
        unsigned char field[200];
        // The comment is read in two steps, its length byte and then only as many bytes as that
        // calls for, so a file that ends soon after a short comment can still be read.
        if (ux_pread(f, 116, field, 1)) {
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(field[0]) + 1, sizeof field);
            if (ux_pread(f, 116, field, n))
                take_pascal(comment, field, sizeof field);
        }
        take_resource_lengths(e, st.st_size, kSidePrefixSize);
    }
    ux_cache_close_stream(vrefnum, id, 1);
}

OSErr helios_set_info(const char *path, ux_cache_entry *e, ConstStr255Param comment)
{
    return rewrite_prefix(path, e, true, [&](unsigned char *prefix) {
        lg::put_be32(prefix + 24, mac_date_to_unix(ux_crdat(e)));
        lg::put_be32(prefix + 28, mac_date_to_unix(ux_bkdat(e)));
        ux_finder_encode(e, prefix + 32);
        // The area is touched only when there is a comment to store or an old one to remove. An
        // empty or null comment thus erases a stored one, but otherwise leaves the bytes from 64
        // to 315 as they are.
        if ((comment && comment[0] != 0) || prefix[116] != 0) {
            /* The 252 bytes after the first 64, the comment at their byte
             * 52, in 200 bytes. */
            std::memset(prefix + 64, 0, 252);
            put_pascal(prefix + 64 + 52, 200, comment);
        }
    });
}

void helios_set_fs_type(ux_cache_entry *e)
{
    // The resource start field receives the number of bytes ahead of the fork, 512 here and in
    // PARTNER, and 0 in K-ASHARE, where the fork begins at the start of its file.
    if (!ux_is_dir(e))
        e->cpb.hFileInfo.ioFlRStBlk = static_cast<UInt16>(kSidePrefixSize);
}

/* ---- PARTNER ------------------------------------------------------------------ */

int ipt_read_vcb(const char *native_path, VCB *image)
{
    char path[kLgPathMax];
    if (!lg_base_path_join(path, sizeof path, native_path, ".volrsrc"))
        return 0;
    int fd = ux_open_regular(path, O_RDONLY);
    if (fd < 0)
        return 0;
    unsigned char b[256] = {};
    ssize_t n = ::read(fd, b, sizeof b);
    ::close(fd);
    std::size_t len = 0;
    // The volume name starts at byte 56 and ends at a zero byte, at the end of what was read or
    // after 27 characters, the most vcbVN can hold. A failed or short read gives an empty name.
    while (n > 56 && 56 + len < static_cast<std::size_t>(n) && len < 27 && b[56 + len] != 0)
        ++len;
    image->vcbVN[0] = static_cast<unsigned char>(len);
    std::memcpy(image->vcbVN + 1, b + 56, len);
    struct stat st;
    if (::stat(native_path, &st) == 0) {
        // Both volume dates come from the modification time of the volume's directory, as no date
        // is taken from ".volrsrc".
        image->vcbCrDate = ux_unix_to_mac(st.st_mtime);
        image->vcbLsMod = image->vcbCrDate;
    }
    return 1;
}

int ipt_filter_filename(const char *directory, char *name, int *cont)
{
    if (std::strcmp(name, ".rsrc") == 0 || std::strcmp(name, ".volrsrc") == 0 || std::strcmp(name, ".desktop") == 0 ||
        std::strcmp(name, ".dirids") == 0)
        return 0;
    const char *underscore = std::strrchr(name, '_');
    // Only names ending in an underscore and exactly eight characters are looked at further, such
    // as "Report_0012ABCD"; others are listed unchanged.
    if (!underscore || std::strlen(underscore + 1) != 8)
        return 1;
    char path[kLgPathMax];
    struct stat st;
    if (!lg_base_path_join(path, sizeof path, directory, name) || ::stat(path, &st) != 0)
        return 0;
    char plain[96];
    std::size_t n = static_cast<std::size_t>(underscore - name);
    std::memcpy(plain, name, n);
    plain[n] = '\0';
    char plain_path[kLgPathMax];
    struct stat other;
    // The same inode on the same device means that both names are hard links to one file.
    // "Report_0012ABCD" is then listed as "Report", if that name exists and is such a link.
    // Otherwise the long name stays.
    if (n > 0 && lg_base_path_join(plain_path, sizeof plain_path, directory, plain) &&
        ::stat(plain_path, &other) == 0 && other.st_ino == st.st_ino && other.st_dev == st.st_dev) {
        std::strcpy(name, plain);
        *cont = 0;
    }
    return 1;
}

int ipt_validate(const char *path, ux_cache_entry *, int *has_content, SInt64 *mtime)
{
    return prefix_validate(path, has_content, mtime, prefix_kind::partner);
}

bool ipt_data_to_resource_path(char *path)
{
    return side_in_subdir(path, ".rsrc");
}

void ipt_get_info(const char *, ux_cache_entry *e, StringPtr comment)
{
    const SInt16 vrefnum = ux_entry_vrefnum(e);
    const UInt32 id = ux_entry_id(e);
    FILE *f = ux_cache_open_stream(vrefnum, id, 1, 0);
    if (!f)
        return;
    unsigned char block[256];
    struct stat st;
    // The block begins with the Finder information, followed by the backup date at 32, the
    // creation date at 40 and the modification date at 52. Unlike ETHERSHARE, this layout supplies
    // a modification date to the entry.
    if (ux_pread(f, 0, block, sizeof block) && ::fstat(fileno(f), &st) == 0) {
        take_finder(e, block);
        ux_bkdat(e) = unix_date_to_mac(lg::be32(block + 32));
        ux_crdat(e) = unix_date_to_mac(lg::be32(block + 40));
        ux_mddat(e) = unix_date_to_mac(lg::be32(block + 52));
        unsigned char field[256];
        // The comment's length byte is at 256. The longest comment, 255 characters, ends at byte
        // 511, just before the fork.
        if (ux_pread(f, 256, field, 1)) {
            std::size_t n = static_cast<std::size_t>(field[0]) + 1;
            if (ux_pread(f, 256, field, n))
                take_pascal(comment, field, n);
        }
        take_resource_lengths(e, st.st_size, kSidePrefixSize);
    }
    ux_cache_close_stream(vrefnum, id, 1);
}

/* The name fields of a PARTNER prefix: the Mac name and the side file's. */
void ipt_put_names(unsigned char *block, const char *path, ConstStr255Param name)
{
    // The Mac name fills bytes 56 to 101 and is cut to 45 characters; the side file's name fills
    // 102 to 255. Both fields are cleared first, so a shorter new name leaves nothing of the old
    // one. name must not be null.
    put_cstring(block + 56, 46, name + 1, name[0]);
    const char *side_name = ux_basename(path);
    put_cstring(block + 102, 256 - 102, reinterpret_cast<const unsigned char *>(side_name), std::strlen(side_name));
}

OSErr ipt_set_info(const char *path, ux_cache_entry *e, ConstStr255Param comment)
{
    return rewrite_prefix(path, e, false, [&](unsigned char *block) {
        ux_finder_encode(e, block);
        lg::put_be32(block + 32, mac_date_to_unix(ux_bkdat(e)));
        lg::put_be32(block + 40, mac_date_to_unix(ux_crdat(e)));
        lg::put_be32(block + 52, mac_date_to_unix(ux_mddat(e)));
        ipt_put_names(block, path, e->mac_name);
        // As in ETHERSHARE, an empty comment is written only over an existing one. No length check
        // is needed: 257 + 255 is 512, the size of the prefix.
        if ((comment && comment[0] != 0) || block[256] != 0) {
            const std::size_t len = comment ? comment[0] : 0;
            block[256] = static_cast<unsigned char>(len);
            if (len)
                std::memcpy(block + 257, comment + 1, len);
        }
    });
}

OSErr ipt_set_real_name(const char *path, ux_cache_entry *e, ConstStr255Param name)
{
    char side[kLgPathMax];
    std::strcpy(side, path);
    // rewrite_prefix would make a missing side file, so its presence is tested here: a rename
    // changes the names in an existing prefix and never creates one.
    if (!side_in_subdir(side, ".rsrc") || ux_regular_file(side) != 1)
        return ioErr;
    return rewrite_prefix(path, e, false, [&](unsigned char *block) { ipt_put_names(block, path, name); });
}

void ipt_set_fs_type(ux_cache_entry *e)
{
    if (!ux_is_dir(e))
        e->cpb.hFileInfo.ioFlRStBlk = static_cast<UInt16>(kSidePrefixSize);
}

/* ---- K-ASHARE ------------------------------------------------------------------ */

void ka_init()
{
    /* Read with the other volume settings; no behaviour of this layer
     * depends on it. */
    const char *value = ux_config(kLgVolIrishareSupport);
    irishare_support = value[0] == 'T' || value[0] == 't';
}

int ka_filter_filename(const char *, char *name, int *)
{
    return std::strcmp(name, ".HSancillary") != 0 && std::strcmp(name, ".HSResource") != 0;
}

bool ka_data_to_resource_path(char *path)
{
    return side_in_subdir(path, ".HSResource");
}

int ka_validate(const char *path, ux_cache_entry *e, int *has_content, SInt64 *mtime)
{
    // The tests run from cheap to costly, and a 0 at any of them means that this layout has
    // nothing for the item. A resource file without a record is not enough.
    if (is_root(e))
        return 0;
    char anc[kLgPathMax];
    if (!ancillary_path(path, anc))
        return 0;
    FILE *f = ux_fopen_regular(anc, "r");
    if (!f)
        return 0;
    long offset;
    bool found = false;
    bool ok = find_record(f, e->mac_name, &offset, &found, nullptr);
    struct stat st;
    // The file is shared by the whole directory, so its time also moves when the record of a
    // neighbouring item is written.
    SInt64 anc_mtime = ::fstat(fileno(f), &st) == 0 ? ux_stat_mtime_ns(&st) : 0;
    std::fclose(f);
    if (!ok || !found)
        return 0;
    *has_content = 0;
    *mtime = anc_mtime;
    char rsrc[kLgPathMax];
    std::strcpy(rsrc, path);
    // The later of the two times is reported, so a change to either the record or the resource
    // file shows. Directories have no resource file and keep the time of the record file.
    if (!ux_is_dir(e) && side_in_subdir(rsrc, ".HSResource") && ::stat(rsrc, &st) == 0) {
        *has_content = st.st_size > 0 ? 1 : 0;
        *mtime = std::max(anc_mtime, ux_stat_mtime_ns(&st));
    }
    return static_cast<int>(kUxLayoutKAShare);
}

void ka_get_info(const char *path, int found, const struct stat *, ux_cache_entry *e, StringPtr comment)
{
    if (is_root(e))
        return;
    char anc[kLgPathMax];
    if (ancillary_path(path, anc)) {
        if (FILE *f = ux_fopen_regular(anc, "r")) {
            long offset;
            bool have = false;
            unsigned char rec[kKaRecordSize];
            if (find_record(f, e->mac_name, &offset, &have, rec) && have) {
                ux_crdat(e) = ka_date_from(lg::be32(rec + 40));
                ux_bkdat(e) = ka_date_from(lg::be32(rec + 44));
                SInt8 &attrib = e->cpb.hFileInfo.ioFlAttrib;
                // Stored attribute bits are added to those the entry has, never removed. The
                // directory bit is masked out so that a record cannot make a file look like a
                // folder.
                attrib = static_cast<SInt8>(attrib | (rec[52] & ~kUxAttrDirectory));
                e->cpb.hFileInfo.ioACUser = static_cast<SInt8>(e->cpb.hFileInfo.ioACUser | rec[53]);
                take_finder(e, rec + 8);
                Str63 stored;
                // The match ignored case, so the stored spelling replaces the entry's: "README" on
                // disk wins over "Readme".
                record_name(rec, stored);
                /* A name that the field cut short keeps its full form. */
                if (stored[0] != 0 && RelString(stored, e->mac_name, false, true) == 0)
                    std::memcpy(e->mac_name, stored, static_cast<std::size_t>(stored[0]) + 1);
                take_pascal(comment, rec + 54, kKaCommentField);
            }
            std::fclose(f);
        }
    }
    if (!ux_is_dir(e)) {
        struct stat st;
        char rsrc[kLgPathMax];
        std::strcpy(rsrc, path);
        off_t size = 0;
        if (found && side_in_subdir(rsrc, ".HSResource") && ::stat(rsrc, &st) == 0)
            size = st.st_size;
        // This runs even when no record was found, as the fork does not depend on one. The prefix
        // is 0 because the whole file is the fork; a missing file gives length 0.
        take_resource_lengths(e, size, 0);
    }
}

OSErr ka_set_info(const char *path, ux_cache_entry *e, ConstStr255Param comment)
{
    if (is_root(e))
        return noErr;
    char anc[kLgPathMax];
    if (!ancillary_path(path, anc))
        return ioErr;
    // O_CREAT without O_TRUNC makes the file when it is missing but keeps the records of the other
    // items when it is there.
    int fd = ux_open_regular(anc, O_RDWR | O_CREAT, 0666);
    FILE *f = fd >= 0 ? ::fdopen(fd, "r+") : nullptr;
    if (!f) {
        // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only when it
        // fails must the descriptor be closed by hand.
        if (fd >= 0)
            ::close(fd);
        lg_warning("XI: write_ancillary_info: could not open %s", anc);
        return ioErr;
    }
    long offset;
    bool found = false;
    unsigned char existing[kKaRecordSize] = {};
    // offset points to the item's own record, a free one or the end of the file, so the same write
    // serves for update and for addition. A record of an unknown version makes this false, and
    // nothing is written.
    bool ok = find_record(f, e->mac_name, &offset, &found, existing);
    if (ok) {
        // The record is built from zeros, not from the existing one, so bytes not set here are
        // written as zero and a null comment erases the stored one.
        unsigned char rec[kKaRecordSize] = {};
        ux_finder_encode(e, rec + 8);
        lg::put_be32(rec + 40, ka_date_to(ux_crdat(e)));
        lg::put_be32(rec + 44, ka_date_to(ux_bkdat(e)));
        lg::put_be32(rec + 48, kKaRecordVersion);
        rec[52] = static_cast<unsigned char>(e->cpb.hFileInfo.ioFlAttrib & 0x73);
        rec[53] = static_cast<unsigned char>(e->cpb.hFileInfo.ioACUser);
        put_pascal(rec + 54, kKaCommentField, comment);
        // A name over 45 characters is cut here; name_matches finds it again by its first 45.
        put_cstring(rec + 254, kKaNameField, e->mac_name + 1, e->mac_name[0]);
        /* A record that says the same is not written again. */
        if (!found || std::memcmp(rec, existing, sizeof rec) != 0)
            ok = write_record(f, offset, rec) && std::fflush(f) == 0 && ux_sys.fsync(fileno(f)) == 0;
    }
    std::fclose(f);
    if (!ok)
        return ioErr;
    if (ux_mddat(e) != 0) {
        ux_set_times(path, ux_mddat(e));
        char rsrc[kLgPathMax];
        std::strcpy(rsrc, path);
        if (side_in_subdir(rsrc, ".HSResource") && ux_side_make_directory(rsrc))
            ux_set_times(rsrc, ux_mddat(e));
    }
    return noErr;
}

OSErr ka_set_real_name(const char *path, ux_cache_entry *e, ConstStr255Param name)
{
    char anc[kLgPathMax];
    if (!ancillary_path(path, anc))
        return ioErr;
    FILE *f = ux_fopen_regular(anc, "r+");
    if (!f) {
        lg_warning("xi_cache_write_real_name_entry: could not open %s", anc);
        return ioErr;
    }
    long offset;
    bool found = false;
    unsigned char rec[kKaRecordSize];
    // The record is looked up by the old name still in the entry, so this has to run before
    // mac_name is changed. Only the name field is replaced; the other bytes go back as they were
    // read.
    bool ok = find_record(f, e->mac_name, &offset, &found, rec) && found;
    if (!ok) {
        char cname[64];
        lg_base_strp2c(e->mac_name, cname);
        lg_warning("xi_cache_write_real_name_entry: no record for %s", cname);
    } else {
        put_cstring(rec + 254, kKaNameField, name + 1, name[0]);
        ok = write_record(f, offset, rec);
    }
    std::fclose(f);
    return ok ? noErr : ioErr;
}

OSErr ka_clear_info(const char *path, ux_cache_entry *e)
{
    if (is_root(e))
        return noErr;
    char anc[kLgPathMax];
    if (!ancillary_path(path, anc))
        return noErr;
    FILE *f = ux_fopen_regular(anc, "r+");
    // With no record file there is nothing to clear, which counts as success; so does a file with
    // no record of this name.
    if (!f)
        return noErr;
    long offset;
    bool found = false;
    unsigned char rec[kKaRecordSize];
    OSErr err = noErr;
    if (find_record(f, e->mac_name, &offset, &found, rec) && found) {
        // An empty name marks the record as free, and find_record can hand it out again. The file
        // keeps its size and the other records their places.
        std::memset(rec + 254, 0, kKaNameField);
        if (!write_record(f, offset, rec))
            err = ioErr;
    }
    std::fclose(f);
    return err;
}

void ka_set_fs_type(ux_cache_entry *e)
{
    if (!ux_is_dir(e))
        e->cpb.hFileInfo.ioFlRStBlk = 0;
}
