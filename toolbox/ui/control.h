/* The Control Manager: the handlers of its traps, its calls for the other
 * managers and the GUI layer, and the Window Manager services it uses. */
#ifndef LORVO_UI_CONTROL_H
#define LORVO_UI_CONTROL_H

#include <mac/Controls.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

struct gui_control; /* the GUI layer's record of a standard control */
struct gui_window;

/* ---- Trap handlers ------------------------------------------------------- */

SInt16 lg_control_getcontrolvariant(ControlHandle c);
void lg_control_updatecontrols(WindowPtr w, RgnHandle rgn);
ControlHandle lg_control_newcontrol(WindowPtr w, const Rect *bounds, ConstStr255Param title, Boolean visible,
                                    SInt16 value, SInt16 min, SInt16 max, SInt16 procID, SRefCon refCon);
void lg_control_disposecontrol(ControlHandle c);
void lg_control_killcontrols(WindowPtr w);
void lg_control_showcontrol(ControlHandle c);
void lg_control_hidecontrol(ControlHandle c);
void lg_control_movecontrol(ControlHandle c, SInt16 h, SInt16 v);
SRefCon lg_control_getcontrolreference(ControlHandle c);
void lg_control_setcontrolreference(ControlHandle c, SRefCon data);
void lg_control_sizecontrol(ControlHandle c, SInt16 width, SInt16 height);
void lg_control_hilitecontrol(ControlHandle c, SInt16 state);
void lg_control_getcontroltitle(ControlHandle c, StringPtr title);
void lg_control_setcontroltitle(ControlHandle c, ConstStr255Param title);
SInt16 lg_control_getcontrolvalue(ControlHandle c);
SInt16 lg_control_getcontrolminimum(ControlHandle c);
SInt16 lg_control_getcontrolmaximum(ControlHandle c);
void lg_control_setcontrolvalue(ControlHandle c, SInt16 value);
void lg_control_setcontrolminimum(ControlHandle c, SInt16 value);
void lg_control_setcontrolmaximum(ControlHandle c, SInt16 value);
SInt16 lg_control_testcontrol(ControlHandle c, Point pt);
void lg_control_dragcontrol(ControlHandle c, Point start, const Rect *limit, const Rect *slop, SInt16 axis);
SInt16 lg_control_trackcontrol(ControlHandle c, Point start, ControlActionUPP action);
void lg_control_drawcontrols(WindowPtr w);
ControlActionUPP lg_control_getcontrolaction(ControlHandle c);
void lg_control_setcontrolaction(ControlHandle c, ControlActionUPP action);
SInt16 lg_control_findcontrol(Point pt, WindowPtr w, ControlHandle *which);
void lg_control_draw1control(ControlHandle c);
ControlHandle lg_control_getnewcontrol(SInt16 id, WindowPtr w);
void lg_control_setcontrolcolor(ControlHandle c, CCTabHandle table);
Boolean lg_control_getauxiliarycontrolrecord(ControlHandle c, AuxCtlHandle *aux);

/* ---- Calls for the other managers ---------------------------------------- */

/* Registers CDEF 0, 1 and 63 and the Gestalt selector 'pop!'. */
void lg_control_init();
/* The auxiliary record of the control (nil control: the default record),
 * or nil when the list holds none. */
AuxCtlHandle lg_control_get(ControlHandle c);
/* The head of the auxiliary records (ends in the default record). */
extern AuxCtlHandle AuxCtlHead;
/* Whether a control is being tracked. */
Boolean lg_control_in_track();
void lg_control_get_tracking_states(ControlHandle *control, ControlActionUPP *action, SInt16 *part, UInt8 *same);
void lg_control_set_tracking_states(ControlHandle control, ControlActionUPP action, SInt16 part, UInt8 same);
void lg_control_set_track_partcode_same(UInt8 flag);
/* Shows the push button as the default one (its ring); 0, or -50 without
 * control or auxiliary record. */
OSErr lg_darudivo_control_default_ring(ControlHandle c, Boolean on);

/* The GUI window holding the control goes away: the Control Manager
 * forgets the control's twin (it may free it itself). */
void lg_control_gui_control_destroyed(gui_control *control);

#endif
