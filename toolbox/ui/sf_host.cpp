/* Host file requests: an embedding application answers the Standard File
 * calls with a native path, and no dialog is shown. The request is built up
 * field by field by the calls (a wrapper call and the call it passes on
 * fill the same request), completed from a one-time preset, and its answer
 * turned into the caller's reply. */
#include "toolbox/ui/standard_file.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"

#include <mac/Files.h>

#include <cstring>

namespace {

/* Every field bit of a request (bit 0 is the kind's, which no mask holds). */
constexpr SInt32 kAllFields = 0x1FFF;

// A request lives here between calls: `current` gathers the fields of the call in progress,
// `preset` those the host laid down beforehand, and kind_recorded tells whether `current` has been
// started. lg_package_use_sfcallback consumes and clears all three, while host_proc stays until it
// is replaced.
lg_darudivo_file_dialog_proc host_proc = nullptr;
lg_darudivo_file_request current{};
lg_darudivo_file_request preset{};
bool kind_recorded = false;
// Storage behind the preset's prompt and default name. Clearing the preset does not touch it, so
// pointers already copied into a request still hold during the host's call.
Str255 prompt_copy;
Str255 name_copy;

// A null source gives an empty string. `to` must have room for the length byte and the whole text,
// up to 256 bytes.
void copy_pstring(unsigned char *to, const unsigned char *from)
{
    if (!from) {
        to[0] = 0;
        return;
    }
    std::memcpy(to, from, static_cast<std::size_t>(from[0]) + 1);
}

/* Copies into `to` the fields of `from` that `bits` names. */
void copy_fields(lg_darudivo_file_request &to, const lg_darudivo_file_request &from, SInt32 bits)
{
    // Pointers are copied as pointers, here and for the other fields; only `string` is copied by
    // content.
    if (bits & kLgFriPrompt)
        to.prompt = from.prompt;
    if (bits & kLgFriDefName)
        to.defName = from.defName;
    if (bits & kLgFriDialogID)
        to.dialogID = from.dialogID;
    if (bits & kLgFriNumTypes)
        to.numTypes = from.numTypes;
    if (bits & kLgFriTypeList)
        to.typeList = from.typeList;
    if (bits & kLgFriWhere)
        to.where = from.where;
    if (bits & kLgFriDlgHook)
        to.dlgHook = from.dlgHook;
    if (bits & kLgFriFilter)
        to.filterProc = from.filterProc;
    if (bits & kLgFriActiveList)
        to.activeList = from.activeList;
    if (bits & kLgFriActivate)
        to.activateProc = from.activateProc;
    if (bits & kLgFriYourData)
        to.yourDataPtr = from.yourDataPtr;
    if (bits & kLgFriString)
        copy_pstring(to.string, from.string);
    if (bits & kLgFriValue)
        to.value = from.value;
    // The mask records which fields were given, so a field given as zero or null differs from one
    // never given.
    to.mask |= bits;
}

// Tells which record the caller's reply pointer refers to: StandardFileReply for these kinds,
// SFReply for the others. A wrong answer here would write through the wrong layout.
bool new_style(SInt32 kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
}

bool replacing_kind(SInt32 kind)
{
    return kind == 1 || kind == 2;
}

} // namespace

void lg_darudivo_file_dialog_callback(lg_darudivo_file_dialog_proc proc)
{
    host_proc = proc;
}

bool lg_package_app_using_sfcallback()
{
    return host_proc != nullptr;
}

// Repeated calls add up: each sets or withdraws only the fields in its mask, and all of them wait
// for the next request.
void lg_darudivo_next_file_request(const lg_darudivo_file_request *request, bool on)
{
    if (!request)
        return;
    const SInt32 bits = request->mask & kAllFields;
    if (!on) {
        // Clearing the bits is enough, since values without their bit are never copied out. The
        // rest of the preset stays.
        preset.mask &= ~bits;
        return;
    }
    copy_fields(preset, *request, bits);
    /* The strings are the preset's own: the caller's may be gone by the
     * time the next request is sent. */
    if (bits & kLgFriPrompt) {
        copy_pstring(prompt_copy, request->prompt);
        preset.prompt = request->prompt ? prompt_copy : nullptr;
    }
    if (bits & kLgFriDefName) {
        copy_pstring(name_copy, request->defName);
        preset.defName = request->defName ? name_copy : nullptr;
    }
}

// The kind must come first, since recording it for a new request empties `current` and drops
// fields set earlier. What `value` holds depends on the bit: for some fields the value itself, for
// others an address to read from.
void lg_package_set_fri_field(SInt32 bit, std::intptr_t value)
{
    if (bit == kLgFriKind) {
        /* A wrapper's request keeps its kind when the call it passes on
         * (always of an even kind) adds its fields. */
        if (!kind_recorded || (value & 1)) {
            // Only a fresh request is emptied. When kind 1 arrives after kind 2, the kind changes
            // but the fields gathered so far stay.
            if (!kind_recorded)
                current = lg_darudivo_file_request{};
            current.kind = static_cast<SInt32>(value);
            kind_recorded = true;
        }
        return;
    }
    lg_darudivo_file_request given{};
    switch (bit) {
    case kLgFriPrompt:
        given.prompt = reinterpret_cast<const unsigned char *>(value);
        break;
    case kLgFriDefName:
        given.defName = reinterpret_cast<const unsigned char *>(value);
        break;
    case kLgFriDialogID:
        // The dialog ID, the type count and the point come by address and are read at once, so the
        // address must not be null.
        given.dialogID = *reinterpret_cast<const SInt16 *>(value);
        break;
    case kLgFriNumTypes:
        given.numTypes = *reinterpret_cast<const SInt16 *>(value);
        break;
    case kLgFriTypeList:
        given.typeList = reinterpret_cast<const OSType *>(value);
        break;
    case kLgFriWhere:
        given.where = *reinterpret_cast<const Point *>(value);
        break;
    case kLgFriDlgHook:
        given.dlgHook = value;
        break;
    case kLgFriFilter:
        given.filterProc = value;
        break;
    case kLgFriActiveList:
        given.activeList = value;
        break;
    case kLgFriActivate:
        given.activateProc = value;
        break;
    case kLgFriYourData:
        given.yourDataPtr = value;
        break;
    case kLgFriString:
        copy_pstring(given.string, reinterpret_cast<const unsigned char *>(value));
        break;
    case kLgFriValue:
        given.value = value;
        break;
    default:
        // An unknown bit leaves both the fields and the mask alone.
        return;
    }
    copy_fields(current, given, bit);
}

void lg_package_use_sfcallback(void *reply)
{
    // The shared request is taken and cleared before the host runs, so a request begun during its
    // call starts empty.
    lg_darudivo_file_request request = current;
    current = lg_darudivo_file_request{};
    kind_recorded = false;
    // The call's own fields win. If the call gave a prompt and the preset holds a prompt and a
    // default name, only the default name is taken over.
    copy_fields(request, preset, preset.mask & ~request.mask & kAllFields);
    preset = lg_darudivo_file_request{};

    // No procedure, a null path and an empty path all end as a cancelled dialog.
    const char *path = host_proc ? host_proc(&request) : nullptr;
    FSSpec spec{};
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 name{};
    OSErr err = fnfErr;
    bool answered = path && path[0];
    if (answered) {
        err = lg_darudivo_native_to_fsspec(path, &spec);
        /* A missing name counts only where its folder is found. */
        if (err == fnfErr && (spec.vRefNum == 0 || spec.parID == 0))
            err = dirNFErr;
        if (err == noErr || err == fnfErr) {
            // The lookup gets a copy of the name because its name buffer is writable; spec is
            // needed unchanged for the reply.
            copy_pstring(name, spec.name);
            pb.hFileInfo.ioNamePtr = name;
            pb.hFileInfo.ioVRefNum = spec.vRefNum;
            pb.hFileInfo.ioDirID = spec.parID;
            err = PBGetCatInfoSync(&pb);
            // Leaves the low-memory globals as a dialog would, with the volume number negated:
            // volume -1 is stored as 1. The SFReply branch below reads them back.
            if ((err == noErr || err == fnfErr) && spec.vRefNum != 0 && spec.parID != 0) {
                SFSaveDisk = static_cast<SInt16>(-spec.vRefNum);
                CurDirStore = spec.parID;
            }
        }
        // A file that does not exist yet is a valid answer, as when saving; any other error counts
        // as a cancel.
        answered = err == noErr || err == fnfErr;
    }
    const bool exists = answered && err == noErr;
    const bool folder = exists && (pb.hFileInfo.ioFlAttrib & 0x10);

    if (new_style(request.kind)) {
        auto *r = static_cast<StandardFileReply *>(reply);
        *r = StandardFileReply{};
        // The cleared reply already says sfGood is false.
        if (!answered)
            return;
        r->sfGood = true;
        r->sfReplacing = replacing_kind(request.kind) && exists;
        r->sfScript = 0;
        r->sfFile = spec;
        if (exists) {
            // A volume is the root directory, whose parent ID is 1.
            r->sfIsVolume = spec.parID == 1;
            r->sfIsFolder = folder;
            // Folders and files keep their Finder flags in different members of the union, and a
            // folder has no type.
            r->sfFlags = static_cast<SInt16>(folder ? pb.dirInfo.ioDrUsrWds.frFlags : pb.hFileInfo.ioFlFndrInfo.fdFlags);
            r->sfType = folder ? 0 : pb.hFileInfo.ioFlFndrInfo.fdType;
        }
        return;
    }

    auto *r = static_cast<SFReply *>(reply);
    // Set before the early return: a cancel changes this field and leaves the rest of the caller's
    // record as it was.
    r->good = false;
    if (!answered)
        return;
    r->good = true;
    r->fName[0] = 0;
    // A folder or a volume is told apart by its empty name.
    if (folder || spec.parID == 1) {
        r->fType = static_cast<OSType>(CurDirStore);
    } else {
        // SFReply holds 63 characters, while the name in an FSSpec has its own length byte; longer
        // names are cut.
        const std::size_t n = spec.name[0] > 63 ? 63 : spec.name[0];
        r->fName[0] = static_cast<unsigned char>(n);
        std::memcpy(r->fName + 1, spec.name + 1, n);
        if (exists)
            r->fType = pb.hFileInfo.ioFlFndrInfo.fdType;
    }
    SInt16 wd = 0;
    // SFReply has no directory field, so a working directory stands for volume and directory
    // together in vRefNum. Without one the file could not be found again, so failure turns the
    // answer into a cancel.
    if (OpenWD(static_cast<SInt16>(-SFSaveDisk), CurDirStore, 0x51564F41 /* 'QOVA' */, &wd) != noErr) {
        r->good = false;
        return;
    }
    r->vRefNum = wd;
}
