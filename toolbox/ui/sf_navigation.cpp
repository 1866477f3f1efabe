/* The inside of the Standard File dialogs: the file list in a List
 * Manager list drawn by the package's two list definitions, moving between
 * directories, volumes and the desktop level, the keyboard focus and
 * type-select, the native-path field, the Go To and directory menus, and
 * the drawing of the dialogs' user items. */
#include "toolbox/ui/sf_dialog_state.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/list.h"
#include "toolbox/ui/window.h"

#include <mac/Devices.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Icons.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>
#include <mac/ToolUtils.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace lg_sf {

namespace {

// Keeps the dialog's list, path field, focus and buttons in step with one folder, held in
// CurDirStore and the shared State. Directory changes go through move_to, which checks the target,
// updates the volume and folder, and calls rebuild_list before refreshing whatever depends on the
// selection. rebuild_list fills s.rows, the name pool and the list cells together, so a row number
// means the same in all three. The list definitions read the cells and the pool back when drawing.
// Keyboard, path and menu handlers end in move_to or select_row, and several return an item number
// for the dialog's caller.
constexpr ResType kLDEF = 0x4C444546;
constexpr ResType kSICN = 0x5349434E;
constexpr OSType kAPPL = 0x4150504C;
constexpr SInt16 kScrollBar = 16;
constexpr SInt16 kCellHeight = 16;
constexpr SInt16 kIconDocument = -4000, kIconFolder = -3999, kIconApplication = -3996, kIconVolume = -3972,
                 kIconDesktop = -3992;
constexpr SInt16 kDirMenu = -4000;
constexpr SInt16 kWatchCursor = 4;

// Copies a Pascal string, cut to max characters; a null source gives an empty string. The
// destination must have room for max + 1 bytes, since the length byte comes on top.
void pstr(unsigned char *to, const unsigned char *from, int max = 255)
{
    const int n = from ? std::min<int>(from[0], max) : 0;
    to[0] = static_cast<unsigned char>(n);
    if (n)
        std::memcpy(to + 1, from + 1, static_cast<std::size_t>(n));
}

// True for "." and ".." alone. A name such as ".profile" has a length above 2 and is treated as an
// ordinary name.
bool dot_name(const unsigned char *n)
{
    return n[0] >= 1 && n[1] == '.' && (n[0] == 1 || (n[0] == 2 && n[2] == '.'));
}

// Both the folder kind and the name must match, so a file row is never taken for the way up to the
// parent.
bool dotdot(const lg_sf_entry &e)
{
    return e.kind == -2 && e.name[0] == 2 && e.name[1] == '.' && e.name[2] == '.';
}

/* ---- The list definitions -------------------------------------------------------- */

SInt16 icon_for(SInt32 kind)
{
    // Negative kinds mark containers; every other value is taken as a file type. The cast to
    // OSType makes the comparison with the application type unsigned on both sides.
    switch (kind) {
    case -3: return kIconVolume;
    case -2: return kIconFolder;
    case -1: return kIconDesktop;
    default: return static_cast<OSType>(kind) == kAPPL ? kIconApplication : kIconDocument;
    }
}

// Copies the record out of the list's cell block by value, so callers hold no pointer into a
// handle that may move while they draw. A cell shorter than the record, such as one just added and
// not yet set, comes back as all zeros.
Cell16 cell_of(ListHandle l, SInt16 offset, SInt16 len)
{
    Cell16 c{};
    if (len >= static_cast<SInt16>(sizeof c))
        std::memcpy(&c, *(**l).cells + offset, sizeof c);
    return c;
}

// Shared body of both list definitions; save is the one difference between them. The cell carries
// a fixed record with an offset into state().pool, so drawing needs the pool that rebuild_list
// made along with the cells.
void ldef(bool save, SInt16 message, Boolean selected, Rect *r, SInt16 offset, SInt16 len, ListHandle l)
{
    switch (message) {
    case lInitMsg: {
        FontInfo fi{};
        GetFontInfo(&fi);
        (**l).indent = Point{static_cast<SInt16>(16 - fi.descent), 20};
        break;
    }
    case lDrawMsg: {
        EraseRect(r);
        // The cell is erased before the length test, so a cell without a full record is left blank
        // instead of showing old pixels.
        const Cell16 c = cell_of(l, offset, len);
        if (len < static_cast<SInt16>(sizeof c))
            break;
        Rect icon{r->top, r->left, static_cast<SInt16>(r->top + 16), static_cast<SInt16>(r->left + 16)};
        if (Handle sicn = GetResource(kSICN, icon_for(c.kind)))
            PlotSICNHandle(&icon, kAlignNone, kTransformNone, sicn);
        Str255 name{};
        Handle pool = state().pool;
        // The offset is checked against the pool's size before it is followed; without a pool, or
        // with an offset past its end, the name stays empty.
        if (pool && c.name < static_cast<UInt32>(GetHandleSize(pool)))
            pstr(name, reinterpret_cast<const unsigned char *>(*pool + c.name));
        const SInt16 room = static_cast<SInt16>(r->right - r->left - (**l).indent.h);
        if (StringWidth(name) > room && name[0] > 0) {
            // The ellipsis character's width is counted while characters are dropped. Since the
            // name alone is already too wide, at least one character goes, which leaves room in
            // the string for the ellipsis added below.
            while (name[0] > 0 && StringWidth(name) + CharWidth(static_cast<CharParameter>(0xC9)) > room)
                --name[0];
            name[++name[0]] = 0xC9;
        }
        MoveTo(static_cast<SInt16>(r->left + (**l).indent.h), static_cast<SInt16>(r->top + (**l).indent.v));
        DrawString(name);
        // Anything that is not a folder, volume or desktop row counts as a file, whatever its
        // type.
        const bool file = c.kind != -2 && c.kind != -3 && c.kind != -1;
        /* Files are shown but cannot be chosen in a Save list. */
        lg_list_finish_cell(r, save && file, selected);
        break;
    }
    case lHiliteMsg: {
        const Cell16 c = cell_of(l, offset, len);
        const bool file = c.kind != -2 && c.kind != -3 && c.kind != -1;
        // Inverting a file row here would make it look selected in a Save list, so the highlight
        // is passed over.
        if (save && file)
            break;
        lg_list_hilite_cell(r);
        break;
    }
    case lCloseMsg:
        // The pool lives as long as the list, so closing the list frees it. Clearing the pointer
        // keeps a later rebuild from disposing of the same handle again.
        if (state().pool) {
            DisposeHandle(state().pool);
            state().pool = nullptr;
        }
        break;
    default: break;
    }
}

void ldef_open(SInt16 message, Boolean selected, Rect *r, Cell *, SInt16 offset, SInt16 len, ListHandle l)
{
    ldef(false, message, selected, r, offset, len, l);
}

void ldef_save(SInt16 message, Boolean selected, Rect *r, Cell *, SInt16 offset, SInt16 len, ListHandle l)
{
    ldef(true, message, selected, r, offset, len, l);
}

// Draws or removes the ring round the list according to s.focus, so callers set the focus first.
// It does nothing until both list and dialog exist, and puts the caller's pen back.
void draw_focus_frame()
{
    State &s = state();
    if (!s.list || !s.dlg)
        return;
    Rect r = (**s.list).rView;
    // rView leaves out the scroll bar, so its 16 pixels are added. With an outset of 3 and a pen
    // of 2, the ring covers the second and third pixels outside, leaving the first for the thin
    // frame drawn by draw_user_item.
    r.right = static_cast<SInt16>(r.right + kScrollBar);
    InsetRect(&r, -3, -3);
    PenState pen{};
    GetPenState(&pen);
    PenNormal();
    PenSize(2, 2);
    Pattern p;
    const bool on = s.focus == Focus::list;
    for (auto &b : p.pat)
        b = on ? 0xFF : 0x00;
    // To remove the ring, the same rectangle is framed in patBic with a solid pattern, which
    // clears the pixels that the focused state had set.
    if (!on) {
        PenMode(patBic);
        for (auto &b : p.pat)
            b = 0xFF;
    }
    PenPat(&p);
    FrameRect(&r);
    SetPenState(&pen);
}

// Guards the immediate redraws in this code. While the window is still hidden, nothing is drawn
// directly, and the first update shows the contents.
bool dialog_visible()
{
    State &s = state();
    return s.dlg && reinterpret_cast<WindowPeek>(s.dlg)->visible;
}

/* The FSSpec of a folder by its ID on the current volume. */
OSErr folder_spec(SInt16 vref, SInt32 dir, FSSpec *spec)
{
    return FSMakeFSSpec(vref, dir, reinterpret_cast<ConstStr255Param>(""), spec);
}

// Looks a folder up by its ID and yields its parent's ID, with its own name if name is not null.
// The outputs are set only on success, so move_to can also use it as a test that a folder exists.
OSErr parent_of(SInt16 vref, SInt32 dir, SInt32 *parent, Str255 name)
{
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 n{};
    pb.dirInfo.ioNamePtr = n;
    pb.dirInfo.ioVRefNum = vref;
    // An index of -1 makes the File Manager go by the directory ID and use the name buffer for
    // output alone.
    pb.dirInfo.ioFDirIndex = -1;
    pb.dirInfo.ioDrDirID = dir;
    const OSErr err = PBGetCatInfoSync(&pb);
    if (err == noErr) {
        *parent = pb.dirInfo.ioDrParID;
        if (name)
            pstr(name, n);
    }
    return err;
}

// Compares without regard to case but with regard to accents, and returns the first matching row
// or -1. The index serves as the list's row too, because both are filled in the same order.
SInt16 row_of_name(const unsigned char *name)
{
    State &s = state();
    for (std::size_t i = 0; i < s.rows.size(); ++i)
        if (RelString(s.rows[i].name, name, false, true) == 0)
            return static_cast<SInt16>(i);
    return -1;
}

// Clears the whole selection and then selects one row; -1 just clears. s.remembered is left alone,
// so callers that want the row to survive a change of focus must set it themselves.
void select_row(SInt16 row)
{
    State &s = state();
    Cell c{0, 0};
    // LGetSelect finds the next selected cell from c onward. Moving c one cell on after each find
    // lets the loop visit every selected row once and stop at the end of the list.
    while (LGetSelect(true, &c, s.list)) {
        LSetSelect(false, c, s.list);
        if (!LNextCell(false, true, &c, s.list))
            break;
    }
    if (row >= 0) {
        LSetSelect(true, Cell{row, 0}, s.list);
        LAutoScroll(s.list);
    }
}

// Tells which rows the keyboard may land on: any row in an Open dialog, but just containers in a
// Save dialog, matching the rows that the Save list definition highlights.
bool eligible(const lg_sf_entry &e)
{
    return open_kind() || is_container(e);
}

} // namespace

void register_ldefs()
{
    // The flag makes repeated calls harmless; the definitions are registered once for the life of
    // the program.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The IDs 1 and 2 are the ones make_list passes to LNew for Open and Save, so the two places
    // must change together.
    lg_darudivo_code_resource(kLDEF, 1, lg_darudivo_passtr("Open list"), reinterpret_cast<ProcPtr>(&ldef_open));
    lg_darudivo_code_resource(kLDEF, 2, lg_darudivo_passtr("Save list"), reinterpret_cast<ProcPtr>(&ldef_save));
}

// Creates the empty list inside the given item rectangle. LNew puts the vertical scroll bar
// outside the view, so 16 pixels are taken off the width first to keep both within the item.
void make_list(const Rect &item)
{
    State &s = state();
    Rect view = item;
    view.right = static_cast<SInt16>(view.right - kScrollBar);
    const Rect bounds{0, 0, 0, 1};
    const Point size{kCellHeight, static_cast<SInt16>(view.right - view.left)};
    // The list starts with no rows, one column and drawing turned off; rebuild_list fills it and
    // turns drawing on.
    s.list = LNew(&view, &bounds, size, open_kind() ? SInt16{1} : SInt16{2}, s.dlg, false, false, false, true);
    // 0x82 combines lOnlyOne, which limits the selection to one cell, with lNoNilHilite, which
    // keeps empty cells from being highlighted.
    if (s.list)
        (**s.list).selFlags = static_cast<SInt8>(0x82);
}

// Reads the current folder afresh and replaces rows, pool and cells as a set, then chooses the row
// to select. It takes s.vref, CurDirStore and s.select_dir as given, so those must be set before
// the call.
void rebuild_list()
{
    State &s = state();
    if (!s.list)
        return;
    if (CursHandle watch = GetCursor(kWatchCursor))
        SetCursor(*watch);
    // Drawing stays off until the cells and the new pool agree; a cell drawn in between would look
    // up its name with an offset meant for another pool. A row count of 0 makes LDelRow remove all
    // rows.
    LSetDrawingMode(false, s.list);
    LDelRow(0, 0, s.list);
    if (s.pool)
        DisposeHandle(s.pool);
    s.pool = nullptr;
    lg_sf_listing listing;
    listing.numTypes = s.call.numTypes;
    listing.typeList = s.call.typeList;
    listing.fileFilter = s.call.fileFilter;
    listing.fileFilterYD = s.call.fileFilterYD;
    listing.yourDataPtr = s.call.yourDataPtr;
    listing.showInvisible = lg_sf_show_invisible();
    lg_sf_build_entries(s.vref, CurDirStore, listing, s.rows);

    // Names are packed end to end with their length bytes. For "ab" and "xyz" the pool is 7 bytes
    // long and the names start at offsets 0 and 3.
    std::vector<char> names;
    for (const lg_sf_entry &e : s.rows)
        names.insert(names.end(), e.name, e.name + 1 + e.name[0]);
    s.pool = NewHandle(static_cast<Size>(names.size()));
    if (s.pool && !names.empty())
        std::memcpy(*s.pool, names.data(), names.size());
    const SInt16 count = static_cast<SInt16>(s.rows.size());
    if (count > 0)
        LAddRow(count, 0, s.list);
    // at must grow by exactly what was packed above for each entry, length byte included, or the
    // later cells would point into the middle of names.
    UInt32 at = 0;
    for (SInt16 i = 0; i < count; ++i) {
        const lg_sf_entry &e = s.rows[static_cast<std::size_t>(i)];
        Cell16 c{e.kind, e.id, at, e.flags, 0};
        at += 1u + e.name[0];
        LSetCell(&c, sizeof c, Cell{i, 0}, s.list);
    }

    // Picks the row to select: at the desktop level the volume last shown, after a move to the
    // parent the folder just left, otherwise the first row in an Open dialog. A Save dialog
    // without such a folder starts with nothing selected.
    SInt16 row = -1;
    if (CurDirStore == fsRtParID) {
        for (SInt16 i = 0; i < count; ++i)
            if (s.rows[static_cast<std::size_t>(i)].kind == -3 &&
                static_cast<SInt16>(s.rows[static_cast<std::size_t>(i)].id) == s.vref)
                row = i;
        if (row < 0 && s.kind == 0 && count > 0)
            row = 0;
    } else if (s.select_dir != 0) {
        for (SInt16 i = 1; i < count; ++i) {
            const lg_sf_entry &e = s.rows[static_cast<std::size_t>(i)];
            if (e.kind == -2 && !dot_name(e.name) && static_cast<SInt32>(e.id) == s.select_dir)
                row = i;
        }
    } else if (open_kind() && count > 0) {
        row = 0;
    }
    // The chosen row is remembered even when the list lacks the focus, and is shown selected just
    // when it has it. set_focus later brings the remembered row back.
    s.remembered = row;
    select_row(s.focus == Focus::list ? row : SInt16{-1});
    LSetDrawingMode(true, s.list);
    // The list was changed with drawing off, so nothing has reached the screen yet; a visible
    // dialog is erased and redrawn here at once.
    if (dialog_visible()) {
        SetPort(s.dlg);
        Rect r = (**s.list).rView;
        EraseRect(&r);
        LUpdate(s.dlg->visRgn, s.list);
    }
    InitCursor();
}

// Sets s.not_writable for the current folder. The desktop level counts as not writable because it
// is no real folder. If a query fails, its check is skipped and does not set the flag.
void compute_not_writable()
{
    State &s = state();
    s.not_writable = CurDirStore == fsRtParID;
    if (s.not_writable)
        return;
    HParamBlockRec vp;
    std::memset(static_cast<void *>(&vp), 0, sizeof vp);
    vp.volumeParam.ioVRefNum = s.vref;
    // Bit 7 of the volume attributes means locked by hardware and bit 15 locked by software;
    // 0x8080 tests for either.
    if (PBHGetVInfoSync(&vp) == noErr && (static_cast<UInt16>(vp.volumeParam.ioVAtrb) & 0x8080))
        s.not_writable = true;
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 n{};
    pb.dirInfo.ioNamePtr = n;
    pb.dirInfo.ioVRefNum = s.vref;
    pb.dirInfo.ioFDirIndex = -1;
    pb.dirInfo.ioDrDirID = CurDirStore;
    // Bit 2 of the user's access rights is set when the user may not make changes in the folder.
    if (PBGetCatInfoSync(&pb) == noErr && (pb.dirInfo.ioACUser & 0x04))
        s.not_writable = true;
}

// The way to change directory. Each mode first settles s.vref, CurDirStore and s.select_dir,
// returning early with the old place intact if the target can't be reached; the steps after the
// switch then bring the whole dialog up to date.
void move_to(Move mode, SInt16 vref, SInt32 dir)
{
    State &s = state();
    switch (mode) {
    case Move::parent: {
        if (CurDirStore == fsRtParID)
            return;
        if (CurDirStore == fsRtDirID) {
            FSSpec root{};
            SInt32 alt_dir = 0;
            SInt16 alt_vref = 0;
            // Above a volume's root there may be a folder of another volume that encloses it. If
            // one is found, the move goes there; otherwise the next level up is the desktop.
            if (folder_spec(s.vref, fsRtDirID, &root) == noErr &&
                lg_file_find_enclosing_volume(&root, &alt_dir, &alt_vref) == noErr && alt_vref != s.vref) {
                s.vref = alt_vref;
                // SFSaveDisk holds the negated volume reference number, so volume -3 is stored as
                // 3. It must be changed along with s.vref.
                SFSaveDisk = static_cast<SInt16>(-alt_vref);
                CurDirStore = alt_dir;
                s.select_dir = 0;
            } else {
                CurDirStore = fsRtParID;
                s.select_dir = 0;
            }
            break;
        }
        SInt32 parent = 0;
        if (parent_of(s.vref, CurDirStore, &parent, nullptr) != noErr)
            return;
        // The folder being left is noted before CurDirStore is overwritten, so that rebuild_list
        // can select it in its parent's list.
        s.select_dir = CurDirStore;
        CurDirStore = parent;
        break;
    }
    case Move::desktop:
        CurDirStore = fsRtParID;
        s.select_dir = 0;
        break;
    case Move::given: {
        // The lookup serves as a test that the folder exists, before any state is touched. For the
        // desktop level there is nothing to look up, and the volume stays as it was so that its
        // row can be selected.
        if (dir != fsRtParID) {
            SInt32 parent = 0;
            if (parent_of(vref, dir, &parent, nullptr) != noErr) {
                SysBeep(10);
                return;
            }
            s.vref = vref;
            SFSaveDisk = static_cast<SInt16>(-vref);
        }
        CurDirStore = dir;
        s.select_dir = 0;
        break;
    }
    }
    compute_not_writable();
    rebuild_list();
    // This has to follow rebuild_list, because set_focus selects s.remembered, which the rebuild
    // has just set for the new rows.
    if (s.focus_list_after_rebuild) {
        s.focus_list_after_rebuild = false;
        set_focus(Focus::list);
    }
    // The path and buttons depend on the selection, so they are refreshed after the list and the
    // focus are settled.
    update_path_field();
    set_eject();
    set_open_save();
    if (s.kind == 3 && CountDITL(s.dlg) >= 12) {
        SInt16 t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(s.dlg, 12, &t, &h, &r);
        // The mask strips the item's disable bit before the test for a control. A highlight value
        // of 255 draws a control as inactive, and 0 makes it active.
        if ((t & 0x7F & ctrlItem) && h)
            HiliteControl(reinterpret_cast<ControlHandle>(h), s.not_writable ? 255 : 0);
    }
    refresh_reply();
}

// Goes into the selected container; for a file or an empty selection it does nothing. The
// arguments are copied out of the entry before move_to replaces the rows. For a volume row, id
// holds the volume reference number.
void open_selected()
{
    State &s = state();
    const lg_sf_entry *sel = selected_entry();
    if (!sel)
        return;
    if (sel->kind == -3) {
        move_to(Move::given, static_cast<SInt16>(sel->id), fsRtDirID);
    } else if (dotdot(*sel)) {
        move_to(Move::parent, s.vref, CurDirStore);
    } else if (sel->kind == -2) {
        move_to(Move::given, s.vref, static_cast<SInt32>(sel->id));
    }
}

// Moves the keyboard focus between name, path and list, activating at most one text field. The
// tests compare f with the old s.focus, so s.focus is assigned after them but before the frame,
// path and buttons are refreshed.
void set_focus(Focus f)
{
    State &s = state();
    if (!s.dlg)
        return;
    SetPort(s.dlg);
    DialogPeek d = reinterpret_cast<DialogPeek>(s.dlg);
    if (f != Focus::list && s.focus == Focus::list && s.list) {
        // The row is saved before it is deselected; in the other order selected_row would find
        // nothing to remember.
        s.remembered = selected_row();
        select_row(-1);
    }
    if (f == Focus::list && s.focus != Focus::list && s.list)
        select_row(s.remembered);
    if (f == Focus::name) {
        if (s.path)
            TEDeactivate(s.path);
        if (d->textH)
            TEActivate(d->textH);
    } else if (f == Focus::path) {
        if (d->textH)
            TEDeactivate(d->textH);
        if (s.path)
            TEActivate(s.path);
    } else {
        if (s.path)
            TEDeactivate(s.path);
        if (d->textH)
            TEDeactivate(d->textH);
    }
    s.focus = f;
    draw_focus_frame();
    update_path_field();
    set_open_save();
}

// Handles a key typed to the list. Characters 30 and 31 step up and down; others extend or restart
// the typed prefix and select the first eligible row that sorts at or after it.
void type_select(unsigned char c, UInt32 when)
{
    State &s = state();
    if (!s.list || s.rows.empty())
        return;
    const SInt16 count = static_cast<SInt16>(s.rows.size());
    SInt16 row = -1;
    if (c == 30 || c == 31) {
        const SInt16 now = selected_row();
        const int step = c == 30 ? -1 : 1;
        // Without a selection, the search starts just outside the list. With 5 rows, up begins at
        // 5 and tries row 4 first, while down begins at -1 and tries row 0. Rows that are not
        // eligible are stepped over.
        SInt16 at = now >= 0 ? now : (c == 30 ? count : SInt16{-1});
        for (at = static_cast<SInt16>(at + step); at >= 0 && at < count; at = static_cast<SInt16>(at + step))
            if (eligible(s.rows[static_cast<std::size_t>(at)]))
                break;
        // With no eligible row further on, the selection stays where it is.
        if (at < 0 || at >= count)
            return;
        row = at;
        // The row is selected directly instead of through select_row, whose LAutoScroll would undo
        // the smallest possible scroll made below.
        select_row(-1);
        LSetSelect(true, Cell{row, 0}, s.list);
        /* The row becomes the top or the bottom visible row. */
        const ListRec &l = **s.list;
        const SInt16 rows_seen = static_cast<SInt16>(l.visible.bottom - l.visible.top);
        // With rows 5 to 14 visible, going to row 4 scrolls by -1, and going to row 15 scrolls by
        // 15 - 15 + 1 = 1. A row already in view causes no scrolling.
        if (row < l.visible.top)
            LScroll(0, static_cast<SInt16>(row - l.visible.top), s.list);
        else if (row >= l.visible.top + rows_seen)
            LScroll(0, static_cast<SInt16>(row - (l.visible.top + rows_seen) + 1), s.list);
        s.remembered = row;
        update_path_field();
        set_open_save();
        refresh_reply();
        return;
    }
    // Keys less than 60 ticks apart, about a second, build up one prefix. The length test keeps
    // the Pascal string from growing past 255 characters.
    if (when - s.typed_time < 60 && s.typed[0] < 255) {
        s.typed[++s.typed[0]] = c;
    } else {
        s.typed[0] = 1;
        s.typed[1] = c;
    }
    s.typed_time = when;
    SInt16 last_eligible = -1;
    for (SInt16 i = 0; i < count; ++i) {
        const lg_sf_entry &e = s.rows[static_cast<std::size_t>(i)];
        if (!eligible(e))
            continue;
        last_eligible = i;
        Str255 part;
        // Each name is cut to the typed length before comparing, so "Delta" matches "de" exactly.
        // With Alpha, Beta and Delta, typing "c" passes over A and B and stops at Delta.
        pstr(part, e.name, s.typed[0]);
        if (RelString(part, s.typed, false, true) >= 0) {
            row = i;
            break;
        }
    }
    // When every name sorts before the typed text, the last row is used, or in a Save dialog the
    // last container. If a Save list has no container, nothing changes.
    if (row < 0)
        row = open_kind() ? static_cast<SInt16>(count - 1) : last_eligible;
    if (row < 0)
        return;
    select_row(row);
    s.remembered = row;
    update_path_field();
    set_open_save();
    refresh_reply();
}

// Scrolls the list without changing the selection, and returns whether the key was used. The four
// pairs of codes go to the top, to the end, a page back and a page on.
bool scroll_key(UInt8 code)
{
    State &s = state();
    if (!s.list)
        return false;
    const ListRec &l = **s.list;
    // A page is one row less than is visible, so one row stays in view: 10 visible rows scroll by
    // 9. The minimum of 1 keeps a very short list moving.
    const SInt16 page = static_cast<SInt16>(std::max(1, l.visible.bottom - l.visible.top - 1));
    switch (code) {
    case 0x73:
    case 0x59: LScroll(0, static_cast<SInt16>(-l.visible.top), s.list); return true;
    case 0x77:
    case 0x53: LScroll(0, static_cast<SInt16>(l.dataBounds.bottom), s.list); return true;
    case 0x74:
    case 0x5C: LScroll(0, static_cast<SInt16>(-page), s.list); return true;
    case 0x79:
    case 0x55: LScroll(0, page, s.list); return true;
    default: return false;
    }
}

// Replaces the path text with the native path of the selected row, or of the current folder when
// the list has no focus or no selection. At the desktop level without a selection, or when the
// conversion fails, the field becomes empty.
void update_path_field()
{
    State &s = state();
    if (!s.path)
        return;
    const lg_sf_entry *sel = s.focus == Focus::list ? selected_entry() : nullptr;
    FSSpec spec{};
    OSErr err = noErr;
    bool have = true;
    if (sel && sel->kind == -3)
        err = folder_spec(static_cast<SInt16>(sel->id), fsRtDirID, &spec);
    else if (sel && sel->kind == -2)
        err = folder_spec(s.vref, static_cast<SInt32>(sel->id), &spec);
    else if (sel)
        err = FSMakeFSSpec(s.vref, CurDirStore, sel->name, &spec);
    else if (CurDirStore != fsRtParID)
        err = folder_spec(s.vref, CurDirStore, &spec);
    else
        have = false;
    char path[kLgPathMax];
    path[0] = 0;
    // volOnLinErr is accepted like success, since the spec then still names a volume that can be
    // converted to a path.
    if (have && (err == noErr || err == volOnLinErr) && lg_darudivo_fsspec_to_native(&spec, path) != noErr)
        path[0] = 0;
    const SInt32 len = static_cast<SInt32>(std::strlen(path));
    TESetText(path, len, s.path);
    // An empty selection at the end puts the insertion point there, and TESelView scrolls it into
    // view, so the tail of a long path is what shows.
    TESetSelect(len, len, s.path);
    TESelView(s.path);
    if (dialog_visible()) {
        SetPort(s.dlg);
        Rect view = (**s.path).viewRect;
        EraseRect(&view);
        TEUpdate(&view, s.path);
    }
}

// Acts on the text typed in the path field: goes to its folder part, then uses the rest as a name.
// It returns 1 when a file has been settled on and 100 in all other cases. With escape set, the
// rest is used for type-select instead.
SInt16 take_path(bool escape)
{
    State &s = state();
    if (!s.path)
        return 100;
    std::string text;
    {
        Handle h = reinterpret_cast<Handle>(TEGetText(s.path));
        text.assign(*h, static_cast<std::size_t>((**s.path).teLength));
    }
    std::string dir = text, name;
    // Splits at the last colon, or failing that at the last slash: "/usr/lib" gives "/usr" and
    // "lib", and "/etc" gives "/" and "etc". Text without a slash is taken wholly as the folder.
    if (text.find('/') != std::string::npos) {
        std::size_t at = text.rfind(':');
        if (at == std::string::npos)
            at = text.rfind('/');
        name = text.substr(at + 1);
        dir = at == 0 ? std::string("/") : text.substr(0, at);
    }
    // Both parts must fit before any conversion: the path within kLgPathMax including its
    // terminator, and the name within a Pascal string, whose length byte ends at 255.
    if (dir.size() >= static_cast<std::size_t>(kLgPathMax) || name.size() > 255) {
        SysBeep(10);
        return 100;
    }
    if (CursHandle watch = GetCursor(kWatchCursor))
        SetCursor(*watch);
    FSSpec spec{};
    OSErr err = lg_darudivo_native_to_fsspec(dir.c_str(), &spec);
    SInt32 dir_id = 0;
    if (err == noErr) {
        CInfoPBRec pb;
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        Str255 n;
        pstr(n, spec.name);
        pb.dirInfo.ioNamePtr = n;
        pb.dirInfo.ioVRefNum = spec.vRefNum;
        pb.dirInfo.ioDrDirID = spec.parID;
        err = PBGetCatInfoSync(&pb);
        // The spec may name a file; attribute bit 0x10 marks a folder, and anything else is
        // refused as a missing directory.
        if (err == noErr && !(pb.dirInfo.ioFlAttrib & 0x10))
            err = dirNFErr;
        dir_id = pb.dirInfo.ioDrDirID;
    } else if (err == volOnLinErr) {
        err = noErr;
        dir_id = fsRtDirID;
    }
    InitCursor();
    if (err != noErr) {
        SysBeep(10);
        return 100;
    }
    move_to(Move::given, spec.vRefNum, dir_id);
    if (escape) {
        s.typed[0] = 0;
        set_focus(Focus::list);
        // All characters are sent with one and the same time, so type_select joins them into a
        // single prefix. With the typed length cleared, the first one starts it afresh.
        const UInt32 now = TickCount();
        for (char c : name)
            type_select(static_cast<unsigned char>(c), now);
        return 100;
    }
    if (name.empty())
        return 100;
    Str255 pname;
    pname[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 look;
    pstr(look, pname);
    pb.hFileInfo.ioNamePtr = look;
    pb.hFileInfo.ioVRefNum = s.vref;
    pb.hFileInfo.ioDirID = CurDirStore;
    err = PBGetCatInfoSync(&pb);
    // If the name turns out to be a folder, as with "/usr/lib", the dialog goes into it instead of
    // choosing it.
    if (err == noErr && (pb.hFileInfo.ioFlAttrib & 0x10)) {
        move_to(Move::given, s.vref, pb.dirInfo.ioDrDirID);
        return 100;
    }
    if (err != noErr && open_kind())
        return 100;
    if (!open_kind()) {
        Handle h = nullptr;
        SInt16 t = 0;
        Rect r{};
        GetDialogItem(s.dlg, s.name_item, &t, &h, &r);
        Str255 cut;
        // The file name field takes at most 31 characters, so a longer name is cut before it is
        // put there.
        pstr(cut, pname, 31);
        SetDialogItemText(h, cut);
        set_focus(Focus::name);
        SelectDialogItemText(s.dlg, s.name_item, 0, 32767);
        // In a Save dialog a name that does not exist yet is the normal case: it is left selected
        // in the field for the user to confirm. Just an existing file goes on to the return of 1.
        if (err != noErr) {
            set_open_save();
            return 100;
        }
        if (s.not_writable) {
            SysBeep(10);
            return 100;
        }
        refresh_reply();
        return 1;
    }
    /* An Open dialog names the file through its row. */
    set_focus(Focus::list);
    // The file may exist and still have no row, for instance when the type list or the filter left
    // it out; it is then refused with a beep.
    const SInt16 row = row_of_name(pname);
    if (row < 0) {
        SysBeep(10);
        return 100;
    }
    select_row(row);
    s.remembered = row;
    refresh_reply();
    return 1;
}

// Rebuilds the menu from the mounted volumes. go_to_paths runs parallel to the first items, item n
// using entry n - 1, so both are emptied and filled together. The two items added at the end have
// no path.
void refill_go_to_menu()
{
    State &s = state();
    MenuHandle m = s.go_to_menu;
    if (!m)
        return;
    while (CountMItems(m) > 0)
        DeleteMenuItem(m, 1);
    s.go_to_paths.clear();
    // Volumes are taken by index from 1 until the File Manager reports an error, which ends the
    // list.
    for (SInt16 index = 1;; ++index) {
        HParamBlockRec pb;
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        Str255 vname{};
        pb.volumeParam.ioNamePtr = vname;
        pb.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&pb) != noErr)
            break;
        FSSpec root{};
        char path[kLgPathMax];
        path[0] = 0;
        std::string label;
        if (vname[0] == 1 && vname[1] == '/') {
            label = "root";
            std::strcpy(path, "/");
        } else if (folder_spec(pb.volumeParam.ioVRefNum, fsRtDirID, &root) == noErr &&
                   lg_darudivo_fsspec_to_native(&root, path) == noErr && path[0]) {
            label = path;
        } else {
            // A volume without a native path still gets an item under its own name, with an empty
            // path stored to keep the numbering parallel.
            label.assign(reinterpret_cast<const char *>(vname + 1), vname[0]);
            path[0] = 0;
        }
        Str255 item;
        item[0] = static_cast<unsigned char>(std::min<std::size_t>(label.size(), 255));
        std::memcpy(item + 1, label.data(), item[0]);
        /* The text is set apart from AppendMenu so that a path's '/' is
         * not taken for a command key. */
        AppendMenu(m, reinterpret_cast<ConstStr255Param>("\x01x"));
        SetMenuItemText(m, CountMItems(m), item);
        s.go_to_paths.emplace_back(path, path + std::strlen(path) + 1);
    }
    AppendMenu(m, reinterpret_cast<ConstStr255Param>("\x02(-"));
    AppendMenu(m, reinterpret_cast<ConstStr255Param>("\x0F"
                                                     "Edit hotlist..."));
    if (s.go_to) {
        SetControlMaximum(s.go_to, CountMItems(m));
        SetControlValue(s.go_to, 1);
    }
}

// Carries out a choice from the Go To menu. With 3 volumes, items 1 to 3 have paths, 4 is the
// dividing line and 5 opens the editor. It returns 101 after the editor and 100 otherwise.
SInt16 go_to_chosen(SInt16 item)
{
    State &s = state();
    if (!s.go_to_menu || item < 1)
        return 100;
    if (item == CountMItems(s.go_to_menu)) {
        /* The accessory comes in front of the dialog and takes the keys
         * typed. */
        with_floating_stopped(s.dlg, [] {
            OpenDeskAcc(reinterpret_cast<ConstStr255Param>("\x0F"
                                                           "File Systems..."));
        });
        rebuild_list();
        return 101;
    }
    // The dividing line lies one past the stored paths and is turned away here.
    if (static_cast<std::size_t>(item) > s.go_to_paths.size())
        return 100;
    const std::vector<char> &p = s.go_to_paths[static_cast<std::size_t>(item - 1)];
    // A stored path holds its terminating zero, so a size of 1 means an empty path, a volume that
    // can't be reached this way.
    if (p.size() <= 1)
        return 100;
    FSSpec spec{};
    const OSErr err = lg_darudivo_native_to_fsspec(p.data(), &spec);
    if (err != noErr && err != volOnLinErr) {
        SysBeep(10);
        return 100;
    }
    if (s.go_to)
        SetControlValue(s.go_to, item);
    // The flag has to be set before move_to, which uses it up once the new rows are in place.
    if (open_kind())
        s.focus_list_after_rebuild = true;
    move_to(Move::given, spec.vRefNum, fsRtDirID);
    return 100;
}

// Builds a pop-up of the current folder and its ancestors, each looked up from the one before,
// with the desktop last. It returns 102 after a choice and 100 when nothing changes.
SInt16 pop_directory_menu()
{
    State &s = state();
    if (CurDirStore == fsRtParID)
        return 100;
    MenuHandle m = NewMenu(kDirMenu, reinterpret_cast<ConstStr255Param>("\x00"));
    if (!m)
        return 100;
    std::vector<SInt32> levels;
    SInt32 dir = CurDirStore;
    // The limit of 256 levels ends the climb even if the parent links never reach the root; a
    // failed lookup ends it early with the levels found so far.
    for (int guard = 0; guard < 256; ++guard) {
        SInt32 parent = 0;
        Str255 name{};
        if (parent_of(s.vref, dir, &parent, name) != noErr)
            break;
        AppendMenu(m, reinterpret_cast<ConstStr255Param>("\x01x"));
        SetMenuItemText(m, CountMItems(m), name);
        levels.push_back(dir);
        if (dir == fsRtDirID)
            break;
        dir = parent;
    }
    AppendMenu(m, reinterpret_cast<ConstStr255Param>("\x07"
                                                     "Desktop"));
    InsertMenu(m, -1);
    Rect r = s.dir_popup;
    // The Dialog Manager hides an item by moving it 16384 pixels to the right; this takes the
    // shift back, so the menu opens at the item's real place.
    if (r.left >= 8192)
        OffsetRect(&r, -16384, 0);
    Point top_left{r.top, r.left};
    SetPort(s.dlg);
    LocalToGlobal(&top_left);
    const SInt32 chosen = PopUpMenuSelect(m, top_left.v, top_left.h, 1);
    DeleteMenu(kDirMenu);
    DisposeMenu(m);
    const SInt16 item = static_cast<SInt16>(chosen & 0xFFFF);
    // Item 1 is the folder already shown, and a result of 0 means that nothing was chosen; neither
    // needs a move.
    if (chosen == 0 || item <= 1)
        return 100;
    // For a folder two levels below the root, levels holds 3 IDs and items 1 to 3 use entries 0 to
    // 2. Item 4 is past the end and so means the desktop.
    if (static_cast<std::size_t>(item) > levels.size())
        move_to(Move::desktop, s.vref, fsRtParID);
    else
        move_to(Move::given, s.vref, levels[static_cast<std::size_t>(item - 1)]);
    return 102;
}

// Draws the user item asked for, reading state at the time of drawing, so an update after move_to
// shows the new folder and volume. Calls for another dialog are ignored.
void draw_user_item(DialogPtr dlg, SInt16 item)
{
    State &s = state();
    if (dlg != s.dlg)
        return;
    Rect r{};
    SInt16 t = 0;
    Handle h = nullptr;
    GetDialogItem(dlg, item, &t, &h, &r);
    if (item == 6 && s.path) {
        Rect frame = s.path_rect;
        InsetRect(&frame, -3, -3);
        lg_darudivo_frame_gui_color(&frame, true);
        Rect view = (**s.path).viewRect;
        TEUpdate(&view, s.path);
        return;
    }
    if (item == s.list_item && s.list) {
        LUpdate(dlg->visRgn, s.list);
        Rect frame = (**s.list).rView;
        frame.right = static_cast<SInt16>(frame.right + kScrollBar);
        InsetRect(&frame, -1, -1);
        lg_darudivo_frame_gui_color(&frame, true);
        draw_focus_frame();
        return;
    }
    if (item == 9 && s.kind != 2) {
        lg_darudivo_line_gui_color(Point{r.top, r.left}, Point{r.top, r.right}, true);
        lg_darudivo_line_gui_color(Point{static_cast<SInt16>(r.top + 1), r.left},
                                   Point{static_cast<SInt16>(r.top + 1), r.right}, false);
        return;
    }
    if (item == 8 && (s.kind == 1 || s.kind == 3)) {
        /* The directory pop-up: the current folder's name in a shadowed
         * frame. */
        Rect box = r;
        box.right = static_cast<SInt16>(box.right - 1);
        box.bottom = static_cast<SInt16>(box.bottom - 1);
        EraseRect(&r);
        FrameRect(&box);
        MoveTo(static_cast<SInt16>(box.left + 1), box.bottom);
        LineTo(box.right, box.bottom);
        LineTo(box.right, static_cast<SInt16>(box.top + 1));
        Str255 name{};
        SInt32 parent = 0;
        if (CurDirStore == fsRtParID)
            pstr(name, reinterpret_cast<ConstStr255Param>("\x07"
                                                          "Desktop"));
        else
            parent_of(s.vref, CurDirStore, &parent, name);
        // Centres the name: a box from 10 to 110 and a name 40 wide start the text at (120 - 40) /
        // 2 = 40.
        MoveTo(static_cast<SInt16>((box.left + box.right - StringWidth(name)) / 2),
               static_cast<SInt16>(box.bottom - 5));
        DrawString(name);
        return;
    }
    if (item == 4) {
        HParamBlockRec pb;
        std::memset(static_cast<void *>(&pb), 0, sizeof pb);
        Str255 vname{};
        pb.volumeParam.ioNamePtr = vname;
        pb.volumeParam.ioVRefNum = s.vref;
        // The item is erased before the volume is checked, so a volume that can't be read leaves
        // it blank and not with the former name.
        EraseRect(&r);
        if (PBHGetVInfoSync(&pb) != noErr)
            return;
        Rect icon{r.top, r.left, static_cast<SInt16>(r.top + 16), static_cast<SInt16>(r.left + 16)};
        if (Handle sicn = GetResource(kSICN, kIconVolume))
            PlotSICNHandle(&icon, kAlignNone, kTransformNone, sicn);
        MoveTo(static_cast<SInt16>(r.left + 20), static_cast<SInt16>(r.top + 12));
        DrawString(vname);
    }
}

} // namespace lg_sf
