// velmora: the game's command line.
//
//   velmora --headless --demo [--seed N] [--frames N] [--fps N] [--mode M] [--song NAME]
//   velmora --headless [--seconds S] [--fps N] [--seed N]
//   common: [--data-dir DIR] [--assets DIR]
//
// The demo plays the track with the autoplay bot and prints one JSON line; it keeps its progress
// in memory unless --data-dir is given. Without --demo the headless game boots the start scene,
// loads the game scene behind the loading bar, runs for the given seconds of game time on the
// player's saved progress and prints one JSON line about where it got to.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/TrackDemo.h"
#include "desktop/Desktop.h"
#include "audio/SongLibrary.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SqliteStore.h"
#include "platform/services/AppLifetime.h"
#include "scenes/GameScenes.h"

namespace {

void usage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: velmora --headless --demo [--seed N] [--frames N] [--fps N] [--mode M] [--song "
        "NAME]\n"
        "       velmora --headless [--seconds S] [--fps N] [--seed N]\n"
        "       common options: [--data-dir DIR] [--assets DIR]\n"
        "  --demo     the track and the player with the autoplay bot; prints one JSON line\n"
        "  (no demo)  boots the start scene into the game scene; prints one JSON line\n"
        "  --data-dir where the saved progress lives (default $XDG_DATA_HOME/velmora)\n"
        "  --assets   the folder holding \"Songs\" (default: the build's assets)\n");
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
    app::DemoOptions demoOptions;
    long long seconds = 7;
    std::string dataDir;
    bool dataDirGiven = false;
};

// Opens the saved progress in the data directory; the engine's log reports any trouble.
std::unique_ptr<engine::SqliteStore> openStore(const Options& o, engine::Log& log) {
    const std::filesystem::path dir = engine::dataDirectory(o.dataDir, log);
    if (dir.empty()) return nullptr;
    return engine::SqliteStore::open(dir / engine::kStoreFileName, log);
}

int runDemo(const Options& o) {
    app::DemoOptions options = o.demoOptions;
    engine::Log startupLog;
    std::unique_ptr<engine::SqliteStore> store;
    if (o.dataDirGiven) {
        store = openStore(o, startupLog);
        options.store = store.get();
    }
    const app::DemoResult result = app::runDemo(options);
    if (store) store->flush();
    std::printf("%s\n", app::toJson(options, result).c_str());
    return 0;
}

int runGame(const Options& o) {
    engine::Log startupLog;
    std::unique_ptr<engine::SqliteStore> store = openStore(o, startupLog);
    engine::EngineOptions eo;
    eo.seed = o.demoOptions.seed;
    engine::Engine e(eo);
    if (store) e.setStore(store.get());
    scenes::registerGameScenes(e);
    e.scenes().loadNow(scenes::kStartSceneIndex);
    const int fps = o.demoOptions.fps;
    const long long frames = o.seconds * fps;
    // The menu's quit button asks to end the app; the run stops after that frame.
    for (long long i = 0; i < frames && !services::appLifetime().quitRequested(); ++i)
        e.step(1.0f / static_cast<float>(fps));
    if (store) store->flush();
    nlohmann::ordered_json line;
    line["seconds"] = o.seconds;
    line["scene"] = e.scenes().activeScene();
    line["sceneName"] = std::string(e.scenes().activeSceneName());
    line["loads"] = e.scenes().loadCount();
    line["songs"] = SongLibrary::loadAll("Songs", e.log()).size();
    line["stars"] = e.store().getInt("Stars", 0);
    line["errors"] =
        e.log().count(engine::LogLevel::Error) + startupLog.count(engine::LogLevel::Error);
    std::printf("%s\n", line.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without --headless the game opens its window, which reads its own options.
    if (std::none_of(argv + 1, argv + argc, [](const char* a) { return std::string_view(a) == "--headless"; }))
        return desktop::runFromCommandLine(argc, argv);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto number = [&](long long min, long long max) {
            long long n = 0;
            if (i + 1 >= argc || !parseNumber(argv[i + 1], min, max, &n)) {
                std::fprintf(stderr, "velmora: %s needs a whole number from %lld to %lld\n",
                             argv[i], min, max);
                std::exit(2);
            }
            ++i;
            return n;
        };
        auto text = [&]() -> std::string {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "velmora: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--demo") {
            o.demo = true;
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
            SongLibrary::setAssetDir(text());
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "velmora: unknown option %s\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    if (!o.headless) {
        std::fprintf(stderr, "velmora: the window is not built yet; use --headless.\n");
        usage(stderr);
        return 2;
    }
    return o.demo ? runDemo(o) : runGame(o);
}
