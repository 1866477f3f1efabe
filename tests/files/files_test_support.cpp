/*
 * Mounts temporary Unix directories as volumes and drives the operation table's calls directly,
 * keeping the file control blocks by hand. SetUp swaps two toolbox traps for fakes, one answering
 * g_ticks and one logging to g_fsspec_calls, then starts the volume layer and makes the root
 * directory. A fork goes through open_fork, then write_fork or read_fork, then close_fork: opening
 * fills the block from the catalog information, transfers move its mark, and closing disposes of
 * it. make_file and fork_text run that whole sequence for a test.
 */
#include "tests/files/files_test_support.h"
#include "tests/files/volume_teardown.h"
#include "toolbox/files/hfs_internal.h"

#include "toolbox/core/config.h"
#include "toolbox/core/osutil.h"
#include "toolbox/traps/trap_frame.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace lorvo_test {

std::vector<std::string> g_fsspec_calls;
// The fake clock stands still until a test moves it, as later() does; SetUp puts it back to 1000.
UInt32 g_ticks = 1000;

namespace {

UInt32 fake_tickcount()
{
    return g_ticks;
}

/* _HighLevelFSDispatch with only FSMakeFSSpec: records its arguments and
 * answers the spec it was given. */
std::intptr_t fake_high_level_fs(SelectorParamBlock *block, UInt32 selector)
{
    if (selector != 1) {
        ADD_FAILURE() << "_HighLevelFSDispatch selector " << selector << " not expected";
        return paramErr;
    }
    using lg::selector_arg;
    auto vrefnum = selector_arg<0, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
    auto dirid = selector_arg<1, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
    auto name = selector_arg<2, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
    auto out = selector_arg<3, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
    g_fsspec_calls.push_back("FSMakeFSSpec " + std::to_string(vrefnum) + " " + std::to_string(dirid) + " " +
                             pstr(name));
    out->vRefNum = vrefnum;
    out->parID = dirid;
    std::memcpy(out->name, name, std::min<std::size_t>(name[0], 63) + 1);
    return noErr;
}

const int kVolumeKeys[] = {kLgVolDefaultFs,    kLgVolExpandPath,        kLgVolAdStartDate,
                           kLgVolSupportAppleSingle, kLgVolIrishareSupport};

} // namespace

// The first byte is the length and the text has no terminator, so the length decides how much is
// copied. A null pointer gives an empty string.
std::string pstr(ConstStr255Param s)
{
    return s ? std::string(reinterpret_cast<const char *>(s + 1), s[0]) : std::string();
}

PStr::PStr(const std::string &text)
{
    s[0] = static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255));
    std::memcpy(s + 1, text.data(), s[0]);
}

void VolumesTest::SetUp()
{
    TrapTablesTest::SetUp();
    // The table index is the low ten bits of the trap word: 0xA975 gives 0x175 and 0xAA52 gives
    // 0x252. Both fakes are in place before lg_foreign_init, so a trap call made during it would
    // already reach them.
    NSetTrapAddress(as_proc(&fake_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
    NSetTrapAddress(as_proc(&fake_high_level_fs), 0xAA52 & 0x3FF, kToolboxTrapType);
    for (int key : kVolumeKeys)
        lg_base_set_values(kLgCatVolumes, key, nullptr, 0);
    g_fsspec_calls.clear();
    g_ticks = 1000;
    ASSERT_EQ(lg_foreign_init(), noErr);
    root_ = dir_.path() + "/vol";
    ASSERT_EQ(::mkdir(root_.c_str(), 0777), 0);
}

void VolumesTest::TearDown()
{
    // Volumes go before the base fixture takes down the trap tables, while the fakes are still
    // installed.
    unmount_all_volumes();
    TrapTablesTest::TearDown();
}

SInt16 VolumesTest::mount(const std::string &dir)
{
    SInt16 drive = 0;
    OSErr err = lg_foreign_make_drive(dir.c_str(), &drive, nullptr);
    // EXPECT is used because ASSERT can only return from a void function. After a failure the
    // mount is still tried with whatever drive number was set.
    EXPECT_EQ(err, noErr) << dir;
    SInt16 vrefnum = 0;
    EXPECT_EQ(lg_file_pb_mount_volume(drive, &vrefnum), noErr);
    return vrefnum;
}

void VolumesTest::unmount(SInt16 vrefnum)
{
    // The volume's record supplies the drive number for the unmount, so it has to outlive that
    // call. It leaves the VCB queue before its memory is freed, or the queue would link to a freed
    // block.
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    ASSERT_NE(vcb, nullptr);
    EXPECT_EQ(lg_foreign_vol_unmount(vcb, lg_foreign_drive_for_number(vcb->vcbDrvNum)), noErr);
    lg_osutil_dequeue(reinterpret_cast<QElemPtr>(vcb), &VCBQHdr);
    DisposePtr(reinterpret_cast<Ptr>(vcb));
}

void VolumesTest::sh(const std::string &command)
{
    int status = 0;
    run_command("cd '" + root_ + "' && " + command, &status);
    ASSERT_EQ(status, 0) << command;
}

FSSpec VolumesTest::spec(SInt16 vrefnum, UInt32 parent, const std::string &name) const
{
    FSSpec s{};
    s.vRefNum = vrefnum;
    s.parID = static_cast<SInt32>(parent);
    s.name[0] = static_cast<unsigned char>(std::min<std::size_t>(name.size(), 63));
    std::memcpy(s.name + 1, name.data(), s.name[0]);
    return s;
}

OSErr VolumesTest::info(const FSSpec &s, CInfoPBRec *pb, std::string *name)
{
    // The name buffer lives on this stack frame, so the pointer in pb is cleared before returning.
    // A caller gets the name only through the string argument.
    Str255 buffer{};
    *pb = CInfoPBRec{};
    pb->hFileInfo.ioNamePtr = buffer;
    OSErr err = lg_foreign_get_cat_info(&s, 0, pb);
    pb->hFileInfo.ioNamePtr = nullptr;
    if (name)
        *name = pstr(buffer);
    return err;
}

// Any error gives 0, not just a missing item. For a file the ioDirID field carries the file ID.
UInt32 VolumesTest::id_of(const FSSpec &s)
{
    CInfoPBRec pb;
    if (info(s, &pb) != noErr)
        return 0;
    return static_cast<UInt32>(pb.hFileInfo.ioDirID);
}

std::vector<std::string> VolumesTest::list(SInt16 vrefnum, UInt32 dir)
{
    std::vector<std::string> names;
    FSSpec s = spec(vrefnum, dir, "");
    for (SInt16 i = 1;; ++i) {
        Str255 buffer{};
        CInfoPBRec pb{};
        pb.hFileInfo.ioNamePtr = buffer;
        // Indexes start at 1 and the first error of any kind ends the list.
        if (lg_foreign_get_cat_info(&s, i, &pb) != noErr)
            break;
        names.push_back(pstr(buffer));
    }
    return names;
}

FCB *VolumesTest::open_fork(const FSSpec &s, bool resource, SInt8 permission, OSErr *err)
{
    CInfoPBRec pb;
    OSErr e = info(s, &pb);
    // Bit 0x10 marks a folder, which has no fork to open.
    if (e == noErr && (pb.hFileInfo.ioFlAttrib & 0x10))
        e = notAFileErr;
    SInt16 refnum = 0;
    FCB *fcb = e == noErr ? lg_file_fcb_new(&refnum) : nullptr;
    if (fcb) {
        fcb->fcbFlNm = static_cast<UInt32>(pb.hFileInfo.ioDirID);
        fcb->fcbFlags = static_cast<UInt16>((resource ? kLgFcbResource : 0) |
                                            (permission != fsRdPerm ? kLgFcbWriteAccess : 0));
        fcb->fcbVPtr = lg_foreign_vcb_for_vrefnum(s.vRefNum);
        fcb->fcbDirID = static_cast<UInt32>(s.parID);
        std::memcpy(fcb->fcbCName, s.name, sizeof fcb->fcbCName);
        fcb->fcbFType = pb.hFileInfo.ioFlFndrInfo.fdType;
        fcb->fcbEOF = static_cast<UInt32>(resource ? pb.hFileInfo.ioFlRLgLen : pb.hFileInfo.ioFlLgLen);
        fcb->fcbPLen = static_cast<UInt32>(resource ? pb.hFileInfo.ioFlRPyLen : pb.hFileInfo.ioFlPyLen);
        fcb->fcbSBlk = resource ? pb.hFileInfo.ioFlRStBlk : pb.hFileInfo.ioFlStBlk;
        e = lg_foreign_file_open(fcb, permission, nullptr, 0);
        // A block whose open failed is disposed of here, so a caller has something to close only
        // when the result is not null.
        if (e != noErr) {
            lg_file_fcb_dispose(fcb);
            fcb = nullptr;
        }
    }
    if (err)
        *err = e;
    return fcb;
}

OSErr VolumesTest::write_fork(FCB *fcb, const std::string &data)
{
    SInt32 count = static_cast<SInt32>(data.size());
    OSErr err = lg_foreign_file_write(fcb, data.data(), &count);
    // The count comes back as the bytes really written, and the mark moves by that even on an
    // error. With the mark at 90 and the end at 100, writing 20 moves both to 110, and the
    // physical length is raised if it was lower.
    fcb->fcbCrPs += static_cast<UInt32>(count);
    if (fcb->fcbCrPs > fcb->fcbEOF)
        fcb->fcbEOF = fcb->fcbCrPs;
    if (fcb->fcbEOF > fcb->fcbPLen)
        fcb->fcbPLen = fcb->fcbEOF;
    fcb->fcbFlags |= kLgFcbWritten;
    return err;
}

std::string VolumesTest::read_fork(FCB *fcb, SInt32 count, OSErr *err)
{
    std::string out(static_cast<std::size_t>(count), '\0');
    SInt32 n = count;
    OSErr e = lg_foreign_file_read(fcb, out.data(), &n);
    // The result shrinks to the count that came back, with a negative count taken as 0, so partial
    // data is kept beside the error.
    out.resize(static_cast<std::size_t>(std::max<SInt32>(n, 0)));
    fcb->fcbCrPs += static_cast<UInt32>(out.size());
    if (err)
        *err = e;
    return out;
}

OSErr VolumesTest::close_fork(FCB *fcb)
{
    OSErr err = lg_foreign_file_flush(fcb);
    OSErr close_err = lg_foreign_file_close(fcb);
    // The block is disposed of whether or not the flush and close succeed; the flush error is
    // reported first.
    lg_file_fcb_dispose(fcb);
    return err != noErr ? err : close_err;
}

void VolumesTest::make_file(const FSSpec &s, const std::string &data, const std::string &rsrc)
{
    OSErr err = lg_foreign_create_file(&s);
    ASSERT_TRUE(err == noErr || err == dupFNErr) << err;
    for (int fork = 0; fork < 2; ++fork) {
        const std::string &bytes = fork ? rsrc : data;
        // An empty string leaves that fork unopened.
        if (bytes.empty())
            continue;
        FCB *fcb = open_fork(s, fork == 1, fsRdWrPerm, &err);
        ASSERT_NE(fcb, nullptr) << err;
        ASSERT_EQ(write_fork(fcb, bytes), noErr);
        ASSERT_EQ(close_fork(fcb), noErr);
    }
}

std::string VolumesTest::fork_text(const FSSpec &s, bool resource)
{
    OSErr err;
    FCB *fcb = open_fork(s, resource, fsRdPerm, &err);
    // An error shows up in the text, as "<-43>" for a missing file, so one string comparison
    // covers both outcomes.
    if (!fcb)
        return "<" + std::to_string(err) + ">";
    std::string out = read_fork(fcb, static_cast<SInt32>(fcb->fcbEOF));
    EXPECT_EQ(close_fork(fcb), noErr);
    return out;
}


} // namespace lorvo_test

