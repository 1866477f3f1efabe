/* AppleDouble side files, the default layout of a Unix volume: the Mac file
 * "name" is the Unix file "name" (its data fork) plus the header file
 * "%name" holding the resource fork, Finder information, dates, comment,
 * attributes and Mac name. AppleSingle files are read, never written. The
 * volume's name comes from ".Darudivorc". */
#include "toolbox/files/files_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/config.h"
#include "toolbox/files/disk_layouts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using lg_layout::ad_attributes;
using lg_layout::ad_dates;
using lg_layout::ad_entry;
using lg_layout::ad_finder_file;
using lg_layout::ad_header;

namespace {

bool dates_from_2000 = true;
bool support_applesingle = false;

constexpr std::size_t kHeaderSize = sizeof(ad_header);
constexpr std::size_t kEntrySize = sizeof(ad_entry);
constexpr SInt64 kUnix2000 = 946684800;

enum : UInt32 {
    kIdData = 1,
    kIdResource = 2,
    kIdName = 3,
    kIdComment = 4,
    kIdDates = 8,
    kIdFinder = 9,
    kIdAttributes = 10,
};

/* The lock bit of the attributes entry. */
constexpr UInt32 kAdAttrLocked = 1;

/* The header of a new file: the entries, their places and lengths. */
struct new_entry {
    UInt32 id, offset, length;
};
constexpr new_entry kNewEntries[] = {
    {kIdResource, kAdResourceStart, 0}, {kIdName, 98, 32},  {kIdComment, 130, 256},
    {kIdDates, 386, 16},                {kIdFinder, 402, 32}, {kIdAttributes, 434, 4},
};
static_assert(kHeaderSize + std::size(kNewEntries) * kEntrySize == 98);
static_assert(434 + 4 == kAdResourceStart);

/* 1 AppleDouble, 2 AppleSingle, 0 neither or unreadable (or not a
 * regular file, which is never opened). */
int magic_kind(const char *path)
{
    int fd = ux_open_regular(path, O_RDONLY);
    if (fd < 0)
        return 0;
    unsigned char b[4];
    ssize_t n = ::read(fd, b, sizeof b);
    ::close(fd);
    if (n != 4)
        return 0;
    const UInt32 magic = lg::be32(b + offsetof(ad_header, magic));
    if (magic == kAdMagicDouble)
        return 1;
    if (magic == kAdMagicSingle)
        return 2;
    return 0;
}

bool header_path(const char *path, char *out)
{
    const char *base = ux_basename(path);
    std::size_t at = static_cast<std::size_t>(base - path);
    std::size_t n = std::strlen(path);
    if (n + 2 > kLgPathMax)
        return false;
    std::memcpy(out, path, at);
    out[at] = '%';
    std::memcpy(out + at + 1, base, n - at + 1);
    return true;
}

/* Signed 32-bit difference, as a distance. */
SInt64 distance(UInt32 a, UInt32 b)
{
    SInt32 d = static_cast<SInt32>(a - b);
    return d < 0 ? -static_cast<SInt64>(d) : d;
}

UInt32 now_mac()
{
    std::int64_t seconds, micro;
    lg_base_native_time(&seconds, &micro);
    return ux_unix_to_mac(seconds);
}

/* A date as the header keeps it, as a Mac date. */
UInt32 read_date(UInt32 d, UInt32 version)
{
    if (version == kAdVersion2)
        return d == kAdUnknownDate ? 0 : d + kAd2000Offset;
    /* A version-1 header says nothing of its epoch: the reading nearer the
     * present wins. */
    const UInt32 now = now_mac();
    SInt64 a = distance(now - kAd2000Offset, d);
    SInt64 b = distance(now, d);
    if (a < b)
        return d == kAdUnknownDate ? 0 : d + kAd2000Offset;
    return d;
}

/* A date in the form of the header's version. */
UInt32 write_date(UInt32 d, UInt32 version)
{
    if (version != kAdVersion2)
        return d;
    return d == 0 ? kAdUnknownDate : d - kAd2000Offset;
}

struct header {
    UInt32 magic = 0;
    UInt32 version = 0;
    std::vector<unsigned char> table; /* count x 12 bytes */
    std::size_t count() const { return table.size() / kEntrySize; }
    ad_entry entry(std::size_t i) const { return lg::load<ad_entry>(&table[i * kEntrySize]); }
    void set_entry(std::size_t i, const ad_entry &e) { lg::store(&table[i * kEntrySize], e); }
    UInt32 id(std::size_t i) const { return entry(i).id; }
    UInt32 offset(std::size_t i) const { return entry(i).offset; }
    UInt32 length(std::size_t i) const { return entry(i).length; }
    void set_length(std::size_t i, UInt32 v)
    {
        ad_entry e = entry(i);
        e.length = v;
        set_entry(i, e);
    }
    void set_offset(std::size_t i, UInt32 v)
    {
        ad_entry e = entry(i);
        e.offset = v;
        set_entry(i, e);
    }
};

/* The number of entries a fixed header announces. */
std::size_t entry_count(const unsigned char *b)
{
    return lg::load<ad_header>(b).count;
}

/* Checks the fixed header and the entry table against the file's size:
 * the magic and version, at least one entry, at most one entry of each
 * fork, and every entry inside the file and behind the table. A writer
 * whose fork is open (rewriting) sets the lengths of the forks itself, so
 * only their places must lie inside. */
bool check_header(const unsigned char *b, header *h, UInt64 size, bool single_allowed)
{
    const auto fixed = lg::load<ad_header>(b);
    h->magic = fixed.magic;
    h->version = fixed.version;
    if (h->magic != kAdMagicDouble && !(single_allowed && h->magic == kAdMagicSingle))
        return false;
    if (h->version != kAdVersion1 && h->version != kAdVersion2)
        return false;
    const std::size_t count = fixed.count;
    if (count == 0 || kHeaderSize + count * kEntrySize > size)
        return false;
    return true;
}

bool check_entries(const header &h, UInt64 size, bool rewriting)
{
    const UInt64 table_end = kHeaderSize + h.table.size();
    int forks[2] = {0, 0};
    for (std::size_t i = 0; i < h.count(); ++i) {
        const bool fork = h.id(i) == kIdData || h.id(i) == kIdResource;
        if (fork && ++forks[h.id(i) - kIdData] > 1)
            return false;
        const UInt64 end = static_cast<UInt64>(h.offset(i)) + (rewriting && fork ? 0 : h.length(i));
        if (end > size || (h.length(i) > 0 && h.offset(i) < table_end))
            return false;
    }
    return true;
}

/* Reads the fixed header and the whole entry table, and checks them. */
bool read_header(FILE *f, header *h, bool single_allowed)
{
    unsigned char b[kHeaderSize];
    struct stat st;
    if (std::fflush(f) != 0 || ::fstat(fileno(f), &st) != 0)
        return false;
    const UInt64 size = static_cast<UInt64>(st.st_size);
    if (size < kHeaderSize || !ux_pread(f, 0, b, sizeof b) || !check_header(b, h, size, single_allowed))
        return false;
    h->table.resize(entry_count(b) * kEntrySize);
    if (!ux_pread(f, kHeaderSize, h->table.data(), h->table.size()))
        return false;
    return check_entries(*h, size, false);
}

/* The same over a whole file's bytes. */
bool parse_header(const std::vector<unsigned char> &bytes, header *h, bool rewriting)
{
    const UInt64 size = bytes.size();
    if (size < kHeaderSize || !check_header(bytes.data(), h, size, false))
        return false;
    const std::size_t n = entry_count(bytes.data()) * kEntrySize;
    h->table.assign(bytes.begin() + kHeaderSize, bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + n));
    return check_entries(*h, size, rewriting);
}

/* The bytes of a side file that its header describes, up to the place of
 * its resource fork: all that a rewrite of the header reads and changes
 * while the fork (the file's bulk, last) is open. A header that cannot be
 * read so gives the whole file, for the whole-file checks. The file's
 * status, taken once as the header is read, goes to st. */
bool read_before_fork(FILE *f, std::vector<unsigned char> &out, struct stat &st)
{
    if (std::fflush(f) != 0 || ::fstat(fileno(f), &st) != 0)
        return false;
    /* One read of the file's first page holds the header, its table and
     * the entries before the fork of a header laid out as ours are; a
     * header that reaches further is read again as long as it is. */
    constexpr UInt64 kFirstRead = 4096;
    const auto size = static_cast<UInt64>(st.st_size);
    out.resize(static_cast<std::size_t>(std::min(size, kFirstRead)));
    header h;
    if (out.size() < kHeaderSize || !ux_pread(f, 0, out.data(), out.size()) ||
        !check_header(out.data(), &h, size, false))
        return ux_read_whole(f, out);
    const std::size_t table_end = kHeaderSize + entry_count(out.data()) * kEntrySize;
    if (table_end > out.size())
        return ux_read_whole(f, out);
    h.table.assign(out.begin() + kHeaderSize, out.begin() + static_cast<std::ptrdiff_t>(table_end));
    if (!check_entries(h, size, true))
        return ux_read_whole(f, out);
    UInt64 end = table_end;
    for (std::size_t i = 0; i < h.count(); ++i)
        end = std::max<UInt64>(end, static_cast<UInt64>(h.offset(i)) + (h.id(i) == kIdResource ? 0 : h.length(i)));
    end = std::min(end, size);
    const std::size_t read = out.size();
    out.resize(static_cast<std::size_t>(end));
    return end <= read || ux_pread(f, static_cast<long>(read), out.data() + read, out.size() - read);
}

/* The same for a side file that no fork holds open: its header, table
 * and entries, without the fork behind them. *size gets the file's
 * size. */
bool read_side_before_fork(const char *side, std::vector<unsigned char> &out, UInt64 *size)
{
    FILE *f = ux_fopen_regular(side, "r");
    if (!f)
        return false;
    struct stat st;
    const bool ok = read_before_fork(f, out, st);
    std::fclose(f);
    *size = static_cast<UInt64>(st.st_size);
    return ok;
}

/* Puts bytes into a side file image at an offset, growing it as needed. */
void put_bytes(std::vector<unsigned char> &image, std::size_t at, const void *bytes, std::size_t n)
{
    if (image.size() < at + n)
        image.resize(at + n, 0);
    std::memcpy(image.data() + at, bytes, n);
}

void new_header_image(std::vector<unsigned char> &image)
{
    image.assign(kAdResourceStart, 0);
    unsigned char *b = image.data();
    ad_header fixed;
    fixed.magic = kAdMagicDouble;
    fixed.version = dates_from_2000 ? kAdVersion2 : kAdVersion1;
    std::memcpy(fixed.filler, "Macintosh       ", sizeof fixed.filler);
    fixed.count = static_cast<UInt16>(std::size(kNewEntries));
    lg::store(b, fixed);
    unsigned char *e = b + kHeaderSize;
    for (const new_entry &n : kNewEntries) {
        ad_entry entry;
        entry.id = n.id;
        entry.offset = n.offset;
        entry.length = n.length;
        lg::store(e, entry);
        e += kEntrySize;
    }
}

/* Writes a Pascal string into a field of n bytes, its length cut so that
 * the length byte never claims more text than the field holds. The bytes
 * behind the text are left as they are when the text is unchanged. */
void write_pascal_field(std::vector<unsigned char> &image, UInt32 offset, UInt32 n, ConstStr255Param s)
{
    if (n == 0)
        return;
    unsigned char buf[256] = {};
    std::size_t len = s ? s[0] : 0;
    len = std::min<std::size_t>(len, std::min<std::size_t>(n, 256) - 1);
    buf[0] = static_cast<unsigned char>(len);
    if (s)
        std::memcpy(buf + 1, s + 1, len);
    if (offset + len + 1 <= image.size() && std::memcmp(image.data() + offset, buf, len + 1) == 0)
        return;
    put_bytes(image, offset, buf, std::min<std::size_t>(n, 256));
}

/* What is at a side path, for the rule that only a valid header of ours is
 * rewritten or deleted: 1 a valid AppleDouble header, 0 nothing, -1 not an
 * AppleDouble file (a user's own file, a folder, a FIFO), -2 a damaged
 * AppleDouble header. */
int side_state(const char *side)
{
    const int regular = ux_regular_file(side);
    if (regular <= 0)
        return regular;
    FILE *f = ux_fopen_regular(side, "r");
    if (!f)
        return -1;
    header h;
    int state = 1;
    unsigned char magic[4];
    if (!read_header(f, &h, false))
        state = ux_pread(f, 0, magic, 4) && lg::be32(magic + offsetof(ad_header, magic)) == kAdMagicDouble ? -2 : -1;
    std::fclose(f);
    return state;
}

/* The answer of a call that would have to change a side file that is not
 * a valid header of ours: the reader's own code. */
constexpr OSErr kNotOurs = ioErr;

} // namespace

void ad_init()
{
    dates_from_2000 = std::strncmp(ux_config(kLgVolAdStartDate), "2000", 4) == 0;
    const char *single = ux_config(kLgVolSupportAppleSingle);
    support_applesingle = single[0] == 'T' || single[0] == 't';
}

int ad_data_to_resource_path(char *path)
{
    if (ux_basename(path)[0] == '%') {
        if (int kind = magic_kind(path))
            return kind;
    }
    char hdr[kLgPathMax];
    if (!header_path(path, hdr))
        return 0;
    int kind = magic_kind(hdr);
    if (kind == 0 && support_applesingle && magic_kind(path) == 2)
        return 2;
    std::strcpy(path, hdr);
    return kind;
}

int ad_validate(const char *path, ux_cache_entry *, int *has_content, SInt64 *mtime)
{
    char p[kLgPathMax];
    std::strcpy(p, path);
    int kind = ad_data_to_resource_path(p);
    if (kind == 0)
        return 0;
    struct stat st;
    if (::stat(p, &st) != 0)
        return 0;
    *has_content = st.st_size > 27 ? 1 : 0;
    *mtime = ux_stat_mtime_ns(&st);
    return kind;
}

void ad_prelim_filter_dirlist(ux_dir_slot *slots, std::size_t count)
{
    auto less = [](const ux_dir_slot &a, const char *name) { return std::strcmp(a.unix_name, name) < 0; };
    for (std::size_t i = 0; i < count; ++i) {
        const char *name = slots[i].unix_name;
        if (name[0] != '%' || name[1] == '\0')
            continue;
        ux_dir_slot *at = std::lower_bound(slots, slots + count, name + 1, less);
        if (at != slots + count && std::strcmp(at->unix_name, name + 1) == 0) {
            at->header_listed = 1;
            slots[i].unix_name[0] = '\0';
        }
    }
}

int ad_filter_filename(const char *directory, char *name, int *cont)
{
    *cont = 1;
    if (name[0] == '%' && name[1] != '\0') {
        char path[kLgPathMax];
        if (lg_base_path_join(path, sizeof path, directory, name) && magic_kind(path) != 0) {
            std::memmove(name, name + 1, std::strlen(name));
            *cont = 0;
        }
    }
    return 1;
}

int ad_read_vcb(const char *native_path, VCB *image)
{
    char path[kLgPathMax];
    if (!lg_base_path_join(path, sizeof path, native_path, ".Darudivorc"))
        return 0;
    int fd = ux_open_regular(path, O_RDONLY);
    if (fd < 0)
        return 0;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    std::size_t len = 0;
    /* The name ends at the first newline; a NUL (left by an older writer
     * that did not truncate the file) ends it too. */
    while (n > 0 && len < static_cast<std::size_t>(n) && buf[len] != '\n' && buf[len] != '\0')
        ++len;
    len = std::min<std::size_t>(len, 27);
    image->vcbVN[0] = static_cast<unsigned char>(len);
    std::memcpy(image->vcbVN + 1, buf, len);
    struct stat st;
    if (::stat(native_path, &st) == 0) {
        UInt32 since_2000 = static_cast<UInt32>(st.st_mtime - kUnix2000);
        UInt32 date = since_2000 == kAdUnknownDate ? 0 : ux_unix_to_mac(st.st_mtime);
        image->vcbCrDate = date;
        image->vcbLsMod = date;
    }
    return 1;
}

void ad_get_info(const char *, ux_cache_entry *e, StringPtr comment)
{
    const SInt16 vrefnum = ux_entry_vrefnum(e);
    const UInt32 id = ux_entry_id(e);
    FILE *f = ux_cache_open_stream(vrefnum, id, 1, 0);
    if (!f)
        return;
    header h;
    if (read_header(f, &h, true)) {
        HFileInfo &file = e->cpb.hFileInfo;
        const bool dir = ux_is_dir(e);
        for (std::size_t i = 0; i < h.count(); ++i) {
            const UInt32 off = h.offset(i), len = h.length(i);
            bool ok = true;
            switch (h.id(i)) {
            case kIdData:
                if (!dir) {
                    file.ioFlStBlk = static_cast<UInt16>(off);
                    file.ioFlLgLen = static_cast<SInt32>(std::min<UInt32>(len, 0x7FFFFFFF));
                    file.ioFlPyLen = file.ioFlLgLen;
                }
                break;
            case kIdResource:
                /* The fork's place is kept in a 16-bit field. */
                if (!dir && off <= 0xFFFF) {
                    file.ioFlRStBlk = static_cast<UInt16>(off);
                    file.ioFlRLgLen = static_cast<SInt32>(std::min<UInt32>(len, 0x7FFFFFFF));
                    file.ioFlRPyLen = file.ioFlRLgLen;
                }
                break;
            case kIdComment: {
                unsigned char buf[256] = {};
                std::size_t n = std::min<UInt32>(len, 256);
                if (n > 0 && (ok = ux_pread(f, off, buf, n))) {
                    if (buf[0] > n - 1)
                        buf[0] = static_cast<unsigned char>(n - 1);
                    std::memcpy(comment, buf, static_cast<std::size_t>(buf[0]) + 1);
                } else if (n == 0) {
                    comment[0] = 0;
                }
                break;
            }
            case kIdDates: {
                /* A short entry gives the dates it holds. */
                unsigned char buf[sizeof(ad_dates)] = {};
                std::size_t n = std::min<UInt32>(len, sizeof buf);
                if ((ok = ux_pread(f, off, buf, n))) {
                    const auto dates = lg::load<ad_dates>(buf);
                    if (n >= offsetof(ad_dates, create) + 4)
                        ux_crdat(e) = read_date(dates.create, h.version);
                    if (n >= offsetof(ad_dates, modify) + 4)
                        ux_mddat(e) = read_date(dates.modify, h.version);
                    if (n >= offsetof(ad_dates, backup) + 4)
                        ux_bkdat(e) = read_date(dates.backup, h.version);
                }
                break;
            }
            case kIdFinder: {
                unsigned char buf[sizeof(ad_finder_file)];
                std::size_t n = std::min<UInt32>(len, sizeof buf);
                if ((ok = ux_pread(f, off, buf, n))) {
                    /* Invisibility and the alias flag that the Unix side
                     * gives stay. */
                    UInt16 derived = ux_fdflags(e) & (kIsInvisible | kIsAlias);
                    ux_finder_decode(e, buf, n);
                    ux_set_fdflags(e, ux_fdflags(e) | derived);
                }
                break;
            }
            case kIdAttributes: {
                unsigned char buf[sizeof(ad_attributes)];
                if (len >= sizeof buf && (ok = ux_pread(f, off, buf, sizeof buf)) &&
                    (lg::load<ad_attributes>(buf).flags & kAdAttrLocked))
                    file.ioFlAttrib = static_cast<SInt8>(file.ioFlAttrib | kUxAttrLocked);
                break;
            }
            default:
                break;
            }
            if (!ok)
                break;
        }
    }
    ux_cache_close_stream(vrefnum, id, 1);
}

bool ad_header_needed(const ux_cache_entry *e)
{
    if (ux_is_dir(e))
        return false;
    const HFileInfo &f = e->cpb.hFileInfo;
    if (f.ioFlFndrInfo.fdType != kUxTypeText || f.ioFlFndrInfo.fdCreator != kUxCreatorUnix)
        return true;
    if (f.ioFlRLgLen != 0 || e->comment[0] != 0 || f.ioFlBkDat != 0)
        return true;
    unsigned char finder[sizeof(ad_finder_file)];
    ux_finder_encode(e, finder);
    if ((lg::load<ad_finder_file>(finder).info.flags & ~(kIsInvisible | kIsAlias)) != 0)
        return true;
    /* Anything behind the flags: the location, the folder, the extended
     * information. */
    for (std::size_t i = offsetof(lg_layout::finfo, location_v); i < sizeof finder; ++i)
        if (finder[i] != 0)
            return true;
    return false;
}

int ad_side_state(const char *side_path)
{
    return side_state(side_path);
}

OSErr ad_set_info(const char *path, ux_cache_entry *e, ConstStr255Param comment)
{
    if (ux_mddat(e) != 0)
        ux_set_times(path, ux_mddat(e));
    if (ux_is_dir(e))
        return noErr;
    if (e->layout == kUxLayoutAppleSingle)
        return ioErr;
    char side[kLgPathMax];
    if (!ux_cache_side_path(e, side))
        return ioErr;
    /* A header whose fork is open stays while it is. */
    if (!ad_header_needed(e) && !ux_cache_find_stream(ux_entry_vrefnum(e), ux_entry_id(e), 1)) {
        /* Only a header read as ours goes; anything else under its name
         * is someone else's and stays. */
        if (side_state(side) != 1) {
            e->header_listed = 0;
            return noErr;
        }
        if (ux_sys.unlink(side) == 0 || errno == ENOENT) {
            e->header_listed = 0;
            ux_sync_parent(side);
            return noErr;
        }
        return ioErr;
    }
    return ad_write_header(e, comment);
}

namespace {

/* The header written as ad_write_header says. A side file that no fork
 * holds open is read first without its fork (before_fork), which is all
 * that the header's entries need: most writes (a closing, a save's
 * exchange, a Finder info set again) leave the header as it is, and the
 * fork is a model's bulk. Only a header that changes is read whole, to be
 * laid out anew whole. */
OSErr write_header(ux_cache_entry *e, ConstStr255Param comment, bool before_fork)
{
    if (e->layout == kUxLayoutAppleSingle || ux_is_dir(e))
        return ioErr;
    char side[kLgPathMax];
    if (!ux_cache_side_path(e, side))
        return ioErr;
    const SInt16 vrefnum = ux_entry_vrefnum(e);
    const UInt32 id = ux_entry_id(e);
    /* While the fork is open for writing its stream is the side file, and
     * the fork's lengths are the ones the File Manager keeps. */
    FILE *open_fork = ux_cache_find_stream(vrefnum, id, 1);
    std::vector<unsigned char> old;
    struct stat st;
    int state;
    /* The side file's size, when only its part before the fork was read. */
    UInt64 whole_size = 0;
    bool partial = false;
    if (open_fork) {
        if (!read_before_fork(open_fork, old, st))
            return ioErr;
        state = old.empty() ? 0 : 1;
    } else {
        state = side_state(side);
        if (state < 0)
            return kNotOurs;
        if (state == 1 && !(before_fork ? read_side_before_fork(side, old, &whole_size) : ux_read_whole(side, old)))
            return ioErr;
        partial = state == 1 && before_fork && old.size() < whole_size;
        const char *dated = state == 1 ? side : nullptr;
        char data[kLgPathMax];
        if (!dated && ux_cache_entry_path(e, data) && ::stat(data, &st) == 0)
            dated = data;
        if (!dated || ::stat(dated, &st) != 0) {
            std::memset(&st, 0, sizeof st);
            std::int64_t seconds, micro;
            lg_base_native_time(&seconds, &micro);
            st.st_mtime = static_cast<time_t>(seconds);
            st.st_atime = st.st_mtime;
        }
    }
    std::vector<unsigned char> image = old;
    if (state == 0)
        new_header_image(image);
    header h;
    if (!parse_header(image, &h, open_fork != nullptr || partial))
        return kNotOurs;

    HFileInfo &file = e->cpb.hFileInfo;
    if (ux_mddat(e) == 0)
        ux_mddat(e) = ux_unix_to_mac(st.st_mtime);
    if (ux_crdat(e) == 0)
        ux_crdat(e) = ux_mddat(e);
    for (std::size_t i = 0; i < h.count(); ++i) {
        const UInt32 off = h.offset(i), len = h.length(i);
        switch (h.id(i)) {
        case kIdData:
            h.set_length(i, static_cast<UInt32>(file.ioFlPyLen));
            break;
        case kIdResource:
            h.set_length(i, static_cast<UInt32>(file.ioFlRLgLen));
            break;
        case kIdName:
            write_pascal_field(image, off, len, e->mac_name);
            break;
        case kIdComment:
            write_pascal_field(image, off, len, comment);
            break;
        case kIdDates: {
            /* The dates in the header's own form; the access date stays
             * as the header has it. */
            /* What the entry holds now, as far as it reaches. */
            ad_dates old;
            const bool whole = state != 0 && len >= sizeof(ad_dates);
            {
                unsigned char was[sizeof(ad_dates)] = {};
                if (state != 0 && off < image.size())
                    std::memcpy(was, image.data() + off,
                                std::min<std::size_t>({len, sizeof was, image.size() - off}));
                old = lg::load<ad_dates>(was);
            }
            ad_dates now;
            struct date_field {
                lg::BE<UInt32> ad_dates::*field;
                UInt32 mac;
            };
            const date_field fields[3] = {{&ad_dates::create, ux_crdat(e)},
                                          {&ad_dates::modify, ux_mddat(e)},
                                          {&ad_dates::backup, ux_bkdat(e)}};
            for (std::size_t d = 0; d < 3; ++d) {
                /* A date read as it stands keeps its bytes (a version-1
                 * header's dates are read in the nearer of two epochs). */
                const bool held = state != 0 && len >= 4 * (d + 1);
                const UInt32 was = old.*fields[d].field;
                now.*fields[d].field = held && read_date(was, h.version) == fields[d].mac
                                           ? was
                                           : write_date(fields[d].mac, h.version);
            }
            if (!whole) {
                now.access = h.version == kAdVersion2 ? static_cast<UInt32>(st.st_atime - kUnix2000)
                                                      : ux_unix_to_mac(st.st_atime);
            } else {
                now.access = old.access;
            }
            unsigned char buf[sizeof(ad_dates)];
            lg::store(buf, now);
            put_bytes(image, off, buf, std::min<UInt32>(len, sizeof buf));
            break;
        }
        case kIdFinder: {
            unsigned char buf[sizeof(ad_finder_file)];
            ux_finder_encode(e, buf);
            put_bytes(image, off, buf, std::min<UInt32>(len, sizeof buf));
            break;
        }
        case kIdAttributes: {
            unsigned char buf[sizeof(ad_attributes)];
            if (len >= sizeof buf)
                std::memcpy(buf, image.data() + off, sizeof buf);
            else
                std::memset(buf, 0, sizeof buf);
            ad_attributes attributes = lg::load<ad_attributes>(buf);
            attributes.flags = (attributes.flags & ~kAdAttrLocked) |
                               ((file.ioFlAttrib & kUxAttrLocked) ? kAdAttrLocked : UInt32{0});
            lg::store(buf, attributes);
            put_bytes(image, off, buf, std::min<UInt32>(len, sizeof buf));
            break;
        }
        default:
            break;
        }
    }
    put_bytes(image, kHeaderSize, h.table.data(), h.table.size());
    if (!open_fork) {
        /* Laid out anew, the file ends with its resource fork as long as
         * the header now says. */
        const UInt64 size = partial ? whole_size : image.size();
        for (std::size_t i = 0; i < h.count(); ++i)
            if (h.id(i) == kIdResource && static_cast<UInt64>(h.offset(i)) + h.length(i) > size)
                return ioErr;
    }
    if (partial) {
        if (image != old)
            return write_header(e, comment, false);
        e->header_listed = 1;
        return noErr;
    }
    const OSErr err = ux_store_image(side, open_fork, old, image);
    if (err == noErr) {
        e->header_listed = 1;
        if (image != old)
            ux_set_times(side, ux_mddat(e));
    }
    return err;
}

} // namespace

OSErr ad_write_header(ux_cache_entry *e, ConstStr255Param comment)
{
    return write_header(e, comment, true);
}

OSErr ad_set_real_name(ux_cache_entry *e, ConstStr255Param name)
{
    char side[kLgPathMax];
    if (!ux_cache_side_path(e, side))
        return noErr;
    const int state = side_state(side);
    if (state == 0)
        return noErr;
    if (state < 0)
        return kNotOurs;
    FILE *open_fork = ux_cache_find_stream(ux_entry_vrefnum(e), ux_entry_id(e), 1);
    /* As for the header's other entries: a name that stays as it is needs
     * no more than the part before the fork. */
    for (bool before_fork : {!open_fork, false}) {
        std::vector<unsigned char> old;
        UInt64 whole_size = 0;
        if (!(open_fork        ? ux_read_whole(open_fork, old)
              : before_fork    ? read_side_before_fork(side, old, &whole_size)
                               : ux_read_whole(side, old)))
            return ioErr;
        const bool partial = before_fork && old.size() < whole_size;
        header h;
        if (!parse_header(old, &h, open_fork != nullptr || partial))
            return kNotOurs;
        std::vector<unsigned char> image = old;
        for (std::size_t i = 0; i < h.count(); ++i)
            if (h.id(i) == kIdName)
                write_pascal_field(image, h.offset(i), h.length(i), name);
        if (image == old)
            return noErr;
        if (!partial)
            return ux_store_image(side, open_fork, old, image);
    }
    return noErr;
}

bool ad_header_is_empty(const char *side_path)
{
    FILE *f = ux_fopen_regular(side_path, "r");
    if (!f)
        return false;
    bool empty = false;
    header h;
    if (read_header(f, &h, false)) {
        empty = true;
        for (std::size_t i = 0; i < h.count(); ++i)
            if (h.id(i) == kIdResource && h.length(i) != 0)
                empty = false;
    }
    std::fclose(f);
    return empty;
}

void ad_set_fs_type(ux_cache_entry *e)
{
    if (!ux_is_dir(e))
        e->cpb.hFileInfo.ioFlRStBlk = static_cast<UInt16>(kAdResourceStart);
}

namespace {

/* A side file that is ours read whole (or its header and table alone),
 * with its header and the place of its resource entry; an error when the
 * file is not one. */
struct own_header {
    char side[kLgPathMax];
    std::vector<unsigned char> bytes;
    header h;
    std::size_t rsrc; /* the resource entry; h.count() when there is none */
};

OSErr read_own_header(const ux_cache_entry *e, own_header &o, bool table_only = false)
{
    if (!ux_cache_side_path(e, o.side))
        return ioErr;
    const int state = side_state(o.side);
    if (state != 1)
        return state == 0 ? OSErr{fnfErr} : kNotOurs;
    if (table_only) {
        /* The header and its table, checked against the file's size. */
        FILE *f = ux_fopen_regular(o.side, "r");
        const bool read = f && read_header(f, &o.h, false);
        if (f)
            std::fclose(f);
        if (!read)
            return kNotOurs;
    } else if (!ux_read_whole(o.side, o.bytes) || !parse_header(o.bytes, &o.h, false)) {
        return kNotOurs;
    }
    o.rsrc = o.h.count();
    for (std::size_t i = 0; i < o.h.count(); ++i)
        if (o.h.id(i) == kIdResource) {
            o.rsrc = i;
            break;
        }
    return noErr;
}

/* The bytes between the resource fork's start and the next entry;
 * 0xFFFFFFFF when nothing follows it. */
UInt32 space_behind(const header &h, std::size_t rsrc)
{
    UInt32 next = 0xFFFFFFFF;
    for (std::size_t i = 0; i < h.count(); ++i)
        if (i != rsrc && h.length(i) > 0 && h.offset(i) >= h.offset(rsrc))
            next = std::min(next, h.offset(i));
    return next == 0xFFFFFFFF ? next : next - h.offset(rsrc);
}

/* The bytes the resource fork may hold where it is: all it wants when it
 * is the last thing in the file, else up to the next entry; nothing when
 * there is no fork or its place does not fit the catalog's 16 bits. */
UInt32 room_of(const header &h, std::size_t rsrc)
{
    if (rsrc >= h.count() || h.offset(rsrc) > 0xFFFF)
        return 0;
    return space_behind(h, rsrc);
}

} // namespace

OSErr ad_fork_room(ux_cache_entry *e, UInt32 *room)
{
    /* The room behind the fork is in the entry table alone. */
    own_header o;
    if (OSErr err = read_own_header(e, o, true))
        return err;
    const header &h = o.h;
    const std::size_t rsrc = o.rsrc;
    *room = room_of(h, rsrc);
    if (rsrc < h.count() && h.offset(rsrc) <= 0xFFFF)
        e->cpb.hFileInfo.ioFlRStBlk = static_cast<UInt16>(h.offset(rsrc));
    return noErr;
}

OSErr ad_prepare_fork_for_writing(ux_cache_entry *e, UInt32 length)
{
    own_header o;
    if (OSErr err = read_own_header(e, o))
        return err;
    const char *side = o.side;
    const std::vector<unsigned char> &old = o.bytes;
    const header &h = o.h;
    const std::size_t rsrc = o.rsrc;
    if (room_of(h, rsrc) == 0xFFFFFFFF) {
        e->cpb.hFileInfo.ioFlRStBlk = static_cast<UInt16>(h.offset(rsrc));
        return noErr;
    }

    /* Lay the file out again, as a new file put in the old one's place:
     * header, entry table (with a resource entry), every other entry's
     * data in table order, then the fork. */
    const std::size_t count = h.count() + (rsrc == h.count() ? 1 : 0);
    header out;
    out.table.assign(count * kEntrySize, 0);
    std::vector<unsigned char> image(old.begin(), old.begin() + kHeaderSize);
    {
        ad_header fixed = lg::load<ad_header>(image.data());
        fixed.count = static_cast<UInt16>(count);
        lg::store(image.data(), fixed);
    }
    image.resize(kHeaderSize + out.table.size());
    std::size_t j = 0;
    for (std::size_t i = 0; i < h.count(); ++i) {
        if (i == rsrc)
            continue;
        std::memcpy(&out.table[j * kEntrySize], &h.table[i * kEntrySize], kEntrySize);
        out.set_offset(j, static_cast<UInt32>(image.size()));
        image.insert(image.end(), old.begin() + h.offset(i), old.begin() + h.offset(i) + h.length(i));
        ++j;
    }
    if (image.size() > 0xFFFF)
        return ioErr;
    const UInt32 at = static_cast<UInt32>(image.size());
    {
        ad_entry fork;
        fork.id = kIdResource;
        fork.offset = at;
        out.set_entry(j, fork);
    }
    /* The fork as long as its open paths have it, within its place. */
    const UInt32 keep = rsrc < h.count() ? std::min<UInt32>(length, std::min<UInt64>(space_behind(h, rsrc), old.size() - h.offset(rsrc))) : 0;
    out.set_length(j, keep);
    if (keep > 0)
        image.insert(image.end(), old.begin() + h.offset(rsrc), old.begin() + h.offset(rsrc) + keep);
    std::memcpy(image.data() + kHeaderSize, out.table.data(), out.table.size());
    if (OSErr err = ux_replace_file(side, image.data(), image.size()))
        return err;
    e->cpb.hFileInfo.ioFlRStBlk = static_cast<UInt16>(at);
    return noErr;
}
