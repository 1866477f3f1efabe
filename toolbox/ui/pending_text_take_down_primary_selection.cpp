/* TextEdit's answer to a lost primary selection (it comes with TextEdit,
 * issue 41), not built yet: it stops the program naming itself. Kept in an
 * object of its own so that a test can link a fake of it alone. */
#include "toolbox/ui/text.h"

#include "toolbox/core/base.h"

void lg_text_take_down_primary_selection()
{
    lg_error("%s is not built yet", "lg_text_take_down_primary_selection");
}
