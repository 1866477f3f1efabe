/* Resource files for the Resource Manager's suites on the real File
 * Manager: a temporary directory mounted as the boot volume, each file's
 * forks written and read back through the File Manager's own calls, and
 * read failures injected by a spy in the Read slot that passes every other
 * call on to the real handler. The program's in-memory images open on that
 * boot volume as they do at start-up. */
#ifndef LORVO_TESTS_CORE_RESOURCE_VOLUME_H
#define LORVO_TESTS_CORE_RESOURCE_VOLUME_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include <string>
#include <vector>

namespace lorvo_test {

/* Lets go of every volume, then mounts dir as the only (boot) volume
 * through the File Manager's start-up, with no read failure pending. The
 * caller's fixture puts the trap tables back and calls volume_remove. */
void volume_install(const std::string &dir);
/* Every volume and drive let go (the forks still open are closed first). */
void volume_remove();
/* The FSSpec of a file at the volume's root (the file may not exist). */
FSSpec volume_spec(const std::string &name);
/* Writes a whole resource fork (the file is made when missing). */
void volume_write_fork(const std::string &name, const std::vector<UInt8> &bytes);
/* A resource fork as the File Manager reads it. */
std::vector<UInt8> volume_read_fork(const std::string &name);
/* How many files the File Manager has open now (the in-memory ones too). */
int volume_open_forks();
/* The next read through the Read trap fails with err after `after` more
 * reads succeed (0: the next one fails); -1 turns it off. */
void volume_fail_reads(int after, OSErr err);

} // namespace lorvo_test

#endif
