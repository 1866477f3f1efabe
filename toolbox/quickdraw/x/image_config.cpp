/* The Mac side of image transfer: the configuration's switch (this file
 * includes no X headers, so it may read the configuration). */
#include "toolbox/core/config.h"
#include "toolbox/quickdraw/image.h"

bool lg_shape_shm_switched_off()
{
    char *off = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayNoSharedMemory, &off, 0);
    return off && (off[0] == 't' || off[0] == 'T');
}
