/* Edge routing, as the model installs it in object types. */
#ifndef LORVO_EDITOR_SHELL_ROUTING_H
#define LORVO_EDITOR_SHELL_ROUTING_H

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>

typedef Handle Objet;

/* The ordinary re-organisation of the arcs of an object that moved. */
void RT2ReOrganise(Objet objet);
/* The minimal re-organisation. */
void RT2ReOrganiseMini(Objet objet);

/* Start-up of the first routing pass and of its background task. */
void Rt1Init();
/* Rt1Routage, Rt2Routage, RtEnleveRoutage and RtWaitEndRouting
 * (editor/model/hooks.h) reach this module through the model's hooks. */

#endif
