/* The floating mark of a window, not built yet (it comes with the Window
 * Manager): it stops the program naming itself. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

void lg_darudivo_floating_window(WindowPtr, Boolean)
{
    lg_error("%s is not built yet", "lg_darudivo_floating_window");
}
