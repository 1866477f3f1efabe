/* The resource files compiled into the program, as the start-up table that
 * lg_resource_memres_init reads (ended by an entry of kind 0). */
#ifndef LORVO_RESOURCES_STARTUP_TABLE_H
#define LORVO_RESOURCES_STARTUP_TABLE_H

#include "toolbox/core/resources.h"

const lg_resource_memfile *lorvo_startup_table();

#endif
