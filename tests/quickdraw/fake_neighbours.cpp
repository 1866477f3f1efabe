/* fake_neighbours.h: the state the suites read and the port list (the
 * image memory is seen on its way to the real allocator in
 * image_memory_spy.cpp). */
#include "tests/quickdraw/fake_neighbours.h"

#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Memory.h>

#include <cstdlib>
#include <cstring>

namespace lorvo_test {

FakeNeighbours &fake_neighbours()
{
    static FakeNeighbours state;
    return state;
}

__attribute__((weak)) void free_held_images()
{
    fake_neighbours().images.clear();
}

void fake_neighbours_reset()
{
    free_held_images();
    fake_neighbours() = FakeNeighbours{};
}

void fake_port_list_sync()
{
    FakeNeighbours &f = fake_neighbours();
    lg_qd_port_list_reset();
    for (auto it = f.ports.rbegin(); it != f.ports.rend(); ++it)
        lg_qd_port_list_insert(*it);
    f.port_list = lg_qd_port_list();
}

std::vector<GrafPtr> port_list_ports()
{
    std::vector<GrafPtr> out;
    Handle list = lg_qd_port_list();
    if (!list || !*list)
        return out;
    SInt16 count = 0;
    std::memcpy(&count, *list, sizeof count);
    for (SInt16 i = 0; i < count; ++i) {
        GrafPtr p = nullptr;
        std::memcpy(&p, *list + alignof(GrafPtr) + static_cast<std::size_t>(i) * sizeof(GrafPtr), sizeof p);
        out.push_back(p);
    }
    return out;
}

} // namespace lorvo_test
