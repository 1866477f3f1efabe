/* The Unix file system's inside: the drive it makes, its open forks, the
 * directory cache that gives Unix directories a catalog, the side-file layout
 * selector with its name mapping, and the four side-file layouts. */
#ifndef LORVO_FILES_FILES_INTERNAL_H
#define LORVO_FILES_FILES_INTERNAL_H

#include "toolbox/files/fs_records.h"

#include <cstddef>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

constexpr OSType ux_four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8 | static_cast<OSType>(static_cast<unsigned char>(s[3]));
}
/* What a Unix file is to the Mac until told otherwise. */
constexpr OSType kUxTypeText = ux_four_cc("TEXT");
constexpr OSType kUxCreatorUnix = ux_four_cc("UNIX");

/* ---- Unix drives and forks ------------------------------------------------ */

/* Side-file layouts. */
enum : UInt32 {
    kUxLayoutNone = 0,
    kUxLayoutAppleDouble = 1,
    kUxLayoutAppleSingle = 2,
    kUxLayoutKAShare = 3,
    kUxLayoutEtherShare = 4,
    kUxLayoutPartner = 5,
};

struct ux_drive {
    lg_drive d;
    VCB image;     /* what the volume's VCB is filled from at mount */
    UInt32 layout; /* the volume's side-file layout; 0: from the configuration */
};

/* An open fork: the native handle of an FCB is its index in the fork table
 * (from 1). The stream is found again through the cache at every use, so a
 * fork whose volume went away fails instead of using a closed stream. */
struct ux_fork {
    SInt16 vrefnum;
    UInt32 file_id;
    UInt8 resource;
    UInt8 has_stream;
    UInt8 translate;
    /* Byte offset of the fork inside its Unix file, as the catalog gave it
     * once the fork was laid out for this open; the FCB's start field is
     * set from it at every transfer. */
    UInt32 base;
    /* Space was reserved behind the logical end since the last flush. */
    UInt8 reserved;
    /* The bytes the fork may hold where it is without overwriting what
     * follows it in its file; 0xFFFFFFFF when nothing does. */
    UInt32 room;
    Ptr image;
    SInt32 image_size;
};

ux_drive *ux_drive_for_vrefnum(SInt16 vrefnum);
/* Allocation-block figures from statvfs figures: the block size doubles
 * and both counts halve until each fits 31,744. */
void ux_space_figures(std::uint64_t block_size, std::uint64_t total, std::uint64_t available, UInt32 *al_blk_siz,
                      UInt16 *nm_al_blks, UInt16 *free_bks);
/* Moves a Unix file: rename, or across file systems a copy made here and
 * the source removed. 0, -122 (invalid), -37 (not a directory), -36. */
OSErr ux_move_file(const char *from, const char *to);
/* Decodes an escape at text (the escape character, then two hexadecimal
 * digits) into *byte with *consumed 3, only when the byte is one the name
 * mapping escapes; otherwise *byte is the escape character and *consumed 1. */
void ux_convert_c3(const char *text, int *consumed, unsigned char *byte);

/* The Unix calls that change what a crash leaves on disk, replaceable by
 * tests that inject a failure or stop the process at any one of them. */
struct ux_unix_calls {
    int (*rename)(const char *from, const char *to);
    /* Swaps two names at once; -1 with EINVAL (or ENOSYS) where the file
     * system cannot. */
    int (*exchange)(const char *a, const char *b);
    int (*fsync)(int fd);
    int (*unlink)(const char *path);
    /* A write into a file that is in its place (one a crash leaves). */
    ssize_t (*pwrite)(int fd, const void *bytes, std::size_t n, off_t at);
};
extern ux_unix_calls ux_sys;

/* An open fork's stream whose changes go to a new copy of its file beside
 * it until the copy, flushed, takes the file's place: a crash between two
 * writes leaves the old file whole. Every open path of the fork holds the
 * one stream, so all of them reach the copy and then the file in place.
 * Begin makes the copy (dskFulErr when there is no room for it; nothing is
 * done for a stream not open for writing, or one that no longer reaches
 * the file at path); commit flushes the copy and puts it at path (a stream
 * without a copy is only flushed); end commits, and drops the copy when it
 * cannot take its place (always, with no path). */
OSErr ux_shadow_begin(FILE *stream, const char *path);
bool ux_shadowed(FILE *stream);
OSErr ux_shadow_commit(FILE *stream, const char *path);
OSErr ux_shadow_end(FILE *stream, const char *path);

/* An open fork's stream of a new file that its program made and that
 * replaces nothing until the program puts it in place (a save's new file):
 * a crash leaves only that file, which the program knows for its own, and
 * every file it would replace whole. Its changes go straight to it, with
 * no copy (a shadow is not begun) and no flush of their own; its last
 * close flushes it once (end: false when that flush fails). Moved: the
 * fork's stream was opened again. */
void ux_new_file_begin(FILE *stream);
bool ux_new_file(FILE *stream);
void ux_new_file_moved(FILE *from, FILE *to);
OSErr ux_new_file_end(FILE *stream);

/* Opens a path only when it names a regular file (through symbolic links):
 * a FIFO, socket, device or folder answers -1 with errno set, and is never
 * opened, so that nothing waits on it. */
int ux_open_regular(const char *path, int flags, mode_t mode = 0666);
/* The same as a stream: mode "r" or "r+". */
FILE *ux_fopen_regular(const char *path, const char *mode);
/* 1 regular file, 0 absent, -1 anything else or unreadable (errno set). */
int ux_regular_file(const char *path);
/* Flushes a file (by path) or a folder to the disk; true when done. */
bool ux_sync_path(const char *path);
bool ux_sync_parent(const char *path);
/* Reserves the bytes [from, to) of an open file on the disk without
 * changing its size, falling back to a check of the free space where the
 * file system cannot reserve; 0 or -34. */
OSErr ux_reserve(int fd, off_t from, off_t to);
/* Whether the process's file-size limit lets a file reach to bytes: one
 * asked to grow past it would get SIGXFSZ. */
bool ux_size_allowed(off_t to);
/* The code of a failed write: a full disk, a quota or a file-size limit is
 * -34, anything else -36. */
OSErr ux_write_error_code(int error);
/* Writes a new file beside path with the given bytes, flushes it and puts
 * it in path's place (keeping path's mode when it exists). */
OSErr ux_replace_file(const char *path, const void *bytes, std::size_t n);

/* The whole of a file, through an open stream or by its path; false when
 * it cannot be read. */
bool ux_read_whole(FILE *f, std::vector<unsigned char> &out);
bool ux_read_whole(const char *path, std::vector<unsigned char> &out);
/* Writes a side file's new bytes (old: what it holds now): nothing when no
 * byte changed; while its fork is open for writing (open_fork, the stream
 * that must go on reaching it), only the bytes that changed, in place;
 * otherwise as a new file put in the old one's place. */
OSErr ux_store_image(const char *side, FILE *open_fork, const std::vector<unsigned char> &old,
                     const std::vector<unsigned char> &image);

/* Exchanges, as one step to a crash, the contents of two lists of paths:
 * a[i] and b[i] swap names (b[i] nil: a[i] is renamed to to[i]). A record
 * beside the first path lets the next listing of its folder finish an
 * exchange that a crash cut short. */
struct ux_swap {
    const char *a;
    const char *b;  /* nil: a rename of a to to */
    const char *to;
};
OSErr ux_exchange_paths(const ux_swap *swaps, std::size_t count);
/* True for the name of such a record; the listing finishes or drops it
 * and never shows it. */
bool ux_is_exchange_record(const char *unix_name);
void ux_recover_exchanges(const char *directory);

/* ---- Directory cache ------------------------------------------------------- */

struct ux_cache_entry {
    CInfoPBRec cpb; /* hFileInfo for a file, dirInfo for a directory */
    Str255 comment;
    Str63 mac_name;
    char unix_name[96];
    const char *unix_name_ptr; /* unix_name, or the volume's native path for the root */
    ux_cache_entry **children; /* sorted by name; nil when empty */
    UInt32 child_count;
    UInt32 child_capacity;
    ux_cache_entry *parent; /* nil for the root */
    SInt64 stamp;           /* change time in nanoseconds last seen; 0: stale */
    UInt32 last_check;      /* TickCount at the last refresh */
    UInt8 flags;            /* bit 0 TEXT translation decided, bit 1 translate */
    UInt32 layout;
    /* What the directory's last listing saw (directories): bit 0 ".rsrc",
     * bit 1 ".HSancillary", bit 2 ".HSResource", bit 7 the hints are valid.
     * Layouts whose side files cannot exist need not be looked for. */
    UInt8 side_hints;
    /* A file's AppleDouble header was in the listing of its directory. */
    UInt8 header_listed;
};

enum : UInt8 {
    kUxHintRsrc = 0x01,
    kUxHintAncillary = 0x02,
    kUxHintHSResource = 0x04,
    kUxHintValid = 0x80,
};
enum : UInt8 { kUxFlagDecided = 0x01, kUxFlagTranslate = 0x02 };
enum : SInt8 { kUxAttrLocked = 0x01, kUxAttrDirectory = 0x10 };

/* The catalog record of an entry is a file's or a folder's form of
 * CInfoPBRec; the two place the Finder information and the dates apart, so
 * every field that both have is reached through these. */
inline bool ux_is_dir(const ux_cache_entry *e)
{
    return (e->cpb.hFileInfo.ioFlAttrib & kUxAttrDirectory) != 0;
}
inline UInt32 ux_entry_id(const ux_cache_entry *e)
{
    return ux_is_dir(e) ? static_cast<UInt32>(e->cpb.dirInfo.ioDrDirID) : static_cast<UInt32>(e->cpb.hFileInfo.ioDirID);
}
inline SInt16 ux_entry_vrefnum(const ux_cache_entry *e)
{
    return e->cpb.hFileInfo.ioVRefNum;
}
inline UInt32 ux_parent_id(const ux_cache_entry *e)
{
    return ux_is_dir(e) ? static_cast<UInt32>(e->cpb.dirInfo.ioDrParID) : static_cast<UInt32>(e->cpb.hFileInfo.ioFlParID);
}
inline UInt16 ux_fdflags(const ux_cache_entry *e)
{
    return ux_is_dir(e) ? e->cpb.dirInfo.ioDrUsrWds.frFlags : e->cpb.hFileInfo.ioFlFndrInfo.fdFlags;
}
inline void ux_set_fdflags(ux_cache_entry *e, UInt16 flags)
{
    if (ux_is_dir(e))
        e->cpb.dirInfo.ioDrUsrWds.frFlags = flags;
    else
        e->cpb.hFileInfo.ioFlFndrInfo.fdFlags = flags;
}
inline OSType ux_type(const ux_cache_entry *e)
{
    return ux_is_dir(e) ? 0 : e->cpb.hFileInfo.ioFlFndrInfo.fdType;
}
inline OSType ux_creator(const ux_cache_entry *e)
{
    return ux_is_dir(e) ? 0 : e->cpb.hFileInfo.ioFlFndrInfo.fdCreator;
}
inline UInt32 &ux_crdat(ux_cache_entry *e)
{
    return ux_is_dir(e) ? e->cpb.dirInfo.ioDrCrDat : e->cpb.hFileInfo.ioFlCrDat;
}
inline UInt32 &ux_mddat(ux_cache_entry *e)
{
    return ux_is_dir(e) ? e->cpb.dirInfo.ioDrMdDat : e->cpb.hFileInfo.ioFlMdDat;
}
inline UInt32 &ux_bkdat(ux_cache_entry *e)
{
    return ux_is_dir(e) ? e->cpb.dirInfo.ioDrBkDat : e->cpb.hFileInfo.ioFlBkDat;
}
/* Switches an entry between the file and the folder form; the fields that
 * only one form has are cleared. */
void ux_entry_set_kind(ux_cache_entry *e, bool directory);
/* The Finder information and the extended Finder information as the side
 * files keep them: 32 bytes, big-endian, field by field. */
void ux_finder_encode(const ux_cache_entry *e, unsigned char out[32]);
/* Takes the first n (at most 32) bytes of that form. */
void ux_finder_decode(ux_cache_entry *e, const unsigned char *in, std::size_t n);

/* Bytes of a fork's file read ahead for the File Manager's reads, which
 * come a line or a resource at a time: one read of the file serves the
 * following ones. They are what the file held when they were read: every
 * other use of the stream (a write, a change of size, a side file's header
 * read or rewritten through it, the stream reopened) drops them, so a read
 * never sees bytes older than the last change made through this layer. */
constexpr std::size_t kUxReadAhead = 64 * 1024;
struct ux_read_ahead {
    char *bytes;           /* kUxReadAhead bytes, made at the first read */
    FILE *stream;          /* the stream they were read through; nil when none are held */
    SInt64 start;          /* the file offset of bytes[0] */
    std::size_t length;
    std::size_t asked;     /* how much the last read ahead asked the file for */
};

struct ux_stream_pair {
    FILE *rsrc;
    FILE *data;
    SInt16 rsrc_count;
    SInt16 data_count;
    UInt8 rsrc_writable;
    UInt8 data_writable;
    ux_read_ahead rsrc_ahead;
    ux_read_ahead data_ahead;
};

OSErr ux_cache_init();
OSErr ux_cache_add_volume(VCB *image, const char *native_path);
OSErr ux_cache_get_info_with_name(const FSSpec *spec, ux_cache_entry **entry);
OSErr ux_cache_get_info_with_index(const FSSpec *spec, SInt16 index, ux_cache_entry **entry);
OSErr ux_cache_get_info_with_fileid(SInt16 vrefnum, UInt32 file_id, ux_cache_entry **entry);
OSErr ux_cache_native_name(const FSSpec *spec, char *path, int resource);
OSErr ux_cache_invalidate_file(SInt16 vrefnum, UInt32 file_id, ConstStr255Param name);
OSErr ux_cache_move_entry(const FSSpec *source, const FSSpec *destination);
OSErr ux_cache_remove_entry(SInt16 vrefnum, UInt32 file_id);
OSErr ux_cache_write_cpb(SInt16 vrefnum, UInt32 file_id);
OSErr ux_cache_write_real_name_entry(SInt16 vrefnum, UInt32 file_id, ConstStr255Param name);
/* Counts an open of a fork's stream, opening it when it has none. fd, when
 * not -1, is a descriptor of the file at fd_path, open for reading and
 * writing when writable is set: a stream made for that file takes it over;
 * in every other case it is closed. */
FILE *ux_cache_open_stream(SInt16 vrefnum, UInt32 file_id, int resource, int writable, int fd = -1,
                           const char *fd_path = nullptr);
/* Opens an open fork's stream again, on the file now at its path (one that
 * was put in the old one's place). */
FILE *ux_cache_reopen_stream(SInt16 vrefnum, UInt32 file_id, int resource);
/* The stream of an open fork, without counting a new open; nil when none.
 * The caller may change the file through it: what was read ahead goes. */
FILE *ux_cache_find_stream(SInt16 vrefnum, UInt32 file_id, int resource);
/* The same stream for a read of the fork, with the bytes read ahead from
 * it; the read ahead is kept. */
FILE *ux_cache_read_stream(SInt16 vrefnum, UInt32 file_id, int resource, ux_read_ahead **ahead);
OSErr ux_cache_close_stream(SInt16 vrefnum, UInt32 file_id, int resource);
OSErr ux_cache_lock_file(const FSSpec *spec, UInt8 lock);
OSErr ux_cache_file_comment(const FSSpec *spec, StringPtr buffer, UInt8 set);
OSErr ux_cache_get_flags(SInt16 vrefnum, UInt32 file_id, UInt8 *flags);
OSErr ux_cache_set_flags(SInt16 vrefnum, UInt32 file_id, UInt8 flags);
OSErr ux_cache_clear_cache(SInt16 vrefnum);
/* The entry of a file ID without refreshing it; nil when absent. */
ux_cache_entry *ux_cache_lookup(SInt16 vrefnum, UInt32 file_id);
/* The Unix path of an entry (the root's native path, then the Unix names);
 * false when it does not fit kLgPathMax. */
bool ux_cache_entry_path(const ux_cache_entry *entry, char *path);
/* The side-file path of an entry in its layout (the volume's default when
 * it has none). */
bool ux_cache_side_path(const ux_cache_entry *entry, char *path);
/* Entries of a volume, for tests and the unmount. */
UInt32 ux_cache_entry_count(SInt16 vrefnum);

/* ---- Layout selector and name mapping ------------------------------------- */

/* One name of a directory listing. */
struct ux_dir_slot {
    char unix_name[96];
    unsigned char mac_name[64];
    UInt8 header_listed;
};

void ux_sel_init();
UInt32 ux_sel_string_to_fs_type(const char *text);
const char *ux_sel_fs_type_to_string(UInt32 layout);
UInt32 ux_sel_default_type(SInt16 vrefnum);
void ux_sel_set_fs_type(ux_cache_entry *entry, UInt32 layout);
/* Rewrites a data path into the side-file path of the layout; false when
 * the layout is unknown or the path does not fit. */
bool ux_sel_data_to_resource_path(char *path, UInt32 layout);
OSErr ux_sel_set_info(const char *path, ux_cache_entry *entry, ConstStr255Param comment, UInt32 layout);
OSErr ux_sel_set_real_name(const char *path, ux_cache_entry *entry, UInt32 layout, ConstStr255Param name);
OSErr ux_sel_clear_info(const char *path, ux_cache_entry *entry, UInt32 layout);
void ux_sel_prelim_filter_dirlist(ux_dir_slot *slots, std::size_t count);
int ux_sel_filter_filename(const char *directory, char *name, StringPtr mac_name);
void ux_sel_get_info(const char *path, int *found, struct stat *status, ux_cache_entry *entry, StringPtr comment,
                     UInt32 *layout, SInt64 stamp);
void ux_sel_read_vcb(ux_drive *drive);
/* 0, or -37 for a name that has no Unix form: empty, "." or "..", holding
 * ':', longer than 62 characters, or whose escaped form passes 95. */
OSErr ux_sel_mac_to_unix_name(ConstStr255Param mac_name, char *unix_name, SInt16 vrefnum, UInt32 layout);
OSErr ux_sel_unix_to_mac_name(const char *unix_name, StringPtr mac_name);

enum : std::size_t { kUxUnixNameMax = 95, kUxMacNameMax = 62 };

/* ---- AppleDouble and AppleSingle ----------------------------------------- */

enum : UInt32 {
    kAdMagicDouble = 0x00051607,
    kAdMagicSingle = 0x00051600,
    kAdVersion1 = 0x00010000,
    kAdVersion2 = 0x00020000,
    kAd2000Offset = 0xB492F400, /* seconds from 1904 to 2000 */
    kAdUnknownDate = 0x80000000,
};
enum : UInt32 { kAdResourceStart = 438 };

void ad_init();
int ad_data_to_resource_path(char *path);
int ad_validate(const char *path, ux_cache_entry *entry, int *has_content, SInt64 *mtime);
void ad_prelim_filter_dirlist(ux_dir_slot *slots, std::size_t count);
int ad_filter_filename(const char *directory, char *name, int *cont);
int ad_read_vcb(const char *native_path, VCB *image);
void ad_get_info(const char *path, ux_cache_entry *entry, StringPtr comment);
OSErr ad_set_info(const char *path, ux_cache_entry *entry, ConstStr255Param comment);
/* Writes the header whatever it holds (creating it when missing). */
OSErr ad_write_header(ux_cache_entry *entry, ConstStr255Param comment);
OSErr ad_set_real_name(ux_cache_entry *entry, ConstStr255Param name);
/* True for an empty file, or a valid AppleDouble header whose resource fork
 * is empty. */
bool ad_header_is_empty(const char *side_path);
void ad_set_fs_type(ux_cache_entry *entry);
/* False for a file that a plain Unix file describes whole: type 'TEXT',
 * creator 'UNIX', no resource fork, no comment, and Finder information
 * that is all zero but for the invisible flag (which the Unix name and
 * permissions give). */
bool ad_header_needed(const ux_cache_entry *entry);
/* When a resource fork opened for writing must grow past what its place
 * holds: a header written elsewhere whose fork is followed by other entries
 * (or that has none) is laid out again with the fork last, as a new file
 * put in its place, the fork length bytes long. 0, -36 (not a header of
 * ours) or -43. */
OSErr ad_prepare_fork_for_writing(ux_cache_entry *entry, UInt32 length);
/* The bytes the resource fork may hold at its place (all it wants when it
 * is last; the fork's start is set in the entry); the header is left as it
 * is. 0, -36 or -43. */
OSErr ad_fork_room(ux_cache_entry *entry, UInt32 *room);

/* ---- K-ASHARE, ETHERSHARE, PARTNER --------------------------------------- */

enum : UInt32 { kHeliosMagic = 0x03681093, kKaRecordVersion = 8139 };
enum : std::size_t { kKaRecordSize = 300, kSidePrefixSize = 512 };

void ka_init();
int ka_filter_filename(const char *directory, char *name, int *cont);
int ka_validate(const char *path, ux_cache_entry *entry, int *has_content, SInt64 *mtime);
bool ka_data_to_resource_path(char *path);
void ka_get_info(const char *path, int found, const struct stat *status, ux_cache_entry *entry, StringPtr comment);
OSErr ka_set_info(const char *path, ux_cache_entry *entry, ConstStr255Param comment);
OSErr ka_set_real_name(const char *path, ux_cache_entry *entry, ConstStr255Param name);
OSErr ka_clear_info(const char *path, ux_cache_entry *entry);
void ka_set_fs_type(ux_cache_entry *entry);

int helios_read_vcb(const char *native_path, VCB *image);
int helios_filter_filename(const char *directory, char *name, int *cont);
int helios_validate(const char *path, ux_cache_entry *entry, int *has_content, SInt64 *mtime);
bool helios_data_to_resource_path(char *path);
void helios_get_info(const char *path, ux_cache_entry *entry, StringPtr comment);
OSErr helios_set_info(const char *path, ux_cache_entry *entry, ConstStr255Param comment);
void helios_set_fs_type(ux_cache_entry *entry);

int ipt_read_vcb(const char *native_path, VCB *image);
int ipt_filter_filename(const char *directory, char *name, int *cont);
int ipt_validate(const char *path, ux_cache_entry *entry, int *has_content, SInt64 *mtime);
bool ipt_data_to_resource_path(char *path);
void ipt_get_info(const char *path, ux_cache_entry *entry, StringPtr comment);
OSErr ipt_set_info(const char *path, ux_cache_entry *entry, ConstStr255Param comment);
OSErr ipt_set_real_name(const char *path, ux_cache_entry *entry, ConstStr255Param name);
void ipt_set_fs_type(ux_cache_entry *entry);

/* Whether the file at a side path is a side file of the entry's layout
 * that this layer may rewrite or delete: 1 yes, 0 nothing there, -1
 * something else (a user's own file, a damaged header, a folder, a FIFO). */
int ux_side_file_is_own(const ux_cache_entry *entry, const char *side_path);
/* The same for an AppleDouble header. */
int ad_side_state(const char *side_path);

/* Makes the side directory holding path's side file when it is missing,
 * with the mode of the file's own directory (0777 less the umask when that
 * cannot be read). */
bool ux_side_make_directory(const char *side_path);

/* ---- Shared helpers --------------------------------------------------------- */

/* The configuration text of a volumes key: its current value, else its
 * default, else "". */
const char *ux_config(int key);
/* A Unix time in nanoseconds. */
SInt64 ux_stat_ctime_ns(const struct stat *st);
SInt64 ux_stat_mtime_ns(const struct stat *st);
/* Mac seconds from Unix seconds and back (32-bit wrap). */
UInt32 ux_unix_to_mac(SInt64 unix_seconds);
SInt64 ux_mac_to_unix(UInt32 mac_seconds);
/* Sets a file's access and modification times to a Mac date (not 0). */
void ux_set_times(const char *path, UInt32 mac_date);
/* TickCount through the trap. */
UInt32 ux_ticks();
/* The directory part of a path (no trailing '/'), "/" for the root. */
bool ux_dirname(const char *path, char *dir);
const char *ux_basename(const char *path);
/* Reads or writes exactly n bytes at an offset of a stream; false on a
 * failed seek or a short transfer. */
bool ux_pread(FILE *f, long offset, void *buffer, std::size_t n);
bool ux_pwrite(FILE *f, long offset, const void *buffer, std::size_t n);

#endif
