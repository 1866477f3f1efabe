/* A shape of the X back end described as one line, for the tests that
 * record the shapes QuickDraw hands over: "rect t,l,b,r", "oval t,l,b,r",
 * "rrect t,l,b,r w,h", "arc t,l,b,r start,angle", "poly h:v h:v ...", or
 * "region t,l,b,r" (the region's box). */
#ifndef LORVO_TESTS_QUICKDRAW_X_SHAPE_DESCRIBE_H
#define LORVO_TESTS_QUICKDRAW_X_SHAPE_DESCRIBE_H

#include <string>

struct lg_shape;

namespace lorvo_test {

std::string describe_shape(lg_shape *shape);
/* How many rectangle-based shapes are alive (none once every bottleneck
 * has freed what it made). */
int live_pool_shapes();

} // namespace lorvo_test

#endif
