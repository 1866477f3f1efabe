/* The file-system switch: finds the operation table of a volume or drive and
 * calls it; makes drives for native paths; converts between native paths
 * and FSSpecs. */
#include "toolbox/files/files.h"
#include "toolbox/files/files_internal.h"
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/osutil.h"

#include <mac/Files.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Routes each File Manager call to the file system that owns the volume: a vRefNum leads through
// VCBQHdr to a VCB, the VCB to its drive on DrvQHdr, and the drive's vector to the function to
// call. This list gives each table its number and ends with nil, which the loops over it rely on.
// Making a drive picks the table from what stands at the native path, and records the canonical
// path by which later paths are matched to that drive. The path conversions build on this: they
// find or make the drive, mount it, and turn the rest of the path into a Mac partial path.
// lg_foreign_init must run first, since it reads the expand flag and calls each table's init.
const foreign_vector *const foreign_vector_table[] = {&ux_vector, &hfs_vector, nullptr};

// When 1, drives and full paths are made from the canonical spelling of a path. When 0, an
// absolute path keeps the spelling it was given, apart from a translated tilde.
UInt8 lg_foreign_expand_path = 0;

lg_drive *lg_drive_of(DrvQEl *el)
{
    if (!el)
        return nullptr;
    // The queue links point at the embedded el, not at the start of the record, so the offset of
    // el is taken off again. This holds only for elements that live inside an lg_drive; a bare
    // DrvQEl on DrvQHdr would give a pointer to foreign memory.
    return reinterpret_cast<lg_drive *>(reinterpret_cast<char *>(el) - offsetof(lg_drive, el));
}

lg_drive *lg_foreign_drive_for_number(SInt16 drive_number)
{
    // 0 means no drive. drive_of_vcb can arrive here with 0 when a VCB names none.
    if (drive_number == 0)
        return nullptr;
    for (QElemPtr q = DrvQHdr.qHead; q; q = q->qLink) {
        // The cast works because qLink and qType come first in DrvQEl, as they do in a queue
        // element.
        DrvQEl *el = reinterpret_cast<DrvQEl *>(q);
        if (el->dQDrive == drive_number)
            return lg_drive_of(el);
    }
    return nullptr;
}

VCB *lg_foreign_vcb_for_vrefnum(SInt16 vrefnum)
{
    // 0 is never a volume's own number here, so a spec without a volume ends as nsvErr in the
    // callers rather than matching a VCB whose number is still unset.
    if (vrefnum == 0)
        return nullptr;
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
        VCB *vcb = reinterpret_cast<VCB *>(q);
        if (vcb->vcbVRefNum == vrefnum)
            return vcb;
    }
    return nullptr;
}

namespace {

lg_drive *drive_of_vcb(const VCB *vcb)
{
    // A VCB with drive number 0 is still tied to its drive through vcbDRefNum, which then holds
    // the number negated: vcbDrvNum 0 and vcbDRefNum -3 give drive 3. With both 0 the lookup
    // answers nil.
    SInt16 number = vcb->vcbDrvNum != 0 ? vcb->vcbDrvNum : static_cast<SInt16>(-vcb->vcbDRefNum);
    return lg_foreign_drive_for_number(number);
}

const foreign_vector *table_of_fcb(const FCB *fcb)
{
    // A nil FCB and one without a volume both answer nil, which LG_FCB_CALL turns into nsvErr.
    if (!fcb || !fcb->fcbVPtr)
        return nullptr;
    return lg_foreign_vcb_drive(fcb->fcbVPtr->vcbVRefNum);
}

const foreign_vector *table_of_drive(const lg_drive *drive)
{
    return drive ? drive->vector : nullptr;
}

/* The file-system number of a table, 0 when it is not in the list. */
SInt16 fs_number_of(const foreign_vector *table)
{
    // Numbers start at 1 so that 0 can stand for "not in the list": ux_vector is 1, hfs_vector is
    // 2.
    for (int i = 0; foreign_vector_table[i]; ++i)
        if (foreign_vector_table[i] == table)
            return static_cast<SInt16>(i + 1);
    return 0;
}

/* True when prefix is path itself or one of its directories. */
bool is_path_prefix(const char *prefix, const char *path)
{
    std::size_t n = std::strlen(prefix);
    // An empty prefix would match every path, so it is refused.
    if (n == 0 || std::strncmp(prefix, path, n) != 0)
        return false;
    // The root already ends in its slash, so the boundary test below would fail for it: in "/usr"
    // the character after "/" is 'u'.
    if (n == 1 && prefix[0] == '/')
        return true;
    // The match must end at a whole name: "/home/ab" holds "/home/ab/x" but not "/home/abc", where
    // the next character is 'c'.
    return path[n] == '\0' || path[n] == '/';
}

} // namespace

const foreign_vector *lg_foreign_vcb_drive(SInt16 vrefnum)
{
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    if (!vcb)
        return nullptr;
    // Nil covers both an unknown vRefNum and a volume whose drive is no longer on the queue;
    // callers answer nsvErr for either.
    return table_of_drive(drive_of_vcb(vcb));
}

/* ---- Plain dispatch --------------------------------------------------------- */

#define LG_SPEC_CALL(slot, spec, ...)                                    \
    do {                                                                 \
        if (!(spec))                                                     \
            return nsvErr;                                               \
        const foreign_vector *t = lg_foreign_vcb_drive((spec)->vRefNum); \
        if (!t)                                                          \
            return nsvErr;                                               \
        return t->slot(__VA_ARGS__);                                     \
    } while (0)

// Both macros return from the function that uses them, so nothing after them runs. They check the
// table but not the slot, so every table must fill each slot reached this way. The arguments after
// the second are what the slot receives, which is why spec or fcb is passed twice.
#define LG_FCB_CALL(slot, fcb, ...)                   \
    do {                                              \
        const foreign_vector *t = table_of_fcb(fcb);  \
        if (!t)                                       \
            return nsvErr;                            \
        return t->slot(__VA_ARGS__);                  \
    } while (0)

OSErr lg_foreign_create_file(const FSSpec *spec)
{
    LG_SPEC_CALL(create_file, spec, spec);
}

OSErr lg_foreign_create_folder(const FSSpec *spec)
{
    LG_SPEC_CALL(create_folder, spec, spec);
}

OSErr lg_foreign_delete_file(const FSSpec *spec)
{
    LG_SPEC_CALL(delete_file, spec, spec);
}

OSErr lg_foreign_delete_folder(const FSSpec *spec)
{
    LG_SPEC_CALL(delete_folder, spec, spec);
}

OSErr lg_foreign_exchange_data(const FSSpec *spec1, const FSSpec *spec2)
{
    // Only the first spec chooses the table, and the macro checks only that one for nil, so the
    // second is checked here.
    if (!spec2)
        return paramErr;
    LG_SPEC_CALL(exchange_data, spec1, spec1, spec2);
}

OSErr lg_foreign_file_read(FCB *fcb, void *buffer, SInt32 *count)
{
    LG_FCB_CALL(file_read, fcb, fcb, buffer, count);
}

OSErr lg_foreign_file_write(FCB *fcb, const void *buffer, SInt32 *count)
{
    LG_FCB_CALL(file_write, fcb, fcb, buffer, count);
}

OSErr lg_foreign_file_allocate(FCB *fcb, SInt32 count, SInt32 *actual)
{
    LG_FCB_CALL(file_allocate, fcb, fcb, count, actual);
}

OSErr lg_foreign_file_set_eof(FCB *fcb, UInt32 eof)
{
    LG_FCB_CALL(file_set_eof, fcb, fcb, eof);
}

OSErr lg_foreign_file_lock(const FSSpec *spec, UInt8 lock)
{
    LG_SPEC_CALL(file_lock, spec, spec, lock);
}

OSErr lg_foreign_file_comment(const FSSpec *spec, StringPtr buffer, UInt8 set)
{
    LG_SPEC_CALL(file_comment, spec, spec, buffer, set);
}

OSErr lg_foreign_rename_file(const FSSpec *spec, const FSSpec *destination)
{
    // The volume of the old name chooses the table; the destination is merely handed on, so its
    // nil check has to stand here.
    if (!destination)
        return paramErr;
    LG_SPEC_CALL(rename_file, spec, spec, destination);
}

OSErr lg_foreign_get_cat_info(const FSSpec *spec, SInt16 index, CInfoPBRec *info)
{
    LG_SPEC_CALL(get_cat_info, spec, spec, index, info);
}

OSErr lg_foreign_set_cat_info(const FSSpec *spec, const CInfoPBRec *info)
{
    LG_SPEC_CALL(set_cat_info, spec, spec, info);
}

OSErr lg_foreign_force_fstat(const FSSpec *spec)
{
    LG_SPEC_CALL(force_fstat, spec, spec);
}

#undef LG_SPEC_CALL
#undef LG_FCB_CALL

OSErr lg_foreign_vol_get_info(VCB *vcb, lg_drive *drive, UInt8 flag)
{
    if (!vcb)
        return nsvErr;
    // The table is found through the VCB, not through the drive argument, which is passed on as it
    // came.
    const foreign_vector *t = lg_foreign_vcb_drive(vcb->vcbVRefNum);
    if (!t)
        return nsvErr;
    return t->vol_get_info(vcb, drive, flag);
}

OSErr lg_foreign_vol_flush(VCB *vcb, lg_drive *drive)
{
    if (!vcb)
        return nsvErr;
    const foreign_vector *t = lg_foreign_vcb_drive(vcb->vcbVRefNum);
    if (!t)
        return nsvErr;
    return t->vol_flush(vcb, drive);
}

OSErr lg_foreign_vol_eject(VCB *vcb, lg_drive *drive)
{
    // Here the table comes from the drive, so the VCB is not looked at before the file system gets
    // it.
    const foreign_vector *t = table_of_drive(drive);
    if (!t)
        return nsvErr;
    return t->vol_eject(vcb, drive);
}

OSErr lg_foreign_vol_unlock(lg_drive *drive)
{
    const foreign_vector *t = table_of_drive(drive);
    if (!t)
        return nsvErr;
    return t->vol_unlock(drive);
}

OSErr lg_foreign_format_drive(lg_drive *drive)
{
    const foreign_vector *t = table_of_drive(drive);
    if (!t)
        return nsvErr;
    return t->format_drive(drive->native_path);
}

const char *lg_foreign_volume_default_format(lg_drive *drive, const char *value)
{
    const foreign_vector *t = table_of_drive(drive);
    if (!t)
        return nullptr;
    return t->volume_default_format(drive, value);
}

/* ---- Calls with more to them ------------------------------------------------ */

OSErr lg_foreign_init()
{
    const char *expand = ux_config(kLgVolExpandPath);
    // Only the first letter counts: a value starting with F or f turns expansion off, and anything
    // else turns it on.
    lg_foreign_expand_path = (expand[0] == 'F' || expand[0] == 'f') ? 0 : 1;
    for (int i = 0; foreign_vector_table[i]; ++i)
        foreign_vector_table[i]->init();
    return noErr;
}

// Shared by all file systems and meaningful only straight after an open that gave no fork;
// lg_foreign_file_open clears it before each attempt to open a fork.
OSErr lg_foreign_open_error = noErr;

OSErr lg_foreign_file_open(FCB *fcb, SInt8 permission, Ptr image, SInt32 image_size)
{
    if (!fcb || !fcb->fcbVPtr || fcb->fcbVPtr->vcbVRefNum == 0)
        return nsvErr;
    const foreign_vector *t = lg_foreign_vcb_drive(fcb->fcbVPtr->vcbVRefNum);
    if (!t)
        return nsvErr;
    FSSpec spec{};
    // The file is named by the FCB's own volume, directory and name, so these fields must be
    // filled in before the open.
    spec.vRefNum = fcb->fcbVPtr->vcbVRefNum;
    spec.parID = static_cast<SInt32>(fcb->fcbDirID);
    std::memcpy(spec.name, fcb->fcbCName, sizeof spec.name);
    // The length byte is held to the 63 characters a Str63 has room for.
    if (spec.name[0] > 63)
        spec.name[0] = 63;
    const UInt8 resource = (fcb->fcbFlags & kLgFcbResource) ? 1 : 0;
    UInt32 handle = 0;
    // Cleared once, before both tries, so an old reason is not reported for this fork. A reason
    // set by the failed write try survives into the read try and is answered if that fails too.
    lg_foreign_open_error = noErr;
    // Write access is tried first, without the image. If it fails, the flag is dropped and the
    // fork is opened for reading instead, so the call can answer noErr for a read-only fork; a
    // caller that needs to write must look at kLgFcbWriteAccess afterwards.
    if (fcb->fcbFlags & kLgFcbWriteAccess) {
        handle = t->file_open(&spec, resource, permission, nullptr, 0);
        if (handle == 0)
            fcb->fcbFlags &= static_cast<UInt16>(~kLgFcbWriteAccess);
    }
    if (handle == 0)
        handle = t->file_open(&spec, resource, fsRdPerm, image, image_size);
    // Stored even when it is 0, so a failed open leaves no old handle in the FCB.
    fcb->fcbNative = handle;
    if (handle > 0)
        return noErr;
    return lg_foreign_open_error != noErr ? lg_foreign_open_error : OSErr{fnfErr};
}

OSErr lg_foreign_file_flush(FCB *fcb)
{
    if (!fcb)
        return rfNumErr;
    // A fork with nothing written needs no flush, so this succeeds even when its volume can no
    // longer be found.
    if (!(fcb->fcbFlags & kLgFcbWritten))
        return noErr;
    const foreign_vector *t = table_of_fcb(fcb);
    if (!t)
        return nsvErr;
    OSErr err = t->file_flush(fcb);
    /* A flush that failed is tried again by the next one. */
    if (err == noErr)
        fcb->fcbFlags &= static_cast<UInt16>(~kLgFcbWritten);
    return err;
}

OSErr lg_foreign_file_close(FCB *fcb)
{
    if (!fcb)
        return rfNumErr;
    const foreign_vector *t = table_of_fcb(fcb);
    OSErr err = t ? t->file_close(fcb) : OSErr{nsvErr};
    // The handle is cleared whatever the close answered, so it cannot be used or closed a second
    // time. The FCB itself stays allocated; releasing it is left to the caller.
    fcb->fcbNative = 0;
    return err;
}

OSErr lg_foreign_vol_unmount(VCB *vcb, lg_drive *drive)
{
    const foreign_vector *t = table_of_drive(drive);
    if (!t)
        return nsvErr;
    // The file system goes first, while the drive is still whole and on the queue. If it refuses,
    // nothing here has changed and the volume can go on being used.
    OSErr err = t->vol_unmount(vcb, drive);
    if (err != noErr)
        return err;
    // Without the keep bit the drive ends here. It leaves the queue before its memory is freed, or
    // a walk over DrvQHdr would follow a dead link, and its number is given back while el can
    // still be read. After noErr the caller must not touch the drive pointer unless the bit was
    // set.
    if (!(drive->status[kLgDriveKeep] & 1)) {
        lg_osutil_dequeue(reinterpret_cast<QElemPtr>(&drive->el), &DrvQHdr);
        lg_foreign_dispose_drivenum(drive->el.dQDrive);
        std::free(drive->native_path);
        std::free(drive->canonical_path);
        std::free(drive);
    }
    return noErr;
}

OSErr lg_foreign_zero_drive(lg_drive *drive, ConstStr255Param name)
{
    const foreign_vector *t = table_of_drive(drive);
    if (!t)
        return nsvErr;
    // The name is copied because the caller's string is const and may have to change. A nil name
    // becomes an empty one.
    Str255 copy{};
    if (name)
        std::memcpy(copy, name, static_cast<std::size_t>(name[0]) + 1);
    // A colon separates names in a Mac path, so a volume name cannot hold one: "A:B" becomes
    // "A-B".
    for (int i = 1; i <= copy[0]; ++i)
        if (copy[i] == ':')
            copy[i] = '-';
    return t->zero_drive(drive, copy);
}

const foreign_vector *lg_foreign_default_table()
{
    const char *value = ux_config(kLgVolDefaultFs);
    std::size_t n = std::strlen(value);
    // At most 500 characters fit in the buffer with the terminator, which the loop copies too. An
    // empty or longer value falls through to ux_vector, as does a name that no table has.
    if (n >= 1 && n <= 500) {
        char upper[501];
        for (std::size_t i = 0; i <= n; ++i)
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[i])));
        // Only the configured value is put in capitals, so "hfs" is compared as "HFS"; a table
        // whose short_name held small letters would not be found.
        for (int i = 0; foreign_vector_table[i]; ++i)
            if (std::strcmp(foreign_vector_table[i]->short_name, upper) == 0)
                return foreign_vector_table[i];
    }
    return &ux_vector;
}

OSErr lg_foreign_get_fs_info(lg_drive *drive, SInt16 fsid, StringPtr name, const foreign_vector **table)
{
    const foreign_vector *found = nullptr;
    // A negative number asks for the default table, 0 for the drive's own, and 1 upward for a
    // place in the list. With two tables, 3 gives paramErr, and so does 0 without a drive.
    if (fsid < 0) {
        found = lg_foreign_default_table();
    } else {
        if (fsid == 0)
            fsid = drive ? fs_number_of(drive->vector) : 0;
        int count = 0;
        while (foreign_vector_table[count])
            ++count;
        if (fsid < 1 || fsid > count)
            return paramErr;
        found = foreign_vector_table[fsid - 1];
    }
    // Both outputs are optional and are written only on success.
    if (name)
        lg_base_strc2p(found->long_name, name);
    if (table)
        *table = found;
    return noErr;
}

namespace {

/* The drive a path already belongs to: the one made for the path itself,
 * else the deepest mounted directory holding it; nil when none does. */
lg_drive *drive_holding(const char *canonical)
{
    lg_drive *deepest = nullptr;
    std::size_t deepest_length = 0;
    for (QElemPtr q = DrvQHdr.qHead; q; q = q->qLink) {
        lg_drive *d = lg_drive_of(reinterpret_cast<DrvQEl *>(q));
        // Skipped are drives that have no canonical path yet, drives with no disk in place, and
        // drives that do not hold the path.
        if (!d->canonical_path || d->status[kLgDriveDiskInPlace] == 0 || !is_path_prefix(d->canonical_path, canonical))
            continue;
        const std::size_t n = std::strlen(d->canonical_path);
        // A prefix as long as the whole path is the path itself, so no deeper drive can exist.
        // Otherwise the longest prefix wins: with "/" and "/home" mounted, "/home/x" belongs to
        // "/home".
        if (n == std::strlen(canonical))
            return d;
        if (!deepest || n > deepest_length) {
            deepest = d;
            deepest_length = n;
        }
    }
    return deepest;
}

/* Makes the drive of a native path. A disk image inside a mounted
 * directory is a volume of its own when images_are_volumes is set (adding
 * a volume); a path looked up for the file it names keeps the directory's
 * volume, so that an image stays a plain file there until it is added. A
 * directory inside a mounted one is always refused: the same files would
 * be reached through two volumes whose caches know nothing of each other. */
OSErr make_drive(const char *path, SInt16 *drive_number, const foreign_vector *table, bool images_are_volumes)
{
    if (!path)
        return paramErr;
    char expanded[kLgPathMax];
    if (OSErr err = lg_base_translate_tilde(path, expanded))
        return err;
    char canonical[kLgPathMax];
    // The canonical form is what drives are compared by; if it cannot be had, the expanded path
    // stands in for it.
    OSErr canon_err = lg_base_canonicalize_path(expanded, canonical);
    if (canon_err != noErr)
        std::strcpy(canonical, expanded);
    char working[kLgPathMax];
    // A relative path is made canonical even with the flag off, because its meaning depends on the
    // current directory.
    if (lg_foreign_expand_path || expanded[0] != '/')
        std::strcpy(working, canonical);
    else
        std::strcpy(working, expanded);

    struct stat st;
    bool exists = ::stat(working, &st) == 0;
    // A path that does not exist can only be formatted into a new volume, and that needs a table
    // named by the caller.
    if (!exists && !table)
        return fnfErr;

    const foreign_vector *chosen = table;
    if (exists) {
        char out[kLgPathMax];
        out[0] = '\0';
        // Directories are never offered to the image recogniser. out receives the path that the
        // chosen table's make_drive is to work on.
        const bool image = !S_ISDIR(st.st_mode) && hfs_vector.recognise(working, out);
        if (lg_drive *holder = drive_holding(canonical)) {
            const bool itself = std::strcmp(holder->canonical_path, canonical) == 0;
            // Refusal still gives the holder's number with volOnLinErr, so a caller that only
            // wants the volume of a path can take this as success. With "/home" mounted,
            // "/home/disk.img" as a recognised image passes on to become a drive when
            // images_are_volumes is set, and otherwise answers the drive of "/home".
            if (itself || !image || !images_are_volumes) {
                if (drive_number)
                    *drive_number = holder->el.dQDrive;
                return volOnLinErr;
            }
        }
        if (image) {
            chosen = &hfs_vector;
            std::strcpy(working, out);
        } else if (ux_vector.recognise(working, out)) {
            chosen = &ux_vector;
            std::strcpy(working, out);
        } else {
            chosen = lg_foreign_default_table();
        }
        // A table asked for by the caller must agree with what was found at the path; it never
        // overrides it.
        if (table && chosen != table)
            return wrgVolTypErr;
    } else {
        // table is not nil here, as the missing path was already refused without one. Formatting
        // creates what the make_drive call below then opens.
        if (OSErr err = table->format_drive(working))
            return err;
    }

    SInt16 number = 0;
    // The number is passed back on failure too, as the file system left it.
    if (OSErr err = chosen->make_drive(working, &number)) {
        if (drive_number)
            *drive_number = number;
        return err;
    }
    if (drive_number)
        *drive_number = number;
    lg_drive *drive = lg_foreign_drive_for_number(number);
    // Set only once, so a drive that already has its canonical path keeps it. It is worked out
    // again from working, since a recogniser may have put another path there. drive_holding passes
    // over the drive until this is set.
    if (drive && !drive->canonical_path) {
        char canon_working[kLgPathMax];
        if (lg_base_canonicalize_path(working, canon_working) != noErr)
            std::strcpy(canon_working, working);
        drive->canonical_path = lg_base_strcdup(canon_working);
        if (!drive->canonical_path)
            return memFullErr;
    }
    return noErr;
}

} // namespace

OSErr lg_foreign_make_drive(const char *path, SInt16 *drive_number, const foreign_vector *table)
{
    // Adding a volume on purpose, so an image inside a mounted directory gets its own drive.
    return make_drive(path, drive_number, table, true);
}

OSErr lg_darudivo_fsspec_to_native(const FSSpec *spec, char *path)
{
    if (!spec || spec->vRefNum == 0)
        return nsvErr;
    VCB *vcb = lg_foreign_vcb_for_vrefnum(spec->vRefNum);
    if (!vcb)
        return nsvErr;
    lg_drive *drive = drive_of_vcb(vcb);
    if (!drive || !drive->vector)
        return nsvErr;
    return drive->vector->fsspec_to_native(spec, path);
}

OSErr lg_foreign_make_full_path(SInt16 vrefnum, const char *path, StringPtr full_path)
{
    if (!path || !full_path)
        return paramErr;
    char prepared[kLgPathMax];
    // With the flag off only the tilde is translated and a failure there is returned; with it on,
    // a path that cannot be made canonical is used as it is.
    if (lg_foreign_expand_path) {
        if (lg_base_canonicalize_path(path, prepared) != noErr)
            std::strcpy(prepared, path);
    } else if (OSErr err = lg_base_translate_tilde(path, prepared)) {
        return err;
    }
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    if (!vcb)
        return nsvErr;
    lg_drive *drive = drive_of_vcb(vcb);
    if (!drive || !drive->vector)
        return nsvErr;
    return drive->vector->make_full_path(vcb, prepared, full_path);
}

OSErr lg_darudivo_native_to_fsspec(const char *path, FSSpec *spec)
{
    if (!path || !spec)
        return paramErr;
    char copy[kLgPathMax];
    if (std::strlen(path) >= sizeof copy)
        return bdNamErr;
    std::strcpy(copy, path);
    // Everything from the first ':' on is dropped before the path is looked up.
    if (char *colon = std::strchr(copy, ':'))
        *colon = '\0';

    SInt16 number = 0;
    OSErr err = make_drive(copy, &number, nullptr, false);
    // The file itself may not exist yet, so its parent directory is tried once: "/tmp/new" falls
    // back to "/tmp". For "/new" the slash is the first character and is kept, leaving "/" rather
    // than an empty path.
    if (err == fnfErr) {
        char parent[kLgPathMax];
        std::strcpy(parent, copy);
        char *slash = std::strrchr(parent, '/');
        if (!slash)
            return fnfErr;
        if (slash == parent)
            slash[1] = '\0';
        else
            *slash = '\0';
        err = make_drive(parent, &number, nullptr, false);
    }
    // volOnLinErr means that a drive already holds the path, and number is then that drive's. The
    // mount below likewise gives the vRefNum when the volume was mounted before.
    if (err != noErr && err != volOnLinErr)
        return err;
    SInt16 vrefnum = 0;
    err = lg_file_pb_mount_volume(number, &vrefnum);
    if (err != noErr && err != volOnLinErr)
        return err;
    lg_drive *drive = lg_foreign_drive_for_number(number);
    if (!drive || !drive->canonical_path)
        return nsvErr;

    // The whole path is used again here, not the parent, so a file that does not exist yet keeps
    // its name in the spec.
    char canonical[kLgPathMax];
    if (lg_base_canonicalize_path(copy, canonical) != noErr)
        std::strcpy(canonical, copy);
    const char *rest = canonical;
    // What the drive's own path covers is cut off along with the slashes after it: drive "/home"
    // and path "/home/a/b" leave "a/b". If the start does not match, the whole path is passed on.
    std::size_t n = std::strlen(drive->canonical_path);
    if (std::strncmp(canonical, drive->canonical_path, n) == 0) {
        rest = canonical + n;
        while (*rest == '/')
            ++rest;
    }
    Str255 full;
    err = lg_foreign_make_full_path(vrefnum, rest, full);
    if (err != noErr)
        return err;
    /* The first ':' ends the volume name. */
    int first_colon = 0;
    for (int i = 1; i <= full[0]; ++i)
        if (full[i] == ':') {
            first_colon = i;
            break;
        }
    // No colon, or only one at the very end as in "Vol:", means the root of the volume, asked for
    // with an empty name in fsRtDirID.
    if (first_colon == 0 || first_colon == full[0]) {
        Str255 empty{};
        return FSMakeFSSpec(vrefnum, fsRtDirID, empty, spec);
    }
    Str255 partial{};
    // The colon is kept, which makes the path a partial one: in "Vol:dir:file" it is at 4 of 12,
    // so 12 - 4 + 1 = 9 characters, ":dir:file", are copied. The volume is given by vrefnum, not
    // by its name.
    partial[0] = static_cast<unsigned char>(full[0] - first_colon + 1);
    std::memcpy(partial + 1, full + first_colon, partial[0]);
    return FSMakeFSSpec(vrefnum, 0, partial, spec);
}

OSErr lg_darudivo_native_to_root_fsspec(const char *path, FSSpec *spec)
{
    if (!path || !spec)
        return paramErr;
    char expanded[kLgPathMax];
    if (OSErr err = lg_base_translate_tilde(path, expanded))
        return err;
    FSSpec root{};
    // Used only to make sure the volume holding "/" is mounted and to learn its vRefNum.
    OSErr err = lg_darudivo_native_to_fsspec("/", &root);
    if (err != noErr)
        return err;
    Str255 partial{};
    std::size_t n = std::strlen(expanded);
    // A Pascal string counts its length in one byte, so a longer path is refused rather than cut.
    if (n > 255)
        return bdNamErr;
    partial[0] = static_cast<unsigned char>(n);
    // Each slash becomes a colon: "/usr/lib" turns into ":usr:lib", a partial path taken from the
    // root directory. The file system is not asked to convert the names.
    for (std::size_t i = 0; i < n; ++i)
        partial[i + 1] = expanded[i] == '/' ? ':' : static_cast<unsigned char>(expanded[i]);
    return FSMakeFSSpec(root.vRefNum, fsRtDirID, partial, spec);
}

int lg_foreign_media_present(lg_drive *drive)
{
    if (!drive || !drive->native_path)
        return 0;
    char floppy[kLgPathMax];
    lg_floppy_status(floppy, 0);
    // Only the drive whose native path equals the floppy's, character for character, can have its
    // medium reported; any other drive answers 0.
    if (floppy[0] == '\0' || std::strcmp(floppy, drive->native_path) != 0)
        return 0;
    return lg_floppy_status(nullptr, 1);
}
