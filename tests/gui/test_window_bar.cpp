/* A window's own menu bar on the X server: the titles go to the bar of the
 * window that the menu-bar target names, the window's content lies below
 * that bar and keeps its size, attribute 17 shows and hides it, and the
 * titles come back to the application's bar when the target does, when it
 * names no window, and when its window goes. Windows are mapped: the suite
 * holds the display's lock. */
#include <gtest/gtest.h>

#include "tests/gui/gui_test_support.h"
#include "tests/gui/scrap_test_support.h"
#include "toolbox/gui/window_x.h"

#include <Xm/CascadeB.h>
#include <Xm/RowColumn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* Where a widget's X window stands on the screen, and whether it is
 * viewable. */
struct Placed {
    // These defaults are also what placed() returns for a nil or unrealized widget, so a height of
    // 0 there means that no window could be measured.
    bool viewable = false;
    int x = 0, y = 0, width = 0, height = 0;
};

Placed placed(Widget w)
{
    Placed p;
    // An unrealized widget has no X window yet, and asking the server about window None would
    // raise a BadWindow error, which by default ends the process.
    if (!w || !XtIsRealized(w))
        return p;
    Display *d = XtDisplay(w);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, XtWindow(w), &a))
        return p;
    // IsViewable needs the window and its ancestors mapped, so a mapped title inside a hidden bar
    // does not count.
    p.viewable = a.map_state == IsViewable;
    p.width = a.width;
    p.height = a.height;
    Window child = None;
    // The attributes give x and y relative to the parent window, which may be a window manager's
    // frame. Translating the window's own origin to the root gives screen coordinates that can be
    // compared between shell, bar and canvas.
    XTranslateCoordinates(d, XtWindow(w), DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
    return p;
}

/* How many pixels of a widget's window show its foreground colour: the
 * text of a title. */
int foreground_pixels(Widget w)
{
    const Placed p = placed(w);
    // XGetImage fails with a BadMatch error on a window that is not viewable, hence the check
    // first. The -1 fails a "greater than" expectation just as a missing text would.
    if (!p.viewable || p.width <= 0 || p.height <= 0)
        return -1;
    Pixel fg = 0;
    XtVaGetValues(w, XmNforeground, &fg, nullptr);
    // AllPlanes with ZPixmap yields whole pixel values, which can be compared directly with the
    // foreground resource.
    XImage *image = XGetImage(XtDisplay(w), XtWindow(w), 0, 0, static_cast<unsigned>(p.width),
                              static_cast<unsigned>(p.height), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            count += XGetPixel(image, x, y) == fg ? 1 : 0;
    XDestroyImage(image);
    return count;
}

/* Writes a PNG of the top-left w x h of the screen. */
bool screen_png(int w, int h, const std::string &name)
{
    // The capture runs in another process with its own connection, so requests still buffered here
    // must reach the server first. False keeps the queued events for the toolkit.
    XSync(gui_globals.display, False);
    // For 700, 400 the crop argument becomes 700x400+0+0, counted from the screen's top-left
    // corner.
    const std::string command = std::string("DISPLAY=") + DisplayString(gui_globals.display) +
                                " import -window root -crop " + std::to_string(w) + "x" + std::to_string(h) +
                                "+0+0 " + LORVO_BINARY_DIR + "/tests/gui/" + name;
    return std::system(command.c_str()) == 0;
}

// Fixture with four one-item menus and a list of the windows a test makes. Tests drive the bar
// through draw() and the menu-bar target, then compare listed() with menus_, so the order in
// menus_ is the order expected in the bar.
class WindowMenuBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, with whatever menus_
        // and made_ hold by then.
        ASSERT_TRUE(start_scrap_app("X11"));
        gui_app_set(kGaMenuBarWindow, 0);
        for (const char *title : {"File", "Edit", "View", "Window"}) {
            gui_menu *m = gui_menu_create(nullptr, title);
            ASSERT_NE(m, nullptr);
            const std::string item = std::string(title) + "Item";
            // The item borrows the text of the local string, which therefore has to live until the
            // append below has returned.
            const GuiMenuItem open{item.c_str(), 1, "", 0, 0, nullptr, 0, 0, nullptr, 0x00800001};
            gui_menu_set(m, kGmAppend, reinterpret_cast<std::intptr_t>(&open));
            menus_.push_back(m);
        }
    }
    void TearDown() override
    {
        // The order matters: the target goes back to the application's bar, that bar is emptied,
        // and only then are windows and menus freed, so no bar still lists a menu when it is
        // freed.
        gui_app_set(kGaMenuBarWindow, 0);
        draw({});
        for (gui_window *w : made_)
            gui_window_free(w);
        for (gui_menu *m : menus_)
            gui_menu_free(m);
        pump(50);
    }

    /* What the Menu Manager's DrawMenuBar asks of the target bar. */
    void draw(const std::vector<gui_menu *> &menus)
    {
        // Clear, append, show is one complete drawing: the list replaces the former titles instead
        // of adding to them, and an empty list leaves the bar without any.
        gui_app_set(kGaMenuBarClear);
        for (gui_menu *m : menus)
            gui_app_set(kGaMenuAppend, reinterpret_cast<std::intptr_t>(m));
        gui_app_set(kGaMenuBarShow);
        XSync(gui_globals.display, False);
        pump(150);
    }

    // Takes the position first (h, v), then the content's size without a menu bar. The window is
    // mapped last, once its kind, title, size and position are set.
    gui_window *make(int h, int v, int width, int height)
    {
        gui_window *w = gui_window_create("BarDocument", 0, 0, 0);
        // Recorded at once, so that TearDown frees the window even when a later assertion leaves
        // the test early.
        made_.push_back(w);
        gui_window_set(w, kGwKind, 16 | 32 | 64 | 0x8000);
        gui_window_set(w, kGwTitle, reinterpret_cast<std::intptr_t>("Bar document"));
        // Size and position travel as the address of two 16-bit numbers, horizontal first;
        // content_height() reads the second one for that reason.
        const std::int16_t size[2] = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
        gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
        const std::int16_t at[2] = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)};
        gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(at));
        gui_window_set(w, kGwMapped, 1);
        XSync(gui_globals.display, False);
        pump(100);
        return w;
    }
    // Looked up afresh by its path below the shell, and nil as long as the window has no bar.
    static Widget bar_of(gui_window *w) { return XtNameToWidget(gui_window_shell(w), "windowManager.menuBar"); }
    static Widget canvas_of(gui_window *w) { return reinterpret_cast<Widget>(gui_window_get(w, kGwWidget)); }
    static Widget app_bar() { return gui_globals.menu_shell->menu_bar; }
    static std::vector<gui_menu *> listed()
    {
        std::vector<gui_menu *> out;
        // The list ends with a nil entry; a nil list gives an empty vector.
        for (auto *m = reinterpret_cast<gui_menu **>(gui_app_get(kGaMenuList)); m && *m; ++m)
            out.push_back(*m);
        return out;
    }
    /* The bar's title of a menu, nil when the bar holds none. */
    static Widget title_in(Widget bar, const char *title)
    {
        Widget w = bar ? XtNameToWidget(bar, title) : nullptr;
        // The class check turns away another kind of widget that happens to bear the title's name.
        return w && XmIsCascadeButton(w) ? w : nullptr;
    }
    /* The content's height as the Window Manager reads it. */
    static int content_height(gui_window *w)
    {
        return reinterpret_cast<const std::int16_t *>(gui_window_get(w, kGwSize))[1];
    }
    /* Waits (bounded) for the window's shell to take the height. */
    static bool shell_height_becomes(gui_window *w, int height)
    {
        // A shell's resize may pass through a window manager and arrive later, so the height is
        // polled, up to 50 times with pump(20) between, instead of being read once.
        for (int i = 0; i < 50; ++i) {
            if (placed(gui_window_shell(w)).height == height)
                return true;
            pump(20);
        }
        return false;
    }

    // Raw pointers that TearDown frees: a test that frees one of its windows itself has to take it
    // out of here.
    std::vector<gui_window *> made_;
    std::vector<gui_menu *> menus_;
};

TEST_F(WindowMenuBar, TheTargetWindowsBarShowsThePanesAboveItsContent)
{
    // Drawn in the application's bar first, so that the checks below show titles moving and not
    // merely being created.
    draw(menus_);
    gui_window *w = make(60, 120, 360, 200);
    EXPECT_EQ(gui_window_get(w, kGwHasMenuBar), 0) << "no bar before the window is the target";
    gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(w));
    EXPECT_EQ(gui_app_get(kGaMenuBarWindow), reinterpret_cast<std::intptr_t>(w));
    draw(menus_);

    EXPECT_EQ(gui_window_get(w, kGwHasMenuBar), 1);
    Widget bar = bar_of(w);
    ASSERT_NE(bar, nullptr);
    for (const char *title : {"File", "Edit", "View", "Window"}) {
        EXPECT_EQ(title_in(app_bar(), title), nullptr) << title << " left the application's bar";
        Widget t = title_in(bar, title);
        ASSERT_NE(t, nullptr) << title;
        EXPECT_TRUE(placed(t).viewable) << title;
    }
    EXPECT_EQ(listed(), menus_) << "the target bar's menus, in order";
    Widget file = title_in(bar, "File");
    Widget pane = nullptr;
    XtVaGetValues(file, XmNsubMenuId, &pane, nullptr);
    ASSERT_NE(pane, nullptr);
    // Motif puts a pulldown pane inside a menu shell, and that shell is the child of the bar,
    // hence two parents up.
    EXPECT_EQ(XtParent(XtParent(pane)), bar) << "the pane is the window bar's";
    /* The Menu Manager fills the pane when it opens. */
    const GuiMenuItem quit{"Quit", 1, "", 0, 0, nullptr, 0, 0, nullptr, 0x00800004};
    gui_menu_set(menus_[0], kGmAppend, reinterpret_cast<std::intptr_t>(&quit));
    EXPECT_NE(XtNameToWidget(pane, "Quit"), nullptr);
    // The first entry of the record behind the pane slot is the title's cascade button, which must
    // now be the one in the window's bar.
    EXPECT_EQ(static_cast<void **>(*gui_menu_pane_slot(menus_[0]))[0], file);

    /* The bar at the top of the shell, the canvas right below it, and the
     * content as high as it was asked. */
    const Placed shell = placed(gui_window_shell(w)), b = placed(bar), canvas = placed(canvas_of(w));
    ASSERT_TRUE(b.viewable);
    EXPECT_GT(b.height, 10);
    EXPECT_EQ(b.y, shell.y);
    EXPECT_EQ(b.width, 360);
    // With a bar 30 pixels high, the canvas starts 30 below the shell's top, is still 200 high,
    // and the shell ends up 230 high.
    EXPECT_EQ(canvas.y, b.y + b.height);
    EXPECT_EQ(canvas.height, 200);
    EXPECT_TRUE(shell_height_becomes(w, 200 + b.height)) << "the shell grew by the bar";
    EXPECT_EQ(content_height(w), 200);
    EXPECT_EQ(reinterpret_cast<const std::int16_t *>(gui_window_get(w, kGwPosition))[1], shell.y + b.height)
        << "the Mac content starts below the bar";
    EXPECT_GT(foreground_pixels(file), 5) << "the title's text is drawn";

    /* The menu bar made insensitive (a modal dialog up) takes the
     * window's bar with it. */
    gui_app_set(kGaMenuBarSensitive, 0);
    // XtIsSensitive also takes the ancestors into account, so this holds whether the bar itself or
    // something above it was made insensitive.
    EXPECT_FALSE(XtIsSensitive(bar));
    gui_app_set(kGaMenuBarSensitive, 1);
    EXPECT_TRUE(XtIsSensitive(bar));
}

TEST_F(WindowMenuBar, AttributeSeventeenShowsAndHidesTheBarAndTheContentKeepsItsSize)
{
    gui_window *w = make(80, 140, 300, 180);
    // Shown before the window is the target, so the bar holds no titles yet; its height in that
    // state is the baseline for the growth checked further down.
    gui_window_set(w, kGwMenuBarShown, 1);
    XSync(gui_globals.display, False);
    pump(100);
    EXPECT_EQ(gui_window_get(w, kGwHasMenuBar), 1) << "17 makes the bar";
    Widget bar = bar_of(w);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(XtIsManaged(bar));
    const int empty = placed(bar).height;
    EXPECT_EQ(placed(canvas_of(w)).y, placed(bar).y + empty);

    gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(w));
    draw(menus_);
    const int full = placed(bar).height;
    EXPECT_GT(full, empty);
    EXPECT_EQ(placed(canvas_of(w)).y, placed(bar).y + full);
    EXPECT_EQ(placed(canvas_of(w)).height, 180);

    gui_window_set(w, kGwMenuBarShown, 0);
    XSync(gui_globals.display, False);
    pump(100);
    EXPECT_FALSE(XtIsManaged(bar));
    EXPECT_FALSE(placed(bar).viewable);
    EXPECT_EQ(placed(canvas_of(w)).y, placed(gui_window_shell(w)).y) << "the canvas takes the top again";
    EXPECT_TRUE(shell_height_becomes(w, 180));
    EXPECT_EQ(content_height(w), 180);
    EXPECT_EQ(listed(), menus_) << "hidden, the bar keeps its titles";

    gui_window_set(w, kGwMenuBarShown, 1);
    XSync(gui_globals.display, False);
    pump(100);
    EXPECT_TRUE(placed(bar).viewable);
    // The height measured before hiding is expected again, because the titles stayed in the bar
    // meanwhile.
    EXPECT_EQ(placed(canvas_of(w)).y, placed(bar).y + full);
    EXPECT_TRUE(shell_height_becomes(w, 180 + full));
}

TEST_F(WindowMenuBar, ANarrowWindowsBarWrapsIntoRowsAndTheContentStaysBelow)
{
    gui_window *wide = make(40, 100, 400, 150);
    gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(wide));
    draw(menus_);
    const int one_row = placed(bar_of(wide)).height;
    // The wide window's content ends at 40 + 400 = 440, so this one at 480 stands beside it, and
    // both fall within the 700 x 400 picture.
    gui_window *narrow = make(480, 100, 90, 150);
    gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(narrow));
    draw(menus_);
    const Placed b = placed(bar_of(narrow));
    // Half a row of margin tells real wrapping from a slightly taller single row: with a row of 25
    // the limit is 25 + 12 = 37, which two rows of 25 pass.
    EXPECT_GT(b.height, one_row + one_row / 2) << "four titles need rows at 90 pixels";
    EXPECT_EQ(placed(canvas_of(narrow)).y, b.y + b.height);
    EXPECT_EQ(placed(canvas_of(narrow)).height, 150);
    EXPECT_EQ(content_height(narrow), 150);
    for (const char *title : {"File", "Window"})
        EXPECT_TRUE(placed(title_in(bar_of(narrow), title)).viewable) << title;
    EXPECT_TRUE(screen_png(700, 400, "window_menu_bar_rows.png"));
    EXPECT_EQ(title_in(bar_of(wide), "File"), nullptr) << "the titles moved to the new target";
}

TEST_F(WindowMenuBar, TheTargetBackOnTheApplicationBarMovesThePanesBack)
{
    draw(menus_);
    gui_window *w = make(60, 120, 320, 160);
    gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(w));
    // No draw() here on purpose: setting the target alone has to move the titles.
    XSync(gui_globals.display, False);
    pump(100);
    /* Named as the target, the window takes the titles at once, before
     * any redrawing of the menu bar. */
    EXPECT_NE(title_in(bar_of(w), "Edit"), nullptr);
    EXPECT_EQ(title_in(app_bar(), "Edit"), nullptr);
    const int bar_height = placed(bar_of(w)).height;
    EXPECT_TRUE(shell_height_becomes(w, 160 + bar_height));

    // Both -1 and 0 stand for the application's bar, and each is read back as it was given.
    for (std::intptr_t back : {std::intptr_t{-1}, std::intptr_t{0}}) {
        gui_app_set(kGaMenuBarWindow, back);
        XSync(gui_globals.display, False);
        pump(100);
        EXPECT_EQ(gui_app_get(kGaMenuBarWindow), back);
        EXPECT_EQ(listed(), menus_) << "the application's bar, in order";
        for (const char *title : {"File", "Edit", "View", "Window"}) {
            EXPECT_EQ(title_in(bar_of(w), title), nullptr) << title;
            Widget t = title_in(app_bar(), title);
            ASSERT_NE(t, nullptr) << title;
            EXPECT_TRUE(XtIsManaged(t)) << title;
            Widget pane = nullptr;
            XtVaGetValues(t, XmNsubMenuId, &pane, nullptr);
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(XtParent(XtParent(pane)), app_bar()) << title;
            EXPECT_NE(XtNameToWidget(pane, (std::string(title) + "Item").c_str()), nullptr) << title;
        }
        EXPECT_EQ(placed(canvas_of(w)).y, placed(gui_window_shell(w)).y) << "no empty strip is left";
        EXPECT_TRUE(shell_height_becomes(w, 160));
        EXPECT_EQ(content_height(w), 160);
        // Makes the window the target again, so that the second value also starts from titles in
        // the window's bar.
        gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(w));
        pump(50);
    }
}

TEST_F(WindowMenuBar, ATargetNamingNoWindowLeavesTheMenusInTheApplicationBar)
{
    draw(menus_);
    gui_window *gone = gui_window_create("Gone", 0, 0, 0);
    // Freed here and never put in made_. No window is created afterwards, so the address cannot
    // belong to a new one; it serves only as a number from now on.
    gui_window_free(gone);
    int stack_word = 0;
    // Three kinds of wrong word: a window already freed, readable memory that is no window, and a
    // plain number. Each must read back as 0.
    for (std::intptr_t word : {reinterpret_cast<std::intptr_t>(gone), reinterpret_cast<std::intptr_t>(&stack_word),
                               std::intptr_t{0x1234}}) {
        gui_app_set(kGaMenuBarWindow, word);
        EXPECT_EQ(gui_app_get(kGaMenuBarWindow), 0) << "refused for the application's bar";
        draw(menus_);
        EXPECT_EQ(listed(), menus_);
        EXPECT_TRUE(placed(title_in(app_bar(), "File")).viewable);
    }
}

TEST_F(WindowMenuBar, TheTargetWindowGoingGivesThePanesBackToTheApplicationBar)
{
    draw(menus_);
    gui_window *w = make(60, 120, 320, 160);
    gui_app_set(kGaMenuBarWindow, reinterpret_cast<std::intptr_t>(w));
    draw(menus_);
    ASSERT_NE(title_in(bar_of(w), "File"), nullptr);
    const GuiMenuItem item{"ViewItem", 1, "", 0, 0, nullptr, 0, 0, nullptr, 0x00800001};
    gui_menu_set(menus_[2], kGmAppend, reinterpret_cast<std::intptr_t>(&item));
    // The only window made here is freed by the test itself, so it is dropped from the list to
    // keep TearDown from freeing it a second time.
    made_.clear();
    gui_window_free(w);
    XSync(gui_globals.display, False);
    pump(100);
    EXPECT_EQ(gui_app_get(kGaMenuBarWindow), 0) << "the target is the application's bar again";
    EXPECT_EQ(listed(), menus_);
    // Going through each menu's own record, not through the bar's names, shows that the menus
    // point to buttons that live in the application's bar and not to ones lost with the window.
    for (std::size_t i = 0; i < menus_.size(); ++i) {
        auto *record = static_cast<void **>(*gui_menu_pane_slot(menus_[i]));
        ASSERT_NE(record, nullptr) << i;
        Widget button = static_cast<Widget>(record[0]);
        EXPECT_EQ(XtParent(button), app_bar()) << i;
        EXPECT_TRUE(placed(button).viewable) << i;
    }
    Widget pane = nullptr;
    XtVaGetValues(title_in(app_bar(), "View"), XmNsubMenuId, &pane, nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(XtNameToWidget(pane, "ViewItem"), nullptr);
    /* The Menu Manager's next drawing finds the bar as it wants it. */
    draw(menus_);
    // Comparing the whole list would also reveal titles doubled by drawing again after the move.
    EXPECT_EQ(listed(), menus_);
}

} // namespace
} // namespace lorvo_test
