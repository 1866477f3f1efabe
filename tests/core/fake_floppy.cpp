/* Stands in for the floppy layer: reports a floppy device, so that the
 * callers' handling of it can be tested on a host that has none. */
#include "tests/core/fake_floppy.h"
#include "toolbox/files/files.h"

#include <cstring>

int fake_floppy_status_calls = 0;

int lg_floppy_status(char *path_out, int probe)
{
    ++fake_floppy_status_calls;
    if (path_out)
        std::strcpy(path_out, kFakeFloppyPath);
    return probe ? 1 : 0;
}
