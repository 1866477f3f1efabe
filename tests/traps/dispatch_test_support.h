/* The rows that the suites check against each other, expanded once: the
 * census of every selector dispatcher, the entry-point rows of every family,
 * and the signatures of the selector entry points whose rows a dispatcher
 * must unpack. */
#ifndef LORVO_TESTS_TRAPS_DISPATCH_TEST_SUPPORT_H
#define LORVO_TESTS_TRAPS_DISPATCH_TEST_SUPPORT_H

#include "toolbox/traps/dispatch.h"

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace lorvo_test {

/* ---- Dispatchers ----------------------------------------------------------- */

/* Every selector dispatcher, as its rows give it, in trap-word order. Valid
 * once the tests run (the rows are built before main). */
std::span<const lg::dispatcher_info> all_dispatchers();

/* The dispatcher of a trap word; nullptr when the word has none. */
const lg::dispatcher_info *find_dispatcher(UInt16 word);

/* The dispatchers of the given words, in that order; a word without one is
 * a failure of the calling test and is left out. */
std::vector<lg::dispatcher_info> dispatchers_of(std::initializer_list<UInt16> words);

/* ---- Entry-point rows ------------------------------------------------------ */

enum class EntryShape { Trap, Selector, SelectorBlock, ParamBlock, FSSelector };

struct EntryRow {
    const char *file; /* the family's row file, "Files.def" */
    const char *name;
    unsigned word;
    unsigned long selector; /* 0 for a trap or a parameter-block call */
    EntryShape shape;
};

/* Every row of every family's row file. */
std::span<const EntryRow> entry_rows();

/* The rows of the given families only, in their files' order. */
std::vector<EntryRow> entry_rows_of(std::initializer_list<std::string_view> files);

/* A selector entry point (either dispatcher form, or a file call through
 * _FSDispatch) with the signature its block is laid out for, as
 * lg::signature_name writes it; a file call passes its parameter block. */
struct SelectorEntry {
    const char *file;
    const char *name;
    UInt16 word;
    UInt32 selector;
    EntryShape shape;
    const char *signature;
};

/* The selector entry points of the given families. The families a suite
 * may name: AppleEvents, ColorPicker, Dialogs, DiskInit, Drag, Editions,
 * Files, Folders, Fonts, Icons, Aliases, Lists, Memory, Printing, Processes,
 * QDOffscreen, Quickdraw, Sound, StandardFile, TextEdit; any other is a
 * failure of the calling test. */
std::vector<SelectorEntry> selector_entries_of(std::initializer_list<std::string_view> files);

} // namespace lorvo_test

#endif
