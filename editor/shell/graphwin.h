/* The graph windows of the shell: what the model asks of them. */
#ifndef LORVO_EDITOR_SHELL_GRAPHWIN_H
#define LORVO_EDITOR_SHELL_GRAPHWIN_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "editor/model/hooks.h"
#include "editor/protocol/mcontext.h"

struct Fenetre;

/* Non-zero while a page is being printed: drawing keeps the current port. */
SInt16 WiInPrinting();

/* The graph window of a view: created with its title, its rectangle in
 * global coordinates (bars and strip included; a top of 0 staggers it, and
 * the staggered rectangle is what the window gets), the sheet point shown
 * at the content's top-left corner and the scale in percent. The rectangle
 * it would zoom from is not used: the window opens in place. Null, with a
 * console message, when it cannot be made. */
WindowPtr WiAddWind(Fenetre *vue, ConstStr255Param titre, const Rect *rect, Point *position, SInt16 echelle,
                    const Rect *rectZoom);
/* WiSetNextWI and WiResetNextWI: editor/model/hooks.h. */
void WiShow(WindowPtr fenetre);
void WiHide(WindowPtr fenetre);
void WiClose(WindowPtr fenetre);
void WiSelectWindow(WindowPtr fenetre);
/* Non-zero when the window is in front. */
SInt16 WiFront(WindowPtr fenetre);
void WiChangeNom(WindowPtr fenetre, ConstStr255Param titre);
void WiSetBackPattern(WindowPtr fenetre, const Pattern *motif);
void WiSetBackRGBColor(WindowPtr fenetre, const RGBColor *couleur);
/* Makes the window the current port. */
void WiSetPort(WindowPtr fenetre);
/* The scale in percent; setting it erases and invalidates the window. */
SInt16 WiGetEchelle(WindowPtr fenetre);
void WiSetEchelle(WindowPtr fenetre, SInt16 echelle);
/* The sheet part shown and the drawing area in pixels: the pair is the
 * view's coordinate mapping. */
void WiGetRectLogi(Rect *rect, WindowPtr fenetre);
void WiGetRectReel(Rect *rect, WindowPtr fenetre);
/* Invalidates a pixel rectangle of the window; draws one at once. */
void WiMAJ(WindowPtr fenetre, const Rect *rect);
void WiDrawPartOfGraph(WindowPtr fenetre, SInt16 zero, const Rect *rect);
/* Non-zero when the pixel rectangle meets the area being updated. */
SInt16 WiAppartient(const Rect *rect);
/* The rectangles the area being updated is made of, when it is drawn as
 * separate rectangles (the strips of a scroll), in the window's pixels,
 * and their number; 0 when the area is to be taken whole. */
SInt16 WiRectanglesEnCours(const Rect **rects);
SInt16 WiGetPixelSize(WindowPtr fenetre);
void WiPutMessage(WindowPtr fenetre, ConstStr255Param texte, SInt16 zero);
/* Non-zero for a text window, which takes text lines. */
SInt16 WiIsTx(WindowPtr fenetre);
void WiPutText(WindowPtr fenetre, const char *texte, SInt32 longueur);
/* WiDrawIcons: editor/model/hooks.h. */

/* Start-up of the graph windows' list (and of the views); the end. */
void WiInit();
void WiTerminate();

/* Whether a window is a graph (or text) window of the list; whether there
 * is a current one. */
Boolean IsGWindow(WindowPtr fenetre);
Boolean WiCourExist();
WindowPtr WiGetWindowExt(WindowPtr fenetre);
/* Changes the scale keeping the content's centre in place: 0 is refused
 * with a message, anything outside 3 .. 3200 silently. */
void WiSetEchelleAndScroll(WindowPtr fenetre, SInt16 echelle);
/* Auto-scroll while the mouse tools drag: one step when the point (window
 * coordinates) lies in a zone along an edge; true when it scrolled. The
 * second only tells whether the point lies in such a zone. */
Boolean WiTestAndDoScroll(WindowPtr fenetre, Point point, SInt16 zero);
Boolean WiTestToDoScroll(WindowPtr fenetre, Point point);
/* Pagination of a sheet rectangle with the document's paper: the number of
 * pages, 0 when the document has no paper size; remembered for WiDrawStuff. */
SInt16 WiGetRealNumberOfPages(WindowPtr fenetre, const Rect *rect);
/* Erases and invalidates the whole window; null means the current view's. */
void WiRedessineTout(WindowPtr fenetre);
/* The lines of a text window: how many (0 for a graph window) and one. */
SInt16 WiGetNLine(WindowPtr fenetre);
SInt16 WiGetLigneNb(StringPtr ligne, WindowPtr fenetre, SInt16 numero);
/* WiTransFenetre: editor/model/hooks.h. */
/* Does nothing: the windows open in place. */
void WiZoomRect();

/* Whether the window is a graph window; the balloon-help item of the part
 * under a local point of the front one. */
Boolean IsGWindow(WindowPtr fenetre);
SInt16 WiGetWindowIndexAndHotRect(Point local);

#endif
