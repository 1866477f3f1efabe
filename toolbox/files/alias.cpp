/* The Alias Manager and FindFolder. An alias record is a fixed 612-byte
 * block that applications store as they like, so it is written byte by byte
 * at fixed offsets, numbers big-endian. */
#include "toolbox/files/file_manager.h"
#include "toolbox/files/file_traps.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"

#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <cstring>

namespace {

// Builds, refreshes and reads alias records, and finds special folders through the 'fld#' list.
// The offsets below are the record's only layout, shared by the creating, matching and querying
// calls: each name field runs up to the next offset, as the zone's 33 bytes from 290 to 323, and
// the path's 256 bytes from 356 end at 612. Creating calls start from a cleared record; updating
// builds a second record from the catalog and stores it if it differs. Matching prefers the full
// path and falls back on name, parent ID and volume.
enum : std::size_t {
    kAliasSize = 612,
    kOffSize = 4,
    kOffName = 8,
    kOffType = 72,
    kOffId = 76,
    kOffCreated = 80,
    kOffParentName = 84,
    kOffParentId = 148,
    kOffVolumeName = 152,
    kOffVRefNum = 216,
    kOffVolumeCreated = 220,
    kOffZeroStart = 224,
    kOffZone = 290,
    kOffServer = 323,
    kOffPath = 356,
};

using Record = unsigned char[kAliasSize];

// The capacity is that of the whole field, length byte included, such as 64 for the name between
// offsets 8 and 72.
void put_pstr(unsigned char *at, ConstStr255Param s, std::size_t capacity)
{
    lg_file_pstr_copy(at, s, capacity);
}

OSErr volume_of(SInt16 vrefnum, VCB **vcb)
{
    return lg_file_pb_get_volume_info(vcb, nullptr, vrefnum, 0);
}

/* The fresh record of a target, as UpdateAlias builds it. */
OSErr build(const FSSpec *target, unsigned char *r)
{
    // The caller's buffer is uninitialised and is later compared over all 612 bytes, so whatever
    // is not written below must be zero or equal targets would seem to differ.
    std::memset(r, 0, kAliasSize);
    lg::put_be16(r + kOffSize, kAliasSize);
    CInfoPBRec cpb;
    std::memset(static_cast<void *>(&cpb), 0, sizeof cpb);
    Str255 name{};
    cpb.ioNamePtr = name;
    if (OSErr err = lg_file_pb_get_catalog_info(target, 0, 0, &cpb))
        return err;
    // File and folder results share one parameter block under different member names, so this flag
    // decides which members are read for the ID, the date and the parent.
    const bool folder = (cpb.hFileInfo.ioFlAttrib & kLgAttrDirectory) != 0;
    put_pstr(r + kOffName, name[0] ? name : target->name, 64);
    lg::put_be32(r + kOffType, folder ? 0 : cpb.hFileInfo.ioFlFndrInfo.fdType);
    lg::put_be32(r + kOffId, static_cast<UInt32>(folder ? cpb.dirInfo.ioDrDirID : cpb.hFileInfo.ioDirID));
    lg::put_be32(r + kOffCreated, folder ? cpb.dirInfo.ioDrCrDat : cpb.hFileInfo.ioFlCrDat);
    const SInt32 parent = folder ? cpb.dirInfo.ioDrParID : cpb.hFileInfo.ioFlParID;
    lg::put_be32(r + kOffParentId, static_cast<UInt32>(parent));
    FSSpec parent_spec;
    // A volume's root has no parent folder to name. A parent that cannot be looked up also just
    // leaves the name empty, without failing the build.
    if (parent != fsRtParID && FSMakeFSSpec(target->vRefNum, parent, nullptr, &parent_spec) == noErr)
        put_pstr(r + kOffParentName, parent_spec.name, 64);
    VCB *vcb;
    if (OSErr err = volume_of(target->vRefNum, &vcb))
        return err;
    put_pstr(r + kOffVolumeName, vcb->vcbVN, 64);
    lg::put_be16(r + kOffVRefNum, static_cast<UInt16>(vcb->vcbVRefNum));
    lg::put_be32(r + kOffVolumeCreated, vcb->vcbCrDate);
    // The path is made from the volume and parent that the catalog reported, not from the numbers
    // the caller gave in target.
    FSSpec exact{};
    exact.vRefNum = vcb->vcbVRefNum;
    exact.parID = parent;
    put_pstr(exact.name, name[0] ? name : target->name, sizeof exact.name);
    Str255 path;
    // The path is optional: if it cannot be made its length stays 0, and lg_alias_matchalias then
    // searches by name and parent ID.
    if (lg_file_make_full_mac_path(&exact, path) == noErr)
        put_pstr(r + kOffPath, path, 256);
    return noErr;
}

// Leaves *alias nil on failure; on success the caller owns the handle and must dispose of it if a
// later step fails.
OSErr new_record(AliasHandle *alias)
{
    *alias = nullptr;
    Handle h = NewHandleClear(static_cast<Size>(kAliasSize));
    if (!h)
        return memFullErr;
    lg::put_be16(*h + kOffSize, kAliasSize);
    *alias = reinterpret_cast<AliasHandle>(h);
    return noErr;
}

// The pointer holds only while the handle's block stays in place, so take it again after calls
// that may move memory.
unsigned char *bytes(AliasHandle alias)
{
    return reinterpret_cast<unsigned char *>(*alias);
}

// Applications keep these records themselves, so the size is checked before any fixed offset, up
// to byte 611, is touched.
bool usable(AliasHandle alias)
{
    return alias && *alias && GetHandleSize(reinterpret_cast<Handle>(alias)) >= static_cast<Size>(kAliasSize);
}

} // namespace

/* ---- FindFolder ---------------------------------------------------------------- */

OSErr lg_alias_findfolder(SInt16 vrefnum, OSType folder_type, Boolean create, SInt16 *found_vrefnum,
                          SInt32 *found_dirid)
{
    // A configured preferences location replaces the caller's volume, but only its volume number
    // is used; the folder itself is still looked up by its 'fld#' name. That is why a path whose
    // last part does not exist (fnfErr) will do.
    if (folder_type == kPreferencesFolderType) {
        char *preferences = nullptr;
        lg_base_get_values(kLgCatVolumes, kLgVolPreferences, &preferences, 0);
        if (preferences && preferences[0]) {
            FSSpec spec;
            OSErr err = lg_darudivo_native_to_fsspec(preferences, &spec);
            if (err == noErr || err == fnfErr)
                vrefnum = spec.vRefNum;
        }
    }
    if (vrefnum == kOnSystemDisk)
        vrefnum = BootDrive;
    HParamBlockRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    pb.volumeParam.ioVRefNum = vrefnum;
    if (OSErr err = PBHGetVInfoSync(&pb))
        return err;
    // Kept apart from vrefnum, which may be a working directory number and is still needed as such
    // for the look-up below.
    const SInt16 volume = pb.volumeParam.ioVRefNum;
    /* The system folder: the volume's Finder information names it; a Unix
     * volume has none, and then a working directory given as the volume
     * (the boot drive is one) names it, else the root. */
    SInt32 system_folder = pb.volumeParam.ioVFndrInfo[0];
    if (system_folder == 0) {
        SInt16 v;
        UInt32 d;
        system_folder = lg_file_wd_get_info(vrefnum, &v, &d, nullptr) ? static_cast<SInt32>(d) : fsRtDirID;
    }
    // Set before the folder is looked for, so the caller gets the volume even when the call then
    // ends in fnfErr; the directory ID is set only on success.
    if (found_vrefnum)
        *found_vrefnum = volume;
    if (folder_type == kSystemFolderType) {
        if (found_dirid)
            *found_dirid = system_folder;
        return noErr;
    }
    Handle list = GetResource(lg_file_four_cc("fld#"), 0);
    if (!list || !*list)
        return -192;
    const Size size = GetHandleSize(list);
    const auto *p = reinterpret_cast<const unsigned char *>(*list);
    Str255 name{};
    bool found = false;
    // An entry is a 4-byte type, 2 bytes passed over, a 2-byte length and the name, padded to an
    // even size: a name of 11 bytes takes 8 + 11 + 1 = 20. The header is checked against the size
    // before it is read, and the name before it is copied; a cut-off entry ends the search.
    for (Size at = 0; at + 8 <= size;) {
        const OSType type = lg::be32(p + at);
        const UInt16 length = lg::be16(p + at + 6);
        if (at + 8 + length > size)
            break;
        if (type == folder_type) {
            const std::size_t n = std::min<std::size_t>(length & 0xFF, 255);
            name[0] = static_cast<unsigned char>(n);
            std::memcpy(name + 1, p + at + 8, n);
            found = true;
            break;
        }
        at += 8 + length + (length & 1);
    }
    if (!found)
        return fnfErr;
    CInfoPBRec cpb;
    std::memset(static_cast<void *>(&cpb), 0, sizeof cpb);
    cpb.hFileInfo.ioNamePtr = name;
    cpb.hFileInfo.ioVRefNum = volume;
    cpb.hFileInfo.ioDirID = system_folder;
    OSErr err = PBGetCatInfoSync(&cpb);
    if (err == noErr) {
        // A plain file already has the folder's name, so the folder can neither be answered nor
        // created.
        if (!(cpb.hFileInfo.ioFlAttrib & kLgAttrDirectory))
            return dupFNErr;
        if (found_dirid)
            *found_dirid = cpb.dirInfo.ioDrDirID;
        return noErr;
    }
    // Only a folder that is truly absent may be created; other errors go back to the caller.
    if (err != fnfErr)
        return err;
    if (!create)
        return fnfErr;
    // A fresh block, because the catalog call may have changed the fields of the first one.
    HParamBlockRec make;
    std::memset(static_cast<void *>(&make), 0, sizeof make);
    make.fileParam.ioNamePtr = name;
    make.fileParam.ioVRefNum = volume;
    make.fileParam.ioDirID = system_folder;
    err = PBDirCreateSync(&make);
    if (err == noErr && found_dirid)
        *found_dirid = make.fileParam.ioDirID;
    return err;
}

/* ---- Aliases -------------------------------------------------------------------- */

OSErr lg_alias_newalias(const FSSpec *, const FSSpec *target, AliasHandle *alias)
{
    if (!target || !alias)
        return paramErr;
    if (OSErr err = new_record(alias))
        return err;
    Boolean changed;
    // Fills the cleared record from the catalog, so unlike a minimal alias the target must exist.
    OSErr err = UpdateAlias(nullptr, target, *alias, &changed);
    if (err != noErr) {
        DisposeHandle(reinterpret_cast<Handle>(*alias));
        *alias = nullptr;
    }
    return err;
}

// Looks up only the volume, never the target, so the target need not exist. Type, ID, creation
// date and path stay zero; a later match that finds a nonzero ID therefore reports that the record
// needs an update.
OSErr lg_alias_newaliasminimal(const FSSpec *target, AliasHandle *alias)
{
    if (!target || !alias)
        return paramErr;
    if (OSErr err = new_record(alias))
        return err;
    HParamBlockRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 volume{};
    pb.volumeParam.ioNamePtr = volume;
    pb.volumeParam.ioVRefNum = target->vRefNum;
    OSErr err = PBHGetVInfoSync(&pb);
    if (err != noErr) {
        DisposeHandle(reinterpret_cast<Handle>(*alias));
        *alias = nullptr;
        return err;
    }
    unsigned char *r = bytes(*alias);
    put_pstr(r + kOffName, target->name, 64);
    lg::put_be16(r + kOffVRefNum, static_cast<UInt16>(target->vRefNum));
    lg::put_be32(r + kOffParentId, static_cast<UInt32>(target->parID));
    put_pstr(r + kOffVolumeName, volume, 64);
    lg::put_be32(r + kOffVolumeCreated, pb.volumeParam.ioVCrDate);
    return noErr;
}

OSErr lg_alias_newaliasminimalfromfullpath(SInt16 length, const void *path, ConstStr32Param zone,
                                           ConstStr31Param server, AliasHandle *alias)
{
    if (!alias)
        return paramErr;
    *alias = nullptr;
    if (length < 0 || length > 255 || (length > 0 && !path))
        return paramErr;
    // The zone and server fields have 33 bytes each: a length byte and at most 32 characters.
    if ((zone && zone[0] > 32) || (server && server[0] > 32))
        return paramErr;
    if (OSErr err = new_record(alias))
        return err;
    unsigned char *r = bytes(*alias);
    put_pstr(r + kOffZone, zone, 33);
    put_pstr(r + kOffServer, server, 33);
    // The range check above makes the length fit this one byte and the text fit the 255 bytes
    // after it.
    r[kOffPath] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(r + kOffPath + 1, path, static_cast<std::size_t>(length));
    return noErr;
}

OSErr lg_alias_updatealias(const FSSpec *, const FSSpec *target, AliasHandle alias, Boolean *changed)
{
    if (!target || !usable(alias))
        return paramErr;
    // Built beside the stored record, so a target that cannot be found leaves the alias as it was.
    Record fresh;
    if (OSErr err = build(target, fresh))
        return err;
    // Taken only after build, whose File Manager calls could move the handle's block.
    unsigned char *stored = bytes(alias);
    // The first 8 bytes, with the application's own leading 4 and the record size, are carried
    // over and so never count as a change.
    std::memcpy(fresh, stored, 8);
    /* The zone and the server are the record's own: a target found again
     * does not forget them. */
    std::memcpy(fresh + kOffZone, stored + kOffZone, 33);
    std::memcpy(fresh + kOffServer, stored + kOffServer, 33);
    const bool differs = std::memcmp(fresh, stored, kAliasSize) != 0;
    if (differs)
        std::memcpy(stored, fresh, kAliasSize);
    if (changed)
        *changed = differs ? 1 : 0;
    return noErr;
}

// Finds the target by the stored volume, parent ID and name, not by the path. The record is
// refreshed on the way, and *target is written only if that succeeds.
OSErr lg_alias_resolvealias(const FSSpec *, AliasHandle alias, FSSpec *target, Boolean *changed)
{
    if (!usable(alias) || !target)
        return paramErr;
    const unsigned char *r = bytes(alias);
    FSSpec spec{};
    spec.vRefNum = static_cast<SInt16>(lg::be16(r + kOffVRefNum));
    spec.parID = static_cast<SInt32>(lg::be32(r + kOffParentId));
    lg_file_pstr_copy(spec.name, r + kOffName, sizeof spec.name);
    Boolean was = 0;
    if (OSErr err = UpdateAlias(nullptr, &spec, alias, &was))
        return err;
    *target = spec;
    if (changed)
        *changed = was;
    return noErr;
}

// Gives at most one match, in list[0]. Without a filter it also writes the parent ID and volume it
// finds back into the record, and the answer is read from there; the alias is thus changed even
// though nothing is reported as updated.
OSErr lg_alias_matchalias(const FSSpec *, UInt32, AliasHandle alias, SInt16 *count, FSSpecArrayPtr list,
                          Boolean *needs_update, AliasFilterUPP filter, void *data)
{
    if (count)
        *count = 0;
    if (!usable(alias))
        return paramErr;
    unsigned char *r = bytes(alias);
    CInfoPBRec cpb;
    std::memset(static_cast<void *>(&cpb), 0, sizeof cpb);
    Str255 name{};
    const bool has_path = r[kOffPath] != 0;
    SInt32 parent = static_cast<SInt32>(lg::be32(r + kOffParentId));
    if (has_path) {
        lg_file_pstr_copy(name, r + kOffPath, sizeof name);
    } else {
        lg_file_pstr_copy(name, r + kOffName, sizeof name);
        // A target whose parent is the root's parent is a volume: "HD" becomes "HD:", a full path,
        // which is looked up with directory ID 0.
        if (parent == fsRtParID && name[0] < 255)
            name[++name[0]] = ':';
    }
    cpb.hFileInfo.ioNamePtr = name;
    cpb.hFileInfo.ioVRefNum = has_path ? 0 : static_cast<SInt16>(lg::be16(r + kOffVRefNum));
    cpb.hFileInfo.ioDirID = has_path || parent == fsRtParID ? 0 : parent;
    OSErr err = PBGetCatInfoSync(&cpb);
    bool match = false;
    // The filter is asked even when the look-up failed, and its yes turns that error into noErr.
    // Its no leaves the look-up's own result and a count of 0.
    if (filter && lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(filter))) {
        Boolean quit = 0;
        auto proc = reinterpret_cast<AliasFilterUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(filter)));
        if (proc(&cpb, &quit, static_cast<Ptr>(data))) {
            err = noErr;
            match = true;
        }
    } else {
        const bool folder = (cpb.hFileInfo.ioFlAttrib & kLgAttrDirectory) != 0;
        const SInt32 found_parent = folder ? cpb.dirInfo.ioDrParID : cpb.hFileInfo.ioFlParID;
        const UInt32 found_id =
            static_cast<UInt32>(folder ? cpb.dirInfo.ioDrDirID : cpb.hFileInfo.ioDirID);
        bool same = false;
        if (err == noErr) {
            // Compared before the next line overwrites the stored parent ID; in the other order a
            // moved target would pass as unchanged.
            same = found_parent == parent && found_id == lg::be32(r + kOffId);
            lg::put_be32(r + kOffParentId, static_cast<UInt32>(found_parent));
            parent = found_parent;
        }
        HParamBlockRec vpb;
        std::memset(static_cast<void *>(&vpb), 0, sizeof vpb);
        // The volume call writes the volume's name through ioNamePtr, and name is still needed for
        // the parent look-up below.
        Str255 path_copy;
        lg_file_pstr_copy(path_copy, name, sizeof path_copy);
        vpb.volumeParam.ioNamePtr = path_copy;
        vpb.volumeParam.ioVRefNum = cpb.hFileInfo.ioVRefNum;
        // A negative index makes the call use the name together with the volume number; 0 would
        // use the number alone.
        vpb.volumeParam.ioVolIndex = -1;
        if (PBHGetVInfoSync(&vpb) != noErr)
            return nsvErr;
        lg::put_be16(r + kOffVRefNum, static_cast<UInt16>(vpb.volumeParam.ioVRefNum));
        // The target is missing, so its folder is tried instead: "HD:Docs:File" becomes
        // "HD:Docs:File::", where the second colon goes up one level to Docs. The test keeps the
        // longer name within its length byte.
        if (err == fnfErr && name[0] + 2 <= 255) {
            Str255 up;
            lg_file_pstr_copy(up, name, sizeof up);
            up[++up[0]] = ':';
            up[++up[0]] = ':';
            CInfoPBRec folder_pb;
            std::memset(static_cast<void *>(&folder_pb), 0, sizeof folder_pb);
            folder_pb.dirInfo.ioNamePtr = up;
            folder_pb.dirInfo.ioVRefNum = cpb.hFileInfo.ioVRefNum;
            folder_pb.dirInfo.ioFDirIndex = 0;
            if (PBGetCatInfoSync(&folder_pb) == noErr) {
                lg::put_be32(r + kOffParentId, static_cast<UInt32>(folder_pb.dirInfo.ioDrDirID));
                parent = folder_pb.dirInfo.ioDrDirID;
            }
        }
        // A missing target still counts as a match: the caller gets an entry saying where it
        // should be, together with fnfErr.
        match = true;
        if (needs_update)
            *needs_update = (err == noErr && same) ? 0 : 1;
    }
    if (match && list) {
        list[0].vRefNum = static_cast<SInt16>(lg::be16(r + kOffVRefNum));
        list[0].parID = static_cast<SInt32>(lg::be32(r + kOffParentId));
        lg_file_pstr_copy(list[0].name, r + kOffName, sizeof list[0].name);
        if (count)
            *count = 1;
        if (filter && needs_update)
            *needs_update = 0;
    }
    return err;
}

OSErr lg_alias_resolvealiasfile(FSSpec *spec, Boolean, Boolean *is_folder, Boolean *was_aliased)
{
    // Both flags are cleared before anything can fail, so they read 0 after an error.
    if (is_folder)
        *is_folder = 0;
    if (was_aliased)
        *was_aliased = 0;
    if (!spec)
        return paramErr;
    CInfoPBRec cpb;
    std::memset(static_cast<void *>(&cpb), 0, sizeof cpb);
    if (OSErr err = lg_file_pb_get_catalog_info(spec, 0, 0, &cpb))
        return err;
    if (cpb.hFileInfo.ioFlAttrib & kLgAttrDirectory) {
        if (is_folder)
            *is_folder = 1;
        return noErr;
    }
    if (cpb.hFileInfo.ioFlFndrInfo.fdFlags & kIsAlias)
        return fnfErr;
    return noErr;
}

// Negative indexes read the stored zone, server and volume names; from 0 up a part of the path is
// answered. A record without a path gives paramErr for these. The buffer must hold 64 bytes for a
// volume name, and a path part can be longer.
OSErr lg_alias_getaliasinfo(AliasHandle alias, AliasInfoType index, StringPtr out)
{
    if (!usable(alias) || !out || index < -3)
        return paramErr;
    const unsigned char *r = bytes(alias);
    switch (index) {
    case asiZoneName:
        lg_file_pstr_copy(out, r + kOffZone, 33);
        return noErr;
    case asiServerName:
        lg_file_pstr_copy(out, r + kOffServer, 33);
        return noErr;
    case asiVolumeName:
        lg_file_pstr_copy(out, r + kOffVolumeName, 64);
        return noErr;
    default:
        break;
    }
    /* Counted from the target upward: 0 the target's name, 1 its parent's. */
    const unsigned char *path = r + kOffPath;
    int end = path[0];
    // A folder's path may end in a colon, which would otherwise give an empty part at level 0.
    while (end > 0 && path[end] == ':')
        --end;
    // In "HD:Docs:File" end is 12 and start stops at the colon at 8, so level 0 is the 4
    // characters "File"; then end is 7 and start 3, giving "Docs" for level 1. At level 2 start
    // reaches 0, which is the volume, and the call answers paramErr.
    for (int level = 0; end > 0; ++level) {
        int start = end;
        while (start > 0 && path[start] != ':')
            --start;
        if (start == 0)
            break; /* the volume's name is no folder */
        if (level == index) {
            out[0] = static_cast<unsigned char>(end - start);
            std::memcpy(out + 1, path + start + 1, out[0]);
            return noErr;
        }
        end = start - 1;
    }
    return paramErr;
}

// An error from FSMakeFSSpec, fnfErr included, ends the call before resolving; the two flags are
// needed only as arguments.
OSErr lg_alias_aliasone(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, FSSpec *spec)
{
    if (OSErr err = FSMakeFSSpec(vrefnum, dirid, name, spec))
        return err;
    Boolean folder, aliased;
    return ResolveAliasFile(spec, 1, &folder, &aliased);
}
