/* The neighbours of the formalism modules, linked in place of the pending
 * stops: what they saw and answer, and the text tool's measuring port. */
#include "tests/model/fake_formalism.h"

namespace lorvo_test {

FormalismFakes g_fakes;

namespace {
long long g_port_storage[8];
}

GrafPtr measuring_port()
{
    return reinterpret_cast<GrafPtr>(&g_port_storage);
}

} // namespace lorvo_test
