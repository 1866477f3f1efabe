/* Where the line being interpreted comes from, as the model's suites stand
 * it in: they link the message context but not the reception chain, which
 * owns this variable and would bring every keyword handler with it. */
#include "editor/protocol/mcontext.h"

SInt16 g_CommandFrom = kFromUser;
