/* Not built yet: stops the program naming itself (issue 42 builds it). In
 * a file of its own, so that a test can link the icons without the other
 * stops of the Dialog Manager. */
#include "toolbox/ui/dialog.h"

#include "toolbox/core/base.h"

Boolean lg_darudivo_using_native_alerts(Boolean *)
{
    lg_error("%s is not built yet (issue %d)", "lg_darudivo_using_native_alerts", 42);
}
