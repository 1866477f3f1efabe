/* What keeps a Unix volume's files whole through a full disk, a file of the
 * wrong kind and a crash: opening only regular files, real reservations,
 * flushes to the disk, replacing a file by a new one beside it, and
 * exchanges that a record lets the next listing finish. */
#include "toolbox/files/files_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

int exchange_names(const char *a, const char *b)
{
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

} // namespace

ux_unix_calls ux_sys = {::rename, exchange_names, ::fsync, ::unlink, ::pwrite};

int ux_regular_file(const char *path)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return 1;
}

int ux_open_regular(const char *path, int flags, mode_t mode)
{
    /* Looked at before it is opened: opening a device may act on it. */
    if (ux_regular_file(path) < 0)
        return -1;
    int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    /* Only the status flags given at the open are set, so they are known. */
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE *ux_fopen_regular(const char *path, const char *mode)
{
    const bool write = std::strchr(mode, '+') != nullptr;
    int fd = ux_open_regular(path, write ? O_RDWR : O_RDONLY);
    if (fd < 0)
        return nullptr;
    FILE *f = ::fdopen(fd, mode);
    if (!f)
        ::close(fd);
    return f;
}

bool ux_sync_path(const char *path)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
    /* Folders of file systems that cannot flush them answer EINVAL: there
     * is nothing more to do for them. */
    if (ok && ux_sys.fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        ok = false;
    ::close(fd);
    return ok;
}

bool ux_sync_parent(const char *path)
{
    char dir[kLgPathMax];
    return ux_dirname(path, dir) && ux_sync_path(dir);
}

OSErr ux_write_error_code(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? OSErr{dskFulErr} : OSErr{ioErr};
}

bool ux_size_allowed(off_t to)
{
    struct rlimit limit;
    return !(::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
             static_cast<std::uint64_t>(to) > limit.rlim_cur);
}

OSErr ux_reserve(int fd, off_t from, off_t to)
{
    if (to <= from)
        return noErr;
    /* A file-size limit is met at the write, not at the reservation. */
    if (!ux_size_allowed(to))
        return dskFulErr;
    int r;
    do
        r = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, from, to - from);
    while (r != 0 && errno == EINTR);
    if (r == 0)
        return noErr;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return ux_write_error_code(errno);
    /* No reservation here: at least the room must be there now. */
    struct statvfs sv;
    if (::fstatvfs(fd, &sv) == 0 &&
        static_cast<std::uint64_t>(sv.f_bavail) * (sv.f_frsize ? sv.f_frsize : sv.f_bsize) <
            static_cast<std::uint64_t>(to - from))
        return dskFulErr;
    return noErr;
}

namespace {

constexpr char kRecordPrefix[] = ".%lorvo-exchange.";
constexpr char kNewPrefix[] = ".%lorvo-new.";
constexpr char kRecordMagic[8] = {'L', 'o', 'r', 'v', 'o', 'X', 'c', '1'};
enum : UInt8 { kOpExchange = 1, kOpRename = 2 };

bool write_all(int fd, const void *bytes, std::size_t n)
{
    const auto *p = static_cast<const char *>(bytes);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

struct identity {
    std::uint64_t dev = 0, ino = 0;
    bool operator==(const identity &o) const { return dev == o.dev && ino == o.ino; }
};

/* The file a path names now; an empty identity when there is none. */
identity identity_of(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

struct step {
    UInt8 kind;
    std::string a, b; /* b: the other name of an exchange, the new name of a rename */
    identity ia, ib;  /* the files at a and b before */
    std::string swap; /* where an exchange without the system's help parks a */
};

/* One exchange of names, with the system's help or with three renames
 * through the parking name. */
bool do_exchange(const step &s)
{
    if (ux_sys.exchange(s.a.c_str(), s.b.c_str()) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (ux_sys.rename(s.a.c_str(), s.swap.c_str()) != 0)
        return false;
    if (ux_sys.rename(s.b.c_str(), s.a.c_str()) != 0) {
        ux_sys.rename(s.swap.c_str(), s.a.c_str());
        return false;
    }
    if (ux_sys.rename(s.swap.c_str(), s.b.c_str()) != 0) {
        ux_sys.rename(s.a.c_str(), s.b.c_str());
        ux_sys.rename(s.swap.c_str(), s.a.c_str());
        return false;
    }
    return true;
}

bool do_step(const step &s)
{
    if (s.kind == kOpExchange)
        return do_exchange(s);
    /* A rename never takes the place of a file that is there. */
    if (identity_of(s.b).ino != 0) {
        errno = EEXIST;
        return false;
    }
    return ux_sys.rename(s.a.c_str(), s.b.c_str()) == 0;
}

void undo_step(const step &s)
{
    if (s.kind == kOpExchange)
        do_exchange(s);
    else
        ux_sys.rename(s.b.c_str(), s.a.c_str());
}

std::string record_text(const std::vector<step> &steps, const std::string &dir)
{
    auto rel = [&dir](const std::string &p) {
        return p.compare(0, dir.size() + 1, dir + "/") == 0 ? p.substr(dir.size() + 1) : p;
    };
    std::string out(kRecordMagic, sizeof kRecordMagic);
    auto put16 = [&out](std::size_t v) {
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    };
    auto put64 = [&out](std::uint64_t v) {
        for (int i = 7; i >= 0; --i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put16(steps.size());
    for (const step &s : steps) {
        out += static_cast<char>(s.kind);
        put64(s.ia.dev);
        put64(s.ia.ino);
        put64(s.ib.dev);
        put64(s.ib.ino);
        for (const std::string &p : {rel(s.a), rel(s.b)}) {
            put16(p.size());
            out += p;
        }
    }
    return out;
}

/* Reads a record back; false for anything that is not one whole. */
bool parse_record(const std::string &bytes, const std::string &dir, const std::string &record,
                  std::vector<step> &steps)
{
    std::size_t at = sizeof kRecordMagic;
    if (bytes.size() < at + 2 || bytes.compare(0, at, kRecordMagic, sizeof kRecordMagic) != 0)
        return false;
    auto get = [&bytes, &at](std::size_t n, std::uint64_t &v) {
        if (bytes.size() - at < n)
            return false;
        v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at++]);
        return true;
    };
    std::uint64_t count;
    if (!get(2, count) || count == 0 || count > 16)
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        step s;
        std::uint64_t kind;
        if (!get(1, kind) || (kind != kOpExchange && kind != kOpRename) || !get(8, s.ia.dev) || !get(8, s.ia.ino) ||
            !get(8, s.ib.dev) || !get(8, s.ib.ino))
            return false;
        s.kind = static_cast<UInt8>(kind);
        for (std::string *p : {&s.a, &s.b}) {
            std::uint64_t n;
            if (!get(2, n) || n == 0 || bytes.size() - at < n)
                return false;
            std::string name = bytes.substr(at, n);
            at += n;
            if (name.find('\0') != std::string::npos)
                return false;
            *p = name[0] == '/' ? name : dir + "/" + name;
        }
        s.swap = record + "." + std::to_string(i);
        steps.push_back(s);
    }
    return at == bytes.size();
}

/* Where a step stands on disk: 0 not begun, 1 done, 2 and 3 an exchange
 * by renames cut after its first or second rename, -1 anything else (the
 * files are no longer the ones recorded). */
int state_of(const step &s)
{
    const identity a = identity_of(s.a), b = identity_of(s.b);
    if (s.kind == kOpRename) {
        if (a == s.ia && b.ino == 0)
            return 0;
        if (a.ino == 0 && b == s.ia)
            return 1;
        return -1;
    }
    const identity p = identity_of(s.swap);
    if (a == s.ia && b == s.ib && p.ino == 0)
        return 0;
    if (a == s.ib && b == s.ia && p.ino == 0)
        return 1;
    if (a.ino == 0 && p == s.ia && b == s.ib)
        return 2;
    if (a == s.ib && p == s.ia && b.ino == 0)
        return 3;
    return -1;
}

/* Every folder that a list of steps touched, flushed. */
bool sync_folders(const std::vector<step> &steps)
{
    bool ok = true;
    std::vector<std::string> done;
    for (const step &s : steps)
        for (const std::string *p : {&s.a, &s.b}) {
            char dir[kLgPathMax];
            if (!ux_dirname(p->c_str(), dir))
                continue;
            if (std::find(done.begin(), done.end(), dir) != done.end())
                continue;
            done.emplace_back(dir);
            ok = ux_sync_path(dir) && ok;
        }
    return ok;
}

bool read_small_file(const std::string &path, std::string &out)
{
    int fd = ux_open_regular(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char buf[4096];
    out.clear();
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || out.size() > 65536) {
            ::close(fd);
            return n == 0;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
}

/* Finishes or drops one record: a record whose first step never began
 * goes (the old contents are whole); one begun is finished (the new
 * contents are whole). Files that are no longer the recorded ones are
 * never touched, and their record stays. */
void recover_record(const std::string &dir, const std::string &record)
{
    std::string bytes;
    std::vector<step> steps;
    if (!read_small_file(record, bytes))
        return;
    if (!parse_record(bytes, dir, record, steps)) {
        /* A record is whole on the disk before its first step begins: one
         * of ours cut while it was written (empty, or our magic and less
         * than a record), with no file under a name of its steps, tells of
         * no step, and goes. */
        const std::size_t n = std::min(bytes.size(), sizeof kRecordMagic);
        bool cut = bytes.compare(0, n, kRecordMagic, n) == 0;
        for (int i = 0; cut && i < 16; ++i)
            cut = identity_of(record + "." + std::to_string(i)).ino == 0;
        if (cut && ux_sys.unlink(record.c_str()) == 0)
            ux_sync_path(dir.c_str());
        return;
    }
    std::vector<int> states;
    for (const step &s : steps)
        states.push_back(state_of(s));
    for (int st : states)
        if (st < 0) {
            lg_warning("an exchange cut short in %s cannot be finished: its files changed since", dir.c_str());
            return;
        }
    bool begun = states[0] != 0;
    for (std::size_t i = 0; begun && i < steps.size(); ++i) {
        const step &s = steps[i];
        bool ok = true;
        switch (states[i]) {
        case 0:
            ok = do_step(s);
            break;
        case 2:
            ok = ux_sys.rename(s.b.c_str(), s.a.c_str()) == 0 && ux_sys.rename(s.swap.c_str(), s.b.c_str()) == 0;
            break;
        case 3:
            ok = ux_sys.rename(s.swap.c_str(), s.b.c_str()) == 0;
            break;
        default:
            break;
        }
        if (!ok)
            return;
    }
    if (begun)
        sync_folders(steps);
    if (ux_sys.unlink(record.c_str()) == 0)
        ux_sync_path(dir.c_str());
}

/* The copies that open streams of this process write to now. */
struct shadow {
    FILE *stream;
    std::string temp;
    identity original; /* the file in place that the copy will replace */
};
/* Never destroyed: the exit handlers flush and close files after the
 * static destructors of this file may have run. */
std::vector<shadow> &shadows()
{
    static auto *all = new std::vector<shadow>;
    return *all;
}

shadow *shadow_of(FILE *stream)
{
    for (shadow &s : shadows())
        if (s.stream == stream)
            return &s;
    return nullptr;
}

/* A copy still written by an open stream of this process is not one that
 * a crash left behind. */
bool is_live_shadow(const std::string &path)
{
    for (const shadow &s : shadows())
        if (s.temp == path)
            return true;
    return false;
}

/* A new file beside path, made here and opened for writing; -1 with err
 * set when none can be made. */
int make_new_beside(const char *path, mode_t mode, char *temp, OSErr &err)
{
    char dir[kLgPathMax];
    err = noErr;
    if (!ux_dirname(path, dir)) {
        err = bdNamErr;
        return -1;
    }
    for (int i = 0; i < 1000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%d.%d", kNewPrefix, static_cast<int>(::getpid()), i);
        if (!lg_base_path_join(temp, kLgPathMax, dir, name)) {
            err = bdNamErr;
            return -1;
        }
        const int fd = ::open(temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::fchmod(fd, mode);
            return fd;
        }
        if (errno != EEXIST) {
            err = ux_write_error_code(errno);
            return -1;
        }
    }
    err = ioErr;
    return -1;
}

/* Copies the whole of one file into another, from their starts. */
bool copy_all(int from, int to, off_t size)
{
    char buf[65536];
    for (off_t at = 0; at < size;) {
        const ssize_t n = ::pread(from, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (::pwrite(to, buf, static_cast<std::size_t>(n), at) != n)
            return false;
        at += n;
    }
    return true;
}

} // namespace

OSErr ux_shadow_begin(FILE *stream, const char *path)
{
    if (shadow_of(stream) || ux_new_file(stream))
        return noErr;
    if (std::fflush(stream) != 0)
        return ux_write_error_code(errno);
    const int fd = fileno(stream);
    struct stat st, at_path;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) != O_RDWR || ::fstat(fd, &st) != 0 || ::stat(path, &at_path) != 0 ||
        st.st_dev != at_path.st_dev || st.st_ino != at_path.st_ino)
        return noErr;
    char temp[kLgPathMax];
    OSErr err;
    const int copy = make_new_beside(path, st.st_mode & 07777, temp, err);
    if (copy < 0)
        return err;
    if ((err = ux_reserve(copy, 0, st.st_size)) == noErr && !copy_all(fd, copy, st.st_size))
        err = ux_write_error_code(errno);
    /* The stream's descriptor reaches the copy from now on, with every
     * stream and open path that holds it. */
    if (err == noErr && ::dup3(copy, fd, O_CLOEXEC) < 0)
        err = ioErr;
    ::close(copy);
    if (err != noErr) {
        ::unlink(temp);
        return err;
    }
    shadows().push_back({stream, temp, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}});
    return noErr;
}

bool ux_shadowed(FILE *stream)
{
    return shadow_of(stream) != nullptr;
}

namespace {

/* The streams of forks of new files that replace nothing until their
 * program puts them in place. Never destroyed, as the shadows. */
std::vector<FILE *> &new_files()
{
    static auto *all = new std::vector<FILE *>;
    return *all;
}

} // namespace

void ux_new_file_begin(FILE *stream)
{
    if (!ux_new_file(stream))
        new_files().push_back(stream);
}

bool ux_new_file(FILE *stream)
{
    return std::find(new_files().begin(), new_files().end(), stream) != new_files().end();
}

void ux_new_file_moved(FILE *from, FILE *to)
{
    for (FILE *&s : new_files())
        if (s == from)
            s = to;
}

OSErr ux_new_file_end(FILE *stream)
{
    auto it = std::find(new_files().begin(), new_files().end(), stream);
    if (it == new_files().end())
        return noErr;
    new_files().erase(it);
    if (std::fflush(stream) != 0)
        return ux_write_error_code(errno);
    return ux_sys.fsync(fileno(stream)) == 0 ? OSErr{noErr} : OSErr{ioErr};
}

OSErr ux_shadow_commit(FILE *stream, const char *path)
{
    if (std::fflush(stream) != 0)
        return ux_write_error_code(errno);
    /* A new file's changes wait for its last close's flush. */
    if (ux_new_file(stream) && !shadow_of(stream))
        return noErr;
    if (ux_sys.fsync(fileno(stream)) != 0)
        return ux_write_error_code(errno);
    shadow *s = shadow_of(stream);
    if (!s)
        return noErr;
    /* The copy takes the place only of the file it was made from. */
    if (!(identity_of(path) == s->original))
        return ioErr;
    if (ux_sys.rename(s->temp.c_str(), path) != 0)
        return ux_write_error_code(errno);
    shadows().erase(shadows().begin() + (s - shadows().data()));
    return ux_sync_parent(path) ? OSErr{noErr} : OSErr{ioErr};
}

OSErr ux_shadow_end(FILE *stream, const char *path)
{
    if (!shadow_of(stream))
        return noErr;
    const OSErr err = path ? ux_shadow_commit(stream, path) : OSErr{ioErr};
    if (shadow *s = shadow_of(stream)) {
        ::unlink(s->temp.c_str());
        shadows().erase(shadows().begin() + (s - shadows().data()));
    }
    return err;
}

bool ux_is_exchange_record(const char *unix_name)
{
    return std::strncmp(unix_name, kRecordPrefix, sizeof kRecordPrefix - 1) == 0 ||
           std::strncmp(unix_name, kNewPrefix, sizeof kNewPrefix - 1) == 0;
}

void ux_recover_exchanges(const char *directory)
{
    DIR *d = ::opendir(directory);
    if (!d)
        return;
    std::vector<std::string> records, news;
    while (struct dirent *de = ::readdir(d)) {
        const char *name = de->d_name;
        if (std::strncmp(name, kNewPrefix, sizeof kNewPrefix - 1) == 0) {
            news.emplace_back(name);
            continue;
        }
        if (std::strncmp(name, kRecordPrefix, sizeof kRecordPrefix - 1) != 0)
            continue;
        const char *n = name + sizeof kRecordPrefix - 1;
        if (*n && std::strspn(n, "0123456789") == std::strlen(n))
            records.emplace_back(name);
    }
    ::closedir(d);
    const std::string dir = directory;
    for (const std::string &r : records)
        recover_record(dir, dir + "/" + r);
    /* A new file that a crash kept from taking its place: the old one is
     * still there and whole. */
    for (const std::string &n : news) {
        const std::string p = dir + "/" + n;
        if (is_live_shadow(p))
            continue;
        if (ux_regular_file(p.c_str()) == 1)
            ux_sys.unlink(p.c_str());
    }
}

OSErr ux_exchange_paths(const ux_swap *swaps, std::size_t count)
{
    if (count == 0)
        return noErr;
    char dir[kLgPathMax];
    if (!ux_dirname(swaps[0].a, dir))
        return bdNamErr;
    std::vector<step> steps;
    for (std::size_t i = 0; i < count; ++i) {
        step s;
        s.kind = swaps[i].b ? kOpExchange : kOpRename;
        s.a = swaps[i].a;
        s.b = swaps[i].b ? swaps[i].b : swaps[i].to;
        s.ia = identity_of(s.a);
        s.ib = identity_of(s.b);
        if (s.ia.ino == 0 || (s.kind == kOpExchange) != (s.ib.ino != 0))
            return s.kind == kOpRename ? OSErr{dupFNErr} : OSErr{fnfErr};
        /* What changes names is on the disk first. */
        for (const std::string *p : {&s.a, &s.b})
            if (identity_of(*p).ino != 0 && !ux_sync_path(p->c_str()))
                return ioErr;
        steps.push_back(s);
    }

    std::string record;
    int fd = -1;
    for (int n = 0; n < 1000 && fd < 0; ++n) {
        record = std::string(dir) + "/" + kRecordPrefix + std::to_string(n);
        fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return ux_write_error_code(errno);
    }
    if (fd < 0)
        return ioErr;
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i].swap = record + "." + std::to_string(i);
    const std::string text = record_text(steps, dir);
    const bool written = write_all(fd, text.data(), text.size()) && ux_sys.fsync(fd) == 0;
    const int write_errno = errno;
    ::close(fd);
    if (!written || !ux_sync_path(dir)) {
        ::unlink(record.c_str());
        return written ? OSErr{ioErr} : ux_write_error_code(write_errno);
    }

    OSErr err = noErr;
    std::size_t done = 0;
    for (; done < steps.size(); ++done)
        if (!do_step(steps[done])) {
            err = errno == EXDEV ? OSErr{badMovErr} : OSErr{ioErr};
            break;
        }
    if (err != noErr)
        while (done > 0)
            undo_step(steps[--done]);
    if (!sync_folders(steps) && err == noErr)
        err = ioErr;
    if (ux_sys.unlink(record.c_str()) == 0)
        ux_sync_path(dir);
    return err;
}

OSErr ux_replace_file(const char *path, const void *bytes, std::size_t n)
{
    char dir[kLgPathMax], temp[kLgPathMax];
    if (!ux_dirname(path, dir))
        return bdNamErr;
    struct stat old;
    const bool had = ::stat(path, &old) == 0;
    if (had && !S_ISREG(old.st_mode))
        return ioErr;
    int fd = -1;
    for (int i = 0; i < 1000 && fd < 0; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%d.%d", kNewPrefix, static_cast<int>(::getpid()), i);
        if (!lg_base_path_join(temp, sizeof temp, dir, name))
            return bdNamErr;
        fd = ::open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, had ? (old.st_mode & 07777) : 0666);
        if (fd < 0 && errno != EEXIST)
            return ux_write_error_code(errno);
    }
    if (fd < 0)
        return ioErr;
    if (had)
        ::fchmod(fd, old.st_mode & 07777);
    OSErr err = noErr;
    if (ux_reserve(fd, 0, static_cast<off_t>(n)) != noErr)
        err = dskFulErr;
    else if (!write_all(fd, bytes, n))
        err = ux_write_error_code(errno);
    else if (ux_sys.fsync(fd) != 0)
        err = ioErr;
    ::close(fd);
    if (err == noErr && ux_sys.rename(temp, path) != 0)
        err = ux_write_error_code(errno);
    if (err != noErr) {
        ::unlink(temp);
        return err;
    }
    ux_sync_path(dir);
    return noErr;
}

bool ux_read_whole(FILE *f, std::vector<unsigned char> &out)
{
    struct stat st;
    if (std::fflush(f) != 0 || ::fstat(fileno(f), &st) != 0 || st.st_size > 0x7FFFFFFF)
        return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    return ux_pread(f, 0, out.data(), out.size());
}

bool ux_read_whole(const char *path, std::vector<unsigned char> &out)
{
    FILE *f = ux_fopen_regular(path, "r");
    if (!f)
        return false;
    const bool ok = ux_read_whole(f, out);
    std::fclose(f);
    return ok;
}

namespace {

constexpr std::size_t kSector = 512;

/* The range of bytes that differ, when the two images have one size and
 * every difference lies in one aligned sector: a sector reaches the disk
 * whole or not at all, so such a change needs no new file. */
bool within_one_sector(const std::vector<unsigned char> &old, const std::vector<unsigned char> &image,
                       std::size_t &from, std::size_t &to)
{
    if (old.size() != image.size())
        return false;
    from = 0;
    while (from < image.size() && image[from] == old[from])
        ++from;
    to = image.size();
    while (to > from && image[to - 1] == old[to - 1])
        --to;
    return from < to && from / kSector == (to - 1) / kSector;
}

/* The first place at or after i where the new image differs from the old
 * one (or the old one ends), found a block at a time: an update of a side
 * file usually changes a few bytes of its header among megabytes of fork. */
std::size_t same_until(const std::vector<unsigned char> &old, const std::vector<unsigned char> &image, std::size_t i)
{
    constexpr std::size_t kBlock = 4096;
    const std::size_t common = std::min(old.size(), image.size());
    while (i + kBlock <= common && std::memcmp(old.data() + i, image.data() + i, kBlock) == 0)
        i += kBlock;
    while (i < common && old[i] == image[i])
        ++i;
    return std::min(i, image.size());
}

/* Writes the changed bytes of one sector in place and flushes them. */
OSErr patch_sector(int fd, const std::vector<unsigned char> &image, std::size_t from, std::size_t to)
{
    if (ux_sys.pwrite(fd, image.data() + from, to - from, static_cast<off_t>(from)) != static_cast<ssize_t>(to - from))
        return ux_write_error_code(errno);
    return ux_sys.fsync(fd) == 0 ? OSErr{noErr} : OSErr{ioErr};
}

OSErr patch_sector(const char *path, const std::vector<unsigned char> &image, std::size_t from, std::size_t to)
{
    const int fd = ux_open_regular(path, O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return ux_write_error_code(errno);
    const OSErr err = patch_sector(fd, image, from, to);
    ::close(fd);
    return err;
}

} // namespace

/* Writes a side file's new image: nothing when no byte changed; while its
 * fork is open for writing, only the bytes that changed, over the fork's
 * stream, which reaches a new copy of the file until the copy takes the
 * old one's place; otherwise as a new file put in the old one's place. When
 * the disk has no room for a new file and the change stays within one
 * sector of an image of the same size (a flag, a date), that sector is
 * written in place. */
OSErr ux_store_image(const char *side, FILE *open_fork, const std::vector<unsigned char> &old,
                  const std::vector<unsigned char> &image)
{
    if (image == old)
        return noErr;
    std::size_t from = 0, to = 0;
    if (!open_fork) {
        const OSErr err = ux_replace_file(side, image.data(), image.size());
        if (err == dskFulErr && within_one_sector(old, image, from, to))
            return patch_sector(side, image, from, to);
        return err;
    }
    const int fd = fileno(open_fork);
    if (std::fflush(open_fork) != 0)
        return ux_write_error_code(errno);
    if (const OSErr err = ux_shadow_begin(open_fork, side)) {
        if (err != dskFulErr || !within_one_sector(old, image, from, to))
            return err;
        return patch_sector(fd, image, from, to);
    }
    if (image.size() > old.size())
        if (OSErr err = ux_reserve(fd, static_cast<off_t>(old.size()), static_cast<off_t>(image.size())))
            return err;
    for (std::size_t i = same_until(old, image, 0); i < image.size();) {
        std::size_t j = i;
        while (j < image.size() && !(j < old.size() && image[j] == old[j]))
            ++j;
        if (ux_sys.pwrite(fd, image.data() + i, j - i, static_cast<off_t>(i)) != static_cast<ssize_t>(j - i))
            return ux_write_error_code(errno);
        i = same_until(old, image, j);
    }
    if (image.size() < old.size() && ::ftruncate(fd, static_cast<off_t>(image.size())) != 0)
        return ioErr;
    return ux_shadow_commit(open_fork, side);
}
