/* The X side of the information window's suite. */
#include "tests/shell/infowin_x_side.h"

#include "tests/gui/gui_test_support.h"

#include <Xm/MessageB.h>

namespace lorvo_test {

void x_quiet_message_box_reader()
{
    if (!gui_globals.app_shell || XtNameToWidget(gui_globals.app_shell, "*messageBox"))
        return;
    (void)XmCreateMessageDialog(gui_globals.app_shell, const_cast<char *>("messageBox"), nullptr, 0);
}

} // namespace lorvo_test
