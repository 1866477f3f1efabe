/* Copying files and folders between mounted volumes for Copy Files, and the
 * file-system error text that both file desk accessories show.
 *
 * A copy never loses what it is given: the source is only read; a new file
 * that fails half-way is deleted again; and an existing file that the user
 * agrees to replace gets its new forks written into a file of its own
 * beside it first, which is then exchanged with it, so that the replaced
 * file ends with exactly the source's forks or, when anything failed, with
 * its own as they were. A folder is never copied into itself or into one
 * of its own subfolders: that would copy for ever. */
#include "toolbox/ui/da_files.h"

#include "toolbox/ui/dialog.h"

#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Copies one catalog entry per call: lg_device_copy_entry makes a Copier, whose entry() reads the
// source's catalog record and hands it to folder() or file(). folder() calls entry() again for the
// items inside it, so nested items pass the same checks, and the first error unwinds to the
// caller. file() lets forks() and fork() move the bytes, then sets the catalog information. The
// caller's hooks run in the middle of this, to ask about replacing and to serve pending updates,
// and must stay valid for the whole call. The error-text functions stand apart from the Copier.
constexpr SInt16 kReplaceAlert = -3996;
constexpr SInt16 kErrorAlert = -16086;
constexpr std::size_t kBlock = 1024;
// With 1024-byte blocks this calls the pending hook once per 20480 bytes of a fork.
constexpr int kBlocksBetweenUpdates = 20;
constexpr UInt16 kFinderInvisible = 0x4000;
constexpr UInt16 kFinderAlias = 0x8000;
constexpr SInt8 kAttrLocked = 0x01;
constexpr SInt8 kAttrDirectory = 0x10;
constexpr SInt32 kRootDir = 2;

/* The codes with a text of their own, and the item of their text. */
struct CodeText {
    // Several codes share item 7, so the table is searched by code and never indexed. A code that
    // is not here is shown as its number alone.
    OSErr code;
    SInt16 item;
};
constexpr CodeText kCodeTexts[] = {
    {-34, 3}, {-35, 4}, {-36, 5}, {-43, 6}, {-44, 7}, {-46, 7}, {-61, 7}, {-5000, 7}, {-48, 8}, {-56, 9}, {-60, 10},
    {-120, 11},
};

void append(StringPtr text, const unsigned char *bytes, std::size_t n)
{
    // Cuts the addition to the room left, so the length byte cannot wrap: with 250 characters in
    // place and 10 to add, n becomes 5.
    n = std::min<std::size_t>(n, 255u - text[0]);
    std::memcpy(text + 1 + text[0], bytes, n);
    text[0] = static_cast<UInt8>(text[0] + n);
}

void append(StringPtr text, const char *s)
{
    append(text, reinterpret_cast<const unsigned char *>(s), std::strlen(s));
}

void append(StringPtr text, ConstStr255Param s)
{
    append(text, s + 1, s[0]);
}

/* Catalog information of an item by name in its folder, or of a folder by
 * its ID (name nil). */
OSErr cat_info(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, CInfoPBRec *pb, Str255 name_out)
{
    *pb = CInfoPBRec{};
    // The name is copied because the File Manager writes the item's name back through ioNamePtr.
    // name_out must outlive the use of pb, which keeps pointing to it.
    if (name)
        std::memcpy(name_out, name, name[0] + 1u);
    else
        name_out[0] = 0;
    pb->hFileInfo.ioNamePtr = name_out;
    pb->hFileInfo.ioVRefNum = vrefnum;
    pb->hFileInfo.ioDirID = dirid;
    // Index 0 looks the item up by name in dirid; -1 ignores the name and describes the folder
    // dirid itself.
    pb->hFileInfo.ioFDirIndex = name ? 0 : -1;
    return PBGetCatInfoSync(pb);
}

/* The Finder's desktop folder of a volume is never copied. */
bool is_desktop(ConstStr255Param name)
{
    constexpr char kDesktop[] = "desktop";
    // The length is compared first, so a longer name that merely begins with the word does not
    // match.
    if (name[0] != sizeof kDesktop - 1)
        return false;
    for (std::size_t i = 0; i < sizeof kDesktop - 1; ++i)
        if (std::tolower(name[1 + i]) != kDesktop[i])
            return false;
    return true;
}

/* Whether folder lies inside (or is) the folder ancestor of the volume. */
bool folder_within(SInt16 vrefnum, SInt32 folder, SInt32 ancestor)
{
    // Climbs from folder to its parent until it meets ancestor or the root. The equality test
    // comes first, so a folder counts as within itself and an ancestor that is the root is still
    // found. The depth limit keeps a damaged catalog from looping here for ever.
    for (int depth = 0; depth < 4096; ++depth) {
        if (folder == ancestor)
            return true;
        if (folder <= kRootDir)
            return false;
        CInfoPBRec pb;
        Str255 name;
        if (cat_info(vrefnum, folder, nullptr, &pb, name) != noErr)
            return false;
        folder = pb.dirInfo.ioDrParID;
    }
    return true; /* a chain that never ends is no place to copy into */
}

class Copier {
public:
    explicit Copier(const lg_copy_hooks *hooks) : hooks_(hooks) {}

    OSErr entry(SInt16 src_vref, SInt32 src_parent, ConstStr255Param src_name, SInt16 dst_vref, SInt32 dst_dir);

private:
    OSErr folder(const CInfoPBRec &src, SInt16 src_vref, ConstStr255Param name, SInt16 dst_vref, SInt32 dst_dir);
    OSErr file(const CInfoPBRec &src, SInt16 src_vref, SInt32 src_parent, ConstStr255Param name, SInt16 dst_vref,
               SInt32 dst_dir);
    OSErr forks(const FSSpec &from, const CInfoPBRec &src, const FSSpec &to);
    OSErr fork(const FSSpec &from, const FSSpec &to, bool resource);
    // True means replace. Without a hook the standard alert asks, so a caller may pass hooks as
    // nil or leave replace empty.
    bool ask_replace(ConstStr255Param name)
    {
        if (hooks_ && hooks_->replace)
            return hooks_->replace(name, hooks_->ref);
        return lg_device_copy_ask_replace(name, nullptr);
    }
    void pending()
    {
        if (hooks_ && hooks_->pending)
            hooks_->pending(hooks_->ref);
    }

    // Borrowed from the caller, not copied.
    const lg_copy_hooks *hooks_;
    // One buffer serves the whole recursion: fork() alone uses it, and fork() never calls back
    // into entry().
    unsigned char buffer_[kBlock];
};

OSErr Copier::entry(SInt16 src_vref, SInt32 src_parent, ConstStr255Param src_name, SInt16 dst_vref, SInt32 dst_dir)
{
    CInfoPBRec src;
    Str255 name;
    /* A volume's root is named by the volume's name in directory 1. */
    OSErr err = src_parent == 1 ? cat_info(src_vref, kRootDir, nullptr, &src, name)
                                : cat_info(src_vref, src_parent, src_name, &src, name);
    if (err != noErr)
        return err;
    // Files and folders come back in the same record; this bit tells which half of the union,
    // hFileInfo or dirInfo, holds valid fields.
    const bool is_folder = (src.hFileInfo.ioFlAttrib & kAttrDirectory) != 0;
    // Skipped with noErr so that copying a whole volume goes on past it. The parent must be the
    // root: a folder of that name deeper down is copied, and so is a volume of that name, whose
    // root has parent 1.
    if (is_folder && src.dirInfo.ioDrParID == kRootDir && is_desktop(name))
        return noErr;
    const SInt32 parent = is_folder ? src.dirInfo.ioDrParID : src.hFileInfo.ioFlParID;
    // An item copied into the folder it already lies in would meet itself as the existing file, so
    // it is refused before any question is asked.
    if (src_vref == dst_vref && parent == dst_dir)
        return dupFNErr;
    if (is_folder)
        return folder(src, src_vref, name, dst_vref, dst_dir);
    return file(src, src_vref, src_parent, name, dst_vref, dst_dir);
}

OSErr Copier::folder(const CInfoPBRec &src, SInt16 src_vref, ConstStr255Param name, SInt16 dst_vref, SInt32 dst_dir)
{
    const SInt32 src_id = src.dirInfo.ioDrDirID;
    // This must precede DirCreate: once the new folder stood inside the source, the loop below
    // would list it as one of the source's own children. Directory IDs mean nothing across
    // volumes, so the test applies within one volume.
    if (src_vref == dst_vref && folder_within(dst_vref, dst_dir, src_id))
        return dupFNErr;
    SInt32 new_id = 0;
    OSErr err = DirCreate(dst_vref, dst_dir, name, &new_id);
    CInfoPBRec made;
    Str255 made_name;
    if (err == dupFNErr) {
        /* The folder is there already: the copy goes into it. */
        err = cat_info(dst_vref, dst_dir, name, &made, made_name);
        if (err != noErr)
            return err;
        if (!(made.hFileInfo.ioFlAttrib & kAttrDirectory))
            return dupFNErr;
        new_id = made.dirInfo.ioDrDirID;
    } else if (err != noErr) {
        return err;
    }
    FlushVol(nullptr, dst_vref);
    // Runs twice, before and after the children are copied. It reads the record afresh each time,
    // so that fields not taken from the source keep the values of the folder just made.
    auto set_information = [&]() -> OSErr {
        OSErr e = cat_info(dst_vref, dst_dir, name, &made, made_name);
        if (e != noErr)
            return e;
        made.dirInfo.ioDrUsrWds = src.dirInfo.ioDrUsrWds;
        made.dirInfo.ioDrFndrInfo = src.dirInfo.ioDrFndrInfo;
        made.dirInfo.ioDrCrDat = src.dirInfo.ioDrCrDat;
        made.dirInfo.ioDrMdDat = src.dirInfo.ioDrMdDat;
        made.dirInfo.ioDrBkDat = src.dirInfo.ioDrBkDat;
        // PBGetCatInfo has put the folder's own ID in this field, while PBSetCatInfo with a name
        // expects the parent's ID there. Without this the name would be looked up inside the new
        // folder.
        made.dirInfo.ioDrDirID = dst_dir;
        made.dirInfo.ioFDirIndex = 0;
        e = PBSetCatInfoSync(&made);
        FlushVol(nullptr, dst_vref);
        return e;
    };
    err = set_information();
    if (err != noErr) {
        HDelete(dst_vref, dst_dir, name);
        return err;
    }
    // The record is set up anew in each round because the call overwrites ioDirID with the child's
    // own ID. Indexes run from 1 until the call fails.
    for (SInt16 index = 1;; ++index) {
        CInfoPBRec child;
        Str255 child_name{};
        child.hFileInfo = HFileInfo{};
        child.hFileInfo.ioNamePtr = child_name;
        child.hFileInfo.ioVRefNum = src_vref;
        child.hFileInfo.ioDirID = src_id;
        child.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&child) != noErr)
            break;
        // A folder's Finder flags lie at the same offset as a file's, so this one test covers both
        // kinds. Skipped items do not count as errors.
        const UInt16 flags = child.hFileInfo.ioFlFndrInfo.fdFlags;
        if (flags & (kFinderInvisible | kFinderAlias))
            continue;
        err = entry(src_vref, src_id, child_name, dst_vref, new_id);
        if (err != noErr)
            return err;
    }
    /* The entries made inside changed the folder's dates: the source's
     * stand again. */
    return set_information();
}

OSErr Copier::file(const CInfoPBRec &src, SInt16 src_vref, SInt32 src_parent, ConstStr255Param name,
                   SInt16 dst_vref, SInt32 dst_dir)
{
    FSSpec from{}, to{}, fresh{};
    from.vRefNum = src_vref;
    from.parID = src_parent;
    std::memcpy(from.name, name, name[0] + 1u);
    to.vRefNum = dst_vref;
    to.parID = dst_dir;
    // The name in an FSSpec holds 63 characters at most, so both the copied bytes and the length
    // byte are limited to that.
    std::memcpy(to.name, name, std::min<unsigned>(name[0], 63u) + 1u);
    to.name[0] = std::min<UInt8>(name[0], 63);

    CInfoPBRec existing;
    Str255 existing_name;
    // Whatever holds this name in the destination decides the course: invisible files and folders
    // are refused, and a visible file needs the user's consent.
    const bool exists = cat_info(dst_vref, dst_dir, name, &existing, existing_name) == noErr;
    bool replacing = false;
    if (exists) {
        if (existing.hFileInfo.ioFlFndrInfo.fdFlags & kFinderInvisible)
            return wrPermErr;
        if (existing.hFileInfo.ioFlAttrib & kAttrDirectory)
            return dupFNErr;
        // Declining is no error: the caller sees noErr and a folder copy goes on with its next
        // child.
        if (!ask_replace(name))
            return noErr;
        // Asked after the question, so a locked file is reported only when the user wanted it
        // replaced.
        if (existing.hFileInfo.ioFlAttrib & kAttrLocked)
            return fLckdErr;
        replacing = true;
        /* The new content is written beside the old file under a name of
         * its own first. */
        fresh = to;
        for (int n = 1;; ++n) {
            char tag[16];
            const int len = std::snprintf(tag, sizeof tag, ".copy%d", n);
            // Keeps the temporary name within 31 characters: ".copy1" has 6, so at most 25 of the
            // old name stay; ".copy10" leaves 24.
            const UInt8 keep = static_cast<UInt8>(std::min<int>(to.name[0], 31 - len));
            std::memcpy(fresh.name + 1, to.name + 1, keep);
            std::memcpy(fresh.name + 1 + keep, tag, static_cast<std::size_t>(len));
            fresh.name[0] = static_cast<UInt8>(keep + len);
            CInfoPBRec probe;
            Str255 probe_name;
            // Only fnfErr proves that a name is free; after another result the next number is
            // tried, up to 1000.
            if (cat_info(dst_vref, dst_dir, fresh.name, &probe, probe_name) == fnfErr)
                break;
            if (n > 999)
                return dupFNErr;
        }
    } else {
        fresh = to;
    }
    // HCreate takes the creator before the type.
    OSErr err = HCreate(dst_vref, dst_dir, fresh.name, src.hFileInfo.ioFlFndrInfo.fdCreator,
                        src.hFileInfo.ioFlFndrInfo.fdType);
    if (err != noErr)
        return err;
    err = forks(from, src, fresh);
    if (err == noErr && replacing) {
        // The exchange comes after both forks are complete, so until this point the old file has
        // not been touched.
        err = FSpExchangeFiles(&fresh, &to);
        if (err == noErr) {
            /* The old content now stands under the other name. */
            err = FSpDelete(&fresh);
        }
    }
    if (err != noErr) {
        // fresh is the file made here, under its own name when replacing and under the final name
        // otherwise, so a failed copy leaves no partial file behind.
        FSpDelete(&fresh);
        return err;
    }
    FlushVol(nullptr, dst_vref);
    CInfoPBRec made;
    Str255 made_name;
    // Looked up under to.name: after an exchange the new content stands there, and without
    // replacing fresh and to are the same.
    err = cat_info(dst_vref, dst_dir, to.name, &made, made_name);
    if (err != noErr)
        return err;
    made.hFileInfo.ioFlFndrInfo = src.hFileInfo.ioFlFndrInfo;
    made.hFileInfo.ioFlXFndrInfo = src.hFileInfo.ioFlXFndrInfo;
    made.hFileInfo.ioFlCrDat = src.hFileInfo.ioFlCrDat;
    made.hFileInfo.ioFlMdDat = src.hFileInfo.ioFlMdDat;
    made.hFileInfo.ioFlBkDat = src.hFileInfo.ioFlBkDat;
    // The lookup left the file's number in this field; the set call needs the parent folder's ID
    // again.
    made.hFileInfo.ioDirID = dst_dir;
    made.hFileInfo.ioFDirIndex = 0;
    err = PBSetCatInfoSync(&made);
    // PBSetCatInfo does not carry the locked attribute over, so the lock is set by a call of its
    // own, after everything else has been written.
    if (err == noErr && (src.hFileInfo.ioFlAttrib & kAttrLocked))
        err = FSpSetFLock(&to);
    FlushVol(nullptr, dst_vref);
    return err;
}

OSErr Copier::forks(const FSSpec &from, const CInfoPBRec &src, const FSSpec &to)
{
    OSErr err = noErr;
    // A fork of length 0 is not opened at all: HCreate has already made the file with both forks
    // empty.
    if (src.hFileInfo.ioFlLgLen > 0)
        err = fork(from, to, false);
    if (err == noErr && src.hFileInfo.ioFlRLgLen > 0)
        err = fork(from, to, true);
    return err;
}

OSErr Copier::fork(const FSSpec &from, const FSSpec &to, bool resource)
{
    SInt16 in = 0, out = 0;
    OSErr err = resource ? FSpOpenRF(&from, fsRdPerm, &in) : FSpOpenDF(&from, fsRdPerm, &in);
    if (err != noErr)
        return err;
    err = resource ? FSpOpenRF(&to, fsRdWrPerm, &out) : FSpOpenDF(&to, fsRdWrPerm, &out);
    if (err != noErr) {
        FSClose(in);
        return err;
    }
    for (int block = 0;; ++block) {
        if (block % kBlocksBetweenUpdates == 0)
            pending();
        SInt32 count = static_cast<SInt32>(kBlock);
        err = FSRead(in, &count, buffer_);
        // The last read may return both bytes and eofErr, so the bytes are written before the
        // error is looked at. For 2500 bytes the reads give 1024, 1024 and 452, the third with
        // eofErr.
        if (count > 0) {
            SInt32 written = count;
            const OSErr w = FSWrite(out, &written, buffer_);
            if (w != noErr) {
                err = w;
                break;
            }
        }
        if (err != noErr)
            break;
    }
    if (err == eofErr)
        err = noErr;
    FSClose(in);
    // Closing the written fork can fail too, and that counts as a failed copy when nothing failed
    // before. An earlier error takes precedence.
    const OSErr closed = FSClose(out);
    return err != noErr ? err : closed;
}

} // namespace

void lg_device_error_string(OSErr code, StringPtr text)
{
    // Widens a code that arrived as a bare low byte: 213 (0xD5) becomes -43. A code such as -5000
    // (0xEC78) has bit 7 clear and passes unchanged.
    if (code & 0x80)
        code = static_cast<SInt8>(code & 0xFF);
    GetIndString(text, kLgDaFileErrors, kLgDaErrPrefix);
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(code));
    append(text, number);
    for (const CodeText &c : kCodeTexts) {
        if (c.code != code)
            continue;
        Str255 reason{};
        GetIndString(reason, kLgDaFileErrors, c.item);
        append(text, ": ");
        append(text, reason);
        break;
    }
}

void lg_device_error_alert(OSErr code, ConstStr255Param more)
{
    Str255 text{};
    lg_device_error_string(code, text);
    // The extra text may be nil or empty, in which case the alert shows the reason alone.
    if (more && more[0]) {
        append(text, "\r\r");
        append(text, more);
    }
    ParamText(text, nullptr, nullptr, nullptr);
    StopAlert(kErrorAlert, lg_device_alert_filter());
}

ModalFilterUPP lg_device_alert_filter()
{
    // Stays nil if the call below supplies no filter.
    ModalFilterUPP filter = nullptr;
    lg_dialog_get_sfp_with_drag(&filter);
    return filter;
}

bool lg_device_copy_ask_replace(ConstStr255Param name, void *)
{
    ParamText(name, nullptr, nullptr, nullptr);
    // Item 1 keeps the old file, the reverse of the confirmation in Copy All, where item 1 goes
    // ahead.
    return Alert(kReplaceAlert, lg_device_alert_filter()) != 1;
}

OSErr lg_device_copy_entry(const FSSpec *source, SInt16 dest_vrefnum, SInt32 dest_dirid, const lg_copy_hooks *hooks)
{
    if (!source)
        return paramErr;
    Copier copier(hooks);
    return copier.entry(source->vRefNum, source->parID, source->name, dest_vrefnum, dest_dirid);
}
