/* Shared by the resource suites: forks built from a list of resources, and a
 * fixture that starts the Resource Manager over the real File Manager with a
 * small System file, and shuts it down after every test. */
#ifndef LORVO_TESTS_CORE_TEST_RESOURCE_SUPPORT_H
#define LORVO_TESTS_CORE_TEST_RESOURCE_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/core/resource_volume.h"
#include "tests/core/test_memory_support.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resource_map.h"
#include "toolbox/core/resources.h"

#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {

inline std::vector<UInt8> bytes_of(const std::string &s)
{
    return std::vector<UInt8>(s.begin(), s.end());
}

inline lg::ResFileItem item(const char (&type)[5], SInt16 id, std::vector<UInt8> data, const char *name = nullptr,
                            UInt8 attrs = 0)
{
    lg::ResFileItem it;
    it.type = four_cc(type);
    it.id = id;
    it.data = std::move(data);
    it.attrs = attrs;
    if (name) {
        it.has_name = true;
        it.name = name;
    }
    return it;
}

inline std::vector<UInt8> build_fork(const std::vector<lg::ResFileItem> &items)
{
    std::vector<UInt8> out;
    std::string error;
    EXPECT_TRUE(lg::resfile_build(items, out, &error)) << error;
    return out;
}

/* A Pascal string from text. */
inline std::vector<UInt8> pstr(const std::string &s)
{
    std::vector<UInt8> v{static_cast<UInt8>(s.size())};
    v.insert(v.end(), s.begin(), s.end());
    return v;
}

inline std::string text_of(Handle h)
{
    return std::string(*h, *h + GetHandleSize(h));
}

class ResourceTest : public MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        volume_install(dir_.path());
        ResLoad = 1;
        CurApRefNum = 0;
        volume_write_fork("System", build_fork(system_items()));
        FSSpec spec = volume_spec("System");
        const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
        ASSERT_GT(ref, 0) << ResErr;
        ASSERT_EQ(lg_resource_init_chain(ref), ref);
        sys_ = ref;
    }
    void TearDown() override
    {
        lg_resource_close_all();
        volume_remove();
        MemoryTest::TearDown();
    }
    virtual std::vector<lg::ResFileItem> system_items()
    {
        return {item("STR ", 1, pstr("system string")), item("STR#", 200, {0, 2, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'}),
                item("vers", 1, {7, 0, 0x80, 0, 0, 0, 1, '7', 1, '7'})};
    }
    /* Writes a fork and opens it; answers the reference number. */
    SInt16 open_fork(const std::string &name, const std::vector<UInt8> &fork, SInt8 permission = fsRdWrPerm)
    {
        volume_write_fork(name, fork);
        FSSpec spec = volume_spec(name);
        return FSpOpenResFile(&spec, permission);
    }

    TempDir dir_;
    SInt16 sys_ = 0;
};

} // namespace lorvo_test

#endif
