/* The console window's placement, which the console window keeps (it is not
 * built yet): the preferences read it and set it, the suites look at it. */
#include "tests/shell/fake_console_bounds.h"

#include "editor/model/console.h"

namespace lorvo_test {

ConsoleBounds &console_bounds()
{
    static ConsoleBounds b;
    return b;
}

} // namespace lorvo_test

void TxSetDefaultBoundsRect(const Rect *r)
{
    lorvo_test::console_bounds().set = *r;
    ++lorvo_test::console_bounds().sets;
}

void TxGetDefaultBoundsRect(Rect *r)
{
    *r = lorvo_test::console_bounds().present;
}
