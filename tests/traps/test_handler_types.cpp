/* Every direct entry point calls its slot's handler through a pointer of
 * the handler's own type: a call through a pointer of another function
 * type is undefined (the sanitizer's function check stops it), whatever
 * the machine makes of it. Checked for the rows of every family against
 * the handler each implemented slot names, with the types an interface
 * header gives the handler for its word (lg::handler_arg). The library
 * holds the rows to it at compile time; this shows the rows it read. */
#include "toolbox/traps/handler_types.h"

/* The interface header of every family of entry rows. */
#include "all_entry_headers.inc"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

struct Checked {
    const char *file;
    const char *name;
    bool has_handler;
    bool same_type;
};

/* The type the entry point of that word and signature calls its slot
 * through, against the handler's. */
template <UInt16 Word, typename R, typename... A>
constexpr Checked check(const char *file, const char *name)
{
    return {file, name, lg::slot_has_handler<Word>, lg::entry_matches_handler<Word, R, A...>()};
}

#undef LG_ENTRY
#undef LG_SELECTOR_ENTRY
#undef LG_SELECTOR_BLOCK_ENTRY
#undef LG_PB_ENTRY
#undef LG_FS_SELECTOR_ENTRY
#define LG_ENTRY(name, word, result, ...) check<word, result __VA_OPT__(, ) __VA_ARGS__>(LG_CENSUS_FILE, #name),
#define LG_SELECTOR_ENTRY(...)
#define LG_SELECTOR_BLOCK_ENTRY(...)
#define LG_PB_ENTRY(...)
#define LG_FS_SELECTOR_ENTRY(...)

constexpr Checked kChecked[] = {
#include "all_entry_rows.inc"
};

TEST(TrapHandlerTypes, EveryDirectEntryPointCallsItsHandlerThroughTheHandlersType)
{
    std::vector<std::string> other;
    int with_handler = 0;
    for (const Checked &c : kChecked) {
        with_handler += c.has_handler;
        if (!c.same_type)
            other.push_back(std::string(c.file) + ": " + c.name);
    }
    EXPECT_EQ(other, std::vector<std::string>{}) << "entry points calling a handler of another type";
    /* The handlers were found: most direct entry points have one. */
    EXPECT_GT(with_handler, 500);
}

} // namespace
