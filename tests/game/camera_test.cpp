/*
 * Checks how the camera moves: the smoothing function alone, then the follow that uses it, then
 * the shake. The engine tests build a small scene, advance it with fixed frame times and compare
 * the camera with a goal or rest position worked out from the scene. Follow is judged in world
 * space and shake in the camera's local space, so a holder can move the camera while it shakes.
 * Many comparisons are exact on purpose: a camera that should be still must not drift by even a
 * rounding error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "helpers/QuietEngine.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Smoothing.h"
#include "player/CameraFollow.h"
#include "player/CameraShake.h"

namespace {

using engine::Vec3;

// ---- The smoothing itself ----------------------------------------------------------------------

TEST(SmoothDamp, FollowsTheCriticallyDampedSpringAtAnyFrameRate) {
    // From 10 units off the goal at rest, the spring with w = 2 / T is at x0 (1 + w t) e^(-w t).
    const float smoothTime = 0.5f;
    // With T = 0.5, w = 2 / 0.5 = 4, and after t = 1 the distance is 10 x (1 + 4) x e^-4, about
    // 0.916.
    const float expected = 10.0f * (1.0f + 4.0f) * std::exp(-4.0f);  // after one second
    // The same second is cut into 3 to 240 frames. A plain "move a fraction of the way each frame"
    // would end at a different place for each count.
    for (int frames : {3, 30, 60, 240}) {
        float x = 10.0f;
        // The velocity belongs to the caller and is updated by each call, so it must live across
        // the whole loop; resetting it each frame would restart the spring from rest.
        float v = 0.0f;
        for (int i = 0; i < frames; ++i)
            x = engine::smoothDamp(x, 0.0f, v, smoothTime, 1.0f / static_cast<float>(frames));
        EXPECT_NEAR(x, expected, 1e-4f) << frames << " frames";
        // The goal lies below x, so a negative velocity means approaching. A critically damped
        // spring released at rest never crosses its goal.
        EXPECT_LT(v, 0.0f) << "still closing in";
        EXPECT_GT(x, 0.0f) << "never past the goal";
    }
}

TEST(SmoothDamp, APausedFrameChangesNothingAndNoSmoothingTimeArrivesAtOnce) {
    // A velocity other than zero, so that a zero-length frame that cleared or changed it would be
    // noticed.
    Vec3 v(1.5f, -2.0f, 0.25f);
    // Components of very different size: working out the goal plus the remaining distance could
    // round them, and the comparison below is exact.
    const Vec3 from(0.1f, 7.3f, 1e6f);
    const Vec3 paused = engine::smoothDamp(from, Vec3(4.0f, 4.0f, 4.0f), v, 0.5f, 0.0f);
    EXPECT_EQ(paused, from);
    EXPECT_EQ(v, Vec3(1.5f, -2.0f, 0.25f));

    // Zero and negative smoothing times both mean "arrive now". The velocity is cleared as well,
    // or the leftover speed would push the camera off its goal once smoothing is turned on.
    for (float smoothTime : {0.0f, -1.0f}) {
        Vec3 w(3.0f, 3.0f, 3.0f);
        EXPECT_EQ(engine::smoothDamp(from, Vec3(4.0f, 5.0f, 6.0f), w, smoothTime, 0.02f),
                  Vec3(4.0f, 5.0f, 6.0f));
        EXPECT_EQ(w, Vec3(0.0f, 0.0f, 0.0f));
    }
}

// ---- CameraFollow ------------------------------------------------------------------------------

// Moves its object by a fixed velocity in the update, as the player would.
class Mover : public engine::Behaviour {
  public:
    // In world units per second; it stays zero until a test sets it, so the target stands still by
    // default.
    Vec3 velocity{0.0f, 0.0f, 0.0f};
    void update() override {
        transform().setPosition(transform().position() + velocity * engine().clock().deltaTime);
    }
};

// A moving target and a camera that follows it. The engine owns the objects and the pointers only
// look at them: they are null until build() has run.
class Follow : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions(77)};
    engine::GameObject* player = nullptr;
    Mover* mover = nullptr;
    game::CameraFollow* follow = nullptr;

    void build(const Vec3& targetAt, const Vec3& cameraAt, float smoothDamp, const Vec3& offset) {
        // The objects are put together inside this scope, so the target, smoothing time and offset
        // are filled in before the first step.
        engine::Engine::Construction scope(e);
        player = &e.createObject("Player");
        player->transform().setPosition(targetAt);
        mover = &player->addComponent<Mover>();
        engine::GameObject& cam = e.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<engine::Camera>();
        cam.transform().setPosition(cameraAt);
        follow = &cam.addComponent<game::CameraFollow>();
        follow->target = engine::TransformRef(player->transform());
        follow->smoothDamp = smoothDamp;
        follow->offset = offset;
    }
    Vec3 cameraAt() const { return follow->transform().position(); }
    // Where the camera should end up, worked out from the target's current position, so after a
    // step it includes that frame's movement.
    Vec3 goal() const { return player->transform().position() + follow->offset; }
};

TEST_F(Follow, ACameraAtItsGoalAtRestStaysExactlyPut) {
    const Vec3 target(3.3f, 1.7f, 12.9f);
    const Vec3 offset(0.4f, 6.0f, -9.1f);
    build(target, target + offset, 0.5f, offset);
    // Ordinary, slow and very long frames: none may introduce an error, even with positions such
    // as 3.3 that have no exact binary form.
    for (float dt : {1.0f / 60.0f, 1.0f / 7.0f, 0.5f})  // the last is capped to a third
        for (int i = 0; i < 50; ++i) {
            e.step(dt);
            ASSERT_EQ(cameraAt(), target + offset);
            ASSERT_EQ(follow->velocity, Vec3(0.0f, 0.0f, 0.0f));
        }
}

TEST_F(Follow, SeesThePlayersPositionOfThisFrame) {
    // With no smoothing the camera sits on its goal, so any frame's lag would show.
    build(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 5.0f, -10.0f), 0.0f, Vec3(0.0f, 5.0f, -10.0f));
    // The target covers 12 / 64 = 0.1875 units a frame. A camera that ran before the player's
    // update would be that far behind, and the exact comparison would fail.
    mover->velocity = Vec3(0.0f, 0.0f, 12.0f);
    for (int i = 0; i < 10; ++i) {
        e.step(1.0f / 64.0f);
        EXPECT_EQ(cameraAt(), goal());
    }
}

class FollowLag : public Follow, public ::testing::WithParamInterface<float> {};

TEST_P(FollowLag, TrailsAMovingTargetBySmoothDampSecondsAndSettlesWhenItStops) {
    const float smoothDamp = GetParam();
    const Vec3 offset(0.0f, 4.0f, -8.0f);
    build(Vec3(0.0f, 0.0f, 0.0f), offset, smoothDamp, offset);
    const Vec3 speed(2.0f, 0.0f, 10.0f);
    mover->velocity = speed;
    const float dt = 1.0f / 60.0f;
    // Ten seconds is at least ten smoothing times for each value tested, long enough for the
    // start-up to die away and leave a steady lag.
    for (int i = 0; i < 60 * 10; ++i) {
        e.step(dt);
        ASSERT_LT(cameraAt().z, goal().z) << "frame " << i << ": behind, never ahead";
    }
    // The spring settles smoothDamp seconds behind the goal, less half a frame: the goal jumps
    // to where the player is at the start of each frame's smoothing, half a frame ahead of a
    // steady ramp on average.
    const Vec3 lag = goal() - cameraAt();
    // For a smoothing time of 0.5 this is 0.5 - 1/120, about 0.4917 s, so at 10 units a second the
    // camera trails by about 4.917. Without the half frame the expected 5.0 would miss the 1 %
    // tolerance.
    const float expected = smoothDamp - 0.5f * dt;
    EXPECT_NEAR(lag.z, speed.z * expected, speed.z * expected * 0.01f);
    EXPECT_NEAR(lag.x, speed.x * expected, speed.x * expected * 0.01f);
    EXPECT_NEAR(lag.y, 0.0f, 1e-4f);
    // Once the lag is steady, the camera moves as fast as its target.
    EXPECT_NEAR(follow->velocity.z, speed.z, 0.01f * speed.z);

    mover->velocity = Vec3(0.0f, 0.0f, 0.0f);
    // Twelve smoothing times, whatever the parameter: w t = 24, so what remains of the lag has
    // shrunk to almost nothing. For 0.5 that is about 360 frames.
    for (int i = 0; i < static_cast<int>(12.0f * smoothDamp / dt); ++i)
        e.step(dt);
    EXPECT_LT(engine::distance(cameraAt(), goal()), 1e-3f);
    EXPECT_LT(engine::length(follow->velocity), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(SmoothingTimes, FollowLag, ::testing::Values(0.25f, 0.5f, 1.0f));

TEST_F(Follow, LooksAtTheTargetWithWorldUp) {
    // The camera starts well away from its goal of (2, 6, 20), so it moves during the test and
    // must turn anew in each frame.
    build(Vec3(2.0f, 1.0f, 30.0f), Vec3(-6.0f, 9.0f, 0.0f), 0.5f, Vec3(0.0f, 5.0f, -10.0f));
    for (int i = 0; i < 20; ++i) {
        e.step(1.0f / 30.0f);
        const engine::Transform& cam = follow->transform();
        const Vec3 towards = glm::normalize(player->transform().position() - cam.position());
        // Both are unit vectors, so a dot product of 1 means the same direction.
        EXPECT_NEAR(glm::dot(cam.forward(), towards), 1.0f, 1e-5f);
        // A level right-hand axis rules out roll, but an upside-down camera has one too, so the up
        // axis is checked separately.
        EXPECT_NEAR(cam.right().y, 0.0f, 1e-5f) << "no roll";
        EXPECT_GT(cam.up().y, 0.0f) << "not upside down";
    }
}

TEST_F(Follow, WithoutATargetSaysSoOnceAndHoldsStill) {
    build(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 2.0f, 3.0f), 0.5f, Vec3(0.0f, 5.0f, -10.0f));
    e.destroy(*player);
    e.step(1.0f / 60.0f);  // the player goes at the end of this frame
    // Taken after the frame in which the player goes, because the camera may still follow during
    // that one.
    const Vec3 held = cameraAt();
    for (int i = 0; i < 30; ++i)
        e.step(1.0f / 60.0f);
    EXPECT_EQ(cameraAt(), held);
    // Counts over the whole log: thirty frames without a target must add one line, not thirty.
    std::size_t said = 0;
    for (const engine::LogLine& line : e.log().lines())
        if (line.text.find("[CameraFollow] no target") != std::string::npos) ++said;
    EXPECT_EQ(said, 1u);
}

// ---- CameraShake -------------------------------------------------------------------------------

constexpr const char* kNoCamTransform =
    "[CameraShake] camTransform no assigned! Will be taken the MainCamera's transform.";
constexpr float kFrame = 1.0f / 64.0f;  // exact in binary, so a second is exactly 64 frames

// A camera whose local rest position is known, and the shake that displaces it. The shake sits on
// an object of its own, so it reaches the camera only through camTransform.
class Shake : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions(77)};
    engine::Transform* camera = nullptr;
    game::CameraShake* shake = nullptr;
    const Vec3 rest{0.5f, 3.0f, -7.0f};

    // A main camera on a holder (as a follow would move it), and the shake; `giveCamera` sets
    // camTransform as a scene would, otherwise the shake is left to find the main camera.
    void build(bool withMainCamera, bool giveCamera) {
        engine::Engine::Construction scope(e);
        engine::GameObject& holder = e.createObject("CameraHolder");
        // Far from the origin, so that local and world positions differ: at rest the camera is at
        // z = -7 locally but at z = 33 in the world. A shake that mixed up the two would fail the
        // comparisons with rest.
        holder.transform().setPosition(Vec3(0.0f, 0.0f, 40.0f));
        engine::GameObject& cam = e.createObject("Main Camera", &holder.transform());
        // Without the tag there is still a camera in the scene, but the search for a main camera
        // does not find it.
        if (withMainCamera) cam.setTag("MainCamera");
        cam.addComponent<engine::Camera>();
        cam.transform().setLocalPosition(rest);
        camera = &cam.transform();
        shake = &e.createObject("CameraShake").addComponent<game::CameraShake>();
        // Set before the construction scope ends, so the shake finds it already filled in and does
        // not go looking.
        if (giveCamera) shake->camTransform = engine::TransformRef(cam.transform());
    }
    float offset() const { return engine::distance(camera->localPosition(), rest); }
};

TEST_F(Shake, FindsTheMainCameraWhenNoneIsGivenAndWarns) {
    build(/*withMainCamera=*/true, /*giveCamera=*/false);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, kNoCamTransform));
    // No step has been made: the search and the recording of the rest position are finished when
    // build() returns.
    EXPECT_EQ(shake->camTransform.get(), camera);
    EXPECT_EQ(shake->originalPos, rest);
    EXPECT_EQ(game::CameraShake::Instance(), shake);
}

TEST_F(Shake, AGivenCameraIsUsedWithoutAWarning) {
    // The camera is left untagged, so the reference can only have come from the one given.
    build(/*withMainCamera=*/false, /*giveCamera=*/true);
    EXPECT_FALSE(e.log().contains(kNoCamTransform));
    EXPECT_EQ(shake->camTransform.get(), camera);
    EXPECT_EQ(shake->originalPos, rest);
}

TEST_F(Shake, WithNoCameraAtAllItSaysSoAndShakesNothing) {
    build(/*withMainCamera=*/false, /*giveCamera=*/false);
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Warning, kNoCamTransform));
    EXPECT_TRUE(e.log().contains(engine::LogLevel::Error, "no main camera"));
    // Asking for a shake with no camera must do no harm: the frames below still run, and the
    // untagged camera is left alone.
    shake->Shake(1.0f);
    for (int i = 0; i < 10; ++i)
        e.step(kFrame);
    EXPECT_EQ(camera->localPosition(), rest);
}

TEST_F(Shake, OneSecondWithAnAmplitudeFallingFromPointSevenThenExactlyBackAtRest) {
    build(true, true);
    EXPECT_EQ(shake->shakeAmount, 0.7f);
    EXPECT_EQ(shake->decreaseFactor, 1.0f);
    e.step(kFrame);
    EXPECT_EQ(camera->localPosition(), rest) << "no shake before it is asked for";

    // From here the time left counts down from 1 by 1/64 a frame.
    shake->Shake(1.0f);
    std::vector<float> offsets;
    for (int frame = 0; frame < 64; ++frame) {
        // Read before the step, since the step uses it up. In the first frame it is 1, so the
        // bound is 0.7 x (1 + 3/64), about 0.733.
        const float left = shake->shakeDuration;
        ASSERT_GT(left, 0.0f) << "frame " << frame;
        e.step(kFrame);
        offsets.push_back(offset());
        // Each frame goes 30 % of the way to a point within 0.7 x the time left, so the offset
        // stays inside an envelope that shrinks with the time left (three frames of slack).
        ASSERT_LE(offsets.back(), 0.7f * (left + 3.0f * kFrame) + 1e-6f) << "frame " << frame;
        ASSERT_EQ(shake->shakeDuration, left - kFrame);
    }
    EXPECT_EQ(shake->shakeDuration, 0.0f) << "a second of 64 frames used it up";
    // Compares the first quarter of a second with the last. The time left averages roughly 0.88 in
    // one and 0.13 in the other, so the 0.4 below leaves room for the randomness.
    float early = 0.0f, late = 0.0f, most = 0.0f;
    for (int i = 0; i < 16; ++i) {
        early += offsets[static_cast<std::size_t>(i)];
        late += offsets[static_cast<std::size_t>(48 + i)];
        most = std::max(most, offsets[static_cast<std::size_t>(i)]);
    }
    EXPECT_GT(most, 0.2f) << "it really shakes";
    EXPECT_LT(late, early * 0.4f) << "and calms down";
    // Reaching zero does not restore the camera in that same frame; the return to rest comes in
    // the next one, which the loop below checks exactly.
    EXPECT_GT(offsets.back(), 0.0f) << "still off rest in its last frame";

    for (int i = 0; i < 5; ++i) {
        e.step(kFrame);
        EXPECT_EQ(camera->localPosition(), rest);
        EXPECT_EQ(shake->shakeDuration, 0.0f);
    }
}

struct StopCase {
    float duration;
    bool whileShaking;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter in test
// names and failures.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << "Shake(" << c.duration << (c.whileShaking ? ") while shaking" : ") at rest");
}

class ShakeStops : public Shake, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ShakeStops, ANonPositiveDurationLeavesTheCameraAtRest) {
    const StopCase c = GetParam();
    build(true, true);
    if (c.whileShaking) {
        shake->Shake(1.0f);
        for (int i = 0; i < 10; ++i)
            e.step(kFrame);
        // Makes sure the camera is really displaced, or the return to rest below would prove
        // nothing.
        ASSERT_GT(offset(), 0.0f);
    }
    shake->Shake(c.duration);  // replaces what was left
    for (int i = 0; i < 3; ++i) {
        e.step(kFrame);
        EXPECT_EQ(camera->localPosition(), rest);
        // A negative duration must end as exactly 0 and not stay negative.
        EXPECT_EQ(shake->shakeDuration, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Durations, ShakeStops,
                         ::testing::Values(StopCase{0.0f, false}, StopCase{-0.5f, false},
                                           StopCase{0.0f, true}, StopCase{-3.0f, true}));

}  // namespace
