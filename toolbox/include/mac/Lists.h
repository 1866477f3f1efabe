/* List Manager: one-column and grid lists of cells in a window, drawn by a
 * list definition procedure, with scroll bars and click tracking. Every call
 * is a selector of _Pack0. */
#ifndef LORVO_MAC_LISTS_H
#define LORVO_MAC_LISTS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <mac/Controls.h>

struct ListRec;
typedef ListRec *ListPtr;
typedef ListPtr *ListHandle;
typedef ListHandle ListRef;

/* A cell is named by its row (v) and column (h). */
typedef Point Cell;
typedef Rect ListBounds;
typedef SInt16 DataArray[32001];
typedef SInt16 *DataPtr;
typedef DataPtr *DataHandle;

/* Called on every step of click tracking; false ends the tracking. The
 * argument is the address of the mouse point (local). */
typedef Boolean (*ListClickLoopProcPtr)(Point *mouse);
typedef ListClickLoopProcPtr ListClickLoopUPP;

/* A list: the fixed fields, then one cell-array word per cell and a spare
 * one. Applications read these fields directly. */
struct ListRec {
    Rect rView;
    GrafPtr port;
    Point indent;
    Point cellSize;
    Rect visible;
    ControlHandle vScroll;
    ControlHandle hScroll;
    SInt8 selFlags;
    Boolean lActive;
    SInt8 lReserved; /* bit 0: drawing is on */
    SInt8 listFlags; /* bit 0 autoscroll horizontally, bit 1 vertically */
    UInt32 clikTime;
    Point clikLoc;
    Point mouseLoc;
    ListClickLoopUPP lClikLoop;
    Cell lastClick;
    SRefCon refCon;
    Handle listDefProc;
    Handle userHandle;
    Rect dataBounds;
    Handle cells;
    SInt16 maxIndex;
    SInt16 cellArray[1];
};

/* List definition messages. */
enum : SInt16 { lInitMsg = 0, lDrawMsg = 1, lHiliteMsg = 2, lCloseMsg = 3 };

/* A list definition procedure: (message, selected, the cell's rectangle,
 * the address of a copy of the cell, data offset, data length, list). */
typedef void (*ListDefProcPtr)(SInt16 lMessage, Boolean lSelect, Rect *lRect, Cell *lCell, SInt16 lDataOffset,
                               SInt16 lDataLen, ListHandle lHandle);

/* selFlags: how clicks select cells. */
enum : SInt8 {
    lOnlyOne = -128, /* 0x80 */
    lExtendDrag = 0x40,
    lNoDisjoint = 0x20,
    lNoExtend = 0x10,
    lNoRect = 0x08,
    lUseSense = 0x04,
    lNoNilHilite = 0x02,
};

/* LSearch's comparison: 0 when the two texts match. */
typedef SInt16 (*ListSearchProcPtr)(Ptr aPtr, Ptr bPtr, SInt16 aLen, SInt16 bLen);
typedef ListSearchProcPtr ListSearchUPP;

#include <mac/entries/Lists.def>

#endif
