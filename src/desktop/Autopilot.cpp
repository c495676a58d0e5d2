#include "desktop/Autopilot.h"

#include <string>

#include "app/AutoplayBot.h"
#include "desktop/KeyboardControl.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"

namespace desktop {

namespace {

constexpr double kMenuPause = 1.5;  // seconds the menu shows before play is pressed

// Taps the middle of a showing control, as a finger would: only when nothing else would take
// the tap there. Whether it was tapped.
bool tap(engine::Engine& e, const std::string& name) {
    engine::Button* b = engine::findButton(e, name);
    return b && tapControl(e, *b);
}

}  // namespace

void Autopilot::beforeFrame(engine::Engine& e) {
    if (e.scenes().activeScene() != scenes::kGameSceneIndex) return;
    if (e.scenes().loadCount() != sceneLoads_) {
        sceneLoads_ = e.scenes().loadCount();
        menuSince_ = e.clock().unscaledTime;
        bot_ = nullptr;
        played_ = false;
    }
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    if (!bot_) {
        if (game::Player* p = e.findFirst<game::Player>()) {
            auto& bot = e.createObject("Autoplay").addComponent<app::AutoplayBot>();
            bot.player = engine::Ref<game::Player>(p);
            bot_ = engine::Ref<app::AutoplayBot>(bot);
        }
    }
    if (gm->CurrentGameState() != game::GameState::Menu) return;
    // The calendar opens over the menu when a day is due; a player closes it first.
    if (tap(e, "ButtonCloseWindow")) return;
    if (e.clock().unscaledTime - menuSince_ < kMenuPause) return;
    if (!played_) {
        played_ = tap(e, "PlaySongButton");
        return;
    }
    // The run is laid out: a first run's tutorial card and the mode's card are put away as a
    // player would; the bot's first touch on the touch surface then starts the run.
    if (tap(e, "FirstRunTutorialClose")) return;
    std::string card = "ModeCardClose";
    card += std::to_string(game::GameManager::gameMode);
    tap(e, card);
}

}  // namespace desktop
