/* GUI windows and controls on the X server: what xprop, xwininfo and
 * XGetGeometry read of a window, the exposures and close requests that
 * reach the Window Manager's callbacks, the Motif widgets of the controls
 * and their values, and the parts a click on a scroll bar's arrows gives.
 * Windows are mapped and the pointer moved: the suite holds the display's
 * lock. */
#include <gtest/gtest.h>

#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/gui/scrap_test_support.h"
#include "tests/gui/window_manager_spy.h"
#include "tests/gui/x_request_counts.h"
#include "toolbox/gui/window_x.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <Xm/ScrollBar.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

std::string run(const std::string &command)
{
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

std::string display_arg()
{
    return " -display " + std::string(DisplayString(gui_globals.display));
}

std::string xprop(Window w, const char *property)
{
    return run("xprop" + display_arg() + " -id " + std::to_string(w) + " " + property);
}

class GuiWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start_scrap_app(fixture()));
        window_calls() = WindowCalls{};
    }
    void TearDown() override
    {
        for (gui_window *w : made_)
            gui_window_free(w);
        pump(50);
    }
    virtual std::string fixture() const { return "X11"; }

    gui_window *make(const char *name, const char *title, int h, int v, int width, int height, bool shown = true)
    {
        gui_window *w = gui_window_create(name, 0, 0, 0);
        made_.push_back(w);
        gui_window_set(w, kGwKind, 16 | 32 | 64 | 0x8000);
        gui_window_set(w, kGwTitle, reinterpret_cast<std::intptr_t>(title));
        const std::int16_t size[2] = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
        gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
        const std::int16_t at[2] = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)};
        gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(at));
        if (shown)
            gui_window_set(w, kGwMapped, 1);
        XSync(gui_globals.display, False);
        pump(100);
        return w;
    }
    static Window shell_of(gui_window *w) { return gui_window_x_window(w, GuiWindowPart::Shell); }

    std::vector<gui_window *> made_;
};

TEST_F(GuiWindowTest, AWindowShowsWithItsNameTitleGeometryAndHints)
{
    gui_window *w = make("Document", "Caf\x8E \x80", 40, 60, 300, 200);
    Widget shell = gui_window_shell(w);
    ASSERT_NE(shell, nullptr);
    EXPECT_STREQ(XtName(shell), "Document");
    EXPECT_EQ(XtNameToWidget(shell, "windowManager.windowCanvas"), reinterpret_cast<Widget>(gui_window_get(w, kGwWidget)));
    EXPECT_EQ(gui_window_get(w, kGwMapped), 1);
    EXPECT_EQ(static_cast<Window>(gui_window_get(w, kGwDrawable)), XtWindow(reinterpret_cast<Widget>(gui_window_get(w, kGwWidget))));
    EXPECT_EQ(gui_drawable_from_window(w), static_cast<std::uintptr_t>(gui_window_get(w, kGwDrawable)));

    /* Without a Motif window manager the Mac Roman bytes pass through the
     * table: e acute is "e", A diaeresis "A:". */
    EXPECT_EQ(xprop(shell_of(w), "WM_NAME"), "WM_NAME(STRING) = \"Cafe A:\"\n");
    EXPECT_NE(xprop(shell_of(w), "WM_PROTOCOLS").find("WM_DELETE_WINDOW"), std::string::npos);
    EXPECT_NE(xprop(shell_of(w), "_MOTIF_WM_HINTS").find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = "), std::string::npos);

    Window root, child;
    int x, y;
    unsigned width, height, border, depth;
    ASSERT_TRUE(XGetGeometry(gui_globals.display, shell_of(w), &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 300u);
    EXPECT_EQ(height, 200u);
    XTranslateCoordinates(gui_globals.display, shell_of(w), root, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);
    const std::string info = run("xwininfo" + display_arg() + " -id " + std::to_string(shell_of(w)));
    EXPECT_NE(info.find("Width: 300"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left X:  40"), std::string::npos) << info;
    EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;
    const std::int16_t *size = reinterpret_cast<const std::int16_t *>(gui_window_get(w, kGwSize));
    EXPECT_EQ(size[0], 300);
    EXPECT_EQ(size[1], 200);

    const std::int16_t moved[2] = {70, 90};
    gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(moved));
    const std::int16_t bigger[2] = {320, 210};
    gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(bigger));
    XSync(gui_globals.display, False);
    pump(100);
    ASSERT_TRUE(XGetGeometry(gui_globals.display, shell_of(w), &root, &x, &y, &width, &height, &border, &depth));
    XTranslateCoordinates(gui_globals.display, shell_of(w), root, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 90);
    EXPECT_EQ(width, 320u);
    EXPECT_FALSE(window_calls().new_rects.empty());

    gui_window_set(w, kGwTitle, reinterpret_cast<std::intptr_t>(""));
    XSync(gui_globals.display, False);
    EXPECT_EQ(xprop(shell_of(w), "WM_NAME"), "WM_NAME(STRING) = \" \"\n") << "an empty title is one blank";
}

TEST_F(GuiWindowTest, ExposuresAndCloseRequestsReachTheWindowManager)
{
    gui_window *w = make(nullptr, "Exposed", 50, 50, 200, 150);
    EXPECT_STREQ(XtName(gui_window_shell(w)), "windowShell");
    window_calls().updates.clear();
    XClearArea(gui_globals.display, gui_drawable_from_window(w), 10, 20, 30, 40, True);
    XSync(gui_globals.display, False);
    pump(100);
    bool seen = false;
    for (const auto &u : window_calls().updates)
        seen |= u.window == w && u.rect == std::array<int, 4>{10, 20, 30, 40};
    EXPECT_TRUE(seen) << "the exposed rectangle reaches the update callback";

    /* xdotool has no window-close command: the request is sent as the
     * window manager sends it. */
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = shell_of(w);
    e.xclient.message_type = XInternAtom(gui_globals.display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(gui_globals.display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(gui_globals.display, shell_of(w), False, NoEventMask, &e);
    XSync(gui_globals.display, False);
    pump(100);
    EXPECT_EQ(window_calls().dismissed, std::vector<gui_window *>{w});
}

TEST_F(GuiWindowTest, WithoutMwmTheKindIsAlsoGivenAsOpenLookDecorations)
{
    gui_window *w = make("Decorated", "Decorated", 20, 20, 100, 80, false);
    gui_window_set(w, kGwKind, 16 | 64 | 0x8000); /* title bar and close box, no grow box */
    XSync(gui_globals.display, False);
    const std::string added = xprop(shell_of(w), "_OL_DECOR_ADD");
    const std::string removed = xprop(shell_of(w), "_OL_DECOR_DEL");
    EXPECT_NE(added.find("_OL_DECOR_HEADER"), std::string::npos) << added;
    EXPECT_NE(added.find("_OL_DECOR_CLOSE"), std::string::npos) << added;
    EXPECT_NE(removed.find("_OL_DECOR_RESIZE"), std::string::npos) << removed;
    Display *d = gui_globals.display;
    const Atom attr = XInternAtom(d, "_OL_WIN_ATTR", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    ASSERT_EQ(XGetWindowProperty(d, shell_of(w), attr, 0, 3, False, attr, &type, &format, &count, &after, &data), Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(static_cast<Atom>(reinterpret_cast<long *>(data)[0]), XInternAtom(d, "_OL_WT_CMD", False));
    XFree(data);
}

/* Page after page opened, each window asked the server again for the same
 * atoms of its decorations, the colours of the same pixels and its
 * canvas's events, a round trip each to a server that holds every window.
 * What the first window learned serves the next, which still gets the same
 * decorations, colours and input. */
TEST_F(GuiWindowTest, ANextWindowAsksTheServerNoAtomColourOrEventsTheFirstOneLearned)
{
    gui_window *first = make("First", "First", 30, 30, 120, 90);
    std::vector<std::vector<float>> colours;
    for (unsigned attribute = kGwForeground; attribute <= kGwBottomShadow; ++attribute) {
        const auto *c = reinterpret_cast<const float *>(gui_window_get(first, attribute));
        ASSERT_NE(c, nullptr);
        colours.push_back({c[0], c[1], c[2]});
    }
    x_requests_reset();
    gui_window *next = make("Next", "Next", 60, 60, 120, 90);
    gui_window_set(next, kGwKind, 16 | 64 | 0x8000); /* title bar and close box, no grow box */
    for (unsigned attribute = kGwForeground; attribute <= kGwBottomShadow; ++attribute) {
        const auto *c = reinterpret_cast<const float *>(gui_window_get(next, attribute));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ((std::vector<float>{c[0], c[1], c[2]}), colours[static_cast<std::size_t>(attribute - kGwForeground)])
            << "attribute " << attribute;
    }
    const XRequestCounts asked = x_requests();
    EXPECT_EQ(asked.atoms, 0);
    EXPECT_EQ(asked.colours, 0);
    EXPECT_EQ(asked.attributes, 0);

    Display *d = gui_globals.display;
    XSync(d, False);
    /* The same decorations as the server's own atoms name them. */
    const std::string added = xprop(shell_of(next), "_OL_DECOR_ADD");
    const std::string removed = xprop(shell_of(next), "_OL_DECOR_DEL");
    EXPECT_NE(added.find("_OL_DECOR_HEADER"), std::string::npos) << added;
    EXPECT_NE(added.find("_OL_DECOR_CLOSE"), std::string::npos) << added;
    EXPECT_NE(removed.find("_OL_DECOR_RESIZE"), std::string::npos) << removed;
    /* The colours the server gives for those pixels. */
    Widget canvas = reinterpret_cast<Widget>(gui_window_get(next, kGwWidget));
    const char *resources[] = {XmNforeground, XmNbackground, XmNtopShadowColor, XmNbottomShadowColor};
    for (std::size_t i = 0; i < 4; ++i) {
        Pixel pixel = 0;
        XtVaGetValues(canvas, resources[i], &pixel, nullptr);
        XColor c{};
        c.pixel = pixel;
        XQueryColor(d, gui_globals.colormap, &c);
        EXPECT_EQ(colours[i], (std::vector<float>{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f}))
            << resources[i];
    }
    /* Xt's events of the canvas stay selected beside the window's input. */
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(d, gui_window_x_window(next, GuiWindowPart::Drawable), &a));
    const long input = ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | PointerMotionMask |
                       EnterWindowMask | LeaveWindowMask | ExposureMask;
    EXPECT_EQ(a.your_event_mask, static_cast<long>(XtBuildEventMask(canvas)) | input);
}

TEST_F(GuiWindowTest, TheSamePositionTwiceAndAHeldPositionMoveNothing)
{
    gui_window *w = make("Placed", "Placed", 30, 30, 100, 80);
    Display *own = own_display();
    Window root, child;
    int x, y;
    XMoveWindow(own, shell_of(w), 200, 210); /* another client moves it */
    XSync(own, False);
    pump(100);
    /* The window reported its new place; setting it again changes nothing. */
    const std::int16_t *now = reinterpret_cast<const std::int16_t *>(gui_window_get(w, kGwPosition));
    EXPECT_EQ(now[0], 200);
    const std::int16_t same[2] = {200, 210};
    gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(same));
    gui_window_set(w, kGwPositionHold, 1);
    const std::int16_t held[2] = {5, 5};
    gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(held));
    XSync(gui_globals.display, False);
    pump(100);
    root = DefaultRootWindow(gui_globals.display);
    XTranslateCoordinates(gui_globals.display, shell_of(w), root, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 200) << "a held position is only stored";
    EXPECT_EQ(y, 210);
    gui_window_set(w, kGwPositionHold, 0);
}

TEST_F(GuiWindowTest, FreeingTheGrabWindowReleasesTheButtonFirst)
{
    gui_window *w = gui_window_create("Grabbed", 0, 0, 0);
    input_calls().window_mice.clear();
    gui_globals.pointer_window = w;
    gui_window_free(w);
    ASSERT_EQ(input_calls().window_mice.size(), 1u);
    EXPECT_EQ(input_calls().window_mice[0].window, w);
    EXPECT_NE(input_calls().window_mice[0].flags & (1u << 16), 0u) << "a release";
    EXPECT_EQ(gui_globals.pointer_window, nullptr);
}

TEST_F(GuiWindowTest, ANilRecordDoesNothingAndReadsZero)
{
    gui_window_set(nullptr, kGwMapped, 1);
    for (unsigned a = 0; a <= 30; ++a)
        EXPECT_EQ(gui_window_get(nullptr, a), 0) << a;
    EXPECT_EQ(gui_drawable_from_window(nullptr), 0u);
    gui_window_free(nullptr);
    EXPECT_EQ(gui_control_get(nullptr, kGcValue), 0);
    gui_control_set(nullptr, kGcValue, 5);
}

TEST_F(GuiWindowTest, AMaximumBelowTheScreenKeepsTheOldOne)
{
    gui_window *w = make("Sized", "Sized", 10, 10, 100, 100, false);
    const int screen_w = DisplayWidth(gui_globals.display, 0), screen_h = DisplayHeight(gui_globals.display, 0);
    const std::int16_t small[2] = {200, 200};
    gui_window_set(w, kGwMaxSize, reinterpret_cast<std::intptr_t>(small));
    const std::int16_t *max = reinterpret_cast<const std::int16_t *>(gui_window_get(w, kGwMaxSize));
    EXPECT_EQ(max[0], screen_w);
    EXPECT_EQ(max[1], screen_h);
}

TEST_F(GuiWindowTest, AnIconBitmapBecomesTheShellsIconWindow)
{
    gui_window *w = make("Iconed", "Iconed", 10, 10, 100, 100, false);
    std::uint8_t bits[128] = {};
    bits[0] = 0x80;
    gui_window_set(w, kGwIcon, reinterpret_cast<std::intptr_t>(bits));
    XtRealizeWidget(gui_window_shell(w));
    XSync(gui_globals.display, False);
    XWMHints *hints = XGetWMHints(gui_globals.display, shell_of(w));
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & IconWindowHint);
    const Window icon = hints->icon_window;
    EXPECT_EQ(icon, w->icon_window);
    XFree(hints);
    gui_window_set(w, kGwIcon, reinterpret_cast<std::intptr_t>(bits));
    EXPECT_EQ(w->icon_window, icon) << "the icon window is made once";
    XImage *image = XGetImage(gui_globals.display, w->icon, 0, 0, 32, 32, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0), BlackPixel(gui_globals.display, 0)) << "the Mac's leftmost bit";
    EXPECT_EQ(XGetPixel(image, 1, 0), WhitePixel(gui_globals.display, 0));
    XDestroyImage(image);
}

/* ---- Controls --------------------------------------------------------------- */

/* What the dispatch of the test below saw, in its order. */
std::vector<XEvent> &dispatched()
{
    static std::vector<XEvent> seen;
    return seen;
}

Boolean note_dispatched(XEvent *event)
{
    dispatched().push_back(*event);
    return 1;
}

/* How many events Xlib's queue holds, as a search of it sees them. */
int queued_events()
{
    int count = 0;
    XEvent event;
    XCheckIfEvent(
        gui_globals.display, &event,
        [](Display *, XEvent *, XPointer arg) -> Bool {
            ++*reinterpret_cast<int *>(arg);
            return False;
        },
        reinterpret_cast<XPointer>(&count));
    return count;
}

/* The pointer stands where the windows below open, as a user's does: each
 * window shown under it brings crossing events besides its notices. */
void pointer_where_windows_open()
{
    XWarpPointer(gui_globals.display, None, gui_globals.root, 0, 0, 0, 0, 90, 110);
    pump(50);
}

/* Shows windows one after the other with nothing dispatched, and answers
 * how long Xlib's queue was after each. Every count waits for all the
 * server has to say of the window, however busy it is. */
std::vector<int> show_windows_undispatched(std::vector<gui_window *> &made, int windows)
{
    Display *d = gui_globals.display;
    std::vector<int> queued;
    for (int i = 0; i < windows; ++i) {
        gui_window *w = gui_window_create("Page", 0, 0, 0);
        made.push_back(w);
        gui_window_set(w, kGwKind, 16 | 32 | 64 | 0x8000);
        gui_window_set(w, kGwTitle, reinterpret_cast<std::intptr_t>("Page"));
        const std::int16_t size[2] = {120, 80};
        gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
        const std::int16_t at[2] = {static_cast<std::int16_t>(20 + 10 * i), static_cast<std::int16_t>(40 + 10 * i)};
        gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(at));
        gui_window_set(w, kGwMapped, 1);
        XSync(d, False);
        queued.push_back(queued_events());
    }
    return queued;
}

/* Dispatches what waits, and answers what the dispatch saw, in order. */
const std::vector<XEvent> &dispatch_noting()
{
    dispatched().clear();
    EXPECT_EQ(lg_darudivo_register_event_filter(-1, note_dispatched), 1);
    pump(100);
    EXPECT_EQ(lg_darudivo_remove_event_filter(-1, note_dispatched), 1);
    return dispatched();
}

/* How many of the events are the mapping of one of the windows' shells. */
int shell_maps(const std::vector<XEvent> &events, const std::vector<gui_window *> &windows)
{
    int maps = 0;
    for (const XEvent &e : events)
        if (e.type == MapNotify)
            for (gui_window *w : windows)
                maps += e.xmap.window == gui_window_x_window(w, GuiWindowPart::Shell);
    return maps;
}

bool in_server_order(const std::vector<XEvent> &events)
{
    unsigned long serial = 0;
    for (const XEvent &e : events) {
        if (e.xany.serial < serial)
            return false;
        serial = e.xany.serial;
    }
    return true;
}

TEST_F(GuiWindowTest, WindowsShownWithNothingDispatchedLeaveXlibsQueueShortAndTheirNoticesInOrder)
{
    pointer_where_windows_open();
    constexpr int kWindows = 16;
    const std::vector<int> queued = show_windows_undispatched(made_, kWindows);
    /* Each window's mapping, configuring and property notices would stay
     * in Xlib's queue until the next dispatch, and every search the next
     * window's showing makes would scan them all. */
    EXPECT_LE(queued.back(), queued.front() + 8) << "the queue grew with the windows shown";

    /* Dispatching sees every notice, in the order the server sent them. */
    const std::vector<XEvent> &seen = dispatch_noting();
    EXPECT_EQ(shell_maps(seen, made_), kWindows) << "each shell's mapping reaches the dispatch";
    EXPECT_TRUE(in_server_order(seen)) << "the notices came out of order";
}

TEST_F(GuiWindowTest, WindowNoticesBehindAnEventThatStaysInXlibsQueueStillLeaveItAndComeAfterIt)
{
    pointer_where_windows_open();
    /* A client message to ourselves waits at the head of the queue: no
     * showing of a window takes it, and every notice comes behind it. */
    Display *d = gui_globals.display;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = XtWindow(gui_globals.app_shell);
    message.xclient.message_type = XInternAtom(d, "_LORVO_TEST_MARK", False);
    message.xclient.format = 32;
    ASSERT_NE(XSendEvent(d, message.xclient.window, False, NoEventMask, &message), 0);
    XSync(d, False);
    ASSERT_GE(queued_events(), 1);

    constexpr int kWindows = 16;
    const std::vector<int> queued = show_windows_undispatched(made_, kWindows);
    EXPECT_LE(queued.back(), queued.front() + 8) << "the queue grew behind the message";

    const std::vector<XEvent> &seen = dispatch_noting();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().type, ClientMessage) << "the message no longer comes first";
    EXPECT_EQ(shell_maps(seen, made_), kWindows) << "each shell's mapping reaches the dispatch";
    EXPECT_TRUE(in_server_order(seen)) << "the notices came out of order";
}

/* The shell's width and height as the window knows them. */
std::pair<int, int> known_size(gui_window *w)
{
    const auto *size = reinterpret_cast<const std::int16_t *>(gui_window_get(w, kGwSize));
    return size ? std::pair<int, int>{size[0], size[1]} : std::pair<int, int>{-1, -1};
}

TEST_F(GuiWindowTest, AWindowResizedRightAfterARestackKeepsItsNewSize)
{
    gui_window *under = make("Under", "Under", 40, 60, 200, 120);
    gui_window *over = make("Over", "Over", 80, 90, 200, 120);
    ASSERT_EQ(known_size(under), (std::pair<int, int>{200, 120}));
    /* Brought in front: the server tells of the restack with the size the
     * window has then. The notice has come in when the other window is
     * brought in front again, and nothing is dispatched before the resize. */
    gui_window_set(under, kGwRestack, 0);
    XSync(gui_globals.display, False);
    gui_window_set(over, kGwRestack, 0);
    const std::int16_t smaller[2] = {150, 100};
    gui_window_set(under, kGwSize, reinterpret_cast<std::intptr_t>(smaller));
    XSync(gui_globals.display, False);
    pump(100);
    /* The notice of the restack, older than the resize, must not give the
     * window its former size back. */
    EXPECT_EQ(known_size(under), (std::pair<int, int>{150, 100}));
    Window root;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(gui_globals.display, gui_window_x_window(under, GuiWindowPart::Shell), &root, &x, &y,
                             &width, &height, &border, &depth));
    EXPECT_EQ(width, 150u);
    EXPECT_EQ(height, 100u);
}

TEST_F(GuiWindowTest, ResizingAWindowShownEarlierLeavesTheOtherWindowsNoticesParked)
{
    pointer_where_windows_open();
    constexpr int kWindows = 16;
    const std::vector<int> queued = show_windows_undispatched(made_, kWindows);
    /* The first window's notices stand parked with all the others: its
     * own go back before its geometry changes, and only they. */
    const std::int16_t smaller[2] = {100, 60};
    gui_window_set(made_.front(), kGwSize, reinterpret_cast<std::intptr_t>(smaller));
    XSync(gui_globals.display, False);
    const int after = queued_events();
    EXPECT_LE(after, queued.front() + 8) << "the other windows' notices came back to Xlib's queue";

    const std::vector<XEvent> &seen = dispatch_noting();
    EXPECT_EQ(shell_maps(seen, made_), kWindows) << "each shell's mapping reaches the dispatch";
    EXPECT_TRUE(in_server_order(seen)) << "the notices came out of order";
    EXPECT_EQ(known_size(made_.front()), (std::pair<int, int>{100, 60}));
}

TEST_F(GuiWindowTest, AWindowHiddenAndShownAgainAtItsPlaceLeavesItsNoticesParked)
{
    pointer_where_windows_open();
    /* A palette is hidden and shown again at its place on each page
     * opened, its place and size given again each time, with nothing
     * dispatched between the pages. */
    gui_window *w = make("Palette", "Palette", 50, 70, 200, 40);
    const std::int16_t at[2] = {50, 70};
    const std::int16_t size[2] = {200, 40};
    constexpr int kPages = 16;
    std::vector<int> queued;
    for (int i = 0; i < kPages; ++i) {
        gui_window_set(w, kGwMapped, 0);
        gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(at));
        gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
        XSync(gui_globals.display, False);
        queued.push_back(queued_events());
        gui_window_set(w, kGwMapped, 1);
    }
    /* Xt asks for no new geometry: the notices the window gathered while
     * hidden and shown would come back to Xlib's queue at each page, more
     * each time, and the next parking would take them all again. */
    EXPECT_LE(queued.back(), queued.front() + 8) << "the window's parked notices came back to Xlib's queue";

    const std::vector<XEvent> &seen = dispatch_noting();
    EXPECT_EQ(shell_maps(seen, {w}), kPages) << "each showing's mapping reaches the dispatch";
    EXPECT_TRUE(in_server_order(seen)) << "the notices came out of order";
    int x = 0, y = 0;
    Window child = None;
    ASSERT_TRUE(XTranslateCoordinates(gui_globals.display, shell_of(w), gui_globals.root, 0, 0, &x, &y, &child));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 70);
}

gui_window *shown_again = nullptr;

TEST_F(GuiWindowTest, AWindowShownAgainFromItsOwnExposeEndsShownWithItsInputSelected)
{
    gui_window *again = make("Again", "Again", 90, 90, 160, 100, false);
    /* The repaint of the expose that the showing waits for shows the
     * window again, as the Window Manager's does of a window not yet
     * marked shown: the inner showing leaves the mapping, the input and
     * the floaters to the outer one. */
    shown_again = again;
    int inner = 0;
    static int *inner_seen = nullptr;
    inner_seen = &inner;
    window_calls().after_update = [](gui_window *w) {
        if (w != shown_again)
            return;
        gui_window_set(w, kGwMapped, 1);
        /* The rest of the repaint sees the window shown. */
        *inner_seen += gui_window_get(w, kGwMapped) == 1;
    };
    gui_window_set(again, kGwMapped, 1);
    window_calls().after_update = nullptr;
    XSync(gui_globals.display, False);
    EXPECT_GE(inner, 1) << "no repaint showed the window again, or it was not shown after";
    EXPECT_EQ(gui_window_get(again, kGwMapped), 1);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(gui_globals.display, gui_window_x_window(again, GuiWindowPart::Drawable), &a));
    EXPECT_EQ(a.map_state, IsViewable);
    const long input = ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | ExposureMask;
    EXPECT_EQ(a.your_event_mask & input, input) << "the window's input was not selected";
}

/* Our shells as the server stacks them, bottom first. */
std::vector<Window> shells_stacked(const std::vector<gui_window *> &windows)
{
    Display *d = gui_globals.display;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> order;
    if (!XQueryTree(d, gui_globals.root, &root, &parent, &children, &count))
        return order;
    for (unsigned i = 0; i < count; ++i)
        for (gui_window *w : windows)
            if (children[i] == gui_window_x_window(w, GuiWindowPart::Shell))
                order.push_back(children[i]);
    if (children)
        XFree(children);
    return order;
}

TEST_F(GuiWindowTest, DocumentsShownUnderFloatersGoUnderThemWithoutRaisingThem)
{
    for (int floaters : {1, 2}) {
        SCOPED_TRACE(std::to_string(floaters) + " floaters");
        std::vector<gui_window *> all;
        for (int i = 0; i < floaters; ++i) {
            gui_window *f = make("Floater", "Floater", 50 + 30 * i, 71, 206, 44, false);
            gui_window_set(f, kGwFloating, 1);
            gui_window_set(f, kGwMapped, 1);
            all.push_back(f);
        }
        XSync(gui_globals.display, False);
        pump(100);
        const std::vector<Window> floatersStacked = shells_stacked(all);
        ASSERT_EQ(floatersStacked.size(), static_cast<std::size_t>(floaters));
        /* Pages of a model, each opened at the same place, over the
         * floaters' own. */
        std::vector<Window> expected;
        for (int page = 0; page < 4; ++page) {
            x_requests_reset();
            window_calls().updates.clear();
            gui_window *doc = make("Page", "Page", 50, 82, 501, 301);
            all.push_back(doc);
            /* Mapped on top, each page covered the floaters, which were
             * raised back over it. */
            EXPECT_EQ(x_requests().raises, 0) << "page " << page;
            /* The page's first update is its whole canvas, as when it was
             * mapped on top, not the canvas less the floaters' corners,
             * which the program updates slowly with its every change. */
            const auto first = std::find_if(window_calls().updates.begin(), window_calls().updates.end(),
                                            [doc](const WindowCalls::Update &u) { return u.window == doc; });
            ASSERT_NE(first, window_calls().updates.end()) << "page " << page;
            EXPECT_EQ(first->rect, (std::array<int, 4>{0, 0, 501, 301})) << "page " << page;
            expected.push_back(gui_window_x_window(doc, GuiWindowPart::Shell));
            std::vector<Window> stacked = expected;
            stacked.insert(stacked.end(), floatersStacked.begin(), floatersStacked.end());
            EXPECT_EQ(shells_stacked(all), stacked) << "page " << page;
            EXPECT_EQ(gui_window_get(doc, kGwMapped), 1);
        }
        for (gui_window *w : all) {
            gui_window_free(w);
            made_.erase(std::find(made_.begin(), made_.end(), w));
        }
        pump(50);
    }
}

/* Page after page of a model opened under a floater, each question of
 * whether the floaters stood in place walked every window of ours, twice
 * a page. A page opened under them, as foreseen, and questions asked again
 * with nothing changed since, walk none; a change that moves no window is
 * still seen: a document made a floater is raised over the other documents
 * at the next question. */
TEST_F(GuiWindowTest, AskingAgainWhetherTheFloatersStandInPlaceWalksNoWindowUntilOneChanges)
{
    gui_window *floater = make("Floater", "Floater", 50, 71, 206, 44, false);
    gui_window_set(floater, kGwFloating, 1);
    gui_window_set(floater, kGwMapped, 1);
    std::vector<gui_window *> all{floater};
    constexpr int kPages = 24;
    for (int page = 0; page < kPages; ++page)
        all.push_back(make("Page", "Page", 66 - 8 * (page % 8), 98 - 8 * (page % 8), 201, 101));
    gui_window *last = make("Page", "Page", 10, 42, 201, 101, false);
    all.push_back(last);
    x_requests_reset();
    gui_window_set(last, kGwMapped, 1);
    for (int i = 0; i < 4; ++i)
        gui_window_update_floaters();
    EXPECT_LT(x_requests().realized, kPages) << "windows walked";
    XSync(gui_globals.display, False);
    pump(50);
    EXPECT_EQ(x_requests().raises, 0);
    std::vector<Window> stacked = shells_stacked(all);
    ASSERT_EQ(stacked.size(), all.size());
    EXPECT_EQ(stacked.back(), shell_of(floater));
    EXPECT_EQ(stacked[stacked.size() - 2], shell_of(last)) << "the last page right under the floater";

    gui_window *oldest = all[1];
    gui_window_set(oldest, kGwFloating, 1);
    gui_window_update_floaters();
    XSync(gui_globals.display, False);
    pump(50);
    stacked = shells_stacked(all);
    ASSERT_EQ(stacked.size(), all.size());
    /* Both over the documents, in the order of the window list: the
     * document, made after the floater, stands before it there. */
    EXPECT_EQ(stacked.back(), shell_of(oldest)) << "the new floater over the documents";
    EXPECT_EQ(stacked[stacked.size() - 2], shell_of(floater));
    gui_window_set(oldest, kGwFloating, 0);
}

class GuiControlTest : public GuiWindowTest {};

int motif(gui_control *c, const char *resource)
{
    int v = 0;
    XtVaGetValues(c->widget, resource, &v, nullptr);
    return v;
}

TEST_F(GuiControlTest, ControlsAreMotifWidgetsNamedAfterTheirTitles)
{
    gui_window *w = make("Controls", "Controls", 60, 60, 300, 220);
    Widget canvas = reinterpret_cast<Widget>(gui_window_get(w, kGwWidget));
    gui_control *ok = gui_control_create(w, 0, "OK");
    gui_control *plain = gui_control_create(w, 0, nullptr);
    gui_control *check = gui_control_create(w, 1, "Check");
    gui_control *radio = gui_control_create(w, 2, "Radio");
    gui_control *none = gui_control_create(w, 5, "None");
    EXPECT_EQ(XtNameToWidget(canvas, "OK"), ok->widget);
    EXPECT_EQ(XtNameToWidget(canvas, "pushButton"), plain->widget);
    EXPECT_EQ(XtNameToWidget(canvas, "Check"), check->widget);
    EXPECT_EQ(XtNameToWidget(canvas, "Radio"), radio->widget);
    EXPECT_EQ(none->widget, nullptr);
    EXPECT_EQ(gui_control_get(none, kGcKind), 5);
    gui_control_set(none, kGcValue, 3);
    EXPECT_EQ(gui_control_get(none, kGcValue), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(gui_control_get(ok, kGcTitle)), "OK");

    gui_control_set(check, kGcValue, 1);
    EXPECT_EQ(gui_control_get(check, kGcValue), 1);
    EXPECT_TRUE(XmToggleButtonGetState(check->widget));
    unsigned char indicator = 0;
    XtVaGetValues(radio->widget, XmNindicatorType, &indicator, nullptr);
    EXPECT_EQ(indicator, XmONE_OF_MANY);

    const std::int16_t zero[2] = {0, 0};
    gui_control_set(ok, kGcSize, reinterpret_cast<std::intptr_t>(zero));
    const std::int16_t *size = reinterpret_cast<const std::int16_t *>(gui_control_get(ok, kGcSize));
    EXPECT_EQ(size[0], 1);
    EXPECT_EQ(size[1], 1);
    Dimension width = 0, height = 0;
    XtVaGetValues(ok->widget, XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);

    const std::uintptr_t word = gui_control_get(ok, kGcMacControl);
    gui_control_set(ok, kGcKind, 99);
    constexpr unsigned kUnlistedAttribute = 8;
    gui_control_set(ok, kUnlistedAttribute, 99);
    gui_control_set(ok, kGcPartHit, 99);
    EXPECT_EQ(static_cast<std::uintptr_t>(gui_control_get(ok, kGcMacControl)), word) << "4, 8 and 9 change nothing";
    EXPECT_EQ(gui_control_get(ok, kGcPartHit), 10);
    EXPECT_EQ(gui_control_get(check, kGcPartHit), 11);

    /* Highlighting follows the enabled bytes. */
    gui_control_set(check, kGcEnabled, 0);
    gui_window_set(w, kGwHighlight, 1);
    EXPECT_TRUE(XtIsSensitive(ok->widget));
    EXPECT_FALSE(XtIsSensitive(check->widget));
}

TEST_F(GuiControlTest, ScrollBarValuesRoundTripAndTheThumbStaysVisible)
{
    gui_window *w = make("Scroll", "Scroll", 60, 60, 10, 100);
    gui_control *bar = gui_control_create(w, 3, nullptr);
    const std::int16_t at[2] = {0, 0}, size[2] = {148, 16};
    gui_control_set(bar, kGcPosition, reinterpret_cast<std::intptr_t>(at));
    gui_control_set(bar, kGcSize, reinterpret_cast<std::intptr_t>(size));
    gui_control_set(bar, kGcManaged, 1);
    /* L = 100, a Mac range of 0 to 10000 in a window 10 pixels wide: the
     * slider is 12 x 10 000 000 / 100. */
    gui_control_set(bar, kGcMaximum, 10000);
    EXPECT_EQ(motif(bar, XmNsliderSize), 1200000);
    EXPECT_EQ(motif(bar, XmNmaximum), 10000000 + 1200000);
    EXPECT_EQ(gui_control_get(bar, kGcMaximum), 10000);

    for (int v : {-5, -1, 0, 7, 9999, -32768, 32767}) {
        gui_control_set(bar, kGcValue, v);
        EXPECT_EQ(gui_control_get(bar, kGcValue), v) << v;
        EXPECT_EQ(motif(bar, XmNvalue), v * 1000) << v;
    }
    EXPECT_EQ(gui_control_get(bar, kGcMinimum), -32768) << "a value below the minimum lowered it";
    EXPECT_EQ(gui_control_get(bar, kGcMaximum), 32767) << "a value above the maximum raised it";
    gui_control_set(bar, kGcMinimum, -50);
    EXPECT_EQ(gui_control_get(bar, kGcMinimum), -50);
    EXPECT_GE(gui_control_get(bar, kGcValue), -50);
}

TEST_F(GuiControlTest, TheThumbRuleHoldsPastThirtyTwoBits)
{
    /* L = 1000 and S = 4 295 000 (a window 4 295 pixels wide): L x S is
     * 2^32 + 32 704, so a 32-bit product would read 0 over a range of
     * 10 000 000 and enlarge the slider; the true quotient is 429. */
    gui_window *w = make("Wide", "Wide", 0, 0, 4295, 50, false);
    gui_control *bar = gui_control_create(w, 3, nullptr);
    const std::int16_t size[2] = {1048, 16};
    gui_control_set(bar, kGcSize, reinterpret_cast<std::intptr_t>(size));
    gui_control_set(bar, kGcMaximum, 10000);
    EXPECT_EQ(motif(bar, XmNsliderSize), 4295000);
}

TEST_F(GuiControlTest, ClicksOnTheArrowsGiveTheirParts)
{
    gui_window *w = make("Arrows", "Arrows", 100, 100, 200, 200);
    gui_control *bar = gui_control_create(w, 4, nullptr);
    const std::int16_t at[2] = {100, 10}, size[2] = {16, 150};
    gui_control_set(bar, kGcPosition, reinterpret_cast<std::intptr_t>(at));
    gui_control_set(bar, kGcSize, reinterpret_cast<std::intptr_t>(size));
    gui_control_set(bar, kGcMaximum, 100);
    gui_control_set(bar, kGcValue, 50);
    gui_control_set(bar, kGcManaged, 1);
    XSync(gui_globals.display, False);
    pump(100);
    Display *d = own_display();
    auto click = [&](int y) {
        Window child;
        int rx = 0, ry = 0;
        XTranslateCoordinates(gui_globals.display, XtWindow(bar->widget), DefaultRootWindow(gui_globals.display), 8,
                              y, &rx, &ry, &child);
        XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        pump(80);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        pump(80);
    };
    input_calls().window_mice.clear();
    click(149 - 5); /* the bottom arrow */
    EXPECT_EQ(gui_control_get(bar, kGcPartHit), 21);
    click(5); /* the top arrow */
    EXPECT_EQ(gui_control_get(bar, kGcPartHit), 20);
    ASSERT_GE(input_calls().window_mice.size(), 2u) << "each click was posted as a press and a release";
    EXPECT_EQ(input_calls().window_mice.front().window, w);
}

} // namespace
} // namespace lorvo_test
