/* The links of the reception chain whose modules are not built yet (the
 * platform's dialogs, the windows): none takes a keyword yet, so each hands
 * every line on, down to the preferences' link, the last, which refuses what
 * nobody took. Each moves to its module, with its keywords, when the module
 * lands. */
#include "editor/protocol/reception.h"

OSErr DiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return WiReceptionMessage(contexte, texte, longueur);
}

OSErr WiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return PfReceptionMessage(contexte, texte, longueur);
}
