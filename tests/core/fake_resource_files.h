/* A small File Manager for the Resource Manager's tests, standing in for the
 * one that is not built yet: the trap slots of the calls the Resource
 * Manager makes are patched with handlers that keep each file as real files
 * in a temporary directory ("<name>" the data fork, "<name>.rsrc" the
 * resource fork), and the in-memory images open as read-only forks over
 * their bytes. Everything is checked as the real File Manager would: short
 * reads answer eofErr, a fork open for writing cannot be opened for writing
 * again (opWrErr with its reference number). */
#ifndef LORVO_TESTS_CORE_FAKE_RESOURCE_FILES_H
#define LORVO_TESTS_CORE_FAKE_RESOURCE_FILES_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include <string>
#include <vector>

namespace lorvo_test {

/* The volume reference number and folder of the fake's FSSpecs. */
inline constexpr SInt16 kFakeVRefNum = -7;
inline constexpr SInt32 kFakeDirID = 2;

/* Patches the slots (the caller's fixture puts the tables back) and serves
 * files from dir. Closes every fork and forgets the Finder information of an
 * earlier install. */
void fake_files_install(const std::string &dir);
/* The FSSpec of a file of the fake volume. */
FSSpec fake_spec(const std::string &name);
/* The path of a file's resource fork. */
std::string fake_fork_path(const std::string &name);
/* Writes a resource fork directly. */
void fake_write_fork(const std::string &name, const std::vector<UInt8> &bytes);
std::vector<UInt8> fake_read_fork(const std::string &name);
/* How many forks are open now. */
int fake_open_forks();
/* Makes the next read of any fork fail with err after `after` more reads
 * succeed (0: the next one fails); -1 turns it off. */
void fake_fail_reads(int after, OSErr err);

} // namespace lorvo_test

#endif
