/* What the Colour QuickDraw suites see of QuickDraw's neighbours: the
 * image memory the real allocator hands out (image_memory_spy.cpp) and the
 * port list (fake_neighbours.cpp). The GUI layer's visual masks are the
 * real ones: without a display there are none. */
#ifndef LORVO_TESTS_QUICKDRAW_FAKE_NEIGHBOURS_H
#define LORVO_TESTS_QUICKDRAW_FAKE_NEIGHBOURS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstdint>
#include <set>
#include <vector>

namespace lorvo_test {

struct FakeNeighbours {
    /* Image memory handed out by the real allocator and not yet freed; the
     * next allocations fail while fail_images is above 0 (each failure
     * counts it down): for the suites that link image_memory_spy.cpp. */
    std::set<void *> images;
    int fail_images = 0;
    /* The open ports, newest first, that fake_port_list_sync puts into
     * QuickDraw's port list, and that list. */
    std::vector<GrafPtr> ports;
    Handle port_list = nullptr;
};

FakeNeighbours &fake_neighbours();
/* Forgets everything (the images still held are freed, when the suite
 * links image_memory_spy.cpp). */
void fake_neighbours_reset();
/* Frees the images still held through the real allocator: image_memory_spy.cpp
 * has it; fake_neighbours.cpp has a weak one that does nothing, for the
 * suites that make no images. */
void free_held_images();
/* Makes QuickDraw's port list hold ports. */
void fake_port_list_sync();
/* The ports QuickDraw's port list holds, newest first. */
std::vector<GrafPtr> port_list_ports();

} // namespace lorvo_test

#endif
