// The song's play position at each landing against the beat of the platform landed on, over
// whole runs played headless at 60 frames a second: the hops stay on the music.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RunFixture.h"

namespace {

struct Landing {
    int beat;     // beat of the platform landed on, counted from the start of the song's pass
    float music;  // the song's play position at that landing, seconds
    bool slowed;  // the landing happened in the tutorial's slow motion
};

class BeatSync : public RunFixture {
  protected:
    // A silent clip decoded as a file would be, `seconds` long.
    static game::SongRef silentSong(float seconds, int bpm) {
        auto s = std::make_shared<game::Song>();
        s->name = "Off The Grid";
        s->BPM = bpm;
        const auto frames = static_cast<std::size_t>(std::lround(seconds * 44100.0f));
        s->song = engine::AudioClip::fromSamples("off_the_grid", 44100, 1,
                                                 std::vector<float>(frames, 0.0f));
        return s;
    }

    // Plays the run with the character steered onto every platform for `seconds` of frames and
    // writes down every landing.
    std::vector<Landing> playAndRecord(float seconds) {
        std::vector<Landing> out;
        player->landed.addListener([&](bool) {
            // platformHitCount already counts the platform landed on; the run's first platform
            // (and each pass's "Start") is the song's beat 0.
            out.push_back(Landing{player->platformHitCount - 1, sound->track->time(),
                                  e.clock().timeScale != 1.0f});
        });
        ride(seconds);
        EXPECT_EQ(player->TotalHit, static_cast<int>(out.size()) + 1) << "no miss on the way";
        return out;
    }

    // Every landing from `from` on within one frame of its beat.
    void expectOnTheBeat(const std::vector<Landing>& landings, std::size_t from) {
        for (std::size_t i = from; i < landings.size(); ++i) {
            const float beatTime = song->TimeFromBeat(landings[i].beat);
            EXPECT_NEAR(landings[i].music, beatTime, kFrame + 1e-4f)
                << "landing " << i + 1 << " on beat " << landings[i].beat;
        }
    }
};

struct LengthCase {
    float seconds;
    int bpm;
    int beats;  // whole beats that fit: one pass
};

class SongLength : public BeatSync, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SongLength, EveryLandingOfEveryPassIsOnItsBeat) {
    const LengthCase c = GetParam();
    song = silentSong(c.seconds, c.bpm);
    openAndPlay(0);
    ASSERT_EQ(level->beatPerSong(), c.beats);
    // One beat of travel between platforms, whatever the clip's length.
    EXPECT_FLOAT_EQ(level->distanceBetweenPlatforms(), 60.0f / static_cast<float>(c.bpm) * 10.0f);

    const float beat = 60.0f / static_cast<float>(c.bpm);
    // Two passes and the gap between them (20 units: two beats at the base speed of 10).
    const std::vector<Landing> landings =
        playAndRecord(2.0f * static_cast<float>(c.beats) * beat + 4.0f * beat);
    ASSERT_GE(landings.size(), static_cast<std::size_t>(2 * c.beats - 2));

    // The last landing of the first pass is its beat beatPerSong - 1, then "Start" is beat 0.
    const auto end = static_cast<std::size_t>(c.beats - 2);
    EXPECT_EQ(landings[end].beat, c.beats - 1);
    EXPECT_EQ(landings[end + 1].beat, 0);
    expectOnTheBeat(landings, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SongLength,
    ::testing::Values(LengthCase{20.25f, 120, 40},   // 40.5 beats: the hops fell 0.24 s behind
                      LengthCase{15.9f, 97, 25},     // 25.7 beats of 60/97 s
                      LengthCase{20.0f, 120, 40}));  // whole beats, as the bundled songs are

TEST_F(BeatSync, AfterTheFirstRunTutorialEveryLandingIsOnItsBeat) {
    store.deleteKey("firstTime");  // a fresh installation: the slow tutorial plays
    openAndPlay(0);
    ASSERT_EQ(e.clock().timeScale, 0.3f);

    const std::vector<Landing> landings = playAndRecord(30.0f);
    std::size_t firstFullSpeed = 0;
    while (firstFullSpeed < landings.size() && landings[firstFullSpeed].slowed)
        ++firstFullSpeed;
    ASSERT_EQ(firstFullSpeed, 4u) << "the slow motion covers the first four landings";
    ASSERT_GE(landings.size(), 40u);
    // The music played at full speed through the slow motion and is back on the beat since.
    EXPECT_GT(landings[firstFullSpeed - 1].music,
              song->TimeFromBeat(landings[firstFullSpeed - 1].beat) + 1.0f);
    expectOnTheBeat(landings, firstFullSpeed);
}

}  // namespace
