/* The Color Picker (_Pack12): conversions between fixed-point and small
 * fractions and between colour models, GetColor, and the calls of the later
 * picker interface, none of which this system provides. */
#ifndef LORVO_MAC_COLORPICKER_H
#define LORVO_MAC_COLORPICKER_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* A fraction 0 to 1 as 0 to 65535. */
typedef UInt16 SmallFract;

struct CMYColor {
    SmallFract cyan;
    SmallFract magenta;
    SmallFract yellow;
};
struct HSVColor {
    SmallFract hue;
    SmallFract saturation;
    SmallFract value;
};
struct HSLColor {
    SmallFract hue;
    SmallFract saturation;
    SmallFract lightness;
};

/* The later picker interface: its records only pass by address. */
struct PrivatePickerRecord;
typedef PrivatePickerRecord **picker;
struct ColorPickerInfo;
struct SystemDialogInfo;
typedef SystemDialogInfo *SystemDialogPtr;
struct PickerEventInfo;
struct PickerMenuItemInfo;
struct MenuState;
struct PMColor;
typedef PMColor *PMColorPtr;
struct CMProfile;
typedef CMProfile *CMProfilePtr;
typedef CMProfilePtr *CMProfileHandle;
struct HMMessageRecord;

#include <mac/entries/ColorPicker.def>

#endif
