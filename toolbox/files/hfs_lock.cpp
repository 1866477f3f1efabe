/* Byte-range locks of files on HFS volumes: a fixed pool of lock records
 * shared by every file, each lock held by one open path (a file reference
 * number) on one file. They live in memory only. */
#include "toolbox/files/hfs_internal.h"

#include <mac/Files.h>

#include <vector>

namespace {

enum : OSErr { kRangeOverlap = -5013, kNoMoreLocks = -5015, kRangeNotLocked = -5020 };

struct lock_record {
    bool used;
    SInt16 owner;    /* refNum of the open path */
    const VCB *vcb;  /* the file: its volume and number */
    UInt32 file;
    UInt32 first;
    UInt32 last; /* inclusive */
};

std::vector<lock_record> pool;
int free_count = 0;

/* The open path of a refNum: an FCB in use on an HFS volume. */
OSErr descriptor(SInt16 refnum, FCB **out)
{
    FCB *fcb;
    if (lg_file_fcb_get_from_refnum(refnum, &fcb) != noErr || !fcb->fcbVPtr || fcb->fcbNative == 0)
        return rfNumErr;
    if (lg_foreign_vcb_drive(fcb->fcbVPtr->vcbVRefNum) != &hfs_vector)
        return rfNumErr;
    *out = fcb;
    return noErr;
}

bool is_locked(SInt16 owner, const FCB *fcb, UInt32 first, UInt32 last)
{
    for (const lock_record &l : pool)
        if (l.used && l.owner != owner && l.vcb == fcb->fcbVPtr && l.file == fcb->fcbFlNm && l.first <= last &&
            first <= l.last)
            return true;
    return false;
}

/* The first and last byte a block asks for: -50 for a count that names no
 * range (0, or negative but -1, which means "to the end of the file"),
 * -40 for a start before the file. */
OSErr range_of(const ParamBlockRec *pb, const FCB *fcb, UInt32 *first, UInt32 *last)
{
    const IOParam &io = pb->ioParam;
    SInt64 start;
    switch (io.ioPosMode & 3) {
    case fsAtMark:
        start = fcb->fcbCrPs;
        break;
    case fsFromStart:
        start = io.ioPosOffset;
        break;
    case fsFromLEOF:
        start = static_cast<SInt64>(fcb->fcbEOF) + io.ioPosOffset;
        break;
    default:
        start = static_cast<SInt64>(fcb->fcbCrPs) + io.ioPosOffset;
        break;
    }
    if (io.ioReqCount == 0 || io.ioReqCount < -1)
        return paramErr;
    if (start < 0 || start > 0xFFFFFFFFLL)
        return posErr;
    *first = static_cast<UInt32>(start);
    if (io.ioReqCount == -1) {
        *last = 0xFFFFFFFF;
    } else {
        const SInt64 end = start + io.ioReqCount - 1;
        *last = end > 0xFFFFFFFFLL ? 0xFFFFFFFF : static_cast<UInt32>(end);
    }
    return noErr;
}

OSErr finish(ParmBlkPtr pb, OSErr err)
{
    if (pb)
        pb->ioParam.ioResult = err;
    return err;
}

/* The open path and the range a block names. */
OSErr locate(const ParamBlockRec *pb, FCB **fcb, UInt32 *first, UInt32 *last)
{
    if (OSErr err = descriptor(pb->ioParam.ioRefNum, fcb))
        return err;
    return range_of(pb, *fcb, first, last);
}

} // namespace

OSErr hfs_init_lock(int count)
{
    pool.clear();
    free_count = 0;
    if (count < 0)
        return -1;
    try {
        pool.assign(static_cast<std::size_t>(count), lock_record{});
    } catch (...) {
        return -1;
    }
    free_count = count;
    return noErr;
}

OSErr hfs_pblockrange(ParmBlkPtr pb)
{
    if (!pb)
        return paramErr;
    FCB *fcb;
    const SInt16 refnum = pb->ioParam.ioRefNum;
    UInt32 first, last;
    if (OSErr err = locate(pb, &fcb, &first, &last))
        return finish(pb, err);
    if (is_locked(refnum, fcb, first, last))
        return finish(pb, kRangeOverlap);
    if (free_count == 0)
        return finish(pb, kNoMoreLocks);
    for (lock_record &l : pool)
        if (!l.used) {
            l = lock_record{true, refnum, fcb->fcbVPtr, fcb->fcbFlNm, first, last};
            --free_count;
            break;
        }
    return finish(pb, noErr);
}

OSErr hfs_pbunlockrange(ParmBlkPtr pb)
{
    if (!pb)
        return paramErr;
    FCB *fcb;
    const SInt16 refnum = pb->ioParam.ioRefNum;
    UInt32 first, last;
    if (OSErr err = locate(pb, &fcb, &first, &last))
        return finish(pb, err);
    for (lock_record &l : pool)
        if (l.used && l.owner == refnum && l.vcb == fcb->fcbVPtr && l.file == fcb->fcbFlNm && l.first == first &&
            l.last == last) {
            l.used = false;
            ++free_count;
            return finish(pb, noErr);
        }
    return finish(pb, kRangeNotLocked);
}

void clear_locks(SInt16 refnum)
{
    for (lock_record &l : pool)
        if (l.used && l.owner == refnum) {
            l.used = false;
            ++free_count;
        }
}
