/* Stands in for the File Manager calls that the volumes use but that are not
 * built yet (mounting a drive's volume, the volume-name check, FSMakeFSSpec's
 * neighbours), and for the HFS table, whose volumes come later. Linked in
 * place of the library's pending stops: it defines every symbol they do. */
#include "tests/files/files_test_support.h"

#include "toolbox/core/osutil.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace lorvo_test {

std::vector<std::string> g_mount_calls;
int g_hfs_recognise_calls = 0;

} // namespace lorvo_test

using lorvo_test::g_mount_calls;

OSErr lg_file_pb_mount_volume(SInt16 drive_number, SInt16 *vrefnum)
{
    g_mount_calls.push_back("mount " + std::to_string(drive_number));
    lg_drive *drive = lg_foreign_drive_for_number(drive_number);
    if (!drive)
        return nsDrvErr;
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
        VCB *vcb = reinterpret_cast<VCB *>(q);
        if (vcb->vcbDrvNum == drive_number) {
            if (vrefnum)
                *vrefnum = vcb->vcbVRefNum;
            return volOnLinErr;
        }
    }
    auto *vcb = static_cast<VCB *>(std::calloc(1, sizeof(VCB)));
    vcb->qType = kLgVcbQType;
    vcb->vcbDrvNum = drive_number;
    vcb->vcbVRefNum = static_cast<SInt16>(-drive_number);
    vcb->vcbNxtCNID = 16;
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(vcb), &VCBQHdr);
    OSErr err = lg_foreign_vol_get_info(vcb, drive, 0);
    if (err != noErr) {
        lg_osutil_dequeue(reinterpret_cast<QElemPtr>(vcb), &VCBQHdr);
        std::free(vcb);
        return err;
    }
    if (vrefnum)
        *vrefnum = vcb->vcbVRefNum;
    return noErr;
}

int lg_file_volume_name_unique(ConstStr255Param name)
{
    for (QElemPtr q = VCBQHdr.qHead; q; q = q->qLink) {
        const VCB *vcb = reinterpret_cast<const VCB *>(q);
        if (RelString(vcb->vcbVN, name, false, true) == 0)
            return 0;
    }
    return 1;
}

namespace {

[[noreturn]] void hfs_not_expected(const char *slot)
{
    ADD_FAILURE() << "the HFS table was asked to " << slot;
    std::abort();
}

int fake_hfs_recognise(const char *, char *)
{
    ++lorvo_test::g_hfs_recognise_calls;
    return 0;
}

} // namespace

const foreign_vector hfs_vector = {
    "HFS (Mac) File System",
    "HFS",
    []() -> OSErr { return noErr; },
    [](const FSSpec *) -> OSErr { hfs_not_expected("create_file"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("create_folder"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("delete_file"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("delete_folder"); },
    [](const FSSpec *, const FSSpec *) -> OSErr { hfs_not_expected("exchange_data"); },
    [](const FSSpec *, UInt8, SInt8, Ptr, SInt32) -> UInt32 { hfs_not_expected("file_open"); },
    [](FCB *, void *, SInt32 *) -> OSErr { hfs_not_expected("file_read"); },
    [](FCB *, const void *, SInt32 *) -> OSErr { hfs_not_expected("file_write"); },
    [](FCB *, SInt32, SInt32 *) -> OSErr { hfs_not_expected("file_allocate"); },
    [](FCB *, UInt32) -> OSErr { hfs_not_expected("file_set_eof"); },
    [](FCB *) -> OSErr { hfs_not_expected("file_flush"); },
    [](FCB *) -> OSErr { hfs_not_expected("file_close"); },
    [](const FSSpec *, UInt8) -> OSErr { hfs_not_expected("file_lock"); },
    [](const FSSpec *, StringPtr, UInt8) -> OSErr { hfs_not_expected("file_comment"); },
    [](const FSSpec *, const FSSpec *) -> OSErr { hfs_not_expected("rename_file"); },
    [](const FSSpec *, SInt16, CInfoPBRec *) -> OSErr { hfs_not_expected("get_cat_info"); },
    [](const FSSpec *, const CInfoPBRec *) -> OSErr { hfs_not_expected("set_cat_info"); },
    [](VCB *, lg_drive *, UInt8) -> OSErr { hfs_not_expected("vol_get_info"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_not_expected("vol_flush"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_not_expected("vol_unmount"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_not_expected("vol_eject"); },
    [](lg_drive *) -> OSErr { hfs_not_expected("vol_unlock"); },
    [](const char *, SInt16 *) -> OSErr { hfs_not_expected("make_drive"); },
    [](const char *) -> OSErr { hfs_not_expected("format_drive"); },
    [](lg_drive *, ConstStr255Param) -> OSErr { hfs_not_expected("zero_drive"); },
    [](const FSSpec *, char *) -> OSErr { hfs_not_expected("fsspec_to_native"); },
    [](VCB *, const char *, StringPtr) -> OSErr { hfs_not_expected("make_full_path"); },
    fake_hfs_recognise,
    [](lg_drive *, const char *) -> const char * { hfs_not_expected("volume_default_format"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("force_fstat"); },
};
