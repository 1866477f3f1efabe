/* The drawing procedures of node forms and arc ends, which the esthetics
 * of a formalism choose by number. */
#ifndef LORVO_EDITOR_SHELL_FORMS_H
#define LORVO_EDITOR_SHELL_FORMS_H

#include "editor/model/typeobjet.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

/* Files every node form, class override and arc end with the esthetics. */
void FoInstalle();

/* The arc ends, by their code in an "EO" line. */
void DessineBout(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                 SInt16 retrait);
void DessineBoutDouble(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                       SInt16 retrait);
void DessineBoutInhib(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                      SInt16 retrait);
void DessineBoutLosange(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                        SInt16 retrait);
void DessineBoutbarre(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
                      SInt16 retrait);
/* The inner vertex of the last arrowhead drawn. */
Point FoGetBaseFleche();

#endif
