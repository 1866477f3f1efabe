/* The floppy drive's presence, as the drive code asks for it. */
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"
#include "toolbox/files/floppy_device.h"

#include <cstring>

int lg_floppy_status(char *path_out, int probe)
{
    if (path_out)
        std::strcpy(path_out, lg_floppy_path);
    if (!probe || lg_floppy_path[0] == '\0')
        return 0;
    return lg_floppy_device_probe(lg_floppy_path);
}
