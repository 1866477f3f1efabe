/* The preferences the model reads, and the printing comment it emits. */
#ifndef LORVO_EDITOR_SHELL_PREFS_H
#define LORVO_EDITOR_SHELL_PREFS_H

#include <mac/MacTypes.h>

/* The platform framework in use: 1 the older, 2 the newer. */
SInt16 PfGetFrameWork();
/* Draw the statement object (the logo) when copying / when printing. */
Boolean PfGetCopyLogo();
Boolean PfGetPrintLogo();

/* While printing: the comment that sets the line width of what follows. */
void PriCommentLineWidth();

/* The preferences file: the module's start-up, opening (0, or the error
 * that stops the program's start-up), the user's name it holds, and the
 * saving at the end. */
void PfInit();
OSErr PfOpenPrefFile();
void PfCopyName(StringPtr nom);
void PfSavePrefs();

#endif
