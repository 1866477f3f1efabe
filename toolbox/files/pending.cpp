/* Calls of the File Manager that the volumes already make but that are not
 * built yet: each stops the program naming itself. This file shrinks as
 * they land.
 */
#include "toolbox/files/fs_records.h"
#include "toolbox/files/hfs_internal.h"

#include "toolbox/core/base.h"

/* The initialise dialogs of a diskette that holds no volume. */
OSErr lg_file_badmount_dialog(SInt16, OSErr)
{
    lg_error("%s is not built yet", "lg_file_badmount_dialog");
}

/* The Standard File dialog that asks for an application or a document, with
 * its dialog hook. The File Manager's tests link a stand-in for the dialog,
 * which takes the place of this weak stop. */
[[gnu::weak]] bool lg_file_app_dialog(ConstStr255Param, FSSpec *)
{
    lg_error("%s is not built yet", "lg_file_app_dialog");
}

SInt16 lg_file_appfiledlghook(SInt16, void *)
{
    lg_error("%s is not built yet", "lg_file_appfiledlghook");
}
