#include "tests/common/test_support.h"
#include "tests/common/x_pool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {

bool in_ci()
{
    const char *ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

int lock_pool_display(const std::string &base)
{
    const int size = std::atoi(read_file(base + "/size").c_str());
    for (int k = 0; k < size; ++k) {
        /* Held until the process ends, however it ends: the kernel drops
         * the lock with the last descriptor, which no program this one
         * starts inherits. */
        const int fd = ::open((base + "-" + std::to_string(k) + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return k;
        ::close(fd);
    }
    return -1;
}

std::string take_pool_display(const std::string &fixture)
{
    /* The pool's servers are in folders beside the fixture's own, numbered
     * from 0; its size is written once all of them accept connections
     * (tests/common/xvfb.sh pool-start). */
    const std::string held_var = "LORVO_X_HELD_" + fixture;
    if (const char *held = std::getenv(held_var.c_str()); held && *held)
        return held;
    const std::string base = std::string(LORVO_XVFB_DIR) + "-" + fixture;
    const int size = std::atoi(read_file(base + "/size").c_str());
    if (size <= 0)
        return "";
    bool told = false;
    for (;;) {
        const int k = lock_pool_display(base);
        if (k >= 0) {
            const std::string dir = base + "-" + std::to_string(k);
            setenv(held_var.c_str(), dir.c_str(), 1);
            if (told)
                std::fprintf(stderr, "took %s\n", dir.c_str());
            return dir;
        }
        if (!told)
            std::fprintf(stderr, "waiting for a display of %s: all %d are taken\n", fixture.c_str(), size);
        told = true;
        ::usleep(50 * 1000);
    }
}

std::string display_name(const std::string &fixture)
{
    /* Each fixture's server reports its display in a directory of its own
     * (tests/CMakeLists.txt): the shared one in LORVO_XVFB_DIR, the others
     * beside it with the fixture's name appended, a pool's in numbered
     * ones beside that. */
    std::string server = fixture;
    if (server == "X11") {
        /* A test that types or clicks is sent to the servers of such tests
         * by its environment, whatever display its suite asks for. */
        const char *input = std::getenv("LORVO_X_FIXTURE");
        if (input && std::string(input) == "X11_INPUT")
            server = input;
    }
    std::string dir = LORVO_XVFB_DIR;
    if (server != "X11")
        dir += "-" + server;
    if (server != "X11") {
        const std::string pooled = take_pool_display(server);
        if (!pooled.empty())
            dir = pooled;
    }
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
