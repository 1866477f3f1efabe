/* Window Manager: creating, showing, ordering, dragging, growing, zooming
 * and updating windows, the window-manager port and the desktop region. */
#ifndef LORVO_MAC_WINDOWS_H
#define LORVO_MAC_WINDOWS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* A window pointer addresses the window's port; the Window Manager's record
 * begins with that port. The records are the Window Manager's. */
typedef GrafPtr WindowPtr;
typedef WindowPtr WindowRef;
typedef CGrafPtr CWindowPtr;
struct WindowRecord;
typedef WindowRecord *WindowPeek;
struct AuxWinRec;
typedef AuxWinRec *AuxWinPtr;
typedef AuxWinPtr *AuxWinHandle;
struct WinCTab;
typedef WinCTab *WCTabPtr;
typedef WCTabPtr *WCTabHandle;

/* The record of a window: its port (a colour port for the colour calls),
 * then the Window Manager's fields. Regions are in global coordinates. */
struct WindowRecord {
    GrafPort port;
    SInt16 windowKind;
    Boolean visible;
    Boolean hilited;
    Boolean goAwayFlag;
    Boolean spareFlag;
    RgnHandle strucRgn;
    RgnHandle contRgn;
    RgnHandle updateRgn;
    Handle windowDefProc;
    Handle dataHandle;
    StringHandle titleHandle;
    SInt16 titleWidth;
    struct ControlRecord **controlList;
    WindowPeek nextWindow;
    PicHandle windowPic;
    SRefCon refCon;
};
typedef WindowRecord CWindowRecord;
typedef CWindowRecord *CWindowPeek;

/* The zoom states of a window with a zoom box (its dataHandle). */
struct WStateData {
    Rect userState;
    Rect stdState;
};
typedef WStateData *WStateDataPtr;
typedef WStateDataPtr *WStateDataHandle;

/* A window's colour table ('wctb'): the layout of a ColorTable. */
struct WinCTab {
    SInt32 wCSeed;
    SInt16 wCReserved;
    SInt16 ctSize;
    ColorSpec ctTable[5];
};

struct gui_window;
struct lg_shape_drawable;

/* The auxiliary record of a window, on the list headed by AuxWinHead: the
 * classic fields, then what ties the window to its GUI window. */
struct AuxWinRec {
    AuxWinHandle awNext;
    WindowPtr awOwner;
    CTabHandle awCTable;
    Handle dialogCItem;
    SInt32 awFlags;
    CTabHandle awReserved;
    SRefCon awRefCon;
    UInt32 awMagic;            /* kLgAuxWinMagic */
    gui_window *awGuiWindow;   /* the GUI window that shows the window */
    SInt16 awProcID;           /* as passed to the creation call */
    lg_shape_drawable *awDrawable;
    Point awOrigin;            /* global top-left of portRect last pushed to the GUI */
    Rect awGuiRect;            /* the GUI window in device coordinates */
    UInt32 awKindFlags;        /* the GUI kind flags */
    SInt16 awScale;            /* device pixels per 72 Mac pixels */
    UInt16 awPending;          /* kLgAwMovePending, kLgAwSizePending, kLgAwGrowKnown */
    CTabHandle awOwnCTable;    /* the GUI-extended copy made for this window */
};
enum : UInt32 { kLgAuxWinMagic = 0xFEDCBA98 };
enum : UInt16 { kLgAwMovePending = 0x1, kLgAwSizePending = 0x2, kLgAwGrowKnown = 0x4 };

/* A 'WIND' resource in native layout. */
struct WindowTemplate {
    Rect boundsRect;
    SInt16 procID;
    Boolean visible;
    Boolean filler1;
    Boolean goAwayFlag;
    Boolean filler2;
    SRefCon refCon;
    Str255 title;
};
typedef WindowTemplate *WindowTPtr;
typedef WindowTPtr *WindowTHndl;

/* FindWindow's answer and the zoom parts. */
typedef SInt16 WindowPartCode;
enum : WindowPartCode {
    inDesk = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
};

/* windowKind of dialogs and of the application's own windows. */
enum : SInt16 { dialogKind = 2, userKind = 8 };

/* Window definition IDs of the standard WDEF. */
enum : SInt16 {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    noGrowDocProc = 4,
    movableDBoxProc = 5,
    zoomDocProc = 8,
    zoomNoGrow = 12,
    rDocProc = 16,
};

/* Called repeatedly while DragGrayRgn follows the mouse. */
typedef void (*DragGrayRgnProcPtr)();
typedef DragGrayRgnProcPtr DragGrayRgnUPP;

#include <mac/entries/Windows.def>

/* ---- Glue (no trap word) ------------------------------------------------ */

/* GrayRgn: the desktop region. */
RgnHandle GetGrayRgn();

#endif
