/* Stand-ins for the neighbours of Colour QuickDraw that are not built yet:
 * the X back end's image memory and the GUI layer's visual masks. Each records what it was asked and answers what the test
 * set. */
#ifndef LORVO_TESTS_QUICKDRAW_FAKE_NEIGHBOURS_H
#define LORVO_TESTS_QUICKDRAW_FAKE_NEIGHBOURS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstdint>
#include <set>
#include <vector>

namespace lorvo_test {

struct FakeNeighbours {
    /* Image memory handed out and not yet freed; the next allocations fail
     * while fail_images is above 0 (each failure counts it down): for the
     * suites that link fake_image_memory.cpp. */
    std::set<void *> images;
    int fail_images = 0;
    /* The open ports, newest first, that fake_port_list_sync puts into
     * QuickDraw's port list, and that list. */
    std::vector<GrafPtr> ports;
    Handle port_list = nullptr;
    /* The visual's masks. */
    std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
};

FakeNeighbours &fake_neighbours();
/* Forgets everything (the images still held are freed). */
void fake_neighbours_reset();
/* Makes QuickDraw's port list hold ports. */
void fake_port_list_sync();
/* The ports QuickDraw's port list holds, newest first. */
std::vector<GrafPtr> port_list_ports();

} // namespace lorvo_test

#endif
