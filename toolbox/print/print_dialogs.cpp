/* What the print dialogs show outside the dialogs themselves: the stop
 * alert of a job without a printer. */
#include "toolbox/print/print.h"

#include <mac/Dialogs.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

namespace {

constexpr SInt16 kGeneralAlert = -16411;
constexpr SInt16 kPrintTexts = -8163;

} // namespace

void lg_print_no_printer_alert()
{
    Str255 what, how;
    GetIndString(what, kPrintTexts, 7);
    GetIndString(how, kPrintTexts, 8);
    ParamText(what, how, reinterpret_cast<ConstStr255Param>(""), reinterpret_cast<ConstStr255Param>(""));
    StopAlert(kGeneralAlert, nullptr);
}
