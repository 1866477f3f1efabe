/* The Window Manager's side of a GUI click, not built yet (it comes with
 * the Window Manager, issue 38): it stops the program naming itself. Kept in
 * an object of its own so that a test can link a fake of it alone. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

void lg_window_mouse(void *, UInt32, SInt16, SInt16, std::intptr_t)
{
    lg_error("%s is not built yet", "lg_window_mouse");
}
