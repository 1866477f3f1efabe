/* Dialog widgets of the editor's shell: what the model asks of them. */
#ifndef LORVO_EDITOR_SHELL_WIDGETS_H
#define LORVO_EDITOR_SHELL_WIDGETS_H

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>

/* The small system font and its size. */
SInt16 DiGetSmallFontID();
SInt16 DiGetSmallFontSize();

#include <mac/Quickdraw.h>

/* True when the local point lies on the active text field. */
Boolean DiIsOnActiveTE(Point local);
/* True while a platform dialog is the front window. */
Boolean DiDialogueFront();
/* Offers the Close command to the dialogs (option flag); true when one took
 * it. */
Boolean DiDoClose(Boolean option);
/* DiDoMenuEdit: editor/model/hooks.h. */

/* Draws the grow box of the window of the current port. */
void CnDrawGrowBox();

#endif
