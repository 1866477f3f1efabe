/* The floppy device. A diskette drive is reached through a driver that can
 * tell whether a medium is present and eject it; this host has no such
 * driver, so the layer finds no floppy device and answers as a machine
 * without a drive: no path, no diskette, formatting and ejecting fail, and
 * nothing is opened. A configured path is still checked, so that a regular
 * file or a missing path is never taken for a device. */
#include "toolbox/files/file_manager.h"
#include "toolbox/files/floppy_device.h"

#include "toolbox/core/config.h"

#include <cstring>
#include <sys/stat.h>

char lg_floppy_path[kLgPathMax] = "";

namespace {

/* Whether the host offers a floppy driver for a character device: none
 * does here. */
bool host_has_floppy_driver(const char *)
{
    return false;
}

} // namespace

void lg_floppy_init()
{
    lg_floppy_path[0] = '\0';
    char *configured = nullptr;
    lg_base_get_values(kLgCatVolumes, kLgVolFloppyPath, &configured, 0);
    const char *path = configured && configured[0] ? configured : "/dev/rdiskette";
    struct stat st;
    if (std::strlen(path) >= kLgPathMax || ::stat(path, &st) != 0 || !S_ISCHR(st.st_mode))
        return;
    if (!host_has_floppy_driver(path))
        return;
    std::strcpy(lg_floppy_path, path);
}

int lg_floppy_device_probe(const char *path)
{
    return host_has_floppy_driver(path) ? 1 : 0;
}

/* Nothing here can format or eject a diskette: both fail, as for a
 * device that cannot be opened. No path ever reaches a shell. */
OSErr lg_floppy_format(const char *)
{
    return ioErr;
}

OSErr lg_floppy_eject(const char *)
{
    return ioErr;
}

std::FILE *lg_floppy_open(const char *, const char *)
{
    return nullptr;
}
