/* Entries of the print library that later parts of the library bring.
 * Each stops the program naming itself. */
#include "toolbox/print/device.h"
#include "toolbox/print/print.h"

#include "toolbox/core/base.h"

/* The style and job dialogs' records: they show dialogs, which need the
 * Dialog Manager (issue 42). Weak, so that a test links dialogs of its own
 * in their place. */
[[gnu::weak]] TPPrDlg lg_print_prstlinit(THPrint)
{
    lg_error("%s is not built yet", "lg_print_prstlinit");
}

[[gnu::weak]] TPPrDlg lg_print_prjobinit(THPrint)
{
    lg_error("%s is not built yet", "lg_print_prjobinit");
}

