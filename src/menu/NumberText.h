#pragma once
// How the game writes numbers on screen. Every text is made with std::to_chars and digit
// arithmetic, never with the C or C++ locale, so a player's comma-decimal locale changes nothing.
// The usual texts (counters, times, percentages) are short enough to stay in std::string's own
// buffer, so writing them every frame allocates nothing.

#include <cstdint>
#include <string>

namespace game {

namespace NumberText {

// Plain decimal: 0, 42, -7.
std::string integer(std::int32_t value);

// The pattern "#.00": two decimals, and no digit before the point when the whole part is 0
// (10.00, 9.50, .25, .00; negatives keep the minus: -1.50, -.25).
//
// Rounding is decided from the float's exact binary value, half away from zero. The float times
// 100 is exact in double precision (24 bits of mantissa times 100 fit in 53), so no second
// rounding sneaks in: 0.125f is exactly 0.125 and gives .13, while 2.675f is really
// 2.67499995... and gives 2.67, and 9.995f is 9.99499988... and gives 9.99. A value that rounds
// to zero is written .00, without a minus. Not-a-number and infinities are written NaN, Infinity
// and -Infinity.
std::string twoDecimals(float value);

// The loading percentage: p × 100 rounded up to a whole number, then "%" (0%, 50%, 1% for 0.001,
// 100%). The product is taken in single precision, as the progress is: 0.07f (really
// 0.0700000003) makes 7.0f and shows 7%, where the exact product would round up to 8%.
std::string percent(float progress);

}  // namespace NumberText

}  // namespace game
