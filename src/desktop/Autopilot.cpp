#include "desktop/Autopilot.h"

#include "app/AutoplayBot.h"
#include "menu/SongHolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"

namespace desktop {

namespace {
constexpr double kMenuPause = 1.5;  // seconds the menu shows before play is pressed
}

void Autopilot::beforeFrame(engine::Engine& e) {
    if (e.scenes().activeScene() != scenes::kGameSceneIndex) return;
    if (e.scenes().loadCount() != sceneLoads_) {
        sceneLoads_ = e.scenes().loadCount();
        menuSince_ = e.clock().unscaledTime;
        bot_ = nullptr;
        played_ = false;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (!bot_) {
        if (Player* p = e.findFirst<Player>()) {
            auto& bot = e.createObject("Autoplay").addComponent<AutoplayBot>();
            bot.player = engine::Ref<Player>(p);
            bot_ = engine::Ref<AutoplayBot>(bot);
        }
    }
    if (gm->CurrentGameState() != GameState::Menu) return;
    // The calendar opens over the menu on a new day; a player closes it first.
    if (engine::GameObject* close = e.find("ButtonCloseWindow");
        close && close->activeInHierarchy())
        engine::clickButton(e, "ButtonCloseWindow");
    if (e.clock().unscaledTime - menuSince_ < kMenuPause) return;
    if (!played_) {
        played_ = engine::clickButton(e, "PlaySongButton") == engine::ClickResult::Clicked;
        return;
    }
    // The run is laid out: the first touch starts it.
    if (engine::GameObject* touch = gm->PlayTouchPanel.get(); touch && touch->activeInHierarchy())
        gm->StartGame();
}

}  // namespace desktop
