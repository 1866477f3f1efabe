/* The File Manager's work that does not depend on the kind of storage:
 * permissions, locks, positions, the FCB, VCB and working-directory tables,
 * and volume references. Storage is reached only through the switch. */
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <algorithm>
#include <cstring>
#include <vector>

// Carries out file, volume, catalog and working-directory calls on top of the storage switch. A
// call typically turns a reference number into an FCB or a volume reference into a VCB, makes its
// permission and lock checks, passes the storage work to an lg_foreign function or the drive's
// vector, and then brings the tables into line. The FCB table, the volume queue VCBQHdr and the
// default volume and folder are shared state. Changes set the volume's modified flag, which a
// volume flush depends on, and a move or exchange closes a file's native forks first and reopens
// them afterwards.
SInt16 lg_file_default_vrefnum = 0;
// Belongs with lg_file_default_vrefnum, where 0 means no default volume. Whenever the code here
// picks another default volume it also resets this to the root, because a folder id has meaning
// only on its own volume.
SInt32 lg_file_default_dirid = fsRtDirID;

// The length byte takes one place, so a capacity of 32 keeps at most 31 characters. A null source
// gives an empty string, a null target or zero capacity writes nothing, and bytes after the copied
// text keep their old contents.
void lg_file_pstr_copy(StringPtr out, ConstStr255Param in, std::size_t capacity)
{
    if (!out || capacity == 0)
        return;
    std::size_t n = in ? in[0] : 0;
    n = std::min(n, capacity - 1);
    out[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(out + 1, in + 1, n);
}

lg_drive *lg_file_drive_of_vcb(const VCB *vcb)
{
    if (!vcb)
        return nullptr;
    // lg_file_pb_offline turns drive 3 into vcbDrvNum 0 and vcbDRefNum -3; negating gives 3 again,
    // so flush, unmount and eject still reach the drive of a volume that is off line.
    SInt16 number = vcb->vcbDrvNum != 0 ? vcb->vcbDrvNum : static_cast<SInt16>(-vcb->vcbDRefNum);
    return lg_foreign_drive_for_number(number);
}

namespace {

// lg_file_pb_flush_volume returns at once when this flag is clear, so a change that does not come
// through here is not flushed with the volume. A null VCB is accepted, which lets callers pass the
// result of a lookup directly.
void mark_modified(VCB *vcb)
{
    if (vcb)
        vcb->vcbFlags = static_cast<SInt16>(static_cast<UInt16>(vcb->vcbFlags) | kLgVcbFlagModified);
}

/* The catalog record of the item a spec names; a spec whose parent is the
 * root's parent names the volume's root folder. */
OSErr lookup(const FSSpec *spec, CInfoPBRec *cpb, StringPtr name)
{
    // The block is cleared so that the name buffer and volume set below are its only inputs, and
    // fields that storage leaves alone read as zero. The name buffer may be null when the caller
    // does not need the name.
    std::memset(static_cast<void *>(cpb), 0, sizeof *cpb);
    cpb->ioNamePtr = name;
    cpb->ioVRefNum = spec->vRefNum;
    // Index -1 asks for the folder whose own id is in parID, so the root's id goes there. A spec
    // of parent 1 with the name "Disk" becomes folder 2 with an empty name; the name given is not
    // compared with the volume's.
    if (spec->parID == fsRtParID) {
        FSSpec root{};
        root.vRefNum = spec->vRefNum;
        root.parID = fsRtDirID;
        return lg_foreign_get_cat_info(&root, -1, cpb);
    }
    return lg_foreign_get_cat_info(spec, 0, cpb);
}

// Finds a folder by its id alone, by way of index -1, where lookup finds an item by parent and
// name. The root's parent has no record of its own and is answered with the root folder.
OSErr lookup_dir(SInt16 vrefnum, SInt32 dirid, CInfoPBRec *cpb, StringPtr name)
{
    std::memset(static_cast<void *>(cpb), 0, sizeof *cpb);
    cpb->ioNamePtr = name;
    cpb->ioVRefNum = vrefnum;
    FSSpec dir{};
    dir.vRefNum = vrefnum;
    dir.parID = dirid == fsRtParID ? fsRtDirID : dirid;
    return lg_foreign_get_cat_info(&dir, -1, cpb);
}

bool is_folder(const CInfoPBRec &cpb)
{
    return (cpb.hFileInfo.ioFlAttrib & kLgAttrDirectory) != 0;
}

// For a file this is the number that lg_file_pb_open stores in fcbFlNm, so the result can be
// compared with the FCB table to find the file's open paths.
UInt32 item_id(const CInfoPBRec &cpb)
{
    return is_folder(cpb) ? static_cast<UInt32>(cpb.dirInfo.ioDrDirID) : static_cast<UInt32>(cpb.hFileInfo.ioDirID);
}

// File and folder records overlay each other in CInfoPBRec, so the directory attribute has to
// decide which parent field is read.
SInt32 parent_of(const CInfoPBRec &cpb)
{
    return is_folder(cpb) ? cpb.dirInfo.ioDrParID : cpb.hFileInfo.ioFlParID;
}

/* The volume checks of every catalog change. */
OSErr volume_writable(SInt16 vrefnum, VCB **out)
{
    // The caller's VCB pointer is set before the checks, so it is filled even when a lock refuses
    // the change and is null when the volume is unknown. The hardware lock is reported ahead of
    // the software lock when both are set.
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    if (out)
        *out = vcb;
    if (!vcb)
        return nsvErr;
    if (vcb->vcbAtrb & kLgVcbHardwareLock)
        return wPrErr;
    if (vcb->vcbAtrb & kLgVcbSoftwareLock)
        return vLckdErr;
    return noErr;
}

/* -5000 when the folder's items may not be changed. */
OSErr parent_allows(SInt16 vrefnum, SInt32 parent)
{
    // The root folder itself has the root's parent as its parent, and there is no folder record
    // there whose flag could forbid anything.
    if (parent == fsRtParID)
        return noErr;
    CInfoPBRec cpb;
    // A folder that cannot be looked up is not refused here; this check says no only on a flag it
    // has really read, and leaves other errors to the calls around it.
    if (lookup_dir(vrefnum, parent, &cpb, nullptr) != noErr)
        return noErr;
    return (cpb.dirInfo.ioFlAttrib & kLgAttrInhibited) ? OSErr{kLgAccessDenied} : OSErr{noErr};
}

// Identity is the volume, the file number and the fork kind. Names are left out, so paths still
// match after a rename, and the data and resource forks of one file count as different forks.
bool same_fork(const FCB *a, const FCB *b)
{
    return a->fcbVPtr == b->fcbVPtr && a->fcbFlNm == b->fcbFlNm &&
           (a->fcbFlags & kLgFcbResource) == (b->fcbFlags & kLgFcbResource);
}

// Walks the FCB table by index from 1 until the lookup gives null. The callbacks in use only read
// or change FCBs or flush them; none adds or frees one, so the index keeps its meaning during the
// walk.
template <typename F>
void each_fcb(F f)
{
    SInt16 refnum = 0;
    for (SInt16 i = 1; FCB *fcb = lg_file_fcb_get_from_index(i, 0, &refnum); ++i)
        f(fcb, refnum);
}

/* Every FCB of the same fork sees the same ends: a fork cut short through
 * one path gives no stale bytes through another. */
void share_ends(const FCB *changed)
{
    // A path whose mark lies beyond the new end is pulled back to it: after a cut to 500 bytes,
    // another path standing at 900 stands at 500. The path that made the change is skipped, as its
    // caller has already adjusted it.
    each_fcb([&](FCB *fcb, SInt16) {
        if (fcb != changed && same_fork(fcb, changed)) {
            fcb->fcbEOF = changed->fcbEOF;
            fcb->fcbPLen = changed->fcbPLen;
            if (fcb->fcbCrPs > fcb->fcbEOF)
                fcb->fcbCrPs = fcb->fcbEOF;
        }
    });
}

// Storage is changed first, so a failure leaves the FCB's fields untouched here. The physical
// length is raised when needed but not lowered: cutting 1000 bytes to 200 leaves fcbPLen alone.
// Sharing comes last because it copies the finished values to the other paths.
OSErr set_eof(FCB *fcb, UInt32 eof)
{
    OSErr err = lg_foreign_file_set_eof(fcb, eof);
    if (err == noErr) {
        fcb->fcbEOF = eof;
        if (fcb->fcbPLen < eof)
            fcb->fcbPLen = eof;
        if (fcb->fcbCrPs > eof)
            fcb->fcbCrPs = eof;
        fcb->fcbFlags |= kLgFcbWritten;
        share_ends(fcb);
    }
    return err;
}

/* The positioning rule shared by read, write and set-position. */
OSErr position(FCB *fcb, SInt16 posmode, SInt32 offset, bool extend)
{
    // Sixty-four bits let an offset be added to the mark or the end without wrapping, so the range
    // checks below see the true sum.
    SInt64 pos;
    // Only the low four bits choose the base. The higher bits carry the newline mode of
    // lg_file_pb_read, so a posmode of 0x0D81 still means from the start.
    switch (posmode & 15) {
    case fsAtMark:
        pos = fcb->fcbCrPs;
        break;
    case fsFromStart:
        pos = offset;
        break;
    case fsFromLEOF:
        pos = static_cast<SInt64>(fcb->fcbEOF) + offset;
        break;
    case fsFromMark:
        pos = static_cast<SInt64>(fcb->fcbCrPs) + offset;
        break;
    default:
        return paramErr;
    }
    // A position before the start is an error and still moves the mark, to 0. Callers report the
    // mark after the failure, so they return that 0.
    if (pos < 0) {
        fcb->fcbCrPs = 0;
        return posErr;
    }
    // Marks and ends are handed out as SInt32, which sets this limit. The mark keeps its old place
    // in this case, unlike the negative one.
    if (pos > 0x7FFFFFFF)
        return extend ? OSErr{dskFulErr} : OSErr{posErr};
    OSErr result = noErr;
    // With an end of 100 and a target of 150, a write grows the fork to 150 and puts the mark
    // there. Without extend the mark stops at 100 and eofErr is returned, which lg_file_pb_read
    // tolerates and lg_file_pb_set_file_position passes on.
    if (pos > fcb->fcbEOF) {
        if (extend) {
            if (OSErr err = set_eof(fcb, static_cast<UInt32>(pos)))
                return err;
        } else {
            pos = fcb->fcbEOF;
            result = eofErr;
        }
    }
    fcb->fcbCrPs = static_cast<UInt32>(pos);
    return result;
}

// The locked bit overrules write access. Write, set-end and allocate ask this before they touch
// storage.
bool may_write(const FCB *fcb)
{
    return (fcb->fcbFlags & kLgFcbWriteAccess) && !(fcb->fcbFlags & kLgFcbLocked);
}

// Closes nothing itself: it clears the volume's files-open bit once no FCB refers to the volume.
// It has to run after the closing file's FCB is disposed of, or that FCB would still count as
// open.
void close_open_forks_of(VCB *vcb)
{
    bool any = false;
    each_fcb([&](FCB *fcb, SInt16) {
        if (fcb->fcbVPtr == vcb)
            any = true;
    });
    if (!any && vcb)
        vcb->vcbAtrb = static_cast<UInt16>(vcb->vcbAtrb & ~kLgVcbFilesOpen);
}

/* The FCBs open on one file (both forks). */
std::vector<FCB *> fcbs_of_file(VCB *vcb, UInt32 id)
{
    // The FCBs stay allocated between suspend and resume, so the pointers gathered here remain
    // good for both. Both forks are included because a file's move or exchange affects the two
    // together.
    std::vector<FCB *> out;
    each_fcb([&](FCB *fcb, SInt16) {
        if (fcb->fcbVPtr == vcb && fcb->fcbFlNm == id)
            out.push_back(fcb);
    });
    return out;
}

// Rebuilds the permission from the flags that lg_file_pb_open left behind. fsCurPerm was already
// settled there as reading or as reading and writing, so it does not come back here.
SInt8 reopen_permission(const FCB *fcb)
{
    if (!(fcb->fcbFlags & kLgFcbWriteAccess))
        return fsRdPerm;
    return (fcb->fcbFlags & kLgFcbSharedWrite) ? fsRdWrShPerm : fsRdWrPerm;
}

/* Closes the native forks of FCBs (flushing them first) without freeing
 * the FCBs, so that they can be opened again under a new name. */
void suspend(const std::vector<FCB *> &fcbs)
{
    for (FCB *fcb : fcbs) {
        lg_foreign_file_flush(fcb);
        lg_foreign_file_close(fcb);
    }
}

// The native open gets no name, only the FCB, so a new folder, name or file number must be in the
// FCB before this runs. Callers run it after a failed operation too, since suspend has already
// closed the forks.
void resume(const std::vector<FCB *> &fcbs)
{
    for (FCB *fcb : fcbs)
        lg_foreign_file_open(fcb, reopen_permission(fcb), nullptr, 0);
}

} // namespace

/* ---- Volumes ------------------------------------------------------------------ */

OSErr lg_file_pb_get_volume_info(VCB **out, ConstStr255Param name, SInt16 vrefnum, SInt16 index)
{
    // An index above 0 counts volumes in queue order from 1. An index below 0 first tries the
    // volume name in front of a colon and then the number. Index 0 goes by the number alone and
    // does not look at name.
    if (out)
        *out = nullptr;
    VCB *found = nullptr;
    if (index > 0) {
        SInt16 seen = 0;
        for (QElemPtr q = VCBQHdr.qHead; q && !found; q = q->qLink)
            if (++seen == index)
                found = reinterpret_cast<VCB *>(q);
    } else {
        // A working-directory number stands for a folder on some volume, so it is replaced by that
        // volume's reference before any comparison with the queue.
        SInt16 wd_vrefnum = 0;
        if (lg_file_wd_get_info(vrefnum, &wd_vrefnum, nullptr, nullptr))
            vrefnum = wd_vrefnum;
        if (index < 0 && name && name[0] > 1) {
            int colon = 0;
            for (int i = 2; i <= name[0]; ++i)
                if (name[i] == ':') {
                    colon = i;
                    break;
                }
            // For "Disk:Folder" the colon is character 5, so the prefix is the 4 characters
            // "Disk". A name without a colon is not taken as a volume name and leaves the choice
            // to the number.
            if (colon) {
                Str255 prefix;
                prefix[0] = static_cast<unsigned char>(colon - 1);
                std::memcpy(prefix + 1, name + 1, prefix[0]);
                for (QElemPtr q = VCBQHdr.qHead; q && !found; q = q->qLink) {
                    VCB *vcb = reinterpret_cast<VCB *>(q);
                    // The comparison ignores case but keeps accents distinct, so "DISK" finds
                    // "Disk".
                    if (RelString(prefix, vcb->vcbVN, false, true) == 0)
                        found = vcb;
                }
                /* A path on no mounted volume: only a volume named by its
                 * number is taken (its name is then checked by the caller). */
                if (!found && vrefnum == 0)
                    return nsvErr;
            }
        }
        // A number of 0 means the default volume, and when there is no default either, nothing is
        // searched and nsvErr follows.
        if (!found) {
            if (vrefnum == 0)
                vrefnum = lg_file_default_vrefnum;
            if (vrefnum != 0)
                for (QElemPtr q = VCBQHdr.qHead; q && !found; q = q->qLink) {
                    VCB *vcb = reinterpret_cast<VCB *>(q);
                    // Mounting gives the volume on drive 3 the reference -3, so both 3 and -3 find
                    // it. A volume that is off line has drive number 0 and is found by its
                    // reference only.
                    if (vcb->vcbVRefNum == vrefnum || (vcb->vcbDrvNum != 0 && vcb->vcbDrvNum == vrefnum))
                        found = vcb;
                }
        }
    }
    if (!found)
        return nsvErr;
    if (out)
        *out = found;
    return noErr;
}

OSErr lg_file_pb_mount_volume(SInt16 drive_number, SInt16 *vrefnum)
{
    lg_drive *drive = lg_foreign_drive_for_number(drive_number);
    if (!drive)
        return paramErr;
    // A volume already on line in this drive is reported with volOnLinErr, but its reference is
    // still handed back so the caller can use it.
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
        VCB *vcb = reinterpret_cast<VCB *>(q);
        if (vcb->vcbDrvNum == drive_number) {
            if (vrefnum)
                *vrefnum = vcb->vcbVRefNum;
            return volOnLinErr;
        }
    }
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
        VCB *vcb = reinterpret_cast<VCB *>(q);
        // A volume put off line from this drive comes back with the VCB it had. Its reference and
        // any FCB that points to it therefore stay valid, and storage is not asked for the
        // volume's details again.
        if (vcb->vcbDrvNum == 0 && vcb->vcbDRefNum == -drive_number) {
            vcb->vcbDrvNum = drive_number;
            vcb->vcbDRefNum = 0;
            if (vrefnum)
                *vrefnum = vcb->vcbVRefNum;
            return noErr;
        }
    }
    const SInt16 number = static_cast<SInt16>(-drive_number);
    if (number == 0)
        return tmfoErr;
    auto *vcb = reinterpret_cast<VCB *>(NewPtrClear(static_cast<Size>(sizeof(VCB))));
    if (!vcb)
        return memFullErr;
    vcb->qType = kLgVcbQType;
    vcb->vcbVRefNum = number;
    vcb->vcbDrvNum = drive_number;
    // The VCB is already in the queue when the drive's vector fills it in. On failure it must
    // leave the queue before it is freed, or the queue would keep a dangling pointer. volOnLinErr
    // from the vector counts as success.
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(vcb), &VCBQHdr);
    OSErr err = drive->vector->vol_get_info(vcb, drive, 1);
    if (err != noErr && err != volOnLinErr) {
        lg_osutil_dequeue(reinterpret_cast<QElemPtr>(vcb), &VCBQHdr);
        DisposePtr(reinterpret_cast<Ptr>(vcb));
        return err;
    }
    /* The name came from storage: it never passes its 27 characters. */
    if (vcb->vcbVN[0] > 27)
        vcb->vcbVN[0] = 27;
    // Set once more because the vector was given the VCB to fill; whatever it put there, the
    // reference stays the negated drive number that the other calls rely on.
    vcb->vcbVRefNum = number;
    vcb->vcbDrvNum = drive_number;
    // The first volume mounted while there is no default becomes the default, starting at its
    // root.
    if (lg_file_default_vrefnum == 0) {
        lg_file_default_vrefnum = number;
        lg_file_default_dirid = fsRtDirID;
    }
    if (vrefnum)
        *vrefnum = number;
    return noErr;
}

OSErr lg_file_pb_flush_volume(ConstStr255Param name, SInt16 vrefnum)
{
    VCB *vcb;
    if (OSErr err = lg_file_pb_get_volume_info(&vcb, name, vrefnum, -1))
        return err;
    // An unmodified volume is done at once, before its drive or its open files are looked at.
    if (!(static_cast<UInt16>(vcb->vcbFlags) & kLgVcbFlagModified))
        return noErr;
    lg_drive *drive = lg_file_drive_of_vcb(vcb);
    if (!drive)
        return nsDrvErr;
    OSErr first = noErr;
    // One fork that fails does not stop the others from being flushed; the first error is the one
    // returned. In that case the volume's own flush is skipped and the modified flag stays set, so
    // a later call tries again.
    each_fcb([&](FCB *fcb, SInt16) {
        if (fcb->fcbVPtr == vcb) {
            OSErr e = lg_foreign_file_flush(fcb);
            if (first == noErr)
                first = e;
        }
    });
    if (first != noErr)
        return first;
    if (OSErr err = drive->vector->vol_flush(vcb, drive))
        return err;
    // Cleared only after storage has accepted the whole flush; clearing it sooner would make the
    // next flush skip work that is still due.
    vcb->vcbFlags = static_cast<SInt16>(static_cast<UInt16>(vcb->vcbFlags) & ~kLgVcbFlagModified);
    return noErr;
}

OSErr lg_file_pb_unmount_volume(ConstStr255Param name, SInt16 vrefnum)
{
    VCB *vcb;
    if (OSErr err = lg_file_pb_get_volume_info(&vcb, name, vrefnum, -1))
        return err;
    lg_drive *drive = lg_file_drive_of_vcb(vcb);
    if (!drive)
        return nsDrvErr;
    /* Open files would keep a freed VCB: the volume stays until they close. */
    bool busy = false;
    each_fcb([&](FCB *fcb, SInt16) {
        if (fcb->fcbVPtr == vcb)
            busy = true;
    });
    if (busy)
        return fBsyErr;
    // This must come while the VCB is still queued, because the flush finds the volume by its
    // reference.
    lg_file_pb_flush_volume(nullptr, vcb->vcbVRefNum);
    if (OSErr err = lg_foreign_vol_unmount(vcb, drive))
        return err;
    // The reference is kept because the VCB is freed before it is compared with the default
    // volume.
    const SInt16 gone = vcb->vcbVRefNum;
    lg_osutil_dequeue(reinterpret_cast<QElemPtr>(vcb), &VCBQHdr);
    DisposePtr(reinterpret_cast<Ptr>(vcb));
    // If the default volume has gone, the first one left in the queue takes over at its root. With
    // an empty queue the default becomes 0, which lets the next mount set it.
    if (lg_file_default_vrefnum == gone) {
        VCB *first = reinterpret_cast<VCB *>(VCBQHdr.qHead);
        lg_file_default_vrefnum = first ? first->vcbVRefNum : 0;
        lg_file_default_dirid = fsRtDirID;
    }
    return noErr;
}

OSErr lg_file_pb_offline(ConstStr255Param name, SInt16 vrefnum)
{
    VCB *vcb;
    if (OSErr err = lg_file_pb_get_volume_info(&vcb, name, vrefnum, -1))
        return err;
    // Taking a volume off line twice is harmless: the second call returns before it could
    // overwrite the remembered drive with 0.
    if (vcb->vcbDrvNum == 0)
        return noErr;
    lg_drive *drive = lg_foreign_drive_for_number(vcb->vcbDrvNum);
    if (drive && drive->status[kLgDriveDiskInPlace] == kLgDiskNonEjectable)
        return extFSErr;
    lg_file_pb_flush_volume(nullptr, vcb->vcbVRefNum);
    // The drive number must be saved before it is cleared: drive 3 is kept as -3, which
    // lg_file_drive_of_vcb and lg_file_pb_mount_volume look for. The VCB stays in the queue, so
    // the volume's reference goes on working.
    vcb->vcbDRefNum = static_cast<SInt16>(-vcb->vcbDrvNum);
    vcb->vcbDrvNum = 0;
    return noErr;
}

OSErr lg_file_pb_eject(ConstStr255Param name, SInt16 vrefnum)
{
    VCB *vcb = nullptr;
    lg_drive *drive = nullptr;
    // When no volume answers, a positive number is taken as a drive, so a disk without a mounted
    // volume can be ejected too. The VCB is then null for the rest of the call.
    if (lg_file_pb_get_volume_info(&vcb, name, vrefnum, -1) == noErr)
        drive = lg_file_drive_of_vcb(vcb);
    else if (vrefnum > 0)
        drive = lg_foreign_drive_for_number(vrefnum);
    if (!drive)
        return nsvErr;
    // A fixed disk reports success and stays on line, whereas lg_file_pb_offline refuses it with
    // extFSErr.
    if (drive->status[kLgDriveDiskInPlace] == kLgDiskNonEjectable)
        return noErr;
    if (vcb && vcb->vcbDrvNum != 0)
        if (OSErr err = lg_file_pb_offline(nullptr, vcb->vcbVRefNum))
            return err;
    return lg_foreign_vol_eject(vcb, drive);
}

void lg_file_pb_eject_vols()
{
    // The references are collected first because ejecting changes VCBs, and the queue should not
    // be walked while that happens. Volumes already off line are left out.
    std::vector<SInt16> mounted;
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
        VCB *vcb = reinterpret_cast<VCB *>(q);
        if (vcb->vcbDrvNum != 0)
            mounted.push_back(vcb->vcbVRefNum);
    }
    for (SInt16 v : mounted)
        lg_file_pb_eject(nullptr, v);
}

OSErr lg_file_pb_set_volume_info(ConstStr255Param name, SInt16 vrefnum, ConstStr255Param new_name, UInt32 created,
                                 UInt32 modified, UInt32 backup)
{
    VCB *vcb;
    // Index 0 makes the search go by number only, so name has no part in choosing the volume.
    if (OSErr err = lg_file_pb_get_volume_info(&vcb, name, vrefnum, 0))
        return err;
    if (new_name && new_name[0] > 0) {
        // The new name ends at its first colon and at 27 characters, so "Disk:Folder" sets "Disk".
        // A null or empty new name keeps the old one, while the three dates are replaced in either
        // case.
        std::size_t n = 0;
        while (n < new_name[0] && new_name[n + 1] != ':')
            ++n;
        n = std::min<std::size_t>(n, 27);
        vcb->vcbVN[0] = static_cast<unsigned char>(n);
        std::memcpy(vcb->vcbVN + 1, new_name + 1, n);
    }
    vcb->vcbCrDate = created;
    vcb->vcbLsMod = modified;
    vcb->vcbVolBkUp = backup;
    mark_modified(vcb);
    return noErr;
}

/* ---- Open, close and data ----------------------------------------------------- */

OSErr lg_file_pb_open(const FSSpec *spec, SInt8 permission, SInt16 *refnum, UInt8 resource)
{
    if (refnum)
        *refnum = 0;
    if (!spec)
        return paramErr;
    CInfoPBRec cpb;
    Str255 name{};
    if (lookup(spec, &cpb, name) != noErr || is_folder(cpb))
        return fnfErr;
    VCB *vcb = lg_foreign_vcb_for_vrefnum(spec->vRefNum);
    if (!vcb)
        return nsvErr;
    SInt16 number = 0;
    // The FCB is taken before the permission conflicts and the native open are known, so each
    // failure from here on has to dispose of it.
    FCB *fcb = lg_file_fcb_new(&number);
    if (!fcb)
        return tmfoErr;
    const HFileInfo &f = cpb.hFileInfo;
    fcb->fcbFlNm = static_cast<UInt32>(f.ioDirID);
    fcb->fcbVPtr = vcb;
    if (resource) {
        fcb->fcbEOF = static_cast<UInt32>(f.ioFlRLgLen);
        fcb->fcbPLen = static_cast<UInt32>(f.ioFlRPyLen);
        fcb->fcbSBlk = f.ioFlRStBlk;
        fcb->fcbFlags |= kLgFcbResource;
    } else {
        fcb->fcbEOF = static_cast<UInt32>(f.ioFlLgLen);
        fcb->fcbPLen = static_cast<UInt32>(f.ioFlPyLen);
        fcb->fcbSBlk = f.ioFlStBlk;
    }
    // A locked file can still be opened whatever permission was asked for, but only for reading;
    // dropping to fsRdPerm also skips the search for other writers.
    if (f.ioFlAttrib & kLgAttrLocked) {
        fcb->fcbFlags |= kLgFcbLocked;
        permission = fsRdPerm;
    }
    if (permission != fsRdPerm) {
        fcb->fcbFlags |= kLgFcbWriteAccess;
        if (permission == fsRdWrShPerm)
            fcb->fcbFlags |= kLgFcbSharedWrite;
        // Two writers may share a fork only when both asked for fsRdWrShPerm. If either one wants
        // the fork to itself, the path found first is the holder. Readers do not conflict with
        // anyone.
        const bool exclusive = permission != fsRdWrShPerm;
        SInt16 holder = 0;
        each_fcb([&](FCB *other, SInt16 other_refnum) {
            if (holder || other == fcb || !same_fork(other, fcb))
                return;
            if ((other->fcbFlags & kLgFcbWriteAccess) &&
                (!(other->fcbFlags & kLgFcbSharedWrite) || exclusive))
                holder = other_refnum;
        });
        if (holder) {
            // fsCurPerm means whatever can be had, so a conflict turns it into reading only. A
            // definite request fails with opWrErr, and refnum then names the path that holds the
            // fork instead of 0.
            if (permission == fsCurPerm) {
                fcb->fcbFlags &= static_cast<UInt16>(~(kLgFcbWriteAccess | kLgFcbSharedWrite));
                permission = fsRdPerm;
            } else {
                lg_file_fcb_dispose(fcb);
                if (refnum)
                    *refnum = holder;
                return opWrErr;
            }
        }
        // Without a conflict fsCurPerm becomes full access here, so storage is given a definite
        // permission.
        if (permission == fsCurPerm)
            permission = fsRdWrPerm;
    }
    fcb->fcbDirID = static_cast<UInt32>(f.ioFlParID);
    // The name as storage spells it is preferred, since the spec may differ from it in case; the
    // spec's name serves when none came back.
    lg_file_pstr_copy(fcb->fcbCName, name[0] ? name : spec->name, sizeof fcb->fcbCName);
    fcb->fcbClmpSize = static_cast<UInt32>(vcb->vcbClpSiz);
    fcb->fcbFType = f.ioFlFndrInfo.fdType;
    if (OSErr err = lg_foreign_file_open(fcb, permission, nullptr, 0)) {
        lg_file_fcb_dispose(fcb);
        return err;
    }
    vcb->vcbAtrb = static_cast<UInt16>(vcb->vcbAtrb | kLgVcbFilesOpen);
    if (refnum)
        *refnum = number;
    return noErr;
}

OSErr lg_file_pb_close(SInt16 refnum)
{
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    // A failed flush leaves the file open with its FCB intact, so the caller can try again. After
    // this point the FCB is freed even if the native close fails, and that error is returned.
    if (OSErr err = lg_foreign_file_flush(fcb))
        return err;
    OSErr err = lg_foreign_file_close(fcb);
    // The volume is read out now because the FCB is no longer valid after disposal, and the
    // files-open bit is checked only then.
    VCB *vcb = fcb->fcbVPtr;
    lg_file_fcb_dispose(fcb);
    close_open_forks_of(vcb);
    return err;
}

OSErr lg_file_pb_read(SInt16 refnum, void *buffer, SInt32 count, SInt16 posmode, SInt32 *position_out,
                      SInt32 *actual)
{
    if (actual)
        *actual = 0;
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    OSErr err = position(fcb, posmode, position_out ? *position_out : 0, false);
    // eofErr is let through: the mark already stands at the end, so a count of 0 succeeds and a
    // larger count gets eofErr below.
    if (err != noErr && err != eofErr) {
        if (position_out)
            *position_out = static_cast<SInt32>(fcb->fcbCrPs);
        return err;
    }
    if (count == 0) {
        if (position_out)
            *position_out = static_cast<SInt32>(fcb->fcbCrPs);
        return noErr;
    }
    if (count < 0)
        return paramErr;
    if (fcb->fcbCrPs >= fcb->fcbEOF) {
        if (position_out)
            *position_out = static_cast<SInt32>(fcb->fcbCrPs);
        return eofErr;
    }
    /* Never past the logical end, whatever storage still holds there. */
    SInt32 n = static_cast<SInt32>(std::min<SInt64>(count, static_cast<SInt64>(fcb->fcbEOF) - fcb->fcbCrPs));
    bool newline_found = false;
    // With a null buffer nothing is read, but the mark still moves and the count is still reported
    // as if it had been.
    if (buffer) {
        SInt32 got = n;
        err = lg_foreign_file_read(fcb, buffer, &got);
        if (err != noErr && err != eofErr)
            return err;
        n = std::clamp<SInt32>(got, 0, n);
        // In newline mode bit 0x80 is set and the high byte holds the character: 0x0D80 stops
        // after the first byte 13. If that byte is at offset 4, n becomes 5, as the newline itself
        // is included.
        const unsigned char newline = static_cast<unsigned char>((posmode >> 8) & 0xFF);
        if ((posmode & 0x80) && newline != 0 && n > 0) {
            const auto *p = static_cast<const unsigned char *>(buffer);
            if (const void *at = std::memchr(p, newline, static_cast<std::size_t>(n))) {
                n = static_cast<SInt32>(static_cast<const unsigned char *>(at) - p) + 1;
                newline_found = true;
            }
        }
    }
    // The mark moves by the trimmed count, not by what storage delivered, so the next read starts
    // just after the newline.
    fcb->fcbCrPs += static_cast<UInt32>(n);
    if (actual)
        *actual = n;
    if (position_out)
        *position_out = static_cast<SInt32>(fcb->fcbCrPs);
    // With an end of 100, a mark of 90 and a count of 20, 10 bytes arrive with eofErr. Stopping at
    // a newline is a complete read, however few bytes it gave.
    return (n == count || newline_found) ? OSErr{noErr} : OSErr{eofErr};
}

OSErr lg_file_pb_write(SInt16 refnum, const void *buffer, SInt32 count, SInt16 posmode, SInt32 *position_out,
                       SInt32 *actual)
{
    if (actual)
        *actual = 0;
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    /* Every refusal comes before anything changes: a refused write leaves
     * the fork as it was. */
    if (!may_write(fcb))
        return wrPermErr;
    VCB *vcb = fcb->fcbVPtr;
    if (vcb && (vcb->vcbAtrb & kLgVcbHardwareLock))
        return wPrErr;
    if (vcb && (vcb->vcbAtrb & kLgVcbSoftwareLock))
        return vLckdErr;
    if (vcb)
        if (OSErr err = parent_allows(vcb->vcbVRefNum, static_cast<SInt32>(fcb->fcbDirID)))
            return err;
    if (count < 0)
        return paramErr;
    if (count > 0 && !buffer)
        return paramErr;
    // Taken before positioning, which may already lengthen the fork; the repair after a short
    // write needs the end as it was before the call.
    const UInt32 old_eof = fcb->fcbEOF;
    if (OSErr err = position(fcb, posmode, position_out ? *position_out : 0, true)) {
        if (position_out)
            *position_out = static_cast<SInt32>(fcb->fcbCrPs);
        return err;
    }
    const SInt64 end = static_cast<SInt64>(fcb->fcbCrPs) + count;
    if (end > 0x7FFFFFFF)
        return dskFulErr;
    // The fork is lengthened before the data is written, so a refusal for lack of room comes
    // before any byte is stored and the other paths learn the new end as well.
    if (end > fcb->fcbEOF)
        if (OSErr err = set_eof(fcb, static_cast<UInt32>(end)))
            return err;
    SInt32 written = count;
    OSErr err = count > 0 ? lg_foreign_file_write(fcb, buffer, &written) : OSErr{noErr};
    written = std::clamp<SInt32>(written, 0, count);
    fcb->fcbCrPs += static_cast<UInt32>(written);
    if (written > 0) {
        fcb->fcbFlags |= kLgFcbWritten;
        mark_modified(vcb);
    }
    if (written < count) {
        /* What was not written is not part of the fork. */
        const UInt32 keep = std::max(old_eof, fcb->fcbCrPs);
        if (fcb->fcbEOF > keep)
            set_eof(fcb, keep);
    }
    if (actual)
        *actual = written;
    if (position_out)
        *position_out = static_cast<SInt32>(fcb->fcbCrPs);
    // A short write is an error even when storage reported none; it then counts as a full disk.
    // The outputs above have already told the caller how much was stored.
    if (written < count)
        return err != noErr ? err : OSErr{dskFulErr};
    return noErr;
}

OSErr lg_file_pb_get_eof(SInt16 refnum, SInt32 *eof)
{
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    if (eof)
        *eof = static_cast<SInt32>(fcb->fcbEOF);
    return noErr;
}

OSErr lg_file_pb_set_eof(SInt16 refnum, SInt32 eof)
{
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    if (!may_write(fcb))
        return wrPermErr;
    if (eof < 0)
        return ioErr;
    OSErr err = set_eof(fcb, static_cast<UInt32>(eof));
    if (err == noErr)
        mark_modified(fcb->fcbVPtr);
    return err;
}

OSErr lg_file_pb_get_file_position(SInt16 refnum, SInt32 *mark)
{
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    if (mark)
        *mark = static_cast<SInt32>(fcb->fcbCrPs);
    return noErr;
}

OSErr lg_file_pb_set_file_position(SInt16 refnum, SInt16 posmode, SInt32 offset, SInt32 *mark)
{
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    // Moving the mark does not lengthen a fork: a target past the end leaves it at the end with
    // eofErr. The resulting mark is handed back on errors too.
    OSErr err = position(fcb, posmode, offset, false);
    if (mark)
        *mark = static_cast<SInt32>(fcb->fcbCrPs);
    return err;
}

OSErr lg_file_pb_allocate(SInt16 refnum, SInt32 count, SInt32 *actual)
{
    if (actual)
        *actual = 0;
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    if (!may_write(fcb))
        return wrPermErr;
    if (count < 0)
        return dskFulErr;
    OSErr err = lg_foreign_file_allocate(fcb, count, actual);
    // Storage works on this one FCB, so the lengths it may have changed are copied to the other
    // paths on the same fork.
    if (err == noErr)
        share_ends(fcb);
    return err;
}

OSErr lg_file_pb_allocate_contiguous(SInt16 refnum, SInt32 count, SInt32 *actual)
{
    return lg_file_pb_allocate(refnum, count, actual);
}

OSErr lg_file_pb_flush_file(SInt16 refnum)
{
    FCB *fcb;
    if (OSErr err = lg_file_fcb_get_from_refnum(refnum, &fcb))
        return err;
    // Flushes this one fork only; the volume's modified flag stays as it is, so a later volume
    // flush still does its work.
    return lg_foreign_file_flush(fcb);
}

OSErr lg_file_pb_lock_range(SInt16)
{
    return noErr;
}

OSErr lg_file_pb_unlock_range(SInt16)
{
    return noErr;
}

/* ---- Catalog -------------------------------------------------------------------- */

namespace {

OSErr create_item(const FSSpec *spec, bool folder)
{
    if (!spec)
        return paramErr;
    CInfoPBRec cpb;
    // Only fnfErr means the name is free. Success means the name is taken, and another error, such
    // as a missing folder, goes back to the caller unchanged.
    OSErr err = lookup(spec, &cpb, nullptr);
    if (err == noErr)
        return dupFNErr;
    if (err != fnfErr)
        return err;
    VCB *vcb;
    if ((err = volume_writable(spec->vRefNum, &vcb)))
        return err;
    if ((err = parent_allows(spec->vRefNum, spec->parID)))
        return err;
    err = folder ? lg_foreign_create_folder(spec) : lg_foreign_create_file(spec);
    if (err == noErr)
        mark_modified(vcb);
    return err;
}

} // namespace

OSErr lg_file_pb_create(const FSSpec *spec)
{
    return create_item(spec, false);
}

OSErr lg_file_pb_dir_create(const FSSpec *spec, SInt32 *dirid)
{
    if (OSErr err = create_item(spec, true))
        return err;
    // Creating the folder gives no id back, so the new item is looked up again to learn it.
    CInfoPBRec cpb;
    if (OSErr err = lookup(spec, &cpb, nullptr))
        return err;
    if (dirid)
        *dirid = cpb.dirInfo.ioDrDirID;
    return noErr;
}

OSErr lg_file_pb_delete(const FSSpec *spec)
{
    if (!spec)
        return paramErr;
    CInfoPBRec cpb;
    std::memset(static_cast<void *>(&cpb), 0, sizeof cpb);
    // This is used instead of lookup because it works out the open bits from the FCB table, and
    // the busy test below depends on them. The block is cleared first since the call reads its
    // name pointer.
    if (OSErr err = lg_file_pb_get_catalog_info(spec, 0, 0, &cpb))
        return err;
    VCB *vcb;
    if (OSErr err = volume_writable(spec->vRefNum, &vcb))
        return err;
    if (OSErr err = parent_allows(spec->vRefNum, parent_of(cpb)))
        return err;
    // A folder must be empty and a file must be closed and unlocked. The open test comes first, so
    // a file that is both open and locked gives fBsyErr.
    if (is_folder(cpb)) {
        if (cpb.dirInfo.ioDrNmFls > 0)
            return fBsyErr;
    } else {
        if (cpb.hFileInfo.ioFlAttrib & kLgAttrOpen)
            return fBsyErr;
        if (cpb.hFileInfo.ioFlAttrib & kLgAttrLocked)
            return fLckdErr;
    }
    OSErr err = is_folder(cpb) ? lg_foreign_delete_folder(spec) : lg_foreign_delete_file(spec);
    if (err == noErr)
        mark_modified(vcb);
    return err;
}

OSErr lg_file_pb_catalog_move(const FSSpec *spec, const FSSpec *destination)
{
    if (!spec || !destination)
        return paramErr;
    VCB *vcb;
    if (OSErr err = volume_writable(spec->vRefNum, &vcb))
        return err;
    CInfoPBRec cpb;
    if (OSErr err = lookup(spec, &cpb, nullptr))
        return err;
    if (!is_folder(cpb) && (cpb.hFileInfo.ioFlAttrib & kLgAttrLocked))
        return fLckdErr;
    // Only a file's own paths are gathered; for a folder the list is empty, and suspend and resume
    // do nothing.
    std::vector<FCB *> open = is_folder(cpb) ? std::vector<FCB *>{} : fcbs_of_file(vcb, item_id(cpb));
    suspend(open);
    OSErr err = lg_foreign_rename_file(spec, destination);
    if (err == noErr) {
        // The FCBs take the new folder and name before resume reopens them, because the native
        // open has only the FCB to go by. The file number is left as it is.
        for (FCB *fcb : open) {
            fcb->fcbDirID = static_cast<UInt32>(destination->parID);
            lg_file_pstr_copy(fcb->fcbCName, destination->name, sizeof fcb->fcbCName);
        }
        mark_modified(vcb);
    }
    /* A failed move leaves the files where they were, open as before. */
    resume(open);
    return err;
}

OSErr lg_file_pb_rename(const FSSpec *spec, ConstStr255Param new_name)
{
    if (!spec || !new_name)
        return paramErr;
    if (spec->parID != fsRtParID) {
        if (OSErr err = parent_allows(spec->vRefNum, spec->parID))
            return err;
        FSSpec dest;
        // noErr here means that the new name already exists and fnfErr that it is free; in both
        // cases the spec is filled in and used below.
        OSErr err = FSMakeFSSpec(spec->vRefNum, spec->parID, new_name, &dest);
        if (err == noErr) {
            /* The same item under another case is a rename, not a clash. */
            CInfoPBRec a, b;
            if (lookup(spec, &a, nullptr) != noErr || lookup(&dest, &b, nullptr) != noErr ||
                item_id(a) != item_id(b))
                return dupFNErr;
            // The spec may carry the existing spelling. When "readme" becomes "ReadMe" the same
            // item is found, and the wanted spelling has to be put back or the rename would change
            // nothing.
            lg_file_pstr_copy(dest.name, new_name, sizeof dest.name);
        } else if (err != fnfErr) {
            return err;
        }
        // A name with colons can lead to another folder or volume. That would be a move, so it is
        // refused.
        if (dest.parID != spec->parID || dest.vRefNum != spec->vRefNum)
            return bdNamErr;
        return lg_file_pb_catalog_move(spec, &dest);
    }
    if (OSErr err = volume_writable(spec->vRefNum, nullptr))
        return err;
    /* The volume's name is not editable (vMAttrib bit 28 is always set). */
    return noErr;
}

OSErr lg_file_pb_get_catalog_info(const FSSpec *spec, SInt16 index, int all_items, CInfoPBRec *info)
{
    if (!spec || !info)
        return paramErr;
    // The caller's name pointer is kept and restored before the return, whatever storage did with
    // it. An index above 0 picks an item of the folder, 0 the named item, and a negative one the
    // folder whose id is in parID.
    StringPtr name = info->ioNamePtr;
    OSErr err;
    if (index > 0) {
        FSSpec dir{};
        dir.vRefNum = spec->vRefNum;
        dir.parID = spec->parID == fsRtParID ? fsRtDirID : spec->parID;
        if (all_items) {
            err = lg_foreign_get_cat_info(&dir, index, info);
        } else {
            // Files are counted and folders passed over. In a folder holding A (folder), B (file),
            // C (folder) and D (file), index 2 gives D, found at i = 4. Each request starts from
            // the first item, so a high index costs many lookups.
            SInt16 files = 0;
            err = fnfErr;
            // The test on i also ends the loop should the SInt16 counter wrap below zero after
            // 32767; the result is then the fnfErr set above.
            for (SInt16 i = 1; i > 0; ++i) {
                OSErr e = lg_foreign_get_cat_info(&dir, i, info);
                if (e != noErr) {
                    err = e == fnfErr || e == dirNFErr ? OSErr{fnfErr} : e;
                    break;
                }
                if (!is_folder(*info) && ++files == index) {
                    err = noErr;
                    break;
                }
            }
        }
    } else {
        info->ioNamePtr = name;
        if (spec->parID == fsRtParID || (index < 0)) {
            FSSpec dir{};
            dir.vRefNum = spec->vRefNum;
            dir.parID = spec->parID == fsRtParID ? fsRtDirID : spec->parID;
            err = lg_foreign_get_cat_info(&dir, -1, info);
        } else {
            err = lg_foreign_get_cat_info(spec, 0, info);
        }
    }
    info->ioNamePtr = name;
    if (err != noErr || is_folder(*info))
        return err;
    HFileInfo &f = info->hFileInfo;
    VCB *vcb = lg_foreign_vcb_for_vrefnum(spec->vRefNum);
    f.ioFRefNum = 0;
    // The open bits are worked out afresh from the FCB table, so what storage put in them is
    // cleared first. Without a matching FCB the file counts as closed, with ioFRefNum 0.
    f.ioFlAttrib = static_cast<SInt8>(f.ioFlAttrib & ~(kLgAttrOpen | kLgAttrDataOpen | kLgAttrResourceOpen));
    each_fcb([&](FCB *fcb, SInt16 refnum) {
        if (fcb->fcbVPtr != vcb || fcb->fcbFlNm != static_cast<UInt32>(f.ioDirID))
            return;
        // The first path in table order gives the reference number; later ones only add their
        // fork's open bit and lengths. An open fork's lengths come from its FCB, which holds the
        // ends current for its paths.
        if (f.ioFRefNum == 0)
            f.ioFRefNum = refnum;
        const bool resource = (fcb->fcbFlags & kLgFcbResource) != 0;
        f.ioFlAttrib = static_cast<SInt8>(f.ioFlAttrib | kLgAttrOpen |
                                          (resource ? kLgAttrResourceOpen : kLgAttrDataOpen));
        if (resource) {
            f.ioFlRLgLen = static_cast<SInt32>(fcb->fcbEOF);
            f.ioFlRPyLen = static_cast<SInt32>(fcb->fcbPLen);
        } else {
            f.ioFlLgLen = static_cast<SInt32>(fcb->fcbEOF);
            f.ioFlPyLen = static_cast<SInt32>(fcb->fcbPLen);
        }
    });
    return noErr;
}

OSErr lg_file_pb_set_catalog_info(const FSSpec *spec, const CInfoPBRec *info)
{
    if (!spec || !info)
        return paramErr;
    OSErr err = lg_foreign_set_cat_info(spec, info);
    if (err == noErr)
        mark_modified(lg_foreign_vcb_for_vrefnum(spec->vRefNum));
    return err;
}

OSErr lg_file_pb_set_file_lock(const FSSpec *spec)
{
    return lg_foreign_file_lock(spec, 1);
}

OSErr lg_file_pb_reset_file_lock(const FSSpec *spec)
{
    return lg_foreign_file_lock(spec, 0);
}

OSErr lg_file_pb_exchange_files(const FSSpec *spec1, const FSSpec *spec2)
{
    if (!spec1 || !spec2)
        return paramErr;
    // Both files have to be on one volume, which is why the single VCB fetched below serves for
    // the checks and for finding the open paths of both.
    if (spec1->vRefNum != spec2->vRefNum)
        return diffVolErr;
    VCB *vcb;
    if (OSErr err = volume_writable(spec1->vRefNum, &vcb))
        return err;
    CInfoPBRec c1, c2;
    // The names are fetched along with the records because the open paths need them after the
    // exchange.
    Str255 n1{}, n2{};
    if (OSErr err = lookup(spec1, &c1, n1))
        return err;
    if (OSErr err = lookup(spec2, &c2, n2))
        return err;
    if (OSErr err = parent_allows(spec1->vRefNum, parent_of(c1)))
        return err;
    if (OSErr err = parent_allows(spec2->vRefNum, parent_of(c2)))
        return err;
    if (is_folder(c1) || is_folder(c2))
        return sameFileErr;
    if ((c1.hFileInfo.ioFlAttrib & kLgAttrLocked) || (c2.hFileInfo.ioFlAttrib & kLgAttrLocked))
        return fLckdErr;
    // The ids and the lists of open paths are taken before anything moves; once the FCBs are
    // retargeted, a search by id would mix the two files.
    const UInt32 id1 = item_id(c1), id2 = item_id(c2);
    std::vector<FCB *> open1 = fcbs_of_file(vcb, id1), open2 = fcbs_of_file(vcb, id2);
    // The flag must be set first, since the flush on the next line does nothing for a volume that
    // is not marked modified.
    mark_modified(vcb);
    lg_file_pb_flush_volume(nullptr, vcb->vcbVRefNum);
    suspend(open1);
    suspend(open2);
    OSErr err = lg_foreign_exchange_data(spec1, spec2);
    if (err == noErr) {
        // The records are read again after the exchange so that what is written back is current;
        // only the two creation dates trade places. If either record cannot be read, this step is
        // left out.
        CInfoPBRec w1, w2;
        if (lookup(spec1, &w1, nullptr) == noErr && lookup(spec2, &w2, nullptr) == noErr) {
            std::swap(w1.hFileInfo.ioFlCrDat, w2.hFileInfo.ioFlCrDat);
            lg_foreign_set_cat_info(spec1, &w1);
            lg_foreign_set_cat_info(spec2, &w2);
        }
        /* Each path follows its data into the other file's name. */
        auto retarget = [](const std::vector<FCB *> &fcbs, UInt32 id, const CInfoPBRec &c, ConstStr255Param name) {
            for (FCB *fcb : fcbs) {
                fcb->fcbFlNm = id;
                fcb->fcbDirID = static_cast<UInt32>(parent_of(c));
                lg_file_pstr_copy(fcb->fcbCName, name, sizeof fcb->fcbCName);
            }
        };
        // With file 10 "A" and file 11 "B", paths open on 10 now carry number 11, B's folder and
        // the name "B", and the other way round. The saved records and names are used, and resume
        // must come afterwards.
        retarget(open1, id2, c2, n2);
        retarget(open2, id1, c1, n1);
    }
    resume(open1);
    resume(open2);
    return err;
}

/* ---- Catalog search ---------------------------------------------------------------- */

namespace {

bool contains_ci(ConstStr255Param hay, ConstStr255Param needle)
{
    if (!needle || needle[0] == 0)
        return true;
    // Tries each start where the needle still fits: a name of 3 characters and a needle of 2 give
    // starts 1 and 2. A needle longer than the name gives none. Case is ignored, accents are not.
    for (int start = 1; start + needle[0] - 1 <= hay[0]; ++start) {
        Str255 part;
        part[0] = needle[0];
        std::memcpy(part + 1, hay + start, needle[0]);
        if (RelString(part, needle, false, true) == 0)
            return true;
    }
    return false;
}

template <typename T>
bool within(T v, T lo, T hi)
{
    // Both bounds belong to the range, and a low bound above the high one matches nothing.
    return v >= lo && v <= hi;
}

bool matches(const CInfoPBRec &item, ConstStr255Param name, const CSParam *pb)
{
    // Each bit in ioSearchBits adds one test and all chosen tests must hold; with no bits set
    // every item matches. A test whose bounds block is null is skipped.
    const SInt32 bits = pb->ioSearchBits;
    const CInfoPBRec *lo = pb->ioSearchInfo1;
    const CInfoPBRec *hi = pb->ioSearchInfo2;
    const bool folder = is_folder(item);
    bool ok = true;
    if ((bits & 0x0001) && lo)
        ok = ok && contains_ci(name, lo->ioNamePtr);
    if ((bits & 0x0002) && lo)
        ok = ok && lo->ioNamePtr && RelString(name, lo->ioNamePtr, false, true) == 0;
    // Counting items makes sense for folders only, so a file fails this test, just as a folder
    // fails the length tests below.
    if ((bits & 0x0010) && lo && hi)
        ok = ok && folder && within<UInt16>(item.dirInfo.ioDrNmFls, lo->dirInfo.ioDrNmFls, hi->dirInfo.ioDrNmFls);
    auto length = [&](SInt32 bit, SInt32 HFileInfo::*field) {
        if ((bits & bit) && lo && hi)
            ok = ok && !folder && within(item.hFileInfo.*field, lo->hFileInfo.*field, hi->hFileInfo.*field);
    };
    length(0x0020, &HFileInfo::ioFlLgLen);
    length(0x0040, &HFileInfo::ioFlPyLen);
    length(0x0080, &HFileInfo::ioFlRLgLen);
    length(0x0100, &HFileInfo::ioFlRPyLen);
    auto date = [&](SInt32 bit, UInt32 HFileInfo::*file_field, UInt32 DirInfo::*dir_field) {
        if ((bits & bit) && lo && hi) {
            UInt32 v = folder ? item.dirInfo.*dir_field : item.hFileInfo.*file_field;
            // The bounds are read through the file fields for both kinds of item; only the item's
            // own date depends on whether it is a folder.
            ok = ok && within(v, lo->hFileInfo.*file_field, hi->hFileInfo.*file_field);
        }
    };
    date(0x0200, &HFileInfo::ioFlCrDat, &DirInfo::ioDrCrDat);
    date(0x0400, &HFileInfo::ioFlMdDat, &DirInfo::ioDrMdDat);
    date(0x0800, &HFileInfo::ioFlBkDat, &DirInfo::ioDrBkDat);
    if ((bits & 0x2000) && lo && hi)
        ok = ok && within(parent_of(item), lo->hFileInfo.ioFlParID, hi->hFileInfo.ioFlParID);
    // Bit 0x4000 turns the combined result round, not the single tests. With a length test chosen,
    // folders fail it and are therefore among the matches of the inverted search.
    return (bits & 0x4000) ? !ok : ok;
}

} // namespace

OSErr lg_file_pb_catalog_search(CSParam *pb)
{
    if (!pb)
        return paramErr;
    pb->ioActMatchCount = 0;
    VCB *vcb;
    // A volume that is off line is refused as if it did not exist, since the walk needs its
    // catalog.
    if (lg_file_pb_get_volume_info(&vcb, pb->ioNamePtr, pb->ioVRefNum, 0) != noErr || vcb->vcbDrvNum == 0)
        return nsvErr;
    if (!pb->ioMatchPtr)
        return paramErr;
    UInt32 deadline = 0;
    if (pb->ioSearchTime != 0) {
        // Any nonzero time is raised to at least 1000 milliseconds and turned into ticks at 60 a
        // second: 500 gives 60 ticks, 2500 gives 150. A time of 0 sets no limit.
        const SInt64 ms = std::max<SInt64>(pb->ioSearchTime, 1000);
        deadline = TickCount() + static_cast<UInt32>(ms * 60 / 1000);
    }
    /* The place is the number of catalog items already visited, in the
     * walk's own order (depth first, each folder by index). */
    const UInt32 skip = static_cast<UInt32>(pb->ioCatPosition.initialize);
    UInt32 visited = 0;
    // One folder on the way down: its id and the index, from 1, of the item to look at next.
    // Keeping a stack of these avoids recursion in deep trees.
    struct level {
        SInt32 dir;
        SInt16 next;
    };
    std::vector<level> stack{{fsRtDirID, 1}};
    while (!stack.empty()) {
        level &top = stack.back();
        FSSpec dir{};
        dir.vRefNum = vcb->vcbVRefNum;
        dir.parID = top.dir;
        CInfoPBRec item;
        std::memset(static_cast<void *>(&item), 0, sizeof item);
        Str255 name{};
        item.ioNamePtr = name;
        item.ioVRefNum = vcb->vcbVRefNum;
        // Any lookup error is taken as the end of this folder, and the walk goes on in its parent.
        // The test on next stops a folder whose index has wrapped below zero.
        if (top.next <= 0 || lg_foreign_get_cat_info(&dir, top.next, &item) != noErr) {
            stack.pop_back();
            continue;
        }
        // The index and the parent must be dealt with before the push below: push_back may move
        // the stack's storage, and top would then refer to freed memory.
        ++top.next;
        const SInt32 parent = top.dir;
        if (is_folder(item))
            stack.push_back({item.dirInfo.ioDrDirID, 1});
        // With a stored place of 40, the first 40 items are walked again without being matched.
        // Their folders are still entered, which keeps the count in step with the earlier call;
        // changes to the catalog between calls shift the place.
        if (++visited <= skip)
            continue;
        if (matches(item, name, pb)) {
            FSSpec &m = pb->ioMatchPtr[pb->ioActMatchCount++];
            m.vRefNum = vcb->vcbVRefNum;
            m.parID = parent;
            lg_file_pstr_copy(m.name, name, sizeof m.name);
        }
        // Taking the difference as signed keeps the time test right when the tick counter wraps.
        // The time is checked after an item has been matched, so each call past the skipped items
        // makes some progress.
        if (pb->ioActMatchCount >= pb->ioReqMatchCount ||
            (deadline != 0 && static_cast<SInt32>(TickCount() - deadline) >= 0)) {
            pb->ioCatPosition.initialize = static_cast<SInt32>(visited);
            return noErr;
        }
    }
    // The walk is complete: the place returns to the start for a new search, and eofErr tells the
    // caller so. Matches found in this last call are still counted in ioActMatchCount.
    pb->ioCatPosition.initialize = 0;
    return eofErr;
}

/* ---- Working directories and FCBs ---------------------------------------------------- */

OSErr lg_file_pb_open_working_dir(const FSSpec *spec, UInt32 owner, SInt16 *wdrefnum)
{
    if (wdrefnum)
        *wdrefnum = 0;
    if (!spec)
        return paramErr;
    VCB *vcb;
    if (OSErr err = lg_file_pb_get_volume_info(&vcb, nullptr, spec->vRefNum, 0))
        return err;
    SInt32 dirid;
    if (spec->name[0] == 0 && spec->parID == fsRtParID) {
        dirid = fsRtDirID;
    } else {
        CInfoPBRec cpb;
        // An empty name means that parID is the wanted folder itself; otherwise the name is looked
        // up inside parID, and a file found there is refused with fnfErr.
        OSErr err = spec->name[0] == 0 ? lookup_dir(vcb->vcbVRefNum, spec->parID, &cpb, nullptr)
                                       : lookup(spec, &cpb, nullptr);
        if (err == noErr && !is_folder(cpb))
            err = fnfErr;
        if (err != noErr)
            return err;
        dirid = cpb.dirInfo.ioDrDirID;
    }
    SInt16 existing = 0, v = 0;
    UInt32 d = 0, o = 0;
    // The volume and owner passed in act as filters when nonzero, and each call overwrites them,
    // so both are reset to 0 on every step. A working directory with the same volume, folder and
    // owner is reused instead of taking another entry.
    for (SInt16 i = 1; lg_file_wd_get_indexed_info(i, &existing, &v, &d, &o); ++i, v = 0, o = 0)
        if (v == vcb->vcbVRefNum && d == static_cast<UInt32>(dirid) && o == owner) {
            if (wdrefnum)
                *wdrefnum = existing;
            return noErr;
        }
    SInt16 made = lg_file_wd_new(vcb->vcbVRefNum, static_cast<UInt32>(dirid), owner);
    // No entry was made, and 0 is not a usable number, so it is reported as too many working
    // directories open.
    if (made == 0)
        return tmwdoErr;
    if (wdrefnum)
        *wdrefnum = made;
    return noErr;
}

OSErr lg_file_pb_close_working_dir(SInt16 wdrefnum)
{
    if (!lg_file_wd_get_info(wdrefnum, nullptr, nullptr, nullptr))
        return nsvErr;
    lg_file_wd_dispose(wdrefnum);
    return noErr;
}

OSErr lg_file_pb_get_working_dir_info(SInt16 index, SInt16 *wdrefnum, SInt16 *vrefnum, SInt32 *dirid, SInt32 *owner)
{
    // With an index the incoming volume and owner narrow the search; with a number they are
    // replaced by what is found. The outputs are written only once the request has succeeded.
    SInt16 v = vrefnum ? *vrefnum : 0;
    UInt32 d = 0, o = owner ? static_cast<UInt32>(*owner) : 0;
    if (index > 0) {
        SInt16 wd = 0;
        if (!lg_file_wd_get_indexed_info(index, &wd, &v, &d, &o))
            return paramErr;
        if (wdrefnum)
            *wdrefnum = wd;
    } else {
        const SInt16 number = wdrefnum ? *wdrefnum : 0;
        // A number that is no working directory may still be a volume or a drive. It is answered
        // as that volume's root with owner 0, so callers can treat both kinds of number alike.
        if (!lg_file_wd_get_info(number, &v, &d, &o)) {
            VCB *vcb;
            if (lg_file_pb_get_volume_info(&vcb, nullptr, number, 0) != noErr)
                return nsvErr;
            v = vcb->vcbVRefNum;
            d = fsRtDirID;
            o = 0;
            // Number 0 stands for the default, and only then is the default folder given instead
            // of the root. Naming the same volume by its own reference gives the root.
            if (number == 0 && vcb->vcbVRefNum == lg_file_default_vrefnum)
                d = static_cast<UInt32>(lg_file_default_dirid);
        }
    }
    if (vrefnum)
        *vrefnum = v;
    if (dirid)
        *dirid = static_cast<SInt32>(d);
    if (owner)
        *owner = static_cast<SInt32>(o);
    return noErr;
}

OSErr lg_file_pb_get_fcb_info(FCB **fcb, SInt16 vrefnum, SInt16 *refnum, SInt16 index)
{
    if (fcb)
        *fcb = nullptr;
    if (index < 0)
        return paramErr;
    // An index above 0 counts the FCBs from 1, with vrefnum handed on to choose the volume. Index
    // 0 goes by the number in refnum and ignores vrefnum; a null refnum is looked up as 0.
    if (index > 0) {
        SInt16 found_refnum = 0;
        FCB *found = lg_file_fcb_get_from_index(index, vrefnum, &found_refnum);
        if (!found)
            return paramErr;
        if (refnum)
            *refnum = found_refnum;
        if (fcb)
            *fcb = found;
        return noErr;
    }
    return lg_file_fcb_get_from_refnum(refnum ? *refnum : 0, fcb);
}
