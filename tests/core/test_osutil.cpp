/* The OS utilities and the operating-system glue: dates through the time
 * zone's calendar, the clock, Delay, queues, the environment, trap-address
 * wrappers, Mac Roman comparison and case conversion, and the glue of C and
 * Pascal strings, parameter RAM, memory, events and system errors.
 *
 * TickCount is the Event Manager's own, counted on its way through its
 * slot; Delay's tests move it by an offset and coarsen it, to reach a
 * count that wraps and a clock that jumps. The bell and Delay's wait are
 * the GUI layer's own, on the real X application. */
#include "tests/common/test_support.h"
#include "tests/core/intl_resources.h"
#include "tests/core/x_side.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resource_map.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/script.h"
#include "toolbox/gui/events.h"
#include "toolbox/traps/dispatchers.h"

#include <mac/Events.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/TextUtils.h>
#include <mac/ToolUtils.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

using lorvo_test::as_proc;

// Needs at least four characters. Each goes through unsigned char first, so a byte above 0x7F is
// not sign-extended over its neighbours; "vers" gives 0x76657273.
OSType four_cc(const char *s)
{
    return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(s[3]));
}

/* An address above 4 GiB, never dereferenced. */
constexpr std::uintptr_t kHighAddress = 0x00007F1234567890u;

/* ---- TickCount seen on its way ---------------------------------------- */

int tickcount_calls = 0;
// Calls the Event Manager's routine directly. Going through TickCount would come back to this
// procedure by way of the slot it sits in.
UInt32 counted_tickcount()
{
    ++tickcount_calls;
    return lg_event_tickcount();
}

/* The Mac seconds of the host's clock now. */
std::int64_t host_mac_now()
{
    std::int64_t seconds = 0;
    lg_base_native_time(&seconds, nullptr);
    // The offset is added after the reading above, because the first reading of the clock is what
    // fixes it.
    return seconds + lg_base_native_to_mac_time;
}

// Base of the suites in this file. It lets the trap table fixture set itself up, makes sure the
// 1904 offset is fixed, and puts the counting TickCount in its slot, so a test can tell how often
// a routine read the clock.
class OsUtilTest : public lorvo_test::TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        /* The clock fixes its 1904 offset at its first reading: in the
         * suites' zone (UTC), unless an earlier test of the process read it
         * first. */
        lg_base_native_time(nullptr, nullptr);
        // The counter is global and would otherwise carry calls over from an earlier test.
        tickcount_calls = 0;
        // Comes after the base SetUp, so that the patch goes on top of whatever that prepares.
        // Slot 0x175 belongs to trap word 0xA975.
        NSetTrapAddress(as_proc(&counted_tickcount), 0x175, kToolboxTrapType);
    }
};

// Changing the variable alone is not enough: tzset makes the C library read it again.
void set_zone(const char *zone)
{
    setenv("TZ", zone, 1);
    tzset();
}

/* Puts the suites' zone (UTC) back after a test that changes it. */
struct ZoneGuard {
    // As a destructor it also runs when a failed ASSERT leaves the test early.
    ~ZoneGuard() { set_zone("UTC"); }
};

// Does no range check, since several tests pass a month 13 or a day 0 on purpose. The day of the
// week stays 0.
DateTimeRec date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    DateTimeRec d{};
    d.year = static_cast<SInt16>(year);
    d.month = static_cast<SInt16>(month);
    d.day = static_cast<SInt16>(day);
    d.hour = static_cast<SInt16>(hour);
    d.minute = static_cast<SInt16>(minute);
    d.second = static_cast<SInt16>(second);
    return d;
}

// The result starts at 0, so it is defined even if nothing is stored.
UInt32 to_seconds(const DateTimeRec &d)
{
    UInt32 secs = 0;
    DateToSeconds(&d, &secs);
    return secs;
}

/* The Mac seconds of a Unix time, with the offset the clock fixed. */
UInt32 mac_of_unix(std::int64_t t)
{
    // Forces a first reading, so that the offset used on the next line has been fixed.
    lg_base_native_time(nullptr, nullptr);
    // With the UTC offset, 1704067200 (2024-01-01) becomes 3786912000, which still fits 32 bits.
    return static_cast<UInt32>(t + lg_base_native_to_mac_time);
}

// Date and time take the first 19 characters for four-digit years and the weekday follows, so a
// caller can cut there to compare without the weekday.
std::string describe(const DateTimeRec &d)
{
    char text[128];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d (%d)", d.year, d.month, d.day, d.hour, d.minute,
                  d.second, d.dayOfWeek);
    return text;
}

/* ---- Dates ---------------------------------------------------------- */

using OsUtilDateTest = OsUtilTest;

/* Every day of 2024 at four times of day, in two zones: DateToSeconds
 * agrees with date(1) and SecondsToDate gives the record back, the day of
 * the week included. Paris changes offset on March 31 and October 27, in
 * the middle of a month. */
TEST_F(OsUtilDateTest, EveryDayOf2024RoundTripsAndAgreesWithDate)
{
    ZoneGuard guard;
    lorvo_test::TempDir dir;
    const std::string list = dir.file("dates");
    std::vector<DateTimeRec> records;
    std::ostringstream lines;
    // None of these times falls between 2 and 3 o'clock, the hour that Paris skips in March and
    // repeats in October, so each one names a single instant in both zones.
    const int times[][3] = {{0, 0, 0}, {3, 30, 0}, {12, 0, 0}, {23, 59, 59}};
    const std::int64_t first = std::int64_t{19723} * 86400; /* 2024-01-01 UTC */
    for (int day = 0; day < 366; ++day) {
        // Noon UTC of each day, turned into calendar fields by gmtime_r, which does not depend on
        // TZ. The list of wall times is thus the same for both zones.
        const std::time_t noon = static_cast<std::time_t>(first + day * 86400 + 43200);
        struct tm tm {};
        gmtime_r(&noon, &tm);
        for (const auto &t : times) {
            records.push_back(date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, t[0], t[1], t[2]));
            char text[96];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d\n", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, t[0], t[1], t[2]);
            lines << text;
        }
    }
    // Guards the loop above: 1464 records, one for each line written to the file.
    ASSERT_EQ(records.size(), 366u * 4);
    lorvo_test::write_file(list, lines.str());

    for (const char *zone : {"Europe/Paris", "UTC"}) {
        SCOPED_TRACE(zone);
        int status = -1;
        const std::string out =
            lorvo_test::run_command(std::string("TZ=") + zone + " date -f '" + list + "' +'%s %u'", &status);
        ASSERT_EQ(status, 0);
        std::istringstream in(out);
        set_zone(zone);
        int mismatches = 0;
        for (const DateTimeRec &rec : records) {
            long long unix_time = 0;
            int weekday = 0;
            // Stops the test when the output is short, as the later records would be compared with
            // nothing.
            ASSERT_TRUE(in >> unix_time >> weekday) << describe(rec);
            const UInt32 secs = to_seconds(rec);
            DateTimeRec back{};
            SecondsToDate(secs, &back);
            DateTimeRec expected = rec;
            // From Monday 1 ... Sunday 7 to the Mac's Sunday 1 ... Saturday 7: 7 becomes 1, 1
            // becomes 2 and 6 becomes 7.
            expected.dayOfWeek = static_cast<SInt16>(weekday % 7 + 1);
            const bool same = secs == mac_of_unix(unix_time) && back.year == expected.year &&
                              back.month == expected.month && back.day == expected.day &&
                              back.hour == expected.hour && back.minute == expected.minute &&
                              back.second == expected.second && back.dayOfWeek == expected.dayOfWeek;
            // Every mismatch is counted, but only the first five are described, so that a
            // systematic error does not flood the log.
            if (!same && ++mismatches <= 5) {
                ADD_FAILURE() << describe(rec) << ": " << secs << " vs date " << mac_of_unix(unix_time)
                              << ", back " << describe(back) << " expected " << describe(expected);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

/* A wall time that the zone skips is read in the offset before the change
 * (as date(1) would read it if it accepted it); one that it repeats gives
 * its first pass, as date(1) does. The day after each change is whole. */
TEST_F(OsUtilDateTest, DaylightSavingChangesInsideTheMonth)
{
    ZoneGuard guard;
    set_zone("Europe/Paris");
    struct Case {
        DateTimeRec rec;
        std::int64_t unix_time;
        // Differs from the given record only for the skipped hour, where converting back shows the
        // time an hour later.
        DateTimeRec back;
    } const cases[] = {
        /* 02:30 does not exist on 2024-03-31: read as CET, it is 01:30 UTC,
         * which the clock shows as 03:30 CEST. */
        {date(2024, 3, 31, 2, 30), 1711848600, date(2024, 3, 31, 3, 30)},
        {date(2024, 3, 31, 3, 0), 1711846800, date(2024, 3, 31, 3, 0)},
        /* 02:30 happens twice on 2024-10-27: the first, in CEST. */
        {date(2024, 10, 27, 2, 30), 1729989000, date(2024, 10, 27, 2, 30)},
        {date(2024, 10, 27, 3, 0), 1729994400, date(2024, 10, 27, 3, 0)},
        /* The old arithmetic from the first of the month was an hour off
         * here. */
        {date(2024, 3, 31, 12, 0), 1711879200, date(2024, 3, 31, 12, 0)},
        {date(2024, 10, 31, 12, 0), 1730372400, date(2024, 10, 31, 12, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.rec));
        const UInt32 secs = to_seconds(c.rec);
        EXPECT_EQ(secs, mac_of_unix(c.unix_time));
        DateTimeRec back{};
        SecondsToDate(secs, &back);
        // Leaves out the weekday, which the expected records hold as 0.
        EXPECT_EQ(describe(back).substr(0, 19), describe(c.back).substr(0, 19));
    }
}

/* Fields outside their ranges: years fold (1903 counts as 2040, 2041 as
 * 1904), the other fields carry as the calendar does, and results outside
 * the Mac range are pinned instead of wrapping to another date. */
TEST_F(OsUtilDateTest, OutOfRangeFieldsFoldCarryOrPin)
{
    ZoneGuard guard;
    set_zone("UTC");
    // Both records of a row are converted in the same zone and only compared with each other, so
    // these rows hold whatever 1904 offset the clock has fixed.
    struct Case {
        const char *what;
        DateTimeRec given;
        DateTimeRec same_as;
    } const cases[] = {
        {"year 1903 counts as 2040", date(1903, 1, 20, 10), date(2040, 1, 20, 10)},
        {"year 2041 counts as 1904", date(2041, 6, 1), date(1904, 6, 1)},
        {"year -5 counts as 2040", date(-5, 1, 2), date(2040, 1, 2)},
        {"month 13 is January of the next year", date(2023, 13, 5), date(2024, 1, 5)},
        {"month 0 is December of the year before", date(2024, 0, 5), date(2023, 12, 5)},
        {"month -13 is November two years before", date(2024, -13, 5), date(2022, 11, 5)},
        {"month 25 is January two years later", date(2020, 25, 5), date(2022, 1, 5)},
        {"day 0 is the last day of the month before", date(2024, 3, 0), date(2024, 2, 29)},
        {"day 32 of January is February 1", date(2023, 1, 32), date(2023, 2, 1)},
        {"day -1 of March", date(2023, 3, -1), date(2023, 2, 27)},
        {"hour 24 is the next day", date(2024, 12, 31, 24), date(2025, 1, 1)},
        {"minute -1", date(2024, 1, 1, 0, -1), date(2023, 12, 31, 23, 59)},
        {"second 3600", date(2024, 1, 1, 0, 0, 3600), date(2024, 1, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(to_seconds(c.given), to_seconds(c.same_as));
    }

    /* The last Mac second is 2040-02-06 06:28:15 UTC; later dates of 2040
     * are pinned to it, and dates before 1904 to 0. */
    lg_base_native_time(nullptr, nullptr);
    // The exact values below hold only for the offset of a clock started in UTC, 24107 days of
    // 86400 seconds. An earlier test in the process may have fixed another one.
    if (lg_base_native_to_mac_time == 2082844800) {
        EXPECT_EQ(to_seconds(date(2040, 2, 6, 6, 28, 15)), 0xFFFFFFFFu);
        // One second past the last: the result stays at the maximum and does not wrap round to 0,
        // which would mean 1904.
        EXPECT_EQ(to_seconds(date(2040, 2, 6, 6, 28, 16)), 0xFFFFFFFFu);
        EXPECT_EQ(to_seconds(date(2040, 2, 6, 6, 28, 14)), 0xFFFFFFFEu);
        EXPECT_EQ(to_seconds(date(1904, 1, 1)), 0u);
        EXPECT_EQ(to_seconds(date(1904, 1, 1, 0, 0, 1)), 1u);
        EXPECT_EQ(to_seconds(date(1904, 1, 1, 0, 0, -1)), 0u);
    }
    // Far enough past the end that it is pinned with any zone's offset, hence outside the
    // condition.
    EXPECT_EQ(to_seconds(date(2040, 12, 31)), 0xFFFFFFFFu);
    // Folding looks at the year field as given, not at the year after carrying. Day 0 of January
    // 1904 carries back into 1903 and is pinned to 0, while a year field of 1903 turns into 2040
    // first.
    EXPECT_EQ(to_seconds(date(1904, 1, 0)), 0u);
    EXPECT_EQ(to_seconds(date(1903, 12, 31)), to_seconds(date(2040, 12, 31))) << "1903 counts as 2040";

    /* dayOfWeek plays no part. */
    DateTimeRec with_weekday = date(2024, 5, 17, 8);
    with_weekday.dayOfWeek = 3;
    EXPECT_EQ(to_seconds(with_weekday), to_seconds(date(2024, 5, 17, 8)));
}

TEST_F(OsUtilDateTest, MacEpochAndEntryPointWords)
{
    DateTimeRec d{};
    std::int64_t offset = 0;
    lg_base_native_time(nullptr, nullptr);
    offset = lg_base_native_to_mac_time;
    /* Mac second 0 is 1904-01-01 00:00 in the zone the clock started in,
     * a Friday; the suites start in UTC. */
    SecondsToDate(0, &d);
    if (offset == 2082844800) {
        EXPECT_EQ(describe(d), "1904-01-01 00:00:00 (6)");
    }
    // Each entry point leaves its trap word in lg_current_trap, which shows that the call went
    // through its slot.
    EXPECT_EQ(lg_current_trap, 0xA9C6);
    UInt32 secs = 0;
    DateToSeconds(&d, &secs);
    EXPECT_EQ(lg_current_trap, 0xA9C7);
    /* Nil arguments are not written through. */
    SecondsToDate(12345, nullptr);
    DateToSeconds(nullptr, &secs);
    DateToSeconds(&d, nullptr);
}

/* ---- The clock ------------------------------------------------------- */

using OsUtilClockTest = OsUtilTest;

TEST_F(OsUtilClockTest, ReadDateTimeAndGetDateTimeStoreWhatTickCountLeftInTimeLM)
{
    TimeLM = 0xC0FFEE01u; /* stale: the reading brings it up to date */
    UInt32 secs = 0;
    EXPECT_EQ(ReadDateTime(&secs), noErr);
    // The same word must be both stored and left in the global; two separate readings could differ
    // when a second passes.
    EXPECT_EQ(secs, TimeLM);
    // One second of tolerance, because the clock may move on between the two readings.
    EXPECT_LE(std::llabs(static_cast<std::int64_t>(secs) - host_mac_now()), 1);
    EXPECT_EQ(tickcount_calls, 1);
    // A nil destination is reported and not written through.
    EXPECT_EQ(ReadDateTime(nullptr), paramErr);

    TimeLM = 0x12345678u;
    GetDateTime(&secs);
    EXPECT_EQ(secs, TimeLM);
    EXPECT_LE(std::llabs(static_cast<std::int64_t>(secs) - host_mac_now()), 1);
    // Two more than at the check above: the nil ReadDateTime and GetDateTime account for them
    // between them.
    EXPECT_EQ(tickcount_calls, 3);
    /* The glue stores no word of its own: TickCount's is the last. */
    EXPECT_EQ(lg_current_trap, 0xA975);
}

TEST_F(OsUtilClockTest, GetDateTimeIsUnixTimePlusTheLocal1904Offset)
{
    UInt32 secs = 0;
    GetDateTime(&secs);
    // Computed from the host's time() and the fixed offset, independently of the Mac routines
    // under test.
    const std::int64_t expected = static_cast<std::int64_t>(std::time(nullptr)) + lg_base_native_to_mac_time;
    EXPECT_LE(std::llabs(static_cast<std::int64_t>(secs) - expected), 1);
    /* 1904 to 1970 is 24,107 days, less the zone's offset of 1904 (under
     * 15 hours, mean local times included). */
    EXPECT_LE(std::llabs(lg_base_native_to_mac_time - 2082844800), 15 * 3600);
}

TEST_F(OsUtilClockTest, GetTimeConvertsTimeLMAndSetTimeNeverSetsTheClock)
{
    ZoneGuard guard;
    set_zone("UTC");
    TimeLM = to_seconds(date(2024, 2, 29, 13, 14, 15)); /* stale */
    DateTimeRec d{};
    // Has to refresh TimeLM before converting it; otherwise the 2024 date planted above would come
    // back.
    GetTime(&d);
    EXPECT_EQ(tickcount_calls, 1);
    EXPECT_LE(std::llabs(static_cast<std::int64_t>(TimeLM) - host_mac_now()), 1);
    DateTimeRec left{};
    // Converts what GetTime left in the global instead of reading the clock again, so a second
    // that passes meanwhile cannot make the two dates differ.
    SecondsToDate(TimeLM, &left);
    EXPECT_EQ(describe(d), describe(left)) << "the date of what TickCount left in TimeLM";

    // The clock is refused as read-only, with clkWrErr, whatever the seconds are.
    EXPECT_EQ(SetDateTime(12345), clkWrErr);
    EXPECT_EQ(lg_current_trap, 0xA03A);
    const DateTimeRec when = date(2030, 1, 1);
    // Has no result, so the refusal shows only in the clock, which must still agree with the
    // host's afterwards.
    SetTime(&when);
    /* DateToSeconds then SetDateTime, each through its slot. */
    EXPECT_EQ(lg_current_trap, 0xA03A);
    UInt32 now = 0;
    ReadDateTime(&now);
    EXPECT_LE(std::llabs(static_cast<std::int64_t>(now) - host_mac_now()), 1) << "the clock is the host's still";
}

/* Records the seconds that reach SetDateTime's slot from SetTime. */
UInt32 set_date_time_seen = 0;
// Copied while the call is running, because the test's own to_seconds later overwrites
// lg_current_trap with DateToSeconds' word.
UInt16 set_date_time_word = 0;
OSErr recording_setdatetime(UInt32 secs)
{
    set_date_time_seen = secs;
    set_date_time_word = lg_current_trap;
    // Hands over to the real routine, so the caller gets the usual result.
    return lg_osutil_setdatetime(secs);
}

TEST_F(OsUtilClockTest, SetTimePassesTheConvertedSecondsToSetDateTime)
{
    NSetTrapAddress(as_proc(&recording_setdatetime), 0x3A, kOSTrapType);
    const DateTimeRec when = date(2031, 7, 14, 9);
    SetTime(&when);
    EXPECT_EQ(set_date_time_seen, to_seconds(when));
    EXPECT_EQ(set_date_time_word, 0xA03A);
}

/* ---- Delay ------------------------------------------------------------ */

using OsUtilDelayTest = OsUtilTest;

/* TickCount for Delay: the Event Manager's own clock, moved by an offset
 * and read in grains of some ticks, as a coarse clock would be. */
struct ShiftedClock {
    // Added modulo 2^32, which lets an offset move the clock to just below the wrap.
    UInt32 offset = 0;
    // Must not be 0, as the reading is reduced modulo this number.
    UInt32 grain = 1;
};
// Global because the patched procedure takes no arguments and has no other way to its settings.
ShiftedClock shifted_clock;

UInt32 shifted_tickcount()
{
    const UInt32 ticks = lg_event_tickcount() + shifted_clock.offset;
    // Rounds down to a multiple of the grain: with a grain of 7, tick 103 reads as 98 and stays
    // there until 105.
    return ticks - ticks % shifted_clock.grain;
}

TEST_F(OsUtilDelayTest, WaitsInTheEventLoopUntilTheTargetTick)
{
    ASSERT_TRUE(lorvo_test::start_x_application("core_tests")) << "the X application on the private display";
    // Takes the slot from the counting TickCount, so tickcount_calls does not move in this test.
    NSetTrapAddress(as_proc(&shifted_tickcount), 0x175, kToolboxTrapType);
    struct Case {
        const char *what;
        UInt32 start; /* where the clock starts; 0: where it stands */
        UInt32 grain;
        SInt32 ticks;
    } const cases[] = {
        {"one wait", 0, 1, 30},
        {"a coarse clock: waits end early, the last overshoots", 0, 7, 20},
        {"no ticks", 0, 1, 0},
        {"negative ticks", 0, 1, -5},
        {"the count wraps past 2^32", 0xFFFFFFF0u, 1, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The difference wraps on purpose: for a start of 0xFFFFFFF0 and a clock at 1000 the
        // offset is 0xFFFFFC08, and their sum is the start again.
        shifted_clock = ShiftedClock{c.start ? c.start - lg_event_tickcount() : 0, c.grain};
        const UInt32 before = TickCount();
        UInt32 final = 0;
        // Delay answers the target tick and stores the final count through the pointer; the two
        // differ when the last wait overshoots.
        const UInt32 target = Delay(c.ticks, &final);
        // Works back to the first reading inside Delay. The cast makes -5 subtract correctly
        // modulo 2^32.
        const UInt32 started = target - static_cast<UInt32>(c.ticks);
        // Differences are taken unsigned and then read as signed, so that the order comes out
        // right across the wrap, where a plain comparison would fail.
        EXPECT_GE(static_cast<SInt32>(started - before), 0) << "the target counts from the call";
        // Allows up to 60 ticks, about a second, between the reading here and the one Delay takes.
        EXPECT_LE(static_cast<SInt32>(started - before), 60);
        if (c.ticks <= 0) {
            EXPECT_EQ(final, started) << "no wait: the final count is the first reading";
            continue;
        }
        EXPECT_GE(static_cast<SInt32>(final - target), 0) << "the wait lasts until the target";
        // A coarse clock may overshoot by part of its grain; the further 300 ticks, about five
        // seconds, leave room for a busy host.
        EXPECT_LT(static_cast<SInt32>(final - target), static_cast<SInt32>(c.grain) + 300);
        EXPECT_EQ(final % c.grain, 0u) << "the final count is a reading of the clock";
        if (c.start) {
            // From 0xFFFFFFF0 a delay of 32 ends at about 0x10, which is numerically below the
            // start.
            EXPECT_LT(target, before) << "the target wrapped, and the wait still lasted";
        }
    }
    /* A nil final count is not written. */
    shifted_clock = ShiftedClock{};
    const UInt32 before = TickCount();
    const UInt32 target = Delay(5, nullptr);
    EXPECT_GE(static_cast<SInt32>(target - before), 5);
    EXPECT_GE(static_cast<SInt32>(TickCount() - target), 0);
}

/* ---- Queues ----------------------------------------------------------- */

using OsUtilQueueTest = OsUtilTest;

// Follows the links from the head and stops after 16 elements, so that a queue linked into a ring
// fails a comparison instead of hanging the test.
std::vector<QElemPtr> queue_elements(const QHdr &q)
{
    std::vector<QElemPtr> out;
    for (QElemPtr e = q.qHead; e && out.size() < 16; e = e->qLink)
        out.push_back(e);
    return out;
}

TEST_F(OsUtilQueueTest, EnqueueAppendsAndDequeueUnlinksAnyElement)
{
    QElem e[4] = {};
    QHdr q{};
    // A mark that neither Enqueue nor Dequeue may disturb; it is checked after every step.
    q.qFlags = 0x1234;
    for (QElem &x : e) {
        x.qLink = reinterpret_cast<QElemPtr>(kHighAddress); /* overwritten on the way in */
        Enqueue(&x, &q);
    }
    EXPECT_EQ(lg_current_trap, 0xA96F);
    EXPECT_EQ(queue_elements(q), (std::vector<QElemPtr>{&e[0], &e[1], &e[2], &e[3]}));
    // The tail has to follow each append, and the last link must be nil whatever it held before.
    EXPECT_EQ(q.qTail, &e[3]);
    EXPECT_EQ(e[3].qLink, nullptr);

    // The steps build on one another: each removes from what the one before left. A tail of -1
    // stands for nil.
    struct Step {
        int element;
        OSErr result;
        std::vector<int> left;
        int tail;
    } const steps[] = {
        {1, noErr, {0, 2, 3}, 3},  /* middle */
        {1, qErr, {0, 2, 3}, 3},   /* no longer there */
        {3, noErr, {0, 2}, 2},     /* tail: the one before becomes the tail */
        {0, noErr, {2}, 2},        /* head */
        {2, noErr, {}, -1},        /* last: empty */
        {2, qErr, {}, -1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.element);
        // Taking out an element that is no longer queued answers qErr and must leave links and
        // tail alone.
        EXPECT_EQ(Dequeue(&e[s.element], &q), s.result);
        EXPECT_EQ(lg_current_trap, 0xA96E);
        std::vector<QElemPtr> left;
        for (int i : s.left)
            left.push_back(&e[i]);
        EXPECT_EQ(queue_elements(q), left);
        EXPECT_EQ(q.qTail, s.tail < 0 ? nullptr : &e[s.tail]);
        EXPECT_EQ(q.qFlags, 0x1234);
    }
    /* An empty queue takes an element again; nil is refused. */
    Enqueue(&e[2], &q);
    EXPECT_EQ(q.qHead, &e[2]);
    EXPECT_EQ(q.qTail, &e[2]);
    EXPECT_EQ(Dequeue(nullptr, &q), qErr);
    // Nothing is reported for a nil element; only the unchanged queue shows that it was ignored.
    Enqueue(nullptr, &q);
    EXPECT_EQ(queue_elements(q), std::vector<QElemPtr>{&e[2]});
}

TEST_F(OsUtilQueueTest, DTInstallQueuesOnlyDeferredTasks)
{
    // The global queue is put back at the end, since it would otherwise keep pointing at tasks on
    // this test's stack.
    const QHdr saved = DTQueue;
    DTQueue = QHdr{};
    DeferredTask good{};
    good.qType = dtQType;
    good.dtParam = static_cast<SRefCon>(kHighAddress);
    DeferredTask wrong{};
    wrong.qType = 1;
    // The type is checked before queuing: any other qType gets vTypErr and the queue stays empty.
    EXPECT_EQ(DTInstall(&wrong), vTypErr);
    EXPECT_EQ(DTQueue.qHead, nullptr);
    EXPECT_EQ(DTInstall(&good), noErr);
    EXPECT_EQ(lg_current_trap, 0xA082);
    // The queue links the task record itself and not a copy, so a queued task has to outlive its
    // place in the queue.
    EXPECT_EQ(DTQueue.qHead, reinterpret_cast<QElemPtr>(&good));
    EXPECT_EQ(DTQueue.qTail, reinterpret_cast<QElemPtr>(&good));
    EXPECT_EQ(good.dtParam, static_cast<SRefCon>(kHighAddress));
    EXPECT_EQ(DTInstall(nullptr), paramErr);
    DTQueue = saved;
}

/* ---- Start-up and the environment -------------------------------------- */

/* The System file in memory, with nothing but what a test adds, forgotten
 * after each test. */
class OsUtilEnvTest : public OsUtilTest {
protected:
    // Removes the test's System resources before the base class undoes its own part.
    void TearDown() override
    {
        lorvo_test::system_resources().uninstall();
        OsUtilTest::TearDown();
    }
};

using GestaltResponse = std::intptr_t;

/* An application's own resource file, current above the System file: its
 * 'vers' 1 says 1.0, the System's 7.0.1. Its bytes outlive the file. */
std::vector<UInt8> application_fork;
SInt16 application_file = 0;

// Sets up the two version resources and runs InitUtil. The ASSERT macros return from this function
// only, so a caller that must not go on after a failure wraps the call in ASSERT_NO_FATAL_FAILURE.
void run_initutil()
{
    lorvo_test::SystemResources &system = lorvo_test::system_resources();
    // The leading bytes 07 01 are what InitUtil must find; the application's resource below has
    // the same type and id but starts with 01 00.
    system.add(four_cc("vers"), 1, lorvo_test::Bytes{0x07, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_NO_FATAL_FAILURE(system.install());
    lg::ResFileItem vers;
    vers.type = four_cc("vers");
    vers.id = 1;
    vers.data = {0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::string error;
    application_fork.clear();
    ASSERT_TRUE(lg::resfile_build({vers}, application_fork, &error)) << error;
    // A Pascal string of 11 characters. The literal is split because the A of the name is a hex
    // digit and would be taken into the escape.
    static const unsigned char name[] = "\x0b" "Application";
    ASSERT_EQ(lg_darudivo_open_in_memory_file(name, application_fork.data(),
                                              static_cast<SInt32>(application_fork.size()), true, &application_file),
              noErr);
    // The premise of the version check: with the application's file current, a search starting
    // there would find version 1.0 first.
    ASSERT_EQ(CurMap, application_file) << "the application's file current";
    // Forgets the requests made during preparation, so the list holds only what InitUtil asks for.
    system.asked.clear();
    EXPECT_EQ(InitUtil(), noErr);
}

TEST_F(OsUtilEnvTest, InitUtilSetsTheGlobalsAndRegistersTheEnvironment)
{
    // The globals get values that are not nil, so that finding them nil afterwards proves InitUtil
    // cleared them.
    Key1Trans = as_proc(&counted_tickcount);
    Key2Trans = as_proc(&counted_tickcount);
    QElem pending{};
    VBLQueue.qHead = &pending;
    VBLQueue.qTail = &pending;
    // An earlier test may have left the block behind, and a run with a block present keeps it.
    // Disposing of it makes InitUtil allocate and fill a new one.
    if (ExpandMem) {
        DisposePtr(ExpandMem);
        ExpandMem = nullptr;
    }

    ASSERT_NO_FATAL_FAILURE(run_initutil());

    EXPECT_EQ(lorvo_test::system_resources().asked,
              (std::vector<std::pair<OSType, SInt16>>{{four_cc("vers"), 1}}));
    // 0x0100 here would mean that the application's own version was read.
    EXPECT_EQ(SysVersion, 0x0701) << "the System file's version, read with the System file current";
    EXPECT_EQ(CurMap, application_file) << "and the caller's file afterwards";
    EXPECT_EQ(Key1Trans, nullptr);
    EXPECT_EQ(Key2Trans, nullptr);
    EXPECT_EQ(VBLQueue.qHead, nullptr);
    EXPECT_EQ(VBLQueue.qTail, nullptr);
    EXPECT_EQ(JDTInstall, reinterpret_cast<UniversalProcPtr>(&lg_osutil_dtinstall));

    ASSERT_NE(ExpandMem, nullptr);
    // The block starts with a 2-byte version, followed by its own size in 4 bytes at offset 2; the
    // samples at 6 and 499 show the rest cleared.
    EXPECT_EQ(GetPtrSize(ExpandMem), 500);
    SInt16 version = 0;
    SInt32 size = 0;
    std::memcpy(&version, ExpandMem, sizeof version);
    // Copied rather than read through a pointer, as the 4-byte field is not on a 4-byte boundary.
    std::memcpy(&size, ExpandMem + 2, sizeof size);
    EXPECT_EQ(version, 296);
    EXPECT_EQ(size, 500);
    EXPECT_EQ(ExpandMem[6], 0);
    EXPECT_EQ(ExpandMem[499], 0);

    struct Answer {
        const char *selector;
        OSErr err;
        SInt32 value;
    } const answers[] = {
        {"os  ", noErr, 382},   {"romv", noErr, 0x067C}, {"sysv", noErr, 0x0701}, {"vers", noErr, 1},
        {"proc", noErr, 5},     {"rom ", noErr, 2048},   {"mach", noErr, 45},     {"hdwr", noErr, 0},
        {"kbd ", noErr, 4},     {"micn", noErr, -16503}, {"nmgr", noErr, 1},      {"a/ux", gestaltUnknownErr, 0},
        {"xttt", gestaltUnknownErr, 0}, {"misc", gestaltUnknownErr, 0},
    };
    for (const Answer &a : answers) {
        SCOPED_TRACE(a.selector);
        GestaltResponse response{};
        EXPECT_EQ(Gestalt(four_cc(a.selector), &response), a.err);
        if (a.err == noErr) {
            EXPECT_EQ(static_cast<SInt32>(response), a.value);
        }
    }
    /* The trap tables' addresses, answered whole. */
    for (auto [selector, table] : {std::pair{"tbtt", reinterpret_cast<std::uintptr_t>(lg_toolbox_traptable)},
                                   std::pair{"ostt", reinterpret_cast<std::uintptr_t>(lg_os_traptable)}}) {
        SCOPED_TRACE(selector);
        GestaltResponse response{};
        EXPECT_EQ(Gestalt(four_cc(selector), &response), noErr);
        // Compared at full width, unlike the figures above: an address cut to 32 bits would no
        // longer match.
        EXPECT_EQ(static_cast<std::uintptr_t>(response), table);
    }

    /* A second run keeps ExpandMem and the registrations. */
    const Ptr expand = ExpandMem;
    run_initutil();
    // The same address means that the block was reused; a new allocation would also drop what
    // others had stored in it.
    EXPECT_EQ(ExpandMem, expand);
    GestaltResponse response{};
    EXPECT_EQ(Gestalt(four_cc("mach"), &response), noErr);
    EXPECT_EQ(static_cast<SInt32>(response), 45);
}

TEST_F(OsUtilEnvTest, SysEnvironsFillsVersion2FromGestalt)
{
    run_initutil();
    const SInt16 saved_drive = BootDrive;
    // An unusual drive number, so that sysVRefNum can have come only from this global.
    BootDrive = -3;
    SysEnvRec world{};
    // The pattern makes a stray write visible: after a refused version the record must match its
    // copy byte for byte.
    std::memset(&world, 0x5A, sizeof world);
    const SysEnvRec untouched = world;
    EXPECT_EQ(SysEnvirons(0, &world), envBadVers);
    EXPECT_EQ(std::memcmp(&world, &untouched, sizeof world), 0);
    EXPECT_EQ(SysEnvirons(-1, &world), envBadVers);
    EXPECT_EQ(lg_current_trap, 0xA090);

    for (SInt16 version : {1, 2, 3, 300}) {
        SCOPED_TRACE(version);
        // Refilled each time, so the fields of the previous version cannot satisfy the checks.
        std::memset(&world, 0x5A, sizeof world);
        // Versions above 2 are served as well: the record is filled as version 2 and envVersTooBig
        // only reports that no newer layout exists. Version 1 gets the version 2 layout too.
        EXPECT_EQ(SysEnvirons(version, &world), version > 2 ? OSErr{envVersTooBig} : OSErr{noErr});
        EXPECT_EQ(world.environsVersion, 2);
        // Derived from Gestalt's machine figure 45, which maps to 9.
        EXPECT_EQ(world.machineType, 9);
        EXPECT_EQ(world.systemVersion, 0x0701);
        EXPECT_EQ(world.processor, 5);
        EXPECT_EQ(world.hasFPU, 0);
        EXPECT_EQ(world.hasColorQD, 0);
        EXPECT_EQ(world.keyBoardType, 4);
        EXPECT_EQ(world.atDrvrVersNum, 0);
        EXPECT_EQ(world.sysVRefNum, -3);
    }
    EXPECT_EQ(SysEnvirons(1, nullptr), paramErr);

    BootDrive = saved_drive;
    SInt16 rom = 0, machine = 0;
    lg_osutil_environs(&rom, &machine);
    EXPECT_EQ(rom, 0x067C);
    EXPECT_EQ(machine, 45);
}

/* No Appearance Manager is announced: with every registration of start-up
 * made, 'appr' has no procedure, so callers that test its version keep to
 * the classic paths. */
TEST_F(OsUtilEnvTest, AppearanceIsNotAnnounced)
{
    run_initutil();
    // A mark that must survive, since a failing Gestalt call may not store an answer.
    GestaltResponse response = 0x5A5A;
    EXPECT_EQ(Gestalt(four_cc("appr"), &response), gestaltUndefSelectorErr);
    EXPECT_EQ(response, 0x5A5A);
    EXPECT_EQ(Gestalt(four_cc("mach"), &response), noErr) << "while the environment is announced";
}

/* The machine figure that a replaced 'mach' procedure answers. */
SInt32 mach_answer = 0;
// Answers whatever the test put into mach_answer, so one replacement serves all rows of the
// mapping.
OSErr fake_mach(OSType, GestaltResponse *response)
{
    *response = mach_answer;
    return noErr;
}

TEST_F(OsUtilEnvTest, SysEnvironsMapsTheGestaltMachineToItsOwnCodes)
{
    run_initutil();
    SelectorFunctionUPP old = nullptr;
    // Keeps the real procedure, which has to go back in at the end because registrations last for
    // the whole process.
    ASSERT_EQ(ReplaceGestalt(four_cc("mach"), &fake_mach, &old), noErr);
    const struct {
        SInt32 mach;
        SInt16 type;
    } cases[] = {{1, -1}, {17, -1}, {2, -2}, {3, 1}, {4, 2}, {10, 8}, {11, 9},
                 {45, 9}, {13, 11}, {12, 0}, {0, 0}, {99, 0}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mach);
        mach_answer = c.mach;
        SysEnvRec world{};
        EXPECT_EQ(SysEnvirons(2, &world), noErr);
        EXPECT_EQ(world.machineType, c.type);
    }
    SelectorFunctionUPP mine = nullptr;
    ASSERT_EQ(ReplaceGestalt(four_cc("mach"), old, &mine), noErr);
    EXPECT_EQ(mine, &fake_mach);
}

/* _Pack6 seen on its way to the real dispatcher: the selectors asked. */
std::vector<UInt32> pack6_selectors;

std::intptr_t seen_pack6(SelectorParamBlock *block, UInt32 selector)
{
    // Takes the selector from the parameter block, then passes both arguments on unchanged, so the
    // package does its normal work.
    pack6_selectors.push_back(block->selector);
    return lg_dispatch_a9ed(block, selector);
}

TEST_F(OsUtilEnvTest, IsMetricReadsTheMetricByteOfItl0)
{
    NSetTrapAddress(as_proc(&seen_pack6), 0x1ED, kToolboxTrapType);
    lorvo_test::SystemResources &system = lorvo_test::system_resources();
    system.add_us_system();
    ASSERT_NO_FATAL_FAILURE(system.install());
    const struct {
        const char *what;
        Size size;
        // Offset 29 exists only from a size of 30 on. The row with 29 bytes ends one byte before
        // it and must count as not metric.
        int metric; /* the byte at offset 29, or -1 for none */
        Boolean result;
    } cases[] = {
        {"metric", 32, 255, 1}, {"metric 1", 30, 1, 1}, {"imperial", 32, 0, 0},
        {"too short to hold the byte", 29, -1, 0}, {"no resource", 0, -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lorvo_test::Bytes itl0 = lorvo_test::us_itl0();
        itl0.resize(static_cast<std::size_t>(c.size));
        if (c.metric >= 0)
            itl0[29] = static_cast<std::uint8_t>(c.metric);
        // A size of 0 stands for a missing resource, so it is removed instead of stored empty.
        if (itl0.empty())
            system.remove(lorvo_test::four_char("itl0"), 0);
        else
            system.add(lorvo_test::four_char("itl0"), 0, itl0);
        // Run after each change of the resource, and before the list is cleared, so that only
        // selectors asked by IsMetric remain in it.
        lg_script_init();
        pack6_selectors.clear();
        // Exactly 1 is expected, even when the byte in the resource is 255.
        EXPECT_EQ(IsMetric(), c.result);
        // The same two selectors in the same order are expected in every row, the missing resource
        // included.
        EXPECT_EQ(pack6_selectors, (std::vector<UInt32>{4, 6}));
    }
}

struct PackSeen {
    UInt16 word = 0;
    SInt16 id = 0;
    int calls = 0;
};
PackSeen pack_seen;

void recording_initpack(SInt16 id)
{
    // The old count is read before the assignment replaces the record, so the calls add up. The
    // word is copied here because the next trap call overwrites it.
    pack_seen = {lg_current_trap, id, pack_seen.calls + 1};
}

void recording_initallpacks()
{
    pack_seen = {lg_current_trap, 0, pack_seen.calls + 1};
}

TEST_F(OsUtilEnvTest, PackageEntryPointsReachTheirSlots)
{
    pack_seen = PackSeen{};
    // A Toolbox word is 0xA800 plus the slot, so slot 0x1E5 goes with word 0xA9E5 and slot 0x1E6
    // with 0xA9E6.
    NSetTrapAddress(as_proc(&recording_initpack), 0x1E5, kToolboxTrapType);
    NSetTrapAddress(as_proc(&recording_initallpacks), 0x1E6, kToolboxTrapType);
    InitPack(7);
    EXPECT_EQ(pack_seen.word, 0xA9E5);
    EXPECT_EQ(pack_seen.id, 7);
    InitPack(-1);
    EXPECT_EQ(pack_seen.id, -1);
    InitAllPacks();
    EXPECT_EQ(pack_seen.word, 0xA9E6);
    // Two calls of InitPack and one of InitAllPacks, counted together because both recorders write
    // to the same record.
    EXPECT_EQ(pack_seen.calls, 3);
}

TEST_F(OsUtilEnvTest, SysBeepRingsTheBellOnce)
{
    ASSERT_TRUE(lorvo_test::start_x_application("core_tests")) << "the X application on the private display";
    // A negative answer means the bells cannot be observed, and the count below would then say
    // nothing.
    ASSERT_GE(lorvo_test::bells_rung(), 0) << "another client sees the display's bells";
    SysBeep(30);
    // A negative duration rings as well.
    SysBeep(-1);
    /* Other suites on the display may ring too: at least these two. */
    EXPECT_GE(lorvo_test::bells_rung(), 2);
    EXPECT_EQ(lg_current_trap, 0xA9C8);
}

TEST_F(OsUtilEnvTest, CacheStatesSwapAndMMUModeSwapsWithItsGlobal)
{
    // Each call answers the state before it. The cache starts as on, so switching it off answers 1
    // and switching it on again answers 0, which also restores the starting state.
    EXPECT_EQ(lg_osutil_swapdatacache(0), 1);
    EXPECT_EQ(lg_osutil_swapdatacache(1), 0);
    EXPECT_EQ(lg_osutil_swapinstructioncache(0), 1);
    EXPECT_EQ(lg_osutil_swapinstructioncache(1), 0);

    const UInt8 saved_mode = MMU32Bit;
    MMU32Bit = 1;
    SInt8 mode = 0;
    // Exchanges the caller's byte with MMU32Bit: 0 goes in, 1 comes out and the global becomes 0.
    // The second call reverses it.
    lg_osutil_swapmmumode(&mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(MMU32Bit, 0);
    lg_osutil_swapmmumode(&mode);
    EXPECT_EQ(MMU32Bit, 1);
    EXPECT_EQ(mode, 0);
    MMU32Bit = saved_mode;
    EXPECT_EQ(GetMMUMode(), 1);

    // Answers the address of the global record itself and not of a copy.
    EXPECT_EQ(lg_osutil_readparam(), &SysParam);
    EXPECT_EQ(lg_osutil_writeparam(), noErr);
}

/* ---- Trap-address wrappers --------------------------------------------- */

using OsUtilTrapAddressTest = OsUtilTest;

// Has an address and nothing else: the tests only store it, read it back and compare it.
void marker() {}

TEST_F(OsUtilTrapAddressTest, WrappersUseTheirFormAndGiveTheCallersWordBack)
{
    struct Case {
        const char *what;
        // The three pairs of accessors share these signatures, so one loop can run through all of
        // them.
        UniversalProcPtr (*get)(UInt16);
        void (*set)(UniversalProcPtr, UInt16);
        bool toolbox;
    } const cases[] = {
        {"OS", lg_osutil_getostrapaddress, lg_osutil_setostrapaddress, false},
        {"Tool", lg_osutil_gettooltrapaddress, lg_osutil_settooltrapaddress, true},
        {"Toolbox", lg_osutil_gettoolboxtrapaddress, lg_osutil_settoolboxtrapaddress, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        /* 0x1A9 reaches Toolbox slot 0x1A9 or OS slot 0xA9 by the form. */
        lg_trap_proc &slot = c.toolbox ? lg_toolbox_traptable[0x1A9] : lg_os_traptable[0xA9];
        // A word no trap call here would leave, so finding it after both calls shows that the
        // wrappers put the caller's word back.
        lg_current_trap = 0xBEEF;
        c.set(as_proc(&marker), 0x1A9);
        EXPECT_EQ(lg_current_trap, 0xBEEF);
        EXPECT_EQ(slot, as_proc(&marker));
        EXPECT_EQ(c.get(0x1A9), as_proc(&marker));
        EXPECT_EQ(lg_current_trap, 0xBEEF);
        // Setting nil does not leave a nil slot: the handler for unimplemented traps goes in, so a
        // later call still has something to jump to.
        c.set(nullptr, 0x1A9);
        EXPECT_EQ(slot, reinterpret_cast<lg_trap_proc>(&lg_osutil_unimplemented));
    }
}

/* ---- Mac Roman comparison ---------------------------------------------- */

using OsUtilStringTest = OsUtilTest;

/* A Pascal string from text (Mac Roman bytes). */
std::vector<unsigned char> pstr(const std::string &text)
{
    // One byte for the length and then the text, without a terminator. The length has to fit a
    // byte, so text must not exceed 255 characters.
    std::vector<unsigned char> p(1 + text.size());
    p[0] = static_cast<unsigned char>(text.size());
    std::memcpy(p.data() + 1, text.data(), text.size());
    return p;
}

// What the last comparison received: the trap word, which carries the options, and both lengths
// packed into one number.
struct CompareSeen {
    UInt16 word = 0;
    UInt32 lengths = 0;
    int calls = 0;
};
CompareSeen compare_seen;

SInt16 recording_cmpstring(const unsigned char *a, const unsigned char *b, UInt32 lengths)
{
    // Records first and changes nothing, so the real routine still finds its options in
    // lg_current_trap.
    compare_seen = {lg_current_trap, lengths, compare_seen.calls + 1};
    return lg_osutil_cmpstringtrap(a, b, lengths);
}

SInt16 recording_relstring(const unsigned char *a, const unsigned char *b, UInt32 lengths)
{
    compare_seen = {lg_current_trap, lengths, compare_seen.calls + 1};
    return lg_osutil_relstringtrap(a, b, lengths);
}

TEST_F(OsUtilStringTest, RelStringAndEqualStringFollowTheMacRomanOrder)
{
    struct Case {
        const char *a;
        const char *b;
        bool case_sensitive;
        // The expected sign for a against b; the reversed call must give its negative, and
        // equality must hold exactly when it is 0.
        SInt16 rel;
    } const cases[] = {
        {"abc", "ABC", false, 0},
        {"abc", "ABC", true, 1},  /* 'a' 4108 after 'A' 4100 */
        {"ABC", "abc", true, -1},
        {"ab", "abc", false, -1}, /* a prefix sorts first */
        {"abc", "ab", true, 1},
        {"", "", true, 0},
        {"", "a", false, -1},
        {"a", "B", false, -1},   /* primary weights */
        {"a", "B", true, -1},
        {"b", "A", true, 1},
        {"Ab", "ab", true, -1},  /* the first secondary difference decides */
        {"aB", "Ab", true, 1},
        {"\x8E", "e", false, 1}, /* e acute after e: marks always count */
        {"\x8E", "E", true, 1},
        {"\x8E" "a", "eb", false, -1}, /* a later primary difference wins */
        {"\x83", "\x8E", false, 0},    /* E acute and e acute differ only in case */
        {"\xD2", "\"", true, 1},  /* typographic quote under the plain one */
        {"\xCA", " ", true, 1},   /* non-breaking space under the space */
        {"\xA7", "s", false, 1},  /* sharp s under S */
        {"1", "2", true, -1},
        {"z", "\x80", false, 1},  /* A diaeresis sorts under A */
    };
    NSetTrapAddress(as_proc(&recording_cmpstring), 0x3C, kOSTrapType);
    NSetTrapAddress(as_proc(&recording_relstring), 0x50, kOSTrapType);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + (c.case_sensitive ? " (case)" : ""));
        const auto a = pstr(c.a);
        const auto b = pstr(c.b);
        // The mark option makes no difference to any row, so both settings have to give the same
        // answer.
        for (Boolean diac : {Boolean{0}, Boolean{1}}) {
            EXPECT_EQ(RelString(a.data(), b.data(), c.case_sensitive, diac), c.rel);
            // The first length is in the high half, the second in the low half: "abc" against "ab"
            // travels as 0x00030002.
            EXPECT_EQ(compare_seen.lengths, (static_cast<UInt32>(a[0]) << 16) | b[0]);
            const Boolean equal = EqualString(a.data(), b.data(), c.case_sensitive, diac);
            // The comparison trap answers 0 for equal and 1 for different, so EqualString has to
            // turn the answer round.
            EXPECT_EQ(equal, c.rel == 0 ? 1 : 0) << "exactly 0 or 1";
            EXPECT_EQ(RelString(b.data(), a.data(), c.case_sensitive, diac), -c.rel) << "reversed";
        }
    }
}

TEST_F(OsUtilStringTest, TheOptionsTravelInTheTrapWord)
{
    NSetTrapAddress(as_proc(&recording_cmpstring), 0x3C, kOSTrapType);
    NSetTrapAddress(as_proc(&recording_relstring), 0x50, kOSTrapType);
    const auto a = pstr("Hello");
    const auto b = pstr("world!");
    // Being case-sensitive adds 0x400 to the trap word and ignoring marks adds 0x200. With both,
    // 0xA03C becomes 0xA63C and 0xA050 becomes 0xA650.
    struct Case {
        Boolean case_sensitive;
        Boolean diac_sensitive;
        UInt16 equal_word;
        UInt16 rel_word;
    } const cases[] = {
        {0, 1, 0xA03C, 0xA050},
        {0, 0, 0xA23C, 0xA250},
        {1, 1, 0xA43C, 0xA450},
        {1, 0, 0xA63C, 0xA650},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.equal_word);
        compare_seen = {};
        EqualString(a.data(), b.data(), c.case_sensitive, c.diac_sensitive);
        EXPECT_EQ(compare_seen.word, c.equal_word);
        // Five characters against six, first length in the high half.
        EXPECT_EQ(compare_seen.lengths, 0x00050006u);
        EXPECT_EQ(lg_current_trap, c.equal_word);
        RelString(a.data(), b.data(), c.case_sensitive, c.diac_sensitive);
        EXPECT_EQ(compare_seen.word, c.rel_word);
        // One call for EqualString and one for RelString, as the record was cleared at the top of
        // the loop.
        EXPECT_EQ(compare_seen.calls, 2);
    }
    /* The entry points themselves, and the flags' low 8 bits only. */
    EXPECT_EQ(CmpStringTrap(a.data() + 1, b.data() + 1, 0x00050006u), 1);
    EXPECT_EQ(compare_seen.word, 0xA03C);
    EXPECT_EQ(RelStringTrap(a.data() + 1, a.data() + 1, 0x00050005u), 0);
    EXPECT_EQ(compare_seen.word, 0xA050);
}

TEST_F(OsUtilStringTest, UprTextMapsThroughTheTablesAndReadsOnly0x200)
{
    struct Case {
        unsigned char in;
        unsigned char plain;
        unsigned char stripped;
    } const cases[] = {
        {'a', 'A', 'A'},   {'z', 'Z', 'Z'},   {'A', 'A', 'A'},   {'1', '1', '1'},
        {0x8E, 0x83, 0x45}, /* e acute: E acute, or E */
        {0x87, 0xE7, 0x41}, /* a acute */
        {0x8A, 0x80, 0x41}, /* a diaeresis */
        {0x96, 0x84, 0x4E}, /* n tilde */
        {0xBF, 0xAF, 0x4F}, /* o slash */
        {0xBE, 0xAE, 0xAE}, /* ae: no mark to strip */
        {0xD8, 0xD9, 0x59}, /* y diaeresis */
        {0x80, 0x80, 0x41}, /* A diaeresis */
        {0xA7, 0xA7, 0xA7}, /* sharp s */
        {0xCF, 0xCE, 0xCE}, /* oe */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.in));
        // None of these words has bit 0x200, so marks stay; 0x400 and 0x100 have no influence on
        // the result.
        for (UInt16 word : {0xA054, 0xA454, 0xA154}) {
            // Set by hand because the routine is called directly and reads its option from the
            // current trap word.
            lg_current_trap = word;
            unsigned char b = c.in;
            lg_script_uprtext(&b, 1);
            EXPECT_EQ(b, c.plain) << std::hex << word;
        }
        // Bit 0x200 strips marks on top of the upper case: 0x8E becomes 0x83 and that becomes
        // 0x45, a plain E.
        for (UInt16 word : {0xA254, 0xA654}) {
            lg_current_trap = word;
            unsigned char b = c.in;
            lg_script_uprtext(&b, 1);
            EXPECT_EQ(b, c.stripped) << std::hex << word;
        }
    }
    /* UpperString reaches the slot with the word of its option. */
    auto s = pstr("caf\x8E na\x95ve");
    UpperString(s.data(), 1);
    EXPECT_EQ(lg_current_trap, 0xA054);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.data()) + 1, s[0]), "CAF\x83 NA\xECVE");
    s = pstr("caf\x8E na\x95ve");
    // A 0 for the mark option means that marks go, and it travels as bit 0x200 of the word.
    UpperString(s.data(), 0);
    EXPECT_EQ(lg_current_trap, 0xA254);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.data()) + 1, s[0]), "CAFE NAIVE");
    /* Lengths below 1 change nothing. */
    unsigned char b = 'a';
    // The length is signed, so a negative one must end the work at once and not count as a huge
    // size.
    lg_script_uprtext(&b, 0);
    lg_script_uprtext(&b, -4);
    EXPECT_EQ(b, 'a');
}

/* A sample of each table, transcribed again by hand. */
TEST_F(OsUtilStringTest, TablesHoldTheirSampleEntries)
{
    const std::pair<int, int> upper[] = {{0x61, 0x41}, {0x7A, 0x5A}, {0x7B, 0x7B}, {0x87, 0xE7},
                                         {0x9F, 0x86}, {0xD8, 0xD9}, {0xFF, 0xFF}, {0x40, 0x40}};
    for (auto [in, out] : upper)
        EXPECT_EQ(lg_script_upper_table[in], out) << std::hex << in;
    // Stripping keeps the case: 0x8D turns into the small letter 0x63, and a character without a
    // mark maps to itself.
    const std::pair<int, int> strip[] = {{0x80, 0x41}, {0x8D, 0x63}, {0xAF, 0x4F}, {0xBB, 0x61},
                                         {0xF4, 0x55}, {0x61, 0x61}, {0xA7, 0xA7}, {0xF0, 0xF0}};
    for (auto [in, out] : strip)
        EXPECT_EQ(lg_script_strip_table[in], out) << std::hex << in;
    // The high byte is the primary weight and the low byte the secondary one. Both 0x41 and 0x61
    // have primary 0x41 and differ only in 00 against 08.
    const std::pair<int, int> sort[] = {{0x41, 0x4100}, {0x61, 0x4108}, {0x6E, 0x4E02}, {0x80, 0x4104},
                                        {0x9F, 0x550B}, {0xC7, 0x2201}, {0xD5, 0x2702}, {0xF4, 0x5502},
                                        {0x20, 0x2000}, {0xFF, 0xFF00}, {0xA7, 0x5302}, {0xCA, 0x2001}};
    for (auto [in, out] : sort)
        EXPECT_EQ(lg_script_sort_table[in], out) << std::hex << in;
}

TEST_F(OsUtilStringTest, TheCoreReportsTheFirstSecondaryDifference)
{
    const unsigned char a[] = {'a', 'B', 'c'};
    const unsigned char b[] = {'A', 'b', 'c'};
    // Starts at a number that none of the checks expects, so a value that was never stored would
    // be noticed.
    SInt32 secondary = 99;
    EXPECT_EQ(lg_script_roman_order(a, 3, b, 3, false, false, &secondary), 0);
    // 'a' is 0x4108 and 'A' is 0x4100, so the first pair gives 8. The second pair, 'B' against
    // 'b', would give -8 but comes too late to count.
    EXPECT_EQ(secondary, 8);
    EXPECT_EQ(lg_script_roman_order(a, 3, b, 3, true, false, &secondary), 0);
    // With case ignored, the two pairs that differ no longer leave a secondary difference.
    EXPECT_EQ(secondary, 0);
    /* The strip-marks flag makes e acute equal to e. */
    const unsigned char e_acute[] = {0x8E};
    const unsigned char e[] = {'e'};
    EXPECT_EQ(lg_script_roman_order(e_acute, 1, e, 1, false, true, &secondary), 0);
    EXPECT_EQ(secondary, 0);
    EXPECT_EQ(lg_script_roman_order(e_acute, 1, e, 1, false, false, &secondary), 0);
    // e acute lies one secondary step above e, and this remains when only the case could have been
    // ignored.
    EXPECT_EQ(secondary, 1);
    /* Negative lengths count as empty. */
    EXPECT_EQ(lg_script_roman_order(a, -1, b, 0, false, false, &secondary), 0);
    // The place for the secondary difference may be nil. The result is -1 because an empty string
    // sorts before one with characters.
    EXPECT_EQ(lg_script_roman_order(a, -1, b, 1, false, false, nullptr), -1);
}

/* ---- Glue --------------------------------------------------------------- */

using OsUtilGlueTest = OsUtilTest;

TEST_F(OsUtilGlueTest, CAndPascalStringsConvertInPlace)
{
    struct Case {
        std::size_t length;
        // Stops at 255 for longer strings, since the length has to fit one byte.
        unsigned char length_byte;
    } const cases[] = {{0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {300, 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        /* Exactly the C string's bytes: ASan sees any write past them. */
        std::vector<char> buffer(c.length + 1);
        for (std::size_t i = 0; i < c.length; ++i)
            buffer[i] = static_cast<char>('a' + i % 26);
        const std::string text(buffer.data(), c.length);
        // The two spellings of the name must behave alike, each on a fresh copy because the
        // conversion works in place.
        for (bool lower : {false, true}) {
            std::vector<char> copy = buffer;
            StringPtr p = lower ? c2pstr(copy.data()) : C2PStr(copy.data());
            ASSERT_EQ(p, reinterpret_cast<StringPtr>(copy.data()));
            EXPECT_EQ(p[0], c.length_byte);
            // For 300 characters all 300 move up by one, although the length byte can announce
            // only 255 of them.
            EXPECT_EQ(std::string(copy.data() + 1, c.length), text) << "every character kept";
        }
        // Only these lengths can make the way back: past 255 the length byte no longer tells where
        // the text ends.
        if (c.length <= 255) {
            std::vector<char> copy = buffer;
            StringPtr p = C2PStr(copy.data());
            char *back = p2cstr(p);
            EXPECT_EQ(back, copy.data());
            EXPECT_EQ(std::string(back), text);
            p = c2pstr(copy.data());
            EXPECT_EQ(std::string(P2CStr(p)), text);
        }
    }
    EXPECT_EQ(C2PStr(nullptr), nullptr);
    EXPECT_EQ(c2pstr(nullptr), nullptr);
    EXPECT_EQ(P2CStr(nullptr), nullptr);
    EXPECT_EQ(p2cstr(nullptr), nullptr);
}

TEST_F(OsUtilGlueTest, GetSysPPtrFillsTheParameterRAM)
{
    // ApFontID and DoubleTime are globals shared with other tests and are put back at the end.
    const SInt16 saved_font = ApFontID;
    const UInt32 saved_double = DoubleTime;
    struct Case {
        UInt32 double_time;
        // The high byte is the volume, 1. The low byte is DoubleTime / 4 in the upper nibble, at
        // most 15, with 8 below: 32 gives 0x88, 3 gives 0x08 and 60 gives 0xF8.
        SInt16 vol_click;
    } const cases[] = {
        {32, 0x0188}, {0, 0x0108}, {3, 0x0108}, {4, 0x0118}, {60, 0x01F8},
        /* 64 ticks and more keep the nibble: the volume byte stays 1. */
        {64, 0x01F8}, {1000, 0x01F8}, {0xFFFFFFFFu, 0x01F8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.double_time);
        ApFontID = 4;
        DoubleTime = c.double_time;
        SysPPtr p = GetSysPPtr();
        // The global record is filled in place and its address returned, so each call overwrites
        // the values of the one before.
        ASSERT_EQ(p, &SysParam);
        EXPECT_EQ(p->valid, 0xA8);
        EXPECT_EQ(p->aTalkA, 0);
        EXPECT_EQ(p->aTalkB, 0);
        EXPECT_EQ(p->config, 0);
        EXPECT_EQ(p->portA, 0);
        EXPECT_EQ(p->portB, 0);
        EXPECT_EQ(p->alarm, 0);
        // The record holds the font number less one, so 4 is stored as 3.
        EXPECT_EQ(p->font, 3);
        EXPECT_EQ(p->kbdPrint, 0x6200);
        EXPECT_EQ(p->volClik, c.vol_click);
        EXPECT_EQ(p->misc, 0);
        /* The native accessors read the same record. */
        EXPECT_EQ(lg_lowmem_lmgetspfont(), ApFontID - 1);
        // The accessors split the 16-bit fields: the volume is the high byte of volClik, the click
        // and caret settings its low byte.
        EXPECT_EQ(lg_lowmem_lmgetspvolctl(), 0x01);
        EXPECT_EQ(lg_lowmem_lmgetspclikcaret(), c.vol_click & 0xFF);
        EXPECT_EQ(lg_lowmem_lmgetspkbd(), 0x62);
        EXPECT_EQ(lg_lowmem_lmgetspvalid(), 0xA8);
    }
    ApFontID = saved_font;
    DoubleTime = saved_double;
}

TEST_F(OsUtilGlueTest, DebugStrWritesOnStandardErrorAndGoesOn)
{
    const auto message = pstr("model saved");
    // Takes over standard error until the text is fetched below.
    testing::internal::CaptureStderr();
    DebugStr(message.data());
    DebugStr68k(message.data());
    // Nil prints nothing at all, not even the prefix: the expected output has just two lines.
    DebugStr(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DebugStr:  model saved\nDebugStr:  model saved\n");
    EXPECT_EQ(lg_current_trap, 0xABFF);
}

using OsUtilGlueDeathTest = OsUtilGlueTest;

TEST_F(OsUtilGlueDeathTest, SystemBreaksEndTheProgramWithTheirCodes)
{
    // Each statement runs in a child process, so the test itself lives on. The number in the
    // message tells which of the three calls ended it, as all exit with code 1.
    EXPECT_EXIT(SysBreak(), ::testing::ExitedWithCode(1), "SysError: -490");
    EXPECT_EXIT(SysBreakStr(nullptr), ::testing::ExitedWithCode(1), "SysError: -491");
    EXPECT_EXIT(SysBreakFunc(nullptr), ::testing::ExitedWithCode(1), "SysError: -492");
    // Ends by a signal and not by an exit code, which is why the predicate differs.
    EXPECT_EXIT(Debugger(), ::testing::KilledBySignal(SIGABRT), "Debugger: sending signal");
    EXPECT_EXIT(Debugger68k(), ::testing::KilledBySignal(SIGABRT), "Debugger: sending signal");
}

/* ---- Memory glue -------------------------------------------------------- */

struct MemorySeen {
    // Copied inside the recorder, since the next trap call replaces lg_current_trap.
    UInt16 word = 0;
    std::vector<std::intptr_t> args;
};
MemorySeen memory_seen;
// Chosen by the test before each call, so the recorder can also answer with a negative error code.
Size ptr_size_answer = 0;

Size recording_getptrsize(Ptr p)
{
    memory_seen = {lg_current_trap, {reinterpret_cast<std::intptr_t>(p)}};
    return ptr_size_answer;
}

// A copy and not a pointer, because the block belongs to the caller and may be gone when the test
// looks at it.
InitZoneRec zone_block_seen{};
void recording_initzone(InitZonePtr block)
{
    memory_seen = {lg_current_trap, {}};
    zone_block_seen = *block;
}

OSErr recording_ptrtohand(void **inout, SInt32 size)
{
    // The one cell serves both ways: it brings the source address in and takes the new handle out,
    // so the address has to be noted before the cell is overwritten.
    memory_seen = {lg_current_trap, {reinterpret_cast<std::intptr_t>(*inout), size}};
    *inout = reinterpret_cast<void *>(kHighAddress + 16);
    return static_cast<OSErr>(size < 0 ? memFullErr : noErr);
}

Size recording_size_call(Size size)
{
    memory_seen = {lg_current_trap, {size}};
    // One more than the argument, so a result passed back cannot be mistaken for the argument.
    return size + 1;
}

SInt32 recording_no_argument()
{
    memory_seen = {lg_current_trap, {}};
    return 77;
}

Size recording_maxmem(Size *grow)
{
    // Records the address of the caller's variable, to show that the pointer goes through
    // unchanged.
    memory_seen = {lg_current_trap, {reinterpret_cast<std::intptr_t>(grow)}};
    return 88;
}

Handle recording_recoverhandle(Ptr p)
{
    memory_seen = {lg_current_trap, {reinterpret_cast<std::intptr_t>(p)}};
    return reinterpret_cast<Handle>(kHighAddress + 32);
}

// Only its address matters here: the recorder stores it and nothing calls it.
Size grow_zone(Size)
{
    return 0;
}

TEST_F(OsUtilGlueTest, MemoryGlueShapesItsCalls)
{
    NSetTrapAddress(as_proc(&recording_getptrsize), 0x21, kOSTrapType);
    for (Size answer : {Size{-111}, Size{0}, Size{4096}}) {
        ptr_size_answer = answer;
        // The trap may answer an error code such as -111, which the glue turns into 0, so a caller
        // of GetPtrSize does not see a negative size.
        EXPECT_EQ(GetPtrSize(reinterpret_cast<Ptr>(kHighAddress)), answer < 0 ? 0 : answer);
        EXPECT_EQ(memory_seen.word, 0xA021);
        EXPECT_EQ(static_cast<std::uintptr_t>(memory_seen.args.at(0)), kHighAddress);
    }

    NSetTrapAddress(as_proc(&recording_initzone), 0x19, kOSTrapType);
    // The limit comes before the start in the argument list. The two addresses differ by 0x1000,
    // so an exchange of the fields would show.
    InitZone(&grow_zone, 0x40, reinterpret_cast<void *>(kHighAddress + 0x1000),
             reinterpret_cast<void *>(kHighAddress));
    EXPECT_EQ(memory_seen.word, 0xA019);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zone_block_seen.startPtr), kHighAddress);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zone_block_seen.limitPtr), kHighAddress + 0x1000);
    EXPECT_EQ(zone_block_seen.cMoreMasters, 0x40);
    EXPECT_EQ(zone_block_seen.pGrowZone, &grow_zone);

    NSetTrapAddress(as_proc(&recording_ptrtohand), 0x1E3, kToolboxTrapType);
    const char source[] = "data";
    Handle h = nullptr;
    // The source address travels in the same cell that brings the handle back, and only afterwards
    // does the glue store it in h.
    EXPECT_EQ(PtrToHand(source, &h, 4), noErr);
    EXPECT_EQ(memory_seen.word, 0xA9E3);
    EXPECT_EQ(memory_seen.args.at(0), reinterpret_cast<std::intptr_t>(source));
    EXPECT_EQ(memory_seen.args.at(1), 4);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h), kHighAddress + 16);
    // With a nil place for the handle the error must still come through, and nothing may be
    // written.
    EXPECT_EQ(PtrToHand(source, nullptr, -1), memFullErr);

    /* The system-heap variants: the application call's word plus 0x400. */
    NSetTrapAddress(as_proc(&recording_size_call), 0x4C, kOSTrapType);
    EXPECT_EQ(CompactMemSys(100), 101);
    EXPECT_EQ(memory_seen.word, 0xA44C);
    // The same recorder goes from slot to slot, so the word is what tells the calls apart.
    NSetTrapAddress(as_proc(&recording_size_call), 0x4D, kOSTrapType);
    PurgeMemSys(200);
    EXPECT_EQ(memory_seen.word, 0xA44D);
    EXPECT_EQ(memory_seen.args.at(0), 200);
    NSetTrapAddress(as_proc(&recording_size_call), 0x40, kOSTrapType);
    ReserveMemSys(300);
    EXPECT_EQ(memory_seen.word, 0xA440);
    EXPECT_EQ(memory_seen.args.at(0), 300);
    NSetTrapAddress(as_proc(&recording_no_argument), 0x1C, kOSTrapType);
    EXPECT_EQ(FreeMemSys(), 77);
    EXPECT_EQ(memory_seen.word, 0xA41C);
    NSetTrapAddress(as_proc(&recording_no_argument), 0x61, kOSTrapType);
    EXPECT_EQ(MaxBlockSys(), 77);
    EXPECT_EQ(memory_seen.word, 0xA461);
    NSetTrapAddress(as_proc(&recording_maxmem), 0x1D, kOSTrapType);
    Size grow = 0;
    EXPECT_EQ(MaxMemSys(&grow), 88);
    // Here the word contains 0x100 as well, as it does for RecoverHandleSys: 0xA51D is slot 0x1D
    // plus 0x500.
    EXPECT_EQ(memory_seen.word, 0xA51D);
    EXPECT_EQ(memory_seen.args.at(0), reinterpret_cast<std::intptr_t>(&grow));
    NSetTrapAddress(as_proc(&recording_recoverhandle), 0x28, kOSTrapType);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(RecoverHandleSys(reinterpret_cast<Ptr>(kHighAddress))),
              kHighAddress + 32);
    EXPECT_EQ(memory_seen.word, 0xA528);
}

/* ---- Event glue --------------------------------------------------------- */

struct EventSeen {
    UInt16 word = 0;
    SInt32 mask = 0;
    SInt16 number = 0;
    std::uintptr_t message = 0;
    // Starts as an address that is not nil, so that reading nil after PostEvent proves the glue
    // passed nil and not that nothing arrived.
    EvQElPtr *element = reinterpret_cast<EvQElPtr *>(1);
};
EventSeen event_seen;

OSErr recording_flushevents(SInt32 mask)
{
    event_seen.word = lg_current_trap;
    event_seen.mask = mask;
    return noErr;
}

OSErr recording_ppostevent(SInt16 number, std::uintptr_t message, EvQElPtr *element)
{
    event_seen.word = lg_current_trap;
    event_seen.number = number;
    event_seen.message = message;
    event_seen.element = element;
    // Sets a bit above the low 16 to see whether it is dropped: 0x10003 has to reach the caller as
    // 3. Number 99 asks for an error instead.
    return static_cast<OSErr>(number == 99 ? -1 : 0x10000 + number);
}

TEST_F(OsUtilGlueTest, EventGluePassesTheLowHalvesAndNoElement)
{
    NSetTrapAddress(as_proc(&recording_flushevents), 0x32, kOSTrapType);
    // The high half of the event mask is cut off, so 0x7FFF0042 arrives as 0x42.
    FlushEvents(0x7FFF0042, 0x12345678);
    EXPECT_EQ(event_seen.word, 0xA032);
    EXPECT_EQ(event_seen.mask, 0x42) << "the stop mask is not passed";
    FlushEvents(-1, 0);
    // The low half is extended with zeros: -1 arrives as 65535 and not as -1.
    EXPECT_EQ(event_seen.mask, 0xFFFF);

    NSetTrapAddress(as_proc(&recording_ppostevent), 0x2F, kOSTrapType);
    /* The handler's result reaches the caller as its low 16 bits. */
    EXPECT_EQ(PostEvent(3, kHighAddress), 3);
    // The word is slot 0x2F plus 0x100.
    EXPECT_EQ(event_seen.word, 0xA12F);
    EXPECT_EQ(event_seen.number, 3);
    // The message keeps its full width, so an address above 4 GiB can travel in it.
    EXPECT_EQ(event_seen.message, kHighAddress);
    EXPECT_EQ(event_seen.element, nullptr);
    EXPECT_EQ(PostEvent(99, 0), -1);

    // Each of the four answers the address of the global header itself, so changes made through it
    // are seen by everyone.
    EXPECT_EQ(GetEvQHdr(), &EventQueue);
    EXPECT_EQ(GetDrvQHdr(), &DrvQHdr);
    EXPECT_EQ(GetFSQHdr(), &FSQHdr);
    EXPECT_EQ(GetVCBQHdr(), &VCBQHdr);
}

/* ---- Numbers, Gestalt, wide products ----------------------------------- */

TEST_F(OsUtilGlueTest, NumberStringsThroughTheDecimalPackage)
{
    const struct {
        SInt32 n;
        // The smallest value is written as a difference because 2147483648 alone does not fit an
        // int.
        const char *text;
    } cases[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Str255 s;
        NumToString(c.n, s);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(s) + 1, s[0]), c.text);
        // Starts at 1, a number no row uses, so a missing store cannot pass.
        SInt32 back = 1;
        StringToNum(s, &back);
        EXPECT_EQ(back, c.n);
    }
}

OSErr gestalt_one(OSType, GestaltResponse *response)
{
    *response = 1;
    return noErr;
}

OSErr gestalt_two(OSType, GestaltResponse *response)
{
    *response = 2;
    return noErr;
}

TEST_F(OsUtilGlueTest, GestaltGlueRegistersAndReplaces)
{
    /* A selector of each run's own: a registration stays for the process. */
    static OSType run = 0;
    // Adding the run count gives a new selector when the tests are repeated in one process; with
    // the old one, the first ReplaceGestalt would find a procedure.
    const OSType selector = four_cc("lZ6a") + run++;
    SelectorFunctionUPP old = nullptr;
    // There is nothing to replace before the first registration.
    EXPECT_EQ(ReplaceGestalt(selector, &gestalt_two, &old), gestaltUndefSelectorErr);
    EXPECT_EQ(lg_current_trap, 0xA5AD);
    EXPECT_EQ(NewGestalt(selector, &gestalt_one), noErr);
    // NewGestalt and ReplaceGestalt share OS slot 0xAD; bit 0x200 of the word marks the first and
    // bit 0x400 the second.
    EXPECT_EQ(lg_current_trap, 0xA3AD);
    // A second registration is refused, and the answer 1 below shows that the first procedure
    // stayed in place.
    EXPECT_EQ(NewGestalt(selector, &gestalt_two), gestaltDupSelectorErr);
    GestaltResponse response{};
    EXPECT_EQ(Gestalt(selector, &response), noErr);
    EXPECT_EQ(response, 1);
    EXPECT_EQ(ReplaceGestalt(selector, &gestalt_two, &old), noErr);
    // The procedure replaced is handed back, which is what lets a caller restore it later.
    EXPECT_EQ(old, &gestalt_one);
    EXPECT_EQ(Gestalt(selector, &response), noErr);
    EXPECT_EQ(response, 2);
    ASSERT_EQ(ReplaceGestalt(selector, &gestalt_one, &old), noErr);
}

TEST_F(OsUtilGlueTest, WideMultiplyGivesTheSignedProduct)
{
    const struct {
        SInt32 a;
        SInt32 b;
        std::int64_t product;
    } cases[] = {
        {0, 0, 0},
        {3, 4, 12},
        {-3, 4, -12},   /* a negative first factor is not read as unsigned */
        {3, -4, -12},
        {-3, -4, 12},
        {-1, 1, -1},
        {0x7FFFFFFF, 0x7FFFFFFF, std::int64_t{0x7FFFFFFF} * 0x7FFFFFFF},
        {-2147483647 - 1, -2147483647 - 1, std::int64_t{1} << 62},
        {-2147483647 - 1, 0x7FFFFFFF, -(std::int64_t{1} << 31) * 0x7FFFFFFF},
        {65536, 65536, std::int64_t{1} << 32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        wide w{};
        EXPECT_EQ(WideMultiply(c.a, c.b, &w), &w);
        // Splits the two's complement pattern: -12 gives a high half of -1 and a low half of
        // 0xFFFFFFF4.
        const std::uint64_t bits = static_cast<std::uint64_t>(c.product);
        EXPECT_EQ(w.hi, static_cast<SInt32>(bits >> 32));
        EXPECT_EQ(w.lo, static_cast<UInt32>(bits));
    }
    // A nil target is returned as it came, without a store.
    EXPECT_EQ(WideMultiply(1, 2, nullptr), nullptr);
    // The procedure pointer comes back unchanged; no wrapper is made around it.
    EXPECT_EQ(VBLProcPtr68K(as_proc(&marker)), as_proc(&marker));
}

} // namespace
