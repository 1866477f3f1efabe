/* The recording stand-ins of fake_neighbours.h, linked in place of the
 * pending stops of the X back end, QuickDraw's ports, the Window Manager
 * and the GUI layer's visual. */
#include "tests/quickdraw/fake_neighbours.h"

#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/window.h"

#include <mac/Memory.h>

#include <cstdlib>
#include <cstring>

namespace lorvo_test {

FakeNeighbours &fake_neighbours()
{
    static FakeNeighbours state;
    return state;
}

void fake_neighbours_reset()
{
    FakeNeighbours &f = fake_neighbours();
    for (void *p : f.images)
        std::free(p);
    f = FakeNeighbours{};
}

void fake_port_list_sync()
{
    FakeNeighbours &f = fake_neighbours();
    const std::size_t at = alignof(GrafPtr);
    const std::size_t bytes = at + f.ports.size() * sizeof(GrafPtr);
    if (!f.port_list)
        f.port_list = NewHandle(static_cast<Size>(bytes));
    else
        SetHandleSize(f.port_list, static_cast<Size>(bytes));
    const auto count = static_cast<SInt16>(f.ports.size());
    std::memcpy(*f.port_list, &count, sizeof count);
    for (std::size_t i = 0; i < f.ports.size(); ++i)
        std::memcpy(*f.port_list + at + i * sizeof(GrafPtr), &f.ports[i], sizeof(GrafPtr));
}

} // namespace lorvo_test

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

void lg_shape_pixpat_free(std::uint32_t pixmap)
{
    fake_neighbours().freed_pixpats.push_back(pixmap);
}

Handle lg_qd_port_list()
{
    return fake_neighbours().port_list;
}

void lg_qd_port_list_insert(GrafPtr port)
{
    auto &f = fake_neighbours();
    f.ports.insert(f.ports.begin(), port);
    lorvo_test::fake_port_list_sync();
}

SInt16 lg_qd_current_font_size()
{
    return fake_neighbours().font_size;
}

CTabHandle lg_window_port_ctab(GrafPtr)
{
    return fake_neighbours().window_ctab;
}

void gui_visual_masks(std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue)
{
    auto &f = fake_neighbours();
    *red = f.red_mask;
    *green = f.green_mask;
    *blue = f.blue_mask;
}
