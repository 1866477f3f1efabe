/* The editor's program with two patches of the test's own, linked in with
 * the linker's --wrap so that they stand where the trap table takes the
 * real handlers from:
 *  - LORVO_PROBE_SYSTEM (a number, 0x0607 say) is the system version the
 *    environment answers, to reach the refusal of an old system;
 *  - LORVO_PROBE_ALERTS names a file to which every alert's first
 *    parameter text is appended, one line each, before the alert shows
 *    as it always does. */
#include "toolbox/ui/dialog_internal.h"

#include <mac/Dialogs.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
OSErr __real__Z21lg_osutil_sysenvironssP9SysEnvRec(SInt16 version, SysEnvRec *world);
SInt16 __real__Z15lg_dialog_alertsPFhP8GrafPortP11EventRecordPsE(SInt16 id, ModalFilterUPP filter);

OSErr __wrap__Z21lg_osutil_sysenvironssP9SysEnvRec(SInt16 version, SysEnvRec *world)
{
    const OSErr err = __real__Z21lg_osutil_sysenvironssP9SysEnvRec(version, world);
    if (const char *system = std::getenv("LORVO_PROBE_SYSTEM"))
        world->systemVersion = static_cast<SInt16>(std::strtol(system, nullptr, 0));
    return err;
}

SInt16 __wrap__Z15lg_dialog_alertsPFhP8GrafPortP11EventRecordPsE(SInt16 id, ModalFilterUPP filter)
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
    return __real__Z15lg_dialog_alertsPFhP8GrafPortP11EventRecordPsE(id, filter);
}
}
