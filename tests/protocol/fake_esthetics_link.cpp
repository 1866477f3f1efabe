/* The esthetics link as the chain's suites stand it in: it takes no keyword
 * and hands every line on, so that those suites see the formalism's link
 * reached directly. */
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"

OSErr EsReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return DaReceptMessage(contexte, texte, longueur);
}
