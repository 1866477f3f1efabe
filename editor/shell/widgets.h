/* Dialog widgets of the editor's shell: what the model asks of them. */
#ifndef LORVO_EDITOR_SHELL_WIDGETS_H
#define LORVO_EDITOR_SHELL_WIDGETS_H

#include <mac/MacTypes.h>

/* The small system font and its size. */
SInt16 DiGetSmallFontID();
SInt16 DiGetSmallFontSize();

/* Draws the grow box of the window of the current port. */
void CnDrawGrowBox();

#endif
