/* The Dialog Manager's own records: the native item list that a dialog
 * keeps, its conversion from the big-endian 'DITL' form, the parameter
 * strings, the filter stack and the pieces that the alerts share. */
#ifndef LORVO_UI_DIALOG_INTERNAL_H
#define LORVO_UI_DIALOG_INTERNAL_H

#include <mac/Dialogs.h>
#include <mac/MacTypes.h>

#include <cstddef>

/* One item of a dialog, native: handle is the item's object (a control,
 * a text handle, an icon or picture handle, or a user item's procedure),
 * pointer-sized. rect is always the item's true rectangle; a hidden item
 * keeps it and sets hidden, and the shifted rectangle of the published
 * representation is made only where an application reads it. */
struct LgDialogItem {
    Handle handle;
    Rect rect;
    UInt8 type;
    UInt8 length;
    Boolean hidden;
    UInt8 data[255];
};

/* The item list a dialog's items handle holds: the count minus one, as in
 * the resource, then the items. Its size is lg_ditl_size (count). */
struct LgItemList {
    SInt16 countMinusOne;
    LgDialogItem items[1];
};

constexpr std::size_t kLgItemListHeader = offsetof(LgItemList, items);
constexpr Size lg_ditl_size(SInt32 count)
{
    return static_cast<Size>(kLgItemListHeader + static_cast<std::size_t>(count) * sizeof(LgDialogItem));
}

/* Shifts that mark a hidden item in its published rectangle. */
constexpr SInt16 kLgHiddenShift = 16384;

/* The base item type without the disable bit. */
inline UInt8 lg_item_kind(UInt8 type)
{
    return static_cast<UInt8>(type & 0x7F);
}
inline bool lg_item_is_control(UInt8 type)
{
    return (type & 0x7C) == ctrlItem;
}

/* Parses size bytes of a 'DITL' resource into native items appended to
 * out (count of them returned through *count): whole items only, so an
 * item that runs past the end of the data ends the list there. The
 * handles of the parsed items are nil. Answers false only when memory
 * fails (out is then unchanged). */
bool lg_ditl_parse(const UInt8 *data, std::size_t size, LgDialogItem **out, SInt32 *count);
/* A new native item list made from 'DITL'-format data; nil on memory
 * failure. */
Handle lg_ditl_from_resource(const UInt8 *data, std::size_t size);
/* The 'DITL' form of a native list, with every handle slot written as 0;
 * nil on memory failure. */
Handle lg_ditl_to_resource(Handle items);

/* The dialog's item count (0 for a dialog without list) and an item by
 * number from 1, or nil. The list must not move while the pointer is
 * used. */
SInt32 lg_dialog_item_count(DialogPtr dlg);
LgDialogItem *lg_dialog_item(DialogPtr dlg, SInt32 n);
/* The rectangle an application sees: shifted right by 16384 when hidden
 * (16-bit arithmetic, as the published form). */
Rect lg_item_published_rect(const LgDialogItem &item);
/* Stores an item's type, object and (when rect is given) true rectangle
 * and hidden state, moving a control item's control to where it shows. */
void lg_dialog_store_item(DialogPtr dlg, SInt16 n, SInt16 type, Handle item, const Rect *rect, bool hidden);

/* The record of a dialog window. */
inline DialogPeek lg_dialog_peek(DialogPtr dlg)
{
    return reinterpret_cast<DialogPeek>(dlg);
}
/* Whether w is a window with windowKind 2. */
bool lg_is_dialog(WindowPtr w);

/* ---- Parameter strings ------------------------------------------------- */

/* The four ParamText strings (^0 to ^3) as set, nil when unset. */
Handle *lg_dialog_dastrings();
/* The text with ^0 to ^3 resolved; nil on memory failure. */
Handle lg_dialog_resolve_text_params(Handle text);
/* The same for length bytes of text into a new handle. */
Handle lg_dialog_resolve_bytes(const UInt8 *text, std::size_t length);

/* ---- Filter stack -------------------------------------------------------- */

constexpr int kLgFilterStackSize = 10;
struct LgFilterEntry {
    DialogPtr dialog;
    ModalFilterUPP filter;
    UInt8 busy;
};
/* The entries from the bottom; *top is the index of the top one (-1: the
 * stack is empty). */
LgFilterEntry *lg_dialog_filter_stack(int *top);

/* ---- Shared by dialogs and alerts ------------------------------------------ */

/* The standard filter and the dragging filter that the dispatcher and the
 * alerts hand out. */
Boolean lg_dialog_stdfilterproc(DialogPtr dlg, EventRecord *event, SInt16 *item);
Boolean lg_dialog_sfp_with_drag(DialogPtr dlg, EventRecord *event, SInt16 *item);
/* Whether the item is a button-type control item that is enabled. */
bool lg_dialog_item_enabled(DialogPtr dlg, SInt16 n);

/* The alert stage machinery: the stages word's field for the next call of
 * alert id (ANumber and ACount move on). */
UInt8 lg_alert_next_stage(SInt16 id, UInt16 stages);

#endif
