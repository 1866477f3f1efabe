/* The stand-in of fake_xback.h for the software rasteriser: it records what
 * it is asked to tile. The Window Manager's stand-ins are in
 * fake_window_manager.cpp. */
#include "tests/quickdraw/fake_xback.h"

#include "tests/quickdraw/x_shape_describe.h"

#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <string>

using lorvo_test::fake_xback;

void lg_qd_tile_bits(lg_shape_ink *ink, lg_shape *shape)
{
    fake_xback().calls.push_back("tile " + std::to_string(ink->verb) + " " + lorvo_test::describe_shape(shape));
}
