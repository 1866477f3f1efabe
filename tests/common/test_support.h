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

} // namespace lorvo_test

#endif
