/*
 * Notes the date of each call made through the CcDA command handler, then passes it on to the
 * handler that was there before.
 */
#include "tests/integration/date_spy.h"
#include "tests/common/hook_spy.h"

#include "editor/protocol/reception.h"

#include <utility>

namespace lorvo_test {
namespace {
std::vector<UInt32> g_dates;
} // namespace
void note_date(UInt32 date)
{
    g_dates.push_back(date);
}

std::vector<UInt32> take_dates()
{
    // Hands over the list and leaves it empty, so each date is taken once.
    return std::exchange(g_dates, {});
}

} // namespace lorvo_test

namespace {

Boolean (*g_passed_on)(UInt32) = nullptr;

Boolean spy_CcDA(UInt32 date)
{
    lorvo_test::note_date(date);
    return lorvo_test::pass_on(g_passed_on, date);
}

[[maybe_unused]] const bool g_date_spy = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gCommandHandlers.CcDA, spy_CcDA, g_passed_on);
});

} // namespace
