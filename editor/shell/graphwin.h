/* The graph windows of the shell: what the model asks of them. */
#ifndef LORVO_EDITOR_SHELL_GRAPHWIN_H
#define LORVO_EDITOR_SHELL_GRAPHWIN_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

struct Fenetre;

/* Non-zero while a page is being printed: drawing keeps the current port. */
SInt16 WiInPrinting();

/* The graph window of a view: created with its title, rectangle (the sheet
 * part shown), position, scale in percent and the rectangle it zooms from. */
WindowPtr WiAddWind(Fenetre *vue, ConstStr255Param titre, const Rect *rect, Point *position, SInt16 echelle,
                    const Rect *rectZoom);
/* Announces the geometry of the next window a formalism file creates (a
 * box's sub-page opened in a formalism of its own); reset after it. */
void WiSetNextWI(SInt16 echelle, const Rect *rect, Point *position, Point *pas);
void WiResetNextWI();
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
SInt16 WiGetPixelSize(WindowPtr fenetre);
void WiPutMessage(WindowPtr fenetre, ConstStr255Param texte, SInt16 zero);
/* Non-zero for a text window, which takes text lines. */
SInt16 WiIsTx(WindowPtr fenetre);
void WiPutText(WindowPtr fenetre, const char *texte, SInt32 longueur);
/* Redraws the window's icons (the write-disable mark among them). */
void WiDrawIcons(WindowPtr fenetre);

/* Start-up of the graph windows' list. */
void WiInit();

/* Whether the window is a graph window; the balloon-help item of the part
 * under a local point of the front one. */
Boolean IsGWindow(WindowPtr fenetre);
SInt16 WiGetWindowIndexAndHotRect(Point local);

/* Redraws every graph window (of the view, or all for null). */
void WiRedessineTout(Fenetre *vue);

#endif
