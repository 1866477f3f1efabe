/* The Window Manager's conversions between a window's local and device
 * coordinates (they come with the Window Manager's binding to GUI windows),
 * not built yet: each stops the program naming itself. Kept in an object of
 * their own so that a test can link a stand-in of them alone. */
#include "toolbox/ui/control.h"

#include "toolbox/core/base.h"

SInt16 lg_window_local_to_device(WindowPtr, Point, SInt16 *)
{
    lg_error("%s is not built yet", "lg_window_local_to_device");
}

SInt16 lg_window_device_to_local(WindowPtr, Point, SInt16 *)
{
    lg_error("%s is not built yet", "lg_window_device_to_local");
}
