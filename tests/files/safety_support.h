/* Shared by the suites that check what a crash or a full disk leaves on a
 * Unix volume: folders as they are on disk, put back as they were, and the
 * Unix calls of the volume code replaced by ones that stop the process at
 * the n-th call that changes what a crash leaves. */
#ifndef LORVO_TESTS_FILES_SAFETY_SUPPORT_H
#define LORVO_TESTS_FILES_SAFETY_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/files/volume_teardown.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files_internal.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {

/* A folder as it is on disk, recursively: every name with its kind and,
 * for regular files, their bytes. */
using Tree = std::map<std::string, std::string>;
inline void snapshot_into(const std::string &dir, const std::string &prefix, Tree &out)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            out[prefix + name] = "folder";
            snapshot_into(path, prefix + name + "/", out);
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096] = {};
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            out[prefix + name] = "link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        } else if (S_ISFIFO(st.st_mode)) {
            out[prefix + name] = "fifo";
        } else {
            out[prefix + name] = "file " + read_file(path);
        }
    }
    ::closedir(d);
}

inline Tree snapshot(const std::string &dir)
{
    Tree out;
    snapshot_into(dir, "", out);
    return out;
}

/* Puts a folder back as a snapshot had it (regular files and folders). */
inline void restore(const std::string &dir, const Tree &tree)
{
    run_command("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    for (const auto &[name, what] : tree) {
        const std::string path = dir + "/" + name;
        if (what == "folder")
            ::mkdir(path.c_str(), 0777);
        else if (what.compare(0, 5, "file ") == 0)
            write_file(path, what.substr(5));
    }
}

inline bool has_temporary(const Tree &tree)
{
    for (const auto &[name, what] : tree)
        if (name.find(".%lorvo-") != std::string::npos)
            return true;
    return false;
}

inline int g_crash_calls = 0;
inline int g_crash_stop_at = 0;
inline void count_step()
{
    if (++g_crash_calls == g_crash_stop_at)
        ::_exit(42);
}
inline int stopping_rename(const char *a, const char *b)
{
    count_step();
    return ::rename(a, b);
}
inline int stopping_exchange(const char *a, const char *b)
{
    count_step();
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}
inline int no_exchange(const char *, const char *)
{
    count_step();
    errno = EINVAL;
    return -1;
}
inline int stopping_fsync(int fd)
{
    count_step();
    return ::fsync(fd);
}
inline int stopping_unlink(const char *p)
{
    count_step();
    return ::unlink(p);
}

inline ssize_t stopping_pwrite(int fd, const void *bytes, std::size_t n, off_t at)
{
    count_step();
    return ::pwrite(fd, bytes, n, at);
}

/* Stops the process at the n-th call that changes what a crash leaves. */
inline void stop_at(int n, bool with_exchange)
{
    g_crash_calls = 0;
    g_crash_stop_at = n;
    ux_sys = {stopping_rename, with_exchange ? stopping_exchange : no_exchange, stopping_fsync, stopping_unlink,
              stopping_pwrite};
}

/* Runs work in a child process of its own and answers its exit status
 * (-1 for a child that did not exit). */
template <typename F>
int in_child(F work)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int code = work();
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace lorvo_test

#endif
