/* The message context's formalism and the line source as the model's suites
 * stand them in, apart from the formalism's other fakes so that suites
 * linking the real command language can use those. */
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
