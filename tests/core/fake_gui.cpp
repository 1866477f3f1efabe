/* Recording stand-ins for gui_beep and gui_block. */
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
    gui.blocks.push_back(ticks);
    if (gui.on_block)
        gui.on_block(ticks);
}
