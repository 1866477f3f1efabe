/* Calls of the File Manager that the volumes already make but that are not
 * built yet: each stops the program naming itself. This file shrinks as
 * they land.
 *
 * HFS volumes come later: until then the HFS table recognises no path, so
 * no drive is ever made with it, and every other slot stops. */
#include "toolbox/files/fs_records.h"

#include "toolbox/core/base.h"

/* The Event Manager's queue, which a new drive's disk-inserted event goes
 * to once start-up is over. */
OSErr lg_event_post_disk_inserted(SInt16)
{
    lg_error("%s is not built yet", "lg_event_post_disk_inserted");
}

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
