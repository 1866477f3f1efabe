/* Message boxes. */
#include "toolbox/gui/gui.h"

#include <cstdio>

/* The display is not opened by anything yet, so the message always takes
 * the form it has without one: a line on the standard error stream. The
 * modal Motif box takes over here once the application's display state
 * exists; until then there is no display to show it on. */
void gui_message(const char *title, const char *text)
{
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
    std::fflush(stderr);
}
