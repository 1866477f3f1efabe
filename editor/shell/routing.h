/* Edge routing, as the model installs it in object types. */
#ifndef LORVO_EDITOR_SHELL_ROUTING_H
#define LORVO_EDITOR_SHELL_ROUTING_H

#include <mac/MacTypes.h>

typedef Handle Objet;

/* The ordinary re-organisation of the arcs of an object that moved. */
void RT2ReOrganise(Objet objet);
/* The minimal re-organisation. */
void RT2ReOrganiseMini(Objet objet);

/* Start-up of the first routing pass and of its background task. */
void Rt1Init();
/* Queues an arc for routing, once. */
void Rt1Routage(Objet arc);
/* Queues a node for re-organisation, once. */
void Rt2Routage(Objet objet);
/* Withdraws an object from routing. */
void RtEnleveRoutage(Objet objet);
/* Waits until the routing of the sheet has finished. */
struct Feuille;
void RtWaitEndRouting(Feuille *feuille);

#endif
