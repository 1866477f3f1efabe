/* What the Window Manager's own files share: the record accessors, the
 * transforms and the WDEF call. */
#ifndef LORVO_UI_WINDOW_INTERNAL_H
#define LORVO_UI_WINDOW_INTERNAL_H

#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"

#include <mac/Windows.h>

namespace lg_wm {

/* WDEF messages and hit results. */
enum : SInt16 { wDraw = 0, wHit = 1, wCalcRgns = 2, wNew = 3, wDispose = 4, wGrow = 5, wDrawGIcon = 6 };
enum : SInt32 { wNoHit = 0, wInContent = 1, wInDrag = 2, wInGrow = 3, wInGoAway = 4, wInZoomIn = 5, wInZoomOut = 6 };

/* GUI kind-flag bits the Window Manager reads. */
enum : UInt32 {
    kKindActivates = 0x10,
    kKindGrow = 0x20,
    kKindClose = 0x40,
    kKindZoom = 0x100,
    kKindTransient = 0x800,
    kKindFloats = 0x1000,
    kKindMenuBar = 0x4000,
};

constexpr OSType four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<UInt8>(s[3]);
}
constexpr OSType kWDEF = four_cc("WDEF");
constexpr OSType kWctb = four_cc("wctb");

inline WindowPeek peek(WindowPtr w)
{
    return reinterpret_cast<WindowPeek>(w);
}
inline WindowPtr ptr(WindowPeek w)
{
    return reinterpret_cast<WindowPtr>(w);
}

/* The auxiliary record of a window and its GUI window (nil for none). */
AuxWinHandle aux(WindowPtr w);
gui_window *gui(WindowPtr w);
/* The Mac window of a GUI window (attribute 8's record), nil for none. */
WindowPtr window_of(gui_window *gw);
/* The Mac window whose GUI window is the given GUI record, found among the
 * Window Manager's own records (nil for anything else). */
WindowPtr window_of_known(const void *gui_thing);

/* The port rectangle of a window in global coordinates. */
Rect global_port_rect(WindowPtr w);
bool is_colour(WindowPtr w);

/* Calls the window's WDEF (nil: 0). */
SInt32 call_wdef(WindowPtr w, SInt16 message, SInt32 param, RgnHandle clip = nullptr);
/* The native WDEF 0. */
SInt32 wdef0(SInt16 variant, WindowPtr w, SInt16 message, SInt32 param);
extern Handle native_wdef;

/* The visible-region recomputation after a show, hide, restack or move. */
void recompute_vis(WindowPtr w);
/* Activation change (old, new). */
void change_active(WindowPtr old_front, WindowPtr new_front);

/* The GUI-extended copy of a colour table; background from the GUI when
 * asked. */
CTabHandle gui_ctab(WindowPtr w, CTabHandle source, bool background_from_gui);

/* A 'wctb' resource as a native colour table: 0 is read once and kept;
 * any other id gives a new handle the caller owns. Nil when missing. */
CTabHandle window_ctab_resource(SInt16 id);

/* The one-shot options, taken by a window creation (nil: none). */
LgNextWindowOptions *take_next_window();
void free_next_window(LgNextWindowOptions *options);

/* The kind flags for a procID; procID may be replaced by its variant. */
UInt32 kind_flags_for(SInt16 *procID);
void register_default_kinds();

/* The first window (front to back) that is mapped and whose structure
 * holds the global rectangle's top-left corner and reaches its right edge. */
WindowPtr window_for_global_rect(const Rect *r);

/* The Mac window under the pointer (nil for none) and the pointer in
 * global coordinates, pinned to the main device without a window. */
WindowPtr pointer_window(Point *point);

/* The main device's rectangle. */
Rect device_rect();
/* Both 16-bit halves of a packed result. */
inline SInt32 pack(SInt32 high, SInt32 low)
{
    return static_cast<SInt32>((static_cast<UInt32>(high) & 0xFFFF) << 16 | (static_cast<UInt32>(low) & 0xFFFF));
}

} // namespace lg_wm

#endif
