#include "menu/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace game {

namespace NumberText {

std::string integer(std::int32_t value) {
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

std::string twoDecimals(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";

    // Exact: see the header.
    const double hundredths = std::round(static_cast<double>(value) * 100.0);
    char buf[64];
    char* out = buf;
    // Beyond 2^62 hundredths the float is a whole number far past any time the game shows: its
    // exact digits come from to_chars, and the decimals are zero.
    if (std::fabs(hundredths) >= 0x1p62) {
        out = std::to_chars(out, buf + sizeof buf, static_cast<double>(value),
                            std::chars_format::fixed, 0)
                  .ptr;
        *out++ = '.';
        *out++ = '0';
        *out++ = '0';
        return std::string(buf, out);
    }
    const auto n = static_cast<std::int64_t>(hundredths);
    const std::int64_t magnitude = n < 0 ? -n : n;
    const std::int64_t whole = magnitude / 100;
    const int cents = static_cast<int>(magnitude % 100);
    if (n < 0) *out++ = '-';
    if (whole != 0) out = std::to_chars(out, buf + sizeof buf, whole).ptr;
    *out++ = '.';
    *out++ = static_cast<char>('0' + cents / 10);
    *out++ = static_cast<char>('0' + cents % 10);
    return std::string(buf, out);
}

std::string percent(float progress) {
    const float up = std::ceil(progress * 100.0f);
    // Keep the conversion defined for whatever a broken progress might hold.
    constexpr float kLimit = 1.0e9f;
    const std::int32_t whole =
        std::isnan(up) ? 0 : static_cast<std::int32_t>(std::fmax(-kLimit, std::fmin(kLimit, up)));
    char buf[16];
    char* out = std::to_chars(buf, buf + sizeof buf - 1, whole).ptr;
    *out++ = '%';
    return std::string(buf, out);
}

}  // namespace NumberText

}  // namespace game
