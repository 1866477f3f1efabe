/* The start-up window, shown while the modules start. */
#ifndef LORVO_EDITOR_SHELL_ABOUT_H
#define LORVO_EDITOR_SHELL_ABOUT_H

void ApStartingWindowBegin();
void ApStartingWindowEnd();

#endif
