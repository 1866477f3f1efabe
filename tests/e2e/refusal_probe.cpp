/* The editor's program with two patches of the test's own, put into the
 * trap tables as start-up makes them (through the start-up's step hook),
 * so that they stand where every call of the two traps finds its handler:
 *  - LORVO_PROBE_SYSTEM (a number, 0x0607 say) is the system version the
 *    environment answers, to reach the refusal of an old system;
 *  - LORVO_PROBE_ALERTS names a file to which every alert's first
 *    parameter text is appended, one line each, before the alert shows
 *    as it always does. */
#include "toolbox/startup/steps.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/dialog_internal.h"

#include <mac/Dialogs.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UInt16 kSysEnvironsSlot = 0x090; /* OS trap 0xA090 */
constexpr UInt16 kAlertSlot = 0x185;       /* Toolbox trap 0xA985 */

using SysEnvironsProc = OSErr (*)(SInt16 version, SysEnvRec *world);
using AlertProc = SInt16 (*)(SInt16 id, ModalFilterUPP filter);

SysEnvironsProc g_real_sysenvirons = nullptr;
AlertProc g_real_alert = nullptr;

OSErr probe_sysenvirons(SInt16 version, SysEnvRec *world)
{
    const OSErr err = g_real_sysenvirons(version, world);
    if (const char *system = std::getenv("LORVO_PROBE_SYSTEM"))
        world->systemVersion = static_cast<SInt16>(std::strtol(system, nullptr, 0));
    return err;
}

SInt16 probe_alert(SInt16 id, ModalFilterUPP filter)
{
    if (const char *log = std::getenv("LORVO_PROBE_ALERTS")) {
        Handle text = NewHandle(2);
        std::memcpy(*text, "^0", 2);
        Handle resolved = lg_dialog_resolve_text_params(text);
        DisposeHandle(text);
        if (FILE *f = std::fopen(log, "a")) {
            if (resolved)
                std::fwrite(*resolved, 1, static_cast<std::size_t>(GetHandleSize(resolved)), f);
            std::fprintf(f, " [ALRT %d]\n", id);
            std::fclose(f);
        }
        if (resolved)
            DisposeHandle(resolved);
    }
    return g_real_alert(id, filter);
}

/* Once the trap tables are made, the two slots take the patches. */
void patch_after_tables(const lg_startup_step &step, lg_startup_context &context)
{
    step.run(context);
    if (std::strcmp(step.name, "lg_traps_init_tables") != 0 || g_real_alert)
        return;
    g_real_sysenvirons = reinterpret_cast<SysEnvironsProc>(lg_os_traptable[kSysEnvironsSlot]);
    lg_os_traptable[kSysEnvironsSlot] = reinterpret_cast<lg_trap_proc>(probe_sysenvirons);
    g_real_alert = reinterpret_cast<AlertProc>(lg_toolbox_traptable[kAlertSlot]);
    lg_toolbox_traptable[kAlertSlot] = reinterpret_cast<lg_trap_proc>(probe_alert);
}

[[maybe_unused]] const bool g_patches_set = (lg_startup_step_hook = patch_after_tables, true);

} // namespace
