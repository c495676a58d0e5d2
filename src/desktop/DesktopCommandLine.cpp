#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audio/SongLibrary.h"
#include "desktop/Desktop.h"

namespace desktop {

namespace {

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: velmora [--data-dir DIR] [--assets DIR] [--script FILE] [--autoplay]\n"
                 "               [--screenshot-after SECONDS FILE] [--quit-after SECONDS]\n"
                 "               [--size WIDTHxHEIGHT] [--fullscreen] [--seed N]\n"
                 "               [--fps-report FILE] [--uncapped] [--test-build]\n"
                 "  opens the game's window (F11 full screen, Esc pause).\n"
                 "  --screenshot-after  write a PNG of the window after that many seconds of game\n"
                 "                      time, then exit\n"
                 "  --autoplay          press play and let the bot steer every run\n"
                 "  --fps-report        write the frames drawn in each second to FILE\n"
                 "  --uncapped          draw as fast as possible (for measuring)\n"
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

}  // namespace

int runFromCommandLine(int argc, char** argv) {
    DesktopOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc && argv[i + 1][0] != '\0';
        auto bad = [&](const char* what) {
            std::fprintf(stderr, "velmora: %s needs %s\n", argv[i], what);
            return 2;
        };
        if (arg == "--data-dir") {
            if (!hasValue) return bad("a folder");
            o.dataDir = argv[++i];
        } else if (arg == "--assets") {
            if (!hasValue) return bad("a folder");
            game::SongLibrary::setAssetDir(argv[++i]);
        } else if (arg == "--script") {
            if (!hasValue) return bad("a file");
            o.script = argv[++i];
        } else if (arg == "--screenshot-after") {
            if (i + 2 >= argc || !parseSeconds(argv[i + 1], &o.screenshotAfter) ||
                argv[i + 2][0] == '\0')
                return bad("seconds (0 to 86400) and a PNG file");
            o.screenshotFile = argv[i + 2];
            i += 2;
        } else if (arg == "--quit-after") {
            if (!hasValue || !parseSeconds(argv[i + 1], &o.quitAfter))
                return bad("seconds (0 to 86400)");
            ++i;
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--uncapped") {
            o.uncapped = true;
        } else if (arg == "--test-build") {
            o.testBuild = true;
        } else if (arg == "--size") {
            if (!hasValue || !parseSize(argv[i + 1], &o.width, &o.height))
                return bad("WIDTHxHEIGHT, each from 180 to 8192");
            ++i;
        } else if (arg == "--seed") {
            char* end = nullptr;
            if (!hasValue) return bad("a whole number");
            errno = 0;
            const unsigned long long v = std::strtoull(argv[i + 1], &end, 10);
            if (errno != 0 || *end != '\0' || argv[i + 1][0] == '-') return bad("a whole number");
            o.seed = v;
            ++i;
        } else if (arg == "--fps-report") {
            if (!hasValue) return bad("a file");
            o.fpsReport = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "velmora: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    return run(o);
}

}  // namespace desktop
