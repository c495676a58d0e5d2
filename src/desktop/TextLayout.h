#pragma once
// Breaking a text into lines for a rectangle: at line feeds, and at spaces where a line would be
// wider than the rectangle (a word wider than the whole line stands on a line of its own, cut
// where it must). Works on UTF-8 and writes into a vector the caller keeps, so it allocates
// nothing once that vector has grown.

#include <cstddef>
#include <string_view>
#include <vector>

namespace desktop {

// The code point at `at`, moving `at` past it. Bytes that are not valid UTF-8 read as U+FFFD one
// at a time, so a damaged text still shows and the loop always advances.
char32_t nextCodePoint(std::string_view text, std::size_t& at);

struct TextLine {
    std::size_t begin = 0;  // byte offsets into the text
    std::size_t end = 0;
    float width = 0.0f;
};

template <class Advance>
void breakLines(std::string_view text, float maxWidth, Advance&& advance,
                std::vector<TextLine>& out) {
    out.clear();
    std::size_t lineStart = 0;
    float width = 0.0f;
    std::size_t space = std::string_view::npos;  // the last space of the line
    float widthAtSpace = 0.0f;                   // the line's width before that space
    float widthAfterSpace = 0.0f;                // and after it
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t here = at;
        const char32_t c = nextCodePoint(text, at);
        if (c == U'\n') {
            out.push_back(TextLine{lineStart, here, width});
            lineStart = at;
            width = 0.0f;
            space = std::string_view::npos;
            continue;
        }
        const float w = advance(c);
        if (c == U' ') {
            space = here;
            widthAtSpace = width;
            widthAfterSpace = 0.0f;
            width += w;
            continue;
        }
        if (width + w > maxWidth && width > 0.0f) {
            if (space != std::string_view::npos) {
                out.push_back(TextLine{lineStart, space, widthAtSpace});
                lineStart = space + 1;
                width = widthAfterSpace;
            } else {
                out.push_back(TextLine{lineStart, here, width});
                lineStart = here;
                width = 0.0f;
            }
            space = std::string_view::npos;
        }
        width += w;
        widthAfterSpace += w;
    }
    out.push_back(TextLine{lineStart, text.size(), width});
}

}  // namespace desktop
