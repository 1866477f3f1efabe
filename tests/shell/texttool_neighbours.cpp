/* What the text tool's neighbours in the test tree record. */
#include "tests/shell/texttool_neighbours.h"

namespace lorvo_test {
std::vector<std::string> &texttool_calls()
{
    static std::vector<std::string> c;
    return c;
}
} // namespace lorvo_test
