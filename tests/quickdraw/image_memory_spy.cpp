/* The X back end's image memory seen on its way (fake_neighbours.h): the
 * suites that count the images made link the real allocator wrapped at
 * link time (--wrap, see CMakeLists.txt); each allocation is noted and
 * runs the real one, unless the test asks the next ones to fail, which is
 * how a suite meets an allocation failure that the host would not give. */
#include "tests/quickdraw/fake_neighbours.h"

#include <cstddef>

using lorvo_test::fake_neighbours;

extern "C" {

void *__real__Z21lg_shape_imagem_allocm(std::size_t size);
void __real__Z20lg_shape_imagem_freePv(void *image);

void *__wrap__Z21lg_shape_imagem_allocm(std::size_t size)
{
    auto &f = fake_neighbours();
    if (f.fail_images > 0) {
        --f.fail_images;
        return nullptr;
    }
    void *p = __real__Z21lg_shape_imagem_allocm(size);
    if (p)
        f.images.insert(p);
    return p;
}

void __wrap__Z20lg_shape_imagem_freePv(void *image)
{
    fake_neighbours().images.erase(image);
    __real__Z20lg_shape_imagem_freePv(image);
}

} // extern "C"

namespace lorvo_test {

void free_held_images()
{
    auto &f = fake_neighbours();
    for (void *p : f.images)
        __real__Z20lg_shape_imagem_freePv(p);
    f.images.clear();
}

} // namespace lorvo_test
