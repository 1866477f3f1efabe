/* Proves the private X servers that the GUI suites run on: each fixture's
 * display has the depth, visual and window manager that its name promises;
 * a display of a pool is held by one test at a time; a server ends with the
 * process it was started for; the homes of killed test programs go. */
#include "tests/common/test_homes.h"
#include "tests/common/test_support.h"
#include "tests/common/x_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Meets the servers as a suite would: it opens displays by fixture name, runs xvfb.sh to start and
// stop servers, and reads the files the script leaves for the display name, the process number and
// the pool size. Whether a process still runs is judged through /proc by number and program name
// together, so a number reused by another program does not count. The tests of locks, owners and
// homes fork processes of their own, which are killed or exit at a known point. DisplayPtr closes
// a connection at the end of its scope, also when an ASSERT leaves the test early.
struct DisplayCloser {
    void operator()(Display *d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Null stands for a fixture without a display name as well as for a server that does not answer,
// so callers need one check.
DisplayPtr open_fixture(const std::string &fixture)
{
    const std::string name = lorvo_test::display_name(fixture);
    if (name.empty())
        return nullptr;
    return DisplayPtr(XOpenDisplay(name.c_str()));
}

TEST(XHarnessDepth8, DefaultVisualIsPseudoColorAtDepth8)
{
    DisplayPtr dpy = open_fixture("X11_DEPTH8");
    ASSERT_NE(dpy, nullptr);
    const int screen = DefaultScreen(dpy.get());
    EXPECT_EQ(DefaultDepth(dpy.get(), screen), 8);
    Visual *v = DefaultVisual(dpy.get(), screen);
    EXPECT_EQ(v->c_class, PseudoColor);
    // Eight bits of pixel index 2^8 = 256 colormap cells.
    EXPECT_EQ(v->map_entries, 256);
}

TEST(XHarnessDepth16, DefaultVisualIsTrueColorWith565Masks)
{
    DisplayPtr dpy = open_fixture("X11_DEPTH16");
    ASSERT_NE(dpy, nullptr);
    const int screen = DefaultScreen(dpy.get());
    EXPECT_EQ(DefaultDepth(dpy.get(), screen), 16);
    Visual *v = DefaultVisual(dpy.get(), screen);
    EXPECT_EQ(v->c_class, TrueColor);
    // Five bits of red (15 to 11), six of green (10 to 5) and five of blue (4 to 0) fill the 16
    // bits without overlap.
    EXPECT_EQ(v->red_mask, 0xF800u);
    EXPECT_EQ(v->green_mask, 0x07E0u);
    EXPECT_EQ(v->blue_mask, 0x001Fu);
}

/* The words of _MOTIF_WM_INFO on the root window; empty when no Motif
 * window manager has announced itself. */
std::vector<unsigned long> motif_wm_info(Display *dpy)
{
    std::vector<unsigned long> words;
    // True asks only for an atom that exists already. On a server where nobody has named this
    // property the answer is None, and the query leaves no atom behind.
    const Atom info = XInternAtom(dpy, "_MOTIF_WM_INFO", True);
    if (info == None)
        return words;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Asks for at most two 32-bit items. Xlib hands format 32 data over as an array of unsigned
    // long, even where a long has 64 bits, hence the cast below.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), info, 0, 2, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32)
        words.assign(reinterpret_cast<unsigned long *>(data), reinterpret_cast<unsigned long *>(data) + count);
    // Freed also when the words were not taken, for instance because the format was not 32.
    if (data)
        XFree(data);
    return words;
}

TEST(XHarnessMwm, MotifWindowManagerHasAnnouncedItself)
{
    DisplayPtr dpy = open_fixture("X11_MWM");
    ASSERT_NE(dpy, nullptr);
    const std::vector<unsigned long> words = motif_wm_info(dpy.get());
    ASSERT_EQ(words.size(), 2u);
    /* The second word is the manager's own window, which exists. */
    XWindowAttributes attrs;
    EXPECT_NE(XGetWindowAttributes(dpy.get(), words[1], &attrs), 0);
}

TEST(XHarnessShared, SharedDisplayIsDepth24WithoutWindowManager)
{
    DisplayPtr dpy = open_fixture("X11");
    ASSERT_NE(dpy, nullptr);
    EXPECT_EQ(DefaultDepth(dpy.get(), DefaultScreen(dpy.get())), 24);
    EXPECT_TRUE(motif_wm_info(dpy.get()).empty());
}

TEST(XHarnessScript, RefusesAnUnknownDepthAndWindowManager)
{
    lorvo_test::TempDir dir;
    const std::string script = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";
    int status = 0;
    lorvo_test::run_command(script + " start " + dir.path() + " 12 2>/dev/null", &status);
    EXPECT_NE(status, 0);
    // The depth is a good one this time, so the refusal can only come from the window manager's
    // name.
    lorvo_test::run_command(script + " start " + dir.path() + " 24 twm 2>/dev/null", &status);
    EXPECT_NE(status, 0);
    // A refused start must leave no display name, or a caller would take it for a running server.
    EXPECT_EQ(lorvo_test::read_file(dir.file("display")), "");
}

TEST(XHarnessScript, StartReportsADisplayThatStopEnds)
{
    lorvo_test::TempDir dir;
    const std::string script = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";
    int status = 0;
    lorvo_test::run_command(script + " start " + dir.path() + " 16", &status);
    ASSERT_EQ(status, 0);
    std::string name = lorvo_test::read_file(dir.file("display"));
    // The file ends in a newline, which is no part of a display name.
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    ASSERT_FALSE(name.empty());
    {
        // The inner block closes this connection before the server is told to stop.
        DisplayPtr dpy(XOpenDisplay(name.c_str()));
        ASSERT_NE(dpy, nullptr);
        EXPECT_EQ(DefaultDepth(dpy.get(), DefaultScreen(dpy.get())), 16);
    }
    lorvo_test::run_command(script + " stop " + dir.path(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lorvo_test::read_file(dir.file("display")), "");
    /* The server is gone: the display no longer opens. */
    for (int i = 0; i < 100; ++i) {
        // Stopping may take a moment: up to 100 tries with 20 ms between them, about 2 s. The
        // attempt after the loop is the one that decides.
        Display *d = XOpenDisplay(name.c_str());
        if (!d)
            break;
        XCloseDisplay(d);
        usleep(20000);
    }
    Display *d = XOpenDisplay(name.c_str());
    EXPECT_EQ(d, nullptr);
    if (d)
        XCloseDisplay(d);
}

/* Whether pid is still the program name (/proc/PID/comm). */
bool runs(pid_t pid, const std::string &name)
{
    // The kernel ends comm with a newline and cuts the name to 15 characters, so a longer name
    // would never match. A process that has gone leaves nothing to read and compares unequal.
    return lorvo_test::read_file("/proc/" + std::to_string(pid) + "/comm") == name + "\n";
}

/* Waits up to ten seconds for pid to be no longer the program name. */
bool ends(pid_t pid, const std::string &name)
{
    // 200 looks 50 ms apart make the ten seconds. A dead process that its parent has not reaped
    // keeps its comm, and so still counts as running.
    for (int i = 0; i < 200 && runs(pid, name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Looks once more, so that an end during the last sleep still counts.
    return !runs(pid, name);
}

pid_t read_pid(const std::string &file)
{
    // atoi makes 0 of an empty text, and runs() is false for 0 because /proc has no such entry.
    return static_cast<pid_t>(std::atoi(lorvo_test::read_file(file).c_str()));
}

/* The processes whose command line holds every one of the words. */
std::vector<pid_t> processes_with(const std::vector<std::string> &words)
{
    std::vector<pid_t> found;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent *e = ::readdir(proc)) {
        // Entries of /proc that are not processes, such as "self", give 0 and are passed over.
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        std::string line = lorvo_test::read_file("/proc/" + std::to_string(pid) + "/cmdline");
        // The arguments in cmdline are separated by NUL bytes; with spaces instead, the line reads
        // like a command. Each word is sought as a substring anywhere in it.
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (std::all_of(words.begin(), words.end(), [&](const std::string &w) { return line.find(w) != std::string::npos; }))
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

/* The parent of a process, 0 when it has gone. */
pid_t parent_of(pid_t pid)
{
    // The program name may itself hold spaces and parentheses, so the search is for the last ") ".
    // In "123 (sleep) S 45" the parenthesis is at end, the state at end + 2 and the parent at end
    // + 4, which gives 45.
    const std::string stat = lorvo_test::read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(") ");
    /* "pid (comm) state ppid ..." */
    return end == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(stat.c_str() + end + 4));
}

/* The `sleep` children of a process. */
std::vector<pid_t> sleeps_of(pid_t parent)
{
    std::vector<pid_t> found;
    // The word may stand in the command line of any process, for example as an argument, so the
    // program name and the parent are checked as well.
    for (pid_t pid : processes_with({"sleep"}))
        if (runs(pid, "sleep") && parent_of(pid) == parent)
            found.push_back(pid);
    return found;
}

TEST(XHarnessPool, EachDisplayIsHeldByOneProcessAtATimeAndFreedWhenItIsKilled)
{
    lorvo_test::TempDir dir;
    const std::string base = dir.file("pool");
    // A pool laid out by hand, with the size file and one folder for each display. Locking needs
    // no running server.
    for (const std::string &d : {base, base + "-0", base + "-1"})
        ASSERT_EQ(::mkdir(d.c_str(), 0755), 0) << d;
    lorvo_test::write_file(base + "/size", "2\n");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The answer is the number of the display or -1 for none. Adding 1 makes it a single digit
        // for the pipe: '0' for none, '1' for display 0.
        const int k = lorvo_test::lock_pool_display(base);
        const char c = static_cast<char>('0' + k + 1);
        if (::write(report[1], &c, 1) != 1)
            _exit(1);
        ::pause();
        _exit(0);
    }
    ::close(report[1]);
    char taken = 0;
    // The parent's write end is closed by now, so a child that dies early gives end of file here
    // instead of a wait without end.
    ASSERT_EQ(::read(report[0], &taken, 1), 1) << "the other process never reported the display it took";
    ::close(report[0]);
    EXPECT_EQ(taken, '1') << "the other process took no display, or not the first";
    /* The second display is free; then none is, while both are held. */
    EXPECT_EQ(lorvo_test::lock_pool_display(base), 1);
    // This process holds display 1 itself, and asking again does not hand it out a second time.
    EXPECT_EQ(lorvo_test::lock_pool_display(base), -1);
    /* A holder killed outright frees its display. */
    ::kill(holder, SIGKILL);
    int status = 0;
    // Waiting makes sure the holder has really ended, and its lock with it, before the display is
    // asked for again.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_EQ(lorvo_test::lock_pool_display(base), 0);
    EXPECT_EQ(lorvo_test::lock_pool_display(base), -1);
}

TEST(XHarnessPool, PoolStartStartsEveryServerAndPoolStopEndsThem)
{
    lorvo_test::TempDir dir;
    const std::string script = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";
    const std::string base = dir.file("pool");
    int status = 0;
    // Two servers at depth 16; the script's errors join the output so that a failure can show
    // them.
    const std::string said = lorvo_test::run_command(script + " pool-start " + base + " 2 16 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(lorvo_test::read_file(base + "/size"), "2\n");
    std::vector<std::string> names;
    std::vector<pid_t> servers;
    for (int k = 0; k < 2; ++k) {
        const std::string server = base + "-" + std::to_string(k);
        std::string name = lorvo_test::read_file(server + "/display");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
        ASSERT_FALSE(name.empty()) << server;
        DisplayPtr dpy(XOpenDisplay(name.c_str()));
        ASSERT_NE(dpy, nullptr) << name;
        EXPECT_EQ(DefaultDepth(dpy.get(), DefaultScreen(dpy.get())), 16);
        names.push_back(name);
        // Read while the servers run, since the numbers are needed after pool-stop to see that the
        // processes ended.
        servers.push_back(read_pid(server + "/pid"));
    }
    EXPECT_NE(names[0], names[1]);
    lorvo_test::run_command(script + " pool-stop " + base, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lorvo_test::read_file(base + "/size"), "");
    for (pid_t server : servers)
        EXPECT_TRUE(ends(server, "Xvfb")) << "server " << server << " still runs 10 s after pool-stop";
}

TEST(XHarnessPool, AServerEndsWithTheProcessItWasStartedFor)
{
    lorvo_test::TempDir dir;
    const std::string script = std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh";
    /* The owner: a process of its own, killed as ctest kills a test that
     * ran out of time. */
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        ::pause();
        _exit(0);
    }
    int status = 0;
    // The variable names the process whose life bounds the server's; without it the test program's
    // own child would play no part in the server's end.
    const std::string said = lorvo_test::run_command(
        "LORVO_XVFB_OWNER=" + std::to_string(owner) + " " + script + " start " + dir.file("x") + " 24 2>&1", &status);
    const pid_t server = read_pid(dir.file("x/pid"));
    EXPECT_EQ(status, 0) << said;
    EXPECT_TRUE(runs(server, "Xvfb")) << said;
    /* The owner still runs: so does its server, once the watcher has
     * looked at the owner again (it sleeps between two looks: a second
     * sleep of its own is a look past the first). */
    const std::vector<pid_t> watchers = processes_with({"xvfb.sh", "start", dir.file("x")});
    // The start command has returned, so the one process left with its command line is the
    // watcher.
    ASSERT_EQ(watchers.size(), 1u) << "the script's watcher of the owner runs on";
    // Numbers of the watcher's sleeps. A second number is a second sleep, so the watcher has
    // looked at the owner in between.
    std::set<pid_t> looks;
    for (int i = 0; i < 200 && looks.size() < 2; ++i) {
        for (pid_t p : sleeps_of(watchers.front()))
            looks.insert(p);
        if (looks.size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(looks.size(), 2u) << "waited 10 s for the watcher to look at the owner twice";
    EXPECT_TRUE(runs(server, "Xvfb")) << "the server ended while the process it was started for still ran";
    ::kill(owner, SIGKILL);
    // Reaped at once, because a killed child keeps its process number until its parent has waited
    // for it.
    ASSERT_EQ(::waitpid(owner, &status, 0), owner);
    EXPECT_TRUE(ends(server, "Xvfb")) << "the server still runs 10 s after the process it was started for was killed";
    lorvo_test::run_command(script + " stop " + dir.file("x"));
}

TEST(XHarnessHomes, TheHomeOfAProcessThatHasGoneIsRemovedByItsMarkOnly)
{
    lorvo_test::TempDir folder;
    /* A process that has gone. */
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    // After the wait the number belongs to no process, which is what the mark of a dead home
    // needs.
    int status = 0;
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    // Five folders that differ in one point each: the process has gone, its number is in use
    // again, it lives, there is no mark, or the name has another beginning.
    const std::string dead = folder.file("lorvo-home-1-dead");
    const std::string reused = folder.file("lorvo-home-2-reused");
    const std::string live = folder.file("lorvo-home-3-live");
    const std::string unmarked = folder.file("lorvo-home-4-unmarked");
    const std::string other = folder.file("other-home-dead");
    for (const std::string &d : {dead, reused, live, unmarked, other}) {
        ASSERT_EQ(::mkdir(d.c_str(), 0755), 0) << d;
        ASSERT_EQ(::mkdir((d + "/tmp").c_str(), 0755), 0) << d;
        // A file two levels down means that a home can only go by a removal of its whole tree.
        lorvo_test::write_file(d + "/tmp/file", "x");
    }
    lorvo_test::write_file(dead + "/.lorvo-test-home", std::to_string(gone) + " 1\n");
    /* A number given since to a process that is not the home's. */
    lorvo_test::write_file(reused + "/.lorvo-test-home", std::to_string(::getpid()) + " 1\n");
    // Writes the true mark of this process. It names the same process as the reused home, yet this
    // home must stay.
    lorvo_test::mark_test_home(live);
    // The same mark as in the dead home, so the name alone must keep this folder.
    lorvo_test::write_file(other + "/.lorvo-test-home", std::to_string(gone) + " 1\n");
    lorvo_test::remove_homes_left_behind(folder.path());
    struct stat st;
    EXPECT_NE(::stat(dead.c_str(), &st), 0) << "the home of a process that has gone is still there";
    EXPECT_NE(::stat(reused.c_str(), &st), 0) << "the home of a process whose number was reused is still there";
    EXPECT_EQ(::stat((live + "/tmp/file").c_str(), &st), 0) << "the home of a live process was removed";
    EXPECT_EQ(::stat((unmarked + "/tmp/file").c_str(), &st), 0) << "a folder without the mark was removed";
    EXPECT_EQ(::stat((other + "/tmp/file").c_str(), &st), 0) << "a folder of another name was removed";
}

} // namespace
