/* The link of the reception chain whose module is not built yet (the
 * platform's dialogs): it takes no keyword yet, so it hands every line on
 * to the graph windows' link. It moves to its module, with its keywords,
 * when the module lands. */
#include "editor/protocol/reception.h"

OSErr DiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return WiReceptionMessage(contexte, texte, longueur);
}
