/* The Scrap Manager: the desk scrap in memory and in the file "Clipboard"
 * of the boot volume's Preferences folder, and the calls through which the X selections of the
 * GUI layer read and change it. No X types here. */
#ifndef LORVO_GUI_SCRAP_H
#define LORVO_GUI_SCRAP_H

#include <mac/Files.h>
#include <mac/Scrap.h>

/* The handlers of the Scrap Manager's traps (Toolbox slots 0x1F9-0x1FE). */
ScrapStuffPtr lg_scrap_infoscrap();
SInt32 lg_scrap_unloadscrap();
SInt32 lg_scrap_loadscrap();
SInt32 lg_scrap_zeroscrap();
SInt32 lg_scrap_getscrap(Handle dest, ResType type, SInt32 *offset);
SInt32 lg_scrap_putscrap(SInt32 length, ResType type, const void *source);

/* Where the scrap file is: "Clipboard" in the boot volume's Preferences
 * folder (made when missing), else in its System Folder; an error when the
 * boot volume has neither. */
OSErr lg_scrap_file_spec(FSSpec *spec);

/* The scrap's contents changed behind the application's back. */
void lg_scrap_update_scrap_info();

/* For the GUI side. set_data stores length bytes under type (replacing an
 * entry of that type), or with a nil type replaces the whole scrap; it
 * answers the Memory Manager's error. get_data finds the first entry of
 * type (nil: the whole scrap) and answers its address and length, or nil
 * and 0; the address is good until the scrap next changes. scrap_changed
 * empties the scrap without changing scrapCount (another client took the
 * clipboard). */
OSErr lg_scrap_gui_set_data(const ResType *type, const void *data, SInt32 length);
void lg_scrap_gui_get_data(const ResType *type, const void **data, SInt32 *length);
void lg_scrap_gui_scrap_changed();

/* The entries of scrap data (type, 32-bit big-endian length, data, zero
 * padding to four bytes): the offset of the first entry of type within
 * the size bytes at data, or -1. An entry whose length passes the end of
 * the data ends the walk: nothing of it is taken. */
SInt32 lg_scrap_find_entry(const UInt8 *data, SInt32 size, ResType type, SInt32 *length);

#endif
