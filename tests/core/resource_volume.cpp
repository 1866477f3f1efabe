/*
 * Keeps a directory mounted as the File Manager's volume and moves whole resource forks in and out
 * of it. volume_install clears what an earlier test left, starts the File Manager and puts
 * spied_read into the slot of trap 0xA002, with the former handler kept in real_read.
 * volume_fail_reads sets the two shared variables that spied_read consults. A fork that cannot be
 * opened yields reference number 0, which the read and write helpers test before going on.
 */
#include "tests/core/resource_volume.h"

#include "tests/files/volume_teardown.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/base.h"
#include "toolbox/core/config.h"

#include <mac/Files.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace lorvo_test {

namespace {

// Negative means no failure is pending, zero fails the next read, and a positive value counts
// down: with 2, two reads pass and the third fails.
int reads_before_failure = -1;
OSErr read_failure = noErr;
lg_trap_proc real_read = nullptr;

/* The Read trap as the Resource Manager reaches it: the real handler, but
 * for the one read a test chose to fail. */
OSErr spied_read(ParamBlockRec *pb)
{
    if (pb && reads_before_failure == 0) {
        // Disarmed before returning, so one request fails one read and a retry reaches the real
        // handler.
        reads_before_failure = -1;
        pb->ioParam.ioActCount = 0;
        pb->ioParam.ioResult = read_failure;
        return read_failure;
    }
    if (reads_before_failure > 0)
        --reads_before_failure;
    return reinterpret_cast<OSErr (*)(ParamBlockRec *)>(real_read)(pb);
}

SInt16 open_fork(const std::string &name, SInt8 permission, bool create)
{
    FSSpec spec = volume_spec(name);
    if (create) {
        const OSErr made = FSpCreate(&spec, 0, 0, 0);
        EXPECT_TRUE(made == noErr || made == dupFNErr) << made;
    }
    SInt16 ref = 0;
    const OSErr err = FSpOpenRF(&spec, permission, &ref);
    EXPECT_EQ(err, noErr) << name;
    return err == noErr ? ref : SInt16{0};
}

} // namespace

void volume_install(const std::string &dir)
{
    volume_remove();
    lg_base_set_values(kLgCatVolumes, kLgVolPath, dir.c_str(), 0);
    ASSERT_EQ(InitFS(), noErr);
    reads_before_failure = -1;
    // The handler must be saved before the slot is overwritten, and the slot must not hold the spy
    // already, or spied_read would call itself without end.
    real_read = slot_of(0xA002);
    slot_of(0xA002) = as_proc(&spied_read);
}

void volume_remove()
{
    /* What a test left open goes with its volume. */
    for (;;) {
        FCBPBRec pb{};
        // The index stays 1 because a closed file leaves the list and another takes its place.
        pb.ioFCBIndx = 1;
        if (PBGetFCBInfoSync(&pb) != noErr || FSClose(pb.ioRefNum) != noErr)
            break;
    }
    unmount_all_volumes();
}

FSSpec volume_spec(const std::string &name)
{
    FSSpec spec{};
    Str255 text{};
    const std::size_t n = std::min<std::size_t>(name.size(), 63);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, name.data(), n);
    const OSErr err = FSMakeFSSpec(0, 0, text, &spec);
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return spec;
}

void volume_write_fork(const std::string &name, const std::vector<UInt8> &bytes)
{
    const SInt16 ref = open_fork(name, fsRdWrPerm, true);
    if (!ref)
        return;
    // Without this, a fork longer than the new bytes would keep its old tail.
    EXPECT_EQ(SetEOF(ref, 0), noErr);
    SInt32 count = static_cast<SInt32>(bytes.size());
    EXPECT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
    EXPECT_EQ(count, static_cast<SInt32>(bytes.size()));
    EXPECT_EQ(FSClose(ref), noErr);
}

std::vector<UInt8> volume_read_fork(const std::string &name)
{
    const SInt16 ref = open_fork(name, fsRdPerm, false);
    if (!ref)
        return {};
    SInt32 eof = 0;
    EXPECT_EQ(GetEOF(ref, &eof), noErr);
    std::vector<UInt8> out(static_cast<std::size_t>(std::max<SInt32>(eof, 0)));
    SInt32 count = eof;
    if (eof > 0) {
        EXPECT_EQ(FSRead(ref, &count, out.data()), noErr);
        out.resize(static_cast<std::size_t>(std::max<SInt32>(count, 0)));
    }
    EXPECT_EQ(FSClose(ref), noErr);
    return out;
}

int volume_open_forks()
{
    int n = 0;
    for (;;) {
        FCBPBRec pb{};
        pb.ioFCBIndx = static_cast<SInt16>(n + 1);
        if (PBGetFCBInfoSync(&pb) != noErr)
            return n;
        ++n;
    }
}

void volume_fail_reads(int after, OSErr err)
{
    reads_before_failure = after;
    read_failure = err;
}

} // namespace lorvo_test
