/* The application list: which application file carries which signature, kept
 * in DarudivoApps in the Preferences folder, and the lookups that the
 * launcher and the desktop-database calls make through it. */
#include "toolbox/files/file_hooks.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/file_traps.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/segment.h"

#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cstring>
#include <string>

namespace {

// A Pascal string: the octal 014 is its length byte, 12, and has to change along with the name.
constexpr unsigned char kAppsName[] = "\014DarudivoApps";
constexpr OSType kBundleType = lg_file_four_cc("BNDL");
constexpr OSType kApplicationType = lg_file_four_cc("APPL");
constexpr OSType kUnknownCreator = lg_file_four_cc("????");
constexpr SInt16 kPromptList = -4096;
constexpr OSErr kUserCanceled = -128;

// Head of the list, in ascending order of signature as lg_file_add_app_to_list inserts. Null is
// also a valid empty list, so apps_loaded says separately whether the file has been read.
lg_file_app_entry *apps = nullptr;
bool apps_loaded = false;

/* The part of a path behind its last ':'. */
void last_component(ConstStr255Param path, Str255 out)
{
    // Starting at 1 makes a path without a colon come out whole. For "HD:Apps:Edit", 12
    // characters, the last colon is at 8, so start is 9 and n is 4. A path ending in a colon gives
    // an empty name.
    int start = 1;
    for (int i = 1; i <= path[0]; ++i)
        if (path[i] == ':')
            start = i + 1;
    const int n = path[0] - start + 1;
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, path + start, static_cast<std::size_t>(n));
}

bool holds_colon(ConstStr255Param text)
{
    return std::memchr(text + 1, ':', text[0]) != nullptr;
}

// Reads the file on first use and hands out the address of the head, so that callers can insert in
// front. The flag is set before the read and the read's result is dropped: a failure leaves
// whatever entries were added and is not retried until lg_file_forget_app_list clears the flag.
lg_file_app_entry **loaded_list()
{
    if (!apps_loaded) {
        apps_loaded = true;
        lg_file_read_appl_file(&apps);
    }
    return &apps;
}

// With several entries of one signature the first in the list wins, so the insertion order decides
// which path a lookup gets.
lg_file_app_entry *entry_with_signature(lg_file_app_entry *list, OSType signature)
{
    for (; list; list = list->next)
        if (list->signature == signature)
            return list;
    return nullptr;
}

OSErr apps_spec(FSSpec *spec)
{
    SInt16 vrefnum = 0;
    SInt32 dirid = 0;
    if (OSErr err = FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vrefnum, &dirid))
        return err;
    // FSMakeFSSpec fills in the spec even when it answers fnfErr. That counts as success here
    // because the writer needs the spec to create the file.
    OSErr err = FSMakeFSSpec(vrefnum, dirid, kAppsName, spec);
    return err == fnfErr ? OSErr{noErr} : err;
}

/* Records the application's path under the signature: the entry that has
 * it takes the new path, else a new entry is added; the file is rewritten. */
OSErr record_application(const FSSpec *application, OSType signature)
{
    Str255 path;
    if (OSErr err = lg_file_make_full_mac_path(application, path))
        return err;
    // The list has to be loaded before it is changed: the write below replaces the whole file with
    // what is in memory.
    lg_file_app_entry **list = loaded_list();
    if (lg_file_app_entry *entry = entry_with_signature(*list, signature))
        std::memcpy(entry->path, path, path[0] + 1u);
    else
        lg_file_add_app_to_list(list, signature, path);
    return lg_file_write_appl_file(*list);
}

OSType file_creator(const FSSpec *spec, OSType *type)
{
    FInfo info{};
    if (FSpGetFInfo(spec, &info) != noErr) {
        *type = 0;
        return 0;
    }
    *type = info.fdType;
    return info.fdCreator;
}

} // namespace

/* ---- The list ------------------------------------------------------------------------- */

void lg_file_add_app_to_list(lg_file_app_entry **list, OSType signature, ConstStr255Param path)
{
    lg_file_app_entry *entry = reinterpret_cast<lg_file_app_entry *>(NewPtrClear(sizeof(lg_file_app_entry)));
    StringPtr text = entry ? reinterpret_cast<StringPtr>(NewPtr(static_cast<Size>(path[0]) + 1)) : nullptr;
    if (!entry || !text)
        lg_error("lg_file_add_app_to_list: Out of memory.");
    std::memcpy(text, path, path[0] + 1u);
    entry->signature = signature;
    entry->path = text;
    // Walks the links rather than the entries, so inserting at the head and in the middle is the
    // same step. With A, X(p1) in the list, adding X(p2) gives A, X(p2), X(p1); with X(p1) alone
    // it gives X(p1), X(p2).
    lg_file_app_entry **at = list;
    while (*at && (*at)->signature < signature)
        at = &(*at)->next;
    /* In front of the entries of the same signature, but never in front
     * of the list's first entry. */
    if (*at && at == list && (*at)->signature == signature)
        at = &(*at)->next;
    entry->next = *at;
    *at = entry;
}

// Takes out the first entry whose path ends in this name, ignoring case but not diacritical marks.
// A name with a colon matches nothing, as the last component has none. The change stays in memory
// until lg_file_write_appl_file is called.
void lg_file_remove_app_from_list(lg_file_app_entry **list, ConstStr255Param name)
{
    for (lg_file_app_entry **at = list; *at; at = &(*at)->next) {
        Str255 last;
        last_component((*at)->path, last);
        if (RelString(last, name, false, true) == 0) {
            lg_file_app_entry *gone = *at;
            *at = gone->next;
            DisposePtr(reinterpret_cast<Ptr>(gone->path));
            DisposePtr(reinterpret_cast<Ptr>(gone));
            return;
        }
    }
}

void lg_file_dispose_app_list(lg_file_app_entry **list)
{
    while (*list) {
        // The next link is read before the entry is freed, and the head moves along with it, so
        // the caller's list ends up null.
        lg_file_app_entry *gone = *list;
        *list = gone->next;
        DisposePtr(reinterpret_cast<Ptr>(gone->path));
        DisposePtr(reinterpret_cast<Ptr>(gone));
    }
}

lg_file_app_entry **lg_file_app_list()
{
    return loaded_list();
}

// The next lookup reads the file again, so changes not yet written are lost. Entry pointers
// obtained earlier are dangling after this; the address of the head stays good.
void lg_file_forget_app_list()
{
    lg_file_dispose_app_list(&apps);
    apps_loaded = false;
}

/* ---- DarudivoApps ------------------------------------------------------------------------ */

OSErr lg_file_read_appl_file(lg_file_app_entry **list)
{
    // Adds to the list it is given without emptying it first. Entries read before an error stay in
    // it.
    FSSpec spec;
    if (OSErr err = apps_spec(&spec))
        return err;
    SInt16 refnum = 0;
    if (OSErr err = lg_file_pb_open(&spec, fsRdPerm, &refnum, 0))
        return err;
    constexpr SInt32 kLineMax = 1024;
    // Bit 7 turns on the File Manager's newline mode and the high byte holds the character to stop
    // at, so each read ends behind a line feed, at the end of the file or when the buffer is full.
    constexpr SInt16 kNewlineMode = static_cast<SInt16>(fsAtMark | 0x80 | ('\n' << 8));
    char line[kLineMax];
    bool continuing = false; /* the rest of a line too long to read whole */
    OSErr err = noErr;
    while (err == noErr) {
        SInt32 mark = 0, actual = 0;
        err = lg_file_pb_read(refnum, line, kLineMax, kNewlineMode, &mark, &actual);
        if (err != noErr && err != eofErr)
            break;
        const bool ended = actual > 0 && line[actual - 1] == '\n';
        // A last line without a line feed comes with eofErr and still counts. A line of 2500
        // characters arrives in three reads: the first two set continuing, and the third ends in a
        // line feed but is dropped because continuing is still set.
        const bool whole = !continuing && (ended || err == eofErr);
        continuing = !ended && err == noErr;
        /* The text without its line feed: four signature bytes, a space
         * and a path of 1 to 255 characters. Others cannot be a line of
         * this file. */
        const SInt32 text = ended ? actual - 1 : actual;
        // The limits are 5 + 1 and 5 + 255. The length is tested before line[0], so an empty read
        // at the end of the file does not look at stale bytes. Lines starting with '#' are
        // skipped.
        if (!whole || text < 6 || text > 260 || line[0] == '#')
            continue;
        Str255 path;
        // "ABCD HD:Edit" has 12 characters, which leaves a path of 7 behind the signature and the
        // space.
        path[0] = static_cast<unsigned char>(text - 5);
        std::memcpy(path + 1, line + 5, static_cast<std::size_t>(path[0]));
        lg_file_add_app_to_list(list, lg::be32(reinterpret_cast<const unsigned char *>(line)), path);
    }
    lg_file_pb_close(refnum);
    return err == eofErr ? OSErr{noErr} : err;
}

OSErr lg_file_write_appl_file(const lg_file_app_entry *list)
{
    FSSpec spec;
    if (OSErr err = apps_spec(&spec))
        return err;
    // An existing file is fine: dupFNErr goes on to open it.
    OSErr err = FSpCreate(&spec, kLgFileCreator, kLgFileTypeApps, 0);
    if (err != noErr && err != dupFNErr)
        return err;
    SInt16 refnum = 0;
    if ((err = lg_file_pb_open(&spec, fsWrPerm, &refnum, 0)))
        return err;
    // Emptying the file first keeps old lines from surviving behind a shorter list; a null list
    // leaves an empty file. The writes below then append at the end of the file.
    err = lg_file_pb_set_eof(refnum, 0);
    for (const lg_file_app_entry *e = list; e && err == noErr; e = e->next) {
        /* "%.*s %.*s\n" of the signature and the path, the signature's four
         * bytes whatever they are: a zero byte in it would end a printf
         * conversion and shift the line. */
        char line[4 + 1 + 255 + 1];
        lg::put_be32(line, e->signature);
        line[4] = ' ';
        std::memcpy(line + 5, e->path + 1, e->path[0]);
        line[5 + e->path[0]] = '\n';
        const SInt32 n = 6 + e->path[0];
        SInt32 position = 0, actual = 0;
        err = lg_file_pb_write(refnum, line, n, fsFromLEOF, &position, &actual);
    }
    // The file is closed and the volume flushed even after a failed write, and the earliest error
    // is the one returned.
    const OSErr closed = lg_file_pb_close(refnum);
    if (err == noErr)
        err = closed;
    const OSErr flushed = lg_file_pb_flush_volume(nullptr, spec.vRefNum);
    return err != noErr ? err : flushed;
}

/* ---- Applications ------------------------------------------------------------------------- */

OSType lg_file_get_sig_from_app_file(const FSSpec *spec)
{
    const SInt16 saved = CurResFile();
    const SInt16 file = FSpOpenResFile(spec, fsRdPerm);
    if (file == -1)
        return 0;
    // Count1Resources and Get1IndResource look in the current resource file only, so this one is
    // made current and the caller's is restored at the end.
    UseResFile(file);
    OSType signature = 0;
    const SInt16 count = Count1Resources(kBundleType);
    // Takes the last bundle by index; its first four bytes are the signature. They are copied out
    // before CloseResFile, which releases the handle. Without a usable bundle the result is 0.
    if (count > 0)
        if (Handle bundle = Get1IndResource(kBundleType, count); bundle && *bundle && GetHandleSize(bundle) >= 4)
            signature = lg::be32(reinterpret_cast<const unsigned char *>(*bundle));
    CloseResFile(file);
    UseResFile(saved);
    return signature;
}

// A Standard File filter: true leaves the file out of the list, false shows it. Folders are shown
// so that the user can move through them.
Boolean lg_file_appfilefilter(CInfoPBPtr pb)
{
    if (!pb || (pb->hFileInfo.ioFlAttrib & kLgAttrDirectory))
        return false;
    if (pb->hFileInfo.ioFlFndrInfo.fdType == kApplicationType && pb->hFileInfo.ioFlRLgLen > 0) {
        // With no signature wanted, applications are shown without opening their resource forks.
        if (lg_file_wanted_signature == 0)
            return false;
        FSSpec spec{};
        spec.vRefNum = pb->hFileInfo.ioVRefNum;
        spec.parID = pb->hFileInfo.ioFlParID;
        lg_file_pstr_copy(spec.name, pb->hFileInfo.ioNamePtr, sizeof spec.name);
        return lg_file_get_sig_from_app_file(&spec) != lg_file_wanted_signature;
    }
    // Documents, and applications with an empty resource fork, are shown only when the dialog is
    // to open or print.
    return !lg_file_open_or_print_mode;
}

// Set together with the mode below by lg_file_get_app_from_user before the dialog runs, since the
// filter gets nothing but the parameter block.
OSType lg_file_wanted_signature = 0;
bool lg_file_open_or_print_mode = false;

// Tries a path as it stands, or looks a bare name up in the list, then searches the mounted
// volumes and at last asks the user. A bare name missing from a non-empty list gives paramErr,
// which lg_file_dt_get_execution_app tells apart from fnfErr.
OSErr lg_file_find_application(ConstStr255Param text, FSSpec *spec, OSType signature)
{
    Str255 path;
    lg_file_pstr_copy(path, text, sizeof path);
    if (holds_colon(path)) {
        if (FSMakeFSSpec(0, 0, path, spec) == noErr)
            return noErr;
    } else {
        lg_file_app_entry *list = *loaded_list();
        if (!list)
            return fnfErr;
        lg_file_app_entry *entry = list;
        for (; entry; entry = entry->next) {
            Str255 last;
            last_component(entry->path, last);
            if (RelString(last, path, false, true) == 0)
                break;
        }
        if (!entry)
            return paramErr;
        if (FSMakeFSSpec(0, 0, entry->path, spec) == noErr)
            return noErr;
        // From here on the entry's full path and signature stand in for the name and the caller's
        // signature.
        std::memcpy(path, entry->path, entry->path[0] + 1u);
        signature = entry->signature;
    }
    /* The same folders on any volume: the volume may have been renamed. */
    if (path[0] > 0 && path[1] != ':') {
        const unsigned char *colon = static_cast<const unsigned char *>(std::memchr(path + 1, ':', path[0]));
        if (colon) {
            // Cuts off the volume name but keeps the colon: "HD:Apps:Edit" has its colon at offset
            // 2, so 12 - 2 = 10 characters remain, ":Apps:Edit". That is a partial path, which is
            // resolved from each volume's root below. The ranges overlap, hence memmove.
            const int n = path[0] - static_cast<int>(colon - (path + 1));
            std::memmove(path + 1, colon, static_cast<std::size_t>(n));
            path[0] = static_cast<unsigned char>(n);
        }
    }
    for (SInt16 index = 1;; ++index) {
        VCB *vcb = nullptr;
        if (lg_file_pb_get_volume_info(&vcb, nullptr, 0, index) != noErr)
            break;
        FSSpec found;
        if (FSMakeFSSpec(vcb->vcbVRefNum, fsRtDirID, path, &found) == noErr) {
            // Standard File keeps the volume here as a negated reference number, so its next
            // dialog starts in the folder of the application found.
            SFSaveDisk = static_cast<SInt16>(-found.vRefNum);
            CurDirStore = found.parID;
            *spec = found;
            return noErr;
        }
    }
    FSSpec chosen;
    if (!lg_file_get_app_from_user(&chosen, 0, signature, 0))
        return fnfErr;
    if (signature == 0)
        signature = lg_file_get_sig_from_app_file(&chosen);
    if (OSErr err = record_application(&chosen, signature))
        return err;
    *spec = chosen;
    return noErr;
}

// Turns the user's choice into an application to run. A document is queued as a launch parameter
// and its creator leads to the application; an application is taken as it is and recorded if its
// signature is new. It can come back here through lg_file_find_application, which may ask the user
// again.
OSErr lg_file_take_app_choice(const FSSpec *chosen, int print, FSSpec *application)
{
    OSType type = 0;
    const OSType creator = file_creator(chosen, &type);
    if (type != kApplicationType) {
        lg_segment_append_appparam(print ? appPrint : appOpen, chosen->vRefNum, type, chosen->name);
        if (creator != kUnknownCreator) {
            if (lg_file_app_entry *entry = entry_with_signature(*loaded_list(), creator)) {
                Str255 path;
                // The search may record a new path in the entry, so the copy keeps the old one for
                // the warning.
                std::memcpy(path, entry->path, entry->path[0] + 1u);
                if (OSErr err = lg_file_find_application(path, application, creator)) {
                    lg_warning("Could not find application '%.*s'. err=%d", static_cast<int>(path[0]),
                               reinterpret_cast<const char *>(path + 1), static_cast<int>(err));
                    return fnfErr;
                }
                return noErr;
            }
        }
        if (!lg_file_get_app_from_user(application, 0, 0, print))
            return kUserCanceled;
        // Remembering the application under the document's creator spares the question next time.
        // The unknown creator is left out, as it would tie unrelated documents to one application.
        if (creator != kUnknownCreator)
            return record_application(application, creator);
        return noErr;
    }
    *application = *chosen;
    OSType signature = lg_file_get_sig_from_app_file(chosen);
    if (signature != 0 && entry_with_signature(*loaded_list(), signature))
        return noErr;
    return record_application(chosen, signature != 0 ? signature : kUnknownCreator);
}

Boolean lg_file_get_app_from_user(FSSpec *application, int open_or_print, OSType signature, int print)
{
    Str255 prompt{};
    // String 1 is for opening, 2 for printing and 3 for finding an application.
    GetIndString(prompt, kPromptList, open_or_print ? (print ? 2 : 1) : 3);
    lg_file_wanted_signature = signature;
    lg_file_open_or_print_mode = open_or_print != 0;
    FSSpec chosen;
    if (!lg_file_app_dialog_hook(prompt, &chosen))
        return false;
    // False covers a cancelled dialog and a failed choice alike; the error code is not passed on.
    return lg_file_take_app_choice(&chosen, print, application) == noErr;
}

Boolean lg_file_dt_get_execution_app(FSSpec *application, OSType signature)
{
    CurDirStore = 1;
    char *sig_text = nullptr, *file_text = nullptr;
    lg_base_get_values(kLgCatApplications, kLgApplSig, &sig_text, kLgApplFile, &file_text, 0);
    // A configured signature of at least four characters overrides the caller's; characters after
    // the fourth are ignored.
    if (sig_text && std::strlen(sig_text) >= 4)
        signature = lg::be32(reinterpret_cast<const unsigned char *>(sig_text));
    if (lg_file_app_entry *entry = signature ? entry_with_signature(*loaded_list(), signature) : nullptr) {
        Str255 path;
        std::memcpy(path, entry->path, entry->path[0] + 1u);
        if (lg_file_find_application(path, application, signature) == noErr)
            return true;
    }
    OSErr err = noErr;
    if (file_text && file_text[0]) {
        Str255 path;
        lg_base_strc2p(file_text, path);
        err = lg_file_find_application(path, application, signature);
        if (err == noErr) {
            // The result is ignored: the application has been found and can run even if the list
            // cannot be saved.
            record_application(application, signature);
            return true;
        }
    }
    if (signature == 0 && err != paramErr)
        return false;
    if (err != noErr && err != paramErr)
        return false;
    // Reached with a signature and no configured file, to ask for an application of that
    // signature, or after paramErr, when the configured name is not in the list. Then 0 is passed
    // so that the dialog offers applications of other signatures too.
    return lg_file_get_app_from_user(application, 0, err == paramErr ? 0 : signature, 0);
}
