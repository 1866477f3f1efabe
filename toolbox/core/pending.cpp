/* Calls of the core services that are declared but not built yet: each stops
 * the program naming itself. This file shrinks as they land. */
#include "toolbox/core/base.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/toolutils.h"

/* The cursor cache needs GUI cursors, which the GUI layer does not make
 * yet. */
void lg_util_set_gui_cursor(const Cursor *)
{
    lg_error("%s is not built yet", "lg_util_set_gui_cursor");
}

void lg_util_cursor_free()
{
    lg_error("%s is not built yet", "lg_util_cursor_free");
}

