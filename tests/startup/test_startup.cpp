/* The emulation's start-up and shut-down as a program: the suite's small
 * application (startup_app.cpp) runs over every real manager on the
 * private display, with HOME in a directory of the test's own, and the
 * test reads what it recorded, its exit status and its standard error. */
#include "tests/common/test_support.h"
#include "tests/files/hfs_check.h"
#include "tests/startup/startup_record.h"
#include "toolbox/traps/trap_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using lorvo_test::read_file;
using lorvo_test::run_command;
using lorvo_test::TempDir;
using lorvo_test::write_file;

const std::string kXvfb = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";

struct AppRun {
    int status = -1; /* the exit status; -1 when the program did not exit */
    std::string err;
    std::vector<std::string> record;

    bool has(const std::string &line) const { return std::find(record.begin(), record.end(), line) != record.end(); }
    std::size_t count(const std::string &line) const
    {
        return static_cast<std::size_t>(std::count(record.begin(), record.end(), line));
    }
    /* The lines from the first one equal to from (excluded) to the first
     * one equal to to after it (excluded); to empty: to the end. */
    std::vector<std::string> between(const std::string &from, const std::string &to) const
    {
        auto b = std::find(record.begin(), record.end(), from);
        if (b == record.end())
            return {};
        ++b;
        auto e = to.empty() ? record.end() : std::find(b, record.end(), to);
        return {b, e};
    }
    /* The lines that start with prefix. */
    std::vector<std::string> starting(const std::string &prefix) const
    {
        std::vector<std::string> out;
        for (const auto &l : record)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
};

std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = dir_.file("home");
        ASSERT_EQ(::mkdir(home_.c_str(), 0755), 0);
        log_ = dir_.file("record");
    }

    /* Runs the application with the arguments after its name and the
     * environment entries, on display (the shared private one unless
     * given); while_running, when given, runs in the test meanwhile. */
    AppRun run(const std::vector<std::string> &args, const std::map<std::string, std::string> &env = {},
            const std::string &display = "", const std::function<void()> &while_running = {})
    {
        AppRun r;
        const std::string shown = display.empty() ? lorvo_test::display_name() : display;
        int err[2];
        if (pipe(err) != 0)
            return r;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(err[1], 2);
            close(err[0]);
            close(err[1]);
            setenv("HOME", home_.c_str(), 1);
            setenv("DISPLAY", shown.c_str(), 1);
            setenv("LORVO_STARTUP_LOG", log_.c_str(), 1);
            for (const auto &[k, v] : env)
                setenv(k.c_str(), v.c_str(), 1);
            std::vector<char *> argv;
            /* The program's own directory leads to the default root. */
            std::string name = LORVO_STARTUP_APP;
            argv.push_back(name.data());
            std::vector<std::string> copies = args;
            for (auto &a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(LORVO_STARTUP_APP, argv.data());
            _exit(127);
        }
        close(err[1]);
        if (while_running)
            while_running();
        /* The standard error to its end, then the program; a program that
         * hangs is ended after two minutes. */
        std::string text;
        const std::time_t deadline = std::time(nullptr) + 120;
        char buffer[4096];
        for (;;) {
            pollfd p{err[0], POLLIN, 0};
            const int ready = poll(&p, 1, 200);
            if (ready > 0) {
                const ssize_t n = read(err[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                text.append(buffer, static_cast<std::size_t>(n));
            }
            if (std::time(nullptr) > deadline) {
                kill(pid, SIGKILL);
                ADD_FAILURE() << "the application did not end";
                break;
            }
        }
        close(err[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = text;
        r.record = lines_of(read_file(log_));
        return r;
    }

    /* Waits until the record holds line (at most 60 s). */
    bool wait_for(const std::string &line)
    {
        for (int i = 0; i < 3000; ++i) {
            for (const auto &l : lines_of(read_file(log_)))
                if (l == line)
                    return true;
            usleep(20000);
        }
        return false;
    }

    bool exists(const std::string &path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }

    std::string doc(const std::string &name)
    {
        const std::string path = home_ + "/" + name;
        write_file(path, "document " + name);
        return path;
    }

    TempDir dir_;
    std::string home_;
    std::string log_;
};

class StartupRunTest : public AppTest {};
class StartupExitTest : public AppTest {};

/* The calls of start-up, in the order they must come. */
const std::vector<std::string> kStartOrder = {
    "lg_traps_init_tables",
    "lg_memory_init_globals",
    "lg_thread_init",
    "main",
    "lg_base_init_values",
    "gui_app_init",
    "lg_memory_init",
    "lg_resource_memres_init",
    "lg_device_init",
    "lg_file_initfs",
    "lg_resource_initresources",
    "lg_device_init_drivers",
    "lg_util_cursor_init",
    "lg_segment_init",
    "lg_adb_init",
    "lg_event_initevents",
    "lg_script_init",
    "lg_package_initallpacks",
    "lg_control_init",
    "lg_qd_initgraf",
    "lg_window_initwindows",
    "InitDialogs",
    "lg_font_initfonts",
    "lg_text_teinit",
    "lg_osutil_initutil",
    "lg_timer_init",
    "lg_drag_init",
    "GetMouse",
    "lg_file_pref_vols_mount_all",
    "SystemTask",
    "LaunchApplication",
    "started 1",
};

/* The record's lines that are calls of start-up, in their order. */
std::vector<std::string> start_calls(const AppRun &r)
{
    std::vector<std::string> out;
    for (const auto &l : r.record) {
        if (l == "started 1")
            break;
        if (std::find(kStartOrder.begin(), kStartOrder.end(), l) != kStartOrder.end())
            out.push_back(l);
    }
    out.push_back("started 1");
    return out;
}

TEST_F(StartupRunTest, BringsEveryManagerUpInOrderAndLaunchesTheApplication)
{
    const AppRun r = run({});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(joined(start_calls(r)), joined(kStartOrder));
    EXPECT_TRUE(r.has("started 1")) << joined(r.record);
    EXPECT_TRUE(exists(home_ + "/.lorvo")) << "the blessed folder is named after the block's name";
    EXPECT_FALSE(exists(home_ + "/.Darudivo"));
    EXPECT_TRUE(r.has("boot " + home_ + "/.lorvo")) << joined(r.record);
    EXPECT_EQ(r.count("event oapp"), 1u) << "the launched application opens";
    EXPECT_TRUE(r.starting("event odoc").empty());
    EXPECT_EQ(r.err, "");
}

/* The record's shut-down lines: from the exit handler's first call on. */
std::vector<std::string> shut_down(const AppRun &r)
{
    auto b = std::find(r.record.begin(), r.record.end(), "UnloadScrap");
    return {b, r.record.end()};
}

/* The shut-down's calls for the volumes it met, in its order, as the
 * handler makes them: the scrap's file written and its volume (the boot
 * volume, boot) flushed, each volume flushed and then ejected and
 * unmounted unless files are open on it (the boot volume holds the System
 * file; kept lists the others), the resource files closed, the remaining
 * volumes ejected, the GUI put away. */
std::vector<std::string> expected_shut_down(const std::vector<std::string> &steps, const std::string &boot,
                                            std::vector<std::string> kept = {}, bool display = true)
{
    kept.push_back(boot);
    std::vector<std::string> expected = {"UnloadScrap", "PBFlushVol " + boot};
    for (std::size_t i = 2; i < steps.size() && steps[i].rfind("PBFlushVol ", 0) == 0;) {
        const std::string v = steps[i].substr(11);
        expected.push_back("PBFlushVol " + v);
        ++i;
        if (std::find(kept.begin(), kept.end(), v) != kept.end())
            continue;
        expected.push_back("PBEject " + v);
        expected.push_back("PBUnmountVol " + v);
        i += 2;
    }
    expected.push_back("CloseResFile 0");
    expected.push_back("lg_file_pb_eject_vols");
    /* Without the display the GUI's steps are left out. */
    if (display)
        for (const char *t : {"SystemTask", "lg_util_cursor_free", "gui_app_fini"})
            expected.push_back(t);
    return expected;
}

/* The scrap's flush, the shut-down's second call, names the boot volume. */
std::string boot_of(const std::vector<std::string> &steps)
{
    return steps.size() > 1 && steps[1].rfind("PBFlushVol ", 0) == 0 ? steps[1].substr(11) : "";
}

/* The boot volume's reference number as the application saw it. */
std::string boot_volume(const AppRun &r)
{
    const auto lines = r.starting("boot volume ");
    return lines.empty() ? "-1" : lines[0].substr(12);
}

TEST_F(StartupRunTest, WithoutANameUsesDarudivo)
{
    /* The environment's prefix follows the name: DARUDIVO_OPEN counts,
     * LORVO_PRINT (which would cancel it) does not. */
    const std::string a = doc("a"), b = doc("b");
    const AppRun r = run({}, {{"LORVO_STARTUP_BLOCK", "noname"}, {"DARUDIVO_OPEN", a}, {"LORVO_PRINT", b}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(home_ + "/.Darudivo"));
    EXPECT_FALSE(exists(home_ + "/.lorvo"));
    EXPECT_TRUE(r.has("boot " + home_ + "/.Darudivo")) << joined(r.record);
    EXPECT_EQ(joined(r.starting("event ")), "event odoc a\n");
}

TEST_F(StartupRunTest, DocumentsToOpenComeInOneOpenEventInOrder)
{
    const std::string a = doc("a"), b = doc("b"), c = doc("c");
    const AppRun r = run({"-open", a + "," + b + ", " + c});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(joined(r.starting("event ")), "event odoc a b c\n") << "one event, no open-application event";
}

TEST_F(StartupRunTest, DocumentsToPrintComeInAPrintEvent)
{
    const std::string a = doc("a"), b = doc("b");
    const AppRun r = run({"-print", a + "," + b});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(joined(r.starting("event ")), "event pdoc a b\n");
}

TEST_F(StartupRunTest, ListsGiveWhatTheyName)
{
    const std::string a = doc("a"), b = doc("b");
    struct Case {
        std::vector<std::string> args;
        std::string events;
    };
    const std::vector<Case> cases = {
        /* A path after a comma at the end: one document. */
        {{"-open", a + ","}, "event odoc a\n"},
        /* A document that does not exist is left out. */
        {{"-open", a + "," + home_ + "/missing," + b}, "event odoc a b\n"},
        /* Both lists: no document at all, and no open-application event. */
        {{"-open", a, "-print", b}, ""},
        /* Only documents that do not exist: nothing to open. */
        {{"-open", home_ + "/gone"}, ""},
        /* A path alone opens as the list's do, after the list's, with no
         * open-application event. */
        {{a}, "event odoc a\n"},
        {{"-open", a, b}, "event odoc a b\n"},
        /* A path alone with a list to print: both lists, nothing. */
        {{"-print", a, b}, ""},
    };
    for (const Case &c : cases) {
        ::unlink(log_.c_str());
        const AppRun r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.has("started 1")) << joined(r.record);
        EXPECT_EQ(joined(r.starting("event ")), c.events) << c.args.back();
    }
}

TEST_F(StartupRunTest, ADriveMadeAfterStartUpPostsADiskEvent)
{
    const std::string volume = dir_.file("late");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    const AppRun r = run({}, {{"LORVO_STARTUP_DRIVE", volume}});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto drives = r.starting("drive ");
    ASSERT_EQ(drives.size(), 1u) << joined(r.record);
    const std::string number = drives[0].substr(6);
    EXPECT_EQ(r.starting("event disk "), std::vector<std::string>{"event disk " + number});
}

TEST_F(StartupRunTest, AHotlistVolumeIsMountedByStartUp)
{
    /* A first run records a volume in the preferences; the second finds it
     * mounted by start-up, before the application runs. */
    const std::string volume = dir_.file("hot");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    write_file(volume + "/.Darudivorc", "Hotlisted\n");
    AppRun first = run({}, {{"LORVO_STARTUP_HOTLIST", volume}});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(exists(home_ + "/.lorvo/Preferences/HotlistVolumes"));
    ::unlink(log_.c_str());
    AppRun second = run({}, {{"LORVO_STARTUP_VOLUME", "Hotlisted"}});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(second.has("volume Hotlisted mounted")) << joined(second.record);
}

TEST_F(StartupRunTest, WithoutAnApplicationImageAsksTheDesktopAndEndsCleanly)
{
    /* The user cancels the real application dialog: the pointer goes onto
     * it once it shows, and Escape is pressed there. */
    const std::string xdotool = std::string("DISPLAY=") + lorvo_test::display_name() + " timeout 90 " + LORVO_XDOTOOL;
    int answered = -1;
    const AppRun r = run({}, {{"LORVO_STARTUP_BLOCK", "noappl"}}, "", [&] {
        answered = std::system((xdotool + " search --sync --onlyvisible --name '^File Selection$' mousemove --window %1 "
                                          "40 40 sleep 0.5 key Escape")
                                   .c_str());
    });
    EXPECT_EQ(answered, 0) << "the dialog showed";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has("application dialog")) << joined(r.record);
    EXPECT_TRUE(r.has("application dialog cancelled")) << joined(r.record);
    EXPECT_TRUE(r.has("ExitToShell"));
    EXPECT_FALSE(r.has("LaunchApplication"));
    EXPECT_FALSE(r.has("started 1"));
    EXPECT_EQ(r.err, "");
}

TEST_F(StartupRunTest, AnEmptyResourceTableEndsWithTheSystemFileMessage)
{
    const AppRun r = run({}, {{"LORVO_STARTUP_BLOCK", "emptytable"}, {"LORVO_STARTUP_READ_BOX", "early"}});
    EXPECT_EQ(r.status, 1);
    /* The box shows the message's two lines; its text as read back has
     * them joined. */
    EXPECT_EQ(r.err, "BOX Fatal Error|Unable to find system file':System:System'.\n");
    EXPECT_FALSE(r.has("lg_device_init_drivers")) << "it stops in the resource chain";
}

/* ---- Shut-down ------------------------------------------------------------------ */

TEST_F(StartupExitTest, PutsEverythingAwayInOrder)
{
    const AppRun r = run({}, {{"LORVO_STARTUP_SCRAP", "kept on the clipboard"}});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto steps = shut_down(r);
    ASSERT_GT(steps.size(), 6u) << joined(r.record);
    EXPECT_EQ(joined(steps), joined(expected_shut_down(steps, boot_volume(r))));
    /* The scrap file holds the scrap's entries: type, big-endian length,
     * the data, zeros to a multiple of four. */
    const std::string text = "kept on the clipboard";
    std::string entry = "TEXT";
    entry += std::string{'\0', '\0', '\0', static_cast<char>(text.size())} + text;
    entry.append((4 - text.size() % 4) % 4, '\0');
    EXPECT_EQ(read_file(home_ + "/.lorvo/Preferences/Clipboard"), entry)
        << "the scrap is written at exit, in the Preferences folder";
    EXPECT_FALSE(exists(home_ + "/Clipboard")) << "nothing of the scrap loose in the home folder";
}

TEST_F(StartupExitTest, LeavesAVolumeWithOpenFilesMountedButFlushed)
{
    /* A volume of its own, made a drive once started, holding the file. */
    const std::string volume = dir_.file("kept-volume");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    write_file(volume + "/kept", "kept");
    const AppRun r = run({}, {{"LORVO_STARTUP_DRIVE", volume}, {"LORVO_STARTUP_KEEP", volume + "/kept"}});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto kept = r.starting("kept open on ");
    ASSERT_EQ(kept.size(), 1u) << joined(r.record);
    const std::string ref = kept[0].substr(13);
    ASSERT_NE(ref, boot_volume(r)) << "the file is on a volume of its own";
    const auto steps = shut_down(r);
    EXPECT_EQ(joined(steps), joined(expected_shut_down(steps, boot_volume(r), {ref})));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "PBFlushVol " + ref), 1) << joined(steps);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "PBUnmountVol " + ref), 0);
}

TEST_F(StartupExitTest, WritesAnHfsVolumesLastWritesIntoItsImage)
{
    const std::string image = dir_.file("disk.img");
    int status = 0;
    run_command("dd if=/dev/zero of='" + image + "' bs=1024 count=1600 2>/dev/null && hformat -l Models '" + image +
                    "' >/dev/null 2>&1",
                &status);
    ASSERT_EQ(status, 0) << "hformat";
    const std::size_t bytes = 70000;
    const AppRun r = run({"-path", image},
                      {{"LORVO_STARTUP_HFS", "Models"}, {"LORVO_STARTUP_HFS_BYTES", std::to_string(bytes)}});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.has("hfs written")) << joined(r.record);
    const auto steps = shut_down(r);
    EXPECT_EQ(joined(steps), joined(expected_shut_down(steps, boot_volume(r))));
    EXPECT_GE(r.starting("PBUnmountVol ").size(), 1u) << "the image's volume is unmounted";
    /* Read by programs that share no code with the emulation. */
    EXPECT_EQ(joined(lorvo_test::hfs_check_image(image)), "") << "the image is consistent";
    const std::string copy = dir_.file("notes.copy");
    const std::string hfs = "HOME='" + dir_.path() + "' ";
    run_command(hfs + "hmount '" + image + "' >/dev/null 2>&1 && " + hfs + "hcopy -r ':notes' '" + copy + "' && " +
                    hfs + "humount >/dev/null 2>&1",
                &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(copy) == lorvo_startup_pattern(bytes), true) << "the file's bytes are all in the image";
}

/* The program started on an HFS image and quit with nothing changed on it
 * leaves the image byte for byte as it was: no write count, no alternate
 * block, no mark of a mount. So does a damaged image, which is mounted
 * read-only instead of being mended: a catalog whose first leaf links on
 * to itself, a volume name whose length says 255. hfsutils reads the good
 * image after the run. */
class StartupImageTest : public AppTest {};

TEST_F(StartupImageTest, AnImageNothingChangedOnIsLeftAsItWasDamagedOrNot)
{
    const std::string image = dir_.file("disk.img");
    const std::string hfs = "export HOME='" + dir_.path() + "'; ";
    write_file(dir_.file("one"), std::string(5000, 'o'));
    int status = 0;
    std::string out = run_command(hfs + "dd if=/dev/zero of='" + image +
                                      "' bs=1024 count=1600 2>/dev/null && hformat -l Models '" + image +
                                      "' >/dev/null && hmount '" + image + "' >/dev/null && hmkdir Sub && hcopy -r '" +
                                      dir_.file("one") + "' :Sub:one && humount 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << "an image made with hfsutils: " << out;
    const std::string good = read_file(image);
    auto be = [&](std::size_t at, int n) {
        std::size_t x = 0;
        for (int i = 0; i < n; ++i)
            x = x << 8 | static_cast<unsigned char>(good[at + static_cast<std::size_t>(i)]);
        return x;
    };
    /* The catalog's first extent, from the master directory block. */
    const std::size_t catalog = (be(1024 + 28, 2) + be(1024 + 150, 2) * (be(1024 + 20, 4) / 512)) * 512;
    const std::size_t first_leaf = be(catalog + 14 + 10, 4);
    ASSERT_GT(first_leaf, 0u);
    struct Case {
        const char *what;
        std::string bytes;
        std::string name; /* the volume's name as it is mounted */
    };
    std::vector<Case> cases{{"a sound image", good, "Models"}};
    {
        std::string d = good;
        const std::size_t node = catalog + first_leaf * 512;
        for (int i = 0; i < 4; ++i)
            d[node + static_cast<std::size_t>(i)] = static_cast<char>(first_leaf >> (24 - 8 * i));
        cases.push_back({"a catalog leaf linked to itself", d, "Models"});
    }
    {
        /* The name field filled, so that what the mount keeps of it can be
         * asked for by name. */
        std::string d = good;
        const std::string field = "Models" + std::string(21, 'x');
        d[1024 + 36] = static_cast<char>(255);
        d.replace(1024 + 37, field.size(), field);
        cases.push_back({"a volume name length of 255", d, field});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_file(image, c.bytes);
        ::unlink(log_.c_str());
        const AppRun r = run({"-path", image}, {{"LORVO_STARTUP_VOLUME", c.name}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.has("volume " + c.name + " mounted")) << joined(r.record);
        EXPECT_TRUE(read_file(image) == c.bytes) << "the image was written";
        if (c.bytes != good)
            continue;
        /* Read by programs that share no code with the emulation. */
        EXPECT_EQ(joined(lorvo_test::hfs_check_image(image)), "") << "the image is consistent";
        out = run_command(hfs + "hmount '" + image + "' >/dev/null && hcopy -r :Sub:one '" + dir_.file("copy") +
                              "' && humount 2>&1",
                          &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(read_file(dir_.file("copy")), std::string(5000, 'o'));
    }
}

TEST_F(StartupExitTest, AfterAFatalErrorIsStatusOneWithItsBox)
{
    const AppRun r = run({}, {{"LORVO_STARTUP_QUIT", "error"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "BOX Fatal Error|The test application gives up.\n");
    EXPECT_TRUE(r.has("UnloadScrap")) << "the exit handler runs after a fatal error too";
    EXPECT_TRUE(r.has("gui_app_fini"));
}

TEST_F(StartupExitTest, AForkedChildRunsNoExitHandler)
{
    const AppRun r = run({}, {{"LORVO_STARTUP_QUIT", "fork"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has("child exits")) << joined(r.record);
    EXPECT_EQ(joined(r.between("child exits", "child ended 0")), "") << "the child puts nothing away\n"
                                                                     << joined(r.record);
    EXPECT_EQ(r.count("UnloadScrap"), 1u) << "only the parent's exit puts things away";
    EXPECT_EQ(r.count("gui_app_fini"), 1u);
}

/* ---- The display going away ---------------------------------------------------- */

/* A private server of the test's own, which the test takes away. */
class ServerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        server_ = dir_.file("server");
        int status = 0;
        run_command(kXvfb + " start '" + server_ + "' >/dev/null", &status);
        ASSERT_EQ(status, 0);
        display_ = read_file(server_ + "/display");
        while (!display_.empty() && display_.back() == '\n')
            display_.pop_back();
    }
    void TearDown() override { stop_server(); }
    void stop_server() { run_command(kXvfb + " stop '" + server_ + "'"); }

    std::string server_;
    std::string display_;
};
class StartupExitLostDisplayTest : public ServerTest {};
class StartupRunLostDisplayTest : public ServerTest {};

TEST_F(StartupExitLostDisplayTest, SkipsOnlyTheGuiSteps)
{
    const AppRun r = run({}, {{"LORVO_STARTUP_WAIT", "loop"}, {"LORVO_STARTUP_SCRAP", "x"}}, display_, [this] {
        ASSERT_TRUE(wait_for("waiting"));
        stop_server();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\nDARUDIVO: Connection to X server lost, exiting...\n");
    const auto steps = shut_down(r);
    EXPECT_EQ(joined(steps), joined(expected_shut_down(steps, boot_volume(r), {}, false))) << joined(r.record);
}

TEST_F(StartupRunLostDisplayTest, DuringStartUpEndsWithStatusOne)
{
    const std::string go = dir_.file("go");
    const AppRun r = run({}, {{"LORVO_STARTUP_WAIT", "gui"}, {"LORVO_STARTUP_GO", go}}, display_, [&] {
        ASSERT_TRUE(wait_for("waiting"));
        stop_server();
        write_file(go, "");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\nDARUDIVO: Connection to X server lost, exiting...\n");
    EXPECT_FALSE(r.has("started 1"));
    /* The loss is found once the exit handler is registered: it puts the
     * scrap, the volumes and the resource files away, and leaves the GUI
     * alone. */
    const auto steps = shut_down(r);
    EXPECT_EQ(joined(steps), joined(expected_shut_down(steps, boot_of(steps), {}, false))) << joined(r.record);
}

} // namespace
