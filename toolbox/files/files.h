/* The File Manager's interface to the rest of the emulation. */
#ifndef LORVO_FILES_FILES_H
#define LORVO_FILES_FILES_H

#include <mac/MacTypes.h>

#include "toolbox/core/host.h"

/* Copies the floppy device path into path_out (kLgPathMax bytes; may be nil),
 * empty when there is no floppy device. Without probe answers 0; with probe
 * answers 1 when a diskette is present. */
int lg_floppy_status(char *path_out, int probe);

/* Tells the File Manager that the fork open for writing under refnum is a
 * fork of a file that the caller has just made and that replaces nothing
 * until the caller puts it in place (a save's new file, exchanged with the
 * document when whole): a crash before that leaves only this file, and the
 * document as it was. On a Unix volume the fork's changes then go straight
 * to the file, without the copy of the whole file that guards a change to
 * an existing one and without a flush per change; its last close flushes
 * it to the disk. Answers noErr (nothing changes on other volumes),
 * rfNumErr for no open fork, wrPermErr for a fork open only for reading. */
OSErr lg_file_fork_is_new(SInt16 refnum);

/* The stamp of the fork open under refnum, with whatever the process has
 * written through it already in its file. Answers noErr only for a fork
 * held in a Unix file whose last change is old enough that any change to
 * come must show in its change time: a file system stamps a change with a
 * clock of coarse steps, and a change made within the step of the one
 * seen could carry the same time. Else an error (rfNumErr for no open
 * fork, extFSErr for a fork of another volume or kept in memory, fBsyErr
 * for a change too recent to tell apart): nothing may then be taken as
 * unchanged. */
OSErr lg_file_fork_stamp(SInt16 refnum, LgForkStamp *stamp);

#endif
