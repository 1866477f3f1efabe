/* The Window Manager's start-up comes with the Window Manager itself; until
 * then it stops the program naming itself. Kept in an object of its own so
 * that the real one replaces it alone. */
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"

void lg_window_initwindows()
{
    lg_error("%s is not built yet", "lg_window_initwindows");
}
