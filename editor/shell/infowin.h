/* The information and change-size windows of the shell: what the deletion
 * asks of them. */
#ifndef LORVO_EDITOR_SHELL_INFOWIN_H
#define LORVO_EDITOR_SHELL_INFOWIN_H

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>

typedef Handle Objet;

/* IfDeleteObject and CsDeleteObject, which close the windows that show
 * an object being deleted: editor/model/hooks.h. */
/* Close the information and constraint windows of a page. */
struct Feuille;
void IfClosePage(Feuille *feuille);
void CsClosePage(Feuille *feuille);

/* Start-up of the object-type information dialog's module. */
void OiInit();
/* Opens the object-type dialog for a node, box or arc type; a bend-point
 * type asks the default rounding of bend points instead. */
struct TypeObjet;
void OiInfo(TypeObjet *type);
/* Takes the dialog's font and size pop-ups out of the menu list. */
void OiTerminate();

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

/* The information and size windows as the cursor and the menus see them:
 * whether one is the active window, the part under a local point (balloon
 * help), and the Edit menu's commands that open them. */
Boolean IfInfoFront();
/* The Close command for the front information window; true when taken. */
Boolean IfDoClose(Boolean option);
SInt16 IfGetWindowPart(Rect *partie, WindowPtr fenetre, Point local);
void IfInfo(Feuille *feuille);
/* The Close command while an information window is active: false when
 * none is; with all, every window of the active one's sheet. */
Boolean IfDoClose(Boolean tous);
Boolean CsInfoFront();
SInt16 CsGetWindowPart(Rect *partie, WindowPtr fenetre, Point local);
void CsInfo(Feuille *feuille);

/* The object-type dialog while it is open, else null. */
WindowPtr OiGetDialog();

#endif
