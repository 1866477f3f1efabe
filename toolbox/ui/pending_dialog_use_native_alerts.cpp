/* Not built yet (it comes with the Dialog Manager's alerts): stops the
 * program naming itself. In a file of its own, so that a test can link a
 * fake of it alone. */
#include "toolbox/ui/dialog.h"

#include "toolbox/core/base.h"

void lg_darudivo_use_native_alerts(Boolean, Boolean)
{
    lg_error("%s is not built yet", "lg_darudivo_use_native_alerts");
}
