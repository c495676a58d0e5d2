#pragma once
// The real game: both scenes registered, the start scene booted into the game scene behind the
// loading screen, on the fixture's own store and recording services. Helpers choose a mode and a
// map, start a run, and let the autoplay bot play it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "GameFixture.h"
#include "app/AutoplayBot.h"
#include "menu/SongHolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"
#include "platform/engine/Ui.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppLifetime.h"
#include "platform/services/UrlOpener.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"

class GameBootFixture : public GameFixture<> {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    GameBootFixture() : GameFixture(2024) {}

    app::AutoplayBot::Tally tally;  // the engine, which holds the bots, goes first

    void SetUp() override {
        GameFixture::SetUp();
        scenes::registerGameScenes(e);
    }

    void steps(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            e.step(dt);
    }

    // Start scene, loading screen, game scene, and the menu's first frames.
    void boot() {
        e.scenes().loadNow(scenes::kStartSceneIndex);
        for (int i = 0; i < 10 * 60 && e.scenes().activeScene() != scenes::kGameSceneIndex; ++i)
            e.step(kFrame);
        ASSERT_EQ(e.scenes().activeScene(), scenes::kGameSceneIndex) << "the game scene never came";
        steps(30);
        gm = game::GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        player = gm->player.get();
        ASSERT_NE(player, nullptr);
    }

    void click(std::string_view name) {
        ASSERT_EQ(engine::clickButton(e, name), engine::ClickResult::Clicked) << name;
    }

    // From the menu: the mode's and the map's buttons, play, and the bot's first touch.
    void startRun(const char* modeButton = "DistanceModeButton",
                  const char* mapButton = "Map0Button") {
        click(modeButton);
        click(mapButton);
        click("PlaySongButton");
        touchToStart();
    }

    // The bot's first touch, once what lies over the touch surface has gone: the day's calendar
    // and the first-run and mode cards, which a player closes first, and the menu, which slides
    // away.
    void touchToStart() {
        for (const char* cover : {"ButtonCloseWindow", "FirstRunTutorialClose", "ModeCardClose0",
                                  "ModeCardClose1", "ModeCardClose2", "ModeCardClose3"})
            if (e.find(cover)) click(cover);
        engine::GameObject& rig = e.createObject("TestBot");
        auto& bot = rig.addComponent<app::AutoplayBot>();
        bot.player = engine::Ref<game::Player>(*player);
        bot.tally = &tally;
        for (int i = 0; i < 60 && gm->gameState != game::GameState::Gameplay; ++i)
            steps(1);
        ASSERT_EQ(gm->gameState, game::GameState::Gameplay) << "the first touch starts the run";
    }

    std::string errors() {
        std::string out;
        for (const engine::LogLine& l : e.log().lines())
            if (l.level == engine::LogLevel::Error) out += "\n  " + l.text;
        return out;
    }

    game::GameManager* gm = nullptr;
    game::Player* player = nullptr;
};
