/* Files whose data the program carries in memory (its own resource files),
 * opened read-only on the boot volume under numbers of their own, so that
 * the Resource Manager reads them like any fork. Kept apart from the File
 * Manager's start-up so that linking one does not bring in the other. */
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/Resources.h>

OSErr lg_darudivo_open_in_memory_file(ConstStr255Param name, const UInt8 *data, SInt32 length, Boolean readMap,
                                      SInt16 *refNum)
{
    if (refNum)
        *refNum = 0;
    if (!data || length <= 0)
        return paramErr;
    VCB *vcb = lg_file_boot_vcb();
    if (!vcb)
        return nsvErr;
    SInt16 number = 0;
    FCB *fcb = lg_file_fcb_new(&number);
    if (!fcb)
        return tmfoErr;
    fcb->fcbFlNm = static_cast<UInt32>(lg_file_memory_file_number--);
    fcb->fcbEOF = static_cast<UInt32>(length);
    fcb->fcbPLen = static_cast<UInt32>(length);
    fcb->fcbVPtr = vcb;
    fcb->fcbFlags = static_cast<UInt16>(kLgFcbLocked | (readMap ? kLgFcbResource : 0));
    fcb->fcbDirID = fsRtDirID;
    lg_file_pstr_copy(fcb->fcbCName, name, sizeof fcb->fcbCName);
    fcb->fcbFType = 0;
    fcb->fcbClmpSize = static_cast<UInt32>(vcb->vcbClpSiz);
    if (OSErr err = lg_foreign_file_open(fcb, fsRdPerm, reinterpret_cast<Ptr>(const_cast<UInt8 *>(data)), length)) {
        lg_file_fcb_dispose(fcb);
        return err;
    }
    if (refNum)
        *refNum = number;
    if (readMap) {
        if (lg_resource_read_resource_map(number) != number)
            return ResErr;
    }
    return noErr;
}
