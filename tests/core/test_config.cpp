/* The configuration store fills itself once per process, so every case runs
 * in a child process with its own HOME, environment and command line. */
#include "toolbox/core/config.h"

#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using lorvo_test::TempDir;

/* Runs f in a child process and answers what it returned. */
std::string in_child(const std::function<std::string()> &f)
{
    // f works on a copy of the parent's memory, so its string comes back through a pipe and no
    // other change it makes is seen here. That holds for failed EXPECTs too: f must put its
    // findings in the string.
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = f();
        std::size_t done = 0;
        while (done < out.size()) {
            ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        // _exit leaves out exit handlers, destructors and the flushing of output buffers copied
        // from the parent, which would otherwise happen twice.
        _exit(0);
    }
    // The parent's copy of the write end must go, or the read below would never meet end of file.
    // Reading comes before waitpid, since a child with more to say than the pipe holds blocks
    // until someone reads.
    close(fds[1]);
    std::string out = lorvo_test::read_fd(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return out;
}

std::string value(int category, int key)
{
    // The 0 ends the list of keys and pointers. A key without a value leaves a null pointer, which
    // is told apart here from an empty string.
    char *text = nullptr;
    lg_base_get_values(category, key, &text, 0);
    return text ? std::string(text) : std::string("<nil>");
}

struct Setup {
    std::vector<std::string> args;      /* after argv[0] */
    std::vector<std::pair<std::string, std::string>> env;
    const char *file = nullptr;         /* contents of .darudivo, or none */
};

/* Starts the store as the program would, with argv[0] the test binary's own
 * path so that the root directory is found. */
void start(const TempDir &home, const Setup &s)
{
    setenv("HOME", home.path().c_str(), 1);
    // Values from the tester's own environment would outrank the file. They go before s.env is
    // applied, so that a case can still set them.
    unsetenv("LORVO_DEPTH");
    unsetenv("LORVO_GEOMETRY");
    for (const auto &[k, v] : s.env)
        setenv(k.c_str(), v.c_str(), 1);
    if (s.file)
        lorvo_test::write_file(home.file(".darudivo"), s.file);
    static char self[1024];
    // readlink adds no terminator, so one byte is kept for it; a failed call leaves an empty name.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    std::vector<char *> argv{self};
    for (const auto &a : s.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    lg_base_init_values(static_cast<int>(argv.size() - 1), argv.data(), "lorvo");
}

std::string depth_after(const Setup &s)
{
    // A new directory and a new child for each call keep one case's file and values out of the
    // next.
    TempDir home;
    return in_child([&] {
        start(home, s);
        return value(kLgCatDisplay, kLgDisplayDepth);
    });
}

struct DepthCase {
    const char *what;
    Setup setup;
    const char *expected;
};

TEST(Config, SourcesInOrderOfPrecedence)
{
    // The command line beats the environment, which beats the file, which beats the default. In
    // the file the first line with a value counts; a bare "display depth" is passed over, so the
    // next line gives 6. A closing -depth sets the key to null, and the default doesn't step in.
    // One blank parts key and value, and a second belongs to the value. The literal with the
    // control byte is split because c and d would be read as further hex digits.
    const DepthCase cases[] = {
        {"default", {}, "default"},
        {"command line", {{"-depth", "8"}, {}, nullptr}, "8"},
        {"option name lower-cased, value kept", {{"-Depth", "Eight"}, {}, nullptr}, "Eight"},
        {"option that is the last argument", {{"-depth"}, {}, nullptr}, "<nil>"},
        {"environment", {{}, {{"LORVO_DEPTH", "16"}}, nullptr}, "16"},
        {"empty environment ignored", {{}, {{"LORVO_DEPTH", ""}}, "display depth 24\n"}, "24"},
        {"file", {{}, {}, "display depth 24\n"}, "24"},
        {"command line over environment", {{"-depth", "8"}, {{"LORVO_DEPTH", "16"}}, nullptr}, "8"},
        {"environment over file", {{}, {{"LORVO_DEPTH", "16"}}, "display depth 24\n"}, "16"},
        {"two blanks keep one", {{}, {}, "display depth  24\n"}, " 24"},
        {"first of two lines counts", {{}, {}, "display depth 1\ndisplay depth 2\n"}, "1"},
        {"unknown category and key skipped", {{}, {}, "colour depth 3\ndisplay width 4\ndisplay depth 5\n"}, "5"},
        {"category and key alone leave the key unset", {{}, {}, "display depth\ndisplay depth 6\n"}, "6"},
        {"category alone", {{}, {}, "display\ndisplay depth 7\n"}, "7"},
        {"value with blanks and tabs", {{}, {}, "display depth a b\tc\n"}, "a b\tc"},
        {"value cut at a control byte", {{}, {}, "display depth ab\x01" "cd\n"}, "ab"},
        {"carriage return ends the value", {{}, {}, "display depth 9\r\n"}, "9"},
        {"UTF-8 bytes kept", {{}, {}, "display depth caf\xc3\xa9\n"}, "caf\xc3\xa9"},
        {"no final newline", {{}, {}, "display depth 32"}, "32"},
        {"empty file", {{}, {}, ""}, "default"},
    };
    for (const DepthCase &c : cases)
        EXPECT_EQ(depth_after(c.setup), c.expected) << c.what;
}

// An option names no category, so -geometry reaches the key of that name in both display and
// menucontrol.
TEST(Config, OptionSetsTheKeyInEveryCategory)
{
    TempDir home;
    std::string out = in_child([&] {
        start(home, {{"-geometry", "+10+20"}, {}, nullptr});
        return value(kLgCatDisplay, kLgDisplayGeometry) + "|" + value(kLgCatMenucontrol, kLgMenuGeometry);
    });
    EXPECT_EQ(out, "+10+20|+10+20");
}

// The whole line is passed over, the word extra with it, and reading picks up at the next one.
TEST(Config, CommandLineKeyIgnoresWholeFileLine)
{
    TempDir home;
    std::string out = in_child([&] {
        start(home, {{"-depth", "8"}, {}, "display depth 24 extra\ndisplay foreground red\n"});
        return value(kLgCatDisplay, kLgDisplayDepth) + "|" + value(kLgCatDisplay, kLgDisplayForeground);
    });
    EXPECT_EQ(out, "8|red");
}

TEST(Config, DefaultsAndComputedValues)
{
    TempDir home;
    std::string out = in_child([&] {
        start(home, {});
        return value(kLgCatVolumes, kLgVolOpen) + "|" + value(kLgCatPrinting, kLgPrintCommand) + "|" +
               value(kLgCatVolumes, kLgVolRoot) + "|" + value(kLgCatVolumes, kLgVolPath);
    });
    char self[1024];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    // The child was forked from this same binary, so both see the same path. The root is two steps
    // up: /b/tests/x gives /b.
    std::string exe(self);
    std::string root = exe.substr(0, exe.rfind('/'));
    root = root.substr(0, root.rfind('/'));
    std::string login = lorvo_test::run_command("id -un");
    login.pop_back();
    // kLgVolOpen has no default and stays null. The path joins an entry in HOME named after the
    // login with one under the root, parted by a colon.
    EXPECT_EQ(out, "<nil>|lpr|" + root + "|" + home.path() + "/" + login + ".MacFiles:" + root + "/lorvo.MacFiles");
}

TEST(Config, BadFilesLeaveTheDefaults)
{
    {
        TempDir home;
        EXPECT_EQ(in_child([&] {
                      mkdir(home.file(".darudivo").c_str(), 0755);
                      start(home, {});
                      return value(kLgCatDisplay, kLgDisplayDepth);
                  }),
                  "default")
            << "a directory";
    }
    {
        TempDir home;
        // The child returns the size in place of the text. 200000 shows that the value isn't cut
        // to a shorter buffer, and red that reading goes on properly after it.
        std::string longline = "display depth " + std::string(200000, 'x') + "\ndisplay foreground red\n";
        EXPECT_EQ(in_child([&] {
                      start(home, {{}, {}, longline.c_str()});
                      return std::to_string(value(kLgCatDisplay, kLgDisplayDepth).size()) + "|" +
                             value(kLgCatDisplay, kLgDisplayForeground);
                  }),
                  "200000|red")
            << "an over-long line";
    }
    {
        TempDir home;
        EXPECT_EQ(in_child([&] {
                      // The control byte sticks to the category name, so that line matches no
                      // category and its 3 is skipped.
                      start(home, {{}, {}, "\n\n   \n\t\ndisplay\x01 depth 3\ndisplay depth 4\n"});
                      return value(kLgCatDisplay, kLgDisplayDepth);
                  }),
                  "4")
            << "blank and garbled lines";
    }
    // start isn't used, as it would set HOME. The program name leads to the running binary, so the
    // root is still found and start-up goes on; only the file's path is null, and saving gives -1.
    EXPECT_EQ(in_child([&] {
                  unsetenv("HOME");
                  static char arg0[] = "/proc/self/exe";
                  char *argv[] = {arg0, nullptr};
                  lg_base_init_values(1, argv, "lorvo");
                  return value(kLgCatDisplay, kLgDisplayDepth) + "|" + (lg_base_rc_path() ? "path" : "nil") + "|" +
                         std::to_string(lg_base_save_values());
              }),
              "default|nil|-1")
        << "no HOME";
}

// The blue from the command line outranks the new default green, which can still be asked for by
// itself. Background has no other source, so white shows. Setting iconify to null leaves it unset,
// with no return to its default false, and a second set replaces the first.
TEST(Config, SetValuesAndDefaults)
{
    TempDir home;
    std::string out = in_child([&] {
        start(home, {{"-foreground", "blue"}, {}, nullptr});
        std::string r;
        lg_base_set_default_value(kLgCatDisplay, kLgDisplayBackground, "white");
        lg_base_set_default_value(kLgCatDisplay, kLgDisplayForeground, "green");
        r += value(kLgCatDisplay, kLgDisplayBackground) + "|" + value(kLgCatDisplay, kLgDisplayForeground) + "|";
        char *def = nullptr;
        lg_base_get_default_values(kLgCatDisplay, kLgDisplayForeground, &def, 0);
        r += std::string(def) + "|";
        lg_base_set_values(kLgCatDisplay, kLgDisplayDepth, "4", kLgDisplayIconify, nullptr, 0);
        r += value(kLgCatDisplay, kLgDisplayDepth) + "|" + value(kLgCatDisplay, kLgDisplayIconify) + "|";
        lg_base_set_values(kLgCatDisplay, kLgDisplayDepth, "2", 0);
        r += value(kLgCatDisplay, kLgDisplayDepth);
        return r;
    });
    EXPECT_EQ(out, "white|blue|green|4|<nil>|2");
}

// Values from the command line are saved like the others, so -depth 8 lasts beyond that run. The
// text is compared byte for byte: a new key, a changed default or another table order has to be
// entered below as well.
TEST(Config, SaveWritesEveryValueInTableOrder)
{
    TempDir home;
    std::string out = in_child([&] {
        start(home, {{"-depth", "8", "-appl_sig", "WZKS"}, {}, nullptr});
        // The computed root and path depend on the build directory, the login and HOME, so fixed
        // ones replace them to keep the expected text the same everywhere.
        lg_base_set_values(kLgCatVolumes, kLgVolRoot, "/opt/lorvo", kLgVolPath, "/home/a.MacFiles", 0);
        return std::to_string(lg_base_save_values());
    });
    ASSERT_EQ(out, "0");
    const std::string expected =
        "preferences category Display\n"
        "display depth 8\n"
        "display geometry +0+0\n"
        "display backing_store true\n"
        "display iconify false\n"
        "display foreground black\n"
        "display background #c0c0c0\n"
        "display window_background Mac\n"
        "display magnification 1.0\n"
        "display server_fonts -*-*-*-*-*-*-*-*-*-*-*-*-*-*\n"
        "display focus_activate_delay 1000\n"
        "display focus_selection_timeout 60000\n"
        "display no_shared_memory false\n"
        "display focus_lock false\n"
        "display list_scrollbar_always_shown false\n"
        "menucontrol placement floating\n"
        "menucontrol geometry +0+0\n"
        "menucontrol help_justification left\n"
        "menucontrol help_label Info\n"
        "menucontrol menu_font -adobe-helvetica-bold-r-normal--*-120-*-*-*-*-iso8859-1\n"
        "menucontrol control_font -adobe-helvetica-bold-r-normal--10-*-*-*-*-*-iso8859-1\n"
        "menucontrol active_control_color yellow\n"
        "keyboard keyboard_name Default Keyboard\n"
        "volumes automount_prefix /tmp_mnt\n"
        "volumes root /opt/lorvo\n"
        "volumes path /home/a.MacFiles\n"
        "volumes system_file :System:System\n"
        "volumes default_fs AD\n"
        "volumes ignore_locks false\n"
        "volumes expand_path false\n"
        "volumes ad_start_date 2000\n"
        "volumes support_applesingle false\n"
        "volumes irishare_support false\n"
        "applications appl_sig WZKS\n"
        "printing command lpr\n"
        "printing lpr /usr/bin/lpr\n"
        "printing lpq /usr/bin/lpq\n"
        "printing lprm /usr/bin/lprm\n"
        "printing lpc /usr/sbin/lpc\n"
        "printing printcap /etc/printcap\n"
        "printing lp /usr/bin/lp\n"
        "printing lpstat /usr/bin/lpstat\n"
        "printing cancel /usr/bin/cancel\n"
        "printing accept /usr/sbin/cupsaccept\n"
        "printing reject /usr/sbin/cupsreject\n"
        "printing enable /usr/sbin/cupsenable\n"
        "printing disable /usr/sbin/cupsdisable\n"
        "printing shell /usr/bin/sh\n";
    EXPECT_EQ(lorvo_test::read_file(home.file(".darudivo")), expected);
    EXPECT_EQ(lorvo_test::run_command("ls -A '" + home.path() + "'"), ".darudivo\n") << "no temporary file left";

    /* What was saved reads back as the same values. */
    std::string again = in_child([&] {
        // No options, environment or contents are given, so these values can come only from the
        // saved file. The saved root also beats the computed one.
        start(home, {});
        return value(kLgCatDisplay, kLgDisplayDepth) + "|" + value(kLgCatApplications, kLgApplSig) + "|" +
               value(kLgCatVolumes, kLgVolRoot);
    });
    EXPECT_EQ(again, "8|WZKS|/opt/lorvo");
}

// A directory stands where the file belongs, and the entry in it keeps it from being removed as
// empty. The save must report -1, keep that entry and leave nothing of its own behind.
TEST(Config, FailedSaveLeavesTheFileAlone)
{
    TempDir home;
    std::string out = in_child([&] {
        mkdir(home.file(".darudivo").c_str(), 0755);
        lorvo_test::write_file(home.file(".darudivo/keep"), "x");
        start(home, {});
        return std::to_string(lg_base_save_values());
    });
    EXPECT_EQ(out, "-1");
    EXPECT_EQ(lorvo_test::read_file(home.file(".darudivo/keep")), "x");
    EXPECT_EQ(lorvo_test::run_command("ls -A '" + home.path() + "'"), ".darudivo\n") << "no temporary file left";
}

void start_without_root(const std::string &empty_path)
{
    // The program name has no slash, so it can be found only through PATH, which is one empty
    // directory here. The change of PATH stays in the child that EXPECT_EXIT makes.
    setenv("PATH", empty_path.c_str(), 1);
    static char arg0[] = "lorvo-not-on-path";
    char *argv[] = {arg0, nullptr};
    lg_base_init_values(1, argv, "lorvo");
}

TEST(Config, NoRootIsFatal)
{
    TempDir empty;
    EXPECT_EXIT(start_without_root(empty.path()), ::testing::ExitedWithCode(1),
                "^Fatal Error: DARUDIVO_ROOT not defined\n$");
}

TEST(Config, ProgramFindsItsRootOrStops)
{
    const std::string program = std::string(LORVO_BINARY_DIR) + "/editor/shell/lorvo";
    TempDir empty;
    int status = -1;
    /* Started by its path, it finds its root and goes on to the rest of the
     * emulation's start-up, up to the X application, which ends it when
     * there is no display to open. */
    const std::string started = lorvo_test::run_command("env -u DISPLAY '" + program + "' 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(started, "Fatal Error: Unable to open display. Exiting...\n") << "started by its path";

    /* Started by a bare name that PATH does not lead to. */
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        std::string path = "PATH=" + empty.path();
        std::string home = "HOME=" + empty.path();
        char arg0[] = "lorvo";
        char *argv[] = {arg0, nullptr};
        char *envp[] = {path.data(), home.data(), nullptr};
        // execve takes the file to run and argv[0] apart, so the program starts although its bare
        // name leads nowhere on PATH.
        execve(program.c_str(), argv, envp);
        // Reached only when execve fails; the status check below then fails too, as 127 isn't 1.
        _exit(127);
    }
    close(fds[1]);
    std::string out = lorvo_test::read_fd(fds[0]);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(out, "Fatal Error: DARUDIVO_ROOT not defined\n");
}

} // namespace
