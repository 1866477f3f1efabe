/* The GUI layer's bell and event-loop wait, faked for the core suites: the
 * real ones need an X application that the core services do not start. */
#ifndef LORVO_TESTS_CORE_FAKE_GUI_H
#define LORVO_TESTS_CORE_FAKE_GUI_H

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace lorvo_test {

struct FakeGui {
    int beeps = 0;
    /* The tick counts gui_block was asked to wait, in order. */
    std::vector<std::uint32_t> blocks;
    /* Runs inside gui_block, to let a test's clock advance. */
    std::function<void(std::uint32_t)> on_block;
    /* What gui_app_get answers: the system font's name and size and the
     * menu bar's height. */
    const char *sys_font_name = "Chicago";
    std::intptr_t sys_font_size = 12;
    std::intptr_t menu_bar_height = 20;
    /* Other attributes by number; these take precedence. */
    std::map<unsigned, std::intptr_t> app_values;
};

/* The fake's state; reset it at the start of a test. */
FakeGui &fake_gui();

} // namespace lorvo_test

#endif
