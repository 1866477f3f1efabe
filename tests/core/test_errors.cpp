/*
 * Checks the error calls by what they write and how the process ends. Calls that end the process
 * run inside EXPECT_EXIT, which executes them in a child process and compares its exit status and
 * stderr with a pattern. The patterns are anchored at both ends, because the match is a search and
 * would otherwise accept extra output. Calls that return run in the test process itself, with the
 * standard streams captured around them.
 */
#include "toolbox/core/base.h"
#include "toolbox/gui/gui.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void announce_exit_handler()
{
    std::fputs("exit handler ran\n", stderr);
}

// Runs while the process is already exiting, so lg_error is entered a second time before the first
// exit has finished.
void failing_exit_handler()
{
    lg_error("second failure in %s", "exit handler");
}

} // namespace

TEST(ErrorsFatal, FormatsShowsAndExitsWithStatusOne)
{
    EXPECT_EXIT(lg_error("Memory Manager: bad handle %d in zone %s", -109, "app"), ::testing::ExitedWithCode(1),
                "^Fatal Error: Memory Manager: bad handle -109 in zone app\n$");
}

TEST(ErrorsFatal, LongMessageArrivesWhole)
{
    std::string text(700, 'x');
    text += "END";
    EXPECT_EXIT(lg_error("%s", text.c_str()), ::testing::ExitedWithCode(1), "^Fatal Error: x{700}END\n$");
}

TEST(ErrorsFatal, OverlongMessageIsCutNotOverflowed)
{
    std::string text(10000, 'y');
    /* 4095 characters and the terminating NUL fill the message buffer. */
    EXPECT_EXIT(lg_error("%s", text.c_str()), ::testing::ExitedWithCode(1), "^Fatal Error: y{4095}\n$");
}

TEST(ErrorsFatal, ExitHandlersRun)
{
    // The handler is registered inside the statement, so it exists only in the child; registered
    // outside, it would also run when the test program itself exits.
    EXPECT_EXIT(
        {
            std::atexit(announce_exit_handler);
            lg_error("stop");
        },
        ::testing::ExitedWithCode(1), "^Fatal Error: stop\nexit handler ran\n$");
}

TEST(ErrorsFatal, FailureInsideExitHandlerStillEndsWithStatusOne)
{
    EXPECT_EXIT(
        {
            std::atexit(failing_exit_handler);
            lg_error("first failure");
        },
        ::testing::ExitedWithCode(1), "^Fatal Error: first failure\nFatal Error: second failure in exit handler\n$");
}

TEST(ErrorsFatal, SysErrorNamesItsCode)
{
    struct Case {
        SInt16 code;
        const char *pattern;
    };
    // Negative codes must keep their sign, down to -32768, the lowest value 16 bits hold.
    const Case cases[] = {
        {28, "^Fatal Error: SysError: 28\n$"},
        {-108, "^Fatal Error: SysError: -108\n$"},
        {-32768, "^Fatal Error: SysError: -32768\n$"},
    };
    for (const Case &c : cases)
        EXPECT_EXIT(lg_base_syserror(c.code), ::testing::ExitedWithCode(1), c.pattern);
}

TEST(ErrorsWarning, ReportsNothingAndReturns)
{
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    lg_warning("something odd: %d", 3);
    // Both captures end before the checks, so a failure report reaches the real streams.
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(ErrorsDebugger, DebugStrWritesPascalStringAndGoesOn)
{
    struct Case {
        const unsigned char *message;
        const char *expected;
    };
    // The count byte is 5, so " world" must not appear. The hex escape ends at 'h', which is no
    // hex digit; a text starting with a to f would be absorbed into it.
    const unsigned char hello[] = "\x05hello world"; /* only the counted characters */
    // A count of zero still gives the prefix and newline, while a null pointer writes nothing.
    const unsigned char empty[] = "\x00";
    const Case cases[] = {
        {hello, "DebugStr:  hello\n"},
        {empty, "DebugStr:  \n"},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        lg_base_debugstr(c.message);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
    }
}

TEST(ErrorsDebugger, DebuggerAnnouncesThenAborts)
{
    EXPECT_EXIT(lg_base_debugger(), ::testing::KilledBySignal(SIGABRT), "^Debugger: sending signal\n$");
}

TEST(ErrorsMessage, WithoutDisplayWritesTitleAndText)
{
    /* In a process of its own: other tests of the suite start the X
     * application, and with the display open the message is a box. */
    EXPECT_EXIT(
        {
            gui_message("Fatal Error", "no room");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^Fatal Error: no room\n$");
}
