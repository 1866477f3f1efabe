/* Nodes, boxes and ports. Their first part after the object header (a
 * rectangle, two constraint lists and two constraint flags) is also the
 * first part of bend points and text labels: the operations on that part
 * take all three kinds; the others take nodes, boxes and ports only. */
#ifndef LORVO_EDITOR_MODEL_NOEUD_H
#define LORVO_EDITOR_MODEL_NOEUD_H

#include "editor/model/objet.h"

/* The part shared by nodes, bend points and labels. */
struct NoeudCommun {
    ObjetHeader h;
    Rect rect;              /* top-left: the position; bottom and right 0: the type's size */
    Liste *listeC1;
    Liste *listeC2;
    UInt8 contrainteTemp;
    UInt8 contrainte;
};

struct Noeud {
    NoeudCommun c;
    Liste *textes;          /* labels, in creation order; nil until first asked for */
    Liste *posTextes;       /* saved label positions, newest first; nil until first asked for */
    Feuille *sousPage;      /* boxes */
    Liste *ports;           /* boxes and ports; nil until first asked for */
    Objet boite;            /* ports */
    UInt32 tempIdentPortInterne;
    UInt16 tempPageNumber;
};

/* A saved label position: the offset of a destroyed label from its owner. */
struct PosTexte {
    AttributT *attribut;
    Point decalage;
};

/* Layout of the labels drawn inside a node: nine zones (height, width),
 * then nine output points. */
struct TailleDesTextes {
    Point zones[9];
    Point sorties[9];
};

Objet NoCreerObjet(TypeObjet *type, UInt32 ident, Point pos);
/* The shared part of a cleared block, for the bend point and label creators. */
void NoCompleteNCTE(Objet objet, TypeObjet *type, UInt32 ident, Point pos);
void ObAliasNCTE(Objet alias, Objet principal);
SInt16 NoMakeAlias(Objet objet);

void NoGetPos(Point *pos, Objet objet);
void NoSetPos(Objet objet, Point pos);
void NoGetRect(Rect *rect, Objet objet);
void NoSetRect(Objet objet, const Rect *rect);
Liste *NoGetListeC(Objet objet, SInt16 numero);
void NoSetListeC(Objet objet, SInt16 numero, Liste *liste);
void NoSetContrainte(Objet objet, UInt8 valeur);
void NoSetContrainteTemp(Objet objet, UInt8 valeur);
SInt16 NoGetContrainte(Objet objet);
Liste *NoGetListText(Objet objet);
Liste *NoGetListPosText(Objet objet);
Liste *NoGetListPort(Objet objet);
Objet NoGetBoite(Objet objet);
/* The port must be a port and the box a box. */
void NoSetBoite(Objet port, Objet boite);
Feuille *NoGetFeuille(Objet objet);
void NoSetFeuille(Objet objet, Feuille *feuille);
SInt16 NoOpen(Objet objet);
SInt16 NoFeFront(Objet objet);
UInt32 NoGetTempIdentPortInterne(Objet objet);
void NoSetTempIdentPortInterne(Objet objet, UInt32 valeur);
UInt16 NoGetPageNumberTemp(Objet objet);
void NoSetPageNumberTemp(Objet objet, UInt16 valeur);
void NoPutInto(Objet noeud, Objet boite);
void NoInit();
SInt16 NoGoToObject(Objet objet);
void NoCalculTailleDesTextes(TailleDesTextes *taille, Objet objet);
/* Releases a node, box or port whose labels, ports and connections the
 * deletion has already taken away. */
void ObDetruireNC(Objet objet);

/* 1 when the object is live and its tag is of the node family (node, box,
 * port, bend point or label). */
SInt16 NoFamille(Objet objet);

#endif
