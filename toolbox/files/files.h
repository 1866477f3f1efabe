/* The File Manager's interface to the rest of the emulation. */
#ifndef LORVO_FILES_FILES_H
#define LORVO_FILES_FILES_H

/* Copies the floppy device path into path_out (kLgPathMax bytes; may be nil),
 * empty when there is no floppy device. Without probe answers 0; with probe
 * answers 1 when a diskette is present. */
int lg_floppy_status(char *path_out, int probe);

#endif
