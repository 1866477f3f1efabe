/* Functions of the editor's shell that other modules already call and whose
 * own module is not built yet: each stops the program, naming itself. The
 * file shrinks as the modules land. */
#include "editor/shell/clipboard.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/dite.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/impression.h"
#include "editor/shell/infowin.h"
#include "editor/shell/menus.h"
#include "editor/shell/about.h"
#include "editor/shell/tools.h"
#include "editor/shell/cl_interne.h"
#include "editor/shell/palette.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

#include "toolbox/core/base.h"

#define LG_SHELL_STOP(ret, name, ...) \
    ret name(__VA_ARGS__)             \
    {                                 \
        lg_error("%s is not built yet", #name); \
    }


/* The Edit menu in the platform's dialogs: it lands with them. */
