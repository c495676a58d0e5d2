/*
 * Runs the banners, interstitials and rewarded videos of two ad networks, and the game-services
 * sign-in, score reports and sharing, from one component kept across scene loads. onCreate or
 * Instance claims the single instance; onStart then sets up both networks and the game services,
 * each under its own guard, so that one failing does not stop the next. A closed interstitial or
 * rewarded video requests its successor, and rewards from either network end in GetReward. The
 * last banner's size, place and wanted state are remembered, and the focus handler rebuilds the
 * banner from them.
 */
#include "services/_ads_manager.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "menu/NumberText.h"
#include "menu/SongHolder.h"
#include "menu/StoredProgress.h"
#include "menu/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "platform/services/AndroidBridge.h"
#include "platform/services/GameServices.h"
#include "run/GameManager.h"
#include "services/LeaderboardIds.h"

namespace game {

namespace {

using services::AdLoadRequest;

// The networks and the client may fail in ways the game cannot mend; a guard ends the step it
// protects and the game goes on with what was done before.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// A float record as a whole number of the leaderboard: truncated toward zero, and a value no
// 64-bit integer holds (or not a number) reads as the nearest that does (or 0).
std::int64_t truncated(float value) {
    // Not a number is tested first because every comparison with it is false: it would pass both
    // limits below and reach the cast.
    if (std::isnan(value)) return 0;
    constexpr float kLimit = 9.2233715e18f;  // below 2^63, exact in float
    // The cast is defined only for values that fit, so both ends are cut off before it: 1e19 gives
    // the largest 64-bit integer, -1e19 the smallest, and -2.7 goes through to become -2.
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace

// ------------------------------------------------------------------------------ lifetime

_ads_manager* _ads_manager::Instance(engine::Engine& engine) {
    // A call that comes before onCreate finds the component in the scene and claims it with the
    // same steps onCreate takes. With none in the scene the result is null, and the next call
    // searches again.
    if (!instance) {
        if (_ads_manager* found = engine.findFirst<_ads_manager>()) {
            instance = engine::Ref<_ads_manager>(found);
            engine.keepAcrossLoads(found->gameObject());
            services::bindAdServices(engine);
        }
    }
    return instance.get();
}

// Puts the remembered banner state back to its starting values; the instance handle is not
// touched. An empty lastBannerType makes the focus handler fall back to AdSize::Banner.
void _ads_manager::resetStatics() {
    lastBannerType.reset();
    lastBannerPosition = AdPosition::Top;
    isOnLastExitBannerAvailable = false;
    isLastSmartBanner = true;
}

void _ads_manager::onCreate() {
    // The first component to arrive becomes the instance, and its object is kept when scenes
    // change.
    if (!instance) {
        instance = engine::Ref<_ads_manager>(this);
        engine().keepAcrossLoads(gameObject());
        services::bindAdServices(engine());
        return;
    }
    // Instance may have claimed this very component already; then there is nothing left to do.
    if (instance.get() == this) return;
    // A reloaded scene brought its own copy: the first one stays, with its banner at the bottom.
    instance->hideBanner(false);
    // The last argument, false, moves and shows the banner that exists instead of creating one. A
    // successful move also sets isOnLastExitBannerAvailable again, which hideBanner has just
    // cleared.
    instance->_show_admob_Banner_new(AdPosition::Bottom, AdSize::Banner, false);
    // The copy's own onDestroy sees that it is not the instance, so the ad services stay bound for
    // the one that remains.
    engine().destroy(gameObject());
}

void _ads_manager::onStart() {
    if (instance.get() != this) return;  // a copy on its way out starts nothing
    invoke(&_ads_manager::init, 3.0f);

    guarded([&] {
        services::FirstAdNetwork& first = services::firstAdNetwork();
        first.initialize(Admob_app_ID);
        // Stays unset if initialize throws, so the methods that use the video test the pointer
        // first.
        rewardBasedVideo = &first.rewardedVideo();
        // The handlers carry a handle instead of a bare pointer and test it before each use, so an
        // event that arrives after the component is gone does nothing.
        const engine::Ref<_ads_manager> self(this);
        services::AdRewardedVideo& video = *rewardBasedVideo;
        video.loaded.add([] {});
        video.failedToLoad.add([](const std::string&) {});
        video.opening.add([] {});
        video.started.add([] {});
        video.rewarded.add([self](const services::AdRewardedVideo::Reward&) {
            if (self) self->GetReward();
        });
        // Closing only loads the next video. The reward comes through its own event above, so a
        // video closed early pays nothing here.
        video.closed.add([self] {
            if (self) self->RequestRewardBasedVideo();
        });
        video.leavingApplication.add([] {});
        _show_admob_Banner_new(AdPosition::Bottom, AdSize::Banner, true);
        RequestInterstitial();
        RequestRewardBasedVideo();
    });

    guarded([&] {
        services::SecondAdNetwork& second = services::secondAdNetwork();
        second.initialize(Video_ADS, false);
        // From here on the second network reports to the OnVideoAds methods below; onDestroy takes
        // the registration back.
        second.setListener(this);
    });

    guarded([&] { startGameServices(); });
}

void _ads_manager::onDestroy() {
    // A surplus copy being destroyed must not clear the handle or unbind the services that the
    // surviving instance still uses.
    if (instance.get() != this) return;
    instance = engine::Ref<_ads_manager>();
    guarded([&] {
        services::SecondAdNetwork& second = services::secondAdNetwork();
        // Takes away only its own registration; another listener set in the meantime stays.
        if (second.listener() == this) second.setListener(nullptr);
    });
    // Outside the guard, so the services are unbound even if the network call above throws.
    services::unbindAdServices(engine());
}

// ------------------------------------------------------------------------------ banners

void _ads_manager::attachBannerHandlers() {
    // The handlers belong to one banner's events, so this is called after every createBanner, and
    // bannerView must be set by then.
    services::AdEvents& events = bannerView->events;
    events.loaded.add([] {});
    events.failedToLoad.add([](const std::string&) {});
    events.opening.add([] {});
    events.closed.add([] {});
    events.leavingApplication.add([] {});
}

void _ads_manager::_show_admob_Banner_new(AdPosition pos, AdSize bannerType, bool _init) {
    try {
        // With _init true the old banner is hidden, destroyed and replaced by a newly loaded one;
        // with false the existing one is moved and shown.
        if (_init) {
            if (bannerView) {
                bannerView->hide();
                bannerView->destroy();
            }
            bannerView = services::firstAdNetwork().createBanner(Admob_Banner_ID, bannerType, pos);
            attachBannerHandlers();
            bannerView->load(CreateAdRequest());
        } else {
            if (!bannerView) return;  // nothing to move: nothing is recorded either
            bannerView->setPosition(pos);
            bannerView->show();
        }
        // Recorded only after the network calls have succeeded. If one throws, the earlier size
        // and place remain what a return of focus rebuilds.
        isOnLastExitBannerAvailable = true;
        lastBannerType = bannerType;
        lastBannerPosition = pos;
    } catch (...) {
    }
}

void _ads_manager::_show_admob_Banner(AdPosition pos, AdSize bannerType) {
    guarded([&] {
        // Here the wanted banner is recorded before the network is asked, unlike in
        // _show_admob_Banner_new, so the record stands even if a call below throws.
        isOnLastExitBannerAvailable = true;
        lastBannerType = bannerType;
        lastBannerPosition = pos;
        const bool smart = bannerType == AdSize::SmartBanner;
        // A new banner is made only on a change between smart and any other size. After
        // resetStatics isLastSmartBanner is true, so a first call with Banner creates one, and a
        // second call with Banner just moves it.
        if (smart != isLastSmartBanner) {
            if (bannerView) bannerView->hide();  // hidden, not destroyed
            bannerView = services::firstAdNetwork().createBanner(Admob_Banner_ID, bannerType, pos);
            attachBannerHandlers();
            bannerView->load(CreateAdRequest());
            // Updated last, so if creating or loading throws, the next call with the same size
            // tries again.
            isLastSmartBanner = smart;
        } else if (bannerView) {
            bannerView->setPosition(pos);
            bannerView->show();
        }
    });
}

void _ads_manager::RequestBanner(AdSize size, AdPosition pos) {
    // Replaces the banner without changing the state remembered for the return of focus. There is
    // no guard here, so an exception from the network reaches the caller.
    if (bannerView) {
        bannerView->hide();
        bannerView->destroy();
    }
    bannerView = services::firstAdNetwork().createBanner(Admob_Banner_ID, size, pos);
    attachBannerHandlers();
    bannerView->load(CreateAdRequest());
}

void _ads_manager::hideBanner(bool isFocus) {
    // The banner is hidden whatever isFocus says; the argument decides whether regaining focus
    // brings a banner back.
    isOnLastExitBannerAvailable = isFocus;
    if (bannerView) guarded([&] { bannerView->hide(); });
}

// isOnLastExitBannerAvailable keeps its value, which is how a banner dropped on losing focus gets
// created again when focus returns.
void _ads_manager::DestroyBanner() {
    // The handle stays: a destroyed banner is harmless to touch again.
    if (bannerView) guarded([&] { bannerView->destroy(); });
}

void _ads_manager::_test_banner() {
    // Passing true creates a fresh banner, so this works even when none exists yet.
    _show_admob_Banner_new(AdPosition::BottomRight, AdSize::Banner, true);
}
void _ads_manager::_test_smart_banner() {
    _show_admob_Banner_new(AdPosition::BottomRight, AdSize::SmartBanner, true);
}
void _ads_manager::test_smart_banner() {
    // Passing false only moves the current banner, so nothing happens until one has been created.
    _show_admob_Banner_new(AdPosition::TopRight, AdSize::SmartBanner, false);
}
void _ads_manager::test_Banner() {
    _show_admob_Banner_new(AdPosition::TopRight, AdSize::Banner, false);
}
void _ads_manager::test_FullBanner() {
    _show_admob_Banner_new(AdPosition::TopRight, AdSize::MediumRectangle, false);
}
void _ads_manager::test_MediumRectangle() {
    _show_admob_Banner_new(AdPosition::TopRight, AdSize::MediumRectangle, false);
}

void _ads_manager::hide_video_banner() {
    guarded([] { services::secondAdNetwork().hideBanner(true); });
}

// ------------------------------------------------------------------------------ interstitials

void _ads_manager::RequestInterstitial() {
    guarded([&] {
        // Empty on the first request; later the previous interstitial is released before its
        // handle is overwritten.
        if (interstitial) interstitial->destroy();
        interstitial = services::firstAdNetwork().createInterstitial(Admob_Interstitial_ID);
        const engine::Ref<_ads_manager> self(this);
        services::AdEvents& events = interstitial->events;
        events.loaded.add([] {});
        events.failedToLoad.add([](const std::string&) {});
        events.opening.add([] {});
        // A fresh one loads as soon as this one is gone.
        events.closed.add([self] {
            if (self) self->RequestInterstitial();
        });
        events.leavingApplication.add([] {});
        // Loading starts after the handlers are attached, so they are in place for whatever it
        // reports.
        interstitial->load(CreateAdRequest());
    });
}

void _ads_manager::showInterstitial(bool orSecondNetwork) {
    // Shows at most one ad. The first network's interstitial is preferred; the second network is
    // asked only if that one is not loaded and the caller allows it. With neither ready, nothing
    // is shown.
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
    } else if (orSecondNetwork) {
        services::SecondAdNetwork& second = services::secondAdNetwork();
        if (second.isReady()) second.show();
    }
}

// This and the next four methods take the same path, with the second network as a fallback.
void _ads_manager::Comp_ad() {
    guarded([&] { showInterstitial(true); });
}
void _ads_manager::Pause_ad() {
    guarded([&] { showInterstitial(true); });
}
void _ads_manager::Fail_ad() {
    guarded([&] { showInterstitial(true); });
}
void _ads_manager::new_ads_ids_fun() {
    guarded([&] { showInterstitial(true); });
}
void _ads_manager::ShowAdmobVideo() {
    guarded([&] { showInterstitial(true); });
}
// Tries the first network only; if its interstitial is not loaded, nothing appears.
void _ads_manager::quit_ad() {
    guarded([&] { showInterstitial(false); });
}
void _ads_manager::_show_admob_interstitial_Ad() {
    // The same choice as quit_ad but without a guard, so an exception reaches the caller.
    showInterstitial(false);
}

void _ads_manager::_show_video_Ad() {
    services::SecondAdNetwork& second = services::secondAdNetwork();
    if (second.isReady()) second.show();
}

// ------------------------------------------------------------------------------ rewarded videos

void _ads_manager::RequestRewardBasedVideo() {
    if (rewardBasedVideo)
        guarded([&] { rewardBasedVideo->load(CreateAdRequest(), Admob_Rewarded_ID); });
}

void _ads_manager::_show_rewarded_video_admob() {
    // The panel opens before a video is looked for, because the notice shown when there is none is
    // a child of it. GetReward closes both.
    setActive(rewarded_panel.get(), true);
    guarded([&] {
        services::SecondAdNetwork& second = services::secondAdNetwork();
        // The second network's rewarded placement goes first, then the first network's video; the
        // notice appears only when neither is ready.
        if (second.isReady(placementIdForRewarded)) {
            second.show(placementIdForRewarded);
        } else if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
            rewardBasedVideo->show();
        } else {
            setActive(childOf(rewarded_panel, 1), true);  // no video available
        }
    });
}

void _ads_manager::_show_admob_RewardBasedVideo_Ad() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) rewardBasedVideo->show();
}

void _ads_manager::_Show_video_rewarded_Ad() {
    services::SecondAdNetwork& second = services::secondAdNetwork();
    if (second.isReady(placementIdForRewarded)) second.show(placementIdForRewarded);
}

void _ads_manager::GetReward() {
    guarded([&] {
        // The notice is switched off along with the panel, so it does not show the next time the
        // panel opens.
        setActive(childOf(rewarded_panel, 1), false);
        setActive(rewarded_panel.get(), false);
        // watchVid tells what the video was watched for: nonzero pays 10 stars, zero revives the
        // player through the GameManager, if there is one.
        if (GameManager::watchVid != 0) {
            // The stars are stored whether or not the menu exists; its total is rewritten only
            // when both the menu and its text are there.
            const std::int32_t balance = StoredProgress::addStars(engine().store(), 10);
            if (SongHolder* menu = SongHolder::Instance.get())
                if (engine::Text* text = menu->totalstarUIText.get())
                    text->text = NumberText::integer(balance);
        } else if (GameManager* gm = GameManager::Instance()) {
            gm->ReviveSucceed();
        }
    });
}

void _ads_manager::OnVideoAdsReady(const std::string&) {}
void _ads_manager::OnVideoAdsDidError(const std::string&) {}
void _ads_manager::OnVideoAdsDidStart(const std::string&) {}

void _ads_manager::OnVideoAdsDidFinish(const std::string& placementId,
                                       services::ShowResult result) {
    guarded([&] {
        services::SecondAdNetwork& second = services::secondAdNetwork();
        switch (result) {
            case services::ShowResult::Finished:
                // Only a rewarded video pays: an interstitial-style video watched to its end (the
                // fallback of Comp_ad, say after the player declined a revive) grants nothing.
                if (placementId == placementIdForRewarded) GetReward();
                // The video just watched is used up, so the next rewarded one is requested at
                // once.
                second.load(placementIdForRewarded);
                break;
            case services::ShowResult::Skipped:
                // The skipped video may have been of another placement, leaving the rewarded one
                // still ready; it is loaded only if it is not.
                if (!second.isReady(placementIdForRewarded)) second.load(placementIdForRewarded);
                break;
            case services::ShowResult::Failed:
                // A failure requests nothing, so a failing network is not asked again from here.
                break;
        }
    });
}

// ------------------------------------------------------------------------------ focus

void _ads_manager::onFocusChanged(bool hasFocus) {
    engine::Engine& e = engine();
    if (!hasFocus) {
        guarded([&] {
            // Only what was playing is paused, so that regaining focus resumes only that: a
            // song the game itself paused (a lost run) stays paused.
            pausedByFocus_.clear();
            for (engine::AudioSource* s : e.audioSources())
                if (s && s->isPlaying() && !s->isPaused()) {
                    s->pause();
                    pausedByFocus_.emplace_back(s);
                }
            // Only the banner itself goes. Its remembered size, place and wanted state stay for
            // the other branch.
            DestroyBanner();
            // A time scale of zero holds the game's scaled time still while the focus is away.
            e.clock().timeScale = 0.0f;
        });
    } else {
        guarded([&] {
            e.clock().timeScale = 1.0f;
            // The list holds handles because a source may have been destroyed while the focus was
            // away; such an entry is skipped.
            for (const engine::Ref<engine::AudioSource>& s : pausedByFocus_)
                if (engine::AudioSource* source = s.get()) source->unPause();
            pausedByFocus_.clear();
            // Losing focus destroyed the banner, so it is created anew rather than moved. After
            // hideBanner(false) the flag is false and no banner returns.
            if (isOnLastExitBannerAvailable)
                _show_admob_Banner_new(lastBannerPosition, lastBannerType.value_or(AdSize::Banner),
                                       true);
        });
    }
}

// ------------------------------------------------------------------------------ game services

void _ads_manager::startGameServices() {
    // Runs inside onStart's guard, so a step that throws ends the steps after it.
    services::GameServicesClient& client = services::gameServices();
    const services::GameServicesConfiguration configuration = client.defaultConfiguration();
    client.setDebugLog(true);
    client.initialize(configuration);
    client.activate();
    const engine::Ref<_ads_manager> self(this);
    // The first argument asks for a silent attempt; Signin passes false for one the player may
    // answer.
    client.authenticate(true, [self](bool success) {
        if (self) self->SignInCallback(success);
    });
    client.signOut();  // at once, without waiting for the silent attempt
}

void _ads_manager::init() {
    Signin();
}

void _ads_manager::Signin() {
    // Works as a switch: a signed-in player is signed out, anyone else is asked to sign in. The
    // menu's label is not touched here, since SignInLabel reads the state itself each frame.
    guarded([&] {
        engine().log().info("Signin Button Clicked");
        services::GameServicesClient& client = services::gameServices();
        if (client.isAuthenticated()) {
            client.signOut();
        } else {
            const engine::Ref<_ads_manager> self(this);
            client.authenticate(false, [self](bool success) {
                if (self) self->SignInCallback(success);
            });
        }
    });
}

void _ads_manager::SignInCallback(bool success) {
    // Only logs the outcome; whoever needs the state asks the client.
    engine().log().info(success ? "(Pennerby) Signed in!" : "(Pennerby) Sign-in failed...");
}

void _ads_manager::ShowLeaderBoard() {
    guarded([&] {
        services::GameServicesClient& client = services::gameServices();
        if (client.isAuthenticated())
            client.showLeaderboards();
        else
            engine().log().info("Cannot show Achievements, not logged in");
    });
}

void _ads_manager::ShowAchievements() {
    // No guard here, unlike in ShowLeaderBoard: an exception from the client reaches the caller.
    services::GameServicesClient& client = services::gameServices();
    if (client.isAuthenticated())
        client.showAchievements();
    else
        engine().log().info("Cannot show Achievements, not logged in");
}

void _ads_manager::reportScore() {
    guarded([&] {
        services::GameServicesClient* platform = services::socialPlatform();
        // Scores are sent only for a signed-in player, and the platform may be null.
        if (!platform || !platform->isAuthenticated()) return;
        engine::Store& store = engine().store();
        std::int64_t value = 0;
        // The time board is the starting choice, kept by any mode that is neither Impossible nor
        // Distance.
        const char* board = LeaderboardIds::leaderboard_time_trail;
        const GameMode mode = GameManager::currentMode();
        if (mode == GameMode::Impossible) {
            value = store.getInt(StoredProgress::kBestScore, 0);
            board = LeaderboardIds::leaderboard_impossible_mode;
        } else if (mode == GameMode::Distance) {
            value = store.getInt(StoredProgress::kBestDistance, 0);
            board = LeaderboardIds::leaderboard_distance_mode;
        } else {
            // Times are stored as floats but a board takes whole numbers, so a best time of 83.9
            // is reported as 83.
            value = truncated(store.getFloat(StoredProgress::kBestTime, 0.0f));
        }
        // What goes out is the stored best for the mode, not the last run's result, so a new
        // record must be stored before this is called.
        platform->reportScore(value, board, [](bool) {});
    });
}

void _ads_manager::ShareAndroid() {
    guarded([&] {
        services::AndroidBridge& bridge = services::androidBridge();
        if (!bridge.available()) return;  // the editor has no Android runtime
        // The class handle serves for reading constants and for the static createChooser call; the
        // intent object made next carries the message.
        const services::JavaHandle intentClass = bridge.findClass("android.content.Intent");
        const services::JavaHandle intent = bridge.newObject("android.content.Intent");
        bridge.call(intent, "setAction", {bridge.getStaticString(intentClass, "ACTION_SEND")});
        bridge.call(intent, "setType", {std::string("text/plain")});
        bridge.call(intent, "putExtra",
                    {bridge.getStaticString(intentClass, "EXTRA_SUBJECT"),
                     std::string("I challenge you to beat my high score in Impossible mode")});
        bridge.call(intent, "putExtra",
                    {bridge.getStaticString(intentClass, "EXTRA_TEXT"),
                     "I challenge you to beat my high score in Impossible mode. Get the Velmora "
                     "game from the link below. \nCheers\n\n" +
                         storePageUrl});
        // Restricts the intent to one receiving app.
        bridge.call(intent, "setPackage", {std::string("com.whatsapp")});
        const services::JavaHandle activity =
            bridge.getStaticObject("org.velmora.engine.PlayerActivity", "currentActivity");
        // The chooser is itself an intent, wrapped around the message; the current activity starts
        // it.
        const services::JavaHandle chooser = bridge.callStaticObject(
            intentClass, "createChooser", {intent, std::string("Share your high score")});
        bridge.call(activity, "startActivity", {chooser});
    });
}

}  // namespace game
