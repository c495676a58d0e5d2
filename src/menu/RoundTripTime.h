#pragma once
// The date-time text the daily rewards keep under "LastRewardTime": the round-trip form
// "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm" (or "-hh:mm"), the local fields of the moment, seven
// fractional digits of the second, and the offset from UTC of that moment. Written and read
// with our own digit arithmetic, never through a locale, so a device's language or region
// settings can neither change the text nor stop it from reading back.

#include <string>
#include <string_view>

#include "platform/engine/DeviceClock.h"

namespace game {

namespace RoundTripTime {

// Always 33 characters.
std::string format(const engine::DateTime& moment);

struct Parsed {
    bool ok = false;
    engine::DateTime value{};
    std::string error;  // what is wrong with the text, when !ok
};

// Strict: every field present with its exact number of digits, each within its range (the
// month's own days, leap years included), the offset within ±14:00, nothing before or after.
Parsed parse(std::string_view text);

}  // namespace RoundTripTime

}  // namespace game
