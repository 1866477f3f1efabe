/* Deletion with propagation: what the other modules of the model ask of it. */
#ifndef LORVO_EDITOR_MODEL_SUPPRESSION_H
#define LORVO_EDITOR_MODEL_SUPPRESSION_H

#include <mac/MacTypes.h>

#include <cstdint>

typedef Handle Objet;
struct Liste;

/* Adds the object and everything drawn with it or depending on it (labels,
 * arcs, bend points) to the list, each once; 0, so that it serves as a walk
 * callback with the list as first argument. */
std::intptr_t SuPropage(Objet objet, Liste *liste);

#endif
