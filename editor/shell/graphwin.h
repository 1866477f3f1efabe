/* The graph windows of the shell: what the model asks of them. */
#ifndef LORVO_EDITOR_SHELL_GRAPHWIN_H
#define LORVO_EDITOR_SHELL_GRAPHWIN_H

#include <mac/MacTypes.h>

/* Non-zero while a page is being printed: drawing keeps the current port. */
SInt16 WiInPrinting();

#endif
