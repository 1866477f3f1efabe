#include "tests/core/fake_floppy.h"
#include "toolbox/core/base.h"

#include <gtest/gtest.h>

#include <string>

TEST(FloppyPaths, FloppyDevicePathIsCopiedUnchanged)
{
    char out[kLgPathMax];
    int calls = fake_floppy_status_calls;
    ASSERT_EQ(lg_base_canonicalize_path(kFakeFloppyPath, out), noErr);
    EXPECT_STREQ(out, kFakeFloppyPath);
    EXPECT_GT(fake_floppy_status_calls, calls);
}

TEST(FloppyPaths, OtherPathsAreStillCanonicalized)
{
    struct Case {
        std::string in, expected;
    };
    const Case cases[] = {
        /* Only exactly the device path is spared. */
        {std::string(kFakeFloppyPath) + "x", "/dev/fd0x"},
        {"/dev/fd0", "/dev/fd0"},
        {"/dev/./", "/dev"},
    };
    for (const Case &c : cases) {
        char out[kLgPathMax];
        ASSERT_EQ(lg_base_canonicalize_path(c.in.c_str(), out), noErr) << c.in;
        EXPECT_EQ(std::string(out), c.expected) << c.in;
    }
}
