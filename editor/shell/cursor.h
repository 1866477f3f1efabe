/* The shell's cursor: the temporary cursors and the wait reasons that the
 * command language raises while it works. */
#ifndef LORVO_EDITOR_SHELL_CURSOR_H
#define LORVO_EDITOR_SHELL_CURSOR_H

#include <mac/MacTypes.h>

/* Selects temporary cursor n (0 cancels it). */
void CuSetCurseurRapide(SInt16 n);
/* Raises or clears a wait reason; the wait cursor shows while any is raised. */
void CuWait(SInt16 raison);
void CuEndWait(SInt16 raison);

/* Start-up of the cursor task and of the balloon hooks. */
void CuInit();
void BaInit();

#endif
