/* Graph objects: the header that every node, box, port, arc, connection
 * point, bend point and text label starts with, the class tests, the
 * header accessors, the operations that dispatch to each kind's module,
 * names and traces, and alias groups.
 *
 * An object is a relocatable handle. Its tag's upper half is 0xABCD while
 * it lives; the lower half names its kind. A live object's block also
 * carries the objects' mark in its Memory Manager header, so that a
 * destroyed object, or a handle that is not an object, is recognised
 * without reading memory that is not an object's: every check goes through
 * ObIsLive first. */
#ifndef LORVO_EDITOR_MODEL_OBJET_H
#define LORVO_EDITOR_MODEL_OBJET_H

#include "editor/model/liste.h"
#include "editor/model/typeobjet.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstddef>
#include <cstdint>

typedef Handle Objet;
struct Feuille;

/* Tags: upper half 0xABCD, lower half the kind. */
enum : UInt32 {
    kObTagMini = 0xABCD0000,
    kObTagNoeud = 0xABCD1400,   /* node, box or port */
    kObTagPI = 0xABCD1437,      /* bend point */
    kObTagTE = 0xABCD145A,      /* text label */
    kObTagArc = 0xABCD454D,
    kObTagPtc = 0xABCD0039,     /* connection point */
};

/* The identifier of objects that have none. */
constexpr UInt32 kObSansIdent = 99999;

struct ObjetHeader {
    UInt32 tag;
    TypeObjet *type;
    UInt32 ident;
    UInt8 sel;
    UInt8 vis;
    UInt8 rout;             /* set while the object is routed or deleted */
    UInt8 aSupprimer;
    Liste *ptcs;            /* connection points, in the order they were added */
    UInt16 faces;           /* face mask, one bit per face 1, 2, 4, 8 */
    UInt8 principal;        /* 0 for an alias */
    UInt8 aAlias;
    Liste *alias;           /* shared by every member of the alias group; nil until the first alias */
    Feuille *feuille;
    RGBColor couleur;       /* all 0: the type's colour */
};

/* Where the sheets' hashed lists read an object's identifier. */
extern UInt32 indexIdentObjet;

/* ---- Life ------------------------------------------------------------------ */

/* 1 when the handle is an object that is alive (made by ObCompleteMini or
 * ObAliasMini and not released since), with a tag of 0xABCD. Nothing of a
 * destroyed object's memory is read. */
SInt16 ObIsLive(Objet objet);
/* Fills the header of a block allocated cleared and records the object as
 * alive; the creator then writes its kind into the tag. */
void ObCompleteMini(Objet objet, TypeObjet *type, UInt32 ident);
/* Clears the tag, forgets the object and releases its handle and the
 * header's own list (the alias list goes with the last member of its
 * group). The kind's destructor has released the rest. */
void ObRelease(Objet objet);
/* Records a connection point as alive; ObRelease forgets and releases it. */
void ObEnregistre(Handle ptc);
void ObInit();
/* The checks of every operation: "<prefix> param NULL" for a null object,
 * "<prefix> incorrect object" for one that is not live or, when tag is
 * not 0, whose tag is not that one. */
bool ObVerifie(Objet objet, UInt32 tag, const char *prefixe);

/* ---- Class tests ----------------------------------------------------------- */

SInt16 ObNoeud(Objet objet);      /* class 1 */
SInt16 ObNode(Objet objet);       /* class 1 or 7 */
SInt16 ObIsArc(Objet objet);      /* class 2 */
SInt16 ObTexte(Objet objet);      /* class 5 */
SInt16 ObPI(Objet objet);         /* class 6 */
SInt16 ObOpenable(Objet objet);   /* class 7 */
SInt16 ObPort(Objet objet);       /* class 8 */
SInt16 ObEnonce(Objet objet);     /* type number 999 */
/* The class of a live object's type, without a message; 0 for anything
 * else (a null or destroyed object, a connection point, no type). */
UInt32 ObGetClasse(Objet objet);

/* ---- Header accessors ------------------------------------------------------ */

UInt32 ObGetIdent(Objet objet);
TypeObjet *ObGetTypeObjet(Objet objet);
void ObSetTypeObjet(Objet objet, TypeObjet *type);
SInt16 ObGetSel(Objet objet);
void ObSetSel(Objet objet, UInt8 valeur);
SInt16 ObGetVis(Objet objet);
void ObSetVis(Objet objet, UInt8 valeur);
SInt16 ObGetRout(Objet objet);
/* Sets the routing mark and answers its previous value. */
SInt16 ObSetRout(Objet objet);
void ObResetRout(Objet objet);
SInt16 ObASupprimer(Objet objet);
void ObSetASupprimer(Objet objet);
SInt16 ObGetOrgaFace(Objet objet, UInt16 face);
/* Made when first asked for: an object has no list of connection points
 * until an arc joins it. */
Liste *ObGetListePtc(Objet objet);
/* The same list for a reader: nil while the object has none, and none is
 * made for it. */
Liste *ObGetListePtcLue(Objet objet);
void ObAddPtc(Objet objet, Handle ptc);
void ObEnlevePtc(Objet objet, Handle ptc);
void ObSetFeuilleIn(Objet objet, Feuille *feuille);
Feuille *ObGetFeuilleIn(Objet objet);
void ObSetRGBFore(Objet objet, UInt16 rouge, UInt16 vert, UInt16 bleu);
/* The object being drawn, null otherwise. */
Objet ObCourant();
SInt16 ObHasAlias(Objet objet);
SInt16 ObIsAlias(Objet objet);

/* ---- Dispatching operations ------------------------------------------------ */

Liste *ObGetListText(Objet objet);
Liste *ObGetListPosText(Objet objet);
/* The same list for a reader: nil while the object has none, and none is
 * made for it. */
Liste *ObGetListPosTextLue(Objet objet);

/* What a writer of the model reads of an object, through one check of its
 * handle rather than one per field: a model is written a few hundred
 * thousand objects at a time, and each check of an object that is not the
 * last one checked costs more than reading the fields. The class is 0 for a
 * connection point, the label list null for a class without labels or
 * when textes is false (it lies further into the object's block, and the
 * ends of arcs are read for their identifiers alone). With textes, an
 * arc's block also gives its chain of connection points, first to last,
 * through which a writer finds the arc's ends (null for any other block).
 * False, and the check's message under prefixe, for nil or a dead object;
 * nothing is read of it then. A null prefixe reports nothing: for callers
 * that go on to the class tests, which report such an object themselves. */
struct ObLu {
    TypeObjet *type;
    UInt32 classe;
    UInt32 ident;
    Liste *textes;
    Liste *chaine;
};
Boolean ObLire(Objet objet, ObLu *lu, const char *prefixe, Boolean textes);
void ObGetPos(Point *pos, Objet objet);
void ObGetRect(Rect *rect, Objet objet);
void ObSetRect(Objet objet, const Rect *rect);
/* The offset of the centre from the top-left corner. */
void ObGetCentre(Point *centre, Objet objet);
/* The class of a live object and, unless it is an arc, which has no
 * centre, its position and centre, as ObGetPos and ObGetCentre give them,
 * and its rectangle as ObGetRect gives it when rect is given, for the one
 * check of the object that they would make each. False, with nothing read
 * or reported, for nil or a dead object. */
Boolean ObGetPosCentre(Objet objet, UInt32 *classe, Point *pos, Point *centre, Rect *rect = nullptr);
SInt16 ObHasDefaultSize(Objet objet);
SInt16 ObHasAutomaticSize(Objet objet);
Feuille *ObGetFeuille(Objet objet);
void ObSetFeuille(Objet objet, Feuille *feuille);
SInt16 ObOpen(Objet objet);
SInt16 ObFeFront(Objet objet);
SInt16 ObGetContrainte(Objet objet);
Liste *ObGetListPort(Objet objet);
Objet ObGetBoite(Objet objet);
/* Files the port in the box; nothing when either has the wrong class. */
void ObSetBoite(Objet port, Objet boite);
SInt16 ObHasVisibleWindow(Objet objet);
void ObPutInto(Objet noeud, Objet boite);
UInt32 ObGetNextIdent(Feuille *feuille, TypeObjet *type);
void ObGetRectSelected(Rect *rect, Objet objet);

/* ---- Walks ----------------------------------------------------------------- */

/* Over the object's connection points: proc(arc of the point, a1..a6). */
std::intptr_t ObParcoursArc(ListeProc proc, Objet objet, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                            std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0, std::intptr_t a6 = 0);
/* Over the object's labels. */
std::intptr_t ObParcoursText(ListeProc proc, Objet objet, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                             std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0, std::intptr_t a6 = 0);
/* Over the other members of the object's alias group. */
std::intptr_t ObParcoursAlias(ListeProc proc, Objet objet, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                              std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0, std::intptr_t a6 = 0);

/* ---- Names and traces ------------------------------------------------------ */

/* Nodes, boxes and arcs: the text of their name label, or "#" and the
 * identifier; other classes: the empty string. */
void ObGetNom(StringPtr nom, Objet objet);
Objet ObGetItsNameObjetTE(Objet objet);
const char *ObGetCName(Objet objet);
SInt16 ObHasStyleName(Objet objet);
const char *ObGetCommentPtr(Objet objet);
void ObGetNomType(StringPtr nom, Objet objet);
void ObGetNomExterneType(StringPtr nom, Objet objet);
/* The trace line: the external type name, a blank and the name. */
std::intptr_t ObTrace(Objet objet);
/* Appends the trace line and ", " when the string stays within 240
 * characters; else answers the object and appends nothing. */
std::intptr_t ObAppendTrace(Objet objet, StringPtr chaine);
void ObReOrganise(Objet objet);

/* ---- Aliases --------------------------------------------------------------- */

void ObAliasMini(Objet alias, Objet principal);
Objet ObFindMain(Objet objet);
void ObTakeOffAlias(Objet objet);
SInt16 ObMakeAlias(Objet objet);

/* ---- Drawing ---------------------------------------------------------------- */

struct Fenetre;
/* Draws a visible object in the rectangle of the view, with its type's
 * drawing parameters for the selection state (when useSel is set) and the
 * action code, which the shape procedures read back (CfGetAction). */
void ObDessine(Objet objet, const Rect *rect, UInt8 useSel, SInt16 action, Fenetre *vue);
/* For a loop that draws many objects: the type and rectangle of an object,
 * its life checked once (true); for an object not alive, what
 * ObGetTypeObjet and ObGetRect answer and say (false). ObDessineVivant is
 * ObDessine for an object known alive, its life not checked again. */
bool ObDessineLit(Objet objet, TypeObjet **type, Rect *rect);
void ObDessineVivant(Objet objet, const Rect *rect, UInt8 useSel, SInt16 action, Fenetre *vue);
/* A run of objects drawn one after another in the look of their type: the
 * objects draw as each would alone, but the caller's pen and colour come
 * back at the end of the run. Opening refuses (false) within a run. */
bool ObOuvreSuite();
void ObFermeSuite();

/* ---- End of life ----------------------------------------------------------- */

/* Picks the kind's deletion; an object being routed is only marked (and an
 * arc extracted). 0 always, so that it serves as a walk callback. */
std::intptr_t ObSupprime(Objet objet);

/* Warns when connection points remain, then releases the object. */
void ObDetruireObjet(Objet objet);

#endif
