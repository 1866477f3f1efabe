/* The widgets of the editor's dialog-like windows: a scrolling text field
 * over TextEdit, a one-column list with type-ahead over the List Manager,
 * and push buttons. Each takes the window's events from its owner and
 * answers a small code, so that the owner decides what Tab, Enter, Escape
 * and Return mean. */
#ifndef LORVO_EDITOR_SHELL_DITE_H
#define LORVO_EDITOR_SHELL_DITE_H

#include <mac/Controls.h>
#include <mac/Fonts.h>
#include <mac/Lists.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include <cstdint>

/* What a widget answers to a key. */
enum : SInt16 {
    kDiKeyHandled = 1,      /* the widget took the key */
    kDiKeyHelp = 2,         /* Help, after a beep */
    kDiKeyNoWidget = 3,
    kDiKeyTab = 4,
    kDiKeyShiftTab = 5,
    kDiKeyEnter = 6,
    kDiKeyEscape = 7,
    kDiKeyReturn = 8,       /* in a list, or a multi-line field after inserting it */
    kDiKeyOptionTab = 9,
    kDiKeyControlEnter = 10,
};

/* A field holds fewer characters than this. */
enum : SInt32 { kDiTECapacite = 32000 };

/* One text field: a non-relocatable zeroed record. */
struct DiTERec {
    WindowPtr window;
    TEHandle te;
    ControlHandle vScroll;      /* null when absent */
    ControlHandle hScroll;
    Rect frame;                 /* the rectangle given at creation */
    Rect insets;                /* top, left, bottom, right */
    SInt16 nbScrollBars;        /* 0, 1 vertical, 2 vertical and horizontal */
    UInt8 modifiable;
    UInt8 oneLine;
    UInt8 insertAtEnd;
    UInt8 multiStyled;
};
typedef DiTERec *DiTE;

struct DiTEParam {
    UInt8 multiStyled;
    SInt16 nbScrollBars;
    SInt16 font;
    Style face;
    SInt16 size;
};

/* Not styled, no scroll bar, the small font, plain, the small size. */
void DiTEInitParam(DiTEParam *param);
DiTE DiTENew(WindowPtr window, const Rect *frame, const DiTEParam *param);
void DiTEDispose(DiTE *field);
/* The key codes above; 3 for a null field. */
SInt16 DiTEKeyDown(DiTE field, SInt16 character, EventModifiers modifiers);
/* The same for a field of a dialog, where Return presses the default
 * button as Enter does unless the field breaks lines with it. */
SInt16 DiTEDialogKeyDown(DiTE field, SInt16 character, EventModifiers modifiers);
/* 0, or 1 on error. */
SInt16 DiTEClick(DiTE field, Point where, UInt32 when, EventModifiers modifiers);
/* True when the active field took the Edit menu's item. */
Boolean DiTEDiDoMenuEdit(SInt16 item);
void DiTEAdjustTEScrollBars(DiTE field, Boolean resized);
void DiTEResize(DiTE field, const Rect *frame);
void DiTEActivate(DiTE field, Boolean on);
void DiTEDrawBorder(DiTE field, Boolean focused);
void DiTEUpdate(DiTE field);
void DiTEIdle(DiTE field);
/* Whether the point lies in the active field's text area. */
Boolean DiIsOnActiveTE(Point where);
void DiTESetModifEnable(DiTE field, Boolean on);
void DiTESetOneLine(DiTE field, Boolean on);
void DiTESetInsertAtEnd(DiTE field, Boolean on);
/* The field's TextEdit record; null for a null field. Inline: the model's
 * console reads it without the rest of the widgets. */
inline TEHandle DiTEGetTE(DiTE field)
{
    return field ? field->te : nullptr;
}
Boolean DiTEGetMultiStyled(DiTE field);
/* The field that has the focus, in any window; null when none. */
DiTE DiTEGetActive();
void DiTEGetRect(DiTE field, Rect *frame);

/* The codes every widget gives first: Help, Tab, Enter, Escape; 1 for any
 * other key. */
SInt16 DiCommonKeyDown(SInt16 character, EventModifiers modifiers);

/* One list: a non-relocatable zeroed record. */
struct DiListRec {
    WindowPtr window;
    Rect frame;
    ListHandle list;
    UInt8 singleSelection;
    SInt16 lastSelected;        /* 1-based, 0 none */
};
typedef DiListRec *DiList;

DiList DiListNew(WindowPtr window, const Rect *frame, Boolean singleSelection);
void DiListDispose(DiList *list);
SInt16 DiListKeyDown(DiList list, SInt16 character, EventModifiers modifiers, std::uintptr_t message, UInt32 when);
/* 1 handled, 3 double click, 2 error. */
SInt16 DiListClick(DiList list, Point where, UInt32 when, EventModifiers modifiers);
void DiListSelectItem(DiList list, SInt16 item);
/* Adds a row at the end holding the name, and moves the cell to the next row. */
void DiListAddName(ConstStr255Param name, DiList list, Cell *cell);
void DiListResize(DiList list, const Rect *frame);
void DiListActivate(DiList list, Boolean on);
void DiListDrawBorder(DiList list, Boolean active, Boolean focused);
void DiListReDraw(DiList list);
ListHandle DiListGetListHandle(DiList list);
SInt16 DiListGetlastSelectedItem(DiList list);

/* Push buttons; a button's reference value names it. */
ControlHandle DiButtonNew(WindowPtr window, const Rect *frame, ConstStr255Param title, Boolean isDefault);
/* The reference value of the button released on, else 0. */
SRefCon DiButtonClick(WindowPtr window, Point where, UInt32 when, EventModifiers modifiers);
/* Flashes the window's first button of that reference value. */
void DiButtonClickSimul(WindowPtr window, SRefCon reference);
void DiButtonDrawBorder(ControlHandle control, Boolean active, Boolean enabled);
/* Tracks the mouse until release; true, after a flash, when released inside. */
Boolean DiTRClick(const Rect *rect);
void DiDrawText(SInt16 h, SInt16 v, const char *text);
void DiDrawSeparator(SInt16 style, SInt16 hStart, SInt16 vStart, SInt16 hEnd, SInt16 vEnd);
void DiActivate(WindowPtr window, Boolean on);
SInt16 DiGetLeading(SInt16 font, SInt16 size);
SInt16 DiGetFontID(ConstStr255Param name);

#endif
