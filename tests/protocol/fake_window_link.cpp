/* The graph window's link as the suites of the chain without a display
 * stand it in: it takes no keyword and hands every line on to the next
 * link, so that those suites see the preferences' link reached directly.
 * The window's own suite runs the real one. */
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"

OSErr WiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return PfReceptionMessage(contexte, texte, longueur);
}
