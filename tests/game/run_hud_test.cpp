// The HUD's song bar: how far the run is through the current pass of the song.

#include <gtest/gtest.h>

#include "RunFixture.h"

namespace {

class SongBar : public RunFixture {
  protected:
    static constexpr int kBeats = 8;  // a 4 s song at 120 BPM

    void SetUp() override {
        song = makeSong(4.0f, 120);
        RunFixture::SetUp();
    }
    float fill() const { return gm->levelProgress->fillAmount(); }
};

TEST_F(SongBar, FillsOneBeatALandingAndEmptiesWhenTheNextPassBegins) {
    open(0);
    ASSERT_EQ(level->beatPerSong(), kBeats);
    setUpRun(0);
    e.step(0.0f);
    EXPECT_EQ(fill(), 0.0f) << "a run that waits for its touch has played nothing";
    touchToPlay();

    int landed = 0;
    while (!(player->platformB && player->platformB->gameObject().name() == "Start")) {
        ASSERT_LT(landed, 2 * kBeats) << "the next pass never began";
        landPerfect();
        ++landed;
        e.step(0.0f);
        EXPECT_FLOAT_EQ(fill(), std::min(1.0f, static_cast<float>(landed) / kBeats)) << landed;
    }
    EXPECT_GE(landed, kBeats - 2) << "a pass is a song's worth of landings";
    EXPECT_GT(fill(), 0.7f);
    landPerfect();  // onto "Start": the music begins again from its first beat
    e.step(0.0f);
    EXPECT_EQ(fill(), 0.0f);
    landPerfect();
    e.step(0.0f);
    EXPECT_FLOAT_EQ(fill(), 1.0f / kBeats);
}

}  // namespace
