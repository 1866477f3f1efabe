/* The platform's services and dialogs as the whole-model suites without
 * the shell stand them in (their module opens the shell's windows): the
 * dialogs' link hands every line on, no service list is taken, and there
 * are no dialogs to end. The shell's suites link the real module. */
#include "tests/model/fake_macros.h"

#include "editor/protocol/questions.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/services.h"

OSErr DiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return WiReceptionMessage(contexte, texte, longueur);
}

LG_NOTHING(CrInit)
LG_EMPTY(SInt16, CcTL, 0, MContext *)
LG_EMPTY(SInt16, CcFL, 0, MContext *)
LG_EMPTY(SInt16, CcVI, 0, MContext *, const char *, SInt32, const char *, SInt32, SInt16, SInt16)
LG_NOTHING(DiUrgentQuit)
