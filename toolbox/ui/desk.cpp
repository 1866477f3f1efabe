/* The frame every built-in desk accessory's dialog runs in. */
#include "toolbox/ui/desk.h"

#include <mac/Resources.h>
#include <mac/Windows.h>

#include "toolbox/core/lowmem.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"
#include "toolbox/ui/window_internal.h"

bool lg_desk_new_dialog(LgDeskDialog *desk, DCtlPtr entry, SInt16 id)
{
    if (!desk)
        return false;
    *desk = LgDeskDialog{};
    desk->entry = entry;
    GetPort(&desk->savedPort);
    desk->savedResFile = CurResFile();
    UseResFile(SysMap);
    InitCursor();
    /* Like Standard File's and the print dialogs: a transient shell above
     * the program's windows, coloured as the window system's own. */
    LgNextWindowOptions options{};
    options.flags = kLgNextTransient | kLgNextBackground | kLgNextFloating;
    options.transient = 1;
    options.backgroundFromGui = 1;
    options.floating = 1;
    lg_darudivo_next_window(&options);
    desk->dialog = GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!desk->dialog) {
        /* Options nobody took would shape the next window of the program. */
        lg_wm::free_next_window(lg_wm::take_next_window());
        UseResFile(desk->savedResFile);
        SetPort(desk->savedPort);
        return false;
    }
    if (entry) {
        desk->savedWindow = entry->dCtlWindow;
        entry->dCtlWindow = reinterpret_cast<Ptr>(desk->dialog);
    }
    return true;
}

void lg_desk_restore_res_file(const LgDeskDialog *desk)
{
    if (desk)
        UseResFile(desk->savedResFile);
}

void lg_desk_show_dialog(const LgDeskDialog *desk)
{
    if (!desk || !desk->dialog)
        return;
    Point centre{0, 0};
    lg_dialog_center_dialog(desk->dialog, &centre, nullptr);
    MoveWindow(desk->dialog, centre.h, centre.v, false);
    ShowWindow(desk->dialog);
    SelectWindow(desk->dialog);
    SetPort(desk->dialog);
}

SInt16 lg_desk_modal(const LgDeskDialog *desk, ModalFilterUPP filter)
{
    if (!desk || !desk->dialog)
        return -100;
    SInt16 item = 0;
    if (!lg_dialog_modal_ran(filter, &item))
        return -100;
    return item;
}

void lg_desk_text_colour(DialogPtr dialog)
{
    AuxWinHandle aux = nullptr;
    if (!dialog || !GetAuxWin(dialog, &aux) || !aux || !*aux)
        return;
    CTabHandle table = (**aux).awCTable;
    /* The window system's text colour follows the five colours of the
     * window's own table. */
    constexpr SInt16 kTextEntry = 5;
    if (!table || !*table || (**table).ctSize < kTextEntry)
        return;
    const RGBColor text = (**table).ctTable[kTextEntry].rgb;
    RGBForeColor(&text);
}

void lg_desk_dispose_dialog(LgDeskDialog *desk)
{
    if (!desk)
        return;
    if (desk->dialog)
        DisposeDialog(desk->dialog);
    if (desk->entry && desk->entry->dCtlWindow == reinterpret_cast<Ptr>(desk->dialog))
        desk->entry->dCtlWindow = desk->savedWindow;
    desk->dialog = nullptr;
    UseResFile(desk->savedResFile);
    SetPort(desk->savedPort);
}
