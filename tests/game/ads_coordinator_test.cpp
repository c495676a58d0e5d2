// The ads coordinator on the simulated networks: who fills each request, what a rewarded video
// pays and when, the banner and its record across focus changes, and the copy a reloaded scene
// brings. Each test builds the coordinator as the start scene does, on fresh services.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsKit.h"
#include "GameStatics.h"
#include "helpers/QuietEngine.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "run/GameManager.h"
#include "scenes/GameScenes.h"

namespace {

using services::AdFormat;
using services::AdNetwork;
using services::ShowResult;

// The tests advance the engine by this fixed step, so a wait is a count of frames: 60 of them make
// one second.
constexpr float kFrame = 1.0f / 60.0f;

// Tests get a coordinator in one of three ways: start() for one whose first loads are done,
// buildAdsObjects alone for one that has not started yet, or the registered start scene when
// reloading matters.
class Coordinator : public ::testing::Test {
  protected:
    engine::Engine e{testhelp::quietOptions()};
    // A plain pointer to a component living in the engine's objects. It stays null until a test
    // builds the coordinator, so the helpers that go through it need start() or an explicit build
    // first.
    game::_ads_manager* ads = nullptr;

    // Statics outlive a test, so the recorded instance and the last banner's record must be
    // cleared before the next coordinator is built.
    void SetUp() override { resetGameStatics(); }
    void TearDown() override {
        // Both resets run while the engine still exists, because the fixture's members are
        // destroyed after TearDown.
        resetGameStatics();
        resetServices();
    }

    // The coordinator started, with its first loads done (1 s of real time each).
    void start(const std::vector<std::pair<AdNetwork, AdFormat>>& noFill = {}) {
        // Order matters: the services are renewed first, then the formats without fill are
        // switched off, and then the coordinator is built and run. Were the fills set after the
        // first loads, a network meant to be empty could already hold an ad.
        resetServices(1.0f, 2.0f);
        for (const auto& [n, f] : noFill)
            services::adSimulation().setFill(n, f, false);
        ads = &scenes::buildAdsObjects(e);
        // The margin over the 1 s load time: 1.2 s is 72 frames, so loads asked for in the opening
        // frames are complete when start() returns.
        seconds(1.2f);
    }
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest frame, so a product falling a hair short of a whole
        // number does not lose one: 1.1 s gives 66 frames.
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i)
            e.step(kFrame);
    }
    // Until the full-screen ad has gone (at most 10 s).
    void untilClosed() {
        // Returns at once when no ad is showing, which lets cases with no fill share the same
        // steps. The 600-frame limit turns an ad that never closes into a failure instead of an
        // endless loop.
        for (int i = 0; i < 600 && services::adSimulation().fullScreen().showing; ++i)
            e.step(kFrame);
        ASSERT_FALSE(services::adSimulation().fullScreen().showing);
    }
    engine::GameObject& panel() { return *ads->rewarded_panel; }
    // Relies on the notice being the panel's second child. It reads the notice's own switch, not
    // whether it can be seen, so a notice left on inside a hidden panel still counts as showing.
    bool noticeShowing() { return panel().transform().child(1)->gameObject().activeSelf(); }
    int stars() { return e.store().getInt("Stars", 0); }
};

// ------------------------------------------------------------------------------ interstitials

struct InterstitialCase {
    const char* name;
    bool firstFills, secondFills;
    // A plain function pointer is enough because the lambdas in the table capture nothing; each
    // receives the coordinator as its argument.
    void (*op)(game::_ads_manager&);
    // Shows expected right after the one call, with no frame run in between.
    int firstShows, secondShows;
};

// Coordinator already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Interstitials : public Coordinator, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(Interstitials, TheFirstNetworkFillsFirstAndSomeFallBackToTheSecond) {
    const InterstitialCase& c = GetParam();
    std::vector<std::pair<AdNetwork, AdFormat>> off;
    if (!c.firstFills) off.push_back({AdNetwork::First, AdFormat::Interstitial});
    if (!c.secondFills) off.push_back({AdNetwork::Second, AdFormat::Interstitial});
    start(off);
    c.op(*ads);
    EXPECT_EQ(shows(AdNetwork::First, AdFormat::Interstitial), c.firstShows);
    EXPECT_EQ(shows(AdNetwork::Second, AdFormat::Interstitial), c.secondShows);
    // Guards the separation of formats: an interstitial request must not use up a rewarded video
    // on either network.
    EXPECT_EQ(videoShows(), 0);
}

// The rows separate three behaviours. Comp_ad, ShowAdmobVideo, Pause_ad, Fail_ad and
// new_ads_ids_fun fall back, so with the second network alone they give 0 and 1. quit_ad and
// _show_admob_interstitial_Ad stay with the first network and give 0 and 0 there. _show_video_Ad
// goes straight to the second, giving 0 and 1 even when both have fill.
INSTANTIATE_TEST_SUITE_P(
    Fill, Interstitials,
    ::testing::Values(InterstitialCase{"BothCompAd", true, true,
                                       [](game::_ads_manager& a) { a.Comp_ad(); }, 1, 0},
                      InterstitialCase{"SecondOnlyCompAd", false, true,
                                       [](game::_ads_manager& a) { a.Comp_ad(); }, 0, 1},
                      InterstitialCase{"NoneCompAd", false, false,
                                       [](game::_ads_manager& a) { a.Comp_ad(); }, 0, 0},
                      InterstitialCase{"SecondOnlyShowAdmobVideo", false, true,
                                       [](game::_ads_manager& a) { a.ShowAdmobVideo(); }, 0, 1},
                      InterstitialCase{"SecondOnlyPauseAd", false, true,
                                       [](game::_ads_manager& a) { a.Pause_ad(); }, 0, 1},
                      InterstitialCase{"SecondOnlyFailAd", false, true,
                                       [](game::_ads_manager& a) { a.Fail_ad(); }, 0, 1},
                      InterstitialCase{"SecondOnlyNewIds", false, true,
                                       [](game::_ads_manager& a) { a.new_ads_ids_fun(); }, 0, 1},
                      InterstitialCase{"SecondOnlyQuitAd", false, true,
                                       [](game::_ads_manager& a) { a.quit_ad(); }, 0, 0},
                      InterstitialCase{"BothQuitAd", true, true,
                                       [](game::_ads_manager& a) { a.quit_ad(); }, 1, 0},
                      InterstitialCase{
                          "SecondOnlyFirstNetworksOwn", false, true,
                          [](game::_ads_manager& a) { a._show_admob_interstitial_Ad(); }, 0, 0},
                      InterstitialCase{"BothSecondNetworksOwn", true, true,
                                       [](game::_ads_manager& a) { a._show_video_Ad(); }, 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Coordinator, AnInterstitialHoldsTheFocusAndTheNextOneLoadsWhenItCloses) {
    start({{AdNetwork::Second, AdFormat::Interstitial}});  // no fallback to blur what is seen
    engine::GameObject& o = e.createObject("Music");
    auto& music = o.addComponent<engine::AudioSource>();
    // Thirty seconds outlasts the whole test, which runs for about 12 s at most, so a source that
    // stops has been paused and has not simply reached its end.
    music.clip = engine::AudioClip::lengthOnly("silence", 30.0f);
    music.play();
    // The counterpart to the music: one source is playing when the ad opens and one is already
    // paused. Resuming every source at close would satisfy the check on the music but fail the one
    // on this song.
    auto& song = e.createObject("Song").addComponent<engine::AudioSource>();
    song.clip = engine::AudioClip::lengthOnly("silence", 30.0f);
    song.play();
    song.pause();  // the game paused it itself, as a lost run does

    ads->Comp_ad();
    e.step(kFrame);
    EXPECT_FALSE(e.hasFocus());
    EXPECT_EQ(e.clock().timeScale, 0.0f);
    EXPECT_TRUE(music.isPaused());
    EXPECT_FALSE(ads->interstitial->isLoaded()) << "one load shows once";
    EXPECT_TRUE(currentBanner(*ads).exists == false) << "the banner goes while out of focus";
    // Taken once the ad is up, then compared exactly after 60 more frames: with the time scale at
    // 0, not even a tiny advance is accepted.
    const double gameTime = e.clock().gameTime;
    seconds(1.0f);
    EXPECT_EQ(e.clock().gameTime, gameTime) << "game time stands still";

    untilClosed();
    EXPECT_TRUE(e.hasFocus());
    EXPECT_EQ(e.clock().timeScale, 1.0f);
    EXPECT_FALSE(music.isPaused());
    EXPECT_TRUE(song.isPaused()) << "what the game paused stays paused";
    // Asked for immediately after the close, while the reload still needs its 1 s. With the second
    // network empty there is nothing to fall back on, so the count stays at 1.
    ads->Comp_ad();
    EXPECT_EQ(shows(AdNetwork::First, AdFormat::Interstitial), 1) << "the next is still loading";
    // Just over the 1 s load time, enough for both the next interstitial and the rebuilt banner.
    seconds(1.1f);
    EXPECT_TRUE(ads->interstitial->isLoaded());
    EXPECT_TRUE(currentBanner(*ads).visible) << "rebuilt at the bottom and loaded";
    EXPECT_EQ(currentBanner(*ads).position, static_cast<int>(game::AdPosition::Bottom));
    ads->Comp_ad();
    // Show counts add up over the test, so 2 means this request was filled by the reloaded ad.
    EXPECT_EQ(shows(AdNetwork::First, AdFormat::Interstitial), 2);
}

// ------------------------------------------------------------------------------ rewarded videos

struct VideoCase {
    const char* name;
    bool firstFills, secondFills;
    int firstShows, secondShows;
};

// The same fill grid as for interstitials, but with the opposite priority.
class RewardedVideos : public Coordinator, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(RewardedVideos, TheSecondNetworkIsTriedFirstAndNothingAnywhereShowsTheNotice) {
    const VideoCase& c = GetParam();
    std::vector<std::pair<AdNetwork, AdFormat>> off;
    if (!c.firstFills) off.push_back({AdNetwork::First, AdFormat::RewardedVideo});
    if (!c.secondFills) off.push_back({AdNetwork::Second, AdFormat::RewardedVideo});
    start(off);
    // Selects what a finished video pays: with 1 it is 10 stars, the amount checked below.
    game::GameManager::watchVid = 1;
    ads->_show_rewarded_video_admob();
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_EQ(shows(AdNetwork::First, AdFormat::RewardedVideo), c.firstShows);
    EXPECT_EQ(shows(AdNetwork::Second, AdFormat::RewardedVideo), c.secondShows);
    // True when some network had a video to show. The notice, the payment and the panel's final
    // state all follow from it.
    const bool any = c.firstShows + c.secondShows > 0;
    EXPECT_EQ(noticeShowing(), !any);
    untilClosed();
    EXPECT_EQ(stars(), any ? 10 : 0);
    // With no video there is no reward to close the panel, so it stays up with its notice for the
    // player to dismiss.
    EXPECT_EQ(panel().activeSelf(), !any) << "the reward closes the panel";
    EXPECT_FALSE(noticeShowing() && any);
}

// With both networks filled the expected shows are 0 and 1: the second network takes the request
// and the first is left alone. The first shows a video just in the row where the second is empty.
INSTANTIATE_TEST_SUITE_P(Fill, RewardedVideos,
                         ::testing::Values(VideoCase{"Both", true, true, 0, 1},
                                           VideoCase{"FirstOnly", true, false, 1, 0},
                                           VideoCase{"SecondOnly", false, true, 0, 1},
                                           VideoCase{"None", false, false, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

struct OutcomeCase {
    const char* name;
    AdNetwork network;
    ShowResult outcome;
    int stars;
    // True where nothing is paid, since it is the reward that closes the panel.
    bool panelStays;
};

class Outcomes : public Coordinator, public ::testing::WithParamInterface<OutcomeCase> {};

// Finished pays exactly once; skipped (a first-network video closed before its reward) and failed
// pay nothing and leave the panel up; the next video is on its way afterwards.
TEST_P(Outcomes, OnlyAFinishedVideoPaysAndItPaysOnce) {
    const OutcomeCase& c = GetParam();
    // The second network is asked first, so the first one's outcomes can be reached only by
    // leaving the second without a rewarded video.
    if (c.network == AdNetwork::First)
        start({{AdNetwork::Second, AdFormat::RewardedVideo}});
    else
        start();
    // Set before the show, so that the simulated video ends in this way when it closes.
    services::adSimulation().setVideoOutcome(c.outcome);
    game::GameManager::watchVid = 1;
    ads->_show_rewarded_video_admob();
    ASSERT_EQ(shows(c.network, AdFormat::RewardedVideo), 1);
    untilClosed();
    // Time for a wrong second payment to turn up, which would make 20 stars instead of 10, and for
    // the 1 s reload checked below.
    seconds(3.0f);
    EXPECT_EQ(stars(), c.stars);
    EXPECT_EQ(panel().activeSelf(), c.panelStays);
    EXPECT_TRUE(e.hasFocus());

    // The next one: the first network reloads after every close, the second after a finished
    // or skipped show.
    const bool reloads = c.network == AdNetwork::First || c.outcome != ShowResult::Failed;
    if (c.network == AdNetwork::First)
        EXPECT_EQ(ads->rewardBasedVideo->isLoaded(), reloads);
    else
        EXPECT_EQ(services::secondAdNetwork().isReady(game::_ads_manager::placementIdForRewarded),
                  reloads);
}

INSTANTIATE_TEST_SUITE_P(
    Results, Outcomes,
    ::testing::Values(
        OutcomeCase{"SecondFinished", AdNetwork::Second, ShowResult::Finished, 10, false},
        OutcomeCase{"SecondSkipped", AdNetwork::Second, ShowResult::Skipped, 0, true},
        OutcomeCase{"SecondFailed", AdNetwork::Second, ShowResult::Failed, 0, true},
        OutcomeCase{"FirstFinished", AdNetwork::First, ShowResult::Finished, 10, false},
        OutcomeCase{"FirstClosedBeforeItsReward", AdNetwork::First, ShowResult::Skipped, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The second network's interstitial-style video reports "finished" too; it is no rewarded video.
TEST_F(Coordinator, AFinishedInterstitialOfTheSecondNetworkPaysNothing) {
    // Emptying the first network sends Comp_ad to the second, whose finish report is the one under
    // test.
    start({{AdNetwork::First, AdFormat::Interstitial}});
    // The same value that makes a rewarded video pay 10 stars, so a finish mistaken for a reward
    // would show up in the count.
    game::GameManager::watchVid = 1;
    ads->Comp_ad();
    ASSERT_EQ(shows(AdNetwork::Second, AdFormat::Interstitial), 1);
    untilClosed();
    EXPECT_EQ(stars(), 0);
}

TEST_F(Coordinator, ThePanelsCloseControlHidesItWithItsNotice) {
    // Neither network has a video, which is what brings up the notice along with the panel.
    start({{AdNetwork::First, AdFormat::RewardedVideo},
           {AdNetwork::Second, AdFormat::RewardedVideo}});
    ads->_show_rewarded_video_admob();
    ASSERT_TRUE(noticeShowing());
    EXPECT_EQ(engine::clickButton(e, scenes::kRewardedPanelCloseName),
              engine::ClickResult::Clicked);
    EXPECT_FALSE(panel().activeSelf());
    // Checked apart from the panel because the notice has its own switch: left on, it would
    // reappear the next time the panel opens, even with a video to show.
    EXPECT_FALSE(noticeShowing());
}

// ------------------------------------------------------------------------------ banners

TEST_F(Coordinator, MovingAMissingBannerChangesNothingNotEvenTheRecord) {
    resetServices(1.0f, 2.0f);
    // No frame is run after building, so the coordinator's start, which creates the banner, has
    // not happened.
    ads = &scenes::buildAdsObjects(e);  // not started: no banner yet
    ads->_show_admob_Banner_new(game::AdPosition::Top, game::AdSize::MediumRectangle, false);
    // If the request were recorded here, a later return of focus could bring back a banner that
    // was never shown.
    EXPECT_FALSE(game::_ads_manager::isOnLastExitBannerAvailable);
    EXPECT_FALSE(game::_ads_manager::lastBannerType.has_value());
    EXPECT_EQ(game::_ads_manager::lastBannerPosition, game::AdPosition::Top);
    EXPECT_TRUE(services::adSimulation().banners().empty());
}

TEST_F(Coordinator, AHiddenBannerStaysAwayAfterAFocusChangeAShownOneComesBackWhereItWas) {
    start();
    ASSERT_TRUE(currentBanner(*ads).visible);
    EXPECT_EQ(currentBanner(*ads).position, static_cast<int>(game::AdPosition::Bottom));

    // Hiding also drops the banner from the record, and that record decides whether a regained
    // focus rebuilds it.
    ads->hideBanner(false);
    e.setFocus(false);
    e.setFocus(true);
    // Twice the load time, so a banner rebuilt by mistake would have appeared by now.
    seconds(2.0f);
    EXPECT_FALSE(currentBanner(*ads).exists) << "the focus loss destroyed it; none was rebuilt";

    // Moving a destroyed banner is harmless, and then counts as the last banner shown.
    ads->_show_admob_Banner_new(game::AdPosition::Top, game::AdSize::Banner, false);
    EXPECT_TRUE(game::_ads_manager::isOnLastExitBannerAvailable);
    // The same focus change as before, now with the record set, so a new banner is built from the
    // recorded position and size: Top, not the Bottom used at the start.
    e.setFocus(false);
    e.setFocus(true);
    seconds(1.1f);
    const auto banner = currentBanner(*ads);
    EXPECT_TRUE(banner.visible);
    EXPECT_EQ(banner.position, static_cast<int>(game::AdPosition::Top));
    EXPECT_EQ(banner.size, static_cast<int>(game::AdSize::Banner));
    EXPECT_EQ(banner.unitId, ads->Admob_Banner_ID);
    // The simulation's list keeps destroyed banners with exists false, so the live ones are
    // counted instead of taking the list's length.
    int live = 0;
    for (const auto& b : services::adSimulation().banners())
        live += b.exists ? 1 : 0;
    EXPECT_EQ(live, 1) << "one banner at a time";
}

TEST_F(Coordinator, ASmartBannerIsRecreatedOnlyWhenTheSmartChoiceChanges) {
    start();
    // The record starts on "smart", whatever the start's banner was: a standard one is new.
    const auto started = ads->bannerView;
    // The three calls trace the rule: smart to standard builds a new banner, standard to standard
    // moves the current one, and standard to smart builds again. A change of position alone never
    // causes a rebuild here.
    ads->_show_admob_Banner(game::AdPosition::TopLeft, game::AdSize::Banner);
    EXPECT_NE(ads->bannerView, started);
    EXPECT_FALSE(game::_ads_manager::isLastSmartBanner);
    const auto standard = ads->bannerView;
    ads->_show_admob_Banner(game::AdPosition::BottomLeft, game::AdSize::Banner);
    EXPECT_EQ(ads->bannerView, standard) << "not smart, as before: moved";
    seconds(1.1f);
    EXPECT_TRUE(currentBanner(*ads).visible);
    EXPECT_EQ(currentBanner(*ads).position, static_cast<int>(game::AdPosition::BottomLeft));
    ads->_show_admob_Banner(game::AdPosition::Center, game::AdSize::SmartBanner);
    EXPECT_NE(ads->bannerView, standard) << "smart now: a new banner";
    EXPECT_TRUE(game::_ads_manager::isLastSmartBanner);
    // The record is updated by the call itself, without waiting for the new banner to load.
    EXPECT_EQ(game::_ads_manager::lastBannerType, game::AdSize::SmartBanner);
    EXPECT_EQ(game::_ads_manager::lastBannerPosition, game::AdPosition::Center);
}

// A second start scene brings a second coordinator: it goes, the first one stays and its banner
// moves to the bottom.
TEST_F(Coordinator, AReloadedScenesCopyRemovesItselfAndMovesTheBannerToTheBottom) {
    // Loads take 0.5 s here, so the 0.7 s run below is enough for the first banner.
    resetServices(0.5f, 0.0f);
    scenes::registerGameScenes(e);
    e.scenes().loadNow(scenes::kStartSceneIndex);
    seconds(0.7f);
    // A Ref held across the reload, so the surviving coordinator can be compared with whatever is
    // recorded afterwards.
    engine::Ref<game::_ads_manager> first = game::_ads_manager::instance;
    ASSERT_TRUE(first);
    // Moved to the top first; otherwise the banner would already be at the bottom and the copy's
    // move could not be seen.
    first->_show_admob_Banner_new(game::AdPosition::Top, game::AdSize::Banner, false);
    ASSERT_EQ(currentBanner(*first).position, static_cast<int>(game::AdPosition::Top));
    // The baseline for the reload: an equal count afterwards shows that the copy left none of its
    // objects behind.
    const std::size_t objects = e.objectCount();

    e.scenes().loadNow(scenes::kStartSceneIndex);
    // One frame lets the copy run and its removal take effect before anything is counted.
    e.step(kFrame);
    EXPECT_EQ(game::_ads_manager::instance.get(), first.get());
    EXPECT_EQ(e.objectCount(), objects) << "the copy went with its panel";
    EXPECT_TRUE(currentBanner(*first).visible);
    EXPECT_EQ(currentBanner(*first).position, static_cast<int>(game::AdPosition::Bottom));
    EXPECT_EQ(game::_ads_manager::lastBannerPosition, game::AdPosition::Bottom);
    // The second network must go on reporting to the survivor; if the copy had taken over as
    // listener, video results would go to a removed object.
    EXPECT_EQ(services::secondAdNetwork().listener(), first.get());
}

}  // namespace

namespace {

// Uses its own engine and no fixture, since it needs the lookup to run on an empty engine before
// any coordinator exists.
TEST(CoordinatorInstance, WhenNoneIsRecordedTheFirstInTheScenesBecomesItAndIsKept) {
    resetServices();
    engine::Engine e(testhelp::quietOptions());
    EXPECT_EQ(game::_ads_manager::Instance(e), nullptr) << "none anywhere";
    game::_ads_manager& built = scenes::buildAdsObjects(e);
    game::_ads_manager::instance =
        engine::Ref<game::_ads_manager>();  // as if it had never registered
    // The lookup falls back to searching the engine's objects, and the next check shows that what
    // it finds is also recorded.
    EXPECT_EQ(game::_ads_manager::Instance(e), &built);
    EXPECT_EQ(game::_ads_manager::instance.get(), &built);
    // An empty scene, so after the load the coordinator can only be the one carried over, not one
    // built anew.
    e.scenes().registerScene(5, "Other", [](engine::Engine&) {});
    e.scenes().loadNow(5);
    EXPECT_EQ(game::_ads_manager::instance.get(), &built) << "kept across the load";
    // There is no TearDown here, so the test itself leaves fresh services for the next one.
    resetServices();
}

}  // namespace
