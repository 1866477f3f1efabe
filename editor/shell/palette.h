/* The tool palette of a formalism, as the formalism module drives it: one
 * palette record per formalism, one tool per attached object type. */
#ifndef LORVO_EDITOR_SHELL_PALETTE_H
#define LORVO_EDITOR_SHELL_PALETTE_H

#include "editor/model/hooks.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct Palette;
struct TypeObjet;

/* Module start-up, called once by MFInit; the end gives the redraw region
 * back. */
void MPInit();
void MPTerminate();
/* A palette for the formalism, with no window yet; null on failure. */
Palette *MPNewPalette(Formalism *formalism);
/* Frees the tools, the window if any and the record. */
void MPDeletePalette(Palette *palette);
/* MPAttachToGroup: editor/model/hooks.h. */
void MPDetach(Palette *palette, TypeObjet *type);
/* The type of the current tool; null for a null palette. */
TypeObjet *MPGetTypeCourant(Palette *palette);
void MPEnter(Palette *palette);
void MPActive(Palette *palette);
void MPDesactive(Palette *palette);
SInt16 MPIsVisible(Palette *palette);
void MPShowHide(Palette *palette, UInt8 montrer);
void MPUpdateFormalism(Palette *palette);
void MPPutMessage(Palette *palette, const char *texte);
/* The type chosen as a click on its icon chooses it: it becomes the current
 * tool and, unless it is the selector, the last tool; false when the type
 * has no icon here. */
Boolean MPChoisirOutil(Palette *palette, TypeObjet *type);
/* Shows or hides the window and places it, or records both for when the
 * window is made; 1, or 0 for a null palette. */
SInt16 MPCcWP(Palette *palette, UInt8 montre, SInt16 h, SInt16 v);
/* Writes the palette's "WP" line. */
void MPTransPosPalette(MContext *contexte, Palette *palette, McWriterProc ecrivain);

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

/* Whether the window is a palette's; the part under a local point, for
 * balloon help. */
Boolean MPIsPalette(WindowPtr fenetre);
SInt16 MPGetWindowPart(Rect *partie, WindowPtr fenetre, Point local);

#endif
