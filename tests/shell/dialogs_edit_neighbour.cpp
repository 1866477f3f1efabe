/* The platform dialogs as the text tool's suite stands them in: its Edit
 * menu test reads the calls the text tool hands on to the dialogs' Edit
 * menu, recorded with the text tool's and no item taken. The dialogs'
 * link hands every line on to the window link, and no dialog is ever open.
 * The other graph-window suites link the real dialogs. */
#include "tests/shell/texttool_neighbours.h"
#include "tests/model/fake_macros.h"

#include "editor/protocol/questions.h"
#include "editor/protocol/services.h"
#include "editor/shell/widgets.h"

#include <string>

Boolean DiDoMenuEdit(SInt16 item)
{
    lorvo_test::texttool_calls().push_back("DiDoMenuEdit " + std::to_string(item));
    return false;
}

LG_EMPTY(SInt16, CcTL, 0, MContext *)
LG_EMPTY(SInt16, CcFL, 0, MContext *)
LG_EMPTY(SInt16, CcVI, 0, MContext *, const char *, SInt32, const char *, SInt32, SInt16, SInt16)
LG_NOTHING(DiUrgentQuit)
LG_EMPTY(Boolean, DiDoClose, false, Boolean)
LG_EMPTY(Boolean, DiDialogueFront, false)
