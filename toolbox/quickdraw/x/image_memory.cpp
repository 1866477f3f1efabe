/* Image memory for the rest of the back end: a block of the shared-memory
 * segment when one fits, else the C heap. Apart from the segment itself,
 * so that code which only sends or reads images need not bring it in. */
#include "toolbox/quickdraw/image.h"

#include <cstdlib>

namespace {

void *segment_or_heap_alloc(std::size_t size)
{
    if (void *p = lg_darudivo_shm_alloc(size))
        return p;
    return std::malloc(size ? size : 1);
}

void segment_or_heap_free(void *image)
{
    if (lg_darudivo_shm_valid(image))
        lg_darudivo_shm_free(image);
    else
        std::free(image);
}

} // namespace

void *(*lg_shape_imagem_alloc_hook)(std::size_t size) = segment_or_heap_alloc;
void (*lg_shape_imagem_free_hook)(void *image) = segment_or_heap_free;

void *lg_shape_imagem_alloc(std::size_t size)
{
    return lg_shape_imagem_alloc_hook(size);
}

void lg_shape_imagem_free(void *image)
{
    lg_shape_imagem_free_hook(image);
}
