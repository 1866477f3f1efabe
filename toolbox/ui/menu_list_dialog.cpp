/* The "Choose From List" dialog: a pop-up menu too long to show as a menu
 * is offered as a one-column scrolling list in a modal dialog of the
 * System file, one row per item (a submenu's items take the place of
 * their parent item, prefixed with its text), and the row selected when
 * "OK" is clicked is the choice. */
#include "toolbox/ui/menu.h"
#include "toolbox/ui/menu_internal.h"

#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace lg_menu;

constexpr SInt16 kListDialog = -16500;
enum : SInt16 { kItemOK = 1, kItemList = 2 };
/* The width of the list's vertical scroll bar. */
constexpr SInt16 kScrollBar = 16;
/* Narrower than this, the dialog could not show its button beside a
 * usable list: a narrow menu still gets a dialog of this width. */
constexpr SInt16 kLeastWidth = 120;
/* Submenus nest at most this deep in the list (a menu naming itself as
 * its own submenu must not loop). */
constexpr int kDeepestSubmenu = 5;

struct Row {
    std::string text;
    SInt32 choice; /* menu id << 16 | item */
};

/* The rows of a menu's items, each prefixed with prefix. */
void rows_of(MenuHandle menu, const std::string &prefix, int depth, std::vector<Row> *rows)
{
    const SInt16 count = count_items(menu);
    const SInt16 id = (**menu).menuID;
    for (SInt16 n = 1; n <= count; ++n) {
        const Item it = item_at(menu, n);
        if (!it)
            break;
        const std::string text(reinterpret_cast<const char *>(it.text), it.length);
        if (text == "-")
            continue;
        if (it.key == kKeySubmenu) {
            MenuHandle sub = GetMenuHandle(static_cast<SInt16>(it.mark));
            if (sub && depth < kDeepestSubmenu)
                rows_of(sub, prefix + text + ":", depth + 1, rows);
            continue;
        }
        rows->push_back(Row{prefix + text, static_cast<SInt32>(id) << 16 | n});
    }
}

ListHandle list_of(DialogPtr dlg)
{
    return reinterpret_cast<ListHandle>(GetWRefCon(dlg));
}

} // namespace

void lg_menu_popupusrproc(DialogPtr dlg, SInt16)
{
    ListHandle list = list_of(dlg);
    if (!list)
        return;
    LUpdate(dlg->visRgn, list);
    Rect frame = (**list).rView;
    InsetRect(&frame, -1, -1);
    frame.right = static_cast<SInt16>(frame.right + kScrollBar - 1);
    FrameRect(&frame);
}

Boolean lg_menu_popupmodalfilter(DialogPtr dlg, EventRecord *event, SInt16 *item)
{
    ListHandle list = list_of(dlg);
    if (!event || !list)
        return false;
    if (event->what == mouseDown) {
        WindowPtr w = nullptr;
        if (FindWindow(event->where, &w) != inContent || w != dlg)
            return false;
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(dlg);
        Point pt = event->where;
        GlobalToLocal(&pt);
        Rect hot = (**list).rView;
        hot.right = static_cast<SInt16>(hot.right + kScrollBar);
        const bool in_list = PtInRect(pt, &hot);
        if (in_list)
            LClick(pt, event->modifiers, list);
        SetPort(saved);
        if (in_list) {
            if (item)
                *item = 0;
            return true;
        }
        return false;
    }
    /* Return and Enter choose "OK", as everywhere a default button shows. */
    return StdFilterProc(dlg, event, item);
}

SInt32 lg_menu_choose_from_list(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem)
{
    if (!menu || !*menu)
        return 0;
    std::vector<Row> rows;
    rows_of(menu, "", 0, &rows);

    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    DialogPtr dlg = GetNewDialog(kListDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!dlg)
        return 0;
    SetPort(dlg);

    /* The dialog takes the menu's place and width. */
    const SInt16 width = std::max<SInt16>((**menu).menuWidth, kLeastWidth);
    const SInt16 height = static_cast<SInt16>(dlg->portRect.bottom - dlg->portRect.top);
    MoveWindow(dlg, left, top, false);
    SizeWindow(dlg, width, height, false);

    SInt16 type = 0;
    Handle handle = nullptr;
    Rect ok{};
    GetDialogItem(dlg, kItemOK, &type, &handle, &ok);
    const SInt16 ok_width = static_cast<SInt16>(ok.right - ok.left);
    ok.left = static_cast<SInt16>((width - ok_width) / 2);
    ok.right = static_cast<SInt16>(ok.left + ok_width);
    SetDialogItem(dlg, kItemOK, type, handle, &ok);

    Rect view{};
    GetDialogItem(dlg, kItemList, &type, &handle, &view);
    view.right = static_cast<SInt16>(view.left + width - kScrollBar);
    SetDialogItem(dlg, kItemList, type, reinterpret_cast<Handle>(&lg_menu_popupusrproc), &view);

    /* The list's view leaves room for its scroll bar inside the item. */
    Rect list_view = view;
    list_view.right = static_cast<SInt16>(list_view.right - kScrollBar);
    const Rect bounds{0, 0, 0, 1};
    ListHandle list = LNew(&list_view, &bounds, Point{0, 0}, 0, dlg, false, false, false, true);
    std::vector<SInt32> choices;
    if (list) {
        (**list).selFlags = lOnlyOne;
        LAddRow(static_cast<SInt16>(std::min<std::size_t>(rows.size(), 32767)), 0, list);
        for (std::size_t i = 0; i < rows.size() && i < 32767; ++i) {
            const Cell cell{static_cast<SInt16>(i), 0};
            LSetCell(rows[i].text.data(), static_cast<SInt16>(std::min<std::size_t>(rows[i].text.size(), 255)), cell,
                     list);
            choices.push_back(rows[i].choice);
        }
        /* The pop-up item's own row is selected: counting rows by item
         * number would miss it once a submenu or a separator comes
         * before it. */
        const SInt32 current = static_cast<SInt32>((**menu).menuID) << 16 | popUpItem;
        const auto at = std::find(choices.begin(), choices.end(), current);
        if (popUpItem >= 1 && at != choices.end()) {
            LSetSelect(true, Cell{static_cast<SInt16>(at - choices.begin()), 0}, list);
            LAutoScroll(list);
        }
        LSetDrawingMode(true, list);
    }
    SetWRefCon(dlg, reinterpret_cast<SRefCon>(list));
    SetDialogDefaultItem(dlg, kItemOK);

    ControlHandle tracked = nullptr;
    ControlActionUPP action = nullptr;
    SInt16 part = 0;
    UInt8 same = 0;
    lg_control_get_tracking_states(&tracked, &action, &part, &same);

    ShowWindow(dlg);
    SelectWindow(dlg);
    SInt16 hit = 0;
    do {
        /* Another window brought in front ends the dialog without a
         * choice rather than spinning on it. */
        if (!lg_dialog_modal_ran(reinterpret_cast<ModalFilterUPP>(&lg_menu_popupmodalfilter), &hit))
            break;
    } while (hit != kItemOK);

    lg_control_set_tracking_states(tracked, action, part, same);

    SInt32 result = 0;
    if (list) {
        Cell cell{0, 0};
        if (hit == kItemOK && LGetSelect(true, &cell, list) && cell.v >= 0 &&
            static_cast<std::size_t>(cell.v) < choices.size())
            result = choices[static_cast<std::size_t>(cell.v)];
        LDispose(list);
    }
    SetWRefCon(dlg, 0);
    DisposeDialog(dlg);
    SetPort(saved_port);
    return result;
}
