/* The scrolling text field of the editor's windows and dialogs: a styled
 * TextEdit record with its scroll bars, over a rectangle of a window. */
#ifndef LORVO_EDITOR_SHELL_DITE_H
#define LORVO_EDITOR_SHELL_DITE_H

#include <mac/TextEdit.h>

struct DiTERec;
typedef DiTERec *DiTEPtr;
typedef DiTEPtr *DiTEHandle;

/* The field's TextEdit record; null for a null field. */
TEHandle DiTEGetTE(DiTEHandle field);

#endif
