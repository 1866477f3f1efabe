/* The HFS file-system table (hfs_vector): volumes held in disk-image
 * files, floppies and disk devices. Drives and recognition, native names,
 * the catalog-ID map, and the File Manager's operations over the volume
 * engine. */
#include "toolbox/files/hfs_volume.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/osutil.h"
#include "toolbox/files/disk_layouts.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using lg::be16;
using lg::be32;
using lg::put_be16;
using lg::put_be32;

// Connects the File Manager to the HFS volume engine: the functions gathered in hfs_vector take a
// file spec, an open FCB or a drive, find the mounted volume behind it and work on its catalog and
// forks. A volume reference number leads through its VCB to a drive number, from there to the
// device record, and so to the volume. An open fork keeps its catalog key rather than its extents,
// so reads, writes and size changes look the item up again and cannot act on stale extents. Shared
// state is the table of open forks, the list of byte ranges still to be zeroed, and a catalog-ID
// map per drive. Pending ranges are tied to names, so they have to be settled before a delete,
// rename, exchange, flush, unmount or eject. Blank volumes are laid out by one builder that
// receives its block writer as a parameter.
struct hfs_idmap {
    struct entry {
        UInt32 parent;
        // A length-prefixed name; hfs_idmap_put cuts longer ones to 63 characters so that they
        // fit.
        Str63 name;
    };
    // Keyed by catalog ID. Storing an ID again replaces its entry, which is how a rename updates
    // the map.
    std::unordered_map<UInt32, entry> map;
};

namespace {

// Number of lock records shared by the open files of all HFS volumes; once they are used up,
// hfs_pblockrange refuses further locks.
constexpr SInt16 kLockPoolSize = 300;
/* What the desktop calls answer when a comment cannot be kept. */
constexpr OSErr kLgCommentFailed = -5012;
// Size of a new image in 512-byte blocks: 2880 * 512 = 1,474,560 bytes.
constexpr UInt32 kFormatBlocks = 2880;

/* An open fork: the FCB's native handle is its index here plus one. */
struct hfs_open {
    SInt16 vrefnum;
    // Parent and name together are the catalog key with which fork_of finds the item again at each
    // operation.
    UInt32 parent;
    Str31 name;
    UInt8 resource;
    // When set, the fork's contents are this memory and not a fork on the volume. Such a fork is
    // read-only, has an empty name, and the memory is not freed on close.
    Ptr image;
    SInt32 image_size;
};

// Closed forks leave a null slot instead of being erased, because erasing would shift the handles
// that other FCBs hold.
std::vector<hfs_open *> opens;

// Turns a handle back into its record. Null comes back for handle 0, for one past the table and
// for one whose fork was closed, so callers need a single test.
hfs_open *open_of(const FCB *fcb)
{
    if (!fcb || fcb->fcbNative == 0 || fcb->fcbNative > opens.size())
        return nullptr;
    return opens[fcb->fcbNative - 1];
}

// Takes the first free slot before growing the table: with indexes 0 and 2 in use, the new fork
// goes to index 1 and gets handle 2. The result is at least 1, which leaves 0 free to mean failure
// in hfs_file_open.
UInt32 add_open(hfs_open *o)
{
    for (std::size_t i = 0; i < opens.size(); ++i)
        if (!opens[i]) {
            opens[i] = o;
            return static_cast<UInt32>(i + 1);
        }
    opens.push_back(o);
    return static_cast<UInt32>(opens.size());
}

// The vector test has to come before the cast: only a drive made by hfs_make_drive is the first
// member of an hfs_drive, so for another file system's drive the cast would reach past its record.
hfs_drive *drive_of_number(SInt16 number)
{
    lg_drive *d = lg_foreign_drive_for_number(number);
    return d && d->vector == &hfs_vector ? reinterpret_cast<hfs_drive *>(d) : nullptr;
}

/* The volume of a spec, and the VCB to keep current. */
hfs_volume *volume_for(SInt16 vrefnum, VCB **vcb_out = nullptr)
{
    hfs_volume *v = hfs_volume_of(vrefnum);
    if (vcb_out)
        *vcb_out = lg_foreign_vcb_for_vrefnum(vrefnum);
    return v;
}

/* The VCB's figures follow every change of the volume. */
void refresh_vcb(SInt16 vrefnum, hfs_volume *v)
{
    // Without a VCB for the number there is nothing to keep current, and the call does nothing.
    if (VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum)) {
        vcb->vcbNmFls = v->nm_fls;
        vcb->vcbFreeBks = v->free_bks;
        vcb->vcbNxtCNID = v->nxt_cnid;
        vcb->vcbFilCnt = static_cast<SInt32>(v->fil_cnt);
        vcb->vcbDirCnt = static_cast<SInt32>(v->dir_cnt);
        vcb->vcbNmRtDirs = v->nm_rt_dirs;
        vcb->vcbLsMod = v->ls_mod;
        vcb->vcbWrCnt = static_cast<SInt32>(v->wr_cnt);
        vcb->vcbAllocPtr = static_cast<SInt16>(v->alloc_ptr);
        // The VCB counts B-tree sizes in allocation blocks while the engine keeps bytes: a tree of
        // 11,776 bytes with 512-byte allocation blocks gives 23.
        vcb->vcbXTAlBlks = static_cast<UInt16>(v->ext.file_bytes / v->al_blk_siz);
        vcb->vcbCTAlBlks = static_cast<UInt16>(v->cat.file_bytes / v->al_blk_siz);
        // The flag is merged in, so the VCB's other flags survive.
        vcb->vcbFlags = static_cast<SInt16>(static_cast<UInt16>(vcb->vcbFlags) | kLgVcbFlagModified);
    }
}

/* ---- Finder information ----------------------------------------------------- */

using lg_layout::decode_dinfo;
using lg_layout::decode_dxinfo;
using lg_layout::decode_finfo;
using lg_layout::decode_fxinfo;
using lg_layout::encode_dinfo;
using lg_layout::encode_dxinfo;
using lg_layout::encode_finfo;
using lg_layout::encode_fxinfo;
using lg_layout::hfs_file_record;
using lg_layout::hfs_folder_record;

// Translates a catalog record into the caller's parameter block. The record's kind decides which
// view of the block is filled, and fields that have no source in the record read as 0.
void fill_info(SInt16 vrefnum, const hfs_item &item, CInfoPBRec *info)
{
    // Clearing starts at ioFlAttrib because the fields before it, the name pointer among them,
    // belong to the caller and are still needed below.
    const std::size_t from = offsetof(HFileInfo, ioFlAttrib);
    std::memset(reinterpret_cast<unsigned char *>(info) + from, 0, sizeof(CInfoPBRec) - from);
    const UInt8 *d = item.data.data();
    if (item.is_dir()) {
        const auto r = lg::load<hfs_folder_record>(d);
        DirInfo &di = info->dirInfo;
        // This bit tells the caller that the block describes a folder. The file branch masks its
        // attributes with 0x01, so a file cannot show it.
        di.ioFlAttrib = 0x10;
        decode_dinfo(d + offsetof(hfs_folder_record, user), di.ioDrUsrWds);
        di.ioDrDirID = static_cast<SInt32>(r.id.get());
        di.ioDrNmFls = r.valence;
        di.ioDrCrDat = r.cr_dat;
        di.ioDrMdDat = r.md_dat;
        di.ioDrBkDat = r.bk_dat;
        decode_dxinfo(d + offsetof(hfs_folder_record, finder), di.ioDrFndrInfo);
        di.ioDrParID = static_cast<SInt32>(item.parent);
    } else {
        const auto r = lg::load<hfs_file_record>(d);
        HFileInfo &f = info->hFileInfo;
        // Bit 0 is the file's lock, the same bit that hfs_file_lock and hfs_set_cat_info change;
        // the record's other flag bits are held back.
        f.ioFlAttrib = static_cast<SInt8>(r.flags & 0x01);
        decode_finfo(d + offsetof(hfs_file_record, user), f.ioFlFndrInfo);
        f.ioDirID = static_cast<SInt32>(r.id.get());
        f.ioFlStBlk = r.data.first_block;
        f.ioFlLgLen = static_cast<SInt32>(r.data.logical.get());
        f.ioFlPyLen = static_cast<SInt32>(r.data.physical.get());
        f.ioFlRStBlk = r.resource.first_block;
        f.ioFlRLgLen = static_cast<SInt32>(r.resource.logical.get());
        f.ioFlRPyLen = static_cast<SInt32>(r.resource.physical.get());
        f.ioFlCrDat = r.cr_dat;
        f.ioFlMdDat = r.md_dat;
        f.ioFlBkDat = r.bk_dat;
        decode_fxinfo(d + offsetof(hfs_file_record, finder), f.ioFlXFndrInfo);
        f.ioFlParID = static_cast<SInt32>(item.parent);
        f.ioFlClpSiz = r.clump;
    }
    // Copies the length byte and the text. In a lookup by index this is how the caller learns the
    // name; its buffer must have room for the whole catalog name.
    if (info->hFileInfo.ioNamePtr)
        std::memcpy(info->hFileInfo.ioNamePtr, item.name, static_cast<std::size_t>(item.name[0]) + 1);
    // Remembering what was reported lets hfs_idmap_get later turn a bare catalog ID back into
    // parent and name.
    hfs_idmap_put(vrefnum, item.parent, item.name, item.id());
}

/* ---- Operations ----------------------------------------------------------- */

OSErr hfs_init()
{
    // The cache comes first, then the lock pool; failure of either is reported as a lack of
    // memory.
    if (initCache() != 0)
        return memFullErr;
    return hfs_init_lock(kLockPoolSize) == noErr ? OSErr{noErr} : OSErr{memFullErr};
}

// Common first step of the calls that take a spec. A null spec gives paramErr and leaves *v
// untouched; a spec whose volume is not mounted gives nsvErr and a null *v.
OSErr spec_volume(const FSSpec *spec, hfs_volume **v)
{
    if (!spec)
        return paramErr;
    *v = volume_for(spec->vRefNum);
    return *v ? OSErr{noErr} : OSErr{nsvErr};
}

/* An open fork as the catalog has it now: its volume, item and extents. */
struct open_fork {
    hfs_open *o = nullptr;
    // Stays null for a memory image, so a caller has to test o->image before it uses v, item or
    // fork.
    hfs_volume *v = nullptr;
    hfs_item item;
    hfs_fork fork;
};

// Rebuilds the view of an open fork from its handle: first the record, then the mounted volume,
// the catalog item and finally the fork's extents. Nothing is kept between calls, so a change made
// through another open path is seen here.
OSErr fork_of(FCB *fcb, open_fork &f)
{
    f.o = open_of(fcb);
    if (!f.o)
        return rfNumErr;
    // A memory image needs no volume, so success here comes with v, item and fork unset.
    if (f.o->image)
        return noErr;
    f.v = volume_for(f.o->vrefnum);
    if (!f.v)
        return nsvErr;
    // The caller holds an open file and named none, so a vanished catalog entry is reported as an
    // I/O error instead of "file not found".
    if (OSErr err = hfs_lookup(f.v, f.o->parent, f.o->name, f.item))
        return err == fnfErr ? OSErr{ioErr} : err;
    return hfs_fork_load(f.v, f.item, f.o->resource != 0, f.fork);
}

/* A stored fork (not an image) for a change. */
OSErr writable_fork_of(FCB *fcb, open_fork &f)
{
    // Checks the fork before the image: a bad handle gives rfNumErr, and an image gives wrPermErr.
    if (OSErr err = fork_of(fcb, f))
        return err;
    return f.o->image ? OSErr{wrPermErr} : OSErr{noErr};
}

/* Bytes a fork gained by a change of its end that are not written yet:
 * they are zeroed before anything can read them (a read of the fork, a
 * flush, a close, a change of the volume), and a write that covers them
 * spares zeroing them at all. */
struct pending_zero {
    SInt16 vrefnum;
    UInt32 parent;
    Str31 name;
    UInt8 resource;
    // Byte offsets within the fork, with `to` exclusive.
    UInt32 from, to;
};

// Holds at most one range for a fork, because defer_zero either extends the present one or settles
// it before adding another. pending_of relies on this when it stops at the first match.
std::vector<pending_zero> pending;

// Matches on the fork's identity, not on the open record, so two open paths to one fork share its
// range. Comparing raw name bytes works because hfs_file_open stores the catalog's own spelling.
pending_zero *pending_of(const hfs_open *o)
{
    for (pending_zero &p : pending)
        if (p.vrefnum == o->vrefnum && p.parent == o->parent && p.resource == o->resource &&
            std::memcmp(p.name, o->name, static_cast<std::size_t>(o->name[0]) + 1) == 0)
            return &p;
    return nullptr;
}

// Takes a pointer into the vector and turns it into an index. Afterwards p and other pointers to
// later entries no longer refer to the same ranges, so callers copy what they need first.
void drop_pending(const pending_zero *p)
{
    pending.erase(pending.begin() + (p - pending.data()));
}

/* Zeroes what is pending on the fork (up to its logical end). */
OSErr settle(open_fork &f)
{
    pending_zero *p = f.o && !f.o->image ? pending_of(f.o) : nullptr;
    if (!p)
        return noErr;
    // The range is cut at the fork's end. With [1000, 5000) pending and an end of 3000, bytes 1000
    // to 2999 are zeroed; with an end of 800 the range comes out empty and is merely dropped.
    const UInt32 from = p->from, to = std::min(p->to, f.fork.logical);
    drop_pending(p);
    return from < to ? hfs_fork_zero(f.v, f.fork, from, to) : OSErr{noErr};
}

/* Zeroes everything pending on a volume. */
OSErr settle_volume(SInt16 vrefnum)
{
    OSErr result = noErr;
    // Walks from the back, so erasing an entry moves only entries that were already visited.
    for (std::size_t i = pending.size(); i-- > 0;) {
        if (pending[i].vrefnum != vrefnum)
            continue;
        // A copy is needed because the entry is erased before its fork is zeroed.
        const pending_zero p = pending[i];
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        hfs_volume *v = volume_for(vrefnum);
        hfs_item item;
        hfs_fork fork;
        // The entry holds a name and no open record, so the fork is found through the catalog.
        // This is why settling has to happen while the old name still exists.
        OSErr err = v ? hfs_lookup(v, p.parent, p.name, item) : OSErr{nsvErr};
        if (err == noErr)
            err = hfs_fork_load(v, item, p.resource != 0, fork);
        if (err == noErr && p.from < std::min(p.to, fork.logical))
            err = hfs_fork_zero(v, fork, p.from, std::min(p.to, fork.logical));
        // The first error is kept for the caller, but the remaining ranges are still worked
        // through.
        if (result == noErr)
            result = err;
    }
    return result;
}

/* The fork's end moved from `from` to `to`: what it gained waits. */
OSErr defer_zero(open_fork &f, UInt32 from, UInt32 to)
{
    pending_zero *p = pending_of(f.o);
    // Growth in steps joins into one range: [1000, 2000) followed by a move of the end from 2000
    // to 3000 becomes [1000, 3000).
    if (p && p->to == from) {
        p->to = to;
        return noErr;
    }
    // A range that ends elsewhere cannot be extended without covering written data. With [1000,
    // 2000) pending, a write of 2000 to 2499 moves the end to 2500; growing to 4000 then zeroes
    // the old range first and starts a new one at 2500.
    if (OSErr err = settle(f))
        return err;
    pending_zero z{};
    z.vrefnum = f.o->vrefnum;
    z.parent = f.o->parent;
    std::memcpy(z.name, f.o->name, sizeof z.name);
    z.resource = f.o->resource;
    z.from = from;
    z.to = to;
    pending.push_back(z);
    return noErr;
}

/* Bytes [from, to) were just written: they need no zeroing; what is
 * pending before them is zeroed now, what is pending after them waits. */
OSErr written(open_fork &f, UInt32 from, UInt32 to)
{
    pending_zero *p = pending_of(f.o);
    // Writes that merely touch the range at either end do not overlap it, since both ranges
    // exclude their upper bound.
    if (!p || to <= p->from || from >= p->to)
        return noErr;
    // Only one range can be kept, so a write into the middle must give up one side. With [1000,
    // 5000) pending and [2000, 3000) written, 1000 to 1999 are zeroed now and [3000, 5000) stays
    // pending. The left part is computed first because the next lines change or remove the entry.
    const UInt32 left_from = p->from, left_to = std::min(p->to, from);
    if (to >= p->to)
        drop_pending(p);
    else
        p->from = std::max(p->from, to);
    return left_from < left_to ? hfs_fork_zero(f.v, f.fork, left_from, left_to) : OSErr{noErr};
}

// Creates a file or folder and enters its new ID in the map. The ID is used only on success, while
// the VCB is refreshed either way.
OSErr create_item(const FSSpec *spec, bool folder)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    UInt32 id = 0;
    OSErr err = hfs_create(v, static_cast<UInt32>(spec->parID), spec->name, folder, &id);
    if (err == noErr)
        hfs_idmap_put(spec->vRefNum, static_cast<UInt32>(spec->parID), spec->name, id);
    refresh_vcb(spec->vRefNum, v);
    return err;
}

OSErr hfs_create_file(const FSSpec *spec)
{
    return create_item(spec, false);
}

OSErr hfs_create_folder(const FSSpec *spec)
{
    return create_item(spec, true);
}

OSErr delete_item(const FSSpec *spec, bool folder)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    // Must come before the delete: a range left behind would name an item that is gone, and the
    // next settling of the volume would report an error for it.
    if (OSErr err = settle_volume(spec->vRefNum))
        return err;
    // The lookup supplies the catalog ID for the map, which can no longer be read once the item is
    // deleted.
    hfs_item item;
    if (OSErr err = hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item))
        return err;
    OSErr err = hfs_delete(v, static_cast<UInt32>(spec->parID), spec->name, folder);
    if (err == noErr)
        hfs_idmap_remove(spec->vRefNum, item.id());
    refresh_vcb(spec->vRefNum, v);
    return err;
}

OSErr hfs_delete_file(const FSSpec *spec)
{
    return delete_item(spec, false);
}

OSErr hfs_delete_folder(const FSSpec *spec)
{
    return delete_item(spec, true);
}

// Exchanges two files of one volume; specs on different volumes give diffVolErr.
OSErr hfs_exchange_data(const FSSpec *spec1, const FSSpec *spec2)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec1, &v))
        return err;
    if (!spec2 || spec2->vRefNum != spec1->vRefNum)
        return diffVolErr;
    // A pending range belongs to a name and fork, so it has to be written out before the contents
    // behind the two names change places.
    if (OSErr err = settle_volume(spec1->vRefNum))
        return err;
    hfs_item a, b;
    if (OSErr err = hfs_lookup(v, static_cast<UInt32>(spec1->parID), spec1->name, a))
        return err;
    if (OSErr err = hfs_lookup(v, static_cast<UInt32>(spec2->parID), spec2->name, b))
        return err;
    OSErr err = hfs_exchange(v, a, b);
    refresh_vcb(spec1->vRefNum, v);
    return err;
}

// Returns the handle kept in the FCB, or 0 for failure of whatever kind; the reason is not passed
// on. Given an image, it opens that memory without consulting the catalog.
UInt32 hfs_file_open(const FSSpec *spec, UInt8 resource, SInt8 permission, Ptr image, SInt32 image_size)
{
    if (!spec)
        return 0;
    auto *o = static_cast<hfs_open *>(std::calloc(1, sizeof(hfs_open)));
    if (!o)
        return 0;
    o->vrefnum = spec->vRefNum;
    o->parent = static_cast<UInt32>(spec->parID);
    o->resource = resource;
    if (image) {
        o->image = image;
        o->image_size = image_size;
        return add_open(o);
    }
    hfs_volume *v = volume_for(spec->vRefNum);
    hfs_item item;
    hfs_fork fork;
    // The order of the tests matters: v is proved non-null before v->writable is read, and the
    // item is found before its fork is loaded. On a read-only volume, a permission other than
    // fsRdPerm is refused.
    if (!v || hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item) != noErr || item.is_dir() ||
        hfs_fork_load(v, item, resource != 0, fork) != noErr || (permission != fsRdPerm && !v->writable)) {
        std::free(o);
        return 0;
    }
    // The catalog's parent and spelling replace those of the spec, so two opens that spell a name
    // differently still end with the same key.
    o->parent = item.parent;
    std::memcpy(o->name, item.name, sizeof o->name);
    return add_open(o);
}

// Reads from the FCB's mark, which is left where it was. A read that reaches the end succeeds with
// a smaller count: mark 900, end 1000 and 300 wanted gives 100 bytes and noErr.
OSErr hfs_file_read(FCB *fcb, void *buffer, SInt32 *count)
{
    if (!count)
        return paramErr;
    // A negative count is taken as 0. The caller's count is then cleared, so an error return
    // reports no bytes read.
    const SInt32 wanted = std::max<SInt32>(*count, 0);
    *count = 0;
    open_fork f;
    if (OSErr err = fork_of(fcb, f))
        return err;
    // Bytes gained by moving the end may still hold old disk contents, so they are zeroed before
    // the read can return them.
    if (OSErr err = settle(f))
        return err;
    const UInt32 mark = fcb->fcbCrPs;
    const UInt32 end = f.o->image ? static_cast<UInt32>(std::max<SInt32>(f.o->image_size, 0)) : f.fork.logical;
    // At or past the end there is nothing to give; asking for zero bytes there still succeeds.
    if (mark >= end)
        return wanted == 0 ? OSErr{noErr} : OSErr{eofErr};
    const UInt32 n = std::min<UInt32>(static_cast<UInt32>(wanted), end - mark);
    if (f.o->image) {
        if (buffer)
            std::memcpy(buffer, f.o->image + mark, n);
    } else if (OSErr err = hfs_fork_read(f.v, f.fork, mark, buffer, n)) {
        return err;
    }
    *count = static_cast<SInt32>(n);
    return noErr;
}

// Writes at the FCB's mark, extending the fork first when the data runs past its end. The count is
// all or nothing: it stays 0 unless the write and the follow-up zeroing both succeed.
OSErr hfs_file_write(FCB *fcb, const void *buffer, SInt32 *count)
{
    if (!count)
        return paramErr;
    const UInt32 wanted = static_cast<UInt32>(std::max<SInt32>(*count, 0));
    *count = 0;
    open_fork f;
    if (OSErr err = writable_fork_of(fcb, f))
        return err;
    // Added in 64 bits so that mark plus count cannot wrap. The limit is the largest length a
    // signed 32-bit field, such as ioFlLgLen, can report.
    const UInt64 end = static_cast<UInt64>(fcb->fcbCrPs) + wanted;
    if (end > 0x7FFFFFFF)
        return dskFulErr;
    /* Written at once: what the write itself adds needs no zeroing. */
    if (end > f.fork.logical && fcb->fcbCrPs <= f.fork.logical)
        if (OSErr err = hfs_fork_set_eof(f.v, f.item, f.fork, static_cast<UInt32>(end), false))
            return err;
    // Data goes out before the pending range is trimmed, so a failed write leaves that range whole
    // and its bytes still get zeroed later.
    if (OSErr err = hfs_fork_write(f.v, f.fork, fcb->fcbCrPs, buffer, wanted))
        return err;
    if (OSErr err = written(f, fcb->fcbCrPs, static_cast<UInt32>(end)))
        return err;
    *count = static_cast<SInt32>(wanted);
    refresh_vcb(f.o->vrefnum, f.v);
    return noErr;
}

// Reserves space for a fork without moving its logical end. A count of zero or less succeeds and
// reports 0 bytes.
OSErr hfs_file_allocate(FCB *fcb, SInt32 count, SInt32 *actual)
{
    if (actual)
        *actual = 0;
    open_fork f;
    if (OSErr err = writable_fork_of(fcb, f))
        return err;
    if (count <= 0)
        return noErr;
    if (OSErr err = settle(f))
        return err;
    // Saved so that the caller is told how much the physical size really grew, which need not
    // equal the count asked for.
    const UInt32 before = f.fork.physical;
    if (OSErr err = hfs_fork_allocate(f.v, f.item, f.fork, static_cast<UInt32>(count)))
        return err;
    fcb->fcbPLen = f.fork.physical;
    if (actual)
        *actual = static_cast<SInt32>(f.fork.physical - before);
    refresh_vcb(f.o->vrefnum, f.v);
    return noErr;
}

// Moves the logical end. Growth is recorded as a pending range instead of being zeroed at once, so
// a program that sets the size first and then fills the file does not pay for writing it twice.
OSErr hfs_file_set_eof(FCB *fcb, UInt32 eof)
{
    open_fork f;
    if (OSErr err = writable_fork_of(fcb, f))
        return err;
    if (eof > 0x7FFFFFFF)
        return dskFulErr;
    // Taken beforehand, because the engine call receives the fork record and may change it.
    const UInt32 old = f.fork.logical;
    if (OSErr err = hfs_fork_set_eof(f.v, f.item, f.fork, eof, false))
        return err;
    // A smaller or equal end settles what is pending, and settle cuts that range at the new end.
    if (OSErr err = eof > old ? defer_zero(f, old, eof) : settle(f))
        return err;
    fcb->fcbPLen = f.fork.physical;
    refresh_vcb(f.o->vrefnum, f.v);
    return noErr;
}

OSErr hfs_file_flush(FCB *fcb)
{
    open_fork f;
    if (OSErr err = fork_of(fcb, f))
        return err;
    // A memory image or a path without write access has nothing to put back, and its dates are
    // left alone.
    if (f.o->image || !(fcb->fcbFlags & kLgFcbWriteAccess))
        return noErr;
    if (OSErr err = settle(f))
        return err;
    // The file number is taken afresh from the catalog; the lock records use this field to tell
    // one file from another.
    fcb->fcbFlNm = f.item.id();
    OSErr err = hfs_set_dates(f.v, f.item, hfs_now());
    refresh_vcb(f.o->vrefnum, f.v);
    return err;
}

// Finds the number of an FCB by walking the open FCBs until the pointers match, as an FCB alone
// does not tell it. 0 means it was not among them.
SInt16 refnum_of(const FCB *fcb)
{
    SInt16 refnum = 0;
    for (SInt16 i = 1; FCB *f = lg_file_fcb_get_from_index(i, 0, &refnum); ++i)
        if (f == fcb)
            return refnum;
    return 0;
}

OSErr hfs_file_close(FCB *fcb)
{
    hfs_open *o = open_of(fcb);
    if (!o)
        return rfNumErr;
    open_fork f;
    // Settling has to come while the record is still in its slot, because fork_of goes through the
    // handle. The close continues whatever settling returns.
    if (!o->image && fork_of(fcb, f) == noErr)
        settle(f);
    // Locks are kept by reference number and have no link to this record, so ones left here would
    // stay in the pool with no open path to release them.
    if (SInt16 refnum = refnum_of(fcb))
        clear_locks(refnum);
    // The slot is emptied so that open_of answers null for the old handle and add_open can use the
    // place again.
    opens[fcb->fcbNative - 1] = nullptr;
    std::free(o);
    return noErr;
}

OSErr hfs_file_lock(const FSSpec *spec, UInt8 lock)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    hfs_item item;
    if (OSErr err = hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item))
        return err;
    // Folders are turned away because the byte changed below is the flags byte of a file record.
    if (item.is_dir())
        return notAFileErr;
    // Byte 2 of the record holds the file flags. Only bit 0, the lock, changes.
    item.data[2] = static_cast<UInt8>(lock ? (item.data[2] | 1) : (item.data[2] & ~1));
    OSErr err = hfs_store(v, item);
    refresh_vcb(spec->vRefNum, v);
    return err;
}

/* Finder comments live where the Finder keeps them: 'FCMT' resources of
 * the invisible "Desktop" file at the volume's root, numbered by the
 * comment ID of the item's extended Finder information. */
constexpr OSType kCommentType = 0x46434D54;  /* 'FCMT' */
constexpr OSType kDesktopType = 0x464E4452;  /* 'FNDR' */
// Passed as the creator, with the type above, when open_desktop has to make the file.
constexpr OSType kDesktopOwner = 0x4552494B; /* 'ERIK' */
// Counts the characters of a comment, without the length byte in front.
constexpr std::size_t kCommentMax = 200;
// The literal is split because a hex escape takes as many hex digits as follow, and the D and e of
// the name would be read as part of it.
const unsigned char kDesktopName[] = "\x07" "Desktop";

/* Where an item's record keeps its comment ID. */
std::size_t comment_field(const hfs_item &item)
{
    // A folder and a file keep their extended Finder information at different offsets, so the
    // place depends on the record's kind.
    return item.is_dir() ? offsetof(hfs_folder_record, finder) + offsetof(lg_layout::dxinfo, comment)
                         : offsetof(hfs_file_record, finder) + offsetof(lg_layout::fxinfo, comment);
}

/* Opens the Desktop file, making it first when asked; -1 when it cannot
 * be had. The current resource file is left as it was. */
SInt16 open_desktop(SInt16 vrefnum, bool make)
{
    FSSpec desk{};
    desk.vRefNum = vrefnum;
    desk.parID = fsRtDirID;
    std::memcpy(desk.name, kDesktopName, sizeof kDesktopName);
    // Opening a resource file makes it the current one, so the previous choice is saved here and
    // put back before returning.
    const SInt16 saved = CurResFile();
    SInt16 ref = FSpOpenResFile(&desk, make ? fsRdWrPerm : fsRdPerm);
    if (ref == -1 && make) {
        FSpCreateResFile(&desk, kDesktopOwner, kDesktopType, 0);
        hfs_volume *v = volume_for(vrefnum);
        hfs_item item;
        if (ResError() == noErr && v && hfs_lookup(v, fsRtDirID, kDesktopName, item) == noErr && !item.is_dir()) {
            /* Invisible, as the Finder makes it. */
            lg::update<hfs_file_record>(item.data.data(), [](hfs_file_record &r) {
                r.user.flags = static_cast<UInt16>(r.user.flags | kIsInvisible);
            });
            hfs_store(v, item);
        }
        // Tried again whether or not the creation above worked; if the file still cannot be
        // opened, -1 goes back to the caller.
        ref = FSpOpenResFile(&desk, fsRdWrPerm);
    }
    UseResFile(saved);
    return ref;
}

// Reads or sets an item's comment. Reading treats a missing ID, Desktop file or resource as an
// empty comment and succeeds. Setting changes the resource that the item's ID names, or adds a new
// one and then stores its ID in the catalog record.
OSErr hfs_file_comment(const FSSpec *spec, StringPtr buffer, UInt8 set)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    hfs_item item;
    if (OSErr err = hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item))
        return err;
    if (!buffer)
        return paramErr;
    SInt16 id = static_cast<SInt16>(be16(item.data.data() + comment_field(item)));
    const SInt16 saved = CurResFile();
    if (!set) {
        buffer[0] = 0;
        // An ID of 0 or below means the item has no comment, and the Desktop file is not opened.
        const SInt16 ref = id > 0 ? open_desktop(spec->vRefNum, false) : -1;
        if (ref == -1)
            return noErr;
        UseResFile(ref);
        Handle h = Get1Resource(kCommentType, id);
        if (h && *h && GetHandleSize(h) > 0) {
            // The length byte on disk may disagree with the resource's size, so the smallest of
            // three limits wins: a length byte of 250 in a 101-byte resource gives min(250, 100,
            // 200) = 100 characters.
            const std::size_t n = std::min<std::size_t>(
                {static_cast<std::size_t>(static_cast<UInt8>((*h)[0])), static_cast<std::size_t>(GetHandleSize(h) - 1),
                 kCommentMax});
            buffer[0] = static_cast<unsigned char>(n);
            std::memcpy(buffer + 1, *h + 1, n);
        }
        CloseResFile(ref);
        UseResFile(saved);
        return noErr;
    }
    if (buffer[0] > kCommentMax)
        return paramErr;
    // Asked before the Desktop file is opened for writing, so a volume that may not be changed is
    // left as it was.
    if (OSErr err = hfs_may_change(v))
        return err;
    const SInt16 ref = open_desktop(spec->vRefNum, true);
    if (ref == -1)
        return kLgCommentFailed;
    UseResFile(ref);
    // If the ID is set but its resource is gone, h is null and the comment is added under a new
    // ID.
    Handle h = id > 0 ? Get1Resource(kCommentType, id) : nullptr;
    const Size size = static_cast<Size>(buffer[0]) + 1;
    bool added = false;
    if (h) {
        SetHandleSize(h, size);
        if (MemError() == noErr) {
            std::memcpy(*h, buffer, static_cast<std::size_t>(size));
            ChangedResource(h);
        }
    } else {
        // Unique within the current resource file, which the UseResFile call above made the
        // Desktop file.
        id = Unique1ID(kCommentType);
        h = NewHandle(size);
        if (h) {
            std::memcpy(*h, buffer, static_cast<std::size_t>(size));
            static const unsigned char no_name[] = "";
            AddResource(h, kCommentType, id, no_name);
            // Only an added resource has an ID the catalog does not know yet; when a comment is
            // replaced, the item's record can stay as it is.
            added = ResError() == noErr;
        }
    }
    OSErr err = h ? ResError() : OSErr{memFullErr};
    // Writes the Desktop file now, so a failure is known before the item is made to point at the
    // comment.
    UpdateResFile(ref);
    if (err == noErr)
        err = ResError();
    CloseResFile(ref);
    UseResFile(saved);
    if (err != noErr)
        return kLgCommentFailed;
    if (added) {
        /* The catalog changed with the Desktop file: the item is read
         * again before its comment ID is written. */
        if (OSErr e = hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item))
            return e;
        put_be16(item.data.data() + comment_field(item), static_cast<UInt16>(id));
        err = hfs_store(v, item);
    }
    refresh_vcb(spec->vRefNum, v);
    return err;
}

OSErr hfs_rename_file(const FSSpec *spec, const FSSpec *destination)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    if (!destination)
        return paramErr;
    if (destination->vRefNum != spec->vRefNum)
        return diffVolErr;
    // Pending ranges are kept under the old name and could not be matched to the fork after the
    // move.
    if (OSErr err = settle_volume(spec->vRefNum))
        return err;
    // Looked up under the old name for its catalog ID, which is then entered in the map with the
    // new parent and name.
    hfs_item item;
    if (OSErr err = hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item))
        return err;
    OSErr err = hfs_move(v, static_cast<UInt32>(spec->parID), spec->name, static_cast<UInt32>(destination->parID),
                         destination->name);
    if (err == noErr)
        hfs_idmap_put(spec->vRefNum, static_cast<UInt32>(destination->parID), destination->name, item.id());
    refresh_vcb(spec->vRefNum, v);
    return err;
}

OSErr hfs_get_cat_info(const FSSpec *spec, SInt16 index, CInfoPBRec *info)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    if (!info)
        return paramErr;
    hfs_item item;
    OSErr err;
    // A positive index picks an item within the folder parID, a negative one asks about the folder
    // parID itself, and 0 looks for the spec's name in that folder. The name is used only in the
    // last case.
    if (index > 0)
        err = hfs_lookup_index(v, static_cast<UInt32>(spec->parID), index, item);
    else if (index < 0)
        err = hfs_lookup_dir(v, static_cast<UInt32>(spec->parID), item);
    else
        err = hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item);
    if (err != noErr)
        return err;
    fill_info(spec->vRefNum, item, info);
    return noErr;
}

// Puts dates, Finder information and, for files, the lock bit into the existing record. Sizes, IDs
// and extents in the parameter block are ignored.
OSErr hfs_set_cat_info(const FSSpec *spec, const CInfoPBRec *info)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    if (!info)
        return paramErr;
    hfs_item item;
    if (OSErr err = hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item))
        return err;
    UInt8 *d = item.data.data();
    if (item.is_dir()) {
        const DirInfo &di = info->dirInfo;
        lg::update<hfs_folder_record>(d, [&](hfs_folder_record &r) {
            r.cr_dat = di.ioDrCrDat;
            r.md_dat = di.ioDrMdDat;
            r.bk_dat = di.ioDrBkDat;
        });
        encode_dinfo(d + offsetof(hfs_folder_record, user), di.ioDrUsrWds);
        encode_dxinfo(d + offsetof(hfs_folder_record, finder), di.ioDrFndrInfo);
    } else {
        const HFileInfo &f = info->hFileInfo;
        lg::update<hfs_file_record>(d, [&](hfs_file_record &r) {
            r.cr_dat = f.ioFlCrDat;
            r.md_dat = f.ioFlMdDat;
            r.bk_dat = f.ioFlBkDat;
            // Bit 0 is taken from the caller; the record's remaining flag bits are kept.
            r.flags = static_cast<UInt8>((r.flags & ~1) | (f.ioFlAttrib & 1));
        });
        encode_finfo(d + offsetof(hfs_file_record, user), f.ioFlFndrInfo);
        encode_fxinfo(d + offsetof(hfs_file_record, finder), f.ioFlXFndrInfo);
    }
    OSErr err = hfs_store(v, item);
    refresh_vcb(spec->vRefNum, v);
    return err;
}

// Mounts the drive's volume and fills in the VCB, the drive's status bytes and the map's entry for
// the root.
OSErr hfs_vol_get_info(VCB *vcb, lg_drive *d, UInt8)
{
    if (!vcb || !d || d->vector != &hfs_vector)
        return nsvErr;
    hfs_volume *v;
    if (OSErr err = hfs_mount(d->el.dQDrive, &v))
        return err;
    auto *drive = reinterpret_cast<hfs_drive *>(d);
    // Filled first, because the drive and driver numbers set next must be the queue element's.
    hfs_fill_vcb(v, vcb);
    vcb->vcbDrvNum = d->el.dQDrive;
    vcb->vcbDRefNum = d->el.dQRefNum;
    vcb->vcbFSID = 0;
    drive->image = *vcb;
    char floppy[kLgPathMax];
    lg_floppy_status(floppy, 0);
    // The drive counts as a removable disk in place only if its path is the one the floppy status
    // reports; other images and devices are marked as not ejectable.
    d->status[kLgDriveDiskInPlace] = floppy[0] && std::strcmp(floppy, d->native_path) == 0 ? 1 : kLgDiskNonEjectable;
    d->status[kLgDriveWriteProtected] = v->writable ? 0 : 0x80;
    // The root is entered by hand under the volume's name, so its ID can be resolved before a
    // catalog lookup has reported it.
    hfs_idmap_put(vcb->vcbVRefNum, kHfsRootParent, v->name, kHfsRootDir);
    return noErr;
}

hfs_volume *volume_of_drive(lg_drive *d)
{
    hfs_device *dev = d ? hfs_device_of(d->el.dQDrive) : nullptr;
    return dev ? dev->volume : nullptr;
}

OSErr hfs_vol_flush(VCB *vcb, lg_drive *d)
{
    hfs_volume *v = volume_of_drive(d);
    if (!v)
        return nsvErr;
    // Zeroing writes fork data, so it has to precede the flush that sends changes to the medium.
    OSErr err = vcb ? settle_volume(vcb->vcbVRefNum) : OSErr{noErr};
    // The flush is made even if settling failed; the earlier of the two errors is returned.
    if (OSErr e = hfs_flush(v); err == noErr)
        err = e;
    if (vcb)
        refresh_vcb(vcb->vcbVRefNum, v);
    return err;
}

OSErr hfs_vol_unmount(VCB *vcb, lg_drive *d)
{
    hfs_volume *v = volume_of_drive(d);
    if (!v)
        return nsvErr;
    // An error here stops the unmount while the volume is still mounted.
    if (vcb)
        if (OSErr err = settle_volume(vcb->vcbVRefNum))
            return err;
    if (OSErr err = hfs_unmount(v))
        return err;
    auto *drive = reinterpret_cast<hfs_drive *>(d);
    // The IDs in the map belong to the volume that just left. The pointer is cleared because
    // idmap_for_vrefnum makes a new map when it finds null.
    delete drive->idmap;
    drive->idmap = nullptr;
    (void)vcb;
    return noErr;
}

OSErr hfs_vol_eject(VCB *vcb, lg_drive *d)
{
    hfs_volume *v = volume_of_drive(d);
    // With no volume mounted there is nothing to write or release, so this counts as success.
    if (!v)
        return noErr;
    if (vcb)
        if (OSErr err = settle_volume(vcb->vcbVRefNum))
            return err;
    /* The volume stays known: the medium is opened again, and checked to
     * be the same, at the next transfer. */
    OSErr err = hfs_flush(v);
    // The mark that holds the medium is taken off after the flush, and only if this volume had set
    // it on a writable medium.
    if (err == noErr && v->writable && v->in_use) {
        err = scsi_unlockvol(v->drive, v->address);
        /* The next change after the medium is back takes it again. */
        if (err == noErr)
            v->in_use = false;
    }
    /* Whatever another program does to the medium meanwhile is read
     * afresh. */
    if (err == noErr)
        hfs_cache_forget(v->address);
    hfs_device *dev = hfs_device_of(d->el.dQDrive);
    // The file is closed only if the steps before succeeded; after an error it stays open and its
    // cached blocks are kept.
    if (err == noErr && dev && dev->fd >= 0) {
        ::close(dev->fd);
        // The descriptor is set to -1 so the closed number cannot be used by mistake after the
        // system gives it to another file.
        dev->fd = -1;
        dev->open = 0;
    }
    return err;
}

// Removes the "held" mark from a medium that is not mounted here, by opening the drive just long
// enough to do so.
OSErr hfs_vol_unlock(lg_drive *d)
{
    if (!d)
        return nsDrvErr;
    hfs_device *dev = hfs_device_of(d->el.dQDrive);
    if (!dev)
        return nsDrvErr;
    // A mounted volume may be holding the medium itself, so its mark is left in place.
    if (dev->volume)
        return noErr;
    // -1 stands for "no HFS partition" and is no Mac error code, so it is translated.
    if (OSErr err = scsi_init(d->el.dQDrive))
        return err == -1 ? OSErr{noMacDskErr} : err;
    hfs_partition &p = dev->parts[0];
    OSErr err = scsi_unlockvol(d->el.dQDrive, hfs_volume_address(d->el.dQDrive, p.index, p.sequence));
    scsi_close(d->el.dQDrive);
    return err;
}

// Adds a drive for an image file or device to the drive queue. The volume in it is neither mounted
// nor checked here.
OSErr hfs_make_drive(const char *path, SInt16 *drive_number)
{
    if (!path)
        return paramErr;
    for (QElemPtr q = DrvQHdr.qHead; q; q = q->qLink) {
        lg_drive *d = lg_drive_of(reinterpret_cast<DrvQEl *>(q));
        // A path can have one drive. Asking again returns the number of the existing drive
        // together with volOnLinErr, so the caller can still use it.
        if (d->vector == &hfs_vector && d->native_path && std::strcmp(d->native_path, path) == 0) {
            if (drive_number)
                *drive_number = d->el.dQDrive;
            return volOnLinErr;
        }
    }
    // The path must be absolute and fit the kLgPathMax buffers it is copied to elsewhere.
    if (path[0] != '/' || std::strlen(path) >= kLgPathMax)
        return ioErr;
    const SInt16 number = lg_foreign_alloc_drivenum();
    if (number == 0)
        return nsvErr;
    /* Whatever a drive of that number left behind is gone with it. */
    hfs_forget_device(number);
    // Zeroed memory gives the drive a null idmap, which is the state in which the map is made at
    // first use.
    auto *drive = static_cast<hfs_drive *>(std::calloc(1, sizeof(hfs_drive)));
    char *native = lg_base_strcdup(path);
    // Both allocations are checked together; freeing a null pointer does nothing, so one cleanup
    // serves either failure, and the drive number is given back.
    if (!drive || !native) {
        std::free(drive);
        std::free(native);
        lg_foreign_dispose_drivenum(number);
        return ioErr;
    }
    struct stat st;
    // A path that cannot be examined gives a size of 0, and the drive is made all the same.
    const UInt64 blocks = ::stat(path, &st) == 0 ? static_cast<UInt64>(st.st_size) / kHfsBlockSize : 0;
    drive->d.vector = &hfs_vector;
    drive->d.native_path = native;
    // Type 1 says that the size takes both words: 204,800 blocks (0x32000) become 0x2000 in
    // dQDrvSz and 3 in dQDrvSz2.
    drive->d.el.qType = 1;
    drive->d.el.dQDrive = number;
    drive->d.el.dQRefNum = 2;
    drive->d.el.dQFSID = 0;
    drive->d.el.dQDrvSz = static_cast<UInt16>(blocks & 0xFFFF);
    drive->d.el.dQDrvSz2 = static_cast<UInt16>((blocks >> 16) & 0xFFFF);
    drive->image.vcbDrvNum = number;
    drive->image.vcbDRefNum = 2;
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(&drive->d.el), &DrvQHdr);
    if (drive_number)
        *drive_number = number;
    return noErr;
}

/* The parameters of a blank volume, as the System file's 'dimg' 0 gives
 * them (big-endian words and longs). */
struct blank_layout {
    UInt16 signature = kHfsSigMdb;
    UInt16 attributes = kHfsAtrbUnmounted;
    UInt16 bitmap_start = 3;
    UInt32 first_id = kHfsFirstUserID;
    UInt16 node_size = 512;
    UInt16 extents_key = 7;
    UInt16 catalog_key = 37;
    UInt16 clump_blocks = 4;
    UInt16 tree_share = 128;
    // The one default that can outlast read_blank_layout: a resource shorter than 22 bytes does
    // not hold this value.
    UInt16 min_blocks = 64;
};

OSErr read_blank_layout(blank_layout &b)
{
    // Twenty bytes cover the required fields: eight words and one long.
    Handle h = GetResource(0x64696D67 /* 'dimg' */, 0);
    if (!h || !*h || GetHandleSize(h) < 20)
        return resNotFound;
    const UInt8 *p = reinterpret_cast<const UInt8 *>(*h);
    b.signature = be16(p);
    b.attributes = be16(p + 2);
    b.bitmap_start = be16(p + 4);
    b.first_id = be32(p + 6);
    b.node_size = be16(p + 10);
    b.extents_key = be16(p + 12);
    b.catalog_key = be16(p + 14);
    b.clump_blocks = be16(p + 16);
    b.tree_share = be16(p + 18);
    if (GetHandleSize(h) >= 22)
        b.min_blocks = be16(p + 20);
    // Refuses values the builder could not use: a tree share of 0 would divide by zero, nodes must
    // match its 512-byte buffer, and the bitmap cannot start before block 3 because block 2 holds
    // the master directory block.
    if (b.signature != kHfsSigMdb || b.node_size != kHfsBlockSize || b.bitmap_start < 3 || b.tree_share == 0 ||
        b.clump_blocks == 0 || b.extents_key != 7 || b.catalog_key != 37 || b.min_blocks < 16)
        return resNotFound;
    return noErr;
}

/* Writes a blank volume through `put` (block, 512 bytes). */
template <typename Put>
OSErr build_blank(UInt32 count, ConstStr255Param name, Put put)
{
    // Works out the geometry, clears the system area, then writes the bitmap, both tree headers,
    // the catalog's first leaf and last the master directory block with its alternate. The first
    // failed put ends the build with its error.
    blank_layout b;
    if (OSErr err = read_blank_layout(b))
        return err;
    if (count < b.min_blocks)
        return paramErr;
    // Leaves out the blocks before the bitmap and the two at the end, where the alternate
    // directory block lives. For 2880 blocks and a bitmap at 3 this gives 2875.
    const UInt32 usable = count - b.bitmap_start - 2;
    // Allocation blocks are numbered in 16 bits, so larger volumes need larger ones: 2875 usable
    // blocks give 1 per allocation block, while 199,995 give 199,995 / 65,535 + 1 = 4, or 2048
    // bytes.
    const UInt32 per_block = usable / 65535 + 1;
    const UInt32 al_blk_siz = per_block * kHfsBlockSize;
    // One bit per allocation block, rounded up to bytes and then to blocks: 2875 bits take 360
    // bytes and so one block. The allocation area then starts at 3 + 1 = 4 and holds 2880 - 4 - 2
    // = 2874 blocks.
    UInt32 bitmap_blocks = ((usable / per_block + 7) / 8 + kHfsBlockSize - 1) / kHfsBlockSize;
    const UInt32 al_bl_st = b.bitmap_start + bitmap_blocks;
    const UInt32 nm_al_blks = std::min<UInt32>((count - al_bl_st - 2) / per_block, 65535);
    /* Each B-tree: a share of the volume, at least four nodes, at most
     * the nodes the header's map covers. */
    UInt64 tree_bytes = static_cast<UInt64>(count) * kHfsBlockSize / b.tree_share;
    // The upper bound follows from the header's map record, which runs from byte 248 to 504: 256
    // bytes, or 2048 bits. With a share of 128, 2880 blocks give 11,520 bytes, which rounds up to
    // 23 allocation blocks.
    tree_bytes = std::clamp<UInt64>(tree_bytes, 4 * kHfsBlockSize, 2048 * kHfsBlockSize);
    const UInt32 tree_blocks = static_cast<UInt32>((tree_bytes + al_blk_siz - 1) / al_blk_siz);
    // Both trees must fit and leave at least one allocation block for files.
    if (2 * tree_blocks + 1 > nm_al_blks)
        return paramErr;
    const UInt32 tree_nodes = tree_blocks * al_blk_siz / kHfsBlockSize;
    const UInt32 now = hfs_now();
    UInt8 block[kHfsBlockSize];
    auto zero = [&](UInt32 n) {
        std::memset(block, 0, sizeof block);
        return put(n, block);
    };
    /* Boot blocks, bitmap and both trees start from zeros. */
    for (UInt32 n = 0; n < al_bl_st + 2 * tree_blocks * per_block; ++n)
        if (OSErr err = zero(n))
            return err;
    // The last block lies outside the range cleared above. Blocks between the trees and the end
    // are not written and keep their former contents.
    if (OSErr err = zero(count - 1))
        return err;
    /* Bitmap: the two trees. */
    std::vector<UInt8> bitmap(static_cast<std::size_t>(bitmap_blocks) * kHfsBlockSize, 0);
    // The highest bit of a byte stands for the lowest block. Two trees of 23 blocks set 46 bits:
    // five bytes of 0xFF, then 0xFC.
    for (UInt32 i = 0; i < 2 * tree_blocks; ++i)
        bitmap[i / 8] = static_cast<UInt8>(bitmap[i / 8] | (0x80 >> (i % 8)));
    for (UInt32 i = 0; i < bitmap_blocks; ++i)
        if (OSErr err = put(b.bitmap_start + i, bitmap.data() + i * kHfsBlockSize))
            return err;
    // Writes node 0 of a tree. The extents tree starts empty, so its depth, root and leaf numbers
    // are 0; the catalog starts with one leaf, node 1, which is also its root and holds two
    // records.
    auto header = [&](UInt32 tree_start, UInt16 max_key, bool catalog) {
        std::memset(block, 0, sizeof block);
        // Marks a header node, which has three records: the header itself, a reserved one and the
        // node map.
        block[8] = 1;
        put_be16(block + 10, 3);
        UInt8 *h = block + 14;
        put_be16(h, catalog ? 1 : 0);
        put_be32(h + 2, catalog ? 1 : 0);
        put_be32(h + 6, catalog ? 2 : 0);
        put_be32(h + 10, catalog ? 1 : 0);
        put_be32(h + 14, catalog ? 1 : 0);
        put_be16(h + 18, kHfsBlockSize);
        put_be16(h + 20, max_key);
        put_be32(h + 22, tree_nodes);
        // Nodes in use are the header and, in the catalog, the first leaf: of 23 nodes, 22 are
        // free in the extents tree and 21 in the catalog. The map bits set below must agree with
        // this.
        put_be32(h + 26, tree_nodes - (catalog ? 2 : 1));
        block[248] = catalog ? 0xC0 : 0x80;
        // Record offsets are stored from the end of the node backwards. The fourth marks the end
        // of the map, at 504, where the eight-byte offset table begins.
        const UInt16 offsets[] = {14, 120, 248, 504};
        for (int i = 0; i < 4; ++i)
            put_be16(block + kHfsBlockSize - 2 * (i + 1), offsets[i]);
        return put(al_bl_st + tree_start * per_block, block);
    };
    if (OSErr err = header(0, b.extents_key, false))
        return err;
    if (OSErr err = header(tree_blocks, b.catalog_key, true))
        return err;
    /* The catalog's first leaf: the root folder and its thread. */
    const std::size_t nlen = std::min<std::size_t>(name[0], 27);
    std::memset(block, 0, sizeof block);
    // Marks a leaf node, here at height 1 with two records.
    block[8] = 0xFF;
    block[9] = 1;
    put_be16(block + 10, 2);
    std::size_t at = 14;
    const std::size_t first = at;
    lg_layout::hfs_catalog_key key{};
    // The key's length byte does not count itself.
    key.length = static_cast<UInt8>(sizeof key - 1 + nlen);
    key.parent = kHfsRootParent;
    key.name_length = static_cast<UInt8>(nlen);
    lg::store(block + at, key);
    std::memcpy(block + at + sizeof key, name + 1, nlen);
    // Records start on even offsets: a 7-byte key head with an 8-character name takes 15 bytes and
    // moves on by 16, while a 7-character name takes 14 and needs no padding.
    at += (sizeof key + nlen + 1) & ~std::size_t{1};
    hfs_folder_record dir{};
    dir.type = kHfsDirRecord;
    dir.id = kHfsRootDir;
    dir.cr_dat = now;
    dir.md_dat = now;
    lg::store(block + at, dir);
    at += sizeof dir;
    // The thread follows the folder because leaf records are kept in key order, and its key has
    // the higher parent ID.
    const std::size_t second = at;
    /* The thread's key: the root's own ID and no name, padded to even. */
    lg_layout::hfs_catalog_key thread_key{};
    thread_key.length = sizeof thread_key - 1;
    thread_key.parent = kHfsRootDir;
    lg::store(block + at, thread_key);
    at += sizeof thread_key + 1;
    lg_layout::hfs_thread_record thread{};
    thread.type = kHfsDirThread;
    thread.parent = kHfsRootParent;
    thread.name[0] = static_cast<UInt8>(nlen);
    std::memcpy(thread.name + 1, name + 1, nlen);
    lg::store(block + at, thread);
    at += sizeof thread;
    // The offset table again runs backwards from the end of the node; its third entry tells where
    // free space begins.
    put_be16(block + kHfsBlockSize - 2, static_cast<UInt16>(first));
    put_be16(block + kHfsBlockSize - 4, static_cast<UInt16>(second));
    put_be16(block + kHfsBlockSize - 6, static_cast<UInt16>(at));
    // Node 1 of the catalog. Adding 1 is enough because a node is as large as a disk block.
    if (OSErr err = put(al_bl_st + tree_blocks * per_block + 1, block))
        return err;
    /* The master directory block and its alternate. */
    std::memset(block, 0, sizeof block);
    lg_layout::hfs_mdb mdb{};
    mdb.signature = b.signature;
    mdb.cr_date = now;
    mdb.ls_mod = now;
    mdb.atrb = b.attributes;
    mdb.vbm_st = b.bitmap_start;
    // The first allocation block behind the two trees, so the search for free space does not begin
    // among blocks already taken.
    mdb.alloc_ptr = static_cast<UInt16>(2 * tree_blocks);
    mdb.nm_al_blks = static_cast<UInt16>(nm_al_blks);
    mdb.al_blk_siz = al_blk_siz;
    mdb.clp_siz = al_blk_siz * b.clump_blocks;
    mdb.al_bl_st = static_cast<UInt16>(al_bl_st);
    mdb.nxt_cnid = b.first_id;
    // Has to agree with the bitmap: 2874 blocks less the 46 of the trees leaves 2828.
    mdb.free_bks = static_cast<UInt16>(nm_al_blks - 2 * tree_blocks);
    mdb.name[0] = static_cast<UInt8>(nlen);
    std::memcpy(mdb.name + 1, name + 1, nlen);
    mdb.xt_clp_siz = tree_blocks * al_blk_siz;
    mdb.ct_clp_siz = tree_blocks * al_blk_siz;
    /* Each tree in one extent: the extents tree first, the catalog behind
     * it. */
    mdb.xt_fl_size = tree_blocks * al_blk_siz;
    mdb.xt_ext_rec.extents[0].start = 0;
    mdb.xt_ext_rec.extents[0].count = static_cast<UInt16>(tree_blocks);
    mdb.ct_fl_size = tree_blocks * al_blk_siz;
    mdb.ct_ext_rec.extents[0].start = static_cast<UInt16>(tree_blocks);
    mdb.ct_ext_rec.extents[0].count = static_cast<UInt16>(tree_blocks);
    lg::store(block, mdb);
    // Comes after the trees and the bitmap, so a build that fails earlier leaves no volume
    // signature in block 2.
    if (OSErr err = put(2, block))
        return err;
    // The alternate copy belongs in the next-to-last block, 2878 on a volume of 2880.
    return put(count - 2, block);
}

OSErr hfs_format_drive(const char *path)
{
    if (!path || path[0] != '/')
        return paramErr;
    /* A new image, never one that is there. */
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? OSErr{dupFNErr} : OSErr{ioErr};
    // Gives the file its full length at once, so the parts the builder skips exist and read as
    // zeros.
    OSErr err = ::ftruncate(fd, static_cast<off_t>(kFormatBlocks) * kHfsBlockSize) == 0 ? OSErr{noErr}
                                                                                         : OSErr{dskFulErr};
    static const unsigned char untitled[] = "\x08Untitled";
    if (err == noErr)
        err = build_blank(kFormatBlocks, untitled, [&](UInt32 n, const UInt8 *data) {
            // A write that transfers fewer than 512 bytes counts as a failure too.
            return ::pwrite(fd, data, kHfsBlockSize, static_cast<off_t>(n) * kHfsBlockSize) ==
                           static_cast<ssize_t>(kHfsBlockSize)
                       ? OSErr{noErr}
                       : OSErr{ioErr};
        });
    if (err == noErr && ::fsync(fd) != 0)
        err = ioErr;
    ::close(fd);
    // Removing the file on failure cannot hit an older one, because O_EXCL made sure that this
    // call created it.
    if (err != noErr)
        ::unlink(path);
    return err;
}

// Erases the drive's volume and puts an empty one in its place. If a volume was mounted, the new
// one is mounted under the same VCB; otherwise the drive is opened for the erasure and closed
// again.
OSErr hfs_zero_drive(lg_drive *d, ConstStr255Param name)
{
    // A name over 27 characters gets its own error, bdNamErr; the other bad arguments give
    // paramErr.
    if (!d || d->vector != &hfs_vector || !name || name[0] == 0 || name[0] > 27)
        return name && name[0] > 27 ? OSErr{bdNamErr} : OSErr{paramErr};
    const SInt16 number = d->el.dQDrive;
    hfs_device *dev = hfs_device_of(number);
    if (!dev)
        return nsDrvErr;
    hfs_volume *v = dev->volume;
    VCB *vcb = nullptr;
    // There may be no VCB for the drive, so vcb can stay null and is tested before each use below.
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink)
        if (reinterpret_cast<VCB *>(q)->vcbDrvNum == number)
            vcb = reinterpret_cast<VCB *>(q);
    if (v) {
        /* Erasing a volume under open files would leave them pointing into
         * the new one. */
        for (hfs_open *o : opens)
            if (o && vcb && o->vrefnum == vcb->vcbVRefNum)
                return fBsyErr;
        if (!v->writable)
            return wPrErr;
    } else if (OSErr err = scsi_init(number)) {
        // Opening the drive also reads its partition table, which the address and block count
        // below depend on.
        return err == -1 ? OSErr{noMacDskErr} : err;
    }
    hfs_partition &p = dev->parts[0];
    const UInt32 address = v ? v->address : hfs_volume_address(number, p.index, p.sequence);
    const UInt32 count = p.count;
    // The blocks go through the cache, so they count as written only once sync_cache has
    // succeeded.
    OSErr err = build_blank(count, name, [&](UInt32 n, const UInt8 *data) {
        return write_block(address, n, data) == 0 ? OSErr{noErr} : OSErr{ioErr};
    });
    if (err == noErr && sync_cache() != 0)
        err = ioErr;
    // Makes the mount that follows read the new volume from the medium and not from buffers kept
    // under this address.
    hfs_cache_forget(address);
    if (!v) {
        scsi_close(number);
        return err;
    }
    /* The erased volume is mounted again in place of the old one. */
    dev->volume = nullptr;
    delete v;
    // The map's IDs described items of the erased volume.
    if (vcb)
        hfs_idmap_clear(vcb->vcbVRefNum);
    // After a failed build the old volume object is already gone, so the drive is left without a
    // mounted volume.
    if (err != noErr)
        return err;
    hfs_volume *fresh;
    if (OSErr e = hfs_mount(number, &fresh))
        return e;
    if (vcb) {
        hfs_fill_vcb(fresh, vcb);
        hfs_idmap_put(vcb->vcbVRefNum, kHfsRootParent, fresh->name, kHfsRootDir);
    }
    return noErr;
}

// Builds the native name of an item inside an image: the drive's path, a colon and the full Mac
// path, as in "/disks/a.img:Vol:Folder:File". For the volume itself, whose parent is fsRtParID, it
// is the drive's path alone.
OSErr hfs_fsspec_to_native(const FSSpec *spec, char *path)
{
    if (!spec || !path)
        return paramErr;
    if (spec->vRefNum == 0)
        return nsvErr;
    // The volume reference number is taken as the negated drive number, so -5 leads to drive 5.
    hfs_drive *drive = drive_of_number(static_cast<SInt16>(-spec->vRefNum));
    if (!drive || !drive->d.native_path)
        return nsvErr;
    std::string out = drive->d.native_path;
    if (spec->parID != fsRtParID) {
        Str255 full;
        if (OSErr err = lg_file_make_full_mac_path(spec, full))
            return err;
        out += ':';
        out.append(reinterpret_cast<const char *>(full + 1), full[0]);
    }
    if (out.size() >= kLgPathMax)
        return bdNamErr;
    std::strcpy(path, out.c_str());
    return noErr;
}

// The reverse of hfs_fsspec_to_native: keeps what follows the first colon of the native name and
// puts the VCB's volume name before it. A path without a colon gives the volume name and a colon.
OSErr hfs_make_full_path(VCB *vcb, const char *path, StringPtr out)
{
    if (!vcb || !path || !out)
        return paramErr;
    std::string full(reinterpret_cast<const char *>(vcb->vcbVN + 1), vcb->vcbVN[0]);
    full += ':';
    if (const char *colon = std::strchr(path, ':')) {
        std::string rest = colon + 1;
        /* The native name carries the volume's name first. */
        const std::string volume(reinterpret_cast<const char *>(vcb->vcbVN + 1), vcb->vcbVN[0]);
        // The name is removed only as a whole component. For the volume "Vol", "Vol:F" loses
        // "Vol:" and gets it back from the prefix, while "Vol2:F" is left whole.
        if (rest.compare(0, volume.size(), volume) == 0 &&
            (rest.size() == volume.size() || rest[volume.size()] == ':'))
            rest.erase(0, std::min(rest.size(), volume.size() + 1));
        full += rest;
    }
    if (full.size() >= 255)
        return paramErr;
    out[0] = static_cast<unsigned char>(full.size());
    std::memcpy(out + 1, full.data(), full.size());
    return noErr;
}

// Tells whether a path looks like an HFS medium by its signatures alone; the volume's structure is
// not checked.
int hfs_recognise(const char *path, char *path_out)
{
    if (!path || std::strlen(path) >= kLgPathMax)
        return 0;
    // The path is handed back before the verdict, so path_out is filled even when the answer is 0.
    if (path_out)
        std::strcpy(path_out, path);
    char floppy[kLgPathMax];
    lg_floppy_status(floppy, 0);
    // The floppy drive's path is accepted unread, whatever disk is in it.
    if (floppy[0] && std::strcmp(floppy, path) == 0)
        return 1;
    struct stat st;
    if (::stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    UInt8 map[2] = {}, mdb[2] = {};
    // A file too short to hold a signature fails the length test, and that signature is then not
    // looked at.
    const bool has_map = ::pread(fd, map, 2, kHfsBlockSize) == 2;
    const bool has_mdb = ::pread(fd, mdb, 2, 2 * kHfsBlockSize) == 2;
    ::close(fd);
    /* The partition signatures where the driver reads them (block 1), the
     * volume's where the master directory block is (block 2). */
    if (has_map && (be16(map) == kHfsSigPartMap || be16(map) == kHfsSigOldMap))
        return 1;
    return has_mdb && be16(mdb) == kHfsSigMdb ? 1 : 0;
}

// Offers a format name only when the caller passes no value; with a value, or for a drive of
// another file system, there is no default.
const char *hfs_volume_default_format(lg_drive *d, const char *value)
{
    if (!d || d->vector != &hfs_vector || value)
        return nullptr;
    return "HFS";
}

// Looks the item up and discards it, so the result tells only whether the catalog can find it now.
OSErr hfs_force_fstat(const FSSpec *spec)
{
    hfs_volume *v;
    if (OSErr err = spec_volume(spec, &v))
        return err;
    hfs_item item;
    return hfs_lookup(v, static_cast<UInt32>(spec->parID), spec->name, item);
}

} // namespace

// The table's address also serves as identity: drives carry a pointer to it, and drive_of_number,
// hfs_make_drive and the lock code compare against it to tell HFS drives from others.
const foreign_vector hfs_vector = {
    .long_name = "HFS (Mac) File System",
    .short_name = "HFS",
    .init = hfs_init,
    .create_file = hfs_create_file,
    .create_folder = hfs_create_folder,
    .delete_file = hfs_delete_file,
    .delete_folder = hfs_delete_folder,
    .exchange_data = hfs_exchange_data,
    .file_open = hfs_file_open,
    .file_read = hfs_file_read,
    .file_write = hfs_file_write,
    .file_allocate = hfs_file_allocate,
    .file_set_eof = hfs_file_set_eof,
    .file_flush = hfs_file_flush,
    .file_close = hfs_file_close,
    .file_lock = hfs_file_lock,
    .file_comment = hfs_file_comment,
    .rename_file = hfs_rename_file,
    .get_cat_info = hfs_get_cat_info,
    .set_cat_info = hfs_set_cat_info,
    .vol_get_info = hfs_vol_get_info,
    .vol_flush = hfs_vol_flush,
    .vol_unmount = hfs_vol_unmount,
    .vol_eject = hfs_vol_eject,
    .vol_unlock = hfs_vol_unlock,
    .make_drive = hfs_make_drive,
    .format_drive = hfs_format_drive,
    .zero_drive = hfs_zero_drive,
    .fsspec_to_native = hfs_fsspec_to_native,
    .make_full_path = hfs_make_full_path,
    .recognise = hfs_recognise,
    .volume_default_format = hfs_volume_default_format,
    .force_fstat = hfs_force_fstat,
};

hfs_drive *hfs_drive_for_vrefnum(SInt16 vrefnum)
{
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    if (!vcb)
        return nullptr;
    // A VCB with drive number 0 may keep the number negated in vcbDRefNum: -3 there leads to drive
    // 3.
    const SInt16 number = vcb->vcbDrvNum != 0 ? vcb->vcbDrvNum : static_cast<SInt16>(-vcb->vcbDRefNum);
    return drive_of_number(number);
}

// Follows VCB, drive and device to the mounted volume; a missing link gives null, which callers
// report as "no such volume".
hfs_volume *hfs_volume_of(SInt16 vrefnum)
{
    hfs_drive *d = hfs_drive_for_vrefnum(vrefnum);
    hfs_device *dev = d ? hfs_device_of(d->d.el.dQDrive) : nullptr;
    return dev ? dev->volume : nullptr;
}

/* ---- Catalog-ID map ------------------------------------------------------- */

static hfs_idmap *idmap_for_vrefnum(SInt16 vrefnum)
{
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    if (!vcb)
        return nullptr;
    hfs_drive *d = hfs_drive_for_vrefnum(vrefnum);
    // Made at first use, even for a lookup. If memory runs out the result is null, and the map
    // calls then do nothing or report that the ID is unknown.
    if (d && !d->idmap)
        d->idmap = new (std::nothrow) hfs_idmap;
    return d ? d->idmap : nullptr;
}

void hfs_idmap_put(SInt16 vrefnum, UInt32 parent, ConstStr255Param name, UInt32 id)
{
    hfs_idmap *m = idmap_for_vrefnum(vrefnum);
    // ID 0 is not stored, so a caller that has no ID can pass it without adding an entry.
    if (!m || !name || id == 0)
        return;
    hfs_idmap::entry e{};
    e.parent = parent;
    e.name[0] = static_cast<UInt8>(std::min<int>(name[0], 63));
    std::memcpy(e.name + 1, name + 1, e.name[0]);
    m->map[id] = e;
}

int hfs_idmap_get(SInt16 vrefnum, UInt32 *parent, StringPtr name, UInt32 id)
{
    hfs_idmap *m = idmap_for_vrefnum(vrefnum);
    // With no map the iterator is only a placeholder; the next test checks m first, so it is not
    // compared.
    auto it = m ? m->map.find(id) : decltype(m->map.end()){};
    if (!m || it == m->map.end()) {
        // An unknown ID clears both outputs, so the caller does not go on with old values. Either
        // pointer may be null.
        if (parent)
            *parent = 0;
        if (name)
            name[0] = 0;
        return 0;
    }
    if (parent)
        *parent = it->second.parent;
    // Copies up to 64 bytes, length byte included, so the caller's buffer must hold a Str63.
    if (name)
        std::memcpy(name, it->second.name, static_cast<std::size_t>(it->second.name[0]) + 1);
    return 1;
}

void hfs_idmap_remove(SInt16 vrefnum, UInt32 id)
{
    if (hfs_idmap *m = idmap_for_vrefnum(vrefnum))
        m->map.erase(id);
}

void hfs_idmap_clear(SInt16 vrefnum)
{
    if (hfs_idmap *m = idmap_for_vrefnum(vrefnum))
        m->map.clear();
}

// The blocks are handed to the write-back cache, and nothing here forces them out; the volume is
// complete on the medium once sync_cache has succeeded.
OSErr hfs_make_blank_volume(UInt32 volume, UInt32 count, ConstStr255Param name)
{
    return build_blank(count, name, [&](UInt32 n, const UInt8 *data) {
        return write_block(volume, n, data) == 0 ? OSErr{noErr} : OSErr{ioErr};
    });
}
