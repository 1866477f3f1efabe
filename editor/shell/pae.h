/* Apple events the program posts to itself, so that the Quit command and a
 * document opened from a dialog take the road of events from outside. */
#ifndef LORVO_EDITOR_SHELL_PAE_H
#define LORVO_EDITOR_SHELL_PAE_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

OSErr PAE_PostQuit();
OSErr PAE_PostODoc(const FSSpec *spec);
OSErr PAE_Init();

#endif
