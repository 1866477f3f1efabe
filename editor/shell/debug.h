/* The Debug menu's switches that other modules read. */
#ifndef LORVO_EDITOR_SHELL_DEBUG_H
#define LORVO_EDITOR_SHELL_DEBUG_H

#include <mac/MacTypes.h>

/* Non-zero: every incoming (outgoing) command line is echoed on the console. */
extern UInt8 gTraceVEKO_IN;
extern UInt8 gTraceVEKO_OUT;

#endif
