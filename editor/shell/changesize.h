/* The change-size windows: one per object type of a sheet's selection, in
 * which the user types a width and a height in points. */
#ifndef LORVO_EDITOR_SHELL_CHANGESIZE_H
#define LORVO_EDITOR_SHELL_CHANGESIZE_H

#include "editor/shell/infowin.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

void CsInit();
/* Opens one window per type of the selected objects that can be resized. */
void CsInfo(Feuille *feuille);
/* Whether a change-size window is the active one. */
Boolean CsInfoFront();
/* The part (2 to 10) of the active change-size window under the point,
 * with its rectangle; else 1. */
SInt16 CsGetWindowPart(Rect *rect, WindowPtr window, Point pt);
/* False when no change-size window is active; else closes it, or every one
 * of its sheet. */
Boolean CsDoClose(Boolean all);
/* A part's rectangle in the window (local coordinates). */
Rect CsGetRect(WindowPtr window, SInt16 part);
/* Applies the typed sizes to the window's objects. */
void CsSaveValues(WindowPtr window);
/* A field's value: -1 for an empty field, else a number from 2 to 10000
 * leading the text; valid is false for anything else. */
SInt32 CsExtractValue(const char *text, SInt32 length, Boolean *valid);
/* How much each side moves in for an extent to become the wanted one,
 * rounded down: the new extent is the wanted one, or one more when the
 * difference is odd. */
SInt16 CsInsetOf(SInt16 extent, SInt16 wanted);

#endif
