/* Path canonicalization beside the real floppy layer: the floppy device's
 * path is no file to resolve. This host has no floppy driver, so the layer
 * never finds a device itself; the test sets the path the layer keeps, as
 * its start would on a machine with a drive. */
#include "toolbox/core/base.h"
#include "toolbox/files/files.h"
#include "toolbox/files/floppy_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

/* A device path that canonicalization would otherwise rewrite (the "."
 * component goes), so that copying it unchanged is visible. */
constexpr char kFloppyPath[] = "/dev/./fd0";

class FloppyPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::strcpy(saved_, lg_floppy_path);
        std::strcpy(lg_floppy_path, kFloppyPath);
    }
    void TearDown() override { std::strcpy(lg_floppy_path, saved_); }
    char saved_[kLgPathMax]{};
};

std::string canonical(const std::string &in)
{
    char out[kLgPathMax];
    EXPECT_EQ(lg_base_canonicalize_path(in.c_str(), out), noErr) << in;
    return out;
}

TEST_F(FloppyPaths, FloppyDevicePathIsCopiedUnchanged)
{
    char reported[kLgPathMax] = "";
    EXPECT_EQ(lg_floppy_status(reported, 0), 0) << "no diskette asked for";
    EXPECT_STREQ(reported, kFloppyPath);
    EXPECT_EQ(canonical(kFloppyPath), kFloppyPath);
    /* Without a floppy device the same path is an ordinary one. */
    lg_floppy_path[0] = '\0';
    EXPECT_EQ(canonical(kFloppyPath), "/dev/fd0");
}

TEST_F(FloppyPaths, OtherPathsAreStillCanonicalized)
{
    struct Case {
        std::string in, expected;
    };
    const Case cases[] = {
        /* Only exactly the device path is spared. */
        {std::string(kFloppyPath) + "x", "/dev/fd0x"},
        {"/dev/fd0", "/dev/fd0"},
        {"/dev/./", "/dev"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canonical(c.in), c.expected) << c.in;
}

} // namespace
