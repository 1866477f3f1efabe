/* The File Manager calls as the Toolbox exposes them: each unpacks its
 * parameter block or arguments, resolves names to a catalog spec with
 * FSMakeFSSpec, calls the generic layer and writes the result fields back. */
#include "toolbox/files/file_hooks.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/file_traps.h"
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>


namespace {

// Two bits of the trap word in ioTrap. The first marks the HFS form of a call, whose block carries
// a directory ID and longer results; the second marks an asynchronous call.
enum : UInt16 { kHfsBit = 0x0200, kAsyncBit = 0x0400 };

/* Synchronous calls between two chances of the event source to run: a
 * file read in small pieces (a resource file's length words, a model's
 * lines) must not read the clock at every piece. */
constexpr unsigned kCallsPerTick = 64;
// Shared by all the block types that finish is instantiated for, so the count runs over the
// parameter-block calls together and not per kind of call.
unsigned calls_since_tick = 0;

/* The common end of every parameter-block call: the result in ioResult,
 * the event source's chance to run (at every asynchronous call and every
 * kCallsPerTick-th synchronous one), and the completion routine of an
 * asynchronous call, which then answers 0. */
template <typename PB>
OSErr finish(PB *pb, OSErr result)
{
    // Stored before the completion routine runs, since that routine and a caller polling the block
    // both read the outcome from ioResult.
    pb->ioResult = result;
    // An asynchronous call takes the first branch of the test and so never adds to the count; it
    // still resets it. With synchronous calls alone, calls 1 to 63 skip the clock and call 64
    // reads it.
    if ((pb->ioTrap & kAsyncBit) || ++calls_since_tick >= kCallsPerTick) {
        calls_since_tick = 0;
        TickCount();
    }
    // A synchronous call's ioCompletion is ignored, whatever it holds. Once the routine has run,
    // the block is not touched again, because the routine may already have reused it for another
    // call.
    if ((pb->ioTrap & kAsyncBit) && pb->ioCompletion) {
        ProcPtr proc = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(pb->ioCompletion));
        if (proc) {
            reinterpret_cast<IOCompletionProcPtr>(proc)(reinterpret_cast<ParmBlkPtr>(pb), result);
            return noErr;
        }
    }
    return result;
}

// Without the HFS bit the directory field is not an input of the call, so it is not trusted to
// hold anything. The 0 returned instead makes start_directory choose the directory from the
// vRefNum.
template <typename PB>
SInt32 directory_of(const PB *pb, SInt32 dirid)
{
    return (pb->ioTrap & kHfsBit) ? dirid : 0;
}

// For the calls that exist in a plain and an HFS form. Calls that exist only with a directory ID,
// such as the PBGetCatInfo and PBDirCreate ones, read ioDirID directly instead.
SInt32 hfs_dir(const HParamBlockRec *pb)
{
    return directory_of(pb, pb->fileParam.ioDirID);
}

void clear_spec(FSSpec *spec)
{
    std::memset(spec, 0, sizeof *spec);
}

// Tells a path from a bare name. The string is a Pascal string, so its characters run from 1 to
// name[0]; a null name counts as having no colon.
bool has_colon(ConstStr255Param name)
{
    if (!name)
        return false;
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] == ':')
            return true;
    return false;
}

/* The directory a call starts from: the working directory's, the default
 * directory, or the root; a nonzero dirID replaces it. */
SInt32 start_directory(const VCB *vcb, SInt16 vrefnum, SInt32 dirid)
{
    // The root stands when the vRefNum is a plain volume's, for which the working-directory lookup
    // below finds nothing.
    SInt32 start = fsRtDirID;
    SInt16 v;
    UInt32 d;
    if (vrefnum != 0) {
        if (lg_file_wd_get_info(vrefnum, &v, &d, nullptr))
            start = static_cast<SInt32>(d);
    } else if (vcb->vcbVRefNum == lg_file_default_vrefnum) {
        // Reached only for vRefNum 0, and only when the chosen volume is the default one. A full
        // path can select another volume while vRefNum is 0, and the default directory's ID would
        // mean nothing there, so the root is kept.
        start = lg_file_default_dirid;
    }
    return dirid != 0 ? dirid : start;
}

// Looks a bare name up in a directory, with index 0. The block is cleared first and its ioNamePtr
// stays null, so the caller's name is only read. fnfErr is an ordinary answer here: callers use it
// for an item that may still be created.
OSErr lookup_in(SInt16 vrefnum, SInt32 dir, ConstStr255Param name, CInfoPBRec *cpb)
{
    FSSpec s{};
    s.vRefNum = vrefnum;
    s.parID = dir;
    lg_file_pstr_copy(s.name, name, sizeof s.name);
    std::memset(static_cast<void *>(cpb), 0, sizeof *cpb);
    cpb->ioVRefNum = vrefnum;
    return lg_foreign_get_cat_info(&s, 0, cpb);
}

// Looks up a directory by its own ID, with index -1 and the ID in parID; the spec's name stays
// empty. The item's name comes back through the name argument, which may be null when only the IDs
// are wanted. The file ID calls use it with a file's ID as well.
OSErr lookup_dir(SInt16 vrefnum, SInt32 dir, CInfoPBRec *cpb, StringPtr name)
{
    FSSpec s{};
    s.vRefNum = vrefnum;
    s.parID = dir;
    std::memset(static_cast<void *>(cpb), 0, sizeof *cpb);
    cpb->ioVRefNum = vrefnum;
    cpb->ioNamePtr = name;
    return lg_foreign_get_cat_info(&s, -1, cpb);
}

bool is_folder(const CInfoPBRec &cpb)
{
    return (cpb.hFileInfo.ioFlAttrib & kLgAttrDirectory) != 0;
}

/* The FSSpec of a directory itself: its parent and its name. */
OSErr spec_of_directory(const VCB *vcb, SInt32 dir, FSSpec *out)
{
    // The root and its parent are answered from the volume record without a catalog lookup: both
    // give the volume's name with fsRtParID as the parent. The caller fills in vRefNum; this
    // function sets only parID and name.
    if (dir == fsRtDirID || dir == fsRtParID) {
        out->parID = fsRtParID;
        lg_file_pstr_copy(out->name, vcb->vcbVN, sizeof out->name);
        return noErr;
    }
    CInfoPBRec cpb;
    Str255 name{};
    OSErr err = lookup_dir(vcb->vcbVRefNum, dir, &cpb, name);
    if (err != noErr)
        return err == fnfErr ? OSErr{dirNFErr} : err;
    if (!is_folder(cpb))
        return dirNFErr;
    out->parID = cpb.dirInfo.ioDrParID;
    lg_file_pstr_copy(out->name, name, sizeof out->name);
    return noErr;
}

// Walks a path from start, or from the root for a full path, and leaves the last component's
// parent and name in out. A path not beginning with a colon is a full one. The string must not be
// empty. For ":a:b", a is looked up in start and must be a folder, then b is looked up in a; if b
// is missing the answer is fnfErr with out still filled.
OSErr walk_path(const VCB *vcb, SInt32 start, ConstStr255Param name, FSSpec *out)
{
    const int length = name[0];
    int i = 1;
    SInt32 cur = start;
    if (name[1] != ':') {
        /* A full path: the volume part must be the volume's name. */
        int colon = 1;
        while (colon <= length && name[colon] != ':')
            ++colon;
        Str255 volume;
        volume[0] = static_cast<unsigned char>(colon - 1);
        std::memcpy(volume + 1, name + 1, volume[0]);
        // The comparison ignores case but not diacritical marks. Without it, a path could be
        // walked on a volume other than the one it names.
        if (RelString(volume, vcb->vcbVN, false, true) != 0)
            return dirNFErr;
        cur = fsRtDirID;
        i = colon + 1;
    } else {
        i = 2;
    }
    int end = length;
    // One trailing colon is dropped, so ":a:" designates the same item as ":a".
    if (end >= i && name[end] == ':')
        --end;
    // Nothing is left after the volume part or the leading colon: "HD:" gives the volume itself
    // and ":" the start directory.
    if (i > end)
        return spec_of_directory(vcb, cur, out);
    // The bound is end + 1 so that an empty last component is still seen. In ":a::" the dropped
    // colon leaves end at 3; after a, i is 4, the component there is empty and last, and the walk
    // climbs out of a again to the start directory.
    while (i <= end + 1) {
        int j = i;
        while (j <= end && name[j] != ':')
            ++j;
        const int n = j - i;
        const bool last = j > end;
        // An empty component stands between two colons. In "::b" the walk climbs from start to its
        // parent and then looks b up there; climbing above the root is refused with dirNFErr.
        if (n == 0) {
            /* "::" climbs to the parent. */
            if (cur == fsRtDirID || cur == fsRtParID)
                return dirNFErr;
            CInfoPBRec cpb;
            if (lookup_dir(vcb->vcbVRefNum, cur, &cpb, nullptr) != noErr)
                return dirNFErr;
            cur = cpb.dirInfo.ioDrParID;
            if (last)
                return spec_of_directory(vcb, cur, out);
            i = j + 1;
            continue;
        }
        // Checked before the copy, since a Str63 holds a length byte and at most 63 characters.
        if (n > 63)
            return bdNamErr;
        Str63 component;
        component[0] = static_cast<unsigned char>(n);
        std::memcpy(component + 1, name + i, static_cast<std::size_t>(n));
        CInfoPBRec cpb;
        OSErr err = lookup_in(vcb->vcbVRefNum, cur, component, &cpb);
        if (last) {
            // Filled before the lookup's result is examined, because with fnfErr the caller still
            // needs the parent and the name to create the item.
            out->parID = cur;
            lg_file_pstr_copy(out->name, component, sizeof out->name);
            if (err == noErr || err == fnfErr)
                return err;
            return err == dirNFErr ? OSErr{dirNFErr} : err;
        }
        // Only the last component may be missing. One in the middle that is missing, or is a file,
        // makes the directory not found and not the file.
        if (err != noErr || !is_folder(cpb))
            return err == noErr || err == fnfErr ? OSErr{dirNFErr} : err;
        // For a folder this field is the folder's own ID, which becomes the directory the next
        // component is looked up in.
        cur = cpb.dirInfo.ioDrDirID;
        i = j + 1;
    }
    return dirNFErr;
}

/* The FSSpec a FSSpec call works on: its own, or made again when its name
 * is a path. */
OSErr prepare(const FSSpec *in, FSSpec *out)
{
    if (!in)
        return paramErr;
    *out = *in;
    // A bare name is taken as it stands and not looked up, so whether the item exists is left to
    // the operation that follows.
    if (has_colon(in->name)) {
        // fnfErr passes as success, because the spec is filled in all the same and calls such as
        // FSpCreate work on an item that does not exist yet.
        OSErr err = FSMakeFSSpec(in->vRefNum, in->parID, in->name, out);
        if (err != noErr && err != fnfErr)
            return err;
    }
    return noErr;
}

// The name resolution of the parameter-block calls, which ends in FSMakeFSSpec. It answers noErr
// for an item that exists and fnfErr, with a usable spec, when only the last component is missing;
// the create calls depend on that difference.
OSErr spec_of(SInt16 vrefnum, SInt32 dir, ConstStr255Param name, FSSpec *spec)
{
    return lg_file_pb_pmsp_fsspec(vrefnum, dir, name, spec);
}

/* The volume and directory that a vRefNum and a dirID designate. */
OSErr resolve_directory(SInt16 vrefnum, SInt32 dirid, SInt16 *vref_out, SInt32 *dir_out)
{
    VCB *vcb;
    // A null name and index 0 select the volume by vRefNum alone. That number may also be a
    // working directory's: start_directory then supplies its directory, while the number handed
    // back is the volume's own.
    if (OSErr err = lg_file_pb_get_volume_info(&vcb, nullptr, vrefnum, 0))
        return err;
    *vref_out = vcb->vcbVRefNum;
    *dir_out = start_directory(vcb, vrefnum, dirid);
    return noErr;
}

// Reads an item's record through the generic layer into a cleared block. A non-null name is a
// buffer that receives the item's name; pass null to leave the caller's string alone.
OSErr catalog_info(const FSSpec *spec, CInfoPBRec *cpb, StringPtr name)
{
    std::memset(static_cast<void *>(cpb), 0, sizeof *cpb);
    cpb->ioNamePtr = name;
    return lg_file_pb_get_catalog_info(spec, 0, 0, cpb);
}

/* The catalog record of an item that must be a file. */
OSErr file_record(const FSSpec *spec, CInfoPBRec *cpb)
{
    OSErr err = catalog_info(spec, cpb, nullptr);
    if (err == noErr && is_folder(*cpb))
        return notAFileErr;
    return err;
}

/* A call on the one item the block names: its spec, then the operation. */
template <typename Op>
OSErr on_named_item(HParamBlockRec *pb, Op op)
{
    // Any resolution error, fnfErr included, ends the call before op runs, so op sees only specs
    // of items that exist.
    FSSpec spec;
    OSErr err = spec_of(pb->fileParam.ioVRefNum, hfs_dir(pb), pb->fileParam.ioNamePtr, &spec);
    if (err == noErr)
        err = op(&spec);
    return err;
}

/* A transfer through an open fork: the position goes in and comes back,
 * with the count moved. */
template <typename Transfer>
OSErr transfer(ParamBlockRec *pb, Transfer op)
{
    IOParam &io = pb->ioParam;
    SInt32 position = io.ioPosOffset, actual = 0;
    OSErr err = op(io.ioRefNum, io.ioBuffer, io.ioReqCount, io.ioPosMode, &position, &actual);
    // The count and the position are written back on an error as well, so a caller whose read
    // stops at the end of the file can still tell how many bytes arrived.
    io.ioActCount = actual;
    io.ioPosOffset = position;
    return err;
}

// Opens the data fork for resource 0 and the resource fork for 1. Permission is passed apart from
// the block because the deny-mode calls derive it from another field.
OSErr open_fork(HParamBlockRec *pb, SInt8 permission, UInt8 resource)
{
    // Cleared first, so a name that cannot be resolved leaves no stale reference number in the
    // block.
    pb->ioParam.ioRefNum = 0;
    FSSpec spec;
    OSErr err = spec_of(pb->ioParam.ioVRefNum, hfs_dir(pb), pb->ioParam.ioNamePtr, &spec);
    if (err != noErr)
        return err;
    SInt16 refnum = 0;
    err = lg_file_pb_open(&spec, permission, &refnum, resource);
    pb->ioParam.ioRefNum = refnum;
    return err;
}

// Maps deny modes onto the older permission codes. The low two bits are the access asked for, bits
// 4 and 5 the access denied to others. Thus 0 gives fsCurPerm, 0x03 with nothing denied gives
// fsRdWrShPerm, and 0x21 keeps its low bits and gives 1, fsRdPerm.
SInt8 deny_permission(SInt16 modes)
{
    if (!(modes & 0x03))
        return fsCurPerm;
    if (!(modes & 0x30))
        return fsRdWrShPerm;
    return static_cast<SInt8>(modes & 0x03);
}

} // namespace

/* ---- FSSpecs -------------------------------------------------------------------- */

OSErr lg_file_fsmakefsspec(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, FSSpec *spec)
{
    if (!spec)
        return paramErr;
    VCB *vcb;
    // Index -1 lets a volume part in the name choose the volume, with vRefNum as the other key.
    // Any failure is reported as nsvErr, with the spec cleared.
    if (lg_file_pb_get_volume_info(&vcb, name, vrefnum, -1) != noErr) {
        clear_spec(spec);
        return nsvErr;
    }
    // The result is built apart and copied to *spec at the end, so a name that points into the
    // caller's own spec stays intact while it is being read.
    FSSpec out{};
    out.vRefNum = vcb->vcbVRefNum;
    const SInt32 start = start_directory(vcb, vrefnum, dirid);
    OSErr err;
    // With no name the spec designates the start directory itself: its parent and its name, not an
    // empty name inside it.
    if (!name || name[0] == 0) {
        err = spec_of_directory(vcb, start, &out);
    } else if (has_colon(name)) {
        err = walk_path(vcb, start, name, &out);
    } else if (name[0] > 63) {
        err = bdNamErr;
    } else {
        out.parID = start;
        lg_file_pstr_copy(out.name, name, sizeof out.name);
        // An item under the root's parent is a volume, and no directory lookup is made for it;
        // parent and name are returned as given.
        if (start == fsRtParID) {
            err = noErr;
        } else {
            CInfoPBRec cpb;
            err = lookup_in(vcb->vcbVRefNum, start, name, &cpb);
        }
    }
    // fnfErr is returned together with the filled spec. On other errors the spec is cleared, so
    // the caller cannot go on with a half-resolved one.
    if (err != noErr && err != fnfErr) {
        clear_spec(spec);
        return err;
    }
    *spec = out;
    return err;
}

OSErr lg_file_pb_pmsp_fsspec(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, FSSpec *spec)
{
    return FSMakeFSSpec(vrefnum, dirid, name, spec);
}

// Builds the path from the right, putting parents' names in front until the volume is reached. For
// f in Docs on HD the text grows from "f" to "Docs:f" to "HD:Docs:f". The caller's buffer is
// written only on success and must have room for a Str255.
OSErr lg_file_make_full_mac_path(const FSSpec *spec, StringPtr path)
{
    if (!spec || !path)
        return paramErr;
    Str255 out;
    lg_file_pstr_copy(out, spec->name, sizeof out);
    FSSpec cur = *spec;
    while (cur.parID != fsRtParID) {
        FSSpec parent;
        // A null name asks for the spec of the directory cur.parID itself, which is the next step
        // up.
        if (OSErr err = FSMakeFSSpec(cur.vRefNum, cur.parID, nullptr, &parent))
            return err;
        // Tested before anything moves: the parent's name, a colon and the text so far must fit in
        // 255 characters. With 200 characters collected, a parent's name of 54 still fits and one
        // of 55 gives bdNamErr.
        if (parent.name[0] + 1 + out[0] > 255)
            return bdNamErr;
        // Makes room for the name and its colon. Source and destination overlap, so this has to be
        // memmove.
        std::memmove(out + 1 + parent.name[0] + 1, out + 1, out[0]);
        std::memcpy(out + 1, parent.name + 1, parent.name[0]);
        out[parent.name[0] + 1] = ':';
        out[0] = static_cast<unsigned char>(out[0] + parent.name[0] + 1);
        cur = parent;
    }
    std::memcpy(path, out, static_cast<std::size_t>(out[0]) + 1);
    return noErr;
}

OSErr lg_file_fspopendf(const FSSpec *spec, SInt8 permission, SInt16 *refnum)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    return lg_file_pb_open(&s, permission, refnum, 0);
}

OSErr lg_file_fspopenrf(const FSSpec *spec, SInt8 permission, SInt16 *refnum)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    return lg_file_pb_open(&s, permission, refnum, 1);
}

// The file is created first and typed afterwards. The script code is accepted and ignored.
OSErr lg_file_fspcreate(const FSSpec *spec, OSType creator, OSType file_type, ScriptCode)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    if (s.name[0] == 0)
        return bdNamErr;
    if (OSErr err = lg_file_pb_create(&s))
        return err;
    // Zeroed so that the flags, location and folder of a new file start at 0; only type and
    // creator come from the caller.
    FInfo info{};
    info.fdType = file_type;
    info.fdCreator = creator;
    return FSpSetFInfo(&s, &info);
}

OSErr lg_file_fspdircreate(const FSSpec *spec, ScriptCode, SInt32 *dirid)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    if (s.name[0] == 0)
        return bdNamErr;
    return lg_file_pb_dir_create(&s, dirid);
}

OSErr lg_file_fspdelete(const FSSpec *spec)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    return lg_file_pb_delete(&s);
}

OSErr lg_file_fspgetfinfo(const FSSpec *spec, FInfo *info)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    if (!info)
        return paramErr;
    CInfoPBRec cpb;
    // file_record refuses a folder with notAFileErr; a folder's record holds its Finder
    // information in another form, which must not be read as an FInfo.
    if (OSErr err = file_record(&s, &cpb))
        return err;
    *info = cpb.hFileInfo.ioFlFndrInfo;
    return noErr;
}

OSErr lg_file_fspsetfinfo(const FSSpec *spec, const FInfo *info)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    if (!info)
        return paramErr;
    // The setter takes a whole catalog record, so the present one is read first and only the
    // Finder information replaced. Setting from a blank block would hand it zeroes for the dates.
    CInfoPBRec cpb;
    if (OSErr err = file_record(&s, &cpb))
        return err;
    cpb.hFileInfo.ioFlFndrInfo = *info;
    return lg_file_pb_set_catalog_info(&s, &cpb);
}

OSErr lg_file_fspsetflock(const FSSpec *spec)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    return lg_file_pb_set_file_lock(&s);
}

OSErr lg_file_fsprstflock(const FSSpec *spec)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    return lg_file_pb_reset_file_lock(&s);
}

OSErr lg_file_fsprename(const FSSpec *spec, ConstStr255Param new_name)
{
    FSSpec s;
    if (OSErr err = prepare(spec, &s))
        return err;
    // The new name must be a bare name of 1 to 63 characters. A colon is refused because a rename
    // keeps the item in its directory; moving is FSpCatMove's work.
    if (!new_name || new_name[0] == 0 || new_name[0] > 63 || has_colon(new_name))
        return bdNamErr;
    return lg_file_pb_rename(&s, new_name);
}

namespace {

/* A move into a folder: the destination must be a folder, free of the
 * item's name. */
OSErr move_into(const FSSpec *source, const FSSpec *folder)
{
    CInfoPBRec cpb;
    OSErr err = catalog_info(folder, &cpb, nullptr);
    // What is missing here is the destination folder, so the error says directory not found;
    // fnfErr would point at the source.
    if (err == fnfErr)
        return dirNFErr;
    if (err != noErr)
        return err;
    if (!is_folder(cpb))
        return bdNamErr;
    // A move only relinks the catalog entry within one volume; no data is copied, so another
    // volume cannot be the destination.
    if (folder->vRefNum != source->vRefNum)
        return badMovErr;
    FSSpec dest{};
    dest.vRefNum = source->vRefNum;
    // The folder's own ID becomes the parent, which makes dest the place of the item inside the
    // folder and no longer the folder itself.
    dest.parID = cpb.dirInfo.ioDrDirID;
    lg_file_pstr_copy(dest.name, source->name, sizeof dest.name);
    CInfoPBRec there;
    err = catalog_info(&dest, &there, nullptr);
    if (err == noErr)
        return dupFNErr;
    // Only fnfErr shows that the name is free. Any other error leaves the question open, so the
    // move is given up.
    if (err != fnfErr)
        return err;
    return lg_file_pb_catalog_move(source, &dest);
}

} // namespace

OSErr lg_file_fspcatmove(const FSSpec *source, const FSSpec *dest)
{
    FSSpec s, d;
    if (OSErr err = prepare(source, &s))
        return err;
    if (OSErr err = prepare(dest, &d))
        return err;
    return move_into(&s, &d);
}

OSErr lg_file_fspexchangefiles(const FSSpec *source, const FSSpec *dest)
{
    FSSpec s, d;
    if (OSErr err = prepare(source, &s))
        return err;
    if (OSErr err = prepare(dest, &d))
        return err;
    return lg_file_pb_exchange_files(&s, &d);
}

/* ---- OS slots ------------------------------------------------------------------------ */

OSErr lg_device_pbopentrap(HParamBlockRec *pb)
{
    // With no block there is nowhere to store a result and no completion routine to call, so this
    // return bypasses finish. The other calls here treat a null block in the same way.
    if (!pb)
        return paramErr;
    ConstStr255Param name = pb->ioParam.ioNamePtr;
    // A leading period marks a driver's name. When the hook does not know the driver, the call
    // goes on to the file open below, so a file whose name begins with a period can still be
    // opened.
    if (name && name[0] > 0 && name[1] == '.') {
        SInt16 refnum = 0;
        if (lg_file_open_driver_hook(name, &refnum) == noErr) {
            pb->ioParam.ioRefNum = refnum;
            return finish(pb, noErr);
        }
    }
    return finish(pb, open_fork(pb, pb->ioParam.ioPermssn, 0));
}

OSErr lg_file_pbopendftrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, open_fork(pb, pb->ioParam.ioPermssn, 0));
}

OSErr lg_file_pbopenrftrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, open_fork(pb, pb->ioParam.ioPermssn, 1));
}

OSErr lg_file_pbhopendenytrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, open_fork(pb, deny_permission(pb->accessParam.ioDenyModes), 0));
}

OSErr lg_file_pbhopenrfdenytrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, open_fork(pb, deny_permission(pb->accessParam.ioDenyModes), 1));
}

OSErr lg_device_pbclosetrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    // Driver reference numbers are negative. One that the hook does not accept goes to the file
    // close, which then supplies the error.
    if (pb->ioParam.ioRefNum < 0 && lg_file_close_driver_hook(pb->ioParam.ioRefNum) == noErr)
        return finish(pb, noErr);
    return finish(pb, lg_file_pb_close(pb->ioParam.ioRefNum));
}

OSErr lg_device_pbreadtrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, transfer(pb, lg_file_pb_read));
}

OSErr lg_device_pbwritetrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, transfer(pb, lg_file_pb_write));
}

OSErr lg_file_pbgetfpostrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    SInt32 mark = 0;
    OSErr err = lg_file_pb_get_file_position(pb->ioParam.ioRefNum, &mark);
    // The mark comes back as an absolute offset. The counts and the mode are cleared too, even on
    // an error, as the call reports a position and no transfer.
    pb->ioParam.ioPosOffset = mark;
    pb->ioParam.ioReqCount = 0;
    pb->ioParam.ioActCount = 0;
    pb->ioParam.ioPosMode = 0;
    return finish(pb, err);
}

OSErr lg_file_pbsetfpostrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    SInt32 mark = 0;
    OSErr err = lg_file_pb_set_file_position(pb->ioParam.ioRefNum, pb->ioParam.ioPosMode, pb->ioParam.ioPosOffset,
                                             &mark);
    // The offset passed in may be relative to the mark or to the end of the file, depending on
    // ioPosMode; what is left in the block is the mark returned by the generic layer.
    pb->ioParam.ioPosOffset = mark;
    return finish(pb, err);
}

OSErr lg_file_pbgeteoftrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    SInt32 eof = 0;
    OSErr err = lg_file_pb_get_eof(pb->ioParam.ioRefNum, &eof);
    // The length travels in the pointer field ioMisc. The step through intptr_t makes the
    // conversion fit the width of a pointer; lg_file_pbseteoftrap takes the length out the same
    // way.
    pb->ioParam.ioMisc = reinterpret_cast<Ptr>(static_cast<std::intptr_t>(eof));
    return finish(pb, err);
}

OSErr lg_file_pbseteoftrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    const SInt32 eof = static_cast<SInt32>(reinterpret_cast<std::intptr_t>(pb->ioParam.ioMisc));
    return finish(pb, lg_file_pb_set_eof(pb->ioParam.ioRefNum, eof));
}

OSErr lg_file_pballocatetrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    SInt32 actual = 0;
    // Contiguous and ordinary allocation share one trap; the HFS bit tells them apart here and has
    // nothing to do with a directory ID.
    OSErr err = (pb->ioTrap & kHfsBit)
                    ? lg_file_pb_allocate_contiguous(pb->ioParam.ioRefNum, pb->ioParam.ioReqCount, &actual)
                    : lg_file_pb_allocate(pb->ioParam.ioRefNum, pb->ioParam.ioReqCount, &actual);
    pb->ioParam.ioActCount = actual;
    return finish(pb, err);
}

OSErr lg_file_pbflushfiletrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_flush_file(pb->ioParam.ioRefNum));
}

OSErr lg_file_pblockrangetrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_lock_range(pb->ioParam.ioRefNum));
}

OSErr lg_file_pbunlockrangetrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_unlock_range(pb->ioParam.ioRefNum));
}

OSErr lg_file_pbcreatetrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec spec;
    OSErr err = spec_of(pb->fileParam.ioVRefNum, hfs_dir(pb), pb->fileParam.ioNamePtr, &spec);
    // The resolver's answers change their meaning here: noErr means that the name is taken, and
    // fnfErr, a valid directory without such an item, is the way to success. Other errors pass
    // through.
    if (err == noErr)
        err = dupFNErr;
    else if (err == fnfErr)
        err = lg_file_pb_create(&spec);
    return finish(pb, err);
}

OSErr lg_file_pbdircreatetrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec spec;
    OSErr err = spec_of(pb->fileParam.ioVRefNum, pb->fileParam.ioDirID, pb->fileParam.ioNamePtr, &spec);
    if (err == noErr)
        err = dupFNErr;
    else if (err == fnfErr) {
        SInt32 dirid = 0;
        err = lg_file_pb_dir_create(&spec, &dirid);
        // ioDirID was the parent on the way in and becomes the new folder's ID, only on success,
        // so a failed call can be repeated with the same block.
        if (err == noErr)
            pb->fileParam.ioDirID = dirid;
    }
    return finish(pb, err);
}

OSErr lg_file_pbdeletetrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, on_named_item(pb, [](const FSSpec *spec) { return FSpDelete(spec); }));
}

namespace {

// Copies what the shorter file block has room for. ioDirID changes from the directory searched to
// the file's own ID, so a caller that steps through a directory by index must set it again before
// the next call. The name, vRefNum and index fields are left alone.
void copy_file_info(HParamBlockRec *pb, const CInfoPBRec &cpb)
{
    HFileParam &f = pb->fileParam;
    const HFileInfo &c = cpb.hFileInfo;
    f.ioFRefNum = c.ioFRefNum;
    f.ioFlAttrib = c.ioFlAttrib;
    f.ioFlVersNum = 0;
    f.ioFlFndrInfo = c.ioFlFndrInfo;
    f.ioDirID = c.ioDirID;
    f.ioFlStBlk = c.ioFlStBlk;
    f.ioFlLgLen = c.ioFlLgLen;
    f.ioFlPyLen = c.ioFlPyLen;
    f.ioFlRStBlk = c.ioFlRStBlk;
    f.ioFlRLgLen = c.ioFlRLgLen;
    f.ioFlRPyLen = c.ioFlRPyLen;
    f.ioFlCrDat = c.ioFlCrDat;
    f.ioFlMdDat = c.ioFlMdDat;
}

} // namespace

OSErr lg_file_pbgetfinfotrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    HFileParam &f = pb->fileParam;
    CInfoPBRec cpb;
    std::memset(static_cast<void *>(&cpb), 0, sizeof cpb);
    OSErr err;
    // A positive index picks an item by its place in the directory. The name pointer is then an
    // output buffer, handed on to the generic layer, while in the branch by name below it is the
    // key and is never written.
    if (f.ioFDirIndex > 0) {
        FSSpec dir{};
        err = resolve_directory(f.ioVRefNum, hfs_dir(pb), &dir.vRefNum, &dir.parID);
        if (err == noErr) {
            cpb.ioNamePtr = f.ioNamePtr;
            err = lg_file_pb_get_catalog_info(&dir, f.ioFDirIndex, 0, &cpb);
        }
    } else if (!f.ioNamePtr || f.ioNamePtr[0] == 0) {
        err = fnfErr;
    } else {
        FSSpec spec;
        err = spec_of(f.ioVRefNum, hfs_dir(pb), f.ioNamePtr, &spec);
        if (err == noErr) {
            err = catalog_info(&spec, &cpb, nullptr);
            // This call describes files only, so a folder of that name is reported as if no file
            // had been found.
            if (err == noErr && is_folder(cpb))
                err = fnfErr;
        }
    }
    if (err == noErr)
        copy_file_info(pb, cpb);
    return finish(pb, err);
}

OSErr lg_file_pbsetfinfotrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    const HFileParam &f = pb->fileParam;
    return finish(pb, on_named_item(pb, [&f](const FSSpec *spec) {
                      CInfoPBRec cpb;
                      if (OSErr err = file_record(spec, &cpb))
                          return err;
                      // The record just read supplies the remaining fields; only the Finder
                      // information and the creation and modification dates are taken from the
                      // caller.
                      cpb.hFileInfo.ioFlFndrInfo = f.ioFlFndrInfo;
                      cpb.hFileInfo.ioFlCrDat = f.ioFlCrDat;
                      cpb.hFileInfo.ioFlMdDat = f.ioFlMdDat;
                      return lg_file_pb_set_catalog_info(spec, &cpb);
                  }));
}

OSErr lg_file_pbsetflocktrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, on_named_item(pb, [](const FSSpec *spec) { return lg_file_pb_set_file_lock(spec); }));
}

OSErr lg_file_pbrstflocktrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, on_named_item(pb, [](const FSSpec *spec) { return lg_file_pb_reset_file_lock(spec); }));
}

OSErr lg_file_pbsetfverstrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    // No version number is stored. The call only resolves the name, so a missing file is still
    // reported.
    FSSpec spec;
    return finish(pb, spec_of(pb->fileParam.ioVRefNum, hfs_dir(pb), pb->fileParam.ioNamePtr, &spec));
}

OSErr lg_file_pbrenametrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    // ioMisc carries the new name as a Pascal string pointer. FSpRename checks it, null and empty
    // included.
    const auto new_name = reinterpret_cast<ConstStr255Param>(pb->ioParam.ioMisc);
    return finish(pb, on_named_item(pb, [new_name](const FSSpec *spec) { return FSpRename(spec, new_name); }));
}

OSErr lg_file_pbgetcatinfotrap(CInfoPBRec *pb)
{
    if (!pb)
        return paramErr;
    HFileInfo &f = pb->hFileInfo;
    OSErr err;
    // An index other than 0 starts from the directory: a positive one picks an item inside it, a
    // negative one, always passed on as -1, describes the directory itself. With 0 the item is
    // found by name. The caller's block goes down directly, so the results land in it without a
    // copy.
    if (f.ioFDirIndex != 0) {
        FSSpec dir{};
        err = resolve_directory(f.ioVRefNum, f.ioDirID, &dir.vRefNum, &dir.parID);
        if (err == noErr)
            err = lg_file_pb_get_catalog_info(&dir, f.ioFDirIndex > 0 ? f.ioFDirIndex : -1, 1, pb);
    } else {
        FSSpec spec;
        err = spec_of(f.ioVRefNum, f.ioDirID, f.ioNamePtr, &spec);
        if (err == noErr)
            err = lg_file_pb_get_catalog_info(&spec, 0, 0, pb);
    }
    return finish(pb, err);
}

OSErr lg_file_pbsetcatinfotrap(CInfoPBRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec spec;
    // ioDirID is read as the directory that holds the item. PBGetCatInfo leaves the item's own ID
    // in that field, so a caller that reads, changes and writes back one block has to restore the
    // directory ID in between.
    OSErr err = spec_of(pb->hFileInfo.ioVRefNum, pb->hFileInfo.ioDirID, pb->hFileInfo.ioNamePtr, &spec);
    if (err == noErr)
        err = lg_file_pb_set_catalog_info(&spec, pb);
    return finish(pb, err);
}

OSErr lg_file_pbcatmovetrap(CMovePBRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec source, folder;
    OSErr err = spec_of(pb->ioVRefNum, pb->ioDirID, pb->ioNamePtr, &source);
    if (err == noErr) {
        // The destination is resolved on the source's volume. With no ioNewName, the folder whose
        // ID is ioNewDirID is meant itself; otherwise the name is looked up from there.
        err = spec_of(pb->ioVRefNum, pb->ioNewDirID, pb->ioNewName, &folder);
        if (err == fnfErr)
            err = dirNFErr;
    }
    if (err == noErr)
        err = move_into(&source, &folder);
    return finish(pb, err);
}

OSErr lg_file_pbcatsearchtrap(CSParam *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_catalog_search(pb));
}

OSErr lg_file_pbexchangefilestrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec a, b;
    OSErr err = spec_of(pb->fidParam.ioVRefNum, pb->fidParam.ioSrcDirID, pb->fidParam.ioNamePtr, &a);
    if (err == noErr)
        err = spec_of(pb->fidParam.ioVRefNum, pb->fidParam.ioDestDirID, pb->fidParam.ioDestNamePtr, &b);
    if (err == noErr)
        err = lg_file_pb_exchange_files(&a, &b);
    return finish(pb, err);
}

OSErr lg_file_pbmakefsspectrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    // ioMisc holds the address of the caller's FSSpec. fnfErr passes through as the result, with
    // that spec filled in.
    return finish(pb, FSMakeFSSpec(pb->fileParam.ioVRefNum, pb->fileParam.ioDirID, pb->fileParam.ioNamePtr,
                                   reinterpret_cast<FSSpec *>(pb->ioParam.ioMisc)));
}

OSErr lg_file_pbcreatefileidreftrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec spec;
    OSErr err = spec_of(pb->fidParam.ioVRefNum, pb->fidParam.ioSrcDirID, pb->fidParam.ioNamePtr, &spec);
    CInfoPBRec cpb;
    if (err == noErr)
        err = file_record(&spec, &cpb);
    // No table of references is kept: the file's catalog ID serves as its reference. Asking again
    // for the same file gives the same number, and deleting a reference has nothing to remove.
    if (err == noErr)
        pb->fidParam.ioFileID = cpb.hFileInfo.ioDirID;
    return finish(pb, err);
}

OSErr lg_file_pbresolvefileidreftrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    VCB *vcb;
    OSErr err = lg_file_pb_get_volume_info(&vcb, nullptr, pb->fidParam.ioVRefNum, 0);
    if (err == noErr) {
        CInfoPBRec cpb;
        Str255 name{};
        // The ID is looked up directly in the catalog, the reverse of what the create call hands
        // out. A folder's ID is found as well, so it is told apart below; a failed lookup becomes
        // fidNotFound.
        err = lookup_dir(vcb->vcbVRefNum, pb->fidParam.ioFileID, &cpb, name);
        if (err == noErr && is_folder(cpb))
            err = notAFileErr;
        else if (err != noErr)
            err = fidNotFound;
        if (err == noErr) {
            pb->fidParam.ioSrcDirID = cpb.hFileInfo.ioFlParID;
            if (pb->fidParam.ioNamePtr)
                lg_file_pstr_copy(pb->fidParam.ioNamePtr, name, 64);
        }
    }
    return finish(pb, err);
}

OSErr lg_file_pbdeletefileidreftrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, noErr);
}

OSErr lg_file_pbhgetdiraccesstrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec spec;
    OSErr err = spec_of(pb->accessParam.ioVRefNum, pb->accessParam.ioDirID, pb->accessParam.ioNamePtr, &spec);
    CInfoPBRec cpb;
    if (err == noErr)
        err = catalog_info(&spec, &cpb, nullptr);
    if (err == noErr && !is_folder(cpb))
        err = fnfErr;
    if (err == noErr) {
        const UInt8 user = static_cast<UInt8>(cpb.dirInfo.ioACUser);
        // Bit 7 is carried over and the low three bits are inverted, since a set bit in ioACUser
        // withholds a right and a set bit here grants it. For example 0x80 becomes 0x87, and 0x04
        // becomes 0x03.
        const UInt8 access = static_cast<UInt8>((user & 0x80) | (~user & 0x07));
        pb->accessParam.ioACOwnerID = 1;
        pb->accessParam.ioACGroupID = 0;
        // The user's rights belong in the top byte of the long word, so 0x87 is stored as
        // 0x87000000. The shift is done unsigned to keep it clear of the sign bit.
        pb->accessParam.ioACAccess = static_cast<SInt32>(static_cast<UInt32>(access) << 24);
    }
    return finish(pb, err);
}

OSErr lg_file_pbhgetvolparmstrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    VCB *vcb;
    OSErr err = lg_file_pb_get_volume_info(&vcb, pb->ioParam.ioNamePtr, pb->ioParam.ioVRefNum, 0);
    SInt32 written = 0;
    // Without a buffer or a positive count the call still succeeds for a valid volume and reports
    // 0 bytes.
    if (err == noErr && pb->ioParam.ioReqCount > 0 && pb->ioParam.ioBuffer) {
        GetVolParmsInfoBuffer values{};
        values.vMVersion = 1;
        values.vMAttrib = 0x10100000;
        values.vMLocalHand = nullptr;
        values.vMServerAdr = 0;
        const std::size_t size = static_cast<std::size_t>(pb->ioParam.ioReqCount);
        auto *out = reinterpret_cast<unsigned char *>(pb->ioParam.ioBuffer);
        // Copies a field only when the whole of it fits in ioReqCount, so a short buffer is never
        // overrun nor given half a value. A buffer of 2 bytes receives the version alone, and
        // ioActCount becomes 2.
        auto put = [&](std::size_t offset, const void *v, std::size_t n) {
            if (offset + n <= size) {
                std::memcpy(out + offset, v, n);
                written = static_cast<SInt32>(offset + n);
            }
        };
        put(offsetof(GetVolParmsInfoBuffer, vMVersion), &values.vMVersion, sizeof values.vMVersion);
        put(offsetof(GetVolParmsInfoBuffer, vMAttrib), &values.vMAttrib, sizeof values.vMAttrib);
        put(offsetof(GetVolParmsInfoBuffer, vMLocalHand), &values.vMLocalHand, sizeof values.vMLocalHand);
        put(offsetof(GetVolParmsInfoBuffer, vMServerAdr), &values.vMServerAdr, sizeof values.vMServerAdr);
    }
    pb->ioParam.ioActCount = written;
    return finish(pb, err);
}

OSErr lg_file_pbgetvinfotrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    HVolumeParam &v = pb->volumeParam;
    VCB *vcb;
    OSErr err = lg_file_pb_get_volume_info(&vcb, v.ioNamePtr, v.ioVRefNum, v.ioVolIndex);
    if (err == noErr) {
        /* A name given as the key is the caller's text, not a buffer. */
        if (v.ioNamePtr && v.ioVolIndex >= 0)
            lg_file_pstr_copy(v.ioNamePtr, vcb->vcbVN, 28);
        // The number is filled in when the caller searched by index or passed 0. Another value,
        // which may be a working directory's number, stays as the caller gave it.
        if (v.ioVolIndex > 0 || v.ioVRefNum == 0)
            v.ioVRefNum = vcb->vcbVRefNum;
        v.ioVCrDate = vcb->vcbCrDate;
        v.ioVLsMod = vcb->vcbLsMod;
        v.ioVAtrb = static_cast<SInt16>(vcb->vcbAtrb);
        v.ioVNmFls = vcb->vcbNmFls;
        v.ioVBitMap = static_cast<UInt16>(vcb->vcbVBMSt);
        v.ioAllocPtr = static_cast<UInt16>(vcb->vcbAllocPtr);
        v.ioVNmAlBlks = vcb->vcbNmAlBlks;
        v.ioVAlBlkSiz = static_cast<UInt32>(vcb->vcbAlBlkSiz);
        v.ioVClpSiz = static_cast<UInt32>(vcb->vcbClpSiz);
        v.ioAlBlSt = static_cast<UInt16>(vcb->vcbAlBlSt);
        v.ioVNxtCNID = vcb->vcbNxtCNID;
        v.ioVFrBlk = vcb->vcbFreeBks;
        // These fields exist only in the longer HFS block. A plain call may come with the short
        // one, and writing them would overwrite the memory behind it.
        if (pb->ioTrap & kHfsBit) {
            v.ioVSigWord = vcb->vcbSigWord;
            v.ioVDrvInfo = vcb->vcbDrvNum;
            v.ioVDRefNum = vcb->vcbDRefNum;
            v.ioVFSID = vcb->vcbFSID;
            v.ioVBkUp = vcb->vcbVolBkUp;
            v.ioVSeqNum = vcb->vcbVSeqNum;
            v.ioVWrCnt = static_cast<UInt32>(vcb->vcbWrCnt);
            v.ioVFilCnt = static_cast<UInt32>(vcb->vcbFilCnt);
            v.ioVDirCnt = static_cast<UInt32>(vcb->vcbDirCnt);
            std::memcpy(v.ioVFndrInfo, vcb->vcbFndrInfo, sizeof v.ioVFndrInfo);
        }
    }
    return finish(pb, err);
}

OSErr lg_file_pbsetvinfotrap(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    HVolumeParam &v = pb->volumeParam;
    return finish(pb, lg_file_pb_set_volume_info(nullptr, v.ioVRefNum, v.ioNamePtr, v.ioVCrDate, v.ioVLsMod, v.ioVBkUp));
}

OSErr lg_file_pbgetvoltrap(WDPBRec *pb)
{
    if (!pb)
        return paramErr;
    VCB *vcb = lg_foreign_vcb_for_vrefnum(lg_file_default_vrefnum);
    if (!vcb)
        return finish(pb, nsvErr);
    if (pb->ioNamePtr)
        lg_file_pstr_copy(pb->ioNamePtr, vcb->vcbVN, 28);
    pb->ioVRefNum = vcb->vcbVRefNum;
    // The directory fields are filled only for the HFS form; a plain call gets the volume's name
    // and number.
    if (pb->ioTrap & kHfsBit) {
        pb->ioWDDirID = lg_file_default_dirid;
        pb->ioWDVRefNum = vcb->vcbVRefNum;
        pb->ioWDProcID = 0;
    }
    return finish(pb, noErr);
}

OSErr lg_file_pbsetvoltrap(WDPBRec *pb)
{
    if (!pb)
        return paramErr;
    if (pb->ioVRefNum == 0)
        return finish(pb, noErr);
    VCB *vcb;
    OSErr err = lg_file_pb_get_volume_info(&vcb, nullptr, pb->ioVRefNum, 0);
    if (err == noErr) {
        SInt16 v;
        UInt32 d;
        // Three choices in rising order: the root, the directory behind a working-directory
        // number, and a nonzero ioWDDirID given with the HFS form.
        SInt32 dir = fsRtDirID;
        if (lg_file_wd_get_info(pb->ioVRefNum, &v, &d, nullptr))
            dir = static_cast<SInt32>(d);
        if ((pb->ioTrap & kHfsBit) && pb->ioWDDirID != 0)
            dir = pb->ioWDDirID;
        // Volume and directory change together, and only once the volume is known to exist.
        // start_directory uses the directory ID on this volume alone, so one must never be set
        // without the other.
        lg_file_default_vrefnum = vcb->vcbVRefNum;
        lg_file_default_dirid = dir;
    }
    return finish(pb, err);
}

OSErr lg_file_pbflushvoltrap(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_flush_volume(pb->volumeParam.ioNamePtr, pb->volumeParam.ioVRefNum));
}

OSErr lg_file_pbmountvol(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    SInt16 vrefnum = 0;
    OSErr err = lg_file_pb_mount_volume(pb->volumeParam.ioVRefNum, &vrefnum);
    // ioVRefNum goes in as the drive to mount and comes back as the volume's number. A volume
    // already on line is still an error, but its number is returned too.
    if (err == noErr || err == volOnLinErr)
        pb->volumeParam.ioVRefNum = vrefnum;
    return finish(pb, err);
}

OSErr lg_file_pbunmountvol(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_unmount_volume(pb->volumeParam.ioNamePtr, pb->volumeParam.ioVRefNum));
}

OSErr lg_file_pboffline(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_offline(pb->volumeParam.ioNamePtr, pb->volumeParam.ioVRefNum));
}

OSErr lg_file_pbeject(ParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_eject(pb->volumeParam.ioNamePtr, pb->volumeParam.ioVRefNum));
}

// Empty because no call waits here: an asynchronous one also does its work before finish runs its
// completion routine.
void lg_file_finitqueue()
{
}

/* ---- Working directories and FCBs ------------------------------------------------------ */

OSErr lg_file_pbopenwdtrap(WDPBRec *pb)
{
    if (!pb)
        return paramErr;
    FSSpec spec;
    OSErr err = spec_of(pb->ioVRefNum, pb->ioWDDirID, pb->ioNamePtr, &spec);
    SInt16 wd = 0;
    if (err == noErr)
        err = lg_file_pb_open_working_dir(&spec, static_cast<UInt32>(pb->ioWDProcID), &wd);
    // The working directory's number replaces the volume's in ioVRefNum. Passed later as a
    // vRefNum, it leads start_directory to this folder.
    if (err == noErr)
        pb->ioVRefNum = wd;
    return finish(pb, err);
}

OSErr lg_file_pbclosewdtrap(WDPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, lg_file_pb_close_working_dir(pb->ioVRefNum));
}

OSErr lg_file_pbgetwdinfotrap(WDPBRec *pb)
{
    if (!pb)
        return paramErr;
    SInt16 wd = pb->ioVRefNum;
    // With a positive index, ioVRefNum and ioWDProcID go in as the volume and the owner to search
    // by. Otherwise ioVRefNum is itself the working directory asked about, and volume and owner
    // start at 0.
    SInt16 vrefnum = pb->ioWDIndex > 0 ? pb->ioVRefNum : 0;
    SInt32 dirid = 0, owner = pb->ioWDIndex > 0 ? pb->ioWDProcID : 0;
    OSErr err = lg_file_pb_get_working_dir_info(pb->ioWDIndex, &wd, &vrefnum, &dirid, &owner);
    if (err == noErr) {
        // Only the search by index has a new working-directory number to report; otherwise the
        // caller's own number is left in place.
        if (pb->ioWDIndex > 0)
            pb->ioVRefNum = wd;
        pb->ioWDVRefNum = vrefnum;
        pb->ioWDDirID = dirid;
        pb->ioWDProcID = owner;
        if (pb->ioNamePtr)
            if (VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum))
                lg_file_pstr_copy(pb->ioNamePtr, vcb->vcbVN, 28);
    }
    return finish(pb, err);
}

OSErr lg_file_pbgetfcbinfotrap(FCBPBRec *pb)
{
    if (!pb)
        return paramErr;
    FCB *fcb = nullptr;
    SInt16 refnum = pb->ioRefNum;
    OSErr err = lg_file_pb_get_fcb_info(&fcb, pb->ioVRefNum, &refnum, pb->ioFCBIndx);
    // The block is filled only if a control block was really found; noErr with a null pointer
    // changes nothing but the result.
    if (err == noErr && fcb) {
        pb->ioRefNum = refnum;
        pb->ioFCBFlNm = static_cast<SInt32>(fcb->fcbFlNm);
        pb->ioFCBFlags = static_cast<SInt16>(fcb->fcbFlags);
        pb->ioFCBStBlk = fcb->fcbSBlk;
        pb->ioFCBEOF = static_cast<SInt32>(fcb->fcbEOF);
        pb->ioFCBPLen = static_cast<SInt32>(fcb->fcbPLen);
        pb->ioFCBCrPs = static_cast<SInt32>(fcb->fcbCrPs);
        // A control block without a volume pointer gives volume number 0.
        pb->ioFCBVRefNum = fcb->fcbVPtr ? fcb->fcbVPtr->vcbVRefNum : 0;
        pb->ioFCBClpSiz = static_cast<SInt32>(fcb->fcbClmpSize);
        pb->ioFCBParID = static_cast<SInt32>(fcb->fcbDirID);
        if (pb->ioNamePtr)
            lg_file_pstr_copy(pb->ioNamePtr, fcb->fcbCName, 64);
    }
    return finish(pb, err);
}

/* ---- Desktop database ------------------------------------------------------------------------
 * There is no database file: the calls answer from the catalog. */

OSErr lg_file_pbdtgetpath(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    VCB *vcb;
    OSErr err = lg_file_pb_get_volume_info(&vcb, pb->ioNamePtr, pb->ioVRefNum, 0);
    // The reference number is the volume's number negated: volume -2 gives 2, and comment_call
    // negates it again to find the volume. 0 means that no volume was found and is refused there.
    pb->ioDTRefNum = err == noErr ? static_cast<SInt16>(-vcb->vcbVRefNum) : 0;
    return finish(pb, err);
}

OSErr lg_file_pbdtaddicontrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    // There is no store to add to, so the call is refused; a success would make the caller believe
    // that the icon was kept.
    return finish(pb, extFSErr);
}

OSErr lg_file_pbdtaddappltrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, extFSErr);
}

OSErr lg_file_pbdtgeticoninfotrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, -5012);
}

OSErr lg_file_pbdtgetinfotrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, -5012);
}

namespace {

// Reads or writes an item's comment, with one path for both so that the checks and the name
// resolution agree. A name that cannot be resolved is reported as fnfErr whatever the cause.
OSErr comment_call(DTPBRec *pb, bool set)
{
    if (pb->ioDTRefNum == 0 || !pb->ioDTBuffer)
        return paramErr;
    FSSpec spec;
    OSErr err = spec_of(static_cast<SInt16>(-pb->ioDTRefNum), pb->ioDirID, pb->ioNamePtr, &spec);
    if (err != noErr)
        return fnfErr;
    Str255 comment{};
    if (set) {
        // A comment is cut to 200 characters and a negative count is taken as 0: 300 stores 200
        // and -5 stores an empty comment.
        const SInt32 n = std::clamp<SInt32>(pb->ioDTReqCount, 0, 200);
        comment[0] = static_cast<unsigned char>(n);
        std::memcpy(comment + 1, pb->ioDTBuffer, static_cast<std::size_t>(n));
    }
    if (lg_foreign_file_comment(&spec, comment, set ? 1 : 0) != noErr)
        return -5012;
    if (!set) {
        // The smaller of the comment's length and the room offered. A comment of 50 characters
        // with ioDTReqCount 20 returns 20 and sets ioDTActCount to 20.
        const SInt32 n = std::min<SInt32>(comment[0], std::max<SInt32>(pb->ioDTReqCount, 0));
        std::memcpy(pb->ioDTBuffer, comment + 1, static_cast<std::size_t>(n));
        pb->ioDTActCount = n;
    }
    return noErr;
}

} // namespace

OSErr lg_file_pbdtsetcommenttrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, comment_call(pb, true));
}

OSErr lg_file_pbdtgetcommenttrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, comment_call(pb, false));
}

/* ---- Icons and applications from the application list ----------------------------------- */

namespace {

/* The application of a signature, as the list records it. */
OSErr application_of(OSType signature, FSSpec *spec)
{
    // The first entry with the signature decides. If its path no longer leads to an item, the
    // application counts as not found and later entries are not tried.
    for (const lg_file_app_entry *e = *lg_file_app_list(); e; e = e->next)
        if (e->signature == signature)
            return FSMakeFSSpec(0, 0, e->path, spec) == noErr ? OSErr{noErr} : OSErr{-5012};
    return -5012;
}

/* The resource ID that a bundle's section of the type gives the local ID;
 * the bundle is read field by field and never past its end. */
bool bundle_lookup(Handle bundle, OSType section, SInt16 local, SInt16 *id)
{
    const Size size = GetHandleSize(bundle);
    const unsigned char *b = reinterpret_cast<const unsigned char *>(*bundle);
    // Skips the signature and the ID at the head of the bundle. The number of types follows at 6,
    // the first section at 8: a type of 4 bytes, a count of 2, then entries of 4 bytes from 14, a
    // local ID and a resource ID each.
    Size at = 6;
    if (size < at + 2)
        return false;
    // The bundle stores its counts less one, so a stored 1 means two types; the entry counts below
    // work alike.
    const int types = lg::be16(b + at) + 1;
    at += 2;
    for (int t = 0; t < types; ++t) {
        if (size < at + 6)
            return false;
        const OSType type = lg::be32(b + at);
        const int count = lg::be16(b + at + 4) + 1;
        at += 6;
        for (int i = 0; i < count; ++i, at += 4) {
            if (size < at + 4)
                return false;
            // Sections of other types are walked entry by entry as well, because their length is
            // what leads to the next section.
            if (type == section && static_cast<SInt16>(lg::be16(b + at)) == local) {
                *id = static_cast<SInt16>(lg::be16(b + at + 2));
                return true;
            }
        }
    }
    return false;
}

/* The icon of the file type, from the bundle of the open resource file. */
OSErr bundle_icon(OSType file_type, UInt8 icon_type, Handle *icon)
{
    static constexpr OSType kIconTypes[] = {lg_file_four_cc("ICN#"), lg_file_four_cc("icl4"),
                                            lg_file_four_cc("icl8"), lg_file_four_cc("ics#"),
                                            lg_file_four_cc("ics4"), lg_file_four_cc("ics8")};
    constexpr OSType kBundle = lg_file_four_cc("BNDL");
    constexpr OSType kFileRef = lg_file_four_cc("FREF");
    // The icon type serves as a table index from 1 to 6, so 3 selects 'icl8'. A value outside the
    // range would read beyond the table.
    if (icon_type < 1 || icon_type > 6)
        return -5012;
    // The last bundle of the file is used. The calls with a 1 in their names search the current
    // resource file alone, so get_icon must have made the application's file current first.
    const SInt16 count = Count1Resources(kBundle);
    Handle bundle = count > 0 ? Get1IndResource(kBundle, count) : nullptr;
    if (!bundle || !*bundle)
        return -5012;
    // Tries the local IDs 0, 1, 2 and so on until the bundle has no such entry, which ends the
    // search; file references behind a gap in the numbering are not reached.
    for (SInt16 local = 0;; ++local) {
        SInt16 fref_id = 0;
        if (!bundle_lookup(bundle, kFileRef, local, &fref_id))
            return -5012;
        Handle fref = Get1Resource(kFileRef, fref_id);
        // A file reference needs 6 bytes here: the file type in 4 and the local icon ID in 2. One
        // that is missing or shorter is passed over and the search goes on.
        if (!fref || !*fref || GetHandleSize(fref) < 6)
            continue;
        const unsigned char *f = reinterpret_cast<const unsigned char *>(*fref);
        if (lg::be32(f) != file_type)
            continue;
        SInt16 icon_id = 0;
        // The local icon ID is mapped through the 'ICN#' section whatever icon was asked for,
        // since the icons of a family share one resource ID. For 'icl8' the ID comes from 'ICN#'
        // and the resource of type 'icl8' is then fetched by it.
        if (!bundle_lookup(bundle, lg_file_four_cc("ICN#"), static_cast<SInt16>(lg::be16(f + 4)), &icon_id))
            return -5012;
        *icon = Get1Resource(kIconTypes[icon_type - 1], icon_id);
        return *icon && **icon ? OSErr{noErr} : OSErr{-5012};
    }
}

OSErr get_icon(DTPBRec *pb)
{
    FSSpec app;
    if (OSErr err = application_of(pb->ioFileCreator, &app))
        return err;
    // The current resource file is the caller's state; it is noted before the application's file
    // is opened and restored at the end.
    const SInt16 saved = CurResFile();
    const SInt16 file = FSpOpenResFile(&app, fsRdPerm);
    if (file == -1)
        return -5012;
    UseResFile(file);
    Handle icon = nullptr;
    OSErr err = bundle_icon(pb->ioFileType, pb->ioIconType, &icon);
    if (err == noErr) {
        // The count is the smaller of the icon's size and the room offered, with a negative
        // request taken as 0. A caller may thus pass 0 and no buffer, and gets ioDTActCount 0
        // without an error.
        const SInt32 n = std::clamp<SInt32>(static_cast<SInt32>(GetHandleSize(icon)), 0,
                                            std::max<SInt32>(pb->ioDTReqCount, 0));
        if (n > 0 && !pb->ioDTBuffer)
            err = paramErr;
        else {
            if (n > 0)
                std::memcpy(pb->ioDTBuffer, *icon, static_cast<std::size_t>(n));
            pb->ioDTActCount = n;
            pb->ioTagInfo = 0;
        }
    }
    // The icon's handle belongs to this file and goes away with it, so the bytes had to be copied
    // before. An error in the search or the copy also comes through here, so the file does not
    // stay open.
    CloseResFile(file);
    UseResFile(saved);
    return err;
}

OSErr get_appl(DTPBRec *pb)
{
    // The list supplies a single application for a signature. Index 0 and index 1 both mean that
    // one, and there is none behind it.
    if (pb->ioIndex != 0 && pb->ioIndex != 1)
        return -5012;
    FSSpec app;
    if (OSErr err = application_of(pb->ioFileCreator, &app))
        return err;
    CInfoPBRec cpb;
    Str255 name{};
    // Confirms that the application can still be read in the catalog and supplies its creation
    // date, which is returned in ioTagInfo.
    if (catalog_info(&app, &cpb, name) != noErr)
        return -5012;
    pb->ioAPPLParID = app.parID;
    if (pb->ioNamePtr)
        lg_file_pstr_copy(pb->ioNamePtr, app.name, 64);
    pb->ioTagInfo = static_cast<SInt32>(cpb.hFileInfo.ioFlCrDat);
    return noErr;
}

} // namespace

OSErr lg_file_pbdtgeticontrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, get_icon(pb));
}

OSErr lg_file_pbdtgetappltrap(DTPBRec *pb)
{
    if (!pb)
        return paramErr;
    return finish(pb, get_appl(pb));
}

/* ---- File-system kinds ---------------------------------------------------------------------- */

OSErr lg_file_pbgetfsinfo(HParamBlockRec *pb)
{
    if (!pb)
        return paramErr;
    // ioMisc is used both ways: a file-system ID goes in as an integer, and on success the address
    // of that file system's table comes out. The caller must set it again before reusing the
    // block.
    const auto fsid = static_cast<SInt16>(reinterpret_cast<std::intptr_t>(pb->ioParam.ioMisc));
    lg_drive *drive = nullptr;
    OSErr err = noErr;
    // ID 0 asks for the file system of a given drive. ioVRefNum then names a volume when it is 0
    // or negative and a drive when it is positive. With another ID no drive is looked up and null
    // is passed on.
    if (fsid == 0) {
        if (pb->ioParam.ioVRefNum <= 0) {
            VCB *vcb = nullptr;
            err = lg_file_pb_get_volume_info(&vcb, nullptr, pb->ioParam.ioVRefNum, 0);
            if (err == noErr && !(drive = lg_file_drive_of_vcb(vcb)))
                err = nsDrvErr;
        } else if (!(drive = lg_file_get_drive(pb->ioParam.ioVRefNum))) {
            err = nsDrvErr;
        }
    }
    const foreign_vector *table = nullptr;
    if (err == noErr)
        err = lg_foreign_get_fs_info(drive, fsid, pb->ioParam.ioNamePtr, &table);
    if (err == noErr)
        pb->ioParam.ioMisc = reinterpret_cast<Ptr>(const_cast<foreign_vector *>(table));
    return finish(pb, err);
}
