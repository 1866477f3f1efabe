/* Services of the editor's shell that the model calls: alerts and the
 * memory check made before a record is created. */
#ifndef LORVO_EDITOR_SHELL_SQ_H
#define LORVO_EDITOR_SHELL_SQ_H

#include <mac/MacTypes.h>

/* Shows the text in the shell's stop alert and waits for the user. */
void SqAlert(const char *texte);
/* Non-zero when there is memory enough to create a record; callers create
 * nothing otherwise. */
SInt16 SqIsMemoryAvailable();

/* Non-zero while the emergency memory reserve is intact; creators of graph
 * objects build nothing otherwise. */
SInt16 SqIsEmergencyMemory();

/* The Appearance Manager's version (0x0100 is 1.0). */
SInt16 SqEnvAppearanceVersion();

#endif
