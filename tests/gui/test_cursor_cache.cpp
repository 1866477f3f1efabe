/* The cursor cache over the GUI cursors: the standard cursors of the
 * System file at start-up, an equal cursor found again, the hidden cursor,
 * and the cache emptied at shut-down. */
#include "tests/gui/mac_side.h"
#include "tests/gui/scrap_test_support.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/toolutils.h"
#include "toolbox/gui/gui.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace lorvo_test {
namespace {

// Drives the cache through lg_util_set_gui_cursor and watches it from two sides: the number of
// entries, and the GUI cursor the application holds at the moment, which current() reads back. The
// fixture fills the cache before each test and empties it afterwards, so every test starts from
// four entries. The cursor records come from 'CURS' resources or from an array of bytes built by
// hand.
constexpr ResType kCursor = 0x43555253; /* 'CURS' */

class CursorCacheTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(start_scrap_app("X11"));
        lg_util_cursor_init();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the cursors go before the base class takes its part down.
        lg_util_cursor_free();
        TrapTablesTest::TearDown();
    }
    static gui_cursor *current() { return reinterpret_cast<gui_cursor *>(gui_app_get(kGaCursor)); }
};

TEST_F(CursorCacheTest, TheSystemFileHoldsTheFiveStandardCursors)
{
    for (SInt16 id = 0; id <= 4; ++id) {
        Handle h = GetResource(kCursor, id);
        ASSERT_NE(h, nullptr) << id;
        EXPECT_EQ(GetHandleSize(h), static_cast<Size>(kLgCursorBytes)) << id;
    }
    EXPECT_EQ(lg_util_cursor_count(), 4u) << "0, 1, 3 and 2 are made at start-up";
}

TEST_F(CursorCacheTest, AnEqualCursorIsFoundAgain)
{
    Handle arrow = GetResource(kCursor, 0);
    ASSERT_NE(arrow, nullptr);
    lg_util_set_gui_cursor(reinterpret_cast<const Cursor *>(*arrow));
    EXPECT_EQ(lg_util_cursor_count(), 4u);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(gui_cursor_get(current(), kGkKind), 0) << "the arrow is the GUI's own shape 0";

    std::array<UInt8, kLgCursorBytes> mine{};
    // Image rows fill bytes 0 to 31, the mask 32 to 63 and the hot spot 64 to 67. The words are
    // big-endian, so byte 65 is the low byte of v.
    mine[0] = 0xF0;
    mine[32] = 0xFF;
    mine[65] = 2; /* hot spot v 2, h 4 */
    mine[67] = 4;
    lg_util_set_gui_cursor(reinterpret_cast<const Cursor *>(mine.data()));
    EXPECT_EQ(lg_util_cursor_count(), 5u);
    gui_cursor *made = current();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(gui_cursor_get(made, kGkKind), 0);
    const std::int16_t *hot = reinterpret_cast<const std::int16_t *>(gui_cursor_get(made, kGkHotSpot));
    // The GUI keeps h before v, the reverse of the record, so 2 and 4 come back as 4 and 2.
    EXPECT_EQ(hot[0], 4);
    EXPECT_EQ(hot[1], 2);
    std::array<UInt8, kLgCursorBytes> copy = mine;
    // The same bytes at another address: the match goes by contents, not by pointer.
    lg_util_set_gui_cursor(reinterpret_cast<const Cursor *>(copy.data()));
    EXPECT_EQ(lg_util_cursor_count(), 5u);
    EXPECT_EQ(current(), made);

    lg_util_set_gui_cursor(nullptr);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(gui_cursor_get(current(), kGkKind), -1) << "a hidden cursor is the invisible one";
}

TEST_F(CursorCacheTest, FreeingEmptiesTheCache)
{
    Handle plus = GetResource(kCursor, 3);
    ASSERT_NE(plus, nullptr);
    lg_util_set_gui_cursor(reinterpret_cast<const Cursor *>(*plus));
    EXPECT_EQ(gui_cursor_get(current(), kGkKind), 3);
    lg_util_cursor_free();
    EXPECT_EQ(lg_util_cursor_count(), 0u);
    EXPECT_EQ(current(), nullptr) << "the freed cursor is no longer the application's";
    lg_util_set_gui_cursor(reinterpret_cast<const Cursor *>(*plus));
    // Only the cursor asked for comes back; the four of start-up are not made again.
    EXPECT_EQ(lg_util_cursor_count(), 1u) << "made again from its bytes";
}

} // namespace
} // namespace lorvo_test
