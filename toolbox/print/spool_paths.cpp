/* Where the spoolers' programs and files are: the printing category of the
 * configuration, whose defaults are this machine's CUPS commands. The BSD
 * and System V lock files and rsh have no default: CUPS has none of them. */
#include "toolbox/print/spool.h"

#include "toolbox/core/config.h"

const char *lg_spool_path_of(lg_spool_path key)
{
    char *text = nullptr;
    lg_base_get_values(kLgCatPrinting, static_cast<int>(key), &text, 0);
    if (!text)
        lg_base_get_default_values(kLgCatPrinting, static_cast<int>(key), &text, 0);
    return text && *text ? text : nullptr;
}
