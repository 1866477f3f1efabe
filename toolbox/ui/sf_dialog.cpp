/* The Open and Save dialogs of Standard File: the dialog made from its
 * template and adapted (the path field, "Get Info…" and "Go To" at the top),
 * the loop of ModalDialog with the built-in filter and the caller's hook,
 * the pseudo-items, the replace question, the new-folder and error
 * dialogs, and the reply filled from the dialog after every item. */
#include "toolbox/ui/sf_dialog_state.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/packages.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/ui/window.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Script.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>
#include <mac/ToolUtils.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstring>

namespace lg_sf {

namespace {

// Runs one Open or Save dialog from its template to a filled reply, with a single State object,
// reset at the start of a run, shared by the helpers. ModalDialog hands events to builtin_filter,
// which turns clicks and keys into item numbers: real items, or pseudo-items such as 100 (nothing
// happened) and 103 (open the selected row). The main loop passes the number to hook, where the
// caller's routine may change it before act_on carries it out. refresh_reply then copies the
// selection or the name into the caller's record, and the loop handles the buttons. Small dialogs
// run inside this loop through run_small, and cleanup releases what the run made.
State the_state;

constexpr ResType kDLOG = 0x444C4F47;
constexpr ResType kSTRList = 0x53545223; /* 'STR#' */
// Marks kept in a dialog's refCon, by which a filter that serves several dialogs can tell them
// apart: aux_filter knows the new-folder dialog by kNfdrRef.
constexpr SInt32 kStdfRef = 0x73746466;  /* 'stdf' */
constexpr SInt32 kNfdrRef = 0x6E666472;  /* 'nfdr' */
constexpr SInt32 kErrRef = 0x65727220;   /* 'err ' */
// Resource ids. The first three are dialog templates (replace question, new folder, error),
// kNewDirButton is a control template, and kErrorTexts is a string list that error_dialog indexes
// with its positive codes.
constexpr SInt16 kExistingFile = -3996;
constexpr SInt16 kNewDirectory = -3993;
constexpr SInt16 kSystemError = -3995;
constexpr SInt16 kNewDirButton = -6046;
constexpr SInt16 kErrorTexts = -16411;
/* The longest name a file takes. */
constexpr int kNameMax = 31;
// Pixels by which adapt lengthens the window and lowers the template's items, making room at the
// top for the path field and the Go To menu.
constexpr SInt16 kDown = 26;

// Bits of EventRecord.modifiers.
enum : UInt16 { kCmd = 0x0100, kShift = 0x0200 };

// Passes the type and handle on only where the caller gave somewhere to put them. The locals start
// at zero, so values that GetDialogItem leaves unset come back as an empty rectangle, type 0 and a
// nil handle.
Rect item_rect(DialogPtr d, SInt16 n, SInt16 *type = nullptr, Handle *h = nullptr)
{
    SInt16 t = 0;
    Handle hh = nullptr;
    Rect r{};
    GetDialogItem(d, n, &t, &hh, &r);
    if (type)
        *type = t;
    if (h)
        *h = hh;
    return r;
}

// The mask 0x7F drops the disable bit, and the four control types all contain the bit of ctrlItem
// (4): a disabled button has type 0x84, and 0x84 & 0x7F & 4 is 4. Text, icon and user items lack
// that bit and give nil, so callers must test the result.
ControlHandle item_control(DialogPtr d, SInt16 n)
{
    SInt16 t = 0;
    Handle h = nullptr;
    item_rect(d, n, &t, &h);
    return (t & 0x7F & ctrlItem) ? reinterpret_cast<ControlHandle>(h) : nullptr;
}

// Keeps the item's rectangle and its disable bit. For a user item the handle field holds the
// drawing procedure, so the old handle is replaced by draw_user_item.
void make_user_item(DialogPtr d, SInt16 n)
{
    SInt16 t = 0;
    Handle h = nullptr;
    Rect r = item_rect(d, n, &t, &h);
    SetDialogItem(d, n, static_cast<SInt16>(userItem | (t & itemDisable)), reinterpret_cast<Handle>(&draw_user_item),
                  &r);
}

// Copies a Pascal string cut to max bytes; a null source gives an empty string. The target needs
// max + 1 bytes and max may not pass 255: a 40-byte name with max 31 gets the length byte 31 and
// its first 31 characters.
void pstr(unsigned char *to, const unsigned char *from, int max = 255)
{
    const int n = from ? std::min<int>(from[0], max) : 0;
    to[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(to + 1, from + 1, static_cast<std::size_t>(n));
}

// The text is set empty first, so the Open kinds, whose name_item is 0, get a valid empty string
// rather than an uninitialised buffer.
void name_text(Str255 out)
{
    State &s = state();
    out[0] = 0;
    if (s.name_item == 0)
        return;
    Handle h = nullptr;
    item_rect(s.dlg, s.name_item, nullptr, &h);
    GetDialogItemText(h, out);
}

// Also true when the dialog has no name item at all.
bool name_empty()
{
    Str255 n;
    name_text(n);
    return n[0] == 0;
}

/* ---- Hooks and filters ----------------------------------------------------- */

SInt16 raw_hook(SInt16 item, DialogPtr d)
{
    State &s = state();
    // The YD form, which receives yourDataPtr as well, wins over the plain hook. Without either
    // the item goes through unchanged.
    if (s.call.dlgHookYD) {
        auto f = reinterpret_cast<DlgHookYDUPP>(
            lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(s.call.dlgHookYD)));
        return f ? f(item, d, s.call.yourDataPtr) : SInt16{0};
    }
    if (s.call.dlgHook) {
        auto f = reinterpret_cast<DlgHookUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(s.call.dlgHook)));
        return f ? f(item, d) : SInt16{0};
    }
    return item;
}

/* The application's modal filter, in the form of its call; false when it
 * gave none. */
Boolean app_filter(DialogPtr d, EventRecord *event, SInt16 *item)
{
    State &s = state();
    if (s.call.filterProcYD) {
        auto f = reinterpret_cast<ModalFilterYDUPP>(
            lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(s.call.filterProcYD)));
        return f ? f(d, event, item, s.call.yourDataPtr) : false;
    }
    if (s.call.filterProc) {
        auto f =
            reinterpret_cast<ModalFilterUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(s.call.filterProc)));
        return f ? f(d, event, item) : false;
    }
    return false;
}

bool has_app_filter()
{
    return state().call.filterProcYD || state().call.filterProc;
}

/* Acts on the change-selection pseudo-item: goes to the reply's FSSpec
 * and lets the next type-select step find the named entry. */
void change_selection()
{
    State &s = state();
    // The newer calls keep the wanted entry in their reply. The older ones have no FSSpec there,
    // so refresh_reply maintains s.scratch for them.
    FSSpec spec = s.call.sfReply ? s.call.sfReply->sfFile : s.scratch;
    if (spec.name[0] > 0) {
        CInfoPBRec pb;
        // Clearing the block also leaves ioFDirIndex at 0, which makes the catalogue call look the
        // entry up by name instead of by position.
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        Str255 name;
        pstr(name, spec.name);
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = spec.vRefNum;
        pb.hFileInfo.ioDirID = spec.parID;
        const bool here = spec.vRefNum == s.vref && spec.parID == CurDirStore;
        // Bit 0x10 of ioFlAttrib marks a directory. When the spec names a folder inside the
        // directory already shown, no move is made: the posted '.' comes back through key_item as
        // item 4096 + 46 = 4142 and goes to type_select.
        if (here && PBGetCatInfoSync(&pb) == noErr && (pb.hFileInfo.ioFlAttrib & 0x10)) {
            set_focus(Focus::list);
            PostEvent(keyDown, '.');
            return;
        }
    }
    // A parent of fsRtParID means that the spec names a volume, so the directory to show is that
    // volume's root.
    move_to(Move::given, spec.vRefNum, spec.parID == fsRtParID ? fsRtDirID : spec.parID);
    // The list must have the focus before the key is posted, because key_item turns a character
    // into a type-select item only then.
    set_focus(Focus::list);
    /* An empty name selects nothing: there is no last character to type,
     * and the buffer stays empty. */
    if (spec.name[0] == 0) {
        s.typed[0] = 0;
        return;
    }
    // All but the last character is put in the buffer as if just typed, and the last one is posted
    // as a real key. For "Memo" the buffer holds "Mem", and the 'o' arrives as item 4096 + 111 =
    // 4207, which completes the name in type_select.
    s.typed[0] = static_cast<unsigned char>(spec.name[0] - 1);
    std::memcpy(s.typed + 1, spec.name + 1, s.typed[0]);
    s.typed_time = TickCount();
    PostEvent(keyDown, spec.name[spec.name[0]]);
}

/* Whatever the item asks after the hook; the item that the loop sees. */
SInt16 act_on(SInt16 item)
{
    State &s = state();
    switch (item) {
    case -1:
        if (s.get_info)
            HiliteControl(s.get_info, 0);
        // Item 5 is the eject button; 255 dims it until set_eject has looked at the drive.
        if (ControlHandle eject = item_control(s.dlg, 5))
            HiliteControl(eject, 255);
        // The template's title is saved here, before set_open_save can change it to "Open", since
        // that function needs it to put the button back.
        if (ControlHandle one = item_control(s.dlg, 1))
            GetControlTitle(one, s.saved_title);
        return item;
    case 101:
        // Moves to the directory already current, after Get Info or the Go To menu may have
        // changed what is to be shown.
        refill_go_to_menu();
        move_to(Move::given, s.vref, CurDirStore);
        break;
    case 102: {
        // A menu that answers 100 turns the item itself into 100, so the loop sees that nothing
        // was chosen.
        const SInt16 then = pop_directory_menu();
        if (then == 100)
            item = 100;
        break;
    }
    case 103: open_selected(); break;
    case 105: move_to(Move::desktop, s.vref, fsRtParID); break;
    case 107: move_to(Move::parent, s.vref, CurDirStore); break;
    case 110: change_selection(); break;
    default:
        // key_item codes a character typed at the list as 4096 plus its value, so 'b' is 4194. The
        // lower bound leaves out character 0 and the upper one stops at 4351.
        if (item > 4096 && item <= 4096 + 255)
            type_select(static_cast<unsigned char>(item - 4096), TickCount());
        break;
    }
    return item;
}

} // namespace

State &state()
{
    return the_state;
}

// Kinds 0 and 1 open, 2 and 3 save. The even kinds answer in an SFReply and the odd ones in a
// StandardFileReply, which is why code that touches a reply branches on the kind too.
bool open_kind()
{
    return state().kind == 0 || state().kind == 1;
}

// A row's kind is -2 for a folder and -3 for a volume; for a file it holds the file's type, as
// refresh_reply shows.
bool is_container(const lg_sf_entry &e)
{
    return e.kind == -2 || e.kind == -3;
}

// LGetSelect, told to search on, moves the cell from row 0 to the first selected one. The answer
// is -1 when nothing is selected or the list is not made yet.
SInt16 selected_row()
{
    State &s = state();
    if (!s.list)
        return -1;
    Cell c{0, 0};
    if (LGetSelect(true, &c, s.list))
        return c.v;
    return -1;
}

// The result points into s.rows. Fetch it again after anything that may refill the rows, such as
// move_to, instead of keeping it. It is null with no selection, or when the row lies beyond the
// rows.
const lg_sf_entry *selected_entry()
{
    const SInt16 row = selected_row();
    State &s = state();
    if (row < 0 || static_cast<std::size_t>(row) >= s.rows.size())
        return nullptr;
    return &s.rows[static_cast<std::size_t>(row)];
}

namespace {

/* Hook dispatch: the item after the caller's hook and the package's own
 * action on it. */
SInt16 hook(SInt16 item)
{
    State &s = state();
    // Idle passes are used to look for an inserted disk.
    if (item == 100) {
        EventRecord disk{};
        if (GetNextEvent(diskMask, &disk)) {
            const UInt32 message = static_cast<UInt32>(disk.message);
            // The high word of a disk event's message is the result of mounting and the low word
            // the drive number: 0x00000003 is drive 3, mounted. With a nonzero high word the
            // bad-disk dialog runs, and its result 0 means that the volume can be used after all.
            bool stands = (message >> 16) == 0;
            if (!stands)
                stands = lg_package_dibadmount(Point{-1, -1}, message) == 0;
            if (stands && s.call.sfReply) {
                const SInt16 drive = static_cast<SInt16>(message & 0xFFFF);
                // Names the new volume's root with an empty name, then becomes item 110.
                // change_selection reads this spec, moves to the root and, as the name is empty,
                // selects nothing.
                s.call.sfReply->sfFile.vRefNum = lg_file_vrefnum_for_drive(drive);
                s.call.sfReply->sfFile.parID = fsRtDirID;
                s.call.sfReply->sfFile.name[0] = 0;
                item = 110;
            }
        }
    }
    // -100 stands for the close box; the caller's hook is given the cancel item of this kind of
    // dialog instead.
    if (item == -100)
        item = s.cancel_item;
    // A plain dlgHook is not shown the change-selection item 110, while a YD hook is. Both run
    // before act_on, so a hook can suppress or replace an action by returning another item.
    const bool classic = s.call.dlgHook != nullptr;
    if (s.call.dlgHookYD || (classic && item != 110))
        item = raw_hook(item, s.dlg);
    item = act_on(item);
    if (item == -1)
        return item;
    // Done after act_on, because the action may have changed the focus or the selection. Get Info
    // is live only with a selected row in a list that has the focus.
    if (s.get_info)
        HiliteControl(s.get_info, (s.focus == Focus::list && selected_row() >= 0) ? 0 : 255);
    return item;
}

bool cmd_key(const EventRecord &e)
{
    return (e.modifiers & kCmd) != 0;
}

/* The active text field's TextEdit record for the clipboard keys. */
TEHandle active_text()
{
    State &s = state();
    DialogPeek d = reinterpret_cast<DialogPeek>(s.dlg);
    // With the focus on the list of a dialog that has an edit field, the clipboard keys still work
    // on that field. editField is -1 when there is none, and then the path field serves. The
    // result may be nil.
    if ((s.focus == Focus::name || s.focus == Focus::list) && d->editField >= 0)
        return d->textH;
    return s.path;
}

/* The name field's limits: a key that would make the name longer than a
 * name may be, or a ':', is refused with a beep. */
bool refuse_name_key(unsigned char c)
{
    State &s = state();
    DialogPeek d = reinterpret_cast<DialogPeek>(s.dlg);
    TEHandle te = d->textH;
    if (!te)
        return false;
    // A typed character replaces a selection, so the length limit does not apply while something
    // is selected.
    const bool selection = (**te).selStart != (**te).selEnd;
    const bool deleting = c == 8 || c == 0x7F;
    // Characters 28 to 31 are the arrow keys. These, the deleting keys, Tab, Return and Enter
    // cannot lengthen the name and pass at once.
    const bool cursor = c >= 28 && c <= 31;
    if (deleting || cursor || c == 9 || c == 13 || c == 3)
        return false;
    if (c != ':' && (selection || (**te).teLength < kNameMax))
        return false;
    // The text can already be too long, after a paste for instance. With 35 characters, those from
    // 31 to 35 are deleted and both ends of the selection are brought back to 31 at most. At
    // exactly 31 the key is refused and the text stays.
    if ((**te).teLength > kNameMax) {
        const SInt16 start = (**te).selStart, end = (**te).selEnd;
        TESetSelect(kNameMax, (**te).teLength, te);
        TEDelete(te);
        TESetSelect(std::min<SInt16>(start, kNameMax), std::min<SInt16>(end, kNameMax), te);
    }
    SysBeep(10);
    return true;
}

/* The path field's keys while it has the focus; whether they took it. */
bool path_keys(const EventRecord &e, SInt16 *item)
{
    State &s = state();
    const unsigned char c = static_cast<unsigned char>(e.message & 0xFF);
    const UInt8 code = static_cast<UInt8>((e.message >> 8) & 0xFF);
    // Command keys are left to key_item, which knows the shortcuts.
    if (cmd_key(e) || !s.path)
        return false;
    // Return, Enter and Escape end the editing of the path. take_path is told whether it was
    // Escape, and what it returns becomes the dialog's item.
    if (c == 13 || c == 3 || c == 27) {
        *item = take_path(c == 27);
        return true;
    }
    // Compared by key code, not by character: these put the caret before the first character, the
    // pair below after the last one and scroll it into view.
    if (code == 0x73 || code == 0x59) {
        TESetSelect(0, 0, s.path);
        return true;
    }
    if (code == 0x77 || code == 0x53) {
        TESetSelect((**s.path).teLength, (**s.path).teLength, s.path);
        TESelView(s.path);
        return true;
    }
    // Tab is refused here so that it reaches key_item, which moves the focus.
    if (c == 9)
        return false;
    TEKey(static_cast<CharParameter>(c), s.path);
    return true;
}

/* Tab: the list, the dialog's edit items and the path field in turn. */
void cycle_focus()
{
    State &s = state();
    const SInt16 count = static_cast<SInt16>(CountDITL(s.dlg));
    std::vector<SInt16> stops;
    for (SInt16 n = 1; n <= count; ++n) {
        // In the newer Save dialog, items 1 to 11 count as stops only if they are 6, 7 or 10.
        // Items above 11 can belong to a caller's template, and their edit fields take part.
        if (s.kind == 3 && !(n == 6 || n == 7 || n == 10 || n > 11))
            continue;
        if (s.kind == 2 && n < 6)
            continue;
        SInt16 t = 0;
        Rect r = item_rect(s.dlg, n, &t);
        // Hiding a dialog item shifts it 16384 to the right, so a left edge of 8192 or more marks
        // a hidden item, which must not get the focus.
        if (r.left >= 8192)
            continue;
        if (n == s.list_item || n == 6 || (t & 0x7F) == editText)
            stops.push_back(n);
    }
    if (stops.empty())
        return;
    // editField counts from 0 and dialog items from 1, hence the + 1 when an edit item has the
    // focus.
    SInt16 now = s.focus == Focus::list ? s.list_item : s.focus == Focus::path ? SInt16{6}
                                                                                : static_cast<SInt16>(
                                                                                      reinterpret_cast<DialogPeek>(
                                                                                          s.dlg)
                                                                                          ->editField +
                                                                                      1);
    auto at = std::find(stops.begin(), stops.end(), now);
    // Wraps from the last stop to the first, and also starts there when the present focus is not a
    // stop. In kind 3 without extra fields the stops are 6, 7 and 10: path, list, name, then the
    // path again.
    const SInt16 next = (at == stops.end() || at + 1 == stops.end()) ? stops.front() : *(at + 1);
    if (next == s.list_item) {
        set_focus(Focus::list);
    } else if (next == 6) {
        set_focus(Focus::path);
        TESetSelect(0, (**s.path).teLength, s.path);
    } else {
        set_focus(Focus::name);
        // 32767 reaches past any text in the field, so all of it is selected.
        SelectDialogItemText(s.dlg, next, 0, 32767);
    }
}

/* A click in the list: the focus first, then LClick; a double click opens
 * a folder or acts as item 1 on a file. */
SInt16 list_click(const EventRecord &e, Point local)
{
    State &s = state();
    if (open_kind() && s.focus != Focus::list) {
        s.remembered = -1;
        set_focus(Focus::list);
    }
    // LClick tracks the mouse and makes the selection itself, so the selected entry is read after
    // it returns.
    const Boolean twice = LClick(local, e.modifiers, s.list);
    if (!open_kind()) {
        /* A file never stays selected in a Save list. */
        const lg_sf_entry *sel = selected_entry();
        if (sel && !is_container(*sel)) {
            Cell c{selected_row(), 0};
            LSetSelect(false, c, s.list);
        } else if (sel && s.focus != Focus::list) {
            set_focus(Focus::list);
        }
    }
    if (twice) {
        const lg_sf_entry *sel = selected_entry();
        // Clearing the time of the last click keeps a third quick click from pairing with the
        // second and opening something in the folder just entered.
        if (sel && is_container(*sel)) {
            (**s.list).clikTime = 0;
            return 103;
        }
        if (sel && open_kind())
            return 1;
    }
    // Reporting the list's own item makes the main loop run set_open_save, which fits button 1 to
    // the new selection.
    return s.list_item;
}

// Waits for the button to be released, then tests the point once. GetMouse answers in the current
// port's coordinates, so the dialog must be the port; builtin_filter sets it.
SInt16 track_item(SInt16 n)
{
    /* Counts only when released inside. */
    State &s = state();
    Rect r = item_rect(s.dlg, n);
    while (StillDown()) {
    }
    Point p{};
    GetMouse(&p);
    return PtInRect(p, &r) ? n : SInt16{100};
}

// Turns a click in the dialog into an item number, 100 meaning that nothing is to be done.
// leave_to_dialog is set when ModalDialog must still process the event itself; otherwise the click
// has been dealt with here. The dialog must be the current port, since the point is made local to
// it.
SInt16 content_click(EventRecord &e, bool *leave_to_dialog)
{
    State &s = state();
    Point local = e.where;
    GlobalToLocal(&local);
    // FindDialogItem counts from 0 and gives -1 for no item, so n is the usual item number, or 0
    // outside the items.
    const SInt16 n = static_cast<SInt16>(FindDialogItem(s.dlg, local) + 1);
    if (n == 1) {
        ControlHandle one = item_control(s.dlg, 1);
        if (!one || (**one).contrlHilite == 255)
            return 100;
        if (!TrackControl(one, local, nullptr))
            return 100;
        // With the focus on the path field, button 1 means the typed path and not the row selected
        // in the list.
        if (s.focus == Focus::path)
            return take_path(false);
        const lg_sf_entry *sel = selected_entry();
        if (s.focus == Focus::list && sel && is_container(*sel))
            return 103;
        return 1;
    }
    // Get Info and Go To are controls added to the window, not dialog items, so they are found by
    // their rectangles.
    if (s.get_info && PtInRect(local, &s.get_info_rect)) {
        if ((**s.get_info).contrlHilite == 255 || !TrackControl(s.get_info, local, nullptr))
            return 100;
        // True from get_info becomes 101, which goes through the current directory again.
        return get_info() ? 101 : 100;
    }
    if (s.go_to && PtInRect(local, &s.go_to_rect)) {
        const SInt16 before = GetControlValue(s.go_to);
        // An action of -1 tells a pop-up control to use its own tracking, which shows the menu.
        TrackControl(s.go_to, local, reinterpret_cast<ControlActionUPP>(-1));
        const SInt16 chosen = GetControlValue(s.go_to);
        // Choosing the same value again counts as no choice, except for the menu's last item,
        // which may be chosen repeatedly.
        if (chosen == before && chosen != CountMItems(s.go_to_menu))
            return 100;
        return go_to_chosen(chosen);
    }
    if ((s.kind == 0 || s.kind == 2) && PtInRect(local, &s.dir_popup))
        return 102;
    if (n == 4)
        return track_item(4);
    if (n == 6) {
        set_focus(Focus::path);
        TEClick(local, (e.modifiers & kShift) != 0, s.path);
        return 100;
    }
    if (n == s.list_item)
        return list_click(e, local);
    if (n == 8 && (s.kind == 1 || s.kind == 3))
        return 102;
    if (n == s.name_item) {
        // The focus moves first; then ModalDialog gets the event, so that it places the caret or
        // drags out a selection.
        set_focus(Focus::name);
        *leave_to_dialog = true;
        return n;
    }
    /* The caller's own controls (a check box of a custom dialog) are
     * tracked here: a click released inside is the item. */
    if (ControlHandle c = item_control(s.dlg, n)) {
        if ((**c).contrlHilite == 255)
            return 100;
        return TrackControl(c, local, nullptr) ? n : SInt16{100};
    }
    *leave_to_dialog = true;
    return n;
}

// Turns a key into an item number. 100 means that the key was used up here, and 4096 plus the
// character is a key for the list. Command keys are tried first, then Escape, Return and Tab, and
// what remains depends on the focus. leave_to_dialog is set only for a key that ModalDialog should
// enter in the name field.
SInt16 key_item(EventRecord &e, bool *leave_to_dialog)
{
    State &s = state();
    const unsigned char c = static_cast<unsigned char>(e.message & 0xFF);
    const UInt8 code = static_cast<UInt8>((e.message >> 8) & 0xFF);
    if (cmd_key(e)) {
        SInt16 arrow = 0;
        // The arrows are known by key code: 0x7E up, 0x7B left, 0x7C right, 0x7D down. Command-Up
        // goes to the parent folder and Command-Shift-Right to the desktop.
        if (code == 0x7E)
            arrow = 107;
        else if (code == 0x7B)
            arrow = 109;
        else if (code == 0x7C)
            arrow = (e.modifiers & kShift) ? 105 : 108;
        else if (code == 0x7D) {
            DialogPeek d = reinterpret_cast<DialogPeek>(s.dlg);
            // With no row selected, the item is the active edit field's. Where there is no field,
            // editField is -1 and the sum 0, which counts as no arrow below.
            arrow = selected_row() >= 0 ? SInt16{103} : static_cast<SInt16>(d->editField + 1);
        }
        if (arrow) {
            s.remembered = -1;
            set_focus(Focus::list);
            return arrow;
        }
        switch (c) {
        case 'd':
        case 'D': return 105;
        case 'n':
        // Item 12, the new-folder button, exists only in kind 3; elsewhere the key does nothing.
        case 'N': return s.kind == 3 ? SInt16{12} : SInt16{100};
        case '.': return s.cancel_item;
        case 'c':
        case 'C':
            if (TEHandle te = active_text())
                TECopy(te);
            return 100;
        case 'v':
        case 'V':
            if (TEHandle te = active_text()) {
                TEPaste(te);
                // Paste and Cut change the name, so its item is returned and the loop brings
                // button 1 up to date. Copy changes nothing and gives 100, as does an edit of the
                // path.
                if (te != s.path && s.name_item)
                    return s.name_item;
            }
            return 100;
        case 'x':
        case 'X':
            if (TEHandle te = active_text()) {
                TECut(te);
                if (te != s.path && s.name_item)
                    return s.name_item;
            }
            return 100;
        case 'o':
        // Command-O leaves the switch and is treated like Return below.
        case 'O': break;
        default: return 100;
        }
    }
    if (c == 27)
        return s.cancel_item;
    if (c == 13 || c == 3 || (cmd_key(e) && (c == 'o' || c == 'O'))) {
        if (s.focus == Focus::list) {
            const lg_sf_entry *sel = selected_entry();
            // With nothing selected the key goes on as a character item, Return being 4096 + 13 =
            // 4109, so the caller's hook still sees it.
            if (!sel)
                return static_cast<SInt16>(4096 + c);
            return is_container(*sel) ? SInt16{103} : SInt16{1};
        }
        ControlHandle one = item_control(s.dlg, 1);
        // A dimmed button 1 must not act. Giving 100 uses the key up here, so that ModalDialog
        // does not take Return for the default item.
        if (one && (**one).contrlHilite != 255)
            return 1;
        return 100; /* swallowed */
    }
    if (c == 9) {
        cycle_focus();
        return 100;
    }
    if (s.focus == Focus::list) {
        if (scroll_key(code))
            return 100;
        return static_cast<SInt16>(4096 + c);
    }
    if (s.focus == Focus::name && s.name_item) {
        // A refused key does not reach TextEdit, yet the name item is reported, because
        // refuse_name_key may have shortened the text and button 1 depends on it.
        if (refuse_name_key(c))
            return s.name_item;
        *leave_to_dialog = true;
        return s.name_item;
    }
    if (s.path)
        TEKey(static_cast<CharParameter>(c), s.path);
    return 100;
}

/* The built-in modal filter. */
Boolean builtin_filter(DialogPtr d, EventRecord *e, SInt16 *item)
{
    State &s = state();
    *item = 100;
    // Keys typed in the path field come before the application's filter, which therefore does not
    // see them.
    if ((e->what == keyDown || e->what == autoKey) && s.focus == Focus::path && path_keys(*e, item))
        return true;
    if (app_filter(d, e, item)) {
        const lg_sf_entry *sel = selected_entry();
        // An application's filter often maps Return to item 1. On a selected folder or volume that
        // must open the container, not end the dialog with it.
        if (*item == 1 && s.focus == Focus::list && sel && is_container(*sel))
            *item = 103;
        return true;
    }
    *item = 100;
    // The filter just called may have left another port set, and the mouse and drawing calls below
    // work in the dialog's.
    SetPort(d);
    // Another window needs drawing and the application gave no filter to do it, so the standard
    // filter gets the event. It is then made a null event, and the pass ends as an idle one. An
    // application with a filter is expected to have drawn its window there.
    if (e->what == updateEvt && reinterpret_cast<WindowPtr>(e->message) != d && !has_app_filter()) {
        ModalFilterUPP std_filter = nullptr;
        lg_dialog_get_sfp_with_drag(&std_filter);
        if (std_filter)
            std_filter(d, e, item);
        e->what = nullEvent;
        *item = 100;
    }
    switch (e->what) {
    case nullEvent: {
        DialogPeek dp = reinterpret_cast<DialogPeek>(d);
        // Blinks the caret of the field that has the focus. Returning true with item 100 also
        // brings ModalDialog back to the main loop, which gives hook its regular idle calls.
        if (s.focus == Focus::name && dp->textH)
            TEIdle(dp->textH);
        else if (s.focus == Focus::path && s.path)
            TEIdle(s.path);
        return true;
    }
    case mouseDown: {
        WindowPtr w = nullptr;
        const SInt16 part = FindWindow(e->where, &w);
        // Clicks outside this dialog's window are left to ModalDialog's own handling.
        if (w != d)
            return false;
        if (part == inGoAway) {
            *item = -100;
            return true;
        }
        if (part == inDrag) {
            Rect bounds{0, 0, ColLines, RowBits};
            DragWindow(d, e->where, &bounds);
            return true;
        }
        if (part != inContent)
            return false;
        bool leave = false;
        *item = content_click(*e, &leave);
        // True hands the item to the loop at once; false lets ModalDialog go on with the event.
        return !leave;
    }
    case keyDown:
    case autoKey: {
        bool leave = false;
        *item = key_item(*e, &leave);
        if (leave)
            return false;
        if (*item == 100)
            return true;
        return true;
    }
    case updateEvt:
        if (reinterpret_cast<WindowPtr>(e->message) == d) {
            // BeginUpdate and EndUpdate clear the update region. Without them the same update
            // event would come back without end.
            BeginUpdate(d);
            DrawDialog(d);
            if (s.get_info)
                Draw1Control(s.get_info);
            if (s.go_to)
                Draw1Control(s.go_to);
            EndUpdate(d);
            *item = 100;
            return true;
        }
        return false;
    default: return false;
    }
}

/* ---- The small dialogs ------------------------------------------------------------ */

DialogPtr aux_dialog = nullptr;
// The item that stands for cancelling the small dialog now open. aux_filter uses it for -100, and
// run_small when the dialog loses the front unanswered, so it has to be set before run_small is
// called.
SInt16 aux_cancel = 1;

// Asks the application's YD filter if there is one, and the standard filter otherwise; a plain
// filterProc is not called for the small dialogs. Unhandled null events are returned as item 100,
// so that the loop in run_small and its hook keep running. The caret is blinked for the new-folder
// dialog, known by its refCon.
Boolean aux_filter(DialogPtr d, EventRecord *e, SInt16 *item)
{
    State &s = state();
    Boolean handled = false;
    if (s.call.filterProcYD) {
        auto f = reinterpret_cast<ModalFilterYDUPP>(
            lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(s.call.filterProcYD)));
        handled = f && f(d, e, item, s.call.yourDataPtr);
    } else {
        ModalFilterUPP std_filter = nullptr;
        lg_dialog_get_sfp_with_drag(&std_filter);
        handled = std_filter && std_filter(d, e, item);
    }
    if (handled) {
        if (*item == -100)
            *item = aux_cancel;
        return true;
    }
    if (e->what == nullEvent) {
        if (GetWRefCon(d) == kNfdrRef && reinterpret_cast<DialogPeek>(d)->textH)
            TEIdle(reinterpret_cast<DialogPeek>(d)->textH);
        *item = 100;
        return true;
    }
    return false;
}

/* Places a small dialog: centred vertically on the Standard File dialog,
 * its left edge at the right edge of the file list (centred across when
 * centred is asked). */
void place_small(DialogPtr small, bool centred)
{
    State &s = state();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // LocalToGlobal works in the current port, so the large dialog is made the port for the
    // conversion and the caller's port is put back.
    SetPort(s.dlg);
    Point top_left{s.dlg->portRect.top, s.dlg->portRect.left};
    LocalToGlobal(&top_left);
    SetPort(saved);
    const SInt16 big_h = static_cast<SInt16>(s.dlg->portRect.bottom - s.dlg->portRect.top);
    const SInt16 big_w = static_cast<SInt16>(s.dlg->portRect.right - s.dlg->portRect.left);
    const SInt16 h = static_cast<SInt16>(small->portRect.bottom - small->portRect.top);
    const SInt16 w = static_cast<SInt16>(small->portRect.right - small->portRect.left);
    // Half the difference in height is added to the large dialog's top: with a top of 80 and
    // heights of 300 and 100 the small one starts at 180.
    const SInt16 v = static_cast<SInt16>(top_left.v + (big_h - h) / 2);
    SInt16 left = static_cast<SInt16>(top_left.h + (big_w - w) / 2);
    if (!centred && s.list)
        left = static_cast<SInt16>(top_left.h + (**s.list).rView.right + 16);
    MoveWindow(small, left, v, false);
}

/* Runs a small dialog until one of its items in [1, last] is hit. */
SInt16 run_small(DialogPtr small, SInt16 last, bool (*after)(DialogPtr, SInt16) = nullptr)
{
    State &s = state();
    // Only the newer Save call's YD hook sees the items of the small dialogs. It is given the
    // small dialog's own pointer, by which it can tell them from the main one.
    const bool hooked = s.kind == 3 && s.call.dlgHookYD;
    auto yd_hook = [&](SInt16 item) -> SInt16 {
        auto f = reinterpret_cast<DlgHookYDUPP>(
            lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(s.call.dlgHookYD)));
        return f ? f(item, small, s.call.yourDataPtr) : item;
    };
    aux_dialog = small;
    SInt16 item = 0;
    with_floating_stopped(s.dlg, [&] {
        if (hooked)
            yd_hook(-1);
        ShowWindow(small);
        SelectWindow(small);
        // The GUI's modal window is saved and put back after the loop, so that the Standard File
        // dialog is modal again when the small one goes.
        const std::intptr_t saved_modal = gui_app_get(kGaModalWindow);
        if (gui_window *gw = lg_window_gui_window(small))
            gui_app_set(kGaModalWindow, reinterpret_cast<std::intptr_t>(gw));
        for (;;) {
            ModalDialog(reinterpret_cast<ModalFilterUPP>(&aux_filter), &item);
            /* Another window in front: the question ends unanswered rather
             * than spinning on it. */
            if (FrontWindow() != small && item == 0) {
                item = aux_cancel;
                break;
            }
            if (hooked)
                item = yd_hook(item);
            // after runs for every item that reaches it, idle ones too, which lets new_dir_item
            // follow the typing. True from it keeps the dialog open.
            if (after && after(small, item))
                continue;
            if (item >= 1 && item <= last)
                break;
        }
        // -1 and -2 tell the hook that this dialog opens and closes. The dialog still exists at
        // both calls; disposing of it is left to the caller of run_small.
        if (hooked)
            yd_hook(-2);
        gui_app_set(kGaModalWindow, saved_modal);
        aux_dialog = nullptr;
        HideWindow(small);
    });
    return item;
}

/* The Standard File dialog is a transient floating window with the GUI's
 * background; the small dialogs it opens are transient windows of the
 * same kind that do not float (it stops floating while they show, so
 * that it does not cover them). */
DialogPtr new_floating_dialog(SInt16 id, bool floating = true)
{
    LgNextWindowOptions next{};
    next.flags = kLgNextKind | kLgNextTransient | kLgNextBackground | (floating ? kLgNextFloating : 0u);
    next.kindFlags = 0x50;
    next.transient = 1;
    next.backgroundFromGui = 1;
    next.floating = floating ? 1 : 0;
    // The options have to be handed over before GetNewDialog, which makes the window. The -1 there
    // puts it in front of the others.
    lg_darudivo_next_window(&next);
    return GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(-1));
}

// Indexes of a string list start at 1, so zero and negative codes give an empty text.
void error_text(SInt16 code, Str255 out)
{
    out[0] = 0;
    if (code > 0)
        GetIndString(out, kErrorTexts, code);
}

} // namespace

// The sign of code picks the message. A positive code is an index in the string list, 0 leaves the
// template's general text, and a negative one is a system error added to that text: -43 appends "
// (error -43)". The call returns when the user has closed the dialog; if the template cannot be
// loaded, a beep replaces it.
void error_dialog(SInt16 code)
{
    State &s = state();
    DialogPtr e = new_floating_dialog(kSystemError, false);
    if (!e) {
        SysBeep(10);
        return;
    }
    SetWRefCon(e, kErrRef);
    Handle h = nullptr;
    SInt16 t = 0;
    item_rect(e, 2, &t, &h);
    Str255 text;
    if (code > 0) {
        error_text(code, text);
        // An index with no string leaves the template's text standing.
        if (text[0])
            SetDialogItemText(h, text);
    } else if (code < 0) {
        /* A code that no text names is shown after the general text, so
         * that the user can tell what failed. */
        GetDialogItemText(h, text);
        char tail[32];
        const int n = std::snprintf(tail, sizeof tail, " (error %d)", static_cast<int>(code));
        // A Pascal string holds 255 characters at most. A tail that does not fit is left out
        // whole, as the length byte could not count it.
        if (n > 0 && text[0] + n <= 255) {
            std::memcpy(text + 1 + text[0], tail, static_cast<std::size_t>(n));
            text[0] = static_cast<unsigned char>(text[0] + n);
            SetDialogItemText(h, text);
        }
    }
    SetDialogDefaultItem(e, 1);
    aux_cancel = 1;
    place_small(e, true);
    (void)s;
    run_small(e, 1);
    DisposeDialog(e);
}

namespace {

/* The replace question of a Save; whether the save goes ahead. */
bool confirm_replace()
{
    State &s = state();
    Str255 name;
    name_text(name);
    if (name[0] == 0)
        return false;
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 look;
    pstr(look, name);
    pb.hFileInfo.ioNamePtr = look;
    pb.hFileInfo.ioVRefNum = s.vref;
    pb.hFileInfo.ioDirID = CurDirStore;
    const OSErr err = PBGetCatInfoSync(&pb);
    // Records the answer in whichever reply the caller gave: sfReplacing in the newer one, copy in
    // the older.
    auto set_replacing = [&](bool on) {
        if (s.call.sfReply)
            s.call.sfReply->sfReplacing = on;
        if (s.call.reply)
            s.call.reply->copy = on;
    };
    // Nothing has that name yet, so the save goes ahead with no question.
    if (err == fnfErr) {
        set_replacing(false);
        return true;
    }
    if (err != noErr) {
        error_dialog(err);
        return false;
    }
    // A folder cannot be replaced by a file, so its name is turned down and the main dialog stays
    // open.
    if (pb.hFileInfo.ioFlAttrib & 0x10) {
        error_dialog(2);
        return false;
    }
    // Puts the name where the template's text has ^0.
    ParamText(name, reinterpret_cast<ConstStr255Param>(""), reinterpret_cast<ConstStr255Param>(""),
              reinterpret_cast<ConstStr255Param>(""));
    DialogPtr ask = new_floating_dialog(kExistingFile, false);
    if (!ask) {
        SysBeep(10);
        return false;
    }
    // Item 1 is both default and cancel: Return and Escape alike keep the existing file, and only
    // item 2 replaces it.
    SetDialogDefaultItem(ask, 1);
    SetDialogCancelItem(ask, 1);
    aux_cancel = 1;
    place_small(ask, false);
    const SInt16 answer = run_small(ask, 2);
    DisposeDialog(ask);
    if (answer == 2) {
        set_replacing(true);
        return true;
    }
    return false;
}

/* The New Directory dialog's name rules after every item. */
bool new_dir_item(DialogPtr d, SInt16 item)
{
    Handle h = nullptr;
    item_rect(d, 3, nullptr, &h);
    Str255 text;
    GetDialogItemText(h, text);
    // Checked after the fact, since a paste can bring in more than one key does. A name of 33
    // characters is cut to 31, and the caret goes to its end.
    if (text[0] > kNameMax) {
        SysBeep(10);
        text[0] = kNameMax;
        SetDialogItemText(h, text);
        SelectDialogItemText(d, 3, kNameMax, kNameMax);
    }
    ControlHandle create = item_control(d, 1);
    const bool some = text[0] > 0;
    if (create)
        HiliteControl(create, some ? 0 : 255);
    // With no name the default moves to item 2, so that Return cancels instead of pressing a
    // dimmed Create.
    SetDialogDefaultItem(d, some ? 1 : 2);
    /* Create with no name does not end the dialog. */
    return item == 1 && !some;
}

// Asks for a name, creates the folder in the directory shown and moves into it. Cancelling or any
// error leaves the directory as it was; errors are shown by error_dialog.
void new_directory()
{
    State &s = state();
    DialogPtr nd = new_floating_dialog(kNewDirectory, false);
    if (!nd) {
        SysBeep(10);
        return;
    }
    SetWRefCon(nd, kNfdrRef);
    SetDialogCancelItem(nd, 2);
    aux_cancel = 2;
    // Called with item 0 before the dialog shows, so that Create starts out right for the
    // template's text.
    new_dir_item(nd, 0);
    place_small(nd, false);
    const SInt16 answer = run_small(nd, 2, &new_dir_item);
    Str255 name;
    Handle h = nullptr;
    // The text is read before DisposeDialog, which frees the item it is kept in.
    item_rect(nd, 3, nullptr, &h);
    GetDialogItemText(h, name);
    DisposeDialog(nd);
    if (answer != 1 || name[0] == 0)
        return;
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(s.vref, CurDirStore, name, &spec);
    // noErr means that something with this name exists already. The wanted answer is fnfErr, with
    // which the spec is still filled in and can be given to FSpDirCreate.
    if (err == noErr) {
        error_dialog(8);
        return;
    }
    SInt32 made = 0;
    err = err == fnfErr ? FSpDirCreate(&spec, smSystemScript, &made) : err;
    if (err == dupFNErr) {
        error_dialog(8);
        return;
    }
    if (err != noErr) {
        error_dialog(0);
        return;
    }
    // made is the id that FSpDirCreate returned for the folder.
    move_to(Move::given, s.vref, made);
}

void eject()
{
    State &s = state();
    SInt16 vref = s.vref;
    const lg_sf_entry *sel = selected_entry();
    // At the desktop level the rows are volumes, and the selected one is meant rather than the
    // volume last shown.
    if (CurDirStore == fsRtParID && sel && sel->kind == -3)
        vref = static_cast<SInt16>(sel->id);
    OSErr err = Eject(nullptr, vref);
    if (err == noErr)
        err = UnmountVol(nullptr, vref);
    if (err != noErr)
        error_dialog(0);
    for (SInt16 index = 1;; ++index) {
        HParamBlockRec pb;
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        // A positive index walks the mounted volumes, 1, 2 and so on, until the call fails past
        // the last one. The list moves to the root of the first whose drive status has a nonzero
        // second byte, or to the desktop level if none has.
        pb.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&pb) != noErr)
            break;
        const SInt16 drive = lg_file_drive_for_vrefnum(pb.volumeParam.ioVRefNum);
        const UInt8 *status = lg_file_get_drive_status(drive);
        if (status && status[1] != 0) {
            move_to(Move::given, pb.volumeParam.ioVRefNum, fsRtDirID);
            return;
        }
    }
    move_to(Move::desktop, s.vref, fsRtParID);
}

/* ---- Making the dialog --------------------------------------------------------------- */

void adapt()
{
    State &s = state();
    DialogPtr d = s.dlg;
    const SInt16 count = static_cast<SInt16>(CountDITL(d));
    const SInt16 width = static_cast<SInt16>(d->portRect.right - d->portRect.left);
    SizeWindow(d, width, static_cast<SInt16>(d->portRect.bottom - d->portRect.top + kDown), false);
    for (SInt16 n = 1; n <= count; ++n) {
        SInt16 t = 0;
        Handle h = nullptr;
        Rect r = item_rect(d, n, &t, &h);
        OffsetRect(&r, 0, kDown);
        SetDialogItem(d, n, t, h, &r);
    }
    /* Item 6's button makes way for the path field; "Get Info…" takes its
     * place. */
    SInt16 t6 = 0;
    Handle h6 = nullptr;
    // Read after the shift above, so Get Info lands where the template's button would now be.
    const Rect old6 = item_rect(d, 6, &t6, &h6);
    // The item is about to become a user item. Its button would otherwise stay in the window's
    // control list with no item pointing to it.
    if ((t6 & 0x7F) == ctrlItem + btnCtrl && h6)
        DisposeControl(reinterpret_cast<ControlHandle>(h6));
    const Rect list_rect = item_rect(d, s.list_item);
    // Starts at the list's left edge and stops 70 short of the window's right, which leaves room
    // for Go To: in a window 400 wide the path ends at 330 and the menu runs from 360 to 390.
    Rect path{10, list_rect.left, 26, static_cast<SInt16>(width - 70)};
    SetDialogItem(d, 6, userItem, reinterpret_cast<Handle>(&draw_user_item), &path);
    s.path_rect = path;
    Rect te = path;
    te.right = static_cast<SInt16>(te.right - 5);
    te.left = static_cast<SInt16>(te.left + 2);
    te.top = static_cast<SInt16>(te.top + 1);
    // TENew ties the record to the current port.
    SetPort(d);
    /* The destination runs far to the right so that a long path can
     * scroll its end into view. */
    Rect dest = te;
    dest.right = static_cast<SInt16>(dest.left + 4000);
    s.path = TENew(&dest, &te);
    if (s.path) {
        /* One line that scrolls sideways: a path never wraps. */
        (**s.path).crOnly = -1;
        TEAutoView(true, s.path);
        TEDeactivate(s.path);
    }
    s.get_info_rect = old6;
    static const unsigned char kGetInfo[] = {9, 'G', 'e', 't', ' ', 'I', 'n', 'f', 'o', 0xC9};
    s.get_info = NewControl(d, &s.get_info_rect, kGetInfo, true, 0, 0, 1, pushButProc, 0);
    if (s.get_info)
        HiliteControl(s.get_info, 255);
    s.go_to_menu = NewMenu(-9999, reinterpret_cast<ConstStr255Param>("\x05Go To"));
    if (s.go_to_menu) {
        InsertMenu(s.go_to_menu, -1);
        refill_go_to_menu();
        s.go_to_rect = Rect{10, static_cast<SInt16>(path.right + 30), 30, static_cast<SInt16>(path.right + 60)};
        // A pop-up control takes its menu's id from the minimum value. The -9999 must match the id
        // given to NewMenu above and to DeleteMenu in cleanup, and the menu must be in the menu
        // list before the control is made.
        s.go_to = NewControl(d, &s.go_to_rect, reinterpret_cast<ConstStr255Param>(""), true, 0, -9999, 0, 1009, 0);
    }

    switch (s.kind) {
    case 0: {
        const Rect r8 = item_rect(d, 8);
        const SInt16 w8 = static_cast<SInt16>(r8.right - r8.left);
        // For a template whose item 8 is 16 or 1 wide, the window grows by 35 more, the items
        // other than 7, 8 and 10 drop by 20, and item 8 itself goes out of sight. r8 was read
        // before that, so its right edge can still be used to push item 4 clear of it.
        if (w8 == 16 || w8 == 1) {
            SizeWindow(d, width, static_cast<SInt16>(d->portRect.bottom - d->portRect.top + 35), false);
            for (SInt16 n = 1; n <= count; ++n) {
                if (n == 7 || n == 8 || n == 10)
                    continue;
                SInt16 t = 0;
                Handle h = nullptr;
                Rect r = item_rect(d, n, &t, &h);
                OffsetRect(&r, 0, 20);
                SetDialogItem(d, n, t, h, &r);
            }
            SInt16 t = 0;
            Handle h = nullptr;
            Rect r = item_rect(d, 8, &t, &h);
            OffsetRect(&r, 16384, 0);
            SetDialogItem(d, 8, t, h, &r);
            Rect r4 = item_rect(d, 4, &t, &h);
            if (r4.left < r8.right) {
                OffsetRect(&r4, static_cast<SInt16>(r8.right - r4.left), 0);
                SetDialogItem(d, 4, t, h, &r4);
            }
        }
        for (SInt16 n : {4, 7, 9})
            make_user_item(d, n);
        break;
    }
    case 2:
        for (SInt16 n : {4, 8})
            make_user_item(d, n);
        break;
    default:
        for (SInt16 n : {4, 7, 8, 9})
            make_user_item(d, n);
        HideDialogItem(d, 8);
        break;
    }
    Rect lr = item_rect(d, s.list_item);
    if (s.kind == 1 || s.kind == 3) {
        Rect r8 = item_rect(d, 8);
        // The item was hidden just above, so its rectangle lies 16384 too far right: a left edge
        // of 120 reads as 16504. Taking the offset off gives the place where the directory pop-up
        // belongs.
        if (r8.left >= 8192)
            OffsetRect(&r8, -16384, 0);
        s.dir_popup = r8;
    } else {
        s.dir_popup = Rect{static_cast<SInt16>(lr.top - 23), lr.left, static_cast<SInt16>(lr.top - 4), lr.right};
        OffsetRect(&s.dir_popup, 16384, 0);
    }
    const SInt16 gap = static_cast<SInt16>(lr.top - (s.kind == 1 || s.kind == 3 ? s.dir_popup.top : lr.top - 23));
    // The list's top is raised by the gap above it, rounded down to a multiple of 16: a gap of 23
    // gives 16.
    const SInt16 up = static_cast<SInt16>((gap / 16) * 16);
    if (up > 0) {
        SInt16 t = 0;
        Handle h = nullptr;
        lr = item_rect(d, s.list_item, &t, &h);
        lr.top = static_cast<SInt16>(lr.top - up);
        SetDialogItem(d, s.list_item, t, h, &lr);
    }
    // The list is made only now, as its rectangle is final from here on.
    make_list(lr);
    if (s.kind == 3 && CountDITL(d) >= 12) {
        SInt16 t = 0;
        Handle h = nullptr;
        Rect r12 = item_rect(d, 12, &t, &h);
        // A template that leaves item 12 as a user item with no procedure gets the new-folder
        // button in that place, fitted to the item's rectangle. One that defines the item itself
        // keeps its own.
        if ((t & 0x7F) == userItem && !h) {
            ControlHandle nd = GetNewControl(kNewDirButton, d);
            if (nd) {
                MoveControl(nd, r12.left, r12.top);
                SizeControl(nd, static_cast<SInt16>(r12.right - r12.left), static_cast<SInt16>(r12.bottom - r12.top));
                SetDialogItem(d, 12, ctrlItem + btnCtrl, reinterpret_cast<Handle>(nd), &r12);
            }
        }
    }
    HideDialogItem(d, 4);
}

// Puts the caller's suggested name, cut to 31 characters, in the field and in the reply, and
// selects it so that typing replaces it. A null origName gives an empty field. The Open kinds have
// no name item and are left alone.
void set_name_item()
{
    State &s = state();
    if (s.name_item == 0)
        return;
    Handle h = nullptr;
    item_rect(s.dlg, s.name_item, nullptr, &h);
    Str255 name{};
    pstr(name, s.call.origName, kNameMax);
    SetDialogItemText(h, name);
    SelectDialogItemText(s.dlg, s.name_item, 0, 32767);
    if (s.call.reply)
        pstr(s.call.reply->fName, name, 63);
    if (s.call.sfReply)
        pstr(s.call.sfReply->sfFile.name, name, 63);
}

// The order matters. The port is restored before the dialog that may be the current port goes; the
// list and the path text go before the window they draw in, and the filter is taken off while the
// dialog pointer is still valid. The Go To menu leaves the menu list before it is disposed of. The
// pointers to the two added controls are just cleared, because disposing of the window disposes of
// its controls.
void cleanup(GrafPtr saved_port, std::intptr_t saved_modal)
{
    State &s = state();
    gui_app_set(kGaModalWindow, saved_modal);
    HideWindow(s.dlg);
    SetPort(saved_port);
    if (s.list)
        LDispose(s.list);
    s.list = nullptr;
    if (s.path)
        TEDispose(s.path);
    s.path = nullptr;
    lg_dialog_deregister_filter_proc(s.dlg);
    DisposeDialog(s.dlg);
    s.dlg = nullptr;
    if (s.go_to_menu) {
        DeleteMenu(-9999);
        DisposeMenu(s.go_to_menu);
    }
    s.go_to_menu = nullptr;
    if (s.dir_menu)
        DisposeMenu(s.dir_menu);
    s.dir_menu = nullptr;
    s.go_to = nullptr;
    s.get_info = nullptr;
}

} // namespace

// Fits button 1 to the focus and the selection. A folder or volume selected in a focused list
// makes it an enabled "Open", in Save dialogs too. Otherwise the title saved at hook(-1) returns,
// and the button is live for a selected file when opening, or for a nonempty name in a writable
// place when saving.
void set_open_save()
{
    State &s = state();
    ControlHandle one = item_control(s.dlg, 1);
    if (!one)
        return;
    const lg_sf_entry *sel = selected_entry();
    if (s.focus == Focus::list && sel && is_container(*sel)) {
        SetControlTitle(one, reinterpret_cast<ConstStr255Param>("\x04Open"));
        HiliteControl(one, 0);
    } else {
        if (s.saved_title[0])
            SetControlTitle(one, s.saved_title);
        bool on = false;
        if (open_kind())
            on = false;
        else
            on = !s.not_writable && !name_empty();
        if (open_kind() && sel && !is_container(*sel))
            on = true;
        HiliteControl(one, on ? 0 : 255);
    }
    if (s.get_info)
        HiliteControl(s.get_info, (s.focus == Focus::list && sel) ? 0 : 255);
}

// At the desktop level the selected volume decides, and with none selected vref is 0 and the
// button dims. Elsewhere it is the current volume. Only a second status byte of 1 or 2 enables the
// button.
void set_eject()
{
    State &s = state();
    ControlHandle eject = item_control(s.dlg, 5);
    if (!eject)
        return;
    SInt16 vref = s.vref;
    const lg_sf_entry *sel = selected_entry();
    if (CurDirStore == fsRtParID)
        vref = sel && sel->kind == -3 ? static_cast<SInt16>(sel->id) : SInt16{0};
    const UInt8 *status = vref ? lg_file_get_drive_status(lg_file_drive_for_vrefnum(vref)) : nullptr;
    const bool on = status && (status[1] == 1 || status[1] == 2);
    HiliteControl(eject, on ? 0 : 255);
}

// Brings the caller's record in line with the dialog after each item, so that the caller's hook
// finds it current at the next one. The Open kinds leave the record as it was while nothing is
// selected.
void refresh_reply()
{
    State &s = state();
    const lg_sf_entry *sel = selected_entry();
    Str255 name;
    switch (s.kind) {
    case 1: {
        if (!sel || !s.call.sfReply)
            break;
        StandardFileReply &r = *s.call.sfReply;
        r.sfIsFolder = false;
        r.sfIsVolume = false;
        r.sfType = 0;
        r.sfFlags = static_cast<SInt16>(sel->flags);
        // True for the rows "." and "..", which stand for directories by id and whose names must
        // not go into the reply.
        const bool dot = sel->kind == -2 && sel->name[0] >= 1 && sel->name[1] == '.' &&
                         (sel->name[0] == 1 || (sel->name[0] == 2 && sel->name[2] == '.'));
        if (dot) {
            r.sfIsFolder = true;
            const bool up_from_root = sel->name[0] == 2 && CurDirStore == fsRtDirID;
            if (up_from_root) {
                /* Above a root no other volume holds is the desktop level:
                 * no folder to name. */
                r.sfFile = FSSpec{};
                FSSpec root{};
                SInt32 dir = 0;
                SInt16 vref = 0;
                if (FSMakeFSSpec(s.vref, fsRtDirID, reinterpret_cast<ConstStr255Param>(""), &root) == noErr &&
                    lg_file_find_enclosing_volume(&root, &dir, &vref) == noErr)
                    FSMakeFSSpec(vref, dir, reinterpret_cast<ConstStr255Param>("\x02::"), &r.sfFile);
            } else {
                // An empty name with a directory id makes the FSSpec of that directory itself, as
                // an entry of its parent.
                FSMakeFSSpec(s.vref, static_cast<SInt32>(sel->id), reinterpret_cast<ConstStr255Param>(""),
                             &r.sfFile);
            }
        } else if (sel->kind == -3) {
            r.sfIsVolume = true;
            Str255 vname;
            pstr(vname, sel->name);
            if (vname[0] < 255)
                vname[++vname[0]] = ':';
            // The root's FSSpec is how a volume is named: the call fills in the root's parent and
            // the volume's name.
            FSMakeFSSpec(static_cast<SInt16>(sel->id), fsRtDirID, reinterpret_cast<ConstStr255Param>(""), &r.sfFile);
        } else {
            r.sfIsFolder = sel->kind == -2;
            r.sfFile.vRefNum = s.vref;
            r.sfFile.parID = CurDirStore;
            pstr(r.sfFile.name, sel->name, 63);
            // For a file, the row's kind is its type.
            r.sfType = sel->kind == -2 ? 0 : static_cast<OSType>(sel->kind);
        }
        break;
    }
    case 3:
        if (!s.call.sfReply)
            break;
        name_text(name);
        s.call.sfReply->sfIsFolder = false;
        s.call.sfReply->sfIsVolume = false;
        s.call.sfReply->sfFile.vRefNum = s.vref;
        s.call.sfReply->sfFile.parID = CurDirStore;
        pstr(s.call.sfReply->sfFile.name, name, 63);
        break;
    case 0: {
        if (!sel || !s.call.reply)
            break;
        SFReply &r = *s.call.reply;
        // An SFReply has no flag for folders. An empty name with a nonzero fType says that a
        // container is selected, and fType then holds a directory id: the folder's own, or for a
        // volume 2, the id of a root.
        r.fName[0] = 0;
        if (sel->kind == -2) {
            const bool dot = sel->name[1] == '.' && (sel->name[0] == 1 || (sel->name[0] == 2 && sel->name[2] == '.'));
            r.fType = dot ? static_cast<OSType>(CurDirStore) : sel->id;
        } else if (sel->kind == -3) {
            r.fType = 2;
        } else {
            pstr(r.fName, sel->name, 63);
            r.fType = static_cast<OSType>(sel->kind);
        }
        r.vRefNum = s.vref;
        // The same place kept as an FSSpec, which change_selection uses for calls that have no
        // StandardFileReply.
        s.scratch.vRefNum = s.vref;
        s.scratch.parID = CurDirStore;
        pstr(s.scratch.name, r.fName, 63);
        break;
    }
    case 2:
        if (!s.call.reply)
            break;
        name_text(name);
        pstr(s.call.reply->fName, name, 63);
        s.call.reply->vRefNum = s.vref;
        s.scratch.vRefNum = s.vref;
        s.scratch.parID = CurDirStore;
        pstr(s.scratch.name, name, 63);
        break;
    default: break;
    }
}

} // namespace lg_sf

using namespace lg_sf;

// Runs one dialog until something is chosen or it is cancelled. If the template is missing or the
// dialog cannot be made, it returns with the replies untouched. Both reply pointers may be null,
// and each use tests them.
void lg_package_sf_run_dialog(const lg_sf_call &call)
{
    if (!GetResource(kDLOG, call.dlgID) || ResError() != noErr)
        return;
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    DialogPtr d = new_floating_dialog(call.dlgID);
    if (!d)
        return;

    register_ldefs();
    State &s = state();
    // Drops whatever an earlier run left. This must come before the fields are set below and
    // before adapt fills in the controls.
    s = State{};
    s.kind = call.kind;
    s.call = call;
    s.dlg = d;
    // The templates number their items differently: the list is item 8 in kind 2 and 7 elsewhere,
    // and the name is 7 in kind 2 and 10 in kind 3. 0 says that there is no name item.
    s.list_item = call.kind == 2 ? SInt16{8} : SInt16{7};
    s.name_item = call.kind == 2 ? SInt16{7} : call.kind == 3 ? SInt16{10} : SInt16{0};
    s.cancel_item = call.kind == 0 ? SInt16{3} : SInt16{2};

    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, s.cancel_item);
    if (s.kind != 0)
        SetDialogTracksCursor(d, true);
    if (s.kind == 1 || s.kind == 3)
        SetWRefCon(d, kStdfRef);
    AuxWinHandle aux = nullptr;
    if (GetAuxWin(d, &aux) && aux && (**aux).awCTable) {
        CTabHandle table = reinterpret_cast<CTabHandle>((**aux).awCTable);
        // ctSize is the number of entries less one, so 5 or more means that entry 5, used as the
        // text colour, exists.
        if ((**table).ctSize >= 5) {
            SetPort(d);
            RGBForeColor(&(**table).ctTable[5].rgb);
        }
    }
    SetPort(d);

    adapt();

    if (s.name_item)
        set_name_item();
    if (call.prompt && call.prompt[0]) {
        const SInt16 prompt_item = s.kind == 0 ? SInt16{10} : s.kind == 2 ? SInt16{3} : SInt16{11};
        if (s.kind != 1 && prompt_item <= CountDITL(d)) {
            Handle h = nullptr;
            item_rect(d, prompt_item, nullptr, &h);
            SetDialogItemText(h, call.prompt);
        }
    }
    // The reply starts as a refusal, so every way out but a choice leaves good false.
    if (call.reply) {
        call.reply->good = false;
        call.reply->copy = false;
    }
    if (call.sfReply)
        call.sfReply->sfGood = false;

    s.focus = open_kind() ? Focus::list : Focus::name;
    /* SFSaveDisk holds the volume as the negated vRefNum, as the File
     * Manager and the host requests leave it; a volume no longer mounted
     * gives way to the boot volume's root. */
    s.vref = static_cast<SInt16>(-SFSaveDisk);
    HParamBlockRec vp;
    std::memset(static_cast<void *>(&vp), 0, sizeof vp);
    vp.volumeParam.ioVRefNum = s.vref;
    if (s.vref == 0 || PBHGetVInfoSync(&vp) != noErr) {
        if (VCB *boot = lg_file_boot_vcb()) {
            s.vref = boot->vcbVRefNum;
            SFSaveDisk = static_cast<SInt16>(-s.vref);
            CurDirStore = fsRtDirID;
        }
    }
    if (CurDirStore == 0)
        CurDirStore = fsRtDirID;
    s.select_dir = 0;
    compute_not_writable();

    // A position of (-1, -1) asks for the dialog to be centred.
    if (call.where.h == -1 && call.where.v == -1) {
        Point at{};
        lg_dialog_center_dialog(d, &at, nullptr);
        MoveWindow(d, at.h, at.v, false);
    } else {
        MoveWindow(d, call.where.h, call.where.v, false);
    }

    InitCursor();
    // The caller's hook gets its opening call while the window is still hidden and the list not
    // yet built, so changes it makes to items or to the current directory show from the start.
    // act_on also saves button 1's title here, before set_open_save can alter it.
    hook(-1);
    rebuild_list();
    update_path_field();
    lg_dialog_register_filter_proc(d, reinterpret_cast<ModalFilterUPP>(&builtin_filter));
    ShowWindow(d);
    SelectWindow(d);
    set_open_save();
    set_eject();
    const std::intptr_t saved_modal = gui_app_get(kGaModalWindow);
    if (gui_window *gw = lg_window_gui_window(d))
        gui_app_set(kGaModalWindow, reinterpret_cast<std::intptr_t>(gw));

    bool chosen = false;
    for (;;) {
        SInt16 item = 0;
        ModalDialog(reinterpret_cast<ModalFilterUPP>(&builtin_filter), &item);
        if (open_kind() && item == 1) {
            // Before an Open is accepted the hook gets one more idle call; if that answers -1, the
            // choice is dropped.
            if (hook(100) == -1)
                continue;
        }
        item = hook(item);
        if (item == -1)
            continue;
        // The reply is brought up to date before the item is handled, so the code below and the
        // next hook call see the present selection.
        refresh_reply();
        if (item == 1) {
            if (open_kind()) {
                const lg_sf_entry *sel = selected_entry();
                if (!sel)
                    continue;
                chosen = true;
                break;
            }
            // The button is dimmed in these cases, but a filter or hook can still produce item 1.
            if (s.not_writable || name_empty()) {
                SysBeep(10);
                continue;
            }
            if (confirm_replace()) {
                chosen = true;
                break;
            }
            // The question or error dialog has taken the front and perhaps the port; both are
            // given back before the loop goes on.
            SelectWindow(d);
            SetPort(d);
            continue;
        }
        if (item == s.cancel_item)
            break;
        if (item == 4)
            move_to(Move::parent, s.vref, CurDirStore);
        else if (item == 6 && (s.kind == 0 || s.kind == 2))
            move_to(Move::desktop, s.vref, fsRtParID);
        else if (item == 5)
            eject();
        else if (item == s.name_item) {
            if (s.focus != Focus::name)
                set_focus(Focus::name);
            set_open_save();
        } else if (item == s.list_item)
            set_open_save();
        else if (item == 12 && s.kind == 3) {
            ControlHandle nd = item_control(d, 12);
            // Command-N yields item 12 without touching the button, so a dimmed button is checked
            // for here.
            if (nd && (**nd).contrlHilite != 255) {
                new_directory();
                SelectWindow(d);
                SetPort(d);
            }
        }
    }

    if (chosen) {
        refresh_reply();
        if (call.reply)
            call.reply->good = true;
        if (call.sfReply) {
            call.sfReply->sfGood = true;
            call.sfReply->sfScript = 0;
            if (s.kind == 1) {
                /* The file's own type and flags from the catalogue. */
                CInfoPBRec pb;
                std::memset(static_cast<void *>(&pb), 0, sizeof pb);
                Str255 name;
                pstr(name, call.sfReply->sfFile.name);
                pb.hFileInfo.ioNamePtr = name;
                pb.hFileInfo.ioVRefNum = call.sfReply->sfFile.vRefNum;
                pb.hFileInfo.ioDirID = call.sfReply->sfFile.parID;
                // Asked for plain files only. When the lookup fails, the flags taken from the list
                // row stay.
                if (!call.sfReply->sfIsFolder && !call.sfReply->sfIsVolume && PBGetCatInfoSync(&pb) == noErr)
                    call.sfReply->sfFlags = static_cast<SInt16>(pb.hFileInfo.ioFlFndrInfo.fdFlags);
            }
        }
    }
    if (call.reply) {
        SInt16 wd = 0;
        // An SFReply has no field for a directory id, so the volume and directory are packed in a
        // working directory number, returned as vRefNum. If none can be opened, the reply could
        // not name the place, and good is withdrawn.
        if (OpenWD(static_cast<SInt16>(-SFSaveDisk), CurDirStore, 0x51564F41 /* 'QOVA' */, &wd) != noErr)
            call.reply->good = false;
        else
            call.reply->vRefNum = wd;
    } else {
        // The closing call of the hook, made after a cancel as well, while the dialog still
        // exists.
        hook(-2);
    }
    cleanup(saved_port, saved_modal);
}
