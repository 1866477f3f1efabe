/* What a Unix volume must never lose, tried on real files: side files that
 * are not its own (a user's file, damaged headers, a folder, a symbolic
 * link loop, a FIFO), a full disk (a real tmpfs, or a file-size limit where
 * mounting is refused), a folder the user may not write (a child that drops
 * to "nobody"), and a process killed at every step of an exchange, each
 * followed by a fresh mount in a process of its own. */
#include "tests/common/test_support.h"
#include "resources/startup_table.h"
#include "tests/files/appledouble_reader.h"
#include "tests/files/safety_support.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files_internal.h"
#include "toolbox/files/fs_records.h"

#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lorvo_test {
namespace {

UInt32 fake_ticks = 0;
UInt32 fake_tickcount()
{
    return ++fake_ticks;
}

struct P {
    Str255 s;
    explicit P(const std::string &t)
    {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
    operator StringPtr() { return s; }
};

constexpr OSType four(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

class SafetyTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        slot_of(0xA975) = as_proc(&fake_tickcount);
        vol_ = dir_.file("vol");
        ::mkdir(vol_.c_str(), 0777);
        ::mkdir(dir_.file("home").c_str(), 0777);
        const char *home = std::getenv("HOME");
        saved_home_ = home ? home : "";
        ::setenv("HOME", dir_.file("home").c_str(), 1);
    }
    void TearDown() override
    {
        if (started_)
            lg_resource_close_all();
        lg_resource_memres_init(nullptr);
        ::setenv("HOME", saved_home_.c_str(), 1);
        TrapTablesTest::TearDown();
    }
    /* Mounts one folder as the volume and starts the Resource Manager. */
    void start(const std::string &vol)
    {
        unmount_all_volumes();
        lg_base_set_values(kLgCatVolumes, kLgVolPath, vol.c_str(), 0);
        ASSERT_EQ(InitFS(), noErr);
        lg_resource_memres_init(lorvo_startup_table());
        ASSERT_GT(InitResources(), 0);
        started_ = true;
        /* The volume of that folder, whichever number it was given. */
        FSSpec root{};
        const OSErr err = lg_darudivo_native_to_fsspec(vol.c_str(), &root);
        ASSERT_TRUE(err == noErr || err == volOnLinErr) << err;
        vref_ = root.vRefNum;
    }
    FSSpec spec(const std::string &name)
    {
        FSSpec s{};
        const OSErr err = FSMakeFSSpec(vref_, fsRtDirID, P(name), &s);
        EXPECT_TRUE(err == noErr || err == fnfErr) << name << " " << err;
        return s;
    }
    std::string path(const std::string &name) const { return vol_ + "/" + name; }
    /* A whole fork read through the File Manager; "?code" when it cannot. */
    std::string fork_of(const FSSpec &s, bool resource)
    {
        SInt16 ref = 0;
        FSSpec copy = s;
        const OSErr err = resource ? FSpOpenRF(&copy, fsRdPerm, &ref) : FSpOpenDF(&copy, fsRdPerm, &ref);
        if (err != noErr)
            return "?" + std::to_string(err);
        SInt32 eof = 0;
        GetEOF(ref, &eof);
        std::string out(static_cast<std::size_t>(eof), '\0');
        SInt32 n = eof;
        if (n > 0)
            FSRead(ref, &n, out.data());
        out.resize(static_cast<std::size_t>(std::max<SInt32>(n, 0)));
        FSClose(ref);
        return out;
    }
    /* Opens both forks for writing, reads a little and closes them; the
     * number of calls that failed. */
    int open_and_close(const FSSpec &s)
    {
        int bad = 0;
        for (bool resource : {true, false}) {
            SInt16 ref = 0;
            FSSpec copy = s;
            bad += (resource ? FSpOpenRF(&copy, fsRdWrPerm, &ref) : FSpOpenDF(&copy, fsRdWrPerm, &ref)) != noErr;
            char buf[4];
            SInt32 n = 4;
            FSRead(ref, &n, buf);
            bad += FSClose(ref) != noErr;
        }
        return bad;
    }
    /* Writes a data fork whole through the File Manager. */
    OSErr put_data(const FSSpec &s, const std::string &bytes, bool append = false)
    {
        SInt16 ref = 0;
        FSSpec copy = s;
        if (OSErr err = FSpOpenDF(&copy, fsRdWrPerm, &ref))
            return err;
        SInt32 n = static_cast<SInt32>(bytes.size());
        OSErr err = SetFPos(ref, append ? fsFromLEOF : fsFromStart, 0);
        if (err == noErr)
            err = FSWrite(ref, &n, bytes.data());
        SInt32 mark = 0;
        if (err == noErr && GetFPos(ref, &mark) == noErr)
            err = SetEOF(ref, mark);
        const OSErr closed = FSClose(ref);
        return err != noErr ? err : closed;
    }
    /* The two files that the exchange tests swap, made by a process of
     * their own. */
    void make_a_and_b()
    {
        ASSERT_EQ(in_child([&] {
                      start(vol_);
                      make_model("A", "data A", {"rsrc A"});
                      make_model("B", "data B longer", {"rsrc B", "second"});
                      return ::testing::Test::HasFailure() ? 1 : 0;
                  }),
                  0);
    }
    /* A new file with a data fork and, when given, resources 'DATA' 1.. */
    void make_model(const std::string &name, const std::string &data, const std::vector<std::string> &resources)
    {
        FSSpec s = spec(name);
        ASSERT_EQ(FSpCreate(&s, four("LRVO"), four("MODL"), 0), noErr);
        ASSERT_EQ(put_data(s, data), noErr);
        if (resources.empty())
            return;
        FSpCreateResFile(&s, four("LRVO"), four("MODL"), 0);
        ASSERT_EQ(ResError(), noErr);
        const SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
        ASSERT_GT(ref, 0) << ResError();
        SInt16 id = 1;
        for (const std::string &r : resources) {
            Handle h = NewHandle(static_cast<Size>(r.size()));
            std::memcpy(*h, r.data(), r.size());
            AddResource(h, four("DATA"), id++, P(""));
            ASSERT_EQ(ResError(), noErr);
        }
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }
    /* The resources 'DATA' of a file, in ID order, as bytes. */
    std::vector<std::string> resources_of(const std::string &name)
    {
        FSSpec s = spec(name);
        const SInt16 ref = FSpOpenResFile(&s, fsRdPerm);
        if (ref <= 0)
            return {"?" + std::to_string(ResError())};
        std::vector<std::string> out;
        for (SInt16 i = 1; i <= Count1Resources(four("DATA")); ++i) {
            Handle h = Get1Resource(four("DATA"), i);
            out.push_back(h ? std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) : "?" + std::to_string(ResError()));
        }
        CloseResFile(ref);
        return out;
    }

    TempDir dir_;
    std::string vol_;
    std::string saved_home_;
    bool started_ = false;
    SInt16 vref_ = -1;
};

/* ---- Side files that are not the volume's own ------------------------------------------------- */

struct SideCase {
    const char *name;
    std::string bytes; /* the side file's bytes, when it is a regular file */
    char kind = 'f';   /* 'f' file, 'd' folder, 'l' symbolic link loop, 'p' FIFO */
};

std::string finder_info(const char *type_creator)
{
    return std::string(type_creator) + std::string(24, '\0');
}

std::vector<SideCase> side_cases()
{
    const std::string good = foreign_header(0x00020000, {{9, finder_info("MODLLRVO")}, {2, "fork"}});
    std::vector<SideCase> cases = {
        {"a_users_own_file", "my own notes about notes\n"},
        {"an_empty_file", ""},
        {"wrong_magic", "\x00\x05\x16\x99" + good.substr(4)},
        {"wrong_version", good.substr(0, 4) + be32(0x00030000) + good.substr(8)},
        {"no_entries", good.substr(0, 24) + be16(0) + good.substr(26)},
        {"65535_entries", good.substr(0, 24) + be16(0xFFFF) + good.substr(26)},
        {"a_fork_past_the_end", foreign_header(0x00020000, {{9, finder_info("MODLLRVO")}, {2, "fork"}})},
        {"an_offset_that_wraps", good},
        {"two_fork_entries", foreign_header(0x00020000, {{2, "ab"}, {2, "cd"}})},
        {"a_folder", "", 'd'},
        {"a_symbolic_link_loop", "", 'l'},
        {"a_fifo", "", 'p'},
    };
    /* The resource entry is the second: its offset at 42, its length at 46. */
    cases[6].bytes.replace(46, 4, be32(5000));
    cases[7].bytes.replace(42, 4, be32(0xFFFFFFF0u));
    cases[7].bytes.replace(46, 4, be32(0x20));
    /* Cut at every field of the fixed header and of the entry table. */
    static const char *const cut_names[] = {"cut_in_the_magic", "cut_after_the_magic", "cut_in_the_version",
                                            "cut_in_the_filler", "cut_before_the_count", "cut_in_the_count",
                                            "cut_after_the_count", "cut_in_an_entry_id", "cut_in_an_offset",
                                            "cut_in_a_length", "cut_before_the_second_entry", "cut_in_the_data"};
    const std::size_t cuts[] = {2, 4, 6, 16, 24, 25, 26, 30, 34, 37, 38, 55};
    for (std::size_t i = 0; i < std::size(cuts); ++i)
        cases.push_back({cut_names[i], good.substr(0, cuts[i])});
    return cases;
}

class SafetySideFiles : public SafetyTest, public ::testing::WithParamInterface<SideCase> {};

/* Listed, read, written, given Finder information, its resource fork
 * opened and created, exchanged and deleted around: the side file stays
 * byte for byte, and what would have to change it answers an error. */
TEST_P(SafetySideFiles, SurvivesEveryCallAroundItsFile)
{
    const SideCase &c = GetParam();
    write_file(path("notes"), "data");
    write_file(path("other"), "other data");
    const std::string side = path("%notes");
    switch (c.kind) {
    case 'd':
        ::mkdir(side.c_str(), 0777);
        write_file(side + "/inside", "kept");
        break;
    case 'l':
        ASSERT_EQ(::symlink("%notes", side.c_str()), 0);
        break;
    case 'p':
        ASSERT_EQ(::mkfifo(side.c_str(), 0666), 0);
        break;
    default:
        write_file(side, c.bytes);
    }
    const Tree before = snapshot(vol_);
    start(vol_);

    /* Listed: the file is there (under its own name). */
    std::vector<std::string> names;
    for (SInt16 index = 1;; ++index) {
        CInfoPBRec pb{};
        Str255 name{};
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = vref_;
        pb.hFileInfo.ioFDirIndex = index;
        pb.hFileInfo.ioDirID = fsRtDirID;
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        names.emplace_back(reinterpret_cast<char *>(name + 1), name[0]);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "notes"), names.end());
    FSSpec notes = spec("notes");
    EXPECT_EQ(fork_of(notes, false), "data");
    FInfo info{};
    EXPECT_EQ(FSpGetFInfo(&notes, &info), noErr);

    /* Written: the data fork changes, the side file does not. */
    EXPECT_EQ(put_data(notes, "new data"), noErr);
    EXPECT_EQ(read_file(path("notes")), "new data");

    /* Calls that need a header of their own are refused. */
    info.fdType = four("MODL");
    EXPECT_NE(FSpSetFInfo(&notes, &info), noErr);
    SInt16 ref = 0;
    if (FSpOpenRF(&notes, fsRdWrPerm, &ref) == noErr) {
        SInt32 n = 4;
        EXPECT_NE(FSWrite(ref, &n, "abcd"), noErr);
        FSClose(ref);
    }
    FSpCreateResFile(&notes, four("LRVO"), four("MODL"), 0);
    EXPECT_NE(ResError(), noErr);
    FSSpec other = spec("other");
    EXPECT_NE(FSpExchangeFiles(&notes, &other), noErr);
    EXPECT_EQ(read_file(path("other")), "other data");

    Tree after = snapshot(vol_);
    EXPECT_EQ(after["%notes"], before.at("%notes"));
    if (c.kind == 'd') {
        EXPECT_EQ(after["%notes/inside"], "file kept");
    }

    /* Deleted: the data file goes, the side file stays. */
    EXPECT_EQ(FSpDelete(&notes), noErr);
    after = snapshot(vol_);
    EXPECT_EQ(after.count("notes"), 0u);
    EXPECT_EQ(after["%notes"], before.at("%notes"));
}

INSTANTIATE_TEST_SUITE_P(Safety, SafetySideFiles, ::testing::ValuesIn(side_cases()),
                         [](const ::testing::TestParamInfo<SideCase> &info) { return std::string(info.param.name); });

/* A header written elsewhere (its fork not last, version 1 or 2) is not
 * rewritten by opening its forks for writing and closing them without a
 * change; a change rewrites it as a new file, every other byte as it was. */
TEST_F(SafetyTest, AForeignHeaderIsRewrittenOnlyWhenSomethingChangesAndNeverInPlace)
{
    for (UInt32 version : {0x00010000u, 0x00020000u}) {
        SCOPED_TRACE(version);
        const std::string name = version == 0x00010000u ? "one" : "two";
        const std::string dates = be32(0x10000000) + be32(0x10000010) + be32(0) + be32(0x10000020);
        const std::string bytes = foreign_header(version, {{9, finder_info("TEXTttxt")},
                                                           {2, "fork"},
                                                           {4, std::string("\x05hello\x01\x02\x03", 9)},
                                                           {8, dates}});
        write_file(path(name), "data");
        write_file(path("%" + name), bytes);
    }
    start(vol_);
    for (const char *name : {"one", "two"}) {
        SCOPED_TRACE(name);
        const std::string side = path(std::string("%") + name);
        struct stat before, after;
        ASSERT_EQ(::stat(side.c_str(), &before), 0);
        const std::string bytes = read_file(side);
        FSSpec s = spec(name);
        SInt16 ref = 0;
        ASSERT_EQ(FSpOpenRF(&s, fsRdWrPerm, &ref), noErr);
        char buf[4];
        SInt32 n = 4;
        EXPECT_EQ(FSRead(ref, &n, buf), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
        ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
        EXPECT_EQ(read_file(side), bytes);
        ASSERT_EQ(::stat(side.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);

        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
        info.fdType = four("MODL");
        ASSERT_EQ(FSpSetFInfo(&s, &info), noErr);
        const std::string changed = read_file(side);
        ASSERT_EQ(changed.size(), bytes.size());
        const AdHeader h = parse_ad(bytes);
        ASSERT_TRUE(h.ok);
        /* The type changes, and the modification date (the data file's
         * own); every other byte stays. */
        const UInt32 type_at = h.find(9)->offset, modified_at = h.find(8)->offset + 4;
        EXPECT_EQ(changed.substr(type_at, 4), "MODL");
        auto others = [&](std::string b) { return b.replace(modified_at, 4, "").replace(type_at, 4, ""); };
        EXPECT_EQ(others(changed), others(bytes));
        ASSERT_EQ(::stat(side.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file put in its place";
        EXPECT_EQ(fork_of(s, true), "fork");
    }
    EXPECT_FALSE(has_temporary(snapshot(vol_)));
}

/* A header whose entries reach far past the file's first page (another
 * program's long entry first, the dates and attributes behind it, the fork
 * last): a write through the open fork rewrites the header from all of it,
 * and every entry but the fork's length and the modification date keeps
 * its bytes, the access date and the attribute bits the volume does not
 * know among them. */
TEST_F(SafetyTest, AWriteThroughAnOpenForkKeepsAForeignHeaderLongerThanAPage)
{
    struct Case {
        const char *name;
        std::size_t extra; /* bytes of the unknown entry before the fork */
    };
    const Case cases[] = {{"short", 40}, {"page", 4096 - 200}, {"long", 9000}};
    for (const Case &c : cases) {
        std::string extra(c.extra, '\0');
        for (std::size_t i = 0; i < extra.size(); ++i)
            extra[i] = static_cast<char>('a' + i % 23);
        const std::string dates = be32(0x10000000) + be32(0x10000010) + be32(0) + be32(0x10000020);
        write_file(path(c.name), "data");
        write_file(path(std::string("%") + c.name),
                   foreign_header(0x00020000u, {{15, extra},
                                                {9, finder_info("TEXTttxt")},
                                                {4, std::string("\x05hello\x01\x02\x03", 9)},
                                                {8, dates},
                                                {10, be32(0x00000100)},
                                                {2, "fork"}}));
    }
    start(vol_);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string side = path(std::string("%") + c.name);
        const std::string before = read_file(side);
        const AdHeader h = parse_ad(before);
        ASSERT_TRUE(h.ok);
        FSSpec s = spec(c.name);
        SInt16 ref = 0;
        ASSERT_EQ(FSpOpenRF(&s, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
        SInt32 n = 5;
        EXPECT_EQ(FSWrite(ref, &n, " more"), noErr);
        EXPECT_EQ(FSClose(ref), noErr);

        const std::string after = read_file(side);
        const AdHeader g = parse_ad(after);
        ASSERT_TRUE(g.ok);
        ASSERT_EQ(g.entries.size(), h.entries.size());
        for (std::size_t i = 0; i < h.entries.size(); ++i) {
            const AdEntry &was = h.entries[i], &is = g.entries[i];
            SCOPED_TRACE(was.id);
            EXPECT_EQ(is.id, was.id);
            EXPECT_EQ(is.offset, was.offset);
            if (was.id == 2) {
                EXPECT_EQ(is.length, 9u);
                EXPECT_EQ(after.substr(is.offset, is.length), "fork more");
                continue;
            }
            EXPECT_EQ(is.length, was.length);
            std::string old_bytes = before.substr(was.offset, was.length);
            std::string new_bytes = after.substr(is.offset, is.length);
            if (was.id == 8) {
                /* The modification date is the write's own. */
                old_bytes.replace(4, 4, "");
                new_bytes.replace(4, 4, "");
            }
            EXPECT_EQ(new_bytes, old_bytes);
        }
        EXPECT_EQ(after.substr(0, 26), before.substr(0, 26));
        EXPECT_EQ(fork_of(s, true), "fork more");
    }
    EXPECT_FALSE(has_temporary(snapshot(vol_)));
}

/* ---- A full disk --------------------------------------------------------------------------------- */

/* A small file system of its own (a tmpfs) where the machine allows one;
 * else a file-size limit. grow() gives it room again. */
class SafetyFullDisk : public SafetyTest {
protected:
    void SetUp() override
    {
        SafetyTest::SetUp();
        small_ = dir_.file("small");
        ::mkdir(small_.c_str(), 0777);
        mounted_ = ::mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=256k") == 0;
        if (!mounted_) {
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
            old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small{256 * 1024, saved_.rlim_max};
            limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
            ASSERT_TRUE(limited_);
        }
        vol_ = small_;
    }
    void TearDown() override
    {
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, old_handler_);
        }
        SafetyTest::TearDown();
        if (mounted_)
            ::umount2(small_.c_str(), MNT_DETACH);
    }
    /* Leaves about room bytes free on the tmpfs (a filler file takes the
     * rest); under a file-size limit, files are limited instead. */
    void fill(std::size_t room)
    {
        if (!mounted_)
            return;
        struct statvfs sv;
        ASSERT_EQ(::statvfs(small_.c_str(), &sv), 0);
        const std::uint64_t free = std::uint64_t{sv.f_bavail} * sv.f_frsize;
        if (free > room)
            write_file(small_ + "/.filler", std::string(free - room, 'f'));
    }
    void grow()
    {
        if (mounted_)
            ASSERT_EQ(::mount("tmpfs", small_.c_str(), "tmpfs", MS_REMOUNT, "size=8m"), 0);
        else
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_), 0);
    }
    Tree files()
    {
        Tree t = snapshot(small_);
        t.erase(".filler");
        return t;
    }
    std::string small_;
    bool mounted_ = false, limited_ = false;
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

/* Adding a resource larger than the disk's room: the update and the close
 * answer -34, the fork keeps its resources, and with room the same update
 * goes through. */
TEST_F(SafetyFullDisk, AResourceFileUpdateThatDoesNotFitKeepsTheFork)
{
    start(small_);
    make_model("f", "data", {std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c')});
    fill(16 * 1024);
    const Tree before = files();
    FSSpec s = spec("f");
    SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle big = NewHandle(300000);
    ASSERT_NE(big, nullptr);
    std::memset(*big, 'z', 300000);
    AddResource(big, four("DATA"), 4, P(""));
    EXPECT_TRUE(ResError() == noErr || ResError() == dskFulErr) << ResError();
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), dskFulErr);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), dskFulErr) << "the close reports the update it could not make";
    EXPECT_EQ(files(), before);
    EXPECT_EQ(resources_of("f"),
              (std::vector<std::string>{std::string(100, 'a'), std::string(100, 'b'), std::string(100, 'c')}));

    grow();
    ref = FSpOpenResFile(&s, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    big = NewHandle(300000);
    std::memset(*big, 'z', 300000);
    AddResource(big, four("DATA"), 4, P(""));
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(resources_of("f").size(), 4u);
}

/* An open resource file's change is written to a copy of the file: with
 * no room for the copy, a change that keeps every size is refused too and
 * the fork stays as it was; with room, it goes through. */
TEST_F(SafetyFullDisk, AnOpenForkWithNoRoomForItsCopyKeepsTheOldFork)
{
    if (!mounted_)
        LORVO_SKIP_OR_FAIL("no file system of its own here to fill");
    start(small_);
    make_model("f", "data", {std::string(40000, 'a'), "small"});
    fill(8 * 1024);
    const Tree before = files();
    FSSpec s = spec("f");
    SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(four("DATA"), 2);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "SMALL", 5);
    ChangedResource(h);
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), dskFulErr);
    CloseResFile(ref);
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(has_temporary(snapshot(small_)));
    EXPECT_EQ(resources_of("f"), (std::vector<std::string>{std::string(40000, 'a'), "small"}));

    grow();
    ref = FSpOpenResFile(&s, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    h = Get1Resource(four("DATA"), 2);
    std::memcpy(*h, "SMALL", 5);
    ChangedResource(h);
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(resources_of("f"), (std::vector<std::string>{std::string(40000, 'a'), "SMALL"}));
}

TEST_F(SafetyFullDisk, ADataForkAppendThatDoesNotFitKeepsTheFile)
{
    start(small_);
    make_model("f", "old data", {});
    fill(8 * 1024);
    const Tree before = files();
    FSSpec s = spec("f");
    EXPECT_EQ(put_data(s, std::string(300000, 'n'), true), dskFulErr);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(fork_of(s, false), "old data");
    grow();
    EXPECT_EQ(put_data(s, std::string(300000, 'n'), true), noErr);
    EXPECT_EQ(read_file(path("f")), "old data" + std::string(300000, 'n'));
}

TEST_F(SafetyFullDisk, ANewResourceForkOnAFullDiskLeavesNothingBehind)
{
    write_file(path("g"), "data");
    start(small_);
    fill(0);
    if (mounted_) {
        /* To the last byte. */
        int fd = ::open((small_ + "/.filler").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
        const std::string chunk(512, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        ::close(fd);
    } else {
        rlimit none{0, saved_.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    const Tree before = files();
    FSSpec s = spec("g");
    FSpCreateResFile(&s, four("LRVO"), four("MODL"), 0);
    EXPECT_EQ(ResError(), dskFulErr);
    EXPECT_EQ(files(), before);
    grow();
    FSpCreateResFile(&s, four("LRVO"), four("MODL"), 0);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_TRUE(parse_ad(read_file(path("%g"))).ok);
}

/* The allocation block is a figure: with blocks of 16 MiB a process killed
 * after appending 5 bytes to a 6-byte fork leaves an 11-byte file, and
 * under a file-size limit of 1 MiB a small new resource fork is made. */
TEST_F(SafetyTest, ALargeAllocationBlockReservesOnlyWhatIsWritten)
{
    auto big_blocks = [this]() {
        VCB *vcb = lg_foreign_vcb_for_vrefnum(vref_);
        if (vcb)
            vcb->vcbAlBlkSiz = 16 * 1024 * 1024;
        return vcb != nullptr;
    };
    write_file(path("six"), "123456");
    EXPECT_EQ(in_child([&] {
                  start(vol_);
                  if (!big_blocks())
                      return 1;
                  SInt16 ref = 0;
                  FSSpec s = spec("six");
                  if (FSpOpenDF(&s, fsRdWrPerm, &ref) != noErr || SetFPos(ref, fsFromLEOF, 0) != noErr)
                      return 2;
                  SInt32 n = 5;
                  if (FSWrite(ref, &n, "78901") != noErr)
                      return 3;
                  return 0; /* killed before any close */
              }),
              0);
    EXPECT_EQ(read_file(path("six")), "12345678901");

    EXPECT_EQ(in_child([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  rlimit limit{1024 * 1024, 1024 * 1024};
                  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                      return 1;
                  start(vol_);
                  if (!big_blocks())
                      return 2;
                  FSSpec s = spec("small");
                  if (FSpCreate(&s, four("LRVO"), four("MODL"), 0) != noErr)
                      return 3;
                  FSpCreateResFile(&s, four("LRVO"), four("MODL"), 0);
                  if (ResError() != noErr)
                      return 4;
                  const SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
                  if (ref <= 0)
                      return 5;
                  Handle h = NewHandle(30);
                  std::memset(*h, 'r', 30);
                  AddResource(h, four("DATA"), 1, P(""));
                  CloseResFile(ref);
                  return ResError() == noErr ? 0 : 6;
              }),
              0);
    start(vol_);
    EXPECT_EQ(resources_of("small"), (std::vector<std::string>{std::string(30, 'r')}));
    struct stat st;
    ASSERT_EQ(::stat(path("%small").c_str(), &st), 0);
    EXPECT_LT(st.st_size, 4096);
}

/* ---- A user who may not write ------------------------------------------------------------------- */

TEST_F(SafetyTest, AUserWhoMayNotWriteGetsErrorsAndNothingChanges)
{
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    start(vol_);
    make_model("A", "data A", {"rsrc A"});
    make_model("B", "data B", {"rsrc B"});
    write_file(path("C"), "plain C");
    ::chmod(dir_.path().c_str(), 0755);
    ::chmod(vol_.c_str(), 0755);
    ::chmod(dir_.file("home").c_str(), 0777);
    for (const char *name : {"A", "B", "C", "%A", "%B"})
        ::chmod(path(name).c_str(), 0644);
    const Tree before = snapshot(vol_);
    /* Each refusal that did not come sets its own bit. */
    const int failures = in_child([&] {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            return 100;
        start(vol_);
        int bad = 0;
        FSSpec a = spec("A"), b = spec("B"), c = spec("C");
        FInfo info{};
        bad |= (FSpGetFInfo(&c, &info) != noErr) ? 1 : 0;
        info.fdType = four("MODL");
        bad |= (FSpSetFInfo(&c, &info) == noErr) ? 2 : 0;
        FSpGetFInfo(&a, &info);
        info.fdType = four("TEXT");
        bad |= (FSpSetFInfo(&a, &info) == noErr) ? 4 : 0;
        bad |= (FSpExchangeFiles(&a, &b) == noErr) ? 8 : 0;
        bad |= (FSpDelete(&a) == noErr) ? 16 : 0;
        bad |= (put_data(a, "changed") == noErr) ? 32 : 0;
        FSpCreateResFile(&c, four("LRVO"), four("MODL"), 0);
        bad |= (ResError() == noErr) ? 64 : 0;
        /* A resource file that may not be written opens read-only. */
        const SInt16 ref = FSpOpenResFile(&a, fsRdWrPerm);
        if (ref > 0) {
            bad |= (GetResFileAttrs(ref) & mapReadOnly) ? 0 : 128;
            Handle h = NewHandle(10);
            AddResource(h, four("DATA"), 9, P(""));
            CloseResFile(ref);
        }
        return bad;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(snapshot(vol_), before);
}

/* ---- A crash at every step of an exchange ------------------------------------------------------ */

TEST_F(SafetyTest, AnExchangeKilledAtAnyStepLeavesTheOldOrTheNewFilesWhole)
{
    ASSERT_NO_FATAL_FAILURE(make_a_and_b());
    const Tree initial = snapshot(vol_);
    struct Seen {
        std::string a, a_rsrc, b, b_rsrc;
    };
    for (bool with_exchange : {true, false}) {
        SCOPED_TRACE(with_exchange ? "with the system's exchange" : "with renames");
        bool finished = false;
        for (int step = 1; step < 80 && !finished; ++step) {
            SCOPED_TRACE(step);
            restore(vol_, initial);
            const int status = in_child([&] {
                start(vol_);
                FSSpec a = spec("A"), b = spec("B");
                stop_at(step, with_exchange);
                return FSpExchangeFiles(&a, &b) == noErr ? 0 : 1;
            });
            ASSERT_TRUE(status == 42 || status == 0) << status;
            finished = status == 0;
            /* A fresh mount in a process of its own. */
            const std::string report = dir_.file("report");
            ASSERT_EQ(in_child([&] {
                          start(vol_);
                          FSSpec a = spec("A"), b = spec("B");
                          std::string out;
                          for (const FSSpec *s : {&a, &b}) {
                              out += fork_of(*s, false) + "|";
                              const std::vector<std::string> r = resources_of(s == &a ? "A" : "B");
                              for (const std::string &x : r)
                                  out += x + ",";
                              out += "|";
                          }
                          write_file(report, out);
                          return 0;
                      }),
                      0);
            const std::string seen = read_file(report);
            const std::string old_files = "data A|rsrc A,|data B longer|rsrc B,second,|";
            const std::string new_files = "data B longer|rsrc B,second,|data A|rsrc A,|";
            EXPECT_TRUE(seen == old_files || seen == new_files) << seen;
            if (finished) {
                EXPECT_EQ(seen, new_files);
            }
            EXPECT_FALSE(has_temporary(snapshot(vol_))) << "nothing of the exchange survives the mount";
        }
        EXPECT_TRUE(finished);
    }
}

/* A crash while the record of an exchange is written leaves it empty or
 * cut; no step had begun. The next mount removes it and leaves the files
 * as they were; a file of that name that is not a record of ours stays. */
TEST_F(SafetyTest, AnExchangeRecordCutWhileWrittenGoesAndTheFilesStay)
{
    ASSERT_NO_FATAL_FAILURE(make_a_and_b());
    const Tree initial = snapshot(vol_);
    /* A whole record: the exchange stopped at its first change of a name. */
    std::string whole;
    for (int step = 1; step < 80 && whole.empty(); ++step) {
        restore(vol_, initial);
        const int status = in_child([&] {
            start(vol_);
            FSSpec a = spec("A"), b = spec("B");
            stop_at(step, true);
            return FSpExchangeFiles(&a, &b) == noErr ? 0 : 1;
        });
        ASSERT_EQ(status, 42) << "the exchange ended before its record was seen";
        Tree now = snapshot(vol_);
        const auto record = now.find(".%lorvo-exchange.0");
        if (record != now.end()) {
            const std::string bytes = record->second.substr(5);
            now.erase(record);
            if (now == initial)
                whole = bytes;
        }
        if (now != initial)
            break;
    }
    ASSERT_GT(whole.size(), 8u) << "no record was written before the first step";
    struct Case {
        std::string bytes;
        bool goes;
    };
    const std::vector<Case> cases = {
        {"", true},
        {whole.substr(0, 5), true},
        {whole.substr(0, 8), true},
        {whole.substr(0, whole.size() / 2), true},
        {whole.substr(0, whole.size() - 1), true},
        {"a note of the user's own", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        restore(vol_, initial);
        write_file(vol_ + "/.%lorvo-exchange.0", c.bytes);
        ASSERT_EQ(in_child([&] {
                      start(vol_);
                      FSSpec a = spec("A");
                      FInfo info{};
                      return FSpGetFInfo(&a, &info) == noErr ? 0 : 1;
                  }),
                  0);
        Tree expected = initial;
        if (!c.goes)
            expected[".%lorvo-exchange.0"] = "file " + c.bytes;
        EXPECT_EQ(snapshot(vol_), expected);
    }
}

/* ---- A crash while a resource file is open for writing ---------------------------------------- */

class SafetyOpenFork : public SafetyTest {
protected:
    /* What a mount sees of a file: its Finder type, then every resource of
     * one type in ID order, with its name. */
    std::string look(const std::string &name, ResType type)
    {
        start(vol_);
        FSSpec s = spec(name);
        FInfo info{};
        std::string out;
        if (FSpGetFInfo(&s, &info) == noErr)
            for (int shift = 24; shift >= 0; shift -= 8)
                out += static_cast<char>(info.fdType >> shift);
        out += "|";
        const SInt16 ref = FSpOpenResFile(&s, fsRdPerm);
        if (ref <= 0)
            return out + "?" + std::to_string(ResError());
        for (SInt16 i = 1; i <= Count1Resources(type); ++i) {
            Handle h = Get1IndResource(type, i);
            if (!h)
                return out + "?" + std::to_string(ResError());
            SInt16 id = 0;
            ResType t = 0;
            Str255 rname;
            GetResInfo(h, &id, &t, rname);
            out += std::to_string(id) + ":" + std::string(reinterpret_cast<char *>(rname + 1), rname[0]) + "=" +
                   std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) + ",";
        }
        CloseResFile(ref);
        return out;
    }
    /* The same, seen by a fresh mount in a process of its own. */
    std::string fresh(const std::string &name, ResType type)
    {
        const std::string report = dir_.file("report");
        EXPECT_EQ(in_child([&] {
                      write_file(report, look(name, type));
                      return 0;
                  }),
                  0);
        return read_file(report);
    }
};

constexpr ResType kData = four("DATA");
constexpr ResType kPrefs = four("PREF");

/* A file of resources, made by the File and Resource Managers. */
void make_resource_file(const FSSpec &s, OSType creator, OSType type, ResType rtype,
                        const std::vector<std::pair<std::string, std::string>> &named)
{
    FSSpec copy = s;
    FSpCreateResFile(&copy, creator, type, 0);
    ASSERT_EQ(ResError(), noErr);
    const SInt16 ref = FSpOpenResFile(&copy, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    SInt16 id = 128;
    for (const auto &[name, bytes] : named) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, rtype, id++, P(name));
        ASSERT_EQ(ResError(), noErr);
    }
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
}

/* A resource changed in place and grown (so that the map moves), one added. */
void change_and_add(SInt16)
{
    Handle h = Get1Resource(kData, 128);
    const std::string longer = "the first one, now longer than it was";
    SetHandleSize(h, static_cast<Size>(longer.size()));
    std::memcpy(*h, longer.data(), longer.size());
    ChangedResource(h);
    Handle added = NewHandle(5);
    std::memcpy(*added, "added", 5);
    AddResource(added, kData, 130, P(""));
}

/* The way the editor saves its preferences: the old record removed and a
 * new one added under its ID and name. */
void replace_as_the_preferences_do(SInt16)
{
    Handle old = Get1Resource(kPrefs, 128);
    SInt16 id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(old, &id, &type, name);
    RemoveResource(old);
    const std::string record = "PF(\"sam\",\"host\",\"2001\",\"\")\rPG(-3,40,2,300,500,1,2,1,2)\r";
    Handle h = NewHandleClear(static_cast<Size>(record.size()));
    std::memcpy(*h, record.data(), record.size());
    AddResource(h, kPrefs, id, name);
    DisposeHandle(old);
}

struct OpenForkCase {
    const char *what;
    OSType creator, type;
    ResType rtype;
    std::vector<std::pair<std::string, std::string>> initial;
    void (*change)(SInt16 ref);
    std::string old_seen, new_seen;
};

/* A file open for writing changed, then UpdateResFile or CloseResFile,
 * the process killed at every write, flush, rename and removal: a fresh
 * mount reads the old resources or the new ones whole, and no copy is
 * left. */
TEST_F(SafetyOpenFork, AnUpdateKilledAtAnyStepLeavesTheOldOrTheNewForkWhole)
{
    const std::vector<OpenForkCase> cases = {
        {"a model", four("LRVO"), four("MODL"), kData, {{"", "old one"}, {"", "old two"}}, change_and_add,
         "MODL|128:=old one,129:=old two,",
         "MODL|128:=the first one, now longer than it was,129:=old two,130:=added,"},
        {"the preferences", four("WZKM"), four("pref"), kPrefs,
         {{"Register", "PF(\"\",\"\",\"\",\"\")\rPG(-3,40,2,200,400,1,2,1,2)\r"}}, replace_as_the_preferences_do,
         "pref|128:Register=PF(\"\",\"\",\"\",\"\")\rPG(-3,40,2,200,400,1,2,1,2)\r,",
         "pref|128:Register=PF(\"sam\",\"host\",\"2001\",\"\")\rPG(-3,40,2,300,500,1,2,1,2)\r,"},
    };
    for (const OpenForkCase &c : cases) {
        SCOPED_TRACE(c.what);
        restore(vol_, {});
        ASSERT_EQ(in_child([&] {
                      start(vol_);
                      make_resource_file(spec("F"), c.creator, c.type, c.rtype, c.initial);
                      return ::testing::Test::HasFailure() ? 1 : 0;
                  }),
                  0);
        const Tree initial = snapshot(vol_);
        ASSERT_EQ(fresh("F", c.rtype), c.old_seen);
        for (bool closing : {false, true}) {
            SCOPED_TRACE(closing ? "CloseResFile" : "UpdateResFile");
            bool finished = false;
            int kills = 0;
            for (int step = 1; step < 200 && !finished; ++step) {
                SCOPED_TRACE(step);
                restore(vol_, initial);
                const int status = in_child([&] {
                    start(vol_);
                    FSSpec s = spec("F");
                    const SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
                    if (ref <= 0)
                        return 2;
                    c.change(ref);
                    if (ResError() != noErr)
                        return 4;
                    stop_at(step, true);
                    if (closing)
                        CloseResFile(ref);
                    else
                        UpdateResFile(ref);
                    return ResError() == noErr ? 0 : 3;
                });
                ASSERT_TRUE(status == 42 || status == 0) << status;
                finished = status == 0;
                kills += status == 42;
                const std::string seen = fresh("F", c.rtype);
                EXPECT_TRUE(seen == c.old_seen || seen == c.new_seen) << seen;
                if (finished) {
                    EXPECT_EQ(seen, c.new_seen);
                }
                EXPECT_FALSE(has_temporary(snapshot(vol_))) << "no copy survives the mount";
            }
            EXPECT_TRUE(finished);
            EXPECT_GT(kills, 3) << "the update has steps to be killed at";
        }
    }
}

/* A writer and a reader of one resource fork: the reader sees what the
 * writer wrote at once, the file in its place keeps the old bytes until
 * the flush, the clean-up of a listing meanwhile keeps the writer's copy,
 * and after the close everything is in the file, with no copy left. */
TEST_F(SafetyOpenFork, TwoPathsOfOneForkSeeTheChangeWhichReachesTheFileAtTheFlush)
{
    start(vol_);
    make_model("P", "data", {"old one"});
    const std::string side = path("%P");
    const std::string before = read_file(side);
    ASSERT_TRUE(parse_ad(before).ok);
    FSSpec s = spec("P");
    SInt16 writer = 0, reader = 0;
    ASSERT_EQ(FSpOpenRF(&s, fsRdWrPerm, &writer), noErr);
    ASSERT_EQ(FSpOpenRF(&s, fsRdPerm, &reader), noErr);
    SInt32 eof = 0;
    ASSERT_EQ(GetEOF(writer, &eof), noErr);
    ASSERT_GT(eof, 16);
    const std::string marks = "NEWBYTES";
    SInt32 n = static_cast<SInt32>(marks.size());
    ASSERT_EQ(SetFPos(writer, fsFromStart, 4), noErr);
    ASSERT_EQ(FSWrite(writer, &n, marks.data()), noErr);

    char got[8] = {};
    n = 8;
    ASSERT_EQ(SetFPos(reader, fsFromStart, 4), noErr);
    ASSERT_EQ(FSRead(reader, &n, got), noErr);
    EXPECT_EQ(std::string(got, 8), marks) << "the reader sees the writer's bytes";
    EXPECT_EQ(read_file(side), before) << "the file in its place is untouched before the flush";

    /* What a listing does to what a crash left behind. */
    ux_recover_exchanges(vol_.c_str());
    const std::string more = "MORE";
    n = 4;
    ASSERT_EQ(SetFPos(writer, fsFromStart, 12), noErr);
    ASSERT_EQ(FSWrite(writer, &n, more.data()), noErr);

    ASSERT_EQ(FSClose(writer), noErr);
    const std::string after = read_file(side);
    const AdHeader h = parse_ad(after);
    ASSERT_TRUE(h.ok);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find(marks + more), std::string::npos) << "both writes reached the file";
    n = 12;
    char again[12] = {};
    ASSERT_EQ(SetFPos(reader, fsFromStart, 4), noErr);
    ASSERT_EQ(FSRead(reader, &n, again), noErr);
    EXPECT_EQ(std::string(again, 12), marks + more) << "the reader reaches the file now in place";
    EXPECT_EQ(FSClose(reader), noErr);
    EXPECT_FALSE(has_temporary(snapshot(vol_)));
}

/* ---- Loading and dates ------------------------------------------------------------------------------ */

/* A compressed resource whose decompressor is missing: the load fails and
 * the handle stays empty, never holding bytes that were not read. */
TEST_F(SafetyTest, ACompressedResourceWithoutItsDecompressorStaysEmpty)
{
    const std::string bytes = read_file(std::string(LORVO_SOURCE_DIR) + "/tests/core/corpus/resource_map/compressed_no_dcmp");
    ASSERT_FALSE(bytes.empty());
    start(vol_);
    FSSpec s = spec("z");
    ASSERT_EQ(FSpCreate(&s, four("LRVO"), four("MODL"), 0), noErr);
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenRF(&s, fsRdWrPerm, &ref), noErr);
    SInt32 n = static_cast<SInt32>(bytes.size());
    ASSERT_EQ(FSWrite(ref, &n, bytes.data()), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    const SInt16 file = FSpOpenResFile(&s, fsRdPerm);
    ASSERT_GT(file, 0);
    SetResLoad(false);
    Handle h = Get1Resource(four("DATA"), 1);
    SetResLoad(true);
    ASSERT_NE(h, nullptr);
    LoadResource(h);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(*h, nullptr) << "an unloaded resource, not " << GetHandleSize(h) << " bytes never read";
    CloseResFile(file);
}

/* A file's dates count from the clock's base even when nothing read the
 * clock before: the first call of a fresh process (ctest runs each test
 * in one) gives this year, not 1960. */
TEST_F(SafetyTest, FileDatesAreRightBeforeAnythingReadsTheClock)
{
    const std::string report = dir_.file("date");
    ASSERT_EQ(in_child([&] {
                  start(vol_);
                  FSSpec s = spec("dated");
                  if (FSpCreate(&s, four("LRVO"), four("MODL"), 0) != noErr)
                      return 1;
                  CInfoPBRec pb{};
                  pb.hFileInfo.ioNamePtr = s.name;
                  pb.hFileInfo.ioVRefNum = s.vRefNum;
                  pb.hFileInfo.ioDirID = s.parID;
                  if (PBGetCatInfoSync(&pb) != noErr)
                      return 2;
                  write_file(report, std::to_string(pb.hFileInfo.ioFlMdDat) + " " +
                                         std::to_string(lg_base_native_to_mac_time));
                  return 0;
              }),
              0);
    const std::string text = read_file(report);
    const UInt32 date = static_cast<UInt32>(std::stoul(text));
    const std::int64_t offset = std::stoll(text.substr(text.find(' ') + 1));
    EXPECT_NE(offset, 0);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr)) + offset;
    EXPECT_LT(std::llabs(static_cast<std::int64_t>(date) - now), 2 * 86400) << text;
}

/* In every layout, opening a file's forks for writing and closing them
 * without a change rewrites none of its side files. */
TEST_F(SafetyTest, OpeningAndClosingWithoutAChangeRewritesNoSideFileInAnyLayout)
{
    for (const char *layout : {"AD", "K-ASHARE", "ETHERSHARE", "PARTNER"}) {
        SCOPED_TRACE(layout);
        const std::string folder = dir_.file(std::string("layout-") + layout);
        ::mkdir(folder.c_str(), 0777);
        vol_ = folder;
        ASSERT_EQ(in_child([&] {
                      start(folder);
                      lg_file_volume_default_format(lg_file_drive_for_vrefnum(vref_), layout);
                      make_model("f", "data", {"rsrc"});
                      return ::testing::Test::HasFailure() ? 1 : 0;
                  }),
                  0);
        const Tree before = snapshot(folder);
        ASSERT_EQ(in_child([&] {
                      start(folder);
                      lg_file_volume_default_format(lg_file_drive_for_vrefnum(vref_), layout);
                      FSSpec s = spec("f");
                      int bad = open_and_close(s);
                      const SInt16 file = FSpOpenResFile(&s, fsRdWrPerm);
                      bad += file <= 0;
                      CloseResFile(file);
                      bad += ResError() != noErr;
                      return bad;
                  }),
                  0);
        EXPECT_EQ(snapshot(folder), before);
    }
    /* A side file written elsewhere, bytes of its own in every field. */
    const std::string folder = dir_.file("foreign");
    ::mkdir(folder.c_str(), 0777);
    ::mkdir((folder + "/.rsrc").c_str(), 0777);
    std::string prefix(512, '\x5a');
    prefix.replace(0, 4, std::string("\x03\x68\x10\x93", 4));
    prefix.replace(32, 8, "ESESESES");
    write_file(folder + "/e", "data");
    write_file(folder + "/.rsrc/e", prefix + "fork");
    const Tree before = snapshot(folder);
    vol_ = folder;
    EXPECT_EQ(in_child([&] {
                  start(folder);
                  FSSpec s = spec("e");
                  return open_and_close(s);
              }),
              0);
    EXPECT_EQ(snapshot(folder), before);
}

} // namespace
} // namespace lorvo_test
