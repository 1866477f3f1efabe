/* File Manager start-up, the drives that the configuration names, files
 * opened from memory, and the small drive and volume services that the rest
 * of the emulation uses. */
#include "toolbox/files/file_hooks.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/file_traps.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/startup.h"

#include <mac/Events.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/Gestalt.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

// Sets up the File Manager's queues and defaults, turns native paths into drives and mounted
// volumes, and keeps a list of volumes in a preferences file. Start-up runs through
// lg_file_initfs, which mounts the configured paths through lg_file_drive and the mount call.
// Drive services look a drive up by number and pass its record to the lg_foreign functions, while
// volume services walk VCBQHdr or ask for volume information. The lg_file_pref_vols functions
// share one resource file, in which a path and its format text carry the same resource ID.
SInt32 lg_file_memory_file_number = -100;

namespace {

// A known selector with a value of 0, as "fxfr" has, still returns noErr; only an unknown one
// returns gestaltUnknownErr. A null response asks merely whether the selector is known.
OSErr file_gestalt(OSType selector, std::intptr_t *response)
{
    std::intptr_t value;
    switch (selector) {
    case lg_file_four_cc("alis"):
        value = 1;
        break;
    case lg_file_four_cc("fold"):
        value = 1;
        break;
    case lg_file_four_cc("fs  "):
        value = 2;
        break;
    case lg_file_four_cc("fxfr"):
        value = 0;
        break;
    default:
        return gestaltUnknownErr;
    }
    if (response)
        *response = value;
    return noErr;
}

// Never returns null, because the caller builds a std::string straight from the result.
const char *config_text(int key)
{
    char *text = nullptr;
    lg_base_get_values(kLgCatVolumes, key, &text, 0);
    return text ? text : "";
}

} // namespace

// Falls back to the first volume in the queue when BootDrive is 0 or its lookup fails, so the
// result is null only when that queue is empty.
VCB *lg_file_boot_vcb()
{
    VCB *vcb = nullptr;
    if (BootDrive != 0 && lg_file_pb_get_volume_info(&vcb, nullptr, BootDrive, 0) == noErr)
        return vcb;
    return reinterpret_cast<VCB *>(VCBQHdr.qHead);
}

// The order matters: the queues are emptied and the default volume and directory set before
// lg_file_mount_path_volumes makes drives and mounts volumes. Emptying the queues later would lose
// what it had added.
OSErr lg_file_initfs()
{
    DrvQHdr.qHead = DrvQHdr.qTail = nullptr;
    FSQHdr.qHead = FSQHdr.qTail = nullptr;
    VCBQHdr.qHead = VCBQHdr.qTail = nullptr;
    lg_file_default_vrefnum = 0;
    lg_file_default_dirid = fsRtDirID;
    FSFCBLen = 128;
    lg_file_fcb_init();
    lg_file_wd_init();
    lg_foreign_init();
    for (OSType selector : {lg_file_four_cc("alis"), lg_file_four_cc("fold"), lg_file_four_cc("fs  "),
                            lg_file_four_cc("fxfr")})
        NewGestalt(selector, file_gestalt);
    lg_floppy_init();
    lg_file_mount_path_volumes();
    lg_file_memory_file_number = -100;
    return noErr;
}

// Splits volumes.path at colons and mounts each element in turn; "/a::/b" gives "/a", an empty
// element that is skipped, and "/b". The floppy's path, when there is one, gets a drive first but
// is not mounted here.
void lg_file_mount_path_volumes()
{
    char floppy[kLgPathMax];
    lg_floppy_status(floppy, 0);
    if (floppy[0] != '\0') {
        SInt16 drive = 0;
        if (lg_file_drive(floppy, &drive, nullptr) == noErr)
            if (UInt8 *status = lg_file_get_drive_status(drive))
                status[kLgDriveKeep] = 1;
    }
    const std::string paths = config_text(kLgVolPath);
    /* A cut path would mount another directory than the one named. */
    if (paths.size() > 1024) {
        lg_warning("volumes.path is longer than 1024 characters: no volume mounted from it.");
        return;
    }
    std::size_t start = 0;
    // The test is <= so that an element ending at the end of the string still leaves the loop: for
    // "/a" the end is 2, start becomes 3, and 3 <= 2 fails. An empty setting makes one pass with
    // an empty element.
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        const std::string element = paths.substr(start, end - start);
        start = end + 1;
        if (element.empty())
            continue;
        SInt16 drive = 0;
        OSErr err = lg_file_drive(element.c_str(), &drive, nullptr);
        // volOnLinErr is let through, and the steps below go on with the drive number that came
        // back. Other errors drop this element only.
        if (err != noErr && err != volOnLinErr)
            continue;
        if (UInt8 *status = lg_file_get_drive_status(drive))
            status[kLgDriveKeep] = 1;
        SInt16 vrefnum = 0;
        // The result is ignored so that one volume that fails to mount does not keep the later
        // elements from being tried.
        lg_file_pb_mount_volume(drive, &vrefnum);
    }
}

// The drive number is stored even on failure, so a caller that accepts volOnLinErr can still use
// it. The inserted-disk hook is called only for a plain noErr and once lg_base_init_complete is
// set; its result does not change the one returned here.
OSErr lg_file_drive(const char *path, SInt16 *drive_number, const foreign_vector *table)
{
    SInt16 number = 0;
    OSErr err = lg_foreign_make_drive(path, &number, table);
    if (drive_number)
        *drive_number = number;
    if (err == noErr && lg_base_init_complete)
        lg_file_disk_inserted_hook(number);
    return err;
}

OSErr lg_file_format_drive(SInt16 drive_number)
{
    lg_drive *drive = lg_file_get_drive(drive_number);
    if (!drive)
        return nsDrvErr;
    return lg_foreign_format_drive(drive);
}

OSErr lg_file_zero_drive(SInt16 drive_number, ConstStr255Param name)
{
    lg_drive *drive = lg_file_get_drive(drive_number);
    if (!drive)
        return nsDrvErr;
    return lg_foreign_zero_drive(drive, name);
}

lg_drive *lg_file_get_drive(SInt16 drive_number)
{
    return lg_foreign_drive_for_number(drive_number);
}

// Points into the drive's own record, so a write through it changes the drive. It is null for an
// unknown number, and callers must test for that.
UInt8 *lg_file_get_drive_status(SInt16 drive_number)
{
    lg_drive *drive = lg_file_get_drive(drive_number);
    return drive ? drive->status : nullptr;
}

// Returns 0 when no volume belongs to the drive. Drive 0 is turned away first, since it would
// otherwise match volumes whose vcbDrvNum is 0.
SInt16 lg_file_vrefnum_for_drive(SInt16 drive_number)
{
    if (drive_number == 0)
        return 0;
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
        const VCB *vcb = reinterpret_cast<const VCB *>(q);
        // An ejected volume has 0 in vcbDrvNum and keeps its drive number in vcbDRefNum. One with
        // 0 and 3 there is thus still found for drive 3.
        if (vcb->vcbDrvNum == drive_number || (vcb->vcbDrvNum == 0 && vcb->vcbDRefNum == drive_number))
            return vcb->vcbVRefNum;
    }
    return 0;
}

// The cleared block leaves the volume index at 0, so the lookup goes by ioVRefNum, and the null
// name pointer means that no name is written. A failed lookup gives 0.
SInt16 lg_file_drive_for_vrefnum(SInt16 vrefnum)
{
    HParamBlockRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    pb.volumeParam.ioVRefNum = vrefnum;
    if (PBHGetVInfoSync(&pb) != noErr)
        return 0;
    return pb.volumeParam.ioVDrvInfo;
}

// The comparison ignores case but heeds diacritical marks, so "Work" and "WORK" clash while
// "Resume" and "Resumé" do not.
int lg_file_volume_name_unique(ConstStr255Param name)
{
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink)
        if (RelString(name, reinterpret_cast<const VCB *>(q)->vcbVN, false, true) == 0)
            return 0;
    return 1;
}

const char *lg_file_volume_default_format(SInt16 drive_number, const char *value)
{
    return lg_foreign_volume_default_format(lg_file_get_drive(drive_number), value);
}

OSErr lg_darudivo_force_fstat(const FSSpec *spec)
{
    if (!spec)
        return paramErr;
    return lg_foreign_force_fstat(spec);
}

// The lock must be lifted before the mount, and a failure to lift it ends the call with nothing
// mounted. PBMountVol takes the drive number in ioVRefNum.
OSErr lg_file_override_lock_mount(SInt16 drive_number)
{
    lg_drive *drive = lg_file_get_drive(drive_number);
    if (!drive)
        return nsDrvErr;
    if (OSErr err = lg_foreign_vol_unlock(drive))
        return err;
    ParamBlockRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    pb.volumeParam.ioVRefNum = drive_number;
    return PBMountVol(&pb);
}

// Stops at the first drive that has no disk in place but finds its medium present, so one call
// announces at most one disk. Further disks wait for later calls.
void lg_file_scan_for_media()
{
    for (QElemPtr q = DrvQHdr.qHead; q; q = q->qLink) {
        lg_drive *drive = lg_drive_of(reinterpret_cast<DrvQEl *>(q));
        if (drive->status[kLgDriveDiskInPlace] == 0 && lg_foreign_media_present(drive)) {
            lg_file_disk_inserted_hook(drive->el.dQDrive);
            return;
        }
    }
}

// fnfErr is accepted because only the volume and parent folder are used, and those can be known
// for an item that does not exist. SFSaveDisk holds the negated volume number: -2 is stored as 2.
void lg_file_gui_open(const char *path)
{
    FSSpec spec;
    OSErr err = lg_darudivo_native_to_fsspec(path, &spec);
    if (err != noErr && err != fnfErr) {
        lg_warning("Unable to access %s. err=%d", path, static_cast<int>(err));
        return;
    }
    SFSaveDisk = static_cast<SInt16>(-spec.vRefNum);
    CurDirStore = spec.parID;
}

// The argument packs the error in the high word and the drive in the low one: 0xFFC40001 is error
// -60 on drive 1. A volume already on line counts as success, and -227 is handed back without a
// dialog.
OSErr lg_file_badmount(UInt32 error_and_drive)
{
    const OSErr error = static_cast<OSErr>(error_and_drive >> 16);
    const SInt16 drive_number = static_cast<SInt16>(error_and_drive & 0xFFFF);
    if (error == volOnLinErr)
        return noErr;
    if (error == -227)
        return error;
    UInt8 *status = lg_file_get_drive_status(drive_number);
    char floppy[kLgPathMax];
    lg_floppy_status(floppy, 0);
    // The dialog hook is reached only for a known drive with an ejectable disk while a floppy path
    // is set; otherwise the caller gets its own error back.
    if (!status || status[kLgDriveDiskInPlace] == kLgDiskNonEjectable || floppy[0] == '\0')
        return error;
    return lg_file_badmount_dialog_hook(drive_number, error);
}

/* ---- Preference volumes ------------------------------------------------------------ */

namespace {

constexpr ResType kStrType = lg_file_four_cc("STR ");
constexpr ResType kFormatType = lg_file_four_cc("frmt");
// The leading octal 016 is the Pascal length byte, 14 for the 14 letters that follow. It must
// change along with the name.
constexpr unsigned char kHotlistName[] = "\016HotlistVolumes";

// Creates the Preferences folder if need be, but not the file. For a file that does not exist yet
// the result is fnfErr, which lg_file_pref_vols_add_vol has to allow for.
OSErr hotlist_spec(FSSpec *spec)
{
    SInt16 vrefnum = 0;
    SInt32 dirid = 0;
    if (OSErr err = FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vrefnum, &dirid))
        return err;
    return FSMakeFSSpec(vrefnum, dirid, kHotlistName, spec);
}

// The bytes in the handle have no closing zero, so the length comes from the handle's size. A null
// or purged handle gives an empty string.
std::string handle_text(Handle h)
{
    if (!h || !*h)
        return {};
    return std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
}

/* The native path of a volume's root. */
bool root_path(SInt16 vrefnum, char *path)
{
    // A volume's root is named by the parent ID fsRtParID together with the volume's own name.
    FSSpec root{};
    root.vRefNum = vrefnum;
    root.parID = fsRtParID;
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    if (!vcb)
        return false;
    lg_file_pstr_copy(root.name, vcb->vcbVN, sizeof root.name);
    return lg_darudivo_fsspec_to_native(&root, path) == noErr;
}

/* Mounts a recorded disk image, which may lie inside a mounted directory;
 * a file that is no image is not mounted. */
OSErr mount_image(const char *path, SInt16 *vrefnum)
{
    SInt16 drive = 0;
    OSErr err = lg_file_drive(path, &drive, &hfs_vector);
    if (err != noErr && err != volOnLinErr)
        return err;
    return lg_file_pb_mount_volume(drive, vrefnum);
}

} // namespace

namespace {

/* The item re-expressed on the mounted volume whose root is the longest
 * folder holding it; without one, the volume of "/" when root_fallback is
 * set (mounting it if it is not), else fnfErr with nothing mounted. */
OSErr find_alternate(FSSpec *spec, SInt32 *dirid, SInt16 *vrefnum, bool root_fallback)
{
    if (!spec)
        return paramErr;
    char native[kLgPathMax];
    if (lg_darudivo_fsspec_to_native(spec, native) != noErr)
        return fnfErr;
    const std::string item = native;
    SInt16 chosen = 0;
    std::size_t chosen_length = 0;
    // Volume indexes count from 1, and the first error marks the end of the list.
    for (SInt16 index = 1;; ++index) {
        VCB *vcb = nullptr;
        if (lg_file_pb_get_volume_info(&vcb, nullptr, 0, index) != noErr)
            break;
        char root[kLgPathMax];
        // The item's own volume is passed over, since the result has to lie on another one.
        if (vcb->vcbVRefNum == spec->vRefNum || !root_path(vcb->vcbVRefNum, root))
            continue;
        // Trailing slashes go so that the slash test below looks at the right character; "/"
        // itself is kept.
        std::string r = root;
        while (r.size() > 1 && r.back() == '/')
            r.pop_back();
        // The prefix must end at a folder boundary: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab".
        // The root must also be shorter than the item, so a volume rooted at the item itself is
        // not chosen.
        const bool whole_prefix = r.size() < item.size() && item.compare(0, r.size(), r) == 0 &&
                                  (r == "/" || item[r.size()] == '/');
        if (whole_prefix && r.size() > chosen_length) {
            chosen = vcb->vcbVRefNum;
            // For "/" the length is recorded as 0, so any deeper root that matches still wins, and
            // the walk below starts at the item's first slash.
            chosen_length = r == "/" ? 0 : r.size();
        }
    }
    if (chosen == 0 && !root_fallback)
        return fnfErr;
    if (chosen == 0) {
        FSSpec top;
        OSErr err = lg_darudivo_native_to_fsspec("/", &top);
        if (err != noErr && err != volOnLinErr)
            return fnfErr;
        chosen = top.vRefNum;
        chosen_length = 0;
    }
    /* The rest of the path, folder by folder from the chosen root. */
    SInt32 folder = fsRtDirID;
    SInt32 parent = fsRtDirID;
    std::size_t at = chosen_length;
    // With root "/mnt/a" and the folder "/mnt/a/b/c", the walk starts at offset 6, finds b in the
    // root directory and then c in b. It ends with parent as b's ID and folder as c's. A component
    // that cannot be found ends the search with fnfErr.
    while (at < item.size()) {
        while (at < item.size() && item[at] == '/')
            ++at;
        if (at >= item.size())
            break;
        std::size_t end = item.find('/', at);
        if (end == std::string::npos)
            end = item.size();
        const std::string component = item.substr(at, end - at);
        at = end;
        if (component.size() > 255)
            return fnfErr;
        FSSpec step{};
        step.vRefNum = chosen;
        step.parID = folder;
        lg_base_strc2p(component.c_str(), step.name);
        CInfoPBRec cpb;
        std::memset(static_cast<void *>(&cpb), 0, sizeof cpb);
        Str255 name{};
        cpb.hFileInfo.ioNamePtr = name;
        if (lg_file_pb_get_catalog_info(&step, 0, 0, &cpb) != noErr)
            return fnfErr;
        parent = folder;
        folder = (cpb.hFileInfo.ioFlAttrib & kLgAttrDirectory) ? cpb.dirInfo.ioDrDirID : cpb.hFileInfo.ioDirID;
    }
    // The spec is changed only after the whole walk has succeeded, so a failure leaves it as the
    // caller gave it. Its name is not touched.
    spec->vRefNum = chosen;
    spec->parID = parent;
    if (dirid)
        *dirid = folder;
    if (vrefnum)
        *vrefnum = chosen;
    return noErr;
}

} // namespace

OSErr lg_file_find_alternate_to_desktop(FSSpec *spec, SInt32 *dirid, SInt16 *vrefnum)
{
    return find_alternate(spec, dirid, vrefnum, true);
}

OSErr lg_file_find_enclosing_volume(FSSpec *spec, SInt32 *dirid, SInt16 *vrefnum)
{
    return find_alternate(spec, dirid, vrefnum, false);
}

// Each 'STR ' resource holds one native path, and the 'frmt' resource of the same ID, if there is
// one, holds its format text. A path that fails is logged and the rest are still tried.
void lg_file_pref_vols_mount_all()
{
    FSSpec spec;
    OSErr err = hotlist_spec(&spec);
    if (err != noErr)
        return;
    const SInt16 saved = CurResFile();
    const SInt16 file = FSpOpenResFile(&spec, fsRdPerm);
    if (file == -1)
        return;
    // The Count1 and Get1 calls look only in the current resource file, so this must come before
    // them. The caller's file is made current again at the end.
    UseResFile(file);
    const SInt16 count = Count1Resources(kStrType);
    for (SInt16 i = 1; i <= count; ++i) {
        Handle h = Get1IndResource(kStrType, i);
        if (!h)
            continue;
        SInt16 id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        const std::string path = handle_text(h);
        /* A recorded folder that is gone is not replaced by the folder that
         * held it: that one would be mounted in its place and swallow the
         * volumes recorded inside it. */
        struct stat st;
        FSSpec volume{};
        if (::stat(path.c_str(), &st) != 0)
            err = fnfErr;
        else if (S_ISDIR(st.st_mode))
            err = lg_darudivo_native_to_fsspec(path.c_str(), &volume);
        else
            err = mount_image(path.c_str(), &volume.vRefNum);
        // A volume that is already mounted gets its recorded format too.
        if (err == noErr || err == volOnLinErr) {
            if (Handle format = Get1Resource(kFormatType, id)) {
                const std::string text = handle_text(format);
                lg_file_volume_default_format(lg_file_drive_for_vrefnum(volume.vRefNum), text.c_str());
            }
        } else {
            lg_warning("Mounting Preference Volumes: mounting %s failed. EErr: %d", path.c_str(),
                       static_cast<int>(err));
        }
    }
    CloseResFile(file);
    UseResFile(saved);
}

// Records a volume's root path once: an existing entry with the same path lends its ID, otherwise
// a new 'STR ' is added. The format text is then updated or added under that ID.
void lg_file_pref_vols_add_vol(SInt16 vrefnum)
{
    char path[kLgPathMax];
    if (!root_path(vrefnum, path))
        return;
    FSSpec spec;
    if (hotlist_spec(&spec) != noErr && spec.name[0] == 0)
        return;
    const SInt16 saved = CurResFile();
    SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
    // The file is created only when opening it failed because it does not exist; after other
    // failures it is left alone.
    if (file == -1 && ResError() == fnfErr) {
        FSpCreateResFile(&spec, kLgFileCreator, kLgFileTypeVolumes, 0);
        if (ResError() != noErr) {
            lg_warning("Appending Preference Volumes: Could not create DarudivoVolumes file.");
            return;
        }
        file = FSpOpenResFile(&spec, fsRdWrPerm);
    }
    if (file == -1) {
        lg_warning("Appending Preference Volumes: Could not open file.");
        return;
    }
    UseResFile(file);
    const std::size_t n = std::strlen(path);
    SInt16 id = 0;
    const SInt16 count = Count1Resources(kStrType);
    for (SInt16 i = 1; i <= count && id == 0; ++i) {
        Handle h = Get1IndResource(kStrType, i);
        // Sizes are compared before bytes, so "/a" does not match a recorded "/ab", and memcmp
        // stays within the handle.
        if (h && static_cast<std::size_t>(GetHandleSize(h)) == n && std::memcmp(*h, path, n) == 0) {
            ResType type;
            Str255 name;
            GetResInfo(h, &id, &type, name);
        }
    }
    if (id == 0) {
        id = Unique1ID(kStrType);
        Handle h = NewHandle(static_cast<Size>(n));
        if (h) {
            std::memcpy(*h, path, n);
            AddResource(h, kStrType, id, reinterpret_cast<ConstStr255Param>("\0"));
            WriteResource(h);
        }
    }
    const char *format = lg_file_volume_default_format(lg_file_drive_for_vrefnum(vrefnum), nullptr);
    if (format) {
        const std::size_t fn = std::strlen(format);
        Handle f = Get1Resource(kFormatType, id);
        if (f) {
            SetHandleSize(f, static_cast<Size>(fn));
            std::memcpy(*f, format, fn);
            // WriteResource writes only a resource marked as changed. AddResource marks a new one
            // itself, so just this branch needs the call.
            ChangedResource(f);
        } else if ((f = NewHandle(static_cast<Size>(fn)))) {
            std::memcpy(*f, format, fn);
            AddResource(f, kFormatType, id, reinterpret_cast<ConstStr255Param>("\0"));
        }
        if (f)
            WriteResource(f);
    }
    CloseResFile(file);
    UseResFile(saved);
}

// Removes the first entry whose path equals the volume's root, along with its format. Nothing
// happens when the file does not exist or cannot be opened.
void lg_file_pref_vols_remove_vol(SInt16 vrefnum)
{
    char path[kLgPathMax];
    if (!root_path(vrefnum, path))
        return;
    FSSpec spec;
    if (hotlist_spec(&spec) != noErr)
        return;
    const SInt16 saved = CurResFile();
    const SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
    if (file == -1)
        return;
    UseResFile(file);
    const std::size_t n = std::strlen(path);
    const SInt16 count = Count1Resources(kStrType);
    for (SInt16 i = 1; i <= count; ++i) {
        Handle h = Get1IndResource(kStrType, i);
        if (h && static_cast<std::size_t>(GetHandleSize(h)) == n && std::memcmp(*h, path, n) == 0) {
            SInt16 id;
            ResType type;
            Str255 name;
            // The ID is read before the path resource is removed, because it is the only link to
            // the matching format.
            GetResInfo(h, &id, &type, name);
            RemoveResource(h);
            if (Handle f = Get1Resource(kFormatType, id))
                RemoveResource(f);
            // Removal shifts the indexes and makes count out of date, so the loop must not go on.
            break;
        }
    }
    // Closing the file also writes the removals to disk, so no separate update is needed.
    CloseResFile(file);
    UseResFile(saved);
}
