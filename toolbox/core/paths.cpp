/* Unix path helpers: home-directory expansion, canonical absolute paths and
 * the program's own directory.
 *
 * Every composition is bounded by its kLgPathMax buffer: a path that does
 * not fit is an error, never an overflow. */
#include "toolbox/core/base.h"

#include "toolbox/core/config.h"
#include "toolbox/core/host.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool copy_bounded(char *out, std::size_t out_size, const char *text)
{
    std::size_t n = std::strlen(text);
    if (n >= out_size)
        return false;
    std::memmove(out, text, n + 1);
    return true;
}

/* Trailing white space and slashes go; the first character always stays,
 * so "/" remains "/". */
void trim_trailing(char *path)
{
    std::size_t n = std::strlen(path);
    while (n > 1 && (path[n - 1] == '/' || std::isspace(static_cast<unsigned char>(path[n - 1]))))
        path[--n] = '\0';
}

/* Cuts path at its last slash; a slash in first place leaves "/". False
 * when there is no slash. */
bool cut_last_component(char *path)
{
    char *slash = std::strrchr(path, '/');
    if (!slash)
        return false;
    if (slash == path)
        path[1] = '\0';
    else
        *slash = '\0';
    return true;
}

/* Restores the saved current directory on every way out of
 * lg_base_canonicalize_path after it was saved. */
class SavedDirectory {
public:
    explicit SavedDirectory(const char *path) : path_(path) {}
    ~SavedDirectory()
    {
        if (!restored_)
            (void)chdir(path_);
    }
    SavedDirectory(const SavedDirectory &) = delete;
    SavedDirectory &operator=(const SavedDirectory &) = delete;
    bool restore()
    {
        restored_ = true;
        return chdir(path_) == 0;
    }

private:
    const char *path_;
    bool restored_ = false;
};

} // namespace

bool lg_base_path_join(char *out, std::size_t out_size, const char *dir, const char *name)
{
    if (!out || !dir || !name)
        return false;
    std::size_t ld = std::strlen(dir);
    std::size_t ln = std::strlen(name);
    if (ld + 1 + ln >= out_size)
        return false;
    /* out may be dir or name itself: compose apart, then copy. */
    std::string joined;
    joined.reserve(ld + 1 + ln);
    joined.append(dir, ld).append(1, '/').append(name, ln);
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return true;
}

OSErr lg_base_translate_tilde(const char *path, char *out)
{
    if (!path || !out)
        return ioErr;
    /* Work on a copy: the argument is never written to, and out may be the
     * argument itself. */
    char copy[kLgPathMax];
    if (!copy_bounded(copy, sizeof copy, path))
        return ioErr;

    if (copy[0] != '~') {
        std::memcpy(out, copy, std::strlen(copy) + 1);
    } else {
        char *rest = std::strchr(copy, '/');
        if (rest)
            *rest++ = '\0';
        const char *user = copy + 1;
        struct passwd *pw = *user ? getpwnam(user) : getpwuid(geteuid());
        if (!pw || !pw->pw_dir || !*pw->pw_dir)
            return ioErr;
        if (!lg_base_path_join(out, kLgPathMax, pw->pw_dir, rest ? rest : ""))
            return ioErr;
    }
    trim_trailing(out);
    return noErr;
}

OSErr lg_base_canonicalize_path(const char *path, char *out)
{
    if (!path || !out)
        return ioErr;

    /* 1. The floppy device is no file to resolve. */
    char floppy[kLgPathMax];
    floppy[0] = '\0';
    lg_files().floppy_status(floppy, 0);
    if (floppy[0] && std::strcmp(path, floppy) == 0)
        return copy_bounded(out, kLgPathMax, path) ? noErr : ioErr;

    /* 2. */
    char saved[kLgPathMax];
    if (!getcwd(saved, sizeof saved))
        return ioErr;

    /* 3. */
    char work[kLgPathMax];
    if (OSErr err = lg_base_translate_tilde(path, work))
        return err;

    SavedDirectory cwd(saved);

    /* 4. One level of symbolic link. */
    char target[kLgPathMax];
    ssize_t n = readlink(work, target, sizeof target);
    if (n >= static_cast<ssize_t>(sizeof target))
        return ioErr;
    if (n > 0) {
        target[n] = '\0';
        if (target[0] == '/') {
            std::memcpy(work, target, static_cast<std::size_t>(n) + 1);
        } else if (char *slash = std::strrchr(work, '/')) {
            *slash = '\0';
            if (!lg_base_path_join(work, sizeof work, work, target))
                return ioErr;
        }
        /* A link named without any slash is kept: its directory is the
         * current one, which step 6 resolves. */
    }

    /* 5. */
    if (!std::strchr(work, '/')) {
        if (!lg_base_path_join(work, sizeof work, ".", work))
            return ioErr;
    }

    /* 6. Enter the longest leading part that is a directory; kept counts
     * the characters of work that it covers, so what was cut off (the
     * missing components and the file name, with its leading slash) is
     * work + kept. */
    char dir[kLgPathMax];
    std::size_t kept = std::strlen(work);
    std::memcpy(dir, work, kept + 1);
    while (chdir(dir) != 0) {
        char *slash = std::strrchr(dir, '/');
        if (!slash || std::strcmp(dir, "/") == 0)
            return ioErr;
        kept = static_cast<std::size_t>(slash - dir);
        if (kept == 0)
            std::strcpy(dir, "/");
        else
            *slash = '\0';
    }
    const char *rest = work + kept;

    /* 7. */
    if (!getcwd(out, kLgPathMax))
        return ioErr;

    /* 8. Paths under the automounter's mount point are named without it.
     * The prefix must end where a component ends: "/tmp_mnt" does not
     * shorten "/tmp_mnt2/x" into the relative "2/x". */
    char *prefix = nullptr;
    lg_base_get_values(kLgCatVolumes, kLgVolAutomountPrefix, &prefix, 0);
    if (prefix && *prefix) {
        std::size_t lp = std::strlen(prefix);
        if (std::strncmp(out, prefix, lp) == 0 && (out[lp] == '/' || out[lp] == '\0')) {
            std::memmove(out, out + lp, std::strlen(out + lp) + 1);
            if (!out[0])
                std::strcpy(out, "/");
        }
    }

    /* 9. Appended without doubling the slash of the root directory. */
    if (*rest) {
        std::size_t lo = std::strlen(out);
        if (lo > 0 && out[lo - 1] == '/' && *rest == '/')
            ++rest;
        std::size_t lr = std::strlen(rest);
        if (lo + lr >= kLgPathMax)
            return ioErr;
        std::memcpy(out + lo, rest, lr + 1);
    }

    /* 10. */
    return cwd.restore() ? noErr : ioErr;
}

char *lg_base_find_executable(const char *name, char *out)
{
    if (!name || !out)
        return nullptr;
    if (std::strchr(name, '/'))
        return copy_bounded(out, kLgPathMax, name) ? out : nullptr;

    const char *path = std::getenv("PATH");
    if (!path || !*path)
        return nullptr;
    const char *entry = path;
    for (;;) {
        const char *end = std::strchr(entry, ':');
        std::size_t len = end ? static_cast<std::size_t>(end - entry) : std::strlen(entry);
        /* An empty entry means the current directory. */
        std::string dir = len ? std::string(entry, len) : std::string(".");
        char candidate[kLgPathMax];
        struct stat st;
        if (lg_base_path_join(candidate, sizeof candidate, dir.c_str(), name) && stat(candidate, &st) == 0 &&
            S_ISREG(st.st_mode) && access(candidate, X_OK) == 0) {
            std::memcpy(out, candidate, std::strlen(candidate) + 1);
            return out;
        }
        if (!end)
            return nullptr;
        entry = end + 1;
    }
}

const char *lg_base_default_root(const char *argv0)
{
    static char root[kLgPathMax];
    char found[kLgPathMax];
    if (!lg_base_find_executable(argv0, found))
        return nullptr;
    if (lg_base_canonicalize_path(found, root) != noErr)
        return nullptr;
    /* The program's directory, then that directory's parent. */
    if (!cut_last_component(root) || !cut_last_component(root))
        return nullptr;
    return root;
}
