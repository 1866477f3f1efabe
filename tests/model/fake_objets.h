/* The neighbours of the graph objects as the test tree stands them in:
 * the sheets, the arcs and the text tool's measure. */
#ifndef LORVO_TESTS_MODEL_FAKE_OBJETS_H
#define LORVO_TESTS_MODEL_FAKE_OBJETS_H

#include "editor/model/objet.h"

#include <mac/MacTypes.h>

#include <string>
#include <vector>

namespace lorvo_test {

struct ObjetsFakes {
    SInt16 urgence = 1;        /* SqIsEmergencyMemory's answer */
    UInt32 prochainIdent = 100; /* FeGetNextIdent's next answer */
    Point tailleTexte = {14, 40}; /* what TtCalculAndSetTailleText stores */
    int mesures = 0;
    /* The neighbours' calls, in order: "ArDessine <mode>", "ArDessineFleche
     * <mode>", "TtDessine <selection> <action>", "FnSetPort",
     * "ArSupprimePI", "ArExtract", "ArSupprime", "ArDetruire". */
    std::vector<std::string> appels;
    SInt16 profondeur = 8;      /* FnGetPixelSize's answer */
    SInt16 impression = 0;      /* WiInPrinting's answer */
    MiseValeur *miseVue = nullptr;  /* FnGetMiseValeur's answer */
    MiseValeur *miseDrag = nullptr; /* DrGetMiseEnValeur's answer */
};
extern ObjetsFakes g_objets;

} // namespace lorvo_test

#endif
