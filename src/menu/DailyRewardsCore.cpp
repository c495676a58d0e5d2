/*
 * Writes a time span as hours, minutes and seconds through a small stack buffer, dropping
 * fractions of a second.
 */
#include "menu/DailyRewardsCore.h"

#include <charconv>

namespace game {

namespace DailyRewardsText {

std::string formattedTime(engine::TimeSpan span) {
    // The magnitude as unsigned, so even the most negative span has one.
    const std::uint64_t ticks = span.ticks < 0 ? 0 - static_cast<std::uint64_t>(span.ticks)
                                               : static_cast<std::uint64_t>(span.ticks);
    const std::uint64_t seconds = ticks / engine::kTicksPerSecond;
    // 3725 seconds give 1, 2 and 5, written as 01:02:05.
    const std::uint64_t parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    char buf[32];
    char* out = buf;
    // A negative span shorter than a second reads 00:00:00, so it gets no minus.
    if (span.ticks < 0 && seconds > 0) *out++ = '-';
    for (int i = 0; i < 3; ++i) {
        if (i > 0) *out++ = ':';
        if (parts[i] < 10) *out++ = '0';
        out = std::to_chars(out, buf + sizeof buf, parts[i]).ptr;
    }
    return std::string(buf, out);
}

}  // namespace DailyRewardsText

}  // namespace game
