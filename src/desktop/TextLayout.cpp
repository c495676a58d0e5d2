/*
 * Decodes UTF-8 strictly, one code point a call. The caller must keep `at` below the text's size,
 * as the lead byte is read unchecked.
 */
#include "desktop/TextLayout.h"

namespace desktop {

char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int extra = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        ++at;
        return U'\uFFFD';
    }
    if (at + static_cast<std::size_t>(extra) >= text.size()) {  // cut short
        ++at;
        return U'\uFFFD';
    }
    // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 = 0xE9.
    // A bad byte moves `at` only past the lead, so the next call tries the following byte afresh.
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(at + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++at;
            return U'\uFFFD';
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not characters.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Indexed by the number of continuation bytes: C0 80 decodes to 0, below 0x80, and is refused.
    if (c < kSmallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++at;
        return U'\uFFFD';
    }
    at += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace desktop
