/* The links of the reception chain whose modules are not built yet (the
 * platform's dialogs, the preferences): none takes a keyword yet, so each hands every
 * line on, and the last link refuses what nobody took. Each moves to its
 * module, with its keywords, when the module lands. */
#include "editor/protocol/reception.h"

OSErr DiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return WiReceptionMessage(contexte, texte, longueur);
}

OSErr PfReceptionMessage(MContext *, const char *, SInt32)
{
    return -50;
}
