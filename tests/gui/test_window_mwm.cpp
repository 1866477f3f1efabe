/* GUI windows under the Motif window manager: titles in ISO 8859-1,
 * iconifying and WM_STATE (the whole application with the window that
 * holds its menus), the decorations of the Motif hints, floating
 * windows kept above documents, the PRIMARY selection of attribute 34, and
 * a picture of a window with its controls. */
#include <gtest/gtest.h>

#include "tests/common/test_support.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/gui/scrap_test_support.h"
#include "tests/gui/window_manager_spy.h"
#include "toolbox/gui/window_x.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/MessageB.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace lorvo_test {
namespace {

// Fixture that starts the application anew for each test. Windows come from make(), which records
// them in made_ for TearDown. mwm is a separate process that answers in its own time, so the tests
// ask through the toolkit and then poll with until() before they compare what the X server holds.
class MwmWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configure_for_start_up();
        ASSERT_TRUE(start_scrap_app("X11_MWM"));
        // The tests rely on mwm's frames and WM_STATE. A fatal failure here makes gtest skip the
        // test body, though TearDown still runs.
        ASSERT_TRUE(gui_globals.flags & kGuiFlagMotifWm) << "mwm runs on this display";
        // Start-up may already have recorded calls; clearing them here lets a test count only its
        // own.
        window_calls() = WindowCalls{};
    }
    void TearDown() override
    {
        // gtest runs this even after a fatal assertion has left the test early, which is why the
        // windows are freed from made_ and not at the end of each test.
        for (gui_window *w : made_)
            gui_window_free(w);
        pump(50);
    }
    gui_window *make(const char *title, int h, int v, int width, int height, std::uint32_t kind = 16 | 32 | 64 | 0x8000,
                     int floating = 0)
    {
        // The setters take an intptr_t, so title, size and position go in as addresses. Size is
        // width then height, position is h then v. Mapping comes last, so that the kind, title and
        // geometry are already set when mwm first sees the window.
        gui_window *w = gui_window_create(title, 0, 0, 0);
        made_.push_back(w);
        gui_window_set(w, kGwKind, kind);
        gui_window_set(w, kGwFloating, floating);
        gui_window_set(w, kGwTitle, reinterpret_cast<std::intptr_t>(title));
        const std::int16_t size[2] = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
        gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
        const std::int16_t at[2] = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)};
        gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(at));
        gui_window_set(w, kGwMapped, 1);
        // EXPECT and not ASSERT, since gtest's fatal assertions need a function returning void.
        // The window is therefore returned even when no frame came, and a test that depends on the
        // frame can assert it itself.
        EXPECT_TRUE(until([&] { return w->frame != None; })) << "waited for mwm to frame \"" << title << "\"";
        return w;
    }
    /* Runs the loop until done(), ten seconds at most; whether it held. */
    template <class F> static bool until(F done)
    {
        // 500 rounds of 20 ms give the ten seconds. XSync comes first so that the server has
        // handled our requests and their events can be read by the pump that follows. The
        // condition is tested after the pump, so the loop runs at least once even if it already
        // held.
        for (int i = 0; i < 500; ++i) {
            XSync(gui_globals.display, False);
            pump(20);
            if (done())
                return true;
        }
        return false;
    }
    // Reads the state that the window manager keeps in WM_STATE on the shell window. It returns -1
    // when there is no such property yet, which equals neither NormalState (1) nor IconicState
    // (3), so until() simply keeps waiting.
    static long wm_state(gui_window *w)
    {
        Display *d = gui_globals.display;
        const Atom state = XInternAtom(d, "WM_STATE", False);
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long value = -1;
        // A missing property still returns Success, with a count of 0, hence the test of count.
        // Xlib hands over 32-bit items as an array of long, even where long has 64 bits, so the
        // cast must be to long and not to a 32-bit type.
        if (XGetWindowProperty(d, gui_window_x_window(w, GuiWindowPart::Shell), state, 0, 2, False, state, &type,
                               &format, &count, &after, &data) == Success &&
            data && count >= 1)
            value = reinterpret_cast<long *>(data)[0];
        if (data)
            XFree(data);
        return value;
    }
    // XQueryTree lists children from the bottom up, so a greater index means higher on the screen.
    // Only direct children of the root are found: under mwm that is the frame, not the shell. For
    // another window the result is -1, which compares as below everything.
    static int stacking_index(Window top)
    {
        Display *d = gui_globals.display;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
        int at = -1;
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == top)
                at = static_cast<int>(i);
        if (children)
            XFree(children);
        return at;
    }
    std::vector<gui_window *> made_;
};

TEST_F(MwmWindowTest, TitlesAreIso88591UnderMwm)
{
    // The title goes in with byte 8E, the e acute of Mac Roman, and must reach the window's name
    // as E9, the same letter in ISO 8859-1.
    gui_window *w = make("Caf\x8E", 30, 40, 200, 100);
    char *name = nullptr;
    ASSERT_TRUE(XFetchName(gui_globals.display, gui_window_x_window(w, GuiWindowPart::Shell), &name));
    EXPECT_STREQ(name, "Caf\xE9");
    XFree(name);
}

TEST_F(MwmWindowTest, IconifyingSetsWmStateAndIsReported)
{
    gui_window *w = make("Iconic", 60, 60, 200, 120);
    // make() waits only for the frame. Waiting for NormalState as well makes sure the later change
    // to IconicState starts from a known state.
    ASSERT_TRUE(until([&] { return wm_state(w) == NormalState; }));
    gui_window_set(w, kGwIconify, 1);
    EXPECT_TRUE(until([&] { return wm_state(w) == IconicState; }));
    // WM_STATE is read from the server, while this attribute is the toolkit's own knowledge, which
    // follows through events; each needs its own wait.
    EXPECT_TRUE(until([&] { return gui_window_get(w, kGwIconify) == 1; }));
    // Exactly one report for one change: a second (w, 1) entry would fail here as surely as none.
    EXPECT_EQ(std::count(window_calls().iconified.begin(), window_calls().iconified.end(), std::make_pair(w, 1)), 1);
    gui_window_set(w, kGwIconify, 0);
    EXPECT_TRUE(until([&] { return wm_state(w) == NormalState; }));
    EXPECT_TRUE(until([&] { return gui_window_get(w, kGwMapped) == 1; }));
    EXPECT_EQ(window_calls().iconified.back(), std::make_pair(w, 0));
}

/* Where an X window stands on the root window, and whether it shows. */
struct RootPlace {
    bool viewable = false;
    int y = 0, height = 0;
};

// A window that is None or whose attributes can't be read gives the defaults: not viewable, zero
// place and height. IsViewable requires all ancestors to be mapped too, so a menu bar counts as
// hidden once its shell is unmapped, even if the bar itself stays mapped. The y is in root
// coordinates, so places of different windows can be compared.
RootPlace root_place(Window window)
{
    RootPlace p;
    Display *d = gui_globals.display;
    XWindowAttributes a{};
    if (window == None || !XGetWindowAttributes(d, window, &a))
        return p;
    p.viewable = a.map_state == IsViewable;
    p.height = a.height;
    int x = 0;
    Window child = None;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &p.y, &child);
    return p;
}

TEST_F(MwmWindowTest, AWindowsOwnMenuBarGoesAndComesBackWithTheWindow)
{
    gui_window *w = make("Own bar", 80, 80, 240, 120);
    gui_window_set(w, kGwMenuBarShown, 1);
    ASSERT_EQ(gui_window_get(w, kGwHasMenuBar), 1) << "the window has its own bar";
    const Window bar = gui_window_x_window(w, GuiWindowPart::MenuBar);
    ASSERT_NE(bar, static_cast<Window>(None));
    ASSERT_TRUE(until([&] { return root_place(bar).viewable; })) << "waited for the bar to show";

    gui_window_set(w, kGwIconify, 1);
    ASSERT_TRUE(until([&] { return wm_state(w) == IconicState; })) << "waited for the window to be iconified";
    EXPECT_FALSE(root_place(bar).viewable) << "the bar went with its window";
    EXPECT_EQ(gui_window_get(w, kGwHasMenuBar), 1) << "and is still the window's";

    gui_window_set(w, kGwIconify, 0);
    EXPECT_TRUE(until([&] { return wm_state(w) == NormalState && root_place(bar).viewable; }))
        << "waited for the window to come back with its bar";
    /* In its place: at the top of the shell, the content right below. */
    const RootPlace shell = root_place(gui_window_x_window(w, GuiWindowPart::Shell));
    const RootPlace b = root_place(bar), canvas = root_place(gui_window_x_window(w, GuiWindowPart::Canvas));
    EXPECT_EQ(b.y, shell.y);
    EXPECT_GT(b.height, 0);
    EXPECT_EQ(canvas.y, b.y + b.height);
    // The content keeps the 120 it was made with: the bar adds to the shell's height and takes
    // nothing from the canvas. With a bar 30 high at y 100, the canvas would run from 130 to 250.
    EXPECT_EQ(canvas.height, 120);
}

/* The application's menus in the bar of one window (the menu-bar
 * target): iconifying that window iconifies the application, every
 * window of it, as the menus go with it; restoring any of its windows
 * brings the whole application back, the menus' bar with its window. A
 * window without a bar iconifies alone. */
TEST_F(MwmWindowTest, TheApplicationIconifiesWithTheWindowThatHoldsItsMenus)
{
    gui_window *holder = make("Menus", 80, 80, 240, 120);
    gui_window *plain = make("Plain", 420, 80, 200, 100);
    // The window gets its bar first and is then named as the one that holds the application's
    // menus; the plain window has neither.
    gui_window_set(holder, kGwMenuBarShown, 1);
    gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(holder));
    ASSERT_EQ(gui_window_get(holder, kGwHasMenuBar), 1) << "the window has its own bar";
    const Window bar = gui_window_x_window(holder, GuiWindowPart::MenuBar);
    ASSERT_TRUE(until([&] {
        return root_place(bar).viewable && wm_state(holder) == NormalState && wm_state(plain) == NormalState;
    })) << "waited for both windows and the bar to show";

    // Both rounds iconify through the holder and differ in the window that is restored. The second
    // round relies on the first having brought everything back.
    struct Case {
        const char *what;
        gui_window *restored;
    };
    for (const Case &c : {Case{"the window that holds the menus restored", holder},
                          Case{"another window restored", plain}}) {
        SCOPED_TRACE(c.what);
        gui_window_set(holder, kGwIconify, 1);
        EXPECT_TRUE(until([&] { return wm_state(holder) == IconicState && wm_state(plain) == IconicState; }))
            << "waited for every window of the application to be iconified";
        EXPECT_FALSE(root_place(bar).viewable) << "the bar went with its window";
        gui_window_set(c.restored, kGwIconify, 0);
        EXPECT_TRUE(until([&] {
            return wm_state(holder) == NormalState && wm_state(plain) == NormalState && root_place(bar).viewable;
        })) << "waited for every window to come back, the menus' bar with its window";
        // WM_STATE can change before the toolkit has handled the events. Waiting for its own
        // attributes too lets the next iconify request start from a settled state.
        EXPECT_TRUE(until([&] { return gui_window_get(holder, kGwMapped) == 1 && gui_window_get(plain, kGwMapped) == 1; }))
            << "waited for both windows to be known shown";
    }

    gui_window_set(plain, kGwIconify, 1);
    ASSERT_TRUE(until([&] { return gui_window_get(plain, kGwIconify) == 1; }))
        << "waited for the window without a bar to be known iconified";
    EXPECT_EQ(wm_state(holder), NormalState) << "the window that holds the menus stays";
    EXPECT_FALSE(gui_globals.flags & kGuiFlagMenuBarFloats) << "the application is not iconified";
    EXPECT_TRUE(root_place(bar).viewable);
}

TEST_F(MwmWindowTest, TheMotifHintsDecideTheFrame)
{
    gui_window *grow = make("Grow", 20, 300, 200, 100);
    // All three have the same 200 by 100 content, so differences come from the kind alone. This
    // one leaves out 32 and so loses the resize handles; the next has no bits at all and so no
    // title bar. What the frame's width exceeds 200 by is the two side borders: a frame 216 wide
    // would have 16 of border.
    gui_window *fixed = make("Fixed", 300, 300, 200, 100, 16 | 64 | 0x8000);
    gui_window *bare = make("Bare", 300, 500, 200, 100, 0);
    ASSERT_NE(grow->frame, None);
    ASSERT_NE(fixed->frame, None);
    /* Resize handles widen mwm's border; no title bar lowers the content
     * to the border alone. */
    EXPECT_GT(grow->frame_geometry[2] - 200, fixed->frame_geometry[2] - 200);
    EXPECT_GT(grow->content_offset[0], bare->content_offset[0]);
    EXPECT_GT(fixed->content_offset[0], bare->content_offset[0]);
}

TEST_F(MwmWindowTest, FloatingWindowsStayAboveDocumentsAfterARestack)
{
    gui_window *a = make("Document A", 40, 40, 200, 150);
    gui_window *b = make("Document B", 80, 80, 200, 150);
    gui_window *palette = make("Palette", 120, 120, 100, 100, 16, 2);
    // Restacking with 0 brings a document to the front of the documents, not of all windows. From
    // the bottom up the order becomes B, A, palette here, and A, B, palette after the second
    // restack.
    gui_window_set(a, kGwRestack, 0);
    EXPECT_TRUE(until([&] { return stacking_index(a->frame) > stacking_index(b->frame); }))
        << "waited for A restacked above B";
    EXPECT_GT(stacking_index(palette->frame), stacking_index(a->frame));
    EXPECT_GT(stacking_index(a->frame), stacking_index(b->frame)) << "A came to the front of the documents";
    gui_window_set(b, kGwRestack, 0);
    EXPECT_TRUE(until([&] { return stacking_index(b->frame) > stacking_index(a->frame); }))
        << "waited for B restacked above A";
    EXPECT_GT(stacking_index(palette->frame), stacking_index(b->frame));
    // On the screen the palette is above B, yet the head of the window list is the front document.
    EXPECT_EQ(gui_globals.window_list, b);
}

/* A click on a document behind makes mwm raise that document's frame
 * itself, with no request of ours: the palette must come back above it. */
TEST_F(MwmWindowTest, FloatingWindowStaysAboveADocumentMwmRaisesOnAClick)
{
    gui_window *a = make("Document A", 40, 40, 240, 180);
    gui_window *b = make("Document B", 160, 140, 240, 180);
    gui_window *palette = make("Palette", 300, 60, 80, 120, 16, 2);
    // Puts B behind A, so that the click below has something to raise.
    gui_window_set(a, kGwRestack, 0);
    ASSERT_TRUE(until([&] { return stacking_index(a->frame) > stacking_index(b->frame); }))
        << "waited for A restacked above B";
    /* A point of B's content that neither A nor the palette covers. */
    int rx = 0, ry = 0;
    Window child;
    // The server does the conversion, so the frame's border and title are accounted for. Counting
    // from the positions given to make(), the point is 160+200, 140+150, or 360, 290: right of and
    // below A, which ends at 280, 220, and below the palette, which ends at 180.
    XTranslateCoordinates(gui_globals.display, gui_window_x_window(b, GuiWindowPart::Canvas),
                          DefaultRootWindow(gui_globals.display), 200, 150, &rx, &ry, &child);
    int status = 0;
    // xdotool clicks with the display's own pointer, so the press reaches mwm like a user's. A
    // restack through the toolkit would not test this path.
    run_command(std::string("DISPLAY=") + DisplayString(gui_globals.display) + " xdotool mousemove " +
                    std::to_string(rx) + " " + std::to_string(ry) + " click 1 2>&1",
                &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(until([&] { return stacking_index(b->frame) > stacking_index(a->frame); }))
        << "mwm raised the clicked document";
    // Both comparisons must hold in the same round. The palette's return follows mwm's raise, so
    // there may be a moment when B is on top.
    EXPECT_TRUE(until([&] {
        return stacking_index(palette->frame) > stacking_index(b->frame) &&
               stacking_index(palette->frame) > stacking_index(a->frame);
    })) << "waited for the palette back above both documents";
}

/* The window under the root that holds a client window: its frame. */
Window frame_of(Window w)
{
    Display *d = gui_globals.display;
    // Climbs from parent to parent until the next step would be the root, since stacking_index()
    // knows only the root's children. A window that was not reparented is returned itself, and
    // None is returned if the tree can't be read.
    for (;;) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return w;
        w = parent;
    }
}

// Carries data between the test and its timer, which is started with a null argument. The two
// indexes stay -1 until they are measured. The function pointer is needed because stacking_index()
// is a protected member of the fixture, which a free function can't name.
struct BoxStacking {
    gui_window *document = nullptr;
    gui_window *palette = nullptr;
    int box = -1, floater = -1;
    int steps = 0;
    int (*index)(Window) = nullptr;
};
BoxStacking g_box_stacking;

/* While the box is up, a document comes to the front (which raises the
 * floaters again); then the stacking is read and the box answered. */
void restack_under_the_box(void *, std::uintptr_t)
{
    BoxStacking &b = g_box_stacking;
    Widget box = XtNameToWidget(gui_globals.app_shell, "*messageBox");
    // Runs twice. The first call restacks the document and sets the timer again, which leaves mwm
    // time to act while the box stays up; the second call measures.
    if (b.steps++ == 0) {
        gui_window_set(b.document, kGwRestack, 0);
        gui_app_add_timer_entry(400, restack_under_the_box, nullptr);
        return;
    }
    XSync(gui_globals.display, False);
    // The message box is a child of its dialog shell, and it is the shell's window that mwm
    // frames. If the box is not found or not realized, the index stays -1 and the test's assertion
    // reports it.
    if (box && XtIsRealized(XtParent(box)))
        b.box = b.index(frame_of(XtWindow(XtParent(box))));
    b.floater = b.index(b.palette->frame);
    // Answers the box as its OK button would, so that gui_message() can return to the test.
    XmAnyCallbackStruct cbs{};
    cbs.reason = XmCR_OK;
    if (box)
        XtCallCallbacks(box, XmNokCallback, &cbs);
}

/* A message box left under a floating window would leave the user before
 * a program that waits for an answer it does not show. */
TEST_F(MwmWindowTest, AMessageBoxStaysAboveFloatingWindows)
{
    g_box_stacking = BoxStacking{};
    g_box_stacking.document = make("Document", 40, 40, 300, 200);
    g_box_stacking.palette = make("Palette", 60, 60, 400, 300, 16, 2);
    g_box_stacking.index = &stacking_index;
    ASSERT_TRUE(until([] {
        return stacking_index(g_box_stacking.palette->frame) > stacking_index(g_box_stacking.document->frame);
    })) << "waited for the palette above the document";
    // The timer must be set before the message, because gui_message() does not return until the
    // box is answered and only the timer answers it.
    gui_app_add_timer_entry(300, restack_under_the_box, nullptr);
    gui_message("Note", "read me");
    // Rules out -1 in both indexes first; otherwise a box at 5 would pass against a palette that
    // was never found.
    ASSERT_GE(g_box_stacking.box, 0) << "the box was on the screen";
    ASSERT_GE(g_box_stacking.floater, 0);
    EXPECT_GT(g_box_stacking.box, g_box_stacking.floater);
}

TEST_F(MwmWindowTest, AttributeThirtyFourPublishesPrimary)
{
    const char text[] = "picked text";
    // The third argument is the length in bytes: 6 of "picked text" publishes "picked", without
    // reading on to the terminating zero.
    gui_app_set(kGaPrimary, reinterpret_cast<std::intptr_t>(text), 6);
    EXPECT_TRUE(app_owns("PRIMARY")) << "under mwm the caret selection is PRIMARY";
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "primary"}), "picked");

    // Now the other direction: xclip owns PRIMARY, and the attribute must return its text and not
    // what the application published before. With -quiet, xclip stays in the foreground, so the
    // pid remains the owner's until stop_client().
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "primary"}, "from X", "PRIMARY");
    pump(50);
    std::uint32_t length = 0;
    EXPECT_STREQ(reinterpret_cast<const char *>(gui_app_get(kGaPrimary, reinterpret_cast<std::intptr_t>(&length))), "from X");
    EXPECT_EQ(length, 6u);
    stop_client(pid);
}

TEST_F(MwmWindowTest, FocusReachesTheWindowManager)
{
    /* A window that maps takes the focus; the first delivery wakes the
     * scrap, which takes the caret selection. */
    gui_globals.flags &= ~kGuiFlagOwnsScrap;
    // Cleared before the window is made, because mapping it is what brings the focus.
    input_calls().focus.clear();
    gui_window *w = make("Focus", 200, 200, 150, 100);
    EXPECT_EQ(gui_globals.focus_widget, gui_window_shell(w));
    ASSERT_FALSE(input_calls().focus.empty());
    EXPECT_EQ(input_calls().focus.back(), w);
    EXPECT_TRUE(gui_globals.flags & kGuiFlagOwnsScrap);
    /* Again from its canvas while it is the highlighted window and the
     * caret was owned: nothing new for the Window Manager. */
    const std::size_t seen = input_calls().focus.size();
    // Called directly, as if the canvas had received the focus. The count taken just before must
    // not grow.
    gui_window_focus_callback(reinterpret_cast<Widget>(gui_window_get(w, kGwWidget)), nullptr, nullptr);
    EXPECT_EQ(input_calls().focus.size(), seen);
}

TEST_F(MwmWindowTest, AnActivationDelayDeliversTheFocusLater)
{
    gui_window *w = make("Delayed", 220, 220, 150, 100);
    // Takes away the highlight and, below, the ownership of the scrap; with both in place a focus
    // callback delivers nothing new, as the previous test shows. The delay is set only after
    // make(), so it does not hold back the focus that came with mapping.
    gui_window_set(w, kGwHighlight, 0);
    gui_globals.activate_delay = 150;
    input_calls().focus.clear();
    gui_globals.flags &= ~kGuiFlagOwnsScrap;
    gui_window_focus_callback(gui_window_shell(w), nullptr, nullptr);
    EXPECT_TRUE(input_calls().focus.empty()) << "not at once";
    EXPECT_TRUE(until([] { return !input_calls().focus.empty(); })) << "waited for the delayed focus";
    // The delay is global and would outlast this test. It is reset before the next fatal
    // assertion, which could leave the test early.
    gui_globals.activate_delay = 0;
    ASSERT_EQ(input_calls().focus.size(), 1u);
    EXPECT_EQ(input_calls().focus[0], w);
}

TEST_F(MwmWindowTest, APictureOfAWindowWithItsControls)
{
    gui_window *w = make("Controls \x80", 50, 50, 320, 200);
    // The last two entries lie along the edges of the 320 by 200 content: 184+16 reaches the
    // bottom and 304+16 the right side, which leaves a free 16 by 16 corner between them. They
    // have no title, so code that reads the title must allow for null.
    const struct {
        int kind;
        const char *title;
        std::int16_t h, v, width, height;
    } controls[] = {
        {0, "OK", 220, 150, 80, 30}, {0, "Cancel", 120, 150, 80, 30}, {1, "Show grid", 20, 20, 150, 25},
        {2, "Nodes", 20, 50, 150, 25}, {2, "Arcs", 20, 75, 150, 25},  {3, nullptr, 0, 184, 304, 16},
        {4, nullptr, 304, 0, 16, 184},
    };
    for (const auto &c : controls) {
        gui_control *control = gui_control_create(w, c.kind, c.title);
        const std::int16_t at[2] = {c.h, c.v}, size[2] = {c.width, c.height};
        gui_control_set(control, kGcPosition, reinterpret_cast<std::intptr_t>(at));
        gui_control_set(control, kGcSize, reinterpret_cast<std::intptr_t>(size));
        // The maximum goes in first, so that 30 falls within a range that is already set.
        if (c.kind >= 3) {
            gui_control_set(control, kGcMaximum, 100);
            gui_control_set(control, kGcValue, 30);
        }
        if (c.kind == 1)
            gui_control_set(control, kGcValue, 1);
        // The null test must come first, since a std::string can't be built from a null pointer.
        if (c.title && std::string(c.title) == "OK")
            gui_control_set(control, kGcDefault, 1);
        // Managed last, when the control already has its place, size and value.
        gui_control_set(control, kGcManaged, 1);
    }
    gui_window_set(w, kGwHighlight, 1);
    /* The check box is drawn: its area is not one colour. */
    Widget box = XtNameToWidget(reinterpret_cast<Widget>(gui_window_get(w, kGwWidget)), "Show_grid");
    // The lookup has no leading asterisk, so it finds only a direct child of the window's widget;
    // the blank of the title is an underscore in the widget's name.
    ASSERT_NE(box, nullptr);
    // Compares every pixel with the one at the top left and stops at the first that differs. The
    // 150 by 25 matches the control's size in the table. If no image can be had, the answer is
    // false and until() tries again.
    const auto varied = [box] {
        XImage *image = XGetImage(gui_globals.display, XtWindow(box), 0, 0, 150, 25, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long first = XGetPixel(image, 0, 0);
        bool differs = false;
        for (int y = 0; y < 25 && !differs; ++y)
            for (int x = 0; x < 150 && !differs; ++x)
                differs = XGetPixel(image, x, y) != first;
        XDestroyImage(image);
        return differs;
    };
    EXPECT_TRUE(until(varied)) << "waited for the check box drawn";
    /* Kept beside the build for a look with an image viewer. */
    const std::string png = std::string(LORVO_BINARY_DIR) + "/gui_window_controls.png";
    // The crop takes the top left 420 by 300 of the screen, enough for a window whose content
    // starts near 50, 50 and ends near 370, 250, with room for the frame.
    const std::string command = "xwd -silent -root -display " + std::string(DisplayString(gui_globals.display)) +
                                " | convert xwd:- -crop 420x300+0+0 " + png;
    // The shell returns the status of the last command of the pipe, so it is convert's success
    // that is tested.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
} // namespace lorvo_test
