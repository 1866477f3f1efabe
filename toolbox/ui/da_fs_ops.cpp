/* The volume operations of the File Systems desk accessory, apart from its
 * dialogs: the checks of a typed path, adding a Unix directory or disk
 * image as a volume, making a new volume, removing and erasing volumes,
 * and the line-break and side-file options of a Unix volume. */
#include "toolbox/ui/da_files.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"

#include <mac/Files.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Turns typed paths and volume numbers into File Manager calls and answers with an OSErr or a
// refusal number, so a caller can show the outcome. A path passes a syntax check, has its home
// part expanded, becomes a drive number through lg_file_drive and is then mounted; creating and
// erasing write an empty volume between those last two steps. Removing and erasing first ask
// lg_device_volume_refusal whether the volume may go. Text and format options live partly in the
// VCB's attribute bits, and the volume preferences are kept in step with what is added, removed or
// changed.
constexpr std::size_t kVolumeNameMax = 27;
// Directory ID 2 is the root of an HFS volume.
constexpr SInt32 kRootDir = 2;

/* The volume's VCB on the queue, nil when none has that number. */
VCB *vcb_of(SInt16 vrefnum)
{
    return lg_foreign_vcb_for_vrefnum(vrefnum);
}

/* Whether the path is the floppy device's. */
bool is_floppy_path(const char *path)
{
    char floppy[kLgPathMax];
    // Starts empty so that the answer is false when lg_floppy_status fills nothing in.
    floppy[0] = '\0';
    lg_floppy_status(floppy, 0);
    return floppy[0] != '\0' && std::strcmp(floppy, path) == 0;
}

// PBMountVol takes the drive number in ioVRefNum. A volume already on line still has its number
// stored, but volOnLinErr is passed back, so each caller decides whether that counts as success.
// After other errors *vrefnum is left as it was.
OSErr mount_drive(SInt16 drive, SInt16 *vrefnum)
{
    ParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = drive;
    const OSErr err = PBMountVol(&pb);
    if (err == noErr || err == volOnLinErr)
        *vrefnum = lg_file_vrefnum_for_drive(drive);
    return err;
}

} // namespace

// Looks at the text alone, not at the disk: 0 means acceptable, otherwise the first rule broken.
// "~/disk" passes the first test, "disk" does not.
SInt16 lg_device_check_mount_path(const std::string &whole)
{
    if (whole.empty() || (whole[0] != '/' && whole[0] != '~'))
        return kLgDaPathNotAbsolute;
    if (whole.size() > kLgDaPathMax)
        return kLgDaPathTooLong;
    if (whole.find(kLgDaPathRefused) != std::string::npos)
        return kLgDaPathHasColon;
    return 0;
}

// With HOME set to /home/u, "~/img" becomes "/home/u" plus "/img". A path such as "~other/x", or
// an unset or empty HOME, goes to lg_base_translate_tilde as typed.
OSErr lg_device_expand_home(const std::string &path, char *out)
{
    const bool own = path == "~" || path.rfind("~/", 0) == 0;
    const char *home = own ? std::getenv("HOME") : nullptr;
    if (!home || !*home)
        return lg_base_translate_tilde(path.c_str(), out);
    /* The user's own home is the one the shell would give: HOME wins over
     * the password database when the two differ. */
    const std::string whole = std::string(home) + (path.size() > 1 ? path.substr(1) : std::string());
    return lg_base_translate_tilde(whole.c_str(), out);
}

// Makes a Pascal string; a length byte can count no more than 255, so longer text is cut there.
void lg_device_param_text_of(const std::string &text, Str255 out)
{
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = static_cast<UInt8>(n);
    std::memcpy(out + 1, text.data(), n);
}

// Proposes the last path component as the name, cut to the 27 bytes an HFS volume name can have:
// "/home/u/disks//" gives "disks". The path "/" gives an empty name, which lg_device_create_volume
// refuses.
void lg_device_new_volume_name(const std::string &path, Str255 name)
{
    std::string last = path;
    while (last.size() > 1 && last.back() == '/')
        last.pop_back();
    const std::size_t slash = last.rfind('/');
    if (slash != std::string::npos)
        last = last.substr(slash + 1);
    const std::size_t n = std::min(last.size(), kVolumeNameMax);
    name[0] = static_cast<UInt8>(n);
    std::memcpy(name + 1, last.data(), n);
}

OSErr lg_device_add_volume(const std::string &path, SInt16 *vrefnum)
{
    *vrefnum = 0;
    if (lg_device_check_mount_path(path) != 0)
        return bdNamErr;
    char expanded[kLgPathMax];
    if (OSErr err = lg_device_expand_home(path, expanded))
        return err;
    SInt16 drive = 0;
    // No kind is asked for here. volOnLinErr does not stop the work, since the drive number is
    // still used to find the mounted volume.
    OSErr err = lg_file_drive(expanded, &drive, nullptr);
    if (err != noErr && err != volOnLinErr)
        return err;
    err = mount_drive(drive, vrefnum);
    // The caller gets this error together with the number of the volume that was already mounted,
    // and the preferences stay untouched.
    if (err == volOnLinErr)
        return err;
    if (err != noErr)
        return err;
    // The floppy's path may match either the typed or the expanded form; in both cases the volume
    // is kept out of the preferences.
    if (!is_floppy_path(path.c_str()) && !is_floppy_path(expanded))
        lg_file_pref_vols_add_vol(*vrefnum);
    return noErr;
}

OSErr lg_device_create_volume(const std::string &path, const foreign_vector *kind, ConstStr255Param name,
                              SInt16 *vrefnum)
{
    *vrefnum = 0;
    // Checked before the drive is made, because making it can already create something on disk.
    if (!kind || !name || name[0] == 0)
        return paramErr;
    if (lg_device_check_mount_path(path) != 0)
        return bdNamErr;
    char expanded[kLgPathMax];
    if (OSErr err = lg_device_expand_home(path, expanded))
        return err;
    SInt16 drive = 0;
    /* Making the drive of a path that is not there formats it: an image
     * file or a directory of the kind stands there afterwards. */
    OSErr err = lg_file_drive(expanded, &drive, kind);
    if (err != noErr && err != volOnLinErr)
        return err;
    err = lg_file_zero_drive(drive, name);
    if (err != noErr) {
        // Undoes the half-made drive: a volume found on it is unmounted, otherwise the bare drive
        // number is given up.
        const SInt16 v = lg_file_vrefnum_for_drive(drive);
        if (v != 0)
            lg_file_pb_unmount_volume(nullptr, v);
        else
            lg_foreign_dispose_drivenum(drive);
        return err;
    }
    err = mount_drive(drive, vrefnum);
    if (err != noErr)
        return err;
    if (kind != foreign_vector_table[0])
        lg_file_pref_vols_add_vol(*vrefnum);
    return noErr;
}

// Answers 0 when nothing forbids the action. The boot volume is tested first, so it answers 1 even
// with files open; the hardware lock matters for erasing alone. An unknown number also answers 0,
// so callers check that the volume exists.
SInt16 lg_device_volume_refusal(SInt16 vrefnum, bool erasing)
{
    const VCB *vcb = vcb_of(vrefnum);
    const VCB *boot = lg_file_boot_vcb();
    if (vcb && boot && vcb == boot)
        return 1;
    if (vcb && (vcb->vcbAtrb & kLgVcbFilesOpen))
        return 2;
    if (erasing && vcb && (vcb->vcbAtrb & kLgVcbHardwareLock))
        return 5;
    return 0;
}

OSErr lg_device_remove_volume(SInt16 vrefnum)
{
    if (!vcb_of(vrefnum))
        return nsvErr;
    if (lg_device_volume_refusal(vrefnum, false) != 0)
        return fBsyErr;
    // Looked up while the volume is still mounted. SFSaveDisk holds the number negated: volume -3
    // is stored there as 3.
    const SInt16 drive = lg_file_drive_for_vrefnum(vrefnum);
    const bool was_default = drive != 0 && SFSaveDisk == -vrefnum;
    lg_file_pref_vols_remove_vol(vrefnum);
    ParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = vrefnum;
    PBEject(&pb);
    // The block is cleared before reuse so that nothing PBEject left in it reaches the unmount.
    pb = ParamBlockRec{};
    pb.volumeParam.ioVRefNum = vrefnum;
    OSErr err = PBUnmountVol(&pb);
    if (err == nsvErr)
        err = noErr; /* ejecting let it go already */
    if (was_default) {
        CurDirStore = 1;
        if (const VCB *boot = lg_file_boot_vcb())
            SFSaveDisk = static_cast<SInt16>(-boot->vcbVRefNum);
    }
    return err;
}

OSErr lg_device_erase_volume(SInt16 vrefnum, ConstStr255Param name, SInt16 *new_vrefnum)
{
    *new_vrefnum = 0;
    VCB *vcb = vcb_of(vrefnum);
    if (!vcb)
        return nsvErr;
    if (lg_device_volume_refusal(vrefnum, true) != 0)
        return fBsyErr;
    lg_drive *drive = lg_file_drive_of_vcb(vcb);
    if (!drive || !drive->native_path)
        return nsDrvErr;
    // Kind and path are copied out before unmounting, since the drive record may not outlive the
    // volume; both are needed to open the same drive again.
    const foreign_vector *kind = drive->vector;
    const std::string path = drive->native_path;
    const bool was_default = SFSaveDisk == -vrefnum;
    ParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = vrefnum;
    OSErr err = PBUnmountVol(&pb);
    if (err != noErr)
        return err;
    SInt16 number = 0;
    err = lg_file_drive(path.c_str(), &number, kind);
    if (err != noErr && err != volOnLinErr)
        return err;
    err = lg_file_zero_drive(number, name);
    if (err != noErr)
        return err;
    err = mount_drive(number, new_vrefnum);
    // A directory ID saved from the old contents means nothing on the emptied volume, so Standard
    // File starts at the root.
    if (err == noErr && was_default)
        CurDirStore = kRootDir;
    return err;
}

OSErr lg_device_get_volume_options(SInt16 vrefnum, lg_volume_options *options)
{
    const VCB *vcb = vcb_of(vrefnum);
    if (!vcb)
        return nsvErr;
    *options = lg_volume_options{};
    options->lf = (vcb->vcbAtrb & kLgVcbTranslateText) != 0;
    // 7 is asking each time, 5 any creator, 6 neither bit; asking wins when both bits are set.
    options->applies = (vcb->vcbAtrb & kLgVcbAskTranslate) ? 7 : (vcb->vcbAtrb & kLgVcbTranslateAnyCreator) ? 5 : 6;
    const char *format = lg_file_volume_default_format(lg_file_drive_for_vrefnum(vrefnum), nullptr);
    if (format)
        std::snprintf(options->format, sizeof options->format, "%s", format);
    return noErr;
}

OSErr lg_device_set_volume_options(SInt16 vrefnum, const lg_volume_options &options)
{
    VCB *vcb = vcb_of(vrefnum);
    if (!vcb)
        return nsvErr;
    static const char *const kFormats[] = {"AD", "ETHERSHARE", "K-ASHARE", "PARTNER"};
    const char *format = nullptr;
    // Matching ignores case, but the table's own spelling is what gets passed on. An unknown
    // format is refused before the VCB is touched.
    for (const char *f : kFormats)
        if (strcasecmp(f, options.format) == 0)
            format = f;
    if (!format)
        return paramErr;
    // All three bits are cleared first so that an earlier choice cannot linger; an applies value
    // of 6 then sets neither of the last two.
    UInt16 flags = static_cast<UInt16>(vcb->vcbAtrb & ~(kLgVcbTranslateText | kLgVcbAskTranslate |
                                                        kLgVcbTranslateAnyCreator));
    if (options.lf)
        flags |= kLgVcbTranslateText;
    if (options.applies == 7)
        flags |= kLgVcbAskTranslate;
    else if (options.applies == 5)
        flags |= kLgVcbTranslateAnyCreator;
    vcb->vcbAtrb = flags;
    lg_file_volume_default_format(lg_file_drive_for_vrefnum(vrefnum), format);
    // Comes last, once the flags and the format are both in place.
    lg_file_pref_vols_add_vol(vrefnum);
    return noErr;
}
