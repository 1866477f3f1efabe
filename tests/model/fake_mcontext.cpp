/* The message context as the formalism's suites need it, linked in place
 * of the command language's library. */
#include "editor/model/console.h"
#include "editor/protocol/mcontext.h"

SInt16 g_CommandFrom = kFromUser;

Formalism *McGetFormalism(MContext *contexte)
{
    if (!contexte) {
        TxPutErrorMessage("Mc GetFormalism:pMContext==NULL");
        return nullptr;
    }
    return contexte->formalism;
}
