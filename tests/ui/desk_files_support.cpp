/* Files as the File Manager sees them, for the file desk accessories'
 * suites. */
#include "tests/ui/desk_files_support.h"

#include <gtest/gtest.h>

namespace lorvo_test {

// Makes files through File Manager calls, reads them back and compares them, so a suite can tell
// whether both forks, the Finder information, the dates and the lock are as expected. mac_make
// writes a MacFile to a volume, mac_read builds one from it, and mac_expect_same sets two side by
// side. mac_folder_id gives the directory ID the first two take as dir; its zeroed block leaves
// the index field at 0, which makes the catalog call look the folder up by name.
SInt32 mac_folder_id(SInt16 v, SInt32 parent, const std::string &name)
{
    CInfoPBRec pb{};
    P n(name);
    pb.hFileInfo.ioNamePtr = n;
    pb.hFileInfo.ioVRefNum = v;
    pb.hFileInfo.ioDirID = parent;
    EXPECT_EQ(PBGetCatInfoSync(&pb), noErr) << name;
    return pb.dirInfo.ioDrDirID;
}
void mac_make(SInt16 v, SInt32 dir, const std::string &name, const MacFile &f)
{
    FSSpec s{};
    FSMakeFSSpec(v, dir, P(name), &s);
    ASSERT_EQ(FSpCreate(&s, f.creator, f.type, 0), noErr) << name;
    for (bool resource : {false, true}) {
        const std::string &bytes = resource ? f.rsrc : f.data;
        if (bytes.empty())
            continue;
        SInt16 ref = 0;
        ASSERT_EQ(resource ? FSpOpenRF(&s, fsRdWrPerm, &ref) : FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
        SInt32 n = static_cast<SInt32>(bytes.size());
        EXPECT_EQ(FSWrite(ref, &n, bytes.data()), noErr);
        FSClose(ref);
    }
    CInfoPBRec pb{};
    Str255 pname{};
    std::memcpy(pname, s.name, s.name[0] + 1u);
    pb.hFileInfo.ioNamePtr = pname;
    pb.hFileInfo.ioVRefNum = v;
    pb.hFileInfo.ioDirID = dir;
    // The entry is read first so that fields not set below keep their values. This follows the
    // fork writes, which would otherwise move the modification date again.
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    pb.hFileInfo.ioFlFndrInfo.fdFlags = f.flags;
    pb.hFileInfo.ioFlCrDat = f.created;
    pb.hFileInfo.ioFlMdDat = f.modified;
    // The get call returned the file's own number in this field, so the folder's ID is put back
    // for the set call.
    pb.hFileInfo.ioDirID = dir;
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    // The lock comes last, as a locked file cannot be opened for writing.
    if (f.locked) {
        ASSERT_EQ(FSpSetFLock(&s), noErr);
    }
}
MacFile mac_read(SInt16 v, SInt32 dir, const std::string &name)
{
    MacFile f;
    FSSpec s{};
    EXPECT_EQ(FSMakeFSSpec(v, dir, P(name), &s), noErr) << name;
    CInfoPBRec pb{};
    Str255 pname{};
    std::memcpy(pname, s.name, s.name[0] + 1u);
    pb.hFileInfo.ioNamePtr = pname;
    pb.hFileInfo.ioVRefNum = v;
    pb.hFileInfo.ioDirID = dir;
    EXPECT_EQ(PBGetCatInfoSync(&pb), noErr) << name;
    f.type = pb.hFileInfo.ioFlFndrInfo.fdType;
    f.creator = pb.hFileInfo.ioFlFndrInfo.fdCreator;
    f.flags = pb.hFileInfo.ioFlFndrInfo.fdFlags;
    f.created = pb.hFileInfo.ioFlCrDat;
    f.modified = pb.hFileInfo.ioFlMdDat;
    f.locked = pb.hFileInfo.ioFlAttrib & 0x01;
    for (bool resource : {false, true}) {
        SInt16 ref = 0;
        if ((resource ? FSpOpenRF(&s, fsRdPerm, &ref) : FSpOpenDF(&s, fsRdPerm, &ref)) != noErr)
            continue;
        std::string &out = resource ? f.rsrc : f.data;
        char buf[4096];
        for (;;) {
            SInt32 n = sizeof buf;
            const OSErr err = FSRead(ref, &n, buf);
            // The count holds even beside an error: a 5000-byte fork gives 4096 bytes with noErr,
            // then 904 with eofErr, which ends the loop.
            out.append(buf, static_cast<std::size_t>(n));
            if (err != noErr)
                break;
        }
        FSClose(ref);
    }
    return f;
}
void mac_expect_same(const MacFile &a, const MacFile &b, const std::string &what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(a.data.size(), b.data.size());
    // Compared as a bool so that a mismatch does not print whole forks.
    EXPECT_TRUE(a.data == b.data) << "the data forks differ";
    EXPECT_EQ(a.rsrc.size(), b.rsrc.size());
    EXPECT_TRUE(a.rsrc == b.rsrc) << "the resource forks differ";
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.creator, b.creator);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.created, b.created);
    EXPECT_EQ(a.modified, b.modified);
    EXPECT_EQ(a.locked, b.locked);
}

} // namespace lorvo_test
