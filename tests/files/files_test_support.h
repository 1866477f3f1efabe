/* Shared by the volume suites: a fixture that mounts Unix directories of a
 * temporary area as volumes (through the fake mount of the File Manager
 * layer), drives the clock that the directory cache reads, and does the
 * bookkeeping of open forks that the File Manager calls do above the
 * operation table; and a parser of AppleDouble headers of its own. */
#ifndef LORVO_TESTS_FILES_FILES_TEST_SUPPORT_H
#define LORVO_TESTS_FILES_FILES_TEST_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/files/appledouble_reader.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/files/files_internal.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* What the fakes saw. */
extern std::vector<std::string> g_fsspec_calls;
extern UInt32 g_ticks;

std::string pstr(ConstStr255Param s);
/* A Pascal string of text (at most 255 bytes). */
struct PStr {
    Str255 s{};
    explicit PStr(const std::string &text);
    operator StringPtr() { return s; }
    operator ConstStr255Param() const { return s; }
};

class VolumesTest : public TrapTablesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* The volume directory of the test ("<temp>/vol"), made at set-up. */
    std::string root() const { return root_; }
    std::string path(const std::string &relative) const { return root_ + "/" + relative; }
    /* Makes a drive for a directory and mounts it: its vRefNum. */
    SInt16 mount(const std::string &dir);
    /* Unmounts a volume and frees its VCB (the drive goes with it). */
    void unmount(SInt16 vrefnum);
    /* Lets the cache see the Unix file system again. */
    void later(UInt32 ticks = 61) { g_ticks += ticks; }
    void sh(const std::string &command);

    FSSpec spec(SInt16 vrefnum, UInt32 parent, const std::string &name) const;
    OSErr info(const FSSpec &s, CInfoPBRec *pb, std::string *name = nullptr);
    /* The file ID of an item, 0 when it is missing. */
    UInt32 id_of(const FSSpec &s);
    /* The Mac names of a directory's children in index order. */
    std::vector<std::string> list(SInt16 vrefnum, UInt32 dir);

    /* Opens a fork as the File Manager does; nil with *err set on failure. */
    FCB *open_fork(const FSSpec &s, bool resource, SInt8 permission, OSErr *err = nullptr);
    OSErr write_fork(FCB *fcb, const std::string &data);
    std::string read_fork(FCB *fcb, SInt32 count, OSErr *err = nullptr);
    /* Flushes and closes, as the File Manager's close does. */
    OSErr close_fork(FCB *fcb);
    /* Writes a whole fork of a new file (created when missing). */
    void make_file(const FSSpec &s, const std::string &data, const std::string &rsrc = "");
    std::string fork_text(const FSSpec &s, bool resource);

    TempDir dir_;
    std::string root_;
};


constexpr UInt32 kSecondsTo2000 = 0xB492F400u;
/* Mac seconds of a Unix time. */
constexpr UInt32 mac_time(std::int64_t unix_seconds)
{
    return static_cast<UInt32>(unix_seconds + 2082844800LL);
}

} // namespace lorvo_test

#endif
