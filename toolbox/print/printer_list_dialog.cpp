/* The printer list dialog: both spoolers' printers, each name once, in one
 * list; the name chosen becomes the current printer. */
#include "toolbox/print/print.h"
#include "toolbox/print/print_dialogs.h"

#include "toolbox/core/base.h"

#include <mac/Events.h>
#include <mac/Lists.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Windows.h>

#include <cctype>
#include <string>
#include <vector>

using namespace lg_print_dlg;

namespace {

// ModalDialog hands these numbers back. The filter reports a double click in the list as kOK, and
// a single click or a typed character as kList, which keeps the loop running.
enum : SInt16 { kOK = 1, kCancel = 2, kList = 3 };

constexpr SInt16 kListDLOG = -8193;
constexpr SInt16 kRowHeight = 16;
constexpr SInt16 kScrollWidth = 15;
constexpr SInt16 kWatchCursor = 4;
/* Typed characters further apart than this start a new name. */
constexpr UInt32 kTypeSelectTicks = 60;

// Lives on the stack of lg_darudivo_printer_select for one run of the dialog. A name's index in
// names is also its row in the list.
struct ListState {
    ListHandle list = nullptr;
    std::vector<std::string> names;
    std::string typed;
    UInt32 lastKey = 0;
};
// The drawing and filter callbacks receive no context argument, so they reach the running dialog's
// state through this pointer. It is null when no such dialog is up.
ListState *state = nullptr;

void list_item(DialogPtr d, SInt16 item)
{
    if (!state || !state->list)
        return;
    // Redraws only the cells in the visible region. The frame follows the full item rectangle, one
    // pixel outside the list's view.
    LUpdate(d->visRgn, state->list);
    Rect frame = item_rect(d, item);
    PenSize(1, 1);
    FrameRect(&frame);
}

/* The first name that begins with the characters typed so far (any
 * case), selected and scrolled into view. */
void type_select(char c, UInt32 when)
{
    // The unsigned difference stays right when the tick count wraps round.
    if (when - state->lastKey > kTypeSelectTicks)
        state->typed.clear();
    state->lastKey = when;
    // "l" and then "a" within 60 ticks search for "la". Characters that match nothing are kept
    // too, so the search string grows until a pause clears it.
    state->typed += c;
    for (std::size_t i = 0; i < state->names.size(); ++i) {
        const std::string &n = state->names[i];
        if (n.size() < state->typed.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < state->typed.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(n[k])) ==
                   std::tolower(static_cast<unsigned char>(state->typed[k]));
        if (!same)
            continue;
        Cell cell{0, 0};
        // LGetSelect moves cell on to the next selected row, so stepping past each one visits them
        // all. The old selection has to go first because LSetSelect adds to it.
        while (LGetSelect(true, &cell, state->list)) {
            LSetSelect(false, cell, state->list);
            cell.v = static_cast<SInt16>(cell.v + 1);
        }
        LSetSelect(true, Cell{static_cast<SInt16>(i), 0}, state->list);
        LAutoScroll(state->list);
        return;
    }
}

// Returning true ends the event here and makes ModalDialog return with *item; false leaves the
// event to the Dialog Manager.
Boolean list_filter(DialogPtr d, EventRecord *event, SInt16 *item)
{
    if (standard_filter(d, event, item, kCancel))
        return true;
    if (!state || !state->list)
        return false;
    switch (event->what) {
    case mouseDown: {
        Point at = event->where;
        SetPort(d);
        GlobalToLocal(&at);
        const Rect view = (**state->list).rView;
        Rect whole = view;
        // The list's view leaves out its scroll bar, so the hit area is widened to let LClick
        // handle clicks there as well.
        whole.right = static_cast<SInt16>(whole.right + kScrollWidth);
        if (!PtInRect(at, &whole))
            return false;
        const bool twice = LClick(at, event->modifiers, state->list);
        *item = twice ? kOK : kList;
        return true;
    }
    case activateEvt:
        if (reinterpret_cast<DialogPtr>(event->message) == d)
            LActivate((event->modifiers & activeFlag) != 0, state->list);
        // The Dialog Manager still has to see the activation for the rest of the dialog.
        return false;
    case keyDown:
    case autoKey: {
        const char c = static_cast<char>(event->message & charCodeMask);
        // Command keys and control characters are not part of a name. The unsigned cast matters
        // for accented characters: 0x8E as a signed char would be negative and taken for a control
        // character.
        if ((event->modifiers & cmdKey) || static_cast<unsigned char>(c) < 0x20)
            return false;
        type_select(c, event->when);
        *item = kList;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Returns true only when OK, or a double click, finds a selected row, whose name then becomes the
// current printer. The printer list is rebuilt even if the user cancels.
bool lg_darudivo_printer_select()
{
    /* The spoolers are asked anew; the printer chosen before stays chosen
     * when it is still there. */
    CursHandle watch = GetCursor(kWatchCursor);
    if (watch && *watch)
        SetCursor(*watch);
    char before[256];
    lg_print_current_printer_name(before);
    lg_print_build_printer_list();
    if (before[0])
        lg_print_select_printer_named(before);
    InitCursor();

    DialogPtr d = GetNewDialog(kListDLOG, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d)
        lg_error("printer_list: cannot find printer system dialog.");
    ListState local;
    // Saved so that a nested run gets its own state and the outer one is put back afterwards.
    ListState *outer = state;
    state = &local;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(d);
    centre(d);
    SetDialogDefaultItem(d, kOK);
    SetDialogCancelItem(d, kCancel);
    local.names = lg_print_printer_names();
    Rect view = item_rect(d, kList);
    InsetRect(&view, 1, 1);
    // The List Manager draws the vertical scroll bar to the right of the view, so its width is
    // taken off here.
    view.right = static_cast<SInt16>(view.right - kScrollWidth);
    // No rows and one column; the rows are added once the number of names is known.
    const Rect bounds{0, 0, 0, 1};
    const Point cell{kRowHeight, static_cast<SInt16>(view.right - view.left)};
    // Drawing starts switched off so that the cells fill without flicker; LSetDrawingMode turns it
    // on below. If the list cannot be made the dialog still runs, but OK then chooses nothing.
    local.list = LNew(&view, &bounds, cell, 0, d, false, false, false, true);
    /* The dialog's reference constant names its list. */
    SetWRefCon(d, reinterpret_cast<SRefCon>(local.list));
    if (local.list) {
        (**local.list).selFlags = static_cast<SInt8>(lOnlyOne);
        char current[256];
        lg_print_current_printer_name(current);
        LAddRow(static_cast<SInt16>(local.names.size()), 0, local.list);
        for (std::size_t i = 0; i < local.names.size(); ++i) {
            const std::string &n = local.names[i];
            LSetCell(n.data(), static_cast<SInt16>(n.size()), Cell{static_cast<SInt16>(i), 0}, local.list);
            if (n == current)
                LSetSelect(true, Cell{static_cast<SInt16>(i), 0}, local.list);
        }
        LSetDrawingMode(true, local.list);
        LAutoScroll(local.list);
    }
    set_user_item(d, kList, &list_item);
    bool chosen = false;
    {
        NestedDialog shown(d, &list_filter);
        for (;;) {
            SInt16 item = 0;
            ModalDialog(&list_filter, &item);
            if (item == kCancel)
                break;
            if (item == kOK) {
                Cell c{0, 0};
                // The search starts at the first row, and the row is checked against names before
                // it is used as an index.
                if (local.list && LGetSelect(true, &c, local.list) && c.v < static_cast<SInt16>(local.names.size())) {
                    lg_print_select_printer_named(local.names[static_cast<std::size_t>(c.v)].c_str());
                    chosen = true;
                }
                break;
            }
        }
    }
    // The list goes before the dialog because its scroll bar belongs to that window.
    if (local.list)
        LDispose(local.list);
    DisposeDialog(d);
    // The pointer must not outlive local, which ends with this function.
    state = outer;
    SetPort(saved);
    return chosen;
}
