/* Entries of the built-in drivers that later parts of the library bring:
 * the print driver's open and control come with the PostScript driver
 * (issue 58), the desk accessories' dialogs with the desk accessories
 * (issue 59). Each stops the program naming itself. Tests register
 * recording drivers of their own under the same names instead. */
#include "toolbox/print/device.h"
#include "toolbox/print/print.h"

#include "toolbox/core/base.h"

void lg_print_driver_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_print_driver_open");
}

void lg_print_driver_control(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_print_driver_control");
}

void lg_da_about_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_about_open");
}

void lg_da_filesystems_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_filesystems_open");
}

void lg_da_copyfiles_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_copyfiles_open");
}

void lg_da_keyboard_open(ParamBlockRec *, DCtlPtr)
{
    lg_error("%s is not built yet", "lg_da_keyboard_open");
}

/* The style and job dialogs' records (the print dialogs, issue 58). */
TPPrDlg lg_print_prstlinit(THPrint)
{
    lg_error("%s is not built yet", "lg_print_prstlinit");
}

TPPrDlg lg_print_prjobinit(THPrint)
{
    lg_error("%s is not built yet", "lg_print_prjobinit");
}

/* The page-size list and the printer list (the print dialogs, issue 58).
 * Weak, so that a test links a fake of them in their place. */
[[gnu::weak]] SInt16 lg_print_page_size_count()
{
    lg_error("%s is not built yet", "lg_print_page_size_count");
}

[[gnu::weak]] lg_print_page_size lg_print_page_size_entry(SInt16)
{
    lg_error("%s is not built yet", "lg_print_page_size_entry");
}

void lg_print_current_printer_name(char *)
{
    lg_error("%s is not built yet", "lg_print_current_printer_name");
}

void lg_print_select_printer_named(const char *)
{
    lg_error("%s is not built yet", "lg_print_select_printer_named");
}
