// The banner's band in the game scene as the game builds it: the coordinator's banner sits at the
// bottom in the menu and at the top after a fall, and goes back to the bottom when the game scene
// is loaded again (its own coordinator copy moves it); no control ever lies where either band is,
// in any panel state, so a banner never takes a finger's press meant for a control.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsKit.h"
#include "GameStatics.h"
#include "helpers/QuietEngine.h"
#include "menu/DailyRewardsInterface.h"
#include "menu/SongHolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Where the window draws the game's standard banner (320 x 50, centred) at the top and at the
// bottom of the 540 x 960 screen.
engine::Rect band(services::BannerPosition at) {
    const engine::Vec2 size(320.0f, 50.0f);
    const float y = at == services::BannerPosition::Top ? 960.0f - size.y : 0.0f;
    return engine::Rect{engine::Vec2((540.0f - size.x) * 0.5f, y), size};
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

class BannerBand : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions(5)};
    game::GameManager* gm = nullptr;
    game::SongHolder* menu = nullptr;

    void SetUp() override {
        resetGameStatics();
        resetServices();
        scenes::registerGameScenes(e);
    }
    void TearDown() override { resetGameStatics(); }

    void load() {
        e.scenes().loadNow(scenes::kGameSceneIndex);
        settle(5);
        gm = game::GameManager::Instance();
        menu = game::SongHolder::Instance.get();
        ASSERT_TRUE(game::_ads_manager::instance);
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(menu, nullptr);
    }
    void settle(int frames = 30) {
        for (int i = 0; i < frames; ++i)
            e.step(kFrame);
    }
    engine::GameObject& named(const char* name) {
        engine::GameObject* o = nullptr;
        e.forEachObject([&](engine::GameObject& each) {
            if (!o && each.name() == name) o = &each;
        });
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    void click(const char* name) {
        ASSERT_EQ(engine::clickButton(e, name), engine::ClickResult::Clicked) << name;
        settle(3);
    }

    // Every control showing now (the full-screen touch surfaces aside, which a banner covers
    // wherever it is) clear of both bands.
    void expectBandsClear(const std::string& state) {
        SCOPED_TRACE(state);
        int controls = 0;
        e.forEachObject([&](const engine::GameObject& o) {
            const engine::Button* b = o.getComponent<engine::Button>();
            const engine::UiRect* r = o.getComponent<engine::UiRect>();
            if (!b || !r || !o.activeInHierarchy()) return;
            const engine::Rect box = r->screenRect();
            if (box.size.x * box.size.y >= 0.6f * 540.0f * 960.0f) return;
            ++controls;
            for (auto at : {services::BannerPosition::Top, services::BannerPosition::Bottom})
                EXPECT_FALSE(overlap(box, band(at)))
                    << o.name() << " at (" << box.min.x << ", " << box.min.y << ") " << box.size.x
                    << "x" << box.size.y << " lies in the banner's band at the "
                    << (at == services::BannerPosition::Top ? "top" : "bottom");
        });
        EXPECT_GT(controls, 0) << "nothing showing";
    }
    services::AdSimulation::Banner banner() const {
        return currentBanner(*game::_ads_manager::instance);
    }
};

TEST_F(BannerBand, NoControlOfTheMenuOrItsPanelsLiesInEitherBand) {
    load();
    expectBandsClear("the menu with the first-run cards");
    e.store().setInt("firstTime", 1);
    load();
    expectBandsClear("the menu");
    for (const char* panel : {"CharacterShop", "MenuTutorial", "AboutUs", "ModeTutorial",
                              "MapTutorialHolder", "PromoAd", "RateUsPanel", "FirstRunTutorial",
                              "ModeTutorial0", "ModeTutorial1", "ModeTutorial2", "ModeTutorial3"}) {
        engine::GameObject& p = named(panel);
        p.setActive(true);
        settle(2);
        expectBandsClear(panel);
        p.setActive(false);
    }
    click("ShopButton");
    click("ShopHelpButton");
    expectBandsClear("the shop's help");
    click("CharacterTutorialClose");
    click("ShopBackButton");
    game::DailyRewardsInterface::OpenCalendar();
    settle(2);
    expectBandsClear("the calendar");
    click("ButtonCloseWindow");
    services::adSimulation().setFill(services::AdNetwork::First, services::AdFormat::RewardedVideo,
                                     false);
    services::adSimulation().setFill(services::AdNetwork::Second, services::AdFormat::RewardedVideo,
                                     false);
    click("WatchVideoButton");
    expectBandsClear("the rewarded panel's notice");
}

// From the app's start, as a player meets it: the start scene's coordinator is the one kept.
TEST_F(BannerBand, TheBannerMovesTopAtAFallAndBackToTheBottomInTheNextMenu) {
    e.store().setInt("firstTime", 1);
    e.scenes().loadNow(scenes::kStartSceneIndex);
    const engine::Ref<game::_ads_manager> kept = game::_ads_manager::instance;
    for (int i = 0; i < 6 * 60 && e.scenes().activeScene() != scenes::kGameSceneIndex; ++i)
        e.step(kFrame);
    ASSERT_EQ(e.scenes().activeScene(), scenes::kGameSceneIndex);
    settle(5);
    gm = game::GameManager::Instance();
    menu = game::SongHolder::Instance.get();
    ASSERT_TRUE(gm && menu);
    ASSERT_TRUE(kept);
    EXPECT_EQ(game::_ads_manager::instance.get(), kept.get());
    ASSERT_TRUE(banner().exists);
    EXPECT_TRUE(banner().visible);
    EXPECT_EQ(banner().position, static_cast<int>(services::BannerPosition::Bottom));

    menu->PlaySong();
    gm->StartGame();
    settle(2);
    expectBandsClear("the run");
    gm->PlayerFailed();
    settle();
    EXPECT_TRUE(banner().visible);
    EXPECT_EQ(banner().position, static_cast<int>(services::BannerPosition::Top));
    expectBandsClear("the revive offer");
    gm->ReviveSucceed();
    settle();
    ASSERT_NE(e.find("PlayButton"), nullptr);
    expectBandsClear("the run revived, waiting for Play");
    gm->StartGame();
    settle(2);
    e.store().setInt("Stars", 10);
    gm->PlayerFailed();
    settle();
    ASSERT_NE(e.find("ReviveStarButton"), nullptr);
    expectBandsClear("the second offer, by video or by stars");
    gm->NoThanks();
    settle();
    expectBandsClear("the game over");

    click("MenuButton");
    settle(5);
    gm = game::GameManager::Instance();
    ASSERT_EQ(gm->gameState, game::GameState::Menu);
    EXPECT_TRUE(banner().visible);
    EXPECT_EQ(banner().position, static_cast<int>(services::BannerPosition::Bottom))
        << "the reloaded scene's copy moves the banner off the top of the menu";
    EXPECT_EQ(game::_ads_manager::instance.get(), kept.get()) << "and removes itself";
    expectBandsClear("the menu after a game over");
}

}  // namespace
