#include "tests/common/test_homes.h"

#include "tests/common/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace lorvo_test {

namespace {

/* The file that marks a home as one this program made, with the process
 * that owns it: its number and its start time, which tell it from a later
 * process given the same number. */
const char kHomeMark[] = ".lorvo-test-home";

/* The start time of a process (in clock ticks since boot), empty when there
 * is no such process. */
std::string start_time(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    /* The command name, in parentheses, may hold spaces: fields are counted
     * after its closing one (the state is field 3, the start time 22). */
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return "";
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return field;
    return "";
}

/* True when something is mounted at or below dir: a test killed while its
 * own file system was mounted there leaves it, and it is not walked into. */
bool holds_a_mount(const std::string &dir)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string device, point, rest;
    while (mounts >> device >> point && std::getline(mounts, rest))
        if (point == dir || point.rfind(dir + "/", 0) == 0)
            return true;
    return false;
}

} // namespace

void mark_test_home(const std::string &home)
{
    write_file(home + "/" + kHomeMark, std::to_string(getpid()) + " " + start_time(getpid()) + "\n");
}

void remove_homes_left_behind(const std::string &folder)
{
    DIR *d = opendir(folder.c_str());
    if (!d)
        return;
    std::vector<std::string> left;
    while (const dirent *e = readdir(d)) {
        if (std::strncmp(e->d_name, "lorvo-home-", 11) != 0)
            continue;
        const std::string home = folder + "/" + e->d_name;
        std::istringstream mark(read_file(home + "/" + kHomeMark));
        long pid = 0;
        std::string started;
        if (!(mark >> pid >> started) || pid <= 0)
            continue;
        if (start_time(static_cast<pid_t>(pid)) == started)
            continue;
        left.push_back(home);
    }
    closedir(d);
    for (const std::string &home : left) {
        if (holds_a_mount(home))
            continue;
        const std::string rm = "rm -rf --one-file-system '" + home + "' 2>/dev/null";
        if (std::system(rm.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s, left by a test program that was killed\n", home.c_str());
    }
}


} // namespace lorvo_test
