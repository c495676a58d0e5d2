/*
 * Does the calendar, time zone and clock arithmetic on 64-bit ticks of 100 ns counted from
 * 0001-01-01. A date goes through a day number to ticks and back; a DateTime holds UTC ticks
 * together with the offset for local reading. TimeZone works out that offset from yearly rules,
 * whereas the real clock asks the system for it. The simulated clock keeps one UTC value that
 * moves only when told to. Sums that could overflow saturate, and the results are then clamped to
 * the supported years where a date is needed.
 */
#include "platform/engine/DeviceClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

namespace engine {
namespace {

constexpr std::int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01
constexpr std::int64_t kUnixEpochTicks = kDaysTo1970 * kTicksPerDay;
constexpr int kLargestOffset = 14 * 60;  // the widest offset any zone uses

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil calendar algorithm).
std::int64_t daysFrom1970(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day last: January and February belong to
    // the year before. For 1970-01-01, y becomes 1969 and the day of that year 306, and the sum
    // comes to 0.
    y -= m <= 2;
    // Rounds down for negative years too, so the year within the 400-year era stays in 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFrom1970: the same shift to a March-based count, split into eras of 146097
// days. `mp` is the month counted from March, so 10 and 11 are January and February of the next
// calendar year.
void civilFrom1970(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // The operands must have the same sign to overflow, so the sign of `b` alone tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    return r;
}

// 0 Sunday … 6 Saturday; 0001-01-01 was a Monday.
int weekdayOf(std::int64_t daysSince0001) {
    // Needs a day number that is not negative, as % would give a negative weekday otherwise.
    return static_cast<int>((daysSince0001 + 1) % 7);
}

// Local ticks of a rule's moment in `year`.
std::int64_t ruleTicks(const DaylightRule& r, int year) {
    const std::int64_t first = ticksFromCivil(CivilTime{year, r.month, 1}) / kTicksPerDay;
    int day = 1 + (r.weekday - weekdayOf(first) + 7) % 7;
    day += 7 * (std::clamp(r.week, 1, 5) - 1);
    while (day > daysInMonth(year, r.month))
        day -= 7;
    return ticksFromCivil(CivilTime{year, r.month, day}) + r.minuteOfDay * kTicksPerMinute;
}

std::string offsetName(int offsetMinutes) {
    const int a = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    std::string name = offsetMinutes < 0 ? "UTC-" : "UTC+";
    // Two digits each for hours and minutes: 330 gives "UTC+05:30". The last digit can use a % 10
    // because 60 is a multiple of 10.
    name += static_cast<char>('0' + a / 600);
    name += static_cast<char>('0' + a / 60 % 10);
    name += ':';
    name += static_cast<char>('0' + a % 60 / 10);
    name += static_cast<char>('0' + a % 10);
    return name;
}

}  // namespace

// ------------------------------------------------------------------------------ spans and dates

TimeSpan TimeSpan::fromSeconds(double seconds) {
    const double t = std::round(seconds * static_cast<double>(kTicksPerSecond));
    constexpr double kLimit = 9.2e18;  // inside the int64 range
    // Clamped before the cast, since converting a double outside the int64 range is undefined. NaN
    // gives an empty span.
    return TimeSpan{
        static_cast<std::int64_t>(std::clamp(std::isnan(t) ? 0.0 : t, -kLimit, kLimit))};
}

TimeSpan operator+(TimeSpan a, TimeSpan b) {
    return TimeSpan{saturatingAdd(a.ticks, b.ticks)};
}

TimeSpan operator-(TimeSpan a, TimeSpan b) {
    // The smallest value has no positive counterpart to negate into, so its magnitude is added in
    // two steps, the maximum and then 1.
    if (b.ticks == std::numeric_limits<std::int64_t>::min())
        return TimeSpan{
            saturatingAdd(saturatingAdd(a.ticks, std::numeric_limits<std::int64_t>::max()), 1)};
    return TimeSpan{saturatingAdd(a.ticks, -b.ticks)};
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month 0 or 13 gives 0 days, so no day passes as valid there and the table is not read out of
    // bounds.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValid(const CivilTime& c) {
    return c.year >= 1 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 &&
           c.day <= daysInMonth(c.year, c.month) && c.hour >= 0 && c.hour < 24 && c.minute >= 0 &&
           c.minute < 60 && c.second >= 0 && c.second < 60 && c.fraction >= 0 &&
           c.fraction < kTicksPerSecond;
}

// Does not check its input; callers with outside dates test them with isValid() first.
std::int64_t ticksFromCivil(const CivilTime& c) {
    const std::int64_t days =
        daysFrom1970(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) +
        kDaysTo1970;
    return days * kTicksPerDay + c.hour * kTicksPerHour + c.minute * kTicksPerMinute +
           c.second * kTicksPerSecond + c.fraction;
}

CivilTime civilFromTicks(std::int64_t ticks) {
    std::int64_t days = ticks / kTicksPerDay;
    std::int64_t rest = ticks % kTicksPerDay;
    // Division rounds towards zero, so a negative count is moved to the day before: -1 tick
    // becomes the last tick of day -1.
    if (rest < 0) {
        rest += kTicksPerDay;
        --days;
    }
    CivilTime c;
    civilFrom1970(days - kDaysTo1970, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / kTicksPerHour);
    c.minute = static_cast<int>(rest / kTicksPerMinute % 60);
    c.second = static_cast<int>(rest / kTicksPerSecond % 60);
    c.fraction = static_cast<int>(rest % kTicksPerSecond);
    return c;
}

DateTime DateTime::fromLocal(const CivilTime& civil, int offsetMinutes) {
    return DateTime{ticksFromCivil(civil) - offsetMinutes * kTicksPerMinute, offsetMinutes};
}

DateTime DateTime::plus(TimeSpan span) const {
    // The local reading is what gets clamped, and the offset is carried over unchanged, even
    // across a daylight saving change.
    const std::int64_t local =
        std::clamp(saturatingAdd(localTicks(), span.ticks), std::int64_t{0}, kMaxTicks);
    return DateTime{local - offsetMinutes * kTicksPerMinute, offsetMinutes};
}

// ------------------------------------------------------------------------------ time zones

TimeZone TimeZone::fixed(int offsetMinutes, std::string name) {
    TimeZone z;
    // Both offsets are set alike, so the zone reads the same all year; an empty name is built from
    // the clamped offset.
    z.standard_ = z.daylight_ = std::clamp(offsetMinutes, -kLargestOffset, kLargestOffset);
    z.name_ = name.empty() ? (z.standard_ == 0 ? std::string("UTC") : offsetName(z.standard_))
                           : std::move(name);
    return z;
}

TimeZone TimeZone::withDaylightSaving(std::string name, int standardMinutes, int daylightMinutes,
                                      DaylightRule start, DaylightRule end) {
    TimeZone z = fixed(standardMinutes, std::move(name));
    z.daylight_ = std::clamp(daylightMinutes, -kLargestOffset, kLargestOffset);
    // With equal offsets the rules have no effect, and offsetAt() skips them.
    z.hasDaylight_ = z.daylight_ != z.standard_;
    z.start_ = start;
    z.end_ = end;
    return z;
}

TimeZone TimeZone::centralEuropean() {
    // Last Sunday of March at 02:00 to last Sunday of October at 03:00, each in the local time in
    // force just before the change. Both come to 01:00 UTC.
    return withDaylightSaving("CET", 60, 120, DaylightRule{3, 5, 0, 2 * 60},
                              DaylightRule{10, 5, 0, 3 * 60});
}

std::optional<TimeZone> TimeZone::named(std::string_view name) {
    if (name == "UTC") return TimeZone{};
    if (name == "CET") return centralEuropean();
    // "UTC+hh:mm" exactly.
    if (name.size() != 9 || name.substr(0, 3) != "UTC" || (name[3] != '+' && name[3] != '-') ||
        name[6] != ':')
        return std::nullopt;
    auto digit = [&](std::size_t i) { return name[i] >= '0' && name[i] <= '9'; };
    if (!digit(4) || !digit(5) || !digit(7) || !digit(8)) return std::nullopt;
    const int h = (name[4] - '0') * 10 + (name[5] - '0');
    const int m = (name[7] - '0') * 10 + (name[8] - '0');
    // The limit covers hours and minutes together: "UTC+14:00" is accepted, "UTC+14:01" is not.
    if (m >= 60 || h * 60 + m > kLargestOffset) return std::nullopt;
    // The sign applies to the whole sum, so "UTC-05:30" is -330.
    const int offset = (name[3] == '-' ? -1 : 1) * (h * 60 + m);
    return fixed(offset, std::string(name));
}

int TimeZone::offsetAt(std::int64_t utcTicks) const {
    if (!hasDaylight_) return standard_;
    // The year is read in standard time because the offset in force is what is being worked out;
    // the clamp keeps it within the range the rules can be computed for.
    const std::int64_t local =
        std::clamp(utcTicks + standard_ * kTicksPerMinute, std::int64_t{0}, kMaxTicks);
    const int year = civilFromTicks(local).year;
    // Each rule is in the local time before its change, so the start is converted with the
    // standard offset and the end with the daylight one.
    const std::int64_t start = ruleTicks(start_, year) - standard_ * kTicksPerMinute;
    const std::int64_t end = ruleTicks(end_, year) - daylight_ * kTicksPerMinute;
    // When the start falls later in the year than the end, summer spans New Year and is everything
    // outside the gap between them.
    const bool summer = start < end ? (utcTicks >= start && utcTicks < end)
                                    : (utcTicks >= start || utcTicks < end);  // southern zones
    return summer ? daylight_ : standard_;
}

// Tries both offsets and keeps the one that is in force at the moment it leads to. When clocks go
// back both fit, and the earlier moment wins: 02:30 CET in October is the first 02:30. When they
// go forward neither fits, and the standard offset carries a skipped 02:30 on to 03:30.
DateTime TimeZone::fromLocal(const CivilTime& civil) const {
    const std::int64_t local = ticksFromCivil(civil);
    const std::int64_t asDaylight = local - daylight_ * kTicksPerMinute;
    const std::int64_t asStandard = local - standard_ * kTicksPerMinute;
    const bool daylightFits = offsetAt(asDaylight) == daylight_;
    const bool standardFits = offsetAt(asStandard) == standard_;
    if (daylightFits && standardFits) return toLocal(std::min(asDaylight, asStandard));
    if (daylightFits) return toLocal(asDaylight);
    return toLocal(asStandard);
}

// ------------------------------------------------------------------------------ clocks

DateTime RealDeviceClock::now() const {
    const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return toLocal(kUnixEpochTicks + since1970.count() / 100);
}

DateTime RealDeviceClock::toLocal(std::int64_t utcTicks) const {
    std::int64_t seconds = (utcTicks - kUnixEpochTicks) / kTicksPerSecond;
    // Rounds down for moments before 1970, where division would round up to the next second.
    if ((utcTicks - kUnixEpochTicks) % kTicksPerSecond < 0) --seconds;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // If the system cannot convert the time, it is read as UTC.
    if (!localtime_r(&t, &parts)) return DateTime{utcTicks, 0};
    // tm_gmtoff is in seconds east of UTC and already includes daylight saving.
    const long offset =
        std::clamp(parts.tm_gmtoff / 60, -long{kLargestOffset}, long{kLargestOffset});
    return DateTime{utcTicks, static_cast<int>(offset)};
}

SimulatedDeviceClock::SimulatedDeviceClock()
    : SimulatedDeviceClock(CivilTime{2026, 3, 1, 9, 0, 0, 0}, TimeZone::centralEuropean()) {}

SimulatedDeviceClock::SimulatedDeviceClock(const CivilTime& startLocal, TimeZone zone)
    : zone_(std::move(zone)) {
    // An impossible date falls back to the default start, since ticksFromCivil() would turn it
    // into some other moment.
    setLocal(isValid(startLocal) ? startLocal : CivilTime{2026, 3, 1, 9, 0, 0, 0});
}

void SimulatedDeviceClock::advance(float unscaledSeconds) {
    moveBy(TimeSpan::fromSeconds(static_cast<double>(unscaledSeconds)));
}

void SimulatedDeviceClock::setUtcTicks(std::int64_t utcTicks) {
    // Keep a margin of the widest offset so every local reading stays within the years 1–9999.
    constexpr std::int64_t kMargin = kLargestOffset * kTicksPerMinute;
    utc_ = std::clamp(utcTicks, kMargin, kMaxTicks - kMargin);
}

void SimulatedDeviceClock::moveBy(TimeSpan span) {
    // Saturates first and is clamped after, so a huge span stops at the edge of the range instead
    // of wrapping round.
    setUtcTicks(saturatingAdd(utc_, span.ticks));
}

}  // namespace engine
