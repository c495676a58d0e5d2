#pragma once
// A game scene with the track and the player (the demo scene), for tests of the hop and the
// track. Steps use a zero delta where a test places the player by hand, so nothing else moves.

#include <gtest/gtest.h>

#include <memory>

#include "GameFixture.h"
#include "audio/Song.h"
#include "audio/SoundManager.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/Engine.h"
#include "player/Player.h"
#include "run/GameManager.h"
#include "scenes/TrackDemoScene.h"
#include "track/LevelGenerator.h"
#include "track/Pool.h"

inline game::SongRef makeSong(float seconds, int bpm, const char* name = "Test Song") {
    auto song = std::make_shared<game::Song>();
    song->name = name;
    song->BPM = bpm;
    song->song = engine::AudioClip::lengthOnly(name, seconds);
    return song;
}

// The player at the end of its hop, with the character at world x: the next frame does the landing
// check.
inline void putAtEndOfHop(game::Player& player, float x) {
    player.turnAmount = x;
    engine::Transform& self = player.transform();
    self.setPosition(
        engine::Vec3(self.position().x, self.position().y, player.platformB->position().z));
}

class TrackFixture : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions(1234)};
    game::Player* player = nullptr;
    game::LevelGenerator* level = nullptr;
    game::GameManager* gm = nullptr;
    game::SoundManager* sound = nullptr;

    void TearDown() override { game::GameManager::gameMode = 0; }

    void build(game::SongRef song, int mode = 0) {
        scenes::TrackDemoSettings s;
        s.song = std::move(song);
        s.gameMode = mode;
        {
            engine::Engine::Construction scope(e);
            scenes::buildTrackDemoScene(e, s);
        }
        player = e.findFirst<game::Player>();
        level = game::LevelGenerator::Instance();
        gm = game::GameManager::Instance();
        sound = game::SoundManager::Instance();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(gm, nullptr);
    }

    // Lay the track, start moving, and let the player take its two platforms.
    void startRun() {
        level->StartWithSong();
        player->StartMoving();
        for (int i = 0; i < 3; ++i)
            e.step(0.0f);
        ASSERT_TRUE(player->platformA);
        ASSERT_TRUE(player->platformB);
    }

    // Put the player exactly at the end of its hop with the character at world x and run the
    // frame that does the landing check.
    void arriveAt(float x) {
        putAtEndOfHop(*player, x);
        e.step(0.0f);
    }

    // Land on the target platform, dead centre.
    void landCentre() { arriveAt(player->platformB->position().x); }
};
