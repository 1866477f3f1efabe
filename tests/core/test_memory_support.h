/* Shared by the Memory Manager suites: start-up before every test, the trap
 * tables and the current zone put back after it, and the ways to look at a
 * block that the Toolbox calls do not show. */
#ifndef LORVO_TESTS_CORE_TEST_MEMORY_SUPPORT_H
#define LORVO_TESTS_CORE_TEST_MEMORY_SUPPORT_H

#include "tests/traps/trap_test_support.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace lorvo_test {

class MemoryTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(lg_memory_globals_initialised());
        saved_zone_ = TheZone;
        saved_mmu32_ = MMU32Bit;
        MemErr = 0;
    }
    void TearDown() override
    {
        TheZone = saved_zone_;
        MMU32Bit = saved_mmu32_;
        TrapTablesTest::TearDown();
    }

    THz saved_zone_ = nullptr;
    UInt8 saved_mmu32_ = 0;
};

inline BlockHeader *block_of(Handle h)
{
    return reinterpret_cast<BlockHeader *>(*h - sizeof(BlockHeader));
}

inline BlockHeader *block_of(Ptr p)
{
    return reinterpret_cast<BlockHeader *>(p - sizeof(BlockHeader));
}

inline MasterPointer *master_of(Handle h)
{
    return reinterpret_cast<MasterPointer *>(h);
}

constexpr OSType four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<OSType>(static_cast<UInt8>(s[3]));
}

/* A zone's free-space counter, which FreeMem hides below 16 MB. */
inline SInt32 counter_of(THz zone)
{
    return zone->zcbFree;
}

} // namespace lorvo_test

#endif
