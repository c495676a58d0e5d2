#pragma once
// The device's local date and time, with the offset from UTC in force at that moment.
//
// A moment is an instant (100-nanosecond ticks since 0001-01-01T00:00 UTC, proleptic Gregorian)
// with the offset a time zone gives it; its local fields are the instant plus that offset. Spans
// between moments are taken between instants, so a daylight-saving change or a trip across time
// zones never stretches or shrinks them. Moments stay within the years 1 to 9999 of local time:
// arithmetic that would leave them stops at the edge.
//
// Two clocks: the real one reads the system clock and the system's time zone (the desktop); the
// simulated one starts at a given moment in a given zone, moves with the simulated frames and can
// be set or moved forward and back by a script or a test, so that date-dependent behaviour
// repeats exactly.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

struct TimeSpan {
    std::int64_t ticks = 0;

    static constexpr TimeSpan fromHours(std::int64_t h) { return {h * kTicksPerHour}; }
    static constexpr TimeSpan fromMinutes(std::int64_t m) { return {m * kTicksPerMinute}; }
    // Rounded to the nearest tick.
    static TimeSpan fromSeconds(double seconds);

    std::int64_t wholeHours() const { return ticks / kTicksPerHour; }  // towards zero
    double totalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }

    friend TimeSpan operator+(TimeSpan a, TimeSpan b);  // stops at the int64 range
    friend TimeSpan operator-(TimeSpan a, TimeSpan b);
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
};

// Local calendar fields; `fraction` is the ticks within the second (0 to 9 999 999).
struct CivilTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int fraction = 0;

    friend constexpr bool operator==(const CivilTime&, const CivilTime&) = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// Whether every field is within its range (years 1 to 9999, the month's own number of days).
bool isValid(const CivilTime& civil);
// Ticks since 0001-01-01T00:00 of the same clock; the fields must be valid.
std::int64_t ticksFromCivil(const CivilTime& civil);
CivilTime civilFromTicks(std::int64_t ticks);
// The last tick of 9999-12-31.
inline constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

struct DateTime {
    std::int64_t utcTicks = 0;
    int offsetMinutes = 0;  // local minus UTC

    // The smallest moment: 0001-01-01T00:00 at UTC.
    static constexpr DateTime minValue() { return {}; }
    // The local fields with their offset as the moment; the fields must be valid.
    static DateTime fromLocal(const CivilTime& civil, int offsetMinutes);

    std::int64_t localTicks() const { return utcTicks + offsetMinutes * kTicksPerMinute; }
    CivilTime local() const { return civilFromTicks(localTicks()); }
    // The same offset, later or earlier; stops at the first and last local tick.
    DateTime plus(TimeSpan span) const;

    friend TimeSpan operator-(const DateTime& a, const DateTime& b) {
        return TimeSpan{a.utcTicks - b.utcTicks};
    }
    friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
};

// When a daylight-saving period starts or ends: the `week`-th `weekday` (0 Sunday … 6 Saturday)
// of `month`, with week 5 meaning the last one, at `minuteOfDay` of the local time in force
// just before the change.
struct DaylightRule {
    int month = 3;
    int week = 5;
    int weekday = 0;
    int minuteOfDay = 120;
};

class TimeZone {
  public:
    // UTC.
    TimeZone() = default;
    // A fixed offset in minutes east of UTC; the name defaults to "UTC+hh:mm" / "UTC-hh:mm".
    static TimeZone fixed(int offsetMinutes, std::string name = {});
    static TimeZone withDaylightSaving(std::string name, int standardMinutes, int daylightMinutes,
                                       DaylightRule start, DaylightRule end);
    // Central European: UTC+1, and UTC+2 from the last Sunday of March 02:00 (clocks go to
    // 03:00) to the last Sunday of October 03:00 (clocks go back to 02:00).
    static TimeZone centralEuropean();
    // "UTC", "UTC+05:30", "UTC-08:00" (offsets up to 14:00) or "CET"; nothing for other names.
    static std::optional<TimeZone> named(std::string_view name);

    const std::string& name() const { return name_; }
    int offsetAt(std::int64_t utcTicks) const;
    DateTime toLocal(std::int64_t utcTicks) const { return {utcTicks, offsetAt(utcTicks)}; }
    // The instant that shows these local fields. A time that occurs twice (clocks going back)
    // is the earlier one; a time skipped by clocks going forward is read in standard time,
    // which lands after the gap.
    DateTime fromLocal(const CivilTime& civil) const;

  private:
    std::string name_ = "UTC";
    int standard_ = 0;
    int daylight_ = 0;
    bool hasDaylight_ = false;
    DaylightRule start_{};
    DaylightRule end_{};
};

class DeviceClock {
  public:
    virtual ~DeviceClock() = default;
    // The moment now, with the device zone's offset of that moment.
    virtual DateTime now() const = 0;
    // An instant with the device zone's offset of that instant.
    virtual DateTime toLocal(std::int64_t utcTicks) const = 0;
    // Called once per frame with the frame's unscaled delta; the real clock ignores it.
    virtual void advance(float /*unscaledSeconds*/) {}
};

// The system clock in the system's time zone (the C library's localtime).
class RealDeviceClock final : public DeviceClock {
  public:
    DateTime now() const override;
    DateTime toLocal(std::int64_t utcTicks) const override;
};

class SimulatedDeviceClock final : public DeviceClock {
  public:
    // 2026-03-01 09:00 Central European time, a month before the change to summer time.
    SimulatedDeviceClock();
    SimulatedDeviceClock(const CivilTime& startLocal, TimeZone zone);

    DateTime now() const override { return zone_.toLocal(utc_); }
    DateTime toLocal(std::int64_t utcTicks) const override { return zone_.toLocal(utcTicks); }
    void advance(float unscaledSeconds) override;

    // Set the clock to local fields of its zone (see TimeZone::fromLocal) or to an instant.
    void setLocal(const CivilTime& local) { utc_ = zone_.fromLocal(local).utcTicks; }
    void setUtcTicks(std::int64_t utcTicks);
    // Move forward, or back with a negative span.
    void moveBy(TimeSpan span);
    const TimeZone& zone() const { return zone_; }
    // The same instant, seen in another zone.
    void setZone(TimeZone zone) { zone_ = std::move(zone); }

  private:
    TimeZone zone_;
    std::int64_t utc_ = 0;
};

}  // namespace engine
