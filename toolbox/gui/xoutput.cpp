/* Whether Xlib still holds output for the server. Xlib offers no public
 * call for it, so this file alone reads the display record's buffer
 * pointers. */
#include <X11/Xlibint.h>

bool gui_output_empty(Display *display)
{
    return display->bufptr == display->buffer;
}
