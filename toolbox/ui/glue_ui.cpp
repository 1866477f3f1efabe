/* Glue of the user-interface families: calls without a trap word of their
 * own. They read or write a low-memory global, combine entry points, reach
 * a manager's internal call directly, or stand in for the Appearance
 * Manager and the embedding calls, which have no manager behind them. */
#include <mac/Appearance.h>
#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Fonts.h>
#include <mac/Menus.h>
#include <mac/Windows.h>

#include "toolbox/core/lowmem.h"
#include "toolbox/ui/dialog.h"

/* ---- Low-memory globals -------------------------------------------------- */

UInt32 GetDblTime()
{
    return DoubleTime;
}

UInt32 GetCaretTime()
{
    return CaretTime;
}

EventMask GetEventMask()
{
    return SysEvtMask;
}

void SetEventMask(EventMask value)
{
    SysEvtMask = value;
}

SInt16 GetMBarHeight()
{
    return MBarHeight;
}

SInt16 GetAlertStage()
{
    return ACount;
}

void ResetAlertStage()
{
    ACount = 0;
}

void SetDialogFont(SInt16 fontNum)
{
    DlgFont = fontNum;
}

SInt16 GetAppFont()
{
    return ApFontID;
}

SInt16 GetSysFont()
{
    return SysFontFam;
}

RgnHandle GetGrayRgn()
{
    return GrayRgn;
}

/* ---- Menus ----------------------------------------------------------------- */

/* The trap writes a whole 16-bit word; the caller's Style is one byte, so
 * the word goes to a local and only its low byte travels on. */
void GetItemStyle(MenuHandle theMenu, SInt16 item, Style *chStyle)
{
    SInt16 style = 0;
    GetItemStyleTrap(theMenu, item, &style);
    if (chStyle)
        *chStyle = static_cast<Style>(style & 0xFF);
}

/* ---- Dialogs --------------------------------------------------------------- */

void AppendDITL(DialogPtr theDialog, Handle theHandle, DITLMethod method)
{
    lg_dialog_appendditl(theDialog, theHandle, method);
}

SInt16 CountDITL(DialogPtr theDialog)
{
    return static_cast<SInt16>(lg_dialog_countditl(theDialog));
}

void ShortenDITL(DialogPtr theDialog, SInt16 numberItems)
{
    lg_dialog_shortenditl(theDialog, numberItems);
}

/* Without the standard filter (an error from GetStdFilterProc, or no
 * procedure at all) the event is left to the caller. */
Boolean StdFilterProc(DialogPtr theDialog, EventRecord *event, SInt16 *itemHit)
{
    ModalFilterUPP filter = nullptr;
    if (GetStdFilterProc(&filter) != noErr || !filter)
        return false;
    return filter(theDialog, event, itemHit);
}

/* ---- Appearance and embedding stubs -------------------------------------
 *
 * Nothing stands behind these calls: no trap word is stored, no argument is
 * read or written, and the answer is 0. */

OSErr SetMenuItemModifiers(MenuHandle, SInt16, UInt8)
{
    return noErr;
}

OSErr SetControlData(ControlHandle, ControlPartCode, ResType, Size, Ptr)
{
    return noErr;
}

OSErr SetControlFontStyle(ControlHandle, const ControlFontStyleRec *)
{
    return noErr;
}

OSErr GetRootControl(WindowPtr, ControlHandle *)
{
    return noErr;
}

OSErr CreateRootControl(WindowPtr, ControlHandle *)
{
    return noErr;
}

OSErr ActivateControl(ControlHandle)
{
    return noErr;
}

OSErr DeactivateControl(ControlHandle)
{
    return noErr;
}

OSErr AutoEmbedControl(ControlHandle, WindowPtr)
{
    return noErr;
}

ControlHandle FindControlUnderMouse(Point, WindowPtr, SInt16 *)
{
    return nullptr;
}

ControlPartCode HandleControlClick(ControlHandle, Point, EventModifiers, ControlActionUPP)
{
    return kControlNoPart;
}

void IdleControls(WindowPtr) {}

OSStatus SetThemeWindowBackground(WindowPtr, ThemeBrush, Boolean)
{
    return noErr;
}

OSStatus PlayThemeSound(ThemeSoundKind)
{
    return noErr;
}

OSStatus BeginThemeDragSound(ThemeDragSoundKind)
{
    return noErr;
}

OSStatus EndThemeDragSound()
{
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect *, ThemeDrawState)
{
    return noErr;
}

OSStatus DrawThemeFocusRect(const Rect *, Boolean)
{
    return noErr;
}

OSStatus RegisterAppearanceClient()
{
    return noErr;
}

OSStatus UnregisterAppearanceClient()
{
    return noErr;
}

OSErr StandardAlert(AlertType, ConstStr255Param, ConstStr255Param, const AlertStdAlertParamRec *, SInt16 *)
{
    return noErr;
}
