/* HFS volumes in disk images, against hfsutils (a separate HFS
 * implementation, run as a program): images that hformat made are mounted
 * and changed through the File Manager, then listed and extracted with
 * hmount, hls, hcopy and hvol, and checked by an independent consistency
 * check; the block cache, the partition map, the byte-range locks and bad
 * images are tested on the layer itself. */
#include "tests/common/test_support.h"
#include "resources/startup_table.h"
#include "tests/files/hfs_check.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/files/hfs_internal.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lorvo_test {
namespace {

// Shared by the whole process and not reset between tests, so a test may rely on ticks growing but
// not on any given value. EjectWritesTheVolumeAndLetsItGo adds 1000 by hand to make time pass.
UInt32 fake_ticks = 0;
UInt32 fake_tickcount()
{
    // Time moves one tick per call, starting from 1, so no test depends on how fast the machine
    // runs.
    return ++fake_ticks;
}

// Builds a Pascal string, length byte first, from a C++ one. The text may have at most 255 bytes:
// the length is cut to one byte and the copy is not bounded by the array.
struct P {
    Str255 s;
    explicit P(const std::string &t)
    {
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
    // The pointer leads into this object. A temporary is enough for one call, but where the
    // pointer is stored in a parameter block the P must be a named variable that outlives the
    // call, as renamed_name and doc are.
    operator StringPtr() { return s; }
};

std::string pstr(ConstStr255Param s)
{
    // The length comes from byte 0 and not from a terminator, so zero bytes and Mac Roman
    // characters above 0x7F come through unchanged.
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

std::string read_file(const std::string &path)
{
    // A file that cannot be opened gives an empty string and no failure here; it shows up only in
    // the caller's comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &bytes)
{
    // Opening this way drops the old contents. The stream is closed on return, so the bytes are in
    // the file before a caller starts a program or mounts the image.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Test data whose blocks differ, so a block read from the wrong place is noticed. The term i >> 9
// adds one per 512 bytes: with seed 1, byte 0 is 7 and byte 512 is 8, since 512 * 131 is a
// multiple of 256. The sequence repeats after 131072 bytes.
std::string pattern(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return s;
}

// No faults give an empty string. Comparing that with "" makes a failing test print the faults
// themselves and not just their number.
std::string joined(const std::vector<std::string> &faults)
{
    std::string out;
    for (const auto &f : faults)
        out += f + "\n";
    return out;
}

constexpr OSType kText = 0x54455854;    /* 'TEXT' */
constexpr OSType kCreator = 0x74747874; /* 'ttxt' */

// Gives each test its own folder and image path. The volume queue, the drive queue, the block
// cache and the Resource Manager are global to the process, so the fixture takes them down in a
// fixed order: open files, volumes, resources, then drives. A typical test runs hformat, then
// mount, changes the volume, unmounts it, and only then lets hfsutils or the checker read the
// image.
class HfsTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        // 0xA975 is the TickCount trap; from here on it is answered by the counter above.
        slot_of(0xA975) = as_proc(&fake_tickcount);
        image_ = dir_.file("disk.img");
        const char *home = std::getenv("HOME");
        // Copied at once, because a later setenv may invalidate the pointer getenv gave. A HOME
        // that was not set is remembered as empty and comes back as an empty variable.
        saved_home_ = home ? home : "";
    }
    /* The File Manager start-up forgets its drives without freeing them:
     * the test frees them first. */
    void discard_drives()
    {
        // Volumes go before drives, since a volume refers to its drive by number. The loop looks
        // at the queue head each time, so a volume that will not unmount has to be dequeued and
        // freed by hand or the loop would never end.
        while (VCBQHdr.qHead) {
            VCB *vcb = reinterpret_cast<VCB *>(VCBQHdr.qHead);
            if (UnmountVol(nullptr, vcb->vcbVRefNum) != noErr) {
                lg_osutil_dequeue(VCBQHdr.qHead, &VCBQHdr);
                DisposePtr(reinterpret_cast<Ptr>(vcb));
            }
        }
        // The drive is taken from the queue first and its memory freed last: the calls in between
        // still need the number in d->el, and the two path strings are owned by the drive.
        while (DrvQHdr.qHead) {
            lg_drive *d = lg_drive_of(reinterpret_cast<DrvQEl *>(DrvQHdr.qHead));
            lg_osutil_dequeue(DrvQHdr.qHead, &DrvQHdr);
            // Only drives of the HFS layer have a device record there to forget; a folder drive
            // has none.
            if (d->vector == &hfs_vector)
                hfs_forget_device(d->el.dQDrive);
            lg_foreign_dispose_drivenum(d->el.dQDrive);
            std::free(d->native_path);
            std::free(d->canonical_path);
            std::free(d);
        }
    }
    void TearDown() override
    {
        /* Every volume is put away, so that the next test starts clean. */
        while (VCBQHdr.qHead) {
            VCB *vcb = reinterpret_cast<VCB *>(VCBQHdr.qHead);
            // Closes the open files of this volume, since open files would keep it from being
            // unmounted. The index counts the open files of one volume from 1, and a null result
            // means that none is left.
            for (SInt16 i = 1;; ++i) {
                SInt16 refnum = 0;
                FCB *fcb = lg_file_fcb_get_from_index(i, vcb->vcbVRefNum, &refnum);
                if (!fcb)
                    break;
                FSClose(refnum);
                // The loop's increment turns this into 1. The search starts over after each close,
                // because closing a file shifts the files behind it to lower indexes.
                i = 0;
            }
            // Leaving the loop avoids trying the same volume for ever; discard_drives below then
            // removes it by force.
            if (UnmountVol(nullptr, vcb->vcbVRefNum) != noErr)
                break;
        }
        // The flag is set only once InitResources has succeeded, so a test that never got that far
        // does not close a Resource Manager that was not started.
        if (resources_) {
            lg_resource_close_all();
            lg_resource_memres_init(nullptr);
        }
        discard_drives();
        ::setenv("HOME", saved_home_.c_str(), 1);
        TrapTablesTest::TearDown();
    }

    /* hfsutils keeps its current volume under $HOME. */
    std::string hfs(const std::string &command, int *status = nullptr)
    {
        // The variable is exported in the command's own shell, so this process keeps its HOME.
        // Because the folder is the same for each call, a volume mounted by one call is still
        // current in the next. Paths are put in single quotes and so must not contain one.
        return run_command("export HOME='" + dir_.path() + "'; " + command + " 2>&1", status);
    }
    // Makes a fresh image of the given number of 512-byte blocks: 4096 gives 2 MB and 20480 gives
    // 10 MB. A failed ASSERT leaves only this function, and the calling test goes on.
    void hformat(const std::string &image, std::size_t blocks, const std::string &extra = "")
    {
        // Cutting the file to nothing before growing it again makes all its blocks zero, even
        // where an image was there before. A file that does not exist yet is no error.
        ASSERT_EQ(::truncate(image.c_str(), 0) == 0 || errno == ENOENT, true);
        int fd = ::open(image.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(blocks) * 512), 0);
        ::close(fd);
        int status = 0;
        std::string out = hfs("hformat -l Test '" + image + "' " + extra, &status);
        ASSERT_EQ(status, 0) << out;
    }
    /* The File Manager with these volumes, then the System file (the
     * blank volume's description) opened over it. */
    void init_fs(const std::string &path)
    {
        // A test may call this several times, for instance once per damaged image. Resource files
        // are closed before the drives beneath them are freed.
        if (resources_) {
            lg_resource_close_all();
            lg_resource_memres_init(nullptr);
            resources_ = false;
        }
        discard_drives();
        /* The Resource Manager makes a drive for the home folder: one that
         * holds none of the images. */
        ::mkdir(dir_.file("home").c_str(), 0777);
        ::setenv("HOME", dir_.file("home").c_str(), 1);
        // The path has to be in place before InitFS, which takes its volumes from this setting as
        // it starts.
        lg_base_set_values(kLgCatVolumes, kLgVolPath, path.c_str(), 0);
        ASSERT_EQ(InitFS(), noErr);
        // The Resource Manager gets its table in memory before InitResources opens the System
        // file. The count it returns must be above 0, and only then is resources_ set, so that the
        // clean-up matches what was started.
        lg_resource_memres_init(lorvo_startup_table());
        ASSERT_GT(InitResources(), 0);
        resources_ = true;
    }
    // Starts the File Manager on one image and returns the reference number of its volume, or 0
    // with a failure recorded. The number is negative; the tests negate it to get the drive
    // number.
    SInt16 mount(const std::string &image)
    {
        init_fs(image);
        // The queue can also hold volumes that are plain folders, so the HFS one is picked by the
        // vector of its drive and not by its place in the queue.
        for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
            VCB *vcb = reinterpret_cast<VCB *>(q);
            lg_drive *d = lg_foreign_drive_for_number(vcb->vcbDrvNum);
            if (d && d->vector == &hfs_vector)
                return vcb->vcbVRefNum;
        }
        ADD_FAILURE() << "no HFS volume mounted from " << image;
        return 0;
    }
    FSSpec spec(SInt16 vrefnum, SInt32 dir, const std::string &name)
    {
        FSSpec s{};
        P n(name);
        OSErr err = FSMakeFSSpec(vrefnum, dir, n, &s);
        // fnfErr is accepted because the specification is filled in even when the last name does
        // not exist yet, which is just what FSpCreate and FSpDirCreate need.
        EXPECT_TRUE(err == noErr || err == fnfErr) << err << " " << name;
        return s;
    }
    // Returns the new folder's catalog ID, or 0 if it could not be made. On a sound volume the ID
    // is above 2, the number of the root.
    SInt32 make_folder(SInt16 vrefnum, SInt32 parent, const std::string &name)
    {
        FSSpec s = spec(vrefnum, parent, name);
        SInt32 id = 0;
        EXPECT_EQ(FSpDirCreate(&s, 0, &id), noErr) << name;
        return id;
    }
    // Writes from the start of the fork without shortening it first, so a longer earlier content
    // would keep its tail. FSWrite takes the wanted length in n and leaves the written length
    // there, hence the second check.
    void write_fork(const FSSpec &s, bool resource, const std::string &bytes)
    {
        SInt16 refnum = 0;
        ASSERT_EQ(resource ? FSpOpenRF(&s, fsRdWrPerm, &refnum) : FSpOpenDF(&s, fsRdWrPerm, &refnum), noErr);
        SInt32 n = static_cast<SInt32>(bytes.size());
        EXPECT_EQ(FSWrite(refnum, &n, bytes.data()), noErr);
        EXPECT_EQ(n, static_cast<SInt32>(bytes.size()));
        EXPECT_EQ(FSClose(refnum), noErr);
    }
    // Reads a whole fork. Exactly as many bytes as the end-of-file position says are asked for, so
    // a good read ends with noErr and not with eofErr.
    std::string read_fork(const FSSpec &s, bool resource)
    {
        SInt16 refnum = 0;
        EXPECT_EQ(resource ? FSpOpenRF(&s, fsRdPerm, &refnum) : FSpOpenDF(&s, fsRdPerm, &refnum), noErr);
        SInt32 eof = 0;
        EXPECT_EQ(GetEOF(refnum, &eof), noErr);
        std::string out(static_cast<std::size_t>(eof), '\0');
        SInt32 n = eof;
        if (eof > 0) {
            EXPECT_EQ(FSRead(refnum, &n, out.data()), noErr);
        }
        // After FSRead, n holds the number of bytes really read, so a short read returns a shorter
        // string and fails the caller's comparison. An empty fork skips the read and gives an
        // empty string.
        out.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(FSClose(refnum), noErr);
        return out;
    }
    // The check reads the image file and not the block cache, so the volume must have been
    // flushed, ejected or unmounted before. For a partitioned disk, first is the block at which
    // the HFS partition begins.
    void expect_sound(const std::string &image, std::uint32_t first = 0)
    {
        EXPECT_EQ(joined(hfs_check_image(image, first)), "");
    }
    /* hfsutils mounts the image and lists all of it. */
    std::string hls_all(const std::string &image, const std::string &partition = "")
    {
        // Call this when the volume has been written out, as hfsutils opens the image file on its
        // own. The volume is put away again at the end even if the listing failed, so the next
        // hmount starts fresh.
        int status = 0;
        std::string out = hfs("hmount '" + image + "' " + partition, &status);
        EXPECT_EQ(status, 0) << out;
        std::string listing = hfs("hls -lR", &status);
        EXPECT_EQ(status, 0) << listing;
        hfs("humount");
        return listing;
    }

    TempDir dir_;
    std::string image_;
    bool resources_ = false;
    std::string saved_home_;
};

/* ---- Mounting and the File Manager against hfsutils ------------------------ */

TEST_F(HfsTest, HformatImageMountsWithItsName)
{
    hformat(image_, 20480);
    const SInt16 v = mount(image_);
    HParamBlockRec pb{};
    Str255 name{};
    pb.volumeParam.ioNamePtr = name;
    pb.volumeParam.ioVRefNum = v;
    ASSERT_EQ(PBHGetVInfoSync(&pb), noErr);
    EXPECT_EQ(pstr(name), "Test");
    EXPECT_EQ(pb.volumeParam.ioVSigWord, 0x4244);
    EXPECT_GT(pb.volumeParam.ioVFrBlk, 0);
    // The drive number is the volume's reference number with its sign changed. Later tests use -v
    // wherever a drive number is needed.
    EXPECT_EQ(pb.volumeParam.ioVDrvInfo, -v);
    EXPECT_EQ(pb.volumeParam.ioVNmFls, 0);
    /* Held from its first change on: another program is told so. */
    make_folder(v, fsRtDirID, "Docs");
    // The master directory block lies 1024 bytes into the image, and its attributes are a
    // big-endian word at offset 10. Byte 11 is therefore the low half, where 0x20 means held, and
    // byte 10 the high half, where 0x01 means cleanly unmounted. No flush comes first: the first
    // change has to put these bits on the disk itself.
    const std::string mdb = read_file(image_).substr(1024, 512);
    EXPECT_TRUE(static_cast<unsigned char>(mdb[11]) & 0x20);
    EXPECT_FALSE(static_cast<unsigned char>(mdb[10]) & 0x01) << "in use";
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    const std::string after = read_file(image_).substr(1024, 512);
    EXPECT_FALSE(static_cast<unsigned char>(after[11]) & 0x20);
    EXPECT_TRUE(static_cast<unsigned char>(after[10]) & 0x01) << "cleanly unmounted";
    expect_sound(image_);
}

// Data goes from the File Manager to hfsutils: both forks are written and read back here, then
// copied out of the unmounted image and compared byte by byte.
TEST_F(HfsTest, FilesMadeHereAreWhatHfsutilsSees)
{
    hformat(image_, 20480);
    const SInt16 v = mount(image_);
    const SInt32 docs = make_folder(v, fsRtDirID, "Docs");
    ASSERT_GT(docs, 2);
    FSSpec note = spec(v, docs, "Note");
    ASSERT_EQ(FSpCreate(&note, kCreator, kText, 0), noErr);
    EXPECT_EQ(FSpCreate(&note, kCreator, kText, 0), dupFNErr);
    const std::string data = pattern(150000, 1), rsrc = pattern(3000, 2);
    write_fork(note, false, data);
    write_fork(note, true, rsrc);
    EXPECT_EQ(read_fork(note, false), data);
    EXPECT_EQ(read_fork(note, true), rsrc);
    // The image has to be consistent after a flush alone, with the volume still mounted, and again
    // once it has been unmounted.
    ASSERT_EQ(FlushVol(nullptr, v), noErr);
    expect_sound(image_);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);

    const std::string listing = hls_all(image_);
    EXPECT_NE(listing.find("Docs"), std::string::npos) << listing;
    EXPECT_NE(listing.find("TEXT/ttxt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Note"), std::string::npos) << listing;
    int status = 0;
    hfs("hmount '" + image_ + "'");
    // With -r hcopy writes the bare data fork, which can be compared directly. The resource fork
    // only comes out in the MacBinary copy made next.
    std::string out = hfs("hcopy -r 'Test:Docs:Note' '" + dir_.file("note.data") + "'", &status);
    ASSERT_EQ(status, 0) << out;
    out = hfs("hcopy -m 'Test:Docs:Note' '" + dir_.file("note.bin") + "'", &status);
    ASSERT_EQ(status, 0) << out;
    hfs("humount");
    EXPECT_EQ(read_file(dir_.file("note.data")), data);
    /* MacBinary: the forks' lengths in the header, each fork padded to 128. */
    const std::string bin = read_file(dir_.file("note.bin"));
    ASSERT_GE(bin.size(), 128u);
    // Reads a big-endian 32-bit number. Each byte passes through unsigned char, as a plain char of
    // 0x80 or more could be sign-extended and spoil the higher bytes.
    auto be = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bin[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bin[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bin[at + 2])) << 8 |
               static_cast<unsigned char>(bin[at + 3]);
    };
    ASSERT_EQ(be(83), data.size());
    ASSERT_EQ(be(87), rsrc.size());
    // The resource fork starts after the 128-byte header and the padded data fork. For 150000
    // bytes the padding gives 1173 * 128, or 150144 after rounding down 150127 / 128 to 1172 and
    // adding the header.
    const std::size_t rsrc_at = 128 + (data.size() + 127) / 128 * 128;
    EXPECT_EQ(bin.substr(rsrc_at, rsrc.size()), rsrc);
}

// The opposite direction: hfsutils writes the files and sets type and creator, and the File
// Manager must report and read them the same way.
TEST_F(HfsTest, FilesPutThereByHcopyReadBackExactly)
{
    hformat(image_, 20480);
    const std::string small = pattern(10, 3), big = pattern(700000, 4);
    write_file(dir_.file("small"), small);
    write_file(dir_.file("big"), big);
    int status = 0;
    hfs("hmount '" + image_ + "'");
    std::string out = hfs("hmkdir Sub && hcopy -r '" + dir_.file("small") + "' :Sub:small && hcopy -r '" +
                              dir_.file("big") + "' :big && hattrib -t ABCD -c WXYZ :big",
                          &status);
    ASSERT_EQ(status, 0) << out;
    hfs("humount");
    const SInt16 v = mount(image_);
    FSSpec b = spec(v, fsRtDirID, "big");
    EXPECT_EQ(read_fork(b, false), big);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&b, &info), noErr);
    EXPECT_EQ(info.fdType, 0x41424344u);
    EXPECT_EQ(info.fdCreator, 0x5758595Au);
    FSSpec s{};
    // Directory 0 with a volume reference number starts the partial pathname at the root of that
    // volume.
    ASSERT_EQ(FSMakeFSSpec(v, 0, P(":Sub:small"), &s), noErr);
    EXPECT_EQ(read_fork(s, false), small);
    /* Enumeration by index, and the folder itself by index -1. */
    CInfoPBRec pb{};
    Str255 name{};
    std::vector<std::string> names;
    for (SInt16 i = 1;; ++i) {
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = v;
        // Set again on each turn, because PBGetCatInfo puts the catalog ID of the item it found
        // into this same field. Without this the second turn would look inside the wrong
        // directory.
        pb.hFileInfo.ioDirID = fsRtDirID;
        pb.hFileInfo.ioFDirIndex = i;
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        names.push_back(pstr(name));
    }
    // The index follows the catalog's order, which ignores case: "big" comes before "Sub", though
    // a plain byte comparison would put the capital S first.
    EXPECT_EQ(names, (std::vector<std::string>{"big", "Sub"}));
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = v;
    pb.dirInfo.ioDrDirID = fsRtDirID;
    // With -1 the folder given by ioDrDirID is described itself, and the name field is only
    // written to. The root folder's name is the volume's name.
    pb.dirInfo.ioFDirIndex = -1;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pstr(name), "Test");
    EXPECT_EQ(pb.dirInfo.ioDrNmFls, 2);
}

/* Names with punctuation sort as the catalog keeps them: each name hcopy
 * put there is found by a catalog search here. */
TEST_F(HfsTest, NamesHfsutilsSortedAreFoundHere)
{
    hformat(image_, 4096);
    const std::vector<std::string> names = {"a_b", "a-b", "A`c", "a{b", "a|b", "a~b", "a^b", "a[b", "a]b",
                                            "a@b", "z",   "Z1",  "_x",  "~y",  "a b", "a.b", "a=b", "a+b",
                                            /* Mac Roman: a umlaut, A circumflex, ae, e acute. */
                                            "\x8a" "x", "\xe5" "y", "\xbe" "z", "\x8e" "w"};
    write_file(dir_.file("one"), "1");
    // The copies are chained with && so that the first one that fails stops the command and gives
    // a nonzero status.
    std::string command = "hmount '" + image_ + "'";
    for (const std::string &n : names)
        command += " && hcopy -r '" + dir_.file("one") + "' ':" + n + "'";
    int status = 0;
    std::string out = hfs(command + " && humount", &status);
    ASSERT_EQ(status, 0) << out;
    const SInt16 v = mount(image_);
    for (const std::string &n : names) {
        FSSpec s{};
        // A catalog search is guided by key comparison. If the order here differed from the one
        // hfsutils used when inserting, the search would turn into the wrong place and report
        // fnfErr for a file that exists.
        EXPECT_EQ(FSMakeFSSpec(v, fsRtDirID, P(n), &s), noErr) << n;
    }
    /* Another case of an accented letter is the same name. */
    FSSpec other{};
    // In Mac Roman 0x80 is the capital of 0x8A and 0x83 the capital of 0x8E, so these find the
    // files made above with the small letters.
    EXPECT_EQ(FSMakeFSSpec(v, fsRtDirID, P("\x80" "x"), &other), noErr);
    EXPECT_EQ(FSMakeFSSpec(v, fsRtDirID, P("\x83" "w"), &other), noErr);
    /* And what is made here, hfsutils finds. */
    for (const char *n : {"b_c", "b-c", "B`d", "b{c", "b~c"}) {
        FSSpec s = spec(v, fsRtDirID, n);
        ASSERT_EQ(FSpCreate(&s, kCreator, kText, 0), noErr) << n;
    }
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
    // A target of - sends the file to standard output. The files are empty, so only the exit
    // status matters: each name has to be found by hfsutils' own search.
    out = hfs("hmount '" + image_ + "' && hcopy -r ':b_c' - && hcopy -r ':B`d' - && hcopy -r ':b~c' - && humount",
              &status);
    EXPECT_EQ(status, 0) << out;
}

/* A long run of changes, checked after each phase by hfsutils and the
 * consistency check. */
TEST_F(HfsTest, ManyChangesLeaveAVolumeThatHfsutilsReads)
{
    hformat(image_, 20480);
    SInt16 v = mount(image_);
    const SInt32 a = make_folder(v, fsRtDirID, "A");
    const SInt32 b = make_folder(v, a, "B");
    std::vector<std::string> files;
    // Odd numbers go into A and even ones into B, 200 each, mixed so that the two folders grow in
    // turn and the catalog's nodes split in different places.
    for (int i = 0; i < 400; ++i) {
        const std::string name = "file " + std::to_string(i);
        FSSpec s = spec(v, i % 2 ? a : b, name);
        ASSERT_EQ(FSpCreate(&s, kCreator, kText, 0), noErr) << name;
        // Eleven files, numbers 0, 37, 74 up to 370, get data. Their size is 1000 * i + 1, so file
        // 0 has one byte and file 370 has 370001.
        if (i % 37 == 0)
            write_fork(s, false, pattern(static_cast<std::size_t>(1000 * i + 1), static_cast<unsigned>(i)));
        files.push_back(name);
    }
    ASSERT_EQ(FlushVol(nullptr, v), noErr);
    expect_sound(image_);
    // A holds its 200 files and the folder B.
    EXPECT_EQ(hfs_check_list(image_, static_cast<std::uint32_t>(a)).size(), 201u);
    /* Names: too long, holding ':', empty. */
    FSSpec bad{};
    bad.vRefNum = v;
    bad.parID = fsRtDirID;
    // The length byte 0x20 announces 32 characters, one more than the 31 an HFS file name may
    // have. The record is filled by hand so that FSpCreate itself gets to see the long name. The
    // literal is split because the letters a to f would otherwise be read as part of the hex
    // escape.
    std::memcpy(bad.name, "\x20" "abcdefghijklmnopqrstuvwxyz012345", 33);
    EXPECT_EQ(FSpCreate(&bad, kCreator, kText, 0), bdNamErr);
    /* Rename, move, delete half, exchange. */
    FSSpec first = spec(v, b, "file 0");
    ASSERT_EQ(FSpRename(&first, P("renamed")), noErr);
    P renamed_name("renamed"), a_name("A");
    CMovePBRec move{};
    move.ioVRefNum = v;
    move.ioNamePtr = renamed_name;
    move.ioDirID = b;
    move.ioNewDirID = fsRtDirID;
    ASSERT_EQ(PBCatMoveSync(&move), noErr);
    FSSpec moved = spec(v, fsRtDirID, "renamed");
    // File 0 was written with pattern(1, 0), a single zero byte, so the contents followed both the
    // rename and the move.
    EXPECT_EQ(read_fork(moved, false), pattern(1, 0));
    FSSpec folder_a = spec(v, fsRtDirID, "A");
    CMovePBRec loop{};
    loop.ioVRefNum = v;
    loop.ioNamePtr = a_name;
    loop.ioDirID = fsRtDirID;
    loop.ioNewDirID = b;
    // B lies inside A, so moving A into B would cut both off from the root in a loop.
    EXPECT_EQ(PBCatMoveSync(&loop), badMovErr);
    for (int i = 1; i < 400; i += 2) {
        FSSpec s = spec(v, a, files[static_cast<std::size_t>(i)]);
        ASSERT_EQ(FSpDelete(&s), noErr) << i;
    }
    // A has lost its files but still holds B, and a folder that is not empty cannot be deleted.
    EXPECT_EQ(FSpDelete(&folder_a), fBsyErr);
    // Both numbers are even multiples of 37, so the files are in B and have data: 74001 and 148001
    // bytes. The different sizes show that lengths are exchanged along with contents.
    FSSpec x = spec(v, b, "file 74"), y = spec(v, b, "file 148");
    const std::string xd = read_fork(x, false), yd = read_fork(y, false);
    ASSERT_EQ(FSpExchangeFiles(&x, &y), noErr);
    EXPECT_EQ(read_fork(x, false), yd);
    EXPECT_EQ(read_fork(y, false), xd);
    /* Truncation gives the space back. */
    SInt16 refnum = 0;
    ASSERT_EQ(FSpOpenDF(&y, fsRdWrPerm, &refnum), noErr);
    ASSERT_EQ(SetEOF(refnum, 10), noErr);
    ASSERT_EQ(FSClose(refnum), noErr);
    // After the exchange the name y stands for the data that x had, so the first ten bytes are
    // those of xd.
    EXPECT_EQ(read_fork(y, false), xd.substr(0, 10));
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
    const std::string listing = hls_all(image_);
    EXPECT_NE(listing.find("renamed"), std::string::npos);
    EXPECT_EQ(listing.find("file 1 "), std::string::npos);
    int status = 0;
    std::string vol = hfs("hmount '" + image_ + "' && hvol", &status);
    hfs("humount");
    EXPECT_EQ(status, 0) << vol;
    EXPECT_NE(vol.find("Test"), std::string::npos) << vol;
    /* Everything goes: the catalog shrinks back to its root. */
    v = mount(image_);
    for (int i = 2; i < 400; i += 2) {
        FSSpec s = spec(v, b, files[static_cast<std::size_t>(i)]);
        ASSERT_EQ(FSpDelete(&s), noErr) << i;
    }
    // The order matters from here on: B has to go before A, since a folder must be empty to be
    // deleted. B's own files were deleted in the loop above, and file 0 is now "renamed" in the
    // root.
    FSSpec rs = spec(v, fsRtDirID, "renamed"), fb = spec(v, a, "B");
    ASSERT_EQ(FSpDelete(&rs), noErr);
    ASSERT_EQ(FSpDelete(&fb), noErr);
    folder_a = spec(v, fsRtDirID, "A");
    ASSERT_EQ(FSpDelete(&folder_a), noErr);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
    EXPECT_TRUE(hfs_check_list(image_, 2).empty());
    // Called for the checks inside it: hfsutils must still mount and list a volume with nothing on
    // it.
    hls_all(image_);
}

/* Enough files that the catalog grows past what its header's node map
 * covers: map nodes are added, and hfsutils still reads every name. */
TEST_F(HfsTest, CatalogGrowsPastItsNodeMap)
{
    hformat(image_, 40960);
    const SInt16 v = mount(image_);
    // The map in the header node has 256 bytes, enough for 2048 nodes. A file record takes 102
    // bytes plus its key, so a 512-byte leaf holds at most three of these, and 4600 files need at
    // least 1534 leaves even when packed full. Lowering the count may keep the tree inside the
    // first map and leave map nodes untested.
    const int count = 4600;
    for (int i = 0; i < count; ++i) {
        FSSpec s = spec(v, fsRtDirID, "entry number " + std::to_string(i));
        ASSERT_EQ(FSpCreate(&s, kCreator, kText, 0), noErr) << i;
    }
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
    EXPECT_EQ(hfs_check_list(image_, 2).size(), static_cast<std::size_t>(count));
    int status = 0;
    // Only the listing goes through wc, and the status is that of wc. The check that all names can
    // be read is therefore the number found in the output.
    const std::string out = hfs("hmount '" + image_ + "' && hls -1 | wc -l", &status);
    hfs("humount");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(std::to_string(count)), std::string::npos) << out;
}

/* Space a fork gains never shows what a deleted file left there: through
 * the same path, another path, after a write in the middle, and on disk. */
TEST_F(HfsTest, GrownForksReadAsZeros)
{
    hformat(image_, 4096);
    const SInt16 v = mount(image_);
    FSSpec old = spec(v, fsRtDirID, "Old");
    ASSERT_EQ(FSpCreate(&old, kCreator, kText, 0), noErr);
    // Fills part of the disk with a byte that cannot be taken for zero, then frees it, so stale
    // contents would be visible in the next file.
    write_fork(old, false, std::string(60000, '\xEE'));
    ASSERT_EQ(FSpDelete(&old), noErr);
    FSSpec f = spec(v, fsRtDirID, "New");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    SInt16 w = 0, r = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &w), noErr);
    // Shared permission lets two paths be open on the same fork. This one is opened before the
    // fork grows and must see the new length as well as the zeros.
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &r), noErr);
    ASSERT_EQ(SetEOF(w, 50000), noErr);
    // The write lands in the middle of space that was gained by SetEOF alone, so the bytes on both
    // sides of it have to read as zeros too.
    ASSERT_EQ(SetFPos(w, fsFromStart, 20000), noErr);
    SInt32 n = 5;
    ASSERT_EQ(FSWrite(w, &n, "hello"), noErr);
    std::string expected(50000, '\0');
    expected.replace(20000, 5, "hello");
    std::string back(50000, 'x');
    n = 50000;
    ASSERT_EQ(SetFPos(r, fsFromStart, 0), noErr);
    ASSERT_EQ(FSRead(r, &n, back.data()), noErr);
    EXPECT_EQ(back, expected);
    /* Grown again, then written at the end. */
    ASSERT_EQ(SetEOF(w, 60000), noErr);
    // The position is at the new end, so the three bytes extend the fork to 60003, while the range
    // from 50000 to 60000 was never written and must stay zero.
    ASSERT_EQ(SetFPos(w, fsFromStart, 60000), noErr);
    n = 3;
    ASSERT_EQ(FSWrite(w, &n, "end"), noErr);
    expected.resize(60000, '\0');
    expected += "end";
    ASSERT_EQ(FSClose(w), noErr);
    ASSERT_EQ(FSClose(r), noErr);
    EXPECT_EQ(read_fork(f, false), expected);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
    int status = 0;
    hfs("hmount '" + image_ + "'");
    const std::string out = hfs("hcopy -r ':New' '" + dir_.file("new.data") + "'", &status);
    hfs("humount");
    ASSERT_EQ(status, 0) << out;
    // Compares what is really on the disk, so zeros that existed only in the cache or were made up
    // while reading would be caught.
    EXPECT_EQ(read_file(dir_.file("new.data")), expected);
}

TEST_F(HfsTest, FinderInformationDatesAndLocks)
{
    hformat(image_, 4096);
    const SInt16 v = mount(image_);
    FSSpec f = spec(v, fsRtDirID, "Doc");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    CInfoPBRec pb{};
    Str255 name{};
    P doc("Doc");
    pb.hFileInfo.ioNamePtr = doc;
    pb.hFileInfo.ioVRefNum = v;
    pb.hFileInfo.ioDirID = fsRtDirID;
    // Reads the whole record first, because PBSetCatInfo writes back all the settable fields of
    // the block; those not changed below keep their values.
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    pb.hFileInfo.ioFlFndrInfo.fdFlags = 0x4000; /* invisible */
    pb.hFileInfo.ioFlFndrInfo.fdLocation = Point{20, 30};
    pb.hFileInfo.ioFlCrDat = 0x12345678;
    pb.hFileInfo.ioFlMdDat = 0x23456789;
    pb.hFileInfo.ioNamePtr = doc;
    // The call above replaced the parent folder's ID with the file's own, so it must be put back
    // before the block is used again.
    pb.hFileInfo.ioDirID = fsRtDirID;
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    CInfoPBRec back{};
    back.hFileInfo.ioNamePtr = name;
    back.hFileInfo.ioVRefNum = v;
    back.hFileInfo.ioDirID = fsRtDirID;
    // Found by index this time, so the name buffer is output only. Doc is the only item in the
    // root and so has index 1.
    back.hFileInfo.ioFDirIndex = 1;
    ASSERT_EQ(PBGetCatInfoSync(&back), noErr);
    EXPECT_EQ(back.hFileInfo.ioFlFndrInfo.fdFlags, 0x4000);
    EXPECT_EQ(back.hFileInfo.ioFlFndrInfo.fdLocation.v, 20);
    EXPECT_EQ(back.hFileInfo.ioFlCrDat, 0x12345678u);
    EXPECT_EQ(back.hFileInfo.ioFlMdDat, 0x23456789u);
    ASSERT_EQ(FSpSetFLock(&f), noErr);
    SInt16 refnum = 0;
    // Opening a locked file for writing succeeds here; the refusal comes with the first write.
    // Deleting is refused as well until the lock is taken off.
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrPerm, &refnum), noErr);
    SInt32 n = 1;
    EXPECT_EQ(FSWrite(refnum, &n, "x"), wrPermErr);
    FSClose(refnum);
    EXPECT_EQ(FSpDelete(&f), fLckdErr);
    ASSERT_EQ(FSpRstFLock(&f), noErr);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    int status = 0;
    const std::string out = hfs("hmount '" + image_ + "' && hls -la", &status);
    hfs("humount");
    EXPECT_NE(out.find("TEXT/ttxt"), std::string::npos) << out;
    expect_sound(image_);
}

TEST_F(HfsTest, ComplexRequestsOnTheTable)
{
    hformat(image_, 4096);
    const SInt16 v = mount(image_);
    FSSpec f = spec(v, fsRtDirID, "Doc");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    /* Comments: none at first, then kept in the Desktop file. */
    Str255 comment{};
    // A nonzero length beforehand shows that the call really stored 0 and did not just leave the
    // buffer alone.
    comment[0] = 5;
    EXPECT_EQ(lg_foreign_file_comment(&f, comment, 0), noErr);
    EXPECT_EQ(comment[0], 0);
    // The last argument selects the direction: 1 stores the comment and 0 fetches it.
    ASSERT_EQ(lg_foreign_file_comment(&f, P("A comment"), 1), noErr);
    const SInt32 folder = make_folder(v, fsRtDirID, "Folder");
    FSSpec dir = spec(v, fsRtDirID, "Folder");
    ASSERT_GT(folder, 2);
    ASSERT_EQ(lg_foreign_file_comment(&dir, P("On a folder"), 1), noErr);
    ASSERT_EQ(lg_foreign_file_comment(&f, P("Changed"), 1), noErr);
    // 200 characters is the longest comment accepted. The refused one must leave the stored
    // comment as it was, which the next lines confirm by reading "Changed".
    EXPECT_EQ(lg_foreign_file_comment(&f, P(std::string(201, 'x')), 1), paramErr);
    ASSERT_EQ(lg_foreign_file_comment(&f, comment, 0), noErr);
    EXPECT_EQ(pstr(comment), "Changed");
    ASSERT_EQ(lg_foreign_file_comment(&dir, comment, 0), noErr);
    EXPECT_EQ(pstr(comment), "On a folder");
    ASSERT_EQ(lg_foreign_file_comment(&f, P(std::string(200, 'y')), 1), noErr);
    ASSERT_EQ(lg_foreign_file_comment(&f, comment, 0), noErr);
    EXPECT_EQ(pstr(comment), std::string(200, 'y'));
    /* Native names: the image, then the full Mac path. */
    char native[kLgPathMax] = {};
    // The native name is the image's path, a colon and the full Mac path.
    // lg_foreign_make_full_path below undoes the first part and leaves Test:Doc.
    ASSERT_EQ(lg_darudivo_fsspec_to_native(&f, native), noErr);
    EXPECT_EQ(std::string(native), image_ + ":Test:Doc");
    Str255 full{};
    ASSERT_EQ(lg_foreign_make_full_path(v, native, full), noErr);
    EXPECT_EQ(pstr(full), "Test:Doc");
    lg_drive *d = lg_foreign_drive_for_number(static_cast<SInt16>(-v));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(lg_foreign_volume_default_format(d, nullptr), "HFS");
    EXPECT_EQ(lg_foreign_force_fstat(&f), noErr);
    /* A second drive on the same image is the first one. */
    SInt16 again = 0;
    // The call fails but still stores the number of the drive that already has the image, so a
    // caller can go on with that one. Two drives on one image would each cache its blocks
    // separately.
    EXPECT_EQ(hfs_vector.make_drive(image_.c_str(), &again), volOnLinErr);
    EXPECT_EQ(again, -v);
    /* The catalog-ID map follows the catalog. */
    CInfoPBRec pb{};
    P doc("Doc");
    pb.hFileInfo.ioNamePtr = doc;
    pb.hFileInfo.ioVRefNum = v;
    pb.hFileInfo.ioDirID = fsRtDirID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    UInt32 parent = 0;
    Str255 mapped{};
    // PBGetCatInfo has put the file's own catalog ID into ioDirID, and that ID is looked up here.
    // The result is 1 with parent and name filled in, or 0 once the file has been deleted.
    ASSERT_EQ(hfs_idmap_get(v, &parent, mapped, static_cast<UInt32>(pb.hFileInfo.ioDirID)), 1);
    EXPECT_EQ(parent, 2u);
    EXPECT_EQ(pstr(mapped), "Doc");
    ASSERT_EQ(FSpDelete(&f), noErr);
    EXPECT_EQ(hfs_idmap_get(v, &parent, mapped, static_cast<UInt32>(pb.hFileInfo.ioDirID)), 0);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
    int status = 0;
    const std::string out = hfs("hmount '" + image_ + "' && hls -la", &status);
    hfs("humount");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("FNDR/ERIK"), std::string::npos) << "the Desktop file: " << out;
}

/* ---- Block cache ------------------------------------------------------------ */

TEST_F(HfsTest, WritesWaitInTheCacheUntilSynchronised)
{
    hformat(image_, 20480);
    const SInt16 v = mount(image_);
    /* The first change marks the volume in use on the medium at once; the
     * changes after it wait in the cache. */
    FSSpec first = spec(v, fsRtDirID, "First");
    // This file only gets the mark out of the way. Without it, creating the second file would
    // write to the image at once and the comparison with at_mount would fail.
    ASSERT_EQ(FSpCreate(&first, kCreator, kText, 0), noErr);
    ASSERT_EQ(sync_cache(), 0);
    const std::string at_mount = read_file(image_);
    FSSpec f = spec(v, fsRtDirID, "Small");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    // The new file exists for the File Manager but not yet in the image, which is why a flush or
    // unmount has to come before another program reads it.
    EXPECT_EQ(read_file(image_), at_mount) << "a change that fits the cache stays there";
    EXPECT_GT(hfs_cache_dirty_count(), 0);
    ASSERT_EQ(sync_cache(), 0);
    EXPECT_EQ(hfs_cache_dirty_count(), 0);
    EXPECT_NE(read_file(image_), at_mount);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
}

TEST_F(HfsTest, LeastRecentlyUsedGroupIsWrittenWhenPushedOut)
{
    hformat(image_, 4096);
    // Starts from an empty cache, so the number of groups needed to push one out does not depend
    // on earlier tests.
    ASSERT_EQ(initCache(), 0);
    const SInt16 v = mount(image_);
    hfs_device *dev = hfs_device_of(static_cast<SInt16>(-v));
    ASSERT_NE(dev, nullptr);
    const hfs_partition &p = dev->parts[0];
    // Blocks are addressed by a volume value that combines drive number, partition index and
    // sequence number. Block numbers count from the start of the partition.
    const UInt32 vol = hfs_volume_address(static_cast<SInt16>(-v), p.index, p.sequence);
    // Writes out what mounting may have left, so that the dirty count further down speaks only of
    // the block written here.
    ASSERT_EQ(sync_cache(), 0);
    unsigned char block[512], back[512];
    /* Block 2009 written, then block 2008 of the same group read: the group
     * comes from the disk and keeps the written block. */
    std::memset(block, 0xA5, sizeof block);
    // Groups have eight blocks. 2008 is 251 * 8, so 2009 is the second block of its group, and
    // writing it alone leaves the other seven unknown until they are read.
    ASSERT_EQ(write_block(vol, 2009, block), 0);
    ASSERT_EQ(read_block(vol, 2008, back), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 512), read_file(image_).substr(2008 * 512, 512));
    ASSERT_EQ(read_block(vol, 2009, back), 0);
    EXPECT_EQ(std::memcmp(back, block, 512), 0);
    // Reading the rest of the group must not write the changed block; it is still only in the
    // cache.
    EXPECT_NE(read_file(image_).substr(2009 * 512, 512), std::string(512, '\xA5'));
    /* Three more groups: the first (least recently used) is written out. */
    for (UInt32 g : {3000u, 3008u, 3016u})
        ASSERT_EQ(read_block(vol, g, back), 0);
    // Blocks 3000, 3008 and 3016 each start a group of their own. Reading alone was enough to
    // force the changed group out, with no call to sync_cache.
    EXPECT_EQ(read_file(image_).substr(2009 * 512, 512), std::string(512, '\xA5'));
    EXPECT_EQ(hfs_cache_dirty_count(), 0);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
}

TEST_F(HfsTest, LastBlockOfAnOddSizedImageIsUsable)
{
    /* Smaller than hformat makes: erased here. */
    write_file(image_, std::string(1001 * 512, '\0'));
    init_fs("");
    SInt16 number = 0;
    ASSERT_EQ(hfs_vector.make_drive(image_.c_str(), &number), noErr);
    // Puts an empty volume on the zeroed blocks; before this there is nothing on the drive that
    // could be mounted.
    ASSERT_EQ(lg_file_zero_drive(number, P("Small")), noErr);
    expect_sound(image_);
    SInt16 v = 0;
    ASSERT_EQ(lg_file_pb_mount_volume(number, &v), noErr);
    hfs_device *dev = hfs_device_of(static_cast<SInt16>(-v));
    ASSERT_NE(dev, nullptr);
    const hfs_partition &p = dev->parts[0];
    // 1001 is 125 * 8 + 1, so block 1000 is alone in the last group of the cache.
    EXPECT_EQ(p.count, 1001u);
    const UInt32 vol = hfs_volume_address(static_cast<SInt16>(-v), p.index, p.sequence);
    unsigned char block[512], back[512];
    ASSERT_EQ(read_block(vol, 1000, back), 0);
    std::memset(block, 0x5A, sizeof block);
    ASSERT_EQ(write_block(vol, 1000, block), 0) << "a last group of one block";
    ASSERT_EQ(sync_cache(), 0);
    EXPECT_EQ(read_file(image_).substr(1000 * 512, 512), std::string(512, '\x5A'));
    // Writing a full group of eight here would have made the file longer, so the size shows that
    // the group was cut at the end of the device.
    EXPECT_EQ(read_file(image_).size(), 1001u * 512);
    /* The whole range is bounded: from the count on, and across it. */
    EXPECT_EQ(read_block(vol, 1001, back), -1);
    unsigned char two[1024];
    EXPECT_EQ(read_blk(vol, 1000, two, 2), -1);
    EXPECT_EQ(read_blk(vol, 1001, two, 1), -1);
    // Start plus count wraps round to 1 in 32 bits, so a range check that simply adds the two
    // would let this pass.
    EXPECT_EQ(read_blk(vol, 0xFFFFFFFF, two, 2), -1);
    // Blocks 999 and 1000 are the last two, so this range ends exactly at the count and is
    // allowed.
    EXPECT_EQ(read_blk(vol, 999, two, 2), 0);
    std::memcpy(back, read_file(image_).data() + 1000 * 512, 512);
    ASSERT_EQ(write_block(vol, 1000, back), 0);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
}

TEST_F(HfsTest, DirtyDataSurvivesAFailedWriteBack)
{
    hformat(image_, 4096);
    const SInt16 v = mount(image_);
    hfs_device *dev = hfs_device_of(static_cast<SInt16>(-v));
    const hfs_partition &p = dev->parts[0];
    const UInt32 vol = hfs_volume_address(static_cast<SInt16>(-v), p.index, p.sequence);
    ASSERT_EQ(sync_cache(), 0);
    unsigned char block[512];
    std::memset(block, 0x77, sizeof block);
    // 3001 is not the first block of its group and is the only one written, so a write-back has to
    // read the group's other blocks from the disk before it can write.
    ASSERT_EQ(write_block(vol, 3001, block), 0);
    /* The medium refuses reads (the rest of the group cannot be merged),
     * then writes, for a while: the block stays dirty and the failure is
     * told. */
    const int saved = dev->fd;
    // A descriptor opened only for writing makes the read of the group fail; one opened only for
    // reading lets that succeed and makes the write fail. In both cases sync_cache must return -1
    // and keep the block, as it is the only copy of the data.
    for (int mode : {O_WRONLY, O_RDONLY}) {
        dev->fd = ::open(image_.c_str(), mode);
        EXPECT_EQ(sync_cache(), -1) << mode;
        EXPECT_EQ(hfs_cache_dirty_count(), 1) << mode;
        ::close(dev->fd);
    }
    // The device gets its own descriptor back, as the temporary ones are closed by now. The same
    // dirty block can then be written with no further call to write_block.
    dev->fd = saved;
    EXPECT_EQ(sync_cache(), 0);
    EXPECT_EQ(read_file(image_).substr(3001 * 512, 512), std::string(512, '\x77'));
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
}

TEST_F(HfsTest, EjectWritesTheVolumeAndLetsItGo)
{
    hformat(image_, 4096);
    const SInt16 v = mount(image_);
    FSSpec f = spec(v, fsRtDirID, "Kept");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    write_fork(f, false, pattern(3000, 6));
    VCB *vcb = lg_foreign_vcb_for_vrefnum(v);
    lg_drive *d = lg_foreign_drive_for_number(static_cast<SInt16>(-v));
    // The volume is ejected but not unmounted: v and the file specification f stay valid and are
    // used again below.
    ASSERT_EQ(lg_foreign_vol_eject(vcb, d), noErr);
    const std::string mdb = read_file(image_).substr(1024, 512);
    EXPECT_FALSE(static_cast<unsigned char>(mdb[11]) & 0x20) << "no longer held";
    expect_sound(image_);
    const std::string listing = hls_all(image_);
    EXPECT_NE(listing.find("Kept"), std::string::npos) << listing;
    /* Back in: read again through the same volume. */
    fake_ticks += 1000;
    EXPECT_EQ(read_fork(f, false), pattern(3000, 6));
    EXPECT_FALSE(static_cast<unsigned char>(read_file(image_)[1024 + 11]) & 0x20) << "a read holds nothing";
    FSSpec more = spec(v, fsRtDirID, "More");
    ASSERT_EQ(FSpCreate(&more, kCreator, kText, 0), noErr);
    EXPECT_TRUE(static_cast<unsigned char>(read_file(image_)[1024 + 11]) & 0x20) << "held again by a change";
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
}

/* ---- Drives and recognition ----------------------------------------------------- */

TEST_F(HfsTest, PartitionedImageMountsAtItsPartition)
{
    // Block 0 holds the driver descriptor, blocks 1 to 63 the partition map, and the HFS partition
    // runs from block 64 to the end, 20416 blocks long.
    const std::size_t blocks = 20480, first = 64;
    std::string disk(blocks * 512, '\0');
    // Numbers on the disk are big-endian, so they are stored byte by byte whatever the order of
    // the machine.
    auto put16 = [&](std::size_t at, unsigned v) {
        disk[at] = static_cast<char>(v >> 8);
        disk[at + 1] = static_cast<char>(v);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    };
    put16(0, 0x4552); /* 'ER' */
    put16(2, 512);
    put32(4, blocks);
    struct {
        std::uint32_t start, count;
        const char *name, *type;
    } entries[] = {{1, first - 1, "Apple", "Apple_partition_map"},
                   {first, static_cast<std::uint32_t>(blocks - first), "Disk", "Apple_HFS"}};
    for (int i = 0; i < 2; ++i) {
        const std::size_t at = 512 * static_cast<std::size_t>(i + 1);
        put16(at, 0x504D); /* 'PM' */
        // Each entry of a partition map repeats how many entries the map has, so both say 2.
        put32(at + 4, 2);
        put32(at + 8, entries[i].start);
        put32(at + 12, entries[i].count);
        std::strcpy(&disk[at + 16], entries[i].name);
        std::strcpy(&disk[at + 48], entries[i].type);
        put32(at + 84, entries[i].count);
    }
    write_file(image_, disk);
    int status = 0;
    // The 1 means the first HFS partition and not the first map entry, which describes the map
    // itself.
    std::string out = hfs("hformat -l Test '" + image_ + "' 1", &status);
    ASSERT_EQ(status, 0) << out;
    char chosen[kLgPathMax];
    EXPECT_EQ(hfs_vector.recognise(image_.c_str(), chosen), 1);
    const SInt16 v = mount(image_);
    FSSpec f = spec(v, fsRtDirID, "On partition");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    write_fork(f, false, pattern(5000, 9));
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    // Blocks in the volume count from the partition's start, so the check has to be told that it
    // begins at block 64.
    expect_sound(image_, first);
    EXPECT_EQ(read_file(image_).substr(0, 2), "ER") << "the driver descriptor is left alone";
    const std::string listing = hls_all(image_, "1");
    EXPECT_NE(listing.find("On partition"), std::string::npos) << listing;
}

// The signature alone decides: BD counts only at byte 1024, and PM or TS only at byte 512. The
// case of 1025 bytes ends after the first byte of where the signature would be.
TEST_F(HfsTest, RecognitionByTheSignatures)
{
    struct Case {
        std::size_t at;
        const char *bytes;
        std::size_t size;
        int expected;
    } cases[] = {
        {1024, "BD", 4096, 1}, {512, "PM", 4096, 1},  {512, "TS", 4096, 1},
        {1024, "XY", 4096, 0}, {1024, "BD", 1025, 0}, {1024, "PM", 4096, 0},
    };
    for (const Case &c : cases) {
        std::string bytes(c.size, '\0');
        // Skips the short file, where copying two bytes at 1024 would run past the end of the
        // string.
        if (c.at + 2 <= c.size)
            std::memcpy(&bytes[c.at], c.bytes, 2);
        write_file(image_, bytes);
        char out[kLgPathMax];
        EXPECT_EQ(hfs_vector.recognise(image_.c_str(), out), c.expected) << c.bytes << " at " << c.at;
    }
    char out[kLgPathMax];
    EXPECT_EQ(hfs_vector.recognise(dir_.path().c_str(), out), 0) << "a directory never is";
    EXPECT_EQ(hfs_vector.recognise(dir_.file("missing").c_str(), out), 0);
}

TEST_F(HfsTest, EveryDriveNumberHasItsOwnAddress)
{
    std::vector<UInt32> seen;
    for (SInt16 drive = 1; drive <= kLgMaxDrives; ++drive) {
        // Index and sequence number are the same for all the drives, so the addresses can differ
        // only through the drive number.
        const UInt32 a = hfs_volume_address(drive, 1, 7);
        EXPECT_EQ(hfs_address_drive(a), drive);
        EXPECT_NE(hfs_device_of(drive), nullptr);
        seen.push_back(a);
    }
    // unique only finds equal neighbours, so the addresses are sorted first. If it returns the
    // end, no two were equal.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    // Drive numbers run from 1 to kLgMaxDrives; just outside that range the answer is null and not
    // a neighbouring device.
    EXPECT_EQ(hfs_device_of(0), nullptr);
    EXPECT_EQ(hfs_device_of(kLgMaxDrives + 1), nullptr);
}

TEST_F(HfsTest, VolumeHeldElsewhereIsRefusedUntilUnlocked)
{
    hformat(image_, 4096);
    std::string disk = read_file(image_);
    // Sets the held bit by hand, as a program that still had the volume open would have left it.
    disk[1024 + 11] = static_cast<char>(disk[1024 + 11] | 0x20);
    write_file(image_, disk);
    init_fs("");
    SInt16 number = 0;
    // With no format named, the layer is chosen by what the file contains, which the check of
    // d->vector confirms.
    ASSERT_EQ(lg_foreign_make_drive(image_.c_str(), &number, nullptr), noErr);
    lg_drive *d = lg_foreign_drive_for_number(number);
    ASSERT_EQ(d->vector, &hfs_vector);
    SInt16 v = 0;
    EXPECT_EQ(lg_file_pb_mount_volume(number, &v), -227);
    EXPECT_EQ(read_file(image_), disk) << "nothing written";
    // Unlocking is a separate request: mounting refuses with -227 for as long as the bit is set
    // and does not clear it by itself.
    ASSERT_EQ(lg_foreign_vol_unlock(d), noErr);
    ASSERT_EQ(lg_file_pb_mount_volume(number, &v), noErr);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
}

/* An image in a folder that is a volume already becomes a volume of its
 * own when it is made a drive; looked up as a path it stays a file of that
 * folder until then. A folder inside the mounted one, and the image a
 * second time, are still refused with the drive that holds them. */
TEST_F(HfsTest, AnImageInsideAMountedFolderIsAVolumeOfItsOwn)
{
    ::mkdir(dir_.file("outer").c_str(), 0777);
    ::mkdir(dir_.file("outer/sub").c_str(), 0777);
    const std::string inner = dir_.file("outer/inner.img");
    hformat(inner, 4096);
    init_fs(dir_.file("outer"));
    FSSpec before{};
    // The lookup resolves the image as an ordinary file of the outer folder's volume. It is this
    // volume's drive number that the refused cases below must report.
    ASSERT_EQ(lg_darudivo_native_to_fsspec(inner.c_str(), &before), noErr);
    VCB *outer = lg_foreign_vcb_for_vrefnum(before.vRefNum);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(pstr(outer->vcbVN), "outer");
    EXPECT_EQ(pstr(before.name), "inner.img") << "a file of the folder's volume";
    const SInt16 outer_drive = outer->vcbDrvNum;

    SInt16 number = 0;
    ASSERT_EQ(lg_foreign_make_drive(inner.c_str(), &number, nullptr), noErr);
    ASSERT_NE(number, outer_drive);
    EXPECT_EQ(lg_foreign_drive_for_number(number)->vector, &hfs_vector);
    SInt16 v = 0;
    ASSERT_EQ(lg_file_pb_mount_volume(number, &v), noErr);
    EXPECT_EQ(pstr(lg_foreign_vcb_for_vrefnum(v)->vcbVN), "Test");

    struct Case {
        std::string path;
        SInt16 drive;
    };
    // Making the drive again must fail and still say which drive has the path: the image's own
    // drive for the image, and the outer folder's drive for that folder and for a folder inside
    // it.
    for (const Case &c : {Case{inner, number}, Case{dir_.file("outer/sub"), outer_drive},
                          Case{dir_.file("outer"), outer_drive}}) {
        SInt16 held = 0;
        EXPECT_EQ(lg_foreign_make_drive(c.path.c_str(), &held, nullptr), volOnLinErr) << c.path;
        EXPECT_EQ(held, c.drive) << c.path;
    }
    FSSpec after{};
    ASSERT_EQ(lg_darudivo_native_to_fsspec(inner.c_str(), &after), noErr);
    // The same path gave a file of the outer volume before. Once the image is mounted, its own
    // volume takes precedence.
    EXPECT_EQ(after.vRefNum, v) << "the path now names the image's volume";
    FSSpec f = spec(v, fsRtDirID, "Kept");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(inner);
    int status = 0;
    const std::string out = hfs("hmount '" + inner + "' && hls", &status);
    hfs("humount");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Kept"), std::string::npos) << out;
}

/* ---- Formatting and erasing ------------------------------------------------- */

TEST_F(HfsTest, FormatMakesAnImageAndEraseNamesIt)
{
    init_fs("");
    SInt16 number = 0;
    // The file does not exist yet. Naming the HFS layer as the format creates it with 2880 blocks,
    // or 1440 KB, and an empty volume on it.
    ASSERT_EQ(lg_foreign_make_drive(image_.c_str(), &number, &hfs_vector), noErr);
    EXPECT_EQ(read_file(image_).size(), 2880u * 512);
    expect_sound(image_);
    SInt16 v = 0;
    ASSERT_EQ(lg_file_pb_mount_volume(number, &v), noErr);
    FSSpec f = spec(v, fsRtDirID, "Old");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    write_fork(f, false, pattern(20000, 5));
    // The drive is erased while its volume is mounted: v stays usable, but Old is gone. The colon
    // in the name becomes a hyphen, because a colon separates the parts of a Mac path.
    ASSERT_EQ(lg_file_zero_drive(number, P("New:Name")), noErr);
    VCB *vcb = lg_foreign_vcb_for_vrefnum(v);
    ASSERT_NE(vcb, nullptr);
    EXPECT_EQ(pstr(vcb->vcbVN), "New-Name");
    FSSpec gone{};
    EXPECT_EQ(FSMakeFSSpec(v, fsRtDirID, P("Old"), &gone), fnfErr);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    expect_sound(image_);
    int status = 0;
    const std::string out = hfs("hmount '" + image_ + "' && hvol && hls -a", &status);
    hfs("humount");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("New-Name"), std::string::npos) << out;
    /* A 10 MB image erased here: bitmap and trees sized to it. */
    hformat(dir_.file("big.img"), 20480);
    SInt16 big = 0;
    ASSERT_EQ(lg_foreign_make_drive(dir_.file("big.img").c_str(), &big, nullptr), noErr);
    ASSERT_EQ(lg_file_zero_drive(big, P("Big")), noErr);
    expect_sound(dir_.file("big.img"));
    const std::string listing = hfs("hmount '" + dir_.file("big.img") + "' && hvol", &status);
    hfs("humount");
    EXPECT_EQ(status, 0) << listing;
    EXPECT_NE(listing.find("Big"), std::string::npos) << listing;
}

/* ---- Byte-range locks ---------------------------------------------------------- */

TEST_F(HfsTest, ByteRangeLocks)
{
    hformat(image_, 4096);
    const SInt16 v = mount(image_);
    FSSpec f = spec(v, fsRtDirID, "Shared");
    ASSERT_EQ(FSpCreate(&f, kCreator, kText, 0), noErr);
    write_fork(f, false, pattern(1000, 1));
    SInt16 a = 0, b = 0;
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &a), noErr);
    ASSERT_EQ(FSpOpenDF(&f, fsRdWrShPerm, &b), noErr);
    // Locks or unlocks count bytes from start on one path and returns the result. It also checks
    // that ioResult holds the same value as the function's return.
    auto lock = [&](SInt16 refnum, SInt32 start, SInt32 count, bool unlock = false) {
        ParamBlockRec pb{};
        pb.ioParam.ioRefNum = refnum;
        pb.ioParam.ioPosMode = fsFromStart;
        pb.ioParam.ioPosOffset = start;
        pb.ioParam.ioReqCount = count;
        const OSErr err = unlock ? hfs_pbunlockrange(&pb) : hfs_pblockrange(&pb);
        EXPECT_EQ(pb.ioParam.ioResult, err);
        return err;
    };
    // Sets up a pool of 300 locks, the number that the later loop uses up exactly.
    ASSERT_EQ(hfs_init_lock(300), noErr);
    EXPECT_EQ(lock(a, 0, 100), noErr);
    EXPECT_EQ(lock(a, 50, 100), noErr) << "a path's own locks may overlap";
    // Path a now holds bytes 0 to 149 through two locks, so 120 to 129 is refused to b. The next
    // range begins at 150, the first free byte, and is granted.
    EXPECT_EQ(lock(b, 120, 10), -5013);
    EXPECT_EQ(lock(b, 150, 10), noErr);
    EXPECT_EQ(lock(a, 0, 50, true), -5020) << "a sub-range is not the locked range";
    // Named exactly as it was locked, the first range is released; the second lock on 50 to 149
    // stays.
    EXPECT_EQ(lock(a, 0, 100, true), noErr);
    EXPECT_EQ(lock(0, 0, 1), rfNumErr);
    EXPECT_EQ(lock(4000, 0, 1), rfNumErr);
    EXPECT_EQ(lock(a, 0, 0), paramErr);
    EXPECT_EQ(lock(a, 0, -2), paramErr);
    EXPECT_EQ(lock(a, 2000, -1), noErr) << "-1: to the end of the file";
    // The file has only 1000 bytes, but a lock with count -1 has no upper end, so it covers byte
    // 1000000 too.
    EXPECT_EQ(lock(b, 1000000, 1), -5013);
    /* The pool runs out, and closing a path gives its locks back. */
    ASSERT_EQ(hfs_init_lock(300), noErr);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(lock(a, i * 2, 1), noErr) << i;
    // This range overlaps none of the others, so the refusal is due to the pool alone: the loop
    // took bytes 0, 2, 4 up to 598 with one lock each.
    EXPECT_EQ(lock(a, 1000, 1), -5015);
    ASSERT_EQ(FSClose(a), noErr);
    // Covers all the bytes a had locked, and so succeeds only if closing a removed its locks as
    // well as returning them to the pool.
    EXPECT_EQ(lock(b, 0, 1000), noErr);
    /* The File Manager's own call accepts without reaching the pool. */
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = b;
    pb.ioParam.ioReqCount = 10;
    EXPECT_EQ(PBLockRangeSync(&pb), noErr);
    ASSERT_EQ(FSClose(b), noErr);
}

/* ---- Damaged images ------------------------------------------------------------- */

/* A volume mounted as the program starts and put away as it quits (every
 * volume flushed, then unmounted) with nothing changed on it is left byte
 * for byte as it was; so is a damaged one, which is mounted read-only
 * instead of being mended. The first change is written as before. */
TEST_F(HfsTest, AVolumeNothingChangedIsNeverWritten)
{
    hformat(image_, 4096);
    write_file(dir_.file("one"), pattern(5000, 3));
    int status = 0;
    std::string out = hfs("hmount '" + image_ + "' && hmkdir Sub && hcopy -r '" + dir_.file("one") +
                              "' :Sub:one && humount",
                          &status);
    ASSERT_EQ(status, 0) << out;
    const std::string good = read_file(image_);
    auto be = [](const std::string &d, std::size_t at, int n) {
        std::size_t x = 0;
        for (int i = 0; i < n; ++i)
            x = x << 8 | static_cast<unsigned char>(d[at + static_cast<std::size_t>(i)]);
        return x;
    };
    // Byte offset of the catalog file: the first allocation block (at 28) plus the catalog's first
    // extent (at 150) times the blocks in an allocation block (size at 20). If these were 5, 20
    // and 512 bytes, the catalog would begin at block 25, or byte 12800.
    const std::size_t catalog = (be(good, 1024 + 28, 2) + be(good, 1024 + 150, 2) * (be(good, 1024 + 20, 4) / 512)) * 512;
    // Node 0 of the catalog is its header: a 14-byte node descriptor, then the header record,
    // which has the number of the first leaf at offset 10.
    const std::size_t first_leaf = be(good, catalog + 14 + 10, 4);
    ASSERT_GT(first_leaf, 0u);
    struct Case {
        const char *what;
        std::string bytes;
        bool damaged;
    };
    std::vector<Case> cases{{"sound", good, false}};
    {
        std::string d = good;
        /* The first leaf links on to itself. */
        const std::size_t node = catalog + first_leaf * 512;
        for (int i = 0; i < 4; ++i)
            d[node + static_cast<std::size_t>(i)] = static_cast<char>(first_leaf >> (24 - 8 * i));
        cases.push_back({"a leaf loop", d, true});
    }
    {
        std::string d = good;
        // Byte 36 of the master directory block is the length of the volume name, for which there
        // is room for only 27 characters.
        d[1024 + 36] = static_cast<char>(255);
        cases.push_back({"a name length of 255", d, true});
    }
    for (const Case &c : cases) {
        write_file(image_, c.bytes);
        const SInt16 v = mount(image_);
        ASSERT_NE(v, 0) << c.what;
        /* What a start-up and a look at the volume read. */
        CInfoPBRec pb{};
        Str255 name{};
        // Nine steps are more than the root has items, and the bound ends the walk even if the
        // damaged leaf chain kept yielding entries.
        for (SInt16 index = 1; index < 10; ++index) {
            pb.hFileInfo.ioNamePtr = name;
            pb.hFileInfo.ioVRefNum = v;
            pb.hFileInfo.ioDirID = fsRtDirID;
            pb.hFileInfo.ioFDirIndex = index;
            if (PBGetCatInfoSync(&pb) != noErr)
                break;
        }
        HParamBlockRec vol{};
        vol.volumeParam.ioVRefNum = v;
        ASSERT_EQ(PBHGetVInfoSync(&vol), noErr) << c.what;
        EXPECT_EQ((vol.volumeParam.ioVAtrb & 0x0080) != 0, c.damaged) << c.what << ": read-only";
        FSSpec made = spec(v, fsRtDirID, "Made");
        // A damaged volume can still be mounted and looked at, but a change is refused with wPrErr
        // before anything is written.
        EXPECT_EQ(FSpCreate(&made, kCreator, kText, 0), c.damaged ? OSErr{wPrErr} : OSErr{noErr}) << c.what;
        if (!c.damaged) {
            /* Undone, so that only the write of a change is left to see. */
            ASSERT_EQ(FSpDelete(&made), noErr);
        }
        /* Quitting: every volume flushed, then put away. */
        EXPECT_EQ(FlushVol(nullptr, v), noErr) << c.what;
        ASSERT_EQ(UnmountVol(nullptr, v), noErr) << c.what;
        // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print two whole
        // images on failure. For the sound volume the test is reversed: a file was created and
        // deleted, and that must have left a trace on the disk.
        if (c.damaged)
            EXPECT_TRUE(read_file(image_) == c.bytes) << c.what << ": the image was written";
        else
            EXPECT_FALSE(read_file(image_) == c.bytes) << "a change was not written";
    }
    /* Mounted and put away with no change at all. */
    write_file(image_, good);
    const SInt16 v = mount(image_);
    ASSERT_NE(v, 0);
    FSSpec one = spec(v, 0, ":Sub:one");
    // Opening and reading a file counts as no change, so the image must still be identical after
    // the flush and the unmount.
    EXPECT_EQ(read_fork(one, false), pattern(5000, 3));
    EXPECT_EQ(FlushVol(nullptr, v), noErr);
    ASSERT_EQ(UnmountVol(nullptr, v), noErr);
    EXPECT_TRUE(read_file(image_) == good) << "the image was written";
    const std::string listing = hls_all(image_);
    EXPECT_NE(listing.find("one"), std::string::npos) << listing;
    expect_sound(image_);
}

TEST_F(HfsTest, DamagedImagesAreRefusedWithoutWriting)
{
    hformat(image_, 4096);
    const std::string good = read_file(image_);
    auto set16 = [](std::string &d, std::size_t at, unsigned v) {
        d[at] = static_cast<char>(v >> 8);
        d[at + 1] = static_cast<char>(v);
    };
    const std::size_t ab = static_cast<unsigned char>(good[1024 + 20]) << 24 |
                           static_cast<unsigned char>(good[1024 + 21]) << 16 |
                           static_cast<unsigned char>(good[1024 + 22]) << 8 | static_cast<unsigned char>(good[1024 + 23]);
    const std::size_t start = (static_cast<unsigned char>(good[1024 + 28]) << 8 | static_cast<unsigned char>(good[1024 + 29]));
    const std::size_t ct = (static_cast<unsigned char>(good[1024 + 150]) << 8 | static_cast<unsigned char>(good[1024 + 151]));
    const std::size_t catalog = (start + ct * (ab / 512)) * 512;
    std::vector<std::pair<std::string, std::string>> images;
    {
        // Cut to 1636 bytes: the master directory block is complete, but the bitmap and the trees
        // it points to are mostly or wholly missing.
        std::string d = good.substr(0, 3 * 512 + 100);
        images.push_back({"truncated", d});
    }
    {
        std::string d = good;
        // The allocation block size has four bytes, so two calls clear it. A size of zero must be
        // caught before anything is divided by it.
        set16(d, 1024 + 20, 0);
        set16(d, 1024 + 22, 0);
        images.push_back({"no allocation block size", d});
    }
    {
        std::string d = good;
        // The last two bytes of a node hold the offset of its first record, which normally is 14,
        // right after the node descriptor.
        set16(d, catalog + 512 - 2, 300);
        images.push_back({"catalog header offset", d});
    }
    {
        std::string d = good;
        /* The catalog's root leaf says it holds 200 records. */
        set16(d, catalog + 512 + 10, 200);
        // Node 1 follows the header in the catalog, and its record count is at offset 10. 200
        // records would need 402 bytes for their offsets alone, leaving too little of the 512 for
        // the records.
        images.push_back({"records past the node", d});
    }
    {
        std::string d = good;
        /* The catalog's header names itself as the root. */
        d[catalog + 14 + 2] = 0;
        d[catalog + 14 + 3] = 0;
        d[catalog + 14 + 4] = 0;
        d[catalog + 14 + 5] = 0;
        // The root's number is now 0, which is the header node, so a search would start in a node
        // that has no catalog records.
        images.push_back({"root at the header", d});
    }
    for (auto &[what, bytes] : images) {
        write_file(image_, bytes);
        init_fs("");
        SInt16 number = 0;
        const OSErr made = lg_foreign_make_drive(image_.c_str(), &number, &hfs_vector);
        // Either step may refuse the image, the making of the drive or the mounting. In both cases
        // the file must stay as it was, although the HFS layer was named as the format, which
        // creates an image when there is none.
        if (made == noErr) {
            SInt16 v = 0;
            EXPECT_NE(lg_file_pb_mount_volume(number, &v), noErr) << what;
        }
        EXPECT_EQ(read_file(image_), bytes) << what << ": nothing written";
    }
    /* A partition map whose count is huge. */
    std::string map(64 * 512, '\0');
    map[512] = 'P';
    map[513] = 'M';
    map[512 + 4] = static_cast<char>(0x7F);
    // Together with the line before, the count is 0x7FFFFFFF entries, in an image of just 64
    // blocks. Reading the map has to stop at the end of the image.
    map[512 + 5] = map[512 + 6] = map[512 + 7] = static_cast<char>(0xFF);
    write_file(image_, map);
    init_fs("");
    SInt16 number = 0;
    // The PM signature is enough to make it a drive; the bad map shows only when a volume is to be
    // mounted from it.
    ASSERT_EQ(lg_foreign_make_drive(image_.c_str(), &number, nullptr), noErr);
    SInt16 v = 0;
    EXPECT_NE(lg_file_pb_mount_volume(number, &v), noErr);
    EXPECT_EQ(read_file(image_), map);
}

} // namespace
} // namespace lorvo_test
