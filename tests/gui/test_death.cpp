/* How the X application ends: without a display, when its X server goes
 * away, on the signals that end it, and on a fatal error shown in the
 * "Fatal Error" box. The server-killing tests start servers of their own. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/common/test_support.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/gui/xmac.h"


#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace lorvo_test;
using ::testing::Eq;
using ::testing::ExitedWithCode;

// Each ending is provoked in a child process and judged by its exit status and the exact text on
// its standard error. Where no server has to die, a gtest death test runs the statement in the
// child, so its exits and its changes to the environment leave the test program alone. The other
// tests use WaitProgram: it starts a server, forks the program with DISPLAY set to it, waits for
// the line "ready" before the test acts, and collects the result in finish().
const std::string kXvfb = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";

void start_without_display()
{
    // Runs in the child of the death test only, so later tests keep their DISPLAY.
    unsetenv("DISPLAY");
    mac_init();
    char name[] = "lorvo";
    char *argv[] = {name, nullptr};
    gui_app_init(1, argv, kTestCreator, "lorvo", nullptr);
}

TEST(XDeath, NoDisplayIsFatalWithItsMessageOnTheTerminal)
{
    EXPECT_EXIT(start_without_display(), ExitedWithCode(1), Eq("Fatal Error: Unable to open display. Exiting...\n"));
}

TEST(XDeath, MessageWithoutADisplayGoesToTheStandardError)
{
    // gui_message returns here, so the statement has to end the child itself; a death test whose
    // statement merely returns fails.
    EXPECT_EXIT(
        {
            gui_message("Note", "nothing is open");
            std::exit(0);
        },
        ExitedWithCode(0), Eq("Note: nothing is open\n"));
}

TEST(XDeath, FatalErrorWithTheDisplayOpenIsShownInTheBox)
{
    EXPECT_EXIT(
        {
            configure_for_start_up();
            start_gui_app();
            arm_message_box_reader();
            lg_error("Something failed: %d", 7);
        },
        ExitedWithCode(1), Eq("BOX Fatal Error|Something failed: 7\n"));
}

/* Starts with a useDepth resource and exits 0 when the application took
 * the 24-bit TrueColor visual with the screen's colormap. */
void start_with_depths(const char *depths)
{
    start_gui_app("X11", {"-xrm", std::string("*useDepth: ") + depths});
    // Status 3 tells a wrong visual or colormap from the 1 of a fatal error.
    std::exit(gui_globals.depth == 24 && gui_globals.device_kind == kGuiCmapDirect &&
                      gui_globals.colormap == DefaultColormap(gui_globals.display, 0)
                  ? 0
                  : 3);
}

TEST(XDeath, UnusableDepthsFallBackToTheDefaultWithAWarning)
{
    // Eq compares the whole standard error, so two unusable depths still give one warning.
    EXPECT_EXIT(start_with_depths("8 16"), ExitedWithCode(0),
                Eq("Warning: Unable to use any of the requested depths, using default depth instead\n"));
    EXPECT_EXIT(start_with_depths("1 4"), ExitedWithCode(0),
                Eq("Warning: Unable to use any of the requested depths, using default depth instead\n"));
}

TEST(XDeath, DefaultAndThirtyTwoTakeTheScreenDepthWithoutAWarning)
{
    EXPECT_EXIT(start_with_depths("32"), ExitedWithCode(0), Eq(""));
    EXPECT_EXIT(start_with_depths("Default"), ExitedWithCode(0), Eq(""));
    // One usable depth in the list is enough: 8 is passed over for 24 in silence.
    EXPECT_EXIT(start_with_depths("8 24"), ExitedWithCode(0), Eq(""));
}

/* The wait program on a server of its own. */
class WaitProgram {
public:
    // A constructor cannot report failure to gtest, so the outcome is kept in started_ and start()
    // answers false for it.
    explicit WaitProgram(const std::string &dir) : dir_(dir)
    {
        int status = 0;
        run_command(kXvfb + " start " + dir_ + " >/dev/null", &status);
        started_ = status == 0;
        display_ = read_file(dir_ + "/display");
        while (!display_.empty() && display_.back() == '\n')
            display_.pop_back();
    }
    ~WaitProgram()
    {
        // Covers a test that left before finish(). After finish() pid_ is -1, which must not reach
        // kill(), where it means every process that may be signalled.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        run_command(kXvfb + " stop " + dir_);
    }
    bool start()
    {
        if (!started_)
            return false;
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            setenv("DISPLAY", display_.c_str(), 1);
            execl(LORVO_GUI_WAIT_PROGRAM, "gui_wait_program", static_cast<char *>(nullptr));
            // Reached only if execl fails. The pipe then closes without "ready" and start()
            // answers false; _exit skips the exit handlers copied from the test program.
            _exit(127);
        }
        // With the parent's write ends closed, the reads see end of file once the program ends
        // instead of waiting for ever.
        close(out[1]);
        close(err[1]);
        err_ = err[0];
        char line[16] = {};
        const ssize_t n = read(out[0], line, sizeof line - 1);
        close(out[0]);
        return n > 0 && std::string(line, static_cast<std::size_t>(n)) == "ready\n";
    }
    void stop_server() { run_command(kXvfb + " stop " + dir_); }
    /* Waits for the program; answers its exit status (-1 unless it
     * exited) and its standard error. */
    int finish(std::string *err)
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Once reaped, the number may go to another process, so the destructor must not signal it.
        pid_ = -1;
        *err = read_fd(err_);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid() const { return pid_; }

private:
    std::string dir_;
    std::string display_;
    bool started_ = false;
    pid_t pid_ = -1;
    int err_ = -1;
};

TEST(XDeath, LostServerEndsTheProgramWithStatusOne)
{
    // Declared before the program, so it is destroyed after it: ~WaitProgram still needs the
    // folder to stop the server.
    TempDir dir;
    WaitProgram program(dir.path());
    ASSERT_TRUE(program.start());
    program.stop_server();
    std::string err;
    EXPECT_EQ(program.finish(&err), 1);
    EXPECT_EQ(err, "\nDARUDIVO: Connection to X server lost, exiting...\n");
}

TEST(XDeath, TermAndIntEndTheProgramWithStatusOne)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        TempDir dir;
        WaitProgram program(dir.path());
        ASSERT_TRUE(program.start()) << sig;
        kill(program.pid(), sig);
        std::string err;
        // A program killed by the signal itself would give -1, so 1 shows that it caught the
        // signal and exited.
        EXPECT_EQ(program.finish(&err), 1) << sig;
        EXPECT_EQ(err, "") << sig;
    }
}

} // namespace
