/* The print spooler interface ("libspool"): the BSD spooler (lpr, lpq,
 * lprm, lpc) and the System V one (lp, lpstat, cancel, accept, reject,
 * enable, disable) behind one set of SL calls. Every action is a shell
 * command whose output is captured line by line. Calls answer 0 (or a
 * pointer) on success and -1 (or nil) with SLerrno set on failure. */
#ifndef LORVO_PRINT_SPOOL_H
#define LORVO_PRINT_SPOOL_H

#include <cstddef>
#include <cstdint>
#include <string>

enum : int {
    SL_SPOOLER_NONE = 0,
    SL_SPOOLER_BSD = 1,
    SL_SPOOLER_SYSV = 2,
};

/* Functions and states of SLGetSpoolerState and SLSetSpoolerState. */
enum : int {
    SL_FUNCTION_PRINTING = 0,
    SL_FUNCTION_QUEUEING = 1,
};

/* Printer flags. */
enum : std::uint32_t {
    SL_PRINTER_DEFAULT = 0x80000000u,
    SL_PRINTER_REMOTE = 0x20000000u,
};

struct SLPrinter {
    char *name;
    char *description;
    char *type;
    char *device;
    std::uint32_t flags;
    char *rmachine;
    char *rprinter;
};

struct SLQueueEntry {
    char *jobid;
    char *owner;
    std::int64_t size;
    char *date;
};

struct SLJob {
    int spooler;
    char *printer;
    char *file;
    char *user;
    char *jobid;
    char *time;
};

extern int SLerrno;
extern const char *const SLerrlist[];
extern const int SLnerr;
extern int SLdebug;

int SLGetSpooler(int *kind, int *available);
int SLSetSpooler(int kind);
int SLGetPrinterList(SLPrinter **list, int *count);
int SLGetDefPrinterName(char **name);
SLJob *SLSubmitJob(const char *file, const char *printer, int copies, int copy, int mail, const char *title,
                   const char *options);
SLJob *SLSubmitJobFd(int fd, const char *printer, int copies, int copy, int mail, const char *title,
                     const char *options);
SLJob *SLSubmitJobBuf(const char *buffer, std::size_t amount, const char *printer, int copies, int copy, int mail,
                      const char *title, const char *options);
SLJob *SLSubmitJobSimple(const char *file);
int SLCancelJob(const char *jobID, int kind, const char *printer);
int SLGetSpoolerState(const char *printer, int function, int *state);
int SLSetSpoolerState(const char *printer, int function, int state);
int SLGetQueue(const SLPrinter *printer, int mode, SLQueueEntry **list, int *count);
int SLGetSpoolerError(char ***lines, int *count);
void SLPerror(const char *prefix);

/* The library's internals that its tests reach. */
void _SLAppendQuotedString(std::string &command, const char *text);
/* The command line of the last command run, as it went to the shell. */
const std::string &lg_spool_last_command();
/* Forgets the spoolers found and chosen (they are looked for anew). */
void lg_spool_reset();

/* ---- Where the spoolers' programs and files are ------------------------
 * The printing category of the configuration names them; each key falls
 * back to this machine's CUPS commands. */
enum class lg_spool_path : int {
    lpr = 3,
    lpq = 4,
    lprm = 5,
    lpc = 6,
    printcap = 7,
    lp = 8,
    lpstat = 9,
    cancel = 10,
    accept = 11,
    reject = 12,
    enable = 13,
    disable = 14,
    bsd_lock = 15,
    sysv_lock = 16,
    shell = 17,
    rsh = 18,
};
/* The path of a key: its configured value, else the built-in default (nil
 * for the lock files and rsh, which this machine has not). */
const char *lg_spool_path_of(lg_spool_path key);

#endif
