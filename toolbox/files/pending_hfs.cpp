/* The HFS file-system table, whose volumes are not built yet: its
 * recogniser finds no HFS volume, and every other operation stops naming
 * itself. A file of its own, so that tests can link their own table. */
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"

namespace {

// Marked noreturn so that the table's lambdas, which promise an OSErr, a UInt32 or a pointer, can
// end in this call without a return statement. That holds only while lg_error does not come back.
[[noreturn]] void hfs_stop(const char *slot)
{
    // The slot text goes in as an argument and not as the format, so a percent sign in it would
    // print as itself.
    lg_error("%s is not built yet", slot);
}

// The one operation besides the initialiser that answers instead of stopping. It ignores the path
// and leaves the second argument's buffer untouched, so a caller has nothing to read there after a
// 0.
int hfs_recognise(const char *, char *)
{
    return 0;
}

} // namespace

// The entries are matched to the fields of foreign_vector by position. Many neighbours share a
// signature, create_file and create_folder for one, so two swapped entries would still compile;
// keep the order of the declaration. The initialiser returns noErr, so starting the table up does
// not stop the program. Captureless lambdas convert to plain function pointers, which is why none
// may capture anything.
const foreign_vector hfs_vector = {
    "HFS (Mac) File System",
    "HFS",
    []() -> OSErr { return noErr; },
    [](const FSSpec *) -> OSErr { hfs_stop("hfs create_file"); },
    [](const FSSpec *) -> OSErr { hfs_stop("hfs create_folder"); },
    [](const FSSpec *) -> OSErr { hfs_stop("hfs delete_file"); },
    [](const FSSpec *) -> OSErr { hfs_stop("hfs delete_folder"); },
    [](const FSSpec *, const FSSpec *) -> OSErr { hfs_stop("hfs exchange_data"); },
    [](const FSSpec *, UInt8, SInt8, Ptr, SInt32) -> UInt32 { hfs_stop("hfs file_open"); },
    [](FCB *, void *, SInt32 *) -> OSErr { hfs_stop("hfs file_read"); },
    [](FCB *, const void *, SInt32 *) -> OSErr { hfs_stop("hfs file_write"); },
    [](FCB *, SInt32, SInt32 *) -> OSErr { hfs_stop("hfs file_allocate"); },
    [](FCB *, UInt32) -> OSErr { hfs_stop("hfs file_set_eof"); },
    [](FCB *) -> OSErr { hfs_stop("hfs file_flush"); },
    [](FCB *) -> OSErr { hfs_stop("hfs file_close"); },
    [](const FSSpec *, UInt8) -> OSErr { hfs_stop("hfs file_lock"); },
    [](const FSSpec *, StringPtr, UInt8) -> OSErr { hfs_stop("hfs file_comment"); },
    [](const FSSpec *, const FSSpec *) -> OSErr { hfs_stop("hfs rename_file"); },
    [](const FSSpec *, SInt16, CInfoPBRec *) -> OSErr { hfs_stop("hfs get_cat_info"); },
    [](const FSSpec *, const CInfoPBRec *) -> OSErr { hfs_stop("hfs set_cat_info"); },
    [](VCB *, lg_drive *, UInt8) -> OSErr { hfs_stop("hfs vol_get_info"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_stop("hfs vol_flush"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_stop("hfs vol_unmount"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_stop("hfs vol_eject"); },
    [](lg_drive *) -> OSErr { hfs_stop("hfs vol_unlock"); },
    [](const char *, SInt16 *) -> OSErr { hfs_stop("hfs make_drive"); },
    [](const char *) -> OSErr { hfs_stop("hfs format_drive"); },
    [](lg_drive *, ConstStr255Param) -> OSErr { hfs_stop("hfs zero_drive"); },
    [](const FSSpec *, char *) -> OSErr { hfs_stop("hfs fsspec_to_native"); },
    [](VCB *, const char *, StringPtr) -> OSErr { hfs_stop("hfs make_full_path"); },
    hfs_recognise,
    [](lg_drive *, const char *) -> const char * { hfs_stop("hfs volume_default_format"); },
    [](const FSSpec *) -> OSErr { hfs_stop("hfs force_fstat"); },
};
