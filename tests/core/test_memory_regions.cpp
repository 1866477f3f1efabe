/* The pieces the slabs are made of: carved out of regions advised as huge
 * pages, from the C allocator when no region can be had, and given back to
 * serve the next piece asked for. */
#include "tests/core/mapping_flags.h"
#include "tests/core/test_memory_support.h"
#include "toolbox/core/slab.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using lorvo_test::advised_huge;
using lorvo_test::mapping_flags;

bool refuse() { return false; }

struct MemoryRegionsTest : ::testing::Test {
    void TearDown() override { lg::Regions::permettre(nullptr); }
};

/* A new slab lies in a piece of 64 KB carved out of a region advised as
 * huge pages, counted as the regions' bytes. */
TEST_F(MemoryRegionsTest, SlabsLieInRegionsAdvisedAsHugePages)
{
    /* Slabs are kept for the process's life: so is this one. */
    static lg::Slabs &slabs = *new lg::Slabs(2000);
    const std::size_t before = lg::Regions::octets();
    void *b = nullptr;
    /* Blocks until one needs a new slab (the suite may run twice). */
    for (int i = 0; i < 64 && lg::Regions::octets() == before; i++) {
        b = slabs.prendre();
        ASSERT_NE(b, nullptr);
    }
    EXPECT_EQ(lg::Regions::octets(), before + lg::Regions::kPiece);
    EXPECT_TRUE(advised_huge(b)) << mapping_flags(b);
}

/* Pieces come in address order out of 2 MB regions aligned on 2 MB; when a
 * new region is refused, pieces come from the C allocator, aligned on their
 * size all the same and counted by it, not by the regions; once regions are
 * allowed again, pieces come from a new one. A piece given back, of either
 * kind, is freed or serves the next one asked for. */
TEST_F(MemoryRegionsTest, RefusedRegionsFallBackToTheCAllocatorAndPiecesGivenBackServeAgain)
{
    constexpr std::size_t kPerRegion = lg::Regions::kRegion / lg::Regions::kPiece;
    /* Enough pieces to end the current region, whatever is left of it. */
    std::vector<void *> pieces;
    for (std::size_t i = 0; i < kPerRegion; i++) {
        pieces.push_back(lg::Regions::prendre());
        ASSERT_NE(pieces.back(), nullptr);
    }
    const auto last = reinterpret_cast<std::uintptr_t>(pieces.back());
    EXPECT_EQ(last % lg::Regions::kPiece, 0u);
    for (std::size_t i = 1; i < pieces.size(); i++) {
        const auto p = reinterpret_cast<std::uintptr_t>(pieces[i]);
        const auto q = reinterpret_cast<std::uintptr_t>(pieces[i - 1]);
        /* Side by side within a region, a region's first at a 2 MB boundary. */
        EXPECT_TRUE(p == q + lg::Regions::kPiece || p % lg::Regions::kRegion == 0) << i;
    }
    /* The pieces left in the current region, then one past it. */
    std::size_t left = (lg::Regions::kRegion - (last + lg::Regions::kPiece) % lg::Regions::kRegion) %
                       lg::Regions::kRegion / lg::Regions::kPiece;
    while (left-- > 0)
        pieces.push_back(lg::Regions::prendre());
    lg::Regions::permettre(refuse);
    const std::size_t counted = lg::Regions::octets();
    void *fallback = lg::Regions::prendre();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fallback) % lg::Regions::kPiece, 0u);
    EXPECT_FALSE(advised_huge(fallback));
    EXPECT_EQ(lg::Regions::octets(), counted);
    /* A slab made now is made all the same. */
    static lg::Slabs &slabs = *new lg::Slabs(1024);
    void *b = slabs.prendre();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(advised_huge(b));
    slabs.rendre(b);
    lg::Regions::rendre(fallback);
    EXPECT_EQ(lg::Regions::octets(), counted);

    lg::Regions::permettre(nullptr);
    void *fresh = lg::Regions::prendre();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fresh) % lg::Regions::kRegion, 0u);
    EXPECT_TRUE(advised_huge(fresh));
    EXPECT_EQ(lg::Regions::octets(), counted + lg::Regions::kPiece);
    lg::Regions::rendre(fresh);
    EXPECT_EQ(lg::Regions::octets(), counted);
    EXPECT_EQ(lg::Regions::prendre(), fresh);
    EXPECT_EQ(lg::Regions::octets(), counted + lg::Regions::kPiece);
    /* The pieces stay taken, as slabs keep theirs: the suite run again
     * finds no piece given back before it. */
}

/* Handles' blocks and their master pointers lie in those regions too, in
 * the application's zone and in the temporary one, whose blocks of master
 * pointers go back to their slabs with the zone. */
class MemoryRegionsHandleTest : public lorvo_test::MemoryTest {};

TEST_F(MemoryRegionsHandleTest, HandlesAndTheirMasterPointersLieInRegions)
{
    /* Blocks given back are kept for handles of their size, whatever they
     * came from: past as many as are kept, a block is a new one. */
    std::vector<Handle> handles;
    for (int i = 0; i < 64; i++) {
        handles.push_back(NewHandle(40));
        ASSERT_NE(handles.back(), nullptr);
    }
    Handle h = handles.back();
    EXPECT_TRUE(advised_huge(*h)) << mapping_flags(*h);
    EXPECT_TRUE(advised_huge(h)) << mapping_flags(h);
    for (Handle k : handles)
        DisposeHandle(k);

    for (int round = 0; round < 2; round++) {
        OSErr err = 1;
        Handle t = TempNewHandle(16, &err);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(advised_huge(t)) << mapping_flags(t);
        TempDisposeHandle(t, &err);
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(lg_memory_temp_zone, nullptr);
    }
}

} // namespace
