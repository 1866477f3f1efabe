/* The model and esthetics links as the chain's suites stand them in: they
 * take no keyword and hand every line on, so that those suites see the
 * formalism's link reached directly. */
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"

OSErr EsReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return DaReceptMessage(contexte, texte, longueur);
}

OSErr PrReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return EsReceptionMessage(contexte, texte, longueur);
}
