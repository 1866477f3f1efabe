/* Files dropped on a window from the desktop, on the shared display: the
 * window takes drops once a receive handler is installed for it (window
 * attribute 28), and a file list dragged onto it by another client, over
 * XDND (a small source of the test's own, in plain Xlib) or as the
 * desktop's icons over Motif drag and drop (a Motif program of the test's
 * own), reaches the receive handler as a drag of 'hfs ' flavors of exactly
 * those files. What is not a file of this machine, a list too large, a
 * source that goes or never answers mid-drop, and a window that takes no
 * drops are refused, and the event loop never waits on the source. A
 * window built into a widget of the application's takes XDND drops
 * through the shell that holds the widget. With drag and drop turned off
 * at start-up no window takes any. */
#include <mac/Drag.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "tests/ui/window_parent_x_side.h"
#include "tests/ui/xdnd_source.h"
#include "toolbox/core/config.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/drag.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace lorvo_test {
namespace {

constexpr FlavorType kHfs = 0x68667320; /* 'hfs ' */

/* What the windows' handlers heard: the tracking messages, and the paths
 * of every drag received with the window that received it. */
std::vector<int> tracked;
std::vector<std::vector<std::string>> received;
std::vector<WindowPtr> receivers;

OSErr tracker(DragTrackingMessage message, WindowPtr, void *, DragReference)
{
    tracked.push_back(message);
    return noErr;
}

OSErr receiver(WindowPtr window, void *, DragReference drag)
{
    receivers.push_back(window);
    std::vector<std::string> paths;
    UInt16 n = 0;
    CountDragItems(drag, &n);
    for (UInt16 i = 1; i <= n; ++i) {
        ItemReference ref = 0;
        GetDragItemReferenceNumber(drag, i, &ref);
        HFSFlavor f{};
        Size size = sizeof f;
        if (GetFlavorData(drag, ref, kHfs, &f, &size, 0) != noErr) {
            paths.push_back("(no hfs flavor)");
            continue;
        }
        char path[4096] = {};
        paths.push_back(lg_darudivo_fsspec_to_native(&f.fileSpec, path) == noErr ? path : "(no path)");
    }
    received.push_back(paths);
    return noErr;
}

void pump(int ms)
{
    x_pump(ms);
}

class DropX : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11", start_arguments()));
        mac_init();
        start_windows();
        lg_drag_init();
        mac_flush_events();
        const char *volume = nullptr;
        lg_base_get_values(kLgCatVolumes, kLgVolPath, &volume, 0);
        ASSERT_NE(volume, nullptr);
        volume_ = volume;
        /* Files the File Manager made (as the desktop's files it has seen):
         * a name with a space, one with '%', '+' and '#'. */
        FSSpec folder{};
        ASSERT_EQ(lg_darudivo_native_to_fsspec(volume_.c_str(), &folder), noErr);
        for (const char *name : {"\x05" "plain", "\x09" "two words", "\x05" "50%+#"}) {
            const auto *pascal = reinterpret_cast<const unsigned char *>(name);
            HDelete(folder.vRefNum, fsRtDirID, pascal);
            ASSERT_EQ(HCreate(folder.vRefNum, fsRtDirID, pascal, 0x74747874, 0x54455854), noErr) << name + 1;
            /* The name the file has on disk. */
            FSSpec spec{};
            ASSERT_EQ(FSMakeFSSpec(folder.vRefNum, fsRtDirID, pascal, &spec), noErr);
            char path[4096] = {};
            ASSERT_EQ(lg_darudivo_fsspec_to_native(&spec, path), noErr);
            files_.push_back(path);
        }
        window_ = make(Rect{100, 100, 260, 400});
        ASSERT_NE(window_, nullptr);
        tracked.clear();
        received.clear();
        receivers.clear();
        ASSERT_EQ(InstallReceiveHandler(receiver, window_, nullptr), noErr);
        ASSERT_EQ(InstallTrackingHandler(tracker, window_, nullptr), noErr);
        ASSERT_TRUE(source_.open("X11", pump));
    }
    void TearDown() override
    {
        source_.close();
        for (WindowPtr w : {window_, other_})
            if (w)
                DisposeWindow(w);
        lg_drag_init();
        x_pump(50);
        for (const std::string &f : files_) {
            FSSpec spec{};
            if (lg_darudivo_native_to_fsspec(f.c_str(), &spec) == noErr)
                FSpDelete(&spec);
        }
        TrapTablesTest::TearDown();
    }
    /* Further arguments of the application's command line. */
    virtual std::vector<std::string> start_arguments() const
    {
        return {};
    }
    /* A shown window, once the server shows it. */
    static WindowPtr make(const Rect &r)
    {
        WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\4Drop"), true, documentProc,
                                 reinterpret_cast<WindowPtr>(-1), false, 0);
        gui_window *gw = lg_window_gui_window(w);
        for (int i = 0; i < 100 && !(gui_window_get(gw, 0) == 1 && shell(w)); ++i)
            x_pump(20);
        EXPECT_EQ(gui_window_get(gw, 0), 1) << "waited for the window to show";
        x_pump(50);
        return w;
    }
    /* The root point of a point of the window's content. */
    static std::pair<int, int> at(WindowPtr w, int x, int y)
    {
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(w), x, y, &rx, &ry);
        return {rx, ry};
    }
    /* The window's top-level: the shell that holds its canvas. */
    static std::uintptr_t shell(WindowPtr w)
    {
        return ui_shell_of(static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), 6)));
    }
    /* A URI of a path, as file managers write it. */
    static std::string uri(const std::string &path)
    {
        std::string out = "file://";
        for (unsigned char c : path) {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.')
                out += static_cast<char>(c);
            else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    }
    /* Drags the list over the window's content and drops it there: the
     * statuses of two positions and the answer to the drop. */
    struct Outcome {
        int first = -1, second = -1;
        XdndSource::Reply finished;
    };
    Outcome drag_and_drop(WindowPtr w, const std::vector<std::string> &types, const std::string &list)
    {
        Outcome o;
        source_.offer(types, list);
        source_.enter(shell(w));
        auto [x1, y1] = at(w, 40, 30);
        auto [x2, y2] = at(w, 120, 90);
        o.first = source_.position(shell(w), x1, y1).answer;
        o.second = source_.position(shell(w), x2, y2).answer;
        o.finished = source_.drop(shell(w));
        return o;
    }
    std::string volume_;
    std::vector<std::string> files_;
    WindowPtr window_ = nullptr;
    WindowPtr other_ = nullptr;
    XdndSource source_;
};

TEST_F(DropX, XdndFilesReachTheReceiveHandlerAsThoseFiles)
{
    auto [cx, cy] = at(window_, 150, 80);
    long version = 0;
    EXPECT_EQ(source_.aware_at(cx, cy, &version), shell(window_)) << "the window's top-level carries XdndAware";
    EXPECT_EQ(version, 5);

    /* Three files (an escaped space, escaped '%', '+' and '#', one with
     * "localhost"), a comment and CRLF lines, as file managers send. */
    std::string list = uri(files_[0]) + "\r\n# a comment\r\n" + uri(files_[1]) + "\r\n";
    list += "file://localhost" + uri(files_[2]).substr(7) + "\r\n";
    source_.offer({"text/uri-list", "text/plain"}, list);
    source_.enter(shell(window_));
    auto [x1, y1] = at(window_, 40, 30);
    auto [x2, y2] = at(window_, 120, 90);
    const XdndSource::Reply first = source_.position(shell(window_), x1, y1);
    EXPECT_EQ(first.answer, 1) << "the first position is accepted";
    EXPECT_TRUE(first.copy) << "as a copy";
    EXPECT_EQ(source_.position(shell(window_), x2, y2).answer, 1);
    const XdndSource::Reply finished = source_.drop(shell(window_));
    EXPECT_EQ(finished.answer, 1) << "XdndFinished came back accepted";
    EXPECT_TRUE(finished.copy);
    EXPECT_EQ(source_.requests(), 1);
    EXPECT_EQ(source_.requested_type(), "text/uri-list");
    x_pump(50);
    const std::vector<int> expected_tracking = {dragTrackingEnterHandler, dragTrackingEnterWindow,
                                                dragTrackingInWindow};
    EXPECT_EQ(tracked, expected_tracking);
    ASSERT_EQ(received.size(), 1u) << "the receive handler ran once";
    EXPECT_EQ(received[0], files_) << "exactly the files dragged, in order";

    /* More than three types come in XdndTypeList; a drag that leaves
     * tells the window's handlers it left. */
    tracked.clear();
    received.clear();
    source_.offer({"text/plain", "UTF8_STRING", "STRING", "text/uri-list"}, uri(files_[0]) + "\r\n");
    source_.enter(shell(window_));
    EXPECT_EQ(source_.position(shell(window_), x1, y1).answer, 1) << "found in XdndTypeList";
    source_.leave(shell(window_));
    const std::vector<int> left = {dragTrackingEnterHandler, dragTrackingEnterWindow, dragTrackingLeaveWindow,
                                   dragTrackingLeaveHandler};
    EXPECT_EQ(tracked, left);
    EXPECT_TRUE(received.empty());
    const Outcome o = drag_and_drop(window_, {"text/plain", "UTF8_STRING", "STRING", "text/uri-list"},
                                    uri(files_[0]) + "\n");
    EXPECT_EQ(o.finished.answer, 1) << "LF lines too";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::vector<std::string>{files_[0]});
}

TEST_F(DropX, XdndListsOfNoFilesOfThisMachineAreRefused)
{
    const std::string plain = uri(files_[0]);
    const std::string path = plain.substr(7);
    std::string huge = plain + "\r\n";
    while (huge.size() <= 128 * 1024)
        huge += "# padding padding padding padding padding padding padding padding padding padding\r\n";
    std::string many;
    for (int i = 0; i < 1001; ++i)
        many += plain + "\r\n";
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    struct Case {
        const char *what;
        std::vector<std::string> types;
        std::string list;
        std::vector<std::string> paths; /* empty: refused */
    };
    const std::vector<std::string> uris = {"text/uri-list"};
    const std::vector<Case> cases = {
        {"another scheme", uris, "http://example.com" + path + "\r\n", {}},
        {"another host", uris, "file://elsewhere.example" + path + "\r\n", {}},
        {"an escape cut short", uris, plain + "%2\r\n", {}},
        {"an escape of no hex digits", uris, plain + "%zz\r\n", {}},
        {"an escaped NUL", uris, plain + "%00x\r\n", {}},
        {"a NUL byte", uris, plain + std::string(1, '\0') + "x\r\n", {}},
        {"a relative path", uris, "file:plain\r\n", {}},
        {"a query", uris, plain + "?x=1\r\n", {}},
        {"only comments", uris, "# nothing\r\n\r\n", {}},
        {"too many bytes", uris, huge, {}},
        {"too many entries", uris, many, {}},
        {"no file list offered", {"text/plain", "STRING"}, plain + "\r\n", {}},
        {"a file among others", uris, "http://x/y\r\n" + plain + "\r\nfile:///a%G0\r\nfile://elsewhere/x\r\n",
         {files_[0]}},
        {"the machine's own name", uris, "file://" + std::string(host) + path + "\r\n", {files_[0]}},
        {"a file the volume lacks", uris, "file:///no/such/file\r\n" + plain + "\r\n", {files_[0]}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        tracked.clear();
        const Outcome o = drag_and_drop(window_, c.types, c.list);
        x_pump(20);
        if (c.paths.empty()) {
            EXPECT_EQ(o.finished.answer, 0) << "XdndFinished refuses";
            EXPECT_FALSE(o.finished.copy);
            EXPECT_TRUE(received.empty()) << "nothing reached the receive handler";
        } else {
            EXPECT_EQ(o.finished.answer, 1) << "XdndFinished accepts";
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0], c.paths);
        }
        if (c.types.size() == 2) {
            EXPECT_EQ(o.first, 0) << "a drag of no files is refused as it moves";
            EXPECT_TRUE(tracked.empty()) << "and the window's handlers hear nothing of it";
        }
    }
}

TEST_F(DropX, AWindowThatTakesNoDropsRefusesThem)
{
    other_ = make(Rect{300, 100, 400, 300});
    ASSERT_NE(other_, nullptr);
    auto [ox, oy] = at(other_, 50, 40);
    EXPECT_EQ(source_.aware_at(ox, oy), 0u) << "no XdndAware on a window without drops";
    const std::string list = uri(files_[0]) + "\r\n";
    Outcome o = drag_and_drop(other_, {"text/uri-list"}, list);
    EXPECT_EQ(o.first, 0) << "XdndStatus refuses";
    EXPECT_EQ(o.finished.answer, 0) << "XdndFinished refuses";
    EXPECT_EQ(source_.requests(), 0) << "the list was never asked for";

    /* The window's receive handler goes: attribute 28 is off, and the
     * window refuses as the other does. */
    ASSERT_EQ(RemoveTrackingHandler(tracker, window_), noErr);
    ASSERT_EQ(RemoveReceiveHandler(receiver, window_), noErr);
    auto [wx, wy] = at(window_, 50, 40);
    EXPECT_EQ(source_.aware_at(wx, wy), 0u) << "XdndAware is gone";
    o = drag_and_drop(window_, {"text/uri-list"}, list);
    EXPECT_EQ(o.first, 0);
    EXPECT_EQ(o.finished.answer, 0);
    EXPECT_TRUE(received.empty());

    /* A position outside the canvas (the window's own decorations, here
     * off its content) is refused; no position before the drop, none. */
    ASSERT_EQ(InstallReceiveHandler(receiver, window_, nullptr), noErr);
    EXPECT_EQ(source_.aware_at(wx, wy), shell(window_)) << "taken again";
    source_.offer({"text/uri-list"}, list);
    source_.enter(shell(window_));
    auto [outside_x, outside_y] = at(window_, -5, -5);
    EXPECT_EQ(source_.position(shell(window_), outside_x, outside_y).answer, 0);
    EXPECT_EQ(source_.drop(shell(window_)).answer, 0);
    EXPECT_TRUE(received.empty());
}

/* Windows built into widgets of the application's own: one in a drawing
 * area of a shell of the application's, one in an area inside that one.
 * The shell answers XDND for both, and each drop is for the window under
 * the pointer. */
TEST_F(DropX, WindowsBuiltIntoWidgetsTakeXdndDropsThroughTheirShell)
{
    struct Built {
        HostWidgets host;
        std::vector<WindowPtr> windows;
        ~Built()
        {
            for (WindowPtr w : windows)
                DisposeWindow(w);
            wp_destroy_host(host);
        }
    } built;
    ASSERT_TRUE(wp_make_host(450, 320, 300, 200, &built.host)) << "waited for the host widget to show";
    void *inner_area = wp_add_area(built.host.area, 180, 100, 100, 80);
    ASSERT_NE(inner_area, nullptr) << "waited for the inner area to show";
    const Rect r{200, 300, 280, 420};
    for (void *area : {built.host.area, inner_area}) {
        lg_darudivo_set_next_popup_parent(area);
        built.windows.push_back(NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\5Built"), true,
                                           documentProc, reinterpret_cast<WindowPtr>(-1), false, 0));
        ASSERT_NE(built.windows.back(), nullptr);
    }
    WindowPtr outer = built.windows[0], inner = built.windows[1];
    const std::uintptr_t top = wp_window_of(built.host.shell);
    auto [ox, oy] = at(outer, 40, 30);
    auto [ix, iy] = at(inner, 50, 40);
    EXPECT_EQ(source_.aware_at(ox, oy), 0u) << "no XdndAware while neither takes drops";

    ASSERT_EQ(InstallReceiveHandler(receiver, outer, nullptr), noErr);
    ASSERT_EQ(InstallReceiveHandler(receiver, inner, nullptr), noErr);
    ASSERT_EQ(InstallTrackingHandler(tracker, inner, nullptr), noErr);
    long version = 0;
    EXPECT_EQ(source_.aware_at(ox, oy, &version), top) << "the shell that holds them carries XdndAware";
    EXPECT_EQ(version, 5);

    const std::string list = uri(files_[0]) + "\r\n";
    struct Case {
        const char *what;
        int x, y;
        WindowPtr window; /* nil: refused */
    };
    const std::vector<Case> cases = {
        {"over the window in the shell's area", ox, oy, outer},
        {"over the window in the inner area", ix, iy, inner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        receivers.clear();
        source_.offer({"text/uri-list"}, list);
        source_.enter(top);
        EXPECT_EQ(source_.position(top, c.x, c.y).answer, 1) << "accepted as it moves";
        EXPECT_EQ(source_.drop(top).answer, 1) << "XdndFinished accepts";
        x_pump(20);
        ASSERT_EQ(received.size(), 1u) << "one receive handler ran";
        EXPECT_EQ(received[0], std::vector<std::string>{files_[0]});
        EXPECT_EQ(receivers, std::vector<WindowPtr>{c.window}) << "the window under the pointer received it";
    }

    /* From the inner window to the outer one: the inner window hears the
     * drag come and go. */
    tracked.clear();
    received.clear();
    receivers.clear();
    source_.offer({"text/uri-list"}, list);
    source_.enter(top);
    EXPECT_EQ(source_.position(top, ix, iy).answer, 1);
    EXPECT_EQ(source_.position(top, ox, oy).answer, 1);
    EXPECT_EQ(source_.drop(top).answer, 1);
    x_pump(20);
    const std::vector<int> came_and_went = {dragTrackingEnterHandler, dragTrackingEnterWindow,
                                            dragTrackingLeaveWindow, dragTrackingLeaveHandler};
    EXPECT_EQ(tracked, came_and_went);
    EXPECT_EQ(receivers, std::vector<WindowPtr>{outer}) << "dropped where the pointer left it";

    /* The inner window takes no drops any more: over it the drag is
     * refused, though the outer window's area lies beneath. */
    ASSERT_EQ(RemoveTrackingHandler(tracker, inner), noErr);
    ASSERT_EQ(RemoveReceiveHandler(receiver, inner), noErr);
    received.clear();
    source_.offer({"text/uri-list"}, list);
    source_.enter(top);
    EXPECT_EQ(source_.position(top, ix, iy).answer, 0) << "refused over the window that takes none";
    EXPECT_EQ(source_.drop(top).answer, 0);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(source_.aware_at(ox, oy), top) << "the outer window still takes drops";

    ASSERT_EQ(RemoveReceiveHandler(receiver, outer), noErr);
    EXPECT_EQ(source_.aware_at(ox, oy), 0u) << "XdndAware is gone with the last window that took drops";
}

TEST_F(DropX, ASourceThatGoesOrNeverAnswersNeverHoldsTheLoop)
{
    const std::string list = uri(files_[0]) + "\r\n";
    auto [x, y] = at(window_, 40, 30);

    /* The source goes with the request for the list unanswered. */
    source_.offer({"text/uri-list"}, list);
    source_.enter(shell(window_));
    ASSERT_EQ(source_.position(shell(window_), x, y).answer, 1);
    const XdndSource::Reply gone = source_.drop(shell(window_), XdndSource::Answer::Vanish, 2000);
    EXPECT_EQ(gone.answer, -1) << "nobody is left to hear an answer";
    EXPECT_LT(source_.longest_pump_ms(), 1000) << "the loop ran on";
    EXPECT_TRUE(received.empty());
    const std::vector<int> left = {dragTrackingEnterHandler, dragTrackingEnterWindow, dragTrackingLeaveWindow,
                                   dragTrackingLeaveHandler};
    EXPECT_EQ(tracked, left) << "the window's handlers heard it left once its source went";

    /* A source that never answers is refused after the selection
     * timeout, and the loop runs on meanwhile. */
    ASSERT_TRUE(source_.open("X11", pump));
    tracked.clear();
    source_.offer({"text/uri-list"}, list);
    source_.enter(shell(window_));
    ASSERT_EQ(source_.position(shell(window_), x, y).answer, 1) << "the window takes a new drag";
    const auto start = std::chrono::steady_clock::now();
    const XdndSource::Reply never = source_.drop(shell(window_), XdndSource::Answer::Never, 12000);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(never.answer, 0) << "XdndFinished refuses once the source has had its time";
    EXPECT_EQ(source_.requests(), 1);
    EXPECT_LT(waited, 9000) << "within the selection timeout";
    EXPECT_LT(source_.longest_pump_ms(), 1000) << "the loop ran on";
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(tracked, left) << "the window's handlers hear it left";

    /* And the next drop is taken. */
    const Outcome o = drag_and_drop(window_, {"text/uri-list"}, list);
    EXPECT_EQ(o.finished.answer, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::vector<std::string>{files_[0]});
}

/* The desktop's icon drag: a Motif program drags icons onto the window. */
class IconSource {
public:
    bool start(int x, int y, const std::string &data, const char *mode = nullptr)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string display = x_display(), xs = std::to_string(x), ys = std::to_string(y);
        const char *argv[] = {LORVO_ICON_DRAG_SOURCE, display.c_str(), xs.c_str(), ys.c_str(), data.c_str(), mode, nullptr};
        const int rc = posix_spawn(&pid_, LORVO_ICON_DRAG_SOURCE, &actions, nullptr, const_cast<char **>(argv),
                                   environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        fd_ = out[0];
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        return rc == 0;
    }
    ~IconSource()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    /* The next line it prints, waiting up to ms while the application's
     * loop runs; "" when none came. */
    std::string line(int ms)
    {
        for (int waited = 0; waited < ms; waited += 10) {
            const std::size_t end = text_.find('\n');
            if (end != std::string::npos) {
                std::string l = text_.substr(0, end);
                text_.erase(0, end + 1);
                return l;
            }
            char buffer[256];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0)
                text_.append(buffer, static_cast<std::size_t>(n));
            x_pump(10);
        }
        return "";
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string text_;
};

/* Presses on the source's icons, drags them in steps onto the window's
 * content and releases there, the application's loop running between
 * steps as a user's hand is slower than any of them. On a window that
 * takes drops the release waits until the window's tracking handler has
 * heard the drag come in: on a loaded machine the source may not have
 * followed the pointer yet. The source's last word comes back. */
std::string drag_icons(IconSource &source, int from_x, int from_y, int to_x, int to_y, bool taken = true)
{
    EXPECT_TRUE(x_pointer_to(from_x, from_y)) << "waited for the pointer on the icons";
    x_button(1, true);
    x_pump(100);
    for (int step = 1; step <= 8; ++step) {
        EXPECT_TRUE(x_pointer_to(from_x + (to_x - from_x) * step / 8, from_y + (to_y - from_y) * step / 8));
        x_pump(60);
    }
    if (taken) {
        bool over = false;
        for (int waited = 0; waited < 10000 && !over; waited += 20) {
            x_pump(20);
            over = std::find(tracked.begin(), tracked.end(), dragTrackingEnterWindow) != tracked.end();
        }
        EXPECT_TRUE(over) << "waited for the window to hear the drag come in";
    } else {
        x_pump(200);
    }
    x_button(1, false);
    return source.line(30000);
}

TEST_F(DropX, TheDesktopsIconsDroppedReachTheReceiveHandler)
{
    std::string data;
    for (const std::string &f : files_)
        data += "Category:File Name:" + f + " Type:ascii textfile\n";
    data += "Category:File Name:relative/name Type:ascii textfile\n";
    IconSource source;
    ASSERT_TRUE(source.start(600, 400, data));
    const std::string ready = source.line(10000);
    ASSERT_EQ(ready.rfind("ready ", 0), 0u) << "waited for the icons to show: " << ready;
    auto [x, y] = at(window_, 150, 80);
    EXPECT_EQ(drag_icons(source, 630, 430, x, y), "finish success");
    ASSERT_EQ(received.size(), 1u) << "the receive handler ran once";
    EXPECT_EQ(received[0], files_) << "exactly the files of the icons, in order";
}

TEST_F(DropX, TheDesktopsIconsAreRefusedByAWindowThatTakesNoDrops)
{
    ASSERT_EQ(RemoveTrackingHandler(tracker, window_), noErr);
    ASSERT_EQ(RemoveReceiveHandler(receiver, window_), noErr);
    IconSource source;
    ASSERT_TRUE(source.start(600, 400, "Category:File Name:" + files_[0] + " Type:ascii textfile"));
    ASSERT_EQ(source.line(10000).rfind("ready ", 0), 0u) << "waited for the icons to show";
    auto [x, y] = at(window_, 150, 80);
    EXPECT_EQ(drag_icons(source, 630, 430, x, y, false), "finish failure");
    EXPECT_TRUE(received.empty());
}

/* The application started with drag and drop off (Motif's receiver
 * protocol style "DRAG_NONE", given with -xrm): a window whose receive
 * handler is installed takes no drop by either protocol. */
class DropsOffX : public DropX {
protected:
    std::vector<std::string> start_arguments() const override
    {
        return {"-xrm", "*dragReceiverProtocolStyle: DRAG_NONE"};
    }
};

TEST_F(DropsOffX, NoWindowTakesDropsOfEitherProtocol)
{
    auto [x, y] = at(window_, 150, 80);
    EXPECT_EQ(source_.aware_at(x, y), 0u) << "no XdndAware on the window's shell";
    enum class Protocol { Xdnd, Icons };
    for (Protocol p : {Protocol::Xdnd, Protocol::Icons}) {
        SCOPED_TRACE(p == Protocol::Xdnd ? "XDND" : "the desktop's icons");
        tracked.clear();
        received.clear();
        if (p == Protocol::Xdnd) {
            const Outcome o = drag_and_drop(window_, {"text/uri-list"}, uri(files_[0]) + "\r\n");
            EXPECT_EQ(o.first, 0) << "XdndStatus refuses";
            EXPECT_EQ(o.finished.answer, 0) << "XdndFinished refuses";
            EXPECT_EQ(source_.requests(), 0) << "the list was never asked for";
        } else {
            EXPECT_FALSE(wp_drop_site(reinterpret_cast<void *>(gui_window_get(lg_window_gui_window(window_), kGwWidget))))
                << "the window's canvas is no Motif drop site";
            IconSource icons;
            ASSERT_TRUE(icons.start(600, 400, "Category:File Name:" + files_[0] + " Type:ascii textfile"));
            ASSERT_EQ(icons.line(10000).rfind("ready ", 0), 0u) << "waited for the icons to show";
            EXPECT_EQ(drag_icons(icons, 630, 430, x, y, false), "finish failure");
        }
        x_pump(20);
        EXPECT_TRUE(tracked.empty()) << "the window's tracking handler heard nothing";
        EXPECT_TRUE(received.empty()) << "nothing reached the receive handler";
    }
}

/* Waits, the application's loop running, until another client no longer
 * finds the X window; false when it is still there after ms. */
bool gone_within(std::uintptr_t window, int ms)
{
    for (int waited = 0; waited < ms; waited += 100) {
        if (!ui_x_geometry(window).exists)
            return true;
        x_pump(100);
    }
    return !ui_x_geometry(window).exists;
}

/* Runs the application's loop until requests it made count requests ago
 * can no longer be answered: each has had its selection timeout. */
void outlive_requests(int count)
{
    x_pump(count * ui_selection_timeout_ms() + 2000);
}

/* How long after its last request a shell may still wait: a request
 * made as a transfer ends has its whole selection timeout, and a loaded
 * machine is slow. */
int shell_goes_within_ms()
{
    return ui_selection_timeout_ms() + 5000;
}

TEST_F(DropX, AWindowDisposedAsItsIconDropEndsGoesOnceItsSourceCanNoLongerAnswer)
{
    /* The desktop ends as soon as it hears the drop ended, before it
     * answers: the program's request in the window's name is left to time
     * out, after the window is gone. */
    IconSource source;
    ASSERT_TRUE(source.start(600, 400, "Category:File Name:" + files_[0] + " Type:ascii textfile", "silent"));
    ASSERT_EQ(source.line(10000).rfind("ready ", 0), 0u) << "waited for the icons to show";
    auto [x, y] = at(window_, 150, 80);
    ASSERT_EQ(drag_icons(source, 630, 430, x, y), "finish success");
    ASSERT_EQ(received.size(), 1u) << "the receive handler ran once";
    EXPECT_EQ(received[0], std::vector<std::string>{files_[0]});
    const std::uintptr_t top = shell(window_);
    DisposeWindow(window_);
    window_ = nullptr;
    EXPECT_FALSE(ui_x_geometry(top).viewable) << "the window left the screen as it was disposed";
    /* The request that tells the source how its drop ended goes
     * unanswered till its time is out. */
    outlive_requests(1);
    EXPECT_TRUE(gone_within(top, shell_goes_within_ms())) << "waited for the window's shell to be destroyed";

    /* The program runs on, and its next window takes drops. */
    window_ = make(Rect{100, 100, 260, 400});
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(InstallReceiveHandler(receiver, window_, nullptr), noErr);
    received.clear();
    const Outcome o = drag_and_drop(window_, {"text/uri-list"}, uri(files_[1]) + "\r\n");
    EXPECT_EQ(o.finished.answer, 1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::vector<std::string>{files_[1]});
}

TEST_F(DropX, AnIconDropWhoseWindowGoesBeforeItsIconsComeIsRefused)
{
    /* The desktop is asked for its icons and never answers; the window
     * goes meanwhile. */
    IconSource source;
    ASSERT_TRUE(source.start(600, 400, "Category:File Name:" + files_[0] + " Type:ascii textfile", "hang"));
    ASSERT_EQ(source.line(10000).rfind("ready ", 0), 0u) << "waited for the icons to show";
    auto [x, y] = at(window_, 150, 80);
    ASSERT_EQ(drag_icons(source, 630, 430, x, y), "converting") << "waited for the icons to be asked for";
    const std::uintptr_t top = shell(window_);
    DisposeWindow(window_);
    window_ = nullptr;
    EXPECT_FALSE(ui_x_geometry(top).viewable) << "the window left the screen as it was disposed";
    /* The request for the icons and then the one that tells the source its
     * drop failed go unanswered till their time is out. */
    outlive_requests(2);
    EXPECT_TRUE(gone_within(top, shell_goes_within_ms())) << "waited for the window's shell to be destroyed";
    EXPECT_TRUE(received.empty()) << "nothing reached a receive handler";
}

} // namespace
} // namespace lorvo_test
