/* The X drawing back end's free call, replaced by a recording fake from the
 * test tree (linked in place of QuickDraw's pending stop). */
#include "tests/core/fake_shape.h"

std::vector<lg_shape_drawable *> fake_shape_freed;

void lg_shape_drawable_free(lg_shape_drawable *drawable)
{
    fake_shape_freed.push_back(drawable);
}

