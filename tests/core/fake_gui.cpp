/* Recording stand-ins for the GUI layer's calls that the core services
 * make. */
#include "tests/core/fake_gui.h"

#include "toolbox/gui/gui.h"

namespace lorvo_test {

FakeGui &fake_gui()
{
    static FakeGui state;
    return state;
}

} // namespace lorvo_test

void gui_beep()
{
    lorvo_test::fake_gui().beeps++;
}

void gui_block(std::uint32_t ticks)
{
    lorvo_test::FakeGui &gui = lorvo_test::fake_gui();
    // Recorded before the hook runs, so on_block already finds its own wait at the end of blocks.
    gui.blocks.push_back(ticks);
    if (gui.on_block)
        gui.on_block(ticks);
}

// Looks in app_values first, so a test can override even the font and menu bar attributes; a
// number known to neither the map nor the switch answers 0.
std::intptr_t gui_app_get(unsigned number, std::intptr_t, std::intptr_t)
{
    lorvo_test::FakeGui &gui = lorvo_test::fake_gui();
    if (auto it = gui.app_values.find(number); it != gui.app_values.end())
        return it->second;
    switch (number) {
    case kGuiAppSysFontName:
        return reinterpret_cast<std::intptr_t>(gui.sys_font_name);
    case kGuiAppSysFontSize:
        return gui.sys_font_size;
    case kGuiAppMenuBarHeight:
        return gui.menu_bar_height;
    default:
        return 0;
    }
}
