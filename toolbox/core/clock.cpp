/* The clock base: Unix time, the moment the emulation first read it, and the
 * offset that turns Unix seconds into local Mac seconds since 1904. */
#include "toolbox/core/base.h"

#include <cstdint>
#include <ctime>
#include <mutex>
#include <sys/time.h>

std::int64_t lg_base_native_boot_time = 0;
std::int64_t lg_base_native_to_mac_time = 0;

namespace {

std::once_flag clock_started;

/* Bit search for the inverse of a conversion over signed 32-bit Unix time.
 * The search runs over int32 values in 64-bit arithmetic: it starts at
 * INT32_MIN when 0 converts to a time later than the target, then tries
 * bits 30 down to 0, keeping each bit unless it overshoots. */
template <typename Convert>
std::int64_t search(const struct tm *target, Convert convert)
{
    struct tm probe;
    std::int64_t t = 0;
    convert(0, &probe);
    if (lg_base_tm_compare(&probe, target) > 0)
        t = INT32_MIN;
    for (int bit = 30; bit >= 0; --bit) {
        t |= std::int64_t{1} << bit;
        convert(t, &probe);
        int order = lg_base_tm_compare(&probe, target);
        if (order == 0)
            return t;
        if (order > 0)
            t &= ~(std::int64_t{1} << bit);
    }
    return t;
}

void local_of(std::int64_t t, struct tm *out)
{
    std::time_t tt = static_cast<std::time_t>(t);
    localtime_r(&tt, out);
}

void utc_of(std::int64_t t, struct tm *out)
{
    std::time_t tt = static_cast<std::time_t>(t);
    gmtime_r(&tt, out);
}

struct tm midnight_new_year(int year)
{
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    return tm;
}

} // namespace

int lg_base_tm_compare(const struct tm *a, const struct tm *b)
{
    const int left[] = {a->tm_year, a->tm_mon, a->tm_mday, a->tm_hour, a->tm_min, a->tm_sec};
    const int right[] = {b->tm_year, b->tm_mon, b->tm_mday, b->tm_hour, b->tm_min, b->tm_sec};
    for (std::size_t i = 0; i < sizeof left / sizeof left[0]; ++i) {
        if (left[i] < right[i])
            return -1;
        if (left[i] > right[i])
            return 1;
    }
    return 0;
}

std::int64_t lg_base_timelocal(const struct tm *tm)
{
    /* The zone in force is the one TZ names now, even when it changed since
     * the last conversion. */
    tzset();
    return search(tm, local_of);
}

std::int64_t lg_base_timegm(const struct tm *tm)
{
    return search(tm, utc_of);
}

void lg_base_clock_start()
{
    /* The first start fixes the clock base, whichever thread makes it. */
    std::call_once(clock_started, [] {
        struct timeval now;
        gettimeofday(&now, nullptr);
        lg_base_native_boot_time = static_cast<std::int64_t>(now.tv_sec) & ~std::int64_t{4095};
        struct tm unix_epoch = midnight_new_year(1970);
        struct tm mac_epoch = midnight_new_year(1904);
        lg_base_native_to_mac_time = lg_base_timegm(&unix_epoch) - lg_base_timelocal(&mac_epoch);
    });
}

std::int64_t lg_base_mac_time_offset()
{
    lg_base_clock_start();
    return lg_base_native_to_mac_time;
}

void lg_base_native_time(std::int64_t *seconds, std::int64_t *microseconds)
{
    lg_base_clock_start();
    struct timeval now;
    gettimeofday(&now, nullptr);
    if (seconds)
        *seconds = now.tv_sec;
    if (microseconds)
        *microseconds = now.tv_usec;
}
