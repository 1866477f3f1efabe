/* The recording stand-ins of fake_events.h. */
#include "tests/core/fake_events.h"

#include "toolbox/core/resources.h"
#include "toolbox/core/toolutils.h"
#include "toolbox/ui/window.h"

#include <cstring>

namespace lorvo_test {

FakeEvents &fake_events()
{
    static FakeEvents state;
    return state;
}

} // namespace lorvo_test

using lorvo_test::fake_events;

Boolean lg_window_checkupdate(EventRecord *record)
{
    fake_events().checkupdates++;
    if (!fake_events().update_window)
        return false;
    record->what = updateEvt;
    record->message = reinterpret_cast<std::uintptr_t>(fake_events().update_window);
    return true;
}

WindowPtr lg_window_mouse_get(Point *point)
{
    *point = fake_events().pointer;
    return fake_events().pointer_window;
}

void lg_window_change_active(WindowPtr deactivate, WindowPtr activate)
{
    fake_events().change_active.emplace_back(deactivate, activate);
}

WindowPtr lg_window_frontwindow()
{
    return fake_events().front;
}

SInt16 lg_window_getwvariant(WindowPtr)
{
    return fake_events().front_variant;
}

void lg_darudivo_tracker_flush(std::uintptr_t id)
{
    fake_events().tracker_flushes.push_back(id);
}

OSErr lg_darudivo_open_in_memory_file(ConstStr255Param, const UInt8 *, SInt32, Boolean, SInt16 *refNum)
{
    fake_events().memfile_opens++;
    *refNum = fake_events().application_refnum;
    return noErr;
}
