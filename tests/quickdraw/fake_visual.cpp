/*
 * Answers gui_app_get from two variables that fake_visual sets.
 */
#include "tests/quickdraw/fake_visual.h"

#include "toolbox/gui/gui.h"

namespace {
std::intptr_t g_kind = 0;
std::intptr_t g_colour = 1;
} // namespace

namespace lorvo_test {

void fake_visual(std::intptr_t kind, std::intptr_t colour)
{
    // Nothing here resets the pair, so a visual stays for later tests in the same process.
    g_kind = kind;
    g_colour = colour;
}

} // namespace lorvo_test

std::intptr_t gui_app_get(unsigned number, std::intptr_t, std::intptr_t)
{
    switch (number) {
    case 11:
        return g_kind;
    case 12:
        return g_colour;
    default:
        return 0;
    }
}
