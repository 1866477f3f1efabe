/* What the File Manager asks of the managers above it: each sets its hook
 * when it is linked into a program, and an empty hook answers as a program
 * without that manager would. */
#ifndef LORVO_FILES_FILE_HOOKS_H
#define LORVO_FILES_FILE_HOOKS_H

#include <mac/MacTypes.h>

struct FSSpec;

/* The Device Manager, offered every name beginning with '.' that PBOpen
 * gets: noErr and the driver's reference number, or an error and the name
 * is opened as a file. Empty: fnfErr, no driver of that name. */
extern OSErr (*lg_file_open_driver_hook)(ConstStr255Param name, SInt16 *refNum);

/* The Device Manager, offered every negative reference number PBClose
 * gets: noErr when a driver was closed, else the number is closed as a
 * file's. Empty: unitEmptyErr, no driver under that number. */
extern OSErr (*lg_file_close_driver_hook)(SInt16 refNum);

/* The Event Manager, told that a diskette was put in a drive (a disk
 * event is posted). Empty: noErr, no one to tell. */
extern OSErr (*lg_file_disk_inserted_hook)(SInt16 drive_number);

/* Standard File's choice of an application or a document (see
 * lg_file_app_dialog). Empty: false, as cancelled. */
extern bool (*lg_file_app_dialog_hook)(ConstStr255Param prompt, FSSpec *chosen);

/* The dialogs of a diskette without a volume (see
 * lg_file_badmount_dialog). Empty: the mount's error, unchanged. */
extern OSErr (*lg_file_badmount_dialog_hook)(SInt16 drive_number, OSErr error);

#endif
