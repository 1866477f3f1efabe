/* The File Manager's in-memory records: file control blocks, volume control
 * blocks, drive records and working directories, the operation table that
 * every file system fills (foreign_vector), and the file-system switch that
 * finds a volume's table and calls it.
 *
 * The records are native: fields in the Mac order, each at its own width and
 * alignment, addresses pointer-sized. Their sizes are what sizeof says. */
#ifndef LORVO_FILES_FS_RECORDS_H
#define LORVO_FILES_FS_RECORDS_H

#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/OSUtils.h>

#include <cstddef>
#include <cstdint>

/* ---- Volume control block -------------------------------------------- */

struct VCB {
    QElemPtr qLink;
    SInt16 qType;
    SInt16 vcbFlags; /* bit 15: modified since the last flush */
    UInt16 vcbSigWord;
    UInt32 vcbCrDate;
    UInt32 vcbLsMod;
    UInt16 vcbAtrb;
    UInt16 vcbNmFls;
    SInt16 vcbVBMSt;
    SInt16 vcbAllocPtr;
    UInt16 vcbNmAlBlks;
    SInt32 vcbAlBlkSiz;
    SInt32 vcbClpSiz;
    SInt16 vcbAlBlSt;
    UInt32 vcbNxtCNID;
    UInt16 vcbFreeBks;
    Str27 vcbVN;
    SInt16 vcbDrvNum;
    SInt16 vcbDRefNum;
    SInt16 vcbFSID;
    SInt16 vcbVRefNum;
    Ptr vcbMAdr;
    Ptr vcbBufAdr;
    SInt16 vcbMLen;
    SInt16 vcbDirIndex;
    SInt16 vcbDirBlk;
    UInt32 vcbVolBkUp;
    UInt16 vcbVSeqNum;
    SInt32 vcbWrCnt;
    SInt32 vcbXTClpSiz;
    SInt32 vcbCTClpSiz;
    UInt16 vcbNmRtDirs;
    SInt32 vcbFilCnt;
    SInt32 vcbDirCnt;
    SInt32 vcbFndrInfo[8];
    UInt16 vcbVCSize;
    UInt16 vcbVBMCSiz;
    UInt16 vcbCtlCSiz;
    UInt16 vcbXTAlBlks;
    UInt16 vcbCTAlBlks;
    SInt16 vcbXTRef;
    SInt16 vcbCTRef;
    Ptr vcbCtlBuf;
    SInt32 vcbDirIDM;
    SInt16 vcbOffsM;
};
typedef VCB *VCBPtr;

enum : SInt16 { kLgVcbQType = 5 };
enum : UInt16 {
    kLgVcbFlagModified = 0x8000,
    kLgVcbHardwareLock = 0x0080,
    kLgVcbFilesOpen = 0x0040,
    kLgVcbSoftwareLock = 0x8000,
    /* Line ends of TEXT files on a Unix volume. */
    kLgVcbTranslateText = 0x0100,
    kLgVcbAskTranslate = 0x0200,
    kLgVcbTranslateAnyCreator = 0x0400,
};

/* ---- Drives ------------------------------------------------------------ */

struct DrvQEl {
    QElemPtr qLink;
    SInt16 qType;
    SInt16 dQDrive;
    SInt16 dQRefNum;
    SInt16 dQFSID;
    UInt16 dQDrvSz;
    UInt16 dQDrvSz2;
};

struct foreign_vector;

/* A drive: the Mac drive-queue element with the four status bytes in front
 * and the emulation's fields behind; the file system that made it may
 * extend it (the Unix drive does). */
struct lg_drive {
    UInt8 status[4];
    DrvQEl el;
    const foreign_vector *vector;
    char *native_path;    /* owned */
    char *canonical_path; /* owned; set once by the switch */
};

enum : std::size_t {
    kLgDriveWriteProtected = 0,
    kLgDriveDiskInPlace = 1,
    kLgDriveKeep = 2, /* bit 0: keep the drive when its volume is unmounted */
    kLgDriveSides = 3,
};
enum : UInt8 { kLgDiskNonEjectable = 8 };
enum : SInt16 { kLgMaxDrives = 32 };

/* The drive of a queue element. */
lg_drive *lg_drive_of(DrvQEl *el);
/* The drive with that number on DrvQHdr, or nil. */
lg_drive *lg_foreign_drive_for_number(SInt16 drive_number);
/* The VCB with that vRefNum on VCBQHdr, or nil. */
VCB *lg_foreign_vcb_for_vrefnum(SInt16 vrefnum);

/* ---- File control blocks ----------------------------------------------- */

struct FCB {
    UInt32 fcbFlNm; /* file number; kLgFcbFree when the FCB is free */
    UInt16 fcbFlags;
    UInt16 fcbSBlk; /* byte offset of the fork inside its native file */
    UInt32 fcbEOF;
    UInt32 fcbPLen;
    UInt32 fcbCrPs;
    VCB *fcbVPtr;
    Ptr fcbBfAdr;
    UInt16 fcbFlPos;
    UInt32 fcbClmpSize;
    Ptr fcbBTCBPtr;
    UInt8 fcbExtRec[12];
    OSType fcbFType;
    UInt32 fcbNative; /* the file system's handle of the open fork; 0 once closed */
    UInt32 fcbDirID;
    Str63 fcbCName;
};

enum : UInt32 { kLgFcbFree = 0xFFFFFFFF };
enum : UInt16 {
    kLgFcbWritten = 0x8000,
    kLgFcbLocked = 0x2000,
    kLgFcbSharedWrite = 0x1000,
    kLgFcbResource = 0x0200,
    kLgFcbWriteAccess = 0x0100,
};

/* The table begins with a header whose first word holds the table's length
 * in bytes, header included; it is as long as an FCB's alignment needs, so
 * that every FCB stands aligned. A refNum is an FCB's byte offset. */
constexpr std::size_t kLgFcbHeaderSize = alignof(FCB) > 4 ? alignof(FCB) : 4;
constexpr int kLgFcbInitialCount = 40;
constexpr std::size_t kLgFcbTableLimit = 32535;

void lg_file_fcb_init();
FCB *lg_file_fcb_new(SInt16 *refnum);
void lg_file_fcb_dispose(FCB *fcb);
OSErr lg_file_fcb_get_from_refnum(SInt16 refnum, FCB **fcb);
FCB *lg_file_fcb_get_from_index(SInt16 index, SInt16 vrefnum, SInt16 *refnum);

/* ---- Working directories ------------------------------------------------- */

enum : int { kLgWdTableSize = 4000, kLgWdMaxIndex = 2047 };

void lg_file_wd_init();
/* 0 when no entry with an index the reference number can carry is free. */
SInt16 lg_file_wd_new(SInt16 vrefnum, UInt32 dirid, UInt32 owner);
void lg_file_wd_dispose(SInt16 wdrefnum);
int lg_file_wd_get_info(SInt16 wdrefnum, SInt16 *vrefnum, UInt32 *dirid, UInt32 *owner);
int lg_file_wd_get_indexed_info(SInt16 index, SInt16 *wdrefnum, SInt16 *vrefnum, UInt32 *dirid, UInt32 *owner);

/* ---- Drive numbers ---------------------------------------------------------- */

/* The lowest free number from 1 to 32, 0 when all are taken. */
SInt16 lg_foreign_alloc_drivenum();
void lg_foreign_dispose_drivenum(SInt16 number);

/* ---- The operation table ------------------------------------------------- */

/* Native paths are buffers of kLgPathMax bytes. A catalog spec is an FSSpec
 * naming a file or folder of the table's volume. */
struct foreign_vector {
    const char *long_name;
    const char *short_name;
    OSErr (*init)();
    OSErr (*create_file)(const FSSpec *spec);
    OSErr (*create_folder)(const FSSpec *spec);
    OSErr (*delete_file)(const FSSpec *spec);
    OSErr (*delete_folder)(const FSSpec *spec);
    OSErr (*exchange_data)(const FSSpec *spec1, const FSSpec *spec2);
    /* Permission: 1 read, 2 write, 3 read/write, 4 shared read/write. An
     * image (not nil) is a fork held in memory. 0 when the fork cannot be
     * opened. */
    UInt32 (*file_open)(const FSSpec *spec, UInt8 resource, SInt8 permission, Ptr image, SInt32 image_size);
    OSErr (*file_read)(FCB *fcb, void *buffer, SInt32 *count);
    OSErr (*file_write)(FCB *fcb, const void *buffer, SInt32 *count);
    OSErr (*file_allocate)(FCB *fcb, SInt32 count, SInt32 *actual);
    OSErr (*file_set_eof)(FCB *fcb, UInt32 eof);
    OSErr (*file_flush)(FCB *fcb);
    OSErr (*file_close)(FCB *fcb);
    OSErr (*file_lock)(const FSSpec *spec, UInt8 lock);
    OSErr (*file_comment)(const FSSpec *spec, StringPtr buffer, UInt8 set);
    OSErr (*rename_file)(const FSSpec *spec, const FSSpec *destination);
    OSErr (*get_cat_info)(const FSSpec *spec, SInt16 index, CInfoPBRec *info);
    OSErr (*set_cat_info)(const FSSpec *spec, const CInfoPBRec *info);
    OSErr (*vol_get_info)(VCB *vcb, lg_drive *drive, UInt8 flag);
    OSErr (*vol_flush)(VCB *vcb, lg_drive *drive);
    OSErr (*vol_unmount)(VCB *vcb, lg_drive *drive);
    OSErr (*vol_eject)(VCB *vcb, lg_drive *drive);
    OSErr (*vol_unlock)(lg_drive *drive);
    OSErr (*make_drive)(const char *path, SInt16 *drive_number);
    OSErr (*format_drive)(const char *path);
    OSErr (*zero_drive)(lg_drive *drive, ConstStr255Param name);
    OSErr (*fsspec_to_native)(const FSSpec *spec, char *path);
    OSErr (*make_full_path)(VCB *vcb, const char *path, StringPtr full_path);
    int (*recognise)(const char *path, char *path_out);
    /* With nil: the drive's format string. With a string: sets the format
     * and answers nil. */
    const char *(*volume_default_format)(lg_drive *drive, const char *value);
    OSErr (*force_fstat)(const FSSpec *spec);
};

extern const foreign_vector ux_vector;
extern const foreign_vector hfs_vector;
/* ux_vector, hfs_vector, nil: a table's 1-based place is its file-system
 * number. */
extern const foreign_vector *const foreign_vector_table[];

/* ---- The file-system switch --------------------------------------------- */

const foreign_vector *lg_foreign_vcb_drive(SInt16 vrefnum);

OSErr lg_foreign_init();
OSErr lg_foreign_create_file(const FSSpec *spec);
OSErr lg_foreign_create_folder(const FSSpec *spec);
OSErr lg_foreign_delete_file(const FSSpec *spec);
OSErr lg_foreign_delete_folder(const FSSpec *spec);
OSErr lg_foreign_exchange_data(const FSSpec *spec1, const FSSpec *spec2);
OSErr lg_foreign_file_open(FCB *fcb, SInt8 permission, Ptr image, SInt32 image_size);
/* Why a file system's file_open answered no fork, when it is not that the
 * fork is missing (a full disk making a new one): set by the file system,
 * answered by lg_foreign_file_open. */
extern OSErr lg_foreign_open_error;
OSErr lg_foreign_file_read(FCB *fcb, void *buffer, SInt32 *count);
OSErr lg_foreign_file_write(FCB *fcb, const void *buffer, SInt32 *count);
OSErr lg_foreign_file_allocate(FCB *fcb, SInt32 count, SInt32 *actual);
OSErr lg_foreign_file_set_eof(FCB *fcb, UInt32 eof);
OSErr lg_foreign_file_flush(FCB *fcb);
OSErr lg_foreign_file_close(FCB *fcb);
OSErr lg_foreign_file_lock(const FSSpec *spec, UInt8 lock);
OSErr lg_foreign_file_comment(const FSSpec *spec, StringPtr buffer, UInt8 set);
OSErr lg_foreign_rename_file(const FSSpec *spec, const FSSpec *destination);
OSErr lg_foreign_get_cat_info(const FSSpec *spec, SInt16 index, CInfoPBRec *info);
OSErr lg_foreign_set_cat_info(const FSSpec *spec, const CInfoPBRec *info);
OSErr lg_foreign_vol_get_info(VCB *vcb, lg_drive *drive, UInt8 flag);
OSErr lg_foreign_vol_flush(VCB *vcb, lg_drive *drive);
OSErr lg_foreign_vol_unmount(VCB *vcb, lg_drive *drive);
OSErr lg_foreign_vol_eject(VCB *vcb, lg_drive *drive);
OSErr lg_foreign_vol_unlock(lg_drive *drive);
OSErr lg_foreign_format_drive(lg_drive *drive);
OSErr lg_foreign_zero_drive(lg_drive *drive, ConstStr255Param name);
const char *lg_foreign_volume_default_format(lg_drive *drive, const char *value);
OSErr lg_foreign_force_fstat(const FSSpec *spec);
OSErr lg_foreign_get_fs_info(lg_drive *drive, SInt16 fsid, StringPtr name, const foreign_vector **table);
/* table nil: chosen by the recognisers, then by volumes.default_fs. */
OSErr lg_foreign_make_drive(const char *path, SInt16 *drive_number, const foreign_vector *table);
OSErr lg_foreign_make_full_path(SInt16 vrefnum, const char *path, StringPtr full_path);
int lg_foreign_media_present(lg_drive *drive);
/* The table that volumes.default_fs names, else ux_vector. */
const foreign_vector *lg_foreign_default_table();
/* The expand flag, as lg_foreign_init read it. */
extern UInt8 lg_foreign_expand_path;

OSErr lg_darudivo_fsspec_to_native(const FSSpec *spec, char *path);
OSErr lg_darudivo_native_to_fsspec(const char *path, FSSpec *spec);
OSErr lg_darudivo_native_to_root_fsspec(const char *path, FSSpec *spec);

/* ---- The File Manager layer above (built with the parameter-block calls) --- */

/* Mounts the volume of a drive: 0 or -55 (already mounted) with its
 * vRefNum. */
OSErr lg_file_pb_mount_volume(SInt16 drive_number, SInt16 *vrefnum);
/* 1 when no mounted volume has that name (case-insensitive), else 0. */
int lg_file_volume_name_unique(ConstStr255Param name);

#endif
