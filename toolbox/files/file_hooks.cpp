/* The File Manager's hooks and their answers without the managers above. */
#include "toolbox/files/file_hooks.h"

#include <mac/Devices.h>
#include <mac/Files.h>

namespace {

// Gives the five hook pointers the functions they start with, so a caller can go through a hook
// without testing it for null. The first two answer with errors, which leaves the name or number
// to be handled as a file's.
OSErr no_driver(ConstStr255Param, SInt16 *)
{
    return fnfErr;
}

OSErr no_driver_open(SInt16)
{
    return unitEmptyErr;
}

OSErr no_one_told(SInt16)
{
    return noErr;
}

bool cancelled(ConstStr255Param, FSSpec *)
{
    return false;
}

OSErr unchanged(SInt16, OSErr error)
{
    return error;
}

} // namespace

OSErr (*lg_file_open_driver_hook)(ConstStr255Param name, SInt16 *refNum) = no_driver;
OSErr (*lg_file_close_driver_hook)(SInt16 refNum) = no_driver_open;
OSErr (*lg_file_disk_inserted_hook)(SInt16 drive_number) = no_one_told;
bool (*lg_file_app_dialog_hook)(ConstStr255Param prompt, FSSpec *chosen) = cancelled;
OSErr (*lg_file_badmount_dialog_hook)(SInt16 drive_number, OSErr error) = unchanged;
