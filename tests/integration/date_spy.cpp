#include "tests/integration/date_spy.h"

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
    return std::exchange(g_dates, {});
}

} // namespace lorvo_test

extern "C" {
Boolean __real__Z4CcDAj(UInt32 date);
Boolean __wrap__Z4CcDAj(UInt32 date)
{
    lorvo_test::note_date(date);
    return __real__Z4CcDAj(date);
}
}
