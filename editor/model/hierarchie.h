/* Page hierarchy: a box's inside is a sub-page whose internal ports mirror
 * the ports on the box's border. Opening boxes, creating ports on boxes and
 * their internal counterparts, linking them when a model is read, moving
 * between the levels, and the handlers of the box and port command lines. */
#ifndef LORVO_EDITOR_MODEL_HIERARCHIE_H
#define LORVO_EDITOR_MODEL_HIERARCHIE_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

typedef Handle Objet;
struct Fenetre;
struct Feuille;

/* Faces of a rectangle. */
enum : SInt16 {
    kHiHaut = 1,
    kHiBas = 2,
    kHiDroite = 4,
    kHiGauche = 8,
};

/* The window geometry of a stored page, read from its window lines. */
struct HiWindowRecord {
    UInt8 fenetreTrouvee;
    UInt8 paletteTrouvee;
    SInt16 echelle;
    Rect rect;
    Point position;
    Point pas;
    UInt8 paletteMontree;
    SInt16 palette1;
    SInt16 palette2;
};
void HiResetWindowRecord(HiWindowRecord *record);
/* The reader of a page's window lines "WI(...)" and "WP(...)", with the
 * window record as the context's reference value. */
OSErr HiVekoWPWI(MContext *contexte, const char *texte, SInt32 longueur);

/* 1 only when a new sub-page was created with its internal ports. */
SInt16 HiOpenObject(Objet boite, UInt8 lecture);
/* The deepest a page may lie below its document's main page: the writers
 * and the page scans walk the pages recursively, and a peer must not be
 * able to nest boxes until the stack runs out. A box whose page would lie
 * deeper does not open. */
enum : SInt16 { kHiProfondeurMax = 256 };
/* The highest page number: a page's resources are 128 + its number. */
enum : SInt32 { kHiPageMax = 0x7FFF - 128 };
/* How many boxes a sheet lies inside (0 for a main page). */
SInt16 HiProfondeur(Feuille *feuille);
/* Whether the page number belongs already to the main page of the
 * sheet's document or to one of the boxes held in memory (their sub-pages
 * loaded or not): two owners of one number would share one set of stored
 * resources, and the save of one would erase the other. */
Boolean HiPagePrise(Feuille *feuille, SInt32 noPage);
/* Counts the changes to what HiPagePrise reads: a box entering or leaving a
 * sheet, a box's page or number set, a sheet made or freed. Its answers are
 * kept between changes (a model read line by line asks for every box). */
inline UInt32 g_hiGenerationPages = 0;
inline void HiPagesChangent()
{
    ++g_hiGenerationPages;
}
/* Puts a port where the user dropped it: on a box's side, or on the border
 * of a sub-page (then mirrored on the father box). 1 when placed. */
SInt16 HiCreationPort(Fenetre *vue, Objet port, Objet boite, Point *ou, UInt8 *drapeau);
/* The 10-unit band along a face inside the rectangle. */
void HiGetRectFace(Rect *resultat, const Rect *rect, SInt16 face);
/* The internal port of a port on a box that has a sub-page. */
void HiCreateInternalPort(Objet port, Feuille *sousPage, const Rect *rectBoite);
/* Links each port of the box with its internal port after a stored sub-page
 * was read. */
void HiFaitCorrespondrePort(Objet boite);
SInt16 HiGoToPort(Objet port);
SInt16 HiRemonte(Fenetre *vue);
void HiModifBoxName(Objet label);
void HiCreerText(Objet label);

/* Handlers of the command lines CB, CP, AP and CD: 1 on success, 0 on
 * failure. The reception chain of the command language calls them. */
SInt16 CcCB(MContext *contexte, const char *nomType, SInt32 longueur, SInt32 ident, SInt32 noPage);
SInt16 CcCP(MContext *contexte, const char *nomType, SInt32 longueur, SInt32 ident);
SInt16 CcAP(MContext *contexte, SInt32 port, SInt32 boite, SInt32 portInterne);
SInt16 CcCD(MContext *contexte, SInt32 boite);

/* The face of the rectangle nearest to the point: top, then bottom, left
 * and right, a later one winning only when strictly nearer. */
SInt16 HiFaceLaPlusProche(const Rect *rect, Point p);

#endif
