#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {

bool in_ci()
{
    const char *ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string display_name(const std::string &fixture)
{
    /* Each fixture's server reports its display in a directory of its own
     * (tests/CMakeLists.txt): the shared one in LORVO_XVFB_DIR, the others
     * beside it with the fixture's name appended. */
    std::string server = fixture;
    if (server == "X11") {
        /* A test that types or clicks is sent to the server of such tests
         * by its environment, whatever display its suite asks for. */
        const char *input = std::getenv("LORVO_X_FIXTURE");
        if (input && *input)
            server = input;
    }
    std::string dir = LORVO_XVFB_DIR;
    if (server != "X11")
        dir += "-" + server;
    std::string name = read_file(dir + "/display");
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    if (name.empty())
        ADD_FAILURE() << "no private Xvfb: run this test through ctest (fixture " << server << ")";
    return name;
}

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lorvo-test-XXXXXX";
    char *made = mkdtemp(pattern.data());
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir()
{
    std::string cmd = "rm -rf '" + path_ + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string read_fd(int fd)
{
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

std::string run_command(const std::string &command, int *status)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

} // namespace lorvo_test
