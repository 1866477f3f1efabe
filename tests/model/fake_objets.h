/* The neighbours of the graph objects as the test tree stands them in:
 * the sheets, the arcs and the text tool's measure. */
#ifndef LORVO_TESTS_MODEL_FAKE_OBJETS_H
#define LORVO_TESTS_MODEL_FAKE_OBJETS_H

#include "editor/model/objet.h"

#include <mac/MacTypes.h>

namespace lorvo_test {

struct ObjetsFakes {
    SInt16 urgence = 1;        /* SqIsEmergencyMemory's answer */
    UInt32 prochainIdent = 100; /* FeGetNextIdent's next answer */
    Point tailleTexte = {14, 40}; /* what TtCalculAndSetTailleText stores */
    int mesures = 0;
};
extern ObjetsFakes g_objets;

} // namespace lorvo_test

#endif
