/* Xlib, XInput and the X side of the keyboard map for a test that also
 * includes the Mac interfaces: both name a Cursor and a Region, so Xlib's
 * are renamed here. Include it after the Mac headers. */
#ifndef LORVO_TESTS_GUI_XLIB_BESIDE_MAC_H
#define LORVO_TESTS_GUI_XLIB_BESIDE_MAC_H

#define Cursor XCursor
#define Region XRegion
#include "toolbox/gui/keymap_x.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef Cursor
#undef Region

#endif
