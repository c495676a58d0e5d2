// What a run shows of its landings and beats, headless as in the window: the "Perfect!" words on
// perfect landings only, the character's stretch and squash at each hop, the platforms' glow on
// the beat, and the particle bursts' soft glows.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameBootFixture.h"
#include "app/AutoplayBot.h"
#include "platform/engine/Ui.h"
#include "platform/engine/UiTree.h"
#include "presentation/BeatGlowPresenter.h"
#include "presentation/CharacterPresenter.h"
#include "presentation/ParticleBurst.h"
#include "scenes/Looks.h"

namespace {

class RunFeedback : public GameBootFixture {
  protected:
    void SetUp() override {
        GameBootFixture::SetUp();
        store.setInt("firstTime", 1);  // past the first-run tutorial
    }

    struct Seen {
        int perfectFrames = 0;  // frames the "Perfect!" words showed
        int perfectShows = 0;   // times they came up
        float tallest = 1.0f;   // the model's height scale over its pose's
        float lowest = 1.0f;
        float brightest = 0.0f;  // the platforms' glow
        int landings = 0;
        int perfect = 0;
    };

    // A run of `frames` with the bot `error` units off each landing point.
    Seen play(float error, int frames) {
        Seen seen;
        startRun();
        if (auto* bot = e.findFirst<app::AutoplayBot>()) bot->sidewaysError = error;
        const auto* look = gm->PlayerMesh[0]->getComponent<game::CharacterPresenter>();
        const auto* glow = e.findFirst<game::BeatGlowPresenter>();
        EXPECT_NE(glow, nullptr);
        float lastRise = 1e9f;
        for (int i = 0; i < frames && gm->gameState == game::GameState::Gameplay; ++i) {
            steps(1);
            // Found only while it shows.
            const engine::GameObject* words = e.find("PerfectText");
            if (words && words->activeInHierarchy()) {
                ++seen.perfectFrames;
                EXPECT_EQ(words->getComponent<engine::Text>()->text, "Perfect!");
                const float y = words->getComponent<engine::UiRect>()->anchoredPosition.y;
                if (y < lastRise) ++seen.perfectShows;
                lastRise = y;
            } else {
                lastRise = 1e9f;
            }
            const game::CharacterPresenter::Pose pose =
                game::CharacterPresenter::poseOf(look->state());
            const float y = look->model->localScale().y / pose.scale.y;
            seen.tallest = std::max(seen.tallest, y);
            seen.lowest = std::min(seen.lowest, y);
            if (glow) {
                seen.brightest = std::max(seen.brightest, glow->glow());
                EXPECT_EQ(scenes::palette().stillPlatform->glow, glow->glow());
            }
        }
        seen.landings = tally.landings;
        seen.perfect = tally.perfect;
        return seen;
    }
};

TEST_F(RunFeedback, PerfectLandingsSayPerfectAndEveryHopStretchesAndSquashes) {
    boot();
    const Seen seen = play(0.0f, 8 * 60);
    ASSERT_GE(seen.perfect, 8);
    // Each perfect landing brings the words up (again) for a moment.
    EXPECT_GE(seen.perfectShows, seen.perfect - 1);
    EXPECT_LE(seen.perfectShows, seen.perfect);
    EXPECT_GT(seen.tallest, 1.08f) << "a take-off stretches the character";
    EXPECT_LT(seen.lowest, 0.92f) << "a landing squashes it";
    EXPECT_GT(seen.brightest, 0.3f) << "the beat lights the platforms";
}

TEST_F(RunFeedback, LandingsThatAreNotPerfectSayNothing) {
    boot();
    const Seen seen = play(0.8f, 6 * 60);
    ASSERT_GE(seen.landings, 6);
    ASSERT_EQ(seen.perfect, 0);
    EXPECT_EQ(seen.perfectShows, 0);
}

TEST_F(RunFeedback, TheWordsHideAndTheGlowDiesAwayOnceTheRunStops) {
    boot();
    play(0.0f, 4 * 60);
    gm->PlayerFailed();
    steps(90);
    const engine::GameObject* words = e.find("PerfectText");
    EXPECT_TRUE(!words || !words->activeInHierarchy());
    EXPECT_EQ(scenes::palette().stillPlatform->glow, 0.0f);
    EXPECT_EQ(scenes::palette().movingPlatform->glow, 0.0f);
}

// A burst: glows that swell, spread out and fade to nothing by the end of the play.
TEST(ParticleBurst, EachGlowSpreadsOutAndFadesToNothingByTheEnd) {
    using game::presentation::burstParticle;
    for (std::uint32_t i = 0; i < 24; ++i) {
        const auto start = burstParticle(i, 3, 0.0f, 1.0f, false);
        const auto mid = burstParticle(i, 3, 0.3f, 1.0f, false);
        const auto late = burstParticle(i, 3, 0.95f, 1.0f, false);
        EXPECT_GT(start.alpha, 0.5f);
        EXPECT_GT(glm::length(mid.offset), glm::length(start.offset));
        EXPECT_GT(mid.size, start.size) << "a glow swells out of its spark";
        EXPECT_LT(late.alpha, 0.1f);
        EXPECT_EQ(burstParticle(i, 3, 1.0f, 1.0f, false).alpha, 0.0f);
        EXPECT_EQ(burstParticle(i, 3, -0.1f, 1.0f, false).alpha, 0.0f);
    }
    // Two plays of one effect scatter differently.
    EXPECT_NE(burstParticle(0, 1, 0.3f, 1.0f, false).offset,
              burstParticle(0, 2, 0.3f, 1.0f, false).offset);
}

}  // namespace

namespace {

// Every panel fades in as it opens and out as it closes: the revive offer after a fall, in the
// real game, and the interface tree hands its rectangles' opacity down to everything inside them.
TEST_F(RunFeedback, TheReviveOfferFadesInAndItsContentsWithIt) {
    boot();
    play(1.5f, 10 * 60);  // far off every landing point: the first hop misses
    ASSERT_EQ(gm->gameState, game::GameState::Lost);
    const engine::GameObject* panel = gm->revivePanel.get();
    ASSERT_NE(panel, nullptr);
    for (int i = 0; i < 120 && !panel->activeInHierarchy(); ++i)
        steps(1);
    ASSERT_TRUE(panel->activeInHierarchy());
    const auto& rect = *panel->getComponent<engine::UiRect>();
    EXPECT_LT(rect.alpha, 0.5f) << "the offer has just opened";
    engine::UiTree tree;
    tree.collect(e);
    const engine::UiItem* button = tree.itemOf(*e.find("NoThanksButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_LE(button->alpha, rect.alpha) << "the panel's buttons fade with it";
    steps(20);
    EXPECT_EQ(rect.alpha, 1.0f);
    tree.collect(e);
    EXPECT_EQ(tree.itemOf(*e.find("NoThanksButton"))->alpha, 1.0f);
}

// And out as it closes: the settings behind the gear, drawn a moment longer, fading, never
// pressed.
TEST_F(RunFeedback, AClosedPanelFadesOut) {
    boot();
    click("SettingsButton");
    steps(20);
    const engine::GameObject* panel = e.find("SettingsPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    const engine::GameObject* done = e.find("SettingsCloseButton");
    ASSERT_NE(done, nullptr);
    click("SettingsCloseButton");
    ASSERT_FALSE(panel->activeInHierarchy());
    steps(1);
    engine::UiTree tree;
    tree.collect(e);
    EXPECT_EQ(tree.itemOf(*panel), nullptr);
    const auto drawn = [&] {
        return std::find_if(tree.fading().begin(), tree.fading().end(),
                            [&](const engine::UiItem& i) { return i.object == panel; });
    };
    ASSERT_NE(drawn(), tree.fading().end()) << "the closed panel is still drawn";
    EXPECT_GT(drawn()->alpha, 0.0f);
    EXPECT_LT(drawn()->alpha, 1.0f);
    EXPECT_NE(tree.buttonAt(engine::Vec2(270.0f, 480.0f - 330.0f)),
              done->getComponent<engine::Button>())
        << "where Done was, the closed panel takes no press";
    steps(30);
    tree.collect(e);
    EXPECT_EQ(drawn(), tree.fading().end()) << "gone once faded";
}

}  // namespace
