/* The print spooler interface. Every spooler action is a command line run
 * by the shell, with its standard output captured line by line; printer
 * names, job ids, titles and file names always reach the shell quoted.
 *
 * On this machine both spoolers are CUPS: its lpr, lpq, lprm and lpc stand
 * for the BSD spooler, its lp, lpstat and cancel for the System V one, and
 * the configuration's printing keys name every program and file. Where
 * CUPS answers differently from the old spoolers, the command that does
 * the job on CUPS is used: the printer and queue states are switched by
 * cupsenable, cupsdisable, cupsaccept and cupsreject (CUPS's lpc takes
 * them and changes nothing), and a switch is read back before it is
 * reported done. */
#include "toolbox/print/spool.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Offers one set of SL calls over two spoolers, each described by a row of functions in kBackends.
// A public call checks its arguments, has ensure_spooler settle the current row, fills in the
// default printer where needed and calls the row's function. That function builds a command, runs
// it through _SLExec and reads the captured lines. Failures set SLerrno through fail; code 9 means
// that the captured output explains the error. Lists, job record and output are process-wide and
// owned here, so a caller's pointers last until a later call replaces them.
int SLerrno = 0;
int SLdebug = 0;
// The position of a text is its error number, as passed to fail and printed by SLPerror. Entries
// can be added at the end, with SLnerr raised to match, but not reordered.
const char *const SLerrlist[] = {
    "no error detected",
    "could not shell out to find spoolers",
    "SL_SPOOLER_NONE specified as default",
    "no spooling systems available",
    "unavailable or unknown spooling systems specified",
    "no filename specified for printing",
    "invalid number of copies to print specified",
    "invalid job copy/link parameter specified",
    "no default printer registered with spooler",
    "spooling system error",
    "no job ID specified for cancellation",
    "invalid spooling function specified",
    "invalid spooling function state specified",
    "could not get spooler function state",
    "invalid printer structure specified",
    "error during remote execution (rsh)",
    "root privilege required for this function",
    "invalid mail parameter specified",
    "invalid file descriptor specified",
    "invalid buffer or amount specified",
};
const int SLnerr = 20;

/* The captured output of the last command. */
char **_SLspooler_out_buf = nullptr;
int _SLspooler_nout = 0;
int _SLspooler_exit = 0;

namespace {

enum class JobKind { file, fd, buffer };

// The default kind, file, adds no input redirection, so run uses it for every command that takes
// no job data. fd and buffer say where the command's standard input comes from; the buffer is
// borrowed for the length of the call.
struct ExecJob {
    JobKind kind = JobKind::file;
    int fd = -1;
    const char *buffer = nullptr;
    std::size_t amount = 0;
};

/* An internal failure (no pipe, no fork, no wait, the job's data not
 * written): never taken for the command's success. */
constexpr int kExecFailed = -1;

// One spooler. kind is a bit that can be combined in a mask, and zero ends the table. Apart from
// find, the functions return 0 or -1 with SLerrno set, and hand results back through their
// reference or pointer arguments.
struct Backend {
    int kind;
    bool (*find)();
    int (*printer_list)(std::vector<SLPrinter> &list);
    int (*default_printer)(std::string &name);
    int (*submit)(const ExecJob &job, const char *file, const std::string &printer, int copies, int copy, int mail,
                  const char *title, const char *options, std::string &jobid);
    int (*cancel)(const char *jobid, const std::string &printer);
    int (*get_state)(const std::string &printer, int function, int *state);
    int (*set_state)(const std::string &printer, int function, int state);
    int (*get_queue)(const SLPrinter &printer, int mode, std::vector<SLQueueEntry> &list);
};

// found records that the search has been made, even if it turned up nothing. chosen stays 0 until
// SLSetSpooler is called, which leaves the choice to the preference order in SLGetSpooler.
bool found = false;
int available = 0;
int chosen = 0;
const Backend *current = nullptr;
std::string last_command;

// The strings in these entries come from strdup and are released by the matching free function.
// Clearing a vector alone would leak them.
std::vector<SLPrinter> printers;
std::vector<SLQueueEntry> queue;
SLJob job_record{};
std::string default_name;

// Returns -1 so that a caller can set the error and return in one statement; functions returning a
// pointer use the comma operator to return null instead.
int fail(int err)
{
    SLerrno = err;
    return -1;
}

char *dup_or_nil(const std::string *s)
{
    return s ? strdup(s->c_str()) : nullptr;
}

char *dup(const std::string &s)
{
    return strdup(s.c_str());
}

// Leaves a null pointer and a zero count, so a second call does nothing and keep_line can start
// again from realloc on null.
void free_output()
{
    for (int i = 0; i < _SLspooler_nout; ++i)
        std::free(_SLspooler_out_buf[i]);
    std::free(_SLspooler_out_buf);
    _SLspooler_out_buf = nullptr;
    _SLspooler_nout = 0;
}

// When the array cannot grow, the line is dropped and the lines already kept stay valid, since
// realloc leaves the old block alone on failure.
void keep_line(const char *line)
{
    char **grown = static_cast<char **>(std::realloc(_SLspooler_out_buf, sizeof(char *) * (_SLspooler_nout + 1)));
    if (!grown)
        return;
    _SLspooler_out_buf = grown;
    _SLspooler_out_buf[_SLspooler_nout++] = strdup(line);
}

void free_printers()
{
    for (SLPrinter &p : printers)
        for (char *s : {p.name, p.description, p.type, p.device, p.rmachine, p.rprinter})
            std::free(s);
    printers.clear();
}

void free_queue()
{
    for (SLQueueEntry &e : queue)
        for (char *s : {e.jobid, e.owner, e.date})
            std::free(s);
    queue.clear();
}

void free_job()
{
    for (char *s : {job_record.printer, job_record.file, job_record.user, job_record.jobid, job_record.time})
        std::free(s);
    // Reset so that the next free_job finds null pointers instead of strings already released.
    job_record = SLJob{};
}

/* What the last calls handed out is freed when the program ends, before
 * the lists that hold it. */
struct FreeAtExit {
    ~FreeAtExit()
    {
        free_printers();
        free_queue();
        free_job();
        free_output();
    }
} free_at_exit;

std::string path(lg_spool_path key)
{
    const char *p = lg_spool_path_of(key);
    return p ? p : "";
}

// A pipe may take less than was asked, so the loop goes on from where the last write stopped. An
// interrupted write is tried again; a result of zero counts as failure, or the loop could run for
// ever.
bool write_all(int fd, const char *data, std::size_t amount)
{
    while (amount > 0) {
        const ssize_t n = write(fd, data, amount);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        amount -= static_cast<std::size_t>(n);
    }
    return true;
}

// Setting the descriptor to -1 makes a repeated call harmless, and lets the error paths name pipes
// that were never opened.
void close_if_open(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

} // namespace

// Inside single quotes the shell gives no character a special meaning except the closing quote. A
// quote in the text therefore closes the string, adds a double-quoted quote and opens it again:
// it's becomes 'it'"'"'s'. A null text gives an empty quoted word, which still counts as an
// argument.
void _SLAppendQuotedString(std::string &command, const char *text)
{
    command += '\'';
    for (const char *t = text ? text : ""; *t; ++t) {
        if (*t == '\'')
            command += "'\"'\"'";
        else
            command += *t;
    }
    command += '\'';
}

namespace {

std::string quoted(const std::string &text)
{
    std::string q;
    _SLAppendQuotedString(q, text.c_str());
    return q;
}

} // namespace

/* Runs a command through the shell and captures its output. The command's
 * exit code, or kExecFailed. */
int _SLExec(const ExecJob &job, std::string command)
{
    // The previous command's lines vanish here, even if this command then fails to start. A caller
    // that still needs them has to copy them first, as set_state_then_check does.
    free_output();
    int in[2] = {-1, -1};
    if (job.kind == JobKind::fd) {
        // The number names a descriptor of this process, which the shell inherits through fork and
        // exec.
        command += " <&" + std::to_string(job.fd);
    } else if (job.kind == JobKind::buffer) {
        if (pipe(in) != 0) {
            std::fputs("libspool INTERNAL ERROR: _SLExec cannot pipe\n", stderr);
            return _SLspooler_exit = kExecFailed;
        }
        command += " <&" + std::to_string(in[0]);
    }
    if (SLdebug) {
        std::fprintf(stderr, "libspool Debug: _SLExec %s job\n",
                     job.kind == JobKind::file ? "filename" : job.kind == JobKind::fd ? "fd" : "buffer");
        std::fprintf(stderr, "libspool Debug: _SLExec command \"%s\"\n", command.c_str());
    }
    // Kept with the input redirection included, for lg_spool_last_command.
    last_command = command;
    const std::string shell = path(lg_spool_path::shell);

    struct sigaction dfl{};
    struct sigaction old_chld{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // If the program ignores SIGCHLD, the system discards a child's status and waitpid fails. The
    // default action is set before the fork, and the old one is put back on every way out of the
    // parent.
    sigaction(SIGCHLD, &dfl, &old_chld);
    int out[2] = {-1, -1};
    if (pipe(out) != 0) {
        std::fputs("libspool INTERNAL ERROR: _SLExec cannot pipe\n", stderr);
        close_if_open(in[0]);
        close_if_open(in[1]);
        sigaction(SIGCHLD, &old_chld, nullptr);
        return _SLspooler_exit = kExecFailed;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::fputs("libspool INTERNAL ERROR: _SLExec could not fork\n", stderr);
        for (int *fd : {&in[0], &in[1], &out[0], &out[1]})
            close_if_open(*fd);
        sigaction(SIGCHLD, &old_chld, nullptr);
        return _SLspooler_exit = kExecFailed;
    }
    if (pid == 0) {
        /* The child keeps only the ends it uses: with the write end of the
         * job's pipe open here, its reader would never see the end. */
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (in[1] >= 0)
            close(in[1]);
        // Standard error is not redirected here, so error messages are captured just for commands
        // that carry 2>&1 themselves.
        execl(shell.c_str(), "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        // Reached when the shell could not be started. _exit skips the exit handlers and static
        // destructors copied from the parent; the parent sees an ordinary exit code of 1.
        _exit(1);
    }
    // While the parent held a write end, the reading loop below would never reach the end of the
    // output. Closing the read end of the job's pipe makes a write fail, not wait, once the
    // command is gone.
    close_if_open(out[1]);
    close_if_open(in[0]);
    bool data_lost = false;
    if (job.kind == JobKind::buffer) {
        /* A command that ends without reading its input must not kill us. */
        struct sigaction ign{};
        struct sigaction old_pipe{};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGPIPE, &ign, &old_pipe);
        data_lost = !write_all(in[1], job.buffer, job.amount);
        // The command sees the end of its input when this closes, the last write end of the pipe.
        close_if_open(in[1]);
        sigaction(SIGPIPE, &old_pipe, nullptr);
    }
    if (FILE *f = fdopen(out[0], "r")) {
        // Holds 1024 characters and the terminator. A longer line is kept as several entries, so
        // the number of entries can exceed the number of lines printed.
        char line[1025];
        while (std::fgets(line, sizeof line, f)) {
            const std::size_t n = std::strlen(line);
            if (n > 0 && line[n - 1] == '\n')
                line[n - 1] = '\0';
            keep_line(line);
        }
        std::fclose(f);
    } else {
        close(out[0]);
    }
    int status = 0;
    int exit_code = kExecFailed;
    for (;;) {
        if (waitpid(pid, &status, 0) == pid) {
            // A command killed by a signal gets the shell's usual code of 128 plus the signal
            // number, for example 137 for signal 9.
            exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // An interrupted wait is repeated; after another error the code stays at kExecFailed.
        if (errno != EINTR)
            break;
    }
    sigaction(SIGCHLD, &old_chld, nullptr);
    // A command may report success after reading only part of the job. That becomes a failure
    // here, while a failure code from the command itself is kept because it says more.
    if (data_lost && exit_code == 0)
        exit_code = kExecFailed;
    return _SLspooler_exit = exit_code;
}

namespace {

int run(const std::string &command)
{
    return _SLExec(ExecJob{}, command);
}

// Runs of white space count as one separator, and a blank line gives no words. The casts matter
// because isspace is undefined for negative char values.
std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])))
            ++j;
        if (j > i)
            words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

bool contains(const char *line, const char *text)
{
    return std::strstr(line, text) != nullptr;
}

bool executable(lg_spool_path key)
{
    const char *p = lg_spool_path_of(key);
    return p && access(p, X_OK) == 0;
}

/* A lock file that holds a pid: absent only when it does not exist. */
bool lock_present(const char *file, bool binary_pid)
{
    const int fd = open(file, O_RDONLY);
    // A file that exists but cannot be opened, for lack of permission for instance, still counts
    // as present.
    if (fd < 0)
        return errno != ENOENT;
    std::int32_t pid = 0;
    if (binary_pid) {
        // The System V lock holds the pid as four raw bytes, the BSD one as decimal text. A short
        // or failed read leaves 0, which skips the check below.
        if (read(fd, &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid))
            pid = 0;
    } else {
        char text[32] = {};
        if (read(fd, text, sizeof text - 1) > 0)
            pid = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
    }
    close(fd);
    // Signal 0 sends nothing and just tests for the process. The test for a positive pid matters,
    // since kill takes zero and negative values as process groups. A stale pid causes a warning
    // but does not change the answer.
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
        std::fprintf(stderr, "%s contains invalid pid %d for this machine\n", file, static_cast<int>(pid));
    return true;
}

// An unset variable and an empty one look the same to the callers.
std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v ? v : "";
}

SLPrinter new_printer(const std::string &name)
{
    SLPrinter p{};
    p.name = dup(name);
    return p;
}

/* ---- BSD ----------------------------------------------------------------- */

bool bsd_find()
{
    // Where a lock file is configured it decides alone; otherwise an executable lpr is enough.
    if (const char *lock = lg_spool_path_of(lg_spool_path::bsd_lock))
        return lock_present(lock, false);
    return executable(lg_spool_path::lpr);
}

/* The printcap's logical lines: comments and empty lines skipped, leading
 * blanks removed, a trailing backslash joining the next line. */
std::vector<std::string> printcap_entries()
{
    std::vector<std::string> entries;
    FILE *f = std::fopen(path(lg_spool_path::printcap).c_str(), "r");
    if (!f)
        return entries;
    std::string logical;
    char buf[1024];
    std::string line;
    while (std::fgets(buf, sizeof buf, f)) {
        line += buf;
        // A piece without a newline is the start of a line longer than the buffer, so reading goes
        // on. At the end of the file it is the last line and is used as it stands.
        if (line.empty() || line.back() != '\n') {
            if (!std::feof(f))
                continue;
        } else {
            line.pop_back();
        }
        std::size_t start = line.find_first_not_of(" \t");
        std::string text = start == std::string::npos ? "" : line.substr(start);
        line.clear();
        // Skips blanks and comments only between entries. A blank line after a backslash ends the
        // entry being joined.
        if (logical.empty() && (text.empty() || text[0] == '#'))
            continue;
        // Joins without a separator: "lp|main:\" followed by ":rm=host:" gives
        // "lp|main::rm=host:". The empty field between the two colons is passed over by
        // bsd_printer_list.
        if (!text.empty() && text.back() == '\\') {
            text.pop_back();
            logical += text;
            continue;
        }
        logical += text;
        entries.push_back(logical);
        logical.clear();
    }
    // Keeps an entry whose last line ended in a backslash with nothing after it.
    if (!logical.empty())
        entries.push_back(logical);
    std::fclose(f);
    return entries;
}

// Empty parts are kept, so "a||b" gives three. There is at least one part even for an empty text,
// which is why callers can use the first or last without a check.
std::vector<std::string> split(const std::string &text, char sep)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = text.find(sep, i);
        parts.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos)
            return parts;
        i = j + 1;
    }
}

int bsd_printer_list(std::vector<SLPrinter> &list)
{
    const std::string wanted = env("PRINTER").empty() ? "lp" : env("PRINTER");
    for (const std::string &entry : printcap_entries()) {
        std::vector<std::string> fields = split(entry, ':');
        const std::vector<std::string> names = split(fields[0], '|');
        const std::string *lp = nullptr, *ty = nullptr, *rm = nullptr, *rp = nullptr;
        // Sized once before the loop, because lp, ty, rm and rp point at its elements and a
        // growing vector would move them.
        std::vector<std::string> values(fields.size());
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const std::string &cap = fields[i];
            // Takes capabilities of the form "rm=host", giving the id "rm" and the value "host".
            // Those without "=" in the third place, such as "sh" or "mx#0", are passed over.
            if (cap.size() < 3 || cap[2] != '=')
                continue;
            values[i] = cap.substr(3);
            const std::string id = cap.substr(0, 2);
            if (id == "lp")
                lp = &values[i];
            else if (id == "ty")
                ty = &values[i];
            else if (id == "rm")
                rm = &values[i];
            else if (id == "rp")
                rp = &values[i];
        }
        // A match on any alias marks every name listed from this entry as the default.
        const bool is_default = std::find(names.begin(), names.end(), wanted) != names.end();
        for (const std::string &name : names) {
            /* CUPS writes the queue's name as its description too: one
             * printer, listed once. */
            if (name.empty() || std::any_of(list.begin(), list.end(),
                                            [&name](const SLPrinter &p) { return name == p.name; }))
                continue;
            SLPrinter p = new_printer(name);
            // By printcap custom the last name is the long description. It is also listed as a
            // printer unless it is already there.
            p.description = dup(names.back());
            p.type = ty ? dup(*ty) : dup("Unknown");
            p.device = dup_or_nil(lp);
            p.rmachine = dup_or_nil(rm);
            p.rprinter = dup_or_nil(rp);
            if (rm)
                p.flags |= SL_PRINTER_REMOTE;
            if (is_default)
                p.flags |= SL_PRINTER_DEFAULT;
            list.push_back(p);
        }
    }
    return 0;
}

int bsd_default_printer(std::string &name)
{
    // PRINTER is taken without a look at the printcap; "lp" is used just when an entry carries
    // that name.
    name = env("PRINTER");
    if (!name.empty())
        return 0;
    for (const std::string &entry : printcap_entries()) {
        const std::vector<std::string> names = split(split(entry, ':')[0], '|');
        if (std::find(names.begin(), names.end(), "lp") != names.end()) {
            name = "lp";
            return 0;
        }
    }
    return fail(8);
}

/* What both submissions end with: mail, the quoted title after its flag,
 * the caller's options, the quoted file, and the errors joined to the
 * output. */
void append_job_tail(std::string &c, int mail, const char *title_flag, const char *title, const char *options,
                     const char *file)
{
    if (mail == 1)
        c += " -m";
    // title_flag brings its own blanks, since lpr gets the title as a separate word (" -J ") and
    // lp gets it joined to the flag (" -t").
    if (title) {
        c += title_flag;
        _SLAppendQuotedString(c, title);
    }
    // Added unquoted, so one string can hold several options and the shell splits them.
    if (options) {
        c += ' ';
        c += options;
    }
    if (file) {
        c += ' ';
        _SLAppendQuotedString(c, file);
    }
    // Puts the spooler's messages into the captured lines, where SLGetSpoolerError finds them
    // after error 9.
    c += " 2>&1";
}

int bsd_submit(const ExecJob &job, const char *file, const std::string &printer, int copies, int copy, int mail,
               const char *title, const char *options, std::string &)
{
    std::string c = path(lg_spool_path::lpr) + " -P" + quoted(printer);
    if (copies > 1)
        c += " -#" + std::to_string(copies);
    // The link option is asked for when copy is 0. lp has it the other way round: sysv_submit adds
    // an option when copy is 1.
    if (copy == 0)
        c += " -s";
    append_job_tail(c, mail, " -J ", title, options, file);
    // The job id is left unset, so a job sent this way has a null jobid in its record.
    return _SLExec(job, c) != 0 ? fail(9) : 0;
}

int bsd_cancel(const char *jobid, const std::string &printer)
{
    std::string c = path(lg_spool_path::lprm) + " -P" + quoted(printer) + " " + quoted(jobid) + " 2>&1";
    return run(c) != 0 ? fail(9) : 0;
}

/* CUPS's lpc names the device on its second line, so the queueing and
 * printing lines are found by their first word; the old spoolers' second
 * and third lines are read when neither is there. */
int bsd_get_state(const std::string &printer, int function, int *state)
{
    const int exit_code = run(path(lg_spool_path::lpc) + " status " + quoted(printer) + " 2>&1");
    // An exit code of 1 is accepted as well, and the text of the output decides.
    if (exit_code != 0 && exit_code != 1)
        return fail(9);
    // The fallback below reads the third line, at index 2, so fewer than three lines cannot be
    // used.
    if (_SLspooler_nout <= 2)
        return fail(13);
    const char *word = function == SL_FUNCTION_QUEUEING ? "queuing" : "printing";
    const char *line = nullptr;
    // Starts after the first line, which is the heading and not a state.
    for (int i = 1; i < _SLspooler_nout && !line; ++i) {
        const std::vector<std::string> w = words_of(_SLspooler_out_buf[i]);
        if (!w.empty() && w[0] == word)
            line = _SLspooler_out_buf[i];
    }
    if (!line)
        line = _SLspooler_out_buf[function == SL_FUNCTION_QUEUEING ? 1 : 2];
    if (contains(line, "disabled")) {
        *state = 0;
        return 0;
    }
    if (contains(line, "enabled")) {
        *state = 1;
        return 0;
    }
    // The command may have exited with 0, but SLGetSpoolerError returns this value after error 9
    // and must not report success.
    _SLspooler_exit = 1;
    return fail(9);
}

/* ---- System V -------------------------------------------------------------- */

bool sysv_find()
{
    if (const char *lock = lg_spool_path_of(lg_spool_path::sysv_lock))
        return lock_present(lock, true);
    return executable(lg_spool_path::lp);
}

int sysv_default_printer(std::string &name)
{
    name = env("LPDEST");
    if (!name.empty())
        return 0;
    // LPDEST comes first; lpstat is asked when it is unset or empty. The prefix has to stand at
    // the start of a line, so a message such as "no system default destination" does not match and
    // ends in error 8.
    if (run(path(lg_spool_path::lpstat) + " -d 2>&1") == 0) {
        static const char kPrefix[] = "system default destination: ";
        for (int i = 0; i < _SLspooler_nout; ++i)
            if (std::strncmp(_SLspooler_out_buf[i], kPrefix, sizeof kPrefix - 1) == 0) {
                name = _SLspooler_out_buf[i] + sizeof kPrefix - 1;
                if (!name.empty())
                    return 0;
            }
    }
    return fail(8);
}

/* The printers and their devices as lpstat -v lists them. */
int sysv_printer_list(std::vector<SLPrinter> &list)
{
    std::string def;
    // Asked before lpstat -v runs, because both commands use the same output buffer.
    const bool has_default = sysv_default_printer(def) == 0;
    // Having no default printer is no error for the list, so the code left by the lookup is
    // cleared.
    SLerrno = 0;
    // A failing lpstat gives an empty list and success.
    if (run(path(lg_spool_path::lpstat) + " -v 2>&1") != 0)
        return 0;
    static const char kPrefix[] = "device for ";
    for (int i = 0; i < _SLspooler_nout; ++i) {
        const std::string line = _SLspooler_out_buf[i];
        if (line.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
            continue;
        // Splits "device for lab: /dev/lp0" into the name "lab" and the device "/dev/lp0". The
        // search looks for a colon with a blank after it, so a colon inside a device address does
        // no harm.
        const std::size_t colon = line.find(": ", sizeof kPrefix - 1);
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(sizeof kPrefix - 1, colon - (sizeof kPrefix - 1));
        SLPrinter p = new_printer(name);
        p.description = dup(name);
        p.type = dup("Unknown");
        const std::string device = line.substr(colon + 2);
        // A null device is read as the sign of a remote printer, whose device field stays null.
        if (device == "/dev/null")
            p.flags |= SL_PRINTER_REMOTE;
        else
            p.device = dup(device);
        if (has_default && name == def)
            p.flags |= SL_PRINTER_DEFAULT;
        list.push_back(p);
    }
    return 0;
}

int sysv_submit(const ExecJob &job, const char *file, const std::string &printer, int copies, int copy, int mail,
                const char *title, const char *options, std::string &jobid)
{
    std::string c = path(lg_spool_path::lp) + " -d" + quoted(printer);
    if (copies > 1)
        c += " -n" + std::to_string(copies);
    if (copy == 1)
        c += " -c";
    /* lp takes the title joined to its flag: an empty one would leave the
     * flag bare, and lp would take the file's name for the title and print
     * nothing. An empty title is no title. */
    append_job_tail(c, mail, " -t", title && *title ? title : nullptr, options, file);
    if (_SLExec(job, c) != 0)
        return fail(9);
    if (_SLspooler_nout > 0) {
        const std::string first = _SLspooler_out_buf[0];
        // lp answers with a line such as "request id is lab-42 (1 file(s))". The text from "lab-"
        // to the next blank gives "lab-42"; if the printer's name is not found, the id stays empty
        // and the submission still succeeds.
        const std::size_t at = first.find(printer + "-");
        if (at != std::string::npos)
            jobid = first.substr(at, first.find(' ', at) == std::string::npos ? std::string::npos
                                                                              : first.find(' ', at) - at);
    }
    return 0;
}

// The printer is not needed, since a System V job id such as "lab-42" names its queue.
int sysv_cancel(const char *jobid, const std::string &)
{
    return run(path(lg_spool_path::cancel) + " " + quoted(jobid) + " 2>&1") != 0 ? fail(9) : 0;
}

int sysv_get_state(const std::string &printer, int function, int *state)
{
    const bool queueing = function == SL_FUNCTION_QUEUEING;
    if (run(path(lg_spool_path::lpstat) + (queueing ? " -a" : " -p") + quoted(printer) + " 2>&1") != 0)
        return fail(9);
    for (int i = 0; i < _SLspooler_nout; ++i) {
        const char *line = _SLspooler_out_buf[i];
        // The negative wording must be tested first: "not accepting" also contains "accepting" and
        // would be read as on.
        if (contains(line, queueing ? "not accepting" : "disabled")) {
            *state = 0;
            return 0;
        }
        if (contains(line, queueing ? "accepting" : "enabled")) {
            *state = 1;
            return 0;
        }
    }
    return fail(13);
}

/* Both rows switch a state with the commands that do it on this machine,
 * then read it back: a command that answers 0 and changes nothing is no
 * success. */
int set_state_then_check(const std::string &printer, int function, int state,
                         int (*get)(const std::string &, int, int *))
{
    lg_spool_path key = function == SL_FUNCTION_QUEUEING ? (state ? lg_spool_path::accept : lg_spool_path::reject)
                                                         : (state ? lg_spool_path::enable : lg_spool_path::disable);
    if (run(path(key) + " " + quoted(printer) + " 2>&1") != 0)
        return fail(9);
    // The read-back runs a command of its own, which discards these lines. They are saved so that
    // a switch without effect can be reported with what the switching command said.
    std::vector<std::string> kept;
    for (int i = 0; i < _SLspooler_nout; ++i)
        kept.emplace_back(_SLspooler_out_buf[i]);
    int now = -1;
    // SLerrno has been set by the read-back, and its own output stays in place to explain the
    // error.
    if (get(printer, function, &now) != 0)
        return -1;
    if (now != state) {
        free_output();
        for (const std::string &l : kept)
            keep_line(l.c_str());
        _SLspooler_exit = 1;
        return fail(9);
    }
    return 0;
}

int bsd_set_state(const std::string &printer, int function, int state)
{
    return set_state_then_check(printer, function, state, &bsd_get_state);
}

int sysv_set_state(const std::string &printer, int function, int state)
{
    return set_state_then_check(printer, function, state, &sysv_get_state);
}

int bsd_get_queue(const SLPrinter &printer, int, std::vector<SLQueueEntry> &list)
{
    if (run(path(lg_spool_path::lpq) + " -P" + quoted(printer.name) + " 2>&1") != 0)
        return fail(9);
    // A queue without jobs has no such line and yields an empty list, not an error.
    bool in_entries = false;
    for (int i = 0; i < _SLspooler_nout; ++i) {
        const char *line = _SLspooler_out_buf[i];
        /* The entries begin at the first line that holds "1st". */
        if (!in_entries && contains(line, "1st"))
            in_entries = true;
        if (!in_entries)
            continue;
        const std::vector<std::string> w = words_of(line);
        // Owner and id are the second and third words, so "1st user1 42 report 1024 bytes" gives
        // user1, 42 and the size 1024.
        if (w.size() < 3)
            continue;
        SLQueueEntry e{};
        e.owner = dup(w[1]);
        e.jobid = dup(w[2]);
        // The size is the word before "bytes" and not a fixed column, because blanks in file names
        // shift the columns.
        for (std::size_t k = 1; k < w.size(); ++k)
            if (w[k].compare(0, 4, "byte") == 0)
                e.size = std::strtoll(w[k - 1].c_str(), nullptr, 10);
        e.date = dup("");
        list.push_back(e);
    }
    return 0;
}

int sysv_get_queue(const SLPrinter &printer, int mode, std::vector<SLQueueEntry> &list)
{
    const std::string lpstat = path(lg_spool_path::lpstat);
    std::string c;
    // Mode 1 asks the local spooler even about a remote printer.
    if ((printer.flags & SL_PRINTER_REMOTE) && mode != 1) {
        const char *rsh = lg_spool_path_of(lg_spool_path::rsh);
        if (!rsh || !printer.rmachine)
            return fail(15);
        // The printer's name is quoted for the remote shell here, and the whole command once more
        // for the local one below. With a single round the remote shell would see the name bare.
        const std::string remote = lpstat + " -o" + quoted(printer.rprinter ? printer.rprinter : printer.name) +
                                   " 2>&1";
        if (run(std::string(rsh) + " " + quoted(printer.rmachine) + " -l lp " + quoted(remote)) != 0)
            return fail(15);
    } else if (run(lpstat + " -o" + quoted(printer.name) + " 2>&1") != 0) {
        return fail(9);
    }
    for (int i = 0; i < _SLspooler_nout; ++i) {
        const char *line = _SLspooler_out_buf[i];
        // A line that names the lpstat program is taken as its error message, even after an exit
        // code of 0. The exit value is set to 1 so that error 9 does not come with a success code.
        if (contains(line, lpstat.c_str())) {
            _SLspooler_exit = 1;
            return fail(9);
        }
        const std::vector<std::string> w = words_of(line);
        if (w.size() < 3)
            continue;
        SLQueueEntry e{};
        e.jobid = dup(w[0]);
        e.owner = dup(w[1]);
        e.size = std::strtoll(w[2].c_str(), nullptr, 10);
        std::string date;
        // The words after the size form the date, joined again with single blanks; without them it
        // is an empty string, not null.
        for (std::size_t k = 3; k < w.size(); ++k)
            date += (k > 3 ? " " : "") + w[k];
        e.date = dup(date);
        list.push_back(e);
    }
    return 0;
}

// The order matters: row_of takes the first row that shares a bit, so a mask with both bits means
// BSD. The row with kind 0 ends the loops and must stay last.
const Backend kBackends[] = {
    {SL_SPOOLER_BSD, &bsd_find, &bsd_printer_list, &bsd_default_printer, &bsd_submit, &bsd_cancel, &bsd_get_state,
     &bsd_set_state, &bsd_get_queue},
    {SL_SPOOLER_SYSV, &sysv_find, &sysv_printer_list, &sysv_default_printer, &sysv_submit, &sysv_cancel,
     &sysv_get_state, &sysv_set_state, &sysv_get_queue},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const Backend *row_of(int kind)
{
    for (const Backend *b = kBackends; b->kind; ++b)
        if (b->kind & kind)
            return b;
    return nullptr;
}

void find_spoolers()
{
    // Starts from zero, since a repeated search after lg_spool_reset may find fewer spoolers.
    available = 0;
    for (const Backend *b = kBackends; b->kind; ++b)
        if (b->find())
            available |= b->kind;
    found = true;
}

/* Every call but SLGetSpooler and SLSetSpooler works on a chosen row. */
int ensure_spooler()
{
    int kind = 0;
    // Called for its side effect of setting current. It returns 0 even when there is no spooler,
    // which the test below turns into error 3.
    if (SLGetSpooler(&kind, nullptr) != 0)
        return -1;
    if (kind == SL_SPOOLER_NONE || !current)
        return fail(3);
    return 0;
}

int printer_or_default(const char *printer, std::string &name)
{
    // Null asks for the default; an empty string is passed on as a name.
    if (printer) {
        name = printer;
        return 0;
    }
    return current->default_printer(name);
}

SLJob *submit_common(const ExecJob &job, const char *file, const char *printer, int copies, int copy, int mail,
                     const char *title, const char *options)
{
    if (ensure_spooler() != 0)
        return nullptr;
    // The arguments are checked before the default printer is looked up, so a bad value runs no
    // print command.
    if (copies < 1)
        return fail(6), nullptr;
    if (copy != 0 && copy != 1)
        return fail(7), nullptr;
    if (mail != 0 && mail != 1)
        return fail(17), nullptr;
    std::string name;
    if (printer_or_default(printer, name) != 0)
        return nullptr;
    std::string jobid;
    if (current->submit(job, file, name, copies, copy, mail, title, options, jobid) != 0)
        return nullptr;
    // The old record is released after the new job has been accepted, so a failed submission
    // leaves the last successful one readable.
    free_job();
    job_record.spooler = current->kind;
    job_record.printer = dup(name);
    job_record.file = dup(file ? file : "Standard Input");
    const passwd *pw = getpwuid(geteuid());
    job_record.user = dup(pw && pw->pw_name ? pw->pw_name : "");
    job_record.jobid = jobid.empty() ? nullptr : dup(jobid);
    const std::time_t now = std::time(nullptr);
    // ctime_r needs at least 26 bytes and ends its text with a newline, which stays in the record.
    char when[64] = {};
    ctime_r(&now, when);
    job_record.time = dup(when);
    // Success here also clears an error left by an earlier call.
    SLerrno = 0;
    return &job_record;
}

} // namespace

const std::string &lg_spool_last_command()
{
    return last_command;
}

void lg_spool_reset()
{
    // The next call searches again. Lists and output already handed out are left as they are.
    found = false;
    available = 0;
    chosen = 0;
    current = nullptr;
}

int SLGetSpooler(int *kind, int *avail)
{
    if (!found)
        find_spoolers();
    if (avail)
        *avail = available;
    int k = SL_SPOOLER_NONE;
    // An explicit choice wins, then System V, then the first available row of the table. With both
    // available and none chosen the result is System V, although BSD comes first in the table.
    if (chosen) {
        k = chosen;
    } else if (available & SL_SPOOLER_SYSV) {
        k = SL_SPOOLER_SYSV;
    } else {
        for (const Backend *b = kBackends; b->kind; ++b)
            if (available & b->kind) {
                k = b->kind;
                break;
            }
    }
    current = k ? row_of(k) : nullptr;
    if (kind)
        *kind = k;
    return 0;
}

int SLSetSpooler(int kind)
{
    if (kind == SL_SPOOLER_NONE)
        return fail(2);
    if (!found)
        find_spoolers();
    if (!available)
        return fail(3);
    // Every bit asked for must be available, not just one of them.
    if ((kind & available) != kind || !row_of(kind))
        return fail(4);
    chosen = kind;
    current = row_of(kind);
    return 0;
}

int SLGetPrinterList(SLPrinter **list, int *count)
{
    if (ensure_spooler() != 0)
        return -1;
    // Pointers from the previous list are dead from here on, even if the new listing fails.
    free_printers();
    if (current->printer_list(printers) != 0)
        return -1;
    std::sort(printers.begin(), printers.end(),
              [](const SLPrinter &a, const SLPrinter &b) { return strcasecmp(a.name, b.name) < 0; });
    // An empty vector's data pointer need not be null, so an empty list is given as null
    // explicitly.
    if (list)
        *list = printers.empty() ? nullptr : printers.data();
    if (count)
        *count = static_cast<int>(printers.size());
    return 0;
}

int SLGetDefPrinterName(char **name)
{
    if (ensure_spooler() != 0)
        return -1;
    std::string n;
    if (current->default_printer(n) != 0)
        return -1;
    default_name = n;
    // Points into default_name, so the caller must not free it and the next successful call
    // changes it.
    if (name)
        *name = default_name.data();
    return 0;
}

SLJob *SLSubmitJob(const char *file, const char *printer, int copies, int copy, int mail, const char *title,
                   const char *options)
{
    if (!file)
        return fail(5), nullptr;
    return submit_common(ExecJob{}, file, printer, copies, copy, mail, title, options);
}

SLJob *SLSubmitJobFd(int fd, const char *printer, int copies, int copy, int mail, const char *title,
                     const char *options)
{
    struct stat st{};
    // fstat serves only to find out whether the descriptor is open; its result is not used. With
    // no file name, the record will say "Standard Input".
    if (fd < 0 || fstat(fd, &st) != 0)
        return fail(18), nullptr;
    ExecJob job;
    job.kind = JobKind::fd;
    job.fd = fd;
    return submit_common(job, nullptr, printer, copies, copy, mail, title, options);
}

SLJob *SLSubmitJobBuf(const char *buffer, std::size_t amount, const char *printer, int copies, int copy, int mail,
                      const char *title, const char *options)
{
    if (!buffer || amount == 0)
        return fail(19), nullptr;
    ExecJob job;
    job.kind = JobKind::buffer;
    job.buffer = buffer;
    job.amount = amount;
    return submit_common(job, nullptr, printer, copies, copy, mail, title, options);
}

SLJob *SLSubmitJobSimple(const char *file)
{
    return SLSubmitJob(file, nullptr, 1, 0, 0, nullptr, nullptr);
}

int SLCancelJob(const char *jobID, int kind, const char *printer)
{
    if (!jobID)
        return fail(10);
    if (ensure_spooler() != 0)
        return -1;
    // Kind 0 means the current spooler. Another kind is used for this call alone and leaves the
    // current choice unchanged.
    const Backend *row = current;
    if (kind != 0) {
        if ((kind & available) != kind)
            return fail(4);
        row = (kind & SL_SPOOLER_BSD) ? row_of(SL_SPOOLER_BSD) : row_of(kind);
        if (!row)
            return fail(4);
    }
    std::string name;
    if (printer)
        name = printer;
    else if (row->kind == SL_SPOOLER_BSD && row->default_printer(name) != 0)
        return -1;
    return row->cancel(jobID, name);
}

int SLGetSpoolerState(const char *printer, int function, int *state)
{
    if (function != SL_FUNCTION_PRINTING && function != SL_FUNCTION_QUEUEING)
        return fail(11);
    if (ensure_spooler() != 0)
        return -1;
    std::string name;
    if (printer_or_default(printer, name) != 0)
        return -1;
    // Read into a local first, so the caller's variable keeps its value when the query fails.
    int s = 0;
    if (current->get_state(name, function, &s) != 0)
        return -1;
    if (state)
        *state = s;
    return 0;
}

int SLSetSpoolerState(const char *printer, int function, int state)
{
    // Tested before the arguments, so a caller without root gets error 16 even for an invalid
    // function or state.
    if (geteuid() != 0)
        return fail(16);
    if (function != SL_FUNCTION_PRINTING && function != SL_FUNCTION_QUEUEING)
        return fail(11);
    if (state != 0 && state != 1)
        return fail(12);
    if (ensure_spooler() != 0)
        return -1;
    std::string name;
    if (printer_or_default(printer, name) != 0)
        return -1;
    return current->set_state(name, function, state);
}

int SLGetQueue(const SLPrinter *printer, int mode, SLQueueEntry **list, int *count)
{
    if (!printer || !printer->name)
        return fail(14);
    if (ensure_spooler() != 0)
        return -1;
    // Frees the queue list but not the printers, so an entry from SLGetPrinterList can be passed
    // in directly.
    free_queue();
    if (current->get_queue(*printer, mode, queue) != 0)
        return -1;
    if (list)
        *list = queue.empty() ? nullptr : queue.data();
    if (count)
        *count = static_cast<int>(queue.size());
    return 0;
}

int SLGetSpoolerError(char ***lines, int *count)
{
    // Captured lines belong to the error just when the code is 9. For other codes the count is 0
    // and the caller's lines pointer is left alone.
    if (SLerrno != 9) {
        if (count)
            *count = 0;
        return 0;
    }
    if (lines)
        *lines = _SLspooler_out_buf;
    if (count)
        *count = _SLspooler_nout;
    // The command's exit code, or -1 when it could not be run or lost its data. The lines handed
    // out last until the next command.
    return _SLspooler_exit;
}

void SLPerror(const char *prefix)
{
    if (prefix && *prefix)
        std::fprintf(stderr, "%s: ", prefix);
    // The range test keeps a code outside the table from being used as an index.
    std::fprintf(stderr, "%s\n", SLerrno >= 0 && SLerrno < SLnerr ? SLerrlist[SLerrno] : "unknown error");
}
