// velmora: the game's command line. For now it runs the headless track demo.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/TrackDemo.h"

namespace {

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: velmora --headless --demo [--seed N] [--frames N] [--fps N] [--mode M]\n"
                 "  Runs the track and the player on a 120 BPM song with the autoplay bot and\n"
                 "  prints one JSON line with the result.\n");
}

bool parseNumber(const char* text, long long min, long long max, long long* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool demo = false;
    app::DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](long long min, long long max, long long* out) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], min, max, out)) {
                std::fprintf(stderr, "velmora: %s needs a whole number from %lld to %lld\n",
                             argv[i], min, max);
                std::exit(2);
            }
            ++i;
        };
        long long n = 0;
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--seed") {
            value(0, 0x7fffffffffffffffLL, &n);
            options.seed = static_cast<std::uint64_t>(n);
        } else if (arg == "--frames") {
            value(0, 1000000000LL, &n);
            options.frames = n;
        } else if (arg == "--fps") {
            value(1, 1000, &n);
            options.fps = static_cast<int>(n);
        } else if (arg == "--mode") {
            value(0, 3, &n);
            options.gameMode = static_cast<int>(n);
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "velmora: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (!headless || !demo) {
        std::fprintf(stderr, "velmora: the window is not built yet; run the headless demo.\n");
        usage(stderr);
        return 2;
    }
    const app::DemoResult result = app::runDemo(options);
    std::printf("%s\n", app::toJson(options, result).c_str());
    return 0;
}
