/* The Segment Loader: what remains of it when the application is native
 * code. */
#include "toolbox/core/segment.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/traps/trap_frame.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Keeps the application parameters in one relocatable block behind AppParmHandle: a 4-byte header,
// then packed entries of varying length. lg_segment_init has to run first, because it makes the
// header the other calls read; appending grows the block and writes at its end, and lookup walks
// it entry by entry from the header. The cache and serial-clock states stand apart from this: they
// are remembered values that lg_segment_hwprivtrap swaps with the caller's word.
Str15 FinderName;
UInt8 LoadTrap = 0;
UInt8 SegHiEnable = 0;
Ptr SwitcherVars = nullptr;

namespace {

enum : std::size_t {
    kHeaderSize = 4,      /* message and count, two 16-bit words */
    // Must equal offsetof(AppFile, fName): lengths are computed from this number, while fields are
    // placed by offsetof.
    kEntryFixedSize = 10, /* reference number, pad, file type, version */
};

enum : UInt16 { kNewHandleTrap = 0xA122 };

/* Cache states, both enabled at start, and one serial-clock state per port
 * of the Mac (0 and 1). */
UInt32 instruction_cache_state = 1;
UInt32 data_cache_state = 1;
UInt8 serial_clock_state[2] = {0, 0};

/* NewHandle in the current zone, whatever trap word the caller's call left
 * in lg_current_trap (its modifier bits would choose another zone). */
Handle new_handle(Size size)
{
    const UInt16 caller = lg_current_trap;
    lg_current_trap = kNewHandleTrap;
    Handle h = lg_memory_newhandle(size);
    lg_current_trap = caller;
    return h;
}

// Fixed part, length byte and name, rounded up to a multiple of 4: a 5-letter name takes 16 bytes,
// a 6-letter one 20. Writing and walking both use it, so they agree on where the next entry
// starts.
std::size_t entry_length(std::size_t name_length)
{
    return (kEntryFixedSize + 1 + name_length + 3) & ~std::size_t{3};
}

// Copied bytewise, so the argument need not be aligned for a 32-bit access.
UInt32 load_word(const void *p)
{
    UInt32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store_word(void *p, UInt32 v) { std::memcpy(p, &v, sizeof v); }

} // namespace

void lg_segment_init()
{
    static const unsigned char finder[] = "\006Finder";
    std::memcpy(FinderName, finder, sizeof finder);
    if (AppParmHandle) {
        lg_memory_disposehandle(AppParmHandle);
        AppParmHandle = nullptr;
    }
    Handle h = new_handle(kHeaderSize);
    // h is dereferenced right after this, so lg_error must not return.
    if (!h)
        lg_error("lg_segment_init:  Out of memory.");
    std::memset(*h, 0, kHeaderSize);
    AppParmHandle = h;
    CurPageOption = 0;
    ROM85 = 0x3FF;
    LoadTrap = 0;
    SegHiEnable = 255;
    SwitcherVars = nullptr;
}

OSErr lg_segment_append_appparam(SInt16 message, SInt16 refNum, OSType fileType, ConstStr255Param name)
{
    Handle h = AppParmHandle;
    if (!name || !h)
        return paramErr;
    const Size old_size = lg_memory_inlinegethandlesize(h);
    // A negative size is an error code and is passed on.
    if (old_size < static_cast<Size>(kHeaderSize))
        return old_size < 0 ? static_cast<OSErr>(old_size) : static_cast<OSErr>(paramErr);
    SInt16 count;
    std::memcpy(&count, *h + 2, sizeof count);
    // One more than 32767 would wrap negative, which lg_segment_appparam_count reports as 0
    // entries.
    if (count < 0 || count == SHRT_MAX)
        return paramErr;

    const std::size_t length = entry_length(name[0]);
    // Growing comes before any write, so a failure leaves message, count and entries as they were.
    lg_memory_sethandlesize(h, old_size + static_cast<Size>(length));
    if (MemErr != noErr)
        return MemErr;

    /* The handle may have moved: its data is read again. */
    unsigned char *entry = reinterpret_cast<unsigned char *>(*h) + old_size;
    // Clears the pad bytes between fields and after the name.
    std::memset(entry, 0, length);
    // Fields are copied singly because an entry is usually shorter than a whole AppFile, whose
    // name field has full size.
    AppFile fixed{};
    fixed.vRefNum = refNum;
    fixed.fType = fileType;
    fixed.versNum = 0;
    std::memcpy(entry + offsetof(AppFile, vRefNum), &fixed.vRefNum, sizeof fixed.vRefNum);
    std::memcpy(entry + offsetof(AppFile, fType), &fixed.fType, sizeof fixed.fType);
    std::memcpy(entry + offsetof(AppFile, versNum), &fixed.versNum, sizeof fixed.versNum);
    std::memcpy(entry + offsetof(AppFile, fName), name, 1 + static_cast<std::size_t>(name[0]));

    count = static_cast<SInt16>(count + 1);
    std::memcpy(*h, &message, sizeof message);
    std::memcpy(*h + 2, &count, sizeof count);
    return noErr;
}

SInt16 lg_segment_appparam_count(SInt16 *message)
{
    Handle h = AppParmHandle;
    SInt16 header[2] = {0, 0};
    if (h && *h && lg_memory_inlinegethandlesize(h) >= static_cast<Size>(kHeaderSize))
        std::memcpy(header, *h, sizeof header);
    if (message)
        *message = header[0];
    return header[1] < 0 ? 0 : header[1];
}

bool lg_segment_get_appparam(SInt16 index, AppFile *file)
{
    Handle h = AppParmHandle;
    // A nil or purged handle counts as 0 entries, so every index fails here and h can be
    // dereferenced below.
    if (!file || index < 1 || index > lg_segment_appparam_count(nullptr))
        return false;
    const Size size = lg_memory_inlinegethandlesize(h);
    std::size_t offset = kHeaderSize;
    // Entries vary in length, so reaching one means stepping over those before it. With names of 3
    // and 6 letters they start at 4 and 20, and the block ends at 40.
    for (SInt16 i = 1;; ++i) {
        const std::size_t name_at = offset + offsetof(AppFile, fName);
        // The length byte must lie inside the block before it is read.
        if (name_at >= static_cast<std::size_t>(size))
            return false;
        const unsigned char *entry = reinterpret_cast<const unsigned char *>(*h) + offset;
        const std::size_t length = entry_length(entry[offsetof(AppFile, fName)]);
        if (offset + length > static_cast<std::size_t>(size))
            return false;
        if (i == index) {
            std::memset(file, 0, sizeof *file);
            std::memcpy(&file->vRefNum, entry + offsetof(AppFile, vRefNum), sizeof file->vRefNum);
            std::memcpy(&file->fType, entry + offsetof(AppFile, fType), sizeof file->fType);
            std::memcpy(&file->versNum, entry + offsetof(AppFile, versNum), sizeof file->versNum);
            std::memcpy(file->fName, entry + offsetof(AppFile, fName), 1 + static_cast<std::size_t>(entry[offsetof(AppFile, fName)]));
            return true;
        }
        offset += length;
    }
}

void lg_segment_getappparms(unsigned char *apName, SInt16 *apRefNum, Handle *apParam)
{
    if (apName) {
        // A longer name is cut to 31 characters, and the length byte is written to match.
        const std::size_t length = std::min<std::size_t>(CurApName[0], sizeof(Str31) - 1);
        apName[0] = static_cast<unsigned char>(length);
        std::memcpy(apName + 1, CurApName + 1, length);
    }
    if (apRefNum)
        *apRefNum = CurApRefNum;
    if (apParam)
        *apParam = AppParmHandle;
}

OSErr lg_segment_hwprivtrap(void *argument, UInt32 selector)
{
    switch (selector) {
    case 0:
    case 2: {
        if (!argument)
            return paramErr;
        UInt32 &state = selector == 0 ? instruction_cache_state : data_cache_state;
        const UInt32 old = state;
        state = load_word(argument);
        store_word(argument, old);
        return noErr;
    }
    case 1:
    case 3:
        return noErr;
    case 7: {
        if (!argument)
            return paramErr;
        // For example, 0x00010001 sets port 1 to 1 and answers 0x00010000 if its state was 0.
        const UInt32 word = load_word(argument);
        const UInt32 port = (word >> 16) & 0xFF;
        if (port >= std::size(serial_clock_state))
            return paramErr;
        const UInt8 old = serial_clock_state[port];
        serial_clock_state[port] = static_cast<UInt8>(word & 1);
        store_word(argument, port * 65536 + old);
        return noErr;
    }
    default:
        return paramErr;
    }
}

void lg_segment_unloadseg(void *) {}
