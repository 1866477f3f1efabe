/* The icon the desktop shows for a window, from an icon resource of the
 * application or of a resource file the caller names. */
#include "toolbox/ui/window_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"

namespace {

constexpr OSType kIconList = lg_wm::four_cc("ICN#");

} // namespace

void lg_darudivo_set_finder_icon(WindowPtr window, const FSSpec *file, OSType type, SInt16 id)
{
    gui_window *gw = lg_wm::gui(window);
    if (!gw) {
        lg_warning("lg_darudivo_set_finder_icon: no auxiliary window record");
        return;
    }
    /* The file named, else (and when it cannot be opened) the resource
     * chain of the application. */
    const SInt16 saved = lg_resource_curresfile();
    SInt16 opened = -1;
    if (file) {
        opened = lg_resource_fspopenresfile(file, fsRdPerm);
        if (opened != -1)
            lg_resource_useresfile(opened);
    }
    Handle icon = opened != -1 ? lg_resource_get1resource(type, id) : lg_resource_getresource(type, id);
    if (!icon || !*icon) {
        lg_warning("lg_darudivo_set_finder_icon: no icon %d", static_cast<int>(id));
    } else if (type != kIconList) {
        lg_warning("lg_darudivo_set_finder_icon: icons of that type are not shown");
    } else if (lg_memory_inlinegethandlesize(icon) >= 256) {
        /* The bitmap; its mask follows it 128 bytes further. */
        gui_window_set(gw, kGwIcon, reinterpret_cast<std::intptr_t>(*icon));
    }
    if (opened != -1) {
        if (icon)
            lg_resource_releaseresource(icon);
        lg_resource_closeresfile(opened);
    }
    lg_resource_useresfile(saved);
}
