/* The X back end's image memory seen on its way (image_memory_spy.h): the
 * suites that count the images made put spies in the image memory's slots
 * when their tests start; each allocation is noted and passed on to the
 * real allocator, unless the test asks the next ones to fail, which is how
 * a suite meets an allocation failure that the host would not give. */
#include "tests/quickdraw/image_memory_spy.h"
#include "tests/common/hook_spy.h"

#include "toolbox/quickdraw/image.h"

#include <gtest/gtest.h>

#include <cstddef>

using lorvo_test::image_memory_spy;

namespace {

void *(*g_real_alloc)(std::size_t size) = nullptr;
void (*g_real_free)(void *image) = nullptr;

void *spy_alloc(std::size_t size)
{
    auto &spy = image_memory_spy();
    if (spy.fail_images > 0) {
        --spy.fail_images;
        return nullptr;
    }
    void *p = g_real_alloc(size);
    if (p)
        spy.images.insert(p);
    return p;
}

void spy_free(void *image)
{
    image_memory_spy().images.erase(image);
    g_real_free(image);
}

[[maybe_unused]] const bool g_spies_installed = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(lg_shape_imagem_alloc_hook, spy_alloc, g_real_alloc);
    lorvo_test::spy_on(lg_shape_imagem_free_hook, spy_free, g_real_free);
});

} // namespace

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
    if (g_real_free)
        for (void *p : spy.images)
            g_real_free(p);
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
