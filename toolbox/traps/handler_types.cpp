/* Every plain entry row of the interface headers against the handler its
 * slot names: a row whose signature is not the handler's own stops the
 * build here, naming the row, instead of a call through a pointer of
 * another type at run time. */
#include "toolbox/traps/handler_types.h"

#include "all_entry_headers.inc"

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY
#define LG_ENTRY(name, word, result, ...)                                              \
    static_assert(lg::entry_matches_handler<word, result __VA_OPT__(, ) __VA_ARGS__>(), \
                  #name " (" LG_CENSUS_FILE ") calls its slot's handler through another type");
#define LG_SELECTOR_ENTRY(...)
#define LG_SELECTOR_BLOCK_ENTRY(...)
#define LG_PB_ENTRY(...)
#define LG_FS_SELECTOR_ENTRY(...)

#include "all_entry_rows.inc"
