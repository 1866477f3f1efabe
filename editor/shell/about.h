/* The About window and the start-up window, shown while the modules start. */
#ifndef LORVO_EDITOR_SHELL_ABOUT_H
#define LORVO_EDITOR_SHELL_ABOUT_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

void ApStartingWindowBegin();
void ApStartingWindowEnd();
/* The Apple menu's About procedure. */
void Apropos(EventRecord *event);
/* True while the About (or start-up) window is the active one. */
Boolean ApAboutFront();
/* An item's rectangle in the window; empty for an unknown item. */
void ApGetItemRect(Rect *r, SInt16 item);
/* -1 for another window; 1 in the picture's square; an item; else 0. */
SInt16 ApGetWindowPart(Rect *r, WindowPtr window, Point pt);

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
