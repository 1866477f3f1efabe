/* The editor's application shell: its start-up, the environment it probes,
 * the registries of windows, dialogs, menus and background tasks, and the
 * cooperative main loop that dispatches every event to whoever registered
 * for it. */
#ifndef LORVO_EDITOR_SHELL_SHELL_H
#define LORVO_EDITOR_SHELL_SHELL_H

#include "editor/shell/sq.h"

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstdint>

/* ---- Start-up ------------------------------------------------------------ */

/* The program: 0 after a normal quit; the process ends with status 1 when
 * the emulation cannot start or the start-up refuses to go on. */
int LorvoMain(int argc, char **argv);

/* The application's own resource file, kept right after MaxApplZone. */
extern SInt16 g_appResFile;

/* Set from 'vers' 1: the stage byte (128 release), the region code, and the
 * ellipsis and bullet characters of that region. */
extern UInt8 g_stage;
extern SInt16 g_countryCode;
extern UInt8 g_ellipses;
extern UInt8 g_bullet;

/* The classic Toolbox start-up, the shell's lists, the environment probe
 * and the version resource; once, before any other shell call. */
void SqInit();
/* Reads 'vers' 1 into the four globals above. */
void SqReadVersion();
/* Reads STR# 1 item 1 into g_versionLorvo and 'WZKM' 0 into g_lorvo. */
void SqReadLorvoVersion();

/* ---- Environment --------------------------------------------------------- */

void SqEnvironInit();
Boolean SqEnvCorrect();
void SqEnvGetDragRect(Rect *rect);
GrafPtr SqEnvGetMainScreenPort();
SInt16 SqEnvGetMenuBarHeight();
Boolean SqEnvHasColor();
Boolean SqEnvMacSmall();
Boolean SqEnvDragManagerPresent();
Boolean SqEnvTEFeatureFlag();
void SqCalculateAppearanceVersion(Boolean on);

/* ---- Windows and dialogs ----------------------------------------------- */

typedef void (*SqDisposeProc)();
typedef void (*SqMouseProc)(Point *local, UInt32 when, EventModifiers modifiers);
typedef void (*SqKeyProc)(SInt16 character, EventModifiers modifiers, std::uintptr_t message, UInt32 when);
typedef void (*SqUpdateProc)(UInt8 resized);
typedef void (*SqActivateProc)(WindowPtr window, Boolean active);
typedef void (*SqCloseProc)(EventModifiers modifiers);
typedef void (*SqIdleProc)();
typedef void (*SqDialogEventProc)(SInt16 item, EventRecord *event);

/* One registered window or dialog. */
struct wExtRec {
    WindowPtr window;
    SqDisposeProc dispose;
    SqMouseProc mouse;
    SqKeyProc key;
    SqUpdateProc update;
    SqActivateProc activate;
    SqCloseProc close;
    SqIdleProc idle;
    SqDialogEventProc dialogEvent;
    UInt32 spare;          /* always 0 */
    Rect grow;             /* min height, min width, max height, max width */
    UInt8 resized;
    UInt8 frontOnly;
    UInt8 updateOnSize;
};
typedef wExtRec *wExtPtr;
typedef wExtPtr *wExt;

void SqWindowsInit();
void SqAddWindow(WindowPtr window, SqMouseProc mouse, SqKeyProc key, SqUpdateProc update, SqCloseProc close,
                 SqDisposeProc dispose, SqIdleProc idle, Boolean frontOnly);
void SqAddDialog(DialogPtr dialog, SqDialogEventProc eventProc, SqCloseProc close, SqDisposeProc dispose);
void SqRmveWind(WindowPtr window);
void SqSetGrow(WindowPtr window, const Rect *limits);
void SqSetIdle(WindowPtr window, SqIdleProc idle, Boolean frontOnly);
void SqSetFUpdate(WindowPtr window, Boolean flag);
void SqSSetEventProc(wExt record, SqDialogEventProc proc);
wExt GetWDHandler(WindowPtr window);
wExt GetWHandler(WindowPtr window);
SqDialogEventProc GetDialogEventProcPtr(WindowPtr window);
Boolean SqSIsFront(wExt record);
Boolean SqSFrontOnly(wExt record);
void SqSSetPort(wExt record);
SqKeyProc SqSGetKey(wExt record);
SqMouseProc SqSGetMouse(wExt record);
SqIdleProc SqSGetIdle(wExt record);
/* Walks the records, newest first; the first non-zero result stops it. */
typedef std::intptr_t (*SqFenetreProc)(wExt record);
std::intptr_t SqSParcoursFenetre(SqFenetreProc callback);

void SqShowWindow(WindowPtr window);
void SqHideWindow(WindowPtr window);
void SqCloseWindow(WindowPtr window);
void SqSelectWindow(WindowPtr window);
void SqDisposeWindow(WindowPtr window);
void SqMoveWindow(WindowPtr window, SInt16 h, SInt16 v);
void SqDragWindow(WindowPtr window, const EventRecord *event);
void SqGetWindowPortRect(Rect *rect, WindowPtr window);
void SqDisposeDialog(DialogPtr dialog);
WindowPtr SqFrontWindow();
void SqGetWindowBoundsRect(Rect *out, WindowPtr window);
/* The window's port rectangle in global coordinates: the rectangle that
 * makes a window of the same place and size (the bounds form above holds
 * a size less 16 in its bottom and right instead). */
Rect SqGetWindowGlobalRect(WindowPtr window);
void SqResizeWithinBoundsRect(Rect *rect);
/* The same fit for sides that come from outside (a file) and may lie
 * anywhere: computed in 64 bits, and the fitted rectangle made a Rect
 * (without a screen, each side held within a coordinate's range). */
Rect SqFitWithinBounds(std::int64_t top, std::int64_t left, std::int64_t bottom, std::int64_t right);
void SqDoGrow(wExt record, WindowPtr window, Point where);
void SqDoZoom(wExt record, WindowPtr window, SInt16 part);
void SqDoClose(wExt record, const EventRecord *event);
void SqDoUpdate(wExt record);
void SqDoActivate(wExt record, Boolean active);
/* Writes the window list on the console, front to back; one window. */
void SqWiTrace();
void SqWiTraceOne(WindowPtr window);
/* Copies the 16 by 16 one-bit image of 'SICN' id to (h, v) of the current
 * port in the mode; nothing when the resource is missing. */
void SqDrawSICN(BitMap *bits, SInt16 id, SInt16 h, SInt16 v, SInt16 mode);

/* ---- Background tasks and the main loop ---------------------------------- */

struct SqBackgroundRec {
    SqTacheProc proc;
    Str255 name;
    SInt16 counter;        /* 0 to 50; hot above 5 */
};
typedef SqBackgroundRec *SqBackgroundPtr;
typedef SqBackgroundPtr *SqBackground;

enum : SInt16 { kSqTacheChaude = 5, kSqTacheMax = 50, kSqPassesMax = 30 };

void SqAddBackground(SqTacheProc proc);
void SqSetBackground(SqTacheProc proc);
void SqMain();
/* One pass of the main loop; the quit flag. */
Boolean SqMainStep();
void SqFinDeProgramme();
void SqUnEvenement();
SInt16 SqGetNbClic();
void SqSystemTask();
Boolean SqTestAndDrag();
void SqSetFiltre(Boolean off);
void SqSetEventMask(UInt16 mask);
UInt16 SqGetEventMask();
void SqSetDlogMask(UInt16 mask);
UInt16 SqGetDlogMask();
/* The command-period flag of the current pass. */
Boolean SqCommandPeriod();
/* The shell's handling of one event, as the loop gives it: the filter, then
 * the dispatcher. */
void SqDispatchEvent(EventRecord *event);
void SqDoSuspend();
void SqDoResume();

/* ---- Menus ----------------------------------------------------------------- */

typedef void (*SqDoMenuProc)(SInt16 item, EventRecord *event);
typedef void (*SqClobberProc)(MenuHandle menu);
typedef void (*SqAdjustProc)(MenuHandle menu, EventRecord *event);
typedef void (*SqAboutProc)(EventRecord *event);

struct SqMenuRec {
    MenuHandle menu;
    SInt16 menuID;
    SqDoMenuProc doMenu;
    SqClobberProc clobber;
    SqAdjustProc adjust;
    std::intptr_t refCon;
};
typedef SqMenuRec *SqMenuPtr;
typedef SqMenuPtr *SqMenu;

void SqMenusInit();
void SqAddMenu(MenuHandle menu, SqAdjustProc adjust, SqDoMenuProc doMenu, SqClobberProc clobber);
void SqAddMenuH(MenuHandle menu, SqAdjustProc adjust, SqDoMenuProc doMenu, SqClobberProc clobber);
void SqApple(SInt16 menuID, SqAboutProc about);
void SqRmveMenu(MenuHandle menu);
void SqDoMenuClobber(MenuHandle menu);
void SqSetMenuRfCon(MenuHandle menu, std::intptr_t value);
std::intptr_t SqGetMenuCourRfCon();
MenuHandle SqGetMenuCour();
SInt16 SqGetMenuItem(MenuHandle menu, ConstStr255Param text);
MenuHandle SqGetAppleMenu();
/* Every adjust procedure, in registration order, with the event. */
void SqAdjustMenus(EventRecord *event);
/* Hands a choice (menu ID in the high word, item in the low) to its menu's
 * do-procedure; false when no record has that ID. */
Boolean SqDoMenuChoice(SInt32 choice, EventRecord *event);

/* ---- Dialog conventions ----------------------------------------------------- */

void SqResAlert(SInt16 strListID, SInt16 index1, SInt16 index2);
/* True when a dialog in front took the Edit menu's item. */
Boolean SqDlDoMenuEdit(SInt16 item);
/* Brackets a dialog or a dialog-like window: the menus are adjusted to its
 * level. */
void SqBeginDialog(SInt16 level);
void SqEndDialog();

/* ---- Dialog widgets' fonts --------------------------------------------------- */

void DiInit();
SInt16 DiGetListFontID();
SInt16 DiGetListFontSize();

#endif
