/* Bend points: the intermediate points of an arc, with the rounding of the
 * arc's corner there. */
#ifndef LORVO_EDITOR_MODEL_OBJETPI_H
#define LORVO_EDITOR_MODEL_OBJETPI_H

#include "editor/model/noeud.h"

struct ObjetPI {
    NoeudCommun c;
    UInt8 flag;             /* handed to the arc's insertion */
    SInt16 arrondi;         /* negative: the type's curvature */
};

Objet CreerObjetPI(TypeObjet *type, Point pos, UInt8 flag, SInt16 arrondi);
void PIAjoutePI(Feuille *feuille, Objet arc, SInt16 h, SInt16 v, UInt8 flag, SInt16 arrondi);
SInt16 ObPIGetArrondi(Objet pi);
SInt16 ObPIGetRealArrondi(Objet pi);
Objet ObPIGetArc(Objet pi);
void PIChangeArrondi(Objet pi);
void PIChangeArrondiDefaut(TypeObjet *type);
/* Asks a rounding with the rounding dialog, from the given value: the new
 * value, or -1 when cancelled or unchanged. */
SInt16 PIDialogueArrondi(SInt16 valeur);
/* Warns when connection points remain; releases the bend point. */
void ObDetruirePI(Objet pi);
void PIInit();

#endif
