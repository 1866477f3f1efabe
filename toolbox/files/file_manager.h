/* The File Manager above the file-system switch: the generic layer that
 * keeps the FCB, VCB and working-directory tables consistent, the default
 * volume, start-up and drives, the preference volumes, the application list
 * and the floppy drive. The trap handlers are declared in file_traps.h. */
#ifndef LORVO_FILES_FILE_MANAGER_H
#define LORVO_FILES_FILE_MANAGER_H

#include "toolbox/files/fs_records.h"

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include <cstdio>

/* ---- Shared small helpers ------------------------------------------------- */

/* A four-character code from its text. */
constexpr OSType lg_file_four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8 | static_cast<OSType>(static_cast<unsigned char>(s[3]));
}

/* The emulation's own creator, and the types of its preference files. */
constexpr OSType kLgFileCreator = lg_file_four_cc("LRVO");
constexpr OSType kLgFileTypeVolumes = lg_file_four_cc("VOLS");
constexpr OSType kLgFileTypeApps = lg_file_four_cc("TEXT");

/* Catalog attribute bits (ioFlAttrib). */
enum : UInt8 {
    kLgAttrLocked = 0x01,
    kLgAttrResourceOpen = 0x04,
    kLgAttrDataOpen = 0x08,
    kLgAttrDirectory = 0x10,
    kLgAttrOpen = 0x80,
};
/* A folder whose items may not be changed. */
enum : UInt8 { kLgAttrInhibited = 0x04 };
enum : OSErr { kLgAccessDenied = -5000 };

/* Copies a Pascal string into a buffer of capacity bytes (length byte
 * included), cut to fit. */
void lg_file_pstr_copy(StringPtr out, ConstStr255Param in, std::size_t capacity);

/* ---- The default volume ---------------------------------------------------- */

extern SInt16 lg_file_default_vrefnum;
extern SInt32 lg_file_default_dirid;

/* ---- Generic layer ---------------------------------------------------------- */

OSErr lg_file_pb_get_volume_info(VCB **vcb, ConstStr255Param name, SInt16 vrefnum, SInt16 index);
/* The drive of a VCB: vcbDrvNum, or while off line the negated vcbDRefNum. */
lg_drive *lg_file_drive_of_vcb(const VCB *vcb);

OSErr lg_file_pb_open(const FSSpec *spec, SInt8 permission, SInt16 *refnum, UInt8 resource);
OSErr lg_file_pb_close(SInt16 refnum);
OSErr lg_file_pb_read(SInt16 refnum, void *buffer, SInt32 count, SInt16 posmode, SInt32 *position, SInt32 *actual);
OSErr lg_file_pb_write(SInt16 refnum, const void *buffer, SInt32 count, SInt16 posmode, SInt32 *position,
                       SInt32 *actual);
OSErr lg_file_pb_get_eof(SInt16 refnum, SInt32 *eof);
OSErr lg_file_pb_set_eof(SInt16 refnum, SInt32 eof);
OSErr lg_file_pb_get_file_position(SInt16 refnum, SInt32 *mark);
OSErr lg_file_pb_set_file_position(SInt16 refnum, SInt16 posmode, SInt32 offset, SInt32 *mark);
OSErr lg_file_pb_allocate(SInt16 refnum, SInt32 count, SInt32 *actual);
OSErr lg_file_pb_allocate_contiguous(SInt16 refnum, SInt32 count, SInt32 *actual);
OSErr lg_file_pb_flush_file(SInt16 refnum);
OSErr lg_file_pb_lock_range(SInt16 refnum);
OSErr lg_file_pb_unlock_range(SInt16 refnum);

OSErr lg_file_pb_create(const FSSpec *spec);
OSErr lg_file_pb_dir_create(const FSSpec *spec, SInt32 *dirid);
OSErr lg_file_pb_delete(const FSSpec *spec);
OSErr lg_file_pb_rename(const FSSpec *spec, ConstStr255Param new_name);
OSErr lg_file_pb_catalog_move(const FSSpec *spec, const FSSpec *destination);
OSErr lg_file_pb_get_catalog_info(const FSSpec *spec, SInt16 index, int all_items, CInfoPBRec *info);
OSErr lg_file_pb_set_catalog_info(const FSSpec *spec, const CInfoPBRec *info);
OSErr lg_file_pb_set_file_lock(const FSSpec *spec);
OSErr lg_file_pb_reset_file_lock(const FSSpec *spec);
OSErr lg_file_pb_exchange_files(const FSSpec *spec1, const FSSpec *spec2);
OSErr lg_file_pb_catalog_search(CSParam *pb);

OSErr lg_file_pb_unmount_volume(ConstStr255Param name, SInt16 vrefnum);
OSErr lg_file_pb_flush_volume(ConstStr255Param name, SInt16 vrefnum);
OSErr lg_file_pb_offline(ConstStr255Param name, SInt16 vrefnum);
OSErr lg_file_pb_eject(ConstStr255Param name, SInt16 vrefnum);
void lg_file_pb_eject_vols();
OSErr lg_file_pb_set_volume_info(ConstStr255Param name, SInt16 vrefnum, ConstStr255Param new_name, UInt32 created,
                                 UInt32 modified, UInt32 backup);
OSErr lg_file_pb_open_working_dir(const FSSpec *spec, UInt32 owner, SInt16 *wdrefnum);
OSErr lg_file_pb_close_working_dir(SInt16 wdrefnum);
/* By index (above 0; *vrefnum and *owner filter when nonzero) or by number. */
OSErr lg_file_pb_get_working_dir_info(SInt16 index, SInt16 *wdrefnum, SInt16 *vrefnum, SInt32 *dirid,
                                      SInt32 *owner);
OSErr lg_file_pb_get_fcb_info(FCB **fcb, SInt16 vrefnum, SInt16 *refnum, SInt16 index);

/* ---- FSSpecs ------------------------------------------------------------------ */

OSErr lg_file_pb_pmsp_fsspec(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, FSSpec *spec);
/* The volume's name, then the parent folders down to the item, each
 * followed by ':' but for the item itself. */
OSErr lg_file_make_full_mac_path(const FSSpec *spec, StringPtr path);

/* ---- Start-up, drives and volumes --------------------------------------------- */

OSErr lg_file_initfs();
void lg_file_mount_path_volumes();
OSErr lg_file_drive(const char *path, SInt16 *drive_number, const foreign_vector *table);
OSErr lg_file_format_drive(SInt16 drive_number);
OSErr lg_file_zero_drive(SInt16 drive_number, ConstStr255Param name);
lg_drive *lg_file_get_drive(SInt16 drive_number);
UInt8 *lg_file_get_drive_status(SInt16 drive_number);
SInt16 lg_file_vrefnum_for_drive(SInt16 drive_number);
SInt16 lg_file_drive_for_vrefnum(SInt16 vrefnum);
const char *lg_file_volume_default_format(SInt16 drive_number, const char *value);
OSErr lg_darudivo_force_fstat(const FSSpec *spec);
OSErr lg_file_override_lock_mount(SInt16 drive_number);
void lg_file_scan_for_media();
void lg_file_gui_open(const char *path);
OSErr lg_file_badmount(UInt32 error_and_drive);
/* The dialogs of a diskette without a volume: eject, ignore (both 1), or
 * format it under a name asked for and mount it (the mount's result). */
OSErr lg_file_badmount_dialog(SInt16 drive_number, OSErr error);
/* Asks for a volume name (at most 27 characters, no ':'), starting from
 * name; true with the name when one was given. */
Boolean lg_file_get_new_volume_name(StringPtr name);
/* The next number of a file opened from memory (counts down from -100). */
extern SInt32 lg_file_memory_file_number;
/* The boot volume's VCB, else the first mounted one; null when none is. */
VCB *lg_file_boot_vcb();

/* Preference volumes (the HotlistVolumes file). */
void lg_file_pref_vols_mount_all();
void lg_file_pref_vols_add_vol(SInt16 vrefnum);
void lg_file_pref_vols_remove_vol(SInt16 vrefnum);

/* ---- The application list ------------------------------------------------------------ */

/* One application: its signature and its full Macintosh path. The list is
 * in ascending order of signature. */
struct lg_file_app_entry {
    OSType signature;
    StringPtr path;
    lg_file_app_entry *next;
};

void lg_file_add_app_to_list(lg_file_app_entry **list, OSType signature, ConstStr255Param path);
/* Removes the first entry whose path ends in the name. */
void lg_file_remove_app_from_list(lg_file_app_entry **list, ConstStr255Param name);
void lg_file_dispose_app_list(lg_file_app_entry **list);
/* The list of the program, read from DarudivoApps on first use. */
lg_file_app_entry **lg_file_app_list();
/* Drops the list so that the next use reads DarudivoApps again. */
void lg_file_forget_app_list();
/* Adds the entries of DarudivoApps to the list; writes the list into it. */
OSErr lg_file_read_appl_file(lg_file_app_entry **list);
OSErr lg_file_write_appl_file(const lg_file_app_entry *list);
/* The signature in the application's last 'BNDL', 0 when none. */
OSType lg_file_get_sig_from_app_file(const FSSpec *spec);
/* An application by path, or by file name through the list; on other
 * volumes when its own is gone; else the user is asked. */
OSErr lg_file_find_application(ConstStr255Param text, FSSpec *spec, OSType signature);
/* What follows the user's choice of a file: a document is added to the
 * launch and its application found; an application is recorded. */
OSErr lg_file_take_app_choice(const FSSpec *chosen, int print, FSSpec *application);
Boolean lg_file_get_app_from_user(FSSpec *application, int open_or_print, OSType signature, int print);
Boolean lg_file_dt_get_execution_app(FSSpec *application, OSType signature);
/* The choice of the application (or of a document to open or print):
 * the Standard File dialog with the prompt, the filter and the hook below;
 * false when cancelled. */
bool lg_file_app_dialog(ConstStr255Param prompt, FSSpec *chosen);
SInt16 lg_file_appfiledlghook(SInt16 item, void *dialog);
/* The choice dialog's file filter (true hides the file) and the state it
 * filters by. */
Boolean lg_file_appfilefilter(CInfoPBPtr pb);
extern OSType lg_file_wanted_signature;
extern bool lg_file_open_or_print_mode;

/* ---- Other volumes ----------------------------------------------------------------------- */

/* The item seen from the mounted volume whose root holds it deepest: its
 * parent folder there, and that volume. */
OSErr lg_file_find_alternate_to_desktop(FSSpec *spec, SInt32 *dirid, SInt16 *vrefnum);
/* As lg_file_find_alternate_to_desktop, but only among the volumes already
 * mounted: fnfErr when none holds the item, and nothing is mounted. */
OSErr lg_file_find_enclosing_volume(FSSpec *spec, SInt32 *dirid, SInt16 *vrefnum);

/* ---- Floppy ----------------------------------------------------------------------- */

void lg_floppy_init();
OSErr lg_floppy_format(const char *path);
OSErr lg_floppy_eject(const char *path);
std::FILE *lg_floppy_open(const char *path, const char *mode);

#endif
