/* The Copy Files desk accessory: a source pane listing a folder (or the
 * mounted volumes), the list of the files and folders chosen from it, and
 * a destination pane; "Copy All" copies every chosen entry, with both forks,
 * Finder information, dates and lock, folders with everything inside, into
 * the destination folder. The copying itself lies in da_copy_engine.cpp. */
#include "toolbox/ui/da_files.h"
#include "toolbox/ui/desk.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/files.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/list.h"
#include "toolbox/ui/standard_file.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Icons.h>
#include <mac/Lists.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/Script.h>
#include <mac/TextUtils.h>
#include <mac/ToolUtils.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the copying dialog as one modal loop: lg_da_copyfiles_open sets up a Copy on its stack,
// publishes it through g_copy, and acts on the items that the filter returns. The filter, the
// user-item procedure and the list definition procedure are called back without a context of their
// own and find the state through g_copy, which must therefore be set before lists are made and
// until they are disposed of. A pane changes by writing its vref and dir and then calling
// show_pane. Chosen entries are held as FSSpecs, one per row, and copy_all hands them to the
// copying engine.
enum : SInt16 {
    kCopyAll = 1,
    kCancel = 2,
    kAdd = 3,
    kRemove = 4,
    kRuleSource = 5,
    kRuleChosen = 6,
    kSourcePath = 8,
    kSourceFree = 9,
    kSourceList = 10,
    kChosenList = 11,
    kDestPath = 13,
    kDestFree = 14,
    kDestList = 15,
    kSourceLock = 16,
    kDestLock = 17,
    kGetInfo = 18,
    kRuleBottom = 20,
    kSourcePopUp = 21,
    kDestPopUp = 22,
    // Not an item of the dialog: the filter returns it when the last entry of a pop-up is chosen.
    kEditHotlist = 999,
    // A result of the standard filter, which the accessory's own filter turns into kCancel.
    kCloseBox = -100,
};

constexpr SInt16 kCopyDialog = -16287;
constexpr SInt16 kCopyLdef = -16287;
constexpr SInt16 kHotlistMenu = -9999;
constexpr SInt16 kConfirmAlert = -16288;
constexpr SInt16 kMessageAlert = -16411;
constexpr SInt16 kMessages = -16288;
constexpr ResType kLDEF = 0x4C444546;
constexpr ResType kSICN = 0x5349434E;
constexpr OSType kAPPL = 0x4150504C;
// Width kept free at the right of each list item for the scroll bar. The list's rView excludes it,
// so hit tests and frames add it back.
constexpr SInt16 kScrollBar = 16;
constexpr SInt16 kIndent = 20;
constexpr SInt16 kIconDocument = -4000, kIconFolder = -3999, kIconApplication = -3996, kIconVolume = -3972,
                 kIconDesktop = -3992, kIconLock = -3969;
// Directory 1 is the parent of a volume's root, so going up from a root arrives here without a
// special case.
constexpr SInt32 kVolumeLevel = 1;
// These share the kind field with file types: is_file takes every other value for a file.
constexpr SInt32 kKindVolume = -3, kKindFolder = -2;
constexpr UInt16 kSkippedFlags = 0x4000 | 0x8000; /* invisible, alias */

using Entry = LgCopyEntry;

enum Which { kSource = 0, kChosen = 1, kDest = 2 };

/* A pane: the folder it shows (its fields live in the pane record). */
struct Pane {
    // References into the Copy record: assigning through a Pane moves the real pane.
    SInt16 &vref;
    SInt32 &dir;  /* 1: the list of the mounted volumes */
    Boolean &locked;
};

// Lives on the stack of lg_da_copyfiles_open for as long as the dialog runs. The List Manager's
// cells hold Entry records, whose name field is an offset into the names handle of the same list.
struct Copy {
    LgDeskDialog desk;
    LgCopyPanes rec{}; /* the dialog's reference constant */
    // Path i belongs to menu item i + 1; a volume without a native path keeps an empty string so
    // that the numbering holds.
    std::vector<std::string> hot_paths;
    // Index and row number must agree, so whatever adds or deletes a row changes this vector at
    // the same place.
    std::vector<FSSpec> chosen; /* the entry of each row of the chosen list */
    ModalFilterUPP standard = nullptr;

    /* Pane 0 is the source, 1 the destination. */
    SInt16 &vref(int p) { return p ? rec.destVRef : rec.sourceVRef; }
    // Two numberings meet here: pane 1 is the destination, while list 1 is the chosen list and the
    // destination's is 2. Code that has a pane number converts it to a Which before asking for
    // list or names.
    SInt32 &dir(int p) { return p ? rec.destDir : rec.sourceDir; }
    Boolean &locked(int p) { return p ? rec.destLocked : rec.sourceLocked; }
    ControlHandle &popup(int p) { return p ? rec.destPopUp : rec.sourcePopUp; }
    ListHandle &list(int w) { return w == kSource ? rec.sourceList : w == kChosen ? rec.chosenList : rec.destList; }
    Handle &names(int w) { return w == kSource ? rec.sourceNames : w == kChosen ? rec.chosenNames : rec.destNames; }
    Pane pane(int p) { return Pane{vref(p), dir(p), locked(p)}; }
};
// The copy in progress, or nil. lg_da_copyfiles_open saves and restores the former value, so
// openings may nest.
Copy *g_copy = nullptr;

std::string text_of(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

void pstr(const std::string &text, Str255 out)
{
    lg_device_param_text_of(text, out);
}

void watch_cursor()
{
    constexpr SInt16 kWatch = 4;
    // Without the cursor resource the present cursor simply stays.
    if (CursHandle watch = GetCursor(kWatch))
        SetCursor(*watch);
}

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

Rect item_rect(DialogPtr d, SInt16 item)
{
    Rect r{};
    item_handle(d, item, &r);
    return r;
}

void enable(DialogPtr d, SInt16 item, bool on)
{
    // A highlight of 255 makes a control inactive, 0 active; enabled() reads the same value back.
    if (Handle h = item_handle(d, item))
        HiliteControl(reinterpret_cast<ControlHandle>(h), on ? 0 : 255);
}

bool enabled(DialogPtr d, SInt16 item)
{
    Handle h = item_handle(d, item);
    return h && (**reinterpret_cast<ControlHandle>(h)).contrlHilite != 255;
}

void set_text(DialogPtr d, SInt16 item, ConstStr255Param text)
{
    if (Handle h = item_handle(d, item))
        SetDialogItemText(h, text);
}

/* A message of STR# -16288 in the general alert. */
void message(SInt16 index)
{
    Str255 text{};
    GetIndString(text, kMessages, index);
    ParamText(text, reinterpret_cast<ConstStr255Param>(""), reinterpret_cast<ConstStr255Param>(""),
              reinterpret_cast<ConstStr255Param>(""));
    NoteAlert(kMessageAlert, lg_device_alert_filter());
}

Which which_of(ListHandle l)
{
    // make_list stores the list's number plus 1 here, so 1, 2 and 3 stand for source, chosen and
    // destination.
    const SRefCon ref = (**l).refCon;
    return ref == 1 ? kSource : ref == 2 ? kChosen : kDest;
}

bool entry_of(ListHandle l, Cell c, Entry *e)
{
    // LGetCell takes the room available in len and returns the size found. A row that was added
    // but not yet filled gives another size and is reported as having no entry.
    SInt16 len = sizeof *e;
    LGetCell(e, &len, c, l);
    return len == static_cast<SInt16>(sizeof *e);
}

void name_of(Which w, const Entry &e, Str255 name)
{
    name[0] = 0;
    Handle h = g_copy ? g_copy->names(w) : nullptr;
    // A name that cannot be found is returned empty, so a cell can be drawn at any moment, even
    // while the names are being rebuilt.
    if (!h || e.name >= static_cast<UInt32>(GetHandleSize(h)))
        return;
    const unsigned char *at = reinterpret_cast<const unsigned char *>(*h + e.name);
    // Limits the length to the bytes really there: in a handle of 10 bytes, a name at offset 6 can
    // have at most 3 characters whatever its length byte says.
    const std::size_t n = std::min<std::size_t>(at[0], static_cast<std::size_t>(GetHandleSize(h)) - e.name - 1);
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, at + 1, n);
}

/* Appends a name to a list's names: its offset. */
UInt32 add_name(Which w, ConstStr255Param name)
{
    // A reference, so a handle made here is stored in the Copy record at once.
    Handle &h = g_copy->names(w);
    if (!h)
        h = NewHandle(0);
    // Names lie end to end as Pascal strings: "." goes to offset 0 and takes 2 bytes, ".." goes to
    // 2 and takes 3, the next name to 5.
    const Size at = GetHandleSize(h);
    SetHandleSize(h, at + name[0] + 1);
    if (MemError() != noErr)
        return 0;
    // The handle is dereferenced after SetHandleSize, which may have moved the block.
    std::memcpy(*h + at, name, name[0] + 1u);
    return static_cast<UInt32>(at);
}

SInt16 icon_for(SInt32 kind)
{
    switch (kind) {
    case kKindVolume: return kIconVolume;
    case kKindFolder: return kIconFolder;
    case -1: return kIconDesktop;
    // Here kind is a file type: applications have an icon of their own, other files share the
    // document icon.
    default: return static_cast<OSType>(kind) == kAPPL ? kIconApplication : kIconDocument;
    }
}

void plot_sicn(SInt16 id, const Rect &at)
{
    Handle sicn = GetResource(kSICN, id);
    // One icon is 16 rows of 2 bytes, 32 in all; a shorter resource would make CopyBits read past
    // its end.
    if (!sicn || GetHandleSize(sicn) < 32)
        return;
    /* Copied in source-or mode: the icon's white leaves what is under it. */
    BitMap bits{};
    bits.baseAddr = *sicn;
    bits.rowBytes = 2;
    bits.bounds = Rect{0, 0, 16, 16};
    GrafPtr port = nullptr;
    GetPort(&port);
    // The bitmap holds a bare pointer into the resource, so the block must not move while CopyBits
    // runs.
    HLock(sicn);
    CopyBits(&bits, &port->portBits, &bits.bounds, &at, srcOr, nullptr);
    HUnlock(sicn);
}

bool is_file(SInt32 kind)
{
    return kind != kKindFolder && kind != kKindVolume;
}

/* ---- Panes ----------------------------------------------------------------- */

OSErr folder_spec(SInt16 vref, SInt32 dir, FSSpec *spec)
{
    return FSMakeFSSpec(vref, dir, reinterpret_cast<ConstStr255Param>(""), spec);
}

void update_header(DialogPtr d, int p)
{
    Copy &c = *g_copy;
    Pane pane = c.pane(p);
    const SInt16 path_item = p == 0 ? kSourcePath : kDestPath;
    const SInt16 free_item = p == 0 ? kSourceFree : kDestFree;
    const SInt16 lock_item = p == 0 ? kSourceLock : kDestLock;
    HParamBlockRec vpb{};
    vpb.volumeParam.ioVRefNum = pane.vref;
    // The list of volumes belongs to no volume, so the query is skipped there, and with it the
    // free space below.
    const bool volume = pane.dir != kVolumeLevel && PBHGetVInfoSync(&vpb) == noErr;
    // 0x8080 joins the software lock (bit 15) and the hardware lock (bit 7) of the volume's
    // attributes. The list of volumes counts as locked too, which keeps copy_all from taking it as
    // a destination.
    pane.locked = pane.dir == kVolumeLevel || !volume || (vpb.volumeParam.ioVAtrb & 0x8080) != 0;
    if (!pane.locked) {
        CInfoPBRec pb{};
        Str255 n{};
        pb.dirInfo.ioNamePtr = n;
        pb.dirInfo.ioVRefNum = pane.vref;
        pb.dirInfo.ioFDirIndex = -1;
        pb.dirInfo.ioDrDirID = pane.dir;
        // This bit of the access rights is set when the user may not make changes in the folder.
        if (PBGetCatInfoSync(&pb) == noErr && (pb.dirInfo.ioACUser & 0x04))
            pane.locked = true;
    }
    Rect lock = item_rect(d, lock_item);
    // The lock icon is not drawn here: the user-item procedure draws it at the next update, from
    // the flag just set. InvalRect works on the current port, which must be the dialog.
    InvalRect(&lock);
    Str255 shown{};
    if (pane.dir != kVolumeLevel) {
        FSSpec spec{};
        char path[kLgPathMax];
        if (folder_spec(pane.vref, pane.dir, &spec) == noErr && lg_darudivo_fsspec_to_native(&spec, path) == noErr) {
            pstr(path, shown);
            const Rect r = item_rect(d, path_item);
            // Cut in the middle so that both the start of the path and the folder's own name
            // remain readable. The width is measured in the port's current font.
            TruncString(static_cast<SInt16>(r.right - r.left), shown, smTruncMiddle);
        }
    }
    set_text(d, path_item, shown);
    Str255 free_text{};
    if (volume) {
        char t[64];
        // The block count is an unsigned 16-bit number; read as signed, 40000 would turn negative.
        // The product needs 64 bits: 40000 blocks of 131072 bytes are 5242880000 bytes, shown as
        // 5120000 K.
        const std::uint64_t bytes = static_cast<std::uint64_t>(static_cast<UInt16>(vpb.volumeParam.ioVFrBlk)) *
                                    static_cast<std::uint64_t>(vpb.volumeParam.ioVAlBlkSiz);
        std::snprintf(t, sizeof t, "%" PRIu64 " K avail.", bytes / 1024);
        pstr(t, free_text);
    }
    // Set even when empty, so that the figure of the former volume does not stay on show.
    set_text(d, free_item, free_text);
}

struct Row {
    Entry e;
    Str255 name;
};

void list_rows(const Pane &pane, std::vector<Row> &rows)
{
    rows.clear();
    if (pane.dir == kVolumeLevel) {
        // Volumes are numbered from 1; the first index that fails ends the list.
        for (SInt16 index = 1;; ++index) {
            HParamBlockRec pb{};
            Row r{};
            pb.volumeParam.ioNamePtr = r.name;
            pb.volumeParam.ioVolIndex = index;
            if (PBHGetVInfoSync(&pb) != noErr)
                break;
            r.e = Entry{kKindVolume, 1, 0, pb.volumeParam.ioVRefNum};
            rows.push_back(r);
        }
        return;
    }
    // The folder itself comes first, so it can be added as a whole from inside; opening it reads
    // the pane again.
    Row dot{};
    dot.e = Entry{kKindFolder, pane.dir, 0, pane.vref};
    dot.name[0] = 1;
    dot.name[1] = '.';
    rows.push_back(dot);
    CInfoPBRec self{};
    Str255 self_name{};
    self.dirInfo.ioNamePtr = self_name;
    self.dirInfo.ioVRefNum = pane.vref;
    self.dirInfo.ioFDirIndex = -1;
    self.dirInfo.ioDrDirID = pane.dir;
    Row up{};
    // For a root the parent is 1, which is kVolumeLevel, so ".." leads to the volumes there. A
    // folder that can no longer be read gets the same way out.
    up.e = Entry{kKindFolder, PBGetCatInfoSync(&self) == noErr ? self.dirInfo.ioDrParID : kVolumeLevel, 0, pane.vref};
    up.name[0] = 2;
    up.name[1] = up.name[2] = '.';
    rows.push_back(up);
    std::vector<Row> entries;
    for (SInt16 index = 1;; ++index) {
        CInfoPBRec pb{};
        Row r{};
        pb.hFileInfo.ioNamePtr = r.name;
        pb.hFileInfo.ioVRefNum = pane.vref;
        pb.hFileInfo.ioFDirIndex = index;
        pb.hFileInfo.ioDirID = pane.dir;
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        // The same flags make the copying engine skip an item inside a folder, so the pane offers
        // what a folder copy would take.
        if (pb.hFileInfo.ioFlFndrInfo.fdFlags & kSkippedFlags)
            continue;
        // For a folder the call returns its directory ID in this field, for a file the file
        // number. The entry's number therefore identifies a folder but does not lead back to a
        // file's parent.
        if (pb.hFileInfo.ioFlAttrib & 0x10)
            r.e = Entry{kKindFolder, pb.dirInfo.ioDrDirID, 0, pane.vref};
        else
            r.e = Entry{static_cast<SInt32>(pb.hFileInfo.ioFlFndrInfo.fdType), pb.hFileInfo.ioDirID, 0, pane.vref};
        entries.push_back(r);
    }
    /* Sorted by the system's comparison without case; a name listed once. */
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Row &a, const Row &b) { return RelString(a.name, b.name, false, true) < 0; });
    // Sorting has put equal names side by side, so comparing with the last row is enough. The
    // first two rows are "." and "..", with which the first real entry is not compared.
    for (const Row &r : entries)
        if (rows.size() <= 2 || RelString(rows.back().name, r.name, false, true) != 0)
            rows.push_back(r);
}

void redraw_list(ListHandle l)
{
    DialogPtr d = g_copy->desk.dialog;
    // While the dialog is still hidden nothing is drawn; its first update draws the lists through
    // the user-item procedure.
    if (!reinterpret_cast<WindowPeek>(d)->visible)
        return;
    SetPort(d);
    Rect r = (**l).rView;
    EraseRect(&r);
    LUpdate(d->visRgn, l);
}

void fill(int p)
{
    Copy &c = *g_copy;
    const Which w = p == 0 ? kSource : kDest;
    ListHandle l = c.list(w);
    if (!l)
        return;
    watch_cursor();
    // Drawing is off until all rows are filled, otherwise the definition procedure would be asked
    // to draw half-built rows one by one.
    LSetDrawingMode(false, l);
    // A count of 0 deletes all rows. They go before the names, since their entries hold offsets
    // into that handle.
    LDelRow(0, 0, l);
    if (c.names(w))
        DisposeHandle(c.names(w));
    c.names(w) = nullptr;
    std::vector<Row> rows;
    list_rows(c.pane(p), rows);
    if (!rows.empty())
        LAddRow(static_cast<SInt16>(rows.size()), 0, l);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Entry e = rows[i].e;
        // The offset is known only now; list_rows leaves the field at 0.
        e.name = add_name(w, rows[i].name);
        LSetCell(&e, sizeof e, Cell{static_cast<SInt16>(i), 0}, l);
    }
    LSetDrawingMode(true, l);
    redraw_list(l);
    InitCursor();
}

void show_pane(DialogPtr d, int p)
{
    // To be called after every change of a pane's volume or folder: the path, lock, free space and
    // rows do not follow by themselves.
    update_header(d, p);
    fill(p);
}

/* Both panes at Standard File's default location. */
void default_location()
{
    for (int p = 0; p < 2; ++p) {
        Pane pane = g_copy->pane(p);
        // SFSaveDisk holds the volume reference number with its sign reversed.
        pane.vref = static_cast<SInt16>(-SFSaveDisk);
        pane.dir = CurDirStore;
        HParamBlockRec pb{};
        pb.volumeParam.ioVRefNum = pane.vref;
        // Without a saved folder, or with its volume gone, the pane starts at the list of volumes.
        if (pane.dir == 0 || PBHGetVInfoSync(&pb) != noErr) {
            pane.dir = kVolumeLevel;
        } else {
            FSSpec spec{};
            // The volume is there but the folder is not: the root takes its place.
            if (folder_spec(pane.vref, pane.dir, &spec) != noErr)
                pane.dir = fsRtDirID;
        }
    }
}

/* ---- The hotlist menu -------------------------------------------------------- */

void build_hotlist()
{
    Copy &c = *g_copy;
    MenuHandle m = c.rec.hotlistMenu;
    if (!m)
        return;
    // Items and paths are emptied together, as go_to_volume uses an item's number as its index
    // into the paths.
    while (CountMItems(m) > 0)
        DeleteMenuItem(m, 1);
    c.hot_paths.clear();
    for (SInt16 index = 1;; ++index) {
        HParamBlockRec pb{};
        Str255 vname{};
        pb.volumeParam.ioNamePtr = vname;
        pb.volumeParam.ioVolIndex = index;
        if (PBHGetVInfoSync(&pb) != noErr)
            break;
        FSSpec root{};
        char path[kLgPathMax];
        path[0] = '\0';
        if (folder_spec(pb.volumeParam.ioVRefNum, fsRtDirID, &root) != noErr ||
            lg_darudivo_fsspec_to_native(&root, path) != noErr)
            path[0] = '\0';
        Str255 item{};
        if (path[0])
            pstr(path, item);
        else
            std::memcpy(item, vname, vname[0] + 1u);
        /* The text is set apart from AppendMenu so that no character of a
         * path is taken for a menu metacharacter. */
        AppendMenu(m, reinterpret_cast<ConstStr255Param>("\x01x"));
        SetMenuItemText(m, CountMItems(m), item);
        // Added even when the path is empty, to keep the positions in step.
        c.hot_paths.emplace_back(path);
    }
    // Adds two items, a disabled divider and the editing command. With 3 volumes these are items 4
    // and 5, and the filter recognises the command by its being the last.
    AppendMenu(m, reinterpret_cast<ConstStr255Param>("\x12(-;Edit hotlist..."));
    for (int p = 0; p < 2; ++p)
        if (ControlHandle pop = c.popup(p)) {
            SetControlMaximum(pop, CountMItems(m));
            SetControlValue(pop, 1);
        }
}

/* A volume chosen from a pane's pop-up: the pane moves to its root. */
bool go_to_volume(int p, SInt16 item)
{
    Copy &c = *g_copy;
    // The divider and the editing command lie beyond the stored paths and are refused here, as is
    // a volume without a path.
    if (item < 1 || static_cast<std::size_t>(item) > c.hot_paths.size() || c.hot_paths[item - 1u].empty())
        return false;
    FSSpec spec{};
    const OSErr err = lg_darudivo_native_to_fsspec(c.hot_paths[item - 1u].c_str(), &spec);
    // volOnLinErr says that the volume is already mounted, which is just what is wanted.
    if (err != noErr && err != volOnLinErr) {
        SysBeep(10);
        return false;
    }
    if (c.popup(p))
        SetControlValue(c.popup(p), item);
    // Moves the pane without redrawing it: the filter returns the pop-up's item and the main loop
    // calls show_pane.
    c.vref(p) = spec.vRefNum;
    c.dir(p) = fsRtDirID;
    return true;
}

/* ---- The chosen list ---------------------------------------------------------- */

void deselect_all(ListHandle l)
{
    Cell c{0, 0};
    // LGetSelect moves c on to the next selected cell, and LNextCell steps past it, so each row is
    // visited once.
    while (LGetSelect(true, &c, l)) {
        LSetSelect(false, c, l);
        if (!LNextCell(false, true, &c, l))
            break;
    }
}

bool selected_cell(ListHandle l, Cell *c)
{
    *c = Cell{0, 0};
    // Gives the first selected cell from the top, and false for a list that could not be made.
    return l && LGetSelect(true, c, l);
}

/* The FSSpec of a listed entry of a pane. */
OSErr spec_of(const Pane &pane, const Entry &e, ConstStr255Param name, FSSpec *spec)
{
    if (e.kind == kKindVolume)
        return folder_spec(e.vref, fsRtDirID, spec);
    if (e.kind == kKindFolder)
        return folder_spec(e.vref, e.number, spec);
    // A file is found by name in the folder the pane shows, since its entry holds no parent ID.
    // This works only while the pane still shows that folder, which is why an FSSpec is kept for
    // each chosen entry.
    return FSMakeFSSpec(e.vref, pane.dir, name, spec);
}

void add_chosen(DialogPtr d, const Entry &source, ConstStr255Param name)
{
    Copy &c = *g_copy;
    ListHandle l = c.list(kChosen);
    deselect_all(l);
    Entry e = source;
    // A volume is stored as its root folder, so adding it from the list of volumes and adding "."
    // inside it count as the same entry.
    if (e.kind == kKindVolume) {
        e.kind = kKindFolder;
        e.number = fsRtDirID;
    }
    FSSpec spec{};
    OSErr err = spec_of(c.pane(0), e, name, &spec);
    char path[kLgPathMax];
    // A path must be obtainable, since it is what the list shows; an entry without one is reported
    // and not added.
    if (err == noErr)
        err = lg_darudivo_fsspec_to_native(&spec, path);
    if (err != noErr) {
        lg_device_error_alert(err, nullptr);
        return;
    }
    Str255 shown{};
    pstr(path, shown);
    const Rect view = (**l).rView;
    TruncString(static_cast<SInt16>(view.right - view.left - kScrollBar - kIndent), shown, smTruncMiddle);
    /* The entry is kept with the name it has in its folder; the list shows
     * its path. */
    const SInt16 rows = (**l).dataBounds.bottom;
    // An entry already listed is selected and scrolled into view, not added twice, so one Copy All
    // does not copy it a second time. Kind, number, volume and shown text must all agree.
    for (SInt16 r = 0; r < rows; ++r) {
        Entry had{};
        Str255 had_name{};
        if (!entry_of(l, Cell{r, 0}, &had))
            continue;
        name_of(kChosen, had, had_name);
        if (had.kind == e.kind && had.number == e.number && had.vref == e.vref &&
            RelString(had_name, shown, true, true) == 0) {
            LSetSelect(true, Cell{r, 0}, l);
            LAutoScroll(l);
            return;
        }
    }
    // Names are only ever appended to this handle: removing a row leaves its bytes in place,
    // because closing the gap would shift the offsets held by the other rows.
    e.name = add_name(kChosen, shown);
    // A row number past the end appends; the call returns the number the row really got, and that
    // is where the FSSpec goes as well.
    const SInt16 row = LAddRow(1, 32767, l);
    c.chosen.insert(c.chosen.begin() + std::min<std::size_t>(static_cast<std::size_t>(row), c.chosen.size()), spec);
    LSetCell(&e, sizeof e, Cell{row, 0}, l);
    LSetSelect(true, Cell{row, 0}, l);
    LAutoScroll(l);
    enable(d, kCopyAll, true);
    enable(d, kRemove, true);
}

/* The chosen entry of a row. */
OSErr chosen_spec(SInt16 row, FSSpec *spec)
{
    // A row with no stored FSSpec gives paramErr, which copy_all treats as a failure of that
    // entry.
    if (row < 0 || static_cast<std::size_t>(row) >= g_copy->chosen.size())
        return paramErr;
    *spec = g_copy->chosen[static_cast<std::size_t>(row)];
    return noErr;
}

void remove_chosen(DialogPtr d)
{
    ListHandle l = g_copy->list(kChosen);
    // Goes from the bottom up, as a deletion renumbers the rows below it: with rows 1 and 3
    // selected, 3 is deleted first and 1 is still row 1.
    for (SInt16 r = static_cast<SInt16>((**l).dataBounds.bottom - 1); r >= 0; --r) {
        Cell c{r, 0};
        // With false as its first argument LGetSelect tests this one cell and does not search on.
        if (LGetSelect(false, &c, l)) {
            LDelRow(1, r, l);
            auto &chosen = g_copy->chosen;
            if (static_cast<std::size_t>(r) < chosen.size())
                chosen.erase(chosen.begin() + r);
        }
    }
    if ((**l).dataBounds.bottom == 0) {
        enable(d, kCopyAll, false);
        enable(d, kRemove, false);
    }
}

/* ---- Copy All --------------------------------------------------------------- */

void handle_one_update(void *)
{
    // Serves as the engine's pending hook. It takes update events alone, so keys and clicks made
    // during a copy stay in the queue.
    EventRecord e{};
    if (!EventAvail(updateMask, &e))
        return;
    GetNextEvent(updateMask, &e);
    DialogPtr d = g_copy ? g_copy->desk.dialog : nullptr;
    if (d && reinterpret_cast<DialogPtr>(e.message) == d) {
        DialogPtr hit = nullptr;
        SInt16 item = 0;
        // DialogSelect redraws the accessory's own dialog; updates of other windows go through the
        // modal filter, as they do in the main loop.
        DialogSelect(&e, &hit, &item);
    } else if (d) {
        SInt16 item = 0;
        lg_device_copymodalfilter(d, &e, &item);
    }
}

void copy_all(DialogPtr d)
{
    Copy &c = *g_copy;
    // The flag dates from the last update_header of the destination pane.
    if (c.locked(1)) {
        message(kLgDaErrDestLocked);
        return;
    }
    FSSpec dest{};
    Str255 full{};
    if (folder_spec(c.vref(1), c.dir(1), &dest) == noErr)
        lg_file_make_full_mac_path(&dest, full);
    ParamText(full, nullptr, nullptr, nullptr);
    if (CautionAlert(kConfirmAlert, lg_device_alert_filter()) != 1)
        return;
    // The closed alert has uncovered parts of windows. Up to 20 waiting updates are served now,
    // before the first copy starts.
    for (int i = 0; i < 20; ++i)
        handle_one_update(nullptr);
    watch_cursor();
    ListHandle l = c.list(kChosen);
    deselect_all(l);
    const lg_copy_hooks hooks{&lg_device_copy_ask_replace, &handle_one_update, nullptr};
    const SInt16 rows = (**l).dataBounds.bottom;
    SInt16 failed = -1;
    OSErr err = noErr;
    FSSpec source{};
    for (SInt16 r = 0; r < rows; ++r) {
        // The selection serves as the progress display: the row being copied is the one selected
        // and scrolled into view.
        deselect_all(l);
        LSetSelect(true, Cell{r, 0}, l);
        LAutoScroll(l);
        err = chosen_spec(r, &source);
        if (err == noErr)
            err = lg_device_copy_entry(&source, c.vref(1), c.dir(1), &hooks);
        // Done after a failed entry too, since part of a folder may already have been written.
        FlushVol(nullptr, c.vref(1));
        if (err != noErr) {
            failed = r;
            break;
        }
    }
    InitCursor();
    if (failed < 0) {
        deselect_all(l);
        return;
    }
    /* What was copied before leaves the list; the failed entry stays
     * selected, named with its full path under the error. */
    Str255 more{}, prefix{}, where{};
    GetIndString(prefix, kMessages, kLgDaErrCopyFailed);
    lg_file_make_full_mac_path(&source, where);
    pstr(text_of(prefix) + text_of(where), more);
    lg_device_error_alert(err, more);
    // failed equals the number of rows that succeeded: if row 2 of 5 failed, rows 0 and 1 go and 3
    // remain, the failed one on top. The test is essential, because LDelRow with a count of 0
    // would delete every row.
    if (failed > 0) {
        LDelRow(failed, 0, l);
        c.chosen.erase(c.chosen.begin(), c.chosen.begin() + std::min<std::size_t>(static_cast<std::size_t>(failed), c.chosen.size()));
    }
    if ((**l).dataBounds.bottom == 0) {
        enable(d, kCopyAll, false);
        enable(d, kRemove, false);
    }
    // The destination may have gained entries before the error, so its pane is read again.
    show_pane(d, 1);
}

/* ---- Navigation -------------------------------------------------------------- */

void open_entry(DialogPtr d, int p)
{
    Copy &c = *g_copy;
    const Which w = p == 0 ? kSource : kDest;
    Cell cell{};
    Entry e{};
    if (!selected_cell(c.list(w), &cell) || !entry_of(c.list(w), cell, &e))
        return;
    Pane pane = c.pane(p);
    // Opening a file in the source means adding it to the chosen list; in the destination it does
    // nothing.
    if (is_file(e.kind)) {
        if (p == 0) {
            Str255 name{};
            name_of(kSource, e, name);
            add_chosen(d, e, name);
        }
        return;
    }
    // Saved first, because pane refers to the real fields and the next two lines overwrite them.
    const SInt16 from_vref = pane.vref;
    const SInt32 from_dir = pane.dir;
    pane.vref = e.vref;
    pane.dir = e.kind == kKindVolume ? fsRtDirID : e.number;
    if (pane.dir == kVolumeLevel && from_dir == fsRtDirID) {
        /* Above a volume that lies inside another's tree is that other
         * volume's folder, not the list of volumes. */
        FSSpec root{};
        SInt32 alt_dir = 0;
        SInt16 alt_vref = 0;
        // The enclosing volume must be a different one, otherwise the pane goes to the list of
        // volumes as usual.
        if (folder_spec(from_vref, fsRtDirID, &root) == noErr &&
            lg_file_find_enclosing_volume(&root, &alt_dir, &alt_vref) == noErr && alt_vref != from_vref) {
            pane.vref = alt_vref;
            pane.dir = alt_dir;
        }
    }
    show_pane(d, p);
}

void get_info(DialogPtr d)
{
    Copy &c = *g_copy;
    Cell cell{};
    Entry e{};
    if (!selected_cell(c.list(kSource), &cell) || !entry_of(c.list(kSource), cell, &e)) {
        message(kLgDaErrSelectForInfo);
        return;
    }
    /* The accessory's own dialog comes down among the windows while the
     * information shows above it. */
    bool changed = false;
    if (e.kind == kKindVolume) {
        changed = lg_file_dt_get_file_info(e.vref, fsRtDirID, nullptr, true, d);
    } else if (e.kind == kKindFolder) {
        changed = lg_file_dt_get_file_info(e.vref, e.number, nullptr, false, d);
    } else {
        Str255 name{};
        name_of(kSource, e, name);
        // A file is named in the source pane's folder; its entry carries only the file number.
        changed = lg_file_dt_get_file_info(e.vref, c.dir(0), name, false, d);
    }
    // Both panes may show the same folder, so both are read again.
    if (changed) {
        show_pane(d, 0);
        show_pane(d, 1);
    }
}

void add_selected(DialogPtr d)
{
    Copy &c = *g_copy;
    Cell cell{};
    Entry e{};
    // Unlike opening, this takes a selected folder as a whole, "." and ".." included.
    if (!selected_cell(c.list(kSource), &cell) || !entry_of(c.list(kSource), cell, &e)) {
        message(kLgDaErrSelectForAdd);
        return;
    }
    Str255 name{};
    name_of(kSource, e, name);
    add_chosen(d, e, name);
}

void etched_rule(DialogPtr d, SInt16 item)
{
    const Rect r = item_rect(d, item);
    lg_darudivo_line_gui_color(Point{r.top, r.left}, Point{r.top, r.right}, false);
    lg_darudivo_line_gui_color(Point{static_cast<SInt16>(r.top + 1), r.left},
                               Point{static_cast<SInt16>(r.top + 1), r.right}, true);
}

void make_list(DialogPtr d, SInt16 item, Which w)
{
    Rect view = item_rect(d, item);
    view.right = static_cast<SInt16>(view.right - kScrollBar);
    // No rows yet and one column: the right edge of the data bounds is 1.
    const Rect bounds{0, 0, 0, 1};
    const Point size{16, static_cast<SInt16>(view.right - view.left)};
    // Drawing starts switched on for the chosen list alone, which begins empty; fill() switches it
    // on for the two panes.
    ListHandle l = LNew(&view, &bounds, size, kCopyLdef, d, w == kChosen, false, false, true);
    // The stored handle stays nil, which the filter, fill() and the user-item procedure test for.
    if (!l)
        return;
    (**l).refCon = static_cast<SRefCon>(w + 1);
    (**l).selFlags = static_cast<SInt8>(w == kChosen ? 0 : lOnlyOne);
    g_copy->list(w) = l;
}

void register_once()
{
    // The registration outlives the dialog, so later openings skip it. It must precede LNew, which
    // looks the definition procedure up by its number.
    static bool done = false;
    if (done)
        return;
    done = true;
    lg_darudivo_code_resource(kLDEF, kCopyLdef, lg_darudivo_passtr("Copy Files list"),
                              reinterpret_cast<ProcPtr>(&lg_device_copyldef));
}

} // namespace

void lg_device_copyldef(SInt16 message, Boolean selected, Rect *r, Cell *, SInt16 offset, SInt16 len, ListHandle l)
{
    switch (message) {
    case lInitMsg: {
        // The indent places the baseline so that descenders end at the bottom of the 16-pixel row:
        // with a descent of 3 it lies at 13. Horizontally the text clears the icon.
        FontInfo fi{};
        GetFontInfo(&fi);
        (**l).indent = Point{static_cast<SInt16>(16 - fi.descent), kIndent};
        break;
    }
    case lDrawMsg: {
        // Erased before the size check, so a row without an entry yet appears blank.
        EraseRect(r);
        Entry e{};
        if (len != static_cast<SInt16>(sizeof e))
            break;
        // Copied out because entries lie at arbitrary offsets in the cells' block, which may also
        // move while drawing.
        std::memcpy(&e, *(**l).cells + offset, sizeof e);
        const Which w = which_of(l);
        plot_sicn(icon_for(e.kind), Rect{r->top, r->left, static_cast<SInt16>(r->top + 16),
                                         static_cast<SInt16>(r->left + 16)});
        Str255 name{};
        name_of(w, e, name);
        // Paths in the chosen list were already shortened in the middle by add_chosen.
        if (w != kChosen)
            TruncString(static_cast<SInt16>(r->right - r->left - kIndent), name, smTruncEnd);
        MoveTo(static_cast<SInt16>(r->left + (**l).indent.h), static_cast<SInt16>(r->top + (**l).indent.v));
        DrawString(name);
        /* A file cannot be a destination: shown, grey, never chosen. */
        lg_list_finish_cell(r, w == kDest && is_file(e.kind), selected);
        break;
    }
    case lHiliteMsg: {
        Entry e{};
        if (len == static_cast<SInt16>(sizeof e))
            std::memcpy(&e, *(**l).cells + offset, sizeof e);
        if (which_of(l) == kDest && len == static_cast<SInt16>(sizeof e) && is_file(e.kind)) {
            /* Asked to highlight a file of the destination: it stays
             * unselected. */
            const SInt16 rows = (**l).dataBounds.bottom;
            // The message does not name its cell, so all rows are searched for selected files.
            for (SInt16 row = 0; row < rows; ++row) {
                Cell c{row, 0};
                Entry at{};
                if (LGetSelect(false, &c, l) && entry_of(l, c, &at) && is_file(at.kind)) {
                    // LSetSelect would otherwise send this procedure another highlight message for
                    // the same cell. The former drawing state is put back afterwards.
                    const bool drawing = ((**l).lReserved & 1) != 0;
                    LSetDrawingMode(false, l);
                    LSetSelect(false, c, l);
                    LSetDrawingMode(drawing, l);
                }
            }
            break;
        }
        lg_list_hilite_cell(r);
        break;
    }
    case lCloseMsg:
        // Sent by LDispose, so g_copy must still be the Copy that owns the list. Setting the
        // handle to nil keeps the clean-up in lg_da_copyfiles_open from disposing of it again.
        if (g_copy) {
            const Which w = which_of(l);
            if (g_copy->names(w))
                DisposeHandle(g_copy->names(w));
            g_copy->names(w) = nullptr;
        }
        break;
    default: break;
    }
}

void lg_device_copyuseritemproc(DialogPtr d, SInt16 item)
{
    Copy *c = g_copy;
    if (!c)
        return;
    switch (item) {
    case kRuleSource:
    case kRuleChosen:
    case kRuleBottom: etched_rule(d, item); break;
    case kSourceList:
    case kChosenList:
    case kDestList: {
        ListHandle l = c->list(item == kSourceList ? kSource : item == kChosenList ? kChosen : kDest);
        if (!l)
            break;
        Rect r = (**l).rView;
        EraseRect(&r);
        LUpdate(d->visRgn, l);
        // The frame goes round the scroll bar as well, one pixel outside.
        r.right = static_cast<SInt16>(r.right + kScrollBar);
        InsetRect(&r, -1, -1);
        lg_darudivo_frame_gui_color(&r, false);
        break;
    }
    case kSourceLock:
    case kDestLock: {
        const Rect r = item_rect(d, item);
        EraseRect(&r);
        if (c->locked(item == kSourceLock ? 0 : 1))
            plot_sicn(kIconLock, Rect{r.top, r.left, static_cast<SInt16>(r.top + 16), static_cast<SInt16>(r.left + 16)});
        break;
    }
    case kSourcePopUp:
    case kDestPopUp:
        if (ControlHandle pop = c->popup(item == kSourcePopUp ? 0 : 1))
            Draw1Control(pop);
        break;
    default: break;
    }
}

Boolean lg_device_copymodalfilter(DialogPtr d, EventRecord *e, SInt16 *item)
{
    Copy *c = g_copy;
    if (!c)
        return false;
    // The standard filter comes first; what it handles never reaches the lists and pop-ups.
    if (c->standard && c->standard(d, e, item)) {
        if (*item == kCloseBox)
            *item = kCancel;
        return true;
    }
    if (e->what != mouseDown)
        return false;
    WindowPtr hit = nullptr;
    if (FindWindow(e->where, &hit) != inContent || hit != d)
        return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // List and control coordinates are local to the dialog, so it has to be the current port here.
    // The caller's port returns at the end.
    SetPort(d);
    Point p = e->where;
    GlobalToLocal(&p);
    Boolean handled = false;
    const Which lists[] = {kSource, kChosen, kDest};
    for (Which w : lists) {
        ListHandle l = c->list(w);
        if (!l)
            continue;
        Rect r = (**l).rView;
        // Includes the scroll bar, since LClick also does the scrolling.
        r.right = static_cast<SInt16>(r.right + kScrollBar);
        if (!PtInRect(p, &r))
            continue;
        // LClick follows the mouse until the button is released and returns true for a double
        // click. That opens the row in a pane; otherwise -1 is returned, which the main loop
        // ignores.
        const bool twice = LClick(p, e->modifiers, l);
        *item = twice && w == kSource ? SInt16{kSourceList} : twice && w == kDest ? SInt16{kDestList} : SInt16{-1};
        handled = true;
        break;
    }
    for (int pane = 0; !handled && pane < 2; ++pane) {
        ControlHandle pop = c->popup(pane);
        if (!pop)
            continue;
        Rect r = (**pop).contrlRect;
        if (!PtInRect(p, &r))
            continue;
        handled = true;
        const SInt16 before = GetControlValue(pop);
        // The action -1 makes the control use its own action procedure, which the pop-up
        // definition needs to show its menu.
        TrackControl(pop, p, reinterpret_cast<ControlActionUPP>(-1));
        const SInt16 chosen = GetControlValue(pop);
        *item = -1;
        if (chosen == CountMItems(c->rec.hotlistMenu)) {
            // The editing command is no place to be in, so the pop-up shows the former volume
            // again.
            SetControlValue(pop, before);
            *item = kEditHotlist;
        } else if (chosen != before && go_to_volume(pane, chosen)) {
            /* The pop-up answers no choice by leaving its value. */
            *item = pane == 0 ? kSourcePopUp : kDestPopUp;
        }
    }
    SetPort(saved);
    return handled;
}

void lg_da_copyfiles_open(ParamBlockRec *pb, DCtlPtr dce)
{
    if (pb)
        pb->ioParam.ioResult = noErr;
    register_once();
    Copy c;
    // The dialog is made before g_copy changes, so this early return leaves no state behind.
    if (!lg_desk_new_dialog(&c.desk, dce, kCopyDialog, kLgDeskCloseBox)) {
        lg_warning("copy: cannot find system dialog.");
        if (pb)
            pb->ioParam.ioResult = ioErr;
        return;
    }
    Copy *saved = g_copy;
    // From here on the helpers work on this Copy; default_location, make_list and show_pane all
    // depend on it.
    g_copy = &c;
    DialogPtr d = c.desk.dialog;
    SetPort(d);
    lg_desk_text_colour(d);
    SetWRefCon(d, reinterpret_cast<SRefCon>(&c.rec));
    SetDialogDefaultItem(d, kCopyAll);
    SetDialogCancelItem(d, kCancel);
    default_location();
    make_list(d, kSourceList, kSource);
    make_list(d, kChosenList, kChosen);
    make_list(d, kDestList, kDest);
    show_pane(d, 0);
    show_pane(d, 1);
    // Nothing has been chosen yet; add_chosen activates both buttons with the first entry.
    enable(d, kCopyAll, false);
    enable(d, kRemove, false);
    for (SInt16 item : {kRuleSource, kRuleChosen, kSourceList, kChosenList, kDestList, kSourceLock, kDestLock,
                        kRuleBottom, kSourcePopUp, kDestPopUp}) {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, item, &type, &h, &r);
        // Keeps each item's rectangle and gives it the common drawing procedure, which tells the
        // items apart by number.
        SetDialogItem(d, item, userItem + itemDisable, reinterpret_cast<Handle>(&lg_device_copyuseritemproc), &r);
    }
    c.rec.hotlistMenu = NewMenu(kHotlistMenu, reinterpret_cast<ConstStr255Param>("\x05Go To"));
    if (c.rec.hotlistMenu) {
        // The position -1 puts the menu in the part of the menu list kept for pop-ups, where the
        // control finds it by ID without its appearing in the menu bar.
        InsertMenu(c.rec.hotlistMenu, -1);
        for (int p = 0; p < 2; ++p) {
            const Rect r = item_rect(d, p == 0 ? kSourcePopUp : kDestPopUp);
            // For a pop-up control the minimum carries the menu's ID and the maximum the width of
            // its title, here 0. build_hotlist sets the real maximum, so it has to run after the
            // controls exist.
            c.popup(p) = NewControl(d, &r, reinterpret_cast<ConstStr255Param>(""), true, 0, kHotlistMenu, 0,
                                    popupMenuProc + 1 /* fixed width */, 0);
        }
        build_hotlist();
    }
    lg_dialog_get_sfp_with_drag(&c.standard);
    lg_dialog_register_filter_proc(d, &lg_device_copymodalfilter);
    lg_desk_show_dialog(&c.desk);
    bool done = false;
    while (!done) {
        const SInt16 item = lg_desk_modal(&c.desk, &lg_device_copymodalfilter);
        switch (item) {
        case kSourceList: open_entry(d, 0); break;
        case kDestList: open_entry(d, 1); break;
        // The filter has already moved the pane through go_to_volume; only the display is left to
        // do.
        case kSourcePopUp: show_pane(d, 0); break;
        case kDestPopUp: show_pane(d, 1); break;
        case kEditHotlist:
            /* The accessory's dialog comes down among the windows while
             * File Systems shows above it. */
            lg_darudivo_floating_window(d, false);
            OpenDeskAcc(reinterpret_cast<ConstStr255Param>("\x0f" "File Systems..."));
            lg_darudivo_floating_window(d, true);
            SelectWindow(d);
            SetPort(d);
            // Volumes may have come or gone in the meantime, so the panes return to the default
            // location and the menu is built anew.
            default_location();
            build_hotlist();
            show_pane(d, 0);
            show_pane(d, 1);
            break;
        case kAdd: add_selected(d); break;
        case kRemove: remove_chosen(d); break;
        case kGetInfo: get_info(d); break;
        case kCopyAll:
            // copy_all does not test for an empty list; the button's state stands for that.
            if (enabled(d, kCopyAll))
                copy_all(d);
            break;
        case kCancel:
        case kCloseBox: done = true; break;
        default: break;
        }
    }
    lg_dialog_deregister_filter_proc(d);
    if (c.rec.hotlistMenu) {
        // The menu leaves the menu list before it is disposed of, so the list never holds a dead
        // handle.
        DeleteMenu(kHotlistMenu);
        DisposeMenu(c.rec.hotlistMenu);
    }
    for (int w = kSource; w <= kDest; ++w) {
        if (ListHandle &l = c.list(w)) {
            // The close message sent here already frees the names; the block below catches names
            // whose list was never made. Both come before the dialog goes, as the lists belong to
            // its window.
            LDispose(l);
            l = nullptr;
        }
        if (Handle &h = c.names(w)) {
            DisposeHandle(h);
            h = nullptr;
        }
    }
    lg_desk_dispose_dialog(&c.desk);
    // Last of all, since disposing of the lists still needed g_copy.
    g_copy = saved;
}
