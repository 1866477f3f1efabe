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

WindowPtr lg_window_mouse_get(Point *point)
{
    *point = fake_events().pointer;
    return fake_events().pointer_window;
}

// Opens nothing: the call is counted and answered with the preset reference number.
OSErr lg_darudivo_open_in_memory_file(ConstStr255Param, const UInt8 *, SInt32, Boolean, SInt16 *refNum)
{
    fake_events().memfile_opens++;
    *refNum = fake_events().application_refnum;
    return noErr;
}
