/* Fuzz target of HFS images: an input is a sparse image (a big-endian
 * count of 512-byte blocks, at most 8,192, then any number of records of a
 * big-endian block number and the block's 512 bytes; every other block is
 * zeros). The image is written to a file, recognised, mounted, listed,
 * read, changed a little and put away: a damaged image is refused or
 * answers errors, never crashes. */
#include "toolbox/core/config.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/startup.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/files/hfs_internal.h"

#include <mac/Files.h>
#include <mac/OSUtils.h>
#include <mac/Traps.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

UInt32 ticks = 0;
UInt32 fuzz_tickcount()
{
    return ++ticks;
}

std::uint32_t be32(const std::uint8_t *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

/* The directory of the image file, made once per process. */
std::string &image_dir()
{
    static std::string dir;
    return dir;
}

/* Every run left its directory and image behind in the temporary folder. */
void remove_image()
{
    const std::string &dir = image_dir();
    if (dir.empty())
        return;
    ::unlink((dir + "/image").c_str());
    ::rmdir(dir.c_str());
}

const std::string &image_path()
{
    static std::string path = [] {
        const char *base = std::getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/lorvo-hfs-fuzz-XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        image_dir() = dir;
        std::atexit(remove_image);
        return dir + "/image";
    }();
    return path;
}

void exercise(SInt16 v)
{
    CInfoPBRec pb{};
    Str255 name{};
    for (SInt16 i = 1; i < 64; ++i) {
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = v;
        pb.hFileInfo.ioDirID = fsRtDirID;
        pb.hFileInfo.ioFDirIndex = i;
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        FSSpec s{};
        if (FSMakeFSSpec(v, fsRtDirID, name, &s) != noErr || (pb.hFileInfo.ioFlAttrib & 0x10))
            continue;
        for (int resource = 0; resource < 2; ++resource) {
            SInt16 refnum = 0;
            if ((resource ? FSpOpenRF(&s, fsRdPerm, &refnum) : FSpOpenDF(&s, fsRdPerm, &refnum)) != noErr)
                continue;
            char buf[4096];
            SInt32 n = sizeof buf;
            FSRead(refnum, &n, buf);
            FSClose(refnum);
        }
    }
    FSSpec made{};
    static unsigned char fresh[] = "\x05" "fresh";
    FSMakeFSSpec(v, fsRtDirID, fresh, &made);
    if (FSpCreate(&made, 0x3F3F3F3F, 0x3F3F3F3F, 0) == noErr) {
        SInt16 refnum = 0;
        if (FSpOpenDF(&made, fsRdWrPerm, &refnum) == noErr) {
            SInt32 n = 3000;
            static char bytes[3000];
            FSWrite(refnum, &n, bytes);
            FSClose(refnum);
        }
        FSpDelete(&made);
    }
}

/* A drive whose volume was never mounted leaves the queue here. */
void drop_drive(SInt16 number)
{
    lg_drive *d = lg_foreign_drive_for_number(number);
    if (!d)
        return;
    if (d->vector == &hfs_vector)
        hfs_forget_device(number);
    lg_osutil_dequeue(reinterpret_cast<QElemPtr>(&d->el), &DrvQHdr);
    lg_foreign_dispose_drivenum(number);
    std::free(d->native_path);
    std::free(d->canonical_path);
    std::free(d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool started = false;
    if (!started) {
        started = true;
        lg_darudivo_pre_init();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&fuzz_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
        lg_base_set_values(kLgCatVolumes, kLgVolPath, "", 0);
        if (InitFS() != noErr)
            std::abort();
    }
    if (size < 4)
        return 0;
    const std::uint32_t count = be32(data);
    if (count > 8192)
        return 0;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(count) * 512, 0);
    for (std::size_t at = 4; at + 4 + 512 <= size; at += 4 + 512) {
        const std::uint32_t block = be32(data + at);
        if (block < count)
            std::memcpy(image.data() + static_cast<std::size_t>(block) * 512, data + at + 4, 512);
    }
    const std::string &path = image_path();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size()))
        std::abort();
    ::close(fd);
    SInt16 number = 0, v = 0;
    if (lg_foreign_make_drive(path.c_str(), &number, nullptr) != noErr)
        return 0;
    lg_drive *d = lg_foreign_drive_for_number(number);
    if (!d || d->vector != &hfs_vector || lg_file_pb_mount_volume(number, &v) != noErr) {
        drop_drive(number);
        return 0;
    }
    exercise(v);
    /* Unmounting takes the drive away with the volume. */
    if (UnmountVol(nullptr, v) != noErr)
        drop_drive(number);
    return 0;
}
