/* The rows expanded once for the suites: the dispatchers' census from every
 * row file, the entry-point rows from every family, and the selector entry
 * points' signatures. The headers declare every type a row names. */
#include "tests/traps/dispatch_test_support.h"

#include <mac/Aliases.h>
#include <mac/AppleEvents.h>
#include <mac/ColorPicker.h>
#include <mac/Dialogs.h>
#include <mac/DiskInit.h>
#include <mac/Drag.h>
#include <mac/Editions.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Fonts.h>
#include <mac/Icons.h>
#include <mac/ImageCompression.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/PPCToolbox.h>
#include <mac/Packages.h>
#include <mac/Palettes.h>
#include <mac/Printing.h>
#include <mac/Processes.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/SANE.h>
#include <mac/Script.h>
#include <mac/Sound.h>
#include <mac/StandardFile.h>
#include <mac/TextEdit.h>
#include <mac/Threads.h>

#include "toolbox/core/osutil.h"
#include "toolbox/core/sane.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

// The dispatcher rows are expanded twice, here at file scope and below inside an array. The mode
// tells dispatch.h how to expand them, so it must be set before the header is included and cleared
// before the next pass sets another.
#define LG_DISPATCH_MODE LG_DISPATCH_CENSUS
#include "toolbox/traps/dispatch.h"
#include "toolbox/traps/dispatch/all.def"
#undef LG_DISPATCH_MODE

namespace lorvo_test {

namespace {

// Filled before main, so a static initializer in another source file must not read it. It lives as
// long as the program, which keeps the spans and pointers handed out below valid.
const lg::dispatcher_info kDispatchers[] = {
#define LG_DISPATCH_MODE LG_DISPATCH_LIST
#include "toolbox/traps/dispatch.h"
#include "toolbox/traps/dispatch/all.def"
#undef LG_DISPATCH_MODE
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY

/* The rows of every family, each naming its file (the build generates one
 * include per row file). */
#define LG_ENTRY(name, word, ...) {LG_CENSUS_FILE, #name, word, 0, EntryShape::Trap},
// The variable arguments swallow the result and argument types, which this table does not keep.
// The values stand in the order of EntryRow's fields, and the closing comma makes each row one
// array element.
#define LG_SELECTOR_ENTRY(name, word, selector, ...) {LG_CENSUS_FILE, #name, word, selector, EntryShape::Selector},
#define LG_SELECTOR_BLOCK_ENTRY(name, word, selector, ...) \
    {LG_CENSUS_FILE, #name, word, selector, EntryShape::SelectorBlock},
// These calls have no selector, so the field is 0, as for a plain trap.
#define LG_PB_ENTRY(name, word, pbtype) {LG_CENSUS_FILE, #name, word, 0, EntryShape::ParamBlock},
#define LG_FS_SELECTOR_ENTRY(name, word, selector, pbtype) \
    {LG_CENSUS_FILE, #name, word, selector, EntryShape::FSSelector},

// The row macros must be defined before this include and undefined after it, because the signature
// table below gives the same names other bodies.
const EntryRow kEntryRows[] = {
#include "all_entry_rows.inc"
};

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY

/* The selector entry points with their signatures; a file call passes its
 * parameter block to _FSDispatch. */
#define LG_ENTRY(...)
// An empty body drops the row together with its comma, so plain traps and parameter-block calls
// leave nothing in the signature table.
#define LG_PB_ENTRY(...)
// __VA_OPT__ adds the comma only when the row has arguments. A row with result OSErr and argument
// SInt16 asks for signature_name<OSErr, SInt16>, while one with result void and no arguments asks
// for signature_name<void>.
#define LG_SELECTOR_ENTRY(name, word, selector, result, ...)                                  \
    {LG_CENSUS_FILE, #name, word, selector, EntryShape::Selector,                           \
     lg::signature_name<result __VA_OPT__(, ) __VA_ARGS__>()},
#define LG_SELECTOR_BLOCK_ENTRY(name, word, selector, result, ...)                            \
    {LG_CENSUS_FILE, #name, word, selector, EntryShape::SelectorBlock,                      \
     lg::signature_name<result __VA_OPT__(, ) __VA_ARGS__>()},
// The row names only the block's type, so the signature is built from it: a result of OSErr and
// one pointer to pbtype.
#define LG_FS_SELECTOR_ENTRY(name, word, selector, pbtype) \
    {LG_CENSUS_FILE, #name, word, selector, EntryShape::FSSelector, lg::signature_name<OSErr, pbtype *>()},

// Built on the first call and kept, so it does not depend on the order in which static objects are
// set up.
const std::vector<SelectorEntry> &signature_rows()
{
    // LG_CENSUS_FILE is set anew around each include because the row macros read it where the row
    // expands; that is how a row gets its family's name. A family not included here has no
    // signatures, even if entry_rows() holds its rows.
    static const std::vector<SelectorEntry> rows = {
#define LG_CENSUS_FILE "Aliases.def"
#include <mac/entries/Aliases.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "AppleEvents.def"
#include <mac/entries/AppleEvents.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "ColorPicker.def"
#include <mac/entries/ColorPicker.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Dialogs.def"
#include <mac/entries/Dialogs.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "DiskInit.def"
#include <mac/entries/DiskInit.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Drag.def"
#include <mac/entries/Drag.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Editions.def"
#include <mac/entries/Editions.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Files.def"
#include <mac/entries/Files.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Folders.def"
#include <mac/entries/Folders.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Fonts.def"
#include <mac/entries/Fonts.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Icons.def"
#include <mac/entries/Icons.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Lists.def"
#include <mac/entries/Lists.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Memory.def"
#include <mac/entries/Memory.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Printing.def"
#include <mac/entries/Printing.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Processes.def"
#include <mac/entries/Processes.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "QDOffscreen.def"
#include <mac/entries/QDOffscreen.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Quickdraw.def"
#include <mac/entries/Quickdraw.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "Sound.def"
#include <mac/entries/Sound.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "StandardFile.def"
#include <mac/entries/StandardFile.def>
#undef LG_CENSUS_FILE
#define LG_CENSUS_FILE "TextEdit.def"
#include <mac/entries/TextEdit.def>
#undef LG_CENSUS_FILE
    };
    return rows;
}

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY

} // namespace

std::span<const lg::dispatcher_info> all_dispatchers()
{
    return kDispatchers;
}

// Compares the whole word without masking flag bits. The result points into the shared table, so
// the caller must not free it.
const lg::dispatcher_info *find_dispatcher(UInt16 word)
{
    for (const lg::dispatcher_info &d : kDispatchers)
        if (d.word == word)
            return &d;
    return nullptr;
}

std::vector<lg::dispatcher_info> dispatchers_of(std::initializer_list<UInt16> words)
{
    std::vector<lg::dispatcher_info> out;
    for (UInt16 word : words) {
        // ADD_FAILURE does not end the loop, so one run reports each missing word. The result can
        // then be shorter than the list, and a caller should not pair the two by position.
        const lg::dispatcher_info *d = find_dispatcher(word);
        if (d)
            out.push_back(*d);
        else
            ADD_FAILURE() << "no dispatcher for 0x" << std::hex << word;
    }
    return out;
}

std::span<const EntryRow> entry_rows()
{
    return kEntryRows;
}

std::vector<EntryRow> entry_rows_of(std::initializer_list<std::string_view> files)
{
    std::vector<EntryRow> out;
    for (std::string_view file : files) {
        // The size before each file shows whether that file added rows. If the first gives 12 and
        // the second none, the size is still 12 and the second is reported.
        const std::size_t before = out.size();
        // The requested file is the outer loop, so the result follows the order of the argument.
        // The string_view compares text, not pointers, and needs the full name, such as
        // "Files.def".
        for (const EntryRow &row : kEntryRows)
            if (row.file == file)
                out.push_back(row);
        if (out.size() == before)
            ADD_FAILURE() << "no rows from " << file;
    }
    return out;
}

std::vector<SelectorEntry> selector_entries_of(std::initializer_list<std::string_view> files)
{
    std::vector<SelectorEntry> out;
    for (std::string_view file : files) {
        // Stays false for a family that signature_rows() does not include and also for one whose
        // file has no selector rows; both fail the calling test.
        bool known = false;
        for (const SelectorEntry &e : signature_rows()) {
            if (e.file != file)
                continue;
            known = true;
            // Copies the entry, but its strings are still the shared ones that the table points
            // to.
            out.push_back(e);
        }
        if (!known)
            ADD_FAILURE() << "no selector entry points read from " << file;
    }
    return out;
}

} // namespace lorvo_test
