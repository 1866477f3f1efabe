/* Views of a sheet: one window onto one sheet. A view converts between
 * sheet (logical) coordinates and window pixels through the proportional
 * mapping between its window's logical and real rectangles, decides
 * whether a change of an object is drawn at once (in the active view) or
 * only invalidated, and keeps which view is active and into which view the
 * command lines being read go. */
#ifndef LORVO_EDITOR_MODEL_FENETRE_H
#define LORVO_EDITOR_MODEL_FENETRE_H

#include "editor/model/liste.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

struct Fenetre;
struct Feuille;

/* The scales a graph window accepts. */
enum : SInt16 {
    kFnEchelleMin = 3,
    kFnEchelleMax = 3200,
};

void FnInit();

/* A new view of the sheet, or null. The title gets "." and the number. */
Fenetre *FnCreerFenetre(Feuille *feuille, StringPtr titre, SInt16 numero, UInt8 drapeau, SInt16 echelle,
                        const Rect *rect, Point *position, const Rect *rectZoom);
/* The root sheet of a document being read, its window made at the scale
 * with the rectangle (global, bars included), the sheet point shown at its
 * top-left and the grid steps; its first view made the active, the reading
 * and the last reading view. */
Feuille *FnCreerRacine(MContext *contexte, SInt16 echelle, const Rect *rect, Point *position, Point *pas);
UInt8 FnFinLectureFichier(UInt8 drapeau);
void FnActive(Fenetre *vue);
void FnDesactive();
void FnSelectWindow(Fenetre *vue);
void FnHide(Fenetre *vue);
void FnClose(Fenetre *vue);
/* Frees the view; every module reference to it is cleared. */
void FnDispose(Fenetre *vue);
void FnChangeNom(Fenetre *vue, ConstStr255Param nom);

/* Module state. */
Fenetre *FnGetFenetreCourante();
void FnSetResultat(Fenetre *vue);
Fenetre *FnGetResultat();
void FnSetDestination(Fenetre *vue);
Fenetre *FnGetFenetreLecture();
Fenetre *FnGetLastFenetreLecture();

/* Coordinates and scale. */
void FnGetRectLogi(Rect *rect, Fenetre *vue);
void FnGetRectReel(Rect *rect, Fenetre *vue);
/* Pixels to sheet coordinates, in place. */
void FnMapPointLogi(Point *point, Fenetre *vue);
/* Sheet coordinates to pixels, in place. */
void FnMapPointReel(Fenetre *vue, Point *point);
/* The sheet rectangle mapped to pixels. */
void FnMapRectReel(Rect *rect, Fenetre *vue);
/* The view's scale in percent. */
SInt16 FnGetEchelle(Fenetre *vue);
/* Refused with a message outside what a graph window accepts; true when set. */
Boolean FnSetEchelle(Fenetre *vue, SInt16 echelle);

/* Makes the view's window the current port. */
void FnSetPort(Fenetre *vue);
/* The view's background drawing parameters. */
MiseValeur *FnGetMiseValeur(Fenetre *vue);
/* The depth of the view's window in bits per pixel. */
SInt16 FnGetPixelSize(Fenetre *vue);
UInt16 FnGetNoFenetre(Fenetre *vue);
WindowPtr FnGetWindow(Fenetre *vue);

/* Tells the view of a change of the object: inserted (1), about to change
 * (2), removed (3), changed (4); 6 and 7 draw without a window; other modes
 * pass through to the drawing. */
void FnMAJ(Fenetre *vue, Objet objet, SInt16 mode);
/* Draws the view's objects on an update event. */
void FnUpdate(Fenetre *vue);
/* Flips the object's selection mark and shows it. */
void FnObInverseSel(Fenetre *vue, Objet objet);
void FnInverseImmediat(Fenetre *vue, Objet objet);
void FnPutMessage(Fenetre *vue, ConstStr255Param texte);
SInt16 FnFront(Fenetre *vue);
SInt16 FnGetVisible(Fenetre *vue);
/* The sheet the view shows. */
Feuille *FnGetFeuille(Fenetre *vue);
/* The document's write-disable procedure, which tells the user why the
 * model may not change: null while it may (and for no view). */
typedef void (*FiWriteDisableProc)(SInt16 refuse);
FiWriteDisableProc FnGetWriteDisable(Fenetre *vue);
/* 1 when the model may change. */
SInt16 FnGetWriteEnable(Fenetre *vue);
void FnSetWriteDisable(Fenetre *vue, FiWriteDisableProc refus);
/* Marks the view's model as changed in layout, or in syntax. */
void FnModifEsthe(Fenetre *vue);
void FnModifSyntax(Fenetre *vue);
/* The window's logical (sheet) and real (pixel) rectangles. */
void FnGetRectLogi(Rect *rect, Fenetre *vue);
void FnGetRectReel(Rect *rect, Fenetre *vue);
void FnHide(Fenetre *vue);
void FnRedessineTout(Fenetre *vue);
void FnDrawIcons(Fenetre *vue);
/* Retitles the view: the name, ".", its number. */
void FnChangeNom(Fenetre *vue, ConstStr255Param nom);
/* The lines of a text view: how many, and line n (from 1) as a Pascal
 * string, 0 past the end. */
SInt16 FnGetNLine(Fenetre *vue);
SInt16 FnGetLigneNb(StringPtr ligne, Fenetre *vue, SInt16 numero);
/* Brings the view's window to the front, opening it when needed. */
void FnSelectWindow(Fenetre *vue);
/* Redraws what the view shows. */
void FnDrawVisibleObjects(Fenetre *vue);
/* How many pages the sheet rectangle takes in the view. */
SInt16 FnGetRealNumberOfPages(Fenetre *vue, const Rect *rect);
void FnInvalObjectsInLogicalRect(Fenetre *vue, const Rect *rect);
/* Redraws the objects that meet the sheet rectangle. */
void FnDrawObjectsInLogicalRect(Fenetre *vue, const Rect *rect);
void FnDrawVisibleObjects(Fenetre *vue);
/* The topmost object of the mask under the pixel point; with a list every
 * such object is appended and the answer is null. */
Objet FnGetObjectUnder(Fenetre *vue, const Point *point, UInt16 masque, Liste *liste);

/* The view that received command lines apply to, or null. */
Fenetre *FnGetFenetreDestination();
/* The view's window (null, with the message, for no view). */
WindowPtr FnGetWindowExt(Fenetre *vue);
/* The paper size of the view's document: 1 unless both sides are 0. */
SInt16 FnGetTaillePapier(Point *taille, Fenetre *vue);
/* Auto-scroll while dragging near the window's edges. */
Boolean FnTestAndDoScroll(Fenetre *vue, Point *souris, SInt16 mot);
Boolean FnTestToDoScroll(Fenetre *vue, Point *souris);
/* Asks the view's sheet to close; null means the active view, whose label
 * editing is ended first. 0 when closed. */
SInt16 FnAskClose(Fenetre *vue);
/* Edit > Scale...: asks a scale and applies it about the content's centre. */
void FnChangeEchelle(Fenetre *vue);
/* The DA line: the current document's file gets the date; false without a
 * current document. */
Boolean CcDA(UInt32 date);
/* Writes the view's command line; the context holds the view for the call. */
void FnTransFenetre(MContext *contexte, McWriterProc ecrivain, Fenetre *vue);
/* Hands a line as plain text to the context's view. */
void FnPasseText(MContext *contexte, const char *texte, SInt32 longueur);
/* The view's sheet. */
Feuille *FnGetFeuille(Fenetre *fenetre);
/* FePasseObjet on the view's sheet. */
void FnPasseObjet(Fenetre *vue, Objet objet, SInt16 mode);
/* Empties the selection of the view's sheet. */
void FnViderSelection(Fenetre *vue);
/* The selection of the view's sheet: everything, one object flipped, one
 * object put in (only when out) or taken out (only when in). */
void FnToutSelectionner(Fenetre *vue);
void FnInverseSelection(Fenetre *vue, Objet objet);
void FnSelectObject(Fenetre *vue, Objet objet);
void FnUnselectObject(Fenetre *vue, Objet objet);
/* Of the view's sheet: whether its formalism draws a border, its size as
 * (vertical, horizontal) extent, the interface rectangle of a sub-page. */
SInt16 FnHasBorder(Fenetre *vue);
void FnGetTailleFeuille(Point *taille, Fenetre *vue);
void FnGetRectInterface(Rect *rect, Fenetre *vue);
/* Whether the view's window holds text; 0 without a view. */
SInt16 FnFenetreIsTx(Fenetre *vue);
/* An object whose position holds a pixel point (a click) is placed with its
 * centre there; a label with its bottom-left corner there. */
void FnCentrageObjet(Fenetre *vue, Objet objet);
void FnCadrageBasObjet(Fenetre *vue, Objet label);
/* Moves the object onto an unselected bend point of the sheet lying within
 * 6 (city-block distance) of it, if any. */
void FnRapprochePIProche(Fenetre *vue, Objet objet);
/* The reading of a file is over: forgets its first view; answers the flag. */
UInt8 FnFinLectureFichier(UInt8 drapeau);

/* Passes an object into (1) or out of (3) the view's sheet, telling the view. */
void FnPasseObjet(Fenetre *vue, Objet objet, SInt16 mode);
/* Flips the object's selection in the view. */
void FnInverseSelection(Fenetre *vue, Objet objet);

#endif
