/* What the two routing passes share: the two queues, the waiting flag and
 * the screen updates around a change of an arc. */
#ifndef LORVO_EDITOR_SHELL_RT_INTERNE_H
#define LORVO_EDITOR_SHELL_RT_INTERNE_H

#include "editor/shell/routing.h"

#include <mac/MacTypes.h>

#include <unordered_set>

struct Liste;

/* Each queue keeps beside its list the set of what it holds: whether an
 * object is still queued is asked after every step, and a walk of the list
 * to answer it made routing a sheet grow with the square of its arcs. The
 * queues change only through RtFileAjoute, RtFileEnleve and RtFileVide. */
struct EtatRoutage {
    Liste *file1 = nullptr;     /* arcs waiting for pass 1 */
    Liste *file2 = nullptr;     /* nodes, boxes and labels waiting for pass 2 */
    std::unordered_multiset<const void *> dans1, dans2;
    UInt8 attente = 0;          /* set while RtWaitEndRouting runs: no invalidation */
};

EtatRoutage &RtEtat();

/* The object at the end of the queue (file1 or file2 of RtEtat()). */
void RtFileAjoute(Liste *file, Objet objet);
/* The object out of the queue; false when it was not in it. */
bool RtFileEnleve(Liste *file, Objet objet);
/* Whether the queue holds the object, in constant time. */
bool RtFileContient(Liste *file, Objet objet);
/* Both queues emptied. */
void RtFileVide();

/* One pass-1 step on an arc. */
void RT1Router(Objet arc);
/* The background task "Rout": one arc of pass 1, then one object of pass
 * 2; 1 when it did work. */
SInt16 RtTache();

/* The arc's place on the screen before and after a change of its points,
 * unless the waiting flag is set. */
void RtAvantChangement(Objet arc);
void RtApresChangement(Objet arc);

#endif
