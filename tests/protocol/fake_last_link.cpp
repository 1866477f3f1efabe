/* The last link of the reception chain, the preferences' (a module of the
 * shell these suites do not link): it refuses every line that reaches it,
 * as the preferences do for anything but their own two commands. */
#include "editor/protocol/reception.h"

OSErr PfReceptionMessage(MContext *, const char *, SInt32)
{
    return -50;
}
