/* The Disk Initialization package (_Pack2): every drive operation is the
 * file system's, through the drive's own table; verifying has nothing to
 * check on an emulated drive. */
#include "toolbox/ui/packages.h"

#include "toolbox/files/file_manager.h"

namespace {

Point badmount_where{-1, -1};

} // namespace

SInt16 lg_package_dibadmount(Point where, UInt32 evtMessage)
{
    badmount_where = where;
    return lg_file_badmount(evtMessage);
}

Point lg_package_badmount_where()
{
    return badmount_where;
}

void lg_package_diload() {}

void lg_package_diunload() {}

OSErr lg_package_diformat(SInt16 drvNum)
{
    return lg_file_format_drive(drvNum);
}

OSErr lg_package_diverify(SInt16)
{
    return noErr;
}

OSErr lg_package_dizero(SInt16 drvNum, ConstStr255Param volName)
{
    return lg_file_zero_drive(drvNum, volName);
}
