/* The File Systems desk accessory: a dialog of the mounted volumes in
 * which the user adds a Unix directory or a disk image as a volume (making
 * it first when it does not exist), removes a volume, sets a Unix volume's
 * options, and, with a floppy drive, erases or ejects its diskette. The
 * volume work itself lies in da_fs_ops.cpp. */
#include "toolbox/ui/da_files.h"
#include "toolbox/ui/desk.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/file_traps.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Lists.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>
#include <mac/Windows.h>

#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Item numbers of the main dialog, except kCloseBox, which is no item but the code for the
// window's close box. The filter procedure turns it into kCancel, and the loops that wait on
// lg_desk_modal also accept it as it is.
enum : SInt16 {
    kAdd = 1,
    kRemove = 2,
    kErase = 3,
    kOptions = 4,
    kList = 5,
    kPath = 6,
    kType = 7,
    kFloppy = 10,
    kCancel = 11,
    kCloseBox = -100,
};

constexpr SInt16 kMountDialog = -16095;
constexpr SInt16 kCreateDialog = -16087;
constexpr SInt16 kOptionsDialog = -16094;
constexpr SInt16 kTypeString = -16095;
// The two menu IDs name menus built at run time by runtime_menu. They may equal IDs used above,
// since each belongs to a different kind of object.
constexpr SInt16 kTypeMenu = -16095;
constexpr SInt16 kFormatMenu = -16094;
constexpr SInt16 kFormats = -16094;
constexpr SInt16 kMessageAlert = -16411;
constexpr SInt16 kMessages = -16411;
constexpr SInt16 kRefusedAlert = -16091;
constexpr SInt16 kRefusals = -16091;
constexpr SInt16 kNotRecognisedAlert = -16088;
constexpr SInt16 kEraseAlert = -16085;
constexpr SInt16 kEraseAgainAlert = -16084;
// Width kept free at the right of the list for its scroll bar. The list's view is made this much
// narrower than the dialog item, so framing and hit testing have to add it back.
constexpr SInt16 kScrollBar = 16;
constexpr UInt8 kOnlyOne = 0x82;

/* A file-system kind: its name and its operation table. */
struct Kind {
    Str255 name;
    const foreign_vector *table;
};
// The order here is the order of the pop-up menu in confirm_create: entry i is menu item i + 1.
// add_path also relies on it, since it treats index 0 as the Unix directory kind.
std::vector<Kind> g_kinds;

// Asks for file-system kinds 1, 2, 3 and so on until the call fails, so a gap in the numbering
// would end the list early.
void build_kinds()
{
    // The table outlives the dialog; without this test each opening would append every kind again.
    if (!g_kinds.empty())
        return;
    for (SInt16 fsid = 1;; ++fsid) {
        HParamBlockRec pb{};
        Kind k{};
        pb.ioParam.ioNamePtr = k.name;
        pb.ioParam.ioMisc = reinterpret_cast<Ptr>(static_cast<std::intptr_t>(fsid));
        if (lg_file_pbgetfsinfo(&pb) != noErr)
            break;
        // ioMisc works both ways: it carries the kind's number into the call and its operation
        // table out, hence a fresh parameter block on each pass.
        k.table = reinterpret_cast<const foreign_vector *>(pb.ioParam.ioMisc);
        g_kinds.push_back(k);
    }
}

// Takes exactly as many bytes as the length byte s[0] tells, so an empty Pascal string gives an
// empty result.
std::string text_of(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

// Shows the watch during slow work; the caller must call InitCursor afterwards. When the cursor
// resource is not found the present cursor stays.
void watch_cursor()
{
    constexpr SInt16 kWatch = 4;
    if (CursHandle watch = GetCursor(kWatch))
        SetCursor(*watch);
}

void pstr(const std::string &text, Str255 out)
{
    lg_device_param_text_of(text, out);
}

// GetDialogItem always fills in type, handle and rectangle; callers here want the handle, or the
// rectangle through r. The handle may be null, so callers that use it test it first.
Handle item_handle(DialogPtr d, SInt16 item, Rect *r = nullptr)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    if (r)
        *r = box;
    return h;
}

// A highlight of 255 makes a control inactive and 0 makes it active. An item without a handle is
// passed over.
void enable(DialogPtr d, SInt16 item, bool on)
{
    if (Handle h = item_handle(d, item))
        HiliteControl(reinterpret_cast<ControlHandle>(h), on ? 0 : 255);
}

void set_text(DialogPtr d, SInt16 item, const std::string &text)
{
    Str255 s{};
    pstr(text, s);
    if (Handle h = item_handle(d, item))
        SetDialogItemText(h, s);
}

std::string get_text(DialogPtr d, SInt16 item)
{
    Handle h = item_handle(d, item);
    if (!h)
        return {};
    /* The field's whole text, which may be longer than a string holds. */
    const DialogPeek peek = reinterpret_cast<DialogPeek>(d);
    // editField holds the item number less one, so the path field, item 6, is being edited when it
    // reads 5. The TextEdit text has no terminator, so its length must come from teLength.
    if (peek->editField == item - 1 && peek->textH) {
        TEHandle te = peek->textH;
        return std::string(*(**te).hText, static_cast<std::size_t>((**te).teLength));
    }
    // For a field not being edited the text passes through a Str255, so at most 255 characters
    // come back.
    Str255 s{};
    GetDialogItemText(h, s);
    return text_of(s);
}

/* A message of STR# -16411 in its alert: the four parts given. */
void message(SInt16 item, const std::string &before, const std::string &after = {}, const std::string &more = {})
{
    Str255 parts[4]{};
    Str255 text{};
    GetIndString(text, kMessages, item);
    // The message takes the first free place. Without a leading text the parts are message, after,
    // empty, more; with one they are before, message, after, more. Thus message(4, x, "", y) gives
    // x, string 4, an empty part and y.
    if (before.empty()) {
        std::memcpy(parts[0], text, text[0] + 1u);
    } else {
        pstr(before, parts[0]);
        std::memcpy(parts[1], text, text[0] + 1u);
    }
    pstr(after, parts[before.empty() ? 1 : 2]);
    pstr(more, parts[3]);
    ParamText(parts[0], parts[1], parts[2], parts[3]);
    NoteAlert(kMessageAlert, lg_device_alert_filter());
}

/* The stop alert of a volume that cannot be removed or erased. */
void refused(const std::string &name, SInt16 why, SInt16 what)
{
    Str255 n{}, reason{}, action{};
    pstr(name, n);
    // Reason and action come from the same string list: why is the number lg_device_volume_refusal
    // returned, and what is 4 for removing and 3 for erasing.
    GetIndString(reason, kRefusals, why);
    GetIndString(action, kRefusals, what);
    ParamText(n, reason, action, nullptr);
    StopAlert(kRefusedAlert, lg_device_alert_filter());
}

/* The root path and file-system kind of the volume with index n (from 1). */
bool volume_at(SInt16 index, SInt16 *vrefnum, Str255 name)
{
    // Yields the reference number and name of the volume at a position in the mounted volumes.
    // False past the last one is what ends the loops over volumes. List row r stands for index r +
    // 1, which holds only while the list matches the mounted volumes, so refill it after any
    // change.
    HParamBlockRec pb{};
    pb.volumeParam.ioNamePtr = name;
    pb.volumeParam.ioVolIndex = index;
    if (PBHGetVInfoSync(&pb) != noErr)
        return false;
    *vrefnum = pb.volumeParam.ioVRefNum;
    return true;
}

// The native path of a volume's root directory, or an empty string when either conversion fails.
// Callers compare it with the floppy's path.
std::string root_path(SInt16 vrefnum)
{
    FSSpec root{};
    // An empty name with the root's directory ID makes a specification of the root directory
    // itself.
    if (FSMakeFSSpec(vrefnum, fsRtDirID, reinterpret_cast<ConstStr255Param>("\0"), &root) != noErr)
        return {};
    char path[kLgPathMax];
    if (lg_darudivo_fsspec_to_native(&root, path) != noErr)
        return {};
    return path;
}

// Uses the same call as build_kinds, but with ioMisc null and a volume reference number, so that
// the question is about a volume and not a numbered kind.
bool kind_name(SInt16 vrefnum, Str255 name)
{
    HParamBlockRec pb{};
    pb.ioParam.ioNamePtr = name;
    pb.ioParam.ioVRefNum = vrefnum;
    pb.ioParam.ioMisc = nullptr;
    return lg_file_pbgetfsinfo(&pb) == noErr;
}

// The state of one open dialog. It lives on the stack of lg_da_filesystems_open, so nothing may
// keep a pointer to it after that returns. An empty floppy path means there is no floppy drive to
// offer.
struct Mount {
    LgDeskDialog desk;
    ListHandle list = nullptr;
    std::string floppy;
    ModalFilterUPP standard = nullptr;
    bool done = false;
};
// The filter and drawing procedures are handed only the dialog, so they reach the state through
// this pointer. Opening saves the former value and puts it back at the end.
Mount *g_mount = nullptr;

/* "File System Type: " and the kind's name in item 7. */
void set_fs_type_string(DialogPtr d, ConstStr255Param kind)
{
    StringHandle prefix = GetString(kTypeString);
    if (!prefix) {
        lg_warning("set_fs_type_string: could not get string from system!");
        return;
    }
    set_text(d, kType, text_of(*prefix) + text_of(kind));
}

// The search starts at the first cell and runs forward. False means that there is no list or no
// selected row; *row is then left unset. g_mount must not be null.
bool selected_row(SInt16 *row)
{
    Cell c{0, 0};
    if (!g_mount->list || !LGetSelect(true, &c, g_mount->list))
        return false;
    *row = c.v;
    return true;
}

void update_fields(DialogPtr d)
{
    SInt16 row = 0;
    SInt16 vrefnum = 0;
    Str255 name{};
    // With nothing selected the type line is cleared and Options goes grey, but the path stays,
    // since it may be what the user is typing.
    if (!selected_row(&row) || !volume_at(static_cast<SInt16>(row + 1), &vrefnum, name)) {
        set_text(d, kType, "");
        enable(d, kOptions, false);
        return;
    }
    set_text(d, kPath, root_path(vrefnum));
    // An end of 32767 reaches past any text here and so selects the whole field; the next key
    // typed replaces the path.
    SelectDialogItemText(d, kPath, 0, 32767);
    Str255 kind{};
    if (kind_name(vrefnum, kind)) {
        set_fs_type_string(d, kind);
        // Only the first three letters count, so every kind whose name starts with HFS is taken as
        // HFS. Such volumes can be erased but have no options; other kinds are the reverse. If the
        // kind cannot be read, both buttons stay as they were.
        const bool hfs = kind[0] >= 3 && std::memcmp(kind + 1, "HFS", 3) == 0;
        enable(d, kErase, hfs);
        enable(d, kOptions, !hfs);
    }
}

// The Remove button reads Eject while the selected volume's root path equals the floppy's path,
// and Remove otherwise. It has to run after each change of selection.
void retitle_remove(DialogPtr d)
{
    SInt16 row = 0;
    bool floppy = false;
    SInt16 vrefnum = 0;
    Str255 name{};
    if (!g_mount->floppy.empty() && selected_row(&row) && volume_at(static_cast<SInt16>(row + 1), &vrefnum, name))
        floppy = root_path(vrefnum) == g_mount->floppy;
    // The titles are Pascal strings with a leading length byte. The first literal is split because
    // the E of Eject would otherwise be read as another hexadecimal digit of the escape.
    if (Handle h = item_handle(d, kRemove))
        SetControlTitle(reinterpret_cast<ControlHandle>(h),
                        reinterpret_cast<ConstStr255Param>(floppy ? "\x05" "Eject" : "\x06" "Remove"));
}

// Rebuilds the list from the mounted volumes and selects the first, whatever was selected before.
// Callers follow it with retitle_remove, because the selection may have moved off or onto the
// floppy.
void fill_list(DialogPtr d)
{
    watch_cursor();
    ListHandle list = g_mount->list;
    LSetDrawingMode(false, list);
    // A row count of 0 deletes all rows.
    LDelRow(0, 0, list);
    Str255 name{};
    SInt16 vrefnum = 0;
    for (SInt16 index = 1; volume_at(index, &vrefnum, name); ++index) {
        // A row number past the end appends, and LAddRow returns the number the row really got.
        // Volume 1 thus lands in row 0, volume 2 in row 1.
        const SInt16 row = LAddRow(1, 32767, list);
        LSetCell(name + 1, name[0], Cell{row, 0}, list);
    }
    LSetSelect(true, Cell{0, 0}, list);
    LSetDrawingMode(true, list);
    // Drawing was off while the rows changed, so the old picture is still on the screen; it is
    // erased and the list drawn afresh.
    Rect r = (**list).rView;
    EraseRect(&r);
    LUpdate(d->visRgn, list);
    update_fields(d);
    InitCursor();
}

// Draws the list and its frame whenever the dialog redraws the item. The drawing procedure is
// installed before the list is made, hence the test for a null list.
void list_item(DialogPtr d, SInt16)
{
    Mount *m = g_mount;
    if (!m || !m->list)
        return;
    Rect r = (**m->list).rView;
    // Widens the view to take in the scroll bar; the frame then lies one pixel outside both.
    r.right = static_cast<SInt16>(r.right + kScrollBar);
    InsetRect(&r, -1, -1);
    lg_darudivo_frame_gui_color(&r, false);
    LUpdate(d->visRgn, m->list);
}

/* The separator of the options dialog. */
void options_separator(DialogPtr d, SInt16 item)
{
    Rect r{};
    item_handle(d, item, &r);
    lg_darudivo_line_gui_color(Point{r.top, r.left}, Point{r.top, r.right}, false);
    lg_darudivo_line_gui_color(Point{static_cast<SInt16>(r.top + 1), r.left},
                               Point{static_cast<SInt16>(r.top + 1), r.right}, true);
}

} // namespace

// Entry with external linkage for the list's user item; its address is stored as that item's
// handle when the dialog opens.
void lg_device_mountusritem(DialogPtr d, SInt16 item)
{
    list_item(d, item);
}

void lg_device_mountoptusritem(DialogPtr d, SInt16 item)
{
    options_separator(d, item);
}

// The dialog's event filter. The standard filter has the first say, then keys typed in the path
// field, then clicks in the list. True means the event is used up and *item is the result; false
// leaves the event to the Dialog Manager.
Boolean lg_device_mountfilterproc(DialogPtr d, EventRecord *e, SInt16 *item)
{
    Mount *m = g_mount;
    if (!m)
        return false;
    if (m->standard && m->standard(d, e, item)) {
        if (*item == kCloseBox)
            *item = kCancel;
        return true;
    }
    const DialogPeek peek = reinterpret_cast<DialogPeek>(d);
    if ((e->what == keyDown || e->what == autoKey) && peek->editField == kPath - 1 && peek->textH) {
        const char key = static_cast<char>(e->message & charCodeMask);
        TEHandle te = peek->textH;
        const bool selection = (**te).selStart != (**te).selEnd;
        // Refuses one particular character, and also further typing once the field is full. At
        // full length backspace (8) still passes, and so does a key that replaces a selection,
        // since neither makes the text longer.
        if (key == kLgDaPathRefused ||
            ((**te).teLength >= static_cast<SInt16>(kLgDaPathMax) && key != 8 && !selection)) {
            SysBeep(1);
            *item = kPath;
            // The event is swallowed, so the character never reaches the field. The main loop does
            // nothing for the path item.
            return true;
        }
        if (!m->floppy.empty())
            enable(d, kFloppy, true);
        // Once the user types, the path no longer stands for the selected volume. The selection,
        // the buttons that act on it and the type line are therefore cleared, and the key itself
        // goes on to the field.
        Cell c{0, 0};
        if (LGetSelect(true, &c, m->list))
            LSetSelect(false, c, m->list);
        enable(d, kRemove, false);
        enable(d, kErase, false);
        enable(d, kOptions, false);
        set_text(d, kType, "");
        return false;
    }
    if (e->what == mouseDown && m->list) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // GlobalToLocal and LClick work in the current port, which need not be the dialog's. Both
        // ways out of this block put the former port back.
        SetPort(d);
        Point p = e->where;
        GlobalToLocal(&p);
        Rect r = (**m->list).rView;
        r.right = static_cast<SInt16>(r.right + kScrollBar);
        if (PtInRect(p, &r)) {
            LClick(p, e->modifiers, m->list);
            // The fields follow the new selection here; the main loop, on getting kList, sees to
            // the Remove and Floppy buttons.
            update_fields(d);
            *item = kList;
            SetPort(saved);
            return true;
        }
        SetPort(saved);
    }
    return false;
}

namespace {

/* A pop-up menu of the given ID filled at run time, in the menu list while
 * the dialog that shows it runs. */
MenuHandle runtime_menu(SInt16 id, ConstStr255Param title, const std::vector<std::string> &items)
{
    MenuHandle menu = NewMenu(id, title);
    if (!menu)
        return nullptr;
    for (const std::string &text : items) {
        Str255 s{};
        pstr(text, s);
        // AppendMenu reads characters such as / and ( as commands, which a file-system name could
        // contain. A one-space item is appended first and SetMenuItemText then puts in the text
        // literally.
        AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01 "));
        SetMenuItemText(menu, CountMItems(menu), s);
    }
    // A position of -1 puts the menu among the pop-up and hierarchical menus, where a pop-up
    // control finds it by ID without its showing in the menu bar.
    InsertMenu(menu, -1);
    return menu;
}

// The menu must leave the menu list before its memory is released. Callers dispose of the dialog
// first, so that no pop-up control still uses the menu.
void drop_menu(MenuHandle menu, SInt16 id)
{
    if (!menu)
        return;
    DeleteMenu(id);
    DisposeMenu(menu);
}

/* Disposes of a dialog over the accessory's own, which floats again. */
void end_sub_dialog(LgDeskDialog *desk)
{
    // With a null desk only the accessory's own dialog is made floating again, as sub_dialog needs
    // when it fails.
    if (desk)
        lg_desk_dispose_dialog(desk);
    if (g_mount && g_mount->desk.dialog) {
        lg_darudivo_floating_window(g_mount->desk.dialog, true);
        SelectWindow(g_mount->desk.dialog);
    }
}

/* A dialog over the accessory's own: made in front like any dialog, from
 * the System file. */
bool sub_dialog(LgDeskDialog *desk, SInt16 id)
{
    /* The accessory's dialog floats above the program's windows; it comes
     * down among them while this one shows above it. */
    if (g_mount && g_mount->desk.dialog)
        lg_darudivo_floating_window(g_mount->desk.dialog, false);
    *desk = LgDeskDialog{};
    GetPort(&desk->savedPort);
    desk->savedResFile = CurResFile();
    // The dialog template is looked up in the System file. After success that file stays current;
    // on failure the former one is put back here.
    UseResFile(SysMap);
    desk->dialog = GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!desk->dialog) {
        UseResFile(desk->savedResFile);
        end_sub_dialog(nullptr);
        return false;
    }
    return true;
}

/* Asks whether to make the missing path, and as which kind: the kind's
 * index, or -1 for Cancel. */
int confirm_create(const std::string &path)
{
    Str255 shown{};
    pstr(path, shown);
    ParamText(shown, nullptr, nullptr, nullptr);
    // The names keep the order of g_kinds, so a menu item number less one is an index into it.
    std::vector<std::string> names;
    for (const Kind &k : g_kinds)
        names.push_back(text_of(k.name));
    MenuHandle menu = runtime_menu(kTypeMenu, reinterpret_cast<ConstStr255Param>("\x10" "File System Type"), names);
    LgDeskDialog desk;
    if (!sub_dialog(&desk, kCreateDialog)) {
        lg_warning("confirm_create: cannot find system dialog.");
        drop_menu(menu, kTypeMenu);
        return -1;
    }
    DialogPtr d = desk.dialog;
    // Button 1, the default, declines; only button 2 makes the volume. Pressing Return therefore
    // creates nothing.
    SetDialogDefaultItem(d, 1);
    Rect r{};
    SInt16 type = 0;
    Handle h = nullptr;
    // Item 4 of the template only supplies the rectangle; the control made for it takes its place
    // below.
    GetDialogItem(d, 4, &type, &h, &r);
    StringHandle title = GetString(kTypeString);
    Str255 t{};
    if (title)
        std::memcpy(t, *title, static_cast<std::size_t>((*title)[0]) + 1);
    // For a pop-up control the minimum argument carries the menu ID, so the menu must already be
    // in the menu list at this point.
    ControlHandle popup = NewControl(d, &r, t, true, 0, kTypeMenu, 0, popupMenuProc + 1, 0);
    SetDialogItem(d, 4, ctrlItem + 7, reinterpret_cast<Handle>(popup), &r);
    /* The kind the File Manager makes by default comes first chosen. */
    SInt16 chosen = 1;
    const foreign_vector *fallback = lg_foreign_default_table();
    // Control values count from 1, so kind 0 is value 1. If no table matches, the first kind stays
    // chosen.
    for (std::size_t i = 0; i < g_kinds.size(); ++i)
        if (g_kinds[i].table == fallback)
            chosen = static_cast<SInt16>(i + 1);
    if (popup) {
        SetControlMaximum(popup, static_cast<SInt16>(g_kinds.size()));
        SetControlValue(popup, chosen);
    }
    lg_desk_show_dialog(&desk);
    SysBeep(1);
    ModalFilterUPP standard = nullptr;
    lg_dialog_get_sfp_with_drag(&standard);
    SInt16 item = 0;
    do {
        item = lg_desk_modal(&desk, standard);
    } while (item != 1 && item != 2 && item != kCloseBox);
    // A pop-up value of 3 becomes index 2. Any other way out, or a missing pop-up, gives -1.
    const int result = item == 2 && popup ? GetControlValue(popup) - 1 : -1;
    end_sub_dialog(&desk);
    drop_menu(menu, kTypeMenu);
    return result;
}

/* The options of a Unix volume; true when they were accepted. */
bool options_dialog(SInt16 vrefnum)
{
    lg_volume_options o{};
    if (lg_device_get_volume_options(vrefnum, &o) != noErr)
        return false;
    std::vector<std::string> names, keys;
    // The list holds pairs: odd strings are the names shown, even ones the keys stored in the
    // options. An empty name ends it, so names[i] and keys[i] belong together.
    for (SInt16 i = 1;; i += 2) {
        Str255 name{}, key{};
        GetIndString(name, kFormats, i);
        GetIndString(key, kFormats, static_cast<SInt16>(i + 1));
        if (name[0] == 0)
            break;
        names.push_back(text_of(name));
        keys.push_back(text_of(key));
    }
    MenuHandle menu =
        runtime_menu(kFormatMenu, reinterpret_cast<ConstStr255Param>("\x13" "Default File Format"), names);
    const VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
    Str255 volume{};
    if (vcb)
        std::memcpy(volume, vcb->vcbVN, vcb->vcbVN[0] + 1u);
    ParamText(volume, nullptr, nullptr, nullptr);
    LgDeskDialog desk;
    if (!sub_dialog(&desk, kOptionsDialog)) {
        drop_menu(menu, kFormatMenu);
        return false;
    }
    DialogPtr d = desk.dialog;
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 2);
    Rect r{};
    SInt16 type = 0;
    Handle h = nullptr;
    GetDialogItem(d, 12, &type, &h, &r);
    SetDialogItem(d, 12, type, reinterpret_cast<Handle>(&lg_device_mountoptusritem), &r);
    // Unlike in confirm_create the pop-up is already an item of the dialog, so only its maximum
    // and value are set.
    ControlHandle popup = reinterpret_cast<ControlHandle>(item_handle(d, 11));
    if (popup) {
        SetControlMaximum(popup, static_cast<SInt16>(names.size()));
        // Keys are compared without regard to case. A format not found in the list leaves the
        // pop-up's value alone.
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (strcasecmp(keys[i].c_str(), o.format) == 0)
                SetControlValue(popup, static_cast<SInt16>(i + 1));
    }
    auto radio = [&](SInt16 item, bool on) {
        if (Handle c = item_handle(d, item))
            SetControlValue(reinterpret_cast<ControlHandle>(c), on ? 1 : 0);
    };
    // Changes are made to these copies and reach the volume's options only on OK, so Cancel needs
    // no undoing.
    bool lf = o.lf;
    int applies = o.applies;
    auto show = [&]() {
        radio(3, lf);
        radio(4, !lf);
        // applies holds the item number of the chosen button itself, 5 to 7, and is stored in that
        // form.
        for (SInt16 i = 5; i <= 7; ++i)
            radio(i, applies == i);
    };
    show();
    /* The GUI layer's modal window (attribute 10) is the dialog's while it
     * runs. */
    const std::intptr_t saved_modal = gui_app_get(kGaModalWindow);
    lg_desk_show_dialog(&desk);
    gui_app_set(kGaModalWindow, reinterpret_cast<std::intptr_t>(lg_window_gui_window(d)));
    ModalFilterUPP standard = nullptr;
    lg_dialog_get_sfp_with_drag(&standard);
    lg_dialog_register_filter_proc(d, standard);
    SInt16 item = 0;
    for (;;) {
        item = lg_desk_modal(&desk, standard);
        if (item == 1 || item == 2 || item == kCloseBox)
            break;
        if (item == 3 || item == 4)
            lf = item == 3;
        else if (item >= 5 && item <= 7)
            applies = item;
        show();
    }
    bool accepted = false;
    if (item == 1) {
        o.lf = lf;
        o.applies = applies;
        // Item numbers count from 1, so choice 2 stores keys[1]. A choice outside the list leaves
        // the old format in place.
        const SInt16 chosen = popup ? GetControlValue(popup) : 1;
        if (chosen >= 1 && static_cast<std::size_t>(chosen) <= keys.size())
            std::snprintf(o.format, sizeof o.format, "%s", keys[static_cast<std::size_t>(chosen - 1)].c_str());
        // True only if the volume also took the options, not merely because OK was pressed.
        accepted = lg_device_set_volume_options(vrefnum, o) == noErr;
    }
    // The filter is deregistered and the former modal window restored while the dialog still
    // exists; the menu goes last.
    lg_dialog_deregister_filter_proc(d);
    gui_app_set(kGaModalWindow, saved_modal);
    end_sub_dialog(&desk);
    drop_menu(menu, kFormatMenu);
    return accepted;
}

/* Standard File starts where the volume was mounted. */
void remember_location(SInt16 vrefnum, const std::string &path)
{
    // Standard File keeps the volume as a negated reference number: volume -3 is stored as 3.
    SFSaveDisk = static_cast<SInt16>(-vrefnum);
    FSSpec spec{};
    struct stat st{};
    if (lg_darudivo_native_to_fsspec(path.c_str(), &spec) != noErr)
        return;
    // A directory becomes the starting folder itself; for a disk image it is the folder that holds
    // the file.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        CInfoPBRec pb{};
        Str255 name{};
        std::memcpy(name, spec.name, spec.name[0] + 1u);
        pb.dirInfo.ioNamePtr = name;
        pb.dirInfo.ioVRefNum = spec.vRefNum;
        pb.dirInfo.ioDrDirID = spec.parID;
        // ioDrDirID goes in as the parent's ID and comes back as the directory's own. If the
        // lookup fails the parent is used.
        CurDirStore = PBGetCatInfoSync(&pb) == noErr ? pb.dirInfo.ioDrDirID : spec.parID;
        // Parent ID 1 is the parent of every volume's root, so the path is itself a root and the
        // root's fixed ID applies.
        if (spec.parID == 1)
            CurDirStore = fsRtDirID;
    } else {
        CurDirStore = spec.parID;
    }
}

/* Add: mounts the path of the field; true when the dialog may end. */
bool add_path(DialogPtr d)
{
    // The typed path is checked, its home part expanded, and then either created or mounted. Each
    // refusal or failure returns false, which keeps the dialog open for another try.
    const std::string typed = get_text(d, kPath);
    // A nonzero answer is the number of the message to show.
    const SInt16 refusal = lg_device_check_mount_path(typed);
    if (refusal != 0) {
        message(refusal, "");
        SelectDialogItemText(d, kPath, 0, 32767);
        return false;
    }
    char expanded[kLgPathMax];
    if (OSErr err = lg_device_expand_home(typed, expanded)) {
        lg_device_error_alert(err, nullptr);
        return false;
    }
    const std::string path = expanded;
    struct stat st{};
    SInt16 vrefnum = 0;
    OSErr err = noErr;
    if (::stat(path.c_str(), &st) != 0) {
        const int kind = confirm_create(path);
        // Covers Cancel, which is -1, as well as an index outside the table.
        if (kind < 0 || static_cast<std::size_t>(kind) >= g_kinds.size())
            return false;
        Str255 name{};
        lg_device_new_volume_name(path, name);
        watch_cursor();
        err = lg_device_create_volume(path, g_kinds[static_cast<std::size_t>(kind)].table, name, &vrefnum);
        InitCursor();
        if (err == wrgVolTypErr) {
            Str255 p{};
            pstr(path, p);
            ParamText(p, g_kinds[static_cast<std::size_t>(kind)].name, nullptr, nullptr);
            StopAlert(kNotRecognisedAlert, lg_device_alert_filter());
            return false;
        }
        if (err != noErr) {
            lg_device_error_alert(err, nullptr);
            return false;
        }
        /* A new Unix directory's options are asked at once; accepting them
         * records it in the hotlist. */
        if (kind == 0)
            options_dialog(vrefnum);
    } else {
        watch_cursor();
        err = lg_device_add_volume(path, &vrefnum);
        InitCursor();
        // An already mounted volume counts as success. The user is told only when its root differs
        // from the path given, for example a folder inside a mounted directory. vrefnum must be
        // filled in for this error too, since the steps below use it.
        if (err == volOnLinErr) {
            const std::string mounted = root_path(vrefnum);
            if (!mounted.empty() && mounted != path) {
                FSSpec root{};
                Str255 full{};
                FSMakeFSSpec(vrefnum, fsRtDirID, reinterpret_cast<ConstStr255Param>("\0"), &root);
                lg_file_make_full_mac_path(&root, full);
                message(6, "\"" + typed + "\"", "\"" + text_of(full) + "\".");
            }
            err = noErr;
        } else if (err == -58) {
            /* The path holds a mounted volume: which one is not told. */
            Str255 cannot{};
            GetIndString(cannot, kMessages, 5);
            message(4, "\"" + typed + "\"", "", text_of(cannot));
            return false;
        } else if (err == wrgVolTypErr) {
            // The kind stays blank here, since an existing path is added without the user naming
            // one.
            Str255 p{}, k{};
            pstr(path, p);
            ParamText(p, k, nullptr, nullptr);
            StopAlert(kNotRecognisedAlert, lg_device_alert_filter());
            return false;
        } else if (err == -65) {
            message(3, "", path);
            return false;
        }
        if (err != noErr) {
            lg_device_error_alert(err, nullptr);
            return false;
        }
    }
    remember_location(vrefnum, path);
    return true;
}

// Gives the selected row's volume, with a colon added to its name for the alerts: Disk becomes
// Disk:.
bool selected_volume(SInt16 *vrefnum, std::string *name)
{
    SInt16 row = 0;
    Str255 n{};
    if (!selected_row(&row) || !volume_at(static_cast<SInt16>(row + 1), vrefnum, n))
        return false;
    *name = text_of(n) + ":";
    return true;
}

void remove_selected(DialogPtr d)
{
    SInt16 vrefnum = 0;
    std::string name;
    if (!selected_volume(&vrefnum, &name))
        return;
    const SInt16 why = lg_device_volume_refusal(vrefnum, false);
    if (why != 0) {
        refused(name, why, 4);
        return;
    }
    if (OSErr err = lg_device_remove_volume(vrefnum))
        lg_device_error_alert(err, nullptr);
    // The list is refilled even after an error, so that it shows what is really mounted.
    fill_list(d);
    retitle_remove(d);
}

void erase_selected(DialogPtr d)
{
    SInt16 vrefnum = 0;
    std::string name;
    if (!selected_volume(&vrefnum, &name))
        return;
    const SInt16 why = lg_device_volume_refusal(vrefnum, true);
    if (why != 0) {
        refused(name, why, 3);
        return;
    }
    Str255 shown{};
    // Cuts off the colon that selected_volume added; the name therefore has at least one character
    // here.
    pstr(name.substr(0, name.size() - 1), shown);
    ParamText(shown, nullptr, nullptr, nullptr);
    if (CautionAlert(kEraseAlert, lg_device_alert_filter()) == 1)
        return;
    // The cancelling button is 1 in the first alert and 2 in this one, so pressing the same button
    // twice never erases.
    if (StopAlert(kEraseAgainAlert, lg_device_alert_filter()) == 2)
        return;
    SInt16 again = 0;
    if (OSErr err = lg_device_erase_volume(vrefnum, shown, &again))
        lg_device_error_alert(err, nullptr);
    fill_list(d);
    retitle_remove(d);
}

// Selects the floppy's volume if it is mounted; otherwise puts the floppy's path in the field,
// ready for Add.
void floppy_chosen(DialogPtr d)
{
    Mount *m = g_mount;
    Cell c{0, 0};
    if (LGetSelect(true, &c, m->list))
        LSetSelect(false, c, m->list);
    Str255 name{};
    SInt16 vrefnum = 0;
    for (SInt16 index = 1; volume_at(index, &vrefnum, name); ++index) {
        if (root_path(vrefnum) == m->floppy) {
            LSetSelect(true, Cell{static_cast<SInt16>(index - 1), 0}, m->list);
            enable(d, kRemove, true);
            enable(d, kErase, true);
            retitle_remove(d);
            // Comes after the buttons are enabled, because it may grey Erase again when the
            // diskette's kind is not HFS.
            update_fields(d);
            return;
        }
    }
    // The button stays grey until the user types in the path field or clicks in the list.
    enable(d, kFloppy, false);
    enable(d, kOptions, false);
    enable(d, kRemove, false);
    enable(d, kErase, false);
    set_text(d, kPath, m->floppy);
    SelectDialogItemText(d, kPath, 0, 32767);
    // Shows the first kind whose name starts with HFS. The diskette is not read for this; it is
    // only the text of the type line.
    for (const Kind &k : g_kinds)
        if (k.name[0] >= 3 && std::memcmp(k.name + 1, "HFS", 3) == 0) {
            set_fs_type_string(d, k.name);
            break;
        }
}

} // namespace

// Runs the whole dialog and returns when it is closed. pb may be null; otherwise its result is
// noErr, or ioErr if the dialog could not be made.
void lg_da_filesystems_open(ParamBlockRec *pb, DCtlPtr dce)
{
    if (pb)
        pb->ioParam.ioResult = noErr;
    build_kinds();
    Mount m;
    if (!lg_desk_new_dialog(&m.desk, dce, kMountDialog)) {
        lg_warning("mount: cannot find system dialog.");
        if (pb)
            pb->ioParam.ioResult = ioErr;
        return;
    }
    Mount *saved = g_mount;
    g_mount = &m;
    DialogPtr d = m.desk.dialog;
    SetDialogDefaultItem(d, kAdd);
    SetDialogCancelItem(d, kCancel);
    SetDialogTracksCursor(d, true);
    char floppy[kLgPathMax];
    // Ended beforehand, so that the path reads as empty if the status call writes nothing.
    floppy[0] = '\0';
    lg_floppy_status(floppy, 0);
    m.floppy = floppy;
    if (m.floppy.empty()) {
        HideDialogItem(d, kFloppy);
        HideDialogItem(d, kErase);
    } else {
        enable(d, kFloppy, true);
    }
    Rect r{};
    SInt16 type = 0;
    Handle h = nullptr;
    GetDialogItem(d, kList, &type, &h, &r);
    SetDialogItem(d, kList, type, reinterpret_cast<Handle>(&lg_device_mountusritem), &r);
    SetPort(d);
    Rect view = r;
    view.right = static_cast<SInt16>(view.right - kScrollBar);
    // The list starts with no rows and one column; fill_list adds a row for each volume.
    Rect bounds{0, 0, 0, 1};
    m.list = LNew(&view, &bounds, Point{0, 0}, 0, d, true, false, false, true);
    if (m.list) {
        (**m.list).selFlags = static_cast<SInt8>(kOnlyOne);
        SetWRefCon(d, reinterpret_cast<SRefCon>(m.list));
        fill_list(d);
    }
    retitle_remove(d);
    lg_dialog_get_sfp_with_drag(&m.standard);
    lg_dialog_register_filter_proc(d, &lg_device_mountfilterproc);
    lg_desk_show_dialog(&m.desk);
    while (!m.done) {
        const SInt16 item = lg_desk_modal(&m.desk, &lg_device_mountfilterproc);
        switch (item) {
        case kAdd:
            // The dialog ends only when a volume was added; otherwise the user stays in it.
            m.done = add_path(d);
            break;
        case kRemove:
            remove_selected(d);
            break;
        case kErase:
            erase_selected(d);
            break;
        case kOptions: {
            SInt16 vrefnum = 0;
            std::string name;
            if (selected_volume(&vrefnum, &name))
                options_dialog(vrefnum);
            break;
        }
        case kList: {
            SInt16 row = 0;
            // Remove is usable only while a row is selected. The Floppy button comes back here,
            // since floppy_chosen may have greyed it.
            enable(d, kRemove, selected_row(&row));
            if (!m.floppy.empty())
                enable(d, kFloppy, true);
            retitle_remove(d);
            break;
        }
        case kFloppy:
            floppy_chosen(d);
            break;
        case kCancel:
        case kCloseBox:
            m.done = true;
            break;
        default:
            break;
        }
    }
    lg_dialog_deregister_filter_proc(d);
    // The list goes before the window, because its scroll bar is a control of that window.
    if (m.list)
        LDispose(m.list);
    lg_desk_dispose_dialog(&m.desk);
    g_mount = saved;
}
