/* Arcs and connection points: the edges of a model graph, their chains of
 * connection points through bend points, and their geometry: border points
 * on the objects they join, approach rectangles, hit tests and end shapes.
 *
 * An arc's chain alternates: the start point (an exit point, where a
 * segment starts), then for each bend point an entry and an exit point
 * both owned by it, then the end point. Every connection point is in two
 * lists: its arc's chain and its owner's connection points. */
#ifndef LORVO_EDITOR_MODEL_ARC_H
#define LORVO_EDITOR_MODEL_ARC_H

#include "editor/model/objet.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

struct Feuille;
struct Fenetre;

struct Arc {
    ObjetHeader h;          /* its connection points: those of arcs ending on it */
    Liste *chaine;
    UInt16 ligneDep;
    UInt16 ligneArr;
    Rect rect;              /* approach rectangle, sheet coordinates */
    UInt16 priorite;        /* 1 priority, 2 automatic priority */
    Liste *textes;          /* labels; nil until first asked for */
    Liste *posTextes;       /* saved label positions; nil until first asked for */
};

struct Ptc {
    UInt32 tag;
    Objet objet;            /* the owner */
    Objet arc;
    UInt8 sortie;           /* 1 where a segment starts */
    Rect rect;              /* the segment's approach rectangle, on exit points */
    Point decalage;         /* from the owner's position */
};

/* ---- Creation and tear-down ------------------------------------------------ */

/* A new arc from the start object to the end object, its two points placed
 * on their borders as seen from the given sheet positions; null when memory
 * is short. Not yet in a sheet. */
Objet ArCreerArc(TypeObjet *type, UInt32 ident, Objet depart, Objet arrivee, const Point *ptDepart,
                 const Point *ptArrivee, SInt32 ligneDep, SInt32 ligneArr);
/* The same arc between two ends that the caller has just found live, with
 * their rectangles as ObGetRect gives them: neither end is checked or
 * read for its rectangle again (a model's reading reads each end once). */
Objet ArCreerArcEntre(TypeObjet *type, UInt32 ident, Objet depart, Objet arrivee, const Point *ptDepart,
                      const Point *ptArrivee, const Rect *rectDepart, const Rect *rectArrivee, SInt32 ligneDep,
                      SInt32 ligneArr);
/* Puts the bend point into the segment that ends at the point; 1 when done,
 * 0 with the arc unchanged otherwise. */
SInt16 ArInserePI(Feuille *feuille, Objet pi, Objet arc, Handle ptc, UInt8 notifier);
/* Takes a bend point out of its arc and destroys it. */
void ArSupprimePI(Objet pi);
/* Detaches a one-segment arc from its two end objects; 1 on success. */
SInt16 ArExtract(Objet arc);
/* ArExtract, then ArDetruire. */
void ArSupprime(Objet arc);
/* Destroys an arc already extracted. */
void ArDetruire(Objet arc);
void ArInit();

/* ---- Queries --------------------------------------------------------------- */

void ArAddPtc(Objet arc, Handle ptc);
/* The arc of a connection point. */
Objet ArGetArc(Handle ptc);
Objet ArPtGetObjetApp(Handle ptc);
void ArPtGetPositionPtc(Handle ptc, Point *decalage);
void ArPtSetPositionPtc(Handle ptc, const Point *decalage);
SInt16 ArPtGetSortie(Handle ptc);
/* The point's place in the sheet. */
void ArPtGetPosFen(Point *pos, Handle ptc);
Handle ArGetPtcDepart(Objet arc);
Handle ArGetPtcArrivee(Objet arc);
Objet ArGetObjDepart(Objet arc);
Objet ArGetObjArrivee(Objet arc);
SInt16 ArHasPI(Objet arc);
SInt16 ArGetNbSegments(Objet arc);
SInt16 ArGetPriority(Objet arc);
void ArSetPriority(Objet arc, SInt32 valeur);
void ArSetPriorityAutomatic(Objet arc, SInt32 drapeau);
UInt16 ArGetLigneDep(Objet arc);
UInt16 ArGetLigneArr(Objet arc);
Liste *ArGetListText(Objet arc);
Liste *ArGetListPosText(Objet arc);
/* The arc's approach rectangle. */
void ArGetRectApproche(Rect *rect, Objet arc);
/* Over the exit points: proc(pointer to a copy of the segment's rectangle, a1..a7). */
std::intptr_t ArParcoursSegment(Objet arc, ListeProc proc, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                                std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0,
                                std::intptr_t a6 = 0, std::intptr_t a7 = 0);
/* Over the bend points, once each, in chain order: proc(bend point, a1..a7). */
std::intptr_t ArParcoursPI(Objet arc, ListeProc proc, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                           std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0, std::intptr_t a6 = 0,
                           std::intptr_t a7 = 0);
/* The segment whose rectangle holds the probe: its two sheet positions and
 * its end point (null when none). */
void ArGetArete(Point *p1, Point *p2, Handle *ptc, Objet arc, Point sonde);
/* The sheet positions of the points just before and after the bend point. */
void ArGetPtEntourant(Point *avant, Point *apres, Objet pi);
/* The other end of the end segment of an end point. */
Handle ArPtGetPtOppose(Handle ptc);
/* The bend point next to the end of the arc on the object, or null; result
 * 1 when that segment is nearly horizontal, 2 nearly vertical, else 0. */
Objet ArGetPIAligned(Objet arc, Objet objet, UInt16 *resultat, const SInt16 tolerances[2]);

/* The arc's chord in the view's pixels, as a rectangle holding its two
 * points, pointing at the object: (top, left) the far end. */
void ArGetLastSegmentReel(Rect *rect, Objet arc, Objet objet, Fenetre *vue);

/* ---- Geometry -------------------------------------------------------------- */

/* The offset from the object's position where a connection anchored at its
 * own point, coming from the other point, meets the object's border. */
void ArCalculBordObjet(Point *decalage, Objet objet, const Point *propre, const Point *autre);
void ArGetPointSurArc(Point *decalage, Objet arc, const Point *sonde);
void ArGetBordureRect(Point *decalage, Objet objet, Point *propre, Point *autre);
void ArGetBordureCercle(Point *decalage, Objet objet, Point *propre, Point *autre);
void ArGetBordureCercleRect(Point *decalage, const Rect *rect, const Point *autre);
/* Border procedure of the text tool's type: where an arc coming from the
 * other point meets a label, as an offset from the label's position. The
 * third argument is not used. */
void ArGetBordureText(Point *decalage, Objet label, Point *propre, Point *autre);
void ArPtCalculRectApproche(Rect *rect, Objet objet1, const Point *decalage1, Objet objet2,
                            const Point *decalage2);
void ArCalculRectApproche(Objet arc);
void ArCalculRectComplet(Objet arc);
void ArRecalculBord(Objet arc);
/* 1 when the probe is within 3 of the segment whose rectangle holds it. */
SInt16 ArDistanceCorrect(Objet arc, const Point *sonde);
/* The hit test of the objects under a point: the object when hit and no
 * list is given; with a list it is appended and 0 answered. */
std::intptr_t ActionObjetSous(Objet objet, const Point *sonde, Liste *liste);

/* ---- Drawing --------------------------------------------------------------- */

/* The arc's polyline, and its end shapes. */
void ArDessine(Objet arc, SInt16 mode, Fenetre *vue);
void ArDessineFleche(Objet arc, SInt16 mode, Fenetre *vue);
/* Each segment is a rectangle holding its two points (v1, h1, v2, h2). */
void ArDessineBout(TypeObjet *type, const Rect *premier, const Rect *milieu, const Rect *dernier, Objet arc,
                   SInt16 echelle);

#endif
