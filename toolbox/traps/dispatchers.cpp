/* The selector dispatchers, expanded from their rows. A row whose handler is
 * built must name a handler of exactly the row's signature; the headers
 * below declare them. */
#include "toolbox/traps/dispatchers.h"

#include <mac/Aliases.h>
#include <mac/AppleEvents.h>
#include <mac/Packages.h>
#include <mac/Palettes.h>
#include <mac/Printing.h>
#include <mac/QDOffscreen.h>
#include <mac/Script.h>
#include <mac/TextEdit.h>

#include "toolbox/core/appleevents.h"
#include "toolbox/core/hlevents.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/process.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/script.h"
#include "toolbox/core/sane.h"
#include "toolbox/core/sound.h"
#include "toolbox/core/threads.h"
#include "toolbox/files/file_traps.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/icons.h"
#include "toolbox/print/print.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/gworld.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/ui/textedit.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/list.h"
#include "toolbox/ui/packages.h"
#include "toolbox/ui/standard_file.h"
#include "toolbox/ui/drag.h"
#include "toolbox/ui/palette.h"

#define LG_DISPATCH_MODE LG_DISPATCH_CODE
#include "toolbox/traps/dispatch.h"
#include "toolbox/traps/dispatch/all.def"
