// The device clock: calendar arithmetic, time zones with and without daylight saving, the
// simulated clock moving with the frames and by hand, and the real clock's system zone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "helpers/QuietEngine.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Engine.h"

namespace {

using engine::CivilTime;
using engine::DateTime;
using engine::TimeSpan;
using engine::TimeZone;

// Takes the fields as they stand, with no zone offset, so expected UTC instants can be written as
// dates. The rows with literal tick counts in the first test tie this conversion to known numbers,
// since later checks lean on it.
std::int64_t utcOf(CivilTime c) {
    return engine::ticksFromCivil(c);
}

TEST(CivilCalendar, TicksAndFieldsAgreeAcrossTheRange) {
    struct Case {
        CivilTime civil;
        std::int64_t ticks;
    };
    // The last field counts ticks of a second, ten million to the second, so 9'999'999 is the
    // final tick before the next one. The 2024 row is therefore one tick short of New Year 2025.
    const Case cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, 621'355'968'000'000'000},
        {{2000, 2, 29, 12, 0, 0, 0}, 630'873'792'000'000'000 + 12 * engine::kTicksPerHour},
        {{2024, 12, 31, 23, 59, 59, 9'999'999}, utcOf({2025, 1, 1, 0, 0, 0, 0}) - 1},
        {{9999, 12, 31, 23, 59, 59, 9'999'999}, engine::kMaxTicks},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ticksFromCivil(c.civil), c.ticks) << c.civil.year;
        EXPECT_EQ(engine::civilFromTicks(c.ticks), c.civil) << c.civil.year;
    }
}

// 2000 divides by 400 and is a leap year; 1900 divides by 100 but not by 400 and is not.
TEST(CivilCalendar, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(engine::isLeapYear(2024));
    EXPECT_TRUE(engine::isLeapYear(2000));
    EXPECT_FALSE(engine::isLeapYear(1900));
    EXPECT_FALSE(engine::isLeapYear(2026));
    EXPECT_EQ(engine::daysInMonth(2024, 2), 29);
    EXPECT_EQ(engine::daysInMonth(2026, 2), 28);
    EXPECT_EQ(engine::daysInMonth(2026, 4), 30);
    // A month that does not exist has 0 days rather than an error.
    EXPECT_EQ(engine::daysInMonth(2026, 13), 0);
    EXPECT_FALSE(engine::isValid({2026, 2, 29}));
    EXPECT_FALSE(engine::isValid({0, 1, 1}));
    // Hour 24 is refused: midnight has to be written as hour 0 of the following day.
    EXPECT_FALSE(engine::isValid({2026, 1, 1, 24}));
    EXPECT_TRUE(engine::isValid({2028, 2, 29, 23, 59, 59, 9'999'999}));
}

TEST(DateTimes, SpansAreBetweenInstantsAndArithmeticStopsAtTheEdges) {
    // Offsets are minutes east of UTC: 15:30 less 330 minutes and 02:00 plus 480 minutes give the
    // same instant. The difference goes by that instant, though the local readings lie 13.5 hours
    // apart.
    const DateTime india = DateTime::fromLocal({2026, 6, 1, 15, 30}, 330);
    const DateTime california = DateTime::fromLocal({2026, 6, 1, 2, 0}, -480);
    EXPECT_EQ((india - california).ticks, 0) << "both are 10:00 UTC";
    EXPECT_EQ(india.plus(TimeSpan::fromHours(1)).local().hour, 16);
    EXPECT_EQ(DateTime::minValue().plus(TimeSpan::fromHours(-5)).localTicks(), 0);
    // 100000 hours is more than eleven years, with two hours left on the local calendar. The stop
    // is at the last local tick, not the last UTC one, which lies an hour further on here.
    const DateTime late = DateTime::fromLocal({9999, 12, 31, 22}, 60);
    EXPECT_EQ(late.plus(TimeSpan::fromHours(100000)).localTicks(), engine::kMaxTicks);
}

// Central European time in 2026: summer time from 29 March 01:00 UTC to 25 October 01:00 UTC.
TEST(TimeZones, CentralEuropeanOffsetsChangeOnTheLastSundaysOfMarchAndOctober) {
    const TimeZone cet = TimeZone::centralEuropean();
    struct Case {
        CivilTime utc;
        int offset;
    };
    // The changes are tested from both sides, one tick before 01:00 UTC and at 01:00 itself, so an
    // error of a single tick or in the direction of the change shows.
    const Case cases[] = {
        {{2026, 1, 15, 12}, 60},
        {{2026, 3, 29, 0, 59, 59, 9'999'999}, 60},
        {{2026, 3, 29, 1}, 120},
        {{2026, 7, 1, 12}, 120},
        {{2026, 10, 25, 0, 59, 59, 9'999'999}, 120},
        {{2026, 10, 25, 1}, 60},
        {{2027, 3, 28, 1}, 120},  // a year later the last Sunday is the 28th
        {{2027, 3, 27, 1}, 60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cet.offsetAt(utcOf(c.utc)), c.offset)
            << c.utc.year << "-" << c.utc.month << "-" << c.utc.day << " " << c.utc.hour;
}

TEST(TimeZones, LocalTimesInTheGapAndTheRepeatedHour) {
    const TimeZone cet = TimeZone::centralEuropean();
    // 02:30 on 29 March never shows: read in standard time, it lands after the gap.
    const DateTime gap = cet.fromLocal({2026, 3, 29, 2, 30});
    // 02:30 less the standard 60 minutes is 01:30 UTC. That is past the change at 01:00, so the
    // offset shown is 120 and the clock reads 03:30.
    EXPECT_EQ(gap.utcTicks, utcOf({2026, 3, 29, 1, 30}));
    EXPECT_EQ(gap.local(), (CivilTime{2026, 3, 29, 3, 30}));
    // 02:30 on 25 October shows twice: the earlier one, still in summer time.
    const DateTime twice = cet.fromLocal({2026, 10, 25, 2, 30});
    // 02:30 less 120 minutes is 00:30 UTC, half an hour before the change. The later reading would
    // be 01:30 UTC with an offset of 60.
    EXPECT_EQ(twice.utcTicks, utcOf({2026, 10, 25, 0, 30}));
    EXPECT_EQ(twice.offsetMinutes, 120);
    const DateTime plain = cet.fromLocal({2026, 3, 1, 9});
    EXPECT_EQ(plain.utcTicks, utcOf({2026, 3, 1, 8}));
}

TEST(TimeZones, ByName) {
    struct Case {
        const char* name;
        bool known;
        int offsetInJanuary;
    };
    // A fixed zone needs a sign, two digits for the hours and two for the minutes, with nothing
    // after them. 14:00 ahead is accepted and one minute more is not.
    const Case cases[] = {
        {"UTC", true, 0},
        {"UTC+05:30", true, 330},
        {"UTC-08:00", true, -480},
        {"UTC+14:00", true, 840},
        {"UTC-12:00", true, -720},
        {"CET", true, 60},
        {"UTC+14:01", false, 0},
        {"UTC+05:60", false, 0},
        {"UTC+5:30", false, 0},
        {"PST", false, 0},
        {"", false, 0},
        {"UTC+05:30 ", false, 0},
    };
    for (const Case& c : cases) {
        const auto zone = TimeZone::named(c.name);
        ASSERT_EQ(zone.has_value(), c.known) << '"' << c.name << '"';
        // Rows with unknown names stop here, so their offset of 0 is a filler that no check reads.
        if (!zone) continue;
        EXPECT_EQ(zone->name(), c.name);
        EXPECT_EQ(zone->offsetAt(utcOf({2026, 1, 10})), c.offsetInJanuary) << c.name;
    }
    // -210 minutes is three and a half hours behind: the sign goes in front once and the minutes
    // are written as a plain 30.
    EXPECT_EQ(TimeZone::fixed(-210).name(), "UTC-03:30");
}

TEST(SimulatedClock, StartsAtTheDefaultMomentAndMovesWithTheUnscaledFrames) {
    engine::Engine e(testhelp::quietOptions());
    const DateTime start = e.deviceClock().now();
    EXPECT_EQ(start.local(), (CivilTime{2026, 3, 1, 9}));
    EXPECT_EQ(start.offsetMinutes, 60);

    e.clock().timeScale = 0.0f;  // the device's clock runs on while the game stands still
    // 120 frames of a quarter second make 30 seconds. 0.25 is exact in binary, so the sum can be
    // compared to the tick.
    for (int i = 0; i < 120; ++i)
        e.step(0.25f);
    EXPECT_EQ((e.deviceClock().now() - start).ticks, 30 * engine::kTicksPerSecond);

    // The front end's own clock replaces it, and null brings the built-in one back.
    engine::SimulatedDeviceClock own({2026, 3, 29, 1, 59, 59, 5000000},
                                     TimeZone::centralEuropean());
    e.setDeviceClock(&own);
    e.clock().timeScale = 1.0f;
    for (int i = 0; i < 4; ++i)
        e.step(0.25f);
    // Four frames add one second to 01:59:59.5, which reaches 02:00:00.5 in standard time. The
    // clock skips that hour and shows 03:00:00.5.
    EXPECT_EQ(own.now().local(), (CivilTime{2026, 3, 29, 3, 0, 0, 5000000}));  // across the change
    EXPECT_EQ(own.now().offsetMinutes, 120);
    e.setDeviceClock(nullptr);
    // Still 30 seconds: the built-in clock stood still during the four frames in which the other
    // one was in place.
    EXPECT_EQ((e.deviceClock().now() - start).ticks, 30 * engine::kTicksPerSecond);
}

TEST(SimulatedClock, MovesForwardAndBackAndKeepsItsInstantAcrossZones) {
    engine::SimulatedDeviceClock c({2026, 6, 1, 12}, *TimeZone::named("UTC+05:30"));
    c.moveBy(TimeSpan::fromHours(-36));
    EXPECT_EQ(c.now().local(), (CivilTime{2026, 5, 31, 0}));
    c.moveBy(TimeSpan::fromMinutes(90));
    EXPECT_EQ(c.now().local(), (CivilTime{2026, 5, 31, 1, 30}));
    const std::int64_t instant = c.now().utcTicks;
    c.setZone(*TimeZone::named("UTC-08:00"));
    EXPECT_EQ(c.now().utcTicks, instant);
    // 01:30 on 31 May at +05:30 is 20:00 UTC on the 30th, which reads 12:00 at -08:00.
    EXPECT_EQ(c.now().local(), (CivilTime{2026, 5, 30, 12, 0}));
    c.setLocal({2026, 12, 24, 18});
    EXPECT_EQ(c.now().local(), (CivilTime{2026, 12, 24, 18}));
    // Far moves stop inside the years 1 to 9999 in any zone.
    c.moveBy(TimeSpan{INT64_MIN});
    EXPECT_GE(c.now().localTicks(), 0);
    // After the move back the clock's UTC ticks are above zero, so a plain addition of INT64_MAX
    // would overflow; the limit has to apply before the sum is made.
    c.moveBy(TimeSpan{INT64_MAX});
    EXPECT_LE(c.now().localTicks(), engine::kMaxTicks);
}

// The real clock takes the system's zone from the C library, daylight saving included.
TEST(RealClock, UsesTheSystemTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // In this notation the sign counts westward, so CET-1 is one hour ahead of UTC and IST-5:30
    // below is 330 minutes ahead.
    setenv("TZ", "CET-1CEST,M3.5.0/2,M10.5.0/3", 1);
    tzset();
    engine::RealDeviceClock real;
    EXPECT_EQ(real.toLocal(utcOf({2026, 1, 15, 12})).offsetMinutes, 60);
    EXPECT_EQ(real.toLocal(utcOf({2026, 7, 15, 12})).offsetMinutes, 120);
    setenv("TZ", "IST-5:30", 1);
    // The C library rereads TZ here. The same clock object then has to give the new offset, so it
    // may not keep the zone it was made under.
    tzset();
    EXPECT_EQ(real.toLocal(utcOf({2026, 7, 15, 12})).offsetMinutes, 330);
    const DateTime now = real.now();
    EXPECT_EQ(now.offsetMinutes, 330);
    EXPECT_GE(now.local().year, 2024);
    // An unset TZ is removed again rather than set to an empty string, which the C library treats
    // differently. The checks above are EXPECTs, so a failed one does not return before this
    // point.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
