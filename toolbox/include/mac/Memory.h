/* Memory Manager. */
#ifndef LORVO_MAC_MEMORY_H
#define LORVO_MAC_MEMORY_H

#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/entries/Memory.def>

#endif
