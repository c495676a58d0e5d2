// The run's two named rules: the game modes keep the numbers the menu, the scripts, the dump
// and --mode use, each rule that tells them apart answers as the run rules and the track
// expect; and the first-run tutorial's slow motion is told from full speed and a stopped clock.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine/Clock.h"
#include "run/GameMode.h"
#include "run/TutorialSlowMotion.h"

namespace {

using game::GameMode;

struct ModeCase {
    std::int32_t number;
    bool countsDistance;
    bool normalLayout;
};

class GameModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GameModes, KeepTheirNumberAndTheirRules) {
    const ModeCase& c = GetParam();
    const GameMode mode = game::modeFromNumber(c.number);
    EXPECT_EQ(game::modeNumber(mode), c.number);
    EXPECT_EQ(game::countsDistance(mode), c.countsDistance);
    EXPECT_EQ(game::hasNormalLayout(mode), c.normalLayout);
}

// 0 distance, 1 time trial, 2 impossible, 3 sci-fi (counted like distance, laid out like
// impossible); a number no mode has (a menu control could pass one) is kept and takes the
// impossible branches.
INSTANTIATE_TEST_SUITE_P(Numbers, GameModes,
                         ::testing::Values(ModeCase{0, true, true}, ModeCase{1, false, true},
                                           ModeCase{2, false, false}, ModeCase{3, true, false},
                                           ModeCase{7, false, false}, ModeCase{-1, false, false}));

TEST(GameModeNames, StandForTheDocumentedNumbers) {
    EXPECT_EQ(game::modeNumber(GameMode::Distance), 0);
    EXPECT_EQ(game::modeNumber(GameMode::TimeTrial), 1);
    EXPECT_EQ(game::modeNumber(GameMode::Impossible), 2);
    EXPECT_EQ(game::modeNumber(GameMode::SciFi), 3);
}

// The first-run tutorial's slow motion is its own speed: full speed is not it, and neither is the
// clock standing still while the app has lost its focus.
struct ScaleCase {
    float timeScale;
    bool slowMotion;
};

class TutorialSlowMotion : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TutorialSlowMotion, IsTheTutorialsSpeedOnly) {
    engine::FrameClock clock;
    clock.timeScale = GetParam().timeScale;
    EXPECT_EQ(game::inTutorialSlowMotion(clock), GetParam().slowMotion);
}

INSTANTIATE_TEST_SUITE_P(Scales, TutorialSlowMotion,
                         ::testing::Values(ScaleCase{game::kTutorialTimeScale, true},
                                           ScaleCase{1.0f, false}, ScaleCase{0.0f, false}));

}  // namespace
