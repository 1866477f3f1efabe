/* The X side of the typing suite. */
#include "tests/ui/typing_x_side.h"

#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/gui/window_x.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char **environ;

namespace lorvo_test {

bool x_typing_start()
{
    // The configuration has to be in place before the application starts, since it is meant for
    // start-up.
    configure_for_start_up();
    return start_gui_app("X11_MWM");
}

int x_type_in_background(unsigned long window, const std::string &keys, int delay_ms)
{
    // The keys are not quoted, so the shell splits them at spaces: "a b" becomes two key
    // arguments. The short sleep is one of xdotool's own chained commands.
    const std::string script = std::string("DISPLAY='") + DisplayString(gui_globals.display) + "' " + LORVO_XDOTOOL +
                               " windowfocus --sync " + std::to_string(window) + " sleep 0.1 key --delay " +
                               std::to_string(delay_ms) + " " + keys;
    std::vector<char *> argv = {const_cast<char *>("/bin/sh"), const_cast<char *>("-c"),
                                const_cast<char *>(script.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

bool x_typing_ended(int pid, bool *ok)
{
    int status = 0;
    // WNOHANG returns 0 while the child runs, so the caller can keep serving events between polls.
    // *ok is written only once the child is reaped.
    if (waitpid(pid, &status, WNOHANG) != pid)
        return false;
    *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return true;
}

} // namespace lorvo_test
