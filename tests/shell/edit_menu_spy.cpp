/*
 * Swaps a recording function into the model's hook table when the tests start and keeps the
 * displaced entry, whose answer the caller still gets.
 */
#include "tests/shell/edit_menu_spy.h"
#include "tests/common/hook_spy.h"

#include "editor/model/hooks.h"

#include <mac/MacTypes.h>

namespace lorvo_test {
std::vector<std::string> &texttool_calls()
{
    static std::vector<std::string> c;
    return c;
}
} // namespace lorvo_test

namespace {

Boolean (*g_passed_on)(SInt16) = nullptr;

Boolean spy_DiDoMenuEdit(SInt16 item)
{
    // Noted before passing on, so an entry that fails still leaves its line.
    lorvo_test::texttool_calls().push_back("DiDoMenuEdit " + std::to_string(item));
    return lorvo_test::pass_on(g_passed_on, item);
}

[[maybe_unused]] const bool g_edit_menu_spy = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gModelHooks.DiDoMenuEdit, spy_DiDoMenuEdit, g_passed_on);
});

} // namespace
