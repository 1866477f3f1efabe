/* HFS volumes in disk images and devices: the emulated disk driver over a
 * drive's Unix file (partitions, 512-byte blocks), the small write-back
 * block cache, byte-range locks, and the volume engine (master directory
 * block, allocation bitmap, extents and catalog B-trees). */
#ifndef LORVO_FILES_HFS_INTERNAL_H
#define LORVO_FILES_HFS_INTERNAL_H

#include "toolbox/files/fs_records.h"

#include <cstddef>
#include <cstdint>

/* ---- Disk driver -------------------------------------------------------- */

enum : UInt32 { kHfsBlockSize = 512, kHfsGroupBlocks = 8 };
enum : int { kHfsMaxPartitions = 15, kHfsCacheBuffers = 3 };
enum : UInt16 {
    kHfsSigMdb = 0x4244,       /* 'BD' */
    kHfsSigPartMap = 0x504D,   /* 'PM' */
    kHfsSigOldMap = 0x5453,    /* 'TS' */
    kHfsSigDriver = 0x4552,    /* 'ER' */
    kHfsAtrbHeld = 0x0020,     /* another program has the volume mounted */
    kHfsAtrbUnmounted = 0x0100 /* cleanly unmounted */
};

struct hfs_partition {
    UInt8 used;
    UInt8 sequence; /* changes at every mount, so stale cached blocks never match */
    UInt8 index;    /* 1-based among the drive's HFS partitions */
    UInt32 first;
    UInt32 count;
    char name[33];
};

struct hfs_volume;

/* One record per drive number (1 to 32). */
struct hfs_device {
    UInt8 open;
    int fd;
    UInt64 offset;
    UInt8 writable;
    hfs_volume *volume; /* set while a volume is mounted from the drive */
    char *path;         /* the drive's native path (not owned) */
    UInt32 last_check;
    UInt8 partition_count;
    hfs_partition parts[kHfsMaxPartitions];
};

/* A volume address: bits 0-3 the partition index, bits 4-9 the drive
 * number, bits 16-23 the partition's sequence byte. */
inline UInt32 hfs_volume_address(SInt16 drive, UInt8 index, UInt8 sequence)
{
    return (static_cast<UInt32>(sequence) << 16) | ((static_cast<UInt32>(drive) & 0x3F) << 4) | (index & 0xF);
}
inline SInt16 hfs_address_drive(UInt32 address)
{
    return static_cast<SInt16>((address >> 4) & 0x3F);
}

hfs_device *hfs_device_of(SInt16 drive_number);
/* Opens the drive's file ("r+" or else read-only) and reads its partition
 * table: 0, -56 without a stream, -65 when the file cannot be opened, -1
 * when it holds no HFS partition. */
OSErr scsi_init(SInt16 drive_number);
void scsi_close(SInt16 drive_number);
/* count blocks straight to or from the partition: 0 or -1. */
int read_blk(UInt32 volume, UInt32 block, void *buffer, UInt32 count);
int write_blk(UInt32 volume, UInt32 block, const void *buffer, UInt32 count);
/* The master directory block's attribute checks: -60 not HFS, -227 held by
 * another program, -36 I/O; the stream is closed on error. */
OSErr scsi_canlock(SInt16 drive_number, UInt32 volume);
OSErr scsi_lockvol(SInt16 drive_number, UInt32 volume);
OSErr scsi_unlockvol(SInt16 drive_number, UInt32 volume);
int scsi_flush(UInt32 volume);

int initCache();
/* 0 or -1. */
int read_block(UInt32 volume, UInt32 block, void *out);
int write_block(UInt32 volume, UInt32 block, const void *data);
/* Writes every dirty buffer back: 0, or -1 when one could not be written
 * (it stays dirty). */
int sync_cache();
/* Drops the buffers of a volume (after they were written back). */
void hfs_cache_forget(UInt32 volume);
int hfs_cache_dirty_count();

/* ---- Byte-range locks ---------------------------------------------------- */

OSErr hfs_init_lock(int count);
OSErr hfs_pblockrange(ParmBlkPtr pb);
OSErr hfs_pbunlockrange(ParmBlkPtr pb);
void clear_locks(SInt16 refnum);

/* ---- The user interface --------------------------------------------------- */

/* Asks the user to put the volume's medium back: true once it is back,
 * false when the user gives up. */
bool hfs_get_volume_back(SInt16 drive_number);

/* ---- Drives ----------------------------------------------------------------- */

struct hfs_idmap;

struct hfs_drive {
    lg_drive d;
    VCB image;
    /* The catalog-ID map, where a Unix drive keeps its layout number. */
    hfs_idmap *idmap;
};

hfs_drive *hfs_drive_for_vrefnum(SInt16 vrefnum);
void hfs_idmap_put(SInt16 vrefnum, UInt32 parent, ConstStr255Param name, UInt32 id);
int hfs_idmap_get(SInt16 vrefnum, UInt32 *parent, StringPtr name, UInt32 id);
void hfs_idmap_remove(SInt16 vrefnum, UInt32 id);
void hfs_idmap_clear(SInt16 vrefnum);

/* ---- Blank volumes ------------------------------------------------------- */

/* Writes an empty HFS volume of that name over blocks [0, count) of the
 * partition: 0, -36 on a failed write, -50 for a partition too small. */
OSErr hfs_make_blank_volume(UInt32 volume, UInt32 count, ConstStr255Param name);

/* ---- Volume engine ----------------------------------------------------------- */

OSErr hfs_mount(SInt16 drive_number, hfs_volume **out);
/* Writes the master directory block, the bitmap and the cache back. */
OSErr hfs_flush(hfs_volume *v);
/* Flushes (marking the volume cleanly unmounted), releases the lock on the
 * medium and forgets the volume. */
OSErr hfs_unmount(hfs_volume *v);
void hfs_fill_vcb(hfs_volume *v, VCB *vcb);
/* Drops what a drive number's device held, without writing. */
void hfs_forget_device(SInt16 drive_number);
UInt32 hfs_volume_address_of(const hfs_volume *v);
/* The creation date, which tells one medium from another. */
UInt32 hfs_volume_created(const hfs_volume *v);

#endif
