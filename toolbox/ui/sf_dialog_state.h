/* The state of the running Standard File dialog, shared by the files that
 * run it: one dialog exists at a time, so the state is module-wide and
 * zeroed when a dialog starts. */
#ifndef LORVO_UI_SF_DIALOG_STATE_H
#define LORVO_UI_SF_DIALOG_STATE_H

#include "toolbox/ui/sf_private.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Lists.h>
#include <mac/Menus.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include <vector>

namespace lg_sf {

/* Who receives typed keys. */
enum class Focus { list, name, path };

/* The modes of a change of directory. */
enum class Move { parent, desktop, given };

/* One row of the list as its cell holds it: 16 bytes, the name an offset
 * into the name pool. */
struct Cell16 {
    SInt32 kind;
    UInt32 id;
    UInt32 name;
    UInt16 flags;
    UInt16 spare;
};
static_assert(sizeof(Cell16) == 16);

struct State {
    int kind = 0;
    DialogPtr dlg = nullptr;
    lg_sf_call call;
    Str255 saved_title{};
    ListHandle list = nullptr;
    Handle pool = nullptr;
    std::vector<lg_sf_entry> rows;
    TEHandle path = nullptr;
    Rect path_rect{};
    ControlHandle get_info = nullptr;
    ControlHandle go_to = nullptr;
    MenuHandle go_to_menu = nullptr;
    MenuHandle dir_menu = nullptr;
    Rect dir_popup{};
    Rect get_info_rect{};
    Rect go_to_rect{};
    SInt16 vref = 0;
    SInt32 select_dir = 0;
    SInt16 remembered = -1;
    Focus focus = Focus::list;
    bool not_writable = false;
    bool focus_list_after_rebuild = false;
    Str255 typed{};
    UInt32 typed_time = 0;
    SInt16 list_item = 7;
    SInt16 name_item = 0;
    SInt16 cancel_item = 2;
    /* Classic calls carry no FSSpec of their choice: the change-selection
     * pseudo-item reads this one. */
    FSSpec scratch{};
    /* The Go To menu's paths, one per volume item. */
    std::vector<std::vector<char>> go_to_paths;
};

State &state();

bool open_kind();
/* The selected row, -1 when none. */
SInt16 selected_row();
const lg_sf_entry *selected_entry();
bool is_container(const lg_sf_entry &e);

/* ---- The list, its moves and the path field (sf_navigation.cpp) ---- */

void register_ldefs();
void make_list(const Rect &item_rect);
void rebuild_list();
void move_to(Move mode, SInt16 vref, SInt32 dir);
/* Acts on pseudo-item 103: the selected folder or volume is entered. */
void open_selected();
void set_focus(Focus f);
/* Type-select and the arrow characters with character c. */
void type_select(unsigned char c, UInt32 when);
/* The list's scrolling key codes; whether the code was one. */
bool scroll_key(UInt8 code);
void update_path_field();
/* Takes the path field's text as a path; escape only type-selects the
 * name. Answers 1 when the dialog should go on as if item 1 was hit. */
SInt16 take_path(bool escape);
void compute_not_writable();
void refill_go_to_menu();
/* The Go To control's menu was chosen from: item. Answers the
 * pseudo-item that follows (100 or 101). */
SInt16 go_to_chosen(SInt16 item);
/* Pops up the directory menu; answers the pseudo-item that follows. */
SInt16 pop_directory_menu();
/* The user-item drawing routine of the dialogs. */
void draw_user_item(DialogPtr dlg, SInt16 item);

/* ---- The dialog (sf_dialog.cpp) ---- */

/* Sets the Open/Save button and "Get Info…" from the focus and choice. */
void set_open_save();
void set_eject();
void refresh_reply();
/* Shows the error dialog with the text of STR# -16411 entry code (0: the
 * dialog's own text). */
void error_dialog(SInt16 code);

/* Runs body while the floating dialog `over` (nil for none) does not float,
 * so that the window the body brings in front is not covered by it; then
 * `over` floats again and comes back in front, its port the current one. */
template <typename F> void with_floating_stopped(DialogPtr over, F body)
{
    if (over)
        lg_darudivo_floating_window(over, false);
    body();
    if (over) {
        lg_darudivo_floating_window(over, true);
        SelectWindow(over);
        SetPort(over);
    }
}
/* Shows the information dialog of the choice; whether it changed it. */
bool get_info();

} // namespace lg_sf

#endif
