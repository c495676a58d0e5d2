// The content of the real scenes: the characters and their looks, the locks of the modes and
// maps as the store has them, the calendar's seventh day, the camera, the ground strip, the
// spectrum bars on the beat detector and the maps' looks, all in a booted game with the bot
// playing; and what each presentation behaviour does with its animator parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GameBootFixture.h"
#include "audio/AudioProcessor.h"
#include "audio/BeatBars.h"
#include "helpers/QuietEngine.h"
#include "menu/DailyRewards.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DeviceClock.h"
#include "platform/engine/Renderer.h"
#include "player/CameraFollow.h"
#include "player/CameraShake.h"
#include "presentation/CharacterPresenter.h"
#include "presentation/MapAtmosphere.h"
#include "presentation/MenuClosePresenter.h"
#include "presentation/PlatformPresenter.h"
#include "presentation/PowerUpBarPresenter.h"
#include "presentation/RevivePanelPresenter.h"
#include "presentation/SceneryBelt.h"
#include "presentation/ScorePopPresenter.h"
#include "scenes/Characters.h"
#include "scenes/Looks.h"
#include "scenes/Scenery.h"
#include "scenes/TrackTemplates.h"
#include "track/GroudController.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Every renderer in an object's tree, inactive parts included.
void renderersOf(const engine::GameObject& o, std::vector<const engine::MeshRenderer*>& out) {
    // An object's own renderer goes in before those of its children, and children follow in
    // sibling order. The list is therefore stable for a given tree, which signature() depends on
    // because it compares shapes in order.
    if (const auto* r = o.getComponent<engine::MeshRenderer>()) out.push_back(r);
    for (std::size_t i = 0; i < o.transform().childCount(); ++i)
        renderersOf(o.transform().child(i)->gameObject(), out);
}

// What shows of a look: the renderers on active objects only (hidden gear left out).
std::vector<const engine::MeshRenderer*> shownRenderers(const engine::GameObject& o) {
    // An inactive object cuts off its whole subtree, so an active child under a hidden parent is
    // not counted. Parents above the given object are not looked at: a look can be read even while
    // something higher up is switched off.
    std::vector<const engine::MeshRenderer*> out;
    if (!o.activeSelf()) return out;
    if (const auto* r = o.getComponent<engine::MeshRenderer>()) out.push_back(r);
    for (std::size_t i = 0; i < o.transform().childCount(); ++i) {
        const auto more = shownRenderers(o.transform().child(i)->gameObject());
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// A null object gives an empty list, which drawable() refuses, so a missing object shows up as a
// failed expectation and not as a crash.
std::vector<const engine::MeshRenderer*> renderers(const engine::GameObject* o) {
    std::vector<const engine::MeshRenderer*> out;
    if (o) renderersOf(*o, out);
    return out;
}

// The check for an empty list is needed because all_of is true on an empty range; without it an
// object with no renderers would count as drawn.
bool drawable(const std::vector<const engine::MeshRenderer*>& rs) {
    return !rs.empty() && std::all_of(rs.begin(), rs.end(), [](const engine::MeshRenderer* r) {
        return r->material != nullptr && r->enabled;
    });
}

// What tells two looks apart: the shapes in order and the colours.
std::string signature(const std::vector<const engine::MeshRenderer*>& rs) {
    // Colours are cut to whole hundredths, so 0.5 becomes 50 and differences below a hundredth
    // mostly vanish. Alpha is left out. Each renderer must have a material, since it is read here
    // without a check.
    std::string s;
    for (const engine::MeshRenderer* r : rs) {
        s += std::string(engine::shapeName(r->shape)) + ":";
        const Vec4 c = r->material->color;
        s += std::to_string(static_cast<int>(c.x * 100)) + "," +
             std::to_string(static_cast<int>(c.y * 100)) + "," +
             std::to_string(static_cast<int>(c.z * 100)) + ";";
    }
    return s;
}

// The tolerance applies to each axis by itself, not to the distance between the points, and the
// limit itself still counts as near.
bool near(const Vec3& a, const Vec3& b, float within) {
    return std::fabs(a.x - b.x) <= within && std::fabs(a.y - b.y) <= within &&
           std::fabs(a.z - b.z) <= within;
}

// All four channels must agree, alpha included, so a colour that only fades counts as changed.
bool sameColor(const Vec4& a, const Vec4& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
           std::fabs(a.z - b.z) < 1e-6f && std::fabs(a.w - b.w) < 1e-6f;
}

// ------------------------------------------------------------------------------ the booted game

class SceneContent : public GameBootFixture {
  protected:
    // The flag is stored here, ahead of the boot() that each test calls for itself, so tests can
    // still add their own stored values between the two.
    void SetUp() override {
        GameBootFixture::SetUp();
        store.setInt("firstTime", 1);  // past the first-run tutorial
    }
};

TEST_F(SceneContent, EveryCharacterHasItsOwnLookGearAndPowerUpTime) {
    boot();
    // The lists run in parallel, with character i owning entry i of each. Their sizes are asserted
    // before the loop because it indexes all of them with the same i.
    ASSERT_GE(gm->PlayerMesh.size(), 5u);
    ASSERT_EQ(gm->PlayerMesh.size(), scenes::kCharacters.size());
    ASSERT_EQ(gm->PowerUpTimeArray.size(), gm->PlayerMesh.size());
    ASSERT_EQ(gm->Jetpack.size(), gm->PlayerMesh.size());
    ASSERT_EQ(gm->JumpingPU.size(), gm->PlayerMesh.size());
    std::set<std::string> looks;
    for (std::size_t i = 0; i < gm->PlayerMesh.size(); ++i) {
        SCOPED_TRACE("character " + std::to_string(i));
        engine::GameObject* character = gm->PlayerMesh[i].get();
        ASSERT_NE(character, nullptr);
        EXPECT_GT(gm->PowerUpTimeArray[i], 0.0f);
        // The look is taken from the child named "Model" and not from the character itself, so
        // that it can be compared with the carousel's model further down.
        engine::Transform* model = character->transform().find("Model");
        ASSERT_NE(model, nullptr);
        const auto parts = shownRenderers(model->gameObject());
        EXPECT_GE(parts.size(), 3u);
        EXPECT_TRUE(drawable(parts));
        // A set keeps one copy of equal signatures, so two characters that look alike leave it
        // smaller than the number of characters, which the size check after the loop catches.
        looks.insert(signature(parts));
        // Gear is collected with renderers(), which takes inactive parts too, since it need not be
        // showing right after the boot.
        EXPECT_TRUE(drawable(renderers(gm->Jetpack[i].get())));
        EXPECT_TRUE(drawable(renderers(gm->JumpingPU[i].get())));
        EXPECT_NE(character->getComponent<game::CharacterPresenter>(), nullptr);
    }
    EXPECT_EQ(looks.size(), gm->PlayerMesh.size()) << "no two characters look alike";
    EXPECT_TRUE(drawable(renderers(gm->PlayerCarPU.get())));

    // The carousel's models: one per character, with the same look.
    engine::GameObject* models = gm->MainMenuPlayers.get();
    ASSERT_NE(models, nullptr);
    ASSERT_EQ(models->transform().childCount(), gm->PlayerMesh.size());
    for (std::size_t i = 0; i < gm->PlayerMesh.size(); ++i) {
        engine::GameObject& menuModel = models->transform().child(i)->gameObject();
        // shownRenderers() returns nothing for an inactive root, so a model the carousel is hiding
        // would give an empty signature and fail the comparison.
        menuModel.setActive(true);  // the carousel shows one at a time
        const auto menuParts = shownRenderers(menuModel);
        EXPECT_TRUE(drawable(menuParts));
        // Child i of the carousel must match entry i of PlayerMesh, so this checks the order of
        // the models as well as their looks.
        EXPECT_EQ(
            signature(menuParts),
            signature(shownRenderers(gm->PlayerMesh[i]->transform().find("Model")->gameObject())));
    }
}

TEST_F(SceneContent, TheCarouselNamesTheCharacterItShows) {
    boot();
    click("ShopButton");
    steps(1);
    // The component is looked up once and its text is read again after each click, so the same
    // label has to be updated in place.
    const auto* name = e.find("CharacterNameText")->getComponent<engine::Text>();
    EXPECT_EQ(name->text, scenes::kCharacters[0].name);
    // Right goes from entry 0 to entry 1 and left goes back to 0, which checks both directions
    // against the order of kCharacters.
    click("RightArrow");
    steps(1);
    EXPECT_EQ(name->text, scenes::kCharacters[1].name);
    click("LeftArrow");
    steps(1);
    EXPECT_EQ(name->text, scenes::kCharacters[0].name);
}

TEST_F(SceneContent, TheTrackTemplatesAreDrawn) {
    boot();
    // Two platforms, four pickups and two hurdles make eight templates. With the hurdles sharing
    // one signature, the set below ends with 2 + 4 + 1 = 7 entries.
    const engine::TemplateRef templates[] = {
        scenes::stillPlatformTemplate(), scenes::movingPlatformTemplate(),
        scenes::pickupTemplate(0),       scenes::pickupTemplate(1),
        scenes::pickupTemplate(2),       scenes::pickupTemplate(3),
        scenes::hurdleTemplate(0),       scenes::hurdleTemplate(1)};
    std::set<std::string> looks;
    for (const engine::TemplateRef& t : templates) {
        SCOPED_TRACE(t->name());
        // Each instance is made far behind the origin and destroyed again before the next, so just
        // one of them exists at a time.
        engine::GameObject& o =
            e.instantiate(*t, Vec3(0.0f, 0.0f, -500.0f), engine::Quat(1, 0, 0, 0));
        const auto parts = renderers(&o);
        EXPECT_TRUE(drawable(parts));
        looks.insert(signature(parts));
        e.destroy(o);
    }
    EXPECT_EQ(looks.size(), 7u) << "the two hurdles share a look, all else differ";
    // A frame is run after the last destroy, so the engine also has to step on cleanly once the
    // instances are gone.
    e.step(kFrame);
}

// One state of the store: the flags in the list are set to 1, and a lock whose flag is not listed
// is expected to show.
struct LockCase {
    const char* name;
    std::vector<const char*> bought;  // stored flags
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.name;
}

class Locks : public SceneContent, public ::testing::WithParamInterface<LockCase> {};

// Overlay, the button it lies on, and the flag that removes it.
const std::tuple<const char*, const char*, const char*> kLocks[] = {
    {"TimeTrialLock", "TimeTrialModeButton", "unlockmode0"},
    {"ImpossibleLock", "ImpossibleModeButton", "unlockmode1"},
    {"SciFiLock", "SciFiModeButton", "unlockmode2"},
    {"CityMapLock", "CityMapButton", "unlockmap0"},
    {"JungleMapLock", "JungleMapButton", "unlockmap1"},
};

TEST_P(Locks, EachModeAndMapButtonShowsItsLockAsTheStoreHasIt) {
    // The flags are in the store before the boot, so the menu comes up with them already there and
    // no purchase takes place in this test.
    for (const char* key : GetParam().bought)
        store.setInt(key, 1);
    boot();
    for (const auto& [lock, button, key] : kLocks) {
        SCOPED_TRACE(lock);
        // The overlay lies on its button, as its child.
        engine::GameObject* owner = e.find(button);
        ASSERT_NE(owner, nullptr);
        // The search starts from the button's own transform, so an overlay of the right name that
        // hangs somewhere else in the scene does not pass.
        engine::Transform* found = owner->transform().find(lock);
        ASSERT_NE(found, nullptr);
        engine::GameObject* overlay = &found->gameObject();
        // The key is copied into a std::string so that the comparison is by content; two const
        // char pointers would be compared by address. With just "unlockmode0" bought,
        // TimeTrialLock must be hidden and the other four locks shown.
        const bool bought = std::find_if(GetParam().bought.begin(), GetParam().bought.end(),
                                         [k = std::string(key)](const char* b) {
                                             return k == b;
                                         }) != GetParam().bought.end();
        EXPECT_EQ(overlay->activeSelf(), !bought);
        // The window draws it as a lock over its button, whatever its name.
        const engine::Button* overlayButton = overlay->getComponent<engine::Button>();
        ASSERT_NE(overlayButton, nullptr);
        EXPECT_EQ(overlayButton->look, engine::ButtonLook::Lock);
        ASSERT_NE(owner->getComponent<engine::Button>(), nullptr);
        // The owner keeps the raised look whether or not its lock is showing; the lock look
        // belongs to the overlay alone.
        EXPECT_EQ(owner->getComponent<engine::Button>()->look, engine::ButtonLook::Raised);
    }
    // The open buttons of the menu are always there.
    EXPECT_NE(e.find("DistanceModeButton"), nullptr);
    EXPECT_NE(e.find("Map0Button"), nullptr);
}

// The seven cases are nothing bought, each flag alone, and all flags together. The single cases
// catch a lock wired to another lock's flag, which the two extremes would not show.
INSTANTIATE_TEST_SUITE_P(
    Store, Locks,
    ::testing::Values(LockCase{"NothingBought", {}}, LockCase{"TimeTrial", {"unlockmode0"}},
                      LockCase{"Impossible", {"unlockmode1"}}, LockCase{"SciFi", {"unlockmode2"}},
                      LockCase{"City", {"unlockmap0"}}, LockCase{"Jungle", {"unlockmap1"}},
                      LockCase{"Everything",
                               {"unlockmode0", "unlockmode1", "unlockmode2", "unlockmap0",
                                "unlockmap1"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SceneContent, ALockedModeIsChosenOnlyOnceBought) {
    // The purchase below is paid from these stars, so the amount has to cover the price of the
    // sci-fi lock.
    store.setInt("Stars", 200);
    boot();
    engine::clickButton(e, "SciFiModeButton");
    EXPECT_EQ(game::GameManager::gameMode, 0) << "the press lands on the lock";
    click("SciFiLock");
    // The overlay has to go at the moment of purchase, with no restart in between; the stored flag
    // checked next is what keeps the mode open on later boots.
    EXPECT_FALSE(
        e.find("SciFiModeButton")->transform().find("SciFiLock")->gameObject().activeSelf());
    EXPECT_EQ(store.getInt("unlockmode2"), 1);
    click("SciFiModeButton");
    // Flags and modes are numbered one apart: "unlockmode2" opens mode 3, because mode 0 is free
    // and has no flag. The same shift gives "unlockmode0" for mode 1.
    EXPECT_EQ(game::GameManager::gameMode, 3) << "the sci-fi button passes the fourth mode";
}

TEST_F(SceneContent, TheCalendarsSeventhDayGivesCharacterThree) {
    boot();
    game::DailyRewards* calendar = game::DailyRewards::_instance.get();
    ASSERT_NE(calendar, nullptr);
    ASSERT_EQ(calendar->rewards.size(), 7u);
    // The test moves time by hand, which only the simulated clock offers, so the cast must succeed
    // before the loop uses it.
    auto* clock = dynamic_cast<engine::SimulatedDeviceClock*>(&e.deviceClock());
    ASSERT_NE(clock, nullptr) << "headless, the device clock is the simulated one";
    int stars = 0;
    for (int day = 1; day <= 7; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        // Twenty-five hours is past one full day but well short of two, so each move makes the
        // next reward due without skipping a day. Six moves add up to 150 hours.
        if (day > 1) clock->moveBy(engine::TimeSpan::fromHours(25));
        calendar->RefreshTime();  // as it does when the app comes back
        calendar->CheckRewards();
        // This is asserted and not merely expected, because claiming the wrong day would make each
        // later check in the loop meaningless.
        ASSERT_EQ(calendar->availableReward, day);
        EXPECT_NE(store.getInt("unlock3"), 1) << "not before the seventh day";
        calendar->ClaimPrize();
        // Rewards are stored from index 0, so day 1 reads entry 0. The seventh day is left out of
        // the sum: it gives the character, and the star count must stay where the sixth day left
        // it.
        if (day < 7) stars += calendar->rewards[static_cast<std::size_t>(day - 1)].reward;
        EXPECT_EQ(store.getInt("Stars"), stars);
    }
    EXPECT_EQ(store.getInt("unlock3"), 1);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errors();
}

TEST_F(SceneContent, ABotRunFollowsThePlayerLaysTheGroundAndLogsNoError) {
    boot();
    startRun();
    engine::Camera* camera = e.mainCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(player->mainCamera.get(), camera);
    // The follow behaviour sits on the camera's parent, the rig, so the rig's position is what
    // gets compared with the goal below.
    engine::Transform& rig = *camera->transform().parent();
    const game::CameraFollow* follow = rig.gameObject().getComponent<game::CameraFollow>();
    ASSERT_NE(follow, nullptr);
    const game::GroudController* ground = e.findFirst<game::GroudController>();
    ASSERT_NE(ground, nullptr);
    const game::SceneryBelt* belt = e.findFirst<game::SceneryBelt>();
    ASSERT_NE(belt, nullptr);

    // Each landing dips its platform (the one just left behind as the hop's start).
    std::vector<game::PlatformPresenter*> landedOn;
    // One entry is added per landing, null when the platform has no presenter. A landing without a
    // platformA adds nothing, and the size check at the end would then fail.
    player->landed.addListener([&](bool) {
        if (engine::Transform* a = player->platformA.get())
            landedOn.push_back(a->gameObject().getComponent<game::PlatformPresenter>());
    });
    // This counts frames and not dips: a platform that stays below its place for five frames adds
    // five. The final check against the landings is therefore a lower bound.
    int dipsSeen = 0;
    float lastZ = player->transform().position().z;
    for (int second = 1; second <= 20; ++second) {
        for (int frame = 0; frame < 60; ++frame) {
            e.step(kFrame);
            // Only the latest platform is watched. The null check comes before atRest() because
            // the listener may have stored a null presenter.
            if (!landedOn.empty() && landedOn.back() && !landedOn.back()->atRest() &&
                landedOn.back()->visual->localPosition().y < 0.0f)
                ++dipsSeen;
        }
        SCOPED_TRACE("second " + std::to_string(second));
        const Vec3 at = player->transform().position();
        // The player must gain more than five units in each simulated second, so a run that stalls
        // stops the test here and not in the looser checks further on.
        ASSERT_GT(at.z, lastZ + 5.0f) << "the run goes on";
        lastZ = at.z;
        // The rig trails its goal by about the smoothing time at the running speed.
        const Vec3 goal = follow->target->position() + follow->offset;
        // Sideways and in height the rig must sit almost on its goal. Along z it may lag by speed
        // times smoothing time, with half as much again for slack: at speed 10 and smoothing 0.1
        // the limit would be 1.5.
        EXPECT_NEAR(rig.position().x, goal.x, 1e-3f);
        EXPECT_NEAR(rig.position().y, goal.y, 0.05f);
        EXPECT_LT(std::fabs(rig.position().z - goal.z),
                  1.5f * player->Speed() * follow->smoothDamp);
        const Vec3 toPlayer = glm::normalize(at - camera->transform().position());
        // Both vectors have unit length, so the dot product is the cosine of the angle between
        // them. Above 0.9 means the player is within about 26 degrees of the middle of the view.
        EXPECT_GT(glm::dot(camera->transform().forward(), toPlayer), 0.9f);
        // Ground from behind the camera to past the look-ahead; nothing far behind.
        float from = 1e9f, to = -1e9f;
        // A piece is centred on its position, so it reaches half its length each way: one 60 long
        // at z 100 covers 70 to 130. The loop keeps the nearest and farthest ends of the whole
        // strip.
        for (const engine::ObjectRef& piece : ground->currentRooms) {
            ASSERT_TRUE(piece);
            const float length = piece->transform().find("floor")->localScale().z;
            from = std::min(from, piece->transform().position().z - 0.5f * length);
            to = std::max(to, piece->transform().position().z + 0.5f * length);
        }
        EXPECT_LE(from, camera->transform().position().z);
        // The strip may fall short of the full reach by a tenth, since it is not extended on each
        // frame.
        EXPECT_GE(to, at.z + scenes::kGroundReach * 0.9f);
        // The longest piece is 60, and the strip looks four times a second.
        EXPECT_GT(from, at.z - scenes::kGroundReach - 60.0f - 0.25f * player->Speed())
            << "no piece is kept far behind";
        // The roadside belt reaches from behind the camera to far ahead, with no gap.
        std::vector<float> slots;
        for (const engine::ObjectRef& slot : belt->sets[0])
            slots.push_back(slot->transform().position().z);
        // The slots are sorted by position first, as their order in the list need not be their
        // order along the road. The gap check needs neighbours side by side.
        std::sort(slots.begin(), slots.end());
        EXPECT_LE(slots.front(), camera->transform().position().z);
        EXPECT_GE(slots.back(), at.z + 100.0f);
        for (std::size_t i = 1; i < slots.size(); ++i)
            EXPECT_NEAR(slots[i] - slots[i - 1], belt->spacing, 1e-3f);
    }
    EXPECT_EQ(tally.misses, 0);
    EXPECT_GE(tally.landings, 30);
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    // Each counted landing must have reached the listener with a platform set, otherwise the two
    // numbers drift apart.
    ASSERT_EQ(landedOn.size(), static_cast<std::size_t>(tally.landings));
    EXPECT_GE(dipsSeen, tally.landings) << "every landing dips its platform for a few frames";
    // The character runs, and the mode's card went with the first touch.
    const auto* look = gm->PlayerMesh[0]->getComponent<game::CharacterPresenter>();
    // Flying is accepted too, because the bot may have a flying power-up at the moment the twenty
    // seconds end.
    EXPECT_TRUE(look->state() == game::CharacterPresenter::State::Running ||
                look->state() == game::CharacterPresenter::State::Fly);
    EXPECT_FALSE(gm->ModeTutorials[0]->activeSelf());
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errors();
}

// This derives from the boot fixture directly and not from SceneContent, whose SetUp stores
// "firstTime" and would skip the very run tested here.
class FirstRun : public GameBootFixture {};

// A fresh install: the first run is slowed, and each of its first landings brings the next hint,
// which goes again after a few seconds; the first stays until the touch that starts the run.
TEST_F(FirstRun, TheHintsTeachTheGameOneLandingAtATime) {
    boot();
    ASSERT_EQ(gm->tutEffect.size(), 7u);
    // Equal texts collapse in the set, so its size shows whether all seven hints say something
    // different.
    std::set<std::string> lessons;
    for (const engine::ObjectRef& hint : gm->tutEffect) {
        const auto* t = hint->getComponent<engine::Text>();
        ASSERT_NE(t, nullptr);
        EXPECT_GE(t->text.size(), 30u) << "a hint teaches something";
        lessons.insert(t->text);
        EXPECT_FALSE(hint->activeSelf());
    }
    EXPECT_EQ(lessons.size(), 7u);

    click("DistanceModeButton");
    click("Map0Button");
    EXPECT_TRUE(gm->Tutorial->activeSelf());
    EXPECT_FLOAT_EQ(e.clock().timeScale, 0.3f);
    // Two seconds' worth of frames pass without a touch; a first hint that hid itself on a timer,
    // as the later ones do, could be gone by then.
    steps(120);
    EXPECT_TRUE(gm->tutEffect[0]->activeSelf()) << "the first waits for the touch";
    click("PlaySongButton");
    touchToStart();
    EXPECT_FALSE(gm->tutEffect[0]->activeSelf()) << "gone with the touch";

    // One inner list per landing, holding the indices of all hints showing at that moment. Lists
    // are kept instead of a single index so that two hints on screen at once would be noticed.
    std::vector<std::vector<int>> shownAtLanding;
    player->landed.addListener([&](bool) {
        // emplace_back returns a reference into the outer vector. It stays valid here because
        // nothing else is added to the vector before this listener returns.
        std::vector<int>& shown = shownAtLanding.emplace_back();
        for (std::size_t i = 0; i < gm->tutEffect.size(); ++i)
            if (gm->tutEffect[i]->activeSelf()) shown.push_back(static_cast<int>(i));
    });
    // The frame limit of 1800 ends the loop when the landings stop coming; the assertion after it
    // then reports how many there were.
    for (int i = 0; i < 30 * 60 && tally.landings < 6; ++i)
        e.step(kFrame);
    ASSERT_EQ(tally.landings, 6);
    // Landings 1 to 5 each bring their hint in place of the one before; the slow motion ends
    // with the fifth, so the sixth brings none.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(shownAtLanding[static_cast<std::size_t>(k - 1)], std::vector<int>{k})
            << "landing " << k;
    // The sixth landing still finds hint 5 on screen, since that hint has not timed out yet. Hint
    // 6 must not appear.
    EXPECT_EQ(shownAtLanding[5], std::vector<int>{5});
    // Normal speed must be back by the sixth landing, up from the 0.3 seen before the run.
    EXPECT_FLOAT_EQ(e.clock().timeScale, 1.0f);
    steps(6 * 60);
    for (const engine::ObjectRef& hint : gm->tutEffect)
        EXPECT_FALSE(hint->activeSelf()) << "no hint stays on the screen";
    EXPECT_EQ(tally.misses, 0);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errors();
}

// One bot run: the menu button to press, the flag that must be stored for it, and the number the
// game is expected to hold as its mode.
struct ModeRun {
    const char* name;
    const char* button;
    const char* unlock;  // the stored flag that opens the button; null for the free mode
    int mode;
};

void PrintTo(const ModeRun& c, std::ostream* os) {
    *os << c.name;
}

class BotRuns : public SceneContent, public ::testing::WithParamInterface<ModeRun> {};

TEST_P(BotRuns, TheBotPlaysEachModeWithoutAMissOrAnError) {
    const ModeRun c = GetParam();
    // The flag has to be stored before the boot, as otherwise the press would land on the lock and
    // the mode would not be chosen.
    if (c.unlock) store.setInt(c.unlock, 1);
    boot();
    startRun(c.button);
    ASSERT_EQ(game::GameManager::gameMode, c.mode);
    steps(15 * 60);
    EXPECT_EQ(tally.misses, 0);
    // Twenty-five landings in fifteen seconds is a little over one and a half a second, enough to
    // show that the bot keeps hopping and does not merely survive.
    EXPECT_GE(tally.landings, 25);
    EXPECT_EQ(gm->gameState, game::GameState::Gameplay);
    // Each mode keeps its result in different fields, so the check depends on the mode. Modes 0
    // and 3 share the default branch, where the distance goes up by exactly one per landing.
    switch (c.mode) {
        case 1:  // every perfect landing adds a second: the clock never runs out
            EXPECT_GT(gm->Timer, 0.0f);
            // Fifteen seconds were played, and one second of slack is left for the part before the
            // clock starts counting.
            EXPECT_GE(gm->time, 14.0f);
            break;
        case 2:
            // A landing must be worth at least five points on average, so 25 landings need a score
            // of 125 or more.
            EXPECT_GE(gm->score, 5 * tally.landings);
            break;
        default:
            EXPECT_EQ(gm->distance, tally.landings);
            break;
    }
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errors();
}

INSTANTIATE_TEST_SUITE_P(
    FourModes, BotRuns,
    ::testing::Values(ModeRun{"Distance", "DistanceModeButton", nullptr, 0},
                      ModeRun{"TimeTrial", "TimeTrialModeButton", "unlockmode0", 1},
                      ModeRun{"Impossible", "ImpossibleModeButton", "unlockmode1", 2},
                      ModeRun{"SciFi", "SciFiModeButton", "unlockmode2", 3}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SceneContent, TheBeatDetectorDrivesTheBarsDuringARun) {
    boot();
    const game::SpectrumEffects* bars = e.findFirst<game::SpectrumEffects>();
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->cubeList.size(), 12u);
    // The heights are copied before the run starts, so that movement is measured against each
    // bar's own resting height and not against a common value.
    std::vector<float> before;
    for (const engine::ObjectRef& b : bars->cubeList)
        before.push_back(b->transform().localScale().y);
    const Vec4 restingPulse = scenes::palette().pulse->color;

    startRun();
    steps(8 * 60);
    const game::AudioProcessor* detector = e.findFirst<game::AudioProcessor>();
    ASSERT_NE(detector, nullptr);
    EXPECT_TRUE(detector->running());
    int moved = 0;
    // Heights are stored as whole thousandths, so tiny float differences do not make two equal
    // bars count as different.
    std::set<int> heights;
    for (std::size_t i = 0; i < bars->cubeList.size(); ++i) {
        const float y = bars->cubeList[i]->transform().localScale().y;
        if (std::fabs(y - before[i]) > 1e-3f) ++moved;
        heights.insert(static_cast<int>(y * 1000.0f));
    }
    EXPECT_GE(moved, 6) << "most bands carry the music";
    EXPECT_GE(heights.size(), 4u) << "the bars differ band by band";
    // The tallest bar is held between 1 and 30 units, which catches a wrong scale in either
    // direction: bars that react but cannot be seen, or bars that fill the view.
    float tallest = 0.0f;
    for (const engine::ObjectRef& b : bars->cubeList)
        tallest = std::max(tallest, b->transform().localScale().y);
    EXPECT_GE(tallest, 1.0f) << "bars a player can see on the horizon";
    EXPECT_LE(tallest, 30.0f) << "and not towers over the whole view";
    // Beats are counted from the log lines whose text is exactly "Beat!!!", so changing that
    // message breaks this test. Two a second would give about 16 in eight seconds; 4 leaves a wide
    // margin.
    int beats = 0;
    for (const engine::LogLine& l : e.log().lines())
        if (l.text == "Beat!!!") ++beats;
    EXPECT_GE(beats, 4) << "about two beats a second are heard in eight seconds";
    // The pulse material is shared through the palette, so its current colour is the one last set
    // on it. It must equal one of the beat colours of map 0, whichever that is.
    const Vec4 pulse = scenes::palette().pulse->color;
    const auto& palette = scenes::kMaps[0].beat;
    EXPECT_TRUE(std::any_of(palette.begin(), palette.end(), [&](const Vec4& c) {
        return sameColor(c, pulse);
    })) << "the beat flashes the bars in the map's colours";
    (void)restingPulse;
}

// Only the first touch starts a run: after a fall, a press that reaches the touch surface (or a
// click on it) must not resume the run without a revive.
TEST_F(SceneContent, TheTouchSurfaceStartsARunButNeverResumesALostOne) {
    boot();
    startRun();
    // Aiming three units to the side makes the bot miss, which is how the run is lost here. The
    // loop below allows up to twenty seconds of frames for that.
    e.findFirst<app::AutoplayBot>()->sidewaysError = 3.0f;  // aims beside the platforms
    for (int i = 0; i < 20 * 60 && gm->gameState != game::GameState::Lost; ++i)
        e.step(kFrame);
    ASSERT_EQ(gm->gameState, game::GameState::Lost);
    // The bot has to go before the touches below, or its own input would mix with them and the
    // test could not tell whose press did what.
    e.destroy(*e.find("TestBot"));
    steps(2);
    // The pointer may still be down from the run. Releasing it first makes the press that follows
    // a new one and not the continuation of an old hold.
    e.input().release(Vec2(270.0f, 480.0f));
    steps(1);
    e.input().press(Vec2(270.0f, 480.0f));
    steps(2);
    e.input().release(Vec2(270.0f, 480.0f));
    steps(2);
    EXPECT_EQ(gm->gameState, game::GameState::Lost);
    // The second way in: the button is clicked directly, without a pointer, so a guard that sat
    // only in the touch handling would not be enough.
    engine::clickButton(e, "PlayTouchPanel");
    steps(2);
    EXPECT_EQ(gm->gameState, game::GameState::Lost);
    EXPECT_TRUE(gm->revivePanel->activeSelf()) << "the offer waits";
}

// A switch's key, what the store holds for it, and whether it is expected to show as on before the
// click.
struct SwitchCase {
    const char* name;
    const char* key;
    int stored;  // -1: nothing stored
    bool on;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class Switches : public SceneContent, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switches, EachSettingsSwitchShowsAndFlipsItsStoredState) {
    const SwitchCase c = GetParam();
    // With -1 the key is left out of the store, so the case tests the default, which is on for
    // both switches.
    if (c.stored >= 0) store.setInt(c.key, c.stored);
    boot();
    click("SettingsButton");  // the switches are behind the gear; they show the stored state
    // All names are built from the key: "Sound" gives "SoundSwitch", with the children
    // "SoundSwitchOn" and "SoundSwitchOff". Renaming one of these in the scene breaks the lookup.
    const std::string name = std::string(c.key) + "Switch";
    engine::Transform& sw = e.find(name)->transform();
    // The two pictures are checked separately, so a switch that shows both or neither fails.
    EXPECT_EQ(sw.find(name + "On")->gameObject().activeSelf(), c.on);
    EXPECT_EQ(sw.find(name + "Off")->gameObject().activeSelf(), !c.on);
    click(name);
    EXPECT_EQ(store.getInt(c.key), c.on ? 0 : 1);
    EXPECT_EQ(sw.find(name + "On")->gameObject().activeSelf(), !c.on);
    // From here on c.on is the state before the click, so each effect is expected the other way
    // round: the tutorial flag is negated, and a sound switch that was on now gives silence.
    if (std::string(c.key) == "Tutorial") {
        EXPECT_EQ(gm->isTutorialOn, !c.on);
    } else {
        // It starts at 1, which is not the 0 dB expected for sound on, so a call that left the
        // level unwritten would not pass for that case.
        float level = 1.0f;
        ASSERT_TRUE(e.mixer().getFloat("Music Volume", &level));
        EXPECT_EQ(level, c.on ? engine::AudioMixer::kSilenceDb : 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, Switches,
                         ::testing::Values(SwitchCase{"SoundAbsent", "Sound", -1, true},
                                           SwitchCase{"SoundOff", "Sound", 0, false},
                                           SwitchCase{"TutorialAbsent", "Tutorial", -1, true},
                                           SwitchCase{"TutorialOff", "Tutorial", 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

class MapLooks : public SceneContent, public ::testing::WithParamInterface<int> {};

TEST_P(MapLooks, ChoosingAMapPutsOnItsSkyFogGroundAndScenery) {
    const int map = GetParam();
    // Both maps that can be bought are unlocked for all three cases, so the click reaches the map
    // button and not its lock.
    store.setInt("unlockmap0", 1);
    store.setInt("unlockmap1", 1);
    boot();
    const char* buttons[] = {"Map0Button", "CityMapButton", "JungleMapButton"};
    click(buttons[map]);
    // The map number indexes the button list, kMaps, the game's maps and the belt's sets alike, so
    // these four must stay in the same order.
    const scenes::MapStyle& style = scenes::kMaps[static_cast<std::size_t>(map)];
    engine::Camera* camera = e.mainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(sameColor(camera->clearColor, style.clear));
    EXPECT_TRUE(sameColor(camera->fogColor, style.fog));
    EXPECT_FLOAT_EQ(camera->fogDensity, style.fogDensity);
    EXPECT_TRUE(sameColor(scenes::palette().ground->color, style.ground));
    for (int other = 0; other < 3; ++other)
        EXPECT_EQ(gm->maps[static_cast<std::size_t>(other)]->activeSelf(), other == map);
    // The belt is given one frame after the click to switch to the chosen map before its slots are
    // read.
    e.step(kFrame);
    // The roadside shows the map's own dressing, one arrangement in each slot.
    const game::SceneryBelt* belt = e.findFirst<game::SceneryBelt>();
    ASSERT_NE(belt, nullptr);
    EXPECT_EQ(belt->shownMap(), map);
    ASSERT_EQ(belt->sets.size(), 3u);
    for (std::size_t other = 0; other < 3; ++other)
        for (const engine::ObjectRef& slot : belt->sets[other]) {
            // Slots of the other two maps must be off as a whole, yet the checks below still look
            // inside them, because those slots have to be ready when their map is chosen.
            EXPECT_EQ(slot->activeSelf(), static_cast<int>(other) == map);
            int arrangements = 0;
            for (std::size_t i = 0; i < slot->transform().childCount(); ++i)
                if (slot->transform().child(i)->gameObject().activeSelf()) ++arrangements;
            // Exactly one child of each slot is active: none would leave a hole at the roadside,
            // and two would stand in the same place.
            EXPECT_EQ(arrangements, 1);
            // All arrangements of the slot are checked here, hidden ones too, as renderers() does
            // not skip inactive objects.
            EXPECT_TRUE(drawable(renderers(slot.get())));
        }
}

INSTANTIATE_TEST_SUITE_P(ThreeMaps, MapLooks, ::testing::Values(0, 1, 2));

// ------------------------------------------------------------------------------ presentation

class Presentation : public ::testing::Test {
  protected:
    // These tests run on a bare engine with no booted game, and each builds just the objects it
    // needs. GoogleTest makes a new fixture per test, so nothing carries over from one to the
    // next.
    engine::Engine e{testhelp::quietOptions(3)};

    void steps(int frames) {
        for (int i = 0; i < frames; ++i)
            e.step(1.0f / 60.0f);
    }
};

// What a trigger should do to the slab. Each flag is compared for equality, so false means the
// effect must be absent and not merely that it goes unchecked.
struct PlatformCase {
    const char* trigger;
    bool sinks;        // the slab is below its place half way through
    bool narrows;      // thinner than at rest
    bool widens;       // wider than at rest
    bool trimFlashes;  // the trim leaves its colour
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.trigger;
}

class PlatformLook : public Presentation, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformLook, ATriggerMovesTheSlabAndComesToRest) {
    const PlatformCase c = GetParam();
    engine::GameObject& platform = e.instantiate(*scenes::stillPlatformTemplate());
    // A place away from the origin gives the later position check some weight: a presenter that
    // moved the platform instead of its visual child, or reset it to zero, would be caught.
    platform.transform().setPosition(Vec3(1.0f, 0.0f, 20.0f));
    auto* presenter = platform.getComponent<game::PlatformPresenter>();
    ASSERT_NE(presenter, nullptr);
    engine::Transform& visual = *presenter->visual;
    steps(2);
    ASSERT_TRUE(presenter->atRest());
    // The colour is copied by value before the trigger, so it stays the resting colour while the
    // presenter changes the material.
    const Vec4 rest = presenter->trim->color;

    platform.getComponent<engine::Animator>()->setTrigger(c.trigger);
    // Nine frames are 0.15 seconds, a point where the animation must have started and not yet
    // ended.
    steps(9);  // about half of the shortest animation
    EXPECT_FALSE(presenter->atRest());
    EXPECT_FALSE(platform.getComponent<engine::Animator>()->isTriggerSet(c.trigger))
        << "played triggers are consumed";
    // The limits leave a dead band around rest, 0.05 units in height and one percent in width.
    // "Hit" has to pass the first and stay within the second.
    EXPECT_EQ(visual.localPosition().y < -0.05f, c.sinks);
    EXPECT_EQ(visual.localScale().x < 0.99f, c.narrows);
    EXPECT_EQ(visual.localScale().x > 1.01f, c.widens);
    EXPECT_EQ(!sameColor(presenter->trim->color, rest), c.trimFlashes);
    EXPECT_EQ(platform.transform().position(), Vec3(1.0f, 0.0f, 20.0f))
        << "the platform itself never moves";

    steps(60);
    EXPECT_TRUE(presenter->atRest());
    // Position and scale are compared exactly. The end of an animation must put the rest values
    // back and not just come close, or small errors could add up over many landings.
    EXPECT_EQ(visual.localPosition(), Vec3(0.0f));
    EXPECT_EQ(visual.localScale(), Vec3(1.0f));
    EXPECT_TRUE(sameColor(presenter->trim->color, rest));
}

INSTANTIATE_TEST_SUITE_P(Triggers, PlatformLook,
                         ::testing::Values(PlatformCase{"Spawn", true, true, false, false},
                                           PlatformCase{"Hit", true, false, false, false},
                                           PlatformCase{"Perfect", false, false, true, true}),
                         [](const auto& p) { return std::string(p.param.trigger); });

// Both platforms come from the same template. If they shared one trim material, the flash of the
// first would also show on the second.
TEST_F(Presentation, APerfectLightsOnlyItsOwnPlatform) {
    engine::GameObject& a = e.instantiate(*scenes::stillPlatformTemplate());
    engine::GameObject& b = e.instantiate(*scenes::stillPlatformTemplate());
    steps(1);
    // The resting colour is read from the second platform and serves for both, which holds because
    // they are built alike.
    const Vec4 rest = b.getComponent<game::PlatformPresenter>()->trim->color;
    a.getComponent<engine::Animator>()->setTrigger("Perfect");
    steps(5);
    EXPECT_FALSE(sameColor(a.getComponent<game::PlatformPresenter>()->trim->color, rest));
    EXPECT_TRUE(sameColor(b.getComponent<game::PlatformPresenter>()->trim->color, rest));
}

// The animator parameters to set, whether "dead" is triggered as well, and the state that must win
// when several are on at once.
struct CharacterCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> bools;
    bool dead;
    game::CharacterPresenter::State expected;
};

void PrintTo(const CharacterCase& c, std::ostream* os) {
    *os << c.name;
}

class CharacterLook : public Presentation, public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(CharacterLook, TheModelTakesThePoseOfTheStrongestStateAndRests) {
    const CharacterCase c = GetParam();
    engine::GameObject& jumping = e.createObject("JumpingPart");
    engine::GameObject& character = scenes::buildRunCharacter(e, jumping.transform(), 1);
    auto* presenter = character.getComponent<game::CharacterPresenter>();
    auto* anim = character.getComponent<engine::Animator>();
    ASSERT_NE(presenter, nullptr);
    // Half a second lets the fresh character settle, so that leaving rest afterwards can only come
    // from the parameters set below.
    steps(30);
    ASSERT_TRUE(presenter->atRest());
    for (const auto& [name, value] : c.bools)
        anim->setBool(name, value);
    if (c.dead) anim->setTrigger("dead");
    // Two frames are enough for the state to change but not for the model to finish moving into
    // the pose, so the state must be new while atRest() is still false.
    steps(2);
    EXPECT_EQ(presenter->state(), c.expected);
    if (c.expected != game::CharacterPresenter::State::Idle) {
        EXPECT_FALSE(presenter->atRest());
    }
    // The trigger is used up once played. For cases that never set it the check holds anyway.
    EXPECT_FALSE(anim->isTriggerSet("dead"));
    // After a further second and a half the model must have reached its pose and stopped, even in
    // states that go on, such as running.
    steps(90);
    EXPECT_TRUE(presenter->atRest());
    const game::CharacterPresenter::Pose want = game::CharacterPresenter::poseOf(c.expected);
    const engine::Transform& model = *presenter->model;
    EXPECT_TRUE(near(model.localPosition(), want.position, 1e-3f));
    EXPECT_TRUE(near(model.localScale(), want.scale, 1e-3f));
    // Rotations are compared by where they turn the forward axis. A quaternion and its negative
    // are the same turn, so comparing their components could fail on equal poses.
    const Vec3 wantForward = engine::fromEulerDegrees(want.angles) * Vec3(0, 0, 1);
    EXPECT_TRUE(near(model.localRotation() * Vec3(0, 0, 1), wantForward, 1e-3f));
}

using State = game::CharacterPresenter::State;
// The cases with two parameters fix the ranking: jump, fly and car each win over running, fly wins
// over car, and dead wins over fly.
INSTANTIATE_TEST_SUITE_P(
    Parameters, CharacterLook,
    ::testing::Values(
        CharacterCase{"Start", {{"start", true}}, false, State::Running},
        CharacterCase{"Fly", {{"start", true}, {"fly", true}}, false, State::Fly},
        CharacterCase{"Jump", {{"start", true}, {"jump", true}}, false, State::Jump},
        CharacterCase{"Car", {{"start", true}, {"car", true}}, false, State::Car},
        CharacterCase{"FlyOutranksCar", {{"car", true}, {"fly", true}}, false, State::Fly},
        CharacterCase{"Dead", {{"start", false}, {"revive", false}}, true, State::Dead},
        CharacterCase{"DeadOutranksFly", {{"fly", true}}, true, State::Dead}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Presentation, AReviveStandsAFallenCharacterUpAndTheFallShakesTheCamera) {
    engine::GameObject& cameraObj = e.createObject("Main Camera");
    // The test hands the character no reference to this camera, so the shake checked below has to
    // reach it through the scene.
    cameraObj.setTag("MainCamera");
    cameraObj.addComponent<engine::Camera>();
    auto& shake = cameraObj.addComponent<game::CameraShake>();
    shake.camTransform = engine::TransformRef(cameraObj.transform());
    engine::GameObject& jumping = e.createObject("JumpingPart");
    engine::GameObject& character = scenes::buildRunCharacter(e, jumping.transform(), 3);
    auto* presenter = character.getComponent<game::CharacterPresenter>();
    auto* anim = character.getComponent<engine::Animator>();
    anim->setBool("start", true);
    steps(60);
    // The trigger and the cleared "start" are set before the same step, so the character sees both
    // at once and must go straight to the dead state.
    anim->setTrigger("dead");
    anim->setBool("start", false);
    steps(1);
    EXPECT_EQ(presenter->state(), State::Dead);
    EXPECT_GT(shake.shakeDuration, 0.0f) << "a fall shakes the camera";
    steps(60);
    // The fall has to be finished before the revive is set, so the pop measured next starts from
    // the lying pose.
    EXPECT_TRUE(presenter->atRest());

    anim->setBool("revive", true);
    steps(3);
    // Three frames in, the state is already idle while the model is still above its place: state
    // and movement are separate, and the movement catches up later.
    EXPECT_EQ(presenter->state(), State::Idle);
    EXPECT_GT(presenter->model->localPosition().y, 0.0f) << "the revive pops the character up";
    steps(90);
    EXPECT_TRUE(presenter->atRest());
    EXPECT_TRUE(near(presenter->model->localPosition(), Vec3(0.0f), 1e-3f));
    // The shake must run down to exactly zero and not below it.
    EXPECT_EQ(shake.shakeDuration, 0.0f);
}

TEST_F(Presentation, TheHudCounterPopsOnUpAndSettles) {
    engine::GameObject& o = e.createObject("ScoreText");
    auto& rect = o.addComponent<engine::UiRect>();
    // The resting height is not zero, so a presenter that returned to the origin instead of its
    // own place would be noticed.
    rect.anchoredPosition = Vec2(0.0f, 400.0f);
    auto& text = o.addComponent<engine::Text>();
    auto& anim = o.addComponent<engine::Animator>();
    anim.declareTrigger("Up");
    auto& pop = o.addComponent<game::ScorePopPresenter>();
    pop.anim = engine::Ref<engine::Animator>(anim);
    pop.rect = engine::Ref<engine::UiRect>(rect);
    pop.text = engine::Ref<engine::Text>(text);
    // Called by hand once the references and the anchored position are in place, because the rest
    // it takes down is what the counter must return to.
    pop.onCreate();  // its rest as the scene set it
    anim.setTrigger("Up");
    // Eight frames catch the counter in mid-pop, raised and enlarged; thirty more must bring it
    // back exactly.
    steps(8);
    EXPECT_FALSE(anim.isTriggerSet("Up"));
    EXPECT_GT(rect.anchoredPosition.y, 400.0f);
    EXPECT_GT(o.transform().localScale().x, 1.0f);
    steps(30);
    EXPECT_TRUE(pop.atRest());
    EXPECT_EQ(rect.anchoredPosition, Vec2(0.0f, 400.0f));
    EXPECT_EQ(o.transform().localScale(), Vec3(1.0f));
    EXPECT_TRUE(sameColor(text.color, Vec4(1.0f)));
}

TEST_F(Presentation, TheMenuSlidesAwayOnCloseThenHides) {
    engine::GameObject& o = e.createObject("MainMenu");
    auto& rect = o.addComponent<engine::UiRect>();
    auto& image = o.addComponent<engine::Image>();
    // A half-transparent background shows that the fade starts from the image's own alpha and that
    // this value is restored, not a full 1.
    image.color = Vec4(0.0f, 0.0f, 0.0f, 0.5f);
    auto& anim = o.addComponent<engine::Animator>();
    anim.declareTrigger("Close");
    auto& close = o.addComponent<game::MenuClosePresenter>();
    close.anim = engine::Ref<engine::Animator>(anim);
    close.rect = engine::Ref<engine::UiRect>(rect);
    close.background = engine::Ref<engine::Image>(image);
    close.onCreate();
    // Frames without the trigger come first, to show that the menu stays put until it is told to
    // close.
    steps(5);
    EXPECT_EQ(rect.anchoredPosition, Vec2(0.0f));
    anim.setTrigger("Close");
    // At 0.2 seconds the menu is on its way: still active, already higher and already fainter.
    // Thirty more frames must complete the slide.
    steps(12);
    EXPECT_TRUE(o.activeSelf());
    EXPECT_GT(rect.anchoredPosition.y, 0.0f);
    EXPECT_LT(image.color.w, 0.5f);
    steps(30);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_FALSE(close.closing());
    EXPECT_EQ(rect.anchoredPosition, Vec2(0.0f)) << "put back for the next time it shows";
    EXPECT_FLOAT_EQ(image.color.w, 0.5f);
}

TEST_F(Presentation, NoSwapsTheOfferForTheResultAtOnceAndTheResultRisesIn) {
    engine::GameObject& panel = e.createObject("RevivePanel");
    panel.addComponent<engine::UiRect>();
    engine::GameObject& offer = e.createObject("ReviveOffer", &panel.transform());
    offer.addComponent<engine::UiRect>();
    engine::GameObject& result = e.createObject("GameOverResult", &panel.transform());
    auto& resultRect = result.addComponent<engine::UiRect>();
    // The result rests at a height of 10, and the rise is measured from there: one frame after
    // "No" it must still be below -90.
    resultRect.anchoredPosition = Vec2(0.0f, 10.0f);
    result.setActive(false);
    auto& anim = panel.addComponent<engine::Animator>();
    anim.declareTrigger("No");
    // The panel is switched off before the presenter is added and on again once its references are
    // set, so its opening runs with everything connected.
    panel.setActive(false);
    auto& presenter = panel.addComponent<game::RevivePanelPresenter>();
    presenter.anim = engine::Ref<engine::Animator>(anim);
    presenter.offer = engine::ObjectRef(offer);
    presenter.result = engine::ObjectRef(result);

    panel.setActive(true);
    // The panel's own opening must be over before "No" is triggered, otherwise the two movements
    // could not be told apart.
    steps(40);
    ASSERT_TRUE(presenter.atRest());
    anim.setTrigger("No");
    steps(1);
    EXPECT_FALSE(offer.activeSelf());
    EXPECT_TRUE(result.activeSelf());
    EXPECT_LT(resultRect.anchoredPosition.y, 10.0f - 100.0f);
    steps(40);
    EXPECT_TRUE(presenter.atRest());
    EXPECT_EQ(resultRect.anchoredPosition, Vec2(0.0f, 10.0f));

    // With the animator switched off (no revive left) "No" plays nothing.
    offer.setActive(true);
    // The panel is put back to offering by hand, so any swap seen below would have to come from
    // the second "No".
    result.setActive(false);
    anim.enabled = false;
    anim.setTrigger("No");
    steps(2);
    EXPECT_TRUE(offer.activeSelf());
    // The trigger stays set, which shows that it was not played: a played one would have been
    // consumed, as the earlier cases check.
    EXPECT_TRUE(anim.isTriggerSet("No"));
}

TEST_F(Presentation, ThePowerUpBarDrainsOverThePowerUpTimeInTheValuesColour) {
    engine::GameObject& bar = e.createObject("PUProgressBar");
    auto& anim = bar.addComponent<engine::Animator>();
    // The integer picks the bar's colour, as an index into the colours filled in below from
    // kCharacters in the same order.
    anim.declareInteger("PUvalue");
    engine::GameObject& fillObj = e.createObject("Fill", &bar.transform());
    auto& fill = fillObj.addComponent<engine::Image>();
    auto& presenter = bar.addComponent<game::PowerUpBarPresenter>();
    presenter.anim = engine::Ref<engine::Animator>(anim);
    presenter.fill = engine::Ref<engine::Image>(fill);
    presenter.fallbackTime = 2.0f;  // no run rules in this scene
    for (const scenes::CharacterStyle& c : scenes::kCharacters)
        presenter.colors.push_back(c.barColor);
    bar.setActive(false);

    // The value is set while the bar is hidden, so it is already there when the bar comes on.
    anim.setInteger("PUvalue", 2);
    bar.setActive(true);
    // Sixty frames are one second of the two, so half the bar is left. Each frame drains 1/120,
    // about 0.008, so the tolerance of 0.02 allows a difference of two frames.
    steps(60);
    EXPECT_TRUE(sameColor(fill.color, scenes::kCharacters[2].barColor));
    EXPECT_NEAR(fill.fillAmount(), 0.5f, 0.02f);
    // That makes 121 frames in all, one more than the 120 that two seconds take, so rounding
    // cannot leave a sliver of the bar. The fill must then be exactly zero.
    steps(61);
    EXPECT_TRUE(presenter.atRest());
    EXPECT_EQ(fill.fillAmount(), 0.0f);

    // Shown again for the next power-up, it starts full.
    bar.setActive(false);
    anim.setInteger("PUvalue", 1);
    bar.setActive(true);
    // No frame has run since the bar was switched on, so the refill has to happen on activation.
    // The colour is read only after the next step.
    EXPECT_EQ(fill.fillAmount(), 1.0f);
    steps(1);
    EXPECT_TRUE(sameColor(fill.color, scenes::kCharacters[1].barColor));
}

}  // namespace
