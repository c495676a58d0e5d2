// The way into the game: the start scene asks for an interstitial after 1 s, loads the game scene
// after 5 s with the loading screen showing the load, and the game scene's managers take over.
// Also the splash, the self-hiding ad panel and the interface manager of the game scene.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AdsKit.h"
#include "helpers/QuietEngine.h"
#include "menu/EndSplash.h"
#include "menu/LoadingAd.h"
#include "menu/LoadingScreen.h"
#include "menu/NumberText.h"
#include "menu/UIManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"
#include "services/_ads_manager.h"
#include "track/LevelGenerator.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The error lines of the log, for failure messages.
std::string errorsOf(engine::Engine& e) {
    std::string out;
    for (const engine::LogLine& l : e.log().lines())
        if (l.level == engine::LogLevel::Error) out += "\n  " + l.text;
    return out;
}

// Waits land exactly on frame boundaries at 60 fps, so float rounding decides between two
// frames there; "reached" allows for that and nothing more.
constexpr double kSlack = 1e-6;
bool reached(double elapsed, double wait) {
    return elapsed >= wait - kSlack;
}
bool before(double elapsed, double wait) {
    return elapsed < wait + kSlack;
}

struct Frame {
    double elapsed;  // game time since the scene started
    int requests;
    bool loading;
    bool screenActive;
    float fill;
    std::string text;
    float progressBefore;  // the load's progress as the frame's update saw it
    int activeScene;
};

class StartUp : public ::testing::TestWithParam<bool> {
  protected:
    engine::Engine e{testhelp::quietOptions(7)};

    void SetUp() override {
        game::GameManager::gameMode = 0;
        // The first interstitial is in before it is asked for, and closes in the frame it shows.
        resetServices(0.5f, 0.0f);
        scenes::registerGameScenes(e);
        e.scenes().loadNow(scenes::kStartSceneIndex);
    }
    void TearDown() override { game::GameManager::gameMode = 0; }
};

// With the coordinator in place, and with it gone before the ad is due: the load comes at 5 s
// either way.
TEST_P(StartUp, AdAfterOneSecondLoadAfterFiveLoadingScreenMeanwhileThenTheGameScene) {
    const bool withAds = GetParam();
    ASSERT_TRUE(game::_ads_manager::instance) << "the start scene brings the coordinator";
    engine::Ref<game::_ads_manager> ads = game::_ads_manager::instance;
    engine::Ref<game::LoadingScreen> screen(e.findFirst<game::LoadingScreen>());
    ASSERT_TRUE(screen);
    engine::ObjectRef panel = screen->loadingScreenObject;
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeSelf()) << "hidden until the load starts";
    engine::Ref<engine::Image> bar = screen->barFillRectTransform;
    engine::Ref<engine::Text> text = screen->percentLoadedText;

    e.step(kFrame);  // the scene's start hooks run in this frame
    const double start = e.clock().gameTime;
    if (!withAds) {
        e.destroy(ads->gameObject());
        e.step(kFrame);
        ASSERT_FALSE(game::_ads_manager::instance);
    }

    std::vector<Frame> frames;
    std::shared_ptr<const engine::AsyncLoad> load;
    for (int i = 0; i < 7 * 60 && e.scenes().activeScene() == 0; ++i) {
        const float progressBefore = load ? load->progress() : 0.0f;
        e.step(kFrame);
        if (!load && screen) load = screen->currentLoadingOperation;
        Frame f;
        f.elapsed = e.clock().gameTime - start;
        f.requests = interstitialShows();
        f.activeScene = e.scenes().activeScene();
        f.loading = screen && screen->isLoading;
        f.screenActive = panel && panel->activeSelf();
        f.fill = bar ? bar->fillAmount() : -1.0f;
        f.text = text ? text->text : "";
        f.progressBefore = progressBefore;
        frames.push_back(f);
    }
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames.back().activeScene, 1) << "the game scene never came";

    // The interstitial: asked for once, 1 s in, and not before.
    if (withAds) {
        for (const Frame& f : frames) {
            if (!reached(f.elapsed, 1.0)) {
                EXPECT_EQ(f.requests, 0) << "at " << f.elapsed;
            }
            if (!before(f.elapsed, 1.0)) {
                EXPECT_EQ(f.requests, 1) << "at " << f.elapsed;
            }
        }
    }

    // The load: started at 5 s, shown while it runs, the scene replaced once it is done.
    int loadingFrames = 0;
    for (const Frame& f : frames) {
        if (f.activeScene != 0) continue;
        if (!reached(f.elapsed, 5.0) || !f.loading) {
            EXPECT_TRUE(before(f.elapsed, 5.0)) << "no load yet at " << f.elapsed;
            EXPECT_FALSE(f.loading) << "at " << f.elapsed;
            EXPECT_FALSE(f.screenActive) << "at " << f.elapsed;
            continue;
        }
        EXPECT_TRUE(f.screenActive);
        // The bar and the text show what the load reported when the frame's update ran (0 from
        // Show in the frame the load starts).
        const float expected = loadingFrames == 0 ? 0.0f : f.progressBefore;
        EXPECT_EQ(f.fill, expected) << "loading frame " << loadingFrames;
        EXPECT_EQ(f.text, game::NumberText::percent(expected)) << "loading frame " << loadingFrames;
        ++loadingFrames;
    }
    EXPECT_GE(loadingFrames, 2) << "the screen showed the load over more than one frame";
    ASSERT_TRUE(load);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(load->buildIndex(), scenes::kGameSceneIndex);

    // The start scene went with its loading screen; the game scene's managers are in place.
    EXPECT_FALSE(panel);
    EXPECT_FALSE(bar);
    EXPECT_EQ(e.findFirst<game::LoadingScreen>(), nullptr);
    EXPECT_NE(game::LevelGenerator::Instance(), nullptr);
    EXPECT_NE(game::UIManager::Instance(), nullptr);
    EXPECT_NE(game::GameManager::Instance(), nullptr);
    if (withAds) {
        ASSERT_TRUE(ads) << "the coordinator survives the load";
        EXPECT_EQ(game::_ads_manager::instance.get(), ads.get());
        EXPECT_EQ(interstitialShows(), 1);
        EXPECT_EQ(shows(services::AdNetwork::First, services::AdFormat::Interstitial), 1)
            << "the first network's, loaded by then";
        EXPECT_TRUE(
            e.log().contains(engine::LogLevel::Info, "[ads] first network shows an interstitial"));
    } else {
        // The game scene carries a coordinator of its own, which takes over when none is left.
        ASSERT_TRUE(game::_ads_manager::instance);
        EXPECT_FALSE(ads);
        EXPECT_EQ(game::_ads_manager::instance->gameObject().name(), "_ads_manager");
    }
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errorsOf(e);

    // The game scene runs on without errors; the start scene's timers died with it.
    for (int i = 0; i < 10 * 60; ++i)
        e.step(kFrame);
    EXPECT_EQ(e.scenes().activeScene(), 1);
    EXPECT_EQ(e.scenes().loadCount(), 2) << "the splash's own load never came";
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errorsOf(e);
}

INSTANTIATE_TEST_SUITE_P(Ads, StartUp, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "WithAds" : "WithoutAds"; });

TEST(StartScene, BringsTheCoordinatorOnlyOnce) {
    resetServices();
    engine::Engine e(testhelp::quietOptions(7));
    scenes::registerGameScenes(e);
    e.scenes().loadNow(0);
    engine::Ref<game::_ads_manager> first = game::_ads_manager::instance;
    ASSERT_TRUE(first);
    e.step(kFrame);
    // Once through the game scene, which brings its own copy and the calendar that stays.
    e.scenes().loadNow(1);
    e.step(kFrame);
    EXPECT_EQ(game::_ads_manager::instance.get(), first.get()) << "the game scene's copy went";
    e.scenes().loadNow(0);
    e.step(kFrame);
    const std::size_t objects = e.objectCount();
    e.scenes().loadNow(1);
    e.scenes().loadNow(0);  // back to the start scene: its own coordinator removes itself
    e.step(kFrame);
    EXPECT_EQ(game::_ads_manager::instance.get(), first.get());
    EXPECT_EQ(e.objectCount(), objects) << "the copies went with their whole trees";
    e.step(kFrame);
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errorsOf(e);
}

// Keeping the loading screen across the load shows its own last steps: the full bar, then Hide.
TEST(LoadingScreen, HidesAndForgetsTheLoadOnceItIsDone) {
    engine::Engine e(testhelp::quietOptions(7));
    e.scenes().registerScene(1, "Next", [](engine::Engine& en) { en.createObject("NextRoot"); });
    engine::GameObject& holder = e.createObject("Holder");
    engine::GameObject& panel = e.createObject("Screen", &holder.transform());
    auto& bar = e.createObject("BarFill", &panel.transform()).addComponent<engine::Image>();
    auto& text = e.createObject("Percent", &panel.transform()).addComponent<engine::Text>();
    panel.setActive(false);
    auto& screen = holder.addComponent<game::LoadingScreen>();
    screen.barFillRectTransform = engine::Ref<engine::Image>(bar);
    screen.percentLoadedText = engine::Ref<engine::Text>(text);
    screen.loadingScreenObject = engine::ObjectRef(panel);
    e.keepAcrossLoads(holder);
    e.step(kFrame);
    screen.stopAllRoutines();  // this test starts the load itself

    const auto load = e.scenes().loadSceneAsync(1, 3);
    screen.Show(load);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(screen.isLoading);
    EXPECT_EQ(screen.currentLoadingOperation, load);
    EXPECT_EQ(text.text, "0%");
    EXPECT_EQ(bar.fillAmount(), 0.0f);

    for (int i = 0; i < 3; ++i)
        e.step(kFrame);
    ASSERT_TRUE(load->isDone());
    ASSERT_NE(e.find("NextRoot"), nullptr);
    EXPECT_TRUE(screen.isLoading) << "the update after the load sees it done";

    e.step(kFrame);
    EXPECT_EQ(text.text, "100%");
    EXPECT_EQ(bar.fillAmount(), 1.0f);
    EXPECT_FALSE(screen.isLoading);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(screen.currentLoadingOperation, nullptr);
    EXPECT_TRUE(holder.activeSelf()) << "only the screen is hidden";
}

TEST(LoadingScreen, ShowAndHideSwitchItsOwnObjectWhenGivenNoScreen) {
    engine::Engine e(testhelp::quietOptions(7));
    e.scenes().registerScene(1, "Next", [](engine::Engine&) {});
    engine::GameObject& o = e.createObject("LoadingScreen");
    auto& screen = o.addComponent<game::LoadingScreen>();
    o.setActive(false);
    screen.Show(e.scenes().loadSceneAsync(1));
    EXPECT_TRUE(o.activeSelf());
    screen.Hide();
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(screen.currentLoadingOperation, nullptr);
}

// A scene that holds just one behaviour, started with the first frame.
template <class T>
struct OneBehaviourScene {
    engine::Engine e{testhelp::quietOptions(7)};
    engine::ObjectRef object;
    double start = 0.0;
    int nextLoads = 0;

    OneBehaviourScene() {
        e.scenes().registerScene(0, "Only", [this](engine::Engine& en) {
            object = engine::ObjectRef(en.createObject(T::kName));
            object->addComponent<T>();
        });
        e.scenes().registerScene(1, "Next", [this](engine::Engine&) { ++nextLoads; });
        e.scenes().loadNow(0);
        e.step(kFrame);
        start = e.clock().gameTime;
    }

    // Step until `done` holds (at most `seconds` + 1 s); the game time since the start then.
    double stepUntil(double seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>((seconds + 1.0) * 60.0); ++i) {
            const double before = e.clock().gameTime - start;
            e.step(kFrame);
            if (done()) return e.clock().gameTime - start;
            if (!(before < seconds + kSlack)) break;
        }
        return -1.0;
    }
};

struct AdPanel : game::LoadingAd {
    static constexpr const char* kName = "LoadingAd";
};
struct Splash : game::EndSplash {
    static constexpr const char* kName = "Splash";
};

TEST(LoadingAd, HidesItself4Point8SecondsAfterItStarts) {
    OneBehaviourScene<AdPanel> s;
    const double at = s.stepUntil(4.8, [&] { return !s.object->activeSelf(); });
    EXPECT_TRUE(reached(at, 4.8)) << "hid at " << at;
    EXPECT_TRUE(before(at - kFrame, 4.8)) << "hid late, at " << at;
    EXPECT_TRUE(s.object) << "hidden, not removed";
    EXPECT_EQ(s.e.log().count(engine::LogLevel::Error), 0u);
}

TEST(EndSplash, LoadsTheGameScene9SecondsAfterItsSceneStarts) {
    OneBehaviourScene<Splash> s;
    const double at = s.stepUntil(9.0, [&] { return s.nextLoads > 0; });
    EXPECT_TRUE(reached(at, 9.0)) << "loaded at " << at;
    EXPECT_TRUE(before(at - kFrame, 9.0)) << "loaded late, at " << at;
    EXPECT_EQ(s.e.scenes().activeScene(), 1);
    EXPECT_EQ(s.nextLoads, 1);
    EXPECT_FALSE(s.object) << "the splash's scene was replaced";
    for (int i = 0; i < 60; ++i)
        s.e.step(kFrame);
    EXPECT_EQ(s.nextLoads, 1);
}

// The game scene's interface manager, wired by the scene content.
class GameInterface : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions(7)};
    game::UIManager* ui = nullptr;

    void load(int storedBest, bool store = true) {
        if (store) e.store().setInt("bestScore", storedBest);
        scenes::registerGameScenes(e);
        e.scenes().loadNow(scenes::kGameSceneIndex);
        ui = game::UIManager::Instance();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(ui->HUDPanel && ui->menuAnim && ui->gameUI && ui->bestScoreText);
    }
};

TEST_F(GameInterface, BestScoreTextShowsTheStoredRecordEachTimeItIsEnabled) {
    load(0, false);
    EXPECT_EQ(ui->bestScoreText->text, "0") << "no record yet";
    e.store().setInt("bestScore", 1250);
    EXPECT_EQ(ui->bestScoreText->text, "0") << "read on enable, not before";
    ui->gameObject().setActive(false);
    ui->gameObject().setActive(true);
    EXPECT_EQ(ui->bestScoreText->text, "1250");
    ui->setEnabled(false);
    e.store().setInt("bestScore", 1300);
    ui->setEnabled(true);
    EXPECT_EQ(ui->bestScoreText->text, "1300");
}

TEST_F(GameInterface, BestScoreTextOnLoadAndAfterAReload) {
    load(87);
    EXPECT_EQ(ui->bestScoreText->text, "87");
    const engine::Ref<game::UIManager> old(ui);
    e.store().setInt("bestScore", 90);
    e.scenes().loadNow(scenes::kGameSceneIndex);  // a restart
    EXPECT_FALSE(old);
    ASSERT_NE(game::UIManager::Instance(), nullptr);
    EXPECT_EQ(game::UIManager::Instance()->bestScoreText->text, "90");
    EXPECT_EQ(e.log().count(engine::LogLevel::Error), 0u) << errorsOf(e);
}

TEST_F(GameInterface, CloseMenuAndShowHUD) {
    load(0);
    e.step(kFrame);
    EXPECT_FALSE(ui->HUDPanel->activeSelf());
    EXPECT_FALSE(ui->gameUI->activeSelf());
    EXPECT_EQ(ui->menuAnim->triggerCount("Close"), 0u);

    ui->CloseMenu();
    EXPECT_TRUE(ui->menuAnim->isTriggerSet("Close"));
    EXPECT_EQ(ui->menuAnim->triggerCount("Close"), 1u);
    EXPECT_TRUE(ui->gameUI->activeSelf());
    EXPECT_FALSE(ui->HUDPanel->activeSelf()) << "closing the menu leaves the HUD alone";

    ui->ShowHUD(true);
    EXPECT_TRUE(ui->HUDPanel->activeSelf());
    ui->ShowHUD(true);
    EXPECT_TRUE(ui->HUDPanel->activeSelf());
    ui->ShowHUD(false);
    EXPECT_FALSE(ui->HUDPanel->activeSelf());
    EXPECT_TRUE(ui->gameUI->activeSelf());
}

TEST(GameScene, KeepsTheChosenModeAcrossReloads) {
    engine::Engine e(testhelp::quietOptions(7));
    scenes::registerGameScenes(e);
    game::GameManager::gameMode = 2;
    e.scenes().loadNow(scenes::kGameSceneIndex);
    EXPECT_EQ(game::GameManager::gameMode, 2);
    e.scenes().loadNow(scenes::kGameSceneIndex);
    EXPECT_EQ(game::GameManager::gameMode, 2) << "a reload does not reset the mode";
    game::GameManager::gameMode = 0;
}

}  // namespace
