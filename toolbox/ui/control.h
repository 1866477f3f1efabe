/* The calls of the Control Manager that the GUI layer makes. */
#ifndef LORVO_UI_CONTROL_H
#define LORVO_UI_CONTROL_H

struct gui_control; /* the GUI layer's record of a standard control */

/* The GUI window holding the control goes away: the Control Manager
 * forgets the control's twin (it may free it itself). */
void lg_control_gui_control_destroyed(gui_control *control);

#endif
