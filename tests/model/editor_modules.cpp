/* The editor's own modules that the formalism calls, started as the
 * program starts them, for the suites that link the real shell: the text
 * tool's measuring port and the dialogs' fonts. The shell's alerts run its
 * real code down to the Dialog Manager, whose ParamText and Alert are
 * recording handlers patched into their trap slots: these suites have no
 * display. */
#include "tests/model/editor_modules.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/texttool.h"
#include "editor/shell/shell.h"

#include <mac/Dialogs.h>
#include <mac/OSUtils.h>

namespace lorvo_test {
namespace {

std::string g_param0;
std::vector<std::string> g_alerts;

void recording_paramtext(ConstStr255Param p0, ConstStr255Param, ConstStr255Param, ConstStr255Param)
{
    g_param0 = p0 ? std::string(reinterpret_cast<const char *>(p0 + 1), p0[0]) : std::string();
}

SInt16 recording_alert(SInt16, ModalFilterUPP)
{
    g_alerts.push_back(g_param0);
    return 1;
}

} // namespace

std::vector<std::string> take_alerts()
{
    std::vector<std::string> r;
    r.swap(g_alerts);
    return r;
}

void start_editor_modules()
{
    g_alerts.clear();
    g_param0.clear();
    NSetTrapAddress(as_proc(&recording_paramtext), 0xA98B & 0x3FF, kToolboxTrapType);
    NSetTrapAddress(as_proc(&recording_alert), 0xA985 & 0x3FF, kToolboxTrapType);
    DiInit();
    TtInit();
}

void end_editor_modules()
{
    TtEnd();
}

} // namespace lorvo_test
