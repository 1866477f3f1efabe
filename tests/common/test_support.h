/* Helpers shared by every test suite. */
#ifndef LORVO_TESTS_COMMON_TEST_SUPPORT_H
#define LORVO_TESTS_COMMON_TEST_SUPPORT_H

#include <string>

namespace lorvo_test {

/* The display name (":N") of the private Xvfb that a CTest fixture started:
 * "X11" (the shared 24-bit server, the default), "X11_DEPTH8",
 * "X11_DEPTH16" or "X11_MWM". Fails the test when that fixture has not
 * started it. */
std::string display_name(const std::string &fixture = "X11");

/* A fresh directory under the test's temporary area, removed by the
 * TempDir's destructor. */
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/* Writes text to a file, replacing it. */
void write_file(const std::string &path, const std::string &text);
/* Reads a whole file; empty when it does not exist. */
std::string read_file(const std::string &path);
/* Reads a descriptor to its end, then closes it. */
std::string read_fd(int fd);
/* Runs a shell command and answers its standard output. */
std::string run_command(const std::string &command, int *status = nullptr);

/* True when the tests run in continuous integration (CI=true). */
bool in_ci();

} // namespace lorvo_test

/* A test whose prerequisite is missing (a display, a window manager, a
 * print daemon, root for a namespace or a file system of its own, a tool)
 * skips with the reason on a developer's machine; in continuous
 * integration it fails naming it, so that a machine where a package broke
 * is not green with the tests it could not run. Like GTEST_SKIP and FAIL,
 * it returns from the current void function; its reason may chain
 * further values with <<. */
#define LORVO_SKIP_OR_FAIL(reason)                                                                                     \
    do {                                                                                                               \
        if (::lorvo_test::in_ci())                                                                                     \
            FAIL() << "missing in CI: " << reason;                                                                     \
        else                                                                                                           \
            GTEST_SKIP() << reason;                                                                                    \
    } while (0)

#endif
