/* The List Manager: the handlers of the _Pack0 selectors, LDEF 0 and the
 * scroll bars' action routine. */
#ifndef LORVO_UI_LIST_H
#define LORVO_UI_LIST_H

#include <mac/Controls.h>
#include <mac/Lists.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

void lg_package_lactivate(Boolean act, ListHandle l);
SInt16 lg_package_laddcolumn(SInt16 count, SInt16 colNum, ListHandle l);
SInt16 lg_package_laddrow(SInt16 count, SInt16 rowNum, ListHandle l);
void lg_package_laddtocell(const void *dataPtr, SInt16 dataLen, Cell cell, ListHandle l);
void lg_package_lautoscroll(ListHandle l);
void lg_package_lcellsize(Point cSize, ListHandle l);
Boolean lg_package_lclick(Point pt, EventModifiers modifiers, ListHandle l);
void lg_package_lclrcell(Cell cell, ListHandle l);
void lg_package_ldelcolumn(SInt16 count, SInt16 colNum, ListHandle l);
void lg_package_ldelrow(SInt16 count, SInt16 rowNum, ListHandle l);
void lg_package_ldispose(ListHandle l);
void lg_package_lsetdrawingmode(Boolean drawIt, ListHandle l);
void lg_package_ldraw(Cell cell, ListHandle l);
void lg_package_lgetcelldatalocation(SInt16 *offset, SInt16 *len, Cell cell, ListHandle l);
void lg_package_lgetcell(void *dataPtr, SInt16 *dataLen, Cell cell, ListHandle l);
Boolean lg_package_lgetselect(Boolean next, Cell *cell, ListHandle l);
Cell lg_package_llastclick(ListHandle l);
ListHandle lg_package_lnew(const Rect *rView, const Rect *dataBounds, Point cSize, SInt16 theProc, WindowPtr theWindow,
                           Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz, Boolean scrollVert);
Boolean lg_package_lnextcell(Boolean hNext, Boolean vNext, Cell *cell, ListHandle l);
void lg_package_lrect(Rect *cellRect, Cell cell, ListHandle l);
void lg_package_lscroll(SInt16 dCols, SInt16 dRows, ListHandle l);
Boolean lg_package_lsearch(const void *dataPtr, SInt16 dataLen, ListSearchUPP searchProc, Cell *cell, ListHandle l);
void lg_package_lsetcell(const void *dataPtr, SInt16 dataLen, Cell cell, ListHandle l);
void lg_package_lsetselect(Boolean setIt, Cell cell, ListHandle l);
void lg_package_lsize(SInt16 listWidth, SInt16 listHeight, ListHandle l);
void lg_package_lupdate(RgnHandle theRgn, ListHandle l);

/* LDEF 0: text cells. */
void lg_package_ldef0(SInt16 message, Boolean selected, Rect *cellRect, Cell *cell, SInt16 dataOffset,
                      SInt16 dataLen, ListHandle l);
/* For list definitions: a cell highlighted in the highlight colour, and a
 * drawn cell finished, greyed over when it cannot be chosen (never
 * highlighted then) or else highlighted when selected. */
void lg_list_hilite_cell(const Rect *r);
void lg_list_finish_cell(const Rect *r, bool dimmed, bool selected);
/* The action routine of a list's own scroll bars. */
void lg_package_listscrollactionproc(ControlHandle c, SInt16 part);

#endif
