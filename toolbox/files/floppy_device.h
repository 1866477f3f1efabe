/* The floppy device layer's state, shared by the status call and the
 * device operations. */
#ifndef LORVO_FILES_FLOPPY_DEVICE_H
#define LORVO_FILES_FLOPPY_DEVICE_H

#include "toolbox/core/base.h"

/* Empty when there is no floppy device. */
extern char lg_floppy_path[kLgPathMax];
/* 1 when a diskette is in the device. */
int lg_floppy_device_probe(const char *path);

#endif
