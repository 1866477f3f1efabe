/* The File Manager's answers to the calls the managers below it make
 * beyond its traps (lg_file_calls of toolbox/core/host.h), installed before
 * main in every program that links this layer: the build makes every such
 * program take this object (lg_files_calls_installed). */
#include "toolbox/core/host.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"

namespace {

bool install()
{
    lg_file_calls calls{};
    calls.native_to_fsspec = lg_darudivo_native_to_fsspec;
    calls.open_in_memory_file = lg_darudivo_open_in_memory_file;
    calls.fork_stamp = lg_file_fork_stamp;
    calls.floppy_status = lg_floppy_status;
    lg_file_calls_install(calls);
    return true;
}

} // namespace

extern const bool lg_files_calls_installed;
const bool lg_files_calls_installed = install();
