/*
 * Defines gui_app_get over a map from attribute number to answer: the setters write the map, and a
 * query looks there first, then falls back to fixed defaults.
 */
#include "tests/quickdraw/fake_gui_app.h"

#include "toolbox/gui/gui.h"

#include <map>

namespace {

std::map<unsigned, std::intptr_t> &values()
{
    static std::map<unsigned, std::intptr_t> v;
    return v;
}

} // namespace

namespace lorvo_test {

void fake_gui_app_reset()
{
    values().clear();
    fake_visual(0, 1);
}

void fake_app_value(unsigned number, std::intptr_t value)
{
    values()[number] = value;
}

void fake_visual(std::intptr_t kind, std::intptr_t colour)
{
    fake_app_value(11, kind);
    fake_app_value(12, colour);
}

} // namespace lorvo_test

std::intptr_t gui_app_get(unsigned number, std::intptr_t, std::intptr_t)
{
    // Presence decides, not the value: a menu bar height set to 0 answers 0, not the default 20.
    if (auto it = values().find(number); it != values().end())
        return it->second;
    switch (number) {
    case kGuiAppSysFontName:
        return reinterpret_cast<std::intptr_t>("Chicago");
    case kGuiAppSysFontSize:
        return 12;
    case kGuiAppMenuBarHeight:
        return 20;
    case 12:
        return 1;
    default:
        return 0;
    }
}
