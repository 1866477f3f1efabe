/* What the print dialogs share: their items read and written by number,
 * the version text and its rule, numbers typed into fields, the filter of
 * the digit fields, and the dialogs' places on the screen. */
#ifndef LORVO_PRINT_PRINT_DIALOGS_H
#define LORVO_PRINT_PRINT_DIALOGS_H

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Memory.h>
#include <mac/Printing.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lg_print_dlg {

inline constexpr SInt16 kTextsID = -8163;
inline constexpr SInt16 kGeneralAlert = -16411;
inline constexpr UInt16 kFileDestination = 0x0004;
inline constexpr UInt16 kColourJob = 0x0008;
inline constexpr UInt16 kPageSizeListFlag = 0x0200;

/* The dialog record of a print dialog from its window (its reference
 * constant holds it). */
TPPrDlg record_of(DialogPtr d);

Handle item_handle(DialogPtr d, SInt16 item);
Rect item_rect(DialogPtr d, SInt16 item);
ControlHandle item_control(DialogPtr d, SInt16 item);
/* A field's whole text (TextEdit holds more than 255 characters). */
std::string field_text(DialogPtr d, SInt16 item);
void set_field_text(DialogPtr d, SInt16 item, const std::string &text);
void select_field(DialogPtr d, SInt16 item);
void set_value(DialogPtr d, SInt16 item, SInt16 value);
SInt16 value_of(DialogPtr d, SInt16 item);
/* Item on among a group of radio buttons, the others off. */
void choose_radio(DialogPtr d, SInt16 first, SInt16 last, SInt16 on);
void enable_control(DialogPtr d, SInt16 item, bool enabled);
void set_user_item(DialogPtr d, SInt16 item, void (*proc)(DialogPtr, SInt16));
/* Redraws a user item now. */
void redraw_item(DialogPtr d, SInt16 item);

/* A field holding a whole number: the number, or nothing when the field is
 * empty, holds anything but digits or does not fit in 16 bits. */
std::optional<SInt16> field_number(DialogPtr d, SInt16 item);

/* The user item of the driver's version: 'STR ' -8157 in 9-point type and
 * a double rule under the items before it. */
void draw_version(DialogPtr d, SInt16 item);
/* A text of the print dialogs ('STR#' -8163). */
std::string text(SInt16 index);
/* A string as a Pascal string, clamped to 255 characters. */
void to_pstring(const std::string &s, Str255 out);

/* The standard filter with window dragging runs before each dialog's own:
 * its answer wins, and a click in the close box answers cancelItem. */
bool standard_filter(DialogPtr d, EventRecord *event, SInt16 *itemHit, SInt16 cancelItem);

/* The digit filter: in a field of digits, a key that is neither an
 * editing key nor typed with Command is refused (a beep and a hit on the
 * field) unless it is a digit and the field has room for it. Answers
 * whether the event was taken. */
bool digit_key_filter(DialogPtr d, EventRecord *event, SInt16 *itemHit, SInt16 field, SInt16 limit);

/* Moves a dialog that is not shown yet to the middle of the main screen
 * (a third of the way down). */
void centre(DialogPtr d);

/* While it lives, the given dialog is the GUI layer's modal window (nil:
 * none, for an alert that the call itself makes); the one before comes
 * back at its end. */
class ModalScope {
public:
    explicit ModalScope(DialogPtr d);
    ~ModalScope();
    ModalScope(const ModalScope &) = delete;
    ModalScope &operator=(const ModalScope &) = delete;

private:
    std::intptr_t saved_;
};

/* A dialog run inside another: while it lives, its filter is registered
 * with the Dialog Manager, it is shown and it is the modal window. */
class NestedDialog {
public:
    NestedDialog(DialogPtr d, ModalFilterUPP filter);
    ~NestedDialog();
    NestedDialog(const NestedDialog &) = delete;
    NestedDialog &operator=(const NestedDialog &) = delete;

private:
    DialogPtr dialog_;
    ModalScope modal_;
};

/* A print dialog record with room for the dialog's own state. */
template <typename T> T *new_record()
{
    static_assert(sizeof(T) >= sizeof(TPrDlg));
    return reinterpret_cast<T *>(NewPtrClear(sizeof(T)));
}

} // namespace lg_print_dlg

/* The printer list dialog: answers whether "OK" was used (the selected
 * name is then the current printer). */
bool lg_darudivo_printer_select();
/* The 'DLOG' of the job dialog (-8191 unless changed). */
void lg_darudivo_set_print_job_dialog_resource(SInt16 dlogID);
/* The custom page size dialog: answers the index in the page-size list of
 * the entry it added or replaced, or 0 when it was cancelled. */
SInt16 lg_print_custom_size_dialog();

#endif
