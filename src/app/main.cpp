// velmora: the game's command line.
//
//   velmora --headless --script FILE|- [--seed N] [--fps N] [--data-dir DIR]
//   velmora --headless [--seconds S] [--fps N] [--seed N] [--data-dir DIR]
//   velmora --headless --list-controls
//   velmora --headless --demo [--seed N] [--frames N] [--fps N] [--mode M] [--song NAME]
//   common: [--assets DIR] [--test-build]
//
// A script drives the real scenes on the saved progress in the data directory and prints its
// dumps (docs/automation.md). Without a script the headless game boots the start scene, loads the
// game scene behind the loading bar, runs for the given seconds and prints one JSON line about
// where it got to. The demo plays the track with the autoplay bot and prints one JSON line; it
// keeps its progress in memory unless --data-dir is given.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/HeadlessRunner.h"
#include "app/ServiceSetup.h"
#include "app/TrackDemo.h"
#include "audio/SongLibrary.h"
#include "desktop/Desktop.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"

namespace {

void usage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: velmora --headless --script FILE|- [--seed N] [--fps N] [--data-dir DIR]\n"
        "       velmora --headless [--seconds S] [--fps N] [--seed N] [--data-dir DIR]\n"
        "       velmora --headless --list-controls\n"
        "       velmora --headless --demo [--seed N] [--frames N] [--fps N] [--mode M] [--song "
        "NAME]\n"
        "       common options: [--assets DIR] [--test-build]\n"
        "  --script   plays an automation script (- or no file: standard input); see\n"
        "             docs/automation.md. Exit status 1: a command failed; 2: a bad line\n"
        "  (no script) boots the start scene into the game scene; prints one JSON line\n"
        "  --list-controls  every clickable control by scene and object name\n"
        "  --demo     the track and the player with the autoplay bot; prints one JSON line\n"
        "  --data-dir where the saved progress lives (default $XDG_DATA_HOME/velmora)\n"
        "  --assets   the folder holding \"Songs\" (default: the build's assets)\n"
        "  --test-build  a test build: the menu's test controls, 5000 stars on a fresh\n"
        "             install's first run, the calendar's debug controls\n");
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

struct Options {
    bool headless = false;
    bool demo = false;
    bool listControls = false;
    bool script = false;
    std::string scriptFile;  // empty or "-": standard input
    app::DemoOptions demoOptions;
    long long seconds = 7;
    std::string dataDir;
    bool dataDirGiven = false;
    bool testBuild = false;
};

int runDemo(const Options& o) {
    app::DemoOptions options = o.demoOptions;
    engine::Log startupLog;
    std::unique_ptr<engine::SqliteStore> store;
    if (o.dataDirGiven) {
        const std::filesystem::path dir = engine::dataDirectory(o.dataDir, startupLog);
        if (!dir.empty())
            store = engine::SqliteStore::open(dir / engine::kStoreFileName, startupLog);
        options.store = store.get();
    }
    const app::DemoResult result = app::runDemo(options);
    if (store) store->flush();
    std::printf("%s\n", app::toJson(options, result).c_str());
    return 0;
}

int runScript(const Options& o, const app::HeadlessOptions& headless) {
    std::string text;
    if (o.scriptFile.empty() || o.scriptFile == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(o.scriptFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "velmora: cannot read the script \"%s\"\n", o.scriptFile.c_str());
            return app::kExitBadUsage;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    return app::runScript(headless, text, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // Without --headless the game opens its window, which reads its own options.
    if (std::none_of(argv + 1, argv + argc,
                     [](const char* a) { return std::string_view(a) == "--headless"; }))
        return desktop::runFromCommandLine(argc, argv);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto number = [&](long long min, long long max) {
            long long n = 0;
            if (i + 1 >= argc || !parseNumber(argv[i + 1], min, max, &n)) {
                std::fprintf(stderr, "velmora: %s needs a whole number from %lld to %lld\n",
                             argv[i], min, max);
                std::exit(app::kExitBadUsage);
            }
            ++i;
            return n;
        };
        auto text = [&]() -> std::string {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "velmora: %s needs a value\n", argv[i]);
                std::exit(app::kExitBadUsage);
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--list-controls") {
            o.listControls = true;
        } else if (arg == "--script") {
            o.script = true;
            // A script file, or standard input for "-" or nothing.
            if (i + 1 < argc && (argv[i + 1][0] != '-' || std::string_view(argv[i + 1]) == "-"))
                o.scriptFile = argv[++i];
        } else if (arg == "--seed") {
            o.demoOptions.seed = static_cast<std::uint64_t>(number(0, 0x7fffffffffffffffLL));
        } else if (arg == "--frames") {
            o.demoOptions.frames = number(0, 1000000000LL);
        } else if (arg == "--fps") {
            o.demoOptions.fps = static_cast<int>(number(1, 1000));
        } else if (arg == "--mode") {
            o.demoOptions.gameMode = static_cast<int>(number(0, 3));
        } else if (arg == "--seconds") {
            o.seconds = number(0, 24 * 3600);
        } else if (arg == "--song") {
            o.demoOptions.song = text();
        } else if (arg == "--data-dir") {
            o.dataDir = text();
            o.dataDirGiven = true;
        } else if (arg == "--assets") {
            game::SongLibrary::setAssetDir(text());
        } else if (arg == "--test-build") {
            o.testBuild = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "velmora: unknown option %s\n", argv[i]);
            usage(stderr);
            return app::kExitBadUsage;
        }
    }
    if (o.demo + o.script + o.listControls > 1) {
        std::fprintf(stderr, "velmora: --demo, --script and --list-controls go alone\n");
        return app::kExitBadUsage;
    }
    if (o.demo) return runDemo(o);
    if (o.listControls) {
        for (const app::Control& c : app::listControls())
            std::printf("%d\t%s\n", c.scene, c.name.c_str());
        return 0;
    }
    app::HeadlessOptions headless;
    headless.seed = o.demoOptions.seed;
    headless.fps = o.demoOptions.fps;
    headless.dataDir = o.dataDir;
    headless.testBuild = o.testBuild;
    app::installServices(o.dataDir);  // analytics.jsonl and leaderboards.db beside the store
    if (o.script) return runScript(o, headless);
    return app::runBoot(headless, o.seconds, stdout);
}
