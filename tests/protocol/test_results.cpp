/* The entry of the reception chain passes the first link's result up: 0,
 * -108 (memory full) and -4 (stop reading) as they are, any other code
 * after the line is printed as an error. */
#include "tests/protocol/fake_links.h"
#include "tests/protocol/protocol_test_support.h"

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

using VekoResults = VekoFixture;

TEST_F(VekoResults, TheFirstLinksResultComesBack)
{
    struct Case {
        OSErr result;
        std::string console;
    };
    const Case cases[] = {
        {0, ""}, {-108, ""}, {-4, ""}, {-50, "### QQ(1)\n"}, {-43, "### QQ(1)\n"}, {1, "### QQ(1)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        g_link_result = c.result;
        g_link_lines.clear();
        EXPECT_EQ(receive("QQ(1)"), c.result);
        EXPECT_EQ(g_link_lines, (std::vector<std::string>{"QQ(1)"})) << "the link takes the line from the readers";
        EXPECT_EQ(take_console(), c.console);
    }
    g_link_result = 0;
}

TEST_F(VekoResults, APastedTraceReachesTheLinksWithoutItsPrefix)
{
    g_link_result = 0;
    g_link_lines.clear();
    EXPECT_EQ(receive("r <- RT(1:x)"), 0);
    EXPECT_EQ(g_link_lines, (std::vector<std::string>{"RT(1:x)"}));
}

} // namespace
} // namespace lorvo_test
