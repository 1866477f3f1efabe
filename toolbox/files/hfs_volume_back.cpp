/* The alert that asks for an HFS volume's medium when its image has gone
 * from under the program: it names the volume and offers Retry and Cancel.
 * The caller checks the medium again after Retry and asks once more when
 * it is still not the right one. */
#include "toolbox/files/fs_records.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/hfs_internal.h"

#include <mac/Dialogs.h>
#include <mac/Quickdraw.h>

namespace {

constexpr SInt16 kVolumeBackAlert = -16089;
constexpr SInt16 kRetry = 1;

} // namespace

bool hfs_get_volume_back(SInt16 drive_number)
{
    static const unsigned char kEmpty[1] = {0};
    const VCB *vcb = lg_foreign_vcb_for_vrefnum(lg_file_vrefnum_for_drive(drive_number));
    ParamText(vcb ? vcb->vcbVN : kEmpty, kEmpty, kEmpty, kEmpty);
    InitCursor();
    return CautionAlert(kVolumeBackAlert, nullptr) == kRetry;
}
