/* The menu bars: the titles of the program's menus, in the application's
 * bar of the menu shell or in the own bar of the window that the menu-bar
 * target names. A menu stands in one bar at a time, with its pull-down
 * pane made in that bar: naming another target moves every title over,
 * and a window that goes while it is the target gives its titles back to
 * the application's bar. A window's bar sits at the top of its form, and
 * the canvas below it. */
#include "toolbox/gui/window_x.h"

#include "toolbox/gui/xmac.h"

#include <Xm/CascadeB.h>
#include <Xm/Form.h>
#include <Xm/RowColumn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool names_application_bar(std::uintptr_t word)
{
    return word == 0 || word == ~static_cast<std::uintptr_t>(0) || word == 0xFFFFFFFFu;
}

/* The target window when the word names a window of ours that can carry a
 * bar (one with a shell), else nil. */
gui_window *target_of(std::uintptr_t word)
{
    if (names_application_bar(word))
        return nullptr;
    auto *w = reinterpret_cast<gui_window *>(word);
    return gui_window_known(w) && w->shell && w->bar && w->bar->form ? w : nullptr;
}

Widget application_bar()
{
    return gui_globals.menu_shell ? gui_globals.menu_shell->menu_bar : nullptr;
}

/* The pane record of a bar's child: {cascade button, gui_menu}. */
void **record_of(Widget child)
{
    XtPointer user = nullptr;
    if (XmIsCascadeButton(child))
        XtVaGetValues(child, XmNuserData, &user, nullptr);
    return static_cast<void **>(user);
}

std::vector<Widget> children_of(Widget bar)
{
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(bar, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    return std::vector<Widget>(children, children + count);
}

/* Takes a menu's title out of the bar that shows it; its items stay. */
void detach(gui_menu *menu)
{
    void **slot = gui_menu_pane_slot(menu);
    auto *record = static_cast<void **>(*slot);
    if (!record)
        return;
    Widget button = static_cast<Widget>(record[0]);
    *slot = nullptr;
    XtVaSetValues(button, XmNuserData, nullptr, nullptr);
    if (XtIsManaged(button))
        XtUnmanageChild(button);
    XtDestroyWidget(button);
    std::free(record);
}

/* Manages every title of a bar (they are made unmanaged). */
void manage_titles(Widget bar)
{
    std::vector<Widget> titles = children_of(bar);
    if (!titles.empty())
        XtManageChildren(titles.data(), static_cast<Cardinal>(titles.size()));
}

/* The height the bar asks for at a width (0: its own), in rows of titles. */
int bar_height_at(Widget bar, int width)
{
    XtWidgetGeometry request{}, reply{};
    if (width > 0) {
        request.request_mode = CWWidth;
        request.width = static_cast<Dimension>(width);
    }
    XtQueryGeometry(bar, &request, &reply);
    return reply.height;
}

/* Whether the window's own bar stands in the window: shown by attribute
 * 17, or holding titles unless attribute 17 hid it. A window the titles
 * left keeps no empty strip at its top. */
bool bar_stands(gui_window *w)
{
    Widget bar = w->bar ? w->bar->menu_bar : nullptr;
    if (!bar || w->bar->hidden == kBarHidden)
        return false;
    if (w->bar->hidden == kBarShown)
        return true;
    for (Widget child : children_of(bar))
        if (XtIsManaged(child))
            return true;
    return false;
}

/* Gives the window's bar the height it needs at the width, and the canvas
 * the place below it; a bar that does not stand (or none) takes none.
 * Answers whether the height changed. */
bool measure(gui_window *w, int width)
{
    Widget bar = w->bar ? w->bar->menu_bar : nullptr;
    if (!bar && w->menubar_height == 0)
        return false;
    const bool on = bar_stands(w);
    const int height = on ? bar_height_at(bar, width) : 0;
    /* The form would give the bar the height of one row, its own wish
     * without a width: its bottom is held at the height of its rows. */
    if (on)
        XtVaSetValues(bar, XmNbottomAttachment, XmATTACH_OPPOSITE_FORM, XmNbottomOffset, -height, nullptr);
    if (on && !XtIsManaged(bar))
        XtManageChild(bar);
    else if (!on && bar && XtIsManaged(bar))
        XtUnmanageChild(bar);
    if (height == w->menubar_height)
        return false;
    w->menubar_height = static_cast<std::int16_t>(height);
    XtVaSetValues(w->canvas, XmNtopOffset, height, nullptr);
    return true;
}

/* Shows the window's titles and lays its content below the bar. The
 * content keeps its size: the shell grows or shrinks by the bar's change,
 * its top where it is, and the Window Manager hears of the new rectangle. */
void lay_out(gui_window *w)
{
    if (!w->shell || !w->bar || !w->bar->form)
        return;
    Widget bar = w->bar->menu_bar;
    if (bar && w->bar->hidden != kBarHidden)
        manage_titles(bar);
    const std::int16_t content[2] = {w->size[0], static_cast<std::int16_t>(w->size[1] - w->menubar_height)};
    if (measure(w, w->size[0]) && content[0] > 0 && content[1] > 0)
        gui_window_set(w, 3, reinterpret_cast<std::intptr_t>(content));
    gui_window_bar_shown(w);
}

/* Moves every title of one bar to the end of another, in order. */
void move_titles(Widget from, Widget to)
{
    std::vector<gui_menu *> menus;
    for (Widget child : children_of(from))
        if (void **record = record_of(child))
            menus.push_back(static_cast<gui_menu *>(record[1]));
    for (gui_menu *menu : menus)
        gui_bar_add_title(to, menu);
}

/* The application's bar got titles outside of a showing of the menu bar:
 * shown at once when the menu shell is up, as set 0 would show them. */
void show_application_titles()
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell)
        return;
    manage_titles(g.menu_shell->menu_bar);
    if (XtIsRealized(g.menu_shell->menu_bar))
        XMapWindow(g.display, XtWindow(g.menu_shell->menu_bar));
}

} // namespace

gui_window *gui_menubar_target()
{
    return target_of(gui_globals.menubar_word);
}

Widget gui_menubar_widget(bool create)
{
    if (gui_window *w = gui_menubar_target()) {
        if (Widget bar = create ? gui_window_bar_create(w) : w->bar->menu_bar)
            return bar;
    }
    return application_bar();
}

void gui_menubar_set_target(std::uintptr_t word)
{
    GuiGlobals &g = gui_globals;
    if (!names_application_bar(word) && !target_of(word)) {
        /* Its titles would go nowhere the user could see them, and the
         * word would later be read as a window. */
        lg_warning("the menu-bar target %#lx names no window: the menus stay in the application's menu bar",
                   static_cast<unsigned long>(word));
        word = 0;
    }
    Widget from = gui_menubar_widget(false);
    g.menubar_word = word;
    if (!g.display || g.menubar_mode == 4)
        return;
    Widget to = gui_menubar_widget(true);
    if (!from || !to || from == to)
        return;
    move_titles(from, to);
    if (gui_window *w = gui_menubar_target())
        lay_out(w);
    else
        show_application_titles();
    /* The window that held them is laid out without its titles. */
    for (gui_window *w = g.window_list; w; w = gui_window_next(w))
        if (w->bar && w->bar->menu_bar == from)
            lay_out(w);
}

Widget gui_bar_add_title(Widget bar, gui_menu *menu)
{
    GuiGlobals &g = gui_globals;
    detach(menu);
    Widget pane = gui_menu_pane_in(menu, bar);
    const char *title = gui_menu_title(menu);
    const bool help = title && static_cast<unsigned char>(title[0]) == 20;
    const char *name = help ? "helpButton" : gui_string_remap(title ? title : "", 0, 0, 0, 0);
    auto *record = static_cast<void **>(std::calloc(2, sizeof(void *)));
    if (!record)
        return nullptr;
    Widget button =
        XtVaCreateWidget(name, xmCascadeButtonWidgetClass, bar, XmNuserData, record, XmNsubMenuId, pane, nullptr);
    record[0] = button;
    record[1] = menu;
    XtAddCallback(button, XmNcascadingCallback, gui_menu_cascade_callback, menu);
    *gui_menu_pane_slot(menu) = record;
    if (!help) {
        XmString label = XmStringCreateLtoR(const_cast<char *>(name), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
        XtVaSetValues(button, XmNlabelString, label, nullptr);
        XmStringFree(label);
    } else if (g.res.help_alignment == 2) {
        XtVaSetValues(bar, XmNmenuHelpWidget, button, nullptr);
    }
    return button;
}

void gui_bar_clear_titles(Widget bar)
{
    std::vector<Widget> titles = children_of(bar);
    if (titles.empty())
        return;
    XtUnmanageChildren(titles.data(), static_cast<Cardinal>(titles.size()));
    for (Widget child : titles) {
        if (void **record = record_of(child)) {
            auto *menu = static_cast<gui_menu *>(record[1]);
            gui_menu_set(menu, 1);
            *gui_menu_pane_slot(menu) = nullptr;
            XtVaSetValues(child, XmNuserData, nullptr, nullptr);
            std::free(record);
        }
    }
    for (Widget child : titles)
        XtDestroyWidget(child);
}

Widget gui_window_bar_create(gui_window *w)
{
    if (!w || !w->shell || !w->bar || !w->bar->form)
        return nullptr;
    if (w->bar->menu_bar)
        return w->bar->menu_bar;
    Arg args[3];
    int n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_FORM), n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM), n++;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM), n++;
    /* Named as the application's bar: a press on its titles goes to the
     * program as a press in the menu bar. */
    w->bar->menu_bar = XmCreateMenuBar(w->bar->form, const_cast<char *>("menuBar"), args, n);
    if (gui_globals.menu_shell && gui_globals.menu_shell->menu_bar &&
        !XtIsSensitive(gui_globals.menu_shell->menu_bar))
        XtSetSensitive(w->bar->menu_bar, False);
    return w->bar->menu_bar;
}

void gui_window_bar_show()
{
    for (gui_window *w = gui_globals.window_list; w; w = gui_window_next(w))
        if (w->bar && w->bar->menu_bar)
            lay_out(w);
}

void gui_window_bar_append(gui_window *w, gui_menu *menu)
{
    if (Widget bar = gui_window_bar_create(w))
        gui_bar_add_title(bar, menu);
}

void gui_window_bar_clear(gui_window *w)
{
    if (w && w->bar && w->bar->menu_bar)
        gui_bar_clear_titles(w->bar->menu_bar);
}

void gui_window_bar_set_shown(gui_window *w, bool on)
{
    if (!w || !w->shell || !w->bar || !w->bar->form)
        return;
    w->bar->hidden = on ? kBarShown : kBarHidden;
    if (on)
        gui_window_bar_create(w);
    lay_out(w);
}

void gui_window_bar_measure(gui_window *w, int width)
{
    if (w && w->bar && w->bar->menu_bar)
        measure(w, width);
}

void gui_window_bar_shown(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    const Window bar = gui_window_x_window(w, GuiWindowPart::MenuBar);
    if (bar != None && g.current_cursor && gui_cursor_x_cursor(g.current_cursor) != None)
        XDefineCursor(g.display, bar, gui_cursor_x_cursor(g.current_cursor));
}

void gui_window_bar_set_sensitive(bool on)
{
    for (gui_window *w = gui_globals.window_list; w; w = gui_window_next(w))
        if (w->bar && w->bar->menu_bar)
            XtSetSensitive(w->bar->menu_bar, on ? True : False);
}

void gui_window_bar_forget(gui_window *w)
{
    GuiGlobals &g = gui_globals;
    const bool target = g.menubar_word == reinterpret_cast<std::uintptr_t>(w);
    if (target)
        g.menubar_word = 0;
    Widget bar = w->bar ? w->bar->menu_bar : nullptr;
    if (!bar)
        return;
    if (target && application_bar()) {
        /* The program's menus must not go with the window. */
        move_titles(bar, application_bar());
        show_application_titles();
        return;
    }
    for (Widget child : children_of(bar))
        if (void **record = record_of(child))
            detach(static_cast<gui_menu *>(record[1]));
}
