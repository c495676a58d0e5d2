#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "audio/SongLibrary.h"
#include "desktop/Desktop.h"

namespace desktop {

namespace {

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: velmora [--data-dir DIR] [--assets DIR] [--music DIR] [--script FILE]\n"
                 "               [--autoplay]\n"
                 "               [--screenshot-after SECONDS FILE] [--quit-after SECONDS]\n"
                 "               [--size WIDTHxHEIGHT] [--fullscreen] [--seed N]\n"
                 "               [--fps-report FILE] [--uncapped] [--test-build]\n"
                 "               [--empty-frame]\n"
                 "       velmora --version\n"
                 "  opens the game's window (F11 full screen; arrows or A/D steer, Space or Enter\n"
                 "  presses the ringed button, Tab moves the ring, Esc goes back or pauses).\n"
                 "  --screenshot-after  write a PNG of the window after that many seconds of game\n"
                 "                      time, then exit\n"
                 "  --autoplay          press play and let the bot steer every run\n"
                 "  --music             a folder of your own songs, beside the data directory's\n"
                 "                      \"Music\"; each is analysed once and remembered\n"
                 "  --fps-report        write the frames drawn in each second to FILE\n"
                 "  --uncapped          draw as fast as possible (for measuring)\n"
                 "  --empty-frame       only clear and swap the window, uncapped, for\n"
                 "                      --quit-after seconds (default 10) of wall time: the\n"
                 "                      reference for measuring the game's frames\n"
                 "  --test-build        a test build: the menu's test controls, 5000 stars on a\n"
                 "                      fresh install's first run, the calendar's debug controls\n"
                 "  without a display:  velmora --headless --demo, or xvfb-run -a velmora\n");
}

bool parseSeconds(const char* text, double* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(v >= 0.0) || v > 24.0 * 3600.0) return false;
    *out = v;
    return true;
}

bool parseSize(std::string_view text, int* w, int* h) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    const std::string a(text.substr(0, x));
    const std::string b(text.substr(x + 1));
    char* end = nullptr;
    const long wide = std::strtol(a.c_str(), &end, 10);
    if (a.empty() || *end != '\0') return false;
    const long high = std::strtol(b.c_str(), &end, 10);
    if (b.empty() || *end != '\0') return false;
    if (wide < 180 || high < 180 || wide > 8192 || high > 8192) return false;
    *w = static_cast<int>(wide);
    *h = static_cast<int>(high);
    return true;
}

// Any whole number in plain decimal that fits 64 bits without a sign.
bool parseSeed(const char* text, std::uint64_t* out) {
    if (text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

}  // namespace

int runFromCommandLine(int argc, char** argv) {
    DesktopOptions o;
    auto text = [](std::string_view name, const char* needs, std::string& to) {
        return app::textOption(name, needs, [&to](const char* v) { to = v; });
    };
    auto seconds = [](std::string_view name, double& to) {
        return app::CommandOption{
            name, 1, false, "seconds (0 to 86400)",
            [&to](std::span<const char* const> v) { return parseSeconds(v[0], &to); }};
    };
    const app::CommandOption options[] = {
        text("--data-dir", "a folder", o.dataDir),
        app::textOption("--assets", "a folder",
                        [](const char* v) { game::SongLibrary::setAssetDir(v); }),
        text("--script", "a file", o.script),
        app::textOption("--music", "a folder", [&o](const char* v) { o.music.push_back(v); }),
        {"--screenshot-after", 2, false, "seconds (0 to 86400) and a PNG file",
         [&o](std::span<const char* const> v) {
             if (!parseSeconds(v[0], &o.screenshotAfter)) return false;
             o.screenshotFile = v[1];
             return true;
         }},
        seconds("--quit-after", o.quitAfter),
        app::switchOption("--autoplay", o.autoplay),
        app::switchOption("--fullscreen", o.fullscreen),
        app::switchOption("--uncapped", o.uncapped),
        app::switchOption("--test-build", o.testBuild),
        app::switchOption("--empty-frame", o.emptyFrame),
        {"--size", 1, false, "WIDTHxHEIGHT, each from 180 to 8192",
         [&o](std::span<const char* const> v) { return parseSize(v[0], &o.width, &o.height); }},
        {"--seed", 1, false, "a whole number",
         [&o](std::span<const char* const> v) { return parseSeed(v[0], &o.seed); }},
        text("--fps-report", "a file", o.fpsReport),
    };
    if (const std::optional<int> status = app::readCommandLine(argc, argv, options, usage))
        return *status;
    return run(o);
}

}  // namespace desktop
