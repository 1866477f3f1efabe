/* The platform dialogs' Edit menu as the text tool reaches it, for the
 * suites that stand in the dialogs' link (fake_dialogs_link.cpp): the call
 * is recorded with the text tool's and no item is taken. */
#include "tests/shell/texttool_neighbours.h"

#include "editor/shell/widgets.h"

#include <string>

Boolean DiDoMenuEdit(SInt16 item)
{
    lorvo_test::texttool_calls().push_back("DiDoMenuEdit " + std::to_string(item));
    return false;
}
