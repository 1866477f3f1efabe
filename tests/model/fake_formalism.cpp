/* The neighbours of the formalism modules, linked in place of the pending
 * stops: what they saw and answer, and the text tool's measuring port. */
#include "tests/model/fake_formalism.h"
#include "tests/model/formalism_test_support.h"

namespace lorvo_test {

FormalismFakes g_fakes;

namespace {
long long g_port_storage[8];
}

GrafPtr measuring_port()
{
    return reinterpret_cast<GrafPtr>(&g_port_storage);
}

/* The stand-ins have no modules to start: their records start empty. */
void start_editor_modules()
{
    g_fakes = FormalismFakes{};
}

void end_editor_modules() {}

} // namespace lorvo_test
