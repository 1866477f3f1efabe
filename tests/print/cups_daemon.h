/* A private CUPS daemon for the printing suites: its configuration, spool,
 * printcap, socket and backend live in a test's directory, with raw queues
 * whose backend copies each job to a file. Clients reach it through
 * CUPS_SERVER; no test reaches the system's cupsd. */
#ifndef LORVO_TESTS_PRINT_CUPS_DAEMON_H
#define LORVO_TESTS_PRINT_CUPS_DAEMON_H

#include "tests/common/test_support.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lorvo_test {

/* The backend: with no argument it lists its device; else it appends the
 * job (its file, or its standard input) to the file its URI names, copies
 * times. It runs as lp, so its folder is mode 1777. */
inline const char kBackend[] = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'file tofile "Unknown" "Copies a job to a file"'; exit 0; fi
out="${DEVICE_URI#tofile:}"
n="$4"; [ -n "$n" ] || n=1
if [ $# -ge 6 ]; then src="$6"; else src="$out.in.$$"; cat > "$src"; fi
i=0
while [ $i -lt "$n" ]; do cat "$src" >> "$out"; i=$((i+1)); done
[ $# -ge 6 ] || rm -f "$src"
exit 0
)";

class CupsDaemon {
public:
    explicit CupsDaemon(const std::string &dir) : dir_(dir) {}
    ~CupsDaemon() { stop(); }
    CupsDaemon(const CupsDaemon &) = delete;
    CupsDaemon &operator=(const CupsDaemon &) = delete;

    std::string socket() const { return dir_ + "/cups.sock"; }
    std::string printcap() const { return dir_ + "/printcap"; }
    std::string out(const std::string &name) const { return dir_ + "/out/" + name; }
    std::string log() const { return read_file(dir_ + "/log/error_log") + read_file(dir_ + "/log/stdout"); }

    /* Starts cupsd and waits for its socket; false with the reason. */
    bool start(std::string &why)
    {
        for (const char *d : {"", "/root", "/spool", "/cache", "/state", "/tmp", "/serverbin", "/serverbin/backend",
                              "/out", "/log"})
            ::mkdir((dir_ + d).c_str(), 0755);
        ::chmod(dir_.c_str(), 0755);
        ::chmod((dir_ + "/out").c_str(), 01777);
        if (::symlink("/usr/lib/cups/daemon", (dir_ + "/serverbin/daemon").c_str()) != 0) {
            why = "no link to the daemon helpers";
            return false;
        }
        write_file(dir_ + "/serverbin/backend/tofile", kBackend);
        ::chmod((dir_ + "/serverbin/backend/tofile").c_str(), 0755);
        write_file(dir_ + "/root/cups-files.conf",
                   "ServerRoot " + dir_ + "/root\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ +
                       "/tmp\nCacheDir " + dir_ + "/cache\nStateDir " + dir_ + "/state\nServerBin " + dir_ +
                       "/serverbin\nDataDir /usr/share/cups\nAccessLog " + dir_ + "/log/access_log\nErrorLog " +
                       dir_ + "/log/error_log\nPageLog " + dir_ + "/log/page_log\nPrintcap " + printcap() +
                       "\nPrintcapFormat bsd\nUser lp\nGroup lp\nSystemGroup root\nFileDevice Yes\n");
        write_file(dir_ + "/root/cupsd.conf", "Listen " + socket() +
                                                  "\nBrowsing No\nDirtyCleanInterval 0\nLogLevel info\n"
                                                  "DefaultAuthType None\nWebInterface No\n"
                                                  "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                                  "    Allow all\n  </Limit>\n</Policy>\n"
                                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open((dir_ + "/log/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (dir_ + "/root/cupsd.conf").c_str(), "-s",
                    (dir_ + "/root/cups-files.conf").c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::setenv("CUPS_SERVER", socket().c_str(), 1);
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why = "cupsd ended at once";
                return false;
            }
            /* lpstat answers 0 either way: its text tells. */
            if (run_command("/usr/bin/lpstat -r 2>&1") == "scheduler is running\n")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "cupsd did not answer on its socket";
        return false;
    }
    /* A raw queue that copies its jobs to out(name). */
    bool add_queue(const std::string &name, std::string &why)
    {
        int rc = 0;
        why = run_command("/usr/sbin/lpadmin -p " + name + " -v tofile:" + out(name) + " -E -m raw 2>&1", &rc);
        return rc == 0;
    }
    void stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
};

} // namespace lorvo_test

#endif
