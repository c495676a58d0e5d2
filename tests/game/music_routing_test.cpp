/*
 * Renders short blocks from the mixer into memory and takes their loudest sample, to check that
 * Sounds() mutes both music sources and leaves the landing effect audible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TrackFixture.h"

namespace {

// One second of a mono sine with a peak of 0.5, well above the 0.1 that the checks ask for.
engine::AudioClipRef tone(const char* name, float hz) {
    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2.0f * engine::kPi * hz * static_cast<float>(i) / 44100.0f);
    return engine::AudioClip::fromSamples(name, 44100, 1, std::move(samples));
}

// The loudest sample of the next block the mixer renders.
float peakOfNextBlock(engine::Engine& e) {
    // Comes before render() so that the block reflects the latest switch and play calls.
    e.mixer().update();
    std::vector<float> block(2 * 1024);
    e.mixer().render(block);
    float peak = 0.0f;
    for (float s : block)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

class MusicRouting : public TrackFixture {};

TEST_F(MusicRouting, TheSoundSwitchSilencesTheMusicButNotTheEffects) {
    build(makeSong(180.0f, 120));
    sound->track->clip = tone("music", 440.0f);
    sound->MMtrack->clip = tone("menu", 330.0f);
    sound->jumpPerfect->clip = tone("effect", 880.0f);
    sound->track->loop = sound->MMtrack->loop = true;
    sound->track->play();
    sound->MMtrack->play();
    EXPECT_GT(peakOfNextBlock(e), 0.1f);

    sound->Sounds(false);
    EXPECT_EQ(peakOfNextBlock(e), 0.0f) << "both music sources follow \"Music Volume\"";
    sound->jumpPerfect->play();
    EXPECT_GT(peakOfNextBlock(e), 0.1f) << "a landing sound still plays with the music off";

    sound->Sounds(true);
    // With the effect stopped, the sound measured next has to come from the music.
    sound->jumpPerfect->stop();
    EXPECT_GT(peakOfNextBlock(e), 0.1f);
}

}  // namespace
