/*
 * Checks how a song's clip length and BPM become a beat count, a platform spacing and beat times,
 * and what happens when not even one beat fits. The table test builds the demo scene around a
 * made-up song and reads the results from its level generator, while the Song tests ask the song
 * directly. The last test runs level and player with a song that is too short, where the zero beat
 * count must stop the track from being laid without stopping the game.
 */
#include <gtest/gtest.h>

#include "TrackFixture.h"

namespace {

struct TempoCase {
    float seconds;
    int bpm;
    int beats;
    float spacing;  // at base speed 10
};

class TempoTable : public ::testing::TestWithParam<TempoCase> {};

TEST_P(TempoTable, BeatsAndSpacingFollowTheClipAndTempo) {
    const TempoCase c = GetParam();
    engine::EngineOptions o;
    o.echoLog = false;
    engine::Engine e(o);
    scenes::TrackDemoSettings s;
    s.song = makeSong(c.seconds, c.bpm);
    {
        // The scene is built inside a construction scope on this engine, and the scope closes
        // before the level is asked for anything.
        engine::Engine::Construction scope(e);
        scenes::buildTrackDemoScene(e, s);
    }
    game::LevelGenerator* level = game::LevelGenerator::Instance();
    ASSERT_NE(level, nullptr);
    // Beats are seconds * BPM / 60 with the fraction dropped: 180 * 120 / 60 = 360. Spacing is the
    // travel in one beat: 0.5 s at speed 10 gives 5.
    EXPECT_EQ(level->beatPerSong(), c.beats);
    EXPECT_NEAR(level->distanceBetweenPlatforms(), c.spacing, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Songs, TempoTable,
                         ::testing::Values(TempoCase{180.0f, 120, 360, 5.0f},
                                           // 324.14 beats truncated; the spacing is still
                                           // one beat (60/97 s) of travel, not 200.5/324 s
                                           TempoCase{200.5f, 97, 324, 6.186f},
                                           TempoCase{60.0f, 60, 60, 10.0f},
                                           TempoCase{1.0f, 60, 1, 10.0f}));

TEST(Song, TimeFromBeatIsTheStartOfThatBeat) {
    const game::SongRef song = makeSong(180.0f, 120);
    EXPECT_FLOAT_EQ(song->TimeFromBeat(0), 0.0f);
    EXPECT_FLOAT_EQ(song->TimeFromBeat(4), 2.0f);
    EXPECT_FLOAT_EQ(song->TimeFromBeat(360), 180.0f);
    // No truncation here: 97 BPM over 200.5 s has 324.14 beats, each 60/97 s long.
    EXPECT_NEAR(makeSong(200.5f, 97)->TimeFromBeat(97), 60.0f, 1e-3f);
}

TEST(Song, ASongShorterThanOneBeatIsRejectedWithAReason) {
    std::string why;
    EXPECT_FALSE(makeSong(0.4f, 120, "Blip")->isPlayable(&why));
    EXPECT_NE(why.find("shorter than one beat"), std::string::npos) << why;
    EXPECT_NE(why.find("Blip"), std::string::npos) << why;
    // A tempo of zero has no beat length, so a long clip does not make the song playable.
    EXPECT_FALSE(makeSong(30.0f, 0)->isPlayable(&why));
    game::Song noClip;
    EXPECT_FALSE(noClip.isPlayable(&why));
    EXPECT_TRUE(makeSong(0.5f, 120)->isPlayable());  // exactly one beat
}

class ShortSong : public TrackFixture {};

TEST_F(ShortSong, LaysNoTrackAndTheGameKeepsRunning) {
    build(makeSong(0.25f, 120, "Too Short"));
    // 0.25 s at 120 BPM is half a beat, which is cut to 0. Spacing must then be 0 as well.
    EXPECT_EQ(level->beatPerSong(), 0);
    EXPECT_EQ(level->distanceBetweenPlatforms(), 0.0f) << "no division by zero";
    level->StartWithSong();
    EXPECT_TRUE(level->platformList.empty());
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "shorter than one beat"));

    // The player finds no platform and simply keeps waiting for one: no crash, no landing.
    player->StartMoving();
    for (int i = 0; i < 120; ++i)
        e.step(1.0f / 60.0f);
    EXPECT_FALSE(player->platformA);
    // Two seconds of frames have left the count at 1, so no landing was added.
    EXPECT_EQ(player->TotalHit, 1);
    EXPECT_EQ(level->GetNextPlatform(), nullptr);
}

}  // namespace
