/*
 * Checks how the track is laid, recycled and filled with pickups, one landing at a time. Typically
 * a test builds a track for a song and mode, calls StartWithSong to lay the seven opening
 * platforms, then calls GetNextPlatform, which gives the oldest platform back to its pool and lays
 * a new one at the far end. The song fixes the numbers: 120 BPM gives a spacing of 5 and 60 BPM
 * one of 10, and length times tempo gives the beats in a pass. platformCount, read before a
 * landing, is the running number of the platform about to be laid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackFixture.h"
#include "platform/engine/Animator.h"

namespace {

using engine::GameObject;

class Track : public TrackFixture {
  protected:
    std::vector<float> listZ() const {
        std::vector<float> z;
        for (const auto& p : level->platformList)
            z.push_back(p->transform().position().z);
        return z;
    }
    // What a platform carries as a pickup: "" for none. Its own look ("Visual") is no pickup.
    static std::string pickupOn(GameObject& platform) {
        std::string names;
        for (std::size_t i = 0; i < platform.transform().childCount(); ++i) {
            const std::string& n = platform.transform().child(i)->gameObject().name();
            if (n == "Visual") continue;
            if (!names.empty()) names += ",";
            names += n;
        }
        return names;
    }
    // Advance the track by one platform as a landing would, returning the platform just laid.
    GameObject& layOne() {
        // GetNextPlatform returns the platform to land on next, not the one it lays, so the new
        // one is read from the back of the list.
        level->GetNextPlatform();
        return *level->platformList.back();
    }
};

TEST_F(Track, OpeningPlatformsLieOneSpacingApartOnTheCentreLine) {
    // Spacing 5 puts the seven platforms at 0 to 30; lastPlatformZ is then 35, where the next
    // platform will go, not the position of the last one laid.
    build(makeSong(180.0f, 120));
    level->StartWithSong();
    ASSERT_EQ(level->platformList.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        GameObject& p = *level->platformList[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(p.transform().position().z, 5.0f * static_cast<float>(i));
        if (i < 4) {
            EXPECT_EQ(p.transform().position().x, 0.0f);
        }
        EXPECT_LE(std::abs(p.transform().position().x), 3.3f);
        EXPECT_EQ(p.tag(), "Still") << "the opening platforms are always still";
        EXPECT_EQ(p.getComponent<engine::Animator>()->triggerCount("Spawn"), 0u);
        EXPECT_EQ(pickupOn(p), "");
    }
    EXPECT_EQ(level->platformCount, 7);
    EXPECT_FLOAT_EQ(level->lastPlatformZ, 35.0f);
}

TEST_F(Track, SlowedGameGivesTheTutorialItsFixedSidewaysPositions) {
    build(makeSong(180.0f, 120));
    // Set before StartWithSong, because the opening platforms get their sideways positions during
    // that call.
    e.clock().timeScale = 0.3f;
    level->StartWithSong();
    const float expected[] = {0, 0, 0, 0, 2.5f, -2.5f, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(level->platformList[static_cast<std::size_t>(i)]->transform().position().x,
                  expected[i])
            << i;
}

TEST_F(Track, StillPlatformsGetAWholeDegreeYaw) {
    build(makeSong(180.0f, 120));
    level->StartWithSong();
    for (int i = 0; i < 40; ++i) {
        GameObject& p = layOne();
        if (p.tag() != "Still") continue;
        const engine::Vec3 a = p.transform().localEulerAngles();
        EXPECT_NEAR(a.x, 0.0f, 1e-3f);
        EXPECT_NEAR(a.z, 0.0f, 1e-3f);
        EXPECT_NEAR(a.y, std::round(a.y), 2e-3f);
        EXPECT_LT(a.y, 360.0f);
    }
}

TEST_F(Track, EachLandingRecyclesThePlatformLeftBehindAndLaysOneAhead) {
    build(makeSong(180.0f, 120));
    level->StartWithSong();
    GameObject* second = level->platformList[1].get();
    GameObject* third = level->platformList[2].get();
    GameObject* first = level->platformList[0].get();
    engine::Transform* next = level->GetNextPlatform();
    EXPECT_EQ(next, &third->transform()) << "the platform after the one just landed on";
    EXPECT_EQ(level->platformList[0].get(), second);
    EXPECT_EQ(level->platformList.size(), 7u);
    EXPECT_FLOAT_EQ(level->platformList.back()->transform().position().z, 35.0f);
    EXPECT_EQ(level->platformList.back()->getComponent<engine::Animator>()->triggerCount("Spawn"),
              1u);
    EXPECT_TRUE(first->activeSelf()) << "a returned platform stays where it is until reused";

    // The song has 180 x 2 = 360 beats and this test reaches only running number 207, so no pass
    // ends and the spacing stays 5 throughout.
    for (int i = 0; i < 200; ++i) {
        level->GetNextPlatform();
        ASSERT_EQ(level->platformList.size(), 7u);
    }
    const auto z = listZ();
    for (std::size_t i = 1; i < z.size(); ++i)
        EXPECT_FLOAT_EQ(z[i] - z[i - 1], 5.0f);
}

// Lays platforms until `slotCount` pickup slots have passed; returns what each slot received
// ("" for nothing). Platforms between slots must receive nothing.
std::size_t pickupsOnPlatforms(game::LevelGenerator& level) {
    // Counts over both pools, whose children include the platforms already laid. Each platform
    // must have its look as a child: with none, the unsigned subtraction would wrap.
    std::size_t n = 0;
    for (game::Pool* pool : {level.platformPool.get(), level.movingPlatformPool.get()})
        for (std::size_t i = 0; i < pool->transform().childCount(); ++i)
            n += pool->transform().child(i)->childCount() - 1;  // all but the platform's look
    return n;
}

std::vector<std::string> layPickupSlots(game::LevelGenerator& level, int slotCount) {
    std::vector<std::string> slots;
    while (static_cast<int>(slots.size()) < slotCount) {
        const int laid = level.platformCount;
        // A recycled platform may still carry a pickup from an earlier slot, so the platform alone
        // cannot show whether this landing placed one. The total over both pools is compared
        // instead: it rises by one when a pickup is added.
        const std::size_t before = pickupsOnPlatforms(level);
        level.GetNextPlatform();
        GameObject& p = *level.platformList.back();
        const bool placed = pickupsOnPlatforms(level) == before + 1;
        if (laid % 8 != 0) {
            EXPECT_FALSE(placed) << "platform " << laid << " is not a pickup slot";
            continue;
        }
        slots.push_back(
            placed ? p.transform().child(p.transform().childCount() - 1)->gameObject().name() : "");
    }
    return slots;
}

// After the opening platforms 0 to 6 the slots are numbers 8, 16, 24 and so on to 56. So 8 gets a
// star, 16 nothing and 24 a power-up, then the cycle repeats. Which of the three power-ups comes
// is left open.
TEST_F(Track, PickupSlotsCycleStarEmptyPowerUp) {
    constexpr int kEmptyScene = 99;  // loaded to start each mode on a bare scene
    e.scenes().registerScene(kEmptyScene, "Empty", nullptr);
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        e.scenes().loadNow(kEmptyScene);
        build(makeSong(180.0f, 120), mode);
        level->StartWithSong();
        const auto slots = layPickupSlots(*level, 7);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const bool powerUp =
                slots[i] == "JetpackPickup" || slots[i] == "JumpPickup" || slots[i] == "CarPickup";
            switch (i % 3) {
                case 0:
                    EXPECT_EQ(slots[i], "Star");
                    break;
                case 1:
                    EXPECT_EQ(slots[i], "");
                    break;
                default:
                    EXPECT_TRUE(powerUp) << slots[i];
                    break;
            }
        }
    }
}

TEST_F(Track, TimeTrialPutsAStarOnEverySlot) {
    build(makeSong(180.0f, 120), 1);
    level->StartWithSong();
    for (const std::string& slot : layPickupSlots(*level, 7))
        EXPECT_EQ(slot, "Star");
}

TEST_F(Track, APickupTravelsWithItsPlatform) {
    build(makeSong(180.0f, 120), 1);
    level->StartWithSong();
    GameObject* carrier = nullptr;
    while (!carrier) {
        GameObject& p = layOne();
        if (p.transform().childCount() > 1) carrier = &p;  // its look, and a pickup
    }
    engine::Transform* star = carrier->transform().child(1);
    const engine::Vec3 offset = star->position() - carrier->transform().position();
    // Recycle until the carrier is laid again somewhere else.
    const float firstZ = carrier->transform().position().z;
    for (int i = 0; i < 40 && carrier->transform().position().z == firstZ; ++i)
        layOne();
    ASSERT_NE(carrier->transform().position().z, firstZ);
    EXPECT_EQ(star->parent(), &carrier->transform());
    const engine::Vec3 now = star->position() - carrier->transform().position();
    // Distances are compared, not the offsets themselves, because the platform may be laid with a
    // different yaw and carry the star round with it.
    EXPECT_NEAR(engine::length(now), engine::length(offset), 1e-4f);
}

// Numbers 0 to 9 lie at 0 to 90. Number 10 goes to 120, one spacing of 10 plus a gap of 20, and
// number 11 to 130. The counter reads 0 after the last platform of the pass and 1 after the start
// platform, which itself counts as the first of the new pass.
TEST_F(Track, EndOfAPassLeavesAGapAndNamesTheNextPlatformStart) {
    // 10 s at 60 BPM: 10 beats per pass, spacing 10.
    build(makeSong(10.0f, 60));
    level->StartWithSong();  // platforms 0..6 laid, 7 of this pass
    layOne();
    layOne();
    GameObject& last = layOne();  // running number 9: the pass is complete
    EXPECT_EQ(level->platformsPassed, 0);
    EXPECT_TRUE(level->nextPlatformIsStart);
    GameObject& start = layOne();  // running number 10
    EXPECT_EQ(start.name(), "Start");
    EXPECT_FLOAT_EQ(start.transform().position().z - last.transform().position().z, 20.0f + 10.0f);
    EXPECT_EQ(level->platformsPassed, 1) << "the pass counter starts again from 1";
    GameObject& after = layOne();
    EXPECT_NE(after.name(), "Start");
    EXPECT_FLOAT_EQ(after.transform().position().z - start.transform().position().z, 10.0f);

    // Recycling the "Start" platform gives it back a template's name.
    for (int i = 0; i < 7; ++i)
        layOne();
    // The start platform is number 10 and the list holds seven, so laying number 17 gives it back;
    // the loop runs to 18. The platform can belong to either pool, hence the two names allowed.
    EXPECT_NE(start.name(), "Start");
    EXPECT_TRUE(start.name() == "Platform" || start.name() == "MovingPlatform") << start.name();
}

TEST_F(Track, ImpossibleModeMakesEveryLaidPlatformMovingButOne) {
    // 30 beats per pass, so the single forced still platform is running number 29.
    build(makeSong(30.0f, 60), 2);
    level->StartWithSong();
    // The loop runs past the first pass: number 59, thirty after the still one, is expected to be
    // moving, so the forced still platform does not come back with each pass.
    for (int n = 7; n < 80; ++n) {
        const int running = level->platformCount;
        GameObject& p = layOne();
        SCOPED_TRACE(running);
        EXPECT_EQ(p.tag(), running == 29 ? "Still" : "Moving");
    }
}

TEST_F(Track, PlatformsGoBackToThePoolTheyCameFrom) {
    build(makeSong(180.0f, 120), 2);
    level->StartWithSong();
    for (int i = 0; i < 7; ++i)
        layOne();  // every platform in the list is now a moving one
    // The queue sizes are taken only once the list is all moving. The next landing then returns
    // one platform to the moving pool and takes one out, so both counts must stand still; a
    // platform sent to the wrong pool would change them.
    const std::size_t movingWaiting = level->movingPlatformPool->poolQueue.size();
    const std::size_t stillWaiting = level->platformPool->poolQueue.size();
    layOne();  // returns a moving platform, takes a moving one
    EXPECT_EQ(level->movingPlatformPool->poolQueue.size(), movingWaiting);
    EXPECT_EQ(level->platformPool->poolQueue.size(), stillWaiting);
    for (std::size_t i = 0; i < level->movingPlatformPool->poolQueue.size(); ++i)
        EXPECT_EQ(level->movingPlatformPool->poolQueue.at(i)->tag(), "Moving");
}

struct HurdleCase {
    float newestX;
    float expectX;
    const char* expectName;
};

class Hurdles : public Track, public ::testing::WithParamInterface<HurdleCase> {};

TEST_P(Hurdles, SideDependsOnTheNewestPlatform) {
    build(makeSong(180.0f, 120));
    level->StartWithSong();
    // posX is set by hand, so the side depends on no random platform. From 1.6 upwards the hurdle
    // goes left; 1.59 goes right, and so does -3, which shows that the sign matters and not just
    // the distance from the centre.
    level->posX = GetParam().newestX;
    level->SpawnHurdles();
    GameObject* hurdle = e.find(GetParam().expectName);
    ASSERT_NE(hurdle, nullptr);
    const engine::Vec3 p = hurdle->transform().position();
    EXPECT_EQ(p.x, GetParam().expectX);
    EXPECT_EQ(p.y, -2.5f);
    EXPECT_FLOAT_EQ(p.z, level->lastPlatformZ + 2.5f);
    EXPECT_EQ(hurdle->transform().parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sides, Hurdles,
                         ::testing::Values(HurdleCase{0.0f, 6.0f, "HurdleRight"},
                                           HurdleCase{1.59f, 6.0f, "HurdleRight"},
                                           HurdleCase{1.6f, -6.0f, "HurdleLeft"},
                                           HurdleCase{3.3f, -6.0f, "HurdleLeft"},
                                           HurdleCase{-3.0f, 6.0f, "HurdleRight"}));

TEST_F(Track, ModeOperationsSetWidthAndMovingChance) {
    build(makeSong(180.0f, 120));
    // Impossible mode is set first, so NormalMode has to put both values back rather than find
    // them already there.
    level->ImpossibleMode();
    EXPECT_EQ(level->levelWidth, 3.8f);
    EXPECT_EQ(level->movingPlatformChance, 9.9f);
    level->NormalMode();
    EXPECT_EQ(level->levelWidth, 3.3f);
    EXPECT_EQ(level->movingPlatformChance, 0.25f);
}

}  // namespace
