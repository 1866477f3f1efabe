/* The entries of the Standard File list: the mounted volumes at the desktop
 * level, or a directory's "." and "..", its folders and the files its
 * caller wants, in name order. */
#include "toolbox/ui/sf_private.h"

#include "toolbox/core/base.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>

#include <algorithm>
#include <cstring>

namespace {

// Rows are built from the catalog on each call, with no state kept between calls.
// lg_sf_build_entries chooses between the volumes and one directory, and both paths put their rows
// through insert_sorted, which keeps the order and the size limit. A directory's items pass the
// flag checks first, then, for files only, the type list and the caller's filter. Running into the
// limit ends the walk and is reported by a beep and a false result.
constexpr UInt16 kAliasFlag = 0x8000;
constexpr UInt16 kInvisibleFlag = 0x4000;

void set_name(lg_sf_entry &e, ConstStr255Param name)
{
    // Names are clipped to 63 characters, so the length byte always matches what was copied.
    const std::size_t n = name[0] > 63 ? 63 : name[0];
    e.name[0] = static_cast<unsigned char>(n);
    std::memcpy(e.name + 1, name + 1, n);
}

/* Inserts before the first greater name; an equal name is not added. The
 * rows are in order at every step, so the first row not smaller is found
 * by halving. */
bool insert_sorted(std::vector<lg_sf_entry> &out, const lg_sf_entry &e)
{
    // Case is ignored but accents count, so "Read Me" and "read me" are equal. The search and the
    // equality test must use the same settings, or equal names could be missed.
    auto at = std::lower_bound(out.begin(), out.end(), e, [](const lg_sf_entry &row, const lg_sf_entry &x) {
        return RelString(row.name, x.name, false, true) < 0;
    });
    // Tested before the limit, so a duplicate is no failure even when the list is full.
    if (at != out.end() && RelString(e.name, at->name, false, true) == 0)
        return true;
    if (out.size() >= static_cast<std::size_t>(kLgSfMaxEntries))
        return false;
    out.insert(at, e);
    return true;
}

// A count of zero or less, such as -1, or a null list accepts every type.
bool wanted_type(OSType type, const lg_sf_listing &listing)
{
    if (listing.numTypes <= 0 || !listing.typeList)
        return true;
    for (int i = 0; i < listing.numTypes; ++i)
        if (listing.typeList[i] == type)
            return true;
    return false;
}

/* A filter that the procedure check refuses counts as keeping the file.
 * The filter sees the block with the directory in ioDirID, as asked. */
bool filtered_out(CInfoPBRec &pb, SInt32 dirID, const lg_sf_listing &listing)
{
    // The catalog call left the file's number in ioDirID, so the directory is put back before a
    // filter looks. The caller must save that number first.
    pb.hFileInfo.ioDirID = dirID;
    if (listing.fileFilterYD) {
        auto f = reinterpret_cast<FileFilterYDUPP>(
            lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(listing.fileFilterYD)));
        // True from the filter hides the file. When the filter with user data is set, the plain
        // one is not asked.
        return f && f(&pb, listing.yourDataPtr);
    }
    if (listing.fileFilter) {
        auto f =
            reinterpret_cast<FileFilterUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(listing.fileFilter)));
        return f && f(&pb);
    }
    return false;
}

bool volumes(std::vector<lg_sf_entry> &out)
{
    // Volume indexes start at 1; the first one that fails marks the end, not an error.
    for (SInt16 index = 1;; ++index) {
        HParamBlockRec pb;
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        Str255 name{};
        pb.volumeParam.ioNamePtr = name;
        pb.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&pb) != noErr)
            return true;
        lg_sf_entry e{};
        e.kind = -3;
        // Kept as 16 unsigned bits, so -1 becomes 65535; get_info casts it back to SInt16.
        e.id = static_cast<UInt32>(static_cast<UInt16>(pb.volumeParam.ioVRefNum));
        set_name(e, name);
        if (!insert_sorted(out, e))
            return false;
    }
}

} // namespace

// Fills `out` afresh and answers false only when the limit cut the list short; the rows found up
// to then stay.
bool lg_sf_build_entries(SInt16 vRefNum, SInt32 dirID, const lg_sf_listing &listing, std::vector<lg_sf_entry> &out)
{
    out.clear();
    bool complete = true;
    // The parent of all root directories stands for the desktop level; vRefNum plays no part
    // there.
    if (dirID == fsRtParID) {
        complete = volumes(out);
    } else {
        CInfoPBRec dir;
        std::memset(static_cast<void *>(&dir), 0, sizeof dir);
        Str255 dir_name{};
        dir.dirInfo.ioNamePtr = dir_name;
        dir.dirInfo.ioVRefNum = vRefNum;
        // Index -1 describes the directory itself, giving its name, its parent and its item count.
        dir.dirInfo.ioFDirIndex = -1;
        dir.dirInfo.ioDrDirID = dirID;
        // An unreadable directory gives an empty list and still answers true, without a beep.
        if (PBGetCatInfoSync(&dir) != noErr)
            return true;
        lg_sf_entry dot{};
        dot.kind = -2;
        dot.id = static_cast<UInt32>(dirID);
        dot.flags = 4096;
        set_name(dot, reinterpret_cast<ConstStr255Param>("\x01."));
        out.push_back(dot);
        // The root of a volume named "/" gets no ".." row. On other volumes the root's parent ID
        // is 1, so its ".." leads to the list of volumes.
        const bool unix_root = dirID == fsRtDirID && dir_name[0] == 1 && dir_name[1] == '/';
        if (!unix_root) {
            lg_sf_entry up{};
            up.kind = -2;
            up.id = static_cast<UInt32>(dir.dirInfo.ioDrParID);
            set_name(up, reinterpret_cast<ConstStr255Param>("\x02.."));
            // "." and ".." are appended already in name order, which the halving search in
            // insert_sorted relies on.
            out.push_back(up);
        }
        const int count = dir.dirInfo.ioDrNmFls;
        for (int index = 1; index <= count && complete; ++index) {
            CInfoPBRec pb;
            std::memset(static_cast<void *>(&pb), 0, sizeof pb);
            Str255 name{};
            pb.hFileInfo.ioNamePtr = name;
            pb.hFileInfo.ioVRefNum = vRefNum;
            pb.hFileInfo.ioFDirIndex = static_cast<SInt16>(index);
            pb.hFileInfo.ioDirID = dirID;
            // One item that cannot be read is skipped and the walk goes on.
            if (PBGetCatInfoSync(&pb) != noErr)
                continue;
            const bool folder = pb.hFileInfo.ioFlAttrib & 0x10;
            const UInt16 flags = folder ? pb.dirInfo.ioDrUsrWds.frFlags : pb.hFileInfo.ioFlFndrInfo.fdFlags;
            if (flags & kAliasFlag)
                continue;
            // showInvisible brings back hidden folders only; hidden files stay out and never reach
            // the filter.
            if ((flags & kInvisibleFlag) && !(folder && listing.showInvisible))
                continue;
            lg_sf_entry e{};
            e.flags = flags;
            set_name(e, name);
            if (folder) {
                e.kind = -2;
                e.id = static_cast<UInt32>(pb.dirInfo.ioDrDirID);
            } else {
                const OSType type = pb.hFileInfo.ioFlFndrInfo.fdType;
                if (!wanted_type(type, listing))
                    continue;
                // Read before filtered_out overwrites ioDirID with the directory.
                const UInt32 number = static_cast<UInt32>(pb.hFileInfo.ioDirID);
                if (filtered_out(pb, dirID, listing))
                    continue;
                e.kind = static_cast<SInt32>(type);
                e.id = number;
            }
            complete = insert_sorted(out, e);
        }
    }
    if (!complete)
        SysBeep(10);
    return complete;
}
