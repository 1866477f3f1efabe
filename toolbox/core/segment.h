/* The Segment Loader of the emulation: the application-parameters handle,
 * GetAppParms, the start-up globals of the segment loader, and the cache
 * control of HWPrivTrap. */
#ifndef LORVO_CORE_SEGMENT_H
#define LORVO_CORE_SEGMENT_H

#include <mac/MacTypes.h>
#include <mac/SegLoad.h>

/* Globals of the segment loader that have no accessors. */
extern Str15 FinderName;
extern UInt8 LoadTrap;
extern UInt8 SegHiEnable;
extern Ptr SwitcherVars;

/* Start-up: FinderName "Finder"; AppParmHandle a new 4-byte handle with
 * message 0 and count 0 (fatal "lg_segment_init:  Out of memory." when it
 * cannot be made; one made by an earlier call is disposed of); CurPageOption
 * 0, ROM85 0x3FF, LoadTrap 0, SegHiEnable 255, SwitcherVars 0. */
void lg_segment_init();

/* Adds a document to the application parameters: sets the message, adds 1
 * to the count and appends the entry (reference number, file type, version
 * 0, name). Answers 0; when the handle cannot grow, the Memory Manager's
 * code and nothing changes; -50 for a nil name, a count that is full
 * (32767) or no parameters handle. */
OSErr lg_segment_append_appparam(SInt16 message, SInt16 refNum, OSType fileType, ConstStr255Param name);

/* The application parameters' message and count (0 and 0 without a
 * parameters handle). */
SInt16 lg_segment_appparam_count(SInt16 *message);
/* The entry at index (from 1) of the application parameters; false when
 * there is none. */
bool lg_segment_get_appparam(SInt16 index, AppFile *file);

/* GetAppParms: name := CurApName, refNum := CurApRefNum, param :=
 * AppParmHandle. */
void lg_segment_getappparms(unsigned char *apName, SInt16 *apRefNum, Handle *apParam);

/* HWPrivTrap (OS slot 0x98): argument points at the argument word (read and
 * answered in place) or at a call's block; answers 0, or -50 for a selector
 * outside 0-3 and 7:
 *   0, 2  swap the word with the instruction-cache or data-cache state;
 *   1, 3  nothing;
 *   7     serial clock: the port from bits 16-23 of the word (0 or 1; any
 *         other port answers -50), the word := port x 65536 + the port's
 *         old state, the new state := bit 0 of the word.
 * A nil argument for 0, 2 or 7 answers -50. */
OSErr lg_segment_hwprivtrap(void *argument, UInt32 selector);

/* Segments are not unloaded: the application is native code. */
void lg_segment_unloadseg(void *routineAddr);

#endif
