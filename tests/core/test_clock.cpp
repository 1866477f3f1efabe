/*
 * Checks the toolbox clock: the ordering of broken-down times, the conversion of UTC and local
 * fields to Unix seconds, and the clock base with its 1904 offset and boot time. Expected values
 * are fixed numbers or come from gmtime_r, gettimeofday and date(1). The zone is state of the
 * whole process, so a test that changes it either holds a guard that puts UTC back or works in a
 * child process.
 */
#include "toolbox/core/base.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/time.h>

namespace {

/* Taken before main, so before any test reads the clock. */
const std::int64_t g_program_start = static_cast<std::int64_t>(std::time(nullptr));

// Turns calendar numbers into the counts of struct tm: year 2000, month 6 become tm_year 100,
// tm_mon 5. Nothing is normalised, and the daylight flag stays 0 even for a summer date.
struct tm make_tm(int year, int month, int day, int hour = 0, int min = 0, int sec = 0)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    return t;
}

void set_zone(const char *zone)
{
    // setenv changes only the environment; tzset makes the C library's zone data follow, which
    // localtime_r need not do by itself.
    setenv("TZ", zone, 1);
    tzset();
}

/* Restores the suites' zone (UTC) after a test that changes it. */
struct ZoneGuard {
    ~ZoneGuard() { set_zone("UTC"); }
};

/* What date(1) says the local time is in Unix seconds, in that zone. */
std::int64_t date_seconds(const char *zone, const char *when)
{
    int status = -1;
    std::string out = lorvo_test::run_command(std::string("TZ=") + zone + " date -d '" + when + "' +%s", &status);
    // EXPECT, since an ASSERT can't return from a function that gives a value. If date prints no
    // number, the result is 0.
    EXPECT_EQ(status, 0) << when;
    return std::strtoll(out.c_str(), nullptr, 10);
}

} // namespace

TEST(ClockCompare, FieldsInOrderOfWeight)
{
    const struct tm base = make_tm(2000, 6, 15, 12, 30, 30);
    struct Case {
        struct tm other;
        int expected; /* sign of compare(other, base) */
    };
    // Where a heavier field decides, the lighter ones pull the other way: 2001-01-01 00:00:00 is
    // later than the base though its month, day and time are all smaller.
    const Case cases[] = {
        {make_tm(2000, 6, 15, 12, 30, 30), 0},
        {make_tm(2001, 1, 1, 0, 0, 0), 1},
        {make_tm(1999, 12, 31, 23, 59, 59), -1},
        {make_tm(2000, 7, 1, 0, 0, 0), 1},
        {make_tm(2000, 5, 31, 23, 59, 59), -1},
        {make_tm(2000, 6, 16, 0, 0, 0), 1},
        {make_tm(2000, 6, 15, 13, 0, 0), 1},
        {make_tm(2000, 6, 15, 12, 29, 59), -1},
        {make_tm(2000, 6, 15, 12, 30, 31), 1},
        {make_tm(2000, 6, 15, 12, 30, 29), -1},
    };
    for (const Case &c : cases) {
        int r = lg_base_tm_compare(&c.other, &base);
        EXPECT_EQ((r > 0) - (r < 0), c.expected) << asctime(&c.other);
        int back = lg_base_tm_compare(&base, &c.other);
        EXPECT_EQ((back > 0) - (back < 0), -c.expected);
    }
    /* Week day, year day and the daylight flag take no part. */
    struct tm other = base;
    other.tm_wday = 3;
    other.tm_yday = 100;
    other.tm_isdst = 1;
    EXPECT_EQ(lg_base_tm_compare(&other, &base), 0);
}

TEST(ClockSearch, TimegmInvertsGmtimeOverSigned32BitTime)
{
    struct Case {
        struct tm when;
        std::int64_t seconds;
    };
    // 1904 to 1970 is 66 years with 17 leap days: 24107 days of 86400 seconds, or 2082844800. The
    // last second of 1969 is -1, which must come out as a plain time.
    const Case cases[] = {
        {make_tm(1970, 1, 1), 0},
        {make_tm(1904, 1, 1), -2082844800},
        {make_tm(1969, 12, 31, 23, 59, 59), -1},
        {make_tm(2000, 2, 29, 12, 34, 56), 951827696},
        {make_tm(2038, 1, 19, 3, 14, 7), INT32_MAX},
        {make_tm(1901, 12, 13, 20, 45, 52), INT32_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lg_base_timegm(&c.when), c.seconds) << asctime(&c.when);
}

TEST(ClockSearch, TimegmAgreesWithGmtimeEverywhere)
{
    /* A spread of instants over the whole signed 32-bit range. */
    for (std::int64_t t = INT32_MIN; t <= INT32_MAX; t += 999983) {
        std::time_t tt = static_cast<std::time_t>(t);
        struct tm broken;
        gmtime_r(&tt, &broken);
        ASSERT_EQ(lg_base_timegm(&broken), t);
    }
}

TEST(ClockSearch, TimelocalAgreesWithDateInEachZone)
{
    ZoneGuard restore;
    struct Case {
        const char *zone;
        const char *when;
        struct tm tm;
    };
    // The daylight flag is 0 in each entry, yet date(1) counts summer time for 2021-07-14, so the
    // conversion must find that out for itself. 03:30 on 2010-03-14 lies just after New York's
    // clocks skipped from 2 to 3.
    const Case cases[] = {
        {"UTC", "1904-01-01 00:00:00", make_tm(1904, 1, 1)},
        {"Europe/Paris", "1904-01-01 00:00:00", make_tm(1904, 1, 1)},
        {"Europe/Paris", "1970-01-01 00:00:00", make_tm(1970, 1, 1)},
        {"Europe/Paris", "2021-07-14 12:00:00", make_tm(2021, 7, 14, 12)},
        {"Europe/Paris", "1995-12-25 23:59:59", make_tm(1995, 12, 25, 23, 59, 59)},
        {"America/New_York", "1904-01-01 00:00:00", make_tm(1904, 1, 1)},
        {"America/New_York", "2010-03-14 03:30:00", make_tm(2010, 3, 14, 3, 30)},
        {"Asia/Tokyo", "1988-08-08 08:08:08", make_tm(1988, 8, 8, 8, 8, 8)},
    };
    for (const Case &c : cases) {
        std::int64_t expected = date_seconds(c.zone, c.when);
        set_zone(c.zone);
        EXPECT_EQ(lg_base_timelocal(&c.tm), expected) << c.zone << " " << c.when;
    }
}

TEST(ClockSearch, TimelocalFollowsZoneChanges)
{
    ZoneGuard restore;
    const struct tm noon = make_tm(2000, 1, 1, 12);
    // No tzset here, unlike in set_zone: the conversion has to pick up the new TZ itself. Noon in
    // Tokyo is 03:00 UTC, 32400 seconds before noon UTC.
    setenv("TZ", "UTC", 1);
    std::int64_t utc = lg_base_timelocal(&noon);
    setenv("TZ", "Asia/Tokyo", 1);
    std::int64_t tokyo = lg_base_timelocal(&noon);
    EXPECT_EQ(utc - tokyo, 9 * 3600);
}

// The read is made only for its effect on the offset, so both outputs are null. EXPECT_EXIT
// matches standard error, hence the print to stderr.
TEST(ClockBase, MacOffsetUnderUtc)
{
    /* The clock base is computed once per process: each zone is tried in a
     * process of its own. */
    EXPECT_EXIT(
        {
            set_zone("UTC");
            lg_base_native_time(nullptr, nullptr);
            std::fprintf(stderr, "offset=%" PRId64 "\n", lg_base_native_to_mac_time);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^offset=2082844800\n$");
}

TEST(ClockBase, MacOffsetUnderParisMatchesDate)
{
    /* Paris kept its own mean time (+0:09:21) until 1911. */
    std::int64_t offset = date_seconds("UTC", "1970-01-01 00:00:00") - date_seconds("Europe/Paris", "1904-01-01 00:00:00");
    // Midnight in Paris came 561 seconds before midnight UTC, so the offset should be 2082844800 +
    // 561 = 2082845361. If date took the zone for UTC, the test would prove nothing and stops
    // here.
    ASSERT_NE(offset, 2082844800);
    std::string expected = "^offset=" + std::to_string(offset) + "\n$";
    EXPECT_EXIT(
        {
            set_zone("Europe/Paris");
            lg_base_native_time(nullptr, nullptr);
            std::fprintf(stderr, "offset=%" PRId64 "\n", lg_base_native_to_mac_time);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), expected);
}

TEST(ClockBase, OffsetIsTakenAtFirstReadOnly)
{
    // Worked out again at the second read, Tokyo's nine hours would make the offset 2082877200.
    EXPECT_EXIT(
        {
            set_zone("UTC");
            lg_base_native_time(nullptr, nullptr);
            set_zone("Asia/Tokyo");
            lg_base_native_time(nullptr, nullptr);
            std::fprintf(stderr, "offset=%" PRId64 "\n", lg_base_native_to_mac_time);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^offset=2082844800\n$");
}

TEST(ClockBase, NativeTimeAndBootTime)
{
    struct timeval before;
    gettimeofday(&before, nullptr);
    std::int64_t s = -1, us = -1;
    lg_base_native_time(&s, &us);
    struct timeval after;
    gettimeofday(&after, nullptr);
    EXPECT_GE(s, before.tv_sec);
    EXPECT_LE(s, after.tv_sec);
    EXPECT_GE(us, 0);
    EXPECT_LT(us, 1000000);
    /* Rounded down to a multiple of 4096 from the first read. */
    EXPECT_EQ(lg_base_native_boot_time % 4096, 0);
    // Rounding takes off at most 4095 seconds: a first read at 10000 gives 8192. The boot time
    // therefore can't pass the present or lie further than that before the program's start.
    EXPECT_LE(lg_base_native_boot_time, s);
    /* The first read came after the program started, whichever test made it. */
    EXPECT_GT(lg_base_native_boot_time, g_program_start - 4096 - 1);
    std::int64_t boot = lg_base_native_boot_time;
    lg_base_native_time(&s, &us);
    EXPECT_EQ(lg_base_native_boot_time, boot);
}
