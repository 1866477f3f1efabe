/* The print spooler interface against a real CUPS daemon that each test
 * starts for itself: a private cupsd whose configuration, spool, printcap,
 * socket and backend live in the test's directory, with a raw queue whose
 * backend copies each job to a file. Clients reach it through CUPS_SERVER;
 * no test reaches the system's cupsd. */
#include "tests/common/test_support.h"
#include "tests/print/cups_daemon.h"
#include "toolbox/core/config.h"
#include "toolbox/print/spool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lorvo_test {
namespace {

std::string command_output()
{
    // Returns what the last spooler command printed, for failure messages and checks.
    // SLGetSpoolerError hands the output out for error 9 only, so that value is set for the call
    // and the caller's SLerrno is put back.
    char **lines = nullptr;
    int count = 0;
    const int saved = SLerrno;
    SLerrno = 9;
    SLGetSpoolerError(&lines, &count);
    SLerrno = saved;
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string(lines[i]) + "\n";
    return out;
}

class SpoolerTest : public ::testing::Test {
protected:
    // Each test starts with no remembered spooler and no error. The printcap path points into the
    // test's directory, so the system's file is not read.
    void SetUp() override
    {
        lg_spool_reset();
        SLerrno = 0;
        set(lg_spool_path::printcap, dir_.file("cups/printcap"));
        // Opened to other users because parts of the CUPS system run without root rights and must
        // be able to pass through this directory.
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    }
    void TearDown() override
    {
        // The daemon goes first, while its files still exist. The settings belong to the whole
        // process, so they are cleared here for the next test.
        daemon_.stop();
        // A null value removes a setting. The range has to cover each path that a test sets; a new
        // key outside 3 to 18 would carry over into later tests.
        for (int key = 3; key <= 18; ++key)
            lg_base_set_values(kLgCatPrinting, key, nullptr, 0);
        // Settings and the remembered choice of spooler are separate: without this the next test
        // could still use a spooler found under the old paths.
        lg_spool_reset();
    }
    static void set(lg_spool_path key, const std::string &value)
    {
        lg_base_set_values(kLgCatPrinting, static_cast<int>(key), value.c_str(), 0);
    }
    /* The daemon with the queue P, printing disabled so that jobs stay
     * listed. */
    void start_cups()
    {
        // A failed ASSERT leaves this helper only, not the test that called it, so a daemon that
        // did not start shows up as further failures there.
        std::string why;
        ASSERT_TRUE(daemon_.start(why)) << why << "\n" << daemon_.log();
        ASSERT_TRUE(daemon_.add_queue("P", why)) << why << "\n" << daemon_.log();
        int rc = 0;
        const std::string out = run_command("/usr/sbin/cupsdisable P 2>&1", &rc);
        ASSERT_EQ(rc, 0) << out;
    }
    std::string job_file(const std::string &text)
    {
        // The same path each time: a second call replaces the text of the first.
        const std::string f = dir_.file("job.txt");
        write_file(f, text);
        return f;
    }
    /* A stand-in spooler command: a shell script of the test's. */
    std::string script(const std::string &name, const std::string &body)
    {
        // Writing a script under a name already used replaces it in place, so a setting that
        // points to it stays valid.
        const std::string file = dir_.file(name);
        write_file(file, "#!/bin/sh\n" + body);
        ::chmod(file.c_str(), 0755);
        return file;
    }
    static std::string cups(const std::string &command)
    {
        return run_command(command + " 2>&1");
    }

    // Declared before daemon_, whose initializer uses it. Members are destroyed in reverse, so the
    // directory also outlives the daemon.
    TempDir dir_;
    CupsDaemon daemon_{dir_.file("cups")};
};

TEST(SpoolerQuoting, EveryQuoteInsideTheTextBecomesFiveCharacters)
{
    // An inner quote closes the quoted text, adds a quote between double quotes and opens the text
    // again. So it's becomes 'it', then "'", then 's', joined without spaces; other characters
    // stay as they are.
    const struct {
        const char *text;
        const char *quoted;
    } cases[] = {
        {"P", "'P'"},
        {"", "''"},
        {"it's", "'it'\"'\"'s'"},
        {"a;touch pwned", "'a;touch pwned'"},
        {"''", "''\"'\"''\"'\"''"},
        {"$(id) `id` \"x\"", "'$(id) `id` \"x\"'"},
    };
    for (const auto &c : cases) {
        // The text in front shows that the function appends and keeps what is there. Its two
        // characters are cut off again by substr(2) before the shell runs the rest.
        std::string command = "x ";
        _SLAppendQuotedString(command, c.text);
        EXPECT_EQ(command, std::string("x ") + c.quoted) << c.text;
        /* The shell gives the text back whole. */
        EXPECT_EQ(run_command("printf %s " + command.substr(2)), c.text);
    }
}

TEST_F(SpoolerTest, WithBothSpoolersAndNoneChosenSystemVIsUsed)
{
    int kind = -1, available = -1;
    ASSERT_EQ(SLGetSpooler(&kind, &available), 0);
    // A bit mask of what is installed, while kind is the single spooler in use.
    EXPECT_EQ(available, SL_SPOOLER_BSD | SL_SPOOLER_SYSV) << "CUPS's lpr and lp are installed";
    EXPECT_EQ(kind, SL_SPOOLER_SYSV);
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_BSD), 0);
    // Either result can be left out by passing a null pointer.
    ASSERT_EQ(SLGetSpooler(&kind, nullptr), 0);
    EXPECT_EQ(kind, SL_SPOOLER_BSD);
    // "None" can be reported but not chosen; the call fails and sets error 2.
    EXPECT_EQ(SLSetSpooler(SL_SPOOLER_NONE), -1);
    EXPECT_EQ(SLerrno, 2);

    /* A spooler whose command is missing is not available. */
    lg_spool_reset();
    set(lg_spool_path::lp, dir_.file("no-such-lp"));
    // The reset above matters: it makes the call look for the commands again instead of answering
    // from the earlier choice.
    ASSERT_EQ(SLGetSpooler(&kind, &available), 0);
    EXPECT_EQ(available, SL_SPOOLER_BSD);
    EXPECT_EQ(kind, SL_SPOOLER_BSD);
    // Error 4 is for a spooler that exists but is not available here, as opposed to error 2 for a
    // value that cannot be chosen.
    EXPECT_EQ(SLSetSpooler(SL_SPOOLER_SYSV), -1);
    EXPECT_EQ(SLerrno, 4);
    // The reset forgets the choice but not the settings, so lp is still missing. With lpr gone too
    // there is no spooler left, which is error 3.
    lg_spool_reset();
    set(lg_spool_path::lpr, dir_.file("no-such-lpr"));
    EXPECT_EQ(SLSubmitJobSimple(job_file("x").c_str()), nullptr);
    EXPECT_EQ(SLerrno, 3);
}

TEST_F(SpoolerTest, ALockFileMakesItsSpoolerAvailableAndWarnsOfADeadPid)
{
    set(lg_spool_path::lpr, dir_.file("no-such-lpr"));
    set(lg_spool_path::lp, dir_.file("no-such-lp"));
    set(lg_spool_path::bsd_lock, dir_.file("lpd.lock"));
    set(lg_spool_path::sysv_lock, dir_.file("SCHEDLOCK"));
    // A process number that is expected not to be in use, so the lock looks as if its daemon had
    // died.
    write_file(dir_.file("lpd.lock"), "999999\n");
    int kind = -1, available = -1;
    ::testing::internal::CaptureStderr();
    // Both commands are missing, so the lock file alone makes the BSD spooler count as available.
    // The dead process gives a warning and does not change that.
    ASSERT_EQ(SLGetSpooler(&kind, &available), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              dir_.file("lpd.lock") + " contains invalid pid 999999 for this machine\n");
    EXPECT_EQ(available, SL_SPOOLER_BSD) << "no SCHEDLOCK: no System V spooler";
}

TEST_F(SpoolerTest, RefusalsComeBeforeAnyCommandRuns)
{
    // The last command is remembered across calls. If it is the same at the end, none of the
    // refused calls got as far as running one.
    const std::string before = lg_spool_last_command();
    const std::string f = job_file("data");
    // Points into f, which must therefore live until the loop is done.
    const char *file = f.c_str();
    const struct {
        const char *name;
        // The calls report failure either as a null pointer or as -1; each lambda turns its own
        // form into true. The file name is passed in because the lambdas cannot capture.
        bool (*refused)(const char *file);
        int err;
    } cases[] = {
        {"no file", [](const char *) { return SLSubmitJob(nullptr, "P", 1, 0, 0, nullptr, nullptr) == nullptr; }, 5},
        {"copies 0", [](const char *x) { return SLSubmitJob(x, "P", 0, 0, 0, nullptr, nullptr) == nullptr; }, 6},
        {"copy 2", [](const char *x) { return SLSubmitJob(x, "P", 1, 2, 0, nullptr, nullptr) == nullptr; }, 7},
        {"mail 2", [](const char *x) { return SLSubmitJob(x, "P", 1, 0, 2, nullptr, nullptr) == nullptr; }, 17},
        {"no descriptor", [](const char *) { return SLSubmitJobFd(-1, "P", 1, 0, 0, nullptr, nullptr) == nullptr; },
         18},
        {"no buffer",
         [](const char *) { return SLSubmitJobBuf(nullptr, 4, "P", 1, 0, 0, nullptr, nullptr) == nullptr; }, 19},
        {"empty buffer",
         [](const char *) { return SLSubmitJobBuf("abcd", 0, "P", 1, 0, 0, nullptr, nullptr) == nullptr; }, 19},
        {"no job id", [](const char *) { return SLCancelJob(nullptr, 0, "P") == -1; }, 10},
        {"function 2", [](const char *) { return SLGetSpoolerState("P", 2, nullptr) == -1; }, 11},
        {"set function 2", [](const char *) { return SLSetSpoolerState("P", 2, 1) == -1; }, 11},
        {"state 3", [](const char *) { return SLSetSpoolerState("P", 0, 3) == -1; }, 12},
        {"no printer record", [](const char *) { return SLGetQueue(nullptr, 0, nullptr, nullptr) == -1; }, 14},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so that a code left by the case before cannot pass for this
        // one's.
        SLerrno = 0;
        EXPECT_TRUE(c.refused(file)) << c.name;
        EXPECT_EQ(SLerrno, c.err) << c.name;
    }
    EXPECT_EQ(lg_spool_last_command(), before) << "no command ran";
    // Starts at 5 to show that the call really writes 0. The last error is 14 here, and without
    // error 9 there is no output to hand out.
    int count = 5;
    EXPECT_EQ(SLGetSpoolerError(nullptr, &count), 0);
    EXPECT_EQ(count, 0) << "only a spooler error keeps the command's output";
}

TEST_F(SpoolerTest, PerrorWritesThePrefixAndTheMessage)
{
    // An empty or null prefix also drops the colon. Numbers outside the table, -1 and 20, give
    // "unknown error"; 19 is the last one with a text.
    const struct {
        int err;
        const char *prefix;
        const char *text;
    } cases[] = {
        {20, "", "unknown error\n"},
        {-1, nullptr, "unknown error\n"},
        {0, "print", "print: no error detected\n"},
        {19, "p", "p: invalid buffer or amount specified\n"},
        {8, "", "no default printer registered with spooler\n"},
    };
    // One more than the highest error number, since the numbers start at 0.
    EXPECT_EQ(SLnerr, 20);
    for (const auto &c : cases) {
        SLerrno = c.err;
        ::testing::internal::CaptureStderr();
        SLPerror(c.prefix);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.text) << c.err;
    }
}

TEST_F(SpoolerTest, SystemVSubmitsListsAndCancelsAJob)
{
    start_cups();
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_SYSV), 0);
    SLPrinter *list = nullptr;
    int printers = 0;
    ASSERT_EQ(SLGetPrinterList(&list, &printers), 0);
    ASSERT_EQ(printers, 1) << command_output();
    EXPECT_STREQ(list[0].name, "P");
    // The device is reported as the queue's address, which names the file the backend copies jobs
    // to.
    EXPECT_EQ(std::string(list[0].device), "tofile:" + daemon_.out("P"));
    EXPECT_EQ(list[0].flags, 0u) << "neither the default nor remote";
    const std::string f = job_file("page one\n");
    // Holds both kinds of quote, so a mistake in quoting would change the title or break the
    // command.
    const char title[] = "it's \"the\" model";
    SLJob *job = SLSubmitJob(f.c_str(), "P", 2, 1, 0, title, nullptr);
    ASSERT_NE(job, nullptr) << SLerrno << "\n" << command_output() << daemon_.log();
    // How the arguments become flags: 2 copies give -n2, the copy argument 1 gives -c, and mail 0
    // gives nothing. The trailing 2>&1 brings error messages into the kept output.
    EXPECT_EQ(lg_spool_last_command(),
              "/usr/bin/lp -d'P' -n2 -c -t'it'\"'\"'s \"the\" model' '" + f + "' 2>&1");
    ASSERT_NE(job->jobid, nullptr);
    // Copied out of the job record, as the id is needed after further spooler calls.
    const std::string id = job->jobid;
    EXPECT_EQ(command_output(), "request id is " + id + " (1 file(s))\n");
    // Looking for the prefix at position 0 only: the id is the queue name, a dash and a number
    // that is not known beforehand.
    EXPECT_EQ(id.rfind("P-", 0), 0u) << id;
    EXPECT_EQ(job->spooler, SL_SPOOLER_SYSV);
    EXPECT_STREQ(job->printer, "P");
    EXPECT_EQ(job->file, f);
    // Names the user running the suite, so this check needs root, as do the queue commands in
    // start_cups.
    EXPECT_STREQ(job->user, "root");
    ASSERT_NE(job->time, nullptr);
    EXPECT_GT(std::strlen(job->time), 20u);

    /* The title reached the spooler whole. */
    EXPECT_NE(cups("/usr/bin/lpq -P P").find("it's \"the\" model"), std::string::npos) << cups("/usr/bin/lpq -P P");

    // Only the name is filled in, which is enough to list a queue. The field is not const, hence
    // the cast.
    SLPrinter p{};
    p.name = const_cast<char *>("P");
    SLQueueEntry *entries = nullptr;
    int count = 0;
    ASSERT_EQ(SLGetQueue(&p, 0, &entries, &count), 0) << command_output();
    EXPECT_EQ(lg_spool_last_command(), "/usr/bin/lpstat -o'P' 2>&1");
    ASSERT_EQ(count, 1) << command_output();
    EXPECT_EQ(std::string(entries[0].jobid), id);
    EXPECT_STREQ(entries[0].owner, "root");
    EXPECT_GT(entries[0].size, 0);
    EXPECT_GT(std::strlen(entries[0].date), 0u);

    // A spooler of 0 stands for the one chosen at the start, so this runs cancel and not lprm.
    ASSERT_EQ(SLCancelJob(id.c_str(), 0, "P"), 0) << command_output();
    EXPECT_EQ(lg_spool_last_command(), "/usr/bin/cancel '" + id + "' 2>&1");
    ASSERT_EQ(SLGetQueue(&p, 0, &entries, &count), 0);
    EXPECT_EQ(count, 0);
    // Here the command does run and fails, which gives error 9 and not one of the argument errors.
    EXPECT_EQ(SLCancelJob(id.c_str(), 0, "P"), -1) << "cancelled already";
    EXPECT_EQ(SLerrno, 9);
}

/* A document printed with no job title: lp is given no title flag, and the
 * job is printed. */
TEST_F(SpoolerTest, SystemVPrintsAJobWithAnEmptyTitle)
{
    start_cups();
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_SYSV), 0);
    // start_cups leaves printing off, and in that state the job would never reach the output file.
    cups("/usr/sbin/cupsenable P");
    const std::string f = job_file("untitled page\n");
    SLJob *job = SLSubmitJob(f.c_str(), "P", 1, 1, 0, "", nullptr);
    ASSERT_NE(job, nullptr) << SLerrno << "\n" << command_output() << daemon_.log();
    // A single copy adds no -n flag, just as the empty title adds no -t.
    EXPECT_EQ(lg_spool_last_command(), "/usr/bin/lp -d'P' -c '" + f + "' 2>&1");
    std::string printed;
    // The queue prints in the background, so the file is looked at every 50 ms, at most 200 times.
    for (int i = 0; i < 200 && printed.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        printed = read_file(daemon_.out("P"));
    }
    EXPECT_EQ(printed, "untitled page\n") << "waited 10 s for the job to come out of the queue\n" << daemon_.log();
}

TEST_F(SpoolerTest, BsdSubmitsListsAndCancelsAJob)
{
    start_cups();
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_BSD), 0);
    SLPrinter *list = nullptr;
    int count = 0;
    // The BSD side takes its printers from the printcap file that CUPS writes, so the device
    // checked in the System V test has no counterpart here.
    ASSERT_EQ(SLGetPrinterList(&list, &count), 0);
    ASSERT_EQ(count, 1) << read_file(daemon_.printcap());
    EXPECT_STREQ(list[0].name, "P");
    EXPECT_STREQ(list[0].description, "P");
    EXPECT_STREQ(list[0].type, "Unknown");
    EXPECT_STREQ(list[0].rprinter, "P");

    const std::string f = job_file("bsd page\n");
    SLJob *job = SLSubmitJob(f.c_str(), "P", 3, 1, 0, "a 'quoted' title", nullptr);
    ASSERT_NE(job, nullptr) << SLerrno << "\n" << command_output();
    // The same arguments in lpr's form: copies as -#3 and the title after -J. The copy argument of
    // 1 adds no flag here.
    EXPECT_EQ(lg_spool_last_command(),
              "/usr/bin/lpr -P'P' -#3 -J 'a '\"'\"'quoted'\"'\"' title' '" + f + "' 2>&1");
    EXPECT_EQ(job->jobid, nullptr) << "lpr names no job";

    SLQueueEntry *entries = nullptr;
    ASSERT_EQ(SLGetQueue(&list[0], 0, &entries, &count), 0) << command_output();
    EXPECT_EQ(lg_spool_last_command(), "/usr/bin/lpq -P'P' 2>&1");
    ASSERT_EQ(count, 1) << command_output();
    EXPECT_STREQ(entries[0].owner, "root");
    // As lpr gave no id, the one needed to cancel the job is taken from the queue listing.
    const std::string id = entries[0].jobid;
    // The text has 9 bytes, but the listing counts in whole units of 1024.
    EXPECT_EQ(entries[0].size, 1024) << command_output();
    EXPECT_NE(command_output().find("a 'quoted' title"), std::string::npos) << command_output();

    ASSERT_EQ(SLCancelJob(id.c_str(), SL_SPOOLER_BSD, "P"), 0) << command_output();
    EXPECT_EQ(lg_spool_last_command(), "/usr/bin/lprm -P'P' '" + id + "' 2>&1");
    ASSERT_EQ(SLGetQueue(&list[0], 0, &entries, &count), 0);
    EXPECT_EQ(count, 0) << command_output();
}

TEST_F(SpoolerTest, TheDefaultPrinterComesFromTheEnvironmentOrTheSpooler)
{
    start_cups();
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_SYSV), 0);
    char *name = nullptr;
    EXPECT_EQ(SLGetDefPrinterName(&name), -1);
    EXPECT_EQ(SLerrno, 8) << "none yet";
    // Submitting without a printer name depends on the default, so it fails with the same error 8
    // as the lookup above.
    EXPECT_EQ(SLSubmitJobSimple(job_file("x").c_str()), nullptr);
    EXPECT_EQ(SLerrno, 8);
    cups("/usr/sbin/lpadmin -d P");
    ASSERT_EQ(SLGetDefPrinterName(&name), 0) << command_output();
    EXPECT_STREQ(name, "P");
    ::setenv("LPDEST", "Q", 1);
    ASSERT_EQ(SLGetDefPrinterName(&name), 0);
    // The environment wins over the default that lpadmin has just set, and the name is not
    // checked: there is no queue Q.
    EXPECT_STREQ(name, "Q");
    ::unsetenv("LPDEST");

    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_BSD), 0);
    EXPECT_EQ(SLGetDefPrinterName(&name), -1) << "no printcap entry is named lp";
    EXPECT_EQ(SLerrno, 8);
    ::setenv("PRINTER", "P", 1);
    ASSERT_EQ(SLGetDefPrinterName(&name), 0);
    EXPECT_STREQ(name, "P");
    SLPrinter *list = nullptr;
    int count = 0;
    ASSERT_EQ(SLGetPrinterList(&list, &count), 0);
    ASSERT_EQ(count, 1);
    // A default that comes from PRINTER also marks the matching entry in the printer list.
    EXPECT_EQ(list[0].flags & SL_PRINTER_DEFAULT, SL_PRINTER_DEFAULT);
    SLJob *job = SLSubmitJobSimple(job_file("simple\n").c_str());
    ASSERT_NE(job, nullptr) << command_output();
    EXPECT_STREQ(job->printer, "P");
    ::unsetenv("PRINTER");
}

TEST_F(SpoolerTest, PrinterNamesWithShellCharactersNeverReachTheShellUnquoted)
{
    start_cups();
    // If the shell read this name unquoted, the semicolons would end the command and touch would
    // create the file.
    const std::string evil = "a;touch " + dir_.file("pwned") + ";b";
    const std::string f = job_file("x\n");
    for (int kind : {SL_SPOOLER_BSD, SL_SPOOLER_SYSV}) {
        ASSERT_EQ(SLSetSpooler(kind), 0);
        // Error 9 shows that the command ran and failed because no such queue exists; the name was
        // passed on as one word, not refused beforehand.
        EXPECT_EQ(SLSubmitJob(f.c_str(), evil.c_str(), 1, 0, 0, nullptr, nullptr), nullptr) << kind;
        EXPECT_EQ(SLerrno, 9);
        char **lines = nullptr;
        int count = 0;
        EXPECT_NE(SLGetSpoolerError(&lines, &count), 0) << "the command's exit code";
        EXPECT_GT(count, 0) << "and its message";
        // Puts the same kind of text into the job id. This file name is relative, so it is looked
        // for in the working directory at the end.
        EXPECT_EQ(SLCancelJob("1;touch pwned2", kind, evil.c_str()), -1);
        int state = 0;
        EXPECT_EQ(SLGetSpoolerState(evil.c_str(), 0, &state), -1);
        EXPECT_EQ(SLSetSpoolerState(evil.c_str(), 1, 1), -1);
        SLPrinter p{};
        p.name = const_cast<char *>(evil.c_str());
        EXPECT_EQ(SLGetQueue(&p, 1, nullptr, nullptr), -1);
    }
    EXPECT_EQ(::access(dir_.file("pwned").c_str(), F_OK), -1) << "no file was made";
    EXPECT_EQ(::access("pwned2", F_OK), -1);
}

TEST_F(SpoolerTest, StatesAreReadAndSwitchedOnBothSpoolers)
{
    start_cups();
    // Each round must end as it began, with queueing on and printing off, because the second
    // spooler starts from the state the first one left.
    for (int kind : {SL_SPOOLER_BSD, SL_SPOOLER_SYSV}) {
        ASSERT_EQ(SLSetSpooler(kind), 0);
        int state = -1;
        ASSERT_EQ(SLGetSpoolerState("P", SL_FUNCTION_PRINTING, &state), 0) << kind << command_output();
        EXPECT_EQ(state, 0) << "printing was disabled";
        ASSERT_EQ(SLGetSpoolerState("P", SL_FUNCTION_QUEUEING, &state), 0) << kind << command_output();
        EXPECT_EQ(state, 1);

        ASSERT_EQ(SLSetSpoolerState("P", SL_FUNCTION_QUEUEING, 0), 0) << kind << command_output();
        // Asks CUPS itself, so the new state is not confirmed merely by the library's own reading
        // of it.
        EXPECT_NE(cups("/usr/bin/lpstat -a P").find("not accepting"), std::string::npos);
        ASSERT_EQ(SLGetSpoolerState("P", SL_FUNCTION_QUEUEING, &state), 0);
        EXPECT_EQ(state, 0);
        ASSERT_EQ(SLSetSpoolerState("P", SL_FUNCTION_QUEUEING, 1), 0) << command_output();
        ASSERT_EQ(SLSetSpoolerState("P", SL_FUNCTION_PRINTING, 1), 0) << command_output();
        // The word "disabled" does not contain "enabled", so this search cannot match the other
        // state.
        EXPECT_NE(cups("/usr/bin/lpstat -p P").find("enabled"), std::string::npos);
        ASSERT_EQ(SLGetSpoolerState("P", SL_FUNCTION_PRINTING, &state), 0);
        EXPECT_EQ(state, 1);
        ASSERT_EQ(SLSetSpoolerState("P", SL_FUNCTION_PRINTING, 0), 0) << command_output();
        ASSERT_EQ(SLGetSpoolerState("P", SL_FUNCTION_PRINTING, &state), 0);
        EXPECT_EQ(state, 0);
    }
    /* A switch command that answers 0 and changes nothing is no success. */
    set(lg_spool_path::enable, "/bin/true");
    // The loop ended with System V chosen and printing off, so asking for 1 is a real change that
    // this command does not carry out.
    EXPECT_EQ(SLSetSpoolerState("P", SL_FUNCTION_PRINTING, 1), -1);
    EXPECT_EQ(SLerrno, 9);
    /* A printer the spooler does not know. */
    int state = 0;
    EXPECT_EQ(SLGetSpoolerState("Nobody", SL_FUNCTION_PRINTING, &state), -1);
}

TEST_F(SpoolerTest, SettingAStateNeedsRoot)
{
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Giving up root cannot be undone within a process, so it happens in a child and the suite
    // itself keeps its rights.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is changed first: once the user id is no longer root, setgid would be refused.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        // The answer travels back as the exit status. _exit skips the destructors and exit
        // handlers that the child inherited, which would otherwise act on the parent's directory.
        const int r = SLSetSpoolerState("P", SL_FUNCTION_PRINTING, 1);
        ::_exit(r == -1 && SLerrno == 16 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: not refused with 16";
}

TEST_F(SpoolerTest, BufferAndDescriptorJobsReachThePrinter)
{
    start_cups();
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_SYSV), 0);
    cups("/usr/sbin/cupsenable P");
    const std::string data = "from a buffer\n";
    // Two copies, which is why the expected output holds this text twice.
    SLJob *job = SLSubmitJobBuf(data.data(), data.size(), "P", 2, 1, 0, "buffer", nullptr);
    ASSERT_NE(job, nullptr) << command_output();
    EXPECT_STREQ(job->file, "Standard Input");
    const std::string f = job_file("from a descriptor\n");
    const int fd = ::open(f.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The descriptor is still the caller's afterwards, and the test closes it.
    job = SLSubmitJobFd(fd, "P", 1, 1, 0, nullptr, nullptr);
    ::close(fd);
    ASSERT_NE(job, nullptr) << command_output();
    const std::string expected = data + data + "from a descriptor\n";
    std::string printed;
    // Waits for the complete text, not just for some output, because the two jobs are printed one
    // after the other.
    for (int i = 0; i < 200 && printed != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        printed = read_file(daemon_.out("P"));
    }
    EXPECT_EQ(printed, expected) << daemon_.log();
}

TEST_F(SpoolerTest, ACommandThatEndsWithoutReadingItsJobIsAnError)
{
    /* A spooler that exits at once: the buffer's writer sees a closed pipe,
     * survives it, and reports the job as not taken. */
    const std::string quick = script("quick-lp", "exit 0\n");
    set(lg_spool_path::lp, quick);
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_SYSV), 0);
    // 4 MiB, far more than a pipe holds. A small text could fit into the pipe and be written
    // without the early exit being noticed.
    const std::string big(4 << 20, 'x');
    EXPECT_EQ(SLSubmitJobBuf(big.data(), big.size(), "P", 1, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(SLerrno, 9);

    /* One that reads everything ends, and its reader sees the end. */
    script("quick-lp", "wc -c\n");
    // The script was replaced under the same path, so the chosen spooler now runs the new one
    // without being set again.
    SLJob *job = SLSubmitJobBuf(big.data(), big.size(), "P", 1, 0, 0, nullptr, nullptr);
    ASSERT_NE(job, nullptr);
    // wc prints its count only at the end of its input, so 4194304 shows that every byte arrived
    // and that the pipe was then closed.
    EXPECT_EQ(command_output(), std::to_string(big.size()) + "\n");

    /* One that is missing. */
    set(lg_spool_path::lp, dir_.file("gone"));
    // Makes the library look for spoolers again, now that neither command can be found; a
    // remembered System V choice would hide the missing lp.
    lg_spool_reset();
    set(lg_spool_path::lpr, dir_.file("gone-too"));
    EXPECT_EQ(SLSubmitJobBuf("x", 1, "P", 1, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(SLerrno, 3);
}

TEST_F(SpoolerTest, DebugLinesNameTheJobAndTheCommand)
{
    const std::string echo = script("echo-lp", "echo 'request id is P-42 (1 file(s))'\n");
    set(lg_spool_path::lp, echo);
    ASSERT_EQ(SLSetSpooler(SL_SPOOLER_SYSV), 0);
    // A process-wide switch, on for this one call. It is cleared before the ASSERT below, which
    // could leave the function early.
    SLdebug = 1;
    ::testing::internal::CaptureStderr();
    SLJob *job = SLSubmitJob(job_file("x").c_str(), "P", 1, 0, 0, nullptr, nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    SLdebug = 0;
    ASSERT_NE(job, nullptr);
    // The id is cut out of the "request id is" line that lp prints, up to the next space.
    EXPECT_STREQ(job->jobid, "P-42");
    // One line names the kind of job, the other the full command. With copy 0 and a null title the
    // command has neither -c nor -t.
    EXPECT_EQ(err, "libspool Debug: _SLExec filename job\nlibspool Debug: _SLExec command \"" + echo +
                       " -d'P' '" + dir_.file("job.txt") + "' 2>&1\"\n");
}

} // namespace
} // namespace lorvo_test
