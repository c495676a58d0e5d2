// Animator parameters as the presentation behaviours read them, and the particle effect's play
// state.

#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ParticleEffect.h"

namespace enginetest {
namespace {

using engine::Animator;

// Checks that an Animator keeps bools, integers and triggers by name, and that a ParticleEffect
// plays for a span of the engine's clock. Each animator case gets its own engine and one animator,
// so no parameter carries over between cases. The engine is declared before the reference because
// members initialise in order and the animator is created through it. The particle case builds its
// own engine, since it steps and stops time.
struct AnimatorTest : ::testing::Test {
    engine::Engine e{quietOptions()};
    Animator& anim = e.createObject("model").addComponent<Animator>();
};

TEST_F(AnimatorTest, BoolsAndIntegersReadBackAndDefaultWhenUnknown) {
    EXPECT_TRUE(anim.enabled);
    EXPECT_FALSE(anim.getBool("Grounded"));
    EXPECT_EQ(anim.getInteger("Lane"), 0);

    anim.setBool("Grounded", true);
    anim.setInteger("Lane", -2);
    anim.setInteger("Combo", 17);
    EXPECT_TRUE(anim.getBool("Grounded"));
    EXPECT_EQ(anim.getInteger("Lane"), -2);
    EXPECT_EQ(anim.getInteger("Combo"), 17);

    anim.setBool("Grounded", false);
    anim.setInteger("Lane", 0);
    EXPECT_FALSE(anim.getBool("Grounded"));
    EXPECT_EQ(anim.getInteger("Lane"), 0);
    EXPECT_EQ(anim.getInteger("Combo"), 17) << "parameters are independent";

    // A declared value reads back with no set call before it.
    anim.declareBool("Dead", true);
    anim.declareInteger("Skin", 3);
    EXPECT_TRUE(anim.getBool("Dead"));
    EXPECT_EQ(anim.getInteger("Skin"), 3);
}

TEST_F(AnimatorTest, TriggersAreConsumedOnceAndCounted) {
    anim.declareTrigger("Jump");
    EXPECT_FALSE(anim.isTriggerSet("Jump"));
    EXPECT_FALSE(anim.consumeTrigger("Jump"));

    anim.setTrigger("Jump");
    EXPECT_TRUE(anim.isTriggerSet("Jump"));
    EXPECT_TRUE(anim.consumeTrigger("Jump"));
    EXPECT_FALSE(anim.isTriggerSet("Jump"));
    EXPECT_FALSE(anim.consumeTrigger("Jump"));

    // Set twice before anyone looks: one transition, two sets counted.
    anim.setTrigger("Jump");
    anim.setTrigger("Jump");
    EXPECT_TRUE(anim.consumeTrigger("Jump"));
    EXPECT_FALSE(anim.consumeTrigger("Jump"));
    // One set from the first round plus the two just above; declaring and consuming add nothing.
    EXPECT_EQ(anim.triggerCount("Jump"), 3u);

    // Reset clears without counting; the count is not touched by consuming or resetting.
    anim.setTrigger("Fall");
    anim.resetTrigger("Fall");
    EXPECT_FALSE(anim.isTriggerSet("Fall"));
    EXPECT_FALSE(anim.consumeTrigger("Fall"));
    EXPECT_EQ(anim.triggerCount("Fall"), 1u);
    EXPECT_EQ(anim.triggerCount("Never"), 0u);
    EXPECT_FALSE(anim.consumeTrigger("Never"));

    // One trigger does not touch another.
    anim.setTrigger("Jump");
    anim.setTrigger("Land");
    EXPECT_TRUE(anim.consumeTrigger("Land"));
    EXPECT_TRUE(anim.isTriggerSet("Jump"));
}

TEST(Particles, PlayLastsItsDurationInGameTime) {
    engine::Engine e(quietOptions());
    auto& fx = e.createObject("burst").addComponent<engine::ParticleEffect>();
    fx.duration = 0.5f;
    EXPECT_FALSE(fx.isPlaying());
    // Moves the clock off zero first, so startedAt() has to report the time of the play call.
    // Steps of 0.125 are exact in binary, so the sums carry no rounding.
    e.step(0.125f);
    fx.play();
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_DOUBLE_EQ(fx.startedAt(), 0.125);
    // Started at 0.125 with a duration of 0.5: three steps reach 0.5, with 0.375 played. The
    // fourth reaches 0.625, and a full duration already counts as over.
    stepFrames(e, 3, 0.125f);
    EXPECT_TRUE(fx.isPlaying());
    e.step(0.125f);
    EXPECT_FALSE(fx.isPlaying());

    fx.play();
    e.clock().timeScale = 0.0f;
    // Twenty steps are 2.5 seconds unscaled, five times the duration, but a scale of zero adds
    // none of it to game time.
    stepFrames(e, 20, 0.125f);
    EXPECT_TRUE(fx.isPlaying()) << "a paused game pauses the effect";
    fx.stop();
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(fx.playCount(), 2u);
}

}  // namespace
}  // namespace enginetest
