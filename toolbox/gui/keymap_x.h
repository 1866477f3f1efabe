/* The X side of the keyboard map and the tablet, for the GUI layer's own
 * code: this header includes Xlib and XInput. */
#ifndef LORVO_GUI_KEYMAP_X_H
#define LORVO_GUI_KEYMAP_X_H

#include "toolbox/gui/keymap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

/* The tablet as found at start-up. */
struct GuiTablet {
    XDevice *device;          /* nil: no tablet */
    XEventClass classes[3];   /* press, release, motion */
    int pressType, releaseType, motionType;
    int minimum, maximum;     /* the range of the third valuator */
    std::int32_t pressure;          /* -1 while the pen is up */
    bool penDown;
};
extern GuiTablet gui_tablet;

/* The tablet among the input devices: the first whose type is the tablet
 * atom (None: no such atom) or whose name holds "wacom"; -1 when none. Its
 * third valuator's range goes to minimum and maximum when it has one. */
int gui_tablet_choose(const XDeviceInfo *devices, int count, Atom tablet, int *minimum, int *maximum);

#endif
