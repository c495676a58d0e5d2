// The date-time text of "LastRewardTime": written with the offset of its moment, read back to the
// same instant, and refused with a reason for anything that is not exactly that form.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "menu/RoundTripTime.h"
#include "platform/engine/DeviceClock.h"

namespace {

using engine::CivilTime;
using engine::DateTime;

// Each case runs both ways: the local fields and offset must give exactly the text, and the text
// must parse to a value equal to the moment it came from.
TEST(RoundTripTime, WritesAndReadsBackOffsetsEastAndWestOfUtc) {
    struct Case {
        CivilTime local;
        int offset;
        const char* text;
    };
    // Offsets are in minutes, so 330 is 5 * 60 + 30 and is written +05:30, and -480 is written
    // -08:00. The last field counts ticks of a ten-millionth of a second and fills seven digits
    // with leading zeros: 500'000 becomes .0500000. The rows also take in a leap day, offsets as
    // far as +14:00 and both ends of the year range.
    const Case cases[] = {
        {{2026, 3, 1, 14, 30, 5, 1'234'567}, 330, "2026-03-01T14:30:05.1234567+05:30"},
        {{2026, 3, 1, 1, 0, 0, 0}, -480, "2026-03-01T01:00:00.0000000-08:00"},
        {{2026, 1, 1, 0, 0, 0, 1}, 840, "2026-01-01T00:00:00.0000001+14:00"},
        {{2025, 12, 31, 23, 59, 59, 9'999'999}, -720, "2025-12-31T23:59:59.9999999-12:00"},
        {{2024, 2, 29, 9, 5, 7, 500'000}, 0, "2024-02-29T09:05:07.0500000+00:00"},
        {{1, 1, 1, 0, 0, 0, 0}, 0, "0001-01-01T00:00:00.0000000+00:00"},
        {{9999, 12, 31, 23, 59, 59, 9'999'999}, 0, "9999-12-31T23:59:59.9999999+00:00"},
    };
    for (const Case& c : cases) {
        const DateTime moment = DateTime::fromLocal(c.local, c.offset);
        EXPECT_EQ(game::RoundTripTime::format(moment), c.text);
        const game::RoundTripTime::Parsed back = game::RoundTripTime::parse(c.text);
        // A refused text ends the test here, so the comparison below only sees the value of a
        // successful parse.
        ASSERT_TRUE(back.ok) << c.text << ": " << back.error;
        EXPECT_EQ(back.value, moment) << c.text;
    }
    // The same instant in two zones: two texts, one moment.
    const auto india = game::RoundTripTime::parse("2026-06-01T15:30:00.0000000+05:30");
    // Both texts mean 10:00 UTC: 15:30 less 5:30 in the first, 02:00 plus 8:00 here. The
    // comparison is therefore on the UTC ticks.
    const auto california = game::RoundTripTime::parse("2026-06-01T02:00:00.0000000-08:00");
    ASSERT_TRUE(india.ok && california.ok);
    EXPECT_EQ(india.value.utcTicks, california.value.utcTicks);
}

// The hour before and the hour after the clocks go forward (and back) are written with the offset
// of their own moment, and the span between them stays one hour.
TEST(RoundTripTime, AcrossADaylightSavingChange) {
    const engine::TimeZone cet = engine::TimeZone::centralEuropean();
    struct Case {
        CivilTime utcBefore;
        const char* before;
        const char* after;
    };
    // In spring, 00:30 UTC is 01:30 at +01:00 and an hour later it is 03:30 at +02:00. In autumn
    // both moments read 02:30, and only the offset tells them apart.
    const Case cases[] = {
        {{2026, 3, 29, 0, 30},
         "2026-03-29T01:30:00.0000000+01:00",
         "2026-03-29T03:30:00.0000000+02:00"},
        {{2026, 10, 25, 0, 30},
         "2026-10-25T02:30:00.0000000+02:00",
         "2026-10-25T02:30:00.0000000+01:00"},
    };
    for (const Case& c : cases) {
        // The pair is built from UTC, where an hour is one fixed number of ticks. Starting from
        // local time would be ambiguous in autumn, when 02:30 comes twice.
        const std::int64_t utc = engine::ticksFromCivil(c.utcBefore);
        const DateTime first = cet.toLocal(utc);
        const DateTime second = cet.toLocal(utc + engine::kTicksPerHour);
        EXPECT_EQ(game::RoundTripTime::format(first), c.before);
        EXPECT_EQ(game::RoundTripTime::format(second), c.after);
        const auto a = game::RoundTripTime::parse(c.before);
        const auto b = game::RoundTripTime::parse(c.after);
        ASSERT_TRUE(a.ok && b.ok);
        // The clock readings alone would give two hours in spring and none in autumn; the parsed
        // offsets bring both to one.
        EXPECT_EQ((b.value - a.value).ticks, engine::kTicksPerHour) << c.before;
    }
}

TEST(RoundTripTime, RefusesEverythingElseWithAReason) {
    struct Case {
        const char* text;
        const char* reason;  // a part of the error
    };
    // February 29 is refused for 2025, although the first test accepts it for 2024. The first
    // moment of year 1 at +01:00 falls an hour before that year in UTC. The row with the Unicode
    // minus sign splits its literal because a hex escape would otherwise take in the digits that
    // follow.
    const Case cases[] = {
        {"", "empty"},
        {"2026-03-01T09:00:00.0000000+01:0", "ends inside the offset minutes"},
        {"2026-03-01T09:00", "ends after the minute"},
        {"2026-03-01", "ends after the day"},
        {"2026-03-01T09:00:00.0000000+01:00 ", "unexpected characters"},
        {"2026-03-01T09:00:00.0000000+01:00Z", "unexpected characters"},
        {"2026-13-01T09:00:00.0000000+01:00", "month 13"},
        {"2026-00-01T09:00:00.0000000+01:00", "month 0"},
        {"2025-02-29T09:00:00.0000000+01:00", "day 29 does not exist in month 2 of 2025"},
        {"2026-04-31T09:00:00.0000000+01:00", "day 31 does not exist"},
        {"2026-03-01T09:00:00.0000000Z", "offset from UTC"},
        {"2026-03-01T09:00:00,0000000+01:00", "expected '.'"},
        {"2026-03-01T09:00:00.000000+01:00", "digit of the fraction"},
        {"2026-03-01 09:00:00.0000000+01:00", "expected 'T'"},
        {"2026-03-01T24:00:00.0000000+01:00", "hour 24"},
        {"2026-03-01T09:60:00.0000000+01:00", "minute 60"},
        {"2026-03-01T09:00:60.0000000+01:00", "second 60"},
        {"0000-03-01T09:00:00.0000000+01:00", "year 0"},
        {"2026-03-01T09:00:00.0000000+15:00", "beyond 14:00"},
        {"2026-03-01T09:00:00.0000000+01:75", "offset minutes 75"},
        {"2026-03-01T09:00:00.0000000\xE2\x88\x92"
         "01:00",
         "offset from UTC"},
        {"0001-01-01T00:00:00.0000000+01:00", "outside the years 1 to 9999"},
        {"3/1/2026 9:00:00 AM", "digit of the year"},
    };
    for (const Case& c : cases) {
        const game::RoundTripTime::Parsed p = game::RoundTripTime::parse(c.text);
        EXPECT_FALSE(p.ok) << '"' << c.text << '"';
        // Only a fragment of the message is matched, so its other wording can change freely.
        EXPECT_NE(p.error.find(c.reason), std::string::npos)
            << '"' << c.text << "\" gave: " << p.error;
    }
}

// A comma-decimal locale changes nothing: no part of the text goes through the C locale.
TEST(RoundTripTime, TheCLocaleChangesNothing) {
    // Passing null only queries the locale. The name is copied because later setlocale calls may
    // overwrite the returned string.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The second locale is tried only if the first is missing. A failed call leaves the locale as
    // it was, so skipping has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale on this machine";
    const DateTime m = DateTime::fromLocal({2026, 3, 1, 9, 0, 0, 5'000'000}, 60);
    const std::string text = game::RoundTripTime::format(m);
    const auto back = game::RoundTripTime::parse(text);
    // The locale belongs to the whole process, so it is put back before the checks: a failed
    // ASSERT returns at once and would leave it changed for later tests.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(text, "2026-03-01T09:00:00.5000000+01:00");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.value, m);
}

}  // namespace
