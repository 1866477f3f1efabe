/* The dialogs' link and the service list's start-up as the chain's suites
 * without a display stand them in (their module opens the shell's
 * windows): the link takes no keyword and hands every line on to the next
 * link, and the start-up has nothing to start. The platform dialogs' own
 * suite runs the real ones. */
#include "editor/protocol/reception.h"
#include "editor/protocol/services.h"

OSErr DiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return WiReceptionMessage(contexte, texte, longueur);
}

void CrInit() {}
