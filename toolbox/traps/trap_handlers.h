/* The declarations of every handler the trap slots name (trap_slots.def),
 * for those who expand the slot list with its handlers. */
#ifndef LORVO_TRAPS_TRAP_HANDLERS_H
#define LORVO_TRAPS_TRAP_HANDLERS_H

#include "toolbox/traps/trap_frame.h"

#include "toolbox/core/base.h"
#include "toolbox/core/gestalt.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/process.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/script.h"
#include "toolbox/core/segment.h"
#include "toolbox/core/startup.h"
#include "toolbox/core/sound.h"
#include "toolbox/core/timer.h"
#include "toolbox/core/toolutils.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/scrap.h"
#include "toolbox/files/file_traps.h"
#include "toolbox/print/device.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/icons.h"
#include "toolbox/quickdraw/cpixel.h"
#include "toolbox/quickdraw/entries.h"
#include "toolbox/quickdraw/gworld.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/pictures.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/regions.h"
#include "toolbox/ui/menu.h"
#include "toolbox/ui/packages.h"
#include "toolbox/traps/dispatchers.h"
#include "toolbox/ui/textedit.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#endif
