/* The X back end's image memory as the suites that link image_memory_spy.cpp
 * see it: each block the real allocator hands out is noted until it is
 * freed, and a test can ask the next allocations to fail. What a test leaves
 * held is freed through the real allocator when it ends. */
#ifndef LORVO_TESTS_QUICKDRAW_IMAGE_MEMORY_SPY_H
#define LORVO_TESTS_QUICKDRAW_IMAGE_MEMORY_SPY_H

#include <set>

namespace lorvo_test {

struct ImageMemorySpy {
    /* Blocks handed out and not yet freed. */
    std::set<void *> images;
    /* While above 0, the next allocations fail (each failure counts it down). */
    int fail_images = 0;
};

ImageMemorySpy &image_memory_spy();

} // namespace lorvo_test

#endif
