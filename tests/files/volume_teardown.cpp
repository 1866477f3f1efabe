/*
 * Empties the File Manager's two global queues: first the volumes in VCBQHdr, then whatever drives
 * remain in DrvQHdr.
 */
#include "tests/files/volume_teardown.h"

#include "toolbox/files/files_internal.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lorvo_test {

void unmount_all_volumes()
{
    while (VCBQHdr.qHead) {
        VCB *vcb = reinterpret_cast<VCB *>(VCBQHdr.qHead);
        lg_drive *drive = lg_foreign_drive_for_number(vcb->vcbDrvNum);
        // A volume with no foreign drive skips the unmount but is still unlinked and freed below.
        if (drive) {
            EXPECT_EQ(lg_foreign_vol_unmount(vcb, drive), noErr);
        }
        // Unlinked before it is freed, so that qHead never points at released memory.
        lg_osutil_dequeue(reinterpret_cast<QElemPtr>(vcb), &VCBQHdr);
        DisposePtr(reinterpret_cast<Ptr>(vcb));
    }
    /* Drives made without a volume. */
    while (DrvQHdr.qHead) {
        lg_drive *d = lg_drive_of(reinterpret_cast<DrvQEl *>(DrvQHdr.qHead));
        lg_osutil_dequeue(reinterpret_cast<QElemPtr>(&d->el), &DrvQHdr);
        // Reads the number out of d, so it must come before d is freed.
        lg_foreign_dispose_drivenum(d->el.dQDrive);
        std::free(d->native_path);
        std::free(d->canonical_path);
        std::free(d);
    }
}

} // namespace lorvo_test
