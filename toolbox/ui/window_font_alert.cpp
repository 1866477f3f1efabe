/* The progress window shown while the font list is built. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/toolutils.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/ports.h"

#include <mac/Quickdraw.h>
#include <mac/QDOffscreen.h>
#include <mac/TextUtils.h>
#include <mac/ToolUtils.h>
#include <mac/Windows.h>

namespace {

// Keeps one progress window alive between calls. A call with done below a total of at least 1
// makes it, later calls draw the bar further, and a call with done at or past the total disposes
// of it and resets the cursor. The port current at entry is put back after drawing.
WindowPtr progress = nullptr;
SInt32 last_done = 0;

} // namespace

void lg_window_update_font_alert(SInt32 done, SInt32 total)
{
    if (done >= total) {
        if (progress) {
            DisposeWindow(progress);
            progress = nullptr;
            InitCursor();
        }
        return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (!progress) {
        if (total < 1)
            return;
        const Rect bounds{100, 100, 180, 520};
        progress = NewWindow(nullptr, &bounds, nullptr, true, dBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0);
        if (!progress)
            return;
        if (CursHandle watch = GetCursor(4))
            SetCursor(*watch);
        last_done = 0;
    }
    SetPort(progress);
    MoveTo(20, 20);
    if (StringHandle text = GetString(-4001))
        DrawString(*text);
    unsigned char display[256];
    lg_base_strc2p(gui_display_name() ? gui_display_name() : "", display);
    DrawString(display);
    Rect bar{40, 20, 60, 400};
    if (done < last_done) {
        EraseRect(&bar);
        FrameRect(&bar);
    }
    if (last_done == 0)
        FrameRect(&bar);
    last_done = done;
    Rect part = bar;
    // The product is formed in 32 bits before the division: 50 of 200 on the 380-pixel bar gives
    // 380 * 50 / 200 = 95, so the part ends at 115. A done of 0 gives an empty part.
    part.right = static_cast<SInt16>(bar.left + static_cast<SInt32>(bar.right - bar.left) * done / total);
    PaintRect(&part);
    QDDone(progress);
    SetPort(saved);
}
