// Power-ups in a run: the pickup touched on the track switches its kind on, with its visuals and
// the character's animator parameter, for the run's power-up time; the end switches every kind
// off and the smashing collider a second later. The run goes on meanwhile, steered onto each
// platform as the autoplay does.

#include <gtest/gtest.h>

#include <string>

#include "RunFixture.h"
#include "run/PowerUps.h"

namespace {

constexpr double kMargin = 2.0 / 60.0;  // two frames either side of a due time

class PowerUpRun : public RunFixture {
  protected:
    // Touch a pickup of this kind on the platform just landed on; the game time of the touch.
    double collect(int entry, engine::Ref<game::PowerUps>* pickup = nullptr) {
        engine::GameObject& o = placePickup(entry);
        if (pickup) *pickup = engine::Ref<game::PowerUps>(o.getComponent<game::PowerUps>());
        touch(o);
        return e.clock().gameTime;
    }
    // Ride on until the game time reaches `t`.
    void rideUntil(double t) {
        while (e.clock().gameTime < t)
            ride(kFrame);
    }
    bool param(const char* name) { return characterAnim().getBool(name); }
    // The run's power-up time, as the map's activation set it.
    double lasts() const { return gm->PowerUpTime; }
    int puValue() {
        return gm->PUProgressBar->getComponent<engine::Animator>()->getInteger("PUvalue");
    }
    bool anyFlag() const { return gm->isFlying || gm->isJumpingPU || gm->isCarPU; }
    void expectEverythingOff() {
        EXPECT_FALSE(anyFlag());
        EXPECT_FALSE(param("fly"));
        EXPECT_FALSE(param("jump"));
        EXPECT_FALSE(param("car"));
        EXPECT_FALSE(showing(gm->Jetpack[0]));
        EXPECT_FALSE(showing(gm->JumpingPU[0]));
        EXPECT_FALSE(showing(gm->PlayerCarPU));
        EXPECT_FALSE(showing(gm->PUProgressBar));
    }
    int misses = 0;
    void SetUp() override {
        RunFixture::SetUp();
        open(0);
        player->missed.addListener([this] { ++misses; });
        setUpRun(0);
        touchToPlay();
        landPerfect();
    }
};

struct KindCase {
    int entry;
    const char* name;
    bool game::GameManager::*flag;
    const char* param;
    engine::ObjectRef (*visual)(game::GameManager&);
    bool jetpackSound;
};

engine::ObjectRef jetpack(game::GameManager& gm) {
    return gm.Jetpack[0];
}
engine::ObjectRef jumpBoost(game::GameManager& gm) {
    return gm.JumpingPU[0];
}
engine::ObjectRef car(game::GameManager& gm) {
    return gm.PlayerCarPU;
}

class Kinds : public PowerUpRun, public ::testing::WithParamInterface<KindCase> {};

TEST_P(Kinds, ThePickupSwitchesItsKindOnForThePowerUpTime) {
    const KindCase c = GetParam();
    engine::Ref<game::PowerUps> pickup;
    const double t0 = collect(c.entry, &pickup);
    ASSERT_TRUE(pickup);
    const engine::Vec3 at = pickup->transform().position();

    EXPECT_TRUE(gm->*c.flag);
    EXPECT_EQ(gm->isFlying + gm->isJumpingPU + gm->isCarPU, 1);
    for (const char* p : {"fly", "jump", "car"})
        EXPECT_EQ(param(p), std::string(p) == c.param) << p;
    EXPECT_EQ(showing(jetpack(*gm)), c.visual == &jetpack);
    EXPECT_EQ(showing(jumpBoost(*gm)), c.visual == &jumpBoost);
    EXPECT_EQ(showing(car(*gm)), c.visual == &car);
    EXPECT_TRUE(showing(gm->PowerUpCollider));
    EXPECT_TRUE(showing(gm->PUProgressBar));
    EXPECT_EQ(puValue(), 0) << "the selected character";
    EXPECT_EQ(sound->puCollect->playCount(), 1u);
    EXPECT_EQ(sound->jetpack->playCount(), c.jetpackSound ? 1u : 0u);
    EXPECT_FALSE(pickup->GO->activeSelf()) << "its look is hidden";
    EXPECT_TRUE(e.log().contains(std::string("StartedCar ") + (c.entry == 3 ? "True" : "False")));
    engine::ObjectRef effect(e.find("PowerUpCollected"));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->transform().position(), at);
    const engine::Quat turned = engine::fromEulerDegrees(engine::Vec3(-90.0f, 0.0f, 0.0f));
    EXPECT_NEAR(std::abs(glm::dot(effect->transform().rotation(), turned)), 1.0f, 1e-5f);

    rideUntil(t0 + 3.0 + kMargin);
    EXPECT_FALSE(effect) << "the effect is removed after 3 s";
    rideUntil(t0 + lasts() - kMargin);
    EXPECT_TRUE(gm->*c.flag);
    EXPECT_TRUE(pickup) << "the pickup stays, hidden, for its delayed end";

    rideUntil(t0 + lasts() + kMargin);
    expectEverythingOff();
    EXPECT_FALSE(pickup) << "removed at its end";
    EXPECT_TRUE(showing(gm->PowerUpCollider)) << "for one more second, with every flag clear";
    rideUntil(t0 + lasts() + 1.0 - kMargin);
    EXPECT_TRUE(showing(gm->PowerUpCollider));
    rideUntil(t0 + lasts() + 1.0 + kMargin);
    EXPECT_FALSE(showing(gm->PowerUpCollider));
    EXPECT_EQ(misses, 0) << "the run went on under the power-up";
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
}

INSTANTIATE_TEST_SUITE_P(
    Pickups, Kinds,
    ::testing::Values(KindCase{1, "Jetpack", &game::GameManager::isFlying, "fly", &jetpack, true},
                      KindCase{2, "Jump", &game::GameManager::isJumpingPU, "jump", &jumpBoost,
                               false},
                      KindCase{3, "Car", &game::GameManager::isCarPU, "car", &car, false}),
    [](const auto& c) { return std::string(c.param.name); });

// The first pickup's end switches every kind off, whatever came since; the second's end comes
// at its own time and switches them off again.
TEST_F(PowerUpRun, AnOverlappingSecondPowerUpIsCutShortByTheFirstsEnd) {
    engine::Ref<game::PowerUps> first;
    engine::Ref<game::PowerUps> second;
    const double t0 = collect(1, &first);
    rideUntil(t0 + 2.0);
    const double t1 = collect(3, &second);
    EXPECT_TRUE(gm->isCarPU);
    EXPECT_FALSE(gm->isFlying) << "the flags are set anew";
    EXPECT_TRUE(showing(gm->PlayerCarPU));
    EXPECT_TRUE(showing(gm->Jetpack[0])) << "the first kind's visuals stay";
    EXPECT_TRUE(param("car"));
    EXPECT_TRUE(param("fly"));

    rideUntil(t0 + lasts() + kMargin);
    expectEverythingOff();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second) << "the car's own end is still to come";
    EXPECT_TRUE(showing(gm->PowerUpCollider));
    rideUntil(t0 + lasts() + 1.0 + kMargin);
    EXPECT_FALSE(showing(gm->PowerUpCollider));

    rideUntil(t1 + lasts() + kMargin);
    EXPECT_FALSE(second);
    expectEverythingOff();
    EXPECT_FALSE(showing(gm->PowerUpCollider));
    rideUntil(t1 + lasts() + 1.0 + kMargin);
    EXPECT_FALSE(showing(gm->PowerUpCollider));
    EXPECT_EQ(misses, 0);
}

// A collected pickup lives on, hidden, until its end; its platform can come round again.
TEST_F(PowerUpRun, ACollectedPickupTouchedAgainGivesNothing) {
    engine::Ref<game::PowerUps> pickup;
    const double t0 = collect(2, &pickup);
    ride(0.5f);  // one hop on: away from it
    touch(pickup->gameObject());
    EXPECT_EQ(sound->puCollect->playCount(), 1u);
    EXPECT_EQ(logCount("StartedCar False"), 1);
    rideUntil(t0 + lasts() + kMargin);
    EXPECT_FALSE(gm->isJumpingPU) << "it ends at the time of the one collection";
    EXPECT_FALSE(pickup);
}

struct ModeTimeCase {
    int mode;
    int puValue;
    bool fourSeconds;  // else the selected character's own time
};

class PowerUpTimes : public RunFixture, public ::testing::WithParamInterface<ModeTimeCase> {};

// Set when the map is activated: 4 s in the impossible mode, else the character's own time.
TEST_P(PowerUpTimes, LastTheModesTimeWithTheBarsValue) {
    const ModeTimeCase c = GetParam();
    openAndPlay(c.mode);
    const float seconds = c.fourSeconds ? 4.0f : gm->PowerUpTimeArray[0];
    EXPECT_EQ(gm->PowerUpTime, seconds);
    landPerfect();
    engine::GameObject& o = placePickup(2);
    touch(o);
    const double t0 = e.clock().gameTime;
    EXPECT_EQ(gm->PUProgressBar->getComponent<engine::Animator>()->getInteger("PUvalue"),
              c.puValue);
    while (e.clock().gameTime < t0 + seconds - kMargin)
        ride(kFrame);
    EXPECT_TRUE(gm->isJumpingPU);
    while (e.clock().gameTime < t0 + seconds + kMargin)
        ride(kFrame);
    EXPECT_FALSE(gm->isJumpingPU);
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
}

INSTANTIATE_TEST_SUITE_P(Modes, PowerUpTimes,
                         ::testing::Values(ModeTimeCase{0, 0, false}, ModeTimeCase{1, 0, false},
                                           ModeTimeCase{2, 1, true}, ModeTimeCase{3, 0, false}));

class ProgressBar : public RunFixture, public ::testing::WithParamInterface<float> {};

TEST_P(ProgressBar, UpdatePowerUpProgressLeavesTheBarEmpty) {
    open(0);
    gm->levelProgress->setFillAmount(1.0f);
    gm->UpdatePowerUpProgress(GetParam());
    EXPECT_EQ(gm->levelProgress->fillAmount(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, ProgressBar, ::testing::Values(-3.0f, 0.0f, 0.5f, 1.0f, 100.0f));

}  // namespace
