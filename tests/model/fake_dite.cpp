/* The text-field service as the console's tests need it, linked in place of
 * the shell's pending stops. */
#include "tests/model/fake_dite.h"

TEHandle DiTEGetTE(DiTEHandle field)
{
    return field && *field ? (*field)->te : nullptr;
}
