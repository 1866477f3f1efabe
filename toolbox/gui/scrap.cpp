/* The Scrap Manager. The scrap lives in a handle (scrapState 1) or in the
 * file "Clipboard" of the boot volume's Preferences folder (scrapState 0); the X
 * side imports another client's clipboard before the scrap is read, and
 * takes the CLIPBOARD whenever the application changes the scrap. */
#include "toolbox/gui/scrap.h"

#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/gui/gui.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/Script.h>

#include <cstring>

namespace {

// Keeps the desk scrap as a run of typed entries in one handle and moves that run to and from a
// file. ScrapInfo is the state shared by every path: a negative scrapState means it is not set up
// yet, and lg_scrap_infoscrap does that on first use. Reading imports from the X side, loads the
// file if need be, then looks the type up; writing loads first, replaces the entry and then claims
// the clipboard. Handles may move whenever memory is allocated or resized, so positions are
// carried as offsets and pointers are taken afresh.
constexpr OSType kClipType = FOUR_CHAR_CODE(0x434C4950);    /* 'CLIP' */
constexpr OSType kClipCreator = FOUR_CHAR_CODE(0x56495255); /* 'VIRU' */
constexpr SInt32 kEntryHeader = 8;

// Rounds up to a multiple of four: 5 gives 5 + 3 = 8, while 8 stays 8 because the outer % 4 turns
// a full 4 into 0.
SInt32 padded(SInt32 length)
{
    return length + (4 - length % 4) % 4;
}

} // namespace

/* The scrap file lives with the emulation's own files in the Preferences
 * folder of the boot volume, or in its System Folder where there is no
 * Preferences folder to be had: never at the volume's root, which is the
 * user's home folder. */
OSErr lg_scrap_file_spec(FSSpec *spec)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    OSErr err = FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &volume, &folder);
    if (err != noErr)
        err = FindFolder(kOnSystemDisk, kSystemFolderType, kDontCreateFolder, &volume, &folder);
    // Refuses a folder that is the volume's root; open_scrap_file then passes the error on and
    // creates nothing.
    if (err == noErr && folder == fsRtDirID)
        err = dirNFErr;
    if (err != noErr)
        return err;
    return FSMakeFSSpec(volume, folder, ScrapTag, spec);
}

namespace {

/* The scrap file, created when it is missing (then the volume is
 * flushed). */
OSErr open_scrap_file(SInt16 *ref, SInt8 permission)
{
    FSSpec spec{};
    OSErr err = lg_scrap_file_spec(&spec);
    // FSMakeFSSpec answers fnfErr for a file that does not exist but still fills in the spec, so
    // the spec can be used to create it.
    if (err == fnfErr) {
        err = FSpCreate(&spec, kClipCreator, kClipType, smSystemScript);
        if (err != noErr)
            return err;
        FlushVol(nullptr, spec.vRefNum);
    } else if (err != noErr) {
        return err;
    }
    return FSpOpenDF(&spec, permission, ref);
}

/* The handle the scrap lives in, made (empty) when missing. */
Handle scrap_handle()
{
    // May still be nil when NewHandle fails; callers test for that and answer MemError.
    if (!ScrapInfo.scrapHandle)
        ScrapInfo.scrapHandle = NewHandle(0);
    return ScrapInfo.scrapHandle;
}

} // namespace

SInt32 lg_scrap_find_entry(const UInt8 *data, SInt32 size, ResType type, SInt32 *length)
{
    SInt32 at = 0;
    // A whole header must fit, so a size below 8 never enters the loop and both reads stay inside
    // the data.
    while (data && at <= size - kEntryHeader) {
        const ResType here = lg::be32(data + at);
        const UInt32 held = lg::be32(data + at + 4);
        const SInt32 room = size - at - kEntryHeader;
        // The length is compared unsigned: one with its top bit set counts as huge and ends the
        // walk, where a signed compare would let it through as negative.
        if (held > static_cast<UInt32>(room))
            break;
        if (here == type) {
            if (length)
                *length = static_cast<SInt32>(held);
            return at;
        }
        const SInt32 next = padded(static_cast<SInt32>(held));
        // Tested only after the match, so a last entry that lacks its padding can still be found,
        // but nothing is looked for beyond it.
        if (next > room)
            break;
        at += kEntryHeader + next;
    }
    if (length)
        *length = 0;
    return -1;
}

ScrapStuffPtr lg_scrap_infoscrap()
{
    if (ScrapInfo.scrapState < 0) {
        ScrapInfo.scrapHandle = nullptr;
        ScrapInfo.scrapName = ScrapTag;
        ScrapInfo.scrapState = 0;
        ScrapInfo.scrapCount = 1;
        ScrapInfo.scrapSize = 0;
        SInt16 ref = 0;
        if (open_scrap_file(&ref, fsRdPerm) == noErr) {
            SInt32 length = 0;
            GetEOF(ref, &length);
            FSClose(ref);
            ScrapInfo.scrapSize = length;
        }
        // With the scrap on file, a length of 0 or a file that would not open is recorded as size
        // 1.
        if (ScrapInfo.scrapSize == 0)
            ScrapInfo.scrapSize = 1;
    }
    return &ScrapInfo;
}

SInt32 lg_scrap_zeroscrap()
{
    // Set-up has to come first: once scrapState is 1, lg_scrap_infoscrap skips it, and scrapName
    // and the starting count would never be filled in.
    if (ScrapInfo.scrapState < 0)
        lg_scrap_infoscrap();
    ScrapInfo.scrapState = 1;
    Handle h = scrap_handle();
    if (h)
        SetHandleSize(h, 0);
    ScrapInfo.scrapSize = 0;
    ScrapInfo.scrapCount++;
    // Besides claiming the CLIPBOARD this clears the ready flag, so a client asking MAC_WAIT is
    // told the scrap is still being prepared.
    gui_scrap_own();
    return h ? OSErr{noErr} : MemError();
}

SInt32 lg_scrap_loadscrap()
{
    if (ScrapInfo.scrapState < 0)
        lg_scrap_infoscrap();
    if (ScrapInfo.scrapState == 1)
        return noErr;
    if (ScrapInfo.scrapHandle)
        DisposeHandle(ScrapInfo.scrapHandle);
    ScrapInfo.scrapHandle = NewHandle(0);
    if (!ScrapInfo.scrapHandle)
        return MemError();
    ScrapInfo.scrapSize = 0;
    // Set before the import, so that any load made while it runs returns at once instead of
    // disposing of the handle being filled.
    ScrapInfo.scrapState = 1;
    // Anything imported takes the place of the file's contents, which are then not read.
    if (gui_scrap_import())
        return noErr;
    SInt16 ref = 0;
    OSErr err = open_scrap_file(&ref, fsRdPerm);
    if (err != noErr)
        return err;
    SInt32 length = 0;
    err = GetEOF(ref, &length);
    if (err == noErr) {
        SetHandleSize(ScrapInfo.scrapHandle, length);
        err = MemError();
    }
    if (err == noErr) {
        HLock(ScrapInfo.scrapHandle);
        err = FSRead(ref, &length, *ScrapInfo.scrapHandle);
        HUnlock(ScrapInfo.scrapHandle);
        // A short read is accepted: FSRead leaves the count really read in length, and the handle
        // is trimmed to it below.
        if (err == eofErr)
            err = noErr;
    }
    FSClose(ref);
    if (err != noErr) {
        SetHandleSize(ScrapInfo.scrapHandle, 0);
        return err;
    }
    SetHandleSize(ScrapInfo.scrapHandle, length);
    ScrapInfo.scrapSize = length;
    return noErr;
}

SInt32 lg_scrap_unloadscrap()
{
    if (ScrapInfo.scrapState == 0)
        return noErr;
    if (ScrapInfo.scrapState < 0) {
        lg_scrap_infoscrap(); /* nothing was ever in memory */
        return noErr;
    }
    Handle h = ScrapInfo.scrapHandle;
    const SInt32 size = h ? static_cast<SInt32>(GetHandleSize(h)) : 0;
    SInt16 ref = 0;
    OSErr err = open_scrap_file(&ref, fsRdWrPerm);
    if (err != noErr)
        return err;
    /* The room is taken before the old scrap is overwritten, so that a
     * full volume leaves the file as it was. */
    SInt32 old = 0;
    GetEOF(ref, &old);
    // Only growth is done ahead of the write. With 40 bytes on file and 100 in memory the end
    // moves to 100 first; the other way round the file is cut to 40 after the write.
    if (size > old)
        err = SetEOF(ref, size);
    SInt32 written = size;
    if (err == noErr)
        err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr && size > 0) {
        HLock(h);
        err = FSWrite(ref, &written, *h);
        HUnlock(h);
    }
    if (err == noErr)
        err = SetEOF(ref, written);
    const OSErr closed = FSClose(ref);
    if (err == noErr)
        err = closed;
    VCB *boot = lg_file_boot_vcb();
    FlushVol(nullptr, boot ? boot->vcbVRefNum : 0);
    if (err != noErr)
        return err;
    // Reached only when the write and the close succeeded; after an error the scrap stays in
    // memory with scrapState 1.
    ScrapInfo.scrapState = 0;
    if (h)
        DisposeHandle(h);
    ScrapInfo.scrapHandle = nullptr;
    ScrapInfo.scrapCount++;
    return noErr;
}

SInt32 lg_scrap_getscrap(Handle dest, ResType type, SInt32 *offset)
{
    // A scrap already in memory makes lg_scrap_loadscrap return at once, so the import is asked
    // for here; in the other states the load does it.
    if (ScrapInfo.scrapState == 1)
        gui_scrap_import();
    const SInt32 loaded = lg_scrap_loadscrap();
    if (loaded != noErr)
        return loaded;
    const void *data = nullptr;
    SInt32 length = 0;
    lg_scrap_gui_get_data(&type, &data, &length);
    if (!data) {
        if (offset)
            *offset = 0;
        return noTypeErr;
    }
    // Kept as an offset because data goes stale if the handle moves. It points past the header:
    // the first entry's data is at 8.
    const SInt32 at = static_cast<SInt32>(static_cast<const UInt8 *>(data) - reinterpret_cast<UInt8 *>(*ScrapInfo.scrapHandle));
    if (dest) {
        SetHandleSize(dest, length);
        if (MemError() != noErr)
            return MemError();
        /* The scrap's handle may have moved while dest grew. */
        std::memmove(*dest, *ScrapInfo.scrapHandle + at, static_cast<std::size_t>(length));
    }
    if (offset)
        *offset = at;
    // An entry of no bytes answers 0 and empties dest, whereas a missing type answers noTypeErr.
    return length;
}

SInt32 lg_scrap_putscrap(SInt32 length, ResType type, const void *source)
{
    // Loaded first so that the new entry joins those on file or from another client rather than
    // standing alone.
    const SInt32 loaded = lg_scrap_loadscrap();
    if (loaded != noErr)
        return loaded;
    if (length < 0 || (length > 0 && !source))
        return paramErr;
    const OSErr err = lg_scrap_gui_set_data(&type, source, length);
    gui_scrap_own();
    return err;
}

// lg_scrap_gui_set_data leaves scrapCount alone, so the X side calls this after storing what it
// received.
void lg_scrap_update_scrap_info()
{
    ScrapInfo.scrapCount++;
}

OSErr lg_scrap_gui_set_data(const ResType *type, const void *data, SInt32 length)
{
    Handle h = scrap_handle();
    if (!h)
        return MemError();
    if (length < 0)
        return paramErr;
    // With no type the bytes are a complete scrap, entry headers included, and are stored as they
    // come.
    if (!type) {
        SetHandleSize(h, length);
        if (MemError() != noErr)
            return MemError();
        if (length > 0)
            std::memmove(*h, data, static_cast<std::size_t>(length));
        ScrapInfo.scrapSize = length;
        return noErr;
    }
    SInt32 size = static_cast<SInt32>(GetHandleSize(h));
    SInt32 old = 0;
    const SInt32 at = lg_scrap_find_entry(reinterpret_cast<UInt8 *>(*h), size, *type, &old);
    if (at >= 0) {
        SInt32 gone = kEntryHeader + padded(old);
        // The last entry may lack its padding: 3 bytes of data in an 11-byte scrap give 8 + 4 =
        // 12, cut back to 11.
        if (gone > size - at)
            gone = size - at;
        std::memmove(*h + at, *h + at + gone, static_cast<std::size_t>(size - at - gone));
        size -= gone;
        SetHandleSize(h, size);
    }
    /* The data may lie in the scrap itself: they are copied out first. */
    Handle copy = nullptr;
    if (length > 0) {
        copy = NewHandle(length);
        if (!copy)
            return MemError();
        std::memcpy(*copy, data, static_cast<std::size_t>(length));
    }
    // The entry goes at the end: 5 bytes added to an empty scrap make 0 + 8 + 8 = 16, though its
    // header records 5.
    const SInt32 grown = size + kEntryHeader + padded(length);
    SetHandleSize(h, grown);
    const OSErr err = MemError();
    if (err != noErr) {
        if (copy)
            DisposeHandle(copy);
        // The old entry of this type is already removed by now, so the size is read back from the
        // handle.
        ScrapInfo.scrapSize = static_cast<SInt32>(GetHandleSize(h));
        return err;
    }
    UInt8 *entry = reinterpret_cast<UInt8 *>(*h) + size;
    lg::put_be32(entry, *type);
    lg::put_be32(entry + 4, static_cast<UInt32>(length));
    if (copy) {
        std::memcpy(entry + kEntryHeader, *copy, static_cast<std::size_t>(length));
        DisposeHandle(copy);
    }
    std::memset(entry + kEntryHeader + length, 0, static_cast<std::size_t>(padded(length) - length));
    ScrapInfo.scrapSize = grown;
    return noErr;
}

void lg_scrap_gui_get_data(const ResType *type, const void **data, SInt32 *length)
{
    *data = nullptr;
    *length = 0;
    Handle h = ScrapInfo.scrapHandle;
    if (!h || !*h)
        return;
    const SInt32 size = static_cast<SInt32>(GetHandleSize(h));
    if (!type) {
        *data = *h;
        *length = size;
        return;
    }
    SInt32 found = 0;
    const SInt32 at = lg_scrap_find_entry(reinterpret_cast<UInt8 *>(*h), size, *type, &found);
    if (at < 0)
        return;
    *data = *h + at + kEntryHeader;
    *length = found;
}

void lg_scrap_gui_scrap_changed()
{
    lg_scrap_zeroscrap();
    // Takes back the increment made by lg_scrap_zeroscrap: a count of 7 goes to 8 and returns to
    // 7.
    ScrapInfo.scrapCount--;
}
