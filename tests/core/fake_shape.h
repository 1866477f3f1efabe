/* The drawables that the fake lg_shape_drawable_free was given, in order. */
#ifndef LORVO_TESTS_CORE_FAKE_SHAPE_H
#define LORVO_TESTS_CORE_FAKE_SHAPE_H

#include "toolbox/quickdraw/quickdraw.h"

#include <vector>

extern std::vector<lg_shape_drawable *> fake_shape_freed;

#endif
