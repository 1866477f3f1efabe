/* Functions of the command language that the model already calls and whose
 * own module is not built yet: each stops the program, naming itself. The
 * file shrinks as the modules land. */
#include "editor/protocol/mcontext.h"
#include "editor/protocol/connection.h"

#include "toolbox/core/base.h"

/* The origin of the line being interpreted is plain state, not a stop:
 * until the reception chain exists no line is being interpreted, which is
 * what its initial value says. It moves to the reception module with it. */
SInt16 g_CommandFrom = kFromUser;

Formalism *McGetFormalism(MContext *)
{
    lg_error("%s is not built yet", "McGetFormalism");
}

void RmClose()
{
    lg_error("%s is not built yet", "RmClose");
}
