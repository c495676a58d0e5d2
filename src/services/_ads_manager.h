#pragma once
// The ads and services coordinator, kept across scene loads. It decides which of the two ad
// networks fills each request, keeps a banner, an interstitial and a rewarded video ready on the
// first network, grants what a rewarded video pays (10 stars from the menu, a revive from the
// revive panel), pauses the game while the app is out of focus, and hosts the game-services
// sign-in, the leaderboard reports and the share. Other code reaches it through `instance`,
// which is absent until one is created, so every caller tests it before each call.
//
// Every call into the ad networks and the game-services client sits in a guard that swallows a
// failure: the state set before it stays and the game goes on.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/services/AdNetworks.h"

namespace game {

using AdPosition = services::BannerPosition;
using AdSize = services::BannerSize;

class _ads_manager : public engine::Behaviour, public services::VideoAdsListener {
  public:
    // Editor fields: the first network's application and ad unit ids, the second network's game
    // id, the panel shown while a rewarded video is asked for (child 1: no video available), and
    // the store page the share message ends with.
    std::string Admob_app_ID;
    std::string Admob_Banner_ID;
    std::string Admob_Interstitial_ID;
    std::string Admob_Rewarded_ID;
    std::string Video_ADS;
    engine::ObjectRef rewarded_panel;
    std::string storePageUrl;

    std::shared_ptr<services::AdBanner> bannerView;
    std::shared_ptr<services::AdInterstitial> interstitial;
    services::AdRewardedVideo* rewardBasedVideo = nullptr;

    // The last banner shown, for the rebuild when the app regains focus; for the app's life.
    static inline std::optional<AdSize> lastBannerType;
    static inline AdPosition lastBannerPosition = AdPosition::Top;
    static inline bool isOnLastExitBannerAvailable = false;
    static inline bool isLastSmartBanner = true;
    static inline engine::Ref<_ads_manager> instance;

    static constexpr const char* placementIdForRewarded = "rewardedVideo";

    // `instance`, or else the first coordinator in the loaded scenes, made `instance` and kept.
    static _ads_manager* Instance(engine::Engine& engine);
    // The statics as a fresh app start has them (tests).
    static void resetStatics();

    // Banners (first network).
    void _show_admob_Banner_new(AdPosition pos, AdSize bannerType, bool _init);
    void _show_admob_Banner(AdPosition pos, AdSize bannerType);
    void RequestBanner(AdSize size, AdPosition pos);
    void hideBanner(bool isFocus);
    void DestroyBanner();
    void _test_banner();
    void _test_smart_banner();
    void test_smart_banner();
    void test_Banner();
    void test_FullBanner();
    void test_MediumRectangle();
    // The second network's banner, taken down.
    void hide_video_banner();

    // Interstitials: the first network's when loaded, else (for most) the second's default
    // placement when ready.
    void RequestInterstitial();
    void Comp_ad();
    void Pause_ad();
    void Fail_ad();
    void new_ads_ids_fun();
    void ShowAdmobVideo();
    void quit_ad();
    void _show_admob_interstitial_Ad();
    void _show_video_Ad();

    // Rewarded videos: the second network's first, then the first network's, else the notice.
    void RequestRewardBasedVideo();
    void _show_rewarded_video_admob();
    void _show_admob_RewardBasedVideo_Ad();
    void _Show_video_rewarded_Ad();
    void GetReward();

    services::AdLoadRequest CreateAdRequest() const { return {}; }

    // Game services and sharing.
    void init();
    void Signin();
    void SignInCallback(bool success);
    void ShowLeaderBoard();
    void ShowAchievements();
    void reportScore();
    void ShareAndroid();

    // The second network's listener.
    void OnVideoAdsReady(const std::string& placementId) override;
    void OnVideoAdsDidError(const std::string& message) override;
    void OnVideoAdsDidStart(const std::string& placementId) override;
    void OnVideoAdsDidFinish(const std::string& placementId, services::ShowResult result) override;

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void onFocusChanged(bool hasFocus) override;

  private:
    void showInterstitial(bool orSecondNetwork);
    void attachBannerHandlers();
    void startGameServices();

    // The sources the last focus loss paused, so that regaining focus resumes only those.
    std::vector<engine::Ref<engine::AudioSource>> pausedByFocus_;
};

}  // namespace game
