/* The console window's placement as the suites set it and read it back. */
#ifndef LORVO_TESTS_SHELL_FAKE_CONSOLE_BOUNDS_H
#define LORVO_TESTS_SHELL_FAKE_CONSOLE_BOUNDS_H

#include <mac/Quickdraw.h>

namespace lorvo_test {

struct ConsoleBounds {
    Rect present{};   /* what TxGetDefaultBoundsRect answers */
    Rect set{};       /* the last TxSetDefaultBoundsRect */
    int sets = 0;
};
ConsoleBounds &console_bounds();

} // namespace lorvo_test

#endif
