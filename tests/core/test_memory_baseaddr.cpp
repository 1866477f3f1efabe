/* DisposePtr tells QuickDraw to forget the pointer as a pixel base address:
 * its entry in the drawable table goes, its drawable (a real X pixmap of
 * the X back end, on the private display) is freed and the bridge's cache
 * forgets it; any other pointer leaves the table alone. */
#include "tests/common/x_display_support.h"
#include "tests/core/test_memory_support.h"

#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Checks what disposing of a pointer does to the drawable table, the one-entry cache and the
// pixmaps behind them. SetUp makes two 8 by 8 drawables and an empty table; a test files them
// under pointers with enter, plants a cache entry by hand, disposes, then reads back through entry
// and freed. The X server is the judge of what was freed, so the display must stay open until
// TearDown has finished with the drawables.
class MemoryBaseAddrTest : public lorvo_test::MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        ASSERT_TRUE(lorvo_test::x_display_open());
        for (auto &d : drawables_) {
            d = lg_shape_pixmap_drawable(8, 8, static_cast<SInt16>(lorvo_test::x_display_depth()));
            ASSERT_NE(d, nullptr);
            // The id is kept apart from the drawable: once the drawable is freed its memory cannot
            // be read, while the id can still be put to the server.
            xids_.push_back(lg_shape_drawable_xid(d));
        }
        lg_qd_drawable_table = lg_ht_new("i", "@", 16);
        ASSERT_NE(lg_qd_drawable_table, nullptr);
    }
    void TearDown() override
    {
        lg_ht_free(lg_qd_drawable_table);
        lg_qd_drawable_table = nullptr;
        // The cache may hold a drawable and the table just freed; cleared, it carries neither into
        // the next test.
        lg_qd_drawable_cache = {0, nullptr, nullptr};
        // Only drawables the server still has are freed here, since DisposePtr may have freed the
        // others already. Going by xids_.size() leaves out drawables that a SetUp stopped halfway
        // did not make.
        for (std::size_t i = 0; i < xids_.size(); ++i)
            if (lorvo_test::x_drawable_alive(xids_[i]))
                lg_shape_drawable_free(drawables_[i]);
        lorvo_test::x_display_close();
        MemoryTest::TearDown();
    }

    lg_shape_drawable *drawable(int i) { return drawables_[i]; }
    void enter(Ptr base, lg_shape_drawable *d)
    {
        lg_ht_insert_key_value(lg_qd_drawable_table, reinterpret_cast<lg_ht_key>(base), d);
    }
    lg_shape_drawable *entry(Ptr base)
    {
        return static_cast<lg_shape_drawable *>(
            lg_ht_value_for_key(lg_qd_drawable_table, reinterpret_cast<lg_ht_key>(base)));
    }
    /* Which of the two drawables' pixmaps the X server still has. */
    std::vector<int> freed()
    {
        std::vector<int> out;
        for (int i = 0; i < 2; ++i)
            if (!lorvo_test::x_drawable_alive(xids_[static_cast<std::size_t>(i)]))
                out.push_back(i);
        return out;
    }
    lg_shape_drawable *drawables_[2] = {};
    std::vector<std::uintptr_t> xids_;
};

TEST_F(MemoryBaseAddrTest, DisposePtrForgetsItsDrawable)
{
    Ptr pixels = NewPtr(256);
    Ptr other = NewPtr(256);
    enter(pixels, drawable(0));
    enter(other, drawable(1));
    lg_qd_drawable_cache = {reinterpret_cast<std::uintptr_t>(pixels), drawable(0), lg_qd_drawable_table};

    DisposePtr(pixels);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(freed(), (std::vector<int>{0}));
    EXPECT_EQ(entry(pixels), nullptr);
    EXPECT_EQ(lg_qd_drawable_cache.base, 0u) << "the cache held that address";
    EXPECT_EQ(lg_qd_drawable_cache.drawable, nullptr);
    EXPECT_EQ(entry(other), drawable(1)) << "the other entry stays";

    lg_qd_drawable_cache = {reinterpret_cast<std::uintptr_t>(other), drawable(1), lg_qd_drawable_table};
    Ptr plain = NewPtr(16);
    DisposePtr(plain);
    EXPECT_EQ(freed(), (std::vector<int>{0})) << "a pointer that is no pixel base";
    EXPECT_EQ(lg_qd_drawable_cache.drawable, drawable(1)) << "the cache keeps another address";
    EXPECT_EQ(entry(other), drawable(1));

    /* A refused DisposePtr does not reach QuickDraw. */
    DisposePtr(other + 8);
    // other + 8 lies inside a live block but does not start one, so the call ends with memWZErr
    // and the table keeps its entry.
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(entry(other), drawable(1));

    DisposePtr(other);
    EXPECT_EQ(freed(), (std::vector<int>{0, 1}));
    EXPECT_EQ(lg_qd_drawable_cache.base, 0u);
}

TEST_F(MemoryBaseAddrTest, WithoutATableNothingHappens)
{
    lg_ht_free(lg_qd_drawable_table);
    lg_qd_drawable_table = nullptr;
    Ptr p = NewPtr(16);
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_TRUE(freed().empty());
    // TearDown hands the global to lg_ht_free, so a table is put back for it.
    lg_qd_drawable_table = lg_ht_new("i", "@", 16);
}

} // namespace
