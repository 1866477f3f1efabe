/* The X side of the menu tests. */
#include "tests/ui/menus_x_side.h"

#include "tests/gui/gui_test_support.h"
#include "tests/gui/mac_side.h"

#include <X11/IntrinsicP.h>
#include <X11/CoreP.h>
#include <Xm/ToggleB.h>
#include <Xm/CascadeB.h>
#include <Xm/Label.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace lorvo_test {

namespace {
// Starts the application on the shared display, finds the Motif widgets of its menus, reads what
// they show and plays the user's mouse and keyboard. The display's name is kept here by
// x_menus_start, which must succeed first because every xdotool and import command is built from
// it. Widgets travel as integers: a lookup returns 0 for a miss, and the item readers expect a
// widget that was found. Input is sent by separate processes, so its events still have to be
// dispatched by the application's loop before a menu reacts.
std::string display_name;
}

bool x_menus_start()
{
    configure_for_start_up();
    if (!start_gui_app("X11"))
        return false;
    display_name = DisplayString(gui_globals.display);
    /* A client whose pane gave the focus back to a window it then
     * destroyed leaves the server's focus on none, and every key typed
     * after is dropped: the tests start from a fresh server's focus, the
     * window under the pointer, as a user's window manager would give it. */
    XSetInputFocus(gui_globals.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    // Waits until the server has processed the focus request, so keys sent by another client
    // afterwards find the new focus.
    XSync(gui_globals.display, False);
    return true;
}

std::uintptr_t x_bar_cascade(const char *title)
{
    if (!gui_globals.menu_shell)
        return 0;
    return reinterpret_cast<std::uintptr_t>(XtNameToWidget(gui_globals.menu_shell->menu_bar, title));
}

std::uintptr_t x_window_bar_cascade(gui_window *window, const char *title)
{
    Widget shell = gui_window_shell(window);
    // The path names each level below the shell exactly, so only the window's own bar can match.
    // Each later step passes a null along, and the last one also rejects a child of that name that
    // is not a cascade button.
    Widget bar = shell ? XtNameToWidget(shell, "windowManager.menuBar") : nullptr;
    Widget cascade = bar ? XtNameToWidget(bar, title) : nullptr;
    return cascade && XmIsCascadeButton(cascade) ? reinterpret_cast<std::uintptr_t>(cascade) : 0;
}

int x_title_ink(std::uintptr_t widget)
{
    Widget w = reinterpret_cast<Widget>(widget);
    // XGetImage raises an X error on a window that is not viewable, so such widgets are turned
    // away here.
    if (!w || !XtIsRealized(w) || !gui_window_isviewable(w))
        return -1;
    Display *d = XtDisplay(w);
    XSync(d, False);
    Dimension width = 0, height = 0;
    Pixel fg = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, XmNforeground, &fg, nullptr);
    XImage *image = XGetImage(d, XtWindow(w), 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += XGetPixel(image, x, y) == fg ? 1 : 0;
    XDestroyImage(image);
    return count;
}

std::uintptr_t x_pane_item(const char *title, const char *item)
{
    Widget cascade = reinterpret_cast<Widget>(x_bar_cascade(title));
    if (!cascade)
        return 0;
    Widget pane = nullptr;
    // The pane is not a descendant of its cascade button; the button's submenu resource is the
    // link to it. The variable stays null if the widget has no such resource.
    XtVaGetValues(cascade, XmNsubMenuId, &pane, nullptr);
    return pane ? reinterpret_cast<std::uintptr_t>(XtNameToWidget(pane, item)) : 0;
}

std::uintptr_t x_cascade_item(std::uintptr_t cascade, const char *item)
{
    Widget pane = nullptr;
    XtVaGetValues(reinterpret_cast<Widget>(cascade), XmNsubMenuId, &pane, nullptr);
    return pane ? reinterpret_cast<std::uintptr_t>(XtNameToWidget(pane, item)) : 0;
}

std::uintptr_t x_popup_item(const char *menu, const char *item)
{
    if (!gui_globals.menu_shell || !gui_globals.menu_shell->form)
        return 0;
    // Applies the same replacement to both names before comparing: "Save As..." becomes
    // "Save_As___".
    const auto mangled = [](std::string name) {
        for (char &c : name)
            if (c == '.' || c == '*' || c == ' ')
                c = '_';
        return name;
    };
    const std::string pane_name = mangled(menu), item_name = mangled(item);
    /* Walked by hand: a resource path would take the '/' of a path item
     * for nothing better. The panes are the pop-up children's menus. */
    Widget form = gui_globals.menu_shell->form;
    // Pop-up shells are kept in a list separate from a widget's ordinary children, and Xt offers
    // it only through the core part, hence the private headers.
    for (Cardinal i = 0; i < form->core.num_popups; ++i) {
        Widget shell = form->core.popup_list[i];
        if (!XtIsComposite(shell))
            continue;
        WidgetList panes = nullptr;
        Cardinal n_panes = 0;
        XtVaGetValues(shell, XmNchildren, &panes, XmNnumChildren, &n_panes, nullptr);
        for (Cardinal j = 0; j < n_panes; ++j) {
            // An unmanaged pane is one that is not posted, so a pane with the right name is passed
            // over unless it is showing.
            if (pane_name != XtName(panes[j]) || !XtIsManaged(panes[j]))
                continue;
            WidgetList items = nullptr;
            Cardinal n_items = 0;
            XtVaGetValues(panes[j], XmNchildren, &items, XmNnumChildren, &n_items, nullptr);
            // The first item with the name wins, so duplicates in a pane cannot be told apart. If
            // none matches, the search goes on to the remaining panes.
            for (Cardinal k = 0; k < n_items; ++k)
                if (item_name == XtName(items[k]))
                    return reinterpret_cast<std::uintptr_t>(items[k]);
        }
    }
    return 0;
}

bool x_widget_centre(std::uintptr_t widget, int *x, int *y)
{
    Widget w = reinterpret_cast<Widget>(widget);
    if (!w || !XtIsRealized(w) || !gui_window_isviewable(w))
        return false;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    Window child = None;
    // Translates the middle of the widget's own window, so an 80 by 24 item is measured at (40,
    // 12) from its corner. Both outputs are left untouched when the function returns false.
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), width / 2, height / 2, x, y,
                          &child);
    return true;
}

namespace {

// Shared by the label and accelerator readers. The resource comes back as a copy, freed as soon as
// it is unparsed; an absent string reads as empty.
std::string item_string(std::uintptr_t widget, const char *resource)
{
    XmString text = nullptr;
    XtVaGetValues(reinterpret_cast<Widget>(widget), resource, &text, nullptr);
    if (!text)
        return "";
    char *c = static_cast<char *>(XmStringUnparse(text, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                  XmOUTPUT_ALL));
    XmStringFree(text);
    std::string out = c ? c : "";
    XtFree(c);
    return out;
}

} // namespace

std::string x_item_accelerator(std::uintptr_t widget)
{
    return item_string(widget, XmNacceleratorText);
}

std::string x_item_label(std::uintptr_t widget)
{
    return item_string(widget, XmNlabelString);
}

bool x_item_checked(std::uintptr_t widget)
{
    const Widget w = reinterpret_cast<Widget>(widget);
    // The class test comes first because the state may only be asked of a toggle button; other
    // items read as unchecked.
    return XmIsToggleButton(w) && XmToggleButtonGetState(w);
}

bool x_item_sensitive(std::uintptr_t widget)
{
    // Xt also counts the ancestors, so an enabled item in a disabled pane reads as insensitive.
    return XtIsSensitive(reinterpret_cast<Widget>(widget));
}

bool x_item_is_cascade(std::uintptr_t widget)
{
    return XmIsCascadeButton(reinterpret_cast<Widget>(widget));
}

bool x_item_has_icon(std::uintptr_t widget)
{
    unsigned char type = 0;
    Pixmap pixmap = None;
    XtVaGetValues(reinterpret_cast<Widget>(widget), XmNlabelType, &type, XmNlabelPixmap, &pixmap, nullptr);
    // The label type alone is not enough: the pixmap resource may still hold its unspecified
    // default, which shows no icon.
    return type == XmPIXMAP_AND_STRING && pixmap != None && pixmap != XmUNSPECIFIED_PIXMAP;
}

bool x_screen_png(int w, int h, const std::string &png)
{
    XSync(gui_globals.display, False);
    // The crop geometry is width x height + offsets, so 640 and 480 give "640x480+0+0". The path
    // goes to the shell unquoted, so it must hold no spaces or shell characters.
    const std::string command = std::string("DISPLAY=") + display_name + " import -window root -crop " +
                                std::to_string(w) + "x" + std::to_string(h) + "+0+0 " + png;
    return std::system(command.c_str()) == 0;
}

void x_click(int x, int y)
{
    const std::string command = std::string("DISPLAY=") + display_name + " " + LORVO_XDOTOOL +
                                " mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                " sleep 0.1 click 1";
    // There is no result to return, so a failed command ends the test program at once instead of
    // letting later checks run without the click.
    if (std::system(command.c_str()) != 0)
        std::abort();
}

void x_key(const std::string &keys)
{
    // The keys are pasted in unquoted, so several can be given separated by spaces: "Down Return"
    // presses one after the other, 30 ms apart.
    const std::string command =
        std::string("DISPLAY=") + display_name + " " + LORVO_XDOTOOL + " key --delay 30 " + keys;
    if (std::system(command.c_str()) != 0)
        std::abort();
}

void x_move(int x, int y)
{
    const std::string command = std::string("DISPLAY=") + display_name + " " + LORVO_XDOTOOL + " mousemove " +
                                std::to_string(x) + " " + std::to_string(y) + " sleep 0.1";
    if (std::system(command.c_str()) != 0)
        std::abort();
}

namespace {

bool focus_shell(Widget shell)
{
    if (!shell || !XtIsRealized(shell))
        return false;
    // The focus is set on the shell's X window, which exists only once the shell is realized. The
    // command returns after the focus has arrived and a short pause has passed, so x_key can
    // follow directly.
    const std::string command = std::string("DISPLAY=") + display_name + " " + LORVO_XDOTOOL + " windowfocus --sync " +
                                std::to_string(XtWindow(shell)) + " sleep 0.1";
    return std::system(command.c_str()) == 0;
}

} // namespace

bool x_focus_menu_bar()
{
    return gui_globals.menu_shell && focus_shell(gui_globals.menu_shell->shell);
}

bool x_focus_window(gui_window *window)
{
    return focus_shell(gui_window_shell(window));
}

} // namespace lorvo_test
