/* The application's attributes as the toolbox managers see them: two
 * numbered calls, gui_app_set and gui_app_get, and behind them the menu
 * bar, the cursor, the modal window, the icon, the pointer and the PRIMARY
 * text; the modal message box; the conversion of Mac labels and bitmaps to
 * their X forms. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <X11/Xatom.h>
#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/MessageB.h>
#include <Xm/RowColumn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

/* ---- Static results -------------------------------------------------------- */

struct PairI16 {
    // In each use a is the horizontal and b the vertical value.
    std::int16_t a, b;
};
// These results are handed out by address and overwritten by the next call. Numbers 4 and 5 share
// this pair, so the size must be copied before the resolution is asked for.
PairI16 screen_pair;
PairI16 pointer_pair;
PairI16 floating_origin;
std::int16_t geometry_rect[4];
std::uint8_t builtin_icon[128];
// Both arrays are freed and allocated anew at each request; a caller must neither free them nor
// keep them across calls.
void **menu_array = nullptr;
gui_window **stack_array = nullptr;

/* ---- Gets ----------------------------------------------------------------------------- */

std::intptr_t initial_geometry()
{
    GuiGlobals &g = gui_globals;
    Screen *screen = DefaultScreenOfDisplay(g.display);
    const int sw = WidthOfScreen(screen), sh = HeightOfScreen(screen);
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    int mask = 0;
    // The geometry text is used up by the first call; a later one finds none and answers the whole
    // screen.
    if (g.geometry) {
        mask = XParseGeometry(g.geometry, &x, &y, &w, &h);
        std::free(g.geometry);
        g.geometry = nullptr;
    }
    // An offset that was not given counts as 0; a negative one is measured back from the far edge,
    // so -10 on a screen 1280 wide becomes 1270.
    if (!(mask & XValue))
        x = 0;
    else if (mask & XNegative)
        x += sw;
    if (!(mask & YValue))
        y = 0;
    else if (mask & YNegative)
        y += sh;
    int width, height;
    // A given width counts only if it is smaller than the screen. Otherwise the window takes what
    // lies to the right of x: "+1000+0" on a 1280 wide screen gives 280. Failing that, it takes
    // the full width. Height follows the same steps.
    if ((mask & WidthValue) && static_cast<int>(w) < sw)
        width = static_cast<int>(w);
    else if ((mask & XValue) && x < sw)
        width = sw - x;
    else
        width = sw;
    if ((mask & HeightValue) && static_cast<int>(h) < sh)
        height = static_cast<int>(h);
    else if ((mask & YValue) && y < sh)
        height = sh - y;
    else
        height = sh;
    // Pulls the window back onto the screen: x 1100 with width 300 on a 1280 wide screen becomes
    // 980.
    if (x > sw - width)
        x = sw - width;
    if (y > sh - height)
        y = sh - height;
    // The order is x, y, width, height, not the top, left, bottom, right of a Mac rectangle.
    geometry_rect[0] = static_cast<std::int16_t>(x);
    geometry_rect[1] = static_cast<std::int16_t>(y);
    geometry_rect[2] = static_cast<std::int16_t>(width);
    geometry_rect[3] = static_cast<std::int16_t>(height);
    return reinterpret_cast<std::intptr_t>(geometry_rect);
}

std::intptr_t colour_device()
{
    GuiGlobals &g = gui_globals;
    Visual *visual = nullptr;
    XtVaGetValues(g.app_shell, XmNvisual, &visual, nullptr);
    if (!visual)
        visual = g.visual;
    XVisualInfo wanted{};
    wanted.visualid = visual ? XVisualIDFromVisual(visual) : 0;
    int count = 0;
    XVisualInfo *list = XGetVisualInfo(g.display, VisualIDMask, &wanted, &count);
    if (!list)
        return 1;
    XFree(list);
    // X numbers the grey classes 0 (StaticGray) and 1 (GrayScale), and the colour classes from 2
    // up.
    return g.visual_class > 1 ? 1 : 0;
}

// Asks the bar what height it would want at the shell's present width, instead of reading its
// current height, because titles that do not fit can wrap to more rows.
std::intptr_t menu_bar_height()
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell)
        return 0;
    Dimension width = 0;
    XtVaGetValues(g.menu_shell->shell, XmNwidth, &width, nullptr);
    XtWidgetGeometry request{}, reply{};
    // Only the width is proposed; without this bit the query would ignore it.
    request.request_mode = CWWidth;
    request.width = width;
    XtQueryGeometry(g.menu_shell->menu_bar, &request, &reply);
    return reply.height;
}

std::intptr_t floating_bar_origin()
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell)
        return 0;
    Position x = 0, y = 0;
    XtVaGetValues(g.menu_shell->shell, XmNx, &x, XmNy, &y, nullptr);
    int oy = y;
    if (!(g.flags & kGuiFlagMotifWm)) {
        XWindowAttributes attrs{};
        // Realization is tested first, since an unrealized shell has no window to ask the server
        // about.
        const bool viewable = XtIsRealized(g.menu_shell->shell) &&
                              XGetWindowAttributes(g.display, XtWindow(g.menu_shell->shell), &attrs) &&
                              attrs.map_state == IsViewable;
        if (!viewable) {
            oy += 15;
        } else {
            // A viewable shell's y is corrected by the first nonzero frame offset among the
            // windows, or 25 if there is none. From y 100 that default gives 90, where an
            // unviewable shell gives 115; a bar 30 high then makes 120, and floating placement
            // 160.
            int offset = 25;
            for (gui_window *w = g.window_list; w; w = gui_window_next(w)) {
                const int o = gui_window_frame_offset(w);
                if (o) {
                    offset = o;
                    break;
                }
            }
            oy += 15 - offset;
        }
    }
    Dimension bar_height = 0;
    XtVaGetValues(g.menu_shell->menu_bar, XmNheight, &bar_height, nullptr);
    oy += bar_height;
    if (g.res.placement & kGuiPlaceFloating)
        oy += 40;
    floating_origin = {x, static_cast<std::int16_t>(oy)};
    return reinterpret_cast<std::intptr_t>(&floating_origin);
}

/* The five built-in symbols (error, information, question, warning,
 * working), drawn as outlines with a mark inside. */
struct IconShape {
    // Each shape has to fit in the 32 by 32 cell in which builtin_icon_get centres it.
    int width, height;
};
constexpr IconShape kIconShapes[5] = {{20, 20}, {11, 24}, {22, 22}, {9, 22}, {21, 23}};

// Computes one pixel from its position inside the shape, with (0, 0) at the top left, so the
// symbols need no stored bitmaps.
bool icon_bit(int index, int x, int y)
{
    const IconShape s = kIconShapes[index];
    const bool border = x == 0 || y == 0 || x == s.width - 1 || y == s.height - 1;
    switch (index) {
    case 0: /* a box with a cross */
        // The diagonals meet the corners only because this shape is square: x equals y, or x
        // equals 19 - y.
        return border || x == y || x == s.width - 1 - y;
    case 1: /* a dot over a stem */
        return (y < 3) ? (x >= 4 && x < 7) : (y >= 6 && x >= 4 && x < 7);
    case 2: /* a box with a question's bar */
        // In the 22 by 22 box the bar is row 5 from column 5 to 16, the stem is column 11 in rows
        // 6 to 14, and the dot is rows 17 and 18.
        return border || (y == 5 && x > 4 && x < s.width - 5) || (x == s.width / 2 && y > 5 && y < 15) ||
               (x == s.width / 2 && y > 16 && y < 19);
    case 3: /* an exclamation mark */
        return (y < 16 && x >= 2 && x < 7) || (y >= 18 && x >= 2 && x < 7);
    default: /* an hourglass */
        // Each row is as wide as its distance from the middle allows: around column 10, row 11 has
        // one pixel and row 6 spans columns 5 to 15.
        return y == 0 || y == s.height - 1 || (std::abs(x - s.width / 2) <= std::abs(y - s.height / 2) / 1);
    }
}

// Draws the shape into X bitmap data, sends it to the server and reads it back as an image, so the
// bytes answered follow the server's image layout and not that of data.
std::intptr_t builtin_icon_get(std::intptr_t index)
{
    GuiGlobals &g = gui_globals;
    if (index < 0 || index > 4 || !g.display)
        return 0;
    const IconShape s = kIconShapes[index];
    char data[32 * 4] = {};
    const int ox = (32 - s.width) / 2, oy = (32 - s.height) / 2;
    // A row takes 4 bytes, with the leftmost pixel in the lowest bit. The corner of the 20 by 20
    // shape lands at column 6, row 6, which is bit 6 of byte 24.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (icon_bit(static_cast<int>(index), x, y))
                data[(oy + y) * 4 + (ox + x) / 8] |= static_cast<char>(1 << ((ox + x) % 8));
    Pixmap shape = XCreateBitmapFromData(g.display, g.root, data, 32, 32);
    Pixmap canvas = XCreatePixmap(g.display, g.root, 32, 32, 1);
    GC gc = XCreateGC(g.display, canvas, 0, nullptr);
    XSetForeground(g.display, gc, 0);
    XFillRectangle(g.display, canvas, gc, 0, 0, 32, 32);
    XCopyArea(g.display, shape, canvas, gc, 0, 0, 32, 32, 0, 0);
    XImage *image = XGetImage(g.display, canvas, 0, 0, 32, 32, AllPlanes, ZPixmap);
    if (image) {
        // Rows of 4 bytes make 128, exactly the buffer; if the server pads rows further, the copy
        // is cut at the buffer's end.
        const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * 32;
        std::memset(builtin_icon, 0, sizeof builtin_icon);
        std::memcpy(builtin_icon, image->data, size < sizeof builtin_icon ? size : sizeof builtin_icon);
        XDestroyImage(image);
    }
    XFreeGC(g.display, gc);
    XFreePixmap(g.display, canvas);
    XFreePixmap(g.display, shape);
    return reinterpret_cast<std::intptr_t>(builtin_icon);
}

// The register is active low: it starts with 16 set bits, and each lit LED or held modifier clears
// one. Shift held with only LED 3 lit gives 0xFBFE.
std::intptr_t keyboard_register()
{
    GuiGlobals &g = gui_globals;
    std::intptr_t value = 0xFFFF;
    XKeyboardState state{};
    XGetKeyboardControl(g.display, &state);
    // Bit n - 1 of led_mask stands for LED n, so this is LED 3, the one set_led switches.
    if (state.led_mask & (1u << 2))
        value &= ~1;
    if (state.led_mask & (1u << 0))
        value &= ~2;
    if (state.led_mask & (1u << 1))
        value &= ~4;
    // A time of 0 or a mask of all ones means the pointer state is not known yet, so it has to be
    // fetched before the modifiers are read.
    if (g.pointer_time == 0 || g.modifier_mask == 0xFFFFFFFFu)
        gui_get_pointer();
    if (g.modifier_mask & ShiftMask)
        value &= ~0x400;
    if (g.modifier_mask & ControlMask)
        value &= ~0x800;
    if (g.modifier_mask & LockMask)
        value &= ~0x2000;
    return value;
}

std::intptr_t menu_list()
{
    Widget bar = gui_menubar_widget(false);
    if (!bar)
        return 0;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(bar, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    std::free(menu_array);
    // The extra zeroed entry ends the list with a null.
    menu_array = static_cast<void **>(std::calloc(count + 1, sizeof(void *)));
    if (!menu_array)
        return 0;
    for (Cardinal i = 0; i < count; ++i) {
        XtPointer user = nullptr;
        if (XmIsCascadeButton(children[i]))
            XtVaGetValues(children[i], XmNuserData, &user, nullptr);
        // The menu is the second pointer in the block that the title's user data refers to. A
        // child that is no cascade button, or has no user data, keeps its place as a null entry.
        menu_array[i] = user ? static_cast<void **>(user)[1] : nullptr;
    }
    return reinterpret_cast<std::intptr_t>(menu_array);
}

// Lists the framed windows from front to back, ended by a null. A result of 0 means that memory or
// the server query failed, which differs from an empty list.
std::intptr_t stacking_order()
{
    GuiGlobals &g = gui_globals;
    std::size_t count = 0;
    for (gui_window *w = g.window_list; w; w = gui_window_next(w))
        ++count;
    std::free(stack_array);
    stack_array = static_cast<gui_window **>(std::calloc(count + 1, sizeof(gui_window *)));
    if (!stack_array)
        return 0;
    /* The list holds the windows in the window manager's frames: with
     * none framed it is empty, and asking the server for every window on
     * the screen, at every window moved or shown, would only tell that. */
    bool framed = false;
    for (gui_window *w = g.window_list; w && !framed; w = gui_window_next(w))
        framed = gui_window_x_window(w, GuiWindowPart::Frame) != None;
    if (!framed)
        return reinterpret_cast<std::intptr_t>(stack_array);
    Window root = None, parent = None;
    Window *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(g.display, g.root, &root, &parent, &children, &n))
        return 0;
    std::size_t filled = 0;
    // XQueryTree lists children from bottom to top, so the walk runs backwards. The test comes
    // before the decrement, which keeps the unsigned index from wrapping, and the bound on filled
    // stops the search once each window is placed.
    for (unsigned i = n; i-- > 0 && filled < count;) {
        for (gui_window *w = g.window_list; w; w = gui_window_next(w)) {
            if (gui_window_x_window(w, GuiWindowPart::Frame) == children[i]) {
                stack_array[filled++] = w;
                break;
            }
        }
    }
    if (children)
        XFree(children);
    stack_array[filled] = nullptr;
    return reinterpret_cast<std::intptr_t>(stack_array);
}

std::intptr_t primary_text(std::intptr_t length_out)
{
    GuiGlobals &g = gui_globals;
    char *text = gui_scrap_synchronous_get(XA_STRING, g.pointer_time, 1);
    // The answer can be the very text already held; releasing it then would leave a dangling
    // pointer. Otherwise the new text replaces the old, even when it is null.
    if (text != g.selection_text) {
        XtFree(g.selection_text);
        g.selection_text = text;
    }
    // The length leaves out the terminator and is 0 when there is no text. The text stays owned by
    // gui_globals until the next get or set of it.
    if (length_out)
        *reinterpret_cast<std::uint32_t *>(length_out) =
            g.selection_text ? static_cast<std::uint32_t>(std::strlen(g.selection_text)) : 0;
    return reinterpret_cast<std::intptr_t>(g.selection_text);
}

std::intptr_t font_list()
{
    GuiGlobals &g = gui_globals;
    if (g.server_vendor == kGuiVendorSgi && g.app_shell) {
        String tiny = nullptr;
        // The default is null, so tiny stays null when the resource database has no such entry,
        // and the font list is then left alone.
        XtResource r = {const_cast<String>("tinyBoldLabelFont"), const_cast<String>("TinyBoldLabelFont"),
                        const_cast<String>(XtRString), sizeof(String), 0, const_cast<String>(XtRString), nullptr};
        XtGetSubresources(g.app_shell, &tiny, nullptr, nullptr, &r, 1, nullptr, 0);
        if (tiny) {
            std::free(g.res.font_list);
            // The value found belongs to Xt, so a copy is kept, made with strdup to match the free
            // above.
            g.res.font_list = strdup(tiny);
        }
    }
    return reinterpret_cast<std::intptr_t>(g.res.font_list);
}

} // namespace

/* ---- The calls ------------------------------------------------------------------------- */

std::intptr_t gui_app_get(unsigned number, std::intptr_t a, std::intptr_t)
{
    GuiGlobals &g = gui_globals;
    if (!g.display)
        return 0;
    Screen *screen = DefaultScreenOfDisplay(g.display);
    switch (number) {
    case 0:
        return gui_menu_shell_realized() ? 1 : 0;
    case 4:
        screen_pair = {static_cast<std::int16_t>(WidthOfScreen(screen)),
                       static_cast<std::int16_t>(HeightOfScreen(screen))};
        return reinterpret_cast<std::intptr_t>(&screen_pair);
    case 5: {
        const int h_mm = WidthMMOfScreen(screen), v_mm = HeightMMOfScreen(screen);
        // Dots per inch, from the size in millimetres that the server reports; adding 0.5 rounds
        // when the cast truncates. 1280 pixels over 338 mm give 96. A reported size of 0 falls
        // back to 72.
        const double h = h_mm > 0 ? WidthOfScreen(screen) * 25.4000508 / h_mm + 0.5 : 72;
        const double v = v_mm > 0 ? HeightOfScreen(screen) * 25.4000508 / v_mm + 0.5 : 72;
        screen_pair = {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)};
        return reinterpret_cast<std::intptr_t>(&screen_pair);
    }
    case 6:
        return initial_geometry();
    case 7:
    case 24:
        return g.depth;
    case 8:
        return reinterpret_cast<std::intptr_t>(g.current_cursor);
    case 10:
        return reinterpret_cast<std::intptr_t>(g.modal_window);
    case 11:
        return g.device_kind;
    case 12:
        return colour_device();
    case 13:
        return reinterpret_cast<std::intptr_t>("Helvetica");
    case 14:
        return 12;
    case 17:
        // The server is asked only while no pointer time is recorded; after that the answer is the
        // last position noted in gui_globals.
        if (g.pointer_time == 0)
            gui_get_pointer();
        if (a)
            *reinterpret_cast<std::uint32_t *>(a) = g.pointer_time;
        pointer_pair = {g.root_x, g.root_y};
        return reinterpret_cast<std::intptr_t>(&pointer_pair);
    case 18: {
        void *under = g.pointer_window;
        const bool is_window = under && under != g.menu_shell;
        // The result may be the menu shell itself, but the out parameter receives only a window,
        // and only when the resource allows it; otherwise it is set to null.
        if (a)
            *reinterpret_cast<void **>(a) = (is_window && g.res.report_in_menubar_window) ? under : nullptr;
        return reinterpret_cast<std::intptr_t>(under);
    }
    case 21:
        return gui_app_poll_quit();
    case 22:
        return menu_bar_height();
    case 23:
        return floating_bar_origin();
    case 25:
        return builtin_icon_get(a);
    case 26:
        return g.res.disable_window_restacking ? 0 : 1;
    case 27:
        return reinterpret_cast<std::intptr_t>(g.focus_widget);
    case 28:
        return keyboard_register();
    case 29:
        return static_cast<std::intptr_t>(g.menubar_word);
    case 30:
        return font_list();
    case 31:
        return menu_list();
    case 32:
        return g.res.maintain_vis_rgn ? 1 : 0;
    case 33:
        return stacking_order();
    case 34:
        return primary_text(a);
    case 38:
        return g.server_vendor == kGuiVendorSgi ? 1 : 0;
    default:
        /* 35: no native colour chooser; 36 and 37 read 0 with it. */
        return 0;
    }
}

