/* The emulated disk driver of HFS volumes and its block cache.
 *
 * A drive's Unix file (an image, or a device) is addressed in 512-byte
 * blocks, through its partitions: an Apple partition map gives one record
 * per HFS partition, a plain image one record covering the whole file. The
 * cache keeps three groups of eight blocks, written back when they are
 * reused or when the cache is synchronised, so that a B-tree node and its
 * neighbours move in one transfer. */
#include "toolbox/files/hfs_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/files/disk_layouts.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"

#include <mac/Events.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

hfs_device devices[kLgMaxDrives];

bool full_read(int fd, void *buffer, std::size_t n, off_t at)
{
    auto *p = static_cast<unsigned char *>(buffer);
    while (n > 0) {
        ssize_t got = ::pread(fd, p, n, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        at += got;
    }
    return true;
}

/* A short write is an error: the caller learns that the block did not
 * land. */
bool full_write(int fd, const void *buffer, std::size_t n, off_t at)
{
    const auto *p = static_cast<const unsigned char *>(buffer);
    while (n > 0) {
        ssize_t put = ::pwrite(fd, p, n, at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            std::perror("Write_blk error");
            return false;
        }
        p += put;
        n -= static_cast<std::size_t>(put);
        at += put;
    }
    return true;
}

void ensure_volume_existence(hfs_device *dev, SInt16 drive_number);

/* The partition of a volume address, on a drive whose medium is the
 * mounted volume's (checked now and then). */
hfs_partition *partition_of(UInt32 volume, hfs_device **dev_out)
{
    hfs_device *dev = hfs_device_of(hfs_address_drive(volume));
    if (dev && dev->volume)
        ensure_volume_existence(dev, hfs_address_drive(volume));
    if (!dev || !dev->open || dev->fd < 0)
        return nullptr;
    const UInt32 index = volume & 0xF;
    if (index == 0 || index > dev->partition_count)
        return nullptr;
    hfs_partition *p = &dev->parts[index - 1];
    if (!p->used || p->sequence != ((volume >> 16) & 0xFF))
        return nullptr;
    *dev_out = dev;
    return p;
}

/* Blocks [block, block + count) of the partition, bounded as a whole. */
bool in_partition(const hfs_partition *p, UInt32 block, UInt32 count)
{
    return count > 0 && block < p->count && count <= p->count - block;
}

int transfer(UInt32 volume, UInt32 block, void *buffer, UInt32 count, bool write)
{
    hfs_device *dev;
    hfs_partition *p = partition_of(volume, &dev);
    if (!p || !in_partition(p, block, count))
        return -1;
    const off_t at = static_cast<off_t>(dev->offset) +
                     (static_cast<off_t>(p->first) + static_cast<off_t>(block)) * kHfsBlockSize;
    const std::size_t n = static_cast<std::size_t>(count) * kHfsBlockSize;
    if (write)
        return dev->writable && full_write(dev->fd, buffer, n, at) ? 0 : -1;
    return full_read(dev->fd, buffer, n, at) ? 0 : -1;
}

bool open_stream(hfs_device *dev)
{
    char floppy[kLgPathMax];
    lg_floppy_status(floppy, 0);
    dev->fd = -1;
    dev->writable = 0;
    if (floppy[0] && std::strcmp(floppy, dev->path) == 0) {
        /* The floppy layer owns the device; it hands out no stream here. */
        std::FILE *f = lg_floppy_open(dev->path, "r+");
        if (!f)
            f = lg_floppy_open(dev->path, "r");
        if (!f)
            return false;
        dev->fd = ::dup(::fileno(f));
        std::fclose(f);
        dev->writable = 1;
        return dev->fd >= 0;
    }
    dev->fd = ::open(dev->path, O_RDWR | O_CLOEXEC);
    if (dev->fd >= 0) {
        dev->writable = 1;
        return true;
    }
    dev->fd = ::open(dev->path, O_RDONLY | O_CLOEXEC);
    return dev->fd >= 0;
}

void close_stream(hfs_device *dev)
{
    if (dev->fd >= 0)
        ::close(dev->fd);
    dev->fd = -1;
    dev->open = 0;
}

/* Reads block 1 and lays out the drive's partitions. */
int read_partition_table(hfs_device *dev)
{
    struct stat st;
    if (::fstat(dev->fd, &st) != 0)
        return -1;
    const UInt64 file_blocks = static_cast<UInt64>(st.st_size) / kHfsBlockSize;
    unsigned char block[kHfsBlockSize];
    dev->partition_count = 0;
    std::memset(dev->parts, 0, sizeof dev->parts);
    if (file_blocks < 3 || !full_read(dev->fd, block, kHfsBlockSize, kHfsBlockSize))
        return -1;
    const UInt32 whole = file_blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(file_blocks);
    auto add = [&](UInt32 first, UInt32 count, const unsigned char *name) {
        if (dev->partition_count >= kHfsMaxPartitions || first >= whole || count == 0)
            return;
        hfs_partition &p = dev->parts[dev->partition_count++];
        p.used = 1;
        p.index = dev->partition_count;
        p.first = first;
        /* A partition never reaches past the end of the file. */
        p.count = count > whole - first ? whole - first : count;
        if (name) {
            std::memcpy(p.name, name, 32);
            p.name[32] = '\0';
        }
    };
    const UInt16 sig = lg::be16(block);
    if (sig == kHfsSigPartMap) {
        const UInt32 entries = lg::be32(block + 4);
        /* The map cannot hold more entries than the file has blocks. */
        for (UInt32 i = 1; i <= entries && i < whole && i < 256; ++i) {
            if (i > 1 && !full_read(dev->fd, block, kHfsBlockSize, static_cast<off_t>(i) * kHfsBlockSize))
                break;
            if (lg::be16(block) != kHfsSigPartMap)
                break;
            if (std::memcmp(block + 48, "Apple_HFS", 9) == 0)
                add(lg::be32(block + 8), lg::be32(block + 12), block + 16);
        }
    } else if (sig == kHfsSigOldMap) {
        add(lg::be32(block + 4), lg::be32(block + 8), nullptr);
    } else {
        /* A plain volume: the whole file. */
        add(0, whole, nullptr);
    }
    return dev->partition_count ? 0 : -1;
}

void ensure_volume_existence(hfs_device *dev, SInt16 drive_number)
{
    const UInt32 now = TickCount();
    if (dev->open && now - dev->last_check < 300)
        return;
    dev->last_check = now;
    hfs_volume *mounted = dev->volume;
    const UInt32 address = hfs_volume_address_of(mounted);
    /* The check's own read is not checked again. */
    dev->volume = nullptr;
    for (;;) {
        if (!dev->open && open_stream(dev))
            dev->open = 1;
        if (dev->open) {
            unsigned char mdb[kHfsBlockSize];
            if (read_blk(address, 2, mdb, 1) == 0 && lg::load<lg_layout::hfs_mdb>(mdb).cr_date == hfs_volume_created(mounted)) {
                /* Back in the drive: the next change holds it again. */
                break;
            }
            close_stream(dev);
        }
        /* Another medium, or none: the user puts the right one back or
         * gives up, and the transfer then fails. */
        if (!hfs_get_volume_back(drive_number))
            break;
    }
    dev->volume = mounted;
}

/* ---- Cache ------------------------------------------------------------------ */

struct cache_buffer {
    UInt32 group; /* first block, a multiple of 8; 0xFFFFFFFF: none */
    UInt32 volume;
    UInt8 dirty;
    UInt8 mask; /* bit i: block i of the group is present */
    UInt64 used;  /* recency stamp */
    unsigned char data[kHfsGroupBlocks * kHfsBlockSize];
};

cache_buffer *cache = nullptr;
UInt64 cache_clock = 0;
int num_dirtybufs = 0;

/* How many blocks of the group exist in the partition (the last group of
 * a partition may be short). */
UInt32 group_length(UInt32 volume, UInt32 group)
{
    hfs_device *dev;
    hfs_partition *p = partition_of(volume, &dev);
    if (!p || group >= p->count)
        return 0;
    const UInt32 left = p->count - group;
    return left < kHfsGroupBlocks ? left : kHfsGroupBlocks;
}

UInt8 full_mask(UInt32 length)
{
    return static_cast<UInt8>((1u << length) - 1);
}

/* Writes a buffer back; when the missing blocks cannot be read or the
 * write fails, the buffer stays dirty and -1 is answered. */
int syncbuf(cache_buffer *b)
{
    if (!b->dirty)
        return 0;
    const UInt32 length = group_length(b->volume, b->group);
    if (length == 0)
        return -1;
    const UInt8 want = full_mask(length);
    if ((b->mask & want) != want) {
        unsigned char scratch[sizeof b->data];
        if (read_blk(b->volume, b->group, scratch, length) != 0)
            return -1;
        for (UInt32 i = 0; i < length; ++i)
            if (!(b->mask & (1u << i)))
                std::memcpy(b->data + i * kHfsBlockSize, scratch + i * kHfsBlockSize, kHfsBlockSize);
        b->mask = static_cast<UInt8>(b->mask | want);
    }
    if (write_blk(b->volume, b->group, b->data, length) != 0)
        return -1;
    b->dirty = 0;
    --num_dirtybufs;
    return 0;
}

int syncsome(int n)
{
    /* Least recently used first. */
    for (; n > 0;) {
        cache_buffer *oldest = nullptr;
        for (int i = 0; i < kHfsCacheBuffers; ++i)
            if (cache[i].dirty && (!oldest || cache[i].used < oldest->used))
                oldest = &cache[i];
        if (!oldest)
            break;
        if (syncbuf(oldest) != 0)
            return -1;
        --n;
    }
    return n;
}

unsigned char *nget_block(UInt32 volume, UInt32 block, bool read)
{
    if (!cache && initCache() != 0)
        return nullptr;
    const UInt32 group = block & ~(kHfsGroupBlocks - 1);
    const UInt32 length = group_length(volume, group);
    if (length == 0 || block - group >= length)
        return nullptr;
    cache_buffer *b = nullptr;
    for (int i = 0; i < kHfsCacheBuffers && !b; ++i)
        if (cache[i].group == group && cache[i].volume == volume)
            b = &cache[i];
    if (!b) {
        for (int i = 0; i < kHfsCacheBuffers; ++i)
            if (!b || cache[i].used < b->used)
                b = &cache[i];
        if (b->dirty && syncbuf(b) != 0)
            return nullptr;
        b->group = 0xFFFFFFFF;
        b->mask = 0;
        if (read) {
            if (read_blk(volume, group, b->data, length) != 0)
                return nullptr;
            b->mask = full_mask(length);
        }
        b->group = group;
        b->volume = volume;
    }
    b->used = ++cache_clock;
    const UInt32 i = block - group;
    if (!(b->mask & (1u << i))) {
        if (read) {
            unsigned char scratch[sizeof b->data];
            if (read_blk(volume, group, scratch, length) != 0)
                return nullptr;
            for (UInt32 k = 0; k < length; ++k)
                if (!(b->mask & (1u << k)))
                    std::memcpy(b->data + k * kHfsBlockSize, scratch + k * kHfsBlockSize, kHfsBlockSize);
            b->mask = full_mask(length);
        } else {
            b->mask = static_cast<UInt8>(b->mask | (1u << i));
        }
    }
    return b->data + i * kHfsBlockSize;
}

} // namespace

hfs_device *hfs_device_of(SInt16 drive_number)
{
    if (drive_number < 1 || drive_number > kLgMaxDrives)
        return nullptr;
    return &devices[drive_number - 1];
}

OSErr scsi_init(SInt16 drive_number)
{
    hfs_device *dev = hfs_device_of(drive_number);
    lg_drive *drive = lg_foreign_drive_for_number(drive_number);
    if (!dev || !drive)
        lg_error("scsi_drvinit: could not find disk %d", static_cast<int>(drive_number));
    if (dev->open && dev->fd >= 0)
        return noErr;
    dev->path = drive->native_path;
    if (!dev->path || !open_stream(dev))
        return -65; /* offLinErr */
    if (dev->fd < 0)
        return -56;
    dev->open = 1;
    if (read_partition_table(dev) != 0) {
        close_stream(dev);
        return -1;
    }
    dev->last_check = TickCount();
    return noErr;
}

void scsi_close(SInt16 drive_number)
{
    if (hfs_device *dev = hfs_device_of(drive_number)) {
        close_stream(dev);
        dev->volume = nullptr;
        dev->partition_count = 0;
    }
}

int read_blk(UInt32 volume, UInt32 block, void *buffer, UInt32 count)
{
    return transfer(volume, block, buffer, count, false);
}

int write_blk(UInt32 volume, UInt32 block, const void *buffer, UInt32 count)
{
    return transfer(volume, block, const_cast<void *>(buffer), count, true);
}

OSErr scsi_canlock(SInt16 drive_number, UInt32 volume)
{
    unsigned char mdb[kHfsBlockSize];
    OSErr err = noErr;
    if (read_blk(volume, 2, mdb, 1) != 0)
        err = ioErr;
    else if (lg::load<lg_layout::hfs_mdb>(mdb).signature != kHfsSigMdb)
        err = badMDBErr;
    else if (lg::load<lg_layout::hfs_mdb>(mdb).atrb & kHfsAtrbHeld)
        err = -227;
    if (err != noErr)
        if (hfs_device *dev = hfs_device_of(drive_number))
            close_stream(dev);
    return err;
}

static OSErr change_held_bit(UInt32 volume, bool set)
{
    unsigned char mdb[kHfsBlockSize];
    if (read_blk(volume, 2, mdb, 1) != 0)
        return ioErr;
    auto b = lg::load<lg_layout::hfs_mdb>(mdb);
    const UInt16 atrb = b.atrb;
    b.atrb = static_cast<UInt16>(set ? (atrb | kHfsAtrbHeld) : (atrb & ~kHfsAtrbHeld));
    lg::store(mdb, b);
    return write_blk(volume, 2, mdb, 1) == 0 ? OSErr{noErr} : OSErr{ioErr};
}

OSErr scsi_lockvol(SInt16, UInt32 volume)
{
    return change_held_bit(volume, true);
}

OSErr scsi_unlockvol(SInt16, UInt32 volume)
{
    return change_held_bit(volume, false);
}

int scsi_flush(UInt32 volume)
{
    hfs_device *dev = hfs_device_of(hfs_address_drive(volume));
    if (!dev || dev->fd < 0)
        return -1;
    return ::fsync(dev->fd) == 0 || errno == EINVAL ? 0 : -1;
}

int initCache()
{
    if (!cache) {
        cache = new (std::nothrow) cache_buffer[kHfsCacheBuffers];
        if (!cache)
            return -1;
    }
    for (int i = 0; i < kHfsCacheBuffers; ++i) {
        cache[i].group = 0xFFFFFFFF;
        cache[i].volume = 0;
        cache[i].dirty = 0;
        cache[i].mask = 0;
        cache[i].used = 0;
    }
    num_dirtybufs = 0;
    return 0;
}

int read_block(UInt32 volume, UInt32 block, void *out)
{
    unsigned char *p = nget_block(volume, block, true);
    if (!p)
        return -1;
    std::memcpy(out, p, kHfsBlockSize);
    return 0;
}

int write_block(UInt32 volume, UInt32 block, const void *data)
{
    unsigned char *p = nget_block(volume, block, false);
    if (!p)
        return -1;
    std::memcpy(p, data, kHfsBlockSize);
    for (int i = 0; i < kHfsCacheBuffers; ++i)
        if (p >= cache[i].data && p < cache[i].data + sizeof cache[i].data && !cache[i].dirty) {
            cache[i].dirty = 1;
            ++num_dirtybufs;
        }
    return 0;
}

int sync_cache()
{
    if (!cache)
        return 0;
    return syncsome(kHfsCacheBuffers) < 0 ? -1 : 0;
}

void hfs_cache_forget(UInt32 volume)
{
    if (!cache)
        return;
    for (int i = 0; i < kHfsCacheBuffers; ++i)
        if (cache[i].volume == volume && cache[i].group != 0xFFFFFFFF) {
            if (cache[i].dirty)
                --num_dirtybufs;
            cache[i].group = 0xFFFFFFFF;
            cache[i].dirty = 0;
            cache[i].mask = 0;
        }
}

int hfs_cache_dirty_count()
{
    return num_dirtybufs;
}
