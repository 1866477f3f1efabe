/* The GUI layer's one state record, in an object of its own: the message
 * box reads it without pulling in the rest of the application. */
#include "toolbox/gui/xapp.h"

GuiGlobals gui_globals;
GuiLoopState gui_loop;
