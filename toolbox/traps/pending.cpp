/* Glue whose work depends on a record that its manager has not laid out yet.
 * Each stops the program naming itself; this file shrinks to nothing as the
 * records land.
 *
 * DialogCut, DialogCopy, DialogPaste and DialogDelete read the dialog
 * record's editField and textH, which follow the window record, which
 * begins with the window's port: they can be written once the graphics
 * port and the window and dialog records have their native layout. Each
 * then calls TECut, TECopy, TEPaste or TEDelete on textH when the dialog is
 * not nil and editField is 0 or more, and does nothing otherwise. */
#include <mac/Dialogs.h>

#include "toolbox/core/base.h"

void DialogCut(DialogPtr)
{
    lg_error("DialogCut: the dialog record is not laid out yet");
}

void DialogCopy(DialogPtr)
{
    lg_error("DialogCopy: the dialog record is not laid out yet");
}

void DialogPaste(DialogPtr)
{
    lg_error("DialogPaste: the dialog record is not laid out yet");
}

void DialogDelete(DialogPtr)
{
    lg_error("DialogDelete: the dialog record is not laid out yet");
}
