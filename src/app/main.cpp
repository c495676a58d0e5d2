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
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/HeadlessRunner.h"
#include "app/ServiceSetup.h"
#include "app/TrackDemo.h"
#include "audio/SongLibrary.h"
#include "desktop/Desktop.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqliteStore.h"
#include "run/GameMode.h"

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
    const app::CommandOption options[] = {
        app::switchOption("--headless", o.headless),
        app::switchOption("--demo", o.demo),
        app::switchOption("--list-controls", o.listControls),
        // A script file, or standard input for "-" or nothing.
        {.name = "--script",
         .values = 1,
         .valueOptional = true,
         .needs = {},
         .take =
             [&o](std::span<const char* const> values) {
                 o.script = true;
                 if (!values.empty()) o.scriptFile = values[0];
                 return true;
             }},
        app::numberOption(
            "--seed", 0, 0x7fffffffffffffffLL,
            [&o](long long n) { o.demoOptions.seed = static_cast<std::uint64_t>(n); }),
        app::numberOption("--frames", 0, 1000000000LL,
                          [&o](long long n) { o.demoOptions.frames = n; }),
        app::numberOption("--fps", 1, 1000,
                          [&o](long long n) { o.demoOptions.fps = static_cast<int>(n); }),
        app::numberOption("--mode", game::modeNumber(game::GameMode::Distance),
                          game::modeNumber(game::GameMode::SciFi),
                          [&o](long long n) { o.demoOptions.gameMode = static_cast<int>(n); }),
        app::numberOption("--seconds", 0, 24 * 3600, [&o](long long n) { o.seconds = n; }),
        app::textOption("--song", "a value", [&o](const char* v) { o.demoOptions.song = v; }),
        app::textOption("--data-dir", "a value",
                        [&o](const char* v) {
                            o.dataDir = v;
                            o.dataDirGiven = true;
                        }),
        app::textOption("--assets", "a value",
                        [](const char* v) { game::SongLibrary::setAssetDir(v); }),
        app::switchOption("--test-build", o.testBuild),
    };
    if (const std::optional<int> status = app::readCommandLine(argc, argv, options, usage))
        return *status;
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
