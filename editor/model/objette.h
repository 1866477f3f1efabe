/* Text labels: the value of one attribute of a node, box, port or arc, as
 * an object of its own owned by that object. The text is a C string that
 * may carry style codes; it is never null while the label lives. */
#ifndef LORVO_EDITOR_MODEL_OBJETTE_H
#define LORVO_EDITOR_MODEL_OBJETTE_H

#include "editor/model/noeud.h"

struct ObjetTE {
    NoeudCommun c;
    AttributT *attribut;
    UInt8 tailleFixee;
    UInt8 aRouter;
    UInt16 hauteur;
    UInt16 largeur;
    char *texte;            /* owned by the label */
    Objet proprietaire;
    SInt16 relGenre;        /* arcs: segment, 0 the middle one */
    UInt32 relReference;
    SInt16 relDecalage1;
    SInt16 relDecalage2;
};

/* Labels whose size was stored since start-up. */
extern UInt32 g_temp_NbSetTaille;

Objet CreerObjetTE(Objet proprietaire, TypeObjet *type, Point pos, AttributT *attribut);
Objet ObTEMakeAlias(Objet label, Objet proprietaire);
void ObDetruireTE(Objet label);
/* (height, width) as v and h. */
void ObTEGetTaille(Point *taille, Objet label);
void ObTESetTaille(Objet label, Point taille);
AttributT *ObTEGetAttribT(Objet label);
void ObTESetAttribT(Objet label, AttributT *attribut);
SInt16 ObTEGetToBeRouted(Objet label);
void ObTESetToBeRouted(Objet label, UInt8 valeur);
const char *ObTEGetLib(Objet label);
/* The text without style codes; a longer one than 255 keeps its first 255. */
void ObTEGetLibActuel(StringPtr lib, Objet label);
void ObTESetLib(Objet label, const char *texte);
void ObTEAppend(Objet label, const char *texte);
SInt16 ObTEOneLine(Objet label);
Objet ObTEGetObjet(Objet label);
void ObTESetRelativePos(Objet label, SInt16 genre, UInt32 reference, SInt16 decalage1, SInt16 decalage2);
void ObTEGetRelativePos(SInt16 *genre, UInt32 *reference, SInt16 *decalage1, SInt16 *decalage2, Objet label);
/* Where a new label of the attribute goes; 1 when the default offset was used. */
SInt16 ObTETakePos(Point *pos, Objet proprietaire, AttributT *attribut);
std::intptr_t ObTEDeletePosText(void *pos, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t);
void TzInit();

#endif
