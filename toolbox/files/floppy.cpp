/* The floppy drive. */
#include "toolbox/files/files.h"

/* No floppy device is known: the device search runs at File Manager start-up,
 * which does not exist yet, and a Linux host has neither the floppy driver
 * nor the volume manager that the drive code talks to. Such a host answers
 * as for an empty floppy path: no path and no diskette. */
int lg_floppy_status(char *path_out, int)
{
    if (path_out)
        path_out[0] = '\0';
    return 0;
}
