/* The start-up window, shown while the modules start. */
#ifndef LORVO_EDITOR_SHELL_ABOUT_H
#define LORVO_EDITOR_SHELL_ABOUT_H

void ApStartingWindowBegin();
void ApStartingWindowEnd();

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

/* The About window: true while it is the active window; the part under a
 * local point, for balloon help (-1 for another window). */
Boolean ApAboutFront();
SInt16 ApGetWindowPart(Rect *partie, WindowPtr fenetre, Point local);

struct EventRecord;
/* Opens the About window (the Apple menu's first item). */
void Apropos(EventRecord *event);

#endif
