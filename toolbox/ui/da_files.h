/* The work behind the two file desk accessories, apart from their dialogs:
 * the file-system error text they share, copying files and folders between
 * volumes with both forks, Finder information, dates and locks, and the
 * volume operations of File Systems (checking a typed path, adding a Unix
 * directory or a new HFS image as a volume, removing a volume, erasing an
 * HFS volume and the options of a Unix volume). */
#ifndef LORVO_UI_DA_FILES_H
#define LORVO_UI_DA_FILES_H

#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Controls.h>
#include <mac/Lists.h>
#include <mac/Menus.h>
#include <mac/MacTypes.h>

#include <cstddef>
#include <string>

struct foreign_vector;

/* ---- Shared ---------------------------------------------------------------- */

/* The string list of the file errors and the accessories' messages. */
inline constexpr SInt16 kLgDaFileErrors = -16288;
/* Its items beyond the texts of the codes. */
enum : SInt16 {
    kLgDaErrPrefix = 1,     /* "Error: " */
    kLgDaErrCopyFailed = 2, /* "Copy failed for: " */
    kLgDaErrDestLocked = 12,
    kLgDaErrSelectForInfo = 13,
    kLgDaErrSelectForAdd = 14,
};

/* The text of a file-system error: "Error: ", the code, and for a code the
 * list knows ": " and its text. A code whose bit 7 is set is taken as its
 * low byte, sign-extended, before anything else. */
void lg_device_error_string(OSErr code, StringPtr text);
/* Shows that text in the stop alert of file errors, with more text after
 * two returns when given. */
void lg_device_error_alert(OSErr code, ConstStr255Param more);
/* The filter the accessories' alerts run with: the standard one that also
 * drags and keeps the accessories' own dialogs drawn. */
ModalFilterUPP lg_device_alert_filter();

/* ---- Copy Files -------------------------------------------------------------- */

/* What a copy asks of its caller. replace: whether an existing file of the
 * name is to be replaced (nil asks the "Existing file" alert). pending: let
 * one pending update be handled during a long fork copy (nil: nothing). */
struct lg_copy_hooks {
    bool (*replace)(ConstStr255Param name, void *ref);
    void (*pending)(void *ref);
    void *ref;
};

/* The "Existing file" alert: true when the user chose to replace. */
bool lg_device_copy_ask_replace(ConstStr255Param name, void *ref);

/* Copies the file or folder (folders with everything inside, but invisible
 * entries and aliases) into the destination folder. Refused with -48: an
 * entry copied into the folder that holds it, a folder into itself or into
 * one of its own subfolders. An existing file is replaced only when the
 * hook agrees, and then whole: the new content is written beside it first
 * and exchanged, so that a failed copy leaves the old file as it was. */
OSErr lg_device_copy_entry(const FSSpec *source, SInt16 dest_vrefnum, SInt32 dest_dirid, const lg_copy_hooks *hooks);

/* The Copy Files dialog's pane record, its reference constant. The panes
 * hold volume reference numbers; a directory 1 stands for the level above
 * the volumes (the list of mounted volumes). The three names handles hold
 * Pascal strings end to end, which the lists' cells refer to by offset. */
struct LgCopyPanes {
    SInt16 sourceVRef, destVRef;
    SInt32 sourceDir, destDir;
    ListHandle sourceList, chosenList, destList;
    Handle sourceNames, chosenNames, destNames;
    MenuHandle hotlistMenu;
    ControlHandle sourcePopUp, destPopUp;
    Boolean sourceLocked, destLocked;
};
/* A cell of its lists. */
struct LgCopyEntry {
    SInt32 kind;   /* -3 a volume, -2 a folder, else the file's type */
    SInt32 number; /* a folder's directory ID, a file's catalog number, 1 for a volume */
    UInt32 name;   /* offset of the name in the list's names */
    SInt16 vref;
};

/* The Copy Files dialog's list definition (LDEF -16287, one for its three
 * lists: the list's reference constant tells which, 1 source, 2 chosen,
 * 3 destination), its user items and its filter. */
void lg_device_copyldef(SInt16 message, Boolean selected, Rect *r, Cell *cell, SInt16 offset, SInt16 len,
                        ListHandle list);
void lg_device_copyuseritemproc(DialogPtr dialog, SInt16 item);
Boolean lg_device_copymodalfilter(DialogPtr dialog, EventRecord *event, SInt16 *item);

/* ---- File Systems ------------------------------------------------------------ */

/* The longest Unix path the path field takes, and the one key it never
 * takes. */
inline constexpr std::size_t kLgDaPathMax = 1023;
inline constexpr char kLgDaPathRefused = ':';

/* Why a whole path field is refused: 0 when it is acceptable, else the item
 * of STR# -16411 that says why (9: it begins with neither '/' nor '~'; 10:
 * it is longer than the field takes; 11: it holds a ':'). */
SInt16 lg_device_check_mount_path(const std::string &whole);
enum : SInt16 { kLgDaPathNotAbsolute = 9, kLgDaPathTooLong = 10, kLgDaPathHasColon = 11 };
/* The path with a leading "~" or "~/" turned into the home directory the
 * user's environment names (HOME, when set and not empty; the password
 * database's otherwise), and "~name" into that user's; an unknown user
 * answers -36. */
OSErr lg_device_expand_home(const std::string &path, char *out);

/* A text for ParamText: cut to 255 bytes. */
void lg_device_param_text_of(const std::string &text, Str255 out);

/* A new volume's name from its path: the last component, cut to 27. */
void lg_device_new_volume_name(const std::string &path, Str255 name);

/* Adds the existing Unix directory or disk image as a volume and records
 * it in the hotlist unless it is the floppy device: its vRefNum. -55 when
 * it was mounted already (and *vrefnum is that volume). */
OSErr lg_device_add_volume(const std::string &path, SInt16 *vrefnum);
/* Makes a new volume of the kind at a path that does not exist yet (a new
 * HFS image, or a new Unix directory), names it and mounts it. Only a
 * volume of a kind other than the first is recorded in the hotlist here:
 * the first kind's volume is recorded when its options are accepted. */
OSErr lg_device_create_volume(const std::string &path, const foreign_vector *kind, ConstStr255Param name,
                              SInt16 *vrefnum);

/* Why a volume cannot be removed or erased: 0 when it can, else the item of
 * STR# -16091 (1 the system volume, 2 files in use, 5 locked). */
SInt16 lg_device_volume_refusal(SInt16 vrefnum, bool erasing);
/* Removes a volume: out of the hotlist, ejected and unmounted. Refuses the
 * boot volume and a busy one with -47 (fBsyErr) without touching them. */
OSErr lg_device_remove_volume(SInt16 vrefnum);
/* Erases an HFS volume in place under a new name and mounts it again. */
OSErr lg_device_erase_volume(SInt16 vrefnum, ConstStr255Param name, SInt16 *new_vrefnum);

/* The options of a Unix volume: the line-break flags (0x100 LF, 0x200 per
 * TEXT file, 0x400 all TEXT files) and the side-file layout ("AD",
 * "ETHERSHARE", "K-ASHARE", "PARTNER"). */
struct lg_volume_options {
    bool lf;
    int applies; /* 5 all TEXT files, 6 Unix TEXT files, 7 per TEXT file */
    char format[16];
};
OSErr lg_device_get_volume_options(SInt16 vrefnum, lg_volume_options *options);
/* Sets them and records the volume in the hotlist. */
OSErr lg_device_set_volume_options(SInt16 vrefnum, const lg_volume_options &options);

/* The File Systems dialog's list item, its filter, and the separator of
 * its options dialog. */
void lg_device_mountusritem(DialogPtr dialog, SInt16 item);
Boolean lg_device_mountfilterproc(DialogPtr dialog, EventRecord *event, SInt16 *item);
void lg_device_mountoptusritem(DialogPtr dialog, SInt16 item);

#endif
