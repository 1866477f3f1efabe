/* The fatal-error path and the debugger hooks.
 *
 * lg_error is the one way the emulation stops on an internal inconsistency
 * or an impossible request: its callers rely on it not returning. */
#include "toolbox/core/base.h"

#include "toolbox/core/host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

/* Messages of several hundred characters must fit; longer ones are cut. */
constexpr std::size_t kErrorTextSize = 4096;

bool exiting = false;

} // namespace

void lg_error(const char *format, ...)
{
    char text[kErrorTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    lg_host().message("Fatal Error", text);
    /* An exit handler that fails in turn must not call exit a second time
     * (that would be undefined): the process ends at once instead. */
    if (exiting)
        _exit(1);
    exiting = true;
    std::exit(1);
}

void lg_base_note_exiting()
{
    exiting = true;
}

void lg_warning(const char *, ...)
{
    /* Every warning of the emulation is dropped. */
}

void lg_base_syserror(SInt16 code)
{
    lg_error("SysError: %d", code);
}

void lg_base_debugstr(ConstStr255Param message)
{
    if (!message)
        return;
    std::fprintf(stderr, "DebugStr:  %.*s\n", static_cast<int>(message[0]), reinterpret_cast<const char *>(message + 1));
}

void lg_base_debugger()
{
    std::fputs("Debugger: sending signal\n", stderr);
    std::fflush(stderr);
    std::abort();
}
