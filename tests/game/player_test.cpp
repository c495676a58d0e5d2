/*
 * Plays a short song's track one engine step at a time and checks how the player hops, lands,
 * misses, revives and steers. A test builds the track from a song and starts the run, then either
 * places transforms by hand and steps for zero seconds, or finishes a hop through landCentre or
 * arriveAt. The player keeps the platform it left in platformA and its target in platformB, and a
 * landing shifts that pair along the track. Tests therefore take references to the target or the
 * one after it before they land. Outcomes are read from the landed and missed events, from trigger
 * and play counters, and from the shared game manager's state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "TrackFixture.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Camera.h"
#include "track/MovingLoop.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Starts each test on a running track at 120 beats a minute. A beat lasts 0.5 s and the player
// covers 10 units a second at the first speed step, which gives the 5-unit spacing.
class Hop : public TrackFixture {
  protected:
    void SetUp() override {
        build(makeSong(180.0f, 120));  // spacing 5
        startRun();
        // The listeners capture this fixture and only count, so a test can tell one event from a
        // repeated one. A perfect landing raises both landings and perfects.
        player->landed.addListener([this](bool perfect) {
            ++landings;
            perfects += perfect ? 1 : 0;
        });
        player->missed.addListener([this] { ++misses; });
    }
    engine::Animator& characterAnim() {
        return *gm->PlayerMesh[0]->getComponent<engine::Animator>();
    }
    engine::GameObject* marker(int i) { return gm->tutEffect[static_cast<std::size_t>(i)].get(); }
    // Relative to the player's own transform: x is the steering, y the height of the hop. Progress
    // along the track is in the parent's z, so it doesn't show here.
    Vec3 characterLocal() const { return player->jumpingPart->localPosition(); }
    // The screen point whose steering ray hits the ground at world x (at the drag's height).
    Vec2 screenAtGroundX(float x, float screenY = 300.0f) {
        // The ray down the middle column finds the height and depth of the ground on this screen
        // row. Projecting world x at that same height and depth gives the column, and the row is
        // kept as passed in. This relies on the ground line across the track being level on
        // screen.
        engine::Camera& cam = *player->mainCamera;
        engine::RaycastHit hit;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(e.physics().raycast(cam.screenPointToRay(Vec2(270.0f, screenY)), 100.0f,
                                        player->groundLayer, &hit));
        const Vec3 s = cam.worldToScreenPoint(Vec3(x, hit.point.y, hit.point.z));
        return Vec2(s.x, screenY);
    }

    int landings = 0;
    int perfects = 0;
    int misses = 0;
};

// One point of a hop: its length, the fraction of it already covered, and the height the character
// should have there.
struct ArcCase {
    float hop;
    float progress;
    float height;
};

class ArcTable : public Hop, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ArcTable, HeightFollowsTheArcAndItsCap) {
    const ArcCase c = GetParam();
    engine::Transform& b = *player->platformB;
    // Moving the target sets the hop length and moving the player sets the progress, so the beat
    // spacing plays no part in these cases.
    b.setPosition(Vec3(0.0f, b.position().y, player->platformA->position().z + c.hop));
    player->transform().setPosition(
        Vec3(0.0f, 0.0f, player->platformA->position().z + c.hop * c.progress));
    // A step of zero seconds runs the frame's updates without carrying the player forward, so the
    // progress stays exactly as placed.
    e.step(0.0f);
    EXPECT_NEAR(player->posY, c.height, 1e-4f);
    EXPECT_NEAR(characterLocal().y, c.height, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Hops, ArcTable,
                         ::testing::Values(ArcCase{5.0f, 0.5f, 2.5f}, ArcCase{5.0f, 0.0f, 0.0f},
                                           ArcCase{5.0f, 0.25f, 2.5f * std::sqrt(0.5f)},
                                           ArcCase{6.0f, 0.5f, 3.0f}, ArcCase{10.0f, 0.5f, 5.0f},
                                           ArcCase{20.0f, 0.5f, 5.0f},
                                           ArcCase{20.0f, 0.1f, 3.0901699f}));

struct LandingCase {
    float offset;  // sideways distance from the platform's centre
    bool landed;
    bool perfect;
};

class LandingTable : public Hop, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTable, GradesByDistanceFromTheRaisedCentre) {
    const LandingCase c = GetParam();
    engine::GameObject& target = player->platformB->gameObject();
    // Taken before the landing, since it is expected to become platformB once the current target
    // has become platformA.
    engine::Transform* following = level->GetSpecificPlatform(2);
    auto& anim = *target.getComponent<engine::Animator>();
    arriveAt(target.transform().position().x + c.offset);

    EXPECT_EQ(landings, c.landed ? 1 : 0);
    EXPECT_EQ(misses, c.landed ? 0 : 1);
    // A miss must leave the platform untouched, and the checks below apply to landings only.
    if (!c.landed) {
        EXPECT_FALSE(player->canMove);
        EXPECT_EQ(anim.triggerCount("Hit"), 0u);
        return;
    }
    EXPECT_EQ(perfects, c.perfect ? 1 : 0);
    EXPECT_EQ(anim.triggerCount("Hit"), 1u);
    EXPECT_EQ(anim.triggerCount("Perfect"), c.perfect ? 1u : 0u);
    // A perfect landing plays the normal jump, any other the "perfect" one, as the sounds are
    // named.
    EXPECT_EQ(sound->normaljump->playCount(), c.perfect ? 1u : 0u);
    EXPECT_EQ(sound->jumpPerfect->playCount(), c.perfect ? 0u : 1u);
    EXPECT_EQ(player->hitEffect->playCount(), 1u);
    EXPECT_EQ(player->hitEffect->transform().position(), target.transform().position());
    EXPECT_EQ(player->platformA.get(), &target.transform());
    EXPECT_EQ(player->platformB.get(), following);
    // The platform the run starts on is already counted, so the first landing brings both counters
    // to 2, while the distance counts just the hop made.
    EXPECT_EQ(player->TotalHit, 2);
    EXPECT_EQ(player->platformHitCount, 2);
    EXPECT_EQ(gm->distance, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, LandingTable,
    ::testing::Values(LandingCase{0.0f, true, true}, LandingCase{0.5f, true, true},
                      LandingCase{-0.5f, true, true},
                      LandingCase{0.53f, true, false},  // 0.609 from the raised centre
                      LandingCase{1.5f, true, false}, LandingCase{2.5f, false, false},
                      LandingCase{-3.0f, false, false}));

TEST_F(Hop, AMissHandsTheCharacterToPhysicsOnce) {
    gm->startTime = true;
    player->turnAmount = 3.0f;  // well beside the centre-line platform ahead
    // A 5-unit hop at 10 units a second takes 30 of these frames. The limit of 60 leaves room for
    // it and still ends the loop if no miss is reported.
    for (int i = 0; i < 60 && misses == 0; ++i)
        e.step(1.0f / 60.0f);
    ASSERT_EQ(misses, 1);
    EXPECT_EQ(landings, 0);
    EXPECT_FALSE(player->canMove);
    EXPECT_EQ(gm->gameState, game::GameState::Lost);
    EXPECT_FALSE(gm->startTime) << "the time-trial clock stops";
    ASSERT_TRUE(player->jumpingPartRB);
    EXPECT_FALSE(player->jumpingPartRB->isKinematic);
    // It flies on along its last direction of travel: forward and down at the end of the arc.
    const Vec3 v = player->jumpingPartRB->velocity;
    // Only the direction comes from the last movement; the length is set to the running speed,
    // whatever distance the last frame covered.
    EXPECT_NEAR(engine::length(v), player->Speed(), 1e-3f);
    EXPECT_GT(v.z, 0.0f);
    EXPECT_LT(v.y, 0.0f);

    // A second stop changes nothing; the character falls under gravity.
    player->StopMoving();
    // No step runs between the two reads, so exact equality shows that the repeated stop didn't
    // launch the character again.
    EXPECT_EQ(player->jumpingPartRB->velocity, v);
    const float y0 = player->jumpingPart->position().y;
    const float z0 = player->jumpingPart->position().z;
    for (int i = 0; i < 30; ++i)
        e.step(1.0f / 60.0f);
    EXPECT_LT(player->jumpingPart->position().y, y0 - 1.0f);
    EXPECT_GT(player->jumpingPart->position().z, z0 + 1.0f);
    EXPECT_EQ(misses, 1);

    player->DeadPosition();
    EXPECT_FLOAT_EQ(player->jumpingPart->position().y, -2.25f);
}

TEST_F(Hop, ReviveWaitsOnTheLastPlatformAndStartMovingResumes) {
    landCentre();
    engine::Transform& last = *player->platformA;
    arriveAt(player->platformB->position().x + 3.0f);  // miss
    ASSERT_EQ(misses, 1);
    // Both are switched off first so that the checks below can show Revive switching them on.
    player->LevitateEffect->setActive(false);
    auto& bodyAnim = *player->jumpingPart->gameObject().getComponent<engine::Animator>();
    bodyAnim.enabled = false;

    player->Revive();
    EXPECT_FALSE(player->canMove);
    EXPECT_TRUE(player->jumpingPartRB->isKinematic);
    EXPECT_FLOAT_EQ(player->transform().position().z, last.position().z);
    EXPECT_EQ(player->turnAmount, 0.0f);
    // The parent goes back to the platform's z and the character to its x, so together they stand
    // on the platform that was last landed on, not on the missed one.
    EXPECT_EQ(characterLocal(), Vec3(last.position().x, 0.0f, 0.0f));
    EXPECT_TRUE(player->LevitateEffect->activeSelf());
    EXPECT_TRUE(bodyAnim.enabled);

    gm->timeTrialMode = true;
    player->StartMoving();
    EXPECT_TRUE(player->canMove);
    EXPECT_TRUE(gm->startTime);
    EXPECT_TRUE(characterAnim().getBool("start"));
    EXPECT_FALSE(player->LevitateEffect->activeSelf());
    EXPECT_FALSE(bodyAnim.enabled);
    // The hop goes on from the same platform to the same target.
    landCentre();
    // One landing came before the miss and one after the revival; the miss itself added none.
    EXPECT_EQ(landings, 2);
}

TEST_F(Hop, ReviveOnAMovingPlatformStopsItsSwing) {
    // Held by reference because the landing turns this platform from platformB into platformA,
    // which is the one Revive acts on.
    engine::Transform& b = *player->platformB;
    auto& loop = b.gameObject().addComponent<game::MovingLoop>();
    landCentre();
    player->Revive();
    EXPECT_FALSE(loop.enabled());
}

TEST_F(Hop, StopAtPlatformParksThePlayerAndPausesTheMusic) {
    // The music must be playing first, or the pause checked below would have nothing to act on.
    sound->PlayMusicFromBeat(1);
    player->StopAtPlatform(*level->GetSpecificPlatform(3));
    EXPECT_FALSE(player->canMove);
    EXPECT_EQ(player->transform().position(),
              Vec3(0.0f, 0.0f, level->GetSpecificPlatform(3)->position().z));
    EXPECT_TRUE(sound->track->isPaused());
}

TEST_F(Hop, DragSteersRelativeToWhereItBegan) {
    // Frames of the game's 300 a second, for which the smoothing is a fifth of the way a frame;
    // the character stays over the same ground while it is steered.
    const float frame = 1.0f / 300.0f;
    player->canMove = false;
    // Press over ground x = 1, drag to ground x = 3: the goal is the character's x at the press
    // (0) minus 1, plus 3.
    e.input().press(screenAtGroundX(1.0f));
    e.step(frame);
    ASSERT_TRUE(player->isTurning);
    EXPECT_NEAR(player->playerOffset.x, -1.0f, 1e-3f);
    e.input().move(screenAtGroundX(3.0f));
    e.step(frame);
    // The goal is 0 - 1 + 3 = 2, so the first frame covers 0.2 * 2 = 0.4. Each later frame covers
    // a fifth of what remains, and after 60 more the rest is far below the tolerance.
    EXPECT_NEAR(player->turnAmount, 0.2f * 2.0f, 1e-3f) << "a fifth of the way per frame";
    for (int i = 0; i < 60; ++i)
        e.step(frame);
    EXPECT_NEAR(player->turnAmount, 2.0f, 1e-3f);

    e.input().release(screenAtGroundX(3.0f));
    e.step(frame);
    EXPECT_FALSE(player->isTurning);
    e.input().move(screenAtGroundX(-2.0f));
    for (int i = 0; i < 10; ++i)
        e.step(frame);
    EXPECT_NEAR(player->turnAmount, 2.0f, 1e-3f) << "no steering without a drag";
}

TEST_F(Hop, ADragFollowsTheSamePathInTimeAtAnyFrameRate) {
    player->canMove = false;  // the character stays over the same ground while it is steered
    // Where the character is, a twelfth of a second apart (whole frames at each rate), over half
    // a second of the drag from ground x = 1 to 3: 2 (1 - 0.8^(300 t)) at the 300 a second.
    std::map<int, std::vector<float>> paths;
    for (const int fps : {300, 144, 60}) {
        const float dt = 1.0f / static_cast<float>(fps);
        // The press measures its offset from where the character is, so each rate has to start
        // from the same place for the paths to be comparable.
        player->turnAmount = 0.0f;
        player->jumpingPart->setLocalPosition(Vec3(0.0f, 0.0f, 0.0f));
        e.input().press(screenAtGroundX(1.0f));
        e.step(dt);
        e.input().move(screenAtGroundX(3.0f));
        for (int f = 1; f <= fps / 2; ++f) {
            e.step(dt);
            // A twelfth of a second is 25, 12 or 5 frames at 300, 144 and 60 a second, so the
            // samples fall on whole frames and half a second gives six at each rate.
            if ((f * 12) % fps == 0) paths[fps].push_back(player->turnAmount);
        }
        e.input().release(screenAtGroundX(3.0f));
        // Lets the release be handled before the next rate's press begins a new drag.
        e.step(dt);
        ASSERT_EQ(paths[fps].size(), 6u) << fps;
    }
    for (std::size_t k = 0; k < 6; ++k) {
        const double t = static_cast<double>(k + 1) / 12.0;
        const auto expected = static_cast<float>(2.0 * (1.0 - std::pow(0.8, 300.0 * t)));
        for (const int fps : {300, 144, 60})
            EXPECT_NEAR(paths[fps][k], expected, 2e-3f) << fps << " frames a second, " << t << " s";
    }
}

// A release anywhere ends the drag: one over the top strip, where the steering ray misses the
// ground, used to go unseen and leave the character following the mouse with no button held.
TEST_F(Hop, AReleaseOffTheGroundEndsTheDragToo) {
    const float frame = 1.0f / 300.0f;
    e.input().press(screenAtGroundX(0.0f));
    e.step(frame);
    ASSERT_TRUE(player->isTurning);
    // The top of the screen looks over the horizon: the ray hits no ground.
    e.input().release(Vec2(270.0f, 959.0f));
    e.step(frame);
    EXPECT_FALSE(player->isTurning);
    // If the drag were still active, ten frames would carry the character about 1.79 of the 2
    // units towards the pointer, far outside the comparison's tolerance.
    const float before = player->turnAmount;
    // The pointer comes back over the ground with no button held: no steering.
    e.input().move(screenAtGroundX(2.0f));
    for (int i = 0; i < 10; ++i)
        e.step(frame);
    EXPECT_FLOAT_EQ(player->turnAmount, before);
}

TEST_F(Hop, SteeringPastTheBoundsFreezesTheCharacter) {
    player->transform().setPosition(Vec3(0.0f, 0.0f, 2.5f));
    player->turnAmount = 3.9f;
    e.step(0.0f);
    const Vec3 inside = characterLocal();
    EXPECT_FLOAT_EQ(inside.x, 3.9f);
    // The player's z changes together with the steering, so the arc asks for a new height too.
    // Past the bound neither is applied, and the character keeps its whole previous local
    // position.
    player->turnAmount = 4.0f;
    player->transform().setPosition(Vec3(0.0f, 0.0f, 1.0f));
    e.step(0.0f);
    EXPECT_EQ(characterLocal(), inside) << "height included";

    // Under the jetpack the bound is 3.5 and the character rides at 0.5.
    gm->isFlying = true;
    player->turnAmount = 3.4f;
    e.step(0.0f);
    EXPECT_EQ(characterLocal(), Vec3(3.4f, 0.5f, 0.0f));
    player->turnAmount = 3.6f;
    e.step(0.0f);
    EXPECT_EQ(characterLocal(), Vec3(3.4f, 0.5f, 0.0f));
    gm->isFlying = false;
    // In this mode the character rides at height 0 instead of following the arc.
    gm->isCarPU = true;
    player->turnAmount = -1.0f;
    e.step(0.0f);
    EXPECT_EQ(characterLocal(), Vec3(-1.0f, 0.0f, 0.0f));
}

TEST_F(Hop, PowerUpLandingsSkipThePlatformHitButStillScore) {
    gm->isJumpingPU = true;
    engine::GameObject& target = player->platformB->gameObject();
    landCentre();
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(target.getComponent<engine::Animator>()->triggerCount("Hit"), 0u);
    EXPECT_EQ(player->hitEffect->playCount(), 0u);
    EXPECT_EQ(player->hitEffectJump->playCount(), 1u);
    EXPECT_EQ(sound->jumpSound->playCount(), 1u);
    EXPECT_EQ(gm->distance, 1);
}

TEST_F(Hop, SquashAndStretchFollowTheFramesDisplacement) {
    player->transform().setPosition(Vec3(0.0f, 0.0f, 1.0f));
    // Puts the character on the arc at the new place first, so the next frame's displacement holds
    // only its own movement and not the jump made by hand.
    e.step(0.0f);
    const Vec3 before = player->jumpingPart->position();
    e.step(1.0f / 60.0f);
    const Vec3 moved = player->jumpingPart->position() - before;
    const float v = engine::length(moved);
    // The direction check below divides by this length.
    ASSERT_GT(v, 0.0f);
    EXPECT_EQ(player->velocity, moved);
    const Vec3 scale = player->jumpingPart->localScale();
    // The character narrows across its travel and stretches along it: a displacement of 0.25 in a
    // frame gives 0.75 in x and y and 1.25 in z. The forward axis is turned to the movement, so
    // the stretch follows the path.
    EXPECT_NEAR(scale.x, engine::clamp(1.0f - v, 0.4f, 2.0f), 1e-5f);
    EXPECT_NEAR(scale.y, scale.x, 1e-6f);
    EXPECT_NEAR(scale.z, engine::clamp(1.0f + v, 0.4f, 3.0f), 1e-5f);
    EXPECT_NEAR(glm::dot(player->jumpingPart->forward(), moved / v), 1.0f, 1e-4f);

    // Standing still, every axis returns to the rest size.
    e.step(0.0f);
    EXPECT_EQ(player->jumpingPart->localScale(), Vec3(1.0f, 1.0f, 1.0f));
}

// The landing count is set just before one more landing, so the step is judged on totalHitBefore +
// 1.
struct SpeedStepCase {
    int mode;
    int totalHitBefore;
    int stepAfter;
};

class SpeedSteps : public TrackFixture, public ::testing::WithParamInterface<SpeedStepCase> {};

TEST_P(SpeedSteps, SpeedRisesAtTheModesLandingCounts) {
    const SpeedStepCase c = GetParam();
    build(makeSong(180.0f, 120), c.mode);
    startRun();
    player->TotalHit = c.totalHitBefore;
    landCentre();
    EXPECT_EQ(gm->gameSpeed, c.stepAfter);
}

// In mode 2 the step rises when the count reaches 20 or 40, and a count of 21 changes nothing.
// Modes 0 and 1 rise at 5000; modes 0 and 3 stay at the first step at 20.
INSTANTIATE_TEST_SUITE_P(Modes, SpeedSteps,
                         ::testing::Values(SpeedStepCase{2, 19, 2}, SpeedStepCase{2, 20, 1},
                                           SpeedStepCase{2, 39, 2}, SpeedStepCase{0, 19, 1},
                                           SpeedStepCase{0, 4999, 2}, SpeedStepCase{1, 4999, 2},
                                           SpeedStepCase{3, 19, 1}));

TEST_F(Hop, HurdlesComeAtEveryHundredthLanding) {
    // The first landing makes 99 and must bring no hurdle; the second makes 100. Either side will
    // do, so the check accepts both names.
    player->TotalHit = 98;
    landCentre();
    EXPECT_EQ(e.find("HurdleRight"), nullptr);
    EXPECT_EQ(e.find("HurdleLeft"), nullptr);
    landCentre();
    EXPECT_EQ(player->TotalHit, 100);
    EXPECT_TRUE(e.find("HurdleRight") || e.find("HurdleLeft"));
}

TEST_F(Hop, GameSpeedStepsAreCappedAtFive) {
    // Each step adds 0.2 to a factor of 1. The fifth increase finds step 5 already reached, so 1.8
    // appears twice.
    const float expected[] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 1.8f};
    for (float speedFactor : expected) {
        EXPECT_FLOAT_EQ(gm->GameSpeed(), speedFactor);
        EXPECT_FLOAT_EQ(player->Speed(), 10.0f * speedFactor);
        gm->IncreaseGameSpeed();
    }
    EXPECT_EQ(gm->gameSpeed, 5);
}

class SongPasses : public TrackFixture {};

TEST_F(SongPasses, TheStartPlatformRestartsTheMusicAndEndsTheFlight) {
    build(makeSong(10.0f, 60));  // 10 beats a pass
    startRun();
    sound->PlayMusicFromBeat(player->platformHitCount);
    auto& anim = *gm->PlayerMesh[0]->getComponent<engine::Animator>();
    int guard = 0;
    // The guard ends the loop if the start platform never comes up as the target; the assertion
    // after it then reports that.
    while (player->platformB->gameObject().name() != "Start" && guard++ < 20) {
        landCentre();
        EXPECT_EQ(anim.getBool("fly"), player->platformB->gameObject().name() == "Start");
    }
    ASSERT_EQ(player->platformB->gameObject().name(), "Start");
    EXPECT_TRUE(anim.getBool("fly")) << "the long hop over the gap flies";
    EXPECT_EQ(player->platformHitCount, 10);
    // Moves the song off its beginning, so that a time of 0 after the landing can only come from a
    // restart.
    sound->track->setTime(7.5f);
    const std::uint32_t plays = sound->track->playCount();

    landCentre();
    EXPECT_EQ(player->platformHitCount, 1) << "reset to 0, then the landing's own increment";
    EXPECT_FALSE(anim.getBool("fly"));
    EXPECT_EQ(sound->track->playCount(), plays + 1);
    EXPECT_EQ(sound->track->time(), 0.0f) << "the song starts again from its first beat";
}

TEST_F(SongPasses, PlayMusicFromBeatStartsAtThatBeat) {
    build(makeSong(180.0f, 120));
    sound->PlayMusicFromBeat(5);
    EXPECT_TRUE(sound->track->isPlaying());
    // Beats count from 1 and last 0.5 s here, so beat 5 starts at (5 - 1) * 0.5 = 2 s.
    EXPECT_FLOAT_EQ(sound->track->time(), 2.0f);
    EXPECT_EQ(sound->track->clip, level->currentSong->song);
}

class Tutorial : public TrackFixture {};

TEST_F(Tutorial, MarkersStepThroughTheFirstFiveLandingsThenNormalSpeedReturns) {
    build(makeSong(180.0f, 120));
    e.clock().timeScale = 0.3f;
    startRun();
    auto marker = [&](int i) { return gm->tutEffect[static_cast<std::size_t>(i)]->activeSelf(); };
    for (int landing = 1; landing <= 5; ++landing) {
        SCOPED_TRACE(landing);
        landCentre();
        EXPECT_TRUE(marker(landing));
        if (landing >= 2) {
            EXPECT_FALSE(marker(landing - 1));
        }
        // The fifth landing shows its marker and also ends the slow motion. The sixth then finds
        // normal speed and leaves the fifth marker showing.
        EXPECT_EQ(e.clock().timeScale, landing < 5 ? 0.3f : 1.0f);
    }
    landCentre();
    EXPECT_FALSE(marker(6)) << "markers are only stepped while the game is slowed";
    EXPECT_TRUE(marker(5));
}

}  // namespace
