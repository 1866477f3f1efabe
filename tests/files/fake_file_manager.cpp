/* Stands in for the HFS table, whose volumes come later: it counts the
 * recogniser's calls and fails the test on any other operation. Linked in
 * place of the library's pending table. */
#include "tests/files/files_test_support.h"

#include "toolbox/core/osutil.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace lorvo_test {

// It has external linkage so that a suite can read it. Nothing here sets it back to zero, so a
// test that wants the calls of one step compares the values before and after.
int g_hfs_recognise_calls = 0;

} // namespace lorvo_test


namespace {

// The failure is recorded before the abort so that the slot's name reaches the test output. Being
// noreturn, it lets the lambdas below declare a result type and still have no return statement.
[[noreturn]] void hfs_not_expected(const char *slot)
{
    ADD_FAILURE() << "the HFS table was asked to " << slot;
    std::abort();
}

// Counts the call and answers 0 for any path, leaving the second argument untouched.
int fake_hfs_recognise(const char *, char *)
{
    ++lorvo_test::g_hfs_recognise_calls;
    return 0;
}

} // namespace

// The entries are matched to the members of foreign_vector by position alone, so their order must
// follow the struct. The compiler catches a swap only where the signatures differ: create_file and
// create_folder take and return the same types, and exchanging them would merely report the wrong
// name. The lambdas capture nothing, which is what lets them convert to plain function pointers.
// Only the first function and the recogniser return; the others end the process.
const foreign_vector hfs_vector = {
    "HFS (Mac) File System",
    "HFS",
    []() -> OSErr { return noErr; },
    [](const FSSpec *) -> OSErr { hfs_not_expected("create_file"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("create_folder"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("delete_file"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("delete_folder"); },
    [](const FSSpec *, const FSSpec *) -> OSErr { hfs_not_expected("exchange_data"); },
    [](const FSSpec *, UInt8, SInt8, Ptr, SInt32) -> UInt32 { hfs_not_expected("file_open"); },
    [](FCB *, void *, SInt32 *) -> OSErr { hfs_not_expected("file_read"); },
    [](FCB *, const void *, SInt32 *) -> OSErr { hfs_not_expected("file_write"); },
    [](FCB *, SInt32, SInt32 *) -> OSErr { hfs_not_expected("file_allocate"); },
    [](FCB *, UInt32) -> OSErr { hfs_not_expected("file_set_eof"); },
    [](FCB *) -> OSErr { hfs_not_expected("file_flush"); },
    [](FCB *) -> OSErr { hfs_not_expected("file_close"); },
    [](const FSSpec *, UInt8) -> OSErr { hfs_not_expected("file_lock"); },
    [](const FSSpec *, StringPtr, UInt8) -> OSErr { hfs_not_expected("file_comment"); },
    [](const FSSpec *, const FSSpec *) -> OSErr { hfs_not_expected("rename_file"); },
    [](const FSSpec *, SInt16, CInfoPBRec *) -> OSErr { hfs_not_expected("get_cat_info"); },
    [](const FSSpec *, const CInfoPBRec *) -> OSErr { hfs_not_expected("set_cat_info"); },
    [](VCB *, lg_drive *, UInt8) -> OSErr { hfs_not_expected("vol_get_info"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_not_expected("vol_flush"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_not_expected("vol_unmount"); },
    [](VCB *, lg_drive *) -> OSErr { hfs_not_expected("vol_eject"); },
    [](lg_drive *) -> OSErr { hfs_not_expected("vol_unlock"); },
    [](const char *, SInt16 *) -> OSErr { hfs_not_expected("make_drive"); },
    [](const char *) -> OSErr { hfs_not_expected("format_drive"); },
    [](lg_drive *, ConstStr255Param) -> OSErr { hfs_not_expected("zero_drive"); },
    [](const FSSpec *, char *) -> OSErr { hfs_not_expected("fsspec_to_native"); },
    [](VCB *, const char *, StringPtr) -> OSErr { hfs_not_expected("make_full_path"); },
    fake_hfs_recognise,
    [](lg_drive *, const char *) -> const char * { hfs_not_expected("volume_default_format"); },
    [](const FSSpec *) -> OSErr { hfs_not_expected("force_fstat"); },
};
