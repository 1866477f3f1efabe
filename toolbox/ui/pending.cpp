/* Functions of the user-interface managers that other subsystems already
 * call but whose managers are not built yet. Each stops the program naming
 * itself; this file shrinks as the managers land. */
#include "toolbox/ui/dialog.h"

#include "toolbox/core/base.h"

void lg_dialog_appendditl(DialogPtr, Handle, SInt16)
{
    lg_error("lg_dialog_appendditl: the Dialog Manager is not built yet");
}

SInt32 lg_dialog_countditl(DialogPtr)
{
    lg_error("lg_dialog_countditl: the Dialog Manager is not built yet");
}

void lg_dialog_shortenditl(DialogPtr, SInt16)
{
    lg_error("lg_dialog_shortenditl: the Dialog Manager is not built yet");
}
