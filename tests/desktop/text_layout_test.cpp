// Text for the window: UTF-8 read one code point at a time (damaged bytes shown, never looped
// on), and lines broken at spaces and line feeds to fit a rectangle.

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "desktop/TextLayout.h"

namespace desktoptest {
namespace {

std::u32string decode(std::string_view s) {
    std::u32string out;
    std::size_t at = 0;
    // The loop ends only because each call moves `at` forward, even over a damaged byte; a decoder
    // that stayed put would hang the test here.
    while (at < s.size())
        out += desktop::nextCodePoint(s, at);
    return out;
}

struct Utf8Case {
    const char* what;
    // Built from a plain literal, so the bytes end at the first zero byte; a case with a zero
    // inside needs an explicit length.
    std::string bytes;
    std::u32string expect;
};

// Names the case in test listings.
void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << '"' << c.what << '"';
}

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ReadsEachCodePoint) {
    EXPECT_EQ(decode(GetParam().bytes), GetParam().expect) << GetParam().what;
}

// Damage costs one U+FFFD per byte, not one per broken sequence: the cut-short E2 98 gives two and
// the surrogate ED A0 80 (U+D800) three. C0 AF would otherwise decode to 2F, a slash, and F4 90 80
// 80 to 110000, one past the last code point 10FFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8,
    ::testing::Values(Utf8Case{"ascii", "Go!", U"Go!"},
                      Utf8Case{"two, three and four bytes", "\xC3\xA9\xE2\x98\x85\xF0\x9F\x8E\xB5",
                               U"\u00E9\u2605\U0001F3B5"},
                      Utf8Case{"a stray continuation byte", "a\x80z", U"a\uFFFDz"},
                      Utf8Case{"cut short at the end", "ok\xE2\x98", U"ok\uFFFD\uFFFD"},
                      Utf8Case{"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
                      Utf8Case{"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"past the last code point", "\xF4\x90\x80\x80",
                               U"\uFFFD\uFFFD\uFFFD\uFFFD"}));

// Every character is 10 wide, so widths are easy to read.
std::vector<std::string> lines(std::string_view text, float width) {
    std::vector<desktop::TextLine> out;
    desktop::breakLines(
        text, width, [](char32_t) { return 10.0f; }, out);
    std::vector<std::string> strings;
    // A line is a half-open range of byte offsets into `text`; the break character falls between
    // two ranges and so is in neither string.
    for (const desktop::TextLine& l : out)
        strings.emplace_back(text.substr(l.begin, l.end - l.begin));
    return strings;
}

struct BreakCase {
    const char* what;
    const char* text;
    float width;
    std::vector<std::string> expect;
};

// Names the case in test listings.
void PrintTo(const BreakCase& c, std::ostream* os) {
    *os << '"' << c.what << '"';
}

class Breaking : public ::testing::TestWithParam<BreakCase> {};

TEST_P(Breaking, FitsTheWidth) {
    EXPECT_EQ(lines(GetParam().text, GetParam().width), GetParam().expect) << GetParam().what;
}

// At 10 per character a width of 100 holds ten: "Tap and" takes 70, but adding " drag" makes 120,
// so the line ends at the space before it. With zero width each line still takes one character, or
// breaking would never finish.
INSTANTIATE_TEST_SUITE_P(
    Cases, Breaking,
    ::testing::Values(
        BreakCase{"fits on one line", "Play Song", 200.0f, {"Play Song"}},
        BreakCase{"breaks at the last space that fits",
                  "Tap and drag to land",
                  100.0f,
                  {"Tap and", "drag to", "land"}},
        BreakCase{"line feeds always break", "Score\n12", 500.0f, {"Score", "12"}},
        BreakCase{"a word wider than the line is cut", "Impossible", 40.0f, {"Impo", "ssib", "le"}},
        BreakCase{"empty text is one empty line", "", 100.0f, {""}},
        BreakCase{"no width at all still advances", "ab", 0.0f, {"a", "b"}}));

TEST(Breaking, WidthsLeaveOutTheBreakingSpace) {
    std::vector<desktop::TextLine> out;
    desktop::breakLines(
        "aaa bbb", 50.0f, [](char32_t) { return 10.0f; }, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].width, 30.0f);
    EXPECT_FLOAT_EQ(out[1].width, 30.0f);
}

}  // namespace
}  // namespace desktoptest
