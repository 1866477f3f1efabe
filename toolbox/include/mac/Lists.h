/* List Manager: one-column and grid lists of cells in a window, drawn by a
 * list definition procedure, with scroll bars and click tracking. Every call
 * is a selector of _Pack0. */
#ifndef LORVO_MAC_LISTS_H
#define LORVO_MAC_LISTS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* The List Manager keeps a list's record in its own layout; only handles to
 * it pass through the interface here. */
struct ListRec;
typedef ListRec *ListPtr;
typedef ListPtr *ListHandle;
typedef ListHandle ListRef;

/* A cell is named by its row (v) and column (h). */
typedef Point Cell;
typedef Rect ListBounds;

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
