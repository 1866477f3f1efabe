/* Start-up of the X application on the shared display: shells and widgets,
 * resources from the command line and the configuration, the display
 * name, and the attributes read back against the server. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/common/test_support.h"
#include "tests/gui/window_manager_spy.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"
#include "toolbox/gui/window_x.h"
#include "toolbox/gui/xmac.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <Xm/CascadeB.h>
#include <Xm/MwmUtil.h>


#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

/* The application's questions of the root's children, counted: each
 * answer lists every window on the screen. */
namespace {
// The wrapper below adds to it, and the one test that reads it sets it back to zero first, so
// questions asked earlier in the process do not spoil its limit.
int root_queries = 0;
}
// The two names follow the linker's --wrap=XQueryTree option: calls to XQueryTree are bound to
// __wrap_XQueryTree, and __real_XQueryTree leads to Xlib's own function. A link without that
// option leaves the __real_ name undefined.
extern "C" Status __real_XQueryTree(Display *, Window, Window *, Window *, Window **, unsigned *);
extern "C" Status __wrap_XQueryTree(Display *d, Window w, Window *root, Window *parent, Window **children,
                                    unsigned *count)
{
    // The tests ask through own_display(), a connection of their own, so their questions are not
    // counted, and neither are the application's questions about a window other than the root.
    if (d == gui_globals.display && w == DefaultRootWindow(d))
        ++root_queries;
    return __real_XQueryTree(d, w, root, parent, children, count);
}

namespace {

using namespace lorvo_test;

/* Arguments every process of this suite starts with: X toolkit options
 * and resources on the command line. */
const std::vector<std::string> kArgs = {"-geometry", "200x100-0-0", "-xrm", "*maintainVisRgn: True", "-xrm",
                                        "*helpButtonAlignment: RIGHT"};

// The tests share one gui_globals and there is no TearDown, so a test that alters flags, resources
// or the menu bar mode puts them back itself, and some allow for a state that an earlier test in
// the same process has left.
class XAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration has to be in place before the start, because the fallback resources
        // are made from it. An ASSERT that fails in SetUp makes gtest skip the test's body.
        configure_for_start_up();
        ASSERT_TRUE(start_gui_app("X11", kArgs));
    }
};

// Looks the widgets up by name from the main widget and compares the pointers with those in
// gui_globals, so the widget tree and the program's own record must agree.
TEST_F(XAppTest, StartUpBuildsTheShellAndMenuBarWidgets)
{
    Widget app = lg_darudivo_get_main_widget();
    ASSERT_NE(app, nullptr);
    Widget menu_shell = XtNameToWidget(app, "menuShell");
    ASSERT_NE(menu_shell, nullptr);
    EXPECT_EQ(menu_shell, gui_globals.menu_shell->shell);
    // The dot in the path asks for a direct child at that step: menuBar has to sit immediately
    // under menuManager, and that under the shell.
    EXPECT_EQ(XtNameToWidget(menu_shell, "menuManager.menuBar"), gui_globals.menu_shell->menu_bar);
    EXPECT_EQ(std::strcmp(XtName(XtParent(gui_globals.menu_shell->menu_bar)), "menuManager"), 0);
    /* The prototypes gave their resources and are gone. */
    EXPECT_EQ(XtNameToWidget(app, "windowManager"), nullptr);
    EXPECT_TRUE(gui_globals.flags & kGuiFlagDispatchAllowed);
}

// Reads the shell's properties through a second connection, so it sees what the server holds and
// not what the toolkit remembers.
TEST_F(XAppTest, MenuShellHasAWindowOnlyOnceTheMenuBarIsShown)
{
    Widget menu_shell = gui_globals.menu_shell->shell;
    Display *own = own_display();
    ASSERT_NE(own, nullptr);
    // The part about the unrealized shell can run once per process: when an earlier test has shown
    // the menu bar the shell already has its window, and the test goes straight on to the
    // properties.
    if (!XtIsRealized(menu_shell)) {
        EXPECT_EQ(gui_app_get(kGaMenuBarShow), 0);
        // XtWindow gives 0 for a widget that is not realized.
        EXPECT_EQ(XtWindow(menu_shell), 0u);
        // The title goes in while the shell has no window, so this also tests that it is kept
        // until the window exists. The space after \xA5 ends the hex escape; a hex digit in its
        // place would be read as part of it.
        gui_app_set(kGaTitle, reinterpret_cast<std::intptr_t>("Lorvo \xA5 Editor"));
        gui_app_set(kGaMenuBarShow);
    }
    ASSERT_TRUE(XtIsRealized(menu_shell));
    EXPECT_EQ(gui_app_get(kGaMenuBarShow), 1);
    // The requests of the two connections are not ordered against each other. The sync makes the
    // server finish the application's requests before the test's connection reads their results.
    XSync(gui_globals.display, False);
    const Window w = XtWindow(menu_shell);
    XClassHint hint{};
    // XGetClassHint returns zero on failure and otherwise allocates both strings, which are freed
    // one by one below.
    ASSERT_NE(XGetClassHint(own, w, &hint), 0);
    EXPECT_STREQ(hint.res_name, "lorvo");
    EXPECT_STREQ(hint.res_class, "WZKS");
    XFree(hint.res_name);
    XFree(hint.res_class);
    /* Set 15 named the menu shell with the label text (the bullet becomes
     * the currency sign). */
    char *name = nullptr;
    ASSERT_NE(XFetchName(own, w, &name), 0);
    EXPECT_STREQ(name, "Lorvo \xA4 Editor");
    XFree(name);
    /* Without a Motif window manager the shell asks OPEN LOOK not to
     * offer a resize handle. */
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length 4 is counted in 32-bit units, so up to four atoms would come back and a surplus
    // one would show in count.
    ASSERT_EQ(XGetWindowProperty(own, w, XInternAtom(own, "_OL_DECOR_DEL", False), 0, 4, False, XA_ATOM, &type,
                                 &format, &count, &after, &data),
              Success);
    // Has to stop the test when it fails, because the first element is read next.
    ASSERT_EQ(count, 1u);
    // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits. Atom is
    // an unsigned long, so the cast to Atom fits, while one to a 32-bit type would not.
    EXPECT_EQ(reinterpret_cast<Atom *>(data)[0], XInternAtom(own, "_OL_DECOR_RESIZE", False));
    XFree(data);
    /* The menu bar asks for a height of its own. */
    EXPECT_GT(gui_app_get(kGaMenuBarHeight), 0);
}

// The values come by three ways: the -xrm options of kArgs, the configuration, and the built-in
// defaults. A change to kArgs or to the test configuration has to be matched here.
TEST_F(XAppTest, ApplicationResourcesComeFromTheCommandLineAndTheConfiguration)
{
    const GuiAppResources &res = gui_globals.res;
    // Read as an attribute, whereas most resources below are read from the structure; the
    // attribute gives the boolean as 1.
    EXPECT_EQ(gui_app_get(kGaVisRgnList), 1) << "-xrm *maintainVisRgn: True";
    EXPECT_EQ(res.help_alignment, 2) << "-xrm *helpButtonAlignment: RIGHT";
    /* From the configuration, through the fallback resources. */
    EXPECT_EQ(res.placement, kGuiPlaceDocument | kGuiPlaceNotFloating) << "menucontrol.placement -floating document";
    // The public function has to return the same bits as the parsed resource.
    EXPECT_EQ(lg_darudivo_gui_menubar_type(), kGuiPlaceDocument | kGuiPlaceNotFloating);
    EXPECT_TRUE(res.iconify_documents) << "display.iconify True";
    /* Defaults of the rest. */
    EXPECT_TRUE(res.backing_store);
    EXPECT_FALSE(res.qa_partner);
    EXPECT_STREQ(res.use_depth, "Default");
    EXPECT_TRUE(res.maximize_documents);
    EXPECT_FALSE(res.enable_extra_keys);
    EXPECT_FALSE(res.disable_window_restacking);
    EXPECT_TRUE(res.only_active_menubar_sensitive);
    EXPECT_TRUE(res.window_activation_follows_focus);
    EXPECT_FALSE(res.activate_floaters);
    EXPECT_FALSE(res.report_in_menubar_window);
    EXPECT_TRUE(res.use_native_color_chooser);
    EXPECT_EQ(gui_app_get(kGaRestacking), 1);
    // gui_app_get returns an integer wide enough for a pointer; for strings and arrays it is cast
    // back to the type that the attribute stands for.
    EXPECT_STREQ(reinterpret_cast<const char *>(gui_app_get(kGaMenuFont)), "fixed") << "menucontrol.menu_font";
}

// Does not use the fixture: the lines are made from the configuration alone, so no application is
// started here.
TEST(XAppFallbacks, ConfigurationValuesBecomeResourceLines)
{
    configure_for_start_up();
    std::vector<std::string> lines;
    // The array ends with a null pointer. The lines are copied into strings so that they can be
    // searched by value.
    for (const char *const *l = gui_app_config_fallbacks(); *l; ++l)
        lines.emplace_back(*l);
    // Compares the whole line, so the resource path, the single space after the colon and the
    // spelling of the value all count.
    auto has = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("*menubarPlacement: -floating document"));
    EXPECT_TRUE(has("*iconifyDocuments: True"));
    EXPECT_TRUE(has("*fontList: fixed"));
    EXPECT_TRUE(has("*qaPartner: False"));
    EXPECT_TRUE(has("*menuBar.orientation: XmHORIZONTAL"));
    EXPECT_TRUE(has("*XmMenuShell*XmToggleButton*indicatorSize: 15"));
    EXPECT_TRUE(has("*XmDrawingArea*XmToggleButton*alignment: ALIGNMENT_BEGINNING"));
}

// The table fixes the grammar: a word may have a plus, a minus or no sign, and upper and lower
// case are the same. Where no placement results, as for an empty, null or unknown text or for
// "-document", floating is the answer. "-floating" sets a bit of its own and so is not turned back
// into floating.
TEST(XAppParsing, MenuBarPlacementWords)
{
    struct Case {
        const char *text;
        std::int16_t bits;
    };
    const Case cases[] = {
        {"floating", kGuiPlaceFloating},
        {"-floating document", kGuiPlaceDocument | kGuiPlaceNotFloating},
        {"document", kGuiPlaceDocument},
        {"+Floating +DOCUMENT", kGuiPlaceFloating | kGuiPlaceDocument},
        {"-document", kGuiPlaceFloating},
        {"", kGuiPlaceFloating},
        {nullptr, kGuiPlaceFloating},
        {"nonsense", kGuiPlaceFloating},
        {"-floating", kGuiPlaceNotFloating},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gui_app_parse_placement(c.text), c.bits) << (c.text ? c.text : "(nil)");
}

// Where the text is recognised, the default passed is the opposite of the expected result, so a
// parser that merely returned its default would fail. "yes" is tried with both defaults and has to
// give back the one it was passed.
TEST(XAppParsing, BooleanValuesKeepTheirDefaultUnlessTheyBeginWithTFOr01)
{
    EXPECT_TRUE(gui_app_parse_boolean("True", false));
    EXPECT_TRUE(gui_app_parse_boolean("t", false));
    EXPECT_TRUE(gui_app_parse_boolean("1", false));
    EXPECT_FALSE(gui_app_parse_boolean("False", true));
    EXPECT_FALSE(gui_app_parse_boolean("f", true));
    EXPECT_FALSE(gui_app_parse_boolean("0", true));
    EXPECT_TRUE(gui_app_parse_boolean("yes", true));
    EXPECT_FALSE(gui_app_parse_boolean("yes", false));
    EXPECT_TRUE(gui_app_parse_boolean(nullptr, true));
}

// The display string is joined to the host name with nothing between them, so a display ":5" on a
// host "box" gives "box:5".
TEST_F(XAppTest, DisplayNameIsTheHostFollowedByTheDisplay)
{
    char host[256] = "";
    // gethostname need not terminate a name that it has to cut. The 256 bytes are well above the
    // 64 characters that Linux allows.
    ASSERT_EQ(gethostname(host, sizeof host), 0);
    EXPECT_EQ(std::string(gui_display_name()), std::string(host) + display_name());
}

// Compares the attributes with two outside sources: Xlib on the test's own connection for the
// size, and the xdpyinfo program for the resolution. The depth is a fixed number, so the test
// display has to run with 24 planes.
TEST_F(XAppTest, ScreenSizeResolutionAndDepthMatchTheServer)
{
    Display *own = own_display();
    const int s = DefaultScreen(own);
    // The attribute is the address of two 16-bit numbers, the width and then the height.
    auto *size = reinterpret_cast<const std::int16_t *>(gui_app_get(kGaScreenSize));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size[0], DisplayWidth(own, s));
    EXPECT_EQ(size[1], DisplayHeight(own, s));
    /* xdpyinfo gives the resolution of the same screen. */
    const std::string info = run_command("xdpyinfo -display " + display_name() + " | grep resolution");
    int h = 0, v = 0;
    // The blank at the start of the format skips the indentation of the line. From "resolution:
    // 96x96 dots per inch" both numbers are read as 96, and the result 2 says that both were
    // found.
    ASSERT_EQ(std::sscanf(info.c_str(), " resolution: %dx%d", &h, &v), 2) << info;
    auto *dpi = reinterpret_cast<const std::int16_t *>(gui_app_get(kGaResolution));
    EXPECT_EQ(dpi[0], h);
    EXPECT_EQ(dpi[1], v);
    EXPECT_EQ(gui_app_get(kGaDepth), 24);
    EXPECT_EQ(gui_app_get(kGaVisualDepth), 24);
    // A direct kind fits the TrueColor map of this display, where a pixel value holds its colour
    // and is no index into writable cells.
    EXPECT_EQ(gui_app_get(kGaDeviceKind), kGuiCmapDirect);
    EXPECT_EQ(gui_app_get(kGaColourDevice), 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(gui_app_get(kGaSysFontName)), "Helvetica");
    EXPECT_EQ(gui_app_get(kGaSysFontSize), 12);
    EXPECT_EQ(gui_app_get(kGaSgiServer), 0) << "Xvfb is not a Silicon Graphics server";
}

// The first reading uses up the geometry from the command line, and later ones describe the whole
// screen. The order of the two readings is therefore part of the test.
TEST_F(XAppTest, InitialGeometryComesFromTheCommandLineOnceThenTheScreen)
{
    /* -geometry 200x100-0-0: the bottom right corner. */
    if (gui_globals.geometry) {
        auto *r = reinterpret_cast<const std::int16_t *>(gui_app_get(kGaInitialGeometry));
        // The rectangle is left, top, width, height. The offsets -0-0 count from the right and
        // bottom edges, so on a screen of 1280 by 1024 the corner is at 1080, 924.
        EXPECT_EQ(r[0], 1280 - 200);
        EXPECT_EQ(r[1], 1024 - 100);
        EXPECT_EQ(r[2], 200);
        EXPECT_EQ(r[3], 100);
    }
    // Asked again rather than reusing the pointer from above, since it is the asking that moves on
    // from the command line to the screen.
    auto *r = reinterpret_cast<const std::int16_t *>(gui_app_get(kGaInitialGeometry));
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 1280);
    EXPECT_EQ(r[3], 1024);
}

// Unknown attribute numbers have to be harmless in both directions: a get returns 0 and a set
// leaves the state alone.
TEST_F(XAppTest, NumbersOutsideTheListsDoNothingAndReadZero)
{
    // Besides gaps between the known numbers the list has one far above them and the largest
    // 32-bit value, which a signed comparison would take for -1.
    for (unsigned n : {2u, 3u, 9u, 15u, 16u, 19u, 20u, 35u, 36u, 37u, 39u, 40u, 1000u, 0xFFFFFFFFu}) {
        if (n == 3 || n == 15 || n == 16)
            continue; /* sets, not gets */
        EXPECT_EQ(gui_app_get(n, 1, 2), 0) << n;
    }
    // This word stands witness for the rest of the state: it is a plain stored number, so a set
    // that fell through to it would show at once.
    const std::uintptr_t word = gui_globals.menubar_word;
    // The values are not null and are no valid addresses, so a number wrongly handled as a pointer
    // attribute would most likely crash instead of passing unnoticed.
    for (unsigned n : {4u, 5u, 6u, 7u, 9u, 11u, 12u, 13u, 14u, 18u, 19u, 35u, 39u, 1000u})
        gui_app_set(n, 0x1234, 0x5678);
    EXPECT_EQ(gui_globals.menubar_word, word);
}

// The word is kept as it is given. Reading back -1 shows that the sign survives; a passage through
// an unsigned 32-bit field would return 4294967295.
TEST_F(XAppTest, MenuBarTargetWordIsStoredAndRead)
{
    gui_app_set(kGaMenuBarWindow, 0);
    EXPECT_EQ(gui_app_get(kGaMenuBarWindow), 0);
    gui_app_set(kGaMenuBarWindow, -1);
    EXPECT_EQ(gui_app_get(kGaMenuBarWindow), -1);
    // Zero is put back because the menu tests append their panes with this word at 0.
    gui_app_set(kGaMenuBarWindow, 0);
}

// Checks the position of the drawings without knowing them: a set bit has to lie inside the
// centred rectangle of the icon's size. The two size tables must be changed together with the
// icons.
TEST_F(XAppTest, BuiltInIconsAreCentredIn32By32)
{
    const int widths[5] = {20, 11, 22, 9, 21};
    const int heights[5] = {20, 24, 22, 22, 23};
    for (int i = 0; i < 5; ++i) {
        auto *icon = reinterpret_cast<const std::uint8_t *>(gui_app_get(kGaBuiltinIcon, i));
        ASSERT_NE(icon, nullptr) << i;
        // The division rounds down, so an odd remainder goes to the right or the bottom. Icon 1 is
        // 11 wide and 24 high: left is 21 / 2 = 10 and top is 4, which allows columns 10 to 20 and
        // rows 4 to 27.
        const int top = (32 - heights[i]) / 2, left = (32 - widths[i]) / 2;
        int set = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                /* X bitmap order: the leftmost pixel in the low bit. */
                const bool bit = (icon[y * 4 + x / 8] >> (x % 8)) & 1;
                if (!bit)
                    continue;
                ++set;
                EXPECT_TRUE(y >= top && y < top + heights[i] && x >= left && x < left + widths[i])
                    << "icon " << i << " bit at " << x << "," << y;
            }
        }
        // Without a lower limit an icon with no bits set would pass the check of the positions.
        EXPECT_GT(set, 10) << i;
    }
    // The valid indexes are 0 to 4; one step beyond either end gives 0, which a caller sees as a
    // null pointer.
    EXPECT_EQ(gui_app_get(kGaBuiltinIcon, 5), 0);
    EXPECT_EQ(gui_app_get(kGaBuiltinIcon, -1), 0);
}

// Setting a modal window has to reach the controls of the other windows as well as its own, and
// clearing it has to bring back the state from before, including a control that was disabled all
// along.
TEST_F(XAppTest, ModalWindowLeavesOnlyItsOwnControlsSensitive)
{
    // The modal window is created first so that it is not at the head of the list; the search has
    // to get past the other window to find it.
    gui_window *b = gui_window_create("ModalB", 0, 0, 0);
    gui_window *a = gui_window_create("ModalA", 0, 0, 0); /* the list is newest first: a, b */
    gui_control *in_a = gui_control_create(a, 0, "InA");
    gui_control *in_b = gui_control_create(b, 0, "InB");
    gui_control *off_b = gui_control_create(b, 1, "OffB");
    // Disabled before the window turns modal, so the checks below tell a control that follows its
    // own enabled byte from one that is switched on along with its window.
    gui_control_set(off_b, kGcEnabled, 0);
    gui_app_set(kGaModalWindow, reinterpret_cast<std::intptr_t>(b));
    EXPECT_EQ(gui_app_get(kGaModalWindow), reinterpret_cast<std::intptr_t>(b));
    EXPECT_FALSE(XtIsSensitive(in_a->widget));
    EXPECT_TRUE(XtIsSensitive(in_b->widget));
    EXPECT_FALSE(XtIsSensitive(off_b->widget)) << "a disabled control stays insensitive";
    // Starts at a value that is not the expected mode, so a resource that was not delivered makes
    // the comparison fail.
    int mode = -1;
    XtVaGetValues(gui_window_shell(b), XmNmwmInputMode, &mode, nullptr);
    EXPECT_EQ(mode, MWM_INPUT_FULL_APPLICATION_MODAL);
    /* The same window again touches nothing. */
    gui_app_set(kGaModalWindow, reinterpret_cast<std::intptr_t>(b));
    EXPECT_FALSE(XtIsSensitive(in_a->widget));
    /* No modal window: every window's controls follow their enabled bytes. */
    gui_app_set(kGaModalWindow, 0);
    EXPECT_TRUE(XtIsSensitive(in_a->widget));
    EXPECT_TRUE(XtIsSensitive(in_b->widget));
    EXPECT_FALSE(XtIsSensitive(off_b->widget));
    EXPECT_EQ(gui_app_get(kGaModalWindow), 0);
    gui_window_free(a);
    gui_window_free(b);
    // The list has to be empty now, which also means that the tests run before this one have freed
    // the windows they created.
    EXPECT_EQ(gui_globals.window_list, nullptr);
}

// The attribute answers twice: the return value is what the pointer is over, and the window
// written through the argument is given just when reportInMenubarWindow is on and it is a GUI
// window.
TEST_F(XAppTest, WindowUnderThePointerIsReportedOnlyAsTheResourceSays)
{
    gui_window *w = gui_window_create("Under", 0, 0, 0);
    // Begins as a real window so that the null expected after the first call must have been
    // written by it.
    void *window_out = w;
    // The field is set by hand in place of a pointer movement, so no event has to arrive first.
    gui_globals.pointer_window = gui_globals.menu_shell;
    EXPECT_EQ(gui_app_get(kGaPointerWindow, reinterpret_cast<std::intptr_t>(&window_out)),
              reinterpret_cast<std::intptr_t>(gui_globals.menu_shell));
    EXPECT_EQ(window_out, nullptr) << "the menu shell is no GUI window";
    gui_globals.pointer_window = w;
    EXPECT_EQ(gui_app_get(kGaPointerWindow, reinterpret_cast<std::intptr_t>(&window_out)), reinterpret_cast<std::intptr_t>(w));
    EXPECT_EQ(window_out, nullptr) << "reportInMenubarWindow is false";
    gui_globals.res.report_in_menubar_window = true;
    gui_app_get(kGaPointerWindow, reinterpret_cast<std::intptr_t>(&window_out));
    EXPECT_EQ(window_out, w);
    gui_globals.res.report_in_menubar_window = false;
    // With nothing under the pointer both answers are null. It also removes the reference to the
    // window before that window is freed.
    gui_globals.pointer_window = nullptr;
    EXPECT_EQ(gui_app_get(kGaPointerWindow, reinterpret_cast<std::intptr_t>(&window_out)), 0);
    EXPECT_EQ(window_out, nullptr);
    gui_window_free(w);
}

// Two windows are left open on purpose, so the shutdown has to go on correctly after it has freed
// the first one it meets.
TEST_F(XAppTest, ShutDownFreesEveryWindowOfTheList)
{
    gui_window_create("ShutA", 0, 0, 0);
    gui_window_create("ShutB", 0, 0, 0);
    // Kept from before the shutdown and used after it: the main widget outlives gui_app_fini,
    // which takes down the windows' shells beneath it.
    Widget app = lg_darudivo_get_main_widget();
    ASSERT_NE(XtNameToWidget(app, "ShutA"), nullptr);
    ASSERT_NE(XtNameToWidget(app, "ShutB"), nullptr);
    gui_app_fini();
    EXPECT_EQ(gui_globals.window_list, nullptr);
    EXPECT_EQ(XtNameToWidget(app, "ShutA"), nullptr) << "its shell is destroyed";
    EXPECT_EQ(XtNameToWidget(app, "ShutB"), nullptr);
    // A second shutdown finds an empty list and has to leave it so.
    gui_app_fini();
    EXPECT_EQ(gui_globals.window_list, nullptr);
}

// A refused store must not bring the program down: the call returns 0, and the refusal comes later
// as an X error that the program records.
TEST_F(XAppTest, ATrueColorMapRefusesStoresWithoutHarm)
{
    /* The shared server's colormap is TrueColor: its cells cannot be
     * written or allocated. */
    const std::uint32_t pixel = 5;
    const float colour[1][3] = {{0.5f, 0.5f, 0.5f}};
    // The field keeps the last error, so it is cleared to make sure that the one read below comes
    // from this store.
    gui_globals.last_x_error = 0;
    EXPECT_EQ(gui_pixel_set(1, &pixel, colour), 0);
    // X errors arrive asynchronously. Until the sync has brought the server's answer, last_x_error
    // could still be 0 when it is read.
    XSync(gui_globals.display, False);
    EXPECT_EQ(gui_globals.last_x_error, BadAccess);
    // Filled with -1 so that a cell which the query does not fill in cannot be counted as held.
    std::vector<std::int32_t> flags(kGuiCmapMaxPixels, -1);
    std::vector<float> r(kGuiCmapMaxPixels), g(kGuiCmapMaxPixels), b(kGuiCmapMaxPixels);
    gui_cmap_query(flags.data(), r.data(), g.data(), b.data());
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), kGuiCmapMaxPixels) << "every cell is held";
}

// The order must come from the server's stacking of the frames and not from the window list. The
// list would give a, b, c, while the frames are raised so that c comes before b.
TEST_F(XAppTest, StackingOrderListsTheWindowsTopFirst)
{
    Display *own = own_display();
    const Window root = DefaultRootWindow(own);
    /* Stand-ins of the window manager's frames, made by another client. */
    gui_window *c = gui_window_create("StackC", 0, 0, 0);
    gui_window *b = gui_window_create("StackB", 0, 0, 0);
    gui_window *a = gui_window_create("StackA", 0, 0, 0);
    for (gui_window *w : {a, b, c})
        w->frame = XCreateSimpleWindow(own, root, 0, 0, 10, 10, 0, 0, 0);
    // The last one raised is on top: raising b, c and then a gives a, c, b from the top down.
    XRaiseWindow(own, b->frame);
    XRaiseWindow(own, c->frame);
    XRaiseWindow(own, a->frame);
    // The application asks over another connection, so the raises have to reach the server before
    // it does.
    XSync(own, False);
    auto *list = reinterpret_cast<gui_window **>(gui_app_get(kGaStacking));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], b);
    EXPECT_EQ(list[3], nullptr);
    std::vector<Window> frames;
    for (gui_window *w : {a, b, c}) {
        frames.push_back(w->frame);
        // The frame belongs to the test's connection. It is taken off the window before the window
        // is freed and is destroyed by the test further down.
        w->frame = None;
        gui_window_free(w);
    }
    // Without windows the answer is still a list, one that holds just the terminating null.
    list = reinterpret_cast<gui_window **>(gui_app_get(kGaStacking));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], nullptr);
    for (Window f : frames)
        XDestroyWindow(own, f);
    XSync(own, False);
}

/* A window of 120 by 90 at (at, at), not shown yet: a document, or a
 * floater of the given kind. */
gui_window *hidden_window(const char *title, int at, int floating)
{
    gui_window *w = gui_window_create(title, 0, 0, 0);
    // Kind and floating are set along with each other from the same argument: a document passes 0
    // for floating and gets the longer set of kind bits.
    gui_window_set(w, kGwKind, floating ? 16 : 16 | 32 | 64);
    gui_window_set(w, kGwFloating, floating);
    // The attribute takes the address of two 16-bit numbers, the width first. The arrays here end
    // with the function, so the address is good for the call and no longer.
    const std::int16_t size[2] = {120, 90};
    gui_window_set(w, kGwSize, reinterpret_cast<std::intptr_t>(size));
    const std::int16_t pos[2] = {static_cast<std::int16_t>(at), static_cast<std::int16_t>(at)};
    gui_window_set(w, kGwPosition, reinterpret_cast<std::intptr_t>(pos));
    return w;
}

/* The same, shown. */
gui_window *shown_window(const char *title, int at, int floating)
{
    gui_window *w = hidden_window(title, at, floating);
    // Mapped comes last, so the window appears with its kind, size and position already set.
    gui_window_set(w, kGwMapped, 1);
    return w;
}

/* Each restack comes back as a ConfigureNotify that asks for the floaters
 * again: with two floating windows, raising them when they already stand on
 * top would restack them for ever. */
TEST_F(XAppTest, TwoFloatingWindowsSettleAboveADocument)
{
    gui_window *doc = shown_window("SettleDoc", 40, 0);
    gui_window *f1 = shown_window("SettleFloat1", 80, 2);
    gui_window *f2 = shown_window("SettleFloat2", 120, 2);
    Display *own = own_display();
    const Window floaters[2] = {gui_window_x_window(f1, GuiWindowPart::Shell),
                                gui_window_x_window(f2, GuiWindowPart::Shell)};
    ASSERT_NE(floaters[0], None);
    ASSERT_NE(floaters[1], None);
    // The test's connection asks for these events too, so the server sends it a ConfigureNotify
    // when one of the shells is restacked.
    for (Window w : floaters)
        XSelectInput(own, w, StructureNotifyMask);
    XSync(own, False);
    gui_window_set(doc, kGwRestack, 0);
    // Fifteen rounds of 20 milliseconds, about 0.3 seconds, give the floaters time to go up after
    // the document was raised.
    for (int i = 0; i < 15; ++i) {
        XSync(gui_globals.display, False);
        pump(20);
    }
    // Counts and removes what has arrived since the last call. The sync fetches the events the
    // server has already made, without which XPending could find the queue empty too early.
    auto restacks = [&] {
        int n = 0;
        XSync(own, False);
        while (XPending(own)) {
            XEvent e;
            XNextEvent(own, &e);
            n += e.type == ConfigureNotify;
        }
        return n;
    };
    // The count is thrown away: restacks made while the windows were settling are allowed, and
    // this empties the queue of them.
    restacks();
    // The watch itself, about half a second in which a loop of restacks would produce new events.
    for (int i = 0; i < 25; ++i) {
        XSync(gui_globals.display, False);
        pump(20);
    }
    EXPECT_EQ(restacks(), 0) << "the floaters settled";
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    // XQueryTree lists the children from the bottom to the top, so a greater index means nearer to
    // the viewer.
    ASSERT_TRUE(XQueryTree(own, DefaultRootWindow(own), &root, &parent, &children, &count));
    // Gives -1 for a window that is no direct child of the root, so the shells must not have been
    // put into the frames of a window manager.
    auto index = [&](Window w) {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == w)
                return static_cast<int>(i);
        return -1;
    };
    const int d = index(gui_window_x_window(doc, GuiWindowPart::Shell));
    // Guards the comparisons that follow: with the document missing, -1 would be below any floater
    // that was found.
    EXPECT_GE(d, 0);
    EXPECT_GT(index(floaters[0]), d);
    EXPECT_GT(index(floaters[1]), d);
    EXPECT_GT(index(floaters[1]), index(floaters[0])) << "the newer floater, ahead in the list, on top";
    XFree(children);
    for (gui_window *w : {f2, f1, doc})
        gui_window_free(w);
}

/* Documents opened one after the other under a floater, each brought to
 * the front as the Window Manager does it (the window to the front, the
 * former front window behind it), after it is shown or before: the
 * floater stays on top of them all, and the application does not ask the
 * server for every window on the screen for each one, which grew with the
 * square of the windows opened. Whether it asks at all is the floaters'
 * answer kept from what the application did itself; a fixed few questions
 * are left, whatever the number of documents. */
TEST_F(XAppTest, DocumentsOpenedUnderAFloaterAskForTheRootsChildrenAFixedFewTimes)
{
    // Both orders have to be tried, since showing a window and moving it to the front are separate
    // requests that can each change the stacking.
    for (const bool shown_first : {true, false}) {
        SCOPED_TRACE(shown_first ? "shown, then brought to the front" : "brought to the front, then shown");
        gui_window *floater = shown_window("OpenFloat", 300, 2);
        std::vector<gui_window *> docs;
        auto open = [&docs, shown_first](int i) {
            const std::string title = "OpenDoc" + std::to_string(i);
            // The documents step 4 pixels from one to the next; the last, number 15, is at 80, 80
            // and ends at 200, 170.
            gui_window *doc = hidden_window(title.c_str(), 20 + 4 * i, 0);
            if (shown_first)
                gui_window_set(doc, kGwMapped, 1);
            gui_window_set(doc, kGwRestack, 0);
            // The document opened before goes directly behind the new one, which makes the new one
            // the front window of the documents.
            if (!docs.empty())
                gui_window_set(docs.back(), kGwRestack, reinterpret_cast<std::intptr_t>(doc));
            if (!shown_first)
                gui_window_set(doc, kGwMapped, 1);
            docs.push_back(doc);
            // The events of one document are worked off before the next is opened. Opening them in
            // one go could merge the work and hide a question asked for each document.
            XSync(gui_globals.display, False);
            pump(10);
        };
        // The first two are opened before the count starts, so the questions that belong to the
        // first use of the floater are not charged to the rest.
        for (int i = 0; i < 2; ++i)
            open(i);
        root_queries = 0;
        constexpr int kDocs = 16;
        for (int i = 2; i < kDocs; ++i)
            open(i);
        // Fourteen documents are counted here. One question for each would give 14, so the limit
        // of 2 tells a fixed number from one that grows.
        EXPECT_LE(root_queries, 2) << "for " << kDocs - 2 << " documents";
        // The stacking is examined after it has settled; the count was checked above, so questions
        // in these rounds do not matter.
        for (int i = 0; i < 10; ++i) {
            XSync(gui_globals.display, False);
            pump(20);
        }
        Display *own = own_display();
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(own, DefaultRootWindow(own), &root, &parent, &children, &count));
        auto index = [&](gui_window *w) {
            const Window x = gui_window_x_window(w, GuiWindowPart::Shell);
            for (unsigned i = 0; i < count; ++i)
                if (children[i] == x)
                    return static_cast<int>(i);
            return -1;
        };
        const int f = index(floater);
        for (gui_window *d : docs) {
            // A document that is missing has the index -1 and would pass as lying under the
            // floater, so its presence is checked first.
            EXPECT_GE(index(d), 0);
            EXPECT_LT(index(d), f) << "the floater on top";
        }
        // The indexes have to be neighbours: the newest document lies directly over the one before
        // it, with no other child of the root between them.
        EXPECT_EQ(index(docs[kDocs - 2]) + 1, index(docs[kDocs - 1])) << "the last one in front of the others";
        XFree(children);
        for (auto it = docs.rbegin(); it != docs.rend(); ++it)
            gui_window_free(*it);
        gui_window_free(floater);
    }
}

/* Another client raises the document over the floater: the notice of it
 * comes after the floaters were last found in place, and the next look at
 * them must not take that answer again. */
TEST_F(XAppTest, AFloaterCoveredByAnotherClientsRestackIsRaisedAgain)
{
    gui_window *doc = shown_window("CoveredDoc", 40, 0);
    gui_window *floater = shown_window("CoveredFloat", 80, 2);
    // Lets the floater be raised and found in place, so that there is an earlier answer which the
    // later raise makes out of date.
    for (int i = 0; i < 10; ++i) {
        XSync(gui_globals.display, False);
        pump(20);
    }
    const Window doc_shell = gui_window_x_window(doc, GuiWindowPart::Shell);
    const Window floater_shell = gui_window_x_window(floater, GuiWindowPart::Shell);
    ASSERT_NE(doc_shell, None);
    ASSERT_NE(floater_shell, None);
    Display *own = own_display();
    // True if a is higher than b. A window that is not found keeps the index -1 and makes the
    // answer false, as does a failed query.
    auto above = [own](Window a, Window b) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        int ia = -1, ib = -1;
        if (XQueryTree(own, DefaultRootWindow(own), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                ia = children[i] == a ? static_cast<int>(i) : ia;
                ib = children[i] == b ? static_cast<int>(i) : ib;
            }
            XFree(children);
        }
        return ia >= 0 && ib >= 0 && ia > ib;
    };
    /* Asked once more with nothing changed: in place. */
    gui_window_update_floaters();
    XSync(gui_globals.display, False);
    // Stops the test here if the floater was not on top to begin with, since the rest would then
    // prove nothing.
    ASSERT_TRUE(above(floater_shell, doc_shell));

    XRaiseWindow(own, doc_shell);
    XSync(own, False);
    // Confirms on the server that the document now covers the floater; otherwise the last check
    // could pass without the floater having been raised.
    ASSERT_TRUE(above(doc_shell, floater_shell));
    /* The notice of the raise has come to our connection; nothing is
     * dispatched before the floaters are asked for again. */
    XSync(gui_globals.display, False);
    gui_window_update_floaters();
    XSync(gui_globals.display, False);
    EXPECT_TRUE(above(floater_shell, doc_shell)) << "the floater stays under the document";
    for (gui_window *w : {floater, doc})
        gui_window_free(w);
}

// Follows two menus through their time in the bar: appended, given a button and a pane, listed in
// the order they were appended, and taken out again by the clear.
TEST_F(XAppTest, PanesAppendedToTheMenuBarAreListedAndCleared)
{
    gui_menu *file = gui_menu_create(nullptr, "File");
    // The menu whose title is the single byte 0x14 does not get a button named after its title; it
    // appears below as helpButton.
    gui_menu *help = gui_menu_create(nullptr, "\x14");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(help, nullptr);
    const GuiMenuItem open{"Open", 1, "", 0, 0, nullptr, 0, 0, nullptr, 0x00800001};
    // Appended before the menu has a pane, so the item has to be kept in the menu and made into a
    // widget when the pane is built.
    gui_menu_set(file, kGmAppend, reinterpret_cast<std::intptr_t>(&open));
    gui_app_set(kGaMenuBarWindow, 0);
    gui_app_set(kGaMenuAppend, reinterpret_cast<std::intptr_t>(file));
    gui_app_set(kGaMenuAppend, reinterpret_cast<std::intptr_t>(help));
    Widget bar = gui_globals.menu_shell->menu_bar;
    Widget file_button = XtNameToWidget(bar, "File");
    ASSERT_NE(file_button, nullptr);
    Widget help_button = XtNameToWidget(bar, "helpButton");
    ASSERT_NE(help_button, nullptr);
    Widget help_widget = nullptr;
    // XmNmenuHelpWidget names the button that Motif sets at the far end of the bar, which is where
    // the alignment RIGHT in kArgs takes effect.
    XtVaGetValues(bar, XmNmenuHelpWidget, &help_widget, nullptr);
    EXPECT_EQ(help_widget, help_button) << "helpButtonAlignment right";
    Widget pane = nullptr;
    XtVaGetValues(file_button, XmNsubMenuId, &pane, nullptr);
    ASSERT_NE(pane, nullptr);
    // Asking for the pane again has to return the existing one; a second pane would not be the one
    // attached to the button.
    EXPECT_EQ(pane, gui_menu_create_pane(file)) << "one pane per menu";
    EXPECT_NE(XtNameToWidget(pane, "Open"), nullptr) << "the items appended before the pane existed";
    // The slot points to the menu's record in the bar and is null while the menu is not in it. The
    // record's first two pointers are the button and the menu itself.
    void *record = *gui_menu_pane_slot(file);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<void **>(record)[0], file_button);
    EXPECT_EQ(static_cast<void **>(record)[1], file);
    auto *menus = reinterpret_cast<gui_menu **>(gui_app_get(kGaMenuList));
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus[0], file);
    EXPECT_EQ(menus[1], help);
    EXPECT_EQ(menus[2], nullptr);

    // Clearing detaches the menus without freeing them: the slots are null afterwards, and the two
    // menus are freed by the test at the end.
    gui_app_set(kGaMenuBarClear);
    EXPECT_EQ(*gui_menu_pane_slot(file), nullptr);
    EXPECT_EQ(*gui_menu_pane_slot(help), nullptr);
    // Starts at a number that cannot pass for an empty pane, in case the resource is not written.
    Cardinal items = 99;
    XtVaGetValues(pane, XmNnumChildren, &items, nullptr);
    EXPECT_EQ(items, 0u) << "a rebuild empties the menus";
    pump(50);
    menus = reinterpret_cast<gui_menu **>(gui_app_get(kGaMenuList));
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus[0], nullptr);
    gui_menu_free(file);
    gui_menu_free(help);
}

// With the mode at 4, appending a menu and clearing the bar both have to leave the menu without a
// record and the bar without a button for it.
TEST_F(XAppTest, MenuBarModeFourLeavesTheMenuBarAlone)
{
    const unsigned mode = gui_globals.menubar_mode;
    gui_globals.menubar_mode = 4;
    gui_menu *file = gui_menu_create(nullptr, "Mode4File");
    ASSERT_NE(file, nullptr);
    gui_app_set(kGaMenuAppend, reinterpret_cast<std::intptr_t>(file));
    gui_app_set(kGaMenuBarClear);
    EXPECT_EQ(*gui_menu_pane_slot(file), nullptr);
    EXPECT_EQ(XtNameToWidget(gui_globals.menu_shell->menu_bar, "Mode4File"), nullptr);
    // Put back because the mode is shared state, and in mode 4 the other menu tests would find no
    // buttons.
    gui_globals.menubar_mode = mode;
    gui_menu_free(file);
}

// A cursor that cannot be shown must not replace the current one, and neither does 0. Freeing the
// current cursor is what takes it away, so that no pointer to freed memory stays behind.
TEST_F(XAppTest, CurrentCursorIsRecordedOnlyWithAnXCursor)
{
    gui_cursor *none = gui_cursor_create();
    gui_app_set(kGaCursor, reinterpret_cast<std::intptr_t>(none));
    EXPECT_NE(gui_app_get(kGaCursor), reinterpret_cast<std::intptr_t>(none));
    gui_cursor *watch = gui_cursor_create();
    // Setting the kind is what makes this cursor fit to become the current one; the first was left
    // as it was created.
    gui_cursor_set(watch, kGkKind, 4);
    gui_app_set(kGaCursor, reinterpret_cast<std::intptr_t>(watch));
    EXPECT_EQ(gui_app_get(kGaCursor), reinterpret_cast<std::intptr_t>(watch));
    gui_app_set(kGaCursor, 0);
    EXPECT_EQ(gui_app_get(kGaCursor), reinterpret_cast<std::intptr_t>(watch));
    gui_cursor_free(watch);
    EXPECT_EQ(gui_app_get(kGaCursor), 0) << "a freed cursor is no longer the current one";
    gui_cursor_free(none);
}

// The length decides and not the terminator of the source: 5 of the 11 characters are taken, and
// the copy gets an end of its own. A length of 0 drops the text even though the pointer is not
// null.
TEST_F(XAppTest, PrimaryTextIsCopied)
{
    const char text[] = "hello world";
    gui_app_set(kGaPrimary, reinterpret_cast<std::intptr_t>(text), 5);
    EXPECT_STREQ(gui_globals.selection_text, "hello");
    gui_app_set(kGaPrimary, reinterpret_cast<std::intptr_t>(text), 0);
    EXPECT_EQ(gui_globals.selection_text, nullptr);
}

// The icon comes in Mac order, with the leftmost pixel in the high bit, and has to be turned round
// for X. The result is read back from the pixmap on the server.
TEST_F(XAppTest, ApplicationIconBecomesTheMenuShellIconAndALabel)
{
    std::uint8_t icon[128], mask[128];
    for (int i = 0; i < 128; ++i) {
        // The two patterns differ under a reversal of the bits. Taken over without it, 0x01 would
        // light pixel 0 and 0x80 pixel 15, instead of the neighbours 7 and 8.
        icon[i] = static_cast<std::uint8_t>(i % 2 ? 0x80 : 0x01);
        mask[i] = 0xFF;
    }
    gui_app_set(kGaIcon, reinterpret_cast<std::intptr_t>(icon), reinterpret_cast<std::intptr_t>(mask));
    ASSERT_NE(gui_globals.icon_bitmap, 0u);
    // The bitmap has one plane. XGetPixel takes care of the bit order in which the server delivers
    // the image, so the checks below hold for either.
    XImage *image = XGetImage(gui_globals.display, gui_globals.icon_bitmap, 0, 0, 32, 32, 1, XYPixmap);
    ASSERT_NE(image, nullptr);
    /* Byte 0 (0x01: the rightmost of the first eight Mac pixels) is pixel
     * 7 of row 0; byte 1 (0x80) is pixel 8. */
    EXPECT_EQ(XGetPixel(image, 7, 0), 1u);
    EXPECT_EQ(XGetPixel(image, 0, 0), 0u);
    EXPECT_EQ(XGetPixel(image, 8, 0), 1u);
    EXPECT_EQ(XGetPixel(image, 9, 0), 0u);
    XDestroyImage(image);
    Widget label = XtNameToWidget(gui_globals.menu_shell->form, "menuIcon");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, gui_globals.menu_shell->icon);
}

// The request counts down from 2 over several polls. The first finds the scrap not owned and just
// wakes it, the second posts File/Quit and leaves 1, and the third brings the count to 0.
TEST_F(XAppTest, QuitRequestIsPostedOnceTheScrapIsOwned)
{
    const std::uint32_t flags = gui_globals.flags;
    gui_globals.quit_request = 2;
    gui_globals.flags &= ~kGuiFlagOwnsScrap;
    gui_globals.flags |= kGuiFlagFocusLock; /* the wake-up takes no selection */
    // Gives the Mac side a menu with a Quit item, which the posted choice has to find.
    mac_menus_with_file_quit();
    gui_app_get(kGaPoll);
    EXPECT_EQ(mac_menu_select(), 0);
    EXPECT_TRUE(gui_globals.flags & kGuiFlagOwnsScrap) << "the scrap woke up and holds the caret";
    // Puts back the focus lock bit alone. Restoring the whole word here would lose the ownership
    // of the scrap that the first poll has just gained.
    gui_globals.flags = (gui_globals.flags & ~kGuiFlagFocusLock) | (flags & kGuiFlagFocusLock);
    EXPECT_EQ(gui_app_get(kGaPoll), 1) << "owning the scrap keeps the program busy";
    // The high word is the menu and the low word the item, as MenuSelect returns them: menu 0x80 =
    // 128, item 2.
    EXPECT_EQ(mac_menu_select(), 0x00800002) << "File/Quit chosen";
    EXPECT_EQ(gui_globals.quit_request, 1);
    gui_app_get(kGaPoll);
    EXPECT_TRUE(gui_globals.flags & kGuiFlagMapBarOnBeep);
    EXPECT_EQ(gui_globals.quit_request, 0);
    EXPECT_EQ(mac_menu_select(), 0) << "one quit request";
    gui_globals.flags = flags;
}

// Both timers get the same delay and differ in their counter, so a removal that hit the wrong one
// would show in the two counts.
TEST_F(XAppTest, TimersRunOnceAndRemovedOnesNever)
{
    static int runs[2];
    runs[0] = runs[1] = 0;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the counter
    // reaches it through the data argument.
    auto count = [](void *data, std::uintptr_t) { ++*static_cast<int *>(data); };
    const std::uintptr_t a = gui_app_add_timer_entry(10, count, &runs[0]);
    const std::uintptr_t b = gui_app_add_timer_entry(10, count, &runs[1]);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    gui_app_remove_timer_entry(b);
    // Ten times the delay, long enough for a timer that wrongly repeated to have run again.
    pump(100);
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 0);
    gui_app_remove_timer_entry(a); /* already run: nothing */
    gui_app_remove_timer_entry(b);
    // A timer without a function is refused with 0, a value that the handle of a real timer does
    // not have.
    EXPECT_EQ(gui_app_add_timer_entry(10, nullptr, nullptr), 0u);
}

// Xlib's default error handler ends the process, so getting as far as the last check already shows
// that the program has a handler of its own in place.
TEST_F(XAppTest, XErrorOfADestroyedWindowIsRecordedNotFatal)
{
    Display *own = own_display();
    const Window w = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(own, w);
    // The window must be gone before the application names it over its own connection; without the
    // sync the map request could arrive first and succeed.
    XSync(own, False);
    gui_globals.last_x_error = 0;
    XMapWindow(gui_globals.display, w);
    XSync(gui_globals.display, False);
    EXPECT_EQ(gui_globals.last_x_error, BadWindow);
}

} // namespace
