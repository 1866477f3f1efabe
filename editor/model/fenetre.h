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
/* Redraws the objects that meet the sheet rectangle. */
void FnDrawObjectsInLogicalRect(Fenetre *vue, const Rect *rect);

/* The view that received command lines apply to, or null. */
Fenetre *FnGetFenetreDestination();
/* Hands a line as plain text to the context's view. */
void FnPasseText(MContext *contexte, const char *texte, SInt32 longueur);
/* The view's sheet. */
Feuille *FnGetFeuille(Fenetre *fenetre);
/* The reading of a file is over: forgets its first view; answers the flag. */
UInt8 FnFinLectureFichier(UInt8 drapeau);

#endif
