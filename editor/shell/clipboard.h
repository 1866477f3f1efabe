/* The clipboard and paste module of the editor, as the model calls it. */
#ifndef LORVO_EDITOR_SHELL_CLIPBOARD_H
#define LORVO_EDITOR_SHELL_CLIPBOARD_H

struct AttributT;
struct WaitStyle;

/* Keeps a pending style of a paste in the paste's list for that attribute
 * type; the paste frees them when it ends. */
void DrAddTranscodeStyle(AttributT *attribut, WaitStyle *attente);

#include <mac/MacTypes.h>

struct Feuille;
/* The identifier of an object arriving by command: while pasting, the
 * sheet's identifier for it; otherwise the given one. */
UInt32 DrGetIdent(UInt32 ident, Feuille *feuille);

#endif
