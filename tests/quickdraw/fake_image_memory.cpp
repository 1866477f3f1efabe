/* The X back end's image memory as a recording stand-in (fake_neighbours.h),
 * for the suites that count the images made and make them fail; the
 * suites that transfer pixels to X link the real one. */
#include "tests/quickdraw/fake_neighbours.h"

#include "toolbox/quickdraw/quickdraw.h"

#include <cstdlib>

using lorvo_test::fake_neighbours;

void *lg_shape_imagem_alloc(std::size_t size)
{
    auto &f = fake_neighbours();
    if (f.fail_images > 0) {
        --f.fail_images;
        return nullptr;
    }
    void *p = std::malloc(size ? size : 1);
    f.images.insert(p);
    return p;
}

void lg_shape_imagem_free(void *image)
{
    auto &f = fake_neighbours();
    if (f.images.erase(image))
        std::free(image);
}

