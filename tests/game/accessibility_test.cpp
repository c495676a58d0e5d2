// The accessibility settings, switched in the menu's panel as a player would, and what each one
// changes in what is drawn: the palette's colours, the beat's flashes, glows and the fall's
// camera shake, the particle bursts, and the size texts are drawn at.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "GameBootFixture.h"
#include "player/CameraShake.h"
#include "presentation/AccessibilityLook.h"
#include "presentation/BeatGlowPresenter.h"
#include "presentation/ParticleBurst.h"
#include "scenes/Looks.h"

namespace {

using engine::Vec4;

class Accessibility : public GameBootFixture {
  protected:
    void SetUp() override {
        GameBootFixture::SetUp();
        store.setInt("firstTime", 1);  // past the first-run tutorial
    }
    void TearDown() override {
        // The palette is shared by every scene of the process: leave it as it was found.
        if (game::AccessibilityLook* look = game::AccessibilityLook::Instance()) {
            store.setInt("colorBlindSafe", 0);
            look->Apply();
        }
        GameBootFixture::TearDown();
    }
    // The menu's accessibility panel, and a click on one of its switches.
    void flip(const char* name) {
        click("AccessibilityButton");
        steps(2);
        click(name);
        click("AccessibilityClose");
    }
};

TEST_F(Accessibility, EverySettingIsOffUntilSwitchedAndIsStoredWhenItIs) {
    boot();
    const game::AccessibilityLook* look = game::AccessibilityLook::Instance();
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->colorBlindSafe || look->reducedMotion || look->largeText);
    struct Case {
        const char* control;
        const char* key;
        bool game::AccessibilityLook::*flag;
    };
    for (const Case c :
         {Case{"ColorBlindSwitch", "colorBlindSafe", &game::AccessibilityLook::colorBlindSafe},
          Case{"ReducedMotionSwitch", "reducedMotion", &game::AccessibilityLook::reducedMotion},
          Case{"LargeTextSwitch", "largeText", &game::AccessibilityLook::largeText}}) {
        SCOPED_TRACE(c.control);
        EXPECT_FALSE(store.hasKey(c.key));
        flip(c.control);
        EXPECT_EQ(store.getInt(c.key, 0), 1);
        EXPECT_TRUE(look->*c.flag);
        EXPECT_TRUE(e.find(std::string(c.control) + "On") == nullptr) << "hidden with the panel";
        flip(c.control);
        EXPECT_EQ(store.getInt(c.key, 1), 0);
        EXPECT_FALSE(look->*c.flag);
    }
}

TEST_F(Accessibility, TheColourBlindSafePaletteRecoloursPlatformsPickupsAndHurdles) {
    store.setInt("colorBlindSafe", 1);
    boot();
    const scenes::Palette& p = scenes::palette();
    // Still platforms blue, moving ones orange: told apart by light and blue-yellow, not red-green.
    EXPECT_GT(p.stillPlatform->color.z, p.stillPlatform->color.x + 0.4f);
    EXPECT_GT(p.movingPlatform->color.x, p.movingPlatform->color.z + 0.6f);
    // Hurdles dark with white stripes: light against dark, whatever the hue.
    EXPECT_LT(glm::length(glm::vec3(p.hurdle->color)), 0.2f);
    EXPECT_GT(glm::length(glm::vec3(p.hurdleStripe->color)), 1.6f);
    const Vec4 safeStill = p.stillPlatform->color;

    flip("ColorBlindSwitch");  // off again: the usual colours come back
    EXPECT_NE(p.stillPlatform->color, safeStill);
    EXPECT_GT(p.hurdle->color.x, 0.8f) << "the usual red hurdle";
}

TEST_F(Accessibility, ReducedMotionKeepsTheSceneStillOnTheBeatAndAtAFall) {
    store.setInt("reducedMotion", 1);
    boot();
    const Vec4 pulse = scenes::palette().pulse->color;
    startRun();
    const auto* glow = e.findFirst<game::BeatGlowPresenter>();
    ASSERT_NE(glow, nullptr);
    for (int i = 0; i < 6 * 60; ++i) {
        steps(1);
        ASSERT_EQ(glow->glow(), 0.0f) << "no glow on the beat, frame " << i;
    }
    EXPECT_EQ(scenes::palette().pulse->color, pulse) << "the bars keep their colour on the beat";
    int beats = 0;
    for (const engine::LogLine& l : e.log().lines())
        if (l.text == "Beat!!!") ++beats;
    EXPECT_GE(beats, 4) << "the beats were heard";

    gm->PlayerFailed();
    steps(2);
    const game::CameraShake* shake = game::CameraShake::Instance();
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->shakeDuration, 0.0f) << "a fall does not shake the camera";
}

TEST(AccessibilityLooks, AGentleBurstIsSmallerFainterAndReachesLessFar) {
    using game::presentation::burstParticle;
    EXPECT_EQ(game::presentation::burstCount(24, false), 24);
    EXPECT_EQ(game::presentation::burstCount(24, true), 12);
    for (const float age : {0.1f, 0.4f, 0.8f}) {
        for (std::uint32_t i = 0; i < 12; ++i) {
            const auto usual = burstParticle(i, 1, age, 1.0f, false);
            const auto gentle = burstParticle(i, 1, age, 1.0f, true);
            EXPECT_LT(glm::length(gentle.offset), glm::length(usual.offset));
            EXPECT_LT(gentle.size, usual.size);
            EXPECT_LT(gentle.alpha, usual.alpha);
        }
    }
}

TEST(AccessibilityLooks, LargerTextGrowsAsFarAsItsRectangleHasRoom) {
    struct Case {
        int size;
        float scale;
        float height;
        int drawn;
    };
    const Case cases[] = {
        {16, 1.0f, 24.0f, 16},   // the setting off
        {16, 1.25f, 40.0f, 20},  // room to grow a quarter
        {28, 1.25f, 36.0f, 30},  // room for part of it: a line of 30 stands 36 high
        {72, 1.25f, 80.0f, 72},  // no room: never smaller than asked
        {0, 1.25f, 80.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::presentation::drawnFontSize(c.size, c.scale, c.height), c.drawn)
            << c.size << " in " << c.height;
}

TEST_F(Accessibility, TheLargeTextSettingScalesWhatTheWindowDraws) {
    store.setInt("largeText", 1);
    boot();
    EXPECT_EQ(game::AccessibilityLook::textScaleNow(), 1.25f);
    flip("LargeTextSwitch");
    EXPECT_EQ(game::AccessibilityLook::textScaleNow(), 1.0f);
}

}  // namespace
