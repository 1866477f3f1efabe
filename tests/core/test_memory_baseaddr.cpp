/* DisposePtr tells QuickDraw to forget the pointer as a pixel base address:
 * its entry in the drawable table goes, its drawable is freed and the
 * bridge's cache forgets it; any other pointer leaves the table alone. */
#include "tests/core/fake_shape.h"
#include "tests/core/test_memory_support.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class MemoryBaseAddrTest : public lorvo_test::MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        fake_shape_freed.clear();
        lg_qd_drawable_table = lg_ht_new("i", "@", 16);
        ASSERT_NE(lg_qd_drawable_table, nullptr);
    }
    void TearDown() override
    {
        lg_ht_free(lg_qd_drawable_table);
        lg_qd_drawable_table = nullptr;
        lg_qd_drawable_cache = {0, nullptr};
        MemoryTest::TearDown();
    }

    /* Drawables are never looked into here: any distinct addresses do. */
    lg_shape_drawable *drawable(int i) { return reinterpret_cast<lg_shape_drawable *>(&marks_[i]); }
    void enter(Ptr base, lg_shape_drawable *d)
    {
        lg_ht_insert_key_value(lg_qd_drawable_table, reinterpret_cast<lg_ht_key>(base), d);
    }
    lg_shape_drawable *entry(Ptr base)
    {
        return static_cast<lg_shape_drawable *>(
            lg_ht_value_for_key(lg_qd_drawable_table, reinterpret_cast<lg_ht_key>(base)));
    }

    int marks_[4] = {};
};

TEST_F(MemoryBaseAddrTest, DisposePtrForgetsItsDrawable)
{
    Ptr pixels = NewPtr(256);
    Ptr other = NewPtr(256);
    enter(pixels, drawable(0));
    enter(other, drawable(1));
    lg_qd_drawable_cache = {reinterpret_cast<std::uintptr_t>(pixels), drawable(0)};

    DisposePtr(pixels);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(fake_shape_freed, (std::vector<lg_shape_drawable *>{drawable(0)}));
    EXPECT_EQ(entry(pixels), nullptr);
    EXPECT_EQ(lg_qd_drawable_cache.base, 0u) << "the cache held that address";
    EXPECT_EQ(lg_qd_drawable_cache.drawable, nullptr);
    EXPECT_EQ(entry(other), drawable(1)) << "the other entry stays";

    lg_qd_drawable_cache = {reinterpret_cast<std::uintptr_t>(other), drawable(1)};
    Ptr plain = NewPtr(16);
    DisposePtr(plain);
    EXPECT_EQ(fake_shape_freed.size(), 1u) << "a pointer that is no pixel base";
    EXPECT_EQ(lg_qd_drawable_cache.drawable, drawable(1)) << "the cache keeps another address";
    EXPECT_EQ(entry(other), drawable(1));

    /* A refused DisposePtr does not reach QuickDraw. */
    DisposePtr(other + 8);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_EQ(entry(other), drawable(1));

    DisposePtr(other);
    EXPECT_EQ(fake_shape_freed, (std::vector<lg_shape_drawable *>{drawable(0), drawable(1)}));
    EXPECT_EQ(lg_qd_drawable_cache.base, 0u);
}

TEST_F(MemoryBaseAddrTest, WithoutATableNothingHappens)
{
    lg_ht_free(lg_qd_drawable_table);
    lg_qd_drawable_table = nullptr;
    Ptr p = NewPtr(16);
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_TRUE(fake_shape_freed.empty());
    lg_qd_drawable_table = lg_ht_new("i", "@", 16);
}

} // namespace
