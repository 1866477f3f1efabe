/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/quickdraw/x_app_support.h"

#include "toolbox/gui/gui.h"
#include "toolbox/gui/xapp.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {

namespace {

std::string started_on;

/* The servers of this process, by (depth, grey); a child made by fork
 * inherits the table but not the servers, which the owner's pid tells. */
struct PrivateServers {
    struct Server {
        pid_t pid = 0;
        std::string display;
    };
    pid_t owner = 0;
    std::map<std::pair<int, bool>, Server> servers;

    void end()
    {
        if (owner != getpid())
            return;
        for (auto &[key, s] : servers) {
            if (s.pid > 0) {
                kill(s.pid, SIGTERM);
                waitpid(s.pid, nullptr, 0);
            }
        }
        servers.clear();
    }
    ~PrivateServers() { end(); }
};

PrivateServers &private_servers()
{
    static PrivateServers s;
    return s;
}

/* Starts Xvfb with -displayfd, which picks a free display itself and names
 * it on the pipe once it accepts connections. */
PrivateServers::Server start_server(int depth, bool grey)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const std::string screen = "640x480x" + std::to_string(depth);
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {};
    }
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        /* -terminate: the server also ends when its last client goes, so
         * that a test killed on its time-out leaves none behind. */
        std::vector<const char *> argv = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                          "-nolisten", "tcp", "-terminate"};
        if (grey) {
            argv.push_back("-cc");
            argv.push_back("1");
        }
        argv.push_back(nullptr);
        execvp("Xvfb", const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return {};
    }
    return {pid, ":" + number};
}

} // namespace

std::string start_gui_application(const std::string &name)
{
    if (!started_on.empty())
        return started_on == name ? "" : "the X application already runs on " + started_on + ", not " + name;
    if (name.empty())
        return "no display to start the X application on";
    static std::vector<std::string> args;
    static std::vector<char *> argv;
    args = {"lorvo", "-display", name};
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!gui_app_init(static_cast<int>(args.size()), argv.data(), 0x4C4F5256 /* 'LORV' */, "lorvo", nullptr))
        return "the X application did not start on " + name;
    if (!gui_globals.display)
        return "no display after the start on " + name;
    started_on = name;
    return "";
}

bool gui_application_runs()
{
    return !started_on.empty() && gui_globals.display;
}

int gui_display_depth()
{
    return gui_globals.display ? static_cast<int>(gui_globals.depth) : 0;
}

std::string private_display(int depth, bool grey)
{
    PrivateServers &all = private_servers();
    if (all.owner != getpid()) {
        /* A forked child: its parent's servers are its parent's to end. */
        for (auto &[key, s] : all.servers)
            s.pid = 0;
        all.owner = getpid();
    }
    auto &s = all.servers[{depth, grey}];
    if (s.display.empty())
        s = start_server(depth, grey);
    return s.display;
}

void end_private_displays()
{
    private_servers().end();
}

} // namespace lorvo_test
