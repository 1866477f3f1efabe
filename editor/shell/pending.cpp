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


/* The preferences and the pages' windows that the views and the documents
 * call. */

/* Of the paste: identifiers and positions of pasted objects, their texts. */

/* Start-up of the mouse tools and of the object-type dialog: each lands
 * with its module. */
/* What the graph windows ask of the mouse tools (the label editing ended,
 * a click in the content) and of the zoom lens: they land with them. */
LG_SHELL_STOP(void, ClDesactivText, Fenetre *)
/* What the label editor asks of the mouse tools (a label's text changed,
 * the arrow keys): they land with the selection tool. */
LG_SHELL_STOP(void, ClModifText, Fenetre *, Objet)
LG_SHELL_STOP(void, ClMove, SInt16, Fenetre *, Boolean, Boolean, Boolean, Boolean)
/* The Edit menu in the platform's dialogs: it lands with them. */
/* The arc, selector, label and bend-point tools. */
LG_SHELL_STOP(Objet, ClCreerArc)
LG_SHELL_STOP(void, ClSelection)
LG_SHELL_STOP(Objet, ClCreerText)
LG_SHELL_STOP(Objet, ClCreerPI)
LG_SHELL_STOP(SInt16, WiGetWindowIndexAndHotRect, Point)
