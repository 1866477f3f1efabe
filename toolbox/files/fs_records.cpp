/* The FCB table, the working-directory table and the drive-number map. */
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"

#include <mac/Memory.h>

#include <cstring>

namespace {

// The handle's block holds a length word at its start, a header of kLgFcbHeaderSize bytes, then
// FCBs end to end. A file reference number is the byte offset of its FCB in this block, so records
// must never be moved within it. The block itself may move when it grows, so a plain FCB pointer
// holds only until then, while the number stays good.
Handle fcb_table = nullptr;

// The length counts the header as well as the records, so it is also the offset at which the next
// added FCB would begin.
SInt16 fcb_table_length()
{
    SInt16 length;
    std::memcpy(&length, *fcb_table, sizeof length);
    return length;
}

void set_fcb_table_length(SInt16 length)
{
    std::memcpy(*fcb_table, &length, sizeof length);
}

FCB *fcb_at(std::size_t offset)
{
    return reinterpret_cast<FCB *>(*fcb_table + offset);
}

struct wd_entry {
    // Zero means free, so clearing an entry or the whole table releases it.
    UInt32 in_use;
    SInt16 vrefnum;
    UInt32 dirid;
    UInt32 owner;
};

wd_entry wd_table[kLgWdTableSize];

/* Index i (from 1) as a reference number: i x 16 + 0x8001 taken as a signed
 * 16-bit value. */
SInt16 wd_refnum_of(int index)
{
    // Index 1 gives 0x8011 (-32751) and index 2,047 gives 0xFFF1 (-15), so these numbers are
    // negative, unlike file reference numbers. Index 2,048 would wrap to 1.
    return static_cast<SInt16>(static_cast<UInt16>(index * 16 + 0x8001));
}

/* The table index (from 1) of a working-directory number, 0 when the number
 * is none. */
int wd_index_of(SInt16 wdrefnum)
{
    UInt16 n = static_cast<UInt16>(wdrefnum);
    // The top bit and the low four bits play no part in the index: 0x8025 gives 0x20 / 16 = 2.
    // Anything that leaves less than 16 here, 0 and 0x8001 included, would be index 0, which no
    // entry has.
    if ((n & 0x7FFE) < 16)
        return 0;
    return (n & 0x7FF0) / 16;
}

// Bit n - 1 is set while drive number n is taken.
UInt32 drive_map = 0;

} // namespace

/* ---- FCBs ------------------------------------------------------------------ */

void lg_file_fcb_init()
{
    const std::size_t size = kLgFcbHeaderSize + kLgFcbInitialCount * sizeof(FCB);
    static_assert(kLgFcbHeaderSize + kLgFcbInitialCount * sizeof(FCB) < kLgFcbTableLimit);
    fcb_table = NewHandleClear(static_cast<Size>(size));
    if (!fcb_table)
        lg_error("FCB Init : Out of Memory.");
    set_fcb_table_length(static_cast<SInt16>(size));
    // An FCB is free only by this mark, so the cleared records are marked one by one.
    for (int i = 0; i < kLgFcbInitialCount; ++i)
        fcb_at(kLgFcbHeaderSize + i * sizeof(FCB))->fcbFlNm = kLgFcbFree;
    FCBSPtr = *fcb_table;
    FSFCBLen = static_cast<SInt16>(sizeof(FCB));
}

// Takes the first free record, or else grows the table by one. The record comes back zeroed; on
// failure the answer is nil and the number 0.
FCB *lg_file_fcb_new(SInt16 *refnum)
{
    if (!fcb_table)
        lg_file_fcb_init();
    std::size_t length = static_cast<std::size_t>(fcb_table_length());
    for (std::size_t at = kLgFcbHeaderSize; at + sizeof(FCB) <= length; at += sizeof(FCB)) {
        FCB *fcb = fcb_at(at);
        if (fcb->fcbFlNm == kLgFcbFree) {
            std::memset(fcb, 0, sizeof(FCB));
            if (refnum)
                *refnum = static_cast<SInt16>(at);
            return fcb;
        }
    }
    if (length + sizeof(FCB) >= kLgFcbTableLimit) {
        if (refnum)
            *refnum = 0;
        return nullptr;
    }
    SetHandleSize(fcb_table, static_cast<Size>(length + sizeof(FCB)));
    // A failed growth returns before the stored length changes, so the table goes on as it was.
    if (MemErr != noErr) {
        if (refnum)
            *refnum = 0;
        return nullptr;
    }
    // Growing may have moved the block, so the low-memory pointer is taken again from the handle.
    FCBSPtr = *fcb_table;
    set_fcb_table_length(static_cast<SInt16>(length + sizeof(FCB)));
    FCB *fcb = fcb_at(length);
    std::memset(fcb, 0, sizeof(FCB));
    if (refnum)
        *refnum = static_cast<SInt16>(length);
    return fcb;
}

// Only marks the record; the table never shrinks, so the numbers of other open files stay valid
// and this one can be handed out again.
void lg_file_fcb_dispose(FCB *fcb)
{
    if (fcb)
        fcb->fcbFlNm = kLgFcbFree;
}

OSErr lg_file_fcb_get_from_refnum(SInt16 refnum, FCB **fcb)
{
    if (fcb)
        *fcb = nullptr;
    // Offset 1 lies inside the length word and can never be an FCB, so 1 serves as another name
    // for the file in SysMap. The swap must come before the offset checks.
    if (refnum == 1)
        refnum = SysMap;
    if (!fcb_table || refnum <= 0)
        return rfNumErr;
    std::size_t at = static_cast<std::size_t>(refnum);
    std::size_t length = static_cast<std::size_t>(fcb_table_length());
    /* Only the offsets where an FCB begins are reference numbers. */
    if (at < kLgFcbHeaderSize || at + sizeof(FCB) > length || (at - kLgFcbHeaderSize) % sizeof(FCB) != 0)
        return rfNumErr;
    FCB *found = fcb_at(at);
    if (found->fcbFlNm == kLgFcbFree)
        return fnfErr;
    if (fcb)
        *fcb = found;
    return noErr;
}

// Counts only open FCBs, from 1 in table order: with the first and third records open, index 2
// finds the third. A vrefnum of 0 matches every volume; otherwise an FCB without a volume is
// passed over.
FCB *lg_file_fcb_get_from_index(SInt16 index, SInt16 vrefnum, SInt16 *refnum)
{
    if (refnum)
        *refnum = 0;
    if (!fcb_table || index < 1)
        return nullptr;
    std::size_t length = static_cast<std::size_t>(fcb_table_length());
    int seen = 0;
    for (std::size_t at = kLgFcbHeaderSize; at + sizeof(FCB) <= length; at += sizeof(FCB)) {
        FCB *fcb = fcb_at(at);
        if (fcb->fcbFlNm == kLgFcbFree)
            continue;
        if (vrefnum != 0 && (!fcb->fcbVPtr || fcb->fcbVPtr->vcbVRefNum != vrefnum))
            continue;
        if (++seen == index) {
            if (refnum)
                *refnum = static_cast<SInt16>(at);
            return fcb;
        }
    }
    return nullptr;
}

/* ---- Working directories -------------------------------------------------- */

void lg_file_wd_init()
{
    std::memset(wd_table, 0, sizeof wd_table);
}

// Does not look for an entry with the same folder, so asking twice gives two numbers, each to be
// disposed of. Answers 0 when no entry is free, which is never a working-directory number.
SInt16 lg_file_wd_new(SInt16 vrefnum, UInt32 dirid, UInt32 owner)
{
    /* The reference number carries 11 bits of index: entries beyond 2,047
     * would alias lower ones, so they are never handed out. */
    for (int i = 1; i <= kLgWdMaxIndex && i <= kLgWdTableSize; ++i) {
        wd_entry &e = wd_table[i - 1];
        if (!e.in_use) {
            e.in_use = 1;
            e.vrefnum = vrefnum;
            e.dirid = dirid;
            e.owner = owner;
            return wd_refnum_of(i);
        }
    }
    return 0;
}

void lg_file_wd_dispose(SInt16 wdrefnum)
{
    int index = wd_index_of(wdrefnum);
    if (index == 0)
        lg_error("lg_file_wd_dispose:  bad wd refnum (%d) used", static_cast<int>(wdrefnum));
    wd_entry &e = wd_table[index - 1];
    if (!e.in_use)
        lg_error("qd_file_wd_dispose:  attempt to free unused working dir.");
    // The lowest free entry is used first, so a number kept after this may soon name another
    // directory.
    std::memset(&e, 0, sizeof e);
}

// Answers 0 for a number not in use and then leaves the outputs untouched.
int lg_file_wd_get_info(SInt16 wdrefnum, SInt16 *vrefnum, UInt32 *dirid, UInt32 *owner)
{
    int index = wd_index_of(wdrefnum);
    if (index == 0 || !wd_table[index - 1].in_use)
        return 0;
    const wd_entry &e = wd_table[index - 1];
    if (vrefnum)
        *vrefnum = e.vrefnum;
    if (dirid)
        *dirid = e.dirid;
    if (owner)
        *owner = e.owner;
    return 1;
}

// vrefnum and owner are filters on entry (nil or 0 matches all) and results on return. A caller
// stepping through the indexes must set them again before each call, or the last entry found
// narrows the next search.
int lg_file_wd_get_indexed_info(SInt16 index, SInt16 *wdrefnum, SInt16 *vrefnum, UInt32 *dirid, UInt32 *owner)
{
    if (index < 1)
        return 0;
    int seen = 0;
    for (int i = 1; i <= kLgWdMaxIndex; ++i) {
        const wd_entry &e = wd_table[i - 1];
        if (!e.in_use)
            continue;
        if (owner && *owner != 0 && e.owner != *owner)
            continue;
        if (vrefnum && *vrefnum != 0 && e.vrefnum != *vrefnum)
            continue;
        if (++seen == index) {
            if (wdrefnum)
                *wdrefnum = wd_refnum_of(i);
            if (vrefnum)
                *vrefnum = e.vrefnum;
            if (dirid)
                *dirid = e.dirid;
            if (owner)
                *owner = e.owner;
            return 1;
        }
    }
    return 0;
}

/* ---- Drive numbers -------------------------------------------------------- */

SInt16 lg_foreign_alloc_drivenum()
{
    // Gives the lowest free number, or 0 when all are taken. With 1 and 2 in use, n = 3 tests bit
    // value 4. The map has 32 bits, so kLgMaxDrives must not exceed 32.
    for (int n = 1; n <= kLgMaxDrives; ++n) {
        UInt32 bit = UInt32{1} << (n - 1);
        if (!(drive_map & bit)) {
            drive_map |= bit;
            return static_cast<SInt16>(n);
        }
    }
    return 0;
}

void lg_foreign_dispose_drivenum(SInt16 number)
{
    // The range check lets the 0 of a failed allocation pass without effect and keeps the shift
    // within the map.
    if (number >= 1 && number <= kLgMaxDrives)
        drive_map &= ~(UInt32{1} << (number - 1));
}
