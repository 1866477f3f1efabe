/* The census of the trap slots and of the entry-point rows: which slots are
 * implemented, what they are called, which handler each names, what the
 * tables hold, and that every entry point lands on a slot that knows it. */
#include "tests/common/test_support.h"
#include "tests/traps/dispatch_test_support.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/startup.h"
#include "toolbox/traps/trap_frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* ---- The implemented slots, as the frame's definition gives them ------ */

const char kImplementedOSSlots[] =
    "0x0-0x36, 0x39-0x4D, 0x50, 0x54, 0x56-0x5A, 0x5E-0x6A, 0x6C-0x6D, 0x77-0x7D, 0x82, 0x90, 0x98, 0xAD, 0xDD";
const char kImplementedToolboxSlots[] =
    "0x0-0x1, 0x3-0x14, 0x16-0x18, 0x1A-0x1D, 0x1F-0x23, 0x26-0x28, 0x2B, 0x2D-0x2E, 0x34-0x37, 0x3A-0x4B, "
    "0x4D-0x56, 0x58-0x66, 0x68-0x69, 0x6C-0x94, 0x96-0x9E, 0xA0-0xF6, 0xF8-0x125, 0x127-0x178, 0x17B-0x188, "
    "0x18B-0x1AB, 0x1AD, 0x1AF-0x1C9, 0x1CB-0x1E7, 0x1E9-0x1EA, 0x1ED-0x1EF, 0x1F2, 0x1F4-0x1F7, 0x1F9-0x201, "
    "0x203-0x21C, 0x21E-0x237, 0x239-0x246, 0x248-0x24E, 0x251-0x252, 0x261-0x266, 0x268, 0x290-0x2A3, 0x31D, "
    "0x3C9-0x3CA, 0x3ED, 0x3F2, 0x3FF";

/* The trap words whose slot holds a selector dispatcher. */
const unsigned kDispatcherWords[] = {0xA060, 0xA0DD, 0xA800, 0xA816, 0xA822, 0xA823, 0xA82B, 0xA82D, 0xA82E,
                                     0xA83D, 0xA854, 0xA88F, 0xA8B5, 0xA8FD, 0xA9E7, 0xA9E9, 0xA9EA, 0xA9ED,
                                     0xA9EE, 0xAA52, 0xAA68, 0xAAA2, 0xAAA3, 0xAB1D, 0xABC9, 0xABED, 0xABF2};

/* The managers whose handlers sit in the tables. */
const std::set<std::string> kManagers = {
    "adb",    "base",    "control", "device",  "dialog",       "event",   "file",    "font",    "gestalt",
    "icons",  "memory",  "menu",    "notification", "osutil",  "package", "palette", "process", "qd",
    "resource", "retrace", "scrap", "script",  "segment",      "sound",   "start",   "text",    "timer",
    "util",   "window"};

std::set<unsigned> parse_ranges(const char *text)
{
    std::set<unsigned> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        unsigned first = 0, last = 0;
        if (std::sscanf(item.c_str(), " %x-%x", &first, &last) == 2) {
            for (unsigned i = first; i <= last; ++i)
                out.insert(i);
        } else if (std::sscanf(item.c_str(), " %x", &first) == 1) {
            out.insert(first);
        } else {
            ADD_FAILURE() << "bad range item: " << item;
        }
    }
    return out;
}

struct TableView {
    const char *label;
    const lg_trap_slot_info *info;
    const lg_trap_proc *base;
    lg_trap_proc *const *runtime;
    const char *const *names;
    std::size_t count;
    unsigned first_word;
};

const TableView kTables[] = {
    {"OS", lg_os_slot_info, lg_os_base_traptable, &lg_os_traptable, lg_os_trap_name, kLgOSTrapCount, 0xA000},
    {"Toolbox", lg_toolbox_slot_info, lg_toolbox_base_traptable, &lg_toolbox_traptable, lg_toolbox_trap_name,
     kLgToolboxTrapCount, 0xA800},
};

using lorvo_test::lower;

std::string hex_word(unsigned word)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", word);
    return text;
}

std::string slot_label(const TableView &t, std::size_t i)
{
    return std::string(t.label) + " slot 0x" + hex_word(static_cast<unsigned>(i));
}

class TrapCensusTest : public ::testing::Test {
protected:
    void SetUp() override { lg_darudivo_pre_init(); }
};

TEST_F(TrapCensusTest, ImplementedSlotsAreExactlyTheDefinedRanges)
{
    const std::set<unsigned> expected[] = {parse_ranges(kImplementedOSSlots), parse_ranges(kImplementedToolboxSlots)};
    EXPECT_EQ(expected[0].size(), 110u);
    EXPECT_EQ(expected[1].size(), 583u);
    for (int k = 0; k < 2; ++k) {
        const TableView &t = kTables[k];
        std::set<unsigned> implemented;
        for (std::size_t i = 0; i < t.count; ++i) {
            EXPECT_EQ(t.info[i].index, i) << slot_label(t, i);
            if (t.info[i].implemented)
                implemented.insert(static_cast<unsigned>(i));
            if (t.info[i].built) {
                EXPECT_TRUE(t.info[i].implemented) << slot_label(t, i);
            }
        }
        EXPECT_EQ(implemented, expected[k]) << t.label;
    }
}

TEST_F(TrapCensusTest, NameTablesFollowTheSlotRows)
{
    for (const TableView &t : kTables) {
        std::set<std::string> seen;
        for (std::size_t i = 0; i < t.count; ++i) {
            SCOPED_TRACE(slot_label(t, i));
            EXPECT_EQ(t.names[i], t.info[i].name);
            if (t.info[i].implemented) {
                EXPECT_NE(t.names[i], nullptr) << "every implemented slot has a name";
            }
            if (!t.names[i])
                continue;
            EXPECT_GT(std::strlen(t.names[i]), 0u);
            EXPECT_TRUE(seen.insert(t.names[i]).second) << "name used twice: " << t.names[i];
            /* Traps without implementation are named with an underscore;
             * the one exception is the trap called Unimplemented itself. */
            if (!t.info[i].implemented && std::strcmp(t.names[i], "Unimplemented") != 0) {
                EXPECT_EQ(t.names[i][0], '_') << t.names[i];
            }
        }
    }
    int named[2] = {0, 0};
    for (int k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < kTables[k].count; ++i)
            named[k] += kTables[k].names[i] != nullptr;
    std::cout << "named slots: " << named[0] << " OS, " << named[1] << " Toolbox\n";
    /* The published names that the entry points and the trap rows give; the
     * other slots stay unnamed and the unimplemented-trap report says so. */
    EXPECT_EQ(static_cast<int>(kLgOSTrapCount) - named[0], 123);
    EXPECT_EQ(static_cast<int>(kLgToolboxTrapCount) - named[1], 409);

    EXPECT_STREQ(lg_toolbox_trap_name[675], "AAA3");
    EXPECT_STREQ(lg_toolbox_trap_name[1005], "ABED");
    EXPECT_STREQ(lg_toolbox_trap_name[0x9F], "Unimplemented");
    EXPECT_STREQ(lg_os_trap_name[0x00], "PBOpenSync");
    EXPECT_STREQ(lg_os_trap_name[0x60], "_FSDispatch");
    EXPECT_STREQ(lg_toolbox_trap_name[0x00], "_SoundDispatch");
    EXPECT_STREQ(lg_toolbox_trap_name[0xA7], "SetRect");
    EXPECT_STREQ(lg_toolbox_trap_name[0x3FF], "DebugStr");
}

TEST_F(TrapCensusTest, TablesHoldBuiltHandlersAndTheUnimplementedHandlerElsewhere)
{
    const lg_trap_proc unimplemented = &lg_osutil_unimplemented;
    std::ostringstream pending;
    int pending_count = 0;
    for (const TableView &t : kTables) {
        for (std::size_t i = 0; i < t.count; ++i) {
            SCOPED_TRACE(slot_label(t, i));
            if (t.info[i].built) {
                EXPECT_NE(t.base[i], unimplemented);
            } else {
                EXPECT_EQ(t.base[i], unimplemented);
            }
            EXPECT_NE(t.base[i], nullptr);
            /* Start-up copied the template and nothing has patched it. */
            EXPECT_EQ((*t.runtime)[i], t.base[i]);
            if (t.info[i].implemented && !t.info[i].built) {
                pending << (pending_count++ % 6 ? " " : "\n  ") << t.label[0] << ":" << t.names[i];
            }
        }
    }
    EXPECT_EQ(lg_toolbox_base_traptable[0x9F], unimplemented);
    EXPECT_FALSE(lg_toolbox_slot_info[0x9F].implemented);
    std::cout << pending_count << " implemented slots still pending:" << pending.str() << "\n";
}

TEST_F(TrapCensusTest, HandlersFollowTheNamingRuleAndServeOneSlotEach)
{
    std::set<std::string> handlers;
    std::set<unsigned> dispatcher_words;
    for (const TableView &t : kTables) {
        for (std::size_t i = 0; i < t.count; ++i) {
            SCOPED_TRACE(slot_label(t, i));
            const lg_trap_slot_info &info = t.info[i];
            if (!info.implemented) {
                EXPECT_EQ(info.handler, nullptr);
                continue;
            }
            ASSERT_NE(info.handler, nullptr);
            ASSERT_NE(info.name, nullptr);
            const std::string handler = info.handler;
            const std::string name = info.name;
            const unsigned word = t.first_word + static_cast<unsigned>(i);
            EXPECT_TRUE(handlers.insert(handler).second) << "handler serves two slots: " << handler;

            if (name[0] == '_' || lower(name) == hex_word(word)) {
                /* A selector dispatcher: lg_dispatch_ and its trap word. */
                EXPECT_EQ(handler, "lg_dispatch_" + hex_word(word));
                dispatcher_words.insert(word);
                continue;
            }
            std::string call = name;
            std::string suffix;
            const bool pb_sync = name.rfind("PB", 0) == 0 && name.size() > 6 &&
                                 name.compare(name.size() - 4, 4, "Sync") == 0;
            if (pb_sync) {
                call = name.substr(0, name.size() - 4);
                suffix = "trap";
            }
            const std::string tail = "_" + lower(call) + suffix;
            ASSERT_GT(handler.size(), tail.size() + 3) << handler;
            EXPECT_EQ(handler.compare(0, 3, "lg_"), 0) << handler;
            EXPECT_EQ(handler.compare(handler.size() - tail.size(), tail.size(), tail), 0)
                << handler << " does not end in " << tail;
            const std::string manager = handler.substr(3, handler.size() - tail.size() - 3);
            EXPECT_EQ(kManagers.count(manager), 1u) << "unknown manager " << manager << " in " << handler;
            if (pb_sync) {
                EXPECT_TRUE(manager == "file" || manager == "device") << handler;
            }
        }
    }
    EXPECT_EQ(dispatcher_words, std::set<unsigned>(std::begin(kDispatcherWords), std::end(kDispatcherWords)));
}

/* ---- What is left pending ------------------------------------------- */

/* A row of the slot list or of a dispatcher's row file, as its text gives
 * it: the file (relative to the folder of the trap tables), the handler and
 * the state. */
struct TextRow {
    std::string file;
    std::string handler;
    std::string state;
};

std::string trimmed(const std::string &s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    const std::size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

/* The fields of a row "MACRO(a, b, c, ...)" that its first line holds (a
 * long selector row goes on over the next lines). */
std::vector<std::string> row_fields(const std::string &line)
{
    std::vector<std::string> out;
    const std::size_t open = line.find('(');
    if (open == std::string::npos)
        return out;
    const std::size_t close = line.rfind(')');
    const std::size_t end = close == std::string::npos || close < open ? line.size() : close;
    std::stringstream in(line.substr(open + 1, end - open - 1));
    std::string field;
    while (std::getline(in, field, ','))
        out.push_back(trimmed(field));
    return out;
}

/* Every slot row and selector row of the folder's text, in file order; a
 * row that cannot be read is a row with an empty state. */
std::vector<TextRow> text_rows(const std::string &folder)
{
    std::vector<std::string> files = {"trap_slots.def"};
    std::vector<std::string> dispatch;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(folder + "/dispatch", ec))
        if (e.path().extension() == ".def" && e.path().filename() != "all.def")
            dispatch.push_back("dispatch/" + e.path().filename().string());
    std::sort(dispatch.begin(), dispatch.end());
    files.insert(files.end(), dispatch.begin(), dispatch.end());

    std::vector<TextRow> rows;
    for (const std::string &file : files) {
        std::ifstream in(folder + "/" + file);
        if (!in) {
            rows.push_back({file, "(unreadable file)", ""});
            continue;
        }
        std::string line;
        while (std::getline(in, line)) {
            const std::string t = trimmed(line);
            const bool slot = t.rfind("LG_OS_SLOT(", 0) == 0 || t.rfind("LG_TB_SLOT(", 0) == 0;
            const bool selector = t.rfind("LG_SELECTOR(", 0) == 0;
            if (!slot && !selector)
                continue;
            const std::vector<std::string> f = row_fields(t);
            /* A slot: index, name, handler, state; a selector: selector,
             * handler, state, result, arguments. */
            const std::size_t handler = slot ? 2 : 1, state = slot ? 3 : 2;
            if (f.size() <= state) {
                rows.push_back({file, t, ""});
                continue;
            }
            rows.push_back({file, f[handler], f[state]});
        }
    }
    return rows;
}

/* What the folder's rows leave undone: each pending row, and each row
 * whose state is none of BUILT, PENDING, NONE. */
std::vector<std::string> census_faults(const std::string &folder)
{
    std::vector<std::string> out;
    for (const TextRow &r : text_rows(folder)) {
        if (r.state == "PENDING")
            out.push_back(r.file + ": " + r.handler + " is pending");
        else if (r.state != "BUILT" && r.state != "PENDING" && r.state != "NONE")
            out.push_back(r.file + ": unreadable row " + r.handler);
    }
    return out;
}

/* The files of stops ("pending.cpp", "pending_ui.h" ...) under the folder,
 * relative to it; build trees (a CMakeCache.txt at their top) and hidden
 * folders are not the source. */
std::vector<std::string> pending_files(const std::string &folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::path &p = it->path();
        const std::string name = p.filename().string();
        if (it->is_directory(ec)) {
            if (name[0] == '.' || fs::exists(p / "CMakeCache.txt", ec))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = p.extension().string();
        if (name.rfind("pending", 0) == 0 && (ext == ".cpp" || ext == ".h"))
            out.push_back(fs::relative(p, folder, ec).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

const std::string kTrapFolder = std::string(LORVO_SOURCE_DIR) + "/toolbox/traps";

TEST_F(TrapCensusTest, NoRowIsPending)
{
    EXPECT_EQ(census_faults(kTrapFolder), std::vector<std::string>{});
    /* The text read is the text built: each row's state is the one the
     * tables and the dispatchers' census were expanded with. */
    std::map<std::string, std::string> by_handler;
    int slot_rows = 0, left = 0;
    for (const TextRow &r : text_rows(kTrapFolder)) {
        if (r.file == "trap_slots.def")
            ++slot_rows;
        if (r.handler != "NONE")
            by_handler[r.handler] = r.state;
        left += r.state == "PENDING";
    }
    EXPECT_EQ(slot_rows, static_cast<int>(kLgOSTrapCount + kLgToolboxTrapCount));
    EXPECT_EQ(left, 0);
    for (const TableView &t : kTables)
        for (std::size_t i = 0; i < t.count; ++i)
            if (t.info[i].implemented) {
                SCOPED_TRACE(slot_label(t, i));
                EXPECT_EQ(by_handler[t.info[i].handler], t.info[i].built ? "BUILT" : "PENDING");
            }
    int selectors = 0;
    for (const lg::dispatcher_info &d : lorvo_test::all_dispatchers())
        for (std::size_t i = 1; i < d.count; ++i, ++selectors)
            EXPECT_EQ(by_handler[d.rows[i].handler], d.rows[i].built ? "BUILT" : "PENDING") << d.rows[i].handler;
    EXPECT_GT(selectors, 0);
}

/* The row of the handler in the text with its state BUILT changed to the
 * given one; false when the text has no such row. */
bool restate(std::string &text, const std::string &handler, const std::string &state)
{
    const std::size_t at = text.find(" " + handler + ",");
    if (at == std::string::npos)
        return false;
    const std::size_t built = text.find("BUILT", at);
    if (built == std::string::npos || built > text.find('\n', at))
        return false;
    text.replace(built, 5, state);
    return true;
}

/* A copy of the rows with one change: the census names exactly the row
 * that became pending, wherever it is, a slot row or a selector row, an
 * old one or one added. */
TEST_F(TrapCensusTest, ARowTurnedOrAddedPendingFailsTheCensus)
{
    namespace fs = std::filesystem;
    const struct {
        const char *file;
        const char *handler; /* its row restated; nullptr: a row added */
        const char *state;
        const char *fault;
    } cases[] = {
        {"trap_slots.def", "lg_qd_setrect", "PENDING", "trap_slots.def: lg_qd_setrect is pending"},
        {"trap_slots.def", "lg_palette_initpalettes", "PENDING", "trap_slots.def: lg_palette_initpalettes is pending"},
        {"dispatch/a8fd.def", "lg_print_prstlinit", "PENDING", "dispatch/a8fd.def: lg_print_prstlinit is pending"},
        {"dispatch/aaa2.def", nullptr, "PENDING", "dispatch/aaa2.def: lg_palette_newcall is pending"},
        {"dispatch/a8fd.def", "lg_print_prjobinit", "BUILD", "dispatch/a8fd.def: unreadable row"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        lorvo_test::TempDir dir;
        fs::copy(kTrapFolder + "/trap_slots.def", dir.file("trap_slots.def"));
        fs::copy(kTrapFolder + "/dispatch", dir.file("dispatch"));
        ASSERT_EQ(census_faults(dir.path()), std::vector<std::string>{}) << "the copy is as clean as the tree";
        std::string text = lorvo_test::read_file(dir.file(c.file));
        if (c.handler) {
            ASSERT_TRUE(restate(text, c.handler, c.state)) << c.handler;
        } else {
            const std::size_t end = text.rfind("LG_DISPATCHER_END");
            ASSERT_NE(end, std::string::npos);
            text.insert(end, "LG_SELECTOR(0x0604, lg_palette_newcall, " + std::string(c.state) + ", void, SInt16)\n");
        }
        lorvo_test::write_file(dir.file(c.file), text);
        const std::vector<std::string> faults = census_faults(dir.path());
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
    }
}

TEST_F(TrapCensusTest, NoFileOfStopsIsLeftInTheTree)
{
    EXPECT_EQ(pending_files(LORVO_SOURCE_DIR), std::vector<std::string>{});
    /* The search finds one where it is, and not in a build tree. */
    lorvo_test::TempDir dir;
    std::filesystem::create_directories(dir.file("editor/shell"));
    std::filesystem::create_directories(dir.file("build/editor/shell"));
    lorvo_test::write_file(dir.file("build/CMakeCache.txt"), "");
    lorvo_test::write_file(dir.file("build/editor/shell/pending.cpp"), "");
    lorvo_test::write_file(dir.file("editor/shell/graphwin.cpp"), "");
    EXPECT_EQ(pending_files(dir.path()), std::vector<std::string>{});
    lorvo_test::write_file(dir.file("editor/shell/pending.cpp"), "");
    EXPECT_EQ(pending_files(dir.path()), std::vector<std::string>{"editor/shell/pending.cpp"});
}

/* ---- Entry-point rows ------------------------------------------------ */

using lorvo_test::EntryRow;
using lorvo_test::EntryShape;

TEST_F(TrapCensusTest, EveryEntryPointReachesASlotThatKnowsIt)
{
    std::set<std::string> files;
    for (const EntryRow &row : lorvo_test::entry_rows()) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.name);
        files.insert(row.file);
        ASSERT_GE(row.word, 0xA000u);
        ASSERT_LE(row.word, 0xABFFu);
        const bool toolbox = (row.word & kLgTrapToolboxBit) != 0;
        const TableView &t = kTables[toolbox ? 1 : 0];
        const std::size_t index = row.word & (toolbox ? kLgToolboxSlotMask : kLgOSSlotMask);
        const lg_trap_slot_info &info = t.info[index];
        /* The wide, fixed-point and matrix package (0xABC2) is the one trap
         * that has neither an implementation nor a published name: its calls
         * stop with the report for an unnamed trap. */
        if (row.word != 0xABC2) {
            EXPECT_TRUE(info.implemented || info.name) << slot_label(t, index) << " neither implemented nor named";
        }
        switch (row.shape) {
        case EntryShape::ParamBlock:
            EXPECT_FALSE(toolbox) << "parameter-block calls are OS traps";
            break;
        case EntryShape::FSSelector:
            EXPECT_FALSE(toolbox);
            EXPECT_EQ(index, 0x60u) << "file calls through _FSDispatch";
            break;
        case EntryShape::Selector:
        case EntryShape::SelectorBlock:
            if (info.implemented) {
                EXPECT_EQ(std::string(info.handler).rfind("lg_dispatch_", 0), 0u)
                    << "a selector call needs a dispatcher in " << slot_label(t, index);
            }
            break;
        case EntryShape::Trap:
            break;
        }
    }
    /* The rows of these families exist; a lost file would shrink the census
     * without failing it otherwise. */
    for (const char *family : {"OSUtils.def", "Memory.def", "Quickdraw.def"})
        EXPECT_EQ(files.count(family), 1u) << family;
}

TEST_F(TrapCensusTest, NoTwoEntryRowsDisagree)
{
    std::map<std::string, const EntryRow *> by_name;
    for (const EntryRow &row : lorvo_test::entry_rows()) {
        auto [it, fresh] = by_name.emplace(row.name, &row);
        if (fresh)
            continue;
        const EntryRow &other = *it->second;
        EXPECT_TRUE(other.word == row.word && other.selector == row.selector && other.shape == row.shape)
            << row.name << " in " << row.file << " and " << other.file;
    }
    /* One word, one slot: aliases share a word, never a name. */
    std::map<std::pair<unsigned, unsigned long>, std::vector<std::string>> by_call;
    for (const EntryRow &row : lorvo_test::entry_rows())
        by_call[{row.word, row.selector}].push_back(row.name);
    EXPECT_EQ(by_call.at({0xA746, 0}), (std::vector<std::string>{"GetToolTrapAddress", "GetToolboxTrapAddress"}));
    EXPECT_EQ(by_call.at({0xA647, 0}), (std::vector<std::string>{"SetToolTrapAddress", "SetToolboxTrapAddress"}));
}

} // namespace
