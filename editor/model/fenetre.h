/* Views of a sheet: what the graph objects and the sheets ask of the views
 * they are shown in. */
#ifndef LORVO_EDITOR_MODEL_FENETRE_H
#define LORVO_EDITOR_MODEL_FENETRE_H

#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct Fenetre;
struct Feuille;

/* Makes the view's window the current port. */
void FnSetPort(Fenetre *vue);
/* The view's highlighting parameters. */
MiseValeur *FnGetMiseValeur(Fenetre *vue);
/* The depth of the view's window in bits per pixel. */
SInt16 FnGetPixelSize(Fenetre *vue);
/* A sheet point mapped to the view's window pixels, in place. */
void FnMapPointReel(Fenetre *vue, Point *point);
/* The view's scale in percent. */
SInt16 FnGetEchelle(Fenetre *vue);

/* A new view of the sheet, or null. */
Fenetre *FnCreerFenetre(Feuille *feuille, StringPtr titre, SInt16 numero, UInt8 drapeau, SInt16 echelle,
                        const Rect *rect, Point *position, const Rect *rectZoom);
void FnClose(Fenetre *vue);
/* Tells the view that the object was inserted (1), is about to change (2),
 * was removed (3) or has changed (4). */
void FnMAJ(Fenetre *vue, Objet objet, SInt16 mode);
/* Flips the object's selection mark and shows it. */
void FnObInverseSel(Fenetre *vue, Objet objet);
void FnPutMessage(Fenetre *vue, ConstStr255Param texte);
SInt16 FnFront(Fenetre *vue);
SInt16 FnGetVisible(Fenetre *vue);
/* The sheet the view shows. */
Feuille *FnGetFeuille(Fenetre *vue);
/* The document's write-disable procedure: null while the model may change. */
typedef void (*FiWriteDisableProc)(SInt16 refuse);
FiWriteDisableProc FnGetWriteDisable(Fenetre *vue);
/* Marks the view's model as changed in layout, or in syntax. */
void FnModifEsthe(Fenetre *vue);
void FnModifSyntax(Fenetre *vue);
/* The window's logical (sheet) and real (pixel) rectangles. */
void FnGetRectLogi(Rect *rect, Fenetre *vue);
void FnGetRectReel(Rect *rect, Fenetre *vue);
/* The view's number within its sheet, from 1; 0 for none. */
SInt16 FnGetNoFenetre(Fenetre *vue);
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
/* Redraws the objects that meet the sheet rectangle. */
void FnDrawObjectsInLogicalRect(Fenetre *vue, const Rect *rect);

/* The view that received command lines apply to, or null. */
Fenetre *FnGetFenetreDestination();
/* Hands a line as plain text to the context's view. */
void FnPasseText(MContext *contexte, const char *texte, SInt32 longueur);
/* The view's sheet. */
Feuille *FnGetFeuille(Fenetre *fenetre);

/* Passes an object into (1) or out of (3) the view's sheet, telling the view. */
void FnPasseObjet(Fenetre *vue, Objet objet, SInt16 mode);
/* Flips the object's selection in the view. */
void FnInverseSelection(Fenetre *vue, Objet objet);

#endif
