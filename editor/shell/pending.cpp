/* Functions of the editor's shell that other modules already call and whose
 * own module is not built yet: each stops the program, naming itself. The
 * file shrinks as the modules land. */
#include "editor/shell/dite.h"

#include "toolbox/core/base.h"

TEHandle DiTEGetTE(DiTEHandle)
{
    lg_error("%s is not built yet", "DiTEGetTE");
}
