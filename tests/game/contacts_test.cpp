// What the track's objects do when the character touches them in a run: the car knocking
// platforms away, stars, pickups and other colliders, the ground under the power-ups, the hurdle
// on the centre line, and the platform's landing feedback.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RunFixture.h"
#include "platform/engine/Physics.h"
#include "run/PowerUps.h"
#include "track/Star.h"

namespace {

// Starts each test in a run that is under way, just after one perfect landing. The listener is
// added before the run begins, so misses holds each one reported since then.
class Contacts : public RunFixture {
  protected:
    void SetUp() override {
        RunFixture::SetUp();
        open(0);
        player->missed.addListener([this] { ++misses; });
        setUpRun(0);
        touchToPlay();
        landPerfect();
    }
    // Every platform of both pools, with whether it is active.
    std::vector<std::pair<engine::ObjectRef, bool>> platforms() {
        // Pools and children are visited in a fixed order, so two snapshots can be compared index
        // by index, as the car test does. Inactive platforms are listed too, because a platform
        // knocked away stays in its pool and is only switched off.
        std::vector<std::pair<engine::ObjectRef, bool>> out;
        for (const char* pool : {"PlatformPool", "MovingPlatformPool"}) {
            const engine::Transform& t = e.find(pool)->transform();
            for (std::size_t i = 0; i < t.childCount(); ++i) {
                engine::GameObject& p = t.child(i)->gameObject();
                out.emplace_back(engine::ObjectRef(p), p.activeSelf());
            }
        }
        return out;
    }
    int misses = 0;
};

// ------------------------------------------------------------------------------ the car

struct SmashCase {
    const char* name;
    int pickup;  // -1: none
    bool smashes;
};

// Runs the same ride without a power-up, with the jetpack and with the car; only the last may make
// platforms vanish.
class Smash : public Contacts, public ::testing::WithParamInterface<SmashCase> {};

// The car's collider trails it, so a platform is knocked away only once it has been landed on
// and left: the run goes on under the car.
TEST_P(Smash, OnlyTheCarKnocksPlatformsAway) {
    const SmashCase c = GetParam();
    if (c.pickup >= 0) touch(placePickup(c.pickup));
    const double t0 = e.clock().gameTime;
    auto before = platforms();
    engine::ObjectRef smashed;
    engine::ObjectRef effect;
    double smashedAt = 0.0;
    double effectGoneAt = 0.0;
    // Long enough for a first platform to be hit and for its effect to live out its 3 s before the
    // loop ends.
    while (e.clock().gameTime < t0 + 4.5) {
        ride(kFrame);
        // The reference turns empty when the effect is destroyed. The time is recorded once, in
        // the first frame where it is found empty.
        if (smashed && !effect && effectGoneAt == 0.0) effectGoneAt = e.clock().gameTime;
        auto now = platforms();
        for (std::size_t i = 0; i < now.size(); ++i) {
            // Only a change from active to inactive counts; platforms that were already off, or
            // that have just been switched on, are passed over.
            if (!before[i].second || now[i].second) continue;
            EXPECT_TRUE(c.smashes) << "a platform vanished without the car";
            const engine::Vec3 at = now[i].first->transform().position();
            // The character runs towards larger z, so a smaller z is behind it. Knocking away a
            // platform still ahead would take away the next landing.
            EXPECT_LT(at.z, player->jumpingPart->position().z)
                << "only a platform already left behind";
            // Later hits add effects of the same name, and a search by name could then return the
            // wrong one, so only the first is examined.
            if (smashed) continue;
            // The first one: its effect is the only one so far.
            smashed = now[i].first;
            smashedAt = e.clock().gameTime;
            effect = engine::ObjectRef(e.find("DestroyEffect"));
            ASSERT_TRUE(effect);
            EXPECT_EQ(effect->transform().position(), at);
            // The identity rotation: the effect does not take on a turn from the platform or the
            // car.
            EXPECT_EQ(effect->transform().rotation(), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
        // This frame's snapshot becomes the next frame's baseline, so each disappearance is
        // reported once.
        before = std::move(now);
    }
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_GE(gm->distance, 9);
    if (!c.smashes) {
        EXPECT_FALSE(smashed);
        EXPECT_EQ(logCount("HIT"), 0);
        EXPECT_EQ(e.find("DestroyEffect"), nullptr);
        return;
    }
    ASSERT_TRUE(smashed);
    EXPECT_GE(logCount("HIT"), 8) << "one a platform";
    // The times are only seen at frame ends, so one and a half frames, 0.025 s, are allowed.
    EXPECT_NEAR(effectGoneAt - smashedAt, 3.0, 1.5 / 60.0) << "the effect is removed after 3 s";

    // In the collider's last second the car is over: nothing more is knocked away.
    while (e.clock().gameTime < t0 + gm->PowerUpTime + 2.0 / 60.0)
        ride(kFrame);
    // The power-up flag is already down while its collider is still showing. This is the stretch
    // to test: the collider can touch platforms but must no longer knock them away.
    ASSERT_FALSE(gm->isCarPU);
    ASSERT_TRUE(showing(gm->PowerUpCollider));
    const int hits = logCount("HIT");
    // Stays just inside that last second.
    ride(0.9f);
    EXPECT_EQ(logCount("HIT"), hits);
}

INSTANTIATE_TEST_SUITE_P(PowerUps, Smash,
                         ::testing::Values(SmashCase{"None", -1, false},
                                           SmashCase{"Jetpack", 1, false},
                                           SmashCase{"Car", 3, true}),
                         [](const auto& c) { return std::string(c.param.name); });

// ------------------------------------------------------------------------------ pickups

TEST_F(Contacts, AStarCountsForTheRunAndTheBankAtOnce) {
    store.setInt("Stars", 4);
    // Clears the write of the line above, so that the count below holds only what the pickup
    // caused.
    store.journal.clear();
    engine::GameObject& star = placePickup(0);
    // The position and a reference are taken first, because the touch destroys the star and it
    // must not be used afterwards.
    const engine::Vec3 at = star.transform().position();
    engine::ObjectRef starRef(star);
    touch(star);

    EXPECT_EQ(gm->star, 1);
    // The 4 already banked plus this one; the run's own count starts from 0.
    EXPECT_EQ(store.getInt("Stars"), 5);
    EXPECT_EQ(store.writes("Stars"), 1) << "written while the run goes on";
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    EXPECT_FALSE(starRef) << "the star removes itself";
    EXPECT_EQ(sound->starCollect->playCount(), 1u);
    engine::ObjectRef effect(e.find("StarCollected"));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->transform().position(), at);
    const engine::Quat turned = engine::fromEulerDegrees(engine::Vec3(-90.0f, 0.0f, 0.0f));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::abs(glm::dot(effect->transform().rotation(), turned)), 1.0f, 1e-5f);
    // Two frames short of 3 s the effect is still there; four frames later it is two frames past
    // and gone.
    ride(3.0f - 2.0f / 60.0f);
    EXPECT_TRUE(effect);
    ride(4.0f / 60.0f);
    EXPECT_FALSE(effect);
    EXPECT_EQ(gm->Showtext->text, "1") << "the HUD follows at the next landing";
}

struct OtherTagCase {
    int pickup;
    const char* tag;
};

// One row per kind of pickup, each met by a collider with some other tag than the character's.
class OtherTags : public Contacts, public ::testing::WithParamInterface<OtherTagCase> {};

TEST_P(OtherTags, AColliderNotTaggedPlayerCollectsNothing) {
    const OtherTagCase c = GetParam();
    // Three platforms ahead, out of the character's reach.
    engine::GameObject& pickup = placePickup(c.pickup, level->GetSpecificPlatform(3));
    engine::ObjectRef pickupRef(pickup);
    engine::GameObject& probe = e.createObject("Probe");
    probe.setTag(c.tag);
    // Kinematic, so that the probe stays where it is put and does not fall away before the contact
    // is noticed.
    probe.addComponent<engine::RigidBody>().isKinematic = true;
    auto& sphere = probe.addComponent<engine::SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.45f;
    probe.transform().setPosition(pickup.transform().position());
    // A step of no time: the overlap is handled but nothing moves, so the character cannot reach
    // the pickup in the meantime.
    e.step(0.0f);

    ASSERT_TRUE(pickupRef);
    EXPECT_EQ(gm->star, 0);
    EXPECT_FALSE(gm->isFlying || gm->isJumpingPU || gm->isCarPU);
    EXPECT_EQ(sound->starCollect->playCount() + sound->puCollect->playCount(), 0u);
    // The star has no such component, so this applies to the power-ups alone: their visible part
    // must still be showing.
    if (auto* pu = pickup.getComponent<game::PowerUps>()) {
        EXPECT_TRUE(pu->GO->activeSelf());
    }

    // The control: the same pickup does work for the character, so the silence above was due to
    // the tag and not to a pickup out of order.
    touch(pickup);  // the character still can
    // A star and a power-up play different sounds, and the sum lets one check serve both.
    EXPECT_EQ(sound->starCollect->playCount() + sound->puCollect->playCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pickups, OtherTags,
                         ::testing::Values(OtherTagCase{0, "Untagged"}, OtherTagCase{1, "Still"},
                                           OtherTagCase{2, "Moving"}, OtherTagCase{3, "Untagged"}));

// ------------------------------------------------------------------------------ the ground

struct GroundCase {
    const char* name;
    int pickup;  // -1: none
    bool ignored;
};

// After the same miss, tells whether the ground stops the character. The jump power-up, unlike the
// jetpack and the car, gives no exemption.
class Ground : public Contacts, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(Ground, AFallEndsOnTheGroundUnlessTheJetpackOrTheCarCarryIt) {
    const GroundCase c = GetParam();
    if (c.pickup >= 0) touch(placePickup(c.pickup));
    ride(0.5f);  // a hop on, so the character heads along the track when it drops
    engine::Animator& anim = characterAnim();
    // Set by hand, so that finding it false later shows that the ground cleared it, and finding it
    // true shows that the ground was ignored.
    anim.setBool("revive", true);
    miss();
    ASSERT_EQ(gm->gameState, game::GameState::Lost);
    ASSERT_FALSE(player->jumpingPartRB->isKinematic) << "handed to physics";

    // The result is negative if the ground did not stop the fall within 1.5 s.
    const float fell = fallToGround(1.5f);
    if (c.ignored) {
        EXPECT_LT(fell, 0.0f);
        EXPECT_FALSE(player->jumpingPartRB->isKinematic);
        EXPECT_EQ(anim.triggerCount("dead"), 0u);
        EXPECT_TRUE(anim.getBool("revive"));
        EXPECT_LT(player->jumpingPart->position().y, -2.25f) << "it falls on through";
        return;
    }
    ASSERT_GT(fell, 0.0f);
    // Back out of the hands of physics: it lies still, upright and exactly at the ground height
    // instead of bouncing or sinking.
    EXPECT_TRUE(player->jumpingPartRB->isKinematic);
    EXPECT_EQ(player->jumpingPart->localRotation(), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(player->jumpingPart->position().y, -2.25f);
    EXPECT_EQ(anim.triggerCount("dead"), 1u);
    EXPECT_FALSE(anim.getBool("revive"));
    EXPECT_FALSE(anim.getBool("start"));
    EXPECT_EQ(player->deathEffect->playCount(), 1u);
    // One sound for the whole fall: the ground contact must not fail the run a second time.
    EXPECT_EQ(sound->fallSound->playCount(), 1u) << "the miss already failed the run";
}

INSTANTIATE_TEST_SUITE_P(PowerUps, Ground,
                         ::testing::Values(GroundCase{"None", -1, false},
                                           GroundCase{"Jetpack", 1, true},
                                           GroundCase{"Jump", 2, false},
                                           GroundCase{"Car", 3, true}),
                         [](const auto& c) { return std::string(c.param.name); });

// ------------------------------------------------------------------------------ hurdles

TEST_F(Contacts, AHurdleKeepsToTheCentreLine) {
    level->SpawnHurdles();
    // The hurdle may be placed on either side, so both names are tried.
    engine::GameObject* hurdle = e.find("HurdleRight");
    if (!hurdle) hurdle = e.find("HurdleLeft");
    ASSERT_NE(hurdle, nullptr);
    const engine::Vec3 placed = hurdle->transform().position();
    ASSERT_NE(placed.x, 0.0f) << "the track places it beside the track";
    e.step(kFrame);
    EXPECT_EQ(hurdle->transform().position(), engine::Vec3(0.0f, placed.y, placed.z));
    // Pushed aside again by hand: the next frame must bring it back, so the centring is not done
    // just once at the start.
    hurdle->transform().setPosition(engine::Vec3(2.7f, placed.y, placed.z));
    e.step(kFrame);
    EXPECT_EQ(hurdle->transform().position().x, 0.0f);
}

// ------------------------------------------------------------------------------ landings

class LandingFeedback : public Contacts, public ::testing::WithParamInterface<bool> {};

TEST_P(LandingFeedback, ThePlatformAnimatesAndSoundsTheLanding) {
    const bool perfect = GetParam();
    // The platform that the next landing is on, fetched before that landing takes place.
    engine::Animator& anim = *player->platformB->gameObject().getComponent<engine::Animator>();
    // The fixture's own landing has already played a sound, so the counts are compared with these
    // starting values and not with zero.
    const std::uint32_t normal = sound->normaljump->playCount();
    const std::uint32_t other = sound->jumpPerfect->playCount();
    if (perfect) {
        landPerfect();
    } else {
        landOrdinary();
    }
    // Each landing sets off "Hit"; a perfect one sets off "Perfect" as well.
    EXPECT_EQ(anim.triggerCount("Hit"), 1u);
    EXPECT_EQ(anim.triggerCount("Perfect"), perfect ? 1u : 0u);
    // As the sounds are named: a perfect landing plays the normal jump.
    EXPECT_EQ(sound->normaljump->playCount(), normal + (perfect ? 1u : 0u));
    EXPECT_EQ(sound->jumpPerfect->playCount(), other + (perfect ? 0u : 1u));
}

INSTANTIATE_TEST_SUITE_P(Grades, LandingFeedback, ::testing::Bool());

}  // namespace
