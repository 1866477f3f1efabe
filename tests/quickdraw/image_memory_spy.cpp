/* The X back end's image memory seen on its way (image_memory_spy.h): the
 * suites that count the images made link the real allocator wrapped at
 * link time (--wrap, see CMakeLists.txt); each allocation is noted and
 * runs the real one, unless the test asks the next ones to fail, which is
 * how a suite meets an allocation failure that the host would not give. */
#include "tests/quickdraw/image_memory_spy.h"

#include <gtest/gtest.h>

#include <cstddef>

using lorvo_test::image_memory_spy;

extern "C" {

void *__real__Z21lg_shape_imagem_allocm(std::size_t size);
void __real__Z20lg_shape_imagem_freePv(void *image);

void *__wrap__Z21lg_shape_imagem_allocm(std::size_t size)
{
    auto &spy = image_memory_spy();
    if (spy.fail_images > 0) {
        --spy.fail_images;
        return nullptr;
    }
    void *p = __real__Z21lg_shape_imagem_allocm(size);
    if (p)
        spy.images.insert(p);
    return p;
}

void __wrap__Z20lg_shape_imagem_freePv(void *image)
{
    image_memory_spy().images.erase(image);
    __real__Z20lg_shape_imagem_freePv(image);
}

} // extern "C"

namespace lorvo_test {

ImageMemorySpy &image_memory_spy()
{
    static ImageMemorySpy state;
    return state;
}

namespace {

/* Each test starts with no failures asked for, and what it left held is
 * freed through the real allocator once it ends. */
void forget_held_images()
{
    auto &spy = image_memory_spy();
    for (void *p : spy.images)
        __real__Z20lg_shape_imagem_freePv(p);
    spy = ImageMemorySpy{};
}

class HeldImages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { forget_held_images(); }
    void OnTestEnd(const ::testing::TestInfo &) override { forget_held_images(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeldImages);
    return true;
}();

} // namespace
} // namespace lorvo_test
