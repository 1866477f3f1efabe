/* The shell's cursor: the temporary cursors and the wait reasons that the
 * command language raises while it works. */
#ifndef LORVO_EDITOR_SHELL_CURSOR_H
#define LORVO_EDITOR_SHELL_CURSOR_H

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

/* CuSetCurseurRapide, CuWait and CuEndWait (editor/model/hooks.h) reach
 * this module through the model's hooks. */

/* Sets the cursor of that 'CURS' ID, read once and kept. */
void CuSetCursor(SInt16 id);
/* The task "Cursor": picks the cursor for what lies under the mouse; 0. */
SInt16 CuUpdateCursor();
/* Wait reasons raised now. */
SInt16 CuGetWaitCount();

/* Start-up of the cursor task and of the balloon hooks. */
void CuInit();
void BaInit();

/* The balloon hooks: each asks the window which part lies under the local
 * point and reports a part the window does not define. False for the Help
 * key, which resets the balloons. */
Boolean BaTestKey(SInt16 caractere);
void BaDisposeWindow();
void BaShowBalloonInAbout(WindowPtr fenetre, Point local);
void BaShowBalloonInInfo(WindowPtr fenetre, Point local);
void BaShowBalloonInSize(WindowPtr fenetre, Point local);
void BaFindAndShowBalloon(WindowPtr fenetre, Point local);

#endif
