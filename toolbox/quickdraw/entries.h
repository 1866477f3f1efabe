/* Colour table entries of the current device (SetEntries, SaveEntries,
 * RestoreEntries, ProtectEntry, ReserveEntry), the main device's table
 * kept in step with the X colormap, and the closest-entry searches of the
 * Palette Manager's colour cycling. */
#ifndef LORVO_QUICKDRAW_ENTRIES_H
#define LORVO_QUICKDRAW_ENTRIES_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

/* count is one less than the number of entries; start < 0 takes each
 * entry's index from its value. A request naming an index beyond the
 * table changes nothing (no error); one touching a protected entry
 * changes nothing and leaves -154 in QDError. */
void lg_qd_setentries(SInt16 start, SInt16 count, CSpecArray aTable);
void lg_qd_saveentries(CTabHandle srcTable, CTabHandle resultTable, ReqListRec *selection);
void lg_qd_restoreentries(CTabHandle srcTable, CTabHandle dstTable, ReqListRec *selection);
void lg_qd_protectentry(SInt16 index, Boolean protect);
void lg_qd_reserveentry(SInt16 index, Boolean reserve);

/* The closest entry by the largest component difference that is not
 * reserved (and not protected), a later entry winning ties; -1 when none. */
SInt32 lg_qd_unreserved_index4color(const RGBColor *rgb, CTabHandle ctab);
SInt32 lg_qd_unreserved_unprotected_index4color(const RGBColor *rgb, CTabHandle ctab);

#endif
