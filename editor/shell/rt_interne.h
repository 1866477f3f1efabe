/* What the two routing passes share: the two queues, the waiting flag and
 * the screen updates around a change of an arc. */
#ifndef LORVO_EDITOR_SHELL_RT_INTERNE_H
#define LORVO_EDITOR_SHELL_RT_INTERNE_H

#include "editor/shell/routing.h"

#include <mac/MacTypes.h>

struct Liste;

struct EtatRoutage {
    Liste *file1 = nullptr;     /* arcs waiting for pass 1 */
    Liste *file2 = nullptr;     /* nodes, boxes and labels waiting for pass 2 */
    UInt8 attente = 0;          /* set while RtWaitEndRouting runs: no invalidation */
};

EtatRoutage &RtEtat();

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
