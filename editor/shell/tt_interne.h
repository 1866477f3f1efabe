/* What the two halves of the text tool share: the laying out, measuring
 * and drawing of labels, and their editing in place. */
#ifndef LORVO_EDITOR_SHELL_TT_INTERNE_H
#define LORVO_EDITOR_SHELL_TT_INTERNE_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

struct Fenetre;
typedef Handle Objet;

struct TtEtat {
    TEHandle edition = nullptr;     /* the record of the label being edited */
    TEHandle mesure = nullptr;      /* lays out and draws styled labels */
    GrafPort *port = nullptr;       /* where every metric is taken */
    Objet label = nullptr;          /* the label being edited */
    Fenetre *vue = nullptr;         /* the view it is edited in */
    Rect rect = {0, 0, 0, 0};       /* its area in the window, at the zoom */
    bool centre = false;            /* it sat centred on its owner */
    Str255 frappe = {0};            /* type-ahead */
    UInt32 derniereFrappe = 0;
};

TtEtat &TtGetEtat();

/* Notifies the object's sheet of a change, through the view when there is
 * one. */
void TtPasse(Fenetre *vue, Objet objet, SInt16 mode);

/* The size of the record's text at 100 % from a record laid out at the
 * zoom: (height, width) as v and h. */
Point StCalculTailleTE(TEHandle te, SInt16 zoom);

/* The cell of the in-object value in the owner's grid, relative to the
 * owner's top-left corner; false for a value that names no cell. */
struct TailleDesTextes;
bool TtCellule(Rect *cellule, const TailleDesTextes &grille, SInt16 inObject);

/* v * zoom / 100, as the labels scale. */
SInt16 TtZoome(SInt32 v, SInt16 zoom);

#endif
