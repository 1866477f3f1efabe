/* Every direct entry point calls its slot's handler through a pointer of
 * the handler's own type: a call through a pointer of another function
 * type is undefined (the sanitizer's function check stops it), whatever
 * the machine makes of it. Checked for the rows of every family against
 * the handler each implemented slot names, with the types an interface
 * header gives the handler for its word (lg::handler_arg). */
#include "toolbox/traps/trap_handlers.h"

#include <mac/Aliases.h>
#include <mac/AppleEvents.h>
#include <mac/ColorPicker.h>
#include <mac/Controls.h>
#include <mac/Devices.h>
#include <mac/Dialogs.h>
#include <mac/DiskInit.h>
#include <mac/Drag.h>
#include <mac/Editions.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/FixMath.h>
#include <mac/Folders.h>
#include <mac/Fonts.h>
#include <mac/Gestalt.h>
#include <mac/Icons.h>
#include <mac/ImageCompression.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/PictUtils.h>
#include <mac/Printing.h>
#include <mac/Processes.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Retrace.h>
#include <mac/SANE.h>
#include <mac/Scrap.h>
#include <mac/Script.h>
#include <mac/SegLoad.h>
#include <mac/Sound.h>
#include <mac/StandardFile.h>
#include <mac/Start.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>
#include <mac/Timer.h>
#include <mac/Traps.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

/* The handler's type of each implemented slot, void for the others. */
template <unsigned Index>
struct os_handler {
    using type = void;
};
template <unsigned Index>
struct toolbox_handler {
    using type = void;
};
#define LG_HANDLER_TYPE_BUILT(table, index, handler) \
    template <>                                      \
    struct table<index> {                            \
        using type = decltype(&handler);             \
    };
#define LG_HANDLER_TYPE_PENDING(table, index, handler)
#define LG_HANDLER_TYPE_NONE(table, index, handler)
#define LG_OS_SLOT(index, name, handler, state) LG_HANDLER_TYPE_##state(os_handler, index, handler)
#define LG_TB_SLOT(index, name, handler, state) LG_HANDLER_TYPE_##state(toolbox_handler, index, handler)
#include "toolbox/traps/trap_slots.def"
#undef LG_OS_SLOT
#undef LG_TB_SLOT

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
    using Handler = std::conditional_t<(Word & kLgTrapToolboxBit) != 0,
                                       typename toolbox_handler<Word & kLgToolboxSlotMask>::type,
                                       typename os_handler<Word & kLgOSSlotMask>::type>;
    if constexpr (std::is_void_v<Handler>)
        return {file, name, false, true};
    else
        return {file, name, true,
                std::is_same_v<Handler, R (*)(typename lg::handler_arg<Word, A>::type...)>};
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
