/* "Get Info…" of the Standard File dialogs and of Copy Files: a small
 * dialog that tells an item's name, kind, type and creator, dates and
 * sizes. It only shows: nothing in it changes the item, so no list ever
 * needs a rebuild after it. */
#include "toolbox/ui/sf_dialog_state.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/ui/da_files.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/standard_file.h"
#include "toolbox/ui/window.h"

#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Script.h>
#include <mac/Windows.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace lg_sf {

namespace {

// An item is looked up in the catalog, its facts become lines of text, and those lines go into a
// dialog item list built in memory, from which a modal dialog is made and run. The lookup comes
// first, so when it fails an error is shown and no dialog is built. The running Standard File
// dialog's state supplies the selection and decides which kind of error alert appears.
constexpr int kLines = 6;
constexpr SInt16 kWidth = 320;
constexpr SInt16 kLineHeight = 18;

// Item lists are big-endian, so the high byte goes first whatever the host's own order: 156 is
// stored as 0x00, 0x9C.
void put16(std::vector<UInt8> &out, int v)
{
    out.push_back(static_cast<UInt8>((v >> 8) & 0xFF));
    out.push_back(static_cast<UInt8>(v & 0xFF));
}

// Appends one item in the layout the Dialog Manager reads: four bytes reserved for a handle, the
// rectangle, the type, a length byte and the text. The length has only one byte, so the caller
// must cut the text to 255 characters first; otherwise the length and the bytes after it would
// disagree.
void add_item(std::vector<UInt8> &out, SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, UInt8 type,
              const std::string &text)
{
    out.insert(out.end(), {0, 0, 0, 0});
    put16(out, top);
    put16(out, left);
    put16(out, bottom);
    put16(out, right);
    out.push_back(type);
    out.push_back(static_cast<UInt8>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    // Each item must start at an even offset. The fixed part is 14 bytes, so only an odd text
    // needs a zero after it, which the length byte does not count.
    if (text.size() & 1)
        out.push_back(0);
}

std::string four(OSType t)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((t >> shift) & 0xFF);
        s.push_back(c >= 32 && c != 127 ? c : '?');
    }
    return s;
}

std::string date(UInt32 secs)
{
    Str255 d{}, t{};
    IUDateString(secs, shortDate, d);
    IUTimeString(secs, false, t);
    return std::string(reinterpret_cast<const char *>(d + 1), d[0]) + " " +
           std::string(reinterpret_cast<const char *>(t + 1), t[0]);
}

std::string size_text(SInt32 bytes)
{
    // The longest result, "-2147483648 bytes", has 17 characters and fits with room to spare.
    char b[48];
    std::snprintf(b, sizeof b, "%" PRId32 " bytes", bytes);
    return b;
}

} // namespace

// Volumes and folders are asked for by directory ID without a name, files by their name in the
// current directory.
bool get_info()
{
    State &s = state();
    const lg_sf_entry *sel = selected_entry();
    if (!sel)
        return false;
    // The row keeps the volume's reference number as 16 unsigned bits; the cast brings the sign
    // back, so 65535 is -1 again. The root directory stands for the volume.
    if (sel->kind == -3)
        return lg_file_dt_get_file_info(static_cast<SInt16>(sel->id), fsRtDirID, nullptr, true, s.dlg);
    if (sel->kind == -2)
        return lg_file_dt_get_file_info(s.vref, static_cast<SInt32>(sel->id), nullptr, false, s.dlg);
    return lg_file_dt_get_file_info(s.vref, CurDirStore, sel->name, false, s.dlg);
}

} // namespace lg_sf

// An empty or null name means the directory dirid itself; otherwise the name is looked up inside
// dirid. `volume` changes only the word shown as the kind, and `over` may be null.
bool lg_file_dt_get_file_info(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, bool volume, WindowPtr over)
{
    using namespace lg_sf;
    CInfoPBRec pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    Str255 given{};
    if (name && name[0])
        std::memcpy(given, name, static_cast<std::size_t>(name[0]) + 1);
    if (given[0] == 0) {
        pb.dirInfo.ioVRefNum = vrefnum;
        // Index -1 asks about the directory whose ID is given and ignores the name as input. In
        // the other branch the index stays 0 from the memset, which asks by name.
        pb.dirInfo.ioFDirIndex = -1;
        pb.dirInfo.ioDrDirID = dirid;
    } else {
        pb.hFileInfo.ioVRefNum = vrefnum;
        pb.hFileInfo.ioDirID = dirid;
    }
    Str255 real{};
    // The call needs a writable name: either the copy of the caller's, or an empty buffer that
    // receives the directory's real name.
    pb.hFileInfo.ioNamePtr = given[0] ? given : real;
    if (const OSErr err = PBGetCatInfoSync(&pb)) {
        // Testing `over` as well keeps two null pointers, with no dialog running, from counting as
        // a match.
        if (state().dlg == over && over)
            error_dialog(0);
        else
            lg_device_error_alert(err, nullptr);
        return false;
    }
    const unsigned char *shown = given[0] ? given : real;
    // Bit 0x10 marks a directory and decides which half of the parameter block's union is valid
    // below.
    const bool folder = pb.hFileInfo.ioFlAttrib & 0x10;
    std::vector<std::string> lines;
    lines.push_back("Name: " + std::string(reinterpret_cast<const char *>(shown + 1), shown[0]));
    if (folder) {
        lines.push_back(volume ? "Kind: volume" : "Kind: folder");
        char n[48];
        std::snprintf(n, sizeof n, "Items: %d", static_cast<int>(pb.dirInfo.ioDrNmFls));
        lines.push_back(n);
        lines.push_back("Created: " + date(pb.dirInfo.ioDrCrDat));
        lines.push_back("Modified: " + date(pb.dirInfo.ioDrMdDat));
        // Keeps the folder branch at six lines like the file branch, to match kLines.
        lines.push_back("");
    } else {
        lines.push_back("Kind: file");
        lines.push_back("Type: " + four(pb.hFileInfo.ioFlFndrInfo.fdType) +
                        "   Creator: " + four(pb.hFileInfo.ioFlFndrInfo.fdCreator));
        lines.push_back("Created: " + date(pb.hFileInfo.ioFlCrDat));
        lines.push_back("Modified: " + date(pb.hFileInfo.ioFlMdDat));
        lines.push_back("Data fork: " + size_text(pb.hFileInfo.ioFlLgLen) +
                        ", resource fork: " + size_text(pb.hFileInfo.ioFlRLgLen));
    }
    std::vector<UInt8> ditl;
    // An item list starts with its item count less one: the button and six lines make seven items,
    // so 6 is stored.
    put16(ditl, kLines);
    // With six lines of 18 pixels this is 12 + 108 + 36 = 156, which puts the button from 126 to
    // 146, below the last line's end at 118.
    const SInt16 bottom = static_cast<SInt16>(12 + kLines * kLineHeight + 36);
    add_item(ditl, static_cast<SInt16>(bottom - 30), static_cast<SInt16>(kWidth - 80), static_cast<SInt16>(bottom - 10),
             static_cast<SInt16>(kWidth - 12), ctrlItem + btnCtrl, "OK");
    for (int i = 0; i < kLines; ++i) {
        const SInt16 top = static_cast<SInt16>(10 + i * kLineHeight);
        std::string text = i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : std::string();
        // "Name: " and a name of 255 characters would make 261, more than the length byte can
        // tell.
        if (text.size() > 255)
            text.resize(255);
        add_item(ditl, top, 12, static_cast<SInt16>(top + kLineHeight), static_cast<SInt16>(kWidth - 12),
                 statText + itemDisable, text);
    }
    Handle items = NewHandle(static_cast<Size>(ditl.size()));
    if (!items)
        return false;
    std::memcpy(*items, ditl.data(), ditl.size());
    // Only the size matters here, 156 by 320: the dialog is created hidden and centred before it
    // is shown.
    const Rect bounds{100, 100, static_cast<SInt16>(100 + bottom), static_cast<SInt16>(100 + kWidth)};
    static const unsigned char kTitle[] = {8, 'G', 'e', 't', ' ', 'I', 'n', 'f', 'o'};
    DialogPtr d = NewDialog(nullptr, &bounds, kTitle, false, movableDBoxProc, reinterpret_cast<WindowPtr>(-1), false,
                            0, items);
    if (!d)
        return false;
    // OK is both the default and the cancel item, as there is nothing to cancel.
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 1);
    Point at{};
    lg_dialog_center_dialog(d, &at, over);
    MoveWindow(d, at.h, at.v, false);
    /* The dialog it shows over floats: it stops while this one shows, so
     * that it does not cover it. */
    with_floating_stopped(over, [d] {
        ShowWindow(d);
        SelectWindow(d);
        /* The standard filter that also drags: the dialog is movable. */
        ModalFilterUPP std_filter = nullptr;
        lg_dialog_get_sfp_with_drag(&std_filter);
        SInt16 item = 0;
        do {
            ModalDialog(std_filter, &item);
            /* Another window in front ends it rather than spinning on it. */
            if (FrontWindow() != d)
                break;
        } while (item != 1);
        // Disposed of inside the body, so this dialog is gone before `over` floats again and its
        // port becomes the current one.
        DisposeDialog(d);
    });
    return false;
}
