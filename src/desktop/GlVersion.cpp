/*
 * Reads major and minor numbers out of the driver's version string and turns an insufficient
 * version into a message for the player. A string that cannot be parsed yields 0.0, which fails
 * the same check as an old version, so callers need no separate error path.
 */
#include "desktop/GlVersion.h"

#include <cctype>

namespace desktop {

namespace {

bool readNumber(std::string_view text, std::size_t& at, int& out) {
    const std::size_t start = at;
    long value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at] - '0');
        // Stopping above 1000 keeps the multiplication from overflowing on a long run of digits;
        // out is then left untouched.
        if (value > 1000) return false;
        ++at;
    }
    out = static_cast<int>(value);
    return at > start;
}

}  // namespace

GlVersion parseGlVersion(std::string_view text) {
    GlVersion v;
    constexpr std::string_view kEs = "OpenGL ES";
    if (text.substr(0, kEs.size()) == kEs) {
        v.es = true;
        text.remove_prefix(kEs.size());
        // "OpenGL ES 3.2" and "OpenGL ES-CM 1.1": skip to the first digit.
        while (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
    }
    std::size_t at = 0;
    int major = 0;
    int minor = 0;
    // For "4.5 (Core Profile)" this reads 4, stops at the dot, then reads 5; whatever follows the
    // minor number is ignored.
    if (!readNumber(text, at, major) || at >= text.size() || text[at] != '.') return GlVersion{};
    ++at;
    if (!readNumber(text, at, minor)) return GlVersion{};
    v.major = major;
    v.minor = minor;
    return v;
}

std::string glVersionProblem(const GlVersion& version, std::string_view versionText,
                             std::string_view renderer) {
    // 3.2 is refused while 3.3 and 4.0 pass; OpenGL ES is refused whatever its number.
    const bool enough =
        !version.es && (version.major > 3 || (version.major == 3 && version.minor >= 3));
    if (enough) return {};
    std::string found = versionText.empty() ? std::string("no version") : std::string(versionText);
    std::string message = "velmora: the window needs OpenGL 3.3 (core profile), but found " + found;
    message += " on the renderer ";
    message += renderer.empty() ? std::string("(unknown)") : std::string(renderer);
    message +=
        ".\n  Update the graphics driver, or use Mesa's software renderer "
        "(LIBGL_ALWAYS_SOFTWARE=1 velmora), or play without a window: velmora --headless.";
    return message;
}

}  // namespace desktop
