#include "app/HeadlessRunner.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "audio/SongLibrary.h"
#include "menu/StoredProgress.h"
#include "platform/engine/DataDirectory.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/TouchRouter.h"
#include "platform/engine/Ui.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/ServiceCovers.h"
#include "scenes/GameScenes.h"

namespace app {
namespace {

// The game on its saved progress: the store opens before the engine and closes after it.
struct Session {
    engine::Log startupLog;
    std::unique_ptr<engine::SqliteStore> store;
    std::unique_ptr<engine::Engine> engine;

    explicit Session(const HeadlessOptions& o) {
        const std::filesystem::path dir = engine::dataDirectory(o.dataDir, startupLog);
        if (!dir.empty())
            store = engine::SqliteStore::open(dir / engine::kStoreFileName, startupLog);
        engine::EngineOptions eo;
        eo.seed = o.seed;
        engine = std::make_unique<engine::Engine>(eo);
        if (store) engine->setStore(store.get());
        // What the simulated services show over the game takes the presses there, as in the
        // window.
        engine->touch().setCovers(&services::serviceCovers());
        scenes::registerGameScenes(*engine, {.testBuild = o.testBuild});
        engine->scenes().loadNow(scenes::kStartSceneIndex);
    }
    ~Session() {
        engine.reset();
        if (store) store->flush();
    }
    float delta(const HeadlessOptions& o) const { return 1.0f / static_cast<float>(o.fps); }
};

}  // namespace

int runScript(const HeadlessOptions& options, std::string_view scriptText, std::FILE* out,
              std::FILE* err) {
    std::string error;
    Script script = parseScript(scriptText, &error);
    if (!error.empty()) {
        std::fprintf(err, "velmora: %s\n", error.c_str());
        return kExitBadUsage;
    }
    Session session(options);
    ScriptRunner::Options ro;
    ro.fps = options.fps;
    ro.output = [out](const std::string& line) {
        std::fputs(line.c_str(), out);
        std::fputc('\n', out);
        std::fflush(out);
    };
    ScriptRunner runner(std::move(script), ro);
    engine::Engine& e = *session.engine;
    // The menu's quit button ends the app too, after its frame.
    while (!services::appLifetime().quitRequested() && runner.beforeFrame(e))
        e.step(session.delta(options));
    if (runner.failed()) {
        std::fprintf(err, "velmora: %s\n", runner.error().c_str());
        return kExitScriptFailed;
    }
    return kExitOk;
}

int runBoot(const HeadlessOptions& options, std::int64_t seconds, std::FILE* out) {
    Session session(options);
    engine::Engine& e = *session.engine;
    const std::int64_t frames = seconds * options.fps;
    for (std::int64_t i = 0; i < frames && !services::appLifetime().quitRequested(); ++i)
        e.step(session.delta(options));
    nlohmann::ordered_json line;
    line["seconds"] = seconds;
    line["scene"] = e.scenes().activeScene();
    line["sceneName"] = std::string(e.scenes().activeSceneName());
    line["loads"] = e.scenes().loadCount();
    line["songs"] = game::SongLibrary::loadAll("Songs", e.log()).size();
    line["stars"] = game::StoredProgress::stars(e.store());
    line["errors"] =
        e.log().count(engine::LogLevel::Error) + session.startupLog.count(engine::LogLevel::Error);
    std::fprintf(out, "%s\n", line.dump().c_str());
    return kExitOk;
}

std::vector<Control> listControls() {
    engine::EngineOptions eo;
    eo.echoLog = false;
    engine::Engine e(eo);  // on a fresh store in memory, as on a new install
    scenes::registerGameScenes(e, {.testBuild = true});
    std::vector<Control> controls;
    std::set<std::string, std::less<>> seen;
    auto collect = [&](int scene) {
        e.forEachObject([&](const engine::GameObject& o) {
            if (o.getComponent<engine::Button>() && seen.insert(o.name()).second)
                controls.push_back(Control{scene, o.name()});
        });
    };
    // A few frames in each scene, for controls made once their objects start.
    for (const int scene : {scenes::kStartSceneIndex, scenes::kGameSceneIndex}) {
        e.scenes().loadNow(scene);
        for (int i = 0; i < 3; ++i)
            e.step(1.0f / 60.0f);
        collect(scene);
    }
    std::sort(controls.begin(), controls.end(), [](const Control& a, const Control& b) {
        return a.scene != b.scene ? a.scene < b.scene : a.name < b.name;
    });
    return controls;
}

}  // namespace app
