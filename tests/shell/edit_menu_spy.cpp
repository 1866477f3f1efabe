#include "tests/shell/edit_menu_spy.h"

#include <mac/MacTypes.h>

namespace lorvo_test {
std::vector<std::string> &texttool_calls()
{
    static std::vector<std::string> c;
    return c;
}
} // namespace lorvo_test

extern "C" {
Boolean __real__Z12DiDoMenuEdits(SInt16 item);

Boolean __wrap__Z12DiDoMenuEdits(SInt16 item)
{
    lorvo_test::texttool_calls().push_back("DiDoMenuEdit " + std::to_string(item));
    return __real__Z12DiDoMenuEdits(item);
}
}
