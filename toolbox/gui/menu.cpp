/* The GUI menus: one record per Mac menu, its Motif pull-down pane in the
 * menu bar, a pop-up pane when the menu is shown at a point, and the items
 * the Menu Manager appends when the user opens it. The records live without
 * a display too (the Menu Manager measures and fills them before the bar
 * is shown); widgets exist only once a pane is made. */
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <Xm/CascadeB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

/* What an appended item keeps: copies of its texts and icon. */
struct ItemCopy {
    std::string label;
    std::string accelerator;
    bool enabled;
    std::uint8_t mark;
    std::uint8_t style;
    std::vector<std::uint8_t> icon;
    int icon_size;
    int icon_row_bytes;
    gui_menu *submenu;
    std::int32_t choice;
};

struct MenuItems {
    std::vector<ItemCopy> items;
    std::vector<Pixmap> pixmaps;  /* made for the icons of the panes' items */
    std::vector<Widget> subpanes; /* the panes of the menu as a submenu, one per parent pane */
};

} // namespace

/* The record, word by word (the pane record in the tenth word, where the
 * menu bar's code finds it). */
struct gui_menu {
    void *handle;            /* the Mac menu handle */
    char *title;             /* Mac Roman C string (malloc) */
    Widget pane;             /* the pull-down pane in the menu bar, once made */
    std::intptr_t not_in_bar; /* cleared when the menu is added to a bar */
    std::intptr_t sensitive; /* the title's sensitivity */
    std::intptr_t highlighted;
    Widget popup;            /* the pop-up pane of gui_menu_set 0, once made */
    std::intptr_t spare;
    MenuItems *items;
    void *pane_record; /* {cascade button, this record} while in a bar */
};
static_assert(offsetof(gui_menu, pane_record) == 9 * sizeof(void *), "the pane record is the tenth word");

namespace {

/* Heights of the items of a pane by kind (the default Motif font of the
 * menus), and what a pane adds around them. */
constexpr int kTextHeight = 25;
constexpr int kSeparatorHeight = 8;
constexpr int kSmallIconHeight = 22;
constexpr int kLargeIconHeight = 38;
constexpr int kPaneExtraHeight = 6;

/* A widget name from a Mac text: X names carry no spaces. */
std::string widget_name(const char *text)
{
    const char *remapped = gui_string_remap(text ? text : "", 1, 0, 0, 0);
    std::string name = remapped && *remapped ? remapped : "item";
    for (char &c : name)
        if (c == '.' || c == '*')
            c = '_';
    return name;
}

XmString xm_string(const char *mac_text)
{
    const char *remapped = gui_string_remap(mac_text ? mac_text : "", 0, 0, 0, 0);
    return XmStringCreateLocalized(const_cast<char *>(remapped ? remapped : ""));
}

void activate_callback(Widget, XtPointer client, XtPointer)
{
    lg_adb_menumouse(static_cast<std::intptr_t>(reinterpret_cast<std::intptr_t>(client)), 1);
}

void fill_pane(gui_menu *menu, Widget pane);
Widget submenu_pane(gui_menu *menu, Widget parent);

/* A pane about to open: the Menu Manager learns it and fills the pane
 * when its items were cleared. */
void cascading_callback(Widget, XtPointer client, XtPointer)
{
    auto *menu = static_cast<gui_menu *>(client);
    if (!menu)
        return;
    lg_gui_hooks.menu_change_menu(menu);
    if (!menu->items || menu->items->items.empty())
        lg_gui_hooks.menu_generate(menu);
}

Pixmap icon_pixmap(gui_menu *menu, Widget parent, const ItemCopy &item)
{
    GuiGlobals &g = gui_globals;
    if (item.icon.empty() || !g.display)
        return None;
    const int size = item.icon_size;
    /* Xlib bitmaps hold the leftmost pixel in the least significant bit. */
    const int row = (size + 7) / 8;
    std::vector<char> bits(static_cast<std::size_t>(row * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < row; ++x)
            bits[static_cast<std::size_t>(y * row + x)] = static_cast<char>(
                gui_icon_mirror(item.icon[static_cast<std::size_t>(y * item.icon_row_bytes + x)]));
    Pixel fg = BlackPixelOfScreen(XtScreen(parent)), bg = WhitePixelOfScreen(XtScreen(parent));
    XtVaGetValues(parent, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    Pixmap p = XCreatePixmapFromBitmapData(g.display, RootWindowOfScreen(XtScreen(parent)), bits.data(),
                                           static_cast<unsigned>(size), static_cast<unsigned>(size), fg, bg,
                                           static_cast<unsigned>(DefaultDepthOfScreen(XtScreen(parent))));
    if (p != None)
        menu->items->pixmaps.push_back(p);
    return p;
}

void add_item_widget(gui_menu *menu, Widget pane, const ItemCopy &item)
{
    const std::string name = widget_name(item.label.c_str());
    if (!item.label.empty() && item.label[0] == '-') {
        XtManageChild(XtVaCreateWidget("separator", xmSeparatorWidgetClass, pane, nullptr));
        return;
    }
    std::string text = item.label;
    if (item.mark && item.mark != 18) {
        text.insert(text.begin(), ' ');
        text.insert(text.begin(), static_cast<char>(item.mark));
    }
    XmString label = xm_string(text.c_str());
    Widget w = nullptr;
    if (item.submenu) {
        Widget sub = submenu_pane(item.submenu, pane);
        w = XtVaCreateWidget(name.c_str(), xmCascadeButtonWidgetClass, pane, XmNlabelString, label, XmNsubMenuId,
                             sub, nullptr);
        XtAddCallback(w, XmNcascadingCallback, cascading_callback, item.submenu);
    } else if (item.mark == 18) {
        w = XtVaCreateWidget(name.c_str(), xmToggleButtonWidgetClass, pane, XmNlabelString, label, XmNset, True,
                             XmNvisibleWhenOff, False, XmNindicatorType, XmN_OF_MANY, nullptr);
        XtAddCallback(w, XmNvalueChangedCallback, activate_callback,
                      reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(item.choice)));
    } else {
        w = XtVaCreateWidget(name.c_str(), xmPushButtonWidgetClass, pane, XmNlabelString, label, nullptr);
        XtAddCallback(w, XmNactivateCallback, activate_callback,
                      reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(item.choice)));
    }
    XmStringFree(label);
    if (!item.accelerator.empty()) {
        XmString acc = xm_string(item.accelerator.c_str());
        XtVaSetValues(w, XmNacceleratorText, acc, nullptr);
        XmStringFree(acc);
    }
    if (Pixmap p = icon_pixmap(menu, pane, item); p != None)
        XtVaSetValues(w, XmNlabelType, XmPIXMAP_AND_STRING, XmNlabelPixmap, p, nullptr);
    XtSetSensitive(w, item.enabled ? True : False);
    XtManageChild(w);
}

void clear_pane(Widget pane)
{
    if (!pane)
        return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    if (!count)
        return;
    std::vector<Widget> copy(children, children + count);
    for (Widget w : copy)
        XtDestroyWidget(w);
}

/* Whether the pane is on the screen now: posted by Motif when the user
 * pressed its title, before the program has handled that press. */
bool pane_shown(Widget pane)
{
    if (!pane || !XtIsRealized(pane))
        return false;
    XWindowAttributes a;
    return XGetWindowAttributes(XtDisplay(pane), XtWindow(pane), &a) && a.map_state == IsViewable;
}

void fill_pane(gui_menu *menu, Widget pane)
{
    if (!pane || !menu->items)
        return;
    for (const ItemCopy &item : menu->items->items)
        add_item_widget(menu, pane, item);
}

void free_pixmaps(gui_menu *menu)
{
    GuiGlobals &g = gui_globals;
    if (!menu->items)
        return;
    if (g.display)
        for (Pixmap p : menu->items->pixmaps)
            XFreePixmap(g.display, p);
    menu->items->pixmaps.clear();
}

void pane_destroyed(Widget w, XtPointer client, XtPointer)
{
    auto *menu = static_cast<gui_menu *>(client);
    if (menu->pane == w)
        menu->pane = nullptr;
    if (menu->popup == w)
        menu->popup = nullptr;
    std::vector<Widget> &subs = menu->items->subpanes;
    subs.erase(std::remove(subs.begin(), subs.end(), w), subs.end());
}

/* A submenu's pane lives in the pane of the item that opens it. */
Widget submenu_pane(gui_menu *menu, Widget parent)
{
    for (Widget known : menu->items->subpanes)
        if (XtParent(known) && XtParent(XtParent(known)) == parent)
            return known;
    Widget sub = XmCreatePulldownMenu(parent, const_cast<char *>(widget_name(menu->title).c_str()), nullptr, 0);
    XtAddCallback(sub, XmNdestroyCallback, pane_destroyed, menu);
    menu->items->subpanes.push_back(sub);
    fill_pane(menu, sub);
    return sub;
}

Widget cascade_button(gui_menu *menu)
{
    return menu->pane_record ? static_cast<Widget>(static_cast<void **>(menu->pane_record)[0]) : nullptr;
}

void show_popup(gui_menu *menu, int h, int v)
{
    GuiGlobals &g = gui_globals;
    if (!g.display || !g.menu_shell)
        return;
    if (!menu->popup) {
        menu->popup = XmCreatePopupMenu(g.menu_shell->form, const_cast<char *>(widget_name(menu->title).c_str()),
                                        nullptr, 0);
        XtAddCallback(menu->popup, XmNdestroyCallback, pane_destroyed, menu);
        fill_pane(menu, menu->popup);
    }
    /* Like a pane of the bar, a pop-up asks for its items when it opens
     * without any. */
    if (menu->items->items.empty())
        lg_gui_hooks.menu_generate(menu);
    if (XtIsManaged(menu->popup))
        return;
    XButtonPressedEvent at{};
    at.type = ButtonPress;
    at.display = g.display;
    at.x_root = h;
    at.y_root = v;
    at.button = Button1;
    at.time = g.pointer_time;
    XmMenuPosition(menu->popup, &at);
    XtManageChild(menu->popup);
}

} // namespace

gui_menu *gui_menu_create(void *menu_handle, const char *title)
{
    auto *menu = static_cast<gui_menu *>(std::calloc(1, sizeof(gui_menu)));
    if (!menu)
        return nullptr;
    menu->items = new (std::nothrow) MenuItems;
    menu->title = strdup(title ? title : "");
    if (!menu->items || !menu->title) {
        delete menu->items;
        std::free(menu->title);
        std::free(menu);
        return nullptr;
    }
    menu->handle = menu_handle;
    menu->not_in_bar = 1;
    menu->sensitive = 1;
    return menu;
}

void gui_menu_free(gui_menu *menu)
{
    if (!menu)
        return;
    if (menu->pane_record) {
        /* Leaving a bar that still shows it: the cascade goes with it. */
        auto *record = static_cast<void **>(menu->pane_record);
        Widget button = static_cast<Widget>(record[0]);
        XtVaSetValues(button, XmNuserData, nullptr, nullptr);
        XtDestroyWidget(button);
        std::free(record);
    }
    if (menu->pane) {
        XtRemoveCallback(menu->pane, XmNdestroyCallback, pane_destroyed, menu);
        XtDestroyWidget(menu->pane);
    }
    if (menu->popup) {
        XtRemoveCallback(menu->popup, XmNdestroyCallback, pane_destroyed, menu);
        XtDestroyWidget(menu->popup);
    }
    for (Widget sub : menu->items->subpanes) {
        XtRemoveCallback(sub, XmNdestroyCallback, pane_destroyed, menu);
        XtDestroyWidget(sub);
    }
    free_pixmaps(menu);
    delete menu->items;
    std::free(menu->title);
    std::free(menu);
}

void *gui_menu_handle(gui_menu *menu)
{
    return menu ? menu->handle : nullptr;
}

std::intptr_t gui_menu_get(gui_menu *menu, unsigned attribute, std::intptr_t a)
{
    switch (attribute) {
    case 3:
        switch (a) {
        case 1: return kPaneExtraHeight;
        case 2: return kSeparatorHeight;
        case 16: return kSmallIconHeight;
        case 32: return kLargeIconHeight;
        default: return kTextHeight;
        }
    case 5: return menu ? reinterpret_cast<std::intptr_t>(menu->title) : 0;
    case 6:
        return menu && ((menu->popup && XtIsManaged(menu->popup)) || (menu->pane && XtIsManaged(menu->pane))) ? 1
                                                                                                               : 0;
    default: return 0;
    }
}

void gui_menu_set(gui_menu *menu, unsigned attribute, std::intptr_t a, std::intptr_t b)
{
    if (!menu)
        return;
    switch (attribute) {
    case 0:
        show_popup(menu, static_cast<int>(a), static_cast<int>(b));
        break;
    case 1: {
        /* The program adjusts its menus and redraws the bar when it learns
         * of the press that Motif answered by posting the pane: a pane on
         * the screen is filled again at once with the adjusted items, or
         * the user sees it empty (and can choose nothing in it). */
        const bool shown = pane_shown(menu->pane);
        clear_pane(menu->pane);
        clear_pane(menu->popup);
        for (Widget sub : menu->items->subpanes)
            clear_pane(sub);
        free_pixmaps(menu);
        menu->items->items.clear();
        if (shown)
            lg_gui_hooks.menu_generate(menu);
        break;
    }
    case 2: {
        const auto *in = reinterpret_cast<const GuiMenuItem *>(a);
        if (!in)
            return;
        ItemCopy item{in->label ? in->label : "", in->accelerator ? in->accelerator : "", in->enabled != 0,
                      in->mark, in->style, {}, 0, 0, in->submenu, in->choice};
        if (in->icon && (in->icon_size == 16 || in->icon_size == 32) && in->icon_row_bytes > 0) {
            item.icon.assign(in->icon, in->icon + in->icon_size * in->icon_row_bytes);
            item.icon_size = in->icon_size;
            item.icon_row_bytes = in->icon_row_bytes;
        }
        menu->items->items.push_back(item);
        if (menu->pane)
            add_item_widget(menu, menu->pane, menu->items->items.back());
        if (menu->popup)
            add_item_widget(menu, menu->popup, menu->items->items.back());
        for (Widget sub : std::vector<Widget>(menu->items->subpanes))
            add_item_widget(menu, sub, menu->items->items.back());
        break;
    }
    case 4:
        menu->highlighted = a != 0;
        if (Widget button = cascade_button(menu))
            XmCascadeButtonHighlight(button, a ? True : False);
        break;
    case 5: {
        char *copy = strdup(a ? reinterpret_cast<const char *>(a) : "");
        if (!copy)
            return;
        std::free(menu->title);
        menu->title = copy;
        if (Widget button = cascade_button(menu)) {
            XmString label = xm_string(copy);
            XtVaSetValues(button, XmNlabelString, label, nullptr);
            XmStringFree(label);
        }
        break;
    }
    case 6:
        menu->sensitive = a != 0;
        if (Widget button = cascade_button(menu))
            XtSetSensitive(button, a ? True : False);
        break;
    default: break;
    }
    (void)b;
}

Widget gui_menu_create_pane(gui_menu *menu)
{
    return gui_menu_pane_in(menu, gui_menubar_widget(true));
}

Widget gui_menu_pane_in(gui_menu *menu, Widget bar)
{
    if (!bar)
        return menu->pane;
    /* A pull-down pane lives in a menu shell of the bar whose title posts
     * it: a title moved to another bar gets a pane of its own there. */
    if (menu->pane && XtParent(XtParent(menu->pane)) == bar)
        return menu->pane;
    if (menu->pane) {
        XtRemoveCallback(menu->pane, XmNdestroyCallback, pane_destroyed, menu);
        XtDestroyWidget(menu->pane);
        menu->pane = nullptr;
    }
    menu->pane = XmCreatePulldownMenu(bar, const_cast<char *>(widget_name(menu->title).c_str()), nullptr, 0);
    XtAddCallback(menu->pane, XmNdestroyCallback, pane_destroyed, menu);
    fill_pane(menu, menu->pane);
    return menu->pane;
}

void gui_menu_cascade_callback(Widget widget, XtPointer client, XtPointer call)
{
    cascading_callback(widget, client, call);
}

void **gui_menu_pane_slot(gui_menu *menu)
{
    return &menu->pane_record;
}

const char *gui_menu_title(gui_menu *menu)
{
    return menu->title;
}

void gui_menu_clear_flag(gui_menu *menu)
{
    menu->not_in_bar = 0;
}
