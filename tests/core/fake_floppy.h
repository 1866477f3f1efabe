/* The fake floppy layer of the test tree. */
#ifndef LORVO_TESTS_CORE_FAKE_FLOPPY_H
#define LORVO_TESTS_CORE_FAKE_FLOPPY_H

/* A device path that canonicalization would otherwise rewrite (the "."
 * component goes), so that copying it unchanged is visible. */
constexpr char kFakeFloppyPath[] = "/dev/./fd0";

extern int fake_floppy_status_calls;

#endif
